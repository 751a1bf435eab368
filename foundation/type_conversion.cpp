// The script integer and real readers and the base conversions.
#include "foundation/type_conversion.h"

#include <cstdlib>
#include <cstring>

#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

// Longer texts are no number a script could mean; the limit also bounds the copy made for strtod.
constexpr uint32_t kZVTypeConvertMaxRealLength = 384;

static inline bool s_is_space(char p_char)
{
    return p_char == ' ' || (p_char >= '\t' && p_char <= '\r');
}

static inline bool s_is_digit(char p_char)
{
    return p_char >= '0' && p_char <= '9';
}

static inline bool s_is_hex_letter(char p_char)
{
    return (p_char >= 'a' && p_char <= 'f') || (p_char >= 'A' && p_char <= 'F');
}

static inline const char *s_skip_space(const char *p_chars, const char *p_end)
{
    while (p_chars < p_end && s_is_space(*p_chars))
        p_chars++;
    return p_chars;
}

// The script integer reader over [x_chars, p_end). True ("done") with the value when a number was read;
// x_chars then points past it and the white space after it. Every caller here reads whole texts, so the
// number ends only at white space or at the end (no delimiter), and a fraction must be all zeros (no
// rounding).
//
// A text without a single digit (a lone sign, a bare "0x") is no number, although the number would end
// there with the value 0.
static bool s_read_script_integer(const char *&x_chars, const char *p_end, bool p_octal, int32_t &r_value)
{
    const char *t_chars = s_skip_space(x_chars, p_end);
    if (t_chars == p_end)
        return false;

    bool t_negative = false;
    if (*t_chars == '-' || *t_chars == '+')
    {
        t_negative = *t_chars == '-';
        if (++t_chars == p_end)
            return false;
    }
    const char *t_after_sign = t_chars;

    uint32_t t_base = 10;
    bool t_has_digits = false;
    if (*t_chars == '0')
    {
        if (p_end - t_chars >= 3 && (t_chars[1] == 'x' || t_chars[1] == 'X'))
        {
            t_base = 16;
            t_chars += 2;
        }
        else if (p_octal)
        {
            t_base = 8;
            t_chars++;
            t_has_digits = true;
        }
    }

    // Unsigned, so that hexadecimal may wrap as it always has; bases 8 and 10 refuse to overflow.
    uint32_t t_value = 0;
    while (t_chars < p_end)
    {
        char t_char = *t_chars;
        if (s_is_digit(t_char))
        {
            // In base 8 the digits 8 and 9 are not refused: scripts written against the legacy reader keep
            // the values they always had.
            uint32_t t_digit = static_cast<uint32_t>(t_char - '0');
            if (t_base != 16 && static_cast<uint64_t>(t_value) * t_base + t_digit > 2147483647u)
                return false;
            t_value = t_value * t_base + t_digit;
            t_has_digits = true;
            t_chars++;
        }
        else if (t_base == 16 && s_is_hex_letter(t_char))
        {
            t_value = t_value * 16 + static_cast<uint32_t>((t_char | 0x20) - 'a' + 10);
            t_has_digits = true;
            t_chars++;
        }
        else if (s_is_space(t_char))
            break;
        else if (t_char == '.')
        {
            if (p_end - t_after_sign < 2)
                return false;
            t_chars++;
            while (t_chars < p_end && *t_chars == '0')
            {
                t_has_digits = true;
                t_chars++;
            }
            if (t_chars < p_end && !s_is_space(*t_chars))
                return false;
            break;
        }
        else
            return false;
    }

    if (!t_has_digits)
        return false;

    r_value = static_cast<int32_t>(t_negative ? 0u - t_value : t_value);
    x_chars = s_skip_space(t_chars, p_end);
    return true;
}

// The script real reader: the integer reader first, then strtod over a terminated copy.
static bool s_read_script_real(const char *p_chars, uint32_t p_count, bool p_octal, double &r_value)
{
    const char *t_end = p_chars + p_count;
    const char *t_chars = p_chars;
    int32_t t_integer;
    if (s_read_script_integer(t_chars, t_end, p_octal, t_integer))
    {
        if (t_chars != t_end)
            return false;
        r_value = t_integer;
        return true;
    }

    t_chars = s_skip_space(p_chars, t_end);
    uint32_t t_length = static_cast<uint32_t>(t_end - t_chars);
    if (t_length == 0)
        return false;
    if (t_length > 1)
    {
        // strtod would read "0x" alone, or before something that is no hexadecimal digit, as 0; and a
        // sign in second place would let it read texts such as "--1" or "++1".
        if ((t_chars[1] == 'x' || t_chars[1] == 'X') &&
            (t_length == 2 || !(s_is_digit(t_chars[2]) || s_is_hex_letter(t_chars[2]))))
            return false;
        if (t_chars[1] == '+' || t_chars[1] == '-')
            return false;
    }
    if (t_length > kZVTypeConvertMaxRealLength)
        return false;

    char t_buffer[kZVTypeConvertMaxRealLength + 1];
    std::memcpy(t_buffer, t_chars, t_length);
    t_buffer[t_length] = '\0';

    char *t_parsed_end;
    double t_value = std::strtod(t_buffer, &t_parsed_end);
    if (t_parsed_end == t_buffer)
        return false;
    const char *t_rest = s_skip_space(t_parsed_end, t_buffer + t_length);
    if (t_rest != t_buffer + t_length)
        return false;
    r_value = t_value;
    return true;
}

// A native copy of a string's text. Only ASCII characters take part in a number, so a character without
// a native form, copied as "?", fails the conversion just as its absence of a native form would.
class ZVTypeConvertNativeText
{
  public:
    ~ZVTypeConvertNativeText()
    {
        if (m_chars != m_local)
            ZVMemoryDeallocate(m_chars);
    }

    bool Load(ZVStringRef p_string)
    {
        m_count = ZVStringGetLength(p_string);
        if (m_count > sizeof(m_local) && !ZVMemoryAllocate(m_count, m_chars))
            return false;
        ZVStringGetNativeChars(p_string, ZVRangeMake(0, m_count), m_chars);
        return true;
    }

    const char *Chars() const { return m_chars; }
    uint32_t Count() const { return m_count; }

  private:
    char m_local[64];
    char *m_chars = m_local;
    uint32_t m_count = 0;
};

////////////////////////////////////////////////////////////////////////////////

bool ZVTypeConvertStringToLongInteger(ZVStringRef p_string, int32_t &r_value)
{
    ZVTypeConvertNativeText t_text;
    if (!t_text.Load(p_string))
        return false;

    const char *t_chars = t_text.Chars();
    const char *t_end = t_chars + t_text.Count();
    int32_t t_value;
    if (!s_read_script_integer(t_chars, t_end, false, t_value) || t_chars != t_end)
        return false;
    r_value = t_value;
    return true;
}

bool ZVTypeConvertStringToReal(ZVStringRef p_string, double &r_value, bool p_convert_octals)
{
    // A text that begins with a letter is a number only as "inf", "infinity" or "nan" (in any case): any
    // other is refused before its text is copied, which every comparison of a word (or of a long text)
    // with "is" would otherwise pay.
    if (ZVStringGetLength(p_string) != 0)
    {
        unichar_t t_first = ZVStringGetCharAtIndex(p_string, 0);
        unichar_t t_lower = t_first | 0x20;
        if (t_lower >= 'a' && t_lower <= 'z' && t_lower != 'i' && t_lower != 'n')
            return false;
    }
    ZVTypeConvertNativeText t_text;
    if (!t_text.Load(p_string))
        return false;
    return s_read_script_real(t_text.Chars(), t_text.Count(), p_convert_octals, r_value);
}

bool ZVTypeConvertDataToReal(ZVDataRef p_data, double &r_value, bool p_convert_octals)
{
    return s_read_script_real(reinterpret_cast<const char *>(ZVDataGetBytePtr(p_data)), ZVDataGetLength(p_data),
                              p_convert_octals, r_value);
}

bool ZVTypeConvertStringToBool(ZVStringRef p_string, bool &r_value)
{
    if (ZVStringIsEqualToCString(p_string, "true", kZVStringOptionCaselessNormalised))
    {
        r_value = true;
        return true;
    }
    if (ZVStringIsEqualToCString(p_string, "false", kZVStringOptionCaselessNormalised))
    {
        r_value = false;
        return true;
    }
    return false;
}

////////////////////////////////////////////////////////////////////////////////

bool ZVTypeConvertIntegerToStringInBase(uint32_t p_value, bool p_negative, uint32_t p_base, ZVStringRef &r_string)
{
    if (p_base < 2 || p_base > 36)
        return ZVErrorThrowGeneric(ZVSTR("number base must be between 2 and 36"));

    static const char s_digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // 32 binary digits and a sign at most.
    char t_buffer[33];
    char *t_start = t_buffer + sizeof(t_buffer);
    do
    {
        *--t_start = s_digits[p_value % p_base];
        p_value /= p_base;
    } while (p_value != 0);
    if (p_negative)
        *--t_start = '-';
    return ZVStringCreateWithNativeChars(t_start, static_cast<uint32_t>(t_buffer + sizeof(t_buffer) - t_start),
                                         r_string);
}

bool ZVTypeConvertStringInBaseToInteger(ZVStringRef p_string, uint32_t p_base, bool &r_negative, uint32_t &r_value,
                                        bool &r_error)
{
    r_error = false;
    uint32_t t_length = ZVStringGetLength(p_string);
    if (t_length == 0)
    {
        r_error = true;
        return false;
    }

    uint32_t t_index = 0;
    bool t_negative = false;
    unichar_t t_first = ZVStringGetCharAtIndex(p_string, 0);
    if (t_first == '-' || t_first == '+')
    {
        t_negative = t_first == '-';
        t_index = 1;
    }

    uint32_t t_value = 0;
    for (; t_index < t_length; t_index++)
    {
        unichar_t t_char = ZVStringGetCharAtIndex(p_string, t_index);
        uint32_t t_digit;
        if (t_char >= '0' && t_char <= '9')
            t_digit = t_char - '0';
        else if (t_char >= 'a' && t_char <= 'z')
            t_digit = t_char - 'a' + 10;
        else if (t_char >= 'A' && t_char <= 'Z')
            t_digit = t_char - 'A' + 10;
        else
            t_digit = UINT32_MAX;
        if (t_digit >= p_base)
        {
            r_error = true;
            return false;
        }
        t_value = t_value * p_base + t_digit;
    }

    r_negative = t_negative;
    r_value = t_value;
    return true;
}

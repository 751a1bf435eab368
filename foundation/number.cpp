// Numbers: the record, the value operations, the fetches and the parser behind every numeric text read.
#include "foundation/number.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/number_private.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

ZVNumberRef kZVZero = nullptr;
ZVNumberRef kZVOne = nullptr;
ZVNumberRef kZVMinusOne = nullptr;

static inline __ZVNumber *s_record(ZVNumberRef p_number)
{
    return static_cast<__ZVNumber *>(p_number);
}

static inline bool s_is_real(ZVNumberRef p_number)
{
    return (s_record(p_number)->flags & kZVNumberFlagReal) != 0;
}

static inline double s_as_double(ZVNumberRef p_number)
{
    return s_is_real(p_number) ? s_record(p_number)->real : static_cast<double>(s_record(p_number)->integer);
}

////////////////////////////////////////////////////////////////////////////////

bool ZVNumberCreateWithInteger(int32_t p_value, ZVNumberRef &r_number)
{
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeNumber, sizeof(__ZVNumber), t_value))
        return false;
    __ZVNumber *t_number = static_cast<__ZVNumber *>(t_value);
    t_number->integer = p_value;
    r_number = t_number;
    return true;
}

bool ZVNumberCreateWithUnsignedInteger(uint32_t p_value, ZVNumberRef &r_number)
{
    if (p_value <= static_cast<uint32_t>(INT32_MAX))
        return ZVNumberCreateWithInteger(static_cast<int32_t>(p_value), r_number);
    return ZVNumberCreateWithReal(static_cast<double>(p_value), r_number);
}

bool ZVNumberCreateWithReal(double p_value, ZVNumberRef &r_number)
{
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeNumber, sizeof(__ZVNumber), t_value))
        return false;
    __ZVNumber *t_number = static_cast<__ZVNumber *>(t_value);
    t_number->flags |= kZVNumberFlagReal;
    t_number->real = p_value;
    r_number = t_number;
    return true;
}

bool ZVNumberIsInteger(ZVNumberRef p_number)
{
    return !s_is_real(p_number);
}

bool ZVNumberIsReal(ZVNumberRef p_number)
{
    return s_is_real(p_number);
}

////////////////////////////////////////////////////////////////////////////////

int32_t ZVNumberFetchAsInteger(ZVNumberRef p_number)
{
    if (!s_is_real(p_number))
        return s_record(p_number)->integer;

    // Round half away from zero, then range-check the rounded value before converting: converting an
    // out-of-range double to an integer is undefined, so such values (and NaN, which fails both tests)
    // take the out-of-range answer.
    double t_real = s_record(p_number)->real;
    double t_rounded = std::trunc(t_real >= 0.0 ? t_real + 0.5 : t_real - 0.5);
    if (!(t_rounded >= -2147483648.0 && t_rounded <= 2147483647.0))
        return INT32_MIN;
    return static_cast<int32_t>(t_rounded);
}

uint32_t ZVNumberFetchAsUnsignedInteger(ZVNumberRef p_number)
{
    if (!s_is_real(p_number))
    {
        int32_t t_integer = s_record(p_number)->integer;
        return t_integer < 0 ? 0 : static_cast<uint32_t>(t_integer);
    }

    // Clamped at both ends: the conversion of a double outside the unsigned range is undefined.
    double t_rounded = std::trunc(s_record(p_number)->real + 0.5);
    if (!(t_rounded >= 0.0))
        return 0;
    if (t_rounded >= 4294967295.0)
        return UINT32_MAX;
    return static_cast<uint32_t>(t_rounded);
}

double ZVNumberFetchAsReal(ZVNumberRef p_number)
{
    return s_as_double(p_number);
}

bool ZVNumberStrictFetchAsIndex(ZVNumberRef p_number, int32_t &r_index)
{
    if (!s_is_real(p_number))
    {
        r_index = s_record(p_number)->integer;
        return true;
    }

    double t_real = s_record(p_number)->real;
    if (!(t_real >= -2147483648.0 && t_real <= 2147483647.0) || std::trunc(t_real) != t_real)
        return false;
    r_index = static_cast<int32_t>(t_real);
    return true;
}

////////////////////////////////////////////////////////////////////////////////

int32_t ZVNumberCompareTo(ZVNumberRef p_left, ZVNumberRef p_right)
{
    if (!s_is_real(p_left) && !s_is_real(p_right))
    {
        int32_t t_left = s_record(p_left)->integer;
        int32_t t_right = s_record(p_right)->integer;
        return t_left < t_right ? -1 : (t_left > t_right ? 1 : 0);
    }

    double t_left = s_as_double(p_left);
    double t_right = s_as_double(p_right);
    if (t_left < t_right)
        return -1;
    if (t_left > t_right)
        return 1;
    return 0;
}

bool ZVNumberIsEqualTo(ZVNumberRef p_left, ZVNumberRef p_right)
{
    if (!s_is_real(p_left) && !s_is_real(p_right))
        return s_record(p_left)->integer == s_record(p_right)->integer;

    double t_left = s_as_double(p_left);
    double t_right = s_as_double(p_right);

    // "Not greater either way" would make a NaN equal to every number, and then equality would no
    // longer be transitive nor agree with the hash. A NaN is equal only to a NaN of the same bits.
    if (std::isnan(t_left) || std::isnan(t_right))
    {
        if (!std::isnan(t_left) || !std::isnan(t_right))
            return false;
        return std::memcmp(&t_left, &t_right, sizeof(double)) == 0;
    }

    return t_left == t_right;
}

uint32_t ZVNumberHash(ZVNumberRef p_number)
{
    if (!s_is_real(p_number))
        return ZVHashInteger(s_record(p_number)->integer);

    // Non-finite reals take the double hash's fixed values: every NaN one, both infinities the other. That
    // agrees with equality, which lets a NaN equal only a NaN of the same bits.
    return ZVHashDouble(s_record(p_number)->real);
}

static bool s_number_copy_description(ZVValueRef p_value, ZVStringRef &r_description)
{
    ZVNumberRef t_number = static_cast<ZVNumberRef>(p_value);
    if (s_is_real(t_number))
        return ZVStringFormat(r_description, "%lf", s_record(t_number)->real);
    return ZVStringFormat(r_description, "%d", s_record(t_number)->integer);
}

static bool s_number_is_equal_to(ZVValueRef p_left, ZVValueRef p_right)
{
    return ZVNumberIsEqualTo(static_cast<ZVNumberRef>(p_left), static_cast<ZVNumberRef>(p_right));
}

static uint32_t s_number_hash(ZVValueRef p_value)
{
    return ZVNumberHash(static_cast<ZVNumberRef>(p_value));
}

////////////////////////////////////////////////////////////////////////////////

// The one parser. The characters are a terminated copy, so that strtol and strtod cannot read past the
// range they were given. In whole mode the number must use all p_count characters; in partial mode it is
// the longest number at the start. Either way a read must convert something: an empty text is no number.
// Hexadecimal is tried only outside integer-only mode, and a hexadecimal text that is no 32-bit integer
// is no number (it never falls through to strtod).
static bool s_parse_terminated(const char *p_chars, uint32_t p_count, bool p_whole, bool p_integer_only,
                               uint32_t &r_consumed, ZVNumberRef &r_number)
{
    int t_base = 10;
    const char *t_start = p_chars;
    if (!p_integer_only && p_count >= 3 && p_chars[0] == '0' && (p_chars[1] == 'x' || p_chars[1] == 'X'))
    {
        t_base = 16;
        t_start = p_chars + 2;
    }

    char *t_end;
    errno = 0;
    long t_long = std::strtol(t_start, &t_end, t_base);
    bool t_integer_ok = t_end > t_start && errno != ERANGE && t_long >= INT32_MIN && t_long <= INT32_MAX;
    uint32_t t_integer_used = static_cast<uint32_t>(t_end - p_chars);
    if (t_integer_ok && p_whole && t_integer_used != p_count)
        t_integer_ok = false;
    if (t_base == 16 || p_integer_only)
    {
        if (!t_integer_ok || !ZVNumberCreateWithInteger(static_cast<int32_t>(t_long), r_number))
            return false;
        r_consumed = t_integer_used;
        return true;
    }

    // A whole-mode integer is final; in partial mode the real reader may see a longer number ("2.5",
    // "1e3") of which the integer is only the start.
    if (!(t_integer_ok && p_whole))
    {
        errno = 0;
        double t_double = std::strtod(p_chars, &t_end);
        uint32_t t_real_used = static_cast<uint32_t>(t_end - p_chars);
        bool t_real_ok = t_real_used > 0 && !(errno == ERANGE && std::isinf(t_double)) &&
                         (p_whole ? t_real_used == p_count : true);
        if (t_real_ok && (!t_integer_ok || t_real_used > t_integer_used))
        {
            if (!ZVNumberCreateWithReal(t_double, r_number))
                return false;
            r_consumed = t_real_used;
            return true;
        }
    }

    if (!t_integer_ok || !ZVNumberCreateWithInteger(static_cast<int32_t>(t_long), r_number))
        return false;
    r_consumed = t_integer_used;
    return true;
}

// Holds a terminated native copy of the text: on the stack when short, else from the allocator.
class ZVNumberParseBuffer
{
  public:
    ~ZVNumberParseBuffer()
    {
        if (m_chars != m_local)
            ZVMemoryDeallocate(m_chars);
    }

    bool Prepare(uint32_t p_count)
    {
        if (p_count >= sizeof(m_local) && !ZVMemoryAllocate(static_cast<size_t>(p_count) + 1, m_chars))
            return false;
        m_chars[p_count] = '\0';
        return true;
    }

    char *Chars() { return m_chars; }

  private:
    char m_local[64];
    char *m_chars = m_local;
};

static bool s_parse_string(ZVStringRef p_string, uint32_t p_offset, uint32_t p_length, bool p_whole,
                           bool p_integer_only, uint32_t &r_consumed, ZVNumberRef &r_number)
{
    uint32_t t_string_length = ZVStringGetLength(p_string);
    if (p_offset > t_string_length)
        p_offset = t_string_length;
    if (p_length > t_string_length - p_offset)
        p_length = t_string_length - p_offset;

    ZVNumberParseBuffer t_buffer;
    if (!t_buffer.Prepare(p_length))
        return false;
    ZVStringGetNativeChars(p_string, ZVRangeMake(p_offset, p_length), t_buffer.Chars());
    return s_parse_terminated(t_buffer.Chars(), p_length, p_whole, p_integer_only, r_consumed, r_number);
}

bool ZVNumberParse(ZVStringRef p_string, ZVNumberRef &r_number)
{
    uint32_t t_consumed;
    return s_parse_string(p_string, 0, UINT32_MAX, true, false, t_consumed, r_number);
}

bool ZVNumberParseInteger(ZVStringRef p_string, ZVNumberRef &r_number)
{
    uint32_t t_consumed;
    return s_parse_string(p_string, 0, UINT32_MAX, true, true, t_consumed, r_number);
}

bool ZVNumberParseOffset(ZVStringRef p_string, uint32_t p_offset, uint32_t p_length, ZVNumberRef &r_number)
{
    uint32_t t_consumed;
    return s_parse_string(p_string, p_offset, p_length, true, false, t_consumed, r_number);
}

bool ZVNumberParseOffsetPartial(ZVStringRef p_string, uint32_t p_offset, uint32_t &r_consumed,
                                ZVNumberRef &r_number)
{
    return s_parse_string(p_string, p_offset, UINT32_MAX, false, false, r_consumed, r_number);
}

bool ZVNumberParseUnicodeChars(const unichar_t *p_chars, uint32_t p_count, ZVNumberRef &r_number)
{
    ZVNumberParseBuffer t_buffer;
    if (!t_buffer.Prepare(p_count))
        return false;

    // Only ASCII characters can belong to a number, so every other unit may stand as "?" whatever its
    // native form: the parse and the count of characters used come out the same.
    char *t_chars = t_buffer.Chars();
    for (uint32_t i = 0; i < p_count; i++)
        t_chars[i] = p_chars[i] < 0x80 ? static_cast<char>(p_chars[i]) : '?';

    uint32_t t_consumed;
    return s_parse_terminated(t_chars, p_count, true, false, t_consumed, r_number);
}

bool ZVNumberParseNativeChars(const char_t *p_chars, uint32_t p_count, ZVNumberRef &r_number)
{
    ZVNumberParseBuffer t_buffer;
    if (!t_buffer.Prepare(p_count))
        return false;
    if (p_count != 0)
        std::memcpy(t_buffer.Chars(), p_chars, p_count);

    uint32_t t_consumed;
    return s_parse_terminated(t_buffer.Chars(), p_count, true, false, t_consumed, r_number);
}

////////////////////////////////////////////////////////////////////////////////

static const ZVValueTypeOps s_number_ops = {
    nullptr,                    // destroy: nothing beyond the record
    nullptr,                    // copy: a number is immutable, its own copy
    s_number_is_equal_to,
    s_number_hash,
    s_number_copy_description,
    nullptr,
    nullptr,
};

bool ZVNumberInitialize()
{
    ZVValueSetTypeOps(kZVValueTypeCodeNumber, &s_number_ops);
    return ZVNumberCreateWithInteger(0, kZVZero) && ZVNumberCreateWithInteger(1, kZVOne) &&
           ZVNumberCreateWithInteger(-1, kZVMinusOne);
}

void ZVNumberFinalize()
{
    ZVValueRelease(kZVMinusOne);
    ZVValueRelease(kZVOne);
    ZVValueRelease(kZVZero);
    kZVMinusOne = nullptr;
    kZVOne = nullptr;
    kZVZero = nullptr;
}

// The real-number formatter and the numberFormat pattern ("0.######" and the like).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/objects/engine_utilities.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/string.h"

ZVRealText::~ZVRealText()
{
    if (m_chars != m_inline)
        ZVMemoryDeallocate(m_chars);
}

uint32_t ZVU_trim_real_zeros(char *x_chars, uint32_t p_length, uint16_t p_trailing, uint16_t p_forced)
{
    if (p_trailing == 0)
        return p_length;
    const char *t_point = static_cast<const char *>(memchr(x_chars, '.', p_length));
    if (t_point == nullptr)
        return p_length;
    uint32_t t_point_index = uint32_t(t_point - x_chars);
    uint32_t t_length = p_length;
    while (t_length - t_point_index - 1 > p_forced && x_chars[t_length - 1] == '0')
    {
        t_length--;
        if (t_length - 1 == t_point_index)
        {
            // The last fractional digit went: the point goes with it.
            t_length--;
            break;
        }
    }
    x_chars[t_length] = '\0';
    return t_length;
}

namespace
{
// Whole numbers below this magnitude are exact in a double and written by the whole-number path.
constexpr double kWholeFormatLimit = 9007199254740992.0;

constexpr uint64_t kPowersOfTen[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// The magnitude of a finite value rounded to p_trailing fractional digits, as whole part and fraction, when
// the rounding can be decided safely in binary: a whole number below 2^53 (any number of digits), or, with
// fewer than 10 digits, a value whose scaled form stays below 2^43 (an error under 2^-10) and is not within
// 0.01 of a halfway point.
bool RoundFixed(double p_value, uint16_t p_trailing, uint64_t &r_whole, uint64_t &r_fraction)
{
    double t_magnitude = std::fabs(p_value);
    r_fraction = 0;
    if (t_magnitude < 9007199254740992.0 && t_magnitude == std::floor(t_magnitude))
    {
        r_whole = uint64_t(t_magnitude);
        return true;
    }
    if (p_trailing >= 10)
        return false;
    uint64_t t_scale = kPowersOfTen[p_trailing];
    double t_scaled = t_magnitude * double(t_scale);
    if (!(t_scaled < 8796093022208.0))
        return false;
    double t_floor = std::floor(t_scaled);
    double t_rest = t_scaled - t_floor;
    if (std::fabs(t_rest - 0.5) < 0.01)
        return false;
    uint64_t t_rounded = uint64_t(t_floor) + (t_rest > 0.5 ? 1 : 0);
    // The whole part from the value itself rather than by a division: the scaled value is at least the whole
    // part times the scale (both exact below 2^43), so the rest is never negative and at most a carry over.
    uint64_t t_whole = uint64_t(t_magnitude);
    uint64_t t_fraction = t_rounded - t_whole * t_scale;
    while (t_fraction >= t_scale)
    {
        t_whole++;
        t_fraction -= t_scale;
    }
    r_whole = t_whole;
    r_fraction = t_fraction;
    return true;
}

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// The decimal digits of a whole number written to end just before r_end, two at a time; answers where they
// begin.
template <typename Whole> char *WriteWholeBackwards(Whole p_whole, char *r_end)
{
    while (p_whole >= 100)
    {
        // The remainder from the quotient, so that the division is made once.
        Whole t_quotient = p_whole / 100;
        unsigned t_pair = unsigned(p_whole - t_quotient * 100);
        p_whole = t_quotient;
        r_end -= 2;
        memcpy(r_end, kDigitPairs + 2 * t_pair, 2);
    }
    if (p_whole >= 10)
    {
        r_end -= 2;
        memcpy(r_end, kDigitPairs + 2 * unsigned(p_whole), 2);
    }
    else
        *--r_end = char('0' + unsigned(p_whole));
    return r_end;
}

// How many decimal digits a whole number has (1 for zero).
uint32_t DecimalDigitCount(uint64_t p_whole)
{
    uint32_t t_count = 1;
    while (p_whole >= 10000)
    {
        p_whole /= 10000;
        t_count += 4;
    }
    return t_count + (p_whole >= 10) + (p_whole >= 100) + (p_whole >= 1000);
}

char *WriteWholeDigitsBackwards(uint64_t p_whole, char *r_end)
{
    return p_whole <= UINT32_MAX ? WriteWholeBackwards(uint32_t(p_whole), r_end) : WriteWholeBackwards(p_whole, r_end);
}

// How many decimal digits a whole number of 32 bits has: a few comparisons, most counters being short.
[[gnu::always_inline]] inline uint32_t DecimalDigitCount32(uint32_t p_whole)
{
    if (p_whole < 100000)
        return p_whole < 100 ? 1 + (p_whole >= 10) : 3 + (p_whole >= 1000) + (p_whole >= 10000);
    return p_whole < 10000000 ? 6 + (p_whole >= 1000000)
                              : 8 + (p_whole >= 100000000) + (p_whole >= 1000000000);
}

// Writes the sign, the zero padding, the whole digits and p_places fractional digits of p_fraction, then a
// terminating zero; answers the length written.
int WriteFixed(char *r_chars, bool p_negative, size_t p_padding, const char *p_digits, uint32_t p_count,
               uint64_t p_fraction, uint32_t p_places)
{
    char *t_at = r_chars;
    if (p_negative)
        *t_at++ = '-';
    memset(t_at, '0', p_padding);
    t_at += p_padding;
    memcpy(t_at, p_digits, p_count);
    t_at += p_count;
    if (p_places != 0)
    {
        *t_at++ = '.';
        for (uint32_t i = p_places; i != 0; i--)
        {
            t_at[i - 1] = char('0' + p_fraction % 10);
            p_fraction /= 10;
        }
        t_at += p_places;
    }
    *t_at = '\0';
    return int(t_at - r_chars);
}

// The text "%0*.*f" gives for a finite value, written without the general formatter when RoundFixed
// decides the rounding to p_trailing (fewer than 10) digits.
// Returns the length, or -1 when the general formatter must decide.
int FormatFixedDirect(double p_value, uint16_t p_width, uint16_t p_trailing, char *r_chars, size_t p_room)
{
    if (p_trailing >= 10)
        return -1;
    uint64_t t_whole, t_fraction;
    if (!RoundFixed(p_value, p_trailing, t_whole, t_fraction))
        return -1;

    char t_digits[24];
    const char *t_first = WriteWholeDigitsBackwards(t_whole, t_digits + sizeof(t_digits));
    uint32_t t_count = uint32_t(t_digits + sizeof(t_digits) - t_first);
    bool t_negative = std::signbit(p_value);
    size_t t_length = (t_negative ? 1 : 0) + t_count + (p_trailing != 0 ? 1 + size_t(p_trailing) : 0);
    // The zero flag pads between the sign and the digits.
    size_t t_padding = p_width > t_length ? p_width - t_length : 0;
    if (t_length + t_padding >= p_room)
        return -1;
    return WriteFixed(r_chars, t_negative, t_padding, t_first, t_count, t_fraction, p_trailing);
}

// The text "%0*.*f" gives, already trimmed to the forced digits, when no zero padding comes in and
// RoundFixed decides the rounding: the surplus zeros are never written. Returns the length, or -1 when the
// fixed form must be written and trimmed.
int FormatFixedTrimmed(double p_value, uint16_t p_width, uint16_t p_trailing, uint16_t p_forced, char *r_chars,
                       size_t p_room)
{
    uint64_t t_whole, t_fraction;
    if (!RoundFixed(p_value, p_trailing, t_whole, t_fraction))
        return -1;

    // The fractional digits the trimming keeps: down to the forced ones while the last is a zero. A fraction
    // is below 10^9 (RoundFixed answers one only with fewer than 10 digits).
    uint32_t t_kept = p_trailing;
    uint32_t t_digits = uint32_t(t_fraction);
    if (t_digits == 0)
        t_kept = p_forced < p_trailing ? p_forced : p_trailing;
    else
        while (t_kept > p_forced && t_digits % 10 == 0)
        {
            t_digits /= 10;
            t_kept--;
        }
    uint32_t t_count = DecimalDigitCount(t_whole);
    bool t_negative = std::signbit(p_value);
    // The zero flag would pad the untrimmed text up to the width.
    size_t t_fixed_length = (t_negative ? 1 : 0) + t_count + (p_trailing != 0 ? 1 + size_t(p_trailing) : 0);
    if (p_width > t_fixed_length)
        return -1;
    size_t t_length = (t_negative ? 1 : 0) + t_count + (t_kept != 0 ? 1 + size_t(t_kept) : 0);
    if (t_length >= p_room)
        return -1;
    // Written backwards from the end where it goes: the kept fractional digits, the point, the whole digits.
    char *t_at = r_chars + t_length;
    *t_at = '\0';
    if (t_kept != 0)
    {
        for (uint32_t i = t_kept; i != 0; i--)
        {
            *--t_at = char('0' + t_digits % 10);
            t_digits /= 10;
        }
        *--t_at = '.';
    }
    t_at = WriteWholeDigitsBackwards(t_whole, t_at);
    if (t_negative)
        *--t_at = '-';
    return int(t_length);
}
} // namespace

namespace
{
// ZVU_format_whole_chars, inline in the formatter itself.
[[gnu::always_inline]] inline uint32_t FormatWhole(double p_value, uint16_t p_width, uint16_t p_trailing,
                                                   uint16_t p_forced, char *r_chars, uint32_t p_room)
{
    // A whole number (every counter, index and count) under a format that forces no fractional digits and
    // pads nothing is its digits alone, with the sign: the text the general path gives, without its rounding
    // and trimming. A negative zero is a whole zero here and loses its sign, as it does there. (The rounding
    // noise the general path turns into zero is never whole.)
    if (p_forced != 0 || p_width > (p_trailing != 0 ? 2u + p_trailing : 1u) || !(p_value > -kWholeFormatLimit) ||
        !(p_value < kWholeFormatLimit))
        return 0;
    int64_t t_whole = int64_t(p_value);
    if (double(t_whole) != p_value)
        return 0;
    uint64_t t_magnitude = t_whole < 0 ? uint64_t(-t_whole) : uint64_t(t_whole);
    uint32_t t_sign = t_whole < 0 ? 1 : 0;
    uint32_t t_length;
    char *t_at;
    if (t_magnitude <= UINT32_MAX)
    {
        t_length = t_sign + DecimalDigitCount32(uint32_t(t_magnitude));
        if (t_length > p_room)
            return 0;
        t_at = WriteWholeBackwards(uint32_t(t_magnitude), r_chars + t_length);
    }
    else
    {
        t_length = t_sign + DecimalDigitCount(t_magnitude);
        if (t_length > p_room)
            return 0;
        t_at = WriteWholeBackwards(t_magnitude, r_chars + t_length);
    }
    if (t_sign != 0)
        *--t_at = '-';
    return t_length;
}
} // namespace

uint32_t ZVU_format_whole_chars(double p_value, uint16_t p_width, uint16_t p_trailing, uint16_t p_forced,
                                char *r_chars, uint32_t p_room)
{
    return FormatWhole(p_value, p_width, p_trailing, p_forced, r_chars, p_room);
}

bool ZVU_format_real_chars(ZVRealText &x_text, double p_value, uint16_t p_width, uint16_t p_trailing,
                           uint16_t p_forced)
{
    // Rounding noise just below zero would print as "-0.000000".
    if (p_value >= -2.220446049250313e-15 && p_value < 0.0)
        p_value = 0.0;

    if (x_text.m_chars != x_text.m_inline)
    {
        ZVMemoryDeallocate(x_text.m_chars);
        x_text.m_chars = x_text.m_inline;
    }

    // The room keeps one byte for the terminator.
    if (uint32_t t_length = FormatWhole(p_value, p_width, p_trailing, p_forced, x_text.m_inline,
                                        sizeof(x_text.m_inline) - 1))
    {
        x_text.m_inline[t_length] = '\0';
        x_text.m_length = t_length;
        return true;
    }

    // Measured first: a wide numberFormat or a value near 1e308 needs more than the inline block.
    bool t_finite = std::isfinite(p_value);
    int t_trimmed = t_finite ? FormatFixedTrimmed(p_value, p_width, p_trailing, p_forced, x_text.m_inline,
                                                  sizeof(x_text.m_inline))
                             : -1;
    int t_needed = t_trimmed;
    if (t_needed < 0)
        t_needed = t_finite ? FormatFixedDirect(p_value, p_width, p_trailing, x_text.m_inline, sizeof(x_text.m_inline))
                            : -1;
    if (t_needed < 0)
        t_needed = t_finite ? snprintf(x_text.m_inline, sizeof(x_text.m_inline), "%0*.*f", int(p_width),
                                       int(p_trailing), p_value)
                            : snprintf(x_text.m_inline, sizeof(x_text.m_inline), "%f", p_value);
    if (t_needed < 0)
        return ZVErrorThrowOutOfMemory();
    if (size_t(t_needed) >= sizeof(x_text.m_inline))
    {
        char *t_chars;
        if (!ZVMemoryAllocate(size_t(t_needed) + 1, t_chars))
            return false;
        snprintf(t_chars, size_t(t_needed) + 1, "%0*.*f", int(p_width), int(p_trailing), p_value);
        x_text.m_chars = t_chars;
    }

    uint32_t t_length = t_trimmed >= 0 ? uint32_t(t_trimmed)
                                       : ZVU_trim_real_zeros(x_text.m_chars, uint32_t(t_needed), p_trailing, p_forced);

    // A zero keeps no sign: "-0" and "-0.00" lose the minus.
    if (t_length != 0 && x_text.m_chars[0] == '-')
    {
        bool t_all_zero = true;
        for (uint32_t i = 1; i < t_length && x_text.m_chars[i] != 'e'; i++)
            if (x_text.m_chars[i] != '0' && x_text.m_chars[i] != '.')
            {
                t_all_zero = false;
                break;
            }
        if (t_all_zero)
        {
            memmove(x_text.m_chars, x_text.m_chars + 1, t_length);
            t_length--;
        }
    }
    x_text.m_length = t_length;
    return true;
}

bool ZVU_format_real(double p_value, uint16_t p_width, uint16_t p_trailing, uint16_t p_forced,
                     ZVStringRef &r_string)
{
    ZVRealText t_text;
    return ZVU_format_real_chars(t_text, p_value, p_width, p_trailing, p_forced) &&
           ZVU_real_text_to_string(t_text, p_value, r_string);
}

bool ZVU_real_text_to_string(const ZVRealText &p_text, double p_value, ZVStringRef &r_string)
{
    ZVStringRef t_string;
    if (!ZVStringCreateWithNativeChars(p_text.GetChars(), p_text.GetLength(), t_string))
        return false;
    // The exact real rides along, so that reading the text back as a number loses nothing. The shared
    // empty string takes no cache.
    if (t_string != kZVEmptyString)
        ZVStringSetNumericValue(t_string, p_value);
    r_string = t_string;
    return true;
}

void ZVU_parse_number_format_chars(const char_t *p_chars, uint32_t p_count, uint16_t &r_width,
                                   uint16_t &r_trailing, uint16_t &r_forced)
{
    auto t_clamp = [](uint32_t p_value) { return uint16_t(p_value > 65535 ? 65535 : p_value); };

    uint32_t t_width = p_count;
    const char_t *t_point = p_count != 0 ? static_cast<const char_t *>(memchr(p_chars, '.', p_count)) : nullptr;
    if (t_point == nullptr)
    {
        r_width = t_clamp(t_width);
        r_trailing = 0;
        r_forced = 0;
        return;
    }
    uint32_t t_index = uint32_t(t_point - p_chars) + 1;
    uint32_t t_forced = 0;
    while (t_index < p_count && p_chars[t_index] != '#')
    {
        t_forced++;
        t_index++;
    }
    uint32_t t_trailing = t_forced;
    while (t_index < p_count && p_chars[t_index] == '#')
    {
        t_trailing++;
        t_index++;
    }
    // A point with nothing after it takes no column.
    if (t_point == p_chars + p_count - 1)
        t_width--;
    r_width = t_clamp(t_width);
    r_trailing = t_clamp(t_trailing);
    r_forced = t_clamp(t_forced);
}

void ZVU_parse_number_format(ZVStringRef p_pattern, uint16_t &r_width, uint16_t &r_trailing,
                             uint16_t &r_forced)
{
    uint32_t t_length = 0;
    const char_t *t_chars = p_pattern != nullptr ? ZVStringGetNativeCharPtrAndLength(p_pattern, t_length) : nullptr;
    if (t_chars == nullptr)
        t_length = 0;
    ZVU_parse_number_format_chars(t_chars, t_length, r_width, r_trailing, r_forced);
}

bool ZVU_format_number_format(uint16_t p_width, uint16_t p_trailing, uint16_t p_forced,
                              ZVStringRef &r_pattern)
{
    // Written so that reading it back gives the same width: with no point the zeros fill the width.
    uint32_t t_zeros;
    if (p_trailing == 0)
        t_zeros = p_width;
    else
        t_zeros = int32_t(p_width) - int32_t(p_trailing) - 1 > 0 ? uint32_t(p_width - p_trailing - 1) : 0;
    uint32_t t_forced = p_forced < p_trailing ? p_forced : p_trailing;
    uint32_t t_length = t_zeros + (p_trailing != 0 ? 1 + uint32_t(p_trailing) : 0);

    char_t *t_chars;
    if (!ZVMemoryAllocate(size_t(t_length) + 1, t_chars))
        return false;
    uint32_t t_at = 0;
    memset(t_chars, '0', t_zeros);
    t_at += t_zeros;
    if (p_trailing != 0)
    {
        t_chars[t_at++] = '.';
        memset(t_chars + t_at, '0', t_forced);
        t_at += t_forced;
        memset(t_chars + t_at, '#', p_trailing - t_forced);
        t_at += p_trailing - t_forced;
    }
    t_chars[t_at] = '\0';
    if (!ZVStringCreateWithNativeCharsAndRelease(t_chars, t_length, r_pattern))
    {
        ZVMemoryDeallocate(t_chars);
        return false;
    }
    return true;
}

bool ZVU_format_color(const ZVColor &p_color, ZVStringRef &r_string)
{
    char t_buffer[32];
    int t_length = snprintf(t_buffer, sizeof(t_buffer), "%u,%u,%u", unsigned(p_color.red >> 8),
                            unsigned(p_color.green >> 8), unsigned(p_color.blue >> 8));
    return ZVStringCreateWithNativeChars(t_buffer, uint32_t(t_length), r_string);
}

// The native code page (Windows-1252) and UTF-8 transcoding shared by the foundation.
#include "foundation/native_codepage.h"

namespace
{
// Units of the bytes 0x80-0x9F. The five bytes that Windows-1252 leaves undefined stand for the C1 controls
// of the same value, so that every byte has a unit and the mapping round-trips.
constexpr unichar_t kNativeHighUnits[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// One row of the reverse table. Each row must mirror kNativeHighUnits: entry 0 there is 0x20AC, so
// the row here is {0x20AC, 0x80}. A change to one table without the other breaks the round trip.
struct NativePair
{
    unichar_t unit;
    uint8_t byte;
};

// The same 32 pairs sorted by unit, for the mapping back by binary search.
constexpr NativePair kNativeByUnit[32] = {
    {0x0081, 0x81}, {0x008D, 0x8D}, {0x008F, 0x8F}, {0x0090, 0x90}, {0x009D, 0x9D}, {0x0152, 0x8C},
    {0x0153, 0x9C}, {0x0160, 0x8A}, {0x0161, 0x9A}, {0x0178, 0x9F}, {0x017D, 0x8E}, {0x017E, 0x9E},
    {0x0192, 0x83}, {0x02C6, 0x88}, {0x02DC, 0x98}, {0x2013, 0x96}, {0x2014, 0x97}, {0x2018, 0x91},
    {0x2019, 0x92}, {0x201A, 0x82}, {0x201C, 0x93}, {0x201D, 0x94}, {0x201E, 0x84}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x2022, 0x95}, {0x2026, 0x85}, {0x2030, 0x89}, {0x2039, 0x8B}, {0x203A, 0x9B},
    {0x20AC, 0x80}, {0x2122, 0x99},
};

// The parameter is wider than a unit so that the converters can pass a unit already widened to a
// codepoint variable.
inline bool IsHighSurrogate(uint32_t p_unit)
{
    return p_unit >= 0xD800 && p_unit <= 0xDBFF;
}

inline bool IsLowSurrogate(uint32_t p_unit)
{
    return p_unit >= 0xDC00 && p_unit <= 0xDFFF;
}
} // namespace

unichar_t ZVUnicodeMapFromNative(char_t p_byte)
{
    // The unsigned copy keeps the comparisons and the table index right even where char_t is
    // signed.
    uint8_t t_byte = uint8_t(p_byte);
    if (t_byte >= 0x80 && t_byte < 0xA0)
        return kNativeHighUnits[t_byte - 0x80];
    // Outside 0x80-0x9F the byte value is the unit value, so 0xE9 gives U+00E9.
    return t_byte;
}

// The inverse of ZVUnicodeMapFromNative. On false, r_byte is left untouched, so the caller must
// supply its own substitute.
bool ZVUnicodeMapToNative(unichar_t p_unit, char_t &r_byte)
{
    if (p_unit < 0x80 || (p_unit >= 0xA0 && p_unit <= 0xFF))
    {
        r_byte = char_t(p_unit);
        return true;
    }
    // Lower-bound search over [t_low, t_high): it ends at the first row whose unit is not below
    // p_unit, or at 32 when every row is below it. That is why the bound is tested before the row
    // is read.
    uint32_t t_low = 0;
    uint32_t t_high = 32;
    while (t_low < t_high)
    {
        uint32_t t_mid = (t_low + t_high) / 2;
        if (kNativeByUnit[t_mid].unit < p_unit)
            t_low = t_mid + 1;
        else
            t_high = t_mid;
    }
    if (t_low < 32 && kNativeByUnit[t_low].unit == p_unit)
    {
        r_byte = char_t(kNativeByUnit[t_low].byte);
        return true;
    }
    // This also covers units 0x80-0x9F whose byte is taken by another character: U+0085 has no
    // byte, because 0x85 stands for U+2026.
    return false;
}

void ZVUnicodeMapFromNativeChars(const char_t *p_chars, uint32_t p_count, unichar_t *r_units)
{
    for (uint32_t i = 0; i < p_count; i++)
        r_units[i] = ZVUnicodeMapFromNative(p_chars[i]);
}

// The result is true when at least one unit was replaced, the opposite sense to
// ZVUnicodeMapToNative. One byte is written per unit, so r_chars needs room for p_count bytes and
// positions stay aligned.
bool ZVUnicodeMapToNativeChars(const unichar_t *p_units, uint32_t p_count, char_t p_replacement,
                               char_t *r_chars)
{
    bool t_replaced = false;
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (!ZVUnicodeMapToNative(p_units[i], r_chars[i]))
        {
            r_chars[i] = p_replacement;
            t_replaced = true;
        }
    }
    return t_replaced;
}

// Stops at the first unit without a byte; an empty run counts as native.
bool ZVUnicodeCharsAreNative(const unichar_t *p_units, uint32_t p_count)
{
    char_t t_byte;
    for (uint32_t i = 0; i < p_count; i++)
        if (!ZVUnicodeMapToNative(p_units[i], t_byte))
            return false;
    return true;
}

// Returns a unit rather than a byte because a fold can leave the code page: 0xB5 folds to U+03BC,
// which has no native byte.
unichar_t ZVUnicodeFoldNative(char_t p_byte)
{
    uint8_t t_byte = uint8_t(p_byte);
    // Capitals lie 0x20 below their small letters here, so 0xC9 gives 0xE9. 0xD7 is the
    // multiplication sign, and adding 0x20 would turn it into the division sign 0xF7.
    if ((t_byte >= 'A' && t_byte <= 'Z') || (t_byte >= 0xC0 && t_byte <= 0xDE && t_byte != 0xD7))
        return unichar_t(t_byte + 0x20);
    // These capitals have small letters that are not 0x20 away: 0x8A is U+0160 and folds to
    // U+0161, while 0x9F is U+0178 and folds down to U+00FF.
    switch (t_byte)
    {
    case 0x8A:
        return 0x0161;
    case 0x8C:
        return 0x0153;
    case 0x8E:
        return 0x017E;
    case 0x9F:
        return 0x00FF;
    case 0xB5:
        return 0x03BC;
    default:
        return ZVUnicodeMapFromNative(p_byte);
    }
}

// With a null r_bytes it only measures: p_limit is ignored and the full byte count is returned.
// Otherwise it writes whole characters while they fit, adds no terminator, and reports through
// r_consumed how many units were used, so that a caller can resume there.
uint32_t ZVUnicodeConvertUTF16ToUTF8(const unichar_t *p_units, uint32_t p_count, char *r_bytes,
                                     uint32_t p_limit, uint32_t *r_consumed)
{
    uint32_t t_written = 0;
    uint32_t i = 0;
    while (i < p_count)
    {
        uint32_t t_codepoint = p_units[i];
        uint32_t t_units = 1;
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its partner
        // stays a single unit and takes the three-byte form.
        if (IsHighSurrogate(t_codepoint) && i + 1 < p_count && IsLowSurrogate(p_units[i + 1]))
        {
            t_codepoint = 0x10000 + ((t_codepoint - 0xD800) << 10) + (p_units[i + 1] - 0xDC00u);
            t_units = 2;
        }
        uint32_t t_size = t_codepoint < 0x80 ? 1 : t_codepoint < 0x800 ? 2 : t_codepoint < 0x10000 ? 3 : 4;
        if (r_bytes != nullptr)
        {
            // t_written never exceeds p_limit, so the subtraction cannot wrap. Leaving before i
            // advances keeps the character that did not fit out of both counts.
            if (p_limit - t_written < t_size)
                break;
            char *t_out = r_bytes + t_written;
            switch (t_size)
            {
            case 1:
                t_out[0] = char(t_codepoint);
                break;
            case 2:
                t_out[0] = char(0xC0 | (t_codepoint >> 6));
                t_out[1] = char(0x80 | (t_codepoint & 0x3F));
                break;
            case 3:
                t_out[0] = char(0xE0 | (t_codepoint >> 12));
                t_out[1] = char(0x80 | ((t_codepoint >> 6) & 0x3F));
                t_out[2] = char(0x80 | (t_codepoint & 0x3F));
                break;
            default:
                t_out[0] = char(0xF0 | (t_codepoint >> 18));
                t_out[1] = char(0x80 | ((t_codepoint >> 12) & 0x3F));
                t_out[2] = char(0x80 | ((t_codepoint >> 6) & 0x3F));
                t_out[3] = char(0x80 | (t_codepoint & 0x3F));
                break;
            }
        }
        t_written += t_size;
        i += t_units;
    }
    if (r_consumed != nullptr)
        *r_consumed = i;
    return t_written;
}

// A null r_units measures without regard to p_limit, which counts units, not bytes. Both modes
// share the same decoding path, so a measured size fits the later conversion of the same bytes.
uint32_t ZVUnicodeConvertUTF8ToUTF16(const char *p_bytes, uint32_t p_count, unichar_t *r_units,
                                     uint32_t p_limit)
{
    const uint8_t *t_bytes = reinterpret_cast<const uint8_t *>(p_bytes);
    uint32_t t_written = 0;
    uint32_t i = 0;
    while (i < p_count)
    {
        uint32_t t_lead = t_bytes[i];
        uint32_t t_trail;
        uint32_t t_codepoint;
        if (t_lead < 0x80)
        {
            t_trail = 0;
            t_codepoint = t_lead;
        }
        else if ((t_lead & 0xE0) == 0xC0)
        {
            t_trail = 1;
            t_codepoint = t_lead & 0x1F;
        }
        else if ((t_lead & 0xF0) == 0xE0)
        {
            t_trail = 2;
            t_codepoint = t_lead & 0x0F;
        }
        else if ((t_lead & 0xF8) == 0xF0)
        {
            t_trail = 3;
            t_codepoint = t_lead & 0x07;
        }
        else
        {
            // A stray continuation byte or an invalid lead: skipped without output.
            i += 1;
            continue;
        }

        // i is below p_count, so this cannot wrap. A sequence cut off by the end of the input
        // fails here, before the loop could read past it.
        bool t_complete = p_count - i - 1 >= t_trail;
        for (uint32_t k = 1; t_complete && k <= t_trail; k++)
        {
            uint32_t t_byte = t_bytes[i + k];
            if ((t_byte & 0xC0) != 0x80)
                t_complete = false;
            else
                t_codepoint = (t_codepoint << 6) | (t_byte & 0x3F);
        }
        if (!t_complete)
        {
            // Only the lead is dropped, so the bytes after it are examined afresh: in E2 82 41 the
            // E2 and then the stray 82 are skipped, and the 41 still yields "A".
            i += 1;
            continue;
        }

        uint32_t t_size = t_codepoint > 0xFFFF ? 2 : 1;
        if (r_units != nullptr)
        {
            // A surrogate pair is written whole or not at all.
            if (p_limit - t_written < t_size)
                break;
            if (t_size == 2)
            {
                // For 0x1F600, 0xF600 >> 10 is 0x3D, giving D83D. The low half needs no
                // subtraction, since 0x10000 has no bits in the lowest ten: 0x200 gives DE00.
                r_units[t_written] = unichar_t(0xD800 + ((t_codepoint - 0x10000) >> 10));
                r_units[t_written + 1] = unichar_t(0xDC00 + (t_codepoint & 0x3FF));
            }
            else
                r_units[t_written] = unichar_t(t_codepoint);
        }
        t_written += t_size;
        i += 1 + t_trail;
    }
    return t_written;
}

// String comparison and search: byte loops with table look-ups when both texts are native, otherwise the
// codepoint-filter walks of the Unicode layer. The early "cannot match" answer for a UTF-16 text against
// native text is taken only when it is sound under the option.
#include "foundation/string_compare.h"

#include <cstring>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include "foundation/codepoint_filter.h"
#include "foundation/data.h"
#include "foundation/string_private.h"
#include "foundation/unicode.h"

// ---------------------------------------------------------------------------------------------------------
// Native case tables.

// The fold (lower) table: "A"-"Z", 0xC0-0xD6 and 0xD8-0xDE gain 0x20; 0x8A, 0x8C, 0x8E gain 0x10; 0x9F
// becomes 0xFF.
const byte_t kZVNativeLowerTable[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x9A, 0x8B, 0x9C, 0x8D, 0x9E, 0x8F,
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0xFF,
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xD7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xDF,
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

// The inverse of the fold pairs.
const byte_t kZVNativeUpperTable[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x8A, 0x9B, 0x8C, 0x9D, 0x8E, 0x9F,
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xF7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0x9F,
};

// The 120 bytes that have a partner in the two tables, one bit each.
static const uint32_t kZVNativeCasedSet[8] = {
    0x00000000, 0x00000000, 0x07FFFFFE, 0x07FFFFFE, 0xD4005400, 0x00000000, 0x7F7FFFFF, 0xFF7FFFFF,
};

bool ZVNativeIsCased(byte_t p_byte)
{
    return (kZVNativeCasedSet[p_byte >> 5] & (1u << (p_byte & 31))) != 0;
}

static inline bool ZVNativeCaselessEqual(byte_t p_left, byte_t p_right)
{
    return p_left == p_right || kZVNativeLowerTable[p_left] == kZVNativeLowerTable[p_right];
}

static inline bool ZVOptionIsCaseless(ZVStringOptions p_options)
{
    return p_options == kZVStringOptionCaseless || p_options == kZVStringOptionCaselessNormalised;
}

static inline bool ZVOptionIsNormalised(ZVStringOptions p_options)
{
    return p_options == kZVStringOptionNormalised || p_options == kZVStringOptionCaselessNormalised;
}

// ---------------------------------------------------------------------------------------------------------
// Views of the text.

namespace
{
struct ZVTextView
{
    const void *chars;
    uint32_t length;
    bool native;

    const byte_t *Bytes() const { return static_cast<const byte_t *>(chars); }
    const unichar_t *Units() const { return static_cast<const unichar_t *>(chars); }
    const void *At(uint32_t p_offset) const
    {
        return native ? static_cast<const void *>(Bytes() + p_offset) : static_cast<const void *>(Units() + p_offset);
    }
    ZVTextView Sub(uint32_t p_offset, uint32_t p_length) const { return ZVTextView{At(p_offset), p_length, native}; }
};

const char_t s_empty_text[1] = {0};
} // namespace

static ZVTextView ZVStringGetView(ZVStringRef p_string)
{
    if (p_string == nullptr)
        return ZVTextView{s_empty_text, 0, true};
    ZVStringRef t_string = ZVStringResolved(p_string);
    if (ZVStringFlagIsSet(t_string, kZVStringFlagUnicode))
        return ZVTextView{t_string->chars, t_string->length, false};
    return ZVTextView{t_string->native_chars != nullptr ? t_string->native_chars : s_empty_text, t_string->length,
                      true};
}

// The range clipped to the text; the end saturates.
static ZVTextView ZVStringGetRangeView(ZVStringRef p_string, ZVRange p_range)
{
    ZVTextView t_view = ZVStringGetView(p_string);
    uint32_t t_start = p_range.offset < t_view.length ? p_range.offset : t_view.length;
    uint64_t t_end = uint64_t(p_range.offset) + p_range.length;
    if (t_end > t_view.length)
        t_end = t_view.length;
    if (t_end < t_start)
        t_end = t_start;
    return t_view.Sub(t_start, uint32_t(t_end) - t_start);
}

static uint32_t ZVRangeClippedStart(ZVStringRef p_string, ZVRange p_range)
{
    uint32_t t_length = ZVStringGetView(p_string).length;
    return p_range.offset < t_length ? p_range.offset : t_length;
}

static ZVTextView ZVNativeView(const char_t *p_chars, uint32_t p_count)
{
    if (p_chars == nullptr)
        return ZVTextView{s_empty_text, 0, true};
    return ZVTextView{p_chars, p_count, true};
}

// ---------------------------------------------------------------------------------------------------------
// Codepoint filter chains over values.

ZVCodepointFilterChain::ZVCodepointFilterChain(ZVStringRef p_string, ZVRange p_range, ZVStringOptions p_options,
                                               bool p_reverse)
{
    ZVTextView t_view = ZVStringGetRangeView(p_string, p_range);
    Build(t_view.chars, t_view.length, t_view.native, p_options, p_reverse);
}

ZVCodepointFilterChain::ZVCodepointFilterChain(ZVDataRef p_data, ZVStringOptions p_options, bool p_reverse)
{
    const void *t_bytes = p_data != nullptr ? ZVDataGetBytePtr(p_data) : nullptr;
    uint32_t t_length = p_data != nullptr ? ZVDataGetLength(p_data) : 0;
    Build(t_bytes, t_length, true, p_options, p_reverse);
}

// ---------------------------------------------------------------------------------------------------------
// The early answer.

// Whether some native character's simple case folding is the codepoint. The folds of native text are the
// native characters that have no upper-case partner plus one fold that leaves the code page, the micro
// sign's U+03BC.
static bool ZVCodepointIsNativeFold(codepoint_t p_folded)
{
    if (p_folded == 0x03BC)
        return true;
    byte_t t_byte;
    if (!ZVUnicodeMapToWindows1252(p_folded, t_byte))
        return false;
    return codepoint_t(u_foldCase(UChar32(ZVUnicodeMapFromWindows1252(t_byte)), U_FOLD_CASE_DEFAULT)) == p_folded;
}

// True when the codepoint, as the filters for the option present it, can never be matched by any
// codepoint that native text yields under the option. Under normalisation that holds only for a codepoint
// that normalisation leaves alone in every context (inert); anything else might compose or decompose into
// native text.
static bool ZVCodepointExcludesNative(codepoint_t p_codepoint, ZVStringOptions p_options)
{
    codepoint_t t_codepoint = p_codepoint;
    if (ZVOptionIsCaseless(p_options))
        t_codepoint = codepoint_t(u_foldCase(UChar32(t_codepoint), U_FOLD_CASE_DEFAULT));
    if (ZVOptionIsNormalised(p_options))
    {
        UErrorCode t_status = U_ZERO_ERROR;
        const UNormalizer2 *t_nfc = unorm2_getNFCInstance(&t_status);
        if (U_FAILURE(t_status) || !unorm2_isInert(t_nfc, UChar32(t_codepoint)))
            return false;
    }
    if (ZVOptionIsCaseless(p_options))
        return !ZVCodepointIsNativeFold(t_codepoint);
    byte_t t_byte;
    return !ZVUnicodeMapToWindows1252(t_codepoint, t_byte);
}

bool ZVStringCantBeEqualToNative(ZVStringRef p_string, ZVStringOptions p_options)
{
    if (p_string == nullptr || p_options > kZVStringOptionCaselessNormalised)
        return false;
    ZVStringRef t_string = ZVStringResolved(p_string);
    if (!ZVStringFlagIsSet(t_string, kZVStringFlagUnicode) || ZVStringFlagIsSet(t_string, kZVStringFlagCanBeNative))
        return false;
    // A string made without its facts reads as "cannot be native" only once the scan has shown it.
    if (!ZVStringFlagIsSet(t_string, kZVStringFlagFactsComputed))
    {
        ZVStringComputeFacts(t_string);
        if (ZVStringFlagIsSet(t_string, kZVStringFlagCanBeNative))
            return false;
    }
    if (p_options == kZVStringOptionExact)
        return true;

    // Case folding and normalisation can carry a character into the code page (U+212A KELVIN SIGN folds
    // to "k", U+212B ANGSTROM SIGN normalises to U+00C5), so look for one that no option can bring there.
    const unichar_t *t_units = t_string->chars;
    uint32_t t_length = t_string->length;
    for (uint32_t i = 0; i < t_length; i++)
    {
        codepoint_t t_codepoint = t_units[i];
        if (ZVUnicodeIsHighSurrogate(t_codepoint) && i + 1 < t_length && ZVUnicodeIsLowSurrogate(t_units[i + 1]))
        {
            t_codepoint = ZVUnicodeCombineSurrogates(t_codepoint, t_units[i + 1]);
            i += 1;
        }
        if (ZVCodepointExcludesNative(t_codepoint, p_options))
            return true;
    }
    return false;
}

// Whether a UTF-16 text that must be matched as a whole against native text (an equality, or a needle
// searched in native text) can be dismissed at once.
static bool ZVMixedCannotMatch(ZVStringRef p_whole, const ZVTextView &p_whole_view, const ZVTextView &p_other,
                               ZVStringOptions p_options)
{
    return !p_whole_view.native && p_other.native && ZVStringCantBeEqualToNative(p_whole, p_options);
}

// ---------------------------------------------------------------------------------------------------------
// Native loops.

static bool ZVNativeEqual(const byte_t *p_left, const byte_t *p_right, uint32_t p_length, ZVStringOptions p_options)
{
    if (p_left == p_right)
        return true;
    if (!ZVOptionIsCaseless(p_options))
        return std::memcmp(p_left, p_right, p_length) == 0;
    for (uint32_t i = 0; i < p_length; i++)
        if (!ZVNativeCaselessEqual(p_left[i], p_right[i]))
            return false;
    return true;
}

static int32_t ZVNativeCompare(const byte_t *p_left, uint32_t p_left_length, const byte_t *p_right,
                               uint32_t p_right_length, ZVStringOptions p_options)
{
    uint32_t t_length = p_left_length < p_right_length ? p_left_length : p_right_length;
    bool t_caseless = ZVOptionIsCaseless(p_options);
    for (uint32_t i = 0; i < t_length; i++)
    {
        byte_t t_a = p_left[i], t_b = p_right[i];
        if (t_a == t_b)
            continue;
        if (t_caseless)
        {
            t_a = kZVNativeLowerTable[t_a];
            t_b = kZVNativeLowerTable[t_b];
            if (t_a == t_b)
                continue;
        }
        return int32_t(t_a) - int32_t(t_b);
    }
    return int32_t(int64_t(p_left_length) - int64_t(p_right_length));
}

static uint32_t ZVNativeSharedPrefix(const byte_t *p_left, uint32_t p_left_length, const byte_t *p_right,
                                     uint32_t p_right_length, ZVStringOptions p_options)
{
    uint32_t t_length = p_left_length < p_right_length ? p_left_length : p_right_length;
    bool t_caseless = ZVOptionIsCaseless(p_options);
    uint32_t i = 0;
    while (i < t_length && (p_left[i] == p_right[i] || (t_caseless && ZVNativeCaselessEqual(p_left[i], p_right[i]))))
        i++;
    return i;
}

static uint32_t ZVNativeSharedSuffix(const byte_t *p_left, uint32_t p_left_length, const byte_t *p_right,
                                     uint32_t p_right_length, ZVStringOptions p_options)
{
    uint32_t t_length = p_left_length < p_right_length ? p_left_length : p_right_length;
    bool t_caseless = ZVOptionIsCaseless(p_options);
    uint32_t i = 0;
    while (i < t_length)
    {
        byte_t t_a = p_left[p_left_length - 1 - i], t_b = p_right[p_right_length - 1 - i];
        if (!(t_a == t_b || (t_caseless && ZVNativeCaselessEqual(t_a, t_b))))
            break;
        i++;
    }
    return i;
}

namespace
{
// A native needle prepared for searching: folded once into a scratch buffer for the caseless options when
// it is short and holds a cased byte; a long needle is folded byte by byte as it is compared.
class ZVNativeNeedle
{
  public:
    ZVNativeNeedle(const byte_t *p_needle, uint32_t p_length, ZVStringOptions p_options)
        : m_needle(p_needle), m_length(p_length)
    {
        if (!ZVOptionIsCaseless(p_options))
            return;
        if (p_length >= kScratchSize)
        {
            m_fold_both = true;
            return;
        }
        bool t_cased = false;
        for (uint32_t i = 0; i < p_length; i++)
        {
            m_scratch[i] = kZVNativeLowerTable[p_needle[i]];
            t_cased = t_cased || ZVNativeIsCased(p_needle[i]);
        }
        if (t_cased)
        {
            m_folded = true;
            m_needle = m_scratch;
        }
    }

    // Whether the needle matches the text at p_text (which has at least m_length bytes).
    bool MatchesAt(const byte_t *p_text) const
    {
        if (m_folded)
        {
            for (uint32_t j = 0; j < m_length; j++)
                if (kZVNativeLowerTable[p_text[j]] != m_needle[j])
                    return false;
            return true;
        }
        if (m_fold_both)
        {
            for (uint32_t j = 0; j < m_length; j++)
                if (!ZVNativeCaselessEqual(p_text[j], m_needle[j]))
                    return false;
            return true;
        }
        return std::memcmp(p_text, m_needle, m_length) == 0;
    }

    bool FirstIn(const byte_t *p_text, uint32_t p_length, uint32_t &r_offset) const
    {
        if (m_length == 0 || m_length > p_length)
            return false;
        uint32_t t_last = p_length - m_length;
        if (m_folded)
        {
            byte_t t_first = m_needle[0];
            for (uint32_t i = 0; i <= t_last; i++)
                if (kZVNativeLowerTable[p_text[i]] == t_first && MatchesAt(p_text + i))
                {
                    r_offset = i;
                    return true;
                }
            return false;
        }
        if (!m_fold_both)
        {
            const byte_t *t_at = p_text;
            const byte_t *t_end = p_text + t_last + 1;
            while (t_at < t_end)
            {
                t_at = static_cast<const byte_t *>(std::memchr(t_at, m_needle[0], size_t(t_end - t_at)));
                if (t_at == nullptr)
                    return false;
                if (std::memcmp(t_at, m_needle, m_length) == 0)
                {
                    r_offset = uint32_t(t_at - p_text);
                    return true;
                }
                t_at += 1;
            }
            return false;
        }
        for (uint32_t i = 0; i <= t_last; i++)
            if (MatchesAt(p_text + i))
            {
                r_offset = i;
                return true;
            }
        return false;
    }

    bool LastIn(const byte_t *p_text, uint32_t p_length, uint32_t &r_offset) const
    {
        if (m_length == 0 || m_length > p_length)
            return false;
        for (uint32_t i = p_length - m_length + 1; i-- > 0;)
            if (MatchesAt(p_text + i))
            {
                r_offset = i;
                return true;
            }
        return false;
    }

    uint32_t Length() const { return m_length; }

  private:
    static constexpr uint32_t kScratchSize = 64;
    const byte_t *m_needle;
    uint32_t m_length;
    bool m_folded = false;
    bool m_fold_both = false;
    byte_t m_scratch[kScratchSize];
};
} // namespace

// The native byte that a codepoint search looks for, and whether bytes are compared folded. The caseless
// options look for every byte whose fold is the codepoint's fold (U+212A KELVIN SIGN finds "k" and "K").
namespace
{
struct ZVNativeCharTarget
{
    bool possible;
    bool folded;
    byte_t byte;
    codepoint_t folded_codepoint;

    bool Matches(byte_t p_byte) const
    {
        if (!folded)
            return p_byte == byte;
        return codepoint_t(u_foldCase(UChar32(ZVUnicodeMapFromWindows1252(p_byte)), U_FOLD_CASE_DEFAULT)) ==
               folded_codepoint;
    }
};
} // namespace

static ZVNativeCharTarget ZVNativeCharTargetMake(codepoint_t p_codepoint, ZVStringOptions p_options)
{
    ZVNativeCharTarget t_target{false, false, 0, 0};
    if (ZVOptionIsCaseless(p_options))
    {
        codepoint_t t_folded = codepoint_t(u_foldCase(UChar32(p_codepoint), U_FOLD_CASE_DEFAULT));
        byte_t t_byte;
        if (ZVUnicodeMapToWindows1252(t_folded, t_byte) && !ZVNativeIsCased(t_byte) && t_folded != 0x3BC &&
            codepoint_t(u_foldCase(UChar32(ZVUnicodeMapFromWindows1252(t_byte)), U_FOLD_CASE_DEFAULT)) == t_folded)
        {
            // An uncased native byte matches only itself.
            t_target.possible = true;
            t_target.byte = t_byte;
            return t_target;
        }
        t_target.possible = ZVCodepointIsNativeFold(t_folded);
        t_target.folded = true;
        t_target.folded_codepoint = t_folded;
        return t_target;
    }
    if (p_codepoint <= 0xFFFF && ZVUnicodeMapToWindows1252(p_codepoint, t_target.byte))
        t_target.possible = true;
    return t_target;
}

static bool ZVNativeFirstIndexOfChar(const ZVTextView &p_text, const ZVNativeCharTarget &p_target,
                                     uint32_t &r_offset)
{
    if (!p_target.possible)
        return false;
    const byte_t *t_bytes = p_text.Bytes();
    if (!p_target.folded)
    {
        const void *t_at = std::memchr(t_bytes, p_target.byte, p_text.length);
        if (t_at == nullptr)
            return false;
        r_offset = uint32_t(static_cast<const byte_t *>(t_at) - t_bytes);
        return true;
    }
    for (uint32_t i = 0; i < p_text.length; i++)
        if (p_target.Matches(t_bytes[i]))
        {
            r_offset = i;
            return true;
        }
    return false;
}

static bool ZVNativeLastIndexOfChar(const ZVTextView &p_text, const ZVNativeCharTarget &p_target, uint32_t &r_offset)
{
    if (!p_target.possible)
        return false;
    const byte_t *t_bytes = p_text.Bytes();
    for (uint32_t i = p_text.length; i-- > 0;)
        if (p_target.Matches(t_bytes[i]))
        {
            r_offset = i;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Equality and order.

static bool ZVTextIsEqual(ZVStringRef p_left, const ZVTextView &p_left_view, ZVStringRef p_right,
                          const ZVTextView &p_right_view, ZVStringOptions p_options)
{
    if (p_left_view.native && p_right_view.native)
        return p_left_view.length == p_right_view.length &&
               ZVNativeEqual(p_left_view.Bytes(), p_right_view.Bytes(), p_left_view.length, p_options);
    if (p_left != nullptr && ZVMixedCannotMatch(p_left, p_left_view, p_right_view, p_options))
        return false;
    if (p_right != nullptr && ZVMixedCannotMatch(p_right, p_right_view, p_left_view, p_options))
        return false;
    // Exact comparison of UTF-16 with UTF-16 is a comparison of units.
    if (p_options == kZVStringOptionExact && !p_left_view.native && !p_right_view.native)
        return p_left_view.length == p_right_view.length &&
               std::memcmp(p_left_view.chars, p_right_view.chars, size_t(p_left_view.length) * 2) == 0;
    return ZVUnicodeCompare(p_left_view.chars, p_left_view.length, p_left_view.native, p_right_view.chars,
                            p_right_view.length, p_right_view.native, p_options) == 0;
}

// Equality of two views, either possibly a substring; the early answer is used only for a whole string.
static bool ZVViewsAreEqual(ZVStringRef p_left, bool p_left_whole, const ZVTextView &p_left_view,
                            ZVStringRef p_right, bool p_right_whole, const ZVTextView &p_right_view,
                            ZVStringOptions p_options)
{
    if ((p_left_view.length == 0) != (p_right_view.length == 0))
        return false;
    if (p_left_view.length == 0)
        return true;
    return ZVTextIsEqual(p_left_whole ? p_left : nullptr, p_left_view, p_right_whole ? p_right : nullptr,
                         p_right_view, p_options);
}

bool ZVStringIsEqualTo(ZVStringRef p_left, ZVStringRef p_right, ZVStringOptions p_options)
{
    if (p_left == p_right)
        return true;
    return ZVViewsAreEqual(p_left, true, ZVStringGetView(p_left), p_right, true, ZVStringGetView(p_right),
                           p_options);
}

bool ZVStringIsEqualToNativeChars(ZVStringRef p_string, const char_t *p_chars, uint32_t p_count,
                                  ZVStringOptions p_options)
{
    return ZVViewsAreEqual(p_string, true, ZVStringGetView(p_string), nullptr, false, ZVNativeView(p_chars, p_count),
                           p_options);
}

bool ZVStringIsEqualToCString(ZVStringRef p_string, const char *p_cstring, ZVStringOptions p_options)
{
    uint32_t t_count = p_cstring != nullptr ? uint32_t(std::strlen(p_cstring)) : 0;
    return ZVStringIsEqualToNativeChars(p_string, p_cstring, t_count, p_options);
}

bool ZVStringSubstringIsEqualTo(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_other,
                                ZVStringOptions p_options)
{
    return ZVViewsAreEqual(p_string, false, ZVStringGetRangeView(p_string, p_range), p_other, true,
                           ZVStringGetView(p_other), p_options);
}

bool ZVStringSubstringIsEqualToSubstring(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_other,
                                         ZVRange p_other_range, ZVStringOptions p_options)
{
    return ZVViewsAreEqual(p_string, false, ZVStringGetRangeView(p_string, p_range), p_other, false,
                           ZVStringGetRangeView(p_other, p_other_range), p_options);
}

bool ZVStringSubstringIsEqualToNativeChars(ZVStringRef p_string, ZVRange p_range, const char_t *p_chars,
                                           uint32_t p_count, ZVStringOptions p_options)
{
    return ZVViewsAreEqual(p_string, false, ZVStringGetRangeView(p_string, p_range), nullptr, false,
                           ZVNativeView(p_chars, p_count), p_options);
}

bool ZVStringSubstringIsEqualToCString(ZVStringRef p_string, ZVRange p_range, const char *p_cstring,
                                       ZVStringOptions p_options)
{
    uint32_t t_count = p_cstring != nullptr ? uint32_t(std::strlen(p_cstring)) : 0;
    return ZVStringSubstringIsEqualToNativeChars(p_string, p_range, p_cstring, t_count, p_options);
}

int32_t ZVStringCompareTo(ZVStringRef p_left, ZVStringRef p_right, ZVStringOptions p_options)
{
    ZVTextView t_left = ZVStringGetView(p_left), t_right = ZVStringGetView(p_right);
    if (t_left.native && t_right.native)
        return ZVNativeCompare(t_left.Bytes(), t_left.length, t_right.Bytes(), t_right.length, p_options);
    return ZVUnicodeCompare(t_left.chars, t_left.length, t_left.native, t_right.chars, t_right.length,
                            t_right.native, p_options);
}

// ---------------------------------------------------------------------------------------------------------
// Prefixes and suffixes.

static bool ZVViewBeginsWith(const ZVTextView &p_text, ZVStringRef p_needle, const ZVTextView &p_needle_view,
                             ZVStringOptions p_options, bool p_at_end, uint32_t &r_matched)
{
    if (p_text.native && p_needle_view.native)
    {
        if (p_needle_view.length > p_text.length)
            return false;
        const byte_t *t_start = p_text.Bytes() + (p_at_end ? p_text.length - p_needle_view.length : 0);
        if (!ZVNativeEqual(t_start, p_needle_view.Bytes(), p_needle_view.length, p_options))
            return false;
        r_matched = p_needle_view.length;
        return true;
    }
    if (p_needle != nullptr && ZVMixedCannotMatch(p_needle, p_needle_view, p_text, p_options))
        return false;
    uint32_t t_matched = 0;
    bool t_whole = p_at_end ? ZVUnicodeEndsWith(p_text.chars, p_text.length, p_text.native, p_needle_view.chars,
                                                p_needle_view.length, p_needle_view.native, p_options, t_matched)
                            : ZVUnicodeBeginsWith(p_text.chars, p_text.length, p_text.native, p_needle_view.chars,
                                                  p_needle_view.length, p_needle_view.native, p_options, t_matched);
    if (t_whole)
        r_matched = t_matched;
    return t_whole;
}

static bool ZVStringHasAffix(ZVStringRef p_string, ZVStringRef p_affix, ZVStringOptions p_options, bool p_at_end,
                             uint32_t *r_matched_length)
{
    uint32_t t_matched = 0;
    if (!ZVViewBeginsWith(ZVStringGetView(p_string), p_affix, ZVStringGetView(p_affix), p_options, p_at_end,
                          t_matched))
        return false;
    if (r_matched_length != nullptr)
        *r_matched_length = t_matched;
    return true;
}

static bool ZVStringHasCStringAffix(ZVStringRef p_string, const char *p_affix, ZVStringOptions p_options,
                                    bool p_at_end)
{
    uint32_t t_matched;
    uint32_t t_count = p_affix != nullptr ? uint32_t(std::strlen(p_affix)) : 0;
    return ZVViewBeginsWith(ZVStringGetView(p_string), nullptr, ZVNativeView(p_affix, t_count), p_options, p_at_end,
                            t_matched);
}

bool ZVStringBeginsWith(ZVStringRef p_string, ZVStringRef p_prefix, ZVStringOptions p_options,
                        uint32_t *r_matched_length)
{
    return ZVStringHasAffix(p_string, p_prefix, p_options, false, r_matched_length);
}

bool ZVStringBeginsWithCString(ZVStringRef p_string, const char *p_prefix, ZVStringOptions p_options)
{
    return ZVStringHasCStringAffix(p_string, p_prefix, p_options, false);
}

bool ZVStringEndsWith(ZVStringRef p_string, ZVStringRef p_suffix, ZVStringOptions p_options,
                      uint32_t *r_matched_length)
{
    return ZVStringHasAffix(p_string, p_suffix, p_options, true, r_matched_length);
}

bool ZVStringEndsWithCString(ZVStringRef p_string, const char *p_suffix, ZVStringOptions p_options)
{
    return ZVStringHasCStringAffix(p_string, p_suffix, p_options, true);
}

static bool ZVStringSharedRun(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_other, ZVStringOptions p_options,
                              bool p_at_end, uint32_t &r_length)
{
    ZVTextView t_text = ZVStringGetRangeView(p_string, p_range), t_other = ZVStringGetView(p_other);
    if (t_text.native && t_other.native)
    {
        r_length = p_at_end ? ZVNativeSharedSuffix(t_text.Bytes(), t_text.length, t_other.Bytes(), t_other.length,
                                                   p_options)
                            : ZVNativeSharedPrefix(t_text.Bytes(), t_text.length, t_other.Bytes(), t_other.length,
                                                   p_options);
        return r_length == t_other.length;
    }
    uint32_t t_other_match;
    if (p_at_end)
        return ZVUnicodeSharedSuffix(t_text.chars, t_text.length, t_text.native, t_other.chars, t_other.length,
                                     t_other.native, p_options, r_length, t_other_match);
    return ZVUnicodeSharedPrefix(t_text.chars, t_text.length, t_text.native, t_other.chars, t_other.length,
                                 t_other.native, p_options, r_length, t_other_match);
}

bool ZVStringSharedPrefix(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_other, ZVStringOptions p_options,
                          uint32_t &r_length)
{
    return ZVStringSharedRun(p_string, p_range, p_other, p_options, false, r_length);
}

bool ZVStringSharedSuffix(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_other, ZVStringOptions p_options,
                          uint32_t &r_length)
{
    return ZVStringSharedRun(p_string, p_range, p_other, p_options, true, r_length);
}

// ---------------------------------------------------------------------------------------------------------
// Containment and offsets.

// The first (last) occurrence of the needle in the view, as an offset within the view.
static bool ZVViewIndexOf(const ZVTextView &p_text, ZVStringRef p_needle, const ZVTextView &p_needle_view,
                          ZVStringOptions p_options, bool p_last, uint32_t &r_offset)
{
    if (p_needle_view.length == 0 || p_text.length == 0)
        return false;
    if (p_text.native && p_needle_view.native)
    {
        ZVNativeNeedle t_needle(p_needle_view.Bytes(), p_needle_view.length, p_options);
        return p_last ? t_needle.LastIn(p_text.Bytes(), p_text.length, r_offset)
                      : t_needle.FirstIn(p_text.Bytes(), p_text.length, r_offset);
    }
    if (p_needle != nullptr && ZVMixedCannotMatch(p_needle, p_needle_view, p_text, p_options))
        return false;
    if (p_last)
        return ZVUnicodeLastIndexOf(p_text.chars, p_text.length, p_text.native, p_needle_view.chars,
                                    p_needle_view.length, p_needle_view.native, p_options, r_offset);
    return ZVUnicodeFirstIndexOf(p_text.chars, p_text.length, p_text.native, p_needle_view.chars,
                                 p_needle_view.length, p_needle_view.native, p_options, r_offset);
}

bool ZVStringContains(ZVStringRef p_string, ZVStringRef p_needle, ZVStringOptions p_options)
{
    uint32_t t_offset;
    return ZVViewIndexOf(ZVStringGetView(p_string), p_needle, ZVStringGetView(p_needle), p_options, false,
                         t_offset);
}

bool ZVStringSubstringContains(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_needle,
                               ZVStringOptions p_options)
{
    uint32_t t_offset;
    return ZVViewIndexOf(ZVStringGetRangeView(p_string, p_range), p_needle, ZVStringGetView(p_needle), p_options,
                         false, t_offset);
}

// The offset in the whole string of the first (or the last) occurrence within the range.
static bool ZVStringIndexOfStringInRange(ZVStringRef p_string, ZVStringRef p_needle, ZVRange p_range,
                                         ZVStringOptions p_options, bool p_last, uint32_t &r_offset)
{
    uint32_t t_offset;
    if (!ZVViewIndexOf(ZVStringGetRangeView(p_string, p_range), p_needle, ZVStringGetView(p_needle), p_options,
                       p_last, t_offset))
        return false;
    r_offset = ZVRangeClippedStart(p_string, p_range) + t_offset;
    return true;
}

bool ZVStringFirstIndexOfStringInRange(ZVStringRef p_string, ZVStringRef p_needle, ZVRange p_range,
                                       ZVStringOptions p_options, uint32_t &r_offset)
{
    return ZVStringIndexOfStringInRange(p_string, p_needle, p_range, p_options, false, r_offset);
}

bool ZVStringFirstIndexOf(ZVStringRef p_string, ZVStringRef p_needle, uint32_t p_after, ZVStringOptions p_options,
                          uint32_t &r_offset)
{
    return ZVStringFirstIndexOfStringInRange(p_string, p_needle, ZVRangeMake(p_after, UINT32_MAX), p_options,
                                             r_offset);
}

bool ZVStringLastIndexOfStringInRange(ZVStringRef p_string, ZVStringRef p_needle, ZVRange p_range,
                                      ZVStringOptions p_options, uint32_t &r_offset)
{
    return ZVStringIndexOfStringInRange(p_string, p_needle, p_range, p_options, true, r_offset);
}

bool ZVStringLastIndexOf(ZVStringRef p_string, ZVStringRef p_needle, uint32_t p_before, ZVStringOptions p_options,
                         uint32_t &r_offset)
{
    return ZVStringLastIndexOfStringInRange(p_string, p_needle, ZVRangeMake(0, p_before), p_options, r_offset);
}

static bool ZVViewIndexOfChar(const ZVTextView &p_text, codepoint_t p_codepoint, ZVStringOptions p_options,
                              bool p_last, uint32_t &r_offset)
{
    if (p_text.length == 0)
        return false;
    if (p_text.native)
    {
        ZVNativeCharTarget t_target = ZVNativeCharTargetMake(p_codepoint, p_options);
        return p_last ? ZVNativeLastIndexOfChar(p_text, t_target, r_offset)
                      : ZVNativeFirstIndexOfChar(p_text, t_target, r_offset);
    }
    if (p_last)
        return ZVUnicodeLastIndexOfChar(p_text.Units(), p_text.length, p_codepoint, p_options, r_offset);
    return ZVUnicodeFirstIndexOfChar(p_text.Units(), p_text.length, p_codepoint, p_options, r_offset);
}

bool ZVStringFirstIndexOfCharInRange(ZVStringRef p_string, codepoint_t p_codepoint, ZVRange p_range,
                                     ZVStringOptions p_options, uint32_t &r_offset)
{
    uint32_t t_offset;
    if (!ZVViewIndexOfChar(ZVStringGetRangeView(p_string, p_range), p_codepoint, p_options, false, t_offset))
        return false;
    r_offset = ZVRangeClippedStart(p_string, p_range) + t_offset;
    return true;
}

bool ZVStringFirstIndexOfChar(ZVStringRef p_string, codepoint_t p_codepoint, uint32_t p_after,
                              ZVStringOptions p_options, uint32_t &r_offset)
{
    return ZVStringFirstIndexOfCharInRange(p_string, p_codepoint, ZVRangeMake(p_after, UINT32_MAX), p_options,
                                           r_offset);
}

bool ZVStringLastIndexOfChar(ZVStringRef p_string, codepoint_t p_codepoint, uint32_t p_before,
                             ZVStringOptions p_options, uint32_t &r_offset)
{
    return ZVViewIndexOfChar(ZVStringGetRangeView(p_string, ZVRangeMake(0, p_before)), p_codepoint, p_options, true,
                             r_offset);
}

bool ZVStringFind(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_needle, ZVStringOptions p_options,
                  ZVRange &r_found)
{
    ZVTextView t_text = ZVStringGetRangeView(p_string, p_range), t_needle = ZVStringGetView(p_needle);
    if (t_needle.length == 0 || t_text.length == 0)
        return false;
    uint32_t t_start = ZVRangeClippedStart(p_string, p_range);
    if (t_text.native && t_needle.native)
    {
        uint32_t t_offset;
        ZVNativeNeedle t_search(t_needle.Bytes(), t_needle.length, p_options);
        if (!t_search.FirstIn(t_text.Bytes(), t_text.length, t_offset))
            return false;
        r_found = ZVRangeMake(t_start + t_offset, t_needle.length);
        return true;
    }
    if (ZVMixedCannotMatch(p_needle, t_needle, t_text, p_options))
        return false;
    // Characters below "A" have no case and never take part in normalisation.
    if (t_needle.length == 1)
    {
        uint32_t t_unit = t_needle.native ? t_needle.Bytes()[0] : t_needle.Units()[0];
        if (t_unit < 0x41)
            p_options = kZVStringOptionExact;
    }
    uint32_t t_offset, t_length;
    if (!ZVUnicodeFind(t_text.chars, t_text.length, t_text.native, t_needle.chars, t_needle.length, t_needle.native,
                       p_options, t_offset, t_length))
        return false;
    r_found = ZVRangeMake(t_start + t_offset, t_length);
    return true;
}

// The range must lie within the string; it is not clipped, only kept from reading past the text.
static ZVTextView ZVStringGetUnclippedView(ZVStringRef p_string, ZVRange p_range)
{
    return ZVStringGetRangeView(p_string, p_range);
}

uint32_t ZVStringCount(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_needle, ZVStringOptions p_options)
{
    ZVTextView t_text = ZVStringGetUnclippedView(p_string, p_range), t_needle = ZVStringGetView(p_needle);
    if (t_needle.length == 0 || t_text.length == 0)
        return 0;
    uint32_t t_count = 0;
    if (t_text.native && t_needle.native)
    {
        ZVNativeNeedle t_search(t_needle.Bytes(), t_needle.length, p_options);
        uint32_t t_position = 0, t_offset;
        while (t_search.FirstIn(t_text.Bytes() + t_position, t_text.length - t_position, t_offset))
        {
            t_count += 1;
            t_position += t_offset + t_needle.length;
        }
        return t_count;
    }
    if (ZVMixedCannotMatch(p_needle, t_needle, t_text, p_options))
        return 0;
    uint32_t t_position = 0;
    while (t_position < t_text.length)
    {
        uint32_t t_text_match, t_needle_match;
        if (ZVUnicodeSharedPrefix(t_text.At(t_position), t_text.length - t_position, t_text.native, t_needle.chars,
                                  t_needle.length, t_needle.native, p_options, t_text_match, t_needle_match))
        {
            t_count += 1;
            // Step over the text that matched: under normalisation it can be shorter than the needle, and
            // stepping by the needle would skip an occurrence that follows at once.
            t_position += t_text_match > 0 ? t_text_match : 1;
        }
        else
            t_position += 1;
    }
    return t_count;
}

uint32_t ZVStringCountChar(ZVStringRef p_string, ZVRange p_range, codepoint_t p_codepoint,
                           ZVStringOptions p_options)
{
    ZVTextView t_text = ZVStringGetUnclippedView(p_string, p_range);
    uint32_t t_count = 0;
    if (t_text.native)
    {
        ZVNativeCharTarget t_target = ZVNativeCharTargetMake(p_codepoint, p_options);
        if (!t_target.possible)
            return 0;
        for (uint32_t i = 0; i < t_text.length; i++)
            if (t_target.Matches(t_text.Bytes()[i]))
                t_count += 1;
        return t_count;
    }
    codepoint_t t_sought = p_codepoint;
    if (ZVOptionIsCaseless(p_options))
        t_sought = codepoint_t(u_foldCase(UChar32(t_sought), U_FOLD_CASE_DEFAULT));
    ZVCodepointFilterChain t_chain(t_text.chars, t_text.length, false, p_options);
    while (t_chain->HasData())
    {
        if (t_chain->GetCodepoint() == t_sought)
            t_count += 1;
        t_chain->Advance();
    }
    return t_count;
}

bool ZVStringWildcardMatch(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_pattern, ZVStringOptions p_options)
{
    ZVTextView t_text = ZVStringGetRangeView(p_string, p_range), t_pattern = ZVStringGetView(p_pattern);
    return ZVUnicodeWildcardMatch(t_text.chars, t_text.length, t_text.native, t_pattern.chars, t_pattern.length,
                                  t_pattern.native, p_options);
}

// Strings and names: the native text of a string that holds its own, or of a name, read where it lies without
// a call, for writers that copy a great many short texts (the names and values of a stack file), and the
// copy of a short text that tells in the same look whether it was ASCII, for the makers and readers of such
// texts. Only the words these read are named here; string.cpp and name.cpp check that they agree with the
// records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/string.h"
#include "foundation/value.h"

// Byte offsets into the string record: its flags, its count of units and the pointer to its text.
constexpr size_t kZVStringFlagsOffset = 4;
constexpr size_t kZVStringLengthOffset = 8;
constexpr size_t kZVStringCharsOffset = 16;
// Where a string that keeps a short text inside its record keeps it (at least eight bytes lie there, to
// the record's end, whatever the text's length).
constexpr size_t kZVStringInlineCharsOffset = 32;
// The flag bits of a string that does not hold its own native text: one whose text is another string's, or
// one held as UTF-16.
constexpr uint32_t kZVStringNotOwnNativeFlags = (1u << 0) | (1u << 2);
// The flag bit of a string whose text is another string's.
constexpr uint32_t kZVStringIndirectFlag = 1u << 0;
// The flag bit of a string that keeps the number its text stands for.
constexpr uint32_t kZVStringNumericCachedFlag = 1u << 6;
// Every value's flags word holds its type code in its top bits.
constexpr uint32_t kZVValueTypeCodeBitsShift = 28;

// Byte offsets into the name record: the string and, for a name flagged as holding its text itself, that
// text (in place of the string and the word before it), whose length lies in the flags' bits from
// kZVNameInlineLengthShift.
constexpr size_t kZVNameStringOffset = 32;
constexpr size_t kZVNameInlineTextOffset = 28;
constexpr uint32_t kZVNameInlineTextFlag = 1u << 3;
constexpr uint32_t kZVNameInlineLengthShift = 8;
constexpr uint32_t kZVNameInlineLengthMask = 0xFu << kZVNameInlineLengthShift;
// The length of the text a name's record holds, from its flags.
constexpr uint32_t ZVNameInlineLengthOfFlags(uint32_t p_flags)
{
    return (p_flags & kZVNameInlineLengthMask) >> kZVNameInlineLengthShift;
}
// A short name's word (see ZVNamePeekShortWord).
constexpr uint32_t kZVNameShortWordBytes = 8;

// A string's or name's record's flags word (they share the value header), read where it lies.
inline uint32_t ZVStringPeekFlags(const uint8_t *p_record)
{
    uint32_t t_flags;
    memcpy(&t_flags, p_record + kZVStringFlagsOffset, sizeof t_flags);
    return t_flags;
}

// The text's bytes where they lie (length + 1 of them, the last 0) when the string holds its own native
// text, else null (and for a null string). Lent as ZVStringGetNativeCharPtrAndLength's are.
inline const char_t *ZVStringPeekNativeChars(ZVStringRef p_string, uint32_t &r_length)
{
    if (p_string == nullptr)
        return nullptr;
    const uint8_t *t_record = reinterpret_cast<const uint8_t *>(p_string);
    if ((ZVStringPeekFlags(t_record) & kZVStringNotOwnNativeFlags) != 0)
        return nullptr;
    const char_t *t_chars;
    memcpy(&r_length, t_record + kZVStringLengthOffset, sizeof r_length);
    memcpy(&t_chars, t_record + kZVStringCharsOffset, sizeof t_chars);
    return t_chars;
}

// Whether a string is empty (a null one is), as ZVStringIsEmpty says, read from the record when the string's
// text is its own.
inline bool ZVStringPeekIsEmpty(ZVStringRef p_string)
{
    if (p_string == nullptr)
        return true;
    const uint8_t *t_record = reinterpret_cast<const uint8_t *>(p_string);
    if ((ZVStringPeekFlags(t_record) & kZVStringIndirectFlag) != 0)
        return ZVStringIsEmpty(p_string);
    uint32_t t_length;
    memcpy(&t_length, t_record + kZVStringLengthOffset, sizeof t_length);
    return t_length == 0;
}

// The same for any value: null unless it is a string holding its own native text.
inline const char_t *ZVValuePeekStringNativeChars(ZVValueRef p_value, uint32_t &r_length)
{
    const uint8_t *t_record = reinterpret_cast<const uint8_t *>(p_value);
    uint32_t t_flags = ZVStringPeekFlags(t_record);
    // The type code and the flags of a text not its own, told in one comparison.
    constexpr uint32_t kTypeBits = ~uint32_t(0) << kZVValueTypeCodeBitsShift;
    if ((t_flags & (kTypeBits | kZVStringNotOwnNativeFlags)) != uint32_t(kZVValueTypeCodeString) << kZVValueTypeCodeBitsShift)
        return nullptr;
    const char_t *t_chars;
    memcpy(&r_length, t_record + kZVStringLengthOffset, sizeof r_length);
    memcpy(&t_chars, t_record + kZVStringCharsOffset, sizeof t_chars);
    return t_chars;
}

// A name's native text where it lies (length bytes, not terminated when the name holds it itself), else
// null: for a name whose text is a string that does not hold its own native text, or that has none made yet.
inline const char_t *ZVNamePeekNativeChars(ZVNameRef p_name, uint32_t &r_length)
{
    const uint8_t *t_record = reinterpret_cast<const uint8_t *>(p_name);
    uint32_t t_flags = ZVStringPeekFlags(t_record);
    if ((t_flags & kZVNameInlineTextFlag) != 0)
    {
        r_length = ZVNameInlineLengthOfFlags(t_flags);
        return reinterpret_cast<const char_t *>(t_record + kZVNameInlineTextOffset);
    }
    ZVStringRef t_string;
    memcpy(&t_string, t_record + kZVNameStringOffset, sizeof t_string);
    return ZVStringPeekNativeChars(t_string, r_length);
}

// A short name's native text as one word of eight bytes where it lies, and its length, 1 to 8: the text in
// the word's first length bytes, the rest whatever the record holds after it. Such a text lies in the name's
// record while the name holds it itself, or in its string's record when the string keeps it inside (the
// record has room for eight bytes from either place); false for any other name.
inline bool ZVNamePeekShortWord(ZVNameRef p_name, uint64_t &r_word, uint32_t &r_length)
{
    static_assert(kZVNameShortWordBytes == sizeof r_word);
    const uint8_t *t_record = reinterpret_cast<const uint8_t *>(p_name);
    uint32_t t_flags = ZVStringPeekFlags(t_record);
    if ((t_flags & kZVNameInlineTextFlag) != 0)
    {
        r_length = ZVNameInlineLengthOfFlags(t_flags);
        memcpy(&r_word, t_record + kZVNameInlineTextOffset, sizeof r_word);
        return r_length - 1 < kZVNameShortWordBytes;
    }
    const uint8_t *t_string;
    memcpy(&t_string, t_record + kZVNameStringOffset, sizeof t_string);
    if (t_string == nullptr)
        return false;
    t_flags = ZVStringPeekFlags(t_string);
    const uint8_t *t_chars;
    memcpy(&t_chars, t_string + kZVStringCharsOffset, sizeof t_chars);
    uint32_t t_length;
    memcpy(&t_length, t_string + kZVStringLengthOffset, sizeof t_length);
    if ((t_flags & kZVStringNotOwnNativeFlags) != 0 || t_chars != t_string + kZVStringInlineCharsOffset ||
        t_length - 1 >= kZVNameShortWordBytes)
        return false;
    memcpy(&r_word, t_chars, sizeof r_word);
    r_length = t_length;
    return true;
}

// Whether the string a name's text is keeps a number for it; false for a name holding its text itself.
inline bool ZVNamePeekHasCachedNumber(ZVNameRef p_name)
{
    const uint8_t *t_record = reinterpret_cast<const uint8_t *>(p_name);
    uint32_t t_flags = ZVStringPeekFlags(t_record);
    if ((t_flags & kZVNameInlineTextFlag) != 0)
        return false;
    ZVStringRef t_string;
    memcpy(&t_string, t_record + kZVNameStringOffset, sizeof t_string);
    if (t_string == nullptr)
        return false;
    t_flags = ZVStringPeekFlags(reinterpret_cast<const uint8_t *>(t_string));
    return (t_flags & kZVStringNumericCachedFlag) != 0;
}

// Copies a short text and tells whether it was all ASCII, looking at each byte once: words that overlap
// rather than a loop over bytes (the first and last four, eight or sixteen bytes cover a text of up to 32,
// with loads and stores that stay within both ends), sixteen bytes at a time beyond that. Sixteen bytes are
// one vector where the machine has them, whose top bits are gathered in one step.
// Copies the first and the last word of a text at least a word long (overlapping in the middle when it is
// shorter than two), which together cover it; the two words or'ed, for their top bits.
template <typename Word> inline Word ZVTextCopyEnds(uint8_t *r_out, const char_t *p_bytes, uint32_t p_count)
{
    Word t_first, t_last;
    memcpy(&t_first, p_bytes, sizeof(Word));
    memcpy(&t_last, p_bytes + p_count - sizeof(Word), sizeof(Word));
    memcpy(r_out, &t_first, sizeof(Word));
    memcpy(r_out + p_count - sizeof(Word), &t_last, sizeof(Word));
    return t_first | t_last;
}

// The copy, answering the top bits it met: 0 exactly when the text is ASCII, so that a caller copying two
// texts can join the answers and look once.
inline uint64_t ZVTextCopyHighBits(uint8_t *r_out, const char_t *p_bytes, uint32_t p_count)
{
    if (p_count > 16)
    {
#if defined(__SSE2__)
        __m128i t_high = _mm_setzero_si128();
        for (uint32_t i = 0; i + 16 < p_count; i += 16)
        {
            __m128i t_block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p_bytes + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(r_out + i), t_block);
            t_high = _mm_or_si128(t_high, t_block);
        }
        __m128i t_last = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p_bytes + p_count - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(r_out + p_count - 16), t_last);
        return uint32_t(_mm_movemask_epi8(_mm_or_si128(t_high, t_last)));
#else
        uint64_t t_high = 0, t_word;
        for (uint32_t i = 0; i + 8 < p_count; i += 8)
        {
            memcpy(&t_word, p_bytes + i, 8);
            memcpy(r_out + i, &t_word, 8);
            t_high |= t_word;
        }
        memcpy(&t_word, p_bytes + p_count - 8, 8);
        memcpy(r_out + p_count - 8, &t_word, 8);
        return (t_high | t_word) & 0x8080808080808080u;
#endif
    }
    uint64_t t_high;
    if (p_count >= 8)
        t_high = ZVTextCopyEnds<uint64_t>(r_out, p_bytes, p_count);
    else if (p_count >= 4)
        t_high = ZVTextCopyEnds<uint32_t>(r_out, p_bytes, p_count);
    else
    {
        t_high = 0;
        for (uint32_t i = 0; i < p_count; i++)
        {
            r_out[i] = uint8_t(p_bytes[i]);
            t_high |= uint8_t(p_bytes[i]);
        }
    }
    return t_high & 0x8080808080808080u;
}

// Copies a run of at most 32 bytes with two fixed-size moves (overlapping when the run is shorter than
// both), which take less than a call to the library for so few bytes; bytes past the run are not touched.
inline void ZVCopyShortBytes(char_t *r_to, const char_t *p_from, uint32_t p_count)
{
    if (p_count >= 16)
    {
        memcpy(r_to, p_from, 16);
        memcpy(r_to + p_count - 16, p_from + p_count - 16, 16);
    }
    else if (p_count >= 8)
    {
        memcpy(r_to, p_from, 8);
        memcpy(r_to + p_count - 8, p_from + p_count - 8, 8);
    }
    else if (p_count >= 4)
    {
        memcpy(r_to, p_from, 4);
        memcpy(r_to + p_count - 4, p_from + p_count - 4, 4);
    }
    else
        for (uint32_t i = 0; i < p_count; i++)
            r_to[i] = p_from[i];
}

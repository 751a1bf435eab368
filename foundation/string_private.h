// The string record, its flag bits and the internal helpers that the other string sources (comparison,
// editing, character units, formatting) share. Foundation-internal.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/string.h"
#include "foundation/value_private.h"

// Flag bits, in the low byte of the header's flags.
//
// Bits 3, 5 and 7 matter only for UTF-16 storage: a native string reads as basic, trivial and
// native-compatible whatever they hold, and every operation that leaves a string native sets all three. On
// a UTF-16 string a clear bit 3, 5 or 7 means "not known" until the facts scan has run (bit 4), and "does not
// hold" after it (within the scan's early stops).
constexpr uint32_t kZVStringFlagIndirect = 1u << 0;       // mutable; text is that of the string in `string`
constexpr uint32_t kZVStringFlagMutable = 1u << 1;        // can be changed in place
constexpr uint32_t kZVStringFlagUnicode = 1u << 2;        // buffer holds UTF-16 units; clear: native bytes
constexpr uint32_t kZVStringFlagBasic = 1u << 3;          // no surrogate pair: one unit per codepoint
constexpr uint32_t kZVStringFlagFactsComputed = 1u << 4;  // bits 3, 5, 7 worked out by the facts scan
constexpr uint32_t kZVStringFlagTrivial = 1u << 5;        // one unit per character (grapheme cluster)
constexpr uint32_t kZVStringFlagNumericCached = 1u << 6;  // numeric_value holds the string's number
constexpr uint32_t kZVStringFlagCanBeNative = 1u << 7;    // every unit has a native form

// The block that holds the text was lent by another owner (ZVStringCreateMutableWithLentNativeChars): it is
// given back rather than freed, and never resized. Travels with the block from one string record to another.
constexpr uint32_t kZVStringFlagLent = 1u << 8;

// The three facts that every native string has.
constexpr uint32_t kZVStringNativeFacts = kZVStringFlagBasic | kZVStringFlagTrivial | kZVStringFlagCanBeNative;

// The longest text a string may hold, in units.
constexpr uint32_t kZVStringMaxLength = 0x7FFFFFFE;

struct __ZVString : __ZVValue
{
    // Count of units; an indirect string holds here, instead, the immutable string whose text it has (its
    // one reference).
    union
    {
        uint32_t length;
        ZVStringRef string;
    };
    // length + 1 units, native bytes or UTF-16 units by bit 2, the last always 0. Null only in an indirect
    // string.
    union
    {
        char_t *native_chars;
        unichar_t *chars;
    };
    // Meaningful while bit 6 is set.
    double numeric_value;
    // The rest of the record either describes a buffer of its own or, for a short immutable native string,
    // holds the text itself (see ZVStringIsInline): such a string has no spare room, no front, no native
    // form, so these fields would sit unused, and its making and release take no block from the allocator.
    union
    {
        struct
        {
            // Units the buffer holds, terminator included, for a mutable string; 0 for an immutable one
            // (whose buffer is exactly length + 1 units). Counted from the first unit of the text.
            uint32_t capacity;
            // Units of the block before the first unit of the text: removing from the front moves the text's
            // start instead of the text, so that deleting the first character of a long text again and again
            // is linear. The block to free or resize begins `front` units before `chars`; the record that
            // owns the buffer owns its front too.
            uint32_t front;
            // The lossy native form of an immutable UTF-16 string whose text does not fit the code page,
            // made on the first request and owned by the string: the text of an immutable string never
            // changes (it may be interned and hashed in tables), so it cannot be narrowed in place. Null
            // otherwise.
            uint32_t native_form_length;
            char_t *native_form;
        };
        char_t inline_chars[24];
    };
};

static_assert(sizeof(__ZVString) == 7 * sizeof(uint64_t),
              "the text kept inside takes no more room than the record has anyway");

// The longest text an immutable native string keeps inside its record (the terminator follows it there).
constexpr uint32_t kZVStringInlineMaxLength = sizeof(__ZVString::inline_chars) - 1;

// Whether the string's text lies inside its own record. Only an immutable native string's can: capacity,
// front and native form then read as text bytes, so each reader of those fields asks this first, and the
// text moves to a block of its own before the string becomes mutable or changes storage form.
inline bool ZVStringIsInline(ZVStringRef p_string)
{
    return p_string->native_chars == p_string->inline_chars;
}

bool ZVStringInitialize();
void ZVStringFinalize();

inline uint32_t ZVStringFlags(ZVStringRef p_string)
{
    return p_string->flags;
}

inline bool ZVStringFlagIsSet(ZVStringRef p_string, uint32_t p_flag)
{
    return (p_string->flags & p_flag) != 0;
}

// The string whose record holds the text: the referenced string of an indirect one, else the string.
inline ZVStringRef ZVStringResolved(ZVStringRef p_string)
{
    return (p_string->flags & kZVStringFlagIndirect) != 0 ? p_string->string : p_string;
}

// Gives an indirect mutable string its own buffer again (before any change, and before handing out a
// buffer pointer); a direct string is left as it is. False when memory runs out.
bool ZVStringResolveIndirect(ZVStringRef p_string);

// Runs the facts scan on a UTF-16 string whose facts are unknown (no-op otherwise). Reads the referenced
// string of an indirect one.
void ZVStringComputeFacts(ZVStringRef p_string);

// The buffer size in bytes that the growth rule gives for a text of p_length units.
size_t ZVStringGrowthSize(uint32_t p_length, bool p_unicode);

// The start of the block that holds the string's text (front units before it); null with no buffer, or
// with the text inside the record.
inline void *ZVStringBlock(ZVStringRef p_string)
{
    if (ZVStringIsInline(p_string))
        return nullptr;
    size_t t_unit = (p_string->flags & kZVStringFlagUnicode) != 0 ? sizeof(unichar_t) : sizeof(char_t);
    return reinterpret_cast<char *>(p_string->chars) - size_t(p_string->front) * t_unit;
}

// Opens a gap of p_count units at p_index (clipped to the length) in a resolved mutable string, moving the
// tail and terminator up (or the head down into room at the front); the length grows by p_count and the gap's contents are undefined. Fails with the
// out-of-memory error past the length limit or when the buffer cannot grow (the string is unchanged).
bool ZVStringOpenGap(ZVStringRef p_string, uint32_t p_index, uint32_t p_count);
// Removes p_count units at p_index (the caller keeps them within the string), moving whichever side of the
// gap is shorter (the head moves by advancing the text's start), and shrinking the buffer when the text
// fills less than half of it.
void ZVStringCloseGap(ZVStringRef p_string, uint32_t p_index, uint32_t p_count);

// Converts a (resolved) native string's storage to UTF-16 in place; the text does not change. Bits 2, 3, 5
// and 7 set, 4 and 6 cleared; capacity length + 1 for a mutable string, else 0.
bool ZVStringConvertStorageToUnicode(ZVStringRef p_string);

// Replaces a resolved mutable string's buffer by a new one (taken over), with its length and capacity in
// units, and the storage form given; facts and numeric cache are dropped (native: bits 3, 5, 7 set).
void ZVStringAdoptBuffer(ZVStringRef p_string, void *p_buffer, uint32_t p_length, uint32_t p_capacity,
                         bool p_unicode);

// Twenty-four bytes kept and twenty-four cleared: from kZVStringInlineKeep + 24 - n, the mask of n bytes.
inline constexpr uint8_t kZVStringInlineKeep[48] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
};
static_assert(sizeof(__ZVString::inline_chars) == 24);

// A text of 1 to kZVStringInlineMaxLength bytes as the three words of a record's room for it: its bytes,
// then zeroes.
struct ZVStringInlineWords
{
    uint64_t first, second, third;
};
static_assert(offsetof(ZVStringInlineWords, second) == 8, "the first two words lie as sixteen bytes");

// The words of p_count (1 to kZVStringInlineMaxLength) bytes at p_chars, read whole (so the 24 bytes from
// p_chars must be readable) with those past the text cleared; whether the text is ASCII.
inline bool ZVStringLoadInlineWords(const char_t *p_chars, uint32_t p_count, ZVStringInlineWords &r_words)
{
    const uint8_t *t_keep = kZVStringInlineKeep + 24 - p_count;
#if defined(__SSE2__)
    // The first sixteen bytes' top bits taken in one step rather than their two words joined.
    __m128i t_head = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p_chars)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i *>(t_keep)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(&r_words.first), t_head);
    uint64_t t_third_mask;
    memcpy(&r_words.third, p_chars + 16, 8);
    memcpy(&t_third_mask, t_keep + 16, 8);
    r_words.third &= t_third_mask;
    return (uint64_t(uint32_t(_mm_movemask_epi8(t_head))) | (r_words.third & 0x8080808080808080u)) == 0;
#else
    uint64_t t_mask;
    memcpy(&r_words.first, p_chars, 8);
    memcpy(&t_mask, t_keep, 8);
    r_words.first &= t_mask;
    memcpy(&r_words.second, p_chars + 8, 8);
    memcpy(&t_mask, t_keep + 8, 8);
    r_words.second &= t_mask;
    memcpy(&r_words.third, p_chars + 16, 8);
    memcpy(&t_mask, t_keep + 16, 8);
    r_words.third &= t_mask;
    return ((r_words.first | r_words.second | r_words.third) & 0x8080808080808080u) == 0;
#endif
}

// Writes every byte of a string record taken for the string ZVStringCreateWithASCIIChars makes of the ASCII
// text of the words (p_count bytes), kept inside the record.
inline void ZVStringFillInline(__ZVValue *r_record, uint32_t p_count, const ZVStringInlineWords &p_words)
{
    ZVStringRef t_string = static_cast<ZVStringRef>(r_record);
    t_string->references = 1;
    t_string->flags = uint32_t(kZVValueTypeCodeString) << kZVValueTypeCodeShift | kZVStringNativeFacts;
    // The length's word, its upper half included.
    uint64_t t_length = p_count;
    memcpy(static_cast<void *>(&t_string->string), &t_length, sizeof(t_length));
    t_string->native_chars = t_string->inline_chars;
    t_string->numeric_value = 0;
    memcpy(t_string->inline_chars, &p_words.first, 8);
    memcpy(t_string->inline_chars + 8, &p_words.second, 8);
    memcpy(t_string->inline_chars + 16, &p_words.third, 8);
}

// The string ZVStringCreateWithASCIIChars makes of 1 to kZVStringInlineMaxLength bytes at p_chars (the 24
// bytes from there readable), made where it is called. True with r_string null, nothing made, when the text
// is not ASCII; false when memory runs out.
inline bool ZVStringCreateInlineASCII(const char_t *p_chars, uint32_t p_count, ZVStringRef &r_string)
{
    ZVStringInlineWords t_words;
    if (!ZVStringLoadInlineWords(p_chars, p_count, t_words))
    {
        r_string = nullptr;
        return true;
    }
    ZVValueRef t_value;
    if (!ZVValueCreateUnfilled<kZVValueTypeCodeString, sizeof(__ZVString)>(t_value))
        return false;
    ZVStringFillInline(static_cast<__ZVValue *>(t_value), p_count, t_words);
    r_string = static_cast<ZVStringRef>(t_value);
    return true;
}

// Makes an immutable native string of p_length bytes whose text the caller writes next, through native_chars:
// inside the record when it fits, else in a block of its own. The terminator is in place.
bool ZVStringCreateNativeForText(uint32_t p_length, ZVStringRef &r_string);

// Makes a string record of the given kind over a buffer that it takes over (length + 1 units, terminated).
// The flags given are OR-ed in (mutable, UTF-16, facts). On failure the buffer is not freed.
bool ZVStringCreateWithBuffer(void *p_buffer, uint32_t p_length, uint32_t p_capacity, uint32_t p_flags,
                              ZVStringRef &r_string);

// Exact equality (option 0): the same units, native bytes mapped through the code page.
bool ZVStringIsEqualExact(ZVStringRef p_left, ZVStringRef p_right);

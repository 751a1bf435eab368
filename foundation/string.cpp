// String values: creation, storage forms, copies with shared buffers, facts, hashing and conversion out.
#include "foundation/string.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <iconv.h>
#include <langinfo.h>

#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/string_format.h"
#include "foundation/string_private.h"
#include "foundation/string_bytes.h"
#include "foundation/system_locale.h"

// The leading words string_bytes.h reads must be where the record has them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(__ZVString, flags) == kZVStringFlagsOffset && sizeof(__ZVString::flags) == 4);
static_assert(kZVStringIndirectFlag == kZVStringFlagIndirect);
static_assert(offsetof(__ZVString, length) == kZVStringLengthOffset && sizeof(__ZVString::length) == 4);
static_assert(offsetof(__ZVString, native_chars) == kZVStringCharsOffset);
static_assert(offsetof(__ZVString, inline_chars) == kZVStringInlineCharsOffset &&
              kZVStringInlineCharsOffset + kZVNameShortWordBytes <= sizeof(__ZVString));
#pragma GCC diagnostic pop
static_assert(kZVStringNotOwnNativeFlags == (kZVStringFlagIndirect | kZVStringFlagUnicode));
static_assert(kZVStringNumericCachedFlag == kZVStringFlagNumericCached);
static_assert(kZVValueTypeCodeBitsShift == kZVValueTypeCodeShift);
#include "foundation/unicode.h"

ZVStringRef kZVEmptyString = nullptr;
ZVStringRef kZVTrueString = nullptr;
ZVStringRef kZVFalseString = nullptr;
ZVStringRef kZVMixedString = nullptr;
ZVStringRef kZVCommaString = nullptr;
ZVStringRef kZVLineEndString = nullptr;
ZVStringRef kZVTabString = nullptr;
ZVStringRef kZVNulString = nullptr;

namespace
{
constexpr uint32_t kFnvOffsetBasis = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 0x01000193u;

inline ZVStringRef Retain(ZVStringRef p_string)
{
    return static_cast<ZVStringRef>(ZVValueRetain(static_cast<ZVValueRef>(p_string)));
}

inline bool IsUnicode(ZVStringRef p_string)
{
    return (p_string->flags & kZVStringFlagUnicode) != 0;
}

inline bool IsMutable(ZVStringRef p_string)
{
    return (p_string->flags & kZVStringFlagMutable) != 0;
}

inline bool IsIndirect(ZVStringRef p_string)
{
    return (p_string->flags & kZVStringFlagIndirect) != 0;
}

// The facts a copy of UTF-16 text may keep: text known to fit the code page is also known to be basic and
// trivial (no native character is a surrogate or joins its neighbour into one character), and the scan never
// runs on it again, so the three travel together.
inline uint32_t CopiedUnicodeFacts(uint32_t p_flags)
{
    return (p_flags & kZVStringFlagCanBeNative) != 0 ? kZVStringNativeFacts : 0;
}

inline size_t UnitSize(bool p_unicode)
{
    return p_unicode ? sizeof(unichar_t) : sizeof(char_t);
}

inline bool IsLent(ZVStringRef p_string)
{
    return (p_string->flags & kZVStringFlagLent) != 0;
}

// Frees the block of a direct string with a buffer, or gives it back to its lender; the string then has none
// of its own, until the caller gives it one.
void FreeBlock(ZVStringRef p_string)
{
    void *t_block = ZVStringBlock(p_string);
    if (!IsLent(p_string))
    {
        ZVMemoryDeallocate(t_block);
        return;
    }
    p_string->flags &= ~kZVStringFlagLent;
    ZVStringGiveBackFunction t_give_back;
    memcpy(&t_give_back, static_cast<char *>(t_block) - sizeof(t_give_back), sizeof(t_give_back));
    t_give_back(t_block);
}

inline uint32_t SaturatingAdd(uint32_t p_left, uint32_t p_right)
{
    uint32_t t_sum = p_left + p_right;
    return t_sum < p_left ? UINT32_MAX : t_sum;
}

// Clips a range to a string of the given length, the end saturating.
inline void ClipRange(ZVRange p_range, uint32_t p_length, uint32_t &r_start, uint32_t &r_end)
{
    r_start = p_range.offset < p_length ? p_range.offset : p_length;
    uint32_t t_end = SaturatingAdd(p_range.offset, p_range.length);
    r_end = t_end < p_length ? t_end : p_length;
    if (r_end < r_start)
        r_end = r_start;
}

inline uint32_t FnvUnit(uint32_t p_hash, unichar_t p_unit)
{
    p_hash = (p_hash ^ (p_unit & 0xFF)) * kFnvPrime;
    return (p_hash ^ (p_unit >> 8)) * kFnvPrime;
}

// Shrinks a block to the given size; a refusal keeps the block as it was and leaves no new error behind,
// since the caller's operation still succeeds.
void *ShrinkBlock(void *p_block, size_t p_size)
{
    bool t_was_pending = ZVErrorIsPending();
    void *t_block;
    if (ZVMemoryReallocate(p_block, p_size, t_block))
        return t_block;
    if (!t_was_pending)
        ZVErrorReset();
    return p_block;
}

// Gives back the room past a direct string's text, leaving its buffer exact (capacity 0). Units dropped from
// the front stay in the block unless they outnumber the text: moving the text costs its length, paid for by
// the removals that made the room.
void TrimToText(ZVStringRef p_string)
{
    size_t t_unit = UnitSize(IsUnicode(p_string));
    size_t t_text_bytes = (size_t(p_string->length) + 1) * t_unit;
    char *t_block = static_cast<char *>(ZVStringBlock(p_string));
    if (p_string->front > p_string->length)
    {
        memmove(t_block, p_string->chars, t_text_bytes);
        p_string->front = 0;
    }
    size_t t_front_bytes = size_t(p_string->front) * t_unit;
    if (!IsLent(p_string))
        t_block = static_cast<char *>(ShrinkBlock(t_block, t_front_bytes + t_text_bytes));
    p_string->chars = reinterpret_cast<unichar_t *>(t_block + t_front_bytes);
    p_string->capacity = 0;
}

bool CreateEmpty(ZVStringRef &r_string)
{
    r_string = Retain(kZVEmptyString);
    return true;
}

static_assert(kZVStringInlineMaxLength <= 32, "ZVCopyShortBytes covers the text kept inside a record");

// A native record holding a copy of the bytes.
bool CreateNativeCopy(const char_t *p_chars, uint32_t p_count, ZVStringRef &r_string)
{
    if (!ZVStringCreateNativeForText(p_count, r_string))
        return false;
    if (p_count <= kZVStringInlineMaxLength)
        ZVCopyShortBytes(r_string->native_chars, p_chars, p_count);
    else
        memcpy(r_string->native_chars, p_chars, p_count);
    return true;
}

// A UTF-16 record holding a copy of the units, no facts known.
bool CreateUnicodeCopy(const unichar_t *p_chars, uint32_t p_count, ZVStringRef &r_string)
{
    unichar_t *t_buffer;
    if (!ZVMemoryAllocate((size_t(p_count) + 1) * sizeof(unichar_t), t_buffer))
        return false;
    if (p_count != 0)
        memcpy(t_buffer, p_chars, size_t(p_count) * sizeof(unichar_t));
    t_buffer[p_count] = 0;
    if (!ZVStringCreateWithBuffer(t_buffer, p_count, 0, kZVStringFlagUnicode, r_string))
    {
        ZVMemoryDeallocate(t_buffer);
        return false;
    }
    return true;
}

// The native form of UTF-16 text that does not fit the code page: its NFC form, one byte per character
// (grapheme cluster): the native byte of a one-unit character that has one, else "?". The result is a new
// terminated buffer.
bool CreateLossyNative(const unichar_t *p_chars, uint32_t p_length, char_t *&r_chars, uint32_t &r_length)
{
    unichar_t *t_nfc;
    uint32_t t_nfc_length;
    if (!ZVUnicodeNormaliseNFC(p_chars, p_length, t_nfc, t_nfc_length))
    {
        if (ZVErrorIsPending())
            return false;
        // ICU refused the text (it holds something it cannot normalise): take the text as it is.
        if (!ZVMemoryAllocateCopy(p_chars, (size_t(p_length) + 1) * sizeof(unichar_t), t_nfc))
            return false;
        t_nfc_length = p_length;
    }

    char_t *t_out;
    if (!ZVMemoryAllocate(size_t(t_nfc_length) + 1, t_out))
    {
        ZVMemoryDeallocate(t_nfc);
        return false;
    }

    uint32_t t_count = 0;
    uint32_t i = 0;
    while (i < t_nfc_length)
    {
        // One character: codepoints up to the next grapheme boundary.
        uint32_t t_start = i;
        codepoint_t t_previous = 0;
        bool t_first = true;
        while (i < t_nfc_length)
        {
            codepoint_t t_codepoint = t_nfc[i];
            uint32_t t_units = 1;
            if (ZVUnicodeIsHighSurrogate(t_codepoint) && i + 1 < t_nfc_length &&
                ZVUnicodeIsLowSurrogate(t_nfc[i + 1]))
            {
                t_codepoint = ZVUnicodeCombineSurrogates(t_codepoint, t_nfc[i + 1]);
                t_units = 2;
            }
            if (!t_first && ZVUnicodeIsGraphemeBreak(t_previous, t_codepoint))
                break;
            t_first = false;
            t_previous = t_codepoint;
            i += t_units;
        }
        char_t t_byte;
        if (i - t_start != 1 || !ZVUnicodeMapToNative(t_nfc[t_start], t_byte))
            t_byte = '?';
        t_out[t_count++] = t_byte;
    }
    t_out[t_count] = 0;
    ZVMemoryDeallocate(t_nfc);

    if (t_count < t_nfc_length)
        t_out = static_cast<char_t *>(ShrinkBlock(t_out, size_t(t_count) + 1));
    r_chars = t_out;
    r_length = t_count;
    return true;
}

// Native storage for the (resolved) string's UTF-16 text, mapped unit by unit; the caller has checked
// that every unit has a native form.
bool NarrowInPlace(ZVStringRef p_string)
{
    uint32_t t_length = p_string->length;
    char_t *t_buffer;
    if (!ZVMemoryAllocate(size_t(t_length) + 1, t_buffer))
        return false;
    ZVUnicodeMapToNativeChars(p_string->chars, t_length, '?', t_buffer);
    t_buffer[t_length] = 0;
    FreeBlock(p_string);
    p_string->native_chars = t_buffer;
    p_string->front = 0;
    p_string->capacity = IsMutable(p_string) ? t_length + 1 : 0;
    p_string->flags = (p_string->flags & ~(kZVStringFlagUnicode | kZVStringFlagFactsComputed |
                                           kZVStringFlagNumericCached)) |
                      kZVStringNativeFacts;
    return true;
}

// Gives a mutable, direct, non-empty string an immutable partner that takes over its buffer; the string
// becomes indirect to it.
bool MakeIndirect(ZVStringRef p_string)
{
    ZVStringRef t_partner;
    uint32_t t_flags = (p_string->flags & (kZVStringFlagUnicode | kZVStringFlagLent)) |
                       CopiedUnicodeFacts(p_string->flags);
    if (!ZVStringCreateWithBuffer(p_string->chars, p_string->length, p_string->capacity, t_flags, t_partner))
        return false;
    p_string->flags &= ~kZVStringFlagLent;
    t_partner->front = p_string->front;
    p_string->chars = nullptr;
    p_string->capacity = 0;
    p_string->front = 0;
    p_string->string = t_partner;
    p_string->flags = (p_string->flags & ~(kZVStringFlagFactsComputed | kZVStringFlagNumericCached)) |
                      kZVStringFlagIndirect;
    return true;
}

// A new mutable string indirect to an immutable one (which it retains).
bool CreateIndirectTo(ZVStringRef p_immutable, ZVStringRef &r_string)
{
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeString, sizeof(__ZVString), t_value))
        return false;
    ZVStringRef t_string = static_cast<ZVStringRef>(t_value);
    t_string->flags |= kZVStringFlagMutable | kZVStringFlagIndirect;
    t_string->string = Retain(p_immutable);
    r_string = t_string;
    return true;
}

// A new direct mutable string holding a copy of the units, in the given storage form, its buffer sized by
// the growth rule.
bool CreateMutableCopy(const void *p_units, uint32_t p_count, bool p_unicode, uint32_t p_extra_flags,
                       ZVStringRef &r_string)
{
    size_t t_size = ZVStringGrowthSize(p_count, p_unicode);
    void *t_buffer;
    if (!ZVMemoryAllocate(t_size, t_buffer))
        return false;
    size_t t_unit = UnitSize(p_unicode);
    if (p_count != 0)
        memcpy(t_buffer, p_units, size_t(p_count) * t_unit);
    if (p_unicode)
        static_cast<unichar_t *>(t_buffer)[p_count] = 0;
    else
        static_cast<char_t *>(t_buffer)[p_count] = 0;
    uint32_t t_flags = kZVStringFlagMutable | (p_unicode ? kZVStringFlagUnicode | p_extra_flags : 0);
    if (!ZVStringCreateWithBuffer(t_buffer, p_count, uint32_t(t_size / t_unit), t_flags, r_string))
    {
        ZVMemoryDeallocate(t_buffer);
        return false;
    }
    return true;
}

// Widened 16-bit units from UTF-16 bytes (low byte first unless swapped); an odd last byte is ignored.
bool DecodeUTF16(const byte_t *p_bytes, uint32_t p_byte_count, bool p_big_endian, ZVStringRef &r_string)
{
    uint32_t t_count = p_byte_count / 2;
    if (t_count == 0)
        return CreateEmpty(r_string);
    unichar_t *t_units;
    if (!ZVMemoryAllocate(size_t(t_count) * sizeof(unichar_t), t_units))
        return false;
    for (uint32_t i = 0; i < t_count; i++)
    {
        uint32_t t_first = p_bytes[2 * i];
        uint32_t t_second = p_bytes[2 * i + 1];
        t_units[i] = p_big_endian ? unichar_t((t_first << 8) | t_second) : unichar_t((t_second << 8) | t_first);
    }
    if (!ZVStringCreateWithCharsAndRelease(t_units, t_count, r_string))
    {
        ZVMemoryDeallocate(t_units);
        return false;
    }
    return true;
}

// 32-bit values to UTF-16; values above 0xFFFF become surrogate pairs, nothing is validated. A trailing
// partial value (fewer than four bytes) is dropped: no byte past the count is read.
bool DecodeUTF32(const byte_t *p_bytes, uint32_t p_byte_count, bool p_big_endian, ZVStringRef &r_string)
{
    uint32_t t_values = p_byte_count / 4;
    if (t_values == 0)
        return CreateEmpty(r_string);
    // Every value yields at most two units; the count fits 32 bits since the byte count does.
    unichar_t *t_units;
    if (!ZVMemoryAllocate(size_t(t_values) * 2 * sizeof(unichar_t), t_units))
        return false;
    uint32_t t_count = 0;
    for (uint32_t i = 0; i < t_values; i++)
    {
        const byte_t *t_value = p_bytes + 4 * i;
        uint32_t v = p_big_endian ? (uint32_t(t_value[0]) << 24) | (uint32_t(t_value[1]) << 16) |
                                        (uint32_t(t_value[2]) << 8) | t_value[3]
                                  : (uint32_t(t_value[3]) << 24) | (uint32_t(t_value[2]) << 16) |
                                        (uint32_t(t_value[1]) << 8) | t_value[0];
        if (v > 0xFFFF)
        {
            t_units[t_count++] = unichar_t(0xD800 + ((v - 0x10000) >> 10));
            t_units[t_count++] = unichar_t(0xDC00 + (v & 0x3FF));
        }
        else
            t_units[t_count++] = unichar_t(v);
    }
    if (!ZVStringCreateWithChars(t_units, t_count, r_string))
    {
        ZVMemoryDeallocate(t_units);
        return false;
    }
    ZVMemoryDeallocate(t_units);
    return true;
}

bool DecodeUTF8(const byte_t *p_bytes, uint32_t p_byte_count, ZVStringRef &r_string)
{
    const char *t_bytes = reinterpret_cast<const char *>(p_bytes);
    uint32_t t_count = ZVUnicodeConvertUTF8ToUTF16(t_bytes, p_byte_count, nullptr, 0);
    if (t_count == 0)
        return CreateEmpty(r_string);
    unichar_t *t_units;
    if (!ZVMemoryAllocate(size_t(t_count) * sizeof(unichar_t), t_units))
        return false;
    ZVUnicodeConvertUTF8ToUTF16(t_bytes, p_byte_count, t_units, t_count);
    if (!ZVStringCreateWithChars(t_units, t_count, r_string))
    {
        ZVMemoryDeallocate(t_units);
        return false;
    }
    ZVMemoryDeallocate(t_units);
    return true;
}

// The units of a (resolved) string as a new UTF-16 buffer with a terminator.
bool CopyUnits(ZVStringRef p_string, unichar_t *&r_units)
{
    uint32_t t_length = p_string->length;
    unichar_t *t_units;
    if (!ZVMemoryAllocate((size_t(t_length) + 1) * sizeof(unichar_t), t_units))
        return false;
    if (IsUnicode(p_string))
        memcpy(t_units, p_string->chars, size_t(t_length) * sizeof(unichar_t));
    else
        ZVUnicodeMapFromNativeChars(p_string->native_chars, t_length, t_units);
    t_units[t_length] = 0;
    r_units = t_units;
    return true;
}

// Native bytes of a (resolved) string unit by unit, "?" for units without a native form.
bool CopyNativeUnits(ZVStringRef p_string, char_t *&r_chars, uint32_t &r_count)
{
    uint32_t t_length = p_string->length;
    char_t *t_chars;
    if (!ZVMemoryAllocate(size_t(t_length) + 1, t_chars))
        return false;
    if (IsUnicode(p_string))
        ZVUnicodeMapToNativeChars(p_string->chars, t_length, '?', t_chars);
    else
        memcpy(t_chars, p_string->native_chars, t_length);
    t_chars[t_length] = 0;
    r_chars = t_chars;
    r_count = t_length;
    return true;
}

// The literals handed out by ZVSTR, keyed by the literal's address; the table owns one reference to each
// string it has handed out.
struct LiteralEntry
{
    const char *literal;
    ZVStringRef string;
};

LiteralEntry *s_literals = nullptr;
uint32_t s_literal_capacity = 0;
uint32_t s_literal_count = 0;
// Strings displaced from the table (a buffer reused with new text at the same address), kept until
// finalisation because callers never release what ZVSTR gave them.
ZVStringRef *s_retired_literals = nullptr;
uint32_t s_retired_count = 0;
uint32_t s_retired_capacity = 0;

uint32_t LiteralSlot(const char *p_literal, uint32_t p_capacity)
{
    return ZVHashPointer(p_literal) % p_capacity;
}

bool GrowLiterals()
{
    uint32_t t_capacity = s_literal_capacity == 0 ? 64 : s_literal_capacity * 2;
    LiteralEntry *t_entries;
    if (!ZVMemoryNewArray(t_capacity, t_entries))
        return false;
    for (uint32_t i = 0; i < s_literal_capacity; i++)
    {
        if (s_literals[i].literal == nullptr)
            continue;
        uint32_t t_slot = LiteralSlot(s_literals[i].literal, t_capacity);
        while (t_entries[t_slot].literal != nullptr)
            t_slot = (t_slot + 1) % t_capacity;
        t_entries[t_slot] = s_literals[i];
    }
    ZVMemoryDeleteArray(s_literals);
    s_literals = t_entries;
    s_literal_capacity = t_capacity;
    return true;
}

bool RetireLiteral(ZVStringRef p_string)
{
    if (s_retired_count == s_retired_capacity)
    {
        uint32_t t_capacity = s_retired_capacity == 0 ? 8 : s_retired_capacity * 2;
        if (!ZVMemoryResizeArray(t_capacity, s_retired_literals, s_retired_capacity))
            return false;
    }
    s_retired_literals[s_retired_count++] = p_string;
    return true;
}

// Whether the (resolved) string's text is the literal's.
bool LiteralMatches(ZVStringRef p_string, const char *p_literal)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    uint32_t t_length = t_string->length;
    for (uint32_t i = 0; i < t_length; i++)
    {
        if (p_literal[i] == 0 || ZVStringGetCharAtIndex(t_string, i) != ZVUnicodeMapFromNative(p_literal[i]))
            return false;
    }
    return p_literal[t_length] == 0;
}

void FinalizeLiterals()
{
    for (uint32_t i = 0; i < s_literal_capacity; i++)
        if (s_literals[i].literal != nullptr)
            ZVValueRelease(s_literals[i].string);
    for (uint32_t i = 0; i < s_retired_count; i++)
        ZVValueRelease(s_retired_literals[i]);
    ZVMemoryDeleteArray(s_literals);
    ZVMemoryDeleteArray(s_retired_literals);
    s_literals = nullptr;
    s_literal_capacity = s_literal_count = 0;
    s_retired_literals = nullptr;
    s_retired_capacity = s_retired_count = 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Records and buffers.

bool ZVStringCreateNativeForText(uint32_t p_length, ZVStringRef &r_string)
{
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeString, sizeof(__ZVString), t_value))
        return false;
    ZVStringRef t_string = static_cast<ZVStringRef>(t_value);
    char_t *t_chars = t_string->inline_chars;
    if (p_length > kZVStringInlineMaxLength && !ZVMemoryAllocate(size_t(p_length) + 1, t_chars))
    {
        ZVValueRelease(t_string);
        return false;
    }
    t_chars[p_length] = 0;
    t_string->flags |= kZVStringNativeFacts;
    t_string->length = p_length;
    t_string->native_chars = t_chars;
    r_string = t_string;
    return true;
}

bool ZVStringCreateWithBuffer(void *p_buffer, uint32_t p_length, uint32_t p_capacity, uint32_t p_flags,
                              ZVStringRef &r_string)
{
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeString, sizeof(__ZVString), t_value))
        return false;
    ZVStringRef t_string = static_cast<ZVStringRef>(t_value);
    t_string->flags |= p_flags & kZVValueTypeFlagsMask;
    if ((p_flags & kZVStringFlagUnicode) == 0)
        t_string->flags |= kZVStringNativeFacts;
    t_string->length = p_length;
    t_string->native_chars = static_cast<char_t *>(p_buffer);
    t_string->capacity = p_capacity;
    r_string = t_string;
    return true;
}

size_t ZVStringGrowthSize(uint32_t p_length, bool p_unicode)
{
    // Room past the length to the next multiple of 64 (an exact multiple still gains 64).
    size_t t_size = (size_t(p_length) + 64) & ~size_t(63);
    if (p_unicode)
        t_size *= 2;
    if (t_size >= 0x800000)
    {
        t_size += t_size / 8;
        return (t_size + 0xFFFFF) & ~size_t(0xFFFFF);
    }
    size_t t_power = 1;
    while (t_power <= t_size)
        t_power *= 2;
    return t_power;
}

bool ZVStringResolveIndirect(ZVStringRef p_string)
{
    if (!IsIndirect(p_string))
        return true;
    ZVStringRef t_target = p_string->string;
    bool t_unicode = IsUnicode(t_target);
    uint32_t t_length = t_target->length;

    void *t_buffer;
    uint32_t t_capacity;
    uint32_t t_front = 0;
    // Whether the block taken over was lent: that goes with it.
    uint32_t t_lent = 0;
    // An interned target keeps its record and text whatever its count: the uniquing table finds it again
    // by the hash of that text when it is destroyed. Text inside the target's record cannot be taken over.
    bool t_inline = ZVStringIsInline(t_target);
    if (ZVValueGetRetainCount(t_target) == 1 && (t_target->flags & kZVValueFlagInterned) == 0 && !t_inline)
    {
        t_buffer = t_target->chars;
        t_capacity = t_target->capacity;
        t_front = t_target->front;
        t_lent = t_target->flags & kZVStringFlagLent;
        t_target->flags &= ~kZVStringFlagLent;
        t_target->chars = nullptr;
        t_target->length = 0;
        t_target->capacity = 0;
        t_target->front = 0;
    }
    else
    {
        size_t t_bytes = (size_t(t_length) + 1) * UnitSize(t_unicode);
        void *t_copy;
        if (!ZVMemoryAllocateCopy(t_target->chars, t_bytes, t_copy))
            return false;
        if (!t_inline && t_target->capacity > t_length + 1)
        {
            // The target holds the buffer (with its spare room) that this string had before the copy was
            // made: take it back, and leave the target an exact copy.
            t_buffer = t_target->chars;
            t_capacity = t_target->capacity;
            t_front = t_target->front;
            t_lent = t_target->flags & kZVStringFlagLent;
            t_target->flags &= ~kZVStringFlagLent;
            t_target->chars = static_cast<unichar_t *>(t_copy);
            t_target->capacity = 0;
            t_target->front = 0;
        }
        else
        {
            t_buffer = t_copy;
            t_capacity = t_length + 1;
        }
    }

    p_string->flags &= ~(kZVStringFlagIndirect | kZVStringFlagUnicode | kZVStringNativeFacts |
                         kZVStringFlagFactsComputed | kZVStringFlagNumericCached | kZVStringFlagLent);
    p_string->flags |= t_lent;
    if (t_unicode)
        p_string->flags |= kZVStringFlagUnicode | CopiedUnicodeFacts(t_target->flags);
    else
        p_string->flags |= kZVStringNativeFacts;
    p_string->length = t_length;
    p_string->chars = static_cast<unichar_t *>(t_buffer);
    p_string->capacity = t_capacity;
    p_string->front = t_front;
    ZVValueRelease(t_target);
    return true;
}

// Each fact is settled exactly rather than left unknown at the first surprise: a combining sequence such as
// "e" + U+0301 is basic (no surrogate pair) though not trivial, and the comparisons rely on telling that
// apart from text that is not basic, since such a sequence can normalise into native text.
void ZVStringComputeFacts(ZVStringRef p_string)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    if (!IsUnicode(t_string) ||
        (t_string->flags & (kZVStringFlagFactsComputed | kZVStringFlagCanBeNative)) != 0)
        return;

    const unichar_t *t_chars = t_string->chars;
    uint32_t t_length = t_string->length;
    bool t_trivial = true;
    bool t_native = true;
    bool t_basic = true;
    for (uint32_t i = 0; i < t_length; i++)
    {
        unichar_t t_next = i + 1 < t_length ? t_chars[i + 1] : 0;
        if (i + 1 < t_length && ZVUnicodeIsHighSurrogate(t_chars[i]) && ZVUnicodeIsLowSurrogate(t_next))
        {
            // A pair: none of the three facts holds, nothing more to learn.
            t_basic = t_trivial = t_native = false;
            break;
        }
        // The terminating 0 follows the last unit, and a control always breaks.
        if (t_trivial && !ZVUnicodeIsGraphemeBreak(t_chars[i], t_next))
            t_trivial = t_native = false;
        char_t t_byte;
        if (t_native && !ZVUnicodeMapToNative(t_chars[i], t_byte))
            t_native = false;
    }
    uint32_t t_facts = (t_basic ? kZVStringFlagBasic : 0) | (t_trivial ? kZVStringFlagTrivial : 0) |
                       (t_native ? kZVStringFlagCanBeNative : 0);
    t_string->flags = (t_string->flags & ~kZVStringNativeFacts) | t_facts | kZVStringFlagFactsComputed;
}

bool ZVStringOpenGap(ZVStringRef p_string, uint32_t p_index, uint32_t p_count)
{
    bool t_unicode = IsUnicode(p_string);
    uint64_t t_new_length = uint64_t(p_string->length) + p_count;
    if (t_new_length > kZVStringMaxLength || t_new_length * UnitSize(t_unicode) > UINT32_MAX)
        return ZVErrorThrowOutOfMemory();

    uint32_t t_length = p_string->length;
    if (p_index > t_length)
        p_index = t_length;
    size_t t_unit = UnitSize(t_unicode);
    char *t_bytes = reinterpret_cast<char *>(p_string->chars);
    uint32_t t_room = p_string->capacity != 0 ? p_string->capacity : t_length + 1;
    if (p_count <= p_string->front && p_index <= t_length - p_index)
    {
        // Room left at the front by earlier removals takes a gap nearer the start: the head moves down.
        char *t_start = t_bytes - size_t(p_count) * t_unit;
        memmove(t_start, t_bytes, size_t(p_index) * t_unit);
        p_string->chars = reinterpret_cast<unichar_t *>(t_start);
        p_string->front -= p_count;
        p_string->capacity = t_room + p_count;
    }
    else
    {
        if (p_string->capacity == 0 || uint64_t(p_string->capacity) < t_new_length + 1)
        {
            if (p_string->front != 0)
            {
                // The block changes anyway: the text moves back to its start, which may already make room.
                char *t_block = static_cast<char *>(ZVStringBlock(p_string));
                memmove(t_block, t_bytes, (size_t(t_length) + 1) * t_unit);
                t_room += p_string->front;
                p_string->chars = reinterpret_cast<unichar_t *>(t_block);
                p_string->front = 0;
                p_string->capacity = t_room;
            }
            if (uint64_t(t_room) < t_new_length + 1 || p_string->capacity == 0)
            {
                size_t t_size = ZVStringGrowthSize(uint32_t(t_new_length), t_unicode);
                void *t_buffer;
                if (IsLent(p_string))
                {
                    // A lent block is never resized: the text moves to a block of its own.
                    if (!ZVMemoryAllocate(t_size, t_buffer))
                        return false;
                    memcpy(t_buffer, p_string->chars, (size_t(t_length) + 1) * t_unit);
                    FreeBlock(p_string);
                }
                else if (!ZVMemoryReallocate(static_cast<void *>(p_string->chars), t_size, t_buffer))
                    return false;
                p_string->chars = static_cast<unichar_t *>(t_buffer);
                p_string->capacity = uint32_t(t_size / t_unit);
            }
            t_bytes = reinterpret_cast<char *>(p_string->chars);
        }
        memmove(t_bytes + (size_t(p_index) + p_count) * t_unit, t_bytes + size_t(p_index) * t_unit,
                (size_t(t_length) - p_index + 1) * t_unit);
    }
    p_string->length = uint32_t(t_new_length);
    p_string->flags &= ~(kZVStringFlagFactsComputed | kZVStringFlagNumericCached);
    return true;
}

void ZVStringCloseGap(ZVStringRef p_string, uint32_t p_index, uint32_t p_count)
{
    if (p_count == 0)
        return;
    bool t_unicode = IsUnicode(p_string);
    size_t t_unit = UnitSize(t_unicode);
    uint32_t t_length = p_string->length;
    char *t_bytes = reinterpret_cast<char *>(p_string->chars);
    // The block's size in units; 0 for an exact buffer, which is never shrunk.
    uint64_t t_block = p_string->capacity != 0 ? uint64_t(p_string->front) + p_string->capacity : 0;
    uint32_t t_tail = t_length - p_index - p_count;
    if (p_index < t_tail)
    {
        // The head is the shorter side: it moves up and the text starts later in the block.
        char *t_start = t_bytes + size_t(p_count) * t_unit;
        memmove(t_start, t_bytes, size_t(p_index) * t_unit);
        p_string->chars = reinterpret_cast<unichar_t *>(t_start);
        p_string->front += p_count;
        p_string->capacity = (p_string->capacity != 0 ? p_string->capacity : t_length + 1) - p_count;
    }
    else
        memmove(t_bytes + size_t(p_index) * t_unit, t_bytes + (size_t(p_index) + p_count) * t_unit,
                (size_t(t_tail) + 1) * t_unit);
    p_string->length = t_length - p_count;
    p_string->flags &= ~(kZVStringFlagFactsComputed | kZVStringFlagNumericCached);

    // A lent block keeps its size: it is not the string's to change.
    if (uint64_t(p_string->length) + 1 < t_block / 2 && !IsLent(p_string))
    {
        size_t t_size = ZVStringGrowthSize(p_string->length, t_unicode);
        if (t_size / t_unit < t_block)
        {
            if (p_string->front != 0)
            {
                // Moving the text to the block's start costs its length, paid for by the removals that
                // emptied more than half of the block.
                char *t_start = static_cast<char *>(ZVStringBlock(p_string));
                memmove(t_start, p_string->chars, (size_t(p_string->length) + 1) * t_unit);
                p_string->chars = reinterpret_cast<unichar_t *>(t_start);
                p_string->front = 0;
                p_string->capacity = uint32_t(t_block);
            }
            bool t_was_pending = ZVErrorIsPending();
            void *t_buffer;
            if (ZVMemoryReallocate(static_cast<void *>(p_string->chars), t_size, t_buffer))
            {
                p_string->chars = static_cast<unichar_t *>(t_buffer);
                p_string->capacity = uint32_t(t_size / t_unit);
            }
            else if (!t_was_pending)
                ZVErrorReset();
        }
    }
}

bool ZVStringConvertStorageToUnicode(ZVStringRef p_string)
{
    if (IsUnicode(p_string))
        return true;
    uint32_t t_length = p_string->length;
    unichar_t *t_units;
    if (!ZVMemoryAllocate((size_t(t_length) + 1) * sizeof(unichar_t), t_units))
        return false;
    ZVUnicodeMapFromNativeChars(p_string->native_chars, t_length, t_units);
    t_units[t_length] = 0;
    if (ZVStringIsInline(p_string))
    {
        // The fields the text lay in take back their meaning: no native form.
        p_string->native_form_length = 0;
        p_string->native_form = nullptr;
    }
    else
        FreeBlock(p_string);
    p_string->chars = t_units;
    p_string->front = 0;
    p_string->capacity = IsMutable(p_string) ? t_length + 1 : 0;
    p_string->flags = (p_string->flags & ~(kZVStringFlagFactsComputed | kZVStringFlagNumericCached)) |
                      kZVStringFlagUnicode | kZVStringNativeFacts;
    return true;
}

void ZVStringAdoptBuffer(ZVStringRef p_string, void *p_buffer, uint32_t p_length, uint32_t p_capacity,
                         bool p_unicode)
{
    FreeBlock(p_string);
    p_string->chars = static_cast<unichar_t *>(p_buffer);
    p_string->front = 0;
    p_string->length = p_length;
    p_string->capacity = p_capacity;
    p_string->flags &= ~(kZVStringFlagUnicode | kZVStringNativeFacts | kZVStringFlagFactsComputed |
                         kZVStringFlagNumericCached);
    p_string->flags |= p_unicode ? kZVStringFlagUnicode : kZVStringNativeFacts;
}

bool ZVStringIsEqualExact(ZVStringRef p_left, ZVStringRef p_right)
{
    ZVStringRef t_left = ZVStringResolved(p_left);
    ZVStringRef t_right = ZVStringResolved(p_right);
    if (t_left == t_right)
        return true;
    uint32_t t_length = t_left->length;
    if (t_length != t_right->length)
        return false;
    bool t_left_unicode = IsUnicode(t_left);
    if (t_left_unicode == IsUnicode(t_right))
        return memcmp(t_left->chars, t_right->chars, size_t(t_length) * UnitSize(t_left_unicode)) == 0;
    const char_t *t_native = t_left_unicode ? t_right->native_chars : t_left->native_chars;
    const unichar_t *t_units = t_left_unicode ? t_left->chars : t_right->chars;
    for (uint32_t i = 0; i < t_length; i++)
        if (ZVUnicodeMapFromNative(t_native[i]) != t_units[i])
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Creation.

bool ZVStringCreateWithNativeChars(const char_t *p_chars, uint32_t p_count, ZVStringRef &r_string)
{
    if (p_chars == nullptr || p_count == 0)
        return CreateEmpty(r_string);
    return CreateNativeCopy(p_chars, p_count, r_string);
}

bool ZVStringCreateWithASCIIChars(const char_t *p_chars, uint32_t p_count, ZVStringRef &r_string)
{
    if (p_count == 0 || p_count > kZVStringInlineMaxLength)
    {
        for (uint32_t i = 0; i < p_count; i++)
            if (uint8_t(p_chars[i]) >= 0x80)
            {
                r_string = nullptr;
                return true;
            }
        return ZVStringCreateWithNativeChars(p_chars, p_count, r_string);
    }
    // The record ZVStringCreateNativeForText makes for a text it keeps inside, made here without a call: its
    // bytes past the text are zero, so the copy ends it.
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeString, sizeof(__ZVString), t_value))
        return false;
    ZVStringRef t_string = static_cast<ZVStringRef>(t_value);
    t_string->flags |= kZVStringNativeFacts;
    t_string->length = p_count;
    t_string->native_chars = t_string->inline_chars;
    if (ZVTextCopyHighBits(reinterpret_cast<uint8_t *>(t_string->inline_chars), p_chars, p_count) != 0)
    {
        ZVValueRelease(t_string);
        t_string = nullptr;
    }
    r_string = t_string;
    return true;
}

bool ZVStringCreateWithCString(const char *p_cstring, ZVStringRef &r_string)
{
    if (p_cstring == nullptr)
        return CreateEmpty(r_string);
    return ZVStringCreateWithNativeChars(p_cstring, uint32_t(strlen(p_cstring)), r_string);
}

bool ZVStringCreateWithCStringAndRelease(char *p_cstring, ZVStringRef &r_string)
{
    if (!ZVStringCreateWithCString(p_cstring, r_string))
        return false;
    free(p_cstring);
    return true;
}

bool ZVStringCreateWithNativeCharsAndRelease(char_t *p_chars, uint32_t p_count, ZVStringRef &r_string)
{
    if (p_count == 0 || p_chars == nullptr)
    {
        ZVMemoryDeallocate(p_chars);
        return CreateEmpty(r_string);
    }
    if (p_count <= kZVStringInlineMaxLength)
    {
        if (!CreateNativeCopy(p_chars, p_count, r_string))
            return false;
        ZVMemoryDeallocate(p_chars);
        return true;
    }
    // The record first: once the buffer is resized the caller's pointer may no longer be valid, so nothing
    // may fail after that.
    ZVStringRef t_string;
    if (!ZVStringCreateWithBuffer(nullptr, p_count, 0, 0, t_string))
        return false;
    char_t *t_buffer;
    if (!ZVMemoryReallocate(p_chars, size_t(p_count) + 1, t_buffer))
    {
        ZVValueRelease(t_string);
        return false;
    }
    t_buffer[p_count] = 0;
    t_string->native_chars = t_buffer;
    r_string = t_string;
    return true;
}

bool ZVStringCreateWithNativeCharBufferAndRelease(char_t *p_buffer, uint32_t p_count, uint32_t,
                                                  ZVStringRef &r_string)
{
    return ZVStringCreateWithNativeCharsAndRelease(p_buffer, p_count, r_string);
}

bool ZVStringCreateWithChars(const unichar_t *p_chars, uint32_t p_count, ZVStringRef &r_string)
{
    if (p_chars == nullptr || p_count == 0)
        return CreateEmpty(r_string);
    if (!ZVUnicodeCharsAreNative(p_chars, p_count))
        return CreateUnicodeCopy(p_chars, p_count, r_string);
    if (!ZVStringCreateNativeForText(p_count, r_string))
        return false;
    ZVUnicodeMapToNativeChars(p_chars, p_count, '?', r_string->native_chars);
    return true;
}

bool ZVStringCreateWithCharsAndRelease(unichar_t *p_chars, uint32_t p_count, ZVStringRef &r_string)
{
    if (p_chars == nullptr || p_count == 0 || ZVUnicodeCharsAreNative(p_chars, p_count))
    {
        if (!ZVStringCreateWithChars(p_chars, p_count, r_string))
            return false;
        ZVMemoryDeallocate(p_chars);
        return true;
    }
    ZVStringRef t_string;
    if (!ZVStringCreateWithBuffer(nullptr, p_count, 0, kZVStringFlagUnicode, t_string))
        return false;
    unichar_t *t_buffer;
    if (!ZVMemoryReallocate(p_chars, (size_t(p_count) + 1) * sizeof(unichar_t), t_buffer))
    {
        ZVValueRelease(t_string);
        return false;
    }
    t_buffer[p_count] = 0;
    t_string->chars = t_buffer;
    r_string = t_string;
    return true;
}

bool ZVStringCreateUnicodeWithChars(const unichar_t *p_chars, uint32_t p_count, ZVStringRef &r_string)
{
    if (p_chars == nullptr || p_count == 0)
        return CreateEmpty(r_string);
    return CreateUnicodeCopy(p_chars, p_count, r_string);
}

static uint32_t WStringLength(const unichar_t *p_wstring)
{
    uint32_t t_length = 0;
    if (p_wstring != nullptr)
        while (p_wstring[t_length] != 0)
            t_length++;
    return t_length;
}

bool ZVStringCreateWithWString(const unichar_t *p_wstring, ZVStringRef &r_string)
{
    return ZVStringCreateWithChars(p_wstring, WStringLength(p_wstring), r_string);
}

bool ZVStringCreateWithWStringAndRelease(unichar_t *p_wstring, ZVStringRef &r_string)
{
    if (!ZVStringCreateWithWString(p_wstring, r_string))
        return false;
    ZVMemoryDeallocate(p_wstring);
    return true;
}

bool ZVStringCreateWithBSTR(const unichar_t *p_bstr, ZVStringRef &r_string)
{
    if (p_bstr == nullptr)
        return CreateEmpty(r_string);
    uint32_t t_bytes;
    memcpy(&t_bytes, reinterpret_cast<const char *>(p_bstr) - sizeof(uint32_t), sizeof(uint32_t));
    return ZVStringCreateWithChars(p_bstr, t_bytes / sizeof(unichar_t), r_string);
}

bool ZVStringCreateWithPascalString(const unsigned char *p_pstring, ZVStringRef &r_string)
{
    if (p_pstring != nullptr && p_pstring[0] != 0)
        return false;
    return CreateEmpty(r_string);
}

bool ZVStringCreateWithBytes(const byte_t *p_bytes, uint32_t p_byte_count, ZVStringEncoding p_encoding, bool,
                             ZVStringRef &r_string)
{
    switch (p_encoding)
    {
    case kZVStringEncodingASCII:
    case kZVStringEncodingNative:
    case kZVStringEncodingUTF8:
    case kZVStringEncodingUTF16LE:
    case kZVStringEncodingUTF16BE:
    case kZVStringEncodingUTF16:
    case kZVStringEncodingUTF32LE:
    case kZVStringEncodingUTF32BE:
    case kZVStringEncodingUTF32:
        break;
    default:
        return false;
    }
    if (p_byte_count == 0 || p_bytes == nullptr)
        return CreateEmpty(r_string);
    switch (p_encoding)
    {
    case kZVStringEncodingUTF8:
        return DecodeUTF8(p_bytes, p_byte_count, r_string);
    case kZVStringEncodingUTF16LE:
    case kZVStringEncodingUTF16:
        return DecodeUTF16(p_bytes, p_byte_count, false, r_string);
    case kZVStringEncodingUTF16BE:
        return DecodeUTF16(p_bytes, p_byte_count, true, r_string);
    case kZVStringEncodingUTF32LE:
    case kZVStringEncodingUTF32:
        return DecodeUTF32(p_bytes, p_byte_count, false, r_string);
    case kZVStringEncodingUTF32BE:
        return DecodeUTF32(p_bytes, p_byte_count, true, r_string);
    default:
        return CreateNativeCopy(reinterpret_cast<const char_t *>(p_bytes), p_byte_count, r_string);
    }
}

bool ZVStringCreateWithBytesAndRelease(byte_t *p_bytes, uint32_t p_byte_count, ZVStringEncoding p_encoding,
                                       bool p_is_external_rep, ZVStringRef &r_string)
{
    if (p_byte_count != 0 && (p_encoding == kZVStringEncodingASCII || p_encoding == kZVStringEncodingNative))
        return ZVStringCreateWithNativeCharsAndRelease(reinterpret_cast<char_t *>(p_bytes), p_byte_count,
                                                       r_string);
    if (!ZVStringCreateWithBytes(p_bytes, p_byte_count, p_encoding, p_is_external_rep, r_string))
        return false;
    ZVMemoryDeallocate(p_bytes);
    return true;
}

bool ZVStringDecode(ZVDataRef p_data, ZVStringEncoding p_encoding, bool p_is_external_rep, ZVStringRef &r_string)
{
    return ZVStringCreateWithBytes(ZVDataGetBytePtr(p_data), ZVDataGetLength(p_data), p_encoding,
                                   p_is_external_rep, r_string);
}

bool ZVStringDecodeAndRelease(ZVDataRef p_data, ZVStringEncoding p_encoding, bool p_is_external_rep,
                              ZVStringRef &r_string)
{
    if (!ZVStringDecode(p_data, p_encoding, p_is_external_rep, r_string))
        return false;
    ZVValueRelease(p_data);
    return true;
}

bool ZVStringCreateUnicodeWithDataBytes(ZVDataRef p_data, ZVStringRef &r_string)
{
    uint32_t t_count = ZVDataGetLength(p_data);
    if (t_count == 0)
        return CreateEmpty(r_string);
    const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
    unichar_t *t_units;
    if (!ZVMemoryAllocate((size_t(t_count) + 1) * sizeof(unichar_t), t_units))
        return false;
    for (uint32_t i = 0; i < t_count; i++)
        t_units[i] = t_bytes[i];
    t_units[t_count] = 0;
    if (!ZVStringCreateWithBuffer(t_units, t_count, 0, kZVStringFlagUnicode, r_string))
    {
        ZVMemoryDeallocate(t_units);
        return false;
    }
    return true;
}

bool ZVStringCreateMutable(uint32_t p_initial_capacity, ZVStringRef &r_string)
{
    if (p_initial_capacity > kZVStringMaxLength)
        return ZVErrorThrowOutOfMemory();
    size_t t_size = ZVStringGrowthSize(p_initial_capacity, false);
    char_t *t_buffer;
    if (!ZVMemoryAllocate(t_size, t_buffer))
        return false;
    t_buffer[0] = 0;
    if (!ZVStringCreateWithBuffer(t_buffer, 0, uint32_t(t_size), kZVStringFlagMutable, r_string))
    {
        ZVMemoryDeallocate(t_buffer);
        return false;
    }
    return true;
}

bool ZVStringCreateMutableWithLentNativeChars(char_t *p_block, uint32_t p_count, ZVStringRef &r_string)
{
    p_block[p_count] = 0;
    return ZVStringCreateWithBuffer(p_block, p_count, p_count + 1, kZVStringFlagMutable | kZVStringFlagLent,
                                    r_string);
}

bool ZVStringCreateMutableWithNativeChars(const char_t *p_chars, uint32_t p_count, ZVStringRef &r_string)
{
    // A text that fits a record, and the empty one, become mutable as the copy makes them: in a block with
    // the room of the growth rule, or indirect to the shared empty string.
    if (p_chars == nullptr || p_count <= kZVStringInlineMaxLength)
    {
        ZVStringRef t_string;
        return ZVStringCreateWithNativeChars(p_chars, p_count, t_string) &&
               ZVStringMutableCopyAndRelease(t_string, r_string);
    }
    char_t *t_buffer;
    if (!ZVMemoryAllocate(size_t(p_count) + 1, t_buffer))
        return false;
    memcpy(t_buffer, p_chars, p_count);
    t_buffer[p_count] = 0;
    if (!ZVStringCreateWithBuffer(t_buffer, p_count, p_count + 1, kZVStringFlagMutable, r_string))
    {
        ZVMemoryDeallocate(t_buffer);
        return false;
    }
    return true;
}

ZVStringRef ZVSTR(const char *p_literal)
{
    if (s_literal_capacity != 0)
    {
        uint32_t t_slot = LiteralSlot(p_literal, s_literal_capacity);
        while (s_literals[t_slot].literal != nullptr)
        {
            if (s_literals[t_slot].literal == p_literal)
            {
                if (LiteralMatches(s_literals[t_slot].string, p_literal))
                    return s_literals[t_slot].string;
                break;
            }
            t_slot = (t_slot + 1) % s_literal_capacity;
        }
    }

    ZVStringRef t_string;
    if (!ZVStringCreateWithCString(p_literal, t_string))
        return nullptr;
    ZVValueRef t_unique;
    if (!ZVValueInterAndRelease(t_string, t_unique))
    {
        ZVValueRelease(t_string);
        return nullptr;
    }
    ZVStringRef t_result = static_cast<ZVStringRef>(t_unique);

    // The table keeps the reference (the caller never releases it); it grows at three quarters full. When
    // it cannot be kept the call fails like any other allocation: null, the error pending.
    if ((s_literal_count + 1) * 4 > s_literal_capacity * 3 && !GrowLiterals())
    {
        ZVValueRelease(t_result);
        return nullptr;
    }
    uint32_t t_slot = LiteralSlot(p_literal, s_literal_capacity);
    while (s_literals[t_slot].literal != nullptr && s_literals[t_slot].literal != p_literal)
        t_slot = (t_slot + 1) % s_literal_capacity;
    if (s_literals[t_slot].literal == p_literal)
    {
        // The address now holds other text: the old string stays alive for those who were given it.
        if (!RetireLiteral(s_literals[t_slot].string))
        {
            ZVValueRelease(t_result);
            return nullptr;
        }
    }
    else
        s_literal_count++;
    s_literals[t_slot] = LiteralEntry{p_literal, t_result};
    return t_result;
}

// ---------------------------------------------------------------------------------------------------------
// Copies.

bool ZVStringCopy(ZVStringRef p_string, ZVStringRef &r_copy)
{
    if (!IsMutable(p_string))
    {
        r_copy = Retain(p_string);
        return true;
    }
    if (IsIndirect(p_string))
    {
        r_copy = Retain(p_string->string);
        return true;
    }
    if (p_string->length == 0)
        return CreateEmpty(r_copy);
    if (!MakeIndirect(p_string))
        return false;
    r_copy = Retain(p_string->string);
    return true;
}

bool ZVStringCopyAndRelease(ZVStringRef p_string, ZVStringRef &r_copy)
{
    if (!IsMutable(p_string))
    {
        r_copy = p_string;
        return true;
    }
    if (!IsIndirect(p_string) && p_string->length != 0 && ZVValueGetRetainCount(p_string) == 1)
    {
        // The caller's reference is the only one: the string becomes the immutable result in place.
        TrimToText(p_string);
        p_string->flags &= ~kZVStringFlagMutable;
        r_copy = p_string;
        return true;
    }
    if (!ZVStringCopy(p_string, r_copy))
        return false;
    ZVValueRelease(p_string);
    return true;
}

bool ZVStringMutableCopy(ZVStringRef p_string, ZVStringRef &r_copy)
{
    ZVStringRef t_target = p_string;
    if (IsMutable(p_string))
    {
        if (!IsIndirect(p_string))
        {
            if (p_string->length == 0)
                return ZVStringCreateMutable(0, r_copy);
            if (!MakeIndirect(p_string))
                return false;
        }
        t_target = p_string->string;
    }
    return CreateIndirectTo(t_target, r_copy);
}

bool ZVStringMutableCopyAndRelease(ZVStringRef p_string, ZVStringRef &r_copy)
{
    if (ZVValueGetRetainCount(p_string) == 1)
    {
        if (IsMutable(p_string))
        {
            r_copy = p_string;
            return true;
        }
        // An interned string is found again by the hash of its text: it must never change, whatever its
        // count, so it gets a mutable copy like a shared one.
        if ((p_string->flags & kZVValueFlagInterned) == 0)
        {
            if (ZVStringIsInline(p_string))
            {
                // A mutable string's text has a block of its own: it moves there, with the room that the
                // growth rule gives, since the change the caller is about to make would need it.
                uint32_t t_length = p_string->length;
                size_t t_size = ZVStringGrowthSize(t_length, false);
                char_t *t_buffer;
                if (!ZVMemoryAllocate(t_size, t_buffer))
                    return false;
                memcpy(t_buffer, p_string->inline_chars, size_t(t_length) + 1);
                p_string->native_chars = t_buffer;
                p_string->front = 0;
                p_string->native_form_length = 0;
                p_string->native_form = nullptr;
                p_string->capacity = uint32_t(t_size);
            }
            else
            {
                ZVMemoryDeallocate(p_string->native_form);
                p_string->native_form = nullptr;
                p_string->native_form_length = 0;
                p_string->capacity = p_string->length + 1;
            }
            p_string->flags = (p_string->flags & ~kZVStringFlagNumericCached) | kZVStringFlagMutable;
            r_copy = p_string;
            return true;
        }
    }
    if (!ZVStringMutableCopy(p_string, r_copy))
        return false;
    ZVValueRelease(p_string);
    return true;
}

namespace
{
// Immutable one-character native strings, each made on first use and shared from then on: a loop over the
// characters of a text copies one at every step.
ZVStringRef s_single_chars[256];

// Made apart from its callers, so that handing out a character already made needs no frame.
[[gnu::noinline]] bool MakeSingleNativeChar(char_t p_char, ZVStringRef &r_slot)
{
    return CreateNativeCopy(&p_char, 1, r_slot);
}

bool CopySingleNativeChar(char_t p_char, ZVStringRef &r_copy)
{
    ZVStringRef &t_slot = s_single_chars[uint8_t(p_char)];
    if (t_slot == nullptr && !MakeSingleNativeChar(p_char, t_slot))
        return false;
    r_copy = Retain(t_slot);
    return true;
}
} // namespace

namespace
{
// The first request for a character makes it, apart from the lookup, which then needs no frame.
[[gnu::noinline]] ZVStringRef MakePeekedNativeChar(char_t p_char)
{
    ZVStringRef t_made = nullptr;
    if (!CopySingleNativeChar(p_char, t_made))
        return nullptr;
    // The table keeps its own reference.
    ZVValueRelease(t_made);
    return t_made;
}
} // namespace

ZVStringRef ZVStringPeekNativeChar(char_t p_char)
{
    ZVStringRef t_slot = s_single_chars[uint8_t(p_char)];
    if (t_slot != nullptr)
        return t_slot;
    return MakePeekedNativeChar(p_char);
}

ZVStringRef ZVStringPeekNativeCharAt(ZVStringRef p_string, uint32_t p_index)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    if (IsUnicode(t_string) || p_index >= t_string->length)
        return nullptr;
    return ZVStringPeekNativeChar(t_string->native_chars[p_index]);
}

bool ZVStringCopySubstring(ZVStringRef p_string, ZVRange p_range, ZVStringRef &r_copy)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    uint32_t t_start, t_end;
    ClipRange(p_range, t_string->length, t_start, t_end);
    if (t_start == 0 && t_end == t_string->length)
        return ZVStringCopy(p_string, r_copy);
    if (t_end - t_start == 1 && !IsUnicode(t_string))
        return CopySingleNativeChar(t_string->native_chars[t_start], r_copy);
    if (IsUnicode(t_string))
        return ZVStringCreateWithChars(t_string->chars + t_start, t_end - t_start, r_copy);
    return ZVStringCreateWithNativeChars(t_string->native_chars + t_start, t_end - t_start, r_copy);
}

bool ZVStringCopySubstringAndRelease(ZVStringRef p_string, ZVRange p_range, ZVStringRef &r_copy)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    uint32_t t_start, t_end;
    ClipRange(p_range, t_string->length, t_start, t_end);
    if (t_start == 0 && t_end == t_string->length)
        return ZVStringCopyAndRelease(p_string, r_copy);
    if (!ZVStringCopySubstring(p_string, p_range, r_copy))
        return false;
    ZVValueRelease(p_string);
    return true;
}

bool ZVStringMutableCopySubstring(ZVStringRef p_string, ZVRange p_range, ZVStringRef &r_copy)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    uint32_t t_start, t_end;
    ClipRange(p_range, t_string->length, t_start, t_end);
    if (IsUnicode(t_string))
        return CreateMutableCopy(t_string->chars + t_start, t_end - t_start, true,
                                 CopiedUnicodeFacts(t_string->flags), r_copy);
    return CreateMutableCopy(t_string->native_chars + t_start, t_end - t_start, false, 0, r_copy);
}

bool ZVStringMutableCopySubstringAndRelease(ZVStringRef p_string, ZVRange p_range, ZVStringRef &r_copy)
{
    if (!ZVStringMutableCopySubstring(p_string, p_range, r_copy))
        return false;
    ZVValueRelease(p_string);
    return true;
}

bool ZVStringNativeCopy(ZVStringRef p_string, ZVStringRef &r_copy)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    if (!IsUnicode(t_string))
        return ZVStringCopy(p_string, r_copy);
    char_t *t_chars;
    uint32_t t_count;
    if (ZVUnicodeCharsAreNative(t_string->chars, t_string->length))
    {
        if (!CopyNativeUnits(t_string, t_chars, t_count))
            return false;
    }
    else if (!CreateLossyNative(t_string->chars, t_string->length, t_chars, t_count))
        return false;
    if (!ZVStringCreateWithNativeCharsAndRelease(t_chars, t_count, r_copy))
    {
        ZVMemoryDeallocate(t_chars);
        return false;
    }
    return true;
}

bool ZVStringUnicodeCopy(ZVStringRef p_string, ZVStringRef &r_copy)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    if (IsUnicode(t_string) || t_string->length == 0)
        return ZVStringCopy(p_string, r_copy);
    unichar_t *t_units;
    if (!CopyUnits(t_string, t_units))
        return false;
    // The text came from native storage, so its facts are those of native text.
    if (!ZVStringCreateWithBuffer(t_units, t_string->length, 0, kZVStringFlagUnicode | kZVStringNativeFacts,
                                  r_copy))
    {
        ZVMemoryDeallocate(t_units);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Accessors.

uint32_t ZVStringGetLength(ZVStringRef p_string)
{
    return ZVStringResolved(p_string)->length;
}

bool ZVStringIsEmpty(ZVStringRef p_string)
{
    return p_string == nullptr || ZVStringResolved(p_string)->length == 0;
}

bool ZVStringIsMutable(ZVStringRef p_string)
{
    return IsMutable(p_string);
}

bool ZVStringIsNative(ZVStringRef p_string)
{
    return !IsUnicode(ZVStringResolved(p_string));
}

bool ZVStringCanBeNative(ZVStringRef p_string)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    return !IsUnicode(t_string) || (t_string->flags & kZVStringFlagCanBeNative) != 0;
}

bool ZVStringIsBasic(ZVStringRef p_string)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    if (!IsUnicode(t_string))
        return true;
    ZVStringComputeFacts(t_string);
    return (t_string->flags & kZVStringFlagBasic) != 0;
}

bool ZVStringIsTrivial(ZVStringRef p_string)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    if (!IsUnicode(t_string))
        return true;
    ZVStringComputeFacts(t_string);
    return (t_string->flags & kZVStringFlagTrivial) != 0;
}

bool ZVStringIsInteger(ZVStringRef p_string)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    uint32_t t_length = t_string->length;
    uint32_t i = 0;
    if (i < t_length && ZVStringGetCharAtIndex(t_string, i) == '-')
        i++;
    if (i == t_length)
        return false;
    unichar_t t_first = ZVStringGetCharAtIndex(t_string, i);
    if (t_first == '0')
        return i + 1 == t_length;
    for (; i < t_length; i++)
    {
        unichar_t t_unit = ZVStringGetCharAtIndex(t_string, i);
        if (t_unit < '0' || t_unit > '9')
            return false;
    }
    return true;
}

unichar_t ZVStringGetCharAtIndex(ZVStringRef p_string, uint32_t p_index)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    if (IsUnicode(t_string))
        return t_string->chars[p_index];
    return ZVUnicodeMapFromNative(t_string->native_chars[p_index]);
}

bool ZVStringGetSoleUnit(ZVStringRef p_string, unichar_t &r_unit, bool &r_has_number, double &r_number)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    if (t_string->length != 1)
        return false;
    if (IsUnicode(t_string))
        r_unit = t_string->chars[0];
    else
    {
        // Native characters below 128 are their own units.
        uint8_t t_byte = uint8_t(t_string->native_chars[0]);
        r_unit = t_byte < 0x80 ? unichar_t(t_byte) : ZVUnicodeMapFromNative(char_t(t_byte));
    }
    r_has_number = (t_string->flags & kZVStringFlagNumericCached) != 0;
    if (r_has_number)
        r_number = t_string->numeric_value;
    return true;
}

char_t ZVStringGetNativeCharAtIndex(ZVStringRef p_string, uint32_t p_index)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    if (!IsUnicode(t_string))
        return t_string->native_chars[p_index];
    char_t t_byte;
    if (!ZVUnicodeMapToNative(t_string->chars[p_index], t_byte))
        t_byte = '?';
    return t_byte;
}

codepoint_t ZVStringGetCodepointAtIndex(ZVStringRef p_string, uint32_t p_index)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    if (!IsUnicode(t_string))
        return ZVUnicodeMapFromNative(t_string->native_chars[p_index]);
    codepoint_t t_unit = t_string->chars[p_index];
    if (ZVUnicodeIsHighSurrogate(t_unit) && p_index + 1 < t_string->length &&
        ZVUnicodeIsLowSurrogate(t_string->chars[p_index + 1]))
        return ZVUnicodeCombineSurrogates(t_unit, t_string->chars[p_index + 1]);
    return t_unit;
}

// How many units of p_range lie inside a string of p_length units: a range running past the end (or so long
// that its end wraps) stops at the end, and one starting past the end holds none.
static uint32_t ClippedCount(uint32_t p_length, ZVRange p_range)
{
    if (p_range.offset >= p_length)
        return 0;
    uint32_t t_end = p_range.offset + p_range.length;
    if (t_end > p_length || t_end < p_range.offset)
        t_end = p_length;
    return t_end - p_range.offset;
}

uint32_t ZVStringGetChars(ZVStringRef p_string, ZVRange p_range, unichar_t *r_chars)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    uint32_t t_count = ClippedCount(t_string->length, p_range);
    if (t_count == 0)
        return 0;
    if (IsUnicode(t_string))
        memcpy(r_chars, t_string->chars + p_range.offset, size_t(t_count) * sizeof(unichar_t));
    else
        ZVUnicodeMapFromNativeChars(t_string->native_chars + p_range.offset, t_count, r_chars);
    return t_count;
}

uint32_t ZVStringGetNativeChars(ZVStringRef p_string, ZVRange p_range, char_t *r_chars)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    uint32_t t_count = ClippedCount(t_string->length, p_range);
    if (t_count == 0)
        return 0;
    if (IsUnicode(t_string))
        ZVUnicodeMapToNativeChars(t_string->chars + p_range.offset, t_count, '?', r_chars);
    else
        memcpy(r_chars, t_string->native_chars + p_range.offset, t_count);
    return t_count;
}

const unichar_t *ZVStringGetCharPtr(ZVStringRef p_string)
{
    if (!ZVStringResolveIndirect(p_string) || !ZVStringConvertStorageToUnicode(p_string))
        return nullptr;
    return p_string->chars;
}

namespace
{
// The pointer once the string is resolved, apart from the common case, which then needs no frame.
[[gnu::noinline]] const char_t *ResolvedNativeCharPtr(ZVStringRef p_string)
{
    if (!ZVStringResolveIndirect(p_string) || IsUnicode(p_string))
        return nullptr;
    return p_string->native_chars;
}
} // namespace

const char_t *ZVStringGetNativeCharPtr(ZVStringRef p_string)
{
    // A direct native string has nothing to resolve.
    if ((p_string->flags & (kZVStringFlagIndirect | kZVStringFlagUnicode)) == 0)
        return p_string->native_chars;
    return ResolvedNativeCharPtr(p_string);
}

bool ZVStringNativize(ZVStringRef p_string)
{
    if (!ZVStringResolveIndirect(p_string))
        return false;
    if (!IsUnicode(p_string))
        return true;
    if (((p_string->flags & kZVStringFlagCanBeNative) != 0 ||
         ZVUnicodeCharsAreNative(p_string->chars, p_string->length)))
        return NarrowInPlace(p_string);
    if (!IsMutable(p_string))
    {
        // The text of an immutable string never changes: its lossy native form is kept beside it.
        if (p_string->native_form != nullptr)
            return true;
        return CreateLossyNative(p_string->chars, p_string->length, p_string->native_form,
                                 p_string->native_form_length);
    }
    char_t *t_chars;
    uint32_t t_count;
    if (!CreateLossyNative(p_string->chars, p_string->length, t_chars, t_count))
        return false;
    ZVStringAdoptBuffer(p_string, t_chars, t_count, t_count + 1, false);
    return true;
}

namespace
{
// The narrowed text, apart from the common case, which then needs no frame.
[[gnu::noinline]] const char_t *NarrowedNativeCharPtr(ZVStringRef p_string, uint32_t &r_length)
{
    if (p_string == nullptr || !ZVStringNativize(p_string))
        return nullptr;
    if (IsUnicode(p_string))
    {
        r_length = p_string->native_form_length;
        return p_string->native_form;
    }
    r_length = p_string->length;
    return p_string->native_chars;
}
} // namespace

const char_t *ZVStringGetNativeCharPtrAndLength(ZVStringRef p_string, uint32_t &r_length)
{
    // A direct native string, by far the commonest, already is what the narrowing would leave.
    if (p_string != nullptr && (p_string->flags & (kZVStringFlagIndirect | kZVStringFlagUnicode)) == 0)
    {
        r_length = p_string->length;
        return p_string->native_chars;
    }
    return NarrowedNativeCharPtr(p_string, r_length);
}

const char *ZVStringGetCString(ZVStringRef p_string)
{
    uint32_t t_length;
    return ZVStringGetNativeCharPtrAndLength(p_string, t_length);
}

bool ZVStringSetNumericValue(ZVStringRef p_string, double p_value)
{
    if (IsMutable(p_string))
        return false;
    p_string->numeric_value = p_value;
    p_string->flags |= kZVStringFlagNumericCached;
    return true;
}

bool ZVStringGetNumericValue(ZVStringRef p_string, double &r_value)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    if ((t_string->flags & kZVStringFlagNumericCached) == 0)
        return false;
    r_value = t_string->numeric_value;
    return true;
}

uint32_t ZVStringHash(ZVStringRef p_string, ZVStringOptions p_options)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    uint32_t t_length = t_string->length;
    if (IsUnicode(t_string))
    {
        if (p_options == kZVStringOptionExact)
            return ZVHashChars(t_string->chars, t_length);
        return ZVUnicodeHash(t_string->chars, t_length, p_options);
    }
    // Native text is already in NFC, so the normalising options hash it like their plain forms; each byte is
    // hashed as the unit (folded for the caseless options) that the same text would hold in UTF-16.
    const char_t *t_chars = t_string->native_chars;
    bool t_fold = p_options == kZVStringOptionCaseless || p_options == kZVStringOptionCaselessNormalised;
    uint32_t t_hash = kFnvOffsetBasis;
    if (t_fold)
    {
        for (uint32_t i = 0; i < t_length; i++)
            t_hash = FnvUnit(t_hash, ZVUnicodeFoldNative(t_chars[i]));
        return t_hash;
    }
    // An ASCII byte is its own unit: only the others need the native table.
    for (uint32_t i = 0; i < t_length; i++)
    {
        uint8_t t_byte = uint8_t(t_chars[i]);
        t_hash = FnvUnit(t_hash, t_byte < 0x80 ? unichar_t(t_byte) : ZVUnicodeMapFromNative(t_chars[i]));
    }
    return t_hash;
}

// ---------------------------------------------------------------------------------------------------------
// Conversion out.

bool ZVStringConvertToAscii(ZVStringRef p_string, char_t *&r_chars, uint32_t &r_count)
{
    char_t *t_chars;
    uint32_t t_count;
    if (!CopyNativeUnits(ZVStringResolved(p_string), t_chars, t_count))
        return false;
    for (uint32_t i = 0; i < t_count; i++)
        if (uint8_t(t_chars[i]) >= 0x80)
            t_chars[i] = '?';
    r_chars = t_chars;
    r_count = t_count;
    return true;
}

bool ZVStringConvertToNative(ZVStringRef p_string, char_t *&r_chars, uint32_t &r_count)
{
    return CopyNativeUnits(ZVStringResolved(p_string), r_chars, r_count);
}

bool ZVStringNormalizeAndConvertToNative(ZVStringRef p_string, char_t *&r_chars, uint32_t &r_count)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    if (!IsUnicode(t_string))
        return CopyNativeUnits(t_string, r_chars, r_count);
    unichar_t *t_nfc;
    uint32_t t_nfc_length;
    if (!ZVUnicodeNormaliseNFC(t_string->chars, t_string->length, t_nfc, t_nfc_length))
    {
        if (ZVErrorIsPending())
            return false;
        return CopyNativeUnits(t_string, r_chars, r_count);
    }
    char_t *t_chars;
    if (!ZVMemoryAllocate(size_t(t_nfc_length) + 1, t_chars))
    {
        ZVMemoryDeallocate(t_nfc);
        return false;
    }
    ZVUnicodeMapToNativeChars(t_nfc, t_nfc_length, '?', t_chars);
    t_chars[t_nfc_length] = 0;
    ZVMemoryDeallocate(t_nfc);
    r_chars = t_chars;
    r_count = t_nfc_length;
    return true;
}

bool ZVStringConvertToCString(ZVStringRef p_string, char *&r_cstring)
{
    uint32_t t_count;
    return ZVStringConvertToNative(p_string, r_cstring, t_count);
}

bool ZVStringNormalizeAndConvertToCString(ZVStringRef p_string, char *&r_cstring)
{
    uint32_t t_count;
    return ZVStringNormalizeAndConvertToNative(p_string, r_cstring, t_count);
}

bool ZVStringConvertToUnicode(ZVStringRef p_string, unichar_t *&r_chars, uint32_t &r_count)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    if (!CopyUnits(t_string, r_chars))
        return false;
    r_count = t_string->length;
    return true;
}

bool ZVStringConvertToWString(ZVStringRef p_string, unichar_t *&r_wstring)
{
    return CopyUnits(ZVStringResolved(p_string), r_wstring);
}

bool ZVStringConvertToUTF8(ZVStringRef p_string, char *&r_bytes, uint32_t &r_count)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    uint32_t t_length = t_string->length;
    unichar_t *t_widened = nullptr;
    const unichar_t *t_units = t_string->chars;
    if (!IsUnicode(t_string))
    {
        // Native bytes below 0x80 are their own codepoints, so such text is its own UTF-8: copied as it is,
        // without the round through UTF-16.
        const char_t *t_native = t_string->native_chars;
        uint32_t t_ascii = 0;
        while (t_ascii < t_length && uint8_t(t_native[t_ascii]) < 0x80)
            t_ascii++;
        if (t_ascii == t_length)
        {
            char *t_copy;
            if (!ZVMemoryAllocate(size_t(t_length) + 1, t_copy))
                return false;
            memcpy(t_copy, t_native, t_length);
            t_copy[t_length] = 0;
            r_bytes = t_copy;
            r_count = t_length;
            return true;
        }
        if (!CopyUnits(t_string, t_widened))
            return false;
        t_units = t_widened;
    }
    // Three bytes per unit at most (a pair of units gives four), so the count fits: lengths stay below 2^31.
    uint32_t t_count = ZVUnicodeConvertUTF16ToUTF8(t_units, t_length, nullptr, 0);
    char *t_bytes;
    if (!ZVMemoryAllocate(size_t(t_count) + 1, t_bytes))
    {
        ZVMemoryDeallocate(t_widened);
        return false;
    }
    ZVUnicodeConvertUTF16ToUTF8(t_units, t_length, t_bytes, t_count);
    t_bytes[t_count] = 0;
    ZVMemoryDeallocate(t_widened);
    r_bytes = t_bytes;
    r_count = t_count;
    return true;
}

bool ZVStringConvertToUTF8String(ZVStringRef p_string, char *&r_utf8)
{
    uint32_t t_count;
    return ZVStringConvertToUTF8(p_string, r_utf8, t_count);
}

bool ZVStringConvertToUTF32(ZVStringRef p_string, codepoint_t *&r_codepoints, uint32_t &r_count)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    uint32_t t_length = t_string->length;
    codepoint_t *t_codepoints;
    if (!ZVMemoryAllocate((size_t(t_length) + 1) * sizeof(codepoint_t), t_codepoints))
        return false;
    uint32_t t_count = 0;
    if (!IsUnicode(t_string))
    {
        for (uint32_t i = 0; i < t_length; i++)
            t_codepoints[t_count++] = ZVUnicodeMapFromNative(t_string->native_chars[i]);
    }
    else
    {
        const unichar_t *t_units = t_string->chars;
        for (uint32_t i = 0; i < t_length; i++)
        {
            codepoint_t t_unit = t_units[i];
            if (ZVUnicodeIsHighSurrogate(t_unit) && i + 1 < t_length)
            {
                if (!ZVUnicodeIsLowSurrogate(t_units[i + 1]))
                {
                    ZVMemoryDeallocate(t_codepoints);
                    return false;
                }
                t_codepoints[t_count++] = ZVUnicodeCombineSurrogates(t_unit, t_units[i + 1]);
                i++;
            }
            else
                t_codepoints[t_count++] = t_unit;
        }
    }
    t_codepoints[t_count] = 0;
    if (t_count < t_length)
        t_codepoints =
            static_cast<codepoint_t *>(ShrinkBlock(t_codepoints, (size_t(t_count) + 1) * sizeof(codepoint_t)));
    r_codepoints = t_codepoints;
    r_count = t_count;
    return true;
}

bool ZVStringConvertToBytes(ZVStringRef p_string, ZVStringEncoding p_encoding, bool, byte_t *&r_bytes,
                            uint32_t &r_byte_count)
{
    switch (p_encoding)
    {
    case kZVStringEncodingASCII:
    case kZVStringEncodingNative:
    {
        char_t *t_chars;
        uint32_t t_count;
        bool t_done = p_encoding == kZVStringEncodingASCII ? ZVStringConvertToAscii(p_string, t_chars, t_count)
                                                           : ZVStringConvertToNative(p_string, t_chars, t_count);
        if (!t_done)
            return false;
        r_bytes = reinterpret_cast<byte_t *>(t_chars);
        r_byte_count = t_count;
        return true;
    }
    case kZVStringEncodingUTF8:
    {
        char *t_bytes;
        uint32_t t_count;
        if (!ZVStringConvertToUTF8(p_string, t_bytes, t_count))
            return false;
        r_bytes = reinterpret_cast<byte_t *>(t_bytes);
        r_byte_count = t_count;
        return true;
    }
    case kZVStringEncodingUTF16LE:
    case kZVStringEncodingUTF16:
    case kZVStringEncodingUTF16BE:
    {
        unichar_t *t_units;
        uint32_t t_count;
        if (!ZVStringConvertToUnicode(p_string, t_units, t_count))
            return false;
        byte_t *t_bytes = reinterpret_cast<byte_t *>(t_units);
        bool t_big = p_encoding == kZVStringEncodingUTF16BE;
        for (uint32_t i = 0; i < t_count; i++)
        {
            unichar_t t_unit = t_units[i];
            t_bytes[2 * i] = byte_t(t_big ? t_unit >> 8 : t_unit & 0xFF);
            t_bytes[2 * i + 1] = byte_t(t_big ? t_unit & 0xFF : t_unit >> 8);
        }
        r_bytes = t_bytes;
        r_byte_count = t_count * 2;
        return true;
    }
    case kZVStringEncodingUTF32LE:
    case kZVStringEncodingUTF32:
    case kZVStringEncodingUTF32BE:
    {
        codepoint_t *t_codepoints;
        uint32_t t_count;
        if (!ZVStringConvertToUTF32(p_string, t_codepoints, t_count))
            return false;
        byte_t *t_bytes = reinterpret_cast<byte_t *>(t_codepoints);
        bool t_big = p_encoding == kZVStringEncodingUTF32BE;
        for (uint32_t i = 0; i < t_count; i++)
        {
            codepoint_t v = t_codepoints[i];
            for (uint32_t k = 0; k < 4; k++)
                t_bytes[4 * i + k] = byte_t(v >> (8 * (t_big ? 3 - k : k)));
        }
        r_bytes = t_bytes;
        r_byte_count = t_count * 4;
        return true;
    }
    default:
        return false;
    }
}

bool ZVStringEncode(ZVStringRef p_string, ZVStringEncoding p_encoding, bool p_is_external_rep, ZVDataRef &r_data)
{
    byte_t *t_bytes;
    uint32_t t_count;
    if (!ZVStringConvertToBytes(p_string, p_encoding, p_is_external_rep, t_bytes, t_count))
        return false;
    if (!ZVDataCreateWithBytesAndRelease(t_bytes, t_count, r_data))
    {
        ZVMemoryDeallocate(t_bytes);
        return false;
    }
    return true;
}

bool ZVStringEncodeAndRelease(ZVStringRef p_string, ZVStringEncoding p_encoding, bool p_is_external_rep,
                              ZVDataRef &r_data)
{
    if (!ZVStringEncode(p_string, p_encoding, p_is_external_rep, r_data))
        return false;
    ZVValueRelease(p_string);
    return true;
}

bool ZVStringConvertToBSTR(ZVStringRef p_string, unichar_t *&r_bstr)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    uint32_t t_length = t_string->length;
    char *t_block;
    if (!ZVMemoryAllocate(sizeof(uint32_t) + (size_t(t_length) + 1) * sizeof(unichar_t), t_block))
        return false;
    uint32_t t_bytes = t_length * uint32_t(sizeof(unichar_t));
    memcpy(t_block, &t_bytes, sizeof(uint32_t));
    unichar_t *t_units = reinterpret_cast<unichar_t *>(t_block + sizeof(uint32_t));
    ZVStringGetChars(t_string, ZVRangeMake(0, t_length), t_units);
    t_units[t_length] = 0;
    r_bstr = t_units;
    return true;
}

void ZVStringFreeBSTR(unichar_t *p_bstr)
{
    if (p_bstr != nullptr)
        ZVMemoryDeallocate(reinterpret_cast<char *>(p_bstr) - sizeof(uint32_t));
}

namespace
{
// Appends bytes to a growing output block.
bool AppendOutput(char *&x_block, size_t &x_used, size_t &x_size, const char *p_bytes, size_t p_count)
{
    if (x_used + p_count + 1 > x_size)
    {
        size_t t_size = x_size;
        while (x_used + p_count + 1 > t_size)
            t_size *= 2;
        if (!ZVMemoryReallocate(x_block, t_size, x_block))
            return false;
        x_size = t_size;
    }
    memcpy(x_block + x_used, p_bytes, p_count);
    x_used += p_count;
    return true;
}

// UTF-16 units in the character set of the host's console, one codepoint at a time so that a codepoint
// the set cannot hold becomes "?" (no best-fit substitutes).
bool ConvertUnitsToCharset(const unichar_t *p_units, uint32_t p_count, const char *p_charset, char *&r_bytes,
                           uint32_t &r_count)
{
    iconv_t t_converter = iconv_open(p_charset, "UTF-16LE");
    if (t_converter == iconv_t(-1))
        return false;
    size_t t_size = size_t(p_count) + 16;
    size_t t_used = 0;
    char *t_block;
    if (!ZVMemoryAllocate(t_size, t_block))
    {
        iconv_close(t_converter);
        return false;
    }
    bool t_success = true;
    for (uint32_t i = 0; t_success && i < p_count;)
    {
        uint32_t t_units = ZVUnicodeIsHighSurrogate(p_units[i]) && i + 1 < p_count &&
                                   ZVUnicodeIsLowSurrogate(p_units[i + 1])
                               ? 2
                               : 1;
        char t_in[4];
        for (uint32_t k = 0; k < t_units; k++)
        {
            t_in[2 * k] = char(p_units[i + k] & 0xFF);
            t_in[2 * k + 1] = char(p_units[i + k] >> 8);
        }
        char t_out[16];
        char *t_in_ptr = t_in;
        char *t_out_ptr = t_out;
        size_t t_in_left = 2 * t_units;
        size_t t_out_left = sizeof(t_out);
        size_t t_result = iconv(t_converter, &t_in_ptr, &t_in_left, &t_out_ptr, &t_out_left);
        if (t_result == size_t(-1) || t_result > 0)
        {
            // Unrepresentable, or converted only approximately: the default character instead.
            iconv(t_converter, nullptr, nullptr, nullptr, nullptr);
            t_success = AppendOutput(t_block, t_used, t_size, "?", 1);
        }
        else
            t_success = AppendOutput(t_block, t_used, t_size, t_out, size_t(t_out_ptr - t_out));
        i += t_units;
    }
    iconv_close(t_converter);
    if (!t_success || t_used > UINT32_MAX)
    {
        ZVMemoryDeallocate(t_block);
        return t_success ? ZVErrorThrowOutOfMemory() : false;
    }
    t_block[t_used] = 0;
    r_bytes = t_block;
    r_count = uint32_t(t_used);
    return true;
}
} // namespace

bool ZVStringConvertToSysString(ZVStringRef p_string, char *&r_bytes, uint32_t &r_count)
{
    const unichar_t *t_chars = ZVStringGetCharPtr(p_string);
    if (t_chars == nullptr)
        return false;
    // Decomposed sequences are composed first, so that a base letter and its mark can reach the one
    // character of the output set that holds both.
    unichar_t *t_nfc;
    uint32_t t_nfc_length;
    if (!ZVUnicodeNormaliseNFC(t_chars, p_string->length, t_nfc, t_nfc_length))
        return false;

    ZVSLocaleMakeReady();
    const char *t_charset = nl_langinfo(CODESET);
    bool t_done;
    if (t_charset == nullptr || strcmp(t_charset, "UTF-8") == 0)
    {
        uint32_t t_count = ZVUnicodeConvertUTF16ToUTF8(t_nfc, t_nfc_length, nullptr, 0);
        t_done = ZVMemoryAllocate(size_t(t_count) + 1, r_bytes);
        if (t_done)
        {
            ZVUnicodeConvertUTF16ToUTF8(t_nfc, t_nfc_length, r_bytes, t_count);
            r_bytes[t_count] = 0;
            r_count = t_count;
        }
    }
    else
        t_done = ConvertUnitsToCharset(t_nfc, t_nfc_length, t_charset, r_bytes, r_count);
    ZVMemoryDeallocate(t_nfc);
    return t_done;
}

// ---------------------------------------------------------------------------------------------------------
// Value operations and life cycle.

static void ZVStringDestroyOp(ZVValueRef p_value)
{
    ZVStringRef t_string = static_cast<ZVStringRef>(p_value);
    if (IsIndirect(t_string))
    {
        // The target keeps the buffer this string had, spare room included; when others still hold it,
        // trim it to the text now that no mutable string will take it back.
        ZVStringRef t_target = t_string->string;
        if (ZVValueGetRetainCount(t_target) > 1 && !ZVStringIsInline(t_target) &&
            t_target->capacity > t_target->length + 1)
            TrimToText(t_target);
        ZVValueRelease(t_target);
    }
    else if (ZVStringIsInline(t_string))
        return;
    else
        FreeBlock(t_string);
    ZVMemoryDeallocate(t_string->native_form);
}

static bool ZVStringImmutableCopyOp(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    ZVStringRef t_copy;
    ZVStringRef t_string = static_cast<ZVStringRef>(p_value);
    if (!(p_release ? ZVStringCopyAndRelease(t_string, t_copy) : ZVStringCopy(t_string, t_copy)))
        return false;
    r_copy = t_copy;
    return true;
}

static bool ZVStringIsEqualToOp(ZVValueRef p_left, ZVValueRef p_right)
{
    return ZVStringIsEqualExact(static_cast<ZVStringRef>(p_left), static_cast<ZVStringRef>(p_right));
}

static uint32_t ZVStringHashOp(ZVValueRef p_value)
{
    return ZVStringHash(static_cast<ZVStringRef>(p_value), kZVStringOptionExact);
}

static bool ZVStringCopyDescriptionOp(ZVValueRef p_value, ZVStringRef &r_description)
{
    return ZVStringFormat(r_description, "\"%@\"", p_value);
}

static const ZVValueTypeOps s_string_ops = {
    ZVStringDestroyOp, ZVStringImmutableCopyOp, ZVStringIsEqualToOp, ZVStringHashOp, ZVStringCopyDescriptionOp,
    nullptr, nullptr,
};

bool ZVStringInitialize()
{
    ZVValueSetTypeOps(kZVValueTypeCodeString, &s_string_ops);
    // The empty string first: every other create call hands it out for empty text.
    static const char kNul = 0;
    return CreateNativeCopy("", 0, kZVEmptyString) && CreateNativeCopy("true", 4, kZVTrueString) &&
           CreateNativeCopy("false", 5, kZVFalseString) && CreateNativeCopy("mixed", 5, kZVMixedString) &&
           CreateNativeCopy(",", 1, kZVCommaString) && CreateNativeCopy("\n", 1, kZVLineEndString) &&
           CreateNativeCopy("\t", 1, kZVTabString) && CreateNativeCopy(&kNul, 1, kZVNulString);
}

void ZVStringFinalize()
{
    for (ZVStringRef &t_single : s_single_chars)
    {
        ZVValueRelease(t_single);
        t_single = nullptr;
    }
    FinalizeLiterals();
    ZVStringRef *t_shared[] = {&kZVFalseString, &kZVTrueString, &kZVEmptyString, &kZVMixedString,
                               &kZVCommaString, &kZVLineEndString, &kZVTabString, &kZVNulString};
    for (ZVStringRef *t_slot : t_shared)
    {
        ZVValueRelease(*t_slot);
        *t_slot = nullptr;
    }
}

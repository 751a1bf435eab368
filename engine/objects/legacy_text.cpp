// Values in the older conventions, NUL-terminated and counted native texts, the engine's own UTF-8 coder,
// string-list helpers, singly linked lists and host-order byte buffers.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/objects/legacy_helpers.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/native_codepage.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

// ---- Values.

bool ZVValueIsEmpty(ZVValueRef p_value)
{
    // A null pointer and the null value both count as empty, and the pointer test has to come
    // first because the type code is read from the value itself.
    if (p_value == nullptr)
        return true;
    switch (ZVValueGetTypeCode(p_value))
    {
        case kZVValueTypeCodeNull: return true;
        case kZVValueTypeCodeName: return ZVNameIsEmpty(static_cast<ZVNameRef>(p_value));
        case kZVValueTypeCodeString: return ZVStringIsEmpty(static_cast<ZVStringRef>(p_value));
        case kZVValueTypeCodeData: return ZVDataIsEmpty(static_cast<ZVDataRef>(p_value));
        case kZVValueTypeCodeArray: return ZVArrayIsEmpty(static_cast<ZVArrayRef>(p_value));
        case kZVValueTypeCodeList: return ZVListIsEmpty(static_cast<ZVListRef>(p_value));
        // Booleans and numbers land here, so false and 0 are not empty: they are values that
        // happen to be small, not missing ones.
        default: return false;
    }
}

bool ZVValueIsArray(ZVValueRef p_value)
{
    // The null test guards the type lookup, so callers can pass an optional value straight in.
    return p_value != nullptr && ZVValueGetTypeCode(p_value) == kZVValueTypeCodeArray;
}

// Every success path hands back a reference the caller owns: the shared constants and a name's
// string are retained, while the other cases go through calls that copy or create a string. On
// failure nothing is assigned here.
bool ZVValueCopyAsLegacyString(ZVValueRef p_value, ZVStringRef &r_string)
{
    if (p_value == nullptr)
    {
        r_string = ZVValueRetain(kZVEmptyString);
        return true;
    }
    switch (ZVValueGetTypeCode(p_value))
    {
        case kZVValueTypeCodeNull:
        case kZVValueTypeCodeArray: r_string = ZVValueRetain(kZVEmptyString); return true;
        case kZVValueTypeCodeBoolean:
            // Booleans are told apart by identity with the shared true value, so anything of
            // boolean type that is not that very object reads as "false".
            r_string = ZVValueRetain(p_value == kZVTrue ? kZVTrueString : kZVFalseString);
            return true;
        case kZVValueTypeCodeNumber:
            // Whole numbers take this route too: the value is fetched as a real first, so integers
            // and reals are formatted by the same rule.
            return ZVU_format_real(ZVNumberFetchAsReal(static_cast<ZVNumberRef>(p_value)), 8, 6, 0, r_string);
        case kZVValueTypeCodeName:
            r_string = ZVValueRetain(ZVNameGetString(static_cast<ZVNameRef>(p_value)));
            return true;
        case kZVValueTypeCodeString: return ZVStringCopy(static_cast<ZVStringRef>(p_value), r_string);
        case kZVValueTypeCodeData: {
            ZVDataRef t_data = static_cast<ZVDataRef>(p_value);
            // Each byte is taken as one native character, so the string has as many characters as
            // the data has bytes. NUL bytes are counted in the length and do not end it.
            return ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(ZVDataGetBytePtr(t_data)),
                                                 ZVDataGetLength(t_data), r_string);
        }
        case kZVValueTypeCodeList: return ZVListCopyAsString(static_cast<ZVListRef>(p_value), r_string);
        default: return false;
    }
}

bool ZVCountedStringToString(const ZVCountedString &p_string, ZVStringRef &r_string)
{
    return ZVStringCreateWithNativeChars(p_string.chars, p_string.length, r_string);
}

bool ZVStringIsEqualToCounted(ZVStringRef p_string, const ZVCountedString &p_counted, uint32_t p_options)
{
    return ZVStringIsEqualToNativeChars(p_string, p_counted.chars, p_counted.length, ZVStringOptions(p_options));
}

void ZVDataGetBytes(ZVDataRef p_data, ZVCountedString &r_bytes)
{
    // This sets a pointer and a length without allocating, so there is nothing for the caller to
    // free and the data value has to outlive the use of the result.
    r_bytes.Set(reinterpret_cast<const char_t *>(ZVDataGetBytePtr(p_data)), ZVDataGetLength(p_data));
}

// A NUL-terminated copy of the string's native text in a stack buffer when it fits, for the C library's
// parsers. Null when memory runs out.
class ZVNativeCText
{
  public:
    // Copies the native characters and adds the NUL that strtol and strtod need to know where to
    // stop. A null string, or one that gives no native characters, becomes an empty text with
    // length 0.
    explicit ZVNativeCText(ZVStringRef p_string)
    {
        uint32_t t_length = 0;
        const char_t *t_chars = p_string != nullptr ? ZVStringGetNativeCharPtrAndLength(p_string, t_length) : nullptr;
        if (t_chars == nullptr)
            t_length = 0;
        // The length is recorded before the allocation, so after a failure it may be nonzero while
        // the text is null. Users must therefore test Get() before relying on GetLength().
        m_length = t_length;
        // The strict comparison keeps one byte for the NUL: with 64 bytes inline, 63 characters
        // still fit and 64 go to the heap.
        if (t_length < sizeof(m_inline))
            m_text = m_inline;
        else if (!ZVMemoryAllocate(size_t(t_length) + 1, m_text))
            return;
        if (t_length != 0)
            memcpy(m_text, t_chars, t_length);
        m_text[t_length] = '\0';
    }
    ~ZVNativeCText()
    {
        // The heap block is told from the inline one by address, so m_text must not be redirected
        // once the constructor has run.
        if (m_text != m_inline)
            ZVMemoryDeallocate(m_text);
    }
    const char *Get() const { return m_text; }
    uint32_t GetLength() const { return m_length; }

  private:
    // The usual number is far shorter than this, so parsing it costs no allocation.
    char m_inline[64];
    // May point at m_inline inside the same object. An instance is meant to stay where it was
    // built, since a copied pointer would still refer to the first object's buffer.
    char *m_text = nullptr;
    uint32_t m_length = 0;
};

// The text counts as a number when strtol stops exactly at its end: " 42" gives 42, while "42 "
// and "42x" fail because the end pointer falls short. r_value is written on success alone.
bool ZVU_string_to_long(ZVStringRef p_string, long &r_value)
{
    ZVNativeCText t_text(p_string);
    if (t_text.Get() == nullptr || t_text.GetLength() == 0)
        return false;
    char *t_end;
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE from an
    // earlier call would otherwise reject a good number.
    errno = 0;
    long t_value = strtol(t_text.Get(), &t_end, 10);
    // A value past the range of long would come back clamped, which is not the number written.
    if (t_end != t_text.Get() + t_text.GetLength() || t_end == t_text.Get() || errno == ERANGE)
        return false;
    r_value = t_value;
    return true;
}

// Works like ZVU_string_to_long with strtod in place of strtol, so exponents such as "1e3" are
// accepted and the whole text must again be used up.
bool ZVU_string_to_real(ZVStringRef p_string, double &r_value)
{
    ZVNativeCText t_text(p_string);
    if (t_text.Get() == nullptr || t_text.GetLength() == 0)
        return false;
    char *t_end;
    double t_value = strtod(t_text.Get(), &t_end);
    if (t_end != t_text.Get() + t_text.GetLength() || t_end == t_text.Get())
        return false;
    r_value = t_value;
    return true;
}

// ---- String lists.

bool ZVListAppendCString(ZVListRef p_list, const char *p_cstring)
{
    // A null text appends an empty element rather than being skipped, so the list grows by one
    // either way and later elements keep their expected positions.
    return ZVListAppendNativeChars(p_list, p_cstring != nullptr ? p_cstring : "",
                                   p_cstring != nullptr ? uint32_t(strlen(p_cstring)) : 0);
}

bool ZVListAppendCounted(ZVListRef p_list, const ZVCountedString &p_string)
{
    // The length is passed on unchanged even when the pointer is replaced by "", so a null pointer
    // must come with length 0.
    return ZVListAppendNativeChars(p_list, p_string.chars != nullptr ? p_string.chars : "", p_string.length);
}

bool ZVListAppendInteger(ZVListRef p_list, int32_t p_value)
{
    return ZVListAppendFormat(p_list, "%d", p_value);
}

bool ZVListAppendUnsignedInteger(ZVListRef p_list, uint32_t p_value)
{
    return ZVListAppendFormat(p_list, "%u", p_value);
}

// ---- UTF-8.

uint32_t ZVU_utf8_decode(const byte_t *p_bytes, uint32_t p_count, unichar_t *r_buffer, uint32_t p_size)
{
    // Sizes are in bytes and a unit takes two, so an odd trailing byte of the buffer stays unused.
    uint32_t t_capacity = p_size / 2;
    uint32_t t_units = 0;
    uint32_t i = 0;
    while (i < p_count)
    {
        byte_t t_lead = p_bytes[i];
        uint32_t t_follow;
        codepoint_t t_codepoint;
        if (t_lead < 0x80)
        {
            t_follow = 0;
            t_codepoint = t_lead;
        }
        else if ((t_lead & 0xE0) == 0xC0)
        {
            t_follow = 1;
            t_codepoint = t_lead & 0x1F;
        }
        else if ((t_lead & 0xF0) == 0xE0)
        {
            t_follow = 2;
            t_codepoint = t_lead & 0x0F;
        }
        else if ((t_lead & 0xF8) == 0xF0)
        {
            t_follow = 3;
            t_codepoint = t_lead & 0x07;
        }
        else
        {
            // Stray continuation bytes (0x80 to 0xBF) and leads from 0xF8 up arrive here. Stepping
            // one byte at a time lets decoding pick up again at the next usable lead.
            i++;
            continue;
        }

        // i is below p_count here, so the subtraction cannot wrap. At least t_follow bytes must
        // remain after the lead, or the form is cut off at the end of the input and the loop must
        // not read on.
        bool t_complete = p_count - i > t_follow;
        for (uint32_t j = 1; t_complete && j <= t_follow; j++)
        {
            byte_t t_next = p_bytes[i + j];
            if ((t_next & 0xC0) != 0x80)
                t_complete = false;
            else
                t_codepoint = (t_codepoint << 6) | (t_next & 0x3F);
        }
        // A four-byte form can reach 0x1FFFFF, beyond what a surrogate pair can carry: it would come out
        // as a high "surrogate" past 0xDBFF, so it is treated as malformed.
        if (!t_complete || t_codepoint > 0x10FFFF)
        {
            // Only the lead is dropped, and the bytes after it are looked at afresh. For E2 82 41
            // the lead E2 fails at 41, then 82 is skipped as a stray continuation byte, and 41
            // comes out as "A".
            i++;
            continue;
        }

        uint32_t t_needed = t_codepoint > 0xFFFF ? 2 : 1;
        if (r_buffer != nullptr)
        {
            // A pair is written whole or not at all, so a short buffer does not end in half a
            // character.
            if (t_units + t_needed > t_capacity)
                break;
            if (t_needed == 2)
            {
                // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset in the same step.
                // U+1F600 shifted right by 10 is 0x7D, giving 0xD83D, and its low ten bits 0x200
                // give 0xDC00 + 0x200 = 0xDE00.
                r_buffer[t_units] = unichar_t((t_codepoint >> 10) + 0xD7C0);
                r_buffer[t_units + 1] = unichar_t(0xDC00 | (t_codepoint & 0x3FF));
            }
            else
                r_buffer[t_units] = unichar_t(t_codepoint);
        }
        t_units += t_needed;
        // Reached for complete forms only, so it steps over the lead and the continuation bytes
        // already checked.
        i += t_follow + 1;
    }
    return t_units * 2;
}

// The mirror of ZVU_utf8_decode, with the same measuring mode. p_size counts bytes of the 16-bit
// input, not units, so callers pass twice the unit count.
uint32_t ZVU_utf8_encode(const unichar_t *p_units, uint32_t p_size, byte_t *r_buffer, uint32_t p_buffer_size)
{
    uint32_t t_count = p_size / 2;
    uint32_t t_length = 0;
    uint32_t i = 0;
    while (i < t_count)
    {
        codepoint_t t_codepoint = p_units[i];
        uint32_t t_used = 1;
        // The bound on i + 1 comes before the read of the next unit, so a high surrogate at the
        // very end is not paired with memory past the input.
        if (t_codepoint >= 0xD800 && t_codepoint <= 0xDBFF && i + 1 < t_count && p_units[i + 1] >= 0xDC00 &&
            p_units[i + 1] <= 0xDFFF)
        {
            // For the pair D83D DE00 this is 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600, which then
            // takes the four-byte branch as F0 9F 98 80.
            t_codepoint = (t_codepoint - 0xD800) * 0x400 + (p_units[i + 1] - 0xDC00) + 0x10000;
            t_used = 2;
        }

        byte_t t_bytes[4];
        uint32_t t_n;
        if (t_codepoint < 0x80)
        {
            t_bytes[0] = byte_t(t_codepoint);
            t_n = 1;
        }
        else if (t_codepoint < 0x800)
        {
            t_bytes[0] = byte_t(0xC0 | (t_codepoint >> 6));
            t_bytes[1] = byte_t(0x80 | (t_codepoint & 0x3F));
            t_n = 2;
        }
        else if (t_codepoint < 0x10000)
        {
            // A surrogate without its partner also falls in this range and is written as a
            // three-byte form, which the decoder above turns back into the same unit.
            t_bytes[0] = byte_t(0xE0 | (t_codepoint >> 12));
            t_bytes[1] = byte_t(0x80 | ((t_codepoint >> 6) & 0x3F));
            t_bytes[2] = byte_t(0x80 | (t_codepoint & 0x3F));
            t_n = 3;
        }
        else
        {
            t_bytes[0] = byte_t(0xF0 | (t_codepoint >> 18));
            t_bytes[1] = byte_t(0x80 | ((t_codepoint >> 12) & 0x3F));
            t_bytes[2] = byte_t(0x80 | ((t_codepoint >> 6) & 0x3F));
            t_bytes[3] = byte_t(0x80 | (t_codepoint & 0x3F));
            t_n = 4;
        }
        if (r_buffer != nullptr)
        {
            // The form is assembled in t_bytes first so that its full length is known before
            // anything is copied. A buffer that runs short therefore ends on a character boundary.
            if (t_length + t_n > p_buffer_size)
                break;
            memcpy(r_buffer + t_length, t_bytes, t_n);
        }
        t_length += t_n;
        i += t_used;
    }
    return t_length;
}

static uint32_t s_wide_length(const unichar_t *p_wide)
{
    uint32_t t_length = 0;
    // Counts units up to the terminating zero; the text must be non-null and terminated.
    while (p_wide[t_length] != 0)
        t_length++;
    return t_length;
}

bool ZVUTF8ToWideCString(const char *p_utf8, unichar_t *&r_wide)
{
    // A null text is treated as "", so the caller gets an allocated empty text rather than a null
    // pointer.
    const byte_t *t_bytes = reinterpret_cast<const byte_t *>(p_utf8 != nullptr ? p_utf8 : "");
    uint32_t t_count = uint32_t(strlen(reinterpret_cast<const char *>(t_bytes)));
    uint32_t t_size = ZVU_utf8_decode(t_bytes, t_count, nullptr, 0);
    unichar_t *t_wide;
    // The measured size is in bytes, and the 2 added make room for a 16-bit terminator.
    if (!ZVMemoryAllocate(size_t(t_size) + 2, t_wide))
        return false;
    uint32_t t_written = ZVU_utf8_decode(t_bytes, t_count, t_wide, t_size);
    // The decoder returns bytes, so halving gives the index of the unit after the last one
    // written.
    t_wide[t_written / 2] = 0;
    r_wide = t_wide;
    return true;
}

// Takes an explicit count, so zero units inside the run are encoded like any other and the input
// needs no terminator. The output is measured, allocated with one byte more for the NUL, then
// encoded.
bool ZVWideCharsToUTF8CString(const unichar_t *p_units, uint32_t p_count, char *&r_utf8)
{
    uint32_t t_size = ZVU_utf8_encode(p_units, p_count * 2, nullptr, 0);
    char *t_utf8;
    if (!ZVMemoryAllocate(size_t(t_size) + 1, t_utf8))
        return false;
    uint32_t t_written = ZVU_utf8_encode(p_units, p_count * 2, reinterpret_cast<byte_t *>(t_utf8), t_size);
    t_utf8[t_written] = '\0';
    r_utf8 = t_utf8;
    return true;
}

bool ZVWideCStringToUTF8CString(const unichar_t *p_wide, char *&r_utf8)
{
    // Unlike the conversions from 8-bit text, which read null as "", a null wide text is a failure
    // here and r_utf8 is left alone.
    if (p_wide == nullptr)
        return false;
    return ZVWideCharsToUTF8CString(p_wide, s_wide_length(p_wide), r_utf8);
}

// Goes through 16-bit units, because the code page mapping works on those. The intermediate text
// is released on each path once it exists.
bool ZVUTF8ToNativeCString(const char *p_utf8, char *&r_native)
{
    unichar_t *t_wide;
    if (!ZVUTF8ToWideCString(p_utf8, t_wide))
        return false;
    uint32_t t_length = s_wide_length(t_wide);
    char *t_native;
    // One byte per unit is enough: a lone unit gives one character, and a surrogate pair gives one
    // character for its two units.
    if (!ZVMemoryAllocate(size_t(t_length) + 1, t_native))
    {
        ZVMemoryDeallocate(t_wide);
        return false;
    }
    // One "?" for each character the code page lacks, a surrogate pair being one character.
    uint32_t t_out = 0;
    for (uint32_t i = 0; i < t_length; i++)
    {
        unichar_t t_unit = t_wide[i];
        if (t_unit >= 0xD800 && t_unit <= 0xDBFF && i + 1 < t_length && t_wide[i + 1] >= 0xDC00 &&
            t_wide[i + 1] <= 0xDFFF)
        {
            t_native[t_out++] = '?';
            // Together with the loop's own increment this steps over both halves, so the low
            // surrogate does not produce a second "?".
            i++;
            continue;
        }
        char_t t_char;
        t_native[t_out++] = ZVUnicodeMapToNative(t_unit, t_char) ? t_char : '?';
    }
    t_native[t_out] = '\0';
    ZVMemoryDeallocate(t_wide);
    r_native = t_native;
    return true;
}

bool ZVNativeToUTF8CString(const char *p_native, char *&r_utf8)
{
    const char *t_native = p_native != nullptr ? p_native : "";
    uint32_t t_length = uint32_t(strlen(t_native));
    unichar_t *t_wide;
    if (!ZVMemoryAllocate(size_t(t_length) * 2 + 2, t_wide))
        return false;
    // Native text maps one character to one unit, so t_length serves as the unit count below and
    // the wide buffer needs no terminator for the encoder.
    ZVUnicodeMapFromNativeChars(t_native, t_length, t_wide);
    bool t_ok = ZVWideCharsToUTF8CString(t_wide, t_length, r_utf8);
    ZVMemoryDeallocate(t_wide);
    return t_ok;
}

// ---- NUL-terminated texts.

bool ZVCStringCloneChars(const char_t *p_chars, uint32_t p_count, char *&r_copy)
{
    char *t_copy;
    if (!ZVMemoryAllocate(size_t(p_count) + 1, t_copy))
        return false;
    // With a count of zero the source may be null, since memcpy is not called; the result is still
    // an allocated "".
    if (p_count != 0)
        memcpy(t_copy, p_chars, p_count);
    t_copy[p_count] = '\0';
    r_copy = t_copy;
    return true;
}

bool ZVCStringClone(const char *p_text, char *&r_copy)
{
    // Null is a valid input that succeeds with a null copy, so a null r_copy together with true is
    // not an error.
    if (p_text == nullptr)
    {
        r_copy = nullptr;
        return true;
    }
    return ZVCStringCloneChars(p_text, uint32_t(strlen(p_text)), r_copy);
}

char *ZVU_strdup(const char *p_text)
{
    char *t_copy = nullptr;
    // Null in and out of memory both come back as null here; a caller that must tell them apart
    // should use ZVCStringClone.
    if (p_text == nullptr || !ZVCStringClone(p_text, t_copy))
        return nullptr;
    return t_copy;
}

char *ZVU_strndup(const char_t *p_chars, uint32_t p_count)
{
    char *t_copy = nullptr;
    if (!ZVCStringCloneChars(p_chars, p_count, t_copy))
        return nullptr;
    return t_copy;
}

void *ZVMemoryCloneBytes(const void *p_bytes, size_t p_count)
{
    void *t_copy = nullptr;
    if (!ZVMemoryAllocateCopy(p_bytes, p_count, t_copy))
        return nullptr;
    return t_copy;
}

bool ZVCStringAppend(char *&x_text, const char *p_addition)
{
    // x_text must be null or a block from ZVMemoryAllocate, because it is resized in place of
    // being copied. Appending null to null yields an allocated "".
    size_t t_old = x_text != nullptr ? strlen(x_text) : 0;
    size_t t_add = p_addition != nullptr ? strlen(p_addition) : 0;
    char *t_text;
    if (!ZVMemoryReallocate(x_text, t_old + t_add + 1, t_text))
        return false;
    if (t_add != 0)
        memcpy(t_text + t_old, p_addition, t_add);
    t_text[t_old + t_add] = '\0';
    // The caller's pointer changes only after the resize has succeeded, so on failure it still has
    // its old text to use and free.
    x_text = t_text;
    return true;
}

bool ZVCStringFormatV(char *&r_text, const char *p_format, va_list p_args)
{
    va_list t_measure;
    // Formatting runs twice, first to measure and then to write, and each run consumes its
    // argument list. The measuring pass therefore works on a copy and leaves p_args for the
    // second.
    va_copy(t_measure, p_args);
    int t_length = vsnprintf(nullptr, 0, p_format, t_measure);
    va_end(t_measure);
    if (t_length < 0)
        return ZVErrorThrowGeneric(ZVSTR("invalid format"));
    char *t_text;
    // vsnprintf reports the length without the NUL: "%d" with 42 measures 2, so 3 bytes are
    // allocated and the second call is given 3 as its limit.
    if (!ZVMemoryAllocate(size_t(t_length) + 1, t_text))
        return false;
    vsnprintf(t_text, size_t(t_length) + 1, p_format, p_args);
    r_text = t_text;
    return true;
}

bool ZVCStringFormat(char *&r_text, const char *p_format, ...)
{
    va_list t_args;
    va_start(t_args, p_format);
    bool t_ok = ZVCStringFormatV(r_text, p_format, t_args);
    va_end(t_args);
    return t_ok;
}

bool ZVCStringAppendFormat(char *&x_text, const char *p_format, ...)
{
    va_list t_args;
    va_start(t_args, p_format);
    char *t_addition;
    // The addition is built in full before x_text is touched, so the format's arguments may point
    // into x_text itself.
    bool t_ok = ZVCStringFormatV(t_addition, p_format, t_args);
    va_end(t_args);
    if (!t_ok)
        return false;
    t_ok = ZVCStringAppend(x_text, t_addition);
    ZVCStringFree(t_addition);
    return t_ok;
}

void ZVCStringFree(char *p_text)
{
    ZVMemoryDeallocate(p_text);
}

uint32_t ZVCStringLength(const char *p_text)
{
    return p_text != nullptr ? uint32_t(strlen(p_text)) : 0;
}

bool ZVCStringIsEmpty(const char *p_text)
{
    return p_text == nullptr || *p_text == '\0';
}

int ZVU_strncasecmp(const char *p_left, const char *p_right, size_t p_count)
{
    for (size_t i = 0; i < p_count; i++)
    {
        // The cast to unsigned makes characters from 0x80 up sort after ASCII whether or not char
        // is signed on the platform.
        int t_left = uint8_t(ZVU_lower_char(p_left[i]));
        int t_right = uint8_t(ZVU_lower_char(p_right[i]));
        if (t_left != t_right)
            return t_left - t_right;
        // Both characters are equal at this point, so one zero test covers the end of both texts.
        // It also keeps the SIZE_MAX count of ZVU_strcasecmp from running past them.
        if (t_left == 0)
            return 0;
    }
    return 0;
}

int ZVU_strcasecmp(const char *p_left, const char *p_right)
{
    return ZVU_strncasecmp(p_left, p_right, SIZE_MAX);
}

bool ZVCStringIsEqual(const char *p_left, const char *p_right)
{
    return strcmp(p_left, p_right) == 0;
}

bool ZVCStringIsEqualCaseless(const char *p_left, const char *p_right)
{
    return ZVU_strcasecmp(p_left, p_right) == 0;
}

bool ZVCStringIsEqualN(const char *p_left, const char *p_right, size_t p_count)
{
    return strncmp(p_left, p_right, p_count) == 0;
}

bool ZVCStringIsEqualNCaseless(const char *p_left, const char *p_right, size_t p_count)
{
    return ZVU_strncasecmp(p_left, p_right, p_count) == 0;
}

bool ZVCStringIsEqualNullSafe(const char *p_left, const char *p_right)
{
    // Covers two nulls as well as one shared pointer; after the next test both are known to be
    // non-null, which strcmp requires.
    if (p_left == p_right)
        return true;
    if (p_left == nullptr || p_right == nullptr)
        return false;
    return strcmp(p_left, p_right) == 0;
}

bool ZVCStringIsEqualNNullSafe(const char *p_left, const char *p_right, size_t p_count)
{
    if (p_left == p_right)
        return true;
    if (p_left == nullptr || p_right == nullptr)
        return false;
    return strncmp(p_left, p_right, p_count) == 0;
}

bool ZVCStringIsEqualCaselessNullSafe(const char *p_left, const char *p_right)
{
    if (p_left == p_right)
        return true;
    if (p_left == nullptr || p_right == nullptr)
        return false;
    return ZVU_strcasecmp(p_left, p_right) == 0;
}

bool ZVCStringBeginsWith(const char *p_text, const char *p_prefix)
{
    // strncmp stops at the end of the shorter text, so a text shorter than the prefix differs
    // instead of being overrun. An empty prefix matches every text.
    return strncmp(p_text, p_prefix, strlen(p_prefix)) == 0;
}

bool ZVCStringBeginsWithCaseless(const char *p_text, const char *p_prefix)
{
    return ZVU_strncasecmp(p_text, p_prefix, strlen(p_prefix)) == 0;
}

bool ZVCStringEndsWith(const char *p_text, const char *p_suffix)
{
    size_t t_length = strlen(p_text), t_suffix = strlen(p_suffix);
    // The length test comes first because a suffix longer than the text would make the start
    // position wrap below the beginning.
    return t_suffix <= t_length && memcmp(p_text + t_length - t_suffix, p_suffix, t_suffix) == 0;
}

bool ZVCStringEndsWithCaseless(const char *p_text, const char *p_suffix)
{
    size_t t_length = strlen(p_text), t_suffix = strlen(p_suffix);
    return t_suffix <= t_length && ZVU_strncasecmp(p_text + t_length - t_suffix, p_suffix, t_suffix) == 0;
}

bool ZVCStringFirstIndexOf(const char *p_text, char p_char, uint32_t &r_index)
{
    // strchr would find the terminator when asked for NUL, so that case is refused here to keep
    // the answer to characters of the text.
    if (p_text == nullptr || p_char == '\0')
        return false;
    const char *t_found = strchr(p_text, p_char);
    if (t_found == nullptr)
        return false;
    r_index = uint32_t(t_found - p_text);
    return true;
}

bool ZVCStringLastIndexOf(const char *p_text, char p_char, uint32_t &r_index)
{
    if (p_text == nullptr || p_char == '\0')
        return false;
    const char *t_found = strrchr(p_text, p_char);
    if (t_found == nullptr)
        return false;
    r_index = uint32_t(t_found - p_text);
    return true;
}

bool ZVCStringFirstIndexOfString(const char *p_text, const char *p_needle, uint32_t &r_index)
{
    if (p_text == nullptr || p_needle == nullptr)
        return false;
    // An empty needle is found at index 0, whereas ZVCStringLastIndexOfString finds it at the
    // text's full length.
    const char *t_found = strstr(p_text, p_needle);
    if (t_found == nullptr)
        return false;
    r_index = uint32_t(t_found - p_text);
    return true;
}

bool ZVCStringLastIndexOfString(const char *p_text, const char *p_needle, uint32_t &r_index)
{
    if (p_text == nullptr || p_needle == nullptr)
        return false;
    size_t t_length = strlen(p_text), t_needle = strlen(p_needle);
    if (t_needle > t_length)
        return false;
    // Counts down from the last position where the needle still fits, with the decrement inside
    // the test so that index 0 is tried and the unsigned counter ends the loop cleanly. For
    // "abcabc" and "bc" it starts at 6 - 2 + 1 = 5, and the first try at 4 matches.
    for (size_t i = t_length - t_needle + 1; i-- > 0;)
        if (memcmp(p_text + i, p_needle, t_needle) == 0)
        {
            r_index = uint32_t(i);
            return true;
        }
    return false;
}

bool ZVCStringContains(const char *p_text, const char *p_needle)
{
    uint32_t t_index;
    return ZVCStringFirstIndexOfString(p_text, p_needle, t_index);
}

bool ZVCStringIsAllDigits(const char *p_text)
{
    if (p_text == nullptr)
        return false;
    for (; *p_text != '\0'; p_text++)
        if (*p_text < '0' || *p_text > '9')
            return false;
    return true;
}

void ZVCStringArrayFree(char **p_texts, uint32_t p_count)
{
    if (p_texts == nullptr)
        return;
    // The texts are freed before the array that holds them, and p_count must be the count returned
    // along with it.
    for (uint32_t i = 0; i < p_count; i++)
        ZVCStringFree(p_texts[i]);
    ZVMemoryDeleteArray(p_texts);
}

// Appends a new copy of the characters to a growing array of texts; frees nothing on failure.
static bool s_push_piece(char **&x_pieces, uint32_t &x_count, const char *p_chars, size_t p_length)
{
    // The copy is made before the array grows, so a failed copy leaves the array untouched, and a
    // failed resize has just this one piece to release.
    char *t_piece;
    if (!ZVCStringCloneChars(p_chars, uint32_t(p_length), t_piece))
        return false;
    uint32_t t_count = x_count;
    if (!ZVMemoryResizeArray(t_count + 1, x_pieces, t_count))
    {
        ZVCStringFree(t_piece);
        return false;
    }
    // x_count is raised once the new slot is filled, so at any failure it covers filled slots
    // alone and the caller can pass the pair to ZVCStringArrayFree.
    x_pieces[x_count] = t_piece;
    x_count = t_count;
    return true;
}

// Gives one piece more than there are delimiters: "a,,b" gives "a", "" and "b", "a," gives "a" and
// "", and "" gives a single empty piece. The outputs are set together at the end, so a failure
// leaves them as they were.
bool ZVCStringSplit(const char *p_text, char p_delimiter, char **&r_pieces, uint32_t &r_count)
{
    char **t_pieces = nullptr;
    uint32_t t_count = 0;
    if (p_text != nullptr)
    {
        const char *t_start = p_text;
        for (;;)
        {
            const char *t_end = strchr(t_start, p_delimiter);
            // Without a further delimiter the rest of the text is the last piece. A NUL delimiter
            // makes the whole text one piece.
            if (p_delimiter == '\0' || t_end == nullptr)
                t_end = t_start + strlen(t_start);
            if (!s_push_piece(t_pieces, t_count, t_start, size_t(t_end - t_start)))
            {
                ZVCStringArrayFree(t_pieces, t_count);
                return false;
            }
            // The test comes after the push, so the piece following a trailing delimiter is still
            // recorded.
            if (*t_end == '\0')
                break;
            t_start = t_end + 1;
        }
    }
    r_pieces = t_pieces;
    r_count = t_count;
    return true;
}

bool ZVCStringJoin(char *const *p_texts, uint32_t p_count, char p_delimiter, char *&r_text)
{
    size_t t_length = 0;
    // Each text after the first adds one for its delimiter. "a", null and "b" measure 1 + 1 + 2 =
    // 4, matching the "a,,b" written below; both loops must count null texts alike or the buffer
    // size would be off.
    for (uint32_t i = 0; i < p_count; i++)
        t_length += (p_texts[i] != nullptr ? strlen(p_texts[i]) : 0) + (i != 0 ? 1 : 0);
    char *t_text;
    if (!ZVMemoryAllocate(t_length + 1, t_text))
        return false;
    size_t t_at = 0;
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (i != 0)
            t_text[t_at++] = p_delimiter;
        if (p_texts[i] != nullptr)
        {
            size_t t_piece = strlen(p_texts[i]);
            memcpy(t_text + t_at, p_texts[i], t_piece);
            t_at += t_piece;
        }
    }
    t_text[t_at] = '\0';
    r_text = t_text;
    return true;
}

bool ZVCStringSplitWords(const char *p_text, char **&r_words, uint32_t &r_count)
{
    char **t_words = nullptr;
    uint32_t t_count = 0;
    if (p_text != nullptr)
    {
        const char *t_at = p_text;
        for (;;)
        {
            // Runs of spaces are skipped as one, so no empty words arise from them. Other white
            // space, such as a tab, is part of a word.
            while (*t_at == ' ')
                t_at++;
            if (*t_at == '\0')
                break;
            const char *t_end;
            // A quote matters at the start of a word only: say "hi there" gives two words, while
            // a"b c" splits at its space into a"b and c".
            if (*t_at == '"')
            {
                const char *t_close = strchr(t_at + 1, '"');
                // An unclosed quote takes the rest of the text. After a closing quote the word
                // ends at once, so characters that follow directly begin a new word.
                t_end = t_close != nullptr ? t_close + 1 : t_at + strlen(t_at);
            }
            else
            {
                t_end = strchr(t_at, ' ');
                if (t_end == nullptr)
                    t_end = t_at + strlen(t_at);
            }
            if (!s_push_piece(t_words, t_count, t_at, size_t(t_end - t_at)))
            {
                ZVCStringArrayFree(t_words, t_count);
                return false;
            }
            t_at = t_end;
        }
    }
    r_words = t_words;
    r_count = t_count;
    return true;
}

// ---- Counted strings.

bool ZVCountedStringToCString(const ZVCountedString &p_string, char *&r_text)
{
    // NULs inside the counted text are copied too, so C string functions will see the result end
    // at the first of them.
    return ZVCStringCloneChars(p_string.chars, p_string.length, r_text);
}

bool ZVCountedStringIsEqual(const ZVCountedString &p_left, const ZVCountedString &p_right)
{
    return p_left.length == p_right.length &&
           (p_left.length == 0 || memcmp(p_left.chars, p_right.chars, p_left.length) == 0);
}

bool ZVCountedStringIsEqualCaseless(const ZVCountedString &p_left, const ZVCountedString &p_right)
{
    if (p_left.length != p_right.length)
        return false;
    // One shared pointer proves equality only because the lengths were found equal above.
    if (p_left.chars == p_right.chars || p_left.length == 0)
        return true;
    // Counted texts may hold NULs: compare every character rather than stopping at one.
    for (uint32_t i = 0; i < p_left.length; i++)
        if (ZVU_lower_char(p_left.chars[i]) != ZVU_lower_char(p_right.chars[i]))
            return false;
    return true;
}

bool ZVCountedStringDiffersCaseless(const ZVCountedString &p_left, const ZVCountedString &p_right)
{
    return !ZVCountedStringIsEqualCaseless(p_left, p_right);
}

bool ZVCountedFindChar(const char_t *&x_cursor, uint32_t &x_remaining, uint32_t p_char, bool p_wide)
{
    for (uint32_t i = 0; i < x_remaining; i++)
    {
        uint32_t t_unit;
        if (p_wide)
        {
            unichar_t t_wide;
            // Copied byte by byte because the cursor is a character pointer and may sit at an odd
            // address, where a direct 16-bit read need not be allowed.
            memcpy(&t_wide, x_cursor + size_t(i) * 2, 2);
            t_unit = t_wide;
        }
        else
            t_unit = uint8_t(x_cursor[i]);
        if (t_unit == p_char)
        {
            // The cursor stops on the match, not after it: finding "c" in "abcabc" moves it by 2
            // and leaves 4 units, the "c" included. To look for the next one, the caller must
            // first step over this unit.
            x_cursor += size_t(i) * (p_wide ? 2 : 1);
            x_remaining -= i;
            return true;
        }
    }
    return false;
}

// ---- Singly linked lists.

void ZVSimpleListAppend(ZVSimpleListNode *&x_list, ZVSimpleListNode *p_node)
{
    // The node's old link is overwritten, so it must not be in a list at this point.
    p_node->next = nullptr;
    // Walking the links rather than the nodes makes an empty list no special case, as the first
    // link is the list variable itself. The cost grows with the list's length, while
    // ZVSimpleListPush takes constant time.
    ZVSimpleListNode **t_link = &x_list;
    while (*t_link != nullptr)
        t_link = &(*t_link)->next;
    *t_link = p_node;
}

void ZVSimpleListPush(ZVSimpleListNode *&x_list, ZVSimpleListNode *p_node)
{
    p_node->next = x_list;
    x_list = p_node;
}

ZVSimpleListNode *ZVSimpleListPop(ZVSimpleListNode *&x_list)
{
    ZVSimpleListNode *t_node = x_list;
    x_list = t_node->next;
    // Cutting the link means the caller gets a lone node, not one that still leads into the list.
    t_node->next = nullptr;
    return t_node;
}

void ZVSimpleListRemove(ZVSimpleListNode *&x_list, ZVSimpleListNode *p_node)
{
    // A node that is not in the list leaves both the list and the node unchanged. Removing the
    // first node updates x_list through the same link pointer, and the node itself is not freed.
    for (ZVSimpleListNode **t_link = &x_list; *t_link != nullptr; t_link = &(*t_link)->next)
        if (*t_link == p_node)
        {
            *t_link = p_node->next;
            p_node->next = nullptr;
            return;
        }
}

// ---- Host-order byte buffers.

bool ZVByteBufferAppend(ZVLegacyByteBuffer &x_buffer, const void *p_bytes, uint32_t p_count)
{
    // Checked by subtraction, since adding first could wrap to a small number and pass the
    // capacity test with too little memory.
    if (p_count > UINT32_MAX - x_buffer.length)
        return ZVErrorThrowOutOfMemory();
    uint32_t t_needed = x_buffer.length + p_count;
    if (t_needed > x_buffer.capacity || x_buffer.memory == nullptr)
    {
        byte_t *t_memory;
        // The fields are updated after the resize succeeds, so a failed append leaves the buffer
        // with its former contents and length.
        if (!ZVMemoryReallocate(x_buffer.memory, t_needed, t_memory))
            return false;
        x_buffer.memory = t_memory;
        x_buffer.capacity = t_needed;
    }
    if (p_count != 0)
        memcpy(x_buffer.memory + x_buffer.length, p_bytes, p_count);
    x_buffer.length = t_needed;
    return true;
}

bool ZVByteBufferAppendUInt32(ZVLegacyByteBuffer &x_buffer, uint32_t p_value)
{
    // The value's four bytes are stored as they lie in memory, so the buffer can be read back only
    // on a machine with the same byte order.
    return ZVByteBufferAppend(x_buffer, &p_value, 4);
}

bool ZVByteBufferAppendBlock(ZVLegacyByteBuffer &x_buffer, const void *p_bytes, uint32_t p_count)
{
    uint32_t t_old_length = x_buffer.length;
    if (!ZVByteBufferAppendUInt32(x_buffer, p_count))
        return false;
    if (!ZVByteBufferAppend(x_buffer, p_bytes, p_count))
    {
        // Takes back the length word already written, so a failed block leaves no header without
        // its bytes. The capacity may stay larger, which is harmless.
        x_buffer.length = t_old_length;
        return false;
    }
    return true;
}

void ZVByteBufferFree(ZVLegacyByteBuffer &x_buffer)
{
    ZVMemoryDeallocate(x_buffer.memory);
    // Resetting the fields lets the same buffer be appended to again from empty.
    x_buffer = ZVLegacyByteBuffer{};
}

bool ZVByteBufferRead(const byte_t *p_buffer, uint32_t p_length, uint32_t &x_offset, void *r_bytes,
                      uint32_t p_count)
{
    // The offset is tested first so that the subtraction cannot wrap. With length 10 and offset 8,
    // a read of 4 finds 2 bytes left and fails with the offset still 8.
    if (x_offset > p_length || p_length - x_offset < p_count)
        return false;
    if (p_count != 0)
        memcpy(r_bytes, p_buffer + x_offset, p_count);
    x_offset += p_count;
    return true;
}

bool ZVByteBufferReadUInt32(const byte_t *p_buffer, uint32_t p_length, uint32_t &x_offset, uint32_t &r_value)
{
    return ZVByteBufferRead(p_buffer, p_length, x_offset, &r_value, 4);
}

bool ZVByteBufferReadBlock(const byte_t *p_buffer, uint32_t p_length, uint32_t &x_offset, byte_t *&x_bytes,
                           uint32_t p_size, uint32_t &r_count)
{
    // Reading goes through a local offset that is stored back at the end, so a failure after the
    // length word does not leave the caller halfway into the block.
    uint32_t t_offset = x_offset;
    uint32_t t_count;
    if (!ZVByteBufferReadUInt32(p_buffer, p_length, t_offset, t_count))
        return false;
    // The length is outside data: it must fit in what is left before anything is allocated for it.
    if (p_length - t_offset < t_count)
        return false;
    if (t_count != 0)
    {
        byte_t *t_bytes = x_bytes;
        // The caller can compare x_bytes before and after to learn whether a new block was made;
        // its own block is not freed here.
        if (t_bytes == nullptr || p_size < t_count)
        {
            if (!ZVMemoryAllocate(t_count, t_bytes))
                return false;
        }
        memcpy(t_bytes, p_buffer + t_offset, t_count);
        x_bytes = t_bytes;
    }
    // For a length word of 3 at offset 0 in a 7-byte buffer, t_offset is 4, the 3 bytes left are
    // enough, and the offset ends at 7. A zero length still moves past its word and leaves x_bytes
    // alone.
    x_offset = t_offset + t_count;
    r_count = t_count;
    return true;
}

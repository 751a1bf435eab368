// Arrays in the older conventions: sequence tests, joining, and the two stack-file encodings, the flat
// legacy form and the tagged form with nested arrays. Both encodings are big-endian.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/objects/cipher_services.h"
#include "engine/objects/legacy_helpers.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/stream.h"
#include "foundation/string.h"

// ---- The stack-key state of the stack-file layer: the cipher service's key and its encrypted flag.

bool ZVIOHasStackKey()
{
    // key_set points to the service's own flag, so it is read afresh at each call. This tells
    // whether a key exists, which is separate from the encrypted flag below; s_decipher needs
    // both.
    return *g_zv_cipher_services->key_set;
}

bool ZVIOGetStackKeyFlag()
{
    return g_zv_cipher_services->is_encrypted();
}

// The flag is shared state of the cipher service and stays as set after the call. Code that
// changes it for one array, as ZVArrayReadLegacy does, has to put the earlier value back.
void ZVIOSetStackKeyFlag(bool p_flag)
{
    g_zv_cipher_services->set_encrypted(p_flag);
}

// ---- Sequences.

// The integer a key stands for. A key longer than one character that starts with "0" is text ("01" is
// not 1); so is one that does not fit 32 bits.
static bool s_key_integer(ZVNameRef p_key, int32_t &r_value)
{
    ZVStringRef t_string = ZVNameGetString(p_key);
    uint32_t t_length = ZVStringGetLength(t_string);
    if (t_length == 0 || (t_length > 1 && ZVStringGetCharAtIndex(t_string, 0) == u'0'))
        return false;
    // A number already held with the string saves the conversion. The text checks above still come
    // first, so "01" is refused even when it has a cached value.
    double t_cached;
    if (ZVStringGetNumericValue(t_string, t_cached))
    {
        // The limits lie one outside the 32-bit range and the test is negated, so a NaN fails too
        // and the cast below gets no value it cannot represent.
        if (!(t_cached > -2147483649.0 && t_cached < 2147483648.0))
            return false;
        r_value = int32_t(t_cached);
        return true;
    }
    // Text that strtol would stop at straight away is no integer: most keys are words, and that is
    // settled on their first character without converting them.
    unichar_t t_first = ZVStringGetCharAtIndex(t_string, 0);
    // Digits, signs and the white space that strtol skips go on to the conversion. So does a first
    // character of 0x80 or above, which this test does not judge.
    if (t_first < 0x80 && !(t_first >= u'0' && t_first <= u'9') && t_first != u'+' && t_first != u'-' &&
        t_first != u' ' && !(t_first >= u'\t' && t_first <= u'\r'))
        return false;
    long t_value;
    // long may be wider than 32 bits, so the range is checked before the value is narrowed.
    if (!ZVU_string_to_long(t_string, t_value) || t_value < INT32_MIN || t_value > INT32_MAX)
        return false;
    // Kept with the string, so that the next test of the same key takes the short way above.
    ZVStringSetNumericValue(t_string, double(t_value));
    r_value = int32_t(t_value);
    return true;
}

// Whether every key is an integer by the reading given and the integers fill a run from the smallest.
static bool s_keys_fill_run(ZVArrayRef p_array, bool (*p_integer)(ZVNameRef, int32_t &), int32_t &r_first)
{
    // An empty array is no run. In this and every other false result r_first is left untouched, so
    // callers may read it only after true.
    uint32_t t_count = ZVArrayGetCount(p_array);
    if (t_count == 0)
        return false;
    // The extremes are held in 64 bits because the span of two 32-bit integers can exceed 32 bits:
    // from -2147483648 to 2147483647 it is 4294967296.
    int64_t t_min = INT64_MAX, t_max = INT64_MIN;
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_value;
    while (ZVArrayIterate(p_array, t_position, t_key, t_value))
    {
        int32_t t_index;
        if (!p_integer(t_key, t_index))
            return false;
        if (t_index < t_min)
            t_min = t_index;
        if (t_index > t_max)
            t_max = t_index;
    }
    // Order does not matter, only the span: keys 5, 3 and 4 give 5 - 3 + 1 = 3, the count, so
    // r_first is 3. Keys 3, 4 and 6 give 4 against a count of 3 and fail. The comparison relies on
    // the integers being distinct.
    if (t_max - t_min + 1 != int64_t(t_count))
        return false;
    r_first = int32_t(t_min);
    return true;
}

// Uses the looser reading of keys, by which "+1" counts as 1. A caller that goes on to fetch
// elements by index needs ZVArrayIsIndexRun instead.
bool ZVArrayIsContiguous(ZVArrayRef p_array, int32_t &r_first)
{
    return s_keys_fill_run(p_array, s_key_integer, r_first);
}

// Keys 1, 2, 3 form a sequence; keys 0, 1, 2 or 2, 3, 4 are contiguous but do not. An empty array
// is not a sequence.
bool ZVArrayIsSequence(ZVArrayRef p_array)
{
    int32_t t_first;
    return ZVArrayIsContiguous(p_array, t_first) && t_first == 1;
}

// The integer a key is the index name of: the name that fetching that index looks for is the key itself.
// A key such as "+1" reads as 1 but is no index name, so fetching index 1 would not find it.
static bool s_key_index(ZVNameRef p_key, int32_t &r_value)
{
    // The reading has to come first, since the lookup uses the r_value it sets. Names are compared
    // by reference, not by text. r_value may have been set even when the result is false.
    return s_key_integer(p_key, r_value) && ZVNameLookupIndex(r_value) == p_key;
}

bool ZVArrayIsIndexRun(ZVArrayRef p_array, int32_t &r_first)
{
    // Index names are distinct texts of distinct integers, so filling the run means every one is there.
    return s_keys_fill_run(p_array, s_key_index, r_first);
}

// When this holds, fetching the indices 1 up to the count finds every element, with no other keys
// left over.
bool ZVArrayIsIndexSequence(ZVArrayRef p_array)
{
    int32_t t_first;
    return ZVArrayIsIndexRun(p_array, t_first) && t_first == 1;
}

// The values are joined in the order ZVArrayIterate gives them; the keys are neither used nor
// sorted, so callers must not expect index order from this.
bool ZVArrayJoin(ZVArrayRef p_array, char_t p_delimiter, ZVStringRef &r_string)
{
    ZVListRef t_list;
    if (!ZVListCreateMutable(p_delimiter, t_list))
        return false;
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_value;
    while (ZVArrayIterate(p_array, t_position, t_key, t_value))
        if (!ZVListAppend(t_list, t_value))
        {
            ZVValueRelease(t_list);
            return false;
        }
    // The call takes over the list only when it succeeds, so on failure it is still ours to
    // release.
    if (!ZVListCopyAsStringAndRelease(t_list, r_string))
    {
        ZVValueRelease(t_list);
        return false;
    }
    return true;
}

// Looks only at the array's own values and stops at the first array found; an empty nested array
// counts as well.
bool ZVArrayHasNestedArray(ZVArrayRef p_array)
{
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_value;
    while (ZVArrayIterate(p_array, t_position, t_key, t_value))
        if (ZVValueIsArray(t_value))
            return true;
    return false;
}

// ---- Stream helpers.

static const char_t *s_native(ZVStringRef p_string, uint32_t &r_length)
{
    const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(p_string, r_length);
    // Pointer and length are kept in step: a null pointer comes with length 0, so callers can pass
    // the pair on without a test of their own.
    if (t_chars == nullptr)
        r_length = 0;
    return t_chars;
}

// A count of 0 succeeds without reaching the stream, so the null pointer s_native may give for an
// empty string is never handed to it.
static bool s_write(ZVStreamRef p_stream, const void *p_bytes, size_t p_count)
{
    return p_count == 0 || ZVStreamWrite(p_stream, p_bytes, p_count);
}

// Reads count bytes of outside data into a new block. When the stream can say how much it holds, a count
// beyond that fails before anything is allocated; otherwise the block grows as bytes arrive, so that a
// corrupt length cannot make it allocate more than the stream really has.
static bool s_read_block(ZVStreamRef p_stream, uint32_t p_count, char_t *&r_chars)
{
    size_t t_available;
    if (ZVStreamGetAvailableForRead(p_stream, t_available) && t_available < p_count)
        return false;
    char_t *t_chars = nullptr;
    uint32_t t_have = 0;
    // The second condition makes the loop run once for a count of 0, so that even an empty text
    // gets a block with room for its NUL, and r_chars is never null on success.
    while (t_have < p_count || t_chars == nullptr)
    {
        // At most 65536 bytes are asked for at a time. A count of 100000 takes two turns, of 65536
        // and 34464 bytes, with blocks of 65537 and 100001 bytes.
        uint32_t t_step = p_count - t_have < 65536 ? p_count - t_have : 65536;
        char_t *t_grown;
        // The extra byte is for the NUL. The sum is made in size_t because p_count may be as large
        // as 0xFFFFFFFF, where 32 bits would wrap to 0.
        if (!ZVMemoryReallocate(t_chars, size_t(t_have) + t_step + 1, t_grown))
        {
            ZVMemoryDeallocate(t_chars);
            return false;
        }
        t_chars = t_grown;
        if (t_step != 0 && !ZVStreamRead(p_stream, t_chars + t_have, t_step))
        {
            ZVMemoryDeallocate(t_chars);
            return false;
        }
        t_have += t_step;
    }
    t_chars[p_count] = '\0';
    // The block now belongs to the caller. Its NUL is not part of p_count.
    r_chars = t_chars;
    return true;
}

static bool s_name_from_chars(char_t *p_chars, uint32_t p_count, ZVNameRef &r_name)
{
    return ZVNameCreateWithNativeChars(p_chars, p_count, r_name);
}

// ---- The flat legacy form.

static constexpr uint32_t kZVLegacyLongValues = 0x40000000u;
// The top two bits of the header are flags and the lower 30 the count: 0xC0000003 announces three
// elements, with 32-bit value lengths and enciphered characters.
static constexpr uint32_t kZVLegacyEnciphered = 0x80000000u;
static constexpr uint32_t kZVLegacyCountMask = 0x3FFFFFFFu;

// The length of a value's legacy text, without making it where that is cheap.
static bool s_legacy_text_length(ZVValueRef p_value, uint64_t &r_length)
{
    // A null pointer is treated like the null value.
    switch (p_value != nullptr ? ZVValueGetTypeCode(p_value) : kZVValueTypeCodeNull)
    {
        case kZVValueTypeCodeString: r_length = ZVStringGetLength(static_cast<ZVStringRef>(p_value)); return true;
        case kZVValueTypeCodeName:
            r_length = ZVStringGetLength(ZVNameGetString(static_cast<ZVNameRef>(p_value)));
            return true;
        case kZVValueTypeCodeData: r_length = ZVDataGetLength(static_cast<ZVDataRef>(p_value)); return true;
        case kZVValueTypeCodeNull:
        case kZVValueTypeCodeBoolean:
        // The 0 is not the real length of these texts. It suffices because ZVArrayWriteLegacy only
        // compares the result with its limits, and takes the length it writes from the text
        // itself.
        case kZVValueTypeCodeNumber: r_length = 0; return true;
        default: {
            ZVStringRef t_text;
            // For the other types the text has to be made to be measured; it is released here and
            // made again when the element is written.
            if (!ZVValueCopyAsLegacyString(p_value, t_text))
                return false;
            r_length = ZVStringGetLength(t_text);
            ZVValueRelease(t_text);
            return true;
        }
    }
}

// Works in two passes over the array, one to check and count, one to write. Both must skip the
// same elements, or the count in the header would not match what follows it.
ZVIOStatus ZVArrayWriteLegacy(ZVArrayRef p_array, ZVStreamRef p_stream)
{
    // Everything that could make an element unwritable is found before the first byte goes out: the
    // header announces a count, and a reader cannot resynchronise after an element that is missing.
    uint32_t t_count = 0;
    bool t_long_values = false;
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_value;
    while (ZVArrayIterate(p_array, t_position, t_key, t_value))
    {
        // Nested arrays have no place in this form. They are left out without an error and not
        // counted; the tagged form with p_arrays_only can carry them.
        if (ZVValueIsArray(t_value))
            continue;
        // The key's length byte counts its NUL, so a key holds at most 254 characters.
        if (ZVStringGetLength(ZVNameGetString(t_key)) > 254)
            return kZVIOStatusError;
        uint64_t t_length;
        if (!s_legacy_text_length(t_value, t_length) || t_length > 0xFFFFFFFFu)
            return kZVIOStatusError;
        // The width is chosen once for the whole array: a single text of 70000 characters makes
        // every value's length four bytes instead of two.
        if (t_length > 65535)
            t_long_values = true;
        t_count++;
    }
    if (t_count > kZVLegacyCountMask)
        return kZVIOStatusError;

    // The enciphered bit follows from a key being set, not from the service's encrypted flag.
    uint32_t t_header = t_count | (t_long_values ? kZVLegacyLongValues : 0) |
                        (ZVIOHasStackKey() ? kZVLegacyEnciphered : 0);
    if (!ZVStreamWriteUInt32(p_stream, t_header))
        return kZVIOStatusError;

    // The iteration starts over for the writing pass.
    t_position = 0;
    while (ZVArrayIterate(p_array, t_position, t_key, t_value))
    {
        if (ZVValueIsArray(t_value))
            continue;
        uint32_t t_key_length;
        const char_t *t_key_chars = s_native(ZVNameGetString(t_key), t_key_length);
        // The characters are enciphered while a stack key is set; the terminator never is.
        if (!ZVStreamWriteUInt8(p_stream, uint8_t(t_key_length + 1)) ||
            g_zv_cipher_services->write(t_key_chars, t_key_length, p_stream) != kZVIOStatusNormal ||
            !ZVStreamWriteUInt8(p_stream, 0))
            return kZVIOStatusError;

        // Released at the end of each turn, and on the early returns below as well.
        ZVAutoRelease<ZVStringRef> t_text;
        if (!ZVValueCopyAsLegacyString(t_value, t_text.Out()))
            return kZVIOStatusError;
        uint32_t t_text_length;
        const char_t *t_text_chars = s_native(t_text, t_text_length);
        // The two-byte form is used only when the first pass found no length above 65535, which is
        // what makes the narrowing cast acceptable.
        bool t_ok = t_long_values ? ZVStreamWriteUInt32(p_stream, t_text_length)
                                  : ZVStreamWriteUInt16(p_stream, uint16_t(t_text_length));
        if (!t_ok || g_zv_cipher_services->write(t_text_chars, t_text_length, p_stream) != kZVIOStatusNormal)
            return kZVIOStatusError;
    }
    return kZVIOStatusNormal;
}

// The characters of a counted string as they were stored while the array's strings are enciphered (the
// header's bit 31) and a stack key is set; the stack-file string reader does the same.
static void s_decipher(char_t *x_chars, uint32_t p_count)
{
    // The characters are changed in place. is_encrypted answers for the array being read, since
    // ZVArrayReadLegacy sets the flag from the header before any element is read.
    if (p_count != 0 && *g_zv_cipher_services->key_set && g_zv_cipher_services->is_encrypted())
        g_zv_cipher_services->decipher(reinterpret_cast<byte_t *>(x_chars), p_count);
}

// Every value comes back as a string, whatever type it had when written. On failure the elements
// stored so far stay in p_array.
static ZVIOStatus s_read_legacy_elements(ZVArrayRef p_array, ZVStreamRef p_stream, uint32_t p_count,
                                         bool p_long_values)
{
    for (uint32_t i = 0; i < p_count; i++)
    {
        // One byte gives at most 255, so the key always fits the 256-byte buffer and needs no
        // further check.
        uint8_t t_key_size;
        char_t t_key_chars[256];
        if (!ZVStreamReadUInt8(p_stream, t_key_size) ||
            (t_key_size != 0 && !ZVStreamRead(p_stream, t_key_chars, t_key_size)))
            return kZVIOStatusError;
        // The length counts the terminating NUL, which is stored plain.
        uint32_t t_key_length = t_key_size != 0 && t_key_chars[t_key_size - 1] == '\0' ? t_key_size - 1u : t_key_size;
        // The last byte is left out as the plain terminator: a size of 5 deciphers 4 characters.
        // Without the test, a size of 0 would wrap to 4294967295.
        s_decipher(t_key_chars, t_key_size != 0 ? t_key_size - 1u : 0);
        ZVAutoRelease<ZVNameRef> t_key;
        if (!s_name_from_chars(t_key_chars, t_key_length, t_key.Out()))
            return kZVIOStatusError;

        uint32_t t_length;
        if (p_long_values)
        {
            if (!ZVStreamReadUInt32(p_stream, t_length))
                return kZVIOStatusError;
        }
        else
        {
            uint16_t t_short;
            if (!ZVStreamReadUInt16(p_stream, t_short))
                return kZVIOStatusError;
            t_length = t_short;
        }
        char_t *t_chars;
        if (!s_read_block(p_stream, t_length, t_chars))
            return kZVIOStatusError;
        s_decipher(t_chars, t_length);
        ZVAutoRelease<ZVStringRef> t_string;
        // On success the string owns the block; on failure it is still ours and is freed here.
        if (!ZVStringCreateWithNativeCharsAndRelease(t_chars, t_length, t_string.Out()))
        {
            ZVMemoryDeallocate(t_chars);
            return kZVIOStatusError;
        }
        if (!ZVArrayStoreValue(p_array, true, t_key, t_string))
            return kZVIOStatusError;
    }
    return kZVIOStatusNormal;
}

ZVIOStatus ZVArrayReadLegacy(ZVArrayRef p_array, ZVStreamRef p_stream)
{
    uint32_t t_header;
    if (!ZVStreamReadUInt32(p_stream, t_header))
        return kZVIOStatusError;
    // The flag is saved before it is changed, and put back below whether or not the elements could
    // be read, so that this array's setting does not reach later strings of the stack file.
    // Nothing may return between the two.
    bool t_previous = ZVIOGetStackKeyFlag();
    ZVIOSetStackKeyFlag((t_header & kZVLegacyEnciphered) != 0);
    ZVIOStatus t_status = s_read_legacy_elements(p_array, p_stream, t_header & kZVLegacyCountMask,
                                                 (t_header & kZVLegacyLongValues) != 0);
    ZVIOSetStackKeyFlag(t_previous);
    return t_status;
}

// ---- The tagged form.

enum : uint8_t
{
    kZVTaggedEnd = 0,
    // Written for a null value, but read back as the empty string.
    kZVTaggedEmpty = 1,
    kZVTaggedText = 2,
    kZVTaggedNumber = 3,
    // Only read, never written here; the reader treats it exactly as kZVTaggedNumber.
    kZVTaggedNumberOld = 4,
    kZVTaggedArray = 5,
};

// Declared ahead because measuring an element and measuring an array call each other for nested
// arrays.
static uint32_t s_measure_elements(ZVArrayRef p_array, bool p_arrays_only, bool &r_any);

// The bytes one element takes, its type byte included.
static uint32_t s_measure_element(ZVNameRef p_key, ZVValueRef p_value)
{
    uint32_t t_key = ZVStringGetLength(ZVNameGetString(p_key));
    // These sums must agree with what s_write_tagged_element puts out, since they become the size
    // field. Every element has six fixed bytes: the type, four of size and the key's NUL. A text
    // adds four of length and its characters, so the key "ab" with true takes 2 + 6 + 4 + 4 = 16.
    switch (p_value != nullptr ? ZVValueGetTypeCode(p_value) : kZVValueTypeCodeNull)
    {
        case kZVValueTypeCodeBoolean: return t_key + (p_value == kZVTrue ? 14 : 15);
        // The six fixed bytes and an eight-byte double.
        case kZVValueTypeCodeNumber: return t_key + 14;
        case kZVValueTypeCodeName:
            return t_key + 10 + ZVStringGetLength(ZVNameGetString(static_cast<ZVNameRef>(p_value)));
        case kZVValueTypeCodeString: return t_key + 10 + ZVStringGetLength(static_cast<ZVStringRef>(p_value));
        case kZVValueTypeCodeData: return t_key + 10 + ZVDataGetLength(static_cast<ZVDataRef>(p_value));
        case kZVValueTypeCodeArray: {
            ZVArrayRef t_array = static_cast<ZVArrayRef>(p_value);
            // An empty array is written as an empty text, so it takes the ten bytes of one.
            if (ZVArrayIsEmpty(t_array))
                return t_key + 10;
            bool t_any;
            // Eleven is the six fixed bytes, four for the nested count and one for the end tag. If
            // "a" holds an array whose only element is a number under "b", that is 1 + 11 + 15 =
            // 27.
            return t_key + 11 + s_measure_elements(t_array, false, t_any);
        }
        default: return t_key + 6;
    }
}

static uint32_t s_measure_elements(ZVArrayRef p_array, bool p_arrays_only, bool &r_any)
{
    uint32_t t_total = 0;
    // Tells the caller whether any element passed the filter, set even if the array turns out to
    // be empty.
    r_any = false;
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_value;
    while (ZVArrayIterate(p_array, t_position, t_key, t_value))
    {
        if (p_arrays_only && !ZVValueIsArray(t_value))
            continue;
        r_any = true;
        t_total += s_measure_element(t_key, t_value);
    }
    return t_total;
}

uint32_t ZVArrayMeasureTagged(ZVArrayRef p_array, bool p_arrays_only)
{
    bool t_any;
    uint32_t t_total = s_measure_elements(p_array, p_arrays_only, t_any);
    // With p_arrays_only, 0 means there is no nested array to write. Without it, even an empty
    // array takes 5 bytes.
    if (p_arrays_only && !t_any)
        return 0;
    // The four bytes of the count and the end tag.
    return t_total + 5;
}

// The length goes before the characters and no NUL follows, so these texts, unlike keys, may
// contain one.
static bool s_write_tagged_text(ZVStreamRef p_stream, const char_t *p_chars, uint32_t p_length)
{
    return ZVStreamWriteUInt32(p_stream, p_length) && s_write(p_stream, p_chars, p_length);
}

static ZVIOStatus s_write_tagged(ZVArrayRef p_array, bool p_arrays_only, ZVStreamRef p_stream);

static ZVIOStatus s_write_tagged_element(ZVNameRef p_key, ZVValueRef p_value, ZVStreamRef p_stream)
{
    ZVValueTypeCode t_code = p_value != nullptr ? ZVValueGetTypeCode(p_value) : kZVValueTypeCodeNull;
    uint8_t t_type;
    switch (t_code)
    {
        case kZVValueTypeCodeNull: t_type = kZVTaggedEmpty; break;
        case kZVValueTypeCodeNumber: t_type = kZVTaggedNumber; break;
        case kZVValueTypeCodeBoolean:
        case kZVValueTypeCodeName:
        case kZVValueTypeCodeString:
        case kZVValueTypeCodeData: t_type = kZVTaggedText; break;
        case kZVValueTypeCodeArray:
            // An empty array loses its type this way: it is read back as an empty string.
            t_type = ZVArrayIsEmpty(static_cast<ZVArrayRef>(p_value)) ? kZVTaggedText : kZVTaggedArray;
            break;
        // A type with no tag is refused before any byte of its element is written, though earlier
        // elements are already in the stream by then.
        default: return kZVIOStatusError;
    }

    uint32_t t_key_length;
    const char_t *t_key_chars = s_native(ZVNameGetString(p_key), t_key_length);
    // The key ends at its NUL: one inside it would make the reader take the rest of it for the value.
    if (t_key_length != 0 && memchr(t_key_chars, '\0', t_key_length) != nullptr)
        return kZVIOStatusError;

    // The size leaves out the type byte but includes its own four bytes: an element measured as 16
    // is written with 15.
    if (!ZVStreamWriteUInt8(p_stream, t_type) ||
        !ZVStreamWriteUInt32(p_stream, s_measure_element(p_key, p_value) - 1) ||
        !s_write(p_stream, t_key_chars, t_key_length) || !ZVStreamWriteUInt8(p_stream, 0))
        return kZVIOStatusError;

    bool t_ok = true;
    switch (t_code)
    {
        case kZVValueTypeCodeNull: break;
        case kZVValueTypeCodeNumber:
            t_ok = ZVStreamWriteDouble(p_stream, ZVNumberFetchAsReal(static_cast<ZVNumberRef>(p_value)));
            break;
        case kZVValueTypeCodeBoolean:
            // Booleans go out as words and are read back as strings, not as booleans.
            t_ok = p_value == kZVTrue ? s_write_tagged_text(p_stream, "true", 4)
                                      : s_write_tagged_text(p_stream, "false", 5);
            break;
        case kZVValueTypeCodeName:
        case kZVValueTypeCodeString: {
            ZVStringRef t_string = t_code == kZVValueTypeCodeName ? ZVNameGetString(static_cast<ZVNameRef>(p_value))
                                                                  : static_cast<ZVStringRef>(p_value);
            uint32_t t_length;
            const char_t *t_chars = s_native(t_string, t_length);
            t_ok = s_write_tagged_text(p_stream, t_chars, t_length);
            break;
        }
        case kZVValueTypeCodeData: {
            ZVDataRef t_data = static_cast<ZVDataRef>(p_value);
            t_ok = s_write_tagged_text(p_stream, reinterpret_cast<const char_t *>(ZVDataGetBytePtr(t_data)),
                                       ZVDataGetLength(t_data));
            break;
        }
        default:
            // Only arrays get here, since the first switch has returned for other types. t_type
            // tells the empty ones from the rest.
            if (t_type == kZVTaggedText)
                t_ok = s_write_tagged_text(p_stream, "", 0);
            else
                return s_write_tagged(static_cast<ZVArrayRef>(p_value), false, p_stream);
            break;
    }
    return t_ok ? kZVIOStatusNormal : kZVIOStatusError;
}

static ZVIOStatus s_write_tagged(ZVArrayRef p_array, bool p_arrays_only, ZVStreamRef p_stream)
{
    // This is the count of all elements, including those p_arrays_only skips below. The reader
    // does not stop by it but by the end tag.
    if (!ZVStreamWriteUInt32(p_stream, ZVArrayGetCount(p_array)))
        return kZVIOStatusError;
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_value;
    while (ZVArrayIterate(p_array, t_position, t_key, t_value))
    {
        if (p_arrays_only && !ZVValueIsArray(t_value))
            continue;
        ZVIOStatus t_status = s_write_tagged_element(t_key, t_value, p_stream);
        if (t_status != kZVIOStatusNormal)
            return t_status;
    }
    return ZVStreamWriteUInt8(p_stream, kZVTaggedEnd) ? kZVIOStatusNormal : kZVIOStatusError;
}

ZVIOStatus ZVArrayWriteTagged(ZVArrayRef p_array, bool p_arrays_only, ZVStreamRef p_stream)
{
    return s_write_tagged(p_array, p_arrays_only, p_stream);
}

// A key: native characters up to a NUL.
static bool s_read_tagged_key(ZVStreamRef p_stream, ZVNameRef &r_key)
{
    // Keys of up to 256 characters need no allocation. A longer one moves to a block of twice the
    // size each time: 300 characters take one move, to 512.
    char_t t_inline[256];
    char_t *t_chars = t_inline;
    uint32_t t_capacity = sizeof(t_inline), t_length = 0;
    bool t_ok = true;
    for (;;)
    {
        uint8_t t_byte;
        if (!ZVStreamReadUInt8(p_stream, t_byte))
        {
            t_ok = false;
            break;
        }
        if (t_byte == 0)
            break;
        if (t_length == t_capacity)
        {
            char_t *t_grown;
            // A new block is made rather than the old one resized, because the first buffer lies
            // on the machine stack. For the same reason it is freed only when it is not t_inline.
            if (!ZVMemoryAllocate(size_t(t_capacity) * 2, t_grown))
            {
                t_ok = false;
                break;
            }
            memcpy(t_grown, t_chars, t_length);
            if (t_chars != t_inline)
                ZVMemoryDeallocate(t_chars);
            t_chars = t_grown;
            t_capacity *= 2;
        }
        t_chars[t_length++] = char_t(t_byte);
    }
    // The name is made while the buffer still exists; the buffer is then freed on every way out of
    // the loop, failures included.
    if (t_ok)
        t_ok = s_name_from_chars(t_chars, t_length, r_key);
    if (t_chars != t_inline)
        ZVMemoryDeallocate(t_chars);
    return t_ok;
}

static ZVIOStatus s_read_tagged(ZVArrayRef p_array, ZVStreamRef p_stream, uint32_t p_depth)
{
    uint32_t t_count;
    // Read only to move past it: the loop below ends at the end tag, whatever the count says.
    if (!ZVStreamReadUInt32(p_stream, t_count))
        return kZVIOStatusError;
    for (;;)
    {
        uint8_t t_type;
        if (!ZVStreamReadUInt8(p_stream, t_type))
            return kZVIOStatusError;
        if (t_type == kZVTaggedEnd)
            return kZVIOStatusNormal;
        uint32_t t_size;
        // The size is not used either, as each type's layout tells how far to read. Hence an
        // unknown type fails below instead of being skipped.
        if (!ZVStreamReadUInt32(p_stream, t_size))
            return kZVIOStatusError;
        ZVAutoRelease<ZVNameRef> t_key;
        if (!s_read_tagged_key(p_stream, t_key.Out()))
            return kZVIOStatusError;

        // Both the key and the value are released at the end of each turn, so every turn starts
        // with fresh ones.
        ZVAutoRelease<ZVValueRef> t_value;
        switch (t_type)
        {
            case kZVTaggedEmpty: t_value.Reset(ZVValueRetain(kZVEmptyString)); break;
            case kZVTaggedText: {
                uint32_t t_length;
                if (!ZVStreamReadUInt32(p_stream, t_length))
                    return kZVIOStatusError;
                char_t *t_chars;
                if (!s_read_block(p_stream, t_length, t_chars))
                    return kZVIOStatusError;
                ZVStringRef t_string;
                if (!ZVStringCreateWithNativeCharsAndRelease(t_chars, t_length, t_string))
                {
                    ZVMemoryDeallocate(t_chars);
                    return kZVIOStatusError;
                }
                t_value.Reset(t_string);
                break;
            }
            case kZVTaggedNumber:
            case kZVTaggedNumberOld: {
                double t_real;
                ZVNumberRef t_number;
                if (!ZVStreamReadDouble(p_stream, t_real) || !ZVNumberCreateWithReal(t_real, t_number))
                    return kZVIOStatusError;
                t_value.Reset(t_number);
                break;
            }
            case kZVTaggedArray: {
                // Stack files are outside data: a deep enough nest would otherwise exhaust the machine
                // stack of this recursive reader.
                if (p_depth >= kZVArrayTaggedMaxDepth)
                {
                    ZVErrorThrowGeneric(ZVSTR("array data nested more than 256 levels deep"));
                    return kZVIOStatusError;
                }
                ZVArrayRef t_nested;
                if (!ZVArrayCreateMutable(t_nested))
                    return kZVIOStatusError;
                ZVIOStatus t_status = s_read_tagged(t_nested, p_stream, p_depth + 1);
                ZVArrayRef t_copy;
                // t_nested is taken over only when the copy succeeds. If reading or copying fails
                // it is released here, and with it the elements it had already received.
                if (t_status != kZVIOStatusNormal || !ZVArrayCopyAndRelease(t_nested, t_copy))
                {
                    ZVValueRelease(t_nested);
                    return kZVIOStatusError;
                }
                t_value.Reset(t_copy);
                break;
            }
            default: return kZVIOStatusError;
        }
        if (!ZVArrayStoreValue(p_array, true, t_key, t_value))
            return kZVIOStatusError;
    }
}

// The outermost array is at depth 0 and each nested one a level deeper. After an error p_array may
// already hold the elements read before it, so a caller that wants all or nothing must discard it.
ZVIOStatus ZVArrayReadTagged(ZVArrayRef p_array, ZVStreamRef p_stream)
{
    return s_read_tagged(p_array, p_stream, 0);
}

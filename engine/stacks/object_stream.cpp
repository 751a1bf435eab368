// Stack-file reads and writes, the tagged object stream and the logical font table.
#include "engine/stacks/object_stream.h"

#include <cstring>

#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/stream.h"
#include "foundation/string.h"

// A stream that cannot tell what is left may still be asked for this much at once: a bound on what one bad
// count can make us allocate.
static constexpr uint32_t kZVIOUnknownAvailableLimit = 64u << 20;

// Turns the bool answer of the foundation calls into the status this layer returns. There is one
// error value, so the cause of a failure (end of data, memory, a refused conversion) is not told
// apart by callers.
static ZVIOStatus s_status(bool p_ok)
{
    return p_ok ? kZVIOStatusNormal : kZVIOStatusError;
}

// Whether the stream can still deliver p_count bytes; a count beyond what remains is bad data, refused
// before anything is allocated for it.
static bool s_can_read(ZVStreamRef p_stream, uint64_t p_count)
{
    // The count is 64 bits wide so that callers can pass a product, such as entries times bytes
    // per entry, without it wrapping before the comparison.
    size_t t_available;
    // When the stream knows what is left, that is the exact bound; otherwise the fixed limit
    // applies, so from such a stream a single block of more than 64 MiB is refused even if the
    // bytes would have come.
    if (ZVStreamGetAvailableForRead(p_stream, t_available))
        return p_count <= t_available;
    return p_count <= kZVIOUnknownAvailableLimit;
}

// ---- Integers and colours.

ZVIOStatus ZVIOWriteUInt32(ZVStreamRef p_stream, uint32_t p_value)
{
    return s_status(ZVStreamWriteUInt32(p_stream, p_value));
}

ZVIOStatus ZVIOWriteUInt16(ZVStreamRef p_stream, uint16_t p_value)
{
    return s_status(ZVStreamWriteUInt16(p_stream, p_value));
}

ZVIOStatus ZVIOWriteInt16(ZVStreamRef p_stream, int16_t p_value)
{
    return s_status(ZVStreamWriteInt16(p_stream, p_value));
}

ZVIOStatus ZVIOWriteUInt8(ZVStreamRef p_stream, uint8_t p_value)
{
    return s_status(ZVStreamWriteUInt8(p_stream, p_value));
}

ZVIOStatus ZVIOWriteInt8(ZVStreamRef p_stream, int8_t p_value)
{
    return s_status(ZVStreamWriteInt8(p_stream, p_value));
}

ZVIOStatus ZVIOReadUInt32(ZVStreamRef p_stream, uint32_t &r_value)
{
    return s_status(ZVStreamReadUInt32(p_stream, r_value));
}

ZVIOStatus ZVIOReadUInt16(ZVStreamRef p_stream, uint16_t &r_value)
{
    return s_status(ZVStreamReadUInt16(p_stream, r_value));
}

ZVIOStatus ZVIOReadInt16(ZVStreamRef p_stream, int16_t &r_value)
{
    return s_status(ZVStreamReadInt16(p_stream, r_value));
}

ZVIOStatus ZVIOReadUInt8(ZVStreamRef p_stream, uint8_t &r_value)
{
    return s_status(ZVStreamReadUInt8(p_stream, r_value));
}

ZVIOStatus ZVIOReadInt8(ZVStreamRef p_stream, int8_t &r_value)
{
    return s_status(ZVStreamReadInt8(p_stream, r_value));
}

// Leaves the stream where it was, so the next read delivers the same byte again. The answer is set
// once the position has been restored; on failure r_value is untouched, but the position may have
// moved.
ZVIOStatus ZVIOPeekUInt8(ZVStreamRef p_stream, uint8_t &r_value)
{
    // Telling and seeking back leaves any mark a caller has set alone; a mark is the fallback.
    uint64_t t_position;
    uint8_t t_byte;
    if (ZVStreamTell(p_stream, t_position))
    {
        // The seek is part of the condition because a byte read without getting back would
        // silently shift everything the caller reads next.
        if (!ZVStreamReadUInt8(p_stream, t_byte) || !ZVStreamSeek(p_stream, t_position))
            return kZVIOStatusError;
    }
    else if (!ZVStreamMark(p_stream) || !ZVStreamReadUInt8(p_stream, t_byte) || !ZVStreamReset(p_stream))
        return kZVIOStatusError;
    r_value = t_byte;
    return kZVIOStatusNormal;
}

// Six bytes: red, green and blue in that order, 16 bits each. ZVIOReadColor depends on the same
// order.
ZVIOStatus ZVIOWriteColor(ZVStreamRef p_stream, const ZVColor &p_color)
{
    if (!ZVStreamWriteUInt16(p_stream, p_color.red) || !ZVStreamWriteUInt16(p_stream, p_color.green) ||
        !ZVStreamWriteUInt16(p_stream, p_color.blue))
        return kZVIOStatusError;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOReadColor(ZVStreamRef p_stream, ZVColor &r_color)
{
    // Read into a local first, so that a stream ending after one or two components does not leave
    // the caller with a half-changed colour.
    ZVColor t_color;
    if (!ZVStreamReadUInt16(p_stream, t_color.red) || !ZVStreamReadUInt16(p_stream, t_color.green) ||
        !ZVStreamReadUInt16(p_stream, t_color.blue))
        return kZVIOStatusError;
    r_color = t_color;
    return kZVIOStatusNormal;
}

// Variable-length form of one to five bytes, in which the high bit of a byte says that another
// follows. For example 300 splits into the groups 0x2c and 0x02 and goes out as 0x82 0x2c; values
// up to 127 take a single byte.
ZVIOStatus ZVIOWriteCompactUInt32(ZVStreamRef p_stream, uint32_t p_value)
{
    // Five groups of seven bits hold 35 bits, enough for any 32-bit value, so the array cannot
    // overflow.
    uint8_t t_bytes[5];
    uint32_t t_count = 0;
    // Seven bits a byte from the least significant group, then written most significant first.
    do
    {
        // A do loop rather than a while loop, because zero must still produce one byte; without it
        // nothing would be written and the reader would take the next field for the count.
        t_bytes[t_count++] = uint8_t(p_value & 0x7f);
        p_value >>= 7;
    } while (p_value != 0);
    for (uint32_t i = t_count; i > 0; i--)
    {
        uint8_t t_byte = t_bytes[i - 1];
        // Index 0 holds the least significant group, which is written last and therefore is the
        // one byte without the continuation bit.
        if (i != 1)
            t_byte |= 0x80;
        if (!ZVStreamWriteUInt8(p_stream, t_byte))
            return kZVIOStatusError;
    }
    return kZVIOStatusNormal;
}

// Reverses ZVIOWriteCompactUInt32 by shifting each group in from the right: 0x82 0x2c gives 2,
// then 2 * 128 + 44 = 300. Leading zero groups are accepted, so a value may have more than one
// readable form.
ZVIOStatus ZVIOReadCompactUInt32(ZVStreamRef p_stream, uint32_t &r_value)
{
    // Held in 64 bits because five groups can carry 35 bits; a 32-bit value would lose the top
    // ones and the range check below could not notice it.
    uint64_t t_value = 0;
    for (uint32_t i = 0; i < 5; i++)
    {
        uint8_t t_byte;
        if (!ZVStreamReadUInt8(p_stream, t_byte))
            return kZVIOStatusError;
        t_value = (t_value << 7) | (t_byte & 0x7f);
        if ((t_byte & 0x80) == 0)
        {
            if (t_value > UINT32_MAX)
                return kZVIOStatusError;
            r_value = uint32_t(t_value);
            return kZVIOStatusNormal;
        }
    }
    // Reached when the fifth byte still asks for another: no 32-bit value needs that, so the data
    // is bad.
    return kZVIOStatusError;
}

// ---- Strings.

// Reads p_count bytes into a new block with a NUL after them (freed with ZVMemoryDeallocate).
static ZVIOStatus s_read_block(ZVStreamRef p_stream, uint32_t p_count, byte_t *&r_bytes)
{
    // The check comes before the allocation, so a damaged count costs an error and not a huge
    // block.
    if (!s_can_read(p_stream, p_count))
        return kZVIOStatusError;
    byte_t *t_bytes;
    // The count is widened before the one is added; in 32 bits a count of 0xffffffff would wrap to
    // 0 and the block would be far too small.
    if (!ZVMemoryAllocate(size_t(p_count) + 1, t_bytes))
        return kZVIOStatusError;
    if (p_count != 0 && !ZVStreamRead(p_stream, t_bytes, p_count))
    {
        ZVMemoryDeallocate(t_bytes);
        return kZVIOStatusError;
    }
    t_bytes[p_count] = 0;
    r_bytes = t_bytes;
    return kZVIOStatusNormal;
}

// The length-prefixed layout of ZVIOWriteString: compact count, then the bytes, with no NUL. A
// count of zero writes the single byte 0, and p_bytes may then be null.
static ZVIOStatus s_write_length_and_bytes(ZVStreamRef p_stream, const void *p_bytes, uint32_t p_count)
{
    if (ZVIOWriteCompactUInt32(p_stream, p_count) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (p_count != 0 && !ZVStreamWrite(p_stream, p_bytes, p_count))
        return kZVIOStatusError;
    return kZVIOStatusNormal;
}

// Takes over p_bytes, which must come from s_read_block or s_read_counted, and frees it whether or
// not the string could be made. Callers must not touch the block afterwards. s_string_from_native
// keeps the same contract, which lets s_read_counted_string use either one.
static ZVIOStatus s_string_from_utf8(byte_t *p_bytes, uint32_t p_count, ZVStringRef &r_string)
{
    bool t_ok = ZVStringCreateWithBytes(p_bytes, p_count, kZVStringEncodingUTF8, false, r_string);
    ZVMemoryDeallocate(p_bytes);
    return s_status(t_ok);
}

// Null and empty strings both become the count 0, so a null string comes back from ZVIOReadString
// as the empty string, not as null.
ZVIOStatus ZVIOWriteString(ZVStreamRef p_stream, ZVStringRef p_string)
{
    if (p_string == nullptr || ZVStringIsEmpty(p_string))
        return ZVIOWriteCompactUInt32(p_stream, 0);
    // The count written is that of the UTF-8 bytes, not of the characters: a text of one "é" is
    // written with the count 2.
    char *t_bytes;
    uint32_t t_count;
    if (!ZVStringConvertToUTF8(p_string, t_bytes, t_count))
        return kZVIOStatusError;
    ZVIOStatus t_status = s_write_length_and_bytes(p_stream, t_bytes, t_count);
    ZVMemoryDeallocate(t_bytes);
    return t_status;
}

// On success the caller owns a reference to r_string, the empty string included, which is why the
// shared constant is retained before it is handed out: the caller can release every result alike.
ZVIOStatus ZVIOReadString(ZVStreamRef p_stream, ZVStringRef &r_string)
{
    uint32_t t_count;
    if (ZVIOReadCompactUInt32(p_stream, t_count) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (t_count == 0)
    {
        r_string = ZVValueRetain(kZVEmptyString);
        return kZVIOStatusNormal;
    }
    byte_t *t_bytes;
    if (s_read_block(p_stream, t_count, t_bytes) != kZVIOStatusNormal)
        return kZVIOStatusError;
    return s_string_from_utf8(t_bytes, t_count, r_string);
}

// A name is stored as its text, and a null name like the empty one, so reading gives back the
// empty name for both.
ZVIOStatus ZVIOWriteName(ZVStreamRef p_stream, ZVNameRef p_name)
{
    return ZVIOWriteString(p_stream, p_name != nullptr ? ZVNameGetString(p_name) : nullptr);
}

ZVIOStatus ZVIOReadName(ZVStreamRef p_stream, ZVNameRef &r_name)
{
    ZVStringRef t_string;
    if (ZVIOReadString(p_stream, t_string) != kZVIOStatusNormal)
        return kZVIOStatusError;
    // The string's reference is handed over to ZVNameCreateAndRelease, so there is no release
    // here.
    return s_status(ZVNameCreateAndRelease(t_string, r_name));
}

// Narrows the length to the size of the prefix without checking it: s_write_counted must have
// compared it with s_prefix_limit first, or the high bits would be dropped and the reader would
// lose its place. Sizes other than 1, 2 and 4 fail.
static bool s_write_prefix(ZVStreamRef p_stream, uint32_t p_prefix_size, uint32_t p_length)
{
    switch (p_prefix_size)
    {
    case 1:
        return ZVStreamWriteUInt8(p_stream, uint8_t(p_length));
    case 2:
        return ZVStreamWriteUInt16(p_stream, uint16_t(p_length));
    case 4:
        return ZVStreamWriteUInt32(p_stream, p_length);
    default:
        return false;
    }
}

// Widens whichever prefix was stored to 32 bits, so that the rest of the reading is the same for
// all three sizes. The size is not stored in the stream: the reader must pass the one the writer
// used.
static bool s_read_prefix(ZVStreamRef p_stream, uint32_t p_prefix_size, uint32_t &r_length)
{
    switch (p_prefix_size)
    {
    case 1: {
        uint8_t t_length;
        if (!ZVStreamReadUInt8(p_stream, t_length))
            return false;
        r_length = t_length;
        return true;
    }
    case 2: {
        uint16_t t_length;
        if (!ZVStreamReadUInt16(p_stream, t_length))
            return false;
        r_length = t_length;
        return true;
    }
    case 4:
        return ZVStreamReadUInt32(p_stream, r_length);
    default:
        return false;
    }
}

// The largest value the prefix can hold, which has to include the NUL. Any size other than 1 or 2
// is taken as 4, so the size must have been checked before.
static uint32_t s_prefix_limit(uint32_t p_prefix_size)
{
    return p_prefix_size == 1 ? 0xff : p_prefix_size == 2 ? 0xffff : UINT32_MAX;
}

// The counted C layout: the length with its NUL, the bytes, the NUL; the empty text is the length 0 alone.
static ZVIOStatus s_write_counted(ZVStreamRef p_stream, const void *p_bytes, uint32_t p_count,
                                  uint32_t p_prefix_size)
{
    // Checked first because s_prefix_limit does not refuse a wrong size.
    if (p_prefix_size != 1 && p_prefix_size != 2 && p_prefix_size != 4)
        return kZVIOStatusError;
    if (p_count == 0)
        return s_status(s_write_prefix(p_stream, p_prefix_size, 0));
    // Equality is refused too, since the stored length is one more than the count: with a one-byte
    // prefix 254 bytes are the most, stored as 255, while 255 bytes would need 256. A text that is
    // too long is an error and is not cut, and nothing has been written at this point.
    if (p_count >= s_prefix_limit(p_prefix_size))
        return kZVIOStatusError;
    if (!s_write_prefix(p_stream, p_prefix_size, p_count + 1) || !ZVStreamWrite(p_stream, p_bytes, p_count) ||
        !ZVStreamWriteUInt8(p_stream, 0))
        return kZVIOStatusError;
    return kZVIOStatusNormal;
}

// The bytes of a counted C text without the NUL, which must be there; null for the empty text.
static ZVIOStatus s_read_counted(ZVStreamRef p_stream, uint32_t p_prefix_size, byte_t *&r_bytes,
                                 uint32_t &r_count)
{
    uint32_t t_length;
    if (!s_read_prefix(p_stream, p_prefix_size, t_length))
        return kZVIOStatusError;
    // Two stored forms mean an empty text. The length 0 has no bytes after it and gives a null
    // pointer; the length 1 is a lone NUL and gives a block with the count 0, which the caller
    // must still free.
    if (t_length == 0)
    {
        r_bytes = nullptr;
        r_count = 0;
        return kZVIOStatusNormal;
    }
    byte_t *t_bytes;
    if (s_read_block(p_stream, t_length, t_bytes) != kZVIOStatusNormal)
        return kZVIOStatusError;
    // The last counted byte must be the NUL. If it is not, the prefix size or the position is
    // wrong and the bytes cannot be taken for a text. NULs earlier in the block are not looked
    // for.
    if (t_bytes[t_length - 1] != 0)
    {
        ZVMemoryDeallocate(t_bytes);
        return kZVIOStatusError;
    }
    r_bytes = t_bytes;
    // The stored length includes the NUL, so the length 4 means three bytes of text.
    r_count = t_length - 1;
    return kZVIOStatusNormal;
}

// The string as a counted C text in the encoding p_convert gives; null and empty strings alike write the
// empty text.
template <typename C>
static ZVIOStatus s_write_counted_string(ZVStreamRef p_stream, ZVStringRef p_string, uint32_t p_prefix_size,
                                         bool (*p_convert)(ZVStringRef, C *&, uint32_t &))
{
    // Handled before the conversion, so that p_convert never gets a null string and there is no
    // block to free.
    if (p_string == nullptr || ZVStringIsEmpty(p_string))
        return s_write_counted(p_stream, nullptr, 0, p_prefix_size);
    C *t_chars;
    uint32_t t_count;
    if (!p_convert(p_string, t_chars, t_count))
        return kZVIOStatusError;
    ZVIOStatus t_status = s_write_counted(p_stream, t_chars, t_count, p_prefix_size);
    ZVMemoryDeallocate(t_chars);
    return t_status;
}

// A counted C text made a string by p_decode, which takes the bytes; the empty text is the empty string.
static ZVIOStatus s_read_counted_string(ZVStreamRef p_stream, uint32_t p_prefix_size,
                                        ZVIOStatus (*p_decode)(byte_t *, uint32_t, ZVStringRef &),
                                        ZVStringRef &r_string)
{
    byte_t *t_bytes;
    uint32_t t_count;
    if (s_read_counted(p_stream, p_prefix_size, t_bytes, t_count) != kZVIOStatusNormal)
        return kZVIOStatusError;
    // The test is on the pointer and not on the count: a null pointer has nothing to free, while a
    // block holding just the NUL has to go to p_decode, which frees it.
    if (t_bytes == nullptr)
    {
        r_string = ZVValueRetain(kZVEmptyString);
        return kZVIOStatusNormal;
    }
    return p_decode(t_bytes, t_count, r_string);
}

static ZVIOStatus s_string_from_native(byte_t *p_bytes, uint32_t p_count, ZVStringRef &r_string)
{
    bool t_ok = ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(p_bytes), p_count, r_string);
    ZVMemoryDeallocate(p_bytes);
    return s_status(t_ok);
}

// Counted C text in the native character set. With a prefix of 2, "abc" is the 16-bit length 4,
// the three characters and a NUL.
ZVIOStatus ZVIOWriteStringLegacy(ZVStreamRef p_stream, ZVStringRef p_string, uint32_t p_prefix_size)
{
    return s_write_counted_string(p_stream, p_string, p_prefix_size, ZVStringConvertToNative);
}

ZVIOStatus ZVIOReadStringLegacy(ZVStreamRef p_stream, uint32_t p_prefix_size, ZVStringRef &r_string)
{
    return s_read_counted_string(p_stream, p_prefix_size, s_string_from_native, r_string);
}

ZVIOStatus ZVIOWriteNameLegacy(ZVStreamRef p_stream, ZVNameRef p_name, uint32_t p_prefix_size)
{
    return ZVIOWriteStringLegacy(p_stream, p_name != nullptr ? ZVNameGetString(p_name) : nullptr, p_prefix_size);
}

ZVIOStatus ZVIOReadNameLegacy(ZVStreamRef p_stream, uint32_t p_prefix_size, ZVNameRef &r_name)
{
    ZVStringRef t_string;
    if (ZVIOReadStringLegacy(p_stream, p_prefix_size, t_string) != kZVIOStatusNormal)
        return kZVIOStatusError;
    return s_status(ZVNameCreateAndRelease(t_string, r_name));
}

// The same counted layout as ZVIOWriteStringLegacy but with UTF-8 bytes, so the prefix limit
// counts encoded bytes: with a one-byte prefix 127 two-byte characters fit (254 bytes) and 128 do
// not.
ZVIOStatus ZVIOWriteUTF8CString(ZVStreamRef p_stream, ZVStringRef p_string, uint32_t p_prefix_size)
{
    return s_write_counted_string(p_stream, p_string, p_prefix_size, ZVStringConvertToUTF8);
}

ZVIOStatus ZVIOReadUTF8CString(ZVStreamRef p_stream, uint32_t p_prefix_size, ZVStringRef &r_string)
{
    return s_read_counted_string(p_stream, p_prefix_size, s_string_from_utf8, r_string);
}

ZVIOStatus ZVIOWriteCString(ZVStreamRef p_stream, const char *p_cstring, uint32_t p_prefix_size)
{
    // A null pointer is written as the empty text, and strlen is not called on it.
    uint32_t t_count = p_cstring != nullptr ? uint32_t(strlen(p_cstring)) : 0;
    return s_write_counted(p_stream, p_cstring, t_count, p_prefix_size);
}

ZVIOStatus ZVIOWriteCStringFromChars(ZVStreamRef p_stream, const char_t *p_chars, uint32_t p_count,
                                     uint32_t p_prefix_size)
{
    // Null characters count as the empty text whatever p_count says, so the write below cannot
    // read through a null pointer.
    return s_write_counted(p_stream, p_chars, p_chars != nullptr ? p_count : 0, p_prefix_size);
}

// The result is null for a stored length of 0, so callers must expect null and not an empty C
// string. Otherwise it is a block the caller frees with ZVMemoryDeallocate, ended by the stored
// NUL.
ZVIOStatus ZVIOReadCString(ZVStreamRef p_stream, uint32_t p_prefix_size, char *&r_cstring)
{
    byte_t *t_bytes;
    uint32_t t_count;
    if (s_read_counted(p_stream, p_prefix_size, t_bytes, t_count) != kZVIOStatusNormal)
        return kZVIOStatusError;
    r_cstring = reinterpret_cast<char *>(t_bytes);
    return kZVIOStatusNormal;
}

// ---- Typed values.

static ZVIOStatus s_write_value(ZVStreamRef p_stream, ZVValueRef p_value, uint32_t p_depth);

// What s_write_array_entry needs while ZVArrayApply walks the array: the stream, the depth of the
// array itself and the first failure, which is how the status gets back to s_write_value.
struct ZVIOArrayWriter
{
    ZVStreamRef stream;
    uint32_t depth;
    ZVIOStatus status;
};

// Writes one entry as its key, then its value one level deeper than the array. A false answer asks
// the walk to stop, so that nothing more follows a failed write.
static bool s_write_array_entry(void *p_context, ZVArrayRef, ZVNameRef p_key, ZVValueRef p_value)
{
    ZVIOArrayWriter *t_writer = static_cast<ZVIOArrayWriter *>(p_context);
    t_writer->status = ZVIOWriteName(t_writer->stream, p_key);
    if (t_writer->status == kZVIOStatusNormal)
        t_writer->status = s_write_value(t_writer->stream, p_value, t_writer->depth + 1);
    return t_writer->status == kZVIOStatusNormal;
}

// Whether the value and everything in it can be written, so that a refusal leaves nothing written.
static bool s_can_write_value(ZVValueRef p_value, uint32_t p_depth)
{
    // The outermost value is at depth 0 and s_read_value applies the same limit, so nothing is
    // written that the reader would refuse as too deep.
    if (p_depth > kZVIOValueMaxDepth)
        return false;
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeNull:
    case kZVValueTypeCodeBoolean:
    case kZVValueTypeCodeNumber:
    case kZVValueTypeCodeString:
    case kZVValueTypeCodeName:
    case kZVValueTypeCodeData:
        return true;
    case kZVValueTypeCodeArray: {
        uint32_t t_position = 0;
        ZVNameRef t_key;
        ZVValueRef t_element;
        while (ZVArrayIterate(static_cast<ZVArrayRef>(p_value), t_position, t_key, t_element))
            if (!s_can_write_value(t_element, p_depth + 1))
                return false;
        return true;
    }
    case kZVValueTypeCodeProperList: {
        uint32_t t_position = 0;
        ZVValueRef t_element;
        while (ZVProperListIterate(static_cast<ZVProperListRef>(p_value), t_position, t_element))
            if (!s_can_write_value(t_element, p_depth + 1))
                return false;
        return true;
    }
    default:
        return false;
    }
}

// Writes a kind byte and then what that kind needs; arrays and lists write their count and call
// back here for each element. The depth is not checked again, so calls from outside must go
// through ZVIOWriteValue.
static ZVIOStatus s_write_value(ZVStreamRef p_stream, ZVValueRef p_value, uint32_t p_depth)
{
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeNull:
        return ZVIOWriteUInt8(p_stream, kZVIOValueKindNull);
    case kZVValueTypeCodeBoolean:
        // Booleans are compared by identity with kZVTrue; the value is carried by the kind byte
        // alone and has no body.
        return ZVIOWriteUInt8(p_stream, p_value == kZVTrue ? kZVIOValueKindTrue : kZVIOValueKindFalse);
    case kZVValueTypeCodeNumber: {
        ZVNumberRef t_number = static_cast<ZVNumberRef>(p_value);
        // Integers and reals have kinds of their own, so a real that happens to be whole, such as
        // 2.0, comes back as a real.
        if (ZVNumberIsInteger(t_number))
            return s_status(ZVStreamWriteUInt8(p_stream, kZVIOValueKindInteger) &&
                            ZVStreamWriteInt32(p_stream, ZVNumberFetchAsInteger(t_number)));
        return s_status(ZVStreamWriteUInt8(p_stream, kZVIOValueKindReal) &&
                        ZVStreamWriteDouble(p_stream, ZVNumberFetchAsReal(t_number)));
    }
    case kZVValueTypeCodeString:
        if (ZVIOWriteUInt8(p_stream, kZVIOValueKindString) != kZVIOStatusNormal)
            return kZVIOStatusError;
        return ZVIOWriteString(p_stream, static_cast<ZVStringRef>(p_value));
    case kZVValueTypeCodeName:
        if (ZVIOWriteUInt8(p_stream, kZVIOValueKindName) != kZVIOStatusNormal)
            return kZVIOStatusError;
        return ZVIOWriteName(p_stream, static_cast<ZVNameRef>(p_value));
    case kZVValueTypeCodeData: {
        ZVDataRef t_data = static_cast<ZVDataRef>(p_value);
        uint32_t t_length = ZVDataGetLength(t_data);
        if (!ZVStreamWriteUInt8(p_stream, kZVIOValueKindData) || !ZVStreamWriteUInt32(p_stream, t_length))
            return kZVIOStatusError;
        if (t_length != 0 && !ZVStreamWrite(p_stream, ZVDataGetBytePtr(t_data), t_length))
            return kZVIOStatusError;
        return kZVIOStatusNormal;
    }
    case kZVValueTypeCodeArray: {
        ZVArrayRef t_array = static_cast<ZVArrayRef>(p_value);
        if (!ZVStreamWriteUInt8(p_stream, kZVIOValueKindArray) ||
            !ZVStreamWriteUInt32(p_stream, ZVArrayGetCount(t_array)))
            return kZVIOStatusError;
        // The outcome is taken from the writer's status and not from the answer of ZVArrayApply.
        // It starts as normal, so an empty array, for which no entry is visited, succeeds.
        ZVIOArrayWriter t_writer{p_stream, p_depth, kZVIOStatusNormal};
        ZVArrayApply(t_array, s_write_array_entry, &t_writer);
        return t_writer.status;
    }
    case kZVValueTypeCodeProperList: {
        ZVProperListRef t_list = static_cast<ZVProperListRef>(p_value);
        if (!ZVStreamWriteUInt8(p_stream, kZVIOValueKindList) ||
            !ZVStreamWriteUInt32(p_stream, ZVProperListGetLength(t_list)))
            return kZVIOStatusError;
        uint32_t t_position = 0;
        ZVValueRef t_element;
        while (ZVProperListIterate(t_list, t_position, t_element))
            if (s_write_value(p_stream, t_element, p_depth + 1) != kZVIOStatusNormal)
                return kZVIOStatusError;
        return kZVIOStatusNormal;
    }
    default:
        return kZVIOStatusError;
    }
}

ZVIOStatus ZVIOWriteValue(ZVStreamRef p_stream, ZVValueRef p_value)
{
    // Walks the whole value once before the first byte goes out. This covers depth and kinds; a
    // stream or conversion that fails later can still leave part of the value written.
    if (!s_can_write_value(p_value, 0))
        return kZVIOStatusError;
    return s_write_value(p_stream, p_value, 0);
}

static ZVIOStatus s_read_value(ZVStreamRef p_stream, uint32_t p_depth, ZVValueRef &r_value);

static ZVIOStatus s_read_array(ZVStreamRef p_stream, uint32_t p_depth, ZVValueRef &r_value)
{
    uint32_t t_count;
    if (!ZVStreamReadUInt32(p_stream, t_count))
        return kZVIOStatusError;
    // Every entry takes at least two bytes: an empty key and a kind.
    if (!s_can_read(p_stream, uint64_t(t_count) * 2))
        return kZVIOStatusError;
    ZVArrayRef t_array;
    if (!ZVArrayCreateMutable(t_array))
        return kZVIOStatusError;
    // Each turn owns a key and, if it could be read, an element. Both are released whether or not
    // storing worked, and on failure the array is released too, so an error hands nothing to the
    // caller.
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVNameRef t_key;
        if (ZVIOReadName(p_stream, t_key) != kZVIOStatusNormal)
        {
            ZVValueRelease(t_array);
            return kZVIOStatusError;
        }
        ZVValueRef t_element;
        bool t_ok = s_read_value(p_stream, p_depth + 1, t_element) == kZVIOStatusNormal;
        if (t_ok)
        {
            t_ok = ZVArrayStoreValue(t_array, true, t_key, t_element);
            ZVValueRelease(t_element);
        }
        ZVValueRelease(t_key);
        if (!t_ok)
        {
            ZVValueRelease(t_array);
            return kZVIOStatusError;
        }
    }
    r_value = t_array;
    return kZVIOStatusNormal;
}

static ZVIOStatus s_read_list(ZVStreamRef p_stream, uint32_t p_depth, ZVValueRef &r_value)
{
    uint32_t t_count;
    // An element takes at least its kind byte, so a count above the bytes left cannot be right and
    // is refused before the list is made.
    if (!ZVStreamReadUInt32(p_stream, t_count) || !s_can_read(p_stream, t_count))
        return kZVIOStatusError;
    ZVProperListRef t_list;
    if (!ZVProperListCreateMutable(t_list))
        return kZVIOStatusError;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVValueRef t_element;
        bool t_ok = s_read_value(p_stream, p_depth + 1, t_element) == kZVIOStatusNormal;
        if (t_ok)
        {
            // The reference from reading is released after the push whatever its answer; the list
            // has to hold its own.
            t_ok = ZVProperListPushElementOntoBack(t_list, t_element);
            ZVValueRelease(t_element);
        }
        if (!t_ok)
        {
            ZVValueRelease(t_list);
            return kZVIOStatusError;
        }
    }
    r_value = t_list;
    return kZVIOStatusNormal;
}

// Reads the kind byte and then the matching body, as s_write_value lays it out. On success the
// caller owns a reference to r_value, the constants included; on failure r_value is not set. An
// unknown kind is an error because its length cannot be known, so it cannot be skipped.
static ZVIOStatus s_read_value(ZVStreamRef p_stream, uint32_t p_depth, ZVValueRef &r_value)
{
    // Checked before anything is read, so that data nesting arrays or lists without end stops here
    // and does not exhaust the call stack.
    if (p_depth > kZVIOValueMaxDepth)
        return kZVIOStatusError;
    uint8_t t_kind;
    if (!ZVStreamReadUInt8(p_stream, t_kind))
        return kZVIOStatusError;
    switch (t_kind)
    {
    case kZVIOValueKindNull:
        r_value = ZVValueRetain(kZVNull);
        return kZVIOStatusNormal;
    case kZVIOValueKindTrue:
        r_value = ZVValueRetain(kZVTrue);
        return kZVIOStatusNormal;
    case kZVIOValueKindFalse:
        r_value = ZVValueRetain(kZVFalse);
        return kZVIOStatusNormal;
    case kZVIOValueKindInteger: {
        int32_t t_integer;
        ZVNumberRef t_number;
        if (!ZVStreamReadInt32(p_stream, t_integer) || !ZVNumberCreateWithInteger(t_integer, t_number))
            return kZVIOStatusError;
        r_value = t_number;
        return kZVIOStatusNormal;
    }
    case kZVIOValueKindReal: {
        double t_real;
        ZVNumberRef t_number;
        if (!ZVStreamReadDouble(p_stream, t_real) || !ZVNumberCreateWithReal(t_real, t_number))
            return kZVIOStatusError;
        r_value = t_number;
        return kZVIOStatusNormal;
    }
    case kZVIOValueKindString: {
        ZVStringRef t_string;
        if (ZVIOReadString(p_stream, t_string) != kZVIOStatusNormal)
            return kZVIOStatusError;
        r_value = t_string;
        return kZVIOStatusNormal;
    }
    case kZVIOValueKindName: {
        ZVNameRef t_name;
        if (ZVIOReadName(p_stream, t_name) != kZVIOStatusNormal)
            return kZVIOStatusError;
        r_value = t_name;
        return kZVIOStatusNormal;
    }
    case kZVIOValueKindData: {
        uint32_t t_length;
        if (!ZVStreamReadUInt32(p_stream, t_length))
            return kZVIOStatusError;
        byte_t *t_bytes;
        // A length of 0 is fine here: the block then holds just its closing NUL and is freed below
        // like any other.
        if (s_read_block(p_stream, t_length, t_bytes) != kZVIOStatusNormal)
            return kZVIOStatusError;
        ZVDataRef t_data;
        bool t_ok = ZVDataCreateWithBytes(t_bytes, t_length, t_data);
        ZVMemoryDeallocate(t_bytes);
        if (!t_ok)
            return kZVIOStatusError;
        r_value = t_data;
        return kZVIOStatusNormal;
    }
    case kZVIOValueKindArray:
        return s_read_array(p_stream, p_depth, r_value);
    case kZVIOValueKindList:
        return s_read_list(p_stream, p_depth, r_value);
    default:
        return kZVIOStatusError;
    }
}

ZVIOStatus ZVIOReadValue(ZVStreamRef p_stream, ZVValueRef &r_value)
{
    return s_read_value(p_stream, 0, r_value);
}

// ---- The object output stream.

ZVIOStatus ZVObjectOutputStream::WriteTag(uint32_t p_tag, uint32_t p_length)
{
    // The length is written exactly as given, ahead of the content, so the caller must know it
    // beforehand; the Measure methods give the string parts of it.
    return s_status(ZVStreamWriteUInt32(m_stream, p_tag) && ZVStreamWriteUInt32(m_stream, p_length));
}

ZVIOStatus ZVObjectOutputStream::WriteUInt8(uint8_t p_value)
{
    return s_status(ZVStreamWriteUInt8(m_stream, p_value));
}

ZVIOStatus ZVObjectOutputStream::WriteUInt16(uint16_t p_value)
{
    return s_status(ZVStreamWriteUInt16(m_stream, p_value));
}

ZVIOStatus ZVObjectOutputStream::WriteUInt32(uint32_t p_value)
{
    return s_status(ZVStreamWriteUInt32(m_stream, p_value));
}

ZVIOStatus ZVObjectOutputStream::WriteBytes(const void *p_bytes, uint32_t p_count)
{
    // With nothing to write the stream is not called, so p_bytes may be null.
    if (p_count == 0)
        return kZVIOStatusNormal;
    return s_status(ZVStreamWrite(m_stream, p_bytes, p_count));
}

// Native characters ended by a NUL, with no count. Null, empty and a text starting with a NUL all
// come out as the single byte 0.
ZVIOStatus ZVObjectOutputStream::WriteStringLegacy(ZVStringRef p_string)
{
    if (p_string != nullptr && !ZVStringIsEmpty(p_string))
    {
        char_t *t_chars;
        uint32_t t_count;
        if (!ZVStringConvertToNative(p_string, t_chars, t_count))
            return kZVIOStatusError;
        // A NUL inside would end the text early on reading: the text is cut there.
        uint32_t t_length = 0;
        while (t_length < t_count && t_chars[t_length] != 0)
            t_length++;
        ZVIOStatus t_status = WriteBytes(t_chars, t_length);
        ZVMemoryDeallocate(t_chars);
        if (t_status != kZVIOStatusNormal)
            return t_status;
    }
    // The closing NUL is written for every text, since ReadStringLegacy has nothing else to find
    // the end by.
    return WriteUInt8(0);
}

// A 32-bit count of UTF-8 bytes, then the bytes, without a NUL. This is not the compact count of
// ZVIOWriteString, so the two forms cannot be read by each other's reader.
ZVIOStatus ZVObjectOutputStream::WriteString(ZVStringRef p_string)
{
    if (p_string == nullptr || ZVStringIsEmpty(p_string))
        return WriteUInt32(0);
    char *t_bytes;
    uint32_t t_count;
    if (!ZVStringConvertToUTF8(p_string, t_bytes, t_count))
        return kZVIOStatusError;
    ZVIOStatus t_status = WriteUInt32(t_count);
    if (t_status == kZVIOStatusNormal)
        t_status = WriteBytes(t_bytes, t_count);
    ZVMemoryDeallocate(t_bytes);
    return t_status;
}

// The number of bytes WriteStringLegacy puts out, including the NUL. It has to cut at the first
// NUL just as the writer does: "ab", a NUL and "cd" measures 3. If the two differed, a tag's
// length would not match its content.
uint32_t ZVObjectOutputStream::MeasureStringLegacy(ZVStringRef p_string)
{
    if (p_string == nullptr || ZVStringIsEmpty(p_string))
        return 1;
    char_t *t_chars;
    uint32_t t_count;
    if (!ZVStringConvertToNative(p_string, t_chars, t_count))
        return 1;
    uint32_t t_length = 0;
    while (t_length < t_count && t_chars[t_length] != 0)
        t_length++;
    ZVMemoryDeallocate(t_chars);
    return t_length + 1;
}

// The number of bytes WriteString puts out: four for the count plus the UTF-8 bytes, so "é"
// measures 6. The text is converted in full just to learn its length.
uint32_t ZVObjectOutputStream::MeasureString(ZVStringRef p_string)
{
    if (p_string == nullptr || ZVStringIsEmpty(p_string))
        return 4;
    char *t_bytes;
    uint32_t t_count;
    if (!ZVStringConvertToUTF8(p_string, t_bytes, t_count))
        return 4;
    ZVMemoryDeallocate(t_bytes);
    return 4 + t_count;
}

// ---- The object input stream.

ZVIOStatus ZVObjectInputStream::Consume(uint32_t p_count)
{
    // Compared by subtraction because m_consumed + p_count could wrap for a large count and look
    // small.
    if (p_count > m_limit - m_consumed)
        return kZVIOStatusError;
    m_consumed += p_count;
    return kZVIOStatusNormal;
}

// The bytes are charged first and then read, as in the other readers here. If the stream itself
// fails, they stay charged, so the reading must be given up after an error.
ZVIOStatus ZVObjectInputStream::ReadBytes(void *r_bytes, uint32_t p_count)
{
    if (p_count == 0)
        return kZVIOStatusNormal;
    if (Consume(p_count) != kZVIOStatusNormal)
        return kZVIOStatusError;
    return s_status(ZVStreamRead(m_stream, r_bytes, p_count));
}

ZVIOStatus ZVObjectInputStream::ReadUInt8(uint8_t &r_value)
{
    if (Consume(1) != kZVIOStatusNormal)
        return kZVIOStatusError;
    return s_status(ZVStreamReadUInt8(m_stream, r_value));
}

ZVIOStatus ZVObjectInputStream::ReadUInt16(uint16_t &r_value)
{
    if (Consume(2) != kZVIOStatusNormal)
        return kZVIOStatusError;
    return s_status(ZVStreamReadUInt16(m_stream, r_value));
}

ZVIOStatus ZVObjectInputStream::ReadUInt32(uint32_t &r_value)
{
    if (Consume(4) != kZVIOStatusNormal)
        return kZVIOStatusError;
    return s_status(ZVStreamReadUInt32(m_stream, r_value));
}

// The two words of the header are charged against the limit like content. The outputs are set once
// both are read, and the header size is returned so that the caller can account for it.
ZVIOStatus ZVObjectInputStream::ReadTag(uint32_t &r_tag, uint32_t &r_length, uint32_t &r_header_length)
{
    uint32_t t_tag, t_length;
    if (ReadUInt32(t_tag) != kZVIOStatusNormal || ReadUInt32(t_length) != kZVIOStatusNormal)
        return kZVIOStatusError;
    r_tag = t_tag;
    r_length = t_length;
    r_header_length = kZVObjectStreamTagHeaderSize;
    return kZVIOStatusNormal;
}

// The length is not known beforehand, so the characters are collected one at a time in an array
// that grows from 64 by doubling.
ZVIOStatus ZVObjectInputStream::ReadStringLegacy(ZVStringRef &r_string)
{
    // Up to the NUL, which must come before the limit.
    uint32_t t_remaining = GetRemaining();
    char_t *t_chars = nullptr;
    uint32_t t_count = 0;
    uint32_t t_capacity = 0;
    for (;;)
    {
        // Every character so far was charged, so equal counts mean the limit is reached without a
        // NUL. A text of three characters with three bytes remaining fails here on the fourth
        // turn.
        if (t_count == t_remaining)
        {
            ZVMemoryDeleteArray(t_chars);
            return kZVIOStatusError;
        }
        uint8_t t_char;
        if (ReadUInt8(t_char) != kZVIOStatusNormal)
        {
            ZVMemoryDeleteArray(t_chars);
            return kZVIOStatusError;
        }
        if (t_char == 0)
            break;
        if (t_count == t_capacity)
        {
            uint32_t t_new = t_capacity < 64 ? 64 : t_capacity * 2;
            // ZVMemoryResizeArray gets the capacity by reference and updates it along with the
            // pointer; nothing else in the loop changes it.
            if (!ZVMemoryResizeArray(t_new, t_chars, t_capacity))
            {
                ZVMemoryDeleteArray(t_chars);
                return kZVIOStatusError;
            }
        }
        t_chars[t_count++] = t_char;
    }
    // For an empty text no array was ever made, so t_chars is still null here and the count is 0.
    bool t_ok = ZVStringCreateWithNativeChars(t_chars, t_count, r_string);
    ZVMemoryDeleteArray(t_chars);
    return s_status(t_ok);
}

ZVIOStatus ZVObjectInputStream::ReadString(ZVStringRef &r_string)
{
    uint32_t t_count;
    if (ReadUInt32(t_count) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (t_count == 0)
    {
        r_string = ZVValueRetain(kZVEmptyString);
        return kZVIOStatusNormal;
    }
    // Charged by hand because s_read_block reads from the stream directly and knows nothing of the
    // limit.
    if (Consume(t_count) != kZVIOStatusNormal)
        return kZVIOStatusError;
    byte_t *t_bytes;
    if (s_read_block(m_stream, t_count, t_bytes) != kZVIOStatusNormal)
        return kZVIOStatusError;
    return s_string_from_utf8(t_bytes, t_count, r_string);
}

// Moves to p_length bytes after the mark, whatever part of them has been read already: with a
// length of 20 and 8 bytes read since the mark, 12 are passed over. This lets a reader ignore
// trailing content it does not know.
ZVIOStatus ZVObjectInputStream::Skip(uint32_t p_length)
{
    uint32_t t_read = m_consumed - m_mark;
    // More was read than the stated length, so the position is already past the end and cannot be
    // corrected by going forward.
    if (t_read > p_length)
        return kZVIOStatusError;
    uint32_t t_rest = p_length - t_read;
    if (t_rest == 0)
        return kZVIOStatusNormal;
    if (Consume(t_rest) != kZVIOStatusNormal)
        return kZVIOStatusError;
    return s_status(ZVStreamSkip(m_stream, t_rest));
}

// ---- The logical font table.

static ZVLogicalFontEntry *s_font_table = nullptr;
// One table is shared by the whole process, not kept per stream. An index has a meaning just for
// the table as it stands, so whoever starts on another table must clear this one first. Entries
// below the count are valid; the rest, up to the capacity, are spare.
static uint32_t s_font_table_count = 0;
static uint32_t s_font_table_capacity = 0;

// Never fails: an index outside the table, as a damaged file may hold, gives a fixed default
// entry. The name in r_entry is not retained here, so a caller that keeps it past
// ZVLogicalFontTableClear needs its own reference.
void ZVLogicalFontTableLookup(uint32_t p_index, ZVLogicalFontEntry &r_entry)
{
    if (p_index >= s_font_table_count)
    {
        r_entry = ZVLogicalFontEntry{ZVNAME("Helvetica"), 14, 85, false};
        return;
    }
    r_entry = s_font_table[p_index];
}

// Gives the index of an equal entry or appends a new one. Entries are never moved or removed one
// by one, so an index stays good until the table is cleared.
bool ZVLogicalFontTableAdd(ZVNameRef p_name, uint16_t p_size, uint16_t p_style, bool p_unicode,
                           uint16_t &r_index)
{
    for (uint32_t i = 0; i < s_font_table_count; i++)
    {
        const ZVLogicalFontEntry &t_entry = s_font_table[i];
        // All four parts must match, but the name is compared without regard to case: "Arial" and
        // "arial" with the same size, style and flag share one index, and the spelling added first
        // is the one kept.
        if (t_entry.size == p_size && t_entry.style == p_style && t_entry.unicode == p_unicode &&
            ZVNameIsEqualToCaseless(t_entry.name, p_name))
        {
            r_index = uint16_t(i);
            return true;
        }
    }
    // Indices are written in 16 bits.
    if (s_font_table_count > 0xffff)
    {
        ZVErrorThrowGeneric(ZVSTR("too many fonts in the stack file's font table"));
        return false;
    }
    // Grows when full, to 8 entries at first and then doubling. A failure here leaves the count
    // unchanged and returns false without throwing an error of its own.
    if (s_font_table_count == s_font_table_capacity &&
        !ZVMemoryResizeArray(s_font_table_capacity < 8 ? 8 : s_font_table_capacity * 2, s_font_table,
                             s_font_table_capacity))
        return false;
    // The table keeps its own reference to the name, released in ZVLogicalFontTableClear.
    s_font_table[s_font_table_count] = ZVLogicalFontEntry{ZVValueRetain(p_name), p_size, p_style, p_unicode};
    r_index = uint16_t(s_font_table_count);
    s_font_table_count += 1;
    return true;
}

uint32_t ZVLogicalFontTableGetCount()
{
    return s_font_table_count;
}

// Drops the name references taken by ZVLogicalFontTableAdd and then the array. Indices given out
// before now get the default entry from ZVLogicalFontTableLookup until the table is filled again.
void ZVLogicalFontTableClear()
{
    for (uint32_t i = 0; i < s_font_table_count; i++)
        ZVValueRelease(s_font_table[i].name);
    ZVMemoryDeleteArray(s_font_table);
    // The pointer, count and capacity go back to their starting values together, because the next
    // Add decides from the count and capacity whether to allocate.
    s_font_table = nullptr;
    s_font_table_count = 0;
    s_font_table_capacity = 0;
}

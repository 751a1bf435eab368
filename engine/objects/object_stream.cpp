// Stack-file primitives and the tagged object streams.
#include "engine/objects/object_stream.h"

#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/objects/io_try.h"
#include "engine/objects/legacy_helpers.h"
#include "engine/objects/record_cipher.h"
#include "engine/objects/record_window.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/stream.h"
#include "foundation/stream_window.h"
#include "foundation/string_bytes.h"
#include "foundation/string.h"

bool ZVStackFileCharsetFlag = false;

// Mac Roman bytes to their Windows-1252 counterparts (a byte without one keeps a control code).
const uint8_t ZVMacCharTable[256] = {
    0,   138, 154, 166, 173, 178, 179, 185, 8,   9,   10,  188, 189, 13,  190, 208, //
    215, 221, 222, 240, 253, 254, 22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  //
    32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  //
    48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  //
    64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  //
    80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  //
    96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, //
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, //
    196, 197, 199, 201, 209, 214, 220, 225, 224, 226, 228, 227, 229, 231, 233, 232, //
    234, 235, 237, 236, 238, 239, 241, 243, 242, 244, 246, 245, 250, 249, 251, 252, //
    134, 176, 162, 163, 167, 149, 182, 223, 174, 169, 153, 180, 168, 14,  198, 216, //
    15,  177, 16,  17,  165, 181, 18,  19,  20,  21,  22,  170, 186, 23,  230, 248, //
    191, 161, 172, 24,  131, 25,  27,  171, 187, 133, 160, 192, 195, 213, 140, 156, //
    150, 151, 147, 148, 145, 146, 247, 28,  255, 159, 29,  164, 139, 155, 30,  31,  //
    135, 183, 130, 132, 137, 194, 202, 193, 203, 200, 205, 206, 207, 204, 211, 212, //
    128, 210, 218, 219, 217, 129, 136, 152, 175, 141, 142, 143, 184, 144, 157, 158, //
};

// A stream that cannot tell what is left may still be asked for this much at once: a bound on what one bad
// count can make us allocate.
static constexpr uint64_t kZVIOUnknownAvailableLimit = 64u << 20;

static ZVIOStatus s_status(bool p_ok)
{
    return p_ok ? kZVIOStatusNormal : kZVIOStatusError;
}

// Whether the stream can still deliver p_count bytes; a count beyond what remains is bad data, refused
// before anything is allocated for it.
static bool s_can_read(ZVStreamRef p_stream, uint64_t p_count)
{
    // Bytes in the read window are there to be read, whatever else the stream holds.
    if (ZVStreamPeekReadBytes(p_stream, size_t(p_count)) != nullptr)
        return true;
    size_t t_available;
    if (ZVStreamGetAvailableForRead(p_stream, t_available))
        return p_count <= t_available;
    return p_count <= kZVIOUnknownAvailableLimit;
}

// Overwrites text that was deciphered before its block goes back to the allocator.
static void s_wipe_and_free(void *p_bytes, size_t p_count)
{
    if (p_bytes == nullptr)
        return;
    volatile byte_t *t_bytes = static_cast<volatile byte_t *>(p_bytes);
    for (size_t i = 0; i < p_count; i++)
        t_bytes[i] = 0;
    ZVMemoryDeallocate(p_bytes);
}

// ---- Integers, reals and colours.

ZVIOStatus ZVIOWriteBytes(ZVStreamRef p_stream, const void *p_bytes, uint32_t p_item_size, uint32_t p_count)
{
    uint64_t t_total = uint64_t(p_item_size) * p_count;
    if (t_total == 0)
        return kZVIOStatusNormal;
    return s_status(ZVStreamWrite(p_stream, p_bytes, size_t(t_total)));
}

ZVIOStatus ZVIOReadBytes(ZVStreamRef p_stream, void *r_bytes, uint32_t p_count)
{
    if (p_count == 0)
        return kZVIOStatusNormal;
    return s_status(ZVStreamRead(p_stream, r_bytes, p_count));
}

// Reals are stored as the little-endian bytes of their bit pattern, whatever the host's order.
static ZVIOStatus s_write_little_endian(ZVStreamRef p_stream, uint64_t p_bits, uint32_t p_size)
{
    byte_t t_bytes[8];
    for (uint32_t i = 0; i < p_size; i++)
        t_bytes[i] = byte_t(p_bits >> (8 * i));
    return s_status(ZVStreamWrite(p_stream, t_bytes, p_size));
}

static bool s_read_little_endian(ZVStreamRef p_stream, uint32_t p_size, uint64_t &r_bits)
{
    byte_t t_bytes[8];
    if (!ZVStreamRead(p_stream, t_bytes, p_size))
        return false;
    r_bits = 0;
    for (uint32_t i = 0; i < p_size; i++)
        r_bits |= uint64_t(t_bytes[i]) << (8 * i);
    return true;
}

ZVIOStatus ZVIOWriteReal64(ZVStreamRef p_stream, double p_value)
{
    uint64_t t_bits;
    memcpy(&t_bits, &p_value, 8);
    return s_write_little_endian(p_stream, t_bits, 8);
}

ZVIOStatus ZVIOReadReal64(ZVStreamRef p_stream, double &r_value)
{
    uint64_t t_bits;
    if (!s_read_little_endian(p_stream, 8, t_bits))
        return kZVIOStatusError;
    memcpy(&r_value, &t_bits, 8);
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOWriteReal32(ZVStreamRef p_stream, float p_value)
{
    uint32_t t_bits;
    memcpy(&t_bits, &p_value, 4);
    return s_write_little_endian(p_stream, t_bits, 4);
}

ZVIOStatus ZVIOReadReal32(ZVStreamRef p_stream, float &r_value)
{
    uint64_t t_bits;
    if (!s_read_little_endian(p_stream, 4, t_bits))
        return kZVIOStatusError;
    uint32_t t_low = uint32_t(t_bits);
    memcpy(&r_value, &t_low, 4);
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOPeekUInt8Through(ZVStreamRef p_stream, uint8_t &r_value)
{
    // Telling and seeking back leaves any mark a caller has set alone; a mark is the fallback.
    uint64_t t_position;
    uint8_t t_byte;
    if (ZVStreamTell(p_stream, t_position))
    {
        if (!ZVStreamReadUInt8(p_stream, t_byte) || !ZVStreamSeek(p_stream, t_position))
            return kZVIOStatusError;
    }
    else if (!ZVStreamMark(p_stream) || !ZVStreamReadUInt8(p_stream, t_byte) || !ZVStreamReset(p_stream))
        return kZVIOStatusError;
    r_value = t_byte;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOUnreadByte(ZVStreamRef p_stream)
{
    uint64_t t_position;
    if (!ZVStreamTell(p_stream, t_position) || t_position == 0)
        return kZVIOStatusError;
    return s_status(ZVStreamSeek(p_stream, t_position - 1));
}

ZVIOStatus ZVIOWriteColor(ZVStreamRef p_stream, const ZVColor &p_color)
{
    if (!ZVStreamWriteIntegerInline(p_stream, p_color.red) || !ZVStreamWriteIntegerInline(p_stream, p_color.green) ||
        !ZVStreamWriteIntegerInline(p_stream, p_color.blue))
        return kZVIOStatusError;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOReadColor(ZVStreamRef p_stream, ZVColor &r_color)
{
    ZVColor t_color;
    if (!ZVStreamReadIntegerInline(p_stream, t_color.red) || !ZVStreamReadIntegerInline(p_stream, t_color.green) ||
        !ZVStreamReadIntegerInline(p_stream, t_color.blue))
        return kZVIOStatusError;
    r_color = t_color;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOWriteVarLength(ZVStreamRef p_stream, uint32_t p_value)
{
    // The two-word form holds 31 bits; a larger value would come back as another number.
    if (p_value >= 0x80000000u)
        return kZVIOStatusError;
    if (p_value < 0x4000)
        return s_status(ZVStreamWriteUInt16(p_stream, uint16_t(p_value)));
    return s_status(ZVStreamWriteUInt16(p_stream, uint16_t((p_value | 0x8000) & 0xffff)) &&
                    ZVStreamWriteUInt16(p_stream, uint16_t(p_value >> 15)));
}

ZVIOStatus ZVIOReadLine(ZVStreamRef p_stream, char *r_buffer, uint32_t p_size)
{
    if (p_size == 0 || !ZVStreamRead(p_stream, r_buffer, p_size))
        return kZVIOStatusError;
    r_buffer[p_size - 1] = 0;
    // The line ends at its feed, which is consumed but not kept.
    char *t_feed = static_cast<char *>(memchr(r_buffer, '\n', p_size - 1));
    if (t_feed != nullptr)
        *t_feed = 0;
    uint32_t t_used = uint32_t(strlen(r_buffer)) + 1;
    if (t_used < p_size)
    {
        uint64_t t_position;
        if (!ZVStreamTell(p_stream, t_position) || !ZVStreamSeek(p_stream, t_position - (p_size - t_used)))
            return kZVIOStatusError;
    }
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOReadCountedBytes(ZVStreamRef p_stream, byte_t *&r_bytes, uint32_t &r_count)
{
    uint32_t t_count;
    ZVIOStatus t_status = ZVIOReadUInt32(p_stream, t_count);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    size_t t_available;
    if (ZVStreamGetAvailableForRead(p_stream, t_available) && t_count > t_available)
        return kZVIOStatusError;
    byte_t *t_bytes = nullptr;
    if (t_count != 0)
    {
        if (!ZVMemoryAllocate(t_count, t_bytes))
            return kZVIOStatusError;
        if (ZVIOReadBytes(p_stream, t_bytes, t_count) != kZVIOStatusNormal)
        {
            ZVMemoryDeallocate(t_bytes);
            return kZVIOStatusError;
        }
    }
    r_bytes = t_bytes;
    r_count = t_count;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOReadRemainingData(ZVStreamRef p_stream, ZVDataRef &r_data)
{
    size_t t_count;
    if (!ZVStreamGetAvailableForRead(p_stream, t_count) || t_count > UINT32_MAX)
        return kZVIOStatusError;
    byte_t *t_bytes = nullptr;
    if (t_count != 0 && !ZVMemoryAllocate(t_count, t_bytes))
        return kZVIOStatusError;
    if (t_count != 0 && !ZVStreamRead(p_stream, t_bytes, t_count))
    {
        ZVMemoryDeallocate(t_bytes);
        return kZVIOStatusError;
    }
    if (t_count == 0)
        return s_status(ZVDataCreateWithBytes(nullptr, 0, r_data));
    return s_status(ZVDataCreateWithBytesAndRelease(t_bytes, uint32_t(t_count), r_data));
}

// ---- Legacy counted strings.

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
        r_length = 0;
        return true;
    }
}

ZVIOStatus ZVIOReadCStringCore(ZVStreamRef p_stream, uint32_t p_prefix_size, bool p_terminated, bool p_translate,
                               char *&r_bytes, uint32_t &r_length)
{
    uint32_t t_length;
    if (!s_read_prefix(p_stream, p_prefix_size, t_length))
        return kZVIOStatusError;
    if (t_length == 0)
    {
        r_bytes = nullptr;
        r_length = 0;
        return kZVIOStatusNormal;
    }
    if (!s_can_read(p_stream, t_length))
        return kZVIOStatusError;
    uint32_t t_count = p_terminated ? t_length - 1 : t_length;
    // The deciphering read works over one byte past the characters: the block always has that slot.
    byte_t *t_bytes;
    if (!ZVMemoryAllocate(size_t(t_count) + 1, t_bytes))
        return kZVIOStatusError;
    t_bytes[t_count] = 0;
    if (ZVRecordCipherRead(t_bytes, t_count, p_stream) != kZVIOStatusNormal ||
        (p_terminated && !ZVStreamRead(p_stream, t_bytes + t_count, 1)))
    {
        s_wipe_and_free(t_bytes, size_t(t_count) + 1);
        return kZVIOStatusError;
    }
    // The stored terminator is consumed; the text is always delivered terminated.
    t_bytes[t_count] = 0;
    if (p_translate && ZVStackFileCharsetFlag)
        for (uint32_t i = 0; i < t_count; i++)
            t_bytes[i] = ZVMacCharTable[t_bytes[i]];
    r_bytes = reinterpret_cast<char *>(t_bytes);
    r_length = t_count;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOWriteCStringCore(ZVStreamRef p_stream, const char_t *p_chars, uint32_t p_length,
                                uint32_t p_prefix_size, bool p_terminate)
{
    uint64_t t_stored = uint64_t(p_length) + (p_terminate ? 1 : 0);
    uint32_t t_value;
    bool t_ok;
    switch (p_prefix_size)
    {
    case 1:
        t_value = p_length == 0 ? 0 : uint32_t(t_stored > 255 ? 255 : t_stored);
        t_ok = ZVStreamWriteUInt8(p_stream, uint8_t(t_value));
        break;
    case 2:
        t_value = p_length == 0 ? 0 : uint32_t(t_stored > 65535 ? 65535 : t_stored);
        t_ok = ZVStreamWriteUInt16(p_stream, uint16_t(t_value));
        break;
    case 4:
        t_value = p_length == 0 ? 0 : uint32_t(t_stored > UINT32_MAX ? UINT32_MAX : t_stored);
        t_ok = ZVStreamWriteUInt32(p_stream, t_value);
        break;
    default:
        return kZVIOStatusNormal;
    }
    if (!t_ok)
        return kZVIOStatusError;
    if (t_value == 0)
        return kZVIOStatusNormal;
    uint32_t t_count = p_terminate ? t_value - 1 : t_value;
    if (ZVRecordCipherWrite(p_chars, t_count, p_stream) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (p_terminate && !ZVStreamWriteUInt8(p_stream, 0))
        return kZVIOStatusError;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOReadCStringTranslated(ZVStreamRef p_stream, uint32_t p_prefix_size, char *&r_bytes,
                                     uint32_t &r_length)
{
    return ZVIOReadCStringCore(p_stream, p_prefix_size, true, true, r_bytes, r_length);
}

ZVIOStatus ZVIOReadCStringRaw(ZVStreamRef p_stream, uint32_t p_prefix_size, char *&r_bytes, uint32_t &r_length)
{
    return ZVIOReadCStringCore(p_stream, p_prefix_size, true, false, r_bytes, r_length);
}

ZVIOStatus ZVIOSkipCString(ZVStreamRef p_stream, uint32_t p_prefix_size)
{
    char *t_bytes;
    uint32_t t_length;
    ZVIOStatus t_status = ZVIOReadCStringCore(p_stream, p_prefix_size, true, true, t_bytes, t_length);
    if (t_status == kZVIOStatusNormal)
        s_wipe_and_free(t_bytes, size_t(t_length) + 1);
    return t_status;
}

ZVIOStatus ZVIOReadCString(ZVStreamRef p_stream, uint32_t p_prefix_size, char *&r_cstring)
{
    uint32_t t_length;
    return ZVIOReadCStringTranslated(p_stream, p_prefix_size, r_cstring, t_length);
}

ZVIOStatus ZVIOWriteCString(ZVStreamRef p_stream, const char *p_cstring, uint32_t p_prefix_size)
{
    uint32_t t_count = p_cstring != nullptr ? uint32_t(strlen(p_cstring)) : 0;
    return ZVIOWriteCStringCore(p_stream, reinterpret_cast<const char_t *>(p_cstring), t_count, p_prefix_size,
                                true);
}

ZVIOStatus ZVIOWriteCStringFromChars(ZVStreamRef p_stream, const char_t *p_chars, uint32_t p_count,
                                     uint32_t p_prefix_size)
{
    return ZVIOWriteCStringCore(p_stream, p_chars, p_chars != nullptr ? p_count : 0, p_prefix_size, true);
}

// The string's bytes in an encoding (native or UTF-8); null and empty strings give no bytes.
static bool s_string_bytes(ZVStringRef p_string, bool p_utf8, char_t *&r_bytes, uint32_t &r_count)
{
    r_bytes = nullptr;
    r_count = 0;
    if (p_string == nullptr || ZVStringIsEmpty(p_string))
        return true;
    if (p_utf8)
    {
        char *t_bytes;
        if (!ZVStringConvertToUTF8(p_string, t_bytes, r_count))
            return false;
        r_bytes = reinterpret_cast<char_t *>(t_bytes);
        return true;
    }
    return ZVStringConvertToNative(p_string, r_bytes, r_count);
}

static ZVIOStatus s_write_counted_string(ZVStreamRef p_stream, ZVStringRef p_string, uint32_t p_prefix_size,
                                         bool p_utf8)
{
    char_t *t_bytes;
    uint32_t t_count;
    if (!s_string_bytes(p_string, p_utf8, t_bytes, t_count))
        return kZVIOStatusError;
    ZVIOStatus t_status = ZVIOWriteCStringCore(p_stream, t_bytes, t_count, p_prefix_size, true);
    if (t_bytes != nullptr)
        ZVMemoryDeallocate(t_bytes);
    return t_status;
}

ZVIOStatus ZVIOWriteStringLegacy(ZVStreamRef p_stream, ZVStringRef p_string, uint32_t p_prefix_size)
{
    return s_write_counted_string(p_stream, p_string, p_prefix_size, false);
}

ZVIOStatus ZVIOReadStringLegacy(ZVStreamRef p_stream, uint32_t p_prefix_size, ZVStringRef &r_string)
{
    char *t_bytes;
    uint32_t t_count;
    if (ZVIOReadCStringTranslated(p_stream, p_prefix_size, t_bytes, t_count) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (t_bytes == nullptr)
    {
        r_string = ZVValueRetain(kZVEmptyString);
        return kZVIOStatusNormal;
    }
    bool t_ok = ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(t_bytes), t_count, r_string);
    s_wipe_and_free(t_bytes, size_t(t_count) + 1);
    return s_status(t_ok);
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

ZVIOStatus ZVIOWriteStringLegacyUnicode(ZVStreamRef p_stream, ZVStringRef p_string, uint32_t p_prefix_size,
                                        bool p_unicode)
{
    if (!p_unicode)
        return ZVIOWriteStringLegacy(p_stream, p_string, p_prefix_size);
    byte_t *t_bytes = nullptr;
    uint32_t t_count = 0;
    if (p_string != nullptr && !ZVStringIsEmpty(p_string) &&
        !ZVStringConvertToBytes(p_string, kZVStringEncodingUTF16BE, false, t_bytes, t_count))
        return kZVIOStatusError;
    ZVIOStatus t_status =
        ZVIOWriteCStringCore(p_stream, reinterpret_cast<const char_t *>(t_bytes), t_count, p_prefix_size, true);
    if (t_bytes != nullptr)
        ZVMemoryDeallocate(t_bytes);
    return t_status;
}

ZVIOStatus ZVIOReadStringLegacyUnicode(ZVStreamRef p_stream, uint32_t p_prefix_size, bool p_unicode,
                                       ZVStringRef &r_string)
{
    if (!p_unicode)
        return ZVIOReadStringLegacy(p_stream, p_prefix_size, r_string);
    char *t_bytes;
    uint32_t t_count;
    if (ZVIOReadCStringRaw(p_stream, p_prefix_size, t_bytes, t_count) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (t_bytes == nullptr)
    {
        r_string = ZVValueRetain(kZVEmptyString);
        return kZVIOStatusNormal;
    }
    // An odd byte count has a dangling half unit: it is dropped.
    bool t_ok = ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_bytes), t_count & ~1u,
                                        kZVStringEncodingUTF16BE, false, r_string);
    s_wipe_and_free(t_bytes, size_t(t_count) + 1);
    return s_status(t_ok);
}

ZVIOStatus ZVIOWriteUTF8CString(ZVStreamRef p_stream, ZVStringRef p_string, uint32_t p_prefix_size)
{
    return s_write_counted_string(p_stream, p_string, p_prefix_size, true);
}

ZVIOStatus ZVIOReadUTF8CString(ZVStreamRef p_stream, uint32_t p_prefix_size, ZVStringRef &r_string)
{
    char *t_bytes;
    uint32_t t_count;
    if (ZVIOReadCStringRaw(p_stream, p_prefix_size, t_bytes, t_count) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (t_bytes == nullptr)
    {
        r_string = ZVValueRetain(kZVEmptyString);
        return kZVIOStatusNormal;
    }
    bool t_ok = ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_bytes), uint32_t(strlen(t_bytes)),
                                        kZVStringEncodingUTF8, false, r_string);
    s_wipe_and_free(t_bytes, size_t(t_count) + 1);
    return s_status(t_ok);
}

// ---- New-form strings.

// A native text of ASCII characters is its own UTF-8 form: its bytes are written as they are held.
static bool s_native_ascii_bytes(ZVStringRef p_string, const char_t *&r_bytes, uint32_t &r_count)
{
    if (p_string == nullptr || !ZVStringIsNative(p_string))
        return false;
    const char_t *t_bytes = ZVStringGetNativeCharPtrAndLength(p_string, r_count);
    if (t_bytes == nullptr && r_count != 0)
        return false;
    if (!ZVRecordBytesAreASCII(t_bytes, r_count))
        return false;
    r_bytes = t_bytes;
    return true;
}

static inline bool s_write_string_in_window(ZVStreamRef p_stream, ZVStringRef p_string, bool p_tagged, uint8_t p_tag)
{
    // Read where they lie, for a text that holds its own; the empty text is its length alone, which no key
    // would change.
    uint32_t t_count = 0;
    const char_t *t_chars = ZVStringPeekNativeChars(p_string, t_count);
    if (t_chars == nullptr || (t_count == 0 && p_tagged))
        return false;
    return ZVRecordPutTextInWindow(p_stream, t_chars, t_count, p_tagged, p_tag);
}

bool ZVIOWriteStringInWindow(ZVStreamRef p_stream, ZVStringRef p_string, bool p_tagged, uint8_t p_tag)
{
    return s_write_string_in_window(p_stream, p_string, p_tagged, p_tag);
}

// Every text the window does not take; apart, so that the window's path needs no frame.
[[gnu::noinline]] static ZVIOStatus s_write_string_through_stream(ZVStreamRef p_stream, ZVStringRef p_string)
{
    const char_t *t_ascii = nullptr;
    uint32_t t_ascii_count = 0;
    if (s_native_ascii_bytes(p_string, t_ascii, t_ascii_count))
    {
        // Without a key, a short text's length and bytes go out in one write: each write is a call through
        // the stream.
        if (t_ascii_count != 0 && t_ascii_count <= kZVIOWindowStringBytes && !ZVRecordCipherHasKey())
        {
            uint8_t t_joined[2 + kZVIOWindowStringBytes];
            t_joined[0] = uint8_t(t_ascii_count >> 8);
            t_joined[1] = uint8_t(t_ascii_count);
            memcpy(t_joined + 2, t_ascii, t_ascii_count);
            return s_status(ZVStreamWrite(p_stream, t_joined, size_t(t_ascii_count) + 2));
        }
        ZVIOStatus t_status = ZVIOWriteVarLength(p_stream, t_ascii_count);
        if (t_status == kZVIOStatusNormal && t_ascii_count != 0)
            t_status = ZVRecordCipherWrite(t_ascii, t_ascii_count, p_stream);
        return t_status;
    }
    char_t *t_bytes;
    uint32_t t_count;
    if (!s_string_bytes(p_string, true, t_bytes, t_count))
        return kZVIOStatusError;
    ZVIOStatus t_status = ZVIOWriteVarLength(p_stream, t_count);
    if (t_status == kZVIOStatusNormal && t_count != 0)
        t_status = ZVRecordCipherWrite(t_bytes, t_count, p_stream);
    if (t_bytes != nullptr)
        ZVMemoryDeallocate(t_bytes);
    return t_status;
}

ZVIOStatus ZVIOWriteString(ZVStreamRef p_stream, ZVStringRef p_string)
{
    if (!ZVRecordCipherHasKey() && s_write_string_in_window(p_stream, p_string, false, 0)) [[likely]]
        return kZVIOStatusNormal;
    return s_write_string_through_stream(p_stream, p_string);
}

ZVIOStatus ZVIOReadString(ZVStreamRef p_stream, ZVStringRef &r_string)
{
    // Most texts of a record: a one-word length and plain ASCII bytes in the read window, made into the
    // string where they lie, as the decoding below would make them.
    if (const uint8_t *t_head = ZVStreamPeekReadBytes(p_stream, 2))
    {
        uint32_t t_length = uint32_t(t_head[0]) << 8 | t_head[1];
        if (t_length - 1 < 0x7fffu)
            if (const uint8_t *t_text = ZVStreamPeekReadBytes(p_stream, size_t(t_length) + 2))
                if (ZVRecordBytesAreASCII(t_text + 2, t_length) && !ZVRecordCipherHasKey())
                {
                    ZVStreamTakeReadBytes(p_stream, size_t(t_length) + 2);
                    return ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(t_text + 2), t_length,
                                                         r_string)
                               ? kZVIOStatusNormal
                               : kZVIOStatusError;
                }
    }
    uint32_t t_count;
    if (ZVIOReadVarLength(p_stream, t_count) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (t_count == 0)
    {
        r_string = ZVValueRetain(kZVEmptyString);
        return kZVIOStatusNormal;
    }
    if (!s_can_read(p_stream, t_count))
        return kZVIOStatusError;
    return ZVRecordCipherReadUTF8String(r_string, t_count, p_stream);
}

ZVIOStatus ZVIOWriteName(ZVStreamRef p_stream, ZVNameRef p_name)
{
    // A name's text is read where it lies, even one the name holds itself, which asking for its string
    // would first make a string of.
    uint32_t t_count = 0;
    const char_t *t_chars = p_name != nullptr ? ZVNamePeekNativeChars(p_name, t_count) : nullptr;
    if (t_chars != nullptr && !ZVRecordCipherHasKey() && ZVRecordPutTextInWindow(p_stream, t_chars, t_count, false, 0))
        [[likely]] return kZVIOStatusNormal;
    return ZVIOWriteString(p_stream, p_name != nullptr ? ZVNameGetString(p_name) : nullptr);
}

ZVIOPlaceTexts g_zv_io_place_texts = {0, 1, {}};

// The kept names, and the kept interned strings, each in a table indexed by a hash of their bytes: a new
// value takes the place of the one its bytes hash to. The bytes are kept beside the value, so that telling
// a match reads nothing else.
namespace
{
// The slot is the top six bits of a 64-bit mix.
constexpr uint32_t kZVReuseSlots = 64;
constexpr uint32_t kZVReuseMaxBytes = 48;
struct ZVReuseSlot
{
    ZVValueRef value;
    uint32_t length;
    // The first and last eight bytes (all of them up to sixteen), as ReuseWord gathers them.
    uint64_t first;
    uint64_t last;
    uint8_t bytes[kZVReuseMaxBytes];
};

// The bytes a slot is looked for by: their count and end words.
struct ZVReuseKey
{
    const uint8_t *bytes;
    uint32_t count;
    uint64_t first;
    uint64_t last;
};
ZVReuseSlot s_name_reuse[kZVReuseSlots];
// The name read last at each place of a short array's keys, with its bytes (see ZVIOReadNameAtPlace). A name
// whose length word and bytes take sixteen bytes or fewer is told by them as two words under a mask, the
// bytes past them masked out.
struct ZVPlaceSlot
{
    ZVNameRef name;
    uint32_t length;
    uint64_t words[2];
    uint64_t mask[2];
    uint8_t bytes[kZVReuseMaxBytes];
};
constexpr uint32_t kZVPlaceWordBytes = 16;
static_assert(kZVPlaceWordBytes == kZVArrayFramedHeadBytes);
ZVPlaceSlot s_place_reuse[kZVIOReusePlaces];
ZVReuseSlot s_interned_reuse[kZVReuseSlots];

// Up to eight bytes as one little-endian word, gathered in a register: copied through memory a short
// count's bytes are stored one by one and read back as a word, which waits for every store to finish.
inline uint64_t ReuseWord(const uint8_t *p_bytes, uint32_t p_count)
{
    if (p_count >= 8)
    {
        uint64_t t_word;
        memcpy(&t_word, p_bytes, 8);
        return t_word;
    }
    uint64_t t_word = 0;
    for (uint32_t i = 0; i < p_count; i++)
        t_word |= uint64_t(p_bytes[i]) << (8 * i);
    return t_word;
}

ZVReuseKey ReuseKeyOf(const uint8_t *p_bytes, uint32_t p_count)
{
    uint32_t t_part = p_count < 8 ? p_count : 8;
    return {p_bytes, p_count, ReuseWord(p_bytes, t_part), ReuseWord(p_bytes + p_count - t_part, t_part)};
}

// From the length and the first and last eight bytes (names that differ do so at one end or the other, as
// "prop1" and "prop2" or "card 17" and "card 18" do); the slot only has to be likely to differ.
ZVReuseSlot &ReuseSlotOf(ZVReuseSlot *p_table, const ZVReuseKey &p_key)
{
    uint64_t t_mix = (p_key.first * 0x9E3779B97F4A7C15u) ^ (p_key.last * 0xC2B2AE3D27D4EB4Fu) ^ p_key.count;
    return p_table[t_mix >> 58];
}

// The bytes of the next count that a kept value may stand for, where they lie; null when nothing is kept
// or the bytes are enciphered (those are not what the value is made of), too many, or not in the window.
const uint8_t *ReusableBytes(ZVStreamRef p_stream, uint32_t p_count)
{
    if (g_zv_io_place_texts.reuse_depth == 0 || p_count > kZVReuseMaxBytes || ZVRecordCipherHasKey())
        return nullptr;
    return ZVStreamPeekReadBytes(p_stream, p_count);
}

// The kept value of these bytes, retained, with the bytes taken from the stream; null when none is kept.
// Up to sixteen bytes the end words are all of them.
ZVValueRef ReuseKept(ZVStreamRef p_stream, ZVReuseSlot &p_slot, const ZVReuseKey &p_key)
{
    if (p_slot.value == nullptr || p_slot.length != p_key.count || p_slot.first != p_key.first ||
        p_slot.last != p_key.last || (p_key.count > 16 && memcmp(p_slot.bytes, p_key.bytes, p_key.count) != 0))
        return nullptr;
    ZVStreamTakeReadBytes(p_stream, p_key.count);
    return ZVValueRetain(p_slot.value);
}

void ReuseKeep(ZVReuseSlot &x_slot, ZVValueRef p_value, const ZVReuseKey &p_key)
{
    if (x_slot.value != nullptr)
        ZVValueRelease(x_slot.value);
    x_slot.value = ZVValueRetain(p_value);
    x_slot.length = p_key.count;
    x_slot.first = p_key.first;
    x_slot.last = p_key.last;
    // Up to sixteen bytes the end words are all of them, and the bytes are never looked at.
    if (p_key.count > 16)
        memcpy(x_slot.bytes, p_key.bytes, p_key.count);
}
} // namespace

namespace
{
ZVIOKeptText s_kept_texts[kZVIOKeptTextCount] = {};
bool s_kept_texts_lent = false;

void s_release_kept_texts()
{
    for (ZVIOKeptText &t_text : s_kept_texts)
    {
        ZVValueRelease(t_text.value);
        t_text.value = nullptr;
    }
}
} // namespace

ZVIOKeptText *ZVIOBorrowKeptTexts()
{
    if (g_zv_io_place_texts.reuse_depth == 0 || s_kept_texts_lent)
        return nullptr;
    s_kept_texts_lent = true;
    return s_kept_texts;
}

void ZVIOReturnKeptTexts()
{
    s_kept_texts_lent = false;
    // Given back after the names were let go (the reader outlived the read): the texts go too.
    if (g_zv_io_place_texts.reuse_depth == 0)
        s_release_kept_texts();
}

void ZVIOBeginNameReuse()
{
    g_zv_io_place_texts.reuse_depth += 1;
}

void ZVIOEndNameReuse()
{
    if (g_zv_io_place_texts.reuse_depth == 0 || --g_zv_io_place_texts.reuse_depth != 0)
        return;
    for (ZVReuseSlot *t_table : {s_name_reuse, s_interned_reuse})
        for (uint32_t i = 0; i < kZVReuseSlots; i++)
            if (t_table[i].value != nullptr)
            {
                ZVValueRelease(t_table[i].value);
                t_table[i].value = nullptr;
            }
    for (ZVPlaceSlot &t_slot : s_place_reuse)
        if (t_slot.name != nullptr)
        {
            ZVValueRelease(t_slot.name);
            t_slot.name = nullptr;
        }
    for (ZVArrayFramedKey &t_text : g_zv_io_place_texts.keys)
        t_text = {};
    g_zv_io_place_texts.version++;
    if (!s_kept_texts_lent)
        s_release_kept_texts();
}

// A name that is empty, kept, or ASCII, read with one look at the window: a one-word length of 0, or of 1
// to kZVReuseMaxBytes and the bytes after it, all in the window, while names are kept and nothing is
// enciphered. False, with nothing read, for any other. p_in_turn asks the name table first whether the
// name counts up from the one before (ZVIOReadNameInTurn has asked already when it is false).
[[gnu::always_inline]] static inline bool s_read_name_in_window(ZVStreamRef p_stream, ZVNameRef &r_name, bool &r_ok,
                                                              bool p_in_turn)
{
    ZVStreamWindows &t_window = ZVStreamWindowsOf(p_stream);
    const uint8_t *t_head = t_window.read;
    size_t t_held = size_t(t_window.read_end - t_head);
    if (t_held < 2)
        return false;
    uint32_t t_count = uint32_t(t_head[0]) << 8 | t_head[1];
    // The empty name (a custom property set's, most often) has no bytes to decipher or keep.
    if (t_count == 0)
    {
        t_window.read = t_head + 2;
        r_name = ZVValueRetain(kZVEmptyName);
        r_ok = true;
        return true;
    }
    if (g_zv_io_place_texts.reuse_depth == 0 || t_count > kZVReuseMaxBytes || t_held - 2 < t_count ||
        ZVRecordCipherHasKey())
        return false;
    const uint8_t *t_bytes = t_head + 2;
    const char_t *t_chars = reinterpret_cast<const char_t *>(t_bytes);
    bool t_ascii = ZVRecordBytesAreASCII(t_bytes, t_count);
    // A name that counts up from the one before ("card 18" after "card 17") is a new object's, met once: the
    // table finds it without a hash of its bytes, and keeping it would only push out a name met again.
    if (t_ascii && p_in_turn)
    {
        r_ok = ZVNameCreateIfNextInTurn(t_chars, t_count, r_name);
        if (!r_ok || r_name != nullptr)
        {
            if (r_ok)
                t_window.read = t_bytes + t_count;
            return true;
        }
    }
    ZVReuseKey t_key = ReuseKeyOf(t_bytes, t_count);
    ZVReuseSlot &t_slot = ReuseSlotOf(s_name_reuse, t_key);
    if (t_slot.value != nullptr && t_slot.length == t_count && t_slot.first == t_key.first &&
        t_slot.last == t_key.last && (t_count <= 16 || memcmp(t_slot.bytes, t_bytes, t_count) == 0))
    {
        t_window.read = t_bytes + t_count;
        r_name = static_cast<ZVNameRef>(ZVValueRetain(t_slot.value));
        r_ok = true;
        return true;
    }
    if (!t_ascii)
        return false;
    // A name not kept is most often a new object's, which may count up from the one before.
    r_ok = ZVNameCreateWithNativeCharsInTurn(t_chars, t_count, r_name);
    if (r_ok)
    {
        t_window.read = t_bytes + t_count;
        ReuseKeep(t_slot, r_name, t_key);
    }
    return true;
}

[[gnu::always_inline]] static inline ZVIOStatus s_read_name(ZVStreamRef p_stream, ZVNameRef &r_name, bool p_in_turn)
{
    bool t_ok;
    if (s_read_name_in_window(p_stream, r_name, t_ok, p_in_turn)) [[likely]]
        return t_ok ? kZVIOStatusNormal : kZVIOStatusError;
    uint32_t t_count;
    if (ZVIOReadVarLength(p_stream, t_count) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (t_count == 0)
    {
        r_name = ZVValueRetain(kZVEmptyName);
        return kZVIOStatusNormal;
    }
    if (!s_can_read(p_stream, t_count))
        return kZVIOStatusError;
    const uint8_t *t_bytes = ReusableBytes(p_stream, t_count);
    if (t_bytes == nullptr)
        return ZVRecordCipherReadUTF8Name(r_name, t_count, p_stream);
    ZVReuseKey t_key = ReuseKeyOf(t_bytes, t_count);
    ZVReuseSlot &t_slot = ReuseSlotOf(s_name_reuse, t_key);
    if (ZVValueRef t_kept = ReuseKept(p_stream, t_slot, t_key))
    {
        r_name = static_cast<ZVNameRef>(t_kept);
        return kZVIOStatusNormal;
    }
    // The bytes stay where they lie once read: the window is refilled only by a read it cannot satisfy. A
    // name not kept is most often a new object's, which may count up from the one before.
    ZVNameRef t_name;
    if (ZVRecordBytesAreASCII(t_bytes, t_count))
    {
        if (!ZVNameCreateWithNativeCharsInTurn(reinterpret_cast<const char_t *>(t_bytes), t_count, t_name))
            return kZVIOStatusError;
        ZVStreamTakeReadBytes(p_stream, t_count);
    }
    else if (ZVRecordCipherReadUTF8Name(t_name, t_count, p_stream) != kZVIOStatusNormal)
        return kZVIOStatusError;
    ReuseKeep(t_slot, t_name, t_key);
    r_name = t_name;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOReadName(ZVStreamRef p_stream, ZVNameRef &r_name)
{
    return s_read_name(p_stream, r_name, true);
}

ZVIOStatus ZVIOReadNameNotInTurn(ZVStreamRef p_stream, ZVNameRef &r_name)
{
    return s_read_name(p_stream, r_name, false);
}

// Every read at a place that the words do not settle: apart, so that their path needs no frame.
[[gnu::noinline]] static ZVIOStatus s_read_name_at_place(ZVStreamRef p_stream, uint32_t p_place, ZVNameRef &r_name)
{
    // The length word and the bytes, where they lie: a length of 0x8000 or more has a second word and is
    // too long to be kept anyway.
    const uint8_t *t_head = nullptr;
    uint32_t t_count = 0;
    if (g_zv_io_place_texts.reuse_depth != 0 && p_place < kZVIOReusePlaces && !ZVRecordCipherHasKey())
        if (const uint8_t *t_length = ZVStreamPeekReadBytes(p_stream, 2))
        {
            t_count = uint32_t(t_length[0]) << 8 | t_length[1];
            if (t_count != 0 && t_count <= kZVReuseMaxBytes)
                t_head = ZVStreamPeekReadBytes(p_stream, size_t(t_count) + 2);
        }
    ZVPlaceSlot &t_slot = s_place_reuse[p_place < kZVIOReusePlaces ? p_place : 0];
    if (t_head != nullptr && t_slot.name != nullptr && t_slot.length == t_count &&
        memcmp(t_slot.bytes, t_head + 2, t_count) == 0)
    {
        ZVStreamTakeReadBytes(p_stream, size_t(t_count) + 2);
        r_name = ZVValueRetain(t_slot.name);
        return kZVIOStatusNormal;
    }
    // The bytes stay where they lie once read: the window is refilled only by a read it cannot satisfy.
    ZVNameRef t_name;
    ZV_TRY(ZVIOReadName(p_stream, t_name));
    if (t_head != nullptr)
    {
        if (t_slot.name != nullptr)
            ZVValueRelease(t_slot.name);
        t_slot.name = ZVValueRetain(t_name);
        t_slot.length = t_count;
        memcpy(t_slot.bytes, t_head + 2, t_count);
        // Sixteen bytes or fewer: the words of exactly these, zeroes past them; more: words that no bytes match
        // under an empty mask.
        uint32_t t_total = t_count + 2;
        uint8_t t_words[kZVPlaceWordBytes] = {}, t_mask[kZVPlaceWordBytes] = {};
        if (t_total <= kZVPlaceWordBytes)
        {
            memcpy(t_words, t_head, t_total);
            memset(t_mask, 0xFF, t_total);
        }
        else
            t_words[0] = 1;
        memcpy(t_slot.words, t_words, kZVPlaceWordBytes);
        memcpy(t_slot.mask, t_mask, kZVPlaceWordBytes);
        if (t_total < kZVPlaceWordBytes)
        {
            t_words[t_total] = kZVTypedValueTagString;
            t_mask[t_total] = 0xFF;
        }
        else
        {
            memset(t_words, 0, kZVPlaceWordBytes);
            memset(t_mask, 0, kZVPlaceWordBytes);
            t_words[0] = 1;
        }
        ZVArrayFramedKey &t_text = g_zv_io_place_texts.keys[p_place];
        g_zv_io_place_texts.version++;
        t_text.key = t_name;
        t_text.count_at = t_count + 3;
        memcpy(t_text.words, t_words, kZVPlaceWordBytes);
        memcpy(t_text.mask, t_mask, kZVPlaceWordBytes);
    }
    r_name = t_name;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOReadNameAtPlace(ZVStreamRef p_stream, uint32_t p_place, ZVNameRef &r_name)
{
    // The bytes at the window's start under the kept name's mask are its length word and bytes: the window
    // holds at least sixteen, so the words can be read whole.
    if (g_zv_io_place_texts.reuse_depth != 0 && p_place < kZVIOReusePlaces)
    {
        ZVPlaceSlot &t_slot = s_place_reuse[p_place];
        ZVStreamWindows &t_window = ZVStreamWindowsOf(p_stream);
        if (t_slot.name != nullptr && size_t(t_window.read_end - t_window.read) >= kZVPlaceWordBytes)
        {
            uint64_t t_first, t_second;
            memcpy(&t_first, t_window.read, 8);
            memcpy(&t_second, t_window.read + 8, 8);
            if ((t_first & t_slot.mask[0]) == t_slot.words[0] && (t_second & t_slot.mask[1]) == t_slot.words[1] &&
                !ZVRecordCipherHasKey())
            {
                t_window.read += t_slot.length + 2;
                r_name = ZVValueRetain(t_slot.name);
                return kZVIOStatusNormal;
            }
        }
    }
    return s_read_name_at_place(p_stream, p_place, r_name);
}

bool ZVIOReadKeyedTextsAtPlaces(ZVStreamRef p_stream, uint8_t p_text_tag, uint32_t p_first, uint32_t p_count,
                                ZVNameRef *r_keys, ZVValueRef *r_values, uint32_t &r_read)
{
    r_read = p_first;
    if (g_zv_io_place_texts.reuse_depth == 0)
        return true;
    ZVStreamWindows &t_window = ZVStreamWindowsOf(p_stream);
    const uint8_t *t_at = t_window.read;
    const uint8_t *t_end = t_window.read_end;
    uint32_t t_last = p_count < kZVIOReusePlaces ? p_count : kZVIOReusePlaces;
    uint32_t i = p_first;
    bool t_made = true;
    for (; i < t_last; i++)
    {
        // The key: the name kept at its place, told by the words under its mask as ZVIOReadNameAtPlace tells
        // it, the window holding the sixteen bytes they are read from.
        const ZVPlaceSlot &t_slot = s_place_reuse[i];
        if (t_slot.name == nullptr || size_t(t_end - t_at) < kZVPlaceWordBytes)
            break;
        uint64_t t_first, t_second;
        memcpy(&t_first, t_at, 8);
        memcpy(&t_second, t_at + 8, 8);
        if ((t_first & t_slot.mask[0]) != t_slot.words[0] || (t_second & t_slot.mask[1]) != t_slot.words[1])
            break;
        // The value: the text's tag and a one-word length, its bytes all in the window, as ZVIOReadString
        // makes them into the string where they lie.
        const uint8_t *t_value = t_at + t_slot.length + 2;
        if (size_t(t_end - t_value) < 3 || t_value[0] != p_text_tag)
            break;
        uint32_t t_length = uint32_t(t_value[1]) << 8 | t_value[2];
        if (t_length - 1 >= 0x7fffu || size_t(t_end - t_value) - 3 < t_length)
            break;
        // The bytes are looked at as the string is made of them: one that is not ASCII leaves the entry to
        // the general read.
        ZVStringRef t_text;
        if (!ZVStringCreateWithASCIIChars(reinterpret_cast<const char_t *>(t_value + 3), t_length, t_text))
        {
            t_made = false;
            break;
        }
        if (t_text == nullptr)
            break;
        r_keys[i] = ZVValueRetain(t_slot.name);
        r_values[i] = t_text;
        t_at = t_value + 3 + t_length;
    }
    t_window.read = t_at;
    r_read = i;
    return t_made;
}

bool ZVIOReadKeyedTextArrayAtPlacesReadingFirst(ZVStreamRef p_stream, uint32_t p_count, ZVArrayRef &r_array)
{
    ZVStreamWindows &t_window = ZVStreamWindowsOf(p_stream);
    const uint8_t *t_at = t_window.read;
    const uint8_t *t_end = t_window.read_end;
    ZVArrayKeyedText t_texts[kZVIOReusePlaces];
    for (uint32_t i = 0; i < p_count; i++)
    {
        // The key kept at the entry's place and the text's tag after it, told by the words under the mask,
        // which then leave the text's length word within the eighteen bytes from the entry.
        const ZVPlaceSlot &t_slot = s_place_reuse[i];
        if (t_slot.name == nullptr || !ZVArrayReadFramedText(g_zv_io_place_texts.keys[i], t_at, t_end, t_texts[i]))
            return true;
        t_texts[i].key = t_slot.name;
    }
    if (!ZVArrayCreateMutableOfASCIITextsInTurn(t_texts, p_count, reinterpret_cast<const char_t *>(t_end), r_array))
        return false;
    if (r_array != nullptr)
        t_window.read = t_at;
    return true;
}

bool ZVIOInternStringBytes(const uint8_t *p_bytes, uint32_t p_count, ZVStringRef &r_string)
{
    bool t_reuse = g_zv_io_place_texts.reuse_depth != 0 && p_count != 0 && p_count <= kZVReuseMaxBytes;
    ZVReuseKey t_key = t_reuse ? ReuseKeyOf(p_bytes, p_count) : ZVReuseKey{};
    ZVReuseSlot *t_slot = t_reuse ? &ReuseSlotOf(s_interned_reuse, t_key) : nullptr;
    if (t_slot != nullptr && t_slot->value != nullptr && t_slot->length == p_count && t_slot->first == t_key.first &&
        t_slot->last == t_key.last && (p_count <= 16 || memcmp(t_slot->bytes, p_bytes, p_count) == 0))
    {
        r_string = static_cast<ZVStringRef>(ZVValueRetain(t_slot->value));
        return true;
    }
    ZVStringRef t_string;
    bool t_made;
    if (p_count == 0)
    {
        t_string = static_cast<ZVStringRef>(ZVValueRetain(kZVEmptyString));
        t_made = true;
    }
    else if (ZVRecordBytesAreASCII(p_bytes, p_count))
        t_made = ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(p_bytes), p_count, t_string);
    else
        t_made = ZVStringCreateWithBytes(p_bytes, p_count, kZVStringEncodingUTF8, false, t_string);
    ZVValueRef t_unique;
    if (!t_made || !ZVValueInterAndRelease(t_string, t_unique))
        return false;
    if (t_slot != nullptr)
        ReuseKeep(*t_slot, t_unique, t_key);
    r_string = static_cast<ZVStringRef>(t_unique);
    return true;
}

// Equal bytes make equal strings, whose interned value is one: a kept one stands for the bytes read again.
ZVIOStatus ZVIOReadInternedStringForm(ZVStreamRef p_stream, bool p_new_form, uint32_t p_prefix_size,
                                      ZVStringRef &r_string)
{
    const uint8_t *t_bytes = nullptr;
    uint32_t t_count = 0;
    if (p_new_form)
    {
        ZV_TRY(ZVIOReadVarLength(p_stream, t_count));
        if (t_count != 0 && !s_can_read(p_stream, t_count))
            return kZVIOStatusError;
        if (t_count != 0)
            t_bytes = ReusableBytes(p_stream, t_count);
    }
    ZVReuseKey t_key = t_bytes != nullptr ? ReuseKeyOf(t_bytes, t_count) : ZVReuseKey{};
    ZVReuseSlot *t_slot = t_bytes != nullptr ? &ReuseSlotOf(s_interned_reuse, t_key) : nullptr;
    if (t_slot != nullptr)
        if (ZVValueRef t_kept = ReuseKept(p_stream, *t_slot, t_key))
        {
            r_string = static_cast<ZVStringRef>(t_kept);
            return kZVIOStatusNormal;
        }
    ZVStringRef t_string;
    if (!p_new_form)
        ZV_TRY(ZVIOReadStringLegacy(p_stream, p_prefix_size, t_string));
    else if (t_count == 0)
        t_string = static_cast<ZVStringRef>(ZVValueRetain(kZVEmptyString));
    else
        ZV_TRY(ZVRecordCipherReadUTF8String(t_string, t_count, p_stream));
    ZVValueRef t_unique;
    if (!ZVValueInterAndRelease(t_string, t_unique))
        return kZVIOStatusError;
    if (t_slot != nullptr)
        ReuseKeep(*t_slot, t_unique, t_key);
    r_string = static_cast<ZVStringRef>(t_unique);
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOWriteStringForm(ZVStreamRef p_stream, ZVStringRef p_string, bool p_new_form, uint32_t p_prefix_size)
{
    if (p_new_form)
        return ZVIOWriteString(p_stream, p_string);
    return ZVIOWriteStringLegacy(p_stream, p_string, p_prefix_size);
}

ZVIOStatus ZVIOReadStringForm(ZVStreamRef p_stream, bool p_new_form, uint32_t p_prefix_size, ZVStringRef &r_string)
{
    if (p_new_form)
        return ZVIOReadString(p_stream, r_string);
    return ZVIOReadStringLegacy(p_stream, p_prefix_size, r_string);
}

ZVIOStatus ZVIOWriteNameForm(ZVStreamRef p_stream, ZVNameRef p_name, bool p_new_form, uint32_t p_prefix_size)
{
    if (p_new_form)
        return ZVIOWriteName(p_stream, p_name);
    return ZVIOWriteNameLegacy(p_stream, p_name, p_prefix_size);
}

ZVIOStatus ZVIOReadNameForm(ZVStreamRef p_stream, bool p_new_form, uint32_t p_prefix_size, ZVNameRef &r_name)
{
    if (p_new_form)
        return ZVIOReadName(p_stream, r_name);
    return ZVIOReadNameLegacy(p_stream, p_prefix_size, r_name);
}

// ---- Helpers of the legacy property-array encoding.

ZVAutoNativeChars::~ZVAutoNativeChars()
{
    if (m_chars != nullptr)
        ZVMemoryDeallocate(m_chars);
}

bool ZVAutoNativeChars::Lock(ZVStringRef p_string, const char_t *&r_chars, uint32_t &r_length)
{
    if (m_chars != nullptr)
    {
        ZVMemoryDeallocate(m_chars);
        m_chars = nullptr;
    }
    char_t *t_chars;
    uint32_t t_length;
    if (!ZVStringConvertToNative(p_string, t_chars, t_length))
        return false;
    m_chars = t_chars;
    r_chars = t_chars;
    r_length = t_length;
    return true;
}

bool ZVNameToArrayIndex(ZVNameRef p_name, int32_t &r_index)
{
    ZVStringRef t_string = ZVNameGetString(p_name);
    uint32_t t_length = ZVStringGetLength(t_string);
    if (t_length == 0 || (t_length > 1 && ZVStringGetCharAtIndex(t_string, 0) == u'0'))
        return false;
    double t_cached;
    if (ZVStringGetNumericValue(t_string, t_cached))
    {
        if (t_cached != double(int32_t(t_cached)) || !(t_cached > -2147483649.0 && t_cached < 2147483648.0))
            return false;
        r_index = int32_t(t_cached);
        return true;
    }
    int64_t t_value = 0;
    bool t_negative = false;
    for (uint32_t i = 0; i < t_length; i++)
    {
        unichar_t t_char = ZVStringGetCharAtIndex(t_string, i);
        if (i == 0 && t_char == u'-' && t_length > 1)
        {
            t_negative = true;
            continue;
        }
        if (t_char < u'0' || t_char > u'9')
            return false;
        t_value = t_value * 10 + (t_char - u'0');
        if (t_value > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (t_negative)
        t_value = -t_value;
    if (t_value < INT32_MIN || t_value > INT32_MAX)
        return false;
    ZVStringSetNumericValue(t_string, double(t_value));
    r_index = int32_t(t_value);
    return true;
}

static uint32_t s_text_length(ZVValueRef p_value)
{
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeName:
        return ZVStringGetLength(ZVNameGetString(static_cast<ZVNameRef>(p_value)));
    case kZVValueTypeCodeString:
        return ZVStringGetLength(static_cast<ZVStringRef>(p_value));
    case kZVValueTypeCodeData:
        return ZVDataGetLength(static_cast<ZVDataRef>(p_value));
    default:
        return 0;
    }
}

uint32_t ZVLegacyArrayElementSize(ZVNameRef p_key, ZVValueRef p_value)
{
    uint32_t t_key = ZVStringGetLength(ZVNameGetString(p_key));
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeBoolean:
        return t_key + (p_value == kZVTrue ? 14 : 15);
    case kZVValueTypeCodeNumber:
        return t_key + 14;
    case kZVValueTypeCodeName:
    case kZVValueTypeCodeString:
    case kZVValueTypeCodeData:
        return t_key + s_text_length(p_value) + 10;
    case kZVValueTypeCodeArray: {
        uint32_t t_size = 11;
        uint32_t t_position = 0;
        ZVNameRef t_element_key;
        ZVValueRef t_element;
        while (ZVArrayIterate(static_cast<ZVArrayRef>(p_value), t_position, t_element_key, t_element))
            t_size += ZVLegacyArrayElementSize(t_element_key, t_element);
        return t_key + t_size;
    }
    default:
        return t_key + 6;
    }
}

// ---- Object streams: headers and measures.

uint32_t ZVObjectStreamMeasureTag(uint32_t p_tag, uint32_t p_length)
{
    return (p_tag >= 256 || p_length > 0x7fffff) ? 8 : 4;
}

uint32_t ZVObjectOutputStreamMeasureString(ZVStringRef p_string, bool p_unicode)
{
    char_t *t_bytes;
    uint32_t t_count;
    if (!s_string_bytes(p_string, p_unicode, t_bytes, t_count))
        return p_unicode ? 4 : 1;
    uint32_t t_length = t_count;
    if (!p_unicode)
    {
        // A NUL inside ends the text: the writer cuts it there.
        const void *t_nul = t_bytes != nullptr ? memchr(t_bytes, 0, t_count) : nullptr;
        if (t_nul != nullptr)
            t_length = uint32_t(static_cast<const char_t *>(t_nul) - t_bytes);
    }
    if (t_bytes != nullptr)
        ZVMemoryDeallocate(t_bytes);
    return p_unicode ? t_length + 4 : t_length + 1;
}

uint32_t ZVObjectOutputStream::MeasureStringLegacy(ZVStringRef p_string)
{
    return ZVObjectOutputStreamMeasureString(p_string, false);
}

uint32_t ZVObjectOutputStream::MeasureString(ZVStringRef p_string)
{
    return ZVObjectOutputStreamMeasureString(p_string, true);
}

// ---- The object output stream.

// The proxy streams give other layers' encoders a foundation stream that goes through an object stream.
struct ZVObjectOutputStreamProxy
{
    ZVObjectOutputStream *owner;

    static bool Write(ZVStreamRef p_stream, const void *p_buffer, size_t p_count)
    {
        ZVObjectOutputStream *t_owner =
            static_cast<ZVObjectOutputStreamProxy *>(ZVStreamGetExtraBytesPtr(p_stream))->owner;
        while (p_count > 0)
        {
            uint32_t t_step = p_count > 0x40000000 ? 0x40000000 : uint32_t(p_count);
            if (t_owner->Write(p_buffer, t_step) != kZVIOStatusNormal)
                return false;
            p_buffer = static_cast<const byte_t *>(p_buffer) + t_step;
            p_count -= t_step;
        }
        return true;
    }
};

static const ZVStreamCallbacks kZVObjectOutputProxyCallbacks = {
    nullptr, nullptr, nullptr, nullptr, nullptr, ZVObjectOutputStreamProxy::Write, nullptr, nullptr, nullptr,
    nullptr, nullptr,
};

ZVObjectOutputStream::ZVObjectOutputStream(ZVStreamRef p_stream) : m_stream(p_stream) {}

ZVObjectOutputStream::~ZVObjectOutputStream()
{
    if (m_buffer != nullptr)
    {
        if (m_used != 0)
            Flush(true);
        s_wipe_and_free(m_buffer, kZVObjectStreamBufferSize);
    }
    if (m_proxy != nullptr)
        ZVValueRelease(m_proxy);
}

ZVStreamRef ZVObjectOutputStream::GetStream()
{
    if (m_proxy == nullptr &&
        ZVStreamCreate(&kZVObjectOutputProxyCallbacks, sizeof(ZVObjectOutputStreamProxy), m_proxy))
        static_cast<ZVObjectOutputStreamProxy *>(ZVStreamGetExtraBytesPtr(m_proxy))->owner = this;
    return m_proxy;
}

ZVIOStatus ZVObjectOutputStream::Flush(bool)
{
    if (m_buffer == nullptr || m_used == 0)
        return kZVIOStatusNormal;
    if (!ZVStreamWrite(m_stream, m_buffer, m_used))
        return kZVIOStatusError;
    m_written += m_used;
    m_used = 0;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVObjectOutputStream::Write(const void *p_bytes, uint32_t p_count)
{
    if (p_count == 0)
        return kZVIOStatusNormal;
    if (m_buffer == nullptr)
    {
        if (!ZVStreamWrite(m_stream, p_bytes, p_count))
            return kZVIOStatusError;
        m_written += p_count;
        return kZVIOStatusNormal;
    }
    const byte_t *t_bytes = static_cast<const byte_t *>(p_bytes);
    while (p_count > 0)
    {
        if (m_used == kZVObjectStreamBufferSize)
        {
            ZVIOStatus t_status = Flush(false);
            if (t_status != kZVIOStatusNormal)
                return t_status;
            // A flush that kept everything back cannot make room.
            if (m_used == kZVObjectStreamBufferSize)
                return kZVIOStatusError;
        }
        uint32_t t_step = kZVObjectStreamBufferSize - m_used;
        if (t_step > p_count)
            t_step = p_count;
        memcpy(m_buffer + m_used, t_bytes, t_step);
        m_used += t_step;
        t_bytes += t_step;
        p_count -= t_step;
    }
    return kZVIOStatusNormal;
}

ZVIOStatus ZVObjectOutputStream::WriteTag(uint32_t p_tag, uint32_t p_length)
{
    if (p_tag < 256 && p_length <= 0x7fffff)
        return WriteUInt32((p_length << 8) | p_tag);
    ZVIOStatus t_status = WriteUInt32(0x80000000u | ((p_length & 0x7fffff) << 8) | (p_tag & 0xff));
    if (t_status != kZVIOStatusNormal)
        return t_status;
    return WriteUInt32((p_tag >> 8) | ((p_length >> 23) << 24));
}

ZVIOStatus ZVObjectOutputStream::WriteUInt8(uint8_t p_value)
{
    return Write(&p_value, 1);
}

ZVIOStatus ZVObjectOutputStream::WriteUInt16(uint16_t p_value)
{
    byte_t t_bytes[2] = {byte_t(p_value >> 8), byte_t(p_value)};
    return Write(t_bytes, 2);
}

ZVIOStatus ZVObjectOutputStream::WriteUInt32(uint32_t p_value)
{
    byte_t t_bytes[4] = {byte_t(p_value >> 24), byte_t(p_value >> 16), byte_t(p_value >> 8), byte_t(p_value)};
    return Write(t_bytes, 4);
}

ZVIOStatus ZVObjectOutputStream::WriteReal32(float p_value)
{
    uint32_t t_bits;
    memcpy(&t_bits, &p_value, 4);
    return WriteUInt32(t_bits);
}

ZVIOStatus ZVObjectOutputStream::WriteReal64(double p_value)
{
    uint64_t t_bits;
    memcpy(&t_bits, &p_value, 8);
    ZVIOStatus t_status = WriteUInt32(uint32_t(t_bits >> 32));
    if (t_status != kZVIOStatusNormal)
        return t_status;
    return WriteUInt32(uint32_t(t_bits));
}

ZVIOStatus ZVObjectOutputStream::WriteColor(const ZVColor &p_color)
{
    ZVIOStatus t_status = WriteUInt16(p_color.red);
    if (t_status == kZVIOStatusNormal)
        t_status = WriteUInt16(p_color.green);
    if (t_status == kZVIOStatusNormal)
        t_status = WriteUInt16(p_color.blue);
    return t_status;
}

ZVIOStatus ZVObjectOutputStream::WriteStringLegacy(ZVStringRef p_string, bool p_unicode)
{
    char_t *t_bytes;
    uint32_t t_count;
    if (!s_string_bytes(p_string, p_unicode, t_bytes, t_count))
        return kZVIOStatusError;
    ZVIOStatus t_status;
    if (p_unicode)
    {
        t_status = WriteUInt32(t_count);
        if (t_status == kZVIOStatusNormal)
            t_status = Write(t_bytes, t_count);
    }
    else
    {
        const void *t_nul = t_bytes != nullptr ? memchr(t_bytes, 0, t_count) : nullptr;
        if (t_nul != nullptr)
            t_count = uint32_t(static_cast<const char_t *>(t_nul) - t_bytes);
        t_status = Write(t_bytes, t_count);
        if (t_status == kZVIOStatusNormal)
            t_status = WriteUInt8(0);
    }
    if (t_bytes != nullptr)
        ZVMemoryDeallocate(t_bytes);
    return t_status;
}

ZVIOStatus ZVObjectOutputStream::WriteName(ZVNameRef p_name, bool p_unicode)
{
    return WriteStringLegacy(p_name != nullptr ? ZVNameGetString(p_name) : nullptr, p_unicode);
}

// ---- The object input stream.

struct ZVObjectInputStreamProxy
{
    ZVObjectInputStream *owner;

    static ZVObjectInputStream *Owner(ZVStreamRef p_stream)
    {
        return static_cast<ZVObjectInputStreamProxy *>(ZVStreamGetExtraBytesPtr(p_stream))->owner;
    }
    static bool Available(ZVStreamRef p_stream, size_t &r_count)
    {
        r_count = Owner(p_stream)->GetRemaining();
        return true;
    }
    static bool Read(ZVStreamRef p_stream, void *r_buffer, size_t p_count)
    {
        ZVObjectInputStream *t_owner = Owner(p_stream);
        if (p_count > t_owner->GetRemaining() || t_owner->Read(r_buffer, uint32_t(p_count)) != kZVIOStatusNormal)
            return false;
        t_owner->m_proxy_credit += uint32_t(p_count);
        return true;
    }
    static bool Skip(ZVStreamRef p_stream, size_t p_count)
    {
        return Read(p_stream, nullptr, p_count);
    }
    static bool Tell(ZVStreamRef p_stream, uint64_t &r_position)
    {
        r_position = Owner(p_stream)->GetConsumed();
        return true;
    }
};

static const ZVStreamCallbacks kZVObjectInputProxyCallbacks = {
    nullptr,
    nullptr,
    ZVObjectInputStreamProxy::Available,
    ZVObjectInputStreamProxy::Read,
    nullptr,
    nullptr,
    ZVObjectInputStreamProxy::Skip,
    nullptr,
    nullptr,
    ZVObjectInputStreamProxy::Tell,
    nullptr,
};

ZVObjectInputStream::ZVObjectInputStream(ZVStreamRef p_stream, uint32_t p_limit, bool p_terminate)
    : m_stream(p_stream), m_limit(p_limit), m_terminate(p_terminate), m_remaining(p_limit)
{
}

ZVObjectInputStream::~ZVObjectInputStream()
{
    if (m_buffer != nullptr)
        ZVMemoryDeallocate(m_buffer);
    if (m_proxy != nullptr)
        ZVValueRelease(m_proxy);
}

ZVStreamRef ZVObjectInputStream::GetStream()
{
    if (m_proxy == nullptr &&
        ZVStreamCreate(&kZVObjectInputProxyCallbacks, sizeof(ZVObjectInputStreamProxy), m_proxy))
        static_cast<ZVObjectInputStreamProxy *>(ZVStreamGetExtraBytesPtr(m_proxy))->owner = this;
    return m_proxy;
}

ZVIOStatus ZVObjectInputStream::Consume(uint32_t p_count)
{
    uint32_t t_credit = p_count < m_proxy_credit ? p_count : m_proxy_credit;
    m_proxy_credit -= t_credit;
    p_count -= t_credit;
    if (p_count == 0)
        return kZVIOStatusNormal;
    if (p_count > GetRemaining())
        return kZVIOStatusError;
    return Read(nullptr, p_count);
}

ZVIOStatus ZVObjectInputStream::Fill()
{
    if (m_remaining == 0)
        return kZVObjectStreamEndOfBlock;
    if (m_buffer == nullptr && !ZVMemoryAllocate(kZVObjectStreamBufferSize, m_buffer))
        return kZVIOStatusError;
    // Keep the unread bytes at the front.
    uint32_t t_kept = m_fill - m_position;
    if (t_kept != 0 && m_position != 0)
        memmove(m_buffer, m_buffer + m_position, t_kept);
    m_base += m_position;
    m_fill = t_kept;
    m_position = 0;
    uint32_t t_step = kZVObjectStreamBufferSize - m_fill;
    if (t_step > m_remaining)
        t_step = m_remaining;
    if (!ZVStreamRead(m_stream, m_buffer + m_fill, t_step))
        return kZVIOStatusError;
    m_fill += t_step;
    m_remaining -= t_step;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVObjectInputStream::Read(void *r_bytes, uint32_t p_count)
{
    byte_t *t_bytes = static_cast<byte_t *>(r_bytes);
    while (p_count > 0)
    {
        if (m_position == m_fill)
        {
            ZVIOStatus t_status = Fill();
            if (t_status != kZVIOStatusNormal)
                return t_status;
        }
        uint32_t t_step = m_fill - m_position;
        if (t_step > p_count)
            t_step = p_count;
        if (t_bytes != nullptr)
        {
            memcpy(t_bytes, m_buffer + m_position, t_step);
            t_bytes += t_step;
        }
        m_position += t_step;
        p_count -= t_step;
    }
    return kZVIOStatusNormal;
}

ZVIOStatus ZVObjectInputStream::ReadTag(uint32_t &r_tag, uint32_t &r_length, uint32_t &r_header_length)
{
    uint32_t t_first;
    ZVIOStatus t_status = ReadUInt32(t_first);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    if ((t_first & 0x80000000u) == 0)
    {
        r_tag = t_first & 0xff;
        r_length = t_first >> 8;
        r_header_length = 4;
        return kZVIOStatusNormal;
    }
    uint32_t t_second;
    t_status = ReadUInt32(t_second);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    r_tag = (t_first & 0xff) | ((t_second & 0xffffff) << 8);
    r_length = ((t_first >> 8) & 0x7fffff) | ((t_second >> 24) << 23);
    r_header_length = 8;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVObjectInputStream::ReadBlockTag(uint32_t p_limit, uint32_t &r_tag, uint32_t &r_length,
                                              uint32_t &r_header_length)
{
    if (ReadTag(r_tag, r_length, r_header_length) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (r_header_length > p_limit || r_length > p_limit - r_header_length)
        return kZVIOStatusError;
    Mark();
    return kZVIOStatusNormal;
}

ZVIOStatus ZVObjectInputStream::ReadUInt8(uint8_t &r_value)
{
    return Read(&r_value, 1);
}

ZVIOStatus ZVObjectInputStream::ReadInt8(int8_t &r_value)
{
    return Read(&r_value, 1);
}

ZVIOStatus ZVObjectInputStream::ReadUInt16(uint16_t &r_value)
{
    byte_t t_bytes[2];
    ZVIOStatus t_status = Read(t_bytes, 2);
    if (t_status == kZVIOStatusNormal)
        r_value = uint16_t((t_bytes[0] << 8) | t_bytes[1]);
    return t_status;
}

ZVIOStatus ZVObjectInputStream::ReadInt16(int16_t &r_value)
{
    uint16_t t_value;
    ZVIOStatus t_status = ReadUInt16(t_value);
    if (t_status == kZVIOStatusNormal)
        r_value = int16_t(t_value);
    return t_status;
}

ZVIOStatus ZVObjectInputStream::ReadUInt32(uint32_t &r_value)
{
    byte_t t_bytes[4];
    ZVIOStatus t_status = Read(t_bytes, 4);
    if (t_status == kZVIOStatusNormal)
        r_value = (uint32_t(t_bytes[0]) << 24) | (uint32_t(t_bytes[1]) << 16) | (uint32_t(t_bytes[2]) << 8) |
                  t_bytes[3];
    return t_status;
}

ZVIOStatus ZVObjectInputStream::ReadInt32(int32_t &r_value)
{
    uint32_t t_value;
    ZVIOStatus t_status = ReadUInt32(t_value);
    if (t_status == kZVIOStatusNormal)
        r_value = int32_t(t_value);
    return t_status;
}

ZVIOStatus ZVObjectInputStream::ReadReal64(double &r_value)
{
    uint32_t t_high, t_low;
    ZVIOStatus t_status = ReadUInt32(t_high);
    if (t_status == kZVIOStatusNormal)
        t_status = ReadUInt32(t_low);
    if (t_status == kZVIOStatusNormal)
    {
        uint64_t t_bits = (uint64_t(t_high) << 32) | t_low;
        memcpy(&r_value, &t_bits, 8);
    }
    return t_status;
}

ZVIOStatus ZVObjectInputStream::ReadColor(ZVColor &r_color)
{
    ZVColor t_color;
    ZVIOStatus t_status = ReadUInt16(t_color.red);
    if (t_status == kZVIOStatusNormal)
        t_status = ReadUInt16(t_color.green);
    if (t_status == kZVIOStatusNormal)
        t_status = ReadUInt16(t_color.blue);
    if (t_status == kZVIOStatusNormal)
        r_color = t_color;
    return t_status;
}

// The native form: bytes up to the next 0, across refills.
static ZVIOStatus s_read_native_chars(ZVObjectInputStream &x_stream, char_t *&r_chars, uint32_t &r_count)
{
    char_t *t_chars = nullptr;
    uint32_t t_count = 0;
    uint32_t t_capacity = 0;
    for (;;)
    {
        uint8_t t_char;
        ZVIOStatus t_status = x_stream.ReadUInt8(t_char);
        if (t_status != kZVIOStatusNormal)
        {
            ZVMemoryDeleteArray(t_chars);
            return t_status;
        }
        if (t_char == 0)
            break;
        if (t_count == t_capacity)
        {
            uint32_t t_new = t_capacity < 64 ? 64 : t_capacity * 2;
            if (!ZVMemoryResizeArray(t_new, t_chars, t_capacity))
            {
                ZVMemoryDeleteArray(t_chars);
                return kZVIOStatusError;
            }
        }
        t_chars[t_count++] = t_char;
    }
    r_chars = t_chars;
    r_count = t_count;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVObjectInputStream::ReadStringLegacy(ZVStringRef &r_string, bool p_unicode)
{
    if (!p_unicode)
    {
        char_t *t_chars;
        uint32_t t_count;
        ZVIOStatus t_status = s_read_native_chars(*this, t_chars, t_count);
        if (t_status != kZVIOStatusNormal)
            return t_status;
        bool t_ok = ZVStringCreateWithNativeChars(t_chars, t_count, r_string);
        ZVMemoryDeleteArray(t_chars);
        return s_status(t_ok);
    }
    uint32_t t_count;
    ZVIOStatus t_status = ReadUInt32(t_count);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    if (t_count == 0)
    {
        r_string = ZVValueRetain(kZVEmptyString);
        return kZVIOStatusNormal;
    }
    if (t_count > GetRemaining())
        return kZVIOStatusError;
    byte_t *t_bytes;
    if (!ZVMemoryAllocate(t_count, t_bytes))
        return kZVIOStatusError;
    t_status = Read(t_bytes, t_count);
    bool t_ok = t_status == kZVIOStatusNormal &&
                ZVStringCreateWithBytes(t_bytes, t_count, kZVStringEncodingUTF8, false, r_string);
    s_wipe_and_free(t_bytes, t_count);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    return s_status(t_ok);
}

ZVIOStatus ZVObjectInputStream::ReadName(ZVNameRef &r_name, bool p_unicode)
{
    ZVStringRef t_string;
    ZVIOStatus t_status = ReadStringLegacy(t_string, p_unicode);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    return s_status(ZVNameCreateAndRelease(t_string, r_name));
}

ZVIOStatus ZVObjectInputStream::ReadStringTranslated(ZVStringRef &r_string)
{
    char_t *t_chars;
    uint32_t t_count;
    ZVIOStatus t_status = s_read_native_chars(*this, t_chars, t_count);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    if (ZVStackFileCharsetFlag)
        for (uint32_t i = 0; i < t_count; i++)
            t_chars[i] = char_t(ZVMacCharTable[uint8_t(t_chars[i])]);
    bool t_ok = ZVStringCreateWithNativeChars(t_chars, t_count, r_string);
    ZVMemoryDeleteArray(t_chars);
    return s_status(t_ok);
}

ZVIOStatus ZVObjectInputStream::Skip(uint32_t p_length)
{
    uint32_t t_read = GetConsumed() - m_mark;
    if (t_read > p_length)
        return kZVIOStatusError;
    uint32_t t_rest = p_length - t_read;
    if (t_rest == 0)
        return kZVIOStatusNormal;
    if (t_rest > GetRemaining())
        return kZVIOStatusError;
    return Read(nullptr, t_rest);
}

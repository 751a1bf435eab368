#include "engine/objects/record_cipher.h"

#include <cstring>

#include "engine/objects/cipher_services.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/stream.h"
#include "foundation/stream_window.h"
#include "foundation/string.h"

ZVIOStatus ZVRecordCipherWrite(const void *p_bytes, uint32_t p_count, ZVStreamRef p_stream)
{
    return g_zv_cipher_services->write(p_bytes, p_count, p_stream);
}

ZVIOStatus ZVRecordCipherRead(byte_t *x_buffer, uint32_t p_count, ZVStreamRef p_stream)
{
    if (p_count != 0 && !ZVStreamRead(p_stream, x_buffer, p_count))
        return kZVIOStatusError;
    if (ZVRecordCipherHasKey() && g_zv_cipher_services->is_encrypted())
        g_zv_cipher_services->decipher(x_buffer, p_count + 1);
    return kZVIOStatusNormal;
}

static void s_wipe(void *p_bytes, size_t p_count)
{
    volatile byte_t *t_bytes = static_cast<volatile byte_t *>(p_bytes);
    for (size_t i = 0; i < p_count; i++)
        t_bytes[i] = 0;
}

// Reads p_count bytes into a buffer of p_count + 1 (the caller's when it is large enough) and decodes them
// with p_decode; deciphered bytes are wiped before the buffer goes.
template <typename F>
static ZVIOStatus s_read_utf8(uint32_t p_count, ZVStreamRef p_stream, F p_decode)
{
    // Plain text in a file's bytes in memory is decoded where it lies.
    if (!ZVRecordCipherHasKey())
        if (const byte_t *t_in_place = ZVStreamTakeReadBytes(p_stream, p_count))
            return p_decode(t_in_place, p_count, ZVRecordBytesAreASCII(t_in_place, p_count)) ? kZVIOStatusNormal
                                                                                  : kZVIOStatusError;
    byte_t t_small[256];
    byte_t *t_bytes = t_small;
    if (size_t(p_count) + 1 > sizeof(t_small) && !ZVMemoryAllocate(size_t(p_count) + 1, t_bytes))
        return kZVIOStatusError;
    t_bytes[p_count] = 0;
    ZVIOStatus t_status = ZVRecordCipherRead(t_bytes, p_count, p_stream);
    if (t_status == kZVIOStatusNormal && !p_decode(t_bytes, p_count, ZVRecordBytesAreASCII(t_bytes, p_count)))
        t_status = kZVIOStatusError;
    if (ZVRecordCipherHasKey())
        s_wipe(t_bytes, size_t(p_count) + 1);
    if (t_bytes != t_small)
        ZVMemoryDeallocate(t_bytes);
    return t_status;
}

ZVIOStatus ZVRecordCipherReadUTF8String(ZVStringRef &r_string, uint32_t p_count, ZVStreamRef p_stream)
{
    return s_read_utf8(p_count, p_stream, [&](const byte_t *p_bytes, uint32_t p_length, bool p_ascii) {
        if (p_ascii)
            return ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(p_bytes), p_length, r_string);
        return ZVStringCreateWithBytes(p_bytes, p_length, kZVStringEncodingUTF8, false, r_string);
    });
}

ZVIOStatus ZVRecordCipherReadUTF8Name(ZVNameRef &r_name, uint32_t p_count, ZVStreamRef p_stream)
{
    return s_read_utf8(p_count, p_stream, [&](const byte_t *p_bytes, uint32_t p_length, bool p_ascii) {
        if (p_ascii)
            return ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(p_bytes), p_length, r_name);
        ZVStringRef t_string;
        return ZVStringCreateWithBytes(p_bytes, p_length, kZVStringEncodingUTF8, false, t_string) &&
               ZVNameCreateAndRelease(t_string, r_name);
    });
}

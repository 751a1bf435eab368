// The ciphered byte I/O of record payloads (strings, names, data and keys): the bytes pass through the
// stack cipher while a stack key is set. The key and the cipher are the stack security module's, reached
// through the cipher service (cipher_services.h); without it bytes are read and written as they are.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/objects/cipher_services.h"
#include "engine/objects/engine_utilities.h"
#include "foundation/value.h"

// True while a stack key is set: bytes written then are enciphered. Read where it is asked, with no call:
// the readers of names and texts ask it for each.
inline bool ZVRecordCipherHasKey()
{
    return *g_zv_cipher_services->key_set;
}
// Writes the bytes, enciphered into a temporary copy while a key is set.
ZVIOStatus ZVRecordCipherWrite(const void *p_bytes, uint32_t p_count, ZVStreamRef p_stream);
// Reads exactly p_count bytes; while a key is set and the encrypted flag is on, deciphers them in place
// over p_count + 1 bytes. The buffer must therefore hold p_count + 1 bytes: the last is the terminator slot,
// which callers overwrite.
ZVIOStatus ZVRecordCipherRead(byte_t *x_buffer, uint32_t p_count, ZVStreamRef p_stream);
// ZVRecordCipherRead, then UTF-8 decoding; the temporary buffers are wiped before they are freed.
ZVIOStatus ZVRecordCipherReadUTF8String(ZVStringRef &r_string, uint32_t p_count, ZVStreamRef p_stream);
ZVIOStatus ZVRecordCipherReadUTF8Name(ZVNameRef &r_name, uint32_t p_count, ZVStreamRef p_stream);

// Whether every byte is below 128, when a text is its own native and UTF-8 form. Every text of a stack is
// asked this as it is saved or read, so it looks at words that overlap rather than at bytes: the first and
// last four or eight bytes of a text of up to sixteen, sixteen at a time beyond that (one vector where the
// machine has them) and the last sixteen at once, overlapping what was seen.
inline bool ZVRecordBytesAreASCII(const void *p_bytes, uint32_t p_count)
{
    const uint8_t *t_bytes = static_cast<const uint8_t *>(p_bytes);
    if (p_count > 16)
    {
#if defined(__SSE2__)
        __m128i t_high = _mm_setzero_si128();
        for (uint32_t i = 0; i + 16 < p_count; i += 16)
            t_high = _mm_or_si128(t_high, _mm_loadu_si128(reinterpret_cast<const __m128i *>(t_bytes + i)));
        t_high = _mm_or_si128(t_high, _mm_loadu_si128(reinterpret_cast<const __m128i *>(t_bytes + p_count - 16)));
        return _mm_movemask_epi8(t_high) == 0;
#else
        uint64_t t_high = 0, t_word;
        for (uint32_t i = 0; i + 8 < p_count; i += 8)
        {
            memcpy(&t_word, t_bytes + i, 8);
            t_high |= t_word;
        }
        memcpy(&t_word, t_bytes + p_count - 8, 8);
        return ((t_high | t_word) & 0x8080808080808080u) == 0;
#endif
    }
    uint64_t t_high = 0;
    if (p_count >= 8)
    {
        uint64_t t_first, t_last;
        memcpy(&t_first, t_bytes, 8);
        memcpy(&t_last, t_bytes + p_count - 8, 8);
        t_high = t_first | t_last;
    }
    else if (p_count >= 4)
    {
        uint32_t t_first, t_last;
        memcpy(&t_first, t_bytes, 4);
        memcpy(&t_last, t_bytes + p_count - 4, 4);
        t_high = t_first | t_last;
    }
    else
        for (uint32_t i = 0; i < p_count; i++)
            t_high |= t_bytes[i];
    return (t_high & 0x8080808080808080u) == 0;
}

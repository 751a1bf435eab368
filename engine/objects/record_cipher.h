// The ciphered byte I/O of record payloads (strings, names, data and keys): the bytes pass through the
// stack cipher while a stack key is set. The key and the cipher are the stack security module's, reached
// through the cipher service (cipher_services.h); without it bytes are read and written as they are.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "foundation/value.h"

// True while a stack key is set: bytes written then are enciphered.
bool ZVRecordCipherHasKey();
// Writes the bytes, enciphered into a temporary copy while a key is set.
ZVIOStatus ZVRecordCipherWrite(const void *p_bytes, uint32_t p_count, ZVStreamRef p_stream);
// Reads exactly p_count bytes; while a key is set and the encrypted flag is on, deciphers them in place
// over p_count + 1 bytes. The buffer must therefore hold p_count + 1 bytes: the last is the terminator slot,
// which callers overwrite.
ZVIOStatus ZVRecordCipherRead(byte_t *x_buffer, uint32_t p_count, ZVStreamRef p_stream);
// ZVRecordCipherRead, then UTF-8 decoding; the temporary buffers are wiped before they are freed.
ZVIOStatus ZVRecordCipherReadUTF8String(ZVStringRef &r_string, uint32_t p_count, ZVStreamRef p_stream);
ZVIOStatus ZVRecordCipherReadUTF8Name(ZVNameRef &r_name, uint32_t p_count, ZVStreamRef p_stream);

// The stack cipher service: the stack key under which a protected stack's records are enciphered while it
// is read or written, and the object streams bound to that key. The stack security module of the classes
// layer owns it. Without it no key is ever set, so bytes are read and written as they are; object streams
// cannot be made at all, and a record that needs one fails to read or write.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVObjectInputStream;
class ZVObjectOutputStream;

struct ZVCipherServices
{
    // True while a key is set: the owner's flag, read in place (see ZVRecordCipherHasKey), as every name and
    // text of a load asks it.
    const bool *key_set;
    // When off, deciphering is skipped even with a key (the legacy property-array reader switches it).
    bool (*is_encrypted)();
    void (*set_encrypted)(bool p_encrypted);
    // Writes the bytes, enciphered into a temporary copy while a key is set.
    ZVIOStatus (*write)(const void *p_bytes, uint32_t p_count, ZVStreamRef p_stream);
    // Deciphers the bytes in place with the current key (the caller checked that one is set).
    void (*decipher)(byte_t *x_bytes, uint32_t p_count);
    // The object streams bound to the current key; the caller deletes them. False when none can be made.
    bool (*create_input_stream)(ZVStreamRef p_stream, uint32_t p_count, bool p_terminate,
                                ZVObjectInputStream *&r_stream);
    bool (*create_output_stream)(ZVStreamRef p_stream, ZVObjectOutputStream *&r_stream);
};

extern ZVSeam<ZVCipherServices> g_zv_cipher_services;

#include "engine/objects/cipher_services.h"

#include "foundation/stream.h"

namespace
{

constexpr bool kNoKey = false;

// The flag's state at start-up; with no key it changes nothing.
bool DefaultIsEncrypted()
{
    return true;
}

void DefaultSetEncrypted(bool) {}

// No key: the bytes go out as they are.
ZVIOStatus DefaultWrite(const void *p_bytes, uint32_t p_count, ZVStreamRef p_stream)
{
    if (p_count == 0)
        return kZVIOStatusNormal;
    return ZVStreamWrite(p_stream, p_bytes, p_count) ? kZVIOStatusNormal : kZVIOStatusError;
}

void DefaultDecipher(byte_t *, uint32_t) {}

// The object streams are the classes layer's: without it none is made.
bool DefaultCreateInputStream(ZVStreamRef, uint32_t, bool, ZVObjectInputStream *&r_stream)
{
    r_stream = nullptr;
    return false;
}

bool DefaultCreateOutputStream(ZVStreamRef, ZVObjectOutputStream *&r_stream)
{
    r_stream = nullptr;
    return false;
}

constexpr ZVCipherServices kDefaults = {&kNoKey,         DefaultIsEncrypted,       DefaultSetEncrypted,
                                        DefaultWrite,    DefaultDecipher,          DefaultCreateInputStream,
                                        DefaultCreateOutputStream};

} // namespace

constinit ZVSeam<ZVCipherServices> g_zv_cipher_services("cipher", kDefaults);

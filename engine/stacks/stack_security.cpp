// The stack security module: key state, ciphered payloads, ciphering object streams, the stack cipher, the
// password digest and passkey derivations, MD2 and SHA-1.
#include "engine/stacks/stack_security.h"

#include <array>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/stacks/name_constants.h"
#include "engine/objects/object_stream.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/stream.h"
#include "foundation/string.h"

// ---- Module state.

static ZVDataRef s_key = nullptr;
bool g_zv_stack_security_key_set = false;
static bool s_encrypted = true;
static uint32_t s_derived_constant = kZVStackSecurityDefaultDerivedConstant;
static void (*s_passkey_delay)(double) = nullptr;

void ZVStackSecurityInitialize()
{
    ZVStackSecuritySetKey(nullptr);
    s_encrypted = true;
}

void ZVStackSecurityFinalize()
{
    ZVStackSecuritySetKey(nullptr);
}

ZVDataRef ZVStackSecurityGetKey()
{
    return s_key;
}

void ZVStackSecuritySetKey(ZVDataRef p_key)
{
    ZVDataRef t_old = s_key;
    s_key = (p_key != nullptr && ZVDataGetLength(p_key) != 0) ? ZVValueRetain(p_key) : nullptr;
    g_zv_stack_security_key_set = s_key != nullptr;
    if (t_old != nullptr)
        ZVValueRelease(t_old);
}

bool ZVStackSecurityHasKey()
{
    return s_key != nullptr;
}

bool ZVStackSecurityIsEncrypted()
{
    return s_encrypted;
}

void ZVStackSecuritySetEncrypted(bool p_encrypted)
{
    s_encrypted = p_encrypted;
}

ZVStackSecurityKeyScope::ZVStackSecurityKeyScope(ZVDataRef p_key)
    : m_previous(s_key != nullptr ? ZVValueRetain(s_key) : nullptr)
{
    ZVStackSecuritySetKey(p_key);
}

ZVStackSecurityKeyScope::~ZVStackSecurityKeyScope()
{
    ZVStackSecuritySetKey(m_previous);
    if (m_previous != nullptr)
        ZVValueRelease(m_previous);
}

uint32_t ZVStackSecurityGetDerivedConstant()
{
    return s_derived_constant;
}

void ZVStackSecuritySetDerivedConstant(uint32_t p_constant)
{
    s_derived_constant = p_constant;
}

void ZVStackSecuritySetPasskeyDelay(void (*p_delay)(double p_seconds))
{
    s_passkey_delay = p_delay;
}

void ZVStackSecurityPasskeyDelay()
{
    if (s_passkey_delay != nullptr)
    {
        s_passkey_delay(kZVStackSecurityPasskeyDelaySeconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kZVStackSecurityPasskeyDelaySeconds));
}

static void s_wipe(void *p_bytes, size_t p_count)
{
    volatile byte_t *t_bytes = static_cast<volatile byte_t *>(p_bytes);
    for (size_t i = 0; i < p_count; i++)
        t_bytes[i] = 0;
}

// ---- The stack cipher.
//
// Per position p with key bytes k (length n): t = b ^ k[p % n] ^ w(p); t = S[t]; t = rotate left by
// 1 + p % 7; c = t + k[(p + 1) % n]. w mixes the position so that repeated plain bytes do not repeat.

static constexpr std::array<uint8_t, 256> s_make_substitution()
{
    std::array<uint8_t, 256> t_table{};
    for (uint32_t i = 0; i < 256; i++)
        t_table[i] = uint8_t(i * 167 + 91);
    return t_table;
}

static constexpr std::array<uint8_t, 256> s_make_inverse(const std::array<uint8_t, 256> &p_table)
{
    std::array<uint8_t, 256> t_inverse{};
    for (uint32_t i = 0; i < 256; i++)
        t_inverse[p_table[i]] = uint8_t(i);
    return t_inverse;
}

static constexpr std::array<uint8_t, 256> kZVCipherSubstitution = s_make_substitution();
static constexpr std::array<uint8_t, 256> kZVCipherInverse = s_make_inverse(kZVCipherSubstitution);

// The key of the keyless variant, and of 9-character owner strings.
static const byte_t kZVCipherKeylessKey[8] = {0x5b, 0xc1, 0x37, 0x9e, 0x04, 0xe8, 0x6d, 0xa2};
static const byte_t kZVCipherOwnerKey[8] = {'Q', 'v', 'O', 'w', 'n', 'K', 'e', 'y'};

const char kZVStackPasswordOwnerText[9] = "QVSecure";

static inline uint8_t s_mix(uint64_t p_position)
{
    return uint8_t(p_position * 29 + (p_position >> 8) * 7 + 0x5a);
}

static inline uint8_t s_rotl(uint8_t p_byte, uint32_t p_shift)
{
    return uint8_t((p_byte << p_shift) | (p_byte >> (8 - p_shift)));
}

static inline uint8_t s_rotr(uint8_t p_byte, uint32_t p_shift)
{
    return uint8_t((p_byte >> p_shift) | (p_byte << (8 - p_shift)));
}

static void s_encrypt(byte_t *x_bytes, uint32_t p_length, const byte_t *p_key, uint32_t p_key_length,
                      uint64_t p_position)
{
    for (uint32_t i = 0; i < p_length; i++)
    {
        uint64_t t_p = p_position + i;
        uint8_t t = uint8_t(x_bytes[i] ^ p_key[t_p % p_key_length] ^ s_mix(t_p));
        t = s_rotl(kZVCipherSubstitution[t], uint32_t(1 + t_p % 7));
        x_bytes[i] = uint8_t(t + p_key[(t_p + 1) % p_key_length]);
    }
}

static void s_decrypt(byte_t *x_bytes, uint32_t p_length, const byte_t *p_key, uint32_t p_key_length,
                      uint64_t p_position)
{
    for (uint32_t i = 0; i < p_length; i++)
    {
        uint64_t t_p = p_position + i;
        uint8_t t = uint8_t(x_bytes[i] - p_key[(t_p + 1) % p_key_length]);
        t = kZVCipherInverse[s_rotr(t, uint32_t(1 + t_p % 7))];
        x_bytes[i] = uint8_t(t ^ p_key[t_p % p_key_length] ^ s_mix(t_p));
    }
}

static void s_key_bytes(ZVDataRef p_key, const byte_t *&r_bytes, uint32_t &r_length)
{
    if (p_key != nullptr && ZVDataGetLength(p_key) != 0)
    {
        r_bytes = ZVDataGetBytePtr(p_key);
        r_length = ZVDataGetLength(p_key);
        return;
    }
    r_bytes = kZVCipherKeylessKey;
    r_length = sizeof(kZVCipherKeylessKey);
}

void ZVStackCipherEncryptInPlace(byte_t *x_buffer, ZVDataRef p_key, uint32_t p_length, uint64_t p_position)
{
    const byte_t *t_key;
    uint32_t t_key_length;
    s_key_bytes(p_key, t_key, t_key_length);
    s_encrypt(x_buffer, p_length, t_key, t_key_length, p_position);
}

void ZVStackCipherDecryptInPlace(byte_t *x_buffer, ZVDataRef p_key, uint32_t p_length, uint64_t p_position)
{
    const byte_t *t_key;
    uint32_t t_key_length;
    s_key_bytes(p_key, t_key, t_key_length);
    s_decrypt(x_buffer, p_length, t_key, t_key_length, p_position);
}

bool ZVStackCipherEncrypt(const byte_t *p_bytes, uint32_t p_length, ZVDataRef p_key, byte_t *&r_buffer)
{
    byte_t *t_buffer;
    if (!ZVMemoryAllocate(p_length == 0 ? 1 : p_length, t_buffer))
        return false;
    if (p_length != 0)
        memcpy(t_buffer, p_bytes, p_length);
    ZVStackCipherEncryptInPlace(t_buffer, p_key, p_length, 0);
    r_buffer = t_buffer;
    return true;
}

void ZVStackCipherDecrypt(byte_t *x_buffer, ZVDataRef p_key, uint32_t p_length)
{
    ZVStackCipherDecryptInPlace(x_buffer, p_key, p_length, 0);
}

uint32_t ZVStackCipherEncryptBlocks(uint64_t &x_position, ZVDataRef p_key, byte_t *x_buffer, uint32_t p_length,
                                    bool p_final)
{
    uint32_t t_ready;
    if (p_final)
        t_ready = p_length;
    else if (p_length <= 81)
        t_ready = 0;
    else
        t_ready = p_length - p_length % 64;
    ZVStackCipherEncryptInPlace(x_buffer, p_key, t_ready, x_position);
    x_position += t_ready;
    return t_ready;
}

void ZVStackCipherEncryptString(char *x_text)
{
    s_encrypt(reinterpret_cast<byte_t *>(x_text), uint32_t(strlen(x_text)), kZVCipherKeylessKey,
              sizeof(kZVCipherKeylessKey), 0);
}

void ZVStackCipherDecryptString(char *x_text)
{
    s_decrypt(reinterpret_cast<byte_t *>(x_text), uint32_t(strlen(x_text)), kZVCipherKeylessKey,
              sizeof(kZVCipherKeylessKey), 0);
}

void ZVStackCipherEncryptOwner(char *x_text, uint32_t p_length)
{
    s_encrypt(reinterpret_cast<byte_t *>(x_text), p_length, kZVCipherOwnerKey, sizeof(kZVCipherOwnerKey), 0);
}

void ZVStackCipherDecryptOwner(char *x_text, uint32_t p_length)
{
    s_decrypt(reinterpret_cast<byte_t *>(x_text), p_length, kZVCipherOwnerKey, sizeof(kZVCipherOwnerKey), 0);
}

// ---- Ciphered payloads.

ZVIOStatus ZVStackSecurityWrite(const void *p_bytes, uint32_t p_count, ZVStreamRef p_stream)
{
    if (p_count == 0)
        return kZVIOStatusNormal;
    if (s_key == nullptr)
        return ZVStreamWrite(p_stream, p_bytes, p_count) ? kZVIOStatusNormal : kZVIOStatusError;
    byte_t *t_copy;
    if (!ZVStackCipherEncrypt(static_cast<const byte_t *>(p_bytes), p_count, s_key, t_copy))
        return kZVIOStatusError;
    bool t_ok = ZVStreamWrite(p_stream, t_copy, p_count);
    ZVMemoryDeallocate(t_copy);
    return t_ok ? kZVIOStatusNormal : kZVIOStatusError;
}

// ---- Ciphering object streams.

namespace
{
// Takes the rest of its block in one piece, since the cipher runs over the block from its first byte.
class ZVDecipheringInputStream : public ZVObjectInputStream
{
  public:
    ZVDecipheringInputStream(ZVStreamRef p_stream, uint32_t p_count, bool p_terminate)
        : ZVObjectInputStream(p_stream, p_count, p_terminate), m_key(ZVValueRetain(s_key))
    {
    }
    ~ZVDecipheringInputStream() override
    {
        if (m_buffer != nullptr && m_private_size != 0)
        {
            s_wipe(m_buffer, m_private_size);
            ZVMemoryDeallocate(m_buffer);
            m_buffer = nullptr;
        }
        if (m_key != nullptr)
            ZVValueRelease(m_key);
    }

  protected:
    ZVIOStatus Fill() override
    {
        if (m_remaining == 0)
            return kZVObjectStreamEndOfBlock;
        if (m_key == nullptr || m_private_size != 0 || m_fill != 0)
            return ZVObjectInputStream::Fill();
        uint32_t t_block = m_remaining;
        size_t t_size = size_t(t_block) + (m_terminate ? 1 : 0);
        byte_t *t_buffer;
        if (!ZVMemoryAllocate(t_size == 0 ? 1 : t_size, t_buffer))
            return kZVIOStatusError;
        if (!ZVStreamRead(m_stream, t_buffer, t_block))
        {
            ZVMemoryDeallocate(t_buffer);
            return kZVIOStatusError;
        }
        ZVStackCipherDecrypt(t_buffer, m_key, t_block);
        if (m_terminate)
            t_buffer[t_block] = 0;
        if (m_buffer != nullptr)
            ZVMemoryDeallocate(m_buffer);
        m_buffer = t_buffer;
        m_private_size = uint32_t(t_size);
        m_position = 0;
        m_fill = t_block;
        m_remaining = 0;
        return kZVIOStatusNormal;
    }

  private:
    ZVDataRef m_key;
    uint32_t m_private_size = 0;
};

// Buffers the block and enciphers what each flush releases, continuing the cipher from where the last
// flush stopped.
class ZVEncipheringOutputStream : public ZVObjectOutputStream
{
  public:
    explicit ZVEncipheringOutputStream(ZVStreamRef p_stream)
        : ZVObjectOutputStream(p_stream), m_key(ZVValueRetain(s_key))
    {
    }
    bool Allocate() { return ZVMemoryAllocate(kZVObjectStreamBufferSize, m_buffer); }
    ~ZVEncipheringOutputStream() override
    {
        if (m_buffer != nullptr && m_used != 0)
            Flush(true);
        if (m_key != nullptr)
            ZVValueRelease(m_key);
    }

    ZVIOStatus Flush(bool p_final) override
    {
        if (m_buffer == nullptr || m_used == 0)
            return kZVIOStatusNormal;
        uint32_t t_ready = ZVStackCipherEncryptBlocks(m_cipher_position, m_key, m_buffer, m_used, p_final);
        if (t_ready != 0 && !ZVStreamWrite(m_stream, m_buffer, t_ready))
            return kZVIOStatusError;
        memmove(m_buffer, m_buffer + t_ready, m_used - t_ready);
        m_used -= t_ready;
        m_written += t_ready;
        return kZVIOStatusNormal;
    }

  private:
    ZVDataRef m_key;
    uint64_t m_cipher_position = 0;
};
} // namespace

bool ZVStackSecurityCreateInputStream(ZVStreamRef p_stream, uint32_t p_count, bool p_terminate,
                                      ZVObjectInputStream *&r_stream)
{
    r_stream = s_key != nullptr ? new (std::nothrow) ZVDecipheringInputStream(p_stream, p_count, p_terminate)
                                : new (std::nothrow) ZVObjectInputStream(p_stream, p_count, p_terminate);
    return r_stream != nullptr;
}

bool ZVStackSecurityCreateOutputStream(ZVStreamRef p_stream, ZVObjectOutputStream *&r_stream)
{
    if (s_key == nullptr)
    {
        r_stream = new (std::nothrow) ZVObjectOutputStream(p_stream);
        return r_stream != nullptr;
    }
    ZVEncipheringOutputStream *t_stream = new (std::nothrow) ZVEncipheringOutputStream(p_stream);
    if (t_stream == nullptr || !t_stream->Allocate())
    {
        delete t_stream;
        return false;
    }
    r_stream = t_stream;
    return true;
}

// ---- Scrambling and the derived password.

bool ZVStackSecurityScrambleString(ZVStringRef p_string, ZVStringRef &r_string)
{
    char_t *t_chars;
    uint32_t t_count;
    if (!ZVStringConvertToNative(p_string, t_chars, t_count))
        return false;
    s_encrypt(reinterpret_cast<byte_t *>(t_chars), t_count, kZVCipherKeylessKey, sizeof(kZVCipherKeylessKey), 0);
    return ZVStringCreateWithNativeCharsAndRelease(t_chars, t_count, r_string);
}

bool ZVStackSecurityDerivePassword(ZVDataRef &r_password)
{
    if (kZVNameVersion == nullptr)
        return false;
    char *t_version;
    uint32_t t_length;
    if (!ZVStringConvertToUTF8(ZVNameGetString(kZVNameVersion), t_version, t_length))
        return false;
    byte_t t_constant[4] = {byte_t(s_derived_constant >> 24), byte_t(s_derived_constant >> 16),
                            byte_t(s_derived_constant >> 8), byte_t(s_derived_constant)};
    ZVSha1Context t_context;
    ZVSha1Init(t_context);
    ZVSha1Update(t_context, t_constant, 4);
    ZVSha1Update(t_context, t_version, t_length);
    ZVMemoryDeallocate(t_version);
    byte_t t_digest[20];
    ZVSha1Finish(t_context, t_digest);
    return ZVDataCreateWithBytes(t_digest, 20, r_password);
}

// ---- Passwords.

static const uint8_t kZVMd2Substitution[256] = {
     41,  46,  67, 201, 162, 216, 124,   1,  61,  54,  84, 161, 236, 240,   6,  19,
     98, 167,   5, 243, 192, 199, 115, 140, 152, 147,  43, 217, 188,  76, 130, 202,
     30, 155,  87,  60, 253, 212, 224,  22, 103,  66, 111,  24, 138,  23, 229,  18,
    190,  78, 196, 214, 218, 158, 222,  73, 160, 251, 245, 142, 187,  47, 238, 122,
    169, 104, 121, 145,  21, 178,   7,  63, 148, 194,  16, 137,  11,  34,  95,  33,
    128, 127,  93, 154,  90, 144,  50,  39,  53,  62, 204, 231, 191, 247, 151,   3,
    255,  25,  48, 179,  72, 165, 181, 209, 215,  94, 146,  42, 172,  86, 170, 198,
     79, 184,  56, 210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116,   4, 241,
     69, 157, 112,  89, 100, 113, 135,  32, 134,  91, 207, 101, 230,  45, 168,   2,
     27,  96,  37, 173, 174, 176, 185, 246,  28,  70,  97, 105,  52,  64, 126,  15,
     85,  71, 163,  35, 221,  81, 175,  58, 195,  92, 249, 206, 186, 197, 234,  38,
     44,  83,  13, 110, 133,  40, 132,   9, 211, 223, 205, 244,  65, 129,  77,  82,
    106, 220,  55, 200, 108, 193, 171, 250,  36, 225, 123,   8,  12, 189, 177,  74,
    120, 136, 149, 139, 227,  99, 232, 109, 233, 203, 213, 254,  59,   0,  29,  57,
    242, 239, 183,  14, 102,  88, 208, 228, 166, 119, 114, 248, 235, 117,  75,  10,
     49,  68,  80, 180, 143, 237,  31,  26, 219, 153, 141,  51, 159,  17, 131,  20
};

void ZVMd2Digest(const byte_t *p_bytes, uint32_t p_length, byte_t r_digest[16])
{
    byte_t t_state[48] = {};
    byte_t t_checksum[16] = {};
    byte_t t_block[16];
    uint8_t t_last = 0;
    // Every full block, then the padded last one, then the checksum as a block of its own.
    uint32_t t_blocks = p_length / 16 + 1;
    for (uint32_t b = 0; b <= t_blocks; b++)
    {
        if (b < t_blocks)
        {
            uint32_t t_offset = b * 16;
            // Only the last block is short (possibly empty); it is padded with its missing byte count.
            uint32_t t_have = p_length - t_offset < 16 ? p_length - t_offset : 16;
            if (t_have != 0)
                memcpy(t_block, p_bytes + t_offset, t_have);
            if (t_have < 16)
                memset(t_block + t_have, int(16 - t_have), 16 - t_have);
            for (uint32_t j = 0; j < 16; j++)
            {
                t_checksum[j] ^= kZVMd2Substitution[t_block[j] ^ t_last];
                t_last = t_checksum[j];
            }
        }
        else
            memcpy(t_block, t_checksum, 16);
        for (uint32_t j = 0; j < 16; j++)
        {
            t_state[16 + j] = t_block[j];
            t_state[32 + j] = uint8_t(t_state[16 + j] ^ t_state[j]);
        }
        uint8_t t = 0;
        for (uint32_t j = 0; j < 18; j++)
        {
            for (uint32_t k = 0; k < 48; k++)
            {
                t_state[k] ^= kZVMd2Substitution[t];
                t = t_state[k];
            }
            t = uint8_t(t + j);
        }
    }
    memcpy(r_digest, t_state, 16);
}

void ZVStackPasswordDigest(const byte_t *p_bytes, uint32_t p_length, char r_digest[9])
{
    byte_t t_md2[16];
    ZVMd2Digest(p_bytes, p_length, t_md2);
    for (uint32_t i = 0; i < 8; i++)
    {
        uint8_t t_byte = uint8_t(t_md2[2 * i] ^ t_md2[2 * i + 1]);
        // The digest travels as a terminated text: no zero may sit inside it.
        if (t_byte == 0)
            t_byte = uint8_t(i * 37 + 1);
        r_digest[i] = char(t_byte);
    }
    r_digest[8] = 0;
}

static void s_derive(const byte_t *p_first, uint32_t p_first_length, const byte_t *p_second,
                     uint32_t p_second_length, uint8_t p_salt, char r_key[9])
{
    ZVSha1Context t_context;
    ZVSha1Init(t_context);
    ZVSha1Update(t_context, &p_salt, 1);
    ZVSha1Update(t_context, p_first, p_first_length);
    ZVSha1Update(t_context, p_second, p_second_length);
    byte_t t_digest[20];
    ZVSha1Finish(t_context, t_digest);
    for (uint32_t i = 0; i < 8; i++)
        r_key[i] = char('a' + (t_digest[i] ^ t_digest[i + 8]) % 26);
    r_key[8] = 0;
}

void ZVStackPasswordDeriveKey(const byte_t *p_passkey, uint32_t p_length, const char *p_owner, char r_key[9])
{
    const char *t_owner = p_owner != nullptr ? p_owner : "";
    s_derive(reinterpret_cast<const byte_t *>(t_owner), uint32_t(strlen(t_owner)), p_passkey, p_length, 1, r_key);
}

void ZVStackPasswordDeriveKeyAlt(const byte_t *p_passkey, uint32_t p_length, const char *p_owner, char r_key[9])
{
    const char *t_owner = p_owner != nullptr ? p_owner : "";
    s_derive(p_passkey, p_length, reinterpret_cast<const byte_t *>(t_owner), uint32_t(strlen(t_owner)), 2, r_key);
}

// ---- SHA-1.

static inline uint32_t s_rol(uint32_t p_value, uint32_t p_shift)
{
    return (p_value << p_shift) | (p_value >> (32 - p_shift));
}

void ZVSha1Transform(uint32_t x_state[5], const byte_t p_block[64])
{
    uint32_t w[80];
    for (uint32_t i = 0; i < 16; i++)
        w[i] = (uint32_t(p_block[4 * i]) << 24) | (uint32_t(p_block[4 * i + 1]) << 16) |
               (uint32_t(p_block[4 * i + 2]) << 8) | p_block[4 * i + 3];
    for (uint32_t i = 16; i < 80; i++)
        w[i] = s_rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = x_state[0], b = x_state[1], c = x_state[2], d = x_state[3], e = x_state[4];
    for (uint32_t i = 0; i < 80; i++)
    {
        uint32_t f, k;
        if (i < 20)
        {
            f = (b & c) | (~b & d);
            k = 0x5a827999;
        }
        else if (i < 40)
        {
            f = b ^ c ^ d;
            k = 0x6ed9eba1;
        }
        else if (i < 60)
        {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8f1bbcdc;
        }
        else
        {
            f = b ^ c ^ d;
            k = 0xca62c1d6;
        }
        uint32_t t = s_rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = s_rol(b, 30);
        b = a;
        a = t;
    }
    x_state[0] += a;
    x_state[1] += b;
    x_state[2] += c;
    x_state[3] += d;
    x_state[4] += e;
}

void ZVSha1Init(ZVSha1Context &r_context)
{
    r_context.state[0] = 0x67452301;
    r_context.state[1] = 0xefcdab89;
    r_context.state[2] = 0x98badcfe;
    r_context.state[3] = 0x10325476;
    r_context.state[4] = 0xc3d2e1f0;
    r_context.bit_count = 0;
    r_context.used = 0;
}

void ZVSha1Update(ZVSha1Context &x_context, const void *p_bytes, size_t p_length)
{
    const byte_t *t_bytes = static_cast<const byte_t *>(p_bytes);
    x_context.bit_count += uint64_t(p_length) * 8;
    while (p_length > 0)
    {
        size_t t_step = 64 - x_context.used;
        if (t_step > p_length)
            t_step = p_length;
        memcpy(x_context.block + x_context.used, t_bytes, t_step);
        x_context.used += uint32_t(t_step);
        t_bytes += t_step;
        p_length -= t_step;
        if (x_context.used == 64)
        {
            ZVSha1Transform(x_context.state, x_context.block);
            x_context.used = 0;
        }
    }
}

void ZVSha1Finish(ZVSha1Context &x_context, byte_t r_digest[20])
{
    uint64_t t_bits = x_context.bit_count;
    byte_t t_pad = 0x80;
    ZVSha1Update(x_context, &t_pad, 1);
    byte_t t_zero = 0;
    while (x_context.used != 56)
        ZVSha1Update(x_context, &t_zero, 1);
    byte_t t_length[8];
    for (uint32_t i = 0; i < 8; i++)
        t_length[i] = byte_t(t_bits >> (56 - 8 * i));
    ZVSha1Update(x_context, t_length, 8);
    for (uint32_t i = 0; i < 5; i++)
    {
        r_digest[4 * i] = byte_t(x_context.state[i] >> 24);
        r_digest[4 * i + 1] = byte_t(x_context.state[i] >> 16);
        r_digest[4 * i + 2] = byte_t(x_context.state[i] >> 8);
        r_digest[4 * i + 3] = byte_t(x_context.state[i]);
    }
    s_wipe(&x_context, sizeof(x_context));
}

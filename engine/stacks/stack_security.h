// The stack security module: the current stack key, the ciphered reads and writes of record payloads, the
// factories of stacks and of ciphering object streams, the stack cipher, the password digest and passkey
// derivations, and SHA-1.
//
// The key is the password digest of a protected stack, which the file itself stores: the cipher keeps a
// stack's records from being read as plain text, it is no protection against someone who knows the
// format. Existing protected stacks depend on this layout, so it stays as it is.
//
// Engine-wide state, main thread only: the key is set only while a protected stack is read or written and
// restored to its previous value afterwards.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "foundation/value.h"

class ZVStack;
class ZVObjectInputStream;
class ZVObjectOutputStream;

// ---- Module state.

// Start-up: empty key, encrypted flag on. Finalize releases the key.
void ZVStackSecurityInitialize();
void ZVStackSecurityFinalize();

// The current key (borrowed; null when empty). Setting retains the new key; null or empty data clears it.
ZVDataRef ZVStackSecurityGetKey();
void ZVStackSecuritySetKey(ZVDataRef p_key);
bool ZVStackSecurityHasKey();
// Whether a key is set, kept by ZVStackSecuritySetKey alone: the cipher service's flag.
extern bool g_zv_stack_security_key_set;
// When off, ZVRecordCipherRead does not decipher even with a key (the legacy property-array reader
// switches it per array).
bool ZVStackSecurityIsEncrypted();
void ZVStackSecuritySetEncrypted(bool p_encrypted);

// Sets the key for the life of the holder and puts the previous one back after.
class ZVStackSecurityKeyScope
{
  public:
    explicit ZVStackSecurityKeyScope(ZVDataRef p_key);
    ~ZVStackSecurityKeyScope();
    ZVStackSecurityKeyScope(const ZVStackSecurityKeyScope &) = delete;
    ZVStackSecurityKeyScope &operator=(const ZVStackSecurityKeyScope &) = delete;

  private:
    ZVDataRef m_previous;
};

// ---- Ciphered payloads.

// Writes the bytes, enciphered into a temporary copy while a key is set.
ZVIOStatus ZVStackSecurityWrite(const void *p_bytes, uint32_t p_count, ZVStreamRef p_stream);
// The reads of ciphered payloads are the record format's (engine/objects/record_cipher.h), over the cipher
// service this module installs.

// ---- Factories.

// A new ZVPasswordStack: every stack a loader makes.
bool ZVStackSecurityCreateStack(ZVStack *&r_stack);
// A ZVPasswordStack copied from the stack.
bool ZVStackSecurityCloneStack(const ZVStack *p_stack, ZVStack *&r_copy);
// The object streams bound to the current key (plain ones while no key is set); the caller deletes them.
bool ZVStackSecurityCreateInputStream(ZVStreamRef p_stream, uint32_t p_count, bool p_terminate,
                                      ZVObjectInputStream *&r_stream);
bool ZVStackSecurityCreateOutputStream(ZVStreamRef p_stream, ZVObjectOutputStream *&r_stream);

// The string's native characters through the keyless cipher (same length): "zvencrypt".
bool ZVStackSecurityScrambleString(ZVStringRef p_string, ZVStringRef &r_string);

// The derived password: SHA-1 over the 4-byte setting below (big-endian) and the UTF-8 engine version.
bool ZVStackSecurityDerivePassword(ZVDataRef &r_password);
// Sets the stack's password to the derived one; false when the setter ended with status 0, 10 or 11.
bool ZVStackSecurityProtectWithDerivedPassword(ZVStack *p_stack);
// The constant of the derived password: a setting, so that a build can choose its own.
constexpr uint32_t kZVStackSecurityDefaultDerivedConstant = 0x51567e3bu;
uint32_t ZVStackSecurityGetDerivedConstant();
void ZVStackSecuritySetDerivedConstant(uint32_t p_constant);

// The pause after a wrong passkey, in seconds (1 by default), and how it is taken: a test can put in a
// recorder in place of the sleep. Null restores the sleep.
void ZVStackSecuritySetPasskeyDelay(void (*p_delay)(double p_seconds));
void ZVStackSecurityPasskeyDelay();
constexpr double kZVStackSecurityPasskeyDelaySeconds = 1.0;

// ---- The stack cipher. With key bytes the keyed variant, with none (null or empty) the keyless one. Each
// position is ciphered on its own, so a prefix deciphers the same alone or with more bytes after it, and
// the block form over a running position equals the whole-buffer form.

// A new buffer (ZVMemoryAllocate) of the same length.
bool ZVStackCipherEncrypt(const byte_t *p_bytes, uint32_t p_length, ZVDataRef p_key, byte_t *&r_buffer);
void ZVStackCipherDecrypt(byte_t *x_buffer, ZVDataRef p_key, uint32_t p_length);
void ZVStackCipherEncryptInPlace(byte_t *x_buffer, ZVDataRef p_key, uint32_t p_length, uint64_t p_position);
void ZVStackCipherDecryptInPlace(byte_t *x_buffer, ZVDataRef p_key, uint32_t p_length, uint64_t p_position);
// Enciphers the buffer in place from the running position and answers the bytes ready to be written (and
// advances the position by them): a non-final call of 81 bytes or fewer releases nothing, a non-final call
// keeps back a tail, the final call releases everything. The kept tail stays plain.
uint32_t ZVStackCipherEncryptBlocks(uint64_t &x_position, ZVDataRef p_key, byte_t *x_buffer, uint32_t p_length,
                                    bool p_final);
// The keyless variant over a NUL-terminated text, in place.
void ZVStackCipherEncryptString(char *x_text);
void ZVStackCipherDecryptString(char *x_text);
// The keyed cipher under the fixed owner key text (owner strings of exactly 9 characters).
void ZVStackCipherEncryptOwner(char *x_text, uint32_t p_length);
void ZVStackCipherDecryptOwner(char *x_text, uint32_t p_length);

// ---- Passwords.

// The digest of a password: MD2 of its bytes folded to 8 bytes (byte i = d[2i] ^ d[2i+1]), a zero byte
// replaced by a non-zero value of its position; r_digest gets the 8 bytes and a terminating zero.
void ZVStackPasswordDigest(const byte_t *p_bytes, uint32_t p_length, char r_digest[9]);
// Two older derivations: 8 lower-case letters from the passkey and the owner text (and a terminating zero).
void ZVStackPasswordDeriveKey(const byte_t *p_passkey, uint32_t p_length, const char *p_owner, char r_key[9]);
void ZVStackPasswordDeriveKeyAlt(const byte_t *p_passkey, uint32_t p_length, const char *p_owner, char r_key[9]);
// The owner text a stack takes when a password is set.
extern const char kZVStackPasswordOwnerText[9];

// MD2 (RFC 1319).
void ZVMd2Digest(const byte_t *p_bytes, uint32_t p_length, byte_t r_digest[16]);

// ---- SHA-1 (FIPS 180-4).

struct ZVSha1Context
{
    uint32_t state[5];
    uint64_t bit_count;
    byte_t block[64];
    uint32_t used;
};
void ZVSha1Init(ZVSha1Context &r_context);
void ZVSha1Update(ZVSha1Context &x_context, const void *p_bytes, size_t p_length);
void ZVSha1Finish(ZVSha1Context &x_context, byte_t r_digest[20]);
void ZVSha1Transform(uint32_t x_state[5], const byte_t p_block[64]);

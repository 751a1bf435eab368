// The host's security library (libcrypto), loaded when a script first needs a digest or a cipher rather
// than linked: binding its twenty thousand relocations at every start cost more than the rest of start-up.
#pragma once

#include <openssl/evp.h>
#include <openssl/objects.h>

#include <cstddef>
#include <cstdint>

struct ZVSecurityLibrary
{
    int (*digest)(const void *p_data, size_t p_count, unsigned char *r_digest, unsigned int *r_size,
                  const EVP_MD *p_method, ENGINE *p_engine);
    // The digest methods by the names scripts give them, in the order of ZVSecurityDigest.
    const EVP_MD *(*methods[10])();
    int (*init_crypto)(uint64_t p_options, const OPENSSL_INIT_SETTINGS *p_settings);
    void (*names_do_all_sorted)(int p_type, void (*p_callback)(const OBJ_NAME *, void *), void *p_argument);
    const EVP_CIPHER *(*cipher_by_name)(const char *p_name);
    int (*cipher_key_length)(const EVP_CIPHER *p_cipher);
};

enum ZVSecurityDigest : uint32_t
{
    kZVSecurityDigestMd5,
    kZVSecurityDigestSha1,
    kZVSecurityDigestSha224,
    kZVSecurityDigestSha256,
    kZVSecurityDigestSha384,
    kZVSecurityDigestSha512,
    kZVSecurityDigestSha3_224,
    kZVSecurityDigestSha3_256,
    kZVSecurityDigestSha3_384,
    kZVSecurityDigestSha3_512,
};

// The library's functions, loaded on the first call; null when the library or one of them is missing
// (the answer is kept: a library that is not there is not looked for again).
const ZVSecurityLibrary *ZVSecurityLibraryGet();

// The host's security library (libcrypto), loaded when a script first needs a digest or a cipher rather
// than linked: binding its twenty thousand relocations at every start cost more than the rest of start-up.
#pragma once

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>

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

    // Ciphers (the key and block length getters under their 3.0 names).
    EVP_CIPHER_CTX *(*cipher_ctx_new)();
    void (*cipher_ctx_free)(EVP_CIPHER_CTX *p_context);
    int (*cipher_ctx_reset)(EVP_CIPHER_CTX *p_context);
    int (*cipher_init)(EVP_CIPHER_CTX *p_context, const EVP_CIPHER *p_cipher, ENGINE *p_engine,
                       const unsigned char *p_key, const unsigned char *p_iv, int p_encrypt);
    int (*cipher_ctx_set_key_length)(EVP_CIPHER_CTX *p_context, int p_length);
    int (*cipher_ctx_key_length)(const EVP_CIPHER_CTX *p_context);
    int (*cipher_ctx_block_size)(const EVP_CIPHER_CTX *p_context);
    int (*cipher_update)(EVP_CIPHER_CTX *p_context, unsigned char *r_out, int *r_length, const unsigned char *p_in,
                         int p_length);
    int (*cipher_final)(EVP_CIPHER_CTX *p_context, unsigned char *r_out, int *r_length);
    int (*bytes_to_key)(const EVP_CIPHER *p_cipher, const EVP_MD *p_digest, const unsigned char *p_salt,
                        const unsigned char *p_data, int p_length, int p_count, unsigned char *r_key,
                        unsigned char *r_iv);
    int (*rand_bytes)(unsigned char *r_bytes, int p_count);
    unsigned long (*err_get_error)();
    void (*err_clear_error)();
    const char *(*err_reason_string)(unsigned long p_error);

    // RSA keys from PEM text, and the four PKCS #1 v1.5 operations.
    BIO *(*bio_new_mem_buf)(const void *p_bytes, int p_length);
    int (*bio_free)(BIO *p_bio);
    EVP_PKEY *(*pem_read_pubkey)(BIO *p_bio, EVP_PKEY **r_key, pem_password_cb *p_callback, void *p_password);
    EVP_PKEY *(*pem_read_private_key)(BIO *p_bio, EVP_PKEY **r_key, pem_password_cb *p_callback, void *p_password);
    RSA *(*pem_read_rsa_public_key)(BIO *p_bio, RSA **r_key, pem_password_cb *p_callback, void *p_password);
    RSA *(*pkey_get1_rsa)(EVP_PKEY *p_key);
    void (*pkey_free)(EVP_PKEY *p_key);
    void (*rsa_free)(RSA *p_key);
    int (*rsa_size)(const RSA *p_key);
    int (*rsa_public_encrypt)(int p_length, const unsigned char *p_in, unsigned char *r_out, RSA *p_key, int p_padding);
    int (*rsa_private_decrypt)(int p_length, const unsigned char *p_in, unsigned char *r_out, RSA *p_key, int p_padding);
    int (*rsa_private_encrypt)(int p_length, const unsigned char *p_in, unsigned char *r_out, RSA *p_key, int p_padding);
    int (*rsa_public_decrypt)(int p_length, const unsigned char *p_in, unsigned char *r_out, RSA *p_key, int p_padding);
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

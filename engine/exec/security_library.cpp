/*
 * Fills a table of function pointers from libcrypto at run time, so that callers reach the library
 * through the table instead of linking to it. The first request opens the shared object and looks
 * up each symbol by name, first the fixed functions and then the ten digest getters. The result is
 * all or nothing: one missing symbol makes the whole table unavailable. Table and outcome live in
 * function statics, so later requests only read them.
 */
#include "engine/exec/security_library.h"

#include <dlfcn.h>

namespace
{

// Indexed by ZVSecurityDigest, so the order must follow that enum: kZVSecurityDigestSha256 is 3,
// and entry 3 is EVP_sha256. A swapped pair would still load but compute the wrong digest.
const char *const kDigestSymbols[10] = {"EVP_md5",    "EVP_sha1",     "EVP_sha224",   "EVP_sha256",
                                        "EVP_sha384", "EVP_sha512",   "EVP_sha3_224", "EVP_sha3_256",
                                        "EVP_sha3_384", "EVP_sha3_512"};

// Function is deduced from the field passed in, so the cast takes the type declared in the header.
// Nothing compares that type with the library's real signature; the two must be kept in step by
// hand.
template <typename Function> bool Bind(void *p_handle, const char *p_name, Function &r_function)
{
    r_function = reinterpret_cast<Function>(dlsym(p_handle, p_name));
    return r_function != nullptr;
}

bool Load(ZVSecurityLibrary &r_library)
{
    // The library stays loaded for the rest of the run, as a linked one would.
    void *t_handle = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    // With RTLD_NOW, unresolved references in the library also fail here, not at a later call.
    if (t_handle == nullptr)
        return false;
    // The chain stops at the first missing name, leaving the fields after it unset.
    bool t_ok = Bind(t_handle, "EVP_Digest", r_library.digest) &&
                Bind(t_handle, "OPENSSL_init_crypto", r_library.init_crypto) &&
                Bind(t_handle, "OBJ_NAME_do_all_sorted", r_library.names_do_all_sorted) &&
                Bind(t_handle, "EVP_get_cipherbyname", r_library.cipher_by_name) &&
                Bind(t_handle, "EVP_CIPHER_get_key_length", r_library.cipher_key_length) &&
                Bind(t_handle, "EVP_CIPHER_CTX_new", r_library.cipher_ctx_new) &&
                Bind(t_handle, "EVP_CIPHER_CTX_free", r_library.cipher_ctx_free) &&
                Bind(t_handle, "EVP_CIPHER_CTX_reset", r_library.cipher_ctx_reset) &&
                Bind(t_handle, "EVP_CipherInit_ex", r_library.cipher_init) &&
                Bind(t_handle, "EVP_CIPHER_CTX_set_key_length", r_library.cipher_ctx_set_key_length) &&
                Bind(t_handle, "EVP_CIPHER_CTX_get_key_length", r_library.cipher_ctx_key_length) &&
                Bind(t_handle, "EVP_CIPHER_CTX_get_block_size", r_library.cipher_ctx_block_size) &&
                Bind(t_handle, "EVP_CipherUpdate", r_library.cipher_update) &&
                Bind(t_handle, "EVP_CipherFinal_ex", r_library.cipher_final) &&
                Bind(t_handle, "EVP_BytesToKey", r_library.bytes_to_key) &&
                Bind(t_handle, "RAND_bytes", r_library.rand_bytes) &&
                Bind(t_handle, "ERR_get_error", r_library.err_get_error) &&
                Bind(t_handle, "ERR_clear_error", r_library.err_clear_error) &&
                Bind(t_handle, "ERR_reason_error_string", r_library.err_reason_string) &&
                Bind(t_handle, "BIO_new_mem_buf", r_library.bio_new_mem_buf) &&
                Bind(t_handle, "BIO_free", r_library.bio_free) &&
                Bind(t_handle, "PEM_read_bio_PUBKEY", r_library.pem_read_pubkey) &&
                Bind(t_handle, "PEM_read_bio_PrivateKey", r_library.pem_read_private_key) &&
                Bind(t_handle, "PEM_read_bio_RSAPublicKey", r_library.pem_read_rsa_public_key) &&
                Bind(t_handle, "EVP_PKEY_get1_RSA", r_library.pkey_get1_rsa) &&
                Bind(t_handle, "EVP_PKEY_free", r_library.pkey_free) &&
                Bind(t_handle, "RSA_free", r_library.rsa_free) &&
                Bind(t_handle, "RSA_size", r_library.rsa_size) &&
                Bind(t_handle, "RSA_public_encrypt", r_library.rsa_public_encrypt) &&
                Bind(t_handle, "RSA_private_decrypt", r_library.rsa_private_decrypt) &&
                Bind(t_handle, "RSA_private_encrypt", r_library.rsa_private_encrypt) &&
                Bind(t_handle, "RSA_public_decrypt", r_library.rsa_public_decrypt);
    // Skipped entirely when a function above was missing; the bound must equal the length of both
    // arrays.
    for (uint32_t i = 0; t_ok && i < 10; i++)
        t_ok = Bind(t_handle, kDigestSymbols[i], r_library.methods[i]);
    return t_ok;
}

} // namespace

const ZVSecurityLibrary *ZVSecurityLibraryGet()
{
    static ZVSecurityLibrary s_library;
    // Must come after s_library, which it fills; the language runs this initialiser once, even
    // with concurrent first calls.
    static const bool s_loaded = Load(s_library);
    // A partly filled table is never handed out.
    return s_loaded ? &s_library : nullptr;
}

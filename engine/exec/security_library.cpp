#include "engine/exec/security_library.h"

#include <dlfcn.h>

namespace
{

const char *const kDigestSymbols[10] = {"EVP_md5",    "EVP_sha1",     "EVP_sha224",   "EVP_sha256",
                                        "EVP_sha384", "EVP_sha512",   "EVP_sha3_224", "EVP_sha3_256",
                                        "EVP_sha3_384", "EVP_sha3_512"};

template <typename Function> bool Bind(void *p_handle, const char *p_name, Function &r_function)
{
    r_function = reinterpret_cast<Function>(dlsym(p_handle, p_name));
    return r_function != nullptr;
}

bool Load(ZVSecurityLibrary &r_library)
{
    // The library stays loaded for the rest of the run, as a linked one would.
    void *t_handle = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    if (t_handle == nullptr)
        return false;
    bool t_ok = Bind(t_handle, "EVP_Digest", r_library.digest) &&
                Bind(t_handle, "OPENSSL_init_crypto", r_library.init_crypto) &&
                Bind(t_handle, "OBJ_NAME_do_all_sorted", r_library.names_do_all_sorted) &&
                Bind(t_handle, "EVP_get_cipherbyname", r_library.cipher_by_name) &&
                Bind(t_handle, "EVP_CIPHER_get_key_length", r_library.cipher_key_length);
    for (uint32_t i = 0; t_ok && i < 10; i++)
        t_ok = Bind(t_handle, kDigestSymbols[i], r_library.methods[i]);
    return t_ok;
}

} // namespace

const ZVSecurityLibrary *ZVSecurityLibraryGet()
{
    static ZVSecurityLibrary s_library;
    static const bool s_loaded = Load(s_library);
    return s_loaded ? &s_library : nullptr;
}

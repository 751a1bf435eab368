/*
 * Opens the two OpenSSL libraries at run time and fills a table of function pointers from them.
 * ZVTlsLibraryGet runs Load on its first call and hands out the same static table afterwards.
 * Callers reach the table only when every name was bound.
 */
#include "engine/exec/tls_library.h"

#include <dlfcn.h>

namespace
{

// The pointer type is deduced from the table's field. The cast checks nothing, so the signature
// declared there must match the library's own function.
template <typename Function> bool Bind(void *p_handle, const char *p_name, Function &r_function)
{
    r_function = reinterpret_cast<Function>(dlsym(p_handle, p_name));
    return r_function != nullptr;
}

bool Load(ZVTlsLibrary &r_library)
{
    // Both stay loaded for the rest of the run.
    void *t_crypto = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    // A null t_ssl covers both failures, as libssl is not tried without libcrypto. RTLD_NOW makes
    // unresolved symbols fail here and not in the middle of a connection; RTLD_LOCAL keeps the
    // names out of the global scope, so they are looked up through the handles.
    void *t_ssl = t_crypto != nullptr ? dlopen("libssl.so.3", RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (t_ssl == nullptr)
        return false;
    // The chain stops at the first missing name and leaves the later fields null. A new field in
    // the table needs its own Bind here, or it stays null while the load still succeeds.
    return Bind(t_ssl, "TLS_client_method", r_library.client_method) && Bind(t_ssl, "SSL_CTX_new", r_library.ctx_new) &&
           Bind(t_ssl, "SSL_CTX_free", r_library.ctx_free) &&
           Bind(t_ssl, "SSL_CTX_load_verify_locations", r_library.ctx_load_verify_locations) &&
           Bind(t_ssl, "SSL_CTX_set_default_verify_paths", r_library.ctx_set_default_verify_paths) &&
           Bind(t_ssl, "SSL_CTX_set_verify", r_library.ctx_set_verify) &&
           Bind(t_ssl, "SSL_CTX_set_verify_depth", r_library.ctx_set_verify_depth) &&
           Bind(t_ssl, "SSL_new", r_library.ssl_new) && Bind(t_ssl, "SSL_free", r_library.ssl_free) &&
           Bind(t_ssl, "SSL_set_fd", r_library.set_fd) && Bind(t_ssl, "SSL_set_connect_state", r_library.set_connect_state) &&
           Bind(t_ssl, "SSL_ctrl", r_library.ctrl) && Bind(t_ssl, "SSL_do_handshake", r_library.do_handshake) &&
           Bind(t_ssl, "SSL_read", r_library.read) && Bind(t_ssl, "SSL_write", r_library.write) &&
           Bind(t_ssl, "SSL_get_error", r_library.get_error) && Bind(t_ssl, "SSL_shutdown", r_library.shutdown) &&
           Bind(t_ssl, "SSL_get1_peer_certificate", r_library.get1_peer_certificate) &&
           Bind(t_ssl, "SSL_get_verify_result", r_library.get_verify_result) &&
           Bind(t_crypto, "X509_verify_cert_error_string", r_library.verify_error_string) &&
           Bind(t_crypto, "X509_get_ext_d2i", r_library.get_ext_d2i) &&
           Bind(t_crypto, "X509_get_subject_name", r_library.get_subject_name) &&
           Bind(t_crypto, "X509_NAME_get_text_by_NID", r_library.name_get_text_by_nid) &&
           Bind(t_crypto, "X509_free", r_library.x509_free) &&
           Bind(t_crypto, "GENERAL_NAMES_free", r_library.general_names_free) &&
           Bind(t_crypto, "OPENSSL_sk_num", r_library.sk_num) && Bind(t_crypto, "OPENSSL_sk_value", r_library.sk_value) &&
           Bind(t_crypto, "ASN1_STRING_get0_data", r_library.asn1_string_data) &&
           Bind(t_crypto, "ASN1_STRING_length", r_library.asn1_string_length) &&
           Bind(t_crypto, "ERR_get_error", r_library.err_get_error) &&
           Bind(t_crypto, "ERR_error_string_n", r_library.err_error_string_n) &&
           Bind(t_ssl, "TLS_server_method", r_library.server_method) &&
           Bind(t_ssl, "SSL_CTX_use_certificate_chain_file", r_library.ctx_use_certificate_chain_file) &&
           Bind(t_ssl, "SSL_CTX_use_PrivateKey_file", r_library.ctx_use_private_key_file) &&
           Bind(t_ssl, "SSL_CTX_check_private_key", r_library.ctx_check_private_key) &&
           Bind(t_ssl, "SSL_set_accept_state", r_library.set_accept_state);
}

} // namespace

const ZVTlsLibrary *ZVTlsLibraryGet()
{
    static ZVTlsLibrary s_library;
    // The language runs this initialiser once, with other threads waiting for it. A failure is
    // kept too: a library installed later is not noticed until the program restarts.
    static const bool s_loaded = Load(s_library);
    return s_loaded ? &s_library : nullptr;
}

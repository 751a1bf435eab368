// The host's TLS library (libssl with libcrypto), loaded when a script first opens a secure socket, as the
// digests load libcrypto. Names are those of the 3.0 interface (SSL_get1_peer_certificate).
#pragma once

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

struct ZVTlsLibrary
{
    const SSL_METHOD *(*client_method)();
    SSL_CTX *(*ctx_new)(const SSL_METHOD *p_method);
    void (*ctx_free)(SSL_CTX *p_context);
    int (*ctx_load_verify_locations)(SSL_CTX *p_context, const char *p_file, const char *p_folder);
    int (*ctx_set_default_verify_paths)(SSL_CTX *p_context);
    void (*ctx_set_verify)(SSL_CTX *p_context, int p_mode, SSL_verify_cb p_callback);
    void (*ctx_set_verify_depth)(SSL_CTX *p_context, int p_depth);
    SSL *(*ssl_new)(SSL_CTX *p_context);
    void (*ssl_free)(SSL *p_connection);
    int (*set_fd)(SSL *p_connection, int p_fd);
    void (*set_connect_state)(SSL *p_connection);
    long (*ctrl)(SSL *p_connection, int p_command, long p_larg, void *p_parg);
    int (*do_handshake)(SSL *p_connection);
    int (*read)(SSL *p_connection, void *r_buffer, int p_size);
    int (*write)(SSL *p_connection, const void *p_bytes, int p_size);
    int (*get_error)(const SSL *p_connection, int p_code);
    int (*shutdown)(SSL *p_connection);
    X509 *(*get1_peer_certificate)(const SSL *p_connection);
    long (*get_verify_result)(const SSL *p_connection);
    const char *(*verify_error_string)(long p_code);
    void *(*get_ext_d2i)(const X509 *p_certificate, int p_nid, int *r_critical, int *r_index);
    X509_NAME *(*get_subject_name)(const X509 *p_certificate);
    int (*name_get_text_by_nid)(const X509_NAME *p_name, int p_nid, char *r_text, int p_size);
    void (*x509_free)(X509 *p_certificate);
    void (*general_names_free)(GENERAL_NAMES *p_names);
    int (*sk_num)(const OPENSSL_STACK *p_stack);
    void *(*sk_value)(const OPENSSL_STACK *p_stack, int p_index);
    const unsigned char *(*asn1_string_data)(const ASN1_STRING *p_string);
    int (*asn1_string_length)(const ASN1_STRING *p_string);
    unsigned long (*err_get_error)();
    void (*err_error_string_n)(unsigned long p_code, char *r_text, size_t p_size);

    // The server side: a certificate chain and its private key from PEM files, the handshake in accept
    // state.
    const SSL_METHOD *(*server_method)();
    int (*ctx_use_certificate_chain_file)(SSL_CTX *p_context, const char *p_file);
    int (*ctx_use_private_key_file)(SSL_CTX *p_context, const char *p_file, int p_type);
    int (*ctx_check_private_key)(const SSL_CTX *p_context);
    void (*set_accept_state)(SSL *p_connection);
};

// Null when either library or one of its names is missing (the answer is kept).
const ZVTlsLibrary *ZVTlsLibraryGet();

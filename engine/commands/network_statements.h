// The network commands that are not stream commands: accept (a listener) and the ciphers' encrypt and
// decrypt.
#pragma once

#include "engine/script/statement.h"

class ZVExpression;

// accept [secure | datagram] connections on port p with message m [with | without verification]
//        [using certificate c [with key k]]
// A secure listener needs the certificate: a PEM file with the server's certificate chain and, unless the
// key is given apart, its private key. A plain listener may name one for its connections to serve once
// `secure socket` turns them into TLS.
class ZVAccept : public ZVStatement
{
  public:
    ZVAccept() = default;
    ~ZVAccept() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_port = nullptr;
    ZVExpression *m_message = nullptr;
    bool m_secure = false;
    bool m_datagram = false;
    bool m_verify = true;
    // Said "with verification": a secure listener then asks its peers for certificates.
    bool m_verify_asked = false;
    ZVExpression *m_certificate = nullptr;
    ZVExpression *m_key = nullptr;
};

// encrypt | decrypt source using rsa with (public | private) key k [and passphrase p]
// encrypt | decrypt source using cipher with [key k | [password] p] [and salt s] [and iv v] [at n bit]
class ZVEncrypt : public ZVStatement
{
  public:
    explicit ZVEncrypt(bool p_decrypt) : m_decrypt(p_decrypt) {}
    ~ZVEncrypt() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    bool m_decrypt;
    bool m_rsa = false;
    bool m_public = false;
    bool m_key = false;
    ZVExpression *m_source = nullptr;
    ZVExpression *m_cipher = nullptr;
    ZVExpression *m_secret = nullptr;
    ZVExpression *m_salt = nullptr;
    ZVExpression *m_iv = nullptr;
    ZVExpression *m_bits = nullptr;
    ZVExpression *m_passphrase = nullptr;
};

// post value to [url] u
class ZVPost : public ZVStatement
{
  public:
    ZVPost() = default;
    ~ZVPost() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_value = nullptr;
    ZVExpression *m_url = nullptr;
};

// load [url] u [with [message] m] | load extension from (file | data) x [with resource path p]
// unload [url] u | unload extension x
class ZVLoadUrl : public ZVStatement
{
  public:
    explicit ZVLoadUrl(bool p_unload) : m_unload(p_unload) {}
    ~ZVLoadUrl() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    bool m_unload;
    // The extension form is the extension node's: this one parses and runs through it.
    ZVStatement *m_extension = nullptr;
    ZVExpression *m_target = nullptr;
    ZVExpression *m_message = nullptr;
};

// secure socket s [with verification [for host h]] [without verification] [using certificate c [with key k]]
// On a connection a listener accepted, this side is the TLS server: the certificate named here, else the
// listener's, serves (a PEM file with the chain and, unless the key is given apart, the private key).
class ZVSecureSocket : public ZVStatement
{
  public:
    ZVSecureSocket() = default;
    ~ZVSecureSocket() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_socket = nullptr;
    ZVExpression *m_host = nullptr;
    bool m_verify = true;
    bool m_verify_said = false;
    ZVExpression *m_certificate = nullptr;
    ZVExpression *m_key = nullptr;
};

// Symmetric ciphers and RSA over the run-time-loaded security library. Kept as they have always been, for
// the data that exists and the peers that read it: a password derives key and IV with MD5 over one
// iteration ("Salted__", the salt, then the cipher text, as the openssl command line writes it), key mode
// starts from a zero IV, and RSA pads with PKCS #1 v1.5.
#pragma once

#include <cstdint>
#include <string>

enum ZVCipherFailure : uint32_t
{
    kZVCipherOk = 0,
    kZVCipherNoLibrary = 1,
    kZVCipherBadKeySize = 2,
    kZVCipherInvalidData = 3,
    kZVCipherLibraryError = 4,
    kZVCipherInvalidName = 789,
    kZVCipherInvalidKey = 790,
    kZVCipherNoMemory = 791,
};

struct ZVCipherRequest
{
    bool encrypt;
    // Password mode (the secret is a password) or key mode (the secret is the key's bytes).
    bool password_mode;
    const char *cipher;
    std::string secret;
    // Empty for none.
    std::string salt;
    std::string iv;
    // 0 for the cipher's own key length.
    uint32_t bits;
};

ZVCipherFailure ZVSecurityCipher(const ZVCipherRequest &p_request, const std::string &p_data, std::string &r_output);
// The text a failure is reported with in the result (empty for the no-memory failure, an execution error).
std::string ZVSecurityCipherFailureText(ZVCipherFailure p_failure);

// RSA with a PEM key: a public key encrypts and verifies (decrypts what a private key encrypted), a private
// key decrypts and signs. False with r_error the text for the result.
bool ZVSecurityRsa(bool p_encrypt, bool p_public, const std::string &p_data, const std::string &p_key,
                   const std::string &p_passphrase, std::string &r_output, std::string &r_error);

/*
 * Encrypts and decrypts through function pointers of a security library that is looked up on each
 * call. The symmetric path works out key, IV and salt first, then sets up the context a second
 * time with them and runs the data through in one update and one final step. The RSA path reads a
 * PEM key, checks the message size against the key and runs a single operation. Both clear their
 * output first and fill it only on success. The symmetric path returns a code whose text is
 * fetched separately, while RSA builds its error text itself.
 */
#include "engine/exec/ciphers.h"

#include <cstring>
#include <memory>

#include "engine/exec/security_library.h"

namespace
{

constexpr char kSaltMagic[] = "Salted__";
// Eight bytes of magic followed by eight bytes of salt.
constexpr size_t kSaltHeader = 16;

// The oldest queued library error's reason, or empty; the queue is emptied.
std::string TakeLibraryError(const ZVSecurityLibrary &p_library)
{
    // The code must be read before the queue is cleared; clearing keeps leftovers from being
    // reported with a later failure.
    unsigned long t_code = p_library.err_get_error();
    const char *t_reason = t_code != 0 ? p_library.err_reason_string(t_code) : nullptr;
    p_library.err_clear_error();
    return t_reason != nullptr ? std::string(t_reason).substr(0, 255) : std::string();
}

// Written by a failing ZVSecurityCipher and read by ZVSecurityCipherFailureText. Each cipher call
// empties it, so the text must be fetched before the next one.
std::string s_last_library_error;

// The free function lives in the loaded library, so the deleter carries the library along.
struct ContextDeleter
{
    const ZVSecurityLibrary *library;
    void operator()(EVP_CIPHER_CTX *p_context) const { library->cipher_ctx_free(p_context); }
};

} // namespace

ZVCipherFailure ZVSecurityCipher(const ZVCipherRequest &p_request, const std::string &p_data, std::string &r_output)
{
    r_output.clear();
    s_last_library_error.clear();
    const ZVSecurityLibrary *t_library = ZVSecurityLibraryGet();
    if (t_library == nullptr)
        return kZVCipherNoLibrary;
    if (p_request.bits > 2048)
        return kZVCipherBadKeySize;
    // Comes before the lookup by name, which finds only ciphers that have been added.
    t_library->init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS, nullptr);
    const EVP_CIPHER *t_cipher = t_library->cipher_by_name(p_request.cipher);
    if (t_cipher == nullptr)
        return kZVCipherInvalidName;
    std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> t_context(t_library->cipher_ctx_new(), ContextDeleter{t_library});
    if (t_context == nullptr)
        return kZVCipherNoMemory;
    int t_direction = p_request.encrypt ? 1 : 0;
    auto Fail = [&]() {
        s_last_library_error = TakeLibraryError(*t_library);
        return kZVCipherLibraryError;
    };
    // Sets the cipher alone, without key or IV, because the key length can be changed and read
    // only once the context knows its cipher.
    if (!t_library->cipher_init(t_context.get(), t_cipher, nullptr, nullptr, nullptr, t_direction))
        return Fail();
    if (p_request.bits != 0 && !t_library->cipher_ctx_set_key_length(t_context.get(), int(p_request.bits / 8)))
        return Fail();
    int t_key_length = t_library->cipher_ctx_key_length(t_context.get());

    unsigned char t_key[EVP_MAX_KEY_LENGTH + 256] = {};
    unsigned char t_iv[EVP_MAX_IV_LENGTH] = {};
    unsigned char t_salt[8] = {};
    size_t t_skip = 0;
    if (p_request.password_mode)
    {
        // A salt shorter than eight bytes is filled up with zeros and a longer one is cut. Without
        // one, encryption draws a random salt.
        if (!p_request.salt.empty())
            memcpy(t_salt, p_request.salt.data(), p_request.salt.size() < 8 ? p_request.salt.size() : 8);
        else if (p_request.encrypt && t_library->rand_bytes(t_salt, 8) != 1)
            return Fail();
        if (!p_request.encrypt && p_data.compare(0, 8, kSaltMagic) == 0 && p_data.size() > 9)
        {
            // A header cut short has no whole salt behind the magic: the data is not what it claims.
            if (p_data.size() < kSaltHeader)
                return kZVCipherInvalidData;
            // A salt given by the caller wins over the one in the header, but the header is
            // skipped either way.
            if (p_request.salt.empty())
                memcpy(t_salt, p_data.data() + 8, 8);
            t_skip = kSaltHeader;
        }
        if (size_t(t_key_length) > sizeof(t_key))
            return kZVCipherInvalidKey;
        if (t_library->bytes_to_key(t_cipher, t_library->methods[kZVSecurityDigestMd5](), t_salt,
                                    reinterpret_cast<const unsigned char *>(p_request.secret.data()),
                                    int(p_request.secret.size()), 1, t_key, t_iv) <= 0)
            return Fail();
    }
    else
    {
        // Key mode neither pads nor cuts: with 128 bits the secret must be exactly 16 bytes.
        if (p_request.secret.size() != size_t(t_key_length) || p_request.secret.size() > sizeof(t_key))
            return kZVCipherInvalidKey;
        memcpy(t_key, p_request.secret.data(), p_request.secret.size());
    }
    if (!p_request.iv.empty())
    {
        // A given IV replaces the derived one completely. Without the zeroing, a short IV would
        // keep derived bytes in its tail.
        memset(t_iv, 0, sizeof(t_iv));
        memcpy(t_iv, p_request.iv.data(), p_request.iv.size() < 16 ? p_request.iv.size() : 16);
    }

    // The reset drops the cipher and key length set above, so both are set again. The key goes in
    // last because its length decides how many bytes are read.
    t_library->cipher_ctx_reset(t_context.get());
    if (!t_library->cipher_init(t_context.get(), t_cipher, nullptr, nullptr, nullptr, t_direction) ||
        (p_request.bits != 0 && !t_library->cipher_ctx_set_key_length(t_context.get(), int(p_request.bits / 8))) ||
        !t_library->cipher_init(t_context.get(), nullptr, nullptr, t_key, t_iv, t_direction))
        return Fail();

    size_t t_input = p_data.size() - t_skip;
    // The library counts in int, so the length must fit one, with some room to spare.
    if (t_input > size_t(INT32_MAX) - 64)
        return kZVCipherNoMemory;
    int t_block = t_library->cipher_ctx_block_size(t_context.get());
    std::string t_output;
    // Room for the header and for padding: 100 bytes with a 16-byte block reserve 150, while
    // header and padded text take 128.
    t_output.resize(size_t(t_block) + t_input + 18 + kSaltHeader);
    size_t t_length = 0;
    if (p_request.encrypt && p_request.password_mode)
    {
        memcpy(t_output.data(), kSaltMagic, 8);
        memcpy(t_output.data() + 8, t_salt, 8);
        t_length = kSaltHeader;
    }
    int t_moved = 0;
    if (!t_library->cipher_update(t_context.get(), reinterpret_cast<unsigned char *>(t_output.data() + t_length),
                                  &t_moved, reinterpret_cast<const unsigned char *>(p_data.data() + t_skip),
                                  int(t_input)))
        return Fail();
    t_length += size_t(t_moved);
    // Writes what the update held back, such as the padded last block, directly behind the earlier
    // output.
    if (!t_library->cipher_final(t_context.get(), reinterpret_cast<unsigned char *>(t_output.data() + t_length),
                                 &t_moved))
        return Fail();
    t_length += size_t(t_moved);
    // Cuts the generous buffer down to the bytes really written.
    t_output.resize(t_length);
    r_output = std::move(t_output);
    return kZVCipherOk;
}

std::string ZVSecurityCipherFailureText(ZVCipherFailure p_failure)
{
    switch (p_failure)
    {
    case kZVCipherOk:
    case kZVCipherNoMemory:
        return "";
    case kZVCipherNoLibrary:
        return "ssl library not found";
    case kZVCipherBadKeySize:
        return "invalid key size";
    case kZVCipherInvalidData:
        return "invalid data";
    case kZVCipherInvalidName:
        return "invalid cipher name";
    case kZVCipherInvalidKey:
        return "invalid keystring for specified keysize";
    case kZVCipherLibraryError:
        return s_last_library_error.empty() ? std::string(" (SSL error: unknown)")
                                            : " (SSL error: " + s_last_library_error + ")";
    }
    return "";
}

bool ZVSecurityRsa(bool p_encrypt, bool p_public, const std::string &p_data, const std::string &p_key,
                   const std::string &p_passphrase, std::string &r_output, std::string &r_error)
{
    r_output.clear();
    r_error.clear();
    const ZVSecurityLibrary *t_library = ZVSecurityLibraryGet();
    if (t_library == nullptr)
    {
        r_error = "error: ssl library initialization failed";
        return false;
    }
    auto Fail = [&](const char *p_text) {
        r_error = p_text;
        std::string t_reason = TakeLibraryError(*t_library);
        if (!t_reason.empty())
            r_error += " (SSL error: " + t_reason + ")";
        return false;
    };
    RSA *t_rsa = nullptr;
    // The BIO reads the key text in place, so the text must stay alive until the BIO is freed.
    BIO *t_bio = t_library->bio_new_mem_buf(p_key.data(), int(p_key.size()));
    if (t_bio == nullptr)
        return Fail("error: invalid key");
    // With no callback given, the library takes this argument as the zero-terminated passphrase.
    void *t_password = const_cast<char *>(p_passphrase.c_str());
    EVP_PKEY *t_pkey = p_public ? t_library->pem_read_pubkey(t_bio, nullptr, nullptr, t_password)
                                : t_library->pem_read_private_key(t_bio, nullptr, nullptr, t_password);
    if (t_pkey != nullptr)
    {
        // This call takes a reference of its own, so the key wrapper can be freed right after it.
        t_rsa = t_library->pkey_get1_rsa(t_pkey);
        t_library->pkey_free(t_pkey);
    }
    else if (p_public)
    {
        // The raw RSA public key form.
        t_library->bio_free(t_bio);
        // The failed read has used up the first BIO, so the second attempt starts from a new one.
        t_bio = t_library->bio_new_mem_buf(p_key.data(), int(p_key.size()));
        if (t_bio != nullptr)
            t_rsa = t_library->pem_read_rsa_public_key(t_bio, nullptr, nullptr, t_password);
    }
    if (t_bio != nullptr)
        t_library->bio_free(t_bio);
    if (t_rsa == nullptr)
        return Fail("error: invalid key");
    // From here on the key is freed on every return.
    std::unique_ptr<RSA, void (*)(RSA *)> t_owner(t_rsa, t_library->rsa_free);
    int t_size = t_library->rsa_size(t_rsa);
    std::string t_output(size_t(t_size), '\0');
    const unsigned char *t_in = reinterpret_cast<const unsigned char *>(p_data.data());
    unsigned char *t_out = reinterpret_cast<unsigned char *>(t_output.data());
    int t_length;
    if (p_encrypt)
    {
        if (p_data.size() >= size_t(t_size - 11))
            return Fail("error: message too large");
        t_length = p_public ? t_library->rsa_public_encrypt(int(p_data.size()), t_in, t_out, t_rsa, RSA_PKCS1_PADDING)
                            : t_library->rsa_private_encrypt(int(p_data.size()), t_in, t_out, t_rsa, RSA_PKCS1_PADDING);
    }
    else
    {
        // An RSA block is as long as the modulus: a 2048-bit key takes exactly 256 bytes.
        if (p_data.size() != size_t(t_size))
            return Fail("error: invalid message size");
        t_length = p_public ? t_library->rsa_public_decrypt(int(p_data.size()), t_in, t_out, t_rsa, RSA_PKCS1_PADDING)
                            : t_library->rsa_private_decrypt(int(p_data.size()), t_in, t_out, t_rsa, RSA_PKCS1_PADDING);
    }
    if (t_length < 0)
        return Fail("error: SSL operation failed");
    // A decrypted message is shorter than the modulus-sized buffer, so the rest is cut off.
    t_output.resize(size_t(t_length));
    r_output = std::move(t_output);
    return true;
}

/*
 * Parses and runs the script commands that accept connections, encrypt or decrypt data, post to,
 * load or unload a URL, and secure a socket. Each Parse starts after the command's first word,
 * reads fixed words and expressions in order, and stores owned expression nodes and flags in the
 * statement. Exec later evaluates those nodes and hands plain values to the network or cipher
 * functions. It relies on Parse having succeeded, since required expressions are evaluated without
 * a null check. An evaluation that fails ends Exec at once, before any network or cipher work
 * begins.
 */
#include "engine/commands/network_statements.h"

#include "engine/commands/command_parsing.h"
#include "engine/commands/extension_statements.h"
#include "engine/exec/ciphers.h"
#include "engine/exec/exec_network.h"
#include "engine/exec/exec_urls.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/functions/function.h"
#include "engine/script/script_point.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"

#include <string>

// The error ids raised here.
constexpr uint32_t kZVExecErrorLoadUrl = 288;
constexpr uint32_t kZVExecErrorLoadUrlMessage = 289;
constexpr uint32_t kZVExecErrorPostUrl = 398;
constexpr uint32_t kZVExecErrorPostData = 399;
constexpr uint32_t kZVExecErrorSecureSocketName = 805;
constexpr uint32_t kZVExecErrorSecureSocketHost = 808;
// The uint16_t ids are parse errors, recorded in g_parse_errors with the place in the script. The
// uint32_t ids are execution errors, given to the context while a command runs. The two sets are
// numbered apart, so one number can occur in both, as 4 does for accept.
constexpr uint16_t kZVParseErrorLoadUrl = 216;
constexpr uint16_t kZVParseErrorLoadMessage = 217;
constexpr uint16_t kZVParseErrorPostData = 282;
constexpr uint16_t kZVParseErrorPostTo = 283;
constexpr uint16_t kZVParseErrorPostUrl = 284;
constexpr uint16_t kZVParseErrorUnloadUrl = 433;
constexpr uint16_t kZVParseErrorSecureSocketWord = 539;
constexpr uint16_t kZVParseErrorSecureSocketExpression = 540;
constexpr uint16_t kZVParseErrorSecureVerification = 541;
constexpr uint16_t kZVParseErrorSecureHost = 548;
constexpr uint16_t kZVParseErrorSecureForHost = 549;

namespace
{

constexpr uint16_t kZVParseErrorAccept = 4;
constexpr uint16_t kZVParseErrorAcceptVerification = 259;
constexpr uint32_t kZVExecErrorAccept = 4;

// Turns the parse status into a bool so that words and expressions can be chained in one
// condition. The node lands in the caller's member, whose destructor deletes it. No error id is
// added here; the caller adds the one that fits its place in the syntax.
bool ParseExpression(ZVScriptPoint &x_point, ZVExpression *&r_expression)
{
    return ZVScriptPointParseExpression(x_point, true, false, r_expression) == kZVParseStatusNormal;
}

// A file path given as text, in the host's encoding.
bool EvalPath(ZVExecContext &x_context, ZVExpression *p_expression, std::string &r_path,
              uint32_t p_error = kZVExecErrorAccept)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!x_context.EvalExprAsString(p_expression, p_error, t_text.Out()))
        return false;
    char *t_utf8 = nullptr;
    // A failed conversion has no error id of its own here, so the error status is set by hand.
    // Returning false alone would stop the command without marking the context as failed.
    if (!ZVStringConvertToUTF8String(t_text.Get(), t_utf8))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    // The buffer from the conversion has to be released here, so its text is copied into r_path
    // first.
    r_path = t_utf8;
    ZVMemoryDeallocate(t_utf8);
    return true;
}

} // namespace

// The statement owns its expression nodes. Optional ones that were never parsed are null, which
// delete accepts, and a parse that stopped halfway is cleaned up the same way.
ZVAccept::~ZVAccept()
{
    delete m_port;
    delete m_message;
    delete m_certificate;
    delete m_key;
}

// Reads, for example, "secure connections on port 8080 with message m with verification using
// certificate c with key k". The words "secure" and "datagram" exclude each other, because the
// second is tried when the first is absent.
ZVParseStatus ZVAccept::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVCommandTakeWord(x_point, "secure"))
        m_secure = true;
    else if (ZVCommandTakeWord(x_point, "datagram"))
        m_datagram = true;
    // The required words and expressions share one error id. Evaluation stops at the first piece
    // that is missing, so the error is recorded at the point reached so far.
    if (!ZVCommandTakeWord(x_point, "connections") || !ZVCommandTakeWord(x_point, "on") ||
        !ZVCommandTakeWord(x_point, "port") || !ParseExpression(x_point, m_port) ||
        !ZVCommandTakeWord(x_point, "with") || !ZVCommandTakeWord(x_point, "message") ||
        !ParseExpression(x_point, m_message))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorAccept, x_point);
        return kZVParseStatusError;
    }
    // A "with" directly after the message can only introduce verification. The "with" that belongs
    // to a key is read further down, after its certificate.
    if (ZVCommandTakeWord(x_point, "with"))
    {
        if (!ZVCommandTakeWord(x_point, "verification"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorAcceptVerification, x_point);
            return kZVParseStatusError;
        }
        m_verify = true;
        m_verify_asked = true;
    }
    else if (ZVCommandTakeWord(x_point, "without") && ZVCommandTakeWord(x_point, "verification"))
        m_verify = false;
    if (ZVCommandTakeWord(x_point, "using"))
    {
        // A datagram listener takes no certificate, so "using" is an error there before anything
        // else is read. The key is optional: with "using certificate c" and no further "with", the
        // inner group is false and the parse succeeds. Once "with" has been taken, "key" and an
        // expression must follow. A key therefore never occurs without a certificate.
        if (m_datagram || !ZVCommandTakeWord(x_point, "certificate") || !ParseExpression(x_point, m_certificate) ||
            (ZVCommandTakeWord(x_point, "with") &&
             (!ZVCommandTakeWord(x_point, "key") || !ParseExpression(x_point, m_key))))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorAccept, x_point);
            return kZVParseStatusError;
        }
    }
    return kZVParseStatusNormal;
}

// Port and message are needed by every form and are evaluated first. The form is then chosen in a
// fixed order: secure, datagram, plain with a certificate, plain.
void ZVAccept::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    uint32_t t_port;
    ZVAutoRelease<ZVNameRef> t_message;
    if (!x_context.EvalExprAsUInt(m_port, kZVExecErrorAccept, t_port))
        return;
    // The check must come before the casts to uint16_t below, which would otherwise wrap: 65536
    // would become port 0 and 65537 port 1. The value 65535 still passes.
    if (t_port > 65535)
    {
        x_context.Throw(kZVExecErrorAccept);
        return;
    }
    if (!x_context.EvalExprAsName(m_message, kZVExecErrorAccept, t_message.Out()))
        return;
    if (m_secure)
    {
        // Without a certificate the listener could only hand out plain connections: it is refused.
        if (m_certificate == nullptr)
        {
            x_context.ClearResult();
            x_context.SetItToEmpty();
            x_context.SetResultNativeString("can't accept secure connections: no server certificate is configured");
            return;
        }
        std::string t_certificate, t_key;
        if (!EvalPath(x_context, m_certificate, t_certificate) ||
            (m_key != nullptr && !EvalPath(x_context, m_key, t_key)))
            return;
        // What is passed on is whether the script explicitly said "with verification". Without a
        // key expression, t_key goes along as an empty string.
        ZVNetworkExecAcceptSecureConnectionsOnPort(x_context, uint16_t(t_port), t_message.Get(), m_verify_asked,
                                                  t_certificate, t_key);
        return;
    }
    if (m_datagram)
    {
        ZVNetworkExecAcceptDatagramConnectionsOnPort(x_context, uint16_t(t_port), t_message.Get());
        return;
    }
    if (m_certificate != nullptr)
    {
        std::string t_certificate, t_key;
        if (!EvalPath(x_context, m_certificate, t_certificate) ||
            (m_key != nullptr && !EvalPath(x_context, m_key, t_key)))
            return;
        ZVNetworkExecAcceptConnectionsWithCertificate(x_context, uint16_t(t_port), t_message.Get(), t_certificate,
                                                      t_key);
        return;
    }
    ZVNetworkExecAcceptConnectionsOnPort(x_context, uint16_t(t_port), t_message.Get());
}

// ---- encrypt and decrypt.

namespace
{

constexpr uint16_t kZVParseErrorEncryptUsing = 460;
constexpr uint16_t kZVParseErrorEncryptWith = 461;
constexpr uint16_t kZVParseErrorEncryptBit = 462;
constexpr uint16_t kZVParseErrorEncryptSource = 463;
constexpr uint16_t kZVParseErrorEncryptCipher = 464;
constexpr uint16_t kZVParseErrorEncryptKey = 465;
constexpr uint16_t kZVParseErrorEncryptSalt = 466;
constexpr uint16_t kZVParseErrorEncryptIv = 467;
constexpr uint16_t kZVParseErrorEncryptBits = 468;
constexpr uint16_t kZVParseErrorEncryptWord = 469;
constexpr uint32_t kZVExecErrorEncrypt = 368;
constexpr uint32_t kZVExecErrorEncryptSource = 471;
constexpr uint32_t kZVExecErrorNoMemory = 1;

// Yields the text of an expression as native bytes. A null expression counts as success with no
// bytes, so Exec can pass optional parts such as salt, iv or passphrase without testing them
// first.
bool TextBytes(ZVExecContext &x_context, ZVExpression *p_expression, uint32_t p_error, std::string &r_bytes)
{
    r_bytes.clear();
    if (p_expression == nullptr)
        return true;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!x_context.EvalExprAsString(p_expression, p_error, t_text.Out()))
        return false;
    char_t *t_chars = nullptr;
    uint32_t t_count = 0;
    if (!ZVStringConvertToNative(t_text.Get(), t_chars, t_count))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    // The count is given explicitly, so zero bytes inside keys or encrypted data are kept instead
    // of ending the string.
    r_bytes.assign(reinterpret_cast<const char *>(t_chars), t_count);
    ZVMemoryDeallocate(t_chars);
    return true;
}

} // namespace

ZVEncrypt::~ZVEncrypt()
{
    delete m_source;
    delete m_cipher;
    delete m_secret;
    delete m_salt;
    delete m_iv;
    delete m_bits;
    delete m_passphrase;
}

// Handles two syntaxes that part after "using". With "rsa" a public or private key follows, and
// perhaps a passphrase. Otherwise a cipher expression is followed by a password or key, then
// optional salt, iv and key size.
ZVParseStatus ZVEncrypt::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ParseExpression(x_point, m_source))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorEncryptSource, x_point);
        return kZVParseStatusError;
    }
    if (!ZVCommandTakeWord(x_point, "using"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorEncryptUsing, x_point);
        return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "rsa"))
    {
        m_rsa = true;
        if (!ZVCommandTakeWord(x_point, "with"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorEncryptWith, x_point);
            return kZVParseStatusError;
        }
        // m_public is set for "public" alone; "private" is checked and consumed but leaves the
        // flag as it was. Any other word is an error, so the kind of key must be spelled out.
        if (ZVCommandTakeWord(x_point, "public"))
            m_public = true;
        else if (!ZVCommandTakeWord(x_point, "private"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorEncryptWord, x_point);
            return kZVParseStatusError;
        }
        if (!ZVCommandTakeWord(x_point, "key") || !ParseExpression(x_point, m_secret))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorEncryptKey, x_point);
            return kZVParseStatusError;
        }
        if (ZVCommandTakeWord(x_point, "and"))
            if (!ZVCommandTakeWord(x_point, "passphrase") || !ParseExpression(x_point, m_passphrase))
            {
                g_parse_errors.AddAtPoint(kZVParseErrorEncryptWord, x_point);
                return kZVParseStatusError;
            }
        // The cipher, salt, iv and bits members stay null on this path, which is why Exec tests
        // m_rsa before it touches them.
        return kZVParseStatusNormal;
    }
    if (!ParseExpression(x_point, m_cipher))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorEncryptCipher, x_point);
        return kZVParseStatusError;
    }
    if (!ZVCommandTakeWord(x_point, "with"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorEncryptWith, x_point);
        return kZVParseStatusError;
    }
    // The word "password" may be left out: "with x" and "with password x" mean the same. Only
    // "key" makes the secret a raw key, so its absence later asks for password handling.
    if (ZVCommandTakeWord(x_point, "key"))
        m_key = true;
    else
        ZVCommandTakeWord(x_point, "password");
    if (!ParseExpression(x_point, m_secret))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorEncryptKey, x_point);
        return kZVParseStatusError;
    }
    while (ZVCommandTakeWord(x_point, "and"))
    {
        // Salt is taken only with a password, once, and before any iv. So "and salt s and iv v"
        // parses, while "and iv v and salt s" fails on the second "and", as does a salt after
        // "with key" or a repeated iv.
        if (!m_key && m_salt == nullptr && m_iv == nullptr && ZVCommandTakeWord(x_point, "salt"))
        {
            if (!ParseExpression(x_point, m_salt))
            {
                g_parse_errors.AddAtPoint(kZVParseErrorEncryptSalt, x_point);
                return kZVParseStatusError;
            }
        }
        else if (m_iv == nullptr && ZVCommandTakeWord(x_point, "iv"))
        {
            if (!ParseExpression(x_point, m_iv))
            {
                g_parse_errors.AddAtPoint(kZVParseErrorEncryptIv, x_point);
                return kZVParseStatusError;
            }
        }
        else
        {
            g_parse_errors.AddAtPoint(kZVParseErrorEncryptWord, x_point);
            return kZVParseStatusError;
        }
    }
    // The closing "bit" is mandatory once "at" has been read, as in "at 256 bit". Without this
    // clause m_bits stays null and the request carries a bit count of 0.
    if (ZVCommandTakeWord(x_point, "at"))
    {
        if (!ParseExpression(x_point, m_bits))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorEncryptBits, x_point);
            return kZVParseStatusError;
        }
        if (!ZVCommandTakeWord(x_point, "bit"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorEncryptBit, x_point);
            return kZVParseStatusError;
        }
    }
    return kZVParseStatusNormal;
}

// Serves both directions, with m_decrypt choosing between them. Success puts the output in it. A
// cipher or RSA failure leaves it unchanged and puts a text in the result, while evaluation
// errors, a key size out of range and lack of memory are errors of the context.
void ZVEncrypt::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    // Cleared before the work starts, so that a successful run does not leave a message from an
    // earlier command that could be read as a failure.
    x_context.ClearResult();
    std::string t_source, t_secret, t_output;
    if (m_rsa)
    {
        std::string t_passphrase, t_error;
        if (!TextBytes(x_context, m_secret, kZVExecErrorEncrypt, t_secret) ||
            !TextBytes(x_context, m_passphrase, kZVExecErrorEncrypt, t_passphrase) ||
            !TextBytes(x_context, m_source, kZVExecErrorEncrypt, t_source))
            return;
        // The first two arguments are both flags: encrypt rather than decrypt, then public rather
        // than private key. Swapping them would still compile.
        if (!ZVSecurityRsa(!m_decrypt, m_public, t_source, t_secret, t_passphrase, t_output, t_error))
        {
            x_context.SetResultNativeString(t_error.c_str());
            return;
        }
    }
    else
    {
        // The second flag says that the secret is a password, the opposite of m_key. The cipher
        // pointer starts null and is filled in once its text has been evaluated; the final 0 is
        // the bit count when none is given.
        ZVCipherRequest t_request{!m_decrypt, !m_key, nullptr, {}, {}, {}, 0};
        std::string t_cipher;
        if (!TextBytes(x_context, m_cipher, kZVExecErrorEncrypt, t_cipher) ||
            !TextBytes(x_context, m_secret, kZVExecErrorEncrypt, t_request.secret) ||
            (m_bits != nullptr && !x_context.EvalExprAsUInt(m_bits, kZVExecErrorEncrypt, t_request.bits)) ||
            !TextBytes(x_context, m_salt, kZVExecErrorEncrypt, t_request.salt) ||
            !TextBytes(x_context, m_iv, kZVExecErrorEncrypt, t_request.iv) ||
            !TextBytes(x_context, m_source, kZVExecErrorEncryptSource, t_source))
            return;
        // A bit count that no cipher has must not pass silently as if the data had been encrypted.
        if (t_request.bits > 65535)
        {
            x_context.Throw(kZVExecErrorEncrypt, ZVSTR("the key size must be at most 65535 bits"));
            return;
        }
        // The request borrows the characters of t_cipher, so this is set after the string has its
        // final content, and the string must stay unchanged and alive until the cipher call
        // returns.
        t_request.cipher = t_cipher.c_str();
        ZVCipherFailure t_failure = ZVSecurityCipher(t_request, t_source, t_output);
        // Lack of memory is thrown as an execution error. The remaining failures, such as those
        // caused by the script's input, are described in the result instead.
        if (t_failure == kZVCipherNoMemory)
        {
            x_context.Throw(kZVExecErrorNoMemory);
            return;
        }
        if (t_failure != kZVCipherOk)
        {
            x_context.SetResultNativeString(ZVSecurityCipherFailureText(t_failure).c_str());
            return;
        }
    }
    // The output is wrapped as data rather than text, so its bytes reach the script without any
    // character conversion.
    ZVAutoRelease<ZVDataRef> t_data;
    if (!ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(t_output.data()), uint32_t(t_output.size()),
                               t_data.Out()))
    {
        x_context.Throw(kZVExecErrorNoMemory);
        return;
    }
    x_context.SetIt(t_data.Get());
}

// ---- post.

ZVPost::~ZVPost()
{
    delete m_value;
    delete m_url;
}

ZVParseStatus ZVPost::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ParseExpression(x_point, m_value))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorPostData, x_point);
        return kZVParseStatusError;
    }
    if (!ZVCommandTakeWord(x_point, "to"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorPostTo, x_point);
        return kZVParseStatusError;
    }
    // Optional, and taken here so that the expression covers just the address: "to url x" and "to
    // x" store the same kind of node.
    ZVCommandTakeWord(x_point, "url");
    if (!ParseExpression(x_point, m_url))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorPostUrl, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVPost::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVAutoRelease<ZVStringRef> t_url;
    ZVAutoRelease<ZVValueRef> t_data;
    // The data is evaluated before the address, and as a value of whatever type it has, where the
    // address is turned into a string. Converting the data to text here could alter binary
    // content.
    if (!x_context.EvalExprAsValue(m_value, kZVExecErrorPostData, t_data.Out()) ||
        !x_context.EvalExprAsString(m_url, kZVExecErrorPostUrl, t_url.Out()))
        return;
    ZVNetworkExecPostUrl(x_context, t_data.Get(), t_url.Get());
}

// ---- load and unload.

ZVLoadUrl::~ZVLoadUrl()
{
    delete m_extension;
    delete m_target;
    delete m_message;
}

ZVParseStatus ZVLoadUrl::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // A copy of the point is used to look ahead. If "extension" follows, x_point still stands
    // before that word, and the nested statement parses from there itself.
    ZVScriptPoint t_form(x_point);
    if (ZVCommandTakeWord(t_form, "extension"))
    {
        // The casts give both branches of the conditional one common pointer type; the two classes
        // alone would not supply it.
        m_extension = m_unload ? static_cast<ZVStatement *>(new (std::nothrow) ZVUnloadExtension())
                               : static_cast<ZVStatement *>(new (std::nothrow) ZVLoadExtension());
        if (m_extension == nullptr)
            return kZVParseStatusError;
        return m_extension->Parse(x_point);
    }
    ZVCommandTakeWord(x_point, "url");
    if (!ParseExpression(x_point, m_target))
    {
        g_parse_errors.AddAtPoint(m_unload ? kZVParseErrorUnloadUrl : kZVParseErrorLoadUrl, x_point);
        return kZVParseStatusError;
    }
    // Unload takes no message, so a "with" after its target is not consumed here. For load, "with
    // message m" and "with m" are equivalent.
    if (!m_unload && ZVCommandTakeWord(x_point, "with"))
    {
        ZVCommandTakeWord(x_point, "message");
        if (!ParseExpression(x_point, m_message))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorLoadMessage, x_point);
            return kZVParseStatusError;
        }
    }
    return kZVParseStatusNormal;
}

void ZVLoadUrl::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    // In the extension form m_target was never parsed and is null, so this branch has to come
    // before the URL is evaluated.
    if (m_extension != nullptr)
    {
        m_extension->Exec(x_context);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_url, t_message;
    if (!x_context.EvalExprAsString(m_target, kZVExecErrorLoadUrl, t_url.Out()) ||
        !x_context.EvalOptionalExprAsString(m_message, kZVExecErrorLoadUrlMessage, t_message.Out()))
        return;
    if (m_unload)
        ZVNetworkExecUnloadUrl(x_context, t_url.Get());
    else
        ZVNetworkExecLoadUrl(x_context, t_url.Get(), t_message.Get() != nullptr ? t_message.Get() : kZVEmptyString);
}

// ---- secure socket.

ZVSecureSocket::~ZVSecureSocket()
{
    delete m_socket;
    delete m_host;
    delete m_certificate;
    delete m_key;
}

// Reads, for example, "socket s with verification for host h using certificate c with key k".
// Everything after the socket is optional, but the clauses must keep this order.
ZVParseStatus ZVSecureSocket::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ZVCommandTakeWord(x_point, "socket"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSecureSocketWord, x_point);
        return kZVParseStatusError;
    }
    if (!ParseExpression(x_point, m_socket))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSecureSocketExpression, x_point);
        return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "with"))
    {
        if (!ZVCommandTakeWord(x_point, "verification"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorSecureVerification, x_point);
            return kZVParseStatusError;
        }
        // Kept apart from m_verify so that Exec can pass on whether verification was requested in
        // so many words or merely not turned off.
        m_verify_said = true;
        if (ZVCommandTakeWord(x_point, "for"))
        {
            if (!ZVCommandTakeWord(x_point, "host"))
            {
                g_parse_errors.AddAtPoint(kZVParseErrorSecureForHost, x_point);
                return kZVParseStatusError;
            }
            // A host can be named only inside the "with verification" clause, so m_host stays null
            // in the other forms.
            if (!ParseExpression(x_point, m_host))
            {
                g_parse_errors.AddAtPoint(kZVParseErrorSecureHost, x_point);
                return kZVParseStatusError;
            }
        }
    }
    if (ZVCommandTakeWord(x_point, "without"))
    {
        if (!ZVCommandTakeWord(x_point, "verification"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorSecureVerification, x_point);
            return kZVParseStatusError;
        }
        m_verify = false;
    }
    if (ZVCommandTakeWord(x_point, "using"))
    {
        // Follows the same pattern as accept: "certificate" and its path are required after
        // "using", the key is optional, and a key cannot appear without a certificate.
        if (!ZVCommandTakeWord(x_point, "certificate") || !ParseExpression(x_point, m_certificate) ||
            (ZVCommandTakeWord(x_point, "with") &&
             (!ZVCommandTakeWord(x_point, "key") || !ParseExpression(x_point, m_key))))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorSecureSocketExpression, x_point);
            return kZVParseStatusError;
        }
    }
    return kZVParseStatusNormal;
}

void ZVSecureSocket::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVAutoRelease<ZVNameRef> t_socket;
    ZVAutoRelease<ZVStringRef> t_host;
    if (!x_context.EvalExprAsName(m_socket, kZVExecErrorSecureSocketName, t_socket.Out()) ||
        !x_context.EvalOptionalExprAsString(m_host, kZVExecErrorSecureSocketHost, t_host.Out()))
        return;
    std::string t_certificate, t_key;
    // Path evaluation reports the same id as the socket name, 805. The null checks are needed
    // because EvalPath, unlike TextBytes, does not treat a missing expression as empty; an absent
    // path is left as an empty string.
    if ((m_certificate != nullptr && !EvalPath(x_context, m_certificate, t_certificate, 805)) ||
        (m_key != nullptr && !EvalPath(x_context, m_key, t_key, 805)))
        return;
    ZVNetworkExecSecureSocket(x_context, t_socket.Get(), m_verify, m_verify_said, t_host.Get(), t_certificate,
                              t_key);
}

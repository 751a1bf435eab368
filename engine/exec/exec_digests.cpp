/*
 * Answers the script functions that hash data, fetch random bytes and make UUIDs. Hashing goes
 * through one helper, which asks for the security library on each call and picks the algorithm by
 * its place in the library's method table. Name-based UUIDs parse the namespace text to bytes,
 * hash it together with the name and stamp version and variant bits on the digest; random UUIDs
 * stamp the same two bytes on system random data. Failures reach the script in three ways: a
 * thrown error, an error status, or just a text in the result.
 */
#include "engine/exec/exec_digests.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/exec/security_library.h"
#include "engine/script/exec_context.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/system_random.h"

// The error ids raised here.
constexpr uint32_t kZVExecErrorUuidBadNamespace = 787;
constexpr uint32_t kZVExecErrorUuidRandomData = 789;

namespace
{

// The digest names scripts give, in the order of the library's methods.
const char *const kDigestNames[] = {"md5",     "sha-1",    "sha-224",  "sha-256",  "sha-384",
                                    "sha-512", "sha3-224", "sha3-256", "sha3-384", "sha3-512"};

// False with the result naming the library when it cannot be loaded.
bool Digest(ZVExecContext &x_context, ZVSecurityDigest p_method, const byte_t *p_bytes, size_t p_length,
            byte_t *r_digest, unsigned &r_length)
{
    // Fetched at each call rather than kept, so a missing library shows up only when a script
    // first needs a digest.
    const ZVSecurityLibrary *t_library = ZVSecurityLibraryGet();
    if (t_library == nullptr)
    {
        x_context.SetResultNativeString("error: the security library (libcrypto.so.3) could not be loaded");
        return false;
    }
    // p_method is an index into the library's method table, so the order of the ZVSecurityDigest
    // values and of that table must agree. The call answers 1 for success; any other value is a
    // failure that leaves no text in the result.
    return t_library->digest(p_bytes, p_length, r_digest, &r_length, t_library->methods[p_method](), nullptr) == 1;
}

// Either failure, of the hash or of making the data value, ends in the error status. When the hash
// fails, r_digest is not touched.
void DigestData(ZVExecContext &x_context, ZVSecurityDigest p_method, ZVDataRef p_data, ZVDataRef &r_digest)
{
    // EVP_MAX_MD_SIZE is the room for the longest digest, so one buffer serves all the methods;
    // t_length then says how many bytes count.
    byte_t t_digest[EVP_MAX_MD_SIZE];
    unsigned t_length = 0;
    if (!Digest(x_context, p_method, ZVDataGetBytePtr(p_data), ZVDataGetLength(p_data), t_digest, t_length) ||
        !ZVDataCreateWithBytes(t_digest, t_length, r_digest))
        x_context.SetStatus(kZVExecStatusError);
}

// A UUID's 16 bytes as the 36-character lower-case form.
bool FormatUuid(const byte_t p_bytes[16], ZVStringRef &r_text)
{
    // 32 hexadecimal digits, 4 hyphens and the terminating zero.
    char t_text[37];
    snprintf(t_text, sizeof(t_text), "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
             p_bytes[0], p_bytes[1], p_bytes[2], p_bytes[3], p_bytes[4], p_bytes[5], p_bytes[6], p_bytes[7],
             p_bytes[8], p_bytes[9], p_bytes[10], p_bytes[11], p_bytes[12], p_bytes[13], p_bytes[14], p_bytes[15]);
    return ZVStringCreateWithCString(t_text, r_text);
}

// The 16 bytes of the 36-character text form ("-" at 8, 13, 18 and 23, hexadecimal digits elsewhere, either
// case); false for anything else.
bool ParseUuid(ZVStringRef p_text, byte_t r_bytes[16])
{
    if (ZVStringGetLength(p_text) != 36)
        return false;
    // Counts digits, not characters, because hyphens take no place in the bytes: the character at
    // 9 is digit 8 and so opens byte 4.
    uint32_t t_count = 0;
    for (uint32_t i = 0; i < 36; i++)
    {
        unichar_t c = ZVStringGetCharAtIndex(p_text, i);
        bool t_hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (t_hyphen_place)
        {
            if (c != '-')
                return false;
            continue;
        }
        int t_nibble = c >= '0' && c <= '9'   ? c - '0'
                       : c >= 'a' && c <= 'f' ? c - 'a' + 10
                       : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                              : -1;
        if (t_nibble < 0)
            return false;
        // The first digit of a pair assigns the whole byte and the second is or-ed in, so r_bytes
        // needs no clearing beforehand. "6b" gives 0x60, then 0x6B. On a false answer the array
        // may be partly filled.
        if (t_count % 2 == 0)
            r_bytes[t_count / 2] = byte_t(t_nibble << 4);
        else
            r_bytes[t_count / 2] |= byte_t(t_nibble);
        t_count++;
    }
    return true;
}

// Name-based UUIDs: the hash of the namespace's bytes (network order, as the text reads) and the name's native
// bytes, version and variant set.
void NameUuid(ZVExecContext &x_context, ZVSecurityDigest p_method, uint8_t p_version, ZVStringRef p_namespace,
              ZVStringRef p_name, ZVStringRef &r_uuid)
{
    byte_t t_namespace[16];
    // The namespace is checked before anything is encoded or hashed, so a malformed one raises its
    // own error whether or not the library can be loaded.
    if (!ParseUuid(p_namespace, t_namespace))
    {
        x_context.Throw(kZVExecErrorUuidBadNamespace, p_namespace);
        return;
    }
    ZVAutoRelease<ZVDataRef> t_name;
    if (!ZVStringEncode(p_name, kZVStringEncodingNative, false, t_name.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    size_t t_name_length = ZVDataGetLength(t_name.Get());
    // The namespace has to come first: the same bytes in another order would give a different
    // UUID.
    std::basic_string<byte_t> t_input(t_namespace, 16);
    t_input.append(ZVDataGetBytePtr(t_name.Get()), t_name_length);
    byte_t t_digest[EVP_MAX_MD_SIZE];
    unsigned t_length = 0;
    if (!Digest(x_context, p_method, t_input.data(), t_input.size(), t_digest, t_length))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // The version replaces the high half of byte 6 and the variant the top two bits of byte 8.
    // With version 3, 0xA7 becomes 0x37; 0xF1 in byte 8 becomes 0xB1. FormatUuid takes the first
    // 16 bytes, so the last 4 of a 20-byte SHA-1 digest are dropped.
    t_digest[6] = byte_t((t_digest[6] & 0x0F) | (p_version << 4));
    t_digest[8] = byte_t((t_digest[8] & 0x3F) | 0x80);
    if (!FormatUuid(t_digest, r_uuid))
        x_context.SetStatus(kZVExecStatusError);
}

} // namespace

void ZVSecurityEvalMd5Digest(ZVExecContext &x_context, ZVDataRef p_data, ZVDataRef &r_digest)
{
    DigestData(x_context, kZVSecurityDigestMd5, p_data, r_digest);
}

void ZVSecurityEvalSha1Digest(ZVExecContext &x_context, ZVDataRef p_data, ZVDataRef &r_digest)
{
    DigestData(x_context, kZVSecurityDigestSha1, p_data, r_digest);
}

void ZVSecurityEvalMessageDigest(ZVExecContext &x_context, ZVDataRef p_data, ZVNameRef p_type, ZVDataRef &r_digest)
{
    ZVStringRef t_name = ZVNameGetString(p_type);
    // The position of the matching name is cast straight to the digest method, so a new name must
    // go into kDigestNames at the place its enum value has.
    for (uint32_t i = 0; i < sizeof(kDigestNames) / sizeof(kDigestNames[0]); i++)
        if (ZVStringIsEqualToCString(t_name, kDigestNames[i], kZVStringOptionCaseless))
        {
            DigestData(x_context, ZVSecurityDigest(i), p_data, r_digest);
            return;
        }
    x_context.Throw(kZVExecErrorDigestType, t_name);
}

void ZVSecurityEvalRandomBytes(ZVExecContext &x_context, uint32_t p_count, ZVDataRef &r_bytes)
{
    if (!ZVSRandomData(p_count, r_bytes))
    {
        // The failure is told in the result only: the pending error is dropped and empty data
        // stands in for the bytes, so the script runs on.
        ZVErrorReset();
        x_context.SetResultNativeString("error: could not get random bytes");
        r_bytes = ZVValueRetain(kZVEmptyData);
        return;
    }
    x_context.ClearResult();
}

void ZVEngineEvalRandomUuid(ZVExecContext &x_context, ZVStringRef &r_uuid)
{
    ZVAutoRelease<ZVDataRef> t_random;
    if (!ZVSRandomData(16, t_random.Out()))
    {
        // Unlike random bytes, a UUID has no usable empty form, so here the failure is thrown. The
        // lower-level error is cleared first.
        ZVErrorReset();
        x_context.Throw(kZVExecErrorUuidRandomData);
        return;
    }
    byte_t t_bytes[16];
    // Copied out because the two stamped bytes are changed in place, which must not be done to the
    // data value's own bytes.
    memcpy(t_bytes, ZVDataGetBytePtr(t_random.Get()), 16);
    // Version 4, the random kind, in the high half of byte 6; the variant goes into byte 8 as in
    // NameUuid.
    t_bytes[6] = byte_t((t_bytes[6] & 0x0F) | 0x40);
    t_bytes[8] = byte_t((t_bytes[8] & 0x3F) | 0x80);
    if (!FormatUuid(t_bytes, r_uuid))
        x_context.SetStatus(kZVExecStatusError);
}

void ZVEngineEvalMd5Uuid(ZVExecContext &x_context, ZVStringRef p_namespace, ZVStringRef p_name, ZVStringRef &r_uuid)
{
    // The version number has to match the hash: 3 stands for MD5, 5 for SHA-1.
    NameUuid(x_context, kZVSecurityDigestMd5, 3, p_namespace, p_name, r_uuid);
}

void ZVEngineEvalSha1Uuid(ZVExecContext &x_context, ZVStringRef p_namespace, ZVStringRef p_name, ZVStringRef &r_uuid)
{
    NameUuid(x_context, kZVSecurityDigestSha1, 5, p_namespace, p_name, r_uuid);
}

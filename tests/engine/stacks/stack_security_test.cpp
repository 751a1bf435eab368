/*
 * Checks the digests, ciphers, key handling and scrambling behind stack passwords. Small helpers
 * turn digests into hex text so that they can be compared with known values. The cipher test takes
 * the whole-buffer result as its reference and holds the block form and the decryption against it.
 * The key scopes and the derived constant are state outside any object, so their tests leave it as
 * they found it. Data and strings made here are released by the test that made them.
 */
#include "engine/stacks/stack_security.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/stacks/name_constants.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string.h"

namespace
{
// The high half of each byte comes first, so 0xda gives "da". Hex text also makes zero bytes
// visible when a comparison fails.
std::string Hex(const byte_t *p_bytes, size_t p_count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string t_text;
    for (size_t i = 0; i < p_count; i++)
    {
        t_text += kDigits[p_bytes[i] >> 4];
        t_text += kDigits[p_bytes[i] & 15];
    }
    return t_text;
}

// For an empty text the loop does not run at all, so the result is the digest of Init followed
// directly by Finish.
std::string Sha1(const std::string &p_text)
{
    ZVSha1Context t_context;
    ZVSha1Init(t_context);
    // Fed in uneven pieces, so that the block buffering is exercised.
    for (size_t i = 0; i < p_text.size(); i += 7)
        ZVSha1Update(t_context, p_text.data() + i, std::min<size_t>(7, p_text.size() - i));
    byte_t t_digest[20];
    ZVSha1Finish(t_context, t_digest);
    return Hex(t_digest, 20);
}

std::string Md2(const std::string &p_text)
{
    byte_t t_digest[16];
    ZVMd2Digest(reinterpret_cast<const byte_t *>(p_text.data()), uint32_t(p_text.size()), t_digest);
    return Hex(t_digest, 16);
}

// The caller owns the returned reference and must release it. The check is an EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
ZVDataRef Key(const char *p_text)
{
    ZVDataRef t_key = nullptr;
    EXPECT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(p_text), uint32_t(strlen(p_text)), t_key));
    return t_key;
}
} // namespace

TEST(StackSecurityTest, Sha1AndMd2GiveTheStandardDigests)
{
    EXPECT_EQ(Sha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // This text is 56 bytes long. With the padding byte and the 8-byte length it needs 65, one
    // more than a 64-byte block, so Finish has to process a second block.
    EXPECT_EQ(Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(Md2(""), "8350e5a3e24c153df2275c9f80692773");
    EXPECT_EQ(Md2("abc"), "da853b0d3f88d99b30283a69e6ded6bb");
    EXPECT_EQ(Md2("message digest"), "ab4f496bfb2a530b219ff33031fe06b0");
    // Eighty characters fill exactly five 16-byte blocks. MD2 pads even then, so a complete block
    // of padding must follow.
    EXPECT_EQ(Md2("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "d5976f79d83d3a0dc9806c3c66f3efd8");
}

TEST(StackSecurityTest, PasswordDigestFoldsMd2AndNeverHoldsAZero)
{
    // Eight digest characters and the terminating zero.
    char t_digest[9];
    ZVStackPasswordDigest(reinterpret_cast<const byte_t *>("abc"), 3, t_digest);
    // MD2("abc") = da 85 3b 0d 3f 88 d9 9b 30 28 3a 69 e6 de d6 bb, folded pairwise.
    const uint8_t kFolded[8] = {0xda ^ 0x85, 0x3b ^ 0x0d, 0x3f ^ 0x88, 0xd9 ^ 0x9b,
                                0x30 ^ 0x28, 0x3a ^ 0x69, 0xe6 ^ 0xde, 0xd6 ^ 0xbb};
    // The 16 bytes of MD2 shrink to 8 by XOR of neighbours; the first pair, 0xda ^ 0x85, gives
    // 0x5f.
    EXPECT_EQ(memcmp(t_digest, kFolded, 8), 0);
    EXPECT_EQ(t_digest[8], 0);
    // Two equal neighbours fold to zero, which would end the digest early when it is read as a C
    // string. 5000 passwords give 40000 folded bytes, where about 156 zeros would be expected by
    // chance, so strlen would expose a digest that let them through.
    for (uint32_t i = 0; i < 5000; i++)
    {
        std::string t_password = "pw" + std::to_string(i);
        ZVStackPasswordDigest(reinterpret_cast<const byte_t *>(t_password.data()), uint32_t(t_password.size()),
                              t_digest);
        ASSERT_EQ(strlen(t_digest), 8u) << t_password;
    }
}

TEST(StackSecurityTest, OlderDerivationsGiveEightLowerCaseLetters)
{
    char t_key[9], t_alt[9];
    ZVStackPasswordDeriveKey(reinterpret_cast<const byte_t *>("pass"), 4, "owner", t_key);
    ZVStackPasswordDeriveKeyAlt(reinterpret_cast<const byte_t *>("pass"), 4, "owner", t_alt);
    for (const char *t_text : {t_key, t_alt})
    {
        // The length is asserted before the letters are looked at, so the loop below stays inside
        // the text.
        ASSERT_EQ(strlen(t_text), 8u);
        for (uint32_t i = 0; i < 8; i++)
            EXPECT_TRUE(t_text[i] >= 'a' && t_text[i] <= 'z');
    }
    // Both derivations get the same password and name; if they agreed, one would be calling or
    // copying the other.
    EXPECT_NE(std::string(t_key), std::string(t_alt));
}

TEST(StackSecurityTest, CipherFormsAreExactInversesAndAgreeWithEachOther)
{
    // The pattern wraps at a byte: index 36 gives 255 and index 37 gives 262, stored as 6.
    std::vector<byte_t> t_plain(1000);
    for (size_t i = 0; i < t_plain.size(); i++)
        t_plain[i] = byte_t(i * 7 + 3);
    // A null key is a valid case as well and gets the same checks. The other two keys are made in
    // the list itself, so the end of the loop body releases them.
    for (ZVDataRef t_key : {ZVDataRef(nullptr), Key("k"), Key("a much longer key of many bytes")})
    {
        byte_t *t_whole = nullptr;
        ASSERT_TRUE(ZVStackCipherEncrypt(t_plain.data(), uint32_t(t_plain.size()), t_key, t_whole));
        EXPECT_NE(memcmp(t_whole, t_plain.data(), t_plain.size()), 0);

        // The block form, flushed in uneven steps, gives the same bytes.
        std::vector<byte_t> t_blocks = t_plain;
        uint64_t t_position = 0;
        uint32_t t_done = 0;
        // Each step is the number of bytes offered from t_done, not an advance. The call returns
        // how many of them are finished; the rest are offered again next time. The offers of 50
        // and 81 return 0, so both start at offset 0 and must leave the bytes as they were, or the
        // final comparison fails.
        for (uint32_t t_step : {50u, 81u, 200u, 300u})
        {
            uint32_t t_ready = ZVStackCipherEncryptBlocks(t_position, t_key, t_blocks.data() + t_done, t_step, false);
            if (t_step <= 81)
            {
                EXPECT_EQ(t_ready, 0u);
            }
            t_done += t_ready;
        }
        uint32_t t_rest = uint32_t(t_plain.size()) - t_done;
        // The last argument marks the end of the data, so the remainder is finished even if it is
        // not a whole block.
        EXPECT_EQ(ZVStackCipherEncryptBlocks(t_position, t_key, t_blocks.data() + t_done, t_rest, true), t_rest);
        EXPECT_EQ(memcmp(t_blocks.data(), t_whole, t_plain.size()), 0);

        // A prefix deciphers the same with a byte more after it.
        std::vector<byte_t> t_back(t_whole, t_whole + t_plain.size());
        ZVStackCipherDecrypt(t_back.data(), t_key, 501);
        EXPECT_EQ(memcmp(t_back.data(), t_plain.data(), 501), 0);
        ZVMemoryDeallocate(t_whole);
        if (t_key != nullptr)
            ZVValueRelease(t_key);
    }
}

// Scopes nest like a stack: each destructor brings back the key that was current before it. The
// comparisons are by reference, so the getter must return the very object passed in. The keys are
// released only after both scopes have ended.
TEST(StackSecurityTest, KeyScopesRestoreThePreviousKey)
{
    ZVDataRef t_outer = Key("outer");
    ZVDataRef t_inner = Key("inner");
    EXPECT_FALSE(ZVStackSecurityHasKey());
    {
        ZVStackSecurityKeyScope t_first(t_outer);
        {
            ZVStackSecurityKeyScope t_second(t_inner);
            EXPECT_EQ(ZVStackSecurityGetKey(), t_inner);
        }
        EXPECT_EQ(ZVStackSecurityGetKey(), t_outer);
    }
    EXPECT_FALSE(ZVStackSecurityHasKey());
    ZVValueRelease(t_outer);
    ZVValueRelease(t_inner);
}

TEST(StackSecurityTest, ScrambledStringsKeepTheirLengthAndCanBeRestored)
{
    ZVStringRef t_scrambled = nullptr;
    ASSERT_TRUE(ZVStackSecurityScrambleString(ZVSTR("hello world"), t_scrambled));
    char *t_text = nullptr;
    ASSERT_TRUE(ZVStringConvertToCString(t_scrambled, t_text));
    EXPECT_EQ(ZVStringGetLength(t_scrambled), 11u);
    EXPECT_STRNE(t_text, "hello world");
    ZVMemoryDeallocate(t_text);
    ZVValueRelease(t_scrambled);

    // The buffer is an array and not a pointer to a literal, because both calls change the text in
    // place.
    char t_buffer[] = "plain text";
    ZVStackCipherEncryptString(t_buffer);
    ZVStackCipherDecryptString(t_buffer);
    EXPECT_STREQ(t_buffer, "plain text");
}

TEST(StackSecurityTest, DerivedPasswordFollowsItsSetting)
{
    // The name constants are created before the first derivation and released after the last.
    ASSERT_TRUE(ZVNameConstantTableCreate());
    EXPECT_EQ(ZVStackSecurityGetDerivedConstant(), kZVStackSecurityDefaultDerivedConstant);
    ZVDataRef t_default = nullptr, t_again = nullptr, t_other = nullptr;
    ASSERT_TRUE(ZVStackSecurityDerivePassword(t_default));
    ASSERT_TRUE(ZVStackSecurityDerivePassword(t_again));
    ZVStackSecuritySetDerivedConstant(12345);
    ASSERT_TRUE(ZVStackSecurityDerivePassword(t_other));
    // The constant is shared, so it goes back to its default before the results are compared.
    ZVStackSecuritySetDerivedConstant(kZVStackSecurityDefaultDerivedConstant);
    EXPECT_EQ(ZVDataGetLength(t_default), 20u);
    EXPECT_EQ(memcmp(ZVDataGetBytePtr(t_default), ZVDataGetBytePtr(t_again), 20), 0);
    EXPECT_NE(memcmp(ZVDataGetBytePtr(t_default), ZVDataGetBytePtr(t_other), 20), 0);
    for (ZVDataRef t_data : {t_default, t_again, t_other})
        ZVValueRelease(t_data);
    ZVNameConstantTableRelease();
}

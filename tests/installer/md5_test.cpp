// The capsule's MD5 against the RFC 1321 test suite, fed whole and in uneven pieces, and peeked mid-way.
#include "installer/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The high half of each byte comes first, so 0xD4 gives "d4". MD5's 16 bytes become 32 characters.
std::string Hex(const uint8_t *p_digest)
{
    static const char s_digits[] = "0123456789abcdef";
    std::string t_text;
    for (size_t i = 0; i < kZVMd5DigestSize; i++)
    {
        t_text.push_back(s_digits[p_digest[i] >> 4]);
        t_text.push_back(s_digits[p_digest[i] & 15]);
    }
    return t_text;
}

// The last piece is cut to what is left of the text, and an empty text makes no update call at
// all. The piece size must not be 0, or the loop would not end.
std::string Digest(const std::string &p_text, size_t p_piece)
{
    ZVMd5 t_md5;
    ZVMd5Init(t_md5);
    for (size_t i = 0; i < p_text.size(); i += p_piece)
        ZVMd5Update(t_md5, p_text.data() + i, std::min(p_piece, p_text.size() - i));
    uint8_t t_digest[kZVMd5DigestSize];
    ZVMd5Peek(t_md5, t_digest);
    return Hex(t_digest);
}
} // namespace

TEST(Md5Test, MatchesTheStandardVectorsWhateverThePieces)
{
    const struct
    {
        std::string text;
        const char *digest;
    } kCases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // MD5 works on blocks of 64 bytes. Pieces of 1 and 7 leave blocks partly filled between calls,
    // 64 hits the block size exactly, and 1000 passes each text in one call. In the 80-character
    // text the tenth piece of 7 runs across the block boundary, from byte 63 to 70.
    for (const auto &t_case : kCases)
        for (size_t t_piece : {size_t(1), size_t(7), size_t(64), size_t(1000)})
            EXPECT_EQ(Digest(t_case.text, t_piece), t_case.digest) << t_case.text << " in pieces of " << t_piece;
}

// The first peek finishes a digest for "message ". If that padding went into the running state,
// the final digest could not match the one for "message digest".
TEST(Md5Test, PeekingLeavesTheRunningStateAsItWas)
{
    ZVMd5 t_md5;
    ZVMd5Init(t_md5);
    ZVMd5Update(t_md5, "message ", 8);
    uint8_t t_digest[kZVMd5DigestSize];
    ZVMd5Peek(t_md5, t_digest);
    ZVMd5Update(t_md5, "digest", 6);
    ZVMd5Peek(t_md5, t_digest);
    EXPECT_EQ(Hex(t_digest), "f96b697d7cb7938d525a2f31aaf161d0");
}

#include "installer/md5.h"

#include <cstring>

namespace
{
constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr uint8_t kShifts[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21,
    6, 10, 15, 21, 6, 10, 15, 21,
};

uint32_t RotateLeft(uint32_t p_value, uint32_t p_count)
{
    return (p_value << p_count) | (p_value >> (32 - p_count));
}

void Transform(uint32_t x_state[4], const uint8_t p_block[64])
{
    uint32_t t_words[16];
    for (uint32_t i = 0; i < 16; i++)
        t_words[i] = uint32_t(p_block[i * 4]) | uint32_t(p_block[i * 4 + 1]) << 8 | uint32_t(p_block[i * 4 + 2]) << 16 |
                     uint32_t(p_block[i * 4 + 3]) << 24;
    uint32_t a = x_state[0], b = x_state[1], c = x_state[2], d = x_state[3];
    for (uint32_t i = 0; i < 64; i++)
    {
        uint32_t f, g;
        if (i < 16)
            f = (b & c) | (~b & d), g = i;
        else if (i < 32)
            f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
        else if (i < 48)
            f = b ^ c ^ d, g = (3 * i + 5) % 16;
        else
            f = c ^ (b | ~d), g = (7 * i) % 16;
        uint32_t t_next = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + kSines[i] + t_words[g], kShifts[i]);
        a = t_next;
    }
    x_state[0] += a;
    x_state[1] += b;
    x_state[2] += c;
    x_state[3] += d;
}
} // namespace

void ZVMd5Init(ZVMd5 &r_md5)
{
    r_md5.state[0] = 0x67452301;
    r_md5.state[1] = 0xefcdab89;
    r_md5.state[2] = 0x98badcfe;
    r_md5.state[3] = 0x10325476;
    r_md5.length = 0;
}

void ZVMd5Update(ZVMd5 &x_md5, const void *p_bytes, size_t p_count)
{
    const uint8_t *t_bytes = static_cast<const uint8_t *>(p_bytes);
    size_t t_used = size_t(x_md5.length % 64);
    x_md5.length += p_count;
    if (t_used != 0)
    {
        size_t t_take = p_count < 64 - t_used ? p_count : 64 - t_used;
        std::memcpy(x_md5.block + t_used, t_bytes, t_take);
        t_bytes += t_take;
        p_count -= t_take;
        if (t_used + t_take < 64)
            return;
        Transform(x_md5.state, x_md5.block);
    }
    for (; p_count >= 64; t_bytes += 64, p_count -= 64)
        Transform(x_md5.state, t_bytes);
    if (p_count != 0)
        std::memcpy(x_md5.block, t_bytes, p_count);
}

void ZVMd5Peek(const ZVMd5 &p_md5, uint8_t r_digest[kZVMd5DigestSize])
{
    ZVMd5 t_copy = p_md5;
    uint64_t t_bits = p_md5.length * 8;
    static const uint8_t s_padding[64] = {0x80};
    size_t t_used = size_t(p_md5.length % 64);
    ZVMd5Update(t_copy, s_padding, t_used < 56 ? 56 - t_used : 120 - t_used);
    uint8_t t_length[8];
    for (uint32_t i = 0; i < 8; i++)
        t_length[i] = uint8_t(t_bits >> (8 * i));
    ZVMd5Update(t_copy, t_length, 8);
    for (uint32_t i = 0; i < 4; i++)
        for (uint32_t j = 0; j < 4; j++)
            r_digest[i * 4 + j] = uint8_t(t_copy.state[i] >> (8 * j));
}

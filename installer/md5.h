// MD5 (RFC 1321) for the capsule's checksum. The installer's own: checking a capsule at start-up then
// costs no start-up of the crypto library.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZVMd5
{
    uint32_t state[4];
    uint64_t length; // bytes so far
    uint8_t block[64];
};

constexpr size_t kZVMd5DigestSize = 16;

void ZVMd5Init(ZVMd5 &r_md5);
void ZVMd5Update(ZVMd5 &x_md5, const void *p_bytes, size_t p_count);
// The digest of what came so far; the running state is left as it was, so more may follow.
void ZVMd5Peek(const ZVMd5 &p_md5, uint8_t r_digest[kZVMd5DigestSize]);

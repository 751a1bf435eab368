// Capsules made with the builder's writer, and an independent decoding of a stored capsule (unchain by
// hand, raw inflate with zlib) to check the reader against.
#pragma once

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "installer/project_capsule.h"

using Bytes = std::vector<uint8_t>;

inline Bytes TextBytes(const std::string &p_text)
{
    return Bytes(p_text.begin(), p_text.end());
}

// Bytes that deflate cannot shrink, so that a section spans many raw pulls.
inline Bytes NoiseBytes(size_t p_length, uint32_t p_seed)
{
    Bytes t_bytes(p_length);
    uint32_t t_state = p_seed * 2654435761u + 1;
    for (size_t i = 0; i < p_length; i++)
    {
        t_state ^= t_state << 13;
        t_state ^= t_state >> 17;
        t_state ^= t_state << 5;
        t_bytes[i] = uint8_t(t_state);
    }
    return t_bytes;
}

struct CapsuleSection
{
    uint32_t kind;
    Bytes data;
    bool long_header = false;
};

// A whole capsule; the checksum kind with empty data stands for "the digest of everything before".
inline Bytes MakeCapsule(const std::vector<CapsuleSection> &p_sections, int p_level = 6)
{
    ZVCapsuleWriter *t_writer;
    EXPECT_TRUE(ZVCapsuleWriterCreate(p_level, t_writer));
    for (const CapsuleSection &t_section : p_sections)
    {
        if (t_section.kind == kZVCapsuleSectionChecksum && t_section.data.empty())
            EXPECT_TRUE(ZVCapsuleWriterAddChecksum(t_writer));
        else if (t_section.long_header)
            EXPECT_TRUE(ZVCapsuleWriterAddSectionLongHeader(t_writer, t_section.kind, t_section.data.data(),
                                                            uint32_t(t_section.data.size())));
        else
            EXPECT_TRUE(ZVCapsuleWriterAddSection(t_writer, t_section.kind, t_section.data.data(),
                                                  uint32_t(t_section.data.size())));
    }
    uint8_t *t_bytes = nullptr;
    uint32_t t_length = 0;
    EXPECT_TRUE(ZVCapsuleWriterFinish(t_writer, t_bytes, t_length));
    ZVCapsuleWriterDestroy(t_writer);
    Bytes t_capsule(t_bytes, t_bytes + t_length);
    ZVMemoryDeallocate(t_bytes);
    return t_capsule;
}

// The decompressed capsule, decoded without the reader.
inline Bytes PlainCapsule(const Bytes &p_stored)
{
    Bytes t_plain_words(p_stored);
    size_t t_words = t_plain_words.size() / 4;
    for (size_t i = 0; i + 1 < t_words; i++)
        for (size_t j = 0; j < 4; j++)
            t_plain_words[i * 4 + j] = p_stored[i * 4 + j] ^ p_stored[(i + 1) * 4 + j];
    t_plain_words.resize((t_words - 1) * 4);
    z_stream t_z = {};
    EXPECT_EQ(inflateInit2(&t_z, -15), Z_OK);
    Bytes t_out;
    uint8_t t_buffer[65536];
    t_z.next_in = t_plain_words.data();
    t_z.avail_in = uInt(t_plain_words.size());
    int t_result;
    do
    {
        t_z.next_out = t_buffer;
        t_z.avail_out = sizeof(t_buffer);
        t_result = inflate(&t_z, Z_NO_FLUSH);
        t_out.insert(t_out.end(), t_buffer, t_buffer + (sizeof(t_buffer) - t_z.avail_out));
    } while (t_result == Z_OK);
    EXPECT_EQ(t_result, Z_STREAM_END);
    inflateEnd(&t_z);
    return t_out;
}

inline Bytes Md5(const uint8_t *p_bytes, size_t p_length)
{
    Bytes t_digest(16);
    unsigned int t_size = 16;
    EXPECT_EQ(EVP_Digest(p_bytes, p_length, t_digest.data(), &t_size, EVP_md5(), nullptr), 1);
    return t_digest;
}

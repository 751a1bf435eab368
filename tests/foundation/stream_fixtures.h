// Byte fixtures for the stream and pickle tests: a memory input stream over a byte vector, and the bytes a
// memory output stream was given.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/memory.h"
#include "foundation/stream.h"

typedef std::vector<uint8_t> Bytes;

// A memory input stream over a fixture that outlives it.
class Input
{
  public:
    explicit Input(Bytes p_bytes) : m_bytes(std::move(p_bytes))
    {
        EXPECT_TRUE(ZVMemoryInputStreamCreate(m_bytes.data(), m_bytes.size(), m_stream));
    }
    ~Input() { ZVValueRelease(m_stream); }
    operator ZVStreamRef() const { return m_stream; }
    size_t Left() const
    {
        size_t t_count = 0;
        EXPECT_TRUE(ZVStreamGetAvailableForRead(m_stream, t_count));
        return t_count;
    }

  private:
    Bytes m_bytes;
    ZVStreamRef m_stream = nullptr;
};

// Finishes a memory output stream and hands back what was written to it.
inline Bytes Collect(ZVStreamRef p_stream)
{
    void *t_buffer = nullptr;
    size_t t_length = 0;
    EXPECT_TRUE(ZVMemoryOutputStreamFinish(p_stream, t_buffer, t_length));
    Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
    ZVMemoryDeallocate(t_buffer);
    return t_bytes;
}

// Helpers of the text-model tests: byte records, streams and UTF-8 texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstring>

#include "engine/objects/engine_utilities.h"
#include "foundation/value.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "foundation/string.h"

namespace text_test
{
// Turns engine strings and stream output into standard containers that gtest can compare and
// print. The helpers return values, so they check with EXPECT and carry on after a failure.
typedef std::vector<uint8_t> Bytes;

inline std::string Utf8(ZVStringRef p_string)
{
    // Null and empty strings both read as "", so a test that must tell them apart has to check the
    // pointer itself.
    if (p_string == nullptr)
        return "";
    char *t_utf8 = nullptr;
    EXPECT_TRUE(ZVStringConvertToUTF8String(p_string, t_utf8));
    std::string t_text = t_utf8 != nullptr ? t_utf8 : "";
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

// The caller owns the reference returned and has to release it, which the tests do through
// ZVAutoRelease.
inline ZVStringRef Str(const char *p_utf8)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_utf8), uint32_t(strlen(p_utf8)),
                                        kZVStringEncodingUTF8, false, t_string));
    return t_string;
}

// Writes through the callback into memory and answers the bytes.
template <typename F> Bytes Written(F p_write)
{
    ZVAutoRelease<ZVStreamRef> t_stream;
    EXPECT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
    EXPECT_EQ(p_write(t_stream.Get()), kZVIOStatusNormal);
    void *t_buffer = nullptr;
    size_t t_length = 0;
    EXPECT_TRUE(ZVMemoryOutputStreamFinish(t_stream.Get(), t_buffer, t_length));
    // Copied first because the finished buffer is the caller's to free.
    Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
    ZVMemoryDeallocate(t_buffer);
    return t_bytes;
}
} // namespace text_test

// Strings made from and read back as UTF-8, for the tests whose fixtures are file names, paths and text
// that must pass through the system layer unchanged.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/memory.h"
#include "foundation/string.h"

inline std::string Utf8Of(ZVStringRef p_string)
{
    char *t_bytes;
    uint32_t t_count;
    EXPECT_TRUE(ZVStringConvertToUTF8(p_string, t_bytes, t_count));
    std::string t_text(t_bytes, t_count);
    ZVMemoryDeallocate(t_bytes);
    return t_text;
}

inline ZVStringRef MakeUtf8String(const std::string &p_text)
{
    ZVStringRef t_string;
    EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_text.data()), uint32_t(p_text.size()),
                                        kZVStringEncodingUTF8, false, t_string));
    return t_string;
}

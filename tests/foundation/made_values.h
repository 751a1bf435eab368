// Names and numbers made for the value tests; the caller owns the reference, and a failure to make one
// fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "foundation/name.h"
#include "foundation/number.h"

inline ZVNameRef Name(const char *p_text)
{
    ZVNameRef t_name = nullptr;
    EXPECT_TRUE(ZVNameCreateWithNativeChars(p_text, uint32_t(strlen(p_text)), t_name));
    return t_name;
}

inline ZVNumberRef Integer(int32_t p_value)
{
    ZVNumberRef t_number = nullptr;
    EXPECT_TRUE(ZVNumberCreateWithInteger(p_value, t_number));
    return t_number;
}

inline ZVNumberRef Real(double p_value)
{
    ZVNumberRef t_number = nullptr;
    EXPECT_TRUE(ZVNumberCreateWithReal(p_value, t_number));
    return t_number;
}

// The number record. Foundation-internal.
#pragma once

#include "foundation/number.h"
#include "foundation/value_private.h"

// Header flags bit 0: the payload is a double; clear, it is the signed 32-bit integer.
constexpr uint32_t kZVNumberFlagReal = 1u << 0;

struct __ZVNumber : __ZVValue
{
    union
    {
        int32_t integer;
        double real;
    };
};

bool ZVNumberInitialize();
void ZVNumberFinalize();

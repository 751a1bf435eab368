// The data record. Foundation-internal.
#pragma once

#include "foundation/data.h"
#include "foundation/value_private.h"

constexpr uint32_t kZVDataFlagMutable = 1u << 0;
// Only a mutable value is ever indirect; its target is immutable and may be shared.
constexpr uint32_t kZVDataFlagIndirect = 1u << 1;

struct __ZVData : __ZVValue
{
    // While indirect, the value holding the contents (retained) stands in place of the length.
    union
    {
        uint32_t length;
        __ZVData *target;
    };
    // Size of the block of a mutable value; 0 for an immutable one, whose block is exactly length bytes.
    uint32_t capacity;
    byte_t *bytes;
};

// The capacity a mutable value of n bytes gets: n in 64-byte steps, then the next power of two below
// 8 MiB and an eighth more in whole MiB above; false when that does not fit 32 bits.
bool ZVDataCapacityForLength(uint32_t p_length, uint32_t &r_capacity);

bool ZVDataInitialize();
void ZVDataFinalize();

// The index set record. Foundation-internal.
#pragma once

#include "foundation/set.h"
#include "foundation/value_private.h"

constexpr uint32_t kZVSetFlagMutable = 1u << 0;

struct __ZVSet : __ZVValue
{
    // Bit b of limb j holds index 32j + b. Limbs above the highest member may be zero.
    uint32_t *limbs;
    uint32_t limb_count;
};

bool ZVSetInitialize();
void ZVSetFinalize();

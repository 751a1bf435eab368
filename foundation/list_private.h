// The string list record. Foundation-internal.
#pragma once

#include "foundation/list.h"
#include "foundation/value_private.h"

constexpr uint32_t kZVListFlagMutable = 1u << 0;

struct __ZVList : __ZVValue
{
    ZVStringRef delimiter;
    // The joined elements, a mutable string; null until the first append.
    ZVStringRef text;
};

bool ZVListInitialize();
void ZVListFinalize();

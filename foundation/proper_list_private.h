// The proper list record. Foundation-internal.
#pragma once

#include "foundation/proper_list.h"
#include "foundation/value_private.h"

constexpr uint32_t kZVProperListFlagMutable = 1u << 0;
// Only a mutable list is ever indirect; its target is an immutable list that may be shared.
constexpr uint32_t kZVProperListFlagIndirect = 1u << 1;

struct __ZVProperList : __ZVValue
{
    // Exactly length slots, each retained; while indirect, the list holding the contents (retained).
    union
    {
        ZVValueRef *elements;
        __ZVProperList *target;
    };
    // Unused while indirect: the target's length is the list's.
    uint32_t length;
};

bool ZVProperListInitialize();
void ZVProperListFinalize();

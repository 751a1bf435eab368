// The proper list record. Foundation-internal.
#pragma once

#include "foundation/proper_list.h"
#include "foundation/value_private.h"

constexpr uint32_t kZVProperListFlagMutable = 1u << 0;
// Only a mutable list is ever indirect; its target is an immutable list that may be shared.
constexpr uint32_t kZVProperListFlagIndirect = 1u << 1;

struct __ZVProperList : __ZVValue
{
    // Capacity slots, the first length of them retained; while indirect, the list holding the contents
    // (retained).
    union
    {
        ZVValueRef *elements;
        __ZVProperList *target;
    };
    // Both unused while indirect: the target's are the list's. The capacity travels with the element array
    // wherever it moves, and is 0 exactly when there is no array.
    uint32_t length;
    uint32_t capacity;
};

bool ZVProperListInitialize();
void ZVProperListFinalize();

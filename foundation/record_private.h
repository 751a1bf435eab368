// The record value. Foundation-internal.
#pragma once

#include "foundation/record.h"
#include "foundation/value_private.h"

constexpr uint32_t kZVRecordFlagMutable = 1u << 0;

// The type (a record type info, or a named type info bound to one; retained) sits where every value that
// carries its own type keeps it.
struct __ZVRecord : __ZVTypedValue
{
    // One per field of the type, in field order, each retained.
    ZVValueRef *values;
    // Kept here so that releasing the values never depends on the type still being bound.
    uint32_t field_count;
};

// Records make nothing; the initialiser registers their value operations.
bool ZVRecordInitialize();
void ZVRecordFinalize();

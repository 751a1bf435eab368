// The foreign value record and the foreign layer's start and end. Foundation-internal.
#pragma once

#include <cstddef>

#include "foundation/foreign.h"
#include "foundation/value_private.h"

// The type info (as given to the maker, retained), then the C data inline. The record's size is a multiple
// of the strictest scalar alignment, so data placed right after it is aligned for any field.
struct alignas(alignof(std::max_align_t)) __ZVForeignValue : __ZVValue
{
    ZVTypeInfoRef type;
};

// The primitive foreign type whose libffi layout code is the given one (bool, uint8 ... pointer); null for
// void and unknown codes. Aggregate fields are typed by it.
ZVTypeInfoRef ZVForeignPrimitiveTypeInfoForLayout(ZVForeignPrimitiveType p_code);

// The primitive table (foreign_types.cpp): leaves the rows to be registered (in order) when first needed,
// and releases them.
bool ZVForeignPrimitivesDefer();
void ZVForeignPrimitivesRelease();

// Registers the primitive types and the error types; the finaliser releases them.
bool ZVForeignInitialize();
void ZVForeignFinalize();

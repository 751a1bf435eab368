// Custom values: a value whose behaviour comes from the callbacks of its custom type info, followed by as
// many payload bytes as its maker asked for. Streams, libraries and the bridges' objects are custom values.
#pragma once

#include "foundation/typeinfo.h"
#include "foundation/value.h"

// ZVValueCreateCustom (value.h) makes them: reference count 1, the type info retained, the payload zeroed.

// The value's type info, borrowed.
ZVTypeInfoRef ZVCustomValueGetTypeInfo(ZVCustomValueRef p_value);
// The first payload byte, aligned for pointers and 64-bit scalars.
void *ZVCustomValueGetContentsPtr(ZVCustomValueRef p_value);

// The callbacks of the value's type (a named type answers for the type it is bound to), or null when the
// value is not custom or its type has none; a null table or operation takes the defaults. Foundation-internal.
const ZVCustomTypeCallbacks *ZVValueGetCustomCallbacks(ZVValueRef p_value);

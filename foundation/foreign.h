// Foreign types and values: C-level data described by a foreign type info, boxed as a foundation value, and
// converted to and from the foundation type that bridges it.
//
// Sizes and layouts follow this host's C ABI: pointers, sizes, pointer-sized and natural integers and C long
// are 64-bit, and the natural float is a double.
#pragma once

#include <cstdint>

#include "foundation/typeinfo.h"
#include "foundation/value.h"

// The primitive foreign types, each the named type info "__builtin__.<name>". Made when first needed (by
// ZVForeignPrimitivesEnsure, which reading a module calls, by an accessor below, or by asking for one of their
// named types) and alive until the foundation's finalise: null before, so code that reads these directly
// ensures them first.
bool ZVForeignPrimitivesEnsure();
extern ZVTypeInfoRef kZVBoolTypeInfo;
extern ZVTypeInfoRef kZVUInt8TypeInfo;
extern ZVTypeInfoRef kZVSInt8TypeInfo;
extern ZVTypeInfoRef kZVUInt16TypeInfo;
extern ZVTypeInfoRef kZVSInt16TypeInfo;
extern ZVTypeInfoRef kZVUInt32TypeInfo;
extern ZVTypeInfoRef kZVSInt32TypeInfo;
extern ZVTypeInfoRef kZVUInt64TypeInfo;
extern ZVTypeInfoRef kZVSInt64TypeInfo;
extern ZVTypeInfoRef kZVFloatTypeInfo;
extern ZVTypeInfoRef kZVDoubleTypeInfo;
extern ZVTypeInfoRef kZVPointerTypeInfo;
extern ZVTypeInfoRef kZVUIntSizeTypeInfo;
extern ZVTypeInfoRef kZVSIntSizeTypeInfo;
extern ZVTypeInfoRef kZVUIntPtrTypeInfo;
extern ZVTypeInfoRef kZVSIntPtrTypeInfo;
extern ZVTypeInfoRef kZVNaturalUIntTypeInfo;
extern ZVTypeInfoRef kZVNaturalSIntTypeInfo;
extern ZVTypeInfoRef kZVNaturalFloatTypeInfo;
extern ZVTypeInfoRef kZVCBoolTypeInfo;
extern ZVTypeInfoRef kZVCCharTypeInfo;
extern ZVTypeInfoRef kZVCUCharTypeInfo;
extern ZVTypeInfoRef kZVCSCharTypeInfo;
extern ZVTypeInfoRef kZVCUShortTypeInfo;
extern ZVTypeInfoRef kZVCSShortTypeInfo;
extern ZVTypeInfoRef kZVCUIntTypeInfo;
extern ZVTypeInfoRef kZVCSIntTypeInfo;
extern ZVTypeInfoRef kZVCULongTypeInfo;
extern ZVTypeInfoRef kZVCSLongTypeInfo;
extern ZVTypeInfoRef kZVCULongLongTypeInfo;
extern ZVTypeInfoRef kZVCSLongLongTypeInfo;
extern ZVTypeInfoRef kZVUIntTypeInfo;
extern ZVTypeInfoRef kZVSIntTypeInfo;

// The errors of conversions: "type" holds the foreign type info and "reason" the cause; the aggregate export
// error holds "field" (1-based) and "reason".
extern ZVTypeInfoRef kZVForeignImportErrorTypeInfo;
extern ZVTypeInfoRef kZVForeignExportErrorTypeInfo;
extern ZVTypeInfoRef kZVForeignAggregateExportErrorTypeInfo;

// The accessors of the primitive types (borrowed).
// C names: a module compiled elsewhere binds a foreign type to one of these, found in the program by name.
extern "C" {
ZVTypeInfoRef ZVForeignBoolTypeInfo();
ZVTypeInfoRef ZVForeignUInt8TypeInfo();
ZVTypeInfoRef ZVForeignSInt8TypeInfo();
ZVTypeInfoRef ZVForeignUInt16TypeInfo();
ZVTypeInfoRef ZVForeignSInt16TypeInfo();
ZVTypeInfoRef ZVForeignUInt32TypeInfo();
ZVTypeInfoRef ZVForeignSInt32TypeInfo();
ZVTypeInfoRef ZVForeignUInt64TypeInfo();
ZVTypeInfoRef ZVForeignSInt64TypeInfo();
ZVTypeInfoRef ZVForeignFloatTypeInfo();
ZVTypeInfoRef ZVForeignDoubleTypeInfo();
ZVTypeInfoRef ZVForeignPointerTypeInfo();
ZVTypeInfoRef ZVForeignUIntSizeTypeInfo();
ZVTypeInfoRef ZVForeignSIntSizeTypeInfo();
ZVTypeInfoRef ZVForeignUIntPtrTypeInfo();
ZVTypeInfoRef ZVForeignSIntPtrTypeInfo();
ZVTypeInfoRef ZVForeignNaturalUIntTypeInfo();
ZVTypeInfoRef ZVForeignNaturalSIntTypeInfo();
ZVTypeInfoRef ZVForeignNaturalFloatTypeInfo();
ZVTypeInfoRef ZVForeignCBoolTypeInfo();
ZVTypeInfoRef ZVForeignCCharTypeInfo();
ZVTypeInfoRef ZVForeignCUCharTypeInfo();
ZVTypeInfoRef ZVForeignCSCharTypeInfo();
ZVTypeInfoRef ZVForeignCUShortTypeInfo();
ZVTypeInfoRef ZVForeignCSShortTypeInfo();
ZVTypeInfoRef ZVForeignCUIntTypeInfo();
ZVTypeInfoRef ZVForeignCSIntTypeInfo();
ZVTypeInfoRef ZVForeignCULongTypeInfo();
ZVTypeInfoRef ZVForeignCSLongTypeInfo();
ZVTypeInfoRef ZVForeignCULongLongTypeInfo();
ZVTypeInfoRef ZVForeignCSLongLongTypeInfo();
ZVTypeInfoRef ZVForeignUIntTypeInfo();
ZVTypeInfoRef ZVForeignSIntTypeInfo();
}

// Foreign values. The type may be a named type bound to a foreign type; the value keeps the type given.
// A new value whose data is copied in through the type's copy callback.
bool ZVForeignValueCreate(ZVTypeInfoRef p_type, const void *p_contents, ZVForeignValueRef &r_value);
// The same through the move callback: the caller's data is taken over.
bool ZVForeignValueCreateAndRelease(ZVTypeInfoRef p_type, void *p_contents, ZVForeignValueRef &r_value);
// A new value whose data the type's export callback writes from the bridge value (which is not consumed);
// fails with no error pending when the type has no export.
bool ZVForeignValueExport(ZVTypeInfoRef p_type, ZVValueRef p_value, ZVForeignValueRef &r_value);
// The inline C data, aligned for any scalar.
void *ZVForeignValueGetContentsPtr(ZVForeignValueRef p_value);

// A foreign type for a C structure, one field per character of the type string (see foreign.cpp for the
// letters). Its size is rounded up to its alignment, as a C compiler pads it. An unknown letter fails with
// no error pending.
bool ZVAggregateTypeInfo(ZVStringRef p_type_string, ZVTypeInfoRef &r_type);

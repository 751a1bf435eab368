// Execution values: the typed slot in which expression results and property values travel, and the one
// conversion routine that turns any kind of slot into any other under the running context's settings.
//
// A slot holds either one counted foundation value (the reference kinds 1 to 7, which own exactly one
// reference) or a plain machine value. Conversions report failure only through the context's status and a
// false result; they add no error line, because only the caller knows which error number applies.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "foundation/value.h"

class ZVExecContext;

// Shared by the whole engine; the numbers are part of the property tables and must not change.
enum ZVExecValueType : uint32_t
{
    kZVExecValueTypeNone = 0,
    kZVExecValueTypeValueRef = 1,
    kZVExecValueTypeBooleanRef = 2,
    kZVExecValueTypeStringRef = 3,
    kZVExecValueTypeNameRef = 4,
    kZVExecValueTypeDataRef = 5,
    kZVExecValueTypeArrayRef = 6,
    kZVExecValueTypeNumberRef = 7,
    kZVExecValueTypeUInt = 8,
    kZVExecValueTypeInt = 9,
    kZVExecValueTypeBool = 10,
    kZVExecValueTypeDouble = 11,
    kZVExecValueTypeFloat = 12,
    kZVExecValueTypeChar = 13,
    kZVExecValueTypePoint = 14,
    kZVExecValueTypeColor = 15,
    kZVExecValueTypeRectangle = 16,
};

// The storage comes first, so that a slot's address is its storage's address.
struct ZVExecValue
{
    union
    {
        ZVValueRef valueref_value;
        ZVBooleanRef booleanref_value;
        ZVStringRef stringref_value;
        ZVNameRef nameref_value;
        ZVDataRef dataref_value;
        ZVArrayRef arrayref_value;
        ZVNumberRef numberref_value;
        uint32_t uint_value;
        int32_t int_value;
        bool bool_value;
        double double_value;
        float float_value;
        char_t char_value;
        ZVPoint point_value;
        ZVColor color_value;
        ZVRectangle rectangle_value;
        uint64_t storage_bits;
    };
    ZVExecValueType type;
};

static_assert(sizeof(ZVRectangle) == 8 && sizeof(ZVColor) == 6 && sizeof(ZVPoint) == 4);

// An empty slot (kind 0).
inline ZVExecValue ZVExecValueMakeNone()
{
    ZVExecValue t_value;
    t_value.storage_bits = 0;
    t_value.type = kZVExecValueTypeNone;
    return t_value;
}

// ---- Slot operations.

inline bool ZVExecTypeIsValueRef(ZVExecValueType p_type)
{
    return p_type >= kZVExecValueTypeValueRef && p_type <= kZVExecValueTypeNumberRef;
}
inline bool ZVExecTypeIsNumber(ZVExecValueType p_type)
{
    return p_type == kZVExecValueTypeUInt || p_type == kZVExecValueTypeInt || p_type == kZVExecValueTypeDouble ||
           p_type == kZVExecValueTypeFloat;
}

// Releases the reference of kinds 1 to 7, then zeroes the slot (kind 0).
inline void ZVExecValueRelease(ZVExecValue &x_value)
{
    if (ZVExecTypeIsValueRef(x_value.type))
        ZVValueRelease(x_value.valueref_value);
    x_value.storage_bits = 0;
    x_value.type = kZVExecValueTypeNone;
}
// Takes over the reference and picks the kind from its type code: null 0, boolean 2, number 7, name 4,
// string 3, data 5, array 6, any other type 1.
void ZVExecValueFromValueRef(ZVExecValue &r_value, ZVValueRef p_value);
// A reference kind (or kind 0 holding a non-null value) is copied with the foundation's copy; other kinds
// bitwise. False when the copy fails (the destination is then kind 0).
bool ZVExecValueCopyReference(const ZVExecValue &p_source, ZVExecValue &r_destination);
inline bool ZVExecValueCopy(const ZVExecValue &p_source, ZVExecValue &r_destination)
{
    if (ZVExecTypeIsValueRef(p_source.type) ||
        (p_source.type == kZVExecValueTypeNone && p_source.valueref_value != nullptr))
        return ZVExecValueCopyReference(p_source, r_destination);
    r_destination = p_source;
    return true;
}
// Replaces the value held in a slot: retains the new one and releases the old, unless they are one value.
void ZVValueAssign(ZVValueRef &x_slot, ZVValueRef p_value);

// Small makers of filled slots. The reference forms retain the value.
inline ZVExecValue ZVExecValueMakeValueRef(ZVValueRef p_value)
{
    ZVExecValue t_value;
    ZVExecValueFromValueRef(t_value, ZVValueRetain(p_value != nullptr ? p_value : ZVValueRef(kZVNull)));
    return t_value;
}
ZVExecValue ZVExecValueMakeString(ZVStringRef p_string);
inline ZVExecValue ZVExecValueMakeInt(int32_t p_value)
{
    ZVExecValue t_value = ZVExecValueMakeNone();
    t_value.int_value = p_value;
    t_value.type = kZVExecValueTypeInt;
    return t_value;
}
inline ZVExecValue ZVExecValueMakeUInt(uint32_t p_value)
{
    ZVExecValue t_value = ZVExecValueMakeNone();
    t_value.uint_value = p_value;
    t_value.type = kZVExecValueTypeUInt;
    return t_value;
}
inline ZVExecValue ZVExecValueMakeDouble(double p_value)
{
    ZVExecValue t_value = ZVExecValueMakeNone();
    t_value.double_value = p_value;
    t_value.type = kZVExecValueTypeDouble;
    return t_value;
}
inline ZVExecValue ZVExecValueMakeBool(bool p_value)
{
    ZVExecValue t_value = ZVExecValueMakeNone();
    t_value.bool_value = p_value;
    t_value.type = kZVExecValueTypeBool;
    return t_value;
}

// ---- Conversion.

// Converts the storage of one kind into the storage of another and always consumes the source (its
// reference is moved or released, also on failure). On failure the context's status becomes error and the
// answer is false; no error line is added. The storages are the plain C types of the kinds (ZVValueRef for
// 1 to 7, uint32_t, int32_t, bool, double, float, char_t, ZVPoint, ZVColor, ZVRectangle).
bool ZVExecTypeConvert(ZVExecContext &x_context, ZVExecValueType p_from_type, void *p_from_storage,
                       ZVExecValueType p_to_type, void *r_to_storage);
// A converted copy of a slot, which keeps its own value: the slot's value is copied first.
bool ZVExecValueConvertCopy(ZVExecContext &x_context, const ZVExecValue &p_value, ZVExecValueType p_to_type,
                            void *r_to_storage);
// Converts a slot in place; on failure it is left of kind 0.
bool ZVExecValueConvertInPlace(ZVExecContext &x_context, ZVExecValue &x_value, ZVExecValueType p_to_type);
// The two halves of every conversion that has no direct rule. The first consumes the storage of kinds 1 to
// 7 (the reference moves to the output); the second releases its input, except for kind 1, where the
// reference moves to the output.
bool ZVExecTypeConvertToValueRef(ZVExecContext &x_context, ZVExecValueType p_from_type, void *p_from_storage,
                                 ZVValueRef &r_value);
bool ZVExecTypeConvertFromValueRef(ZVExecContext &x_context, ZVValueRef p_value, ZVExecValueType p_to_type,
                                   void *r_to_storage);

// The real of a number, or of a non-empty text whose number is cached: what a conversion to a real answers
// for them, without converting. False for every other value.
bool ZVExecValueFetchReadyReal(ZVValueRef p_value, double &r_real);

// The rounding of doubles to the integer kinds. Signed: halves away from zero; beyond the 32-bit range the
// result saturates, NaN gives 0. Unsigned: negative values give 0, others are rounded half up and keep the
// low 32 bits of the whole number (computed exactly, so no magnitude is undefined); infinity gives
// 4294967295 and NaN 0.
int32_t ZVExecDoubleToInt(double p_value);
uint32_t ZVExecDoubleToUInt(double p_value);

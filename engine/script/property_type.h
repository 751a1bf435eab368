// Property value types: how a property row's getter delivers its value and its setter receives one, the
// row itself, and the generic fetch and store that turn those native forms into execution values and back.
// Also the enumeration and set type descriptions and the list encodings that list-valued properties use.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "engine/script/exec_value.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVObject;

// The codes of the property tables. The gaps are codes no table uses; the generic fetch and store refuse
// them as programming errors.
enum ZVPropertyType : uint8_t
{
    kZVPropertyTypeAny = 0,
    kZVPropertyTypeBool = 1,
    kZVPropertyTypeInt16 = 2,
    kZVPropertyTypeInt32 = 3,
    kZVPropertyTypeUInt16 = 5,
    kZVPropertyTypeUInt32 = 8,
    kZVPropertyTypeDouble = 9,
    kZVPropertyTypeString = 11,
    kZVPropertyTypeBinaryString = 12,
    kZVPropertyTypeRectangle = 14,
    kZVPropertyTypeRectangle32 = 15,
    kZVPropertyTypePoint = 16,
    kZVPropertyTypePoint32 = 17,
    kZVPropertyTypeInt16X4 = 18,
    kZVPropertyTypeArray = 21,
    kZVPropertyTypeSet = 22,
    kZVPropertyTypeEnum = 23,
    kZVPropertyTypeCustom = 24,
    kZVPropertyTypeOptionalBool = 25,
    kZVPropertyTypeOptionalInt16 = 27,
    kZVPropertyTypeOptionalUInt16 = 28,
    kZVPropertyTypeOptionalUInt32 = 29,
    kZVPropertyTypeOptionalDouble = 30,
    kZVPropertyTypeOptionalString = 31,
    kZVPropertyTypeOptionalRectangle = 32,
    kZVPropertyTypeOptionalPoint = 33,
    kZVPropertyTypeOptionalEnum = 35,
    kZVPropertyTypeName = 36,
    kZVPropertyTypeProperList = 37,
    kZVPropertyTypeLinesOfString = 38,
    kZVPropertyTypeLinesOfInteger = 39,
    kZVPropertyTypeLinesOfDouble = 41,
    kZVPropertyTypeItemsOfInteger = 44,
    kZVPropertyTypeMixedBool = 47,
    kZVPropertyTypeMixedInt16 = 48,
    kZVPropertyTypeMixedUInt32 = 49,
    kZVPropertyTypeMixedUInt16 = 50,
    kZVPropertyTypeMixedOptionalBool = 52,
    kZVPropertyTypeMixedOptionalInt16 = 53,
    kZVPropertyTypeMixedOptionalUInt8 = 55,
    kZVPropertyTypeMixedOptionalUInt16 = 56,
    kZVPropertyTypeMixedOptionalString = 58,
    kZVPropertyTypeMixedCustom = 59,
    kZVPropertyTypeMixedEnum = 60,
    kZVPropertyTypeMixedOptionalEnum = 61,
    kZVPropertyTypeMixedItemsOfInteger = 62,
    kZVPropertyTypeExecValue = 65,
    kZVPropertyTypeLinesOfPoint = 66,
};

constexpr uint32_t kZVPropertyTypeLast = 66;

// The execution errors of the property store.
constexpr uint32_t kZVExecErrorPropertyBadInteger = 453;
constexpr uint32_t kZVExecErrorPropertyBadList = 849;
constexpr uint32_t kZVExecErrorPropertyBadPoint = 853;
constexpr uint32_t kZVExecErrorPropertyBadRectangle = 854;
constexpr uint32_t kZVExecErrorPropertyBadEnum = 855;

// A 32-bit point and rectangle, for the properties whose coordinates do not fit 16 bits.
struct ZVPoint32
{
    int32_t x;
    int32_t y;
};

struct ZVRectangle32
{
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// ---- Type descriptions (static tables owned by the modules that declare them).

struct ZVExecEnumTypeElement
{
    const char *tag;
    int32_t value;
    // Produced when formatting, never matched when parsing.
    bool output_only;
};

struct ZVExecEnumTypeInfo
{
    // Module name, a point and the type name.
    const char *name;
    uint32_t count;
    const ZVExecEnumTypeElement *elements;
};

struct ZVExecSetTypeElement
{
    const char *tag;
    // 0 to 31: the bit the member sets in the set word.
    uint32_t bit;
};

struct ZVExecSetTypeInfo
{
    const char *name;
    uint32_t count;
    const ZVExecSetTypeElement *elements;
};

// A native value of a fixed size that the property's module parses and formats itself. Each operation
// reports failure by setting the context's status.
struct ZVExecCustomTypeInfo
{
    const char *name;
    uint32_t size;
    void (*parse)(ZVExecContext &x_context, ZVStringRef p_text, void *r_native);
    void (*format)(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text);
    void (*free)(ZVExecContext &x_context, void *p_native);
};

// ---- Property rows.

// The getter and setter of a row are kept as this generic pointer and called through the shape that the
// row's value type fixes (below). Each reports failure only by setting the context's status.
typedef void (*ZVPropertyAccessor)();

// A macro, not a function: the cast written in the row itself lets the compiler fill the tables of rows in
// the program file, where a call made each table's rows be written by start-up code, one page of data
// copied for each. (Variadic for template arguments with commas.)
#define ZVPropertyAccessorOf(...) reinterpret_cast<ZVPropertyAccessor>(__VA_ARGS__)

// Accessor shapes, by value type. T is the native type: Any ZVValueRef, Bool bool, Int16 and Int32 int32_t,
// UInt16 and UInt32 uint32_t, Double double, String ZVStringRef, BinaryString ZVDataRef, Rectangle
// ZVRectangle, Rectangle32 ZVRectangle32, Point ZVPoint, Point32 ZVPoint32, Array ZVArrayRef, Set uint32_t
// (the set word), Enum int32_t, Name ZVNameRef, ProperList ZVProperListRef, ExecValue ZVExecValue.
//   plain:     getter(context, target, T &r_value)           setter(context, target, T p_value)
//   Int16X4:   getter(context, target, int32_t r_values[4])  setter(context, target, const int32_t p_values[4])
//   Custom:    getter(context, target, void *r_native)       setter(context, target, void *p_native)
//   optional:  getter(context, target, T *&x_value): writes *x_value, or sets x_value to null when the
//              property has no value;                        setter(context, target, T *p_value): null for none
//   OptionalString: getter(context, target, ZVStringRef &r_value), null allowed; setter as String.
//   lists:     getter(context, target, uint32_t &r_count, E *&r_elements), the elements (E ZVStringRef,
//              int32_t, double or ZVPoint) from the ZVMemory calls, owned by the caller (strings retained);
//              setter(context, target, uint32_t p_count, E *p_elements), borrowed.
//   mixed:     as the twin with bool &r_mixed inserted before the value: getter(context, target, bool
//              &r_mixed, ...); setters as the twin. MixedOptionalUInt8 is OptionalUInt16 limited to 255.
// Getters hand over what they deliver: references are owned by the fetch, which releases them.
struct ZVPropertyInfo
{
    uint32_t id;
    bool effective;
    ZVPropertyType type;
    // A ZVExecEnumTypeInfo, ZVExecSetTypeInfo or ZVExecCustomTypeInfo for the types that need one.
    const void *type_info;
    ZVPropertyAccessor getter;
    ZVPropertyAccessor setter;
    bool has_effective;
    bool array;
    // 0 the whole object, 1 a text range, 2 a paragraph range.
    uint8_t chunk_kind;
};
// Each row's pointers are relocated at every start, so the rest of it is kept to bytes (the type among them).
static_assert(sizeof(ZVPropertyInfo) == 40);

// Calls the getter with the target and fills the output as the value type says. On failure the output is
// left of kind 0 and the answer is false (the getter's own status stays).
bool ZVExecFetchProperty(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target,
                         ZVExecValue &r_value);
// Converts the value as the value type says and calls the setter; the setter is not called when the
// conversion fails. The value stays the caller's.
bool ZVExecStoreProperty(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target,
                         const ZVExecValue &p_value);

// ---- Enumerations and sets.

// The first row (output-only rows skipped) whose tag equals the value's text caselessly; none is execution
// error 855.
bool ZVExecParseEnum(ZVExecContext &x_context, const ZVExecEnumTypeInfo *p_info, const ZVExecValue &p_value,
                     int32_t &r_value);
// The tag of the first row carrying the value (kind 3). A value no row carries gives the empty string.
bool ZVExecFormatEnum(ZVExecContext &x_context, const ZVExecEnumTypeInfo *p_info, int32_t p_value,
                      ZVExecValue &r_value);
// The items of the text matched exactly against the tags; items that match nothing are ignored.
bool ZVExecParseSet(ZVExecContext &x_context, const ZVExecSetTypeInfo *p_info, const ZVExecValue &p_value,
                    uint32_t &r_set);
// The tags of the set bits, in row order, joined by "," (kind 3).
bool ZVExecFormatSet(ZVExecContext &x_context, const ZVExecSetTypeInfo *p_info, uint32_t p_set,
                     ZVExecValue &r_value);

// ---- List encodings.

// Elements joined by the delimiter, none after the last; no elements give the empty string. Integers are
// "%d", reals "%f", points "%d,%d" (a break point the empty text).
bool ZVExecFormatStringList(const ZVStringRef *p_elements, uint32_t p_count, char_t p_delimiter,
                            ZVStringRef &r_string);
bool ZVExecFormatIntegerList(const int32_t *p_elements, uint32_t p_count, char_t p_delimiter,
                             ZVStringRef &r_string);
bool ZVExecFormatRealList(const double *p_elements, uint32_t p_count, char_t p_delimiter,
                          ZVStringRef &r_string);
bool ZVExecFormatPointList(const ZVPoint *p_elements, uint32_t p_count, char_t p_delimiter,
                           ZVStringRef &r_string);

// The text cut at every delimiter. An empty piece is the empty string, 0, or the break point. In string
// lists a delimiter at the very end adds a last empty element; in the others it adds nothing. A piece that
// does not convert fails the list (no error pending, nothing allocated). The element arrays come from the
// ZVMemory calls (ZVMemoryDeleteArray; ZVExecStringListFree for strings); the empty text gives none (null).
bool ZVExecParseStringList(ZVStringRef p_string, char_t p_delimiter, uint32_t &r_count,
                           ZVStringRef *&r_elements);
bool ZVExecParseIntegerList(ZVStringRef p_string, char_t p_delimiter, uint32_t &r_count,
                            int32_t *&r_elements);
bool ZVExecParseRealList(ZVStringRef p_string, char_t p_delimiter, uint32_t &r_count, double *&r_elements);
bool ZVExecParsePointList(ZVStringRef p_string, char_t p_delimiter, uint32_t &r_count, ZVPoint *&r_elements);
void ZVExecStringListFree(ZVStringRef *p_elements, uint32_t p_count);

// Property tables and the dispatch of object properties.
//
// Every script-visible property of an object is a row (ZVPropertyInfo, engine/script/property_type.h) of a
// constant table. Each object class owns one table whose parent is its base class's table; a lookup walks
// the class's table and then its parents', so that a class overrides a base row by listing the same id.
// The conversion between a script's value and an accessor's native form is the generic fetch and store of
// the row's value type.
//
// Custom properties (a property name that is no keyword) are offered to the object's scripts first, as the
// getProp and setProp messages; only when no handler takes the message is the property set consulted.
#pragma once

#include <cstdint>

#include "engine/objects/exec_status.h"
#include "engine/script/exec_value.h"
#include "engine/script/property_type.h"
#include "foundation/name.h"
#include "foundation/value.h"

class ZVObject;
class ZVExecContext;

// Rows are sorted by id (rows of one id keep the order they are listed in): a lookup finds the first row of
// the id by halving and then scans that id's rows only. Tables are constant; nothing adds rows at run time.
struct ZVPropertyTable
{
    // The base class's table; none for the object table.
    const ZVPropertyTable *parent;
    uint32_t count;
    const ZVPropertyInfo *rows;
};

// What a row serves: the whole object, or (fields and buttons, through chunk expressions) a text range.
enum ZVPropertyChunkKind : uint32_t
{
    kZVPropertyChunkKindObject = 0,
    kZVPropertyChunkKindTextRange = 1,
    kZVPropertyChunkKindParagraph = 2,
};

// What the accessors of a row of chunk kind 0 receive as their target.
struct ZVObjectPropertyTarget
{
    ZVObject *object;
    // The id of the card that qualifies the object reference; 0 none.
    uint32_t part;
    // Present only for the element form (array rows).
    ZVNameRef index;
};

// The errors of the dispatch; they carry no position (the caller adds its own positioned line).
constexpr uint32_t kZVExecErrorPropertyNotReadable = 348;
constexpr uint32_t kZVExecErrorPropertyNotWritable = 361;

// Handler kinds of the getProp and setProp messages on the message path.
constexpr uint32_t kZVHandlerKindGetProp = 3;
constexpr uint32_t kZVHandlerKindSetProp = 4;

// The table of the object base class (157 rows, no parent), and the empty table that every class answers
// as its extra table.
extern const ZVPropertyTable kZVObjectPropertyTable;
extern const ZVPropertyTable kZVEmptyPropertyTable;

// The first row of the chain from the table that serves the property in the requested form: same id, same
// array flag and chunk kind, and (when the row has an effective form at all) the same effective flag. A row
// whose has-effective flag is clear answers both forms. None when no table of the chain has one.
const ZVPropertyInfo *ZVPropertyTableFind(const ZVPropertyTable *p_table, uint32_t p_property, bool p_effective,
                                          bool p_array, uint32_t p_chunk_kind);

// Whether the rows are in the order the lookup relies on (by id). Every table must answer true.
bool ZVPropertyTableIsSorted(const ZVPropertyTable *p_table);

// ---- The property operations of objects.
//
// These are the base bodies of ZVObject's property access operations (GetProp, SetProp, GetCustomProp,
// SetCustomProp, SendGetProp, SendSetProp): the class declares no such members yet, so callers use these.
// The class table is the object's GetPropertyTable(), or the object table while a class answers none.

// Reads a table property. An index that is present and not empty selects the element form. No row, or a
// row without a getter: error 348 and false. False too when the getter leaves the status at error, not
// handled or not found.
bool ZVObjectGetProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                     ZVNameRef p_index, bool p_effective, ZVExecValue &r_value);
// Writes a table property; no row or no setter is error 361. The value stays the caller's.
bool ZVObjectSetProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                     ZVNameRef p_index, bool p_effective, const ZVExecValue &p_value);

// The getProp message for a custom property: with an empty set name the message is the key and its first
// parameter the empty name, otherwise the message is the set name and the parameter the key. Not sent
// (status 10) while messages are locked, or when the running handler of the context's object is this very
// object's handler of that message: a getProp handler that reads its own property reads the stored value.
// Status 1 copies the result variable's value into r_value.
ZVExecStatus ZVObjectSendGetProp(ZVObject *p_object, ZVExecContext &x_context, ZVNameRef p_set, ZVNameRef p_key,
                                 ZVExecValue &r_value);
// The setProp message; the parameters are the key (or the empty name) and the new value.
ZVExecStatus ZVObjectSendSetProp(ZVObject *p_object, ZVExecContext &x_context, ZVNameRef p_set, ZVNameRef p_key,
                                 ZVValueRef p_value);

// Custom properties, one key deep: a path (further keys of an element reference) makes the answer false at
// once. A handler's answer wins; when nobody answers (or the handler passes) the property set is read, and
// a key it lacks reads as the empty string.
bool ZVObjectGetCustomProp(ZVObject *p_object, ZVExecContext &x_context, ZVNameRef p_set, ZVNameRef p_key,
                           const ZVNameRef *p_path, uint32_t p_path_length, ZVExecValue &r_value);
// A setProp handler that does not pass keeps the property as it was.
bool ZVObjectSetCustomProp(ZVObject *p_object, ZVExecContext &x_context, ZVNameRef p_set, ZVNameRef p_key,
                           const ZVNameRef *p_path, uint32_t p_path_length, const ZVExecValue &p_value);

// ---- Typed conveniences over ZVObjectGetProp and ZVObjectSetProp (no index). The getters convert the value
// to their kind; the setters wrap the native value and set the status to error when the set fails.

bool ZVObjectGetBooleanProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                            bool p_effective, bool &r_value);
bool ZVObjectGetIntegerProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                            bool p_effective, int32_t &r_value);
bool ZVObjectGetUnsignedProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                             bool p_effective, uint32_t &r_value);
bool ZVObjectGetDoubleProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                           bool p_effective, double &r_value);
bool ZVObjectGetNumberProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                           bool p_effective, ZVNumberRef &r_value);
bool ZVObjectGetStringProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                           bool p_effective, ZVStringRef &r_value);
bool ZVObjectGetArrayProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                          bool p_effective, ZVArrayRef &r_value);
bool ZVObjectGetValueProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                          bool p_effective, ZVValueRef &r_value);
bool ZVObjectGetPointProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                          bool p_effective, ZVPoint &r_value);

void ZVObjectSetBooleanProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                            bool p_effective, bool p_value);
void ZVObjectSetIntegerProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                            bool p_effective, int32_t p_value);
void ZVObjectSetUnsignedProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                             bool p_effective, uint32_t p_value);
void ZVObjectSetStringProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                           bool p_effective, ZVStringRef p_value);
void ZVObjectSetValueProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                          bool p_effective, ZVValueRef p_value);
// The data reference is passed as it is, not retained.
void ZVObjectSetDataProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                         bool p_effective, ZVDataRef p_value);
void ZVObjectSetPointProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                          bool p_effective, const ZVPoint *p_value);

// ---- What the dispatch needs of other parts.

class ZVCustomPropertySet;

// The engine's target (the object and card the current message is for), saved and restored around sends.
// Kept here until the engine state that owns it lands.
ZVObject *ZVEngineGetTargetObject();
ZVObject *ZVEngineGetTargetPart();
void ZVEngineSetTarget(ZVObject *p_object, ZVObject *p_part);
// The debugger's context stack (debugger.cpp): true when the context was pushed (fewer than 100 entries
// held).
bool ZVDebugContextStackPush(ZVExecContext *p_context);
void ZVDebugContextStackPop();

// The property sets (custom_properties.h). The object's set of the name (with p_current_if_empty an empty
// name is the current set); false when none.
bool ZVObjectFindCustomPropertySet(ZVObject *p_object, ZVNameRef p_name, bool p_current_if_empty,
                                   ZVCustomPropertySet *&r_set);
// As find, creating the default set and the named set when missing; false only when memory runs out.
bool ZVObjectEnsureCustomPropertySet(ZVObject *p_object, ZVNameRef p_name, bool p_current_if_empty,
                                     ZVCustomPropertySet *&r_set);
// The value under the key (borrowed), case-sensitive as the context says; false when absent.
bool ZVCustomPropertySetFetchValue(ZVCustomPropertySet *p_set, ZVExecContext &x_context, ZVNameRef p_key,
                                   ZVValueRef &r_value);
bool ZVCustomPropertySetStoreValue(ZVCustomPropertySet *p_set, ZVExecContext &x_context, ZVNameRef p_key,
                                   ZVValueRef p_value);

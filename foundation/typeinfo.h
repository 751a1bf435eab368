// Type infos: the interned descriptions of types that give custom, record, error, handler and foreign values
// their type and decide whether a value may be used where a type is expected.
//
// Every type info is interned when made, so two type infos describe the same type exactly when they are one
// pointer. Named type infos are the exception to "never changes": they may be made before the type they name
// exists, bound later, unbound and bound again.
#pragma once

#include <cstdint>

#include <ffi.h>

#include "foundation/value.h"

// The kind of a type info, held in the low byte of its flags. Kinds 0-9 are the built-in value types and
// share their numbers with ZVValueTypeCode.
enum ZVTypeInfoKind : uint32_t
{
    kZVTypeInfoKindNull = 0,
    kZVTypeInfoKindBoolean = 1,
    kZVTypeInfoKindNumber = 2,
    kZVTypeInfoKindName = 3,
    kZVTypeInfoKindString = 4,
    kZVTypeInfoKindData = 5,
    kZVTypeInfoKindArray = 6,
    kZVTypeInfoKindList = 7,
    kZVTypeInfoKindSet = 8,
    kZVTypeInfoKindProperList = 9,
    kZVTypeInfoKindCustom = 10,
    kZVTypeInfoKindRecord = 11,
    kZVTypeInfoKindHandler = 12,
    kZVTypeInfoKindError = 14,
    kZVTypeInfoKindForeign = 251,
    kZVTypeInfoKindOptional = 252,
    kZVTypeInfoKindAlias = 253,
    kZVTypeInfoKindNamed = 254,
    kZVTypeInfoKindAny = 255,
};

// The behaviour of the values of a custom type, copied into its type info. A null operation selects the
// default: destroy does nothing; copy fails (no error) for a mutable value and is the value itself
// otherwise; equal is identity; hash is the pointer hash; describe gives "<custom: %p>"; is-mutable and
// mutable-copy answer false.
constexpr uint32_t kZVCustomTypeFlagUnique = 1u << 0;

struct ZVCustomTypeCallbacks
{
    uint32_t flags;
    void (*destroy)(ZVValueRef p_value);
    bool (*copy)(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy);
    bool (*equal)(ZVValueRef p_value, ZVValueRef p_other);
    uint32_t (*hash)(ZVValueRef p_value);
    bool (*describe)(ZVValueRef p_value, ZVStringRef &r_description);
    bool (*is_mutable)(ZVValueRef p_value);
    bool (*mutable_copy)(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy);
};

struct ZVRecordTypeFieldInfo
{
    ZVNameRef name;
    ZVTypeInfoRef type;
};

enum ZVHandlerTypeFieldMode : uint32_t
{
    kZVHandlerTypeFieldModeIn = 0,
    kZVHandlerTypeFieldModeOut = 1,
    kZVHandlerTypeFieldModeInOut = 2,
    // Only as the entry that ends a parameter list: it marks the handler variadic and is not stored.
    kZVHandlerTypeFieldModeVariadic = 3,
};

struct ZVHandlerTypeFieldInfo
{
    ZVTypeInfoRef type;
    ZVHandlerTypeFieldMode mode;
};

// The layout codes of foreign data, one per C field.
enum ZVForeignPrimitiveType : uint8_t
{
    kZVForeignPrimitiveTypeVoid = 0,
    kZVForeignPrimitiveTypeBool = 1,
    kZVForeignPrimitiveTypeUInt8 = 2,
    kZVForeignPrimitiveTypeSInt8 = 3,
    kZVForeignPrimitiveTypeUInt16 = 4,
    kZVForeignPrimitiveTypeSInt16 = 5,
    kZVForeignPrimitiveTypeUInt32 = 6,
    kZVForeignPrimitiveTypeSInt32 = 7,
    kZVForeignPrimitiveTypeUInt64 = 8,
    kZVForeignPrimitiveTypeSInt64 = 9,
    kZVForeignPrimitiveTypeFloat = 10,
    kZVForeignPrimitiveTypeDouble = 11,
    kZVForeignPrimitiveTypePointer = 12,
};

// How C data of a foreign type is laid out, converted and compared. A foreign type info holds its own copy:
// the three type references retained and the layout codes copied.
struct ZVForeignTypeDescriptor
{
    uint32_t size;
    // The type this one derives from; kZVNullTypeInfo when none.
    ZVTypeInfoRef base_type;
    // The foundation type that import makes and export takes; kZVNullTypeInfo when the type has no bridge.
    ZVTypeInfoRef bridge_type;
    const ZVForeignPrimitiveType *layout;
    uint32_t layout_count;
    bool (*initialize)(void *p_contents);
    void (*finalize)(void *p_contents);
    bool (*defined)(void *p_contents);
    bool (*move)(const ZVForeignTypeDescriptor *p_descriptor, void *p_from, void *p_to);
    bool (*copy)(const ZVForeignTypeDescriptor *p_descriptor, void *p_from, void *p_to);
    bool (*equal)(const ZVForeignTypeDescriptor *p_descriptor, void *p_left, void *p_right, bool &r_equal);
    bool (*hash)(const ZVForeignTypeDescriptor *p_descriptor, void *p_contents, uint32_t &r_hash);
    bool (*import_value)(const ZVForeignTypeDescriptor *p_descriptor, void *p_contents, bool p_release,
                     ZVValueRef &r_value);
    bool (*export_value)(const ZVForeignTypeDescriptor *p_descriptor, ZVValueRef p_value, bool p_release,
                     void *p_contents);
    bool (*describe)(const ZVForeignTypeDescriptor *p_descriptor, void *p_contents, ZVStringRef &r_string);
    // The type the data widens to when passed to a variadic C function; kZVNullTypeInfo when it does not.
    ZVTypeInfoRef promoted_type;
    bool (*promote)(void *p_contents);
};

// The result of resolving a type: the type reached through aliases and the named type that led to it.
struct ZVResolvedTypeInfo
{
    bool is_optional;
    ZVTypeInfoRef named_type;
    ZVTypeInfoRef type;
};

// The calling conventions whose call interfaces a handler type can prepare, numbered as the handler values
// number them. This host has one C calling convention, so every one of them prepares with libffi's default
// ABI and they share one cached call interface.
enum ZVHandlerTypeInfoAbi : int
{
    kZVHandlerTypeInfoAbiStdcall = 2,
    kZVHandlerTypeInfoAbiThiscall = 3,
    kZVHandlerTypeInfoAbiFastcall = 4,
    kZVHandlerTypeInfoAbiCdecl = 5,
    kZVHandlerTypeInfoAbiPascal = 6,
    kZVHandlerTypeInfoAbiRegister = 7,
    kZVHandlerTypeInfoAbiDefault = kZVHandlerTypeInfoAbiCdecl,
};

// The registered built-in types; each global holds the named type info ("quorvane.lang.number", ...),
// bound to the built-in type info of that kind. Alive between the foundation's initialise and finalise.
extern ZVTypeInfoRef kZVNullTypeInfo;
extern ZVTypeInfoRef kZVBooleanTypeInfo;
extern ZVTypeInfoRef kZVNumberTypeInfo;
extern ZVTypeInfoRef kZVStringTypeInfo;
extern ZVTypeInfoRef kZVNameTypeInfo;
extern ZVTypeInfoRef kZVDataTypeInfo;
extern ZVTypeInfoRef kZVArrayTypeInfo;
extern ZVTypeInfoRef kZVListTypeInfo;
extern ZVTypeInfoRef kZVSetTypeInfo;
extern ZVTypeInfoRef kZVProperListTypeInfo;
extern ZVTypeInfoRef kZVAnyTypeInfo;

// C names: a module compiled elsewhere binds a foreign type to one of these, found in the program by name.
extern "C" {
ZVTypeInfoRef ZVNullTypeInfo();
ZVTypeInfoRef ZVBooleanTypeInfo();
ZVTypeInfoRef ZVNumberTypeInfo();
ZVTypeInfoRef ZVStringTypeInfo();
ZVTypeInfoRef ZVNameTypeInfo();
ZVTypeInfoRef ZVDataTypeInfo();
ZVTypeInfoRef ZVArrayTypeInfo();
ZVTypeInfoRef ZVSetTypeInfo();
ZVTypeInfoRef ZVListTypeInfo();
ZVTypeInfoRef ZVProperListTypeInfo();
ZVTypeInfoRef ZVAnyTypeInfo();
}

// Creating. Each result belongs to the caller and is the interned instance.
// The kinds accepted are the built-in value types 0-9 and any (255).
bool ZVBuiltinTypeInfoCreate(ZVTypeInfoKind p_kind, ZVTypeInfoRef &r_type);
bool ZVAliasTypeInfoCreate(ZVNameRef p_name, ZVTypeInfoRef p_target, ZVTypeInfoRef &r_type);
// The named type info of the name (matched caselessly), unbound when new.
bool ZVNamedTypeInfoCreate(ZVNameRef p_name, ZVTypeInfoRef &r_type);
// Named types that a layer makes when first needed instead of at start-up: every hook added is told each name
// a named type info is about to be made for, before it is made, and binds its own types when the name is one
// of theirs (false with an error pending when it cannot), so that a type asked for by name is found as if it
// had been made at start-up. The named types a hook asks for itself are not told to the hooks. A hook added
// twice is kept once; at most four are kept.
bool ZVNamedTypeInfoAddPendingHook(bool (*p_hook)(ZVNameRef p_name));
// An optional base is its own optional form.
bool ZVOptionalTypeInfoCreate(ZVTypeInfoRef p_base, ZVTypeInfoRef &r_type);
bool ZVCustomTypeInfoCreate(ZVTypeInfoRef p_base, const ZVCustomTypeCallbacks *p_callbacks,
                            ZVTypeInfoRef &r_type);
// A count below 0 means the fields run up to the first entry with a null name.
bool ZVRecordTypeInfoCreate(const ZVRecordTypeFieldInfo *p_fields, int32_t p_count, ZVTypeInfoRef &r_type);
// A count below 0 means the parameters run up to the first entry with a null type. A variadic entry may only
// end the list, and not be its only entry.
bool ZVHandlerTypeInfoCreate(const ZVHandlerTypeFieldInfo *p_parameters, int32_t p_count,
                             ZVTypeInfoRef p_return_type, ZVTypeInfoRef &r_type);
bool ZVForeignHandlerTypeInfoCreate(const ZVHandlerTypeFieldInfo *p_parameters, int32_t p_count,
                                    ZVTypeInfoRef p_return_type, ZVTypeInfoRef &r_type);
bool ZVErrorTypeInfoCreate(ZVNameRef p_domain, ZVStringRef p_message, ZVTypeInfoRef &r_type);
// Copies the descriptor and derives its libffi layout.
bool ZVForeignTypeInfoCreate(const ZVForeignTypeDescriptor *p_descriptor, ZVTypeInfoRef &r_type);

// Make the type, make or find the named type info of the name, bind it (failing when it is bound already)
// and hand out the named type info. The error form is defined with the errors (error.cpp).
bool ZVNamedErrorTypeInfoCreate(ZVNameRef p_name, ZVNameRef p_domain, ZVStringRef p_message,
                                ZVTypeInfoRef &r_type);
bool ZVNamedCustomTypeInfoCreate(ZVNameRef p_name, ZVTypeInfoRef p_base, const ZVCustomTypeCallbacks *p_callbacks,
                                 ZVTypeInfoRef &r_type);
bool ZVNamedForeignTypeInfoCreate(ZVNameRef p_name, const ZVForeignTypeDescriptor *p_descriptor,
                                  ZVTypeInfoRef &r_type);

// The kind of the type info itself, nothing resolved.
ZVTypeInfoKind ZVTypeInfoGetKind(ZVTypeInfoRef p_type);
bool ZVTypeInfoIsAlias(ZVTypeInfoRef p_type);
bool ZVTypeInfoIsNamed(ZVTypeInfoRef p_type);
bool ZVTypeInfoIsOptional(ZVTypeInfoRef p_type);
bool ZVTypeInfoIsRecord(ZVTypeInfoRef p_type);
bool ZVTypeInfoIsHandler(ZVTypeInfoRef p_type);
bool ZVTypeInfoIsError(ZVTypeInfoRef p_type);
bool ZVTypeInfoIsForeign(ZVTypeInfoRef p_type);
bool ZVTypeInfoIsCustom(ZVTypeInfoRef p_type);

// Reading; results are borrowed. The getters of custom, record, handler, error and foreign types first
// replace a named type info by its bound type. A type info of another kind answers null (or 0).
ZVNameRef ZVAliasTypeInfoGetName(ZVTypeInfoRef p_type);
ZVTypeInfoRef ZVAliasTypeInfoGetTarget(ZVTypeInfoRef p_type);
ZVTypeInfoRef ZVOptionalTypeInfoGetBaseTypeInfo(ZVTypeInfoRef p_type);

ZVNameRef ZVNamedTypeInfoGetName(ZVTypeInfoRef p_type);
bool ZVNamedTypeInfoIsBound(ZVTypeInfoRef p_type);
// Null when unbound.
ZVTypeInfoRef ZVNamedTypeInfoGetBoundTypeInfo(ZVTypeInfoRef p_type);

const ZVCustomTypeCallbacks *ZVCustomTypeInfoGetCallbacks(ZVTypeInfoRef p_type);
ZVTypeInfoRef ZVCustomTypeInfoGetBaseTypeInfo(ZVTypeInfoRef p_type);

uint32_t ZVRecordTypeInfoGetFieldCount(ZVTypeInfoRef p_type);
ZVNameRef ZVRecordTypeInfoGetFieldName(ZVTypeInfoRef p_type, uint32_t p_index);
ZVTypeInfoRef ZVRecordTypeInfoGetFieldType(ZVTypeInfoRef p_type, uint32_t p_index);

bool ZVHandlerTypeInfoIsForeign(ZVTypeInfoRef p_type);
bool ZVHandlerTypeInfoIsVariadic(ZVTypeInfoRef p_type);
ZVTypeInfoRef ZVHandlerTypeInfoGetReturnType(ZVTypeInfoRef p_type);
uint32_t ZVHandlerTypeInfoGetParameterCount(ZVTypeInfoRef p_type);
ZVHandlerTypeFieldMode ZVHandlerTypeInfoGetParameterMode(ZVTypeInfoRef p_type, uint32_t p_index);
ZVTypeInfoRef ZVHandlerTypeInfoGetParameterType(ZVTypeInfoRef p_type, uint32_t p_index);

ZVNameRef ZVErrorTypeInfoGetDomain(ZVTypeInfoRef p_type);
ZVStringRef ZVErrorTypeInfoGetMessage(ZVTypeInfoRef p_type);

// The copy held in the type info.
const ZVForeignTypeDescriptor *ZVForeignTypeInfoGetDescriptor(ZVTypeInfoRef p_type);
// Null when a layout code has no libffi type.
ffi_type *ZVForeignTypeInfoGetLayoutType(ZVTypeInfoRef p_type);

// Binding of named types. Bind fails when the named type is bound already; Unbind and Resolve fail when it
// is not bound.
bool ZVNamedTypeInfoBind(ZVTypeInfoRef p_named, ZVTypeInfoRef p_type);
bool ZVNamedTypeInfoUnbind(ZVTypeInfoRef p_named);
bool ZVNamedTypeInfoResolve(ZVTypeInfoRef p_named, ZVTypeInfoRef &r_type);

// The value a variable of the type starts with, borrowed; null when the type has none.
ZVValueRef ZVTypeInfoGetDefault(ZVTypeInfoRef p_type);
// Follows aliases and one named binding; fails (error pending) on an unbound named type.
bool ZVTypeInfoResolve(ZVTypeInfoRef p_type, ZVResolvedTypeInfo &r_resolved);
// Whether a value of the source type may be used where the target type is expected. Never throws itself,
// but an unbound named type met on the way leaves its resolution error pending while the answer is false.
bool ZVTypeInfoConforms(ZVTypeInfoRef p_source, ZVTypeInfoRef p_target);
bool ZVResolvedTypeInfoConforms(const ZVResolvedTypeInfo &p_source, const ZVResolvedTypeInfo &p_target);

// The prepared libffi call interface of the handler type for the calling convention, made once and kept in
// the type info; it lives as long as the type info.
bool ZVHandlerTypeInfoGetLayoutType(ZVTypeInfoRef p_type, int p_abi, ffi_cif *&r_cif);

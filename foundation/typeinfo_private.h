// The type-info record. Foundation-internal.
#pragma once

#include "foundation/typeinfo.h"
#include "foundation/value_private.h"

// The flags word of a type info: the kind in the low byte, and for handler types two marks.
constexpr uint32_t kZVTypeInfoKindMask = 0xFFu;
constexpr uint32_t kZVTypeInfoFlagForeignHandler = 1u << 8;
constexpr uint32_t kZVTypeInfoFlagVariadic = 1u << 9;

// One prepared call interface of a handler type, per calling convention (the libffi ABI used).
struct __ZVHandlerCallInterface
{
    __ZVHandlerCallInterface *next;
    ffi_abi abi;
    ffi_cif cif;
};

struct __ZVTypeInfo : __ZVValue
{
    union
    {
        struct
        {
            ZVCustomTypeCallbacks callbacks;
            ZVTypeInfoRef base;
        } custom;
        struct
        {
            ZVRecordTypeFieldInfo *fields;
            uint32_t count;
        } record;
        struct
        {
            ZVHandlerTypeFieldInfo *parameters;
            uint32_t count;
            ZVTypeInfoRef return_type;
            // The libffi type of the return value, then one per parameter; made on first use. Beside it, the
            // foreign types whose layouts it borrows, retained, so that rebinding a name cannot free them.
            ffi_type **layout_types;
            ZVTypeInfoRef *layout_owners;
            __ZVHandlerCallInterface *call_interfaces;
        } handler;
        struct
        {
            ZVNameRef domain;
            ZVStringRef message;
        } error;
        struct
        {
            ZVForeignTypeDescriptor descriptor;
            // A primitive's static libffi type, or a structure type owned by the type info.
            ffi_type *layout_type;
        } foreign;
        struct
        {
            ZVTypeInfoRef base;
        } optional;
        struct
        {
            ZVNameRef name;
            ZVTypeInfoRef target;
        } alias;
        struct
        {
            ZVNameRef name;
            ZVTypeInfoRef bound;
        } named;
    };
};

inline ZVTypeInfoKind ZVTypeInfoKindOf(ZVTypeInfoRef p_type)
{
    return static_cast<ZVTypeInfoKind>(p_type->flags & kZVTypeInfoKindMask);
}

// The registered type info of a value of the code: the named built-in type for codes 0-9 and, for a type
// info itself, the undefined type; null for the codes whose values carry their own type, and before the
// type infos are initialised.
ZVTypeInfoRef ZVTypeInfoForTypeCode(ZVValueTypeCode p_code);

// Registers the value operations of type infos and custom values with the value core. Safe to call more
// than once; the creation calls use it too, because error types are made before type infos are initialised.
void ZVTypeInfoRegisterOps();
void ZVCustomValueRegisterOps();

// Frees a handler type's layout array and call interfaces (typeinfo_handler.cpp).
void ZVHandlerTypeInfoDestroyLayout(ZVTypeInfoRef p_type);

bool ZVTypeInfoInitialize();
void ZVTypeInfoFinalize();

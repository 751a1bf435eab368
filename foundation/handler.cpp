// Handler values: the record and its value operations, invocation with arrays and lists, and the libffi
// closures that give C code a plain function pointer to call.
#include "foundation/handler.h"

#include <algorithm>
#include <cstring>

#include "foundation/error.h"
#include "foundation/foreign_private.h"
#include "foundation/handler_private.h"
#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/typeinfo.h"

static_assert(sizeof(__ZVHandler) % alignof(std::max_align_t) == 0,
              "the context bytes must start aligned for any scalar");

// A closure passes its arguments through a fixed array of this many slots.
static constexpr uint32_t kZVHandlerClosureParameterLimit = 16;

static void *ContextOf(ZVHandlerRef p_handler)
{
    return reinterpret_cast<byte_t *>(p_handler) + sizeof(__ZVHandler);
}

// ---- The value

static void HandlerDestroy(ZVValueRef p_value)
{
    ZVHandlerRef t_handler = static_cast<ZVHandlerRef>(p_value);
    if (t_handler->callbacks != nullptr && t_handler->callbacks->release != nullptr)
        t_handler->callbacks->release(ContextOf(t_handler));
    ZVValueRelease(t_handler->type);
    if (t_handler->default_closure != nullptr)
        ffi_closure_free(t_handler->default_closure);
    __ZVHandlerClosure *t_entry = t_handler->closures;
    while (t_entry != nullptr)
    {
        __ZVHandlerClosure *t_next = t_entry->next;
        ffi_closure_free(t_entry->closure);
        ZVMemoryDelete(t_entry);
        t_entry = t_next;
    }
}

static uint32_t HandlerHash(ZVValueRef p_value)
{
    return ZVHashPointer(p_value);
}

static bool HandlerCopyDescription(ZVValueRef p_value, ZVStringRef &r_description)
{
    ZVHandlerRef t_handler = static_cast<ZVHandlerRef>(p_value);
    if (t_handler->callbacks != nullptr && t_handler->callbacks->describe != nullptr)
        return t_handler->callbacks->describe(ContextOf(t_handler), r_description);
    return ZVStringCreateWithCString("<handler>", r_description);
}

// Immutable values compared by identity: the default copy and equality serve.
static const ZVValueTypeOps kZVHandlerOps = {
    HandlerDestroy, nullptr, nullptr, HandlerHash, HandlerCopyDescription, nullptr, nullptr,
};

bool ZVHandlerCreate(ZVTypeInfoRef p_type, const ZVHandlerCallbacks *p_callbacks, const void *p_context,
                     ZVHandlerRef &r_handler)
{
    // Registered on use: handler values need nothing made at start-up, and the value core's table is reset
    // between starts.
    ZVValueSetTypeOps(kZVValueTypeCodeHandler, &kZVHandlerOps);
    ZVValueRef t_record;
    if (!ZVValueCreate(kZVValueTypeCodeHandler, sizeof(__ZVHandler) + p_callbacks->context_size, t_record))
        return false;
    ZVHandlerRef t_handler = static_cast<ZVHandlerRef>(t_record);
    t_handler->type = ZVValueRetain(p_type);
    t_handler->callbacks = p_callbacks;
    if (p_callbacks->context_size != 0 && p_context != nullptr)
        memcpy(ContextOf(t_handler), p_context, p_callbacks->context_size);
    r_handler = t_handler;
    return true;
}

void *ZVHandlerGetContext(ZVHandlerRef p_handler)
{
    return ContextOf(p_handler);
}

const ZVHandlerCallbacks *ZVHandlerGetCallbacks(ZVHandlerRef p_handler)
{
    return p_handler->callbacks;
}

// ---- Invoking

bool ZVHandlerInvoke(ZVHandlerRef p_handler, ZVValueRef *x_arguments, uint32_t p_argument_count,
                     ZVValueRef &r_result)
{
    return p_handler->callbacks->invoke(ContextOf(p_handler), x_arguments, p_argument_count, r_result);
}

bool ZVHandlerExternalInvoke(ZVHandlerRef p_handler, ZVValueRef *x_arguments, uint32_t p_argument_count,
                             ZVValueRef &r_result)
{
    return ZVHandlerInvoke(p_handler, x_arguments, p_argument_count, r_result);
}

static void ReleaseSlots(ZVValueRef *p_slots, uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count; i++)
        ZVValueRelease(p_slots[i]);
    ZVMemoryDeleteArray(p_slots);
}

static ZVErrorRef CatchPending()
{
    ZVErrorRef t_error = nullptr;
    ZVErrorCatch(t_error);
    return t_error;
}

ZVErrorRef ZVHandlerTryToInvokeWithList(ZVHandlerRef p_handler, ZVProperListRef &x_arguments,
                                        ZVValueRef &r_result)
{
    r_result = nullptr;
    uint32_t t_count = ZVProperListGetLength(x_arguments);
    ZVValueRef *t_slots;
    if (!ZVMemoryNewArray(t_count, t_slots))
        return CatchPending();
    for (uint32_t i = 0; i < t_count; i++)
        t_slots[i] = ZVValueRetain(ZVProperListFetchElementAtIndex(x_arguments, i));

    ZVValueRef t_result = nullptr;
    if (!ZVHandlerInvoke(p_handler, t_slots, t_count, t_result))
    {
        ReleaseSlots(t_slots, t_count);
        return CatchPending();
    }

    ZVProperListRef t_list;
    if (!ZVProperListCreateWithValuesAndRelease(t_slots, t_count, t_list))
    {
        ZVValueRelease(t_result);
        ReleaseSlots(t_slots, t_count);
        return CatchPending();
    }
    ZVValueRelease(x_arguments);
    x_arguments = t_list;
    r_result = t_result;
    return nullptr;
}

ZVErrorRef ZVHandlerTryToExternalInvokeWithList(ZVHandlerRef p_handler, ZVProperListRef &x_arguments,
                                                ZVValueRef &r_result)
{
    return ZVHandlerTryToInvokeWithList(p_handler, x_arguments, r_result);
}

// ---- Closures

// Resolves a type the way a call needs it: an unbound name on the way is the unbound-type error.
static bool ResolveBound(ZVTypeInfoRef p_type, ZVResolvedTypeInfo &r_resolved)
{
    ZVTypeInfoRef t_type = p_type;
    while (ZVTypeInfoIsAlias(t_type))
        t_type = ZVAliasTypeInfoGetTarget(t_type);
    if (ZVTypeInfoIsOptional(t_type))
        t_type = ZVOptionalTypeInfoGetBaseTypeInfo(t_type);
    while (ZVTypeInfoIsAlias(t_type))
        t_type = ZVAliasTypeInfoGetTarget(t_type);
    if (ZVTypeInfoIsNamed(t_type) && !ZVNamedTypeInfoIsBound(t_type))
        return ZVErrorThrowUnboundType(t_type);
    return ZVTypeInfoResolve(p_type, r_resolved);
}

// The type a boxed argument keeps: the registered name when the parameter was given by one.
static ZVTypeInfoRef ForeignTypeOf(const ZVResolvedTypeInfo &p_resolved)
{
    return p_resolved.named_type != nullptr ? p_resolved.named_type : p_resolved.type;
}

// Makes the value an argument's C storage stands for.
static bool ImportArgument(ZVTypeInfoRef p_type, void *p_storage, ZVValueRef &r_value)
{
    ZVResolvedTypeInfo t_resolved;
    if (!ResolveBound(p_type, t_resolved))
        return false;
    if (!ZVTypeInfoIsForeign(t_resolved.type))
    {
        ZVValueRef t_value = *static_cast<ZVValueRef *>(p_storage);
        // A C caller that passes no reference passes nothing.
        r_value = ZVValueRetain(t_value != nullptr ? t_value : kZVNull);
        return true;
    }
    const ZVForeignTypeDescriptor *t_descriptor = ZVForeignTypeInfoGetDescriptor(t_resolved.type);
    if (t_descriptor->defined != nullptr && !t_descriptor->defined(p_storage))
    {
        r_value = ZVValueRetain(kZVNull);
        return true;
    }
    if (t_descriptor->bridge_type == kZVNullTypeInfo || t_descriptor->import_value == nullptr)
    {
        ZVForeignValueRef t_boxed;
        if (!ZVForeignValueCreate(ForeignTypeOf(t_resolved), p_storage, t_boxed))
            return false;
        r_value = t_boxed;
        return true;
    }
    return t_descriptor->import_value(t_descriptor, p_storage, false, r_value);
}

static bool IsSmallInteger(const ffi_type *p_type)
{
    switch (p_type->type)
    {
    case FFI_TYPE_UINT8:
    case FFI_TYPE_SINT8:
    case FFI_TYPE_UINT16:
    case FFI_TYPE_SINT16:
    case FFI_TYPE_UINT32:
    case FFI_TYPE_SINT32:
    case FFI_TYPE_INT:
        return true;
    default:
        return false;
    }
}

// libffi reads an integral result narrower than a register as a whole ffi_arg, widened as C widens it.
static void WidenResult(const ffi_type *p_type, const void *p_from, void *p_return)
{
    ffi_sarg t_signed = 0;
    ffi_arg t_unsigned = 0;
    switch (p_type->type)
    {
    case FFI_TYPE_UINT8:
        t_unsigned = *static_cast<const uint8_t *>(p_from);
        break;
    case FFI_TYPE_SINT8:
        t_signed = *static_cast<const int8_t *>(p_from);
        break;
    case FFI_TYPE_UINT16:
        t_unsigned = *static_cast<const uint16_t *>(p_from);
        break;
    case FFI_TYPE_SINT16:
        t_signed = *static_cast<const int16_t *>(p_from);
        break;
    case FFI_TYPE_UINT32:
        t_unsigned = *static_cast<const uint32_t *>(p_from);
        break;
    default:
        t_signed = *static_cast<const int32_t *>(p_from);
        break;
    }
    if (p_type->type == FFI_TYPE_SINT8 || p_type->type == FFI_TYPE_SINT16 || p_type->type == FFI_TYPE_SINT32 ||
        p_type->type == FFI_TYPE_INT)
        memcpy(p_return, &t_signed, sizeof(t_signed));
    else
        memcpy(p_return, &t_unsigned, sizeof(t_unsigned));
}

// Exports a foreign result into libffi's return buffer.
static bool ExportResult(const ffi_cif *p_cif, const ZVResolvedTypeInfo &p_type, ZVValueRef p_result,
                         void *p_return)
{
    const ZVForeignTypeDescriptor *t_descriptor = ZVForeignTypeInfoGetDescriptor(p_type.type);
    if (t_descriptor->export_value == nullptr)
        return false;
    if (!IsSmallInteger(p_cif->rtype))
        return t_descriptor->export_value(t_descriptor, p_result, false, p_return);
    alignas(ffi_arg) byte_t t_narrow[sizeof(ffi_arg)] = {};
    if (t_descriptor->size > sizeof(t_narrow) || !t_descriptor->export_value(t_descriptor, p_result, false, t_narrow))
        return false;
    WidenResult(p_cif->rtype, t_narrow, p_return);
    return true;
}

// What a C caller of a handler's function pointer runs. Errors are left pending: the C caller sees only the
// return buffer, which holds zero unless the handler succeeded.
static void ClosureTrampoline(ffi_cif *p_cif, void *p_return, void **p_arguments, void *p_user_data)
{
    ZVHandlerRef t_handler = static_cast<ZVHandlerRef>(p_user_data);

    if (p_cif->rtype->type != FFI_TYPE_VOID)
        memset(p_return, 0,
               IsSmallInteger(p_cif->rtype) ? std::max(p_cif->rtype->size, sizeof(ffi_arg)) : p_cif->rtype->size);

    ZVTypeInfoRef t_type = t_handler->type;
    uint32_t t_count = ZVHandlerTypeInfoGetParameterCount(t_type);
    if (t_count > kZVHandlerClosureParameterLimit)
    {
        ZVErrorThrowUnimplemented(ZVSTR("closures only supported for handlers with at most 16 parameters"));
        return;
    }

    ZVResolvedTypeInfo t_return_type;
    if (!ResolveBound(ZVHandlerTypeInfoGetReturnType(t_type), t_return_type))
        return;

    ZVValueRef t_arguments[kZVHandlerClosureParameterLimit] = {};
    uint32_t t_made = 0;
    bool t_success = true;
    for (; t_success && t_made < t_count; t_made++)
    {
        if (ZVHandlerTypeInfoGetParameterMode(t_type, t_made) != kZVHandlerTypeFieldModeIn)
        {
            t_success = ZVErrorThrowUnimplemented(ZVSTR("closures only support in arguments"));
            break;
        }
        if (!ImportArgument(ZVHandlerTypeInfoGetParameterType(t_type, t_made), p_arguments[t_made],
                            t_arguments[t_made]))
        {
            t_success = false;
            break;
        }
    }

    ZVValueRef t_result = nullptr;
    if (t_success)
        t_success = ZVHandlerInvoke(t_handler, t_arguments, t_count, t_result);

    if (t_success && t_return_type.named_type != kZVNullTypeInfo && t_result != nullptr)
    {
        if (ZVTypeInfoIsForeign(t_return_type.type))
            ExportResult(p_cif, t_return_type, t_result, p_return);
        else
        {
            // The C caller receives the reference.
            *static_cast<ZVValueRef *>(p_return) = t_result;
            t_result = nullptr;
        }
    }
    ZVValueRelease(t_result);
    for (uint32_t i = 0; i < t_made; i++)
        ZVValueRelease(t_arguments[i]);
}

// The libffi ABI number of each calling convention, as the handler type's call interfaces are keyed.
static const int kZVHandlerConventionAbis[] = {
    kZVHandlerTypeInfoAbiDefault, kZVHandlerTypeInfoAbiStdcall, kZVHandlerTypeInfoAbiThiscall,
    kZVHandlerTypeInfoAbiFastcall, kZVHandlerTypeInfoAbiCdecl, kZVHandlerTypeInfoAbiPascal,
    kZVHandlerTypeInfoAbiRegister,
};

bool ZVHandlerGetFunctionPtrWithAbi(ZVHandlerRef p_handler, uint32_t p_convention, void *&r_function)
{
    if (p_convention >= sizeof(kZVHandlerConventionAbis) / sizeof(kZVHandlerConventionAbis[0]))
        return ZVErrorThrowGeneric(ZVSTR("invalid abi specified"));
    int t_abi = kZVHandlerConventionAbis[p_convention];
    bool t_is_default = t_abi == kZVHandlerTypeInfoAbiDefault;

    if (t_is_default && p_handler->default_function != nullptr)
    {
        r_function = p_handler->default_function;
        return true;
    }
    if (!t_is_default)
        for (__ZVHandlerClosure *t_entry = p_handler->closures; t_entry != nullptr; t_entry = t_entry->next)
            if (t_entry->abi == t_abi)
            {
                r_function = t_entry->function;
                return true;
            }

    ffi_cif *t_cif;
    if (!ZVHandlerTypeInfoGetLayoutType(p_handler->type, t_abi, t_cif))
        return false;

    void *t_function = nullptr;
    ffi_closure *t_closure = static_cast<ffi_closure *>(ffi_closure_alloc(sizeof(ffi_closure), &t_function));
    if (t_closure == nullptr)
        return ZVErrorThrowOutOfMemory();
    if (ffi_prep_closure_loc(t_closure, t_cif, ClosureTrampoline, p_handler, t_function) != FFI_OK)
    {
        ffi_closure_free(t_closure);
        return ZVErrorThrowGeneric(ZVSTR("unexpected libffi failure"));
    }

    if (t_is_default)
    {
        p_handler->default_closure = t_closure;
        p_handler->default_function = t_function;
    }
    else
    {
        __ZVHandlerClosure *t_entry;
        if (!ZVMemoryNew(t_entry))
        {
            ffi_closure_free(t_closure);
            return false;
        }
        t_entry->abi = t_abi;
        t_entry->closure = t_closure;
        t_entry->function = t_function;
        t_entry->next = p_handler->closures;
        p_handler->closures = t_entry;
    }
    r_function = t_function;
    return true;
}

bool ZVHandlerGetFunctionPtr(ZVHandlerRef p_handler, void *&r_function)
{
    return ZVHandlerGetFunctionPtrWithAbi(p_handler, kZVHandlerCallingConventionDefault, r_function);
}

// The libffi call interfaces of handler types: the layout of each parameter and of the return value, made
// on first use, and one prepared interface per calling convention, cached in the type info.
#include "foundation/typeinfo_private.h"

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/string.h"

void ZVHandlerTypeInfoDestroyLayout(ZVTypeInfoRef p_type)
{
    __ZVHandlerCallInterface *t_entry = p_type->handler.call_interfaces;
    while (t_entry != nullptr)
    {
        __ZVHandlerCallInterface *t_next = t_entry->next;
        ZVMemoryDelete(t_entry);
        t_entry = t_next;
    }
    p_type->handler.call_interfaces = nullptr;
    if (p_type->handler.layout_owners != nullptr)
        for (uint32_t i = 0; i <= p_type->handler.count; i++)
            ZVValueRelease(p_type->handler.layout_owners[i]);
    ZVMemoryDeleteArray(p_type->handler.layout_owners);
    p_type->handler.layout_owners = nullptr;
    ZVMemoryDeleteArray(p_type->handler.layout_types);
    p_type->handler.layout_types = nullptr;
}

// Every convention the handler values name is the one C convention of this host.
static bool HostAbi(int p_abi, ffi_abi &r_abi)
{
    if (p_abi < kZVHandlerTypeInfoAbiStdcall || p_abi > kZVHandlerTypeInfoAbiRegister)
        return false;
    r_abi = FFI_DEFAULT_ABI;
    return true;
}

// The unbound named type that resolving the type would stop at, or null.
static ZVTypeInfoRef UnboundNameOf(ZVTypeInfoRef p_type)
{
    while (ZVTypeInfoIsAlias(p_type))
        p_type = ZVAliasTypeInfoGetTarget(p_type);
    if (ZVTypeInfoIsOptional(p_type))
        p_type = ZVOptionalTypeInfoGetBaseTypeInfo(p_type);
    while (ZVTypeInfoIsAlias(p_type))
        p_type = ZVAliasTypeInfoGetTarget(p_type);
    return ZVTypeInfoIsNamed(p_type) && !ZVNamedTypeInfoIsBound(p_type) ? p_type : nullptr;
}

// The libffi type of a value of the type as a call passes it: foreign data by value when allowed, the
// undefined type as nothing (for a return value), everything else as the address of a value reference.
static bool LayoutOf(ZVTypeInfoRef p_type, bool p_is_return, bool p_by_value, ffi_type *&r_layout,
                     ZVTypeInfoRef &r_owner)
{
    ZVTypeInfoRef t_unbound = UnboundNameOf(p_type);
    if (t_unbound != nullptr)
        return ZVErrorThrowUnboundType(t_unbound);
    ZVResolvedTypeInfo t_resolved;
    if (!ZVTypeInfoResolve(p_type, t_resolved))
        return false;

    if (p_is_return && t_resolved.named_type == kZVNullTypeInfo)
        r_layout = &ffi_type_void;
    else if (p_by_value && ZVTypeInfoIsForeign(t_resolved.type))
    {
        r_layout = ZVForeignTypeInfoGetLayoutType(t_resolved.type);
        r_owner = ZVValueRetain(t_resolved.type);
    }
    else
        r_layout = &ffi_type_pointer;

    // A foreign layout code without a libffi type leaves nothing to prepare an interface with.
    if (r_layout == nullptr)
        return ZVErrorThrowGeneric(ZVSTR("unexpected libffi failure"));
    return true;
}

static bool MakeLayoutTypes(ZVTypeInfoRef p_type)
{
    if (!ZVMemoryNewArray(p_type->handler.count + 1, p_type->handler.layout_types) ||
        !ZVMemoryNewArray(p_type->handler.count + 1, p_type->handler.layout_owners))
    {
        ZVHandlerTypeInfoDestroyLayout(p_type);
        return false;
    }
    ffi_type **t_layouts = p_type->handler.layout_types;
    ZVTypeInfoRef *t_owners = p_type->handler.layout_owners;
    bool t_success = LayoutOf(p_type->handler.return_type, true, true, t_layouts[0], t_owners[0]);
    for (uint32_t i = 0; t_success && i < p_type->handler.count; i++)
    {
        const ZVHandlerTypeFieldInfo &t_parameter = p_type->handler.parameters[i];
        t_success = LayoutOf(t_parameter.type, false, t_parameter.mode == kZVHandlerTypeFieldModeIn,
                             t_layouts[i + 1], t_owners[i + 1]);
    }
    if (!t_success)
    {
        // The next request starts again: the types may be bound by then.
        ZVHandlerTypeInfoDestroyLayout(p_type);
        return false;
    }
    return true;
}

bool ZVHandlerTypeInfoGetLayoutType(ZVTypeInfoRef p_type, int p_abi, ffi_cif *&r_cif)
{
    ZVTypeInfoRef t_type = p_type;
    if (ZVTypeInfoIsNamed(t_type))
        t_type = ZVNamedTypeInfoGetBoundTypeInfo(t_type);
    if (t_type == nullptr)
        return ZVErrorThrowUnboundType(p_type);
    if (!ZVTypeInfoIsHandler(t_type))
        return ZVErrorThrowGeneric(ZVSTR("unexpected libffi failure"));

    ffi_abi t_abi;
    if (!HostAbi(p_abi, t_abi))
        return ZVErrorThrowGeneric(ZVSTR("unexpected libffi failure"));

    for (__ZVHandlerCallInterface *t_entry = t_type->handler.call_interfaces; t_entry != nullptr;
         t_entry = t_entry->next)
        if (t_entry->abi == t_abi)
        {
            r_cif = &t_entry->cif;
            return true;
        }

    if (t_type->handler.layout_types == nullptr && !MakeLayoutTypes(t_type))
        return false;

    __ZVHandlerCallInterface *t_entry;
    if (!ZVMemoryNew(t_entry))
        return false;
    if (ffi_prep_cif(&t_entry->cif, t_abi, t_type->handler.count, t_type->handler.layout_types[0],
                     t_type->handler.layout_types + 1) != FFI_OK)
    {
        ZVMemoryDelete(t_entry);
        return ZVErrorThrowGeneric(ZVSTR("unexpected libffi failure"));
    }
    t_entry->abi = t_abi;
    t_entry->next = t_type->handler.call_interfaces;
    t_type->handler.call_interfaces = t_entry;
    r_cif = &t_entry->cif;
    return true;
}

// Type infos: creation and interning, named binding, resolution, conformance and defaults.
#include "foundation/typeinfo_private.h"

#include <cstring>

#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/hash.h"
#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/set.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

// Each of these globals holds a named type info, not the bare builtin one: ZVTypeInfoInitialize
// binds a name from its table to the builtin kind and stores the named type here, with one
// reference owned by the global. The conformance code compares named types with these by pointer,
// so it gives useful answers only after initialization. ZVTypeInfoFinalize releases each one and
// sets it back to null.
ZVTypeInfoRef kZVNullTypeInfo = nullptr;
ZVTypeInfoRef kZVBooleanTypeInfo = nullptr;
ZVTypeInfoRef kZVNumberTypeInfo = nullptr;
ZVTypeInfoRef kZVStringTypeInfo = nullptr;
ZVTypeInfoRef kZVNameTypeInfo = nullptr;
ZVTypeInfoRef kZVDataTypeInfo = nullptr;
ZVTypeInfoRef kZVArrayTypeInfo = nullptr;
ZVTypeInfoRef kZVListTypeInfo = nullptr;
ZVTypeInfoRef kZVSetTypeInfo = nullptr;
ZVTypeInfoRef kZVProperListTypeInfo = nullptr;
ZVTypeInfoRef kZVAnyTypeInfo = nullptr;

// This accessor and those down to ZVAnyTypeInfo return a borrowed reference, so a caller that
// keeps the result must retain it. They give null before ZVTypeInfoInitialize and after
// ZVTypeInfoFinalize.
ZVTypeInfoRef ZVNullTypeInfo()
{
    return kZVNullTypeInfo;
}
ZVTypeInfoRef ZVBooleanTypeInfo()
{
    return kZVBooleanTypeInfo;
}
ZVTypeInfoRef ZVNumberTypeInfo()
{
    return kZVNumberTypeInfo;
}
ZVTypeInfoRef ZVStringTypeInfo()
{
    return kZVStringTypeInfo;
}
ZVTypeInfoRef ZVNameTypeInfo()
{
    return kZVNameTypeInfo;
}
ZVTypeInfoRef ZVDataTypeInfo()
{
    return kZVDataTypeInfo;
}
ZVTypeInfoRef ZVArrayTypeInfo()
{
    return kZVArrayTypeInfo;
}
ZVTypeInfoRef ZVSetTypeInfo()
{
    return kZVSetTypeInfo;
}
ZVTypeInfoRef ZVListTypeInfo()
{
    return kZVListTypeInfo;
}
ZVTypeInfoRef ZVProperListTypeInfo()
{
    return kZVProperListTypeInfo;
}
ZVTypeInfoRef ZVAnyTypeInfo()
{
    return kZVAnyTypeInfo;
}

// Maps a value's type code to the named type info that describes it. The result is borrowed, and
// null for a code the switch doesn't list.
ZVTypeInfoRef ZVTypeInfoForTypeCode(ZVValueTypeCode p_code)
{
    switch (p_code)
    {
    case kZVValueTypeCodeNull:
    // A type info used as a value has no type of its own here and is described by the undefined
    // type.
    case kZVValueTypeCodeTypeInfo:
        return kZVNullTypeInfo;
    case kZVValueTypeCodeBoolean:
        return kZVBooleanTypeInfo;
    case kZVValueTypeCodeNumber:
        return kZVNumberTypeInfo;
    case kZVValueTypeCodeName:
        return kZVNameTypeInfo;
    case kZVValueTypeCodeString:
        return kZVStringTypeInfo;
    case kZVValueTypeCodeData:
        return kZVDataTypeInfo;
    case kZVValueTypeCodeArray:
        return kZVArrayTypeInfo;
    case kZVValueTypeCodeList:
        return kZVListTypeInfo;
    case kZVValueTypeCodeSet:
        return kZVSetTypeInfo;
    case kZVValueTypeCodeProperList:
        return kZVProperListTypeInfo;
    default:
        return nullptr;
    }
}

// ---- Value operations

static bool IsBuiltinKind(uint32_t p_kind)
{
    // Relies on the order of the kind enumeration: the kinds up to kZVTypeInfoKindProperList must
    // be the builtin ones, while "any" lies outside that run and is tested by itself. A new kind
    // placed inside the run would be treated as builtin, and all its instances would then compare
    // equal.
    return p_kind <= kZVTypeInfoKindProperList || p_kind == kZVTypeInfoKindAny;
}

// Frees a layout built by DeriveForeignLayout. Only a structure of several codes was allocated
// there; a single code points at one of libffi's own static types, which must not be freed. The
// type tag tells the two apart.
static void ReleaseForeignLayout(ZVTypeInfoRef p_type)
{
    ffi_type *t_layout = p_type->foreign.layout_type;
    if (t_layout != nullptr && t_layout->type == FFI_TYPE_STRUCT)
    {
        // The element list is reached through the structure, so it has to go first.
        ZVMemoryDeleteArray(t_layout->elements);
        ZVMemoryDelete(t_layout);
    }
    p_type->foreign.layout_type = nullptr;
}

// Gives up whatever the creation functions retained or allocated for the kind. It also runs for a
// type whose creation failed half way, and for a fresh duplicate dropped by interning, so every
// creator must leave its fields in a state this function can handle.
static void TypeInfoDestroy(ZVValueRef p_value)
{
    ZVTypeInfoRef t_type = static_cast<ZVTypeInfoRef>(p_value);
    switch (ZVTypeInfoKindOf(t_type))
    {
    case kZVTypeInfoKindCustom:
        ZVValueRelease(t_type->custom.base);
        break;
    case kZVTypeInfoKindRecord:
        for (uint32_t i = 0; i < t_type->record.count; i++)
        {
            ZVValueRelease(t_type->record.fields[i].name);
            ZVValueRelease(t_type->record.fields[i].type);
        }
        ZVMemoryDeleteArray(t_type->record.fields);
        break;
    case kZVTypeInfoKindHandler:
        // The call layout goes while the parameter list and the return type still exist.
        ZVHandlerTypeInfoDestroyLayout(t_type);
        for (uint32_t i = 0; i < t_type->handler.count; i++)
            ZVValueRelease(t_type->handler.parameters[i].type);
        ZVMemoryDeleteArray(t_type->handler.parameters);
        ZVValueRelease(t_type->handler.return_type);
        break;
    case kZVTypeInfoKindError:
        ZVValueRelease(t_type->error.domain);
        ZVValueRelease(t_type->error.message);
        break;
    case kZVTypeInfoKindForeign:
        ReleaseForeignLayout(t_type);
        // The descriptor declares its layout as const, but the array here is the private copy made
        // by ZVForeignTypeInfoCreate, so the type owns it and may delete it.
        ZVMemoryDeleteArray(const_cast<ZVForeignPrimitiveType *>(t_type->foreign.descriptor.layout));
        ZVValueRelease(t_type->foreign.descriptor.base_type);
        ZVValueRelease(t_type->foreign.descriptor.bridge_type);
        ZVValueRelease(t_type->foreign.descriptor.promoted_type);
        break;
    case kZVTypeInfoKindOptional:
        ZVValueRelease(t_type->optional.base);
        break;
    case kZVTypeInfoKindAlias:
        ZVValueRelease(t_type->alias.name);
        ZVValueRelease(t_type->alias.target);
        break;
    case kZVTypeInfoKindNamed:
        ZVValueRelease(t_type->named.name);
        ZVValueRelease(t_type->named.bound);
        break;
    // The builtin kinds hold no references, so nothing is left to release.
    default:
        break;
    }
}

// The flags that make two handler types different: a variadic handler and a fixed one of the same
// parameters must not intern to one object.
static constexpr uint32_t kZVTypeInfoHandlerFlags = kZVTypeInfoFlagForeignHandler | kZVTypeInfoFlagVariadic;

// Decides which type infos intern to one object. Component types are compared by pointer, which
// works because they come out of the same interning. Whatever counts as equal here must also hash
// alike in TypeInfoHash, so the two functions have to be changed together.
static bool TypeInfoIsEqualTo(ZVValueRef p_left, ZVValueRef p_right)
{
    ZVTypeInfoRef t_left = static_cast<ZVTypeInfoRef>(p_left);
    ZVTypeInfoRef t_right = static_cast<ZVTypeInfoRef>(p_right);
    ZVTypeInfoKind t_kind = ZVTypeInfoKindOf(t_left);
    if (t_kind != ZVTypeInfoKindOf(t_right))
        return false;
    // A builtin kind has no content beyond the kind itself, so there is one instance of each.
    if (IsBuiltinKind(t_kind))
        return true;

    switch (t_kind)
    {
    case kZVTypeInfoKindHandler:
        // These cheap tests also guard the loop: the counts must agree before the right-hand
        // parameters are indexed by the left-hand count.
        if ((t_left->flags & kZVTypeInfoHandlerFlags) != (t_right->flags & kZVTypeInfoHandlerFlags) ||
            t_left->handler.count != t_right->handler.count ||
            t_left->handler.return_type != t_right->handler.return_type)
            return false;
        for (uint32_t i = 0; i < t_left->handler.count; i++)
            if (t_left->handler.parameters[i].type != t_right->handler.parameters[i].type ||
                t_left->handler.parameters[i].mode != t_right->handler.parameters[i].mode)
                return false;
        return true;
    case kZVTypeInfoKindError:
        // The message is compared by reference, not by text: two errors of one domain are the same
        // type only if they share the message object too.
        return t_left->error.domain == t_right->error.domain && t_left->error.message == t_right->error.message;
    case kZVTypeInfoKindOptional:
        return t_left->optional.base == t_right->optional.base;
    case kZVTypeInfoKindAlias:
        // An alias with the empty name hashes by its address, so it may only equal itself.
        return !ZVNameIsEmpty(t_left->alias.name) && !ZVNameIsEmpty(t_right->alias.name) &&
               ZVNameIsEqualToCaseless(t_left->alias.name, t_right->alias.name) &&
               t_left->alias.target == t_right->alias.target;
    case kZVTypeInfoKindNamed:
        // The binding is left out on purpose of identity: two requests for one name are the same
        // type whether or not it is bound. Named types with an empty name don't compare equal
        // here.
        return !ZVNameIsEmpty(t_left->named.name) && !ZVNameIsEmpty(t_right->named.name) &&
               ZVNameIsEqualToCaseless(t_left->named.name, t_right->named.name);
    default:
        // Custom, record and foreign types are each distinct.
        return t_left == t_right;
    }
}

// Feeds one 32-bit word into the running hash. The kind goes in first through this function, so
// types of different kinds start from different states.
static uint32_t HashWord(uint32_t p_hash, uint32_t p_word)
{
    return ZVHashBytesStream(p_hash, &p_word, sizeof(p_word));
}

// Hashes the address, not the object behind it. This matches TypeInfoIsEqualTo, which compares the
// same components by pointer.
static uint32_t HashReference(uint32_t p_hash, const void *p_reference)
{
    uintptr_t t_word = reinterpret_cast<uintptr_t>(p_reference);
    return ZVHashBytesStream(p_hash, &t_word, sizeof(t_word));
}

// Mixes the kind with the parts that TypeInfoIsEqualTo compares. Parts left out are harmless,
// since they cause only a collision, but hashing a part that equality ignores would let equal
// types miss each other in the intern table.
static uint32_t TypeInfoHash(ZVValueRef p_value)
{
    ZVTypeInfoRef t_type = static_cast<ZVTypeInfoRef>(p_value);
    ZVTypeInfoKind t_kind = ZVTypeInfoKindOf(t_type);
    uint32_t t_hash = HashWord(0, t_kind);
    switch (t_kind)
    {
    case kZVTypeInfoKindNamed:
        // Names that differ only in case are one named type, so they must hash alike: hash the caseless key.
        return HashReference(t_hash, ZVNameGetCaselessSearchKey(t_type->named.name));
    case kZVTypeInfoKindOptional:
        return HashReference(t_hash, t_type->optional.base);
    case kZVTypeInfoKindAlias:
        if (ZVNameIsEmpty(t_type->alias.name))
            return ZVHashPointer(t_type);
        t_hash = HashReference(t_hash, ZVNameGetCaselessSearchKey(t_type->alias.name));
        return HashReference(t_hash, t_type->alias.target);
    // Records are equal only to themselves, so two records with the same fields get the same hash
    // and still remain two types.
    case kZVTypeInfoKindRecord:
        t_hash = HashWord(t_hash, t_type->record.count);
        for (uint32_t i = 0; i < t_type->record.count; i++)
        {
            t_hash = HashReference(t_hash, t_type->record.fields[i].name);
            t_hash = HashReference(t_hash, t_type->record.fields[i].type);
        }
        return t_hash;
    // The foreign and variadic flags are not hashed. A fixed and a variadic handler with the same
    // parameters therefore collide, and the flag test in TypeInfoIsEqualTo keeps them apart.
    case kZVTypeInfoKindHandler:
        t_hash = HashWord(t_hash, t_type->handler.count);
        t_hash = HashReference(t_hash, t_type->handler.return_type);
        for (uint32_t i = 0; i < t_type->handler.count; i++)
        {
            t_hash = HashReference(t_hash, t_type->handler.parameters[i].type);
            t_hash = HashWord(t_hash, t_type->handler.parameters[i].mode);
        }
        return t_hash;
    case kZVTypeInfoKindError:
        t_hash = HashReference(t_hash, t_type->error.domain);
        return HashReference(t_hash, t_type->error.message);
    case kZVTypeInfoKindCustom:
    // Both kinds are compared by identity, so the address is all the hash needs.
    case kZVTypeInfoKindForeign:
        return ZVHashPointer(t_type);
    default:
        return t_hash;
    }
}

// A named type is shown by its name. Every other kind, aliases included, is shown by its address,
// and an optional one has a prefix as well, as in "<type: optional unnamed[...]>" with the pointer
// between the brackets.
static bool TypeInfoCopyDescription(ZVValueRef p_value, ZVStringRef &r_description)
{
    ZVTypeInfoRef t_type = static_cast<ZVTypeInfoRef>(p_value);
    if (ZVTypeInfoKindOf(t_type) == kZVTypeInfoKindNamed)
        return ZVStringFormat(r_description, "<type: %@%@>", kZVEmptyString, t_type->named.name);

    ZVAutoRelease<ZVStringRef> t_unnamed;
    if (!ZVStringFormat(t_unnamed.Out(), "unnamed[%p]", p_value))
        return false;
    ZVStringRef t_prefix = ZVTypeInfoKindOf(t_type) == kZVTypeInfoKindOptional ? ZVSTR("optional ") : kZVEmptyString;
    return ZVStringFormat(r_description, "<type: %@%@>", t_prefix, t_unnamed.Get());
}

// A positional initializer, so the entries must stay in the member order of ZVValueTypeOps. The
// null entries are operations that type infos don't supply.
static const ZVValueTypeOps kZVTypeInfoOps = {
    TypeInfoDestroy, nullptr, TypeInfoIsEqualTo, TypeInfoHash, TypeInfoCopyDescription, nullptr, nullptr,
};

// Lets ZVTypeInfoRegisterOps run many times at little cost. ZVTypeInfoFinalize clears it.
static bool s_ops_registered = false;

// Called by both ZVTypeInfoInitialize and TypeInfoCreate, so a type info made before
// initialization still has its destroy, equality and hash operations, without which it could not
// be interned.
void ZVTypeInfoRegisterOps()
{
    if (s_ops_registered)
        return;
    ZVValueSetTypeOps(kZVValueTypeCodeTypeInfo, &kZVTypeInfoOps);
    ZVCustomValueRegisterOps();
    s_ops_registered = true;
}

// ---- Creation

static bool TypeInfoCreate(ZVTypeInfoKind p_kind, ZVTypeInfoRef &r_type)
{
    ZVTypeInfoRegisterOps();
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeTypeInfo, sizeof(__ZVTypeInfo), t_value))
        return false;
    r_type = static_cast<ZVTypeInfoRef>(t_value);
    // The kind shares the flags word with other bits, so it is added with an OR and what
    // ZVValueCreate put there is kept.
    r_type->flags |= p_kind;
    return true;
}

// Hands out the interned instance of a freshly made type info, consuming the fresh one.
static bool TypeInfoInterAndRelease(ZVTypeInfoRef p_type, ZVTypeInfoRef &r_type)
{
    ZVValueRef t_unique;
    // When interning fails the fresh type is still ours. Releasing it here means the argument is
    // consumed on both paths, and no caller has to clean up after a failure.
    if (!ZVValueInterAndRelease(p_type, t_unique))
    {
        ZVValueRelease(p_type);
        return false;
    }
    // This may be an older, equal instance instead of the one passed in, so callers must go on
    // with r_type and not touch the fresh pointer again.
    r_type = static_cast<ZVTypeInfoRef>(t_unique);
    return true;
}

// Asking twice for one kind gives the same object, because builtin types are equal as soon as
// their kinds match. The caller owns a reference each time.
bool ZVBuiltinTypeInfoCreate(ZVTypeInfoKind p_kind, ZVTypeInfoRef &r_type)
{
    if (!IsBuiltinKind(p_kind))
        return ZVErrorThrowGeneric(ZVSTR("Can't create typeinfo: not a builtin kind"));
    ZVTypeInfoRef t_type;
    if (!TypeInfoCreate(p_kind, t_type))
        return false;
    return TypeInfoInterAndRelease(t_type, r_type);
}

// Aliases whose names differ only in case and whose targets are the same object intern to one
// type, so the name read back later may have the spelling used by an earlier caller.
bool ZVAliasTypeInfoCreate(ZVNameRef p_name, ZVTypeInfoRef p_target, ZVTypeInfoRef &r_type)
{
    ZVTypeInfoRef t_type;
    if (!TypeInfoCreate(kZVTypeInfoKindAlias, t_type))
        return false;
    t_type->alias.name = ZVValueRetain(p_name);
    t_type->alias.target = ZVValueRetain(p_target);
    return TypeInfoInterAndRelease(t_type, r_type);
}

namespace
{
// Hooks live in a fixed table, filled from the front. With a limit of 4, a fifth different hook is
// refused with an error pending.
constexpr uint32_t kPendingHookLimit = 4;
bool (*s_pending_hooks[kPendingHookLimit])(ZVNameRef) = {};
uint32_t s_pending_hook_count = 0;
// True while ZVNamedTypeInfoCreate is running the hooks, so that a nested request for a named type
// skips them instead of recursing.
bool s_in_pending_hook = false;
} // namespace

// Adding a hook that is already in the table succeeds without a second entry, so registration code
// may run more than once.
bool ZVNamedTypeInfoAddPendingHook(bool (*p_hook)(ZVNameRef p_name))
{
    for (uint32_t i = 0; i < s_pending_hook_count; i++)
        if (s_pending_hooks[i] == p_hook)
            return true;
    if (s_pending_hook_count == kPendingHookLimit)
        return ZVErrorThrowGeneric(ZVSTR("Can't add a named type hook: too many"));
    s_pending_hooks[s_pending_hook_count++] = p_hook;
    return true;
}

// Gives the one type info for the name, which may already be bound by someone else. Code can
// therefore ask for a name first and have it bound later: everyone holding the type sees the
// binding, since they share the object. The hooks run on each outermost request, including
// requests for a name that already exists.
bool ZVNamedTypeInfoCreate(ZVNameRef p_name, ZVTypeInfoRef &r_type)
{
    // A hook making its own types asks for their named types: those requests are not told to the hooks again.
    if (s_pending_hook_count != 0 && !s_in_pending_hook)
    {
        s_in_pending_hook = true;
        bool t_ready = true;
        // Hooks run in the order they were added, and the first to answer false ends the loop and
        // makes the whole request fail.
        for (uint32_t i = 0; t_ready && i < s_pending_hook_count; i++)
            t_ready = s_pending_hooks[i](p_name);
        // Cleared before the result is examined; an early return with the flag still set would
        // silence the hooks for good.
        s_in_pending_hook = false;
        if (!t_ready)
            return false;
    }
    ZVTypeInfoRef t_type;
    if (!TypeInfoCreate(kZVTypeInfoKindNamed, t_type))
        return false;
    t_type->named.name = ZVValueRetain(p_name);
    // The fresh type has no binding. If the name was interned before, the fresh one is dropped and
    // the existing object, with its binding, is handed out.
    return TypeInfoInterAndRelease(t_type, r_type);
}

// An optional of an optional is the same optional, returned with a new reference so that the
// caller owns the result as in the other case. Only a direct optional is caught here; one behind
// an alias or a name is wrapped again, and ZVTypeInfoResolve flattens an aliased one later.
bool ZVOptionalTypeInfoCreate(ZVTypeInfoRef p_base, ZVTypeInfoRef &r_type)
{
    if (ZVTypeInfoIsOptional(p_base))
    {
        r_type = ZVValueRetain(p_base);
        return true;
    }
    ZVTypeInfoRef t_type;
    if (!TypeInfoCreate(kZVTypeInfoKindOptional, t_type))
        return false;
    t_type->optional.base = ZVValueRetain(p_base);
    return TypeInfoInterAndRelease(t_type, r_type);
}

// Custom types are compared by identity, so every call makes a new type even for the same base and
// callbacks.
bool ZVCustomTypeInfoCreate(ZVTypeInfoRef p_base, const ZVCustomTypeCallbacks *p_callbacks, ZVTypeInfoRef &r_type)
{
    ZVTypeInfoRef t_type;
    if (!TypeInfoCreate(kZVTypeInfoKindCustom, t_type))
        return false;
    // The callbacks are copied by value, so the caller's structure may go away after the call, but
    // the functions it points at must stay valid as long as the type does.
    if (p_callbacks != nullptr)
        t_type->custom.callbacks = *p_callbacks;
    if (p_base != nullptr)
        t_type->custom.base = ZVValueRetain(p_base);
    return TypeInfoInterAndRelease(t_type, r_type);
}

// Makes a new, distinct record type on each call. A negative p_count means that the list ends at
// the first entry with a null name: with -1 and the entries "x", "y", null, the count is 2.
bool ZVRecordTypeInfoCreate(const ZVRecordTypeFieldInfo *p_fields, int32_t p_count, ZVTypeInfoRef &r_type)
{
    uint32_t t_count = 0;
    if (p_count >= 0)
        t_count = static_cast<uint32_t>(p_count);
    else
        while (p_fields[t_count].name != nullptr)
            t_count++;

    ZVTypeInfoRef t_type;
    if (!TypeInfoCreate(kZVTypeInfoKindRecord, t_type))
        return false;
    if (!ZVMemoryNewArray(t_count, t_type->record.fields))
    {
        ZVValueRelease(t_type);
        return false;
    }
    // The count is stored only once the array exists, so the release on the failure path above
    // never sees a count without fields behind it.
    t_type->record.count = t_count;
    for (uint32_t i = 0; i < t_count; i++)
    {
        t_type->record.fields[i].name = ZVValueRetain(p_fields[i].name);
        t_type->record.fields[i].type = ZVValueRetain(p_fields[i].type);
    }
    return TypeInfoInterAndRelease(t_type, r_type);
}

// Shared by the plain and foreign creators. A negative p_count means that the list ends at the
// first entry with a null type, so in such a list a variadic marker needs a type of its own, or it
// would be taken for the end and the handler would come out as fixed.
static bool HandlerTypeInfoCreate(bool p_foreign, const ZVHandlerTypeFieldInfo *p_parameters, int32_t p_count,
                                  ZVTypeInfoRef p_return_type, ZVTypeInfoRef &r_type)
{
    uint32_t t_count = 0;
    if (p_count >= 0)
        t_count = static_cast<uint32_t>(p_count);
    else
        while (p_parameters[t_count].type != nullptr)
            t_count++;

    bool t_variadic = false;
    for (uint32_t i = 0; i < t_count; i++)
        if (p_parameters[i].mode == kZVHandlerTypeFieldModeVariadic)
        {
            // The check comes before anything is allocated, so the error return has nothing to
            // free. A lone variadic marker fails too, because it is at index 0.
            if (i == 0 || i + 1 != t_count)
                return ZVErrorThrowGeneric(ZVSTR("Variadic parameter cannot be first, and must be last"));
            t_variadic = true;
        }
    // The marker is recorded as a flag and dropped from the list. An "in" parameter followed by
    // the marker gives count 2 on entry, and the type stores count 1 with the variadic flag set.
    if (t_variadic)
        t_count--;

    ZVTypeInfoRef t_type;
    if (!TypeInfoCreate(kZVTypeInfoKindHandler, t_type))
        return false;
    if (p_foreign)
        t_type->flags |= kZVTypeInfoFlagForeignHandler;
    if (t_variadic)
        t_type->flags |= kZVTypeInfoFlagVariadic;
    if (!ZVMemoryNewArray(t_count, t_type->handler.parameters))
    {
        ZVValueRelease(t_type);
        return false;
    }
    // As with records, the count follows the allocation, so a failed handler is never destroyed
    // with a count for parameters it doesn't have.
    t_type->handler.count = t_count;
    for (uint32_t i = 0; i < t_count; i++)
    {
        t_type->handler.parameters[i].type = ZVValueRetain(p_parameters[i].type);
        t_type->handler.parameters[i].mode = p_parameters[i].mode;
    }
    t_type->handler.return_type = ZVValueRetain(p_return_type);
    return TypeInfoInterAndRelease(t_type, r_type);
}

bool ZVHandlerTypeInfoCreate(const ZVHandlerTypeFieldInfo *p_parameters, int32_t p_count,
                             ZVTypeInfoRef p_return_type, ZVTypeInfoRef &r_type)
{
    return HandlerTypeInfoCreate(false, p_parameters, p_count, p_return_type, r_type);
}

bool ZVForeignHandlerTypeInfoCreate(const ZVHandlerTypeFieldInfo *p_parameters, int32_t p_count,
                                    ZVTypeInfoRef p_return_type, ZVTypeInfoRef &r_type)
{
    return HandlerTypeInfoCreate(true, p_parameters, p_count, p_return_type, r_type);
}

// Interns to an earlier error type only when both the domain and the message are the same objects;
// an equal text in another string object makes another type.
bool ZVErrorTypeInfoCreate(ZVNameRef p_domain, ZVStringRef p_message, ZVTypeInfoRef &r_type)
{
    ZVTypeInfoRef t_type;
    if (!TypeInfoCreate(kZVTypeInfoKindError, t_type))
        return false;
    t_type->error.domain = ZVValueRetain(p_domain);
    t_type->error.message = ZVValueRetain(p_message);
    return TypeInfoInterAndRelease(t_type, r_type);
}

// The pointers are libffi's own static descriptors, so the result is never freed. A boolean
// travels as an unsigned byte.
static ffi_type *PrimitiveLayoutType(ZVForeignPrimitiveType p_code)
{
    switch (p_code)
    {
    case kZVForeignPrimitiveTypeVoid:
        return &ffi_type_void;
    case kZVForeignPrimitiveTypeBool:
    case kZVForeignPrimitiveTypeUInt8:
        return &ffi_type_uint8;
    case kZVForeignPrimitiveTypeSInt8:
        return &ffi_type_sint8;
    case kZVForeignPrimitiveTypeUInt16:
        return &ffi_type_uint16;
    case kZVForeignPrimitiveTypeSInt16:
        return &ffi_type_sint16;
    case kZVForeignPrimitiveTypeUInt32:
        return &ffi_type_uint32;
    case kZVForeignPrimitiveTypeSInt32:
        return &ffi_type_sint32;
    case kZVForeignPrimitiveTypeUInt64:
        return &ffi_type_uint64;
    case kZVForeignPrimitiveTypeSInt64:
        return &ffi_type_sint64;
    case kZVForeignPrimitiveTypeFloat:
        return &ffi_type_float;
    case kZVForeignPrimitiveTypeDouble:
        return &ffi_type_double;
    case kZVForeignPrimitiveTypePointer:
        return &ffi_type_pointer;
    default:
        return nullptr;
    }
}

// One code is that primitive; several are a structure whose size and alignment libffi computes when a call
// interface first uses it. A code without a libffi type leaves the type without a layout (null), which
// call-interface preparation then refuses.
static bool DeriveForeignLayout(ZVTypeInfoRef p_type)
{
    const ZVForeignTypeDescriptor &t_descriptor = p_type->foreign.descriptor;
    // No codes means no layout, and this is a success: the layout type simply stays null.
    if (t_descriptor.layout_count == 0)
        return true;
    if (t_descriptor.layout_count == 1)
    {
        // The static libffi type is used directly, without a structure around it, and
        // ReleaseForeignLayout later leaves it alone.
        p_type->foreign.layout_type = PrimitiveLayoutType(t_descriptor.layout[0]);
        return true;
    }

    // All codes are checked before the first allocation. This early return therefore needs no
    // cleanup, and the filling loop below can't put a null among the elements, which libffi would
    // read as the end of the list.
    for (uint32_t i = 0; i < t_descriptor.layout_count; i++)
        if (PrimitiveLayoutType(t_descriptor.layout[i]) == nullptr)
            return true;

    ffi_type *t_struct;
    if (!ZVMemoryNew(t_struct))
        return false;
    // The extra element is the null that ends libffi's element list. Two codes, SInt32 and Double,
    // need three slots. The loop below fills only the first two, so the last must come back null
    // from ZVMemoryNewArray.
    if (!ZVMemoryNewArray(t_descriptor.layout_count + 1, t_struct->elements))
    {
        ZVMemoryDelete(t_struct);
        return false;
    }
    t_struct->type = FFI_TYPE_STRUCT;
    for (uint32_t i = 0; i < t_descriptor.layout_count; i++)
        t_struct->elements[i] = PrimitiveLayoutType(t_descriptor.layout[i]);
    // Attached only when complete, so from here TypeInfoDestroy frees the structure together with
    // the type.
    p_type->foreign.layout_type = t_struct;
    return true;
}

// Copies the descriptor, including its layout codes, and retains the three types it names. The
// caller's descriptor need not outlive the call. Each call makes a distinct type, since foreign
// types are compared by identity.
bool ZVForeignTypeInfoCreate(const ZVForeignTypeDescriptor *p_descriptor, ZVTypeInfoRef &r_type)
{
    ZVTypeInfoRef t_type;
    if (!TypeInfoCreate(kZVTypeInfoKindForeign, t_type))
        return false;
    ZVForeignTypeDescriptor &t_copy = t_type->foreign.descriptor;
    t_copy = *p_descriptor;
    // The structure copy has just taken over the caller's layout pointer. It is cleared at once,
    // because a release on one of the failure paths below would otherwise delete an array that
    // belongs to the caller.
    t_copy.layout = nullptr;
    t_copy.layout_count = 0;
    // The three types are retained before anything can fail, as TypeInfoDestroy releases all of
    // them.
    if (t_copy.base_type != nullptr)
        ZVValueRetain(t_copy.base_type);
    if (t_copy.bridge_type != nullptr)
        ZVValueRetain(t_copy.bridge_type);
    if (t_copy.promoted_type != nullptr)
        ZVValueRetain(t_copy.promoted_type);

    ZVForeignPrimitiveType *t_layout;
    if (!ZVMemoryNewArray(p_descriptor->layout_count, t_layout))
    {
        ZVValueRelease(t_type);
        return false;
    }
    // A descriptor with no codes may carry a null layout, and memcpy must not be given a null
    // pointer even for zero bytes.
    if (p_descriptor->layout_count != 0)
        memcpy(t_layout, p_descriptor->layout, p_descriptor->layout_count);
    t_copy.layout = t_layout;
    t_copy.layout_count = p_descriptor->layout_count;

    if (!DeriveForeignLayout(t_type))
    {
        ZVValueRelease(t_type);
        return false;
    }
    return TypeInfoInterAndRelease(t_type, r_type);
}

// Binds a fresh type to the named type info of the name; consumes the fresh type.
static bool NamedBindAndRelease(ZVNameRef p_name, ZVTypeInfoRef p_type, ZVTypeInfoRef &r_type)
{
    // Owns the fresh type on every path. On success the binding has its own reference, so
    // releasing this one leaves the named type as the holder.
    ZVAutoRelease<ZVTypeInfoRef> t_type(p_type);
    ZVTypeInfoRef t_named;
    if (!ZVNamedTypeInfoCreate(p_name, t_named))
        return false;
    // Fails with an error pending if the name is already bound, so creating a named custom or
    // foreign type twice under one name doesn't replace the first.
    if (!ZVNamedTypeInfoBind(t_named, t_type))
    {
        ZVValueRelease(t_named);
        return false;
    }
    r_type = t_named;
    return true;
}

// The caller gets the named type, not the custom one. The custom type is kept alive by the binding
// and can be read through the named type, because ZVCustomTypeInfoGetCallbacks and its like look
// through one name.
bool ZVNamedCustomTypeInfoCreate(ZVNameRef p_name, ZVTypeInfoRef p_base, const ZVCustomTypeCallbacks *p_callbacks,
                                 ZVTypeInfoRef &r_type)
{
    ZVTypeInfoRef t_type;
    if (!ZVCustomTypeInfoCreate(p_base, p_callbacks, t_type))
        return false;
    return NamedBindAndRelease(p_name, t_type, r_type);
}

bool ZVNamedForeignTypeInfoCreate(ZVNameRef p_name, const ZVForeignTypeDescriptor *p_descriptor,
                                  ZVTypeInfoRef &r_type)
{
    ZVTypeInfoRef t_type;
    if (!ZVForeignTypeInfoCreate(p_descriptor, t_type))
        return false;
    return NamedBindAndRelease(p_name, t_type, r_type);
}

// ---- Kinds and readers

ZVTypeInfoKind ZVTypeInfoGetKind(ZVTypeInfoRef p_type)
{
    return ZVTypeInfoKindOf(p_type);
}

bool ZVTypeInfoIsAlias(ZVTypeInfoRef p_type)
{
    return ZVTypeInfoKindOf(p_type) == kZVTypeInfoKindAlias;
}

bool ZVTypeInfoIsNamed(ZVTypeInfoRef p_type)
{
    return ZVTypeInfoKindOf(p_type) == kZVTypeInfoKindNamed;
}

bool ZVTypeInfoIsOptional(ZVTypeInfoRef p_type)
{
    return ZVTypeInfoKindOf(p_type) == kZVTypeInfoKindOptional;
}

bool ZVTypeInfoIsRecord(ZVTypeInfoRef p_type)
{
    return ZVTypeInfoKindOf(p_type) == kZVTypeInfoKindRecord;
}

bool ZVTypeInfoIsHandler(ZVTypeInfoRef p_type)
{
    return ZVTypeInfoKindOf(p_type) == kZVTypeInfoKindHandler;
}

bool ZVTypeInfoIsError(ZVTypeInfoRef p_type)
{
    return ZVTypeInfoKindOf(p_type) == kZVTypeInfoKindError;
}

bool ZVTypeInfoIsForeign(ZVTypeInfoRef p_type)
{
    return ZVTypeInfoKindOf(p_type) == kZVTypeInfoKindForeign;
}

bool ZVTypeInfoIsCustom(ZVTypeInfoRef p_type)
{
    return ZVTypeInfoKindOf(p_type) == kZVTypeInfoKindCustom;
}

// A named type answers for the type it is bound to; null when it is unbound or of another kind.
static ZVTypeInfoRef Unnamed(ZVTypeInfoRef p_type, ZVTypeInfoKind p_kind)
{
    if (p_type != nullptr && ZVTypeInfoKindOf(p_type) == kZVTypeInfoKindNamed)
        p_type = p_type->named.bound;
    if (p_type == nullptr || ZVTypeInfoKindOf(p_type) != p_kind)
        return nullptr;
    return p_type;
}

// The readers for aliases, optionals and names test the type itself and don't look through a
// binding, unlike the readers based on Unnamed. Their results are borrowed.
ZVNameRef ZVAliasTypeInfoGetName(ZVTypeInfoRef p_type)
{
    return ZVTypeInfoIsAlias(p_type) ? p_type->alias.name : nullptr;
}

ZVTypeInfoRef ZVAliasTypeInfoGetTarget(ZVTypeInfoRef p_type)
{
    return ZVTypeInfoIsAlias(p_type) ? p_type->alias.target : nullptr;
}

ZVTypeInfoRef ZVOptionalTypeInfoGetBaseTypeInfo(ZVTypeInfoRef p_type)
{
    return ZVTypeInfoIsOptional(p_type) ? p_type->optional.base : nullptr;
}

ZVNameRef ZVNamedTypeInfoGetName(ZVTypeInfoRef p_type)
{
    return ZVTypeInfoIsNamed(p_type) ? p_type->named.name : nullptr;
}

bool ZVNamedTypeInfoIsBound(ZVTypeInfoRef p_type)
{
    return ZVTypeInfoIsNamed(p_type) && p_type->named.bound != nullptr;
}

// Null means either that the type is unbound or that it is no named type, and no error is set.
// ZVNamedTypeInfoResolve is the variant that reports this as an error.
ZVTypeInfoRef ZVNamedTypeInfoGetBoundTypeInfo(ZVTypeInfoRef p_type)
{
    return ZVTypeInfoIsNamed(p_type) ? p_type->named.bound : nullptr;
}

// The result points into the type info itself, so it is valid only while that type lives. If it
// was reached through a name, unbinding the name may end it.
const ZVCustomTypeCallbacks *ZVCustomTypeInfoGetCallbacks(ZVTypeInfoRef p_type)
{
    ZVTypeInfoRef t_type = Unnamed(p_type, kZVTypeInfoKindCustom);
    return t_type != nullptr ? &t_type->custom.callbacks : nullptr;
}

ZVTypeInfoRef ZVCustomTypeInfoGetBaseTypeInfo(ZVTypeInfoRef p_type)
{
    ZVTypeInfoRef t_type = Unnamed(p_type, kZVTypeInfoKindCustom);
    return t_type != nullptr ? t_type->custom.base : nullptr;
}

// Zero stands both for an empty record and for a type that is no record.
uint32_t ZVRecordTypeInfoGetFieldCount(ZVTypeInfoRef p_type)
{
    ZVTypeInfoRef t_type = Unnamed(p_type, kZVTypeInfoKindRecord);
    return t_type != nullptr ? t_type->record.count : 0;
}

// The field at p_index of a record type; null when the type is no record or the index is past the end.
static const ZVRecordTypeFieldInfo *RecordField(ZVTypeInfoRef p_type, uint32_t p_index)
{
    ZVTypeInfoRef t_type = Unnamed(p_type, kZVTypeInfoKindRecord);
    if (t_type == nullptr || p_index >= t_type->record.count)
        return nullptr;
    return &t_type->record.fields[p_index];
}

ZVNameRef ZVRecordTypeInfoGetFieldName(ZVTypeInfoRef p_type, uint32_t p_index)
{
    const ZVRecordTypeFieldInfo *t_field = RecordField(p_type, p_index);
    return t_field != nullptr ? t_field->name : nullptr;
}

ZVTypeInfoRef ZVRecordTypeInfoGetFieldType(ZVTypeInfoRef p_type, uint32_t p_index)
{
    const ZVRecordTypeFieldInfo *t_field = RecordField(p_type, p_index);
    return t_field != nullptr ? t_field->type : nullptr;
}

static bool HandlerHasFlag(ZVTypeInfoRef p_type, uint32_t p_flag)
{
    ZVTypeInfoRef t_type = Unnamed(p_type, kZVTypeInfoKindHandler);
    return t_type != nullptr && (t_type->flags & p_flag) != 0;
}

bool ZVHandlerTypeInfoIsForeign(ZVTypeInfoRef p_type)
{
    return HandlerHasFlag(p_type, kZVTypeInfoFlagForeignHandler);
}

bool ZVHandlerTypeInfoIsVariadic(ZVTypeInfoRef p_type)
{
    return HandlerHasFlag(p_type, kZVTypeInfoFlagVariadic);
}

ZVTypeInfoRef ZVHandlerTypeInfoGetReturnType(ZVTypeInfoRef p_type)
{
    ZVTypeInfoRef t_type = Unnamed(p_type, kZVTypeInfoKindHandler);
    return t_type != nullptr ? t_type->handler.return_type : nullptr;
}

// A variadic tail is not counted, as creation removed its marker; ask ZVHandlerTypeInfoIsVariadic
// about it.
uint32_t ZVHandlerTypeInfoGetParameterCount(ZVTypeInfoRef p_type)
{
    ZVTypeInfoRef t_type = Unnamed(p_type, kZVTypeInfoKindHandler);
    return t_type != nullptr ? t_type->handler.count : 0;
}

// The parameter at p_index of a handler type; null when the type is no handler or the index is past the end.
static const ZVHandlerTypeFieldInfo *HandlerParameter(ZVTypeInfoRef p_type, uint32_t p_index)
{
    ZVTypeInfoRef t_type = Unnamed(p_type, kZVTypeInfoKindHandler);
    if (t_type == nullptr || p_index >= t_type->handler.count)
        return nullptr;
    return &t_type->handler.parameters[p_index];
}

ZVHandlerTypeFieldMode ZVHandlerTypeInfoGetParameterMode(ZVTypeInfoRef p_type, uint32_t p_index)
{
    const ZVHandlerTypeFieldInfo *t_parameter = HandlerParameter(p_type, p_index);
    // An index past the end reads as "in", which looks the same as a real "in" parameter, so check
    // the count first.
    return t_parameter != nullptr ? t_parameter->mode : kZVHandlerTypeFieldModeIn;
}

ZVTypeInfoRef ZVHandlerTypeInfoGetParameterType(ZVTypeInfoRef p_type, uint32_t p_index)
{
    const ZVHandlerTypeFieldInfo *t_parameter = HandlerParameter(p_type, p_index);
    return t_parameter != nullptr ? t_parameter->type : nullptr;
}

ZVNameRef ZVErrorTypeInfoGetDomain(ZVTypeInfoRef p_type)
{
    ZVTypeInfoRef t_type = Unnamed(p_type, kZVTypeInfoKindError);
    return t_type != nullptr ? t_type->error.domain : nullptr;
}

ZVStringRef ZVErrorTypeInfoGetMessage(ZVTypeInfoRef p_type)
{
    ZVTypeInfoRef t_type = Unnamed(p_type, kZVTypeInfoKindError);
    return t_type != nullptr ? t_type->error.message : nullptr;
}

const ZVForeignTypeDescriptor *ZVForeignTypeInfoGetDescriptor(ZVTypeInfoRef p_type)
{
    ZVTypeInfoRef t_type = Unnamed(p_type, kZVTypeInfoKindForeign);
    return t_type != nullptr ? &t_type->foreign.descriptor : nullptr;
}

// Borrowed from the type and null when no layout could be derived, as for a descriptor without
// codes.
ffi_type *ZVForeignTypeInfoGetLayoutType(ZVTypeInfoRef p_type)
{
    ZVTypeInfoRef t_type = Unnamed(p_type, kZVTypeInfoKindForeign);
    return t_type != nullptr ? t_type->foreign.layout_type : nullptr;
}

// ---- Binding

bool ZVNamedTypeInfoBind(ZVTypeInfoRef p_named, ZVTypeInfoRef p_type)
{
    if (!ZVTypeInfoIsNamed(p_named))
        return ZVErrorThrowGeneric(ZVSTR("Can't bind typeinfo: not a named type"));
    // Binding again is an error even with the same type. A name has to be unbound before it can
    // take a new binding.
    if (p_named->named.bound != nullptr)
    {
        // The message shows the name of a named or alias type; any other type is passed as a value
        // itself and appears by its description.
        ZVValueRef t_name = p_type;
        if (ZVTypeInfoIsNamed(p_type))
            t_name = p_type->named.name;
        else if (ZVTypeInfoIsAlias(p_type))
            t_name = p_type->alias.name;
        return ZVErrorCreateAndThrowWithMessage(kZVGenericErrorTypeInfo,
                                                ZVSTR("Can't bind typeinfo %{name}: already bound to %{self}"),
                                                "name", t_name, "self", p_named->named.name, nullptr);
    }
    // It is fine to change an interned object here because neither TypeInfoIsEqualTo nor
    // TypeInfoHash reads the binding, so its place in the intern table stays right.
    p_named->named.bound = ZVValueRetain(p_type);
    return true;
}

bool ZVNamedTypeInfoUnbind(ZVTypeInfoRef p_named)
{
    if (!ZVNamedTypeInfoIsBound(p_named))
        return ZVErrorThrowGeneric(ZVSTR("Can't unbind typeinfo: not bound"));
    // This may be the last reference to the bound type. Pointers obtained earlier from
    // ZVNamedTypeInfoResolve or the bound-type reader are borrowed, and must have been retained if
    // they are used after this.
    ZVValueRelease(p_named->named.bound);
    p_named->named.bound = nullptr;
    return true;
}

// Follows one binding and returns it borrowed; p_named must itself be a bound named type, or the
// call fails with an error pending.
bool ZVNamedTypeInfoResolve(ZVTypeInfoRef p_named, ZVTypeInfoRef &r_type)
{
    if (!ZVNamedTypeInfoIsBound(p_named))
        return ZVErrorThrowGeneric(ZVSTR("Can't resolve typeinfo: not bound"));
    r_type = p_named->named.bound;
    return true;
}

// ---- Using types

// The next link of a chain of aliases and bound named types, or null at its end.
static ZVTypeInfoRef TargetOf(ZVTypeInfoRef p_type)
{
    switch (ZVTypeInfoKindOf(p_type))
    {
    case kZVTypeInfoKindAlias:
        return p_type->alias.target;
    case kZVTypeInfoKindNamed:
        return p_type->named.bound;
    default:
        return nullptr;
    }
}

// Returns a borrowed constant. A null pointer means that the type has no default, which is not the
// same as kZVNull, the default of the undefined type and of optionals.
ZVValueRef ZVTypeInfoGetDefault(ZVTypeInfoRef p_type)
{
    // Rebinding can close a chain of named types and aliases into a loop; the second cursor, moving at half
    // speed, meets the first when it does, and such a type has no default.
    ZVTypeInfoRef t_type = p_type;
    ZVTypeInfoRef t_slow = p_type;
    bool t_step_slow = false;
    while (ZVTypeInfoIsAlias(t_type) || ZVTypeInfoIsNamed(t_type))
    {
        t_type = TargetOf(t_type);
        if (t_type == nullptr)
            return nullptr;
        // The slow cursor needs no null test, since it only visits links the fast one has already
        // passed. Take a name N bound to an alias A whose target is N: the fast cursor goes to A,
        // N, A while the slow one is at N, A, A, so they meet on the third step. A name bound to
        // itself is caught on the first.
        if (t_step_slow)
            t_slow = TargetOf(t_slow);
        t_step_slow = !t_step_slow;
        if (t_type == t_slow)
            return nullptr;
    }

    switch (ZVTypeInfoKindOf(t_type))
    {
    case kZVTypeInfoKindNull:
        return kZVNull;
    case kZVTypeInfoKindBoolean:
        return kZVFalse;
    case kZVTypeInfoKindNumber:
        return kZVZero;
    case kZVTypeInfoKindName:
        return kZVEmptyName;
    case kZVTypeInfoKindString:
        return kZVEmptyString;
    case kZVTypeInfoKindData:
        return kZVEmptyData;
    case kZVTypeInfoKindArray:
        return kZVEmptyArray;
    case kZVTypeInfoKindList:
        return kZVEmptyList;
    case kZVTypeInfoKindSet:
        return kZVEmptySet;
    case kZVTypeInfoKindProperList:
        return kZVEmptyProperList;
    // The base is not consulted: an optional number defaults to kZVNull and not to zero.
    case kZVTypeInfoKindOptional:
        return kZVNull;
    // Any, custom, record, handler, error and foreign types end here.
    default:
        return nullptr;
    }
}

// Splits a type into three answers: whether it is optional, the name it was reached by, and the
// type behind that name. References in the result are borrowed. It fails with an error pending
// when the name is unbound.
bool ZVTypeInfoResolve(ZVTypeInfoRef p_type, ZVResolvedTypeInfo &r_resolved)
{
    // Alias targets exist before the alias is made, so alias chains cannot loop.
    ZVTypeInfoRef t_type = p_type;
    while (ZVTypeInfoIsAlias(t_type))
        t_type = t_type->alias.target;

    if (ZVTypeInfoIsNamed(t_type))
    {
        if (t_type->named.bound == nullptr)
            return ZVErrorThrowGeneric(ZVSTR("Can't resolve typeinfo: not bound"));
        // The binding is handed over as it stands and is not resolved further.
        r_resolved = {false, t_type, t_type->named.bound};
        return true;
    }

    if (ZVTypeInfoIsOptional(t_type))
    {
        ZVResolvedTypeInfo t_base;
        if (!ZVTypeInfoResolve(t_type->optional.base, t_base))
            return false;
        // Whether the base was optional itself no longer matters, so an optional of an alias of an
        // optional string gives the same result as a plain optional string.
        r_resolved = {true, t_base.named_type, t_base.type};
        return true;
    }

    // A type reached without a name has a null named_type, which the conformance rules based on
    // names can't match.
    r_resolved = {false, nullptr, t_type};
    return true;
}

// The type a custom or foreign type derives from, a named base replaced by its binding; null at the end of
// the chain (the undefined type, an unbound name, or a type that derives from nothing).
static ZVTypeInfoRef BaseOf(ZVTypeInfoRef p_type)
{
    ZVTypeInfoRef t_base = nullptr;
    if (ZVTypeInfoIsCustom(p_type))
        t_base = p_type->custom.base;
    else if (ZVTypeInfoIsForeign(p_type))
        t_base = p_type->foreign.descriptor.base_type;
    // The undefined type as a base marks a root, so it ends the chain just as a missing base does.
    if (t_base == kZVNullTypeInfo)
        return nullptr;
    return t_base;
}

// Whether the target named type is the type or one of the types it derives from.
static bool DerivesFrom(ZVTypeInfoRef p_type, ZVTypeInfoRef p_target_named)
{
    if (p_target_named == nullptr)
        return false;
    // A custom type whose base is a name bound back to itself makes a loop; the half-speed cursor ends it.
    ZVTypeInfoRef t_slow = p_type;
    bool t_step_slow = false;
    for (ZVTypeInfoRef t_type = p_type; t_type != nullptr;)
    {
        if (t_type == p_target_named)
            return true;
        t_type = BaseOf(t_type);
        if (t_type != nullptr && ZVTypeInfoIsNamed(t_type))
        {
            // The name has to be compared before it is replaced by its binding, since targets are
            // named types and the name would be lost after the next statement.
            if (t_type == p_target_named)
                return true;
            t_type = t_type->named.bound;
        }
        if (t_step_slow)
        {
            t_slow = BaseOf(t_slow);
            if (t_slow != nullptr && ZVTypeInfoIsNamed(t_slow))
                t_slow = t_slow->named.bound;
        }
        t_step_slow = !t_step_slow;
        // Take a custom type C whose base is the name N, bound back to C: the first pass goes from
        // C through N to C, meets the slow cursor still waiting at C, and answers false. The null
        // test keeps a normal end of the chain from being mistaken for a meeting.
        if (t_type != nullptr && t_type == t_slow)
            return false;
    }
    return false;
}

// Handler types whose return or parameter types name each other through named types would otherwise recurse
// without end; past this depth the answer is no.
static constexpr uint32_t kZVTypeInfoConformanceDepthLimit = 64;
// Counts how deeply handler comparisons are nested across the mutual calls of ZVTypeInfoConforms,
// ZVResolvedTypeInfoConforms and HandlerConforms; it is back at zero when the outermost comparison
// ends.
static uint32_t s_conformance_depth = 0;

// Both arguments must be handler types with equal parameter counts, which the caller has checked;
// the loop indexes the target's parameters by the source's count.
static bool HandlerConforms(ZVTypeInfoRef p_source, ZVTypeInfoRef p_target)
{
    if (!ZVTypeInfoConforms(p_source->handler.return_type, p_target->handler.return_type))
        return false;
    for (uint32_t i = 0; i < p_source->handler.count; i++)
    {
        const ZVHandlerTypeFieldInfo &t_source = p_source->handler.parameters[i];
        const ZVHandlerTypeFieldInfo &t_target = p_target->handler.parameters[i];
        if (t_source.mode != t_target.mode)
            return false;
        // The mode sets the direction of the test. An "in" parameter checks source against target,
        // an "out" parameter checks target against source, and any other mode passes both tests,
        // so its types must conform each way.
        if (t_source.mode != kZVHandlerTypeFieldModeOut && !ZVTypeInfoConforms(t_source.type, t_target.type))
            return false;
        if (t_source.mode != kZVHandlerTypeFieldModeIn && !ZVTypeInfoConforms(t_target.type, t_source.type))
            return false;
    }
    return true;
}

// The order of the rules matters: the undefined type and "any" are settled first, then foreign
// types, then custom types, and handlers last. The optional flag of the source is not read, so an
// optional string conforms to string by the name test below.
bool ZVResolvedTypeInfoConforms(const ZVResolvedTypeInfo &p_source, const ZVResolvedTypeInfo &p_target)
{
    // The null test is needed because two unrelated types without names would otherwise match
    // through their null named_type.
    if (p_source.named_type != nullptr && p_source.named_type == p_target.named_type)
        return true;
    // The undefined type is a value of every optional type, and any takes it as it takes everything.
    if (p_source.named_type == kZVNullTypeInfo)
        return p_target.is_optional || p_target.named_type == kZVAnyTypeInfo;
    if (p_target.named_type == kZVAnyTypeInfo)
        return true;

    if (ZVTypeInfoIsForeign(p_source.type))
    {
        ZVTypeInfoRef t_bridge = p_source.type->foreign.descriptor.bridge_type;
        bool t_has_bridge = t_bridge != nullptr && t_bridge != kZVNullTypeInfo;
        // Two foreign types that bridge to the same type conform to each other, even if neither
        // derives from the other. If both bridge to kZVNumberTypeInfo, for example, either can
        // stand for the other.
        if (t_has_bridge && ZVTypeInfoIsForeign(p_target.type) &&
            p_target.type->foreign.descriptor.bridge_type == t_bridge)
            return true;
        // A foreign value also conforms to exactly the type it bridges to; otherwise only its
        // chain of base types counts.
        if (t_has_bridge && t_bridge == p_target.named_type)
            return true;
        return DerivesFrom(p_source.type, p_target.named_type);
    }

    if (ZVTypeInfoIsForeign(p_target.type))
    {
        ZVTypeInfoRef t_bridge = p_target.type->foreign.descriptor.bridge_type;
        // The opposite direction, from an ordinary type to a foreign one, takes only the bridge
        // type itself. Types derived from the bridge type are not accepted.
        return t_bridge != nullptr && t_bridge != kZVNullTypeInfo && t_bridge == p_source.named_type;
    }

    if (ZVTypeInfoIsCustom(p_source.type))
        return DerivesFrom(p_source.type, p_target.named_type);

    if (ZVTypeInfoIsHandler(p_source.type) && ZVTypeInfoIsHandler(p_target.type) &&
        p_source.type->handler.count == p_target.type->handler.count)
    {
        if (s_conformance_depth >= kZVTypeInfoConformanceDepthLimit)
            return false;
        s_conformance_depth++;
        // The result is held in a variable so that the depth is lowered again whichever way the
        // comparison ends. Returning it directly would leave the counter raised and bring later
        // comparisons closer to the limit.
        bool t_conforms = HandlerConforms(p_source.type, p_target.type);
        s_conformance_depth--;
        return t_conforms;
    }

    return false;
}

// A false answer has two causes: the types don't conform, or one of them has an unbound name, in
// which case ZVTypeInfoResolve has left an error pending.
bool ZVTypeInfoConforms(ZVTypeInfoRef p_source, ZVTypeInfoRef p_target)
{
    // Besides saving work, this lets a type conform to itself when it can't be resolved, such as a
    // name not yet bound.
    if (p_source == p_target)
        return true;
    ZVResolvedTypeInfo t_source, t_target;
    if (!ZVTypeInfoResolve(p_source, t_source) || !ZVTypeInfoResolve(p_target, t_target))
        return false;
    return ZVResolvedTypeInfoConforms(t_source, t_target);
}

// ---- Start and end

struct ZVBuiltinTypeInfoEntry
{
    const char *name;
    ZVTypeInfoKind kind;
    // The address of the global, not its value, because the global is still null when the table is
    // built.
    ZVTypeInfoRef *global;
};

// The names don't follow the kinds word for word: the name ending in "stringlist" is
// kZVTypeInfoKindList, and the one ending in "list" is kZVTypeInfoKindProperList.
static const ZVBuiltinTypeInfoEntry kZVBuiltinTypeInfos[] = {
    {"quorvane.lang.undefined", kZVTypeInfoKindNull, &kZVNullTypeInfo},
    {"quorvane.lang.boolean", kZVTypeInfoKindBoolean, &kZVBooleanTypeInfo},
    {"quorvane.lang.number", kZVTypeInfoKindNumber, &kZVNumberTypeInfo},
    {"quorvane.lang.string", kZVTypeInfoKindString, &kZVStringTypeInfo},
    {"quorvane.lang.name", kZVTypeInfoKindName, &kZVNameTypeInfo},
    {"quorvane.lang.data", kZVTypeInfoKindData, &kZVDataTypeInfo},
    {"quorvane.lang.array", kZVTypeInfoKindArray, &kZVArrayTypeInfo},
    {"quorvane.lang.stringlist", kZVTypeInfoKindList, &kZVListTypeInfo},
    {"quorvane.lang.set", kZVTypeInfoKindSet, &kZVSetTypeInfo},
    {"quorvane.lang.list", kZVTypeInfoKindProperList, &kZVProperListTypeInfo},
    {"quorvane.lang.any", kZVTypeInfoKindAny, &kZVAnyTypeInfo},
};

// Creates the type behind each row, binds it to its name and stores the named type in the global.
// It stops at the first failure, leaving the globals of the rows already done set.
bool ZVTypeInfoInitialize()
{
    ZVTypeInfoRegisterOps();
    for (const ZVBuiltinTypeInfoEntry &t_entry : kZVBuiltinTypeInfos)
    {
        ZVAutoRelease<ZVNameRef> t_name;
        ZVAutoRelease<ZVTypeInfoRef> t_builtin;
        // The order of the three calls matters, as the last uses the results of the first two.
        // Take gives the builtin type away to NamedBindAndRelease, which consumes it even on
        // failure, so t_builtin must not release it again.
        if (!ZVNameCreateWithNativeChars(t_entry.name, static_cast<uint32_t>(strlen(t_entry.name)), t_name.Out()) ||
            !ZVBuiltinTypeInfoCreate(t_entry.kind, t_builtin.Out()) ||
            !NamedBindAndRelease(t_name, t_builtin.Take(), *t_entry.global))
            return false;
    }
    return true;
}

void ZVTypeInfoFinalize()
{
    for (const ZVBuiltinTypeInfoEntry &t_entry : kZVBuiltinTypeInfos)
    {
        // Only the named type is released here. The builtin type belongs to the binding and goes
        // when the named type is destroyed.
        ZVValueRelease(*t_entry.global);
        *t_entry.global = nullptr;
    }
    // The value core's dispatch table may be reset before the next start, so register again then.
    s_ops_registered = false;
}

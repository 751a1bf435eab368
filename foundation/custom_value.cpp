// Custom values: the record, and the value operations that dispatch to the callbacks of the value's type,
// with the defaults that stand in for a callback the type leaves out.
#include "foundation/custom_value.h"

#include "foundation/hash.h"
#include "foundation/string_format.h"
#include "foundation/typeinfo_private.h"

struct __ZVCustomValue : __ZVValue
{
    ZVTypeInfoRef type;
    // The payload follows the record.
};

bool ZVValueCreateCustom(ZVTypeInfoRef p_type_info, size_t p_payload_size, ZVCustomValueRef &r_value)
{
    ZVTypeInfoRegisterOps();
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeCustom, sizeof(__ZVCustomValue) + p_payload_size, t_value))
        return false;
    r_value = static_cast<ZVCustomValueRef>(t_value);
    r_value->type = ZVValueRetain(p_type_info);
    return true;
}

ZVTypeInfoRef ZVCustomValueGetTypeInfo(ZVCustomValueRef p_value)
{
    return p_value->type;
}

void *ZVCustomValueGetContentsPtr(ZVCustomValueRef p_value)
{
    return reinterpret_cast<unsigned char *>(p_value) + sizeof(__ZVCustomValue);
}

const ZVCustomTypeCallbacks *ZVValueGetCustomCallbacks(ZVValueRef p_value)
{
    if (ZVValueGetTypeCode(p_value) != kZVValueTypeCodeCustom)
        return nullptr;
    return ZVCustomTypeInfoGetCallbacks(static_cast<ZVCustomValueRef>(p_value)->type);
}

static void CustomDestroy(ZVValueRef p_value)
{
    ZVCustomValueRef t_value = static_cast<ZVCustomValueRef>(p_value);
    const ZVCustomTypeCallbacks *t_callbacks = ZVValueGetCustomCallbacks(p_value);
    if (t_callbacks != nullptr && t_callbacks->destroy != nullptr)
        t_callbacks->destroy(p_value);
    // Released last: the callbacks live in the type info.
    ZVValueRelease(t_value->type);
}

static bool CustomIsMutable(ZVValueRef p_value)
{
    const ZVCustomTypeCallbacks *t_callbacks = ZVValueGetCustomCallbacks(p_value);
    return t_callbacks != nullptr && t_callbacks->is_mutable != nullptr && t_callbacks->is_mutable(p_value);
}

static bool CustomCopy(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    const ZVCustomTypeCallbacks *t_callbacks = ZVValueGetCustomCallbacks(p_value);
    if (t_callbacks != nullptr && t_callbacks->copy != nullptr)
        return t_callbacks->copy(p_value, p_release, r_copy);
    // Without a copy operation a mutable value cannot be frozen; an immutable one is its own copy.
    if (CustomIsMutable(p_value))
        return false;
    r_copy = p_release ? p_value : ZVValueRetain(p_value);
    return true;
}

static bool CustomIsEqualTo(ZVValueRef p_left, ZVValueRef p_right)
{
    if (p_left == p_right)
        return true;
    if (static_cast<ZVCustomValueRef>(p_left)->type != static_cast<ZVCustomValueRef>(p_right)->type)
        return false;
    const ZVCustomTypeCallbacks *t_callbacks = ZVValueGetCustomCallbacks(p_left);
    return t_callbacks != nullptr && t_callbacks->equal != nullptr && t_callbacks->equal(p_left, p_right);
}

static uint32_t CustomHash(ZVValueRef p_value)
{
    const ZVCustomTypeCallbacks *t_callbacks = ZVValueGetCustomCallbacks(p_value);
    if (t_callbacks != nullptr && t_callbacks->hash != nullptr)
        return t_callbacks->hash(p_value);
    return ZVHashPointer(p_value);
}

static bool CustomCopyDescription(ZVValueRef p_value, ZVStringRef &r_description)
{
    const ZVCustomTypeCallbacks *t_callbacks = ZVValueGetCustomCallbacks(p_value);
    if (t_callbacks != nullptr && t_callbacks->describe != nullptr)
        return t_callbacks->describe(p_value, r_description);
    return ZVStringFormat(r_description, "<custom: %p>", p_value);
}

static bool CustomMutableCopy(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    const ZVCustomTypeCallbacks *t_callbacks = ZVValueGetCustomCallbacks(p_value);
    if (t_callbacks != nullptr && t_callbacks->mutable_copy != nullptr)
        return t_callbacks->mutable_copy(p_value, p_release, r_copy);
    return false;
}

static const ZVValueTypeOps kZVCustomValueOps = {
    CustomDestroy, CustomCopy, CustomIsEqualTo, CustomHash, CustomCopyDescription, CustomIsMutable, CustomMutableCopy,
};

void ZVCustomValueRegisterOps()
{
    ZVValueSetTypeOps(kZVValueTypeCodeCustom, &kZVCustomValueOps);
}

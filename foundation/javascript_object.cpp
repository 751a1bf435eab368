/*
 * Wraps the number of an engine object in a custom foundation value that can be retained,
 * compared, hashed and described. Creation makes the type if need be, allocates a value with room
 * for the contents and fills them in; the callback table serves the value from then on. The global
 * type reference ties these together, since it both creates values and recognises them.
 */
#include "foundation/javascript_object.h"

#include "foundation/custom_value.h"
#include "foundation/hash.h"
#include "foundation/name.h"
#include "foundation/string_format.h"
#include "foundation/typeinfo.h"

ZVTypeInfoRef kZVJSObjectTypeInfo = nullptr;

namespace
{

struct Contents
{
    int32_t id;
    ZVJSObjectReleaseFunction release;
};

// Checks nothing: the value must already be known to be of this type.
Contents *Of(ZVValueRef p_value)
{
    return static_cast<Contents *>(ZVCustomValueGetContentsPtr(static_cast<ZVCustomValueRef>(p_value)));
}

bool IsJSObject(ZVValueRef p_value)
{
    // The type code is tested before the cast, which holds for custom values only; the type itself
    // is then matched by pointer. Null gives false.
    return p_value != nullptr && ZVValueGetTypeCode(p_value) == kZVValueTypeCodeCustom &&
           ZVCustomValueGetTypeInfo(static_cast<ZVCustomValueRef>(p_value)) == kZVJSObjectTypeInfo;
}

void Destroy(ZVValueRef p_value)
{
    if (Of(p_value)->release != nullptr)
        Of(p_value)->release(Of(p_value)->id);
}

bool Copy(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    // The contents never change after creation, so a copy is the same value: the caller's
    // reference is handed over, or one more is taken. The release function therefore still runs
    // once.
    r_copy = p_release ? p_value : ZVValueRetain(p_value);
    return true;
}

// One object of the engine: the release function is not part of what is referred to.
bool Equal(ZVValueRef p_value, ZVValueRef p_other)
{
    return IsJSObject(p_other) && Of(p_value)->id == Of(p_other)->id;
}

uint32_t Hash(ZVValueRef p_value)
{
    // Takes in the number alone, as equality does; adding the release function would let equal
    // values hash differently.
    return ZVHashUInteger(uint32_t(Of(p_value)->id));
}

bool Describe(ZVValueRef p_value, ZVStringRef &r_description)
{
    return ZVStringFormat(r_description, "<javascript object %d>", Of(p_value)->id);
}

const ZVCustomTypeCallbacks kCallbacks = {0, Destroy, Copy, Equal, Hash, Describe, nullptr, nullptr};

} // namespace

bool ZVJSObjectEnsureType()
{
    if (kZVJSObjectTypeInfo != nullptr)
        return true;
    ZVAutoRelease<ZVNameRef> t_name;
    return ZVNameCreateWithNativeChars("com.quorvane.emscripten.JSObject", 32, t_name.Out()) &&
           ZVNamedCustomTypeInfoCreate(t_name, kZVNullTypeInfo, &kCallbacks, kZVJSObjectTypeInfo);
}

bool ZVJSObjectCreate(int32_t p_id, ZVJSObjectReleaseFunction p_release, ZVCustomValueRef &r_value)
{
    // The type must exist before a value can be made with it. On failure the release function is
    // not called, so the number is still the caller's to drop.
    if (!ZVJSObjectEnsureType() || !ZVValueCreateCustom(kZVJSObjectTypeInfo, sizeof(Contents), r_value))
        return false;
    Of(r_value)->id = p_id;
    Of(r_value)->release = p_release;
    return true;
}

int32_t ZVJSObjectGetID(ZVCustomValueRef p_value)
{
    return Of(p_value)->id;
}

void ZVJSObjectFinalizeType()
{
    ZVValueRelease(kZVJSObjectTypeInfo);
    // Null lets a later creation make the type afresh.
    kZVJSObjectTypeInfo = nullptr;
}

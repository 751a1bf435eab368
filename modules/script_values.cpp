// Conversion of values to declared types: the one rule used for registers, parameters, results, variables
// and properties. Values of foreign types cross to ordinary ones through the foreign type's bridge.
#include "foundation/error.h"
#include "foundation/foreign.h"
#include "foundation/string.h"
#include "foundation/typeinfo.h"
#include "modules/script_private.h"

namespace
{

const ZVForeignTypeDescriptor *ForeignDescriptor(ZVTypeInfoRef p_resolved)
{
    return p_resolved != nullptr && ZVTypeInfoIsForeign(p_resolved) ? ZVForeignTypeInfoGetDescriptor(p_resolved)
                                                                    : nullptr;
}

// The ordinary value a foreign value bridges to; the value itself when it has no bridge.
bool ImportForeign(ZVValueRef p_value, ZVValueRef &r_value)
{
    ZVTypeInfoRef t_type = ZVValueGetTypeInfo(p_value);
    ZVResolvedTypeInfo t_resolved;
    if (!ZVTypeInfoResolve(t_type, t_resolved))
        return false;
    const ZVForeignTypeDescriptor *t_descriptor = ForeignDescriptor(t_resolved.type);
    if (t_descriptor == nullptr || t_descriptor->import_value == nullptr ||
        t_descriptor->bridge_type == kZVNullTypeInfo || t_descriptor->bridge_type == nullptr)
    {
        r_value = ZVValueRetain(p_value);
        return true;
    }
    return t_descriptor->import_value(t_descriptor, ZVForeignValueGetContentsPtr(static_cast<ZVForeignValueRef>(p_value)),
                                      false, r_value);
}

} // namespace

bool ZVScriptBridgeValue(ZVValueRef p_value, ZVValueRef &r_bridged)
{
    if (p_value == nullptr || ZVValueGetTypeCode(p_value) != kZVValueTypeCodeForeignValue)
    {
        r_bridged = ZVValueRetain(p_value);
        return true;
    }
    return ImportForeign(p_value, r_bridged);
}

bool ZVScriptConvertValue(ZVValueRef p_value, ZVTypeInfoRef p_type, bool &r_conforms, ZVValueRef &r_converted)
{
    r_conforms = true;
    if (p_type == nullptr)
    {
        r_converted = ZVValueRetain(p_value);
        return true;
    }
    // A value of the very type needs nothing; most assignments are of this kind.
    if (ZVValueGetTypeInfo(p_value) == p_type)
    {
        r_converted = ZVValueRetain(p_value);
        return true;
    }
    ZVResolvedTypeInfo t_target;
    if (!ZVTypeInfoResolve(p_type, t_target))
        return false;
    ZVTypeInfoRef t_value_type = ZVValueGetTypeInfo(p_value);
    // A record made of the type a name or alias stands for is a value of that name.
    bool t_same_record = false;
    if (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeRecord && ZVTypeInfoIsRecord(t_target.type))
    {
        ZVResolvedTypeInfo t_record;
        t_same_record = ZVTypeInfoResolve(t_value_type, t_record) && t_record.type == t_target.type;
    }
    if (!t_same_record && !ZVTypeInfoConforms(t_value_type, p_type))
    {
        if (ZVErrorIsPending())
            return false;
        r_conforms = false;
        return true;
    }
    ZVResolvedTypeInfo t_source;
    if (!ZVTypeInfoResolve(t_value_type, t_source))
        return false;
    const ZVForeignTypeDescriptor *t_source_descriptor = ForeignDescriptor(t_source.type);
    const ZVForeignTypeDescriptor *t_target_descriptor = ForeignDescriptor(t_target.type);
    if (t_source_descriptor == t_target_descriptor || t_source.type == t_target.type)
    {
        r_converted = ZVValueRetain(p_value);
        return true;
    }
    if (t_source_descriptor != nullptr)
    {
        if (t_source_descriptor->import_value == nullptr)
            return ZVErrorThrowGeneric(ZVSTR("foreign value has no bridge to an ordinary value"));
        if (t_target_descriptor == nullptr)
            return ImportForeign(p_value, r_converted);
        // Foreign to another foreign type: through the bridge value.
        ZVValueRef t_bridge = nullptr;
        if (!ImportForeign(p_value, t_bridge))
            return false;
        ZVForeignValueRef t_foreign = nullptr;
        bool t_success = ZVForeignValueExport(t_target.type, t_bridge, t_foreign);
        ZVValueRelease(t_bridge);
        r_converted = t_foreign;
        return t_success;
    }
    if (t_target.is_optional && p_value == kZVNull)
    {
        r_converted = ZVValueRetain(p_value);
        return true;
    }
    ZVForeignValueRef t_foreign = nullptr;
    if (!ZVForeignValueExport(t_target.type, p_value, t_foreign))
        return false;
    r_converted = t_foreign;
    return true;
}

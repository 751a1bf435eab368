// The keyed script form of a gradient: the nine keys one at a time or as one array.
#include "engine/controls/gradient_fill.h"

#include "engine/objects/engine_utilities.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"

namespace
{
// Converting a value to its name takes the first row carrying it, so kind 0 reads "none".
const ZVExecEnumTypeElement kKindRows[] = {
    {"linear", 3, false}, {"radial", 4, false}, {"conical", 5, false}, {"diamond", 6, false},
    {"spiral", 7, false}, {"xy", 8, false},     {"sqrtxy", 9, false},  {"none", 0, false},
    {"0", 0, false},
};
const ZVExecEnumTypeElement kQualityRows[] = {{"normal", 0, false}, {"good", 1, false}};
} // namespace

extern const ZVExecEnumTypeInfo kZVInterfaceGradientFillKindTypeInfo = {
    "Interface.GradientFillKind", uint32_t(sizeof(kKindRows) / sizeof(kKindRows[0])), kKindRows};
extern const ZVExecEnumTypeInfo kZVInterfaceGradientFillQualityTypeInfo = {
    "Interface.GradientFillQuality", uint32_t(sizeof(kQualityRows) / sizeof(kQualityRows[0])), kQualityRows};

namespace
{
enum Key : uint32_t
{
    kKeyType,
    kKeyRamp,
    kKeyFrom,
    kKeyTo,
    kKeyVia,
    kKeyQuality,
    kKeyMirror,
    kKeyRepeat,
    kKeyWrap,
    kKeyCount,
    kKeyUnknown = kKeyCount,
};

const char *const kKeyNames[kKeyCount] = {"type", "ramp", "from", "to", "via", "quality", "mirror", "repeat", "wrap"};

Key KeyOf(ZVNameRef p_key)
{
    if (p_key == nullptr)
        return kKeyUnknown;
    ZVStringRef t_text = ZVNameGetString(p_key);
    for (uint32_t i = 0; i < kKeyCount; i++)
        if (ZVStringIsEqualToCString(t_text, kKeyNames[i], kZVStringOptionCaselessNormalised))
            return Key(i);
    return kKeyUnknown;
}

bool MakePointText(ZVPoint p_point, ZVExecValue &r_value)
{
    ZVStringRef t_text;
    if (!ZVStringFormat(t_text, "%d,%d", int(p_point.x), int(p_point.y)))
        return false;
    r_value = ZVExecValueMakeString(t_text);
    ZVValueRelease(t_text);
    return true;
}

ZVPoint *PointOf(ZVGradientFill *p_gradient, Key p_key)
{
    return p_key == kKeyFrom ? &p_gradient->from : (p_key == kKeyTo ? &p_gradient->to : &p_gradient->via);
}

bool GetKeyValue(ZVExecContext &x_context, const ZVGradientFill *p_gradient, Key p_key, ZVExecValue &r_value)
{
    r_value = ZVExecValueMakeNone();
    switch (p_key)
    {
    case kKeyType:
        return ZVExecFormatEnum(x_context, &kZVInterfaceGradientFillKindTypeInfo,
                                int32_t(ZVGradientFillGetKind(p_gradient)), r_value);
    case kKeyQuality:
        return ZVExecFormatEnum(x_context, &kZVInterfaceGradientFillQualityTypeInfo,
                                int32_t(ZVGradientFillGetQuality(p_gradient)), r_value);
    case kKeyRamp:
    {
        ZVStringRef t_text;
        if (!ZVGradientFillFormatRamp(p_gradient, t_text))
            return false;
        r_value = ZVExecValueMakeString(t_text);
        ZVValueRelease(t_text);
        return true;
    }
    case kKeyFrom:
        return MakePointText(p_gradient->from, r_value);
    case kKeyTo:
        return MakePointText(p_gradient->to, r_value);
    case kKeyVia:
        return MakePointText(p_gradient->via, r_value);
    case kKeyMirror:
        r_value = ZVExecValueMakeBool(ZVGradientFillGetMirror(p_gradient));
        return true;
    case kKeyWrap:
        r_value = ZVExecValueMakeBool(ZVGradientFillGetWrap(p_gradient));
        return true;
    case kKeyRepeat:
        r_value = ZVExecValueMakeUInt(p_gradient->repeat);
        return true;
    default:
        return false;
    }
}

// Sets one key that is known. A value that does not convert leaves the status at error.
bool SetKeyValue(ZVExecContext &x_context, ZVGradientFill *p_gradient, Key p_key, const ZVExecValue &p_value,
                 bool &r_changed)
{
    r_changed = false;
    switch (p_key)
    {
    case kKeyType:
    case kKeyQuality:
    {
        bool t_type = p_key == kKeyType;
        int32_t t_value;
        if (!ZVExecParseEnum(x_context,
                             t_type ? &kZVInterfaceGradientFillKindTypeInfo : &kZVInterfaceGradientFillQualityTypeInfo,
                             p_value, t_value))
            return false;
        uint32_t t_old = t_type ? ZVGradientFillGetKind(p_gradient) : ZVGradientFillGetQuality(p_gradient);
        if (t_old == uint32_t(t_value))
            return true;
        if (t_type)
            ZVGradientFillSetKind(p_gradient, uint32_t(t_value));
        else
            ZVGradientFillSetQuality(p_gradient, uint32_t(t_value));
        r_changed = true;
        return true;
    }
    case kKeyRamp:
    {
        ZVStringRef t_text = nullptr;
        if (!ZVExecValueConvertCopy(x_context, p_value, kZVExecValueTypeStringRef, &t_text))
            return false;
        bool t_parsed = ZVGradientFillParseRamp(p_gradient, t_text);
        ZVValueRelease(t_text);
        // A ramp read part of the way keeps what it read.
        r_changed = true;
        if (!t_parsed)
        {
            x_context.Throw(kZVExecErrorGradientBadRamp);
            return false;
        }
        return true;
    }
    case kKeyFrom:
    case kKeyTo:
    case kKeyVia:
    {
        ZVPoint t_point;
        if (!ZVExecValueConvertCopy(x_context, p_value, kZVExecValueTypePoint, &t_point))
        {
            x_context.Throw(kZVExecErrorPropertyBadPoint);
            return false;
        }
        *PointOf(p_gradient, p_key) = t_point;
        ZVGradientFillClearReference(p_gradient);
        r_changed = true;
        return true;
    }
    case kKeyMirror:
    case kKeyWrap:
    {
        bool t_flag;
        if (!ZVExecValueConvertCopy(x_context, p_value, kZVExecValueTypeBool, &t_flag))
            return false;
        bool t_old = p_key == kKeyMirror ? ZVGradientFillGetMirror(p_gradient) : ZVGradientFillGetWrap(p_gradient);
        if (t_old == t_flag)
            return true;
        if (p_key == kKeyMirror)
            ZVGradientFillSetMirror(p_gradient, t_flag);
        else
            ZVGradientFillSetWrap(p_gradient, t_flag);
        r_changed = true;
        return true;
    }
    case kKeyRepeat:
    {
        uint32_t t_repeat;
        if (!ZVExecValueConvertCopy(x_context, p_value, kZVExecValueTypeUInt, &t_repeat))
            return false;
        t_repeat = t_repeat == 0 ? 1 : (t_repeat > 255 ? 255 : t_repeat);
        if (t_repeat == p_gradient->repeat)
            return true;
        p_gradient->repeat = uint8_t(t_repeat);
        r_changed = true;
        return true;
    }
    default:
        return false;
    }
}
} // namespace

bool ZVGradientFillGetKey(ZVExecContext &x_context, const ZVGradientFill *p_gradient, ZVNameRef p_key,
                          ZVExecValue &r_value)
{
    Key t_key = KeyOf(p_key);
    if (t_key == kKeyUnknown)
    {
        x_context.Throw(kZVExecErrorGradientBadKey);
        return false;
    }
    if (!GetKeyValue(x_context, p_gradient, t_key, r_value))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    return true;
}

bool ZVGradientFillSetKey(ZVExecContext &x_context, ZVGradientFill *p_gradient, ZVNameRef p_key,
                          const ZVExecValue &p_value, bool &r_changed)
{
    r_changed = false;
    Key t_key = KeyOf(p_key);
    if (t_key == kKeyUnknown)
    {
        x_context.Throw(kZVExecErrorGradientBadKey);
        return false;
    }
    if (!SetKeyValue(x_context, p_gradient, t_key, p_value, r_changed))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    return true;
}

bool ZVGradientFillGetArray(ZVExecContext &x_context, const ZVGradientFill *p_gradient, ZVArrayRef &r_array)
{
    ZVAutoRelease<ZVArrayRef> t_array;
    if (!ZVArrayCreateMutable(t_array.Out()))
        return false;
    for (uint32_t i = 0; i < kKeyCount; i++)
    {
        ZVExecValue t_value;
        if (!GetKeyValue(x_context, p_gradient, Key(i), t_value))
            return false;
        ZVValueRef t_ref = nullptr;
        if (!ZVExecTypeConvertToValueRef(x_context, t_value.type, &t_value, t_ref))
            return false;
        bool t_stored = ZVArrayStoreValue(t_array.Get(), false, ZVNAME(kKeyNames[i]), t_ref);
        ZVValueRelease(t_ref);
        if (!t_stored)
            return false;
    }
    r_array = t_array.Take();
    return true;
}

void ZVGradientFillSetArray(ZVExecContext &x_context, ZVGradientFill *p_gradient, ZVArrayRef p_array,
                            bool &r_changed)
{
    r_changed = false;
    static const Key kOrder[] = {kKeyWrap, kKeyRepeat, kKeyMirror, kKeyQuality, kKeyVia,
                                 kKeyTo,   kKeyFrom,   kKeyRamp,   kKeyType};
    for (Key t_key : kOrder)
    {
        ZVValueRef t_element;
        if (!ZVArrayFetchValue(p_array, false, ZVNAME(kKeyNames[t_key]), t_element))
            continue;
        ZVExecValue t_value = ZVExecValueMakeValueRef(t_element);
        ZVExecStatus t_status = x_context.GetStatus();
        bool t_changed = false;
        ZVErrorSuppression t_quiet;
        SetKeyValue(x_context, p_gradient, t_key, t_value, t_changed);
        ZVExecValueRelease(t_value);
        // A key whose value cannot be used is passed over: the set as a whole goes on.
        x_context.SetStatus(t_status);
        r_changed = r_changed || t_changed;
    }
}

// The Java module: conversions between strings, data and Java objects through the bridge. This host's bridge
// has no virtual machine, so every conversion fails with the module's own error; wrapping and unwrapping an
// object reference does not need the machine.
#include "foundation/bridge.h"
#include "foundation/error.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "modules/standard/standard.h"

namespace
{

enum JavaError
{
    kConvertFromString,
    kConvertToString,
    kConvertFromData,
    kConvertToData,
    kFetchClassName,
    kCreateObject,
    kJavaErrorCount,
};

struct ErrorRow
{
    const char *name;
    const char *message;
};

const ErrorRow kErrors[kJavaErrorCount] = {
    {"com.quorvane.java.ConvertFromStringError", "Could not convert String to Java string"},
    {"com.quorvane.java.ConvertToStringError", "Could not convert Java byte array to Data"},
    {"com.quorvane.java.ConvertFromDataError", "Could not convert Java byte array to Data"},
    {"com.quorvane.java.ConvertToDataError", "Could not convert Java byte array to Data"},
    {"com.quorvane.java.FetchJavaClassNameError", "Could not get Java object class name"},
    {"com.quorvane.java.CreateJObjectError", "Could not create JObject from Pointer"},
};

ZVTypeInfoRef s_errors[kJavaErrorCount] = {};

void Raise(JavaError p_error)
{
    if (ZVErrorIsPending())
        return;
    if (s_errors[p_error] != nullptr)
        ZVErrorCreateAndThrow(s_errors[p_error], nullptr);
    else
        ZVErrorThrowGeneric(ZVSTR(kErrors[p_error].message));
}

bool StartMachine()
{
    if (ZVJavaVMInitialize())
        return true;
    if (!ZVErrorIsPending())
        ZVErrorThrowGeneric(ZVSTR("could not initialize java"));
    return false;
}

template <typename T> void Deliver(T p_value, T &r_result)
{
    ZVValueRelease(r_result);
    r_result = p_value;
}

} // namespace

bool ZVJavaModuleInitialize()
{
    for (int i = 0; i < kJavaErrorCount; i++)
        if (s_errors[i] == nullptr &&
            !ZVNamedErrorTypeInfoCreate(ZVNAME(kErrors[i].name), ZVNAME("java"), ZVSTR(kErrors[i].message), s_errors[i]))
            return false;
    return ZVJavaCreateJavaObjectTypeInfo();
}

void ZVJavaModuleFinalize()
{
    for (ZVTypeInfoRef &t_type : s_errors)
        ZVStandardReleaseNamedType(t_type);
}

ZVTypeInfoRef ZVJavaObjectTypeInfo()
{
    return ZVJavaCreateJavaObjectTypeInfo() ? ZVJavaGetObjectTypeInfo() : nullptr;
}

void ZVJavaStringFromJString(ZVJavaObjectRef p_object, ZVStringRef &r_string)
{
    ZVStringRef t_string = nullptr;
    if (!StartMachine())
        return;
    if (!ZVJavaConvertJStringToStringRef(p_object, t_string))
        return Raise(kConvertToString);
    Deliver(t_string, r_string);
}

void ZVJavaStringToJString(ZVStringRef p_string, ZVJavaObjectRef &r_object)
{
    ZVJavaObjectRef t_object = nullptr;
    if (!StartMachine())
        return;
    if (!ZVJavaConvertStringRefToJString(p_string, t_object))
        return Raise(kConvertFromString);
    Deliver(t_object, r_object);
}

void ZVJavaDataFromJByteArray(ZVJavaObjectRef p_object, ZVDataRef &r_data)
{
    ZVDataRef t_data = nullptr;
    if (!StartMachine())
        return;
    if (!ZVJavaConvertJByteArrayToDataRef(p_object, t_data))
        return Raise(kConvertToData);
    Deliver(t_data, r_data);
}

void ZVJavaDataToJByteArray(ZVDataRef p_data, ZVJavaObjectRef &r_object)
{
    ZVJavaObjectRef t_object = nullptr;
    if (!StartMachine())
        return;
    if (!ZVJavaConvertDataRefToJByteArray(p_data, t_object))
        return Raise(kConvertFromData);
    Deliver(t_object, r_object);
}

void ZVJavaGetClassName(ZVJavaObjectRef p_object, ZVStringRef &r_name)
{
    ZVStringRef t_name = nullptr;
    if (!StartMachine())
        return;
    if (!ZVJavaGetJObjectClassName(p_object, t_name))
        return Raise(kFetchClassName);
    Deliver(t_name, r_name);
}

void ZVJavaWrapJObject(void *p_pointer, ZVJavaObjectRef &r_object)
{
    ZVJavaObjectRef t_object = nullptr;
    if (!ZVJavaObjectCreate(p_pointer, t_object))
        return Raise(kCreateObject);
    Deliver(t_object, r_object);
}

void ZVJavaUnwrapJObject(ZVJavaObjectRef p_object, void *&r_pointer)
{
    r_pointer = ZVJavaObjectGetObject(p_object);
}

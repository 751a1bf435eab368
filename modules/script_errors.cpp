// The runtime's sixteen named error types, made once at start-up and never released.
#include "foundation/error.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/typeinfo.h"
#include "modules/script_private.h"

namespace
{

struct ErrorRow
{
    const char *name;
    const char *message;
};

const ErrorRow kErrors[kZVScriptErrorTypeCount] = {
    {"quorvane.lang.VariableUsedBeforeAssignedError",
     "Variables must be assigned before being used - variable %{variable} in %{module}.%{handler}"},
    {"quorvane.lang.ReturnValueTypeError",
     "Value is not of correct type for return - expected type %{type} when returning from %{module}.%{handler}"},
    {"quorvane.lang.VariableValueTypeError",
     "Value is not of correct type for assignment to variable - expected type %{type} for assigning to variable "
     "%{variable} in %{module}.%{handler}"},
    {"quorvane.lang.ArgumentValueTypeError",
     "Value is not of correct type for passing as argument - expected type %{type} for passing to parameter "
     "%{parameter} of %{module}.%{handler}"},
    {"quorvane.lang.NotABooleanValueError", "Value is not a boolean"},
    {"quorvane.lang.NotAStringValueError", "Value is not a string"},
    {"quorvane.lang.WrongNumberOfArgumentsError", "Wrong number of arguments passed to handler %{module}.%{handler}"},
    {"quorvane.lang.ForeignHandlerBindingError", "Unable to bind foreign handler %{module}.%{handler}"},
    {"quorvane.lang.PolymorphicHandlerBindingError", "Unable to bind appropriate handler"},
    {"quorvane.lang.NoMatchingHandlerError",
     "No matching handler for arguments with types (%{types}) - possible handlers (%{handlers})"},
    {"quorvane.lang.CannotSetReadOnlyPropertyError", "Cannot set read-only property %{module}.%{property}"},
    {"quorvane.lang.PropertyUsedBeforeAssignedError",
     "Properties must be set before begin used - property %{module}.%{property}"},
    {"quorvane.lang.PropertyValueTypeError",
     "Value is not of correct type for setting property - expected type %{type} for setting property "
     "%{module}.%{property}"},
    {"quorvane.lang.NotAHandlerValueError", "Value is not a handler"},
    {"quorvane.lang.HandlerNotFoundError", "No handler %{handler} in module %{module}"},
    {"quorvane.lang.PropertyNotFoundError", "No property %{property} in module %{module}"},
};

ZVTypeInfoRef s_types[kZVScriptErrorTypeCount] = {};

} // namespace

bool ZVScriptCreateErrorTypes()
{
    for (uint32_t i = 0; i < kZVScriptErrorTypeCount; i++)
    {
        if (s_types[i] != nullptr)
            continue;
        // A named type bound by an earlier start in this process is taken as it is; an unbound one is bound
        // here to the new error type (as ZVNamedErrorTypeInfoCreate would, without looking the name up again).
        ZVAutoRelease<ZVTypeInfoRef> t_named, t_type;
        if (!ZVNamedTypeInfoCreate(ZVNAME(kErrors[i].name), t_named.Out()))
            return false;
        if (!ZVNamedTypeInfoIsBound(t_named) &&
            (!ZVErrorTypeInfoCreate(ZVNAME("runtime"), ZVSTR(kErrors[i].message), t_type.Out()) ||
             !ZVNamedTypeInfoBind(t_named, t_type)))
            return false;
        s_types[i] = t_named.Take();
    }
    return true;
}

ZVTypeInfoRef ZVScriptGetErrorType(ZVScriptErrorType p_type)
{
    return p_type < kZVScriptErrorTypeCount ? s_types[p_type] : nullptr;
}

bool ZVScriptThrowError(ZVScriptErrorType p_type, ...)
{
    if (s_types[p_type] == nullptr)
        return ZVErrorThrowGeneric(ZVSTR(kErrors[p_type].name));
    va_list t_args;
    va_start(t_args, p_type);
    ZVErrorRef t_error = nullptr;
    bool t_created = ZVErrorCreateV(t_error, s_types[p_type], t_args);
    va_end(t_args);
    if (!t_created)
        return false;
    ZVErrorThrow(t_error);
    ZVValueRelease(t_error);
    return false;
}

// The runtime's sixteen named error types, made once when first needed and never released.
#include <cstring>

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
// Set while the runtime is started and some type is not made yet. Making the types was a twelfth of an empty
// start; most runs throw none of them and never ask for one by name.
bool s_pending = false;

bool MakeErrorTypes()
{
    // Making the types asks for their named types, which comes back through the hook: not pending then.
    s_pending = false;
    for (uint32_t i = 0; i < kZVScriptErrorTypeCount; i++)
    {
        if (s_types[i] != nullptr)
            continue;
        // A named type bound by an earlier start in this process is taken as it is; an unbound one is bound
        // here to the new error type (as ZVNamedErrorTypeInfoCreate would, without looking the name up again).
        ZVAutoRelease<ZVTypeInfoRef> t_named, t_type;
        if (!ZVNamedTypeInfoCreate(ZVNAME(kErrors[i].name), t_named.Out()) ||
            (!ZVNamedTypeInfoIsBound(t_named) &&
             (!ZVErrorTypeInfoCreate(ZVNAME("runtime"), ZVSTR(kErrors[i].message), t_type.Out()) ||
              !ZVNamedTypeInfoBind(t_named, t_type))))
        {
            s_pending = true;
            return false;
        }
        s_types[i] = t_named.Take();
    }
    return true;
}

bool EnsureErrorTypes()
{
    return !s_pending || MakeErrorTypes();
}

// Told each name a named type is about to be made for: one of ours (matched as named types match, caselessly)
// makes all of them first, so that it is found bound as when they were made at start-up.
bool ErrorTypesBeforeNamedType(ZVNameRef p_name)
{
    if (!s_pending)
        return true;
    ZVStringRef t_text = ZVNameGetString(p_name);
    for (const ErrorRow &t_row : kErrors)
        if (ZVStringIsEqualToNativeChars(t_text, reinterpret_cast<const char_t *>(t_row.name),
                                         uint32_t(strlen(t_row.name)), kZVStringOptionCaselessNormalised))
            return MakeErrorTypes();
    return true;
}

} // namespace

bool ZVScriptDeferErrorTypes()
{
    for (ZVTypeInfoRef t_type : s_types)
        if (t_type == nullptr)
        {
            s_pending = true;
            return ZVNamedTypeInfoAddPendingHook(ErrorTypesBeforeNamedType);
        }
    return true;
}

ZVTypeInfoRef ZVScriptGetErrorType(ZVScriptErrorType p_type)
{
    if (p_type >= kZVScriptErrorTypeCount || !EnsureErrorTypes())
        return nullptr;
    return s_types[p_type];
}

bool ZVScriptThrowError(ZVScriptErrorType p_type, ...)
{
    if (!EnsureErrorTypes())
        return false;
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

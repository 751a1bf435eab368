// The handler listing and the variable names of an object's parsed script, as the script-inspection
// properties read them.
#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"
#include "foundation/string_format.h"

bool ZVScriptHandlerListGetListing(ZVObject *p_object, bool p_name_owner, ZVStringRef &r_listing)
{
    ZVScriptHandlerList *t_list = p_object != nullptr ? p_object->GetHandlerList() : nullptr;
    if (t_list == nullptr)
    {
        r_listing = ZVValueRetain(kZVEmptyString);
        return true;
    }
    // Private handlers are listed with their mark: the listing is for inspecting a script, not calling it.
    ZVExecContext t_context(p_object, t_list, nullptr);
    uint32_t t_count = 0;
    return t_list->ListAllHandlers(t_context, true, p_name_owner, r_listing, t_count);
}

// Kind 0 asks for the script level: its script-local names, then its global names. Any other kind names a
// handler of that kind, whose parameters, locals, script locals and globals are listed; a handler that is
// not there lists nothing.
bool ZVScriptHandlerListGetVariables(ZVObject *p_object, uint32_t p_kind, ZVStringRef p_handler,
                                     ZVStringRef &r_names)
{
    ZVScriptHandlerList *t_list = p_object != nullptr ? p_object->GetHandlerList() : nullptr;
    if (t_list == nullptr)
    {
        r_names = ZVValueRetain(kZVEmptyString);
        return true;
    }
    if (p_kind == 0)
    {
        ZVAutoRelease<ZVStringRef> t_locals, t_globals;
        return t_list->GetScriptLocalNames(t_locals.Out()) && t_list->GetGlobalNames(t_globals.Out()) &&
               ZVStringFormat(r_names, "%@\n%@", t_locals.Get(), t_globals.Get());
    }
    ZVAutoRelease<ZVNameRef> t_name;
    if (p_kind > kZVScriptHandlerKindCount || p_handler == nullptr || !ZVNameCreate(p_handler, t_name.Out()))
        return false;
    ZVScriptHandler *t_handler = t_list->FindInKind(ZVScriptHandlerKind(p_kind), t_name);
    if (t_handler == nullptr)
    {
        r_names = ZVValueRetain(kZVEmptyString);
        return true;
    }
    return t_handler->GetVariableNames(true, r_names);
}

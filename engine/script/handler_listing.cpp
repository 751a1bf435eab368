// The handler listing of an object's parsed script, as the handler-listing properties read it.
#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"

bool ZVScriptHandlerListGetListing(ZVObject *p_object, ZVStringRef &r_listing)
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
    return t_list->ListAllHandlers(t_context, true, false, r_listing, t_count);
}

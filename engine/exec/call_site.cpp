#include "engine/exec/call_site.h"

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/handler_generation.h"
#include "engine/objects/object.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_dispatch.h"

bool ZVCallSiteReceiverComesFirst(ZVObject *p_object)
{
    return p_object != nullptr && !g_engine.dynamic_path && p_object->GetParentScript() == nullptr &&
           ZVU_script_ring_head(kZVScriptRingFront) == nullptr && p_object->HandlesOwnPartFirst();
}

ZVScriptHandler *ZVCallSiteRemembered(ZVExecContext &x_context, const ZVCallSite &p_site)
{
    // Front scripts and deleted objects move the generation; the rest is looked at on every call.
    ZVObject *t_object = x_context.GetObject();
    if (p_site.generation != g_zv_handler_generation || t_object != p_site.object ||
        t_object->GetHandlerList() != p_site.list || !ZVCallSiteReceiverComesFirst(t_object))
        return nullptr;
    return p_site.handler;
}

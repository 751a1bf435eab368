// Call sites that remember the handler their last call reached (ZVCallSite): when the remembered handler may
// stand for the path's search, and when a call may teach its site the handler it reaches.
#pragma once

#include "engine/objects/engine_globals.h"
#include "engine/objects/handler_generation.h"
#include "engine/objects/object.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_dispatch.h"

// Whether a call made from p_object starts the path at the object's own script with nothing run before it: no
// front scripts, no dynamic path, no behavior, and a receiver whose Handle begins with its own part.
bool ZVCallSiteReceiverComesFirst(ZVObject *p_object);
// The handler a call from the context may run in place of the path's search, or null (take the full path).
// Front scripts are inserted and objects deleted only with the generation moving; the rest is looked at on
// every call.
inline ZVScriptHandler *ZVCallSiteRemembered(ZVExecContext &x_context, const ZVCallSite &p_site)
{
    ZVObject *t_object = x_context.GetObject();
    if (p_site.generation != g_zv_handler_generation || t_object != p_site.object ||
        t_object->GetHandlerList() != p_site.list || g_engine.dynamic_path || t_object->GetParentScript() != nullptr ||
        !t_object->HandlesOwnPartFirst())
        return nullptr;
    return p_site.handler;
}

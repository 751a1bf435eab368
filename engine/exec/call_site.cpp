/*
 * Tests the engine's present state and the receiver afresh on every call, front scripts included,
 * which ZVCallSiteRemembered leaves to the generation.
 */
#include "engine/exec/call_site.h"

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/handler_generation.h"
#include "engine/objects/object.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_dispatch.h"

bool ZVCallSiteReceiverComesFirst(ZVObject *p_object)
{
    // The null test must stay first: later terms call through p_object.
    return p_object != nullptr && !g_engine.dynamic_path && p_object->GetParentScript() == nullptr &&
           ZVU_script_ring_head(kZVScriptRingFront) == nullptr && p_object->HandlesOwnPartFirst();
}

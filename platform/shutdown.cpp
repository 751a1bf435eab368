#include "platform/shutdown.h"

#include "engine/objects/deferred_actions.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/stack_list.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/name_constants.h"
#include "platform/event_queue.h"
#include "platform/main_loop.h"
#include "platform/system_front_end.h"
#include "platform/system_interface.h"

int32_t ZVEngineShutdown()
{
    // Work the last step asked for, then no stack may stay open while the rest is taken apart.
    ZVEngineRunPendingActions(kZVPendingActionsAll);
    g_stack_list.CloseAll();

    // Child processes go before the objects that would hear of their end.
    ZVSystemKillAllProcesses();

    // Every stack goes with the dispatcher, while the pools and the screen still stand.
    ZVDispatcherFinalize();

    // The engine's values, objects, pools and the screen (which ends the notifications).
    ZVEngineFinalizeGlobals();

    // Callbacks still queued are told they will never run.
    ZVEventQueueFlush();
    ZVSystemFinalize();
    ZVNameConstantTableRelease();
    return ZVEngineGetExitCode();
}

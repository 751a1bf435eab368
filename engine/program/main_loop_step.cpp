/*
 * Runs one turn of the engine's loop. A step first decides whether anything is left to run for; if
 * not, it sends the last message and sets the quit flag. Otherwise it waits on the screen, then
 * clears up what the handled events left behind: script state, redraws, doomed stacks and deleted
 * objects.
 */
#include "engine/program/main_loop_step.h"

#include "engine/objects/deferred_actions.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/stack_list.h"
#include "engine/program/subsystem_services.h"
#include "engine/runtime/main_loop.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/system_front_end.h"
#include "engine/script/message_path.h"
#include "engine/script/recursion.h"
#include "engine/exec/sockets.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/tooltip_stack.h"
#include "foundation/name.h"
#include "engine/stacks/stack.h"

namespace
{

bool NothingKeepsTheEngineRunning()
{
    uint32_t t_pending = g_engine.screen != nullptr ? g_engine.screen->CountPendingMessages() : 0;
    // All four must hold: with no stack left, a single pending message or open socket still keeps
    // the loop going.
    return !ZVDispatcherHasIconifiedStack() && t_pending == 0 && g_stack_list.IsEmpty() &&
           ZVOpenSocketsCount() == 0;
}

} // namespace

bool ZVEngineMainLoopStep()
{
    ZVRecursionRecordStackBase();

    if (NothingKeepsTheEngineRunning())
    {
        if (ZVObject *t_stack = ZVEngineGetDefaultStack())
            if (ZVObject *t_card = ZVStackGetCurrentCard(t_stack))
                t_card->Message(ZVNAME("shutDown"));
        // Set whatever the handler did, so a stack it opens does not stop the quit. The main-loop
        // fiber ignores the returned false; this flag is what ends its loop.
        ZVEngineSetQuit(true);
        return false;
    }

    if (g_engine.screen != nullptr)
        g_engine.screen->Wait(g_engine.max_wait, true, true);

    ZVMessagePathResetState();
    // No send walks a script ring now: the nodes that removals only flagged can go.
    ZVU_script_rings_purge();
    if ((ZVEngineGetPendingActions() & kZVPendingActionScreenUpdate) != 0)
        ZVEngineRunPendingActions(kZVPendingActionScreenUpdate);
    // Cleared after the wait, so an abort raised while events were handled does not carry over
    // into the next step.
    ZVEngineSetAbort(false);

    if (ZVObject *t_target = g_zv_subsystem_services->debug_take_trace_target())
        t_target->Message(ZVNAME("traceDone"));

    if (ZVDispatcherHasStacksToDestroy())
    {
        // The tip may belong to a card of a stack that goes now.
        if (ZVTooltipStack *t_tip = ZVTooltipStackGet())
            t_tip->Clear();
        ZVDispatcherDestroyPendingStacks();
    }

    // Objects deleted during the step whose frames are all gone now.
    if ((ZVEngineGetPendingActions() & kZVPendingActionDeletions) != 0)
        ZVEngineRunPendingActions(kZVPendingActionDeletions);

    if (g_engine.screen != nullptr)
        g_engine.screen->HandlePendingSignals();

    ZVDispatcherApplyRequestedDefaultStack();

    ZVSystemSetAlarm(0);
    return true;
}

/*
 * Quits when nothing is left open; otherwise sleeps in the screen's wait and then clears up, in a
 * fixed order, what the wait left behind. The quit flag, exit code and abort flag are plain
 * variables that outlive a step, without a lock. Calls on the screen are skipped when there is
 * none, so a step can also run without one.
 */
#include "platform/main_loop.h"

#include "engine/objects/deferred_actions.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/stack_list.h"
#include "engine/script/message_path.h"
#include "engine/script/recursion.h"
#include "foundation/name.h"
#include "platform/notify.h"
#include "platform/screen.h"
#include "platform/system_front_end.h"

namespace
{

bool s_quit = false;
int32_t s_exit_code = 0;
bool s_abort = false;

bool NothingKeepsTheEngineRunning()
{
    // Without a screen there are no messages to count, and only stacks and sockets can keep the
    // engine going.
    uint32_t t_pending = g_engine.screen != nullptr ? g_engine.screen->CountPendingMessages() : 0;
    return !ZVDispatcherHasIconifiedStack() && t_pending == 0 && g_stack_list.IsEmpty() && !ZVSocketsAnyOpen();
}

} // namespace

bool ZVEngineMainLoopStep()
{
    ZVRecursionRecordStackBase();

    if (NothingKeepsTheEngineRunning())
    {
        // The message goes out before the flag is set, so a handler that clears quit cannot stop
        // this one. Without a default stack or a current card the engine quits with no message.
        if (ZVObject *t_stack = ZVEngineGetDefaultStack())
            if (ZVObject *t_card = ZVStackGetCurrentCard(t_stack))
                t_card->Message(ZVNAME("shutDown"));
        s_quit = true;
        return false;
    }

    if (g_engine.screen != nullptr)
        g_engine.screen->Wait(g_engine.max_wait, true, true);

    ZVMessagePathResetState();
    // No send walks a script ring now: the nodes that removals only flagged can go.
    ZVU_script_rings_purge();
    if ((ZVEngineGetPendingActions() & kZVPendingActionScreenUpdate) != 0)
        ZVEngineRunPendingActions(kZVPendingActionScreenUpdate);
    // Cleared after the wait, so an abort raised during it does not reach the messages sent below
    // or the next step.
    s_abort = false;

    if (ZVObject *t_target = ZVDebugTakeTraceTarget())
        t_target->Message(ZVNAME("traceDone"));

    // Before the deletions, so that any deletion this leaves pending is run in the same step.
    if (ZVDispatcherHasStacksToDestroy())
        ZVDispatcherDestroyPendingStacks();

    // Objects deleted during the step whose frames are all gone now.
    if ((ZVEngineGetPendingActions() & kZVPendingActionDeletions) != 0)
        ZVEngineRunPendingActions(kZVPendingActionDeletions);

    if (g_engine.screen != nullptr)
        g_engine.screen->HandlePendingSignals();

    ZVDispatcherApplyRequestedDefaultStack();

    ZVSystemSetAlarm(0);
    return true;
}

bool ZVEngineGetQuit()
{
    return s_quit;
}

void ZVEngineSetQuit(bool p_quit)
{
    s_quit = p_quit;
}

int32_t ZVEngineGetExitCode()
{
    return s_exit_code;
}

void ZVEngineSetExitCode(int32_t p_code)
{
    s_exit_code = p_code;
}

bool ZVEngineGetAbort()
{
    return s_abort;
}

void ZVEngineSetAbort(bool p_abort)
{
    s_abort = p_abort;
}

// ---- The run loop for extensions.

bool ZVEngineAddRunloopAction(void (*p_callback)(void *), void *p_context)
{
    return g_engine.screen != nullptr && g_engine.screen->AddRunloopAction(p_callback, p_context);
}

void ZVEngineRemoveRunloopAction(void (*p_callback)(void *), void *p_context)
{
    if (g_engine.screen != nullptr)
        g_engine.screen->RemoveRunloopAction(p_callback, p_context);
}

static void s_nothing(void *) {}

bool ZVEngineRunloopBreakWait()
{
    // Only to wake the wait: a safe notification is run by a dispatching wait alone.
    return ZVNotifyPush(s_nothing, nullptr, false, true);
}

// The same wait as the step's, but bounded by the constant instead of g_engine.max_wait, and with
// none of the housekeeping after it.
bool ZVEngineRunloopWait()
{
    return g_engine.screen != nullptr && g_engine.screen->Wait(kZVEngineMaxWait, true, true);
}

// ---- Neutral stand-ins, until their owners land.

__attribute__((weak)) bool ZVSocketsAnyOpen()
{
    return false;
}

__attribute__((weak)) ZVObject *ZVDebugTakeTraceTarget()
{
    return nullptr;
}


/*
 * Keeps the loop's quit, exit-code, abort and stack-size values in file-local variables and passes
 * the extensions' run-loop calls on to the screen or the notification queue. The setters only
 * store, so a new value takes effect when other code next reads it. The variables have neither
 * lock nor atomic type.
 */
#include "engine/runtime/main_loop.h"

#include "engine/objects/engine_globals.h"
#include "engine/runtime/screen.h"
#include "platform/notify.h"

namespace
{

constexpr uint32_t kZVDefaultStackSize = 8u * 1024u * 1024u;

bool s_quit = false;
int32_t s_exit_code = 0;
bool s_abort = false;
// Requested and in-use sizes are separate: setting one never changes the other.
uint32_t s_requested_stack_size = kZVDefaultStackSize;
uint32_t s_current_stack_size = kZVDefaultStackSize;

} // namespace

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

uint32_t ZVEngineGetRequestedStackSize()
{
    return s_requested_stack_size;
}

void ZVEngineSetRequestedStackSize(uint32_t p_size)
{
    s_requested_stack_size = p_size;
}

uint32_t ZVEngineGetStackSizeInUse()
{
    return s_current_stack_size;
}

void ZVEngineSetStackSizeInUse(uint32_t p_size)
{
    s_current_stack_size = p_size;
}

// ---- The run loop for extensions.

bool ZVEngineAddRunloopAction(void (*p_callback)(void *), void *p_context)
{
    // The null test comes first, so without a screen the action is not registered and the caller
    // gets false.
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

bool ZVEngineRunloopWait()
{
    // False also covers the case without a screen, where the call returns at once instead of
    // waiting up to 60 seconds; a caller looping on it would then spin.
    return g_engine.screen != nullptr && g_engine.screen->Wait(kZVEngineMaxWait, true, true);
}

// The engine's one loop: ZVEngineMainLoopStep runs again and again on the main-loop fiber; each step waits
// through the screen and then does the engine's housekeeping. The quit flag ends the loop.
#pragma once

#include <cstdint>

class ZVObject;

// One iteration; false when it made the engine quit (nothing open: "shutDown" was sent).
bool ZVEngineMainLoopStep();

// Set by the step, by the quit request event and by the script command quit; once set, no further
// main-loop fiber is made.
bool ZVEngineGetQuit();
void ZVEngineSetQuit(bool p_quit);
// The process's exit code, returned by the shutdown (set by quit and by start-up failures).
int32_t ZVEngineGetExitCode();
void ZVEngineSetExitCode(int32_t p_code);
// The abort flag (the user pressed the abort keys), cleared by every step.
bool ZVEngineGetAbort();
void ZVEngineSetAbort(bool p_abort);
// The number of waits in progress ("waitdepth").
int32_t ZVEngineGetWaitDepth();

// The run loop as extensions reach it: actions that every wait runs (forwarded to the screen; false without
// a screen or memory), a wake of the wait in progress from any thread, and one dispatching wait of at most
// the longest wait that returns on the first event (true when it was aborted).
bool ZVEngineAddRunloopAction(void (*p_callback)(void *), void *p_context);
void ZVEngineRemoveRunloopAction(void (*p_callback)(void *), void *p_context);
bool ZVEngineRunloopBreakWait();
bool ZVEngineRunloopWait();

// The longest single wait of a step, in seconds.
constexpr double kZVEngineMaxWait = 60.0;

// ---- What the step needs of parts not built yet. Each has a neutral default that gives way to the
// owner's definition.

bool ZVDispatcherHasIconifiedStack();
bool ZVSocketsAnyOpen();
// The trace target of the debugger ("traceDone" goes to it once a traced run ended), or null; forgetting it.
ZVObject *ZVDebugTakeTraceTarget();
// Stacks waiting for deletion: true when there are any; destroying them (the tooltip is closed first).
bool ZVDispatcherHasStacksToDestroy();
void ZVDispatcherDestroyPendingStacks();
// A different default stack was asked for: it becomes the default.
void ZVDispatcherApplyRequestedDefaultStack();

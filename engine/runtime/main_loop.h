// The state of the engine's one loop (the step itself is the program's: engine/program/main_loop_step.h):
// the quit flag that ends it, the exit code, the abort flag, the wait depth, the stack size of its fiber,
// and the run loop as extensions reach it.
#pragma once

#include <cstdint>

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
// The machine stack of the main loop's fiber: the size asked for (8 MiB until set) and the size in use. The
// program recreates its fiber with the size asked for and records the size it got; until it does, the size
// in use stays the default.
uint32_t ZVEngineGetRequestedStackSize();
void ZVEngineSetRequestedStackSize(uint32_t p_size);
uint32_t ZVEngineGetStackSizeInUse();
void ZVEngineSetStackSizeInUse(uint32_t p_size);

// The run loop as extensions reach it: actions that every wait runs (forwarded to the screen; false without
// a screen or memory), a wake of the wait in progress from any thread, and one dispatching wait of at most
// the longest wait that returns on the first event (true when it was aborted).
bool ZVEngineAddRunloopAction(void (*p_callback)(void *), void *p_context);
void ZVEngineRemoveRunloopAction(void (*p_callback)(void *), void *p_context);
bool ZVEngineRunloopBreakWait();
bool ZVEngineRunloopWait();

// The longest single wait of a step, in seconds.
constexpr double kZVEngineMaxWait = 60.0;

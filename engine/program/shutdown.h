// The engine's teardown, run once on the main fiber after the last main-loop fiber: nothing still running
// (child processes, queued events, the screen's pending messages) may outlive the objects it refers to.
#pragma once

#include <cstdint>

// Answers the exit code (set by quit and by start-up failures). What is left afterwards (the name constants,
// the foundation's values and types) is memory only: releasing it has no effect outside the process.
int32_t ZVEngineShutdown();

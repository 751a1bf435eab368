// The recursion check: a handler run fails with execution error 2 when the machine stack used since a
// recorded position exceeds the recursion limit (g_engine.recursion_limit bytes, 400000 by default; the
// check runs while g_engine.check_recursion is set). The position is recorded when the engine starts and
// again at the start of every main-loop step, so the measure is the depth of the current script run, not
// of whatever called the engine.
#pragma once

#include <cstdint>

// Records the current machine-stack position as the base of the measure.
void ZVRecursionRecordStackBase();
// The bytes of machine stack between the recorded base and the caller's frame (0 before any record).
uintptr_t ZVRecursionGetStackUsed();
// True when the check is on and the stack used exceeds the limit.
bool ZVRecursionIsTooDeep();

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
// The frame address the depth is measured from; 0 until it is recorded.
extern uintptr_t g_zv_recursion_stack_base;
// True when the check is on and the stack used exceeds the limit.
bool ZVRecursionIsTooDeep();

// The depth check of every recursive parse and evaluation (nested calls, subscripts, blocks, operator
// trees): true when the caller's frame is within a margin of the end of the machine stack it runs on (the
// thread's own, or the running fiber's), whatever the recursion limit and whether or not the check is on.
// A parse then fails with kZVParseErrorNestedTooDeeply, an evaluation with execution error 2. Cheap: one
// comparison of the frame address against a bound found once per stack.
bool ZVStackIsNearlyExhausted();
// The band [r_low, r_high) of the stack holding p_here within which ZVStackIsNearlyExhausted answers false,
// from the bound the last check on this thread found; false when that bound is not of this stack.
bool ZVStackGetSafeBand(uintptr_t p_here, uintptr_t &r_low, uintptr_t &r_high);

// The parse error of text nested too deeply for the stack.
constexpr uint16_t kZVParseErrorNestedTooDeeply = 583;

// The library stacks in use ("start using"): the message path tries them after the back scripts, the last
// started first. Kept as handles, so that a deleted stack drops out by itself (its slot answers null).
#pragma once

#include <cstdint>

class ZVObject;

// The stacks in use, in the order they were started (index 0 first); null for an index past the end or a
// stack that was deleted.
uint32_t ZVEngineGetUsedStackCount();
ZVObject *ZVEngineGetUsedStack(uint32_t p_index);
// Puts the stack last, taking it out of its place first when it is already in use; false without memory
// (the stack is then no longer in use).
bool ZVEngineAddUsedStack(ZVObject *p_stack);
// Takes the stack out; false when it was not in use.
bool ZVEngineRemoveUsedStack(ZVObject *p_stack);

// A count that moves whenever something changes which handler a script's call would reach first: a handler
// list parsed, emptied or freed, an object deleted, a script put in front of the path. A call site that
// remembers the handler it reached trusts it only while the count is what it was then.
#pragma once

#include <cstdint>

// Starts at 1: a call site that has remembered nothing holds 0.
extern uint64_t g_zv_handler_generation;

inline void ZVHandlerGenerationBump()
{
    ++g_zv_handler_generation;
}

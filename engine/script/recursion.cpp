// The recursion check by machine-stack distance.
#include "engine/script/recursion.h"

#include "engine/objects/engine_globals.h"

// The frame address, not a local's address: under AddressSanitizer a local may live on a fake stack far from
// the machine stack.
static uintptr_t s_stack_base = 0;

__attribute__((noinline)) static uintptr_t ZVRecursionCurrentPosition()
{
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

void ZVRecursionRecordStackBase()
{
    s_stack_base = ZVRecursionCurrentPosition();
}

uintptr_t ZVRecursionGetStackUsed()
{
    if (s_stack_base == 0)
        return 0;
    uintptr_t t_here = ZVRecursionCurrentPosition();
    // The stack grows downwards; a frame above the base (a caller of the recording function) used nothing.
    return t_here < s_stack_base ? s_stack_base - t_here : 0;
}

bool ZVRecursionIsTooDeep()
{
    if (!g_engine.check_recursion)
        return false;
    // A run that never recorded a base (an engine embedded without its main loop) measures from its first
    // handler, so that an endless recursion still ends in an error instead of overflowing the stack.
    if (s_stack_base == 0)
    {
        ZVRecursionRecordStackBase();
        return false;
    }
    return ZVRecursionGetStackUsed() > g_engine.recursion_limit;
}

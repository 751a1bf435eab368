// The recursion check by machine-stack distance.
#include "engine/script/recursion.h"

#include <pthread.h>

#include "engine/objects/engine_globals.h"
#include "platform/fiber.h"

// The frame address, not a local's address: under AddressSanitizer a local may live on a fake stack far from
// the machine stack.
uintptr_t g_zv_recursion_stack_base = 0;

__attribute__((noinline)) static uintptr_t ZVRecursionCurrentPosition()
{
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

void ZVRecursionRecordStackBase()
{
    g_zv_recursion_stack_base = ZVRecursionCurrentPosition();
}

uintptr_t ZVRecursionGetStackUsed()
{
    if (g_zv_recursion_stack_base == 0)
        return 0;
    uintptr_t t_here = ZVRecursionCurrentPosition();
    // The stack grows downwards; a frame above the base (a caller of the recording function) used nothing.
    return t_here < g_zv_recursion_stack_base ? g_zv_recursion_stack_base - t_here : 0;
}

bool ZVRecursionIsTooDeep()
{
    if (!g_engine.check_recursion)
        return false;
    // A run that never recorded a base (an engine embedded without its main loop) measures from its first
    // handler, so that an endless recursion still ends in an error instead of overflowing the stack.
    if (g_zv_recursion_stack_base == 0)
    {
        ZVRecursionRecordStackBase();
        return false;
    }
    return ZVRecursionGetStackUsed() > g_engine.recursion_limit;
}

namespace
{

// What a level that found the stack nearly exhausted still needs to fail cleanly: unwinding, deleting what
// it built, reporting the error (under AddressSanitizer frames are several times larger).
constexpr uintptr_t kZVStackMarginMost = 512 * 1024;
constexpr uintptr_t kZVStackMarginLeast = 16 * 1024;

// The stack the last check ran on and the lowest frame address allowed on it. Per thread: a worker thread
// has a stack of its own.
struct ZVStackBound
{
    uintptr_t low = 0;
    uintptr_t high = 0;
    uintptr_t floor = 0;
};
thread_local ZVStackBound s_bound;

uintptr_t MarginOf(uintptr_t p_size)
{
    uintptr_t t_margin = p_size / 4;
    if (t_margin > kZVStackMarginMost)
        t_margin = kZVStackMarginMost;
    if (t_margin < kZVStackMarginLeast)
        t_margin = kZVStackMarginLeast;
    return t_margin;
}

// The bounds of the stack holding the address: the running fiber's, else the thread's. False when neither
// can be had; the check then never fails.
bool FindStack(uintptr_t p_here, uintptr_t &r_low, uintptr_t &r_high)
{
    if (ZVFiberFindStack(reinterpret_cast<const void *>(p_here), r_low, r_high))
        return true;
    pthread_attr_t t_attributes;
    if (pthread_getattr_np(pthread_self(), &t_attributes) != 0)
        return false;
    void *t_address = nullptr;
    size_t t_size = 0;
    bool t_found = pthread_attr_getstack(&t_attributes, &t_address, &t_size) == 0;
    pthread_attr_destroy(&t_attributes);
    if (!t_found)
        return false;
    r_low = reinterpret_cast<uintptr_t>(t_address);
    r_high = r_low + t_size;
    return p_here >= r_low && p_here < r_high;
}

} // namespace

namespace
{

// Out of line: the common check stays a leaf that saves no registers.
[[gnu::noinline]] bool IsNearlyExhaustedOnNewStack(uintptr_t p_here)
{
    uintptr_t t_low, t_high;
    if (!FindStack(p_here, t_low, t_high))
        return false;
    uintptr_t t_margin = MarginOf(t_high - t_low);
    ZVStackBound &t_bound = s_bound;
    t_bound.low = t_low;
    t_bound.high = t_high;
    t_bound.floor = t_high - t_low > t_margin ? t_low + t_margin : t_high;
    return p_here < t_bound.floor;
}

} // namespace

__attribute__((noinline)) bool ZVStackIsNearlyExhausted()
{
    uintptr_t t_here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const ZVStackBound &t_bound = s_bound;
    if (t_here < t_bound.low || t_here >= t_bound.high)
        return IsNearlyExhaustedOnNewStack(t_here);
    return t_here < t_bound.floor;
}

bool ZVStackGetSafeBand(uintptr_t p_here, uintptr_t &r_low, uintptr_t &r_high)
{
    const ZVStackBound &t_bound = s_bound;
    if (p_here < t_bound.floor || p_here >= t_bound.high || t_bound.floor < t_bound.low)
        return false;
    // A little above the floor: a caller's stack pointer sits a few bytes above the frame the full check
    // measures, so the band never answers safe where the full check would not.
    constexpr uintptr_t kZVBandSlack = 256;
    if (t_bound.high - t_bound.floor <= kZVBandSlack)
        return false;
    r_low = t_bound.floor + kZVBandSlack;
    r_high = t_bound.high;
    return true;
}

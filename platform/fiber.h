// Cooperative fibers over ucontext: each has its own mmap'ed stack of the reserve asked for, with a guard
// page below it, so that running out of stack faults instead of overwriting memory. Only the switches the
// program makes move between fibers. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class ZVFiber;

// Makes the calling thread's own stack the main fiber (once; later calls answer the same fiber).
ZVFiber *ZVFiberConvertThread();
// A fiber that runs the body when first switched to; once the body returns it switches back to the main
// fiber for good. The commit size is what is touched at once (here: nothing; pages come as used). A
// reserve of 0 asks for the executable's default stack size. Null when the stack cannot be mapped.
ZVFiber *ZVFiberCreate(size_t p_commit, size_t p_reserve, void (*p_body)(void *p_context), void *p_context);
// Makes a fiber whose body has returned run a new body from the top of its own stack, as a new fiber of its
// reserve would, without unmapping the stack and mapping another. False, and nothing changed, for a fiber
// that has not finished (or the main fiber).
bool ZVFiberRestart(ZVFiber *p_fiber, void (*p_body)(void *p_context), void *p_context);
// Switches to the fiber; returns when something switches back.
void ZVFiberSwitchTo(ZVFiber *p_fiber);
// Unmaps a fiber that is not running (its body has returned, or it never ran).
void ZVFiberDelete(ZVFiber *p_fiber);
ZVFiber *ZVFiberGetCurrent();
// Runs the function on the thread's own stack, for code that takes no other (a library whose stack checks
// read the thread's bounds): directly on the main fiber, else by switching to the main fiber for the call and
// back. The main fiber must be waiting in ZVFiberSwitchTo, as it is whenever another fiber runs.
void ZVFiberCallOnThreadStack(void (*p_function)(void *p_context), void *p_context);
size_t ZVFiberGetReserve(const ZVFiber *p_fiber);
// The mapped stack of the fiber that is running, when the address lies in it (false on the thread's own
// stack, or when the address is another thread's): lets a depth check find the end of the stack it runs on.
bool ZVFiberFindStack(const void *p_address, uintptr_t &r_low, uintptr_t &r_high);

// The largest reserve ZVFiberCreate maps; larger requests fail as if the system refused them (0: no limit).
// Lets a caller see how the program steps down when stacks cannot be had.
void ZVFiberSetReserveLimit(size_t p_limit);

#include "platform/fiber.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define ZV_FIBER_ANNOUNCE 1
#endif

class ZVFiber
{
  public:
    ucontext_t context;
    // The mapping (guard page included) and the usable stack above the guard.
    void *mapping = nullptr;
    size_t mapping_size = 0;
    const void *stack_bottom = nullptr;
    size_t stack_size = 0;
    size_t reserve = 0;
    void (*body)(void *) = nullptr;
    void *body_context = nullptr;
    bool finished = false;
};

static ZVFiber *s_main = nullptr;
static ZVFiber *s_current = nullptr;
static size_t s_reserve_limit = 0;

// A call a fiber asked to run on the thread's own stack: the main fiber runs it when it next wakes (it is
// always waiting in ZVFiberSwitchTo while another fiber runs), then switches back to the asker.
struct ThreadStackCall
{
    void (*function)(void *) = nullptr;
    void *context = nullptr;
    ZVFiber *asker = nullptr;
};
static ThreadStackCall s_call;

static size_t PageSize()
{
    long t_page = sysconf(_SC_PAGESIZE);
    return t_page > 0 ? size_t(t_page) : 4096;
}

static size_t DefaultReserve()
{
    rlimit t_limit;
    if (getrlimit(RLIMIT_STACK, &t_limit) == 0 && t_limit.rlim_cur != RLIM_INFINITY && t_limit.rlim_cur != 0)
        return size_t(t_limit.rlim_cur);
    return 8u * 1024u * 1024u;
}

// Every switch, announced to the address sanitizer so it follows the stack in use. A fiber whose body has
// ended passes no save slot: its fake frames die with it.
static void Switch(ZVFiber *p_from, ZVFiber *p_to)
{
    s_current = p_to;
#if ZV_FIBER_ANNOUNCE
    void *t_fake_stack = nullptr;
    __sanitizer_start_switch_fiber(p_from->finished ? nullptr : &t_fake_stack, p_to->stack_bottom,
                                   p_to->stack_size);
#endif
    swapcontext(&p_from->context, &p_to->context);
#if ZV_FIBER_ANNOUNCE
    const void *t_old_bottom;
    size_t t_old_size;
    __sanitizer_finish_switch_fiber(t_fake_stack, &t_old_bottom, &t_old_size);
    // The main fiber's bounds are learnt the first time it is switched away from.
    if (s_main != nullptr && s_main->stack_bottom == nullptr && s_main != s_current)
    {
        s_main->stack_bottom = t_old_bottom;
        s_main->stack_size = t_old_size;
    }
#endif
}

static void Trampoline(unsigned p_high, unsigned p_low)
{
    ZVFiber *t_fiber = reinterpret_cast<ZVFiber *>((uintptr_t(p_high) << 32) | uintptr_t(p_low));
#if ZV_FIBER_ANNOUNCE
    const void *t_old_bottom;
    size_t t_old_size;
    __sanitizer_finish_switch_fiber(nullptr, &t_old_bottom, &t_old_size);
    if (s_main->stack_bottom == nullptr)
    {
        s_main->stack_bottom = t_old_bottom;
        s_main->stack_size = t_old_size;
    }
#endif
    t_fiber->body(t_fiber->body_context);
    t_fiber->finished = true;
    Switch(t_fiber, s_main);
}

// Sets the fiber to run the body from the top of its stack when next switched to.
static void Prepare(ZVFiber *p_fiber, void (*p_body)(void *), void *p_context)
{
    p_fiber->body = p_body;
    p_fiber->body_context = p_context;
    getcontext(&p_fiber->context);
    p_fiber->context.uc_stack.ss_sp = const_cast<void *>(p_fiber->stack_bottom);
    p_fiber->context.uc_stack.ss_size = p_fiber->stack_size;
    p_fiber->context.uc_link = nullptr;
    uintptr_t t_address = reinterpret_cast<uintptr_t>(p_fiber);
    makecontext(&p_fiber->context, reinterpret_cast<void (*)()>(Trampoline), 2, unsigned(t_address >> 32),
                unsigned(t_address & 0xFFFFFFFFu));
}

ZVFiber *ZVFiberConvertThread()
{
    if (s_main == nullptr)
    {
        s_main = new (std::nothrow) ZVFiber();
        s_current = s_main;
    }
    return s_main;
}

ZVFiber *ZVFiberCreate(size_t, size_t p_reserve, void (*p_body)(void *), void *p_context)
{
    if (s_main == nullptr)
        return nullptr;
    size_t t_reserve = p_reserve == 0 ? DefaultReserve() : p_reserve;
    if (s_reserve_limit != 0 && t_reserve > s_reserve_limit)
        return nullptr;
    size_t t_page = PageSize();
    size_t t_stack = (t_reserve + t_page - 1) / t_page * t_page;
    ZVFiber *t_fiber = new (std::nothrow) ZVFiber();
    if (t_fiber == nullptr)
        return nullptr;
    void *t_mapping = mmap(nullptr, t_stack + t_page, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (t_mapping == MAP_FAILED)
    {
        delete t_fiber;
        return nullptr;
    }
    // The lowest page faults: stacks grow down into it.
    mprotect(t_mapping, t_page, PROT_NONE);
    t_fiber->mapping = t_mapping;
    t_fiber->mapping_size = t_stack + t_page;
    t_fiber->stack_bottom = static_cast<char *>(t_mapping) + t_page;
    t_fiber->stack_size = t_stack;
    t_fiber->reserve = t_reserve;
    Prepare(t_fiber, p_body, p_context);
    return t_fiber;
}

bool ZVFiberRestart(ZVFiber *p_fiber, void (*p_body)(void *), void *p_context)
{
    if (p_fiber == nullptr || p_fiber == s_main || !p_fiber->finished)
        return false;
#if ZV_FIBER_ANNOUNCE
    // The frames the last body left when it switched away for good are still marked on the stack.
    ASAN_UNPOISON_MEMORY_REGION(p_fiber->stack_bottom, p_fiber->stack_size);
#endif
    p_fiber->finished = false;
    Prepare(p_fiber, p_body, p_context);
    return true;
}

void ZVFiberSwitchTo(ZVFiber *p_fiber)
{
    if (p_fiber == nullptr || p_fiber == s_current || p_fiber->finished)
        return;
    Switch(s_current, p_fiber);
    // Woken on the main fiber by a fiber that wants a call run here: run it, then give the asker its turn
    // back, until a switch back is not such an ask.
    while (s_current == s_main && s_call.function != nullptr)
    {
        ThreadStackCall t_call = s_call;
        s_call = ThreadStackCall();
        t_call.function(t_call.context);
        Switch(s_main, t_call.asker);
    }
}

void ZVFiberCallOnThreadStack(void (*p_function)(void *), void *p_context)
{
    if (s_main == nullptr || s_current == s_main || s_current == nullptr)
    {
        p_function(p_context);
        return;
    }
    s_call.function = p_function;
    s_call.context = p_context;
    s_call.asker = s_current;
    Switch(s_current, s_main);
}

void ZVFiberDelete(ZVFiber *p_fiber)
{
    if (p_fiber == nullptr || p_fiber == s_main || p_fiber == s_current)
        return;
    munmap(p_fiber->mapping, p_fiber->mapping_size);
    delete p_fiber;
}

ZVFiber *ZVFiberGetCurrent()
{
    return s_current;
}

size_t ZVFiberGetReserve(const ZVFiber *p_fiber)
{
    return p_fiber == nullptr ? 0 : p_fiber->reserve;
}

bool ZVFiberFindStack(const void *p_address, uintptr_t &r_low, uintptr_t &r_high)
{
    ZVFiber *t_fiber = s_current;
    if (t_fiber == nullptr || t_fiber->mapping == nullptr)
        return false;
    uintptr_t t_low = reinterpret_cast<uintptr_t>(t_fiber->stack_bottom);
    uintptr_t t_high = t_low + t_fiber->stack_size;
    uintptr_t t_address = reinterpret_cast<uintptr_t>(p_address);
    if (t_address < t_low || t_address >= t_high)
        return false;
    r_low = t_low;
    r_high = t_high;
    return true;
}

void ZVFiberSetReserveLimit(size_t p_limit)
{
    s_reserve_limit = p_limit;
}

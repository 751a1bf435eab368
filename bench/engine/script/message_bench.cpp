// A message to a handler two owners up the path (button, card, stack), beside a plain virtual call chain
// that walks the same three objects and compares the same uniqued name at each. The path's run also counts
// the heap blocks each message takes, which should stay at none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/object.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/message_path.h"
#include "engine/script/recursion.h"
#include "foundation/memory_private.h"
#include "foundation/string.h"

// ---- Allocation counting. A sanitizer build sees every block through the sanitizer's hooks; otherwise the
// foundation's memory layer reports its blocks through its test hook and the global operator new reports
// the rest. Only blocks taken while counting is on are counted.

namespace
{
bool s_counting = false;
uint64_t s_allocations = 0;

void CountBlock()
{
    if (s_counting)
        s_allocations += 1;
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*p_malloc)(const volatile void *, size_t),
                                                         void (*p_free)(const volatile void *));
namespace
{
void SanitizerMallocHook(const volatile void *, size_t)
{
    CountBlock();
}
void SanitizerFreeHook(const volatile void *) {}
bool InstallAllocationCounter()
{
    static const bool s_installed =
        __sanitizer_install_malloc_and_free_hooks(SanitizerMallocHook, SanitizerFreeHook) != 0;
    return s_installed;
}
void RemoveAllocationCounter() {}
} // namespace
#else
namespace
{
bool MemoryLayerHook(size_t)
{
    CountBlock();
    return false;
}
bool InstallAllocationCounter()
{
    ZVMemorySetFailureHook(MemoryLayerHook);
    return true;
}
void RemoveAllocationCounter()
{
    ZVMemorySetFailureHook(nullptr);
}
void *CountedNew(size_t p_size)
{
    CountBlock();
    void *t_block = std::malloc(p_size != 0 ? p_size : 1);
    if (t_block == nullptr)
        throw std::bad_alloc();
    return t_block;
}
} // namespace

void *operator new(size_t p_size)
{
    return CountedNew(p_size);
}
void *operator new[](size_t p_size)
{
    return CountedNew(p_size);
}
void *operator new(size_t p_size, const std::nothrow_t &) noexcept
{
    CountBlock();
    return std::malloc(p_size != 0 ? p_size : 1);
}
void *operator new[](size_t p_size, const std::nothrow_t &) noexcept
{
    CountBlock();
    return std::malloc(p_size != 0 ? p_size : 1);
}
void operator delete(void *p_block) noexcept
{
    std::free(p_block);
}
void operator delete[](void *p_block) noexcept
{
    std::free(p_block);
}
void operator delete(void *p_block, size_t) noexcept
{
    std::free(p_block);
}
void operator delete[](void *p_block, size_t) noexcept
{
    std::free(p_block);
}
#endif

namespace
{
constexpr int64_t kMessageCount = 1000000;

class BenchObject : public ZVObject
{
  public:
    BenchObject(ZVChunkType p_type, ZVObject *p_owner) : m_type(p_type) { SetOwner(p_owner); }
    ZVChunkType GetType() const override { return m_type; }
    ZVObjectHandle GetStack() override
    {
        return m_type == kZVChunkTypeStack ? GetHandle() : ZVObject::GetStack();
    }
    ZVExecStatus Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters, ZVObject *p_pass_from) override
    {
        return ZVObjectHandleBase(this, p_kind, p_name, p_parameters, p_pass_from);
    }
    bool SetScript(const char *p_script)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!ZVStringCreateWithCString(p_script, t_text.Out()))
            return false;
        SetScriptText(t_text.Get());
        return ParseScript(false, true);
    }

  private:
    ZVChunkType m_type;
};

void MessageTwoOwnersUpOurs(benchmark::State &p_state)
{
    ZVEngineSetGlobalDefaults();
    if (!ZVDeletedObjectsInitialize())
    {
        p_state.SkipWithError("pools did not start");
        return;
    }
    ZVRecursionRecordStackBase();
    {
        BenchObject t_root(kZVChunkTypeNone, nullptr);
        BenchObject t_stack(kZVChunkTypeStack, &t_root);
        BenchObject t_card(kZVChunkTypeCard, &t_stack);
        BenchObject t_button(kZVChunkTypeButton, &t_card);
        // Every object has a script; only the stack's handles the message. An empty handler body leaves the
        // cost of the path itself.
        bool t_ok = t_button.SetScript("on mouseDown\nend mouseDown\n") &&
                    t_card.SetScript("on mouseDown\nend mouseDown\n") &&
                    t_stack.SetScript("on mouseUp\nend mouseUp\n");
        ZVNameRef t_name = ZVNAME("mouseUp");
        if (!t_ok || ZVObjectMessage(&t_button, t_name, nullptr, true, false, false) != kZVExecStatusNormal)
            p_state.SkipWithError("the stack did not handle the message");
        else
        {
            bool t_counted = InstallAllocationCounter();
            s_allocations = 0;
            s_counting = t_counted;
            for (auto _ : p_state)
                benchmark::DoNotOptimize(ZVObjectMessage(&t_button, t_name, nullptr, true, false, false));
            s_counting = false;
            RemoveAllocationCounter();
            p_state.counters["messages_per_second"] =
                benchmark::Counter(double(p_state.iterations()), benchmark::Counter::kIsRate);
            if (t_counted)
            {
                double t_per_message = double(s_allocations) / double(p_state.iterations());
                p_state.counters["allocations_per_message"] = t_per_message;
#if defined(__SANITIZE_ADDRESS__)
                // The record pools of variables and containers hand every record to the allocator here.
                std::printf("message_two_owners_up: %.3f allocations per message (sanitizer build, no record "
                            "pools)\n",
                            t_per_message);
#else
                std::printf("message_two_owners_up: %.3f allocations per message\n", t_per_message);
#endif
            }
        }
    }
    g_exec_errors.Clear();
    ZVMessagePathResetState();
    ZVEngineSetDefaultStack(nullptr);
    ZVDeletedObjectsFinalize();
    ZVExecFinalizeGlobals();
}

// The same walk as plain C++: each object compares the message with its one handler and asks its owner.
class PlainNode
{
  public:
    PlainNode(PlainNode *p_owner, const void *p_handles) : m_owner(p_owner), m_handles(p_handles) {}
    virtual ~PlainNode() = default;
    virtual int Handle(const void *p_name)
    {
        if (p_name == m_handles)
            return 1;
        return m_owner != nullptr ? m_owner->Handle(p_name) : 10;
    }

  private:
    PlainNode *m_owner;
    const void *m_handles;
};

void MessageTwoOwnersUpBaseline(benchmark::State &p_state)
{
    static const char s_mouse_up = 0, s_mouse_down = 0;
    PlainNode t_root(nullptr, nullptr);
    PlainNode t_stack(&t_root, &s_mouse_up);
    PlainNode t_card(&t_stack, &s_mouse_down);
    PlainNode t_button(&t_card, &s_mouse_down);
    PlainNode *volatile t_target = &t_button;
    for (auto _ : p_state)
        benchmark::DoNotOptimize(t_target->Handle(&s_mouse_up));
}
} // namespace

BENCHMARK(MessageTwoOwnersUpOurs)->Name("message_two_owners_up/ours")->Iterations(kMessageCount);
BENCHMARK(MessageTwoOwnersUpBaseline)->Name("message_two_owners_up/baseline")->Iterations(kMessageCount);

// A message to a handler two owners up the path (button, card, stack), beside a plain virtual call chain
// that walks the same three objects and compares the same uniqued name at each.
#include <benchmark/benchmark.h>

#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/object.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/message_path.h"
#include "engine/script/recursion.h"
#include "foundation/string.h"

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
            for (auto _ : p_state)
                benchmark::DoNotOptimize(ZVObjectMessage(&t_button, t_name, nullptr, true, false, false));
            p_state.counters["messages_per_second"] =
                benchmark::Counter(double(p_state.iterations()), benchmark::Counter::kIsRate);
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

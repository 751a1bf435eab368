// Script work in a repeat loop (1,000,000 passes of arithmetic and appending the counter, so that every
// pass turns a number into text) and 100,000 handler
// calls, beside the same work in Tcl 8.6 and Lua 5.4. The baselines time only their loop, measured by the
// interpreter itself, so that starting the other program is not counted against it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/message_path.h"
#include "engine/script/recursion.h"
#include "engine/script/variable.h"
#include "foundation/string.h"
#include "engine/runtime/screen.h"

namespace
{

const char kLoopScript[] = "on run\n"
                           "  put 0 into x\n"
                           "  put empty into s\n"
                           "  repeat with i = 1 to 1000000\n"
                           "    add i * 2 to x\n"
                           "    put i after s\n"
                           "  end repeat\n"
                           "end run\n";

const char kCallScript[] = "on run\n"
                           "  put 0 into t\n"
                           "  repeat with i = 1 to 100000\n"
                           "    bump t, i\n"
                           "  end repeat\n"
                           "end run\n"
                           "on bump @pTotal, n\n"
                           "  add n to pTotal\n"
                           "end bump\n";

class BenchStack : public ZVObject
{
  public:
    explicit BenchStack(ZVObject *p_owner) : m_owner_is_root(p_owner == nullptr) { SetOwner(p_owner); }
    ZVChunkType GetType() const override { return m_owner_is_root ? kZVChunkTypeNone : kZVChunkTypeStack; }
    ZVObjectHandle GetStack() override { return m_owner_is_root ? ZVObject::GetStack() : GetHandle(); }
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
    bool m_owner_is_root;
};

// One "run" message per iteration: the whole loop.
void RunScript(benchmark::State &p_state, const char *p_script)
{
    ZVEngineSetGlobalDefaults();
    if (!ZVDeletedObjectsInitialize())
    {
        p_state.SkipWithError("pools did not start");
        return;
    }
    g_engine.screen = new ZVScreen();
    ZVRecursionRecordStackBase();
    {
        BenchStack t_root(nullptr);
        BenchStack t_stack(&t_root);
        ZVNameRef t_name = ZVNAME("run");
        if (!t_stack.SetScript(p_script))
            p_state.SkipWithError("the script does not parse");
        else
            for (auto _ : p_state)
                if (ZVObjectMessage(&t_stack, t_name, nullptr, true, false, false) != kZVExecStatusNormal)
                {
                    p_state.SkipWithError("the script failed");
                    break;
                }
    }
    g_exec_errors.Clear();
    ZVMessagePathResetState();
    ZVEngineSetDefaultStack(nullptr);
    delete g_engine.screen;
    g_engine.screen = nullptr;
    ZVDeletedObjectsFinalize();
    ZVExecFinalizeGlobals();
}

// Runs the command and reads the microseconds its last output line reports; negative on failure.
double RunTimedProgram(const std::string &p_command)
{
    FILE *t_pipe = popen(p_command.c_str(), "r");
    if (t_pipe == nullptr)
        return -1;
    char t_line[256];
    double t_micros = -1;
    while (std::fgets(t_line, sizeof(t_line), t_pipe) != nullptr)
        t_micros = std::strtod(t_line, nullptr);
    if (pclose(t_pipe) != 0)
        return -1;
    return t_micros;
}

void RunBaseline(benchmark::State &p_state, const std::string &p_command)
{
    for (auto _ : p_state)
    {
        double t_micros = RunTimedProgram(p_command);
        if (t_micros < 0)
        {
            p_state.SkipWithError("the baseline interpreter is not installed or failed");
            return;
        }
        p_state.SetIterationTime(t_micros / 1e6);
    }
}

// Tcl: the loop inside a proc, as Tcl code is meant to be run (byte-compiled), timed with "time".
const char kTclLoop[] = "tclsh <<'EOF'\n"
                        "proc run {} { set x 0; set s {}; for {set i 1} {$i <= 1000000} {incr i} "
                        "{ incr x [expr {$i * 2}]; append s $i } }\n"
                        "puts [lindex [time run 1] 0]\n"
                        "EOF\n";
const char kTclCalls[] = "tclsh <<'EOF'\n"
                         "proc bump {totalName n} { upvar 1 $totalName total; incr total $n }\n"
                         "proc run {} { set t 0; for {set i 1} {$i <= 100000} {incr i} { bump t $i } }\n"
                         "puts [lindex [time run 1] 0]\n"
                         "EOF\n";
// Lua: locals in a function, timed with the process clock.
const char kLuaLoop[] = "lua5.4 -e 'local function run() local x, s = 0, {} for i = 1, 1000000 do x = x + i * 2; "
                        "s[#s + 1] = i end return table.concat(s) end local t = os.clock() run() "
                        "print((os.clock() - t) * 1e6)'";
const char kLuaCalls[] = "lua5.4 -e 'local t = {v = 0} local function bump(total, n) total.v = total.v + n end "
                         "local function run() for i = 1, 100000 do bump(t, i) end end local c = os.clock() run() "
                         "print((os.clock() - c) * 1e6)'";

void LoopOurs(benchmark::State &p_state)
{
    RunScript(p_state, kLoopScript);
}
void CallsOurs(benchmark::State &p_state)
{
    RunScript(p_state, kCallScript);
}
void LoopTcl(benchmark::State &p_state)
{
    RunBaseline(p_state, kTclLoop);
}
void CallsTcl(benchmark::State &p_state)
{
    RunBaseline(p_state, kTclCalls);
}
void LoopLua(benchmark::State &p_state)
{
    RunBaseline(p_state, kLuaLoop);
}
void CallsLua(benchmark::State &p_state)
{
    RunBaseline(p_state, kLuaCalls);
}

} // namespace

BENCHMARK(LoopOurs)->Name("repeat loop, 1000000 passes of add and appending a number, vs tclsh/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LoopTcl)->Name("repeat loop, 1000000 passes of add and appending a number, vs tclsh/baseline")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LoopOurs)->Name("repeat loop, 1000000 passes of add and appending a number, vs lua5.4/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LoopLua)->Name("repeat loop, 1000000 passes of add and appending a number, vs lua5.4/baseline")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CallsOurs)->Name("100000 handler calls with a parameter by reference, vs tclsh/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CallsTcl)->Name("100000 handler calls with a parameter by reference, vs tclsh/baseline")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CallsOurs)->Name("100000 handler calls with a parameter by reference, vs lua5.4/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CallsLua)->Name("100000 handler calls with a parameter by reference, vs lua5.4/baseline")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Script work in a repeat loop (1,000,000 passes of arithmetic and appending the counter, so that every
// pass turns a number into text) and 100,000 handler
// calls, beside the same work in Tcl 8.6 and Lua 5.4. The baselines time only their loop, measured by the
// interpreter itself, so that starting the other program is not counted against it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/bench_engine.h"
#include "bench/support/bench_stack.h"
#include "bench/support/timed_program.h"
#include "engine/script/exec_context.h"
#include "engine/script/message_path.h"
#include "engine/script/variable.h"
#include "foundation/string.h"

namespace
{

// Both variables are reset at the start, so each "run" message does the same work. By the end x
// holds 1,000,001,000,000 (twice the sum of 1 to 1000000) and s holds 5,888,896 digits. The Tcl
// and Lua loops repeat these steps, so a change to the count or the body belongs in all three.
const char kLoopScript[] = "on run\n"
                           "  put 0 into x\n"
                           "  put empty into s\n"
                           "  repeat with i = 1 to 1000000\n"
                           "    add i * 2 to x\n"
                           "    put i after s\n"
                           "  end repeat\n"
                           "end run\n";

// The @ makes pTotal stand for the caller's t, so the additions survive each call and t ends at
// 5,000,050,000.
const char kCallScript[] = "on run\n"
                           "  put 0 into t\n"
                           "  repeat with i = 1 to 100000\n"
                           "    bump t, i\n"
                           "  end repeat\n"
                           "end run\n"
                           "on bump @pTotal, n\n"
                           "  add n to pTotal\n"
                           "end bump\n";

// One "run" message per iteration: the whole loop.
void RunScript(benchmark::State &p_state, const char *p_script)
{
    BenchEngine t_engine(p_state);
    if (!t_engine.IsStarted())
        return;
    {
        // The inner block destroys t_stack, then the t_root it was given, while t_engine still
        // exists.
        BenchStack t_root(nullptr);
        BenchStack t_stack(&t_root);
        ZVNameRef t_name = ZVNAME("run");
        // The script is set once, before the timed loop, so parsing it is not part of the measured
        // time.
        if (!t_stack.SetScript(p_script))
            p_state.SkipWithError("the script does not parse");
        else
            for (auto _ : p_state)
                if (ZVObjectMessage(&t_stack, t_name, nullptr, true, false, false) != kZVExecStatusNormal)
                {
                    // SkipWithError does not leave a range-based loop by itself, hence the break.
                    // Any status but normal ends the run, so a failed script yields no time.
                    p_state.SkipWithError("the script failed");
                    break;
                }
    }
}

// Each command must print one number, in microseconds: Tcl's "time" already counts in them, and
// the Lua code multiplies the seconds of os.clock by 1e6.
void RunBaseline(benchmark::State &p_state, const std::string &p_command)
{
    RunTimedIterations(p_state, [&] { return RunTimedProgram(p_command); });
}

// Tcl: the loop inside a proc, as Tcl code is meant to be run (byte-compiled), timed with "time".
const char kTclLoop[] = "tclsh <<'EOF'\n"
                        "proc run {} { set x 0; set s {}; for {set i 1} {$i <= 1000000} {incr i} "
                        "{ incr x [expr {$i * 2}]; append s $i } }\n"
                        "puts [lindex [time run 1] 0]\n"
                        "EOF\n";
// The quoted 'EOF' stops the shell from expanding $i and $n. bump receives the name "t", and upvar
// links it to the caller's variable, which matches the @ parameter of the engine's script.
const char kTclCalls[] = "tclsh <<'EOF'\n"
                         "proc bump {totalName n} { upvar 1 $totalName total; incr total $n }\n"
                         "proc run {} { set t 0; for {set i 1} {$i <= 100000} {incr i} { bump t $i } }\n"
                         "puts [lindex [time run 1] 0]\n"
                         "EOF\n";
// Lua: locals in a function, timed with the process clock.
const char kLuaLoop[] = "lua5.4 -e 'local function run() local x, s = 0, {} for i = 1, 1000000 do x = x + i * 2; "
                        "s[#s + 1] = i end return table.concat(s) end local t = os.clock() run() "
                        "print((os.clock() - t) * 1e6)'";
// Lua passes numbers by value, so the total sits in field v of a table, which both functions reach
// by reference.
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
// With manual time the reported figure is the one set for each iteration, not the wall time around
// the child process. The library adds "/manual_time" to the name, after the side, where the
// comparison reporter drops it.
BENCHMARK(LoopTcl)->Name("repeat loop, 1000000 passes of add and appending a number, vs tclsh/baseline")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// LoopOurs is registered again because results are paired by the text before "/ours" or
// "/baseline". That text must be identical on both sides, or the comparison is not printed.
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

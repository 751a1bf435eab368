// Text and number built-ins in script, beside the same work in Tcl 8.6 and Lua 5.4: sorting 100,000 lines
// numerically and by a key expression (the second item of each line), replaceText over 1 MB, and formatting
// 100,000 numbers. The data is made once and handed to every side; each side times only its own work (the
// baselines with their own clocks, so that starting the other program is not counted against them).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/bench_engine.h"
#include "bench/support/bench_stack.h"
#include "bench/support/timed_program.h"
#include "engine/script/exec_context.h"
#include "engine/script/message_path.h"
#include "engine/script/variable.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

constexpr int kLineCount = 100000;

// "number,word" lines: the numbers from a fixed linear congruential sequence, so every run sorts the same.
const std::string &Lines()
{
    static const std::string s_lines = [] {
        static const char *const s_words[] = {"pear", "fig", "apple", "kiwi", "plum", "lime", "date", "yuzu"};
        std::string t_text;
        uint64_t t_state = 12345;
        for (int i = 0; i < kLineCount; i++)
        {
            t_state = (t_state * 6364136223846793005ull + 1442695040888963407ull);
            uint32_t t_number = uint32_t(t_state >> 33) % 1000000;
            if (i != 0)
                t_text += '\n';
            t_text += std::to_string(t_number) + "." + std::to_string(i % 100) + "," + s_words[(t_state >> 20) % 8] +
                      std::to_string(i % 977);
        }
        return t_text;
    }();
    return s_lines;
}

// About 1 MB of words.
const std::string &Prose()
{
    static const std::string s_text = [] {
        static const char *const s_words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a",
                                              "lazy", "dog", "while", "stacks", "of", "cards", "wait"};
        std::string t_text;
        t_text.reserve(1 << 20);
        for (uint32_t i = 0; t_text.size() < (1u << 20); i++)
        {
            // A step prime to the word count, so that every word (and with it every "o" the replaceText
            // pattern looks for) appears.
            t_text += s_words[(i * 5) % 14];
            t_text += (i % 11 == 10) ? "\n" : " ";
        }
        return t_text;
    }();
    return s_text;
}

const char kSortNumeric[] = "on run\n"
                            "  global gData\n"
                            "  put gData into x\n"
                            "  sort lines of x numeric\n"
                            "end run\n";
const char kSortByKey[] = "on run\n"
                          "  global gData\n"
                          "  put gData into x\n"
                          "  sort lines of x by item 2 of each\n"
                          "end run\n";
const char kReplaceText[] = "on run\n"
                            "  global gData\n"
                            "  get replaceText(gData, \"o[a-z]\", \"0\")\n"
                            "end run\n";
const char kFormat[] = "on run\n"
                       "  put empty into s\n"
                       "  repeat with i = 1 to 100000\n"
                       "    put format(\"%.2f \", i / 7) after s\n"
                       "  end repeat\n"
                       "end run\n";

// One "run" message per iteration, the data in the global gData.
void RunScript(benchmark::State &p_state, const char *p_script, const std::string &p_data)
{
    BenchEngine t_engine(p_state);
    if (!t_engine.IsStarted())
        return;
    {
        ZVVariable *t_global = nullptr;
        ZVAutoRelease<ZVStringRef> t_data;
        if (!ZVVariableLookupGlobal(ZVNAME("gData"), t_global) ||
            !ZVStringCreateWithNativeChars(p_data.data(), uint32_t(p_data.size()), t_data.Out()))
            p_state.SkipWithError("setup failed");
        else
            t_global->SetValue(t_data.Get());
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
}

// Writes the data to a file, runs the command with its path in the shell variable DATA and reads the
// microseconds the last output line reports; negative when the interpreter is missing or failed.
double RunTimedProgramOnData(const std::string &p_command, const std::string &p_data)
{
    std::filesystem::path t_path = std::filesystem::temp_directory_path() / "quorvane_builtins_bench.txt";
    {
        std::ofstream t_out(t_path, std::ios::binary);
        t_out << p_data;
    }
    double t_micros = RunTimedProgram("export DATA='" + t_path.string() + "'; " + p_command);
    std::filesystem::remove(t_path);
    return t_micros;
}

void RunBaseline(benchmark::State &p_state, const char *p_command, const std::string &p_data)
{
    RunTimedIterations(p_state, [&] { return RunTimedProgramOnData(p_command, p_data); });
}

// Tcl: the work inside a proc (byte-compiled), timed with "time"; the data read before the clock starts.
const char kTclSortNumeric[] =
    "tclsh <<EOF\n"
    "proc run {x} { set l {}; foreach line [split \\$x \\n] { lappend l [list [lindex [split \\$line ,] 0] \\$line] }\n"
    "  set out {}; foreach pair [lsort -real -index 0 \\$l] { lappend out [lindex \\$pair 1] }; return [join \\$out \\n] }\n"
    "set f [open \\$env(DATA) rb]; set x [read \\$f]; close \\$f\n"
    "puts [lindex [time {run \\$x} 1] 0]\n"
    "EOF\n";
const char kTclSortByKey[] =
    "tclsh <<EOF\n"
    "proc run {x} { set l {}; foreach line [split \\$x \\n] { lappend l [list [lindex [split \\$line ,] 1] \\$line] }\n"
    "  set out {}; foreach pair [lsort -index 0 \\$l] { lappend out [lindex \\$pair 1] }; return [join \\$out \\n] }\n"
    "set f [open \\$env(DATA) rb]; set x [read \\$f]; close \\$f\n"
    "puts [lindex [time {run \\$x} 1] 0]\n"
    "EOF\n";
const char kTclReplace[] = "tclsh <<EOF\n"
                           "proc run {x} { regsub -all {o[a-z]} \\$x 0 }\n"
                           "set f [open \\$env(DATA) rb]; set x [read \\$f]; close \\$f\n"
                           "puts [lindex [time {run \\$x} 1] 0]\n"
                           "EOF\n";
const char kTclFormat[] = "tclsh <<'EOF'\n"
                          "proc run {} { set s {}; for {set i 1} {$i <= 100000} {incr i} "
                          "{ append s [format {%.2f } [expr {$i / 7.0}]] } }\n"
                          "puts [lindex [time run 1] 0]\n"
                          "EOF\n";

// Lua: locals in a function, timed with the process clock; both sorts decorate once, as Lua code would.
const char kLuaSortNumeric[] =
    "lua5.4 -e 'local f = io.open(os.getenv(\"DATA\"), \"rb\") local x = f:read(\"a\") f:close() "
    "local c = os.clock() local t = {} for l in x:gmatch(\"[^\\n]+\") do t[#t + 1] = {tonumber(l:match(\"^[^,]*\")), l} end "
    "table.sort(t, function(a, b) return a[1] < b[1] end) local o = {} for i = 1, #t do o[i] = t[i][2] end "
    "local r = table.concat(o, \"\\n\") print((os.clock() - c) * 1e6)'";
const char kLuaSortByKey[] =
    "lua5.4 -e 'local f = io.open(os.getenv(\"DATA\"), \"rb\") local x = f:read(\"a\") f:close() "
    "local c = os.clock() local t = {} for l in x:gmatch(\"[^\\n]+\") do t[#t + 1] = {l:match(\",(.*)$\"), l} end "
    "table.sort(t, function(a, b) return a[1] < b[1] end) local o = {} for i = 1, #t do o[i] = t[i][2] end "
    "local r = table.concat(o, \"\\n\") print((os.clock() - c) * 1e6)'";
const char kLuaReplace[] =
    "lua5.4 -e 'local f = io.open(os.getenv(\"DATA\"), \"rb\") local x = f:read(\"a\") f:close() "
    "local c = os.clock() local r = x:gsub(\"o[a-z]\", \"0\") print((os.clock() - c) * 1e6)'";
const char kLuaFormat[] = "lua5.4 -e 'local c = os.clock() local s = {} for i = 1, 100000 do "
                          "s[#s + 1] = string.format(\"%.2f \", i / 7) end local r = table.concat(s) "
                          "print((os.clock() - c) * 1e6)'";

void SortNumericOurs(benchmark::State &p_state)
{
    RunScript(p_state, kSortNumeric, Lines());
}
void SortByKeyOurs(benchmark::State &p_state)
{
    RunScript(p_state, kSortByKey, Lines());
}
void ReplaceTextOurs(benchmark::State &p_state)
{
    RunScript(p_state, kReplaceText, Prose());
}
void FormatOurs(benchmark::State &p_state)
{
    RunScript(p_state, kFormat, std::string());
}

} // namespace

#define ZV_BUILTIN_PAIR(NAME, OURS, BASELINE, DATA)                                                           \
    BENCHMARK(OURS)->Name(NAME "/ours")->Unit(benchmark::kMillisecond);                                        \
    BENCHMARK_CAPTURE(RunBaseline, baseline, BASELINE, DATA)                                                   \
        ->Name(NAME "/baseline")                                                                               \
        ->UseManualTime()                                                                                      \
        ->Unit(benchmark::kMillisecond);

ZV_BUILTIN_PAIR("sort 100000 lines numeric, vs tclsh", SortNumericOurs, kTclSortNumeric, Lines())
ZV_BUILTIN_PAIR("sort 100000 lines numeric, vs lua5.4", SortNumericOurs, kLuaSortNumeric, Lines())
ZV_BUILTIN_PAIR("sort 100000 lines by item 2 of each, vs tclsh", SortByKeyOurs, kTclSortByKey, Lines())
ZV_BUILTIN_PAIR("sort 100000 lines by item 2 of each, vs lua5.4", SortByKeyOurs, kLuaSortByKey, Lines())
ZV_BUILTIN_PAIR("replaceText over 1 MB, vs tclsh", ReplaceTextOurs, kTclReplace, Prose())
ZV_BUILTIN_PAIR("replaceText over 1 MB, vs lua5.4", ReplaceTextOurs, kLuaReplace, Prose())
ZV_BUILTIN_PAIR("format 100000 numbers, vs tclsh", FormatOurs, kTclFormat, std::string())
ZV_BUILTIN_PAIR("format 100000 numbers, vs lua5.4", FormatOurs, kLuaFormat, std::string())

// The module interpreter on assembled bytecode beside Lua 5.4 (Debian's lua5.4) running the same loops,
// each at 1x, 4x and 16x the unit of work given here: 10,000,000 integer additions in a counted loop,
// 5,000,000 additions of a real to a number, 1,000,000 calls of a handler of one to four parameters, the
// naive recursive Fibonacci of 27 (made once per unit), a text built by appending a short word to one
// variable 50,000 times (Lua builds it in a table it then concatenates, its linear way of building a
// string), a list of 50,000 elements pushed and read back by index, an array of 20,000 keys made from
// numbers stored and fetched again, and 1,000,000 calls of a C function (libc's abs through the foreign
// binding; Lua calls math.abs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/bench_scales.h"
#include "bench/support/one_processor.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/system.h"
#include "modules/script.h"

extern char **environ;

namespace
{

// A loop of n calls adding what each gives back (1) to a total.
#define CALLS(ARITY, CALL)                                                                                   \
    "public handler calls" ARITY "(in n as Integer) returns Integer\n"                                       \
    "  local i as Integer\n"                                                                                 \
    "  local total as Integer\n"                                                                             \
    "  assign i, 0\n"                                                                                        \
    "  assign total, 0\n"                                                                                    \
    "top:\n"                                                                                                 \
    "  invoke IntegerIsLessThanInteger, x, i, n, more\n"                                                     \
    "  jumpiffalse more, done\n"                                                                             \
    "  " CALL "\n"                                                                                           \
    "  invoke IntegerPlusInteger, x, total, r, total\n"                                                      \
    "  invoke IntegerPlusInteger, x, i, 1, i\n"                                                              \
    "  jump top\n"                                                                                           \
    "done:\n"                                                                                                \
    "  return total\n"                                                                                       \
    "end handler\n"

// The public handlers are the entry points called by name from C++, and each returns a value that
// can be worked out from n. In an invoke, the name after the handler receives its result; the
// imported handlers hand their answer back through their last operand, so x only fills the
// result's place. Labels such as top belong to their handler and may be reused in another.
// listWork raises i before it fetches, because list indexes run from 1 to n, while arrayWork makes
// its keys from 0 to n - 1.
const char *const kModule = "module bench.loops\n"
                            "use com.quorvane.arithmetic\n"
                            "import handler IntegerPlusInteger from com.quorvane.arithmetic\n"
                            "import handler IntegerIsLessThanInteger from com.quorvane.arithmetic\n"
                            "import handler NumberPlusNumber from com.quorvane.arithmetic\n"
                            "import handler NumberMinusNumber from com.quorvane.arithmetic\n"
                            "import handler NumberIsLessThanNumber from com.quorvane.arithmetic\n"
                            "use com.quorvane.string\n"
                            "use com.quorvane.char\n"
                            "import handler PutStringAfter from com.quorvane.string\n"
                            "import handler NumberOfCharsIn from com.quorvane.char\n"
                            "use com.quorvane.list\n"
                            "use com.quorvane.array\n"
                            "import handler NumberFormattedAsString from com.quorvane.arithmetic\n"
                            "import handler PushSingleElementOnto from com.quorvane.list\n"
                            "import handler FetchElementOf from com.quorvane.list\n"
                            "import handler FetchElementOfCaseless from com.quorvane.array\n"
                            "import handler StoreElementOfCaseless from com.quorvane.array\n"
                            "foreign handler CAbs(in v as Integer) returns Integer binds to \"libc.so.6>abs\"\n"
                            "public handler additions(in n as Integer) returns Integer\n"
                            "  local total as Integer\n"
                            "  local i as Integer\n"
                            "  assign total, 0\n"
                            "  assign i, 0\n"
                            "top:\n"
                            "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                            "  jumpiffalse more, done\n"
                            "  invoke IntegerPlusInteger, x, total, 1, total\n"
                            "  invoke IntegerPlusInteger, x, i, 1, i\n"
                            "  jump top\n"
                            "done:\n"
                            "  return total\n"
                            "end handler\n"
                            "public handler fib(in n as Number) returns Number\n"
                            "  invoke NumberIsLessThanNumber, x, n, 2, small\n"
                            "  jumpiffalse small, recurse\n"
                            "  return n\n"
                            "recurse:\n"
                            "  invoke NumberMinusNumber, x, n, 1, a\n"
                            "  invoke fib, ra, a\n"
                            "  invoke NumberMinusNumber, x, n, 2, b\n"
                            "  invoke fib, rb, b\n"
                            "  invoke NumberPlusNumber, x, ra, rb, sum\n"
                            "  return sum\n"
                            "end handler\n"
                            "public handler fibs(in n as Integer) returns Number\n"
                            "  local total as Number\n"
                            "  local i as Integer\n"
                            "  assign total, 0.0\n"
                            "  assign i, 0\n"
                            "next:\n"
                            "  invoke IntegerIsLessThanInteger, x, i, n, going\n"
                            "  jumpiffalse going, made\n"
                            "  invoke fib, f, 27\n"
                            "  invoke NumberPlusNumber, x, total, f, total\n"
                            "  invoke IntegerPlusInteger, x, i, 1, i\n"
                            "  jump next\n"
                            "made:\n"
                            "  return total\n"
                            "end handler\n"
                            "public handler reals(in n as Integer) returns Number\n"
                            "  local total as Number\n"
                            "  local i as Integer\n"
                            "  assign total, 0.0\n"
                            "  assign i, 0\n"
                            "again:\n"
                            "  invoke IntegerIsLessThanInteger, x, i, n, going\n"
                            "  jumpiffalse going, summed\n"
                            "  invoke NumberPlusNumber, x, total, 0.5, total\n"
                            "  invoke IntegerPlusInteger, x, i, 1, i\n"
                            "  jump again\n"
                            "summed:\n"
                            "  return total\n"
                            "end handler\n"
                            "handler one(in a as Integer) returns Integer\n"
                            "  return a\n"
                            "end handler\n"
                            "handler two(in a as Integer, in b as Integer) returns Integer\n"
                            "  return b\n"
                            "end handler\n"
                            "handler three(in a as Integer, in b as Integer, in c as Integer) returns Integer\n"
                            "  return c\n"
                            "end handler\n"
                            "handler four(in a as Integer, in b as Integer, in c as Integer, in d as Integer) returns Integer\n"
                            "  return d\n"
                            "end handler\n"
                            CALLS("1", "invoke one, r, 1")
                            CALLS("2", "invoke two, r, i, 1")
                            CALLS("3", "invoke three, r, i, i, 1")
                            CALLS("4", "invoke four, r, i, i, i, 1")
                            "public handler appends(in n as Integer) returns Integer\n"
                            "  local i as Integer\n"
                            "  assign text, \"\"\n"
                            "  assign i, 0\n"
                            "more:\n"
                            "  invoke IntegerIsLessThanInteger, x, i, n, going\n"
                            "  jumpiffalse going, built\n"
                            "  invoke PutStringAfter, x, \"word \", text\n"
                            "  invoke IntegerPlusInteger, x, i, 1, i\n"
                            "  jump more\n"
                            "built:\n"
                            "  invoke NumberOfCharsIn, x, text, count\n"
                            "  return count\n"
                            "end handler\n"
                            "public handler listWork(in n as Integer) returns Integer\n"
                            "  local i as Integer\n"
                            "  local total as Integer\n"
                            "  list items\n"
                            "  assign i, 0\n"
                            "fill:\n"
                            "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                            "  jumpiffalse more, filled\n"
                            "  invoke PushSingleElementOnto, x, 1, false, items\n"
                            "  invoke IntegerPlusInteger, x, i, 1, i\n"
                            "  jump fill\n"
                            "filled:\n"
                            "  assign i, 0\n"
                            "  assign total, 0\n"
                            "sum:\n"
                            "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                            "  jumpiffalse more, summed\n"
                            "  invoke IntegerPlusInteger, x, i, 1, i\n"
                            "  invoke FetchElementOf, x, i, items, element\n"
                            "  invoke IntegerPlusInteger, x, total, element, total\n"
                            "  jump sum\n"
                            "summed:\n"
                            "  return total\n"
                            "end handler\n"
                            "public handler arrayWork(in n as Integer) returns Integer\n"
                            "  local i as Integer\n"
                            "  local total as Integer\n"
                            "  array table\n"
                            "  assign i, 0\n"
                            "fill:\n"
                            "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                            "  jumpiffalse more, filled\n"
                            "  invoke NumberFormattedAsString, x, i, key\n"
                            "  invoke StoreElementOfCaseless, x, 1, key, table\n"
                            "  invoke IntegerPlusInteger, x, i, 1, i\n"
                            "  jump fill\n"
                            "filled:\n"
                            "  assign i, 0\n"
                            "  assign total, 0\n"
                            "sum:\n"
                            "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                            "  jumpiffalse more, summed\n"
                            "  invoke NumberFormattedAsString, x, i, key\n"
                            "  invoke FetchElementOfCaseless, x, key, table, element\n"
                            "  invoke IntegerPlusInteger, x, total, element, total\n"
                            "  invoke IntegerPlusInteger, x, i, 1, i\n"
                            "  jump sum\n"
                            "summed:\n"
                            "  return total\n"
                            "end handler\n"
                            "public handler foreignCalls(in n as Integer) returns Integer\n"
                            "  local i as Integer\n"
                            "  local total as Integer\n"
                            "  assign i, 0\n"
                            "  assign total, 0\n"
                            "top:\n"
                            "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                            "  jumpiffalse more, done\n"
                            "  invoke CAbs, r, -1\n"
                            "  invoke IntegerPlusInteger, x, total, r, total\n"
                            "  invoke IntegerPlusInteger, x, i, 1, i\n"
                            "  jump top\n"
                            "done:\n"
                            "  return total\n"
                            "end handler\n";

// The instance of the assembled module, made once; null when anything failed.
ZVScriptInstanceRef Instance()
{
    // Shared by every module benchmark and every repetition, so assembling and loading happen at
    // most once in the process.
    static ZVScriptInstanceRef s_instance = nullptr;
    static bool s_tried = false;
    if (s_tried)
        return s_instance;
    // Set before any work is done, so a failure is remembered too: later calls return the null
    // instance at once, without running the assembler or printing the message again.
    s_tried = true;
    // The process id keeps two runs of the bench at the same time from writing over each other's
    // files.
    std::string t_base = "/tmp/quorvane_bench_loops_" + std::to_string(getpid());
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before the assembler opens it. A named stream still open at the system call
    // could leave part of the text unwritten.
    std::ofstream(t_base + ".src") << kModule;
    std::string t_command = std::string(QV_ASSEMBLER) + " " + t_base + ".src -o " + t_base + ".qvm";
    // The value is a wait status, not an exit code: it is -1 when no child could be made, and
    // otherwise has to be taken apart with the W macros. A shell that cannot find the assembler
    // shows up here as exit status 127.
    int t_status = std::system(t_command.c_str());
    if (t_status != 0)
    {
        // errno says something about the failure only in the -1 case; in the other the child ran,
        // and its own status or signal is what gets printed.
        if (t_status == -1)
            std::fprintf(stderr, "the assembler could not be run: %s\n", std::strerror(errno));
        else
            std::fprintf(stderr, "the assembler %s %d: %s\n", WIFEXITED(t_status) ? "exited with status" : "died of signal",
                         WIFEXITED(t_status) ? WEXITSTATUS(t_status) : WTERMSIG(t_status), t_command.c_str());
        return nullptr;
    }
    // Binary mode and stream buffer iterators bring the bytecode in unchanged, with no whitespace
    // skipped. The extra parentheses around the first iterator keep the line below from being
    // parsed as a function declaration.
    std::ifstream t_in(t_base + ".qvm", std::ios::binary);
    std::string t_bytes((std::istreambuf_iterator<char>(t_in)), std::istreambuf_iterator<char>());
    // Both files can go now, since the whole module is held in t_bytes and the loading below works
    // from memory.
    std::remove((t_base + ".src").c_str());
    std::remove((t_base + ".qvm").c_str());
    ZVScriptModuleRef t_module = nullptr;
    // The chain runs the loading steps in order and stops at the first that fails, leaving its
    // name in t_failed; null means that all five succeeded. If the bytes are rejected, for
    // example, t_failed is "ZVScriptCreateModuleFromBytes" and the usability check and the
    // instance creation are not run. The order matters, as each step needs what the ones before it
    // set up.
    const char *t_failed = !ZVSInitialize()       ? "ZVSInitialize"
                           : !ZVScriptInitialize() ? "ZVScriptInitialize"
                           : !ZVScriptCreateModuleFromBytes(t_bytes.data(), t_bytes.size(), t_module)
                               ? "ZVScriptCreateModuleFromBytes"
                           : !ZVScriptEnsureModuleIsUsable(t_module)                  ? "ZVScriptEnsureModuleIsUsable"
                           : !ZVScriptCreateInstanceOfModule(t_module, s_instance) ? "ZVScriptCreateInstanceOfModule"
                                                                                    : nullptr;
    if (t_failed != nullptr)
    {
        // Stays null when no error is pending or its text cannot be converted, and the report then
        // says "no error pending" in its place.
        char *t_message = nullptr;
        if (ZVErrorIsPending() && !ZVStringConvertToUTF8String(ZVErrorGetMessage(ZVErrorPeek()), t_message))
            t_message = nullptr;
        // The byte count helps tell the causes apart: 0 means the assembler reported success but
        // its output was empty or could not be read, while any other count points to the contents
        // or to the set-up steps.
        std::fprintf(stderr, "the module did not load: %s failed on %zu bytes of bytecode (%s)\n", t_failed,
                     t_bytes.size(), t_message != nullptr ? t_message : "no error pending");
        ZVMemoryDeallocate(t_message);
        // The error has been reported, so it is cleared rather than left pending for code that
        // runs later.
        ZVErrorReset();
        // Makes sure that callers see null after any failed step, which is the one sign of failure
        // they test for.
        s_instance = nullptr;
    }
    return s_instance;
}

// Calls one handler with a single integer per pass and compares its numeric answer with
// p_expected. A failed call, an answer that is not a number and a wrong number all end the
// benchmark with the same error.
void RunHandler(benchmark::State &p_state, const char *p_handler, int32_t p_argument, double p_expected)
{
    // Fetched before the timing loop, so the first benchmark to run does not have assembling and
    // loading counted in its time.
    ZVScriptInstanceRef t_instance = Instance();
    if (t_instance == nullptr)
    {
        p_state.SkipWithError("the module could not be assembled or loaded");
        return;
    }
    BenchOneProcessor t_pinned;
    for (auto _ : p_state)
    {
        // The argument is made, and the handler looked up by name, inside the timed loop; both
        // happen once per pass, against the thousands or millions of steps the handler itself
        // takes.
        ZVNumberRef t_argument = nullptr;
        ZVNumberCreateWithInteger(p_argument, t_argument);
        ZVValueRef t_arguments[1] = {t_argument};
        ZVValueRef t_result = nullptr;
        bool t_ok = ZVScriptCallHandlerOfInstanceByName(t_instance, ZVNAME(p_handler), t_arguments, 1, t_result);
        ZVValueRef t_bridged = nullptr;
        // The handler's result is bridged to a foundation value before its type code is read. The
        // && skips this when the call failed and there is no result to bridge.
        t_ok = t_ok && ZVScriptBridgeValue(t_result, t_bridged);
        // -1 stands for "no usable answer". It cannot be mistaken for a right one, because the
        // expected values are a positive count times a positive factor.
        double t_value = t_ok && ZVValueGetTypeCode(t_bridged) == kZVValueTypeCodeNumber
                             ? ZVNumberFetchAsReal(static_cast<ZVNumberRef>(t_bridged))
                             : -1;
        // The bridged value is released separately from the result it came from, and the argument
        // last. This comes before the check so that the early exit below leaks nothing.
        ZVValueRelease(t_bridged);
        ZVValueRelease(t_result);
        ZVValueRelease(t_arguments[0]);
        // Exact comparison of doubles works here because the expected answers are whole numbers
        // far below 2^53, and the sums of 0.5 are exact in binary as well.
        if (t_value != p_expected)
        {
            // Clears what a failed call may have left pending, since the benchmarks that follow
            // use the same instance. The break is needed too: SkipWithError marks the run but does
            // not leave the loop.
            ZVErrorReset();
            p_state.SkipWithError("the handler gave a wrong answer");
            break;
        }
    }
}

void RunLua(benchmark::State &p_state, const char *p_chunk)
{
    // The list must end in null for posix_spawnp, and -e makes lua5.4 run the chunk straight from
    // its command line, so no script file is needed.
    const char *const t_argv[] = {"lua5.4", "-e", p_chunk, nullptr};
    // The program started runs on the processor the module's side ran on.
    BenchOneProcessor t_pinned;
    // Each pass covers the whole life of the process: starting lua5.4, compiling the chunk,
    // running it and exiting. The module's side has its loading done before its loop starts.
    for (auto _ : p_state)
    {
        pid_t t_pid;
        int t_status = 0;
        // The tests run left to right, so waitpid is reached only with a process id that the spawn
        // filled in, and the status is read only after the wait succeeded. A chunk whose assert
        // fails makes lua5.4 exit with a non-zero status, which is how a wrong Lua answer is
        // noticed here.
        if (posix_spawnp(&t_pid, t_argv[0], nullptr, nullptr, const_cast<char *const *>(t_argv), environ) != 0 ||
            waitpid(t_pid, &t_status, 0) != t_pid || !WIFEXITED(t_status) || WEXITSTATUS(t_status) != 0)
        {
            p_state.SkipWithError("lua5.4 failed");
            break;
        }
    }
}

// The scaled comparisons run their handler and their chunk at the unit count times the benchmark's
// argument (1, 4 or 16); the handler answers the count times the factor, and the chunk, given the count as
// n, checks its own result.
void RunScaledHandler(benchmark::State &p_state, const char *p_handler, int p_unit, double p_factor)
{
    // The count has to fit in an int, and in the int32_t that RunHandler takes. The largest,
    // 10,000,000 additions at 16x, is 160,000,000, well under the limit of 2,147,483,647; a larger
    // unit or scale must be checked against it.
    int t_count = p_unit * int(p_state.range(0));
    RunHandler(p_state, p_handler, t_count, p_factor * t_count);
}

// Puts the count in front of the chunk as a Lua local, so the chunk can use n both as its loop
// bound and in its closing assert.
void RunScaledLua(benchmark::State &p_state, int p_unit, const char *p_chunk)
{
    // Each chunk must begin with a space, or its first word would run into the number. Additions
    // at 4x become "local n = 40000000 local t = 0 for i = 1, n do ...".
    std::string t_chunk = "local n = " + std::to_string(p_unit * int(p_state.range(0))) + p_chunk;
    RunLua(p_state, t_chunk.c_str());
}

// Counts passes of the loop. The handler invokes IntegerPlusInteger twice in each pass, once for
// the total and once for the counter, besides the comparison.
constexpr int kAdditions = 10000000;

// Adds 1 per pass, so the answer is the count itself and the factor is 1.
void Additions_Ours(benchmark::State &p_state)
{
    RunScaledHandler(p_state, "additions", kAdditions, 1.0);
}

// t starts as the integer 0, so Lua 5.4 keeps to integer arithmetic, as the handler does.
void Additions_Lua(benchmark::State &p_state)
{
    RunScaledLua(p_state, kAdditions, " local t = 0 for i = 1, n do t = t + 1 end assert(t == n)");
}

// Counts whole computations of fib(27), not calls. One is already heavy: the recursion makes
// 635,621 calls to reach its answer.
constexpr int kFibs = 1;

// fib(27) is 196418 and fibs adds up one per unit, so 785,672 is expected at 4x.
void Fib_Ours(benchmark::State &p_state)
{
    RunScaledHandler(p_state, "fibs", kFibs, 196418.0);
}

// The n inside fib is its own parameter and hides the count; the loop and the assert outside it
// use the count. Declaring it as a local function lets the body call itself by name.
void Fib_Lua(benchmark::State &p_state)
{
    RunScaledLua(p_state, kFibs,
                 " local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end "
                 "local t = 0 for i = 1, n do t = t + fib(27) end assert(t == 196418 * n)");
}

constexpr int kReals = 5000000;

// Adds 0.5 per pass, so 5,000,000 passes give 2,500,000, with no rounding on the way.
void Reals_Ours(benchmark::State &p_state)
{
    RunScaledHandler(p_state, "reals", kReals, 0.5);
}

// Starting from 0.0 makes t a float from the first addition.
void Reals_Lua(benchmark::State &p_state)
{
    RunScaledLua(p_state, kReals, " local t = 0.0 for i = 1, n do t = t + 0.5 end assert(t == n * 0.5)");
}

constexpr int kCalls = 1000000;
// The position is the number of parameters less one, here and in kLuaCalls, so the two arrays must
// keep the same order.
const char *const kCallHandlers[] = {"calls1", "calls2", "calls3", "calls4"};
const char *const kLuaCalls[] = {
    " local function f(a) return a end local t = 0 for i = 1, n do t = t + f(1) end assert(t == n)",
    " local function f(a, b) return b end local t = 0 for i = 1, n do t = t + f(i, 1) end assert(t == n)",
    " local function f(a, b, c) return c end local t = 0 for i = 1, n do t = t + f(i, i, 1) end assert(t == n)",
    " local function f(a, b, c, d) return d end local t = 0 for i = 1, n do t = t + f(i, i, i, 1) end "
    "assert(t == n)",
};

// p_arity must be from 1 to 4, since it indexes the arrays less one: Calls_Ours<3> runs "calls3".
// The handler called returns its last parameter, which is passed as 1, so the total equals the
// count whatever the arity.
template <int p_arity> void Calls_Ours(benchmark::State &p_state)
{
    RunScaledHandler(p_state, kCallHandlers[p_arity - 1], kCalls, 1.0);
}

template <int p_arity> void Calls_Lua(benchmark::State &p_state)
{
    RunScaledLua(p_state, kCalls, kLuaCalls[p_arity - 1]);
}

constexpr int kAppends = 50000;

// The handler returns the length of the text it built. "word " has 5 characters, so 50,000 appends
// must give 250,000.
void Appends_Ours(benchmark::State &p_state)
{
    RunScaledHandler(p_state, "appends", kAppends, 5.0);
}

void Appends_Lua(benchmark::State &p_state)
{
    RunScaledLua(p_state, kAppends,
                 " local parts = {} for i = 1, n do parts[#parts + 1] = 'word ' end "
                 "local text = table.concat(parts) assert(#text == 5 * n)");
}

constexpr int kListElements = 50000;

// Every element pushed is 1, so the sum read back equals the count only if each push and each
// fetch worked.
void Lists_Ours(benchmark::State &p_state)
{
    RunScaledHandler(p_state, "listWork", kListElements, 1.0);
}

void Lists_Lua(benchmark::State &p_state)
{
    RunScaledLua(p_state, kListElements,
                 " local t = {} for i = 1, n do t[#t + 1] = 1 end local s = 0 for i = 1, n do s = s + t[i] end "
                 "assert(s == n)");
}

constexpr int kArrayKeys = 20000;

void Arrays_Ours(benchmark::State &p_state)
{
    RunScaledHandler(p_state, "arrayWork", kArrayKeys, 1.0);
}

// Starts at 0, as arrayWork does, so both sides use the same keys. Each key is turned into text
// twice, once to store and once to fetch, and that conversion is part of the time on both sides.
void Arrays_Lua(benchmark::State &p_state)
{
    RunScaledLua(p_state, kArrayKeys,
                 " local t = {} for i = 0, n - 1 do t[tostring(i)] = 1 end local s = 0 "
                 "for i = 0, n - 1 do s = s + t[tostring(i)] end assert(s == n)");
}

// Each call takes the absolute value of -1 and adds the 1 it gets back, so the answer is again the
// count.
void Foreign_Ours(benchmark::State &p_state)
{
    RunScaledHandler(p_state, "foreignCalls", kCalls, 1.0);
}

// Holding math.abs in a local keeps the table lookup out of the loop, leaving the call itself to
// be measured.
void Foreign_Lua(benchmark::State &p_state)
{
    RunScaledLua(p_state, kCalls,
                 " local abs = math.abs local t = 0 for i = 1, n do t = t + abs(-1) end assert(t == n)");
}

// Registers the comparison as its pair at the scale, ours then the baseline, reported in milliseconds. Each
// side runs five times and its least time is compared: a single run of each, tens of milliseconds apart, let a moment when other programs held the processor decide a ratio (the calls of
// one parameter came out 1.11 and then 2.26 in two runs of the whole bench an hour apart).
void RegisterPair(const std::string &p_what, void (*p_ours)(benchmark::State &), void (*p_lua)(benchmark::State &),
                  int p_scale)
{
    // std::pair turns both string literals into const char pointers, so the two entries have one
    // type and can share a braced list despite their different lengths.
    for (auto [t_side, t_run] : {std::pair{"/ours", p_ours}, std::pair{"/baseline", p_lua}})
    {
        benchmark::internal::Benchmark *t_benchmark = benchmark::RegisterBenchmark((p_what + t_side).c_str(), t_run);
        // The scale reaches the benchmark function as p_state.range(0). One iteration per
        // repetition means the timed loop makes a single pass, so each of the five times is one
        // complete run of the work.
        t_benchmark->Arg(p_scale)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
        // Leaves the five single runs out of the displayed results and shows just the figures
        // computed from them.
        t_benchmark->DisplayAggregatesOnly(true);
        // Adds the least of the repetitions' times as a figure named "min" beside the library's
        // own mean, median and deviation.
        t_benchmark->ComputeStatistics(
            "min", [](const std::vector<double> &p_times) { return *std::min_element(p_times.begin(), p_times.end()); });
    }
}

// The scaled comparisons at 1x, 4x and 16x.
void RegisterScaled(const std::string &p_what, void (*p_ours)(benchmark::State &), void (*p_lua)(benchmark::State &))
{
    // Registers both sides at one scale before going on to the next, so the two runs to be
    // compared stand next to each other in the order of registration.
    for (int t_scale : kBenchScales)
        RegisterPair(p_what + ", module bytecode vs lua5.4" + BenchAtScale(t_scale), p_ours, p_lua, t_scale);
}

// The lambda runs while the program's static variables are initialised, which puts the benchmarks
// in the library's list before main starts them. The value is only there to give the variable an
// initialiser. Nothing is assembled at this point; that waits until a module benchmark first runs.
[[maybe_unused]] const bool s_registered = [] {
    RegisterScaled("integer additions", Additions_Ours, Additions_Lua);
    RegisterScaled("real additions", Reals_Ours, Reals_Lua);
    RegisterScaled("calls of 1 parameter", Calls_Ours<1>, Calls_Lua<1>);
    RegisterScaled("calls of 2 parameters", Calls_Ours<2>, Calls_Lua<2>);
    RegisterScaled("calls of 3 parameters", Calls_Ours<3>, Calls_Lua<3>);
    RegisterScaled("calls of 4 parameters", Calls_Ours<4>, Calls_Lua<4>);
    RegisterScaled("recursive fib(27)", Fib_Ours, Fib_Lua);
    RegisterScaled("string appends", Appends_Ours, Appends_Lua);
    RegisterScaled("list pushes and reads", Lists_Ours, Lists_Lua);
    RegisterScaled("array stores and fetches", Arrays_Ours, Arrays_Lua);
    RegisterScaled("calls of a C function", Foreign_Ours, Foreign_Lua);
    return true;
}();

} // namespace

// Chunk expressions beside a Tcl 8.6 script doing the same work: "item i of x" for every item of a
// 100,000-item list (Tcl: split once, then lindex), and every word of 1 MB of text (Tcl: regexp -all
// -inline). The Tcl side runs once per benchmark in tclsh; its script times its own loop, so interpreter
// start-up is not counted against it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_point.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{
constexpr int kItemCount = 100000;

const std::string &ItemList()
{
    static const std::string s_list = [] {
        std::string t_list;
        for (int i = 0; i < kItemCount; i++)
        {
            if (i != 0)
                t_list += ',';
            t_list += "item" + std::to_string(i);
        }
        return t_list;
    }();
    return s_list;
}

// About 1 MB of words of varied length separated by single spaces, double spaces and line ends.
const std::string &Prose()
{
    static const std::string s_text = [] {
        static const char *const s_words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a",
                                              "lazy", "dog", "while", "stacks", "of", "cards", "wait"};
        std::string t_text;
        t_text.reserve(1 << 20);
        for (uint32_t i = 0; t_text.size() < (1u << 20); i++)
        {
            t_text += s_words[(i * 7) % 14];
            t_text += (i % 11 == 10) ? "\n" : (i % 5 == 4) ? "  " : " ";
        }
        return t_text;
    }();
    return s_text;
}

// Writes the data to a file beside the Tcl script, runs the script with the file's path as its argument
// and reads back the microseconds it printed; a negative answer when tclsh is missing or failed.
double RunTcl(const char *p_script, const std::string &p_data)
{
    std::filesystem::path t_dir = std::filesystem::temp_directory_path();
    std::filesystem::path t_data = t_dir / "quorvane_chunk_bench.txt";
    std::filesystem::path t_script = t_dir / "quorvane_chunk_bench.tcl";
    {
        std::ofstream t_out(t_data, std::ios::binary);
        t_out << p_data;
        std::ofstream t_tcl(t_script, std::ios::binary);
        t_tcl << p_script;
    }
    std::string t_command = "tclsh '" + t_script.string() + "' '" + t_data.string() + "' 2>/dev/null";
    FILE *t_pipe = popen(t_command.c_str(), "r");
    if (t_pipe == nullptr)
        return -1;
    char t_line[64] = {0};
    bool t_read = fgets(t_line, sizeof(t_line), t_pipe) != nullptr;
    int t_status = pclose(t_pipe);
    std::filesystem::remove(t_data);
    std::filesystem::remove(t_script);
    if (!t_read || t_status != 0)
        return -1;
    return std::stod(t_line);
}

// A handler list whose script locals x and n the chunk expression reads.
struct ScriptScope
{
    ScriptScope()
    {
        for (const char *t_name : {"x", "n"})
        {
            ZVVarRef *t_reference = nullptr;
            m_list.AddScriptLocal(ZVNAME(t_name), nullptr, t_reference, true);
            delete t_reference;
        }
    }
    ZVChunk *Parse(const char *p_text)
    {
        ZVStringRef t_text = nullptr;
        if (!ZVStringCreateWithCString(p_text, t_text))
            return nullptr;
        ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromString(nullptr, &m_list, t_text);
        ZVValueRelease(t_text);
        ZVChunk *t_chunk = new ZVChunk(false);
        if (t_chunk->Parse(t_point, false) != kZVParseStatusNormal)
        {
            delete t_chunk;
            return nullptr;
        }
        for (uint32_t i = 0; i < m_list.GetScriptLocalCount(); i++)
            m_list.GetScriptLocal(i)->SetIsLiteralName(false);
        return t_chunk;
    }
    ZVScriptHandlerList m_list;
};

void ItemOfListOurs(benchmark::State &p_state)
{
    ScriptScope t_scope;
    ZVChunk *t_chunk = t_scope.Parse("item n of x");
    ZVStringRef t_list = nullptr;
    if (t_chunk == nullptr ||
        !ZVStringCreateWithNativeChars(ItemList().data(), uint32_t(ItemList().size()), t_list))
    {
        p_state.SkipWithError("setup failed");
        delete t_chunk;
        return;
    }
    ZVVariable *t_x = t_scope.m_list.GetScriptLocal(0);
    ZVVariable *t_n = t_scope.m_list.GetScriptLocal(1);
    t_x->SetValue(t_list);
    ZVValueRelease(t_list);
    ZVExecContext t_context(nullptr, &t_scope.m_list, nullptr);
    uint32_t t_length = 0;
    for (auto _ : p_state)
    {
        ZVExecChunkCacheReset();
        for (int i = 1; i <= kItemCount; i++)
        {
            t_n->SetReal(i);
            ZVExecValue t_value;
            t_chunk->Eval(t_context, t_value);
            t_length += ZVStringGetLength(t_value.stringref_value);
            ZVExecValueRelease(t_value);
        }
    }
    if (t_context.HasError())
        p_state.SkipWithError("evaluation failed");
    benchmark::DoNotOptimize(t_length);
    delete t_chunk;
    ZVExecChunkCacheReset();
    g_exec_errors.Clear();
}

const char *const kTclItems = R"TCL(
proc walk {path} {
    set f [open $path rb]
    set x [read $f]
    close $f
    set t0 [clock microseconds]
    set l [split $x ,]
    set n [llength $l]
    set total 0
    for {set i 0} {$i < $n} {incr i} {
        set y [lindex $l $i]
        incr total [string length $y]
    }
    return [expr {[clock microseconds] - $t0}]
}
puts [walk [lindex $argv 0]]
)TCL";

void ItemOfListBaseline(benchmark::State &p_state)
{
    for (auto _ : p_state)
    {
        double t_micros = RunTcl(kTclItems, ItemList());
        if (t_micros < 0)
        {
            p_state.SkipWithError("tclsh did not run");
            return;
        }
        p_state.SetIterationTime(t_micros / 1e6);
    }
}

void EachWordOurs(benchmark::State &p_state)
{
    ZVStringRef t_text = nullptr;
    if (!ZVStringCreateWithNativeChars(Prose().data(), uint32_t(Prose().size()), t_text))
    {
        p_state.SkipWithError("setup failed");
        return;
    }
    ZVScriptHandlerList t_list;
    ZVExecContext t_context(nullptr, &t_list, nullptr);
    uint64_t t_total = 0;
    for (auto _ : p_state)
    {
        ZVTextChunkIterator *t_iterator = ZVExecCreateChunkIterator(t_context, t_text, kZVChunkTypeWord);
        while (ZVExecChunkIteratorNext(t_context, t_iterator))
        {
            // Each word becomes a value of its own, as the loop variable of a repeat for each would.
            ZVStringRef t_word = nullptr;
            ZVStringCopySubstring(t_text, t_iterator->GetRange(), t_word);
            t_total += ZVStringGetLength(t_word);
            ZVValueRelease(t_word);
        }
        delete t_iterator;
    }
    benchmark::DoNotOptimize(t_total);
    ZVValueRelease(t_text);
}

const char *const kTclWords = R"TCL(
proc walk {path} {
    set f [open $path rb]
    set x [read $f]
    close $f
    set t0 [clock microseconds]
    set total 0
    foreach w [regexp -all -inline {\S+} $x] {
        incr total [string length $w]
    }
    return [expr {[clock microseconds] - $t0}]
}
puts [walk [lindex $argv 0]]
)TCL";

void EachWordBaseline(benchmark::State &p_state)
{
    for (auto _ : p_state)
    {
        double t_micros = RunTcl(kTclWords, Prose());
        if (t_micros < 0)
        {
            p_state.SkipWithError("tclsh did not run");
            return;
        }
        p_state.SetIterationTime(t_micros / 1e6);
    }
}
} // namespace

BENCHMARK(ItemOfListOurs)->Name("chunk_item_of_100000_items/ours")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ItemOfListBaseline)
    ->Name("chunk_item_of_100000_items/baseline")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(EachWordOurs)->Name("chunk_each_word_1mb/ours")->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(EachWordBaseline)
    ->Name("chunk_each_word_1mb/baseline")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

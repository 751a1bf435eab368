// Parsing a long script beside a plain tokeniser loop over the same text: parsing should stay linear in
// the length of the script, a constant factor above the scanner alone.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/script/error_list.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_point.h"
#include "foundation/string.h"

namespace
{

// Handlers of ten lines with calls, arithmetic, functions and nested blocks, as many as make the lines.
ZVStringRef MakeScript(int64_t p_lines)
{
    std::string t_text;
    for (int64_t i = 0; i < p_lines / 10; i++)
    {
        t_text += "on handler" + std::to_string(i) + " pA, pB\n";
        t_text += "  put pA * 2 + pB ^ 2 into tSum\n";
        t_text += "  if tSum > 10 and pA is not empty then\n";
        t_text += "    doSomething tSum, \"text\" & pB, length(pA)\n";
        t_text += "  else\n";
        t_text += "    add 1 to tCount\n";
        t_text += "  end if\n";
        t_text += "  repeat with i = 1 to the number of items of pA\n";
        t_text += "  end repeat\n";
        t_text += "end handler" + std::to_string(i) + "\n";
    }
    ZVStringRef t_string = nullptr;
    ZVStringCreateWithCString(t_text.c_str(), t_string);
    return t_string;
}

void ScriptParse_ours(benchmark::State &p_state)
{
    ZVStringRef t_script = MakeScript(p_state.range(0));
    for (auto _ : p_state)
    {
        ZVScriptHandlerList t_list;
        bool t_ok = t_list.ParseString(nullptr, t_script);
        benchmark::DoNotOptimize(t_ok);
        g_parse_errors.Clear();
    }
    // Lines per second: equal rates at both sizes show parsing linear in the script's length.
    p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
    ZVValueRelease(t_script);
}

void ScriptParse_baseline(benchmark::State &p_state)
{
    ZVStringRef t_script = MakeScript(p_state.range(0));
    for (auto _ : p_state)
    {
        ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromString(nullptr, nullptr, t_script);
        uint32_t t_tokens = 0;
        for (;;)
        {
            ZVTokenType t_type;
            ZVParseStatus t_status = t_point.Next(t_type);
            if (t_status == kZVParseStatusNormal)
                t_tokens++;
            else if (t_status != kZVParseStatusEndOfLine || t_point.SkipToNextLine() != kZVParseStatusNormal)
                break;
        }
        benchmark::DoNotOptimize(t_tokens);
    }
    p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
    ZVValueRelease(t_script);
}

} // namespace

BENCHMARK(ScriptParse_ours)->Name("script parse 10000 lines/ours")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptParse_baseline)->Name("script parse 10000 lines/baseline")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptParse_ours)->Name("script parse 40000 lines/ours")->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptParse_baseline)->Name("script parse 40000 lines/baseline")->Arg(40000)->Unit(benchmark::kMillisecond);

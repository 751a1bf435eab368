// Arrays beside std::unordered_map over the same name keys and hashes: storing new keys, storing over existing
// keys, and fetching caselessly with keys of another case.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/number.h"

namespace
{
constexpr int kKeyCount = 1000000;

// Made once and kept for the whole run, like the names of a long-lived script.
const std::vector<ZVNameRef> &MakeKeys(const char *p_prefix)
{
    auto *t_keys = new std::vector<ZVNameRef>();
    t_keys->reserve(kKeyCount);
    for (int i = 0; i < kKeyCount; i++)
    {
        std::string t_text = p_prefix + std::to_string(i);
        ZVNameRef t_name = nullptr;
        if (!ZVNameCreateWithNativeChars(t_text.data(), static_cast<uint32_t>(t_text.size()), t_name))
            std::abort();
        t_keys->push_back(t_name);
    }
    return *t_keys;
}

const std::vector<ZVNameRef> &Keys()
{
    static const std::vector<ZVNameRef> &s_keys = MakeKeys("element");
    return s_keys;
}

// The same texts in upper case: other names of the same caseless classes.
const std::vector<ZVNameRef> &UpperKeys()
{
    static const std::vector<ZVNameRef> &s_keys = MakeKeys("ELEMENT");
    return s_keys;
}

// The baseline hashes a name by the hash the name carries, as the array does. Hashing the pointer itself
// would visit the buckets in the order the names were allocated, which measures the allocator rather
// than the table.
struct NameHash
{
    size_t operator()(ZVNameRef p_name) const { return ZVValueHash(p_name); }
};
using BaselineMap = std::unordered_map<ZVNameRef, ZVValueRef, NameHash>;

ZVArrayRef FilledArray()
{
    ZVArrayRef t_array = nullptr;
    if (!ZVArrayCreateMutable(t_array))
        std::abort();
    for (ZVNameRef t_key : Keys())
        if (!ZVArrayStoreValue(t_array, true, t_key, kZVOne))
            std::abort();
    return t_array;
}

void ArrayStoreNew_Ours(benchmark::State &state)
{
    const auto &t_keys = Keys();
    for (auto _ : state)
    {
        ZVArrayRef t_array = nullptr;
        if (!ZVArrayCreateMutable(t_array))
            std::abort();
        for (ZVNameRef t_key : t_keys)
            ZVArrayStoreValue(t_array, true, t_key, kZVOne);
        benchmark::DoNotOptimize(t_array);
        state.PauseTiming();
        ZVValueRelease(t_array);
        state.ResumeTiming();
    }
}
BENCHMARK(ArrayStoreNew_Ours)->Name("array store new x1000000/ours")->Unit(benchmark::kMillisecond);

void ArrayStoreNew_Baseline(benchmark::State &state)
{
    const auto &t_keys = Keys();
    for (auto _ : state)
    {
        auto *t_map = new BaselineMap();
        for (ZVNameRef t_key : t_keys)
            (*t_map)[t_key] = kZVOne;
        benchmark::DoNotOptimize(t_map);
        state.PauseTiming();
        delete t_map;
        state.ResumeTiming();
    }
}
BENCHMARK(ArrayStoreNew_Baseline)->Name("array store new x1000000/baseline")->Unit(benchmark::kMillisecond);

void ArrayStoreExisting_Ours(benchmark::State &state)
{
    const auto &t_keys = Keys();
    ZVArrayRef t_array = FilledArray();
    for (auto _ : state)
        for (ZVNameRef t_key : t_keys)
            ZVArrayStoreValue(t_array, true, t_key, kZVZero);
    ZVValueRelease(t_array);
}
BENCHMARK(ArrayStoreExisting_Ours)->Name("array store existing x1000000/ours")->Unit(benchmark::kMillisecond);

void ArrayStoreExisting_Baseline(benchmark::State &state)
{
    const auto &t_keys = Keys();
    BaselineMap t_map;
    for (ZVNameRef t_key : t_keys)
        t_map[t_key] = kZVOne;
    for (auto _ : state)
        for (ZVNameRef t_key : t_keys)
            t_map[t_key] = kZVZero;
    benchmark::DoNotOptimize(t_map);
}
BENCHMARK(ArrayStoreExisting_Baseline)
    ->Name("array store existing x1000000/baseline")
    ->Unit(benchmark::kMillisecond);

void ArrayFetchCaseless_Ours(benchmark::State &state)
{
    const auto &t_upper = UpperKeys();
    ZVArrayRef t_array = FilledArray();
    for (auto _ : state)
    {
        size_t t_found = 0;
        for (ZVNameRef t_key : t_upper)
        {
            ZVValueRef t_value;
            t_found += ZVArrayFetchValue(t_array, false, t_key, t_value);
        }
        if (t_found != t_upper.size())
            state.SkipWithError("a caseless fetch missed");
        benchmark::DoNotOptimize(t_found);
    }
    ZVValueRelease(t_array);
}
BENCHMARK(ArrayFetchCaseless_Ours)->Name("array fetch caseless x1000000/ours")->Unit(benchmark::kMillisecond);

// The baseline keys its map by the caseless search key, the cheapest caseless lookup a map of names allows.
void ArrayFetchCaseless_Baseline(benchmark::State &state)
{
    const auto &t_keys = Keys();
    const auto &t_upper = UpperKeys();
    BaselineMap t_map;
    for (ZVNameRef t_key : t_keys)
        t_map[ZVNameGetCaselessSearchKey(t_key)] = kZVOne;
    for (auto _ : state)
    {
        size_t t_found = 0;
        for (ZVNameRef t_key : t_upper)
            t_found += t_map.find(ZVNameGetCaselessSearchKey(t_key)) != t_map.end();
        if (t_found != t_upper.size())
            state.SkipWithError("a caseless fetch missed");
        benchmark::DoNotOptimize(t_found);
    }
}
BENCHMARK(ArrayFetchCaseless_Baseline)
    ->Name("array fetch caseless x1000000/baseline")
    ->Unit(benchmark::kMillisecond);
// Fetching every key as stored, case-sensitively: the common case of a script reading an element.
void ArrayFetchExisting_Ours(benchmark::State &state)
{
    const auto &t_keys = Keys();
    ZVArrayRef t_array = FilledArray();
    for (auto _ : state)
    {
        size_t t_found = 0;
        for (ZVNameRef t_key : t_keys)
        {
            ZVValueRef t_value;
            t_found += ZVArrayFetchValue(t_array, true, t_key, t_value);
        }
        if (t_found != t_keys.size())
            state.SkipWithError("a fetch missed");
        benchmark::DoNotOptimize(t_found);
    }
    ZVValueRelease(t_array);
}
BENCHMARK(ArrayFetchExisting_Ours)->Name("array fetch existing x1000000/ours")->Unit(benchmark::kMillisecond);

void ArrayFetchExisting_Baseline(benchmark::State &state)
{
    const auto &t_keys = Keys();
    BaselineMap t_map;
    for (ZVNameRef t_key : t_keys)
        t_map[t_key] = kZVOne;
    for (auto _ : state)
    {
        size_t t_found = 0;
        for (ZVNameRef t_key : t_keys)
            t_found += t_map.find(t_key) != t_map.end();
        if (t_found != t_keys.size())
            state.SkipWithError("a fetch missed");
        benchmark::DoNotOptimize(t_found);
    }
}
BENCHMARK(ArrayFetchExisting_Baseline)->Name("array fetch existing x1000000/baseline")->Unit(benchmark::kMillisecond);

} // namespace

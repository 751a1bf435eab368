// Proper lists beside std::vector over the same number values: appending one element at a time, and a
// stable sort by numeric value.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "foundation/number.h"
#include "foundation/proper_list.h"

namespace
{
// With keys drawn from 0 to 99999, a million elements give each key about ten holders.
constexpr int kElementCount = 1000000;

// Made once and kept for the whole run: numbers in a fixed shuffled order, with many equal keys so that
// stability matters.
const std::vector<ZVValueRef> &Values()
{
    // The static is a reference to a vector on the heap that is never deleted, so the number
    // references it holds stay good for the whole process. The lambda runs on the first call,
    // which each benchmark makes before its timed loop.
    static const std::vector<ZVValueRef> &s_values = *[] {
        auto *t_values = new std::vector<ZVValueRef>();
        t_values->reserve(kElementCount);
        // The seed is fixed and the standard defines the output of mt19937, so every run gets the
        // same order.
        std::mt19937 t_random(20240601);
        for (int i = 0; i < kElementCount; i++)
        {
            ZVNumberRef t_number = nullptr;
            if (!ZVNumberCreateWithInteger(int32_t(t_random() % 100000), t_number))
                std::abort();
            t_values->push_back(t_number);
        }
        return t_values;
    }();
    return s_values;
}

// Three-way comparison in the form the list sort calls; the first argument is the sort's context
// pointer, unused here and passed as null. The casts are unchecked, so every element must be a
// number, as those from Values() are.
int CompareNumbers(void *, ZVValueRef p_left, ZVValueRef p_right)
{
    return ZVNumberCompareTo(static_cast<ZVNumberRef>(p_left), static_cast<ZVNumberRef>(p_right));
}

void ProperListAppend_Ours(benchmark::State &state)
{
    const auto &t_values = Values();
    for (auto _ : state)
    {
        // Creating the list is part of the timed work, as creating the vector is in the baseline.
        ZVProperListRef t_list = nullptr;
        if (!ZVProperListCreateMutable(t_list))
            std::abort();
        for (ZVValueRef t_value : t_values)
            ZVProperListPushElementOntoBack(t_list, t_value);
        benchmark::DoNotOptimize(t_list);
        // Dropping a million-element list is kept off the clock, so the figure covers building
        // alone.
        state.PauseTiming();
        ZVValueRelease(t_list);
        state.ResumeTiming();
    }
}
BENCHMARK(ProperListAppend_Ours)->Name("proper list append x1000000/ours")->Unit(benchmark::kMillisecond);

// The baseline holds its references as the list does.
void ProperListAppend_Baseline(benchmark::State &state)
{
    const auto &t_values = Values();
    for (auto _ : state)
    {
        // No reserve here: the vector's repeated regrowth is part of the cost of appending one at
        // a time.
        auto *t_vector = new std::vector<ZVValueRef>();
        for (ZVValueRef t_value : t_values)
            t_vector->push_back(ZVValueRetain(t_value));
        benchmark::DoNotOptimize(t_vector);
        state.PauseTiming();
        // A vector of references does not release them when deleted, so each retain made above is
        // undone by hand first.
        for (ZVValueRef t_value : *t_vector)
            ZVValueRelease(t_value);
        delete t_vector;
        state.ResumeTiming();
    }
}
BENCHMARK(ProperListAppend_Baseline)->Name("proper list append x1000000/baseline")->Unit(benchmark::kMillisecond);

void ProperListStableSort_Ours(benchmark::State &state)
{
    const auto &t_values = Values();
    for (auto _ : state)
    {
        // Sorting changes the list in place, so each round needs a fresh one in the shuffled
        // order; otherwise later rounds would sort sorted data. Building it is not timed.
        state.PauseTiming();
        ZVProperListRef t_list = nullptr;
        if (!ZVProperListCreateMutable(t_list) ||
            !ZVProperListPushElementsOntoBack(t_list, t_values.data(), uint32_t(t_values.size())))
            std::abort();
        state.ResumeTiming();
        if (!ZVProperListStableSort(t_list, false, CompareNumbers, nullptr))
            state.SkipWithError("the sort failed");
        benchmark::DoNotOptimize(t_list);
        state.PauseTiming();
        ZVValueRelease(t_list);
        state.ResumeTiming();
    }
}
BENCHMARK(ProperListStableSort_Ours)->Name("proper list stable sort x1000000/ours")->Unit(benchmark::kMillisecond);

void ProperListStableSort_Baseline(benchmark::State &state)
{
    const auto &t_values = Values();
    for (auto _ : state)
    {
        state.PauseTiming();
        // A plain copy of the references without retaining them. The vector returned by Values()
        // keeps the numbers alive, so nothing is released afterwards.
        std::vector<ZVValueRef> t_vector(t_values);
        state.ResumeTiming();
        // std::stable_sort needs a strict less-than, so the three-way result is tested for below
        // zero. Equal keys then give false both ways round and keep their order.
        std::stable_sort(t_vector.begin(), t_vector.end(), [](ZVValueRef p_left, ZVValueRef p_right) {
            return CompareNumbers(nullptr, p_left, p_right) < 0;
        });
        benchmark::DoNotOptimize(t_vector.data());
    }
}
BENCHMARK(ProperListStableSort_Baseline)
    ->Name("proper list stable sort x1000000/baseline")
    ->Unit(benchmark::kMillisecond);
} // namespace

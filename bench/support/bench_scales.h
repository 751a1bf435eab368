// The sizes a scaled comparison runs at, as the benchmark's argument, and the part of its name that says
// which: "<what> at 4x/ours". The comparison reporter (bench_main.cpp) reads the growth from these names.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <iterator>
#include <string>

constexpr int kBenchScales[] = {1, 4, 16};
constexpr size_t kBenchScaleCount = std::size(kBenchScales);

// " at <scale>x".
inline std::string BenchAtScale(int p_scale)
{
    return " at " + std::to_string(p_scale) + "x";
}

// The place in kBenchScales of the benchmark's scale, its argument.
inline size_t BenchScaleIndex(const benchmark::State &p_state)
{
    size_t t_index = 0;
    while (t_index + 1 < kBenchScaleCount && kBenchScales[t_index] != p_state.range(0))
        t_index++;
    return t_index;
}

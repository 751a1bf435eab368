// Runs every benchmark in a started foundation, then prints one line per comparison. A comparison is a
// pair of benchmarks named "<what>/ours" and "<what>/baseline".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/support/bench_scales.h"
#include "foundation/foundation.h"
#include "engine/program/seam_list.h"
#include "installer/mode_hooks.h"

namespace
{
// A side's times: one per benchmark of that name and side, more for a comparison run in rounds.
struct Side
{
    std::vector<double> times;
    // The repetitions' least time was given: it alone is compared.
    bool least = false;
    // The middle time of the rounds (the mean of the middle two of an even count); -1 with none.
    double Compared() const
    {
        if (times.empty())
            return -1;
        std::vector<double> t_sorted = times;
        std::sort(t_sorted.begin(), t_sorted.end());
        size_t t_middle = t_sorted.size() / 2;
        return t_sorted.size() % 2 != 0 ? t_sorted[t_middle] : (t_sorted[t_middle - 1] + t_sorted[t_middle]) / 2;
    }
};
struct Pair
{
    double ours = -1;
    double baseline = -1;
};

// Collects the per-iteration times while the console reporter prints as usual. A benchmark repeated shows
// only its aggregates, of which the least time ("min") is the one compared. A comparison registered in
// rounds, its sides in turn ("<what>/ours/round:1", "<what>/baseline/round:1", ...), compares each side's
// middle time: a spell of the machine's other work then moves one round of each side, not the figure.
class ComparisonReporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run> &p_runs) override
    {
        ConsoleReporter::ReportRuns(p_runs);
        for (const Run &t_run : p_runs)
        {
            bool t_least = t_run.run_type == Run::RT_Aggregate && t_run.aggregate_name == "min";
            if (t_run.error_occurred || (t_run.run_type != Run::RT_Iteration && !t_least))
                continue;
            // The side is the name's component "ours" or "baseline"; what comes before it names the
            // comparison, and what follows (arguments such as iterations:N) is dropped.
            std::string t_name = t_run.benchmark_name(), t_what, t_side;
            size_t t_start = 0;
            while (t_start <= t_name.size())
            {
                size_t t_end = t_name.find('/', t_start);
                if (t_end == std::string::npos)
                    t_end = t_name.size();
                std::string t_part = t_name.substr(t_start, t_end - t_start);
                if (t_part == "ours" || t_part == "baseline")
                {
                    t_what = t_name.substr(0, t_start == 0 ? 0 : t_start - 1);
                    t_side = t_part;
                    break;
                }
                t_start = t_end + 1;
            }
            if (t_side.empty())
                continue;
            // Times come in the benchmark's own unit; compare in nanoseconds.
            double t_ns = t_run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(t_run.time_unit) * 1e9;
            Side &x_side = t_side == "ours" ? m_sides[t_what].first : m_sides[t_what].second;
            if (t_least)
                x_side = {{t_ns}, true};
            else if (!x_side.least)
                x_side.times.push_back(t_ns);
        }
    }

    void PrintComparisons() const
    {
        std::map<std::string, Pair> t_pairs;
        for (const auto &[t_what, t_sides] : m_sides)
            t_pairs[t_what] = {t_sides.first.Compared(), t_sides.second.Compared()};
        std::printf("\n");
        for (const auto &[t_what, t_pair] : t_pairs)
            if (t_pair.ours >= 0 && t_pair.baseline > 0)
                std::printf("%s: ours %.1f ns, baseline %.1f ns, ratio %.2f\n", t_what.c_str(), t_pair.ours,
                            t_pair.baseline, t_pair.ours / t_pair.baseline);
        // A workload measured at several sizes is named "<what> at 1x", " at 4x", " at 16x" (bench_scales.h):
        // its growth is each size's time over the 1x time, on both sides.
        for (const auto &[t_what, t_pair] : t_pairs)
        {
            const std::string t_suffix = BenchAtScale(kBenchScales[0]);
            if (t_what.size() <= t_suffix.size() || t_what.compare(t_what.size() - t_suffix.size(), t_suffix.size(), t_suffix) != 0 ||
                t_pair.ours <= 0 || t_pair.baseline <= 0)
                continue;
            std::string t_base = t_what.substr(0, t_what.size() - t_suffix.size());
            std::string t_line = t_base + ": growth from 1x,";
            for (size_t i = 1; i < kBenchScaleCount; i++)
            {
                std::string t_size = std::to_string(kBenchScales[i]) + "x";
                auto t_found = t_pairs.find(t_base + BenchAtScale(kBenchScales[i]));
                if (t_found == t_pairs.end() || t_found->second.ours < 0 || t_found->second.baseline < 0)
                    continue;
                char t_text[128];
                std::snprintf(t_text, sizeof t_text, " %s ours %.2f baseline %.2f;", t_size.c_str(),
                              t_found->second.ours / t_pair.ours, t_found->second.baseline / t_pair.baseline);
                t_line += t_text;
            }
            std::printf("%s\n", t_line.c_str());
        }
    }

  private:
    std::map<std::string, std::pair<Side, Side>> m_sides;
};
} // namespace

int main(int argc, char **argv)
{
    // The benchmarks run the engine as the program does: the installer build, with every seam it installs.
    ZVEngineInstallSeams();
    ZVInstallerInstallSeams();
    benchmark::Initialize(&argc, argv);
    if (!ZVFoundationInitialize())
    {
        std::fprintf(stderr, "foundation failed to start\n");
        return 1;
    }
    ComparisonReporter t_reporter;
    benchmark::RunSpecifiedBenchmarks(&t_reporter);
    t_reporter.PrintComparisons();
    benchmark::Shutdown();
    ZVFoundationFinalize();
    return 0;
}

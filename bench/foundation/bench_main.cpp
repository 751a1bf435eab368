// Runs every benchmark in a started foundation, then prints one line per comparison. A comparison is a
// pair of benchmarks named "<what>/ours" and "<what>/baseline".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "foundation/foundation.h"

namespace
{
struct Pair
{
    double ours = -1;
    double baseline = -1;
};

// Collects the per-iteration times while the console reporter prints as usual.
class ComparisonReporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run> &p_runs) override
    {
        ConsoleReporter::ReportRuns(p_runs);
        for (const Run &t_run : p_runs)
        {
            if (t_run.error_occurred || t_run.run_type != Run::RT_Iteration)
                continue;
            std::string t_name = t_run.benchmark_name();
            size_t t_slash = t_name.rfind('/');
            if (t_slash == std::string::npos)
                continue;
            std::string t_what = t_name.substr(0, t_slash), t_side = t_name.substr(t_slash + 1);
            // Times come in the benchmark's own unit; compare in nanoseconds.
            double t_ns = t_run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(t_run.time_unit) * 1e9;
            if (t_side == "ours")
                m_pairs[t_what].ours = t_ns;
            else if (t_side == "baseline")
                m_pairs[t_what].baseline = t_ns;
        }
    }

    void PrintComparisons() const
    {
        std::printf("\n");
        for (const auto &[t_what, t_pair] : m_pairs)
            if (t_pair.ours >= 0 && t_pair.baseline > 0)
                std::printf("%s: ours %.1f ns, baseline %.1f ns, ratio %.2f\n", t_what.c_str(), t_pair.ours,
                            t_pair.baseline, t_pair.ours / t_pair.baseline);
    }

  private:
    std::map<std::string, Pair> m_pairs;
};
} // namespace

int main(int argc, char **argv)
{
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

// A baseline interpreter run as a shell command that times its own work and prints the microseconds on
// its last line, so that starting the program is not counted against it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The microseconds the command's last output line reports; negative when it could not run or failed.
inline double RunTimedProgram(const std::string &p_command)
{
    FILE *t_pipe = popen(p_command.c_str(), "r");
    if (t_pipe == nullptr)
        return -1;
    char t_line[256];
    double t_micros = -1;
    while (std::fgets(t_line, sizeof(t_line), t_pipe) != nullptr)
        t_micros = std::strtod(t_line, nullptr);
    if (pclose(t_pipe) != 0)
        return -1;
    return t_micros;
}

// Each iteration takes the time the run reports (manual time); a failed run skips the benchmark.
template <class Run> void RunTimedIterations(benchmark::State &p_state, Run p_run)
{
    for (auto _ : p_state)
    {
        double t_micros = p_run();
        if (t_micros < 0)
        {
            p_state.SkipWithError("the baseline interpreter is not installed or failed");
            return;
        }
        p_state.SetIterationTime(t_micros / 1e6);
    }
}

// Start-up to exit of an installer with an empty project (a script-only stack that quits at start-up) and no
// user interface, beside Tcl's shell running an empty script and Lua running an empty chunk: the cost of
// bringing the engine up and down once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/one_processor.h"

extern char **environ;

namespace
{
// Starts the program with its arguments and waits for it; false when it could not run or failed.
bool RunOnce(const char *const *p_argv)
{
    pid_t t_pid;
    if (posix_spawnp(&t_pid, p_argv[0], nullptr, nullptr, const_cast<char *const *>(p_argv), environ) != 0)
        return false;
    int t_status = 0;
    if (waitpid(t_pid, &t_status, 0) != t_pid)
        return false;
    return WIFEXITED(t_status) && WEXITSTATUS(t_status) == 0;
}

void Startup(benchmark::State &p_state, const char *const *p_argv)
{
    if (access(p_argv[0], X_OK) != 0 && p_argv[0][0] == '/')
    {
        p_state.SkipWithError("program not found");
        return;
    }
    // Every program started, ours and the peers, runs on the one processor.
    BenchOneProcessor t_pinned;
    for (auto _ : p_state)
        if (!RunOnce(p_argv))
        {
            p_state.SkipWithError("the program failed");
            break;
        }
}

// The installer with an empty project, built once per run beside the other temporary files; empty when
// the builder failed.
const std::string &EmptyInstaller()
{
    static std::string s_path;
    if (!s_path.empty())
        return s_path;
    std::filesystem::path t_dir = std::filesystem::temp_directory_path() / ("quorvane_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(t_dir);
    // An open project keeps the engine running, so the empty project's one handler quits at start-up.
    std::ofstream(t_dir / "empty.sov") << "script \"Empty\"\non startUp\n  quit\nend startUp\n";
    std::string t_output = (t_dir / "empty-installer").string();
    std::string t_project = (t_dir / "empty.sov").string();
    const char *const t_argv[] = {QV_BUILDER_PATH, "--engine", QV_PROGRAM_PATH, "--project", t_project.c_str(),
                                  "--output", t_output.c_str(), nullptr};
    if (RunOnce(t_argv))
        s_path = t_output;
    return s_path;
}

void Startup_Ours(benchmark::State &p_state)
{
    const std::string &t_installer = EmptyInstaller();
    if (t_installer.empty())
    {
        p_state.SkipWithError("the installer could not be built");
        return;
    }
    const char *const t_argv[] = {t_installer.c_str(), "-ui", nullptr};
    Startup(p_state, t_argv);
}

// Tcl's shell reading an empty script from /dev/null.
void Startup_Tcl(benchmark::State &p_state)
{
    static const char *const s_argv[] = {"tclsh", "/dev/null", nullptr};
    Startup(p_state, s_argv);
}

// Lua running an empty chunk given on its command line.
void Startup_Lua(benchmark::State &p_state)
{
    static const char *const s_argv[] = {"lua5.4", "-e", "", nullptr};
    Startup(p_state, s_argv);
}

// Each comparison runs in rounds, its sides in turn, and each side's middle round is compared
// (bench_main.cpp). Measured one side after the other, a start-up, which waits on the kernel's mapping of
// pages, met whatever the machine was doing then: a whole run once had ours at 1.27 times Lua where the
// same binaries, run again alone, gave 1.06-1.13.
constexpr int kStartupRounds = 5;
constexpr double kStartupRoundSeconds = 0.2;

const bool s_registered = [] {
    using Run = void (*)(benchmark::State &);
    const std::pair<const char *, Run> t_comparisons[] = {{"start-up to exit, quorvane -ui vs tclsh", Startup_Tcl},
                                                          {"start-up to exit, quorvane -ui vs lua5.4", Startup_Lua}};
    for (auto [t_what, t_peer] : t_comparisons)
        for (int i = 1; i <= kStartupRounds; i++)
            for (auto [t_side, t_run] : {std::pair<const char *, Run>{"/ours", Startup_Ours}, {"/baseline", t_peer}})
                benchmark::RegisterBenchmark((std::string(t_what) + t_side + "/round:" + std::to_string(i)).c_str(),
                                             t_run)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->MinTime(kStartupRoundSeconds);
    return true;
}();
} // namespace

// Start-up to exit of an installer with an empty project (a script-only stack that quits at start-up) and no
// user interface, beside Tcl's shell running an empty script and Lua running an empty chunk: the cost of
// bringing the engine up and down once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
BENCHMARK(Startup_Ours)->Name("start-up to exit, quorvane -ui vs tclsh/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Startup_Ours)->Name("start-up to exit, quorvane -ui vs lua5.4/ours")->Unit(benchmark::kMillisecond);

// Tcl's shell reading an empty script from /dev/null.
void Startup_Tcl(benchmark::State &p_state)
{
    static const char *const s_argv[] = {"tclsh", "/dev/null", nullptr};
    Startup(p_state, s_argv);
}
BENCHMARK(Startup_Tcl)->Name("start-up to exit, quorvane -ui vs tclsh/baseline")->Unit(benchmark::kMillisecond);

// Lua running an empty chunk given on its command line.
void Startup_Lua(benchmark::State &p_state)
{
    static const char *const s_argv[] = {"lua5.4", "-e", "", nullptr};
    Startup(p_state, s_argv);
}
BENCHMARK(Startup_Lua)->Name("start-up to exit, quorvane -ui vs lua5.4/baseline")->Unit(benchmark::kMillisecond);
} // namespace

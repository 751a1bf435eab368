// Start-up to exit of the program without a user interface and without a project, beside Tcl's shell
// running an empty script and Lua running an empty chunk: the cost of bringing the engine up and down once.
#include <benchmark/benchmark.h>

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

void Startup_Ours(benchmark::State &p_state)
{
    static const char *const s_argv[] = {QV_PROGRAM_PATH, "-ui", nullptr};
    Startup(p_state, s_argv);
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

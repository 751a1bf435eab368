// What the tests' own display servers (an X server with its window manager, a Wayland compositor) share:
// each program is started by the test with its output thrown away and stopped by its process id, so that
// nothing the test did not start is ever signalled.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

class DisplaySession
{
  public:
    DisplaySession(const DisplaySession &) = delete;
    DisplaySession &operator=(const DisplaySession &) = delete;

  protected:
    DisplaySession() = default;
    ~DisplaySession() = default;

    static bool Fail(const char *p_why, std::string &r_reason)
    {
        r_reason = p_why;
        return false;
    }

    // The program with this process's environment less the variables named by the prefixes, plus the
    // added ones; it closes the descriptor when one is given (>= 0) and starts in the folder when one is
    // given. It is ended with the test process too (should the test die before it stops it), by the
    // parent-death signal. The process id, or 0 when it could not be started.
    static pid_t Spawn(const std::vector<std::string> &p_arguments, std::initializer_list<const char *> p_dropped,
                       const std::vector<std::string> &p_added, int p_close = -1, const std::string &p_folder = "")
    {
        std::vector<char *> t_argv;
        for (const std::string &t_argument : p_arguments)
            t_argv.push_back(const_cast<char *>(t_argument.c_str()));
        t_argv.push_back(nullptr);
        std::vector<std::string> t_env_strings;
        for (char **e = environ; *e != nullptr; e++)
        {
            std::string t_entry = *e;
            bool t_dropped = false;
            for (const char *t_prefix : p_dropped)
                t_dropped = t_dropped || t_entry.rfind(t_prefix, 0) == 0;
            if (!t_dropped)
                t_env_strings.push_back(t_entry);
        }
        t_env_strings.insert(t_env_strings.end(), p_added.begin(), p_added.end());
        std::vector<char *> t_env;
        for (std::string &t_string : t_env_strings)
            t_env.push_back(t_string.data());
        t_env.push_back(nullptr);
        pid_t t_parent = getpid();
        pid_t t_pid = fork();
        if (t_pid != 0)
            return t_pid > 0 ? t_pid : 0;
        // The child: only calls that are safe after a fork.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != t_parent)
            _exit(127);
        int t_null = open("/dev/null", O_WRONLY);
        if (t_null >= 0)
        {
            dup2(t_null, 1);
            dup2(t_null, 2);
        }
        if (p_close >= 0)
            close(p_close);
        if (!p_folder.empty() && chdir(p_folder.c_str()) != 0)
            _exit(127);
        execvpe(t_argv[0], t_argv.data(), t_env.data());
        _exit(127);
    }

    // Ends a program this session started (asked first, then forced after two seconds) and forgets its id.
    static void StopProcess(pid_t &x_pid)
    {
        if (x_pid <= 0)
            return;
        kill(x_pid, SIGTERM);
        int t_status;
        for (int i = 0; i < 100 && waitpid(x_pid, &t_status, WNOHANG) == 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (waitpid(x_pid, &t_status, WNOHANG) == 0)
        {
            kill(x_pid, SIGKILL);
            waitpid(x_pid, &t_status, 0);
        }
        x_pid = 0;
    }

    // Whether a program this session started has ended (reaped then, its id forgotten).
    static bool HasEnded(pid_t &x_pid)
    {
        int t_status;
        if (waitpid(x_pid, &t_status, WNOHANG) != x_pid)
            return false;
        x_pid = 0;
        return true;
    }
};

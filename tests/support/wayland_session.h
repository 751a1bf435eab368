// A Wayland compositor of the test's own: weston on its headless back end (no outputs to a real screen, no
// input devices), drawing with its software renderer so that its screenshooter can read what it shows. It
// runs in a runtime folder of its own under a socket name of its own, and is started and stopped by its
// process id.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"

extern char **environ;

class WaylandSession
{
  public:
    WaylandSession() = default;
    WaylandSession(const WaylandSession &) = delete;
    WaylandSession &operator=(const WaylandSession &) = delete;
    ~WaylandSession() { Stop(); }

    // Starts the compositor with one output of the size (in its logical pixels: the output has the size times
    // the scale in device pixels) and scale, under the shell (weston's module name); false (with the reason)
    // when it cannot be had.
    bool Start(uint32_t p_width, uint32_t p_height, std::string &r_reason, const std::string &p_shell = "desktop-shell.so",
               uint32_t p_scale = 1)
    {
        char t_template[] = "/tmp/qv-wayland-XXXXXX";
        if (mkdtemp(t_template) == nullptr)
            return Fail("no runtime folder", r_reason);
        m_runtime = t_template;
        chmod(m_runtime.c_str(), 0700);
        m_socket = "qv-test-" + std::to_string(getpid());
        // --debug lets clients use the screenshooter.
        std::vector<std::string> t_arguments = {"weston", "--backend=headless-backend.so", "--use-pixman",
                                                "--socket=" + m_socket, "--width=" + std::to_string(p_width),
                                                "--height=" + std::to_string(p_height), "--scale=" + std::to_string(p_scale),
                                                "--shell=" + p_shell, "--idle-time=0", "--debug",
                                                "--log=" + m_runtime + "/weston.log"};
        m_compositor = Spawn(t_arguments);
        if (m_compositor <= 0)
            return Fail("weston could not be started (is the weston package installed?)", r_reason);
        // Ready once its socket is there and its shell has started a client; one that ended will not be.
        for (int i = 0; i < 600; i++)
        {
            int t_status;
            if (waitpid(m_compositor, &t_status, WNOHANG) == m_compositor)
            {
                m_compositor = 0;
                return Fail("weston ended at start (is the weston package installed?)", r_reason);
            }
            if (access((m_runtime + "/" + m_socket).c_str(), F_OK) == 0 &&
                Run("weston-info").output.find("wl_compositor") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Fail("weston did not open its socket", r_reason);
    }

    void Stop()
    {
        if (m_compositor > 0)
        {
            kill(m_compositor, SIGTERM);
            int t_status;
            for (int i = 0; i < 100 && waitpid(m_compositor, &t_status, WNOHANG) == 0; i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (waitpid(m_compositor, &t_status, WNOHANG) == 0)
            {
                kill(m_compositor, SIGKILL);
                waitpid(m_compositor, &t_status, 0);
            }
            m_compositor = 0;
        }
        if (!m_runtime.empty())
            RunCommand("rm -rf '" + m_runtime + "'");
        m_runtime.clear();
    }

    // The variables that make a program a client of this compositor (and of no X server).
    std::string Environment() const { return Socket() + " GDK_BACKEND=wayland"; }

    // The compositor's socket alone, as a Wayland desktop gives it, the toolkit choosing its backend.
    std::string Socket() const { return "XDG_RUNTIME_DIR=" + m_runtime + " WAYLAND_DISPLAY=" + m_socket; }

    // A command run as a client of the compositor, in the runtime folder.
    ProcessResult Run(const std::string &p_command) const
    {
        return RunCommand("cd '" + m_runtime + "' && env -u DISPLAY " + Environment() + " " + p_command + " 2>&1");
    }

    const std::string &GetRuntimeFolder() const { return m_runtime; }

  private:
    static bool Fail(const char *p_why, std::string &r_reason)
    {
        r_reason = p_why;
        return false;
    }

    // The compositor, with its output thrown away, in the runtime folder; ended with the test process too
    // (should the test die before it stops it), by the parent-death signal.
    pid_t Spawn(const std::vector<std::string> &p_arguments)
    {
        std::vector<char *> t_argv;
        for (const std::string &t_argument : p_arguments)
            t_argv.push_back(const_cast<char *>(t_argument.c_str()));
        t_argv.push_back(nullptr);
        std::vector<std::string> t_env_strings;
        for (char **e = environ; *e != nullptr; e++)
        {
            std::string t_entry = *e;
            if (t_entry.rfind("DISPLAY=", 0) != 0 && t_entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
                t_entry.rfind("XDG_RUNTIME_DIR=", 0) != 0)
                t_env_strings.push_back(t_entry);
        }
        t_env_strings.push_back("XDG_RUNTIME_DIR=" + m_runtime);
        std::vector<char *> t_env;
        for (std::string &t_string : t_env_strings)
            t_env.push_back(t_string.data());
        t_env.push_back(nullptr);
        std::string t_folder = m_runtime;
        pid_t t_parent = getpid();
        pid_t t_pid = fork();
        if (t_pid != 0)
            return t_pid > 0 ? t_pid : 0;
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != t_parent)
            _exit(127);
        int t_null = open("/dev/null", O_WRONLY);
        if (t_null >= 0)
        {
            dup2(t_null, 1);
            dup2(t_null, 2);
        }
        if (chdir(t_folder.c_str()) != 0)
            _exit(127);
        execvpe(t_argv[0], t_argv.data(), t_env.data());
        _exit(127);
    }

    pid_t m_compositor = 0;
    std::string m_runtime;
    std::string m_socket;
};

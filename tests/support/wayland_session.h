// A Wayland compositor of the test's own: weston on its headless back end (no outputs to a real screen, no
// input devices), drawing with its software renderer so that its screenshooter can read what it shows. It
// runs in a runtime folder of its own under a socket name of its own, and is started and stopped by its
// process id.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/display_session.h"
#include "tests/support/run_program.h"

class WaylandSession : public DisplaySession
{
  public:
    WaylandSession() = default;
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
        // The compositor runs in the runtime folder, a client of no other display.
        m_compositor = Spawn(t_arguments, {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="},
                             {"XDG_RUNTIME_DIR=" + m_runtime}, -1, m_runtime);
        if (m_compositor <= 0)
            return Fail("weston could not be started (is the weston package installed?)", r_reason);
        // Ready once its socket is there and its shell has started a client; one that ended will not be.
        for (int i = 0; i < 600; i++)
        {
            if (HasEnded(m_compositor))
                return Fail("weston ended at start (is the weston package installed?)", r_reason);
            if (access((m_runtime + "/" + m_socket).c_str(), F_OK) == 0 &&
                Run("weston-info").output.find("wl_compositor") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Fail("weston did not open its socket", r_reason);
    }

    void Stop()
    {
        StopProcess(m_compositor);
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
    pid_t m_compositor = 0;
    std::string m_runtime;
    std::string m_socket;
};

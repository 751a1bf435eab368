// An X server of the test's own (Xvfb, on a display number it picks itself) with a small window manager,
// for the tests of the windowed screen. Both are started by the test and stopped by their process ids;
// pictures of the screen come from the server (xwd), input through it (xdotool).
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/display_session.h"
#include "tests/support/run_program.h"

class XSession : public DisplaySession
{
  public:
    XSession() = default;
    ~XSession() { Stop(); }

    // Starts the server on a free display with one screen of the size, then the window manager; false
    // (with the reason) when either cannot be started.
    bool Start(uint32_t p_width, uint32_t p_height, std::string &r_reason)
    {
        int t_pipe[2];
        if (pipe(t_pipe) != 0)
            return Fail("no pipe", r_reason);
        // -displayfd: the server chooses a free display and writes its number on the descriptor when ready.
        std::string t_fd = std::to_string(t_pipe[1]);
        std::string t_screen = std::to_string(p_width) + "x" + std::to_string(p_height) + "x24";
        std::vector<std::string> t_server = {"Xvfb", "-displayfd", t_fd, "-screen", "0", t_screen, "-nolisten", "tcp"};
        m_server = Spawn(t_server, {"DISPLAY="}, {}, t_pipe[0]);
        close(t_pipe[1]);
        if (m_server <= 0)
        {
            close(t_pipe[0]);
            return Fail("Xvfb could not be started (is the xvfb package installed?)", r_reason);
        }
        std::string t_number;
        char t_char;
        while (read(t_pipe[0], &t_char, 1) == 1 && t_char != '\n')
            t_number += t_char;
        close(t_pipe[0]);
        if (t_number.empty())
            return Fail("Xvfb did not report its display (is the xvfb package installed?)", r_reason);
        m_display = ":" + t_number;
        // On a heavily loaded machine the manager now and then ends before it has taken the screen; it is
        // started again, a few times, before the session gives up.
        for (int t_attempt = 0; t_attempt < 3; t_attempt++)
        {
            m_manager = Spawn({"openbox"}, {"DISPLAY="}, {"DISPLAY=" + m_display});
            if (m_manager <= 0)
                return Fail("openbox could not be started (is the openbox package installed?)", r_reason);
            switch (AwaitManager())
            {
            case kManagerReady:
                return true;
            case kManagerEnded:
                continue;
            case kManagerSlow:
                return Fail("openbox did not take the screen (is the openbox package installed?)", r_reason);
            }
        }
        return Fail("openbox ended before it took the screen, three times (is the openbox package installed?)",
                    r_reason);
    }

    enum ManagerState
    {
        kManagerReady,
        kManagerEnded,
        kManagerSlow
    };

    // The manager is ready when it has claimed the screen's manager selection: on a loaded machine that
    // takes seconds; a manager that has ended will not.
    ManagerState AwaitManager()
    {
        for (int i = 0; i < 600; i++)
        {
            if (Run("xprop -root _NET_SUPPORTING_WM_CHECK").output.find("window id") != std::string::npos)
                return kManagerReady;
            if (HasEnded(m_manager))
                return kManagerEnded;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return kManagerSlow;
    }

    void Stop()
    {
        StopProcess(m_manager);
        StopProcess(m_server);
    }

    const std::string &GetDisplay() const { return m_display; }

    // A command run with this display.
    ProcessResult Run(const std::string &p_command) const
    {
        return RunCommand("DISPLAY=" + m_display + " " + p_command + " 2>&1");
    }

    // The whole screen as 0xRRGGBB pixels, read from an X window dump of the root window (or, given its id,
    // of one window: what that window itself holds, whatever lies over it).
    bool Capture(uint32_t &r_width, uint32_t &r_height, std::vector<uint32_t> &r_pixels,
                 const std::string &p_window = "") const
    {
        // Read raw: the dump is megabytes of pixels, not text to clean up.
        std::string t_data;
        std::string t_which = p_window.empty() ? "-root" : "-id " + p_window;
        FILE *t_pipe = popen(("DISPLAY=" + m_display + " xwd " + t_which + " -silent").c_str(), "r");
        if (t_pipe == nullptr)
            return false;
        char t_buffer[65536];
        size_t t_read;
        while ((t_read = fread(t_buffer, 1, sizeof t_buffer, t_pipe)) > 0)
            t_data.append(t_buffer, t_read);
        int t_exit = pclose(t_pipe);
        auto t_word = [&](size_t p_index) {
            size_t o = p_index * 4;
            return uint32_t(uint8_t(t_data[o])) << 24 | uint32_t(uint8_t(t_data[o + 1])) << 16 |
                   uint32_t(uint8_t(t_data[o + 2])) << 8 | uint32_t(uint8_t(t_data[o + 3]));
        };
        if (t_exit != 0 || t_data.size() < 100)
            return false;
        uint32_t t_header = t_word(0), t_width = t_word(4), t_height = t_word(5), t_order = t_word(7);
        uint32_t t_bits = t_word(11), t_line = t_word(12), t_colours = t_word(19);
        size_t t_start = size_t(t_header) + size_t(t_colours) * 12;
        // Servers dump true-colour screens at 24 or 32 bits a pixel.
        uint32_t t_bytes = t_bits / 8;
        if ((t_bytes != 3 && t_bytes != 4) || size_t(t_width) * t_bytes > t_line ||
            t_data.size() < t_start + size_t(t_line) * t_height)
            return false;
        r_width = t_width;
        r_height = t_height;
        r_pixels.resize(size_t(t_width) * t_height);
        for (uint32_t y = 0; y < t_height; y++)
            for (uint32_t x = 0; x < t_width; x++)
            {
                const uint8_t *p =
                    reinterpret_cast<const uint8_t *>(t_data.data()) + t_start + size_t(y) * t_line + size_t(x) * t_bytes;
                uint32_t t_pixel = t_order == 0 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
                                                : uint32_t(p[t_bytes - 1]) | uint32_t(p[t_bytes - 2]) << 8 |
                                                      uint32_t(p[t_bytes - 3]) << 16;
                r_pixels[size_t(y) * t_width + x] = t_pixel & 0xFFFFFF;
            }
        return true;
    }

  private:
    pid_t m_server = 0;
    pid_t m_manager = 0;
    std::string m_display;
};

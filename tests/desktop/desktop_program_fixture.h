// What the tests of the desktop share: one X session of their own for a test program, an installer built
// once for its tests, and each test's engine run on that display in a folder of its own, its output read
// back from a file as it comes.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/x_session.h"

// What the toolkit's own libraries keep until the process ends is theirs, not a leak of the engine's.
inline constexpr char kToolkitLeaks[] =
    "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\nleak:libgtk-3.so\n"
    "leak:libgdk-3.so\nleak:libdbus-1.so\nleak:libfontconfig.so\nleak:libatk-1.0.so\n"
    "leak:libatk-bridge-2.0.so\nleak:libatspi.so\nleak:libpango-1.0.so\n"
    "leak:libpangoft2-1.0.so\nleak:libharfbuzz.so\nleak:libX11.so\n";

inline std::string ReadFile(const std::string &p_path)
{
    std::ifstream t_in(p_path);
    std::stringstream t_text;
    t_text << t_in.rdbuf();
    return t_text.str();
}

// A card's handler that runs the commands a test writes into the program's folder: every 50 ms it takes
// "command.txt", runs it and says "done" with the result, or "done with error" and the error's number.
inline constexpr char kCommandPollHandler[] = R"SOV(on poll
   send "poll" to this card in 50 milliseconds
   if there is a file "command.txt" then
      put URL ("file:" & "command.txt") into tCommand
      delete file "command.txt"
      try
         do tCommand
         put "done " & the result
      catch tError
         put "done with error " & item 1 of line 1 of tError
      end try
   end if
end poll
)SOV";

class DesktopProgramTest : public ::testing::Test
{
  protected:
    // The X session (unless the tests bring a display of their own) and an installer made from the project
    // (and the payload folder, when given): s_failure is set when either cannot be had.
    static void StartSuite(const std::string &p_project, const std::string &p_startup, const std::string &p_payload,
                           bool p_x_session = true)
    {
        if (p_x_session)
        {
            s_session = new XSession;
            if (!s_session->Start(1024, 768, s_failure))
            {
                s_session->Stop();
                return;
            }
        }
        char t_template[] = "/tmp/qv-desktop-XXXXXX";
        if (mkdtemp(t_template) == nullptr)
        {
            s_failure = "no temporary folder";
            return;
        }
        s_installer_folder = t_template;
        std::ofstream(s_installer_folder + "/project.sov") << p_project;
        std::ofstream(s_installer_folder + "/startup.txt") << p_startup;
        std::string t_payload = p_payload.empty() ? "" : " --payload '" + p_payload + "'";
        ProcessResult t_build = RunProgram(QV_BUILDER_PATH, std::string("--engine '") + QV_PROGRAM_PATH +
                                                                "' --project '" + s_installer_folder +
                                                                "/project.sov' --startup '" + s_installer_folder +
                                                                "/startup.txt'" + t_payload + " --output '" +
                                                                s_installer_folder + "/installer'");
        if (t_build.exit_code != 0)
            s_failure = "the installer was not built: " + t_build.output;
    }

    static void EndSuite()
    {
        delete s_session;
        s_session = nullptr;
        if (!s_installer_folder.empty())
            RunCommand("rm -rf '" + s_installer_folder + "'");
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_failure.empty()) << s_failure;
        char t_template[] = "/tmp/qv-desktop-XXXXXX";
        ASSERT_NE(mkdtemp(t_template), nullptr);
        m_folder = t_template;
        std::ofstream(m_folder + "/leaks.supp") << kToolkitLeaks;
    }

    void TearDown() override
    {
        StopOther();
        StopEngine();
        RunCommand("rm -rf '" + m_folder + "'");
    }

    // Starts the installer on the test's display (or with the display m_environment names), its output going
    // to a file.
    void StartEngine(const std::string &p_arguments = "")
    {
        std::string t_display = s_session != nullptr ? "DISPLAY=" + s_session->GetDisplay() : "";
        std::string t_command = "cd '" + m_folder + "' && " + t_display +
                                " GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 LSAN_OPTIONS=suppressions=leaks.supp " + m_environment + " exec '" + s_installer_folder + "/installer' " +
                                p_arguments + " >output.txt 2>&1";
        const char *t_argv[] = {"/bin/sh", "-c", t_command.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&m_engine, "/bin/sh", nullptr, nullptr, const_cast<char **>(t_argv), environ), 0);
    }

    // Asks every 50 ms until the answer is yes (at most the seconds); false when it never was.
    static bool WaitUntil(double p_seconds, const std::function<bool()> &p_ready)
    {
        auto t_end = std::chrono::steady_clock::now() + std::chrono::duration<double>(p_seconds);
        while (std::chrono::steady_clock::now() < t_end)
        {
            if (p_ready())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Waits for a line of the engine's output (at most the seconds); false when it did not come.
    bool WaitForOutput(const std::string &p_line, double p_seconds = 30)
    {
        return WaitUntil(p_seconds, [&] { return ("\n" + Output()).find("\n" + p_line + "\n") != std::string::npos; });
    }

    std::string Output() const { return ReadFile(m_folder + "/output.txt"); }

    // Runs script text on a card that has kCommandPollHandler (written whole, then renamed, so the card
    // never reads half of it) and waits for its "done" line; false when it was not "done " and the text.
    bool Command(const std::string &p_script, const std::string &p_done = "", double p_seconds = 30)
    {
        size_t t_before = DoneLines().size();
        std::ofstream(m_folder + "/command.new") << p_script;
        std::rename((m_folder + "/command.new").c_str(), (m_folder + "/command.txt").c_str());
        std::vector<std::string> t_done;
        return WaitUntil(p_seconds, [&] { return (t_done = DoneLines()).size() > t_before; }) &&
               t_done[t_before] == "done " + p_done;
    }

    // The "done" lines so far, one a command.
    std::vector<std::string> DoneLines() const
    {
        std::vector<std::string> t_lines;
        std::istringstream t_output(Output());
        std::string t_line;
        while (std::getline(t_output, t_line))
            if (t_line.rfind("done ", 0) == 0)
                t_lines.push_back(t_line);
        return t_lines;
    }

    // The engine's exit status once it ends by itself (within the seconds), else -1 after stopping it.
    int WaitForExit(double p_seconds = 20)
    {
        int t_status = -1;
        if (!WaitForEnd(p_seconds, t_status))
            StopEngine();
        return t_status;
    }

    // Closes the named window with the window manager's shortcut and returns the engine's exit status.
    // A loaded window manager can take the key before it has seen the window take focus and then close
    // nothing, so the window is activated through it and the shortcut given again until the engine ends.
    int CloseWithShortcut(const std::string &p_title, int p_tries = 4)
    {
        int t_status = -1;
        for (int t_try = 0; t_try < p_tries; ++t_try)
        {
            // Given apart: chained after the search, xdotool would send the key to the window itself,
            // where the window manager never sees it.
            s_session->Run("xdotool search --name '" + p_title + "' windowactivate --sync");
            s_session->Run("xdotool key alt+F4");
            if (WaitForEnd(t_try + 1 < p_tries ? 5 : 20, t_status))
                return t_status;
        }
        StopEngine();
        return -1;
    }

    // True once the engine has ended within the seconds, with its exit status (-1 when a signal ended it).
    bool WaitForEnd(double p_seconds, int &r_status)
    {
        return m_engine > 0 && WaitUntil(p_seconds, [&] {
                   int t_status = 0;
                   if (waitpid(m_engine, &t_status, WNOHANG) != m_engine)
                       return false;
                   m_engine = 0;
                   r_status = WIFEXITED(t_status) ? WEXITSTATUS(t_status) : -1;
                   return true;
               });
    }

    void StopEngine()
    {
        if (m_engine <= 0)
            return;
        kill(m_engine, SIGKILL);
        int t_status;
        waitpid(m_engine, &t_status, 0);
        m_engine = 0;
    }

    // The id of a window on the screen (mapped and viewable) whose name matches the pattern, as xdotool's
    // search reads it, once there is one (at most the seconds); empty when none came.
    std::string WaitForWindow(const std::string &p_pattern, double p_seconds = 30)
    {
        std::string t_id;
        bool t_shown = WaitUntil(p_seconds, [&] {
            ProcessResult t_found = s_session->Run("xdotool search --onlyvisible --name '" + p_pattern + "'");
            t_id = t_found.output.substr(0, t_found.output.find('\n'));
            return t_found.exit_code == 0 && !t_id.empty() && t_id.find_first_not_of("0123456789") == std::string::npos;
        });
        return t_shown ? t_id : std::string();
    }

    // Waits until the window that has the keyboard, as the X server has it, has a name that starts with the
    // text (at most the seconds); false when it did not come.
    bool WaitForFocus(const std::string &p_name, double p_seconds = 10)
    {
        return WaitUntil(p_seconds, [&] {
            return s_session->Run("xdotool getwindowfocus getwindowname").output.rfind(p_name, 0) == 0;
        });
    }

    // The window's content rectangle as the X server has it: left, top, width, height.
    std::string WindowGeometry(const std::string &p_title)
    {
        std::string t_info = s_session->Run("xwininfo -name '" + p_title + "'").output;
        if (t_info.find("No window") != std::string::npos)
            return "no window named " + p_title;
        std::smatch t_x, t_y, t_w, t_h;
        if (!std::regex_search(t_info, t_x, std::regex("Absolute upper-left X: +(-?[0-9]+)")) ||
            !std::regex_search(t_info, t_y, std::regex("Absolute upper-left Y: +(-?[0-9]+)")) ||
            !std::regex_search(t_info, t_w, std::regex("Width: +([0-9]+)")) ||
            !std::regex_search(t_info, t_h, std::regex("Height: +([0-9]+)")))
            return "no window: " + t_info;
        return t_x[1].str() + "," + t_y[1].str() + "," + t_w[1].str() + "," + t_h[1].str();
    }

    uint32_t PixelAt(uint32_t p_x, uint32_t p_y)
    {
        uint32_t t_width = 0, t_height = 0;
        std::vector<uint32_t> t_pixels;
        if (!s_session->Capture(t_width, t_height, t_pixels) || p_x >= t_width || p_y >= t_height)
            return 0xFFFFFFFF;
        return t_pixels[size_t(p_y) * t_width + p_x];
    }

    // Polls the pixel until it is the colour (the window system draws when it gets to it).
    bool WaitForPixel(uint32_t p_x, uint32_t p_y, uint32_t p_colour, double p_seconds = 30)
    {
        return WaitUntil(p_seconds, [&] { return PixelAt(p_x, p_y) == p_colour; });
    }

    // Another program (xclip) owns the clipboard, or the selection named, with the bytes under the type until
    // stopped; false when it did not answer for the board within ten seconds.
    bool OtherCopies(const std::string &p_type, const std::string &p_bytes, const std::string &p_board = "clipboard")
    {
        StopOther();
        std::ofstream(m_folder + "/other.bin", std::ios::binary) << p_bytes;
        std::string t_pid = s_session
                                ->Run("sh -c \"xclip -quiet -selection " + p_board + " -t '" + p_type + "' -i '" +
                                      m_folder + "/other.bin' >/dev/null 2>&1 & echo \\$!\"")
                                .output;
        m_other = atoi(t_pid.c_str());
        // It owns the board once it answers its own request for the targets. A request made before it took
        // the board goes to the engine, which may be running a script that waits for this copy, so each
        // request is given up after a while and made again.
        return WaitUntil(10, [&] {
            return s_session->Run("timeout 2 xclip -selection " + p_board + " -t TARGETS -o").output.find(p_type) !=
                   std::string::npos;
        });
    }

    void StopOther()
    {
        if (m_other > 0)
            kill(m_other, SIGTERM);
        m_other = 0;
    }

    static inline XSession *s_session = nullptr;
    static inline std::string s_failure;
    static inline std::string s_installer_folder;
    std::string m_folder;
    // Variables the engine is started with (NAME=value, separated by blanks).
    std::string m_environment;
    pid_t m_engine = 0;
    // The program OtherCopies started.
    pid_t m_other = 0;
};

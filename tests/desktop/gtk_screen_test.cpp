// The windowed screen as a person meets it: an installer with a user interface opens its project stack
// in a window of an X server of the test's own, draws its card there and hears clicks, keys and the
// close box through the server. Without a display the same start fails at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/run_program.h"
#include "tests/support/x_session.h"

namespace
{

// What the toolkit's own libraries keep until the process ends is theirs, not a leak of the engine's.
const char kToolkitLeaks[] = "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\nleak:libgtk-3.so\n"
                             "leak:libgdk-3.so\nleak:libdbus-1.so\nleak:libfontconfig.so\nleak:libatk-1.0.so\n"
                             "leak:libatk-bridge-2.0.so\nleak:libatspi.so\nleak:libpango-1.0.so\n"
                             "leak:libpangoft2-1.0.so\nleak:libharfbuzz.so\nleak:libX11.so\n";

std::string ReadFile(const std::string &p_path)
{
    std::ifstream t_in(p_path);
    std::stringstream t_text;
    t_text << t_in.rdbuf();
    return t_text.str();
}

// A red card 400 by 300 at (100, 120) with a button; the handlers report what reaches them.
const char kWindowScript[] = R"(on startUp
   set the rect of this stack to "100,120,500,420"
   set the backColor of this card to "255,0,0"
   create button "Go"
   set the rect of button "Go" to "20,20,120,60"
   set the script of button "Go" to "on mouseUp" & return & "put " & quote & "clicked " & quote & " & the mouseLoc" & return & "set the backColor of this card to " & quote & "0,0,255" & quote & return & "end mouseUp"
   show this stack
end startUp
on openStack
   put "open, screenRect " & the screenRect
end openStack
on keyDown pKey
   put "key" && pKey
end keyDown
on closeStackRequest
   put "close requested"
   quit 0
end closeStackRequest
on resizeStack pWidth, pHeight
   put "resized to " & pWidth & "," & pHeight & ", rect " & the rect of this stack
end resizeStack
on moveStack
   put "moved, rect " & the rect of this stack
end moveStack
on commandKeyDown pKey
   if pKey is "p" then
      create stack "Tools"
      set the rect of stack "Tools" to "600,100,700,200"
      set the blendLevel of stack "Tools" to 50
      palette stack "Tools"
      put "palette open"
   end if
end commandKeyDown
)";

class GtkScreenTest : public ::testing::Test
{
  protected:
    // One X session and one installer for every test.
    static void SetUpTestSuite()
    {
        s_session = new XSession;
        if (!s_session->Start(1024, 768, s_failure))
        {
            s_session->Stop();
            return;
        }
        char t_template[] = "/tmp/qv-desktop-XXXXXX";
        if (mkdtemp(t_template) == nullptr)
        {
            s_failure = "no temporary folder";
            return;
        }
        s_installer_folder = t_template;
        std::ofstream(s_installer_folder + "/project.sov") << "script \"Window Test\"\n" << kWindowScript;
        std::ofstream(s_installer_folder + "/startup.txt") << "put \"loaded\"\n";
        ProcessResult t_build = RunProgram(QV_BUILDER_PATH, std::string("--engine '") + QV_PROGRAM_PATH +
                                                                "' --project '" + s_installer_folder +
                                                                "/project.sov' --startup '" + s_installer_folder +
                                                                "/startup.txt' --output '" + s_installer_folder +
                                                                "/installer'");
        if (t_build.exit_code != 0)
            s_failure = "the installer was not built: " + t_build.output;
    }

    static void TearDownTestSuite()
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
        StopEngine();
        RunCommand("rm -rf '" + m_folder + "'");
    }

    // Starts the installer on the test's display, its output going to a file.
    void StartEngine()
    {
        std::string t_command = "cd '" + m_folder + "' && DISPLAY=" + s_session->GetDisplay() +
                                " LSAN_OPTIONS=suppressions=leaks.supp exec '" + s_installer_folder + "/installer' >output.txt 2>&1";
        const char *t_argv[] = {"/bin/sh", "-c", t_command.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&m_engine, "/bin/sh", nullptr, nullptr, const_cast<char **>(t_argv), environ), 0);
    }

    // Waits for a line of the engine's output (at most the seconds); false when it did not come.
    bool WaitForOutput(const std::string &p_line, double p_seconds = 20)
    {
        auto t_end = std::chrono::steady_clock::now() + std::chrono::duration<double>(p_seconds);
        while (std::chrono::steady_clock::now() < t_end)
        {
            if (("\n" + Output()).find("\n" + p_line + "\n") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::string Output() const { return ReadFile(m_folder + "/output.txt"); }

    // The engine's exit status once it ends by itself (within the seconds), else -1 after stopping it.
    int WaitForExit(double p_seconds = 20)
    {
        auto t_end = std::chrono::steady_clock::now() + std::chrono::duration<double>(p_seconds);
        int t_status = 0;
        while (m_engine > 0 && std::chrono::steady_clock::now() < t_end)
        {
            if (waitpid(m_engine, &t_status, WNOHANG) == m_engine)
            {
                m_engine = 0;
                return WIFEXITED(t_status) ? WEXITSTATUS(t_status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        StopEngine();
        return -1;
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
    bool WaitForPixel(uint32_t p_x, uint32_t p_y, uint32_t p_colour, double p_seconds = 10)
    {
        auto t_end = std::chrono::steady_clock::now() + std::chrono::duration<double>(p_seconds);
        while (std::chrono::steady_clock::now() < t_end)
        {
            if (PixelAt(p_x, p_y) == p_colour)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    static XSession *s_session;
    static std::string s_failure;
    static std::string s_installer_folder;
    std::string m_folder;
    pid_t m_engine = 0;
};

XSession *GtkScreenTest::s_session = nullptr;
std::string GtkScreenTest::s_failure;
std::string GtkScreenTest::s_installer_folder;


TEST_F(GtkScreenTest, WithoutADisplayAStartWithAUserInterfaceFailsAtOnce)
{
    ProcessResult t_run = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 '" + s_installer_folder +
                                     "/installer' 2>&1");
    EXPECT_EQ(t_run.exit_code, 255);
    EXPECT_EQ(t_run.output, "ERROR: Initialization Error: cannot open display\n");
}

TEST_F(GtkScreenTest, AStackShowsItsCardInAWindowWhoseContentIsTheStacksRect)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open, screenRect 0,0,1024,768")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 300, 0xFF0000)) << std::hex << PixelAt(300, 300);
    // The content lands exactly at the stack's rectangle, whatever the window manager's frame.
    // Its title is the stack's name, marked as changed since it was saved (the script made a button).
    EXPECT_EQ(WindowGeometry("Window Test *"), "100,120,400,300");
    EXPECT_EQ(PixelAt(100, 120), 0xFF0000u);
    EXPECT_EQ(PixelAt(499, 419), 0xFF0000u);
    EXPECT_NE(PixelAt(499, 420), 0xFF0000u);
    // The button's frame on the card: its left edge is card x 20, screen x 120.
    EXPECT_NE(PixelAt(120, 160), 0xFF0000u);
    EXPECT_EQ(PixelAt(118, 160), 0xFF0000u);
}

TEST_F(GtkScreenTest, ClicksKeysAndTheCloseBoxReachTheHandlersAndAChangeIsDrawn)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open, screenRect 0,0,1024,768")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 300, 0xFF0000));
    s_session->Run("xdotool mousemove 170 160 click 1");
    EXPECT_TRUE(WaitForOutput("clicked 70,40")) << Output();
    // The handler's change of colour reaches the screen.
    EXPECT_TRUE(WaitForPixel(300, 300, 0x0000FF)) << std::hex << PixelAt(300, 300);
    s_session->Run("xdotool search --name 'Window Test' windowfocus --sync");
    s_session->Run("xdotool key a shift+b");
    EXPECT_TRUE(WaitForOutput("key a")) << Output();
    EXPECT_TRUE(WaitForOutput("key B")) << Output();
    // The window manager's close shortcut asks the window to close: closeStackRequest, which quits.
    s_session->Run("xdotool key alt+F4");
    EXPECT_TRUE(WaitForOutput("close requested")) << Output();
    EXPECT_EQ(WaitForExit(), 0) << Output();
}

TEST_F(GtkScreenTest, TheStackFollowsTheWindowWhenTheUserMovesAndSizesIt)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open, screenRect 0,0,1024,768")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 300, 0xFF0000));
    std::string t_id = s_session->Run("xdotool search --name 'Window Test'").output;
    t_id = t_id.substr(0, t_id.find('\n'));
    s_session->Run("xdotool windowsize " + t_id + " 300 200");
    EXPECT_TRUE(WaitForOutput("resized to 300,200, rect 100,120,400,320")) << Output();
    s_session->Run("xdotool windowmove " + t_id + " 150 160");
    EXPECT_TRUE(WaitForOutput("moved, rect 150,160,450,360")) << Output();
    EXPECT_EQ(WindowGeometry("Window Test *"), "150,160,300,200");
}

TEST_F(GtkScreenTest, APaletteIsAUtilityWindowAndItsBlendLevelItsOpacity)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open, screenRect 0,0,1024,768")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 300, 0xFF0000));
    s_session->Run("xdotool search --name 'Window Test' windowfocus --sync");
    s_session->Run("xdotool key ctrl+p");
    ASSERT_TRUE(WaitForOutput("palette open")) << Output();
    std::string t_properties;
    for (int i = 0; i < 100 && t_properties.find("OPACITY(CARDINAL)") == std::string::npos; i++)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        t_properties = s_session->Run("xprop -name Tools _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_OPACITY").output;
    }
    EXPECT_NE(t_properties.find("_NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos) << t_properties;
    // A blend level of 50 lets half through: opacity half of the full 32-bit scale.
    std::smatch t_opacity;
    ASSERT_TRUE(std::regex_search(t_properties, t_opacity, std::regex("OPACITY\\(CARDINAL\\) = ([0-9]+)")))
        << t_properties;
    EXPECT_NEAR(std::stod(t_opacity[1].str()) / 4294967295.0, 0.5, 0.01);
}

} // namespace

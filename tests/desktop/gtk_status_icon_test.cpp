// The status icon in a notification area: the test's display has none, so a small tray of the test's own
// (fixtures/tray_host.c) takes the icon in at a known place. The icon's picture shows there; clicks on it
// and its menu's items reach the scripts as statusIconClick, statusIconDoubleClick, statusIconMenuOpening
// and statusIconMenuPick.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "tests/desktop/desktop_program_fixture.h"

namespace
{

// A red icon 16 by 16 (the notification area scales it to its size), a tooltip and a menu with a submenu.
const char kIconScript[] = R"(on startUp
   set the rect of this stack to "100,100,400,300"
   create image "Icon"
   set the width of image "Icon" to 16
   set the height of image "Icon" to 16
   put empty into tPixels
   repeat 256
      put numToByte(0) & numToByte(255) & numToByte(0) & numToByte(0) after tPixels
   end repeat
   set the imageData of image "Icon" to tPixels
   hide image "Icon"
   set the statusIconToolTip to "Icon Test"
   set the statusIconMenu to "First" & return & "Outer" & return & tab & "Inner|deep" & return & "(Off"
   set the statusIcon to the id of image "Icon"
   show this stack
   put "ready"
end startUp
on statusIconClick pButton
   put "click " & pButton
end statusIconClick
on statusIconDoubleClick pButton
   put "double " & pButton
end statusIconDoubleClick
on statusIconMenuOpening
   put "opening"
end statusIconMenuOpening
on statusIconMenuPick pPath
   put "pick " & pPath
end statusIconMenuPick
)";

// The tray at (900, 20) gives the icon 24 pixels square at (904, 24); the toolkit draws it at 16 from that
// corner, so (912, 32) lies inside it.
constexpr int kIconX = 912, kIconY = 32;

class GtkStatusIconTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite() { StartSuite(std::string("script \"Icon Test\"\n") + kIconScript, "", ""); }
    static void TearDownTestSuite() { EndSuite(); }

    void SetUp() override
    {
        DesktopProgramTest::SetUp();
        std::string t_command = "DISPLAY=" + s_session->GetDisplay() + " exec '" + QV_TRAY_HOST + "' 900 20 24 >'" +
                                m_folder + "/tray.txt' 2>&1";
        const char *t_argv[] = {"/bin/sh", "-c", t_command.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&m_tray, "/bin/sh", nullptr, nullptr, const_cast<char **>(t_argv), environ), 0);
        ASSERT_TRUE(WaitForTray("ready")) << ReadFile(m_folder + "/tray.txt");
        StartEngine();
        ASSERT_TRUE(WaitForOutput("ready")) << Output();
        ASSERT_TRUE(WaitForTray("docked")) << ReadFile(m_folder + "/tray.txt") << Output();
    }

    void TearDown() override
    {
        StopEngine();
        if (m_tray > 0)
        {
            kill(m_tray, SIGKILL);
            int t_status;
            waitpid(m_tray, &t_status, 0);
            m_tray = 0;
        }
        DesktopProgramTest::TearDown();
    }

    bool WaitForTray(const std::string &p_word)
    {
        auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ReadFile(m_folder + "/tray.txt").find(p_word) == std::string::npos &&
               std::chrono::steady_clock::now() < t_end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ReadFile(m_folder + "/tray.txt").find(p_word) != std::string::npos;
    }

    std::string Click(const std::string &p_clicks)
    {
        return s_session->Run("xdotool mousemove " + std::to_string(kIconX) + " " + std::to_string(kIconY) + " " +
                              p_clicks)
            .output;
    }

    pid_t m_tray = 0;
};

} // namespace

// The icon's picture shows in the tray's place for it, a red square on the tray's white.
TEST_F(GtkStatusIconTest, TheIconShowsInTheNotificationArea)
{
    ASSERT_TRUE(WaitForPixel(kIconX, kIconY, 0xFF0000)) << std::hex << PixelAt(kIconX, kIconY);
    uint32_t t_width = 0, t_height = 0;
    std::vector<uint32_t> t_pixels;
    ASSERT_TRUE(s_session->Capture(t_width, t_height, t_pixels));
    // The red pixels' bounds within the tray (900, 20) to (932, 52); everything else there is white.
    int t_left = 1000, t_top = 1000, t_right = -1, t_bottom = -1, t_other = 0;
    for (int y = 20; y < 52; y++)
        for (int x = 900; x < 932; x++)
        {
            uint32_t t_pixel = t_pixels[size_t(y) * t_width + x];
            if (t_pixel == 0xFF0000u)
                t_left = std::min(t_left, x), t_right = std::max(t_right, x), t_top = std::min(t_top, y),
                t_bottom = std::max(t_bottom, y);
            else if (t_pixel != 0xFFFFFFu)
                t_other++;
        }
    EXPECT_EQ(t_right - t_left, t_bottom - t_top);
    EXPECT_GE(t_right - t_left + 1, 16);
    EXPECT_LE(t_right - t_left + 1, 24);
    // Within the tray's place for it, (904, 24) to (928, 48).
    EXPECT_TRUE(t_left >= 904 && t_right < 928 && t_top >= 24 && t_bottom < 48)
        << t_left << ".." << t_right << ", " << t_top << ".." << t_bottom;
    EXPECT_EQ(t_other, 0);
}

// A click says which button; a double click sends one click for its first press, then the double click.
TEST_F(GtkStatusIconTest, ClicksOnTheIconReachTheScripts)
{
    ASSERT_TRUE(WaitForPixel(kIconX, kIconY, 0xFF0000));
    Click("click 1");
    EXPECT_TRUE(WaitForOutput("click 1")) << Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Click("click --repeat 2 --delay 80 1");
    EXPECT_TRUE(WaitForOutput("double 1")) << Output();
    // The second press's release is the double click's own: no click after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Output().substr(Output().find("click 1\n")), "click 1\nclick 1\ndouble 1\n") << Output();
}

// The second button opens the menu: its items are the menu text's, a submenu's item is picked by its path
// with its tag, and the scripts hear the menu opening first.
TEST_F(GtkStatusIconTest, TheMenuOpensOnTheSecondButtonAndPicksByKeys)
{
    ASSERT_TRUE(WaitForPixel(kIconX, kIconY, 0xFF0000));
    Click("click 3");
    ASSERT_TRUE(WaitForOutput("opening")) << Output();
    // The menu is a window of the toolkit's on the screen; Down to "Outer", Right into it, Return.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    s_session->Run("xdotool key Down Down Right Return");
    EXPECT_TRUE(WaitForOutput("pick Outer|deep")) << Output();
    Click("click 3");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    s_session->Run("xdotool key Down Return");
    EXPECT_TRUE(WaitForOutput("pick First")) << Output();
    EXPECT_EQ(Output().find("pick Off"), std::string::npos) << Output();
}

// Resting on the icon shows the tooltip: a window of the toolkit's beside the icon, gone when the pointer
// leaves.
TEST_F(GtkStatusIconTest, ItsTooltipShowsWhileThePointerRestsOnIt)
{
    ASSERT_TRUE(WaitForPixel(kIconX, kIconY, 0xFF0000));
    auto t_covered = [&]() {
        uint32_t t_width = 0, t_height = 0;
        std::vector<uint32_t> t_pixels;
        int t_count = 0;
        if (s_session->Capture(t_width, t_height, t_pixels))
            for (uint32_t y = 52; y < 200; y++)
                for (uint32_t x = 700; x < 1024; x++)
                    t_count += t_pixels[size_t(y) * t_width + x] != 0;
        return t_count;
    };
    EXPECT_EQ(t_covered(), 0);
    s_session->Run("xdotool mousemove 911 31 sleep 0.1 mousemove 912 32");
    auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (t_covered() < 100 && std::chrono::steady_clock::now() < t_end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GE(t_covered(), 100);
    s_session->Run("xdotool mousemove 300 600");
    t_end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (t_covered() != 0 && std::chrono::steady_clock::now() < t_end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(t_covered(), 0);
}

// A player's popups in a program with a user interface are windows of their own: the volume popup just
// above the volume button, which opens it, and the rate popup over the step buttons, opened by Shift on
// one of them. A press on the track sets the loudness or the rate there, and Escape or a press elsewhere
// closes the popup. (Its picture is checked without a window system, by the player's tests: where two
// of the engine's windows overlap, the tests' server shows black.)
#include <string>

#include "tests/desktop/desktop_program_fixture.h"

namespace
{

// A stack at (100, 120) with a player of 320 by 246 at (20, 20) showing its controller over a test movie
// (made here with GStreamer's tools); Control-L reports the loudness, Control-R the rate and the
// playRateChanged messages so far.
const char kPlayerScript[] = R"(on startUp
   set the shellCommand to "/bin/sh"
   get shell("gst-launch-1.0 -q videotestsrc num-buffers=50 ! video/x-raw,width=160,height=120,framerate=25/1 ! theoraenc ! oggmux ! filesink location=movie.ogv")
   set the rect of this stack to "100,120,500,420"
   create player "P"
   set the showBorder of player "P" to false
   set the lockLocation of player "P" to true
   set the showController of player "P" to true
   set the rect of player "P" to 20,20,340,266
   set the filename of player "P" to "movie.ogv"
   show this stack
end startUp
on openStack
   put "open"
end openStack
on commandKeyDown pKey
   global gChanges
   if pKey is "l" then put "loudness" && the playLoudness of player "P"
   if pKey is "r" then put "rate" && the playRate of player "P" && "changes" && (gChanges + 0)
end commandKeyDown
on playRateChanged
   global gChanges
   add 1 to gChanges
end playRateChanged
)";

class PlayerVolumePopupTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite()
    {
        StartSuite(std::string("script \"Popup Test\"\n") + kPlayerScript, "put \"loaded\"\n", "");
    }
    static void TearDownTestSuite() { EndSuite(); }

    void ClickAt(int p_x, int p_y)
    {
        s_session->Run("xdotool mousemove " + std::to_string(100 + p_x) + " " + std::to_string(120 + p_y) +
                       " sleep 0.3 click 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // A popup's window as the X server has it: its geometry while it is viewable, else "closed".
    std::string PopupWindow(const std::string &p_name = "Player Volume")
    {
        std::string t_info = s_session->Run("xwininfo -name '" + p_name + "'").output;
        if (t_info.find("Map State: IsViewable") == std::string::npos)
            return "closed";
        std::smatch t_match;
        if (!std::regex_search(t_info, t_match, std::regex("-geometry ([0-9x+-]+)")))
            return "no geometry";
        return t_match[1].str();
    }

    bool WaitForPopup(const std::string &p_state, const std::string &p_name = "Player Volume")
    {
        for (int i = 0; i < 100; i++)
        {
            if (PopupWindow(p_name) == p_state)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::string Report(const std::string &p_key = "l", const std::string &p_label = "loudness ")
    {
        size_t t_before = Output().size();
        // Given apart: chained after the search, xdotool would send the key to the window itself rather
        // than through the server's keyboard, as every other key here goes.
        s_session->Run("xdotool search --name '^Popup Test' windowfocus --sync");
        s_session->Run("xdotool key ctrl+" + p_key);
        for (int i = 0; i < 100; i++)
        {
            std::string t_new = Output().substr(t_before);
            size_t t_at = t_new.find(p_label);
            if (t_at != std::string::npos && t_new.find('\n', t_at) != std::string::npos)
                return t_new.substr(t_at, t_new.find('\n', t_at) - t_at);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "no report";
    }
};

// The popup is 26 by 80 with its bottom a pixel above the bar (card 20,159, the screen's 120,279); its
// track runs from 10 to 70 of it, so a press 12 below its top is at 96 of the way up.
TEST_F(PlayerVolumePopupTest, TheVolumePopupIsAWindowWhoseTrackSetsTheLoudness)
{
    m_environment = "QV_AUDIO_SINK='fakesink sync=true'";
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open")) << Output();
    // The bar's grey under the play button once the movie is in.
    ASSERT_TRUE(WaitForPixel(100 + 20 + 26 + 3, 120 + 243, 0x222222)) << Output();
    EXPECT_EQ(PopupWindow(), "closed");
    s_session->Run("xdotool search --name '^Popup Test' windowfocus --sync");
    ClickAt(20 + 13, 253);
    EXPECT_TRUE(WaitForPopup("26x80+120+279")) << PopupWindow();
    ClickAt(20 + 12, 159 + 12);
    s_session->Run("xdotool key Escape");
    EXPECT_TRUE(WaitForPopup("closed")) << PopupWindow();
    EXPECT_EQ(Report(), "loudness 96") << Output();
    // Opened again, a press on the movie closes it and leaves the loudness.
    ClickAt(20 + 13, 253);
    EXPECT_TRUE(WaitForPopup("26x80+120+279")) << PopupWindow();
    ClickAt(200, 100);
    EXPECT_TRUE(WaitForPopup("closed")) << PopupWindow();
    EXPECT_EQ(Report(), "loudness 96") << Output();
}

// The rate popup is 52 by 26 over the two step buttons (card 288,240, the screen's 388,360); its track
// runs from 5 to 47 of it with the rate 0 at 26, so a press at 40 sets the rate (40 - 26) x 3 / 21 = 2.
TEST_F(PlayerVolumePopupTest, TheRatePopupIsAWindowOverTheStepButtonsWhoseTrackSetsTheRate)
{
    m_environment = "QV_AUDIO_SINK='fakesink sync=true'";
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open")) << Output();
    ASSERT_TRUE(WaitForPixel(100 + 20 + 26 + 3, 120 + 243, 0x222222)) << Output();
    EXPECT_EQ(PopupWindow("Player Rate"), "closed");
    s_session->Run("xdotool search --name '^Popup Test' windowfocus --sync");
    s_session->Run("xdotool mousemove " + std::to_string(100 + 300) + " " + std::to_string(120 + 253) +
                   " sleep 0.3 keydown shift click 1 keyup shift");
    EXPECT_TRUE(WaitForPopup("52x26+388+360", "Player Rate")) << PopupWindow("Player Rate");
    ClickAt(288 + 40, 240 + 12);
    s_session->Run("xdotool key Escape");
    EXPECT_TRUE(WaitForPopup("closed", "Player Rate")) << PopupWindow("Player Rate");
    EXPECT_EQ(Report("r", "rate "), "rate 2 changes 1") << Output();
}

} // namespace

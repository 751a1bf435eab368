// The windowed screen as a person meets it: an installer with a user interface opens its project stack
// in a window of an X server of the test's own, draws its card there and hears clicks, keys and the
// close box through the server. Without a display the same start fails at once.
#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "tests/desktop/desktop_program_fixture.h"

namespace
{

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
   if pKey is "s" then
      put "snapshot " & screenPixel("300,300,340,320") & ", " & screenPixel("0,0,10,10")
   end if
end commandKeyDown
-- The size of a picture of the screen's area and its first pixel's red, green and blue.
function screenPixel pRect
   export snapshot from rect pRect to tPicture as PNG
   if the result is not empty then return the result
   create image "Picture"
   set the text of image "Picture" to tPicture
   put the imageData of image "Picture" into tData
   put the width of image "Picture" & "x" & the height of image "Picture" into tSize
   delete image "Picture"
   return tSize && byteToNum(byte 2 of tData) & "," & byteToNum(byte 3 of tData) & "," & byteToNum(byte 4 of tData)
end screenPixel
)";

class GtkScreenTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite()
    {
        StartSuite(std::string("script \"Window Test\"\n") + kWindowScript, "put \"loaded\"\n", "");
    }

    static void TearDownTestSuite() { EndSuite(); }
};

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

TEST_F(GtkScreenTest, ASnapshotOfAScreenAreaIsWhatTheScreenShows)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open, screenRect 0,0,1024,768")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 300, 0xFF0000));
    s_session->Run("xdotool search --name 'Window Test' windowfocus --sync");
    s_session->Run("xdotool key ctrl+s");
    // Inside the window the red card; at the screen's corner the bare root window.
    EXPECT_TRUE(WaitForOutput("snapshot 40x20 255,0,0, 10x10 0,0,0")) << Output();
}

} // namespace

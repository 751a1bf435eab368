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
   set the toolTip of button "Go" to "Go ahead"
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
   if pKey is "f" then
      answer file "Pick a file"
      put "file " & it & ", " & the result
   end if
   if pKey is "o" then
      answer folder "Pick a folder" with the defaultFolder
      put "folder " & it & ", " & the result
   end if
   if pKey is "v" then
      ask file "Save as"
      put "save " & it & ", " & the result
   end if
   if pKey is "k" then
      answer color
      put "color " & it & ", " & the result
   end if
   if pKey is "e" then
      -- A blue card to go to, with a slow wipe.
      create card "Blue"
      set the backColor of card "Blue" to "0,0,255"
      go card 1
      visual effect wipe left very slowly
      go card "Blue"
      put "effect done"
   end if
   if pKey is "m" then
      put "live " & the mouseLoc & ", shift " & the shiftKey & ", mouse " & the mouse
   end if
   if pKey is "j" then
      put "keys " & the keysDown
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
    EXPECT_EQ(CloseWithShortcut("Window Test"), 0) << Output();
    EXPECT_TRUE(WaitForOutput("close requested")) << Output();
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

// The live functions read the real pointer and keyboard: the pointer out past the window, Shift held.
TEST_F(GtkScreenTest, TheLiveFunctionsReadThePointerAndKeyboardOfTheDesktop)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open, screenRect 0,0,1024,768")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 300, 0xFF0000));
    s_session->Run("xdotool search --name '^Window Test' windowfocus --sync");
    s_session->Run("xdotool mousemove 600 300");
    s_session->Run("xdotool keydown shift key ctrl+m keyup shift");
    // The card's origin is at (100, 120) on the screen.
    EXPECT_TRUE(WaitForOutput("live 500,180, shift down, mouse up")) << Output();
    // The letter a, then Control and j, held while the handler asks: in the order of their key codes.
    s_session->Run("xdotool keydown a keydown ctrl keydown j");
    EXPECT_TRUE(WaitForOutput("keys 65507,97,106")) << Output();
    s_session->Run("xdotool keyup j keyup ctrl keyup a");
}

// A visual effect plays in the window: midway the new card covers one side and the old the other.
TEST_F(GtkScreenTest, AVisualEffectPlaysInTheWindowBetweenTheCards)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open, screenRect 0,0,1024,768")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 300, 0xFF0000));
    s_session->Run("xdotool search --name '^Window Test' windowfocus --sync");
    s_session->Run("xdotool key ctrl+e");
    // Card x 20 and 380 are screen x 120 and 480.
    bool t_midway = false;
    auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!t_midway && std::chrono::steady_clock::now() < t_end && Output().find("effect done") == std::string::npos)
    {
        uint32_t t_width = 0, t_height = 0;
        std::vector<uint32_t> t_pixels;
        if (s_session->Capture(t_width, t_height, t_pixels))
            t_midway = t_pixels[300 * t_width + 120] != t_pixels[300 * t_width + 480] &&
                       (t_pixels[300 * t_width + 120] == 0x0000FF || t_pixels[300 * t_width + 480] == 0x0000FF) &&
                       (t_pixels[300 * t_width + 120] == 0xFF0000 || t_pixels[300 * t_width + 480] == 0xFF0000);
    }
    EXPECT_TRUE(t_midway) << "no frame showed both cards";
    EXPECT_TRUE(WaitForOutput("effect done")) << Output();
    EXPECT_TRUE(WaitForPixel(120, 300, 0x0000FF));
    EXPECT_EQ(PixelAt(480, 300), 0x0000FFu);
}

// Each chooser opens as a window of the desktop with its prompt as the title, is answered by a path put into it
// (or Return for the colour) and cancelled by Escape.
TEST_F(GtkScreenTest, TheStandardDialogsAreTheDesktopsAndAreAnsweredAndCancelledByKeys)
{
    ASSERT_EQ(RunCommand("touch '" + m_folder + "/a.txt'").exit_code, 0);
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open, screenRect 0,0,1024,768")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 300, 0xFF0000));
    // The key that opens the dialog, its title, the path pasted into it (none for Escape), the keys that
    // answer it, and what the handler reports (the path chosen when not given).
    struct Case
    {
        const char *key, *title, *typed, *answer, *expected;
    };
    std::string t_file = m_folder + "/a.txt", t_new = m_folder + "/new.txt", t_folder = "folder " + m_folder + ", ";
    const Case t_cases[] = {
        {"f", "Pick a file", t_file.c_str(), "Return", nullptr},
        {"f", "Pick a file", nullptr, "Escape", "file , Cancel"},
        // The folder offered (the program's own: a chooser showing /tmp, which other programs keep
        // changing, can end in the toolkit's own assertion) is the one chosen when nothing else is.
        {"o", "Pick a folder", "", "Return", t_folder.c_str()},
        {"v", "Save as", t_new.c_str(), "Return", nullptr},
        // The palette's second swatch (GTK's light green), then Select: clicked inside the dialog.
        {"k", "Choose a colour", "", "click 88,28 click 438,276", "color 143,240,164, "},
        {"k", "Choose a colour", nullptr, "Escape", "color , Cancel"},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(std::string(t_case.title) + ", " + t_case.answer);
        size_t t_before = Output().size();
        s_session->Run("xdotool search --name '^Window Test' windowfocus --sync");
        s_session->Run(std::string("xdotool key ctrl+") + t_case.key);
        // Keys go to the dialog once the window manager has given it the focus.
        ASSERT_TRUE(WaitForFocus(std::string(t_case.title) + "\n")) << "no dialog titled " << t_case.title;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (t_case.typed != nullptr && *t_case.typed != 0)
        {
            // The open chooser takes a path in its location entry; the save chooser in its name entry.
            if (t_case.key[0] == 'f')
            {
                s_session->Run("xdotool key ctrl+l");
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            // The path goes in whole, pasted from another program: typed key by key, each letter would
            // have the chooser complete it against the folders so far, /tmp among them, and while other
            // programs keep changing /tmp the toolkit's completion list closes and opens under the keys and
            // drops some of them.
            ASSERT_TRUE(OtherCopies("UTF8_STRING", t_case.typed));
            s_session->Run("xdotool key ctrl+v");
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        std::string t_answer = t_case.answer;
        if (t_answer.rfind("click ", 0) == 0)
        {
            // Clicks at points of the dialog's content, one after the other.
            std::string t_dialog = s_session->Run("xdotool getwindowfocus").output;
            t_dialog = t_dialog.substr(0, t_dialog.find('\n'));
            std::smatch t_point;
            for (std::string t_rest = t_answer; std::regex_search(t_rest, t_point, std::regex("click ([0-9]+),([0-9]+)"));
                 t_rest = t_point.suffix())
            {
                s_session->Run("xdotool mousemove --window " + t_dialog + " " + t_point[1].str() + " " +
                               t_point[2].str() + " click 1");
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        }
        else
            s_session->Run("xdotool key --delay 200 " + t_answer);
        std::string t_expected = t_case.expected != nullptr ? t_case.expected
                                 : std::string(t_case.key[0] == 'f' ? "file " : "save ") + t_case.typed + ", ";
        // On a loaded machine the chooser may still be completing the pasted path when the key comes, and
        // take it for the completion: while the dialog is still there and in front, the key is pressed again.
        for (int t_try = 0; t_try < 3 && t_answer.rfind("click ", 0) != 0 && !WaitForOutput(t_expected, 10); t_try++)
            if (s_session->Run("xdotool getwindowfocus getwindowname").output == std::string(t_case.title) + "\n")
                s_session->Run("xdotool key --delay 200 " + t_answer);
        EXPECT_TRUE(WaitForOutput(t_expected)) << Output().substr(t_before);
    }
}

} // namespace

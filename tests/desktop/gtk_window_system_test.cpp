// What the window manager and the X server are told about a stack's window beyond its place: its frame,
// level, taskbar entry, size limits and owner, read back from the server; its shape, seen in the screen's
// pixels.
#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "tests/desktop/desktop_program_fixture.h"

namespace
{

// A red card 400 by 300 at (100, 120); each Control key opens another stack, then says so.
const char kSystemScript[] = R"(on startUp
   set the rect of this stack to "100,120,500,420"
   set the backColor of this card to "255,0,0"
   show this stack
end startUp
on openStack
   if the short name of this stack is "System Test" then put "open"
end openStack
on commandKeyDown pKey
   if pKey is "t" then
      create stack "Tool"
      set the rect of stack "Tool" to "600,100,700,200"
      palette stack "Tool"
      put "tool open"
   end if
   if pKey is "y" then
      create stack "Above"
      set the rect of stack "Above" to "600,250,700,350"
      set the decorations of stack "Above" to "title,system"
      toplevel stack "Above"
      put "above open"
   end if
   if pKey is "z" then
      create stack "Limits"
      set the rect of stack "Limits" to "600,400,800,550"
      set the minWidth of stack "Limits" to 150
      set the maxWidth of stack "Limits" to 300
      set the minHeight of stack "Limits" to 100
      set the maxHeight of stack "Limits" to 200
      modeless stack "Limits"
      create stack "Fixed"
      set the rect of stack "Fixed" to "600,600,800,700"
      set the resizable of stack "Fixed" to false
      modeless stack "Fixed"
      put "limits open"
   end if
   if pKey is "l" then send "pulse" to me in 200 milliseconds
   if pKey is "c" then
      controlled "Direct", "600,40,800,190", "none"
      controlled "Cached", "600,330,800,480", "Software"
      put "cards open, " & the compositorType of stack "Cached"
   end if
   if pKey is "g" then
      set the rect of graphic "Box" of card 1 of stack "Direct" to "95,45,175,105"
      set the rect of graphic "Box" of card 1 of stack "Cached" to "95,45,175,105"
      put "moved"
   end if
   if pKey is "x" then
      set the rect of this stack to "50,50,250,200"
      create graphic "Bar"
      set the style of graphic "Bar" to "rectangle"
      set the filled of graphic "Bar" to true
      set the lineSize of graphic "Bar" to 0
      set the backColor of graphic "Bar" to "0,0,0"
      set the rect of graphic "Bar" to "50,50,51,100"
      put "scales " & the screenPixelScale & "; " & the screenPixelScales & "; " & the screenRect
   end if
   if pKey is "b" then
      set the backdrop to "0,128,0"
      put "backdrop " & the backdrop
   end if
   if pKey is "p" then
      -- A tile 2 by 2: red and blue on its first row, green and white on its second.
      create image "Tile"
      set the width of image "Tile" to 2
      set the height of image "Tile" to 2
      set the imageData of image "Tile" to numToByte(0) & numToByte(255) & numToByte(0) & numToByte(0) & numToByte(0) & numToByte(0) & numToByte(0) & numToByte(255) & numToByte(0) & numToByte(0) & numToByte(255) & numToByte(0) & numToByte(0) & numToByte(255) & numToByte(255) & numToByte(255)
      hide image "Tile"
      set the backdrop to the id of image "Tile"
      put "backdrop pattern " & (the backdrop is the id of image "Tile") & ", result [" & the result & "]"
   end if
   if pKey is "n" then
      set the backdrop to "none"
      put "backdrop " & the backdrop
   end if
   if pKey is "i" then
      create stack "Through"
      set the rect of stack "Through" to "150,170,350,320"
      set the backColor of card 1 of stack "Through" to "0,255,0"
      set the script of card 1 of stack "Through" to "on mouseUp" & return & "put " & quote & "through up" & quote & return & "end mouseUp"
      set the decorations of stack "Through" to "title,system"
      set the ignoreMouseEvents of stack "Through" to true
      toplevel stack "Through"
      put "through open"
   end if
   if pKey is "j" then
      set the ignoreMouseEvents of stack "Through" to false
      put "through takes clicks"
   end if
   if pKey is "o" then switchScaling false
   if pKey is "u" then switchScaling true
   if pKey is "r" then shaped "Region", 255
   if pKey is "a" then shaped "Mask", 128
   if pKey is "m" then shaped "Mask", 128, "300,200,400,300"
end commandKeyDown
-- Once the display has gone the screen is the plain one pixel; the scripts and the stack go on.
on pulse
   if the screenRect is "0,0,1,1" then
      set the backColor of this card to "0,0,255"
      put "going on, card " & the backColor of this card & ", cards " & the number of cards of this stack
      quit 7
   end if
   send "pulse" to me in 200 milliseconds
end pulse
on mouseUp
   put "main up at " & the mouseLoc
end mouseUp
on mouseDownInBackdrop pButton
   put "backdrop down " & pButton
end mouseDownInBackdrop
on mouseUpInBackdrop pButton
   put "backdrop up " & pButton
end mouseUpInBackdrop
-- Pixel scaling turned on or off, and what the screen and the stack are then.
command switchScaling pUse
   try
      set the usePixelScaling to pUse
      put "scaling " & the usePixelScaling && the pixelScale && the systemPixelScale & "; " & the screenRect & "; " & the screenPixelScales & "; " & the rect of this stack
   catch tError
      put "scaling error " & item 1 of line 1 of tError
   end try
end switchScaling
-- A palette with a button and a filled oval over its corner, drawn through the compositor named.
command controlled pName, pRect, pCompositor
   create stack pName
   set the rect of stack pName to pRect
   set the defaultStack to pName
   create button "OK"
   set the rect of button "OK" to "10,10,110,40"
   create graphic "Box"
   set the style of graphic "Box" to "oval"
   set the filled of graphic "Box" to true
   set the backColor of graphic "Box" to "0,128,255"
   set the rect of graphic "Box" to "80,30,160,90"
   set the compositorType of stack pName to pCompositor
   palette stack pName
   set the defaultStack to "System Test"
end controlled
-- A green stack 100 by 100 (at (600, 400) unless placed) whose left half is clear and whose right half has
-- the alpha.
command shaped pName, pAlpha, pRect
   create stack pName
   if pRect is empty then put "600,400,700,500" into pRect
   set the rect of stack pName to pRect
   set the backColor of card 1 of stack pName to "0,255,0"
   set the defaultStack to pName
   create image "Shape"
   set the width of image "Shape" to 100
   set the height of image "Shape" to 100
   put empty into tPixels
   put empty into tAlpha
   repeat with y = 1 to 100
      repeat with x = 1 to 100
         put numToByte(0) & numToByte(0) & numToByte(0) & numToByte(255) after tPixels
         if x <= 50 then put numToByte(0) after tAlpha else put numToByte(pAlpha) after tAlpha
      end repeat
   end repeat
   set the imageData of image "Shape" to tPixels
   set the alphaData of image "Shape" to tAlpha
   hide image "Shape"
   set the windowShape of stack pName to the id of image "Shape"
   toplevel stack pName
   set the defaultStack to "System Test"
   put "shape open"
end shaped
)";

class GtkWindowSystemTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite() { StartSuite(std::string("script \"System Test\"\n") + kSystemScript, "", ""); }
    static void TearDownTestSuite() { EndSuite(); }

    // Starts the engine and presses Control and the key in its window, then waits for the line.
    void OpenWith(const std::string &p_key, const std::string &p_line)
    {
        StartEngine();
        ASSERT_TRUE(WaitForOutput("open")) << Output();
        ASSERT_TRUE(WaitForPixel(300, 300, 0xFF0000));
        s_session->Run("xdotool search --name '^System Test' windowfocus --sync");
        s_session->Run("xdotool key ctrl+" + p_key);
        ASSERT_TRUE(WaitForOutput(p_line)) << Output();
    }

    // The window's properties as xprop prints them, once the property named has come.
    std::string Properties(const std::string &p_title, const std::string &p_wanted)
    {
        std::string t_text;
        for (int i = 0; i < 200 && t_text.find(p_wanted) == std::string::npos; i++)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            t_text = s_session->Run("xprop -id " + WindowId(p_title)).output;
        }
        return t_text;
    }

    // The numbers of the Motif hints: flags, actions, frame parts.
    static std::string MotifHints(const std::string &p_properties)
    {
        std::smatch t_match;
        if (!std::regex_search(p_properties, t_match,
                               std::regex("_MOTIF_WM_HINTS\\(_MOTIF_WM_HINTS\\) = (0x[0-9a-f]+), (0x[0-9a-f]+), "
                                          "(0x[0-9a-f]+)")))
            return "no Motif hints";
        return "actions " + std::to_string(std::stoul(t_match[2].str(), nullptr, 16)) + ", frame " +
               std::to_string(std::stoul(t_match[3].str(), nullptr, 16));
    }

    std::string WindowId(const std::string &p_title)
    {
        std::string t_id = s_session->Run("xdotool search --name '^" + p_title + "'").output;
        t_id = t_id.substr(0, t_id.find('\n'));
        char t_hex[32];
        snprintf(t_hex, sizeof t_hex, "0x%lx", std::stoul(t_id.empty() ? "0" : t_id));
        return t_hex;
    }
};

TEST_F(GtkWindowSystemTest, AStacksFrameAndLevelFollowItsModeAndDecorations)
{
    OpenWith("t", "tool open");
    // A document window: every frame part and action, sizable, with a taskbar entry.
    std::string t_main = Properties("System Test", "_MOTIF_WM_HINTS");
    // Border 2, resize 4, title 8, menu 16, minimize 32, maximize 64; resize 2, move 4, minimize 8,
    // maximize 16, close 32.
    EXPECT_EQ(MotifHints(t_main), "actions 62, frame 126") << t_main;
    EXPECT_EQ(t_main.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << t_main;
    // A palette: a tool window over its owner, without a taskbar entry.
    std::string t_tool = Properties("Tool", "_NET_WM_STATE_SKIP_TASKBAR");
    EXPECT_NE(t_tool.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << t_tool;
    std::string t_owner = WindowId("System Test");
    EXPECT_NE(t_tool.find("WM_TRANSIENT_FOR(WINDOW): window id # " + t_owner), std::string::npos)
        << t_owner << "\n" << t_tool;
    // Explicit title and "system": a titled frame without a close box (none was asked for), kept above
    // the others; "system" makes a sizable stack's frame a sizing one.
    s_session->Run("xdotool search --name '^System Test' windowfocus --sync");
    s_session->Run("xdotool key ctrl+y");
    ASSERT_TRUE(WaitForOutput("above open")) << Output();
    std::string t_above = Properties("Above", "_NET_WM_STATE_ABOVE");
    EXPECT_NE(t_above.find("_NET_WM_STATE_ABOVE"), std::string::npos) << t_above;
    EXPECT_EQ(MotifHints(t_above), "actions 6, frame 14") << t_above;
    EXPECT_EQ(t_above.find("WM_TRANSIENT_FOR"), std::string::npos) << t_above;
}

TEST_F(GtkWindowSystemTest, SizeLimitsAreTheWindowsSizeHints)
{
    OpenWith("z", "limits open");
    std::string t_limits = Properties("Limits", "maximum size");
    EXPECT_NE(t_limits.find("program specified minimum size: 150 by 100"), std::string::npos) << t_limits;
    EXPECT_NE(t_limits.find("program specified maximum size: 300 by 200"), std::string::npos) << t_limits;
    // A stack that may not be sized is held to its size, and has neither sizing frame nor maximize box.
    std::string t_fixed = Properties("Fixed", "maximum size");
    EXPECT_NE(t_fixed.find("program specified minimum size: 200 by 100"), std::string::npos) << t_fixed;
    EXPECT_NE(t_fixed.find("program specified maximum size: 200 by 100"), std::string::npos) << t_fixed;
    EXPECT_EQ(MotifHints(t_fixed), "actions 44, frame 58") << t_fixed;
}

// Outside the shape the root window shows through (black); inside, the card (green), blended through
// the mask's alpha where it has one. Without a compositing manager the blend is over black.
TEST_F(GtkWindowSystemTest, AShapedWindowShowsOnlyItsShape)
{
    struct Case
    {
        const char *key;
        uint32_t inside;
    };
    for (const Case &t_case : {Case{"r", 0x00FF00u}, Case{"a", 0x008000u}})
    {
        SCOPED_TRACE(t_case.key);
        OpenWith(t_case.key, "shape open");
        EXPECT_TRUE(WaitForPixel(675, 450, t_case.inside)) << std::hex << PixelAt(675, 450);
        EXPECT_EQ(PixelAt(625, 450), 0x000000u);
        EXPECT_EQ(PixelAt(651, 401), t_case.inside);
        EXPECT_EQ(PixelAt(649, 401), 0x000000u);
        StopEngine();
    }
}

// At a device scale of 2 a window's mask blends the card at that scale: its half of alpha 128 is the
// green halved, each of the mask's pixels two device pixels a side (the window at device 600,400).
TEST_F(GtkWindowSystemTest, AtADeviceScaleOf2AMaskBlendsTheCard)
{
    m_environment = "GDK_SCALE=2";
    OpenWith("m", "shape open");
    EXPECT_TRUE(WaitForPixel(750, 500, 0x008000)) << std::hex << PixelAt(750, 500);
    EXPECT_EQ(PixelAt(650, 500), 0x000000u);
    EXPECT_EQ(PixelAt(700, 401), 0x008000u);
    EXPECT_EQ(PixelAt(699, 401), 0x000000u);
    EXPECT_EQ(PixelAt(799, 599), 0x008000u);
}

// A window that ignores mouse events lets a click through to the window beneath it (here the first
// stack's), until it takes them again. It is kept above, so the click that raises the first stack's
// window leaves it in front.
TEST_F(GtkWindowSystemTest, AWindowIgnoringMouseEventsLetsClicksThroughToTheOneBeneath)
{
    OpenWith("i", "through open");
    ASSERT_TRUE(WaitForPixel(250, 250, 0x00FF00)) << "the window above";
    s_session->Run("xdotool mousemove 250 250 click 1");
    EXPECT_TRUE(WaitForOutput("main up at 150,130")) << Output();
    EXPECT_EQ(Output().find("through up"), std::string::npos) << Output();

    s_session->Run("xdotool search --name '^System Test' windowfocus --sync");
    s_session->Run("xdotool key ctrl+j");
    ASSERT_TRUE(WaitForOutput("through takes clicks")) << Output();
    ASSERT_EQ(PixelAt(260, 260), 0x00FF00u) << "the window above is still in front";
    s_session->Run("xdotool mousemove 260 260 click 1");
    EXPECT_TRUE(WaitForOutput("through up")) << Output();
    EXPECT_EQ(Output().find("main up at 160,140"), std::string::npos) << Output();
}

// A window drawn through the tile cache shows what the same card drawn directly shows, also after a
// control moves (when only the tiles it crossed are drawn again).
TEST_F(GtkWindowSystemTest, AWindowDrawnThroughTheTileCacheIsPixelIdenticalToOneDrawnDirectly)
{
    OpenWith("c", "cards open, Software");
    // The two cards' pixels, 200 by 150 each, and whether they agree; the oval's blue must be there.
    auto t_compare = [&](const char *p_step) {
        uint32_t t_width = 0, t_height = 0;
        std::vector<uint32_t> t_pixels;
        uint32_t t_differences = 0, t_blue = 0;
        auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ASSERT_TRUE(s_session->Capture(t_width, t_height, t_pixels));
            t_differences = t_blue = 0;
            for (uint32_t y = 0; y < 150; y++)
                for (uint32_t x = 0; x < 200; x++)
                {
                    uint32_t t_direct = t_pixels[size_t(40 + y) * t_width + 600 + x];
                    t_differences += t_direct != t_pixels[size_t(330 + y) * t_width + 600 + x];
                    t_blue += t_direct == 0x0080FFu;
                }
        } while ((t_differences != 0 || t_blue < 1000) && std::chrono::steady_clock::now() < t_end);
        EXPECT_EQ(t_differences, 0u) << p_step;
        EXPECT_GT(t_blue, 1000u) << p_step;
    };
    t_compare("opened");
    // Card (170, 75), screen (770, 115): outside the oval before it moves, inside after.
    EXPECT_NE(PixelAt(770, 115), 0x0080FFu);
    s_session->Run("xdotool search --name '^System Test' windowfocus --sync");
    s_session->Run("xdotool key ctrl+g");
    ASSERT_TRUE(WaitForOutput("moved")) << Output();
    EXPECT_TRUE(WaitForPixel(770, 115, 0x0080FF)) << std::hex << PixelAt(770, 115);
    t_compare("moved");
}

// At a device scale of 2 the screen's logical pixels are two device pixels a side, and the card is drawn at
// that scale: a line one pixel wide covers exactly two device columns, its edges sharp.
TEST_F(GtkWindowSystemTest, AtADeviceScaleOf2TheCardIsDrawnAtThatScale)
{
    m_environment = "GDK_SCALE=2";
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 400, 0xFF0000));
    s_session->Run("xdotool search --name '^System Test' windowfocus --sync");
    s_session->Run("xdotool key ctrl+x");
    EXPECT_TRUE(WaitForOutput("scales 2; 2; 0,0,512,384")) << Output();
    // The card, 200 by 150 at (50, 50), is 400 by 300 device pixels at (100, 100); card x 50 is device
    // columns 200 and 201.
    EXPECT_TRUE(WaitForPixel(200, 250, 0x000000)) << std::hex << PixelAt(200, 250);
    EXPECT_EQ(WindowGeometry("System Test *"), "100,100,400,300");
    EXPECT_EQ(PixelAt(201, 250), 0x000000u);
    EXPECT_EQ(PixelAt(199, 250), 0xFF0000u);
    EXPECT_EQ(PixelAt(202, 250), 0xFF0000u);
}

// Pixel scaling is on at the display's scale. GDK can be told to draw at another, so turning scaling off
// draws the windows at scale 1: the screen has the display's device pixels, the stack keeps its rectangle
// (now in them) and its one-pixel line covers one device column; turning it on again brings scale 2 back.
TEST_F(GtkWindowSystemTest, AtADeviceScaleOf2PixelScalingTurnsOffAndOnAgain)
{
    m_environment = "GDK_SCALE=2";
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 400, 0xFF0000));
    s_session->Run("xdotool search --name '^System Test' windowfocus --sync");
    s_session->Run("xdotool key ctrl+x");
    ASSERT_TRUE(WaitForOutput("scales 2; 2; 0,0,512,384")) << Output();
    ASSERT_TRUE(WaitForPixel(200, 250, 0x000000)) << std::hex << PixelAt(200, 250);

    s_session->Run("xdotool key ctrl+o");
    EXPECT_TRUE(WaitForOutput("scaling false 1 2; 0,0,1024,768; 1; 50,50,250,200")) << Output();
    EXPECT_TRUE(WaitForPixel(100, 125, 0x000000)) << std::hex << PixelAt(100, 125);
    EXPECT_EQ(WindowGeometry("System Test *"), "50,50,200,150");
    EXPECT_EQ(PixelAt(99, 125), 0xFF0000u);
    EXPECT_EQ(PixelAt(101, 125), 0xFF0000u);
    EXPECT_EQ(PixelAt(240, 190), 0xFF0000u);

    s_session->Run("xdotool search --name '^System Test' windowfocus --sync");
    s_session->Run("xdotool key ctrl+u");
    EXPECT_TRUE(WaitForOutput("scaling true 2 2; 0,0,512,384; 2; 50,50,250,200")) << Output();
    EXPECT_TRUE(WaitForPixel(201, 250, 0x000000)) << std::hex << PixelAt(201, 250);
    EXPECT_EQ(WindowGeometry("System Test *"), "100,100,400,300");
    EXPECT_EQ(PixelAt(200, 250), 0x000000u);
    EXPECT_EQ(PixelAt(202, 250), 0xFF0000u);
}

// At scale 1 scaling is on too, at 1; asking for what it is already changes nothing.
TEST_F(GtkWindowSystemTest, AtScale1PixelScalingIsOnAt1)
{
    OpenWith("u", "scaling true 1 1; 0,0,1024,768; 1; 100,120,500,420");
}

// The backdrop covers the screen behind the stacks' windows in its colour, hears clicks, and goes with "none".
// (The card's own pixels are not checked here: under this server a window of the engine's that another of
// its windows overlaps shows black where they overlap.)
TEST_F(GtkWindowSystemTest, TheBackdropLiesBehindTheStacksAndHearsClicks)
{
    OpenWith("b", "backdrop 0,128,0");
    EXPECT_TRUE(WaitForPixel(5, 5, 0x008000)) << std::hex << PixelAt(5, 5);
    EXPECT_TRUE(WaitForPixel(1000, 700, 0x008000)) << std::hex << PixelAt(1000, 700);
    // The stack's window stays in front of it: its title bar is still the window manager's.
    EXPECT_NE(PixelAt(300, 110), 0x008000u);
    s_session->Run("xdotool mousemove 900 700 click 3");
    EXPECT_TRUE(WaitForOutput("backdrop down 2")) << Output();
    EXPECT_TRUE(WaitForOutput("backdrop up 2")) << Output();
    s_session->Run("xdotool search --name '^System Test' windowfocus --sync");
    s_session->Run("xdotool key ctrl+n");
    ASSERT_TRUE(WaitForOutput("backdrop none")) << Output();
    EXPECT_TRUE(WaitForPixel(5, 5, 0x000000)) << std::hex << PixelAt(5, 5);
}

// A pattern backdrop tiles the image from the screen's top-left.
TEST_F(GtkWindowSystemTest, APatternBackdropTilesItsImage)
{
    OpenWith("p", "backdrop pattern true, result []");
    EXPECT_TRUE(WaitForPixel(20, 20, 0xFF0000)) << std::hex << PixelAt(20, 20);
    struct Case
    {
        uint32_t x, y, colour;
    };
    for (const Case &t_case : {Case{21, 20, 0x0000FF}, Case{20, 21, 0x00FF00}, Case{21, 21, 0xFFFFFF},
                               Case{1001, 701, 0xFFFFFF}, Case{1000, 700, 0xFF0000}})
        EXPECT_EQ(PixelAt(t_case.x, t_case.y), t_case.colour) << t_case.x << "," << t_case.y;
}

// The display goes away under the engine (its X server ends): the engine says so once and goes on with its
// scripts and stacks, as without a user interface, until a script quits.
class GtkDisplayLossTest : public GtkWindowSystemTest
{
};

TEST_F(GtkDisplayLossTest, AnEngineWhoseDisplayGoesAwayGoesOnWithoutIt)
{
    OpenWith("l", "open");
    s_session->Stop();
    EXPECT_EQ(WaitForExit(60), 7) << Output();
    EXPECT_NE(Output().find("lost the display: going on without a user interface\n"), std::string::npos) << Output();
    EXPECT_NE(Output().find("going on, card 0,0,255, cards 1\n"), std::string::npos) << Output();
}

} // namespace

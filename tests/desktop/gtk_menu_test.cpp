// Menus and tips on the desktop: a menu button pressed through the X server opens its menu as a popup
// window of its own below it; the item is chosen with the mouse (click by click, or pressed and dragged),
// with the keys (the button's window keeps them while the menu is open), or in a submenu that opens beside
// its item, and "menuPick" reaches the handler. A tip opens in a window of its own under the pointer
// after the tooltipDelay. (What the menu holds is checked in the headless drawing of its stack,
// ButtonMenuStacksTest.)
#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "tests/desktop/desktop_program_fixture.h"

namespace
{

// A red card at (100, 120); the pulldown "File" at card 20,20 (screen 120,140) to 120,44 with items 20
// high from y 2 of its menu, which opens at the button's bottom: screen rows 166-186 "New", 186-206
// "Open", 206-226 "More" (a submenu of "One" and "Two"), 226-246 "Quit".
const char kMenuScript[] = R"(on startUp
   set the rect of this stack to "100,120,500,420"
   set the backColor of this card to "255,0,0"
   create button "File"
   set the style of button "File" to "menu"
   set the menuMode of button "File" to "pulldown"
   set the textHeight of button "File" to 16
   set the backColor of button "File" to "255,255,255"
   set the rect of button "File" to "20,20,120,44"
   set the text of button "File" to "New" & return & "Open" & return & "More" & return & tab & "One" & return & tab & "Two" & return & "Quit"
   create button "Tip"
   set the rect of button "Tip" to "200,200,300,240"
   set the toolTip of button "Tip" to "Hello there"
   show this stack
end startUp
on openStack
   put "open"
end openStack
on menuPick pItem
   put "picked " & pItem
end menuPick
on keyDown pKey
   if pKey is "w" then set the screenMouseLoc to 350,340
   else pass keyDown
end keyDown
)";

// Menu rows, in screen coordinates. The menu takes the button's white.
constexpr int kMenuX = 160;
constexpr int kButtonY = 152;
constexpr int kNewY = 176, kOpenY = 196, kMoreY = 216, kQuitY = 236;
constexpr uint32_t kRed = 0xFF0000;

class GtkMenuTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite() { StartSuite(std::string("script \"Menu Test\"\n") + kMenuScript, "", ""); }
    static void TearDownTestSuite() { EndSuite(); }

    void StartWindow()
    {
        StartEngine();
        ASSERT_TRUE(WaitForOutput("open")) << Output();
        ASSERT_TRUE(WaitForPixel(300, 300, kRed));
    }

    // The id of a mapped window whose content lies at the screen point ("+x+y"), or empty.
    std::string WindowIdAt(const std::string &p_place)
    {
        std::istringstream t_tree(s_session->Run("xwininfo -root -tree").output);
        for (std::string t_line; std::getline(t_tree, t_line);)
        {
            if (t_line.find(p_place + "  " + p_place) == std::string::npos)
                continue;
            std::istringstream t_words(t_line);
            std::string t_id;
            t_words >> t_id;
            if (s_session->Run("xwininfo -id " + t_id).output.find("IsViewable") != std::string::npos)
                return t_id;
        }
        return std::string();
    }

    bool WindowShownAt(const std::string &p_place) { return !WindowIdAt(p_place).empty(); }

    // A popup window as the screen shows it: the root window's pixels where the window lies, beside what
    // the window itself holds. False when either cannot be read.
    struct Shown
    {
        uint32_t width = 0, height = 0;
        std::vector<uint32_t> screen, own;
        uint32_t Count(const std::vector<uint32_t> &p_pixels, bool (*p_test)(uint32_t)) const
        {
            return uint32_t(std::count_if(p_pixels.begin(), p_pixels.end(), p_test));
        }
        // How many of the window's pixels the screen shows as the window holds them.
        uint32_t Matching() const
        {
            uint32_t t_count = 0;
            for (size_t i = 0; i < own.size(); i++)
                t_count += screen[i] == own[i] ? 1 : 0;
            return t_count;
        }
    };
    bool ReadShown(const std::string &p_id, uint32_t p_x, uint32_t p_y, Shown &r_shown)
    {
        uint32_t t_width, t_height;
        std::vector<uint32_t> t_root;
        if (!s_session->Capture(r_shown.width, r_shown.height, r_shown.own, p_id) ||
            !s_session->Capture(t_width, t_height, t_root) || p_x + r_shown.width > t_width ||
            p_y + r_shown.height > t_height)
            return false;
        for (uint32_t y = 0; y < r_shown.height; y++)
            for (uint32_t x = 0; x < r_shown.width; x++)
                r_shown.screen.push_back(t_root[size_t(p_y + y) * t_width + p_x + x]);
        return true;
    }

    // Whether the menu's window is shown at the button's bottom left (screen 120,164).
    bool MenuShown() { return WindowShownAt("+120+164"); }

    bool WaitForMenu(bool p_shown)
    {
        for (int i = 0; i < 200; i++)
        {
            if (MenuShown() == p_shown)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void Pointer(const std::string &p_command) { s_session->Run("xdotool " + p_command); }
};

TEST_F(GtkMenuTest, AClickOpensTheMenuAsAWindowAndASecondClickChoosesItsItem)
{
    StartWindow();
    ASSERT_FALSE(MenuShown());
    Pointer("mousemove " + std::to_string(kMenuX) + " " + std::to_string(kButtonY) + " click 1");
    ASSERT_TRUE(WaitForMenu(true)) << Output();
    Pointer("mousemove " + std::to_string(kMenuX) + " " + std::to_string(kOpenY) + " click 1");
    EXPECT_TRUE(WaitForOutput("picked Open")) << Output();
    EXPECT_TRUE(WaitForMenu(false));
    // A press outside the open menu closes it without a choice.
    Pointer("mousemove " + std::to_string(kMenuX) + " " + std::to_string(kButtonY) + " click 1");
    ASSERT_TRUE(WaitForMenu(true));
    Pointer("mousemove 400 350 click 1");
    EXPECT_TRUE(WaitForMenu(false));
    EXPECT_EQ(Output().find("picked Quit"), std::string::npos) << Output();
}

TEST_F(GtkMenuTest, APressDraggedToAnItemAndReleasedChoosesIt)
{
    StartWindow();
    Pointer("mousemove " + std::to_string(kMenuX) + " " + std::to_string(kButtonY) + " mousedown 1");
    ASSERT_TRUE(WaitForMenu(true)) << Output();
    Pointer("mousemove " + std::to_string(kMenuX) + " " + std::to_string(kQuitY - 10) + " mousemove " +
            std::to_string(kMenuX) + " " + std::to_string(kQuitY) + " mouseup 1");
    EXPECT_TRUE(WaitForOutput("picked Quit")) << Output();
    EXPECT_TRUE(WaitForMenu(false));
}

TEST_F(GtkMenuTest, TheKeysMoveThroughTheOpenMenuAndReturnChooses)
{
    StartWindow();
    s_session->Run("xdotool search --name '^Menu Test' windowfocus --sync");
    // The pointer leaves the menu, which then has no item with the focus: Down goes to the first, and on.
    Pointer("mousemove " + std::to_string(kMenuX) + " " + std::to_string(kButtonY) + " click 1");
    ASSERT_TRUE(WaitForMenu(true)) << Output();
    Pointer("mousemove 450 400");
    s_session->Run("xdotool key Down Down Down Down key Return");
    EXPECT_TRUE(WaitForOutput("picked Quit")) << Output();
    EXPECT_TRUE(WaitForMenu(false));
    // Escape closes it without a choice.
    Pointer("mousemove " + std::to_string(kMenuX) + " " + std::to_string(kButtonY) + " click 1");
    ASSERT_TRUE(WaitForMenu(true));
    s_session->Run("xdotool key Escape");
    EXPECT_TRUE(WaitForMenu(false));
}

TEST_F(GtkMenuTest, ASubmenuOpensBesideItsItemAndItsChoiceIsThePath)
{
    StartWindow();
    Pointer("mousemove " + std::to_string(kMenuX) + " " + std::to_string(kButtonY) + " click 1");
    ASSERT_TRUE(WaitForMenu(true)) << Output();
    Pointer("mousemove " + std::to_string(kMenuX) + " " + std::to_string(kMoreY));
    // The submenu lies right of the menu (4 pixels over its edge, which is before x 195), its rows from 4
    // above "More": "Two" is its second row.
    bool t_open = false;
    for (int i = 0; i < 100 && !t_open; i++)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        t_open = PixelAt(205, kMoreY + 2) != kRed;
    }
    ASSERT_TRUE(t_open) << "no submenu beside the item";
    Pointer("mousemove 200 " + std::to_string(kMoreY) + " mousemove 205 " + std::to_string(kMoreY + 16) + " click 1");
    EXPECT_TRUE(WaitForOutput("picked More|Two")) << Output();
    EXPECT_TRUE(WaitForPixel(205, kMoreY + 2, kRed));
}

TEST_F(GtkMenuTest, ATipOpensAWindowOfItsOwnAfterTheDelayAndAPressClosesIt)
{
    StartWindow();
    // Card 250,220 is screen 350,340; the tip opens below the 16-pixel square at the pointer.
    auto t_tip_shown = [&]() { return WindowShownAt("+350+356"); };
    Pointer("mousemove 345 335 mousemove 350 340");
    EXPECT_FALSE(t_tip_shown());
    bool t_shown = false;
    for (int i = 0; i < 100 && !t_shown; i++)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        t_shown = t_tip_shown();
    }
    EXPECT_TRUE(t_shown) << s_session->Run("xwininfo -root -tree").output;
    Pointer("click 1");
    bool t_gone = false;
    for (int i = 0; i < 100 && !t_gone; i++)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        t_gone = !t_tip_shown();
    }
    EXPECT_TRUE(t_gone);
}

// A script that sets the screenMouseLoc moves the pointer itself: the window system reports the move and
// the tip of the control under it opens after the delay, as for a move of the user's.
TEST_F(GtkMenuTest, SettingTheScreenMouseLocMovesThePointerAndItsTipOpens)
{
    StartWindow();
    // A click gives the window the keys; the key runs the script.
    Pointer("mousemove 130 400 click 1");
    ASSERT_TRUE(WaitForFocus("Menu Test"));
    Pointer("key w");
    bool t_moved = false;
    for (int i = 0; i < 100 && !t_moved; i++)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        t_moved = s_session->Run("xdotool getmouselocation").output.find("x:350 y:340 ") != std::string::npos;
    }
    EXPECT_TRUE(t_moved) << s_session->Run("xdotool getmouselocation").output;
    bool t_shown = false;
    for (int i = 0; i < 100 && !t_shown; i++)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        t_shown = WindowShownAt("+350+356");
    }
    EXPECT_TRUE(t_shown) << s_session->Run("xwininfo -root -tree").output;
}

TEST_F(GtkMenuTest, TheOpenMenuAndTipAreOnTheScreenAsTheirWindowsHoldThem)
{
    StartWindow();
    Pointer("mousemove " + std::to_string(kMenuX) + " " + std::to_string(kButtonY) + " click 1");
    ASSERT_TRUE(WaitForMenu(true)) << Output();
    // The pointer on "Open" marks that row; the screen is read once the menu has drawn it so.
    Pointer("mousemove " + std::to_string(kMenuX) + " " + std::to_string(kOpenY));
    std::string t_menu = WindowIdAt("+120+164");
    ASSERT_FALSE(t_menu.empty());
    Shown t_shown;
    for (int i = 0; i < 100; i++)
    {
        t_shown = Shown();
        ASSERT_TRUE(ReadShown(t_menu, 120, 164, t_shown));
        if (t_shown.Matching() == t_shown.own.size() && t_shown.own[size_t(kOpenY - 164) * t_shown.width + 4] !=
                                                            t_shown.own[size_t(kQuitY - 164) * t_shown.width + 4])
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(t_shown.Matching(), t_shown.own.size()) << "menu pixels the screen shows otherwise";
    // On the screen itself: the menu's white, its items' dark text, the marked row's colour, no black hole.
    auto t_white = [](uint32_t p) { return p == 0xFFFFFF; };
    auto t_dark = [](uint32_t p) { return (p & 0xFF) < 100 && (p >> 8 & 0xFF) < 100 && (p >> 16 & 0xFF) < 100; };
    EXPECT_GT(t_shown.Count(t_shown.screen, t_white), t_shown.screen.size() / 3);
    EXPECT_GT(t_shown.Count(t_shown.screen, t_dark), 20u);
    EXPECT_LT(t_shown.Count(t_shown.screen, t_dark), t_shown.screen.size() / 3);
    uint32_t t_marked = t_shown.screen[size_t(kOpenY - 164) * t_shown.width + 4];
    EXPECT_NE(t_marked, 0xFFFFFFu);
    EXPECT_EQ(t_marked, t_shown.own[size_t(kOpenY - 164) * t_shown.width + 4]);
    Pointer("mousemove 400 350 click 1");
    ASSERT_TRUE(WaitForMenu(false));

    // The tip of button "Tip": its window opens below the pointer at screen 350,340.
    Pointer("mousemove 345 335 mousemove 350 340");
    std::string t_tip;
    for (int i = 0; i < 100 && t_tip.empty(); i++)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        t_tip = WindowIdAt("+350+356");
    }
    ASSERT_FALSE(t_tip.empty()) << s_session->Run("xwininfo -root -tree").output;
    auto t_tip_colour = [](uint32_t p) { return p == 0xFFFFCF; };
    for (int i = 0; i < 100; i++)
    {
        t_shown = Shown();
        ASSERT_TRUE(ReadShown(t_tip, 350, 356, t_shown));
        if (t_shown.Matching() == t_shown.own.size() && t_shown.Count(t_shown.own, t_tip_colour) > 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(t_shown.Matching(), t_shown.own.size()) << "tip pixels the screen shows otherwise";
    EXPECT_GT(t_shown.Count(t_shown.screen, t_tip_colour), t_shown.screen.size() / 2);
    EXPECT_GT(t_shown.Count(t_shown.screen, t_dark), 10u) << "the tip's text";
}

// A stack whose menubar group is a bar of its window's own: the window is the stack's rectangle with the
// bar's rows above it (the group's bottom, 28), the card scrolled by them. A right click in the content
// makes the group taller, then goes to a card without it, then back.
const char kMenuBarScript[] = R"(on startUp
   set the rect of this stack to "100,120,500,420"
   set the backColor of this card to "0,0,255"
   create button "File"
   set the style of button "File" to "menu"
   set the menuMode of button "File" to "pulldown"
   set the textHeight of button "File" to 16
   set the backColor of button "File" to "255,255,255"
   set the rect of button "File" to "0,0,60,24"
   set the text of button "File" to "New" & return & "Quit"
   create button "Edit"
   set the style of button "Edit" to "menu"
   set the menuMode of button "Edit" to "pulldown"
   set the textHeight of button "Edit" to 16
   set the backColor of button "Edit" to "255,255,255"
   set the rect of button "Edit" to "60,0,120,24"
   set the text of button "Edit" to "Cut" & return & "Copy" & return & "Paste"
   group button "File" and button "Edit"
   set the name of last group to "Menus"
   set the menubar of this stack to "Menus"
   create button "Go" in group "Menus"
   set the backColor of button "Go" to "255,255,255"
   set the rect of button "Go" to "120,0,180,24"
   create card "Bare"
   set the backColor of this card to "0,255,0"
   go card 1
   show this stack
end startUp
on openStack
   put "open"
end openStack
on mouseUp
   put "up at " & the mouseLoc & " rect " & the rect of this stack & " vScroll " & the vScroll of this stack
end mouseUp
on menuPick pItem
   put "picked " & the short name of the target && pItem
end menuPick
on mouseDown pButton
   if pButton is not 3 then exit mouseDown
   if the short name of this card is "Bare" then
      go card 1
   else if the height of button "Go" is 24 then
      set the rect of button "Go" to "120,0,180,40"
   else
      go card "Bare"
   end if
   put "bar " & the vScroll of this stack & " rect " & the rect of this stack
end mouseDown
)";

class GtkMenuBarTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite()
    {
        StartSuite(std::string("script \"Menu Bar Test\"\n") + kMenuBarScript, "", "");
    }
    static void TearDownTestSuite() { EndSuite(); }
};

TEST_F(GtkMenuBarTest, TheBarLiesAboveTheContentAndItsPulldownsOpenFromIt)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 300, 0x0000FF));
    // The window holds the bar and the content; the content (the stack's rectangle) starts below the bar.
    EXPECT_EQ(WindowGeometry("Menu Bar Test (1) *"), "100,120,400,300");
    EXPECT_EQ(PixelAt(130, 130), 0xFFFFFFu) << "File in the bar";
    EXPECT_EQ(PixelAt(300, 150), 0x0000FFu) << "the card right below the bar";
    // A click in the content reaches the card where the card has it.
    s_session->Run("xdotool mousemove 300 300 click 1");
    EXPECT_TRUE(WaitForOutput("up at 200,180 rect 100,148,500,420 vScroll 28")) << Output();
    // Edit's menu opens below it (screen y 144), its items 20 high from 2 below its top: "Copy" is the second.
    s_session->Run("xdotool mousemove 190 132 click 1");
    bool t_open = false;
    for (int i = 0; i < 100 && !t_open; i++)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        t_open = PixelAt(216, 205) == 0xFFFFFF;
    }
    ASSERT_TRUE(t_open) << "no menu below Edit";
    s_session->Run("xdotool mousemove 180 176 click 1");
    EXPECT_TRUE(WaitForOutput("picked Edit Copy")) << Output();
}

// The bar has a background of its own, the screen's menu grey, where the group's buttons leave it (the
// card's blue there is hidden under the bar), and it follows the group as it grows and the card as it
// changes; the window stays where it is all along. The clicks land apart, so that none is a double click.
TEST_F(GtkMenuBarTest, TheBarHasItsOwnBackgroundAndFollowsTheGroupAndTheCard)
{
    constexpr uint32_t kBarGrey = 0xC0C0C0, kBlue = 0x0000FF, kGreen = 0x00FF00;
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 300, kBlue));
    EXPECT_EQ(PixelAt(350, 130), kBarGrey) << "the bar beside its buttons";
    EXPECT_EQ(PixelAt(274, 130), 0xFFFFFFu) << "Go in the bar";
    EXPECT_EQ(PixelAt(350, 152), kBlue) << "the card below the bar";

    // Go grows to 40 rows: the bar reaches the group's new bottom (44), the content starts lower.
    s_session->Run("xdotool mousemove 300 300 click 3");
    ASSERT_TRUE(WaitForOutput("bar 44 rect 100,164,500,420")) << Output();
    EXPECT_TRUE(WaitForPixel(350, 160, kBarGrey, 5)) << "the grown bar";
    EXPECT_EQ(PixelAt(274, 155), 0xFFFFFFu) << "the grown Go";
    EXPECT_EQ(PixelAt(350, 170), kBlue);
    EXPECT_EQ(WindowGeometry("Menu Bar Test (1) *"), "100,120,400,300");

    // A card without the group has no bar: its green fills the window from the top.
    s_session->Run("xdotool mousemove 340 330 click 3");
    ASSERT_TRUE(WaitForOutput("bar 0 rect 100,120,500,420")) << Output();
    EXPECT_TRUE(WaitForPixel(350, 125, kGreen, 5)) << "no bar on the bare card";
    EXPECT_EQ(PixelAt(300, 410), kGreen) << "the card's bottom rows";
    EXPECT_EQ(WindowGeometry("Menu Bar Test (2) *"), "100,120,400,300");

    // Back on the first card the bar is there again.
    s_session->Run("xdotool mousemove 300 360 click 3");
    ASSERT_TRUE(WaitForOutput("bar 44 rect 100,164,500,420")) << Output();
    EXPECT_TRUE(WaitForPixel(350, 130, kBarGrey, 5));
}

} // namespace

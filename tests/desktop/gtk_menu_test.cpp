// Menus and tips on the desktop: a menu button pressed through the X server opens its menu as a popup
// window of its own below it; the item is chosen with the mouse (click by click, or pressed and dragged),
// with the keys (the button's window keeps them while the menu is open), or in a submenu that opens beside
// its item, and "menuPick" reaches the handler. A tip opens in a window of its own under the pointer
// after the tooltipDelay. (What the menu holds is checked in the headless drawing of its stack,
// ButtonMenuStacksTest.)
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

    // Whether a window whose content lies at the screen point is mapped.
    bool WindowShownAt(const std::string &p_place)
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
                return true;
        }
        return false;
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

} // namespace

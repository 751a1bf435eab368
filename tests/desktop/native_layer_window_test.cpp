// A widget's native layer as a person sees it: a test widget gives its layer a view of the toolkit (a box
// painted blue, over the widget's own yellow drawing), and the view shows in the stack's window at the
// widget's rectangle, follows it when it moves, is in a snapshot of the widget, hides and shows with it,
// steps aside in the pointer tool and goes when the widget goes; and it shows only on the card and inside the
// content of every group that holds the widget, following the widget's moves, the groups' sizes and scrolls;
// where views overlap, the one of the upper control shows.
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop/desktop_program_fixture.h"

namespace
{

// The card runs the commands the test writes (kCommandPollHandler).
std::string NativeViewScript()
{
    return std::string(R"SOV(on startUp
   set the rect of this stack to "100,120,500,420"
   set the backColor of this card to "255,0,0"
   load extension from file ")SOV") +
           QV_WIDGET_MODULES_DIR + R"SOV(/native_view.qvm"
   put "loaded " & the result
   show this stack
   create widget "V" as "com.quorvane.tests.native_view"
   set the rect of widget "V" to "50,50,250,200"
   put "kind " & the kind of widget "V"
   send "poll" to this card in 50 milliseconds
end startUp
)SOV" + kCommandPollHandler;
}

constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kLime = 0x00FF00;

class NativeLayerWindowTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite()
    {
        StartSuite("script \"Native Layer Test\"\n" + NativeViewScript(), "put \"started\"\n", "");
    }

    static void TearDownTestSuite() { EndSuite(); }
};

TEST_F(NativeLayerWindowTest, TheViewShowsAtTheWidgetAndMovesHidesAndGoesWithIt)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("kind com.quorvane.tests.native_view")) << Output();
    EXPECT_TRUE(WaitForOutput("loaded ")) << Output();
    // The widget's rectangle 50,50,250,200 of the card at 100,120 on the screen: the view's blue there (not
    // the widget's yellow), the card's red around it.
    ASSERT_TRUE(WaitForPixel(200, 220, kBlue)) << std::hex << PixelAt(200, 220) << "\n" << Output();
    EXPECT_EQ(PixelAt(151, 171), kBlue);
    EXPECT_EQ(PixelAt(349, 319), kBlue);
    EXPECT_EQ(PixelAt(148, 220), kRed);
    EXPECT_EQ(PixelAt(352, 220), kRed);
    EXPECT_EQ(PixelAt(200, 322), kRed);

    // Moved: the view follows, the card shows again where it was.
    ASSERT_TRUE(Command("set the rect of widget \"V\" to \"200,100,300,250\"")) << Output();
    EXPECT_TRUE(WaitForPixel(350, 300, kBlue)) << std::hex << PixelAt(350, 300);
    EXPECT_TRUE(WaitForPixel(200, 220, kRed)) << std::hex << PixelAt(200, 220);
    EXPECT_EQ(PixelAt(298, 300), kRed);

    // A picture of the card has the view in it: the screen's picture of the view, drawn where it is.
    EXPECT_TRUE(Command("export snapshot from widget \"V\" to tShot as PNG\n"
                        "create image \"Shot\"\nset the text of image \"Shot\" to tShot\n"
                        "put the imageData of image \"Shot\" into tPixels\ndelete image \"Shot\"\n"
                        "return byteToNum(byte 2 of tPixels) & \",\" & byteToNum(byte 3 of tPixels) & \",\" & "
                        "byteToNum(byte 4 of tPixels) && the width of widget \"V\"",
                        "0,0,255 100"))
        << Output();

    // Hidden, then shown again.
    ASSERT_TRUE(Command("hide widget \"V\"")) << Output();
    EXPECT_TRUE(WaitForPixel(350, 300, kRed)) << std::hex << PixelAt(350, 300);
    ASSERT_TRUE(Command("show widget \"V\"")) << Output();
    EXPECT_TRUE(WaitForPixel(350, 300, kBlue)) << std::hex << PixelAt(350, 300);

    // The pointer tool hides the view (the widget's own drawing shows), the browse tool brings it back.
    ASSERT_TRUE(Command("choose pointer tool")) << Output();
    EXPECT_TRUE(WaitForPixel(350, 300, 0xFFFF00)) << std::hex << PixelAt(350, 300) << "\n" << Output();
    ASSERT_TRUE(Command("choose browse tool")) << Output();
    EXPECT_TRUE(WaitForPixel(350, 300, kBlue)) << std::hex << PixelAt(350, 300);

    // Deleted: the view is taken out of the window.
    ASSERT_TRUE(Command("delete widget \"V\"")) << Output();
    EXPECT_TRUE(WaitForPixel(350, 300, kRed)) << std::hex << PixelAt(350, 300);
}

// The card (400 by 300) is at 100,120 on the screen: a point of the card is seen 100 right and 120 down.
TEST_F(NativeLayerWindowTest, TheViewShowsOnlyOnTheCardAndInsideItsGroups)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("kind com.quorvane.tests.native_view")) << Output();
    ASSERT_TRUE(WaitForPixel(200, 220, kBlue)) << std::hex << PixelAt(200, 220) << "\n" << Output();

    // Partly past the card's right edge: the view shows up to the edge and the window does not grow for it.
    ASSERT_TRUE(Command("set the rect of widget \"V\" to \"350,100,450,250\"")) << Output();
    EXPECT_TRUE(WaitForPixel(480, 300, kBlue)) << std::hex << PixelAt(480, 300);
    EXPECT_EQ(PixelAt(498, 300), kBlue);
    EXPECT_NE(PixelAt(503, 300), kBlue);
    EXPECT_EQ(WindowGeometry("Native Layer Test *"), "100,120,400,300");
    ASSERT_TRUE(Command("delete widget \"V\"")) << Output();

    // In a group of fixed size 20,20,150,150: only the view's part inside the group shows (card 100-150 on
    // both axes), the card is seen around it, also where the widget is but the group is not.
    ASSERT_TRUE(Command("create group \"G\"\nset the lockLocation of group \"G\" to true\n"
                        "set the rect of group \"G\" to \"20,20,150,150\"\n"
                        "create widget \"W\" as \"com.quorvane.tests.native_view\" in group \"G\"\n"
                        "set the rect of widget \"W\" to \"100,100,200,300\"\nreturn the rect of group \"G\"",
                        "20,20,150,150"))
        << Output();
    EXPECT_TRUE(WaitForPixel(240, 260, kBlue)) << std::hex << PixelAt(240, 260) << "\n" << Output();
    EXPECT_EQ(PixelAt(249, 269), kBlue);
    EXPECT_EQ(PixelAt(252, 260), kRed);
    EXPECT_EQ(PixelAt(240, 272), kRed);
    EXPECT_EQ(PixelAt(290, 310), kRed);

    // Moved inside the group, partly past its left edge: the shown part follows (card 20-100 by 60-150).
    ASSERT_TRUE(Command("set the rect of widget \"W\" to \"0,60,100,260\"")) << Output();
    EXPECT_TRUE(WaitForPixel(125, 185, kBlue)) << std::hex << PixelAt(125, 185);
    EXPECT_EQ(PixelAt(198, 268), kBlue);
    EXPECT_EQ(PixelAt(110, 200), kRed);
    EXPECT_EQ(PixelAt(150, 275), kRed);
    EXPECT_EQ(PixelAt(240, 260), kRed);
    ASSERT_TRUE(Command("set the rect of widget \"W\" to \"100,100,200,300\"")) << Output();
    EXPECT_TRUE(WaitForPixel(240, 260, kBlue)) << std::hex << PixelAt(240, 260);

    // The group grows to 20,20,180,180: more of the view shows.
    ASSERT_TRUE(Command("set the rect of group \"G\" to \"20,20,180,180\"")) << Output();
    EXPECT_TRUE(WaitForPixel(278, 298, kBlue)) << std::hex << PixelAt(278, 298);
    EXPECT_EQ(PixelAt(283, 260), kRed);
    EXPECT_EQ(PixelAt(240, 303), kRed);

    // Scrolled down by 40: the widget moves up to card 60-260 and the view is seen from card 60 down.
    EXPECT_EQ(PixelAt(240, 185), kRed);
    ASSERT_TRUE(Command("set the vScroll of group \"G\" to 40\nreturn the rect of widget \"W\"", "100,60,200,260"))
        << Output();
    EXPECT_TRUE(WaitForPixel(240, 185, kBlue)) << std::hex << PixelAt(240, 185);
    EXPECT_EQ(PixelAt(240, 175), kRed);
    EXPECT_EQ(PixelAt(240, 303), kRed);
    ASSERT_TRUE(Command("delete group \"G\"")) << Output();
    EXPECT_TRUE(WaitForPixel(240, 260, kRed)) << std::hex << PixelAt(240, 260);

    // A group in a group: the inner one (card 130-300) reaches past the outer one (card 20-150), and the
    // view shows only where both are (card 130-150 by 100-150); the outer one grows, and more shows.
    ASSERT_TRUE(Command("create group \"O\"\nset the lockLocation of group \"O\" to true\n"
                        "set the rect of group \"O\" to \"20,20,150,150\"\n"
                        "create group \"I\" in group \"O\"\nset the lockLocation of group \"I\" to true\n"
                        "set the rect of group \"I\" to \"130,20,300,300\"\n"
                        "create widget \"N\" as \"com.quorvane.tests.native_view\" in group \"I\"\n"
                        "set the rect of widget \"N\" to \"120,100,250,250\"\nreturn the rect of group \"O\"",
                        "20,20,150,150"))
        << Output();
    EXPECT_TRUE(WaitForPixel(240, 240, kBlue)) << std::hex << PixelAt(240, 240) << "\n" << Output();
    EXPECT_EQ(PixelAt(231, 269), kBlue);
    EXPECT_EQ(PixelAt(226, 240), kRed);
    EXPECT_EQ(PixelAt(260, 240), kRed);
    EXPECT_EQ(PixelAt(240, 280), kRed);
    ASSERT_TRUE(Command("set the rect of group \"O\" to \"20,20,170,170\"")) << Output();
    EXPECT_TRUE(WaitForPixel(265, 285, kBlue)) << std::hex << PixelAt(265, 285);
    EXPECT_EQ(PixelAt(273, 240), kRed);
    ASSERT_TRUE(Command("delete group \"O\"")) << Output();

    // A border and a name narrow a group's content and what shows of the view with it, the group staying.
    ASSERT_TRUE(Command("create group \"B\"\nset the lockLocation of group \"B\" to true\n"
                        "set the rect of group \"B\" to \"20,20,150,150\"\n"
                        "create widget \"X\" as \"com.quorvane.tests.native_view\" in group \"B\"\n"
                        "set the rect of widget \"X\" to \"20,20,150,150\"\nreturn the rect of group \"B\"",
                        "20,20,150,150"))
        << Output();
    EXPECT_TRUE(WaitForPixel(122, 175, kBlue)) << std::hex << PixelAt(122, 175) << "\n" << Output();
    EXPECT_EQ(PixelAt(175, 148), kBlue);
    ASSERT_TRUE(Command("set the borderWidth of group \"B\" to 6\nset the showBorder of group \"B\" to true\n"
                        "return the rect of group \"B\"",
                        "20,20,150,150"))
        << Output();
    auto t_inset = [&] { return PixelAt(122, 175) != kBlue && PixelAt(247, 175) != kBlue; };
    for (int i = 0; i < 100 && !t_inset(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(t_inset()) << std::hex << PixelAt(122, 175) << " " << PixelAt(247, 175);
    EXPECT_EQ(PixelAt(130, 175), kBlue);
    EXPECT_EQ(PixelAt(175, 148), kBlue);
    ASSERT_TRUE(Command("set the showName of group \"B\" to true\nreturn the rect of group \"B\"", "20,20,150,150"))
        << Output();
    for (int i = 0; i < 100 && PixelAt(175, 148) == kBlue; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(PixelAt(175, 148), kBlue);
    EXPECT_EQ(PixelAt(175, 200), kBlue);
}

// "V" (blue, card 50,50,250,200) and a lime widget over it (card 200,100,350,250) overlap at card 200-250 by
// 100-200, seen at 300-350 by 220-320 on the screen.
TEST_F(NativeLayerWindowTest, WhereViewsOverlapTheUpperControlsViewShows)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("kind com.quorvane.tests.native_view")) << Output();
    ASSERT_TRUE(WaitForPixel(200, 220, kBlue)) << std::hex << PixelAt(200, 220) << "\n" << Output();
    ASSERT_TRUE(Command("create widget \"G\" as \"com.quorvane.tests.native_view\"\n"
                        "set the green of widget \"G\" to true\n"
                        "set the rect of widget \"G\" to \"200,100,350,250\"\n"
                        "return the layer of widget \"V\" && the layer of widget \"G\" && the green of widget \"G\"",
                        "1 2 true"))
        << Output();
    EXPECT_TRUE(WaitForPixel(325, 270, kLime)) << std::hex << PixelAt(325, 270) << "\n" << Output();
    EXPECT_EQ(PixelAt(400, 340), kLime);
    EXPECT_EQ(PixelAt(200, 220), kBlue);

    // Each way of changing the layer puts the views in the controls' order.
    const struct
    {
        const char *command;
        uint32_t overlap;
    } t_cases[] = {
        {"set the layer of widget \"V\" to 2", kBlue},
        {"relayer widget \"V\" to back of owner", kLime},
        {"relayer widget \"G\" before widget \"V\"", kBlue},
        {"set the layer of widget \"G\" to 2", kLime},
    };
    for (const auto &t_case : t_cases)
    {
        ASSERT_TRUE(Command(t_case.command)) << t_case.command << "\n" << Output();
        EXPECT_TRUE(WaitForPixel(325, 270, t_case.overlap)) << t_case.command << " " << std::hex << PixelAt(325, 270);
        // Neither view moved: each still shows where only it is.
        EXPECT_EQ(PixelAt(200, 220), kBlue) << t_case.command;
        EXPECT_EQ(PixelAt(400, 340), kLime) << t_case.command;
    }

    // Hidden and shown again, the upper view stays upper.
    ASSERT_TRUE(Command("hide widget \"V\"\nshow widget \"V\"")) << Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(WaitForPixel(325, 270, kLime)) << std::hex << PixelAt(325, 270);

    // Another card's views come up in its controls' order when it opens, and go when it closes.
    ASSERT_TRUE(Command("create card \"Two\"\n"
                        "create widget \"L\" as \"com.quorvane.tests.native_view\"\n"
                        "set the rect of widget \"L\" to \"50,50,250,200\"\n"
                        "create widget \"M\" as \"com.quorvane.tests.native_view\"\n"
                        "set the green of widget \"M\" to true\n"
                        "set the rect of widget \"M\" to \"200,100,350,250\"\n"
                        "set the layer of widget \"M\" to 1\n"
                        "return the layer of widget \"M\" && the number of this card",
                        "1 2"))
        << Output();
    EXPECT_TRUE(WaitForPixel(325, 270, kBlue)) << std::hex << PixelAt(325, 270);
    ASSERT_TRUE(Command("go to card 1\nset the green of widget \"V\" to true\nset the green of widget \"G\" to false"))
        << Output();
    EXPECT_TRUE(WaitForPixel(325, 270, kBlue)) << std::hex << PixelAt(325, 270);
    EXPECT_TRUE(WaitForPixel(200, 220, kLime)) << std::hex << PixelAt(200, 220);
    ASSERT_TRUE(Command("go to card \"Two\"\nreturn the number of this card", "2")) << Output();
    EXPECT_TRUE(WaitForPixel(200, 220, kBlue)) << std::hex << PixelAt(200, 220) << "\n" << Output();
    EXPECT_EQ(PixelAt(325, 270), kBlue);
    EXPECT_EQ(PixelAt(400, 340), kLime);
    ASSERT_TRUE(Command("go to card 1")) << Output();
    EXPECT_TRUE(WaitForPixel(325, 270, kBlue)) << std::hex << PixelAt(325, 270);
    EXPECT_EQ(PixelAt(200, 220), kLime);
    ASSERT_TRUE(Command("delete card \"Two\"\ndelete widget \"G\"")) << Output();
    EXPECT_TRUE(WaitForPixel(325, 270, kLime)) << std::hex << PixelAt(325, 270);
}

} // namespace

// A widget's native layer as a person sees it: a test widget gives its layer a view of the toolkit (a box
// painted blue, over the widget's own yellow drawing), and the view shows in the stack's window at the
// widget's rectangle, follows it when it moves, is in a snapshot of the widget, hides and shows with it,
// steps aside in the pointer tool and goes when the widget goes.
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

} // namespace

// The paint tools under the desktop's own pointer: a press, moves and a release that the X server sends
// to the stack's window paint the image under it, and the window shows the painted pixels.
#include <chrono>
#include <string>
#include <thread>

#include "tests/desktop/desktop_program_fixture.h"

namespace
{

// A white card at (100, 120) with a 200 by 100 image at card (50, 50); the pencil in blue. The script
// watches the image's pixel (10, 10) and reports the pixels along the stroke once it changes.
const char kPaintScript[] = R"(on startUp
   set the rect of this stack to "100,120,500,420"
   set the backColor of this card to "255,255,255"
   create image "P"
   set the rect of image "P" to "50,50,250,150"
   set the grid to false
   set the penColor to "0,0,255"
   choose pencil tool
   show this stack
   send "watch" to me in 100 milliseconds
end startUp
on openStack
   put "open"
end openStack
on watch
   if alphaAt(10, 10) is 0 then
      send "watch" to me in 100 milliseconds
      exit watch
   end if
   wait 500 milliseconds with messages
   put "painted" && alphaAt(10, 10) && alphaAt(50, 10) && alphaAt(90, 10) && alphaAt(50, 11) && alphaAt(9, 10)
end watch
on closeStackRequest
   quit 0
end closeStackRequest
function alphaAt pX, pY
   return byteToNum(byte (pY * 200 + pX + 1) of the alphaData of image "P")
end alphaAt
)";

class GtkScreenPaintTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite()
    {
        StartSuite(std::string("script \"Paint Test\"\n") + kPaintScript, "put \"loaded\"\n", "");
    }

    static void TearDownTestSuite() { EndSuite(); }
};

} // namespace

TEST_F(GtkScreenPaintTest, TheDesktopPointerPaintsWithThePencil)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 300, 0xFFFFFF));
    // Image pixel (10, 10) is card (60, 60), screen (160, 180).
    // A person's stroke takes its time: each step is seen before the next.
    s_session->Run("xdotool mousemove 160 180 mousedown 1");
    for (const char *t_step : {"180 180", "200 180", "250 180"})
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        s_session->Run(std::string("xdotool mousemove ") + t_step);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    s_session->Run("xdotool mouseup 1");
    EXPECT_TRUE(WaitForOutput("painted 255 255 255 0 0")) << Output();
    EXPECT_TRUE(WaitForPixel(200, 180, 0x0000FF)) << std::hex << PixelAt(200, 180);
    EXPECT_EQ(PixelAt(200, 182), 0xFFFFFFu);
    EXPECT_EQ(CloseWithShortcut("^Paint Test"), 0) << Output();
}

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

// The card polls for a command file the test writes, runs it and says "done" with the result (or the
// number of the error it ended with).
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
on poll
   send "poll" to this card in 50 milliseconds
   if there is a file "command.txt" then
      put URL ("file:" & "command.txt") into tCommand
      delete file "command.txt"
      try
         do tCommand
         put "done " & the result
      catch tError
         put "done with error " & item 1 of line 1 of tError
      end try
   end if
end poll
)SOV";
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

    // Runs script text on the card (written whole, then renamed, so the card never reads half of it) and
    // waits for its "done" line with the result; false when it did not come.
    bool Command(const std::string &p_script, const std::string &p_result = "")
    {
        size_t t_before = DoneLines().size();
        std::ofstream(m_folder + "/command.new") << p_script;
        std::rename((m_folder + "/command.new").c_str(), (m_folder + "/command.txt").c_str());
        auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < t_end)
        {
            std::vector<std::string> t_done = DoneLines();
            if (t_done.size() > t_before)
                return t_done[t_before] == "done " + p_result;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::vector<std::string> DoneLines()
    {
        std::vector<std::string> t_lines;
        std::istringstream t_output(Output());
        std::string t_line;
        while (std::getline(t_output, t_line))
            if (t_line.rfind("done ", 0) == 0)
                t_lines.push_back(t_line);
        return t_lines;
    }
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

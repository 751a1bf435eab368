// Input methods in the stack windows: keys typed through the X server into a focused field pass the
// desktop's input method, so dead keys and compose sequences give the characters they compose, and the
// text being composed shows underlined at the caret.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop/desktop_program_fixture.h"

namespace
{

const char kTypingScript[] = R"(on startUp
   set the rect of this stack to "100,100,400,200"
   set the backColor of this card to "255,255,255"
   create field "Notes"
   set the rect of field "Notes" to "10,10,290,50"
   set the textSize of field "Notes" to 24
   set the showBorder of field "Notes" to false
   show this stack
   focus on field "Notes"
   put "ready"
end startUp
on keyDown pKey
   if pKey is "!" then
      put "text: " & field "Notes"
   else
      pass keyDown
   end if
end keyDown
)";

class GtkInputMethodTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite()
    {
        StartSuite(std::string("script \"Typing Test\"\n") + kTypingScript, "put \"loaded\"\n", "");
    }
    static void TearDownTestSuite() { EndSuite(); }

    void Keys(const std::string &p_keys) { s_session->Run("xdotool key --delay 60 " + p_keys); }

    // Per row of the field's text area (screen rows 112 to 149, columns 112 to 199): how many pixels are
    // dark, from one picture of the screen.
    std::vector<uint32_t> DarkRows()
    {
        std::vector<uint32_t> t_rows;
        uint32_t t_width = 0, t_height = 0;
        std::vector<uint32_t> t_pixels;
        if (!s_session->Capture(t_width, t_height, t_pixels) || t_width < 200 || t_height < 150)
            return t_rows;
        for (uint32_t y = 112; y < 150; y++)
        {
            uint32_t t_dark = 0;
            for (uint32_t x = 112; x < 200; x++)
                if ((t_pixels[size_t(y) * t_width + x] & 0xff) < 0x80)
                    t_dark++;
            t_rows.push_back(t_dark);
        }
        return t_rows;
    }
};

} // namespace

TEST_F(GtkInputMethodTest, DeadKeysAndComposeSequencesComposeIntoTheFocusedField)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("ready")) << Output();
    // The window must be up and have the keyboard before the keys go to it.
    ASSERT_TRUE(WaitForPixel(350, 180, 0xFFFFFF));
    s_session->Run("xdotool mousemove 250 130 click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    Keys("a dead_acute e Multi_key o c b exclam");
    EXPECT_TRUE(WaitForOutput("text: a\xc3\xa9\xc2\xa9" "b")) << Output();
}

TEST_F(GtkInputMethodTest, TheTextBeingComposedShowsUnderlinedAtTheCaret)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("ready")) << Output();
    ASSERT_TRUE(WaitForPixel(350, 180, 0xFFFFFF));
    s_session->Run("xdotool mousemove 250 130 click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keys("x");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The field spans (110, 110) to (390, 150) on the screen; its text starts near its left edge.
    // An underline is a row dark across the composed character's width: the "x" and the caret have none.
    uint32_t t_before = 0, t_underline_rows_before = 0;
    for (uint32_t t_dark : DarkRows())
    {
        t_before += t_dark;
        if (t_dark >= 6)
            t_underline_rows_before++;
    }

    // A dead key alone: the input method composes, and the field shows what it composes.
    Keys("dead_acute");
    uint32_t t_after = 0, t_underline_rows = 0;
    auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < t_end)
    {
        t_after = 0;
        t_underline_rows = 0;
        for (uint32_t t_dark : DarkRows())
        {
            t_after += t_dark;
            if (t_dark >= 6)
                t_underline_rows++;
        }
        if (t_after > t_before && t_underline_rows > t_underline_rows_before)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GT(t_after, t_before) << "nothing composed was drawn after the first character";
    EXPECT_GT(t_underline_rows, t_underline_rows_before) << "the composed text is not underlined";
    // Finishing the sequence commits the composed character.
    Keys("a exclam");
    EXPECT_TRUE(WaitForOutput("text: x\xc3\xa1")) << Output();
}

// Input methods in the stack windows: keys typed through the X server into a focused field pass the
// desktop's input method, so dead keys and compose sequences give the characters they compose, the text
// being composed shows underlined at the caret, and the input method hears where its candidate window
// goes. GTK_IM_MODULE fixes the input method so that what else the machine has does not matter.
#include <chrono>
#include <cstdio>
#include <fstream>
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
    m_environment = "GTK_IM_MODULE=gtk-im-context-simple";
    StartEngine();
    ASSERT_TRUE(WaitForOutput("ready")) << Output();
    // The window must be up and have the keyboard before the keys go to it.
    ASSERT_TRUE(WaitForPixel(350, 180, 0xFFFFFF));
    s_session->Run("xdotool mousemove 250 130 click 1");
    ASSERT_TRUE(WaitForFocus("Typing Test"));

    Keys("a dead_acute e Multi_key o c b exclam");
    EXPECT_TRUE(WaitForOutput("text: a\xc3\xa9\xc2\xa9" "b")) << Output();
}

TEST_F(GtkInputMethodTest, TheTextBeingComposedShowsUnderlinedAtTheCaret)
{
    m_environment = "GTK_IM_MODULE=gtk-im-context-simple";
    StartEngine();
    ASSERT_TRUE(WaitForOutput("ready")) << Output();
    ASSERT_TRUE(WaitForPixel(350, 180, 0xFFFFFF));
    s_session->Run("xdotool mousemove 250 130 click 1");
    ASSERT_TRUE(WaitForFocus("Typing Test"));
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

// The input method is the tests' probe (GTK's simple one that writes down each place it is given): while a
// dead key composes, the place is the composition's, in the window's coordinates, inside the field and
// below the line's top; composing further along the line moves it right.
TEST_F(GtkInputMethodTest, TheInputMethodHearsWhereTheCandidateWindowGoes)
{
    std::ofstream(m_folder + "/immodules.cache") << "\"" << QV_IM_PROBE << "\"\n\"qv-probe\" \"Test probe\" \"gtk30\" \"\" \"\"\n";
    m_environment = "GTK_IM_MODULE_FILE='" + m_folder + "/immodules.cache' GTK_IM_MODULE=qv-probe QV_IM_PROBE_FILE='" +
                    m_folder + "/places.txt'";
    StartEngine();
    ASSERT_TRUE(WaitForOutput("ready")) << Output();
    ASSERT_TRUE(WaitForPixel(350, 180, 0xFFFFFF));
    s_session->Run("xdotool mousemove 250 130 click 1");
    ASSERT_TRUE(WaitForFocus("Typing Test"));

    // The last place written once there are more than the count, or false when none comes.
    auto t_next_place = [&](size_t p_count, int &r_x, int &r_y) {
        auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < t_end)
        {
            std::ifstream t_in(m_folder + "/places.txt");
            std::vector<std::string> t_lines;
            for (std::string t_line; std::getline(t_in, t_line);)
                t_lines.push_back(t_line);
            int t_width = 0, t_height = 0;
            if (t_lines.size() > p_count &&
                std::sscanf(t_lines.back().c_str(), "%d,%d,%d,%d", &r_x, &r_y, &t_width, &t_height) == 4)
                return t_lines.size();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return size_t(0);
    };
    Keys("x dead_acute");
    int t_x = 0, t_y = 0;
    size_t t_count = t_next_place(0, t_x, t_y);
    ASSERT_GT(t_count, 0u) << "the input method was given no place";
    // The field lies at (10, 10) to (290, 50) of the window; its 24-point line is below its top.
    EXPECT_GT(t_x, 10);
    EXPECT_LT(t_x, 100);
    EXPECT_GT(t_y, 30);
    EXPECT_LE(t_y, 60);
    Keys("e x x x x x dead_acute");
    int t_later_x = 0, t_later_y = 0;
    ASSERT_GT(t_next_place(t_count, t_later_x, t_later_y), t_count);
    EXPECT_GT(t_later_x, t_x + 30);
    EXPECT_EQ(t_later_y, t_y);
    // The probe composes as the simple input method does.
    Keys("a exclam");
    EXPECT_TRUE(WaitForOutput("text: x\xc3\xa9xxxxx\xc3\xa1")) << Output();
}

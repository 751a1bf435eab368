// What a field draws, against where hit testing places its text, with fixed metrics (every character 6
// pixels wide at size 12): a line that mixes directions is drawn piece by piece in visual order, each piece
// in its own direction, and an image inside the text is drawn at its place on the line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/drawing/recording_context.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/text/field.h"
#include "engine/text/field_hit_test.h"
#include "tests/engine/commands/script_fixture.h"
#include "tests/support/fixed_font_provider.h"

namespace
{

class FieldDrawingTest : public ScriptTest
{
  protected:
    void TearDown() override
    {
        if (!m_file.empty())
            std::filesystem::remove(m_file);
        ScriptTest::TearDown();
    }

    // Runs the lines in a new stack that holds field "f" (size 12, 300 by 100) and an image "pic" of 30 by 20
    // red pixels, then draws the field.
    void DrawAfter(const std::string &p_lines)
    {
        m_file = std::filesystem::temp_directory_path() / ("field_drawing_" + std::to_string(getpid()) + ".sov");
        std::ofstream(m_file) << "script \"Drawn\"\n"
                                 "on test\n"
                                 "  go to stack \"Drawn\"\n"
                                 "  create image \"pic\"\n"
                                 "  set the rect of image \"pic\" to 0, 0, 30, 20\n"
                                 "  put empty into tPixels\n"
                                 "  repeat 600 times\n"
                                 "    put numToByte(255) & numToByte(255) & numToByte(0) & numToByte(0) after tPixels\n"
                                 "  end repeat\n"
                                 "  set the imageData of image \"pic\" to tPixels\n"
                                 "  create field \"f\"\n"
                                 "  set the textSize of field \"f\" to 12\n"
                                 "  set the fixedLineHeight of field \"f\" to false\n"
                                 "  set the rect of field \"f\" to 0, 0, 300, 100\n"
                              << p_lines << "end test\n";
        ZVStack *t_stack = nullptr;
        ASSERT_NE(RunStackFile(m_file.string(), t_stack), kZVExecStatusError);
        ASSERT_NE(t_stack, nullptr);
        m_field = ZVFieldCast(ZVStackFindObjectByName(t_stack, kZVChunkTypeField, ZVNAME("f")));
        ASSERT_NE(m_field, nullptr);
        m_field->Draw(&m_context, m_field->GetRect(), true, false);
    }

    // The recorded calls of a kind, in order.
    std::vector<std::string> Calls(const char *p_kind) const
    {
        std::vector<std::string> t_calls;
        for (const std::string &t_call : m_context.GetCalls())
            if (t_call.rfind(p_kind, 0) == 0)
                t_calls.push_back(t_call);
        return t_calls;
    }

    int32_t XOfIndex(int32_t p_index)
    {
        int32_t t_x = -1, t_y, t_height;
        EXPECT_TRUE(ZVFieldGetPointOfIndex(m_field, p_index, t_x, t_y, t_height));
        return t_x;
    }
    // The top of the index's line on the card.
    int32_t TopOfIndex(int32_t p_index)
    {
        int32_t t_x, t_y = -1, t_height;
        EXPECT_TRUE(ZVFieldGetPointOfIndex(m_field, p_index, t_x, t_y, t_height));
        return t_y;
    }

    ZVSeamScope<ZVFontProvider> m_fixed{g_zv_font_provider, fixed_fonts::kProvider};
    std::filesystem::path m_file;
    ZVField *m_field = nullptr;
    ZVRecordingContext m_context;
};

struct DrawnText
{
    int x = 0, y = 0;
    std::string text;
    bool rtl = false;
};

DrawnText Parse(const std::string &p_call)
{
    DrawnText t_drawn;
    size_t t_open = p_call.find('"'), t_close = p_call.rfind('"');
    EXPECT_EQ(sscanf(p_call.c_str(), "DrawText %d,%d", &t_drawn.x, &t_drawn.y), 2) << p_call;
    if (t_open != std::string::npos && t_close > t_open)
        t_drawn.text = p_call.substr(t_open + 1, t_close - t_open - 1);
    t_drawn.rtl = p_call.size() >= 4 && p_call.compare(p_call.size() - 4, 4, " rtl") == 0;
    return t_drawn;
}

} // namespace

TEST_F(FieldDrawingTest, AMixedLineIsDrawnInVisualOrder)
{
    // "ab אבג cd": the Hebrew word is drawn right to left between the Latin words, where hit testing has
    // its letters (its logical start, index 3, at its right edge).
    DrawAfter("  put \"ab \" & numToCodepoint(0x5D0) & numToCodepoint(0x5D1) & numToCodepoint(0x5D2) & \" cd\" "
              "into field \"f\"\n");
    std::vector<std::string> t_calls = Calls("DrawText");
    ASSERT_EQ(t_calls.size(), 3u) << ::testing::PrintToString(m_context.GetCalls());
    DrawnText t_first = Parse(t_calls[0]), t_hebrew = Parse(t_calls[1]), t_last = Parse(t_calls[2]);
    EXPECT_EQ(t_first.text, "ab ");
    EXPECT_FALSE(t_first.rtl);
    EXPECT_EQ(t_first.x, XOfIndex(0));
    EXPECT_TRUE(t_hebrew.rtl);
    EXPECT_EQ(t_hebrew.x, XOfIndex(0) + 18);
    EXPECT_EQ(t_hebrew.x + 18, XOfIndex(3));
    EXPECT_EQ(t_last.text, " cd");
    EXPECT_FALSE(t_last.rtl);
    EXPECT_EQ(t_last.x, XOfIndex(6));
    // On the baseline of the line hit testing gives: the pixel row above its ascent, 9 below its top.
    EXPECT_EQ(t_first.y, TopOfIndex(0) + 8);
    EXPECT_EQ(t_first.y, t_hebrew.y);
    EXPECT_EQ(t_first.y, t_last.y);
}

TEST_F(FieldDrawingTest, ParagraphsAreDrawnWhereTheirLinesStand)
{
    // A hidden paragraph shows nothing; one with space above and a left indent is drawn below and right of
    // it, where its characters are hit.
    DrawAfter("  put \"ab\" & return & \"cd\" & return & \"ef\" into field \"f\"\n"
              "  set the hidden of line 2 of field \"f\" to true\n"
              "  set the spaceAbove of line 3 of field \"f\" to 10\n"
              "  set the leftIndent of line 3 of field \"f\" to 7\n");
    std::vector<std::string> t_calls = Calls("DrawText");
    ASSERT_EQ(t_calls.size(), 2u) << ::testing::PrintToString(m_context.GetCalls());
    DrawnText t_first = Parse(t_calls[0]), t_third = Parse(t_calls[1]);
    EXPECT_EQ(t_first.text, "ab");
    EXPECT_EQ(t_third.text, "ef");
    EXPECT_EQ(t_third.x, XOfIndex(6));
    EXPECT_EQ(t_third.x, XOfIndex(0) + 7);
    EXPECT_EQ(t_third.y, TopOfIndex(6) + 8);
    EXPECT_EQ(TopOfIndex(6), TopOfIndex(0) + 12 + 10);
}

TEST_F(FieldDrawingTest, FixedRowsShareOneBaselineSetByTheDeepestDescentOfTheField)
{
    // Rows of 16: the first one's top is 4 below the field's (border 2, margin 8, less 6), and every
    // baseline a pixel above the row's ascent, 16 less the deepest descent of any line: 6 here, where the
    // second line holds text of size 24, so 9 below each row's top (12 with size 12 alone, as the paragraph
    // drawing tests show).
    DrawAfter("  set the fixedLineHeight of field \"f\" to true\n"
              "  set the textHeight of field \"f\" to 16\n"
              "  put \"ab\" & return & \"cd\" into field \"f\"\n"
              "  set the textSize of line 2 of field \"f\" to 24\n");
    std::vector<std::string> t_calls = Calls("DrawText");
    ASSERT_EQ(t_calls.size(), 2u) << ::testing::PrintToString(m_context.GetCalls());
    EXPECT_EQ(TopOfIndex(0), 4);
    EXPECT_EQ(TopOfIndex(3), 20);
    EXPECT_EQ(Parse(t_calls[0]).y, 4 + 9);
    EXPECT_EQ(Parse(t_calls[1]).y, 20 + 9);
}

TEST_F(FieldDrawingTest, AnImageInTheTextIsDrawnOnItsLine)
{
    DrawAfter("  set the htmlText of field \"f\" to \"<p>ab<img src=\" & quote & \"pic\" & quote & \">cd</p>\"\n");
    std::vector<std::string> t_images = Calls("DrawImage");
    ASSERT_EQ(t_images.size(), 1u) << ::testing::PrintToString(m_context.GetCalls());
    int t_width = 0, t_height = 0, x = 0, y = 0;
    ASSERT_EQ(sscanf(t_images[0].c_str(), "DrawImage %dx%d from 0,0 size %*d,%*d at %d,%d", &t_width, &t_height, &x, &y),
              4)
        << t_images[0];
    EXPECT_EQ(t_width, 30);
    EXPECT_EQ(t_height, 20);
    // Where its character stands, its bottom on the text's baseline; the text after it follows it.
    EXPECT_EQ(x, XOfIndex(2));
    std::vector<std::string> t_texts = Calls("DrawText");
    ASSERT_EQ(t_texts.size(), 2u) << ::testing::PrintToString(m_context.GetCalls());
    DrawnText t_before = Parse(t_texts[0]), t_after = Parse(t_texts[1]);
    EXPECT_EQ(t_before.text, "ab");
    EXPECT_EQ(t_after.text, "cd");
    EXPECT_EQ(t_after.x, x + 30);
    EXPECT_EQ(y + 20, t_before.y);
}

TEST_F(FieldDrawingTest, AnImageFromAFileIsDrawnOnItsLine)
{
    // The picture of image "pic" written to a file and named by its path: drawn as the control would be,
    // at the place of its character.
    std::string t_png = (std::filesystem::temp_directory_path() / ("field_drawing_" + std::to_string(getpid()) + ".png")).string();
    DrawAfter("  export image \"pic\" to file \"" + t_png + "\" as png\n"
              "  put \"abcd\" into field \"f\"\n"
              "  set the imageSource of char 3 of field \"f\" to \"" + t_png + "\"\n");
    std::filesystem::remove(t_png);
    std::vector<std::string> t_images = Calls("DrawImage");
    ASSERT_EQ(t_images.size(), 1u) << ::testing::PrintToString(m_context.GetCalls());
    int t_width = 0, t_height = 0, x = 0, y = 0;
    ASSERT_EQ(sscanf(t_images[0].c_str(), "DrawImage %dx%d from 0,0 size %*d,%*d at %d,%d", &t_width, &t_height, &x, &y),
              4)
        << t_images[0];
    EXPECT_EQ(t_width, 30);
    EXPECT_EQ(t_height, 20);
    EXPECT_EQ(x, XOfIndex(2));
    EXPECT_EQ(Parse(Calls("DrawText").back()).x, x + 30);
}

// What a field's paragraphs draw besides their text, read back from the pixels: the selection hilite (over
// wrapped lines and across paragraphs, full rows in lists), the found-text box, the input method's
// underline, run decorations, link colours, paragraph backgrounds, borders and grid lines. Fixed metrics
// (every character 6 pixels wide at size 12, ascent 9, descent 3) and a fixed line height of 16 put every
// character at a known place: the field at 0,0 has margins 8 and a border of 2, so text starts at x 8 and
// line n's top is at 4 + 16 (n - 1); its baseline lies 12 below the top, a pixel above its ascent (the
// height less the descent), where showLines rules it. Checks read rows and columns that glyphs do not reach
// (a line's top rows, the gaps between words).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/drawing/graphics_context.h"
#include "engine/drawing/recording_context.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/text/field.h"
#include "engine/text/field_composition.h"
#include "tests/engine/commands/script_fixture.h"
#include "tests/engine/text/field_canvas.h"
#include "tests/support/fixed_font_provider.h"

namespace
{

constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kBlue = 0xFF0000FF, kRed = 0xFFFF0000,
                   kYellow = 0xFFFFFF00, kGreen = 0xFF00FF00, kGrey = 0xFF808080;

// The top of line n (1 for the first) and the x of character i of a line that starts at the text's left.
constexpr int LineTop(int n)
{
    return 4 + 16 * (n - 1);
}
constexpr int CharX(int i)
{
    return 8 + 6 * i;
}

class ParagraphDrawingTest : public ScriptTest
{
  protected:
    void TearDown() override
    {
        m_canvas.Release();
        if (!m_file.empty())
            std::filesystem::remove(m_file);
        ScriptTest::TearDown();
    }

    // A stack with field "f" (90 by 100, white with black text, a blue hilite and a red border colour) holding
    // "aaaa bbbb cccc" (wrapped after "bbbb ") and "dd", then the lines given.
    void Make(const std::string &p_lines)
    {
        m_file = std::filesystem::temp_directory_path() / ("paragraph_drawing_" + std::to_string(getpid()) + ".sov");
        std::ofstream(m_file) << "script \"Painted\"\n"
                                 "on test\n"
                                 "  go to stack \"Painted\"\n"
                                 "  create field \"f\"\n"
                                 "  set the textSize of field \"f\" to 12\n"
                                 "  set the fixedLineHeight of field \"f\" to true\n"
                                 "  set the textHeight of field \"f\" to 16\n"
                                 "  set the rect of field \"f\" to 0, 0, 90, 100\n"
                                 "  set the opaque of field \"f\" to true\n"
                                 "  set the backColor of field \"f\" to \"255,255,255\"\n"
                                 "  set the foreColor of field \"f\" to \"0,0,0\"\n"
                                 "  set the hiliteColor of field \"f\" to \"0,0,255\"\n"
                                 "  set the borderColor of field \"f\" to \"255,0,0\"\n"
                                 "  put \"aaaa bbbb cccc\" & return & \"dd\" into field \"f\"\n"
                              << p_lines << "end test\n";
        ZVStack *t_stack = nullptr;
        ASSERT_NE(RunStackFile(m_file.string(), t_stack), kZVExecStatusError);
        ASSERT_NE(t_stack, nullptr);
        m_field = ZVFieldCast(ZVStackFindObjectByName(t_stack, kZVChunkTypeField, ZVNAME("f")));
        ASSERT_NE(m_field, nullptr);
    }

    void Render() { ASSERT_TRUE(m_canvas.Render(m_field)); }

    uint32_t At(int x, int y) const { return m_canvas.At(x, y); }

    // The pixels of a row from x to x + count, as one colour when they all agree, else 0.
    uint32_t Row(int x, int y, int count) const
    {
        uint32_t t_first = At(x, y);
        for (int i = 1; i < count; i++)
            if (At(x + i, y) != t_first)
                return 0;
        return t_first;
    }

    ZVSeamScope<ZVFontProvider> m_fixed{g_zv_font_provider, fixed_fonts::kProvider};
    std::filesystem::path m_file;
    ZVField *m_field = nullptr;
    ZVFieldCanvas m_canvas;
};

} // namespace

TEST_F(ParagraphDrawingTest, ASelectionHilitesItsCharactersAndTheLinesItCrosses)
{
    // From "a" 3 of the first line through "d" 1 of the second paragraph: the first line from its character
    // to the hilite's right edge (the text's right, 82), the wrapped line and the separator across, the
    // second paragraph's first character only.
    Make("  select char 4 to 17 of field \"f\"\n");
    Render();
    struct Case
    {
        const char *what;
        int x, y;
        uint32_t colour;
    } const kCases[] = {
        {"before the selection", CharX(3) - 3, LineTop(1) + 1, kWhite},
        {"its first character", CharX(3) + 1, LineTop(1) + 1, kBlue},
        {"the space after aaaa", CharX(4) + 3, LineTop(1) + 8, kBlue},
        {"right of the first line's text", 80, LineTop(1) + 8, kBlue},
        {"left of the wrapped line", 8, LineTop(2) + 1, kBlue},
        {"right of the wrapped line", 80, LineTop(2) + 8, kBlue},
        {"the second paragraph's first character", CharX(0) + 1, LineTop(3) + 1, kBlue},
        {"after the selection", CharX(2) + 2, LineTop(3) + 1, kWhite},
        {"outside the text's width", 85, LineTop(2) + 8, kWhite},
    };
    for (const Case &t_case : kCases)
        EXPECT_EQ(At(t_case.x, t_case.y), t_case.colour) << t_case.what;
}

TEST_F(ParagraphDrawingTest, SelectedTextIsDrawnInTheBackColourClippedToTheSelection)
{
    // From "bbbb" inside the run "aaaa bbbb " to the second paragraph: the run's text is drawn three times,
    // clipped before, after and to the selection (to the line's end, 68), the last in the back colour; a run
    // with its own text colour keeps it.
    Make("  set the backColor of field \"f\" to \"250,250,250\"\n"
         "  set the textColor of line 2 of field \"f\" to \"255,0,0\"\n"
         "  select char 6 to 17 of field \"f\"\n");
    ZVRecordingContext t_context;
    m_field->Draw(&t_context, m_field->GetRect(), true, false);
    const std::vector<std::string> &t_calls = t_context.GetCalls();
    auto t_colour_of_text_clipped_to = [&](const std::string &p_clip) {
        auto t_clip = std::find(t_calls.begin(), t_calls.end(), "ClipToRect " + p_clip);
        if (t_clip == t_calls.end())
            return std::string("no clip to ") + p_clip;
        std::string t_colour = "none";
        for (auto t_call = t_clip; t_call != t_calls.end() && t_call->rfind("DrawText", 0) != 0; ++t_call)
            if (t_call->rfind("SetForeground", 0) == 0)
                t_colour = *t_call;
        return t_colour;
    };
    EXPECT_EQ(t_colour_of_text_clipped_to("38,4,30,16"), "SetForeground 250,250,250");
    EXPECT_EQ(t_colour_of_text_clipped_to("8,36,12,16"), "SetForeground 255,0,0");
    // The part before the selection keeps the text colour.
    EXPECT_EQ(t_colour_of_text_clipped_to("7,4,31,16"), "none");
}

TEST_F(ParagraphDrawingTest, ASelectionInsideALineHilitesOnlyItsCharacters)
{
    // "bbbb" of the first line: from x 38 to 62, neither the spaces round it nor the next line.
    Make("  select char 6 to 9 of field \"f\"\n");
    Render();
    EXPECT_EQ(Row(CharX(5), LineTop(1) + 1, 24), kBlue);
    EXPECT_EQ(At(CharX(5) - 1, LineTop(1) + 1), kWhite);
    // x 62 carries the caret at the selection's active end; the space goes on unhilited after it.
    EXPECT_EQ(At(CharX(9) + 1, LineTop(1) + 1), kWhite);
    EXPECT_EQ(Row(8, LineTop(2) + 1, 70), kWhite);
}

TEST_F(ParagraphDrawingTest, AListHilitesWholeRowsAndItsLabelTakesTheBackColour)
{
    // A hilited list line spans the field's content (inside the border on either side) and stops there,
    // though the scroll view reaches 4 pixels further; its disc label, drawn left of the text, stays in the
    // list's text colour in an unhilited row.
    Make("  set the listBehavior of field \"f\" to true\n"
         "  put \"one\" & return & \"two\" & return & \"six\" into field \"f\"\n"
         "  set the hilitedLines of field \"f\" to 2\n");
    Render();
    EXPECT_EQ(Row(3, LineTop(2) + 1, 85), kBlue);
    EXPECT_EQ(Row(3, LineTop(1) + 1, 85), kWhite);
    EXPECT_EQ(Row(3, LineTop(3) + 1, 85), kWhite);
    // The canvas is left clear beyond the field's right edge.
    for (int x = 90; x < 100; x++)
        EXPECT_EQ(At(x, LineTop(2) + 1), 0u) << "beyond the field's right edge at x " << x;
}

TEST_F(ParagraphDrawingTest, AThreeDHiliteRaisesTheHilitedRow)
{
    // A bevel as wide as the field's border round the row: the top colour above, the bottom colour below.
    Make("  set the listBehavior of field \"f\" to true\n"
         "  set the threeDHilite of field \"f\" to true\n"
         "  set the topColor of field \"f\" to \"0,255,255\"\n"
         "  set the bottomColor of field \"f\" to \"255,0,255\"\n"
         "  put \"one\" & return & \"two\" into field \"f\"\n"
         "  set the hilitedLines of field \"f\" to 2\n");
    Render();
    EXPECT_EQ(Row(10, LineTop(2), 60), 0xFF00FFFFu);
    EXPECT_EQ(Row(10, LineTop(2) + 1, 60), 0xFF00FFFFu);
    EXPECT_EQ(Row(10, LineTop(2) + 15, 60), 0xFFFF00FFu);
    EXPECT_EQ(Row(60, LineTop(2) + 7, 20), kBlue);
}

TEST_F(ParagraphDrawingTest, TheFoundBoxIsOpenWhereTheFoundTextGoesOn)
{
    // "bbbb cccc" runs from the first line onto the wrapped one: the first line's box has its left edge at
    // "b" and no right edge; the second has its right edge after "cccc" and no left edge.
    Make("  set the foreColor of field \"f\" to \"0,255,0\"\n"
         "  find string \"bbbb cccc\" in field \"f\"\n");
    ASSERT_TRUE(m_field->HasFoundText());
    ASSERT_EQ(m_field->GetFoundStart(), 5);
    Render();
    int t_top1 = LineTop(1), t_top2 = LineTop(2);
    EXPECT_EQ(Row(CharX(5), t_top1, 30), kGreen) << "top edge of the first part";
    EXPECT_EQ(Row(CharX(5), t_top1 + 15, 30), kGreen) << "bottom edge of the first part";
    EXPECT_EQ(At(CharX(5), t_top1 + 2), kGreen) << "left edge where it starts";
    EXPECT_EQ(At(CharX(10) - 1, t_top1 + 2), kWhite) << "no right edge where it goes on";
    EXPECT_EQ(Row(CharX(0), t_top2, 24), kGreen) << "top edge of the second part";
    EXPECT_EQ(At(CharX(0), t_top2 + 2), kWhite) << "no left edge where it came from";
    EXPECT_EQ(At(CharX(4) - 1, t_top2 + 2), kGreen) << "right edge where it ends";
    EXPECT_EQ(At(CharX(4) + 2, t_top2), kWhite) << "nothing past its end";
}

TEST_F(ParagraphDrawingTest, TheCompositionIsUnderlinedAndItsClauseThicker)
{
    Make("");
    // "dd" and the second "b" ... composing "bbbb" (5 to 9), the clause its middle two characters.
    ZVFieldSetComposition(m_field, {5, 9, 1, 3});
    Render();
    int t_bottom = LineTop(1) + 15;
    EXPECT_EQ(At(CharX(5) + 1, t_bottom), kBlack);
    EXPECT_EQ(At(CharX(5) + 1, t_bottom - 1), kWhite);
    EXPECT_EQ(Row(CharX(6), t_bottom, 12), kGrey);
    EXPECT_EQ(Row(CharX(6), t_bottom - 1, 12), kGrey);
    EXPECT_EQ(At(CharX(8) + 1, t_bottom), kBlack);
    EXPECT_EQ(At(CharX(9) + 1, t_bottom), kWhite);
    // It ends with the field that had it.
    ZVFieldComposition t_composition;
    EXPECT_TRUE(ZVFieldGetComposition(m_field, t_composition));
    ZVFieldClearComposition(m_field);
    EXPECT_FALSE(ZVFieldGetComposition(m_field, t_composition));
    Render();
    EXPECT_EQ(At(CharX(5) + 1, t_bottom), kWhite);
}

TEST_F(ParagraphDrawingTest, RunDecorationsStandWhereTheStyleSays)
{
    // Thickness 1 (the ascent 9 by a sixteenth, rounded up): underline one below the baseline, strikeout
    // half the average width (3) above it, a box one pixel round the text's ascent and descent in the border
    // colour.
    Make("  set the textStyle of char 1 to 4 of field \"f\" to \"underline\"\n"
         "  set the textStyle of char 6 to 9 of field \"f\" to \"strikeout\"\n"
         "  set the textStyle of char 1 to 2 of line 2 of field \"f\" to \"box\"\n");
    Render();
    int t_baseline1 = LineTop(1) + 12, t_baseline3 = LineTop(3) + 12;
    EXPECT_EQ(Row(CharX(0), t_baseline1 + 1, 24), kBlack) << "underline";
    EXPECT_EQ(At(CharX(4) + 2, t_baseline1 + 1), kWhite) << "underline stops with its run";
    EXPECT_EQ(At(CharX(5) + 3, t_baseline1 - 3), kBlack) << "strikeout";
    EXPECT_EQ(At(CharX(4) + 3, t_baseline1 - 3), kWhite) << "strikeout stops with its run";
    EXPECT_EQ(Row(CharX(0) - 1, t_baseline3 - 9, 14), kRed) << "box top";
    EXPECT_EQ(Row(CharX(0) - 1, t_baseline3 + 2, 14), kRed) << "box bottom";
    EXPECT_EQ(At(CharX(0) - 1, t_baseline3 - 4), kRed) << "box left";
    EXPECT_EQ(At(CharX(2), t_baseline3 - 4), kRed) << "box right";
}

TEST_F(ParagraphDrawingTest, FlaggedTextIsUnderlinedInRedDashes)
{
    // Two flagged runs side by side (one of them in its own colour) share one line: 2 high under the baseline,
    // 3 on and 2 off from the first flagged character to the end of the last.
    Make("  set the flagged of char 1 to 2 of field \"f\" to true\n"
         "  set the flagged of char 3 to 4 of field \"f\" to true\n"
         "  set the textColor of char 3 to 4 of field \"f\" to \"0,0,255\"\n");
    Render();
    int t_baseline = LineTop(1) + 12;
    for (int t_row : {t_baseline + 1, t_baseline + 2})
    {
        EXPECT_EQ(Row(CharX(0), t_row, 3), kRed) << t_row;
        EXPECT_EQ(Row(CharX(0) + 3, t_row, 2), kWhite) << t_row;
        EXPECT_EQ(Row(CharX(0) + 5, t_row, 3), kRed) << "on over the run boundary " << t_row;
        EXPECT_EQ(Row(CharX(0) + 20, t_row, 3), kRed) << t_row;
        EXPECT_EQ(At(CharX(4) + 1, t_row), kWhite) << "not past the flagged text " << t_row;
    }
    EXPECT_EQ(Row(CharX(0), t_baseline + 3, 24), kWhite);
}

TEST_F(ParagraphDrawingTest, LinksTakeTheStackLinkColourAndUnderline)
{
    // The threeDBox beside it: a one-pixel bevel round the same rectangle as the box, in the top and
    // bottom colours.
    Make("  set the linkColor of this stack to \"255,0,0\"\n"
         "  set the underlineLinks of this stack to true\n"
         "  set the topColor of field \"f\" to \"0,255,255\"\n"
         "  set the bottomColor of field \"f\" to \"255,0,255\"\n"
         "  set the textStyle of char 1 to 4 of field \"f\" to \"link\"\n"
         "  set the textStyle of char 6 to 9 of field \"f\" to \"threedbox\"\n");
    Render();
    int t_baseline = LineTop(1) + 12;
    EXPECT_EQ(Row(CharX(0), t_baseline + 1, 24), kRed);
    EXPECT_EQ(At(CharX(5) - 1, t_baseline - 4), 0xFF00FFFFu) << "the bevel's left side";
    EXPECT_EQ(At(CharX(9), t_baseline - 4), 0xFFFF00FFu) << "the bevel's right side";
}

TEST_F(ParagraphDrawingTest, WithoutUnderlineLinksALinkIsOnlyColoured)
{
    Make("  set the linkColor of this stack to \"255,0,0\"\n"
         "  set the underlineLinks of this stack to false\n"
         "  set the textStyle of char 1 to 4 of field \"f\" to \"link\"\n");
    Render();
    EXPECT_EQ(Row(CharX(0), LineTop(1) + 14, 24), kWhite);
}

TEST_F(ParagraphDrawingTest, ParagraphBackgroundsBordersAndGridLines)
{
    // The second paragraph: yellow behind, a 2-pixel border in its own colour round it (so its text moves
    // 2 right and its line 2 down).
    Make("  set the backgroundColor of line 2 of field \"f\" to \"255,255,0\"\n"
         "  set the borderWidth of line 2 of field \"f\" to 2\n"
         "  set the borderColor of line 2 of field \"f\" to \"0,255,0\"\n");
    Render();
    int t_top = LineTop(3);
    EXPECT_EQ(Row(8, t_top, 74), kGreen) << "top band";
    EXPECT_EQ(Row(8, t_top + 1, 74), kGreen) << "top band";
    EXPECT_EQ(Row(10, t_top + 2, 70), kYellow) << "inside, above the text";
    EXPECT_EQ(At(8, t_top + 8), kGreen) << "left band";
    EXPECT_EQ(At(81, t_top + 8), kGreen) << "right band";
    EXPECT_EQ(Row(8, t_top + 18, 74), kGreen) << "bottom band";
    EXPECT_NE(At(8, LineTop(2) + 8), kGreen) << "the first paragraph has no border";
}

TEST_F(ParagraphDrawingTest, ASharedGridLineSpansBothParagraphsFrames)
{
    // Both paragraphs set hGrid themselves and meet with no space between: the second draws the one line
    // they share, across the first paragraph's wider frame as well as its own indented one.
    Make("  set the hGrid of line 1 of field \"f\" to true\n"
         "  set the hGrid of line 2 of field \"f\" to true\n"
         "  set the leftIndent of line 2 of field \"f\" to 20\n");
    Render();
    int t_shared = LineTop(3);
    EXPECT_EQ(Row(8, t_shared, 74), kRed) << "the shared line, from the first paragraph's left";
    EXPECT_EQ(Row(8, t_shared + 1, 20), kWhite) << "one pixel high";
    EXPECT_EQ(Row(8, LineTop(1), 74), kRed) << "the first paragraph's own top line";
}

TEST_F(ParagraphDrawingTest, ACellsTextStaysInsideItsColumn)
{
    // Columns 30 wide, their lines at 37 and 67; with the grid each cell's text stands 5 pixels (the cell
    // padding) right of its column's start: the first cell's from 13, the second's from 43. The first
    // cell's "wwwwwwwwww" (60 pixels) is cut 5 pixels short of its column's end, at 33.
    Make("  set the vGrid of field \"f\" to true\n"
         "  set the tabStops of field \"f\" to 30\n"
         "  put \"wwwwwwwwww\" & tab & \"x\" & return & \"abc\" into field \"f\"\n"
         "  set the textStyle of word 1 of line 2 of field \"f\" to \"box\"\n");
    Render();
    auto t_inked = [&](int p_line, int p_left, int p_right) {
        int t_count = 0;
        for (int y = LineTop(p_line); y < LineTop(p_line + 1); y++)
            for (int x = p_left; x < p_right; x++)
                t_count += At(x, y) != kWhite;
        return t_count;
    };
    EXPECT_GT(t_inked(1, 13, 33), 0) << "the first cell's text";
    EXPECT_EQ(t_inked(1, 33, 37), 0) << "the first cell's padding";
    EXPECT_EQ(t_inked(1, 38, 43), 0) << "the second cell's padding";
    EXPECT_GT(t_inked(1, 43, 50), 0) << "the second cell's text";
    EXPECT_EQ(t_inked(1, 53, 67), 0) << "the overflow of the first cell";
    EXPECT_EQ(At(67, LineTop(1) + 8), kRed) << "the second column's line";
    // A boxed run in a cell: its box from a pixel left of the text to two right of it.
    EXPECT_EQ(At(12, LineTop(2) + 8), kRed) << "the box's left edge";
    EXPECT_EQ(At(13 + 18 + 1, LineTop(2) + 8), kRed) << "the box's right edge";
    EXPECT_EQ(At(13 + 18 + 2, LineTop(2) + 8), kWhite);
}

TEST_F(ParagraphDrawingTest, ATableOfFixedWidthEndsAtItsLastColumn)
{
    // Stops 30, 60, 60: a table of two columns, its lines at 37 and 67 and none past them; its paragraph's
    // background stops at the last line instead of running on across the field.
    Make("  set the vGrid of field \"f\" to true\n"
         "  set the tabStops of field \"f\" to \"30,60,60\"\n"
         "  put \"ab\" & tab & \"cd\" & return & \"ef\" into field \"f\"\n"
         "  set the backgroundColor of line 1 of field \"f\" to \"255,255,0\"\n");
    Render();
    int y = LineTop(1) + 1;
    EXPECT_EQ(Row(8, y, 29), kYellow) << "the first column";
    EXPECT_EQ(At(37, y), kRed) << "the line between the columns";
    EXPECT_EQ(Row(38, y, 29), kYellow) << "the second column";
    EXPECT_EQ(At(67, y), kRed) << "the table's last line";
    EXPECT_EQ(Row(68, y, 14), kWhite) << "past the table";
}

TEST_F(ParagraphDrawingTest, FieldGridLinesFollowParagraphsAndTabStops)
{
    // Field grid lines: the horizontal ones below each paragraph in the field's border colour, the vertical
    // ones at each default tab stop (every 8 spaces: 48 pixels) less one.
    Make("  set the hGrid of field \"f\" to true\n"
         "  set the vGrid of field \"f\" to true\n"
         "  put \"ab\" & tab & \"cd\" & return & \"ef\" into field \"f\"\n");
    Render();
    EXPECT_EQ(At(8 + 47, 10), kRed) << "the first column's line";
    EXPECT_EQ(At(8 + 46, 10), kWhite);
    EXPECT_EQ(Row(10, LineTop(2), 40), kRed) << "the line below the first paragraph";
    EXPECT_EQ(Row(10, LineTop(2) + 1, 40), kWhite);
    // Below the text the rows go on at the line height and the columns at the stop interval.
    EXPECT_EQ(Row(10, LineTop(4), 40), kRed) << "the first empty row's line";
    EXPECT_EQ(Row(10, LineTop(4) + 1, 40), kWhite);
    EXPECT_EQ(At(8 + 47, LineTop(4) + 8), kRed) << "the column line below the text";
}

TEST_F(ParagraphDrawingTest, ShowLinesRulesEveryBaselineWithDots)
{
    // Rules 13 below each line's top (its ascent, under the baseline), dotted one on, one off, below the text
    // as well.
    Make("  set the showLines of field \"f\" to true\n");
    Render();
    int t_row = LineTop(5) + 13;
    int t_black = 0;
    for (int x = 20; x < 40; x++)
    {
        t_black += At(x, t_row) == kBlack;
        EXPECT_NE(At(x, t_row) == kBlack, At(x + 1, t_row) == kBlack) << "dots alternate at " << x;
    }
    EXPECT_EQ(t_black, 10);
    EXPECT_EQ(Row(20, t_row - 1, 20), kWhite);
}

TEST_F(ParagraphDrawingTest, AListLabelInsideASelectionTakesTheBackColour)
{
    // The label of a paragraph that a selection from the one before covers is drawn in the back colour;
    // outside a selection in the text colour.
    Make("  set the listStyle of line 2 of field \"f\" to \"disc\"\n"
         "  select char 12 to 17 of field \"f\"\n");
    auto t_label_colour = [&]() {
        ZVRecordingContext t_context;
        m_field->Draw(&t_context, m_field->GetRect(), true, false);
        std::string t_colour;
        for (const std::string &t_call : t_context.GetCalls())
        {
            if (t_call.rfind("SetForeground", 0) == 0)
                t_colour = t_call;
            // The label stands at the text's left, the paragraph's text a list indent (48) right of it.
            if (t_call.rfind("DrawText 8," + std::to_string(LineTop(3) + 12), 0) == 0)
                return t_colour;
        }
        return std::string("no label");
    };
    EXPECT_EQ(t_label_colour(), "SetForeground 255,255,255");
    ZVFieldSetSelectionRange(m_field, 1, 1);
    EXPECT_EQ(t_label_colour(), "SetForeground 0,0,0");
}

TEST_F(ParagraphDrawingTest, EveryDecorationIsDrawnInsideTheField)
{
    // The recorded calls of a field with each kind of drawing stay inside its rectangle.
    Make("  set the textStyle of char 1 to 4 of field \"f\" to \"underline,box\"\n"
         "  set the hGrid of field \"f\" to true\n"
         "  set the vGrid of field \"f\" to true\n"
         "  set the borderWidth of line 2 of field \"f\" to 3\n"
         "  select char 2 to 12 of field \"f\"\n"
         "  find string \"cc\" in field \"f\"\n");
    ZVFieldSetComposition(m_field, {1, 8, 0, 3});
    // The focused field's ring lies round it: 2 pixels out, stroked 2 wide, so it reaches 3.
    ZVRectangle r = m_field->GetRect();
    ZVRecordingContext t_context({int16_t(r.x - 3), int16_t(r.y - 3), uint16_t(r.width + 6), uint16_t(r.height + 6)});
    m_field->Draw(&t_context, m_field->GetRect(), true, false);
    EXPECT_TRUE(t_context.GetOutsideClip().empty()) << ::testing::PrintToString(t_context.GetOutsideClip());
    ZVFieldClearComposition(m_field);
}

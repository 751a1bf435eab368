// Points to indices and back on a laid-out paragraph, with fixed metrics: at size 12 every character is 6 pixels wide and every line 12 high. The paragraph
// "aaaa bbbb cccc" at 74 pixels has the lines "aaaa bbbb " [0, 10) and "cccc" [10, 14).
#include "engine/text/paragraph_hit_test.h"
#include "tests/engine/text/fixed_paragraph_fixture.h"

using namespace text_test;

namespace
{

using ParagraphHitTest = FixedParagraphTest;

} // namespace

TEST_F(ParagraphHitTest, AnIndexStandsOnItsLine)
{
    struct Case
    {
        int32_t index;
        float x;
        int32_t top;
    };
    // An index at a wrap belongs to the next line; past the text, the end of the last line.
    const Case t_cases[] = {{0, 0, 0}, {5, 30, 0}, {9, 54, 0}, {10, 0, 12}, {14, 24, 12}, {99, 24, 12}, {-3, 0, 0}};
    for (const Case &c : t_cases)
    {
        float t_x = -1;
        int32_t t_top = -1, t_height = -1;
        ASSERT_TRUE(ZVParagraphGetPointOfIndex(&m_paragraph, &m_paragraph, c.index, 0, t_x, t_top, t_height));
        EXPECT_FLOAT_EQ(t_x, c.x) << c.index;
        EXPECT_EQ(t_top, c.top) << c.index;
        EXPECT_EQ(t_height, 12) << c.index;
    }
    // A fixed line height places the second line lower.
    float t_x;
    int32_t t_top, t_height;
    ASSERT_TRUE(ZVParagraphGetPointOfIndex(&m_paragraph, &m_paragraph, 12, 16, t_x, t_top, t_height));
    EXPECT_EQ(t_top, 16);
    EXPECT_EQ(t_height, 16);
}

TEST_F(ParagraphHitTest, APointGivesTheCharacterUnderIt)
{
    struct Case
    {
        float x;
        int32_t y;
        bool words;
        int32_t index, end;
    };
    const Case t_cases[] = {
        {2, 5, false, 0, 1},     {31, 5, false, 5, 6},    {59, 5, false, 9, 10},
        // Past the text of a line: its end.
        {65, 5, false, 10, 10},  {7, 15, false, 11, 12},  {200, 15, false, 14, 14},
        // Above and below the lines: the first and last line.
        {7, -3, false, 1, 2},    {7, 100, false, 11, 12},
        // Word mode: the word, a single white space, nothing above the paragraph.
        {32, 5, true, 5, 9},     {2, 5, true, 0, 4},      {56, 5, true, 9, 10},
        {7, -3, true, 0, 0},     {20, 20, true, 10, 14},
    };
    for (const Case &c : t_cases)
    {
        int32_t t_index = -1, t_end = -1;
        ASSERT_TRUE(ZVParagraphIndexAtPoint(&m_paragraph, &m_paragraph, c.x, c.y, 0, c.words, t_index, t_end));
        EXPECT_EQ(t_index, c.index) << c.x << "," << c.y << (c.words ? " words" : "");
        EXPECT_EQ(t_end, c.end) << c.x << "," << c.y << (c.words ? " words" : "");
    }
}

TEST_F(ParagraphHitTest, WordModeTakesAWholeLink)
{
    bool t_split = false;
    ZVBlock *t_run = m_paragraph.SplitRunsForRange(2, 7, t_split);
    ASSERT_NE(t_run, nullptr);
    ASSERT_TRUE(t_run->SetTextStyle(kZVTextStyleLink | 0x55));
    m_paragraph.UpdateFonts(m_font);
    ZVParagraphLayout(&m_paragraph, 74);
    int32_t t_index, t_end;
    ASSERT_TRUE(ZVParagraphIndexAtPoint(&m_paragraph, &m_paragraph, 33, 5, 0, true, t_index, t_end));
    EXPECT_EQ(t_index, 2);
    EXPECT_EQ(t_end, 7);
}

TEST_F(ParagraphHitTest, AClickPlacesTheCaretAtTheNearestBoundary)
{
    struct Case
    {
        float x;
        int32_t y;
        int32_t index;
    };
    // Past the end of a wrapped line the caret stays on it, before the space at the break.
    const Case t_cases[] = {{2, 5, 0}, {4, 5, 1}, {-10, 5, 0}, {70, 5, 9}, {200, 15, 14}, {13, 15, 12}};
    for (const Case &c : t_cases)
    {
        int32_t t_index = -1;
        ASSERT_TRUE(ZVParagraphCaretAtPoint(&m_paragraph, &m_paragraph, c.x, c.y, 0, t_index));
        EXPECT_EQ(t_index, c.index) << c.x << "," << c.y;
    }
    // A point and the index it gives come back to each other.
    for (int32_t i = 0; i <= 14; i++)
    {
        float t_x;
        int32_t t_top, t_height, t_back = -1;
        ASSERT_TRUE(ZVParagraphGetPointOfIndex(&m_paragraph, &m_paragraph, i, 0, t_x, t_top, t_height));
        ASSERT_TRUE(ZVParagraphCaretAtPoint(&m_paragraph, &m_paragraph, t_x, t_top + 1, 0, t_back));
        EXPECT_EQ(t_back, i == 10 ? 10 : i) << i;
    }
}

TEST_F(ParagraphHitTest, TheCaretAndARangeCoverTheirLines)
{
    ZVParagraphRect t_rect;
    ASSERT_TRUE(ZVParagraphGetCaretRect(&m_paragraph, &m_paragraph, 12, 0, false, 1, t_rect));
    EXPECT_FLOAT_EQ(t_rect.x, 12);
    EXPECT_EQ(t_rect.y, 13);
    EXPECT_EQ(t_rect.height, 10);
    ASSERT_TRUE(ZVParagraphGetCaretRect(&m_paragraph, &m_paragraph, 2, 0, true, 1, t_rect));
    EXPECT_EQ(t_rect.y, 0);
    EXPECT_EQ(t_rect.height, 11);
    struct Case
    {
        int32_t start, end;
        float left, right;
    };
    // A range over the wrap ends the first line at its text (the space at the break passed over) and
    // starts the second at its left.
    const Case t_cases[] = {{1, 3, 6, 18}, {2, 12, 0, 54}, {11, 14, 6, 24}, {5, 10, 30, 60}};
    for (const Case &c : t_cases)
    {
        float t_left = -1, t_right = -1;
        ASSERT_TRUE(ZVParagraphGetRangeExtent(&m_paragraph, c.start, c.end, t_left, t_right));
        EXPECT_FLOAT_EQ(t_left, c.left) << c.start << "-" << c.end;
        EXPECT_FLOAT_EQ(t_right, c.right) << c.start << "-" << c.end;
    }
}

TEST_F(ParagraphHitTest, AParagraphWithoutLinesAnswersFalse)
{
    ZVParagraph t_unlaid;
    float t_x;
    int32_t t_top, t_height, t_index, t_end;
    EXPECT_FALSE(ZVParagraphGetPointOfIndex(&t_unlaid, &t_unlaid, 0, 0, t_x, t_top, t_height));
    EXPECT_FALSE(ZVParagraphIndexAtPoint(&t_unlaid, &t_unlaid, 0, 0, 0, false, t_index, t_end));
    EXPECT_FALSE(ZVParagraphCaretAtPoint(&t_unlaid, &t_unlaid, 0, 0, 0, t_index));
}

// Mixed directions: "ab אבג cd" (a Hebrew word inside Latin text) shows the Hebrew letters right to left
// between the Latin words: "ab " at 0-18, then ג ב א at 18-36 (א, the first, at the right), then " cd".
TEST_F(ParagraphHitTest, RightToLeftTextInsideALineStandsInVisualOrder)
{
    Lay("ab \u05D0\u05D1\u05D2 cd", 200);
    struct Point
    {
        int32_t index;
        float x;
    };
    // The Hebrew word's logical start is its right edge; its end, like the start of " cd", is at 36.
    const Point t_points[] = {{0, 0}, {2, 12}, {3, 36}, {4, 30}, {5, 24}, {6, 36}, {7, 42}, {9, 54}};
    for (const Point &p : t_points)
    {
        float t_x = -1;
        int32_t t_top, t_height;
        ASSERT_TRUE(ZVParagraphGetPointOfIndex(&m_paragraph, &m_paragraph, p.index, 0, t_x, t_top, t_height));
        EXPECT_FLOAT_EQ(t_x, p.x) << p.index;
    }
    struct Click
    {
        float x;
        int32_t caret, under;
    };
    // The caret goes to the nearest boundary of the letters as they are shown; the character under a point
    // is the one drawn there.
    const Click t_clicks[] = {{10, 2, 1}, {19, 6, 5}, {25, 5, 4}, {31, 4, 3}, {35, 3, 3}, {40, 7, 6}};
    for (const Click &c : t_clicks)
    {
        int32_t t_caret = -1, t_index = -1, t_end = -1;
        ASSERT_TRUE(ZVParagraphCaretAtPoint(&m_paragraph, &m_paragraph, c.x, 5, 0, t_caret));
        EXPECT_EQ(t_caret, c.caret) << c.x;
        ASSERT_TRUE(ZVParagraphIndexAtPoint(&m_paragraph, &m_paragraph, c.x, 5, 0, false, t_index, t_end));
        EXPECT_EQ(t_index, c.under) << c.x;
    }
    // A range covers the places its characters are drawn at.
    struct Range
    {
        int32_t start, end;
        float left, right;
    };
    const Range t_ranges[] = {{3, 6, 18, 36}, {4, 5, 24, 30}, {0, 4, 0, 36}, {5, 8, 18, 48}, {0, 3, 0, 18}};
    for (const Range &r : t_ranges)
    {
        float t_left = -1, t_right = -1;
        ASSERT_TRUE(ZVParagraphGetRangeExtent(&m_paragraph, r.start, r.end, t_left, t_right));
        EXPECT_FLOAT_EQ(t_left, r.left) << r.start << "-" << r.end;
        EXPECT_FLOAT_EQ(t_right, r.right) << r.start << "-" << r.end;
    }
}

TEST_F(ParagraphHitTest, ARightToLeftParagraphOrdersItsRunsFromTheRight)
{
    // "אבג ab": the Latin word keeps its own order at the left of the Hebrew word, the space between them.
    Lay("\u05D0\u05D1\u05D2 ab", 200);
    m_paragraph.SetDirection(1);
    ZVParagraphLayout(&m_paragraph, 200);
    const float t_expected[] = {36, 30, 24, 18, 0, 6, 12};
    for (int32_t i = 0; i <= 6; i++)
    {
        float t_x = -1;
        int32_t t_top, t_height;
        ASSERT_TRUE(ZVParagraphGetPointOfIndex(&m_paragraph, &m_paragraph, i, 0, t_x, t_top, t_height));
        EXPECT_FLOAT_EQ(t_x, t_expected[i]) << i;
    }
    int32_t t_caret = -1;
    ASSERT_TRUE(ZVParagraphCaretAtPoint(&m_paragraph, &m_paragraph, 5, 5, 0, t_caret));
    EXPECT_EQ(t_caret, 5);

    // With the paragraph's own direction left to right, the Latin word follows the Hebrew one on its right.
    m_paragraph.SetDirection(0);
    ZVParagraphLayout(&m_paragraph, 200);
    float t_x;
    int32_t t_top, t_height;
    ASSERT_TRUE(ZVParagraphGetPointOfIndex(&m_paragraph, &m_paragraph, 0, 0, t_x, t_top, t_height));
    EXPECT_FLOAT_EQ(t_x, 18);
    ASSERT_TRUE(ZVParagraphGetPointOfIndex(&m_paragraph, &m_paragraph, 4, 0, t_x, t_top, t_height));
    EXPECT_FLOAT_EQ(t_x, 24);
}

TEST_F(ParagraphHitTest, TheSpaceAtAWrapStaysAtTheLinesFarEnd)
{
    // "אבג דהו" wraps after "אבג ": the space that ends the line takes the paragraph's level, so it stands
    // after the Hebrew word (at 18-24), not before it.
    Lay("\u05D0\u05D1\u05D2 \u05D3\u05D4\u05D5", 30);
    m_paragraph.SetDirection(0);
    ZVParagraphLayout(&m_paragraph, 30);
    float t_x;
    int32_t t_top, t_height;
    ASSERT_TRUE(ZVParagraphGetPointOfIndex(&m_paragraph, &m_paragraph, 0, 0, t_x, t_top, t_height));
    EXPECT_FLOAT_EQ(t_x, 18);
    EXPECT_EQ(t_top, 0);
    ASSERT_TRUE(ZVParagraphGetPointOfIndex(&m_paragraph, &m_paragraph, 3, 0, t_x, t_top, t_height));
    EXPECT_FLOAT_EQ(t_x, 18);
    // The second line is the next word alone.
    ASSERT_TRUE(ZVParagraphGetPointOfIndex(&m_paragraph, &m_paragraph, 4, 0, t_x, t_top, t_height));
    EXPECT_FLOAT_EQ(t_x, 18);
    EXPECT_EQ(t_top, 12);
}

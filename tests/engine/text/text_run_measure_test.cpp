// Measuring, fitting and hit testing of one run, with fixed metrics: at size 12 every character is 6
// pixels wide. The paragraph "aaaa bbbb cccc" is one run.
#include "tests/engine/text/fixed_paragraph_fixture.h"

using namespace text_test;

namespace
{

using TextRunMeasureTest = FixedParagraphTest;

} // namespace

TEST_F(TextRunMeasureTest, ARunFitsUpToItsLastBreakThatFits)
{
    ZVBlock *t_run = m_paragraph.GetRuns();
    struct Case
    {
        float available;
        int32_t from;
        bool after_tab;
        bool to_end;
        int32_t at;
        bool any;
    };
    const Case t_cases[] = {
        // Two words and their spaces fit; the break passes over the space.
        {74, 0, false, false, 10, true},
        // A first word wider than the room is still taken, and nothing fits.
        {20, 0, false, false, 5, false},
        {200, 0, false, true, 14, true},
        {30, 10, false, true, 14, true},
        // After a tab an empty first piece may break: the column can move whole.
        {0, 0, true, false, 0, true},
    };
    // Part of a run: the character after the part decides about its end.
    int32_t t_part_break = -1;
    bool t_part_any = false;
    EXPECT_TRUE(t_run->FitWidth(200, 0, 4, false, t_part_break, t_part_any));
    EXPECT_EQ(t_part_break, 4);
    // Inside a word the part fits but gives no break: the word goes on after it.
    EXPECT_TRUE(t_run->FitWidth(200, 5, 7, false, t_part_break, t_part_any));
    EXPECT_EQ(t_part_break, 5);
    EXPECT_TRUE(t_part_any);
    for (const Case &c : t_cases)
    {
        int32_t t_break = -1;
        bool t_any = !c.any;
        EXPECT_EQ(t_run->FitWidth(c.available, c.from, -1, c.after_tab, t_break, t_any), c.to_end) << c.available;
        EXPECT_EQ(t_break, c.at) << c.available;
        EXPECT_EQ(t_any, c.any) << c.available;
    }
    EXPECT_FLOAT_EQ(t_run->MeasureRange(0, 4), 24);
    // A last tab or line separator takes no room.
    Lay("ab\t", 500);
    EXPECT_FLOAT_EQ(m_paragraph.GetRuns()->MeasureRange(0, 3), 12);
}

TEST_F(TextRunMeasureTest, ARunGivesTheIndexAtAnX)
{
    const ZVBlock *t_run = m_paragraph.GetRuns();
    struct Case
    {
        float x;
        bool snap;
        bool last_on_line;
        int32_t index;
    };
    const Case t_cases[] = {
        {2, true, false, 0},  {5, true, false, 0},  {6, true, false, 1},  {2, false, false, 0},
        {3, false, false, 1}, {59, false, false, 10}, {59, false, true, 9}, {500, true, false, 10},
    };
    for (const Case &c : t_cases)
        EXPECT_EQ(t_run->IndexAtX(c.x, c.snap, c.last_on_line, false, 0, 10), c.index)
            << c.x << (c.snap ? " snap" : "") << (c.last_on_line ? " last" : "");
    // A combining mark has no width: the mark and the letter before it make one position.
    Lay("e\xCC\x81x", 500);
    EXPECT_EQ(m_paragraph.GetRuns()->IndexAtX(7, false, false, false, 0, 3), 2);
}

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

// Hit testing a long run: the index at an x is found by measuring a few prefixes, not every one up to it,
// and lands on the same character boundary as walking them would.
TEST(TextRunHitWorkTest, TheIndexInALongRunIsFoundFromAFewPrefixes)
{
    ZVSeamScope<ZVFontProvider> t_scope{g_zv_font_provider, fixed_fonts::kCountingProvider};
    ZVFont *t_font = nullptr;
    ASSERT_TRUE(ZVFontCreate(ZVNAME("Fixed Test Sans"), 0, 10, t_font));
    // Every character is 5 pixels: x lies before boundary i when it is left of its midpoint with i - 1.
    auto t_hit = [&](uint32_t p_length, float p_x, bool p_snap, uint64_t &r_measured) {
        ZVParagraph t_paragraph;
        ZVAutoRelease<ZVStringRef> t_text(Str(std::string(p_length, 'x').c_str()));
        EXPECT_TRUE(t_paragraph.SetText(t_text.Get()));
        t_paragraph.Open(t_font);
        fixed_fonts::g_measured_units = 0;
        int32_t t_index = t_paragraph.GetRuns()->IndexAtX(p_x, p_snap, false, false, 0, int32_t(p_length));
        r_measured = fixed_fonts::g_measured_units;
        t_paragraph.Close();
        return t_index;
    };
    struct Case
    {
        float x;
        bool snap;
        int32_t index;
    };
    const Case t_cases[] = {
        {-3, false, 0},       {2, false, 0},        {2.5, false, 1},     {1234, false, 247},
        {1237.5, false, 248}, {1239, true, 247},    {1240, true, 248},   {4997, false, 999},
        {4997.5, false, 1000}, {1e6, false, 1000},
    };
    uint64_t t_measured = 0;
    for (const Case &t_case : t_cases)
        EXPECT_EQ(t_hit(1000, t_case.x, t_case.snap, t_measured), t_case.index) << t_case.x;
    // At the far end of the run: twice the run, not four times the work.
    uint64_t t_short = 0, t_long = 0;
    EXPECT_EQ(t_hit(8192, 8192 * 5 - 1, false, t_short), 8192);
    EXPECT_EQ(t_hit(16384, 16384 * 5 - 1, false, t_long), 16384);
    EXPECT_LE(t_short, 40u * 8192);
    EXPECT_LE(t_long, 2 * t_short + 3 * 16384);
    ZVFontRelease(t_font);
}

// Hit testing of a field on its card with fixed metrics: at size 12 every character is 6 pixels wide and,
// with the field's fixed line height, every line is 16 high. The field at 0,0 has margins 8 and a border
// of 2, so text starts at x 8 and its first line's top is at y 4; at 90 pixels wide the first paragraph
// "aaaa bbbb cccc" wraps after "bbbb ".
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/drawing/recording_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/text/field.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_setters.h"
#include "engine/text/field_hit_test.h"
#include "tests/engine/text/fixed_field_fixture.h"

namespace
{

using FieldHitTest = FixedFieldTest;

} // namespace

TEST_F(FieldHitTest, IndicesAndPointsOnTheCard)
{
    struct Case
    {
        int32_t index;
        int32_t x, y;
    };
    // The separator after the first paragraph counts one: "dd" begins at 15.
    const Case t_cases[] = {{0, 8, 4}, {4, 32, 4}, {10, 8, 20}, {14, 32, 20}, {15, 8, 36}, {17, 20, 36}, {99, 20, 36}};
    for (const Case &c : t_cases)
    {
        int32_t t_x = -1, t_y = -1, t_height = -1;
        ASSERT_TRUE(ZVFieldGetPointOfIndex(m_field, c.index, t_x, t_y, t_height)) << c.index;
        EXPECT_EQ(t_x, c.x) << c.index;
        EXPECT_EQ(t_y, c.y) << c.index;
        EXPECT_EQ(t_height, 16) << c.index;
    }
    // Every caret position comes back from the point where it stands.
    for (int32_t i = 0; i <= 17; i++)
    {
        int32_t t_x, t_y, t_height;
        ASSERT_TRUE(ZVFieldGetPointOfIndex(m_field, i, t_x, t_y, t_height));
        ZVFieldHit t_hit;
        ASSERT_TRUE(ZVFieldHitTest(m_field, t_x, t_y + 2, true, false, t_hit)) << i;
        EXPECT_EQ(t_hit.paragraph_start + t_hit.index, i) << i;
    }
}

TEST_F(FieldHitTest, APointGivesItsParagraphAndCharacter)
{
    struct Case
    {
        int32_t x, y;
        bool words;
        uint32_t paragraph;
        int32_t index, end;
    };
    const Case t_cases[] = {
        {15, 38, false, 2, 1, 2}, {40, 6, true, 1, 5, 9}, {9, 22, false, 1, 10, 11},
        // Below the text: the last paragraph; above it: the first.
        {9, 300, false, 2, 0, 1}, {9, -50, false, 1, 0, 1},
    };
    for (const Case &c : t_cases)
    {
        ZVFieldHit t_hit;
        ASSERT_TRUE(ZVFieldHitTest(m_field, c.x, c.y, false, c.words, t_hit));
        EXPECT_EQ(t_hit.paragraph_number, c.paragraph) << c.x << "," << c.y;
        EXPECT_EQ(t_hit.index, c.index) << c.x << "," << c.y;
        EXPECT_EQ(t_hit.end, c.end) << c.x << "," << c.y;
        EXPECT_EQ(t_hit.paragraph_start, c.paragraph == 1 ? 0 : 15);
    }
}

// Drawn text keeps to where hit testing places it: a centred line is drawn as far from its hit-testing x
// as a left-aligned one (its alignment offset is counted once).
TEST_F(FieldHitTest, ACentredLineIsDrawnWhereItsIndicesStand)
{
    ZVParagraph *t_first = m_field->GetCurrentParagraphs();
    ASSERT_NE(t_first, nullptr);
    const int32_t t_centre = 512;
    ASSERT_TRUE(ZVParagraphSetTextAlignProperty(t_first, &t_centre));
    t_first->SetNeedsLayout(true);
    m_field->Recompute();
    ZVRecordingContext t_context;
    m_field->Draw(&t_context, m_field->GetRect(), true, false);
    auto t_drawn_x = [&](const std::string &p_text) {
        std::string t_tail = " \"" + p_text + "\"";
        for (const std::string &t_call : t_context.GetCalls())
        {
            int x = 0, y = 0;
            if (t_call.rfind("DrawText", 0) == 0 && t_call.find(t_tail) != std::string::npos &&
                sscanf(t_call.c_str(), "DrawText %d,%d", &x, &y) == 2)
                return x;
        }
        ADD_FAILURE() << "no DrawText of " << p_text << ": " << ::testing::PrintToString(t_context.GetCalls());
        return -1000;
    };
    int32_t t_centred_x, t_left_x, t_y, t_height;
    ASSERT_TRUE(ZVFieldGetPointOfIndex(m_field, 10, t_centred_x, t_y, t_height));
    ASSERT_TRUE(ZVFieldGetPointOfIndex(m_field, 15, t_left_x, t_y, t_height));
    // "cccc" is 24 wide in 74: 25 from the left.
    EXPECT_EQ(t_centred_x - t_left_x, 25);
    EXPECT_EQ(t_drawn_x("cccc") - t_centred_x, t_drawn_x("dd") - t_left_x);
}

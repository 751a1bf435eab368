// Selecting a field's text by double and triple clicks and by the arrow keys, with fixed metrics: at size
// 12 every character is 6 pixels wide and every line 16 high; text starts at x 8 and the first line's top
// is at y 4. At 90 pixels wide "aaaa bbbb cccc" wraps after "bbbb ", so line 2 is "cccc" (10 to 13) and
// the second paragraph "dd" (15 to 16) is line 3.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/objects/engine_globals.h"
#include "engine/objects/modifier_keys.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/text/field.h"
#include "engine/text/field_selection.h"
#include "foundation/string.h"
#include "tests/engine/text/fixed_field_fixture.h"

namespace
{

constexpr uint32_t kLeft = 0xFF51, kUp = 0xFF52, kRight = 0xFF53, kDown = 0xFF54;

class FieldSelection : public FixedFieldTest
{
  protected:
    void TearDown() override
    {
        ZVEngineGetMouseState() = ZVEngineMouseState{};
        FixedFieldTest::TearDown();
    }

    // A press and release at a point: the double form for the second click of a quick pair, and a plain
    // press with the third-click mark for the third.
    void Click(int32_t p_x, int32_t p_y, int p_nth, uint32_t p_modifiers = 0)
    {
        ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
        t_mouse.modifiers = p_modifiers;
        m_field->MouseMove(p_x, p_y);
        t_mouse.buttons_down |= 1;
        t_mouse.triple_click = p_nth == 3;
        if (p_nth == 2)
            m_field->DoubleDown(1);
        else
            m_field->MouseDown(1);
        t_mouse.buttons_down &= ~1u;
        if (p_nth == 2)
            m_field->DoubleUp(1);
        else
            m_field->MouseUp(1);
        t_mouse.triple_click = false;
        t_mouse.modifiers = 0;
    }
    std::pair<int32_t, int32_t> Selection()
    {
        int32_t t_start = -1, t_end = -1;
        EXPECT_TRUE(ZVFieldGetSelectionRange(m_field, t_start, t_end));
        return {t_start, t_end};
    }
    void Key(uint32_t p_key, bool p_shift)
    {
        ZVEngineGetMouseState().modifiers = p_shift ? kZVModifierShift : 0;
        EXPECT_TRUE(m_field->KeyDown(kZVEmptyString, p_key));
        ZVEngineGetMouseState().modifiers = 0;
    }

};

using Range = std::pair<int32_t, int32_t>;

} // namespace

TEST_F(FieldSelection, ADoubleClickSelectsAWordAndATripleClickALine)
{
    // x 40 lies in "bbbb" (5 to 9).
    Click(40, 10, 1);
    EXPECT_EQ(Selection(), Range(5, 5));
    EXPECT_EQ(ZVFieldRolesGetSelectedField(), m_field);
    Click(40, 10, 2);
    EXPECT_EQ(Selection(), Range(5, 9));
    // The whole paragraph, wrapped lines and its return with it, since another paragraph follows.
    Click(40, 10, 3);
    EXPECT_EQ(Selection(), Range(0, 15));
    // The last paragraph has no return to take.
    Click(10, 40, 3);
    EXPECT_EQ(Selection(), Range(15, 17));
}

TEST_F(FieldSelection, DraggingAfterADoubleClickExtendsByWords)
{
    Click(40, 10, 1);
    ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    t_mouse.buttons_down |= 1;
    ASSERT_TRUE(m_field->DoubleDown(1));
    // Into the middle of "cccc" on line 2: the whole word joins; back to "aaaa": the anchor word stays.
    m_field->MouseMove(20, 22);
    EXPECT_EQ(Selection(), Range(5, 14));
    m_field->MouseMove(10, 6);
    EXPECT_EQ(Selection(), Range(0, 9));
    t_mouse.buttons_down &= ~1u;
    ASSERT_TRUE(m_field->DoubleUp(1));
    // Released, moves no longer select; a shift-click extends from the word the selection began with.
    m_field->MouseMove(20, 38);
    EXPECT_EQ(Selection(), Range(0, 9));
    Click(20, 38, 1, kZVModifierShift);
    EXPECT_EQ(Selection(), Range(5, 17));
}

TEST_F(FieldSelection, ArrowKeysMoveAndExtendTheCaret)
{
    // The caret at 3 (x 26 on line 1).
    Click(26, 10, 1);
    ASSERT_EQ(Selection(), Range(3, 3));
    struct Step
    {
        uint32_t key;
        bool shift;
        Range after;
    };
    const Step t_steps[] = {
        {kRight, false, {4, 4}},
        {kRight, true, {4, 5}}, {kRight, true, {4, 6}},
        // A plain Left collapses the selection to its start and goes no further.
        {kLeft, false, {4, 4}},
        {kLeft, true, {3, 4}},
        {kRight, false, {4, 4}},
        // Down keeps the x the caret had: "cccc" at 14, then "dd" only to its end, then back up to 14.
        {kDown, false, {14, 14}}, {kDown, false, {17, 17}}, {kUp, false, {14, 14}},
        // Shift-Up from line 2 selects back to the same x on line 1.
        {kUp, true, {4, 14}},
        // Past the first line the caret goes to the start, past the last to the end.
        {kUp, false, {0, 0}}, {kLeft, false, {0, 0}},
        {kDown, true, {0, 10}}, {kDown, true, {0, 15}}, {kDown, true, {0, 17}}, {kDown, true, {0, 17}},
        {kRight, false, {17, 17}},
    };
    for (const Step &t_step : t_steps)
    {
        Key(t_step.key, t_step.shift);
        EXPECT_EQ(Selection(), t_step.after) << "key " << std::hex << t_step.key << (t_step.shift ? " with shift" : "");
    }
    // With textArrows off the keys are left to the scripts and the caret stays.
    g_engine.text_arrows = false;
    EXPECT_FALSE(m_field->KeyDown(kZVEmptyString, kLeft));
    EXPECT_EQ(Selection(), Range(17, 17));
}

TEST_F(FieldSelection, ArrowsAndBackspaceTakeASurrogatePairWhole)
{
    // "dd" becomes "d" + U+1F600 + "d": the pair is 16 and 17.
    ZVAutoRelease<ZVStringRef> t_face;
    const unichar_t t_units[] = {0xD83D, 0xDE00};
    ASSERT_TRUE(ZVStringCreateWithChars(t_units, 2, t_face.Out()));
    ASSERT_TRUE(m_field->ReplaceTextOfRange(0, 16, 16, t_face.Get(), false, 0));
    ZVFieldSetSelection(m_field, 16, 16);
    Key(kRight, false);
    EXPECT_EQ(Selection(), Range(18, 18));
    Key(kLeft, false);
    EXPECT_EQ(Selection(), Range(16, 16));
    ZVFieldSetSelection(m_field, 18, 18);
    Key(0xFF08, false);
    EXPECT_EQ(Selection(), Range(16, 16));
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(m_field->ExportText(0, 15, 18, t_text.Out()));
    EXPECT_EQ(ZVStringGetLength(t_text.Get()), 2u);
}

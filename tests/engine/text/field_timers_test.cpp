// The field's two timers, with fixed metrics (lines 16 high from y 4 in a field 100 high at 0,0): the
// caret's blink while the field has the focus, and the auto-scroll of a selection dragged past the view's
// edge. The engine clock stands still but for the test's own steps, which deliver the screen's delayed
// messages as they fall due; the rates are set far apart from the steps so that "not yet" checks have room
// to spare.
#include <gtest/gtest.h>

#include "engine/objects/engine_globals.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/pending_message_list.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/card.h"
#include "engine/stacks/field_roles.h"
#include "engine/text/field.h"
#include "engine/text/field_caret_blink.h"
#include "engine/text/field_selection.h"
#include "foundation/string.h"
#include "tests/engine/text/fixed_field_fixture.h"
#include "tests/support/stepped_clock.h"

namespace
{

class FieldTimers : public FixedFieldTest
{
  protected:
    void SetUp() override
    {
        FixedFieldTest::SetUp();
        m_blink_rate = g_engine.blink_rate;
        m_sync_rate = g_engine.sync_rate;
        g_engine.blink_rate = 1000;
        g_engine.sync_rate = 200;
    }
    void TearDown() override
    {
        g_engine.blink_rate = m_blink_rate;
        g_engine.sync_rate = m_sync_rate;
        ZVEngineGetMouseState() = ZVEngineMouseState{};
        FixedFieldTest::TearDown();
    }

    void Pass(uint32_t p_ms) { m_clock.Pass(p_ms); }
    uint32_t Pending(const char *p_name)
    {
        uint32_t t_count = 0;
        for (uint32_t i = 0; i < g_engine.screen->CountPendingMessages(); i++)
        {
            const ZVPendingMessage &t_message = g_engine.screen->GetPendingMessage(i);
            if (t_message.object.Get() == m_field && ZVNameIsEqualToCaseless(t_message.name, ZVNAME(p_name)))
                t_count++;
        }
        return t_count;
    }
    // When the field's first message of the name is due; 0 when it has none.
    double Due(const char *p_name)
    {
        for (uint32_t i = 0; i < g_engine.screen->CountPendingMessages(); i++)
        {
            const ZVPendingMessage &t_message = g_engine.screen->GetPendingMessage(i);
            if (t_message.object.Get() == m_field && ZVNameIsEqualToCaseless(t_message.name, ZVNAME(p_name)))
                return t_message.due;
        }
        return 0;
    }
    void Press(int32_t p_x, int32_t p_y)
    {
        m_field->MouseMove(p_x, p_y);
        ZVEngineGetMouseState().buttons_down |= 1;
        m_field->MouseDown(1);
    }
    void Release()
    {
        ZVEngineGetMouseState().buttons_down &= ~1u;
        m_field->MouseUp(1);
    }
    std::pair<int32_t, int32_t> Selection()
    {
        int32_t t_start = -1, t_end = -1;
        EXPECT_TRUE(ZVFieldGetSelectionRange(m_field, t_start, t_end));
        return {t_start, t_end};
    }
    ZVCard *Card() { return ZVCardCast(m_field->GetOwner()); }
    // Twenty short lines, "l1" to "l20", 3 code units each with its return up to l9.
    void FillLines()
    {
        std::string t_text;
        for (int i = 1; i <= 20; i++)
        {
            t_text += 'l';
            t_text += std::to_string(i);
            if (i < 20)
                t_text += '\n';
        }
        ZVAutoRelease<ZVStringRef> t_string;
        ASSERT_TRUE(ZVStringCreateWithCString(t_text.c_str(), t_string.Out()));
        ASSERT_TRUE(m_field->SetPlainText(0, t_string.Get(), false));
    }

    SteppedClock m_clock;
    uint32_t m_blink_rate = 0, m_sync_rate = 0;
};

} // namespace

TEST_F(FieldTimers, TheCaretBlinksAtTheBlinkRateWhileTheFieldHasTheFocus)
{
    EXPECT_EQ(ZVFieldCaretBlinkGetField(), nullptr);
    double t_start = m_clock.Now();
    ASSERT_TRUE(Card()->SetKeyboardFocus(m_field));
    EXPECT_EQ(ZVFieldCaretBlinkGetField(), m_field);
    EXPECT_TRUE(ZVFieldCaretBlinkIsShown(m_field));
    Pass(500);
    EXPECT_TRUE(ZVFieldCaretBlinkIsShown(m_field)) << "hidden before the blink rate passed";
    Pass(1000);
    EXPECT_FALSE(ZVFieldCaretBlinkIsShown(m_field)) << "one blink later";
    Pass(1000);
    EXPECT_TRUE(ZVFieldCaretBlinkIsShown(m_field)) << "two blinks later";
    EXPECT_EQ(Pending("internal"), 1u);
    // The steps fall a blink rate apart from the focus on (at 1 and 2 seconds), the next at 3.
    EXPECT_DOUBLE_EQ(Due("internal"), t_start + 3.0);

    // Leaving the field stops the blink with the caret hidden.
    Card()->UnfocusKeyboard();
    EXPECT_EQ(ZVFieldCaretBlinkGetField(), nullptr);
    EXPECT_FALSE(ZVFieldCaretBlinkIsShown(m_field));
    EXPECT_EQ(Pending("internal"), 0u);
    Pass(2500);
    EXPECT_FALSE(ZVFieldCaretBlinkIsShown(m_field));

    // A click gives the focus back, and with it the blink.
    Press(20, 10);
    Release();
    EXPECT_TRUE(ZVFieldCaretBlinkIsShown(m_field));
    Pass(1000);
    EXPECT_FALSE(ZVFieldCaretBlinkIsShown(m_field));
}

TEST_F(FieldTimers, ALockedFieldShowsNoBlinkingCaret)
{
    m_field->SetFlag(kZVFieldFlagLockText, true);
    ASSERT_TRUE(Card()->SetKeyboardFocus(m_field));
    EXPECT_EQ(ZVFieldCaretBlinkGetField(), nullptr);
    EXPECT_FALSE(ZVFieldCaretBlinkIsShown(m_field));
    EXPECT_EQ(Pending("internal"), 0u);
}

TEST_F(FieldTimers, ADragBelowTheViewScrollsAndExtendsTheSelectionEverySyncRate)
{
    FillLines();
    // x 9 stands at the start of a line.
    Press(9, 10);
    ASSERT_EQ(Selection(), std::make_pair(0, 0));
    EXPECT_EQ(Pending("internal2"), 1u);
    // Held inside the view, the steps run but scroll nothing.
    Pass(200);
    EXPECT_EQ(m_field->GetVScrollValue(), 0);
    EXPECT_EQ(Pending("internal2"), 1u);

    // The move past the bottom edge selects to the line under the pointer and brings it into view.
    m_field->MouseMove(9, 120);
    int32_t t_scroll = m_field->GetVScrollValue();
    int32_t t_end = Selection().second;
    EXPECT_GT(t_scroll, 0);
    Pass(100);
    EXPECT_EQ(m_field->GetVScrollValue(), t_scroll) << "scrolled before the sync rate passed";
    // Each step scrolls on and the selection follows, until the text ends.
    for (int t_step = 1; t_step <= 3; t_step++)
    {
        Pass(200);
        EXPECT_GT(m_field->GetVScrollValue(), t_scroll) << "step " << t_step;
        EXPECT_GT(Selection().second, t_end) << "step " << t_step;
        EXPECT_EQ(Selection().first, 0) << "step " << t_step;
        t_scroll = m_field->GetVScrollValue();
        t_end = Selection().second;
    }
    for (int t_step = 0; t_step < 20; t_step++)
        Pass(200);
    // The selection reaches the last line, at the pointer's x: the start of "l20".
    int32_t t_last_line = ZVField::GetTextLength(m_field->GetCurrentParagraphs()) - 1 - 3;
    EXPECT_EQ(Selection(), std::make_pair(0, t_last_line));
    t_scroll = m_field->GetVScrollValue();
    Pass(200);
    EXPECT_EQ(m_field->GetVScrollValue(), t_scroll) << "scrolled past the end of the text";

    // The release ends the selection and its steps.
    Release();
    EXPECT_EQ(Selection(), std::make_pair(0, t_last_line));
    Pass(200);
    EXPECT_EQ(Pending("internal2"), 0u);
}

// The mouse going up elsewhere ends a selection being made where it stands: later moves extend nothing
// and the auto-scroll steps stop.
TEST_F(FieldTimers, AReleaseElsewhereEndsTheSelectionBeingMade)
{
    FillLines();
    Press(9, 10);
    m_field->MouseMove(40, 10);
    std::pair<int32_t, int32_t> t_made = Selection();
    ASSERT_GT(t_made.second, t_made.first);
    ZVEngineGetMouseState().buttons_down = 0;
    m_field->MouseRelease(1);
    EXPECT_FALSE(ZVFieldIsSelecting(m_field));
    m_field->MouseMove(9, 60);
    EXPECT_EQ(Selection(), t_made);
    Pass(200);
    EXPECT_EQ(Pending("internal2"), 0u);
}

TEST_F(FieldTimers, ADragAboveTheViewScrollsBackUp)
{
    FillLines();
    // From the last line (scrolled into view) upwards past the top edge.
    ASSERT_TRUE(m_field->VScroll(1000, false));
    int32_t t_bottom_scroll = m_field->GetVScrollValue();
    ASSERT_GT(t_bottom_scroll, 0);
    Press(20, 90);
    int32_t t_anchor = Selection().first;
    m_field->MouseMove(9, -10);
    for (int t_step = 0; t_step < 30; t_step++)
        Pass(200);
    EXPECT_EQ(m_field->GetVScrollValue(), 0);
    EXPECT_EQ(Selection(), std::make_pair(0, t_anchor));
    // A button that went up unseen ends the steps too.
    ZVEngineGetMouseState().buttons_down = 0;
    Pass(200);
    EXPECT_EQ(Pending("internal2"), 0u);
}

TEST_F(FieldTimers, ADragPastTheRightEdgeOfALineThatDoesNotWrapScrollsSideways)
{
    // Forty characters on one line: 240 pixels of text in a view 86 wide.
    m_field->SetFlag(kZVFieldFlagDontWrap, true);
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVStringCreateWithCString(std::string(40, 'w').c_str(), t_text.Out()));
    ASSERT_TRUE(m_field->SetPlainText(0, t_text.Get(), false));
    Press(9, 10);
    m_field->MouseMove(120, 10);
    int32_t t_scroll = m_field->GetHScrollValue();
    EXPECT_GT(t_scroll, 0);
    EXPECT_EQ(m_field->GetVScrollValue(), 0);
    Pass(200);
    EXPECT_GT(m_field->GetHScrollValue(), t_scroll);
    for (int t_step = 0; t_step < 30; t_step++)
        Pass(200);
    EXPECT_EQ(Selection(), std::make_pair(0, 40));
    // Back past the left edge the text scrolls back to its start.
    m_field->MouseMove(-20, 10);
    for (int t_step = 0; t_step < 30; t_step++)
        Pass(200);
    EXPECT_EQ(m_field->GetHScrollValue(), 0);
    EXPECT_EQ(Selection(), std::make_pair(0, 0));
    Release();
}

TEST_F(FieldTimers, APlacedCaretShowsAtOnceAndTheMacintoshLookHidesItOverASelection)
{
    Press(20, 10);
    Release();
    Pass(1000);
    ASSERT_FALSE(ZVFieldCaretBlinkIsShown(m_field));
    Press(40, 10);
    EXPECT_TRUE(ZVFieldCaretBlinkIsShown(m_field)) << "a click in the off phase";
    // The blink keeps its pace: the next step is still one blink after the last.
    EXPECT_EQ(Pending("internal"), 1u);
    m_field->MouseMove(60, 10);
    Release();
    ASSERT_NE(Selection().first, Selection().second);
    EXPECT_TRUE(ZVFieldCaretBlinkIsShown(m_field)) << "over a selection";
    uint32_t t_look = g_engine.look_and_feel;
    g_engine.look_and_feel = 4;
    EXPECT_FALSE(ZVFieldCaretBlinkIsShown(m_field)) << "over a selection, Macintosh look";
    ZVFieldSetSelection(m_field, 3, 3);
    EXPECT_TRUE(ZVFieldCaretBlinkIsShown(m_field)) << "a caret alone, Macintosh look";
    g_engine.look_and_feel = t_look;
}

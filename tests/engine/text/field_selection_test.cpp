// Selecting a field's text by double and triple clicks and by the arrow keys, with fixed metrics: at size
// 12 every character is 6 pixels wide and every line 16 high; text starts at x 8 and the first line's top
// is at y 4. At 90 pixels wide "aaaa bbbb cccc" wraps after "bbbb ", so line 2 is "cccc" (10 to 13) and
// the second paragraph "dd" (15 to 16) is line 3.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/objects/engine_globals.h"
#include "engine/objects/modifier_keys.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/text/field.h"
#include "engine/text/field_selection.h"
#include "foundation/memory.h"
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

TEST_F(FieldSelection, HomeEndPageAndWordKeysMoveByTheirModifiers)
{
    struct Step
    {
        uint32_t key;
        uint16_t modifiers;
        Range after;
    };
    constexpr uint32_t kHome = 0xFF50, kEnd = 0xFF57, kPageUp = 0xFF55, kPageDown = 0xFF56;
    constexpr uint16_t kControl = kZVModifierControl, kAlt = kZVModifierOption, kShift = kZVModifierShift;
    // The caret at 7 in "bbbb" on line 1.
    Click(50, 10, 1);
    ASSERT_EQ(Selection(), Range(7, 7));
    const Step t_steps[] = {
        // Home and End keep to the line: line 1 ends before its wrapping space, line 2 at its text's end.
        {kHome, 0, {0, 0}}, {kEnd, 0, {9, 9}}, {kDown, 0, {14, 14}}, {kHome, 0, {10, 10}}, {kEnd, 0, {14, 14}},
        // Control moves by words: to the end of the word after, the start of the word before, and over a
        // paragraph's end to the next paragraph.
        {kHome, kControl, {0, 0}}, {kRight, kControl, {4, 4}}, {kRight, kControl, {9, 9}},
        {kRight, kControl, {14, 14}}, {kRight, kControl, {15, 15}}, {kRight, kControl, {17, 17}},
        {kLeft, kControl, {15, 15}}, {kLeft, kControl, {14, 14}}, {kLeft, kControl, {10, 10}},
        {kLeft, kControl, {5, 5}},
        // Alt-Left is a plain Left; Control or Alt with Home and End go to the text's ends, Control with
        // Up and Down too.
        {kLeft, kAlt, {4, 4}}, {kEnd, kAlt, {17, 17}}, {kHome, kControl, {0, 0}}, {kDown, kControl, {17, 17}},
        {kUp, kControl, {0, 0}},
        // Shift extends: to the line's end, then by a word.
        {kEnd, kShift, {0, 9}}, {kRight, uint16_t(kShift | kControl), {0, 14}},
        // A page (the view less a line: 80 pixels) from line 1 reaches past the text: the last line, at
        // the caret's x; a page up from there comes back to line 1.
        {kHome, kControl, {0, 0}}, {kPageDown, 0, {15, 15}}, {kPageUp, 0, {0, 0}},
    };
    for (const Step &t_step : t_steps)
    {
        ZVEngineGetMouseState().modifiers = t_step.modifiers;
        EXPECT_TRUE(m_field->KeyDown(kZVEmptyString, t_step.key));
        ZVEngineGetMouseState().modifiers = 0;
        EXPECT_EQ(Selection(), t_step.after) << "key " << std::hex << t_step.key << " modifiers " << t_step.modifiers;
    }
    // With emacsKeyBindings Control-Home moves the focus instead of the caret (the field is the card's
    // only control, so the focus stays with it).
    ZVFieldSetSelection(m_field, 5, 5);
    g_engine.emacs_key_bindings = true;
    ZVEngineGetMouseState().modifiers = kControl;
    m_field->KeyDown(kZVEmptyString, kHome);
    ZVEngineGetMouseState().modifiers = 0;
    g_engine.emacs_key_bindings = false;
    EXPECT_EQ(Selection(), Range(5, 5));
}

namespace
{
// "ab", three Hebrew letters, "cd": shown a b (gimel bet alef) c d, each 6 pixels from x 8.
void PutMixedText(ZVField *p_field)
{
    const unichar_t t_units[] = {'a', 'b', 0x05D0, 0x05D1, 0x05D2, 'c', 'd'};
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVStringCreateWithChars(t_units, 7, t_text.Out()));
    ASSERT_TRUE(p_field->ReplaceTextOfRange(0, 0, 17, t_text.Get(), false, 0));
}

int32_t CaretX(ZVField *p_field)
{
    ZVFieldCaretRect t_rects[2];
    EXPECT_GE(ZVFieldGetCaretRects(p_field, t_rects), 1u);
    return t_rects[0].x;
}
} // namespace

TEST_F(FieldSelection, TheCaretAtADirectionBoundaryIsSplitByItsAffinity)
{
    PutMixedText(m_field);
    // Index 2 ends "ab" (x 20) and starts the Hebrew run, whose start is its right edge (x 38).
    ZVFieldSetSelection(m_field, 0, 0);
    Key(kRight, false);
    Key(kRight, false);
    ASSERT_EQ(Selection(), Range(2, 2));
    EXPECT_EQ(ZVFieldGetCaretAffinity(m_field), 1);
    ZVFieldCaretRect t_rects[2];
    ASSERT_EQ(ZVFieldGetCaretRects(m_field, t_rects), 2u);
    // Moving right the caret stays with the text it passed: the upper half at "ab"'s end, the lower at
    // the other place; each half of the line's height (16 less 2).
    EXPECT_EQ(t_rects[0].x, 20);
    EXPECT_EQ(t_rects[1].x, 38);
    EXPECT_EQ(t_rects[0].height, 7);
    EXPECT_EQ(t_rects[1].y, t_rects[0].y + 7);
    EXPECT_EQ(t_rects[0].height + t_rects[1].height, 14);
    // Moving left to the same index puts the caret with the text after it.
    ZVFieldSetSelection(m_field, 3, 3);
    Key(kLeft, false);
    ASSERT_EQ(Selection(), Range(2, 2));
    EXPECT_EQ(ZVFieldGetCaretAffinity(m_field), 0);
    ASSERT_EQ(ZVFieldGetCaretRects(m_field, t_rects), 2u);
    EXPECT_EQ(t_rects[0].x, 38);
    EXPECT_EQ(t_rects[1].x, 20);
    // Inside a run of one direction there is one caret.
    ZVFieldSetSelection(m_field, 1, 1);
    EXPECT_EQ(ZVFieldGetCaretRects(m_field, t_rects), 1u);
    EXPECT_EQ(t_rects[0].height, 14);
}

TEST_F(FieldSelection, VisualCursorMovementFollowsTheShownOrder)
{
    PutMixedText(m_field);
    // Logical moves go through the Hebrew letters by index, so the caret jumps about on the line.
    ZVFieldSetSelection(m_field, 0, 0);
    std::vector<int32_t> t_logical;
    for (int i = 0; i < 7; i++)
    {
        Key(kRight, false);
        t_logical.push_back(CaretX(m_field));
    }
    EXPECT_EQ(t_logical, (std::vector<int32_t>{14, 20, 32, 26, 20, 44, 50}));
    // Visual moves step one character right each time, entering the Hebrew run at its left and leaving it
    // at its right.
    m_field->SetCursorMovement(1);
    ZVFieldSetSelection(m_field, 0, 0);
    std::vector<int32_t> t_rightwards, t_indices;
    for (int i = 0; i < 8; i++)
    {
        Key(kRight, false);
        t_rightwards.push_back(CaretX(m_field));
        t_indices.push_back(Selection().first);
    }
    EXPECT_EQ(t_rightwards, (std::vector<int32_t>{14, 20, 26, 32, 38, 44, 50, 50}));
    EXPECT_EQ(t_indices, (std::vector<int32_t>{1, 2, 4, 3, 2, 6, 7, 7}));
    // And back left the same way.
    std::vector<int32_t> t_leftwards;
    for (int i = 0; i < 7; i++)
    {
        Key(kLeft, false);
        t_leftwards.push_back(CaretX(m_field));
    }
    EXPECT_EQ(t_leftwards, (std::vector<int32_t>{44, 38, 32, 26, 20, 14, 8}));
    // Backspace still removes the character before the caret in the text's order: at 4 (shown between
    // gimel and bet) it removes bet (index 3), not the letter shown to the caret's left.
    ZVFieldSetSelection(m_field, 4, 4);
    Key(0xFF08, false);
    EXPECT_EQ(Selection(), Range(3, 3));
    ZVAutoRelease<ZVStringRef> t_left;
    ASSERT_TRUE(m_field->ExportText(0, 2, 4, t_left.Out()));
    EXPECT_EQ(ZVStringGetCharAtIndex(t_left.Get(), 0), 0x05D0);
    EXPECT_EQ(ZVStringGetCharAtIndex(t_left.Get(), 1), 0x05D2);
}

TEST_F(FieldSelection, ShiftWithVisualMovementExtendsFromTheAnchorInTextOrder)
{
    // Shown: a b | gimel bet alef | c d. Shift-Right steps visually, as the caret alone does, and the
    // selection is the text between the anchor and wherever the caret went, whichever way that lies.
    PutMixedText(m_field);
    m_field->SetCursorMovement(1);
    ZVFieldSetSelection(m_field, 1, 1);
    std::vector<Range> t_ranges;
    std::vector<int32_t> t_xs;
    for (int i = 0; i < 5; i++)
    {
        Key(kRight, true);
        t_ranges.push_back(Selection());
        t_xs.push_back(CaretX(m_field));
    }
    EXPECT_EQ(t_ranges, (std::vector<Range>{{1, 2}, {1, 4}, {1, 3}, {1, 2}, {1, 6}}));
    EXPECT_EQ(t_xs, (std::vector<int32_t>{20, 26, 32, 38, 44}));
    // Shift-Left goes one character left on the screen: before "c" (index 5), not back to index 2.
    Key(kLeft, true);
    EXPECT_EQ(Selection(), Range(1, 5));
    EXPECT_EQ(CaretX(m_field), 38);
    // Back past the anchor the selection turns round it: the caret at 0, the anchor still 1.
    for (int i = 0; i < 5; i++)
        Key(kLeft, true);
    EXPECT_EQ(Selection(), Range(0, 1));
    EXPECT_EQ(CaretX(m_field), 8);
}

TEST_F(FieldSelection, ArrowKeysMoveTheHiliteOfAListField)
{
    ZVAutoRelease<ZVStringRef> t_lines;
    ASSERT_TRUE(ZVStringCreateWithCString("l1\nl2\nl3\nl4", t_lines.Out()));
    ASSERT_TRUE(m_field->ReplaceTextOfRange(0, 0, 17, t_lines.Get(), false, 0));
    m_field->SetFlag(kZVFieldFlagListBehavior, true);
    m_field->SetFlag(kZVFieldFlagLockText, true);
    const int32_t t_first = 1;
    m_field->SetHilitedLines(&t_first, 1);
    auto Hilited = [&] {
        uint32_t t_count = 0;
        int32_t *t_numbers = nullptr;
        EXPECT_TRUE(m_field->GetHilitedLines(t_count, t_numbers));
        std::vector<int32_t> t_result(t_numbers, t_numbers + t_count);
        ZVMemoryDeleteArray(t_numbers);
        return t_result;
    };
    using Lines = std::vector<int32_t>;
    struct Step
    {
        uint32_t key;
        bool shift;
        Lines after;
    };
    constexpr uint32_t kPageUp = 0xFF55, kPageDown = 0xFF56;
    const Step t_steps[] = {
        {kDown, false, {2}}, {kRight, false, {3}},
        // Without multipleHilites Shift does not extend.
        {kDown, true, {4}}, {kDown, false, {4}},
        {kUp, false, {3}},
        // A page is the view's lines less one (96 / 16 - 1 = 5): clamped to the first and last lines.
        {kPageUp, false, {1}}, {kUp, false, {1}}, {kPageDown, false, {4}},
    };
    for (const Step &t_step : t_steps)
    {
        Key(t_step.key, t_step.shift);
        EXPECT_EQ(Hilited(), t_step.after) << "key " << std::hex << t_step.key;
    }
    // With multipleHilites Shift grows the hilite from where the moves began; a plain move collapses it.
    m_field->SetFlag(kZVFieldFlagMultipleHilites, true);
    Key(kUp, true);
    EXPECT_EQ(Hilited(), (Lines{3, 4}));
    Key(kLeft, true);
    EXPECT_EQ(Hilited(), (Lines{2, 3, 4}));
    Key(kDown, false);
    EXPECT_EQ(Hilited(), (Lines{3}));
    // Other keys are not the list's.
    EXPECT_FALSE(m_field->KeyDown(kZVEmptyString, 0xFF50));
}

TEST_F(FieldSelection, KeyMovesScrollTheCaretsLineIntoView)
{
    // Ten lines of 16 pixels in a view of 96 (2 to 98 on the card); unscrolled line 1 stands at y 4.
    ZVAutoRelease<ZVStringRef> t_lines;
    ASSERT_TRUE(ZVStringCreateWithCString("1\n2\n3\n4\n5\n6\n7\n8\n9\n10", t_lines.Out()));
    ASSERT_TRUE(m_field->ReplaceTextOfRange(0, 0, 17, t_lines.Get(), false, 0));
    ZVFieldSetSelection(m_field, 0, 0);
    ZVEngineGetMouseState().modifiers = kZVModifierControl;
    // To the end: line 10 (148 to 164 unscrolled) rises until its bottom is the view's bottom.
    ASSERT_TRUE(m_field->KeyDown(kZVEmptyString, 0xFF57));
    EXPECT_EQ(m_field->GetVScrollValue(), 66);
    // A move that stays in view does not scroll.
    ZVEngineGetMouseState().modifiers = 0;
    Key(kUp, false);
    EXPECT_EQ(m_field->GetVScrollValue(), 66);
    // Back to the start: line 1 comes back to where it stands unscrolled.
    ZVEngineGetMouseState().modifiers = kZVModifierControl;
    ASSERT_TRUE(m_field->KeyDown(kZVEmptyString, 0xFF50));
    ZVEngineGetMouseState().modifiers = 0;
    EXPECT_EQ(m_field->GetVScrollValue(), 0);
    // Down line by line: line 6 (84 to 100) is the first whose bottom passes the view's.
    for (int i = 0; i < 4; i++)
        Key(kDown, false);
    EXPECT_EQ(m_field->GetVScrollValue(), 0);
    Key(kDown, false);
    EXPECT_EQ(m_field->GetVScrollValue(), 2);
}

TEST_F(FieldSelection, TheEngineEditingKeysCutCopyPasteAndUndo)
{
    constexpr uint32_t kCopyKey = 0x1004FF02, kCutKey = 0x1004FF03, kPasteKey = 0x1004FF04, kUndoKey = 0x1004FF65,
                       kInsert = 0xFF63, kBackSpace = 0xFF08;
    auto Text = [this]() {
        ZVAutoRelease<ZVStringRef> t_text;
        EXPECT_TRUE(m_field->ExportText(0, 0, 100, t_text.Out()));
        return std::string(ZVStringGetCString(t_text.Get()));
    };
    auto Press = [this](uint32_t p_key, uint16_t p_modifiers) {
        ZVEngineGetMouseState().modifiers = p_modifiers;
        bool t_handled = m_field->KeyDown(kZVEmptyString, p_key);
        ZVEngineGetMouseState().modifiers = 0;
        return t_handled;
    };
    // "bbbb" (5 to 9) cut by the Cut key, put back by the Paste key at the text's start.
    ZVFieldSetSelection(m_field, 5, 9);
    EXPECT_TRUE(Press(kCutKey, 0));
    EXPECT_EQ(Text(), "aaaa  cccc\ndd");
    ZVFieldSetSelection(m_field, 0, 0);
    EXPECT_TRUE(Press(kPasteKey, 0));
    EXPECT_EQ(Text(), "bbbbaaaa  cccc\ndd");
    EXPECT_EQ(Selection(), Range(4, 4));
    // The Undo key takes the paste back; Alt-Backspace redoes it.
    EXPECT_TRUE(Press(kUndoKey, 0));
    EXPECT_EQ(Text(), "aaaa  cccc\ndd");
    EXPECT_TRUE(Press(kBackSpace, kZVModifierOption));
    EXPECT_EQ(Text(), "bbbbaaaa  cccc\ndd");
    // Control-Insert copies and Shift-Insert pastes, over the selection.
    ZVFieldSetSelection(m_field, 10, 14);
    EXPECT_TRUE(Press(kInsert, kZVModifierControl));
    ZVFieldSetSelection(m_field, 0, 4);
    EXPECT_TRUE(Press(kInsert, kZVModifierShift));
    EXPECT_EQ(Text(), "ccccaaaa  cccc\ndd");
    // The Copy key leaves the text as it is; Insert alone is no editing key.
    ZVFieldSetSelection(m_field, 15, 17);
    EXPECT_TRUE(Press(kCopyKey, 0));
    ZVFieldSetSelection(m_field, 0, 0);
    EXPECT_FALSE(Press(kInsert, 0));
    EXPECT_TRUE(Press(kPasteKey, 0));
    EXPECT_EQ(Text(), "ddccccaaaa  cccc\ndd");
}

TEST_F(FieldSelection, EmacsControlLCentresTheCaretsLine)
{
    // Ten lines of 16 pixels in a view of 96 (2 to 98 on the card): line 5 stands at 68 unscrolled, and
    // centred its top is at the view's middle, 50.
    ZVAutoRelease<ZVStringRef> t_lines;
    ASSERT_TRUE(ZVStringCreateWithCString("1\n2\n3\n4\n5\n6\n7\n8\n9\n10", t_lines.Out()));
    ASSERT_TRUE(m_field->ReplaceTextOfRange(0, 0, 17, t_lines.Get(), false, 0));
    ZVFieldSetSelection(m_field, 8, 8);
    ZVEngineGetMouseState().modifiers = kZVModifierControl;
    // In the standard table Control-L means nothing to the field.
    EXPECT_FALSE(m_field->KeyDown(kZVEmptyString, 'l'));
    EXPECT_EQ(m_field->GetVScrollValue(), 0);
    g_engine.emacs_key_bindings = true;
    EXPECT_TRUE(m_field->KeyDown(kZVEmptyString, 'L'));
    g_engine.emacs_key_bindings = false;
    ZVEngineGetMouseState().modifiers = 0;
    EXPECT_EQ(m_field->GetVScrollValue(), 18);
    EXPECT_EQ(Selection(), Range(8, 8));
}

// The caret as a field draws it, read back from the pixels: a line a pixel wide that inverts the field's
// ground, down the left of the caret's rectangle, only while the blink shows it (at a selection's active
// end too, except under the Macintosh look); a list field's focus frame; the drop caret under a passing
// drag. Fixed metrics put every character at a known place: text starts at x 8, characters are 6 wide,
// line 1 spans rows 4 to 19, and the placed caret covers the whole line (its rectangle in the line, a pixel
// in at either end, grows back over them). Checks read the rows above and below the glyphs of "a", "c" and
// the Hebrew letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "engine/drawing/graphics_context.h"
#include "engine/drawing/recording_context.h"
#include "engine/controls/control.h"
#include "engine/objects/drag_board_services.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/field_roles.h"
#include "engine/text/field.h"
#include "engine/text/field_caret_blink.h"
#include "engine/text/field_selection.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/system.h"
#include "tests/engine/text/field_canvas.h"
#include "tests/engine/text/fixed_field_fixture.h"
#include "tests/support/stepped_clock.h"

namespace
{

// The field's default back colour (the white it answers for), and the caret that inverts it.
constexpr uint32_t kGround = 0xFFFFFFFF, kCaret = 0xFF000000;
constexpr int kCaretTop = 4, kCaretBottom = 19;
constexpr uint32_t kRight = 0xFF53;

class FieldCaretDrawing : public FixedFieldTest
{
  protected:
    void SetUp() override
    {
        FixedFieldTest::SetUp();
        m_blink_rate = g_engine.blink_rate;
        g_engine.blink_rate = 1000;
    }
    void TearDown() override
    {
        m_canvas.Release();
        g_engine.blink_rate = m_blink_rate;
        g_dispatcher->SetDragOver(false);
        ZVEngineGetMouseState() = ZVEngineMouseState{};
        FixedFieldTest::TearDown();
    }

    void Click(int32_t p_x, int32_t p_y)
    {
        m_field->MouseMove(p_x, p_y);
        ZVEngineGetMouseState().buttons_down |= 1;
        m_field->MouseDown(1);
        ZVEngineGetMouseState().buttons_down &= ~1u;
        m_field->MouseUp(1);
    }
    // Moves the test's clock on, delivering the blink's steps due meanwhile.
    void Pass(uint32_t p_ms) { m_clock.Pass(p_ms); }
    void Render() { ASSERT_TRUE(m_canvas.Render(m_field)); }
    uint32_t At(int x, int y) const { return m_canvas.At(x, y); }
    // Whether column x carries the caret from row p_top to p_bottom (rows no glyph reaches), and nothing
    // just outside those rows or beside them.
    void ExpectCaret(int x, int p_top, int p_bottom, const char *p_what)
    {
        EXPECT_EQ(At(x, p_top), kCaret) << p_what << ": top row";
        EXPECT_EQ(At(x, p_bottom), kCaret) << p_what << ": bottom row";
        EXPECT_EQ(At(x, p_top - 1), kGround) << p_what << ": above";
        EXPECT_EQ(At(x, p_bottom + 1), kGround) << p_what << ": below";
        EXPECT_EQ(At(x - 1, p_top), kGround) << p_what << ": left of it";
        EXPECT_EQ(At(x + 1, p_top), kGround) << p_what << ": right of it";
    }
    ZVCard *TheCard() { return ZVCardCast(m_field->GetOwner()); }

    SteppedClock m_clock;
    uint32_t m_blink_rate = 0;
    ZVFieldCanvas m_canvas;
};

} // namespace

TEST_F(FieldCaretDrawing, AClickDrawsTheCaretWhileTheBlinkShowsIt)
{
    // A click in the left half of character 2 puts the caret before it, at x 20.
    Click(21, 10);
    ASSERT_TRUE(ZVFieldCaretBlinkIsShown(m_field));
    Render();
    ExpectCaret(20, kCaretTop, kCaretBottom, "after the click");
    // The blink's off phase, then its on phase again.
    Pass(1000);
    ASSERT_FALSE(ZVFieldCaretBlinkIsShown(m_field));
    Render();
    EXPECT_EQ(At(20, kCaretTop), kGround) << "blinked off";
    EXPECT_EQ(At(20, kCaretBottom), kGround) << "blinked off";
    Pass(1000);
    Render();
    ExpectCaret(20, kCaretTop, kCaretBottom, "blinked on again");
    // Leaving the field takes the caret away.
    TheCard()->UnfocusKeyboard();
    Render();
    EXPECT_EQ(At(20, kCaretTop), kGround) << "without the focus";
    EXPECT_EQ(At(20, kCaretBottom), kGround) << "without the focus";
}

TEST_F(FieldCaretDrawing, AContextWithoutLayersGetsABlackCaret)
{
    Click(21, 10);
    ZVRecordingContext t_context;
    m_field->Draw(&t_context, m_field->GetRect(), true, false);
    const std::vector<std::string> &t_calls = t_context.GetCalls();
    auto t_caret = std::find(t_calls.begin(), t_calls.end(), "FillRect 20,4,1,16");
    ASSERT_NE(t_caret, t_calls.end());
    std::string t_colour = "none";
    for (auto t_call = t_calls.begin(); t_call != t_caret; ++t_call)
        if (t_call->rfind("SetForeground", 0) == 0)
            t_colour = *t_call;
    EXPECT_EQ(t_colour, "SetForeground 0,0,0");
}

TEST_F(FieldCaretDrawing, TheCaretIsCutToTheView)
{
    // A field one line high (rows 2 to 17 inside its border): the caret on line 1 (rows 4 to 19) loses its
    // last two rows, and on line 3 it lies wholly below the view.
    Click(21, 10);
    m_field->SetRect(ZVRectangle{0, 0, 90, 20});
    ZVFieldCaretRect t_rects[2];
    struct Case
    {
        const char *what;
        int32_t index;
        const char *drawn;
    } const kCases[] = {
        {"on the first line", 2, "FillRect 20,4,1,14"},
        {"below the view", 16, nullptr},
    };
    for (const Case &t_case : kCases)
    {
        ZVFieldSetSelection(m_field, t_case.index, t_case.index);
        ZVFieldCaretBlinkShow(m_field);
        ASSERT_TRUE(ZVFieldCaretBlinkIsShown(m_field)) << t_case.what;
        ASSERT_EQ(ZVFieldGetCaretRects(m_field, t_rects), 1u) << t_case.what;
        ASSERT_GT(t_rects[0].y + t_rects[0].height, 18) << t_case.what << ": the caret reaches past the view";
        // Room for the focus border round the field.
        ZVRecordingContext t_context(ZVRectangle{-3, -3, 96, 26});
        m_field->Draw(&t_context, m_field->GetRect(), true, false);
        EXPECT_TRUE(t_context.GetOutsideClip().empty()) << t_case.what << ": " << t_context.GetOutsideClip()[0];
        const std::vector<std::string> &t_calls = t_context.GetCalls();
        const std::regex kOneWide("FillRect -?[0-9]+,-?[0-9]+,1,[0-9]+");
        bool t_any = std::any_of(t_calls.begin(), t_calls.end(),
                                 [&](const std::string &c) { return std::regex_match(c, kOneWide); });
        if (t_case.drawn != nullptr)
            EXPECT_NE(std::find(t_calls.begin(), t_calls.end(), t_case.drawn), t_calls.end()) << t_case.what;
        else
            EXPECT_FALSE(t_any) << t_case.what;
    }
}

TEST_F(FieldCaretDrawing, LockedAndListFieldsDrawNoTextCaret)
{
    struct Case
    {
        const char *what;
        uint32_t flag;
    } const kCases[] = {
        {"locked", kZVFieldFlagLockText},
        {"a list", kZVFieldFlagListBehavior},
    };
    for (const Case &t_case : kCases)
    {
        Click(21, 10);
        ASSERT_TRUE(ZVFieldCaretBlinkIsShown(m_field)) << t_case.what;
        // The flag is set under the blink, which has not yet seen it.
        m_field->SetFlag(t_case.flag, true);
        Render();
        EXPECT_EQ(At(20, kCaretTop), kGround) << t_case.what;
        EXPECT_EQ(At(20, kCaretBottom), kGround) << t_case.what;
        m_field->SetFlag(t_case.flag, false);
        TheCard()->UnfocusKeyboard();
    }
}

TEST_F(FieldCaretDrawing, ASelectionShowsTheCaretAtItsActiveEndExceptUnderTheMacintoshLook)
{
    // Characters 2 to 4 are hilited from x 14 to 25; the caret stands at x 26 after a selection made
    // forwards, at x 14 (over the hilite, which it inverts) after one made backwards.
    struct Case
    {
        const char *what;
        uint32_t look;
        int32_t anchor, caret;
        bool shown;
    } const kCases[] = {
        {"forwards under Motif", kZVLookAndFeelMotif, 1, 3, true},
        {"backwards under Motif", kZVLookAndFeelMotif, 3, 1, true},
        {"forwards under Windows 95", kZVLookAndFeelWindows95, 1, 3, true},
        {"forwards under the Macintosh look", kZVLookAndFeelMacintosh, 1, 3, false},
        {"backwards under the Macintosh look", kZVLookAndFeelMacintosh, 3, 1, false},
    };
    uint32_t t_look = g_engine.look_and_feel;
    Click(21, 10);
    for (const Case &t_case : kCases)
    {
        g_engine.look_and_feel = t_case.look;
        ZVFieldSetSelection(m_field, t_case.anchor, t_case.caret);
        ZVFieldCaretBlinkShow(m_field);
        EXPECT_EQ(ZVFieldCaretBlinkIsShown(m_field), t_case.shown) << t_case.what;
        Render();
        uint32_t t_hilite = At(20, kCaretTop);
        EXPECT_NE(t_hilite, kGround) << t_case.what << ": the hilite";
        if (t_case.caret == 3)
        {
            EXPECT_EQ(At(26, kCaretTop), t_case.shown ? kCaret : kGround) << t_case.what << ": top row";
            EXPECT_EQ(At(26, kCaretBottom), t_case.shown ? kCaret : kGround) << t_case.what << ": bottom row";
            EXPECT_EQ(At(27, kCaretTop), kGround) << t_case.what << ": right of it";
        }
        else
        {
            EXPECT_EQ(At(14, kCaretTop) != t_hilite, t_case.shown) << t_case.what << ": the hilite's left column";
            EXPECT_EQ(At(14, kCaretBottom) != t_hilite, t_case.shown) << t_case.what << ": its bottom row";
            EXPECT_EQ(At(13, kCaretTop), kGround) << t_case.what << ": left of it";
        }
    }
    g_engine.look_and_feel = t_look;
}

TEST_F(FieldCaretDrawing, AtADirectionBoundaryTheCaretIsDrawnInTwoHalves)
{
    // "ab", three Hebrew letters, "cd": shown a b (gimel bet alef) c d. Index 2 ends "ab" at x 20 and
    // starts the Hebrew run at its right edge, x 38.
    const unichar_t t_units[] = {'a', 'b', 0x05D0, 0x05D1, 0x05D2, 'c', 'd'};
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVStringCreateWithChars(t_units, 7, t_text.Out()));
    ASSERT_TRUE(m_field->ReplaceTextOfRange(0, 0, 17, t_text.Get(), false, 0));
    Click(9, 10);
    ASSERT_TRUE(ZVFieldMoveCaretByKey(m_field, kRight, false));
    ASSERT_TRUE(ZVFieldMoveCaretByKey(m_field, kRight, false));
    ZVFieldCaretBlinkShow(m_field);
    ASSERT_TRUE(ZVFieldCaretBlinkIsShown(m_field));
    Render();
    // Moving right the upper half stays with "ab"; the lower half stands at the run's other end. The rows
    // read are the caret's first and last, above and below the glyphs.
    struct Case
    {
        const char *what;
        int x, y;
        uint32_t colour;
    } const kCases[] = {
        {"the upper half at the end of ab", 20, kCaretTop, kCaret},
        {"above it", 20, kCaretTop - 1, kGround},
        {"no lower half at the end of ab", 20, kCaretBottom, kGround},
        {"the lower half at the run's right edge", 38, kCaretBottom, kCaret},
        {"below it", 38, kCaretBottom + 1, kGround},
        {"no upper half at the run's right edge", 38, kCaretTop, kGround},
        {"beside the upper half", 21, kCaretTop, kGround},
        {"beside the lower half", 39, kCaretBottom, kGround},
    };
    for (const Case &t_case : kCases)
        EXPECT_EQ(At(t_case.x, t_case.y), t_case.colour) << t_case.what;
}

namespace
{

// The calls that draw a one-pixel edge (a fill one pixel wide or high) meeting rows p_top to p_bottom.
std::vector<std::string> EdgesBetween(const std::vector<std::string> &p_calls, int p_top, int p_bottom)
{
    const std::regex kFill("FillRect (-?[0-9]+),(-?[0-9]+),([0-9]+),([0-9]+)");
    std::vector<std::string> t_edges;
    for (const std::string &t_call : p_calls)
    {
        std::smatch t_match;
        if (!std::regex_match(t_call, t_match, kFill))
            continue;
        int y = std::stoi(t_match[2]), w = std::stoi(t_match[3]), h = std::stoi(t_match[4]);
        if ((w == 1 || h == 1) && y <= p_bottom && y + h > p_top)
            t_edges.push_back(t_call);
    }
    return t_edges;
}

} // namespace

TEST_F(FieldCaretDrawing, AFocusedListFramesItsFocusLineByTheLook)
{
    // Line 2 (rows 20 to 35) is the focus line of a list with red text; the content rectangle spans x 2 to
    // 87. Outside the Windows 95 look the frame is the row's caret rectangle (rows 21 to 34) grown by two
    // pixels at either end, inset a pixel from the content's sides, in the text colour.
    ASSERT_EQ(Run("  set the listBehavior of field \"f\" of stack \"FixedField\" to true\n"
                  "  set the textColor of field \"f\" of stack \"FixedField\" to \"255,0,0\"\n"
                  "  set the hilitedLines of field \"f\" of stack \"FixedField\" to 2\n"),
              kZVExecStatusNormal);
    const std::vector<std::string> kFrame = {"SetForeground 255,0,0", "FillRect 3,19,84,1", "FillRect 3,36,84,1",
                                             "FillRect 3,20,1,16", "FillRect 86,20,1,16"};
    struct Case
    {
        const char *what;
        uint32_t look;
        bool focused, menu_list, framed;
    } const kCases[] = {
        {"Motif", kZVLookAndFeelMotif, true, false, true},
        {"the engine's default look", 0, true, false, true},
        {"the Macintosh look", kZVLookAndFeelMacintosh, true, false, false},
        {"without the focus", kZVLookAndFeelMotif, false, false, false},
        {"a button's menu list", kZVLookAndFeelMotif, true, true, false},
    };
    uint32_t t_look = g_engine.look_and_feel;
    for (const Case &t_case : kCases)
    {
        g_engine.look_and_feel = t_case.look;
        m_field->SetState(kZVFieldStateMenuList, t_case.menu_list);
        if (t_case.focused)
            ASSERT_TRUE(TheCard()->SetKeyboardFocus(m_field)) << t_case.what;
        else
            TheCard()->UnfocusKeyboard();
        ZVRecordingContext t_context;
        m_field->Draw(&t_context, m_field->GetRect(), true, false);
        const std::vector<std::string> &t_calls = t_context.GetCalls();
        auto t_at = std::find(t_calls.begin(), t_calls.end(), kFrame[1]);
        if (t_case.framed)
        {
            ASSERT_NE(t_at, t_calls.end()) << t_case.what;
            ASSERT_GE(t_calls.end() - t_at, 4) << t_case.what;
            EXPECT_EQ(std::vector<std::string>(t_at - 1, t_at + 4), kFrame) << t_case.what;
        }
        else
            EXPECT_EQ(EdgesBetween(t_calls, 19, 36), std::vector<std::string>{}) << t_case.what;
    }
    m_field->SetState(kZVFieldStateMenuList, false);
    // A focus line without text shows no frame.
    g_engine.look_and_feel = kZVLookAndFeelMotif;
    ASSERT_EQ(Run("  put \"one\" & return & return & \"three\" into field \"f\" of stack \"FixedField\"\n"
                  "  set the hilitedLines of field \"f\" of stack \"FixedField\" to 2\n"),
              kZVExecStatusNormal);
    ASSERT_TRUE(TheCard()->SetKeyboardFocus(m_field));
    ZVRecordingContext t_context;
    m_field->Draw(&t_context, m_field->GetRect(), true, false);
    EXPECT_EQ(EdgesBetween(t_context.GetCalls(), 19, 36), std::vector<std::string>{}) << "an empty line";
    g_engine.look_and_feel = t_look;
}

TEST_F(FieldCaretDrawing, UnderWindows95TheListFrameInvertsEveryOtherPixel)
{
    // The frame is the row itself (rows 20 to 35), inset two pixels from the content's sides (x 4 to 85).
    ASSERT_EQ(Run("  set the listBehavior of field \"f\" of stack \"FixedField\" to true\n"
                  "  set the hilitedLines of field \"f\" of stack \"FixedField\" to 2\n"),
              kZVExecStatusNormal);
    uint32_t t_look = g_engine.look_and_feel;
    g_engine.look_and_feel = kZVLookAndFeelWindows95;
    Render();
    std::vector<uint32_t> t_before(100 * 110);
    for (int y = 0; y < 110; y++)
        for (int x = 0; x < 100; x++)
            t_before[y * 100 + x] = At(x, y);
    ASSERT_TRUE(TheCard()->SetKeyboardFocus(m_field));
    Render();
    g_engine.look_and_feel = t_look;
    const int l = 4, t = 20, r = 85, b = 35;
    int t_inverted = 0;
    for (int y = t - 2; y <= b + 2; y++)
        for (int x = l - 2; x <= r + 2; x++)
        {
            bool t_ring = y >= t && y <= b && x >= l && x <= r && (y == t || y == b || x == l || x == r);
            uint32_t t_was = t_before[y * 100 + x], t_now = At(x, y);
            if (!t_ring || (x - l + y - t) % 2 != 0)
            {
                EXPECT_EQ(t_now, t_was) << "untouched at " << x << "," << y;
                continue;
            }
            t_inverted++;
            for (int i = 0; i < 24; i += 8)
                EXPECT_NEAR(int((t_now >> i) & 0xFF), 255 - int((t_was >> i) & 0xFF), 2) << "inverted at " << x << "," << y;
        }
    // Half the ring: 82 + 82 + 14 + 14 pixels round it.
    EXPECT_EQ(t_inverted, 96);
}

namespace
{

// A drag board with text makes an unlocked field a drop target.
const ZVDragBoardServices kTextBoard = {
    [] { return false; },
    [] { return true; },
    [](ZVStringRef &r_text) { return ZVStringCopy(kZVEmptyString, r_text); },
    [](ZVDataRef &) { return false; },
    [](ZVObject *, int32_t, int32_t) { return false; },
    [] {},
};

} // namespace

TEST_F(FieldCaretDrawing, APassingDragShowsTheDropCaretUnderThePointer)
{
    ZVSeamScope<ZVDragBoardServices> t_board(g_zv_drag_board_services, kTextBoard);
    ZVStack *t_stack = ZVStackFromObject(m_field->GetStack().Get());
    ASSERT_NE(t_stack, nullptr);
    // The field has the focus, its caret before character 1 (x 8).
    Click(9, 10);
    ASSERT_TRUE(ZVFieldCaretBlinkIsShown(m_field));
    g_dispatcher->OnDragEnter(t_stack);
    g_dispatcher->OnDragMove(t_stack, 21, 10);
    ASSERT_TRUE(m_field->GetState(kZVFieldStateDropCaret));
    Render();
    ExpectCaret(20, 4, 19, "before character 2");
    EXPECT_EQ(At(8, 4), kGround) << "the text caret gives way to the drop caret";
    // It follows the pointer: before character 3 of the second line ("cccc", rows 20 to 35), at x 26.
    g_dispatcher->OnDragMove(t_stack, 27, 26);
    Render();
    ExpectCaret(26, 20, 35, "before character 3 of line 2");
    EXPECT_EQ(At(20, 4), kGround) << "where it was";
    // Neither it nor the caret blinks while the drag lasts.
    Pass(1000);
    EXPECT_TRUE(ZVFieldCaretBlinkIsShown(m_field)) << "the blink holds its phase";
    Render();
    ExpectCaret(26, 20, 35, "after the blink's time");
    // Leaving takes it away and gives the caret back.
    g_dispatcher->OnDragMove(t_stack, 95, 105);
    g_dispatcher->OnDragLeave(t_stack);
    EXPECT_FALSE(m_field->GetState(kZVFieldStateDropCaret));
    Render();
    EXPECT_EQ(At(26, 20), kGround) << "after the drag left";
    EXPECT_EQ(At(26, 35), kGround) << "after the drag left";
    ExpectCaret(8, 4, 19, "the caret again");
}

TEST_F(FieldCaretDrawing, ADropCaretAtTheViewsEdgeScrollsTheField)
{
    // Ten one-line paragraphs: line 6 spans rows 84 to 99, past the content's bottom at 98.
    ASSERT_EQ(Run("  put \"1\" into tText\n"
                  "  repeat with i = 2 to 10\n"
                  "    put return & i after tText\n"
                  "  end repeat\n"
                  "  put tText into field \"f\" of stack \"FixedField\"\n"),
              kZVExecStatusNormal);
    ZVSeamScope<ZVDragBoardServices> t_board(g_zv_drag_board_services, kTextBoard);
    ZVStack *t_stack = ZVStackFromObject(m_field->GetStack().Get());
    ASSERT_NE(t_stack, nullptr);
    g_dispatcher->OnDragEnter(t_stack);
    // Over line 6 the field rises until the line's bottom is the content's.
    g_dispatcher->OnDragMove(t_stack, 10, 90);
    EXPECT_EQ(m_field->GetVScrollValue(), 2);
    // Over line 5 nothing moves; nor does time.
    g_dispatcher->OnDragMove(t_stack, 10, 70);
    Pass(100);
    EXPECT_EQ(m_field->GetVScrollValue(), 2);
    // Over the bottom border the line below comes in, and it goes on while the pointer stays there, until
    // the last line is in view.
    g_dispatcher->OnDragMove(t_stack, 10, 99);
    int32_t t_first = m_field->GetVScrollValue();
    EXPECT_EQ(t_first, 18);
    Pass(100);
    // Line 10 (rows 148 to 163 unscrolled) ends at the content's bottom: the pointer below it finds its
    // first character, at x 8.
    EXPECT_EQ(m_field->GetVScrollValue(), 66);
    Render();
    EXPECT_EQ(At(8, 82), kCaret) << "before line 10: top row";
    EXPECT_EQ(At(8, 97), kCaret) << "before line 10: bottom row, the content's last";
    EXPECT_EQ(At(8, 81), kGround) << "before line 10: above";
    EXPECT_EQ(At(9, 82), kGround) << "before line 10: right of it";
    // Back over the text the scrolling stops.
    g_dispatcher->OnDragMove(t_stack, 10, 10);
    int32_t t_stopped = m_field->GetVScrollValue();
    Pass(100);
    EXPECT_EQ(m_field->GetVScrollValue(), t_stopped);
}

TEST_F(FieldCaretDrawing, ADropCaretPastTheRightEdgeScrollsTheFieldSideways)
{
    // One unwrapped line of 20 characters runs from x 8 to 128, past the content's right edge at 88.
    ASSERT_EQ(Run("  set the dontWrap of field \"f\" of stack \"FixedField\" to true\n"
                  "  put \"abcdefghijklmnopqrst\" into field \"f\" of stack \"FixedField\"\n"),
              kZVExecStatusNormal);
    ZVSeamScope<ZVDragBoardServices> t_board(g_zv_drag_board_services, kTextBoard);
    ZVStack *t_stack = ZVStackFromObject(m_field->GetStack().Get());
    ASSERT_NE(t_stack, nullptr);
    g_dispatcher->OnDragEnter(t_stack);
    g_dispatcher->OnDragMove(t_stack, 80, 10);
    EXPECT_EQ(m_field->GetHScrollValue(), 0) << "inside the content";
    // Over the right border the caret lands before character 15 (x 92), past the edge; the text moves
    // left until the caret is the content's last column.
    g_dispatcher->OnDragMove(t_stack, 89, 10);
    EXPECT_EQ(m_field->GetHScrollValue(), 5);
    Render();
    EXPECT_EQ(At(87, kCaretTop), kCaret) << "the caret in the last column";
    EXPECT_EQ(At(86, kCaretTop), kGround) << "left of it";
}

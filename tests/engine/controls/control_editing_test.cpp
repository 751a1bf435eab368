// Test links: the whole engine (what it checks runs through seams the upper layers install).
// Resizing a control by its handles with the keys and settings no script test can hold down together:
// Shift, Option, "centered", flipping past the opposite side; and which handle a point grabs.

#include "engine/controls/control.h"

#include <gtest/gtest.h>

#include "engine/objects/engine_globals.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/undo_list.h"
#include "engine/runtime/event_queue.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{
// Counts the flips and leaves out any change of content, so a test can tell how often a drag
// crossed the opposite side.
class FlippingControl : public ZVControl
{
  public:
    ZVChunkType GetType() const override { return kZVChunkTypeButton; }
    const char *GetTypeString() const override { return "button"; }
    void FlipHorizontal() override { m_flips_h += 1; }
    void FlipVertical() override { m_flips_v += 1; }
    int m_flips_h = 0;
    int m_flips_v = 0;
};

// The control lies at (100, 100) and is 80 by 40: its handles' centres are at x 100, 140, 180 and y 100,
// 120, 140.
class ControlEditingTest : public StackTest
{
  protected:
    void SetUp() override
    {
        StackTest::SetUp();
        AddCards(m_main, 1);
        // The grid setting is global: it is saved here, put back in TearDown, and turned off
        // meanwhile so that pointer positions are not snapped and the expected rectangles hold to
        // the pixel.
        m_had_grid = ZVU_get_grid(m_grid_size);
        ZVU_set_grid(false, m_grid_size);
        m_control = new FlippingControl();
        m_control->SetId(m_main->NewObjectId());
        m_control->SetRectangle(ZVRectangle{100, 100, 80, 40});
        // The control joins the stack's list first, and the card then gets a reference to it. The
        // fixture itself does not delete it.
        m_main->AppendControl(m_control);
        m_main->GetCurrentCard()->AddObjectRef(m_control);
    }

    // Mouse state, "centered", grid, undo list and selection outlive a single test, so each is put
    // back here. The undo list and the selection are cleared while the stack and its control still
    // exist, before the base class takes the stack down.
    void TearDown() override
    {
        ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
        t_mouse.buttons_down = 0;
        t_mouse.modifiers = 0;
        g_engine.centered = false;
        ZVU_set_grid(m_had_grid, m_grid_size);
        ZVUndoListClear();
        ZVSelectedListClear(false);
        StackTest::TearDown();
    }

    // A press at the point with button 1 held and the keys down, then moves to each of the points.
    void Drag(ZVPoint p_from, std::initializer_list<ZVPoint> p_to, uint32_t p_modifiers)
    {
        // The button and keys are set in the engine's mouse state before the first event. The
        // first move puts the pointer on the handle, and the press takes its position from there.
        // The drag is left running, so the caller has to end it.
        ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
        t_mouse.buttons_down = 1;
        t_mouse.modifiers = p_modifiers;
        m_control->MouseMove(p_from.x, p_from.y);
        m_control->MouseDownWithTool(true);
        for (const ZVPoint &t_point : p_to)
            m_control->MouseMove(t_point.x, t_point.y);
    }

    FlippingControl *m_control = nullptr;
    bool m_had_grid = false;
    uint16_t m_grid_size = 4;
};

// One drag from the starting rectangle. Of the flips, the horizontal ones are compared.
struct ResizeCase
{
    const char *what;
    ZVPoint from;
    std::initializer_list<ZVPoint> to;
    uint32_t modifiers;
    bool centered;
    ZVRectangle expected;
    int flips_h;
};

void ExpectRect(const ZVRectangle &p_actual, const ZVRectangle &p_expected, const char *p_what)
{
    EXPECT_EQ(p_actual.x, p_expected.x) << p_what;
    EXPECT_EQ(p_actual.y, p_expected.y) << p_what;
    EXPECT_EQ(p_actual.width, p_expected.width) << p_what;
    EXPECT_EQ(p_actual.height, p_expected.height) << p_what;
}
} // namespace

TEST_F(ControlEditingTest, HandlesResizeWithTheKeysAndSettings)
{
    // The start is 80 by 40, a ratio of 2 to 1. Shift with a pull to (220, 150) would give 120 by
    // 50, and the width drops to 100; a pull to (200, 200) would give 100 by 100, and the height
    // drops to 50. From the top left the bottom stays at 140, so a height of 50 puts the top at
    // 90. With no width left, the height is 1 * 40 / 80, which rounds down to 0.
    const ResizeCase t_cases[] = {
        {"the bottom-right handle follows the pointer", {180, 140}, {{210, 150}}, 0, false, {100, 100, 110, 50}, 0},
        {"centered: the right handle 10 to the right widens by 20", {180, 120}, {{190, 120}}, 0, true,
         {90, 100, 100, 40}, 0},
        {"Shift keeps the ratio, narrowing a wide pull", {180, 140}, {{220, 150}}, kZVModifierShift, false,
         {100, 100, 100, 50}, 0},
        {"Shift keeps the ratio, lowering a tall pull", {180, 140}, {{200, 200}}, kZVModifierShift, false,
         {100, 100, 100, 50}, 0},
        {"Shift from the top-left keeps the bottom where it was", {100, 100}, {{80, 60}}, kZVModifierShift, false,
         {80, 90, 100, 50}, 0},
        {"Option makes it square with the smaller side", {180, 140}, {{240, 150}}, kZVModifierOption, false,
         {100, 100, 50, 50}, 0},
        {"the left handle past the right side flips once and goes on from the right", {100, 120},
         {{200, 120}, {220, 120}}, 0, false, {180, 100, 40, 40}, 1},
        {"the right handle past the left side leaves no width, never less", {180, 120}, {{60, 120}}, 0, false,
         {100, 100, 0, 40}, 1},
        {"Shift with no width left counts the width as 1", {100, 120}, {{180, 120}}, kZVModifierShift, false,
         {180, 100, 0, 0}, 0},
    };
    for (const ResizeCase &t_case : t_cases)
    {
        // All cases share one control, so its rectangle and horizontal flip count are set back
        // before each drag.
        m_control->SetRectangle(ZVRectangle{100, 100, 80, 40});
        m_control->m_flips_h = 0;
        g_engine.centered = t_case.centered;
        Drag(t_case.from, t_case.to, t_case.modifiers);
        // The rectangle is read while the drag is still running: each move applies the new size at
        // once.
        ExpectRect(m_control->GetRectangle(false), t_case.expected, t_case.what);
        EXPECT_EQ(m_control->m_flips_h, t_case.flips_h) << t_case.what;
        // Ending the drag has to clear the resizing state, or the next case would begin with a
        // resize in progress.
        m_control->EndMouseDrag(false, false);
        EXPECT_FALSE(m_control->GetState(kZVControlStateResizing)) << t_case.what;
    }
}

TEST_F(ControlEditingTest, AResizeIsUndoneAsOneStep)
{
    // The drag passes through 100 by 50 on its way to 120 by 60. A single Undo must go back to 80
    // by 40 and not to that middle size.
    Drag({180, 140}, {{200, 150}, {220, 160}}, 0);
    m_control->EndMouseDrag(false, false);
    ExpectRect(m_control->GetRectangle(false), {100, 100, 120, 60}, "resized");
    ASSERT_TRUE(g_undo_list.Undo());
    ExpectRect(m_control->GetRectangle(false), {100, 100, 80, 40}, "undone");
}

// A double click's release under the pointer tool ends a resize still in progress (the control's state
// cleared, its undo step kept) without the drag's own message.
TEST_F(ControlEditingTest, ADoubleReleaseUnderThePointerToolEndsTheDrag)
{
    // TearDown does not put the tool back, so the test saves and restores it itself.
    uint32_t t_old_tool = g_engine.tool;
    g_engine.tool = kZVToolPointer;
    m_main->Open();
    Drag({180, 140}, {{200, 150}}, 0);
    // Without a resize in progress the check after DoubleUp would pass for nothing, so the test
    // stops here if the drag did not start.
    ASSERT_TRUE(m_control->GetState(kZVControlStateResizing));
    EXPECT_TRUE(m_control->DoubleUp(1));
    EXPECT_FALSE(m_control->GetState(kZVControlStateResizing));
    ExpectRect(m_control->GetRectangle(false), {100, 100, 100, 50}, "resized");
    m_main->Close();
    g_engine.tool = t_old_tool;
}

TEST_F(ControlEditingTest, AHandleIsHitOnePixelBeyondItsSquare)
{
    // The top-left square covers 96 to 103 on both axes.
    EXPECT_EQ(m_control->HitResizeHandle(95, 95), kZVControlStateResizeTop | kZVControlStateResizeLeft);
    // One pixel more on each side makes the sensitive area 95 to 104, so 94 on a single axis is
    // already a miss.
    EXPECT_EQ(m_control->HitResizeHandle(104, 104), kZVControlStateResizeTop | kZVControlStateResizeLeft);
    EXPECT_EQ(m_control->HitResizeHandle(94, 95), 0u);
    // The bottom handle's centre is (140, 140) and its square covers y 136 to 143. The control's
    // own centre, (140, 120), has no handle.
    EXPECT_EQ(m_control->HitResizeHandle(140, 143), kZVControlStateResizeBottom);
    EXPECT_EQ(m_control->HitResizeHandle(183, 120), kZVControlStateResizeRight);
    EXPECT_EQ(m_control->HitResizeHandle(140, 120), 0u);
    // A locked location switches the handles off: the point that hit the top-left one above now
    // finds nothing.
    m_control->SetFlag(kZVObjectFlagLockLocation, true);
    EXPECT_EQ(m_control->HitResizeHandle(95, 95), 0u);
    EXPECT_FALSE(m_control->HandleIsUnder(95, 95));
}

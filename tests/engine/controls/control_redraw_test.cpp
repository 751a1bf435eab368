/*
 * Checks which part of a stack is marked for redrawing when a control is redrawn, moved, hidden or
 * shown, and how controls are sorted into layers. The redraw tests share one pattern: the fixture
 * places an open group, empties the stack's dirty rectangle, lets the test make a change and
 * compares the rectangle with the expected area. Requests add up in that rectangle, so a test has
 * to empty it between steps. The layer tests work on loose controls without a stack, and the
 * remaining ones cover the order of nested controls and the rounding of float rectangles.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/controls/control.h"
#include "engine/controls/group.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/property_id.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{

// A control of a class whose own code is not built: the layer computation reads its type and flags only.
class PlainButton : public ZVControl
{
  public:
    ZVChunkType GetType() const override { return kZVChunkTypeButton; }
    const char *GetTypeString() const override { return "button"; }
};

// Sets the ink by name through the property, as ink numbers are not passed in directly. A number
// other than 3 or 29 falls through to "srcOr", and the last check then fails unless the number was
// 7. A failed ASSERT leaves this helper, not the calling test.
void SetInk(ZVControl *p_control, uint8_t p_ink)
{
    const char *t_name = p_ink == 3 ? "srcCopy" : p_ink == 29 ? "blendSrcOver" : "srcOr";
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVStringCreateWithCString(t_name, t_text.Out()));
    ASSERT_TRUE(p_control->SetStringPropQuiet(kZVPropertyIdInk, t_text.Get()));
    ASSERT_EQ(p_control->GetInk(), p_ink);
}

// Compares all four values exactly. In the tests below 0, 0, 0, 0 means that nothing was marked.
bool SameRect(const ZVRectangle &p_rect, int16_t x, int16_t y, uint16_t w, uint16_t h)
{
    return ZVRectangleIsEqual(p_rect, ZVRectangle{x, y, w, h});
}

class ControlRedrawTest : public StackTest
{
  protected:
    void SetUp() override
    {
        StackTest::SetUp();
        AddCards(m_main, 1);
        m_card = m_main->GetCurrentCard();
        m_group = Place(nullptr, 10, 10, 100, 50);
        // Placing and opening the group may already have marked an area, so every test starts from
        // an empty one.
        ClearDirty();
    }

    // An open group at the rectangle, on the card or inside another group.
    ZVGroup *Place(ZVGroup *p_parent, int16_t x, int16_t y, uint16_t w, uint16_t h)
    {
        ZVGroup *t_group = ZVGroupCreate();
        t_group->SetId(m_main->NewObjectId());
        t_group->SetRect(ZVRectangle{x, y, w, h});
        t_group->SetFlag(kZVGroupFlagNotABackground, true);
        // Locked, so that adding children leaves its rectangle alone.
        t_group->SetFlag(kZVObjectFlagLockLocation, true);
        // Without a parent the group goes to the stack and gets a reference on the card; with one
        // it is appended to the parent alone.
        if (p_parent == nullptr)
        {
            m_main->AppendControl(t_group);
            m_card->AddObjectRef(t_group);
        }
        else
            p_parent->AppendControl(t_group);
        // Opened last, since a closed control is not redrawn and the tests would see no dirty
        // area.
        t_group->Open();
        return t_group;
    }

    // The stack's update step uses up the dirty rectangle and leaves it empty.
    void ClearDirty() { m_main->UpdateStep(); }
    const ZVRectangle &Dirty() const { return m_main->GetDirtyRect(); }

    ZVCard *m_card = nullptr;
    ZVGroup *m_group = nullptr;
};

TEST_F(ControlRedrawTest, RedrawMarksTheEffectiveRectOnlyWhileOpenAndShown)
{
    m_group->Redraw();
    EXPECT_TRUE(SameRect(Dirty(), 10, 10, 100, 50));

    ClearDirty();
    m_group->SetFlag(kZVObjectFlagVisible, false);
    m_group->Redraw();
    EXPECT_TRUE(SameRect(Dirty(), 0, 0, 0, 0)) << "an invisible control is not redrawn";

    // The group's own flag stays off; the stack's setting alone makes the redraw count.
    m_main->SetShowInvisiblesSetting(1);
    m_group->Redraw();
    EXPECT_TRUE(SameRect(Dirty(), 10, 10, 100, 50)) << "unless its stack shows invisible objects";

    ClearDirty();
    m_group->SetFlag(kZVObjectFlagVisible, true);
    m_group->Close();
    m_group->Redraw();
    EXPECT_TRUE(SameRect(Dirty(), 0, 0, 0, 0)) << "a closed control is not redrawn";
    // Opened again, so the group is left as SetUp made it.
    m_group->Open();
}

TEST_F(ControlRedrawTest, RequestsInsideAGroupAreClippedToIt)
{
    // The child reaches from (90, 40) to (130, 80), but the group ends at (110, 60), so 20 by 20
    // remains.
    ZVGroup *t_child = Place(m_group, 90, 40, 40, 40);
    ClearDirty();
    t_child->Redraw();
    EXPECT_TRUE(SameRect(Dirty(), 90, 40, 20, 20));

    ClearDirty();
    // Grown by 5 on each side the child starts at (85, 35). The right and bottom are still cut at
    // 110 and 60, which leaves 25 by 25.
    t_child->RedrawGrown(5);
    EXPECT_TRUE(SameRect(Dirty(), 85, 35, 25, 25));

    // A child of an invisible group is effectively invisible.
    ClearDirty();
    m_group->SetFlag(kZVObjectFlagVisible, false);
    t_child->Redraw();
    EXPECT_TRUE(SameRect(Dirty(), 0, 0, 0, 0));
}

TEST_F(ControlRedrawTest, MovingRedrawsTheOldAndTheNewPlace)
{
    m_group->SetRectAndRedraw(ZVRectangle{200, 100, 100, 50}, false);
    EXPECT_TRUE(SameRect(m_group->GetRect(), 200, 100, 100, 50));
    // The dirty area is one rectangle around both places: from (10, 10) to (300, 150), so 290 by
    // 140, with the space between them included.
    EXPECT_TRUE(SameRect(Dirty(), 10, 10, 290, 140));

    // Setting the same rectangle redraws only when the caller says the content changed.
    ClearDirty();
    m_group->SetRectAndRedraw(ZVRectangle{200, 100, 100, 50}, false);
    EXPECT_TRUE(SameRect(Dirty(), 0, 0, 0, 0));
    m_group->SetRectAndRedraw(ZVRectangle{200, 100, 100, 50}, true);
    EXPECT_TRUE(SameRect(Dirty(), 200, 100, 100, 50));

    // The rectangle it would have had: redrawn there and here, the control stays.
    ClearDirty();
    // The union of (0, 0) to (10, 10) and the group's real place, which ends at (300, 150).
    m_group->RedrawForRect(ZVRectangle{0, 0, 10, 10}, false);
    EXPECT_TRUE(SameRect(m_group->GetRect(), 200, 100, 100, 50));
    EXPECT_TRUE(SameRect(Dirty(), 0, 0, 300, 150));

    // A selected control's handles are redrawn with it.
    ClearDirty();
    m_group->SetState(kZVControlStateSelected, true);
    // Moving by 10 covers x from 200 to 310, so 110 wide. The handles add their size on every
    // side, hence twice in the width and height; the size is read from the engine's settings, so
    // the check does not depend on one value.
    m_group->SetRectAndRedraw(ZVRectangle{210, 100, 100, 50}, false);
    int16_t t_grow = int16_t(g_engine.selection_handle_size);
    EXPECT_TRUE(SameRect(Dirty(), int16_t(200 - t_grow), int16_t(100 - t_grow), uint16_t(110 + 2 * t_grow),
                         uint16_t(50 + 2 * t_grow)));
    m_group->SetState(kZVControlStateSelected, false);
}

TEST_F(ControlRedrawTest, VisibilityChangesRedrawTheAreaThatChanged)
{
    // Hidden: the area it covered.
    m_group->SetFlag(kZVObjectFlagVisible, false);
    // The flag is changed first and the old area passed in. The group is hidden by now, so it adds
    // no area of its own.
    m_group->RedrawVisibilityChange(ZVRectangle{10, 10, 100, 50});
    EXPECT_TRUE(SameRect(Dirty(), 10, 10, 100, 50));

    // Shown again: the area it covers now.
    ClearDirty();
    m_group->SetFlag(kZVObjectFlagVisible, true);
    // An empty old rectangle adds nothing: the dirty area is the group's own and is not stretched
    // to the origin.
    m_group->RedrawVisibilityChange(ZVRectangle{0, 0, 0, 0});
    EXPECT_TRUE(SameRect(Dirty(), 10, 10, 100, 50));
}

TEST_F(ControlRedrawTest, LayerModesFollowTheRequestTheInkAndTheClass)
{
    // One request for a layer mode with what may overrule it: the ink, the flags and the kind of
    // control. The mode and being a sprite are checked apart, since a container is no sprite
    // although its request was granted.
    struct Case
    {
        const char *what;
        bool button;
        uint8_t requested;
        uint8_t ink;
        uint32_t flags;
        bool opaque_flag;
        ZVLayerMode expected;
        bool sprite;
    };
    const Case kCases[] = {
        {"static group with copy ink is scenery", false, kZVLayerModeStatic, 3, 0, false, kZVLayerModeStatic, false},
        {"static group with blend ink is scenery", false, kZVLayerModeStatic, 29, 0, false, kZVLayerModeStatic, false},
        {"static group with another ink is a sprite", false, kZVLayerModeStatic, 7, 0, false, kZVLayerModeDynamic,
         true},
        {"plain group can scroll", false, kZVLayerModeScrolling, 3, 0, false, kZVLayerModeScrolling, true},
        {"group with a border cannot scroll", false, kZVLayerModeScrolling, 3, kZVObjectFlagShowBorder, false,
         kZVLayerModeDynamic, true},
        {"opaque group without its own colour cannot scroll", false, kZVLayerModeScrolling, 3, 0, true,
         kZVLayerModeDynamic, true},
        {"plain group can be a container", false, kZVLayerModeContainer, 3, 0, false, kZVLayerModeContainer, false},
        {"group with a scrollbar is no container", false, kZVLayerModeContainer, 3, kZVControlFlagVScrollbar, false,
         kZVLayerModeStatic, false},
        {"button asked to scroll is dynamic", true, kZVLayerModeScrolling, 3, 0, false, kZVLayerModeDynamic, true},
    };
    for (const Case &t_case : kCases)
    {
        // Fresh objects for each case, so no stored layer mode carries over. The group is made for
        // the button case too, which lets it be deleted without a condition.
        PlainButton t_button;
        ZVGroup *t_group = ZVGroupCreate();
        ZVControl *t_control = t_case.button ? static_cast<ZVControl *>(&t_button) : t_group;
        // The border is cleared before the case's flags are set; the other way round would wipe
        // out the border that one case asks for.
        t_control->SetFlag(kZVObjectFlagShowBorder, false);
        t_control->SetFlag(t_case.flags, true);
        t_control->SetFlag(kZVObjectFlagOpaque, t_case.opaque_flag);
        SetInk(t_control, t_case.ink);
        t_control->SetRequestedLayerMode(t_case.requested);
        EXPECT_EQ(t_control->ComputeLayerMode(true), t_case.expected) << t_case.what;
        EXPECT_EQ(t_control->IsSprite(), t_case.sprite) << t_case.what;
        // Once stored, the mode is read back without being computed again.
        SetInk(t_control, 7);
        EXPECT_EQ(t_control->ComputeLayerMode(false), t_case.expected) << t_case.what;
        // The layer is reset while the control still exists, before the group is deleted and the
        // button goes out of scope.
        t_control->ResetLayer();
        delete t_group;
    }
}

TEST_F(ControlRedrawTest, OpaqueButtonsBecomeOpaqueSprites)
{
    PlainButton t_button;
    t_button.SetFlag(kZVObjectFlagShowBorder, false);
    t_button.SetRequestedLayerMode(kZVLayerModeDynamic);
    t_button.SetFlag(0x20000, true);
    t_button.SetExtraFlag(kZVObjectExtraFlagNoFocusBorder, true);
    // The opaque mark goes with a dynamic layer here, so the mode is settled before the flag is
    // looked at. It is a flag of the layer, separate from the mode.
    ASSERT_EQ(t_button.ComputeLayerMode(true), kZVLayerModeDynamic);
    EXPECT_NE(t_button.GetLayer().flags & kZVLayerFlagOpaqueSprite, 0);

    // A focus border that shows makes it see-through.
    t_button.ResetLayer();
    // The border flag is worded as a negative: turning it off lets the focus border show. The
    // layer was reset just before, so the mark has to come from the new computation.
    t_button.SetExtraFlag(kZVObjectExtraFlagNoFocusBorder, false);
    t_button.ComputeLayerMode(true);
    EXPECT_EQ(t_button.GetLayer().flags & kZVLayerFlagOpaqueSprite, 0);
}

TEST_F(ControlRedrawTest, LayerOrderEntersAndLeavesGroups)
{
    // Builds a tree of two levels: the group holds two children, the second of which holds one of
    // its own, and one more group lies directly on the card.
    ZVGroup *t_a = Place(m_group, 20, 20, 10, 10);
    ZVGroup *t_b = Place(m_group, 30, 20, 10, 10);
    ZVGroup *t_inner = Place(t_b, 30, 20, 5, 5);
    ZVGroup *t_top = Place(nullptr, 200, 0, 10, 10);

    // Bottom to top: the group, its children depth first, then the next control of the card.
    std::vector<ZVControl *> t_order = {m_group, t_a, t_b, t_inner, t_top};
    for (size_t i = 0; i < t_order.size(); i++)
    {
        // The two directions must mirror each other, with null beyond either end. Going back from
        // the topmost group leads to the innermost child, not to the group that contains it.
        EXPECT_EQ(ZVControlNextInLayerOrder(t_order[i]), i + 1 < t_order.size() ? t_order[i + 1] : nullptr) << i;
        EXPECT_EQ(ZVControlPreviousInLayerOrder(t_order[i]), i > 0 ? t_order[i - 1] : nullptr) << i;
    }

    // The search climbs through both levels, and a group with no parent group is its own outermost
    // one.
    EXPECT_EQ(ZVGroupOutermost(t_inner), m_group);
    EXPECT_EQ(ZVGroupOutermost(m_group), m_group);
}

TEST(FloatRectBoundsTest, RoundsOutAndClampsTheSize)
{
    // The edges are rounded outwards, not the size: x runs from 0.5 to 1.5 and becomes 0 to 2, y
    // runs from -1.5 to -0.5 and becomes -2 to 0. A size of 1 thus grows to 2.
    ZVRectangle32 t_rect = ZVU_float_rect_integer_bounds(ZVFloatRectangle{0.5f, -1.5f, 1.0f, 1.0f});
    EXPECT_EQ(t_rect.x, 0);
    EXPECT_EQ(t_rect.y, -2);
    EXPECT_EQ(t_rect.width, 2);
    EXPECT_EQ(t_rect.height, 2);

    // Both sizes are beyond the largest 32-bit integer, 2147483647, and stop there. The position
    // is in range and stays as it is.
    t_rect = ZVU_float_rect_integer_bounds(ZVFloatRectangle{-10.0f, 0.0f, 1e30f, 3e9f});
    EXPECT_EQ(t_rect.x, -10);
    EXPECT_EQ(t_rect.width, INT32_MAX);
    EXPECT_EQ(t_rect.height, INT32_MAX);
}

} // namespace

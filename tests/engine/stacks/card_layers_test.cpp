/*
 * Checks the layer numbers that controls keep from one frame to the next, and the way device
 * rectangles are turned back into stack coordinates. The fixture puts real groups on the current
 * card of a stack, and SetLayer then writes their layer state by hand, so no frame has to be drawn
 * first. The card is asked to look up or reset that state, and the results are compared with the
 * numbers planted before. The rectangle test stands apart: it needs no stack and works from a
 * table of transforms.
 */
#include <gtest/gtest.h>

#include "engine/controls/control.h"
#include "engine/controls/group.h"
#include "engine/objects/redraw.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "tests/engine/stacks/stack_fixture.h"
#include "engine/stacks/card_layers.h"

namespace
{

// A sprite takes the dynamic mode and the sprite flag as well, while scenery and containers differ
// in their mode alone.
enum LayerKind
{
    kScenery,
    kSprite,
    kContainer,
};

// Gives a control the layer state the last frame would have left: an id and an effective mode.
void SetLayer(ZVControl *p_control, uint32_t p_id, LayerKind p_kind)
{
    ZVControlLayer &t_layer = p_control->GetLayer();
    t_layer.id = p_id;
    t_layer.state = 0;
    uint8_t t_mode = p_kind == kSprite ? kZVLayerModeDynamic : p_kind == kContainer ? kZVLayerModeContainer
                                                                                    : kZVLayerModeStatic;
    // The mode goes above the low three bits, which keep their old value: a mode of 2 over low
    // bits of 5 would give (2 << 3) | 5 = 21.
    t_layer.word = uint8_t((t_layer.word & 7) | (t_mode << 3));
    t_layer.flags = p_kind == kSprite ? kZVLayerFlagSprite : 0;
}

class CardLayersTest : public StackTest
{
  protected:
    void SetUp() override
    {
        StackTest::SetUp();
        // The card has to exist before it is fetched, since Place hangs its references on m_card.
        AddCards(m_main, 1);
        m_card = m_main->GetCurrentCard();
    }

    // A group without a parent goes into the stack's control list and is referenced by the card; a
    // nested one goes into its parent's list only. Both are appended, so the order of the calls is
    // the order from bottom to top.
    ZVGroup *Place(ZVGroup *p_parent)
    {
        ZVGroup *t_group = ZVGroupCreate();
        t_group->SetId(m_main->NewObjectId());
        t_group->SetRect(ZVRectangle{10, 10, 50, 50});
        t_group->SetFlag(kZVGroupFlagNotABackground, true);
        t_group->SetFlag(kZVObjectFlagLockLocation, true);
        if (p_parent == nullptr)
        {
            m_main->AppendControl(t_group);
            m_card->AddObjectRef(t_group);
        }
        else
            p_parent->AppendControl(t_group);
        t_group->Open();
        return t_group;
    }

    ZVCard *m_card = nullptr;
};

// A control placed above a neighbour appears in front of the nearest scenery layer down the order:
// sprites, container groups and controls the last frame did not number have no scenery number.
TEST_F(CardLayersTest, SceneryLayerBehindSkipsWhatHasNoSceneryNumber)
{
    // Bottom to top: a (scenery 7), b (sprite 2), c (container 6) holding c1 (scenery 5), d (no layer yet).
    ZVGroup *a = Place(nullptr);
    ZVGroup *b = Place(nullptr);
    ZVGroup *c = Place(nullptr);
    ZVGroup *c1 = Place(c);
    ZVGroup *d = Place(nullptr);
    SetLayer(a, 7, kScenery);
    SetLayer(b, 2, kSprite);
    SetLayer(c, 6, kContainer);
    SetLayer(c1, 5, kScenery);
    SetLayer(d, 0, kScenery);

    struct Case
    {
        ZVControl *below;
        uint32_t expected;
        const char *what;
    } t_cases[] = {
        {a, 7, "a scenery neighbour"},
        {b, 7, "past a sprite"},
        {c, 7, "past a container group and the sprite"},
        {c1, 5, "a container's child has its own number"},
        {d, 5, "past a control the last frame did not number"},
        {nullptr, m_card->GetBackgroundLayerId(), "at the bottom: the card's background"},
    };
    // The search begins at the neighbour itself. From d it goes down into c and finds c1 with 5,
    // but from c it leaves out c's own child and passes b to reach a with 7.
    for (const Case &t_case : t_cases)
        EXPECT_EQ(m_card->SceneryLayerBehind(t_case.below), t_case.expected) << t_case.what;

    // With nothing numbered below, the background is what lies behind.
    SetLayer(a, 0, kScenery);
    EXPECT_EQ(m_card->SceneryLayerBehind(b), m_card->GetBackgroundLayerId());
}

// The groups nest three deep with one more beside them, and each starts with an id other than 0,
// so a group the reset missed would still show its number.
TEST_F(CardLayersTest, ResetControlLayersReachesEveryDepth)
{
    ZVGroup *t_outer = Place(nullptr);
    ZVGroup *t_inner = Place(t_outer);
    ZVGroup *t_leaf = Place(t_inner);
    ZVGroup *t_other = Place(nullptr);
    SetLayer(t_outer, 4, kContainer);
    SetLayer(t_inner, 3, kScenery);
    SetLayer(t_leaf, 9, kSprite);
    SetLayer(t_other, 1, kScenery);

    m_card->ResetControlLayers();
    for (ZVControl *t_control : {(ZVControl *)t_outer, (ZVControl *)t_inner, (ZVControl *)t_leaf, (ZVControl *)t_other})
    {
        const ZVControlLayer &t_layer = t_control->GetLayer();
        EXPECT_EQ(t_layer.id, 0u);
        EXPECT_NE(t_layer.state & kZVLayerStateDirty, 0) << "the mode is recomputed next time";
        EXPECT_EQ(ZVControlLayerGetEffectiveMode(t_layer), 0);
        EXPECT_FALSE(t_control->IsSprite());
    }
}

TEST(CardLayerDrawing, DeviceRectanglesGoBackToStackCoordinatesRoundedOut)
{
    struct Case
    {
        float transform[6];
        ZVRectangle32 device;
        ZVRectangle expected;
        const char *what;
    } t_cases[] = {
        {{1, 0, 0, 1, 0, 0}, {5, 6, 20, 30}, {5, 6, 20, 30}, "identity"},
        {{2, 0, 0, 2, 10, 20}, {30, 40, 40, 60}, {10, 10, 20, 30}, "scale and translation"},
        {{2, 0, 0, 2, 0, 0}, {3, 3, 3, 3}, {1, 1, 2, 2}, "a partly covered pixel counts"},
        {{0, 0, 0, 0, 0, 0}, {0, 0, 10, 10}, {0, 0, 0, 0}, "a transform that cannot be inverted"},
    };
    for (const Case &t_case : t_cases)
    {
        // In the second case x is (30 - 10) / 2 = 10 and the width 40 / 2 = 20. In the third the
        // edges 3 and 6 become 1.5 and 3, which round outwards to 1 and 3, hence a width of 2.
        ZVRectangle t_rect = ZVRedrawDeviceRectToStackRect(t_case.transform, t_case.device);
        EXPECT_TRUE(ZVRectangleIsEqual(t_rect, t_case.expected))
            << t_case.what << ": " << t_rect.x << "," << t_rect.y << "," << t_rect.width << "," << t_rect.height;
    }
}

} // namespace

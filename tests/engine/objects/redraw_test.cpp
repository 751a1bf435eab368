// Screen lock, dirty flag and screen updates over the engine's open-stack list; and the layer modes of
// controls in the tile cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/deferred_actions.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/redraw.h"
#include "engine/objects/stack_list.h"
#include "engine/stacks/stack.h"
#include "tests/engine/objects/test_object.h"

// What the update asked of the open stacks.
static std::vector<std::string> s_log;

static std::string Label(ZVObject *p_stack)
{
    return ZVStringGetCString(ZVNameGetString(p_stack->GetName()));
}

// A stack whose window steps are logged in place of reaching a window.
class LoggingStack : public ZVStack
{
  public:
    void DirtyRect(const ZVRectangle &) override
    {
        s_log.push_back("dirty " + Label(this));
        ZVRedrawMarkScreenDirty();
    }
    void UpdateStep() override { s_log.push_back("update " + Label(this)); }
    void UpdateRectFromWindow() override { s_log.push_back("reshape " + Label(this)); }
    uint32_t OpenInMode(const ZVRectangle &, uint32_t, ZVStack *, uint32_t, uint32_t) override
    {
        s_log.push_back("reopen " + Label(this));
        return 1;
    }
};

void ZVStackPlayVisualEffects(ZVObject *p_stack)
{
    s_log.push_back("effects " + Label(p_stack) + " " + std::to_string(ZVRedrawTakeVisualEffects()));
}

class RedrawTest : public PoolFixture
{
  protected:
    void SetUp() override
    {
        PoolFixture::SetUp();
        m_first.SetNameFromCString("first");
        m_second.SetNameFromCString("second");
        ZVRedrawResetScreenLock();
        ZVRedrawAllowUpdates();
        ZVEngineRunPendingActions(kZVPendingActionScreenUpdate);
        ZVEngineClearPendingActions(kZVPendingActionsAll);
        ZVRedrawTakeVisualEffects();
        // Frontmost first: the second is added first so that the first ends on top.
        ASSERT_TRUE(g_stack_list.Add(&m_second));
        ASSERT_TRUE(g_stack_list.Add(&m_first));
        s_log.clear();
    }
    void TearDown() override
    {
        g_stack_list.Remove(&m_first);
        g_stack_list.Remove(&m_second);
        ZVEngineSetDefaultStack(nullptr);
        ZVEngineClearPendingActions(kZVPendingActionsAll);
        PoolFixture::TearDown();
    }

    static bool UpdatePending() { return (ZVEngineGetPendingActions() & kZVPendingActionScreenUpdate) != 0; }

    LoggingStack m_first;
    LoggingStack m_second;
};

TEST_F(RedrawTest, RequestsAccumulateUnderTheLockAndAreDrawnOnceWhenItIsReleased)
{
    ZVRedrawLockScreen();
    ZVRedrawLockScreen();
    ZVStackDirtyRect(&m_first, ZVRectangle{0, 0, 10, 10});
    ZVStackDirtyRect(&m_second, ZVRectangle{5, 5, 10, 10});
    ZVStackDirtyRect(&m_first, ZVRectangle{20, 20, 10, 10});
    EXPECT_TRUE(ZVRedrawIsScreenDirty());
    EXPECT_FALSE(UpdatePending());

    // The main loop runs while the screen is locked: nothing reaches any window.
    ZVEngineRunPendingActions(kZVPendingActionsAll);
    ZVRedrawUpdateScreen();
    EXPECT_EQ(s_log.size(), 3u);

    EXPECT_EQ(ZVRedrawUnlockScreen(), 1u);
    EXPECT_TRUE(ZVRedrawIsScreenLocked());
    EXPECT_FALSE(UpdatePending());
    EXPECT_EQ(ZVRedrawUnlockScreen(), 0u);
    EXPECT_TRUE(UpdatePending());

    s_log.clear();
    ZVEngineRunPendingActions(kZVPendingActionsAll);
    // Each stack once, the last opened first.
    EXPECT_EQ(s_log, (std::vector<std::string>{"update second", "update first"}));
    EXPECT_FALSE(ZVRedrawIsScreenDirty());
    EXPECT_FALSE(UpdatePending());
}

TEST_F(RedrawTest, UnlockingAnUnlockedScreenRequestsNothing)
{
    ZVRedrawMarkScreenDirty();
    ZVEngineClearPendingActions(kZVPendingActionScreenUpdate);
    EXPECT_EQ(ZVRedrawUnlockScreen(), 0u);
    EXPECT_EQ(ZVRedrawUnlockScreenWithEffects(), 0u);
    EXPECT_FALSE(ZVRedrawIsScreenLocked());
    EXPECT_FALSE(UpdatePending());
}

TEST_F(RedrawTest, HeldBackUpdatesWaitUntilAllowedWhateverTheLock)
{
    ZVRedrawSuppressUpdates();
    ZVRedrawLockScreen();
    ZVRedrawMarkScreenDirty();
    ZVRedrawUnlockScreen();
    EXPECT_FALSE(UpdatePending());
    ZVRedrawUpdateScreen();
    EXPECT_TRUE(s_log.empty());
    ZVRedrawAllowUpdates();
    EXPECT_TRUE(UpdatePending());
}

TEST_F(RedrawTest, TheLockCountSaturatesInsteadOfWrappingToUnlocked)
{
    for (uint32_t i = 0; i < 65535u + 3; i++)
        ZVRedrawLockScreen();
    EXPECT_EQ(ZVRedrawGetScreenLockCount(), 65535u);
    ZVRedrawMarkScreenDirty();
    EXPECT_TRUE(ZVRedrawIsScreenLocked());
    EXPECT_FALSE(UpdatePending());
    EXPECT_EQ(ZVRedrawUnlockScreen(), 65534u);
    EXPECT_TRUE(ZVRedrawIsScreenLocked());
}

TEST_F(RedrawTest, RestoringASavedCountOfZeroRequestsTheUpdate)
{
    ZVRedrawLockScreen();
    uint16_t t_saved;
    ZVRedrawSaveScreenLock(t_saved);
    EXPECT_EQ(t_saved, 1u);
    ZVRedrawMarkScreenDirty();
    ZVRedrawRestoreScreenLock(3);
    EXPECT_FALSE(UpdatePending());
    ZVRedrawRestoreScreenLock(0);
    EXPECT_TRUE(UpdatePending());
}

TEST_F(RedrawTest, QueuedVisualEffectsPlayOnTheDefaultStackAtTheLastUnlock)
{
    ZVEngineSetDefaultStack(&m_second);
    ZVRedrawLockScreen();
    ZVRedrawLockScreen();
    ZVRedrawQueueVisualEffect();
    ZVRedrawQueueVisualEffect();
    ZVRedrawUnlockScreenWithEffects();
    EXPECT_TRUE(s_log.empty());
    ZVRedrawUnlockScreenWithEffects();
    EXPECT_EQ(s_log, (std::vector<std::string>{"effects second 2"}));
    EXPECT_EQ(ZVRedrawCountVisualEffects(), 0u);
}

TEST_F(RedrawTest, AStackWithAPendingReshapeReopensAndEveryStackIsUpdated)
{
    m_second.SetState(kZVStackStateReshapePending, true);
    ZVRedrawMarkScreenDirty();
    ZVRedrawUpdateScreenIfNeeded();
    EXPECT_EQ(s_log, (std::vector<std::string>{"reshape second", "reopen second", "update second", "update first",
                                               "update first"}));
    EXPECT_FALSE(ZVRedrawIsScreenDirty());
    EXPECT_FALSE(UpdatePending());
}

TEST_F(RedrawTest, AnObjectAsksItsStackToMarkTheRectangle)
{
    // The base class finds the stack through its owners, ending at the default stack.
    ZVEngineSetDefaultStack(&m_first);
    TestObject t_button;
    ZVRedrawInvalidateStackRect(&t_button, ZVRectangle{1, 2, 3, 4});
    EXPECT_EQ(s_log, (std::vector<std::string>{"dirty first"}));
    EXPECT_TRUE(UpdatePending());
}

// ---- Layer modes.

static ZVLayerFacts Facts(ZVChunkType p_type, uint32_t p_flags, uint8_t p_ink = 3)
{
    ZVLayerFacts t_facts{};
    t_facts.type = p_type;
    t_facts.flags = p_flags;
    t_facts.ink = p_ink;
    t_facts.focus_border_hidden = true;
    return t_facts;
}

static ZVControlLayer Requested(uint8_t p_mode)
{
    ZVControlLayer t_layer{};
    t_layer.word = p_mode;
    t_layer.state = kZVLayerStateDirty;
    return t_layer;
}

struct LayerCase
{
    const char *what;
    ZVLayerFacts facts;
    uint8_t requested;
    ZVLayerMode mode;
    uint8_t flags;
};

TEST(LayerModeTest, EachRequestedModeBecomesTheEffectiveModeItsControlAllows)
{
    ZVLayerFacts t_menu_button = Facts(kZVChunkTypeButton, 0x20000);
    t_menu_button.button_style = 11;
    ZVLayerFacts t_group_with_effects = Facts(kZVChunkTypeGroup, kZVObjectFlagOpaque);
    t_group_with_effects.has_effects = true;
    t_group_with_effects.effects_allow_opaque = true;
    ZVLayerFacts t_backed_group = Facts(kZVChunkTypeGroup, kZVObjectFlagOpaque);
    t_backed_group.has_back_color = true;

    const LayerCase kCases[] = {
        {"static graphic with ink 3 is scenery", Facts(kZVChunkTypeGraphic, 0), 0, kZVLayerModeStatic, 0},
        {"static graphic with ink 29 is scenery", Facts(kZVChunkTypeGraphic, 0, 29), 0, kZVLayerModeStatic, 0},
        {"static graphic with another ink is a sprite", Facts(kZVChunkTypeGraphic, 0, 7), 0, kZVLayerModeDynamic,
         kZVLayerFlagSprite},
        {"dynamic opaque image is an opaque sprite", Facts(kZVChunkTypeImage, 0), 1, kZVLayerModeDynamic,
         kZVLayerFlagSprite | kZVLayerFlagOpaqueSprite | kZVLayerFlagOpaque},
        {"dynamic image with a border is a plain sprite", Facts(kZVChunkTypeImage, kZVObjectFlagShowBorder), 1,
         kZVLayerModeDynamic, kZVLayerFlagSprite},
        {"dynamic opaque field is a sprite but not an opaque one", Facts(kZVChunkTypeField, 0), 1,
         kZVLayerModeDynamic, kZVLayerFlagSprite | kZVLayerFlagOpaque},
        {"a menu-style button is never opaque", t_menu_button, 1, kZVLayerModeDynamic, kZVLayerFlagSprite},
        {"scrolling opaque group scrolls", Facts(kZVChunkTypeGroup, 0), 2, kZVLayerModeScrolling,
         kZVLayerFlagSprite | kZVLayerFlagOpaque},
        {"scrolling group with a border is dynamic", Facts(kZVChunkTypeGroup, kZVObjectFlagShowBorder), 2,
         kZVLayerModeDynamic, kZVLayerFlagSprite},
        {"scrolling opaque group without a back colour is dynamic", Facts(kZVChunkTypeGroup, kZVObjectFlagOpaque),
         2, kZVLayerModeDynamic, kZVLayerFlagSprite},
        {"scrolling opaque group with a back colour scrolls", t_backed_group, 2, kZVLayerModeScrolling,
         kZVLayerFlagSprite | kZVLayerFlagOpaque},
        {"scrolling field is dynamic", Facts(kZVChunkTypeField, 0), 2, kZVLayerModeDynamic,
         kZVLayerFlagSprite | kZVLayerFlagOpaque},
        {"container opaque group contains", Facts(kZVChunkTypeGroup, 0), 3, kZVLayerModeContainer,
         kZVLayerFlagOpaque},
        {"container field is static", Facts(kZVChunkTypeField, 0), 3, kZVLayerModeStatic, kZVLayerFlagOpaque},
        {"container group opaque through its effects is static", t_group_with_effects, 3, kZVLayerModeStatic,
         kZVLayerFlagEffectsOpaque},
    };
    for (const LayerCase &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        ZVControlLayer t_layer = Requested(t_case.requested);
        t_layer.flags = 0x41; // the control's own bits survive
        EXPECT_EQ(ZVControlLayerComputeMode(t_case.facts, t_layer, true), t_case.mode);
        EXPECT_EQ(ZVControlLayerGetEffectiveMode(t_layer), t_case.mode);
        EXPECT_EQ(ZVControlLayerGetRequestedMode(t_layer), t_case.requested);
        EXPECT_EQ(t_layer.flags, t_case.flags | 0x41);
        EXPECT_EQ(t_layer.state & kZVLayerStateDirty, 0);
    }
}

TEST(LayerModeTest, ACleanLayerAnswersItsStoredModeUntilReset)
{
    ZVLayerFacts t_sprite_ink = Facts(kZVChunkTypeGraphic, 0, 7);
    ZVControlLayer t_layer = Requested(kZVLayerModeStatic);
    t_layer.word |= kZVLayerModeContainer << 3;
    t_layer.id = 12;
    t_layer.state = 0;
    EXPECT_EQ(ZVControlLayerComputeMode(t_sprite_ink, t_layer, true), kZVLayerModeContainer);

    ZVControlLayerReset(t_layer);
    EXPECT_EQ(t_layer.id, 0u);
    EXPECT_EQ(ZVControlLayerGetEffectiveMode(t_layer), 0);
    EXPECT_EQ(ZVControlLayerComputeMode(t_sprite_ink, t_layer, false), kZVLayerModeDynamic);
    // Without storing, the layer stays to be computed.
    EXPECT_NE(t_layer.state & kZVLayerStateDirty, 0);
}

TEST(LayerModeTest, RequestedModesBeyondContainerKeepTheStoredMode)
{
    ZVControlLayer t_layer = Requested(5);
    t_layer.id = 3;
    t_layer.word |= kZVLayerModeDynamic << 3;
    EXPECT_EQ(ZVControlLayerComputeMode(Facts(kZVChunkTypeGraphic, 0), t_layer, true), kZVLayerModeDynamic);
}

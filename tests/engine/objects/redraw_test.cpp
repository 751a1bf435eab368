// Screen lock, dirty flag and screen updates over the engine's open-stack list; and the layer modes of
// controls in the tile cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/deferred_actions.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/redraw.h"
#include "engine/objects/stack_list.h"
#include "engine/objects/stack_services.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "tests/engine/objects/test_object.h"

// The visual effects played: each test puts a recorder in the stack seam in place of the stacks' player, to
// see when and where the queue is played.
static std::vector<std::string> s_log;

static std::string Label(ZVObject *p_stack)
{
    return ZVStringGetCString(ZVNameGetString(p_stack->GetName()));
}

// Taking the effects empties the queue, so each log line holds the count played at that moment.
// Two effects queued while the second stack is the default give "effects second 2".
static void FakePlayVisualEffects(ZVObject *p_stack)
{
    s_log.push_back("effects " + Label(p_stack) + " " + std::to_string(ZVRedrawTakeVisualEffects()));
}

// Starts from the default table and replaces one operation, so the other stack services behave as
// they do without the recorder.
static const ZVStackServices kFakeStacks = [] {
    ZVStackServices t_ops = g_zv_stack_services.GetDefaults();
    t_ops.play_visual_effects = FakePlayVisualEffects;
    return t_ops;
}();

// Two real stacks, made by the stack factory and opened in their own mode (the plain screen gives them no
// window). A stack's update step works out the window title its open, stale title asks for: a title
// still stale after a step shows that the update did not reach the stack.
class RedrawTest : public PoolFixture
{
  protected:
    // Installed after the program's own seams, for the test's life.
    ZVSeamScope<ZVStackServices> m_stacks{g_zv_stack_services, kFakeStacks};

    // The lock count, the held-back state, the pending actions and the effects queue are global,
    // so what an earlier test left is cleared before the stacks exist. The name table is created
    // before the stacks and released after them.
    void SetUp() override
    {
        PoolFixture::SetUp();
        ZVEngineSetGlobalDefaults();
        ASSERT_TRUE(ZVNameConstantTableCreate());
        ZVRedrawResetScreenLock();
        ZVRedrawAllowUpdates();
        ZVEngineRunPendingActions(kZVPendingActionScreenUpdate);
        ZVEngineClearPendingActions(kZVPendingActionsAll);
        ZVRedrawTakeVisualEffects();
        m_first = MakeRealStack("first");
        m_second = MakeRealStack("second");
        ASSERT_TRUE(m_first != nullptr && m_second != nullptr);
        // Frontmost first: the second opens first so that the first ends on top.
        m_second->Open();
        m_first->Open();
        ASSERT_EQ(g_stack_list.GetTopStack(), m_first);
        // Both stacks get their first update here, so a test starts with computed titles and no
        // pending request. A later stale title or pending bit is then the test's own doing.
        ZVEngineRunPendingActions(kZVPendingActionScreenUpdate);
        ZVEngineClearPendingActions(kZVPendingActionsAll);
        ZVRedrawUpdateScreen();
        // The log outlives each test, so an entry left in it would break the next exact
        // comparison.
        s_log.clear();
    }
    // Runs even when an assertion stopped SetUp early, so either stack may still be null.
    void TearDown() override
    {
        // Some tests make one of these stacks the default. The global pointer is cleared before
        // the stacks are deleted, or it would be left pointing at freed memory.
        ZVEngineSetDefaultStack(nullptr);
        for (ZVStack *t_stack : {m_first, m_second})
        {
            // Closes until the stack reports itself closed, because one Close need not undo
            // repeated opens.
            while (t_stack != nullptr && t_stack->IsOpen())
                t_stack->Close();
            delete t_stack;
        }
        ZVRedrawResetScreenLock();
        ZVEngineClearPendingActions(kZVPendingActionsAll);
        ZVNameConstantTableRelease();
        PoolFixture::TearDown();
    }

    static bool UpdatePending() { return (ZVEngineGetPendingActions() & kZVPendingActionScreenUpdate) != 0; }
    // A missing cached title counts as stale too, so false means that an update step has both
    // computed the title and cleared the flag.
    static bool TitleStale(ZVStack *p_stack)
    {
        return p_stack->GetState(kZVStackStateTitleStale) || p_stack->GetCachedTitle() == nullptr;
    }

    ZVStack *m_first = nullptr;
    ZVStack *m_second = nullptr;
};

TEST_F(RedrawTest, RequestsAccumulateUnderTheLockAndAreDrawnOnceWhenItIsReleased)
{
    ASSERT_FALSE(TitleStale(m_first));
    // Two locks, so that the first unlock below has to leave the screen locked.
    ZVRedrawLockScreen();
    ZVRedrawLockScreen();
    m_first->MarkTitleStale();
    m_second->MarkTitleStale();
    ZVStackDirtyRect(m_first, ZVRectangle{0, 0, 10, 10});
    ZVStackDirtyRect(m_second, ZVRectangle{5, 5, 10, 10});
    // The dirty flag is raised at once even under the lock. Only the request for an update waits.
    EXPECT_TRUE(ZVRedrawIsScreenDirty());
    EXPECT_FALSE(UpdatePending());

    // The main loop runs while the screen is locked: nothing reaches any stack.
    ZVEngineRunPendingActions(kZVPendingActionsAll);
    ZVRedrawUpdateScreen();
    EXPECT_TRUE(TitleStale(m_first));
    EXPECT_TRUE(TitleStale(m_second));

    // Unlocking answers the locks that remain: 2 becomes 1 and nothing is requested, then 1
    // becomes 0 and the dirty screen gets its update request.
    EXPECT_EQ(ZVRedrawUnlockScreen(), 1u);
    EXPECT_TRUE(ZVRedrawIsScreenLocked());
    EXPECT_FALSE(UpdatePending());
    EXPECT_EQ(ZVRedrawUnlockScreen(), 0u);
    EXPECT_TRUE(UpdatePending());

    ZVEngineRunPendingActions(kZVPendingActionsAll);
    // Every open stack is updated.
    EXPECT_FALSE(TitleStale(m_first));
    EXPECT_FALSE(TitleStale(m_second));
    // Only the first five characters are compared, so text after the stack's name in the title
    // does not matter.
    EXPECT_EQ(std::string(ZVStringGetCString(m_first->GetCachedTitle())).substr(0, 5), "first");
    EXPECT_FALSE(ZVRedrawIsScreenDirty());
    EXPECT_FALSE(UpdatePending());
}

TEST_F(RedrawTest, UnlockingAnUnlockedScreenRequestsNothing)
{
    // The screen is left dirty with its request removed. If unlocking at zero acted like a last
    // unlock, the pending bit would come back and the test would see it.
    ZVRedrawMarkScreenDirty();
    ZVEngineClearPendingActions(kZVPendingActionScreenUpdate);
    // The count stays at 0 instead of going below it, which for an unsigned count would mean a
    // very large number of locks.
    EXPECT_EQ(ZVRedrawUnlockScreen(), 0u);
    EXPECT_EQ(ZVRedrawUnlockScreenWithEffects(), 0u);
    EXPECT_FALSE(ZVRedrawIsScreenLocked());
    EXPECT_FALSE(UpdatePending());
}

TEST_F(RedrawTest, HeldBackUpdatesWaitUntilAllowedWhateverTheLock)
{
    // Holding updates back is a state apart from the lock count: the count returns to 0 below and
    // still no request is made.
    ZVRedrawSuppressUpdates();
    ZVRedrawLockScreen();
    ZVRedrawMarkScreenDirty();
    m_first->MarkTitleStale();
    ZVRedrawUnlockScreen();
    EXPECT_FALSE(UpdatePending());
    ZVRedrawUpdateScreen();
    EXPECT_TRUE(TitleStale(m_first)) << "held back: the stack is not updated";
    // Allowing updates makes the request itself, because the screen became dirty while they were
    // held back.
    ZVRedrawAllowUpdates();
    EXPECT_TRUE(UpdatePending());
    ZVEngineRunPendingActions(kZVPendingActionsAll);
    EXPECT_FALSE(TitleStale(m_first));
}

TEST_F(RedrawTest, TheLockCountSaturatesInsteadOfWrappingToUnlocked)
{
    // Locks 65538 times, three more than a 16-bit count can hold. A wrapping count would show 2
    // here and would have passed through 0, unlocked, on the way.
    for (uint32_t i = 0; i < 65535u + 3; i++)
        ZVRedrawLockScreen();
    EXPECT_EQ(ZVRedrawGetScreenLockCount(), 65535u);
    ZVRedrawMarkScreenDirty();
    EXPECT_TRUE(ZVRedrawIsScreenLocked());
    EXPECT_FALSE(UpdatePending());
    // The three locks beyond the limit are forgotten, so one unlock leads from 65535 to 65534.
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
    // Restoring sets the count outright: from 1 to 3 the screen stays locked and nothing is
    // requested. Setting it to 0 acts as the last unlock does, and the dirty screen gets its
    // request.
    ZVRedrawRestoreScreenLock(3);
    EXPECT_FALSE(UpdatePending());
    ZVRedrawRestoreScreenLock(0);
    EXPECT_TRUE(UpdatePending());
}

TEST_F(RedrawTest, QueuedVisualEffectsPlayOnTheDefaultStackAtTheLastUnlock)
{
    ZVEngineSetDefaultStack(m_second);
    ZVRedrawLockScreen();
    ZVRedrawLockScreen();
    ZVRedrawQueueVisualEffect();
    ZVRedrawQueueVisualEffect();
    // This unlock takes the count from 2 to 1, so the effects stay queued.
    ZVRedrawUnlockScreenWithEffects();
    EXPECT_TRUE(s_log.empty());
    ZVRedrawUnlockScreenWithEffects();
    // One call plays both queued effects. It gets the default stack, although the first stack is
    // the frontmost one.
    EXPECT_EQ(s_log, (std::vector<std::string>{"effects second 2"}));
    EXPECT_EQ(ZVRedrawCountVisualEffects(), 0u);
}

TEST_F(RedrawTest, AStackWithAPendingReshapeReopensAndEveryStackIsUpdated)
{
    m_first->MarkTitleStale();
    m_second->MarkTitleStale();
    // The second stack starts behind the first, so finding it on top afterwards shows that it was
    // opened again.
    m_second->SetState(kZVStackStateReshapePending, true);
    ZVRedrawMarkScreenDirty();
    // Updates at once, without a pass through the pending actions. The reopening reorders the
    // open-stack list during the update, and both titles must still be refreshed.
    ZVRedrawUpdateScreenIfNeeded();
    // Re-opened in its own mode, the open stack comes to the front without closing.
    EXPECT_FALSE(m_second->GetState(kZVStackStateReshapePending));
    EXPECT_TRUE(m_second->IsOpen());
    EXPECT_EQ(g_stack_list.GetTopStack(), m_second);
    EXPECT_FALSE(TitleStale(m_first));
    EXPECT_FALSE(TitleStale(m_second));
    EXPECT_FALSE(ZVRedrawIsScreenDirty());
    EXPECT_FALSE(UpdatePending());
}

TEST_F(RedrawTest, AnObjectAsksItsStackToMarkTheRectangle)
{
    // The base class finds the stack through its owners, ending at the default stack: without one,
    // nothing is marked.
    TestObject t_button;
    ZVRedrawInvalidateStackRect(&t_button, ZVRectangle{1, 2, 3, 4});
    EXPECT_FALSE(ZVRedrawIsScreenDirty());
    EXPECT_FALSE(UpdatePending());
    ZVEngineSetDefaultStack(m_first);
    ZVRedrawInvalidateStackRect(&t_button, ZVRectangle{1, 2, 3, 4});
    EXPECT_TRUE(ZVRedrawIsScreenDirty());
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

// The requested mode fills the low bits of the word and the effective mode starts as 0. The dirty
// state makes the next compute work the mode out instead of answering the stored one.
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
    // 0 asks for static, 1 for dynamic, 2 for scrolling and 3 for container.
    uint8_t requested;
    ZVLayerMode mode;
    // The bits the computation is expected to add. The control's own bits are not listed here.
    uint8_t flags;
};

TEST(LayerModeTest, EachRequestedModeBecomesTheEffectiveModeItsControlAllows)
{
    // These three cases need facts beyond the type, flags and ink that the helper takes.
    ZVLayerFacts t_menu_button = Facts(kZVChunkTypeButton, 0x20000);
    t_menu_button.button_style = 11;
    ZVLayerFacts t_group_with_effects = Facts(kZVChunkTypeGroup, kZVObjectFlagOpaque);
    t_group_with_effects.has_effects = true;
    t_group_with_effects.effects_allow_opaque = true;
    ZVLayerFacts t_backed_group = Facts(kZVChunkTypeGroup, kZVObjectFlagOpaque);
    t_backed_group.has_back_color = true;

    // The cases run in order of requested mode. A refused scrolling mode falls back to dynamic and
    // a refused container mode to static. Some neighbours differ in a single fact: an opaque group
    // asking to scroll becomes dynamic without a back colour and scrolls with one.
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
        // The request is kept when the control cannot have it: a scrolling field is effectively
        // dynamic but still answers 2 here.
        EXPECT_EQ(ZVControlLayerGetRequestedMode(t_layer), t_case.requested);
        EXPECT_EQ(t_layer.flags, t_case.flags | 0x41);
        EXPECT_EQ(t_layer.state & kZVLayerStateDirty, 0);
    }
}

TEST(LayerModeTest, ACleanLayerAnswersItsStoredModeUntilReset)
{
    // With this ink a static graphic computes to dynamic, so the container answer below can only
    // come from the stored mode.
    ZVLayerFacts t_sprite_ink = Facts(kZVChunkTypeGraphic, 0, 7);
    ZVControlLayer t_layer = Requested(kZVLayerModeStatic);
    // The effective mode is stored three bits above the requested one in the same word.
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
    // 5 fits in the three bits of the requested mode, so it does not spill into the stored mode
    // set below. A static request for this graphic would give static, so the dynamic answer shows
    // that the stored mode was kept.
    ZVControlLayer t_layer = Requested(5);
    t_layer.id = 3;
    t_layer.word |= kZVLayerModeDynamic << 3;
    EXPECT_EQ(ZVControlLayerComputeMode(Facts(kZVChunkTypeGraphic, 0), t_layer, true), kZVLayerModeDynamic);
}

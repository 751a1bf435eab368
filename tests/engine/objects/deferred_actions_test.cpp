// The pending-actions word: bit 4 drains the deleted objects, bit 1 updates the screen, each only when
// both the word and the caller's mask have it.
#include <gtest/gtest.h>

#include "engine/objects/deferred_actions.h"
#include "engine/objects/redraw.h"
#include "tests/engine/objects/test_object.h"

class DeferredActionsTest : public PoolFixture
{
  protected:
    void SetUp() override
    {
        PoolFixture::SetUp();
        ZVRedrawResetScreenLock();
        ZVRedrawAllowUpdates();
        ZVEngineClearPendingActions(kZVPendingActionsAll);
    }
    void TearDown() override
    {
        ZVEngineRunPendingActions(kZVPendingActionsAll);
        PoolFixture::TearDown();
    }
};

TEST_F(DeferredActionsTest, ADeletionWaitsForTheDeletionBitAndDiesWhenItRuns)
{
    TestObject *t_object = new TestObject();
    bool t_destroyed = false;
    t_object->on_destroy = [&t_destroyed](TestObject *) { t_destroyed = true; };
    t_object->DeleteByScript();
    EXPECT_EQ(ZVEngineGetPendingActions(), kZVPendingActionDeletions);

    // A runner that only updates the screen leaves the deletion waiting.
    EXPECT_EQ(ZVEngineRunPendingActions(kZVPendingActionScreenUpdate), kZVPendingActionDeletions);
    EXPECT_FALSE(t_destroyed);

    EXPECT_EQ(ZVEngineRunPendingActions(kZVPendingActionDeletions), 0u);
    EXPECT_TRUE(t_destroyed);
}

TEST_F(DeferredActionsTest, TheUpdateBitIsLeftAloneByADeletionOnlyRun)
{
    ZVRedrawMarkScreenDirty();
    EXPECT_EQ(ZVEngineGetPendingActions(), kZVPendingActionScreenUpdate);
    EXPECT_EQ(ZVEngineRunPendingActions(kZVPendingActionDeletions), kZVPendingActionScreenUpdate);
    EXPECT_TRUE(ZVRedrawIsScreenDirty());

    EXPECT_EQ(ZVEngineRunPendingActions(kZVPendingActionsAll), 0u);
    EXPECT_FALSE(ZVRedrawIsScreenDirty());
}

TEST_F(DeferredActionsTest, BothBitsRunInOnePassDeletionsFirst)
{
    TestObject *t_object = new TestObject();
    bool t_dirty_when_destroyed = false;
    t_object->on_destroy = [&t_dirty_when_destroyed](TestObject *) {
        t_dirty_when_destroyed = ZVRedrawIsScreenDirty();
    };
    ZVRedrawMarkScreenDirty();
    t_object->DeleteByScript();
    EXPECT_EQ(ZVEngineGetPendingActions(), kZVPendingActionsAll);
    EXPECT_EQ(ZVEngineRunPendingActions(kZVPendingActionsAll), 0u);
    // The object was gone before the update cleaned the screen.
    EXPECT_TRUE(t_dirty_when_destroyed);
    EXPECT_FALSE(ZVRedrawIsScreenDirty());
}

#include "engine/objects/deleted_object_pool.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/objects/deferred_actions.h"
#include "engine/objects/object_hooks.h"
#include "tests/engine/objects/test_object.h"

namespace
{
// A wait that dispatches events: a pool around the body, as the screen's wait keeps it.
template <typename F> void NestedWait(F p_body, bool p_dispatching = true)
{
    ZVDeletedObjectsEnterPool(p_dispatching);
    p_body();
    ZVDeletedObjectsLeavePool(p_dispatching);
}

// Watches one object's life through its handle and its destructor.
// The flag is shared, so that an object that outlives the test (a failing one) does not write into a dead
// frame.
struct Watch
{
    explicit Watch(TestObject *p_object) : handle(p_object->GetHandle()), flag(std::make_shared<bool>(false))
    {
        std::shared_ptr<bool> t_flag = flag;
        p_object->on_destroy = [t_flag](TestObject *) { *t_flag = true; };
    }
    bool destroyed() const { return *flag; }
    ZVObjectHandle handle;
    std::shared_ptr<bool> flag;
};

using DeletedObjectPoolTest = PoolFixture;
} // namespace

TEST_F(DeletedObjectPoolTest, DeletedObjectLivesUntilTheMainLoopDrainsTheCurrentPool)
{
    TestObject *t_object = new TestObject;
    Watch t_watch(t_object);
    ZVEngineClearPendingActions(kZVPendingActionDeletions);

    t_object->DeleteByScript();
    // Handles answer null at once, but the object is still there.
    EXPECT_FALSE(t_watch.handle.IsValid());
    EXPECT_EQ(t_watch.handle.Get(), nullptr);
    EXPECT_FALSE(t_watch.destroyed());
    EXPECT_EQ(t_object->GetType(), kZVChunkTypeButton);
    // The main loop is told to drain, and its next step does.
    EXPECT_NE(ZVEngineGetPendingActions() & kZVPendingActionDeletions, 0u);
    ZVEngineRunPendingActions(kZVPendingActionScreenUpdate);
    EXPECT_FALSE(t_watch.destroyed());
    ZVEngineRunPendingActions(kZVPendingActionsAll);
    EXPECT_TRUE(t_watch.destroyed());
    EXPECT_EQ(ZVEngineGetPendingActions() & kZVPendingActionDeletions, 0u);
}

TEST_F(DeletedObjectPoolTest, ObjectDeletedInsideANestedWaitLivesUntilTheWaitReturns)
{
    TestObject *t_object = new TestObject;
    Watch t_watch(t_object);
    ZVDeletedObjectPool *t_outer = ZVDeletedObjectsGetCurrentPool();

    NestedWait([&] {
        ZVEngineClearPendingActions(kZVPendingActionDeletions);
        t_object->DeleteByScript();
        // Its pool is not the current one, so the main loop is not asked to drain.
        EXPECT_EQ(ZVEngineGetPendingActions() & kZVPendingActionDeletions, 0u);
        // A deeper wait drains its own pools on the way in and out: the object is not in them.
        NestedWait([&] {});
        ZVDeletedObjectsDrain();
        EXPECT_FALSE(t_watch.destroyed()) << "destroyed while frames outside the wait may use it";
        EXPECT_EQ(t_outer->objects, static_cast<ZVListNode *>(t_object));
    });
    // Leaving the wait drains the pool it returns to.
    EXPECT_TRUE(t_watch.destroyed());
    EXPECT_EQ(ZVDeletedObjectsGetCurrentPool(), t_outer);
}

TEST_F(DeletedObjectPoolTest, ObjectMadeAndDeletedInsideAWaitDiesWithinIt)
{
    bool t_destroyed_inside = false;
    NestedWait([&] {
        TestObject *t_object = new TestObject;
        Watch t_watch(t_object);
        t_object->DeleteByScript();
        ZVDeletedObjectsDrain();
        t_destroyed_inside = t_watch.destroyed();
    });
    EXPECT_TRUE(t_destroyed_inside);
}

TEST_F(DeletedObjectPoolTest, WaitsThatMayNotDispatchOrSuspendedPoolsChangeNothing)
{
    ZVDeletedObjectPool *t_pool = ZVDeletedObjectsGetCurrentPool();
    ZVDeletedObjectsEnterPool(false);
    EXPECT_EQ(ZVDeletedObjectsGetCurrentPool(), t_pool);

    ZVDeletedObjectsSuspend();
    ZVDeletedObjectsEnterPool(true);
    EXPECT_EQ(ZVDeletedObjectsGetCurrentPool(), t_pool);
    ZVDeletedObjectsResume();

    ZVDeletedObjectsEnterPool(true);
    EXPECT_NE(ZVDeletedObjectsGetCurrentPool(), t_pool);
    EXPECT_EQ(ZVDeletedObjectsGetCurrentPool()->outer, t_pool);
    ZVDeletedObjectsLeavePool(true);
    EXPECT_EQ(ZVDeletedObjectsGetCurrentPool(), t_pool);
}

TEST_F(DeletedObjectPoolTest, AHandlerThatDeletesItsReceiverLeavesItReadableBySender)
{
    // Messages reach only objects with a live owner.
    TestObject t_owner;
    // The receiver is made in the same wait that delivers the message: without its pool moved out, the
    // nested wait in the handler would destroy it under the sender.
    NestedWait([&] {
        TestObject *t_object = new TestObject;
        t_object->SetOwner(&t_owner);
        Watch t_watch(t_object);
        t_object->SetNameFromCString("Victim");
        t_object->handler = [&](TestObject *p_self, const std::string &) {
            p_self->DeleteByScript();
            NestedWait([&] {});
            ZVDeletedObjectsDrain();
            EXPECT_FALSE(t_watch.destroyed());
            return kZVExecStatusNormal;
        };
        EXPECT_EQ(t_object->Message(ZVNAME("mouseUp")), kZVExecStatusNormal);
        // The sender still reads the receiver it holds, although every handle is dead.
        EXPECT_FALSE(t_watch.destroyed());
        EXPECT_FALSE(t_watch.handle.IsValid());
        EXPECT_TRUE(t_object->HasName(ZVNAME("victim")));
        ZVDeletedObjectsDrain();
        EXPECT_FALSE(t_watch.destroyed());
        // Destroyed later, once the wait around the message has returned.
        std::shared_ptr<bool> t_flag = t_watch.flag;
        ZVDeletedObjectsLeavePool(true);
        EXPECT_TRUE(*t_flag);
        ZVDeletedObjectsEnterPool(true);
    });
}

TEST_F(DeletedObjectPoolTest, AMessageWithinAMessageToTheSameObjectMovesItsPoolOnce)
{
    // Messages reach only objects with a live owner.
    TestObject t_owner;
    ZVDeletedObjectPool *t_main = ZVDeletedObjectsGetCurrentPool();
    NestedWait([&] {
        ZVDeletedObjectPool *t_wait = ZVDeletedObjectsGetCurrentPool();
        TestObject *t_object = new TestObject;
        t_object->SetOwner(&t_owner);
        EXPECT_EQ(t_object->GetDeletedObjectPool(), t_wait);
        int t_depth = 0;
        t_object->handler = [&](TestObject *p_self, const std::string &) {
            t_depth += 1;
            // One level out, however deep the nesting.
            EXPECT_EQ(p_self->GetDeletedObjectPool(), t_main);
            if (t_depth == 1)
                p_self->Message(ZVNAME("again"));
            return kZVExecStatusNormal;
        };
        t_object->Message(ZVNAME("first"));
        EXPECT_EQ(t_depth, 2);
        EXPECT_EQ(t_object->GetDeletedObjectPool(), t_wait);
        EXPECT_EQ(t_object->ObjectFlagsForTest() & kZVObjectObjectFlagPoolMoved, 0);
        delete t_object;
    });
}

TEST_F(DeletedObjectPoolTest, DeletionDuringANestedMessageStillDefersToTheOutermostSender)
{
    // Messages reach only objects with a live owner.
    TestObject t_owner;
    std::shared_ptr<bool> t_flag;
    NestedWait([&] {
        TestObject *t_object = new TestObject;
        t_object->SetOwner(&t_owner);
        Watch t_watch(t_object);
        t_flag = t_watch.flag;
        t_object->handler = [&](TestObject *p_self, const std::string &p_name) {
            if (p_name == "outer")
            {
                p_self->Message(ZVNAME("inner"));
                // The inner message restored nothing: the outer one still holds the pool one level out.
                NestedWait([&] {});
                EXPECT_FALSE(t_watch.destroyed());
            }
            else
                p_self->DeleteByScript();
            return kZVExecStatusNormal;
        };
        t_object->Message(ZVNAME("outer"));
        EXPECT_FALSE(t_watch.destroyed());
        EXPECT_EQ(t_object->received, (std::vector<std::string>{"outer", "inner"}));
    });
    EXPECT_TRUE(*t_flag);
}

TEST_F(DeletedObjectPoolTest, LeftPoolStaysWhileItsObjectsLiveAndIsFreedAfter)
{
    ZVDeletedObjectPool *t_main = ZVDeletedObjectsGetCurrentPool();
    TestObject *t_survivor = nullptr;
    ZVDeletedObjectPool *t_wait = nullptr;
    NestedWait([&] {
        t_wait = ZVDeletedObjectsGetCurrentPool();
        t_survivor = new TestObject;
    });
    // The left pool is kept for its object and keeps the main pool referenced.
    EXPECT_NE(t_survivor->GetDeletedObjectPool(), nullptr);
    EXPECT_EQ(t_survivor->GetDeletedObjectPool(), t_wait);
    EXPECT_NE(t_wait->flags & kZVDeletedObjectPoolLeft, 0u);
    uint32_t t_main_references = t_main->references;

    // Deleting it sends it past its left pool to the nearest one still entered.
    Watch t_watch(t_survivor);
    t_survivor->DeleteByScript();
    EXPECT_EQ(t_main->objects, static_cast<ZVListNode *>(t_survivor));
    EXPECT_EQ(t_main->references, t_main_references - 1) << "the left pool was not pruned";
    ZVDeletedObjectsDrain();
    EXPECT_TRUE(t_watch.destroyed());

    // The freed record is reused as the spare by the next wait.
    NestedWait([&] { EXPECT_EQ(ZVDeletedObjectsGetCurrentPool(), t_wait); });
}

TEST_F(DeletedObjectPoolTest, DrainDestroysInOrderOfDeletionIncludingObjectsDeletedByDestructors)
{
    std::vector<int> t_order;
    TestObject *t_first = new TestObject;
    TestObject *t_second = new TestObject;
    TestObject *t_child = new TestObject;
    t_first->on_destroy = [&](TestObject *) {
        t_order.push_back(1);
        t_child->DeleteByScript();
    };
    t_second->on_destroy = [&](TestObject *) { t_order.push_back(2); };
    t_child->on_destroy = [&](TestObject *) { t_order.push_back(3); };
    t_first->DeleteByScript();
    t_second->DeleteByScript();
    ZVDeletedObjectsDrain();
    EXPECT_EQ(t_order, (std::vector<int>{1, 2, 3}));
}

TEST_F(DeletedObjectPoolTest, DeletingTwiceQueuesOnce)
{
    TestObject *t_object = new TestObject;
    t_object->DeleteByScript();
    t_object->ScheduleDelete(false);
    ZVDeletedObjectsDrain();
    EXPECT_EQ(TestObject::s_live, 0);
}

TEST_F(DeletedObjectPoolTest, KeepingTheObjectOnScheduleDeleteLeavesItOutOfThePools)
{
    TestObject *t_object = new TestObject;
    t_object->ScheduleDelete(true);
    ZVDeletedObjectsDrain();
    EXPECT_EQ(TestObject::s_live, 1);
    delete t_object;
}

TEST_F(DeletedObjectPoolTest, StillLinkedObjectIsCutOutAloneSoItsSiblingsSurvive)
{
    TestObject *t_a = new TestObject, *t_b = new TestObject, *t_c = new TestObject;
    TestObject *t_head = nullptr;
    t_a->AppendTo(t_head);
    t_b->AppendTo(t_head);
    t_c->AppendTo(t_head);
    t_b->DeleteByScript();
    ZVDeletedObjectsDrain();
    EXPECT_EQ(TestObject::s_live, 2);
    EXPECT_EQ(t_head->Next(), static_cast<ZVListNode *>(t_c));
    t_a->RemoveFrom(t_head);
    delete t_a;
    delete t_c;
}

TEST_F(DeletedObjectPoolTest, FinalizeDestroysEveryWaitingObjectAtEveryLevel)
{
    TestObject *t_outer = new TestObject;
    ZVDeletedObjectsEnterPool(true);
    TestObject *t_inner = new TestObject;
    ZVDeletedObjectsEnterPool(true);
    t_outer->DeleteByScript();
    t_inner->DeleteByScript();
    // Suspension does not hold shut-down back.
    ZVDeletedObjectsSuspend();
    ZVDeletedObjectsFinalize();
    EXPECT_EQ(TestObject::s_live, 0);
    ZVDeletedObjectsResume();
    ASSERT_TRUE(ZVDeletedObjectsInitialize());
}

TEST_F(DeletedObjectPoolTest, ObjectOutlivingShutDownFreesItsPoolWhenDestroyed)
{
    TestObject *t_object = new TestObject;
    ZVDeletedObjectsFinalize();
    // LeakSanitizer and AddressSanitizer check that its pool is freed now, and not touched after.
    delete t_object;
    ASSERT_TRUE(ZVDeletedObjectsInitialize());
}

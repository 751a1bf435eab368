/*
 * Exercises the id cache of a stack, which finds an object by its id, in two ways. Some tests
 * drive a cache of their own through Add, Find and Remove. The others go through the ZVStack
 * functions, which work on the cache in the stack's slot. The fixture makes both the stack and the
 * separate cache, and NewControl hands out controls owned by that stack. Whether an object counts
 * as cached is read from a listener flag on the object itself, so the tests check the table and
 * the flag together.
 */
#include "engine/objects/object_id_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/objects/object.h"
#include "engine/stacks/stack.h"
#include "tests/engine/objects/test_object.h"

namespace
{
struct IdCacheTest : PoolFixture
{
    void SetUp() override
    {
        PoolFixture::SetUp();
        // A real stack, made by the stack factory: it keeps the cache and frees it with itself.
        stack = MakeRealStack("Cache");
        ASSERT_NE(stack, nullptr);
        cache = ZVStackIdCache::Create();
        ASSERT_NE(cache, nullptr);
    }
    void TearDown() override
    {
        // The cache goes while the controls it refers to are still alive, and the stack goes last
        // because it owns them.
        ZVStackIdCache::Destroy(cache);
        for (TestObject *t_object : controls)
            delete t_object;
        delete stack;
        PoolFixture::TearDown();
    }
    // The fixture keeps the control for TearDown to delete. A test that deletes one itself has to
    // take it out of controls first, or it would be deleted twice.
    TestObject *NewControl(uint32_t p_id)
    {
        TestObject *t_control = new TestObject();
        t_control->SetIdForTest(p_id);
        t_control->SetOwner(stack);
        controls.push_back(t_control);
        return t_control;
    }
    bool IsMarked(const ZVObject *p_object) const
    {
        return (p_object->GetListenerFlags() & kZVObjectListenerFlagInIdCache) != 0;
    }

    ZVStack *stack = nullptr;
    ZVStackIdCache *cache = nullptr;
    std::vector<TestObject *> controls;
};
} // namespace

TEST_F(IdCacheTest, TheTablesGrowTogetherAndEachLoadFitsItsCapacity)
{
    for (uint32_t i = 1; i < kZVStackIdCacheSizeCount; i++)
    {
        EXPECT_LT(kZVStackIdCacheCapacities[i - 1], kZVStackIdCacheCapacities[i]) << i;
        EXPECT_LT(kZVStackIdCacheLoads[i - 1], kZVStackIdCacheLoads[i]) << i;
        EXPECT_LE(kZVStackIdCacheLoads[i], kZVStackIdCacheCapacities[i]) << i;
    }
}

TEST_F(IdCacheTest, TheCacheFillsCompletelyBeforeItGrows)
{
    // The capacity after caching n objects: 3 holds three, the fourth needs 7, and so on; capacities
    // whose load is too small for the next entry are passed over.
    struct Step
    {
        uint32_t count;
        // From 14 on, each count that forces a growth is one more than the capacity before it: 13
        // + 1, 23 + 1, and so on up to 631 + 1.
        uint32_t capacity;
    } const t_steps[] = {{3, 3}, {4, 7}, {7, 7}, {8, 13}, {14, 23}, {24, 41}, {42, 71}, {72, 127}, {128, 251},
                         {252, 631}, {632, 1087}};
    EXPECT_EQ(cache->GetCapacity(), 3u);
    uint32_t t_cached = 0;
    for (const Step &t_step : t_steps)
    {
        // Ids run on from 1003 in the order of creation, so controls[i] has the id 1003 + i, which
        // the lookups below rely on.
        while (t_cached < t_step.count)
            ASSERT_TRUE(cache->Add(NewControl(1003 + t_cached++)));
        EXPECT_EQ(cache->GetCapacity(), t_step.capacity) << t_step.count;
        EXPECT_EQ(cache->GetCount(), t_step.count);
    }
    for (uint32_t i = 0; i < t_cached; i++)
        ASSERT_EQ(cache->Find(1003 + i), controls[i]) << i;
    EXPECT_EQ(cache->Find(999), nullptr);
}

TEST_F(IdCacheTest, ALookupOfADeletedControlAnswersNoneAndLeavesADeletedMarker)
{
    TestObject *t_kept = NewControl(1003);
    TestObject *t_gone = NewControl(1004);
    ASSERT_TRUE(cache->Add(t_kept));
    ASSERT_TRUE(cache->Add(t_gone));
    // Destroyed without leaving the cache, as when its whole list goes.
    controls.pop_back();
    delete t_gone;

    // The lookup runs before the counts are read, since it is the lookup that has to notice that
    // the object is gone.
    EXPECT_EQ(cache->Find(1004), nullptr);
    EXPECT_EQ(cache->GetCount(), 1u);
    EXPECT_EQ(cache->CountDeletedMarkers(), 1u);
    EXPECT_EQ(cache->FindHandle(1003).Get(), t_kept);
}

TEST_F(IdCacheTest, RemovingForgetsOnlyCachedObjectsAndCachingTwiceAddsOnce)
{
    TestObject *t_control = NewControl(1003);
    // Removing an object that was not cached must leave the count at 0.
    cache->Remove(t_control);
    EXPECT_EQ(cache->GetCount(), 0u);
    ASSERT_TRUE(cache->Add(t_control));
    ASSERT_TRUE(cache->Add(t_control));
    EXPECT_EQ(cache->GetCount(), 1u);
    EXPECT_TRUE(IsMarked(t_control));

    // Another object of the same id takes the entry over.
    TestObject *t_twin = NewControl(1003);
    ASSERT_TRUE(cache->Add(t_twin));
    EXPECT_EQ(cache->GetCount(), 1u);
    EXPECT_FALSE(IsMarked(t_control));
    EXPECT_EQ(cache->Find(1003), t_twin);

    cache->Remove(t_twin);
    EXPECT_FALSE(IsMarked(t_twin));
    EXPECT_EQ(cache->Find(1003), nullptr);
}

TEST_F(IdCacheTest, AControlFoundAgainByItsNewIdAfterRenumbering)
{
    TestObject *t_control = NewControl(1003);
    ZVStackCacheObjectId(stack, t_control);
    // This is the stack's own cache, not the fixture's, which is not put into the slot.
    ASSERT_NE((*stack->GetIdCacheSlot()), nullptr);
    EXPECT_EQ(ZVStackFindObjectInIdCache(stack, 1003), t_control);

    // The id changes: it leaves the cache, and the scan that finds it by the new id caches it again.
    ZVStackUncacheObjectId(stack, t_control);
    t_control->SetIdForTest(2000);
    EXPECT_EQ(ZVStackFindObjectInIdCache(stack, 2000), nullptr);
    ZVStackCacheObjectId(stack, t_control);
    EXPECT_EQ(ZVStackFindObjectInIdCache(stack, 2000), t_control);
    EXPECT_EQ(ZVStackFindObjectInIdCache(stack, 1003), nullptr);
}

TEST_F(IdCacheTest, ADeletedObjectLeavesItsStacksCacheWhenItIsDetached)
{
    TestObject *t_control = NewControl(1003);
    ZVStackCacheObjectId(stack, t_control);
    t_control->DeleteByScript();
    controls.pop_back();
    // The flag can still be read because the deleted object stays in memory until the drain at the
    // end.
    EXPECT_FALSE(IsMarked(t_control));
    EXPECT_EQ((*stack->GetIdCacheSlot())->GetCount(), 0u);
    EXPECT_EQ(ZVStackFindObjectInIdCache(stack, 1003), nullptr);
    ZVDeletedObjectsDrain();
}

TEST_F(IdCacheTest, FreeingTheCacheUnmarksTheLiveObjects)
{
    TestObject *t_control = NewControl(1003);
    ZVStackCacheObjectId(stack, t_control);
    ZVStackFreeIdCache(stack);
    EXPECT_EQ((*stack->GetIdCacheSlot()), nullptr);
    EXPECT_FALSE(IsMarked(t_control));
    EXPECT_EQ(ZVStackFindObjectInIdCache(stack, 1003), nullptr);
}

#include "engine/objects/object_handle.h"

#include <gtest/gtest.h>

#include "engine/objects/object_visitor.h"
#include "tests/engine/objects/test_object.h"

using ObjectHandleTest = PoolFixture;

TEST_F(ObjectHandleTest, EveryHolderCountsAndTheObjectHoldsOne)
{
    TestObject *t_object = new TestObject;
    ZVObjectHandle::Cell *t_cell = t_object->GetHandleCell();
    ASSERT_NE(t_cell, nullptr);
    EXPECT_EQ(t_cell->count, 1);
    {
        ZVObjectHandle t_first(t_object);
        ZVObjectHandle t_second = t_first;
        ZVObjectHandle t_third;
        t_third = t_object;
        EXPECT_EQ(t_cell->count, 4);
        EXPECT_EQ(t_first.Get(), t_object);
        EXPECT_TRUE(t_second == t_third);
        // Setting the object a slot already names takes no further count.
        t_third.Set(t_object);
        t_third.Assign(t_first);
        EXPECT_EQ(t_cell->count, 4);
    }
    EXPECT_EQ(t_cell->count, 1);
    delete t_object;
}

TEST_F(ObjectHandleTest, HandlesAnswerNullOnceTheObjectIsDetachedAndTheCellOutlivesIt)
{
    TestObject *t_object = new TestObject;
    ZVObjectHandle t_handle = t_object->GetHandle();
    ZVObjectHandle::Cell *t_cell = t_handle.GetCell();
    t_object->RemoveReferences();
    EXPECT_EQ(t_handle.Get(), nullptr);
    EXPECT_FALSE(t_handle.IsValid());
    EXPECT_FALSE(static_cast<bool>(t_handle));
    EXPECT_TRUE(t_handle.IsBound());
    // The object's own count went with the detaching; only this slot holds the cell now.
    EXPECT_EQ(t_cell->count, 1);
    // A detached object has no cell to hand out.
    ZVObjectHandle t_late(t_object);
    EXPECT_FALSE(t_late.IsBound());
    delete t_object;
    EXPECT_EQ(t_handle.Get(), nullptr);
}

TEST_F(ObjectHandleTest, ClearingADetachedCellDropsTheOwnCountOnlyOnce)
{
    ZVObjectHandle::Cell *t_cell = ZVObjectHandle::Create(nullptr);
    ZVObjectHandle::Retain(t_cell);
    // No object: nothing to drop.
    ZVObjectHandle::Clear(t_cell);
    EXPECT_EQ(t_cell->count, 2);
    ZVObjectHandle::Release(t_cell);
    ZVObjectHandle::Release(t_cell);

    TestObject *t_object = new TestObject;
    ZVObjectHandle t_handle = t_object->GetHandle();
    ZVObjectHandle::Clear(t_handle.GetCell());
    ZVObjectHandle::Clear(t_handle.GetCell());
    EXPECT_EQ(t_handle.GetCell()->count, 1);
    delete t_object;
}

TEST_F(ObjectHandleTest, SettingNullOrAnotherObjectReleasesTheOldCell)
{
    TestObject *t_a = new TestObject, *t_b = new TestObject;
    ZVObjectHandle t_slot(t_a);
    EXPECT_EQ(t_a->GetHandleCell()->count, 2);
    t_slot = t_b;
    EXPECT_EQ(t_a->GetHandleCell()->count, 1);
    EXPECT_EQ(t_slot.Get(), t_b);
    t_slot.Set(nullptr);
    EXPECT_FALSE(t_slot.IsBound());
    EXPECT_EQ(t_b->GetHandleCell()->count, 1);
    delete t_a;
    delete t_b;
}

TEST_F(ObjectHandleTest, MovingASlotLeavesTheSourceEmpty)
{
    TestObject *t_object = new TestObject;
    ZVObjectHandle t_source(t_object);
    ZVObjectHandle t_target(std::move(t_source));
    EXPECT_FALSE(t_source.IsBound());
    EXPECT_EQ(t_target.Get(), t_object);
    EXPECT_EQ(t_object->GetHandleCell()->count, 2);
    delete t_object;
}

TEST_F(ObjectHandleTest, RenewedHandleNamesTheObjectWhileOldHoldersStayDead)
{
    TestObject *t_object = new TestObject;
    ZVObjectHandle t_old = t_object->GetHandle();
    t_object->RemoveReferences();
    ASSERT_TRUE(t_object->RenewHandle());
    ZVObjectHandle t_new = t_object->GetHandle();
    EXPECT_EQ(t_new.Get(), t_object);
    EXPECT_EQ(t_old.Get(), nullptr);
    delete t_object;
    EXPECT_EQ(t_new.Get(), nullptr);
}

TEST_F(ObjectHandleTest, PartHandleGivesObjectAndPartOnlyWhileTheObjectLives)
{
    TestObject *t_object = new TestObject;
    TestObject *t_card = new TestObject(kZVChunkTypeCard, "card");
    ZVObjectPartHandle t_target(t_object, t_card);
    ZVObjectPart t_pair = t_target.Get();
    EXPECT_EQ(t_pair.object, t_object);
    EXPECT_EQ(t_pair.part, t_card);

    ZVObjectPartHandle t_copy = t_target;
    ZVObjectPartHandle t_moved;
    t_moved = std::move(t_copy);
    EXPECT_FALSE(t_copy.GetHandle().IsBound());
    EXPECT_EQ(t_moved.Get().part, t_card);

    ZVObjectPartHandle t_other(ZVObjectPart{t_card, nullptr});
    t_other.Swap(t_moved);
    EXPECT_EQ(t_other.Get().object, t_object);
    EXPECT_EQ(t_moved.Get().object, t_card);

    t_object->RemoveReferences();
    t_pair = t_target.Get();
    EXPECT_EQ(t_pair.object, nullptr);
    EXPECT_EQ(t_pair.part, nullptr);

    t_moved.Clear();
    EXPECT_EQ(t_moved.Get().object, nullptr);
    EXPECT_EQ(t_card->GetHandleCell()->count, 1);
    delete t_object;
    delete t_card;
}

namespace
{
// Records which operation the walk arrived at.
struct ControlCounter : ZVObjectVisitor
{
    bool OnControl(ZVObject *) override
    {
        controls += 1;
        return true;
    }
    int controls = 0;
};

struct ObjectCounter : ZVObjectVisitor
{
    bool OnObject(ZVObject *) override
    {
        objects += 1;
        return true;
    }
    int objects = 0;
};
} // namespace

TEST(ObjectVisitorTest, OverridingOnlyOnControlSeesEveryControlClassAndNoStackOrCard)
{
    ControlCounter t_visitor;
    ZVObjectVisitor &v = t_visitor;
    // Every control class's visit lands in OnControl (magnifiers and colour palettes call it directly).
    v.OnButton(nullptr), v.OnField(nullptr), v.OnGroup(nullptr), v.OnGraphic(nullptr), v.OnImage(nullptr);
    v.OnPlayer(nullptr), v.OnScrollbar(nullptr), v.OnEPS(nullptr), v.OnWidget(nullptr), v.OnControl(nullptr);
    EXPECT_EQ(t_visitor.controls, 10);
    v.OnStack(nullptr), v.OnCard(nullptr), v.OnAudioClip(nullptr), v.OnVideoClip(nullptr);
    v.OnStyledText(nullptr), v.OnObject(nullptr), v.OnParagraph(nullptr), v.OnBlock(nullptr);
    EXPECT_EQ(t_visitor.controls, 10);
}

TEST(ObjectVisitorTest, OverridingOnlyOnObjectSeesEveryObjectButNoParagraphOrRun)
{
    ObjectCounter t_visitor;
    ZVObjectVisitor &v = t_visitor;
    v.OnButton(nullptr), v.OnStack(nullptr), v.OnCard(nullptr), v.OnAudioClip(nullptr);
    v.OnVideoClip(nullptr), v.OnStyledText(nullptr), v.OnGroup(nullptr);
    EXPECT_EQ(t_visitor.objects, 7);
    v.OnParagraph(nullptr), v.OnBlock(nullptr);
    EXPECT_EQ(t_visitor.objects, 7);
}

/*
 * Drives the engine's global selection list through selecting, dragging, deleting, copying,
 * cutting and grouping on a card of three controls. A test usually fills the list with Select,
 * runs an operation, and then reads the outcome from the card's controls, the undo list, the local
 * clipboard, the result variable or the messages its objects logged. The clipboard, the error list
 * and the result variable are shared by the whole program, so SetUp empties them before each test.
 * Select sends no notifications, so the messages found later come from the operation under test.
 */
#include "engine/objects/selection_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/local_clipboard.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"
#include "foundation/data.h"
#include "tests/engine/objects/card_fixture.h"

namespace
{
// A group holds its children as the group class does: a ring it destroys with itself.
class TestGroup : public TestControl
{
  public:
    explicit TestGroup(TestCard *p_card) : TestControl(p_card, kZVChunkTypeGroup, "group") {}
    ~TestGroup() override
    {
        // Each child is unlinked through the ring's head before it is deleted, so the head never
        // points at a destroyed child, and the loop ends when the ring is empty.
        while (children != nullptr)
        {
            ZVObject *t_child = children;
            t_child->RemoveFrom(children);
            delete t_child;
        }
    }
    ZVObject *children = nullptr;
};

// A missing value and one that is not a string both read as "", so a comparison with a message
// fails cleanly instead of converting another type.
std::string ResultText()
{
    ZVValueRef t_value = ZVExecGetResultVariable()->GetValueRef();
    if (t_value == nullptr || ZVValueGetTypeCode(t_value) != kZVValueTypeCodeString)
        return "";
    return ZVStringGetCString(static_cast<ZVStringRef>(t_value));
}

struct SelectionTest : CardFixture
{
    void SetUp() override
    {
        CardFixture::SetUp();
        a = card->AddControl("A");
        b = card->AddControl("B");
        c = card->AddControl("C");
        // The controls stand 30 apart in one row, so a drag of 10 shows as 20, 50 and 80.
        a->Place(10, 10);
        b->Place(40, 10);
        c->Place(70, 10);
        g_local_clipboard.Reset();
        g_exec_errors.Clear();
        ZVExecGetResultVariable()->SetValue(kZVEmptyString);
    }
    void TearDown() override
    {
        g_local_clipboard.Reset();
        g_exec_errors.Clear();
        CardFixture::TearDown();
    }
    std::vector<ZVObject *> Selected()
    {
        std::vector<ZVObject *> t_objects;
        // The first invalid handle ends the walk, so the vector holds the live entries in the
        // list's own order.
        for (ZVObjectHandle t_handle = g_selected_list.First(); t_handle.IsValid(); t_handle = g_selected_list.Next())
            t_objects.push_back(t_handle.Get());
        return t_objects;
    }
    // An assertion that fails here leaves only this helper, and the calling test goes on with a
    // shorter selection.
    void Select(std::initializer_list<ZVObject *> p_objects)
    {
        for (ZVObject *t_object : p_objects)
            ASSERT_TRUE(g_selected_list.Add(t_object, false));
    }

    TestControl *a = nullptr;
    TestControl *b = nullptr;
    TestControl *c = nullptr;
};
} // namespace

// ---- Selecting.

TEST_F(SelectionTest, AControlOfTheSameCardJoinsTheSelectionAndOneOfAnotherStackReplacesIt)
{
    Select({a, b});
    EXPECT_EQ(Selected(), (std::vector<ZVObject *>{a, b}));
    EXPECT_TRUE(a->GetState(kZVObjectStateSelected));

    TestStack *t_other = NewStack("T");
    TestControl *t_far = t_other->current_card->AddControl("far");
    // The far control belongs to another stack, so adding it empties the selection first and takes
    // the selected state off the earlier controls.
    Select({t_far});
    EXPECT_EQ(Selected(), (std::vector<ZVObject *>{t_far}));
    EXPECT_FALSE(a->GetState(kZVObjectStateSelected));

    // A selected card (no control) gives way to anything selected after it.
    Select({card, c});
    EXPECT_EQ(Selected(), (std::vector<ZVObject *>{c}));
}

TEST_F(SelectionTest, SelectingTwiceKeepsOneEntry)
{
    Select({a, a});
    EXPECT_EQ(g_selected_list.Count(), 1u);
}

TEST_F(SelectionTest, NotificationsGoToTheObjectAndToTheLastOneOnClear)
{
    ASSERT_TRUE(g_selected_list.Add(a, true));
    ASSERT_TRUE(g_selected_list.Add(b, false));
    EXPECT_EQ(a->received, (std::vector<std::string>{"selectedObjectChanged"}));
    EXPECT_TRUE(b->received.empty());

    // A locked list ignores Clear: both entries stay, and the unlocked call below is the one that
    // empties it.
    g_selected_list.SetLocked(true);
    g_selected_list.Clear(true);
    EXPECT_EQ(g_selected_list.Count(), 2u);
    g_selected_list.SetLocked(false);

    g_selected_list.Clear(true);
    EXPECT_EQ(g_selected_list.Count(), 0u);
    // b was added without a notification, so its single message comes from the clear.
    EXPECT_EQ(b->received, (std::vector<std::string>{"selectedObjectChanged"}));
    EXPECT_FALSE(b->GetState(kZVObjectStateSelected));
}

TEST_F(SelectionTest, DeletedAndDestroyedObjectsDropOut)
{
    Select({a, b, c});
    b->DeleteByScript();
    card->Remove(b);
    EXPECT_EQ(g_selected_list.Count(), 2u);
    ZVAutoRelease<ZVStringRef> t_list;
    ASSERT_TRUE(g_selected_list.GetList(t_list.Out()));
    std::string t_text = ZVStringGetCString(t_list.Get());
    // One line break means two lines, one for A and one for C.
    EXPECT_EQ(std::count(t_text.begin(), t_text.end(), '\n'), 1) << t_text;
    EXPECT_NE(t_text.find("button id 1003"), std::string::npos) << t_text;
    EXPECT_NE(t_text.find("button id 1005"), std::string::npos) << t_text;

    // a is destroyed while still selected. The list must notice that the object is gone and must
    // not hand out its pointer.
    card->Remove(a);
    delete a;
    EXPECT_EQ(Selected(), (std::vector<ZVObject *>{c}));
}

TEST_F(SelectionTest, SortByLayerOrdersByTheCardsLayersKeepingTies)
{
    Select({c, a, b});
    // Moves b ahead of the others and keeps their order: c, a, b becomes b, c, a. Sorting then
    // follows the card's layers, whatever the order of selection.
    g_selected_list.MoveToFront(b);
    EXPECT_EQ(Selected(), (std::vector<ZVObject *>{b, c, a}));
    g_selected_list.SortByLayer();
    EXPECT_EQ(Selected(), (std::vector<ZVObject *>{a, b, c}));
}

// ---- Dragging.

TEST_F(SelectionTest, DraggingMovesEverySelectedControlAndUndoMovesThemBackAndAgain)
{
    Select({a, b, c});
    // The pointer goes from 100 to 110 on both axes in two steps, so each control ends 10 further
    // on, not 4 and then 10 more.
    g_selected_list.SetDragStart(100, 100, false);
    g_selected_list.DragTo(104, 103);
    g_selected_list.DragTo(110, 110);
    EXPECT_EQ(a->GetRect().x, 20);
    EXPECT_EQ(b->GetRect().x, 50);
    EXPECT_EQ(c->GetRect().x, 80);
    EXPECT_EQ(c->GetRect().y, 20);
    ASSERT_TRUE(g_selected_list.EndDrag());
    // There is one record for each moved control, yet a single Undo below takes all three back
    // together.
    EXPECT_EQ(g_undo_list.Count(), 3u);

    ASSERT_TRUE(g_undo_list.Undo());
    EXPECT_EQ(a->GetRect().x, 10);
    EXPECT_EQ(b->GetRect().x, 40);
    EXPECT_EQ(c->GetRect().y, 10);
    // Undoing a second time applies the move again, so the undo list works as a toggle here.
    ASSERT_TRUE(g_undo_list.Undo());
    EXPECT_EQ(a->GetRect().x, 20);
    EXPECT_EQ(c->GetRect().x, 80);
}

TEST_F(SelectionTest, TheFirstObjectSnapsToTheGridAndTheOthersFollowItButLockedOnesStay)
{
    ZVU_set_grid(true, 4);
    a->Place(1, 1);
    b->SetFlag(kZVObjectFlagLockLocation, true);
    // a comes first because the first selected object decides the snap. c moves by the same 11,
    // from 70 to 81, which is not on the grid of 4, and the locked b stays at 40.
    Select({a, b, c});
    g_selected_list.SetDragStart(0, 0, false);
    g_selected_list.DragTo(10, 10);
    // 1 + 10 = 11 snaps to 12: the pointer counts as at 11, and everything moves 11.
    EXPECT_EQ(a->GetRect().x, 12);
    EXPECT_EQ(c->GetRect().x, 81);
    EXPECT_EQ(b->GetRect().x, 40);
    int16_t t_sx, t_sy, t_cx, t_cy;
    g_selected_list.GetDragPositions(t_sx, t_sy, t_cx, t_cy);
    EXPECT_EQ(t_cx, 11);
    EXPECT_EQ(t_cy, 11);
}

TEST_F(SelectionTest, ADragThatDoesNotMoveRecordsNothing)
{
    Select({a});
    g_selected_list.SetDragStart(5, 5, false);
    g_selected_list.DragTo(5, 5);
    // False tells the caller that no move took place, and the undo list gets no empty step.
    EXPECT_FALSE(g_selected_list.EndDrag());
    EXPECT_TRUE(g_undo_list.IsEmpty());
}

// ---- Deleting.

TEST_F(SelectionTest, DeletingTwoControlsAndUndoingRestoresBothInTheirLayers)
{
    TestControl *d = card->AddControl("D");
    // Selected against the layer order, D in layer 4 before B in layer 2, to show that the undo
    // records follow the layers and not the selection.
    Select({d, b});
    ASSERT_TRUE(g_selected_list.Delete());
    EXPECT_EQ(Names(card), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(g_selected_list.Count(), 0u);
    // The stack hears one message for the whole deletion, not one for each control.
    EXPECT_EQ(stack->received, (std::vector<std::string>{"selectedObjectChanged"}));
    ASSERT_EQ(g_undo_list.Count(), 2u);
    // Bottom first, so that the first undo brings B back before D.
    EXPECT_EQ(g_undo_list.GetObject(), b);
    EXPECT_EQ(g_undo_list.GetRecord()->first, 2);

    ASSERT_TRUE(g_undo_list.Undo());
    EXPECT_EQ(Names(card), (std::vector<std::string>{"A", "B", "C", "D"}));
    // The second undo deletes both controls again.
    ASSERT_TRUE(g_undo_list.Undo());
    EXPECT_EQ(Names(card), (std::vector<std::string>{"A", "C"}));
    // The steps own the deleted controls and destroy them with the list (the fixture counts them).
}

TEST_F(SelectionTest, NeighboursDeletedTogetherComeBackInTheirOwnLayers)
{
    // Each step keeps its layer from before any of them went: C's is 3, not the 2 it had once B was gone.
    card->AddControl("D");
    Select({c, b});
    ASSERT_TRUE(g_selected_list.Delete());
    EXPECT_EQ(Names(card), (std::vector<std::string>{"A", "D"}));
    // B goes back to layer 2, giving A, B, D, and then C to layer 3. Had C been recorded in layer
    // 2, the result would be A, C, B, D.
    ASSERT_TRUE(g_undo_list.Undo());
    EXPECT_EQ(Names(card), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(SelectionTest, NothingIsDeletedWhileAnObjectIsBusy)
{
    Select({a, b});
    // Only b is busy, yet a must survive as well: the deletion happens for the whole selection or
    // not at all.
    b->RaiseBusyCount();
    {
        ZVErrorSuppression t_quiet;
        EXPECT_FALSE(g_selected_list.Delete());
    }
    b->LowerBusyCount();
    EXPECT_EQ(card->controls.size(), 3u);
    EXPECT_EQ(g_selected_list.Count(), 2u);
}

// ---- Copying and cutting.

TEST_F(SelectionTest, CopyPutsTheObjectsOnTheClipboardAndCutDeletesThem)
{
    Select({a, b});
    ASSERT_TRUE(g_selected_list.Copy());
    ZVDataRef t_data = g_local_clipboard.GetObjects();
    ASSERT_NE(t_data, nullptr);
    std::string t_bytes(reinterpret_cast<const char *>(ZVDataGetBytePtr(t_data)), ZVDataGetLength(t_data));
    // One pickle section for each object.
    size_t t_sections = 0;
    // Each search starts one byte after the last match, so every section mark is counted once.
    for (size_t t_at = t_bytes.find("SOVR"); t_at != std::string::npos; t_at = t_bytes.find("SOVR", t_at + 1))
        t_sections += 1;
    EXPECT_EQ(t_sections, 2u);
    // The count goes up once for each copy, not once for each object.
    EXPECT_EQ(g_local_clipboard.GetChangeCount(), 1u);
    EXPECT_EQ(g_selected_list.Count(), 2u);

    // The handle is taken before the cut because the plain pointer cannot be used to ask whether
    // the control still exists.
    ZVObjectHandle t_a = a->GetHandle();
    ASSERT_TRUE(g_selected_list.Cut());
    EXPECT_FALSE(t_a.IsValid());
    EXPECT_EQ(Names(card), (std::vector<std::string>{"C"}));
    EXPECT_EQ(g_selected_list.Count(), 0u);
    EXPECT_EQ(stack->received, (std::vector<std::string>{"selectedObjectChanged"}));
    EXPECT_EQ(g_local_clipboard.GetChangeCount(), 2u);
    ZVDeletedObjectsDrain();
}

TEST_F(SelectionTest, CuttingFromAPasswordProtectedStackLeavesTheObjectsAndSaysWhy)
{
    stack->unlocked = false;
    Select({a, b});
    EXPECT_FALSE(g_selected_list.Cut());
    EXPECT_EQ(ResultText(), "can't cut object (stack is password protected)");
    EXPECT_EQ(card->controls.size(), 3u);
    // The refusal comes before anything is written, so the clipboard stays empty as well.
    EXPECT_EQ(g_local_clipboard.GetObjects(), nullptr);
}

TEST_F(SelectionTest, AClipboardThatRefusesTheDataKeepsTheSelection)
{
    Select({a});
    g_local_clipboard.SetRefusesAdds(true);
    // Cut answers true although nothing was cut. The failure shows only in the result text, so a
    // caller cannot take true as proof that the objects are gone.
    EXPECT_TRUE(g_selected_list.Cut());
    EXPECT_EQ(ResultText(), "can't write to clipboard");
    EXPECT_EQ(g_selected_list.Count(), 1u);
    EXPECT_EQ(card->controls.size(), 3u);

    g_local_clipboard.SetRefusesLock(true);
    EXPECT_FALSE(g_selected_list.Copy());
}

// ---- Grouping. Copies and groups made of real controls are tested with the controls.

TEST_F(SelectionTest, GroupingControlsOfDifferentOwnersOrASharedGroupFailsAndChangesNothing)
{
    ZVExecContext t_context(a, nullptr, nullptr);
    t_context.SetLineAndColumn(3, 7);
    ZVObject *t_group = nullptr;

    // This control is on another card of the same stack, so it can be selected together with a,
    // but the two have different owners.
    TestControl *t_elsewhere = NewCard(stack, 1010)->AddControl("E");
    Select({a, t_elsewhere});
    EXPECT_FALSE(g_selected_list.Group(t_context, t_group));
    ZVAutoRelease<ZVStringRef> t_errors;
    ASSERT_TRUE(g_exec_errors.CopyAsString(t_errors.Out()));
    EXPECT_EQ(std::string(ZVStringGetCString(t_errors.Get())), "782,3,7");
    EXPECT_EQ(g_selected_list.Count(), 2u);

    // Both are cleared so that the second case is judged on its own selection and its own error.
    g_selected_list.Clear(false);
    g_exec_errors.Clear();
    TestGroup *t_shared = new TestGroup(card);
    card->controls.push_back(t_shared);
    t_shared->SetFlag(kZVGroupFlagShared, true);
    Select({a, t_shared});
    EXPECT_FALSE(g_selected_list.Group(t_context, t_group));
    ASSERT_TRUE(g_exec_errors.CopyAsString(t_errors.Out()));
    EXPECT_EQ(std::string(ZVStringGetCString(t_errors.Get())), "723,3,7");
    // The three controls from SetUp and the shared group: no new group was added to the card.
    EXPECT_EQ(card->controls.size(), 4u);
}


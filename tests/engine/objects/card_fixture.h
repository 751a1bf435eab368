// A stack with cards whose controls keep their layer order, for the tests of the editing lists: the card
// holds its controls bottom to top, and a control deletes itself from its card and replays undo records
// as the control classes do (moving back and flipping the offset; restoring into its layer and deleting
// again). The stack and card operations the lists ask for are answered from these objects.
//
// Include from one source per test program: the stand-ins below are its definitions of those operations.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/undo_list.h"
#include "tests/engine/objects/test_object.h"

class TestCard;

class TestControl : public TestObject
{
  public:
    explicit TestControl(TestCard *p_card, ZVChunkType p_type = kZVChunkTypeButton, const char *p_name = "button");
    TestControl(const TestControl &p_source) : TestObject(p_source), card(p_source.card) {}

    // Leaves the card, detached as a deleted object is; the undo step keeps it.
    bool Delete() override;
    void Undo(ZVUndoRecord *p_record) override;
    void FreeUndo(ZVUndoRecord *) override { free_undo_calls += 1; }

    void Place(int16_t p_x, int16_t p_y)
    {
        SetRect(ZVRectangle{p_x, p_y, 20, 10});
    }

    TestCard *card;
    int free_undo_calls = 0;
};

class TestCard : public TestObject
{
  public:
    TestCard() : TestObject(kZVChunkTypeCard, "card") {}
    ~TestCard() override
    {
        for (TestControl *t_control : controls)
            delete t_control;
    }
    // 1 for the bottom control; 0 when the control is not on the card.
    uint32_t LayerOf(const ZVObject *p_control) const
    {
        auto t_found = std::find(controls.begin(), controls.end(), p_control);
        return t_found == controls.end() ? 0 : uint32_t(t_found - controls.begin()) + 1;
    }
    void Remove(const ZVObject *p_control)
    {
        controls.erase(std::remove(controls.begin(), controls.end(), p_control), controls.end());
    }
    TestControl *AddControl(const char *p_name)
    {
        TestControl *t_control = new TestControl(this);
        t_control->SetNameFromCString(p_name);
        t_control->SetIdForTest(next_id++);
        controls.push_back(t_control);
        return t_control;
    }

    std::vector<TestControl *> controls;
    uint32_t next_id = 1003;
};

class TestStack : public TestObject
{
  public:
    TestStack() : TestObject(kZVChunkTypeStack, "stack") {}
    TestCard *current_card = nullptr;
    bool unlocked = true;
};

inline TestControl::TestControl(TestCard *p_card, ZVChunkType p_type, const char *p_name)
    : TestObject(p_type, p_name), card(p_card)
{
    SetOwner(p_card);
}

inline bool TestControl::Delete()
{
    card->Remove(this);
    RemoveReferences();
    return true;
}

inline void TestControl::Undo(ZVUndoRecord *p_record)
{
    switch (p_record->kind)
    {
    case kZVUndoKindMoved:
    {
        ZVRectangle t_rect = GetRect();
        t_rect.x = int16_t(t_rect.x - p_record->first);
        t_rect.y = int16_t(t_rect.y - p_record->second);
        SetRect(t_rect);
        p_record->first = int16_t(-p_record->first);
        p_record->second = int16_t(-p_record->second);
        break;
    }
    case kZVUndoKindDeleted:
    {
        RenewHandle();
        size_t t_at = std::min<size_t>(size_t(std::max<int16_t>(p_record->first, 1)) - 1, card->controls.size());
        card->controls.insert(card->controls.begin() + t_at, this);
        p_record->kind = kZVUndoKindRestored;
        break;
    }
    case kZVUndoKindRestored:
        Delete();
        p_record->kind = kZVUndoKindDeleted;
        break;
    }
}

// ---- The stack and card operations, answered from the test objects.

ZVObject *ZVStackGetCurrentCard(ZVObject *p_stack)
{
    if (p_stack == nullptr || p_stack->GetType() != kZVChunkTypeStack)
        return nullptr;
    return static_cast<TestStack *>(p_stack)->current_card;
}

bool ZVCardCountObjects(ZVObject *p_card, uint32_t, uint32_t, ZVObject *p_last, uint32_t &r_count, bool)
{
    r_count = static_cast<TestCard *>(p_card)->LayerOf(p_last);
    return true;
}

bool ZVStackIsUnlocked(ZVObject *p_stack)
{
    return p_stack == nullptr || static_cast<TestStack *>(p_stack)->unlocked;
}

// Stack S with card 1002 current.
struct CardFixture : PoolFixture
{
    void SetUp() override
    {
        PoolFixture::SetUp();
        ZVU_set_grid(false, 4);
        // Messages reach only objects with a live owner; a main stack's owner is the dispatcher.
        dispatcher = new TestObject(kZVChunkTypeNone, "");
        stack = new TestStack();
        stack->SetOwner(dispatcher);
        stack->SetNameFromCString("S");
        card = NewCard(stack, 1002);
        stack->current_card = card;
    }
    void TearDown() override
    {
        g_selected_list.SetLocked(false);
        g_selected_list.Clear(false);
        g_undo_list.FreeAll();
        ZVEngineSetDefaultStack(nullptr);
        for (TestObject *t_object : owned)
            delete t_object;
        delete stack;
        for (TestStack *t_other : other_stacks)
            delete t_other;
        delete dispatcher;
        ZVU_set_grid(true, 4);
        PoolFixture::TearDown();
    }
    TestCard *NewCard(TestStack *p_stack, uint32_t p_id)
    {
        TestCard *t_card = new TestCard();
        t_card->SetIdForTest(p_id);
        t_card->SetOwner(p_stack);
        owned.insert(owned.begin(), t_card);
        return t_card;
    }
    TestStack *NewStack(const char *p_name)
    {
        TestStack *t_stack = new TestStack();
        t_stack->SetNameFromCString(p_name);
        t_stack->SetOwner(dispatcher);
        other_stacks.push_back(t_stack);
        t_stack->current_card = NewCard(t_stack, 2002);
        return t_stack;
    }
    std::vector<std::string> Names(const TestCard *p_card)
    {
        std::vector<std::string> t_names;
        for (TestControl *t_control : p_card->controls)
            t_names.push_back(ZVStringGetCString(ZVNameGetString(t_control->GetName())));
        return t_names;
    }

    TestObject *dispatcher = nullptr;
    TestStack *stack = nullptr;
    TestCard *card = nullptr;
    // Cards and other objects, destroyed before their stacks.
    std::vector<TestObject *> owned;
    std::vector<TestStack *> other_stacks;
};

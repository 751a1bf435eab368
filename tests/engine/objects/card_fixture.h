// A stack with cards whose controls keep their layer order, for the tests of the editing lists: a real
// stack and real cards (the card's entries are its layer order, the stack's control list owns the
// controls), with controls that delete themselves from their card and replay undo records as the control
// classes do (moving back and flipping the offset; restoring into their layer and deleting again). The
// stack and the cards record the messages they receive.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/undo_list.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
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

// The card's layer order read as a list of its controls (bottom first); adding goes through the card's
// own list editing, so the stack's control list follows.
class TestControlList
{
  public:
    explicit TestControlList(TestCard *p_card) : m_card(p_card) {}
    std::vector<TestControl *> Get() const;
    size_t size() const { return Get().size(); }
    TestControl *operator[](size_t p_index) const { return Get()[p_index]; }
    bool operator==(const std::vector<TestControl *> &p_other) const { return Get() == p_other; }
    std::vector<TestControl *>::const_iterator begin() const
    {
        m_snapshot = Get();
        return m_snapshot.begin();
    }
    std::vector<TestControl *>::const_iterator end() const { return m_snapshot.end(); }
    // At the top; at a 0-based layer index.
    void push_back(TestControl *p_control);
    void InsertAt(size_t p_index, TestControl *p_control);

  private:
    TestCard *m_card;
    mutable std::vector<TestControl *> m_snapshot;
};

inline void PrintTo(const TestControlList &p_list, std::ostream *p_stream)
{
    *p_stream << p_list.size() << " controls";
}

class TestCard : public ZVCard
{
  public:
    TestCard() : controls(this) {}
    ~TestCard() override
    {
        for (TestControl *t_control : controls.Get())
        {
            ZVCard::RemoveControl(t_control);
            delete t_control;
        }
    }

    ZVExecStatus Handle(uint32_t, ZVNameRef p_name, ZVParameter *, ZVObject *) override
    {
        received.push_back(ZVStringGetCString(ZVNameGetString(p_name)));
        return kZVExecStatusNotHandled;
    }

    // 1 for the bottom control; 0 when the control is not on the card.
    uint32_t LayerOf(const ZVObject *p_control) const
    {
        std::vector<TestControl *> t_controls = controls.Get();
        auto t_found = std::find(t_controls.begin(), t_controls.end(), p_control);
        return t_found == t_controls.end() ? 0 : uint32_t(t_found - t_controls.begin()) + 1;
    }
    void Remove(ZVObject *p_control)
    {
        if (HasObjectRef(p_control))
            ZVCard::RemoveControl(p_control);
    }
    TestControl *AddControl(const char *p_name)
    {
        TestControl *t_control = new TestControl(this);
        t_control->SetNameFromCString(p_name);
        t_control->SetIdForTest(NewId());
        controls.push_back(t_control);
        return t_control;
    }
    void SetIdForTest(uint32_t p_id) { m_id = p_id; }
    // Ids are unique in the stack: cards find their controls by id in the stack's control list.
    uint32_t NewId()
    {
        ZVStack *t_stack = ZVStackFromObject(GetOwner());
        return t_stack != nullptr ? t_stack->NewObjectId() : 0;
    }

    TestControlList controls;
    std::vector<std::string> received;
};

inline std::vector<TestControl *> TestControlList::Get() const
{
    std::vector<TestControl *> t_controls;
    ZVControlRef *t_head = m_card->GetObjectRefs();
    if (t_head == nullptr)
        return t_controls;
    ZVControlRef *t_entry = t_head;
    do
    {
        if (ZVObject *t_control = t_entry->GetControl())
            t_controls.push_back(static_cast<TestControl *>(t_control));
        t_entry = t_entry->NextRef();
    } while (t_entry != t_head);
    return t_controls;
}

inline void TestControlList::InsertAt(size_t p_index, TestControl *p_control)
{
    // A copy carries its original's id; on the card each control needs its own.
    if (p_control->GetId() == 0 || m_card->HasControlId(p_control->GetId()))
        p_control->SetIdForTest(m_card->NewId());
    std::vector<TestControl *> t_controls = Get();
    static_cast<ZVCard *>(m_card)->AddControl(p_control, p_index < t_controls.size() ? t_controls[p_index] : nullptr);
}

inline void TestControlList::push_back(TestControl *p_control)
{
    InsertAt(size_t(-1), p_control);
}

class TestStack : public ZVStack
{
  public:
    TestStack() = default;
    bool IsUnlocked() const override { return unlocked; }
    ZVExecStatus Handle(uint32_t, ZVNameRef p_name, ZVParameter *, ZVObject *) override
    {
        received.push_back(ZVStringGetCString(ZVNameGetString(p_name)));
        return kZVExecStatusNotHandled;
    }
    void SetCurrent(TestCard *p_card)
    {
        current_card = p_card;
        SetCurrentCardField(p_card);
    }
    TestCard *current_card = nullptr;
    bool unlocked = true;
    std::vector<std::string> received;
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
        card->controls.InsertAt(size_t(std::max<int16_t>(p_record->first, 1)) - 1, this);
        p_record->kind = kZVUndoKindRestored;
        break;
    }
    case kZVUndoKindRestored:
        Delete();
        p_record->kind = kZVUndoKindDeleted;
        break;
    }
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
        // The card is 1002; its controls take 1003 on.
        stack->SetIdCounter(1002);
        card = NewCard(stack, 1002);
        stack->SetCurrent(card);
    }
    void TearDown() override
    {
        g_selected_list.SetLocked(false);
        g_selected_list.Clear(false);
        g_undo_list.FreeAll();
        ZVEngineSetDefaultStack(nullptr);
        stack->SetCurrent(nullptr);
        for (TestStack *t_other : other_stacks)
            t_other->SetCurrent(nullptr);
        for (TestCard *t_card : owned)
            delete t_card;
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
        t_stack->SetIdCounter(2002);
        other_stacks.push_back(t_stack);
        t_stack->SetCurrent(NewCard(t_stack, 2002));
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
    // Cards, destroyed before their stacks.
    std::vector<TestCard *> owned;
    std::vector<TestStack *> other_stacks;
};

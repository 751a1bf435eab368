#include "engine/objects/undo_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/objects/card_fixture.h"

namespace
{
using UndoListTest = CardFixture;

ZVUndoRecord *NewRecord(uint32_t p_kind, int16_t p_first = 0, int16_t p_second = 0)
{
    ZVUndoRecord *t_record = nullptr;
    EXPECT_TRUE(ZVUndoRecordCreate(p_kind, p_first, p_second, t_record));
    return t_record;
}

// An object that logs the order in which its steps are replayed.
class LoggingObject : public TestObject
{
  public:
    LoggingObject(std::vector<std::string> &x_log, const char *p_tag) : m_log(x_log), m_tag(p_tag) {}
    void Undo(ZVUndoRecord *) override { m_log.push_back(m_tag); }

  private:
    std::vector<std::string> &m_log;
    const char *m_tag;
};

// A node of a record's own list that counts its destruction.
struct CountedNode : ZVListNode
{
    explicit CountedNode(int &x_count) : count(x_count) {}
    ~CountedNode() override { count += 1; }
    int &count;
};
} // namespace

TEST_F(UndoListTest, UndoReplaysEveryStepAndASecondUndoReplaysThemInTheOppositeOrder)
{
    std::vector<std::string> t_log;
    LoggingObject a(t_log, "a"), b(t_log, "b"), c(t_log, "c");
    EXPECT_FALSE(g_undo_list.Undo());

    ASSERT_TRUE(g_undo_list.SaveUndo(&a, NewRecord(kZVUndoKindMoved)));
    ASSERT_TRUE(g_undo_list.SaveUndo(&b, NewRecord(kZVUndoKindMoved)));
    ASSERT_TRUE(g_undo_list.SaveUndo(&c, NewRecord(kZVUndoKindMoved)));
    EXPECT_EQ(g_undo_list.GetObject(), &a);

    ASSERT_TRUE(g_undo_list.Undo());
    EXPECT_EQ(t_log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(g_undo_list.GetObject(), &c);
    ASSERT_TRUE(g_undo_list.Undo());
    EXPECT_EQ(t_log, (std::vector<std::string>{"a", "b", "c", "c", "b", "a"}));
    g_undo_list.FreeAll();
    EXPECT_TRUE(g_undo_list.IsEmpty());
}

TEST_F(UndoListTest, UndoOfAMoveMovesBackAndAgain)
{
    TestControl *t_button = card->AddControl("B");
    t_button->Place(30, 40);
    ASSERT_TRUE(g_undo_list.SaveUndo(t_button, NewRecord(kZVUndoKindMoved, 10, -5)));

    g_undo_list.Undo();
    EXPECT_EQ(t_button->GetRect().x, 20);
    EXPECT_EQ(t_button->GetRect().y, 45);
    g_undo_list.Undo();
    EXPECT_EQ(t_button->GetRect().x, 30);
    EXPECT_EQ(t_button->GetRect().y, 40);
}

TEST_F(UndoListTest, UndoOfADeleteRestoresTheControlInItsLayerAndRedoDeletesItAgain)
{
    card->AddControl("A");
    TestControl *t_b = card->AddControl("B");
    card->AddControl("C");
    int16_t t_layer = int16_t(card->LayerOf(t_b));
    ZVObjectHandle t_old_handle = t_b->GetHandle();
    ASSERT_TRUE(t_b->Delete());
    EXPECT_FALSE(t_old_handle.IsValid());
    ASSERT_TRUE(g_undo_list.SaveUndo(t_b, NewRecord(kZVUndoKindDeleted, t_layer)));
    EXPECT_EQ(Names(card), (std::vector<std::string>{"A", "C"}));

    g_undo_list.Undo();
    EXPECT_EQ(Names(card), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(g_undo_list.GetRecord()->kind, uint32_t(kZVUndoKindRestored));
    // Brought back with a new handle; the old one stays dead.
    EXPECT_TRUE(t_b->GetHandle().IsValid());
    EXPECT_FALSE(t_old_handle.IsValid());

    g_undo_list.Undo();
    EXPECT_EQ(Names(card), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(g_undo_list.GetRecord()->kind, uint32_t(kZVUndoKindDeleted));
}

TEST_F(UndoListTest, FreeingADeletedStepDestroysItsObjectAndARestoredStepDoesNot)
{
    TestControl *t_gone = card->AddControl("gone");
    TestControl *t_back = card->AddControl("back");
    bool t_gone_destroyed = false;
    t_gone->on_destroy = [&](TestObject *) { t_gone_destroyed = true; };
    int t_live = TestObject::s_live;

    t_gone->Delete();
    ASSERT_TRUE(g_undo_list.SaveUndo(t_gone, NewRecord(kZVUndoKindDeleted, 1)));
    ASSERT_TRUE(g_undo_list.SaveUndo(t_back, NewRecord(kZVUndoKindRestored, 2)));
    g_undo_list.FreeAll();

    EXPECT_TRUE(t_gone_destroyed);
    EXPECT_EQ(TestObject::s_live, t_live - 1);
    EXPECT_EQ(t_back->free_undo_calls, 1);
    EXPECT_EQ(Names(card), (std::vector<std::string>{"back"}));
}

TEST_F(UndoListTest, DestroyingAnObjectDropsItsStep)
{
    TestObject *t_first = new TestObject();
    TestObject t_second;
    ASSERT_TRUE(g_undo_list.SaveUndo(t_first, NewRecord(kZVUndoKindMoved)));
    ASSERT_TRUE(g_undo_list.SaveUndo(&t_second, NewRecord(kZVUndoKindMoved)));

    delete t_first;
    EXPECT_EQ(g_undo_list.Count(), 1u);
    EXPECT_EQ(g_undo_list.GetObject(), &t_second);
    g_undo_list.Remove(&t_second);
    EXPECT_TRUE(g_undo_list.IsEmpty());
}

TEST_F(UndoListTest, RecordsOfTheNodeKindsFreeTheirNodes)
{
    int t_freed = 0;
    TestObject t_field;
    ZVUndoRecord *t_record = NewRecord(kZVUndoKindFirstWithNodes + 1);
    (new CountedNode(t_freed))->AppendTo(t_record->nodes);
    (new CountedNode(t_freed))->AppendTo(t_record->nodes);
    ASSERT_TRUE(g_undo_list.SaveUndo(&t_field, t_record));
    g_undo_list.FreeAll();
    EXPECT_EQ(t_freed, 2);
}

TEST_F(UndoListTest, SavingTellsTheDefaultStacksCurrentCardAndNothingWithoutALiveDefaultStack)
{
    TestObject t_object;
    ASSERT_TRUE(g_undo_list.SaveUndo(&t_object, NewRecord(kZVUndoKindMoved)));
    EXPECT_TRUE(card->received.empty());

    ZVEngineSetDefaultStack(stack);
    ASSERT_TRUE(g_undo_list.SaveUndo(&t_object, NewRecord(kZVUndoKindMoved)));
    EXPECT_EQ(card->received, (std::vector<std::string>{"undoChanged"}));

    // Deleted by script: the default stack's handle is dead.
    TestStack *t_other = NewStack("T");
    ZVEngineSetDefaultStack(t_other);
    t_other->RemoveReferences();
    ASSERT_TRUE(g_undo_list.SaveUndo(&t_object, NewRecord(kZVUndoKindMoved)));
    EXPECT_TRUE(t_other->current_card->received.empty());
    g_undo_list.FreeAll();
}

// Test links: the whole engine (what it checks runs through seams the upper layers install).
// The control steps of the undo list that no script can make here: a selection drag and a changed rectangle.

#include "engine/controls/control.h"

#include <gtest/gtest.h>

#include "engine/controls/control_kinds.h"
#include "engine/controls/widget.h"
#include "engine/objects/control_services.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/undo_list.h"
#include "tests/engine/stacks/stack_fixture.h"
#include "foundation/string.h"

#include <vector>

namespace
{
class PlainControl : public ZVControl
{
  public:
    ZVChunkType GetType() const override { return kZVChunkTypeButton; }
    const char *GetTypeString() const override { return "button"; }
};

// Two controls of different widths stand in one row, their left edges 90 pixels apart. The drag
// test uses that distance to see that they move together.
class ControlUndoTest : public StackTest
{
  protected:
    void SetUp() override
    {
        StackTest::SetUp();
        AddCards(m_main, 1);
        m_first = AddControl(ZVRectangle{10, 20, 50, 30});
        m_second = AddControl(ZVRectangle{100, 20, 40, 30});
    }

    void TearDown() override
    {
        // The undo list and the selection are global and outlive a test, so both are emptied while
        // the stack and its controls still exist.
        ZVUndoListClear();
        ZVSelectedListClear(false);
        StackTest::TearDown();
    }

    // The control is appended to the stack and then referenced from the current card. The widget
    // test later asks the card for that reference to tell whether a control is deleted.
    PlainControl *AddControl(const ZVRectangle &p_rect)
    {
        PlainControl *t_control = new PlainControl();
        t_control->SetId(m_main->NewObjectId());
        t_control->SetRectangle(p_rect);
        m_main->AppendControl(t_control);
        m_main->GetCurrentCard()->AddObjectRef(t_control);
        return t_control;
    }

    PlainControl *m_first = nullptr;
    PlainControl *m_second = nullptr;
};

// The widgets deleted through their keep-state deletion, which then runs.
std::vector<ZVObject *> s_kept_state_deletes;
// Takes the place of the widget deletion service. It notes the object and then calls the real
// function, so the deletion still happens and can be undone.
bool RecordKeptStateDelete(ZVObject *p_widget, bool p_undoable)
{
    s_kept_state_deletes.push_back(p_widget);
    return ZVWidgetDeleteKeepingState(p_widget, p_undoable);
}

// Compares the position alone; the tests check sizes themselves.
void ExpectAt(const ZVControl *p_control, int16_t p_x, int16_t p_y)
{
    EXPECT_EQ(p_control->GetRectangle(false).x, p_x);
    EXPECT_EQ(p_control->GetRectangle(false).y, p_y);
}
} // namespace

TEST_F(ControlUndoTest, UndoMovesADraggedSelectionBackAndAgainMovesItForward)
{
    ZVSelectedListAdd(m_first, false);
    ZVSelectedListAdd(m_second, false);
    // The drag starts inside the first control, which covers 10 to 60 across and 20 to 50 down. It
    // ends 25 to the right and 7 up, before the grid has its say.
    g_selected_list.SetDragStart(15, 25, false);
    g_selected_list.DragTo(40, 18);
    ASSERT_TRUE(g_selected_list.EndDrag());
    // The first lands on the grid and the other keeps its distance from it.
    ZVRectangle t_dragged = m_first->GetRectangle(false);
    // Both coordinates must have changed, or the undo below could pass without moving anything.
    ASSERT_NE(t_dragged.x, 10);
    ASSERT_NE(t_dragged.y, 20);
    ExpectAt(m_second, int16_t(t_dragged.x + 90), t_dragged.y);

    // There is no separate redo here: the first Undo takes the move back and a second Undo applies
    // it again.
    ASSERT_TRUE(g_undo_list.Undo());
    ExpectAt(m_first, 10, 20);
    ExpectAt(m_second, 100, 20);
    ASSERT_TRUE(g_undo_list.Undo());
    ExpectAt(m_first, t_dragged.x, t_dragged.y);
    ExpectAt(m_second, int16_t(t_dragged.x + 90), t_dragged.y);
    // The size never changes with a move.
    EXPECT_EQ(m_first->GetRectangle(false).width, 50);
    EXPECT_EQ(m_first->GetRectangle(false).height, 30);
}

TEST_F(ControlUndoTest, UndoSwapsAChangedRectangleWithTheRecordedOne)
{
    ZVUndoRecord *t_record = nullptr;
    ASSERT_TRUE(ZVUndoRecordCreate(kZVUndoKindRectChanged, 0, 0, t_record));
    // The recorded rectangle differs from the control's own in all four values, so a swap that
    // misses one shows up.
    t_record->rect = ZVRectangle{1, 2, 3, 4};
    ASSERT_TRUE(g_undo_list.SaveUndo(m_first, t_record));

    ASSERT_TRUE(g_undo_list.Undo());
    ZVRectangle t_rect = m_first->GetRectangle(false);
    EXPECT_EQ(t_rect.x, 1);
    EXPECT_EQ(t_rect.y, 2);
    EXPECT_EQ(t_rect.width, 3);
    EXPECT_EQ(t_rect.height, 4);
    // The record now holds the rectangle the control had before, 50 wide. That exchange is what
    // lets the next Undo put it back.
    EXPECT_EQ(g_undo_list.GetRecord()->rect.width, 50);

    ASSERT_TRUE(g_undo_list.Undo());
    t_rect = m_first->GetRectangle(false);
    EXPECT_EQ(t_rect.x, 10);
    EXPECT_EQ(t_rect.y, 20);
    EXPECT_EQ(t_rect.width, 50);
    EXPECT_EQ(t_rect.height, 30);
}

TEST_F(ControlUndoTest, ARestoredWidgetIsDeletedAgainKeepingItsState)
{
    ZVWidget *t_widget = ZVWidgetCast(ZVWidgetCreate());
    ASSERT_NE(t_widget, nullptr);
    t_widget->SetId(m_main->NewObjectId());
    t_widget->SetRectangle(ZVRectangle{10, 60, 40, 40});
    m_main->AppendControl(t_widget);
    m_main->GetCurrentCard()->AddObjectRef(t_widget);
    // The second text is the widget's state, which the last check of this test expects to find
    // again.
    t_widget->Bind(ZVSTR("com.example.clock"), ZVSTR("ten past two"));
    static ZVControlServices s_recording;
    // The services in force are copied and one entry is replaced, so the rest of the deletion
    // works as usual.
    s_recording = g_zv_control_services.Get();
    s_recording.widget_delete_keeping_state = RecordKeptStateDelete;
    // The recording services stay installed until this scope object is destroyed at the end of the
    // test.
    ZVSeamScope<ZVControlServices> t_scope(g_zv_control_services, s_recording);
    s_kept_state_deletes.clear();
    auto OnCard = [this](ZVObject *p_control) { return m_main->GetCurrentCard()->HasObjectRef(p_control); };

    // The button beside it goes through the plain delete each time.
    ZVSelectedListAdd(t_widget, false);
    ZVSelectedListAdd(m_first, false);
    ASSERT_TRUE(g_selected_list.Delete());
    // Two objects were deleted but one is noted, so the button did not pass through the widget
    // service.
    EXPECT_EQ(s_kept_state_deletes, std::vector<ZVObject *>{t_widget});
    ASSERT_TRUE(g_undo_list.Undo());
    EXPECT_TRUE(OnCard(t_widget));
    EXPECT_TRUE(OnCard(m_first));
    ASSERT_TRUE(g_undo_list.Undo());
    // The second Undo repeats the deletion, and the widget must take the keep-state path again or
    // its state would be lost for the next restore.
    EXPECT_EQ(s_kept_state_deletes, (std::vector<ZVObject *>{t_widget, t_widget}));
    EXPECT_FALSE(OnCard(t_widget));
    EXPECT_FALSE(OnCard(m_first));
    ASSERT_TRUE(g_undo_list.Undo());
    EXPECT_TRUE(OnCard(t_widget));
    // The state has now survived two deletions and two restores.
    EXPECT_STREQ(ZVStringGetCString(static_cast<ZVStringRef>(t_widget->GetSavedState())), "ten past two");
}

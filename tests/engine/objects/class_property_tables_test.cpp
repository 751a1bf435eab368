// Every class's property table: its own rows (with a chained table of its own where a class splits its
// rows), its parent, rows sorted by id; and the dispatcher's root defaults read through its table.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/controls/control.h"
#include "engine/media/audio_clip.h"
#include "engine/media/video_clip.h"
#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "engine/stacks/password_stack.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{
class ClassPropertyTablesTest : public StackTest
{
};

// The rows from the table up to (not into) the parent, and that parent.
uint32_t RowsUpTo(const ZVPropertyTable *p_table, const ZVPropertyTable *p_parent)
{
    uint32_t t_rows = 0;
    // A null p_parent makes the walk run to the end of the chain, which is how the root table is
    // counted. A parent that is not on the chain has the same effect, so callers confirm it with
    // Reaches.
    for (const ZVPropertyTable *t_table = p_table; t_table != nullptr && t_table != p_parent; t_table = t_table->parent)
    {
        // Neighbours are compared within one table, not across the link to the next. Equal ids
        // pass, and a table with no rows or one row has nothing to compare.
        for (uint32_t i = 1; i < t_table->count; i++)
            EXPECT_LE(t_table->rows[i - 1].id, t_table->rows[i].id) << "row " << i;
        t_rows += t_table->count;
    }
    return t_rows;
}

// Compares tables by address, not by content. A null p_parent gives false, because the loop ends
// before null could be compared.
bool Reaches(const ZVPropertyTable *p_table, const ZVPropertyTable *p_parent)
{
    for (const ZVPropertyTable *t_table = p_table; t_table != nullptr; t_table = t_table->parent)
        if (t_table == p_parent)
            return true;
    return false;
}
} // namespace

TEST_F(ClassPropertyTablesTest, EachClassHasItsRowsOverItsParentsTable)
{
    ZVControl *t_control_kinds[] = {ZVControlCreateOfKind(kZVChunkTypeGroup), ZVControlCreateOfKind(kZVChunkTypeButton)};
    // The table shared by the controls is reached as the parent of the group's table. It is used
    // long after these two controls are deleted, so a property table must not belong to an
    // instance.
    const ZVPropertyTable *t_control = t_control_kinds[0]->GetPropertyTable()->parent;
    ASSERT_NE(t_control, nullptr);
    for (ZVControl *t_each : t_control_kinds)
        delete t_each;
    struct Case
    {
        const char *name;
        std::function<ZVObject *()> make;
        const ZVPropertyTable *parent;
        uint32_t rows;
    };
    // The parent says where the count stops, so the rows are a class's own, including those in
    // chained tables. The dispatcher makes no object because the running one is asked instead. A
    // class that gains or loses a property needs its number here changed.
    const Case kCases[] = {
        {"object", [] { return static_cast<ZVObject *>(new ZVCard()); }, nullptr, 157},
        {"dispatcher", [] { return static_cast<ZVObject *>(nullptr); }, &kZVObjectPropertyTable, 29},
        {"stack", [] { return static_cast<ZVObject *>(ZVStackCreate()); }, &kZVObjectPropertyTable, 106},
        {"card", [] { return static_cast<ZVObject *>(new ZVCard()); }, &kZVObjectPropertyTable, 53},
        {"audio clip", [] { return static_cast<ZVObject *>(new ZVAudioClip()); }, &kZVObjectPropertyTable, 3},
        {"video clip", [] { return static_cast<ZVObject *>(new ZVVideoClip()); }, &kZVObjectPropertyTable, 5},
        {"control", [] { return static_cast<ZVObject *>(ZVControlCreateOfKind(kZVChunkTypeEPS)); }, &kZVObjectPropertyTable, 20},
        {"group", [] { return static_cast<ZVObject *>(ZVControlCreateOfKind(kZVChunkTypeGroup)); }, t_control, 36},
        {"button", [] { return static_cast<ZVObject *>(ZVControlCreateOfKind(kZVChunkTypeButton)); }, t_control, 45},
        {"scrollbar", [] { return static_cast<ZVObject *>(ZVControlCreateOfKind(kZVChunkTypeScrollbar)); }, t_control, 10},
        {"player", [] { return static_cast<ZVObject *>(ZVControlCreateOfKind(kZVChunkTypePlayer)); }, t_control, 38},
        {"image", [] { return static_cast<ZVObject *>(ZVControlCreateOfKind(kZVChunkTypeImage)); }, t_control, 27},
        {"graphic", [] { return static_cast<ZVObject *>(ZVControlCreateOfKind(kZVChunkTypeGraphic)); }, t_control, 44},
        {"widget", [] { return static_cast<ZVObject *>(ZVControlCreateOfKind(kZVChunkTypeWidget)); }, t_control, 1},
        {"field", [] { return static_cast<ZVObject *>(ZVControlCreateOfKind(kZVChunkTypeField)); }, t_control, 135},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.name);
        ZVObject *t_object = t_case.make();
        const ZVPropertyTable *t_table;
        // These three do not ask the new object for its table: the dispatcher is a global, and the
        // root and control tables are checked as tables in their own right. The objects made for
        // the last two serve no check and are just deleted below.
        if (std::string(t_case.name) == "dispatcher")
            t_table = g_dispatcher->GetPropertyTable();
        else if (std::string(t_case.name) == "object")
            t_table = &kZVObjectPropertyTable;
        else if (std::string(t_case.name) == "control")
            t_table = t_control;
        else
        {
            ASSERT_NE(t_object, nullptr);
            t_table = t_object->GetPropertyTable();
        }
        EXPECT_EQ(RowsUpTo(t_table, t_case.parent), t_case.rows);
        if (t_case.parent != nullptr)
        {
            // The count alone does not prove this, since RowsUpTo also ends quietly when the chain
            // runs out.
            EXPECT_TRUE(Reaches(t_table, t_case.parent));
        }
        // Null for the dispatcher, where delete does nothing.
        delete t_object;
    }
    // The small controls answer the control table's rows and nothing of their own.
    for (uint32_t t_type : {kZVChunkTypeEPS, kZVChunkTypeMagnifier, kZVChunkTypeColorPalette})
    {
        ZVControl *t_made = ZVControlCreateOfKind(t_type);
        ASSERT_NE(t_made, nullptr);
        // Zero comes out when the control's table is the control table itself, as the walk then
        // stops before its first step, or when the tables in between have no rows.
        EXPECT_EQ(RowsUpTo(t_made->GetPropertyTable(), t_control), 0u) << t_type;
        delete t_made;
    }
    // Every stack is made protectable: its two rows come before the stack's own 104.
    ZVStack *t_stack = ZVStackCreate();
    const ZVPropertyTable *t_stack_table = t_stack->GetPropertyTable();
    // The first table holds 2 rows and the next one 104, which together make the 106 of the
    // stack's case above.
    EXPECT_EQ(t_stack_table->count, 2u);
    EXPECT_EQ(t_stack_table->parent->parent, &kZVObjectPropertyTable);
    delete t_stack;
}

TEST_F(ClassPropertyTablesTest, TheDispatcherAnswersTheRootDefaultsReadOnly)
{
    // Nothing in this test sets these values first, so they are what the dispatcher answers once
    // the fixture is set up.
    EXPECT_EQ(Get(g_dispatcher, kZVPropertyIdTextFont), "Helvetica");
    EXPECT_EQ(Get(g_dispatcher, kZVPropertyIdTextSize), "14");
    EXPECT_EQ(Get(g_dispatcher, kZVPropertyIdTextStyle), "plain");
    EXPECT_EQ(Get(g_dispatcher, kZVPropertyIdTextAlign), "left");
    EXPECT_EQ(Get(g_dispatcher, kZVPropertyIdForeColor), "black");
    EXPECT_EQ(Get(g_dispatcher, kZVPropertyIdBackColor), "white");
    // The property that has just been read as 14 refuses a write, and Set hands back the error's
    // number.
    EXPECT_EQ(Set(g_dispatcher, kZVPropertyIdTextSize, "12"), 361u);
}

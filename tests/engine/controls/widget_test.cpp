// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include "engine/controls/widget.h"

#include <gtest/gtest.h>

#include "engine/controls/control_kinds.h"
#include "engine/objects/object_record.h"
#include "engine/objects/selection_list.h"
#include "engine/stacks/stack_file.h"
#include "tests/engine/media/media_fixture.h"

namespace
{
// A widget record (tag included) in the 8000 layout: object part, kind, state, property sets.
Bytes WidgetRecord(const std::string &p_kind, const Bytes &p_state, bool p_set)
{
    // LoadRecord takes this first byte off again and hands it over as the tag, so it must stay at
    // index 0.
    Bytes t_bytes{kZVStackFileTagWidget};
    // p_set is used twice: here in the object part and below to append the property set. The two
    // must agree, or a load would look for a set that is absent or leave one unread.
    Append(t_bytes, ObjectPart7000(1200, "Clock", kZVObjectFlagVisible, p_set));
    AppendString(t_bytes, p_kind);
    Append(t_bytes, p_state);
    if (p_set)
        Append(t_bytes, PropertySetRecord());
    return t_bytes;
}

// Gives each test a main stack with a card, made the default stack. A loaded widget does not join
// that stack by itself: a test either adds it or deletes it.
class WidgetTest : public StackTest
{
  protected:
    void SetUp() override
    {
        StackTest::SetUp();
        m_stack = MakeMainStack("Widgets");
        m_stack->EnsureCard();
        ZVEngineSetDefaultStack(m_stack);
    }

    // Needs at least one byte in p_record, since the tag is read from index 0 and the rest becomes
    // the stream. A failed load shows as a null result together with a status other than normal.
    ZVWidget *LoadRecord(const Bytes &p_record, uint32_t p_version, ZVIOStatus *r_status = nullptr,
                         size_t *r_unread = nullptr)
    {
        Bytes t_body(p_record.begin() + 1, p_record.end());
        ZVAutoRelease<ZVStreamRef> t_stream(InputOver(t_body));
        ZVObject *t_control = nullptr;
        ZVIOStatus t_status = ZVControlLoadRecord(m_stack, t_stream.Get(), p_version, p_record[0], t_control);
        if (r_status != nullptr)
            *r_status = t_status;
        // Counted after the load, so 0 means the record was consumed to its last byte.
        if (r_unread != nullptr)
            *r_unread = Unread(t_stream.Get());
        return ZVWidgetCast(t_control);
    }

    // The result starts with the tag, so it can be compared directly with what WidgetRecord built.
    Bytes SaveRecord(ZVObject *p_control, uint32_t p_version)
    {
        return Written([&](ZVStreamRef p_stream) { return ZVControlSaveRecord(p_control, p_stream, 0, p_version); });
    }

    ZVStack *m_stack = nullptr;
};

TEST_F(WidgetTest, AWidgetWhoseModuleIsMissingSavesItsStateBack)
{
    // The states a widget may hold, as typed values: none, an array in an order a new encoding need not keep,
    // a sequence, and a real.
    Bytes t_array{13, 0, 0, 0, 2, 0, 1, 'z', 3, 0, 0, 0, 5, 0, 1, 'a', 8, 0, 2, 'h', 'i'};
    Bytes t_sequence{12, 0, 0, 0, 2, 2, 7};
    Bytes t_real{4, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    const std::pair<const char *, Bytes> kStates[] = {
        {"no state", Bytes{0}}, {"a keyed array", t_array}, {"a sequence", t_sequence}, {"a real", t_real}};
    for (const auto &t_state : kStates)
    {
        SCOPED_TRACE(t_state.first);
        Bytes t_record = WidgetRecord("com.example.clock", t_state.second, true);
        ZVIOStatus t_status = 99;
        size_t t_unread = 99;
        ZVWidget *t_widget = LoadRecord(t_record, 8000, &t_status, &t_unread);
        ASSERT_EQ(t_status, kZVIOStatusNormal);
        ASSERT_NE(t_widget, nullptr);
        EXPECT_EQ(t_unread, 0u);
        EXPECT_FALSE(t_widget->IsBound());
        EXPECT_EQ(Text(t_widget->GetKindText()), "com.example.clock");
        // Only the "no state" case is a single byte; the others are 21, 7 and 9 bytes long. The
        // comparison therefore expects a null saved state for the first case and a kept one for
        // the rest.
        EXPECT_EQ(t_widget->GetSavedState() == nullptr, t_state.second.size() == 1);
        // Compared byte for byte: a state that was decoded and encoded anew with its keys in
        // another order would fail here.
        EXPECT_EQ(SaveRecord(t_widget, 8000), t_record);
        EXPECT_EQ(SaveRecord(t_widget, 8100), t_record);
        // An older format leaves the widget out.
        EXPECT_TRUE(SaveRecord(t_widget, 7000).empty());
        EXPECT_EQ(t_widget->GetMinimumFileVersion(), 8000u);

        // A copy carries the state along.
        ZVObject *t_copy = ZVControlClone(t_widget);
        ASSERT_NE(t_copy, nullptr);
        EXPECT_EQ(SaveRecord(t_copy, 8000), t_record);
        // Neither the copy nor the widget was added to the stack, so the test frees both.
        delete t_copy;
        delete t_widget;
    }
}

TEST_F(WidgetTest, CutRecordsAndBadStatesFail)
{
    Bytes t_record = WidgetRecord("k", Bytes{8, 0, 3, 'a', 'b', 'c'}, false);
    // Tries each proper prefix: length 1 leaves the tag with an empty body, and the last one lacks
    // only the final byte of the state. Length 0 is left out because LoadRecord reads the first
    // byte.
    for (size_t t_length = 1; t_length < t_record.size(); t_length++)
    {
        ZVIOStatus t_status = kZVIOStatusNormal;
        ZVWidget *t_widget = LoadRecord(Bytes(t_record.begin(), t_record.begin() + long(t_length)), 8000, &t_status);
        EXPECT_NE(t_status, kZVIOStatusNormal) << t_length;
        EXPECT_EQ(t_widget, nullptr);
    }
    // A count far beyond the bytes left, and a tag no value has.
    for (const Bytes &t_state : {Bytes{12, 0x7F, 0xFF, 0xFF, 0xFF, 0}, Bytes{99}})
    {
        ZVIOStatus t_status = kZVIOStatusNormal;
        EXPECT_EQ(LoadRecord(WidgetRecord("k", t_state, false), 8000, &t_status), nullptr);
        EXPECT_NE(t_status, kZVIOStatusNormal);
    }
}

TEST_F(WidgetTest, KindIsItsOnlyPropertyAndCannotBeSet)
{
    ZVWidget *t_widget = LoadRecord(WidgetRecord("com.example.clock", Bytes{0}, false), 8000);
    ASSERT_NE(t_widget, nullptr);
    // The script below finds the widget by name and by number, so it has to be in the stack and
    // referenced from the current card first.
    m_stack->AppendControl(t_widget);
    m_stack->GetCurrentCard()->AddObjectRef(t_widget);
    EXPECT_EQ(Get(t_widget, kZVPropertyIdKind), "com.example.clock");
    EXPECT_EQ(Set(t_widget, kZVPropertyIdKind, "other"), kZVExecErrorPropertyNotWritable);
    // Read again to show that the refused set left the kind as it was.
    EXPECT_EQ(Get(t_widget, kZVPropertyIdKind), "com.example.clock");
    ASSERT_EQ(RunInStack(m_stack, "  put the kind of widget \"Clock\" & comma & the short name of widget 1 into gR"),
              kZVExecStatusNormal)
        << FirstError();
    EXPECT_EQ(Global("gR"), "com.example.clock,Clock");

    // The stack keeps the widget in a file of its format and needs 8000 for it.
    EXPECT_EQ(ZVStackFileSelectSaveVersion(m_stack, UINT32_MAX) >= 8000u, true);
    // The script removes the widget, so this test has no delete of its own and must not use
    // t_widget from here on.
    ASSERT_EQ(RunInStack(m_stack, "  delete widget \"Clock\"\n  put the number of widgets into gS"),
              kZVExecStatusNormal)
        << FirstError();
    EXPECT_EQ(Global("gS"), "0");
}

TEST_F(WidgetTest, TheMakerGivesAnUnboundWidget)
{
    ZVControl *t_made = ZVWidgetCreate();
    ZVWidget *t_widget = ZVWidgetCast(t_made);
    ASSERT_NE(t_widget, nullptr);
    EXPECT_EQ(t_widget->GetType(), kZVChunkTypeWidget);
    EXPECT_EQ(std::string(t_widget->GetTypeString()), "widget");
    // With no module bound, even the point 0,0 hits nothing.
    EXPECT_EQ(t_widget->HitTest(0, 0), nullptr);
    // t_made and t_widget point to the same object, so it is deleted once.
    delete t_made;
}
} // namespace

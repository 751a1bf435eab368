// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include "engine/controls/group.h"
#include "engine/controls/scrollbar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/objects/custom_properties.h"
#include "engine/objects/object_record.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_security.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "engine/stacks/stack_lookup.h"
#include "tests/engine/stacks/stack_fixture.h"
#include "tests/support/withheld_kinds.h"
#include "engine/stacks/stack.h"

namespace
{
// Holds whole saved stacks or lone control records, so that round trips can be compared byte for
// byte with ==.
typedef std::vector<uint8_t> Bytes;

// A null string and an empty one both come back as "", so a comparison with "" can't tell a
// missing value from an empty one.
std::string Text(ZVStringRef p_string)
{
    if (p_string == nullptr)
        return "";
    // Starts as null so that a failed conversion yields "" along with the reported failure,
    // instead of reading an unset pointer.
    char *t_utf8 = nullptr;
    EXPECT_TRUE(ZVStringConvertToUTF8String(p_string, t_utf8));
    std::string t_text = t_utf8 != nullptr ? t_utf8 : "";
    // The characters are already copied into t_text, so the converted buffer can be released here.
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

// A control of a kind withheld from the readers: its record is its tag and object part, which only this test
// knows how long it is.
struct UnbuiltKind
{
    ZVChunkType type;
    // Written by Save as the first byte of the record, ahead of the object part. It has to match
    // the type, since the reader picks the kind of control from it.
    uint8_t tag;
};

class OpaqueControl : public ZVControl
{
  public:
    explicit OpaqueControl(const UnbuiltKind &p_kind) : m_kind(p_kind) {}
    ZVChunkType GetType() const override { return m_kind.type; }
    const char *GetTypeString() const override { return "control"; }
    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force, uint32_t p_version) override
    {
        // The tag has to come first in the record. If writing it fails, that status is returned
        // and the object part is not attempted.
        ZVIOStatus t_status = ZVIOWriteUInt8(p_stream, m_kind.tag);
        return t_status == kZVIOStatusNormal ? ZVControl::Save(p_stream, p_part, p_force, p_version) : t_status;
    }

  private:
    UnbuiltKind m_kind;
};

// Fixture for groups in stacks built by hand or read back from memory. MakeStack and Load record
// each stack in m_made, NewGroup makes a loose group, and PlaceBackground and PlaceCardGroup put
// one on cards. Save and Load turn a stack into bytes and back, while SetScript, Logger and Log
// together record which objects a message reached and in what order.
class GroupTest : public StackTest
{
  protected:
    // The stacks go before the base class tears down, so their destructors run while what
    // StackTest set up still stands. A stack handed to g_dispatcher must have been taken out of
    // m_made by then, or it would be deleted here as well.
    void TearDown() override
    {
        for (ZVStack *t_stack : m_made)
            delete t_stack;
        m_made.clear();
        StackTest::TearDown();
    }

    // A stack the test owns with cards "c1" ... and ids 1001 ...; the first is current.
    ZVStack *MakeStack(const char *p_name, uint32_t p_cards)
    {
        ZVStack *t_stack = nullptr;
        EXPECT_TRUE(ZVStackSecurityCreateStack(t_stack));
        t_stack->SetNameFromCString(p_name);
        for (uint32_t i = 0; i < p_cards; i++)
        {
            ZVCard *t_card = new ZVCard();
            t_card->SetNameFromCString(("c" + std::to_string(i + 1)).c_str());
            // The id is drawn from the stack's own counter, the one NewGroup uses too, so cards
            // and groups of a stack don't share ids.
            ZVStackSetObjectId(t_card, t_stack->NewObjectId());
            t_stack->AppendCard(t_card);
        }
        // GetCards gives the head of the card list, which is "c1" because the cards were appended
        // in order.
        t_stack->SetCurrentCardField(t_stack->GetCards());
        m_made.push_back(t_stack);
        return t_stack;
    }

    // The group belongs to no list yet: the caller has to append it to a stack or to another
    // group. The stack is needed here only to supply an id.
    static ZVGroup *NewGroup(ZVStack *p_stack, const char *p_name, int16_t p_x, int16_t p_y)
    {
        ZVGroup *t_group = ZVGroupCreate();
        t_group->SetNameFromCString(p_name);
        t_group->SetId(p_stack->NewObjectId());
        t_group->SetRect(ZVRectangle{p_x, p_y, 40, 20});
        return t_group;
    }

    // A background (shared, as a reader makes every background) placed on the cards.
    static ZVGroup *PlaceBackground(ZVStack *p_stack, const char *p_name, std::initializer_list<ZVCard *> p_cards)
    {
        ZVGroup *t_group = NewGroup(p_stack, p_name, 10, 10);
        // The flag is stated in the negative, so clearing it is what makes the group a background.
        t_group->SetFlag(kZVGroupFlagNotABackground, false);
        t_group->SetFlag(kZVGroupFlagSharedBehavior, true);
        p_stack->AppendControl(t_group);
        // The group sits once in the stack's control list; each card only gets a reference to it.
        // One background on three cards is therefore one control and three references.
        for (ZVCard *t_card : p_cards)
            t_card->AddObjectRef(t_group);
        return t_group;
    }

    // Unlike PlaceBackground, this leaves the background and shared flags as ZVGroupCreate set
    // them, which makes the group a plain one on a single card.
    static ZVGroup *PlaceCardGroup(ZVStack *p_stack, const char *p_name, ZVCard *p_card)
    {
        ZVGroup *t_group = NewGroup(p_stack, p_name, 100, 10);
        p_stack->AppendControl(t_group);
        p_card->AddObjectRef(t_group);
        return t_group;
    }

    // Returns void because ASSERT_TRUE leaves the function with a bare return. When it fires, only
    // this helper ends and the calling test runs on.
    static void SetScript(ZVObject *p_object, const std::string &p_script)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVStringCreateWithCString(p_script.c_str(), t_text.Out()));
        p_object->SetScriptText(t_text.Get());
        // The text and the flag that says there is a script are set separately, and both are in
        // place before the parse.
        p_object->SetFlag(kZVObjectFlagScript, true);
        p_object->ParseScript(false, true);
    }

    // Handlers that log "<tag>:<message> <param>," to gLog and pass.
    static std::string Logger(const std::string &p_tag, const std::vector<std::string> &p_messages)
    {
        std::string t_script;
        // With the tag "stack", openCard without a parameter logs "stack:openCard,", and
        // closeBackground with the id 1005 logs "stack:closeBackground 1005,". Passing the message
        // on at the end lets the next object on the path log it too, so gLog shows the whole path
        // in order.
        for (const std::string &t_message : p_messages)
            t_script += "on " + t_message + " pId\n  global gLog\n  if pId is empty then\n    put \"" + p_tag + ":" +
                        t_message + ",\" after gLog\n  else\n    put \"" + p_tag + ":" + t_message +
                        " \" & pId & \",\" after gLog\n  end if\n  pass " + t_message + "\nend " + t_message + "\n";
        return t_script;
    }

    // Reading also empties gLog, so each call gives only what was logged since the one before.
    // Tests call it once and drop the result to discard the messages of opening a stack.
    std::string Log()
    {
        std::string t_log = Global("gLog");
        ZVVariableLookupGlobalAndSet(ZVSTR("gLog"), kZVEmptyString);
        return t_log;
    }

    // Writes the complete stack in the given format version into memory. The message the writer
    // fills in is shown when the status is not normal.
    static Bytes Save(ZVStack *p_stack, uint32_t p_version)
    {
        ZVAutoRelease<ZVStreamRef> t_stream;
        EXPECT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
        ZVAutoRelease<ZVStringRef> t_message;
        EXPECT_EQ(ZVStackFileWriteBinaryStack(t_stream.Get(), p_stack, p_version, t_message.Out()),
                  kZVIOStatusNormal)
            << Text(t_message.Get());
        void *t_buffer = nullptr;
        size_t t_length = 0;
        EXPECT_TRUE(ZVMemoryOutputStreamFinish(t_stream.Get(), t_buffer, t_length));
        // Finish hands the buffer over to the caller, so it is copied into the vector before it is
        // released.
        Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
        ZVMemoryDeallocate(t_buffer);
        return t_bytes;
    }

    // Gives null when reading fails, so callers check the result with ASSERT_NE before using it.
    // The path and name are only labels here, as the content comes from the memory stream.
    ZVStack *Load(const Bytes &p_bytes)
    {
        ZVAutoRelease<ZVStreamRef> t_stream;
        EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data(), p_bytes.size(), t_stream.Out()));
        ZVStack *t_stack = nullptr;
        ZVAutoRelease<ZVStringRef> t_message;
        EXPECT_EQ(ZVStackFileLoadBinaryStack(ZVSTR("/tmp/groups.sov"), ZVSTR("groups.sov"), t_stream.Get(), nullptr,
                                             t_stack, t_message.Out()),
                  kZVIOStatusNormal)
            << Text(t_message.Get());
        // From here on TearDown deletes the loaded stack, unless the test takes it out of m_made.
        if (t_stack != nullptr)
            m_made.push_back(t_stack);
        return t_stack;
    }

    // Lists the top level only, in layer order. Children of groups hang from their group and don't
    // appear here.
    static std::vector<ZVObject *> Controls(ZVStack *p_stack)
    {
        std::vector<ZVObject *> t_list;
        ZVObject *t_head = p_stack->GetControls();
        if (t_head == nullptr)
            return t_list;
        ZVObject *t_each = t_head;
        // The list is circular, so it ends where the head comes round again. The test sits at the
        // bottom because the first control is the head itself; a single control gives a list of
        // one.
        do
        {
            t_list.push_back(t_each);
            t_each = static_cast<ZVObject *>(t_each->Next());
        } while (t_each != t_head);
        return t_list;
    }

    // A null object gives "", so a failed cast or lookup inside an expectation shows up as a wrong
    // name and not as a crash.
    static std::string Name(ZVObject *p_object)
    {
        return p_object != nullptr && p_object->GetName() != nullptr ? Text(ZVNameGetString(p_object->GetName()))
                                                                      : "";
    }

    // The stack of the round trip: one background on c1-c3 with a nested group, a label, margins, a
    // property set and clipping; a card-only group with a bounding rectangle on c2; c4 has no background.
    ZVStack *MakeBackgroundStack()
    {
        ZVStack *t_stack = MakeStack("Groups", 4);
        ZVCard *c1 = CardAt(t_stack, 0), *c2 = CardAt(t_stack, 1), *c3 = CardAt(t_stack, 2);
        ZVGroup *t_bg = PlaceBackground(t_stack, "bg", {c1, c2, c3});
        SetScript(t_bg, "on mouseUp\n  beep\nend mouseUp\n");
        ZVAutoRelease<ZVStringRef> t_label;
        // The two accented letters take two bytes each in UTF-8, so the label also checks that
        // text beyond ASCII survives in each format. The size less one leaves out the terminating
        // zero.
        const char kLabel[] = "Shared \xc3\xa9t\xc3\xa9";
        EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(kLabel), uint32_t(sizeof(kLabel) - 1),
                                            kZVStringEncodingUTF8, false, t_label.Out()));
        t_bg->SetLabel(t_label.Get());
        t_bg->SetFlag(kZVGroupFlagLabel, true);
        // Four different values show up any mix-up of sides. The round trip expects the third back
        // as the top margin and the fourth as the bottom one.
        t_bg->StoreMargins(1, 2, 3, 4);
        t_bg->SetGroupFlag(kZVGroupClipsToRect, true);
        ZVGroup *t_inner = NewGroup(t_stack, "inner", 20, 20);
        // Nested groups are appended to their parent and not to the stack, so the stack's own list
        // ends up with two controls, "bg" and "cardOnly".
        t_bg->AppendControl(t_inner);
        ZVGroup *t_deep = NewGroup(t_stack, "deep", 25, 25);
        t_inner->AppendControl(t_deep);
        ZVAutoRelease<ZVStringRef> t_value;
        EXPECT_TRUE(ZVStringCreateWithCString("kept", t_value.Out()));
        ZVCustomPropertySet *t_set = nullptr;
        // The property set hangs on the nested group, so a round trip has to carry property sets
        // below the top level as well.
        EXPECT_TRUE(ZVObjectEnsureCustomPropertySet(t_inner, kZVEmptyName, false, t_set));
        ZVAutoRelease<ZVArrayRef> t_array;
        EXPECT_TRUE(ZVArrayCreateMutable(t_array.Out()));
        ZVAutoRelease<ZVNameRef> t_key;
        EXPECT_TRUE(ZVNameCreate(ZVSTR("cMark"), t_key.Out()));
        EXPECT_TRUE(ZVArrayStoreValue(t_array.Get(), false, t_key.Get(), t_value.Get()));
        EXPECT_TRUE(ZVCustomPropertySetSetArray(t_set, t_array.Get()));

        ZVGroup *t_card_group = PlaceCardGroup(t_stack, "cardOnly", c2);
        t_card_group->SetFlag(kZVGroupFlagBoundingRect, true);
        // The stored rectangle is 60 wide while NewGroup made the group 40 wide, so a 60 read back
        // can only come from the formatted rectangle.
        t_card_group->SetFormattedRect(ZVRectangle{100, 10, 60, 30});
        return t_stack;
    }

    std::vector<ZVStack *> m_made;
};
} // namespace

// ---- Records.

TEST_F(GroupTest, BackgroundOnThreeCardsAndACardGroupRoundTripByteExactAtEveryFormat)
{
    // Each version gets a freshly built stack, so nothing that saving or loading does in one pass
    // can reach the next.
    for (uint32_t t_version : {2700u, 5500u, 7000u, 8100u})
    {
        SCOPED_TRACE(t_version);
        ZVStack *t_stack = MakeBackgroundStack();
        Bytes t_first = Save(t_stack, t_version);
        ZVStack *t_loaded = Load(t_first);
        ASSERT_NE(t_loaded, nullptr);
        // Nothing was kept as bytes: both groups are live objects again.
        std::vector<ZVObject *> t_controls = Controls(t_loaded);
        // The order is that of the stack's list: the background was placed first and the card
        // group second, and the two casts rely on it.
        ASSERT_EQ(t_controls.size(), 2u);
        ZVGroup *t_bg = ZVGroupCast(t_controls[0]);
        ZVGroup *t_card_group = ZVGroupCast(t_controls[1]);
        ASSERT_NE(t_bg, nullptr);
        ASSERT_NE(t_card_group, nullptr);
        EXPECT_EQ(Name(t_bg), "bg");
        EXPECT_TRUE(t_bg->IsBackground());
        EXPECT_TRUE(t_bg->GetFlag(kZVGroupFlagSharedBehavior));
        EXPECT_FALSE(t_card_group->IsBackground());
        EXPECT_FALSE(t_card_group->GetFlag(kZVGroupFlagSharedBehavior));
        EXPECT_EQ(Text(t_bg->GetLabel()), "Shared \xc3\xa9t\xc3\xa9");
        EXPECT_EQ(t_bg->GetTopMargin(), 3);
        EXPECT_EQ(t_bg->GetBottomMargin(), 4);
        // clipsToRect travels in the extended data, which formats before 2700 do not have.
        EXPECT_EQ((t_bg->GetGroupFlags() & kZVGroupClipsToRect) != 0, t_version >= 2700);
        // Loading has to rebuild the nesting, with "inner" owned by the background and "deep"
        // inside "inner", and not flatten it into the stack's list.
        ZVGroup *t_inner = ZVGroupCast(t_bg->GetControlsHead());
        ASSERT_NE(t_inner, nullptr);
        EXPECT_EQ(Name(t_inner), "inner");
        EXPECT_EQ(t_inner->GetOwner(), t_bg);
        EXPECT_FALSE(t_inner->IsBackground());
        EXPECT_EQ(Name(ZVGroupCast(t_inner->GetControlsHead())), "deep");
        EXPECT_EQ(t_card_group->GetFormattedRect().width, 60);
        // Each card entry finds its group by id.
        for (uint32_t i = 0; i < 3; i++)
            EXPECT_EQ(CardAt(t_loaded, i)->GetObjectRefs()->GetControl(), t_bg) << i;
        // Card "c4" was given no group, so its list of references is null rather than an empty
        // list object.
        EXPECT_EQ(CardAt(t_loaded, 3)->GetObjectRefs(), nullptr);
        // The last argument lets the search reach groups inside groups; "inner" is not in the
        // stack's own list.
        EXPECT_EQ(ZVStackFindControlById(t_loaded, kZVChunkTypeGroup, t_inner->GetId(), true), t_inner);

        // The first bytes came from objects built in code and these come from objects read from a
        // file. Equal bytes show that loading kept what the format stores; the third generation
        // below shows that the result stays stable.
        Bytes t_second = Save(t_loaded, t_version);
        EXPECT_EQ(t_second, t_first);
        ZVStack *t_again = Load(t_second);
        ASSERT_NE(t_again, nullptr);
        EXPECT_EQ(Save(t_again, t_version), t_first);
    }
}

TEST_F(GroupTest, ShowingALoadedStackLeavesItsGroupRecordsAsTheyWereWritten)
{
    // Opening computes every group's rectangle from its children; groups written after that read back to
    // the same rectangles, so showing the cards of a loaded stack changes none of its group records.
    ZVStack *t_stack = MakeBackgroundStack();
    // The built groups have hand-set rectangles. Opening and visiting the cards before the save
    // lets them settle, so a difference found later comes from the loaded stack and not from this
    // first computation.
    t_stack->Open();
    // Card 0 is the current card from the start, so it is visited last, after a real change to
    // each of the others.
    for (uint32_t i : {1u, 2u, 3u, 0u})
        t_stack->SetCard(CardAt(t_stack, i), false, false);
    t_stack->Close();
    ZVStack *t_loaded = Load(Save(t_stack, 7000));
    ASSERT_NE(t_loaded, nullptr);
    // Writes only the control records, one after another. Comparing whole files would also pick up
    // whatever opening changes in the stack or its cards.
    auto t_records = [&]() {
        ZVAutoRelease<ZVStreamRef> t_stream;
        EXPECT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
        for (ZVObject *t_control : Controls(t_loaded))
            EXPECT_EQ(ZVControlSaveRecord(t_control, t_stream.Get(), 0, 7000), kZVIOStatusNormal);
        void *t_buffer = nullptr;
        size_t t_length = 0;
        EXPECT_TRUE(ZVMemoryOutputStreamFinish(t_stream.Get(), t_buffer, t_length));
        Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
        ZVMemoryDeallocate(t_buffer);
        return t_bytes;
    };
    // Taken before the loaded stack is first opened, so the comparison at the end covers opening,
    // four card changes and closing.
    Bytes t_before = t_records();
    t_loaded->Open();
    for (uint32_t i : {1u, 2u, 3u, 0u})
        t_loaded->SetCard(CardAt(t_loaded, i), false, false);
    t_loaded->Close();
    EXPECT_EQ(t_records(), t_before);
}

TEST_F(GroupTest, AGroupHoldingARecordOfAnUnbuiltKindIsKeptAsBytesAndWrittenBackUnchanged)
{
    ZVStack *t_stack = MakeStack("Kept", 2);
    // Placed ahead of the holder so that its record comes first in the file. The order matters,
    // because the reader stops making live objects at the first group it can't read in full.
    PlaceCardGroup(t_stack, "live", CardAt(t_stack, 0));
    ZVGroup *t_holder = PlaceBackground(t_stack, "holder", {CardAt(t_stack, 0), CardAt(t_stack, 1)});
    // The kind stays withheld until the end of the test, so it applies to both the load and the
    // second save.
    ScopedWithheldKinds t_withheld(ZVControlKindBit(kZVChunkTypeButton));
    const UnbuiltKind t_kind{kZVChunkTypeButton, kZVStackFileTagButton};
    OpaqueControl *t_button = new OpaqueControl(t_kind);
    t_button->SetNameFromCString("b");
    t_button->SetId(t_stack->NewObjectId());
    t_holder->AppendControl(t_button);
    Bytes t_first = Save(t_stack, 7000);

    ZVStack *t_loaded = Load(t_first);
    ASSERT_NE(t_loaded, nullptr);
    // The group before it is live; from the holder on, the file is kept as it was.
    std::vector<ZVObject *> t_controls = Controls(t_loaded);
    // The file holds two top-level groups but only one becomes an object. The holder is missing
    // from the list although its bytes are still there.
    ASSERT_EQ(t_controls.size(), 1u);
    EXPECT_EQ(Name(t_controls[0]), "live");
    // Equal bytes mean the live group was written anew and the kept part followed it unchanged.
    EXPECT_EQ(Save(t_loaded, 7000), t_first);
}

TEST_F(GroupTest, LayerEffectsAreKeptAsTheirBlockAndWrittenBackUnchanged)
{
    // A drop shadow: length 14, flags 1, colour word, packed word, distance and knockout.
    const byte_t kShadow[] = {0x00, 0x0e, 0x00, 0x01, 0x80, 0x00, 0x00, 0x00,
                              0x30, 0x0a, 0x04, 0x2d, 0x00, 0x0a};
    for (uint32_t t_version : {2700u, 8100u})
    {
        SCOPED_TRACE(t_version);
        ZVStack *t_stack = MakeStack("Effects", 1);
        ZVGroup *t_group = PlaceCardGroup(t_stack, "shadowed", CardAt(t_stack, 0));
        ZVAutoRelease<ZVDataRef> t_block;
        ASSERT_TRUE(ZVDataCreateWithBytes(kShadow, sizeof(kShadow), t_block.Out()));
        t_group->SetEffectsBlock(t_block.Get());
        // The layer mode is stored after the effects. Reading it back as 1 shows that the reader
        // consumed exactly the 14 bytes of the block.
        t_group->SetRequestedLayerMode(1);
        Bytes t_first = Save(t_stack, t_version);
        ZVStack *t_loaded = Load(t_first);
        ASSERT_NE(t_loaded, nullptr);
        ZVGroup *t_read = ZVGroupCast(t_loaded->GetControls());
        ASSERT_NE(t_read, nullptr);
        ASSERT_NE(t_read->GetEffectsBlock(), nullptr);
        EXPECT_EQ(Bytes(ZVDataGetBytePtr(t_read->GetEffectsBlock()),
                        ZVDataGetBytePtr(t_read->GetEffectsBlock()) + ZVDataGetLength(t_read->GetEffectsBlock())),
                  Bytes(kShadow, kShadow + sizeof(kShadow)));
        // The part after the effects is read in its place.
        EXPECT_EQ(t_read->GetRequestedLayerMode(), 1);
        // The block is carried as it is, so writing again has to give the same file and not a
        // re-encoded effect.
        EXPECT_EQ(Save(t_loaded, t_version), t_first);

        // A block whose length is shorter than its own header is damage, not an empty effect.
        Bytes t_damaged = t_first;
        // The offset of the block depends on the format version, so it is found by its content.
        auto t_at = std::search(t_damaged.begin(), t_damaged.end(), kShadow, kShadow + sizeof(kShadow));
        ASSERT_NE(t_at, t_damaged.end());
        // Changes the two-byte length from 0x000e to 0x0001, that is from 14 to 1, which is less
        // than the length field itself takes.
        t_at[1] = 0x01;
        ZVAutoRelease<ZVStreamRef> t_stream;
        ASSERT_TRUE(ZVMemoryInputStreamCreate(t_damaged.data(), t_damaged.size(), t_stream.Out()));
        ZVStack *t_none = nullptr;
        ZVAutoRelease<ZVStringRef> t_message;
        // The loader is called directly because the Load helper counts any status but normal as a
        // test failure, and here a failure is what is wanted.
        EXPECT_NE(ZVStackFileLoadBinaryStack(ZVSTR("/tmp/d.sov"), ZVSTR("d.sov"), t_stream.Get(), nullptr, t_none,
                                             t_message.Out()),
                  kZVIOStatusNormal);
        EXPECT_EQ(t_none, nullptr);
    }
}

TEST_F(GroupTest, MarginsOfTheDefaultAreNotWrittenAndFourStoredDefaultsClearTheFlag)
{
    ZVStack *t_stack = MakeStack("Margins", 1);
    ZVGroup *t_group = PlaceCardGroup(t_stack, "g", CardAt(t_stack, 0));
    // The baseline, saved before any margin is stored, so the growth of the next save is due to
    // the margins alone.
    Bytes t_plain = Save(t_stack, 7000);
    t_group->StoreMargins(4, 4, 4, 5);
    Bytes t_margins = Save(t_stack, 7000);
    // Four margins of two bytes each add 8. One margin other than 4 is enough to have all four
    // written.
    EXPECT_EQ(t_margins.size(), t_plain.size() + 8);
    ZVStack *t_loaded = Load(t_margins);
    ASSERT_NE(t_loaded, nullptr);
    ZVGroup *t_read = ZVGroupCast(t_loaded->GetControls());
    ASSERT_NE(t_read, nullptr);
    EXPECT_TRUE(t_read->GetFlag(kZVGroupFlagMargins));
    EXPECT_EQ(t_read->GetBottomMargin(), 5);
    // A file that stores four margins of 4 (the flag set by hand) reads back without the flag.
    t_read->StoreMargins(4, 4, 4, 4);
    // Storing four margins of 4 clears the flag, so it is set again afterwards. In the other order
    // it would be lost.
    t_read->SetFlag(kZVGroupFlagMargins, true);
    Bytes t_stored;
    {
        ZVAutoRelease<ZVStreamRef> t_stream;
        ASSERT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
        // The record alone, written with the flag forced on: Save recomputes it, so write the parts by hand.
        ASSERT_EQ(ZVObjectSave(t_read, t_stream.Get(), false, false, 7000), kZVIOStatusNormal);
        // The margins follow the object part directly as 16-bit values, which is where a reader
        // expects them when the flag is set in that object part.
        for (int16_t t_margin : {4, 4, 4, 4})
            ASSERT_EQ(ZVIOWriteInt16(t_stream.Get(), t_margin), kZVIOStatusNormal);
        ASSERT_EQ(ZVObjectSavePropertySetRecords(t_read, t_stream.Get(), 7000), kZVIOStatusNormal);
        // The end tag closes the record. The group has no children, so no child records are
        // written.
        ASSERT_EQ(ZVIOWriteUInt8(t_stream.Get(), kZVGroupRecordEndTag), kZVIOStatusNormal);
        void *t_buffer = nullptr;
        size_t t_length = 0;
        ASSERT_TRUE(ZVMemoryOutputStreamFinish(t_stream.Get(), t_buffer, t_length));
        t_stored.assign(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
        ZVMemoryDeallocate(t_buffer);
    }
    ZVAutoRelease<ZVStreamRef> t_input;
    ASSERT_TRUE(ZVMemoryInputStreamCreate(t_stored.data(), t_stored.size(), t_input.Out()));
    ZVGroup t_group_read;
    t_group_read.SetOwner(t_loaded);
    // Load is called on the group itself, so the bytes begin with the object part and no kind tag
    // goes before it. The flag is set in the stored record and must be clear after reading,
    // because four margins of 4 equal the default.
    ASSERT_EQ(t_group_read.Load(t_input.Get(), 7000), kZVIOStatusNormal);
    EXPECT_FALSE(t_group_read.GetFlag(kZVGroupFlagMargins));
}

TEST_F(GroupTest, AScrolledGroupSavesItsChildrenAtTheirUnscrolledPlaces)
{
    ZVStack *t_stack = MakeStack("Scrolled", 1);
    ZVGroup *t_outer = PlaceCardGroup(t_stack, "outer", CardAt(t_stack, 0));
    // A clipping group keeps its own rectangle, narrower than its content, and scrolls it.
    t_outer->SetGroupFlag(kZVGroupClipsToRect, true);
    // The group is 100 wide and the child added next reaches to 310, which leaves room to scroll
    // by 50.
    t_outer->SetRectangle(ZVRectangle{0, 0, 100, 40});
    ZVGroup *t_child = NewGroup(t_stack, "child", 0, 0);
    t_outer->AppendControl(t_child);
    t_child->SetRectangle(ZVRectangle{10, 10, 300, 20});
    // Brings the group up to date with its child before scrolling, since the range a scroll is
    // held to comes from the content.
    t_outer->ComputeRect(false);
    ASSERT_TRUE(t_outer->HScroll(50, false));
    EXPECT_EQ(t_outer->GetHScroll(), 50);
    // Scrolling moves the children themselves: 10 - 50 = -40.
    EXPECT_EQ(t_child->GetRect().x, -40);
    ZVStack *t_loaded = Load(Save(t_stack, 7000));
    ASSERT_NE(t_loaded, nullptr);
    ZVGroup *t_read = ZVGroupCast(ZVGroupCast(t_loaded->GetControls())->GetControlsHead());
    ASSERT_NE(t_read, nullptr);
    // Saving has to add the offset back, -40 + 50 = 10. Otherwise a child would be stored at its
    // scrolled place and shift with each save of a scrolled group.
    EXPECT_EQ(t_read->GetRect().x, 10);
}

// ---- Scrolling and geometry.

TEST_F(GroupTest, AnEmptyGroupComputesToTheMarginsAtItsPlace)
{
    ZVGroup t_group;
    t_group.SetRectangle(ZVRectangle{30, 40, 100, 100});
    EXPECT_TRUE(t_group.ComputeRect(false));
    ZVRectangle t_rect = t_group.GetRect();
    EXPECT_EQ(t_rect.x, 30);
    EXPECT_EQ(t_rect.y, 40);
    // With no children only the default margins remain, 4 + 4 = 8 each way. The old size of 100 is
    // dropped but the top left corner stays.
    EXPECT_EQ(t_rect.width, 8);
    EXPECT_EQ(t_rect.height, 8);
}

TEST_F(GroupTest, ScrollingClampsToTheContentUnlessUnboundedWithoutAScrollbar)
{
    struct Case
    {
        const char *what;
        // Flags to switch on in the group; 0 leaves it as it was made.
        uint32_t flags;
        int32_t request;
        int32_t expected;
    };
    // The content is 308 wide (the child and the margins), the group 100: offsets run from 0 to 208.
    const Case kCases[] = {
        {"past the content", 0, 500, 208},
        {"before the start", 0, -5, 0},
        {"unbounded keeps any offset", kZVGroupFlagUnboundedHScroll, 500, 500},
        {"unbounded with a scrollbar clamps", kZVGroupFlagUnboundedHScroll | kZVControlFlagHScrollbar, 500, 208},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        // The scroll offset is state of the group, so each case starts from a new one at offset 0.
        ZVGroup t_group;
        ZVGroup *t_child = new ZVGroup();
        t_group.AppendControl(t_child);
        t_child->SetRectangle(ZVRectangle{4, 4, 300, 10});
        // Without clipping the group would grow to fit its 300 wide child in ComputeRect, and
        // there would be nothing to scroll.
        t_group.SetGroupFlag(kZVGroupClipsToRect, true);
        t_group.SetRectangle(ZVRectangle{0, 0, 100, 40});
        t_group.SetFlag(t_case.flags, true);
        t_group.ComputeRect(false);
        t_group.HScroll(t_case.request, false);
        // The range ends at 308 - 100 = 208, so 500 becomes 208 and -5 becomes 0. With the
        // unbounded flag alone 500 stays, but with a scrollbar as well it is clamped to 208 again.
        EXPECT_EQ(t_group.GetHScroll(), t_case.expected);
    }
}

TEST_F(GroupTest, MovingAGroupMovesItsChildren)
{
    ZVGroup t_group;
    ZVGroup *t_child = new ZVGroup();
    t_group.AppendControl(t_child);
    t_child->SetRectangle(ZVRectangle{20, 20, 10, 10});
    // Fits the group around its child first, so that the move below starts from a rectangle that
    // already belongs to the content.
    t_group.ComputeRect(false);
    ZVRectangle t_rect = t_group.GetRect();
    t_rect.x = int16_t(t_rect.x + 7);
    t_rect.y = int16_t(t_rect.y + 3);
    // Width and height are unchanged, so this is a pure move and the child shifts by the same 7
    // and 3: from 20, 20 to 27, 23.
    t_group.SetRect(t_rect);
    EXPECT_EQ(t_child->GetRect().x, 27);
    EXPECT_EQ(t_child->GetRect().y, 23);
}

// A locked 100 x 100 group over 308 x 208 of content with both bars 20 thick: the bars lie along its right
// and bottom edges, a pixel into each other's column where they meet; each spans the whole content and its
// thumb is the part the 80 x 80 view shows, from where the content is scrolled to.
TEST_F(GroupTest, EmbeddedScrollbarsLieAlongTheEdgesAndTheirThumbsShowTheView)
{
    ZVGroup t_group;
    ZVGroup *t_child = new ZVGroup();
    t_group.AppendControl(t_child);
    t_child->SetRectangle(ZVRectangle{20, 20, 300, 200});
    // The child at 20, 20 with margins of 4 puts the group at 16, 16 with a size of 308 x 208. The
    // rectangle set below keeps that corner, so only the size changes.
    t_group.ComputeRect(false);
    // The lock has to come before the smaller rectangle. It keeps the group at 100 x 100 when its
    // rectangle is computed again, instead of letting it grow back to the content.
    t_group.SetFlag(kZVObjectFlagLockLocation, true);
    t_group.SetRect(ZVRectangle{16, 16, 100, 100});
    // The first argument selects the bar, true for the vertical and false for the horizontal one;
    // the second switches it on or off.
    t_group.SetHasScrollbar(true, true);
    t_group.SetHasScrollbar(false, true);
    ZVScrollbar *t_vbar = ZVScrollbarCast(t_group.GetVScrollbar());
    ZVScrollbar *t_hbar = ZVScrollbarCast(t_group.GetHScrollbar());
    ASSERT_NE(t_vbar, nullptr);
    ASSERT_NE(t_hbar, nullptr);
    struct Case
    {
        const char *what;
        ZVScrollbar *bar;
        // For the vertical bar the left edge is 16 + 100 - 20 = 96, and the height is 100 - 20 + 1
        // = 81, the extra pixel being the overlap with the other bar.
        ZVRectangle place;
        // The full extent of the content along the bar, child plus margins: 200 + 8 = 208 down and
        // 300 + 8 = 308 across.
        double end;
    };
    const Case kCases[] = {
        {"vertical", t_vbar, {96, 16, 20, 81}, 208},
        {"horizontal", t_hbar, {16, 96, 81, 20}, 308},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        ZVRectangle t_rect = t_case.bar->GetRect();
        EXPECT_EQ(t_rect.x, t_case.place.x);
        EXPECT_EQ(t_rect.y, t_case.place.y);
        EXPECT_EQ(t_rect.width, t_case.place.width);
        EXPECT_EQ(t_rect.height, t_case.place.height);
        EXPECT_EQ(t_case.bar->GetThumbPos(), 0);
        // The thumb is 80, the visible part of 100 - 20, and not the 81 pixels of the bar's own
        // length.
        EXPECT_EQ(t_case.bar->GetThumbSize(), 80);
        EXPECT_EQ(t_case.bar->GetStartValue(), 0);
        EXPECT_EQ(t_case.bar->GetEndValue(), t_case.end);
        EXPECT_EQ(t_case.bar->GetEmbeddingOwner(), &t_group);
        // An embedded bar is a part of its group, so it sends no messages of its own and can't be
        // reached by tabbing.
        EXPECT_FALSE(t_case.bar->GetMessagesEnabled());
        EXPECT_FALSE(t_case.bar->GetFlag(kZVObjectFlagTraversalOn));
    }
    // The content is 208 high and the view 80, so offsets up to 128 are possible and 50 is not
    // clamped.
    ASSERT_TRUE(t_group.VScroll(50, false));
    t_group.ResetScrollbars(true);
    EXPECT_EQ(t_vbar->GetThumbPos(), 50);
    EXPECT_EQ(t_hbar->GetThumbPos(), 0);

    // A copy has bars of its own, embedded in it.
    ZVGroup t_copy(t_group, false);
    ASSERT_NE(t_copy.GetVScrollbar(), nullptr);
    EXPECT_NE(t_copy.GetVScrollbar(), t_group.GetVScrollbar());
    EXPECT_EQ(ZVScrollbarCast(t_copy.GetVScrollbar())->GetEmbeddingOwner(), &t_copy);

    // Alone, the horizontal bar runs the whole width.
    t_group.SetHasScrollbar(true, false);
    // Only the vertical bar is removed. t_hbar is still the group's bar and is used below, while
    // t_vbar must not be used from here on.
    EXPECT_EQ(t_group.GetVScrollbar(), nullptr);
    EXPECT_EQ(t_hbar->GetRect().width, 100);
}

// ---- Finding and counting.

TEST_F(GroupTest, TheLastControlOfAnyTypeIsTheLastInDepthFirstOrderAndCardsCountThePlacingCards)
{
    ZVStack *t_stack = MakeStack("Find", 3);
    ZVGroup *t_bg = PlaceBackground(t_stack, "bg", {CardAt(t_stack, 0), CardAt(t_stack, 2)});
    ZVGroup *t_a = NewGroup(t_stack, "a", 0, 0);
    ZVGroup *t_b = NewGroup(t_stack, "b", 0, 0);
    ZVGroup *t_b1 = NewGroup(t_stack, "b1", 0, 0);
    t_bg->AppendControl(t_a);
    t_bg->AppendControl(t_b);
    t_b->AppendControl(t_b1);
    // Depth first the order is a, b, b1, so the last control is b1, although b is the last direct
    // child.
    EXPECT_EQ(t_bg->GetChildByOrdinal(21, kZVChunkTypeControl), t_b1);
    EXPECT_EQ(t_bg->GetChildByOrdinal(11, kZVChunkTypeControl), t_a);
    EXPECT_EQ(t_bg->GetChildByOrdinal(12, kZVChunkTypeGroup), t_b);
    EXPECT_EQ(t_bg->GetChildByName(ZVSTR("b1"), kZVChunkTypeGroup), t_b1);
    // No group is called "2", so the name is taken as a number and gives the second group, b.
    EXPECT_EQ(t_bg->GetChildByName(ZVSTR("2"), kZVChunkTypeGroup), t_b);
    // Ids of children are found only where alternate ids are allowed (or for images).
    EXPECT_EQ(t_bg->FindById(kZVChunkTypeGroup, t_b1->GetId(), false), nullptr);
    EXPECT_EQ(t_bg->FindById(kZVChunkTypeGroup, t_b1->GetId(), true), t_b1);
    // This search finds the nested group by its id without needing the alternate id argument.
    EXPECT_EQ(t_bg->FindControlById(kZVChunkTypeGroup, t_b1->GetId()), t_b1);
    uint32_t t_cards = 0;
    // The background was placed on the first and third of three cards, so the count is 2 and not
    // the size of the stack.
    EXPECT_TRUE(t_bg->Count(kZVChunkTypeCard, nullptr, t_cards));
    EXPECT_EQ(t_cards, 2u);
}

// ---- Properties.

TEST_F(GroupTest, PropertyRowsReadAndWrite)
{
    ZVStack *t_stack = MakeStack("Props", 3);
    ZVGroup *t_bg = PlaceBackground(t_stack, "bg", {CardAt(t_stack, 0), CardAt(t_stack, 1), CardAt(t_stack, 2)});
    ZVGroup *t_inner = NewGroup(t_stack, "inner", 0, 0);
    ZVGroup *t_deep = NewGroup(t_stack, "deep", 0, 0);
    t_bg->AppendControl(t_inner);
    t_inner->AppendControl(t_deep);
    // Placed on one card only. That is why its sharing can be switched off below, while the
    // background on three cards refuses it.
    ZVGroup *t_single = PlaceCardGroup(t_stack, "single", CardAt(t_stack, 1));

    struct Case
    {
        ZVGroup *group;
        uint32_t property;
        // Null means the row only reads, usually to see what an earlier row caused.
        const char *value;
        // The result expected from Set, 0 for success. A refused write still goes on to the read,
        // which then has to show the old value.
        uint32_t error;
        const char *read;
    };
    // The rows run in order on the same groups and build on one another: 492 reads the 5 that 491
    // stored, and 493 reads the 3 from "1,2,3,4". Row 395 is accepted with 0 and still reads
    // "true", so success alone doesn't mean that the value was taken. Moving or removing a row can
    // break later ones.
    const Case kCases[] = {
        {t_bg, 491, "5", 0, "5"},
        {t_bg, 492, nullptr, 0, "5"},
        {t_bg, 491, "1,2,3,4", 0, "1,2,3,4"},
        {t_bg, 493, nullptr, 0, "3"},
        {t_bg, 497, "Title", 0, "Title"},
        {t_bg, 366, "tip", 0, "tip"},
        {t_bg, 624, "dynamic", 0, "dynamic"},
        {t_bg, 747, "1,2,30,40", 0, "1,2,30,40"},
        {t_bg, 747, "", 0, ""},
        {t_bg, 391, "false", 0, "false"},
        {t_bg, 170, "false", 0, "false"},
        {t_bg, 648, "true", 0, "true"},
        {t_bg, 395, "false", 0, "true"},
        {t_bg, 637, nullptr, 0, "inner"},
        {t_bg, 337, nullptr, 0, "c1\nc2\nc3"},
        // A background on three cards stays shared.
        {t_bg, 402, "false", 722, "true"},
        // A nested group cannot be a background.
        {t_inner, 397, "true", 721, "false"},
        {t_single, 402, "false", 0, "false"},
        {t_single, 397, "true", 0, "true"},
        {t_single, 402, nullptr, 0, "true"},
        {t_single, 398, "0,0,50,50", 0, "0,0,50,50"},
        {t_single, 563, nullptr, 0, "0,0,50,50"},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(std::to_string(t_case.property) + " " + (t_case.value != nullptr ? t_case.value : "(read)"));
        if (t_case.value != nullptr)
        {
            EXPECT_EQ(Set(t_case.group, t_case.property, t_case.value), t_case.error);
        }
        EXPECT_EQ(Get(t_case.group, t_case.property), t_case.read);
    }
    // The lists of ids and names, with a nested group's own list after it.
    std::string t_names = Get(t_bg, 635);
    // Property 635 goes down into nested groups, whereas 637 in the table lists only the direct
    // child "inner".
    EXPECT_EQ(t_names, "inner\ndeep");
    EXPECT_EQ(Get(t_bg, 634), std::to_string(t_inner->GetId()) + "\n" + std::to_string(t_deep->GetId()));
    EXPECT_EQ(Get(t_bg, 336), std::to_string(CardAt(t_stack, 0)->GetId()) + "\n" +
                                   std::to_string(CardAt(t_stack, 1)->GetId()) + "\n" +
                                   std::to_string(CardAt(t_stack, 2)->GetId()));
}

// ---- Messages.

TEST_F(GroupTest, BackgroundMessagesComeOnlyWhenTheBackgroundChanges)
{
    ZVStack *t_source = MakeBackgroundStack();
    // Through a file, as a stack with backgrounds is met in practice.
    ZVStack *t_stack = Load(Save(t_source, 8100));
    ASSERT_NE(t_stack, nullptr);
    // The dispatcher now holds the stack, and setting the owner completes the message path above
    // it. Removing it from m_made below keeps TearDown from deleting it too.
    g_dispatcher->AppendMainStack(t_stack);
    t_stack->SetOwner(g_dispatcher);
    m_made.erase(std::find(m_made.begin(), m_made.end(), t_stack));
    std::vector<ZVObject *> t_controls = Controls(t_stack);
    ASSERT_EQ(t_controls.size(), 2u);
    // The scripts are set after loading, so they are not part of the file. The stack has no
    // handler for openControl or closeControl, so one that a group passes up adds no entry from
    // the stack.
    SetScript(t_stack, Logger("stack", {"preOpenBackground", "openBackground", "closeBackground", "openCard",
                                        "closeCard"}));
    SetScript(t_controls[1], Logger("cardOnly", {"openControl", "closeControl"}));
    SetScript(ZVGroupCast(t_controls[0])->GetControlsHead(), Logger("inner", {"openControl", "closeControl"}));
    uint32_t t_bg = t_controls[0]->GetId();
    // Background messages carry the id of the background as their parameter, and the logger writes
    // it after the name. The card messages are logged without one.
    std::string b = std::to_string(t_bg);

    t_stack->Open();
    // Opening the stack sends messages of its own. They are dropped here so that each check below
    // sees a single card change.
    Log();
    // c1 to c2: the same background, so no background message; the card group of c2 opens after the card.
    EXPECT_EQ(t_stack->SetCard(CardAt(t_stack, 1), true, false), 1u);
    EXPECT_EQ(Log(), "stack:closeCard,stack:openCard,cardOnly:openControl,");
    // c2 to c4: the background closes (its nested group first), the card group closes.
    EXPECT_EQ(t_stack->SetCard(CardAt(t_stack, 3), true, false), 1u);
    // The closing order is the group of the old card, then the card, then the nested group and
    // last the background itself. Messages for the new card start only after that.
    EXPECT_EQ(Log(), "cardOnly:closeControl,stack:closeCard,inner:closeControl,stack:closeBackground " + b +
                         ",stack:openCard,");
    // c4 to c1: the background opens again.
    EXPECT_EQ(t_stack->SetCard(CardAt(t_stack, 0), true, false), 1u);
    // On the way in the background comes before its nested group, and both before openCard. Here
    // "cardOnly" stays silent because it is placed on c2 alone.
    EXPECT_EQ(Log(), "stack:closeCard,stack:preOpenBackground " + b + ",stack:openBackground " + b +
                         ",inner:openControl,stack:openCard,");
    t_stack->Close();
}

TEST_F(GroupTest, AMessageTravelsFromTheControlThroughItsGroupsTheCardTheOtherBackgroundsToTheStack)
{
    ZVStack *t_stack = MakeStack("Path", 1);
    g_dispatcher->AppendMainStack(t_stack);
    t_stack->SetOwner(g_dispatcher);
    // MakeStack has just added this stack at the end of m_made, so pop_back removes exactly this
    // one. It has to happen before another stack is made.
    m_made.pop_back();
    ZVCard *t_card = CardAt(t_stack, 0);
    ZVGroup *t_low = PlaceBackground(t_stack, "low", {t_card});
    // Both backgrounds are on the same card and the message starts inside "high". "low" is thus
    // reached only through the card, as one of its backgrounds.
    ZVGroup *t_high = PlaceBackground(t_stack, "high", {t_card});
    ZVGroup *t_inner = NewGroup(t_stack, "inner", 0, 0);
    t_high->AppendControl(t_inner);
    // The list type is spelled out because the pointers are of different classes and the compiler
    // can't deduce a common one.
    for (ZVObject *t_object : std::initializer_list<ZVObject *>{t_stack, t_card, t_low, t_high, t_inner})
    {
        // Each script uses the object's own name as its tag, so the log reads as the path of the
        // message.
        SetScript(t_object, Logger(Name(t_object), {"ping"}));
    }
    t_stack->Open();
    Log();
    ZVAutoRelease<ZVNameRef> t_ping;
    ASSERT_TRUE(ZVNameCreate(ZVSTR("ping"), t_ping.Out()));
    // Each handler passes the message on and nothing at the end takes it, so the final status is
    // pass.
    EXPECT_EQ(t_inner->Message(t_ping.Get()), kZVExecStatusPass);
    // The group the message came through is not asked again as a background of the card.
    EXPECT_EQ(Log(), "inner:ping,high:ping,c1:ping,low:ping,Path:ping,");
    t_stack->Close();
}

// ---- Copies and grouping.

TEST_F(GroupTest, ACloneCopiesTheChildrenWithNewIdsAndACopyKeepsThem)
{
    ZVStack *t_stack = MakeStack("Copies", 1);
    ZVGroup *t_group = PlaceCardGroup(t_stack, "g", CardAt(t_stack, 0));
    ZVGroup *t_child = NewGroup(t_stack, "child", 0, 0);
    t_group->AppendControl(t_child);
    ZVObject *t_same = ZVControlClone(t_group);
    ASSERT_NE(t_same, nullptr);
    // This copy keeps the ids of the group and its child, so it must not join the stack, where
    // each id would then exist twice. It is deleted below for that reason.
    EXPECT_EQ(t_same->GetId(), t_group->GetId());
    EXPECT_EQ(ZVGroupCast(t_same)->GetControlsHead()->GetId(), t_child->GetId());
    delete t_same;

    // This kind of copy gets new ids and goes onto the same card, so the stack holds it and the
    // test doesn't delete it.
    ZVGroup *t_clone = ZVGroupCast(t_group->Clone(true, 0, false));
    ASSERT_NE(t_clone, nullptr);
    EXPECT_NE(t_clone->GetId(), t_group->GetId());
    ZVControl *t_clone_child = t_clone->GetControlsHead();
    ASSERT_NE(t_clone_child, nullptr);
    // An id of 0 would mean that the child was copied without being given one, which the
    // comparison with the old id alone would not catch.
    EXPECT_NE(t_clone_child->GetId(), 0u);
    EXPECT_NE(t_clone_child->GetId(), t_child->GetId());
    EXPECT_EQ(Name(t_clone_child), "child");
    EXPECT_TRUE(CardAt(t_stack, 0)->HasObjectRef(t_clone));
}

TEST_F(GroupTest, GroupingSelectedGroupsPutsThemInLayerOrderIntoANewGroupOnTheCard)
{
    ZVStack *t_stack = MakeStack("Grouping", 1);
    ZVCard *t_card = CardAt(t_stack, 0);
    ZVGroup *t_a = PlaceCardGroup(t_stack, "a", t_card);
    ZVGroup *t_b = PlaceCardGroup(t_stack, "b", t_card);
    ZVGroup *t_c = PlaceCardGroup(t_stack, "c", t_card);
    // The selection is global and outlives a test. It is emptied here so that nothing left over is
    // grouped too, and again at the end, before TearDown deletes the selected controls.
    g_selected_list.Clear(false);
    // "c" is selected before "a" on purpose: the result must follow the order of the layers and
    // not that of the selection.
    ASSERT_TRUE(g_selected_list.Add(t_c, false));
    ASSERT_TRUE(g_selected_list.Add(t_a, false));
    ZVExecContext t_context(t_a, nullptr, nullptr);
    ZVObject *t_made = nullptr;
    ASSERT_TRUE(g_selected_list.Group(t_context, t_made));
    ZVGroup *t_group = ZVGroupCast(t_made);
    ASSERT_NE(t_group, nullptr);
    // The new group starts with a and goes on to c, skipping b, which lay between them but was not
    // selected.
    EXPECT_EQ(t_group->GetControlsHead(), t_a);
    EXPECT_EQ(t_a->Next(), t_c);
    EXPECT_EQ(t_c->GetOwner(), t_group);
    EXPECT_NE(t_group->GetId(), 0u);
    // Both groups have left the stack's own list and the new one comes after b. Leaving them in
    // would give each control two places.
    EXPECT_EQ(Controls(t_stack), (std::vector<ZVObject *>{t_b, t_group}));
    EXPECT_TRUE(t_card->HasObjectRef(t_group));
    // The card now refers to the new group alone for these controls; a is reached through its
    // parent.
    EXPECT_FALSE(t_card->HasObjectRef(t_a));
    g_selected_list.Clear(false);
}

TEST_F(GroupTest, DuplicatingASelectedGroupPlacesTheCopyOnTheSameCardAndSelectsIt)
{
    ZVStack *t_stack = MakeStack("Duplicate", 1);
    ZVCard *t_card = CardAt(t_stack, 0);
    ZVGroup *t_group = PlaceCardGroup(t_stack, "g", t_card);
    g_selected_list.Clear(false);
    ASSERT_TRUE(g_selected_list.Add(t_group, false));
    ZVObject *t_copy = g_selected_list.Duplicate(t_group);
    ASSERT_NE(t_copy, nullptr);
    ASSERT_NE(t_copy, t_group);
    EXPECT_EQ(Name(t_copy), "g");
    EXPECT_TRUE(t_card->HasObjectRef(t_copy));
    // The copy comes directly after the original at the top level, so it lies above it in layer
    // order.
    EXPECT_EQ(Controls(t_stack), (std::vector<ZVObject *>{t_group, t_copy}));
    // The selection moves from the original to the copy instead of covering both.
    EXPECT_TRUE(t_copy->GetState(kZVObjectStateSelected));
    EXPECT_FALSE(t_group->GetState(kZVObjectStateSelected));
    g_selected_list.Clear(false);
}

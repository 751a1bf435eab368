/*
 * Writes objects into pickles, reads them back and compares the copies with the originals. A
 * pickle is created, given objects one by one and finished into data, which consists of sections
 * that start with a tag, a version and a length. Reading gives a list of new objects that the
 * caller must delete or paste, apart from freeing the result itself. The first fixture supplies a
 * stack with three cards, and the second adds nested groups to follow a card's controls through
 * reading and pasting.
 */
#include "engine/stacks/object_pickle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/controls/control.h"
#include "engine/controls/control_kinds.h"
#include "engine/controls/group.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/stacks/stack_security.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "tests/engine/stacks/stack_fixture.h"
#include "engine/stacks/stack.h"
#include "engine/text/field.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_run.h"

namespace
{
std::string NameOf(ZVObject *p_object)
{
    return p_object->GetName() != nullptr ? ZVStringGetCString(ZVNameGetString(p_object->GetName())) : "";
}

// The length is passed along because pickle bytes may contain zeros, at which a plain C string
// would end.
std::string Bytes(ZVDataRef p_data)
{
    return std::string(reinterpret_cast<const char *>(ZVDataGetBytePtr(p_data)), ZVDataGetLength(p_data));
}

// Reads a 32-bit number stored high byte first: 00 00 01 2C gives 300. Each char goes through
// uint8_t because char may be signed, and a byte such as 0xFF would otherwise widen to a negative
// number and overwrite the higher bits.
uint32_t CountAt(const std::string &p_bytes, size_t p_offset)
{
    return (uint32_t(uint8_t(p_bytes[p_offset])) << 24) | (uint32_t(uint8_t(p_bytes[p_offset + 1])) << 16) |
           (uint32_t(uint8_t(p_bytes[p_offset + 2])) << 8) | uint8_t(p_bytes[p_offset + 3]);
}

// A control of a kind whose class is not built yet: its record is its tag and object part.
class UnbuiltButton : public ZVControl
{
  public:
    ZVChunkType GetType() const override { return kZVChunkTypeButton; }
    const char *GetTypeString() const override { return "button"; }
    // The tag goes first and the control part follows only if the tag was written, so a failed
    // stream keeps its first error.
    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force, uint32_t p_version) override
    {
        ZVIOStatus t_status = ZVIOWriteUInt8(p_stream, kZVStackFileTagButton);
        return t_status == kZVIOStatusNormal ? ZVControl::Save(p_stream, p_part, p_force, p_version) : t_status;
    }
};

// The group has an id from the stack but is not in it yet. The caller must append it to a stack or
// a group, which then holds it.
ZVGroup *NewGroup(ZVStack *p_stack, const char *p_name)
{
    ZVGroup *t_group = ZVGroupCreate();
    t_group->SetNameFromCString(p_name);
    t_group->SetId(p_stack->NewObjectId());
    return t_group;
}

// The controls an entry list points at, bottom to top.
std::vector<ZVObject *> Placed(ZVCard *p_card)
{
    std::vector<ZVObject *> t_controls;
    ZVControlRef *t_head = p_card->GetObjectRefs();
    if (t_head == nullptr)
        return t_controls;
    // The entries form a ring with no null at its end, so the walk stops on coming back to the
    // head. The test stands after the step because the head itself must be taken once; an empty
    // card has no ring and has returned already.
    ZVControlRef *t_entry = t_head;
    do
    {
        t_controls.push_back(t_entry->GetControl());
        t_entry = t_entry->NextRef();
    } while (t_entry != t_head);
    return t_controls;
}

// Gives each test a main stack with three cards, the first two named so that the copies can be
// told apart by name.
class ObjectPickleTest : public StackTest
{
  protected:
    void SetUp() override
    {
        StackTest::SetUp();
        AddCards(m_main, 3);
        CardAt(m_main, 0)->SetNameFromCString("first");
        CardAt(m_main, 1)->SetNameFromCString("second");
    }

    // Reads the pickle; the objects' names, or "<none>".
    std::vector<std::string> Read(ZVDataRef p_data)
    {
        ZVObjectPickleResult t_result;
        if (!ZVObjectPickleRead(p_data, m_main, t_result))
            return {"<none>"};
        std::vector<std::string> t_names;
        for (uint32_t i = 0; i < t_result.count; i++)
        {
            t_names.push_back(NameOf(t_result.objects[i]));
            // Freeing the result does not delete the objects in it (RoundTrip below goes on using
            // its card after that call), so each one is deleted here once its name is copied.
            delete t_result.objects[i];
        }
        ZVObjectPickleResultFree(t_result);
        return t_names;
    }
};
} // namespace

TEST_F(ObjectPickleTest, OneObjectMakesOneSectionInTheFormItsFlagAsks)
{
    // Legacy-compatible: one section holding the 2700, 5500 and 7000 bodies; the reader keeps the newest.
    ZVObjectPickle *t_pickle = ZVObjectPickleCreate(true);
    ASSERT_NE(t_pickle, nullptr);
    ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, CardAt(m_main, 0), CardAt(m_main, 0)));
    ZVAutoRelease<ZVDataRef> t_legacy;
    ASSERT_TRUE(ZVObjectPickleFinish(t_pickle, t_legacy.Out()));
    std::string t_bytes = Bytes(t_legacy.Get());
    EXPECT_EQ(t_bytes.substr(0, 8), "SOVR2700");
    // A section head takes 12 bytes: four of tag, four of version digits and four of length. The
    // length counts what follows the head, so if it equals the rest of the data there is exactly
    // one section.
    EXPECT_EQ(CountAt(t_bytes, 8), t_bytes.size() - 12);
    EXPECT_EQ(Read(t_legacy.Get()), std::vector<std::string>{"first"});

    // Without the flag: one body at 8100.
    ZVAutoRelease<ZVDataRef> t_newest;
    // The one-call form creates, writes and finishes by itself, without a pickle to handle.
    ASSERT_TRUE(ZVObjectPickleToData(CardAt(m_main, 1), nullptr, t_newest.Out()));
    std::string t_new = Bytes(t_newest.Get());
    EXPECT_EQ(t_new.substr(0, 8), "SOVR8100");
    // One body instead of three for a card of the same kind must take less room.
    EXPECT_LT(t_new.size(), t_bytes.size());
    EXPECT_EQ(Read(t_newest.Get()), std::vector<std::string>{"second"});
}

TEST_F(ObjectPickleTest, TwoObjectsComeBackInTheirOrder)
{
    ZVObjectPickle *t_pickle = ZVObjectPickleCreate(true);
    // The second card is written before the first, so the order read back can only come from the
    // order of writing and not from the cards' places in the stack.
    ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, CardAt(m_main, 1), nullptr));
    ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, CardAt(m_main, 0), nullptr));
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVObjectPickleFinish(t_pickle, t_data.Out()));
    // The extra parentheses are needed: the macro would take the comma inside the braces as the
    // start of another argument.
    EXPECT_EQ(Read(t_data.Get()), (std::vector<std::string>{"second", "first"}));
}

TEST_F(ObjectPickleTest, AStackPicklesWithItsCards)
{
    m_main->SetNameFromCString("Pickled");
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVObjectPickleToData(m_main, nullptr, t_data.Out()));
    ZVObjectPickleResult t_result;
    ASSERT_TRUE(ZVObjectPickleRead(t_data.Get(), m_main, t_result));
    ASSERT_EQ(t_result.count, 1u);
    // The copy is a stack of its own beside m_main, which bears the same name, and the test has to
    // delete it.
    ZVStack *t_stack = ZVStackFromObject(t_result.objects[0]);
    ASSERT_NE(t_stack, nullptr);
    EXPECT_EQ(NameOf(t_stack), "Pickled");
    EXPECT_EQ(CountCards(t_stack), 3u);
    delete t_stack;
    ZVObjectPickleResultFree(t_result);
}

TEST_F(ObjectPickleTest, ABadSectionSpoilsTheWholePickle)
{
    ZVObjectPickle *t_pickle = ZVObjectPickleCreate(false);
    ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, CardAt(m_main, 0), nullptr));
    ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, CardAt(m_main, 1), nullptr));
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVObjectPickleFinish(t_pickle, t_data.Out()));
    std::string t_bytes = Bytes(t_data.Get());
    // The second section starts where the first ends, after its 12-byte head and its body: a body
    // of 100 bytes would put it at 112. The check below makes sure of this before bytes are
    // changed at offsets counted from there.
    size_t t_second = 12 + CountAt(t_bytes, 8);
    ASSERT_EQ(t_bytes.substr(t_second, 8), "SOVR8100");

    // Takes the bytes by value and wraps them in a data value, so every case starts from its own
    // copy.
    auto t_read = [&](std::string p_bytes) {
        ZVAutoRelease<ZVDataRef> t_bad;
        EXPECT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(p_bytes.data()), uint32_t(p_bytes.size()),
                                          t_bad.Out()));
        return Read(t_bad.Get());
    };
    std::string t_beyond = t_bytes;
    // Offset 8 of a section is the high byte of its length. With 0x7F there the length is over two
    // billion, far beyond the data.
    t_beyond[t_second + 8] = '\x7f';
    EXPECT_EQ(t_read(t_beyond), std::vector<std::string>{"<none>"});
    std::string t_newer = t_bytes;
    // Changes the last version digit, turning 8100 into 8101, a version newer than the reader
    // knows.
    t_newer[t_second + 7] = '1';
    EXPECT_EQ(t_read(t_newer), std::vector<std::string>{"<none>"});
    // Three bytes are cut from the end while the second section's length stays as it was, so its
    // body is short.
    EXPECT_EQ(t_read(t_bytes.substr(0, t_bytes.size() - 3)), std::vector<std::string>{"<none>"});
    // Data without a single section counts as a failure, not as a pickle of no objects.
    EXPECT_EQ(t_read(""), std::vector<std::string>{"<none>"});
    // The unchanged bytes still read through the same helper, which shows that the refusals above
    // come from the changes alone.
    EXPECT_EQ(t_read(t_bytes), (std::vector<std::string>{"first", "second"}));
}

TEST_F(ObjectPickleTest, GroupsPickleInEitherFormOneOrTwoAtATime)
{
    ZVGroup *t_groups[2];
    for (uint32_t i = 0; i < 2; i++)
    {
        // The groups belong to the stack and are placed on no card, so they are pickled by
        // themselves.
        t_groups[i] = ZVGroupCreate();
        t_groups[i]->SetId(1001 + i);
        t_groups[i]->SetNameFromCString(i == 0 ? "left" : "right");
        t_groups[i]->SetOwner(m_main);
        m_main->AppendControl(t_groups[i]);
    }
    for (bool t_legacy : {true, false})
    {
        ZVObjectPickle *t_pickle = ZVObjectPickleCreate(t_legacy);
        ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, t_groups[0], nullptr));
        ZVAutoRelease<ZVDataRef> t_one;
        ASSERT_TRUE(ZVObjectPickleFinish(t_pickle, t_one.Out()));
        EXPECT_EQ(Bytes(t_one.Get()).substr(0, 8), t_legacy ? "SOVR2700" : "SOVR8100");
        EXPECT_EQ(Read(t_one.Get()), std::vector<std::string>{"left"});

        // A finished pickle is not written to again; the second case makes a new one and only
        // reuses the pointer.
        t_pickle = ZVObjectPickleCreate(t_legacy);
        // Right goes before left, the reverse of their order in the stack, so the reader has to
        // keep the order of writing.
        ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, t_groups[1], nullptr));
        ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, t_groups[0], nullptr));
        ZVAutoRelease<ZVDataRef> t_two;
        ASSERT_TRUE(ZVObjectPickleFinish(t_pickle, t_two.Out()));
        EXPECT_EQ(Read(t_two.Get()), (std::vector<std::string>{"right", "left"}));
    }
}

// ---- Cards with their controls.

namespace
{
class CardPickleTest : public ObjectPickleTest
{
  protected:
    void SetUp() override
    {
        // The base fixture comes first because it makes the stack and the cards that the groups
        // are placed on.
        ObjectPickleTest::SetUp();
        ZVCard *t_first = CardAt(m_main, 0);
        m_card = CardAt(m_main, 1);
        // A shared background with a label and margins on the first two cards, then a card group on the
        // second holding a group that holds another.
        m_bg = NewGroup(m_main, "bg");
        // Clearing this flag is what makes the group a background; m_outer is left as created and
        // serves as the card group.
        m_bg->SetFlag(kZVGroupFlagNotABackground, false);
        m_bg->SetFlag(kZVGroupFlagSharedBehavior, true);
        ZVAutoRelease<ZVStringRef> t_label;
        ASSERT_TRUE(ZVStringCreateWithCString("Shared", t_label.Out()));
        m_bg->SetLabel(t_label.Get());
        m_bg->SetFlag(kZVGroupFlagLabel, true);
        // Four different values, so that margins swapped on the way through the file would not
        // pass: the left one comes back as 1 and the bottom one as 4.
        m_bg->StoreMargins(1, 2, 3, 4);
        m_main->AppendControl(m_bg);
        t_first->AddObjectRef(m_bg);
        m_card->AddObjectRef(m_bg);
        m_outer = NewGroup(m_main, "outer");
        m_inner = NewGroup(m_main, "inner");
        // Only m_outer gets an entry on the card. The two groups inside it are reached through
        // their parents' control lists, so a copy has them only if the records nest.
        m_outer->AppendControl(m_inner);
        m_deep = NewGroup(m_main, "deep");
        m_inner->AppendControl(m_deep);
        m_main->AppendControl(m_outer);
        m_card->AddObjectRef(m_outer);
    }

    // One card read back from the card's pickle; null when the read fails.
    ZVCard *RoundTrip(bool p_legacy)
    {
        // Failures use EXPECT here since the ASSERT macros return without a value and cannot stand
        // in a function that returns a card. On success the card belongs to the caller, who
        // deletes or pastes it.
        ZVObjectPickle *t_pickle = ZVObjectPickleCreate(p_legacy);
        EXPECT_TRUE(ZVObjectPickleWrite(t_pickle, m_card, m_main));
        ZVAutoRelease<ZVDataRef> t_data;
        EXPECT_TRUE(ZVObjectPickleFinish(t_pickle, t_data.Out()));
        ZVObjectPickleResult t_result;
        if (!ZVObjectPickleRead(t_data.Get(), m_main, t_result))
            return nullptr;
        EXPECT_EQ(t_result.count, 1u);
        ZVCard *t_card = ZVCardCast(t_result.objects[0]);
        EXPECT_NE(t_card, nullptr);
        ZVObjectPickleResultFree(t_result);
        return t_card;
    }

    // The stack holds the card and the groups; these pointers only give the tests quick access,
    // and a test that takes a group out of the stack has to delete it itself.
    ZVCard *m_card = nullptr;
    ZVGroup *m_bg = nullptr;
    ZVGroup *m_outer = nullptr;
    ZVGroup *m_inner = nullptr;
    ZVGroup *m_deep = nullptr;
};
} // namespace

TEST_F(CardPickleTest, ACardCarriesItsGroupsAndTheirNestedGroupsInEitherForm)
{
    for (bool t_legacy : {true, false})
    {
        SCOPED_TRACE(t_legacy);
        ZVCard *t_card = RoundTrip(t_legacy);
        ASSERT_NE(t_card, nullptr);
        EXPECT_EQ(NameOf(t_card), "second");
        EXPECT_EQ(t_card->GetId(), m_card->GetId());
        // Each entry holds the control read for it, under the original's id, owned by the card.
        std::vector<ZVObject *> t_placed = Placed(t_card);
        ASSERT_EQ(t_placed.size(), 2u);
        ZVGroup *t_bg = ZVGroupCast(t_placed[0]);
        ZVGroup *t_outer = ZVGroupCast(t_placed[1]);
        ASSERT_NE(t_bg, nullptr);
        ASSERT_NE(t_outer, nullptr);
        // A different object under the same id: the entry must lead to the copy, not be resolved
        // to the original that m_main still holds.
        EXPECT_NE(t_bg, m_bg);
        EXPECT_EQ(t_bg->GetId(), m_bg->GetId());
        // Until it is pasted, the card itself owns the controls read with it; m_main gets no new
        // control from the read.
        EXPECT_EQ(t_bg->GetOwner(), t_card);
        EXPECT_EQ(NameOf(t_bg), "bg");
        EXPECT_TRUE(t_bg->IsBackground());
        EXPECT_TRUE(t_bg->GetFlag(kZVGroupFlagSharedBehavior));
        EXPECT_EQ(ZVStringGetCString(t_bg->GetLabel()), std::string("Shared"));
        EXPECT_EQ(t_bg->GetLeftMargin(), 1);
        EXPECT_EQ(t_bg->GetBottomMargin(), 4);
        EXPECT_EQ(NameOf(t_outer), "outer");
        EXPECT_EQ(t_outer->GetId(), m_outer->GetId());
        EXPECT_FALSE(t_outer->IsBackground());
        EXPECT_EQ(t_outer->GetRect().x, m_outer->GetRect().x);
        EXPECT_EQ(t_outer->GetRect().width, m_outer->GetRect().width);
        ZVGroup *t_inner = ZVGroupCast(t_outer->GetControlsHead());
        ASSERT_NE(t_inner, nullptr);
        EXPECT_EQ(NameOf(t_inner), "inner");
        EXPECT_EQ(t_inner->GetId(), m_inner->GetId());
        EXPECT_EQ(t_inner->GetOwner(), t_outer);
        ZVGroup *t_deep = ZVGroupCast(t_inner->GetControlsHead());
        ASSERT_NE(t_deep, nullptr);
        EXPECT_EQ(t_deep->GetId(), m_deep->GetId());
        // A walk of the card, which has no stack to resolve ids in, keeps its controls.
        uint32_t t_count = 0;
        // The walk goes into groups: bg and outer from the entries, inner and deep below outer
        // make four.
        t_card->CountObjects(kZVChunkTypeGroup, 0, nullptr, t_count, false);
        EXPECT_EQ(t_count, 4u);
        EXPECT_EQ(t_card->GetObjectById(kZVChunkTypeGroup, m_outer->GetId(), 0), t_outer);
        // Unpasted, the card takes its controls with it (the leak check sees to it).
        delete t_card;
    }
}

TEST_F(CardPickleTest, PastingGivesTheCardAndEveryControlInItNewIdsOfTheStack)
{
    ZVCard *t_card = RoundTrip(false);
    ASSERT_NE(t_card, nullptr);
    // Paste takes no target; the card goes into the default stack, which therefore has to be set
    // first.
    ZVEngineSetDefaultStack(m_main);
    t_card->Paste();
    EXPECT_EQ(t_card->GetOwner(), m_main);
    EXPECT_EQ(CountCards(m_main), 4u);
    // The copy was read with the original's id, and both cards are now in one stack, so pasting
    // must give the copy another.
    EXPECT_NE(t_card->GetId(), m_card->GetId());
    std::vector<ZVObject *> t_placed = Placed(t_card);
    ASSERT_EQ(t_placed.size(), 2u);
    ZVGroup *t_outer = ZVGroupCast(t_placed[1]);
    ASSERT_NE(t_outer, nullptr);
    ZVGroup *t_inner = ZVGroupCast(t_outer->GetControlsHead());
    ZVGroup *t_deep = ZVGroupCast(t_inner->GetControlsHead());
    // The stack holds both copies apart: originals under their ids, copies under new ones.
    std::vector<uint32_t> t_ids = {t_card->GetId(), t_placed[0]->GetId(), t_outer->GetId(), t_inner->GetId(),
                                   t_deep->GetId()};
    // std::unique only finds equal neighbours, so the ids are sorted first. If it returns the end,
    // none of the five ids occurs twice.
    std::sort(t_ids.begin(), t_ids.end());
    EXPECT_EQ(std::unique(t_ids.begin(), t_ids.end()), t_ids.end());
    for (ZVGroup *t_original : {m_bg, m_outer, m_inner, m_deep})
    {
        // Looking up an old id must still give the original, and none of the copies may have kept
        // that id.
        EXPECT_EQ(ZVStackFindControlById(m_main, kZVChunkTypeGroup, t_original->GetId(), true), t_original);
        EXPECT_EQ(std::count(t_ids.begin(), t_ids.end(), t_original->GetId()), 0);
    }
    // The innermost copy is two groups down, so finding it by id shows that the new ids reach
    // nested controls and that the stack knows them.
    EXPECT_EQ(ZVStackFindControlById(m_main, kZVChunkTypeGroup, t_deep->GetId(), true), t_deep);
    EXPECT_EQ(ZVStackFindControlById(m_main, kZVChunkTypeGroup, t_placed[0]->GetId(), true), t_placed[0]);
    EXPECT_TRUE(t_card->HasObjectRef(t_outer));
}

TEST_F(CardPickleTest, AnEntryWhoseControlDidNotComeAlongIsDroppedOnPaste)
{
    // The card's record still names a control deleted while the card was closed.
    uint32_t t_gone_id = m_outer->GetId();
    // The group leaves the stack's list before it is deleted, so that the list does not keep a
    // pointer to it.
    m_main->RemoveControl(m_outer);
    delete m_outer;
    ZVCard *t_card = RoundTrip(false);
    ASSERT_NE(t_card, nullptr);
    // In the stack pasted into, that id belongs to something else, which the card must not take.
    ZVStack *t_other = MakeMainStack("Other");
    AddCards(t_other, 1);
    ZVGroup *t_stranger = ZVGroupCreate();
    // Gives the new group the deleted one's id. If pasting resolved the left-over entry by id in
    // this stack, it would find this group and place it on the card.
    t_stranger->SetId(t_gone_id);
    t_other->AppendControl(t_stranger);
    ZVEngineSetDefaultStack(t_other);
    t_card->Paste();
    std::vector<ZVObject *> t_placed = Placed(t_card);
    // Of the two entries in the record, only the background's came with its control, so one
    // remains.
    ASSERT_EQ(t_placed.size(), 1u);
    EXPECT_EQ(NameOf(t_placed[0]), "bg");
    EXPECT_FALSE(t_card->HasObjectRef(t_stranger));
}

TEST_F(CardPickleTest, ACardPlacingAControlOfAnUnbuiltKindIsRefused)
{
    UnbuiltButton *t_button = new UnbuiltButton();
    // The button is a real control of the stack with its own id, and the card places it like any
    // other; only its kind stands in the way.
    t_button->SetId(m_main->NewObjectId());
    m_main->AppendControl(t_button);
    m_card->AddObjectRef(t_button);
    // Its record's length is known only to its class: nothing after it could be read.
    EXPECT_EQ(RoundTrip(false), nullptr);
    // RoundTrip expects writing and finishing to succeed, so in both forms it is the read that has
    // to refuse the card.
    EXPECT_EQ(RoundTrip(true), nullptr);
}

TEST_F(ObjectPickleTest, AFieldWhoseTextTheOldRecordsCannotHoldPicklesInTheNewestFormOnly)
{
    // 33,000 UTF-16 units: past the old records' 65534 text bytes; two differently coloured runs each
    // below 32768 units, so no single run asks for the newest format.
    std::string t_text;
    // Each two-byte UTF-8 sequence is one character and one UTF-16 unit, so the text comes to
    // 33,000 units or 66,000 bytes, 466 over the limit.
    for (uint32_t i = 0; i < 33000; i++)
        t_text += "\xC5\x91";
    ZVAutoRelease<ZVStringRef> t_string;
    ASSERT_TRUE(ZVStringCreateWithBytes((const byte_t *)t_text.data(), uint32_t(t_text.size()), kZVStringEncodingUTF8,
                                        false, t_string.Out()));
    ZVField *t_field = ZVFieldCast(ZVFieldCreate());
    t_field->SetNameFromCString("long");
    t_field->SetId(m_main->NewObjectId());
    ZVCard *t_card = CardAt(m_main, 0);
    t_card->AddControl(t_field);
    ASSERT_TRUE(t_field->SetPlainText(t_card->GetId(), t_string.Get(), false));
    ZVParagraph *t_paragraph = t_field->GetParagraphs(t_card->GetId());
    ASSERT_NE(t_paragraph, nullptr);
    static const ZVColor kRed = {0xFFFF, 0, 0};
    // Splitting in the middle leaves two runs of 16,500 units each, and the colour set on one of
    // them makes them differ.
    ASSERT_TRUE(t_paragraph->GetRuns()->SplitAt(16500)->SetTextColor(&kRed));
    // Judged by its minimum version the field would fit the oldest format, so the newest form
    // expected below must come from the length of the text.
    ASSERT_EQ(ZVObjectGetTreeMinimumFileVersion(t_field), 2400u);

    // Asks for the legacy-compatible form on purpose: the writer has to depart from it by itself
    // when the old records cannot hold the text.
    ZVObjectPickle *t_pickle = ZVObjectPickleCreate(true);
    ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, t_field, t_card));
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVObjectPickleFinish(t_pickle, t_data.Out()));
    EXPECT_EQ(Bytes(t_data.Get()).substr(0, 8), "SOVR8100");
    ZVObjectPickleResult t_result;
    ASSERT_TRUE(ZVObjectPickleRead(t_data.Get(), m_main, t_result));
    ASSERT_EQ(t_result.count, 1u);
    ZVField *t_copy = ZVFieldCast(t_result.objects[0]);
    ASSERT_NE(t_copy, nullptr);
    // The card's text travels as the copy's one content.
    ASSERT_NE(t_copy->GetContents(), nullptr);
    ZVParagraph *t_read = t_copy->GetContents()->GetParagraphs(t_copy);
    ASSERT_NE(t_read, nullptr);
    // The whole text must come back, not a part cut to what the old records hold.
    EXPECT_EQ(t_read->GetLength(), 33000u);
    // The second run still begins at 16,500, so the split between the colours survives along with
    // the text.
    EXPECT_EQ(t_read->GetRuns()->NextRun()->GetStart(), 16500);
    delete t_copy;
    ZVObjectPickleResultFree(t_result);
}

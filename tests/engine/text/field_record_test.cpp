#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/controls/control_kinds.h"
#include "engine/controls/group.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/object_record.h"
#include "engine/stacks/object_pickle.h"
#include "engine/objects/object_stream.h"
#include "engine/objects/object_visitor.h"
#include "engine/stacks/logical_font_table.h"
#include "engine/stacks/stack_file.h"
#include "engine/text/field.h"
#include "engine/text/field_html.h"
#include "engine/text/paragraph.h"
#include "engine/text/prepared_paragraph_records.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// What a writer puts on a memory stream.
Bytes Written(const std::function<ZVIOStatus(ZVStreamRef)> &p_write)
{
    ZVAutoRelease<ZVStreamRef> t_stream;
    EXPECT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
    EXPECT_EQ(p_write(t_stream.Get()), kZVIOStatusNormal);
    void *t_buffer = nullptr;
    size_t t_length = 0;
    EXPECT_TRUE(ZVMemoryOutputStreamFinish(t_stream.Get(), t_buffer, t_length));
    Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
    ZVMemoryDeallocate(t_buffer);
    return t_bytes;
}

void Append(Bytes &x_bytes, const Bytes &p_more)
{
    x_bytes.insert(x_bytes.end(), p_more.begin(), p_more.end());
}

void AppendU16(Bytes &x_bytes, uint16_t p_value)
{
    x_bytes.push_back(uint8_t(p_value >> 8));
    x_bytes.push_back(uint8_t(p_value));
}

void AppendU32(Bytes &x_bytes, uint32_t p_value)
{
    AppendU16(x_bytes, uint16_t(p_value >> 16));
    AppendU16(x_bytes, uint16_t(p_value));
}

std::string Text(ZVStringRef p_string)
{
    char *t_utf8 = nullptr;
    EXPECT_TRUE(ZVStringConvertToUTF8String(p_string != nullptr ? p_string : kZVEmptyString, t_utf8));
    std::string t_text = t_utf8 != nullptr ? t_utf8 : "";
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

// The paragraph texts of a ring joined by "|".
std::string Paragraphs(ZVParagraph *p_first)
{
    std::string t_text;
    if (p_first == nullptr)
        return "<none>";
    ZVParagraph *t_paragraph = p_first;
    do
    {
        if (t_paragraph != p_first)
            t_text += "|";
        t_text += Text(t_paragraph->GetText());
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != p_first);
    return t_text;
}

ZVParagraph *NewParagraph(const char *p_text)
{
    ZVParagraph *t_paragraph = new ZVParagraph();
    EXPECT_TRUE(t_paragraph->SetText(ZVSTR(p_text)));
    return t_paragraph;
}

// Expects the font table just built to hold the font of every run of the paragraph.
void ExpectTheTableHoldsEveryRunsFont(ZVParagraph *p_paragraph)
{
    ZVBlock *t_run = p_paragraph->GetRuns();
    do
    {
        ZVNameRef t_name;
        uint16_t t_size, t_index;
        ZVTextStyle t_style;
        t_run->GetFontAttributes(nullptr, nullptr, nullptr, t_name, t_size, t_style);
        EXPECT_TRUE(ZVLogicalFontTableFindEntry(t_name, t_size, t_style, true, t_index))
            << Text(ZVNameGetString(t_name)) << " " << t_size << " " << t_style;
        t_run = t_run->NextRun();
    } while (t_run != p_paragraph->GetRuns());
}

class FieldRecordTest : public StackTest
{
  protected:
    // The record of a field as the layout gives it: tag 10, an object part (made by the object writer for a
    // field with these flags), margins, first indent, tab stops, property sets, then the given tail.
    static Bytes HandRecord(uint32_t p_flags, const std::vector<uint16_t> &p_tabs, const Bytes &p_tail,
                            uint32_t p_version)
    {
        ZVField t_template;
        t_template.SetNameFromCString("Notes");
        t_template.SetId(1010);
        t_template.SetFlag(0xFFFFFFFF, false);
        t_template.SetFlag(p_flags, true);
        t_template.SetRect(ZVRectangle{20, 30, 200, 100});
        Bytes t_bytes{10};
        Append(t_bytes, Written([&](ZVStreamRef p_stream) {
                   return ZVObjectSave(&t_template, p_stream, false, false, p_version);
               }));
        for (int16_t t_margin : {8, 9, 10, 11})
            AppendU16(t_bytes, uint16_t(t_margin));
        AppendU16(t_bytes, 5);
        if ((p_flags & kZVFieldFlagTabStops) != 0)
        {
            AppendU16(t_bytes, uint16_t(p_tabs.size()));
            for (uint16_t t_tab : p_tabs)
                AppendU16(t_bytes, t_tab);
        }
        Append(t_bytes, Written([&](ZVStreamRef p_stream) {
                   return ZVObjectSavePropertySetRecords(&t_template, p_stream, p_version);
               }));
        Append(t_bytes, p_tail);
        return t_bytes;
    }

    // Card content: tag 11, the id, each paragraph's record.
    static Bytes ContentRecord(uint32_t p_id, std::initializer_list<const char *> p_paragraphs, uint32_t p_version)
    {
        Bytes t_bytes{kZVFieldTagCardContent};
        AppendU32(t_bytes, p_id);
        for (const char *t_text : p_paragraphs)
        {
            ZVParagraph *t_paragraph = NewParagraph(t_text);
            Append(t_bytes, Written([&](ZVStreamRef p_stream) { return t_paragraph->Save(p_stream, p_version); }));
            delete t_paragraph;
        }
        return t_bytes;
    }

    // Flat text: bit 31 on the id, a legacy string with a one-byte length counting its terminator.
    static Bytes FlatRecord(uint32_t p_id, const std::string &p_text)
    {
        Bytes t_bytes{kZVFieldTagCardContent};
        AppendU32(t_bytes, p_id | 0x80000000);
        t_bytes.push_back(uint8_t(p_text.size() + 1));
        t_bytes.insert(t_bytes.end(), p_text.begin(), p_text.end());
        t_bytes.push_back(0);
        return t_bytes;
    }

    // Reads the record after its tag; the stream must stand at the byte after it.
    static ZVIOStatus LoadRecord(ZVField &x_field, const Bytes &p_bytes, uint32_t p_version, uint8_t &r_next)
    {
        ZVAutoRelease<ZVStreamRef> t_stream;
        EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data() + 1, p_bytes.size() - 1, t_stream.Out()));
        ZVIOStatus t_status = x_field.Load(t_stream.Get(), p_version);
        r_next = 0xEE;
        if (t_status == kZVIOStatusNormal)
        {
            EXPECT_EQ(ZVIOReadUInt8(t_stream.Get(), r_next), kZVIOStatusNormal);
        }
        return t_status;
    }
};
} // namespace

TEST_F(FieldRecordTest, HandBuiltRecordsReadAndWriteBackByteForByteAtEveryFormat)
{
    for (uint32_t t_version : {2700u, 5500u, 7000u, 8100u})
    {
        SCOPED_TRACE(t_version);
        Bytes t_tail;
        Append(t_tail, ContentRecord(1002, {"first line", "", "third"}, t_version));
        Append(t_tail, FlatRecord(1003, "flat\ntext"));
        Append(t_tail, ContentRecord(0, {"shared?"}, t_version));
        Bytes t_record = HandRecord(kZVObjectFlagVisible | kZVFieldFlagTabStops | kZVFieldFlagLockText,
                                    {24, 48, 96}, t_tail, t_version);
        Bytes t_stored = t_record;
        // The record's end is marked by the next record's tag (here the card's end tag 6, put back).
        t_stored.push_back(6);

        ZVField t_field;
        uint8_t t_next = 0;
        ASSERT_EQ(LoadRecord(t_field, t_stored, t_version, t_next), kZVIOStatusNormal);
        EXPECT_EQ(t_next, 6);
        EXPECT_EQ(t_field.GetLeftMargin(), 8);
        EXPECT_EQ(t_field.GetBottomMargin(), 11);
        EXPECT_EQ(t_field.GetFirstIndent(), 5);
        ASSERT_EQ(t_field.GetTabStopCount(), 3);
        EXPECT_EQ(t_field.GetTabStops()[2], 96);
        ASSERT_NE(t_field.FindCardContent(1003, false), nullptr);
        EXPECT_TRUE(t_field.FindCardContent(1003, false)->HasPendingText());

        EXPECT_EQ(Written([&](ZVStreamRef p_stream) { return t_field.Save(p_stream, 0, false, t_version); }),
                  t_record);
        // Once read as paragraphs, the flat text is two paragraphs and keeps them.
        EXPECT_EQ(Paragraphs(t_field.GetParagraphs(1003)), "flat|text");
        EXPECT_EQ(Paragraphs(t_field.GetParagraphs(1002)), "first line||third");
    }
}

TEST_F(FieldRecordTest, ExtendedBlockHoldsDirectionTabAlignmentsAndKeyboardTypes)
{
    ZVField t_field;
    t_field.SetTextDirection(1);
    int32_t *t_aligns = nullptr;
    ASSERT_TRUE(ZVMemoryNewArray(2, t_aligns));
    t_aligns[0] = 0;
    t_aligns[1] = 2;
    t_field.SetTabAlignments(t_aligns, 2);
    t_field.SetKeyboardType(7);
    Bytes t_block = Written([&](ZVStreamRef p_stream) {
        ZVObjectOutputStream t_stream(p_stream);
        return t_field.SaveExtended(t_stream, 0, 8100);
    });
    // Mask 0x7 (no return key type), payload 6 bytes: direction, count 2, alignments, keyboard type.
    Bytes t_expected{0x00, 0x00, 0x06, 0x07, 0x01, 0x00, 0x02, 0x00, 0x02, 0x07};
    EXPECT_EQ(t_block, t_expected);

    ZVField t_read;
    ZVAutoRelease<ZVStreamRef> t_input;
    ASSERT_TRUE(ZVMemoryInputStreamCreate(t_block.data(), t_block.size(), t_input.Out()));
    ZVObjectInputStream t_stream(t_input.Get(), uint32_t(t_block.size()));
    ASSERT_EQ(t_read.LoadExtended(t_stream, 8100, uint32_t(t_block.size())), kZVIOStatusNormal);
    EXPECT_EQ(t_read.GetTextDirection(), 1);
    ASSERT_EQ(t_read.GetTabAlignCount(), 2);
    EXPECT_EQ(t_read.GetTabAlignments()[1], 2);
    EXPECT_EQ(t_read.GetKeyboardType(), 7);
    EXPECT_EQ(t_read.GetReturnKeyType(), 0);

    // A block whose alignment count runs past its length is refused.
    Bytes t_bad{0x00, 0x00, 0x03, 0x02, 0x00, 0x09, 0x00};
    ZVAutoRelease<ZVStreamRef> t_bad_input;
    ASSERT_TRUE(ZVMemoryInputStreamCreate(t_bad.data(), t_bad.size(), t_bad_input.Out()));
    ZVObjectInputStream t_bad_stream(t_bad_input.Get(), uint32_t(t_bad.size()));
    ZVField t_refused;
    EXPECT_NE(t_refused.LoadExtended(t_bad_stream, 8100, uint32_t(t_bad.size())), kZVIOStatusNormal);
}

TEST_F(FieldRecordTest, DamagedRecordsFailWithoutReadingPastTheirData)
{
    // A tab count far beyond the bytes that follow: the count stands just before the property sets.
    Bytes t_tab_record = HandRecord(kZVFieldFlagTabStops, {}, {}, 8100);
    ZVField t_plain;
    size_t t_sets = Written([&](ZVStreamRef p_stream) {
                        return ZVObjectSavePropertySetRecords(&t_plain, p_stream, 8100);
                    }).size();
    size_t t_count_at = t_tab_record.size() - t_sets - 2;
    t_tab_record[t_count_at] = 0x9C;
    t_tab_record[t_count_at + 1] = 0x40;
    {
        ZVField t_field;
        uint8_t t_next;
        EXPECT_NE(LoadRecord(t_field, t_tab_record, 8100, t_next), kZVIOStatusNormal);
        EXPECT_EQ(t_field.GetTabStopCount(), 0);
    }
    // A paragraph cut short inside its record.
    Bytes t_tail = ContentRecord(1002, {"a paragraph whose text is cut"}, 8100);
    Bytes t_record = HandRecord(0, {}, t_tail, 8100);
    t_record.resize(t_record.size() - 6);
    {
        ZVField t_field;
        uint8_t t_next;
        EXPECT_NE(LoadRecord(t_field, t_record, 8100, t_next), kZVIOStatusNormal);
        EXPECT_EQ(t_field.FindCardContent(1002, false), nullptr);
    }
}

TEST_F(FieldRecordTest, SharedTextWritesOneRecordAndASingleCardSaveWritesThatCardAsZero)
{
    Bytes t_tail;
    Append(t_tail, ContentRecord(1002, {"card two"}, 8100));
    Append(t_tail, ContentRecord(1003, {"card three"}, 8100));
    Append(t_tail, ContentRecord(0, {"everyone"}, 8100));
    Bytes t_record = HandRecord(kZVObjectFlagVisible, {}, t_tail, 8100);
    t_record.push_back(6);
    ZVField t_field;
    uint8_t t_next;
    ASSERT_EQ(LoadRecord(t_field, t_record, 8100, t_next), kZVIOStatusNormal);

    Bytes t_card = Written([&](ZVStreamRef p_stream) { return t_field.Save(p_stream, 1003, false, 8100); });
    Bytes t_expected = HandRecord(kZVObjectFlagVisible, {}, ContentRecord(0, {"card three"}, 8100), 8100);
    EXPECT_EQ(t_card, t_expected);

    t_field.SetFlag(kZVFieldFlagSharedText, true);
    Bytes t_shared = Written([&](ZVStreamRef p_stream) { return t_field.Save(p_stream, 0, false, 8100); });
    Bytes t_expected_shared =
        HandRecord(kZVObjectFlagVisible | kZVFieldFlagSharedText, {}, ContentRecord(0, {"everyone"}, 8100), 8100);
    EXPECT_EQ(t_shared, t_expected_shared);
    EXPECT_EQ(Paragraphs(t_field.GetParagraphs(1002)), "everyone");
}

TEST_F(FieldRecordTest, OldFilesStoredTheRectangleTwoPixelsLargerOnEverySide)
{
    Bytes t_record = HandRecord(kZVObjectFlagVisible, {}, {}, 2000);
    t_record.push_back(6);
    ZVField t_field;
    uint8_t t_next;
    ASSERT_EQ(LoadRecord(t_field, t_record, 2000, t_next), kZVIOStatusNormal);
    EXPECT_EQ(t_field.GetRect().x, 22);
    EXPECT_EQ(t_field.GetRect().y, 32);
    EXPECT_EQ(t_field.GetRect().width, 196);
    EXPECT_EQ(t_field.GetRect().height, 96);
}

// Empty lines of legacy flat text are kept (dropping them lost lines of old stacks' text); a final line feed
// ends the last line and adds no paragraph.
TEST_F(FieldRecordTest, FlatTextBecomesOneParagraphPerLine)
{
    struct Case
    {
        const char *flat;
        const char *paragraphs;
    } t_cases[] = {
        {"two\nwords", "two|words"},
        {"two\n\nwords", "two||words"},
        {"\nlead and trail\n", "|lead and trail"},
        {"trailing\n\n", "trailing|"},
        {"", ""},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.flat);
        ZVCardContent t_record(5);
        char *t_text = nullptr;
        size_t t_length = std::strlen(t_case.flat);
        ASSERT_TRUE(ZVMemoryAllocate(t_length + 1, t_text));
        std::memcpy(t_text, t_case.flat, t_length + 1);
        t_record.SetPendingText(t_text);
        EXPECT_EQ(t_record.GetId(), 5u);
        EXPECT_EQ(Paragraphs(t_record.GetParagraphs(nullptr)), t_case.paragraphs);
        EXPECT_FALSE(t_record.HasPendingText());
    }
}

TEST_F(FieldRecordTest, ACopySharesNoParagraphsWithItsOriginal)
{
    ZVField t_field;
    ASSERT_TRUE(t_field.SetPlainText(1002, ZVSTR("one\ntwo"), false));
    ZVField t_copy(t_field);
    ZVParagraph *t_original = t_field.GetParagraphs(1002);
    ZVParagraph *t_copied = t_copy.GetParagraphs(1002);
    ASSERT_NE(t_copied, nullptr);
    EXPECT_NE(t_copied, t_original);
    EXPECT_EQ(Paragraphs(t_copied), "one|two");
    EXPECT_EQ(t_copied->GetOwner(), &t_copy);
    ASSERT_TRUE(t_field.SetPlainText(1002, ZVSTR("changed"), false));
    EXPECT_EQ(Paragraphs(t_copy.GetParagraphs(1002)), "one|two");
}

// Notes the paragraphs and runs a walk over a field's text is handed, in order.
class TextWalkLog final : public ZVObjectVisitor
{
  public:
    explicit TextWalkLog(bool p_takes_runs) { m_takes_paragraph_runs = p_takes_runs; }
    bool OnParagraph(ZVParagraph *p_paragraph) override
    {
        log += "p:" + Text(p_paragraph->GetText()) + " ";
        return true;
    }
    bool OnBlock(ZVBlock *p_run) override
    {
        log += "r" + std::to_string(p_run->GetSize()) + " ";
        return true;
    }
    std::string log;
};

TEST_F(FieldRecordTest, AWalkThatTakesParagraphRunsMeetsEachParagraphOnceInEitherOrderAndNoRun)
{
    ZVField t_field;
    ASSERT_TRUE(t_field.SetPlainText(0, ZVSTR("one\ntwo two\nthree"), false));
    struct Case
    {
        ZVVisitStyle style;
        bool takes_runs;
        const char *log;
    } t_cases[] = {
        {kZVVisitStyleDepthFirst, true, "p:one p:two two p:three "},
        {kZVVisitStyleDepthLast, true, "p:one p:two two p:three "},
        {kZVVisitStyleDepthFirst, false, "p:one r3 p:two two r7 p:three r5 "},
        {kZVVisitStyleDepthLast, false, "r3 p:one r7 p:two two r5 p:three "},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(std::to_string(int(t_case.style)) + (t_case.takes_runs ? " takes runs" : ""));
        TextWalkLog t_log(t_case.takes_runs);
        EXPECT_TRUE(t_field.VisitChildren(t_case.style, 0, &t_log));
        EXPECT_EQ(t_log.log, t_case.log);
    }
}

TEST_F(FieldRecordTest, APickleOfOneCardCarriesThatCardsTextAndReadsBackToTheSameBytes)
{
    ZVStack *t_stack = ZVStackCreate();
    t_stack->SetNameFromCString("Pickled");
    AddCards(t_stack, 2);
    ZVCard *t_first = CardAt(t_stack, 0), *t_second = CardAt(t_stack, 1);
    ZVField *t_field = ZVFieldCast(ZVFieldCreate());
    t_field->SetNameFromCString("note");
    t_field->SetId(t_stack->NewObjectId());
    t_second->AddControl(t_field);
    ASSERT_TRUE(t_field->SetPlainText(t_first->GetId(), ZVSTR("first card"), false));
    ASSERT_TRUE(t_field->SetPlainText(t_second->GetId(), ZVSTR("second\ncard"), false));

    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVObjectPickleToData(t_field, t_second, t_data.Out()));
    ZVObjectPickleResult t_result;
    ASSERT_TRUE(ZVObjectPickleRead(t_data.Get(), nullptr, t_result));
    ASSERT_EQ(t_result.count, 1u);
    ZVField *t_read = ZVFieldCast(t_result.objects[0]);
    ASSERT_NE(t_read, nullptr);
    EXPECT_EQ(Paragraphs(t_read->GetParagraphs(0)), "second|card");
    EXPECT_EQ(t_read->FindCardContent(t_first->GetId(), false), nullptr);
    ZVAutoRelease<ZVDataRef> t_again;
    ASSERT_TRUE(ZVObjectPickleToData(t_read, nullptr, t_again.Out()));
    EXPECT_EQ(ZVDataGetLength(t_again.Get()), ZVDataGetLength(t_data.Get()));
    EXPECT_EQ(std::memcmp(ZVDataGetBytePtr(t_again.Get()), ZVDataGetBytePtr(t_data.Get()),
                          ZVDataGetLength(t_data.Get())),
              0);
    delete t_read;
    ZVObjectPickleResultFree(t_result);
    delete t_stack;
}

TEST_F(FieldRecordTest, AStackWithABackgroundFieldSavesLoadsAndSavesAgainToTheByte)
{
    ZVStack *t_stack = ZVStackCreate();
    t_stack->SetNameFromCString("Saved");
    AddCards(t_stack, 3);
    ZVGroup *t_group = ZVGroupCreate();
    t_group->SetNameFromCString("bg");
    t_group->SetId(t_stack->NewObjectId());
    t_group->SetFlag(kZVGroupFlagNotABackground, false);
    t_group->SetFlag(kZVGroupFlagSharedBehavior, true);
    t_stack->AppendControl(t_group);
    ZVField *t_field = ZVFieldCast(ZVFieldCreate());
    t_field->SetNameFromCString("note");
    t_field->SetId(t_stack->NewObjectId());
    t_group->AppendControl(t_field);
    for (uint32_t i = 0; i < 3; i++)
    {
        CardAt(t_stack, i)->AddObjectRef(t_group);
        std::string t_text = "card " + std::to_string(i + 1) + "\nsecond line";
        ZVAutoRelease<ZVStringRef> t_string;
        ASSERT_TRUE(ZVStringCreateWithCString(t_text.c_str(), t_string.Out()));
        ASSERT_TRUE(t_field->SetPlainText(CardAt(t_stack, i)->GetId(), t_string.Get(), false));
    }
    auto t_save = [&](ZVStack *p_stack) {
        return Written([&](ZVStreamRef p_stream) {
            ZVAutoRelease<ZVStringRef> t_message;
            return ZVStackFileWriteBinaryStack(p_stream, p_stack, 8100, t_message.Out());
        });
    };
    Bytes t_first = t_save(t_stack);
    ZVAutoRelease<ZVStreamRef> t_input;
    ASSERT_TRUE(ZVMemoryInputStreamCreate(t_first.data(), t_first.size(), t_input.Out()));
    ZVStack *t_loaded = nullptr;
    ZVAutoRelease<ZVStringRef> t_message;
    ASSERT_EQ(ZVStackFileLoadBinaryStack(ZVSTR("/tmp/fields.sov"), ZVSTR("fields.sov"), t_input.Get(), nullptr,
                                         t_loaded, t_message.Out()),
              kZVIOStatusNormal);
    ASSERT_NE(t_loaded, nullptr);
    ZVGroup *t_loaded_group = ZVGroupCast(t_loaded->GetControls());
    ASSERT_NE(t_loaded_group, nullptr);
    ZVField *t_loaded_field = ZVFieldCast(t_loaded_group->GetControlsHead());
    ASSERT_NE(t_loaded_field, nullptr);
    EXPECT_EQ(Paragraphs(t_loaded_field->GetParagraphs(CardAt(t_loaded, 2)->GetId())), "card 3|second line");
    EXPECT_EQ(t_save(t_loaded), t_first);
    delete t_loaded;
    delete t_stack;
}

TEST_F(FieldRecordTest, AScrollingFieldKeepsItsEmbeddedScrollbarThroughARecord)
{
    ZVField t_field;
    t_field.SetId(1010);
    t_field.SetHasScrollbar(true, true);
    ASSERT_NE(t_field.GetVScrollbar(), nullptr);
    ASSERT_TRUE(t_field.SetPlainText(1002, ZVSTR("scrolled text"), false));
    Bytes t_record = Written([&](ZVStreamRef p_stream) { return t_field.Save(p_stream, 0, false, 8100); });
    Bytes t_stored = t_record;
    t_stored.push_back(6);
    ZVField t_read;
    uint8_t t_next;
    ASSERT_EQ(LoadRecord(t_read, t_stored, 8100, t_next), kZVIOStatusNormal);
    EXPECT_EQ(t_next, 6);
    ASSERT_NE(t_read.GetVScrollbar(), nullptr);
    EXPECT_EQ(t_read.GetHScrollbar(), nullptr);
    EXPECT_EQ(t_read.GetScrollbarWidth(), t_read.GetVScrollbar()->GetRect().width);
    EXPECT_EQ(Written([&](ZVStreamRef p_stream) { return t_read.Save(p_stream, 0, false, 8100); }), t_record);
    // A copy has its own bar.
    ZVField t_copy(t_read);
    ASSERT_NE(t_copy.GetVScrollbar(), nullptr);
    EXPECT_NE(t_copy.GetVScrollbar(), t_read.GetVScrollbar());
}

// A save finds every run's font once per field and combination of the run's own values; runs of two fields
// with different fonts and the same own style must still each name their own field's font.
TEST_F(FieldRecordTest, RunsWithTheSameOwnStyleInFieldsOfDifferentFontsNameTheirOwnFieldsFont)
{
    ZVStack *t_stack = ZVStackCreate();
    t_stack->SetNameFromCString("Fonts");
    AddCards(t_stack, 1);
    ZVCard *t_card = CardAt(t_stack, 0);
    const char kHTML[] = "<p>plain <b>bold</b> plain <i>italic</i> <font face=\"Symbol\">own</font> <b>bold</b></p>"
                         "<p><b>bold</b> again</p>";
    std::vector<ZVField *> t_fields;
    for (const auto &[t_font, t_size] : {std::pair<const char *, uint16_t>{"Courier", 10}, {"Times", 20}})
    {
        ZVField *t_field = ZVFieldCast(ZVFieldCreate());
        t_field->SetNameFromCString(t_font);
        t_field->SetId(t_stack->NewObjectId());
        t_card->AddControl(t_field);
        ASSERT_TRUE(ZVObjectSetFontAttributesMasked(t_field, kZVObjectFontFlagHasFont | kZVObjectFontFlagHasSize,
                                                    ZVNAME(t_font), 0, t_size));
        ZVParagraph *t_ring = ZVFieldImportHTMLBytes(t_field, kHTML, uint32_t(std::strlen(kHTML)), false);
        ASSERT_NE(t_ring, nullptr);
        ASSERT_TRUE(t_field->SetParagraphs(t_ring, t_card->GetId(), false));
        t_fields.push_back(t_field);
    }
    Bytes t_file = Written([&](ZVStreamRef p_stream) {
        ZVAutoRelease<ZVStringRef> t_message;
        return ZVStackFileWriteBinaryStack(p_stream, t_stack, 8100, t_message.Out());
    });

    // The table a save builds holds every run's font; each paragraph written alone finds them afresh.
    ASSERT_TRUE(ZVLogicalFontTableBuild(t_stack));
    for (ZVField *t_field : t_fields)
    {
        ZVParagraph *t_first = t_field->GetParagraphs(t_card->GetId());
        ASSERT_NE(t_first, nullptr);
        ZVParagraph *t_paragraph = t_first;
        do
        {
            ExpectTheTableHoldsEveryRunsFont(t_paragraph);
            Bytes t_alone = Written([&](ZVStreamRef p_stream) { return t_paragraph->Save(p_stream, 8100); });
            EXPECT_NE(std::search(t_file.begin(), t_file.end(), t_alone.begin(), t_alone.end()), t_file.end())
                << Text(ZVNameGetString(t_field->GetName())) << ": " << Text(t_paragraph->GetText());
            t_paragraph = t_paragraph->NextParagraph();
        } while (t_paragraph != t_first);
    }
    ZVLogicalFontTableClear();
    delete t_stack;
}

// The table's walk follows the runs of the paragraph after the one it walks: a field of one paragraph
// (whose next is itself), a next paragraph with more or fewer runs, and one whose runs are not made yet
// (made only when the walk reaches it) are all met, and every run's font is in the table after.
TEST_F(FieldRecordTest, TheFontTableWalkMeetsEveryShapeOfTheParagraphAfter)
{
    ZVStack *t_stack = ZVStackCreate();
    t_stack->SetNameFromCString("Shapes");
    AddCards(t_stack, 1);
    ZVCard *t_card = CardAt(t_stack, 0);
    const char *kPages[] = {
        "<p>alone <b>bold</b> <font face=\"Courier\">fixed</font></p>",
        "<p>one</p><p>a <b>b</b> c <i>d</i> <font size=\"5\">e</font></p><p><i>short</i></p>",
    };
    std::vector<ZVField *> t_fields;
    for (const char *t_page : kPages)
    {
        ZVField *t_field = ZVFieldCast(ZVFieldCreate());
        t_field->SetId(t_stack->NewObjectId());
        t_card->AddControl(t_field);
        ZVParagraph *t_ring = ZVFieldImportHTMLBytes(t_field, t_page, uint32_t(std::strlen(t_page)), false);
        ASSERT_NE(t_ring, nullptr);
        ASSERT_TRUE(t_field->SetParagraphs(t_ring, t_card->GetId(), false));
        t_fields.push_back(t_field);
    }
    // A paragraph without runs yet, last in the second field's ring: the one before it looks ahead at it.
    ZVParagraph *t_fresh = new ZVParagraph();
    t_fresh->SetOwner(t_fields[1]);
    ZVListNode *t_head = t_fields[1]->GetParagraphs(t_card->GetId());
    t_fresh->AppendTo(t_head);
    ASSERT_EQ(t_fresh->PeekRuns(), nullptr);

    ASSERT_TRUE(ZVLogicalFontTableBuild(t_stack));
    EXPECT_NE(t_fresh->PeekRuns(), nullptr);
    for (ZVField *t_field : t_fields)
    {
        ZVParagraph *t_first = t_field->GetParagraphs(t_card->GetId());
        ZVParagraph *t_paragraph = t_first;
        do
        {
            ExpectTheTableHoldsEveryRunsFont(t_paragraph);
            t_paragraph = t_paragraph->NextParagraph();
        } while (t_paragraph != t_first);
    }
    ZVLogicalFontTableClear();
    delete t_stack;
}

// Where a stack's text has rings of paragraphs enough, the table's runs are sampled ring by ring (on the
// host's helper threads too) in place of a walk over every run, and a save's run records are written ahead
// ring by ring. The table and the file must come out as the walk and the save's own writing make them: the
// fields' own fonts added between their runs' in the walk's order, a ring with more own styles than the
// sampler remembers, one with more samples than it has room for, paragraphs without runs yet, empty fields,
// and links whose texts the records written ahead carry or leave to the save.
TEST_F(FieldRecordTest, SampledRunsGiveTheTableAndTheFileThatAWalkOverEveryRunGives)
{
    auto t_page_of_styles = [](uint32_t p_count) {
        const char *kFaces[] = {"Courier", "Times", "Symbol", "Helvetica"};
        const char *kStyles[] = {"b", "i", "u"};
        std::string t_html;
        for (uint32_t i = 0; i < p_count; i++)
        {
            std::string t_style = kStyles[i % 3];
            t_html += "<p>run " + std::to_string(i) + " <font face=\"" + kFaces[(i / 3) % 4] + "\" size=\"" +
                      std::to_string(1 + (i / 12) % 7) + "\"><" + t_style + ">styled</" + t_style +
                      "></font> plain <b>bold</b></p>";
        }
        return t_html;
    };
    std::string t_plain = "<p>plain <b>bold</b> <font color=\"#FF0000\">red</font> <i>it</i></p>";
    std::string t_pages[] = {
        t_plain + t_plain + t_plain,
        t_page_of_styles(30),  // more own styles than the sampler remembers, samples within room
        t_page_of_styles(84),  // more samples than there is room for
        "",                    // an empty field
        "<p><font size=\"6\">big</font> and <b>bold</b></p>" + t_plain,
        // Links: short ASCII texts, which runs written ahead carry, and texts they leave to the save (one
        // too long for the short form, one not ASCII) in rings of their own.
        "<p>go <a href=\"http://example.com/a\">here</a> or <a href=\"http://example.com/b\">there</a></p>"
        "<p><a href=\"http://example.com/a\">again</a></p>",
        "<p>far <a href=\"http://example.com/" + std::string(300, 'x') + "\">away</a></p>",
        "<p>or <a href=\"http://ex\xc3\xa4mple.com/\">abroad</a> and back</p>",
        // Paragraph heads: a long text and an empty one in the plain form; attributes and a text that is
        // not ASCII, which the save writes itself.
        "<p>" + std::string(400, 'y') + " <b>end</b></p><p></p><p>last</p>",
        "<p align=\"center\">centred <i>text</i></p><p>plain</p>",
        "<p>caf\xc3\xa9 <b>cr\xc3\xa8me</b></p>",
    };
    ZVStack *t_stack = ZVStackCreate();
    t_stack->SetNameFromCString("Sampled");
    AddCards(t_stack, 3);
    std::vector<ZVParagraph *> t_fresh;
    ZVField *t_first_field = nullptr;
    uint32_t t_index = 0;
    for (uint32_t t_card_index = 0; t_card_index < 3; t_card_index++)
        for (const std::string &t_page : t_pages)
        {
            ZVCard *t_card = CardAt(t_stack, t_card_index);
            ZVField *t_field = ZVFieldCast(ZVFieldCreate());
            t_field->SetId(t_stack->NewObjectId());
            t_card->AddControl(t_field);
            // Every other field has a font of its own, which the walk adds before its runs'.
            const char *kFonts[] = {"Palatino", "Courier", "Times"};
            if (t_index++ % 2 == 0)
                ASSERT_TRUE(ZVObjectSetFontAttributesMasked(t_field, kZVObjectFontFlagHasFont | kZVObjectFontFlagHasSize,
                                                            ZVNAME(kFonts[t_index % 3]), 0, uint16_t(9 + t_index)));
            if (t_page.empty())
                continue;
            if (t_first_field == nullptr)
                t_first_field = t_field;
            ZVParagraph *t_ring = ZVFieldImportHTMLBytes(t_field, t_page.data(), uint32_t(t_page.size()), false);
            ASSERT_NE(t_ring, nullptr);
            ASSERT_TRUE(t_field->SetParagraphs(t_ring, t_card->GetId(), false));
            // A paragraph without runs yet, in the first field of the second card.
            if (t_card_index == 1 && t_fresh.empty())
            {
                ZVParagraph *t_paragraph = new ZVParagraph();
                ASSERT_TRUE(t_paragraph->SetText(ZVSTR("fresh")));
                t_paragraph->SetOwner(t_field);
                ZVListNode *t_head = t_field->GetParagraphs(t_card->GetId());
                t_paragraph->AppendTo(t_head);
                t_fresh.push_back(t_paragraph);
            }
        }
    auto t_table = [&]() {
        std::string t_entries;
        EXPECT_TRUE(ZVLogicalFontTableBuild(t_stack));
        ZVLogicalFontTableView t_view = ZVLogicalFontTableGetView();
        for (uint32_t i = 0; i < t_view.count; i++)
            t_entries += Text(ZVNameGetString(t_view.entries[i].name)) + " " + std::to_string(t_view.entries[i].size) +
                         " " + std::to_string(t_view.entries[i].style) + (t_view.entries[i].unicode ? " u" : "") + "\n";
        ZVLogicalFontTableClear();
        return t_entries;
    };
    auto t_file = [&](uint32_t p_version = 8100) {
        return Written([&](ZVStreamRef p_stream) {
            ZVAutoRelease<ZVStringRef> t_message;
            return ZVStackFileWriteBinaryStack(p_stream, t_stack, p_version, t_message.Out());
        });
    };
    ZVLogicalFontTableSetSampledFrom(UINT32_MAX);
    std::string t_walked = t_table();
    ZVLogicalFontTableSetSampledFrom(1);
    std::string t_sampled = t_table();
    ASSERT_FALSE(t_fresh.empty());
    EXPECT_NE(t_fresh[0]->PeekRuns(), nullptr);
    Bytes t_sampled_file = t_file();
    // Nothing written ahead outlives the save: a later save of a paragraph changed in place writes it anew.
    const uint8_t *t_left;
    uint32_t t_left_length;
    ASSERT_NE(t_first_field, nullptr);
    EXPECT_FALSE(ZVPreparedParagraphRecordsTake(t_first_field->GetParagraphs(CardAt(t_stack, 0)->GetId()), t_left,
                                          t_left_length));
    ZVLogicalFontTableSetSampledFrom(UINT32_MAX);
    Bytes t_walked_file = t_file();
    ZVLogicalFontTableSetSampledFrom(2);
    EXPECT_GT(std::count(t_walked.begin(), t_walked.end(), '\n'), 40);
    // The links' texts are in the file, the long one whole.
    std::string t_bytes(t_sampled_file.begin(), t_sampled_file.end());
    EXPECT_NE(t_bytes.find("http://example.com/b"), std::string::npos);
    EXPECT_NE(t_bytes.find(std::string(300, 'x')), std::string::npos);
    EXPECT_EQ(t_sampled, t_walked);
    EXPECT_TRUE(t_sampled_file == t_walked_file);
    // An older format, whose paragraphs the save writes itself while the helpers still go over the rings
    // ahead of it (they write nothing for that format): the same file either way.
    for (uint32_t t_version : {5500u, 2700u})
    {
        ZVLogicalFontTableSetSampledFrom(1);
        Bytes t_sampled_old = t_file(t_version);
        ZVLogicalFontTableSetSampledFrom(UINT32_MAX);
        Bytes t_walked_old = t_file(t_version);
        ZVLogicalFontTableSetSampledFrom(2);
        EXPECT_FALSE(t_sampled_old.empty()) << t_version;
        EXPECT_TRUE(t_sampled_old == t_walked_old) << t_version;
    }
    delete t_stack;
}

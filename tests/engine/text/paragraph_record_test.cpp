// The paragraph and run records of stack files: records built by hand from the layouts load and save back
// to the same bytes; damaged records fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "engine/stacks/logical_font_table.h"
#include "engine/objects/object_stream.h"
#include "engine/text/field_paragraph_edit.h"
#include "engine/text/paragraph.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/stream_window.h"
#include "tests/engine/text/text_fixture.h"
#include "tests/foundation/windowed_output.h"

using namespace text_test;

namespace
{
class ParagraphRecordTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // What a writer's table builder finds for an unowned run: the default font, with the unicode flag.
        ZVLogicalFontTableClear();
        uint16_t t_index;
        ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME("Helvetica"), 14, 0x55, true, t_index));
        ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME("Courier"), 10, 0x55, true, t_index));
    }
    void TearDown() override { ZVLogicalFontTableClear(); }

    // Reads the tag and the paragraph as the card content reader does; the status of Load.
    ZVIOStatus Load(const Bytes &p_bytes, uint32_t p_version, ZVParagraph &x_paragraph, size_t *r_left = nullptr)
    {
        ZVAutoRelease<ZVStreamRef> t_stream;
        EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data(), p_bytes.size(), t_stream.Out()));
        uint8_t t_tag = 0;
        EXPECT_EQ(ZVIOReadUInt8(t_stream.Get(), t_tag), kZVIOStatusNormal);
        ZVIOStatus t_status = x_paragraph.Load(t_stream.Get(), p_version, t_tag == kZVParagraphTagWithAttributes);
        if (r_left != nullptr)
        {
            size_t t_available = 0;
            ZVStreamGetAvailableForRead(t_stream.Get(), t_available);
            *r_left = t_available;
        }
        return t_status;
    }

    // The same bytes made into a new paragraph as the card content's reader makes each, its runs carved
    // from a slab as they are read; nothing is kept on failure.
    ZVIOStatus CreateWithSlab(const Bytes &p_bytes, uint32_t p_version, ZVParagraph *&r_paragraph,
                              ZVBlockSlab &x_slab)
    {
        ZVAutoRelease<ZVStreamRef> t_stream;
        EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data(), p_bytes.size(), t_stream.Out()));
        uint8_t t_tag = 0;
        EXPECT_EQ(ZVIOReadUInt8(t_stream.Get(), t_tag), kZVIOStatusNormal);
        r_paragraph = nullptr;
        return ZVParagraph::CreateFromRecord(nullptr, t_stream.Get(), p_version, t_tag == kZVParagraphTagWithAttributes,
                                             r_paragraph, &x_slab);
    }

    Bytes Save(ZVParagraph &p_paragraph, uint32_t p_version)
    {
        return Written([&](ZVStreamRef s) { return p_paragraph.Save(s, p_version); });
    }
};

uint32_t RunCount(ZVBlock *p_head)
{
    uint32_t t_count = 0;
    ZVBlock *t_run = p_head;
    do
    {
        t_count++;
        t_run = t_run->NextRun();
    } while (t_run != p_head);
    return t_count;
}

struct RoundTripCase
{
    const char *name;
    uint32_t version;
    Bytes record;
    const char *text;
    uint32_t runs;
};

class ParagraphRecordRoundTripTest : public ParagraphRecordTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(ParagraphRecordRoundTripTest, LoadThenSaveGivesTheSameBytes)
{
    const RoundTripCase &t_case = GetParam();
    ZVParagraph t_paragraph;
    ASSERT_EQ(Load(t_case.record, t_case.version, t_paragraph), kZVIOStatusNormal);
    EXPECT_EQ(Utf8(t_paragraph.GetText()), t_case.text);
    EXPECT_EQ(RunCount(t_paragraph.GetRuns()), t_case.runs);
    EXPECT_EQ(Save(t_paragraph, t_case.version), t_case.record);
    // Into a lent window as a stack file's writer lends one: a run's fields go straight in when the window
    // has room for all of them, else the general way; the same bytes from any window.
    for (size_t t_window : {size_t(1), size_t(9), size_t(28), size_t(29), size_t(2048)})
    {
        WindowedOutput t_out(t_window);
        ASSERT_EQ(t_paragraph.Save(t_out.Get(), t_case.version), kZVIOStatusNormal);
        EXPECT_EQ(t_out.Take(), t_case.record) << "window of " << t_window;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, ParagraphRecordRoundTripTest,
    ::testing::Values(
        // UTF-8 text, one plain run: unicode bit, so a font index; inherited font bits set on disk; range
        // doubled in 32 bits.
        RoundTripCase{"NewFormPlain", 8100,
                      {0x0C, 0x00, 0x05, 'H', 'e', 'l', 'l', 'o', 0x0D, 0x27, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A},
                      "Hello", 1},
        // Native text below 7000: no unicode bit, no font index; tag 26 with only hidden (first word 0,
        // second word 1); a tag 27 run with metadata and a plain tag 13 run, 16-bit ranges.
        RoundTripCase{"LegacyNativeWithAttributesAndMetadata", 5500,
                      {0x1A, 0x00, 0x03, 'a', 'b', 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x1B, 0x00, 0x08,
                       0x00, 0x00, 0x80, 0x00, 0x00, 0x02, 'm', 0x00, 0x00, 0x00, 0x00, 0x01, 0x0D, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x01, 0x00, 0x01},
                      "ab", 2},
        // UTF-16 text below 7000: big-endian pairs with a 16-bit length counting the NUL; the unicode run
        // covers byte pairs.
        RoundTripCase{"LegacyUnicode", 2400,
                      {0x0C, 0x00, 0x05, 0x00, 'a', 0x4E, 0x2D, 0x00, 0x0D, 0x27, 0x00, 0x00, 0x08, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x04},
                      "a\xE4\xB8\xAD", 1},
        // An own font (Courier, index 1) with own size and style: the three font bits clear on disk; a
        // text colour and a link text in the new string form.
        RoundTripCase{"OwnFontColourAndLink", 8100,
                      {0x0C, 0x00, 0x02, 'h', 'i', 0x0D, 0x20, 0x20, 0x40, 0x08, 0x00, 0x01, 0xFF, 0xFF, 0x00,
                       0x00, 0x00, 0x00, 0x00, 0x01, 'u', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04},
                      "hi", 1},
        // Paragraph attributes of every payload kind: align and list (layout word), border width, left
        // indent, two tab stops, background colour, padding, metadata, list index and tab alignments.
        RoundTripCase{"EveryAttributePayload", 8100,
                      {0x1A, 0x00, 0x01, 'x',
                       // length 30
                       0x00, 0x1E,
                       // presence 0x838B: align, list, left indent, tab stops, background, border width, padding
                       0x83, 0x8B,
                       // layout word: centre (1), decimal (4 << 2), depth 2 (1 << 6)
                       0x00, 0x51,
                       // border width
                       0x02,
                       // left indent 10
                       0x00, 0x0A,
                       // tab stops 2: 40, 80
                       0x00, 0x02, 0x00, 0x28, 0x00, 0x50,
                       // background 0xFF102030
                       0xFF, 0x10, 0x20, 0x30,
                       // padding 3
                       0x03,
                       // second word: metadata, list index, tab align
                       0x00, 0x0E,
                       // metadata "md"
                       0x00, 0x02, 'm', 'd',
                       // list index 7
                       0x00, 0x07,
                       // tab alignments: 2 entries, centre and right
                       0x00, 0x02, 0x01, 0x02,
                       // run
                       0x0D, 0x27, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                       0x02},
                      "x", 1}),
    [](const ::testing::TestParamInfo<RoundTripCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(ParagraphRecordTest, ExtendedRunSkipsAttributeBytesItDoesNotKnow)
{
    // Tag 27 whose stated length is two bytes longer than what this reader takes (a later engine's field).
    Bytes t_record = {0x0C, 0x00, 0x01, 'z', 0x1B, 0x00, 0x0C, 0x20, 0x00, 0x80, 0x08, 0x00, 0x00, 0x00,
                      0x02, 'q', 'r', 0xAA, 0xBB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x63};
    ZVParagraph t_paragraph;
    size_t t_left = 0;
    ASSERT_EQ(Load(t_record, 8100, t_paragraph, &t_left), kZVIOStatusNormal);
    EXPECT_EQ(Utf8(t_paragraph.GetRuns()->GetMetadata()), "qr");
    EXPECT_EQ(t_paragraph.GetRuns()->GetSize(), 1);
    // The byte after the run is not a run tag: it was pushed back for the caller.
    EXPECT_EQ(t_left, 1u);
}

struct DamagedCase
{
    const char *name;
    uint32_t version;
    Bytes record;
};

class ParagraphRecordDamagedTest : public ParagraphRecordTest, public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(ParagraphRecordDamagedTest, FailsCleanly)
{
    ZVParagraph t_paragraph;
    EXPECT_NE(Load(GetParam().record, GetParam().version, t_paragraph), kZVIOStatusNormal);
    ZVParagraph *t_made = nullptr;
    ZVBlockSlab t_slab;
    EXPECT_NE(CreateWithSlab(GetParam().record, GetParam().version, t_made, t_slab), kZVIOStatusNormal);
    EXPECT_EQ(t_made, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ParagraphRecordDamagedTest,
    ::testing::Values(
        // A run starting beyond the old record's text.
        DamagedCase{"LegacyRunBeyondText", 2400, {0x0C, 0x00, 0x03, 'a', 'b', 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00,
                                                  0x00, 0x05, 0x00, 0x01}},
        // Runs that leave a gap in the text.
        DamagedCase{"RunsWithGap", 8100, {0x0C, 0x00, 0x02, 'a', 'b', 0x0D, 0x27, 0x00, 0x00, 0x08, 0x00, 0x00,
                                          0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02}},
        // A run passing the end of the text.
        DamagedCase{"RunPastText", 8100, {0x0C, 0x00, 0x01, 'a', 0x0D, 0x27, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08}},
        // A tab-stop count larger than the attribute record.
        DamagedCase{"TabCountBeyondRecord", 8100, {0x1A, 0x00, 0x00, 0x00, 0x06, 0x00, 0x80, 0xFF, 0xFF, 0x00, 0x01}},
        // An attribute length beyond the data.
        DamagedCase{"AttributeLengthBeyondData", 8100, {0x1A, 0x00, 0x00, 0x7F, 0xFF, 0x00, 0x00}},
        // A tag 27 length shorter than what its flags make it read.
        DamagedCase{"ExtendedLengthTooShort", 8100, {0x0C, 0x00, 0x00, 0x1B, 0x00, 0x02, 0x20, 0x00, 0x80, 0x08,
                                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                     0x00, 0x00}},
        // Truncated in the middle of a run.
        DamagedCase{"TruncatedRun", 8100, {0x0C, 0x00, 0x01, 'a', 0x0D, 0x27, 0x00}}),
    [](const ::testing::TestParamInfo<DamagedCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(ParagraphRecordTest, LongRunsNeedTheWideFormat)
{
    ZVParagraph t_paragraph;
    std::string t_long(40000, 'x');
    ZVAutoRelease<ZVStringRef> t_text(Str(t_long.c_str()));
    ASSERT_TRUE(t_paragraph.SetText(t_text.Get()));
    EXPECT_EQ(t_paragraph.GetMinimumFileVersion(), 2400u);
    EXPECT_EQ(t_paragraph.GetRuns()->GetMinimumFileVersion(), 8100u);
    // An older format cannot hold the doubled size: the save fails rather than writing a wrong range.
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
    EXPECT_NE(t_paragraph.Save(t_stream.Get(), 7000), kZVIOStatusNormal);
    // The wide format round-trips.
    Bytes t_saved = Save(t_paragraph, 8100);
    ZVParagraph t_loaded;
    ASSERT_EQ(Load(t_saved, 8100, t_loaded), kZVIOStatusNormal);
    EXPECT_EQ(t_loaded.GetLength(), 40000u);
    EXPECT_EQ(t_loaded.GetRuns()->GetSize(), 40000);
}

TEST_F(ParagraphRecordTest, EmptyParagraphWritesTagEmptyTextAndOneRun)
{
    ZVParagraph t_paragraph;
    Bytes t_expected = {0x0C, 0x00, 0x00, 0x0D, 0x27, 0x00, 0x00, 0x08, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(Save(t_paragraph, 8100), t_expected);
}

TEST_F(ParagraphRecordTest, OldFormatRefusesTextItsLengthCannotCount)
{
    ZVParagraph t_paragraph;
    std::string t_long(70000, 'y');
    ZVAutoRelease<ZVStringRef> t_text(Str(t_long.c_str()));
    ASSERT_TRUE(t_paragraph.SetText(t_text.Get()));
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
    EXPECT_NE(t_paragraph.Save(t_stream.Get(), 5500), kZVIOStatusNormal);
}

// Damaged copies of a good record never crash the reader, and whatever it accepts keeps the run invariant:
// the runs tile the text from 0 to its length. A paragraph made as the card content's reader makes it, its
// runs read where they lie, is refused or accepted as the stream reader's is, and alike.
TEST_F(ParagraphRecordTest, DamagedBytesNeverBreakTheRunInvariant)
{
    // Centred, left indent 10; one run in Courier, red, linked to "u".
    const Bytes t_good = {0x1A, 0x00, 0x02, 'h', 'i', 0x00, 0x06, 0x00, 0x09, 0x00, 0x01, 0x00, 0x0A,
                          0x0D, 0x20, 0x20, 0x40, 0x08, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x01, 'u', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04};
    // Without attributes: a red run linked to "u", a plain one, and one shifted on blue, in the 16-bit ranges.
    const Bytes t_plain_good = {0x0C, 0x00, 0x06, 'h', 'i', 't', 'h', 'e', 'r', 0x0D, 0x20, 0x20, 0x40, 0x08,
                                0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 'u', 0x00, 0x00,
                                0x00, 0x04, 0x0D, 0x27, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04,
                                0x0D, 0x27, 0x03, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF,
                                0xFF, 0xFD, 0x00, 0x08, 0x00, 0x04};
    {
        ZVParagraph t_paragraph;
        ASSERT_EQ(Load(t_good, 8100, t_paragraph), kZVIOStatusNormal);
        EXPECT_EQ(t_paragraph.GetLeftIndent(), 10);
        EXPECT_EQ(Save(t_paragraph, 8100), t_good);
        ZVParagraph t_plain;
        ASSERT_EQ(Load(t_plain_good, 7000, t_plain), kZVIOStatusNormal);
        EXPECT_EQ(RunCount(t_plain.GetRuns()), 3u);
        EXPECT_EQ(Save(t_plain, 7000), t_plain_good);
    }
    uint32_t t_seed = 12345;
    auto t_next = [&t_seed]() {
        t_seed = t_seed * 1103515245u + 12345u;
        return t_seed >> 16;
    };
    uint32_t t_accepted = 0, t_plain_accepted = 0;
    // One slab for every copy, as one field's paragraphs share one: what it kept of the records before
    // must not change how a damaged one reads.
    ZVBlockSlab t_slab;
    for (int i = 0; i < 4000; i++)
    {
        bool t_plain = i % 2 == 1;
        uint32_t t_version = t_plain ? 7000 : 8100;
        Bytes t_bytes = t_plain ? t_plain_good : t_good;
        for (int k = 0, n = 1 + int(t_next() % 3); k < n; k++)
            t_bytes[1 + t_next() % (t_bytes.size() - 1)] = uint8_t(t_next());
        if (t_next() % 4 == 0)
            t_bytes.resize(1 + t_next() % t_bytes.size());
        ZVParagraph t_paragraph;
        ZVIOStatus t_status = Load(t_bytes, t_version, t_paragraph);
        ZVParagraph *t_made = nullptr;
        ZVIOStatus t_made_status = CreateWithSlab(t_bytes, t_version, t_made, t_slab);
        ASSERT_EQ(t_made_status == kZVIOStatusNormal, t_status == kZVIOStatusNormal) << "damaged copy " << i;
        if (t_made != nullptr)
        {
            EXPECT_EQ(Save(*t_made, t_version), Save(t_paragraph, t_version)) << "damaged copy " << i;
            EXPECT_EQ(Utf8(t_made->GetText()), Utf8(t_paragraph.GetText())) << "damaged copy " << i;
            delete t_made;
        }
        if (t_status != kZVIOStatusNormal)
            continue;
        (t_plain ? t_plain_accepted : t_accepted)++;
        int32_t t_expected = 0;
        ZVBlock *t_run = t_paragraph.GetRuns();
        do
        {
            ASSERT_EQ(t_run->GetStart(), t_expected);
            ASSERT_GE(t_run->GetSize(), 0);
            t_expected = t_run->GetEnd();
            t_run = t_run->NextRun();
        } while (t_run != t_paragraph.GetRuns());
        ASSERT_EQ(uint32_t(t_expected), t_paragraph.GetLength());
    }
    // Some damage (a colour byte, a stop value) leaves a readable record.
    EXPECT_GT(t_accepted, 0u);
    EXPECT_GT(t_plain_accepted, 0u);
}

TEST_F(ParagraphRecordTest, OldFormatsWriteTextThatFitsTheNativeSetAsNativeBytes)
{
    // Held as UTF-16 in memory, but every character has a native byte: the old form stores those bytes.
    const unichar_t kChars[] = {'a', 0x20AC};
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVStringCreateWithChars(kChars, 2, t_text.Out()));
    ZVParagraph t_paragraph;
    ASSERT_TRUE(t_paragraph.SetText(t_text.Get()));
    Bytes t_expected = {0x0C, 0x00, 0x03, 'a', 0x80, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02};
    EXPECT_EQ(Save(t_paragraph, 2400), t_expected);
    ZVParagraph t_loaded;
    ASSERT_EQ(Load(t_expected, 2400, t_loaded), kZVIOStatusNormal);
    EXPECT_EQ(ZVStringGetCharAtIndex(t_loaded.GetText(), 1), 0x20AC);
}
} // namespace

// A run read with attributes keeps its record in its own block: through edits that take every attribute
// away, give new ones and split it, it saves as a copy of it does (copies keep their records apart), and
// both go without leaks or stray frees.
TEST_F(ParagraphRecordTest, ARunReadWithItsAttributesInOneBlockEditsAsAnyRun)
{
    const Bytes kRecord = {0x0C, 0x00, 0x02, 'h',  'i',  0x0D, 0x20, 0x20, 0x40, 0x08, 0x00, 0x01, 0xFF, 0xFF, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x01, 'u',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04};
    ZVParagraph t_loaded;
    ASSERT_EQ(Load(kRecord, 8100, t_loaded), kZVIOStatusNormal);
    ZVParagraph t_copied(t_loaded);
    const ZVColor kGreen = {0, 0xFFFF, 0};
    struct Step
    {
        const char *what;
        void (*edit)(ZVBlock *p_run, const ZVColor &p_green);
    };
    const Step kSteps[] = {
        {"colour taken away", [](ZVBlock *r, const ZVColor &) { r->SetTextColor(nullptr), r->CompactAttributes(); }},
        {"every attribute taken away",
         [](ZVBlock *r, const ZVColor &) {
             r->SetLinkText(nullptr), r->SetTextFontName(nullptr), r->SetTextSize(nullptr), r->SetTextStyle(0);
             r->CompactAttributes();
         }},
        {"new attributes",
         [](ZVBlock *r, const ZVColor &p_green) {
             r->SetBackColor(&p_green), r->SetMetadata(ZVSTR("note")), r->SetLinkText(ZVSTR("v"));
         }},
        {"split", [](ZVBlock *r, const ZVColor &) { ASSERT_NE(r->SplitAt(1), nullptr); }},
        {"first half cleared", [](ZVBlock *r, const ZVColor &) { r->ClearAttributes(); }},
        {"colour again", [](ZVBlock *r, const ZVColor &p_green) { r->SetTextColor(&p_green); }},
    };
    for (const Step &t_step : kSteps)
    {
        t_step.edit(t_loaded.GetRuns(), kGreen);
        t_step.edit(t_copied.GetRuns(), kGreen);
        EXPECT_EQ(Save(t_loaded, 8100), Save(t_copied, 8100)) << t_step.what;
    }
    const ZVColor *t_colour = nullptr;
    ASSERT_TRUE(t_loaded.GetRuns()->GetTextColor(t_colour));
    EXPECT_EQ(t_colour->green, 0xFFFF);
    EXPECT_FALSE(t_loaded.GetRuns()->GetBackColor(t_colour));
    EXPECT_EQ(t_loaded.GetRuns()->GetLinkText(), nullptr);
}

namespace
{
// A stream over bytes that lends its read window a piece at a time (0: never), as a file reader's buffer
// does, so that records lie across the window's end at every place.
struct PieceState
{
    const uint8_t *bytes;
    size_t length;
    size_t piece;
    size_t position; // while no window is lent
};

PieceState &Pieces(ZVStreamRef p_stream)
{
    return *static_cast<PieceState *>(ZVStreamGetExtraBytesPtr(p_stream));
}

size_t PiecePosition(ZVStreamRef p_stream)
{
    PieceState &t_state = Pieces(p_stream);
    return t_state.piece == 0 ? t_state.position : size_t(ZVStreamGetReadWindow(p_stream) - t_state.bytes);
}

bool PieceMoveTo(ZVStreamRef p_stream, uint64_t p_position)
{
    PieceState &t_state = Pieces(p_stream);
    if (p_position > t_state.length)
        return false;
    t_state.position = size_t(p_position);
    if (t_state.piece != 0)
        ZVStreamSetReadWindow(p_stream, t_state.bytes + p_position,
                              t_state.bytes + std::min(t_state.length, size_t(p_position) + t_state.piece));
    return true;
}

bool PieceRead(ZVStreamRef p_stream, void *r_buffer, size_t p_count)
{
    PieceState &t_state = Pieces(p_stream);
    size_t t_position = PiecePosition(p_stream);
    if (p_count > t_state.length - t_position)
        return false;
    memcpy(r_buffer, t_state.bytes + t_position, p_count);
    return PieceMoveTo(p_stream, t_position + p_count);
}

bool PieceAvailable(ZVStreamRef p_stream, size_t &r_count)
{
    r_count = Pieces(p_stream).length - PiecePosition(p_stream);
    return true;
}

bool PieceTell(ZVStreamRef p_stream, uint64_t &r_position)
{
    r_position = PiecePosition(p_stream);
    return true;
}

bool PieceSkip(ZVStreamRef p_stream, size_t p_count)
{
    return PieceMoveTo(p_stream, PiecePosition(p_stream) + p_count);
}

const ZVStreamCallbacks kPieceStream = {nullptr,   nullptr, PieceAvailable, PieceRead, nullptr,    nullptr,
                                        PieceSkip, nullptr, nullptr,        PieceTell, PieceMoveTo};

// A stream giving the bytes p_piece at a time.
void StreamInPieces(const Bytes &p_bytes, size_t p_piece, ZVAutoRelease<ZVStreamRef> &r_stream)
{
    EXPECT_TRUE(ZVStreamCreate(&kPieceStream, sizeof(PieceState), r_stream.Out()));
    Pieces(r_stream.Get()) = {p_bytes.data(), p_bytes.size(), p_piece, 0};
    PieceMoveTo(r_stream.Get(), 0);
}

// A field's paragraphs read from that stream in one walk, with a slab of their own.
ZVIOStatus LoadFieldInPieces(ZVStreamRef p_stream, uint32_t p_version, ZVParagraph *&r_read)
{
    ZVBlockSlab t_slab;
    return ZVParagraph::LoadFieldParagraphs(nullptr, p_stream, p_version, t_slab, r_read);
}

// Deletes every paragraph of the ring.
void DeleteRing(ZVParagraph *&x_ring)
{
    while (x_ring != nullptr)
    {
        ZVParagraph *t_first = x_ring;
        t_first->RemoveFrom(x_ring);
        delete t_first;
    }
}

// A stream giving the bytes p_piece at a time, read past the paragraph's tag: whether the tag says it has
// attributes.
bool OpenInPieces(const Bytes &p_bytes, size_t p_piece, ZVAutoRelease<ZVStreamRef> &r_stream)
{
    StreamInPieces(p_bytes, p_piece, r_stream);
    uint8_t t_tag = 0;
    EXPECT_EQ(ZVIOReadUInt8(r_stream.Get(), t_tag), kZVIOStatusNormal);
    return t_tag == kZVParagraphTagWithAttributes;
}

ZVIOStatus LoadInPieces(const Bytes &p_bytes, size_t p_piece, uint32_t p_version, ZVParagraph &x_paragraph)
{
    ZVAutoRelease<ZVStreamRef> t_stream;
    bool t_with_attributes = OpenInPieces(p_bytes, p_piece, t_stream);
    return x_paragraph.Load(t_stream.Get(), p_version, t_with_attributes);
}

// The same bytes made into a new paragraph as the card content's reader makes it.
ZVIOStatus CreateInPieces(const Bytes &p_bytes, size_t p_piece, uint32_t p_version, ZVParagraph *&r_paragraph,
                          ZVBlockSlab *x_slab = nullptr)
{
    ZVAutoRelease<ZVStreamRef> t_stream;
    bool t_with_attributes = OpenInPieces(p_bytes, p_piece, t_stream);
    return ZVParagraph::CreateFromRecord(nullptr, t_stream.Get(), p_version, t_with_attributes, r_paragraph, x_slab);
}

// Each run's range and flags, and the paragraph's record, as one text to compare.
std::string Described(ZVParagraph &p_paragraph, const Bytes &p_saved)
{
    std::string t_text;
    ZVBlock *t_run = p_paragraph.GetRuns();
    do
    {
        t_text += std::to_string(t_run->GetStart()) + "+" + std::to_string(t_run->GetSize()) + " " +
                  std::to_string(t_run->GetFlags()) + "; ";
        t_run = t_run->NextRun();
    } while (t_run != p_paragraph.GetRuns());
    for (uint8_t t_byte : p_saved)
        t_text += std::to_string(t_byte) + ",";
    return t_text;
}
} // namespace

// Paragraphs and runs read from the bytes where they lie come out as the record reader makes them through
// the stream, in every format that has them, wherever the window ends, for every kind of value a run record
// holds, texts of every length form, and records that only the stream reader takes (the legacy colour name).
TEST_F(ParagraphRecordTest, RunsReadInPlaceAreTheRunsTheStreamReaderMakes)
{
    const ZVColor kRed = {0xFFFF, 0, 0};
    const ZVColor kBlue = {0, 0, 0xFFFF};
    ZVParagraph t_styled;
    ASSERT_TRUE(t_styled.SetText(kZVEmptyString));
    ZVAutoRelease<ZVStringRef> t_courier(Str("Courier"));
    const char *kPieces[] = {"plain ", "own font ", "red link ", "blue shifted ", "noted ", "x", "again "};
    std::vector<ZVBlock *> t_runs;
    for (const char *t_piece : kPieces)
    {
        ZVAutoRelease<ZVStringRef> t_text(Str(t_piece));
        t_runs.push_back(t_styled.AppendRun(t_text.Get()));
        ASSERT_NE(t_runs.back(), nullptr);
    }
    uint16_t t_size = 10;
    ASSERT_TRUE(t_runs[1]->SetTextFont(t_courier.Get()) && t_runs[1]->SetTextSize(&t_size) &&
                t_runs[1]->SetTextStyle(0x55));
    ASSERT_TRUE(t_runs[2]->SetTextColor(&kRed) && t_runs[2]->SetLinkText(ZVSTR("http://example.com/")));
    ASSERT_TRUE(t_runs[3]->SetBackColor(&kBlue) && t_runs[3]->SetTextShift(-3));
    ASSERT_TRUE(t_runs[4]->SetMetadata(ZVSTR("a note")) && t_runs[4]->SetLinkText(ZVSTR("http://example.com/")));
    ASSERT_TRUE(t_runs[5]->SetImageSource(ZVSTR("picture")));
    ASSERT_TRUE(t_runs[6]->SetTextColor(&kRed) && t_runs[6]->SetTextStyle(0x01));
    // The table holds every run's font, as the writer's table builder makes it.
    uint16_t t_index;
    ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME("Helvetica"), 14, 0x01, true, t_index));

    struct Case
    {
        const char *what;
        uint32_t version;
        Bytes record;
    };
    // Texts of every length form: UTF-8, long enough for the four-byte length, and empty.
    ZVParagraph t_unicode, t_long, t_empty;
    ZVAutoRelease<ZVStringRef> t_unicode_text(Str("na\xC3\xAFve \xE4\xB8\xAD\xE6\x96\x87"));
    ZVAutoRelease<ZVStringRef> t_long_text(Str(std::string(40000, 'L').c_str()));
    ASSERT_TRUE(t_unicode.SetText(t_unicode_text.Get()) && t_long.SetText(t_long_text.Get()));
    ASSERT_TRUE(t_unicode.GetRuns()->SplitAt(3) != nullptr && t_unicode.GetRuns()->SetTextColor(&kRed));
    std::vector<Case> t_cases = {{"styled, 8100", 8100, Save(t_styled, 8100)},
                                 {"styled, 7000", 7000, Save(t_styled, 7000)},
                                 {"unicode text", 8100, Save(t_unicode, 8100)},
                                 {"long text", 8100, Save(t_long, 8100)},
                                 {"empty text", 8100, Save(t_empty, 8100)},
                                 // A red run whose record also names its colour (flag 0x40000), then a plain run.
                                 {"legacy colour name", 8100,
                                  {0x0C, 0x00, 0x02, 'a', 'b', 0x0D, 0x27, 0x04, 0x40, 0x08, 0x00, 0x00, 0xFF, 0xFF,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 'r', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x02, 0x0D, 0x27, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
                                   0x00, 0x00, 0x02}}};
    for (const Case &t_case : t_cases)
    {
        ZVParagraph t_through_stream;
        ASSERT_EQ(LoadInPieces(t_case.record, 0, t_case.version, t_through_stream), kZVIOStatusNormal)
            << t_case.what;
        Bytes t_saved = Save(t_through_stream, t_case.version);
        if (std::string(t_case.what) != "legacy colour name")
            EXPECT_EQ(t_saved, t_case.record) << t_case.what;
        std::string t_expected = Described(t_through_stream, t_saved);
        std::vector<size_t> t_pieces = {0, 1, 2, 3, 4, 4095, t_case.record.size()};
        for (size_t t_piece = 5; t_case.record.size() < 1000 && t_piece < t_case.record.size(); t_piece++)
            t_pieces.push_back(t_piece);
        // One slab for every reading of the case, as one field's paragraphs share one: records like those
        // read before are read from what it kept of them.
        ZVBlockSlab t_slab;
        for (size_t t_piece : t_pieces)
        {
            ZVParagraph t_in_place;
            ASSERT_EQ(LoadInPieces(t_case.record, t_piece, t_case.version, t_in_place), kZVIOStatusNormal)
                << t_case.what << ", window of " << t_piece;
            EXPECT_EQ(Described(t_in_place, Save(t_in_place, t_case.version)), t_expected)
                << t_case.what << ", window of " << t_piece;
            ZVParagraph *t_made = nullptr;
            ASSERT_EQ(CreateInPieces(t_case.record, t_piece, t_case.version, t_made), kZVIOStatusNormal)
                << t_case.what << ", made, window of " << t_piece;
            EXPECT_EQ(Utf8(t_made->GetText()), Utf8(t_through_stream.GetText())) << t_case.what;
            EXPECT_EQ(Described(*t_made, Save(*t_made, t_case.version)), t_expected)
                << t_case.what << ", made, window of " << t_piece;
            delete t_made;
            ASSERT_EQ(CreateInPieces(t_case.record, t_piece, t_case.version, t_made, &t_slab), kZVIOStatusNormal)
                << t_case.what << ", made with a slab, window of " << t_piece;
            EXPECT_EQ(Utf8(t_made->GetText()), Utf8(t_through_stream.GetText())) << t_case.what;
            EXPECT_EQ(Described(*t_made, Save(*t_made, t_case.version)), t_expected)
                << t_case.what << ", made with a slab, window of " << t_piece;
            delete t_made;
        }
    }
    // The link text is one interned value, however it was read.
    ZVParagraph t_loaded;
    ASSERT_EQ(Load(t_cases[0].record, 8100, t_loaded), kZVIOStatusNormal);
    ZVBlock *t_red = t_loaded.GetRuns()->NextRun()->NextRun();
    EXPECT_EQ(t_red->GetLinkText(), t_red->NextRun()->NextRun()->GetLinkText());
    EXPECT_EQ(Utf8(t_red->NextRun()->NextRun()->GetMetadata()), "a note");
}

// A field's links repeat, and its reader keeps the texts it met: read again and again with one slab, each
// run's link is the one interned value of its own text, however many other links share its slot.
TEST_F(ParagraphRecordTest, LinksReadWithOneSlabAreEachTheirOwnInternedText)
{
    ZVParagraph t_styled;
    ASSERT_TRUE(t_styled.SetText(kZVEmptyString));
    std::vector<std::string> t_links;
    for (int i = 0; i < 70; i++)
    {
        ZVAutoRelease<ZVStringRef> t_text(Str("linked "));
        ZVBlock *t_run = t_styled.AppendRun(t_text.Get());
        ASSERT_NE(t_run, nullptr);
        // Some of the same length, some longer than the memo keeps.
        t_links.push_back(i % 10 == 9 ? "http://example.com/" + std::string(40, 'x') + std::to_string(i)
                                      : "http://example.com/" + std::to_string(i % 35));
        ZVAutoRelease<ZVStringRef> t_link(Str(t_links.back().c_str()));
        ASSERT_TRUE(t_run->SetLinkText(t_link.Get()));
    }
    Bytes t_record = Save(t_styled, 7000);
    ZVBlockSlab t_slab;
    for (int t_pass = 0; t_pass < 3; t_pass++)
    {
        ZVParagraph *t_made = nullptr;
        ASSERT_EQ(CreateWithSlab(t_record, 7000, t_made, t_slab), kZVIOStatusNormal);
        ZVBlock *t_run = t_made->GetRuns();
        for (const std::string &t_link : t_links)
        {
            ZVStringRef t_interned = nullptr;
            ASSERT_TRUE(ZVIOInternStringBytes(reinterpret_cast<const uint8_t *>(t_link.data()),
                                              uint32_t(t_link.size()), t_interned));
            EXPECT_EQ(t_run->GetLinkText(), t_interned) << t_link << ", pass " << t_pass;
            ZVValueRelease(t_interned);
            t_run = t_run->NextRun();
        }
        EXPECT_EQ(Save(*t_made, 7000), t_record);
        delete t_made;
    }
}

// Runs read together share a block, given back only with the last of them (and the paragraph read with
// them, when they are all its runs): each run deleted alone (merged away, split off, moved to another ring
// that outlives its paragraph) stays whole until it goes itself, the paragraph likewise, and the block goes
// with the last (no leak).
TEST_F(ParagraphRecordTest, RunsReadTogetherLiveAndGoOneByOne)
{
    const ZVColor kRed = {0xFFFF, 0, 0};
    struct Case
    {
        const char *what;
        int runs;
    };
    // Forty runs are more than are read at once; four are read with their paragraph.
    for (Case t_case : {Case{"forty runs", 40}, Case{"four runs", 4}})
    {
        // Alternately plain and red, each two characters.
        ZVParagraph t_styled;
        ASSERT_TRUE(t_styled.SetText(kZVEmptyString));
        for (int i = 0; i < t_case.runs; i++)
        {
            ZVAutoRelease<ZVStringRef> t_text(Str("ab"));
            ZVBlock *t_run = t_styled.AppendRun(t_text.Get());
            ASSERT_NE(t_run, nullptr);
            if (i % 2 == 1)
                ASSERT_TRUE(t_run->SetTextColor(&kRed) && t_run->SetLinkText(ZVSTR("u")));
        }
        Bytes t_record = Save(t_styled, 8100);
        // The byte after the record ends the runs, as the next paragraph's tag does.
        t_record.push_back(kZVParagraphTag);

        ZVAutoRelease<ZVStreamRef> t_stream;
        ASSERT_TRUE(ZVMemoryInputStreamCreate(t_record.data(), t_record.size(), t_stream.Out()));
        uint8_t t_tag = 0;
        ASSERT_EQ(ZVIOReadUInt8(t_stream.Get(), t_tag), kZVIOStatusNormal);
        ZVParagraph *t_first = nullptr;
        ASSERT_EQ(ZVParagraph::CreateFromRecord(nullptr, t_stream.Get(), 8100, false, t_first), kZVIOStatusNormal)
            << t_case.what;
        ASSERT_EQ(RunCount(t_first->GetRuns()), uint32_t(t_case.runs)) << t_case.what;
        EXPECT_EQ(Save(*t_first, 8100), Save(t_styled, 8100)) << t_case.what;
        // A red run taken out into a ring of its own, then its paragraph deleted with every other run.
        ZVBlock *t_moved = t_first->GetRuns()->NextRun()->NextRun()->NextRun();
        ZVListNode *t_ring = t_moved;
        t_moved->RemoveFrom(t_ring);
        // Runs merged away and split in the paragraph before it goes.
        ZVBlock *t_run = t_first->GetRuns();
        for (int i = 0; i < t_case.runs / 4; i++, t_run = t_run->NextRun())
            t_run->ClearAttributes();
        t_first->MergeRuns();
        ASSERT_NE(t_first->GetRuns()->SplitAt(1), nullptr);
        delete t_first;

        t_moved->SetParagraph(nullptr);
        const ZVColor *t_colour = nullptr;
        ASSERT_TRUE(t_moved->GetTextColor(t_colour)) << t_case.what;
        EXPECT_EQ(t_colour->red, 0xFFFF);
        EXPECT_EQ(Utf8(t_moved->GetLinkText()), "u");
#if defined(__SANITIZE_ADDRESS__)
        // What was deleted while its block lives is marked so, as freed memory is.
        EXPECT_TRUE(__asan_address_is_poisoned(t_first)) << t_case.what;
        EXPECT_FALSE(__asan_address_is_poisoned(t_moved)) << t_case.what;
#endif
        ZVBlock *t_copy = new ZVBlock(*t_moved);
        delete t_moved;
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_TRUE(__asan_address_is_poisoned(t_moved)) << t_case.what;
#endif
        EXPECT_EQ(Utf8(t_copy->GetLinkText()), "u");
        delete t_copy;
    }
}

// The paragraphs of a field read with one slab lie one after another in its blocks, each just past the runs
// of the one before (a long one's runs read in several groups), over as many blocks as they need; whatever
// order they and their runs go in (a run moved out outliving them all, the slab gone before them), each
// block goes with its last member (no leak, no second free), and the room never carved is marked unused.
TEST_F(ParagraphRecordTest, ParagraphsReadWithOneSlabShareItsBlocks)
{
    const ZVColor kRed = {0xFFFF, 0, 0};
    struct Case
    {
        const char *what;
        uint32_t repeats;
        uint32_t paragraphs;
        uint32_t adjacent;
    };
    // Three runs, and forty-one (more than are read at once), in more paragraphs than one block holds.
    for (Case t_case : {Case{"three runs", 1, 120, 110}, Case{"forty-one runs", 20, 30, 15}})
    {
        // Red links between plain runs: the last run of each paragraph has no attribute room after it.
        ZVParagraph t_styled;
        ASSERT_TRUE(t_styled.SetText(kZVEmptyString));
        for (uint32_t i = 0; i <= t_case.repeats; i++)
        {
            ZVAutoRelease<ZVStringRef> t_plain(Str("plain ")), t_linked(Str("linked "));
            ASSERT_NE(t_styled.AppendRun(t_plain.Get()), nullptr);
            if (i == t_case.repeats)
                break;
            ZVBlock *t_run = t_styled.AppendRun(t_linked.Get());
            ASSERT_TRUE(t_run != nullptr && t_run->SetTextColor(&kRed) && t_run->SetLinkText(ZVSTR("u")));
        }
        Bytes t_one = Save(t_styled, 8100);
        Bytes t_record;
        for (uint32_t i = 0; i < t_case.paragraphs; i++)
            t_record.insert(t_record.end(), t_one.begin(), t_one.end());
        t_record.push_back(0);

        ZVAutoRelease<ZVStreamRef> t_stream;
        ASSERT_TRUE(ZVMemoryInputStreamCreate(t_record.data(), t_record.size(), t_stream.Out()));
        std::vector<ZVParagraph *> t_read;
        {
            ZVBlockSlab t_slab;
            for (uint32_t i = 0; i < t_case.paragraphs; i++)
            {
                uint8_t t_tag = 0;
                ASSERT_EQ(ZVIOReadUInt8(t_stream.Get(), t_tag), kZVIOStatusNormal);
                ZVParagraph *t_paragraph = nullptr;
                ASSERT_EQ(ZVParagraph::CreateFromRecord(nullptr, t_stream.Get(), 8100, false, t_paragraph, &t_slab),
                          kZVIOStatusNormal)
                    << t_case.what;
                t_read.push_back(t_paragraph);
            }
        }
        uint32_t t_adjacent = 0, t_runs_follow = 0;
        for (uint32_t i = 0; i < t_case.paragraphs; i++)
        {
            EXPECT_EQ(Save(*t_read[i], 8100), t_one) << t_case.what << ", paragraph " << i;
            const char *t_paragraph = reinterpret_cast<const char *>(t_read[i]);
            const char *t_last_run = reinterpret_cast<const char *>(t_read[i]->GetRuns()->PrevRun());
            // The next paragraph's text comes between, with what names its place before it.
            const char *t_next_text =
                i + 1 < t_case.paragraphs ? ZVStringGetNativeCharPtr(t_read[i + 1]->GetText()) : nullptr;
            size_t t_text_bytes =
                i + 1 < t_case.paragraphs ? (ZVBlockSlab::kTextPrefix + t_read[i + 1]->GetLength() + 1 + 7) & ~7 : 0;
            if (i + 1 < t_case.paragraphs && t_next_text == t_last_run + sizeof(ZVBlock) + ZVBlockSlab::kTextPrefix &&
                reinterpret_cast<const char *>(t_read[i + 1]) == t_last_run + sizeof(ZVBlock) + t_text_bytes)
                t_adjacent += 1;
            if (reinterpret_cast<const char *>(t_read[i]->GetRuns()) == t_paragraph + sizeof(ZVParagraph))
                t_runs_follow += 1;
        }
        // Every paragraph but the first of each block follows the one before it and its text, and its runs
        // follow it. A short paragraph is carved whole with its runs, so each new block shows as one that
        // does not.
        EXPECT_GE(t_adjacent, t_case.adjacent) << t_case.what;
        EXPECT_GE(t_runs_follow, t_case.adjacent) << t_case.what;
        if (t_case.repeats == 1)
            EXPECT_LT(t_adjacent, t_case.paragraphs - 1) << t_case.what;
#if defined(__SANITIZE_ADDRESS__)
        const char *t_end = reinterpret_cast<const char *>(t_read.back()->GetRuns()->PrevRun()) + sizeof(ZVBlock);
        EXPECT_TRUE(__asan_address_is_poisoned(t_end)) << t_case.what;
#endif

        // The first paragraph's red run taken out into a ring of its own; then every other paragraph, the
        // last ones first, and the first one last but for that run.
        ZVBlock *t_moved = t_read[0]->GetRuns()->NextRun();
        ZVListNode *t_ring = t_moved;
        t_moved->RemoveFrom(t_ring);
        for (uint32_t i = t_case.paragraphs; i-- > 1;)
            delete t_read[i];
        delete t_read[0];
        t_moved->SetParagraph(nullptr);
        EXPECT_EQ(Utf8(t_moved->GetLinkText()), "u");
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_TRUE(__asan_address_is_poisoned(t_read[0])) << t_case.what;
        EXPECT_FALSE(__asan_address_is_poisoned(t_moved)) << t_case.what;
#endif
        delete t_moved;
    }
}

// A slab's blocks, once freed, are kept for the next slab, which carves the same pieces from the same blocks,
// the blocks of each size the last freed first; before the engine sleeps they go back to the allocator.
TEST_F(ParagraphRecordTest, ASlabsFreedBlocksAreCarvedAgainByTheNextSlabUntilTheyAreGivenBack)
{
    ZVBlockSlabGiveBackKept();
    // Pieces of 200 bytes, each a member of its block until all are read: blocks of 256, 512, ... up to the
    // largest, then more of the largest. The members go, in the order they were carved, once the slab has.
    auto t_carve = [](std::vector<char *> &r_blocks) {
        std::vector<char *> t_members;
        {
            ZVBlockSlab t_slab;
            for (int i = 0; i < 200; i++)
            {
                char *t_block = nullptr;
                size_t t_at = 0;
                ASSERT_TRUE(t_slab.Carve(200, t_block, t_at));
                memset(t_block + t_at, 0x5A, 200);
                ZVBlockGroupRetain(t_block);
                t_members.push_back(t_block);
                if (r_blocks.empty() || r_blocks.back() != t_block)
                    r_blocks.push_back(t_block);
            }
        }
        for (char *t_block : t_members)
            ZVBlockGroupRelease(t_block);
    };
    std::vector<char *> t_first, t_second, t_third;
    t_carve(t_first);
    ASSERT_GE(t_first.size(), 8u);
    size_t t_kept = ZVBlockSlabGetKeptBytes();
    EXPECT_GE(t_kept, (t_first.size() - 5) * ZVBlockSlab::kMostBytes);
    t_carve(t_second);
    // The five growing blocks, one of each size, are the same; the largest ones come back the last freed
    // first.
    ASSERT_EQ(t_second.size(), t_first.size());
    for (size_t i = 0; i < 5; i++)
        EXPECT_EQ(t_second[i], t_first[i]) << "block " << i;
    std::vector<char *> t_first_largest(t_first.begin() + 5, t_first.end());
    std::vector<char *> t_second_largest(t_second.begin() + 5, t_second.end());
    std::reverse(t_second_largest.begin(), t_second_largest.end());
    EXPECT_EQ(t_second_largest, t_first_largest);
    EXPECT_EQ(ZVBlockSlabGetKeptBytes(), t_kept);
    ZVBlockSlabGiveBackKept();
    EXPECT_EQ(ZVBlockSlabGetKeptBytes(), 0u);
    t_carve(t_third);
    EXPECT_EQ(ZVBlockSlabGetKeptBytes(), t_kept);
    ZVBlockSlabGiveBackKept();
}

namespace
{
// The runs of a paragraph.
uint32_t CountRuns(ZVParagraph &p_paragraph)
{
    uint32_t t_count = 0;
    ZVBlock *t_head = p_paragraph.GetRuns();
    ZVBlock *t_run = t_head;
    do
    {
        t_count += 1;
        t_run = t_run->NextRun();
    } while (t_run != t_head);
    return t_count;
}

// "abcdefgh" in runs cut at the offsets, the runs from p_styled_from on in a style of their own.
void MakeRuns(ZVParagraph &x_paragraph, std::initializer_list<int32_t> p_cuts, int32_t p_styled_from)
{
    ASSERT_TRUE(x_paragraph.SetText(ZVSTR("abcdefgh")));
    ZVBlock *t_run = x_paragraph.GetRuns();
    for (int32_t t_cut : p_cuts)
    {
        t_run = t_run->SplitAt(t_cut);
        ASSERT_NE(t_run, nullptr);
    }
    t_run = x_paragraph.GetRuns();
    do
    {
        if (t_run->GetStart() >= p_styled_from)
            ASSERT_TRUE(t_run->SetTextStyle(0x0157));
        t_run = t_run->NextRun();
    } while (t_run != x_paragraph.GetRuns());
}
} // namespace

// A save writes neighbouring runs that may merge as one run, at every format, and leaves them merged.
TEST_F(ParagraphRecordTest, ASaveWritesNeighboursThatMayMergeAsOneRunAndLeavesThemMerged)
{
    for (uint32_t t_version : {2400u, 5500u, 7000u, 8100u})
    {
        SCOPED_TRACE(t_version);
        ZVParagraph t_split, t_whole;
        MakeRuns(t_split, {2, 4, 6}, 4);
        MakeRuns(t_whole, {4}, 4);
        ASSERT_EQ(CountRuns(t_split), 4u);
        EXPECT_EQ(Save(t_split, t_version), Save(t_whole, t_version));
        EXPECT_EQ(CountRuns(t_split), 2u);
        EXPECT_TRUE(t_split.NeedsLayout());
    }
}

namespace
{
ZVBlock *NthRun(ZVParagraph &p_paragraph, uint32_t p_index)
{
    ZVBlock *t_run = p_paragraph.GetRuns();
    while (p_index-- != 0)
        t_run = t_run->NextRun();
    return t_run;
}

// Appends a run for each piece, styled by its first letter: "l" red with a link, "r" red, "b" on a red
// ground, any other plain.
void AppendRunsStyledByFirstLetter(ZVParagraph &x_paragraph, std::initializer_list<const char *> p_pieces)
{
    const ZVColor kRed = {0xFFFF, 0, 0};
    for (const char *t_piece : p_pieces)
    {
        ZVAutoRelease<ZVStringRef> t_text(Str(t_piece));
        ZVBlock *t_run = x_paragraph.AppendRun(t_text.Get());
        ASSERT_NE(t_run, nullptr);
        bool t_styled = true;
        if (t_piece[0] == 'l')
            t_styled = t_run->SetTextColor(&kRed) && t_run->SetLinkText(ZVSTR("u"));
        else if (t_piece[0] == 'r')
            t_styled = t_run->SetTextColor(&kRed);
        else if (t_piece[0] == 'b')
            t_styled = t_run->SetBackColor(&kRed);
        ASSERT_TRUE(t_styled) << t_piece;
    }
}
} // namespace

// The runs of one style that one slab reads share one attribute record, a link's runs one per text: each
// run that is then edited takes a copy of its own first, so that every other run of the style, in its
// paragraph and in the others read with it, keeps its values, while the edited paragraph saves as one read
// without sharing and edited alike. The paragraphs and the slab then go in any order (no leak).
TEST_F(ParagraphRecordTest, RunsOfOneStyleShareARecordThatAnEditOfOneLeavesToTheOthers)
{
    const ZVColor kRed = {0xFFFF, 0, 0};
    const ZVColor kBlue = {0, 0, 0xFFFF};
    // Plain, bold, red, linked, twice over, the second time to another link.
    ZVParagraph t_styled;
    ASSERT_TRUE(t_styled.SetText(kZVEmptyString));
    for (const char *t_link : {"u0", "u1"})
    {
        ZVAutoRelease<ZVStringRef> t_plain(Str("plain ")), t_bold(Str("bold ")), t_red(Str("red ")),
            t_linked(Str("linked "));
        ZVBlock *t_run = nullptr;
        ASSERT_NE(t_styled.AppendRun(t_plain.Get()), nullptr);
        ASSERT_TRUE((t_run = t_styled.AppendRun(t_bold.Get())) != nullptr && t_run->SetTextStyle(0x0855));
        ASSERT_TRUE((t_run = t_styled.AppendRun(t_red.Get())) != nullptr && t_run->SetTextColor(&kRed));
        ZVAutoRelease<ZVStringRef> t_text(Str(t_link));
        ASSERT_TRUE((t_run = t_styled.AppendRun(t_linked.Get())) != nullptr && t_run->SetLinkText(t_text.Get()));
    }
    // The fonts these runs and their edits take are in the table, as a save's table builder puts them.
    for (uint16_t t_size : {uint16_t(0), uint16_t(20)})
        for (ZVTextStyle t_style : {ZVTextStyle(0x0855), ZVTextStyle(0x0155), ZVTextStyle(0x0955), ZVTextStyle(0x55)})
        {
            uint16_t t_index;
            ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME("Helvetica"), t_size == 0 ? 14 : t_size, t_style, true, t_index));
        }
    const Bytes t_record = Save(t_styled, 8100);

    ZVBlockSlab *t_slab = new ZVBlockSlab();
    ZVParagraph *t_edited = nullptr, *t_other = nullptr;
    ASSERT_EQ(CreateWithSlab(t_record, 8100, t_edited, *t_slab), kZVIOStatusNormal);
    ASSERT_EQ(CreateWithSlab(t_record, 8100, t_other, *t_slab), kZVIOStatusNormal);
    auto t_attrs = [](ZVParagraph *p_paragraph, uint32_t p_run) {
        return NthRun(*p_paragraph, p_run)->GetAttributes();
    };
    for (uint32_t t_run : {1u, 2u, 3u})
    {
        EXPECT_EQ(t_attrs(t_edited, t_run), t_attrs(t_other, t_run)) << "run " << t_run;
        EXPECT_NE(t_attrs(t_edited, t_run), nullptr) << "run " << t_run;
    }
    EXPECT_EQ(t_attrs(t_edited, 1), t_attrs(t_edited, 5));
    EXPECT_EQ(t_attrs(t_edited, 2), t_attrs(t_edited, 6));
    EXPECT_NE(t_attrs(t_edited, 3), t_attrs(t_edited, 7));
    EXPECT_NE(t_attrs(t_edited, 1), t_attrs(t_edited, 2));

    // The reference is read without a slab, so that none of its runs shares.
    ZVParagraph t_reference;
    ASSERT_EQ(Load(t_record, 8100, t_reference), kZVIOStatusNormal);
    struct Step
    {
        const char *what;
        void (*edit)(ZVParagraph &x_paragraph, const ZVColor &p_blue);
    };
    const Step kSteps[] = {
        {"bold made italic", [](ZVParagraph &p, const ZVColor &) { NthRun(p, 1)->SetTextStyle(0x0155); }},
        {"bold style taken away",
         [](ZVParagraph &p, const ZVColor &) { NthRun(p, 5)->SetTextStyle(0), NthRun(p, 5)->CompactAttributes(); }},
        {"red made blue", [](ZVParagraph &p, const ZVColor &p_blue) { NthRun(p, 2)->SetTextColor(&p_blue); }},
        {"red taken away",
         [](ZVParagraph &p, const ZVColor &) {
             NthRun(p, 6)->SetTextColor(nullptr), NthRun(p, 6)->CompactAttributes();
         }},
        {"link changed", [](ZVParagraph &p, const ZVColor &) { NthRun(p, 3)->SetLinkText(ZVSTR("v")); }},
        {"link taken away", [](ZVParagraph &p, const ZVColor &) { NthRun(p, 7)->SetLinkText(nullptr); }},
        {"size and shift given",
         [](ZVParagraph &p, const ZVColor &) {
             uint16_t t_size = 20;
             NthRun(p, 1)->SetTextSize(&t_size), NthRun(p, 2)->SetTextShift(3);
         }},
        {"font, size and shift taken away",
         [](ZVParagraph &p, const ZVColor &) {
             NthRun(p, 1)->SetTextFontName(nullptr), NthRun(p, 1)->SetTextSize(nullptr);
             NthRun(p, 2)->SetTextShiftValue(nullptr);
         }},
        {"a style kind switched", [](ZVParagraph &p, const ZVColor &) { NthRun(p, 5)->SetStyleKind(1, true); }},
        {"split",
         [](ZVParagraph &p, const ZVColor &) {
             ASSERT_NE(NthRun(p, 3)->SplitAt(NthRun(p, 3)->GetStart() + 2), nullptr);
         }},
        {"cleared", [](ZVParagraph &p, const ZVColor &) { NthRun(p, 4)->ClearAttributes(); }},
        {"merged", [](ZVParagraph &p, const ZVColor &) { p.MergeRuns(); }},
    };
    for (const Step &t_step : kSteps)
    {
        t_step.edit(*t_edited, kBlue);
        t_step.edit(t_reference, kBlue);
        EXPECT_EQ(Save(*t_edited, 8100), Save(t_reference, 8100)) << t_step.what;
        EXPECT_EQ(Save(*t_other, 8100), t_record) << t_step.what;
    }
    EXPECT_NE(Save(*t_edited, 8100), t_record);
    delete t_edited;
    EXPECT_EQ(Save(*t_other, 8100), t_record);
    delete t_slab;
    EXPECT_EQ(Save(*t_other, 8100), t_record);
    NthRun(*t_other, 2)->SetTextColor(&kBlue);
    delete t_other;
}

// The texts of paragraphs read with one slab lie in its blocks, lent to their strings: every edit and copy of
// them works as on any text, and a copy of one outlives its paragraph and the slab (under the address
// sanitizer, a reach into a block freed too early, or a lent block freed as the string's own, is caught).
TEST_F(ParagraphRecordTest, TextsReadWithOneSlabLieInItsBlocksAndEditAsAnyText)
{
    ZVParagraph t_styled;
    ASSERT_TRUE(t_styled.SetText(kZVEmptyString));
    ASSERT_NO_FATAL_FAILURE(AppendRunsStyledByFirstLetter(t_styled, {"plain ", "linked ", "plain again"}));
    const std::string kText = "plain linked plain again";
    Bytes t_one = Save(t_styled, 7000);
    constexpr uint32_t kCount = 40;
    Bytes t_record;
    for (uint32_t i = 0; i < kCount; i++)
        t_record.insert(t_record.end(), t_one.begin(), t_one.end());
    t_record.push_back(0);

    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVMemoryInputStreamCreate(t_record.data(), t_record.size(), t_stream.Out()));
    std::vector<ZVParagraph *> t_read;
    {
        ZVBlockSlab t_slab;
        for (uint32_t i = 0; i < kCount; i++)
        {
            uint8_t t_tag = 0;
            ASSERT_EQ(ZVIOReadUInt8(t_stream.Get(), t_tag), kZVIOStatusNormal);
            ZVParagraph *t_paragraph = nullptr;
            ASSERT_EQ(ZVParagraph::CreateFromRecord(nullptr, t_stream.Get(), 7000, false, t_paragraph, &t_slab),
                      kZVIOStatusNormal);
            t_read.push_back(t_paragraph);
        }
    }
    // Each text lies just before its paragraph, unless a new block began between them (the first blocks are
    // small).
    uint32_t t_before = 0;
    for (ZVParagraph *t_paragraph : t_read)
    {
        EXPECT_EQ(Utf8(t_paragraph->GetText()), kText);
        size_t t_bytes = (kText.size() + 1 + 7) & ~size_t(7);
        if (ZVStringGetNativeCharPtr(t_paragraph->GetText()) + t_bytes == reinterpret_cast<const char *>(t_paragraph))
            t_before += 1;
    }
    EXPECT_GE(t_before, kCount - 8);

    // One card's text, as its reader links it; then edits of each kind, each on a paragraph of its own, and a
    // copy of one text kept.
    ZVParagraph *t_head = nullptr;
    for (ZVParagraph *t_paragraph : t_read)
        t_paragraph->AppendTo(t_head);
    ZVAutoRelease<ZVStringRef> t_grown(Str(" and more, past the room the text had")), t_short(Str("P"));
    ASSERT_TRUE(field_edit::InsertPlain(t_read[0], 6, t_grown.Get()));
    ASSERT_TRUE(field_edit::DeleteRange(t_read[1], 0, 6));
    ASSERT_TRUE(field_edit::InsertPlain(t_read[1], 0, t_short.Get()));
    ZVParagraph *t_split = field_edit::SplitAt(t_read[2], 13);
    ASSERT_NE(t_split, nullptr);
    ASSERT_TRUE(field_edit::JoinNext(t_read[4], false));
    t_read.erase(t_read.begin() + 5);
    ZVAutoRelease<ZVStringRef> t_copy;
    ASSERT_TRUE(t_read[6]->CopyText(t_copy.Out()));
    ZVAutoRelease<ZVStringRef> t_wide(Str("\xD0\x96"));
    ASSERT_TRUE(field_edit::InsertPlain(t_read[7], 0, t_wide.Get()));
    ASSERT_TRUE(t_read[8]->SetText(t_short.Get()));

    EXPECT_EQ(Utf8(t_read[0]->GetText()), "plain  and more, past the room the text hadlinked plain again");
    EXPECT_EQ(Utf8(t_read[1]->GetText()), "Plinked plain again");
    EXPECT_EQ(Utf8(t_read[2]->GetText()), "plain linked ");
    EXPECT_EQ(Utf8(t_split->GetText()), "plain again");
    EXPECT_EQ(Utf8(t_read[4]->GetText()), kText + kText);
    EXPECT_EQ(Utf8(t_read[7]->GetText()), "\xD0\x96" + kText);
    EXPECT_EQ(Utf8(t_read[8]->GetText()), "P");
    // The edited runs still tile their texts and save as such runs do.
    for (ZVParagraph *t_paragraph : t_read)
    {
        int32_t t_end = 0;
        ZVBlock *t_run = t_paragraph->GetRuns();
        do
        {
            EXPECT_EQ(t_run->GetStart(), t_end);
            t_end = t_run->GetEnd();
            t_run = t_run->NextRun();
        } while (t_run != t_paragraph->GetRuns());
        EXPECT_EQ(t_end, int32_t(t_paragraph->GetLength()));
    }
    EXPECT_EQ(Save(*t_read[3], 7000), t_one);

    // Every paragraph goes, the copied text's last; the copy still reads its text after.
    delete t_split;
    for (uint32_t i = uint32_t(t_read.size()); i-- > 0;)
        delete t_read[i];
    EXPECT_EQ(Utf8(t_copy.Get()), kText);
}

// Runs read after runs of the same styles (from the leading bytes the reader keeps) are checked as they are
// read: a paragraph whose runs leave a gap, stop short of its text's end or pass it fails, after one that
// reads whole.
TEST_F(ParagraphRecordTest, RunsOfKnownStylesThatDoNotTileTheirTextFail)
{
    ZVParagraph t_styled;
    ASSERT_TRUE(t_styled.SetText(kZVEmptyString));
    // Three styles, each run's own (runs of one style that follow different ones are read another way).
    ASSERT_NO_FATAL_FAILURE(AppendRunsStyledByFirstLetter(t_styled, {"plain ", "linked ", "backed again"}));
    const Bytes t_one = Save(t_styled, 7000);
    // The tag, the 16-bit length of the text, its bytes; the first run (plain) is tag, flags, font index and
    // the 16-bit start and size of its UTF-16 bytes.
    const size_t t_length = size_t(t_one[1]) << 8 | t_one[2];
    const size_t t_first_size = 3 + t_length + 1 + 4 + 2 + 2;
    ASSERT_EQ(t_one[3 + t_length], kZVBlockTag);
    ASSERT_EQ(t_one[t_first_size + 1], 12); // "plain " in UTF-16 bytes

    struct Case
    {
        const char *what;
        std::function<void(Bytes &)> damage;
    };
    const Case kCases[] = {
        {"a gap after the first run", [&](Bytes &x_record) { x_record[t_first_size + 1] = 10; }},
        {"runs that stop short of the end",
         [&](Bytes &x_record) {
             x_record.insert(x_record.begin() + 3, 'x');
             x_record[2] += 1;
         }},
        {"a last run past the end",
         [&](Bytes &x_record) {
             x_record.erase(x_record.begin() + 3);
             x_record[2] -= 1;
         }},
    };
    for (const Case &t_case : kCases)
    {
        Bytes t_damaged = t_one;
        t_case.damage(t_damaged);
        // Whole paragraphs before (which the reader learns the styles from) and after.
        Bytes t_record = t_one;
        t_record.insert(t_record.end(), t_one.begin(), t_one.end());
        t_record.insert(t_record.end(), t_damaged.begin(), t_damaged.end());
        t_record.insert(t_record.end(), t_one.begin(), t_one.end());
        t_record.push_back(0);
        ZVAutoRelease<ZVStreamRef> t_stream;
        ASSERT_TRUE(ZVMemoryInputStreamCreate(t_record.data(), t_record.size(), t_stream.Out()));
        ZVBlockSlab t_slab;
        ZVParagraph *t_whole = nullptr, *t_broken = nullptr;
        uint8_t t_tag = 0;
        for (int i = 0; i < 2; i++)
        {
            delete t_whole;
            ASSERT_EQ(ZVIOReadUInt8(t_stream.Get(), t_tag), kZVIOStatusNormal);
            ASSERT_EQ(ZVParagraph::CreateFromRecord(nullptr, t_stream.Get(), 7000, false, t_whole, &t_slab),
                      kZVIOStatusNormal)
                << t_case.what;
        }
        ASSERT_EQ(ZVIOReadUInt8(t_stream.Get(), t_tag), kZVIOStatusNormal);
        EXPECT_NE(ZVParagraph::CreateFromRecord(nullptr, t_stream.Get(), 7000, false, t_broken, &t_slab),
                  kZVIOStatusNormal)
            << t_case.what;
        EXPECT_EQ(t_broken, nullptr) << t_case.what;
        EXPECT_EQ(Save(*t_whole, 7000), t_one) << t_case.what;
        delete t_whole;
    }
}

// A field's paragraphs read in one walk over the window come out as each is read on its own, whatever lies
// between them (an empty text, a text beyond ASCII, a paragraph with attributes, runs reaching past the
// window), and the walk leaves the byte after the last unread; one whose runs do not tile fails the walk.
TEST_F(ParagraphRecordTest, AFieldsParagraphsReadInOneWalkAreThoseReadOneByOne)
{
    const ZVColor kRed = {0xFFFF, 0, 0};
    for (uint32_t t_version : {7000u, 8100u})
    {
        std::vector<Bytes> t_records;
        auto t_add = [&](const char *p_plain, uint32_t p_links, bool p_attributes) {
            ZVParagraph t_paragraph;
            ASSERT_TRUE(t_paragraph.SetText(kZVEmptyString));
            if (p_plain != nullptr)
                for (uint32_t i = 0; i <= p_links; i++)
                {
                    ZVAutoRelease<ZVStringRef> t_plain(Str(p_plain)), t_linked(Str("linked "));
                    ASSERT_NE(t_paragraph.AppendRun(t_plain.Get()), nullptr);
                    if (i == p_links)
                        break;
                    ZVBlock *t_run = t_paragraph.AppendRun(t_linked.Get());
                    ASSERT_TRUE(t_run != nullptr && t_run->SetTextColor(&kRed) && t_run->SetLinkText(ZVSTR("u")));
                }
            if (p_attributes)
                ASSERT_TRUE(t_paragraph.SetMetadata(ZVSTR("m")));
            t_records.push_back(Save(t_paragraph, t_version));
        };
        t_add("plain ", 1, false);
        t_add(nullptr, 0, false); // empty
        t_add("plain ", 1, false);
        t_add("caf\xC3\xA9 ", 1, false);
        t_add("plain ", 2, false);
        t_add("plain ", 1, true);
        t_add("plain ", 40, false);
        t_add("plain ", 1, false);
        ASSERT_EQ(t_records[5][0], kZVParagraphTagWithAttributes);
        Bytes t_field;
        for (const Bytes &t_record : t_records)
            t_field.insert(t_field.end(), t_record.begin(), t_record.end());
        const uint8_t kAfter = 11; // the next card content's tag
        t_field.push_back(kAfter);

        for (size_t t_piece : {size_t(0), size_t(1), size_t(7), size_t(29), size_t(64), size_t(300), size_t(8192)})
        {
            ZVAutoRelease<ZVStreamRef> t_stream;
            StreamInPieces(t_field, t_piece, t_stream);
            ZVParagraph *t_read = nullptr;
            ASSERT_EQ(LoadFieldInPieces(t_stream.Get(), t_version, t_read), kZVIOStatusNormal)
                << t_version << ", window of " << t_piece;
            uint8_t t_next = 0;
            EXPECT_EQ(ZVIOReadUInt8(t_stream.Get(), t_next), kZVIOStatusNormal);
            EXPECT_EQ(t_next, kAfter) << t_version << ", window of " << t_piece;
            size_t i = 0;
            for (ZVParagraph *t_paragraph = t_read; t_paragraph != nullptr && i < t_records.size(); i++)
            {
                EXPECT_EQ(Save(*t_paragraph, t_version), t_records[i])
                    << t_version << ", window of " << t_piece << ", paragraph " << i;
                t_paragraph = t_paragraph->NextParagraph();
                if (t_paragraph == t_read)
                    t_paragraph = nullptr;
            }
            EXPECT_EQ(i, t_records.size()) << t_version << ", window of " << t_piece;
            DeleteRing(t_read);
        }

        // A gap after the first run of the third paragraph: its text one byte shorter, the runs unchanged.
        Bytes t_damaged = t_field;
        size_t t_third = t_records[0].size() + t_records[1].size();
        t_damaged.erase(t_damaged.begin() + ptrdiff_t(t_third) + 3);
        t_damaged[t_third + 2] -= 1;
        for (size_t t_piece : {size_t(29), size_t(8192)})
        {
            ZVAutoRelease<ZVStreamRef> t_stream;
            StreamInPieces(t_damaged, t_piece, t_stream);
            ZVParagraph *t_read = nullptr;
            EXPECT_NE(LoadFieldInPieces(t_stream.Get(), t_version, t_read), kZVIOStatusNormal)
                << t_version << ", window of " << t_piece;
            DeleteRing(t_read);
        }
    }
}

// Paragraphs that each meet a style again (plain, red, plain) are read from the entry guessed for each
// record once the first has taught it: the boundary between paragraphs teaches nothing about what follows
// a paragraph's last run within it.
TEST_F(ParagraphRecordTest, AStyleMetAgainWithinEachParagraphIsGuessedAfterTheFirst)
{
    ZVParagraph t_styled;
    ASSERT_TRUE(t_styled.SetText(kZVEmptyString));
    ASSERT_NO_FATAL_FAILURE(AppendRunsStyledByFirstLetter(t_styled, {"plain ", "red ", "plain again"}));
    const Bytes t_one = Save(t_styled, 8100);
    ASSERT_EQ(RunCount(t_styled.GetRuns()), 3u);
    const uint32_t kParagraphs = 20;
    Bytes t_field;
    for (uint32_t i = 0; i < kParagraphs; i++)
        t_field.insert(t_field.end(), t_one.begin(), t_one.end());
    // What ends the paragraphs, and room after the last record for the guess's one bound check, as a field's
    // later records give it.
    t_field.insert(t_field.end(), 32, 0);
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVMemoryInputStreamCreate(t_field.data(), t_field.size(), t_stream.Out()));
    ZVParagraph *t_read = nullptr;
    uint32_t t_missed;
    {
        ZVBlockSlab t_slab;
        ASSERT_EQ(ZVParagraph::LoadFieldParagraphs(nullptr, t_stream.Get(), 8100, t_slab, t_read), kZVIOStatusNormal);
        t_missed = t_slab.Records().guesses_missed;
    }
    // The first paragraph's three records, each new or not yet followed by what it is followed by.
    EXPECT_EQ(t_missed, 3u);
    uint32_t t_count = 0;
    while (t_read != nullptr)
    {
        ZVParagraph *t_first = t_read;
        EXPECT_EQ(Save(*t_first, 8100), t_one) << "paragraph " << t_count;
        t_first->RemoveFrom(t_read);
        delete t_first;
        t_count += 1;
    }
    EXPECT_EQ(t_count, kParagraphs);
}

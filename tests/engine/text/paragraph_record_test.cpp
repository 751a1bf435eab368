// The paragraph and run records of stack files: records built by hand from the layouts load and save back
// to the same bytes; damaged records fail.

#include <gtest/gtest.h>

#include "engine/stacks/logical_font_table.h"
#include "engine/objects/object_stream.h"
#include "engine/text/paragraph.h"
#include "foundation/name.h"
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
// the runs tile the text from 0 to its length.
TEST_F(ParagraphRecordTest, DamagedBytesNeverBreakTheRunInvariant)
{
    // Centred, left indent 10; one run in Courier, red, linked to "u".
    const Bytes t_good = {0x1A, 0x00, 0x02, 'h', 'i', 0x00, 0x06, 0x00, 0x09, 0x00, 0x01, 0x00, 0x0A,
                          0x0D, 0x20, 0x20, 0x40, 0x08, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x01, 'u', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04};
    {
        ZVParagraph t_paragraph;
        ASSERT_EQ(Load(t_good, 8100, t_paragraph), kZVIOStatusNormal);
        EXPECT_EQ(t_paragraph.GetLeftIndent(), 10);
        EXPECT_EQ(Save(t_paragraph, 8100), t_good);
    }
    uint32_t t_seed = 12345;
    auto t_next = [&t_seed]() {
        t_seed = t_seed * 1103515245u + 12345u;
        return t_seed >> 16;
    };
    uint32_t t_accepted = 0;
    for (int i = 0; i < 2000; i++)
    {
        Bytes t_bytes = t_good;
        for (int k = 0, n = 1 + int(t_next() % 3); k < n; k++)
            t_bytes[1 + t_next() % (t_bytes.size() - 1)] = uint8_t(t_next());
        if (t_next() % 4 == 0)
            t_bytes.resize(1 + t_next() % t_bytes.size());
        ZVParagraph t_paragraph;
        if (Load(t_bytes, 8100, t_paragraph) != kZVIOStatusNormal)
            continue;
        t_accepted++;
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

// The styled text holder: its record (the tag, then the paragraph records), ownership of what it holds.
#include <gtest/gtest.h>

#include "engine/stacks/logical_font_table.h"
#include "engine/stacks/object_pickle.h"
#include "foundation/data.h"
#include "engine/text/styled_text.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "tests/engine/text/rich_text_fixture.h"

using namespace rich_text_test;

namespace
{
constexpr uint32_t kVersion = 8100;

text_test::Bytes Saved(ZVStyledText &p_holder)
{
    return text_test::Written([&](ZVStreamRef s) { return p_holder.Save(s, kVersion); });
}

TEST(StyledTextTest, AnEmptyHolderIsItsTagAloneAndLoadsBackLeavingTheNextTag)
{
    ZVStyledText t_holder;
    text_test::Bytes t_bytes = Saved(t_holder);
    ASSERT_EQ(t_bytes, text_test::Bytes{25});
    // After the tag, a record that is no paragraph ends the list and is left to be read.
    const uint8_t t_data[] = {99, 1};
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVMemoryInputStreamCreate(t_data, sizeof(t_data), t_stream.Out()));
    ZVStyledText t_loaded;
    EXPECT_EQ(t_loaded.Load(t_stream.Get(), kVersion), kZVIOStatusNormal);
    EXPECT_EQ(t_loaded.GetParagraphs(), nullptr);
    uint8_t t_next = 0;
    ASSERT_TRUE(ZVStreamRead(t_stream.Get(), &t_next, 1));
    EXPECT_EQ(t_next, 99);
}

TEST(StyledTextTest, ParagraphsWithAndWithoutAttributesRoundTrip)
{
    ZVStyledText t_holder;
    t_holder.SetParagraphs(FromHTML("<p align=\"center\"><b>bold</b> text</p>\n<p>plain</p>"));
    // Run records name their fonts through the table the saver builds first.
    ZVLogicalFontTableClear();
    ZVParagraph *t_paragraph = t_holder.GetParagraphs();
    do
    {
        ZVBlock *t_run = t_paragraph->GetRuns();
        do
        {
            EXPECT_TRUE(ZVBlockAddFontToTable(t_run));
            t_run = t_run->NextRun();
        } while (t_run != t_paragraph->GetRuns());
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_holder.GetParagraphs());
    text_test::Bytes t_bytes = Saved(t_holder);
    ASSERT_GT(t_bytes.size(), 2u);
    EXPECT_EQ(t_bytes[0], 25);
    EXPECT_EQ(t_bytes[1], 26); // the first paragraph has attributes
    t_bytes.push_back(7);
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVMemoryInputStreamCreate(t_bytes.data() + 1, t_bytes.size() - 1, t_stream.Out()));
    ZVStyledText t_loaded;
    ASSERT_EQ(t_loaded.Load(t_stream.Get(), kVersion), kZVIOStatusNormal);
    EXPECT_EQ(ToHTML(t_loaded.GetParagraphs()), ToHTML(t_holder.GetParagraphs()));
    uint8_t t_next = 0;
    ASSERT_TRUE(ZVStreamRead(t_stream.Get(), &t_next, 1));
    EXPECT_EQ(t_next, 7);
}

TEST(StyledTextTest, ATruncatedListFailsAndKeepsWhatTheHolderHad)
{
    ZVStyledText t_holder;
    t_holder.SetParagraphs(FromHTML("<p>one</p>\n<p>two</p>"));
    text_test::Bytes t_bytes = Saved(t_holder);
    t_bytes.resize(t_bytes.size() - 2);
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVMemoryInputStreamCreate(t_bytes.data() + 1, t_bytes.size() - 1, t_stream.Out()));
    ZVStyledText t_loaded;
    t_loaded.SetParagraphs(FromHTML("kept"));
    EXPECT_NE(t_loaded.Load(t_stream.Get(), kVersion), kZVIOStatusNormal);
    EXPECT_EQ(Describe(t_loaded.GetParagraphs()), "kept");
}

// A second ring given to the holder replaces the first, which the holder frees (the leak checker of the
// sanitizer build sees a lost ring).
TEST(StyledTextTest, SettingParagraphsAgainFreesTheOnesHeldAndTakingEmptiesTheHolder)
{
    ZVStyledText t_holder;
    t_holder.SetParagraphs(FromHTML("<p>first</p>\n<p>ring</p>"));
    t_holder.SetParagraphs(FromHTML("second"));
    t_holder.SetParagraphs(t_holder.GetParagraphs());
    EXPECT_EQ(Describe(t_holder.GetParagraphs()), "second");
    Ring t_taken(t_holder.TakeParagraphs(nullptr));
    EXPECT_EQ(Describe(t_taken.Get()), "second");
    EXPECT_EQ(t_taken.Get()->GetOwner(), nullptr);
    EXPECT_EQ(t_holder.GetParagraphs(), nullptr);
    EXPECT_EQ(t_holder.TakeParagraphs(nullptr), nullptr);
    EXPECT_EQ(uint32_t(t_holder.GetType()), 0u);
}
// A pickle of a holder reads back as a holder with the same paragraphs, in the newest form and in the
// three-copy form of older readers; a pickle cut short yields nothing.
TEST(StyledTextTest, APickledHolderReadsBackAsStyledText)
{
    for (bool t_legacy : {false, true})
    {
        SCOPED_TRACE(t_legacy ? "three copies" : "newest only");
        ZVStyledText t_holder;
        t_holder.SetParagraphs(FromHTML("<p align=\"right\"><i>slanted</i> and <b>bold</b></p>\n<p>second</p>"));
        ZVObjectPickle *t_pickle = ZVObjectPickleCreate(t_legacy);
        ASSERT_NE(t_pickle, nullptr);
        EXPECT_TRUE(ZVObjectPickleWrite(t_pickle, &t_holder, nullptr));
        ZVAutoRelease<ZVDataRef> t_data;
        ASSERT_TRUE(ZVObjectPickleFinish(t_pickle, t_data.Out()));
        ZVObjectPickleResult t_result;
        ASSERT_TRUE(ZVObjectPickleRead(t_data.Get(), nullptr, t_result));
        ASSERT_EQ(t_result.count, 1u);
        ZVObject *t_object = t_result.objects[0];
        ZVObjectPickleResultFree(t_result);
        ZVStyledText *t_read = static_cast<ZVStyledText *>(t_object);
        EXPECT_EQ(uint32_t(t_object->GetType()), 0u);
        EXPECT_EQ(ToHTML(t_read->GetParagraphs()), ToHTML(t_holder.GetParagraphs()));
        EXPECT_EQ(ZVParagraphListGetCount(t_read->GetParagraphs()), 2u);
        delete t_object;

        const byte_t *t_bytes = ZVDataGetBytePtr(t_data.Get());
        ZVAutoRelease<ZVDataRef> t_short;
        ASSERT_TRUE(ZVDataCreateWithBytes(t_bytes, ZVDataGetLength(t_data.Get()) - 3, t_short.Out()));
        EXPECT_FALSE(ZVObjectPickleRead(t_short.Get(), nullptr, t_result));
        EXPECT_EQ(t_result.count, 0u);
    }
}
} // namespace

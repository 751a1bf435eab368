// The paragraph attribute setters' presence rules, styled-text array keys, pixel colours and bidi levels.

#include <gtest/gtest.h>

#include "engine/objects/object_properties.h"
#include "engine/script/exec_context.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_setters.h"
#include "foundation/array.h"
#include "foundation/name.h"
#include "tests/engine/text/text_fixture.h"

using namespace text_test;

namespace
{
// Calls the paragraph setters directly on paragraphs that belong to no field or ring, then reads
// the outcome through the getters. A setter answers false when it refuses a value, and the depth
// setter also reports that through the execution context. The array test sends string values
// through one call that covers several attributes. The bidi and word tests give the paragraph its
// text first, because levels and boundaries are worked out from it.
TEST(ParagraphSettersTest, ListAttributesStartADiscList)
{
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVParagraph t_indented;
    int32_t t_first = 12;
    ASSERT_TRUE(ZVParagraphSetFirstIndentProperty(&t_indented, &t_first));
    int32_t t_list_indent = 30;
    // A list indent on a paragraph that is no list turns it into a disc list at depth 0. It also
    // takes the place of the first indent, which is why one was set beforehand: the check below
    // shows it was removed, not merely absent.
    ASSERT_TRUE(ZVParagraphSetListIndentProperty(&t_indented, &t_list_indent));
    EXPECT_EQ(t_indented.GetListStyle(), kZVListStyleDisc);
    EXPECT_EQ(t_indented.GetListDepth(), 0u);
    EXPECT_FALSE(t_indented.HasAttribute(kZVParagraphAttrFirstIndent));
    EXPECT_EQ(t_indented.GetListIndent(), 30);

    ZVParagraph t_deep;
    uint32_t t_depth = 3;
    // The property counts depths from 1 and the paragraph from 0, so 3 reads back as 2.
    ASSERT_TRUE(ZVParagraphSetListDepthProperty(t_context, &t_deep, &t_depth));
    EXPECT_EQ(t_deep.GetListStyle(), kZVListStyleDisc);
    EXPECT_EQ(t_deep.GetListDepth(), 2u);
    // Out of range: refused, the status is an error, nothing changes.
    uint32_t t_bad = 17;
    EXPECT_FALSE(ZVParagraphSetListDepthProperty(t_context, &t_deep, &t_bad));
    EXPECT_TRUE(t_context.HasError());
    EXPECT_EQ(t_deep.GetListDepth(), 2u);

    uint32_t t_zero = 0;
    // An index of 0 is accepted rather than refused, and reads back as 1.
    ASSERT_TRUE(ZVParagraphSetListIndexProperty(&t_deep, &t_zero));
    EXPECT_EQ(t_deep.GetListIndex(), 1u);
}

TEST(ParagraphSettersTest, RemovalsAndKeptEmptyValues)
{
    ZVParagraph t_paragraph;
    ASSERT_TRUE(ZVParagraphSetHiddenProperty(&t_paragraph, true));
    EXPECT_TRUE(t_paragraph.IsHidden());
    ASSERT_TRUE(ZVParagraphSetHiddenProperty(&t_paragraph, false));
    // HasAttributes is asked only after compacting, so the check tells that setting hidden to
    // false left no own value behind.
    t_paragraph.CompactAttributes();
    EXPECT_FALSE(t_paragraph.HasAttributes());
    // An empty metadata is an own value; only none removes it.
    ASSERT_TRUE(ZVParagraphSetMetadataProperty(&t_paragraph, kZVEmptyString));
    EXPECT_TRUE(t_paragraph.HasAttribute(kZVParagraphAttrMetadata));
    ASSERT_TRUE(ZVParagraphSetMetadataProperty(&t_paragraph, nullptr));
    t_paragraph.CompactAttributes();
    EXPECT_FALSE(t_paragraph.HasAttributes());
    // An empty tab alignment list is an own list: the paragraph no longer falls back.
    ASSERT_TRUE(ZVParagraphSetTabAlignProperty(&t_paragraph, nullptr, 0));
    EXPECT_TRUE(t_paragraph.HasAttribute(kZVParagraphAttrTabAlign));
    const int32_t *t_alignments;
    // Starts at 5 so that the 0 expected below can only have been written by the getter.
    uint16_t t_count = 5;
    t_paragraph.GetTabAlignments(t_alignments, t_count);
    EXPECT_EQ(t_count, 0u);
    // Importers get clamping.
    int32_t t_huge = 100000;
    ASSERT_TRUE(ZVParagraphSetNumberProperty(&t_paragraph, kZVParagraphAttrLeftIndent, &t_huge));
    // 100000 is cut to 32767, the largest signed 16-bit value, while the padding below stops at
    // 255, the largest unsigned 8-bit one. Both calls still succeed.
    EXPECT_EQ(t_paragraph.GetLeftIndent(), 32767);
    ASSERT_TRUE(ZVParagraphSetNumberProperty(&t_paragraph, kZVParagraphAttrPadding, &t_huge));
    EXPECT_EQ(t_paragraph.GetPadding(), 255u);
    int32_t t_right = 1024;
    // The number given to the setter is not the one the getter answers: 1024 reads back as 2.
    ASSERT_TRUE(ZVParagraphSetTextAlignProperty(&t_paragraph, &t_right));
    EXPECT_EQ(t_paragraph.GetTextAlign(), 2u);
}

TEST(ParagraphSettersTest, ColourByteOrders)
{
    ZVColor t_color;
    // Bytes from the high one 128, 255, 128, 0: in order 0 that is red 255, green 128, blue 0.
    ZVColorSetPixel(t_color, 0x80FF8000u, 0);
    // Each 8-bit channel is widened to 16 bits by multiplying by 257, so 255 becomes 65535 and 128
    // becomes 32896. The full range is kept at both ends.
    EXPECT_EQ(t_color.red, 65535);
    EXPECT_EQ(t_color.green, 32896);
    EXPECT_EQ(t_color.blue, 0);
    uint8_t r, g, b, a;
    // In order 3 the bytes from the high one down are blue, green, red and alpha. Four different
    // bytes make any swap of two channels visible.
    ZVColorUnpackPixel(3, 0x11223344u, r, g, b, a);
    EXPECT_EQ(b, 0x11);
    EXPECT_EQ(g, 0x22);
    EXPECT_EQ(r, 0x33);
    EXPECT_EQ(a, 0x44);
    // Order 7 yields zero in every channel. The variables still hold the nonzero bytes of the call
    // above, so this call must have written the zeros.
    ZVColorUnpackPixel(7, 0x11223344u, r, g, b, a);
    EXPECT_EQ(r | g | b | a, 0);
}

TEST(ParagraphSettersTest, StyledTextArrayKeysGoThroughTheSetters)
{
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
    // Stores each value as a string, so the setters have to parse numbers, lists and booleans. A
    // failed ASSERT in here leaves only the lambda, not the test.
    auto t_store = [&](const char *p_key, const char *p_value) {
        ZVAutoRelease<ZVStringRef> t_value(Str(p_value));
        ASSERT_TRUE(ZVArrayStoreValue(t_array.Get(), true, ZVNAME(p_key), t_value.Get()));
    };
    t_store("textAlign", "center");
    t_store("listStyle", "lower roman");
    t_store("listDepth", "2");
    t_store("tabStops", "20,50");
    t_store("hGrid", "true");
    t_store("hidden", "yes"); // not the true value
    t_store("unknownKey", "1");
    ZVParagraph t_paragraph;
    // The unknown key is skipped and does not make the call fail.
    ASSERT_TRUE(t_paragraph.SetAttributesFromArray(t_context, t_array.Get()));
    EXPECT_EQ(t_paragraph.GetTextAlign(), 1u);
    // The depth setter starts a disc list on a plain paragraph, but the style named in the array
    // wins when both keys are present.
    EXPECT_EQ(t_paragraph.GetListStyle(), kZVListStyleLowerRoman);
    EXPECT_EQ(t_paragraph.GetListDepth(), 1u);
    ASSERT_TRUE(t_paragraph.HasAttribute(kZVParagraphAttrTabStops));
    // "20,50" becomes two stops kept as they were written, so the second is 50 and not a distance
    // from the first.
    EXPECT_EQ(t_paragraph.GetAttributes()->tab_count, 2u);
    EXPECT_EQ(t_paragraph.GetAttributes()->tabs[1], 50);
    EXPECT_TRUE(t_paragraph.GetHGrid());
    EXPECT_FALSE(t_paragraph.IsHidden());

    // Replaces the valid depth stored above. One refused value makes the whole call fail, although
    // the other entries are as good as before.
    t_store("listDepth", "40");
    ZVParagraph t_refused;
    EXPECT_FALSE(t_refused.SetAttributesFromArray(t_context, t_array.Get()));
}

TEST(ParagraphBidiTest, RunsTakeTheLevelsOfTheirText)
{
    // Latin, then Hebrew (U+05D0 U+05D1), then Latin again, in a left-to-right paragraph.
    ZVAutoRelease<ZVStringRef> t_text(Str("ab \xD7\x90\xD7\x91 cd"));
    ZVParagraph t_paragraph;
    ASSERT_TRUE(t_paragraph.SetText(t_text.Get()));
    t_paragraph.SetDirection(0);
    // Needs the text and the direction to be set already. It splits the runs wherever the level
    // changes, so that each run has a single level.
    t_paragraph.ComputeBidiLevels();
    std::vector<std::tuple<int32_t, int32_t, int>> t_runs;
    ZVBlock *t_run = t_paragraph.GetRuns();
    // The runs form a ring, so the walk ends on coming back to the first one.
    do
    {
        t_runs.emplace_back(t_run->GetStart(), t_run->GetSize(), t_run->GetLevel());
        t_run = t_run->NextRun();
    } while (t_run != t_paragraph.GetRuns());
    // Offsets count characters and not UTF-8 bytes: the two Hebrew letters take four bytes but a
    // size of 2. Each space lies between opposite directions and takes the paragraph's level 0,
    // which gives 3 + 2 + 3 characters.
    std::vector<std::tuple<int32_t, int32_t, int>> t_expected = {{0, 3, 0}, {3, 2, 1}, {5, 3, 0}};
    EXPECT_EQ(t_runs, t_expected);
}

TEST(ParagraphWordTest, BoundariesOfWords)
{
    ZVAutoRelease<ZVStringRef> t_text(Str("one two"));
    ZVParagraph t_paragraph;
    ASSERT_TRUE(t_paragraph.SetText(t_text.Get()));
    // "one" spans 0 to 3 and "two" 4 to 7. Going forward stops at the end of a word, going back at
    // its start.
    EXPECT_EQ(t_paragraph.NextWordBoundary(0), 3);
    EXPECT_EQ(t_paragraph.NextWordBoundary(4), 7);
    EXPECT_EQ(t_paragraph.PreviousWordBoundary(6), 4);
    // At either end of the text the answer is the position given.
    EXPECT_EQ(t_paragraph.NextWordBoundary(7), 7);
    EXPECT_EQ(t_paragraph.PreviousWordBoundary(0), 0);
}
} // namespace

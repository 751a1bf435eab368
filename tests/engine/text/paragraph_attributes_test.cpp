// Paragraph attributes: presence rules, effective values, list numbering and labels, export form.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/text/paragraph.h"
#include "engine/script/property_type.h"
#include "engine/text/paragraph_export_style.h"
#include "tests/engine/text/text_fixture.h"

using namespace text_test;

namespace
{
// Reads the label through the returned pointer and length, not from the buffer, and copies it into
// a string before the buffer goes out of scope. The strlen check holds every label to be
// null-terminated at exactly the reported length.
std::string Label(uint32_t p_style, uint32_t p_number)
{
    char t_buffer[kZVListLabelBufferSize];
    uint32_t t_length = 0;
    const char *t_text = ZVFieldFormatListLabel(p_style, p_number, t_buffer, t_length);
    EXPECT_EQ(strlen(t_text), t_length);
    return std::string(t_text, t_length);
}

TEST(ListLabelTest, NumberedStylesFormatAsTheListSays)
{
    // Latin labels count in base 26 without a zero digit: 26 is "z", 27 is 1 * 26 + 1, so "aa", 52
    // is 1 * 26 + 26, so "az", and 53 is 2 * 26 + 1, so "BA". The largest 32-bit number takes
    // seven letters, the longest Latin label the buffer must hold. Roman 1994 is m, cm, xc, iv.
    struct
    {
        uint32_t style;
        uint32_t number;
        const char *label;
    } const kCases[] = {
        {kZVListStyleDecimal, 1, "1."},          {kZVListStyleDecimal, 4294967295u, "4294967295."},
        {kZVListStyleLowerLatin, 1, "a."},       {kZVListStyleLowerLatin, 26, "z."},
        {kZVListStyleLowerLatin, 27, "aa."},     {kZVListStyleLowerLatin, 52, "az."},
        {kZVListStyleUpperLatin, 53, "BA."},     {kZVListStyleUpperLatin, 4294967295u, "MWLQKWU."},
        {kZVListStyleLowerRoman, 1994, "mcmxciv."}, {kZVListStyleUpperRoman, 4999, "MMMM."},
        {kZVListStyleUpperRoman, 4, "IV."},
    };
    for (const auto &t_case : kCases)
        EXPECT_EQ(Label(t_case.style, t_case.number), t_case.label) << t_case.style << " " << t_case.number;
}

TEST(ListLabelTest, BulletsAreTheirCharacters)
{
    EXPECT_EQ(ZVFieldListBulletChar(kZVListStyleDisc, true), 0x2022);
    EXPECT_EQ(ZVFieldListBulletChar(kZVListStyleCircle, true), 0x25E6);
    EXPECT_EQ(ZVFieldListBulletChar(kZVListStyleSquare, true), 0x25AA);
    // With false the answer fits in one byte, where true gives a code point above 0xFF, so a
    // caller must pass the flag that suits the text it draws the bullet in.
    EXPECT_EQ(ZVFieldListBulletChar(kZVListStyleSquare, false), 0x95);
}

// A ring of paragraphs, each given (style, depth 1-based, list index or 0).
class ListNumberingTest : public ::testing::Test
{
  protected:
    // Style 0 leaves the paragraph without a list and its depth unused; index 0 sets no index.
    void Build(std::initializer_list<std::array<uint32_t, 3>> p_items)
    {
        for (const auto &t_item : p_items)
        {
            ZVParagraph *t_paragraph = new ZVParagraph();
            if (t_item[0] != 0)
            {
                // A new paragraph has no attribute record. Setting the style creates it, so this
                // has to come before the depth is written into the record's flags.
                t_paragraph->SetListStyle(t_item[0]);
                ZVParagraphAttrs *a = t_paragraph->GetMutableAttributes();
                // The depth takes four bits and is stored from 0: depth 2 is written as 1, and 16
                // is the deepest that fits. A depth of 0 would wrap round and set every bit from
                // the shift upwards.
                a->flags = (a->flags & ~(0xFu << kZVParagraphAttrListDepthShift)) |
                           ((t_item[1] - 1) << kZVParagraphAttrListDepthShift);
            }
            if (t_item[2] != 0)
                t_paragraph->SetListIndex(t_item[2]);
            // The first append turns the null head into the ring's head; later ones go in before
            // it, so the head's previous paragraph is the last one built.
            t_paragraph->AppendTo(m_head);
        }
    }
    void TearDown() override { ZVParagraphListDelete(m_head); }
    // Positions count from 1, and one past the end wraps round the ring unnoticed. The last
    // paragraph is passed along because a ring has no end of its own at which counting back could
    // stop.
    uint32_t Number(uint32_t p_index)
    {
        ZVParagraph *t_paragraph = m_head;
        for (uint32_t i = 1; i < p_index; i++)
            t_paragraph = t_paragraph->NextParagraph();
        return t_paragraph->GetListNumber(m_head->PrevParagraph());
    }
    std::string LabelOf(uint32_t p_index)
    {
        ZVParagraph *t_paragraph = m_head;
        for (uint32_t i = 1; i < p_index; i++)
            t_paragraph = t_paragraph->NextParagraph();
        char t_buffer[kZVListLabelBufferSize];
        // Left unset, so FormatListLabel has to store a length even for a paragraph without a
        // list, whose label is empty.
        uint32_t t_length;
        const char *t_text = t_paragraph->FormatListLabel(m_head->PrevParagraph(), t_buffer, t_length);
        return std::string(t_text, t_length);
    }
    ZVParagraph *m_head = nullptr;
};

TEST_F(ListNumberingTest, DeeperItemsAndSkipsDoNotInterruptTheOuterCount)
{
    // Counting back from the fifth paragraph passes the style 9 one and both deeper ones and
    // reaches the first, which makes it 2. The deeper pair counts 1, 2 by itself.
    Build({{4, 1, 0}, {4, 2, 0}, {4, 2, 0}, {9, 1, 0}, {4, 1, 0}});
    EXPECT_EQ(Number(1), 1u);
    EXPECT_EQ(Number(2), 1u);
    EXPECT_EQ(Number(3), 2u);
    EXPECT_EQ(Number(5), 2u);
    EXPECT_EQ(LabelOf(5), "2.");
}

TEST_F(ListNumberingTest, ListIndexRestartsTheCountAndOtherStylesEndIt)
{
    // The second takes its index, 10, and the third goes on from it to 11. The first and the
    // seventh have the same style and depth and are neighbours in the ring, so counting across the
    // seam would number the first wrongly.
    Build({{4, 1, 0}, {4, 1, 10}, {4, 1, 0}, {5, 1, 0}, {4, 1, 0}, {0, 1, 0}, {4, 1, 0}});
    EXPECT_EQ(Number(2), 10u);
    EXPECT_EQ(Number(3), 11u);
    EXPECT_EQ(Number(4), 1u); // a different style at the same depth
    EXPECT_EQ(Number(5), 1u);
    EXPECT_EQ(Number(7), 1u); // a paragraph without a list ends the count
    // The first paragraph does not count the last one (the ring would wrap).
    EXPECT_EQ(Number(1), 1u);
    EXPECT_EQ(LabelOf(4), "a.");
    EXPECT_EQ(LabelOf(6), "");
}

TEST(ParagraphAttributesTest, ListStyleAndIndexRules)
{
    ZVParagraph t_paragraph;
    EXPECT_FALSE(t_paragraph.HasAttributes());
    t_paragraph.SetListStyle(kZVListStyleSquare);
    EXPECT_EQ(t_paragraph.GetListStyle(), kZVListStyleSquare);
    EXPECT_EQ(t_paragraph.GetListDepth(), 0u);
    // An index above 16 bits is held at 65535; plain truncation would have given 70000 - 65536 =
    // 4464.
    t_paragraph.SetListIndex(70000);
    EXPECT_EQ(t_paragraph.GetListIndex(), 65535u);
    // Zero removes the index instead of storing it. The list style still keeps the record alive
    // here.
    t_paragraph.SetListIndex(0);
    EXPECT_FALSE(t_paragraph.HasListIndex());
    // The record goes with its last presence bit.
    t_paragraph.SetListStyle(0);
    EXPECT_FALSE(t_paragraph.HasAttributes());
}

TEST(ParagraphAttributesTest, EffectiveValuesFallBackAndGridRulesHold)
{
    ZVParagraph t_paragraph;
    ASSERT_TRUE(t_paragraph.EnsureAttributes());
    ZVParagraphAttrs *a = t_paragraph.GetMutableAttributes();
    // The bit in flags says the attribute is present, the one in switches that it is on; a switch
    // needs both.
    a->flags |= kZVParagraphAttrVGrid;
    a->switches |= kZVParagraphSwitchVGrid;
    uint16_t *t_tabs;
    // The test never frees this array: it is handed over to the record together with its count.
    ASSERT_TRUE(ZVMemoryAllocate(3 * sizeof(uint16_t), t_tabs));
    t_tabs[0] = 100, t_tabs[1] = 200, t_tabs[2] = 200;
    a->tabs = t_tabs;
    a->tab_count = 3;
    a->flags |= kZVParagraphAttrTabStops;
    // vGrid forces dontWrap; stops 100, 200, 200 with cells fix the table at 199.
    EXPECT_TRUE(t_paragraph.GetVGrid());
    EXPECT_TRUE(t_paragraph.GetDontWrap());
    // The repeated last stop ends the table there, and its last line stands one pixel before the
    // stop: 200 - 1.
    EXPECT_EQ(t_paragraph.GetFixedTableWidth(), 199);
    // A list style turns the cells off.
    t_paragraph.SetListStyle(kZVListStyleDisc);
    EXPECT_FALSE(t_paragraph.GetVGrid());
    EXPECT_EQ(t_paragraph.GetFixedTableWidth(), 0);
    // Without own stops and a field, one default stop of 64.
    ZVParagraph t_plain;
    const uint16_t *t_stops;
    uint16_t t_count;
    bool t_cells;
    t_plain.GetTabStops(t_stops, t_count, t_cells);
    ASSERT_EQ(t_count, 1u);
    EXPECT_EQ(t_stops[0], 64);
    EXPECT_FALSE(t_cells);
}

TEST(ParagraphAttributesTest, HGridNeighboursShareOneLine)
{
    ZVParagraph *t_head = nullptr;
    for (int i = 0; i < 2; i++)
    {
        ZVParagraph *t_paragraph = new ZVParagraph();
        ASSERT_TRUE(t_paragraph->EnsureAttributes());
        t_paragraph->GetMutableAttributes()->flags |= kZVParagraphAttrHGrid;
        t_paragraph->GetMutableAttributes()->switches |= kZVParagraphSwitchHGrid;
        t_paragraph->AppendTo(t_head);
    }
    ZVParagraph *t_second = t_head->NextParagraph();
    EXPECT_EQ(t_head->GetTopBorderWidth(t_head), 1);    // first paragraph: its own line
    EXPECT_EQ(t_head->GetBottomBorderWidth(t_head), 0); // shared with the next
    EXPECT_EQ(t_second->GetTopBorderWidth(t_head), 1);  // the shared line
    // The head is passed so the end of the ring can be told: the second paragraph's next is the
    // first again, and without the head its bottom line would seem shared.
    EXPECT_EQ(t_second->GetBottomBorderWidth(t_head), 1);
    ZVParagraphListDelete(t_head);
}

TEST(ParagraphAttributesTest, ExportThenImportKeepsTheAttributes)
{
    ZVParagraph t_source;
    ASSERT_TRUE(t_source.EnsureAttributes());
    ZVParagraphAttrs *a = t_source.GetMutableAttributes();
    // The alignment needs its presence bit and its value. Or-ing the value in works only because
    // the new record's alignment bits are still zero.
    a->flags |= kZVParagraphAttrTextAlign | (2u << kZVParagraphAttrTextAlignShift) | kZVParagraphAttrListIndent |
                kZVParagraphAttrHidden | kZVParagraphAttrBorderColor;
    a->switches |= kZVParagraphSwitchHidden;
    a->indent = -24;
    a->border_color = 0xFF112233;
    t_source.SetListStyle(kZVListStyleDecimal);
    ZVAutoRelease<ZVStringRef> t_meta(Str("tag"));
    ASSERT_TRUE(t_source.SetMetadata(t_meta.Get()));

    ZVFieldParagraphStyle t_style;
    t_source.ExportStyle(t_style);
    EXPECT_EQ(t_style.list_indent, 24); // exported as an absolute value
    ZVParagraph t_target;
    ASSERT_TRUE(t_target.ImportStyle(t_style));
    EXPECT_EQ(t_target.GetTextAlign(), 2u);
    EXPECT_EQ(t_target.GetListStyle(), kZVListStyleDecimal);
    // The sign does not survive the round trip: -24 went in and 24 comes back.
    EXPECT_EQ(t_target.GetListIndent(), 24);
    EXPECT_TRUE(t_target.IsHidden());
    EXPECT_EQ(Utf8(t_target.GetMetadata()), "tag");
    EXPECT_EQ(t_target.GetAttributes()->border_color, 0xFF112233u);
    // An empty record imports as no record.
    ZVFieldParagraphStyle t_none;
    // Importing replaces the record and does not merge into it, so the metadata and colour from
    // the first import go too.
    ASSERT_TRUE(t_target.ImportStyle(t_none));
    EXPECT_FALSE(t_target.HasAttributes());
}

TEST(ParagraphAttributesTest, PackedColoursUseTheHighBytes)
{
    ZVColor t_color = {0x8040, 0xFFFF, 0x0102};
    // Each 16-bit channel keeps only its high byte, 0x8040 giving 0x80 and 0x0102 giving 0x01,
    // below a top byte of 0xFF.
    EXPECT_EQ(ZVParagraphPackColor(t_color), 0xFF80FF01u);
    // Unpacking repeats the byte in both halves, so 0xFF comes back as the full 0xFFFF while
    // 0x8040 returns as 0x8080.
    ZVColor t_back = ZVParagraphUnpackColor(0xFF80FF01u);
    EXPECT_EQ(t_back.red, 0x8080);
    EXPECT_EQ(t_back.green, 0xFFFF);
    EXPECT_EQ(t_back.blue, 0x0101);
}
} // namespace

namespace
{
TEST(ParagraphBoxTest, ContentAndFrameFollowSpacingPaddingAndBorders)
{
    ZVParagraph *t_head = new ZVParagraph();
    int32_t t_above = 4, t_below = 6, t_left = 10, t_border = 2, t_padding = 3;
    ZVParagraph &p = *t_head;
    ASSERT_TRUE(p.EnsureAttributes());
    ZVParagraphAttrs *a = p.GetMutableAttributes();
    a->flags |= kZVParagraphAttrSpaceAbove | kZVParagraphAttrSpaceBelow | kZVParagraphAttrLeftIndent |
                kZVParagraphAttrBorderWidth | kZVParagraphAttrPadding;
    a->space_above = int16_t(t_above), a->space_below = int16_t(t_below), a->left_indent = int16_t(t_left);
    a->border_width = uint8_t(t_border), a->padding = uint8_t(t_padding);
    ZVRectangle32 t_frame, t_content;
    // The text's 250 is narrower than the field's 300, so the boxes are sized from 300: the
    // content is 280 wide and, with 20 taken off the height of 60, 40 high.
    p.GetBoxRects(t_head, 100, 200, 300, 250, 60, t_frame, t_content);
    // Left inset: indent 10 + border 2 + padding 3; right inset: border 2 + padding 3.
    EXPECT_EQ(t_content.x, 115);
    EXPECT_EQ(t_content.y, 200 + 4 + 3 + 2);
    EXPECT_EQ(t_content.width, 300 - 5 - 15);
    EXPECT_EQ(t_content.height, 60 - 6 - 3 - 2 - 2 - 3 - 4);
    EXPECT_EQ(t_frame.x, 110);
    // The frame adds border and padding on both sides, 2 * (2 + 3). Indent and spacing stay
    // outside it, which is why it starts at 100 + 10 and 200 + 4.
    EXPECT_EQ(t_frame.width, t_content.width + 10);
    EXPECT_EQ(t_frame.y, 204);
    EXPECT_EQ(t_frame.height, t_content.height + 4 + 6);
    // Wider than the field's text and right aligned: both boxes move left by the difference.
    a->flags |= kZVParagraphAttrTextAlign | (2u << kZVParagraphAttrTextAlignShift);
    p.GetBoxRects(t_head, 100, 200, 300, 340, 60, t_frame, t_content);
    EXPECT_EQ(t_content.x, 115 - 40);
    EXPECT_EQ(t_content.width, 340 - 20);
    // An unwrapped (dontWrap) right-aligned paragraph starts at the difference; a wrapping one at 0.
    int32_t t_x, t_width;
    p.GetUnwrappedOffset(300, 120, t_x, t_width);
    EXPECT_EQ(t_x, 0);
    a->flags |= kZVParagraphAttrDontWrap;
    a->switches |= kZVParagraphSwitchDontWrap;
    p.GetUnwrappedOffset(300, 120, t_x, t_width);
    // 300 - 120; the paragraph's indent, border and padding do not enter into this offset.
    EXPECT_EQ(t_x, 180);
    EXPECT_EQ(t_width, 120);
    ZVParagraphListDelete(t_head);
}
} // namespace

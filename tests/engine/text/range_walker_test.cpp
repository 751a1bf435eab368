// The range walkers over paragraph rings: one value or mixed, splitting at the range's ends, paragraph
// attributes belonging to whole paragraphs.

#include <gtest/gtest.h>

#include "engine/text/paragraph_range_setters.h"
#include "engine/text/range_walker.h"
#include "tests/engine/text/text_fixture.h"

using namespace text_test;

namespace
{
constexpr ZVTextStyle kBold = 0x55 | 0x100;

bool GetStyle(ZVExecContext &, const ZVBlock *p_run, ZVTextStyle &r_style)
{
    return p_run->GetTextStyle(r_style);
}

bool SameStyle(ZVTextStyle a, ZVTextStyle b)
{
    return a == b;
}

class RangeWalkerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ZVAutoRelease<ZVStringRef> t_text(Str("hello world\nsecond line"));
        ASSERT_TRUE(ZVParagraphListCreateWithText(t_text.Get(), nullptr, m_head));
    }
    void TearDown() override { ZVParagraphListDelete(m_head); }

    void SetStyle(int32_t p_start, int32_t p_end, ZVTextStyle p_style)
    {
        ZVParagraphsSetRunValueOfRange(
            m_context, m_head, p_start, p_end,
            [p_style](ZVExecContext &, ZVBlock *p_run) { p_run->SetTextStyle(p_style); }, nullptr);
    }
    ZVTextRangeResult<ZVTextStyle> Style(int32_t p_start, int32_t p_end, const ZVTextStyle *p_default = nullptr)
    {
        ZVTextRangeResult<ZVTextStyle> t_result;
        ZVParagraphsGetRunValueOfRange(m_context, m_head, p_start, p_end, GetStyle, SameStyle, true, p_default,
                                       t_result);
        return t_result;
    }
    // (start, size) of every run of a paragraph.
    std::vector<std::pair<int32_t, int32_t>> Runs(ZVParagraph *p_paragraph)
    {
        std::vector<std::pair<int32_t, int32_t>> t_runs;
        ZVBlock *t_run = p_paragraph->GetRuns();
        do
        {
            t_runs.emplace_back(t_run->GetStart(), t_run->GetSize());
            t_run = t_run->NextRun();
        } while (t_run != p_paragraph->GetRuns());
        return t_runs;
    }

    ZVExecContext m_context{nullptr, nullptr, nullptr};
    ZVParagraph *m_head = nullptr;
};

TEST_F(RangeWalkerTest, SettingInsideARunLeavesThreeRuns)
{
    // Characters 3 to 5 of "hello world".
    SetStyle(2, 5, kBold);
    std::vector<std::pair<int32_t, int32_t>> t_expected = {{0, 2}, {2, 3}, {5, 6}};
    EXPECT_EQ(Runs(m_head), t_expected);
    auto t_inside = Style(2, 5);
    EXPECT_FALSE(t_inside.mixed);
    ASSERT_TRUE(t_inside.has_value);
    EXPECT_EQ(t_inside.value, kBold);
    // Across bold and unstyled runs: mixed, unless the default (the field's style) is bold too.
    EXPECT_TRUE(Style(0, 5).mixed);
    ZVTextStyle t_plain = 0x55;
    EXPECT_TRUE(Style(0, 5, &t_plain).mixed);
    auto t_with_default = Style(0, 5, &kBold);
    EXPECT_FALSE(t_with_default.mixed);
    EXPECT_EQ(t_with_default.value, kBold);
    // Unstyled text reads none.
    auto t_none = Style(6, 9);
    EXPECT_FALSE(t_none.mixed);
    EXPECT_FALSE(t_none.has_value);
}

TEST_F(RangeWalkerTest, EmptyRangesReadTheRunTheyAreIn)
{
    SetStyle(2, 5, kBold);
    EXPECT_TRUE(Style(3, 3).has_value); // inside the bold run
    EXPECT_TRUE(Style(2, 2).has_value); // at the boundary: the following run
    EXPECT_FALSE(Style(5, 5).has_value);
}

TEST_F(RangeWalkerTest, RangesCrossParagraphs)
{
    // From offset 4 of paragraph 1 into the first characters of paragraph 2 (which starts at 12).
    SetStyle(4, 14, kBold);
    EXPECT_EQ(Runs(m_head).size(), 2u);
    std::vector<std::pair<int32_t, int32_t>> t_second = {{0, 2}, {2, 9}};
    EXPECT_EQ(Runs(m_head->NextParagraph()), t_second);
    auto t_all = Style(4, 14);
    EXPECT_FALSE(t_all.mixed);
    EXPECT_EQ(t_all.value, kBold);
    // Including the separator and one more character of paragraph 2 that is not bold.
    EXPECT_TRUE(Style(4, 15).mixed);
    // Setting again merges what the last set left behind before splitting.
    SetStyle(0, 11, kBold);
    EXPECT_EQ(Runs(m_head).size(), 2u);
    SetStyle(0, 14, kBold);
    EXPECT_EQ(Runs(m_head).size(), 1u);
}

TEST_F(RangeWalkerTest, ParagraphValuesBelongToWholeParagraphs)
{
    auto t_align = [](uint32_t p_align) {
        return [p_align](ZVExecContext &, ZVParagraph *p_paragraph) {
            ASSERT_TRUE(p_paragraph->EnsureAttributes());
            ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes();
            a->flags = (a->flags & ~(0x3u << kZVParagraphAttrTextAlignShift)) | kZVParagraphAttrTextAlign |
                       (p_align << kZVParagraphAttrTextAlignShift);
        };
    };
    auto t_get = [](ZVExecContext &, const ZVParagraph *p_paragraph, uint32_t &r_align) {
        r_align = p_paragraph->GetTextAlign();
        return p_paragraph->HasAttribute(kZVParagraphAttrTextAlign);
    };
    auto t_same = [](uint32_t a, uint32_t b) { return a == b; };
    // Word 2 of paragraph 1 centres all of paragraph 1, not paragraph 2.
    ZVParagraphsSetParagraphValueOfRange(m_context, m_head, 6, 11, t_align(1), nullptr);
    EXPECT_EQ(m_head->GetTextAlign(), 1u);
    EXPECT_FALSE(m_head->NextParagraph()->HasAttributes());
    // Characters 1 to L + 1 end with paragraph 1's separator: they set paragraph 1 only, the one that reading
    // the same range looks at (setting paragraph 2 too changed a paragraph the range holds nothing of).
    ZVParagraphsSetParagraphValueOfRange(m_context, m_head, 0, 12, t_align(2), nullptr);
    EXPECT_EQ(m_head->GetTextAlign(), 2u);
    EXPECT_FALSE(m_head->NextParagraph()->HasAttributes());
    // One character more reaches paragraph 2.
    ZVParagraphsSetParagraphValueOfRange(m_context, m_head, 0, 13, t_align(2), nullptr);
    EXPECT_EQ(m_head->NextParagraph()->GetTextAlign(), 2u);
    ZVTextRangeResult<uint32_t> t_result;
    ZVParagraphsGetParagraphValueOfRange(m_context, m_head, 0, 12, t_get, t_same, t_result);
    EXPECT_FALSE(t_result.mixed);
    ZVParagraphsSetParagraphValueOfRange(m_context, m_head, 0, 0, t_align(3), nullptr);
    ZVParagraphsGetParagraphValueOfRange(m_context, m_head, 0, 13, t_get, t_same, t_result);
    EXPECT_TRUE(t_result.mixed);
}

TEST_F(RangeWalkerTest, AFailingSetterStopsButKeepsWhatItDid)
{
    int t_calls = 0;
    ZVParagraphsSetParagraphValueOfRange(
        m_context, m_head, 0, 20,
        [&t_calls](ZVExecContext &x_context, ZVParagraph *p_paragraph) {
            if (++t_calls == 2)
            {
                x_context.SetStatus(kZVExecStatusError);
                return;
            }
            p_paragraph->SetListStyle(kZVListStyleDisc);
        },
        nullptr);
    EXPECT_EQ(t_calls, 2);
    EXPECT_EQ(m_head->GetListStyle(), kZVListStyleDisc);
    EXPECT_FALSE(m_head->NextParagraph()->HasAttributes());
}

TEST_F(RangeWalkerTest, BuildingParagraphsStyleRangesWithoutFreeingRecords)
{
    ZVParagraphSetTextSizeOfRange(m_head, m_context, 6, 100, 18);
    std::vector<std::pair<int32_t, int32_t>> t_expected = {{0, 6}, {6, 5}};
    EXPECT_EQ(Runs(m_head), t_expected);
    uint16_t t_size = 0;
    EXPECT_TRUE(m_head->GetRuns()->NextRun()->GetTextSize(t_size));
    EXPECT_EQ(t_size, 18);
    // A start past the end styles an empty range at the end.
    ZVParagraphSetTextStyleOfRange(m_head, m_context, 50, 60, kBold);
    EXPECT_EQ(m_head->GetLength(), 11u);
}

TEST_F(RangeWalkerTest, RunsOfAnOpenParagraphStayOpenExactlyOnce)
{
    m_head->Open(nullptr);
    SetStyle(2, 5, kBold);
    SetStyle(3, 4, 0x55);
    ZVBlock *t_run = m_head->GetRuns();
    uint32_t t_count = 0;
    do
    {
        EXPECT_TRUE(t_run->IsOpen());
        t_count++;
        t_run = t_run->NextRun();
    } while (t_run != m_head->GetRuns());
    EXPECT_GE(t_count, 4u);
    // One close of the paragraph closes every run: none was opened twice.
    m_head->Close();
    t_run = m_head->GetRuns();
    do
    {
        EXPECT_FALSE(t_run->IsOpen());
        t_run = t_run->NextRun();
    } while (t_run != m_head->GetRuns());
}
} // namespace

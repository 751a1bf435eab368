// Runs of a paragraph: building by appending, the run holding an index, images never taking typed text,
// merging, links, copies and rings of paragraphs.

#include <gtest/gtest.h>

#include "engine/text/paragraph.h"
#include "engine/text/paragraph_export_style.h"
#include "tests/engine/text/text_fixture.h"

using namespace text_test;

namespace
{
// The link test gives this same style to all three runs, so only their link text can tell one link
// from another.
constexpr ZVTextStyle kLink = 0x55 | kZVTextStyleLink;

// "abc" plain, "X" an image, "de" plain.
class ParagraphRunsTest : public ::testing::Test
{
  protected:
    // Runs cover "abc" at 0 to 2, the image at 3 and "de" at 4 to 5, six characters in all. A
    // failed ASSERT here returns before m_last is set, and gtest then skips the test body.
    void SetUp() override
    {
        ZVAutoRelease<ZVStringRef> a(Str("abc")), x(Str("X")), d(Str("de")), src(Str("pic"));
        m_first = m_paragraph.AppendRun(a.Get());
        m_image = m_paragraph.AppendRun(x.Get());
        ASSERT_TRUE(m_image->SetImageSource(src.Get()));
        m_last = m_paragraph.AppendRun(d.Get());
    }
    // Runs form a ring, so the walk ends on coming back to the head, not on null. The body runs
    // before the check because the start already equals the head. The paragraph must have at least
    // one run.
    uint32_t Count()
    {
        uint32_t n = 0;
        ZVBlock *r = m_paragraph.GetRuns();
        do
            n++, r = r->NextRun();
        while (r != m_paragraph.GetRuns());
        return n;
    }
    ZVParagraph m_paragraph;
    ZVBlock *m_first = nullptr, *m_image = nullptr, *m_last = nullptr;
};

TEST_F(ParagraphRunsTest, AppendedRunsCoverTheirText)
{
    EXPECT_EQ(Utf8(m_paragraph.GetText()), "abcXde");
    EXPECT_EQ(m_image->GetStart(), 3);
    EXPECT_EQ(m_image->GetSize(), 1);
    EXPECT_EQ(m_last->GetStart(), 4);
    EXPECT_EQ(Count(), 3u);
}

TEST_F(ParagraphRunsTest, AnIndexAtARunEndBelongsToTheNextRun)
{
    EXPECT_EQ(m_paragraph.RunAt(2, false, false), m_first);
    EXPECT_EQ(m_paragraph.RunAt(3, false, false), m_image);
    // With the caret's affinity (1 by default) a boundary can prefer the run before it.
    EXPECT_EQ(m_paragraph.RunAt(3, false, true), m_first);
    // Index 6 equals the text length, so no following run could take it.
    EXPECT_EQ(m_paragraph.RunAt(6, false, false), m_last); // the last run keeps its end
    EXPECT_EQ(m_paragraph.RunAt(kZVParagraphIndexNone, false, false), m_first);
}

TEST_F(ParagraphRunsTest, TypingNeverGoesIntoAnImage)
{
    // Right after the image: the following text run.
    EXPECT_EQ(m_paragraph.RunAt(4, true, false), m_last);
    // At the image's start: the run before it.
    EXPECT_EQ(m_paragraph.RunAt(3, true, false), m_first);
    // An image that ends the paragraph gets an empty copy of its style without the image after it.
    ZVParagraph t_paragraph;
    ZVAutoRelease<ZVStringRef> x(Str("X")), src(Str("pic"));
    ZVBlock *t_image = t_paragraph.AppendRun(x.Get());
    ASSERT_TRUE(t_image->SetImageSource(src.Get()));
    // Index 1 is the image's end and no text run stands on either side, so this lookup changes the
    // paragraph by inserting a run.
    ZVBlock *t_typed = t_paragraph.RunAt(1, true, false);
    ASSERT_NE(t_typed, t_image);
    EXPECT_FALSE(t_typed->HasImage());
    EXPECT_EQ(t_typed->GetStart(), 1);
    EXPECT_EQ(t_typed->GetSize(), 0);
    EXPECT_EQ(t_image->NextRun(), t_typed);
}

TEST_F(ParagraphRunsTest, AnImageRunWithoutCharactersBecomesPlain)
{
    // The image source was this run's only attribute, so losing it leaves no attributes at all.
    m_image->SetRange(3, 0);
    EXPECT_FALSE(m_image->HasImage());
    EXPECT_FALSE(m_image->HasAttributes());
}

TEST_F(ParagraphRunsTest, MergingJoinsEqualNeighboursButNeverImages)
{
    // "de" and "abc" are both plain and meet where the ring wraps, so a count of 3 also shows that
    // the tail is not joined to the head.
    m_paragraph.MergeRuns();
    EXPECT_EQ(Count(), 3u);
    m_image->SetImageSource(nullptr);
    m_paragraph.MergeRuns();
    // One run of 3 + 1 + 2 = 6 characters remains, so reach it through GetRuns() and not through
    // the saved run pointers.
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(m_paragraph.GetRuns()->GetSize(), 6);
}

TEST_F(ParagraphRunsTest, FlaggedRunsMergeOnlyForExport)
{
    // The image has to go first, since it would block merging by itself and hide the effect of the
    // flag.
    m_image->SetImageSource(nullptr);
    m_last->SetFlagged(true);
    EXPECT_FALSE(m_image->IsMergeableWith(m_last, false));
    EXPECT_TRUE(m_image->IsMergeableWith(m_last, true));
}

TEST_F(ParagraphRunsTest, LinksExtendOverRunsWithTheSameLinkText)
{
    m_image->SetImageSource(nullptr);
    ZVAutoRelease<ZVStringRef> t_target(Str("there")), t_other(Str("elsewhere"));
    for (ZVBlock *r : {m_first, m_image})
    {
        ASSERT_TRUE(r->SetTextStyle(kLink));
        ASSERT_TRUE(r->SetLinkText(t_target.Get()));
    }
    ASSERT_TRUE(m_last->SetTextStyle(kLink));
    ASSERT_TRUE(m_last->SetLinkText(t_other.Get()));
    // Starting at -1, a value no result can have, keeps an unwritten output from passing.
    int32_t t_start = -1, t_end = -1;
    ASSERT_TRUE(m_paragraph.ExtendLinkBackward(m_image, t_start));
    // The forward walk passes "abc" and "X" and stops at 4, where the link text changes although
    // the style does not.
    ASSERT_TRUE(m_paragraph.ExtendLinkForward(m_first, t_end));
    EXPECT_EQ(t_start, 0);
    EXPECT_EQ(t_end, 4);
}

TEST_F(ParagraphRunsTest, CopiesAreDeepAndExportImportKeepsRunStyle)
{
    ZVAutoRelease<ZVStringRef> t_meta(Str("note"));
    ASSERT_TRUE(m_first->SetMetadata(t_meta.Get()));
    ZVColor t_red = {0xFFFF, 0, 0};
    ASSERT_TRUE(m_first->SetTextColor(&t_red));
    ZVParagraph t_copy(m_paragraph);
    ZVBlock *t_copied = t_copy.GetRuns();
    EXPECT_EQ(t_copied->GetParagraph(), &t_copy);
    EXPECT_EQ(Utf8(t_copied->GetMetadata()), "note");
    const ZVColor *t_color;
    ASSERT_TRUE(t_copied->GetTextColor(t_color));
    // This compares addresses, not colours: a shared record would let a change in one paragraph
    // show in the other.
    EXPECT_NE(t_color, m_first->GetAttributes()->TextColor()); // its own colour record
    // Interned: equal metadata is the same value.
    EXPECT_EQ(t_copied->GetMetadata(), m_first->GetMetadata());

    ZVFieldRunStyle t_style;
    m_first->ExportStyle(t_style);
    // Exact equality also proves that no other attribute is reported as present.
    EXPECT_EQ(t_style.presence, kZVRunStyleTextColor | kZVRunStyleMetadata);
    // Each 16-bit channel shrinks to 8 bits, so red 0xFFFF becomes 0xFF, below a top byte of 0xFF.
    EXPECT_EQ(t_style.text_color, 0xFFFF0000u);
    // This run is never appended to t_copy, so the merge check below compares style and not
    // position.
    ZVBlock t_fresh(&t_copy);
    ASSERT_TRUE(t_fresh.ImportStyle(t_style));
    EXPECT_TRUE(t_fresh.IsMergeableWith(m_first, false));
}

TEST(ParagraphListTest, RingsOfLinesAndTheirText)
{
    // "\r\n" counts as one break, and the final "\n" opens an empty fourth paragraph.
    ZVAutoRelease<ZVStringRef> t_text(Str("one\r\ntwo\rthree\n"));
    ZVParagraph *t_head = nullptr;
    ASSERT_TRUE(ZVParagraphListCreateWithText(t_text.Get(), nullptr, t_head));
    EXPECT_EQ(ZVParagraphListGetCount(t_head), 4u);
    ZVParagraph *t_copy = nullptr;
    ASSERT_TRUE(ZVParagraphListCopy(t_head, nullptr, t_copy));
    ZVStringRef t_joined = nullptr;
    ASSERT_TRUE(ZVParagraphListCopyText(t_copy, t_joined));
    // Every break comes back as "\n": four paragraphs need three separators, and the empty last
    // one leaves the text ending in a break.
    EXPECT_EQ(Utf8(t_joined), "one\ntwo\nthree\n");
    ZVValueRelease(t_joined);
    // The head is passed by reference and set to null, and the copy is a separate ring that needs
    // its own delete.
    ZVParagraphListDelete(t_head);
    ZVParagraphListDelete(t_copy);
    EXPECT_EQ(t_head, nullptr);
}
} // namespace

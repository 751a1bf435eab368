// Joining paragraphs of a field: a join that would pass the longest text a paragraph holds is refused
// whole, so no text of the second paragraph is lost.

#include <gtest/gtest.h>

#include "engine/text/field_paragraph_edit.h"
#include "engine/text/paragraph.h"
#include "foundation/error.h"
#include "tests/engine/text/text_fixture.h"

using namespace text_test;

namespace
{
TEST(FieldParagraphEditTest, AJoinPastTheLimitIsRefusedAndKeepsBothParagraphs)
{
    struct Case
    {
        int32_t limit;
        bool joins;
        const char *text;
        uint32_t paragraphs;
    };
    // "abc" and "defg" join to seven characters.
    const Case kCases[] = {{6, false, "abc\ndefg", 2}, {7, true, "abcdefg", 1}};
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.limit);
        ZVAutoRelease<ZVStringRef> t_text(Str("abc\ndefg"));
        ZVParagraph *t_head = nullptr;
        ASSERT_TRUE(ZVParagraphListCreateWithText(t_text.Get(), nullptr, t_head));
        ASSERT_EQ(ZVParagraphListGetCount(t_head), 2u);
        EXPECT_EQ(field_edit::JoinNext(t_head, true, t_case.limit), t_case.joins);
        EXPECT_EQ(ZVErrorIsPending(), !t_case.joins);
        ZVErrorReset();
        ZVStringRef t_joined = nullptr;
        ASSERT_TRUE(ZVParagraphListCopyText(t_head, t_joined));
        EXPECT_EQ(Utf8(t_joined), t_case.text);
        ZVValueRelease(t_joined);
        EXPECT_EQ(ZVParagraphListGetCount(t_head), t_case.paragraphs);
        EXPECT_EQ(t_head->GetLastRun()->GetEnd(), int32_t(t_head->GetLength()));
        ZVParagraphListDelete(t_head);
    }
}
} // namespace

/*
 * Checks how a field's text is set, indexed, cut into paragraphs, replaced by range and kept per
 * card, and how list items are numbered. Most tests write through SetPlainText or
 * ReplaceTextOfRange and read the result back, either as exported text or as the paragraph ring
 * flattened with "|" between paragraphs. Positions count one separator after each paragraph, the
 * last included, and the ranges used in the tests depend on that. The card content test builds a
 * real stack, because compacting depends on which cards hold the field.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/controls/control_kinds.h"
#include "engine/text/field.h"
#include "engine/text/field_export.h"
#include "engine/text/paragraph.h"
#include "foundation/memory.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{
// A null string reads as empty. The UTF-8 buffer is copied into the result and then freed here.
std::string Text(ZVStringRef p_string)
{
    char *t_utf8 = nullptr;
    EXPECT_TRUE(ZVStringConvertToUTF8String(p_string != nullptr ? p_string : kZVEmptyString, t_utf8));
    std::string t_text = t_utf8 != nullptr ? t_utf8 : "";
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

// The paragraphs form a ring, so the walk ends on coming back to p_first, which must not be null.
// An empty paragraph still shows by its bar: "one|" is "one" followed by an empty one.
std::string Paragraphs(ZVParagraph *p_first)
{
    std::string t_text;
    ZVParagraph *t_paragraph = p_first;
    do
    {
        t_text += (t_paragraph != p_first ? "|" : "") + Text(t_paragraph->GetText());
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != p_first);
    return t_text;
}

// A closed field with no stack: card 7 stands for the card its text is on.
class FieldTextAccessTest : public StackTest
{
  protected:
    static constexpr uint32_t kCard = 7;

    // A failed ASSERT leaves only this helper; the calling test runs on.
    void Set(const char *p_text) { ASSERT_TRUE(field.SetPlainText(kCard, ZVSTR(p_text), false)); }
    // The export puts returns between paragraphs but none after the last, so "abc" comes back as
    // "abc".
    std::string Whole()
    {
        ZVAutoRelease<ZVStringRef> t_text;
        EXPECT_TRUE(field.ExportText(kCard, 0, INT32_MAX, t_text.Out()));
        return Text(t_text.Get());
    }

    ZVField field;
};
} // namespace

TEST_F(FieldTextAccessTest, IndicesCountOneSeparatorAfterEveryParagraph)
{
    Set("ab\ncd");
    ZVParagraph *t_first = field.GetParagraphs(kCard);
    // "ab" and "cd" with a separator each: 2 + 1 + 2 + 1 = 6.
    EXPECT_EQ(ZVField::GetTextLength(t_first), 6);
    int32_t t_start = 3, t_end = 4;
    uint32_t t_number = 0;
    // The start and end go in as field positions and come back relative to the paragraph found:
    // "cd" begins at 3, so 3 to 4 becomes 0 to 1.
    ZVParagraph *t_at = ZVField::ParagraphAtIndex(t_first, t_start, t_end, &t_number);
    EXPECT_EQ(t_number, 2u);
    EXPECT_EQ(Text(t_at->GetText()), "cd");
    EXPECT_EQ(t_start, 0);
    EXPECT_EQ(t_end, 1);
    // Past the end: the last paragraph at its end.
    t_start = t_end = 40;
    EXPECT_EQ(ZVField::ParagraphAtIndex(t_first, t_start, t_end, nullptr), t_first->NextParagraph());
    EXPECT_EQ(t_start, 2);
    ZVAutoRelease<ZVStringRef> t_part;
    ASSERT_TRUE(field.ExportText(kCard, 1, 4, t_part.Out()));
    EXPECT_EQ(Text(t_part.Get()), "b\nc");
}

// In plain text each return starts a paragraph, even at the end. In formatted text a single return
// becomes a space, a blank line parts paragraphs, and returns at the end add nothing.
TEST_F(FieldTextAccessTest, PlainAndFormattedTextsCutIntoParagraphsAsTheyShould)
{
    struct Case
    {
        const char *text;
        bool formatted;
        const char *paragraphs;
    } t_cases[] = {
        {"", false, ""},
        {"one\n", false, "one|"},
        {"a\n\nb", false, "a||b"},
        {"first\npart\n\nsecond", true, "first part|second"},
        {"x\n\n", true, "x"},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.text);
        ASSERT_TRUE(field.SetPlainText(kCard, ZVSTR(t_case.text), t_case.formatted));
        EXPECT_EQ(Paragraphs(field.GetParagraphs(kCard)), t_case.paragraphs);
    }
    ZVParagraph *t_imported = field.ImportText(ZVSTR("a\n\nb"));
    EXPECT_EQ(Paragraphs(t_imported), "a||b");
    // The imported ring was never put into the field, so the test has to delete it.
    ZVParagraphListDelete(t_imported);
}

// The end is exclusive. In the first case 2 to 9 runs from the "e" of "one" through the "t" of
// "three", leaving "on" and "hree" joined by the dash. An end past the text, such as 1000, stops
// at the text's end.
TEST_F(FieldTextAccessTest, ReplacingARangeJoinsSplitsAndAppends)
{
    struct Case
    {
        const char *before;
        int32_t start;
        int32_t end;
        const char *text;
        const char *after;
    } t_cases[] = {
        {"one\ntwo\nthree", 2, 9, "-", "on-hree"},
        {"one\ntwo", 3, 3, "\nmid", "one\nmid\ntwo"},
        {"abc", kZVFieldEndOfText, kZVFieldEndOfText, "\nd", "abc\nd"},
        {"abc", 1, 1000, "", "a"},
        {"a\nb\nc", 0, 5, "x\ny", "x\ny"},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.before);
        Set(t_case.before);
        ASSERT_TRUE(field.ReplaceTextOfRange(kCard, t_case.start, t_case.end, ZVSTR(t_case.text), false, 1));
        EXPECT_EQ(Whole(), t_case.after);
    }
}

// The calls share one counter object, so their order matters. The arguments are style, depth and
// explicit index, where 0 means no index is given. The item at depth 1 doesn't disturb the count
// at depth 0, which goes on to 2.
TEST_F(FieldTextAccessTest, ListNumbersCountPerDepthAndBulletsGetNone)
{
    ZVFieldListNumbering t_numbering;
    EXPECT_EQ(t_numbering.Next(kZVListStyleDecimal, 0, 0), 1u);
    EXPECT_EQ(t_numbering.Next(kZVListStyleDecimal, 1, 0), 1u);
    EXPECT_EQ(t_numbering.Next(kZVListStyleDecimal, 0, 0), 2u);
    EXPECT_EQ(t_numbering.Next(kZVListStyleDisc, 0, 0), 0u);
    // An explicit index restarts the count from it.
    EXPECT_EQ(t_numbering.Next(kZVListStyleDecimal, 0, 7), 7u);
    EXPECT_EQ(t_numbering.Next(kZVListStyleDecimal, 0, 0), 8u);
    // A paragraph outside any list ends it.
    EXPECT_EQ(t_numbering.Next(kZVListStyleNone, 0, 0), 0u);
    EXPECT_EQ(t_numbering.Next(kZVListStyleLowerRoman, 0, 0), 1u);
}

TEST_F(FieldTextAccessTest, CardContentIsTakenPutBackAndCompactedToThePlacingCards)
{
    ZVStack *t_stack = ZVStackCreate();
    t_stack->SetNameFromCString("Cards");
    AddCards(t_stack, 2);
    uint32_t t_first = CardAt(t_stack, 0)->GetId(), t_second = CardAt(t_stack, 1)->GetId();
    ZVField *t_field = ZVFieldCast(ZVFieldCreate());
    t_field->SetId(t_stack->NewObjectId());
    CardAt(t_stack, 0)->AddControl(t_field);
    ASSERT_TRUE(t_field->SetPlainText(t_first, ZVSTR("mine"), false));
    ASSERT_TRUE(t_field->SetPlainText(t_second, ZVSTR("not placed here"), false));
    // 4242, like 4343 below, must not be the id of a card in this stack, or compacting could be
    // right to keep its record.
    ASSERT_TRUE(t_field->SetPlainText(4242, ZVSTR("no such card"), false));

    // A copy leaves the record; taking it out removes it; putting it back under another id renames it.
    ZVCardContent *t_copy = t_field->GetCardContent(t_first, true);
    ASSERT_NE(t_copy, nullptr);
    EXPECT_EQ(Paragraphs(t_copy->GetParagraphs(t_field)), "mine");
    delete t_copy;
    ZVCardContent *t_taken = t_field->GetCardContent(t_second, false);
    EXPECT_EQ(t_field->FindCardContent(t_second, false), nullptr);
    // Content taken out belongs to the caller until it is handed back here, so unlike the copy it
    // isn't deleted.
    t_field->ReplaceCardContent(t_taken, 4343);
    EXPECT_EQ(Paragraphs(t_field->GetParagraphs(4343)), "not placed here");

    // Only the first card places the field: the records of the others go.
    t_field->CompactCardContent();
    EXPECT_NE(t_field->FindCardContent(t_first, false), nullptr);
    EXPECT_EQ(t_field->FindCardContent(4242, false), nullptr);
    EXPECT_EQ(t_field->FindCardContent(4343, false), nullptr);
    delete t_stack;
}

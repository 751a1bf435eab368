#include "engine/script/marked_text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"

namespace
{

ZVStringRef NewString(const std::string &p_utf8)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_utf8.data()), uint32_t(p_utf8.size()),
                                        kZVStringEncodingUTF8, false, t_string));
    return t_string;
}

std::string Utf8(ZVStringRef p_string)
{
    char *t_bytes = nullptr;
    uint32_t t_count = 0;
    if (!ZVStringConvertToUTF8(p_string, t_bytes, t_count))
        return "<no text>";
    std::string t_text(t_bytes, t_count);
    ZVMemoryDeallocate(t_bytes);
    return t_text;
}

class MarkedTextTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_exec_errors.Clear();
        ZVExecChunkCacheReset();
    }
    void TearDown() override
    {
        g_exec_errors.Clear();
        ZVExecChunkCacheReset();
    }

    void SetItemDelimiter(const char *p_delimiter)
    {
        ZVStringRef t_delimiter = NewString(p_delimiter);
        m_context.SetItemDelimiter(t_delimiter);
        ZVValueRelease(t_delimiter);
    }

    // The chunk [start, end) of the whole text, and what was missing, as "start,end,missing".
    std::string Find(const std::string &p_text, ZVChunkType p_type, uint32_t p_first, uint32_t p_count,
                     bool p_include = false, bool p_inner = false)
    {
        ZVStringRef t_text = NewString(p_text);
        uint32_t t_start = 0, t_end = 0, t_missing = 0;
        ZVExecFindChunkRangeInText(m_context, t_text, p_type, p_first, p_count, t_start, t_end, p_include, p_inner,
                                   t_missing);
        ZVValueRelease(t_text);
        return std::to_string(t_start) + "," + std::to_string(t_end) + "," + std::to_string(t_missing);
    }

    ZVExecContext m_context{nullptr, nullptr, nullptr};
};

struct FindCase
{
    const char *text;
    ZVChunkType type;
    uint32_t first;
    uint32_t count;
    bool include;
    const char *expected;
};

TEST_F(MarkedTextTest, RangeFinderLocatesChunksAndWhatIsMissing)
{
    const FindCase kCases[] = {
        // Items past the end are missing skips, and the range sits at the end of the text.
        {"a,b,c", kZVChunkTypeItem, 4, 1, false, "5,5,2"},
        {"a,b,c", kZVChunkTypeItem, 1, 1, false, "2,3,0"},
        {"a,b,c", kZVChunkTypeItem, 1, 2, false, "2,5,0"},
        {"", kZVChunkTypeLine, 2, 1, false, "0,0,2"},
        // Deleting a middle line takes the delimiter after it, the last one the delimiter before it.
        {"a\nb\nc", kZVChunkTypeLine, 1, 1, true, "2,4,0"},
        {"a\nb\nc", kZVChunkTypeLine, 2, 1, true, "3,5,0"},
        {"a\nb\nc", kZVChunkTypeLine, 0, 1, true, "0,2,0"},
        // Words: the space after goes with a deleted word, or for the last word the space before.
        {"one two three", kZVChunkTypeWord, 1, 1, true, "4,8,0"},
        {"one two three", kZVChunkTypeWord, 2, 1, true, "7,13,0"},
        {"one two three", kZVChunkTypeWord, 1, 1, false, "4,7,0"},
        {"one two", kZVChunkTypeWord, 4, 1, false, "7,7,0"},
        // Paragraph skips count line feeds only: paragraph 2 of a text whose only separator is U+2029 lies
        // past the end, while paragraph 1 ends at the separator.
        {"a\xE2\x80\xA9" "b", kZVChunkTypeParagraph, 1, 1, false, "3,3,1"},
        {"a\xE2\x80\xA9" "b", kZVChunkTypeParagraph, 0, 1, false, "0,1,0"},
        {"a\nb", kZVChunkTypeParagraph, 1, 1, false, "2,3,0"},
        // Tokens are numbered across line ends; a string token is its text inside the quotes.
        {"put 1\ninto y", kZVChunkTypeToken, 2, 1, false, "6,10,0"},
        {"a \"bc\" d", kZVChunkTypeToken, 1, 1, false, "3,5,0"},
        // Code units are counted without a scan and clipped to the text.
        {"abcdef", kZVChunkTypeCodeunit, 4, 5, false, "4,6,0"},
        // A count of 0 marks nothing.
        {"abc", kZVChunkTypeItem, 0, 0, false, "0,0,0"},
    };
    for (const FindCase &t_case : kCases)
        EXPECT_EQ(Find(t_case.text, t_case.type, t_case.first, t_case.count, t_case.include), t_case.expected)
            << t_case.text << " type " << t_case.type << " first " << t_case.first;
}

TEST_F(MarkedTextTest, MultiUnitDelimitersAreSkippedAndIncludedWhole)
{
    SetItemDelimiter("<>");
    EXPECT_EQ(Find("a<>bb<>c", kZVChunkTypeItem, 1, 1), "3,5,0");
    EXPECT_EQ(Find("a<>bb<>c", kZVChunkTypeItem, 1, 1, true), "3,7,0");
    EXPECT_EQ(Find("a<>bb<>c", kZVChunkTypeItem, 2, 1, true), "5,8,0");
    // An inner chunk to follow keeps the delimiter out.
    EXPECT_EQ(Find("a<>bb<>c", kZVChunkTypeItem, 1, 1, true, true), "3,5,0");
}

TEST_F(MarkedTextTest, PaddingInsertsTheMissingDelimitersAtTheEnd)
{
    ZVMarkedText t_mark;
    t_mark.Reset(NewString("a,b,c"));
    ZVExecMarkChunkRange(m_context, kZVChunkTypeItem, 5, 5, true, false, false, t_mark);
    EXPECT_EQ(Utf8(static_cast<ZVStringRef>(t_mark.text)), "a,b,c,,");
    EXPECT_EQ(t_mark.start, 7u);
    EXPECT_EQ(t_mark.finish, 7u);
    EXPECT_EQ(t_mark.inserted, 2u);

    // Words are never padded.
    t_mark.Reset(NewString("one"));
    ZVExecMarkChunkRange(m_context, kZVChunkTypeWord, 3, 3, true, false, false, t_mark);
    EXPECT_EQ(Utf8(static_cast<ZVStringRef>(t_mark.text)), "one");
    EXPECT_EQ(t_mark.inserted, 0u);

    ZVStringRef t_text = NewString("");
    ZVStringRef t_value = NewString("x");
    ASSERT_TRUE(ZVExecSetTextChunkByRange(m_context, t_value, kZVChunkPrepositionAfter, kZVChunkTypeLine, 3, 3,
                                          t_text));
    EXPECT_EQ(Utf8(t_text), "\n\nx");
    // Any other preposition changes nothing.
    ASSERT_TRUE(ZVExecSetTextChunkByRange(m_context, t_value, 2, kZVChunkTypeLine, 1, 1, t_text));
    EXPECT_EQ(Utf8(t_text), "\n\nx");
    ZVValueRelease(t_text);
    ZVValueRelease(t_value);
}

TEST_F(MarkedTextTest, OrdinalsResolveAgainstTheChunkCount)
{
    ZVStringRef t_four = NewString("a,b,c,d");
    uint32_t t_first = 9, t_count = 9;
    ASSERT_TRUE(ZVExecGetChunkExtentsByOrdinal(m_context, kZVChunkTypeItem, kZVChunkTypeMiddle, t_four, nullptr,
                                               t_first, t_count));
    EXPECT_EQ(t_first, 2u);
    ASSERT_TRUE(ZVExecGetChunkExtentsByOrdinal(m_context, kZVChunkTypeItem, kZVChunkTypeLast, t_four, nullptr,
                                               t_first, t_count));
    EXPECT_EQ(t_first, 3u);
    EXPECT_EQ(t_count, 1u);
    for (int i = 0; i < 20; i++)
    {
        ASSERT_TRUE(ZVExecGetChunkExtentsByOrdinal(m_context, kZVChunkTypeItem, kZVChunkTypeAny, t_four, nullptr,
                                                   t_first, t_count));
        EXPECT_LT(t_first, 4u);
    }
    ASSERT_TRUE(ZVExecGetChunkExtentsByOrdinal(m_context, kZVChunkTypeItem, kZVChunkTypeLast, kZVEmptyString,
                                               nullptr, t_first, t_count));
    EXPECT_EQ(t_count, 0u);
    // Next is no text ordinal.
    EXPECT_FALSE(ZVExecGetChunkExtentsByOrdinal(m_context, kZVChunkTypeItem, kZVChunkTypeNext, t_four, nullptr,
                                                t_first, t_count));
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusError);
    ZVStringRef t_errors = nullptr;
    g_exec_errors.CopyAsString(t_errors);
    EXPECT_EQ(std::string(ZVStringGetCString(t_errors)).substr(0, 4), "810,");
    ZVValueRelease(t_errors);
    ZVValueRelease(t_four);
}

TEST_F(MarkedTextTest, ByteChunksWorkOnDataAndAreNotClipped)
{
    ZVMarkedText t_mark;
    t_mark.Reset(NewString("abcdef"));
    ZVExecMarkTextChunkByRange(m_context, kZVChunkTypeByte, 2, 3, false, false, false, t_mark);
    ASSERT_EQ(ZVValueGetTypeCode(t_mark.text), kZVValueTypeCodeData);
    EXPECT_EQ(t_mark.start, 1u);
    EXPECT_EQ(t_mark.finish, 3u);
    ZVExecMarkTextChunkByRange(m_context, kZVChunkTypeByte, 5, 9, false, false, false, t_mark);
    EXPECT_EQ(t_mark.start, 5u);
    EXPECT_EQ(t_mark.finish, 10u);
    // The copy takes only what lies inside the data.
    ZVDataRef t_copy = nullptr;
    ASSERT_TRUE(ZVExecCopyDataRange(m_context, static_cast<ZVDataRef>(t_mark.text), t_mark.start, t_mark.finish,
                                    t_copy));
    EXPECT_EQ(ZVDataGetLength(t_copy), 1u);
    ZVValueRelease(t_copy);
}

TEST_F(MarkedTextTest, CountsCoverEveryTypeAndTheRange)
{
    const struct
    {
        const char *text;
        ZVChunkType type;
        uint32_t expected;
    } kCases[] = {
        {"a\nb\n", kZVChunkTypeLine, 2},      {"a\n\nb", kZVChunkTypeLine, 3},
        {"", kZVChunkTypeLine, 0},            {"a,,b", kZVChunkTypeItem, 3},
        {" one  two ", kZVChunkTypeWord, 2},  {"One. Two.", kZVChunkTypeSentence, 2},
        {"Hello, world!", kZVChunkTypeTrueWord, 2}, {"put 1\ninto y", kZVChunkTypeToken, 4},
        {"e\xCC\x81x", kZVChunkTypeCharacter, 2},   {"e\xCC\x81x", kZVChunkTypeCodepoint, 3},
        {"\xF0\x9F\x98\x80", kZVChunkTypeCodeunit, 2},
        // A lexical error ends the token count.
        {"a b \"unclosed\nc", kZVChunkTypeToken, 2},
    };
    for (const auto &t_case : kCases)
    {
        ZVStringRef t_text = NewString(t_case.text);
        uint32_t t_count = 99;
        EXPECT_TRUE(ZVExecCountChunks(m_context, t_case.type, t_text, t_count));
        EXPECT_EQ(t_count, t_case.expected) << t_case.text << " type " << t_case.type;
        ZVValueRelease(t_text);
    }
    ZVStringRef t_text = NewString("a,b,c,d");
    uint32_t t_count = 0;
    EXPECT_TRUE(ZVExecCountChunksInRange(m_context, kZVChunkTypeItem, t_text, 2, 3, t_count));
    EXPECT_EQ(t_count, 2u);
    EXPECT_TRUE(ZVExecCountChunksInRange(m_context, kZVChunkTypeItem, t_text, 20, 3, t_count));
    EXPECT_EQ(t_count, 0u);
    ZVValueRelease(t_text);
}

TEST_F(MarkedTextTest, ChangingTheItemDelimiterInsideALoopSplitsTheRest)
{
    ZVStringRef t_text = NewString("a,b;c,d;e");
    ZVTextChunkIterator *t_iterator = ZVExecCreateChunkIterator(m_context, t_text, kZVChunkTypeItem);
    ASSERT_NE(t_iterator, nullptr);
    std::string t_seen;
    int t_step = 0;
    while (ZVExecChunkIteratorNext(m_context, t_iterator))
    {
        ZVStringRef t_chunk = nullptr;
        ASSERT_TRUE(ZVStringCopySubstring(t_text, t_iterator->GetRange(), t_chunk));
        t_seen += Utf8(t_chunk) + "|";
        ZVValueRelease(t_chunk);
        if (++t_step == 1)
            SetItemDelimiter(";");
    }
    EXPECT_EQ(t_seen, "a|b|c,d|e|");
    delete t_iterator;
    ZVValueRelease(t_text);
}

TEST_F(MarkedTextTest, TokenIteratorsWalkAcrossLinesAndStopAtErrors)
{
    ZVStringRef t_text = NewString("x put 1\ninto y");
    ZVTextChunkIterator *t_iterator = ZVExecCreateChunkIteratorInRange(m_context, t_text, 2, 12, kZVChunkTypeToken);
    ASSERT_NE(t_iterator, nullptr);
    std::string t_seen;
    while (ZVExecChunkIteratorNext(m_context, t_iterator))
    {
        ZVStringRef t_chunk = nullptr;
        ASSERT_TRUE(ZVStringCopySubstring(t_text, t_iterator->GetRange(), t_chunk));
        t_seen += Utf8(t_chunk) + "|";
        ZVValueRelease(t_chunk);
    }
    // Offsets index the whole text, not the range's copy.
    EXPECT_EQ(t_seen, "put|1|into|y|");
    delete t_iterator;
    ZVValueRelease(t_text);
    // No error line is left behind by the scan.
    EXPECT_TRUE(g_parse_errors.IsEmpty());
}

TEST_F(MarkedTextTest, TheDelimitedWalkIsRightAfterItsTextChanges)
{
    // The remembered position belongs to one immutable text; a mutable text is never remembered.
    ZVStringRef t_text = NewString("a,b,c,d");
    ZVMarkedText t_mark;
    t_mark.Reset(ZVValueRetain(t_text));
    ZVExecMarkDelimitedForEval(m_context, kZVChunkTypeItem, 3, 3, t_mark);
    EXPECT_EQ(t_mark.start, 4u);
    ZVStringRef t_mutable = nullptr;
    ASSERT_TRUE(ZVStringMutableCopy(t_text, t_mutable));
    t_mark.Reset(ZVValueRetain(t_mutable));
    ZVExecMarkDelimitedForEval(m_context, kZVChunkTypeItem, 3, 3, t_mark);
    EXPECT_EQ(t_mark.start, 4u);
    ASSERT_TRUE(ZVStringRemove(t_mutable, ZVRangeMake(0, 2)));
    t_mark.Reset(ZVValueRetain(t_mutable));
    ZVExecMarkDelimitedForEval(m_context, kZVChunkTypeItem, 3, 3, t_mark);
    EXPECT_EQ(t_mark.start, 4u);
    EXPECT_EQ(t_mark.finish, 5u);
    ZVValueRelease(t_mutable);
    ZVValueRelease(t_text);
}

} // namespace

// Chunk-number resolution and the text chunk iterators.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/memory_private.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/text_chunk.h"

namespace
{
using Auto = ZVAutoRelease<ZVStringRef>;

// The buffer gets the range's full length before it is filled, so the range must lie within the
// string; units that were not copied would stay null in the result.
std::u16string TextOf(ZVStringRef p_string, ZVRange p_range)
{
    std::u16string t_text(p_range.length, u'\0');
    ZVStringGetChars(p_string, p_range, t_text.data());
    return t_text;
}

// The caller owns the reference returned, and either puts it in an Auto or releases it itself.
ZVStringRef Make(const std::u16string &p_text)
{
    ZVStringRef t_string;
    EXPECT_TRUE(ZVStringCreateWithChars(p_text.data(), uint32_t(p_text.size()), t_string));
    return t_string;
}

// The same text in UTF-16 storage, to walk both storage forms.
ZVStringRef MakeUnicode(const std::u16string &p_text)
{
    ZVStringRef t_string;
    EXPECT_TRUE(ZVStringCreateUnicodeWithChars(p_text.data(), uint32_t(p_text.size()), t_string));
    return t_string;
}

// Calls the factory with the line end and the comma as delimiters. Without a range the whole
// string is walked. The result owns the iterator; a null one is recorded as a failure but still
// returned, so Chunks tests for it before its loop.
std::unique_ptr<ZVTextChunkIterator> Iterate(ZVStringRef p_string, ZVTextChunkType p_type,
                                             const ZVRange *p_range = nullptr,
                                             ZVStringOptions p_options = kZVStringOptionExact)
{
    std::unique_ptr<ZVTextChunkIterator> t_iterator(
        ZVChunkCreateTextIterator(p_string, p_range, p_type, kZVLineEndString, kZVCommaString, p_options));
    EXPECT_NE(t_iterator, nullptr);
    return t_iterator;
}

// Walks to the end and collects the text of each chunk. The iterator reports positions in the
// whole string, so the text is cut from p_string even when a range limits the walk.
std::vector<std::u16string> Chunks(ZVStringRef p_string, ZVTextChunkType p_type, const ZVRange *p_range = nullptr)
{
    std::vector<std::u16string> t_chunks;
    auto t_iterator = Iterate(p_string, p_type, p_range);
    while (t_iterator != nullptr && t_iterator->Next())
        t_chunks.push_back(TextOf(p_string, t_iterator->GetRange()));
    return t_chunks;
}

// Context for CountingCallback: the count it is to report, and how often it was asked.
struct Counter
{
    int32_t count;
    int calls = 0;
};

// Ignores the range and reports the preset count, so chunk numbers can be resolved for any number
// of chunks without a text.
int32_t CountingCallback(void *p_context, const ZVRange *)
{
    Counter *t_counter = static_cast<Counter *>(p_context);
    t_counter->calls++;
    return t_counter->count;
}
} // namespace

// ---- Resolving chunk numbers.

TEST(TextChunkTest, RangesResolveToZeroBasedStartAndCount)
{
    // The numbers first and last count from 1, or back from the end when negative: of 3 chunks, -1
    // is the third. The expected start counts from 0, and it and n matter only where ok is true.
    struct Case
    {
        // Without strict, odd ranges are adjusted: of 3 chunks, -5 to 2 starts at the first, 3 to
        // 2 is empty at index 2, and 2 to 9 keeps its 8 chunks although they run past the end.
        // With strict these are refused. Then allow_past admits the one chunk after the last (4 of
        // 3, but not 5), and allow_zero admits the place before the first (-4 of 3, but not -5).
        bool strict, allow_zero, allow_past;
        int32_t first, last, count;
        bool ok;
        uint32_t start, n;
    } t_cases[] = {
        {false, false, false, -1, -1, 3, true, 2, 1},
        {false, false, false, 2, -1, 3, true, 1, 2},
        {false, false, false, -5, 2, 3, true, 0, 2},
        {false, false, false, 3, 2, 3, true, 2, 0},
        {false, false, false, 2, 9, 3, true, 1, 8},
        {true, false, false, 3, 2, 3, false, 0, 0},
        {true, false, false, 1, 3, 3, true, 0, 3},
        {true, false, false, 2, 4, 3, false, 0, 0},
        {true, false, true, 4, 4, 3, true, 3, 1},
        {true, false, false, 4, 4, 3, false, 0, 0},
        {true, false, true, 5, 5, 3, false, 0, 0},
        {true, false, false, -4, -1, 3, false, 0, 0},
        {true, true, false, -4, -1, 3, true, 0, 3},
        {true, true, false, -5, -1, 3, false, 0, 0},
        {true, true, false, 3, 1, 3, false, 0, 0},
    };
    for (const Case &t_case : t_cases)
    {
        Counter t_counter{t_case.count};
        // No case expects 77, so finding it afterwards shows that a refused range leaves both
        // outputs untouched.
        uint32_t t_start = 77, t_n = 77;
        bool t_ok = ZVChunkResolveRange(t_case.strict, t_case.allow_zero, t_case.allow_past, t_case.first, t_case.last,
                                        CountingCallback, &t_counter, nullptr, t_start, t_n);
        // The checks are shared by all cases, so the trace names the range that failed.
        SCOPED_TRACE(std::to_string(t_case.first) + " to " + std::to_string(t_case.last) +
                     (t_case.strict ? " strict" : ""));
        ASSERT_EQ(t_ok, t_case.ok);
        // One count must serve both ends and the strict checks, since counting chunks can mean
        // walking the text.
        EXPECT_LE(t_counter.calls, 1);
        if (t_ok)
        {
            EXPECT_EQ(t_start, t_case.start);
            EXPECT_EQ(t_n, t_case.n);
        }
        else
        {
            EXPECT_EQ(t_start, 77u);
            EXPECT_EQ(t_n, 77u);
        }
    }
}

TEST(TextChunkTest, TheCountIsAskedForOnlyWhenARuleNeedsIt)
{
    Counter t_counter{3};
    uint32_t t_start, t_n;
    // Both numbers are positive and nothing is checked strictly, so 2 to 5 resolves without
    // knowing how many chunks there are.
    ASSERT_TRUE(ZVChunkResolveRange(false, false, false, 2, 5, CountingCallback, &t_counter, nullptr, t_start, t_n));
    EXPECT_EQ(t_counter.calls, 0);
    // Both ends count back from the end, yet the count is fetched once and used for both.
    ASSERT_TRUE(ZVChunkResolveRange(false, false, false, -1, -2, CountingCallback, &t_counter, nullptr, t_start, t_n));
    EXPECT_EQ(t_counter.calls, 1);

    // A negative count reads as the largest one.
    Counter t_huge{-1};
    ASSERT_TRUE(ZVChunkResolveRange(false, false, false, -1, -1, CountingCallback, &t_huge, nullptr, t_start, t_n));
    // The largest int32_t is 2147483647, and the last of that many chunks has the index 2147483646
    // counted from 0.
    EXPECT_EQ(t_start, 2147483646u);
}

TEST(TextChunkTest, IndicesResolveWithItemZeroBeforeTheFirstChunk)
{
    // The index counts as in the ranges above. Index 0 and index 1 both resolve to 0, and
    // after_first tells them apart: false for the place before the first chunk, true for the first
    // chunk itself.
    struct Case
    {
        // Of 3 chunks, -4 falls on the place before the first and so needs allow_zero under
        // strict, while -5 is refused even then. Likewise 4 resolves to 3 with allow_past, and 5
        // is refused.
        bool strict, allow_zero, allow_past;
        int32_t index, count;
        bool ok;
        uint32_t resolved;
        bool after_first;
    } t_cases[] = {
        {false, false, false, 1, 3, true, 0, true},  {false, false, false, -1, 3, true, 2, true},
        {false, false, false, 0, 3, true, 0, false}, {true, false, false, 0, 3, false, 0, false},
        {true, true, false, 0, 3, true, 0, false},   {true, false, false, 3, 3, true, 2, true},
        {true, false, false, 4, 3, false, 0, false}, {true, false, true, 4, 3, true, 3, true},
        {true, false, true, 5, 3, false, 0, false},  {true, true, false, -4, 3, true, 0, false},
        {true, true, false, -5, 3, false, 0, false},
    };
    for (const Case &t_case : t_cases)
    {
        Counter t_counter{t_case.count};
        uint32_t t_index = 77;
        // Starts as true, so the cases that expect false pass only if the call writes it.
        bool t_after = true;
        bool t_ok = ZVChunkResolveIndex(t_case.strict, t_case.allow_zero, t_case.allow_past, t_case.index,
                                        CountingCallback, &t_counter, nullptr, t_index, t_after);
        SCOPED_TRACE(std::to_string(t_case.index) + (t_case.strict ? " strict" : ""));
        ASSERT_EQ(t_ok, t_case.ok);
        if (t_ok)
        {
            EXPECT_EQ(t_index, t_case.resolved);
            EXPECT_EQ(t_after, t_case.after_first);
        }
    }
}

TEST(TextChunkTest, CountCallbacksClipTheirRangeToTheValue)
{
    // Five code units but four characters, because the accent belongs to the e before it.
    Auto t_text(Make(u"e\u0301xyz"));
    // The range reaches far past the end, so only the units of "yz" are left to count.
    ZVRange t_tail = ZVRangeMake(3, 100);
    EXPECT_EQ(ZVChunkCountCodeunits(t_text, nullptr), 5);
    EXPECT_EQ(ZVChunkCountCodeunits(t_text, &t_tail), 2);
    EXPECT_EQ(ZVChunkCountChars(t_text, nullptr), 4);
    // These three units are the e, its accent and the x, which make two characters.
    ZVRange t_head = ZVRangeMake(0, 3);
    EXPECT_EQ(ZVChunkCountChars(t_text, &t_head), 2);

    uint32_t t_start, t_n;
    // The last of four characters has the index 3. The result is counted in characters: the z
    // itself is at code unit 4.
    ASSERT_TRUE(ZVChunkResolveCharRange(t_text, nullptr, true, false, false, -1, -1, t_start, t_n));
    EXPECT_EQ(t_start, 3u);
    EXPECT_EQ(t_n, 1u);
    // The head range holds three code units, so 3 to 4 passes its end and is refused, although the
    // whole text has five.
    EXPECT_FALSE(ZVChunkResolveCodeunitRange(t_text, &t_head, true, false, false, 3, 4, t_start, t_n));
}

// ---- Kinds and the factory.

TEST(TextChunkTest, CheapKindsAreChosenFromTheStringsFacts)
{
    // One string of plain letters, one with a combining mark, and one whose single code point
    // takes a surrogate pair.
    Auto t_plain(Make(u"abc")), t_combining(Make(u"e\u0301")), t_emoji(Make(u"\U0001F600"));
    // Without marks and surrogate pairs, characters, code points and code units are the same
    // pieces, so the simplest walk gives the same chunks.
    EXPECT_EQ(ZVChunkTypeForString(t_plain, kZVTextChunkTypeCharacter), kZVTextChunkTypeCodeunit);
    EXPECT_EQ(ZVChunkTypeForString(t_plain, kZVTextChunkTypeCodepoint), kZVTextChunkTypeCodeunit);
    EXPECT_EQ(ZVChunkTypeForString(t_combining, kZVTextChunkTypeCharacter), kZVTextChunkTypeCharacter);
    EXPECT_EQ(ZVChunkTypeForString(t_emoji, kZVTextChunkTypeCodepoint), kZVTextChunkTypeCodepoint);
    EXPECT_EQ(ZVChunkTypeForString(t_plain, kZVTextChunkTypeWord), kZVTextChunkTypeWord);

    EXPECT_EQ(ZVChunkTypeForUnit(0), kZVTextChunkTypeCodeunit);
    EXPECT_EQ(ZVChunkTypeForUnit(1), kZVTextChunkTypeCodepoint);
    EXPECT_EQ(ZVChunkTypeForUnit(2), kZVTextChunkTypeCharacter);
    // The unit number 9 has no kind of its own and falls back to characters.
    EXPECT_EQ(ZVChunkTypeForUnit(9), kZVTextChunkTypeCharacter);
}

TEST(TextChunkTest, TheFactoryRefusesKindsWithoutAnIteratorAndStoresTheOptions)
{
    Auto t_text(Make(u"a b"));
    // The text and the delimiters are usable, so null here can only come from the kind.
    EXPECT_EQ(ZVChunkCreateTextIterator(t_text, nullptr, kZVTextChunkTypeToken, kZVLineEndString, kZVCommaString,
                                        kZVStringOptionExact),
              nullptr);
    EXPECT_EQ(ZVChunkCreateTextIterator(t_text, nullptr, kZVTextChunkTypeByte, kZVLineEndString, kZVCommaString,
                                        kZVStringOptionExact),
              nullptr);
    auto t_iterator = Iterate(t_text, kZVTextChunkTypeCharacter, nullptr, kZVStringOptionCaseless);
    // The text is plain, so a request for characters gives an iterator of the code unit kind. Code
    // that looks at GetType must expect this.
    EXPECT_EQ(t_iterator->GetType(), kZVTextChunkTypeCodeunit);
    EXPECT_EQ(t_iterator->GetOptions(), kZVStringOptionCaseless);
}

// ---- Walking chunks.

TEST(TextChunkTest, LinesEndAtDelimitersAndATrailingOneOpensNoEmptyLine)
{
    // A delimiter ends the line before it: "\n" is one empty line and "\n\n" two, while "a\n"
    // gives the same single line as "a". Empty lines between others are kept.
    struct Case
    {
        const char16_t *text;
        std::vector<std::u16string> lines;
    } t_cases[] = {
        {u"", {}},
        {u"a", {u"a"}},
        {u"a\n", {u"a"}},
        {u"\n", {u""}},
        {u"\n\n", {u"", u""}},
        {u"\na", {u"", u"a"}},
        {u"a\n\nb", {u"a", u"", u"b"}},
        {u"\u65E5\n\u672C\n", {u"\u65E5", u"\u672C"}},
    };
    for (const Case &t_case : t_cases)
    {
        Auto t_native(Make(t_case.text)), t_unicode(MakeUnicode(t_case.text));
        EXPECT_EQ(Chunks(t_native, kZVTextChunkTypeLine), t_case.lines);
        EXPECT_EQ(Chunks(t_unicode, kZVTextChunkTypeLine), t_case.lines);
        // Paragraphs end at the same delimiter here, so the lines expected serve for them too.
        EXPECT_EQ(Chunks(t_native, kZVTextChunkTypeParagraph), t_case.lines);
    }
}

TEST(TextChunkTest, ItemsUseTheItemDelimiterOfAnyLength)
{
    // Four colons in a row are two delimiters, which leave an empty item between b and c.
    Auto t_text(Make(u"a::b::::c"));
    Auto t_delimiter(Make(u"::"));
    std::unique_ptr<ZVTextChunkIterator> t_iterator(ZVChunkCreateTextIterator(
        t_text, nullptr, kZVTextChunkTypeItem, kZVLineEndString, t_delimiter, kZVStringOptionExact));
    std::vector<std::u16string> t_items;
    while (t_iterator->Next())
        t_items.push_back(TextOf(t_text, t_iterator->GetRange()));
    EXPECT_EQ(t_items, (std::vector<std::u16string>{u"a", u"b", u"", u"c"}));
    EXPECT_TRUE(t_iterator->IsExhausted());
    // The loop has already met the end once; a further call must fail again and not start over.
    EXPECT_FALSE(t_iterator->Next());
}

TEST(TextChunkTest, ADelimiterChangedMidwayTakesEffectFromTheNextChunk)
{
    Auto t_text(Make(u"a,b;c,d")), t_semicolon(Make(u";"));
    std::unique_ptr<ZVTextChunkIterator> t_base(ZVChunkCreateTextIterator(
        t_text, nullptr, kZVTextChunkTypeItem, kZVLineEndString, kZVCommaString, kZVStringOptionExact));
    // SetDelimiter is called through the delimited iterator's type. The cast is unchecked and
    // relies on the item kind asked for above; t_base keeps the ownership.
    auto *t_iterator = static_cast<ZVDelimitedChunkIterator *>(t_base.get());
    ASSERT_TRUE(t_iterator->Next());
    EXPECT_EQ(TextOf(t_text, t_iterator->GetRange()), u"a");
    // The comma that ended "a" still counts as passed, so the next item is "b" and not ",b". From
    // here on a comma is ordinary text, which makes "c,d" one item.
    t_iterator->SetDelimiter(t_semicolon);
    ASSERT_TRUE(t_iterator->Next());
    EXPECT_EQ(TextOf(t_text, t_iterator->GetRange()), u"b");
    ASSERT_TRUE(t_iterator->Next());
    EXPECT_EQ(TextOf(t_text, t_iterator->GetRange()), u"c,d");
    EXPECT_FALSE(t_iterator->Next());
}

TEST(TextChunkTest, AFailedNextLeavesTheLastChunkInPlace)
{
    // Nothing but spaces follows the word, so the second Next finds no chunk.
    Auto t_text(Make(u"ab   "));
    auto t_iterator = Iterate(t_text, kZVTextChunkTypeWord);
    ASSERT_TRUE(t_iterator->Next());
    EXPECT_FALSE(t_iterator->Next());
    // Offset and length must still describe "ab", so the last chunk can be used after a loop over
    // Next has ended.
    EXPECT_EQ(t_iterator->GetOffset(), 0u);
    EXPECT_EQ(t_iterator->GetLength(), 2u);
}

TEST(TextChunkTest, ARangeLimitsTheWalkAndKeepsPositionsInTheWholeText)
{
    Auto t_text(Make(u"a,b,c,d"));
    // Units 2 to 4 are "b,c". The items are reported at 2 and 4, not at 0 and 2 as they would be
    // if counted from the range's start.
    ZVRange t_range = ZVRangeMake(2, 3);
    auto t_iterator = Iterate(t_text, kZVTextChunkTypeItem, &t_range);
    ASSERT_TRUE(t_iterator->Next());
    EXPECT_EQ(t_iterator->GetOffset(), 2u);
    ASSERT_TRUE(t_iterator->Next());
    EXPECT_EQ(t_iterator->GetOffset(), 4u);
    EXPECT_EQ(t_iterator->GetLength(), 1u);
    EXPECT_FALSE(t_iterator->Next());

    // Start plus length would wrap around in 32 bits (4 + 0xFFFFFFFF is 3), so the length has to
    // be clipped to what is left of the text.
    ZVRange t_to_end = ZVRangeMake(4, 0xFFFFFFFF);
    EXPECT_EQ(Chunks(t_text, kZVTextChunkTypeItem, &t_to_end), (std::vector<std::u16string>{u"c", u"d"}));
    // Neither a start beyond the seven units nor an empty range is a failure: the factory gives an
    // iterator that has no chunks.
    ZVRange t_beyond = ZVRangeMake(9, 2), t_empty = ZVRangeMake(1, 0);
    EXPECT_TRUE(Chunks(t_text, kZVTextChunkTypeItem, &t_beyond).empty());
    EXPECT_TRUE(Chunks(t_text, kZVTextChunkTypeCodeunit, &t_empty).empty());
    ZVRange t_middle = ZVRangeMake(1, 3);
    EXPECT_EQ(Chunks(t_text, kZVTextChunkTypeCodeunit, &t_middle), (std::vector<std::u16string>{u",", u"b", u","}));
}

TEST(TextChunkTest, WordsAreSpaceSeparatedAndQuotedRunsAreOneWord)
{
    // A quote at the start of a word keeps spaces inside it until the closing quote, which ends
    // the word at once: "\"a\"b" is two words with no space between. An unclosed quote runs to the
    // line end, which stays in the word, or to the end of the text.
    struct Case
    {
        const char16_t *text;
        std::vector<std::u16string> words;
    } t_cases[] = {
        {u"  one  \"two three\" four", {u"one", u"\"two three\"", u"four"}},
        {u"", {}},
        {u"   ", {}},
        {u"a\tb\u00A0c\u3000d", {u"a", u"b", u"c", u"d"}},
        {u"x \"open\nnext line", {u"x", u"\"open\n", u"next", u"line"}},
        {u"x \"never closed", {u"x", u"\"never closed"}},
        {u"\"a\"b c", {u"\"a\"", u"b", u"c"}},
        {u"\u65E5\u672C \u8A9E", {u"\u65E5\u672C", u"\u8A9E"}},
    };
    for (const Case &t_case : t_cases)
    {
        Auto t_native(Make(t_case.text)), t_unicode(MakeUnicode(t_case.text));
        EXPECT_EQ(Chunks(t_native, kZVTextChunkTypeWord), t_case.words);
        EXPECT_EQ(Chunks(t_unicode, kZVTextChunkTypeWord), t_case.words);
    }
}

TEST(TextChunkTest, SkippingAWordCanTakeTheSpacesAfterIt)
{
    // By position: ab at 0, two spaces from 2, the quoted word from 4 to 8, two spaces from 9, and
    // e at 11.
    Auto t_text(Make(u"ab  \"c d\"  e"));
    uint32_t t_index = 0;
    // Without the spaces the index stops directly behind the word, on the first space.
    ZVChunkSkipWord(t_text, kZVLineEndString, kZVStringOptionExact, false, t_index);
    EXPECT_EQ(t_index, 2u);
    // A word that begins with white space is empty: only the spaces are passed.
    ZVChunkSkipWord(t_text, kZVLineEndString, kZVStringOptionExact, true, t_index);
    EXPECT_EQ(t_index, 4u);
    t_index = 0;
    ZVChunkSkipWord(t_text, kZVLineEndString, kZVStringOptionExact, true, t_index);
    EXPECT_EQ(t_index, 4u);
    // The space inside the quotes does not end the word, so one call goes from 4 over the quoted
    // word and the two spaces behind it to 11.
    ZVChunkSkipWord(t_text, kZVLineEndString, kZVStringOptionExact, true, t_index);
    EXPECT_EQ(t_index, 11u);
}

TEST(TextChunkTest, TrueWordsAndSentencesComeFromTheBreakIterators)
{
    Auto t_words(Make(u"Hello, world! 42"));
    // The punctuation and spaces between the words are not reported as chunks, while a number
    // counts as a word.
    EXPECT_EQ(Chunks(t_words, kZVTextChunkTypeTrueWord), (std::vector<std::u16string>{u"Hello", u"world", u"42"}));
    Auto t_sentences(Make(u"One. Two."));
    // A sentence keeps the space that follows it, unlike a word.
    EXPECT_EQ(Chunks(t_sentences, kZVTextChunkTypeSentence), (std::vector<std::u16string>{u"One. ", u"Two."}));

    // A range walks its own substring but reports positions in the whole text.
    ZVRange t_range = ZVRangeMake(7, 9);
    auto t_iterator = Iterate(t_words, kZVTextChunkTypeTrueWord, &t_range);
    ASSERT_TRUE(t_iterator->Next());
    EXPECT_EQ(t_iterator->GetOffset(), 7u);
    EXPECT_EQ(t_iterator->GetLength(), 5u);
    ASSERT_TRUE(t_iterator->Next());
    // Within the substring "world! 42" the number is at 7; the range's start, also 7, is added to
    // give 14.
    EXPECT_EQ(t_iterator->GetOffset(), 14u);
    // True as soon as the last word is taken, before any Next has failed.
    EXPECT_TRUE(t_iterator->IsExhausted());
    EXPECT_FALSE(t_iterator->Next());

    Auto t_empty(Make(u""));
    EXPECT_TRUE(Chunks(t_empty, kZVTextChunkTypeSentence).empty());
}

TEST(TextChunkTest, CharactersCodepointsAndCodeUnitsStepByTheirOwnUnit)
{
    // Five code units: e, a combining accent, the two halves of a surrogate pair, and x. They form
    // three characters and four code points.
    Auto t_text(Make(u"e\u0301\U0001F600x"));
    EXPECT_EQ(Chunks(t_text, kZVTextChunkTypeCharacter),
              (std::vector<std::u16string>{u"e\u0301", u"\U0001F600", u"x"}));
    EXPECT_EQ(Chunks(t_text, kZVTextChunkTypeCodepoint),
              (std::vector<std::u16string>{u"e", u"\u0301", u"\U0001F600", u"x"}));
    EXPECT_EQ(Chunks(t_text, kZVTextChunkTypeCodeunit).size(), 5u);

    // A range that ends inside a character cuts it there.
    ZVRange t_range = ZVRangeMake(0, 1);
    // The accent at unit 1 is outside the range, so the e comes back without it.
    EXPECT_EQ(Chunks(t_text, kZVTextChunkTypeCharacter, &t_range), (std::vector<std::u16string>{u"e"}));
}

TEST(TextChunkTest, CountingReportsTheChunksStillAhead)
{
    Auto t_text(Make(u"a,b,c"));
    EXPECT_EQ(Iterate(t_text, kZVTextChunkTypeItem)->CountChunks(), 3u);
    EXPECT_EQ(Iterate(t_text, kZVTextChunkTypeCodeunit)->CountChunks(), 5u);
    auto t_iterator = Iterate(t_text, kZVTextChunkTypeCodeunit);
    ASSERT_TRUE(t_iterator->Next());
    // One of the five units has been taken, so four are ahead. Counting uses them up, which is why
    // the Next after it fails; count on a separate iterator if the walk must go on.
    EXPECT_EQ(t_iterator->CountChunks(), 4u);
    EXPECT_FALSE(t_iterator->Next());

    // An accented e, a space and an emoji: three characters, four code points, two words.
    Auto t_wide(Make(u"e\u0301 \U0001F600"));
    EXPECT_EQ(Iterate(t_wide, kZVTextChunkTypeCharacter)->CountChunks(), 3u);
    EXPECT_EQ(Iterate(t_wide, kZVTextChunkTypeCodepoint)->CountChunks(), 4u);
    EXPECT_EQ(Iterate(t_wide, kZVTextChunkTypeWord)->CountChunks(), 2u);
}

// ---- Questions about the chunks.

TEST(TextChunkTest, IsAmongMatchesWholeChunksUnderTheOptions)
{
    struct Case
    {
        // An empty needle matches only an empty chunk, which "a,,b" has as an item and "a,b" does
        // not. Words and code units are not empty, so it is not found among them.
        const char16_t *text;
        ZVTextChunkType type;
        // A needle may span neighbouring chunks, as "b,c" does among items and "bc" among code
        // units. It must begin and end at chunk boundaries: "b" is not in "ab,c", but in "ba,b"
        // the search goes on past the first hit and finds the second item.
        const char16_t *needle;
        bool among;
    } t_cases[] = {
        {u"a,,b", kZVTextChunkTypeItem, u"", true},
        {u"a,b", kZVTextChunkTypeItem, u"", false},
        {u"a,b,c,d", kZVTextChunkTypeItem, u"b,c", true},
        {u"ab,c", kZVTextChunkTypeItem, u"b", false},
        {u"a,bb", kZVTextChunkTypeItem, u"b", false},
        {u"ba,b", kZVTextChunkTypeItem, u"b", true},
        {u"x,Abc", kZVTextChunkTypeItem, u"aBC", true},
        {u"one two", kZVTextChunkTypeWord, u"", false},
        {u"one two", kZVTextChunkTypeWord, u"TWO", true},
        {u"one two", kZVTextChunkTypeWord, u"tw", false},
        {u"abc", kZVTextChunkTypeCodeunit, u"bc", true},
        {u"abc", kZVTextChunkTypeCodeunit, u"", false},
        {u"e\u0301x", kZVTextChunkTypeCharacter, u"e", false},
        {u"e\u0301x", kZVTextChunkTypeCharacter, u"e\u0301", true},
        {u"Hello, world", kZVTextChunkTypeTrueWord, u"WORLD", true},
    };
    for (const Case &t_case : t_cases)
    {
        Auto t_text(Make(t_case.text)), t_needle(Make(t_case.needle));
        // Comparison ignores case in all cases here, so "aBC" finds "Abc". Accents still count: a
        // bare e is not found where the character is an e with an accent.
        auto t_iterator = Iterate(t_text, t_case.type, nullptr, kZVStringOptionCaselessNormalised);
        EXPECT_EQ(t_iterator->IsAmong(t_needle), t_case.among) << "kind " << t_case.type;
    }
}

TEST(TextChunkTest, ChunkOffsetCountsFromTheFirstChunkAfterTheSkippedOnes)
{
    // The expected offset counts from 1 at the first chunk that was not skipped, and 0 means not
    // found: "c" in "a,b,c" is 3, or 2 once one item is skipped.
    struct Case
    {
        const char16_t *text;
        ZVTextChunkType type;
        const char16_t *needle;
        // Skipping more chunks than there are, such as 5 of 2, finds nothing and is no failure.
        uint32_t skip;
        // Limits how many chunks are looked at after the skipped ones. With one word skipped, a
        // limit of 1 looks only at "two" and misses "three"; a limit of 2 finds it.
        int32_t limit;  // -1: none
        // If false, a chunk need only contain the needle: "b" in "ab,b" is then found at 1, and as
        // a whole chunk at 2. Unlike IsAmong, a needle is compared with one chunk at a time, so
        // "bc" is not found among code units.
        bool whole;
        uint32_t expected;
    } t_cases[] = {
        {u"abc", kZVTextChunkTypeCodeunit, u"b", 1, -1, false, 2},
        {u"abc", kZVTextChunkTypeCodeunit, u"b", 2, -1, false, 0},
        {u"abc", kZVTextChunkTypeCodeunit, u"bc", 0, -1, true, 0},
        {u"abcb", kZVTextChunkTypeCodeunit, u"b", 2, 1, false, 0},
        {u"a,b,c", kZVTextChunkTypeItem, u"c", 0, -1, false, 3},
        {u"a,b,c", kZVTextChunkTypeItem, u"c", 1, -1, false, 2},
        {u"a,b,c", kZVTextChunkTypeItem, u"a", 1, -1, false, 0},
        {u"a,b,c", kZVTextChunkTypeItem, u"c", 0, 2, false, 0},
        {u"ab,b", kZVTextChunkTypeItem, u"b", 0, -1, false, 1},
        {u"ab,b", kZVTextChunkTypeItem, u"b", 0, -1, true, 2},
        {u"a,,b", kZVTextChunkTypeItem, u"", 0, -1, true, 2},
        {u"one two three", kZVTextChunkTypeWord, u"thr", 0, -1, false, 3},
        {u"one two three", kZVTextChunkTypeWord, u"thr", 0, -1, true, 0},
        {u"one two three", kZVTextChunkTypeWord, u"three", 1, 1, true, 0},
        {u"one two three", kZVTextChunkTypeWord, u"THREE", 1, 2, true, 2},
        {u"a,b", kZVTextChunkTypeItem, u"b", 5, -1, false, 0},
    };
    for (const Case &t_case : t_cases)
    {
        Auto t_text(Make(t_case.text)), t_needle(Make(t_case.needle));
        auto t_iterator = Iterate(t_text, t_case.type, nullptr, kZVStringOptionCaselessNormalised);
        // For -1 this wraps to the largest value, which is not used: a negative limit is passed as
        // a null pointer below.
        uint32_t t_limit = uint32_t(t_case.limit);
        uint32_t t_offset =
            t_iterator->ChunkOffset(t_needle, t_case.skip, t_case.limit < 0 ? nullptr : &t_limit, t_case.whole);
        EXPECT_EQ(t_offset, t_case.expected) << "kind " << t_case.type << " skip " << t_case.skip;
    }
}

TEST(TextChunkTest, DelimitedSearchesHonourBothBoundaries)
{
    // The items are ab at 0, b at 3 and cb at 5, so one whole item is b and two others merely end
    // in it.
    Auto t_text(Make(u"ab,b,cb")), t_comma(Make(u",")), t_b(Make(u"b"));
    EXPECT_TRUE(ZVChunkDelimitedContains(t_text, ZVRangeMake(0, 7), t_b, t_comma, kZVStringOptionExact));
    // The range holds just "cb", whose b has the range's end after it but a c before it, so one of
    // the two boundaries is missing.
    EXPECT_FALSE(ZVChunkDelimitedContains(t_text, ZVRangeMake(5, 2), t_b, t_comma, kZVStringOptionExact));
    uint32_t t_offset;
    // Asking for a whole item passes over the b at 1, which has an a before it, and goes on to the
    // one at 3.
    ASSERT_TRUE(ZVChunkDelimitedFind(t_text, ZVRangeMake(0, 7), t_b, t_comma, true, kZVStringOptionExact, t_offset));
    EXPECT_EQ(t_offset, 3u);
    // Without that demand the first hit counts, inside "ab".
    ASSERT_TRUE(ZVChunkDelimitedFind(t_text, ZVRangeMake(0, 7), t_b, t_comma, false, kZVStringOptionExact, t_offset));
    EXPECT_EQ(t_offset, 1u);
    EXPECT_FALSE(ZVChunkDelimitedFind(t_text, ZVRangeMake(5, 2), t_b, t_comma, true, kZVStringOptionExact, t_offset));
}

TEST(TextChunkTest, IteratorsKeepTheirOwnReferences)
{
    ZVStringRef t_text = Make(u"a b c");
    auto t_iterator = Iterate(t_text, kZVTextChunkTypeWord);
    // Gives up the test's only reference while the iterator is still needed; the count below
    // relies on the iterator holding the string itself.
    ZVValueRelease(t_text);
    EXPECT_EQ(t_iterator->CountChunks(), 3u);
}

TEST(TextChunkTest, AllItemsOfALongLineAreWalkedInOnePass)
{
    // Each item is found from the end of the previous one: the walk sees every item once and in order.
    ZVAutoRelease<ZVStringRef> t_line;
    ASSERT_TRUE(ZVStringCreateMutable(0, t_line.Out()));
    const int kItems = 2000;
    for (int i = 0; i < kItems; i++)
    {
        // The comma goes before each number but the first, so the line has no empty item at either
        // end.
        std::string t_item = (i == 0 ? "" : ",") + std::to_string(i);
        ASSERT_TRUE(ZVStringAppendNativeChars(t_line, t_item.data(), uint32_t(t_item.size())));
    }
    auto t_iterator = Iterate(t_line, kZVTextChunkTypeItem);
    int t_seen = 0;
    while (t_iterator->Next())
    {
        std::u16string t_item = TextOf(t_line, t_iterator->GetRange());
        // The digits are ASCII, so narrowing them to char loses nothing. Comparing with the
        // running number catches an item that is missed, repeated or cut wrongly.
        ASSERT_EQ(std::string(t_item.begin(), t_item.end()), std::to_string(t_seen));
        t_seen++;
    }
    // Catches a walk that stops early, which the checks inside the loop would not notice.
    EXPECT_EQ(t_seen, kItems);
}

TEST(TextChunkTest, TheFactoryGivesNoIteratorWhenMemoryRunsOut)
{
    Auto t_text(Make(u"One. Two."));
    // The three kinds find their chunks in different ways: by delimiter, by break iterator and by
    // single unit.
    for (ZVTextChunkType t_type : {kZVTextChunkTypeItem, kZVTextChunkTypeSentence, kZVTextChunkTypeCodeunit})
    {
        // The text was made before the hook is set, so the failing allocations are the factory's.
        // The hook is removed before the checks, which may need memory themselves.
        ZVMemorySetFailureHook([](size_t) { return true; });
        ZVTextChunkIterator *t_iterator =
            ZVChunkCreateTextIterator(t_text, nullptr, t_type, kZVLineEndString, kZVCommaString, kZVStringOptionExact);
        ZVMemorySetFailureHook(nullptr);
        EXPECT_EQ(t_iterator, nullptr) << "kind " << t_type;
        EXPECT_TRUE(ZVErrorIsPending());
        // Without the reset, the error of one kind would satisfy the check for the next.
        ZVErrorReset();
    }
}

/*
 * Runs the legacy value, text conversion, C string, counted string, list and byte buffer helpers
 * on small literal inputs and compares the results exactly. Where a test has many similar cases it
 * loops over a table of input and expected result. Small converters turn raw results into standard
 * containers that can be compared and printed, and the two UTF-8 ones also compare a measuring
 * call with a writing call. Results handed back through out parameters belong to the test, which
 * releases them by hand with the matching call or leaves that to an auto-release holder. The tests
 * share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/legacy_helpers.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"

namespace
{
// Builds the result from pointer and length, so a zero byte inside the string would not cut it
// short. It does not release p_string; the caller still has to.
std::string Text(ZVStringRef p_string)
{
    uint32_t t_length = 0;
    const char *t_chars = ZVStringGetNativeCharPtrAndLength(p_string, t_length);
    return std::string(t_chars, t_length);
}

TEST(LegacyValueTest, EmptinessInTheOlderSense)
{
    ZVAutoRelease<ZVListRef> t_list;
    ASSERT_TRUE(ZVListCreateMutable('\n', t_list.Out()));
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
    EXPECT_TRUE(ZVValueIsEmpty(nullptr));
    EXPECT_TRUE(ZVValueIsEmpty(kZVNull));
    EXPECT_TRUE(ZVValueIsEmpty(kZVEmptyName));
    EXPECT_TRUE(ZVValueIsEmpty(kZVEmptyString));
    EXPECT_TRUE(ZVValueIsEmpty(kZVEmptyData));
    EXPECT_TRUE(ZVValueIsEmpty(t_array.Get()));
    EXPECT_TRUE(ZVValueIsEmpty(t_list.Get()));
    // Zero and false are values in their own right, so unlike null they do not count as empty.
    EXPECT_FALSE(ZVValueIsEmpty(kZVZero));
    EXPECT_FALSE(ZVValueIsEmpty(kZVFalse));
    EXPECT_FALSE(ZVValueIsEmpty(ZVSTR("a")));
    // A null C string still adds an element, an empty one. The list then counts as non-empty
    // although its only element has no text, so emptiness goes by elements and not by characters.
    ASSERT_TRUE(ZVListAppendCString(t_list, nullptr));
    EXPECT_FALSE(ZVValueIsEmpty(t_list.Get()));
    EXPECT_TRUE(ZVValueIsArray(t_array.Get()));
    EXPECT_FALSE(ZVValueIsArray(ZVSTR("a")));
}

TEST(LegacyValueTest, LegacyStringOfEachKindOfValue)
{
    ZVAutoRelease<ZVNumberRef> t_half, t_int;
    ASSERT_TRUE(ZVNumberCreateWithReal(0.5, t_half.Out()));
    ASSERT_TRUE(ZVNumberCreateWithInteger(42, t_int.Out()));
    ZVAutoRelease<ZVDataRef> t_data;
    // 0xE9 with nothing after it is not valid UTF-8. The table expects the same two bytes back, so
    // data becomes text byte for byte, without decoding.
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("x\xE9"), 2, t_data.Out()));
    const struct
    {
        // Borrowed: the numbers and the data stay owned by the holders above, which outlive the
        // table.
        ZVValueRef value;
        const char *text;
    } t_cases[] = {
        {kZVNull, ""},          {kZVEmptyArray, ""},    {kZVTrue, "true"}, {kZVFalse, "false"},
        {t_half.Get(), "0.5"},  {t_int.Get(), "42"},    {ZVNAME("Key"), "Key"},
        {ZVSTR("plain"), "plain"}, {t_data.Get(), "x\xE9"},
    };
    for (const auto &t_case : t_cases)
    {
        ZVStringRef t_string;
        ASSERT_TRUE(ZVValueCopyAsLegacyString(t_case.value, t_string)) << t_case.text;
        EXPECT_EQ(Text(t_string), t_case.text);
        // The copy belongs to the caller, so it is released on each pass, before the next row
        // reuses the variable.
        ZVValueRelease(t_string);
    }
}

TEST(LegacyValueTest, WholeTextLongAndReal)
{
    long t_long = 0;
    double t_real = 0;
    // Leading space is skipped, but the rest must be used up entirely: the trailing space in "12 "
    // makes the next conversion fail.
    EXPECT_TRUE(ZVU_string_to_long(ZVSTR(" -12"), t_long));
    EXPECT_EQ(t_long, -12);
    EXPECT_FALSE(ZVU_string_to_long(ZVSTR("12 "), t_long));
    EXPECT_FALSE(ZVU_string_to_long(ZVSTR(""), t_long));
    // Twenty nines are about 1e20, beyond even a 64-bit long (about 9.2e18). Overflow is reported
    // as failure and not clamped to the largest value.
    EXPECT_FALSE(ZVU_string_to_long(ZVSTR("99999999999999999999"), t_long));
    EXPECT_TRUE(ZVU_string_to_real(ZVSTR("2.5e2"), t_real));
    EXPECT_EQ(t_real, 250.0);
    EXPECT_FALSE(ZVU_string_to_real(ZVSTR("2.5x"), t_real));
}

// Sizes passed to and returned by the decoder are in bytes, while the vector counts two-byte
// units, hence the divisions by 2. A buffer size of 2 therefore leaves room for a single unit.
std::vector<unichar_t> Decode(const std::string &p_bytes, uint32_t p_buffer_size = 1024)
{
    std::vector<unichar_t> t_units(p_buffer_size / 2);
    uint32_t t_measure = ZVU_utf8_decode(reinterpret_cast<const byte_t *>(p_bytes.data()), uint32_t(p_bytes.size()),
                                         nullptr, 0);
    uint32_t t_size = ZVU_utf8_decode(reinterpret_cast<const byte_t *>(p_bytes.data()), uint32_t(p_bytes.size()),
                                      t_units.data(), p_buffer_size);
    // The measuring call ignores the buffer limit, so the two sizes have to agree only when
    // everything fits. For "ab" with 2 bytes of room the measure is 4 and the written size 2.
    if (p_buffer_size >= t_measure)
    {
        EXPECT_EQ(t_measure, t_size);
    }
    t_units.resize(t_size / 2);
    return t_units;
}

// Malformed input is skipped and never fails the call. For a valid pair, F0 9F 98 80 is U+1F600;
// less 0x10000 that leaves 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten bits 0x200
// give 0xDE00. Some literals are written in two parts because a following letter such as A or B
// would otherwise be read as part of the hex escape.
TEST(Utf8Test, LenientDecoderTable)
{
    const struct
    {
        std::string bytes;
        std::vector<unichar_t> units;
    } t_cases[] = {
        {"A\xC3" "A", {u'A', u'A'}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {"\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC}},
        // Overlong forms and surrogate values pass as they always have.
        {"\xC0\x81", {0x01}},
        {"\xED\xA0\x80", {0xD800}},
        // Past U+10FFFF no surrogate pair exists: the sequence is dropped, not turned into a broken pair.
        {"A\xF4\x90\x80\x80" "B", {u'A', u'B'}},
        {"\xF7\xBF\xBF\xBF", {}},
        {"\xFF\x80" "Z", {u'Z'}},
        {"\xE2\x82", {}},
    };
    for (const auto &t_case : t_cases)
        EXPECT_EQ(Decode(t_case.bytes), t_case.units);
}

TEST(Utf8Test, DecoderStopsBeforeAUnitOrPairThatDoesNotFit)
{
    EXPECT_EQ(Decode("ab", 2), (std::vector<unichar_t>{u'a'}));
    // Room for one unit only: half a pair is never written.
    EXPECT_EQ(Decode("\xF0\x9F\x98\x80", 2), (std::vector<unichar_t>{}));
}

// Input size is in bytes, two per unit. p_limit is the room the encoder is told it has and must
// not exceed the 1024 bytes really allocated. With a limit of 3, 'a' takes one byte and U+20AC
// needs three more, so output stops after "a".
std::string Encode(const std::vector<unichar_t> &p_units, uint32_t p_extra_byte = 0, uint32_t p_limit = 1024)
{
    std::vector<byte_t> t_bytes(1024);
    uint32_t t_size = uint32_t(p_units.size() * 2) + p_extra_byte;
    uint32_t t_measure = ZVU_utf8_encode(p_units.data(), t_size, nullptr, 0);
    uint32_t t_length = ZVU_utf8_encode(p_units.data(), t_size, t_bytes.data(), p_limit);
    if (p_limit >= t_measure)
    {
        EXPECT_EQ(t_measure, t_length);
    }
    return std::string(reinterpret_cast<char *>(t_bytes.data()), t_length);
}

TEST(Utf8Test, EncoderTable)
{
    EXPECT_EQ(Encode({u'A', 0xE9, 0x20AC}), "A\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(Encode({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
    // A lone high surrogate is a three-byte form of its own.
    EXPECT_EQ(Encode({0xD83D}), "\xED\xA0\xBD");
    // In the wrong order the two surrogates do not form a pair, so each is encoded alone in three
    // bytes and the order is kept.
    EXPECT_EQ(Encode({0xDE00, 0xD83D}), "\xED\xB8\x80\xED\xA0\xBD");
    // An odd last byte is ignored.
    std::vector<unichar_t> t_with_spare{u'a', u'b'};
    // Three bytes hold all of 'a' and half of 'b', so only one output byte is measured.
    EXPECT_EQ(ZVU_utf8_encode(t_with_spare.data(), 3, nullptr, 0), 1u);
    // A character that does not fit is not cut.
    EXPECT_EQ(Encode({u'a', 0x20AC}, 0, 3), "a");
}

TEST(Utf8Test, CStringFormsAndTheNativeCodePage)
{
    char *t_native = nullptr;
    // The accented e and the euro sign have single-byte forms in the native code page, 0xE9 and
    // 0x80. The last two characters have none and become one question mark each, even the one that
    // takes a surrogate pair.
    ASSERT_TRUE(ZVUTF8ToNativeCString("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xD0\x96", t_native));
    EXPECT_STREQ(t_native, "caf\xE9 \x80 ? ?");
    ZVCStringFree(t_native);

    char *t_utf8 = nullptr;
    ASSERT_TRUE(ZVNativeToUTF8CString("\x80\xE9", t_utf8));
    EXPECT_STREQ(t_utf8, "\xE2\x82\xAC\xC3\xA9");
    // Freed here because the same variable receives a new string further down, and the old one
    // would leak.
    ZVCStringFree(t_utf8);

    unichar_t *t_wide = nullptr;
    ASSERT_TRUE(ZVUTF8ToWideCString("a\xF0\x9F\x98\x80", t_wide));
    EXPECT_EQ(t_wide[0], u'a');
    EXPECT_EQ(t_wide[1], 0xD83D);
    EXPECT_EQ(t_wide[2], 0xDE00);
    EXPECT_EQ(t_wide[3], 0);
    ASSERT_TRUE(ZVWideCStringToUTF8CString(t_wide, t_utf8));
    EXPECT_STREQ(t_utf8, "a\xF0\x9F\x98\x80");
    ZVCStringFree(t_utf8);
    // The wide string is released with the plain memory call, not with the one used for C strings.
    ZVMemoryDeallocate(t_wide);
    EXPECT_FALSE(ZVWideCStringToUTF8CString(nullptr, t_utf8));
}

// Takes over the array: the strings are copied first, then the array and its pieces are freed, so
// the caller must not touch p_pieces afterwards.
std::vector<std::string> Pieces(char **p_pieces, uint32_t p_count)
{
    std::vector<std::string> t_result(p_pieces, p_pieces + p_count);
    ZVCStringArrayFree(p_pieces, p_count);
    return t_result;
}

// Each separator adds one piece, so the three commas in "a,b,,c" give four. Empty text still gives
// one empty piece, whereas null text gives none.
TEST(CStringTest, SplitKeepsEmptyPieces)
{
    const struct
    {
        const char *text;
        std::vector<std::string> pieces;
    } t_cases[] = {
        {"", {""}}, {"a,", {"a", ""}}, {"a,b,,c", {"a", "b", "", "c"}}, {",", {"", ""}}, {"abc", {"abc"}},
    };
    for (const auto &t_case : t_cases)
    {
        char **t_pieces = nullptr;
        uint32_t t_count = 0;
        ASSERT_TRUE(ZVCStringSplit(t_case.text, ',', t_pieces, t_count));
        EXPECT_EQ(Pieces(t_pieces, t_count), t_case.pieces) << t_case.text;
    }
    char **t_pieces = nullptr;
    // Starts at 7 so that the zero checked below can only have been written by the call.
    uint32_t t_count = 7;
    ASSERT_TRUE(ZVCStringSplit(nullptr, ',', t_pieces, t_count));
    EXPECT_EQ(t_count, 0u);
}

// Unlike the plain split, runs of spaces count as one separator and never yield empty words. A
// quoted run keeps its quotes and inner spaces, and an unclosed quote reaches to the end of the
// text.
TEST(CStringTest, SplitWordsKeepsQuotedRuns)
{
    const struct
    {
        const char *text;
        std::vector<std::string> words;
    } t_cases[] = {
        {"a \"b c\" d", {"a", "\"b c\"", "d"}},
        {"  x   y ", {"x", "y"}},
        {"a \"open to end", {"a", "\"open to end"}},
        {"", {}},
    };
    for (const auto &t_case : t_cases)
    {
        char **t_words = nullptr;
        uint32_t t_count = 0;
        ASSERT_TRUE(ZVCStringSplitWords(t_case.text, t_words, t_count));
        EXPECT_EQ(Pieces(t_words, t_count), t_case.words) << t_case.text;
    }
}

TEST(CStringTest, JoinTreatsNullAsEmpty)
{
    // Writable arrays, because the pointer table holds non-const char pointers and a literal
    // cannot convert to one.
    char t_a[] = "a", t_c[] = "c";
    char *t_texts[] = {t_a, nullptr, t_c};
    char *t_joined = nullptr;
    ASSERT_TRUE(ZVCStringJoin(t_texts, 3, ';', t_joined));
    EXPECT_STREQ(t_joined, "a;;c");
    ZVCStringFree(t_joined);
}

TEST(CStringTest, ComparisonsAndSearches)
{
    EXPECT_TRUE(ZVCStringIsAllDigits("123"));
    // Empty text passes because no character breaks the rule; null fails.
    EXPECT_TRUE(ZVCStringIsAllDigits(""));
    EXPECT_FALSE(ZVCStringIsAllDigits("12a"));
    EXPECT_FALSE(ZVCStringIsAllDigits(nullptr));

    EXPECT_EQ(ZVU_strcasecmp("ABC", "abc"), 0);
    EXPECT_LT(ZVU_strcasecmp("abc", "ABD"), 0);
    // The result is the difference of the folded characters, here 1. Without folding, 'b' - 'A'
    // would be 33.
    EXPECT_EQ(ZVU_strcasecmp("b", "A"), 'b' - 'a');
    EXPECT_EQ(ZVU_strncasecmp("abcX", "ABCy", 3), 0);
    // 0xC9 and 0xE9 are the two cases of one accented letter in the native code page, so folding
    // reaches beyond ASCII.
    EXPECT_TRUE(ZVCStringIsEqualCaseless("\xC9t\xE9", "\xE9T\xC9"));

    EXPECT_TRUE(ZVCStringIsEqualNullSafe(nullptr, nullptr));
    EXPECT_FALSE(ZVCStringIsEqualNullSafe("a", nullptr));
    EXPECT_TRUE(ZVCStringIsEqualCaselessNullSafe("A", "a"));
    EXPECT_TRUE(ZVCStringIsEqualNNullSafe("abX", "abY", 2));

    EXPECT_TRUE(ZVCStringBeginsWithCaseless("Hello", "he"));
    EXPECT_TRUE(ZVCStringEndsWith("Hello", "llo"));
    EXPECT_FALSE(ZVCStringEndsWith("lo", "llo"));
    EXPECT_TRUE(ZVCStringEndsWithCaseless("Hello", "LO"));

    uint32_t t_index = 99;
    EXPECT_TRUE(ZVCStringFirstIndexOf("banana", 'n', t_index));
    EXPECT_EQ(t_index, 2u);
    EXPECT_TRUE(ZVCStringLastIndexOf("banana", 'n', t_index));
    EXPECT_EQ(t_index, 4u);
    // Matches may overlap: "ana" is found at 3 although the match at 1 also covers that position.
    EXPECT_TRUE(ZVCStringLastIndexOfString("banana", "ana", t_index));
    EXPECT_EQ(t_index, 3u);
    EXPECT_TRUE(ZVCStringFirstIndexOfString("banana", "ana", t_index));
    EXPECT_EQ(t_index, 1u);
    EXPECT_FALSE(ZVCStringFirstIndexOf(nullptr, 'a', t_index));
    EXPECT_FALSE(ZVCStringContains("banana", "nab"));
    EXPECT_EQ(ZVCStringLength(nullptr), 0u);
    EXPECT_TRUE(ZVCStringIsEmpty(nullptr));
}

// The 1000-character argument makes the result 1003 characters long. Appending may replace the
// pointer held in t_text, so no other copy of it should be kept across the calls.
TEST(CStringTest, FormatMeasuresFirstAndAppendReallocates)
{
    char *t_text = nullptr;
    std::string t_long(1000, 'x');
    ASSERT_TRUE(ZVCStringFormat(t_text, "%s-%d", t_long.c_str(), 42));
    EXPECT_EQ(std::string(t_text), t_long + "-42");
    ASSERT_TRUE(ZVCStringAppendFormat(t_text, "/%u", 7u));
    ASSERT_TRUE(ZVCStringAppend(t_text, nullptr));
    EXPECT_EQ(std::string(t_text), t_long + "-42/7");
    ZVCStringFree(t_text);

    // A non-null marker that is never dereferenced; it shows that cloning null succeeds and stores
    // null.
    char *t_clone = reinterpret_cast<char *>(1);
    ASSERT_TRUE(ZVCStringClone(nullptr, t_clone));
    EXPECT_EQ(t_clone, nullptr);
    char *t_dup = ZVU_strndup("abcdef", 3);
    EXPECT_STREQ(t_dup, "abc");
    ZVCStringFree(t_dup);
}

TEST(CountedStringTest, EqualityAndCharacterSearch)
{
    ZVCountedString t_a, t_b, t_c;
    t_a.Set("Abc");
    t_b.Set("aBC");
    t_c.Set(nullptr);
    EXPECT_EQ(t_c.length, 0u);
    EXPECT_FALSE(ZVCountedStringIsEqual(t_a, t_b));
    EXPECT_TRUE(ZVCountedStringIsEqualCaseless(t_a, t_b));
    EXPECT_FALSE(ZVCountedStringDiffersCaseless(t_a, t_b));
    EXPECT_TRUE(ZVCountedStringDiffersCaseless(t_a, t_c));

    const char *t_cursor = "a,b,c";
    uint32_t t_remaining = 5;
    // The cursor stops on the match, not after it, and the remaining count includes the match: 5
    // becomes 4. To find the next one a caller must step over it first. A miss leaves both values
    // as they were.
    ASSERT_TRUE(ZVCountedFindChar(t_cursor, t_remaining, ',', false));
    EXPECT_EQ(t_remaining, 4u);
    EXPECT_EQ(*t_cursor, ',');
    const char *t_before = t_cursor;
    EXPECT_FALSE(ZVCountedFindChar(t_cursor, t_remaining, ';', false));
    EXPECT_EQ(t_cursor, t_before);
    EXPECT_EQ(t_remaining, 4u);

    const unichar_t t_wide[] = {u'x', 0x2022, u'y'};
    const char *t_wide_cursor = reinterpret_cast<const char *>(t_wide);
    // Counted in units, not bytes: the cursor moves two bytes while the count drops from 3 to 2.
    uint32_t t_wide_remaining = 3;
    ASSERT_TRUE(ZVCountedFindChar(t_wide_cursor, t_wide_remaining, 0x2022, true));
    EXPECT_EQ(t_wide_cursor, reinterpret_cast<const char *>(t_wide + 1));
    EXPECT_EQ(t_wide_remaining, 2u);

    ZVStringRef t_string;
    ASSERT_TRUE(ZVCountedStringToString(t_a, t_string));
    EXPECT_TRUE(ZVStringIsEqualToCounted(t_string, t_b, kZVStringOptionCaseless));
    EXPECT_FALSE(ZVStringIsEqualToCounted(t_string, t_b, kZVStringOptionExact));
    ZVValueRelease(t_string);
}

struct Node : ZVSimpleListNode
{
    int tag;
};

// Follows next until null. The cast is valid only because every node in these lists is a Node.
std::vector<int> Tags(ZVSimpleListNode *p_list)
{
    std::vector<int> t_tags;
    for (; p_list != nullptr; p_list = p_list->next)
        t_tags.push_back(static_cast<Node *>(p_list)->tag);
    return t_tags;
}

TEST(SimpleListTest, AppendPushPopAndRemove)
{
    // The list only links these nodes and does not own them, so nothing is freed here.
    Node t_nodes[4];
    for (int i = 0; i < 4; i++)
        t_nodes[i].tag = i;
    ZVSimpleListNode *t_list = nullptr;
    ZVSimpleListAppend(t_list, &t_nodes[1]);
    ZVSimpleListAppend(t_list, &t_nodes[2]);
    ZVSimpleListPush(t_list, &t_nodes[0]);
    ZVSimpleListAppend(t_list, &t_nodes[3]);
    EXPECT_EQ(Tags(t_list), (std::vector<int>{0, 1, 2, 3}));
    ZVSimpleListRemove(t_list, &t_nodes[2]);
    // Removing a node that is not in the list must leave the list unchanged.
    Node t_stranger;
    t_stranger.next = nullptr;
    ZVSimpleListRemove(t_list, &t_stranger);
    EXPECT_EQ(Tags(t_list), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(ZVSimpleListPop(t_list), &t_nodes[0]);
    EXPECT_EQ(Tags(t_list), (std::vector<int>{1, 3}));
}

TEST(ByteBufferTest, BlocksRoundTripAndShortReadsLeaveTheOffset)
{
    ZVLegacyByteBuffer t_buffer;
    ASSERT_TRUE(ZVByteBufferAppendUInt32(t_buffer, 0x01020304));
    ASSERT_TRUE(ZVByteBufferAppendBlock(t_buffer, "hello", 5));
    ASSERT_TRUE(ZVByteBufferAppendBlock(t_buffer, nullptr, 0));
    // The number takes 4 bytes, "hello" a 4-byte length plus 5, and the empty block just its
    // length, 17 in all.
    ASSERT_EQ(t_buffer.length, 4u + 9u + 4u);
    EXPECT_EQ(t_buffer.capacity, t_buffer.length);
    // Host order: the low byte first on this machine.
    EXPECT_EQ(t_buffer.memory[0], 0x04);

    // Shared by the reads below; each success moves it on, to 4, then 13, then 17.
    uint32_t t_offset = 0, t_value = 0;
    ASSERT_TRUE(ZVByteBufferReadUInt32(t_buffer.memory, t_buffer.length, t_offset, t_value));
    EXPECT_EQ(t_value, 0x01020304u);

    byte_t t_small[2];
    // In and out: it goes in as the caller's buffer and comes back either unchanged or pointing to
    // a new allocation when the block does not fit. Five bytes do not fit in two, so here the
    // result is allocated and must be freed.
    byte_t *t_bytes = t_small;
    uint32_t t_count = 0;
    ASSERT_TRUE(ZVByteBufferReadBlock(t_buffer.memory, t_buffer.length, t_offset, t_bytes, sizeof(t_small), t_count));
    ASSERT_EQ(t_count, 5u);
    EXPECT_NE(t_bytes, t_small);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(t_bytes), 5), "hello");
    ZVMemoryDeallocate(t_bytes);

    byte_t t_large[16];
    // Must be set again, since the pointer was freed just above.
    t_bytes = t_large;
    ASSERT_TRUE(ZVByteBufferReadBlock(t_buffer.memory, t_buffer.length, t_offset, t_bytes, sizeof(t_large), t_count));
    EXPECT_EQ(t_count, 0u);
    EXPECT_EQ(t_offset, t_buffer.length);
    EXPECT_FALSE(ZVByteBufferReadUInt32(t_buffer.memory, t_buffer.length, t_offset, t_value));
    EXPECT_EQ(t_offset, t_buffer.length);

    // A block whose length claims more than the buffer holds fails before allocating.
    ZVLegacyByteBuffer t_corrupt;
    ASSERT_TRUE(ZVByteBufferAppendUInt32(t_corrupt, 0xFFFFFFF0u));
    ASSERT_TRUE(ZVByteBufferAppend(t_corrupt, "ab", 2));
    t_offset = 0;
    t_bytes = nullptr;
    EXPECT_FALSE(ZVByteBufferReadBlock(t_corrupt.memory, t_corrupt.length, t_offset, t_bytes, 0, t_count));
    // The length itself could be read, yet the offset goes back to before it, so a failed read
    // consumes nothing.
    EXPECT_EQ(t_offset, 0u);
    EXPECT_EQ(t_bytes, nullptr);
    ZVByteBufferFree(t_corrupt);
    ZVByteBufferFree(t_buffer);
}

TEST(StringListTest, AppendsCountedAndNumbers)
{
    // A plain reference and not an auto-release holder, because the final copy call also releases
    // the list.
    ZVListRef t_list;
    ASSERT_TRUE(ZVListCreateMutable(',', t_list));
    ZVCountedString t_counted;
    t_counted.Set("abcdef", 2);
    ASSERT_TRUE(ZVListAppendCounted(t_list, t_counted));
    ASSERT_TRUE(ZVListAppendInteger(t_list, -5));
    // Larger than the signed 32-bit maximum of 2147483647, so a signed conversion would print a
    // negative number.
    ASSERT_TRUE(ZVListAppendUnsignedInteger(t_list, 4000000000u));
    ASSERT_TRUE(ZVListAppendCString(t_list, nullptr));
    ZVStringRef t_string;
    ASSERT_TRUE(ZVListCopyAsStringAndRelease(t_list, t_string));
    EXPECT_EQ(Text(t_string), "ab,-5,4000000000,");
    ZVValueRelease(t_string);
}
} // namespace

// String comparison and search under the four options, over every pairing of storage forms: native, UTF-16
// made without facts (which may still fit the code page) and UTF-16 that cannot be native.
#include <gtest/gtest.h>

#include <string>

#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{
// Runs tables of short texts through the string comparison and search functions and checks each
// answer against a hand-written expectation. A row is repeated for the storage forms and the
// options, since the answer may depend on the text and the option but not on how the text is
// stored. Make picks the storage form, Pair keeps the two operands of one check, and Show turns a
// failing text into readable ASCII. The expected arrays are read with the same index as kOptions,
// so their columns and that list have to stay in step.
typedef std::u16string U16;

// 0: the create call that stores native whenever the text fits; 1: always UTF-16, no facts known.
ZVStringRef Make(const U16 &p_text, int p_form)
{
    // Starts as null because a failed create only records a test failure below and the function
    // still returns. If the call leaves its output alone, the caller gets null and not an
    // uninitialised pointer.
    ZVStringRef t_string = nullptr;
    bool t_made = p_form == 0 ? ZVStringCreateWithChars(p_text.data(), uint32_t(p_text.size()), t_string)
                              : ZVStringCreateUnicodeWithChars(p_text.data(), uint32_t(p_text.size()), t_string);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(t_made);
    return t_string;
}

std::string Show(const U16 &p_text)
{
    std::string t_out;
    for (char16_t c : p_text)
    {
        if (c < 0x80)
            t_out += char(c);
        else
        {
            // A unit is at most 0xFFFF, so the escape takes six characters and a terminator, seven
            // of the twelve bytes.
            char t_hex[12];
            std::snprintf(t_hex, sizeof(t_hex), "\\u%04X", unsigned(c));
            t_out += t_hex;
        }
    }
    return t_out;
}

// Column i of an expected array belongs to entry i here, and failure messages print that index as
// the option. Reordering this list means reordering the columns of the tables too.
constexpr ZVStringOptions kOptions[4] = {kZVStringOptionExact, kZVStringOptionNormalised, kZVStringOptionCaseless,
                                         kZVStringOptionCaselessNormalised};

class Pair
{
  public:
    Pair(const U16 &p_left, int p_left_form, const U16 &p_right, int p_right_form)
        : left(Make(p_left, p_left_form)), right(Make(p_right, p_right_form))
    {
    }
    ZVAutoRelease<ZVStringRef> left, right;
};
} // namespace

// Each row gives sixteen combinations: two forms on the left, two on the right and four options.
TEST(StringCompareTest, EqualityUnderEachOptionAndEveryStoragePairing)
{
    struct Case
    {
        U16 left, right;
        bool equal[4];
    };
    const Case t_cases[] = {
        {u"", u"", {true, true, true, true}},
        {u"", u"a", {false, false, false, false}},
        {u"abc", u"abc", {true, true, true, true}},
        {u"abc", u"ABC", {false, false, true, true}},
        {u"\u00E9", u"e\u0301", {false, true, false, true}},
        {u"\u00C9", u"e\u0301", {false, false, false, true}},
        // Characters that fold or normalise into the code page.
        {u"k", u"\u212A", {false, false, true, true}},
        {u"K", u"\u212A", {false, true, true, true}},
        {u"s", u"\u017F", {false, false, true, true}},
        {u"\u00B5", u"\u03BC", {false, false, true, true}},
        {u"\u00C5", u"\u212B", {false, true, true, true}},
        {u"\u00E5", u"\u212B", {false, false, true, true}},
        {u"stra\u00DFe", u"STRASSE", {false, false, false, false}},
        {u"\u00DF", u"\u1E9E", {false, false, true, true}},
        {u"\u65E5\u672C", u"\u65E5\u672C", {true, true, true, true}},
        {u"x\U0001F600", u"X\U0001F600", {false, false, true, true}},
        {u"\u0160\u00FF", u"\u0161\u0178", {false, false, true, true}},
    };
    for (const Case &t_case : t_cases)
        for (int t_left_form = 0; t_left_form < 2; t_left_form++)
            for (int t_right_form = 0; t_right_form < 2; t_right_form++)
                for (int o = 0; o < 4; o++)
                {
                    // Built anew for each option, so that nothing a string remembers from a check
                    // under one option can help the next.
                    Pair t_pair(t_case.left, t_left_form, t_case.right, t_right_form);
                    EXPECT_EQ(ZVStringIsEqualTo(t_pair.left, t_pair.right, kOptions[o]), t_case.equal[o])
                        << Show(t_case.left) << " / " << Show(t_case.right) << " forms " << t_left_form
                        << t_right_form << " option " << o;
                    // Swapping the operands also swaps the storage forms, so a path written for
                    // native against UTF-16 is checked against its mirror image.
                    EXPECT_EQ(ZVStringIsEqualTo(t_pair.right, t_pair.left, kOptions[o]), t_case.equal[o]);
                    // Ordering must return 0 exactly where equality says true; code that sorts
                    // with one and matches with the other depends on that.
                    EXPECT_EQ(ZVStringCompareTo(t_pair.left, t_pair.right, kOptions[o]) == 0, t_case.equal[o])
                        << Show(t_case.left) << " / " << Show(t_case.right) << " option " << o;
                }
}

TEST(StringCompareTest, UTF16WithoutFactsEqualsTheSameNativeText)
{
    // Made without the can-be-native bit: the early answer must not read the missing bit as "cannot".
    const char *t_native = "plain text \xE9";
    ZVAutoRelease<ZVStringRef> t_left, t_right;
    ASSERT_TRUE(ZVStringCreateWithCString(t_native, t_left.Out()));
    // U+00E9 is the character that the byte 0xE9 stands for in the native text, so both strings
    // hold the same twelve characters.
    U16 t_units = u"plain text \u00E9";
    ASSERT_TRUE(ZVStringCreateUnicodeWithChars(t_units.data(), uint32_t(t_units.size()), t_right.Out()));
    // Guards the test itself: with native storage here, the loop would compare two native strings
    // and prove nothing about missing facts.
    ASSERT_FALSE(ZVStringIsNative(t_right));
    for (ZVStringOptions o : kOptions)
    {
        // False means only that equality cannot be ruled out. The full comparison below still has
        // to run and find the texts equal.
        EXPECT_FALSE(ZVStringCantBeEqualToNative(t_right, o));
        EXPECT_TRUE(ZVStringIsEqualTo(t_left, t_right, o)) << o;
        EXPECT_TRUE(ZVStringIsEqualToCString(t_right, t_native, o)) << o;
    }
}

TEST(StringCompareTest, EarlyAnswerOnlyWhereNoOptionCanReachTheCodePage)
{
    struct Case
    {
        U16 text;
        bool cant[4];
    };
    const Case t_cases[] = {
        {u"\u65E5", {true, true, true, true}},
        {u"\u212A", {true, false, false, false}},
        {u"\u017F", {true, false, false, false}},
        {u"\u03BC", {true, true, false, false}},
        {u"e\u0301", {true, false, true, false}},
        {u"\U0001F600", {true, true, true, true}},
        {u"abc", {false, false, false, false}},
    };
    for (const Case &t_case : t_cases)
        for (int o = 0; o < 4; o++)
        {
            // Form 1 keeps even "abc" in UTF-16, so its row shows that the storage form alone must
            // not lead to a "cannot" answer.
            ZVAutoRelease<ZVStringRef> t_string(Make(t_case.text, 1));
            EXPECT_EQ(ZVStringCantBeEqualToNative(t_string, kOptions[o]), t_case.cant[o])
                << Show(t_case.text) << " option " << o;
        }
    ZVAutoRelease<ZVStringRef> t_native(Make(u"abc", 0));
    EXPECT_FALSE(ZVStringCantBeEqualToNative(t_native, kZVStringOptionExact));
}

TEST(StringCompareTest, OrderUnderEachOption)
{
    struct Case
    {
        U16 left, right;
        // Only the sign is listed, as the table does not pin down the size of a non-zero result.
        int sign[4];
    };
    const Case t_cases[] = {
        {u"abc", u"abd", {-1, -1, -1, -1}},
        {u"ab", u"abc", {-1, -1, -1, -1}},
        {u"B", u"a", {-1, -1, 1, 1}},
        {u"", u"x", {-1, -1, -1, -1}},
        {u"x", u"", {1, 1, 1, 1}},
        {u"\u00E9", u"e\u0301", {1, 0, 1, 0}},
    };
    // Reduces a result to -1, 0 or 1 so that it can be compared with the table.
    auto t_sign = [](int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const Case &t_case : t_cases)
        for (int t_left_form = 0; t_left_form < 2; t_left_form++)
            for (int t_right_form = 0; t_right_form < 2; t_right_form++)
                for (int o = 0; o < 4; o++)
                {
                    Pair t_pair(t_case.left, t_left_form, t_case.right, t_right_form);
                    EXPECT_EQ(t_sign(ZVStringCompareTo(t_pair.left, t_pair.right, kOptions[o])), t_case.sign[o])
                        << Show(t_case.left) << " / " << Show(t_case.right) << " forms " << t_left_form
                        << t_right_form << " option " << o;
                }
    // Two native texts differing in length compare as m - n.
    Pair t_pair(u"ab", 0, u"abcd", 0);
    // "ab" is a prefix of "abcd", so no character decides and the result is 2 - 4 = -2.
    EXPECT_EQ(ZVStringCompareTo(t_pair.left, t_pair.right, kZVStringOptionExact), -2);
}

TEST(StringCompareTest, SearchesUnderEachOption)
{
    // Expected offsets per option; -1 is "not found".
    struct Case
    {
        U16 text, needle;
        // The offset at which the search starts; a match that begins earlier is passed over.
        uint32_t after;
        // Signed and 64 bits wide, so that -1 cannot collide with any 32-bit offset.
        int64_t first[4];
    };
    // "bc" from offset 2 in "abcbc" skips the match at 1 and gives 3. In the row with two U+1F600,
    // offset 2 is the second half of the first pair, so the answer is the second pair at 4. In the
    // last row folding makes the capital at 0 match before the small letter at 11. An empty needle
    // is never found.
    const Case t_cases[] = {
        {u"abcbc", u"bc", 2, {3, 3, 3, 3}},
        {u"abc", u"", 0, {-1, -1, -1, -1}},
        {u"xa", u"A", 0, {-1, -1, 1, 1}},
        {u"Hello", u"LL", 0, {-1, -1, 2, 2}},
        {u"ab", u"abc", 0, {-1, -1, -1, -1}},
        {u"xe\u0301y", u"\u00E9", 0, {-1, 1, -1, 1}},
        {u"abc\u212A", u"k", 0, {-1, -1, 3, 3}},
        {u"abc\u212A", u"K", 0, {-1, 3, 3, 3}},
        {u"kette", u"\u212A", 0, {-1, -1, 0, 0}},
        {u"Kette", u"\u212A", 0, {-1, 0, 0, 0}},
        {u"a\U0001F600b\U0001F600", u"\U0001F600", 2, {4, 4, 4, 4}},
        {u"\u00C0 la carte \u00E0", u"\u00E0", 0, {11, 11, 0, 0}},
    };
    for (const Case &t_case : t_cases)
        for (int t_text_form = 0; t_text_form < 2; t_text_form++)
            for (int t_needle_form = 0; t_needle_form < 2; t_needle_form++)
                for (int o = 0; o < 4; o++)
                {
                    Pair t_pair(t_case.text, t_text_form, t_case.needle, t_needle_form);
                    uint32_t t_offset = 0;
                    bool t_found =
                        ZVStringFirstIndexOf(t_pair.left, t_pair.right, t_case.after, kOptions[o], t_offset);
                    // The offset is read only after a hit, so nothing is assumed about its value
                    // after a miss.
                    EXPECT_EQ(t_found ? int64_t(t_offset) : -1, t_case.first[o])
                        << Show(t_case.text) << " / " << Show(t_case.needle) << " forms " << t_text_form
                        << t_needle_form << " option " << o;
                    // ZVStringContains takes no starting offset, so its answer can be compared
                    // only with rows that search from the beginning.
                    if (t_case.after == 0)
                    {
                        EXPECT_EQ(ZVStringContains(t_pair.left, t_pair.right, kOptions[o]), t_case.first[o] >= 0);
                    }
                }
}

TEST(StringCompareTest, LastIndexAndCountAndFind)
{
    struct Case
    {
        U16 text, needle;
        // Bounds where a match may end, not just where it begins: in "abcabc" with 5, the match at
        // 3 would run to 6, so the answer is 0.
        uint32_t before;
        int64_t last[4];
    };
    const Case t_cases[] = {
        {u"abc", u"bc", 3, {1, 1, 1, 1}},
        {u"abc", u"abc", 3, {0, 0, 0, 0}},
        {u"abcabc", u"ABC", 6, {-1, -1, 3, 3}},
        {u"abcabc", u"abc", 5, {0, 0, 0, 0}},
        {u"xa", u"A", 2, {-1, -1, 1, 1}},
        {u"e\u0301xe\u0301", u"\u00E9", 5, {-1, 3, -1, 3}},
    };
    for (const Case &t_case : t_cases)
        for (int t_text_form = 0; t_text_form < 2; t_text_form++)
            for (int o = 0; o < 4; o++)
            {
                Pair t_pair(t_case.text, t_text_form, t_case.needle, 0);
                uint32_t t_offset = 0;
                bool t_found = ZVStringLastIndexOf(t_pair.left, t_pair.right, t_case.before, kOptions[o], t_offset);
                EXPECT_EQ(t_found ? int64_t(t_offset) : -1, t_case.last[o])
                    << Show(t_case.text) << " / " << Show(t_case.needle) << " option " << o;
            }

    Pair t_aa(u"aaaa", 0, u"aa", 0);
    // Matches do not overlap: "aa" is counted at 0 and 2 but not at 1, giving 2 and not 3.
    EXPECT_EQ(ZVStringCount(t_aa.left, ZVRangeMake(0, 4), t_aa.right, kZVStringOptionExact), 2u);
    Pair t_aa16(u"aaaa", 1, u"AA", 1);
    EXPECT_EQ(ZVStringCount(t_aa16.left, ZVRangeMake(0, 4), t_aa16.right, kZVStringOptionCaseless), 2u);
    // Two composed characters each match the two-unit decomposed needle.
    Pair t_composed(u"\u00E9\u00E9", 1, u"e\u0301", 1);
    // The range and the needle are both two units long, yet there are two matches. Judging by unit
    // lengths alone would allow one at most.
    EXPECT_EQ(ZVStringCount(t_composed.left, ZVRangeMake(0, 2), t_composed.right, kZVStringOptionNormalised), 2u);
    EXPECT_EQ(ZVStringCount(t_composed.left, ZVRangeMake(0, 2), t_composed.right, kZVStringOptionExact), 0u);

    ZVAutoRelease<ZVStringRef> t_native(Make(u"xaXa", 0)), t_unicode(Make(u"xa\u212AkA", 1));
    EXPECT_EQ(ZVStringCountChar(t_native, ZVRangeMake(0, 4), 'A', kZVStringOptionCaseless), 2u);
    EXPECT_EQ(ZVStringCountChar(t_native, ZVRangeMake(0, 4), 'A', kZVStringOptionExact), 0u);
    // The Kelvin sign and the k both fold to the same letter as K, hence 2.
    EXPECT_EQ(ZVStringCountChar(t_unicode, ZVRangeMake(0, 5), 'K', kZVStringOptionCaseless), 2u);
    EXPECT_EQ(ZVStringCountChar(t_unicode, ZVRangeMake(0, 5), 'a', kZVStringOptionCaseless), 2u);

    Pair t_find(u"xe\u0301y", 1, u"\u00E9", 0);
    ZVRange t_found{0, 0};
    ASSERT_TRUE(ZVStringFind(t_find.left, ZVRangeMake(1, 3), t_find.right, kZVStringOptionNormalised, t_found));
    EXPECT_EQ(t_found.offset, 1u);
    EXPECT_EQ(t_found.length, 2u);
    // The range now starts at the combining mark. Its base letter lies outside, so the mark alone
    // must not match.
    EXPECT_FALSE(ZVStringFind(t_find.left, ZVRangeMake(2, 2), t_find.right, kZVStringOptionNormalised, t_found));
    Pair t_find_native(u"abcABC", 0, u"C", 0);
    // Offsets count from the start of the string, not of the range, so C is reported at 5 and not
    // 2.
    ASSERT_TRUE(ZVStringFind(t_find_native.left, ZVRangeMake(3, 3), t_find_native.right, kZVStringOptionExact,
                             t_found));
    EXPECT_EQ(t_found.offset, 5u);
}

TEST(StringCompareTest, CharacterSearches)
{
    ZVAutoRelease<ZVStringRef> t_native(Make(u"xa", 0)), t_kelvin_text(Make(u"Kk", 0));
    uint32_t t_offset = 0;
    // A code point with no native form cannot occur in native text; cutting it down to a byte
    // before searching would risk a false hit.
    EXPECT_FALSE(ZVStringFirstIndexOfChar(t_native, 0x1F600, 0, kZVStringOptionExact, t_offset));
    EXPECT_FALSE(ZVStringFirstIndexOfChar(t_native, 'A', 0, kZVStringOptionExact, t_offset));
    ASSERT_TRUE(ZVStringFirstIndexOfChar(t_native, 'A', 0, kZVStringOptionCaseless, t_offset));
    EXPECT_EQ(t_offset, 1u);
    ASSERT_TRUE(ZVStringLastIndexOfChar(t_native, 'X', 2, kZVStringOptionCaseless, t_offset));
    EXPECT_EQ(t_offset, 0u);
    // A sign that folds into the code page finds its letter.
    ASSERT_TRUE(ZVStringFirstIndexOfChar(t_kelvin_text, 0x212A, 0, kZVStringOptionCaseless, t_offset));
    EXPECT_EQ(t_offset, 0u);
    // Starting at 1 passes over the K at 0, so the same sign now finds the small k.
    ASSERT_TRUE(ZVStringFirstIndexOfChar(t_kelvin_text, 0x212A, 1, kZVStringOptionCaseless, t_offset));
    EXPECT_EQ(t_offset, 1u);
    EXPECT_FALSE(ZVStringFirstIndexOfChar(t_kelvin_text, 0x212A, 0, kZVStringOptionExact, t_offset));

    ZVAutoRelease<ZVStringRef> t_unicode(Make(u"a\U0001F600b", 1));
    // U+1F600 takes units 1 and 2, so b sits at 3, the last unit of the range.
    ASSERT_TRUE(ZVStringFirstIndexOfCharInRange(t_unicode, 'B', ZVRangeMake(1, 3), kZVStringOptionCaseless,
                                                t_offset));
    EXPECT_EQ(t_offset, 3u);
    // A character made of two units is reported at its first one.
    ASSERT_TRUE(ZVStringLastIndexOfChar(t_unicode, 0x1F600, 4, kZVStringOptionExact, t_offset));
    EXPECT_EQ(t_offset, 1u);
}

TEST(StringCompareTest, PrefixesSuffixesAndEmptyNeedles)
{
    for (int t_form = 0; t_form < 2; t_form++)
    {
        Pair t_hello(u"Hello", t_form, u"he", 0);
        // A value that no check expects, so a length that is never written shows up as a failure.
        uint32_t t_length = 99;
        EXPECT_TRUE(ZVStringBeginsWith(t_hello.left, t_hello.right, kZVStringOptionCaseless, &t_length));
        EXPECT_EQ(t_length, 2u);
        EXPECT_FALSE(ZVStringBeginsWith(t_hello.left, t_hello.right, kZVStringOptionExact));
        EXPECT_TRUE(ZVStringEndsWithCString(t_hello.left, "LO", kZVStringOptionCaseless));
        EXPECT_TRUE(ZVStringBeginsWithCString(t_hello.left, "Hel", kZVStringOptionExact));

        Pair t_short(u"a", t_form, u"abc", 0);
        // The suffix is longer than the text. Working out a start as 1 - 3 in unsigned arithmetic
        // would wrap, so the lengths have to be compared first.
        EXPECT_FALSE(ZVStringEndsWith(t_short.left, t_short.right, kZVStringOptionExact));

        Pair t_empty(u"abc", t_form, u"", 0);
        t_length = 99;
        // An empty needle is a prefix and a suffix of any text, with matched length 0, while the
        // searches further down treat it as not found.
        EXPECT_TRUE(ZVStringBeginsWith(t_empty.left, t_empty.right, kZVStringOptionExact, &t_length));
        EXPECT_EQ(t_length, 0u);
        EXPECT_TRUE(ZVStringEndsWith(t_empty.left, t_empty.right, kZVStringOptionCaseless, &t_length));
        EXPECT_EQ(t_length, 0u);
        EXPECT_TRUE(ZVStringSharedPrefix(t_empty.left, ZVRangeMake(0, 3), t_empty.right, kZVStringOptionExact,
                                         t_length));
        EXPECT_EQ(t_length, 0u);
        EXPECT_FALSE(ZVStringContains(t_empty.left, t_empty.right, kZVStringOptionExact));
        // A null needle is accepted and answered like an empty one.
        EXPECT_FALSE(ZVStringContains(t_empty.left, nullptr, kZVStringOptionExact));
        EXPECT_EQ(ZVStringCount(t_empty.left, ZVRangeMake(0, 3), t_empty.right, kZVStringOptionExact), 0u);

        Pair t_shared(u"abXd", t_form, u"ABcd", 0);
        // The length is filled in even when the answer is false: a and b match, then X meets c,
        // which leaves 2.
        EXPECT_FALSE(ZVStringSharedPrefix(t_shared.left, ZVRangeMake(0, 4), t_shared.right, kZVStringOptionCaseless,
                                          t_length));
        EXPECT_EQ(t_length, 2u);
        // From the end only d matches before X meets c, so the shared suffix is 1.
        EXPECT_FALSE(ZVStringSharedSuffix(t_shared.left, ZVRangeMake(0, 4), t_shared.right, kZVStringOptionExact,
                                          t_length));
        EXPECT_EQ(t_length, 1u);
    }
    // A UTF-16 text whose start fits the code page still begins with a native prefix.
    Pair t_mixed(u"ab\u65E5", 1, u"AB", 0);
    EXPECT_TRUE(ZVStringBeginsWith(t_mixed.left, t_mixed.right, kZVStringOptionCaseless));
    Pair t_decomposed(u"e\u0301tude", 1, u"\u00C9", 0);
    uint32_t t_length = 0;
    EXPECT_TRUE(ZVStringBeginsWith(t_decomposed.left, t_decomposed.right, kZVStringOptionCaselessNormalised,
                                   &t_length));
    EXPECT_EQ(t_length, 2u);
}

TEST(StringCompareTest, SubstringEquality)
{
    ZVAutoRelease<ZVStringRef> t_text(Make(u"Hello World", 0)), t_world(Make(u"WORLD", 1));
    // The length 100 is clipped to the five units left after offset 6, which leaves "World".
    EXPECT_TRUE(ZVStringSubstringIsEqualTo(t_text, ZVRangeMake(6, 100), t_world, kZVStringOptionCaseless));
    EXPECT_FALSE(ZVStringSubstringIsEqualTo(t_text, ZVRangeMake(6, 100), t_world, kZVStringOptionExact));
    EXPECT_TRUE(ZVStringSubstringIsEqualToCString(t_text, ZVRangeMake(0, 5), "hello", kZVStringOptionCaseless));
    EXPECT_TRUE(ZVStringSubstringIsEqualToNativeChars(t_text, ZVRangeMake(4, 3), "o W", 3, kZVStringOptionExact));
    // Takes "or" from the native text and "OR" from the UTF-16 one, so both offsets must be
    // applied in their own string's units.
    EXPECT_TRUE(ZVStringSubstringIsEqualToSubstring(t_text, ZVRangeMake(7, 2), t_world, ZVRangeMake(1, 2),
                                                    kZVStringOptionCaseless));
    // A substring of a UTF-16 text that cannot be native as a whole may still equal native text.
    ZVAutoRelease<ZVStringRef> t_mixed(Make(u"\u65E5abc", 0));
    EXPECT_TRUE(ZVStringSubstringIsEqualToCString(t_mixed, ZVRangeMake(1, 3), "ABC", kZVStringOptionCaseless));
}

TEST(StringCompareTest, NativeTablesPairEveryCasedByte)
{
    uint32_t t_cased = 0;
    for (uint32_t b = 0; b < 256; b++)
    {
        byte_t t_lower = kZVNativeLowerTable[b];
        if (ZVNativeIsCased(byte_t(b)))
            t_cased++;
        // Bytes that have a lower form must come back through the upper table, and both halves of
        // the pair must count as cased.
        if (t_lower != b)
        {
            EXPECT_EQ(kZVNativeUpperTable[t_lower], b);
            EXPECT_TRUE(ZVNativeIsCased(byte_t(b)));
            EXPECT_TRUE(ZVNativeIsCased(t_lower));
        }
    }
    // Upper and lower forms are each counted on their own turn of the loop, so adding one pair to
    // the tables moves this number by two.
    EXPECT_EQ(t_cased, 120u);
    // The distance to the lower form varies: 0x9F to 0xFF is 0x60, 0x8A to 0x9A is 0x10 and A to a
    // is 0x20. That is why a fixed offset cannot replace the table.
    EXPECT_EQ(kZVNativeLowerTable[0x9F], 0xFF);
    EXPECT_EQ(kZVNativeLowerTable[0x8A], 0x9A);
    // 0xD7 lies among the capitals but is a sign, so adding 0x20 as for its neighbours would
    // wrongly give 0xF7.
    EXPECT_EQ(kZVNativeLowerTable[0xD7], 0xD7);
    EXPECT_EQ(kZVNativeLowerTable[0xDF], 0xDF);
    // The micro sign upper-cases to a Greek capital outside the code page, so it has no partner
    // byte and does not count as cased.
    EXPECT_FALSE(ZVNativeIsCased(0xB5));
    EXPECT_FALSE(ZVNativeIsCased(0x83));
}

TEST(StringCompareTest, CaselessHashAgreesAcrossStorage)
{
    // The last text has a character whose byte and unit differ, 0x8A against 0x0160, so hashing
    // the raw storage would give two values for equal strings.
    for (const U16 &t_text : {U16(u"Hello"), U16(u"\u00C9t\u00C9"), U16(u"\u0160\u00B5")})
    {
        ZVAutoRelease<ZVStringRef> t_native(Make(t_text, 0)), t_unicode(Make(t_text, 1));
        for (ZVStringOptions o : kOptions)
            EXPECT_EQ(ZVStringHash(t_native, o), ZVStringHash(t_unicode, o)) << Show(t_text) << " " << o;
    }
    ZVAutoRelease<ZVStringRef> t_upper(Make(u"ABC", 0)), t_lower(Make(u"abc", 1));
    // Strings that are equal under an option must hash alike under it, or a hashed lookup would
    // miss them.
    EXPECT_EQ(ZVStringHash(t_upper, kZVStringOptionCaseless), ZVStringHash(t_lower, kZVStringOptionCaseless));
    EXPECT_NE(ZVStringHash(t_upper, kZVStringOptionExact), ZVStringHash(t_lower, kZVStringOptionExact));
}

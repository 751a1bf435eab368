// In-place edits with storage switching, find and replace, case, rearranging, splitting and joining.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/memory_private.h"
#include "foundation/name.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_private.h"

namespace
{
using Auto = ZVAutoRelease<ZVStringRef>;

// Reads the text as UTF-16 whatever the storage, so one u"" literal serves as the expectation for
// native and UTF-16 strings alike. Checks that care about storage have to ask for it separately.
std::u16string TextOf(ZVStringRef p_string)
{
    std::u16string t_text(ZVStringGetLength(p_string), u'\0');
    ZVStringGetChars(p_string, ZVRangeMake(0, uint32_t(t_text.size())), t_text.data());
    return t_text;
}

// The result is immutable, which the test of refused changes relies on. Targets that are to be
// edited come from MakeMutable instead.
ZVStringRef Make(const std::u16string &p_text)
{
    ZVStringRef t_string;
    EXPECT_TRUE(ZVStringCreateWithChars(p_text.data(), uint32_t(p_text.size()), t_string));
    return t_string;
}

// A mutable string holding the text, native when it fits the code page.
ZVStringRef MakeMutable(const std::u16string &p_text)
{
    ZVStringRef t_string;
    // Starts from an empty string and appends, so every test that uses this helper also goes
    // through the append path, including the switch to UTF-16 when the text needs it.
    EXPECT_TRUE(ZVStringCreateMutable(0, t_string));
    EXPECT_TRUE(ZVStringAppendChars(t_string, p_text.data(), uint32_t(p_text.size())));
    return t_string;
}

// A mutable string in UTF-16 storage whatever its text.
ZVStringRef MakeMutableUnicode(const std::u16string &p_text)
{
    ZVStringRef t_string = MakeMutable(p_text);
    // Called for its effect as much as for its result: asking for the UTF-16 pointer is what moves
    // a native text such as "abc" into UTF-16 storage. The next check confirms that it did, since
    // tests built on this helper would otherwise exercise the native path.
    EXPECT_NE(ZVStringGetCharPtr(t_string), nullptr);
    EXPECT_FALSE(ZVStringIsNative(t_string));
    return t_string;
}

// Goes through ZVStringResolved because a copied string can be indirect to another one, and the
// facts wanted are those of the string that holds the text.
uint32_t FlagsOf(ZVStringRef p_string)
{
    return ZVStringResolved(p_string)->flags;
}
} // namespace

// ---- Adding text.

TEST(StringEditTest, AddingTextSwitchesStorageOnlyWhenTheTextLeavesTheCodePage)
{
    Auto t_target(MakeMutable(u"abc"));
    ASSERT_TRUE(ZVStringIsNative(t_target));
    Auto t_accent(Make(u"\u00E9"));
    ASSERT_TRUE(ZVStringAppend(t_target, t_accent));
    EXPECT_TRUE(ZVStringIsNative(t_target));
    EXPECT_EQ(TextOf(t_target), u"abc\u00E9");

    Auto t_kanji(Make(u"\u65E5"));
    ASSERT_TRUE(ZVStringAppend(t_target, t_kanji));
    EXPECT_FALSE(ZVStringIsNative(t_target));
    EXPECT_EQ(TextOf(t_target), u"abc\u00E9\u65E5");

    // Native bytes added to a UTF-16 target are widened, and the target does not go back to native
    // storage.
    ASSERT_TRUE(ZVStringPrependNativeChars(t_target, "x", 1));
    EXPECT_FALSE(ZVStringIsNative(t_target));
    EXPECT_EQ(TextOf(t_target), u"xabc\u00E9\u65E5");
}

TEST(StringEditTest, UnitsWithNativeFormsAreStoredAsNativeBytes)
{
    Auto t_target(MakeMutable(u"a"));
    // Both units are above 0xFF and still have native bytes. Whether a unit fits is therefore a
    // matter of the code page mapping and not of being below 256.
    const unichar_t t_euro[] = {0x20AC, 0x0160};
    ASSERT_TRUE(ZVStringAppendChars(t_target, t_euro, 2));
    ASSERT_TRUE(ZVStringIsNative(t_target));
    // Index 0 holds the a that was there before, so the two new bytes are at 1 and 2. Storing the
    // low byte of each unit would give 0xAC and 0x60 here.
    EXPECT_EQ(ZVStringGetNativeCharPtr(t_target)[1], char_t(0x80));
    EXPECT_EQ(ZVStringGetNativeCharPtr(t_target)[2], char_t(0x8A));
}

TEST(StringEditTest, InsertionsLandWhereAskedAndBeyondTheEndAppend)
{
    struct Case
    {
        // An index past the end is clipped to the length and not refused: 99 on a text of four
        // units gives the same result as 4.
        uint32_t index;
        const char16_t *expected;
    } t_cases[] = {{0, u"XYabcd"}, {2, u"abXYcd"}, {4, u"abcdXY"}, {99, u"abcdXY"}};
    for (const Case &t_case : t_cases)
    {
        Auto t_target(MakeMutable(u"abcd"));
        Auto t_insert(Make(u"XY"));
        ASSERT_TRUE(ZVStringInsert(t_target, t_case.index, t_insert));
        EXPECT_EQ(TextOf(t_target), t_case.expected) << "index " << t_case.index;
    }
}

TEST(StringEditTest, InsertingUnitsIntoANativeTargetMidwayKeepsTheTailIntact)
{
    // The native attempt fails at the kanji and is undone before the target turns UTF-16.
    Auto t_target(MakeMutable(u"head-tail"));
    const unichar_t t_units[] = {u'[', 0x00E9, 0x65E5, u']'};
    ASSERT_TRUE(ZVStringInsertChars(t_target, 5, t_units, 4));
    EXPECT_FALSE(ZVStringIsNative(t_target));
    EXPECT_EQ(TextOf(t_target), u"head-[\u00E9\u65E5]tail");
}

TEST(StringEditTest, CodepointsOutsideTheBasicPlaneBecomeSurrogatePairs)
{
    Auto t_target(MakeMutable(u"ab"));
    // The character takes two units, so b moves from index 1 to 3 and the A appended next lands at
    // 4.
    ASSERT_TRUE(ZVStringInsertCodepoint(t_target, 1, 0x1F600));
    ASSERT_TRUE(ZVStringAppendCodepoint(t_target, 0x41));
    EXPECT_EQ(TextOf(t_target), u"a\U0001F600bA");
}

TEST(StringEditTest, AStringCanBeAddedToItself)
{
    Auto t_target(MakeMutable(u"ab"));
    // Source and target are one object, so growing the target can move the very text that is being
    // read. The source must be taken as it was before the edit.
    ASSERT_TRUE(ZVStringAppend(t_target, t_target));
    EXPECT_EQ(TextOf(t_target), u"abab");
    // The range names "ab" at the end of "abab". Inserting at 1 shifts those units, so reading
    // them after the gap is opened, without allowing for the shift, would pick up the wrong text.
    ASSERT_TRUE(ZVStringInsertSubstring(t_target, 1, t_target, ZVRangeMake(2, 2)));
    EXPECT_EQ(TextOf(t_target), u"aabbab");
    // Replaces the first a of "aabbab" with the whole six-unit text, then keeps the five units
    // that followed it: eleven in all.
    ASSERT_TRUE(ZVStringReplace(t_target, ZVRangeMake(0, 1), t_target));
    EXPECT_EQ(TextOf(t_target), u"aabbababbab");
    // One copy of the eleven-unit text goes in front of itself, which gives twenty-two units.
    ASSERT_TRUE(ZVStringPad(t_target, 0, 1, t_target));
    EXPECT_EQ(TextOf(t_target), u"aabbababbabaabbababbab");
}

TEST(StringEditTest, EditingACopyLeavesTheSharedTextAlone)
{
    Auto t_original(Make(u"shared"));
    Auto t_copy;
    ASSERT_TRUE(ZVStringMutableCopy(t_original, t_copy.Out()));
    // This is the first change to the copy, so the copy must part from any text it shares with the
    // original before a byte is written.
    ASSERT_TRUE(ZVStringAppendNativeChars(t_copy, "!", 1));
    EXPECT_EQ(TextOf(t_copy), u"shared!");
    EXPECT_EQ(TextOf(t_original), u"shared");

    // The other way round: an immutable copy of a mutable string keeps the old text.
    Auto t_snapshot;
    ASSERT_TRUE(ZVStringCopy(t_copy, t_snapshot.Out()));
    // Two edits follow the snapshot, one that shortens the text and one that grows it, and neither
    // may reach the text the snapshot holds.
    ASSERT_TRUE(ZVStringRemove(t_copy, ZVRangeMake(0, 1)));
    ASSERT_TRUE(ZVStringAppend(t_copy, t_original));
    EXPECT_EQ(TextOf(t_copy), u"hared!shared");
    EXPECT_EQ(TextOf(t_snapshot), u"shared!");
}

TEST(StringEditTest, AddingTextToACopyOfItselfReadsTheSourceAfterResolving)
{
    // The target is indirect to the very string being appended.
    Auto t_original(Make(u"xy"));
    Auto t_copy;
    ASSERT_TRUE(ZVStringMutableCopy(t_original, t_copy.Out()));
    // One string is both what the target stands on and what is added, so it has to supply "xy"
    // twice and still be "xy" afterwards.
    ASSERT_TRUE(ZVStringAppend(t_copy, t_original));
    EXPECT_EQ(TextOf(t_copy), u"xyxy");
    EXPECT_EQ(TextOf(t_original), u"xy");
}

TEST(StringEditTest, AnImmutableStringRefusesChanges)
{
    Auto t_fixed(Make(u"fixed"));
    Auto t_more(Make(u"more"));
    EXPECT_FALSE(ZVStringAppend(t_fixed, t_more));
    // A refusal is reported in two ways, by the false result and by a pending error, and callers
    // may rely on either.
    EXPECT_TRUE(ZVErrorIsPending());
    // Cleared before the next call, so that the error of one refusal is not carried over into what
    // follows.
    ZVErrorReset();
    EXPECT_FALSE(ZVStringRemove(t_fixed, ZVRangeMake(0, 1)));
    ZVErrorReset();
    EXPECT_EQ(TextOf(t_fixed), u"fixed");
}

// ---- Removing and replacing.

TEST(StringEditTest, RemovalAndSubstringClipTheirRanges)
{
    struct Case
    {
        // Chooses the call: true keeps only the range, false removes it. The two are complements,
        // so the same range gives "bc" when kept and "a" when removed.
        bool keep;
        // For {1, 0xFFFFFFFF} the sum of offset and length wraps to 0 in 32 bits, so the length
        // has to be clipped against what is left, 3 - 1 = 2, and not by comparing end positions. A
        // range that starts past the end is empty: removing it changes nothing, and keeping it
        // leaves an empty string.
        ZVRange range;
        const char16_t *expected;
    } t_cases[] = {
        {false, {1, 0xFFFFFFFF}, u"a"}, {false, {0, 1}, u"bc"}, {false, {5, 2}, u"abc"},
        {true, {1, 1}, u"b"},           {true, {1, 0xFFFFFFFF}, u"bc"}, {true, {7, 1}, u""},
    };
    for (const Case &t_case : t_cases)
    {
        Auto t_target(MakeMutable(u"abc"));
        ASSERT_TRUE(t_case.keep ? ZVStringSubstring(t_target, t_case.range) : ZVStringRemove(t_target, t_case.range));
        EXPECT_EQ(TextOf(t_target), t_case.expected)
            << (t_case.keep ? "keep " : "remove ") << t_case.range.offset << "," << t_case.range.length;
    }
}

TEST(StringEditTest, RemovingUnitsMakesTheFactsBeWorkedOutAgain)
{
    // The only character outside the basic plane takes units 1 and 2, so removing both leaves "a",
    // for which the earlier answer no longer holds.
    Auto t_target(MakeMutable(u"a\U0001F600"));
    ASSERT_FALSE(ZVStringIsBasic(t_target));
    ASSERT_TRUE(ZVStringRemove(t_target, ZVRangeMake(1, 2)));
    // Removal does not bring native storage back, although "a" would fit.
    EXPECT_FALSE(ZVStringIsNative(t_target));
    // Has to come before the ZVStringIsBasic call below, which may work the facts out and set
    // these flags again.
    EXPECT_EQ(FlagsOf(t_target) & (kZVStringFlagFactsComputed | kZVStringNativeFacts), 0u);
    EXPECT_TRUE(ZVStringIsBasic(t_target));
}

TEST(StringEditTest, ReplacementGrowsShrinksAndSwitchesStorage)
{
    struct Case
    {
        // An empty range makes the replacement a plain insertion, as {2, 0} does. A range wholly
        // past the end, {9, 9}, is clipped to an empty one at the end, so the text is appended.
        ZVRange range;
        const char16_t *replacement;
        const char16_t *expected;
        // The storage expected afterwards: it changes only when the replacement brings in a
        // character outside the code page.
        bool native;
    } t_cases[] = {
        {{1, 1}, u"XYZ", u"aXYZcd", true},
        {{1, 2}, u"X", u"aXd", true},
        {{0, 0xFFFFFFFF}, u"", u"", true},
        {{2, 0}, u"\u65E5", u"ab\u65E5cd", false},
        {{1, 3}, u"\u65E5\u672C", u"a\u65E5\u672C", false},
        {{9, 9}, u"!", u"abcd!", true},
    };
    for (const Case &t_case : t_cases)
    {
        Auto t_target(MakeMutable(u"abcd"));
        Auto t_replacement(Make(t_case.replacement));
        ASSERT_TRUE(ZVStringReplace(t_target, t_case.range, t_replacement));
        EXPECT_EQ(TextOf(t_target), t_case.expected);
        EXPECT_EQ(ZVStringIsNative(t_target), t_case.native) << "storage of " << t_case.range.offset;
    }
}

TEST(StringEditTest, PaddingInsertsCopiesInTheTargetsForm)
{
    Auto t_target(MakeMutable(u"ab"));
    Auto t_pad(Make(u"xy"));
    // The count is in copies of the pad and not in units, so three copies of "xy" add six units at
    // index 1.
    ASSERT_TRUE(ZVStringPad(t_target, 1, 3, t_pad));
    EXPECT_EQ(TextOf(t_target), u"axyxyxyb");

    Auto t_wide(Make(u"\u65E5"));
    // The index is clipped to the end, and the pad does not fit the code page, so the target must
    // turn UTF-16 before the copies are written.
    ASSERT_TRUE(ZVStringPad(t_target, 99, 2, t_wide));
    EXPECT_EQ(TextOf(t_target), u"axyxyxyb\u65E5\u65E5");
    // The reverse mix: a native pad is widened for a target that is now UTF-16.
    ASSERT_TRUE(ZVStringPad(t_target, 0, 2, t_pad));
    EXPECT_EQ(TextOf(t_target), u"xyxyaxyxyxyb\u65E5\u65E5");
}

TEST(StringEditTest, PaddingPastTheLengthLimitFailsAndKeepsTheText)
{
    Auto t_target(MakeMutable(u"ab"));
    Auto t_pad(Make(u"xyz"));
    // 0x40000000 copies of three units make 0xC0000000, which still fits in 32 unsigned bits. A
    // check for wrapping alone would let it through, so the size must be held against the length
    // limit before anything is allocated or moved.
    EXPECT_FALSE(ZVStringPad(t_target, 0, 0x40000000, t_pad));
    EXPECT_TRUE(ZVErrorIsPending());
    ZVErrorReset();
    EXPECT_EQ(TextOf(t_target), u"ab");
}

namespace
{
// Makes every foundation allocation fail while it lives.
class FailingAllocations
{
  public:
    // The hook is set for the whole program, hence an object that lives in a block: its destructor
    // removes the hook even when a failed ASSERT returns early. It is reset to null and not to an
    // earlier hook, so two of these objects must not be nested.
    FailingAllocations() { ZVMemorySetFailureHook([](size_t) { return true; }); }
    ~FailingAllocations() { ZVMemorySetFailureHook(nullptr); }
};
} // namespace

TEST(StringEditTest, AFailedAllocationLeavesTheTargetAsItWas)
{
    Auto t_target(MakeMutable(u"abc"));
    // Three hundred units make the append to a three-letter target ask for more room, which is the
    // allocation that is meant to fail.
    std::u16string t_long(300, u'x');
    // All strings are made before the hook is in place, since creating one under it would fail
    // too.
    Auto t_long_string(Make(t_long)), t_pattern(Make(u"b")), t_replacement(Make(u"\u65E5"));
    {
        FailingAllocations t_failing;
        EXPECT_FALSE(ZVStringAppend(t_target, t_long_string));
        EXPECT_TRUE(ZVErrorIsPending());
        ZVErrorReset();
        // The native target would have to turn UTF-16 first.
        EXPECT_FALSE(ZVStringFindAndReplace(t_target, t_pattern, t_replacement, kZVStringOptionExact));
        ZVErrorReset();
        // Needs UTF-16 storage for the kanji, so it fails while switching, and the native bytes
        // must still be in place afterwards.
        EXPECT_FALSE(ZVStringInsertChars(t_target, 1, u"\u65E5", 1));
        ZVErrorReset();
    }
    // Checked once after all three failures: neither the text nor its storage may have changed, so
    // an edit has to obtain its memory before it touches the target.
    EXPECT_EQ(TextOf(t_target), u"abc");
    EXPECT_TRUE(ZVStringIsNative(t_target));

    // Already UTF-16, so no switch of storage is involved and the failure has to come from the
    // replacement work itself.
    Auto t_wide(MakeMutableUnicode(u"abc"));
    {
        FailingAllocations t_failing;
        EXPECT_FALSE(ZVStringFindAndReplace(t_wide, t_pattern, t_replacement, kZVStringOptionExact));
        ZVErrorReset();
    }
    EXPECT_EQ(TextOf(t_wide), u"abc");
}

// ---- Find and replace.

TEST(StringEditTest, FindAndReplaceCoversEveryOccurrenceLeftToRight)
{
    // Matching goes on after the end of each match: "aaaa" with "aa" gives two matches, hence
    // "bb". Inserted text is not searched again, or a replacement that contains the pattern would
    // never finish. An empty pattern matches nothing and still counts as success. The last rows
    // bring a native target and a replacement outside the code page together, and mix both kinds
    // of text in UTF-16.
    struct Case
    {
        const char16_t *target;
        const char16_t *pattern;
        const char16_t *replacement;
        ZVStringOptions options;
        const char16_t *expected;
    } t_cases[] = {
        {u"aaa", u"a", u"bb", kZVStringOptionExact, u"bbbbbb"},
        {u"aAa", u"A", u"x", kZVStringOptionCaseless, u"xxx"},
        {u"aAa", u"A", u"x", kZVStringOptionExact, u"axa"},
        {u"abc", u"", u"x", kZVStringOptionExact, u"abc"},
        {u"", u"a", u"x", kZVStringOptionExact, u""},
        {u"aaaa", u"aa", u"b", kZVStringOptionExact, u"bb"},
        {u"one two one", u"ONE", u"1", kZVStringOptionCaseless, u"1 two 1"},
        {u"x-y-z", u"-", u"", kZVStringOptionExact, u"xyz"},
        {u"abc", u"q", u"x", kZVStringOptionExact, u"abc"},
        {u"\u65E5a\u65E5", u"\u65E5", u"b", kZVStringOptionExact, u"bab"},
        {u"\u65E5a\u65E5", u"a", u"\u672C\u672C", kZVStringOptionExact, u"\u65E5\u672C\u672C\u65E5"},
        {u"ab", u"b", u"\u65E5", kZVStringOptionExact, u"a\u65E5"},
    };
    for (const Case &t_case : t_cases)
    {
        Auto t_target(MakeMutable(t_case.target));
        Auto t_pattern(Make(t_case.pattern)), t_replacement(Make(t_case.replacement));
        ASSERT_TRUE(ZVStringFindAndReplace(t_target, t_pattern, t_replacement, t_case.options));
        EXPECT_EQ(TextOf(t_target), t_case.expected);
    }
}

TEST(StringEditTest, AUnicodePatternThatCannotMatchLeavesANativeTargetNative)
{
    Auto t_target(MakeMutable(u"abc"));
    Auto t_pattern(Make(u"\u65E5")), t_replacement(Make(u"\u672C"));
    // The replacement would need UTF-16, but with no match it is never used. Switching the storage
    // up front would keep the text right and still fail the check below.
    ASSERT_TRUE(ZVStringFindAndReplace(t_target, t_pattern, t_replacement, kZVStringOptionExact));
    EXPECT_TRUE(ZVStringIsNative(t_target));
    EXPECT_EQ(TextOf(t_target), u"abc");
}

TEST(StringEditTest, FindAndReplaceResultLongerThanTheFirstBufferIsWhole)
{
    // Each a becomes two units, so the result is 10000 units, twice the source. The output must
    // grow along the way without losing what was already written.
    std::u16string t_text(5000, u'a');
    Auto t_target(MakeMutableUnicode(t_text));
    Auto t_pattern(Make(u"a")), t_replacement(Make(u"bc"));
    ASSERT_TRUE(ZVStringFindAndReplace(t_target, t_pattern, t_replacement, kZVStringOptionExact));
    std::u16string t_expected;
    for (int i = 0; i < 5000; i++)
        t_expected += u"bc";
    EXPECT_EQ(TextOf(t_target), t_expected);
    // Asks for at least one unit of room beyond the 10000 of the text.
    EXPECT_GE(ZVStringResolved(t_target)->capacity, 10001u);
}

TEST(StringEditTest, ReplacingOneCharacterWorksInBothStoragesAndAcrossPlanes)
{
    Auto t_native(MakeMutable(u"a.b.c"));
    // The euro sign has a native byte, so one byte replaces another and the storage stays native.
    ASSERT_TRUE(ZVStringFindAndReplaceChar(t_native, '.', 0x20AC, kZVStringOptionExact));
    EXPECT_TRUE(ZVStringIsNative(t_native));
    EXPECT_EQ(TextOf(t_native), u"a\u20ACb\u20ACc");

    Auto t_wide(MakeMutable(u"\u65E5.\u65E5"));
    // Replaces the only characters that needed UTF-16. The test checks just the text here and
    // makes no demand on the storage.
    ASSERT_TRUE(ZVStringFindAndReplaceChar(t_wide, 0x65E5, 'x', kZVStringOptionExact));
    EXPECT_EQ(TextOf(t_wide), u"x.x");

    Auto t_emoji(MakeMutable(u"a-b"));
    // One unit becomes two, so this cannot be done by overwriting units in place: the length goes
    // from three to four, and back to three in the next call.
    ASSERT_TRUE(ZVStringFindAndReplaceChar(t_emoji, '-', 0x1F600, kZVStringOptionExact));
    EXPECT_EQ(TextOf(t_emoji), u"a\U0001F600b");
    // The caseless option applies to the search only; the B put in must keep its case.
    ASSERT_TRUE(ZVStringFindAndReplaceChar(t_emoji, 0x1F600, 'B', kZVStringOptionCaseless));
    EXPECT_EQ(TextOf(t_emoji), u"aBb");
}

// ---- Case.

TEST(StringEditTest, CaseChangesFollowTheNativeTablesAndTheLocale)
{
    Auto t_native(MakeMutable(u"\u00FF\u00DF"));
    ASSERT_TRUE(ZVStringUppercase(t_native, nullptr));
    EXPECT_TRUE(ZVStringIsNative(t_native));
    EXPECT_EQ(TextOf(t_native), u"\u0178\u00DF");
    ASSERT_TRUE(ZVStringLowercase(t_native, nullptr));
    EXPECT_EQ(TextOf(t_native), u"\u00FF\u00DF");

    Auto t_wide(MakeMutable(u"Stra\u00DFe \u65E5"));
    ASSERT_TRUE(ZVStringUppercase(t_wide, nullptr));
    EXPECT_EQ(TextOf(t_wide), u"STRASSE \u65E5");
    ASSERT_TRUE(ZVStringLowercase(t_wide, nullptr));
    EXPECT_EQ(TextOf(t_wide), u"strasse \u65E5");
}

TEST(StringEditTest, FoldingHappensOnlyForCaselessOptions)
{
    Auto t_target(MakeMutable(u"AbC\u00C9"));
    // An option that is not caseless makes this a successful call without effect, and not an
    // error.
    ASSERT_TRUE(ZVStringFold(t_target, kZVStringOptionNormalised));
    EXPECT_EQ(TextOf(t_target), u"AbC\u00C9");
    ASSERT_TRUE(ZVStringFold(t_target, kZVStringOptionCaselessNormalised));
    EXPECT_EQ(TextOf(t_target), u"abc\u00E9");

    // The same operation on UTF-16 storage, with a Greek letter that no native table could fold.
    Auto t_wide(MakeMutable(u"\u0391\u65E5"));
    ASSERT_TRUE(ZVStringFold(t_wide, kZVStringOptionCaseless));
    EXPECT_EQ(TextOf(t_wide), u"\u03B1\u65E5");
}

TEST(StringEditTest, CaseMappingOutOfTheCodePageDropsTheNativeForm)
{
    // UTF-16 storage known to fit the code page; the micro sign upper-cases to a Greek capital that does not.
    Auto t_target(MakeMutableUnicode(u"\u00B5"));
    // Asked before the change on purpose: the answer can be remembered on the string, and the
    // check after the mapping shows that it is not kept once it is out of date.
    ASSERT_TRUE(ZVStringCanBeNative(t_target));
    ASSERT_TRUE(ZVStringUppercase(t_target, nullptr));
    EXPECT_EQ(TextOf(t_target), u"\u039C");
    EXPECT_FALSE(ZVStringCanBeNative(t_target));

    // The counterpart: ABC still fits, so the mapping must not drop the native form without cause.
    Auto t_fits(MakeMutableUnicode(u"abc"));
    ASSERT_TRUE(ZVStringUppercase(t_fits, nullptr));
    EXPECT_TRUE(ZVStringCanBeNative(t_fits));
}

// ---- New strings from old.

TEST(StringEditTest, ReversalKeepsCharactersWhole)
{
    struct Case
    {
        const char16_t *text;
        const char16_t *expected;
    } t_cases[] = {
        {u"abc", u"cba"},
        {u"a", u"a"},
        {u"", u""},
        {u"e\u0301x", u"xe\u0301"},
        {u"\u65E5\u672Cz", u"z\u672C\u65E5"},
        {u"a\U0001F600b", u"b\U0001F600a"},
    };
    for (const Case &t_case : t_cases)
    {
        Auto t_source(Make(t_case.text));
        Auto t_reversed;
        ASSERT_TRUE(ZVStringCopyReversed(t_source, t_reversed.Out()));
        EXPECT_EQ(TextOf(t_reversed), t_case.expected);
        // The reversal makes a new string, so the source must not be reversed in place.
        EXPECT_EQ(TextOf(t_source), t_case.text);
    }
}

TEST(StringEditTest, LineEndingsAreNormalisedAndTheFoundStyleReported)
{
    struct Case
    {
        const char16_t *text;
        ZVStringLineEndingStyle style;
        uint32_t options;
        const char16_t *expected;
        // The style of the first ending met, whatever follows: "a\r\nb\rc" reports CRLF and
        // "a\rb\nc" reports CR. A text with no ending reports LF, and U+2028 and U+2029 do not
        // count as a style.
        ZVStringLineEndingStyle found;
    } t_cases[] = {
        {u"a\r\nb\rc", kZVStringLineEndingLF, 0, u"a\nb\nc", kZVStringLineEndingCRLF},
        {u"a\nb", kZVStringLineEndingCRLF, 0, u"a\r\nb", kZVStringLineEndingLF},
        {u"a\rb\nc", kZVStringLineEndingCR, 0, u"a\rb\rc", kZVStringLineEndingCR},
        {u"a\nb\rc", kZVStringLineEndingLF, 0, u"a\nb\nc", kZVStringLineEndingLF},
        {u"a\rb", kZVStringLineEndingLF, 0, u"a\nb", kZVStringLineEndingCR},
        {u"plain", kZVStringLineEndingCRLF, 0, u"plain", kZVStringLineEndingLF},
        {u"a\u2028b\u2029c", kZVStringLineEndingLF, 3, u"a\u000Bb\nc", kZVStringLineEndingLF},
        {u"a\u2028b\u2029c", kZVStringLineEndingCRLF, 1, u"a\u2028b\r\nc", kZVStringLineEndingLF},
    };
    for (const Case &t_case : t_cases)
    {
        Auto t_source(Make(t_case.text));
        Auto t_result;
        // Not one of the styles, so a call that never writes the result fails the check.
        ZVStringLineEndingStyle t_found = ZVStringLineEndingStyle(99);
        ASSERT_TRUE(ZVStringNormalizeLineEndings(t_source, t_case.style, t_case.options, t_result.Out(), &t_found));
        EXPECT_EQ(TextOf(t_result), t_case.expected);
        EXPECT_EQ(t_found, t_case.found);
        EXPECT_FALSE(ZVStringIsMutable(t_result));
    }
}

TEST(StringEditTest, JoiningIsNativeOnlyWhenEveryPartIs)
{
    Auto t_native(Make(u"ab")), t_wide(Make(u"\u65E5"));
    Auto t_joined;
    ASSERT_TRUE(ZVStringCreateWithStringsAndSeparator(',', t_native, t_native, t_joined.Out()));
    EXPECT_EQ(TextOf(t_joined), u"ab,ab");
    EXPECT_TRUE(ZVStringIsNative(t_joined));
    EXPECT_FALSE(ZVStringIsMutable(t_joined));

    // Both parts are native and only the separator is not, yet that alone decides the storage, and
    // the result must know that it cannot be native.
    ASSERT_TRUE(ZVStringCreateWithStringsAndSeparator(0x2028, t_native, t_native, t_joined.Out()));
    EXPECT_EQ(TextOf(t_joined), u"ab\u2028ab");
    EXPECT_FALSE(ZVStringIsNative(t_joined));
    EXPECT_FALSE(ZVStringCanBeNative(t_joined));

    ASSERT_TRUE(ZVStringCreateWithStrings(t_native, t_wide, t_joined.Out()));
    EXPECT_EQ(TextOf(t_joined), u"ab\u65E5");
    EXPECT_FALSE(ZVStringIsNative(t_joined));

    // This part is UTF-16 but its text fits the code page, so the joined text fits too, and the
    // facts asked for below must hold for the whole of it.
    Auto t_fits(MakeMutableUnicode(u"cd"));
    ASSERT_TRUE(ZVStringCreateWithStrings(t_fits, t_native, t_joined.Out()));
    EXPECT_EQ(TextOf(t_joined), u"cdab");
    EXPECT_TRUE(ZVStringCanBeNative(t_joined));
    EXPECT_TRUE(ZVStringIsTrivial(t_joined));
}

TEST(StringEditTest, DividingDropsTheUnitAtTheDivision)
{
    Auto t_source(Make(u"key=value"));
    Auto t_head, t_tail;
    // Index 3 is the equals sign, which ends up in neither half.
    ASSERT_TRUE(ZVStringDivideAtIndex(t_source, 3, t_head.Out(), t_tail.Out()));
    EXPECT_EQ(TextOf(t_head), u"key");
    EXPECT_EQ(TextOf(t_tail), u"value");

    // Finds the e at index 1, the first match under the caseless option, although E was asked for.
    ASSERT_TRUE(ZVStringDivideAtChar(t_source, 'E', kZVStringOptionCaseless, t_head.Out(), t_tail.Out()));
    EXPECT_EQ(TextOf(t_head), u"k");
    EXPECT_EQ(TextOf(t_tail), u"y=value");

    // A divider that does not occur is not a failure: the head is the whole text and the tail is
    // empty.
    ASSERT_TRUE(ZVStringDivideAtChar(t_source, '#', kZVStringOptionExact, t_head.Out(), t_tail.Out()));
    EXPECT_EQ(TextOf(t_head), u"key=value");
    EXPECT_EQ(TextOf(t_tail), u"");

    // A divider outside the basic plane goes whole; the tail does not start with half of it.
    Auto t_wide(Make(u"a\U0001F600b"));
    // The divider takes units 1 and 2, so the tail has to start at 3. Dropping a single unit, as
    // division by index does, would leave half a pair in front of the b.
    ASSERT_TRUE(ZVStringDivideAtChar(t_wide, 0x1F600, kZVStringOptionExact, t_head.Out(), t_tail.Out()));
    EXPECT_EQ(TextOf(t_head), u"a");
    EXPECT_EQ(TextOf(t_tail), u"b");
}

// ---- Splitting.

namespace
{
// Numbering starts at 1. A missing element comes back as a marker text, so that the comparison
// fails with a readable value. The cast is unchecked and relies on split results holding only
// strings.
std::u16string ElementAt(ZVArrayRef p_array, int32_t p_index)
{
    ZVValueRef t_value;
    if (!ZVArrayFetchValueAtIndex(p_array, p_index, t_value))
        return u"<absent>";
    return TextOf(static_cast<ZVStringRef>(t_value));
}

// The lookup must tell x from X, as the key test stores a different value under each. A missing
// key gives the same marker text as ElementAt, which keeps it apart from a key that has an empty
// value.
std::u16string ValueFor(ZVArrayRef p_array, const char *p_key)
{
    ZVValueRef t_value;
    if (!ZVArrayFetchValue(p_array, true, ZVNAME(p_key), t_value))
        return u"<absent>";
    return TextOf(static_cast<ZVStringRef>(t_value));
}
} // namespace

TEST(StringEditTest, SplittingGivesNumberedElementsWithoutATrailingEmptyOne)
{
    // Five delimited pieces, of which the last is empty and dropped. The empty one between b and c
    // is kept, so c is element 4.
    Auto t_source(Make(u"a,b,,c,")), t_comma(Make(u","));
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVStringSplit(t_source, t_comma, nullptr, kZVStringOptionExact, t_array.Out()));
    EXPECT_FALSE(ZVArrayIsMutable(t_array));
    EXPECT_EQ(ZVArrayGetCount(t_array), 4u);
    EXPECT_EQ(ElementAt(t_array, 1), u"a");
    EXPECT_EQ(ElementAt(t_array, 2), u"b");
    EXPECT_EQ(ElementAt(t_array, 3), u"");
    EXPECT_EQ(ElementAt(t_array, 4), u"c");

    Auto t_empty(Make(u""));
    ASSERT_TRUE(ZVStringSplit(t_empty, t_comma, nullptr, kZVStringOptionExact, t_array.Out()));
    // Compares the reference itself: splitting an empty text gives the shared empty array, not
    // merely an array with no elements.
    EXPECT_EQ(t_array.Get(), kZVEmptyArray);
}

TEST(StringEditTest, SplittingWithAKeyDelimiterMakesCaseSensitiveKeys)
{
    // Four keys come from five elements. The later x=5 replaces x=1, while X is a key of its own.
    // The element y has no equals sign and gets an empty value, and z is divided at its first one
    // only, which leaves "2=3".
    Auto t_source(Make(u"x=1,y,z=2=3,X=4,x=5")), t_comma(Make(u",")), t_equals(Make(u"="));
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVStringSplit(t_source, t_comma, t_equals, kZVStringOptionExact, t_array.Out()));
    EXPECT_EQ(ZVArrayGetCount(t_array), 4u);
    EXPECT_EQ(ValueFor(t_array, "x"), u"5");
    EXPECT_EQ(ValueFor(t_array, "X"), u"4");
    EXPECT_EQ(ValueFor(t_array, "y"), u"");
    EXPECT_EQ(ValueFor(t_array, "z"), u"2=3");
}

TEST(StringEditTest, SplittingUnicodeTextUsesMultiUnitDelimiters)
{
    // The four colons are two delimiters with nothing between them, so the third element is empty
    // and there are four in all.
    Auto t_source(Make(u"\u65E5::b::::\u672C")), t_delimiter(Make(u"::"));
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVStringSplit(t_source, t_delimiter, nullptr, kZVStringOptionExact, t_array.Out()));
    EXPECT_EQ(ZVArrayGetCount(t_array), 4u);
    EXPECT_EQ(ElementAt(t_array, 1), u"\u65E5");
    EXPECT_EQ(ElementAt(t_array, 3), u"");
    EXPECT_EQ(ElementAt(t_array, 4), u"\u672C");

    // The native text has the delimiter in both cases, and the caseless option must cut at each.
    Auto t_caseless(Make(u"aXbxc")), t_x(Make(u"x"));
    ASSERT_TRUE(ZVStringSplit(t_caseless, t_x, nullptr, kZVStringOptionCaseless, t_array.Out()));
    EXPECT_EQ(ZVArrayGetCount(t_array), 3u);
}

TEST(StringEditTest, SplittingIntoAListKeepsLeadingEmptyElements)
{
    // A trailing empty element is dropped, but a leading one is kept. A lone comma therefore gives
    // one empty element and not two or none.
    struct Case
    {
        const char16_t *text;
        std::vector<std::u16string> expected;
    } t_cases[] = {
        {u",a", {u"", u"a"}},
        {u"a,", {u"a"}},
        {u"a,,b", {u"a", u"", u"b"}},
        {u"abc", {u"abc"}},
        {u",", {u""}},
    };
    Auto t_comma(Make(u","));
    for (const Case &t_case : t_cases)
    {
        Auto t_source(Make(t_case.text));
        ZVAutoRelease<ZVProperListRef> t_list;
        ASSERT_TRUE(ZVStringSplitByDelimiter(t_source, t_comma, kZVStringOptionExact, t_list.Out()));
        std::vector<std::u16string> t_elements;
        // Lists are read from index 0, unlike the arrays of the earlier split tests.
        for (uint32_t i = 0; i < ZVProperListGetLength(t_list); i++)
            t_elements.push_back(TextOf(static_cast<ZVStringRef>(ZVProperListFetchElementAtIndex(t_list, i))));
        EXPECT_EQ(t_elements, t_case.expected);
    }

    Auto t_empty(Make(u""));
    ZVAutoRelease<ZVProperListRef> t_list;
    ASSERT_TRUE(ZVStringSplitByDelimiter(t_empty, t_comma, kZVStringOptionExact, t_list.Out()));
    EXPECT_EQ(t_list.Get(), kZVEmptyProperList);
}

TEST(StringEditTest, BreakingIntoChunksGivesTheRangesBetweenDelimiters)
{
    // Ranges are pairs of offset and length and leave the delimiters out. With U+1F600 at 1 and 5,
    // the chunks are {0, 1} and {3, 2}: the second starts two units after the first delimiter. An
    // empty text gives one empty chunk here, where splitting gives an empty list.
    struct Case
    {
        const char16_t *text;
        codepoint_t delimiter;
        std::vector<std::pair<uint32_t, uint32_t>> expected;
    } t_cases[] = {
        {u"a,b,", ',', {{0, 1}, {2, 1}}},
        {u"abc", ',', {{0, 3}}},
        {u",,", ',', {{0, 0}, {1, 0}}},
        {u"", ',', {{0, 0}}},
        {u"a\U0001F600bc\U0001F600", 0x1F600, {{0, 1}, {3, 2}}},
    };
    for (const Case &t_case : t_cases)
    {
        Auto t_source(Make(t_case.text));
        ZVRange *t_ranges;
        uint32_t t_count;
        ASSERT_TRUE(ZVStringBreakIntoChunks(t_source, t_case.delimiter, kZVStringOptionExact, t_ranges, t_count));
        std::vector<std::pair<uint32_t, uint32_t>> t_found;
        for (uint32_t i = 0; i < t_count; i++)
            t_found.emplace_back(t_ranges[i].offset, t_ranges[i].length);
        // The array of ranges belongs to the caller, who frees it with ZVMemoryDeleteArray once it
        // has been read.
        ZVMemoryDeleteArray(t_ranges);
        EXPECT_EQ(t_found, t_case.expected);
    }
}

TEST(StringEditTest, DelimitedOffsetCountsDelimitersAndBoundsTheChunk)
{
    struct Case
    {
        const char16_t *text;
        const char16_t *needle;
        // Delimiters to pass before the search for the needle begins. With 1, the a of "a,b,c" is
        // already behind and is not found. Asking for more delimiters than there are also ends in
        // "not found".
        uint32_t skip;
        bool found;
        // Delimiters between the start and the occurrence, with the skipped ones included: c in
        // "a,b,c" gives 2 whether 0 or 1 is skipped.
        uint32_t count;
        // The delimiters on either side of the chunk that holds the needle. For x in "a,bx,c" they
        // are {1, 1} and {4, 1}, though x does not touch the first. Where there is none, the range
        // is empty: {0, 0} at the start, {5, 0} at the end of a five-unit text.
        ZVRange occurrence, before, after;
    } t_cases[] = {
        {u"a,b,c", u"c", 0, true, 2, {4, 1}, {3, 1}, {5, 0}},
        {u"a,b,c", u"a", 0, true, 0, {0, 1}, {0, 0}, {1, 1}},
        {u"a,bx,c", u"x", 0, true, 1, {3, 1}, {1, 1}, {4, 1}},
        {u"a,b,c", u"c", 1, true, 2, {4, 1}, {3, 1}, {5, 0}},
        // The needle in the chunk right after the skipped ones: that chunk's delimiter bounds it.
        {u"a,b,c", u"b", 1, true, 1, {2, 1}, {1, 1}, {3, 1}},
        {u"a,b,c", u"a", 1, false, 0, {}, {}, {}},
        {u"a,b", u"q", 0, false, 0, {}, {}, {}},
        {u"a,b", u"b", 5, false, 0, {}, {}, {}},
    };
    for (bool t_unicode : {false, true})
        for (const Case &t_case : t_cases)
        {
            Auto t_source(t_unicode ? MakeMutableUnicode(t_case.text) : Make(t_case.text));
            Auto t_needle(Make(t_case.needle)), t_comma(Make(u","));
            uint32_t t_count = 99;
            ZVRange t_occurrence, t_before, t_after;
            bool t_found = ZVStringDelimitedOffset(t_source, ZVRangeMake(0, 0xFFFFFFFF), t_needle, t_comma,
                                                   t_case.skip, kZVStringOptionExact, t_count, &t_occurrence,
                                                   &t_before, &t_after);
            SCOPED_TRACE(std::string(t_unicode ? "utf-16 " : "native ") + "skip " + std::to_string(t_case.skip));
            ASSERT_EQ(t_found, t_case.found);
            // After a miss the count and the ranges are not looked at, so no promise is made about
            // what they hold.
            if (!t_found)
                continue;
            EXPECT_EQ(t_count, t_case.count);
            EXPECT_EQ(t_occurrence.offset, t_case.occurrence.offset);
            EXPECT_EQ(t_occurrence.length, t_case.occurrence.length);
            EXPECT_EQ(t_before.offset, t_case.before.offset);
            EXPECT_EQ(t_before.length, t_case.before.length);
            EXPECT_EQ(t_after.offset, t_case.after.offset);
            EXPECT_EQ(t_after.length, t_case.after.length);
        }
}

TEST(StringEditTest, ForwardDelimitedRegionSpansTheAskedChunks)
{
    // In "a,b,c,d" the letters are at 0, 2, 4 and 6. Skipping one chunk and taking two gives {2,
    // 3}, which is "b,c": the delimiter between the chunks belongs to the region, those around it
    // do not. Asking for nine chunks takes what is left, skipping nine gives an empty region at
    // the end, and a count of 0 gives {0, 0}.
    struct Case
    {
        // Limits the search, but the result still counts from the start of the string: within {2,
        // 3} the second chunk is reported at 4.
        ZVRange range;
        uint32_t skip, count;
        ZVRange expected;
    } t_cases[] = {
        {{0, 0xFFFFFFFF}, 1, 2, {2, 3}},
        {{0, 0xFFFFFFFF}, 0, 1, {0, 1}},
        {{0, 0xFFFFFFFF}, 2, 9, {4, 3}},
        {{0, 0xFFFFFFFF}, 9, 1, {7, 0}},
        {{0, 0xFFFFFFFF}, 1, 0, {0, 0}},
        {{2, 3}, 1, 1, {4, 1}},
    };
    Auto t_source(Make(u"a,b,c,d")), t_comma(Make(u","));
    for (const Case &t_case : t_cases)
    {
        ZVRange t_region;
        // Returns true even when there are fewer chunks than asked for; the region is cut short
        // instead.
        ASSERT_TRUE(ZVStringForwardDelimitedRegion(t_source, t_case.range, t_comma, t_case.skip, t_case.count,
                                                   kZVStringOptionExact, t_region));
        EXPECT_EQ(t_region.offset, t_case.expected.offset) << "skip " << t_case.skip << " count " << t_case.count;
        EXPECT_EQ(t_region.length, t_case.expected.length) << "skip " << t_case.skip << " count " << t_case.count;
    }
}

// Codepoints, characters, true words and sentences of strings, over native and UTF-16 storage.
#include <gtest/gtest.h>

#include <string>

#include "foundation/locale.h"
#include "foundation/string.h"
#include "foundation/string_units.h"

namespace
{
// Lengths taken from this type count UTF-16 code units, so a literal such as \U0001F600 adds two
// to size().
typedef std::u16string U16;

// The caller owns the returned reference, and the tests hand it straight to ZVAutoRelease. EXPECT
// is used because the ASSERT macros need a function that returns void.
ZVStringRef MakeUnicode(const U16 &p_text)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateUnicodeWithChars(p_text.data(), uint32_t(p_text.size()), t_string));
    return t_string;
}

// The text ends at the first NUL and each byte is one native character, so "\xE9" makes a string
// of length 1.
ZVStringRef MakeNative(const char *p_text)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string));
    return t_string;
}

// Both parts are checked without ending the test, so a wrong offset still lets the length be
// reported. A failure names these lines, not the caller's.
void ExpectRange(ZVRange p_range, uint32_t p_offset, uint32_t p_length)
{
    EXPECT_EQ(p_range.offset, p_offset);
    EXPECT_EQ(p_range.length, p_length);
}
} // namespace

TEST(StringUnitsTest, SurrogateArithmetic)
{
    // The lead gives the high ten bits and the trail the low ten: (0x3D << 10) + 0x200 + 0x10000 =
    // 0x1F600. The next pair is the largest possible one and gives the last codepoint, 0x10FFFF.
    EXPECT_EQ(ZVStringSurrogatesToCodepoint(0xD83D, 0xDE00), 0x1F600u);
    EXPECT_EQ(ZVStringSurrogatesToCodepoint(0xDBFF, 0xDFFF), 0x10FFFFu);
    unichar_t t_units[2];
    // The result is the number of units written. The second slot belongs to the answer only when
    // it is 2, which is why the count is asserted before the units are read.
    ASSERT_EQ(ZVStringCodepointToSurrogates(0x1F600, t_units), 2u);
    EXPECT_EQ(t_units[0], 0xD83D);
    EXPECT_EQ(t_units[1], 0xDE00);
    // Codepoints below 0x10000 go out unchanged as one unit.
    ASSERT_EQ(ZVStringCodepointToSurrogates(0x20AC, t_units), 1u);
    EXPECT_EQ(t_units[0], 0x20AC);
}

TEST(StringUnitsTest, EmojiPairMapsBetweenCodepointsCharactersAndUnits)
{
    // Units 0 and 1 hold the surrogate pair and unit 2 holds x: three units, but two codepoints
    // and two characters.
    ZVAutoRelease<ZVStringRef> t_string(MakeUnicode(u"\U0001F600x"));
    ZVRange t_range;
    // Map goes from codepoint indices to unit ranges and Unmap goes back, so codepoint 1 becomes
    // unit 2 and the next call returns it to 1.
    ASSERT_TRUE(ZVStringMapCodepointIndices(t_string, ZVRangeMake(1, 1), t_range));
    ExpectRange(t_range, 2, 1);
    ASSERT_TRUE(ZVStringUnmapCodepointIndices(t_string, ZVRangeMake(2, 1), t_range));
    ExpectRange(t_range, 1, 1);
    ASSERT_TRUE(ZVStringMapGraphemeIndices(t_string, ZVRangeMake(0, 1), t_range));
    ExpectRange(t_range, 0, 2);
    ASSERT_TRUE(ZVStringUnmapGraphemeIndices(t_string, ZVRangeMake(0, 3), t_range));
    ExpectRange(t_range, 0, 2);
    // Units 2 to 7 run past the end at 3, and unmapping codepoints refuses that here. Mapping
    // clips instead: codepoint 5 gives an empty range at the end, (3, 0).
    EXPECT_FALSE(ZVStringUnmapCodepointIndices(t_string, ZVRangeMake(2, 5), t_range));
    ASSERT_TRUE(ZVStringMapCodepointIndices(t_string, ZVRangeMake(5, 1), t_range));
    ExpectRange(t_range, 3, 0);
    // The generic calls take the unit as an argument and must agree with the dedicated ones above.
    ASSERT_TRUE(ZVStringMapIndices(t_string, kZVStringUnitCodepoint, ZVRangeMake(1, 1), t_range));
    ExpectRange(t_range, 2, 1);
    ASSERT_TRUE(ZVStringUnmapIndices(t_string, kZVStringUnitCharacter, ZVRangeMake(2, 1), t_range));
    ExpectRange(t_range, 1, 1);

    // Only the index of the lead unit counts: 1 is the trail, and 2 is an x with nothing after it.
    EXPECT_TRUE(ZVStringIsValidSurrogatePair(t_string, 0));
    EXPECT_FALSE(ZVStringIsValidSurrogatePair(t_string, 1));
    EXPECT_FALSE(ZVStringIsValidSurrogatePair(t_string, 2));
    EXPECT_FALSE(ZVStringIsGraphemeClusterBoundary(t_string, 1));
    EXPECT_TRUE(ZVStringIsGraphemeClusterBoundary(t_string, 2));

    uint32_t t_index = 0;
    codepoint_t t_codepoint = 0;
    // A step moves the index by the units it passed, 0 to 2 and back to 0. At either end of the
    // string it returns false.
    ASSERT_TRUE(ZVStringStepCodepointForward(t_string, t_index, t_codepoint));
    EXPECT_EQ(t_codepoint, 0x1F600u);
    EXPECT_EQ(t_index, 2u);
    ASSERT_TRUE(ZVStringStepCodepointBackward(t_string, t_index, t_codepoint));
    EXPECT_EQ(t_index, 0u);
    EXPECT_FALSE(ZVStringStepCodepointBackward(t_string, t_index, t_codepoint));
    t_index = 3;
    EXPECT_FALSE(ZVStringStepCodepointForward(t_string, t_index, t_codepoint));
}

TEST(StringUnitsTest, CombiningSequenceIsOneCharacter)
{
    // Unit 0 is e, unit 1 the combining acute and unit 2 is x. No surrogates occur, so there are
    // three codepoints but two characters.
    ZVAutoRelease<ZVStringRef> t_string(MakeUnicode(u"e\u0301x"));
    EXPECT_EQ(ZVStringGetNextCharacterBoundary(t_string, 0), 2);
    // The end of the string is not reported as a next boundary: from the last character the answer
    // is -1, not 3. Going backwards, 3 is a valid starting point and gives 2.
    EXPECT_EQ(ZVStringGetNextCharacterBoundary(t_string, 2), -1);
    EXPECT_EQ(ZVStringGetPreviousCharacterBoundary(t_string, 2), 0);
    EXPECT_EQ(ZVStringGetPreviousCharacterBoundary(t_string, 3), 2);
    EXPECT_EQ(ZVStringGetPreviousCharacterBoundary(t_string, 0), -1);
    EXPECT_FALSE(ZVStringIsGraphemeClusterBoundary(t_string, 1));
    EXPECT_TRUE(ZVStringIsGraphemeClusterBoundary(t_string, 2));
    ZVRange t_range;
    ASSERT_TRUE(ZVStringMapGraphemeIndices(t_string, ZVRangeMake(1, 1), t_range));
    ExpectRange(t_range, 2, 1);
    ASSERT_TRUE(ZVStringMapGraphemeIndices(t_string, ZVRangeMake(5, 1), t_range));
    ExpectRange(t_range, 3, 0);
    // Unit 1 lies inside the first character, yet the result starts at character 1: a character
    // entered half-way is left out, and only x is counted.
    ASSERT_TRUE(ZVStringUnmapGraphemeIndices(t_string, ZVRangeMake(1, 2), t_range));
    ExpectRange(t_range, 1, 1);
    // Codepoints are units here: the string is basic.
    ASSERT_TRUE(ZVStringMapCodepointIndices(t_string, ZVRangeMake(1, 5), t_range));
    // Five codepoints were asked for from index 1, but only two of the three units remain.
    ExpectRange(t_range, 1, 2);
}

TEST(StringUnitsTest, LineEndsAndFlagsFollowTheGraphemeRule)
{
    // CR LF is two characters; two regional indicators are one.
    ZVAutoRelease<ZVStringRef> t_string(MakeUnicode(u"a\r\n\U0001F1EB\U0001F1F7b"));
    ZVRange t_range;
    // The units are a at 0, CR at 1, LF at 2, the flag at 3 to 6 and b at 7, which makes five
    // characters.
    ASSERT_TRUE(ZVStringUnmapGraphemeIndices(t_string, ZVRangeMake(0, 8), t_range));
    ExpectRange(t_range, 0, 5);
    // Each regional indicator needs a surrogate pair, so the one flag character covers four units.
    ASSERT_TRUE(ZVStringMapGraphemeIndices(t_string, ZVRangeMake(3, 1), t_range));
    ExpectRange(t_range, 3, 4);
}

TEST(StringUnitsTest, NativeAndFittingTextTakeTheShortcut)
{
    ZVAutoRelease<ZVStringRef> t_native(MakeNative("abc")), t_fitting(MakeUnicode(u"abc"));
    // The same text from native and from UTF-16 input must give the same answers, so one set of
    // checks runs over both.
    for (ZVStringRef t_string : {t_native.Get(), t_fitting.Get()})
    {
        EXPECT_TRUE(ZVStringIsGraphemeClusterBoundary(t_string, 1));
        EXPECT_FALSE(ZVStringIsValidSurrogatePair(t_string, 2));
        EXPECT_EQ(ZVStringGetNextCharacterBoundary(t_string, 1), 2);
        EXPECT_EQ(ZVStringGetNextCharacterBoundary(t_string, 2), -1);
        EXPECT_EQ(ZVStringGetPreviousCharacterBoundary(t_string, 1), 0);
        ZVRange t_range;
        ASSERT_TRUE(ZVStringMapGraphemeIndices(t_string, ZVRangeMake(5, 1), t_range));
        ExpectRange(t_range, 3, 0);
        // Units 1 to 10 run past the end at 3 and are clipped to (1, 2). The string with an emoji
        // above fails on such a range instead.
        ASSERT_TRUE(ZVStringUnmapCodepointIndices(t_string, ZVRangeMake(1, 9), t_range));
        ExpectRange(t_range, 1, 2);
        // The generic map leaves code units, trivial characters and basic codepoints unclipped.
        ASSERT_TRUE(ZVStringMapIndices(t_string, kZVStringUnitCharacter, ZVRangeMake(5, 1), t_range));
        // The same request gave (3, 0) through ZVStringMapGraphemeIndices, so a caller of the
        // generic map cannot rely on the result lying inside the string.
        ExpectRange(t_range, 5, 1);
        EXPECT_TRUE(ZVStringResolvesLeftToRight(t_string));
    }
}

TEST(StringUnitsTest, TrueWordsSkipPunctuationAndSpaces)
{
    ZVAutoRelease<ZVStringRef> t_string(MakeNative("Hello, big world! 42"));
    ZVRange t_range;
    // Words are counted from 0: Hello, big, world, 42. Words 1 and 2 run from unit 7 to 16, with
    // the space between them but without the exclamation mark.
    ASSERT_TRUE(ZVStringMapTrueWordIndices(t_string, kZVDefaultLocale, ZVRangeMake(1, 2), t_range));
    ExpectRange(t_range, 7, 9);
    ASSERT_TRUE(ZVStringMapTrueWordIndices(t_string, kZVDefaultLocale, ZVRangeMake(3, 1), t_range));
    ExpectRange(t_range, 18, 2);
    // There is no word 4, so the result is empty at the string's end, 20.
    ASSERT_TRUE(ZVStringMapTrueWordIndices(t_string, kZVDefaultLocale, ZVRangeMake(4, 1), t_range));
    ExpectRange(t_range, 20, 0);
    // Units 5 to 16 start at the comma after Hello and end after world, so they cover words 1 and
    // 2.
    ASSERT_TRUE(ZVStringUnmapTrueWordIndices(t_string, kZVDefaultLocale, ZVRangeMake(5, 11), t_range));
    ExpectRange(t_range, 1, 2);
    // Units 15 to 25 run past the end at 20, which is an error here, not a clip.
    EXPECT_FALSE(ZVStringUnmapTrueWordIndices(t_string, kZVDefaultLocale, ZVRangeMake(15, 10), t_range));

    ZVAutoRelease<ZVStringRef> t_unicode(MakeUnicode(u"\u00C9t\u00E9 \U0001F600 caf\u00E9"));
    // The emoji is not a word, so word 1 is the last one. Its offset of 7 counts the emoji as two
    // units.
    ASSERT_TRUE(ZVStringMapTrueWordIndices(t_unicode, kZVDefaultLocale, ZVRangeMake(1, 1), t_range));
    ExpectRange(t_range, 7, 4);
}

TEST(StringUnitsTest, SentencesMapBothWays)
{
    ZVAutoRelease<ZVStringRef> t_string(MakeNative("One. Two three. Four"));
    ZVRange t_range;
    // A sentence owns the space that follows it: "Two three. " runs from 5 to 16, so neighbouring
    // sentences leave no gap.
    ASSERT_TRUE(ZVStringMapSentenceIndices(t_string, kZVDefaultLocale, ZVRangeMake(1, 1), t_range));
    ExpectRange(t_range, 5, 11);
    ASSERT_TRUE(ZVStringMapSentenceIndices(t_string, kZVDefaultLocale, ZVRangeMake(0, 2), t_range));
    ExpectRange(t_range, 0, 16);
    // Five sentences are asked for from index 2, but only the last exists, so the range is clipped
    // to it.
    ASSERT_TRUE(ZVStringMapSentenceIndices(t_string, kZVDefaultLocale, ZVRangeMake(2, 5), t_range));
    ExpectRange(t_range, 16, 4);
    ASSERT_TRUE(ZVStringMapSentenceIndices(t_string, kZVDefaultLocale, ZVRangeMake(7, 1), t_range));
    ExpectRange(t_range, 20, 0);
    // A range ending exactly at 20 is accepted; one unit more, as in the last check, makes the
    // call fail.
    ASSERT_TRUE(ZVStringUnmapSentenceIndices(t_string, kZVDefaultLocale, ZVRangeMake(5, 15), t_range));
    ExpectRange(t_range, 1, 2);
    EXPECT_FALSE(ZVStringUnmapSentenceIndices(t_string, kZVDefaultLocale, ZVRangeMake(5, 16), t_range));
}

TEST(StringUnitsTest, NormalisedCopiesChooseTheirStorage)
{
    ZVAutoRelease<ZVStringRef> t_native(MakeNative("\xE9"));
    ZVAutoRelease<ZVStringRef> t_nfd;
    // Decomposing the single byte gives e and U+0301. The combining mark has no native form, so
    // the copy is UTF-16; composing it again brings the text back to one native character.
    ASSERT_TRUE(ZVStringNormalizedCopyNFD(t_native, t_nfd.Out()));
    EXPECT_FALSE(ZVStringIsNative(t_nfd));
    EXPECT_EQ(ZVStringGetLength(t_nfd), 2u);
    ZVAutoRelease<ZVStringRef> t_nfc;
    ASSERT_TRUE(ZVStringNormalizedCopyNFC(t_nfd, t_nfc.Out()));
    EXPECT_TRUE(ZVStringIsNative(t_nfc));
    EXPECT_EQ(ZVStringGetLength(t_nfc), 1u);
    EXPECT_EQ(ZVStringGetNativeCharPtr(t_nfc)[0], char('\xE9'));

    ZVAutoRelease<ZVStringRef> t_ligature(MakeUnicode(u"\uFB01"));
    ZVAutoRelease<ZVStringRef> t_nfkc, t_kept;
    // The compatibility form splits the ligature into f and i, which fit native storage. The
    // canonical form below keeps it as one UTF-16 unit.
    ASSERT_TRUE(ZVStringNormalizedCopyNFKC(t_ligature, t_nfkc.Out()));
    EXPECT_TRUE(ZVStringIsNative(t_nfkc));
    EXPECT_EQ(ZVStringGetLength(t_nfkc), 2u);
    ASSERT_TRUE(ZVStringNormalizedCopyNFC(t_ligature, t_kept.Out()));
    EXPECT_EQ(ZVStringGetLength(t_kept), 1u);
    EXPECT_FALSE(ZVStringIsNative(t_kept));
}

TEST(StringUnitsTest, RightToLeftTextDoesNotResolveLeftToRight)
{
    // Both strings mix the two scripts. The first strong character decides the direction, so the
    // Hebrew start gives false and the Latin start gives true.
    ZVAutoRelease<ZVStringRef> t_hebrew(MakeUnicode(u"\u05D0\u05D1 abc")), t_latin(MakeUnicode(u"abc \u05D0"));
    EXPECT_FALSE(ZVStringResolvesLeftToRight(t_hebrew));
    EXPECT_TRUE(ZVStringResolvesLeftToRight(t_latin));
    // U+0663 is an Arabic-Indic digit: digits outside ASCII count as parts of words too, while a
    // hyphen does not.
    EXPECT_TRUE(ZVStringCodepointIsWordPart(0x0663));
    EXPECT_FALSE(ZVStringCodepointIsWordPart('-'));
}

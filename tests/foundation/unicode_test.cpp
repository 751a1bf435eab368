// The Unicode layer: properties under the engine's numbers, normalisation, case, the filter-based
// comparisons and searches, hashing, collation, the grapheme rule, the code pages and the range tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

#include "foundation/codepoint_filter.h"
#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/unicode.h"
#include "foundation/unicode_private.h"

namespace
{
typedef std::u16string U16;

// A buffer from the layer, freed at scope end.
struct Buffer
{
    // Starts null so that the destructor has a defined value to pass on when a test stops before
    // the buffer is filled.
    unichar_t *chars = nullptr;
    uint32_t length = 0;
    // Runs at every scope exit, including the early return of a failed ASSERT. The struct owns one
    // block, so use a fresh Buffer for each result: a copy would hold the same pointer and both
    // would free it.
    ~Buffer() { ZVMemoryDeallocate(chars); }
    // Builds the string from the counted length rather than up to a zero unit, so a wrong length
    // or an embedded zero shows up in the comparison.
    U16 Text() const { return U16(chars, length); }
};

// Compares two UTF-16 texts. The false after each length marks that side as UTF-16 units rather
// than native bytes, and lengths are counted in units, so a surrogate pair counts as two.
int32_t Compare(const U16 &a, const U16 &b, ZVStringOptions o)
{
    return ZVUnicodeCompare(a.data(), uint32_t(a.size()), false, b.data(), uint32_t(b.size()), false, o);
}
} // namespace

TEST(UnicodeTest, PropertyTableMapsEngineNumbersOntoICU)
{
    // The table runs 0-56 binary, 0x1000-0x1015 integer, then the double, mask and string-valued ones.
    for (uint32_t i = 0; i <= 56; i++)
        EXPECT_EQ(kZVUnicodePropertyMap[i], int32_t(i));
    // The integer rows are consecutive on both sides: 57 gives 0x1000 and 78 gives 0x1015.
    for (uint32_t i = 57; i <= 78; i++)
        EXPECT_EQ(kZVUnicodePropertyMap[i], int32_t(0x1000 + i - 57));
    // From row 79 on, the ICU values are not in ascending order, so each is listed by position:
    // row 79 holds 0x2000, row 87 holds 0x4000 and row 94 holds 0x400C.
    const int32_t t_tail[] = {0x2000, 0x3000, 0x4001, 0x4006, 0x4007, 0x4008, 0x4009, 0x400D,
                              0x4000, 0x4002, 0x4003, 0x4004, 0x4005, 0x400A, 0x400B, 0x400C};
    for (uint32_t i = 0; i < 16; i++)
        EXPECT_EQ(kZVUnicodePropertyMap[79 + i], t_tail[i]) << 79 + i;
    // The checks above use bare row numbers and would still pass if the named constants moved.
    // These two tie the constants to the rows they must select.
    EXPECT_EQ(kZVUnicodePropertyMap[kZVUnicodePropertyGraphemeClusterBreak], UCHAR_GRAPHEME_CLUSTER_BREAK);
    EXPECT_EQ(kZVUnicodePropertyMap[kZVUnicodePropertyGeneralCategory], UCHAR_GENERAL_CATEGORY);
}

TEST(UnicodeTest, PropertiesAnswerByKindAndRefuseOtherNumbers)
{
    EXPECT_TRUE(ZVUnicodeGetBinaryProperty('a', kZVUnicodePropertyAlphabetic));
    EXPECT_FALSE(ZVUnicodeGetBinaryProperty('1', kZVUnicodePropertyAlphabetic));
    // 57 is the first integer row, just past the binary range 0-56, so the binary getter must
    // answer false.
    EXPECT_FALSE(ZVUnicodeGetBinaryProperty('a', 57));
    EXPECT_EQ(ZVUnicodeGetIntegerProperty('1', kZVUnicodePropertyGeneralCategory), U_DECIMAL_DIGIT_NUMBER);
    EXPECT_EQ(ZVUnicodeGetIntegerProperty(0x05D0, kZVUnicodePropertyBidiClass), U_RIGHT_TO_LEFT);
    // The mask is one bit shifted by the category number: a lowercase letter is category 2, so 'a'
    // gives 1 << 2 = 4.
    EXPECT_EQ(ZVUnicodeGetIntegerProperty('a', kZVUnicodePropertyGeneralCategoryMask), int32_t(U_GC_LL_MASK));
    EXPECT_DOUBLE_EQ(ZVUnicodeGetDoubleProperty(0x00BD, kZVUnicodePropertyNumericValue), 0.5);
    EXPECT_TRUE(std::isnan(ZVUnicodeGetDoubleProperty('a', kZVUnicodePropertyNumericValue)));
    // Row 79 is the category mask, not the numeric value. '1' does have a numeric value, so NaN
    // here shows that the property number was refused rather than the character.
    EXPECT_TRUE(std::isnan(ZVUnicodeGetDoubleProperty('1', 79)));
    EXPECT_EQ(ZVUnicodeGetCodepointProperty('(', kZVUnicodePropertyBidiMirroringGlyph), ')');
    EXPECT_EQ(ZVUnicodeGetCodepointProperty(0x212A, kZVUnicodePropertySimpleCaseFolding), 'k');
    EXPECT_EQ(ZVUnicodeGetCodepointProperty('a', kZVUnicodePropertySimpleUppercase), 'A');
    // A name is not a codepoint, so this getter answers -1, which no character can have as its
    // value.
    EXPECT_EQ(ZVUnicodeGetCodepointProperty('a', kZVUnicodePropertyName), -1);

    // U+00DF has no single uppercase letter in the full mapping, so the result is two units.
    // Building a U16 from the bare pointer relies on the text ending in a zero unit.
    EXPECT_EQ(U16(ZVUnicodeGetStringProperty(0x00DF, kZVUnicodePropertyUppercaseMapping)), u"SS");
    EXPECT_EQ(U16(ZVUnicodeGetStringProperty(0x00DF, kZVUnicodePropertyCaseFolding)), u"ss");
    EXPECT_EQ(U16(ZVUnicodeGetStringProperty('A', kZVUnicodePropertyName)), u"LATIN CAPITAL LETTER A");
    // 'A' has both an age and a titlecase form, yet the string getter answers null for these two
    // properties. A caller must test for null before building a string from the result.
    EXPECT_EQ(ZVUnicodeGetStringProperty('A', kZVUnicodePropertyAge), nullptr);
    EXPECT_EQ(ZVUnicodeGetStringProperty('A', kZVUnicodePropertyTitlecaseMapping), nullptr);
    EXPECT_STREQ(ZVUnicodeGetPropertyValueName(kZVUnicodePropertyGeneralCategory, U_UPPERCASE_LETTER),
                 "Uppercase_Letter");
}

TEST(UnicodeTest, PropertyOfCharsFillsBothHalvesOfAPairAndChecksTheElementRange)
{
    // Three codepoints in four units: 'a', the two halves of U+1F600, then U+05D0. The output has
    // one element for each unit, so the last class lands at index 3, not 2.
    U16 t_text = u"a\U0001F600\u05D0";
    uint8_t t_classes[4];
    ASSERT_TRUE(ZVUnicodeGetPropertyOfChars(t_text.data(), 4, kZVUnicodePropertyBidiClass, kZVUnicodeElementUInt8,
                                            t_classes));
    EXPECT_EQ(t_classes[0], U_LEFT_TO_RIGHT);
    EXPECT_EQ(t_classes[1], U_OTHER_NEUTRAL);
    EXPECT_EQ(t_classes[2], U_OTHER_NEUTRAL);
    EXPECT_EQ(t_classes[3], U_RIGHT_TO_LEFT);

    // The category mask of a format character is 1 << 16: too wide for 8 or 16 bits.
    U16 t_format = u"\u200B";
    uint16_t t_narrow[1];
    int32_t t_wide[1];
    // 1 << 16 is 65536, one more than 16 bits can hold, so the call must fail instead of storing a
    // truncated 0. Only the 32-bit element type below can take it.
    EXPECT_FALSE(ZVUnicodeGetPropertyOfChars(t_format.data(), 1, kZVUnicodePropertyGeneralCategoryMask,
                                             kZVUnicodeElementUInt8, t_classes));
    EXPECT_FALSE(ZVUnicodeGetPropertyOfChars(t_format.data(), 1, kZVUnicodePropertyGeneralCategoryMask,
                                             kZVUnicodeElementUInt16, t_narrow));
    ASSERT_TRUE(ZVUnicodeGetPropertyOfChars(t_format.data(), 1, kZVUnicodePropertyGeneralCategoryMask,
                                            kZVUnicodeElementInt32, t_wide));
    EXPECT_EQ(t_wide[0], int32_t(U_GC_CF_MASK));

    // Each string element is its own copy, not one reused buffer.
    U16 t_letters = u"ab";
    unichar_t *t_names[2];
    ASSERT_TRUE(ZVUnicodeGetPropertyOfChars(t_letters.data(), 2, kZVUnicodePropertyName, kZVUnicodeElementString,
                                            t_names));
    EXPECT_EQ(U16(t_names[0]), u"LATIN SMALL LETTER A");
    EXPECT_EQ(U16(t_names[1]), u"LATIN SMALL LETTER B");
    // The array holds plain pointers, so the caller frees each string separately.
    ZVMemoryDeallocate(t_names[0]);
    ZVMemoryDeallocate(t_names[1]);
}

TEST(UnicodeTest, ShorthandsFollowTheirProperties)
{
    EXPECT_TRUE(ZVUnicodeIsPunctuation('!'));
    // '+' is a mathematical symbol (Sm), which lies outside the punctuation categories.
    EXPECT_FALSE(ZVUnicodeIsPunctuation('+'));
    EXPECT_TRUE(ZVUnicodeIsDecimalDigit(0x0663));
    // One half has a numeric value but is category No, and only category Nd counts as a decimal
    // digit.
    EXPECT_FALSE(ZVUnicodeIsDecimalDigit(0x00BD));
    EXPECT_TRUE(ZVUnicodeIsControl('\n'));
    // The no-break space has the White_Space property, although ICU's u_isWhitespace leaves it
    // out, so the two tests cannot be swapped.
    EXPECT_TRUE(ZVUnicodeIsWhitespace(0x00A0));
    EXPECT_TRUE(ZVUnicodeIsIdentifierStart(0x65E5));
    EXPECT_FALSE(ZVUnicodeIsIdentifierStart('1'));
    EXPECT_TRUE(ZVUnicodeIsIdentifierContinue('1'));
    EXPECT_TRUE(ZVUnicodeIsHexDigit('f'));
    EXPECT_FALSE(ZVUnicodeIsHexDigit('g'));
    // The second argument is a set of category bits, and one match is enough: 'a' matches the
    // lowercase bit and not the uppercase one.
    EXPECT_TRUE(ZVUnicodeCategoryTest('a', U_GC_LL_MASK | U_GC_LU_MASK));
}

TEST(UnicodeTest, NormalisationFormsAndChecks)
{
    U16 t_decomposed = u"e\u0301";
    Buffer t_nfc;
    ASSERT_TRUE(ZVUnicodeNormaliseNFC(t_decomposed.data(), 2, t_nfc.chars, t_nfc.length));
    EXPECT_EQ(t_nfc.Text(), u"\u00E9");
    // A zero unit follows the text and is not counted in the length.
    EXPECT_EQ(t_nfc.chars[t_nfc.length], 0);
    Buffer t_nfd;
    // Decomposing the composed result must give back the original two units, so the pair of calls
    // forms a round trip.
    ASSERT_TRUE(ZVUnicodeNormaliseNFD(t_nfc.chars, t_nfc.length, t_nfd.chars, t_nfd.length));
    EXPECT_EQ(t_nfd.Text(), t_decomposed);

    // U+FDFA decomposes into 18 characters under compatibility: far past any first guess of the size.
    U16 t_ligature = u"\uFDFA";
    Buffer t_nfkd;
    ASSERT_TRUE(ZVUnicodeNormaliseNFKD(t_ligature.data(), 1, t_nfkd.chars, t_nfkd.length));
    EXPECT_EQ(t_nfkd.length, 18u);
    Buffer t_nfkc;
    U16 t_fi = u"\uFB01";
    ASSERT_TRUE(ZVUnicodeNormaliseNFKC(t_fi.data(), 1, t_nfkc.chars, t_nfkc.length));
    EXPECT_EQ(t_nfkc.Text(), u"fi");

    // The fi ligature has only a compatibility decomposition, so it is the K forms that reject it
    // below. The decomposed e with acute fails NFC but passes NFD.
    EXPECT_TRUE(ZVUnicodeIsNormalisedNFC(t_nfc.chars, t_nfc.length));
    EXPECT_FALSE(ZVUnicodeIsNormalisedNFC(t_decomposed.data(), 2));
    EXPECT_TRUE(ZVUnicodeIsNormalisedNFD(t_decomposed.data(), 2));
    EXPECT_FALSE(ZVUnicodeIsNormalisedNFKC(t_fi.data(), 1));
    EXPECT_FALSE(ZVUnicodeIsNormalisedNFKD(t_fi.data(), 1));
}

TEST(UnicodeTest, CaseMappingsUseTheLocaleAndFoldIsSimpleLowerCase)
{
    U16 t_strasse = u"stra\u00DFe";
    Buffer t_upper;
    // The result outgrows the input, from 6 units to 7, because the sharp s becomes SS. The output
    // length must therefore come from the call and not from the source.
    ASSERT_TRUE(ZVUnicodeUppercase(kZVDefaultLocale, t_strasse.data(), 6, t_upper.chars, t_upper.length));
    EXPECT_EQ(t_upper.Text(), u"STRASSE");

    ZVLocaleRef t_turkish;
    ASSERT_TRUE(ZVLocaleCreateWithName("tr_TR", t_turkish));
    U16 t_i = u"i";
    Buffer t_dotted;
    // In Turkish the capital of i is the dotted U+0130. Any other result would mean that the
    // locale argument was ignored.
    ASSERT_TRUE(ZVUnicodeUppercase(t_turkish, t_i.data(), 1, t_dotted.chars, t_dotted.length));
    EXPECT_EQ(t_dotted.Text(), u"\u0130");
    ZVLocaleRelease(t_turkish);

    U16 t_words = u"hello world";
    Buffer t_title;
    // A null locale is accepted here and by the lowercase calls below.
    ASSERT_TRUE(ZVUnicodeTitlecase(nullptr, t_words.data(), 11, t_title.chars, t_title.length));
    EXPECT_EQ(t_title.Text(), u"Hello World");

    // U+0130 separates the two operations: full lowercase gives i plus U+0307, while the fold
    // gives a plain i. U+10400 checks that surrogate pairs are mapped as one codepoint.
    U16 t_mixed = u"AB\u00C9\u0130\U00010400";
    Buffer t_lower;
    ASSERT_TRUE(ZVUnicodeLowercase(nullptr, t_mixed.data(), uint32_t(t_mixed.size()), t_lower.chars, t_lower.length));
    EXPECT_EQ(t_lower.Text(), u"ab\u00E9i\u0307\U00010428");
    Buffer t_folded;
    // Simple case folding has no entry for U+0130 and full folding would add U+0307, so the single
    // i shows that the fold uses the simple lowercase mapping.
    ASSERT_TRUE(ZVUnicodeFold(t_mixed.data(), uint32_t(t_mixed.size()), t_folded.chars, t_folded.length));
    EXPECT_EQ(t_folded.Text(), u"ab\u00E9i\U00010428");
}

TEST(UnicodeTest, CompareUnderEachOption)
{
    struct Case
    {
        U16 left, right;
        // Indexed by the option value, in the order exact, normalised, caseless, caseless and
        // normalised. Reordering the options means reordering these columns.
        int32_t expected[4];
    };
    // The result is the difference of the first codepoints that differ after filtering, or -1 or 1
    // when one text ends first. For U+00C9 against e with acute: exact gives 0xC9 - 0x65 = 100,
    // normalised gives 0xC9 - 0xE9 = -32, caseless gives 0xE9 - 0x65 = 132, and both together give
    // 0.
    const Case t_cases[] = {
        {u"a", u"A", {32, 32, 0, 0}},
        {u"\u00E9", u"e\u0301", {0xE9 - 'e', 0, 0xE9 - 'e', 0}},
        {u"\u00C9", u"e\u0301", {0xC9 - 'e', 0xC9 - 0xE9, 0xE9 - 'e', 0}},
        {u"ab", u"abc", {-1, -1, -1, -1}},
        {u"abc", u"ab", {1, 1, 1, 1}},
        {u"", u"", {0, 0, 0, 0}},
        {u"\U0001F600", u"\U0001F601", {-1, -1, -1, -1}},
        {u"\u212A", u"k", {0x212A - 'k', 'K' - 'k', 0, 0}},
    };
    // Steps through the options by adding one, which needs their values to run from 0 to 3 without
    // a gap.
    for (const Case &t_case : t_cases)
        for (ZVStringOptions o = kZVStringOptionExact; o <= kZVStringOptionCaselessNormalised; o = ZVStringOptions(o + 1))
            EXPECT_EQ(Compare(t_case.left, t_case.right, o), t_case.expected[o])
                << "option " << o << " case " << std::string(t_case.left.begin(), t_case.left.end());
}

TEST(UnicodeTest, NativeAndUTF16TextCompareAsTheSameCodepoints)
{
    // Native byte 0x80 stands for U+20AC and 0xE9 for U+00E9. A hex escape takes in every hex
    // digit that follows it, and z is not one; a letter from a to f in its place would become part
    // of the escape.
    const char t_native[] = "\x80\xE9z";
    U16 t_units = u"\u20AC\u00E9z";
    U16 t_decomposed = u"\u20ACe\u0301Z";
    EXPECT_EQ(ZVUnicodeCompare(t_native, 3, true, t_units.data(), 3, false, kZVStringOptionExact), 0);
    // Needs both filters: normalising joins e and U+0301, and folding matches Z with z. With
    // normalising alone, as in the check below, the last letter still differs.
    EXPECT_EQ(ZVUnicodeCompare(t_native, 3, true, t_decomposed.data(), 4, false, kZVStringOptionCaselessNormalised),
              0);
    EXPECT_NE(ZVUnicodeCompare(t_native, 3, true, t_decomposed.data(), 4, false, kZVStringOptionNormalised), 0);
    // Texts that compare equal under an option must also hash equal under it, whatever their
    // encoding, or a hash lookup would miss entries that the comparison accepts.
    EXPECT_EQ(ZVUnicodeHashText(t_native, 3, true, kZVStringOptionExact),
              ZVUnicodeHash(t_units.data(), 3, kZVStringOptionExact));
    EXPECT_EQ(ZVUnicodeHashText(t_native, 3, true, kZVStringOptionCaselessNormalised),
              ZVUnicodeHash(t_decomposed.data(), 4, kZVStringOptionCaselessNormalised));
}

TEST(UnicodeTest, HashIsFNVOverUnitsLowByteFirst)
{
    // FNV-1a of the bytes 61 00 (the unit "a").
    uint32_t t_hash = 0x811C9DC5u;
    t_hash = (t_hash ^ 0x61) * 16777619u;
    // The zero high byte leaves the XOR unchanged, but the multiplication still alters the hash,
    // so the step cannot be skipped.
    t_hash = (t_hash ^ 0x00) * 16777619u;
    U16 t_a = u"a", t_upper = u"A";
    EXPECT_EQ(ZVUnicodeHash(t_a.data(), 1, kZVStringOptionExact), t_hash);
    // The text is filtered before it is hashed, so "A" under the caseless option hashes as "a".
    // The expected value was computed from the lowercase letter.
    EXPECT_EQ(ZVUnicodeHash(t_upper.data(), 1, kZVStringOptionCaseless), t_hash);
    EXPECT_NE(ZVUnicodeHash(t_upper.data(), 1, kZVStringOptionExact), t_hash);
    U16 t_composed = u"\u00E9", t_decomposed = u"e\u0301";
    EXPECT_EQ(ZVUnicodeHash(t_composed.data(), 1, kZVStringOptionNormalised),
              ZVUnicodeHash(t_decomposed.data(), 2, kZVStringOptionNormalised));
    EXPECT_NE(ZVUnicodeHash(t_composed.data(), 1, kZVStringOptionExact),
              ZVUnicodeHash(t_decomposed.data(), 2, kZVStringOptionExact));
}

TEST(UnicodeTest, PrefixSuffixAndSearchReportOffsetsInEachTextsUnits)
{
    // Unit offsets used below: x 0, e 1, U+0301 2, y 3, the emoji 4 and 5, z 6, for a length of 7.
    U16 t_text = u"xe\u0301y\U0001F600z";
    const char t_e_acute[] = "\xE9";
    uint32_t t_matched = 0, t_other = 0;
    // The native "é" matches two units of the text under normalisation.
    U16 t_prefix = u"X\u00E9";
    EXPECT_TRUE(ZVUnicodeBeginsWith(t_text.data(), uint32_t(t_text.size()), false, t_prefix.data(), 2, false,
                                    kZVStringOptionCaselessNormalised, t_matched));
    // The match covers x, e and U+0301, three units of the text, although the prefix has only two.
    // A caller that skips a matched prefix must use this count and not the prefix's own length.
    EXPECT_EQ(t_matched, 3u);
    EXPECT_FALSE(ZVUnicodeBeginsWith(t_text.data(), uint32_t(t_text.size()), false, t_prefix.data(), 2, false,
                                     kZVStringOptionNormalised, t_matched));
    // Gives one count for each text. The shared suffix is two codepoints but three units, since
    // the emoji takes two.
    EXPECT_TRUE(ZVUnicodeSharedSuffix(t_text.data(), uint32_t(t_text.size()), false, u"\U0001F600z", 3, false,
                                      kZVStringOptionExact, t_matched, t_other));
    EXPECT_EQ(t_matched, 3u);
    EXPECT_EQ(t_other, 3u);

    uint32_t t_offset = 0, t_length = 0;
    EXPECT_TRUE(ZVUnicodeFirstIndexOf(t_text.data(), uint32_t(t_text.size()), false, t_e_acute, 1, true,
                                      kZVStringOptionNormalised, t_offset));
    EXPECT_EQ(t_offset, 1u);
    EXPECT_FALSE(ZVUnicodeFirstIndexOf(t_text.data(), uint32_t(t_text.size()), false, t_e_acute, 1, true,
                                       kZVStringOptionExact, t_offset));
    // Reports the length of the match in the searched text: the one-byte needle covers two units
    // here.
    EXPECT_TRUE(ZVUnicodeFind(t_text.data(), uint32_t(t_text.size()), false, t_e_acute, 1, true,
                              kZVStringOptionNormalised, t_offset, t_length));
    EXPECT_EQ(t_offset, 1u);
    EXPECT_EQ(t_length, 2u);
    EXPECT_TRUE(ZVUnicodeFirstIndexOfChar(t_text.data(), uint32_t(t_text.size()), 0x1F600, kZVStringOptionExact,
                                          t_offset));
    // The offset of a supplementary character is that of its high surrogate.
    EXPECT_EQ(t_offset, 4u);
    EXPECT_TRUE(ZVUnicodeLastIndexOfChar(t_text.data(), uint32_t(t_text.size()), 'Y', kZVStringOptionCaseless,
                                         t_offset));
    EXPECT_EQ(t_offset, 3u);

    // The last index of A in "xa" under option 2 is 1, as is the first.
    U16 t_xa = u"xa", t_a = u"A";
    EXPECT_TRUE(ZVUnicodeLastIndexOf(t_xa.data(), 2, false, t_a.data(), 1, false, kZVStringOptionCaseless, t_offset));
    EXPECT_EQ(t_offset, 1u);
    EXPECT_TRUE(ZVUnicodeFirstIndexOf(t_xa.data(), 2, false, t_a.data(), 1, false, kZVStringOptionCaseless, t_offset));
    EXPECT_EQ(t_offset, 1u);

    U16 t_repeated = u"abXabYab";
    U16 t_ab = u"AB";
    // Matches start at 0, 3 and 6, so the last one also ends the text. A search that stopped short
    // of the final position would report 3.
    EXPECT_TRUE(ZVUnicodeLastIndexOf(t_repeated.data(), 8, false, t_ab.data(), 2, false, kZVStringOptionCaseless,
                                     t_offset));
    EXPECT_EQ(t_offset, 6u);
    // An empty needle is never found, unlike with std::u16string::find, which would return 0. An
    // empty text contains nothing either.
    EXPECT_FALSE(ZVUnicodeContains(t_repeated.data(), 8, false, t_ab.data(), 0, false, kZVStringOptionExact));
    EXPECT_FALSE(ZVUnicodeContains(t_repeated.data(), 0, false, t_ab.data(), 2, false, kZVStringOptionCaseless));
}

TEST(UnicodeTest, NormalisingFilterServesLongRunsWhole)
{
    // A base followed by 300 combining marks is longer than one buffer; every mark must still come through.
    U16 t_text = u"a";
    for (int i = 0; i < 300; i++)
        t_text += u'\u0301';
    // The chain filters as it is read: HasData tells whether a codepoint remains and Advance moves
    // past one.
    ZVCodepointFilterChain t_chain(t_text.data(), uint32_t(t_text.size()), false, kZVStringOptionNormalised);
    uint32_t t_count = 0;
    while (t_chain->HasData())
    {
        t_chain->Advance();
        t_count++;
    }
    // NFC composes the first mark with the base.
    EXPECT_EQ(t_count, 300u);
    // The position counts units of the source and not codepoints delivered. 301 units went in, and
    // 300 codepoints came out: U+00E1 and the 299 marks left over.
    EXPECT_EQ(t_chain->GetPosition(), uint32_t(t_text.size()));
}

TEST(UnicodeTest, CollationFollowsFlags)
{
    U16 t_a = u"a", t_upper_b = u"B", t_upper_a = u"A";
    int32_t t_result = 0;
    // Collation order is not codepoint order: 'a' (0x61) sorts before 'B' (0x42), which a plain
    // comparison would reverse.
    ASSERT_TRUE(ZVUnicodeCollate(nullptr, ZVUnicodeCollateOptionsToFlags(kZVStringOptionExact), t_a.data(), 1,
                                 t_upper_b.data(), 1, t_result));
    EXPECT_EQ(t_result, -1);
    // The same letter in two cases differs only at the weakest level compared here, with lowercase
    // first. The caseless flags below drop that level and give 0.
    ASSERT_TRUE(ZVUnicodeCollate(nullptr, ZVUnicodeCollateOptionsToFlags(kZVStringOptionExact), t_a.data(), 1,
                                 t_upper_a.data(), 1, t_result));
    EXPECT_EQ(t_result, -1);
    ASSERT_TRUE(ZVUnicodeCollate(nullptr, ZVUnicodeCollateOptionsToFlags(kZVStringOptionCaseless), t_a.data(), 1,
                                 t_upper_a.data(), 1, t_result));
    EXPECT_EQ(t_result, 0);

    U16 t_9 = u"file9", t_10 = u"file10";
    // Without the numeric flag digits sort one by one, and '9' comes after '1'. With it, as in the
    // next call, the runs compare as the numbers 9 and 10 and the order flips.
    ASSERT_TRUE(ZVUnicodeCollate(nullptr, 3, t_9.data(), 5, t_10.data(), 6, t_result));
    EXPECT_EQ(t_result, 1);
    ASSERT_TRUE(ZVUnicodeCollate(nullptr, 3 | kZVCollatorNumeric, t_9.data(), 5, t_10.data(), 6, t_result));
    EXPECT_EQ(t_result, -1);

    byte_t *t_key9 = nullptr, *t_key10 = nullptr;
    uint32_t t_length9 = 0, t_length10 = 0;
    ASSERT_TRUE(ZVUnicodeCreateSortKey(nullptr, 3 | kZVCollatorNumeric, t_9.data(), 5, t_key9, t_length9));
    ASSERT_TRUE(ZVUnicodeCreateSortKey(nullptr, 3 | kZVCollatorNumeric, t_10.data(), 6, t_key10, t_length10));
    // Comparing the keys as bytes must give the same order as collating with the same flags. A
    // strictly negative result means that they differ within the shorter key's length.
    EXPECT_LT(std::memcmp(t_key9, t_key10, std::min(t_length9, t_length10)), 0);
    ZVMemoryDeallocate(t_key9);
    ZVMemoryDeallocate(t_key10);

    // Both normalising options set the same flag and differ in the low number: 15 when case
    // counts, 2 when it does not.
    EXPECT_EQ(ZVUnicodeCollateOptionsToFlags(kZVStringOptionNormalised), 15u | kZVCollatorNormalise);
    EXPECT_EQ(ZVUnicodeCollateOptionsToFlags(kZVStringOptionCaselessNormalised), 2u | kZVCollatorNormalise);
}

// The process's collator is ICU's for its own default locale, at the secondary strength when caseless.
TEST(UnicodeTest, ProcessCollatorKeysAreICUsDefaultCollatorsKeys)
{
    const std::u16string t_texts[] = {u"", u"abc", u"ABC", u"\u00E9cole", u"ecole", u"Zebra", u"a-b", u"\u4E2D\u6587",
                                      u"10 apples"};
    for (bool t_caseless : {false, true})
    {
        ZVUnicodeCollatorRef t_ours;
        ASSERT_TRUE(ZVUnicodeCreateProcessCollator(t_caseless, t_ours));
        UErrorCode t_status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> t_icu(icu::Collator::createInstance(icu::Locale::getDefault(), t_status));
        ASSERT_TRUE(U_SUCCESS(t_status));
        // The strength must be set before any key is made, because it decides which levels go into
        // the key.
        t_icu->setStrength(t_caseless ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
        for (const std::u16string &t_text : t_texts)
        {
            byte_t *t_key;
            uint32_t t_length;
            ASSERT_TRUE(ZVUnicodeCollatorCreateSortKey(t_ours, t_text.data(), uint32_t(t_text.size()), t_key,
                                                       t_length));
            // The first call, with no buffer, returns only the size needed, and the second fills
            // the vector. ICU counts the key's closing zero byte, so the engine's length has to
            // include it too.
            std::vector<uint8_t> t_theirs(size_t(t_icu->getSortKey(t_text.data(), int32_t(t_text.size()), nullptr, 0)));
            t_icu->getSortKey(t_text.data(), int32_t(t_text.size()), t_theirs.data(), int32_t(t_theirs.size()));
            EXPECT_EQ(std::vector<uint8_t>(t_key, t_key + t_length), t_theirs) << t_caseless;
            ZVMemoryDeallocate(t_key);
        }
        // Released only after every text has been tried, as one collator serves the whole inner
        // loop.
        ZVUnicodeDestroyCollator(t_ours);
    }
}

TEST(UnicodeTest, GraphemeRule)
{
    struct Case
    {
        codepoint_t before, after;
        bool expected;
    };
    // U+0915 with U+093F is a letter and its vowel sign; U+0600 is a sign that attaches to what
    // follows. In the Hangul rows U+AC00 has no final consonant, so it can still take a vowel or a
    // final, while U+AC01 already has one and takes only another final. The two regional
    // indicators join because the rule is given just the pair.
    const Case t_cases[] = {
        {'\r', '\n', true},         {'a', '\r', true},          {'e', 0x0301, false},   {'a', 'b', true},
        {0x1F1EB, 0x1F1F7, false},  {0x0915, 0x093F, false},    {0x0600, 0x0661, false}, {0x1100, 0x1161, false},
        {0x1100, 0xAC00, false},    {0xAC00, 0x1161, false},    {0xAC00, 0x11A8, false}, {0xAC01, 0x11A8, false},
        {0xAC01, 0x1161, true},     {0x1161, 0x1100, true},     {0x11A8, 0x1161, true},  {0x1F468, 0x200D, false},
        {0x0301, 0x0301, false},    {'a', 0x1F1EB, true},
    };
    for (const Case &t_case : t_cases)
        EXPECT_EQ(ZVUnicodeIsGraphemeBreak(t_case.before, t_case.after), t_case.expected)
            << std::hex << t_case.before << " " << t_case.after;
}

TEST(UnicodeTest, Windows1252MapsBothWaysIncludingTheUndefinedBytes)
{
    // 0x81 has no assigned character and maps to the codepoint of the same value, which lets the
    // loop below cover every byte.
    EXPECT_EQ(ZVUnicodeMapFromWindows1252(0x81), 0x81u);
    EXPECT_EQ(ZVUnicodeMapFromWindows1252(0x80), 0x20ACu);
    EXPECT_EQ(ZVUnicodeMapFromWindows1252(0x9F), 0x0178u);
    EXPECT_EQ(ZVUnicodeMapFromWindows1252(0xE9), 0xE9u);
    // Getting each of the 256 bytes back also proves that no two bytes share a codepoint.
    for (uint32_t b = 0; b < 256; b++)
    {
        byte_t t_byte = 0;
        ASSERT_TRUE(ZVUnicodeMapToWindows1252(ZVUnicodeMapFromWindows1252(byte_t(b)), t_byte)) << b;
        EXPECT_EQ(t_byte, b);
    }
    byte_t t_byte;
    EXPECT_FALSE(ZVUnicodeMapToWindows1252(0x0100, t_byte));
    // Byte 0x80 belongs to U+20AC, so the codepoint U+0080 has no byte, unlike U+0081.
    EXPECT_FALSE(ZVUnicodeMapToWindows1252(0x80, t_byte));
    EXPECT_TRUE(ZVUnicodeComposeToWindows1252('A', 0x0300, t_byte));
    EXPECT_EQ(t_byte, 0xC0);
    // The composed U+0178 lies above 0xFF and its byte is 0x9F, so the byte comes from the table
    // and cannot be the codepoint cut short.
    EXPECT_TRUE(ZVUnicodeComposeToWindows1252('Y', 0x0308, t_byte));
    EXPECT_EQ(t_byte, 0x9F);
    EXPECT_FALSE(ZVUnicodeComposeToWindows1252('Q', 0x0300, t_byte));
}

TEST(UnicodeTest, MacRomanAndISO885915Tables)
{
    for (uint32_t b = 0; b < 256; b++)
    {
        byte_t t_byte = 0;
        ASSERT_TRUE(ZVUnicodeMapToMacRoman(ZVUnicodeMapFromMacRoman(byte_t(b)), t_byte)) << b;
        EXPECT_EQ(t_byte, b);
    }
    EXPECT_EQ(ZVUnicodeMapFromMacRoman(0x80), 0xC4u);
    EXPECT_EQ(ZVUnicodeMapFromMacRoman(0xDB), 0x20ACu);
    byte_t t_byte;
    EXPECT_TRUE(ZVUnicodeComposeToMacRoman('e', 0x0301, t_byte));
    EXPECT_EQ(t_byte, 0x8E);

    // The first eight are the places where this code page departs from Latin-1. The last two keep
    // their Latin-1 values.
    const std::pair<codepoint_t, byte_t> t_iso[] = {{0x20AC, 0xA4}, {0x0160, 0xA6}, {0x0161, 0xA8}, {0x017D, 0xB4},
                                                    {0x017E, 0xB8}, {0x0152, 0xBC}, {0x0153, 0xBD}, {0x0178, 0xBE},
                                                    {0x00E9, 0xE9}, {0x00A5, 0xA5}};
    for (auto [t_codepoint, t_expected] : t_iso)
    {
        ASSERT_TRUE(ZVUnicodeMapToISO885915(t_codepoint, t_byte)) << t_codepoint;
        EXPECT_EQ(t_byte, t_expected);
    }
    // Byte 0xA4 now stands for the euro sign, which leaves U+00A4 without a byte.
    EXPECT_FALSE(ZVUnicodeMapToISO885915(0x00A4, t_byte));
    EXPECT_TRUE(ZVUnicodeComposeToISO885915('z', 0x030C, t_byte));
    EXPECT_EQ(t_byte, 0xB8);
    // The pair is refused even though U+00E9 itself maps to 0xE9: composition answers only for the
    // rows of its own small table.
    EXPECT_FALSE(ZVUnicodeComposeToISO885915('e', 0x0301, t_byte));
}

TEST(UnicodeTest, SearchedTablesAreSortedAndAgreeWithTheirRules)
{
    // Checks one composition table. An ASSERT in here returns from the lambda alone, so a failure
    // skips the rest of that table and the test goes on with the next.
    auto t_check_compositions = [](const ZVUnicodeComposition *p_rows, size_t p_count) {
        for (size_t i = 0; i < p_count; i++)
        {
            if (i > 0)
            {
                // Rows are ordered by base first and then by mark, packed into one number. The
                // strict comparison also rules out duplicate pairs.
                EXPECT_LT((uint32_t(p_rows[i - 1].base) << 16) | p_rows[i - 1].mark,
                          (uint32_t(p_rows[i].base) << 16) | p_rows[i].mark);
            }
            // The mark is a combining mark and the pair composes (NFC) to one codepoint.
            EXPECT_TRUE(ZVUnicodeIsCombiningMark(p_rows[i].mark)) << std::hex << p_rows[i].mark;
            U16 t_pair = {char16_t(p_rows[i].base), char16_t(p_rows[i].mark)};
            Buffer t_nfc;
            ASSERT_TRUE(ZVUnicodeNormaliseNFC(t_pair.data(), 2, t_nfc.chars, t_nfc.length));
            EXPECT_EQ(t_nfc.length, 1u);
        }
    };
    // The row counts are written out, so a row added to a table needs its count raised here, and
    // in the loop below for the first table, or it goes unchecked.
    t_check_compositions(kZVWindows1252Compositions, 58);
    t_check_compositions(kZVMacRomanCompositions, 53);
    t_check_compositions(kZVISO885915Compositions, 5);
    for (size_t i = 0; i < 58; i++)
    {
        const ZVUnicodeComposition &t_row = kZVWindows1252Compositions[i];
        U16 t_pair = {char16_t(t_row.base), char16_t(t_row.mark)};
        Buffer t_nfc;
        ASSERT_TRUE(ZVUnicodeNormaliseNFC(t_pair.data(), 2, t_nfc.chars, t_nfc.length));
        // The byte stored in a row must decode to the same character that normalisation gives for
        // its base and mark.
        EXPECT_EQ(t_nfc.chars[0], ZVUnicodeMapFromWindows1252(t_row.byte));
    }

    // Only the low 24 bits form the sort key, so the top byte is masked off before comparing.
    for (size_t i = 1; i < 27; i++)
        EXPECT_LT(kZVWindows1252Reverse[i - 1] & 0xFFFFFF, kZVWindows1252Reverse[i] & 0xFFFFFF);
    for (size_t i = 1; i < 128; i++)
        EXPECT_LT(kZVMacRomanReverse[i - 1] & 0xFFFFFF, kZVMacRomanReverse[i] & 0xFFFFFF);

    for (size_t i = 0; i < 84; i++)
    {
        if (i > 0)
        {
            // Start plus count is one past the end, so equality means that two rows touch without
            // overlapping.
            EXPECT_LE(kZVCombiningMarkRows[i - 1].start + kZVCombiningMarkRows[i - 1].count,
                      kZVCombiningMarkRows[i].start);
        }
        uint32_t t_end = uint32_t(kZVCombiningMarkRows[i].start) + kZVCombiningMarkRows[i].count;
        // Checks one direction only: each codepoint in the table is a mark to ICU, but not each
        // mark is in the table.
        for (uint32_t c = kZVCombiningMarkRows[i].start; c < t_end; c++)
            EXPECT_TRUE(U_GET_GC_MASK(UChar32(c)) & U_GC_M_MASK) << std::hex << c;
    }
    for (size_t i = 0; i < kZVComplexScriptRowCount; i++)
    {
        EXPECT_LE(kZVComplexScriptRows[i].first, kZVComplexScriptRows[i].last);
        if (i > 0)
        {
            // These rows store an inclusive last codepoint, so the next row must start strictly
            // after it, unlike the start and count tables.
            EXPECT_LT(kZVComplexScriptRows[i - 1].last, kZVComplexScriptRows[i].first);
        }
    }
    for (size_t i = 1; i < kZVTextClassRowCount; i++)
        EXPECT_LE(uint32_t(kZVTextClassRows[i - 1].start) + kZVTextClassRows[i - 1].count, kZVTextClassRows[i].start);
}

TEST(UnicodeTest, RangeTestsStartWithTheFixedRows)
{
    EXPECT_TRUE(ZVUnicodeIsCombiningMark(0x0300));
    EXPECT_TRUE(ZVUnicodeIsCombiningMark(0x034E));
    // U+034F is a mark by its ICU category, yet the answer is false, because the fixed rows decide
    // and the first one ends at 0x034E.
    EXPECT_FALSE(ZVUnicodeIsCombiningMark(0x034F));
    EXPECT_TRUE(ZVUnicodeIsCombiningMark(0x0486));
    EXPECT_FALSE(ZVUnicodeIsCombiningMark('a'));

    EXPECT_TRUE(ZVUnicodeIsComplexScript(0x0E01));
    EXPECT_TRUE(ZVUnicodeIsComplexScript(0x0E3A));
    // Together with the line above, this pins the inclusive end of the row at 0x0E3A. U+0E00 below
    // does the same for its start at 0x0E01.
    EXPECT_FALSE(ZVUnicodeIsComplexScript(0x0E3B));
    EXPECT_TRUE(ZVUnicodeIsComplexScript(0x0E81));
    EXPECT_TRUE(ZVUnicodeIsComplexScript(0x1021));
    EXPECT_TRUE(ZVUnicodeIsComplexScript(0x1159));
    EXPECT_TRUE(ZVUnicodeIsComplexScript(0x17D3));
    EXPECT_TRUE(ZVUnicodeIsComplexScript(0xAC00));
    EXPECT_FALSE(ZVUnicodeIsComplexScript('a'));
    EXPECT_FALSE(ZVUnicodeIsComplexScript(0x0E00));

    EXPECT_EQ(ZVUnicodeGetTextClass(0x0000), 1u);
    // 0x0007 and 0x0008 fix the end of the first class 1 run, and '!' and '"' below are neighbours
    // in different classes, so a row off by one would show.
    EXPECT_EQ(ZVUnicodeGetTextClass(0x0007), 1u);
    EXPECT_EQ(ZVUnicodeGetTextClass(0x0008), 0u);
    EXPECT_EQ(ZVUnicodeGetTextClass(0x000E), 1u);
    EXPECT_EQ(ZVUnicodeGetTextClass(0x001F), 0u);
    EXPECT_EQ(ZVUnicodeGetTextClass('!'), 1u);
    EXPECT_EQ(ZVUnicodeGetTextClass('"'), 2u);
    EXPECT_EQ(ZVUnicodeGetTextClass(0x00A0), 3u);
    EXPECT_EQ(ZVUnicodeGetTextClass(0x0300), 1u);
    EXPECT_EQ(ZVUnicodeGetTextClass('a'), 0u);
}

/*
 * Checks how reals become text under a number format of width, trailing digits and forced digits,
 * and how format patterns are read and written back. Expected texts come from literal tables or
 * from GeneralText, which prints with snprintf and then trims, so the quicker routes are held to
 * the output of the general one. ZVU_format_real hands back a string that the test must release,
 * while ZVU_format_real_chars fills a ZVRealText holder and ZVU_format_whole_chars fills a plain
 * buffer. The last tests cover the pattern parser, its inverse and the text of a colour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/engine_utilities.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{
// Copies by the reported length and relies on no terminator. The copy stays valid after the
// ZVStringRef has been released.
std::string Text(ZVStringRef p_string)
{
    uint32_t t_length = 0;
    const char *t_chars = ZVStringGetNativeCharPtrAndLength(p_string, t_length);
    return std::string(t_chars, t_length);
}

// The width is the smallest total number of columns, counting the point and the trailing digits,
// and it applies before zeros are trimmed: 1.0 under 8, 6, 0 is first "1.000000" and then "1".
// Forced digits survive the trimming, so 2.0 under 0, 3, 1 keeps one zero and gives "2.0".
struct FormatCase
{
    double value;
    uint16_t width;
    uint16_t trailing;
    uint16_t forced;
    const char *expected;
};

TEST(FormatRealTest, AppliesTheNumberFormat)
{
    // The columns are value, width, trailing, forced and expected text. For 123.456 under 8, 2, 0
    // the value is rounded to two places, "123.46", and then filled with zeros on the left to
    // eight columns, "00123.46".
    const FormatCase t_cases[] = {
        {1.0, 8, 6, 0, "1"},
        {0.1, 8, 6, 0, "0.1"},
        {-0.0000001, 8, 6, 0, "0"},
        {-1.5, 8, 6, 0, "-1.5"},
        {3.14159265, 0, 2, 2, "3.14"},
        {2.5, 5, 2, 2, "02.50"},
        {123.456, 8, 2, 0, "00123.46"},
        {2.0, 0, 3, 1, "2.0"},
        {100.0, 0, 0, 0, "100"},
        {0.0, 0, 0, 0, "0"},
        // Rounding noise just below zero is zero, and a rounded zero keeps no sign.
        {-1e-16, 0, 2, 2, "0.00"},
        {-0.0001, 0, 2, 0, "0"},
        {-0.001, 0, 2, 2, "0.00"},
        {1e20, 0, 0, 0, "100000000000000000000"},
        {INFINITY, 8, 6, 0, "inf"},
        {-INFINITY, 8, 6, 0, "-inf"},
    };
    for (const FormatCase &t_case : t_cases)
    {
        ZVStringRef t_string;
        // A failure has to stop the test here, because t_string has no initial value and is both
        // read and released below.
        ASSERT_TRUE(ZVU_format_real(t_case.value, t_case.width, t_case.trailing, t_case.forced, t_string));
        EXPECT_EQ(Text(t_string), t_case.expected) << t_case.value;
        ZVValueRelease(t_string);
    }
}

// The text of the general formatter, trimmed as the numberFormat trims it: what every real printed as
// before whole numbers and short reals took their own path.
std::string GeneralText(double p_value, uint16_t p_width, uint16_t p_trailing, uint16_t p_forced)
{
    // Tiny negative values count as zero before anything is printed: -1e-16 lies above the bound
    // and becomes 0.0. Negative zero is not below 0.0, so it passes through unchanged and loses
    // its sign further down.
    if (p_value >= -2.220446049250313e-15 && p_value < 0.0)
        p_value = 0.0;
    // The whole untrimmed text must fit, since the length from snprintf is passed on as it is. The
    // longest text the tests ask for here is 1e300 with 30 places: 301 digits, a point and 30
    // digits, 332 characters.
    char t_chars[512];
    int t_length = snprintf(t_chars, sizeof(t_chars), "%0*.*f", int(p_width), int(p_trailing), p_value);
    uint32_t t_kept = ZVU_trim_real_zeros(t_chars, uint32_t(t_length), p_trailing, p_forced);
    std::string t_text(t_chars, t_kept);
    // A text made only of a minus, zeros and a point is a value that rounded to zero, and it drops
    // its sign. No zero is added in its place: -0.001 under 5, 2, 2 prints as "-0.00" and becomes
    // "0.00", one column short of the width.
    if (!t_text.empty() && t_text[0] == '-' && t_text.find_first_not_of("-0.") == std::string::npos)
        t_text.erase(0, 1);
    return t_text;
}

TEST(FormatRealTest, EveryValueGivesTheGeneralFormattersText)
{
    // The list gathers values near a rounding tie in the sixth place, values whose rounding adds a
    // digit, and whole numbers around 2^53. The literal 9007199254740993.0 has no double of its
    // own and already reads as 9007199254740992.
    std::vector<double> t_values = {0.0, -0.0, 0.5, -0.5, 0.125, 0.0000005, 0.0000015, 1.0000005, 2.5e-7,
                                    -2.5e-7, 1e-3, 9.9999995, 999999.9999995, 4503599627370495.5,
                                    9007199254740992.0, 9007199254740993.0, 1e15 + 0.3, 8796093022208.0,
                                    -8796093.022208, 1e300, -1e-300, 2147483647.0, -2147483648.0,
                                    // Rounding that carries into the whole part, and whole parts past 2^32.
                                    0.9999996, 9.99999951, -99.9999999, 4294967295.9999999, 4294967296.5,
                                    -4294967297.25, 8796093022.5,
                                    // The largest whole numbers of the whole-number path, and past it.
                                    9007199254740991.0, -9007199254740991.0, -9007199254740992.0, 1e16, -1e17};
    // Each step adds seven values of different character: whole numbers, exact quarters, thirds
    // and tenths that have no exact binary form, values near the sixth decimal place, large
    // products with a fraction, and whole numbers far beyond 32 bits.
    for (int i = -2000; i <= 2000; i++)
    {
        t_values.push_back(i);
        t_values.push_back(i / 4.0);
        t_values.push_back(i / 3.0);
        t_values.push_back(i * 0.1);
        t_values.push_back(i * 1.0000001e-6);
        t_values.push_back(i * 12345.678901);
        t_values.push_back(std::ldexp(double(i), 40));
    }
    // Each row is width, trailing, forced. The rows include no padding at all, padding without a
    // point, more places than a double holds exactly, and a width of 40 that exceeds the length of
    // nearly all the texts.
    const uint16_t kFormats[][3] = {{8, 6, 0}, {0, 2, 2}, {5, 2, 2}, {8, 2, 0}, {0, 0, 0}, {12, 0, 0},
                                    {0, 9, 3}, {3, 1, 1}, {20, 4, 0}, {0, 12, 0}, {0, 30, 25}, {40, 3, 3}};
    for (const auto &t_format : kFormats)
        for (double t_value : t_values)
        {
            ZVRealText t_text;
            ASSERT_TRUE(ZVU_format_real_chars(t_text, t_value, t_format[0], t_format[1], t_format[2]));
            std::string t_expected = GeneralText(t_value, t_format[0], t_format[1], t_format[2]);
            // Stops at the first mismatch; the message carries the value and the format, which are
            // otherwise lost in two nested loops.
            ASSERT_EQ(std::string(t_text.GetChars(), t_text.GetLength()), t_expected)
                << t_value << " with " << t_format[0] << "," << t_format[1] << "," << t_format[2];
        }
}

// The whole-number writer gives the general formatter's text for every whole number below 2^53 under a format
// that pads nothing and forces no digits, and declines everything else, writing nothing past its room.
TEST(FormatRealTest, WholeNumbersAloneAreWrittenStraightAsTheGeneralText)
{
    // Being whole is a matter of the value, not of its text: -2.5e-16 prints as "0" through
    // GeneralText, yet the writer must decline it. Negative zero does count as whole and must come
    // out as "0".
    std::vector<double> t_values = {0.0, -0.0, 1.0, -1.0, 9.0, 10.0, 99.0, 100.0, 99999.0, 100000.0, 9999999.0,
                                    10000000.0, 999999999.0, 1000000000.0, 2147483647.0, -2147483648.0,
                                    4294967295.0, 4294967296.0, -4294967296.0, 1e15, 9007199254740991.0,
                                    -9007199254740991.0, 9007199254740992.0, -9007199254740992.0, 1e16, 1e300,
                                    0.5, -0.5, 1.0000001, -2.5e-16, -1e-300, 1e-300, NAN, INFINITY, -INFINITY};
    // The factor 2^31 carries whole numbers past the 32-bit range in small steps. Of the eighths,
    // only those with i divisible by 8 are whole, so both answers occur close together.
    for (int i = -1500; i <= 1500; i++)
    {
        t_values.push_back(i * 7919.0);
        t_values.push_back(std::ldexp(double(i), 31));
        t_values.push_back(i / 8.0);
    }
    // Formats the writer takes (width within the general text of a digit with its point and trailing
    // digits, nothing forced), and formats it must leave to the general formatter.
    const uint16_t kTaken[][3] = {{0, 0, 0}, {1, 0, 0}, {8, 6, 0}, {3, 1, 0}, {0, 12, 0}};
    // The first two rows ask for one column more than a single digit fills, 2 against 1 and 9
    // against 8 (digit, point, six places). The other three force digits.
    const uint16_t kLeft[][3] = {{2, 0, 0}, {9, 6, 0}, {0, 2, 2}, {8, 6, 1}, {5, 2, 2}};
    for (double t_value : t_values)
    {
        // The bound needs its own test, because every finite double from 2^53 upwards equals its
        // floor. The comparison is strict: 9007199254740991 is taken and 9007199254740992 is not.
        bool t_whole = std::isfinite(t_value) && std::fabs(t_value) < 9007199254740992.0 &&
                       t_value == std::floor(t_value);
        for (const auto &t_format : kTaken)
        {
            SCOPED_TRACE(testing::Message() << t_value << " with " << t_format[0] << "," << t_format[1]);
            char t_chars[32];
            // A return of 0 means declined; this is unambiguous because a written number has at
            // least one character. The longest accepted text, "-9007199254740991", has 17
            // characters and fits the 32 of the buffer.
            uint32_t t_length = ZVU_format_whole_chars(t_value, t_format[0], t_format[1], t_format[2], t_chars,
                                                       sizeof(t_chars));
            ASSERT_EQ(t_length != 0, t_whole);
            if (t_whole)
            {
                ASSERT_EQ(std::string(t_chars, t_length), GeneralText(t_value, t_format[0], t_format[1], t_format[2]));
            }
        }
        // Under these formats even plain whole values such as 1.0 must give 0, so the caller knows
        // it has to take the general route.
        for (const auto &t_format : kLeft)
        {
            char t_chars[32];
            ASSERT_EQ(ZVU_format_whole_chars(t_value, t_format[0], t_format[1], t_format[2], t_chars, sizeof(t_chars)),
                      0u)
                << t_value << " with " << t_format[0] << "," << t_format[1] << "," << t_format[2];
        }
    }

    // The room: an exact fit is written with no terminator; one byte less writes nothing.
    for (double t_value : {7.0, -7.0, 12345.0, -4294967296.0, 9007199254740991.0})
    {
        std::string t_expected = GeneralText(t_value, 0, 0, 0);
        uint32_t t_size = uint32_t(t_expected.size());
        char t_chars[32];
        // The marks show each byte that is written. After the short call all 32 must still be
        // there; after the exact fit the one directly behind the text must be, which a terminator
        // would have overwritten.
        memset(t_chars, '#', sizeof(t_chars));
        // For 7.0 the text is one character long, so this call offers a room of 0 bytes.
        EXPECT_EQ(ZVU_format_whole_chars(t_value, 0, 0, 0, t_chars, t_size - 1), 0u) << t_value;
        EXPECT_EQ(std::string(t_chars, sizeof(t_chars)), std::string(sizeof(t_chars), '#')) << t_value;
        ASSERT_EQ(ZVU_format_whole_chars(t_value, 0, 0, 0, t_chars, t_size), t_size) << t_value;
        EXPECT_EQ(std::string(t_chars, t_size), t_expected);
        EXPECT_EQ(t_chars[t_size], '#') << t_value;
    }
}

TEST(FormatRealTest, CachesTheExactRealOnTheString)
{
    ZVStringRef t_string;
    ASSERT_TRUE(ZVU_format_real(0.1 + 0.2, 8, 6, 0, t_string));
    EXPECT_EQ(Text(t_string), "0.3");
    double t_cached = 0;
    ASSERT_TRUE(ZVStringGetNumericValue(t_string, t_cached));
    // The text was rounded to "0.3", but the string must answer the double it was made from,
    // 0.30000000000000004. Reading the number back from the text would give a different value, so
    // exact equality is intended.
    EXPECT_EQ(t_cached, 0.1 + 0.2);
    ZVValueRelease(t_string);
}

// The text of "%.0f" of a value, made with a buffer that is surely large enough.
std::string PlainDigits(double p_value)
{
    // A finite double has at most 309 digits before the point, so the text is never cut and
    // t_length is its real length.
    std::vector<char> t_buffer(2048);
    int t_length = snprintf(t_buffer.data(), t_buffer.size(), "%.0f", p_value);
    return std::string(t_buffer.data(), size_t(t_length));
}

TEST(FormatRealTest, WideNumberFormatOfAHugeValueDoesNotOverflow)
{
    // A numberFormat of 400 zeros: width 400, no point.
    std::string t_pattern(400, '0');
    ZVStringRef t_pattern_string;
    ASSERT_TRUE(ZVStringCreateWithCString(t_pattern.c_str(), t_pattern_string));
    uint16_t t_width, t_trailing, t_forced;
    ZVU_parse_number_format(t_pattern_string, t_width, t_trailing, t_forced);
    // The three numbers hold all that is needed of the pattern, so the string can go before they
    // are used.
    ZVValueRelease(t_pattern_string);
    EXPECT_EQ(t_width, 400);
    EXPECT_EQ(t_trailing, 0);

    ZVStringRef t_string;
    ASSERT_TRUE(ZVU_format_real(1e308, t_width, t_trailing, t_forced, t_string));
    std::string t_text = Text(t_string);
    std::string t_digits = PlainDigits(1e308);
    ASSERT_EQ(t_digits.size(), 309u);
    ASSERT_EQ(t_text.size(), 400u);
    // 1e308 has 309 digits, so a width of 400 leaves 400 - 309 = 91 columns to fill with zeros on
    // the left.
    EXPECT_EQ(t_text.substr(0, 91), std::string(91, '0'));
    EXPECT_EQ(t_text.substr(91), t_digits);
    ZVValueRelease(t_string);
}

TEST(FormatRealTest, ManyTrailingDigitsOfAHugeValueAreTrimmedFromTheHeap)
{
    // 309 digits, a point and 100 zeros pass the inline block; the zeros then go.
    ZVRealText t_text;
    // With the minus the untrimmed text has 1 + 309 + 1 + 100 = 411 characters. No digit is
    // forced, so the point and all 100 zeros go, and 310 characters remain.
    ASSERT_TRUE(ZVU_format_real_chars(t_text, -1e308, 8, 100, 0));
    EXPECT_EQ(std::string(t_text.GetChars(), t_text.GetLength()), "-" + PlainDigits(1e308));
    // The same holder serves a short value afterwards.
    ASSERT_TRUE(ZVU_format_real_chars(t_text, 2.5, 8, 6, 0));
    EXPECT_EQ(std::string(t_text.GetChars(), t_text.GetLength()), "2.5");
}

// The three numbers must carry enough to rebuild the pattern. "0.0##" reads as 5, 3, 1; going
// back, 5 less the point and three places leaves one leading zero, then follow one forced "0" and
// two "#".
TEST(NumberFormatTest, PatternsReadAndWriteBackUnchanged)
{
    for (const char *t_pattern : {"0.######", "0.00", "00", "0.0##", "000.0", "0"})
    {
        uint16_t t_width, t_trailing, t_forced;
        ZVStringRef t_in;
        ASSERT_TRUE(ZVStringCreateWithCString(t_pattern, t_in));
        ZVU_parse_number_format(t_in, t_width, t_trailing, t_forced);
        ZVStringRef t_out;
        ASSERT_TRUE(ZVU_format_number_format(t_width, t_trailing, t_forced, t_out));
        EXPECT_EQ(Text(t_out), t_pattern);
        ZVValueRelease(t_in);
        ZVValueRelease(t_out);
    }
}

// The width counts every column of the pattern up to its last digit place, "#" and point included:
// "0.0##" has width 5, of which three are trailing and one of those is forced.
struct PatternCase
{
    const char *pattern;
    uint16_t width;
    uint16_t trailing;
    uint16_t forced;
};

TEST(NumberFormatTest, ReadsWidthTrailingAndForcedDigits)
{
    const PatternCase t_cases[] = {
        {"0.######", 8, 6, 0},
        {"0.00", 4, 2, 2},
        {"0.0##", 5, 3, 1},
        {"00", 2, 0, 0},
        // A point in last place takes no column.
        {"00.", 2, 0, 0},
        {"", 0, 0, 0},
    };
    for (const PatternCase &t_case : t_cases)
    {
        // Starting at 99 shows a result the parser failed to set. This matters most for the empty
        // pattern, where all three have to be written as 0.
        uint16_t t_width = 99, t_trailing = 99, t_forced = 99;
        ZVStringRef t_in;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.pattern, t_in));
        ZVU_parse_number_format(t_in, t_width, t_trailing, t_forced);
        EXPECT_EQ(t_width, t_case.width) << t_case.pattern;
        EXPECT_EQ(t_trailing, t_case.trailing) << t_case.pattern;
        EXPECT_EQ(t_forced, t_case.forced) << t_case.pattern;
        ZVValueRelease(t_in);
    }

    // The reverse direction: a width of 8 less the point and six optional places leaves a single
    // leading zero.
    ZVStringRef t_default;
    ASSERT_TRUE(ZVU_format_number_format(8, 6, 0, t_default));
    EXPECT_EQ(Text(t_default), "0.######");
    ZVValueRelease(t_default);
}

TEST(FormatColorTest, WritesEightBitChannels)
{
    ZVStringRef t_string;
    // Channels hold 16 bits and are printed with 8: 0xFFFF gives 255 and 0x8080 gives 128.
    ASSERT_TRUE(ZVU_format_color(ZVColor{0xFFFF, 0x8080, 0x0000}, t_string));
    EXPECT_EQ(Text(t_string), "255,128,0");
    ZVValueRelease(t_string);
}
} // namespace

/*
 * Checks the readers that turn text into integers, reals, points, rectangles, booleans and lists
 * of points, along with the decoder for ten-byte extended reals and the test for a single token.
 * The cursor forms consume a number together with the delimiter or white space after it, so calls
 * can be chained and a remaining length of 0 means that the text is used up. The string forms want
 * the whole text to match, except those that read a prefix or a leading number. Most tests run
 * over a table and compare the values only where the read is meant to succeed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/engine_utilities.h"
#include "engine/script/error_list.h"
#include "foundation/memory.h"
#include "foundation/string.h"

namespace
{
// The length leaves out the terminator, so the readers see only the characters of the text and a
// length of 0 means the end.
ZVCharCursor Cursor(const char *p_text)
{
    return ZVCharCursorMake(p_text, uint32_t(strlen(p_text)));
}

// With round set, a fraction is allowed and rounded; without it, only a fraction of zero passes.
// With octal set, a leading 0 switches to base 8. The value is meaningful only when ok is true.
struct IntegerCase
{
    const char *text;
    bool round;
    bool octal;
    bool ok;
    int32_t value;
};

// Halves round away from zero, so "2.5" gives 3 and "-2.5" gives -3, while "2.49" gives 2. Without
// rounding "2.0" still reads as 2, because nothing is lost, and "2.5" is refused.
TEST(ParseIntegerTest, ReadsTheTableOfIntegerTexts)
{
    // In octal the digits 8 and 9 are still taken at their value: "089" gives 8 * 8 + 9 = 73.
    // Decimal text past 2147483647 fails, whereas hexadecimal keeps the low 32 bits, so
    // "0x100000001" gives 1. A prefix, a sign or a point without digits is no number.
    const IntegerCase t_cases[] = {
        {"2.5", true, false, true, 3},
        {"-2.5", true, false, true, -3},
        {"2.49", true, false, true, 2},
        {".5", true, false, true, 1},
        {"2.0", false, false, true, 2},
        {"2.5", false, false, false, 0},
        {"0x1F", false, false, true, 31},
        {"0XfF", false, false, true, 255},
        {"010", false, true, true, 8},
        {"010", false, false, true, 10},
        {"089", false, true, true, 73},
        {"2147483647", false, false, true, 2147483647},
        {"2147483639", false, false, true, 2147483639},
        {"2147483648", false, false, false, 0},
        {"99999999999", false, false, false, 0},
        {"-2147483647", false, false, true, -2147483647},
        {"-0x10", false, false, true, -16},
        {"  +42  ", false, false, true, 42},
        // Hexadecimal wraps in 32 bits rather than failing.
        {"0xFFFFFFFF", false, false, true, -1},
        {"0x100000001", false, false, true, 1},
        {"-0x80000000", false, false, true, INT32_MIN},
        // Rounding may not carry past the 32-bit range.
        {"2147483647.5", true, false, false, 0},
        {"0x", false, false, false, 0},
        {"", false, false, false, 0},
        {"   ", false, false, false, 0},
        {"-", false, false, false, 0},
        {".", true, false, false, 0},
        {"12a", false, false, false, 0},
        {"1.5x", true, false, false, 0},
        {"12g", false, false, false, 0},
    };
    for (const IntegerCase &t_case : t_cases)
    {
        ZVCharCursor t_cursor = Cursor(t_case.text);
        int32_t t_value = 0;
        bool t_ok = ZVU_parse_integer(t_cursor, ',', t_case.round, t_case.octal, t_value);
        EXPECT_EQ(t_ok, t_case.ok) << t_case.text;
        // After a success the cursor must be empty, trailing blanks included: "  +42  " leaves
        // nothing behind. After a failure neither the value nor the cursor is checked.
        if (t_case.ok)
        {
            EXPECT_EQ(t_value, t_case.value) << t_case.text;
            EXPECT_EQ(t_cursor.length, 0u) << t_case.text;
        }
    }
}

// One comma with blanks around it is a single separator. In "12 , 34" the first call has to
// swallow both blanks and the comma, or the second call would start at the comma instead of at 34.
TEST(ParseIntegerTest, WhiteSpaceSeparatesNumbersLikeTheDelimiter)
{
    for (const char *t_text : {"12 34", "12,34", "12 , 34", "12\n34"})
    {
        ZVCharCursor t_cursor = Cursor(t_text);
        int32_t t_first = 0, t_second = 0;
        ASSERT_TRUE(ZVU_parse_integer(t_cursor, ',', false, false, t_first)) << t_text;
        ASSERT_TRUE(ZVU_parse_integer(t_cursor, ',', false, false, t_second)) << t_text;
        EXPECT_EQ(t_first, 12) << t_text;
        EXPECT_EQ(t_second, 34) << t_text;
        EXPECT_EQ(t_cursor.length, 0u) << t_text;
    }
}

// The first call must take ".7" and the comma as well as the 1; otherwise the second would begin
// inside the fraction. 1.7 rounds up to 2 and 2.2 rounds down to 2.
TEST(ParseIntegerTest, StopsAfterTheFractionAndItsDelimiter)
{
    ZVCharCursor t_cursor = Cursor("1.7,2.2");
    int32_t t_a = 0, t_b = 0;
    ASSERT_TRUE(ZVU_parse_integer(t_cursor, ',', true, false, t_a));
    ASSERT_TRUE(ZVU_parse_integer(t_cursor, ',', true, false, t_b));
    EXPECT_EQ(t_a, 2);
    EXPECT_EQ(t_b, 2);
}

// The value is compared only when ok is true; the zeros in the failing rows are fillers.
struct RealCase
{
    const char *text;
    bool octal;
    bool ok;
    double value;
};

TEST(ParseRealTest, ReadsWholeTextsAsReals)
{
    // Reals have no 32-bit limit: "99999999999", which the integer reader refuses, is read here.
    // Hexadecimal and octal texts are accepted too, so "010" is 8 or 10 according to the octal
    // flag.
    const RealCase t_cases[] = {
        {"1.5", false, true, 1.5},
        {"  -2.25  ", false, true, -2.25},
        {"1e3", false, true, 1000.0},
        {"0x1A", false, true, 26.0},
        {"010", true, true, 8.0},
        {"010", false, true, 10.0},
        {"2.5", false, true, 2.5},
        {"99999999999", false, true, 99999999999.0},
        {".25", false, true, 0.25},
        // "0x" needs a hexadecimal digit after it, and a second sign is refused.
        {"0x", false, false, 0},
        {"0xg", false, false, 0},
        {"1+2", false, false, 0},
        {"--1", false, false, 0},
        {"abc", false, false, 0},
        {"1.5x", false, false, 0},
        {"", false, false, 0},
    };
    for (const RealCase &t_case : t_cases)
    {
        ZVStringRef t_string;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.text, t_string));
        double t_value = 0;
        bool t_ok = ZVU_parse_real_string(t_string, t_case.octal, t_value);
        EXPECT_EQ(t_ok, t_case.ok) << t_case.text;
        if (t_case.ok)
        {
            EXPECT_EQ(t_value, t_case.value) << t_case.text;
        }
        // The test owns the string whether or not it could be read, so the release stands outside
        // the check for success.
        ZVValueRelease(t_string);
    }
}

// Covers the blank after a comma, an exponent ("2e1" is 20) and a last number with no delimiter
// behind it.
TEST(ParseRealTest, CursorFormReadsRealAfterRealWithTheDelimiter)
{
    ZVCharCursor t_cursor = Cursor("1.5, 2e1,7");
    double t_a = 0, t_b = 0, t_c = 0;
    ASSERT_TRUE(ZVU_parse_real(t_cursor, ',', false, t_a));
    ASSERT_TRUE(ZVU_parse_real(t_cursor, ',', false, t_b));
    ASSERT_TRUE(ZVU_parse_real(t_cursor, ',', false, t_c));
    EXPECT_EQ(t_a, 1.5);
    EXPECT_EQ(t_b, 20.0);
    EXPECT_EQ(t_c, 7.0);
    EXPECT_EQ(t_cursor.length, 0u);
}

// The coordinates are signed 16-bit values, as the point reader returns them, and they count only
// when ok is true.
struct PointCase
{
    const char *text;
    bool ok;
    int16_t x;
    int16_t y;
};

TEST(PointTextTest, ReadsTheTableOfPointTexts)
{
    // Fractions are rounded, so "1.5,2.4" becomes 2, 2. Larger numbers keep their low 16 bits:
    // 65537 - 65536 = 1, and -65536 gives 0. Exactly two numbers are required; a third makes the
    // text fail here, though not in the prefix form tested below.
    const PointCase t_cases[] = {
        {"10,20", true, 10, 20},
        {"10 , 20", true, 10, 20},
        {"10 20", true, 10, 20},
        {" -5,+7 ", true, -5, 7},
        {"1.5,2.4", true, 2, 2},
        // Kept in 16 bits.
        {"65537,-65536", true, 1, 0},
        {"10,20,30", false, 0, 0},
        {"10", false, 0, 0},
        {"10,", false, 0, 0},
        {"a,b", false, 0, 0},
    };
    for (const PointCase &t_case : t_cases)
    {
        ZVStringRef t_string;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.text, t_string));
        int16_t t_x = 0, t_y = 0;
        bool t_ok = ZVU_string_to_point(t_string, t_x, t_y);
        EXPECT_EQ(t_ok, t_case.ok) << t_case.text;
        if (t_case.ok)
        {
            EXPECT_EQ(t_x, t_case.x) << t_case.text;
            EXPECT_EQ(t_y, t_case.y) << t_case.text;
        }
        ZVValueRelease(t_string);
    }
}

TEST(PointTextTest, PrefixFormIgnoresWhatFollowsTheSecondNumber)
{
    ZVPoint t_point{0, 0};
    ASSERT_TRUE(ZVU_string_to_point_prefix(ZVSTR("10,20,30"), t_point));
    EXPECT_EQ(t_point.x, 10);
    EXPECT_EQ(t_point.y, 20);
    // What may follow is ignored, but the second number itself is still required.
    EXPECT_FALSE(ZVU_string_to_point_prefix(ZVSTR("10"), t_point));
}

// This form is for lists that go on after the pair. On success the cursor stands behind the second
// delimiter, ready for the next item.
TEST(PointTextTest, TwoIntegersNeedMoreTextAfterThem)
{
    ZVCharCursor t_cursor = Cursor("1,2,rest");
    int32_t t_a = 0, t_b = 0;
    ASSERT_TRUE(ZVU_cursor_to_two_int32(t_cursor, t_a, t_b));
    EXPECT_EQ(t_a, 1);
    EXPECT_EQ(t_b, 2);
    EXPECT_EQ(std::string(t_cursor.chars, t_cursor.length), "rest");

    ZVCharCursor t_short = Cursor("1,2");
    EXPECT_FALSE(ZVU_cursor_to_two_int32(t_short, t_a, t_b));
    // After the failure all three characters are still there, so the caller can try to read the
    // same text in another way.
    EXPECT_EQ(t_short.length, 3u);
}

// Both numbers lie outside the 16-bit range; cut to 16 bits, 100000 would come out as -31072.
TEST(PointTextTest, ThirtyTwoBitPointKeepsLargeCoordinates)
{
    int32_t t_x = 0, t_y = 0;
    ASSERT_TRUE(ZVU_string_to_point32(ZVSTR("100000,-70000"), t_x, t_y));
    EXPECT_EQ(t_x, 100000);
    EXPECT_EQ(t_y, -70000);
    EXPECT_FALSE(ZVU_string_to_point32(ZVSTR("1,2,3"), t_x, t_y));
}

// The count has to be exact: three numbers or five both fail. Blanks on either side of a comma do
// no harm.
TEST(RectTextTest, ReadsFourCoordinatesAndNothingElse)
{
    int16_t t_l = 0, t_t = 0, t_r = 0, t_b = 0;
    ASSERT_TRUE(ZVU_string_to_rect_coords(ZVSTR("1, 2 ,3,4"), t_l, t_t, t_r, t_b));
    EXPECT_EQ(t_l, 1);
    EXPECT_EQ(t_t, 2);
    EXPECT_EQ(t_r, 3);
    EXPECT_EQ(t_b, 4);
    EXPECT_FALSE(ZVU_string_to_rect_coords(ZVSTR("1,2,3"), t_l, t_t, t_r, t_b));
    EXPECT_FALSE(ZVU_string_to_rect_coords(ZVSTR("1,2,3,4,5"), t_l, t_t, t_r, t_b));

    int32_t t_l32 = 0, t_t32 = 0, t_r32 = 0, t_b32 = 0;
    // The 32-bit form keeps values that 16 bits cannot hold, and it rounds as well: 2.6 becomes 3.
    ASSERT_TRUE(ZVU_string_to_rect_coords32(ZVSTR("-100000,0,100000,2.6"), t_l32, t_t32, t_r32, t_b32));
    EXPECT_EQ(t_l32, -100000);
    EXPECT_EQ(t_r32, 100000);
    EXPECT_EQ(t_b32, 3);
}

// The forms differ in what they accept. The 16-bit ones wrap, so 40000 becomes 40000 - 65536 =
// -25536 and -1 becomes 65535 when unsigned; the signed one also rounds 7.5 to 8. The 32-bit form
// refuses a fraction other than zero.
TEST(IntegerTextTest, WholeTextFormsAndTheirWidths)
{
    int16_t t_i16 = 0;
    uint16_t t_u16 = 0;
    int32_t t_i32 = 0;
    EXPECT_TRUE(ZVU_string_to_int16(ZVSTR("40000"), t_i16));
    EXPECT_EQ(t_i16, int16_t(40000 - 65536));
    EXPECT_TRUE(ZVU_string_to_uint16(ZVSTR("-1"), t_u16));
    EXPECT_EQ(t_u16, 65535);
    EXPECT_TRUE(ZVU_string_to_int16(ZVSTR("7.5"), t_i16));
    EXPECT_EQ(t_i16, 8);
    EXPECT_TRUE(ZVU_string_to_int32(ZVSTR(" 123 "), t_i32));
    EXPECT_EQ(t_i32, 123);
    EXPECT_FALSE(ZVU_string_to_int32(ZVSTR("7.5"), t_i32));
    // White space ends a number, but the whole-text form allows no second number after it.
    EXPECT_FALSE(ZVU_string_to_int32(ZVSTR("1 2"), t_i32));
    EXPECT_TRUE(ZVU_string_to_int32("-9", t_i32));
    EXPECT_EQ(t_i32, -9);

    ZVCountedString t_counted;
    // Only the first two characters belong to the counted string. If the reader looked past the
    // count it would meet "xyz" and fail.
    t_counted.Set("42xyz", 2);
    EXPECT_TRUE(ZVU_counted_string_to_int32(t_counted, t_i32));
    EXPECT_EQ(t_i32, 42);

    // Unlike the whole-text forms, this one stops after the first number and accepts the rest as
    // it is.
    EXPECT_TRUE(ZVU_string_leading_int32(ZVSTR("12 abc"), t_i32));
    EXPECT_EQ(t_i32, 12);
}

// Case is ignored but nothing else is: a single trailing blank is enough to refuse the word.
// Starting with TRUE and going on to False shows that the flag is written in both directions.
TEST(BooleanTextTest, OnlyTrueAndFalseInAnyCase)
{
    bool t_flag = false;
    EXPECT_TRUE(ZVU_string_to_boolean(ZVSTR("TRUE"), t_flag));
    EXPECT_TRUE(t_flag);
    EXPECT_TRUE(ZVU_string_to_boolean(ZVSTR("False"), t_flag));
    EXPECT_FALSE(t_flag);
    EXPECT_FALSE(ZVU_string_to_boolean(ZVSTR("true "), t_flag));
    EXPECT_FALSE(ZVU_string_to_boolean(ZVSTR("yes"), t_flag));
}

// The points are compared even when all_valid is false, because a bad line yields a break in the
// list and does not end the reading.
struct PointsCase
{
    const char *text;
    bool all_valid;
    std::vector<std::pair<int, int>> points;
};

TEST(ParsePointsTest, ReadsLinesOfPointsWithBreaks)
{
    // A break is a point with both coordinates at the smallest 16-bit value. It keeps the good
    // points before and after a bad line apart.
    const int B = -32768;
    // An empty line between two points gives a break and makes the result false, while a newline
    // at the very end adds nothing. "5a" and a lone "3" each start as a number but make no point,
    // so each gives a break.
    const PointsCase t_cases[] = {
        {"", true, {}},
        {"10,20\n30,40", true, {{10, 20}, {30, 40}}},
        {"10,20\n30,40\n", true, {{10, 20}, {30, 40}}},
        {"10,20\n\n30,40", false, {{10, 20}, {B, B}, {30, 40}}},
        {"10,20\n5a\n30,40", false, {{10, 20}, {B, B}, {30, 40}}},
        // Text that is no number at all is skipped on the way to the next one.
        {"10,20\nabc\n30,40", true, {{10, 20}, {30, 40}}},
        {"1,2\n3", false, {{1, 2}, {B, B}}},
        // The overflow stops inside the digits; what is left reads on as the next number.
        {"99999999999,1", false, {{B, B}, {B, B}}},
    };
    for (const PointsCase &t_case : t_cases)
    {
        ZVStringRef t_string;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.text, t_string));
        // A null array with a count of 0 is a permitted start; the call then supplies the array
        // itself.
        ZVPoint *t_points = nullptr;
        uint32_t t_count = 0;
        bool t_ok = ZVU_parse_points(t_string, t_points, t_count);
        EXPECT_EQ(t_ok, t_case.all_valid) << t_case.text;
        std::vector<std::pair<int, int>> t_got;
        for (uint32_t i = 0; i < t_count; i++)
            t_got.push_back({t_points[i].x, t_points[i].y});
        EXPECT_EQ(t_got, t_case.points) << t_case.text;
        // The array is the caller's to free even when the call returned false, since it holds the
        // points that were read and the breaks.
        ZVMemoryDeallocate(t_points);
        ZVValueRelease(t_string);
    }
}

// Array and count go in and come out. Three points do not fit the two places given, so the array
// has to grow, and t_points must be used through the variable afterwards because the block may
// have moved. The old contents 7,7 and 8,8 are not kept as points, or the count would exceed 3.
TEST(ParsePointsTest, ReusesTheCallersArray)
{
    ZVPoint *t_points;
    ASSERT_TRUE(ZVMemoryAllocate(sizeof(ZVPoint) * 2, t_points));
    t_points[0] = ZVPoint{7, 7};
    t_points[1] = ZVPoint{8, 8};
    uint32_t t_count = 2;
    ASSERT_TRUE(ZVU_parse_points(ZVSTR("1,2\n3,4\n5,6"), t_points, t_count));
    ASSERT_EQ(t_count, 3u);
    EXPECT_EQ(t_points[2].x, 5);
    EXPECT_EQ(t_points[2].y, 6);
    ZVMemoryDeallocate(t_points);
}

// Equality without a tolerance is right, since 44100, 1, -0.5 and 0 all have exact doubles. The
// sign must survive the conversion, and infinity must stay infinite instead of turning into a
// large number.
TEST(ReadExtendedTest, DecodesEightyBitSampleRates)
{
    const byte_t t_44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    const byte_t t_one[10] = {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
    const byte_t t_minus_half[10] = {0xBF, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0};
    const byte_t t_zero[10] = {};
    const byte_t t_infinity[10] = {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ZVU_read_extended(t_44100), 44100.0);
    EXPECT_EQ(ZVU_read_extended(t_one), 1.0);
    EXPECT_EQ(ZVU_read_extended(t_minus_half), -0.5);
    EXPECT_EQ(ZVU_read_extended(t_zero), 0.0);
    EXPECT_TRUE(std::isinf(ZVU_read_extended(t_infinity)));
}
} // namespace

// The text must be one token from its first to its last character. Blanks outside the token refuse
// it, blanks inside a closed literal do not. Empty text, blank text and comments such as "--note"
// hold no token at all.
TEST(SingleTokenTest, OnlyATextThatIsExactlyOneTokenCounts)
{
    const struct
    {
        const char *text;
        bool single;
    } kCases[] = {
        {"PATH", true},     {"my_var2", true},  {"_x", true},       {"12", true},       {"\"a b\"", true},
        {"<=", true},       {"a b", false},     {" a", false},      {"a ", false},      {"a-b", false},
        {"", false},        {"  ", false},      {"--note", false},  {"#x", false},      {"a\nb", false},
        {"a;b", false},     {"\"open", false}, {"f(x)", false},    {"A=B", false},
        // Words with characters outside letters, digits and "_" are scanned: "?", ".", "$" and a high
        // native letter continue an identifier, "+" does not; a leading digit reads as a number.
        {"Z9_q", true},     {"a?", true},      {"caf\xE9", true}, {"a.b", true},      {"a$", true},
        {"a+b", false},     {"1abc", true},    {"1g", false},      {"_", true},
    };
    for (const auto &t_case : kCases)
    {
        // The holder releases the string at the end of each pass, also when an assertion leaves
        // the test early.
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.text, t_text.Out()));
        EXPECT_EQ(ZVU_is_single_token(t_text), t_case.single) << "'" << t_case.text << "'";
    }
    // The unterminated literal's scan error was suppressed.
    EXPECT_TRUE(g_parse_errors.IsEmpty());
}

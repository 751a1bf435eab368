// Script text conversions: the integer and real readers with their legacy hexadecimal and octal forms,
// booleans, and unsigned integers in bases 2 to 36.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/string.h"
#include "foundation/type_conversion.h"

namespace
{
// Hands back a new reference that the caller must release, which the tests do by putting it in a
// ZVAutoRelease at once. The check is an EXPECT because a fatal ASSERT needs a function returning
// void, so a failed create is recorded and the test goes on with whatever t_string holds.
ZVStringRef Text(const char *p_text)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string));
    return t_string;
}

// Spaces around the number are skipped and a fraction made of zeros alone is dropped, so "12.00 "
// reads as 12 while "12.5" is refused instead of rounded.
TEST(TypeConversionTest, LongIntegerReadsTheWholeTextAsAScriptInteger)
{
    struct Case
    {
        const char *text;
        bool ok;
        int32_t value;
    };
    // Decimal text is held to the int32 range, so 2147483648 fails. Hexadecimal keeps the low 32
    // bits: 0x100000001 is 2^32 + 1 and leaves 1, and 0xFFFFFFFF has all bits set, which is -1
    // when signed.
    const Case t_cases[] = {
        {"12", true, 12},
        {"  -12  ", true, -12},
        {"+7", true, 7},
        {"0x1f", true, 31},
        {"0XFF", true, 255},
        // No octal form here: a leading zero is decimal.
        {"010", true, 10},
        {"12.0", true, 12},
        {"12.", true, 12},
        {"12.00 ", true, 12},
        {"12.5", false, 0},
        {"12 x", false, 0},
        {"2147483647", true, 2147483647},
        {"-2147483647", true, -2147483647},
        {"2147483648", false, 0},
        // Hexadecimal wraps instead of overflowing.
        {"0xFFFFFFFF", true, -1},
        {"0x100000001", true, 1},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"1e3", false, 0},
        {"12abc", false, 0},
        // Texts without a single digit are no number.
        {"- ", false, 0},
        {"0x ", false, 0},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVStringRef> t_text(Text(t_case.text));
        // No row expects 999, so a refused text that still wrote to the output would show in the
        // second check.
        int32_t t_value = 999;
        EXPECT_EQ(ZVTypeConvertStringToLongInteger(t_text, t_value), t_case.ok) << '"' << t_case.text << '"';
        EXPECT_EQ(t_value, t_case.ok ? t_case.value : 999) << '"' << t_case.text << '"';
        // A refusal is told by the return value alone. An error left pending here would also leak
        // into the following cases.
        EXPECT_FALSE(ZVErrorIsPending());
    }
}

// The octal flag changes how a leading zero is read, and nothing else in these rows: "0x10" is 16
// under it and "0x" fails with or without it.
TEST(TypeConversionTest, RealTriesTheScriptIntegerThenTheStandardReader)
{
    struct Case
    {
        const char *text;
        bool octal;
        bool ok;
        double value;
    };
    // With the flag on, "-017" is -(1 * 8 + 7) = -15 and "019" is 1 * 8 + 9 = 17. "3000000000" is
    // too large for an int32 yet succeeds, because the standard reader takes over where the
    // integer reader gives up.
    const Case t_cases[] = {
        {"010", true, true, 8},
        {"010", false, true, 10},
        // Octal reading does not refuse the digits 8 and 9: they count with their decimal values.
        {"019", true, true, 17},
        {"0", true, true, 0},
        {"-017", true, true, -15},
        {"0x10", true, true, 16},
        {"1.5e3", false, true, 1500},
        {".5", false, true, 0.5},
        {"5 ", false, true, 5},
        {"  2.25  ", false, true, 2.25},
        {"12.5", false, true, 12.5},
        {"-0.5", false, true, -0.5},
        {"3000000000", false, true, 3000000000.0},
        {"0x", false, false, 0},
        {"0x", true, false, 0},
        {"0xg", false, false, 0},
        {"1-1", false, false, 0},
        {"--1", false, false, 0},
        {"+-1", false, false, 0},
        {"12 x", false, false, 0},
        {"1.5e3x", false, false, 0},
        {"", false, false, 0},
        {"  ", false, false, 0},
        {"abc", false, false, 0},
        // A leading letter is refused unless it begins one of the words strtod reads.
        {"e5", false, false, 0},
        {"Z1", false, false, 0},
        {"x10", false, false, 0},
        {"inf", false, true, HUGE_VAL},
        {"-Infinity", false, true, -HUGE_VAL},
        {"INFINITY", false, true, HUGE_VAL},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVStringRef> t_text(Text(t_case.text));
        double t_value = -999;
        // The flag is part of the failure text because "010" and "0x" each appear twice, differing
        // in the flag alone.
        EXPECT_EQ(ZVTypeConvertStringToReal(t_text, t_value, t_case.octal), t_case.ok)
            << '"' << t_case.text << "\" octal " << t_case.octal;
        // Exact comparison works since the expected values, such as 0.5 and 2.25, are sums of
        // powers of two, and an infinity equals itself.
        EXPECT_EQ(t_value, t_case.ok ? t_case.value : -999) << '"' << t_case.text << '"';
        EXPECT_FALSE(ZVErrorIsPending());
    }
}

TEST(TypeConversionTest, RealRefusesTextsLongerThanItsLimit)
{
    // A fraction sends the text past the integer reader to the length limit.
    std::string t_fits = "1.5" + std::string(381, '0');
    // "1.5" and 381 zeros make 384 characters, the longest text accepted; this one has 385.
    // Trailing zeros leave the value at 1.5, so length is the one thing that differs between the
    // two.
    std::string t_too_long = t_fits + "0";
    ZVAutoRelease<ZVStringRef> t_fitting(Text(t_fits.c_str())), t_long(Text(t_too_long.c_str()));
    double t_value = 0;
    EXPECT_TRUE(ZVTypeConvertStringToReal(t_fitting, t_value, false));
    EXPECT_EQ(t_value, 1.5);
    EXPECT_FALSE(ZVTypeConvertStringToReal(t_long, t_value, false));
}

TEST(TypeConversionTest, TextOutsideTheCodePageIsNoNumber)
{
    // The first unit is a valid digit, so a reader that stopped at the second unit, or dropped it,
    // would wrongly report 1.
    const unichar_t t_units[] = {'1', 0x65E5};
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVStringCreateWithChars(t_units, 2, t_text.Out()));
    int32_t t_integer = 0;
    double t_real = 0;
    EXPECT_FALSE(ZVTypeConvertStringToLongInteger(t_text, t_integer));
    EXPECT_FALSE(ZVTypeConvertStringToReal(t_text, t_real, false));
    EXPECT_FALSE(ZVErrorIsPending());
}

TEST(TypeConversionTest, DataIsReadAsTheSameText)
{
    struct Case
    {
        const char *bytes;
        bool octal;
        bool ok;
        double value;
    };
    const Case t_cases[] = {{"010", true, true, 8}, {" 2.5", false, true, 2.5}, {"x", false, false, 0}};
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVDataRef> t_data;
        // strlen leaves the terminator out, so the data holds just the characters of the text.
        ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(t_case.bytes),
                                          static_cast<uint32_t>(std::strlen(t_case.bytes)), t_data.Out()));
        double t_value = -1;
        EXPECT_EQ(ZVTypeConvertDataToReal(t_data, t_value, t_case.octal), t_case.ok) << t_case.bytes;
        if (t_case.ok)
        {
            EXPECT_EQ(t_value, t_case.value) << t_case.bytes;
        }
    }

    // The bytes need no terminator: a reader must stop at the data's length.
    const byte_t t_digits[] = {'4', '2', '7'};
    ZVAutoRelease<ZVDataRef> t_data;
    // Two of the three digits go into the data, so 427 instead of 42 would mean that the length
    // was ignored.
    ASSERT_TRUE(ZVDataCreateWithBytes(t_digits, 2, t_data.Out()));
    double t_value = 0;
    ASSERT_TRUE(ZVTypeConvertDataToReal(t_data, t_value, false));
    EXPECT_EQ(t_value, 42);
}

// Unlike the number readers, this one trims nothing, so "true " is refused, and "1" does not count
// as true.
TEST(TypeConversionTest, BooleansAreTrueOrFalseInAnyCase)
{
    struct Case
    {
        const char *text;
        bool ok;
        bool value;
    };
    const Case t_cases[] = {{"TRUE", true, true}, {"true", true, true}, {"False", true, false},
                            {"yes", false, false}, {"true ", false, false}, {"", false, false}, {"1", false, false}};
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVStringRef> t_text(Text(t_case.text));
        // Starting from the opposite value exposes a conversion that reports success without
        // writing its result.
        bool t_value = !t_case.value;
        EXPECT_EQ(ZVTypeConvertStringToBool(t_text, t_value), t_case.ok) << '"' << t_case.text << '"';
        if (t_case.ok)
        {
            EXPECT_EQ(t_value, t_case.value) << t_case.text;
        }
    }
}

// The sign travels as a flag beside an unsigned magnitude. That lets zero keep a minus sign and
// leaves the full uint32 range usable with either sign.
TEST(TypeConversionTest, IntegersConvertToAndFromTextInABase)
{
    struct Case
    {
        uint32_t value;
        bool negative;
        uint32_t base;
        const char *text;
    };
    // 4294967295 in base 2 is the longest digit run a uint32 can give, 32 ones. Letters stand for
    // the digits from 10 up, so Z is 35, the highest digit of base 36.
    const Case t_cases[] = {
        {255, false, 16, "FF"},         {5, true, 2, "-101"},          {0, false, 10, "0"},
        {0, true, 7, "-0"},             {4294967295u, false, 2, "11111111111111111111111111111111"},
        {4294967295u, false, 36, "1Z141Z3"}, {35, false, 36, "Z"},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVTypeConvertIntegerToStringInBase(t_case.value, t_case.negative, t_case.base, t_text.Out()));
        EXPECT_STREQ(ZVStringGetCString(t_text), t_case.text);

        // And back.
        bool t_negative = !t_case.negative, t_error = true;
        // All three outputs start out wrong: the sign inverted, the error flag set, and a value
        // that no row uses. A successful read therefore has to write each of them.
        uint32_t t_value = 1;
        ASSERT_TRUE(ZVTypeConvertStringInBaseToInteger(t_text, t_case.base, t_negative, t_value, t_error))
            << t_case.text;
        EXPECT_EQ(t_value, t_case.value);
        EXPECT_EQ(t_negative, t_case.negative);
        EXPECT_FALSE(t_error);
    }

    ZVAutoRelease<ZVStringRef> t_text;
    // 37 is one past the highest base. Unlike a bad digit, a bad base raises an error, which has
    // to be reset so that it does not stay pending after this test.
    EXPECT_FALSE(ZVTypeConvertIntegerToStringInBase(1, false, 37, t_text.Out()));
    EXPECT_TRUE(ZVErrorIsPending());
    ZVErrorReset();
}

// A sign with no digits after it reads as zero with that sign, but empty text is refused. Spaces
// are not skipped here.
TEST(TypeConversionTest, TextInABaseAcceptsSignsAndEitherCaseAndFlagsBadDigits)
{
    struct Case
    {
        const char *text;
        uint32_t base;
        bool ok;
        bool negative;
        uint32_t value;
    };
    // "100000001" in base 16 is 2^32 + 1 and wraps to 1. In "19" the 9 is not below base 8, and
    // "g" would be 16, one too many for base 16.
    const Case t_cases[] = {
        {"ff", 16, true, false, 255},
        {"+Ff", 16, true, false, 255},
        {"-z", 36, true, true, 35},
        {"-", 10, true, true, 0},
        {"+", 10, true, false, 0},
        // The value accumulates modulo 2^32.
        {"100000001", 16, true, false, 1},
        {"19", 8, false, false, 0},
        {"12 ", 10, false, false, 0},
        {"", 10, false, false, 0},
        {"g", 16, false, false, 0},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVStringRef> t_text(Text(t_case.text));
        // The error flag starts false so that a bad digit has to set it; the round trip above
        // starts it true so that success has to clear it.
        bool t_negative = false, t_error = false;
        uint32_t t_value = 77;
        EXPECT_EQ(ZVTypeConvertStringInBaseToInteger(t_text, t_case.base, t_negative, t_value, t_error), t_case.ok)
            << '"' << t_case.text << '"';
        EXPECT_EQ(t_error, !t_case.ok) << t_case.text;
        // After a refusal the value and sign are not compared, so callers should not count on what
        // they hold then.
        if (t_case.ok)
        {
            EXPECT_EQ(t_value, t_case.value) << t_case.text;
            EXPECT_EQ(t_negative, t_case.negative) << t_case.text;
        }
        EXPECT_FALSE(ZVErrorIsPending());
    }
}
} // namespace

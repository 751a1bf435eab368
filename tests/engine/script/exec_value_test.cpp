/*
 * Checks how script values change from one kind to another, through ZVExecTypeConvert, the
 * ConvertTo methods of the context, and the value slots that hold them. A failed conversion
 * returns false and sets the context's status to error; it adds nothing to g_exec_errors, which
 * TearDown verifies for each test. The status is not reset by itself, so a test sets it back to
 * normal after an expected failure when later steps depend on it. Ownership differs between the
 * two routes: ZVExecTypeConvert consumes the reference it is given, while the ConvertTo methods
 * leave the source with the caller.
 */
#include "engine/script/exec_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"

namespace
{
// Null characters become "", because a std::string cannot be built from a null pointer.
std::string Text(ZVStringRef p_string)
{
    const char *t_chars = ZVStringGetCString(p_string);
    return t_chars != nullptr ? t_chars : "";
}

// The caller owns the returned reference and must pass it to a conversion that consumes it, wrap
// it in ZVAutoRelease or release it.
ZVStringRef MakeString(const char *p_text)
{
    ZVStringRef t_string;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string));
    return t_string;
}

class ExecValueTest : public ::testing::Test
{
  protected:
    void SetUp() override { g_exec_errors.Clear(); }
    void TearDown() override
    {
        // Conversions never add error lines: the caller adds its own.
        EXPECT_TRUE(g_exec_errors.IsEmpty());
        g_exec_errors.Clear();
        ZVExecFinalizeGlobals();
    }

    // Converts a fresh string of the text (consumed) to a kind.
    template <typename T> bool ConvertText(const char *p_text, ZVExecValueType p_type, T &r_value)
    {
        ZVStringRef t_string = MakeString(p_text);
        // No release follows, because the reference is gone whether the conversion succeeds or
        // fails. The result is passed by bare address, so T has to match p_type; the compiler does
        // not check it.
        return ZVExecTypeConvert(m_context, kZVExecValueTypeStringRef, &t_string, p_type, &r_value);
    }

    // The text form of a plain value through the value-reference half.
    template <typename T> std::string TextOf(ZVExecValueType p_type, T p_value)
    {
        ZVStringRef t_string = nullptr;
        // The source is the local copy of a plain value, which holds no reference, so the
        // resulting string is the one thing to release.
        EXPECT_TRUE(ZVExecTypeConvert(m_context, p_type, &p_value, kZVExecValueTypeStringRef, &t_string));
        std::string t_text = Text(t_string);
        ZVValueRelease(t_string);
        return t_text;
    }

    ZVExecContext m_context{nullptr, nullptr, nullptr};
};

TEST_F(ExecValueTest, TextsBecomeNumbersRoundedPerKind)
{
    struct Case
    {
        const char *text;
        int32_t as_int;
        uint32_t as_uint;
        double as_double;
    };
    // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3. Negative numbers become 0
    // as unsigned. Too large a number stops at INT32_MAX as signed but wraps as unsigned: 1e12
    // less 232 times 4294967296 leaves 3567587328. Surrounding spaces are ignored, and empty text
    // is 0.
    const Case t_cases[] = {
        {"2.7", 3, 3, 2.7},          {"-2.5", -3, 0, -2.5},      {"2.5", 3, 3, 2.5},
        {"  42  ", 42, 42, 42.0},    {"", 0, 0, 0.0},            {"0x10", 16, 16, 16.0},
        {"1e12", INT32_MAX, 3567587328u, 1e12},
    };
    // Each kind gets a fresh string, so no conversion can profit from a number cached by the one
    // before it.
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.text);
        int32_t t_int = 0;
        uint32_t t_uint = 0;
        double t_double = 0;
        ASSERT_TRUE(ConvertText(t_case.text, kZVExecValueTypeInt, t_int));
        ASSERT_TRUE(ConvertText(t_case.text, kZVExecValueTypeUInt, t_uint));
        ASSERT_TRUE(ConvertText(t_case.text, kZVExecValueTypeDouble, t_double));
        EXPECT_EQ(t_int, t_case.as_int);
        EXPECT_EQ(t_uint, t_case.as_uint);
        EXPECT_DOUBLE_EQ(t_double, t_case.as_double);
    }
    // Covers the whole table, since nothing in the loop resets the status.
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusNormal);
}

TEST_F(ExecValueTest, TheIntegerResultNeverReplacesTheCachedReal)
{
    ZVStringRef t_string = MakeString("2.7");
    // The conversion consumes one reference; this extra one keeps the string alive so that its
    // cache can be examined.
    ZVValueRetain(t_string);
    int32_t t_int;
    ASSERT_TRUE(ZVExecTypeConvert(m_context, kZVExecValueTypeStringRef, &t_string, kZVExecValueTypeInt, &t_int));
    EXPECT_EQ(t_int, 3);
    double t_cached;
    ASSERT_TRUE(ZVStringGetNumericValue(t_string, t_cached));
    // Were the rounded 3 cached instead, the later conversion to double would read 3 from the same
    // string.
    EXPECT_DOUBLE_EQ(t_cached, 2.7);
    double t_double;
    ZVValueRetain(t_string);
    ASSERT_TRUE(ZVExecTypeConvert(m_context, kZVExecValueTypeStringRef, &t_string, kZVExecValueTypeDouble, &t_double));
    EXPECT_DOUBLE_EQ(t_double, 2.7);
    // Ends the reference from MakeString; the two retains were used up by the two conversions.
    ZVValueRelease(t_string);
}

TEST_F(ExecValueTest, OctalTextsConvertByTheFlagAndOnlyDecimalReadingsAreCached)
{
    ZVAutoRelease<ZVStringRef> t_octal(MakeString("010"));
    m_context.SetConvertOctals(true);
    double t_value;
    ASSERT_TRUE(m_context.ConvertToReal(t_octal, t_value));
    // With the flag on, the leading zero makes "010" octal, 1 * 8 + 0 = 8.
    EXPECT_EQ(t_value, 8.0);
    double t_cached;
    // The cache does not record which flag was in force, so a cached 8 would be wrong once the
    // flag is off.
    EXPECT_FALSE(ZVStringGetNumericValue(t_octal, t_cached));

    // A new string keeps the two readings independent: the decimal 10 is cached, and that cache
    // would outlive a change of the flag.
    ZVAutoRelease<ZVStringRef> t_decimal(MakeString("010"));
    m_context.SetConvertOctals(false);
    ASSERT_TRUE(m_context.ConvertToReal(t_decimal, t_value));
    EXPECT_EQ(t_value, 10.0);
    ASSERT_TRUE(ZVStringGetNumericValue(t_decimal, t_cached));
    EXPECT_EQ(t_cached, 10.0);
}

TEST_F(ExecValueTest, TheEmptyTextIsZeroAnEmptyArrayAndCharacterZeroButNoBoolean)
{
    ZVNumberRef t_number;
    ASSERT_TRUE(m_context.ConvertToNumber(kZVEmptyString, t_number));
    EXPECT_EQ(ZVNumberFetchAsReal(t_number), 0.0);
    ZVValueRelease(t_number);

    ZVArrayRef t_array;
    // Even with the strict argument set to true, empty text is accepted as an empty array; other
    // text is refused, as ArraysAndTextsMeetOnlyThroughEmptiness shows.
    ASSERT_TRUE(m_context.ConvertToArray(kZVEmptyString, t_array, true));
    EXPECT_TRUE(ZVArrayIsEmpty(t_array));
    ZVValueRelease(t_array);

    // Starts as 'x' so that a result left unwritten would not pass for character zero.
    char_t t_char = 'x';
    ASSERT_TRUE(m_context.ConvertToChar(kZVEmptyString, t_char));
    EXPECT_EQ(t_char, 0);

    ZVBooleanRef t_boolean;
    // Boolean is the exception among these targets: empty text is an error, not false.
    EXPECT_FALSE(m_context.ConvertToBoolean(kZVEmptyString, t_boolean));
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusError);
}

TEST_F(ExecValueTest, OnlyTrueAndFalseInAnyCaseAreBooleans)
{
    struct Case
    {
        const char *text;
        bool converts;
        bool value;
    };
    // Spaces count here: " true" is refused, while "  42  " is accepted as a number.
    const Case t_cases[] = {{"TRUE", true, true}, {"false", true, false}, {"FaLsE", true, false},
                            {"yes", false, false}, {"1", false, false},   {" true", false, false}};
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.text);
        // A refused case leaves the status at error, which would otherwise carry over into the
        // next one.
        m_context.SetStatus(kZVExecStatusNormal);
        // Starts as the opposite of the expected value, so a conversion that returns true without
        // writing is noticed.
        bool t_flag = !t_case.value;
        EXPECT_EQ(ConvertText(t_case.text, kZVExecValueTypeBool, t_flag), t_case.converts);
        if (t_case.converts)
        {
            EXPECT_EQ(t_flag, t_case.value);
        }
        EXPECT_EQ(m_context.GetStatus(), t_case.converts ? kZVExecStatusNormal : kZVExecStatusError);
    }

    // Data is read as native text, and a name through its string.
    ZVAutoRelease<ZVDataRef> t_data;
    // Data carries its own length, so the 4 bytes are passed without a terminator.
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("True"), 4, t_data.Out()));
    bool t_flag = false;
    m_context.SetStatus(kZVExecStatusNormal);
    ASSERT_TRUE(m_context.ConvertToBool(t_data, t_flag));
    EXPECT_TRUE(t_flag);
    ASSERT_TRUE(m_context.ConvertToBool(ZVNAME("false"), t_flag));
    EXPECT_FALSE(t_flag);
    // A number does not stand for a boolean, not even one.
    EXPECT_FALSE(m_context.ConvertToBool(kZVOne, t_flag));
}

TEST_F(ExecValueTest, NumbersBecomeTextThroughTheNumberFormat)
{
    ZVAutoRelease<ZVNumberRef> t_five, t_one, t_quarter, t_third;
    ASSERT_TRUE(ZVNumberCreateWithInteger(5, t_five.Out()));
    ASSERT_TRUE(ZVNumberCreateWithReal(1.0, t_one.Out()));
    ASSERT_TRUE(ZVNumberCreateWithReal(0.25, t_quarter.Out()));
    ASSERT_TRUE(ZVNumberCreateWithReal(1.0 / 3.0, t_third.Out()));

    struct Case
    {
        ZVNumberRef number;
        const char *text;
    };
    // The default format drops trailing zeros, so the real 1.0 reads "1", and it stops at six
    // digits, so a third reads "0.333333".
    const Case t_cases[] = {{t_five, "5"}, {t_one, "1"}, {t_quarter, "0.25"}, {t_third, "0.333333"}};
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVStringRef> t_string;
        ASSERT_TRUE(m_context.ConvertToString(t_case.number, t_string.Out()));
        EXPECT_EQ(Text(t_string), t_case.text);
    }

    // The integer's text carries the number as its cache.
    ZVAutoRelease<ZVStringRef> t_string;
    // Reading the text back as a number then needs no parsing.
    ASSERT_TRUE(m_context.ConvertToString(t_five, t_string.Out()));
    double t_cached;
    ASSERT_TRUE(ZVStringGetNumericValue(t_string, t_cached));
    EXPECT_EQ(t_cached, 5.0);

    // Another numberFormat: at least two digits after the point, at most three.
    m_context.SetNumberFormat(0, 3, 2);
    // The minimum pads with zeros: 1.0 gains two digits, while a third is cut at the maximum of
    // three.
    EXPECT_EQ(TextOf(kZVExecValueTypeDouble, 1.0), "1.00");
    EXPECT_EQ(TextOf(kZVExecValueTypeDouble, 1.0 / 3.0), "0.333");
    // An integer ignores the minimum number of digits, so the result is "7" and not "7.00".
    EXPECT_EQ(TextOf(kZVExecValueTypeInt, int32_t(7)), "7");
}

TEST_F(ExecValueTest, ArraysAndTextsMeetOnlyThroughEmptiness)
{
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
    // The element makes the array non-empty, which shows that its content is dropped rather than
    // turned into text or refused.
    ASSERT_TRUE(ZVArrayStoreValue(t_array, false, ZVNAME("k"), kZVOne));

    ZVAutoRelease<ZVStringRef> t_string;
    ASSERT_TRUE(m_context.ConvertToString(t_array, t_string.Out()));
    EXPECT_EQ(Text(t_string), "");

    ZVAutoRelease<ZVStringRef> t_text(MakeString("abc"));
    ZVArrayRef t_result;
    // The last argument decides what happens to text that is not empty: with false it yields an
    // empty array, with true the conversion fails and sets the error status.
    ASSERT_TRUE(m_context.ConvertToArray(t_text, t_result, false));
    EXPECT_TRUE(ZVArrayIsEmpty(t_result));
    ZVValueRelease(t_result);
    EXPECT_FALSE(m_context.ConvertToArray(t_text, t_result, true));
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusError);
}

TEST_F(ExecValueTest, RectanglesReadLeftTopRightBottom)
{
    ZVRectangle t_rect;
    // The right edge 5 lies left of 10 and the bottom 5 above 20. The differences are -5 and -15,
    // and both are raised to a size of 1.
    ASSERT_TRUE(ConvertText("10,20,5,5", kZVExecValueTypeRectangle, t_rect));
    EXPECT_EQ(t_rect.x, 10);
    EXPECT_EQ(t_rect.y, 20);
    EXPECT_EQ(t_rect.width, 1);
    EXPECT_EQ(t_rect.height, 1);

    // The edges are rebuilt from the sizes: 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(TextOf(kZVExecValueTypeRectangle, ZVRectangle{10, 20, 30, 40}), "10,20,40,60");

    // The Try form keeps the difference as it is.
    ZVAutoRelease<ZVStringRef> t_flat(MakeString("10,20,10,25"));
    bool t_converted = false;
    // The width is 10 - 10 = 0 and is not raised to 1, unlike in the conversion above.
    m_context.TryConvertToRectangle(t_flat, t_converted, t_rect);
    EXPECT_TRUE(t_converted);
    EXPECT_EQ(t_rect.width, 0);
    EXPECT_EQ(t_rect.height, 5);

    ZVAutoRelease<ZVStringRef> t_bad(MakeString("1,2,3"));
    // The outcome is reported through t_converted alone, so a caller can probe a value without
    // disturbing the status. The flag was true before the call, so false shows that it was
    // written.
    m_context.TryConvertToRectangle(t_bad, t_converted, t_rect);
    EXPECT_FALSE(t_converted);
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusNormal);
}

TEST_F(ExecValueTest, PointsColoursAndCharactersHaveTheirTextForms)
{
    // Colour components are sixteen bits wide in memory and eight in text, with a factor of 257:
    // 255 * 257 = 65535 and 128 * 257 = 32896. The same numbers come back below.
    EXPECT_EQ(TextOf(kZVExecValueTypeColor, ZVColor{65535, 32896, 0}), "255,128,0");
    EXPECT_EQ(TextOf(kZVExecValueTypePoint, ZVPoint{-3, 4}), "-3,4");
    EXPECT_EQ(TextOf(kZVExecValueTypeChar, char_t('A')), "A");
    EXPECT_EQ(TextOf(kZVExecValueTypeBool, true), "true");

    ZVColor t_color;
    ASSERT_TRUE(ConvertText("255,128,0", kZVExecValueTypeColor, t_color));
    EXPECT_EQ(t_color.red, 65535);
    EXPECT_EQ(t_color.green, 32896);
    EXPECT_EQ(t_color.blue, 0);

    ZVPoint t_point;
    ASSERT_TRUE(ConvertText("3,4", kZVExecValueTypePoint, t_point));
    EXPECT_EQ(t_point.x, 3);
    EXPECT_EQ(t_point.y, 4);
    // A surplus number is refused rather than ignored.
    EXPECT_FALSE(ConvertText("3,4,5", kZVExecValueTypePoint, t_point));
    m_context.SetStatus(kZVExecStatusNormal);

    char_t t_char;
    // More than one character is an error, whereas empty text gives character zero.
    EXPECT_FALSE(ConvertText("ab", kZVExecValueTypeChar, t_char));
    m_context.SetStatus(kZVExecStatusNormal);
    const unichar_t t_han[] = {0x4E2D};
    ZVStringRef t_wide;
    ASSERT_TRUE(ZVStringCreateWithChars(t_han, 1, t_wide));
    // The conversion succeeds and puts '?' in place of this wide character instead of failing.
    ASSERT_TRUE(ZVExecTypeConvert(m_context, kZVExecValueTypeStringRef, &t_wide, kZVExecValueTypeChar, &t_char));
    EXPECT_EQ(t_char, '?');
}

TEST_F(ExecValueTest, NumberKindsConvertWithoutUndefinedResults)
{
    const double t_nan = std::numeric_limits<double>::quiet_NaN();
    const double t_inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        int32_t as_int;
        uint32_t as_uint;
    };
    // Signed results stop at the limits of int32_t. Unsigned results turn negatives into 0 and
    // wrap large finite values at 4294967296, so 4294967297.4 rounds and leaves 1; 1e300 is an
    // exact multiple of that number and leaves 0. Infinity does not wrap but stops at UINT32_MAX,
    // and NaN gives 0 for both.
    const Case t_cases[] = {
        {2.5, 3, 3},
        {-2.5, -3, 0},
        {-0.4, 0, 0},
        {2147483647.4, INT32_MAX, 2147483647u},
        {3e9, INT32_MAX, 3000000000u},
        {-3e9, INT32_MIN, 0},
        {4294967296.0, INT32_MAX, 0},
        {4294967297.4, INT32_MAX, 1},
        {1e300, INT32_MAX, 0},
        {t_inf, INT32_MAX, UINT32_MAX},
        {-t_inf, INT32_MIN, 0},
        {t_nan, 0, 0},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.value);
        double t_value = t_case.value;
        // No case expects 99, so a result that was not written is noticed.
        int32_t t_int = 99;
        uint32_t t_uint = 99;
        ASSERT_TRUE(ZVExecTypeConvert(m_context, kZVExecValueTypeDouble, &t_value, kZVExecValueTypeInt, &t_int));
        ASSERT_TRUE(ZVExecTypeConvert(m_context, kZVExecValueTypeDouble, &t_value, kZVExecValueTypeUInt, &t_uint));
        EXPECT_EQ(t_int, t_case.as_int);
        EXPECT_EQ(t_uint, t_case.as_uint);
    }

    // Signed and unsigned keep their bits; floats widen and narrow.
    uint32_t t_all = UINT32_MAX;
    int32_t t_int;
    // Between the two integer kinds the bits are kept, so this gives -1. A double of the same size
    // would stop at INT32_MAX, as 3e9 does in the table.
    ASSERT_TRUE(ZVExecTypeConvert(m_context, kZVExecValueTypeUInt, &t_all, kZVExecValueTypeInt, &t_int));
    EXPECT_EQ(t_int, -1);
    uint32_t t_uint;
    // The way back restores the original value, whereas a negative double would give 0.
    ASSERT_TRUE(ZVExecTypeConvert(m_context, kZVExecValueTypeInt, &t_int, kZVExecValueTypeUInt, &t_uint));
    EXPECT_EQ(t_uint, UINT32_MAX);
    double t_huge = 1e300;
    float t_float = 0;
    // 1e300 exceeds the largest float, about 3.4e38. It becomes infinity and the conversion still
    // succeeds.
    ASSERT_TRUE(ZVExecTypeConvert(m_context, kZVExecValueTypeDouble, &t_huge, kZVExecValueTypeFloat, &t_float));
    EXPECT_TRUE(std::isinf(t_float));
    t_float = 1.5f;
    double t_double;
    ASSERT_TRUE(ZVExecTypeConvert(m_context, kZVExecValueTypeFloat, &t_float, kZVExecValueTypeDouble, &t_double));
    EXPECT_EQ(t_double, 1.5);
    t_float = 2.5f;
    // Floats follow the same rounding as doubles, halves away from zero.
    ASSERT_TRUE(ZVExecTypeConvert(m_context, kZVExecValueTypeFloat, &t_float, kZVExecValueTypeInt, &t_int));
    EXPECT_EQ(t_int, 3);
}

TEST_F(ExecValueTest, PlainKindsBecomeValueReferencesOfTheirType)
{
    ZVValueRef t_value;
    // Above INT32_MAX on purpose: passing through a signed integer would turn it into -294967296.
    uint32_t t_uint = 4000000000u;
    ASSERT_TRUE(ZVExecTypeConvertToValueRef(m_context, kZVExecValueTypeUInt, &t_uint, t_value));
    ASSERT_EQ(ZVValueGetTypeCode(t_value), kZVValueTypeCodeNumber);
    EXPECT_EQ(ZVNumberFetchAsReal(ZVNumberRef(t_value)), 4000000000.0);
    ZVValueRelease(t_value);

    bool t_flag = false;
    ASSERT_TRUE(ZVExecTypeConvertToValueRef(m_context, kZVExecValueTypeBool, &t_flag, t_value));
    // The result is the shared constant itself, so comparing pointers is enough. It still comes
    // with a reference that the caller has to release.
    EXPECT_EQ(t_value, kZVFalse);
    ZVValueRelease(t_value);

    // This kind has no storage to read, so the source address may be null.
    ASSERT_TRUE(ZVExecTypeConvertToValueRef(m_context, kZVExecValueTypeNone, nullptr, t_value));
    EXPECT_EQ(t_value, kZVNull);
    ZVValueRelease(t_value);
}

TEST_F(ExecValueTest, TheSourceIsConsumedOnSuccessAndOnFailure)
{
    ZVStringRef t_string = MakeString("not a number");
    // The second reference is the one to be given away. The first stays with the test, so the
    // object can still be examined after the conversion.
    ZVValueRetain(t_string);
    ASSERT_EQ(ZVValueGetRetainCount(t_string), 2u);
    // t_moving is passed as the source while t_string goes on naming the object for the count
    // checks.
    ZVValueRef t_moving = t_string;
    double t_double;
    EXPECT_FALSE(ZVExecTypeConvert(m_context, kZVExecValueTypeStringRef, &t_moving, kZVExecValueTypeDouble, &t_double));
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusError);
    // Down from 2, although the conversion failed: a caller that released the source itself after
    // a failure would release it twice.
    EXPECT_EQ(ZVValueGetRetainCount(t_string), 1u);

    m_context.SetStatus(kZVExecStatusNormal);
    ZVValueRetain(t_string);
    t_moving = t_string;
    ZVDataRef t_data;
    ASSERT_TRUE(ZVExecTypeConvert(m_context, kZVExecValueTypeStringRef, &t_moving, kZVExecValueTypeDataRef, &t_data));
    EXPECT_EQ(ZVValueGetRetainCount(t_string), 1u);
    // One byte for each of the 12 characters of "not a number", without a terminator.
    EXPECT_EQ(ZVDataGetLength(t_data), 12u);
    ZVValueRelease(t_data);

    // A reference converted to kind 1 moves: no count is added or dropped.
    t_moving = t_string;
    ZVValueRef t_any;
    ASSERT_TRUE(ZVExecTypeConvert(m_context, kZVExecValueTypeStringRef, &t_moving, kZVExecValueTypeValueRef, &t_any));
    EXPECT_EQ(t_any, t_string);
    EXPECT_EQ(ZVValueGetRetainCount(t_string), 1u);
    // The test's last reference moved from t_string to t_any, so this is the final release and
    // t_string must not be released as well.
    ZVValueRelease(t_any);
}

TEST_F(ExecValueTest, NamesOfIntegralNumbersAreTheirIndexNames)
{
    ZVAutoRelease<ZVNumberRef> t_real_five, t_half;
    ASSERT_TRUE(ZVNumberCreateWithReal(5.0, t_real_five.Out()));
    ASSERT_TRUE(ZVNumberCreateWithReal(2.5, t_half.Out()));
    ZVNameRef t_name;
    // The real 5.0 gives the same name as the integer 5, so either finds the same array element;
    // 2.5 has no integer form and keeps its decimal text.
    ASSERT_TRUE(m_context.ConvertToName(t_real_five, t_name));
    EXPECT_EQ(Text(ZVNameGetString(t_name)), "5");
    ZVValueRelease(t_name);
    ASSERT_TRUE(m_context.ConvertToName(t_half, t_name));
    EXPECT_EQ(Text(ZVNameGetString(t_name)), "2.5");
    ZVValueRelease(t_name);
}

TEST_F(ExecValueTest, ArithmeticOperandsBecomeDoublesOrArrays)
{
    ZVExecValue t_value = ZVExecValueMakeNone();
    // The slot is converted in place, so both its kind and its content are replaced. An empty slot
    // counts as 0 in arithmetic.
    ASSERT_TRUE(m_context.ConvertExecValueToDoubleOrArray(t_value));
    EXPECT_EQ(t_value.type, kZVExecValueTypeDouble);
    EXPECT_EQ(t_value.double_value, 0.0);

    t_value = ZVExecValueMakeInt(-7);
    ASSERT_TRUE(m_context.ConvertExecValueToDoubleOrArray(t_value));
    EXPECT_EQ(t_value.double_value, -7.0);

    ZVAutoRelease<ZVStringRef> t_text(MakeString("4.5"));
    // The slot holds its own reference next to the one in t_text.
    t_value = ZVExecValueMakeString(t_text);
    ASSERT_TRUE(m_context.ConvertExecValueToDoubleOrArray(t_value));
    EXPECT_EQ(t_value.type, kZVExecValueTypeDouble);
    EXPECT_EQ(t_value.double_value, 4.5);

    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, false, ZVNAME("k"), kZVOne));
    // The slot starts with the general reference kind and comes out with the array kind, so
    // callers can branch on the type without looking at the object.
    t_value = ZVExecValueMakeValueRef(t_array);
    ASSERT_TRUE(m_context.ConvertExecValueToDoubleOrArray(t_value));
    EXPECT_EQ(t_value.type, kZVExecValueTypeArrayRef);
    ZVExecValueRelease(t_value);

    ZVAutoRelease<ZVStringRef> t_word(MakeString("abc"));
    t_value = ZVExecValueMakeString(t_word);
    EXPECT_FALSE(m_context.ConvertExecValueToDoubleOrArray(t_value));
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusError);
    // After a failure the slot still belongs to the caller and has to be released.
    ZVExecValueRelease(t_value);
}

TEST_F(ExecValueTest, SlotsTakeTheirKindFromTheValueAndCopyByReference)
{
    struct Case
    {
        ZVValueRef value;
        ZVExecValueType type;
    };
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("ab"), 2, t_data.Out()));
    const Case t_cases[] = {{kZVTrue, kZVExecValueTypeBooleanRef}, {kZVOne, kZVExecValueTypeNumberRef},
                            {ZVNAME("n"), kZVExecValueTypeNameRef}, {kZVEmptyString, kZVExecValueTypeStringRef},
                            {t_data, kZVExecValueTypeDataRef},      {kZVEmptyArray, kZVExecValueTypeArrayRef},
                            {kZVNull, kZVExecValueTypeNone}};
    for (const Case &t_case : t_cases)
    {
        ZVExecValue t_slot;
        // The slot takes over the reference it is given, hence the retain: the table and the
        // shared constants keep theirs.
        ZVExecValueFromValueRef(t_slot, ZVValueRetain(t_case.value));
        EXPECT_EQ(t_slot.type, t_case.type);
        ZVExecValue t_copy;
        // The copy refers to the same object but owns a reference of its own, so it is released
        // separately from the original.
        ASSERT_TRUE(ZVExecValueCopy(t_slot, t_copy));
        EXPECT_EQ(t_copy.type, t_slot.type);
        ZVExecValueRelease(t_copy);
        ZVExecValueRelease(t_slot);
        EXPECT_EQ(t_slot.type, kZVExecValueTypeNone);
        // Release leaves the slot as none with cleared storage, so no old pointer stays behind in
        // it.
        EXPECT_EQ(t_slot.storage_bits, 0u);
    }
    // Back to the reference held by t_data: the slot and its copy gave up exactly what they took.
    EXPECT_EQ(ZVValueGetRetainCount(t_data), 1u);

    ZVValueRef t_slot = nullptr;
    ZVValueAssign(t_slot, t_data);
    // Assigning the same object again takes a new reference and drops the old one, so the count
    // stays at 2 instead of growing to 3.
    ZVValueAssign(t_slot, t_data);
    EXPECT_EQ(ZVValueGetRetainCount(t_data), 2u);
    // Assigning null is how a slot gives up its reference.
    ZVValueAssign(t_slot, nullptr);
    EXPECT_EQ(ZVValueGetRetainCount(t_data), 1u);
}
} // namespace

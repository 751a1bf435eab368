// Numbers: representation, rounding fetches, equality that agrees with hashing, the text parser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/error.h"
#include "foundation/hash.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "tests/foundation/made_values.h"

namespace
{
// The bit tests below take the address of this NaN, so it is a named object and not a call at each
// use.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Renders a value for failure messages and for the description test. A failed copy gives a marker
// text, so the string reference is not read when nothing was stored in it.
std::string Describe(ZVValueRef p_value)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVValueCopyDescription(p_value, t_text.Out()))
        return "<failed>";
    // The returned std::string copies the characters before t_text goes out of scope and gives up
    // the string they belong to.
    return ZVStringGetCString(t_text);
}

// The creator picks the representation, not the value. Real(2.0) stays a real although it is
// whole, and an unsigned value stays an integer while it fits 32 signed bits. 2147483647 is the
// last that fits; 4294967295 becomes a real, which holds it exactly because a double has 53 bits
// of precision.
TEST(NumberTest, CreatorsDecideTheRepresentation)
{
    ZVAutoRelease<ZVNumberRef> t_real(Real(2.0));
    EXPECT_TRUE(ZVNumberIsReal(t_real));
    EXPECT_FALSE(ZVNumberIsInteger(t_real));

    ZVAutoRelease<ZVNumberRef> t_largest_integer;
    ASSERT_TRUE(ZVNumberCreateWithUnsignedInteger(2147483647u, t_largest_integer.Out()));
    EXPECT_TRUE(ZVNumberIsInteger(t_largest_integer));

    ZVAutoRelease<ZVNumberRef> t_unsigned;
    ASSERT_TRUE(ZVNumberCreateWithUnsignedInteger(4294967295u, t_unsigned.Out()));
    EXPECT_TRUE(ZVNumberIsReal(t_unsigned));
    EXPECT_EQ(ZVNumberFetchAsUnsignedInteger(t_unsigned), 4294967295u);
    // Both fetches must give the full value back. Wrapped into a signed integer it would have come
    // out as -1.
    EXPECT_EQ(ZVNumberFetchAsReal(t_unsigned), 4294967295.0);

    EXPECT_TRUE(ZVNumberIsInteger(kZVMinusOne));
    EXPECT_EQ(ZVNumberFetchAsInteger(kZVMinusOne), -1);
}

TEST(NumberTest, FetchAsIntegerRoundsHalvesAwayFromZeroAndFlagsOutOfRange)
{
    // Each row is a real and the integer that the rounding fetch must give for it.
    struct Case
    {
        double real;
        int32_t expected;
    };
    // The limits apply after rounding. 2147483647.4 rounds down to 2147483647 and fits, while
    // 2147483647.5 rounds up to 2147483648 and does not. At the other end -2147483648.4 rounds to
    // INT32_MIN itself, so a caller can't tell that valid result from the out-of-range flag by the
    // value alone.
    const Case t_cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {2.4999, 2},
        {-2.4999, -2},
        {2147483647.4, 2147483647},
        {-2147483648.4, INT32_MIN},
        // Out of range after rounding, and values without any integer, give the most negative integer.
        {2147483647.5, INT32_MIN},
        {-2147483648.6, INT32_MIN},
        {1e300, INT32_MIN},
        {kInfinity, INT32_MIN},
        {-kInfinity, INT32_MIN},
        {kNaN, INT32_MIN},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVNumberRef> t_number(Real(t_case.real));
        // The input is streamed into the message because all rows share this one line.
        EXPECT_EQ(ZVNumberFetchAsInteger(t_number), t_case.expected) << t_case.real;
    }
}

// A real beyond the unsigned range must clamp: converting it directly would be undefined behaviour.
TEST(NumberTest, FetchAsUnsignedIntegerClampsRealsToTheUnsignedRange)
{
    // Unlike the signed fetch, which flags with INT32_MIN, this one saturates: below the range
    // gives 0, above it 4294967295, and a NaN gives 0.
    struct Case
    {
        double real;
        uint32_t expected;
    };
    // Rounding comes into it as well: 4294967294.6 reaches 4294967295 by rounding up, 4294967296.0
    // by clamping, and -0.4 rounds to 0.
    const Case t_cases[] = {
        {2.5, 3u},           {-0.4, 0u},          {-1e300, 0u},        {4294967294.6, 4294967295u},
        {4294967295.0, 4294967295u},              {4294967296.0, 4294967295u},
        {1e20, 4294967295u}, {kInfinity, 4294967295u},                 {-kInfinity, 0u},
        {kNaN, 0u},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVNumberRef> t_number(Real(t_case.real));
        EXPECT_EQ(ZVNumberFetchAsUnsignedInteger(t_number), t_case.expected) << t_case.real;
    }

    // The integer representation has to clamp too. A plain cast of -7 to unsigned would give
    // 4294967289.
    ZVAutoRelease<ZVNumberRef> t_negative(Integer(-7));
    EXPECT_EQ(ZVNumberFetchAsUnsignedInteger(t_negative), 0u);
    ZVAutoRelease<ZVNumberRef> t_positive(Integer(7));
    EXPECT_EQ(ZVNumberFetchAsUnsignedInteger(t_positive), 7u);
}

// The strict fetch neither rounds nor clamps. Success is told by the return value, so INT32_MIN is
// an ordinary result here and not a flag.
TEST(NumberTest, StrictFetchAsIndexTakesOnlyWholeRealsThatFit)
{
    struct Case
    {
        double real;
        bool ok;
        // Read only when ok is true; the 0 in the refused rows is filler.
        int32_t expected;
    };
    // The accepted rows include both ends of the signed range; 2147483648.0 is whole but one too
    // large.
    const Case t_cases[] = {
        {3.0, true, 3},      {-2147483648.0, true, INT32_MIN}, {2147483647.0, true, INT32_MAX},
        {3.5, false, 0},     {2147483648.0, false, 0},         {kNaN, false, 0},
        {kInfinity, false, 0},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVNumberRef> t_number(Real(t_case.real));
        // A value that no row expects, so that a refused fetch which still stored something would
        // show.
        int32_t t_index = 12345;
        EXPECT_EQ(ZVNumberStrictFetchAsIndex(t_number, t_index), t_case.ok) << t_case.real;
        EXPECT_EQ(t_index, t_case.ok ? t_case.expected : 12345) << t_case.real;
        // A refusal is an ordinary answer, so it must not leave an error for the caller to clear.
        EXPECT_FALSE(ZVErrorIsPending());
    }
}

// Only the sign of the result is checked; callers should not rely on its size.
TEST(NumberTest, CompareToOrdersIntegersExactlyAndMixedPairsAsDoubles)
{
    ZVAutoRelease<ZVNumberRef> t_min(Integer(INT32_MIN)), t_max(Integer(INT32_MAX)), t_two(Integer(2));
    ZVAutoRelease<ZVNumberRef> t_two_real(Real(2.0)), t_one_and_half(Real(1.5));
    // A subtraction would overflow here.
    EXPECT_LT(ZVNumberCompareTo(t_min, kZVOne), 0);
    // The widest distance there is: INT32_MIN minus INT32_MAX, wrapped to 32 bits, is 1, which
    // would have the wrong sign.
    EXPECT_LT(ZVNumberCompareTo(t_min, t_max), 0);
    EXPECT_GT(ZVNumberCompareTo(t_max, t_min), 0);
    // An integer and a real of the same value compare as 0, in step with the equality test below.
    EXPECT_EQ(ZVNumberCompareTo(t_two, t_two_real), 0);
    EXPECT_GT(ZVNumberCompareTo(t_two, t_one_and_half), 0);
    EXPECT_LT(ZVNumberCompareTo(t_one_and_half, t_two), 0);
}

TEST(NumberTest, EqualIntegerAndRealAreEqualValuesWithEqualHashes)
{
    struct Case
    {
        int32_t integer;
        double real;
    };
    // The pair 0 and -0.0 is the delicate one: the two zeros differ in their sign bit, so a hash
    // over the raw bits would separate values that are equal. Both integer limits are exact as
    // doubles, so they must match too.
    const Case t_cases[] = {{2, 2.0}, {-5, -5.0}, {0, -0.0}, {INT32_MIN, -2147483648.0}, {INT32_MAX, 2147483647.0}};
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVNumberRef> t_integer(Integer(t_case.integer)), t_real(Real(t_case.real));
        // Equality is asked in both orders because each operand may be the integer or the real,
        // and the answer must not depend on which comes first.
        EXPECT_TRUE(ZVValueIsEqualTo(t_integer, t_real)) << t_case.integer;
        EXPECT_TRUE(ZVValueIsEqualTo(t_real, t_integer)) << t_case.integer;
        EXPECT_EQ(ZVValueHash(t_integer), ZVValueHash(t_real)) << t_case.integer;
    }

    // Fails if a mixed comparison cut the real down to an integer, since 1.5 would then become 1.
    ZVAutoRelease<ZVNumberRef> t_one_and_half(Real(1.5));
    EXPECT_FALSE(ZVValueIsEqualTo(kZVOne, t_one_and_half));
    EXPECT_FALSE(ZVValueIsEqualTo(kZVOne, kZVMinusOne));
}

// Equality must stay an equivalence that agrees with the hash: a NaN equals only a NaN of the same
// bits, never an ordinary number (the rule "neither is greater" would make it equal to all of them).
TEST(NumberTest, NaNEqualsOnlyANaNOfTheSameBits)
{
    double t_other_nan;
    uint64_t t_bits;
    // The bits are copied out and back with memcpy because reading a double through an integer
    // pointer would break the aliasing rules.
    std::memcpy(&t_bits, &kNaN, sizeof(t_bits));
    // Flipping the lowest mantissa bit leaves the exponent all ones and the quiet bit set, so the
    // result is still a NaN, with other bits.
    t_bits ^= 1;
    std::memcpy(&t_other_nan, &t_bits, sizeof(t_bits));
    ASSERT_TRUE(std::isnan(t_other_nan));

    // Two separate numbers are made from the same NaN, so that equality has to come from their
    // bits and not from being one object.
    ZVAutoRelease<ZVNumberRef> t_nan(Real(kNaN)), t_same_nan(Real(kNaN)), t_different_nan(Real(t_other_nan));
    ZVAutoRelease<ZVNumberRef> t_one_real(Real(1.0)), t_infinity(Real(kInfinity));

    EXPECT_TRUE(ZVValueIsEqualTo(t_nan, t_same_nan));
    EXPECT_EQ(ZVValueHash(t_nan), ZVValueHash(t_same_nan));
    EXPECT_FALSE(ZVValueIsEqualTo(t_nan, t_different_nan));

    // Get() turns the owning wrappers into plain references, which gives the braced list a single
    // element type.
    for (ZVNumberRef t_number : {kZVZero, kZVOne, t_one_real.Get(), t_infinity.Get()})
    {
        // Checked from both sides, as a rule that tests only one operand for NaN would be
        // lopsided.
        EXPECT_FALSE(ZVValueIsEqualTo(t_nan, t_number)) << Describe(t_number);
        EXPECT_FALSE(ZVValueIsEqualTo(t_number, t_nan)) << Describe(t_number);
    }

    // Infinities are ordinary values: equal to themselves, with a defined hash.
    ZVAutoRelease<ZVNumberRef> t_infinity_again(Real(kInfinity)), t_minus_infinity(Real(-kInfinity));
    EXPECT_TRUE(ZVValueIsEqualTo(t_infinity, t_infinity_again));
    EXPECT_EQ(ZVValueHash(t_infinity), ZVValueHash(t_infinity_again));
    EXPECT_FALSE(ZVValueIsEqualTo(t_infinity, t_minus_infinity));
}

// Every real hashes as the double hash does, the non-finite ones included, so that a number hashes the
// same wherever a double of its value is hashed.
TEST(NumberTest, NonFiniteRealsHashAsTheDoubleHashDoes)
{
    double t_other_nan;
    uint64_t t_bits;
    std::memcpy(&t_bits, &kNaN, sizeof(t_bits));
    t_bits ^= 1;
    std::memcpy(&t_other_nan, &t_bits, sizeof(t_bits));
    // The negated NaN differs from kNaN in its sign bit and t_other_nan in its lowest bit; 2.5
    // stands in for the finite reals.
    for (double t_value : {kNaN, -kNaN, t_other_nan, kInfinity, -kInfinity, 2.5})
    {
        ZVAutoRelease<ZVNumberRef> t_number(Real(t_value));
        EXPECT_EQ(ZVValueHash(t_number), ZVHashDouble(t_value)) << t_value;
    }
}

// The text shows the representation: a whole real keeps its six decimals, so -2.0 reads
// "-2.000000" while the integer -5 reads "-5".
TEST(NumberTest, DescriptionIsDecimalIntegerOrSixDecimalReal)
{
    struct Case
    {
        // Chooses the creator, and with it the format expected.
        bool real;
        // A double can carry both kinds of row, since it holds every 32-bit integer exactly.
        double value;
        const char *expected;
    };
    const Case t_cases[] = {
        {true, 0.1, "0.100000"},  {true, 1.5, "1.500000"}, {true, -2.0, "-2.000000"},
        {false, -5, "-5"},        {false, 0, "0"},         {false, INT32_MIN, "-2147483648"},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVNumberRef> t_number(t_case.real ? Real(t_case.value)
                                                        : Integer(static_cast<int32_t>(t_case.value)));
        EXPECT_EQ(Describe(t_number), t_case.expected);
    }
}

////////////////////////////////////////////////////////////////////////////////

enum class ParseKind
{
    // The text must be a number to its last character. Hexadecimal and reals are accepted.
    Whole,
    // As strict about leftovers, but only decimal text that fits a signed 32-bit integer is
    // accepted.
    Integer,
    // Takes the number at the start, ignores what follows, and reports how many characters it
    // used.
    Partial,
};

struct ParseCase
{
    const char *text;
    ParseKind kind;
    // When false, the members after it are not looked at.
    bool ok;
    bool integer;
    // Compared through the real fetch, so one member serves integers and reals alike.
    double value;
    uint32_t consumed; // partial mode only
};

TEST(NumberTest, ParserReadsIntegersHexAndRealsUnderItsAcceptanceRules)
{
    // Leading spaces are skipped but trailing ones count as leftovers, so " 7" is read and "7 " is
    // not. Skipped spaces count as consumed: "  9 " uses two spaces and a digit, 3 characters.
    // 3000000000 exceeds a signed integer, so the whole and partial parsers give a real and the
    // integer parser refuses it.
    const ParseCase t_cases[] = {
        {"12", ParseKind::Whole, true, true, 12, 0},
        {"-12", ParseKind::Whole, true, true, -12, 0},
        {"0x1F", ParseKind::Whole, true, true, 31, 0},
        {"0X10", ParseKind::Whole, true, true, 16, 0},
        {" 7", ParseKind::Whole, true, true, 7, 0},
        {"7 ", ParseKind::Whole, false, false, 0, 0},
        {"3000000000", ParseKind::Whole, true, false, 3000000000.0, 0},
        {"-2147483648", ParseKind::Whole, true, true, -2147483648.0, 0},
        {"1.5e2", ParseKind::Whole, true, false, 150, 0},
        {"12abc", ParseKind::Whole, false, false, 0, 0},
        {"0x", ParseKind::Whole, false, false, 0, 0},
        // A hexadecimal text is an integer or nothing: it never falls through to the real reader.
        {"0xFFFFFFFF", ParseKind::Whole, false, false, 0, 0},
        {"1e999", ParseKind::Whole, false, false, 0, 0},
        // Nothing read is no number, even though nothing is left over.
        {"", ParseKind::Whole, false, false, 0, 0},
        {"", ParseKind::Integer, false, false, 0, 0},
        {"abc", ParseKind::Whole, false, false, 0, 0},
        {"0x10", ParseKind::Integer, false, false, 0, 0},
        {"12", ParseKind::Integer, true, true, 12, 0},
        {"1.5", ParseKind::Integer, false, false, 0, 0},
        {"3000000000", ParseKind::Integer, false, false, 0, 0},
        {"12abc", ParseKind::Partial, true, true, 12, 2},
        {"0x1Fz", ParseKind::Partial, true, true, 31, 4},
        // The longest number at the start, not the integer that begins it.
        {"2.5;", ParseKind::Partial, true, false, 2.5, 3},
        {"1e3x", ParseKind::Partial, true, false, 1000, 3},
        {"3000000000x", ParseKind::Partial, true, false, 3000000000.0, 10},
        {"  9 ", ParseKind::Partial, true, true, 9, 3},
        {"x1", ParseKind::Partial, false, false, 0, 0},
    };
    for (const ParseCase &t_case : t_cases)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.text, t_text.Out()));
        ZVAutoRelease<ZVNumberRef> t_number;
        uint32_t t_consumed = 0;
        bool t_ok = false;
        switch (t_case.kind)
        {
        case ParseKind::Whole:
            t_ok = ZVNumberParse(t_text, t_number.Out());
            break;
        case ParseKind::Integer:
            t_ok = ZVNumberParseInteger(t_text, t_number.Out());
            break;
        case ParseKind::Partial:
            t_ok = ZVNumberParseOffsetPartial(t_text, 0, t_consumed, t_number.Out());
            break;
        }
        // Text that is no number is a plain false, not an error, so this holds for accepted and
        // refused rows alike.
        EXPECT_FALSE(ZVErrorIsPending()) << t_case.text;
        // The quotes make the empty text visible in the message.
        ASSERT_EQ(t_ok, t_case.ok) << '"' << t_case.text << '"';
        if (!t_ok)
            continue;
        EXPECT_EQ(ZVNumberIsInteger(t_number), t_case.integer) << t_case.text;
        EXPECT_EQ(ZVNumberFetchAsReal(t_number), t_case.value) << t_case.text;
        if (t_case.kind == ParseKind::Partial)
        {
            EXPECT_EQ(t_consumed, t_case.consumed) << t_case.text;
        }
    }
}

// The parser must not read beyond the range it was given, even where the string goes on with digits.
TEST(NumberTest, ParseOffsetReadsOnlyItsClampedRange)
{
    ZVAutoRelease<ZVStringRef> t_text;
    // By position the text is 9 9 1 2 3 9 9, so offset 2 with length 3 covers exactly "123" with
    // digits on either side.
    ASSERT_TRUE(ZVStringCreateWithCString("9912399", t_text.Out()));

    ZVAutoRelease<ZVNumberRef> t_number;
    ASSERT_TRUE(ZVNumberParseOffset(t_text, 2, 3, t_number.Out()));
    EXPECT_EQ(ZVNumberFetchAsInteger(t_number), 123);

    // A length that runs past the end is cut to the two characters left.
    ASSERT_TRUE(ZVNumberParseOffset(t_text, 5, 1000, t_number.Out()));
    EXPECT_EQ(ZVNumberFetchAsInteger(t_number), 99);

    // An offset past the end leaves an empty range, which is refused like empty text.
    EXPECT_FALSE(ZVNumberParseOffset(t_text, 1000, 3, t_number.Out()));
    EXPECT_FALSE(ZVErrorIsPending());

    uint32_t t_consumed = 0;
    ASSERT_TRUE(ZVNumberParseOffsetPartial(t_text, 4, t_consumed, t_number.Out()));
    EXPECT_EQ(ZVNumberFetchAsInteger(t_number), 399);
    // Counted from the offset: three characters, not the end position 7.
    EXPECT_EQ(t_consumed, 3u);
}

TEST(NumberTest, ParseOfUnicodeTextTreatsCharactersOutsideTheCodePageAsNoDigits)
{
    const unichar_t t_digits[] = {'4', '2'};
    ZVAutoRelease<ZVNumberRef> t_number;
    // The count is passed because the array has no terminator.
    ASSERT_TRUE(ZVNumberParseUnicodeChars(t_digits, 2, t_number.Out()));
    EXPECT_EQ(ZVNumberFetchAsInteger(t_number), 42);

    // A full-width digit one, and an Arabic-Indic digit: neither is a digit of the parser.
    const unichar_t t_wide[] = {'1', 0xFF11};
    // If the wide digit were mapped to an ASCII one, this would read as 11.
    EXPECT_FALSE(ZVNumberParseUnicodeChars(t_wide, 2, t_number.Out()));
    const unichar_t t_arabic[] = {0x0661};
    EXPECT_FALSE(ZVNumberParseUnicodeChars(t_arabic, 1, t_number.Out()));

    // A UTF-16 string goes through the same conversion.
    const unichar_t t_text_units[] = {'1', '.', '5', 0x65E5};
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVStringCreateWithChars(t_text_units, 4, t_text.Out()));
    // The last unit is no part of a number, so the whole-text parser refuses, while the partial
    // one below stops before it after "1.5".
    EXPECT_FALSE(ZVNumberParse(t_text, t_number.Out()));
    uint32_t t_consumed = 0;
    ASSERT_TRUE(ZVNumberParseOffsetPartial(t_text, 0, t_consumed, t_number.Out()));
    EXPECT_EQ(ZVNumberFetchAsReal(t_number), 1.5);
    EXPECT_EQ(t_consumed, 3u);
}

// Texts longer than the parser's stack buffer go through an allocated one.
TEST(NumberTest, ParseHandlesTextLongerThanItsStackBuffer)
{
    // The digits come after 200 spaces, so a parser that cut the text to its buffer would see
    // nothing but blanks.
    std::string t_long(200, ' ');
    t_long += "-17";
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVStringCreateWithCString(t_long.c_str(), t_text.Out()));
    ZVAutoRelease<ZVNumberRef> t_number;
    ASSERT_TRUE(ZVNumberParse(t_text, t_number.Out()));
    EXPECT_EQ(ZVNumberFetchAsInteger(t_number), -17);

    // The same 203 characters by the native route, which is given a length and not a string
    // object.
    ASSERT_TRUE(ZVNumberParseNativeChars(t_long.c_str(), static_cast<uint32_t>(t_long.size()), t_number.Out()));
    EXPECT_EQ(ZVNumberFetchAsInteger(t_number), -17);
}
} // namespace

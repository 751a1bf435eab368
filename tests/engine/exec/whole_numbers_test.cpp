// The integer arithmetic of the compiled loops' whole-number lane against the double arithmetic it stands in
// for: whenever an operation answers true its result, as a double, is the double path's bit for bit (a
// negative zero included), and it answers true in the ordinary cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/exec/whole_numbers.h"
#include "engine/script/operator.h"

namespace
{

// Compares integer shortcuts for plus, minus, times, div and mod with the same sums done in
// doubles. One test runs every pair of edge values through all five, and where an operation
// declines it checks that the reason is a permitted one. Division by a prepared divisor is then
// held to the plain operations, and a last test spreads it over random divisors of every bit
// length.
constexpr int64_t kLimit = kZVWholeLimit;

bool SameBits(double p_left, double p_right)
{
    // Comparing with == would call 0.0 and -0.0 equal; the bytes tell them apart.
    return std::memcmp(&p_left, &p_right, sizeof(double)) == 0;
}

// Dividends and divisors near the places an integer form could go wrong.
std::vector<int64_t> EdgeValues()
{
    std::vector<int64_t> t_values = {0, 1, 2, 3, 5, 7, 10, 13, 1000003, 2147483647, 2147483648, 4294967295,
                                     4294967296, 1000000000000007, (int64_t(1) << 52) - 1, int64_t(1) << 52,
                                     (int64_t(1) << 52) + 1, kLimit - 3, kLimit - 2, kLimit - 1};
    std::vector<int64_t> t_all;
    for (int64_t t_value : t_values)
    {
        t_all.push_back(t_value);
        // An integer has no negative zero, so negating 0 would only repeat it. The 20 values
        // become 39.
        if (t_value != 0)
            t_all.push_back(-t_value);
    }
    return t_all;
}

TEST(WholeNumbersTest, RangeIsTheDoublesExactOne)
{
    EXPECT_TRUE(ZVWholeInRange(kLimit - 1));
    EXPECT_TRUE(ZVWholeInRange(-(kLimit - 1)));
    EXPECT_TRUE(ZVWholeInRange(0));
    // The limit itself is outside on both sides, so the range is symmetric and negating a value in
    // it stays in it.
    EXPECT_FALSE(ZVWholeInRange(kLimit));
    EXPECT_FALSE(ZVWholeInRange(-kLimit));
    // INT64_MIN has no positive counterpart, so a check that negated it first would overflow.
    EXPECT_FALSE(ZVWholeInRange(INT64_MIN));
    EXPECT_FALSE(ZVWholeInRange(INT64_MAX));
}

TEST(WholeNumbersTest, EachOperationGivesTheDoublePathsNumberOrDeclines)
{
    std::vector<int64_t> t_values = EdgeValues();
    for (int64_t t_left : t_values)
        for (int64_t t_right : t_values)
        {
            SCOPED_TRACE(testing::Message() << t_left << " with " << t_right);
            double t_a = double(t_left), t_b = double(t_right);
            // Holds a meaningful value only after an operation has answered true.
            int64_t t_result;
            // Declining is allowed only when the sum reaches the limit, as with kLimit - 1 plus 1.
            if (ZVWholePlus(t_left, t_right, t_result))
                EXPECT_TRUE(SameBits(double(t_result), t_a + t_b));
            else
                EXPECT_GE(std::fabs(t_a + t_b), double(kLimit));
            if (ZVWholeMinus(t_left, t_right, t_result))
                EXPECT_TRUE(SameBits(double(t_result), t_a - t_b));
            else
                EXPECT_GE(std::fabs(t_a - t_b), double(kLimit));
            // Besides a product that is too large, negative zero is a reason to decline: 0 times
            // -5 is -0.0 in doubles, which an int64_t cannot hold.
            if (ZVWholeTimes(t_left, t_right, t_result))
                EXPECT_TRUE(SameBits(double(t_result), t_a * t_b));
            else
                EXPECT_TRUE(std::fabs(t_a * t_b) >= double(kLimit) || SameBits(t_a * t_b, -0.0));
            // Div may also decline for a dividend of 2^52 (4503599627370496) or more in size, even
            // where the quotient is small.
            if (ZVWholeDiv(t_left, t_right, t_result))
                EXPECT_TRUE(SameBits(double(t_result), ZVOperatorReadyDiv(t_a, t_b)));
            else
                EXPECT_TRUE(t_right == 0 || std::fabs(t_a) >= 4503599627370496.0 ||
                            SameBits(ZVOperatorReadyDiv(t_a, t_b), -0.0));
            if (ZVWholeMod(t_left, t_right, t_result))
                EXPECT_TRUE(SameBits(double(t_result), ZVOperatorReadyRemainder(t_a, t_b)));
            else
                EXPECT_TRUE(t_right == 0 || SameBits(ZVOperatorReadyRemainder(t_a, t_b), -0.0));
            if (t_right != 0)
            {
                ZVWholeDivisor t_divisor = ZVWholeDivisorMake(t_right);
                int64_t t_by_multiplier;
                bool t_done = ZVWholeModBy(t_left, t_divisor, t_by_multiplier);
                EXPECT_EQ(t_done, ZVWholeMod(t_left, t_right, t_result));
                // Checked whatever t_done says: the remainder has to be written even when the
                // answer is false.
                EXPECT_EQ(t_by_multiplier, t_left % t_right);
                int64_t t_quotient;
                t_done = ZVWholeDivBy(t_left, t_divisor, t_right, t_quotient);
                EXPECT_EQ(t_done, ZVWholeDiv(t_left, t_right, t_result));
                // A quotient is compared only after a true answer; the call just above has put
                // ZVWholeDiv's own quotient in t_result.
                if (t_done)
                {
                    EXPECT_EQ(t_quotient, t_result);
                }
            }
        }
}

// The multiplier's quotient and remainder for divisors of every length and dividends all over the range, near multiples of
// the divisor above all, against the hardware's remainder.
TEST(WholeNumbersTest, QuotientAndRemainderThroughTheMultiplierAreExactOverTheRange)
{
    // The fixed seed gives the same numbers on every run, so a failure can be repeated.
    std::mt19937_64 t_random(22);
    for (uint32_t t_bits = 1; t_bits <= 53; t_bits++)
        for (uint32_t t_round = 0; t_round < 40; t_round++)
        {
            // Gives 1 to 2^t_bits - 1, never 0. With one bit the modulus is 1, so the divisor is
            // 1.
            int64_t t_divisor = int64_t(t_random() % ((uint64_t(1) << t_bits) - 1)) + 1;
            // The first two rounds take the ends of each length: for 3 bits, 4 and then 7.
            if (t_round == 0)
                t_divisor = int64_t((uint64_t(1) << (t_bits - 1)));
            if (t_round == 1)
                t_divisor = int64_t((uint64_t(1) << t_bits) - 1);
            if (t_divisor >= kLimit)
                t_divisor = kLimit - 1;
            ZVWholeDivisor t_made = ZVWholeDivisorMake(t_divisor);
            for (uint32_t t_sample = 0; t_sample < 30; t_sample++)
            {
                int64_t t_dividend = int64_t(t_random() % uint64_t(kLimit));
                if (t_sample < 10)
                {
                    // Just below, at and above the largest multiples in range, and of a random one.
                    int64_t t_top = (kLimit - 1) / t_divisor * t_divisor;
                    int64_t t_multiple = t_sample < 5 ? t_top : t_dividend / t_divisor * t_divisor;
                    // The offset runs from -2 to 2, so with a divisor of 7 and a multiple of 70
                    // the dividends are 68 to 72.
                    t_dividend = t_multiple + int64_t(t_sample % 5) - 2;
                    // A step below 0 or past the range falls back to the largest allowed dividend.
                    if (t_dividend < 0 || t_dividend >= kLimit)
                        t_dividend = kLimit - 1;
                }
                for (int64_t t_signed : {t_dividend, -t_dividend})
                {
                    int64_t t_remainder;
                    // The answer is ignored because the remainder is expected either way.
                    ZVWholeModBy(t_signed, t_made, t_remainder);
                    ASSERT_EQ(t_remainder, t_signed % t_divisor) << t_signed << " mod " << t_divisor;
                    int64_t t_quotient;
                    if (ZVWholeDivBy(t_signed, t_made, t_divisor, t_quotient))
                    {
                        ASSERT_EQ(t_quotient, t_signed / t_divisor) << t_signed << " div " << t_divisor;
                    }
                }
            }
        }
}

} // namespace

// The library's own floor, ceiling and nearest-even rounding give the maths library's values exactly,
// signed zeros, ties, huge values, infinities and NaN included.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

#include "graphics/exact_rounding.h"

namespace
{
// Compares the stored bytes because == would call 0.0 and -0.0 equal, which hides a lost sign, and
// would call a NaN unequal to itself. Two NaNs with different payloads still differ here, so
// callers must allow for NaN separately.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ExactRoundingTest, FloorCeilingAndNearestEvenMatchTheMathsLibraryBitForBit)
{
    // std::nearbyint follows the current rounding mode, so it is a reference for nearest-even only
    // in this mode; in another one the test stops here.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    const double kInf = std::numeric_limits<double>::infinity();
    // The ties tell nearest-even from rounding away from zero: 0.5 gives 0, 1.5 and 2.5 both give
    // 2. The ceiling of -0.25 must be -0.0. 2251799813685247.5 is half below 2^51, and from 2^52
    // upwards a double has no fraction left.
    const double t_values[] = {0.0,
                               -0.0,
                               0.25,
                               -0.25,
                               0.5,
                               -0.5,
                               1.5,
                               -1.5,
                               2.5,
                               -2.5,
                               0.999999999999,
                               -0.999999999999,
                               7.0,
                               -7.0,
                               1e-300,
                               -1e-300,
                               123456.75,
                               -98765.125,
                               2251799813685247.5,
                               -2251799813685247.5,
                               2251799813685248.0,
                               4503599627370497.0,
                               -4503599627370497.0,
                               1e300,
                               -1e300,
                               kInf,
                               -kInf,
                               std::numeric_limits<double>::quiet_NaN()};
    for (double v : t_values)
    {
        EXPECT_TRUE(SameBits(ZVGFloor(v), std::floor(v)) || (std::isnan(v) && std::isnan(ZVGFloor(v)))) << v;
        EXPECT_TRUE(SameBits(ZVGCeil(v), std::ceil(v)) || (std::isnan(v) && std::isnan(ZVGCeil(v)))) << v;
        EXPECT_TRUE(SameBits(ZVGNearbyInt(v), std::nearbyint(v)) || (std::isnan(v) && std::isnan(ZVGNearbyInt(v))))
            << v;
    }
    // Every quarter and 1/256 step over a span of pixels, as drawing meets them.
    for (int i = -4096; i <= 4096; i++)
        for (double v : {i / 4.0, i / 256.0, i * 256.0 + 0.5, i / 3.0})
        {
            // No input here is NaN, so the bits alone decide.
            ASSERT_TRUE(SameBits(ZVGFloor(v), std::floor(v))) << v;
            ASSERT_TRUE(SameBits(ZVGCeil(v), std::ceil(v))) << v;
            // i * 256.0 + 0.5 is a tie for each i, and must go to the even i * 256: -255.5 gives
            // -256.
            ASSERT_TRUE(SameBits(ZVGNearbyInt(v), std::nearbyint(v))) << v;
        }
}
} // namespace

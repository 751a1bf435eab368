// Floor, ceiling and round-to-nearest-even of doubles without a call into the maths library (which the
// baseline instruction set cannot inline): the same values, signed zeros included. Private to graphics/.
#pragma once

#include <cmath>
#include <cstdint>

// Past 2^51 every double is whole or the shortcuts do not hold; NaN and infinities fail the test too.
inline bool ZVGIsWithinShortcuts(double p_value)
{
    return std::fabs(p_value) < 2251799813685248.0;
}

[[gnu::always_inline]] inline double ZVGFloor(double p_value)
{
    if (!ZVGIsWithinShortcuts(p_value))
        return std::floor(p_value);
    double t = double(int64_t(p_value));
    if (t == p_value)
        return p_value;
    double r = t > p_value ? t - 1 : t;
    return r == 0 ? std::copysign(0.0, p_value) : r;
}

[[gnu::always_inline]] inline double ZVGCeil(double p_value)
{
    if (!ZVGIsWithinShortcuts(p_value))
        return std::ceil(p_value);
    double t = double(int64_t(p_value));
    if (t == p_value)
        return p_value;
    double r = t < p_value ? t + 1 : t;
    return r == 0 ? std::copysign(0.0, p_value) : r;
}

// Under the default rounding, which the library never changes: adding and taking away 1.5 * 2^52 leaves
// the nearest whole number, ties to even.
inline double ZVGNearbyInt(double p_value)
{
    if (!ZVGIsWithinShortcuts(p_value))
        return std::nearbyint(p_value);
    constexpr double kShift = 6755399441055744.0;
    double r = (p_value + kShift) - kShift;
    return r == 0 ? std::copysign(0.0, p_value) : r;
}

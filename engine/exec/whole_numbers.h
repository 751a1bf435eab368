// Arithmetic on whole numbers held as 64-bit integers, for the compiled loops' whole-number lane: each
// operation gives exactly the double the ready-number arithmetic would give, or answers false when it cannot
// be sure to (the double path then does the operation). Every operand is whole with a magnitude below 2^53,
// where a double holds each whole number exactly; a result must stay there too, and a zero result that would
// be a negative zero as a double (which an integer cannot hold) is left to the double path.
#pragma once

#include <cstdint>

// Magnitudes below it are exact as doubles.
constexpr int64_t kZVWholeLimit = int64_t(1) << 53;

[[gnu::always_inline]] inline bool ZVWholeInRange(int64_t p_value)
{
    return uint64_t(p_value) + uint64_t(kZVWholeLimit - 1) <= uint64_t(2 * (kZVWholeLimit - 1));
}

[[gnu::always_inline]] inline bool ZVWholePlus(int64_t p_left, int64_t p_right, int64_t &r_result)
{
    r_result = p_left + p_right;
    return ZVWholeInRange(r_result);
}

[[gnu::always_inline]] inline bool ZVWholeMinus(int64_t p_left, int64_t p_right, int64_t &r_result)
{
    r_result = p_left - p_right;
    return ZVWholeInRange(r_result);
}

// A zero product of operands of opposite signs is -0 as a double.
[[gnu::always_inline]] inline bool ZVWholeTimes(int64_t p_left, int64_t p_right, int64_t &r_result)
{
    return !__builtin_mul_overflow(p_left, p_right, &r_result) && ZVWholeInRange(r_result) &&
           (r_result != 0 || (p_left ^ p_right) >= 0);
}

// div as the truncated double quotient: below 2^52 the double quotient never rounds up to the next whole
// number, so its truncation is the integer one.
[[gnu::always_inline]] inline bool ZVWholeDiv(int64_t p_left, int64_t p_right, int64_t &r_result)
{
    constexpr int64_t kExactQuotient = int64_t(1) << 52;
    if (p_right == 0 || p_left <= -kExactQuotient || p_left >= kExactQuotient)
        return false;
    r_result = p_left / p_right;
    return r_result != 0 || (p_left ^ p_right) >= 0;
}

// mod with the dividend's sign, as the integer remainder of the ready-number arithmetic; a zero remainder of
// a negative dividend is -0 there.
[[gnu::always_inline]] inline bool ZVWholeMod(int64_t p_left, int64_t p_right, int64_t &r_result)
{
    if (p_right == 0)
        return false;
    r_result = p_left % p_right;
    return r_result != 0 || p_left >= 0;
}

// The remainder by a whole constant through a multiplier made once: for a divisor d with 2^(l-1) < d <= 2^l,
// the multiplier is m = ceil(2^(53+l) / d), so that m * d = 2^(53+l) + e with 0 <= e < d; for n below 2^53
// the error n * e / 2^(53+l) of m * n / 2^(53+l) against n / d is below 1 / d, and the floor of it is the
// true quotient. With n moved up by 11 bits the high half of the product is m * n / 2^53, so the quotient
// is that moved down by l: no division on a loop's dependency chain, but a multiply, a shift, a multiply
// and a subtract.
struct ZVWholeDivisor
{
    uint64_t magnitude = 1;
    uint64_t multiplier = uint64_t(1) << 53;
    uint32_t shift = 0;
};

// p_divisor is whole, not 0, and of a magnitude below 2^53.
inline ZVWholeDivisor ZVWholeDivisorMake(int64_t p_divisor)
{
    ZVWholeDivisor t_divisor;
    t_divisor.magnitude = uint64_t(p_divisor < 0 ? -p_divisor : p_divisor);
    uint32_t t_bits = 0;
    while ((uint64_t(1) << t_bits) < t_divisor.magnitude)
        t_bits++;
    t_divisor.shift = t_bits;
    unsigned __int128 t_power = static_cast<unsigned __int128>(1) << (53 + t_bits);
    t_divisor.multiplier = uint64_t((t_power + t_divisor.magnitude - 1) / t_divisor.magnitude);
    return t_divisor;
}

// ZVWholeMod by the divisor p_divisor was made from.
[[gnu::always_inline]] inline bool ZVWholeModBy(int64_t p_left, const ZVWholeDivisor &p_divisor, int64_t &r_result)
{
    uint64_t t_magnitude = p_left < 0 ? uint64_t(0) - uint64_t(p_left) : uint64_t(p_left);
    uint64_t t_high =
        uint64_t((static_cast<unsigned __int128>(t_magnitude << 11) * p_divisor.multiplier) >> 64);
    uint64_t t_quotient = t_high >> p_divisor.shift;
    int64_t t_remainder = int64_t(t_magnitude - t_quotient * p_divisor.magnitude);
    r_result = p_left < 0 ? -t_remainder : t_remainder;
    return t_remainder != 0 || p_left >= 0;
}

// ZVWholeDiv by the divisor p_divisor was made from (p_sign_of: that divisor, for the quotient's sign).
[[gnu::always_inline]] inline bool ZVWholeDivBy(int64_t p_left, const ZVWholeDivisor &p_divisor, int64_t p_sign_of,
                                                int64_t &r_result)
{
    constexpr uint64_t kExactQuotient = uint64_t(1) << 52;
    uint64_t t_magnitude = p_left < 0 ? uint64_t(0) - uint64_t(p_left) : uint64_t(p_left);
    if (t_magnitude >= kExactQuotient)
        return false;
    uint64_t t_high =
        uint64_t((static_cast<unsigned __int128>(t_magnitude << 11) * p_divisor.multiplier) >> 64);
    int64_t t_quotient = int64_t(t_high >> p_divisor.shift);
    bool t_negative = (p_left ^ p_sign_of) < 0;
    r_result = t_negative ? -t_quotient : t_quotient;
    return t_quotient != 0 || !t_negative;
}

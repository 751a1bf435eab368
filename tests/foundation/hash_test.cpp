// The hash functions: fixed values that every table of the engine relies on staying stable.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/hash.h"

namespace
{
// Products with K are meant to wrap modulo 2^32, which unsigned arithmetic guarantees.
constexpr uint32_t K = kZVHashMultiplier;

TEST(HashTest, IntegersHashByMagnitudeTimesTheMultiplier)
{
    EXPECT_EQ(ZVHashBool(true), 1u);
    EXPECT_EQ(ZVHashBool(false), 0u);
    EXPECT_EQ(ZVHashInteger(5), 5u * K);
    EXPECT_EQ(ZVHashInteger(-5), ZVHashInteger(5));
    EXPECT_EQ(ZVHashSize(-5), ZVHashInteger(5));
    // The most negative value has no positive counterpart and stays itself.
    EXPECT_EQ(ZVHashInteger(std::numeric_limits<int32_t>::min()), 0x80000000u * K);
    EXPECT_EQ(ZVHashUInteger(0xFFFFFFFFu), 0xFFFFFFFFu * K);
    EXPECT_EQ(ZVHashUSize(7), 7u * K);
    // A 64-bit value is hashed as the sum of its two halves, each times the multiplier: low half 2
    // and high half 3 give 5 * K.
    EXPECT_EQ(ZVHashUInt64(0x0000000300000002ull), 2u * K + 3u * K);
    EXPECT_EQ(ZVHashInt64(-0x0000000300000002ll), ZVHashUInt64(0x0000000300000002ull));
    EXPECT_EQ(ZVHashInt64(std::numeric_limits<int64_t>::min()), ZVHashUInt64(0x8000000000000000ull));
    // Never read or set; only its address matters.
    int t_object;
    EXPECT_EQ(ZVHashPointer(&t_object), uint32_t(reinterpret_cast<uintptr_t>(&t_object)) * K);
}

TEST(HashTest, DoublesFoldTheirRoundedValueAndMixTheFraction)
{
    struct Case
    {
        double value;
        uint32_t hash;
    };
    // The expected values fit a fraction scaled by 4294967295 and truncated, then added to the
    // rounded part times K. For 0.5 that is 0x7FFFFFFF + K. For 0.25 the fraction counts as -0.25,
    // giving -1073741823, which wraps to 0xC0000001. Signs don't matter: 2.0 and -2.0 both give 2
    // * K.
    const Case t_cases[] = {
        {2.0, 0x3C6EF362u},
        {-2.0, 0x3C6EF362u},
        {0.0, 0u},
        // Rounds up to 1; the fraction -0.5 below the rounded value gives 0x7FFFFFFF.
        {0.5, 0x7FFFFFFFu + K},
        // Rounds to 0; a negative fraction wraps modulo 2^32.
        {0.25, 0xC0000001u},
        // Integral values fold modulo 4294967295.
        {4294967295.0, 0u},
        {4294967296.0, K},
        {1e300, uint32_t(std::fmod(1e300, 4294967295.0)) * K},
    };
    for (const Case &t_case : t_cases)
        EXPECT_EQ(ZVHashDouble(t_case.value), t_case.hash) << t_case.value;
}

TEST(HashTest, NonFiniteDoublesHashToFixedValues)
{
    const double t_inf = std::numeric_limits<double>::infinity();
    const double t_nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN with a different payload. Tables need one hash for all NaNs, so the bits below the
    // exponent must not take part. The bits are moved with memcpy because reading a double through
    // an integer pointer would be undefined.
    uint64_t t_bits = 0x7FF8DEADBEEF0001ull;
    double t_other_nan;
    memcpy(&t_other_nan, &t_bits, sizeof(t_other_nan));

    EXPECT_EQ(ZVHashDouble(t_inf), kZVHashDoubleInfinity);
    EXPECT_EQ(ZVHashDouble(-t_inf), kZVHashDoubleInfinity);
    EXPECT_EQ(ZVHashDouble(t_nan), kZVHashDoubleNaN);
    EXPECT_EQ(ZVHashDouble(-t_nan), kZVHashDoubleNaN);
    EXPECT_EQ(ZVHashDouble(t_other_nan), kZVHashDoubleNaN);
    // The largest finite value still takes the arithmetic path.
    const double t_max = std::numeric_limits<double>::max();
    EXPECT_EQ(ZVHashDouble(t_max), uint32_t(std::fmod(t_max, 4294967295.0)) * K);
}

TEST(HashTest, BytesUseThePJWHashAndStreamInPieces)
{
    EXPECT_EQ(ZVHashBytes("", 0), 0u);
    // Each step shifts the hash left by 4 and adds the byte: 0x61, then 0x610 + 0x62 = 0x672, then
    // 0x6720 + 0x63 = 0x6783. The text is too short for the top bits to fold back.
    EXPECT_EQ(ZVHashBytes("abc", 3), 0x6783u);
    const char *t_text = "The quick brown fox jumps over the lazy dog";
    size_t t_length = strlen(t_text);
    EXPECT_EQ(ZVHashBytes(t_text, t_length), 0x04280C57u);
    EXPECT_EQ(ZVHashBytesStream(0, t_text, t_length), ZVHashBytes(t_text, t_length));
    // The splits include 0 and the full length, so an empty first or last piece must not change
    // the result.
    for (size_t t_split : {size_t(0), size_t(1), size_t(9), size_t(20), t_length})
    {
        // The hash so far is the only state carried between pieces, which is why it can simply be
        // passed back in.
        uint32_t t_head = ZVHashBytesStream(0, t_text, t_split);
        EXPECT_EQ(ZVHashBytesStream(t_head, t_text + t_split, t_length - t_split), ZVHashBytes(t_text, t_length))
            << t_split;
    }
}

TEST(HashTest, NativeAndUnicodeCharsHashAlike)
{
    const unichar_t t_units[] = {'a', 'b', 'c'};
    EXPECT_EQ(ZVHashChars(t_units, 3), 0xAE1E997Du);
    EXPECT_EQ(ZVHashNativeChars("abc", 3), 0xAE1E997Du);
    // A byte above 0x7F agrees with the code unit of the same value.
    const char_t t_native[] = {char_t(0xE9), 'x'};
    const unichar_t t_wide[] = {0x00E9, 'x'};
    EXPECT_EQ(ZVHashNativeChars(t_native, 2), ZVHashChars(t_wide, 2));
    // High bytes take part, low byte first.
    const unichar_t t_high[] = {0x20AC, 0x00E9};
    EXPECT_EQ(ZVHashChars(t_high, 2), 0x22E65A58u);
    // With no characters the result is the FNV starting value, not 0 as for ZVHashBytes.
    EXPECT_EQ(ZVHashChars(t_units, 0), 0x811C9DC5u);
}

TEST(HashTest, SpanFormsMatchThePointerForms)
{
    byte_t t_bytes[] = {1, 2, 3, 250, 251};
    const unichar_t t_units[] = {'Q', 0x263A};
    char_t t_native[] = {'q', 'v'};
    EXPECT_EQ(ZVHashBytes(ZVSpan<byte_t>{t_bytes, 5}), ZVHashBytes(t_bytes, 5));
    EXPECT_EQ(ZVHashBytes(ZVSpan<const byte_t>{t_bytes, 5}), ZVHashBytes(t_bytes, 5));
    // A start value other than 0 shows that the span form passes the running hash on.
    EXPECT_EQ(ZVHashBytesStream(77, ZVSpan<const byte_t>{t_bytes, 5}), ZVHashBytesStream(77, t_bytes, 5));
    EXPECT_EQ(ZVHashChars(ZVSpan<const unichar_t>{t_units, 2}), ZVHashChars(t_units, 2));
    EXPECT_EQ(ZVHashNativeChars(ZVSpan<char_t>{t_native, 2}), ZVHashNativeChars(t_native, 2));
}

TEST(HashTest, NumericHelpersClassifyDoubles)
{
    struct Case
    {
        double value;
        bool is_nan;
        bool is_finite;
    };
    // Covers both zeros and the smallest subnormal, which count as finite. A NaN is neither finite
    // nor infinite.
    const Case t_cases[] = {
        {0.0, false, true},
        {-0.0, false, true},
        {1.5, false, true},
        {std::numeric_limits<double>::denorm_min(), false, true},
        {std::numeric_limits<double>::infinity(), false, false},
        {-std::numeric_limits<double>::infinity(), false, false},
        {std::numeric_limits<double>::quiet_NaN(), true, false},
    };
    for (const Case &t_case : t_cases)
    {
        EXPECT_EQ(ZVU_is_nan(t_case.value), t_case.is_nan) << t_case.value;
        EXPECT_EQ(ZVU_is_finite(t_case.value), t_case.is_finite) << t_case.value;
    }
}
} // namespace

// The foundation's hash functions.
#include "foundation/hash.h"

#include <cmath>

namespace
{
constexpr uint32_t kZVFnvOffsetBasis = 0x811C9DC5u;
constexpr uint32_t kZVFnvPrime = 0x01000193u;
// The prime squared: a native byte is a code unit whose zero high byte changes nothing but the extra
// multiplication.
constexpr uint32_t kZVFnvPrimeSquared = 0x26027A69u;

uint32_t ZVHashPJW(uint32_t p_seed, const byte_t *p_bytes, size_t p_count)
{
    uint32_t h = p_seed;
    for (size_t i = 0; i < p_count; i++)
    {
        h = (h << 4) + p_bytes[i];
        uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}
} // namespace

uint32_t ZVHashBool(bool p_flag)
{
    return p_flag ? 1 : 0;
}

uint32_t ZVHashInteger(int32_t p_value)
{
    // Negation in unsigned arithmetic: the most negative value stays itself instead of overflowing.
    uint32_t t_value = static_cast<uint32_t>(p_value);
    if (p_value < 0)
        t_value = 0u - t_value;
    return t_value * kZVHashMultiplier;
}

uint32_t ZVHashSize(int32_t p_value)
{
    return ZVHashInteger(p_value);
}

uint32_t ZVHashUInteger(uint32_t p_value)
{
    return p_value * kZVHashMultiplier;
}

uint32_t ZVHashUSize(uint32_t p_value)
{
    return p_value * kZVHashMultiplier;
}

uint32_t ZVHashPointer(const void *p_pointer)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p_pointer)) * kZVHashMultiplier;
}

uint32_t ZVHashUInt64(uint64_t p_value)
{
    return static_cast<uint32_t>(p_value) * kZVHashMultiplier +
           static_cast<uint32_t>(p_value >> 32) * kZVHashMultiplier;
}

uint32_t ZVHashInt64(int64_t p_value)
{
    uint64_t t_value = static_cast<uint64_t>(p_value);
    if (p_value < 0)
        t_value = 0u - t_value;
    return ZVHashUInt64(t_value);
}

uint32_t ZVHashDouble(double p_value)
{
    if (std::isnan(p_value))
        return kZVHashDoubleNaN;
    double x = std::fabs(p_value);
    if (std::isinf(x))
        return kZVHashDoubleInfinity;
    double r = std::floor(x + 0.5);
    // fmod keeps a in [0, 4294967295), so the conversion is defined.
    uint32_t a = static_cast<uint32_t>(std::fmod(r, 4294967295.0));
    // r - x lies in (-0.5, 0.5], so the product fits in a signed 64-bit integer; its value modulo 2^32 is
    // the wrap of the negative results.
    uint32_t b = static_cast<uint32_t>(static_cast<int64_t>((r - x) * 4294967295.0));
    return b + a * kZVHashMultiplier;
}

uint32_t ZVHashBytes(const void *p_bytes, size_t p_count)
{
    return ZVHashPJW(0, static_cast<const byte_t *>(p_bytes), p_count);
}

uint32_t ZVHashBytesStream(uint32_t p_seed, const void *p_bytes, size_t p_count)
{
    return ZVHashPJW(p_seed, static_cast<const byte_t *>(p_bytes), p_count);
}

uint32_t ZVHashChars(const unichar_t *p_chars, size_t p_count)
{
    uint32_t h = kZVFnvOffsetBasis;
    for (size_t i = 0; i < p_count; i++)
    {
        uint32_t t_unit = p_chars[i];
        h = (h ^ (t_unit & 0xFFu)) * kZVFnvPrime;
        h = (h ^ (t_unit >> 8)) * kZVFnvPrime;
    }
    return h;
}

uint32_t ZVHashNativeChars(const char_t *p_chars, size_t p_count)
{
    uint32_t h = kZVFnvOffsetBasis;
    for (size_t i = 0; i < p_count; i++)
        h = (h ^ static_cast<byte_t>(p_chars[i])) * kZVFnvPrimeSquared;
    return h;
}

uint32_t ZVHashBytes(ZVSpan<const byte_t> p_bytes)
{
    return ZVHashBytes(p_bytes.data, p_bytes.size);
}

uint32_t ZVHashBytes(ZVSpan<byte_t> p_bytes)
{
    return ZVHashBytes(p_bytes.data, p_bytes.size);
}

uint32_t ZVHashBytesStream(uint32_t p_seed, ZVSpan<const byte_t> p_bytes)
{
    return ZVHashBytesStream(p_seed, p_bytes.data, p_bytes.size);
}

uint32_t ZVHashBytesStream(uint32_t p_seed, ZVSpan<byte_t> p_bytes)
{
    return ZVHashBytesStream(p_seed, p_bytes.data, p_bytes.size);
}

uint32_t ZVHashChars(ZVSpan<const unichar_t> p_chars)
{
    return ZVHashChars(p_chars.data, p_chars.size);
}

uint32_t ZVHashChars(ZVSpan<unichar_t> p_chars)
{
    return ZVHashChars(p_chars.data, p_chars.size);
}

uint32_t ZVHashNativeChars(ZVSpan<const char_t> p_chars)
{
    return ZVHashNativeChars(p_chars.data, p_chars.size);
}

uint32_t ZVHashNativeChars(ZVSpan<char_t> p_chars)
{
    return ZVHashNativeChars(p_chars.data, p_chars.size);
}

bool ZVU_is_nan(double p_value)
{
    return std::isnan(p_value);
}

bool ZVU_is_finite(double p_value)
{
    return std::isfinite(p_value);
}

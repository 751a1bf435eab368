// The hash functions of every foundation and engine hash table. Results are unsigned 32-bit, arithmetic
// modulo 2^32. They must stay stable: the native and UTF-16 character hashes agree so that a string hashes
// alike in either storage.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/value.h"

// The multiplier of the integer and pointer hashes (the golden ratio in 32 bits).
constexpr uint32_t kZVHashMultiplier = 0x9E3779B1u;

uint32_t ZVHashBool(bool p_flag);
uint32_t ZVHashInteger(int32_t p_value);
uint32_t ZVHashSize(int32_t p_value);
uint32_t ZVHashUInteger(uint32_t p_value);
uint32_t ZVHashUSize(uint32_t p_value);
uint32_t ZVHashPointer(const void *p_pointer);
uint32_t ZVHashUInt64(uint64_t p_value);
uint32_t ZVHashInt64(int64_t p_value);
// Non-finite doubles have no integral part to fold (converting one to an integer is undefined), so they take
// fixed hashes: every NaN one, both infinities the other.
constexpr uint32_t kZVHashDoubleNaN = 0x7FF80001u;
constexpr uint32_t kZVHashDoubleInfinity = 0x7FF00001u;
uint32_t ZVHashDouble(double p_value);

// PJW/ELF hash; the stream form continues from a previous result so that pieces hash like the whole.
uint32_t ZVHashBytes(const void *p_bytes, size_t p_count);
uint32_t ZVHashBytesStream(uint32_t p_seed, const void *p_bytes, size_t p_count);
// FNV-1a over UTF-16 code units, low byte first; no case folding.
uint32_t ZVHashChars(const unichar_t *p_chars, size_t p_count);
// The same hash for native text read as code units with a zero high byte.
uint32_t ZVHashNativeChars(const char_t *p_chars, size_t p_count);

uint32_t ZVHashBytes(ZVSpan<const byte_t> p_bytes);
uint32_t ZVHashBytes(ZVSpan<byte_t> p_bytes);
uint32_t ZVHashBytesStream(uint32_t p_seed, ZVSpan<const byte_t> p_bytes);
uint32_t ZVHashBytesStream(uint32_t p_seed, ZVSpan<byte_t> p_bytes);
uint32_t ZVHashChars(ZVSpan<const unichar_t> p_chars);
uint32_t ZVHashChars(ZVSpan<unichar_t> p_chars);
uint32_t ZVHashNativeChars(ZVSpan<const char_t> p_chars);
uint32_t ZVHashNativeChars(ZVSpan<char_t> p_chars);

// Small numeric helpers of the engine.
bool ZVU_is_nan(double p_value);
// True for zero, normal and subnormal values; false for infinities and NaN.
bool ZVU_is_finite(double p_value);

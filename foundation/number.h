// Numbers: immutable values holding either a signed 32-bit integer or a double, and remembering which.
//
// An integer and a real of the same value are equal values with the same hash, so that either may key a
// table. A NaN equals only a NaN of the very same bits: equality must stay an equivalence for the hashed
// tables that use it.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// Integers, alive between the foundation's initialise and finalise.
extern ZVNumberRef kZVZero;
extern ZVNumberRef kZVOne;
extern ZVNumberRef kZVMinusOne;

bool ZVNumberCreateWithInteger(int32_t p_value, ZVNumberRef &r_number);
// An integer up to 2147483647, else a real holding the unsigned value exactly.
bool ZVNumberCreateWithUnsignedInteger(uint32_t p_value, ZVNumberRef &r_number);
// Always a real, even of an integral value.
bool ZVNumberCreateWithReal(double p_value, ZVNumberRef &r_number);

bool ZVNumberIsInteger(ZVNumberRef p_number);
bool ZVNumberIsReal(ZVNumberRef p_number);

// A real is rounded to nearest, halves away from zero; a real whose rounded value lies outside the 32-bit
// range, or a NaN, gives -2147483648.
int32_t ZVNumberFetchAsInteger(ZVNumberRef p_number);
// Negative values and NaN give 0; a real is rounded half up and clamped to 4294967295.
uint32_t ZVNumberFetchAsUnsignedInteger(ZVNumberRef p_number);
double ZVNumberFetchAsReal(ZVNumberRef p_number);
// An integer, or a real with no fractional part that fits 32 bits; otherwise false with no error pending.
bool ZVNumberStrictFetchAsIndex(ZVNumberRef p_number, int32_t &r_index);

// Negative, zero or positive as the left is below, equal to or above the right. Two integers compare
// exactly, other pairs as doubles; a NaN compares as 0 against anything (it is unordered).
int32_t ZVNumberCompareTo(ZVNumberRef p_left, ZVNumberRef p_right);
bool ZVNumberIsEqualTo(ZVNumberRef p_left, ZVNumberRef p_right);
uint32_t ZVNumberHash(ZVNumberRef p_number);

// The numeric-text parser of the foundation. Every form but ParseInteger accepts "0x" hexadecimal
// integers; text that is no number gives false with no error pending, and only a work buffer that cannot
// be had leaves the out-of-memory error. Leading white space is allowed, trailing white space is not.
// The whole string must be a number.
bool ZVNumberParse(ZVStringRef p_string, ZVNumberRef &r_number);
// The whole string must be a decimal integer that fits 32 bits.
bool ZVNumberParseInteger(ZVStringRef p_string, ZVNumberRef &r_number);
// The characters from offset for length (both clamped to the string) must form a number.
bool ZVNumberParseOffset(ZVStringRef p_string, uint32_t p_offset, uint32_t p_length, ZVNumberRef &r_number);
// The longest number that starts at offset (clamped); r_consumed counts the characters it used.
bool ZVNumberParseOffsetPartial(ZVStringRef p_string, uint32_t p_offset, uint32_t &r_consumed,
                                ZVNumberRef &r_number);
// The whole run of UTF-16 units must be a number.
bool ZVNumberParseUnicodeChars(const unichar_t *p_chars, uint32_t p_count, ZVNumberRef &r_number);
// The whole run of native characters must be a number.
bool ZVNumberParseNativeChars(const char_t *p_chars, uint32_t p_count, ZVNumberRef &r_number);

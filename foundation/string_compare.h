// String comparison and search. Every call takes an explicit comparison option (string.h); none of them
// fails or leaves an error pending: "not equal", "not found" and 0 are answers. Ranges are clipped to the
// string and offsets are code units; indirect strings are read through the string they refer to.
#pragma once

#include "foundation/string.h"
#include "foundation/value.h"

// The native case tables, indexed by byte: the fold (lower) table, its inverse, and the 120 bytes that have
// a partner in them (0xDF, 0xB5 and 0x83 have none). Native text is taken to be in NFC already.
extern const byte_t kZVNativeLowerTable[256];
extern const byte_t kZVNativeUpperTable[256];
bool ZVNativeIsCased(byte_t p_byte);

// ---- Equality.

// True for one string; false when exactly one is empty; otherwise the comparison under the option.
bool ZVStringIsEqualTo(ZVStringRef p_left, ZVStringRef p_right, ZVStringOptions p_options);
bool ZVStringIsEqualToNativeChars(ZVStringRef p_string, const char_t *p_chars, uint32_t p_count,
                                  ZVStringOptions p_options);
bool ZVStringIsEqualToCString(ZVStringRef p_string, const char *p_cstring, ZVStringOptions p_options);
bool ZVStringSubstringIsEqualTo(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_other,
                                ZVStringOptions p_options);
bool ZVStringSubstringIsEqualToSubstring(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_other,
                                         ZVRange p_other_range, ZVStringOptions p_options);
bool ZVStringSubstringIsEqualToNativeChars(ZVStringRef p_string, ZVRange p_range, const char_t *p_chars,
                                           uint32_t p_count, ZVStringOptions p_options);
bool ZVStringSubstringIsEqualToCString(ZVStringRef p_string, ZVRange p_range, const char *p_cstring,
                                       ZVStringOptions p_options);
// True only when the string's text can be shown, from its cached facts (computed here when missing), to
// differ under the option from every native text. Never true for a native string.
bool ZVStringCantBeEqualToNative(ZVStringRef p_string, ZVStringOptions p_options);

// ---- Order: negative, 0 or positive as the left sorts before, with or after the right.
int32_t ZVStringCompareTo(ZVStringRef p_left, ZVStringRef p_right, ZVStringOptions p_options);

// ---- Prefixes and suffixes. Matched lengths are in units of the first string; the out pointer may be null.
bool ZVStringBeginsWith(ZVStringRef p_string, ZVStringRef p_prefix, ZVStringOptions p_options,
                        uint32_t *r_matched_length = nullptr);
bool ZVStringBeginsWithCString(ZVStringRef p_string, const char *p_prefix, ZVStringOptions p_options);
bool ZVStringEndsWith(ZVStringRef p_string, ZVStringRef p_suffix, ZVStringOptions p_options,
                      uint32_t *r_matched_length = nullptr);
bool ZVStringEndsWithCString(ZVStringRef p_string, const char *p_suffix, ZVStringOptions p_options);
// The number of units at the start (end) of the range that match the start (end) of the other string;
// true when all of the other string was matched.
bool ZVStringSharedPrefix(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_other, ZVStringOptions p_options,
                          uint32_t &r_length);
bool ZVStringSharedSuffix(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_other, ZVStringOptions p_options,
                          uint32_t &r_length);

// ---- Containment and offsets. A null or empty needle is never found.
bool ZVStringContains(ZVStringRef p_string, ZVStringRef p_needle, ZVStringOptions p_options);
bool ZVStringSubstringContains(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_needle,
                               ZVStringOptions p_options);
// The first occurrence starting at or after p_after.
bool ZVStringFirstIndexOf(ZVStringRef p_string, ZVStringRef p_needle, uint32_t p_after, ZVStringOptions p_options,
                          uint32_t &r_offset);
bool ZVStringFirstIndexOfStringInRange(ZVStringRef p_string, ZVStringRef p_needle, ZVRange p_range,
                                       ZVStringOptions p_options, uint32_t &r_offset);
// The last occurrence lying wholly in [0, p_before).
bool ZVStringLastIndexOf(ZVStringRef p_string, ZVStringRef p_needle, uint32_t p_before, ZVStringOptions p_options,
                         uint32_t &r_offset);
bool ZVStringLastIndexOfStringInRange(ZVStringRef p_string, ZVStringRef p_needle, ZVRange p_range,
                                      ZVStringOptions p_options, uint32_t &r_offset);
bool ZVStringFirstIndexOfChar(ZVStringRef p_string, codepoint_t p_codepoint, uint32_t p_after,
                              ZVStringOptions p_options, uint32_t &r_offset);
bool ZVStringFirstIndexOfCharInRange(ZVStringRef p_string, codepoint_t p_codepoint, ZVRange p_range,
                                     ZVStringOptions p_options, uint32_t &r_offset);
bool ZVStringLastIndexOfChar(ZVStringRef p_string, codepoint_t p_codepoint, uint32_t p_before,
                             ZVStringOptions p_options, uint32_t &r_offset);
// The first occurrence as a range of the string; its length can differ from the needle's under options 1
// and 3.
bool ZVStringFind(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_needle, ZVStringOptions p_options,
                  ZVRange &r_found);
// Non-overlapping occurrences in the range, which must lie within the string (it is not clipped).
uint32_t ZVStringCount(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_needle, ZVStringOptions p_options);
uint32_t ZVStringCountChar(ZVStringRef p_string, ZVRange p_range, codepoint_t p_codepoint,
                           ZVStringOptions p_options);
// Whether the range matches the wildcard pattern ("*", "?", "[set]").
bool ZVStringWildcardMatch(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_pattern,
                           ZVStringOptions p_options);

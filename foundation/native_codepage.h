// Transcoding routines shared by the foundation: the native code page (Windows-1252, with the five bytes
// it leaves undefined standing for the C1 controls of the same value) and UTF-8. Plain buffers, no values.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// The unit of one native byte.
unichar_t ZVUnicodeMapFromNative(char_t p_byte);
// The native byte of a unit; false when the unit has no native form.
bool ZVUnicodeMapToNative(unichar_t p_unit, char_t &r_byte);

// Maps a run of native bytes to units (the output holds p_count units).
void ZVUnicodeMapFromNativeChars(const char_t *p_chars, uint32_t p_count, unichar_t *r_units);
// Maps a run of units to native bytes, writing p_replacement for each unit without a native form; true when
// any unit was replaced.
bool ZVUnicodeMapToNativeChars(const unichar_t *p_units, uint32_t p_count, char_t p_replacement,
                               char_t *r_chars);
// True when every unit of the run has a native form.
bool ZVUnicodeCharsAreNative(const unichar_t *p_units, uint32_t p_count);

// The native byte's codepoint after simple case folding: the native case pairs, plus the micro sign, whose
// fold (U+03BC) lies outside the code page. Caseless hashing of native text uses this so that it agrees
// with the caseless hash of the same text in UTF-16.
unichar_t ZVUnicodeFoldNative(char_t p_byte);

// UTF-16 to UTF-8. A valid surrogate pair gives one 4-byte sequence; any other unit (lone surrogates too)
// the 1-3 byte sequence of its value. With a null output only counts. With an output, stops before the
// first sequence that does not fit whole in p_limit bytes. Returns the number of bytes (that would be)
// written; r_consumed, when given, receives the number of units used.
uint32_t ZVUnicodeConvertUTF16ToUTF8(const unichar_t *p_units, uint32_t p_count, char *r_bytes,
                                     uint32_t p_limit, uint32_t *r_consumed = nullptr);
// UTF-8 to UTF-16. A lead byte with the right number of continuation bytes inside the input gives one
// codepoint (a surrogate pair above 0xFFFF); overlong forms and surrogate values are not rejected; any
// other byte is skipped. With a null output only counts; with an output, stops before the first unit or
// pair that does not fit in p_limit units. Returns the number of units (that would be) written.
uint32_t ZVUnicodeConvertUTF8ToUTF16(const char *p_bytes, uint32_t p_count, unichar_t *r_units,
                                     uint32_t p_limit);

// The typed value encoding shared by stack files, property arrays and arrayEncode: one tag byte, then the
// payload. Integers are big-endian; the real is an IEEE double in little-endian byte order.
//
//   0 null | 1 false | 2 true | 3 integer (i32) | 4 real (8 bytes LE) | 5 empty name | 6 name (length,
//   UTF-8) | 7 empty string | 8 string (length, UTF-8) | 9 empty data | 10 data (u32 count, bytes) |
//   11 empty array | 12 sequence (u32 N, N values for keys 1..N) | 13 keyed array (u32 count, then per
//   element its key as tag 6's payload and its value) | 14 empty proper list | 15 proper list (u32 length,
//   the elements)
//
// Lengths of tags 6 and 8 are the variable-width form (object_stream.h). String, name, data and key bytes
// pass through the stack cipher while a stack key is set (record_cipher.h).
//
// The reader is meant for outside input: each count of tags 10, 12, 13 and 15 is checked against the bytes
// the stream still holds (every element takes at least one byte) before anything is allocated for it, and
// nesting deeper than kZVIOValueMaxDepth fails.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "foundation/value.h"

// The primitives typed values are read and written with, for the callers that mix the two.
#include "engine/objects/object_stream.h"

enum ZVTypedValueTag : uint8_t
{
    kZVTypedValueTagNull = 0,
    kZVTypedValueTagFalse = 1,
    kZVTypedValueTagTrue = 2,
    kZVTypedValueTagInteger = 3,
    kZVTypedValueTagReal = 4,
    kZVTypedValueTagEmptyName = 5,
    kZVTypedValueTagName = 6,
    kZVTypedValueTagEmptyString = 7,
    kZVTypedValueTagString = 8,
    kZVTypedValueTagEmptyData = 9,
    kZVTypedValueTagData = 10,
    kZVTypedValueTagEmptyArray = 11,
    kZVTypedValueTagSequence = 12,
    kZVTypedValueTagArray = 13,
    kZVTypedValueTagEmptyProperList = 14,
    kZVTypedValueTagProperList = 15,
};

// Nesting of arrays and lists deeper than this fails the read (and the write), so that a hostile file
// cannot exhaust the machine stack.
constexpr uint32_t kZVIOValueMaxDepth = 64;

// Writes the value. A value of a kind the encoding lacks (string list, set, record, handler, type info,
// error, custom or foreign value), anywhere inside it, fails with status 2 and nothing written.
ZVIOStatus ZVIOWriteValue(ZVStreamRef p_stream, ZVValueRef p_value);
// While set, ZVIOWriteValue checks a value as it writes it instead of walking it once more first: the same
// bytes, but a failure leaves part of the value written. For a writer that gives up all it wrote when any
// part fails, as the stack file writer does (a failed save abandons its file). Keyed arrays' keys met again
// at the same place are then put as they were put before, the keys kept until the setting next changes.
// Answers the setting before.
bool ZVIOSetValuesCheckedAsWritten(bool p_flag);
// A new value owned by the caller; untouched on failure (whatever was built is released).
ZVIOStatus ZVIOReadValue(ZVStreamRef p_stream, ZVValueRef &r_value);
// As ZVIOReadValue, for a caller that keeps what it reads as an array of its own to change: a keyed array
// at the top comes back mutable, as it was built, instead of being made immutable only to be made mutable
// again. Any other value comes back as ZVIOReadValue gives it.
ZVIOStatus ZVIOReadValueKeepingArrayMutable(ZVStreamRef p_stream, ZVValueRef &r_value);
// A value that must be an array, as a mutable array of the caller's (a keyed array as it was built, any
// other a mutable copy); any other value fails, released. The form an object's property set is read in.
ZVIOStatus ZVIOReadArrayKeepingMutable(ZVStreamRef p_stream, ZVArrayRef &r_array);
// The most entries a keyed array has for ZVIOReadShortArrayEntriesKeepingMutable to read.
constexpr uint32_t kZVIOShortArrayMostEntries = 32;
// The p_count entries (at most kZVIOShortArrayMostEntries) of a keyed array at the top whose tag and count
// have been taken, as ZVIOReadArrayKeepingMutable reads them: for a reader that has told the tag and count
// where they lie together with the bytes before them. With p_texts_tried, the caller has found that
// ZVIOReadKeyedTextArrayAtPlaces does not read them, and that is not asked again.
ZVIOStatus ZVIOReadShortArrayEntriesKeepingMutable(ZVStreamRef p_stream, uint32_t p_count, ZVArrayRef &r_array,
                                                   bool p_texts_tried = false);

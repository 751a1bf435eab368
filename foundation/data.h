// Data values: immutable or mutable byte strings.
//
// A mutable data value grows by doubling (in whole MiB past 8 MiB), shrinks when it falls below half full,
// and shares its bytes with an immutable copy until its next change.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// No bytes. Alive between the foundation's initialise and finalise.
extern ZVDataRef kZVEmptyData;

// Creating (the caller owns the result).
// A copy of the bytes; a count of 0 or null bytes give kZVEmptyData.
bool ZVDataCreateWithBytes(const byte_t *p_bytes, uint32_t p_count, ZVDataRef &r_data);
// Takes over a block from the foundation allocator; when the value cannot be made the block is not freed.
bool ZVDataCreateWithBytesAndRelease(byte_t *p_bytes, uint32_t p_count, ZVDataRef &r_data);
// The bytes of the first value followed by those of the second.
bool ZVDataCreateWithData(ZVDataRef &r_data, ZVDataRef p_first, ZVDataRef p_second);
// The native (Windows-1252) form of the string, one byte per character; characters without one become "?".
bool ZVDataConvertStringToData(ZVStringRef p_string, ZVDataRef &r_data);
// A mutable value of the given length whose bytes are left for the caller to fill.
bool ZVDataCreateMutable(uint32_t p_length, ZVDataRef &r_data);

bool ZVDataCopy(ZVDataRef p_data, ZVDataRef &r_copy);
bool ZVDataCopyAndRelease(ZVDataRef p_data, ZVDataRef &r_copy);
bool ZVDataMutableCopy(ZVDataRef p_data, ZVDataRef &r_copy);
bool ZVDataMutableCopyAndRelease(ZVDataRef p_data, ZVDataRef &r_copy);

// The bytes from start for count, both clamped; one byte gives a shared one-byte value.
bool ZVDataCopyRange(ZVDataRef p_data, uint32_t p_start, uint32_t p_count, ZVDataRef &r_data);
bool ZVDataCopyRangeAndRelease(ZVDataRef p_data, uint32_t p_start, uint32_t p_count, ZVDataRef &r_data);

// Reading; none can fail.
bool ZVDataIsEmpty(ZVDataRef p_data);
uint32_t ZVDataGetLength(ZVDataRef p_data);
// Null for a value with no bytes. The pointer is valid until the value changes.
byte_t *ZVDataGetBytePtr(ZVDataRef p_data);
bool ZVDataIsMutable(ZVDataRef p_data);
// The caller keeps the index below the length.
byte_t ZVDataGetByteAtIndex(ZVDataRef p_data, uint32_t p_index);
bool ZVDataIsEqualTo(ZVDataRef p_left, ZVDataRef p_right);
// Unsigned bytes over the shorter length decide (-1 or 1); then the difference of the lengths.
int32_t ZVDataCompareTo(ZVDataRef p_left, ZVDataRef p_right);
// Byte-exact; an empty part is in every value.
bool ZVDataContains(ZVDataRef p_data, ZVDataRef p_part);
bool ZVDataBeginsWith(ZVDataRef p_data, ZVDataRef p_part);
bool ZVDataEndsWith(ZVDataRef p_data, ZVDataRef p_part);
// The first (last) place inside the clamped range where part lies wholly inside it, counted from the range
// start. False with no error when part is empty, longer than the range, or absent.
bool ZVDataFirstIndexOf(ZVDataRef p_data, ZVDataRef p_part, uint32_t p_start, uint32_t p_count,
                        uint32_t &r_offset);
bool ZVDataLastIndexOf(ZVDataRef p_data, ZVDataRef p_part, uint32_t p_start, uint32_t p_count,
                       uint32_t &r_offset);

// Changing. The value must be mutable (false with no error pending otherwise); each call fails only when
// memory runs out, leaving the value as it was. The other value may be the changed value itself, and the
// bytes may point into its own block.
bool ZVDataAppend(ZVDataRef p_data, ZVDataRef p_other);
bool ZVDataAppendBytes(ZVDataRef p_data, const byte_t *p_bytes, uint32_t p_count);
bool ZVDataAppendByte(ZVDataRef p_data, byte_t p_byte);
bool ZVDataPrepend(ZVDataRef p_data, ZVDataRef p_other);
bool ZVDataPrependBytes(ZVDataRef p_data, const byte_t *p_bytes, uint32_t p_count);
bool ZVDataPrependByte(ZVDataRef p_data, byte_t p_byte);
// The caller keeps the index at most the length.
bool ZVDataInsert(ZVDataRef p_data, uint32_t p_index, ZVDataRef p_other);
bool ZVDataInsertBytes(ZVDataRef p_data, uint32_t p_index, const byte_t *p_bytes, uint32_t p_count);
// The clamped range is cut out or replaced.
bool ZVDataRemove(ZVDataRef p_data, uint32_t p_start, uint32_t p_count);
bool ZVDataReplace(ZVDataRef p_data, uint32_t p_start, uint32_t p_count, ZVDataRef p_other);
bool ZVDataReplaceBytes(ZVDataRef p_data, uint32_t p_start, uint32_t p_count, const byte_t *p_bytes,
                        uint32_t p_byte_count);
// Appends count copies of the byte.
bool ZVDataPad(ZVDataRef p_data, byte_t p_byte, uint32_t p_count);
bool ZVDataReverse(ZVDataRef p_data);

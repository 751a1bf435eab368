// Streams: byte streams whose behaviour comes from a table of callbacks supplied by their maker, the two
// memory streams, big-endian readers and writers of integers and doubles, and the readers of the stream
// value encoding (a small tagged form of null, booleans, integers, strings, names, index sets and arrays).
//
// Integers in streams are big-endian everywhere, except the limbs of an encoded index set, which are stored
// least significant byte first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/value.h"

// The operations of one kind of stream, in this order. Any may be null: the stream then lacks that
// capability, and the calls that need it answer false with no error pending. Tables are static data; a
// stream points at its table and never owns it.
struct ZVStreamCallbacks
{
    // Frees the maker's resources (the extra bytes themselves go with the stream).
    void (*destroy)(ZVStreamRef p_stream);
    bool (*is_finished)(ZVStreamRef p_stream, bool &r_finished);
    bool (*get_available_for_read)(ZVStreamRef p_stream, size_t &r_count);
    // Delivers exactly count bytes or fails.
    bool (*read)(ZVStreamRef p_stream, void *r_buffer, size_t p_count);
    bool (*get_available_for_write)(ZVStreamRef p_stream, size_t &r_count);
    bool (*write)(ZVStreamRef p_stream, const void *p_buffer, size_t p_count);
    bool (*skip)(ZVStreamRef p_stream, size_t p_count);
    bool (*mark)(ZVStreamRef p_stream);
    // Returns to the mark.
    bool (*reset)(ZVStreamRef p_stream);
    bool (*tell)(ZVStreamRef p_stream, uint64_t &r_position);
    bool (*seek)(ZVStreamRef p_stream, uint64_t p_position);
};

// The registered custom type "quorvane.lang.Stream" (a named type info). Alive between the foundation's
// initialise and finalise.
extern ZVTypeInfoRef kZVStreamTypeInfo;
extern "C" ZVTypeInfoRef ZVStreamTypeInfo();

// A new stream with room for extra size zero-filled bytes after its callbacks pointer. Streams are never
// interned, copy to themselves and are equal only to themselves.
bool ZVStreamCreate(const ZVStreamCallbacks *p_callbacks, size_t p_extra_size, ZVStreamRef &r_stream);
const ZVStreamCallbacks *ZVStreamGetCallbacks(ZVStreamRef p_stream);
// The maker's bytes, aligned for pointers and 64-bit scalars.
void *ZVStreamGetExtraBytesPtr(ZVStreamRef p_stream);

// Reads the block, which the caller keeps alive and unchanged for as long as the stream lives. Readable,
// skippable, markable and seekable; not writable.
bool ZVMemoryInputStreamCreate(const void *p_bytes, size_t p_length, ZVStreamRef &r_stream);
// Collects what is written; only writable.
bool ZVMemoryOutputStreamCreate(ZVStreamRef &r_stream);
// Hands the collected bytes to the caller in a block of exactly their length (freed with
// ZVMemoryDeallocate; null when the length is 0) and leaves the stream empty.
bool ZVMemoryOutputStreamFinish(ZVStreamRef p_stream, void *&r_buffer, size_t &r_length);

bool ZVStreamIsReadable(ZVStreamRef p_stream);
bool ZVStreamIsWritable(ZVStreamRef p_stream);
bool ZVStreamIsMarkable(ZVStreamRef p_stream);
bool ZVStreamIsSeekable(ZVStreamRef p_stream);

// Each calls its operation, or answers false with no error when the stream lacks it.
bool ZVStreamIsFinished(ZVStreamRef p_stream, bool &r_finished);
bool ZVStreamGetAvailableForRead(ZVStreamRef p_stream, size_t &r_count);
bool ZVStreamRead(ZVStreamRef p_stream, void *r_buffer, size_t p_count);
bool ZVStreamGetAvailableForWrite(ZVStreamRef p_stream, size_t &r_count);
bool ZVStreamWrite(ZVStreamRef p_stream, const void *p_buffer, size_t p_count);
bool ZVStreamMark(ZVStreamRef p_stream);
bool ZVStreamReset(ZVStreamRef p_stream);
bool ZVStreamTell(ZVStreamRef p_stream, uint64_t &r_position);
bool ZVStreamSeek(ZVStreamRef p_stream, uint64_t p_position);
// The skip operation; without one, a seek to the told position plus count; otherwise false.
bool ZVStreamSkip(ZVStreamRef p_stream, size_t p_count);

// Fixed-width integers and doubles, most significant byte first. A reader that fails leaves its result
// untouched.
bool ZVStreamReadUInt8(ZVStreamRef p_stream, uint8_t &r_value);
bool ZVStreamReadUInt16(ZVStreamRef p_stream, uint16_t &r_value);
bool ZVStreamReadUInt32(ZVStreamRef p_stream, uint32_t &r_value);
bool ZVStreamReadUInt64(ZVStreamRef p_stream, uint64_t &r_value);
bool ZVStreamReadInt8(ZVStreamRef p_stream, int8_t &r_value);
bool ZVStreamReadInt16(ZVStreamRef p_stream, int16_t &r_value);
bool ZVStreamReadInt32(ZVStreamRef p_stream, int32_t &r_value);
bool ZVStreamReadInt64(ZVStreamRef p_stream, int64_t &r_value);
bool ZVStreamReadDouble(ZVStreamRef p_stream, double &r_value);
bool ZVStreamWriteUInt8(ZVStreamRef p_stream, uint8_t p_value);
bool ZVStreamWriteUInt16(ZVStreamRef p_stream, uint16_t p_value);
bool ZVStreamWriteUInt32(ZVStreamRef p_stream, uint32_t p_value);
bool ZVStreamWriteUInt64(ZVStreamRef p_stream, uint64_t p_value);
bool ZVStreamWriteInt8(ZVStreamRef p_stream, int8_t p_value);
bool ZVStreamWriteInt16(ZVStreamRef p_stream, int16_t p_value);
bool ZVStreamWriteInt32(ZVStreamRef p_stream, int32_t p_value);
bool ZVStreamWriteInt64(ZVStreamRef p_stream, int64_t p_value);
bool ZVStreamWriteDouble(ZVStreamRef p_stream, double p_value);

// The stream value encoding (results belong to the caller):
//   boolean  1 byte, 0 false and anything else true
//   number   tag byte 0 then a signed 32-bit integer, or any other tag then a double
//   string   unsigned 32-bit byte count, then that many native (Windows-1252) characters
//   name     a string, made into a name
//   set      unsigned 32-bit limb count, then the limbs, each least significant byte first
//   array    unsigned 32-bit entry count, then per entry a name (kept exactly) and a tagged value; the
//            result is immutable and a repeated key replaces the earlier value
//   value    tag byte: 0 null, 1 true, 2 false, 3 signed 32-bit integer, 4 string, 5 name, 6 set
// A stream that ends early, or an unknown tag, fails with no error pending (only a failed allocation leaves
// one) and releases whatever was built. There are no writers: the form is only ever read.
bool ZVStreamReadBoolean(ZVStreamRef p_stream, ZVBooleanRef &r_boolean);
bool ZVStreamReadNumber(ZVStreamRef p_stream, ZVNumberRef &r_number);
bool ZVStreamReadString(ZVStreamRef p_stream, ZVStringRef &r_string);
bool ZVStreamReadName(ZVStreamRef p_stream, ZVNameRef &r_name);
bool ZVStreamReadSet(ZVStreamRef p_stream, ZVSetRef &r_set);
bool ZVStreamReadArray(ZVStreamRef p_stream, ZVArrayRef &r_array);
bool ZVStreamReadValue(ZVStreamRef p_stream, ZVValueRef &r_value);

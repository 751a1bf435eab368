// The pickle: a table-driven serialiser of plain records (structures of fixed layout, not foundation values)
// over a byte stream. The stream holds only the fields' contents in the descriptor's row order: no names,
// kinds, lengths or version, so reader and writer must use the same descriptor. Compiled module files are a
// pickled module record behind a 4-byte header.
//
// Stream forms:
//   varint       an unsigned 32-bit integer in 7-bit groups, lowest first, the top bit set on every byte but
//                the last; 1 to 5 bytes
//   string       varint byte count, then that many bytes of UTF-8
//   value        a ZVPickleValueTag byte and its payload
//   type info    a ZVPickleTypeTag byte and its body
// Reading refuses what no writer produces: a varint of more than five bytes or beyond 32 bits, a count whose
// block would pass 32 bits or that the remaining bytes cannot hold, unknown tags and nesting deeper than
// kZVPickleMaxDepth. Every refusal, a truncated stream included, leaves an error pending.
#pragma once

#include <cstdint>

#include "foundation/stream.h"
#include "foundation/value.h"

enum ZVPickleFieldKind : uint32_t
{
    // Ends the rows.
    kZVPickleFieldKindNone = 0,
    // uint8_t, stored as it is.
    kZVPickleFieldKindByte = 1,
    // uint32_t, varint.
    kZVPickleFieldKindUInt32 = 2,
    // uint32_t, varint; the auxiliary word holds the number of values (neither checked nor stored).
    kZVPickleFieldKindEnum = 3,
    // Owned ZVValueRef, value form.
    kZVPickleFieldKindValueRef = 4,
    // Owned ZVStringRef, string form.
    kZVPickleFieldKindStringRef = 5,
    // Owned ZVNameRef, string form of its string.
    kZVPickleFieldKindNameRef = 6,
    // Owned ZVTypeInfoRef, type-info form.
    kZVPickleFieldKindTypeInfoRef = 7,
    // The array kinds: a pointer at the field offset and its uint32_t element count at the count offset;
    // varint count, then the elements.
    // Bytes, stored as they are.
    kZVPickleFieldKindBytes = 8,
    // uint32_t elements, one varint each.
    kZVPickleFieldKindUInt32Array = 9,
    // Owned ZVValueRef elements.
    kZVPickleFieldKindValueRefArray = 10,
    // Owned ZVNameRef elements.
    kZVPickleFieldKindNameRefArray = 11,
    // Owned ZVTypeInfoRef elements.
    kZVPickleFieldKindTypeInfoRefArray = 12,
    // Records of the auxiliary descriptor laid end to end.
    kZVPickleFieldKindRecordArray = 13,
    // Pointers to records of several types told apart by a tag (the auxiliary variant descriptor); each
    // element is a varint tag, then the record by that tag's descriptor.
    kZVPickleFieldKindVariantArray = 14,
    // Rows of a kind above this carry nothing: reading, writing and release skip them.
    kZVPickleFieldKindLast = kZVPickleFieldKindVariantArray,
};

enum ZVPickleValueTag : uint8_t
{
    kZVPickleValueTagNull = 0,
    kZVPickleValueTagTrue = 1,
    kZVPickleValueTagFalse = 2,
    kZVPickleValueTagIntegerZero = 3,
    kZVPickleValueTagIntegerOne = 4,
    kZVPickleValueTagIntegerMinusOne = 5,
    // Varint of the value.
    kZVPickleValueTagIntegerPositive = 6,
    // Varint of the magnitude.
    kZVPickleValueTagIntegerNegative = 7,
    kZVPickleValueTagRealZero = 8,
    kZVPickleValueTagRealOne = 9,
    kZVPickleValueTagRealMinusOne = 10,
    // The 8 bytes of the binary64, most significant first.
    kZVPickleValueTagReal = 11,
    kZVPickleValueTagName = 12,
    kZVPickleValueTagString = 13,
    // Varint byte count, then the bytes.
    kZVPickleValueTagData = 14,
    // Varint entry count, then per entry the key's string form and the element's value form.
    kZVPickleValueTagArray = 15,
    // Varint element count, then each element, first to last.
    kZVPickleValueTagProperList = 16,
    // Tags 17 to 31 are type infos (ZVPickleTypeTag).
    kZVPickleValueTagLast = 31,
};

enum ZVPickleTypeTag : uint8_t
{
    // The alias name's string form, then the target.
    kZVPickleTypeTagAlias = 17,
    // The name's string form; read back unbound when the name is not bound yet.
    kZVPickleTypeTagNamed = 18,
    // The base.
    kZVPickleTypeTagOptional = 19,
    kZVPickleTypeTagAny = 20,
    kZVPickleTypeTagNull = 21,
    kZVPickleTypeTagBoolean = 22,
    kZVPickleTypeTagNumber = 23,
    kZVPickleTypeTagName = 24,
    kZVPickleTypeTagString = 25,
    kZVPickleTypeTagData = 26,
    kZVPickleTypeTagArray = 27,
    kZVPickleTypeTagProperList = 28,
    // The tag alone; read back as nothing.
    kZVPickleTypeTagRecord = 29,
    // Varint parameter count; per parameter a mode byte and its type; then the return type.
    kZVPickleTypeTagHandler = 30,
    // The tag alone; read back as nothing.
    kZVPickleTypeTagError = 31,
};

struct ZVPickleDescriptor;
struct ZVPickleVariantDescriptor;

// One field of a record. Rows and descriptors are static data.
struct ZVPickleField
{
    ZVPickleFieldKind kind;
    // For people reading the table; never stored.
    const char *name;
    uint32_t field_offset;
    // The uint32_t element count of the array kinds 8 to 14; 0 for the others.
    uint32_t count_offset;
    union
    {
        // Kind 13.
        const ZVPickleDescriptor *record;
        // Kind 14.
        const ZVPickleVariantDescriptor *variant;
        // Kind 3.
        uintptr_t enum_count;
    } auxiliary;
};

struct ZVPickleDescriptor
{
    // One record of this type; used to allocate and step through nested records.
    uint32_t record_size;
    // Ended by a row of kind 0.
    const ZVPickleField *fields;
};

// The tag 0xFFFFFFFF ends a variant table; only tags below 0x7FFFFFFF ever match.
constexpr uint32_t kZVPickleVariantTagEnd = 0xFFFFFFFFu;
constexpr uint32_t kZVPickleVariantTagLimit = 0x7FFFFFFFu;

struct ZVPickleVariant
{
    uint32_t tag;
    // Lists only the fields behind the tag.
    const ZVPickleDescriptor *descriptor;
};

struct ZVPickleVariantDescriptor
{
    // The uint32_t tag inside every variant record.
    uint32_t tag_offset;
    const ZVPickleVariant *variants;
};

// Nesting of values, type infos and records that a reader follows before it refuses the input.
constexpr uint32_t kZVPickleMaxDepth = 256;

// Reads into the caller's zero-filled record. On failure the record comes back released (as by
// ZVPickleRelease) and an error is pending.
bool ZVPickleRead(ZVStreamRef p_stream, const ZVPickleDescriptor *p_descriptor, void *x_record);
// Writes every row; stops at the first that fails, leaving what was written in the stream. A value or type
// info that has no stream form fails with no error pending. A null value is written as the null value and a
// null string or name as the empty one; a null type info has no form.
bool ZVPickleWrite(ZVStreamRef p_stream, const ZVPickleDescriptor *p_descriptor, const void *p_record);
// Releases and frees everything reading put into the record and clears its pointers and counts, so that a
// second release does nothing.
void ZVPickleRelease(const ZVPickleDescriptor *p_descriptor, void *x_record);

// The single forms, for the module loader and tests. A value or type info read as nothing (a record or
// error type info) gives success with a null result.
bool ZVPickleReadVarint(ZVStreamRef p_stream, uint32_t &r_value);
bool ZVPickleWriteVarint(ZVStreamRef p_stream, uint32_t p_value);
bool ZVPickleReadValue(ZVStreamRef p_stream, ZVValueRef &r_value);
bool ZVPickleWriteValue(ZVStreamRef p_stream, ZVValueRef p_value);
bool ZVPickleReadTypeInfo(ZVStreamRef p_stream, ZVTypeInfoRef &r_type);
bool ZVPickleWriteTypeInfo(ZVStreamRef p_stream, ZVTypeInfoRef p_type);

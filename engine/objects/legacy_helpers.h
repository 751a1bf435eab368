// Bridges between foundation values and the older conventions much engine code still uses: NUL-terminated
// and counted native texts, the engine's own UTF-8 coder, singly linked lists, host-order byte buffers, and
// the two array encodings of stack files and arrayEncode (the flat legacy form and the tagged form with
// nested arrays).
//
// NUL-terminated texts made here come from ZVMemoryAllocate and are freed with ZVCStringFree; arrays of
// them come from ZVMemoryNewArray and are freed with ZVCStringArrayFree.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "foundation/value.h"

// ---- Values in the older conventions.

// Null, the empty name, and an empty array, string, name, data value or string list.
bool ZVValueIsEmpty(ZVValueRef p_value);
bool ZVValueIsArray(ZVValueRef p_value);
// Null and arrays give the empty string, booleans "true"/"false", numbers the default numberFormat (8, 6,
// 0), names their string, data its bytes as native text, string lists their joined text; any other value
// gives false with no error pending.
bool ZVValueCopyAsLegacyString(ZVValueRef p_value, ZVStringRef &r_string);
bool ZVCountedStringToString(const ZVCountedString &p_string, ZVStringRef &r_string);
bool ZVStringIsEqualToCounted(ZVStringRef p_string, const ZVCountedString &p_counted, uint32_t p_options);
// The bytes stay the data value's: valid until it changes.
void ZVDataGetBytes(ZVDataRef p_data, ZVCountedString &r_bytes);
// The whole native text read by strtol (base 10) or strtod: leading white space and a sign allowed,
// nothing after.
bool ZVU_string_to_long(ZVStringRef p_string, long &r_value);
bool ZVU_string_to_real(ZVStringRef p_string, double &r_value);

// Keys 1 to n for n elements (false for the empty array); the contiguous form allows any first key and
// hands it back. A key of more than one character starting with "0" is no integer.
bool ZVArrayIsSequence(ZVArrayRef p_array);
bool ZVArrayIsContiguous(ZVArrayRef p_array, int32_t &r_first);
// The same where every key is exactly the index name of its integer ("1", not "+1" or " 1"), so that
// fetching by index finds each element: what a walk by index or a sequence written by index needs.
bool ZVArrayIsIndexRun(ZVArrayRef p_array, int32_t &r_first);
bool ZVArrayIsIndexSequence(ZVArrayRef p_array);
// The values in iteration order, joined by the delimiter.
bool ZVArrayJoin(ZVArrayRef p_array, char_t p_delimiter, ZVStringRef &r_string);
bool ZVArrayHasNestedArray(ZVArrayRef p_array);

// ---- The array encodings. Both are big-endian and are written to and read from foundation streams.

// Both fail (status 2) without writing anything for an array they cannot represent: a legacy key longer
// than 254 characters, a value of a kind with no text form.
//
// The flat form: a header word (count in bits 0-29, bit 30 for 4-byte value lengths, bit 31 when the
// strings are enciphered), then per element that is not an array its key (1-byte length counting a NUL,
// the characters, the NUL) and its value as text (2- or 4-byte length, the characters). Every value reads
// back as a string.
ZVIOStatus ZVArrayWriteLegacy(ZVArrayRef p_array, ZVStreamRef p_stream);
ZVIOStatus ZVArrayReadLegacy(ZVArrayRef p_array, ZVStreamRef p_stream);

// The tagged form: a count, then per element a type byte (1 empty, 2 text, 3 number, 5 nested array), a
// size, the key with a NUL and the value; a 0 byte ends it. Nesting deeper than kZVArrayTaggedMaxDepth
// fails the read.
constexpr uint32_t kZVArrayTaggedMaxDepth = 256;
ZVIOStatus ZVArrayWriteTagged(ZVArrayRef p_array, bool p_arrays_only, ZVStreamRef p_stream);
ZVIOStatus ZVArrayReadTagged(ZVArrayRef p_array, ZVStreamRef p_stream);
// Exactly the number of bytes ZVArrayWriteTagged writes; 0 with p_arrays_only and no nested array, when
// the caller writes nothing at all.
uint32_t ZVArrayMeasureTagged(ZVArrayRef p_array, bool p_arrays_only);

// The stack-file layer's stack-key state as the legacy form needs it: whether a key is set (bit 31 on
// write, and the characters of keys and values are enciphered with it) and whether strings being read are
// enciphered (the security module's encrypted flag, which the reader sets from bit 31 and restores).
bool ZVIOHasStackKey();
bool ZVIOGetStackKeyFlag();
void ZVIOSetStackKeyFlag(bool p_flag);

// ---- String lists.

bool ZVListAppendCString(ZVListRef p_list, const char *p_cstring);
bool ZVListAppendCounted(ZVListRef p_list, const ZVCountedString &p_string);
bool ZVListAppendInteger(ZVListRef p_list, int32_t p_value);
bool ZVListAppendUnsignedInteger(ZVListRef p_list, uint32_t p_value);

// ---- The engine's own UTF-8 coder.

// Lenient: a malformed lead byte is skipped alone; overlong forms and surrogate values pass; a four-byte
// form above U+10FFFF (which no surrogate pair can carry) is skipped like a malformed one. Counts are in
// bytes; with a null buffer only measures. Returns the bytes produced (or that would be).
uint32_t ZVU_utf8_decode(const byte_t *p_bytes, uint32_t p_count, unichar_t *r_buffer, uint32_t p_size);
// A valid surrogate pair is one four-byte form; any other unit stands alone.
uint32_t ZVU_utf8_encode(const unichar_t *p_units, uint32_t p_size, byte_t *r_buffer, uint32_t p_buffer_size);
// New NUL-terminated texts.
bool ZVUTF8ToWideCString(const char *p_utf8, unichar_t *&r_wide);
bool ZVWideCStringToUTF8CString(const unichar_t *p_wide, char *&r_utf8);
bool ZVWideCharsToUTF8CString(const unichar_t *p_units, uint32_t p_count, char *&r_utf8);
// Windows-1252 with "?" for what the code page lacks.
bool ZVUTF8ToNativeCString(const char *p_utf8, char *&r_native);
bool ZVNativeToUTF8CString(const char *p_native, char *&r_utf8);

// ---- NUL-terminated texts (null allowed where the comment says so).

// Null stays null.
bool ZVCStringClone(const char *p_text, char *&r_copy);
bool ZVCStringCloneChars(const char_t *p_chars, uint32_t p_count, char *&r_copy);
// Null when memory runs out.
char *ZVU_strdup(const char *p_text);
char *ZVU_strndup(const char_t *p_chars, uint32_t p_count);
void *ZVMemoryCloneBytes(const void *p_bytes, size_t p_count);
// Either may be null.
bool ZVCStringAppend(char *&x_text, const char *p_addition);
bool ZVCStringFormat(char *&r_text, const char *p_format, ...) __attribute__((format(printf, 2, 3)));
bool ZVCStringFormatV(char *&r_text, const char *p_format, va_list p_args);
bool ZVCStringAppendFormat(char *&x_text, const char *p_format, ...) __attribute__((format(printf, 2, 3)));
void ZVCStringFree(char *p_text);
// 0 for null.
uint32_t ZVCStringLength(const char *p_text);
bool ZVCStringIsEmpty(const char *p_text);
bool ZVCStringIsEqual(const char *p_left, const char *p_right);
bool ZVCStringIsEqualCaseless(const char *p_left, const char *p_right);
bool ZVCStringIsEqualN(const char *p_left, const char *p_right, size_t p_count);
bool ZVCStringIsEqualNCaseless(const char *p_left, const char *p_right, size_t p_count);
// Two nulls (or one pointer) are equal, one null differs.
bool ZVCStringIsEqualNullSafe(const char *p_left, const char *p_right);
bool ZVCStringIsEqualNNullSafe(const char *p_left, const char *p_right, size_t p_count);
bool ZVCStringIsEqualCaselessNullSafe(const char *p_left, const char *p_right);
// The difference of the first differing characters, upper-case letters folded to lower case.
int ZVU_strcasecmp(const char *p_left, const char *p_right);
int ZVU_strncasecmp(const char *p_left, const char *p_right, size_t p_count);
bool ZVCStringBeginsWith(const char *p_text, const char *p_prefix);
bool ZVCStringEndsWith(const char *p_text, const char *p_suffix);
bool ZVCStringBeginsWithCaseless(const char *p_text, const char *p_prefix);
bool ZVCStringEndsWithCaseless(const char *p_text, const char *p_suffix);
// False for a null text or when not found.
bool ZVCStringFirstIndexOf(const char *p_text, char p_char, uint32_t &r_index);
bool ZVCStringLastIndexOf(const char *p_text, char p_char, uint32_t &r_index);
bool ZVCStringFirstIndexOfString(const char *p_text, const char *p_needle, uint32_t &r_index);
bool ZVCStringLastIndexOfString(const char *p_text, const char *p_needle, uint32_t &r_index);
bool ZVCStringContains(const char *p_text, const char *p_needle);
// Every character a decimal digit (so true for ""); false for null.
bool ZVCStringIsAllDigits(const char *p_text);
// Cut at every delimiter, empty pieces kept; null gives no pieces.
bool ZVCStringSplit(const char *p_text, char p_delimiter, char **&r_pieces, uint32_t &r_count);
// Null texts join as empty.
bool ZVCStringJoin(char *const *p_texts, uint32_t p_count, char p_delimiter, char *&r_text);
// Words between spaces; a word starting with a double quote runs to the matching one, quotes kept.
bool ZVCStringSplitWords(const char *p_text, char **&r_words, uint32_t &r_count);
void ZVCStringArrayFree(char **p_texts, uint32_t p_count);

// ---- Counted strings.

bool ZVCountedStringToCString(const ZVCountedString &p_string, char *&r_text);
bool ZVCountedStringIsEqual(const ZVCountedString &p_left, const ZVCountedString &p_right);
bool ZVCountedStringIsEqualCaseless(const ZVCountedString &p_left, const ZVCountedString &p_right);
bool ZVCountedStringDiffersCaseless(const ZVCountedString &p_left, const ZVCountedString &p_right);
// Moves the cursor to the next occurrence of the character among 8-bit (or, wide, 16-bit) units and sets
// the remaining count (in units) from there; when there is none, both stay and the answer is false.
bool ZVCountedFindChar(const char_t *&x_cursor, uint32_t &x_remaining, uint32_t p_char, bool p_wide);

// ---- Singly linked lists: nodes whose first field is the next pointer; a list is its first node.

struct ZVSimpleListNode
{
    ZVSimpleListNode *next;
};
void ZVSimpleListAppend(ZVSimpleListNode *&x_list, ZVSimpleListNode *p_node);
void ZVSimpleListPush(ZVSimpleListNode *&x_list, ZVSimpleListNode *p_node);
// The list must not be empty.
ZVSimpleListNode *ZVSimpleListPop(ZVSimpleListNode *&x_list);
void ZVSimpleListRemove(ZVSimpleListNode *&x_list, ZVSimpleListNode *p_node);

// ---- Host-order byte buffers, grown to exactly the length needed.

struct ZVLegacyByteBuffer
{
    byte_t *memory = nullptr;
    uint32_t capacity = 0;
    uint32_t length = 0;
};
bool ZVByteBufferAppend(ZVLegacyByteBuffer &x_buffer, const void *p_bytes, uint32_t p_count);
bool ZVByteBufferAppendUInt32(ZVLegacyByteBuffer &x_buffer, uint32_t p_value);
// A 32-bit length and the bytes.
bool ZVByteBufferAppendBlock(ZVLegacyByteBuffer &x_buffer, const void *p_bytes, uint32_t p_count);
void ZVByteBufferFree(ZVLegacyByteBuffer &x_buffer);
// Each fails without moving the offset when fewer bytes remain than it needs.
bool ZVByteBufferRead(const byte_t *p_buffer, uint32_t p_length, uint32_t &x_offset, void *r_bytes,
                      uint32_t p_count);
bool ZVByteBufferReadUInt32(const byte_t *p_buffer, uint32_t p_length, uint32_t &x_offset, uint32_t &r_value);
// Into the caller's block when it holds p_size bytes or more, else into a new one (x_bytes changes; the
// caller frees it with ZVMemoryDeallocate); a zero length gives nothing.
bool ZVByteBufferReadBlock(const byte_t *p_buffer, uint32_t p_length, uint32_t &x_offset, byte_t *&x_bytes,
                           uint32_t p_size, uint32_t &r_count);

// String values: immutable or mutable text stored as native (Windows-1252) bytes while every character
// fits the code page, and as UTF-16 code units otherwise. Lengths, offsets and ranges count storage units,
// which are always UTF-16 code units of the text.
#pragma once

#include <cstdint>

#include "foundation/native_codepage.h"
#include "foundation/value.h"

// Comparison options, shared by comparison, search and hashing: exact, normalised (NFC), caseless (folded),
// caseless and normalised (names and script identifiers).
enum ZVStringOptions : uint32_t
{
    kZVStringOptionExact = 0,
    kZVStringOptionNormalised = 1,
    kZVStringOptionCaseless = 2,
    kZVStringOptionCaselessNormalised = 3,
};

// Encodings of the byte-level calls. 2 and 3 are not supported.
enum ZVStringEncoding : uint32_t
{
    kZVStringEncodingASCII = 0,
    kZVStringEncodingNative = 1,
    kZVStringEncodingUTF8 = 4,
    kZVStringEncodingUTF16LE = 5,
    kZVStringEncodingUTF16BE = 6,
    kZVStringEncodingUTF32LE = 7,
    kZVStringEncodingUTF32BE = 8,
    kZVStringEncodingUTF16 = 9,
    kZVStringEncodingUTF32 = 10,
};

// Shared strings, alive between the foundation's initialise and finalise.
extern ZVStringRef kZVEmptyString;
extern ZVStringRef kZVTrueString;
extern ZVStringRef kZVFalseString;
extern ZVStringRef kZVMixedString;
extern ZVStringRef kZVCommaString;
extern ZVStringRef kZVLineEndString;
extern ZVStringRef kZVTabString;
extern ZVStringRef kZVNulString;

// ---- Creation. Results belong to the caller; every call that would make an empty immutable string gives
// kZVEmptyString retained. They fail only for lack of memory unless stated.

bool ZVStringCreateWithNativeChars(const char_t *p_chars, uint32_t p_count, ZVStringRef &r_string);
// The string ZVStringCreateWithNativeChars makes of a run of at least one byte when every byte is ASCII
// (which a reader of UTF-8 would otherwise have to look at first), its bytes looked at as they are copied;
// a null string, with nothing made, when one is not. False only for lack of memory.
bool ZVStringCreateWithASCIIChars(const char_t *p_chars, uint32_t p_count, ZVStringRef &r_string);
bool ZVStringCreateWithCString(const char *p_cstring, ZVStringRef &r_string);
// Also frees the byte string with the standard library's free on success.
bool ZVStringCreateWithCStringAndRelease(char *p_cstring, ZVStringRef &r_string);
// Take over a block from ZVMemoryAllocate, resized to count + 1 and terminated; the size has no effect.
bool ZVStringCreateWithNativeCharsAndRelease(char_t *p_chars, uint32_t p_count, ZVStringRef &r_string);
bool ZVStringCreateWithNativeCharBufferAndRelease(char_t *p_buffer, uint32_t p_count, uint32_t p_size,
                                                  ZVStringRef &r_string);
// A block that another owner lends a string for its text, so that many texts made together (the paragraphs
// of a file being read) need no allocation each: the 8 bytes just before the block hold a pointer to the
// owner's function below, which the string calls once, with the block, when it stops using it (its text
// moved to a block of its own, or it went away). The owner keeps the block until then.
typedef void (*ZVStringGiveBackFunction)(void *p_block);
// A mutable native string over p_count characters that lie in a lent block with room for a terminator after
// them (written here). On failure the block stays the caller's.
bool ZVStringCreateMutableWithLentNativeChars(char_t *p_block, uint32_t p_count, ZVStringRef &r_string);
// Native storage whenever every unit has a native form, else a UTF-16 copy.
bool ZVStringCreateWithChars(const unichar_t *p_chars, uint32_t p_count, ZVStringRef &r_string);
bool ZVStringCreateWithCharsAndRelease(unichar_t *p_chars, uint32_t p_count, ZVStringRef &r_string);
// Always UTF-16 storage.
bool ZVStringCreateUnicodeWithChars(const unichar_t *p_chars, uint32_t p_count, ZVStringRef &r_string);
bool ZVStringCreateWithWString(const unichar_t *p_wstring, ZVStringRef &r_string);
bool ZVStringCreateWithWStringAndRelease(unichar_t *p_wstring, ZVStringRef &r_string);
// A length-prefixed UTF-16 string as system strings are laid out: a 32-bit byte count stored just before the
// first unit, the units, a zero unit. Made by ZVStringConvertToBSTR, freed by ZVStringFreeBSTR.
bool ZVStringCreateWithBSTR(const unichar_t *p_bstr, ZVStringRef &r_string);
// Only the empty length-prefixed string (length byte 0) is accepted; any other gives false, no error.
bool ZVStringCreateWithPascalString(const unsigned char *p_pstring, ZVStringRef &r_string);
// An unsupported encoding gives false with no error. The flag has no effect.
bool ZVStringCreateWithBytes(const byte_t *p_bytes, uint32_t p_byte_count, ZVStringEncoding p_encoding,
                             bool p_is_external_rep, ZVStringRef &r_string);
// Takes over a ZVMemoryAllocate block (kept as the buffer for native encodings, freed after decoding for the
// others) on success.
bool ZVStringCreateWithBytesAndRelease(byte_t *p_bytes, uint32_t p_byte_count, ZVStringEncoding p_encoding,
                                       bool p_is_external_rep, ZVStringRef &r_string);
bool ZVStringDecode(ZVDataRef p_data, ZVStringEncoding p_encoding, bool p_is_external_rep,
                    ZVStringRef &r_string);
// Releases the data on success.
bool ZVStringDecodeAndRelease(ZVDataRef p_data, ZVStringEncoding p_encoding, bool p_is_external_rep,
                              ZVStringRef &r_string);
// A UTF-16 string whose units are the data's bytes (text read as Latin-1); no facts known.
bool ZVStringCreateUnicodeWithDataBytes(ZVDataRef p_data, ZVStringRef &r_string);
// An empty mutable native string with a buffer sized by the growth rule for the given count.
bool ZVStringCreateMutable(uint32_t p_initial_capacity, ZVStringRef &r_string);
// A mutable native string holding a copy of the characters: the string that ZVStringMutableCopyAndRelease
// makes of ZVStringCreateWithNativeChars's, in one step (a text longer than a record holds gets a buffer of
// exactly its characters and terminator, as that copy leaves it).
bool ZVStringCreateMutableWithNativeChars(const char_t *p_chars, uint32_t p_count, ZVStringRef &r_string);

// The interned native string of a literal. The caller never releases it; it lives until the foundation is
// finalised.
ZVStringRef ZVSTR(const char *p_literal);

// ---- Copies.

// Immutable copies. A mutable string's copy shares its buffer until the mutable string next changes.
bool ZVStringCopy(ZVStringRef p_string, ZVStringRef &r_copy);
bool ZVStringCopyAndRelease(ZVStringRef p_string, ZVStringRef &r_copy);
// Mutable copies, indirect to the source's immutable text until one of them changes.
bool ZVStringMutableCopy(ZVStringRef p_string, ZVStringRef &r_copy);
bool ZVStringMutableCopyAndRelease(ZVStringRef p_string, ZVStringRef &r_copy);
// The clipped range; a range from 0 covering the string is ZVStringCopy.
bool ZVStringCopySubstring(ZVStringRef p_string, ZVRange p_range, ZVStringRef &r_copy);
bool ZVStringCopySubstringAndRelease(ZVStringRef p_string, ZVRange p_range, ZVStringRef &r_copy);
// The unchanging one-character string that a one-unit copy of the native character gives, borrowed: it is
// shared and lives until the foundation is finalised. Null when memory runs out.
ZVStringRef ZVStringPeekNativeChar(char_t p_char);
// ZVStringPeekNativeChar of the character at p_index of a text in native storage; null when the text is in
// UTF-16 storage, the index is past its end or memory runs out.
ZVStringRef ZVStringPeekNativeCharAt(ZVStringRef p_string, uint32_t p_index);
// A new mutable string holding a copy of the range, in the source's storage form.
bool ZVStringMutableCopySubstring(ZVStringRef p_string, ZVRange p_range, ZVStringRef &r_copy);
bool ZVStringMutableCopySubstringAndRelease(ZVStringRef p_string, ZVRange p_range, ZVStringRef &r_copy);
// Immutable copies in native (lossy, as ZVStringNativize) or UTF-16 storage.
bool ZVStringNativeCopy(ZVStringRef p_string, ZVStringRef &r_copy);
bool ZVStringUnicodeCopy(ZVStringRef p_string, ZVStringRef &r_copy);

// ---- Accessors. An indirect string answers for its referenced string.

uint32_t ZVStringGetLength(ZVStringRef p_string);
// True for a null reference too.
bool ZVStringIsEmpty(ZVStringRef p_string);
bool ZVStringIsMutable(ZVStringRef p_string);
bool ZVStringIsNative(ZVStringRef p_string);
// Native storage or known to fit the code page; runs no facts scan.
bool ZVStringCanBeNative(ZVStringRef p_string);
// One unit per codepoint / one unit per character; run the facts scan when needed.
bool ZVStringIsBasic(ZVStringRef p_string);
bool ZVStringIsTrivial(ZVStringRef p_string);
// An optional "-", then "0" alone or digits not starting with "0".
bool ZVStringIsInteger(ZVStringRef p_string);

// Indices are not checked: callers pass index < length.
unichar_t ZVStringGetCharAtIndex(ZVStringRef p_string, uint32_t p_index);
// The one unit of a string of one code unit, as ZVStringGetCharAtIndex reads it, and the number read from
// it before when it holds one (r_has_number; r_number then set). False, nothing set, for any other length.
bool ZVStringGetSoleUnit(ZVStringRef p_string, unichar_t &r_unit, bool &r_has_number, double &r_number);
// "?" for a unit without a native form.
char_t ZVStringGetNativeCharAtIndex(ZVStringRef p_string, uint32_t p_index);
// A high surrogate followed by a low surrogate is combined; any other unit is itself.
codepoint_t ZVStringGetCodepointAtIndex(ZVStringRef p_string, uint32_t p_index);
// Copy the units of the range that lie in the string and return how many. The range end is not
// saturated: callers pass a length that does not wrap.
uint32_t ZVStringGetChars(ZVStringRef p_string, ZVRange p_range, unichar_t *r_chars);
uint32_t ZVStringGetNativeChars(ZVStringRef p_string, ZVRange p_range, char_t *r_chars);

// Resolves an indirect string and converts native storage to UTF-16 in place (the text does not change).
// Null when memory runs out.
const unichar_t *ZVStringGetCharPtr(ZVStringRef p_string);
// Resolves an indirect string; null when the storage is UTF-16.
const char_t *ZVStringGetNativeCharPtr(ZVStringRef p_string);
// The native form of the text: "?" for each character without one. An immutable string's text never
// changes: when its UTF-16 text does not fit the code page, the lossy native form is kept in a buffer of its
// own and the storage stays UTF-16. Null on a null string or when memory runs out.
const char_t *ZVStringGetNativeCharPtrAndLength(ZVStringRef p_string, uint32_t &r_length);
const char *ZVStringGetCString(ZVStringRef p_string);
// Converts the storage to native when that keeps the text; a mutable string is converted lossily (each
// character without a native form becomes "?"); an immutable one that does not fit keeps its UTF-16 text and
// gets its lossy native form beside it. False only when memory runs out.
bool ZVStringNativize(ZVStringRef p_string);

// The numeric cache, for immutable strings only (a mutable string refuses, with no error).
bool ZVStringSetNumericValue(ZVStringRef p_string, double p_value);
bool ZVStringGetNumericValue(ZVStringRef p_string, double &r_value);

// FNV-1a over the (folded and/or normalised, by option) codepoints fed as UTF-16 units; native text hashes
// like the same text in UTF-16. Option 0 is the value hash.
uint32_t ZVStringHash(ZVStringRef p_string, ZVStringOptions p_options);

// ---- Conversion out. Every buffer returned comes from the foundation allocator, is owned by the caller and
// carries a zero terminator (not counted) where a terminator is named.

// Encodings 0 ASCII, 1 native, 4 UTF-8, 5/9 UTF-16LE, 6 UTF-16BE, 7/10 UTF-32LE, 8 UTF-32BE; others give false
// with no error. The flag has no effect.
bool ZVStringConvertToBytes(ZVStringRef p_string, ZVStringEncoding p_encoding, bool p_is_external_rep,
                            byte_t *&r_bytes, uint32_t &r_byte_count);
bool ZVStringEncode(ZVStringRef p_string, ZVStringEncoding p_encoding, bool p_is_external_rep,
                    ZVDataRef &r_data);
bool ZVStringEncodeAndRelease(ZVStringRef p_string, ZVStringEncoding p_encoding, bool p_is_external_rep,
                              ZVDataRef &r_data);
// Native bytes with every byte of 0x80 or more replaced by "?".
bool ZVStringConvertToAscii(ZVStringRef p_string, char_t *&r_chars, uint32_t &r_count);
// Native bytes, "?" for units without a native form (the normalising form works on the NFC copy).
bool ZVStringConvertToNative(ZVStringRef p_string, char_t *&r_chars, uint32_t &r_count);
bool ZVStringNormalizeAndConvertToNative(ZVStringRef p_string, char_t *&r_chars, uint32_t &r_count);
bool ZVStringConvertToCString(ZVStringRef p_string, char *&r_cstring);
bool ZVStringNormalizeAndConvertToCString(ZVStringRef p_string, char *&r_cstring);
bool ZVStringConvertToUnicode(ZVStringRef p_string, unichar_t *&r_chars, uint32_t &r_count);
bool ZVStringConvertToWString(ZVStringRef p_string, unichar_t *&r_wstring);
bool ZVStringConvertToUTF8(ZVStringRef p_string, char *&r_bytes, uint32_t &r_count);
bool ZVStringConvertToUTF8String(ZVStringRef p_string, char *&r_utf8);
// False, no error, when a high surrogate is followed by anything but a low surrogate.
bool ZVStringConvertToUTF32(ZVStringRef p_string, codepoint_t *&r_codepoints, uint32_t &r_count);
// A length-prefixed UTF-16 string (see ZVStringCreateWithBSTR); free it with ZVStringFreeBSTR.
bool ZVStringConvertToBSTR(ZVStringRef p_string, unichar_t *&r_bstr);
void ZVStringFreeBSTR(unichar_t *p_bstr);
// The text in the output code page of the console (the host locale's character set), characters it cannot
// represent written as "?"; zero-terminated, the count excluding the terminator. Converts the storage to
// UTF-16 first.
bool ZVStringConvertToSysString(ZVStringRef p_string, char *&r_bytes, uint32_t &r_count);

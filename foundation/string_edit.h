// Changing mutable strings in place, making new strings by rearranging text, and splitting delimited text
// into arrays, proper lists, range tables and delimiter counts.
//
// Every change keeps a string native while its text fits the code page and switches it to UTF-16 storage
// when it no longer does; every change drops the cached facts it may have made stale. The mutating calls
// take a mutable string (an indirect one is resolved first); calling them on an immutable string is a
// caller error. Ranges are clipped to the string; an index beyond the length means the end. A string or
// substring argument may be the target itself.
#pragma once

#include <cstdint>

#include "foundation/string.h"
#include "foundation/unicode.h"
#include "foundation/value.h"

// ---- Adding text. Each fails only for lack of memory (the target keeps its text).

bool ZVStringAppend(ZVStringRef x_target, ZVStringRef p_string);
bool ZVStringAppendSubstring(ZVStringRef x_target, ZVStringRef p_string, ZVRange p_range);
bool ZVStringAppendChars(ZVStringRef x_target, const unichar_t *p_chars, uint32_t p_count);
bool ZVStringAppendNativeChars(ZVStringRef x_target, const char_t *p_chars, uint32_t p_count);
bool ZVStringAppendChar(ZVStringRef x_target, unichar_t p_char);
bool ZVStringAppendNativeChar(ZVStringRef x_target, char_t p_char);
// One unit below 0x10000, else its surrogate pair.
bool ZVStringAppendCodepoint(ZVStringRef x_target, codepoint_t p_codepoint);

bool ZVStringPrepend(ZVStringRef x_target, ZVStringRef p_string);
bool ZVStringPrependSubstring(ZVStringRef x_target, ZVStringRef p_string, ZVRange p_range);
bool ZVStringPrependChars(ZVStringRef x_target, const unichar_t *p_chars, uint32_t p_count);
bool ZVStringPrependNativeChars(ZVStringRef x_target, const char_t *p_chars, uint32_t p_count);
bool ZVStringPrependChar(ZVStringRef x_target, unichar_t p_char);
bool ZVStringPrependNativeChar(ZVStringRef x_target, char_t p_char);
bool ZVStringPrependCodepoint(ZVStringRef x_target, codepoint_t p_codepoint);

bool ZVStringInsert(ZVStringRef x_target, uint32_t p_index, ZVStringRef p_string);
bool ZVStringInsertSubstring(ZVStringRef x_target, uint32_t p_index, ZVStringRef p_string, ZVRange p_range);
bool ZVStringInsertChars(ZVStringRef x_target, uint32_t p_index, const unichar_t *p_chars, uint32_t p_count);
bool ZVStringInsertNativeChars(ZVStringRef x_target, uint32_t p_index, const char_t *p_chars, uint32_t p_count);
bool ZVStringInsertChar(ZVStringRef x_target, uint32_t p_index, unichar_t p_char);
bool ZVStringInsertNativeChar(ZVStringRef x_target, uint32_t p_index, char_t p_char);
bool ZVStringInsertCodepoint(ZVStringRef x_target, uint32_t p_index, codepoint_t p_codepoint);

// ---- Removing and replacing.

bool ZVStringRemove(ZVStringRef x_target, ZVRange p_range);
// Keeps only the range.
bool ZVStringSubstring(ZVStringRef x_target, ZVRange p_range);
bool ZVStringReplace(ZVStringRef x_target, ZVRange p_range, ZVStringRef p_replacement);
// Inserts count copies of the pad string (which must be given) at the index.
bool ZVStringPad(ZVStringRef x_target, uint32_t p_index, uint32_t p_count, ZVStringRef p_pad);
// Every non-overlapping occurrence, left to right. No occurrence (or an empty pattern) is an answer: true,
// nothing changed.
bool ZVStringFindAndReplace(ZVStringRef x_target, ZVStringRef p_pattern, ZVStringRef p_replacement,
                            ZVStringOptions p_options);
bool ZVStringFindAndReplaceChar(ZVStringRef x_target, codepoint_t p_from, codepoint_t p_to,
                                ZVStringOptions p_options);

// ---- Case. A null locale means the default one.

// Folds for options 2 and 3; options 0 and 1 change nothing.
bool ZVStringFold(ZVStringRef x_target, ZVStringOptions p_options);
bool ZVStringLowercase(ZVStringRef x_target, ZVLocaleRef p_locale);
bool ZVStringUppercase(ZVStringRef x_target, ZVLocaleRef p_locale);

// ---- New strings from old.

// The characters in reverse order (each grapheme cluster keeps its inner order), as a new mutable string;
// a string of fewer than two units gives its immutable copy.
bool ZVStringCopyReversed(ZVStringRef p_string, ZVStringRef &r_reversed);

enum ZVStringLineEndingStyle : uint32_t
{
    kZVStringLineEndingLF = 0,
    kZVStringLineEndingCR = 1,
    kZVStringLineEndingCRLF = 2,
};

// Option bits of ZVStringNormalizeLineEndings.
constexpr uint32_t kZVStringLineEndingParagraphSeparatorToLF = 1u << 0;  // U+2029 -> "\n"
constexpr uint32_t kZVStringLineEndingLineSeparatorToVT = 1u << 1;       // U+2028 -> U+000B

// Every CR LF and lone CR becomes the target style's line ending; r_found (optional) receives the style the
// source used, from its first CR and first LF.
bool ZVStringNormalizeLineEndings(ZVStringRef p_string, ZVStringLineEndingStyle p_style, uint32_t p_options,
                                  ZVStringRef &r_string, ZVStringLineEndingStyle *r_found);

// A new immutable string of first's text (then the separator) then second's.
bool ZVStringCreateWithStrings(ZVStringRef p_first, ZVStringRef p_second, ZVStringRef &r_string);
bool ZVStringCreateWithStringsAndSeparator(unichar_t p_separator, ZVStringRef p_first, ZVStringRef p_second,
                                           ZVStringRef &r_string);

// Head is the text before the index, tail the text after the unit at the index (which belongs to neither).
bool ZVStringDivideAtIndex(ZVStringRef p_string, uint32_t p_index, ZVStringRef &r_head, ZVStringRef &r_tail);
// At the first occurrence of the codepoint; without one, head is the whole string and tail empty.
bool ZVStringDivideAtChar(ZVStringRef p_string, codepoint_t p_codepoint, ZVStringOptions p_options,
                          ZVStringRef &r_head, ZVStringRef &r_tail);

// ---- Splitting. A trailing delimiter adds no empty element; a leading or doubled one does.

// Without a key delimiter the elements go to the keys 1, 2, 3, ...; with one, each element is split at its
// first key delimiter into key (a name, stored case-sensitively; a later duplicate replaces the value) and
// value (empty when the element has no key delimiter). The result is immutable; an empty string gives the
// shared empty array.
bool ZVStringSplit(ZVStringRef p_string, ZVStringRef p_element_delimiter, ZVStringRef p_key_delimiter,
                   ZVStringOptions p_options, ZVArrayRef &r_array);
// The elements in order in a new proper list; an empty string gives the shared empty proper list.
bool ZVStringSplitByDelimiter(ZVStringRef p_string, ZVStringRef p_delimiter, ZVStringOptions p_options,
                              ZVProperListRef &r_list);
// One range per chunk between delimiters (excluded); the table comes from ZVMemoryNewArray and belongs to
// the caller (free it with ZVMemoryDeleteArray).
bool ZVStringBreakIntoChunks(ZVStringRef p_string, codepoint_t p_delimiter, ZVStringOptions p_options,
                             ZVRange *&r_ranges, uint32_t &r_count);
// Within the range, past the first p_skip delimiters, finds the needle: r_count is the number of delimiters
// before it (the skipped ones included); the found range, the delimiter before it and the delimiter after
// it go to the optional outputs. False (no error) when the needle is not there.
bool ZVStringDelimitedOffset(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_needle, ZVStringRef p_delimiter,
                             uint32_t p_skip, ZVStringOptions p_options, uint32_t &r_count, ZVRange *r_found,
                             ZVRange *r_before, ZVRange *r_after);
// The region of p_count delimited chunks that starts behind the p_skip-th delimiter of the range.
bool ZVStringForwardDelimitedRegion(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_delimiter,
                                    uint32_t p_skip, uint32_t p_count, ZVStringOptions p_options,
                                    ZVRange &r_region);

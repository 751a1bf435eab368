// String lists: text builders that turn each appended element into text and write a delimiter between
// elements; the result is taken as one string.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "foundation/value.h"

// Immutable, delimiter "\n", nothing appended. Alive between the foundation's initialise and finalise.
extern ZVListRef kZVEmptyList;

// A mutable list whose delimiter is the one native character, or the string (retained).
bool ZVListCreateMutable(char_t p_delimiter, ZVListRef &r_list);
bool ZVListCreateMutable(ZVStringRef p_delimiter, ZVListRef &r_list);

// Appending; the list must be mutable (false with no error pending otherwise). An element's text is
// "true" or "false" for the booleans, a string itself, a name's string, another list's joined text, and
// the "%@" form of any other value.
bool ZVListAppend(ZVListRef p_list, ZVValueRef p_value);
bool ZVListAppendNativeChars(ZVListRef p_list, const char_t *p_chars, uint32_t p_count);
bool ZVListAppendSubstring(ZVListRef p_list, ZVStringRef p_string, ZVRange p_range);
bool ZVListAppendFormat(ZVListRef p_list, const char *p_format, ...);
bool ZVListAppendFormatV(ZVListRef p_list, const char *p_format, va_list p_args);

bool ZVListCopy(ZVListRef p_list, ZVListRef &r_copy);
bool ZVListCopyAndRelease(ZVListRef p_list, ZVListRef &r_copy);
// An immutable copy of the joined text (kZVEmptyString when nothing was appended).
bool ZVListCopyAsString(ZVListRef p_list, ZVStringRef &r_string);
bool ZVListCopyAsStringAndRelease(ZVListRef p_list, ZVStringRef &r_string);

bool ZVListIsMutable(ZVListRef p_list);
// True while nothing has been appended; an empty element makes the list non-empty.
bool ZVListIsEmpty(ZVListRef p_list);

// The foundation's printf: the C directives plus "%@", which inserts any foundation value.
#pragma once

#include <cstdarg>

#include "foundation/value.h"

// "%@" takes a ZVValueRef: a string inserts its text, any other value its description, a null pointer
// "(null)". "%*@" takes a pointer to a ZVRange first and inserts only that part of the text. The size
// prefixes "I64", "I32" and "I" are accepted besides the standard ones. An unknown conversion or a format
// that ends inside a directive fails with no error pending.
bool ZVStringFormat(ZVStringRef &r_string, const char *p_format, ...);
bool ZVStringFormatV(ZVStringRef &r_string, const char *p_format, va_list p_args);

// Formats as above and appends the text to a mutable string; on failure the target is unchanged.
bool ZVStringAppendFormat(ZVStringRef p_target, const char *p_format, ...);
bool ZVStringAppendFormatV(ZVStringRef p_target, const char *p_format, va_list p_args);

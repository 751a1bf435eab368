// Text as externals see it: NUL-terminated native (single-byte) or UTF-8 strings in blocks of the C
// allocator, which the engine's free function (free) releases.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// The string of a NUL-terminated text; false for a null text or one that does not decode.
bool ZVExternalTextCreateString(const char *p_text, bool p_utf8, ZVStringRef &r_string);
// Bytes with their length as native text or UTF-8.
bool ZVExternalBytesCreateString(const char *p_bytes, uint32_t p_length, bool p_utf8, ZVStringRef &r_string);
// A new NUL-terminated block of the C allocator holding the string (r_length without the terminator, when
// given); null when memory ran out.
char *ZVExternalStringCopyText(ZVStringRef p_string, bool p_utf8, uint32_t *r_length = nullptr);
// The text of any script value (arrays give null).
char *ZVExternalValueCopyText(ZVValueRef p_value, bool p_utf8, uint32_t *r_length = nullptr);

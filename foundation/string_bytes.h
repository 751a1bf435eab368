// Strings: the native text of a string that holds its own, read where it lies without a call, for writers
// that copy a great many short texts (the names and values of a stack file). Only the leading words that
// every string record has are named here; string.cpp checks that they agree with the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/value.h"

// Byte offsets into the string record: its flags, its count of units and the pointer to its text.
constexpr size_t kZVStringFlagsOffset = 4;
constexpr size_t kZVStringLengthOffset = 8;
constexpr size_t kZVStringCharsOffset = 16;
// The flag bits of a string that does not hold its own native text: one whose text is another string's, or
// one held as UTF-16.
constexpr uint32_t kZVStringNotOwnNativeFlags = (1u << 0) | (1u << 2);

// The text's bytes where they lie (length + 1 of them, the last 0) when the string holds its own native
// text, else null (and for a null string). Lent as ZVStringGetNativeCharPtrAndLength's are.
inline const char_t *ZVStringPeekNativeChars(ZVStringRef p_string, uint32_t &r_length)
{
    if (p_string == nullptr)
        return nullptr;
    const uint8_t *t_record = reinterpret_cast<const uint8_t *>(p_string);
    uint32_t t_flags;
    memcpy(&t_flags, t_record + kZVStringFlagsOffset, sizeof t_flags);
    if ((t_flags & kZVStringNotOwnNativeFlags) != 0)
        return nullptr;
    const char_t *t_chars;
    memcpy(&r_length, t_record + kZVStringLengthOffset, sizeof r_length);
    memcpy(&t_chars, t_record + kZVStringCharsOffset, sizeof t_chars);
    return t_chars;
}

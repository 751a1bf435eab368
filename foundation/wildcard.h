// The wildcard matcher behind ZVUnicodeWildcardMatch and ZVStringWildcardMatch, over codepoints that the
// caller has already filtered under its comparison option.
#pragma once

#include <cstddef>

#include "foundation/value.h"

// Whether the whole text matches the whole pattern. Runs in time bounded by text length times pattern
// length, however many stars the pattern holds. False also when memory for a long pattern runs out.
bool ZVWildcardMatchCodepoints(const codepoint_t *p_text, size_t p_text_length, const codepoint_t *p_pattern,
                               size_t p_pattern_length);

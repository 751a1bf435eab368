// Embedding levels for one paragraph of mixed left-to-right and right-to-left text. Reordering is left to
// the callers, which apply their own line rules to the levels.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// Paragraph directions of ZVBidiResolveLevels.
constexpr int32_t kZVBidiDirectionFind = -1;
constexpr int32_t kZVBidiDirectionLeftToRight = 0;
constexpr int32_t kZVBidiDirectionRightToLeft = 1;

// The resolved embedding level of every code unit of the string: r_levels is a new array (ZVMemoryNew) of
// r_length bytes, owned by the caller (an empty string gives null and 0). With direction -1 the paragraph
// level comes from the first strong character. False, with nothing returned, when memory runs out.
bool ZVBidiResolveLevels(ZVStringRef p_string, int32_t p_direction, uint8_t *&r_levels, uint32_t &r_length);

// True when the first strong character from the index on, outside isolates, is R or AL.
bool ZVBidiIsFirstStrongRightToLeft(ZVStringRef p_string, uint32_t p_start);

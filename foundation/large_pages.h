// Advice to the system for large blocks that are read and written at random (hash tables of a million
// entries). Foundation-internal.
#pragma once

#include <cstddef>

// From this many bytes a block is worth backing with large pages.
constexpr size_t kZVLargePageBlockBytes = size_t(4) << 20;

// Asks for large pages over the whole large pages inside the block; blocks smaller than
// kZVLargePageBlockBytes are left alone. Only advice: it takes effect for the pages not yet touched, so it
// is given before the block is filled, and a system that declines it changes nothing but speed.
void ZVLargePagesAdvise(void *p_block, size_t p_bytes);

// The same advice over exactly the range given (whole small pages), large pages or not: for a block that
// has a mapping of its own, advice over all of it leaves the mapping whole.
void ZVLargePagesAdviseWhole(void *p_pages, size_t p_bytes);

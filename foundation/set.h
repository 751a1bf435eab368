// Index sets: sets of unsigned 32-bit indices kept as a bit string of 32-bit limbs.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// No limbs; the default value of the set type. Alive between the foundation's initialise and finalise.
extern ZVSetRef kZVEmptySet;

// Creating (the caller owns the result). Duplicates are allowed; a count of 0 gives kZVEmptySet.
bool ZVSetCreateWithIndices(const uint32_t *p_indices, uint32_t p_count, ZVSetRef &r_set);
bool ZVSetCreateSingleton(uint32_t p_index, ZVSetRef &r_set);
// Takes over a limb array made by the foundation allocator (also on failure it is not freed).
bool ZVSetCreateWithLimbsAndRelease(uint32_t *p_limbs, uint32_t p_count, ZVSetRef &r_set);
bool ZVSetCreateMutable(ZVSetRef &r_set);

bool ZVSetCopy(ZVSetRef p_set, ZVSetRef &r_copy);
bool ZVSetCopyAndRelease(ZVSetRef p_set, ZVSetRef &r_copy);
bool ZVSetMutableCopy(ZVSetRef p_set, ZVSetRef &r_copy);
bool ZVSetMutableCopyAndRelease(ZVSetRef p_set, ZVSetRef &r_copy);

bool ZVSetIsMutable(ZVSetRef p_set);
bool ZVSetIsEmpty(ZVSetRef p_set);
// Missing limbs count as zero, so trailing zero limbs never matter.
bool ZVSetIsEqualTo(ZVSetRef p_left, ZVSetRef p_right);
// Every member of the second is a member of the first.
bool ZVSetContains(ZVSetRef p_set, ZVSetRef p_other);
bool ZVSetIntersects(ZVSetRef p_set, ZVSetRef p_other);
bool ZVSetContainsIndex(ZVSetRef p_set, uint32_t p_index);

// Changing: the set must be mutable; an immutable one gives false with no error pending. Growth that
// fails leaves the out-of-memory error pending.
bool ZVSetIncludeIndex(ZVSetRef p_set, uint32_t p_index);
bool ZVSetExcludeIndex(ZVSetRef p_set, uint32_t p_index);
bool ZVSetUnion(ZVSetRef p_set, ZVSetRef p_other);
bool ZVSetDifference(ZVSetRef p_set, ZVSetRef p_other);
bool ZVSetIntersect(ZVSetRef p_set, ZVSetRef p_other);

// The smallest member at or after the position, which then moves one past it; false when none is left.
// After the member 0xFFFFFFFF the position wraps to 0, so a walk that reaches it stops there.
bool ZVSetIterate(ZVSetRef p_set, uint32_t &x_position, uint32_t &r_index);

// Dash patterns: a phase and the lengths of alternating on and off runs. Reference-counted, plain count.
#pragma once

#include <cstdint>

typedef struct ZVGDashes *ZVGDashesRef;

// Copies the lengths.
bool ZVGDashesCreate(float p_phase, const float *p_lengths, uint32_t p_count, ZVGDashesRef &r_dashes);
ZVGDashesRef ZVGDashesRetain(ZVGDashesRef p_dashes);
void ZVGDashesRelease(ZVGDashesRef p_dashes);
float ZVGDashesGetPhase(ZVGDashesRef p_dashes);
uint32_t ZVGDashesGetCount(ZVGDashesRef p_dashes);
const float *ZVGDashesGetLengths(ZVGDashesRef p_dashes);
// The intervals a stroke dashes with: an odd count is repeated once so that on and off alternate evenly.
// False when they cannot be counted or allocated. A count of 0 gives none (r_count 0) and succeeds; the
// caller frees r_intervals with ZVMemoryDeleteArray.
bool ZVGDashesGetIntervals(ZVGDashesRef p_dashes, double *&r_intervals, uint32_t &r_count);

// Cryptographically secure random bytes and reals from the system's random source.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// A new immutable data value of that many random bytes; a count of 0 gives the empty value.
bool ZVSRandomData(uint32_t p_count, ZVDataRef &r_data);
// Uniform in [0, 1) from 8 random bytes; a NaN, with the error pending, when the source fails.
double ZVSRandomReal();

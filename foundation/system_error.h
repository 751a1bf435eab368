// The calling thread's last operating-system error (errno on this host) and its text.
#pragma once

#include <cstdint>

#include "foundation/value.h"

void ZVSErrorReset();
uint32_t ZVSErrorGetCode();
// The system's message for the code (callers pass the current last error); the empty string for 0.
bool ZVSErrorGetDescription(uint32_t p_code, ZVStringRef &r_description);

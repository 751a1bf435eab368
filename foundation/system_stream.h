// The process's standard streams as stream values. Each getter hands out a new reference to a cached value
// over the runtime library's current stream of that kind: asking twice gives the same value, and once the
// runtime's stream has been replaced the next request wraps the new one. Bytes pass through unchanged.
#pragma once

#include "foundation/value.h"

bool ZVSStreamGetStandardOutput(ZVStreamRef &r_stream);
bool ZVSStreamGetStandardInput(ZVStreamRef &r_stream);
bool ZVSStreamGetStandardError(ZVStreamRef &r_stream);

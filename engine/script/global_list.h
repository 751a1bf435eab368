// The globals a script or a handler declared: each declaration names an engine-wide variable, which the list holds
// once however often it is declared.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVVariable;

// Adds the global of that name (made when the engine has none yet) unless the list already holds it (names compared
// caselessly); false when memory runs out or the list already holds 65535 globals.
bool ZVGlobalListAdd(ZVVariable **&x_globals, uint16_t &x_count, ZVNameRef p_name);

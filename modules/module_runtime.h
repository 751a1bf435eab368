// The module language runtime's start and end for the program; the whole interface is modules/script.h.
#pragma once

#include "modules/script.h"

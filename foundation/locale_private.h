// The default locale's start and end. Foundation-internal.
#pragma once

#include "foundation/locale.h"

bool ZVLocaleInitialize();
void ZVLocaleFinalize();

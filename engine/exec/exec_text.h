// The font bodies' global property.
#pragma once

#include "foundation/value.h"

class ZVExecContext;

// The font files scripts started using, newest first, one a line.
void ZVEngineGetFontFilesInUse(ZVExecContext &x_context, void *p_target, ZVStringRef &r_value);

// The sovlibrarymapping property: the dispatcher's array from library names (caseless) to paths, which the
// library loader and the extension loader consult.
#pragma once

#include "foundation/value.h"

class ZVExecContext;

// the sovlibrarymapping[KEY]: a missing or empty entry, or a failed store, is execution error 907.
void ZVEngineGetSovLibraryMapping(ZVExecContext &x_context, void *p_target, ZVStringRef &r_value);
void ZVEngineSetSovLibraryMapping(ZVExecContext &x_context, void *p_target, ZVStringRef p_value);

// Puts the dispatcher's mapping and engine folder behind the library mapping seam.
void ZVLibraryMappingInstallSeam();

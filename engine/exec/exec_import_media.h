// The import of sounds, movies and PostScript files by a script ("import audioClip from file ...",
// "import videoClip ...", "import EPS ...").
#pragma once

#include "foundation/value.h"

class ZVExecContext;

// A new clip of the default stack read from the file; errors 264 (the stack cannot be modified), 262 (the
// file cannot be opened) and 263 (the clip cannot be read from it, and is discarded).
void ZVInterfaceExecImportAudioClip(ZVExecContext &x_context, ZVStringRef p_path);
void ZVInterfaceExecImportVideoClip(ZVExecContext &x_context, ZVStringRef p_path);
// A new EPS control on the default stack's current card holding the file's PostScript, named after the
// file and sized from its bounding box; it := its long id. The same errors.
void ZVInterfaceExecImportEps(ZVExecContext &x_context, ZVStringRef p_path);

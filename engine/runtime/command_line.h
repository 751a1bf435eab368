// What the command line sets that every layer reads: whether the engine runs without a user interface
// (ZVEngineHasNoUserInterface, declared with the engine's globals) and the engine's own path. The program
// reads the command line (engine/program/program.h) and sets them here.
#pragma once

#include "foundation/value.h"

// Set by "-u" / "-ui".
void ZVEngineSetNoUserInterface(bool p_flag);
// The engine's own path (the file holding its code), or null before start-up found it. The program keeps
// the string; this only refers to it.
ZVStringRef ZVEngineGetPath();
void ZVEngineSetPath(ZVStringRef p_path);

// The module-language runtime's start and end for the program. Its registry of built-in modules is empty
// until the module runtime itself lands; starting it then only prepares that empty registry.
#pragma once

#include <cstdint>

bool ZVScriptInitialize();
void ZVScriptFinalize();
// The number of built-in modules registered at start.
uint32_t ZVScriptCountBuiltinModules();

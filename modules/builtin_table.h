// The built-in modules compiled into the program and the shim table their foreign bindings index; both
// generated at build time from modules/builtin (shims.tbl and the module sources).
#pragma once

#include <cstdint>

#include "modules/script.h"

extern const ZVScriptBuiltinShim kZVScriptBuiltinShims[];
extern const uint32_t kZVScriptBuiltinShimCount;
extern const char *const kZVScriptBuiltinModuleNames[];
extern const uint32_t kZVScriptBuiltinModuleNameCount;
// Runs each module's registrar; start-up calls it before loading them.
void ZVScriptRegisterBuiltinModules();

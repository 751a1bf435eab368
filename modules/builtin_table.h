// The built-in modules compiled into the program and the shim table their foreign bindings index; both
// generated at build time from modules/builtin (shims.tbl and the module sources).
#pragma once

#include <cstdint>

#include "modules/script.h"

// The shim table, empty until ZVScriptFillBuiltinShims (which loading a built-in module's record calls
// first) fills it.
extern ZVScriptBuiltinShim g_zv_script_builtin_shims[];
extern const uint32_t kZVScriptBuiltinShimCount;
void ZVScriptFillBuiltinShims();
extern const char *const kZVScriptBuiltinModuleNames[];
extern const uint32_t kZVScriptBuiltinModuleNameCount;
// Runs each module's registrar; start-up calls it before loading them.
void ZVScriptRegisterBuiltinModules();

// The shims whose functions live in the engine above this layer (the engine and widget modules): their
// table entries call through these slots, which the engine fills at start-up (the generated
// ZVScriptInstallHostShims). An empty slot fails the call with an error naming the function.
extern const uint32_t kZVScriptHostShimCount;
extern ZVScriptBuiltinShim g_zv_script_host_shims[];
void ZVScriptCallHostShim(uint32_t p_slot, const char *p_function, void *r_result, void **p_arguments);
void ZVScriptSetHostShim(uint32_t p_slot, ZVScriptBuiltinShim p_shim);
// Defined by the engine (the generated host_shims.cpp of the engine's command layer).
void ZVScriptInstallHostShims();

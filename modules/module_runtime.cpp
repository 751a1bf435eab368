#include "modules/module_runtime.h"

namespace
{

struct BuiltinModule
{
    const char *name;
};

// No module is built in yet.
const BuiltinModule *const kBuiltinModules = nullptr;
constexpr uint32_t kBuiltinModuleCount = 0;

bool s_initialized = false;

} // namespace

bool ZVScriptInitialize()
{
    for (uint32_t i = 0; i < kBuiltinModuleCount; i++)
        if (kBuiltinModules[i].name == nullptr)
            return false;
    s_initialized = true;
    return true;
}

void ZVScriptFinalize()
{
    s_initialized = false;
}

uint32_t ZVScriptCountBuiltinModules()
{
    return s_initialized ? kBuiltinModuleCount : 0;
}

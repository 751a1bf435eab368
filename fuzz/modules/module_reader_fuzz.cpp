// The module reader, linker and validator over arbitrary bytes; a module that passes is listed and each of
// its handlers without parameters is run, with the abort check bounding every run, since the interpreter
// trusts what validation passed.
#include <cstddef>
#include <cstdint>

#include "foundation/error.h"
#include "foundation/foundation.h"
#include "foundation/system.h"
#include "modules/script_private.h"

namespace
{

// Feeds one input through the module loader, then validation, listing, instantiation and handler
// calls, each stage entered only when the one before it succeeded. Handler runs share one
// countdown, which the interpreter reaches through the callback that start-up installs. What a
// stage creates is released on the way out, the instance before its module.
uint32_t s_budget = 0;

bool Abort()
{
    // The zero test comes first so that a spent budget keeps answering true and the unsigned count
    // never wraps. From 2000, the first 1999 polls answer false and the 2000th and later ones
    // true.
    return s_budget == 0 || --s_budget == 0;
}

bool Start()
{
    if (!ZVFoundationInitialize() || !ZVSInitialize() || !ZVScriptInitialize())
        return false;
    ZVScriptSetAbortCallback(Abort);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size)
{
    // A function static, so the libraries are initialized once per process, on the first input.
    static bool s_started = Start();
    if (!s_started)
        return 0;
    ZVScriptModuleRef t_module = nullptr;
    if (ZVScriptCreateModuleFromBytes(p_data, p_size, t_module))
    {
        if (ZVScriptEnsureModuleIsUsable(t_module))
        {
            ZVStringRef t_listing = nullptr;
            if (ZVScriptCopyModuleListing(t_module, t_listing))
                ZVValueRelease(t_listing);
            ZVScriptInstanceRef t_instance = nullptr;
            if (ZVScriptCreateInstanceOfModule(t_module, t_instance))
            {
                for (uint32_t i = 0; i < t_module->definition_count; i++)
                {
                    ZVScriptDefinition *t_definition = t_module->definitions[i];
                    if (t_definition->kind != kZVScriptDefinitionKindHandler)
                        continue;
                    ZVScriptHandlerType *t_type = ZVScriptGetHandlerTypeOfDefinition(t_module, t_definition);
                    if (t_type->parameter_count != 0)
                        continue;
                    // Refilled for each handler, so a long-running one can't use up the next one's
                    // share.
                    s_budget = 2000;
                    ZVValueRef t_result = nullptr;
                    if (ZVScriptCallHandlerOfInstance(t_instance, t_definition, nullptr, 0, t_result))
                        ZVValueRelease(t_result);
                    // A failed or aborted handler is an ordinary outcome here; its error must not
                    // carry into the next call.
                    ZVErrorReset();
                }
                ZVScriptReleaseInstance(t_instance);
            }
        }
        ZVScriptReleaseModule(t_module);
    }
    ZVErrorReset();
    return 0;
}

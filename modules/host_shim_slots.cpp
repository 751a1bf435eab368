// The slots through which the shim table reaches the engine's own module functions.
#include "foundation/error.h"
#include "foundation/string.h"
#include "modules/builtin_table.h"

void ZVScriptCallHostShim(uint32_t p_slot, const char *p_function, void *r_result, void **p_arguments)
{
    ZVScriptBuiltinShim t_shim = p_slot < kZVScriptHostShimCount ? g_zv_script_host_shims[p_slot] : nullptr;
    if (t_shim == nullptr)
    {
        // Without the engine (a program of the module runtime alone) the function does not exist.
        ZVStringRef t_name = nullptr;
        if (ZVStringCreateWithCString(p_function, t_name))
        {
            ZVErrorThrowGenericWithMessage(ZVSTR("%{function} is not available without the engine"), "function",
                                           t_name, nullptr);
            ZVValueRelease(t_name);
        }
        return;
    }
    t_shim(r_result, p_arguments);
}

void ZVScriptSetHostShim(uint32_t p_slot, ZVScriptBuiltinShim p_shim)
{
    if (p_slot < kZVScriptHostShimCount)
        g_zv_script_host_shims[p_slot] = p_shim;
}

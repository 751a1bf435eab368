#include "engine/script/global_list.h"

#include "engine/script/variable.h"
#include "foundation/memory.h"
#include "foundation/name.h"

bool ZVGlobalListAdd(ZVVariable **&x_globals, uint16_t &x_count, ZVNameRef p_name)
{
    for (uint32_t i = 0; i < x_count; i++)
        if (ZVNameIsEqualToCaseless(x_globals[i]->GetName(), p_name))
            return true;
    ZVVariable *t_global = nullptr;
    if (!ZVVariableLookupGlobal(p_name, t_global))
        return false;
    // The count is 16 bits wide: the 65536th global is refused rather than wrapping the count to 0.
    uint32_t t_count = x_count;
    if (t_count == 0xFFFF || !ZVMemoryResizeArray(t_count + 1, x_globals, t_count))
        return false;
    x_globals[x_count] = t_global;
    x_count = uint16_t(t_count);
    return true;
}

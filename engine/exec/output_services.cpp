#include "engine/exec/output_services.h"

#include "engine/exec/exec_put.h"
#include "engine/script/debugger.h"

// Without a mode of its own the program puts into the message box, and refuses the other modes.
static bool DefaultOutput(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_mode)
{
    switch (p_mode)
    {
    case kZVOutputModeInto:
    case kZVOutputModePlain:
        return ZVMessageBoxPut(x_context, p_value, 1);
    case kZVOutputModeAfter:
        return ZVMessageBoxPut(x_context, p_value, 2);
    case kZVOutputModeBefore:
        return ZVMessageBoxPut(x_context, p_value, 3);
    default:
        return false;
    }
}

static constexpr ZVOutputServices kDefaults = {DefaultOutput};
constinit ZVSeam<ZVOutputServices> g_zv_output_services("output", kDefaults);

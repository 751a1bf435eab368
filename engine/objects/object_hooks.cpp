// The forward calls of the object base class: the adapter over the execution error list.
#include "engine/objects/object_hooks.h"

#include "engine/objects/object.h"
#include "engine/script/error_list.h"
#include "foundation/string.h"

// Error numbers of the list are 16-bit; larger ones do not occur.
void ZVExecErrorsAddWithValue(uint32_t p_error, uint32_t p_line, uint32_t p_column, ZVValueRef p_hint)
{
    g_exec_errors.AddWithValue(uint16_t(p_error), p_line, p_column, p_hint);
}

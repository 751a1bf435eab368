/*
 * Parses one expression and, when run, evaluates it and passes the value to the engine's get
 * service.
 */
#include "engine/commands/get_statement.h"

#include "engine/exec/exec_put.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_point.h"

namespace
{
constexpr uint16_t kZVParseErrorGetValue = 147;
constexpr uint32_t kZVExecErrorGetValue = 223;
} // namespace

ZVGet::~ZVGet()
{
    delete m_value;
}

ZVParseStatus ZVGet::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVScriptPointParseExpression(x_point, false, true, m_value) != kZVParseStatusNormal)
    {
        // Adds the statement's own error at the place where parsing stopped.
        g_parse_errors.AddAtPoint(kZVParseErrorGetValue, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVGet::Exec(ZVExecContext &x_context)
{
    // Starts as none so that the variable is valid before the evaluation fills it.
    ZVExecValue t_value = ZVExecValueMakeNone();
    if (!x_context.EvalExprAsExecValue(m_value, kZVExecErrorGetValue, t_value))
        return;
    ZVEngineExecGet(x_context, t_value);
    // This method still owns the value after the call, so it releases it here.
    ZVExecValueRelease(t_value);
}

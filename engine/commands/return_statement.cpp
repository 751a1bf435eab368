/*
 * Parses a return statement and, when run, evaluates its value, stores it in the execution context
 * and sets the status that ends the handler. Parse reads the value first and then an optional "for
 * value", "for error" or "with urlresult" clause, which it records as the mode. Exec uses that
 * mode to choose which setter of the context receives the value. The return status is set last, so
 * a failed evaluation, conversion or store does not end as a normal return.
 */
#include "engine/commands/return_statement.h"

#include "engine/exec/control_structures.h"
#include "engine/objects/engine_globals.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_handler.h"
#include "engine/script/script_point.h"
#include "engine/script/variable.h"

namespace
{

ZVParseStatus Fail(ZVScriptPoint &x_point, uint16_t p_error)
{
    g_parse_errors.AddAtPoint(p_error, x_point);
    return kZVParseStatusError;
}

} // namespace

// Either pointer may still be null here, which delete accepts: a plain return has no URL result,
// and a failed parse may have neither.
ZVReturn::~ZVReturn()
{
    delete m_value;
    delete m_url_result;
}

ZVParseStatus ZVReturn::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVScriptPointParseExpression(x_point, false, true, m_value) != kZVParseStatusNormal)
        return Fail(x_point, kZVParseErrorReturnValue);

    ZVTokenType t_type;
    // Nothing after the value leaves the mode plain, as the constructor set it.
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return kZVParseStatusNormal;
    if (t_type == kZVTokenTypeIdentifier && x_point.TokenIs("for"))
    {
        if (x_point.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier)
            return Fail(x_point, kZVParseErrorReturnFor);
        if (x_point.TokenIs("value"))
            m_mode = kZVReturnModeForValue;
        else if (x_point.TokenIs("error"))
            m_mode = kZVReturnModeForError;
        else
            return Fail(x_point, kZVParseErrorReturnFor);
        // Only command and function handlers have a caller that reads the mode.
        ZVScriptHandler *t_handler = x_point.GetHandler();
        // Without a handler at the script point this test is passed over and the mode stands.
        if (t_handler != nullptr && t_handler->GetKind() != kZVScriptHandlerKindMessage &&
            t_handler->GetKind() != kZVScriptHandlerKindFunction)
            return Fail(x_point, kZVParseErrorReturnForInHandler);
        return kZVParseStatusNormal;
    }
    if (t_type == kZVTokenTypeIdentifier && x_point.TokenIs("with"))
    {
        if (x_point.Next(t_type) != kZVParseStatusNormal || !x_point.TokenIs("urlresult"))
            return Fail(x_point, kZVParseErrorReturnValue);
        if (ZVScriptPointParseExpression(x_point, false, true, m_url_result) != kZVParseStatusNormal)
            return Fail(x_point, kZVParseErrorReturnValue);
        m_mode = kZVReturnModeURLResult;
        return kZVParseStatusNormal;
    }
    // Any other word is not part of this statement. Put it back so that the enclosing parser sees
    // it.
    x_point.Backup();
    return kZVParseStatusNormal;
}

void ZVReturn::Exec(ZVExecContext &x_context)
{
    ZVExecValue t_slot;
    if (!x_context.EvalExprAsExecValue(m_value, kZVExecErrorReturnValue, t_slot))
        return;
    // A plain return of a number leaves it unboxed in the result, which boxes it only when it is read as a
    // value.
    if (m_mode == kZVReturnModePlain && t_slot.type == kZVExecValueTypeDouble)
    {
        // The early exit is for the plain mode only. A number returned for value or for error goes
        // through the conversion below, because those setters take a value reference.
        x_context.SetResultReal(t_slot.double_value);
        x_context.SetStatus(kZVExecStatusReturnHandler);
        return;
    }
    ZVValueRef t_value = nullptr;
    // The conversion consumes the slot, also when it fails.
    if (!ZVExecTypeConvert(x_context, t_slot.type, &t_slot, kZVExecValueTypeValueRef, &t_value) ||
        x_context.HasError())
    {
        g_exec_errors.Add(uint16_t(kZVExecErrorReturnValue), x_context.GetLine(), x_context.GetColumn());
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    switch (m_mode)
    {
    case kZVReturnModeForValue:
        x_context.SetResultForValue(t_value);
        break;
    case kZVReturnModeForError:
        x_context.SetResultForError(t_value);
        break;
    case kZVReturnModeURLResult:
    {
        // The URL expression is evaluated before SetResult, so if it fails this statement has not
        // yet replaced the result. The value already converted must be released on that way out.
        ZVValueRef t_url = nullptr;
        if (!x_context.EvalExprAsValue(m_url_result, kZVExecErrorReturnValue, t_url))
        {
            ZVValueRelease(t_value);
            return;
        }
        x_context.SetResult(t_value);
        ZVVariable *t_url_result = ZVEngineGetUrlResultVariable();
        bool t_stored = t_url_result != nullptr && t_url_result->SetValue(t_url);
        ZVValueRelease(t_url);
        if (!t_stored)
        {
            ZVValueRelease(t_value);
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        break;
    }
    default:
        x_context.SetResult(t_value);
        break;
    }
    // The setters do not end this function's hold on the value, so it is released here once for
    // the modes that reach this point.
    ZVValueRelease(t_value);
    x_context.SetStatus(kZVExecStatusReturnHandler);
}

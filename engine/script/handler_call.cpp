#include "engine/script/handler_call.h"

#include <new>

#include "engine/script/container.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"
#include "engine/script/parameter.h"
#include "engine/script/script_handler.h"
#include "engine/script/script_point.h"
#include "engine/script/variable.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

namespace
{

// The result's return mode after a call: a return for value becomes "it" (commands) or the value
// (functions) and clears the result; a return for error empties "it".
void ApplyCommandReturnMode(ZVExecContext &x_context)
{
    ZVExecReturnMode t_mode = ZVExecGetReturnMode();
    if (t_mode == kZVExecReturnModeValue)
    {
        ZVVariable *t_result = ZVExecGetResultVariable();
        ZVValueRef t_value = t_result != nullptr ? t_result->GetValueRef() : nullptr;
        // The value is the result's own, which ClearResult releases: keep it until "it" has its copy.
        t_value = ZVValueRetain(t_value != nullptr ? t_value : ZVValueRef(kZVEmptyString));
        x_context.SetIt(t_value);
        ZVValueRelease(t_value);
        x_context.ClearResult();
    }
    else if (t_mode == kZVExecReturnModeError)
    {
        x_context.SetItToEmpty();
        ZVExecSetReturnMode(kZVExecReturnModePlain);
    }
}

} // namespace

ZVHandlerCall::ZVHandlerCall(ZVNameRef p_name) : m_name(ZVValueRetain(p_name)), m_parameters(nullptr) {}

ZVHandlerCall::~ZVHandlerCall()
{
    ZVParameterListDelete(m_parameters);
    ZVValueRelease(m_name);
}

ZVParseStatus ZVHandlerCall::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ParseParameterList(x_point, m_parameters) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorHandlerCall, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVHandlerCall::Exec(ZVExecContext &x_context)
{
    ZVExecStatus t_status = ZVMessagePathCallHandler(x_context, kZVScriptHandlerKindMessage, m_name, m_parameters);
    switch (t_status)
    {
    case kZVExecStatusNotHandled:
    case kZVExecStatusNotFound:
        x_context.SetStatus(kZVExecStatusError);
        return;
    case kZVExecStatusPass:
    case kZVExecStatusPassAll:
        t_status = kZVExecStatusNormal;
        break;
    default:
        break;
    }
    x_context.SetStatus(t_status);
    if (t_status == kZVExecStatusNormal)
        ApplyCommandReturnMode(x_context);
}

ZVFunctionCall::ZVFunctionCall(ZVNameRef p_name) : m_name(ZVValueRetain(p_name)), m_parameters(nullptr) {}

ZVFunctionCall::~ZVFunctionCall()
{
    ZVParameterListDelete(m_parameters);
    ZVValueRelease(m_name);
}

ZVParseStatus ZVFunctionCall::Parse(ZVScriptPoint &x_point, bool p_the)
{
    InitPosition(x_point);
    if (p_the)
        return kZVParseStatusNormal;
    if (ParseParameterList(x_point, m_parameters) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorFunctionCall, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVFunctionCall::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVExecStatus t_status = ZVMessagePathCallHandler(x_context, kZVScriptHandlerKindFunction, m_name, m_parameters);
    if (t_status != kZVExecStatusNormal && t_status != kZVExecStatusPass && t_status != kZVExecStatusPassAll)
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    x_context.SetStatus(kZVExecStatusNormal);
    ZVExecReturnMode t_mode = ZVExecGetReturnMode();
    if (t_mode == kZVExecReturnModeError)
    {
        ZVExecSetReturnMode(kZVExecReturnModePlain);
        r_value = ZVExecValueMakeString(kZVEmptyString);
        return;
    }
    ZVVariable *t_result = ZVExecGetResultVariable();
    ZVValueRef t_value = t_result != nullptr ? t_result->GetValueRef() : nullptr;
    r_value = ZVExecValueMakeValueRef(t_value != nullptr ? t_value : ZVValueRef(kZVEmptyString));
    if (t_mode == kZVExecReturnModeValue)
        x_context.ClearResult();
}

bool ZVFunctionCall::Describe(ZVStringRef x_text) const
{
    if (!ZVStringAppendFormat(x_text, "%@(", ZVNameGetString(m_name)))
        return false;
    for (ZVParameter *t_parameter = m_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
    {
        if (t_parameter != m_parameters && !ZVStringAppendFormat(x_text, ","))
            return false;
        if (t_parameter->GetExpression() != nullptr && !t_parameter->GetExpression()->Describe(x_text))
            return false;
    }
    return ZVStringAppendFormat(x_text, ")");
}

__attribute__((weak)) ZVExecStatus ZVMessagePathCallHandler(ZVExecContext &x_context, uint32_t p_kind,
                                                             ZVNameRef p_name, ZVParameter *p_parameters)
{
    ZVScriptHandlerList *t_list = x_context.GetHandlerList();
    ZVScriptHandler *t_handler = nullptr;
    if (t_list == nullptr ||
        t_list->Find(ZVScriptHandlerKind(p_kind), p_name, t_handler) != kZVExecStatusNormal)
        return kZVExecStatusNotHandled;

    // Parameters that designate a variable go by reference; the others by value.
    uint32_t t_count = 0;
    for (ZVParameter *t_parameter = p_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
        t_count++;
    ZVContainer *t_containers[64] = {};
    bool t_ok = true;
    uint32_t t_index = 0;
    for (ZVParameter *t_parameter = p_parameters; t_ok && t_parameter != nullptr;
         t_parameter = t_parameter->GetNext(), t_index++)
    {
        ZVExpression *t_expression = t_parameter->GetExpression();
        if (t_index < 64 && t_expression != nullptr && t_expression->GetRootVarRef() != nullptr)
        {
            ZVContainer *t_container = new (std::nothrow) ZVContainer();
            if (t_container != nullptr && t_parameter->EvalContainer(x_context, *t_container))
            {
                t_containers[t_index] = t_container;
                t_parameter->SetContainer(t_container);
                continue;
            }
            delete t_container;
        }
        ZVExecValue t_value = ZVExecValueMakeNone();
        t_ok = t_parameter->Eval(x_context, t_value);
        if (t_ok)
            t_parameter->SetExecValue(t_value);
        ZVExecValueRelease(t_value);
    }

    ZVExecStatus t_status = kZVExecStatusError;
    if (t_ok)
    {
        ZVExecContext t_context(x_context.GetObject(), t_list, t_handler);
        // The callee starts from the caller's settings; the setters keep the delimiters' references right.
        t_context.SetPart(x_context.GetPart());
        t_context.SetParentScript(x_context.GetParentScript());
        t_context.SetItemDelimiter(x_context.GetItemDelimiter());
        t_context.SetColumnDelimiter(x_context.GetColumnDelimiter());
        t_context.SetLineDelimiter(x_context.GetLineDelimiter());
        t_context.SetRowDelimiter(x_context.GetRowDelimiter());
        t_context.SetNumberFormat(x_context.GetNumberFormatWidth(), x_context.GetNumberFormatTrailing(),
                                  x_context.GetNumberFormatForced());
        t_context.SetCutOff(x_context.GetCutOff());
        t_context.SetStringComparisonOptions(x_context.GetStringComparisonOptions());
        t_context.SetConvertOctals(x_context.GetConvertOctals());
        t_context.SetWholeMatches(x_context.GetWholeMatches());
        t_context.SetUseSystemDate(x_context.GetUseSystemDate());
        t_context.SetUseUnicode(x_context.GetUseUnicode());
        t_context.SetStatus(kZVExecStatusNormal);
        ZVExecContext *t_calling = ZVExecGetCallingContext();
        ZVExecSetCallingContext(&x_context);
        t_status = t_handler->Execute(t_context, p_parameters);
        ZVExecSetCallingContext(t_calling);
    }
    t_index = 0;
    for (ZVParameter *t_parameter = p_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
        t_parameter->ClearValue();
    for (uint32_t i = 0; i < t_count && i < 64; i++)
        delete t_containers[i];
    return t_status;
}

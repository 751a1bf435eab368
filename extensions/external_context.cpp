#include "extensions/external_context.h"

#include "engine/objects/object_properties.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"

namespace
{

// Runs p_step in a copy of the calling context; errors it adds to an empty list are dropped again.
template <typename Step> bool InCopy(Step p_step)
{
    ZVExecContext *t_caller = ZVExecGetCallingContext();
    if (t_caller == nullptr)
        return false;
    bool t_had_errors = !g_exec_errors.IsEmpty();
    ZVExecContext t_context(t_caller->GetObject(), t_caller->GetHandlerList(), t_caller->GetHandler());
    t_context.CopyFrom(*t_caller);
    t_context.SetStatus(kZVExecStatusNormal);
    bool t_ok = p_step(t_context) && !t_context.HasError();
    if (!t_ok && !t_had_errors)
        g_exec_errors.Clear();
    return t_ok;
}

} // namespace

bool ZVExternalEvaluate(ZVStringRef p_expression, ZVValueRef &r_value)
{
    r_value = nullptr;
    ZVValueRef t_value = nullptr;
    bool t_ok = InCopy([&](ZVExecContext &x_context) {
        return ZVExecContext::EvalTextAsExpression(x_context, p_expression, t_value);
    });
    if (!t_ok)
    {
        ZVValueRelease(t_value);
        return false;
    }
    r_value = t_value;
    return true;
}

bool ZVExternalExecute(ZVStringRef p_statements)
{
    return InCopy([&](ZVExecContext &x_context) {
        ZVExecContext::DoScript(x_context, p_statements, x_context.GetLine(), x_context.GetColumn());
        return true;
    });
}

bool ZVExternalResolveObject(ZVStringRef p_expression, ZVObject *&r_object)
{
    r_object = nullptr;
    ZVObject *t_object = nullptr;
    bool t_ok = InCopy([&](ZVExecContext &x_context) {
        uint32_t t_part = 0;
        return ZVInterfaceResolveObjectText(x_context, p_expression, t_object, t_part) && t_object != nullptr;
    });
    r_object = t_ok ? t_object : nullptr;
    return t_ok;
}

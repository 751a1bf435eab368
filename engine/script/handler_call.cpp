/*
 * Calls handlers by name, once as a statement and once as an expression, through the dispatch
 * services. Parsing reads the parameters and asks whether an engine hook answers the name. The
 * first run, or the first request for the call site, then looks for a private handler of the
 * running script and keeps the answer in the node. After the dispatched call, the global return
 * mode decides how the result variable is used: the statement may move it into "it", the
 * expression turns it into its own value. The end of the code supplies the services that stand in
 * until the message path is installed.
 */
#include "engine/script/handler_call.h"

#include "engine/objects/engine_globals.h"
#include "engine/script/error_list.h"
#include "engine/script/functions/function.h"
#include "engine/script/handler_dispatch.h"
#include "engine/script/handler_list.h"
#include "engine/script/exec_context.h"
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
        // With no result variable, or one that holds no value, "it" receives the empty string.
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
        // ClearResult is not called here, so the result stays for the script to read. The mode
        // goes back to plain, or the next command to finish normally could empty "it" for an error
        // that was not its own.
        x_context.SetItToEmpty();
        ZVExecSetReturnMode(kZVExecReturnModePlain);
    }
}

// A name that an engine hook answers is the hook's: the call is marked so, and counts as looked up, so that
// no private handler of the script stands in for it.
void NoteHook(ZVNameRef p_name, bool &r_hook, bool &r_looked_up)
{
    if (!ZVEngineHookHasHandler(p_name))
        return;
    r_hook = true;
    r_looked_up = true;
}

} // namespace

ZVHandlerCall::ZVHandlerCall(ZVNameRef p_name) : m_name(ZVValueRetain(p_name)), m_parameters(nullptr) {}

ZVHandlerCall::~ZVHandlerCall()
{
    // The node owns its parameter list and one reference to its name.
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
    // The hook question is asked once, at parse time. A hook that starts to answer the name later
    // is not noticed by this node.
    NoteHook(m_name, m_hook, m_looked_up);
    return kZVParseStatusNormal;
}

// The private handler of the name in the running script, when there is one; looked for once per node.
static ZVScriptHandler *FindPrivateHandler(ZVExecContext &x_context, uint32_t p_kind, ZVNameRef p_name,
                                           ZVScriptHandler *&x_cached, bool &x_looked_up)
{
    // A null answer is remembered too, so a call to a public handler does not search the script
    // again on every execution. The flag, not the pointer, tells whether the search was made.
    if (!x_looked_up)
    {
        ZVScriptHandler *t_handler = g_zv_handler_dispatch_services->find_handler(x_context, p_kind, p_name);
        // A public handler found here is dropped on purpose: it has to be reached through the
        // message path, where other objects may come before it.
        x_cached = t_handler != nullptr && t_handler->IsPrivate() ? t_handler : nullptr;
        x_looked_up = true;
    }
    return x_cached;
}

void ZVHandlerCall::Exec(ZVExecContext &x_context)
{
    ZVScriptHandler *t_private =
        FindPrivateHandler(x_context, kZVScriptHandlerKindMessage, m_name, m_private, m_looked_up);
    g_zv_handler_dispatch_services->call(x_context, t_private, m_parameters, m_name, m_line, m_column, m_hook, false,
                                         &m_site);
    // After an error or an exit, "it" and the return mode are left as the call left them.
    if (x_context.GetStatus() == kZVExecStatusNormal)
        ApplyCommandReturnMode(x_context);
}

ZVCallSite *ZVHandlerCall::LookUpRememberedSite(ZVExecContext &x_context)
{
    // Null tells the caller to take the general route, since a remembered site describes a public
    // handler and cannot stand for a private one or a hook.
    if (m_hook || FindPrivateHandler(x_context, kZVScriptHandlerKindMessage, m_name, m_private, m_looked_up) != nullptr)
        return nullptr;
    return &m_site;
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
    // The form with "the" has no parameter list, so m_parameters stays null and nothing more is
    // read from the script.
    if (p_the)
    {
        NoteHook(m_name, m_hook, m_looked_up);
        return kZVParseStatusNormal;
    }
    if (ParseParameterList(x_point, m_parameters) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorFunctionCall, x_point);
        return kZVParseStatusError;
    }
    NoteHook(m_name, m_hook, m_looked_up);
    return kZVParseStatusNormal;
}

// Makes the call, then reads its value back from the result variable. On failure r_value is not
// written, so the caller must check the status first.
void ZVFunctionCall::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVScriptHandler *t_private =
        FindPrivateHandler(x_context, kZVScriptHandlerKindFunction, m_name, m_private, m_looked_up);
    g_zv_handler_dispatch_services->call(x_context, t_private, m_parameters, m_name, m_line, m_column, m_hook, true,
                                         &m_site);
    if (x_context.GetStatus() != kZVExecStatusNormal)
    {
        // A request to leave all handlers passes through unchanged, so that it can unwind the
        // callers as well. Whatever else is not normal becomes a plain error, because an
        // expression without a value cannot go on.
        if (x_context.GetStatus() != kZVExecStatusExitAllHandlers)
            x_context.SetStatus(kZVExecStatusError);
        return;
    }
    x_context.SetStatus(kZVExecStatusNormal);
    ZVExecReturnMode t_mode = ZVExecGetReturnMode();
    if (t_mode == kZVExecReturnModeError)
    {
        // A function that returned for error evaluates to the empty string. The result keeps what
        // the handler left there, and the mode is reset so that it does not affect the next call.
        ZVExecSetReturnMode(kZVExecReturnModePlain);
        r_value = ZVExecValueMakeString(kZVEmptyString);
        return;
    }
    ZVVariable *t_result = ZVExecGetResultVariable();
    // A number left unboxed in the result goes on unboxed.
    if (t_result != nullptr && !t_result->IsLiteralName() &&
        t_result->GetExecValue().type == kZVExecValueTypeDouble)
        r_value = ZVExecValueMakeDouble(t_result->GetExecValue().double_value);
    else
    {
        ZVValueRef t_value = t_result != nullptr ? t_result->GetValueRef() : nullptr;
        r_value = ZVExecValueMakeValueRef(t_value != nullptr ? t_value : ZVValueRef(kZVEmptyString));
    }
    // This comes last because ClearResult empties the variable that r_value was just read from.
    if (t_mode == kZVExecReturnModeValue)
        x_context.ClearResult();
}

bool ZVFunctionCall::EvalCalledReal(ZVExecContext &x_context, double &r_real)
{
    ZVCallSite *t_site = GetRememberedSite(x_context);
    // Without a site, ready_call is not tried and false comes back with nothing evaluated, which
    // leaves the caller free to use Eval.
    return t_site != nullptr &&
           g_zv_handler_dispatch_services->ready_call(x_context, m_parameters, m_line, m_column, *t_site, r_real);
}

ZVCallSite *ZVFunctionCall::LookUpRememberedSite(ZVExecContext &x_context)
{
    if (m_hook || FindPrivateHandler(x_context, kZVScriptHandlerKindFunction, m_name, m_private, m_looked_up) != nullptr)
        return nullptr;
    return &m_site;
}

// Appends the call as source text. A parameter without an expression leaves its place empty, so f
// with three parameters, the middle one missing, gives "f(a,,b)"; a call without parameters gives
// "f()". On failure the text already appended stays in x_text.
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

namespace
{

// No message path: the running script's handlers are not looked up, and a call reaches nobody.
ZVScriptHandler *DefaultFindHandler(ZVExecContext &, uint32_t, ZVNameRef)
{
    return nullptr;
}

void DefaultCall(ZVExecContext &x_context, ZVScriptHandler *, ZVParameter *, ZVNameRef, uint32_t, uint32_t, bool,
                 bool, ZVCallSite *)
{
    ZVFunctionBodyUnavailable(x_context, "the message path");
}

bool DefaultReadyCall(ZVExecContext &, ZVParameter *, uint32_t, uint32_t, ZVCallSite &, double &)
{
    // False means that nothing was done, so callers fall back to the general call, which reports
    // the error.
    return false;
}

constexpr ZVHandlerDispatchServices kDispatchDefaults = {DefaultFindHandler, DefaultCall, DefaultReadyCall};

} // namespace

// constinit has the seam filled in at compile time, so the defaults are already there for code
// that runs during static initialisation.
constinit ZVSeam<ZVHandlerDispatchServices> g_zv_handler_dispatch_services("dispatch", kDispatchDefaults);

// Running one handler for the object on the path, the messageHandled notice, and the short texts run as
// handlers of their own (message scripts and expression scripts).
#include <new>

#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/property_table.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"
#include "engine/script/message_path.h"
#include "engine/script/recursion.h"
#include "engine/script/script_handler.h"
#include "engine/script/variable.h"
#include "foundation/string_format.h"

// Shared by parse failures and failed runs of an expression script, so a caller sees the same text
// in both cases.
static const char kZVEvalFailureText[] = "Error parsing expression\n";

// Gives a new string whose reference passes to the caller, or null when the string cannot be
// created.
static ZVValueRef ZVEvalFailureValue()
{
    ZVStringRef t_text = nullptr;
    if (!ZVStringCreateWithCString(kZVEvalFailureText, t_text))
        return nullptr;
    return t_text;
}

// The shared body of own and behavior handlers: p_holder is the object whose script holds the handler (the
// receiver itself, or the behavior), p_list its handler list.
// p_held: a handle of p_holder that the caller keeps, with the holder's busy count raised, for the whole run
// (null: the run takes its own).
static ZVExecStatus ZVRunPathHandler(ZVObject *p_object, ZVObject *p_holder, ZVScriptHandlerList *p_list,
                                     ZVParentScriptUse *p_use, ZVScriptHandler *p_handler,
                                     ZVParameter *p_parameters, const ZVExecContext *p_caller = nullptr,
                                     const ZVObjectHandle *p_held = nullptr)
{
    // This check comes before the handle, the busy count and the context are set up, so the early
    // return has nothing to undo. No messageHandled notice goes out for a refused run.
    if (ZVRecursionIsTooDeep())
    {
        g_exec_errors.Add(kZVExecErrorRecursionLimit, 0, 0);
        ZVEngineSetErrorObject(p_object);
        return kZVExecStatusError;
    }

    // Sent before the handler runs, so the notice precedes any effect of the handler itself.
    if (ZVEngineGetMessageMessages())
        ZVObjectNotifyMessageHandled(p_object, p_handler->GetKind(), p_handler->GetName(), true);

    // The handler may delete the object that holds it. The handle tells afterwards whether
    // p_holder still exists; without it, lowering the busy count could touch a freed object.
    ZVObjectHandle t_own_holder;
    if (p_held == nullptr)
    {
        t_own_holder = p_holder->GetHandle();
        p_holder->RaiseBusyCount();
    }
    // From here on both cases read the same handle, so the error report below need not know who
    // took it.
    const ZVObjectHandle &t_holder = p_held != nullptr ? *p_held : t_own_holder;

    ZVExecContext t_context(p_object, p_list, p_handler);
    t_context.SetParentScript(p_use);
    if (p_caller != nullptr)
        t_context.InheritStackBand(*p_caller);

    // The receiver's stack is looked for only while the debugger traces one.
    ZVObject *t_traced_stack = ZVDebugGetTracedStack();
    // Worked out before the run and kept, because p_object may no longer exist once the handler
    // has returned. Nothing after Execute uses p_object.
    bool t_traced = t_traced_stack != nullptr && p_object->GetStack() == t_traced_stack;

    ZVExecStatus t_status = p_handler->Execute(t_context, p_parameters);
    if (t_traced)
        ZVDebugTraceDone(t_context);

    // Added after the errors the handler itself recorded. When an error status passes out through
    // nested runs, each run adds its own entry, innermost first.
    if (t_status == kZVExecStatusError)
    {
        // The trace names the script that failed: the behavior's for behavior handlers.
        ZVAutoRelease<ZVStringRef> t_id;
        ZVObject *t_holder_object = t_holder.Get();
        // When the holder was deleted during the run, or its long id cannot be built, the entry is
        // still added, only without a name.
        if (t_holder_object != nullptr && t_holder_object->GetNames(kZVObjectNameFormLongId, t_id.Out()))
            g_exec_errors.AddWithValue(kZVExecErrorHandlerInObject, 0, 0, t_id.Get());
        else
            g_exec_errors.Add(kZVExecErrorHandlerInObject, 0, 0);
    }

    // Only the side that raised the count lowers it: with p_held given, that is left to the
    // caller.
    if (p_held == nullptr && t_holder.IsValid())
        p_holder->LowerBusyCount();
    return t_status;
}

// Receiver and holder are the same object here, so there is no parent script use to record and the
// run takes its own handle.
ZVExecStatus ZVObjectExecuteOwnHandler(ZVObject *p_object, ZVScriptHandler *p_handler, ZVParameter *p_parameters)
{
    return ZVRunPathHandler(p_object, p_object, p_object->GetHandlerList(), nullptr, p_handler, p_parameters);
}

// For a caller that already holds the object: p_held must be a handle of p_object, and its busy
// count must stay raised until this returns. The new context also takes over the stack band of
// p_caller.
ZVExecStatus ZVObjectExecuteOwnHandlerFrom(ZVObject *p_object, ZVScriptHandler *p_handler, ZVParameter *p_parameters,
                                          const ZVExecContext &p_caller, const ZVObjectHandle &p_held)
{
    return ZVRunPathHandler(p_object, p_object, p_object->GetHandlerList(), nullptr, p_handler, p_parameters,
                            &p_caller, &p_held);
}

// The handler runs with p_object as the context's object, while its names are looked up in the
// handler list of p_behavior. A failure is therefore reported under the behavior's long id.
ZVExecStatus ZVObjectExecuteBehaviorHandler(ZVObject *p_object, ZVParentScriptUse *p_use, ZVObject *p_behavior,
                                            ZVScriptHandler *p_handler, ZVParameter *p_parameters)
{
    return ZVRunPathHandler(p_object, p_behavior, p_behavior->GetHandlerList(), p_use, p_handler, p_parameters);
}

void ZVObjectNotifyMessageHandled(ZVObject *p_object, uint32_t p_kind, ZVNameRef p_handler_name, bool p_handled)
{
    // The notice must not announce itself, nor disturb the result the handler is about to see.
    bool t_old_flag = ZVEngineGetMessageMessages();
    // Messages sent while the notice is handled go through ZVRunPathHandler too, and with the flag
    // left on each would send another notice, without end.
    ZVEngineSetMessageMessages(false);
    ZVVariable *t_result = ZVExecGetResultVariable();
    ZVValueRef t_saved = nullptr;
    if (t_result != nullptr && !t_result->CopyValueRef(t_saved))
        t_saved = nullptr;

    ZVAutoRelease<ZVStringRef> t_kind;
    if (ZVStringCreateWithCString(ZVScriptHandlerKindName(p_kind), t_kind.Out()))
    {
        // The notice carries two parameters in this order: the kind's name, then the handler's
        // name.
        ZVValueRef t_values[2] = {t_kind.Get(), ZVNameGetString(p_handler_name)};
        ZVParameter *t_chain = nullptr;
        if (ZVParameterChainCreateWithValues(t_values, 2, t_chain))
        {
            ZVObjectMessage(p_object, ZVNAME(p_handled ? "messageHandled" : "messageNotHandled"), t_chain, true,
                            false, false);
            ZVParameterChainDelete(t_chain);
        }
    }

    if (t_result != nullptr && t_saved != nullptr)
        t_result->SetValue(t_saved);
    ZVValueRelease(t_saved);
    // Puts back the earlier value rather than true, so a call made while the flag was already off
    // leaves it off.
    ZVEngineSetMessageMessages(t_old_flag);
}

// ---- Message scripts.

// The text wrapped as one handler and parsed into a fresh list of the object; null when it does not parse.
static ZVScriptHandlerList *ZVParseWrappedScript(ZVObject *p_object, const char *p_format, ZVStringRef p_text,
                                                 const char *p_handler, bool p_suppress_errors,
                                                 ZVScriptHandler *&r_handler)
{
    // p_format holds one %@ for the text, and p_handler must be the name the format gives the
    // handler, or the lookup below finds nothing.
    ZVAutoRelease<ZVStringRef> t_script;
    if (!ZVStringFormat(t_script.Out(), p_format, p_text))
        return nullptr;
    ZVScriptHandlerList *t_list = new (std::nothrow) ZVScriptHandlerList();
    if (t_list == nullptr)
        return nullptr;
    bool t_parsed;
    if (p_suppress_errors)
    {
        // The suppression ends with this block, so it covers the parse alone and not the later
        // run.
        ZVErrorSuppression t_suppress;
        t_parsed = t_list->ParseString(p_object, t_script.Get());
    }
    else
        t_parsed = t_list->ParseString(p_object, t_script.Get());
    r_handler = t_parsed ? t_list->FindInKind(kZVScriptHandlerKindMessage, ZVNAME(p_handler)) : nullptr;
    if (r_handler == nullptr)
    {
        // On failure the list is deleted here and r_handler is null. On success the caller owns
        // the list and must keep it until the handler has finished.
        delete t_list;
        return nullptr;
    }
    return t_list;
}

bool ZVObjectExecuteMessageScript(ZVObject *p_object, ZVStringRef p_text, ZVParameter *p_parameters,
                                  bool p_clear_errors_on_failure)
{
    ZVScriptHandler *t_handler;
    ZVScriptHandlerList *t_list =
        ZVParseWrappedScript(p_object, "on message\n%@\nend message\n", p_text, "message", true, t_handler);
    // A text that does not parse leaves before any engine state is changed, so there is nothing to
    // restore.
    if (t_list == nullptr)
        return false;

    // The script may delete the old target, so it is kept as a handle. The part is put back only
    // while that target still exists.
    ZVObjectHandle t_old_target(ZVEngineGetTargetObject());
    ZVObject *t_old_part = ZVEngineGetTargetPart();
    ZVEngineSetTarget(p_object, nullptr);
    bool t_old_lock = g_engine.lock_error_dialogs;
    g_engine.lock_error_dialogs = true;

    // The block ends the context, which refers to t_list, before the list is deleted.
    ZVExecStatus t_status;
    {
        ZVExecContext t_context(p_object, t_list, t_handler);
        t_status = t_handler->Execute(t_context, p_parameters);
    }

    g_engine.lock_error_dialogs = t_old_lock;
    ZVEngineSetTarget(t_old_target.Get(), t_old_target.IsValid() ? t_old_part : nullptr);
    delete t_list;

    // Any status other than normal counts as failure, not just an error.
    if (t_status == kZVExecStatusNormal)
        return true;
    if (p_clear_errors_on_failure)
        g_exec_errors.Clear();
    return false;
}

// Runs the expression as the body of a return statement and reads the answer from the result
// variable. For "1 + 2" the script is "on eval", "return 1 + 2", "end eval", and r_value becomes
// 3. On failure r_value is the failure text and the context's status is error.
void ZVObjectEvalExpressionScript(ZVObject *p_object, ZVExecContext &x_context, ZVStringRef p_expression,
                                  ZVValueRef &r_value)
{
    r_value = nullptr;
    ZVScriptHandler *t_handler;
    ZVScriptHandlerList *t_list =
        ZVParseWrappedScript(p_object, "on eval\nreturn %@\nend eval\n", p_expression, "eval", false, t_handler);
    if (t_list == nullptr)
    {
        r_value = ZVEvalFailureValue();
        x_context.SetStatus(kZVExecStatusError);
        return;
    }

    ZVObjectHandle t_old_target(ZVEngineGetTargetObject());
    ZVObject *t_old_part = ZVEngineGetTargetPart();
    ZVEngineSetTarget(p_object, nullptr);
    // The run borrows the caller's context instead of making a new one, so its list, handler and
    // status are saved first.
    ZVScriptHandlerList *t_old_list = x_context.GetHandlerList();
    ZVScriptHandler *t_old_handler = x_context.GetHandler();
    ZVExecStatus t_old_status = x_context.GetStatus();
    x_context.SetHandlerList(t_list);
    x_context.SetHandler(t_handler);
    bool t_old_lock = g_engine.lock_error_dialogs;
    g_engine.lock_error_dialogs = true;
    ZVObjectHandle t_self = p_object->GetHandle();
    p_object->RaiseBusyCount();

    ZVExecStatus t_status = t_handler->Execute(x_context, nullptr);

    if (t_self.IsValid())
        p_object->LowerBusyCount();
    g_engine.lock_error_dialogs = t_old_lock;
    // The context must point back at its own list and handler before t_list is deleted, or it
    // would be left with dangling pointers.
    x_context.SetHandlerList(t_old_list);
    x_context.SetHandler(t_old_handler);
    ZVEngineSetTarget(t_old_target.Get(), t_old_target.IsValid() ? t_old_part : nullptr);
    delete t_list;

    ZVVariable *t_result = ZVExecGetResultVariable();
    if (t_status == kZVExecStatusNormal && t_result != nullptr && t_result->CopyValueRef(r_value))
    {
        // The run may have changed the status of the shared context; a successful evaluation
        // leaves it as it was before.
        x_context.SetStatus(t_old_status);
        return;
    }
    ZVValueRelease(r_value);
    r_value = ZVEvalFailureValue();
    x_context.SetStatus(kZVExecStatusError);
}

bool ZVObject::ExecuteMessageScript(ZVStringRef p_text, ZVParameter *p_parameters)
{
    // The callers decide what becomes of the errors of a failed run.
    return ZVObjectExecuteMessageScript(this, p_text, p_parameters, false);
}

/*
 * Runs text as script, delivers messages to objects, calls handlers and manages script lists,
 * library stacks, locks and assertions. Send and call split their text into a name and parameters,
 * deliver it, and may fall back to running it as a statement. Dispatch tries the front scripts
 * before the target's own path, as does a handler call with no handler at hand. The bodies share
 * engine-wide state: the debug context stack, the calling context, the default stack, the target
 * and the message lock. Failures reach the caller as a status or a thrown error on x_context.
 */
#include "engine/exec/exec_messaging.h"

#include "engine/exec/dispatch_binding.h"
#include "engine/runtime/system_front_end.h"
#include "engine/script/secure_mode.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/parent_script.h"
#include "engine/objects/property_table.h"
#include "engine/script/container.h"
#include "engine/script/debugger.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/handler_list.h"
#include "engine/script/message_path.h"
#include "engine/script/parameter.h"
#include "engine/script/script_handler.h"
#include "engine/script/script_hooks.h"
#include "engine/script/variable.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "engine/runtime/mode_services.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"

namespace
{

// Pushes the context for the duration of a nested run when the context stack has room.
class ContextStackEntry
{
  public:
    // Remembers whether the push worked, so the destructor pops just its own entry; popping after
    // a failed push would take away an outer one.
    explicit ContextStackEntry(ZVExecContext &x_context) : m_pushed(ZVDebugContextStackPush(&x_context)) {}
    ~ContextStackEntry()
    {
        if (m_pushed)
            ZVDebugContextStackPop();
    }
    ContextStackEntry(const ContextStackEntry &) = delete;
    ContextStackEntry &operator=(const ContextStackEntry &) = delete;

  private:
    bool m_pushed;
};

// An explicit delivery is always delivered: messages locked is cleared for its duration and then restored.
class MessagesUnlocked
{
  public:
    // Nested deliveries unwind in reverse order, so each restores the value it found. A lock or
    // unlock made by a handler during the delivery is therefore undone at its end.
    MessagesUnlocked() : m_saved(g_engine.lock_messages) { g_engine.lock_messages = false; }
    ~MessagesUnlocked() { g_engine.lock_messages = m_saved; }
    MessagesUnlocked(const MessagesUnlocked &) = delete;
    MessagesUnlocked &operator=(const MessagesUnlocked &) = delete;

  private:
    bool m_saved;
};

bool IsWhiteSpace(unichar_t p_char)
{
    return p_char == ' ' || p_char == '\t' || p_char == '\n' || p_char == '\r';
}

// One parameter piece: its value when it evaluates as an expression, else its own text. The status is
// normal afterwards either way.
bool EvaluatePiece(ZVExecContext &x_context, ZVStringRef p_piece, ZVValueRef &r_value)
{
    // A piece such as 1 + 2 can arrive as 3, while text that does not evaluate is passed on as
    // written. Either way r_value is filled.
    ZVExecStatus t_status = x_context.GetStatus();
    bool t_evaluated;
    {
        // A piece that is not an expression is a literal: its failure records nothing.
        ZVErrorSuppression t_suppress;
        t_evaluated = ZVExecContext::EvalTextAsExpression(x_context, p_piece, r_value);
    }
    // An error status from before the piece is cleared as well; another status is put back as it
    // was.
    x_context.SetStatus(t_status == kZVExecStatusError ? kZVExecStatusNormal : t_status);
    if (t_evaluated)
        return true;
    r_value = ZVValueRetain(p_piece);
    return true;
}

// The line a message not handled runs as: the name, a space and the parameters joined by commas.
bool BuildMessageLine(ZVExecContext &x_context, ZVNameRef p_name, ZVParameter *p_parameters, ZVStringRef &r_line)
{
    // Appending needs a mutable string, so the name is copied first; foo with the parameters 1 and
    // 2 becomes foo 1,2.
    ZVAutoRelease<ZVStringRef> t_line;
    if (!ZVStringMutableCopy(ZVNameGetString(p_name), t_line.Out()))
        return false;
    bool t_first = true;
    for (ZVParameter *t_parameter = p_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
    {
        ZVAutoRelease<ZVValueRef> t_value;
        ZVAutoRelease<ZVStringRef> t_text;
        if (!t_parameter->CopyValue(x_context, t_value.Out()) || !x_context.ConvertToString(t_value.Get(), t_text.Out()))
            return false;
        if (!ZVStringAppendNativeChar(t_line.Get(), t_first ? ' ' : ',') || !ZVStringAppend(t_line.Get(), t_text.Get()))
            return false;
        t_first = false;
    }
    return ZVStringCopy(t_line.Get(), r_line);
}

// Send and call both come here and differ by p_send, which ZVObjectMessage receives. The function
// owns the name and the parameter chain from the split and releases them at its end, after the
// fallback and the error texts have used them.
void DeliverMessage(ZVExecContext &x_context, ZVStringRef p_message, ZVObject *p_target, bool p_send)
{
    ZVObject *t_target = p_target != nullptr ? p_target : x_context.GetObject();
    if (t_target == nullptr)
    {
        x_context.Throw(kZVExecErrorSendTarget);
        return;
    }
    ZVNameRef t_name = nullptr;
    ZVParameter *t_parameters = nullptr;
    // A failed split has already given up what it made, so this path has nothing to free.
    if (!ZVEngineSplitMessage(x_context, p_message, t_name, t_parameters))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }

    // Taken before the delivery because a handler may delete the target; the handle is checked
    // before the object is touched again.
    ZVObjectHandle t_handle = t_target->GetHandle();
    ZVExecStatus t_status;
    {
        MessagesUnlocked t_unlocked;
        ContextStackEntry t_entry(x_context);
        t_status = ZVObjectMessage(t_target, t_name, t_parameters, p_send, true, false);
        if (t_status == kZVExecStatusNotHandled && t_handle.IsValid())
        {
            // A message can be left not handled although the target has a private handler of that
            // name. That is an error, and the text is not run as a statement.
            ZVScriptHandler *t_handler = t_target->FindHandler(kZVScriptHandlerKindMessage, t_name);
            if (t_handler != nullptr && t_handler->IsPrivate())
                x_context.Throw(kZVExecErrorSend, ZVNameGetString(t_name));
            else
            {
                // Nobody took it: it runs as a statement of the target, "beep" doing what the command does.
                ZVAutoRelease<ZVStringRef> t_line;
                if (BuildMessageLine(x_context, t_name, t_parameters, t_line.Out()) &&
                    !ZVObjectExecuteMessageScript(t_target, t_line.Get(), nullptr, false))
                    x_context.SetStatus(kZVExecStatusError);
            }
        }
        else if (t_status == kZVExecStatusError)
            x_context.Throw(kZVExecErrorSend, ZVNameGetString(t_name));
    }
    ZVParameterChainDelete(t_parameters);
    ZVValueRelease(t_name);
}

} // namespace

// ---- Running text.

void ZVEngineExecDo(ZVExecContext &x_context, ZVStringRef p_script, uint32_t p_line, uint32_t p_column)
{
    x_context.SetLineAndColumn(p_line, p_column);
    ContextStackEntry t_entry(x_context);
    ZVExecContext::DoScript(x_context, p_script, p_line, p_column);
}

void ZVEngineExecDoInCaller(ZVExecContext &x_context, ZVStringRef p_script, uint32_t p_line, uint32_t p_column)
{
    x_context.SetLineAndColumn(p_line, p_column);
    bool t_pushed = ZVDebugContextStackPush(&x_context);
    uint16_t t_depth = ZVDebugGetContextStackDepth();
    if (t_depth > 1)
    {
        // The caller lies one below the top. When ZVEngineExecDispatchWithContext called this
        // handler, the caller's entry is at 0 and this context's at 1, so depth 2 leads to index
        // 0. The text then runs in the caller's context, not in this one.
        ZVExecContext *t_caller = ZVDebugGetContextAt(uint16_t(t_depth - 2));
        ZVExecContext::DoScript(*t_caller, p_script, p_line, p_column);
        // The caller's status belongs to the caller; a failure is this statement's.
        bool t_failed = t_caller->GetStatus() == kZVExecStatusError;
        // t_failed has to be read before this line, as the reset wipes the status it comes from.
        t_caller->SetStatus(kZVExecStatusNormal);
        if (t_pushed)
            ZVDebugContextStackPop();
        if (t_failed)
            x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (t_pushed)
        ZVDebugContextStackPop();
    x_context.Throw(kZVExecErrorDoInCaller);
}

// The mode decides where the text runs: a program without browsers refuses it with error 702.
void ZVEngineExecDoInBrowser(ZVExecContext &x_context, ZVStringRef p_script)
{
    if (ZVModeDoInBrowser(x_context, p_script) != 1)
        x_context.SetStatus(kZVExecStatusError);
}

void ZVEngineExecDoAlternate(ZVExecContext &x_context, ZVStringRef p_script, ZVStringRef p_language)
{
    // The check comes before the text is run and gets the position of the statement; a refusal
    // ends the statement with an error status.
    if (!ZVSecureModeCheckAlternateLanguage(x_context.GetLine(), x_context.GetColumn()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVSystemDoAlternateLanguage(p_script, p_language);
}

void ZVDebuggingExecDebugDo(ZVExecContext &x_context, ZVStringRef p_script, uint32_t p_line, uint32_t p_column)
{
    x_context.SetLineAndColumn(p_line, p_column);
    ContextStackEntry t_entry(x_context);
    uint16_t t_depth = ZVDebugGetContextStackDepth();
    // After the push the depth can be 0 only if the push failed on an empty stack, and then there
    // is no context to run in.
    if (t_depth == 0)
        return;
    // The debugger chooses the context it inspects; without a choice, or beyond the stack, it is the top.
    if (ZVDebugGetContextIndex() == kZVDebugNoContext || ZVDebugGetContextIndex() >= t_depth)
        ZVDebugSetContextIndex(uint16_t(t_depth - 1));
    // The choice is stored outside this call, so a corrected index stays: with depth 3, an index
    // of 5 becomes 2.
    ZVExecContext *t_target = ZVDebugGetContextAt(ZVDebugGetContextIndex());
    ZVObject *t_object = t_target != nullptr ? t_target->GetObject() : nullptr;
    ZVObjectHandle t_stack = t_object != nullptr ? t_object->GetStack() : ZVObjectHandle();
    if (t_object == nullptr || (t_stack.IsValid() && !ZVStackIsUnlocked(t_stack.Get())))
    {
        // A protected stack's handlers are not to be looked into, nor run in.
        x_context.Throw(kZVExecErrorDebugProtectedStack);
        return;
    }
    ZVExecContext::DoScript(*t_target, p_script, p_line, p_column);
    // What the debugger types must not leave the inspected handler failing; its error lines stay for the
    // debugger to read.
    t_target->SetStatus(kZVExecStatusNormal);
}

void ZVEngineEvalValue(ZVExecContext &x_context, ZVStringRef p_text, ZVValueRef &r_value)
{
    r_value = nullptr;
    if (ZVStringIsEmpty(p_text))
    {
        r_value = ZVValueRetain(kZVEmptyString);
        return;
    }
    // The status is tested as well as the return value, so an evaluation that yields a value but
    // leaves an error is also refused.
    if (!ZVExecContext::EvalTextAsExpression(x_context, p_text, r_value) || x_context.HasError())
    {
        ZVValueRelease(r_value);
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusNormal);
        x_context.Throw(kZVExecErrorValue, p_text);
    }
}

void ZVEngineEvalValueWithObject(ZVExecContext &x_context, ZVStringRef p_text, ZVObject *p_object,
                                 ZVValueRef &r_value)
{
    r_value = nullptr;
    if (ZVStringIsEmpty(p_text))
    {
        r_value = ZVValueRetain(kZVEmptyString);
        return;
    }
    // The object's script sees the caller's delimiters, number format and comparison settings, but none of
    // its variables.
    ZVExecContext t_context(p_object, nullptr, nullptr);
    // CopyFrom comes first; the setters after it replace the object, parent script, handler list,
    // handler and status, which the copy might have brought over from the caller.
    t_context.CopyFrom(x_context);
    t_context.SetObject(p_object);
    t_context.SetParentScript(nullptr);
    t_context.SetHandlerList(nullptr);
    t_context.SetHandler(nullptr);
    t_context.SetStatus(kZVExecStatusNormal);
    ZVValueRef t_value = nullptr;
    ZVObjectEvalExpressionScript(p_object, t_context, p_text, t_value);
    // The evaluation leaves its error on the temporary context, which ends with this function, so
    // an error has to be thrown on x_context to reach the script.
    if (t_context.HasError())
    {
        ZVValueRelease(t_value);
        x_context.Throw(kZVExecErrorValue, p_text);
        return;
    }
    r_value = t_value;
}

// ---- Sending.

bool ZVEngineSplitMessage(ZVExecContext &x_context, ZVStringRef p_message, ZVNameRef &r_name,
                          ZVParameter *&r_parameters)
{
    // On success the caller owns r_name and the chain; r_parameters stays null when the message is
    // just a name. For foo 1,"a,b", the name is foo and the pieces are 1, then "a,b" cut as one,
    // then an empty one for the trailing comma.
    r_parameters = nullptr;
    uint32_t t_length = ZVStringGetLength(p_message);
    auto t_chars = [p_message](uint32_t p_index) { return ZVStringGetCharAtIndex(p_message, p_index); };
    uint32_t t_end = 0;
    while (t_end < t_length && !IsWhiteSpace(t_chars(t_end)))
        t_end++;
    ZVAutoRelease<ZVStringRef> t_name_text;
    if (!ZVStringCopySubstring(p_message, ZVRangeMake(0, t_end), t_name_text.Out()) ||
        !ZVNameCreate(t_name_text.Get(), r_name))
        return false;
    if (t_end >= t_length)
        return true;

    // The rest is cut at commas outside double quotes; an empty rest, or one ending in a comma, gives an
    // empty last piece.
    ZVParameter *t_tail = nullptr;
    // One white space character is skipped; further ones belong to the first piece.
    uint32_t t_start = t_end + 1;
    for (;;)
    {
        uint32_t t_cut = t_start;
        bool t_quoted = false;
        // Each double quote flips t_quoted, so a comma inside quotes does not cut. An unclosed
        // quote takes the rest of the message into one piece.
        while (t_cut < t_length && (t_quoted || t_chars(t_cut) != ','))
        {
            if (t_chars(t_cut) == '"')
                t_quoted = !t_quoted;
            t_cut++;
        }
        ZVAutoRelease<ZVStringRef> t_piece;
        ZVAutoRelease<ZVValueRef> t_value;
        ZVParameter *t_parameter = nullptr;
        bool t_made = ZVStringCopySubstring(p_message, ZVRangeMake(t_start, t_cut - t_start), t_piece.Out()) &&
                      EvaluatePiece(x_context, t_piece.Get(), t_value.Out());
        ZVValueRef t_one = t_value.Get();
        if (!t_made || !ZVParameterChainCreateWithValues(&t_one, 1, t_parameter))
        {
            // The pieces linked so far and the name are released, so this failure leaves both
            // outputs null.
            ZVParameterChainDelete(r_parameters);
            r_parameters = nullptr;
            ZVValueRelease(r_name);
            r_name = nullptr;
            return false;
        }
        if (t_tail == nullptr)
            r_parameters = t_parameter;
        else
            t_tail->SetNext(t_parameter);
        t_tail = t_parameter;
        // Tells the end of the text from a comma: for the message foo 1, the cut stops at index 5
        // with length 6, so one more turn makes the empty last piece.
        if (t_cut >= t_length)
            break;
        t_start = t_cut + 1;
    }
    return true;
}

void ZVEngineExecSendMessage(ZVExecContext &x_context, ZVStringRef p_message, ZVObject *p_target)
{
    DeliverMessage(x_context, p_message, p_target, true);
}

void ZVEngineExecCallMessage(ZVExecContext &x_context, ZVStringRef p_message, ZVObject *p_target)
{
    DeliverMessage(x_context, p_message, p_target, false);
}

void ZVEngineExecSendScript(ZVExecContext &x_context, ZVStringRef p_script, ZVObject *p_target)
{
    ZVObject *t_target = p_target != nullptr ? p_target : x_context.GetObject();
    if (t_target == nullptr)
    {
        x_context.Throw(kZVExecErrorSendTarget);
        return;
    }
    MessagesUnlocked t_unlocked;
    ContextStackEntry t_entry(x_context);
    if (!ZVObjectExecuteMessageScript(t_target, p_script, nullptr, false))
        x_context.SetStatus(kZVExecStatusError);
}

void ZVEngineExecSendToProgram(ZVExecContext &x_context, ZVStringRef, ZVStringRef, ZVStringRef p_event_type,
                               bool)
{
    if (p_event_type != nullptr && ZVStringGetLength(p_event_type) != 8)
    {
        x_context.Throw(kZVExecErrorSend);
        return;
    }
    if (!x_context.CheckProcessAccess())
        return;
    x_context.SetResultNativeString("not supported");
}

// Saves the default stack, target, target part, calling context and dynamic path, delivers p_name,
// puts them back, then reports the outcome in the variable it as handled, passed or unhandled. The
// early failures come before the first change, so they have nothing to undo.
void ZVEngineExecDispatch(ZVExecContext &x_context, uint32_t p_kind, ZVNameRef p_name, ZVObject *p_target,
                          ZVObject *p_part, ZVParameter *p_parameters)
{
    if (g_engine.screen != nullptr && g_engine.screen->CheckAbortKey())
    {
        x_context.Throw(kZVExecErrorAbortKey);
        return;
    }
    ZVObject *t_target = p_target != nullptr ? p_target : x_context.GetObject();
    if (t_target == nullptr)
    {
        x_context.Throw(kZVExecErrorDispatchTarget);
        return;
    }

    // Handles rather than pointers, because the handlers run below may delete the old default
    // stack or the old target.
    ZVObjectHandle t_old_default(ZVEngineGetDefaultStack());
    ZVObjectHandle t_stack = t_target->GetStack();
    if (t_stack.IsValid())
        ZVEngineSetDefaultStack(t_stack.Get());
    ZVObjectHandle t_old_target(ZVEngineGetTargetObject());
    ZVObject *t_old_part = ZVEngineGetTargetPart();
    ZVEngineSetTarget(t_target, p_part);
    ZVExecContext *t_old_calling = ZVExecGetCallingContext();
    ZVExecSetCallingContext(&x_context);
    bool t_old_dynamic = g_engine.dynamic_path;

    ZVObjectHandle t_self = t_target->GetHandle();
    ZVExecStatus t_status;
    {
        MessagesUnlocked t_unlocked;
        ContextStackEntry t_entry(x_context);
        // Front scripts see the message before the target. A status other than pass or not
        // handled, such as normal, ends the delivery here.
        t_status = ZVMessagePathSendToFrontScripts(p_kind, p_name, p_parameters);
        if (t_status == kZVExecStatusPass || t_status == kZVExecStatusNotHandled)
        {
            ZVExecStatus t_front = t_status;
            // A front script may have deleted the target; then the front status stands as the
            // result.
            if (t_self.IsValid())
            {
                t_status = t_target->Handle(p_kind, p_name, p_parameters, t_target);
                // A pass in the front scripts is not undone by nobody handling it further.
                if (t_status == kZVExecStatusNotHandled && t_front == kZVExecStatusPass)
                    t_status = kZVExecStatusPass;
            }
            if (t_status == kZVExecStatusError)
                x_context.Throw(kZVExecErrorDispatchRefused, ZVNameGetString(p_name));
        }
    }

    // A handler that chose another default stack keeps its choice.
    if (t_old_default.IsValid() && t_stack.IsValid() && ZVEngineGetDefaultStack() == t_stack.Get() &&
        t_old_default.Get() != t_stack.Get())
        ZVEngineSetDefaultStack(t_old_default.Get());
    // The part is a plain pointer, so it is restored only together with a target whose handle is
    // still valid.
    ZVEngineSetTarget(t_old_target.Get(), t_old_target.IsValid() ? t_old_part : nullptr);
    g_engine.dynamic_path = t_old_dynamic;
    ZVExecSetCallingContext(t_old_calling);

    const char *t_answer = nullptr;
    switch (t_status)
    {
    case kZVExecStatusNormal:
    case kZVExecStatusExitHandler:
        t_answer = "handled";
        break;
    case kZVExecStatusPass:
        t_answer = "passed";
        break;
    case kZVExecStatusNotHandled:
    case kZVExecStatusNotFound:
        t_answer = "unhandled";
        break;
    default:
        break;
    }
    // Kept across the assignment to the variable it, so a status set there cannot replace the one
    // left by the delivery.
    ZVExecStatus t_own = x_context.GetStatus();
    if (t_answer != nullptr)
        x_context.SetIt(ZVNameGetString(ZVNAME(t_answer)));
    else
        x_context.SetItToEmpty();
    x_context.SetStatus(t_own);
}

// ---- Handler calls of scripts.

ZVScriptHandler *ZVEngineFindDispatchHandler(ZVExecContext &x_context, uint32_t p_kind, ZVNameRef p_name)
{
    ZVScriptHandlerList *t_list = x_context.GetHandlerList();
    if (t_list == nullptr)
        return nullptr;
    return t_list->FindInKind(ZVScriptHandlerKind(p_kind), p_name);
}

// Stops at the first parameter that does not bind and leaves the earlier ones as they are, so
// ZVEngineReleaseDispatchParameters has work to do after a failure as well.
bool ZVEngineEvalDispatchParameters(ZVExecContext &x_context, ZVParameter *p_parameters, uint32_t p_error)
{
    for (ZVParameter *t_parameter = p_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
        if (!ZVDispatchBindParameter(x_context, t_parameter, p_error))
            return false;
    return true;
}

void ZVEngineReleaseDispatchParameters(ZVParameter *p_parameters)
{
    for (ZVParameter *t_parameter = p_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
    {
        // The container is read before ClearValue, which may drop the pointer, and deleted after
        // it, so the parameter is cleared while its container still exists. For a parameter
        // without a container the delete does nothing.
        ZVContainer *t_container = t_parameter->GetContainer();
        t_parameter->ClearValue();
        delete t_container;
    }
}

// Three routes lead to a handler: p_handler is run directly on the object, p_remembered goes
// through ZVObjectHandleRemembered, and otherwise the message goes to the front scripts and then
// the object. A hook can answer on the last two. The status is then folded into what the calling
// statement does: fail, go on or hand an exit upwards.
void ZVEngineExecDispatchWithContext(ZVExecContext &x_context, ZVScriptHandler *p_handler,
                                     ZVParameter *p_parameters, ZVNameRef p_name, uint32_t p_line,
                                     uint32_t p_column, bool p_hook, bool p_function,
                                     ZVScriptHandler *p_remembered)
{
    ZVObject *t_object = x_context.GetObject();
    uint32_t t_error = p_function ? kZVExecErrorCallFunction : kZVExecErrorCallCommand;
    if (g_engine.screen != nullptr && g_engine.screen->CheckAbortKey())
    {
        x_context.SetLineAndColumn(p_line, p_column);
        x_context.Throw(kZVExecErrorAbortKey);
        return;
    }
    if (t_object == nullptr)
    {
        x_context.SetLineAndColumn(p_line, p_column);
        x_context.Throw(t_error, ZVNameGetString(p_name));
        return;
    }
    if (p_function)
        ZVEngineSetExitToTop(false);

    uint32_t t_kind = p_function ? kZVScriptHandlerKindFunction : kZVScriptHandlerKindMessage;
    ZVExecContext *t_old_calling = ZVExecGetCallingContext();
    ZVExecSetCallingContext(&x_context);
    ZVExecStatus t_status;
    bool t_failed = false;
    {
        ContextStackEntry t_entry(x_context);
        if (p_handler != nullptr)
        {
            // With a parent script in use the handler is run as one of t_behavior, while t_object
            // stays the object it acts for.
            ZVParentScriptUse *t_use = x_context.GetParentScript();
            ZVObject *t_behavior = t_use != nullptr ? ZVParentScriptUseGetObject(t_use) : nullptr;
            if (t_behavior != nullptr)
                t_status = ZVObjectExecuteBehaviorHandler(t_object, t_use, t_behavior, p_handler, p_parameters);
            else
                t_status = ZVObjectExecuteOwnHandler(t_object, p_handler, p_parameters);
            // For a handler run directly, pass counts as a failure; on the routes below it counts
            // as a finished call.
            if (t_status == kZVExecStatusError || t_status == kZVExecStatusPass || t_status == kZVExecStatusPassAll)
            {
                t_failed = true;
                // The first failing call to get here sets the error object; outer calls find it
                // taken and leave it.
                if (ZVEngineGetErrorObject() == nullptr)
                    ZVEngineSetErrorObject(t_object);
            }
        }
        else
        {
            // A remembered handler is taken only while there are no front scripts: they would answer not handled.
            t_status = p_remembered != nullptr
                           ? ZVObjectHandleRemembered(t_object, p_remembered, t_kind, p_name, p_parameters, x_context)
                           : ZVMessagePathSendToFrontScripts(t_kind, p_name, p_parameters);
            if (p_remembered == nullptr && (t_status == kZVExecStatusPass || t_status == kZVExecStatusNotHandled))
            {
                ZVExecStatus t_front = t_status;
                t_status = t_object->Handle(t_kind, p_name, p_parameters, t_object);
                if (t_status == kZVExecStatusNotHandled && t_front == kZVExecStatusPass)
                    t_status = kZVExecStatusPass;
            }
            // A name that an engine hook answers is the hook's when no script takes it.
            if (p_hook && (t_status == kZVExecStatusNotHandled || t_status == kZVExecStatusNotFound))
            {
                ZVExecStatus t_hooked;
                if (ZVEngineHookCallHandler(p_name, p_parameters, t_hooked))
                    t_status = t_hooked;
            }
            // A function call has to end in one of the listed ways, so an error also fails it. A
            // command fails here only when nothing took it; its error is handed on below as a
            // status, without a further thrown error.
            if (p_function)
                t_failed = t_status != kZVExecStatusNormal && t_status != kZVExecStatusExitHandler &&
                           t_status != kZVExecStatusPass && t_status != kZVExecStatusPassAll &&
                           t_status != kZVExecStatusExitAllHandlers;
            else if (t_status == kZVExecStatusNotHandled || t_status == kZVExecStatusNotFound)
                t_failed = true;
        }
    }
    ZVExecSetCallingContext(t_old_calling);

    x_context.SetLineAndColumn(p_line, p_column);
    if (t_failed)
    {
        x_context.SetStatus(kZVExecStatusNormal);
        x_context.Throw(t_error, ZVNameGetString(p_name));
        return;
    }
    if (t_status == kZVExecStatusError)
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // Exit and pass have ended the called handler, so for the caller the statement is done and the
    // script goes on. A status such as exit all handlers is left as it is and reaches the caller.
    if (t_status == kZVExecStatusExitHandler || t_status == kZVExecStatusPass || t_status == kZVExecStatusPassAll)
        t_status = kZVExecStatusNormal;
    x_context.SetStatus(t_status);
}

// ---- What a handler call leaves for the callee and the caller to read.

void ZVEngineEvalResult(ZVExecContext &x_context, ZVValueRef &r_result)
{
    ZVVariable *t_result = ZVExecGetResultVariable();
    if (t_result == nullptr || !t_result->CopyValueRef(r_result))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (r_result == nullptr)
        r_result = ZVValueRetain(kZVEmptyString);
}

// The param and paramCount bodies live with the other introspection bodies (exec_engine.cpp).

// ---- Return and locks.

void ZVEngineExecReturn(ZVExecContext &x_context, ZVValueRef p_value)
{
    x_context.SetResult(p_value);
}

void ZVEngineExecReturnForValue(ZVExecContext &x_context, ZVValueRef p_value)
{
    x_context.SetResultForValue(p_value);
}

void ZVEngineExecReturnForError(ZVExecContext &x_context, ZVValueRef p_value)
{
    x_context.SetResultForError(p_value);
}

void ZVEngineExecLockMessages(ZVExecContext &)
{
    // A flag, not a count: one unlock ends however many locks came before. Send, call and dispatch
    // clear it for their own duration whatever is set here.
    g_engine.lock_messages = true;
}

void ZVEngineExecUnlockMessages(ZVExecContext &)
{
    g_engine.lock_messages = false;
}

void ZVEngineExecLockErrorDialogs(ZVExecContext &x_context)
{
    g_engine.lock_error_dialogs = true;
    // The object that locks the dialogs becomes the receiver. Unlocking clears the flag but does
    // not touch the receiver.
    ZVEngineSetErrorDialogReceiver(x_context.GetObject());
}

void ZVEngineExecUnlockErrorDialogs(ZVExecContext &)
{
    g_engine.lock_error_dialogs = false;
}

// ---- Script lists, libraries and files.

void ZVEngineExecInsertScript(ZVExecContext &x_context, ZVObject *p_object, bool p_front)
{
    if (!ZVU_script_ring_insert(p_front ? kZVScriptRingFront : kZVScriptRingBack, p_object))
        x_context.Throw(kZVExecErrorOutOfMemory);
}

void ZVEngineExecRemoveScript(ZVExecContext &, ZVObject *p_object, bool p_front)
{
    ZVU_script_ring_remove(p_front ? kZVScriptRingFront : kZVScriptRingBack, p_object);
}

void ZVEngineExecRemoveAllScripts(ZVExecContext &, bool p_front)
{
    ZVScriptRing t_ring = p_front ? kZVScriptRingFront : kZVScriptRingBack;
    ZVScriptRingNode *t_head = ZVU_script_ring_head(t_ring);
    if (t_head == nullptr)
        return;
    // Collected first: removing marks nodes, and the ring is walked once.
    ZVObject *t_objects[256];
    uint32_t t_count = 0;
    ZVScriptRingNode *t_node = t_head;
    do
    {
        // A removed node can still be linked in the ring and is skipped.
        if (!t_node->IsRemoved() && t_count < 256)
            t_objects[t_count++] = t_node->GetObject();
        t_node = t_node->NextNode();
    } while (t_node != nullptr && t_node != t_head);
    for (uint32_t i = 0; i < t_count; i++)
        ZVU_script_ring_remove(t_ring, t_objects[i]);
}

void ZVEngineExecInclude(ZVExecContext &x_context, ZVStringRef, bool p_require)
{
    x_context.Throw(p_require ? kZVExecErrorRequireFailed : kZVExecErrorIncludeFailed);
}

void ZVEngineExecStartUsingStack(ZVExecContext &x_context, ZVObject *p_stack)
{
    // The stack is added before libraryStack is sent, so its handler already runs with the library
    // in use.
    if (!ZVEngineAddUsedStack(p_stack))
    {
        x_context.Throw(kZVExecErrorOutOfMemory);
        return;
    }
    ZVObjectMessage(p_stack, ZVNAME("libraryStack"), nullptr, true, true, false);
    // The handler's outcome does not decide the command: the returned status is ignored and the
    // context is set back to normal.
    x_context.SetStatus(kZVExecStatusNormal);
}

// The stack that start or stop using names; null, with the error thrown, when no stack has the name.
static ZVObject *LibraryStackNamed(ZVExecContext &x_context, ZVStringRef p_name)
{
    ZVAutoRelease<ZVNameRef> t_name;
    ZVObject *t_stack = nullptr;
    if (ZVNameCreate(p_name, t_name.Out()))
        t_stack = ZVStackFindStackByName(nullptr, t_name.Get());
    if (t_stack == nullptr)
        x_context.Throw(kZVExecErrorStartUsing, p_name);
    return t_stack;
}

void ZVEngineExecStartUsingStackByName(ZVExecContext &x_context, ZVStringRef p_name)
{
    ZVObject *t_stack = LibraryStackNamed(x_context, p_name);
    if (t_stack == nullptr)
        return;
    // The script is parsed before the stack is added, so one that does not parse is not put in use
    // by this route.
    if (!t_stack->ParseScript(false, false))
    {
        x_context.Throw(kZVExecErrorLibraryScript, p_name);
        return;
    }
    ZVEngineExecStartUsingStack(x_context, t_stack);
}

void ZVEngineExecStopUsingStack(ZVExecContext &x_context, ZVObject *p_stack)
{
    // Stopping a stack that is not in use ends here, with no message and no error.
    if (!ZVEngineRemoveUsedStack(p_stack))
        return;
    ZVObjectMessage(p_stack, ZVNAME("releaseStack"), nullptr, true, true, false);
    x_context.SetStatus(kZVExecStatusNormal);
}

void ZVEngineExecStopUsingStackByName(ZVExecContext &x_context, ZVStringRef p_name)
{
    // The lookup is shared with start using, so an unknown name throws the same
    // kZVExecErrorStartUsing.
    ZVObject *t_stack = LibraryStackNamed(x_context, p_name);
    if (t_stack == nullptr)
        return;
    ZVEngineExecStopUsingStack(x_context, t_stack);
}

// ---- Engine and debugging commands.

void ZVEngineExecAssert(ZVExecContext &x_context, uint32_t p_kind, bool p_evaluated, bool p_truth)
{
    // For kinds 3 and 4 the question is whether the expression evaluates at all, so p_truth plays
    // no part. For the others p_truth decides: kind 2 fails on a true value and the remaining
    // kinds on a false one.
    bool t_failed;
    switch (p_kind)
    {
    case 3: // success
        t_failed = !p_evaluated;
        break;
    case 4: // failure
        t_failed = p_evaluated;
        break;
    default:
        // Where the truth counts, an expression that did not evaluate is an ordinary error of the
        // script, not a failed assertion.
        if (!p_evaluated)
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        t_failed = p_kind == 2 ? p_truth : !p_truth;
        break;
    }
    if (!t_failed)
        return;

    // An expression that failed to evaluate may have recorded errors; they are dropped before
    // assertError is sent.
    g_exec_errors.Clear();
    ZVObject *t_object = x_context.GetObject();
    if (t_object == nullptr)
        return;
    ZVAutoRelease<ZVStringRef> t_id;
    if (!t_object->GetNames(kZVObjectNameFormLongId, t_id.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVAutoRelease<ZVValueRef> t_line, t_column;
    ZVAutoRelease<ZVStringRef> t_line_text, t_column_text;
    if (!x_context.FormatInteger(x_context.GetLine(), t_line_text.Out()) ||
        !x_context.FormatInteger(x_context.GetColumn(), t_column_text.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // This is the order an assertError handler receives: handler name, line, column and the long
    // id of the object. The array borrows from the auto-released texts above, which live until the
    // function returns.
    ZVValueRef t_values[4] = {ZVNameGetString(ZVScriptHandlerGetName(x_context.GetHandler())), t_line_text.Get(),
                              t_column_text.Get(), t_id.Get()};
    ZVParameter *t_chain = nullptr;
    if (!ZVParameterChainCreateWithValues(t_values, 4, t_chain))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVObjectMessage(t_object, ZVNAME("assertError"), t_chain, false, true, false);
    ZVParameterChainDelete(t_chain);
    // A failed assertion is told by the message alone; the statement itself ends as normal.
    x_context.SetStatus(kZVExecStatusNormal);
}

void ZVDebuggingExecBreakpoint(ZVExecContext &x_context, uint32_t p_line, uint32_t p_column)
{
    ZVDebugBreakpoint(x_context, p_line, p_column);
}

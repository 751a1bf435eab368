/*
 * Parses and runs the script commands that send, call and dispatch messages, run text as script,
 * log, wait, cancel, insert and remove scripts, start and stop things, and include files. Parse
 * records the statement's position, reads words from the script point and keeps the operands
 * unevaluated in members that the destructor deletes. Exec evaluates those operands later,
 * resolves chunks to objects and hands the results to an engine function that does the work. It
 * relies on a Parse that succeeded, because null members and flags are what tell it which form of
 * the command was written. Helpers shared by several statements read chunks, the words front and
 * back, start words and the operands of using.
 */
#include "engine/commands/messaging_statements.h"

#include "engine/commands/command_parsing.h"
#include "engine/exec/dispatch_binding.h"
#include "engine/exec/exec_messaging.h"
#include "engine/exec/exec_wait.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/handler_list.h"
#include "engine/script/parameter.h"
#include "engine/script/script_handler.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/variable.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "engine/stacks/stack.h"

// The error ids raised here.
constexpr uint32_t kZVExecErrorCancelId = 58;

namespace
{

// A new chunk parsed from the point; null (with the chunk's own error lines) when it does not parse.
ZVChunk *ParseChunk(ZVScriptPoint &x_point, bool p_destination = false)
{
    // The cast at the end relies on ZVNewChunk making an object that really is a ZVChunk, since
    // static_cast checks nothing at run time.
    ZVExpression *t_chunk = ZVNewChunk(p_destination);
    if (t_chunk == nullptr)
        return nullptr;
    if (t_chunk->Parse(x_point, false) != kZVParseStatusNormal)
    {
        // The caller gets only null after a failure, so the half-parsed chunk must be deleted here
        // or it would leak.
        delete t_chunk;
        return nullptr;
    }
    return static_cast<ZVChunk *>(t_chunk);
}

// "front" or "back"; false for anything else (nothing is read then).
bool ParseFrontOrBack(ZVScriptPoint &x_point, bool &r_front)
{
    // r_front is written only when one of the two words matches; otherwise it keeps its value and
    // the caller raises its own position error.
    if (ZVCommandSkipWord(x_point, "front"))
        r_front = true;
    else if (ZVCommandSkipWord(x_point, "back"))
        r_front = false;
    else
        return false;
    return true;
}

// The object an optional chunk names; the context's object without one. False (status error) when the
// chunk names none.
bool ResolveTarget(ZVExecContext &x_context, ZVChunk *p_chunk, uint32_t p_error, ZVObject *&r_object)
{
    // Without a chunk the call succeeds and leaves r_object null, so a caller must be ready for
    // true together with a null object. With a chunk, true means that the object is not null.
    r_object = nullptr;
    if (p_chunk == nullptr)
        return true;
    uint32_t t_part = 0;
    if (!p_chunk->GetObject(x_context, r_object, t_part, true) || r_object == nullptr)
    {
        x_context.Throw(p_error);
        return false;
    }
    return true;
}

} // namespace

// ---- send and call.

ZVSend::~ZVSend()
{
    // The statement owns its operands. Those that the parsed form did not use are still null, and
    // deleting null does nothing, so no form needs a case of its own.
    delete m_message;
    delete m_target;
    delete m_delay;
    delete m_program;
    delete m_event_type;
}

// Reads the message, then an optional target after "to" or "of". The target is either a program,
// with its reply options, or an object chunk. An object chunk may be followed by a delay, but not
// in the script form.
ZVParseStatus ZVSend::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // Only send knows the script form. For call, the word "script" is left unread and becomes part
    // of the message expression.
    if (m_is_send && ZVCommandSkipWord(x_point, "script"))
        m_script = true;
    if (ZVScriptPointParseExpression(x_point, false, true, m_message) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorSendMessage);
    // A message without a target is complete. m_target stays null, and Exec passes a null object
    // on to the send or call function.
    if (!ZVCommandSkipWord(x_point, "to") && !ZVCommandSkipWord(x_point, "of"))
        return kZVParseStatusNormal;

    // The program words must be tried before the chunk parse below, which would otherwise be given
    // "program" as the start of an object.
    if (ZVCommandSkipWord(x_point, "program") || ZVCommandSkipWord(x_point, "application") ||
        ZVCommandSkipWord(x_point, "process"))
    {
        m_to_program = true;
        if (ZVScriptPointParseExpression(x_point, false, true, m_program) != kZVParseStatusNormal)
            return ZVCommandFail(x_point, kZVParseErrorSendTarget);
        // "with reply" is read and changes nothing, while "with" and anything else is an event
        // type expression. "without" is tested separately afterwards, so both may follow one
        // another: with an event type and then without reply ends with m_event_type set and
        // m_with_reply false.
        if (ZVCommandSkipWord(x_point, "with"))
        {
            if (!ZVCommandSkipWord(x_point, "reply") &&
                ZVScriptPointParseExpression(x_point, false, true, m_event_type) != kZVParseStatusNormal)
                return ZVCommandFail(x_point, kZVParseErrorSendWith);
        }
        if (ZVCommandSkipWord(x_point, "without"))
        {
            if (!ZVCommandSkipWord(x_point, "reply") && !ZVCommandSkipWord(x_point, "waiting"))
                return ZVCommandFail(x_point, kZVParseErrorSendWith);
            m_with_reply = false;
        }
        return kZVParseStatusNormal;
    }

    m_target = ParseChunk(x_point);
    if (m_target == nullptr)
        return ZVCommandFail(x_point, kZVParseErrorSendTarget);
    // The script form takes no delay, so anything left on the line after its target is an error
    // instead of being handed to ParseDelay.
    if (m_script)
    {
        if (!ZVCommandAtEnd(x_point))
            return ZVCommandFail(x_point, kZVParseErrorSendScriptEnd);
        return kZVParseStatusNormal;
    }
    return ParseDelay(x_point, m_delay, m_unit);
}

// Evaluates the message first, since the program, delayed and immediate paths all need it. A
// failed evaluation ends the statement before anything is sent.
void ZVSend::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_message;
    if (!x_context.EvalExprAsString(m_message, kZVExecErrorSend, t_message.Out()))
        return;
    if (m_to_program)
    {
        // A program target is dealt with before ResolveTarget, because Parse leaves m_target null
        // in this form. The event type is optional, and its evaluation accepts a null expression.
        ZVAutoRelease<ZVStringRef> t_program, t_type;
        if (!x_context.EvalExprAsString(m_program, kZVExecErrorSendProgram, t_program.Out()) ||
            !x_context.EvalOptionalExprAsString(m_event_type, kZVExecErrorSend, t_type.Out()))
            return;
        ZVEngineExecSendToProgram(x_context, t_message.Get(), t_program.Get(), t_type.Get(), m_with_reply);
        return;
    }
    ZVObject *t_target = nullptr;
    if (!ResolveTarget(x_context, m_target, kZVExecErrorSendTarget, t_target))
        return;
    // The delayed form hands over the number together with its unit, without converting it here.
    // The third-to-last argument is null because this statement has no parameter list; the message
    // text is passed as it was evaluated.
    if (m_delay != nullptr)
    {
        double t_delay = 0;
        if (!x_context.EvalExprAsDouble(m_delay, kZVExecErrorSendDelay, t_delay))
            return;
        ZVEngineExecSendInTime(x_context, t_message.Get(), t_target != nullptr ? t_target : x_context.GetObject(),
                               nullptr, t_delay, m_unit);
        return;
    }
    // The context gets this statement's position just before the immediate send. The flags are
    // then tested in order: m_script first, then m_is_send, and what remains is call.
    x_context.SetLineAndColumn(m_line, m_column);
    if (m_script)
        ZVEngineExecSendScript(x_context, t_message.Get(), t_target);
    else if (m_is_send)
        ZVEngineExecSendMessage(x_context, t_message.Get(), t_target);
    else
        ZVEngineExecCallMessage(x_context, t_message.Get(), t_target);
}

// ---- dispatch.

ZVDispatch::~ZVDispatch()
{
    // The parameters form a list and are freed through ZVParameterListDelete, not with a plain
    // delete like the two expressions.
    delete m_name;
    delete m_target;
    ZVParameterListDelete(m_parameters);
}

// Accepts an optional "function" or "command", a name, an optional "to" chunk and an optional
// "with" list. "command" is read only to get past it, as m_function already tells the two kinds
// apart.
ZVParseStatus ZVDispatch::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVCommandSkipWord(x_point, "function"))
        m_function = true;
    else
        ZVCommandSkipWord(x_point, "command");
    if (ZVScriptPointParseExpression(x_point, true, false, m_name) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorDispatchName);
    if (ZVCommandSkipWord(x_point, "to"))
    {
        m_target = ParseChunk(x_point);
        if (m_target == nullptr)
            return ZVCommandFail(x_point, kZVParseErrorDispatchTarget);
    }
    if (ZVCommandSkipWord(x_point, "with"))
    {
        // The test for the line end runs on a copy of the script point, so x_point still stands
        // right after "with" when the parameter list is parsed. A "with" that has nothing after it
        // is an error.
        ZVScriptPoint t_probe(x_point);
        if (ZVCommandAtEnd(t_probe))
            return ZVCommandFail(x_point, kZVParseErrorDispatchWith);
        // An empty list counts as a failure too, so once "with" has been written m_parameters
        // holds at least one parameter.
        if (ParseParameterList(x_point, m_parameters) != kZVParseStatusNormal || m_parameters == nullptr)
            return ZVCommandFail(x_point, kZVParseErrorDispatchWith);
    }
    return kZVParseStatusNormal;
}

// Works in a fixed order: name, target, card, parameters, dispatch. If the name, the target or the
// parameters fail, the method returns before any handler is called.
void ZVDispatch::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVNameRef> t_name;
    if (!x_context.EvalExprAsName(m_name, kZVExecErrorDispatchName, t_name.Out()))
        return;
    // The target with the card it was reached through; without a reference, the handler's object with its
    // own.
    ZVObject *t_target = x_context.GetObject();
    // The part number travels with the object as the id of a card. GetObject overwrites both when
    // there is a target chunk, so the id belongs to the target that was named and not to the
    // running handler.
    uint32_t t_part = x_context.GetPart();
    if (m_target != nullptr &&
        (!m_target->GetObject(x_context, t_target, t_part, true) || t_target == nullptr))
    {
        x_context.Throw(kZVExecErrorDispatchTarget);
        return;
    }
    // A part of 0 means no card, and t_card stays null. For a part of 1005, say, the target's
    // stack is searched for the card with id 1005; when the target has no valid stack, the
    // dispatch also goes on with a null card.
    ZVObject *t_card = nullptr;
    if (t_target != nullptr && t_part != 0)
    {
        ZVObjectHandle t_stack = t_target->GetStack();
        if (t_stack.IsValid())
            t_card = ZVStackFindCardById(t_stack.Get(), t_part);
    }
    // The binding is a local object that lives until the method returns, so it outlasts the
    // dispatch that uses m_parameters. Bind gets a different error id for a function than for a
    // command.
    ZVDispatchBinding t_binding(m_parameters);
    if (!t_binding.Bind(x_context, m_function ? kZVExecErrorCallFunctionParameter : kZVExecErrorCallCommandParameter))
        return;
    x_context.SetLineAndColumn(m_line, m_column);
    ZVEngineExecDispatch(x_context, m_function ? kZVDispatchKindFunction : kZVDispatchKindCommand, t_name.Get(),
                         t_target, t_card, m_parameters);
}

// ---- do and debugdo.

ZVDo::~ZVDo()
{
    delete m_script;
    delete m_language;
    delete m_widget;
}

// Reads the script expression and then at most one of "in" or "as". So of m_in_browser,
// m_in_caller, m_widget and m_language, a parse sets no more than one, and Exec can test them one
// after the other.
ZVParseStatus ZVDo::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVScriptPointParseExpression(x_point, false, true, m_script) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorDoScript);
    if (ZVCommandSkipWord(x_point, "in"))
    {
        // The two fixed words come first; whatever else follows "in" must parse as a chunk, which
        // then names the widget.
        if (ZVCommandSkipWord(x_point, "browser"))
            m_in_browser = true;
        else if (ZVCommandSkipWord(x_point, "caller"))
            m_in_caller = true;
        else if ((m_widget = ParseChunk(x_point)) == nullptr)
            return ZVCommandFail(x_point, kZVParseErrorDoTarget);
    }
    else if (ZVCommandSkipWord(x_point, "as"))
    {
        if (ZVScriptPointParseExpression(x_point, false, true, m_language) != kZVParseStatusNormal)
            return ZVCommandFail(x_point, kZVParseErrorDoLanguage);
    }
    return kZVParseStatusNormal;
}

// Evaluates the script text once and then picks the runner from what Parse set. The widget,
// browser and language forms return early, so m_debug matters only for the plain and caller forms.
void ZVDo::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_script;
    if (!x_context.EvalExprAsString(m_script, kZVExecErrorDoScript, t_script.Out()))
        return;
    if (m_widget != nullptr)
    {
        ZVObject *t_widget = nullptr;
        uint32_t t_part = 0;
        if (!m_widget->GetObject(x_context, t_widget, t_part, true))
            return;
        ZVEngineExecDoInWidget(x_context, t_widget, t_script.Get());
        return;
    }
    if (m_in_browser)
    {
        ZVEngineExecDoInBrowser(x_context, t_script.Get());
        return;
    }
    if (m_language != nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_language;
        if (!x_context.EvalExprAsString(m_language, kZVExecErrorDoLanguage, t_language.Out()))
            return;
        ZVEngineExecDoAlternate(x_context, t_script.Get(), t_language.Get());
        return;
    }
    // These three also take the line and column of this statement, which the widget, browser and
    // language calls above do not.
    if (m_debug)
        ZVDebuggingExecDebugDo(x_context, t_script.Get(), m_line, m_column);
    else if (m_in_caller)
        ZVEngineExecDoInCaller(x_context, t_script.Get(), m_line, m_column);
    else
        ZVEngineExecDo(x_context, t_script.Get(), m_line, m_column);
}

// ---- log.

ZVLog::~ZVLog()
{
    ZVParameterListDelete(m_parameters);
}

// The parameter list may be empty here: unlike dispatch, only a parse error is refused, and a null
// m_parameters is accepted.
ZVParseStatus ZVLog::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ParseParameterList(x_point, m_parameters) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, 395);
    return kZVParseStatusNormal;
}

// Turns the command into a dispatch of the message that g_engine.log_message names, with the log
// parameters as its arguments, and then puts the handler's answer where a script looks for it.
void ZVLog::Exec(ZVExecContext &x_context)
{
    ZVNameRef t_name = g_engine.log_message;
    // With no log message set the command does nothing at all. The test comes before Bind, so the
    // parameters are not evaluated either, and side effects in them do not happen.
    if (t_name == nullptr || ZVNameIsEmpty(t_name))
        return;
    ZVDispatchBinding t_binding(m_parameters);
    if (!t_binding.Bind(x_context, kZVExecErrorCallCommandParameter))
        return;
    x_context.SetLineAndColumn(m_line, m_column);
    ZVScriptHandler *t_handler = ZVEngineFindDispatchHandler(x_context, kZVScriptHandlerKindMessage, t_name);
    // Only a private handler is passed on directly. For any other, the handler is dropped and the
    // dispatch gets null with the name.
    if (t_handler != nullptr && !t_handler->IsPrivate())
        t_handler = nullptr;
    ZVEngineExecDispatchWithContext(x_context, t_handler, m_parameters, t_name, m_line, m_column, false, false);
    if (x_context.GetStatus() != kZVExecStatusNormal)
        return;
    // A returned value is moved from the result to it: a handler that returns 5 leaves 5 in it and
    // an empty result. An error return empties it and sets the return mode back to plain. In any
    // other mode, both are left alone.
    if (ZVExecGetReturnMode() == kZVExecReturnModeValue)
    {
        ZVVariable *t_result = ZVExecGetResultVariable();
        // The extra reference keeps the value alive while it is stored and is given back right
        // after. A missing result variable or value is replaced by the empty string, so SetIt is
        // not given null. The result is cleared last, once the value has been copied out of it.
        ZVValueRef t_value = ZVValueRetain(t_result != nullptr && t_result->GetValueRef() != nullptr
                                               ? t_result->GetValueRef()
                                               : ZVValueRef(kZVEmptyString));
        x_context.SetIt(t_value);
        ZVValueRelease(t_value);
        x_context.ClearResult();
    }
    else if (ZVExecGetReturnMode() == kZVExecReturnModeError)
    {
        x_context.SetItToEmpty();
        ZVExecSetReturnMode(kZVExecReturnModePlain);
    }
}

// ---- wait.

ZVWait::~ZVWait()
{
    delete m_duration;
}

// Reads an optional form word, then "messages" alone or an expression, then a unit for the for
// form, then an optional "with messages". For "wait 5 seconds with messages" this gives the
// duration 5, the unit seconds and m_with_messages true.
ZVParseStatus ZVWait::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVTokenType t_type;
    // This token is read only to make sure there is one, so that a bare "wait" fails here. It is
    // put back at once and read again below.
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorWaitForm);
    x_point.Backup();

    // Any word of the repeat forms is a form ("for", "until" and "while" have bodies; "wait with messages"
    // is a wait for messages); anything else begins the duration of the for form.
    {
        // Lookup works on the token just read, so Next must come first. When the token is no form
        // word it is put back: in "wait 500 milliseconds" the 500 is not an identifier, returns to
        // the point and is parsed as the duration, and m_form keeps its initial value.
        const ZVTokenEntry *t_row = nullptr;
        x_point.Next(t_type);
        if (t_type == kZVTokenTypeIdentifier &&
            x_point.Lookup(kZVTokenTableRepeatForms, t_row) == kZVParseStatusNormal && t_row != nullptr)
            m_form = t_row->id;
        else
            x_point.Backup();
    }

    // "messages" in place of a duration ends the statement with m_duration null, which Exec takes
    // as a wait with no duration of its own.
    if (ZVCommandSkipWord(x_point, "messages"))
    {
        m_with_messages = true;
        return kZVParseStatusNormal;
    }
    if (ZVScriptPointParseExpression(x_point, false, true, m_duration) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorWaitExpression);
    if (m_form == kZVWaitFormFor)
    {
        // Only the for form has a unit. At the line end Next fails, nothing needs putting back,
        // and m_unit keeps its initial value.
        if (x_point.Next(t_type) == kZVParseStatusNormal)
        {
            const ZVTokenEntry *t_row = nullptr;
            bool t_unit = false;
            if (x_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal)
            {
                // Class and id are tested together, and the id is stored in m_unit as it is, so
                // the ids of these table rows must stay equal to the kZVDelayUnit values. The
                // chunk word for second has another class and id and is mapped to seconds by hand.
                if (t_row->token_class == kZVTokenClassFunction &&
                    (t_row->id == kZVDelayUnitMilliseconds || t_row->id == kZVDelayUnitSeconds ||
                     t_row->id == kZVDelayUnitTicks))
                {
                    m_unit = t_row->id;
                    t_unit = true;
                }
                else if (t_row->token_class == kZVTokenClassChunk && t_row->id == kZVChunkTypeSecond)
                {
                    m_unit = kZVDelayUnitSeconds;
                    t_unit = true;
                }
            }
            // A token that is no unit belongs to what follows. In "wait 5 with messages" the word
            // "with" is put back here, or the next test would miss it.
            if (!t_unit)
                x_point.Backup();
        }
    }
    if (ZVCommandSkipWord(x_point, "with"))
    {
        m_with_messages = true;
        // "messages" is optional after "with"; the flag is already set by then.
        ZVCommandSkipWord(x_point, "messages");
    }
    return kZVParseStatusNormal;
}

void ZVWait::Exec(ZVExecContext &x_context)
{
    // Tested before m_form, because "wait with messages" leaves the id of "with" there, which no
    // case below handles. The wait then runs for g_engine.max_wait.
    if (m_duration == nullptr)
    {
        ZVEngineExecWaitFor(x_context, g_engine.max_wait, 0, m_with_messages);
        return;
    }
    switch (m_form)
    {
    // The until and while conditions are passed on as expressions, so that the wait itself can
    // evaluate them. The for duration is evaluated here, once, and goes on as a number and a unit.
    case kZVWaitFormUntil:
        ZVEngineExecWaitUntil(x_context, m_duration, m_with_messages);
        break;
    case kZVWaitFormWhile:
        ZVEngineExecWaitWhile(x_context, m_duration, m_with_messages);
        break;
    case kZVWaitFormFor:
    {
        double t_duration = 0;
        if (!x_context.EvalExprAsDouble(m_duration, kZVExecErrorWaitCondition, t_duration))
            return;
        ZVEngineExecWaitFor(x_context, t_duration, m_unit, m_with_messages);
        break;
    }
    default:
        break;
    }
}

// ---- cancel.

ZVCancel::~ZVCancel()
{
    delete m_id;
}

// "cancel printing" leaves m_id null, and Exec uses just that to tell it from cancelling a message
// by id.
ZVParseStatus ZVCancel::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVCommandSkipWord(x_point, "printing"))
        return kZVParseStatusNormal;
    if (ZVScriptPointParseExpression(x_point, false, true, m_id) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorCancel);
    return kZVParseStatusNormal;
}

void ZVCancel::Exec(ZVExecContext &x_context)
{
    if (m_id == nullptr)
    {
        ZVPrintingExecCancelPrinting(x_context);
        return;
    }
    int32_t t_id = 0;
    if (!x_context.EvalExprAsInt(m_id, kZVExecErrorCancelId, t_id))
        return;
    // No message has a negative id.
    if (t_id > 0)
        ZVEngineExecCancelMessage(x_context, uint32_t(t_id));
}

// ---- insert and remove.

ZVInsert::~ZVInsert()
{
    delete m_object;
}

// Reads "insert", an optional "the", "script of", an object, "into" and then front or back. Each
// required part has its own error id, so the error tells how far the line was understood.
ZVParseStatus ZVInsert::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVCommandSkipWord(x_point, "the");
    if (!ZVCommandSkipWord(x_point, "script") || !ZVCommandSkipWord(x_point, "of"))
        return ZVCommandFail(x_point, kZVParseErrorInsertScript);
    if ((m_object = ParseChunk(x_point)) == nullptr)
        return ZVCommandFail(x_point, kZVParseErrorInsertObject);
    if (!ZVCommandSkipWord(x_point, "into"))
        return ZVCommandFail(x_point, kZVParseErrorInsertInto);
    if (!ParseFrontOrBack(x_point, m_front))
        return ZVCommandFail(x_point, kZVParseErrorInsertPosition);
    return kZVParseStatusNormal;
}

void ZVInsert::Exec(ZVExecContext &x_context)
{
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    // Both a failed lookup and a null object raise the insert error, so ZVEngineExecInsertScript
    // is given an object that is not null.
    if (!m_object->GetObjectOptional(x_context, t_object, t_part, true) || t_object == nullptr)
    {
        x_context.Throw(kZVExecErrorInsertObject);
        return;
    }
    ZVEngineExecInsertScript(x_context, t_object, m_front);
}

ZVRemove::~ZVRemove()
{
    delete m_object;
    delete m_card;
}

// Tells three forms apart: all scripts from front or back, the script of an object from front or
// back, and a group from a card. They leave m_all set, m_script set, or neither with m_card filled
// in, and Exec tests them in that order.
ZVParseStatus ZVRemove::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVCommandSkipWord(x_point, "all"))
    {
        m_all = true;
        // "remove all scripts from back" says what "remove all from back" means.
        ZVCommandSkipWord(x_point, "scripts");
        if (!ZVCommandSkipWord(x_point, "from"))
            return ZVCommandFail(x_point, kZVParseErrorRemoveFrom);
        if (!ParseFrontOrBack(x_point, m_front))
            return ZVCommandFail(x_point, kZVParseErrorRemovePosition);
        return kZVParseStatusNormal;
    }
    // Saved before the optional "the", since only "script of" after it settles the form. If those
    // words do not both come, everything read since then is undone below.
    ZVScriptPoint t_saved(x_point);
    ZVCommandSkipWord(x_point, "the");
    if (ZVCommandSkipWord(x_point, "script"))
    {
        if (ZVCommandSkipWord(x_point, "of"))
        {
            // Set only after "of" has been read, so the way back to the group form never carries
            // the flag along.
            m_script = true;
            if ((m_object = ParseChunk(x_point)) == nullptr)
                return ZVCommandFail(x_point, kZVParseErrorRemoveObject);
            if (!ZVCommandSkipWord(x_point, "from"))
                return ZVCommandFail(x_point, kZVParseErrorRemoveFrom);
            if (!ParseFrontOrBack(x_point, m_front))
                return ZVCommandFail(x_point, kZVParseErrorRemovePosition);
            return kZVParseStatusNormal;
        }
    }
    // remove group from card.
    x_point.Assign(t_saved);
    if ((m_object = ParseChunk(x_point)) == nullptr)
        return ZVCommandFail(x_point, kZVParseErrorRemoveObject);
    if (!ZVCommandSkipWord(x_point, "from"))
        return ZVCommandFail(x_point, kZVParseErrorRemoveFrom);
    if ((m_card = ParseChunk(x_point)) == nullptr)
        return ZVCommandFail(x_point, kZVParseErrorRemoveObject);
    return kZVParseStatusNormal;
}

void ZVRemove::Exec(ZVExecContext &x_context)
{
    // m_object is null in this form, so it must return before the lookup below.
    if (m_all)
    {
        ZVEngineExecRemoveAllScripts(x_context, m_front);
        return;
    }
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    if (!m_object->GetObject(x_context, t_object, t_part, true))
    {
        x_context.Throw(kZVExecErrorRemoveObject);
        return;
    }
    if (m_script)
    {
        ZVEngineExecRemoveScript(x_context, t_object, m_front);
        return;
    }
    // Only the group form gets this far. The object must be a group and the destination a card,
    // each with its own error; m_card is resolved only after the group has passed its test.
    if (t_object->GetType() != kZVChunkTypeGroup)
    {
        x_context.Throw(kZVExecErrorRemoveNotGroup);
        return;
    }
    ZVObject *t_card = nullptr;
    if (!m_card->GetObjectOptional(x_context, t_card, t_part, true) || t_card == nullptr ||
        t_card->GetType() != kZVChunkTypeCard)
    {
        // The status goes back to normal before the throw, so this error is raised from the same
        // state whether the lookup failed or gave an object of the wrong type.
        x_context.SetStatus(kZVExecStatusNormal);
        x_context.Throw(kZVExecErrorRemoveNotCard);
        return;
    }
    ZVInterfaceExecRemoveGroup(x_context, t_object, t_card);
}

// ---- start and stop.

namespace
{
// One row of the table below, a word and the form it selects. Several words may share a form:
// "library" and "using" both give the using form, "me" and "player" both the player form.
struct StartWord
{
    const char *word;
    uint32_t form;
};
// The table is searched from top to bottom and the words are all different, so the order of the
// rows does not matter. Start and stop share it, and a word added here is accepted by both
// parsers; their switches then decide what it does.
const StartWord kStartWords[] = {
    {"drag", kZVStartFormDrag},       {"editing", kZVStartFormEditing},     {"library", kZVStartFormUsing},
    {"me", kZVStartFormPlayer},       {"moving", kZVStartFormMoving},       {"player", kZVStartFormPlayer},
    {"playing", kZVStartFormPlaying}, {"recording", kZVStartFormRecording}, {"session", kZVStartFormSession},
    {"using", kZVStartFormUsing},
};

// The word after start or stop: 1 read, 4 not a word of the table (nothing read), 2 or 3 no token.
ZVParseStatus ParseStartWord(ZVScriptPoint &x_point, uint32_t &r_form)
{
    ZVTokenType t_type;
    ZVParseStatus t_status = x_point.Next(t_type);
    if (t_status != kZVParseStatusNormal)
        return t_status;
    for (const StartWord &t_row : kStartWords)
        if (x_point.TokenIs(t_row.word))
        {
            r_form = t_row.form;
            // "me" and "player" are read again as the start of the object.
            if (t_row.form == kZVStartFormPlayer)
                x_point.Backup();
            return kZVParseStatusNormal;
        }
    x_point.Backup();
    return kZVParseStatusNoMatch;
}

// The operands of the using form: "font" ["file"] path ["globally"], a stack chunk, or a stack name.
ZVParseStatus ParseUsing(ZVScriptPoint &x_point, ZVChunk *&r_object, ZVExpression *&r_name, ZVExpression *&r_font,
                         bool *r_globally)
{
    // On success exactly one of r_font, r_object and r_name is filled in, and Exec tests them in
    // that order. Stop passes null for r_globally, so there "globally" is not read as part of the
    // command.
    if (ZVCommandSkipWord(x_point, "font"))
    {
        ZVCommandSkipWord(x_point, "file");
        if (ZVScriptPointParseExpression(x_point, false, true, r_font) != kZVParseStatusNormal)
            return ZVCommandFail(x_point, kZVParseErrorStartObject);
        if (r_globally != nullptr && ZVCommandSkipWord(x_point, "globally"))
            *r_globally = true;
        return kZVParseStatusNormal;
    }
    // "stack" and "this" are read only to recognise a chunk, then put back so that ParseChunk sees
    // the whole reference. Anything else is an expression that gives the stack's name when the
    // command runs.
    ZVScriptPoint t_saved(x_point);
    if (ZVCommandSkipWord(x_point, "stack") || ZVCommandSkipWord(x_point, "this"))
    {
        x_point.Assign(t_saved);
        if ((r_object = ParseChunk(x_point)) == nullptr)
            return ZVCommandFail(x_point, kZVParseErrorStartObject);
        return kZVParseStatusNormal;
    }
    if (ZVScriptPointParseExpression(x_point, false, true, r_name) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorStartObject);
    return kZVParseStatusNormal;
}

// The stack an object chunk names, as start and stop need it: a stack, else the error.
bool ResolveStack(ZVExecContext &x_context, ZVChunk *p_chunk, uint32_t p_error, ZVObject *&r_stack)
{
    uint32_t t_part = 0;
    // The type is looked at only after the object is known to exist. A chunk that names some other
    // kind of object, such as a card, raises the same error as one that names nothing.
    if (!p_chunk->GetObject(x_context, r_stack, t_part, true) || r_stack == nullptr ||
        r_stack->GetType() != kZVChunkTypeStack)
    {
        x_context.SetStatus(kZVExecStatusNormal);
        x_context.Throw(p_error);
        return false;
    }
    return true;
}
} // namespace

ZVStart::~ZVStart()
{
    delete m_object;
    delete m_name;
    delete m_font;
}

// Start always needs an object, except in the session form and in the font and name variants of
// using. When m_library is set, no form word is read and m_form keeps the value it already had.
ZVParseStatus ZVStart::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!m_library)
    {
        ZVParseStatus t_status = ParseStartWord(x_point, m_form);
        if (t_status == kZVParseStatusNoMatch)
            return ZVCommandFail(x_point, kZVParseErrorStartWord);
        if (t_status != kZVParseStatusNormal)
            return ZVCommandFail(x_point, kZVParseErrorStartNothing);
    }
    switch (m_form)
    {
    case kZVStartFormUsing:
        return ParseUsing(x_point, m_object, m_name, m_font, &m_globally);
    case kZVStartFormSession:
        return kZVParseStatusNormal;
    default:
        if ((m_object = ParseChunk(x_point)) == nullptr)
            return ZVCommandFail(x_point, kZVParseErrorStartObject);
        return kZVParseStatusNormal;
    }
}

void ZVStart::Exec(ZVExecContext &x_context)
{
    switch (m_form)
    {
    case kZVStartFormSession:
        x_context.Throw(kZVExecErrorSession);
        return;
    case kZVStartFormUsing:
    {
        // The operand that is not null shows which variant was parsed. For a font, disk access is
        // checked first, so when it is refused the path expression is not evaluated.
        if (m_font != nullptr)
        {
            if (!x_context.CheckDiskAccess())
                return;
            ZVAutoRelease<ZVStringRef> t_path;
            if (!x_context.EvalExprAsString(m_font, kZVExecErrorFontPath, t_path.Out()))
                return;
            ZVTextExecStartUsingFont(x_context, t_path.Get(), m_globally);
            return;
        }
        if (m_object != nullptr)
        {
            ZVObject *t_stack = nullptr;
            if (ResolveStack(x_context, m_object, kZVExecErrorStartUsing, t_stack))
                ZVEngineExecStartUsingStack(x_context, t_stack);
            return;
        }
        ZVAutoRelease<ZVStringRef> t_name;
        if (!x_context.EvalExprAsString(m_name, kZVExecErrorStartUsing, t_name.Out()))
            return;
        ZVEngineExecStartUsingStackByName(x_context, t_name.Get());
        return;
    }
    default:
    {
        ZVObject *t_object = nullptr;
        uint32_t t_part = 0;
        if (!m_object->GetObject(x_context, t_object, t_part, true))
        {
            x_context.SetStatus(kZVExecStatusNormal);
            x_context.Throw(kZVExecErrorStartUsing);
            return;
        }
        // The type of the object decides here, not the word that was written: a player starts to
        // play, a group is opened for editing, and any other type is an error.
        if (t_object->GetType() == kZVChunkTypePlayer)
            ZVMultimediaExecStartPlayer(x_context, t_object);
        else if (t_object->GetType() == kZVChunkTypeGroup)
            ZVInterfaceExecStartEditingGroup(x_context, t_object);
        else
            x_context.Throw(kZVExecErrorStartObject);
        return;
    }
    }
}

ZVStop::~ZVStop()
{
    delete m_object;
    delete m_name;
    delete m_font;
}

// Differs from start in that the object may be left out for editing, player and playing, and
// recording takes none. A missing object leaves m_object null, which Exec reads as a stop that
// names no object.
ZVParseStatus ZVStop::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVParseStatus t_status = ParseStartWord(x_point, m_form);
    if (t_status == kZVParseStatusNoMatch)
        return ZVCommandFail(x_point, kZVParseErrorStopWord);
    if (t_status != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorStopNothing);
    switch (m_form)
    {
    case kZVStartFormUsing:
        if (ParseUsing(x_point, m_object, m_name, m_font, nullptr) != kZVParseStatusNormal)
        {
            // ParseUsing has already failed with the start error, and this adds the stop error to
            // the list after it.
            g_parse_errors.AddAtPoint(kZVParseErrorStopObject, x_point);
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    case kZVStartFormSession:
    case kZVStartFormRecording:
        return kZVParseStatusNormal;
    case kZVStartFormEditing:
    case kZVStartFormPlayer:
    case kZVStartFormPlaying:
        // The object is optional here.
        if (!ZVCommandAtEnd(x_point))
        {
            x_point.Backup();
            if ((m_object = ParseChunk(x_point)) == nullptr)
                return ZVCommandFail(x_point, kZVParseErrorStopObject);
        }
        return kZVParseStatusNormal;
    default:
        if ((m_object = ParseChunk(x_point)) == nullptr)
            return ZVCommandFail(x_point, kZVParseErrorStopObject);
        return kZVParseStatusNormal;
    }
}

// Each form returns from its own case. t_object and t_part are declared up front because the
// editing, playing and moving cases share them.
void ZVStop::Exec(ZVExecContext &x_context)
{
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    switch (m_form)
    {
    case kZVStartFormSession:
        x_context.Throw(kZVExecErrorSession);
        return;
    case kZVStartFormRecording:
        ZVMultimediaExecStopRecording(x_context);
        return;
    case kZVStartFormUsing:
    {
        if (m_font != nullptr)
        {
            ZVAutoRelease<ZVStringRef> t_path;
            if (x_context.EvalExprAsString(m_font, kZVExecErrorFontPath, t_path.Out()))
                ZVTextExecStopUsingFont(x_context, t_path.Get());
            return;
        }
        // As in start, the font is tested first, then the stack chunk, and the name is what
        // remains when both are null.
        if (m_object != nullptr)
        {
            ZVObject *t_stack = nullptr;
            if (ResolveStack(x_context, m_object, kZVExecErrorStopUsing, t_stack))
                ZVEngineExecStopUsingStack(x_context, t_stack);
            return;
        }
        ZVAutoRelease<ZVStringRef> t_name;
        if (x_context.EvalExprAsString(m_name, kZVExecErrorStopUsing, t_name.Out()))
            ZVEngineExecStopUsingStackByName(x_context, t_name.Get());
        return;
    }
    case kZVStartFormEditing:
        // Without an object, editing ends for groups in general; with one, the object must be a
        // group. The type test stands after the lookup in the same condition, so it runs only when
        // the lookup succeeded.
        if (m_object == nullptr)
        {
            ZVInterfaceExecStopEditingGroups(x_context);
            return;
        }
        if (!m_object->GetObject(x_context, t_object, t_part, true) || t_object->GetType() != kZVChunkTypeGroup)
        {
            x_context.SetStatus(kZVExecStatusNormal);
            x_context.Throw(kZVExecErrorStopEditing);
            return;
        }
        ZVInterfaceExecStopEditingGroup(x_context, t_object);
        return;
    case kZVStartFormPlayer:
    case kZVStartFormPlaying:
        if (m_object == nullptr)
        {
            ZVMultimediaExecStopPlaying(x_context);
            return;
        }
        if (!m_object->GetObject(x_context, t_object, t_part, true))
        {
            x_context.SetStatus(kZVExecStatusNormal);
            x_context.Throw(kZVExecErrorStopUsing);
            return;
        }
        ZVMultimediaExecStopPlayingObject(x_context, t_object);
        return;
    case kZVStartFormMoving:
        // Unlike the two cases above there is no null test, because Parse requires an object for
        // the moving form.
        if (!m_object->GetObject(x_context, t_object, t_part, true))
        {
            x_context.SetStatus(kZVExecStatusNormal);
            x_context.Throw(kZVExecErrorStopUsing);
            return;
        }
        ZVInterfaceExecStopMoving(x_context, t_object);
        return;
    default:
        // stop drag: nothing to stop.
        return;
    }
}

// ---- include and require.

ZVInclude::~ZVInclude()
{
    delete m_file;
}

ZVParseStatus ZVInclude::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    return ZVCommandParseExpression(x_point, m_file, kZVParseErrorInclude);
}

// Evaluates the file name when the command runs, so it may be computed by the script. One class
// serves both commands: m_require is not touched by Parse and is only passed on to tell the engine
// function which of them is meant.
void ZVInclude::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_file;
    if (!x_context.EvalExprAsString(m_file, kZVExecErrorIncludeFile, t_file.Out()))
        return;
    ZVEngineExecInclude(x_context, t_file.Get(), m_require);
}

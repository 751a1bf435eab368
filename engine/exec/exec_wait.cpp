/*
 * Suspends a running script for a time or until a condition changes, queues messages for later
 * delivery, and carries out quitting. The waits hand control to the screen's Wait, during which
 * other handlers may run, and a guard object puts the script's result back afterwards. Delayed
 * messages go into the screen's pending list under an id, which the sender gets as the result and
 * can use to cancel. Quitting first asks the current card or default stack, then sets flags that
 * make the engine unwind.
 */
#include "engine/exec/exec_wait.h"

#include "engine/exec/exec_messaging.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties.h"
#include "engine/script/debugger.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/message_path.h"
#include "engine/script/parameter.h"
#include "engine/script/variable.h"
#include "engine/runtime/pending_message_list.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "engine/runtime/main_loop.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/stack.h"

namespace
{

// The slice after which the conditions of wait until and wait while are tested again.
constexpr double kConditionSlice = 0.25;

// Bit 24 of the default stack's state word: its quit notifications are skipped.
constexpr uint32_t kNoQuitNotifications = 1u << 24;

// The audio clip that is playing would be polled here, so that a clip that finished is released; this
// build plays none.
void PollAudio() {}

// What other handlers return while a script waits is theirs: the waiting handler finds the result and its
// return mode as they were when the wait began.
class ZVKeptResult
{
public:
    // The mode is read before the value; both must be taken before anything that can run another
    // handler.
    ZVKeptResult() : m_mode(ZVExecGetReturnMode())
    {
        ZVVariable *t_result = ZVExecGetResultVariable();
        // A failed copy leaves null, which tells the destructor to leave the result variable
        // alone.
        if (t_result != nullptr && !t_result->CopyValueRef(m_value))
            m_value = nullptr;
    }
    // Runs on every way out of the wait, including the early returns after an error, so no path
    // has to restore by hand.
    ~ZVKeptResult()
    {
        ZVVariable *t_result = ZVExecGetResultVariable();
        if (t_result != nullptr && m_value != nullptr)
            t_result->SetValue(m_value);
        ZVValueRelease(m_value);
        ZVExecSetReturnMode(m_mode);
    }
    // A copy would share m_value without a reference of its own, and both destructors would
    // release it.
    ZVKeptResult(const ZVKeptResult &) = delete;
    ZVKeptResult &operator=(const ZVKeptResult &) = delete;

private:
    ZVValueRef m_value = nullptr;
    ZVExecReturnMode m_mode;
};

// Serves both conditional waits: the loop goes on as long as the condition's value equals
// p_go_on_while.
void WaitWhileCondition(ZVExecContext &x_context, ZVExpression *p_condition, bool p_go_on_while, bool p_dispatch)
{
    // Created before the first test, since evaluating the condition may itself call script
    // functions that change the result.
    ZVKeptResult t_kept;
    PollAudio();
    for (;;)
    {
        bool t_true = false;
        if (!x_context.EvalExprAsBool(p_condition, kZVExecErrorWaitCondition, t_true))
            return;
        // The test comes before the wait, so a condition that is already settled returns without
        // giving up control.
        if (t_true != p_go_on_while)
            return;
        // Without a screen nothing could pause the loop, and it would spin; the wait ends quietly
        // instead.
        if (g_engine.screen == nullptr)
            return;
        // True from Wait is taken as an abort and becomes a script error; otherwise the condition
        // is tested again.
        if (g_engine.screen->Wait(kConditionSlice, p_dispatch, true))
        {
            x_context.Throw(kZVExecErrorWaitAborted);
            return;
        }
        PollAudio();
    }
}

} // namespace

// Any unit other than the two listed counts as ticks of a sixtieth of a second, so 90 ticks give
// 1.5 seconds, as do 1500 milliseconds.
double ZVEngineTimeUnitToSeconds(double p_duration, uint32_t p_unit)
{
    switch (p_unit)
    {
    case 129: // milliseconds
        return p_duration / 1000.0;
    case 192: // seconds
        return p_duration;
    default: // ticks
        return p_duration / 60.0;
    }
}

void ZVEngineExecWaitFor(ZVExecContext &x_context, double p_duration, uint32_t p_unit, bool p_dispatch)
{
    ZVKeptResult t_kept;
    PollAudio();
    if (g_engine.screen == nullptr)
        return;
    // Unit 0 marks a wait without a duration: p_duration and p_dispatch are ignored, messages are
    // dispatched, and max_wait is the limit.
    if (p_unit == 0)
    {
        if (g_engine.screen->Wait(g_engine.max_wait, true, true) || ZVEngineGetAbort())
            x_context.Throw(kZVExecErrorWaitAborted);
        return;
    }
    double t_seconds = ZVEngineTimeUnitToSeconds(p_duration, p_unit);
    // Written as a negated comparison so that NaN, for which every comparison is false, becomes
    // zero along with negative durations. A zero wait still calls Wait once.
    if (!(t_seconds > 0))
        t_seconds = 0;
    if (g_engine.screen->Wait(t_seconds, p_dispatch, false))
        x_context.Throw(kZVExecErrorWaitAborted);
}

void ZVEngineExecWaitUntil(ZVExecContext &x_context, ZVExpression *p_condition, bool p_dispatch)
{
    // Until goes on while the condition is false.
    WaitWhileCondition(x_context, p_condition, false, p_dispatch);
}

void ZVEngineExecWaitWhile(ZVExecContext &x_context, ZVExpression *p_condition, bool p_dispatch)
{
    WaitWhileCondition(x_context, p_condition, true, p_dispatch);
}

void ZVEngineExecSendInTime(ZVExecContext &x_context, ZVStringRef p_message, ZVObject *p_target, ZVObject *,
                            double p_duration, uint32_t p_unit)
{
    // With no target named, the message goes to the object whose handler is running.
    ZVObject *t_target = p_target != nullptr ? p_target : x_context.GetObject();
    if (t_target == nullptr || g_engine.screen == nullptr)
    {
        x_context.Throw(kZVExecErrorSendInTimeQueue, p_message);
        return;
    }
    ZVNameRef t_name = nullptr;
    ZVParameter *t_parameters = nullptr;
    // On success both the name and the parameter chain belong to this function and need releasing
    // or handing on.
    if (!ZVEngineSplitMessage(x_context, p_message, t_name, t_parameters))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // The queue holds an absolute time: 500 milliseconds sent at 1000.0 is due at 1000.5. A
    // negative duration is not clamped and gives a time already past.
    double t_due = ZVSystemGetTime() + ZVEngineTimeUnitToSeconds(p_duration, p_unit);
    uint32_t t_id = 0;
    // The queue takes over the parameters only when it takes the message.
    if (!g_engine.screen->AddPendingMessage(t_target, t_name, t_due, t_parameters, t_id))
    {
        ZVParameterChainDelete(t_parameters);
        // Thrown before the name is released, because the error text is borrowed from it.
        x_context.Throw(kZVExecErrorSendInTimeQueue, ZVNameGetString(t_name));
        ZVValueRelease(t_name);
        return;
    }
    ZVValueRelease(t_name);
    ZVAutoRelease<ZVStringRef> t_text;
    // The message is already queued here, so a failure to format the id reports an error without
    // taking the message back.
    if (!x_context.FormatUnsignedInteger(t_id, t_text.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    x_context.SetResult(t_text.Get());
}

void ZVEngineExecCancelMessage(ZVExecContext &, uint32_t p_id)
{
    // Id 0 is never a message to cancel; the listing below leaves such entries out too.
    if (p_id == 0 || g_engine.screen == nullptr)
        return;
    g_engine.screen->CancelMessageById(p_id);
}

void ZVEngineEvalPendingMessages(ZVExecContext &x_context, ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVAutoRelease<ZVStringRef> t_lines;
    if (!ZVStringCreateMutable(0, t_lines.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVScreen *t_screen = g_engine.screen;
    bool t_first = true;
    // A missing screen ends the loop at once, and the answer is then the empty string.
    for (uint32_t i = 0; t_screen != nullptr && i < t_screen->CountPendingMessages(); i++)
    {
        const ZVPendingMessage &t_entry = t_screen->GetPendingMessage(i);
        ZVObject *t_object = t_entry.object.Get();
        // Entries whose target object no longer exists are skipped.
        if (t_entry.id == 0 || t_object == nullptr)
            continue;
        ZVAutoRelease<ZVStringRef> t_id, t_due, t_long_id;
        // Builds one line of id, due time, message name and long id, separated by commas. The line
        // break goes before every line but the first, so the text has none at its end, and skipped
        // entries leave no blank lines.
        if (!x_context.FormatUnsignedInteger(t_entry.id, t_id.Out()) ||
            !x_context.FormatReal(t_entry.due, t_due.Out()) ||
            !t_object->GetNames(kZVObjectNameFormLongId, t_long_id.Out()) ||
            (!t_first && !ZVStringAppendNativeChar(t_lines.Get(), '\n')) ||
            !ZVStringAppend(t_lines.Get(), t_id.Get()) || !ZVStringAppendNativeChar(t_lines.Get(), ',') ||
            !ZVStringAppend(t_lines.Get(), t_due.Get()) || !ZVStringAppendNativeChar(t_lines.Get(), ',') ||
            !ZVStringAppend(t_lines.Get(), ZVNameGetString(t_entry.name)) ||
            !ZVStringAppendNativeChar(t_lines.Get(), ',') || !ZVStringAppend(t_lines.Get(), t_long_id.Get()))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        t_first = false;
    }
    if (!ZVStringCopy(t_lines.Get(), r_text))
        x_context.SetStatus(kZVExecStatusError);
}

// The interrupt function's body lives with the other introspection bodies (exec_engine.cpp).

void ZVEngineExecQuit(ZVExecContext &, int32_t p_code)
{
    // With no default stack, or with its notifications switched off, quitting goes ahead without
    // asking.
    ZVObject *t_stack = ZVEngineGetDefaultStack();
    if (t_stack != nullptr && !t_stack->GetState(kNoQuitNotifications))
    {
        ZVObject *t_card = ZVStackGetCurrentCard(t_stack);
        ZVObject *t_receiver = t_card != nullptr ? t_card : t_stack;
        // Taken before the message is sent, because the handler may delete the receiver; the raw
        // pointer is used again only if the handle is still valid.
        ZVObjectHandle t_handle = t_receiver->GetHandle();
        // Quitting needs a handler that passes the message, or none at all. One that handles it
        // and ends normally keeps the engine running, and so does one that fails.
        ZVExecStatus t_status = ZVObjectMessage(t_receiver, ZVNAME("shutDownRequest"), nullptr, true, true, false);
        // Only a request that nobody refused goes on.
        if (t_status != kZVExecStatusPass && t_status != kZVExecStatusNotHandled)
            return;
        // The answer to this second message is ignored: it announces the quit and cannot stop it.
        if (t_handle.IsValid())
            ZVObjectMessage(t_receiver, ZVNAME("shutDown"), nullptr, true, true, false);
    }
    // Nothing exits at this point; the exit code and flags are set and the function returns to its
    // caller.
    ZVEngineSetExitCode(p_code);
    ZVEngineSetQuit(true);
    ZVEngineSetExitToTop(true);
    // A script stopped in the debugger is let go so that it unwinds too.
    g_debug.stopped_stack.Release();
    g_debug.trace_return = 1;
    g_debug.tracing = false;
}

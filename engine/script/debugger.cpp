// The debugger's engine side: context stack, breakpoints, watches, debugger messages and the execution
// state saved around every nested run of scripts.
#include "engine/script/debugger.h"

#include <new>

#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/input_services.h"
#include "engine/objects/local_clipboard.h"
#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/parent_script.h"
#include "engine/objects/property_table.h"
#include "engine/objects/redraw.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/message_path.h"
#include "engine/script/parameter.h"
#include "engine/script/script_handler.h"
#include "engine/script/variable.h"
#include "foundation/number.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "engine/runtime/screen.h"

// These start values are the ones ZVDebugResetState puts back, so the two must be changed
// together. A trace_return of 1 means that no wait is pending.
ZVDebugState g_debug = {false, false, 1, kZVDebugDefaultTraceDelay, kZVDebugAnyDepth, {}, {}, {}, false};
// Counts the breakpoint rows whose object handle is bound, not the rows of the table:
// EmptyBreakpoint takes one off while the row itself stays.
uint32_t g_debug_live_breakpoints = 0;
uint32_t g_debug_watch_count = 0;

namespace
{
// The contexts are borrowed, outermost first at index 0. Whoever pushes one must pop it before the
// context goes away, or the inspection properties would read a dead pointer.
ZVExecContext *s_contexts[kZVDebugContextStackMax];
uint16_t s_context_count = 0;
// An index into s_contexts, or kZVDebugNoContext when none is selected. It is kept below
// s_context_count by the pop and by the setters.
uint16_t s_debug_context = kZVDebugNoContext;

struct Breakpoint
{
    ZVObjectHandle object;
    uint32_t line = 0;
    ZVStringRef condition = nullptr;
};

struct Watch
{
    ZVObjectHandle object;
    // A null handler matches any handler. With no object bound either, the row watches a global
    // variable. The names and the condition are owned by the row and released by EmptyWatch.
    ZVNameRef handler = nullptr;
    ZVNameRef variable = nullptr;
    ZVStringRef condition = nullptr;
};

// A growable table of rows; cleared rows stay in place.
template <typename Row> struct Table
{
    Row *rows = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    Row *Append()
    {
        if (count == capacity)
        {
            // Capacity runs 8, 16, 32 and so on. On failure null is returned and the old rows
            // remain usable.
            uint32_t t_capacity = capacity == 0 ? 8 : capacity * 2;
            Row *t_rows = new (std::nothrow) Row[t_capacity];
            if (t_rows == nullptr)
                return nullptr;
            // The rows hold plain references without a releasing destructor, so moving them hands
            // each reference on, and deleting the old array releases none of them. A pointer to a
            // row from an earlier Append is no longer valid after this.
            for (uint32_t i = 0; i < count; i++)
                t_rows[i] = std::move(rows[i]);
            delete[] rows;
            rows = t_rows;
            capacity = t_capacity;
        }
        return &rows[count++];
    }

    // Frees the array but not the names and conditions in it: the rows must first go through
    // EmptyBreakpoint or EmptyWatch.
    void Free()
    {
        delete[] rows;
        rows = nullptr;
        count = capacity = 0;
    }
};

Table<Breakpoint> s_breakpoints;
Table<Watch> s_watches;
// A watch condition, or the debugger's own handler, changes variables too: they are not watched again.
bool s_in_watch = false;
// The logMessage set by a script (owned), or null while the start-up name is in place.
ZVNameRef s_log_message = nullptr;

void EmptyBreakpoint(Breakpoint &x_row)
{
    // Must be tested before the release below. A row already emptied is unbound, so emptying it a
    // second time does not lower the count again.
    if (x_row.object.IsBound())
        g_debug_live_breakpoints -= 1;
    x_row.object.Release();
    x_row.line = 0;
    ZVValueRelease(x_row.condition);
    x_row.condition = nullptr;
}

void EmptyWatch(Watch &x_row)
{
    x_row.object.Release();
    ZVValueRelease(x_row.handler);
    ZVValueRelease(x_row.variable);
    ZVValueRelease(x_row.condition);
    x_row.handler = x_row.variable = nullptr;
    x_row.condition = nullptr;
}

ZVNameRef HandlerName(ZVExecContext &x_context)
{
    return ZVScriptHandlerGetName(x_context.GetHandler());
}

bool CopyLongId(ZVObject *p_object, ZVStringRef &r_id)
{
    return p_object != nullptr && p_object->GetNames(kZVObjectNameFormLongId, r_id);
}

// Whether the script of the object's stack may be inspected.
bool IsInspectable(ZVObject *p_object)
{
    // An object without a valid stack counts as inspectable; only a stack that is there and locked
    // hides the handler and line.
    ZVObjectHandle t_stack = p_object->GetStack();
    return !t_stack.IsValid() || t_stack.Get()->IsUnlocked();
}

// The object a reference text names, with errors kept out of the lists and the status as it was.
ZVObject *ResolveObject(ZVExecContext &x_context, ZVStringRef p_text)
{
    if (ZVStringIsEmpty(p_text))
        return nullptr;
    // The status is put back after the lookup, so that a reference that names nothing leaves no
    // error behind in the running script. Callers learn of it from the null result.
    ZVExecStatus t_status = x_context.GetStatus();
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    {
        ZVErrorSuppression t_quiet;
        if (!ZVInterfaceResolveObjectText(x_context, p_text, t_object, t_part))
            t_object = nullptr;
    }
    x_context.SetStatus(t_status);
    return t_object;
}

// A piece of the text [start, end).
bool Substring(ZVStringRef p_text, uint32_t p_start, uint32_t p_end, ZVStringRef &r_piece)
{
    // A start past the end gives an empty piece instead of an unsigned wrap: with start 6 and end
    // 5 the length is 0, not 4294967295.
    return ZVStringCopySubstring(p_text, ZVRange{p_start, p_end > p_start ? p_end - p_start : 0}, r_piece);
}

// The next comma at or after p_from, outside double quotes when asked; the length when there is none.
uint32_t FindComma(ZVStringRef p_text, uint32_t p_from, uint32_t p_end, bool p_skip_quoted)
{
    bool t_quoted = false;
    for (uint32_t i = p_from; i < p_end; i++)
    {
        unichar_t c = ZVStringGetCharAtIndex(p_text, i);
        if (c == '"' && p_skip_quoted)
            t_quoted = !t_quoted;
        else if (c == ',' && !t_quoted)
            return i;
    }
    return p_end;
}

// Calls the visitor with each line [start, end) of the text.
template <typename F> void ForEachLine(ZVStringRef p_text, F p_visit)
{
    uint32_t t_length = ZVStringGetLength(p_text);
    uint32_t t_start = 0;
    while (t_start < t_length)
    {
        uint32_t t_end = t_start;
        while (t_end < t_length && ZVStringGetCharAtIndex(p_text, t_end) != '\n')
            t_end++;
        // Empty lines are skipped. For "a\n\nb" the visitor gets [0, 1) and [3, 4).
        if (t_end > t_start)
            p_visit(t_start, t_end);
        t_start = t_end + 1;
    }
}

// Put in front of each entry, not after it: the first finds the text empty and adds nothing, so
// the finished list has no line break at its end.
bool AppendLineBreak(ZVStringRef x_text)
{
    return ZVStringIsEmpty(x_text) || ZVStringAppendChar(x_text, '\n');
}

// The value of a text property as the getters give it: the text, or empty when it could not be built.
void GiveText(bool p_made, ZVStringRef p_text, ZVStringRef &r_value)
{
    // The caller's reference passes to r_value on success. On failure a partly built text is
    // released, and r_value still gets a reference of its own to give back.
    if (p_made)
    {
        r_value = p_text;
        return;
    }
    ZVValueRelease(p_text);
    r_value = ZVValueRetain(kZVEmptyString);
}
} // namespace

// Puts the trace settings, the stack handles, the selected context and the log message back to
// their start-up state. The breakpoint and watch tables and the context stack are left alone; the
// tables have their own clearing functions.
void ZVDebugResetState()
{
    g_debug.tracing = false;
    g_debug.trace_abort = false;
    g_debug.trace_return = 1;
    g_debug.trace_delay = kZVDebugDefaultTraceDelay;
    g_debug.trace_until = kZVDebugAnyDepth;
    g_debug.trace_stack.Release();
    g_debug.trace_done_target.Release();
    g_debug.stopped_stack.Release();
    g_debug.in_error_hook = false;
    s_debug_context = kZVDebugNoContext;
    if (s_log_message != nullptr)
    {
        // The engine is pointed back at the constant name before the script's name is released, so
        // log_message does not point to a released name.
        g_engine.log_message = ZVNAME("log");
        ZVValueRelease(s_log_message);
        s_log_message = nullptr;
    }
}

// ---- Context stack.

bool ZVDebugContextStackPush(ZVExecContext *p_context)
{
    // False means the context was not added, and the caller must then not pop: the pop would take
    // off somebody else's context. This is why callers keep the result in t_pushed.
    if (s_context_count >= kZVDebugContextStackMax)
        return false;
    s_contexts[s_context_count++] = p_context;
    return true;
}

void ZVDebugContextStackPop()
{
    if (s_context_count > 0)
        s_context_count -= 1;
    // A selected context that is no longer on the stack is not there to be inspected.
    if (s_debug_context != kZVDebugNoContext && s_debug_context >= s_context_count)
        s_debug_context = kZVDebugNoContext;
}

uint16_t ZVDebugGetContextStackDepth()
{
    return s_context_count;
}

ZVExecContext *ZVDebugGetContextAt(uint16_t p_index)
{
    return p_index < s_context_count ? s_contexts[p_index] : nullptr;
}

uint16_t ZVDebugGetContextIndex()
{
    return s_debug_context;
}

void ZVDebugSetContextIndex(uint16_t p_index)
{
    // An index outside the stack clears the selection instead of being kept for later.
    s_debug_context = p_index < s_context_count ? p_index : kZVDebugNoContext;
}

void ZVDebugResetContextIndex()
{
    s_debug_context = kZVDebugNoContext;
}

ZVExecContext *ZVDebugGetDebugContext()
{
    return s_debug_context != kZVDebugNoContext ? ZVDebugGetContextAt(s_debug_context) : nullptr;
}

// ---- Hooks.

ZVObject *ZVDebugGetStoppedStack()
{
    return g_debug.stopped_stack.Get();
}

ZVObject *ZVDebugGetTracedStack()
{
    // While tracing is on, the run that switched it on is still going: a nested run does not begin a trace.
    return g_debug.tracing ? nullptr : g_debug.trace_stack.Get();
}

void ZVDebugTrace(ZVExecContext &x_context, uint32_t p_line, uint32_t p_column)
{
    // The handler that wraps text typed into the message box is never traced.
    if (ZVNameIsEqualToCaseless(HandlerName(x_context), ZVNAME("message")))
        return;

    // A trace_until that holds a depth makes tracing run on until the context stack has just that
    // many entries. Set to 2, lines at depth 3 go by without a trace message, and the next one at
    // depth 2 sends it.
    if (g_debug.tracing &&
        (g_debug.trace_until == kZVDebugAnyDepth || g_debug.trace_until == s_context_count))
    {
        // The depth serves for one stop. It is cleared before the message goes out, so that the
        // debugger can set a new one while it handles the message.
        g_debug.trace_until = kZVDebugAnyDepth;
        ZVDebugSendTraceMessage(x_context, ZVNAME("trace"), p_line, p_column, 0, nullptr);
        // A traced line does not look at the breakpoints as well, so it stops once, not twice.
        return;
    }

    // A behavior's handler stops at the behavior's breakpoints, not the receiver's.
    ZVObject *t_script_object = x_context.GetParentScript() != nullptr
                                    ? ZVParentScriptUseGetObject(x_context.GetParentScript())
                                    : x_context.GetObject();
    if (t_script_object == nullptr)
        return;
    // The debugger may change the table while a message is out: indices are checked again each time.
    for (uint32_t i = 0; i < s_breakpoints.count; i++)
    {
        Breakpoint &t_row = s_breakpoints.rows[i];
        if (t_row.line != p_line || !t_row.object.IsBound() || t_row.object.Get() != t_script_object)
            continue;
        // Retained for the length of the message, as the debugger may replace the breakpoints and
        // release the row's own reference. For the same reason t_row must not be used after the
        // call. The condition is sent along as a parameter and is not evaluated here.
        ZVAutoRelease<ZVStringRef> t_condition(t_row.condition != nullptr ? ZVValueRetain(t_row.condition) : nullptr);
        ZVDebugSendTraceMessage(x_context, ZVNAME("traceBreak"), p_line, p_column, 0, t_condition.Get());
    }
}

bool ZVDebugBreakOnError(ZVExecContext &x_context, uint32_t p_line, uint32_t p_column, uint32_t p_error)
{
    if (g_engine.screen != nullptr)
        g_engine.screen->RunListenerCallbacks();
    if (g_debug.in_error_hook)
        return false;
    // Keeps an error raised while the debugger handles traceError from sending another traceError,
    // which could go on without end.
    g_debug.in_error_hook = true;
    ZVExecStatus t_status = ZVDebugSendTraceMessage(x_context, ZVNAME("traceError"), p_line, p_column, p_error,
                                                    nullptr);
    g_debug.in_error_hook = false;
    // The debugger has seen the error: the rest of this run records no more lines.
    g_error_suppression += 1;
    // True only when the message was handled normally. A nested error that the test above turns
    // away gives false and leaves the suppression count as it was.
    return t_status == kZVExecStatusNormal;
}

void ZVDebugTraceDone(ZVExecContext &x_context)
{
    // Switched off before the message, so that the lines of a traceDone handler are not traced in
    // their turn.
    g_debug.tracing = false;
    ZVObject *t_object = x_context.GetObject();
    if (t_object != nullptr)
        t_object->Message(ZVNAME("traceDone"));
}

void ZVDebugBreakpoint(ZVExecContext &x_context, uint32_t p_line, uint32_t p_column)
{
    ZVDebugSendTraceMessage(x_context, ZVNAME("traceBreak"), p_line, p_column, 0, kZVEmptyString);
}

void ZVDebugUpdateVariableValue(ZVExecContext &x_context, ZVNameRef p_name, ZVValueRef p_value)
{
    // Puts the assigning context on the stack for the length of the message, so that the debugger
    // can list and select it.
    bool t_pushed = ZVDebugContextStackPush(&x_context);
    ZVAutoRelease<ZVNumberRef> t_line;
    ZVParameter *t_chain = nullptr;
    if (ZVNumberCreateWithInteger(int32_t(x_context.GetLine()), t_line.Out()))
    {
        // The order is that of the message's parameters: line, variable name, value. A null value
        // is sent as empty.
        ZVValueRef t_values[3] = {t_line.Get(), ZVNameGetString(p_name), p_value != nullptr ? p_value : kZVEmptyString};
        if (ZVParameterChainCreateWithValues(t_values, 3, t_chain))
        {
            ZVDebugSendMessage(x_context, ZVNAME("updateVariable"), t_chain);
            ZVParameterChainDelete(t_chain);
        }
    }
    if (t_pushed)
        ZVDebugContextStackPop();
}

void ZVDebugUpdateVariable(ZVExecContext &x_context, ZVVariable *p_variable)
{
    ZVAutoRelease<ZVValueRef> t_value;
    if (!p_variable->CopyValueRef(t_value.Out()))
        return;
    ZVDebugUpdateVariableValue(x_context, p_variable->GetName(), t_value.Get());
}

// Goes through the rows in order and reports the assignment for the first one that matches and
// whose condition holds, then stops: two rows for the same variable give one message. A row
// matches by variable name without case, then by object and by handler where it has them.
void ZVDebugCheckWatches(ZVExecContext &x_context, ZVVariable *p_variable)
{
    // Called on every assignment: nothing but this test while no variable is watched.
    if (s_watches.count == 0 || s_in_watch || p_variable == nullptr)
        return;
    // Must be cleared on every way out from here on, or no later assignment would be watched. The
    // loop therefore leaves by break, not by return.
    s_in_watch = true;
    ZVObject *t_object = x_context.GetObject();
    for (uint32_t i = 0; i < s_watches.count; i++)
    {
        Watch &t_row = s_watches.rows[i];
        if (t_row.variable == nullptr || !ZVNameIsEqualToCaseless(t_row.variable, p_variable->GetName()))
            continue;
        if (t_row.object.IsBound() && (t_object == nullptr || t_row.object.Get() != t_object))
            continue;
        if (t_row.handler != nullptr && !ZVNameIsEqualToCaseless(t_row.handler, HandlerName(x_context)))
            continue;
        // A row without object and handler stands for a global, so a local variable of the same
        // name must not set it off.
        if (!t_row.object.IsBound() && t_row.handler == nullptr && !p_variable->IsGlobal())
            continue;

        // A row with no condition is reported on each matching assignment. Otherwise t_send starts
        // false and stays so when the condition cannot be evaluated.
        bool t_send = ZVStringIsEmpty(t_row.condition);
        if (!t_send)
        {
            // Held here because evaluating the condition runs script code that could replace the
            // watches and release the row's reference.
            ZVAutoRelease<ZVStringRef> t_condition(ZVValueRetain(t_row.condition));
            ZVExecStatus t_status = x_context.GetStatus();
            ZVAutoRelease<ZVValueRef> t_value;
            {
                ZVErrorSuppression t_quiet;
                if (ZVExecContext::EvalTextAsExpression(x_context, t_condition.Get(), t_value.Out()))
                    x_context.ConvertToBool(t_value.Get(), t_send);
            }
            // The assignment's own status must survive the condition, whatever evaluating it did.
            x_context.SetStatus(t_status);
        }
        if (t_send)
        {
            ZVDebugUpdateVariable(x_context, p_variable);
            break;
        }
    }
    s_in_watch = false;
}

// ---- Breakpoints and watches.

void ZVDebugClearBreakpoints(ZVObject *p_object)
{
    if (p_object == nullptr)
    {
        for (uint32_t i = 0; i < s_breakpoints.count; i++)
            EmptyBreakpoint(s_breakpoints.rows[i]);
        // The rows have just been emptied one by one, which released their conditions; Free alone
        // would not.
        s_breakpoints.Free();
        g_debug_live_breakpoints = 0;
        return;
    }
    for (uint32_t i = 0; i < s_breakpoints.count; i++)
    {
        Breakpoint &t_row = s_breakpoints.rows[i];
        // Rows whose object no longer exists are emptied along with those of p_object. The rows
        // stay in the table, so the indices of the others do not move, even for a ZVDebugTrace
        // loop that is under way.
        if (t_row.object.IsBound() && (!t_row.object.IsValid() || t_row.object.Get() == p_object))
            EmptyBreakpoint(t_row);
    }
}

void ZVDebugClearWatches()
{
    for (uint32_t i = 0; i < s_watches.count; i++)
        EmptyWatch(s_watches.rows[i]);
    s_watches.Free();
    g_debug_watch_count = 0;
}

uint16_t ZVDebugCountBreakpointRows()
{
    return uint16_t(s_breakpoints.count);
}

uint32_t ZVDebugCountWatchRows()
{
    return s_watches.count;
}

void ZVDebugSetBreakpoints(ZVExecContext &x_context, ZVStringRef p_text)
{
    // The new text replaces the whole table. A line that cannot be used is passed over, and the
    // lines around it still take effect.
    ZVDebugClearBreakpoints(nullptr);
    ForEachLine(p_text, [&](uint32_t p_start, uint32_t p_end) {
        // Commas inside quotes belong to the object reference. In button "a,b",12,x > 3 the comma
        // at 9 is skipped, so the reference ends at 12 and the second comma is at 15: the line is
        // 12 and the condition x > 3.
        uint32_t t_comma = FindComma(p_text, p_start, p_end, true);
        if (t_comma == p_end)
            return;
        uint32_t t_second = FindComma(p_text, t_comma + 1, p_end, false);
        ZVAutoRelease<ZVStringRef> t_reference, t_number, t_condition;
        if (!Substring(p_text, p_start, t_comma, t_reference.Out()) ||
            !Substring(p_text, t_comma + 1, t_second, t_number.Out()) ||
            !Substring(p_text, t_second < p_end ? t_second + 1 : p_end, p_end, t_condition.Out()))
            return;
        int32_t t_line;
        if (!ZVU_string_leading_int32(t_number, t_line) || t_line <= 0)
            return;
        ZVObject *t_object = ResolveObject(x_context, t_reference);
        // The limit keeps the row count within the 16 bits that ZVDebugCountBreakpointRows
        // returns.
        if (t_object == nullptr || s_breakpoints.count == 0xFFFF)
            return;
        Breakpoint *t_row = s_breakpoints.Append();
        if (t_row == nullptr)
            return;
        t_row->object = t_object;
        t_row->line = uint32_t(t_line);
        // Take hands the reference to the row, which releases it in EmptyBreakpoint. No condition
        // is stored as null.
        t_row->condition = ZVStringIsEmpty(t_condition) ? nullptr : t_condition.Take();
        if (t_row->object.IsBound())
            g_debug_live_breakpoints += 1;
    });
}

bool ZVDebugGetBreakpoints(ZVStringRef &r_text)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return false;
    for (uint32_t i = 0; i < s_breakpoints.count; i++)
    {
        Breakpoint &t_row = s_breakpoints.rows[i];
        ZVAutoRelease<ZVStringRef> t_id;
        // Rows that were emptied, or whose object is gone, are left out, so the text may have
        // fewer lines than the table has rows.
        if (!t_row.object.IsValid())
            continue;
        if (!CopyLongId(t_row.object.Get(), t_id.Out()) || !AppendLineBreak(t_text) ||
            !ZVStringAppendFormat(t_text, "%@,%u", t_id.Get(), t_row.line))
            return false;
        if (!ZVStringIsEmpty(t_row.condition) && !ZVStringAppendFormat(t_text, ",%@", t_row.condition))
            return false;
    }
    r_text = t_text.Take();
    return true;
}

void ZVDebugSetWatches(ZVExecContext &x_context, ZVStringRef p_text)
{
    ZVDebugClearWatches();
    ForEachLine(p_text, [&](uint32_t p_start, uint32_t p_end) {
        // Each line has the form object,handler,variable,condition. In ",,total,total > 5" the
        // commas are at 0, 1 and 7, so object and handler are empty, the variable is total and the
        // condition "total > 5". A missing comma counts as p_end and leaves the later pieces
        // empty.
        uint32_t t_first = FindComma(p_text, p_start, p_end, false);
        uint32_t t_second = FindComma(p_text, t_first < p_end ? t_first + 1 : p_end, p_end, false);
        uint32_t t_third = FindComma(p_text, t_second < p_end ? t_second + 1 : p_end, p_end, false);
        auto t_after = [p_end](uint32_t p_comma) { return p_comma < p_end ? p_comma + 1 : p_end; };
        ZVAutoRelease<ZVStringRef> t_reference, t_handler, t_variable, t_condition;
        if (!Substring(p_text, p_start, t_first, t_reference.Out()) ||
            !Substring(p_text, t_after(t_first), t_second, t_handler.Out()) ||
            !Substring(p_text, t_after(t_second), t_third, t_variable.Out()) ||
            !Substring(p_text, t_after(t_third), p_end, t_condition.Out()))
            return;
        ZVObject *t_object = ResolveObject(x_context, t_reference);
        // With neither object nor handler the row is for a global. A handler without an object, or
        // a reference that names nothing, drops the line, so a new row has either an object or
        // neither of the two.
        bool t_global = ZVStringIsEmpty(t_reference) && ZVStringIsEmpty(t_handler);
        if (t_object == nullptr && !t_global)
            return;
        ZVAutoRelease<ZVNameRef> t_handler_name, t_variable_name;
        if ((!ZVStringIsEmpty(t_handler) && !ZVNameCreate(t_handler, t_handler_name.Out())) ||
            !ZVNameCreate(t_variable, t_variable_name.Out()))
            return;
        Watch *t_row = s_watches.Append();
        if (t_row == nullptr)
            return;
        // Follows the number of rows, and so must be set after each append; ZVDebugClearWatches
        // brings it back to zero.
        g_debug_watch_count = s_watches.count;
        t_row->object = t_object;
        t_row->handler = t_handler_name.Take();
        t_row->variable = t_variable_name.Take();
        t_row->condition = t_condition.Take();
    });
}

bool ZVDebugGetWatches(ZVStringRef &r_text)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return false;
    for (uint32_t i = 0; i < s_watches.count; i++)
    {
        Watch &t_row = s_watches.rows[i];
        ZVAutoRelease<ZVStringRef> t_id;
        if (t_row.object.IsValid() && !CopyLongId(t_row.object.Get(), t_id.Out()))
            return false;
        // Parts that are absent are written as empty, so that the three commas are always there
        // and ZVDebugSetWatches finds each part in its place.
        if (!AppendLineBreak(t_text) ||
            !ZVStringAppendFormat(t_text, "%@,%@,%@,%@", t_id.Get() != nullptr ? t_id.Get() : kZVEmptyString,
                                  t_row.handler != nullptr ? ZVNameGetString(t_row.handler) : kZVEmptyString,
                                  ZVNameGetString(t_row.variable),
                                  t_row.condition != nullptr ? t_row.condition : kZVEmptyString))
            return false;
    }
    r_text = t_text.Take();
    return true;
}

// ---- Debugger messages.

ZVExecStatus ZVDebugSendTraceMessage(ZVExecContext &x_context, ZVNameRef p_message, uint32_t p_line,
                                     uint32_t p_column, uint32_t p_error, ZVStringRef p_text)
{
    // Set before the message, since the debugger reads the stopped line from the context itself
    // through debugContext and executionContexts.
    x_context.SetLineAndColumn(p_line, p_column);
    bool t_pushed = ZVDebugContextStackPush(&x_context);

    ZVAutoRelease<ZVNumberRef> t_line, t_column;
    ZVAutoRelease<ZVStringRef> t_errors;
    ZVValueRef t_values[4] = {ZVNameGetString(HandlerName(x_context)), nullptr, nullptr, nullptr};
    // Handler name, line and column are always sent. A fourth parameter is added for the error
    // text or for a condition that is not empty, never for both.
    uint32_t t_count = 3;
    bool t_ok = ZVNumberCreateWithInteger(p_line, t_line.Out()) &&
                ZVNumberCreateWithInteger(p_column, t_column.Out());
    t_values[1] = t_line.Get();
    t_values[2] = t_column.Get();
    if (t_ok && p_error != 0)
    {
        // The error and the object it happened in are entered in the global list just to have it
        // written out as text. The list is cleared again below, even when making the text or the
        // parameters failed.
        g_exec_errors.Add(uint16_t(p_error), p_line, p_column);
        ZVAutoRelease<ZVStringRef> t_id;
        if (CopyLongId(x_context.GetObject(), t_id.Out()))
            g_exec_errors.AddWithValue(uint16_t(kZVExecErrorDebugObject), 0, 0, t_id.Get());
        else
            g_exec_errors.Add(uint16_t(kZVExecErrorDebugObject), 0, 0);
        t_ok = g_exec_errors.CopyAsString(t_errors.Out());
        t_values[t_count++] = t_errors.Get();
    }
    else if (p_error == 0 && !ZVStringIsEmpty(p_text))
        t_values[t_count++] = p_text;

    // Stays an error when the parameters could not be made and no message went out.
    ZVExecStatus t_status = kZVExecStatusError;
    ZVParameter *t_chain = nullptr;
    if (t_ok && ZVParameterChainCreateWithValues(t_values, t_count, t_chain))
    {
        // Suspend and resume must stay paired around the message, which can run any script and may
        // wait for a long time.
        ZVDeletedObjectsSuspend();
        t_status = ZVDebugSendMessage(x_context, p_message, t_chain);
        ZVDeletedObjectsResume();
        ZVParameterChainDelete(t_chain);
    }

    if (p_error != 0)
        g_exec_errors.Clear();
    if (t_pushed)
        ZVDebugContextStackPop();
    return t_status;
}

// Sends a message to the debugger and, if it was handled normally, holds the calling script until
// traceReturn is set. The caller's execution state, result variable and return mode are put aside
// first and put back at the end, so the script goes on as if nothing had run in between.
ZVExecStatus ZVDebugSendMessage(ZVExecContext &x_context, ZVNameRef p_message, ZVParameter *p_parameters)
{
    ZVObjectHandle t_object(x_context.GetObject());
    if (!t_object.IsValid())
        return kZVExecStatusNotHandled;

    // Read before the reset below, which clears the flag.
    bool t_exit_to_top = ZVEngineGetExitToTop();
    ZVExecutionState t_state;
    ZVU_save_execution_state(t_state);
    ZVU_reset_execution_state(true);

    g_debug.tracing = false;
    // Kept and put back at the end, because a debugger message may be sent while another is still
    // out.
    ZVObjectHandle t_old_stopped = g_debug.stopped_stack;
    if (g_debug.trace_stack.IsValid())
        g_debug.stopped_stack = g_debug.trace_stack;
    else
        g_debug.stopped_stack = t_object.Get()->GetStack();

    ZVVariable *t_debug_result = nullptr;
    // The debugger's handlers get a result variable of their own, so that they do not overwrite
    // the result of the stopped script.
    ZVVariableCreate(ZVNAME("ZVdebugresult"), t_debug_result);
    ZVVariable *t_old_result = t_debug_result != nullptr ? ZVExecSetResultVariable(t_debug_result) : nullptr;
    ZVExecReturnMode t_return_mode = ZVExecGetReturnMode();
    // Cleared before the message, not after it: the handler may set traceReturn itself, and then
    // the loop below does not wait at all.
    g_debug.trace_return = 0;
    g_debug.trace_abort = false;
    bool t_check_recursion = g_engine.check_recursion;
    // Off while the message runs. It goes back on before the wait if the message was handled, and
    // below in the other cases.
    g_engine.check_recursion = false;

    ZVExecStatus t_status = t_object.Get()->Message(p_message, p_parameters);

    bool t_abort = false;
    if (t_status == kZVExecStatusNormal)
    {
        g_engine.check_recursion = t_check_recursion;
        // Without a screen nothing could ever set traceReturn: there is no wait.
        while (g_debug.trace_return == 0 && g_engine.screen != nullptr)
        {
            // Scripts run during the wait may leave locks or flags set, so each turn starts from a
            // clean state; the stopped script's own is in t_state.
            ZVU_reset_execution_state(true);
            g_engine.screen->Wait(kZVDebugWaitSlice, true, true);
        }
        // The first object to stop is kept as the target for as long as it is valid; later stops
        // do not replace it.
        if (!g_debug.trace_done_target.IsValid() && t_object.IsValid())
            g_debug.trace_done_target = t_object.Get();
        // Looked at only after the wait: setting traceAbort alone does not end the loop,
        // traceReturn has to be set as well. An abort takes precedence over further tracing.
        if (g_debug.trace_abort)
        {
            g_debug.trace_abort = false;
            t_abort = true;
        }
        else if (g_debug.trace_stack.IsBound())
            g_debug.tracing = g_debug.trace_stack.IsValid();
    }

    g_engine.check_recursion = t_check_recursion;
    g_debug.stopped_stack = t_old_stopped;
    if (t_debug_result != nullptr)
        delete ZVExecSetResultVariable(t_old_result);
    ZVU_restore_execution_state(t_state);
    ZVExecSetReturnMode(t_return_mode);
    // Must come after the restore, which writes the saved flag and would wipe out an abort. A flag
    // that was set before the message stays set.
    ZVEngineSetExitToTop(t_abort || t_exit_to_top);
    return t_status;
}

// ---- Global properties.

void ZVDebuggingGetBreakpoints(ZVExecContext &, ZVStringRef &r_value)
{
    // Made first: the text must be read after it is built, not in the same argument list.
    ZVStringRef t_text = nullptr;
    bool t_made = ZVDebugGetBreakpoints(t_text);
    GiveText(t_made, t_text, r_value);
}

void ZVDebuggingSetBreakpoints(ZVExecContext &x_context, ZVStringRef p_value)
{
    ZVDebugSetBreakpoints(x_context, p_value);
}

void ZVDebuggingGetWatchedVariables(ZVExecContext &, ZVStringRef &r_value)
{
    ZVStringRef t_text = nullptr;
    bool t_made = ZVDebugGetWatches(t_text);
    GiveText(t_made, t_text, r_value);
}

void ZVDebuggingSetWatchedVariables(ZVExecContext &x_context, ZVStringRef p_value)
{
    ZVDebugSetWatches(x_context, p_value);
}

void ZVDebuggingGetDebugContext(ZVExecContext &, ZVStringRef &r_value)
{
    ZVExecContext *t_context = ZVDebugGetDebugContext();
    ZVAutoRelease<ZVStringRef> t_id;
    // Also covers a context without an object, so that the code below can use the object without
    // another test.
    if (t_context == nullptr || !CopyLongId(t_context->GetObject(), t_id.Out()))
    {
        r_value = ZVValueRetain(kZVEmptyString);
        return;
    }
    ZVStringRef t_text = nullptr;
    bool t_made = IsInspectable(t_context->GetObject())
                      ? ZVStringFormat(t_text, "%@,%@,%d", t_id.Get(), ZVNameGetString(HandlerName(*t_context)),
                                       int32_t(t_context->GetLine()))
                      : ZVStringFormat(t_text, "%@,<protected>,0", t_id.Get());
    GiveText(t_made, t_text, r_value);
}

void ZVDebuggingSetDebugContext(ZVExecContext &x_context, ZVStringRef p_value)
{
    uint32_t t_length = ZVStringGetLength(p_value);
    uint32_t t_comma = t_length;
    // Looks for the last comma, as the object reference in front of it may contain commas of its
    // own.
    for (uint32_t i = t_length; i > 0; i--)
        if (ZVStringGetCharAtIndex(p_value, i - 1) == ',')
        {
            t_comma = i - 1;
            break;
        }
    // No comma means a plain context number, counted from 1. With three contexts "3" selects index
    // 2, while "0", "4" or a text without a number clears the selection.
    if (t_comma == t_length)
    {
        int32_t t_number;
        if (ZVU_string_leading_int32(p_value, t_number) && t_number >= 1 && t_number <= int32_t(s_context_count))
            s_debug_context = uint16_t(t_number - 1);
        else
            s_debug_context = kZVDebugNoContext;
        return;
    }

    ZVAutoRelease<ZVStringRef> t_reference, t_number;
    int32_t t_line;
    if (!Substring(p_value, 0, t_comma, t_reference.Out()) ||
        !Substring(p_value, t_comma + 1, t_length, t_number.Out()) || !ZVU_string_leading_int32(t_number, t_line))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVObject *t_object = ResolveObject(x_context, t_reference);
    if (t_object == nullptr)
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (!IsInspectable(t_object))
    {
        x_context.Throw(kZVExecErrorDebugProtectedStack);
        return;
    }
    // Starts from the outermost context, so when a recursive handler is on the stack more than
    // once at this line, the outermost one is chosen. With no match the earlier selection stays.
    for (uint16_t i = 0; i < s_context_count; i++)
        if (s_contexts[i]->GetObject() == t_object && int32_t(s_contexts[i]->GetLine()) == t_line)
        {
            s_debug_context = i;
            return;
        }
}

void ZVDebuggingGetExecutionContexts(ZVExecContext &x_context, ZVStringRef &r_value)
{
    // The asking context is added for the moment, so that the list ends with the place the
    // property is read from.
    bool t_pushed = ZVDebugContextStackPush(&x_context);
    ZVAutoRelease<ZVStringRef> t_text;
    bool t_ok = ZVStringCreateMutable(0, t_text.Out());
    for (uint16_t i = 0; t_ok && i < s_context_count; i++)
    {
        ZVExecContext *t_context = s_contexts[i];
        ZVObject *t_object = t_context->GetObject();
        ZVAutoRelease<ZVStringRef> t_id;
        // An object without a long id ends the loop with t_ok false, and the whole property then
        // reads as empty rather than as a shortened list.
        t_ok = CopyLongId(t_object, t_id.Out()) && AppendLineBreak(t_text);
        if (!t_ok)
            break;
        if (!IsInspectable(t_object))
        {
            t_ok = ZVStringAppendFormat(t_text, "%@,<protected>,0", t_id.Get());
            continue;
        }
        t_ok = ZVStringAppendFormat(t_text, "%@,%@,%d", t_id.Get(), ZVNameGetString(HandlerName(*t_context)),
                                    int32_t(t_context->GetLine()));
        ZVObject *t_behavior = ZVParentScriptUseGetObject(t_context->GetParentScript());
        ZVAutoRelease<ZVStringRef> t_behavior_id;
        // A context that runs a behavior's script gets the behavior's long id as a fourth item.
        // Contexts of a locked stack have left the loop body before this.
        if (t_ok && t_behavior != nullptr)
            t_ok = CopyLongId(t_behavior, t_behavior_id.Out()) &&
                   ZVStringAppendFormat(t_text, ",%@", t_behavior_id.Get());
    }
    if (t_pushed)
        ZVDebugContextStackPop();
    GiveText(t_ok, t_ok ? t_text.Take() : nullptr, r_value);
}

void ZVDebuggingGetLogMessage(ZVExecContext &, ZVStringRef &r_value)
{
    r_value = ZVValueRetain(g_engine.log_message != nullptr ? ZVNameGetString(g_engine.log_message) : kZVEmptyString);
}

void ZVDebuggingSetLogMessage(ZVExecContext &x_context, ZVStringRef p_value)
{
    ZVNameRef t_name;
    if (!ZVNameCreate(p_value, t_name))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // The start-up name is the engine's constant and not ours to release; what is set here is.
    ZVValueRelease(s_log_message);
    // The new name was made before the old one was released, so setting the same text again works,
    // and a failure above leaves the old name in place. The engine shares this one reference.
    s_log_message = t_name;
    g_engine.log_message = t_name;
}

void ZVDebuggingGetTraceAbort(ZVExecContext &, bool &r_value)
{
    r_value = g_debug.trace_abort;
}

void ZVDebuggingSetTraceAbort(ZVExecContext &, bool p_value)
{
    g_debug.trace_abort = p_value;
}

void ZVDebuggingGetTraceDelay(ZVExecContext &, int32_t &r_value)
{
    r_value = int32_t(g_debug.trace_delay);
}

void ZVDebuggingSetTraceDelay(ZVExecContext &, int32_t p_value)
{
    g_debug.trace_delay = uint32_t(p_value);
}

void ZVDebuggingGetTraceReturn(ZVExecContext &, bool &r_value)
{
    r_value = g_debug.trace_return != 0;
}

void ZVDebuggingSetTraceReturn(ZVExecContext &, bool p_value)
{
    // Setting this ends the wait in ZVDebugSendMessage at its next turn, and the stopped script
    // goes on.
    g_debug.trace_return = p_value ? 1 : 0;
}

void ZVDebuggingGetTraceUntil(ZVExecContext &, uint32_t &r_value)
{
    r_value = g_debug.trace_until;
}

void ZVDebuggingSetTraceUntil(ZVExecContext &, uint32_t p_value)
{
    g_debug.trace_until = uint16_t(p_value);
}

void ZVDebuggingGetTraceStack(ZVExecContext &x_context, ZVStringRef &r_value)
{
    ZVObject *t_stack = g_debug.trace_stack.Get();
    ZVStringRef t_name = nullptr;
    if (t_stack == nullptr)
        r_value = ZVValueRetain(kZVEmptyString);
    else if (t_stack->GetNames(kZVObjectNameFormShortName, t_name))
        r_value = t_name;
    else
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

void ZVDebuggingGetMessageMessages(ZVExecContext &, bool &r_value)
{
    r_value = ZVEngineGetMessageMessages();
}

void ZVDebuggingSetMessageMessages(ZVExecContext &, bool p_value)
{
    ZVEngineSetMessageMessages(p_value);
}

void ZVDebuggingExecPutIntoMessageBox(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_preposition)
{
    uint32_t t_mode;
    // Turns the preposition into the mode of the message box call: 1 becomes 2, which
    // DefaultMessageBoxPut appends, 4 becomes 3, which it prepends, and any other becomes 1, which
    // replaces.
    switch (p_preposition)
    {
    case 1:
        t_mode = 2;
        break;
    case 4:
        t_mode = 3;
        break;
    default:
        t_mode = 1;
        break;
    }
    if (!ZVMessageBoxPut(x_context, p_value, t_mode))
        x_context.Throw(kZVExecErrorDebugPutMessageBox);
}

// ---- Execution state.

void ZVU_save_execution_state(ZVExecutionState &r_state)
{
    r_state.screen_lock_count = ZVRedrawGetScreenLockCount();
    r_state.error_suppression = g_error_suppression;
    // Recorded before the cursor is turned off at the end of this function; read afterwards it
    // would always be false and the restore could not turn it on again.
    r_state.busy_cursor = g_engine.watch_cursor;
    r_state.lock_error_dialogs = g_engine.lock_error_dialogs;
    r_state.lock_messages = g_engine.lock_messages;
    r_state.lock_moves = ZVScreenGetLockMoves();
    r_state.lock_recent = g_engine.lock_recent;
    r_state.interrupt = ZVEngineGetInterrupt();
    r_state.drag_speed = ZVEngineGetDragSpeed();
    r_state.dynamic_card = g_engine.dynamic_card;
    r_state.error_object = ZVEngineGetErrorObject();
    r_state.error_dialog_receiver = ZVEngineGetErrorDialogReceiver();
    r_state.exit_to_top = ZVEngineGetExitToTop();
    if (g_engine.watch_cursor)
        ZVU_watch_cursor_off(nullptr, true);
}

void ZVU_restore_execution_state(const ZVExecutionState &p_state)
{
    ZVRedrawRestoreScreenLock(p_state.screen_lock_count);
    g_error_suppression = p_state.error_suppression;
    // The cursor is turned on only if it was on at the save and is not on now, so that it is not
    // switched on twice.
    if (p_state.busy_cursor && !g_engine.watch_cursor)
        ZVU_watch_cursor_on(nullptr, true);
    g_engine.lock_error_dialogs = p_state.lock_error_dialogs;
    g_engine.lock_messages = p_state.lock_messages;
    ZVScreenSetLockMoves(p_state.lock_moves);
    g_engine.lock_recent = p_state.lock_recent;
    ZVEngineSetInterrupt(p_state.interrupt);
    ZVEngineSetDragSpeed(p_state.drag_speed);
    g_engine.dynamic_card = p_state.dynamic_card;
    ZVEngineSetErrorObject(p_state.error_object.Get());
    ZVEngineSetErrorDialogReceiver(p_state.error_dialog_receiver.Get());
    ZVEngineSetExitToTop(p_state.exit_to_top);
}

// The full form also undoes what can be seen on the screen: cursor, screen lock and menu lock.
// Without p_full only the flags and counts below are cleared. Nothing is kept here, so a caller
// that needs the old state must save it first, as ZVDebugSendMessage does.
void ZVU_reset_execution_state(bool p_full)
{
    if (p_full)
    {
        if (g_engine.watch_cursor || ZVEngineHasCursor())
        {
            if (g_engine.watch_cursor)
                ZVU_watch_cursor_off(nullptr, true);
            // A cursor that was locked is kept, though the stack is still told below to set its
            // cursor anew.
            if (!g_engine.lock_cursor)
                ZVEngineClearCursor();
            ZVObject *t_stack = g_zv_input_services->get_mouse_stack();
            if (t_stack == nullptr)
                t_stack = ZVEngineGetDefaultStack();
            if (t_stack != nullptr)
                t_stack->ResetCursor(true);
        }
        if (ZVRedrawGetScreenLockCount() != 0)
        {
            // The lock goes first, then the update shows what changed while the screen was locked.
            ZVRedrawResetScreenLock();
            if (ZVRedrawIsScreenDirty())
                ZVRedrawUpdateScreen();
        }
        if (g_engine.lock_menus)
        {
            g_engine.lock_menus = false;
            ZVScreenRefreshMenuBar();
        }
        // Called for its effect alone; whether a redraw was pending does not matter here.
        ZVSelectedListTakePendingRedraw();
    }

    g_error_suppression = 0;
    g_engine.lock_recent = false;
    g_engine.lock_messages = false;
    g_engine.lock_error_dialogs = false;
    ZVScreenSetLockMoves(false);
    ZVEngineSetErrorDialogReceiver(nullptr);
    ZVEngineSetInterrupt(false);
    ZVEngineSetDragSpeed(0);
    g_engine.dynamic_card.Release();
    g_engine.dynamic_path = false;
    ZVEngineSetExitToTop(false);
    // Locks on the clipboard can be nested, so it is unlocked until none is left.
    while (g_local_clipboard.IsLocked())
        g_local_clipboard.Unlock();
}

// ---- The engine's interrupt flag, dragSpeed and lockMoves: plain state kept here until the parts that use
// them (the abort key, dragging, the windowed screen) own it.

namespace
{
bool s_interrupt = false;
uint16_t s_drag_speed = 0;
bool s_lock_moves = false;

// No windowed screen: there is no script cursor, no menu bar and no selection to redraw.
bool DefaultHasCursor()
{
    return false;
}
void DefaultClearCursor() {}
void DefaultRefreshMenuBar() {}
bool DefaultTakePendingSelectionRedraw()
{
    return false;
}

// The entries are matched to the fields by position, so their order must be that of
// ZVExecutionStateServices.
constexpr ZVExecutionStateServices kExecutionStateDefaults = {
    DefaultHasCursor,
    DefaultClearCursor,
    DefaultRefreshMenuBar,
    DefaultTakePendingSelectionRedraw,
};

// No message box: the msg variable stands for its text.
bool DefaultMessageBoxPut(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_mode)
{
    ZVVariable *t_message = ZVVariableGetMessage();
    if (t_message == nullptr)
        return false;
    // Mode 2 appends, 3 prepends and any other replaces, in step with the numbers
    // ZVDebuggingExecPutIntoMessageBox hands over.
    ZVVariableModifyMode t_mode = p_mode == 2   ? kZVVariableModeAppend
                                  : p_mode == 3 ? kZVVariableModePrepend
                                                : kZVVariableModeReplace;
    return t_message->Set(x_context, p_value, t_mode);
}

constexpr ZVMessageBoxServices kMessageBoxDefaults = {DefaultMessageBoxPut};
} // namespace

// constinit has the object set up at compile time, so code that runs during the start-up of other
// globals already finds the defaults in place.
constinit ZVSeam<ZVExecutionStateServices> g_zv_execution_state_services("execution state",
                                                                         kExecutionStateDefaults);
constinit ZVSeam<ZVMessageBoxServices> g_zv_message_box_services("message box", kMessageBoxDefaults);

bool ZVEngineGetInterrupt()
{
    return s_interrupt;
}

void ZVEngineSetInterrupt(bool p_flag)
{
    s_interrupt = p_flag;
}

uint16_t ZVEngineGetDragSpeed()
{
    return s_drag_speed;
}

void ZVEngineSetDragSpeed(uint16_t p_speed)
{
    s_drag_speed = p_speed;
}

bool ZVScreenGetLockMoves()
{
    return s_lock_moves;
}

void ZVScreenSetLockMoves(bool p_flag)
{
    s_lock_moves = p_flag;
}

bool ZVEngineHasCursor()
{
    return g_zv_execution_state_services->has_cursor();
}

void ZVEngineClearCursor()
{
    g_zv_execution_state_services->clear_cursor();
}

void ZVScreenRefreshMenuBar()
{
    g_zv_execution_state_services->refresh_menu_bar();
}

bool ZVSelectedListTakePendingRedraw()
{
    return g_zv_execution_state_services->take_pending_selection_redraw();
}

bool ZVMessageBoxPut(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_mode)
{
    return g_zv_message_box_services->put(x_context, p_value, p_mode);
}

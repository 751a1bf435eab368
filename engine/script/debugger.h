// The engine side of the script debugger. The debugger itself is a script: it receives "trace",
// "traceBreak", "traceError", "traceDone" and "updateVariable", inspects and changes the suspended script
// through global properties, and lets it continue by setting traceReturn, while the engine waits in slices
// of at most 10 seconds that dispatch events.
//
// Here: the stack of running execution contexts the debugger sees, the breakpoint and watched-variable
// tables with their text forms, the hooks the handler runner and the typed evaluations call, sending a
// debugger message and waiting on it, the debug context, and the saving, resetting and restoring of the
// per-execution engine state around such waits and at every return to the event loop.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/objects/exec_status.h"
#include "engine/objects/object_handle.h"
#include "engine/objects/seam.h"
#include "engine/script/message_path.h"
#include "foundation/value.h"

class ZVObject;
class ZVExecContext;
class ZVVariable;
class ZVParameter;

// ---- Numbers.

constexpr uint16_t kZVDebugContextStackMax = 100;
// No debug context selected; any depth for traceUntil.
constexpr uint16_t kZVDebugNoContext = 0xFFFF;
constexpr uint16_t kZVDebugAnyDepth = 0xFFFF;
// The longest slice of the wait for traceReturn, in seconds.
constexpr double kZVDebugWaitSlice = 10.0;

// Execution errors.
constexpr uint32_t kZVExecErrorDebugStatement = 241;
constexpr uint32_t kZVExecErrorDebugObject = 353;
constexpr uint32_t kZVExecErrorDebugPutMessageBox = 467;
constexpr uint32_t kZVExecErrorDebugProtectedStack = 564;
constexpr uint32_t kZVExecErrorDebugNoTraceStack = 454;
// The trace delay a run starts with, in milliseconds.
constexpr uint32_t kZVDebugDefaultTraceDelay = 500;

// ---- Trace state.

struct ZVDebugState
{
    // Stepping is on for the current handler.
    bool tracing;
    bool trace_abort;
    // The debugger has let execution continue.
    uint32_t trace_return;
    uint32_t trace_delay;
    // Context-stack depth at which stepping stops next; kZVDebugAnyDepth for any.
    uint16_t trace_until;
    ZVObjectHandle trace_stack;
    // The object the main loop sends "traceDone" to.
    ZVObjectHandle trace_done_target;
    // The stack whose handler is suspended while a debugger message is handled (events aimed at its window
    // are held back).
    ZVObjectHandle stopped_stack;
    // The error hook is running: it does not enter itself again.
    bool in_error_hook;
};

extern ZVDebugState g_debug;

// Tracing off, no wait, no stacks, logMessage back to "log"; the tables and the context stack are left as
// they are.
void ZVDebugResetState();

// ---- The context stack.

// Pushes the context when fewer than 100 are held; true when it was pushed.
bool ZVDebugContextStackPush(ZVExecContext *p_context);
void ZVDebugContextStackPop();
uint16_t ZVDebugGetContextStackDepth();
// Index 0 is the bottom; null beyond the depth.
ZVExecContext *ZVDebugGetContextAt(uint16_t p_index);

// The debug context: an index into the context stack, kZVDebugNoContext when none is selected.
uint16_t ZVDebugGetContextIndex();
void ZVDebugSetContextIndex(uint16_t p_index);
void ZVDebugResetContextIndex();
// The selected context, or null.
ZVExecContext *ZVDebugGetDebugContext();

// ---- Hooks of the handler runner, the typed evaluations, the variable store and the path.

// Breakpoint rows that name an object: while none does, no breakpoint exists.
extern uint32_t g_debug_live_breakpoints;
// Tracing is on or at least one breakpoint exists. Inline: the statement runners ask before every statement.
inline bool ZVDebugIsTracingOrBreakpointSet()
{
    return g_debug.tracing || g_debug_live_breakpoints != 0;
}
// The statement hook (entering a handler, before each statement, leaving it).
void ZVDebugTrace(ZVExecContext &x_context, uint32_t p_line, uint32_t p_column);
// The error hook: sends "traceError"; true when the failed step should be tried again. Never re-enters.
bool ZVDebugBreakOnError(ZVExecContext &x_context, uint32_t p_line, uint32_t p_column, uint32_t p_error);
// Sends "traceDone" to the context's object and switches tracing off.
void ZVDebugTraceDone(ZVExecContext &x_context);
// The breakpoint command: "traceBreak" with an empty condition.
void ZVDebugBreakpoint(ZVExecContext &x_context, uint32_t p_line, uint32_t p_column);
// "updateVariable" with the context's line, the variable's name and a copy of its value.
void ZVDebugUpdateVariable(ZVExecContext &x_context, ZVVariable *p_variable);
void ZVDebugUpdateVariableValue(ZVExecContext &x_context, ZVNameRef p_name, ZVValueRef p_value);
// After a change to the variable: "updateVariable" for the first watched-variable row that matches and
// whose condition holds.
void ZVDebugCheckWatches(ZVExecContext &x_context, ZVVariable *p_variable);
// The stack whose handler is suspended in the debugger, or null; the stack being traced when a run that
// starts now would begin tracing (tracing off), else null.
ZVObject *ZVDebugGetStoppedStack();
ZVObject *ZVDebugGetTracedStack();
// The running script is being abandoned: exit to top, or the debugger's abort.
inline bool ZVEngineIsAborting()
{
    return ZVEngineGetExitToTop();
}

// ---- Breakpoints and watches.

// The object's rows (and rows whose object is gone) become empty; with null every row goes and the table
// is freed.
void ZVDebugClearBreakpoints(ZVObject *p_object);
void ZVDebugClearWatches();
// Lines "object reference,line[,condition]": the first "," outside double quotes ends the reference. Lines
// that cannot be read are skipped.
void ZVDebugSetBreakpoints(ZVExecContext &x_context, ZVStringRef p_text);
// One line per row whose object still exists: long id, line, and the condition when there is one.
bool ZVDebugGetBreakpoints(ZVStringRef &r_text);
// Lines "object reference,handler name,variable name,condition".
void ZVDebugSetWatches(ZVExecContext &x_context, ZVStringRef p_text);
bool ZVDebugGetWatches(ZVStringRef &r_text);
uint16_t ZVDebugCountBreakpointRows();
uint32_t ZVDebugCountWatchRows();

// ---- Debugger messages.

// Pushes the context (storing the line and column), builds the parameters {handler name, line, column,
// [text]} and sends; with an error code the error lines and the list's text travel along and the list is
// cleared afterwards. p_text may be null.
ZVExecStatus ZVDebugSendTraceMessage(ZVExecContext &x_context, ZVNameRef p_message, uint32_t p_line,
                                     uint32_t p_column, uint32_t p_error, ZVStringRef p_text);
// Sends the message to the context's object with the execution state saved and reset, the result variable
// replaced by "ZVdebugresult", tracing and the recursion check off; when it was handled, waits until
// traceReturn is set. A traceAbort makes the exit-to-top flag set on return.
ZVExecStatus ZVDebugSendMessage(ZVExecContext &x_context, ZVNameRef p_message, ZVParameter *p_parameters);

// ---- Global properties of the Debugging module.

void ZVDebuggingGetBreakpoints(ZVExecContext &x_context, ZVStringRef &r_value);
void ZVDebuggingSetBreakpoints(ZVExecContext &x_context, ZVStringRef p_value);
void ZVDebuggingGetWatchedVariables(ZVExecContext &x_context, ZVStringRef &r_value);
void ZVDebuggingSetWatchedVariables(ZVExecContext &x_context, ZVStringRef p_value);
void ZVDebuggingGetDebugContext(ZVExecContext &x_context, ZVStringRef &r_value);
void ZVDebuggingSetDebugContext(ZVExecContext &x_context, ZVStringRef p_value);
void ZVDebuggingGetExecutionContexts(ZVExecContext &x_context, ZVStringRef &r_value);
void ZVDebuggingGetLogMessage(ZVExecContext &x_context, ZVStringRef &r_value);
void ZVDebuggingSetLogMessage(ZVExecContext &x_context, ZVStringRef p_value);
// The trace properties: the stored values of the trace state. traceReturn and traceAbort are flags;
// traceDelay is milliseconds; traceUntil a context-stack depth (65535 for none), kept to 16 bits.
void ZVDebuggingGetTraceAbort(ZVExecContext &x_context, bool &r_value);
void ZVDebuggingSetTraceAbort(ZVExecContext &x_context, bool p_value);
void ZVDebuggingGetTraceDelay(ZVExecContext &x_context, int32_t &r_value);
void ZVDebuggingSetTraceDelay(ZVExecContext &x_context, int32_t p_value);
void ZVDebuggingGetTraceReturn(ZVExecContext &x_context, bool &r_value);
void ZVDebuggingSetTraceReturn(ZVExecContext &x_context, bool p_value);
void ZVDebuggingGetTraceUntil(ZVExecContext &x_context, uint32_t &r_value);
void ZVDebuggingSetTraceUntil(ZVExecContext &x_context, uint32_t p_value);
// The trace stack's short name, empty when there is none or it is gone. Setting it looks the name up among
// the stacks, so the global property row does it (engine/exec/global_property_table.cpp).
void ZVDebuggingGetTraceStack(ZVExecContext &x_context, ZVStringRef &r_value);
void ZVDebuggingGetMessageMessages(ZVExecContext &x_context, bool &r_value);
void ZVDebuggingSetMessageMessages(ZVExecContext &x_context, bool p_value);
// The put command without a container: into (7), after (1), before (4) become message-box modes 1, 2, 3.
void ZVDebuggingExecPutIntoMessageBox(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_preposition);

// ---- Execution state.

struct ZVExecutionState
{
    uint16_t screen_lock_count;
    int32_t error_suppression;
    bool busy_cursor;
    bool lock_error_dialogs;
    bool lock_messages;
    bool lock_moves;
    bool lock_recent;
    bool interrupt;
    uint16_t drag_speed;
    // Kept as handles: an object deleted during the nested run is not brought back as a dangling pointer.
    ZVObjectHandle dynamic_card;
    ZVObjectHandle error_object;
    ZVObjectHandle error_dialog_receiver;
    bool exit_to_top;
};

// Fills the record from the current values, then switches the busy cursor off.
void ZVU_save_execution_state(ZVExecutionState &r_state);
// Sets every value back (the three objects through their handles, lockMoves through the screen).
void ZVU_restore_execution_state(const ZVExecutionState &p_state);
// The return to the event loop (full) and the start of every nested run of scripts. Full also clears the
// cursor, the screen lock (updating a dirty screen), lockMenus and a pending selection redraw.
void ZVU_reset_execution_state(bool p_full);

// ---- What the execution state keeps and asks of other parts.

// The engine's interrupt flag (the abort key was pressed), dragSpeed and lockMoves: plain state.
bool ZVEngineGetInterrupt();
void ZVEngineSetInterrupt(bool p_flag);
uint16_t ZVEngineGetDragSpeed();
void ZVEngineSetDragSpeed(uint16_t p_speed);
bool ZVScreenGetLockMoves();
void ZVScreenSetLockMoves(bool p_flag);

// What resetting the execution state asks of the windowed screen. Without one (the default) there is no
// script cursor, no menu bar and no selection redraw.
struct ZVExecutionStateServices
{
    // Whether a cursor set by scripts is shown; clearing it (not while lockCursor is set).
    bool (*has_cursor)();
    void (*clear_cursor)();
    // The screen brings the menu bar up to date.
    void (*refresh_menu_bar)();
    // A redraw of the selected objects is pending; taking it clears it and redraws them.
    bool (*take_pending_selection_redraw)();
};
extern ZVSeam<ZVExecutionStateServices> g_zv_execution_state_services;

bool ZVEngineHasCursor();
void ZVEngineClearCursor();
void ZVScreenRefreshMenuBar();
bool ZVSelectedListTakePendingRedraw();

// The message box. Without one (the default) the msg variable stands for its text.
struct ZVMessageBoxServices
{
    // Mode 1 replaces its text, 2 appends, 3 prepends; false on failure.
    bool (*put)(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_mode);
};
extern ZVSeam<ZVMessageBoxServices> g_zv_message_box_services;

bool ZVMessageBoxPut(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_mode);

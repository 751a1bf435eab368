// The message path: sending a message to an object, handling it on one object (its behaviors, its own
// script, before and after handlers), walking front scripts and the owner chain, handler calls made by
// scripts, one-line message scripts, and the report of an execution error at the end of a message.
//
// Statuses on the path: 0 error, 1 handled, 6 exit to top, 8 pass, 9 pass to top, 10 not handled. Only 8
// and 10 let a message go on; 8 survives a later 10, so a message that was passed and then not handled
// further ends with 8. Everything here runs on the main thread and re-enters freely: every level saves and
// restores the engine-wide state it changes.
//
// The object's operations of the path are written here as functions of the object (ZVObjectMessage for
// ZVObject::Message, ZVObjectHandleBase for the base class's ZVObject::Handle, and so on): an object class
// that overrides Handle falls back on ZVObjectHandleBase for its own part.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/objects/engine_services.h"
#include "engine/objects/exec_status.h"
#include "engine/objects/object_handle.h"
#include "foundation/value.h"

class ZVObject;
class ZVParameter;
class ZVExecContext;
class ZVScriptHandler;
class ZVScriptHandlerList;
class ZVParentScriptUse;
struct ZVCallSite;

// Execution errors of the path.
constexpr uint32_t kZVExecErrorRecursionLimit = 2;
constexpr uint32_t kZVExecErrorAbortKey = 240;
constexpr uint32_t kZVExecErrorHandlerInObject = 353;

// The name of a handler kind for notifications: "undefined", "message", "function", "getprop", "setprop",
// "before", "after" and "private" (kinds 0 to 7); "undefined" beyond.
const char *ZVScriptHandlerKindName(uint32_t p_kind);

// ---- Engine-wide state of the path that the engine globals do not hold. Reset when control returns to
// the event loop (ZVMessagePathResetState).

// Set by exit to top and by quit: while set no message is delivered. Read inline: the statement runners
// ask after every statement.
extern bool g_engine_exit_to_top;
inline bool ZVEngineGetExitToTop()
{
    return g_engine_exit_to_top;
}
void ZVEngineSetExitToTop(bool p_flag);
// Every handler run is announced with "messageHandled", every message nobody handles with
// "messageNotHandled".
// Inline: every handler run asks.
extern bool g_engine_message_messages;
inline bool ZVEngineGetMessageMessages()
{
    return g_engine_message_messages;
}
void ZVEngineSetMessageMessages(bool p_flag);
// The object whose script locked error dialogs: it receives "errorDialog" in place of the error object.
ZVObject *ZVEngineGetErrorDialogReceiver();
void ZVEngineSetErrorDialogReceiver(ZVObject *p_object);
// The object in whose handler the current execution error arose (kept with the execution error list).
ZVObject *ZVEngineGetErrorObject();
void ZVEngineSetErrorObject(ZVObject *p_object);
// The passed flag, set by a handler that passes: ZVEngineGetPassedFlag, ZVEngineClearPassedFlag
// (object_hooks.h) and ZVEngineSetPassedFlag (script_hooks.h) are defined by the path.

// Clears exit to top, the dynamic-path flag, the message and error-dialog locks, the error-dialog receiver,
// the error object and the target: the end of a script run, on the way back to the event loop.
void ZVMessagePathResetState();

// ---- Sending.

// ZVObject::Message: delivery checks, default stack and target, front scripts, then the object's path;
// the end-of-message report when the status is 0 (see message_errors.cpp).
ZVExecStatus ZVObjectMessage(ZVObject *p_object, ZVNameRef p_name, ZVParameter *p_parameters,
                             bool p_change_default, bool p_sent, bool p_force);
// The forms with numbers: a chain of the numbers, then Message(name, chain, true, false, false).
ZVExecStatus ZVObjectMessageWithNumbers(ZVObject *p_object, ZVNameRef p_name, const double *p_numbers,
                                        uint32_t p_count);
// ZVObject::Dispatch: the path from the object without the delivery checks of Message (the module
// language's dispatch); the front scripts see the message with the given kind.
ZVExecStatus ZVObjectDispatch(ZVObject *p_object, uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters);

// ---- One object's part of the path.

// The base class's ZVObject::Handle: HandleSelf, then (with p_pass_from) the owner's Handle while the
// status lets the message go on. A final 0 makes the object the error object unless one is recorded.
ZVExecStatus ZVObjectHandleBase(ZVObject *p_object, uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters,
                                ZVObject *p_pass_from);
// ZVObject::HandleSelf: before handlers of the behaviors (messages only), the object's own public handler,
// the behaviors' handlers when that passed or was missing, after handlers.
ZVExecStatus ZVObjectHandleSelf(ZVObject *p_object, uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters);
// ---- Call sites that remember the handler they reached.

// The next ZVObjectHandleSelf of p_object (the receiver of a script's call) records in x_site the public handler
// it finds in the object's own list, when the object has no behavior. Null, null forgets the request. The caller
// asks only when nothing before that part of the path can run a handler: no front scripts, no dynamic path, a
// receiver whose Handle starts with its own part.
void ZVMessagePathWatchOwnHandler(ZVObject *p_object, ZVCallSite *x_site);
// What p_object->Handle(p_kind, ...) answers when its own part finds p_handler first and nothing before that part
// runs: the handler is run as ZVObjectHandleSelf runs it, and a message it lets go on continues through the
// object's Handle from where its own part ended.
// p_caller is the context of the script making the call.
ZVExecStatus ZVObjectHandleRemembered(ZVObject *p_object, ZVScriptHandler *p_handler, uint32_t p_kind,
                                      ZVNameRef p_name, ZVParameter *p_parameters, const ZVExecContext &p_caller);
// ZVObject::HandleBehaviors: public handlers of the kind up the behavior chain; 10 when none handles it.
ZVExecStatus ZVObjectHandleBehaviors(ZVObject *p_object, uint32_t p_kind, ZVNameRef p_name,
                                     ZVParameter *p_parameters);
// Each front script (newest first) with the kind: see ZVU_send_to_front_scripts.
ZVExecStatus ZVMessagePathSendToFrontScripts(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters);
// ZVObject::RemoveFromScriptRing: the object's entry is skipped from now on.
void ZVObjectRemoveFromScriptRing(ZVObject *p_object, ZVScriptRing p_ring);

// ---- Running one handler for the object on the path (handler_runner.cpp).

// The object's own handler, in a new context of the object with its own handler list.
ZVExecStatus ZVObjectExecuteOwnHandler(ZVObject *p_object, ZVScriptHandler *p_handler, ZVParameter *p_parameters);
// The same for a handler called from p_caller's script on the same thread: the new context starts with what the
// caller knows of the stack. p_held is the caller's handle of the object, kept with its busy count raised while
// the handler runs.
ZVExecStatus ZVObjectExecuteOwnHandlerFrom(ZVObject *p_object, ZVScriptHandler *p_handler, ZVParameter *p_parameters,
                                          const ZVExecContext &p_caller, const ZVObjectHandle &p_held);
// A behavior's handler, in a new context of the object with the behavior's handler list and the use, so
// that the object's own copies of the behavior's script locals are used.
ZVExecStatus ZVObjectExecuteBehaviorHandler(ZVObject *p_object, ZVParentScriptUse *p_use, ZVObject *p_behavior,
                                            ZVScriptHandler *p_handler, ZVParameter *p_parameters);
// ZVObject::NotifyMessageHandled: "messageHandled" (or "messageNotHandled") with the kind's name and the
// handler name, sent while messageMessages is off and with the result kept.
void ZVObjectNotifyMessageHandled(ZVObject *p_object, uint32_t p_kind, ZVNameRef p_handler_name, bool p_handled);

// ---- Message scripts.

// ZVObject::ExecuteMessageScript: the text as the body of a handler "message"; true when it ran with
// status 1. A text that does not parse gives false and records no parse error. With
// p_clear_errors_on_failure the execution error list is emptied after a failure.
bool ZVObjectExecuteMessageScript(ZVObject *p_object, ZVStringRef p_text, ZVParameter *p_parameters,
                                  bool p_clear_errors_on_failure);
// ZVObject::EvalExpressionScript: "return <expression>" run as handler "eval" in the calling context;
// r_value is the result, or "Error parsing expression\n" with the context's status 0. r_value is owned by
// the caller either way.
void ZVObjectEvalExpressionScript(ZVObject *p_object, ZVExecContext &x_context, ZVStringRef p_expression,
                                  ZVValueRef &r_value);

// ---- End-of-message reports (message_errors.cpp).

// ZVObject::SendErrorDialog on the object where a message ended with an error: posts "errorDialog" with the
// execution and parse error texts to the error-dialog receiver, else to the error object; empties both
// lists and forgets the error object.
void ZVObjectSendErrorDialog(ZVObject *p_object);
// Without a user interface: "<command>: Script execution error at line L, column C in <name>\n" on
// standard error, for the first execution error with a line and the object's name form.
void ZVMessagePathWriteExecutionError(ZVObject *p_object);
// "<file>: Script parsing error at line L, column C\n" on standard error, for the first parse error.
void ZVMessagePathWriteParseError(ZVStringRef p_file_name);
// The stream the two lines go to; standard error unless a test puts another in its place (null restores).
void ZVMessagePathSetErrorStream(FILE *p_stream);

// ---- What the path needs of behaviors (parent_script.cpp), the debugger (debugger.cpp) and the screen.
// The screen's abort alarm has a neutral default that gives way to its owner's definition.

// The behavior chain: the use of the behavior's own behavior for the same object, or null.
ZVParentScriptUse *ZVParentScriptUseGetSuper(ZVParentScriptUse *p_use);
// The debugger: the stack whose handler is stopped in it; the stack it traces (null when none); its context
// index reset at the start of a message; the trace-done notice of a traced run that began on the path.
ZVObject *ZVDebugGetStoppedStack();
ZVObject *ZVDebugGetTracedStack();
void ZVDebugResetContextIndex();
void ZVDebugTraceDone(ZVExecContext &x_context);

// The bodies behind the commands that run script text or deliver a message from inside a running
// handler: do (also in caller), value, send, call, send script, dispatch, the handler-call dispatch of
// command and function calls, return, lock and unlock of messages and error dialogs, insert and remove of
// scripts, start and stop using, include, assert, breakpoint, debugdo, and the forms of later subsystems
// (send to program, do in browser, do as a language), which fail here with their own codes.
//
// Every body takes the running handler's context first and reports failure by an error line and status
// error. Bodies that run nested script push the context on the context stack while there is room (at most
// 100 entries; beyond that the nested script still runs, unrecorded) and restore every engine-wide flag
// they change before returning, also on failure.
#pragma once

#include <cstdint>

#include "engine/objects/exec_status.h"
#include "engine/script/used_stacks.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVObject;
class ZVParameter;
class ZVScriptHandler;

// Execution errors of the messaging bodies.
enum : uint32_t
{
    kZVExecErrorDoScript = 163,
    kZVExecErrorDoLanguage = 164,
    kZVExecErrorCallFunction = 219,
    kZVExecErrorCallFunctionParameter = 220,
    kZVExecErrorInsertObject = 265,
    kZVExecErrorRemoveObject = 483,
    kZVExecErrorRemoveNotGroup = 484,
    kZVExecErrorRemoveNotCard = 485,
    kZVExecErrorSend = 529,
    kZVExecErrorSendDelay = 530,
    kZVExecErrorSendProgram = 531,
    kZVExecErrorSendTarget = 532,
    kZVExecErrorStartUsing = 568,
    kZVExecErrorStartObject = 570,
    kZVExecErrorCallCommandParameter = 572,
    kZVExecErrorCallCommand = 573,
    kZVExecErrorStopUsing = 575,
    kZVExecErrorStopEditing = 576,
    kZVExecErrorValue = 618,
    kZVExecErrorDispatchName = 674,
    kZVExecErrorDispatchRefused = 675,
    kZVExecErrorDispatchTarget = 676,
    kZVExecErrorSecureAlternate = 697,
    kZVExecErrorDoInBrowser = 702,
    kZVExecErrorIncludeFailed = 732,
    kZVExecErrorIncludeFile = 733,
    kZVExecErrorRequireFailed = 735,
    kZVExecErrorSession = 749,
    kZVExecErrorDoInCaller = 778,
    kZVExecErrorFontPath = 798,
    kZVExecErrorLibraryScript = 845,
    kZVExecErrorDoWidget = 881,
};

// The kinds of dispatch: a command (message) or a function.
constexpr uint32_t kZVDispatchKindCommand = 1;
constexpr uint32_t kZVDispatchKindFunction = 2;

// ---- Running text.

void ZVEngineExecDo(ZVExecContext &x_context, ZVStringRef p_script, uint32_t p_line, uint32_t p_column);
// Runs the text in the context of the handler that called this one (the entry below the top of the
// context stack); 778 when there is none.
void ZVEngineExecDoInCaller(ZVExecContext &x_context, ZVStringRef p_script, uint32_t p_line, uint32_t p_column);
// Refused in this build: 702.
void ZVEngineExecDoInBrowser(ZVExecContext &x_context, ZVStringRef p_script);
// Runs the text through the widget's module (its "OnDo" handler, given the text), whose answer becomes the
// result; 881 when the object is no widget, or its module has no such handler. A failing handler is
// reported on the widget ("errorDialog") and fails the statement.
void ZVEngineExecDoInWidget(ZVExecContext &x_context, ZVObject *p_widget, ZVStringRef p_script);
// Alternate languages are not available here: after the secure-mode check (697) the result becomes
// "alternate language not found".
void ZVEngineExecDoAlternate(ZVExecContext &x_context, ZVStringRef p_script, ZVStringRef p_language);
// debugdo: the text runs as do does, with errors handed to the debugger as they arise.
void ZVDebuggingExecDebugDo(ZVExecContext &x_context, ZVStringRef p_script, uint32_t p_line, uint32_t p_column);

// value(text) and value(text, object); an empty text yields empty without evaluating anything. The value
// is retained for the caller; 618 with the text as hint when the evaluation fails.
void ZVEngineEvalValue(ZVExecContext &x_context, ZVStringRef p_text, ZVValueRef &r_value);
void ZVEngineEvalValueWithObject(ZVExecContext &x_context, ZVStringRef p_text, ZVObject *p_object,
                                 ZVValueRef &r_value);

// ---- Sending.

// The message text split at its first white space into a name and parameters; each parameter piece is
// evaluated in the context (its own text when it does not evaluate). The chain is the caller's
// (ZVParameterChainDelete); the name is retained.
bool ZVEngineSplitMessage(ZVExecContext &x_context, ZVStringRef p_message, ZVNameRef &r_name,
                          ZVParameter *&r_parameters);

// p_target null: the context's object.
void ZVEngineExecSendMessage(ZVExecContext &x_context, ZVStringRef p_message, ZVObject *p_target);
void ZVEngineExecCallMessage(ZVExecContext &x_context, ZVStringRef p_message, ZVObject *p_target);
inline void ZVEngineExecSendCommand(ZVExecContext &x_context, ZVStringRef p_message, ZVObject *p_target)
{
    ZVEngineExecSendMessage(x_context, p_message, p_target);
}
inline void ZVEngineExecCallCommand(ZVExecContext &x_context, ZVStringRef p_message, ZVObject *p_target)
{
    ZVEngineExecCallMessage(x_context, p_message, p_target);
}
void ZVEngineExecSendScript(ZVExecContext &x_context, ZVStringRef p_script, ZVObject *p_target);
// Program messages need the platform's inter-process messaging, which this build lacks: an event type that
// is not 8 characters is 529, the secure-mode process check is 681, and otherwise the result becomes
// "not supported".
void ZVEngineExecSendToProgram(ZVExecContext &x_context, ZVStringRef p_message, ZVStringRef p_program,
                               ZVStringRef p_event_type, bool p_with_reply);

// dispatch [function] name [to object] [with parameters]: "it" becomes "handled", "passed", "unhandled" or
// empty. p_target null: the context's object. p_part is the card through which the reference reached the
// target (null for none): with the target it is the engine's target while the message travels. The
// parameters are already bound.
void ZVEngineExecDispatch(ZVExecContext &x_context, uint32_t p_kind, ZVNameRef p_name, ZVObject *p_target,
                          ZVObject *p_part, ZVParameter *p_parameters);

// ---- Handler calls of scripts.

// The handler of the kind and name in the script of the object that owns the running script (the
// behavior's object for a behavior's handler); null when none.
ZVScriptHandler *ZVEngineFindDispatchHandler(ZVExecContext &x_context, uint32_t p_kind, ZVNameRef p_name);
// Binds each parameter: a container designator by reference, anything else by value (p_error on failure).
bool ZVEngineEvalDispatchParameters(ZVExecContext &x_context, ZVParameter *p_parameters, uint32_t p_error);
void ZVEngineReleaseDispatchParameters(ZVParameter *p_parameters);
// A command or function call of a script: the private handler (when given) runs directly, otherwise the
// message goes to the front scripts and along the path of the context's object. The outcome is left in
// the context (normal, exit to top, or error with 219 / 573 and the name as hint). The parameters must be
// bound already. With p_hook, a message that nobody on the path handles goes to the engine's handler hooks.
// p_remembered (without p_handler): the public handler the receiver's own part of the path is known to find
// first, which is run without searching the path for it (ZVObjectHandleRemembered).
void ZVEngineExecDispatchWithContext(ZVExecContext &x_context, ZVScriptHandler *p_handler,
                                     ZVParameter *p_parameters, ZVNameRef p_name, uint32_t p_line,
                                     uint32_t p_column, bool p_hook, bool p_function,
                                     ZVScriptHandler *p_remembered = nullptr);

// ---- The result and the parameters of the running handler.

void ZVEngineEvalResult(ZVExecContext &x_context, ZVValueRef &r_result);
void ZVEngineEvalParamCount(ZVExecContext &x_context, int32_t &r_result);
// 0 gives the handler's name; beyond the passed parameters, empty.
void ZVEngineEvalParam(ZVExecContext &x_context, int32_t p_index, ZVValueRef &r_result);

// ---- Return and locks.

void ZVEngineExecReturn(ZVExecContext &x_context, ZVValueRef p_value);
void ZVEngineExecReturnForValue(ZVExecContext &x_context, ZVValueRef p_value);
void ZVEngineExecReturnForError(ZVExecContext &x_context, ZVValueRef p_value);
void ZVEngineExecLockMessages(ZVExecContext &x_context);
void ZVEngineExecUnlockMessages(ZVExecContext &x_context);
void ZVEngineExecLockErrorDialogs(ZVExecContext &x_context);
void ZVEngineExecUnlockErrorDialogs(ZVExecContext &x_context);

// ---- Script lists, libraries and files.

void ZVEngineExecInsertScript(ZVExecContext &x_context, ZVObject *p_object, bool p_front);
void ZVEngineExecRemoveScript(ZVExecContext &x_context, ZVObject *p_object, bool p_front);
void ZVEngineExecRemoveAllScripts(ZVExecContext &x_context, bool p_front);
// Always fails: 735 for require, 732 for include.
void ZVEngineExecInclude(ZVExecContext &x_context, ZVStringRef p_file, bool p_require);

// Libraries: the stacks in use receive "libraryStack" when added and "releaseStack" when removed.
void ZVEngineExecStartUsingStack(ZVExecContext &x_context, ZVObject *p_stack);
void ZVEngineExecStartUsingStackByName(ZVExecContext &x_context, ZVStringRef p_name);
void ZVEngineExecStopUsingStack(ZVExecContext &x_context, ZVObject *p_stack);
void ZVEngineExecStopUsingStackByName(ZVExecContext &x_context, ZVStringRef p_name);
// The stacks in use themselves: engine/script/used_stacks.h.

// ---- Engine and debugging commands.

// Assertion kinds: 0 plain, 1 "true", 2 "false", 3 "success", 4 "failure".
void ZVEngineExecAssert(ZVExecContext &x_context, uint32_t p_kind, bool p_evaluated, bool p_truth);
void ZVDebuggingExecBreakpoint(ZVExecContext &x_context, uint32_t p_line, uint32_t p_column);

// ---- Bodies of other subsystems that the messaging commands route to (fonts in exec_text.cpp, players in
// exec_players.cpp, groups in exec_interface.cpp); those whose owner is not built fail with the command's
// code or do nothing.

void ZVTextExecStartUsingFont(ZVExecContext &x_context, ZVStringRef p_path, bool p_globally);
void ZVTextExecStopUsingFont(ZVExecContext &x_context, ZVStringRef p_path);
void ZVMultimediaExecStartPlayer(ZVExecContext &x_context, ZVObject *p_player);
void ZVMultimediaExecStopPlayingObject(ZVExecContext &x_context, ZVObject *p_object);
void ZVMultimediaExecStopPlaying(ZVExecContext &x_context);
void ZVMultimediaExecStopRecording(ZVExecContext &x_context);
void ZVInterfaceExecStartEditingGroup(ZVExecContext &x_context, ZVObject *p_group);
void ZVInterfaceExecStopEditingGroup(ZVExecContext &x_context, ZVObject *p_group);
void ZVInterfaceExecStopEditingGroups(ZVExecContext &x_context);
void ZVInterfaceExecStopMoving(ZVExecContext &x_context, ZVObject *p_object);
void ZVInterfaceExecRemoveGroup(ZVExecContext &x_context, ZVObject *p_group, ZVObject *p_card);

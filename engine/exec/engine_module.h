// The engine module (com.quorvane.engine): module code reaching the engine's script objects and its message
// path. A script object names an engine object by a weak handle; the guarded operations refuse to run in a
// no-script-access region (a widget's creation, loading, saving and painting).
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVObject;
class ZVExecContext;

extern ZVTypeInfoRef kZVEngineScriptObjectTypeInfo;
ZVTypeInfoRef ZVEngineScriptObjectTypeInfo();

bool ZVEngineModuleInitialize();
void ZVEngineModuleFinalize();

// The no-script-access region (nests).
void ZVEngineBeginNoScriptAccess();
void ZVEngineEndNoScriptAccess();
bool ZVEngineIsScriptAccessAllowed();

// The object module code acts on by default: the current widget's host control, else the default stack's
// current card; null with the error "no default stack" pending.
ZVObject *ZVEngineGetDefaultTarget();

// A script object of an object and part (null: an empty script object).
bool ZVEngineScriptObjectCreate(ZVObject *p_object, uint32_t p_part, ZVValueRef &r_object);

// A property of an object read or set as scripts would (a custom property when the name is not a property
// keyword), in the context given; false with the error pending ("script error" for the engine's failures).
// A value that does not convert reads as nothing (null).
bool ZVEngineGetPropertyOfObject(ZVExecContext &x_context, ZVStringRef p_property, ZVObject *p_object,
                                 uint32_t p_part, ZVValueRef &r_value);
bool ZVEngineSetPropertyOfObject(ZVExecContext &x_context, ZVStringRef p_property, ZVObject *p_object,
                                 uint32_t p_part, ZVValueRef p_value);

// The exported operations, bound to the module's foreign handlers.
void ZVEngineExecResolveScriptObject(ZVStringRef p_reference, ZVValueRef &r_object);
void ZVEngineEvalScriptObjectExists(ZVValueRef p_object, bool &r_exists);
void ZVEngineEvalScriptObjectDoesNotExist(ZVValueRef p_object, bool &r_missing);
void ZVEngineExecGetPropertyOfScriptObject(ZVStringRef p_property, ZVValueRef p_object, ZVValueRef &r_value);
void ZVEngineExecSetPropertyOfScriptObject(ZVValueRef p_value, ZVStringRef p_property, ZVValueRef p_object);
void ZVEngineEvalOwnerOfScriptObject(ZVValueRef p_object, ZVValueRef &r_owner);
void ZVEngineExecSendToScriptObjectWithArguments(bool p_is_function, ZVStringRef p_message, ZVValueRef p_object,
                                                 ZVProperListRef p_arguments, ZVValueRef &r_result);
void ZVEngineExecSendToScriptObject(bool p_is_function, ZVStringRef p_message, ZVValueRef p_object,
                                    ZVValueRef &r_result);
void ZVEngineExecSendWithArguments(bool p_is_function, ZVStringRef p_message, ZVProperListRef p_arguments,
                                   ZVValueRef &r_result);
void ZVEngineExecSend(bool p_is_function, ZVStringRef p_message, ZVValueRef &r_result);
void ZVEngineExecPostToScriptObjectWithArguments(ZVStringRef p_message, ZVValueRef p_object,
                                                 ZVProperListRef p_arguments);
void ZVEngineExecPostToScriptObject(ZVStringRef p_message, ZVValueRef p_object);
void ZVEngineExecPostWithArguments(ZVStringRef p_message, ZVProperListRef p_arguments);
void ZVEngineExecPost(ZVStringRef p_message);
void ZVEngineEvalMessageWasHandled(bool &r_handled);
void ZVEngineEvalMessageWasNotHandled(bool &r_not_handled);
void ZVEngineExecExecuteScriptInScriptObject(ZVStringRef p_script, ZVValueRef p_object, ZVValueRef &r_result);
void ZVEngineExecExecuteScript(ZVStringRef p_script, ZVValueRef &r_result);
void ZVEngineEvalChildrenOfScriptObject(ZVValueRef p_object, ZVProperListRef &r_children);
void ZVEngineEvalCaller(ZVValueRef &r_object);
void ZVEngineExecExecuteScriptInScriptObjectWithArguments(ZVStringRef p_script, ZVValueRef p_object,
                                                          ZVProperListRef p_arguments, ZVValueRef &r_result);
void ZVEngineExecExecuteScriptWithArguments(ZVStringRef p_script, ZVProperListRef p_arguments, ZVValueRef &r_result);

// The log: each line is the value's description; the lines written before the event queue next runs reach
// the default stack's current card as one "logChanged" message, joined by line feeds.
void ZVEngineExecLog(ZVValueRef p_value);
// "%@" takes the description of the next value ("<overflow>" once the list is spent).
void ZVEngineExecLogWithValues(ZVStringRef p_format, ZVProperListRef p_values);

// The engine's run loop for module code (engine/runtime/main_loop.h), callbacks and handles as pointers:
// the callback runs with its context on every pass of the engine's wait (an identical registration only
// adds a reference) until its handle is removed; one dispatching wait of at most a minute that returns at
// the first event; a wake of the wait from any thread.
void ZVEngineModuleAddRunloopAction(void *p_callback, void *p_context, void *&r_action);
void ZVEngineModuleRemoveRunloopAction(void *p_action);
void ZVEngineModuleRunloopWait();
void ZVEngineModuleRunloopBreakWait();

// The delimiters of the script that called the module, the defaults without one.
void ZVEngineEvalTheColumnDelimiter(ZVStringRef &r_delimiter);
void ZVEngineEvalTheRowDelimiter(ZVStringRef &r_delimiter);
void ZVEngineEvalTheLineDelimiter(ZVStringRef &r_delimiter);
void ZVEngineEvalTheItemDelimiter(ZVStringRef &r_delimiter);

// ---- Script descriptions, modifier keys, the extension's folder and file paths.
// An array describing the object's script: "valid", then (with private names) "constants", "locals" and
// "globals", then "handlers" by name.
void ZVEngineExecDescribeScriptOfScriptObject(ZVValueRef p_object, bool p_include_private, ZVArrayRef &r_description);
// The same for an engine object (the script description property's); false when memory runs out.
bool ZVEngineDescribeObjectScript(ZVObject *p_object, bool p_include_private, ZVArrayRef &r_description);
// Key kinds 0 shift, 1 and 2 control (command), 3 option, 4 caps lock; another kind is never down.
void ZVEngineEvalKeyIsDown(uint32_t p_key, bool p_from_event, bool &r_down);
// Nothing (r_folder untouched) when no module runs or its extension has no folder.
void ZVEngineEvalMyResourcesFolder(ZVValueRef &r_folder);
void ZVEngineExecResolveFilePath(ZVStringRef p_path, ZVStringRef &r_path);
// p_object null or nothing: the default target's stack.
void ZVEngineExecResolveFilePathRelativeToObject(ZVStringRef p_path, ZVValueRef p_object, ZVStringRef &r_path);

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

// A script object of an object and part (null: an empty script object).
bool ZVEngineScriptObjectCreate(ZVObject *p_object, uint32_t p_part, ZVValueRef &r_object);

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
// The engine log: a line of the value's description, or of the format with each "%@" replaced by the
// description of the next value; scripts get the lines as one "logChanged" to the default stack's card.
void ZVEngineExecLog(ZVValueRef p_value);
void ZVEngineExecLogWithValues(ZVStringRef p_format, ZVProperListRef p_values);

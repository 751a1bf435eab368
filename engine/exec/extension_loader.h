// The extension loader: the compiled modules the engine has taken into use. Library extensions answer the
// script messages that nothing else on the message path handles; the module runtime asks here which native
// library a foreign binding's name means. Failures of the script-facing calls go to the engine's result.
#pragma once

#include <cstdint>

#include "foundation/value.h"
#include "modules/script.h"

class ZVExecContext;
class ZVParameter;

bool ZVExtensionInitialize();
// Starts the loader (and the module runtime under it) unless it runs already.
bool ZVExtensionEnsureStarted();
void ZVExtensionFinalize();
void ZVExtensionLoadFromFile(ZVExecContext &x_context, ZVStringRef p_path, ZVStringRef p_resource_folder);
void ZVExtensionLoadFromData(ZVExecContext &x_context, ZVDataRef p_data, ZVStringRef p_resource_folder);
void ZVExtensionUnload(ZVExecContext &x_context, ZVStringRef p_name);
bool ZVExtensionListLoaded(ZVProperListRef &r_list);
bool ZVExtensionRegister(ZVExecContext &x_context, ZVScriptModuleRef p_module);
bool ZVExtensionResolveLibrary(ZVScriptModuleRef p_module, ZVStringRef p_name, ZVCustomValueRef &r_library);
// 10 not handled, 1 handled, 0 error (the execution statuses).
uint32_t ZVExtensionHandleMessage(ZVNameRef p_message, ZVParameter *p_parameters);
// The loadedExtensions property: one name a line, the most recently loaded first.
void ZVExtensionGetLoadedExtensions(ZVExecContext &x_context, void *, ZVStringRef &r_value);

// Values crossing between scripts and modules.
bool ZVExtensionConvertToScriptValue(ZVExecContext &x_context, ZVValueRef &x_value);
bool ZVExtensionTryConvertFromScriptValue(ZVExecContext &x_context, ZVTypeInfoRef p_type, ZVValueRef &x_value,
                                          bool &r_converted);
bool ZVExtensionConvertFromScriptValue(ZVExecContext &x_context, ZVTypeInfoRef p_type, ZVValueRef &x_value);
// Writes the pending module error into the context's error list; always the error status (0). A run
// stopped by the abort key or the recursion limit is preceded by the script's own error for it.
uint32_t ZVExtensionCatchError(ZVExecContext &x_context);

// The module interpreter's limits, those of scripts: it stops at the abort key or the engine's abort
// request, and its frames may take the room that the recursion limit leaves on the machine stack (the
// stack's own size while the recursion check is off).
bool ZVExtensionShouldStopRun();
uint64_t ZVExtensionRecursionRoom();

// Installs the loader's answers into the engine's extension seam and the runtime's hooks.
void ZVExtensionInstallSeams();

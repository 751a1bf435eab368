// Calls the object base class makes into other parts of the engine. The first group names functions whose
// owners exist: their definitions are the owners' own. The second group names parts that are not built
// yet, defined by whoever builds them. The services that may be missing from a program (sockets, fonts,
// patterns, native layers, input, menus, listeners) are reached through their seams (*_services.h).
#pragma once

#include <cstdint>

#include "engine/objects/deferred_actions.h"
#include "engine/objects/engine_services.h"
#include "foundation/value.h"

class ZVObject;
class ZVParentScriptUse;
class ZVCustomPropertySet;
class ZVScriptHandlerList;
class ZVParameter;
class ZVImagePattern;
class ZVFont;
class ZVNativeLayer;

// ==== Defined by their owners.

// Behaviors (parent_script.cpp): one use dropped; a use of the same behavior for a copy of an object
// (false when memory runs out); the object whose script the behavior is, or null while unresolved; the
// table forgets an object that is the target of a behavior record; the lazy resolution of the object's
// behavior.
void ZVParentScriptUseRelease(ZVParentScriptUse *p_use);
bool ZVParentScriptUseClone(ZVParentScriptUse *p_use, ZVObject *p_copy, ZVParentScriptUse *&r_use);
ZVObject *ZVParentScriptUseGetObject(ZVParentScriptUse *p_use);
void ZVParentScriptFlushObject(ZVObject *p_object);
bool ZVParentScriptResolveObject(ZVObject *p_object);

// Custom property sets (custom_properties.cpp).
bool ZVCustomPropertySetsCopy(ZVCustomPropertySet *p_sets, ZVCustomPropertySet *&r_copy);
void ZVCustomPropertySetsFree(ZVCustomPropertySet *p_sets);

// Handler lists (engine/script/handler_list.cpp).
void ZVScriptHandlerListDestroy(ZVScriptHandlerList *p_list);
// Whether the list holds script-local variables, whose values must survive closing the object.
bool ZVScriptHandlerListHasScriptLocals(ZVScriptHandlerList *p_list);
// Parses the object's script into a new list; false (list null) when it does not parse.
bool ZVScriptHandlerListParse(ZVObject *p_object, ZVStringRef p_script, ZVScriptHandlerList *&r_list);
// Whether the list has a public message handler, or a before or after handler, of the name.
bool ZVScriptHandlerListHasMessageHandler(ZVScriptHandlerList *p_list, ZVNameRef p_name);

// The selection and undo lists (selection_list.cpp, undo_list.cpp).
void ZVSelectedListRemove(ZVObject *p_object, bool p_notify);
void ZVUndoListRemove(ZVObject *p_object);

// The id cache (object_id_cache.cpp): removes the object from its stack's cache.
void ZVStackUncacheObjectId(ZVObject *p_stack, ZVObject *p_object);
// The open stacks' accelerator table (stack_list.cpp); true when a menu button took the key.
bool ZVStackListHandleAccelerator(uint32_t p_key, uint32_t p_modifiers);

// The default stack, or null (engine_globals.cpp).
ZVObject *ZVEngineGetDefaultStack();

// The message path (engine/script/message_path.cpp): the error-object and error-dialog receiver slots
// are emptied when they name the object or their object has gone; the passed flag is read, and cleared
// before a send.
void ZVEngineForgetErrorObject(ZVObject *p_object);
bool ZVEngineGetPassedFlag();
void ZVEngineClearPassedFlag();

// Parameters (engine/script/parameter.cpp): a chain of the values (retained), and its deletion.
bool ZVParameterChainCreateWithValues(const ZVValueRef *p_values, uint32_t p_count, ZVParameter *&r_chain);
void ZVParameterChainDelete(ZVParameter *p_chain);

// The object's font (object_appearance.cpp).
bool ZVObjectComputeFont(ZVObject *p_object, ZVFont *&r_font);

// The debugger (engine/script/debugger.cpp): the breakpoints set in the object's script go.
void ZVDebugClearBreakpoints(ZVObject *p_object);

// The pending messages of the screen (engine/runtime/screen.cpp): the object's (of the name, when given) go.
void ZVScreenCancelMessages(ZVObject *p_object, ZVNameRef p_name);

// Adds a line to the execution error list with the value as hint (object_hooks.cpp, over the list).
void ZVExecErrorsAddWithValue(uint32_t p_error, uint32_t p_line, uint32_t p_column, ZVValueRef p_hint);

// ==== Parts not built yet: neutral until their owners land.

// ---- Engine state.

// Whether the object is the popup or menu stack open now, or the object that holds the mouse grab
// (object_events.cpp).
bool ZVEngineIsPopupOrGrabObject(ZVObject *p_object);
// The open popup menu and the object that holds the grab, or null; how many menus are open.
ZVObject *ZVEngineGetOpenMenu();
ZVObject *ZVEngineGetGrabObject();
uint32_t ZVEngineGetOpenMenuCount();

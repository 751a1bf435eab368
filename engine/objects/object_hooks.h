// Calls the object base class makes into parts of the engine that are not built yet. Each one does nothing
// (or gives the neutral answer) until the part that owns it fills it in; the names are the ones those parts
// use, so that filling one in changes no caller. The neutral bodies are weak definitions: an owner's own
// definition takes their place without touching this file.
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

// ---- Behaviors.

// Drops one use of a behavior.
void ZVParentScriptUseRelease(ZVParentScriptUse *p_use);
// A use of the same behavior for a copy of an object; false when memory runs out.
bool ZVParentScriptUseClone(ZVParentScriptUse *p_use, ZVObject *p_copy, ZVParentScriptUse *&r_use);
// The object whose script the behavior is, or null while unresolved.
ZVObject *ZVParentScriptUseGetObject(ZVParentScriptUse *p_use);
// The parent-script table forgets an object that is the target of a behavior record.
void ZVParentScriptFlushObject(ZVObject *p_object);

// ---- Custom property sets.

bool ZVCustomPropertySetsCopy(ZVCustomPropertySet *p_sets, ZVCustomPropertySet *&r_copy);
void ZVCustomPropertySetsFree(ZVCustomPropertySet *p_sets);

// ---- Script handler lists.

void ZVScriptHandlerListDestroy(ZVScriptHandlerList *p_list);
// Whether the list holds script-local variables, whose values must survive closing the object.
bool ZVScriptHandlerListHasScriptLocals(ZVScriptHandlerList *p_list);
// Parses the object's script into a new list; false (list null) when it does not parse.
bool ZVScriptHandlerListParse(ZVObject *p_object, ZVStringRef p_script, ZVScriptHandlerList *&r_list);
// Whether the list has a public message handler, or a before or after handler, of the name.
bool ZVScriptHandlerListHasMessageHandler(ZVScriptHandlerList *p_list, ZVNameRef p_name);
// The parse error list: one line added, its text read and the list cleared.
void ZVParseErrorsAddObjectLine(ZVObject *p_object, ZVStringRef &r_text);

// ---- Selection, undo, sockets, debugger, script rings.

void ZVSelectedListRemove(ZVObject *p_object, bool p_notify);
void ZVUndoListRemove(ZVObject *p_object);
void ZVSocketsCloseForObject(ZVObject *p_object);
void ZVDebugClearBreakpoints(ZVObject *p_object);

// ---- Stacks.

// The stack's next object id.
uint32_t ZVStackNewObjectId(ZVObject *p_stack);
// Removes the object from its stack's id cache.
void ZVStackUncacheObjectId(ZVObject *p_stack, ZVObject *p_object);
// Whether the stack shows invisible objects.
bool ZVStackGetShowInvisibles(ZVObject *p_stack);
// Whether the stack numbers card and background controls separately.
bool ZVStackGetHCAddressing(ZVObject *p_stack);
// The stack's file name, or null when it has none.
ZVStringRef ZVStackGetFileName(ZVObject *p_stack);
// Whether the stack is a main stack (its owner is the dispatcher).
bool ZVStackIsMainStack(ZVObject *p_stack);

// ---- Engine state.

// The default stack, or null.
ZVObject *ZVEngineGetDefaultStack();
// Empties the error-object slot when it names the object or its object has gone.
void ZVEngineForgetErrorObject(ZVObject *p_object);
// The object stops being the current mouse control and the current drag object.
void ZVEngineForgetMouseObject(ZVObject *p_object);
// Whether the object is the popup or menu stack open now, or the object that holds the mouse grab.
bool ZVEngineIsPopupOrGrabObject(ZVObject *p_object);
// Adds a line to the execution error list with the value as hint.
void ZVExecErrorsAddWithValue(uint32_t p_error, uint32_t p_line, uint32_t p_column, ZVValueRef p_hint);
void ZVExecErrorsClear();

// ---- Keyboard and focus.

// The modifier word: bit 0 shift, bit 1 control (command), bit 2 option (alt).
uint32_t ZVEngineGetModifierState();
// The current card of the stack moves the keyboard focus on (or back).
void ZVStackFocusNextOnCurrentCard(ZVObject *p_stack, bool p_previous);
// The open stacks' accelerator table; true when a menu button took the key.
bool ZVStackListHandleAccelerator(uint32_t p_key, uint32_t p_modifiers);
// Keys and mouse events routed to the popup menu while the object holds the grab; false when not taken.
bool ZVMenuGrabKeyDown(ZVObject *p_object, ZVStringRef p_text, uint32_t p_key);
bool ZVMenuGrabMouseEvent(ZVObject *p_object, uint32_t p_event, int32_t p_x, int32_t p_y, uint32_t p_button);
// Ends the popup menu's part of a grab: pointer release, focus loss, closing the menu stack.
void ZVMenuGrabEnd(ZVObject *p_object, bool p_cancelled, bool p_notify);
// Makes the object the drag source.
void ZVEngineSetDragSource(ZVObject *p_object);

// ---- Messages.

// A parameter chain of the values (retained); null until parameters land.
bool ZVParameterChainCreateWithValues(const ZVValueRef *p_values, uint32_t p_count, ZVParameter *&r_chain);
void ZVParameterChainDelete(ZVParameter *p_chain);

// Whether a handler passed the message it handled, and clearing it before a send.
bool ZVEngineGetPassedFlag();
void ZVEngineClearPassedFlag();
// Whether the object's own script has a private handler of the name.
bool ZVObjectHasPrivateHandler(ZVObject *p_object, ZVNameRef p_name);
// Tells the engine that some object's property listeners have changes to hear of.
void ZVObjectListenersSignal();

// ---- Screen.

void ZVScreenCancelMessages(ZVObject *p_object, ZVNameRef p_name);
// Cancels the object's pending messages of the name and queues one due after the delay.
void ZVScreenDelayMessage(ZVObject *p_object, ZVNameRef p_name, uint32_t p_delay, ZVParameter *p_parameters);

// ---- Fonts, patterns, native layers.

bool ZVObjectComputeFont(ZVObject *p_object, ZVFont *&r_font);
void ZVFontRelease(ZVFont *p_font);
ZVImagePattern *ZVImagePatternListAcquire(uint32_t p_image_id, ZVObject *p_object);
void ZVImagePatternListRelease(ZVImagePattern *p_pattern);
void ZVNativeLayerDestroy(ZVNativeLayer *p_layer);
void ZVNativeLayerAttach(ZVNativeLayer *p_layer);
void ZVNativeLayerDetach(ZVNativeLayer *p_layer);

// The Interface module's function bodies that read engine state and the screen: the displays, the mouse
// and the last click, the modifier keys, the stack lists, the focused and selected objects, coordinate
// conversion, the object tests (exists, within, intersect, the control at a point) and the value tests of
// "is a color / point / rect" and "is within". The bodies are declared with the function nodes
// (engine/script/functions/function_bodies.h); what the input layer records for them is declared here.
//
// This build's screen is the plain one of a session without a user interface: one 1-by-1 display at the
// origin, no windows under any point, the pointer at the origin, no button or key held. Its answers are
// gathered in exec_interface.cpp ("the screen's queries") so that a windowed screen replaces them in one
// place.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"

class ZVExecContext;
class ZVObject;

// Execution errors of these bodies.
constexpr uint32_t kZVExecErrorIntersectThreshold = 748;
// The selected text, chunk, line or location of an object that is neither a field nor a button.
constexpr uint32_t kZVExecErrorSelectedOfNoFieldOrButton = 525;

// The last click: the stack that received it (null for none) and the point in that stack's coordinates.
// The input layer records every click here; clickH, clickV, clickLoc and clickStack read it.
void ZVEngineSetClickLocation(ZVObject *p_stack, ZVPoint p_point);
// The stack of the last click while it still exists, else null; r_point is the recorded point either way.
ZVObject *ZVEngineGetClickLocation(ZVPoint &r_point);

// The index (0 to 9) of an event class of flushEvents, matched caselessly: "all", "mouseDown", "mouseUp",
// "keyDown", "keyUp", "autokey", "disk", "activate", "highlevel", "system"; -1 for any other name.
int32_t ZVInterfaceEventClassIndex(const char *p_name);

// The engine's current object of a role for chunk expressions (the navigation seam of
// engine/script/chunk.h): the destination kinds 5 to 24 and the chunk functions by id; error 92 when the
// role has no live object.
bool ZVInterfaceEvalEngineObjectAsObject(ZVExecContext &x_context, uint32_t p_kind, uint32_t p_function,
                                         ZVObject *&r_object, uint32_t &r_part);

// ---- Field text (exec_interface_fields.cpp).

class ZVChunk;
struct ZVExecValue;

// The select command's forms: after, the whole chunk, before.
constexpr uint32_t kZVSelectModeAfter = 1;
constexpr uint32_t kZVSelectModeWhole = 3;
constexpr uint32_t kZVSelectModeBefore = 4;

// The field a text function names (the click, selected or found field, or the control under the pointer
// for the mouse functions); null when the role has no open object.
ZVObject *ZVInterfaceFieldOfTextFunction(uint32_t p_function);
// The text value of a text-valued chunk function (clickLine, foundText, selectedChunk, ...) named where a
// chunk names its object: the function's own result.
bool ZVInterfaceEvalTextFunction(ZVExecContext &x_context, uint32_t p_function, ZVExecValue &r_value);
// Puts the text functions' values and the ranges they name in their fields into the chunk seam (after the
// classes installed it).
void ZVInterfaceInstallTextFunctions();
// select [before | after] <chunk of a field or button>: an open field with traversalOn gets the range as its
// text selection (a list field hilites the lines it touches) and the keyboard focus; a button's chunk
// chooses the menu line it starts on. Any other object raises 65.
void ZVInterfaceExecSelectTextOfChunk(ZVExecContext &x_context, ZVChunk *p_chunk, uint32_t p_mode);
// The modifier word (bit 0 shift, 1 command and control, 2 option, 7 caps lock): the one recorded with the
// current event, or the keyboard's now.
uint32_t ZVInterfaceQueryModifiers(bool p_from_event);

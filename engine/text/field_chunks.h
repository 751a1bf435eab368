// A button's text for chunk edits: its menu text, edited as a whole so that the button's own setter resets
// the chosen item and re-applies the text as setting the text property does.
#pragma once

#include <cstdint>

#include "foundation/value.h"

struct ZVMarkedText;
class ZVButton;
class ZVExecContext;
class ZVObject;

// The button's menu text, or the empty string.
ZVStringRef ZVButtonGetText(ZVButton *p_button);
// Replaces p_start..p_finish of p_base (clamped to it) with p_value and gives the result to the button.
bool ZVButtonReplaceTextRange(ZVButton *p_button, ZVStringRef p_base, uint32_t p_start, uint32_t p_finish,
                              ZVStringRef p_value);

// ---- Chunk expressions over fields and buttons: the text half of the chunk seam of engine/script/chunk.h,
// which ZVObjectClassesInstallSeams fills with these.

// The object's text as a marked text covering it (a field and a found chunk function: the found range); an
// object without text gives the empty text and error 94.
bool ZVInterfaceGetObjectText(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, uint32_t p_function,
                              ZVMarkedText &r_mark);
// Puts text (or, for p_binary into a field, data) after, before or into the marked range of the object's
// text; error 97 for an object that holds no text.
bool ZVInterfacePutIntoObject(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_preposition,
                              ZVObject *p_object, uint32_t p_part, const ZVMarkedText &p_mark, bool p_binary);

// ---- For the other classes and the commands.

// The removal of a field's text selection (the focused field is the input seam's, input_services.h).
void ZVFieldUnselect(ZVObject *p_field, bool p_stop_composition, bool p_keep_focus);

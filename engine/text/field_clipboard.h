// Cut, copy and paste of a field's text through the system clipboard (plain text): what the editing keys
// and the cut, copy and paste commands do with a text selection. Cutting and pasting are undo steps.
#pragma once

#include "foundation/value.h"

class ZVField;

// Puts the selected text (a list field's hilited lines) on the clipboard. True with nothing done when the
// field has no selection; false with an error pending when the clipboard fails.
bool ZVFieldCopySelection(ZVField *p_field);
// Copies the selection, then deletes it. A locked field is only copied from.
bool ZVFieldCutSelection(ZVField *p_field);
// Puts the text in place of the selection (at the text's end without one) as an undo step of its own. A
// locked field is refused (false, with no error pending).
bool ZVFieldPasteText(ZVField *p_field, ZVStringRef p_text);
// Pastes the clipboard's text; false when it holds none (or the clipboard fails, an error pending).
bool ZVFieldPaste(ZVField *p_field);

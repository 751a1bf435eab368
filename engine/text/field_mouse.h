// What the field's mouse handling offers its timers and the desktop's selection.
#pragma once

#include "foundation/value.h"

class ZVField;

// The text the engine's selection offers to a middle-button paste: what the field owning the text
// selection has selected; empty without a selection.
bool ZVFieldCopyPrimarySelectionText(ZVStringRef &r_text);

// The auto-scroll step while a selection is being made: with button 1 still down and the mouse outside
// the field's view, the selection extends to the mouse and the field scrolls to follow its caret; the
// next step comes after syncRate while the selection is still being made.
void ZVFieldAutoScrollStep(ZVField *p_field);

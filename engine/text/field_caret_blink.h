// The caret's blink: while an unlocked field that is no list has the keyboard focus its caret is shown
// and hidden in turn every blinkRate milliseconds, through the screen's delayed "internal" message to the
// field. One field at a time is the caret field. This is the state only; drawing asks it whether to draw.
#pragma once

class ZVField;

// The field takes the focus: its caret is shown at once and the blink is scheduled.
void ZVFieldCaretBlinkStart(ZVField *p_field);
// The field loses the focus: the blink stops and its caret is hidden.
void ZVFieldCaretBlinkStop(ZVField *p_field);
// The caret was placed anew (a click, a drag, a paste): it shows at once, the blink keeping its pace.
void ZVFieldCaretBlinkShow(ZVField *p_field);
// The timer's step: the caret flips and the next step is scheduled, while the field still has the focus.
void ZVFieldCaretBlinkStep(ZVField *p_field);
// The field whose caret blinks, or null.
ZVField *ZVFieldCaretBlinkGetField();
// Whether the field's caret is to be drawn now: in its on phase, and not over a selection under the
// Macintosh look and feel, which shows a selection without a caret.
bool ZVFieldCaretBlinkIsShown(const ZVField *p_field);

// Where the caret a field shows stands on the card: the text caret at the active end of the selection (two
// halves at a direction boundary), a list field's focus frame round its focus line, or the drop caret at the
// character under the pointer while a drag passes over the field. Each rectangle is placed the way a caret
// is placed: the line's caret rectangle (a pixel in from the line's top and bottom) grows back over those
// pixels, a list's focus line over two, and the result is cut to the field's content rectangle.
#pragma once

#include <cstdint>

#include "engine/text/field_selection.h"

class ZVField;

enum class ZVFieldCaretKind : uint8_t
{
    kNone,
    // A line a pixel wide down the left of each rectangle, blinking.
    kText,
    // A frame round the rectangle, spanning the content width.
    kListFrame,
    // A line like the text caret's, steady while the drag lasts.
    kDrop,
};

struct ZVFieldShownCaret
{
    ZVFieldCaretKind kind = ZVFieldCaretKind::kNone;
    uint32_t count = 0;
    ZVFieldCaretRect rects[2] = {};
};

// The caret the field shows now: a drag passing over an unlocked field shows the drop caret; a focused list
// field whose focus line holds text its focus frame (neither under the Macintosh look nor in a menu list);
// an unlocked field the text caret while the blink shows it (over a selection too, except under the
// Macintosh look). kNone when nothing is shown or every rectangle lies outside the content rectangle.
ZVFieldShownCaret ZVFieldGetShownCaret(ZVField *p_field);
// The field's rectangle less its border, a shadow and its scrollbars (the bars overlap it by a pixel).
ZVFieldCaretRect ZVFieldGetContentRect(const ZVField *p_field);
// The pointer moved over the field under a passing drag: the drop caret goes to the caret position nearest
// the pointer, where a drop would put the text, the field scrolls to show it and is redrawn. With the
// pointer over the field's border or bars it goes on scrolling through the timer message "internal2".
void ZVFieldDropCaretFollow(ZVField *p_field);
// The timer's step while a drag passes over: false when none does (the step is another's).
bool ZVFieldDropCaretStep(ZVField *p_field);
// The index of the whole text the drop caret stands at.
int32_t ZVFieldGetDropCaretIndex(ZVField *p_field);

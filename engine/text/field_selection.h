// Making a text selection in a field with the mouse and the keys. One selection is made at a time
// engine-wide, so its anchor (where it began, a whole word or paragraph in word and line mode) and its
// caret (the end that moves) are kept here beside the range the field's paragraphs hold. A range set any
// other way (the select command, an edit) is taken as anchored at its start with the caret at its end.
// Points are card coordinates; indices count code units over the whole text, one separator between
// paragraphs.
#pragma once

#include <cstdint>

class ZVField;

enum class ZVFieldSelectUnit : uint8_t
{
    kChar,
    kWord,
    // The paragraph, with its return when another paragraph follows.
    kLine,
};

// Selects at a point: a caret, a word or a paragraph; with p_extend from the selection's anchor to it.
// False when the field shows no laid-out text.
bool ZVFieldSelectAtPoint(ZVField *p_field, int32_t p_x, int32_t p_y, bool p_extend, ZVFieldSelectUnit p_unit);
// A press starts a selection that later moves extend (in the unit of the press) until it ends.
void ZVFieldBeginSelecting(ZVField *p_field, ZVFieldSelectUnit p_unit);
bool ZVFieldIsSelecting(const ZVField *p_field);
// Ends a selection being made; true when this field was making one.
bool ZVFieldEndSelecting(ZVField *p_field);
void ZVFieldDragSelection(ZVField *p_field, int32_t p_x, int32_t p_y);

// The selection with its anchor and caret; false when the field holds none.
bool ZVFieldGetSelection(ZVField *p_field, int32_t &r_start, int32_t &r_end, int32_t &r_anchor, int32_t &r_caret);
// Sets the selection from the anchor to the caret (either order).
void ZVFieldSetSelection(ZVField *p_field, int32_t p_anchor, int32_t p_caret);

// Moves the caret for an arrow key (the key's code): left and right by a character (a selection first
// collapses to its start or end), up and down to the line above or below at the x the caret had before
// its vertical moves; with p_extend the anchor stays. False when the field holds no selection.
bool ZVFieldMoveCaretByKey(ZVField *p_field, uint32_t p_key, bool p_extend);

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

// The caret moves of the editing keys.
enum class ZVFieldCaretMove : uint8_t
{
    kLeft,
    kRight,
    kWordLeft,
    kWordRight,
    kUp,
    kDown,
    kPageUp,
    kPageDown,
    kLineStart,
    kLineEnd,
    kTextStart,
    kTextEnd,
    // Back one character in the text's order whatever the cursorMovement (what Backspace removes).
    kPreviousCharacter,
    // To the start or end of the caret's paragraph; from there on to the previous paragraph's start or
    // the next one's end.
    kParagraphStart,
    kParagraphEnd,
};

// Moves the caret: left and right by a character (a selection first collapses to its start or end; with
// the field's cursorMovement visual, in the order the line shows its text), by words (to the start of the
// word before, the end of the word after), up and down to the line above or below at the x the caret had
// before its vertical moves, a view's height less a line up or down, to the start or end of its line or
// of the text. With p_extend the anchor stays. False when the field holds no selection.
bool ZVFieldMoveCaret(ZVField *p_field, ZVFieldCaretMove p_move, bool p_extend);
// Scrolls the field vertically so that the caret's line is in view: a line above the view comes to where
// the first line stands unscrolled, a line below it rises until its bottom is the view's bottom.
void ZVFieldScrollCaretIntoView(ZVField *p_field);
// The index one character (a surrogate pair whole) or one word on from an index in the text's order, as
// the caret moves by them: across a paragraph's end at its edge. The text's ends stay put.
int32_t ZVFieldStepFrom(ZVField *p_field, int32_t p_index, bool p_word, bool p_forwards);
// Scrolls the field vertically so that the caret's line stands in the middle of the view.
void ZVFieldCentreCaretLine(ZVField *p_field);
// The arrow keys' moves (the key's code).
bool ZVFieldMoveCaretByKey(ZVField *p_field, uint32_t p_key, bool p_extend);

// Where the caret stands at a direction boundary: 0 with the text that starts at it, 1 with the text that
// ends at it. Moving right leaves it 1, moving left or placing the caret otherwise 0.
uint8_t ZVFieldGetCaretAffinity(ZVField *p_field);
// The caret's rectangles on the card: one, or at a direction boundary two (the upper half at the caret's
// place, the lower half at its other place). Answers how many; 0 when the field holds no selection.
struct ZVFieldCaretRect
{
    int32_t x, y, width, height;
};
uint32_t ZVFieldGetCaretRects(ZVField *p_field, ZVFieldCaretRect r_rects[2]);
// The same for a caret standing at an index of the whole text, wherever the selection is.
uint32_t ZVFieldGetCaretRectsAt(ZVField *p_field, int32_t p_index, ZVFieldCaretRect r_rects[2]);

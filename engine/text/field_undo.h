// The undo steps of editing a field's text by the keys: each step keeps where the change is, how long the
// text put there is and, as paragraphs, the text it took away. Typing that goes on where the last step
// ended grows that step; any other edit replaces the undo list with a step of its own. Undoing puts the
// text taken away back in place of the text put there and keeps the text it removes, so that undoing again
// redoes the edit. Indices count code units over the shown text, one separator between paragraphs.
#pragma once

#include <cstdint>

class ZVField;
class ZVParagraph;

// Records that [start, end) of the shown text is about to be replaced by p_length code units. With
// p_typing a pure insertion continues the field's last typing or deleting step when it starts where that
// step's text ends. False, with the undo list emptied, when memory runs out.
bool ZVFieldRecordEdit(ZVField *p_field, int32_t p_start, int32_t p_end, int32_t p_length, bool p_typing);
// Empties the undo list when its first step is the field's: an edit that is not recorded would leave the
// step's indices pointing at other text.
void ZVFieldForgetUndo(ZVField *p_field);
// The same for an edit at an index that is no step: the last step stays when its text lies before it.
void ZVFieldForgetUndoBefore(ZVField *p_field, int32_t p_index);
// Copies [start, end) of the shown text, with its runs and paragraph attributes, as a ring owned by the
// field: one paragraph more than the separators the range holds. Null for an empty range; false when
// memory runs out.
bool ZVFieldCopyParagraphRange(ZVField *p_field, int32_t p_start, int32_t p_end, ZVParagraph *&r_ring);
// Records, after the edit, that p_length code units now stand at p_start in place of the ring (taken; null
// when nothing was replaced): an edit made by installing paragraphs, which empties the undo list itself.
bool ZVFieldRecordReplaced(ZVField *p_field, int32_t p_start, int32_t p_length, ZVParagraph *p_removed);
// Records, after the move, that the p_length code units now at p_to were taken from p_from (indices of the
// text with the moved text removed): a drop within one field, undone by moving the text back. False, with
// the undo list emptied, when memory runs out.
bool ZVFieldRecordMove(ZVField *p_field, int32_t p_to, int32_t p_from, int32_t p_length);

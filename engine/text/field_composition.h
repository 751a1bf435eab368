// The text an input method is composing in a field: one composition at a time engine-wide (it follows the
// focus), shown under the text with a thin line and its active clause with a thicker one. Indices count
// code units over the field's whole text, one separator between paragraphs; the clause is relative to the
// composition's start. The input method sets and clears it; the field's drawing reads it.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVField;

struct ZVFieldComposition
{
    int32_t start = 0;
    int32_t end = 0;
    int32_t clause_start = 0;
    int32_t clause_end = 0;
};

// Shows [start, end) as being composed in the field; an empty range clears it. A composition in another
// field ends.
void ZVFieldSetComposition(ZVField *p_field, const ZVFieldComposition &p_composition);
void ZVFieldClearComposition(ZVField *p_field);
// The field's composition; false when it has none (or the field that had it was deleted).
bool ZVFieldGetComposition(ZVField *p_field, ZVFieldComposition &r_composition);

// ---- Editing through an input method. The composed text is in the field's text while it is composed; it
// makes no undo step and leaves the field's edited mark as it was. Offsets in the composition are UTF-16
// code units.

class ZVObject;
struct ZVRectangle;

bool ZVFieldIsComposing(ZVField *p_field);
// Begins a composition at the selection, empty at first (nothing when the field is already composing).
void ZVFieldStartComposition(ZVField *p_field);
// Replaces the composed text (at first the selection) by the text, which becomes the composition; the caret
// goes to the composition's cursor. False when the field is not composing or the text cannot change.
bool ZVFieldComposeText(ZVField *p_field, ZVStringRef p_text);
// The caret's offset inside the composition.
void ZVFieldSetCompositionCursor(ZVField *p_field, int32_t p_offset);
// Where the caret stands while composed text is shown: the composition's start plus its cursor (an index of
// the whole text). False when the field shows no composed text: the caret is then the selection's.
bool ZVFieldGetCompositionCaret(ZVField *p_field, int32_t &r_index);
// Ends the composition (nothing when there is none): with p_delete the composed text goes, else it stays as
// typed; with p_cancel the input method is told to drop what it was composing.
void ZVFieldStopComposition(ZVField *p_field, bool p_delete, bool p_cancel);
// A selection that lies outside the composed text ends the composition, its text kept, the input told to
// cancel.
void ZVFieldCheckCompositionSelection(ZVField *p_field);
// Commits: the text takes the composed text's place as typed text (an undo step of typing) and the
// composition ends. Without a composition the text is simply typed at the selection.
bool ZVFieldCommitComposition(ZVField *p_field, ZVStringRef p_text);
// The screen rectangle of the composed character at the offset (-1: the composition's cursor); without
// composed text, the caret's. False for an offset past the composition or a field that shows no text.
bool ZVFieldGetCompositionRect(ZVField *p_field, int32_t p_offset, ZVRectangle &r_rect);

// The event queue's side: the field that has the keyboard focus and owns the text selection (null when
// none); a composition event for it (composing: the characters become the composed text, the caret at
// p_caret_bytes / 2 inside it; not composing: the characters are committed); the composition's rectangle.
ZVObject *ZVFieldGetActiveField();
void ZVFieldImeCompose(ZVObject *p_field, bool p_composing, uint32_t p_caret_bytes, const uint16_t *p_chars,
                       uint32_t p_count);
bool ZVFieldGetCompositionRectOf(ZVObject *p_field, ZVRectangle &r_rect);

// The engine-wide roles fields take in text interaction: the field of the last click (with the click
// location kept in the mouse state) and the field that owns the text selection. Each is held through a
// handle, so a deleted field simply stops holding its role; a field that is no longer open holds none.
//
// A field's text selection lives in its shown paragraphs, each holding the part of the range that falls in
// it; indices here are code units of the whole text, one separator counted per paragraph end.
#pragma once

#include <cstdint>

class ZVField;
class ZVObject;

ZVObject *ZVFieldRolesGetClickField();
void ZVFieldRolesSetClickField(ZVObject *p_field);
ZVObject *ZVFieldRolesGetSelectedField();
// A different field that owned the selection loses it (its paragraphs' ranges are cleared).
void ZVFieldRolesSetSelectedField(ZVObject *p_field);

// The selection of an open field's shown text; false when none of its paragraphs holds one.
bool ZVFieldGetSelectionRange(ZVField *p_field, int32_t &r_start, int32_t &r_end);
// Selects [start, end) of an open field's shown text (start == end: the insertion point), clamped to the
// text; every other paragraph's selection is cleared.
void ZVFieldSetSelectionRange(ZVField *p_field, int32_t p_start, int32_t p_end);

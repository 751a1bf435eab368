// The text an input method is composing in a field: one composition at a time engine-wide (it follows the
// focus), shown under the text with a thin line and its active clause with a thicker one. Indices count
// code units over the field's whole text, one separator between paragraphs; the clause is relative to the
// composition's start. The input method sets and clears it; the field's drawing reads it.
#pragma once

#include <cstdint>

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

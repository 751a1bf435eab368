// The paragraph edits the field's text replacement needs: removing a range, inserting plain text, splitting
// and joining paragraphs. Each keeps the runs covering the text without gaps, moves the caret with the
// text and marks the paragraph for layout.
#pragma once

#include <cstdint>

#include "engine/text/paragraph.h"
#include "foundation/value.h"

class ZVParagraph;

namespace field_edit
{
// Removes [start, end) of the paragraph's text (clamped to it); runs inside shrink or become empty and are
// dropped (one run always stays).
bool DeleteRange(ZVParagraph *p_paragraph, int32_t p_start, int32_t p_end);
// Inserts text without paragraph separators at the index, into the run there (the insertion run).
bool InsertPlain(ZVParagraph *p_paragraph, int32_t p_index, ZVStringRef p_text);
// A new paragraph after this one holding [index, length) with its runs; this one keeps [0, index).
ZVParagraph *SplitAt(ZVParagraph *p_paragraph, int32_t p_index);
// Appends the next paragraph of the ring to this one and deletes it. Unless p_keep_own, an empty paragraph
// takes the next one's attributes. The next paragraph must not be the ring's head. A join whose text would
// be longer than p_limit fails with an error pending and changes neither paragraph.
bool JoinNext(ZVParagraph *p_paragraph, bool p_keep_own, int32_t p_limit = kZVParagraphMaxLength);
} // namespace field_edit

// Drawing one laid-out paragraph of a field: its background, its list label, each line's text with the
// runs' decorations, the selection hilite, the found-text box, the input method's underline, and its
// borders and grid lines. The field (field_drawing.cpp) walks its visible paragraphs and says where each
// stands and which ranges fall in it. Coordinates are card pixels.
#pragma once

#include <cstdint>

class ZVContext;
class ZVParagraph;

struct ZVParagraphDrawing
{
    // The paragraph's top-left corner (the field's text origin x; the paragraph's top on the card).
    int32_t x = 0;
    int32_t top = 0;
    // The field's fixed line height, 0 when lines take their own heights, and then every line's ascent.
    int32_t fixed = 0;
    int32_t fixed_ascent = 0;
    // The field's layout width and the paragraph's height.
    int32_t text_width = 0;
    int32_t height = 0;
    // What a selection hilite spans across: the text for a text field, the field's whole width for a list.
    int32_t hilite_x = 0;
    int32_t hilite_width = 0;
    // The vertical extent to draw (lines outside it are passed over).
    int32_t clip_top = 0;
    int32_t clip_bottom = 0;
    // Ranges in the paragraph's code units; an empty range draws nothing.
    int32_t found_start = 0;
    int32_t found_end = 0;
    int32_t composition_start = 0;
    int32_t composition_end = 0;
    // Relative to composition_start.
    int32_t clause_start = 0;
    int32_t clause_end = 0;
    // A text selection reaches into this paragraph from the one before (its separator is selected), or goes
    // on into the next one.
    bool selected_from_before = false;
    bool selected_to_after = false;
};

void ZVParagraphDraw(ZVParagraph *p_paragraph, const ZVParagraph *p_head, ZVContext *p_context,
                     const ZVParagraphDrawing &p_drawing);

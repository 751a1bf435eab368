// Hit testing of laid-out paragraphs: points to character indices and indices to points, for clicks,
// carets, selections and the mouse and click chunk functions (a field's are in field_hit_test.h).
//
// Paragraph coordinates are pixels from the paragraph's top-left corner: x from the left edge of its box
// (the left inset lies inside it), y from its top (the top space lies inside it). A paragraph must be laid
// out first (ZVParagraphEnsureLayout); one without lines answers false. Indices are code units of the
// paragraph's text. p_fixed is the field's fixed line height, 0 when lines take their own heights.
#pragma once

#include <cstdint>

class ZVLine;
class ZVParagraph;

// The line holding the index (the last line for an index past the text), and that line's top.
const ZVLine *ZVParagraphLineOfIndex(const ZVParagraph *p_paragraph, const ZVParagraph *p_head, int32_t p_index,
                                     int32_t p_fixed, int32_t &r_top);
// The line at y: the first line above the paragraph's lines, the last one below them; and its top.
const ZVLine *ZVParagraphLineAtY(const ZVParagraph *p_paragraph, const ZVParagraph *p_head, int32_t p_y,
                                 int32_t p_fixed, int32_t &r_top);

// Where the caret before the index stands: its x, the top of its line and the line's height. The
// affinity chooses between the two places of an index at a direction boundary (ZVLineXOfIndex).
bool ZVParagraphGetPointOfIndex(const ZVParagraph *p_paragraph, const ZVParagraph *p_head, int32_t p_index,
                                int32_t p_fixed, float &r_x, int32_t &r_top, int32_t &r_height,
                                uint8_t p_affinity = 0);

// The caret's rectangle before the index, p_width wide: from 1 below its line's top to 1 above its bottom;
// with p_include_spacing the first line's rectangle reaches up over the top space and the last line's down
// over the bottom space. At a direction boundary the caret is split: half 1 is the upper half of the
// rectangle at the caret's affinity, half 2 the lower half at the other place; half 0 is the whole one.
struct ZVParagraphRect
{
    float x;
    int32_t y;
    float width;
    int32_t height;
};
bool ZVParagraphGetCaretRect(const ZVParagraph *p_paragraph, const ZVParagraph *p_head, int32_t p_index,
                             int32_t p_fixed, bool p_include_spacing, float p_width, ZVParagraphRect &r_rect,
                             uint8_t p_affinity = 0, uint8_t p_half = 0);
// Whether the caret at the index is split in two (it stands at a direction boundary).
bool ZVParagraphIsSplitCaret(const ZVParagraph *p_paragraph, const ZVParagraph *p_head, int32_t p_index,
                             int32_t p_fixed);
// The horizontal extent of [start, end) over the lines holding part of it: on each line from the leftmost
// to the rightmost x its characters take in visual order (a line the range runs past ends at its text,
// white space at its end passed over). False when not laid out or the range meets no line.
bool ZVParagraphGetRangeExtent(const ZVParagraph *p_paragraph, int32_t p_start, int32_t p_end, float &r_left,
                               float &r_right);

// The character at a point as [index, end): the character under x on the line at y. In word mode the
// whole link when the run there is a link, the one character when it is white space, else the word
// around it. Past the end of the line's text both are the line's end; in word mode a point above the
// paragraph gives 0 for both.
bool ZVParagraphIndexAtPoint(ZVParagraph *p_paragraph, const ZVParagraph *p_head, float p_x, int32_t p_y,
                             int32_t p_fixed, bool p_word_mode, int32_t &r_index, int32_t &r_end);
// The caret position a click at the point places: the character boundary nearest x on the line at y.
bool ZVParagraphCaretAtPoint(const ZVParagraph *p_paragraph, const ZVParagraph *p_head, float p_x, int32_t p_y,
                             int32_t p_fixed, int32_t &r_index);

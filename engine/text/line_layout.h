// Line layout: a paragraph's text cut into lines at the field's width and into tab segments at tab stops,
// with line metrics from the runs' fonts; and what the field reads of it (widths, heights, pages, the
// rectangle of a range). Coordinates are pixels relative to the paragraph's content box.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/objects/list_node.h"

class ZVField;
class ZVParagraph;
struct ZVRectangle32;

// A stretch of a segment's text [first, after) inside one run at one bidi embedding level (odd: right to
// left), x from the left of the segment's text once the stretches are in visual order.
struct ZVLinePiece
{
    int32_t first;
    int32_t after;
    float x;
    float width;
    uint8_t level;
};

// One tab column of a line: the text [first, after) placed in the column [start, end).
class ZVLineSegment : public ZVListNode
{
  public:
    int32_t first = 0;
    int32_t after = 0;
    int32_t start = 0;
    int32_t end = 0;
    float width = 0;
    // 0 left, 1 centre, 2 right.
    uint8_t alignment = 0;
    // The segment's text (less a closing tab or line separator) in visual order, left to right.
    std::vector<ZVLinePiece> pieces;

    ZVLineSegment *NextSegment() const { return static_cast<ZVLineSegment *>(Next()); }
    // Where the segment's text begins inside the line.
    float TextLeft() const;
};

class ZVLine : public ZVListNode
{
  public:
    // The code units [first, after) of the paragraph.
    int32_t first = 0;
    int32_t after = 0;
    float width = 0;
    float ascent = 0;
    float descent = 0;
    float leading = 0;
    // From the paragraph's alignment, inside the width available to the line.
    int32_t offset = 0;
    // From the start of the content box: the first-line indent, or the list label's room.
    int32_t indent = 0;
    ZVLineSegment *segments = nullptr;
    uint32_t segment_count = 0;
    // The wrap width the paragraph was laid out at and the field's layout inputs then (kept on its first
    // line).
    int32_t layout_width = 0;
    uint64_t layout_inputs = 0;

    ZVLine *NextLine() const { return static_cast<ZVLine *>(Next()); }
    int32_t GetHeight(int32_t p_fixed) const;
};

// Lays the paragraph out at the field's layout width (unwrapped when it does not wrap).
void ZVParagraphLayout(ZVParagraph *p_paragraph, int32_t p_layout_width);
// A digest of what the field gives every paragraph's layout (font, alignment, indents, tabs, grids,
// wrapping, direction, the loaded font files): when it changes every paragraph is laid out again.
uint64_t ZVFieldGetLayoutInputs(const ZVField *p_field);
// Lays the paragraph out only when it needs it: its text or runs changed, or the width or the field's
// inputs differ from those of its last layout. Answers whether it was laid out.
bool ZVParagraphEnsureLayout(ZVParagraph *p_paragraph, int32_t p_layout_width, uint64_t p_inputs);
// 0 for a hidden paragraph; else the top space, every line (the fixed height when not 0) and the bottom.
int32_t ZVParagraphGetHeight(const ZVParagraph *p_paragraph, const ZVParagraph *p_head, int32_t p_fixed);
// The widest line with the indents and insets.
int32_t ZVParagraphGetWidth(const ZVParagraph *p_paragraph);
// The x of a code-unit index on a line, from the content box's left. Where two pieces of different
// directions meet at the index, the caret can stand at either: affinity 0 puts it with the piece the
// index starts, 1 with the piece that ends at the index.
float ZVLineXOfIndex(const ZVParagraph *p_paragraph, const ZVLine *p_line, int32_t p_index, uint8_t p_affinity = 0);
// Whether the index stands at two places on the line (a direction boundary): its x with either affinity
// differs.
bool ZVLineIsSplitCaret(const ZVParagraph *p_paragraph, const ZVLine *p_line, int32_t p_index);
// One character boundary left or right of the caret in the order the line shows its text: inside a piece
// the caret steps through it in its direction; at a piece's visual edge it enters the neighbouring piece
// one character in. False at the line's visual edge (nothing there to enter).
bool ZVLineMoveCaretVisual(const ZVParagraph *p_paragraph, const ZVLine *p_line, int32_t p_index,
                           uint8_t p_affinity, bool p_leftwards, int32_t &r_index, uint8_t &r_affinity);
// The index on a line at an x from the content box's left, through the runs under it (ZVBlock::IndexAtX):
// the nearest character boundary, or with p_snap_to_start the character under x. Left of a segment's text
// gives its first index, right of it its end; past the end of a line that wraps, the index before the
// break, so that it stays on the line.
int32_t ZVLineIndexAtX(const ZVParagraph *p_paragraph, const ZVLine *p_line, float p_x, bool p_snap_to_start = false,
                       bool p_for_selection = false);
// The horizontal extent of the line's text [from, to) (clipped to the line), from the content box's left:
// from the x of from to the x of to on a line of left-to-right text; where the line mixes directions the
// span of every piece of the range in visual order. An empty range gives the x of its index twice.
void ZVLineGetRangeExtent(const ZVParagraph *p_paragraph, const ZVLine *p_line, int32_t p_from, int32_t p_to,
                          float &r_left, float &r_right);
// The x from the content box's left where a line's text ends.
float ZVLineTextRight(const ZVLine *p_line);
// The code units line layout has read from paragraphs' texts since start-up: a count of its work, for the
// tests that compare it between texts of two lengths.
uint64_t ZVLineLayoutGetReadCount();
// Whether a line may break between two characters.
bool ZVTextCanBreakBetween(uint32_t p_before, uint32_t p_after);

// The field: the layout width, the fixed line height (0 when lines are not fixed), a whole layout.
int32_t ZVFieldGetLayoutWidth(const ZVField *p_field);
// The view the text scrolls in: the rectangle less border, shadow and scrollbars (0 when out of range).
int32_t ZVFieldGetViewWidth(const ZVField *p_field);
int32_t ZVFieldGetViewHeight(const ZVField *p_field);
int32_t ZVFieldGetFixedLineHeight(const ZVField *p_field);
// Under a fixed line height, each row's ascent: the height less the deepest descent of the field's lines.
// The row's dotted rule lies that far below its top and its text's baseline one pixel higher. 0 when lines
// are not fixed.
int32_t ZVFieldGetFixedLineAscent(const ZVField *p_field);
// Where the first paragraph's top-left corner lies on the card, scrolling included.
void ZVFieldGetTextOrigin(const ZVField *p_field, int32_t &r_x, int32_t &r_y);

// Installs the font cache and line layout in their seams (start-up).
void ZVTextLayoutInstallSeams();

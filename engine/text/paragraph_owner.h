// What paragraphs, runs and the text-range walkers ask of the field that owns them.
//
// The field class answers these; the measures of laid-out text go through the layout seam
// (text_layout_services.h), which without layout measures 0 and frees nothing. Every hook accepts a null
// field and answers neutrally for it.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVField;
class ZVFont;
class ZVObject;
class ZVParagraph;
typedef uint16_t ZVTextStyle;

// The field as an object (for font attributes, colours, the stack) and back; null for null or (From) an
// object that is not a field.
ZVObject *ZVFieldAsObject(ZVField *p_field);
ZVField *ZVFieldFromObject(ZVObject *p_object);

// ---- Field-level attribute values that paragraph attributes fall back to.
// 0 left, 1 center, 2 right, 3 justify.
uint32_t ZVFieldGetTextAlignValue(const ZVField *p_field);
int32_t ZVFieldGetFirstIndentValue(const ZVField *p_field);
int32_t ZVFieldGetLeftMarginValue(const ZVField *p_field);
bool ZVFieldGetHGridFlag(const ZVField *p_field);
bool ZVFieldGetVGridFlag(const ZVField *p_field);
bool ZVFieldGetDontWrapFlag(const ZVField *p_field);
bool ZVFieldGetFixedLineHeightFlag(const ZVField *p_field);
bool ZVFieldGetSharedTextFlag(const ZVField *p_field);
// -1 auto, 0 left-to-right, 1 right-to-left.
int32_t ZVFieldGetTextDirectionValue(const ZVField *p_field);
// The field's own stops / alignments (borrowed); false when it has none.
bool ZVFieldGetOwnTabStops(const ZVField *p_field, const uint16_t *&r_stops, uint16_t &r_count);
bool ZVFieldGetOwnTabAlignments(const ZVField *p_field, const int32_t *&r_alignments, uint16_t &r_count);
// The field's open font (borrowed), null while closed.
ZVFont *ZVFieldGetOpenFont(const ZVField *p_field);

// ---- Measured layout (answered by line layout; 0 until it exists).
// The whole-pixel width of a space in the field's font.
int32_t ZVFieldGetSpaceWidth(const ZVField *p_field);
// The width available to text inside the field's margins.
int32_t ZVFieldGetTextWidth(const ZVField *p_field);

// ---- Text of a card and the range-update protocol.
// The paragraph ring of a card's text (part 0: the current card or the shared text); null when none.
ZVParagraph *ZVFieldGetParagraphs(ZVField *p_field, uint32_t p_part);

// Begun before and finished after a change of paragraphs of a range: the field saves its selection state
// and, with relayout-all, lays out everything and restores it at the end; otherwise each changed paragraph
// is laid out through ZVFieldRangeUpdateLayoutParagraph. Begin answers the first paragraph of the part and
// leaves start and end as they are (they stay relative to it).
struct ZVFieldRangeUpdate
{
    ZVField *field = nullptr;
    uint32_t part = 0;
    bool relayout_all = false;
    // Set when a paragraph's line count changed (the whole field redraws at the end).
    bool redraw_all = false;
    // For the field's own bookkeeping between begin and end.
    int32_t saved[4] = {0, 0, 0, 0};
};
ZVParagraph *ZVFieldBeginRangeUpdate(ZVField *p_field, bool p_relayout_all, uint32_t p_part,
                                     ZVFieldRangeUpdate &r_update);
void ZVFieldRangeUpdateLayoutParagraph(ZVFieldRangeUpdate &x_update, ZVParagraph *p_paragraph);
void ZVFieldEndRangeUpdate(ZVFieldRangeUpdate &x_update);
// Asks for a redraw of the field's whole rectangle when it is open.
void ZVFieldRedrawAll(ZVField *p_field);

// ---- Line layout's storage.
class ZVLine;
class ZVLineSegment;
// Frees a paragraph's lines and tab segments (line layout owns their shape); the stand-in frees nothing,
// as nothing makes lines until layout exists.
void ZVParagraphDeleteLayout(ZVLine *p_lines, ZVLineSegment *p_segments);

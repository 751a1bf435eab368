// The paragraph attribute setters that text-range properties, styled-text arrays and importers share, so
// that a paragraph built from any source obeys the same rules; and the two pixel colour conversions.
//
// Optional values come as a pointer: null removes the attribute. Numbers are clamped to their field's range
// (importers call these directly; the properties refuse out-of-range values before they get here). Records
// left without attributes are freed by the caller (ZVParagraph::CompactAttributes).
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "foundation/value.h"

class ZVParagraph;
class ZVExecContext;
struct ZVInterfaceNamedColor;

// The Interface.TextAlign number (0, 512, 1024, 1536).
bool ZVParagraphSetTextAlignProperty(ZVParagraph *p_paragraph, const int32_t *p_align);
bool ZVParagraphSetListStyleProperty(ZVParagraph *p_paragraph, int32_t p_style);
// 1 to 16; anything else sets the context's error status and changes nothing. Null changes nothing.
bool ZVParagraphSetListDepthProperty(ZVExecContext &x_context, ZVParagraph *p_paragraph, const uint32_t *p_depth);
bool ZVParagraphSetListIndentProperty(ZVParagraph *p_paragraph, const int32_t *p_indent);
bool ZVParagraphSetListIndexProperty(ZVParagraph *p_paragraph, const uint32_t *p_index);
bool ZVParagraphSetFirstIndentProperty(ZVParagraph *p_paragraph, const int32_t *p_indent);
// leftIndent, rightIndent, spaceAbove, spaceBelow, borderWidth and padding, by presence bit.
bool ZVParagraphSetNumberProperty(ZVParagraph *p_paragraph, uint32_t p_bit, const int32_t *p_value);
// Script values made into stops (relative for tabWidths); no stops removes the attribute.
bool ZVParagraphSetTabStopsProperty(ZVExecContext &x_context, ZVParagraph *p_paragraph, const int32_t *p_values,
                                    uint32_t p_count, bool p_relative);
// An empty list is kept as an own list of no alignments.
bool ZVParagraphSetTabAlignProperty(ZVParagraph *p_paragraph, const int32_t *p_alignments, uint32_t p_count);
// backgroundColor or borderColor; an empty name removes.
bool ZVParagraphSetColorProperty(ZVParagraph *p_paragraph, uint32_t p_bit, const ZVInterfaceNamedColor &p_color);
// hGrid, vGrid or dontWrap by presence bit; null removes.
bool ZVParagraphSetSwitchProperty(ZVParagraph *p_paragraph, uint32_t p_bit, const bool *p_value);
// false removes.
bool ZVParagraphSetHiddenProperty(ZVParagraph *p_paragraph, bool p_hidden);
// Any string (the empty one included) is kept; null removes.
bool ZVParagraphSetMetadataProperty(ZVParagraph *p_paragraph, ZVStringRef p_metadata);

// Byte orders: 0 0xAARRGGBB, 1 0xAABBGGRR, 2 0xRRGGBBAA, 3 0xBBGGRRAA; any other gives four zero bytes.
void ZVColorUnpackPixel(uint32_t p_order, uint32_t p_pixel, uint8_t &r_red, uint8_t &r_green, uint8_t &r_blue,
                        uint8_t &r_alpha);
// Each byte times 257.
void ZVColorSetPixel(ZVColor &r_color, uint32_t p_pixel, uint32_t p_order);

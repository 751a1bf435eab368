// What every control's drawing shares: the layer a control draws in (its ink; isolated drawing opens
// none), its border and focus border, an arrow box, and labels of one or more lines in the control's font.
#pragma once

#include <cstdint>

#include "engine/drawing/context.h"
#include "engine/objects/geometry.h"
#include "foundation/value.h"

class ZVControl;

// Opens the control's layer unless isolated (each begin takes one ZVControlDrawEnd with the same flag).
void ZVControlDrawBegin(ZVControl *p_control, ZVContext *p_context, bool p_isolated);
void ZVControlDrawEnd(ZVControl *p_control, ZVContext *p_context, bool p_isolated);
// showBorder: a 3D border (raised, or lowered with p_lowered) for threeD, else a plain one, of the border
// width.
void ZVControlDrawFrame(ZVControl *p_control, ZVContext *p_context, const ZVRectangle &p_rect, bool p_lowered);
// The focus border of a focused control that shows one: a ring of width 2 in the focus colour just
// outside the rectangle (one pixel closer under the Macintosh look, none under Windows 95).
void ZVControlDrawFocusBorder(ZVControl *p_control, ZVContext *p_context, const ZVRectangle &p_rect);
// A square with a triangle pointing up (0), down (1), left (2) or right (3); the triangle's height is
// a third of the box's side (at least 2 pixels), its base twice that less one. Under Motif the box is
// not drawn: a bevelled triangle fills it.
void ZVControlDrawArrowBox(ZVControl *p_control, ZVContext *p_context, const ZVRectangle &p_box, uint32_t p_direction,
                           bool p_pressed, bool p_disabled);
// A layer of half opacity, for what Motif draws of a disabled control; each begin takes one end.
void ZVControlBeginFaded(ZVContext *p_context);
void ZVControlEndFaded(ZVContext *p_context);
// The text's lines (cut at returns) in the control's font and the colour of the index given, the fore
// colour (0) unless said (when disabled: grey, embossed under Windows 95, faded under Motif):
// centred vertically as a block, each line aligned in the rectangle (0 left, 1 centre, 2 right). The text
// is clipped to the control's rectangle (or to the clip given), not to the label's area: a descender or a
// last letter past the margins still shows.
void ZVControlDrawLabel(ZVControl *p_control, ZVContext *p_context, const ZVRectangle &p_rect, ZVStringRef p_text,
                        uint32_t p_align, bool p_disabled, uint32_t p_color = 0,
                        const ZVRectangle *p_clip = nullptr);

// The eight handle squares of the size around the rectangle: top-left, top, top-right, left, right,
// bottom-left, bottom, bottom-right.
void ZVControlComputeHandleRects(const ZVRectangle &p_rect, uint16_t p_size, ZVRectangle r_handles[8]);
// A selected control's marquee and round handles (hatched while lockLocation holds it); a group's
// children first, a graphic's edit tool handles after.
void ZVControlDrawSelection(ZVControl *p_control, ZVContext *p_context, const ZVRectangle &p_dirty);

// An object's appearance: its effective colours and patterns (its own, else inherited up the owner chain,
// else the theme's or the screen's), its font (own attributes, the owners', the theme's), the drawing
// services that controls share (shadows, borders, the marquee, text), the alignment of rectangles, the
// snapshot of an object into a bitmap and the intersect test of two objects.
//
// The own colours and patterns, the inherited font attributes and the effective text height are kept by
// the common properties (object_properties.h); this file builds the rest on them. Drawing, fonts and the
// theme are reached through their seams (drawing_services.h, font_services.h, theme_services.h): until their
// owners install them nothing is drawn, and the algorithms here (which shapes, in which colours) are what
// the context is given.
#pragma once

#include <cstdint>

#include "engine/objects/drawing_services.h"
#include "engine/objects/font_services.h"
#include "engine/objects/geometry.h"
#include "engine/objects/object.h"
#include "engine/script/property_type.h"
#include "engine/objects/theme_services.h"
#include "foundation/value.h"

class ZVContext;
class ZVImageBitmap;
typedef uint16_t ZVTextStyle;

// Execution error: a pattern that is not a number.
constexpr uint32_t kZVExecErrorBadPattern = 359;

// The derived colour indices: texts and marks drawn on the eight base colours.
constexpr uint32_t kZVObjectColorIndexCount = 8;
constexpr uint32_t kZVObjectDerivedColorLast = 14;

// The printer flag of a font's flags word.
constexpr uint16_t kZVFontFlagPrinter = 0x20;

// ---- Colours and patterns.

// A derived index (8-14) as the base entry it reads and whether the theme's dimmed variant is asked for;
// base indices map to themselves.
uint32_t ZVObjectMapColorIndex(uint32_t p_index, bool &r_dimmed);

// The effective colour (true) or pattern (false) of an index, with the pattern's origin: see the comment of
// the definition for the order in which owners, the theme and the screen are asked.
bool ZVObjectGetColorForIndex(ZVObject *p_object, uint32_t p_index, bool p_use_theme, ZVColor &r_color,
                              ZVObjectPattern &r_pattern, ZVPoint &r_origin);
// The effective colour of an index from the object or its owners up to (not including) the dispatcher, as
// 0xFFRRGGBB; when nobody has one: the screen's background for 1, the hilite colour for 2, the selection
// colour for 7, black otherwise.
uint32_t ZVObjectGetEffectiveColorPixel(ZVObject *p_object, uint32_t p_index);

// Whether the object has its own colour or pattern of an index (0-7) and its position in the array.
bool ZVObjectGetColorSlot(const ZVObject *p_object, uint32_t p_index, uint32_t &r_position);
bool ZVObjectGetPatternSlot(const ZVObject *p_object, uint32_t p_index, uint32_t &r_position);
// Insert an empty entry at its position (setting the mask bit) or remove one (releasing its name or
// pattern, clearing the bit). Adding answers the position; false when memory runs out, nothing changed.
bool ZVObjectAddColorSlot(ZVObject *p_object, uint32_t p_index, uint32_t &r_position);
void ZVObjectRemoveColorSlot(ZVObject *p_object, uint32_t p_index, uint32_t p_position);
bool ZVObjectAddPatternSlot(ZVObject *p_object, uint32_t p_index, uint32_t &r_position);
void ZVObjectRemovePatternSlot(ZVObject *p_object, uint32_t p_index, uint32_t p_position);

// The pattern of an index from a text: empty removes the own pattern; otherwise an unsigned integer (else
// error 359 with the text as hint, false). A pattern replaces an own colour of the index.
bool ZVObjectSetPattern(ZVObject *p_object, uint32_t p_index, ZVStringRef p_text);
// Lines 1-8 of the text set patterns 0-7 (a missing line is empty); false at the first failure.
bool ZVObjectSetPatterns(ZVObject *p_object, ZVStringRef p_text);

// ---- Fonts.

// One effective attribute each (the name borrowed).
ZVNameRef ZVObjectGetEffectiveTextFont(ZVObject *p_object);
uint16_t ZVObjectGetEffectiveTextSize(ZVObject *p_object);
ZVTextStyle ZVObjectGetEffectiveTextStyle(ZVObject *p_object);
// All three own attributes; an empty name, a size of 0 or a style of 0 clears its bit.
bool ZVObjectSetFontAttributes(ZVObject *p_object, ZVNameRef p_name, uint16_t p_size, ZVTextStyle p_style);
// The attributes of the stack's logical font table entry, keeping only those whose font-flag bit is set;
// the Unicode font bit is set when the entry says so.
bool ZVObjectSetFontFromTableIndex(ZVObject *p_object, uint16_t p_index);
// Finds or adds the effective font (with the object's Unicode-text bit) in the logical font table.
bool ZVObjectGetFontTableIndex(ZVObject *p_object, uint16_t &r_index);

// The object's font: an object with a font keeps it unless an owner up the chain lacks one; images make
// none; own attributes, a theme or a themed control type make a font of the attributes; otherwise the
// owner's font is shared. The result is retained for the object (r_font is also the object's field).
bool ZVObjectComputeFont(ZVObject *p_object, ZVFont *&r_font);
void ZVObjectReleaseFont(ZVObject *p_object);
// The object's font, retained (computed first when missing); null when it has none.
ZVFont *ZVObjectGetFont(ZVObject *p_object);
// An object with own font settings recomputes its font; one that shares takes the parent's font. True when
// the font changed (or p_force).
bool ZVObjectRecomputeFonts(ZVObject *p_object, ZVFont *p_parent_font, bool p_force);

// {x 0, y -ascent, width, ascent + descent} of the text in the effective font; a closed object without a
// font computes one for the call.
ZVRectangle ZVObjectMeasureText(ZVObject *p_object, ZVStringRef p_text);
void ZVObjectDrawText(ZVObject *p_object, ZVContext *p_context, int32_t p_x, int32_t p_y, ZVStringRef p_text,
                      ZVFont *p_font);

// ---- Drawing services.

// Sets the context's fill to the effective colour or pattern of an index; p_lowered draws the back colour
// and index 14 in the hilite entry and exchanges top and bottom.
void ZVObjectSetForeground(ZVObject *p_object, ZVContext *p_context, uint32_t p_index, bool p_lowered);
void ZVObjectDrawShadow(ZVObject *p_object, ZVContext *p_context, const ZVRectangle &p_rect, int32_t p_offset);
// Kinds 0 and 1 raised, 2 and 3 lowered.
void ZVObjectDraw3DBorder(ZVObject *p_object, ZVContext *p_context, const ZVRectangle &p_rect, uint32_t p_kind,
                          uint32_t p_width);
void ZVObjectDrawBorder(ZVObject *p_object, ZVContext *p_context, const ZVRectangle &p_rect, uint32_t p_width);
void ZVObjectDrawMarquee(ZVObject *p_object, ZVContext *p_context, const ZVRectangle &p_rect);

// Moves the object's rectangle relative to another: horizontal 1 outside left, 2 left, 3 centre, 4 right,
// 5 outside right; vertical 6 above, 7 top, 8 middle, 9 bottom, 10 below; other values leave that
// coordinate.
void ZVObjectAlignRect(ZVObject *p_object, const ZVRectangle &p_other, uint32_t p_horizontal,
                       uint32_t p_vertical);

// ---- Rectangles between the 16-bit and the float forms.

struct ZVFloatRectangle
{
    float x;
    float y;
    float width;
    float height;
};

ZVFloatRectangle ZVU_rect_to_float_rect(const ZVRectangle &p_rect);
// Integer bounds (floor of the origin, ceiling of the far edges), the position clamped to -32768..32767 and
// the size to 0..65535.
ZVRectangle ZVU_float_rect_to_rect(const ZVFloatRectangle &p_rect);
// Integer bounds of a float rectangle (floor of the origin, ceiling of the far edges) in 32 bits, the width
// and height clamped to the largest signed 32-bit value.
ZVRectangle32 ZVU_float_rect_integer_bounds(const ZVFloatRectangle &p_rect);
// The largest 16-bit rectangle inside: ceiling of the origin, floor of the far edges.
ZVRectangle ZVU_float_rect_to_rect_inner(const ZVFloatRectangle &p_rect);
// The bounds of a rectangle's four corners mapped through the affine matrix [a c tx; b d ty], given as
// {a, b, c, d, tx, ty}.
ZVFloatRectangle ZVU_transform_rect_bounds(const float p_matrix[6], float p_x, float p_y, float p_width,
                                           float p_height);

// ---- Snapshots and intersection.

// The area a snapshot covers: a card's rectangle, other objects' grown by the focus border (and with
// effects by their bitmap effects), intersected with the region when one is given. False for a stack and
// for an empty area.
bool ZVObjectGetSnapshotArea(ZVObject *p_object, const ZVRectangle *p_region, bool p_with_effects,
                             ZVRectangle &r_area);
// The object drawn into a new bitmap (null for a stack, an empty area or no memory). A closed object is
// opened for the call with its closed owners, and one without an owner is put on the default stack's
// current card meanwhile; both are undone afterwards.
ZVImageBitmap *ZVObjectSnapshot(ZVObject *p_object, const ZVRectangle *p_region, const ZVPoint *p_size,
                                double p_scale, bool p_with_effects);
// Whether the two objects overlap; threshold 0 compares rectangles only, 1-255 the alpha of what they
// draw, 256 and above never intersect.
bool ZVObjectIntersects(ZVObject *p_object, ZVObject *p_other, uint32_t p_threshold);

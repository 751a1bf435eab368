// The drawing service: what the graphics layer offers the engine's objects (filling and stroking a drawing
// context, text on it, the bitmap of a snapshot, pixel intersection, bitmap effects, device coordinates).
// Until the graphics layer installs its table, nothing is drawn and the algorithms that choose what to draw
// run against a context that keeps nothing.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVContext;
class ZVFont;
class ZVImageBitmap;
class ZVObject;
struct ZVObjectPattern;
struct ZVObjectShape;

struct ZVDrawingServices
{
    uint32_t (*get_depth)(ZVContext *p_context);
    void (*set_foreground_color)(ZVContext *p_context, const ZVColor &p_color);
    void (*set_fill_pattern)(ZVContext *p_context, const ZVObjectPattern &p_pattern, ZVPoint p_origin);
    void (*fill_rect)(ZVContext *p_context, const ZVRectangle &p_rect);
    void (*fill_polygon)(ZVContext *p_context, const ZVPoint *p_points, uint32_t p_count);
    // Strokes the rectangle with the line width; the dashes (lengths, with the phase) apply until cleared.
    void (*stroke_rect)(ZVContext *p_context, const ZVRectangle &p_rect, uint32_t p_line_width);
    void (*set_dashes)(ZVContext *p_context, uint32_t p_phase, const uint8_t *p_dashes, uint32_t p_count);
    void (*save_line_settings)(ZVContext *p_context);
    void (*restore_line_settings)(ZVContext *p_context);
    void (*draw_text)(ZVContext *p_context, int32_t p_x, int32_t p_y, ZVStringRef p_text, ZVFont *p_font,
                      bool p_right_to_left);
    // The bitmap of a snapshot of the object over the area; null when none can be made.
    ZVImageBitmap *(*render_snapshot)(ZVObject *p_object, const ZVRectangle &p_area, uint32_t p_width,
                                      uint32_t p_height, bool p_with_effects);
    // Whether the shapes of the two objects share a pixel over the area (device coordinates) whose alpha
    // reaches the threshold.
    bool (*shapes_intersect)(ZVObject *p_object, const ZVObjectShape &p_shape, ZVObject *p_other,
                             const ZVObjectShape &p_other_shape, const ZVRectangle &p_area, uint32_t p_threshold);
    // The rectangle grown by the object's bitmap effects (drop shadows, glows).
    ZVRectangle (*bitmap_effects_grow_rect)(ZVObject *p_object, const ZVRectangle &p_rect);
    // The object's rectangle in its stack's device coordinates.
    ZVRectangle (*get_device_rect)(ZVObject *p_object);
};

extern ZVSeam<ZVDrawingServices> g_zv_drawing_services;

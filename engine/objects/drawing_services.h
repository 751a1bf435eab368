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
class ZVCard;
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
    // Starts the graphics library.
    void (*initialize)();
    // The library drawing context's state stack and transform (a, b, c, d, tx, ty).
    void (*gcontext_save)(void *p_gcontext);
    void (*gcontext_restore)(void *p_gcontext);
    void (*gcontext_concat_transform)(void *p_gcontext, const float p_transform[6]);
    // The engine drawing context over a library context, for one drawing pass; null when none can be made.
    ZVContext *(*context_create)(void *p_gcontext);
    void (*context_destroy)(ZVContext *p_context);
    // Puts an engine drawing context in the state a control's sprite draws in: origin at (dx, dy), clipped
    // to the rectangle (in the moved coordinates), ink srcCopy, opacity 255.
    void (*context_begin_sprite)(ZVContext *p_context, int32_t p_dx, int32_t p_dy, const ZVRectangle &p_clip);
    // The card's own drawing in its tile-cache layers (stack coordinates): the background (the card's fill
    // and its background objects, over a cleared area) and the foreground (selection handles and overlays).
    void (*card_draw_background)(ZVCard *p_card, ZVContext *p_context, const ZVRectangle &p_dirty);
    void (*card_draw_foreground)(ZVCard *p_card, ZVContext *p_context, const ZVRectangle &p_dirty);
    // Whether the control's bitmap effects leave its layer opaque.
    bool (*bitmap_effects_allow_opaque)(ZVObject *p_control);
};

extern ZVSeam<ZVDrawingServices> g_zv_drawing_services;

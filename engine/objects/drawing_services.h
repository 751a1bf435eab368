// The graphics library's drawing contexts and what is drawn through them. Until it lands nothing starts, no
// engine drawing context can be made, so the card draws nothing in its layers, and no effect lets a
// control's layer be opaque.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "engine/objects/seam.h"

class ZVObject;
class ZVContext;
class ZVCard;

struct ZVDrawingServices
{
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

// The paint tools of images: editing, the selection and the magnifier. Until they land no image is being
// edited, holds a selection or is magnified, so there is nothing to end or drop and no magnifier takes the
// mouse or draws.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "engine/objects/seam.h"

class ZVObject;
class ZVContext;

struct ZVPaintServices
{
    // Ends the image's paint editing; drops its selection.
    void (*end_editing)(ZVObject *p_image);
    void (*drop_selection)(ZVObject *p_image);
    // The magnifier's mouse: true when the magnified image took the event.
    bool (*magnify_mouse_move)(ZVObject *p_image, int32_t p_x, int32_t p_y);
    bool (*magnify_mouse_down)(ZVObject *p_image, uint32_t p_button);
    bool (*magnify_mouse_up)(ZVObject *p_image, uint32_t p_button);
    bool (*magnify_double_down)(ZVObject *p_image, uint32_t p_button);
    bool (*magnify_double_up)(ZVObject *p_image, uint32_t p_button);
    // Draws the magnified image into the magnifier.
    void (*magnify_draw)(ZVObject *p_image, ZVContext *p_context, const ZVRectangle &p_dirty);
    // Turns the image's magnify mode off.
    void (*end_magnify)(ZVObject *p_image);
};

extern ZVSeam<ZVPaintServices> g_zv_paint_services;

// Drawing a card's layers into the tile cache: the callback that renders one layer's tile and the device
// to stack rectangle conversion it uses.
#pragma once

#include "engine/objects/geometry.h"
#include "engine/objects/redraw.h"

// A layer's draw callback for the cache: on the library context p_gcontext, saved and restored around it,
// under the object's stack device transform (its scale only for sprites, whose tiles have their own
// origin), p_draw is called with an engine drawing context and p_rect (device) taken back to stack
// coordinates. False when no drawing context can be made.
bool ZVRedrawRenderLayer(ZVRedrawLayerDraw p_draw, ZVObject *p_object, void *p_gcontext,
                         const ZVRectangle32 &p_rect, bool p_sprite);
// A device rectangle taken back through a content-to-view transform (a, b, c, d, tx, ty), rounded out and
// clamped to 16 bits; the empty rectangle when the transform cannot be inverted.
ZVRectangle ZVRedrawDeviceRectToStackRect(const float p_transform[6], const ZVRectangle32 &p_rect);

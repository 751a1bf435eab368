// What a stack's window shows of an area: the frame of a visual effect while one plays, else the card
// through the stack's tile cache when it has one (only the tiles that changed are drawn again, then
// composited), else the card drawn directly; the rows of the window's menu bar show the menubar group on the
// bar's own background. Private to desktop/.
#pragma once

#include "engine/objects/geometry.h"

class ZVImageBitmap;
class ZVStack;

// The area's pixels (stack coordinates), premultiplied, as a bitmap the caller owns; null when there is
// nothing to show. A window of a device scale above 1 gets the card drawn at that scale (p_scale device
// pixels a side for each of the area's), directly or in the cache's tiles; the effect frames at 1.
// r_cached tells whether the tile cache gave them.
ZVImageBitmap *ZVDesktopPaintStackArea(ZVStack *p_stack, const ZVRectangle &p_area, uint32_t p_scale,
                                       bool &r_cached);

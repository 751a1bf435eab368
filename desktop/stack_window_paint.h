// What a stack's window shows of an area: the frame of a visual effect while one plays, else the card
// through the stack's tile cache when it has one (only the tiles that changed are drawn again, then
// composited), else the card drawn directly. Private to desktop/.
#pragma once

#include "engine/objects/geometry.h"

class ZVImageBitmap;
class ZVStack;

// The area's pixels (stack coordinates), premultiplied, as a bitmap the caller owns; null when there is
// nothing to show. r_cached tells whether the tile cache gave them.
ZVImageBitmap *ZVDesktopPaintStackArea(ZVStack *p_stack, const ZVRectangle &p_area, bool &r_cached);

// Cards and controls seen: the drawing services over the engine drawing context (what the objects call to
// fill, stroke and write text), a card drawn with its background and its controls in layer order, and the
// snapshot of a card or a control rendered into an off-screen bitmap.
#pragma once

#include <cstdint>

#include "engine/drawing/context.h"
#include "engine/objects/geometry.h"

class ZVCard;
class ZVObject;
class ZVFont;
class ZVImageBitmap;

// Installs the drawing table.
void ZVCardDrawingInstallSeams();

// The card's background (its back colour or pattern over the dirty area), then each visible control whose
// rectangle meets the dirty area, bottom layer first.
void ZVCardDrawWhole(ZVCard *p_card, ZVContext *p_context, const ZVRectangle &p_dirty);

// The object (a card, or a control on its card) over the area, scaled to the pixel size; straight ARGB
// pixels. Null when the object is neither or the bitmap cannot be made.
ZVImageBitmap *ZVCardRenderSnapshot(ZVObject *p_object, const ZVRectangle &p_area, uint32_t p_width,
                                    uint32_t p_height, bool p_with_effects);

// What text in the engine font is drawn in.
ZVContextFont ZVContextFontFromFont(ZVFont *p_font);

// The backdrop on this host: one window of the desktop type (kept below every other window by the window
// manager, without frame or taskbar entry) over the first display's work area, filled with the backdrop's
// colour or tiled with its pattern from the top-left; a press and a release on it send "mouseDownInBackdrop" and "mouseUpInBackdrop" to the current
// card of the default stack. Private to desktop/.
#pragma once

#include "engine/objects/geometry.h"

class ZVImageBitmap;

// Shows the backdrop over the rectangle in the colour, or tiled with the pattern (one tile, premultiplied,
// copied) when there is one (made on first use, filled again after); or hides it.
void ZVDesktopSetBackdrop(bool p_shown, const ZVColor &p_color, const ZVImageBitmap *p_pattern,
                          const ZVRectangle &p_rect);
// A backdrop that is shown covers the rectangle now (the displays' geometry changed).
void ZVDesktopPlaceBackdrop(const ZVRectangle &p_rect);
// Destroys the backdrop window, if any.
void ZVDesktopDestroyBackdrop();

// A control's bitmap effects as the graphics library composites them, and the area they reach.
#pragma once

#include "engine/objects/geometry.h"
#include "graphics/layer_effects.h"

class ZVControl;

// False when the control has no effects (or its block does not decode).
bool ZVControlGetLayerEffects(const ZVControl *p_control, ZVGLayerEffects &r_effects);
// The rectangle grown by what the drop shadow and the outer glow reach beyond it.
ZVRectangle ZVControlGrowRectForEffects(const ZVControl *p_control, const ZVRectangle &p_rect);

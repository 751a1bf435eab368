// The layer effects record.
#include "graphics/layer_effects.h"

// Value-initialises the nested structs, so blend modes, sizes and offsets start at zero and no
// effect draws until flagged.
ZVGLayerEffects::ZVGLayerEffects()
    : color_overlay(), inner_glow(), inner_shadow(), outer_glow(), drop_shadow(), has_color_overlay(false),
      has_inner_glow(false), has_inner_shadow(false), has_outer_glow(false), has_drop_shadow(false),
      effects_only(false)
{
    inner_glow.color = 9;
    outer_glow.color = 9;
}

// The effects applied to one layer when it is composited: colour overlay, inner glow, inner shadow, outer
// glow and drop shadow. An effect's fields mean something only while its present flag is set. Colours are
// 0xAARRGGBB; sizes and offsets are in user-space units, spreads fractions 0..1.
#pragma once

#include <cstdint>

#include "graphics/paint.h"

struct ZVGLayerEffects
{
    struct
    {
        uint32_t color;
        ZVGBlendMode blend_mode;
    } color_overlay;
    struct
    {
        uint32_t color;
        ZVGBlendMode blend_mode;
        float size, spread;
        bool from_edge;
    } inner_glow;
    struct
    {
        uint32_t color;
        ZVGBlendMode blend_mode;
        float size, spread, x_offset, y_offset;
        bool knockout;
    } inner_shadow;
    struct
    {
        uint32_t color;
        ZVGBlendMode blend_mode;
        float size, spread;
        bool from_edge;
    } outer_glow;
    struct
    {
        uint32_t color;
        ZVGBlendMode blend_mode;
        float size, spread, x_offset, y_offset;
        bool knockout;
    } drop_shadow;
    bool has_color_overlay, has_inner_glow, has_inner_shadow, has_outer_glow, has_drop_shadow;
    // Composite only the effects, without the layer's own pixels.
    bool effects_only;

    // Every field zero except the two glow colours, which start as 9: a producer sets all of an effect's
    // fields with its present flag.
    ZVGLayerEffects();
};

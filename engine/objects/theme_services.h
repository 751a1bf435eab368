// The native look of controls. This host has no native theme: nothing is loaded and the theme has no
// colour and no font for any control part, so the engine's own defaults apply.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "engine/objects/seam.h"
#include "foundation/value.h"

struct ZVThemeServices
{
    // Loads the native theme; false (look and feel 0) when there is none.
    bool (*load_native)(uint32_t &r_look_and_feel);
    // The theme's colour of a control part in a state; false when the theme has none.
    bool (*get_control_color)(uint32_t p_type, uint32_t p_part, uint32_t p_state, uint32_t p_attribute,
                              ZVColor &r_color);
    // The theme's font for a control part in a state: its name (the theme's own, not retained) and size;
    // false when the theme has none.
    bool (*get_control_font)(uint32_t p_type, uint32_t p_part, uint32_t p_state, ZVNameRef &r_name, uint16_t &r_size);
};

extern ZVSeam<ZVThemeServices> g_zv_theme_services;

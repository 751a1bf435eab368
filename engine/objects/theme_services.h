// The theme service: the screen's standard colours and the native theme's colours and fonts for controls.
// Without a theme the standard colours are a light grey desktop's and the theme has nothing of its own.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "foundation/value.h"
#include "engine/objects/seam.h"

class ZVContext;
class ZVFont;
class ZVObject;
struct ZVThemeWidget;

// The screen's standard colours.
enum ZVScreenColor : uint32_t
{
    kZVScreenColorBlack = 0,
    kZVScreenColorWhite = 1,
    kZVScreenColorGrey = 2,
    kZVScreenColorBackground = 3,
    kZVScreenColorDisabledText = 4,
    kZVScreenColorSelection = 5,
    kZVScreenColorFocus = 6,
    kZVScreenColorButtonHilite = 7,
};

struct ZVThemeServices
{
    void (*get_screen_color)(ZVScreenColor p_which, ZVColor &r_color);
    // The native theme's colour of a top-level attribute (239-246), dimmed or not; false when it has none.
    bool (*get_index_color)(uint32_t p_attribute, bool p_dimmed, ZVColor &r_color);
    // The theme's background for the object's control type, part and state; false when it has none.
    bool (*get_object_background)(ZVObject *p_object, ZVColor &r_color);
    // The theme's font for the object's control type, part and state, shared (retained); false when none.
    bool (*get_object_font)(ZVObject *p_object, ZVFont *&r_font);
    // Loads the native theme; false (look and feel 0) when there is none.
    bool (*load_native)(uint32_t &r_look_and_feel);
    // The theme's colour of a control part in a state; false when the theme has none.
    bool (*get_control_color)(uint32_t p_type, uint32_t p_part, uint32_t p_state, uint32_t p_attribute,
                              ZVColor &r_color);
    // The theme's font for a control part in a state: its name (the theme's own, not retained) and size;
    // false when the theme has none.
    bool (*get_control_font)(uint32_t p_type, uint32_t p_part, uint32_t p_state, ZVNameRef &r_name, uint16_t &r_size);
    // Opens the host's native theme for the look that draws through it ("Appearance Manager"); false
    // when there is none (no display, no toolkit), and the look stays as it was.
    bool (*open_native)();
    // Draws the widget over the rectangle as the native theme draws it; false when the theme does not
    // draw it, and the control draws itself.
    bool (*draw_widget)(ZVContext *p_context, const ZVThemeWidget &p_widget, const ZVRectangle &p_rect);
    // Sets the context's colour for the text of a tooltip whose background the theme drew; false when it
    // has none.
    bool (*prepare_tooltip_text)(ZVContext *p_context);
    // The colour the theme gives the text over a widget it drew (a menu item's label on its highlight);
    // false when it has none.
    bool (*get_widget_text_color)(const ZVThemeWidget &p_widget, ZVColor &r_color);
};

extern ZVSeam<ZVThemeServices> g_zv_theme_services;

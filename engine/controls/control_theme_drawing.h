// Controls under the native look ("Appearance Manager"): the host's theme draws their widgets (push
// buttons, check boxes, radio buttons, fields, tabs, scroll bars), the control its labels and text over
// them. Without a theme, or for a widget it does not draw, the control draws itself in the engine's look.
#pragma once

#include <cstdint>

#include "engine/drawing/context.h"
#include "engine/objects/theme_widget.h"

class ZVControl;

constexpr uint32_t kZVLookAndFeelNative = 1;

// True when the look is the native one and its theme drew the widget over the rectangle.
bool ZVControlDrawThemed(ZVContext *p_context, const ZVThemeWidget &p_widget, const ZVRectangle &p_rect);
// The state bits every control gives its widgets: disabled and focused.
uint32_t ZVControlThemeState(const ZVControl *p_control);

// Controls under the native look ("Appearance Manager"): the host's theme draws their widgets (push
// buttons, check boxes, radio buttons, fields, tabs, scroll bars and spinners, menus and their items),
// the control its labels and text over them. Without a theme, or for a widget it does not draw, the control draws itself in the engine's look.
#pragma once

#include <cstdint>

#include "engine/drawing/context.h"
#include "engine/objects/theme_widget.h"

class ZVControl;
class ZVObject;

constexpr uint32_t kZVLookAndFeelNative = 1;

// True when the look is the native one and its theme drew the widget over the rectangle.
bool ZVControlDrawThemed(ZVContext *p_context, const ZVThemeWidget &p_widget, const ZVRectangle &p_rect);
// The state bits every control gives its widgets: disabled and focused.
uint32_t ZVControlThemeState(const ZVControl *p_control);
// Whether the object is the group its stack names as its menubar (the theme's menu bar).
bool ZVControlIsMenubarGroup(ZVObject *p_object);
// Whether the control lies in a menu's window whose menu the theme draws (a combo box's list): its rows
// are then the theme's items, with their highlight and text colour.
bool ZVControlIsInThemedMenu(ZVObject *p_control);
// The theme's face of a menu's item (highlighted when asked) over the rectangle; false when it has none.
bool ZVControlDrawThemedMenuItem(ZVContext *p_context, const ZVRectangle &p_rect, bool p_highlighted);
// The theme's colour of the text on a highlighted menu item; false when it has none.
bool ZVControlThemedMenuItemTextColor(ZVColor &r_color);

// While one lives, the labels a control draws take the colour the theme gives the text over the widget
// (a menu item's label on the theme's highlight); when the theme gives none they keep their own.
class ZVThemedLabelColor
{
  public:
    explicit ZVThemedLabelColor(const ZVThemeWidget &p_widget);
    ~ZVThemedLabelColor();
    ZVThemedLabelColor(const ZVThemedLabelColor &) = delete;
    ZVThemedLabelColor &operator=(const ZVThemedLabelColor &) = delete;

  private:
    ZVColor m_color{};
    const ZVColor *m_previous = nullptr;
    bool m_set = false;
};
// The colour of the innermost live ZVThemedLabelColor that has one, or null.
const ZVColor *ZVControlThemedLabelColor();

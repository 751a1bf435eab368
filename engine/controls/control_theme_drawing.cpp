/*
 * Asks the host's theme to draw widgets and to supply text colours, but only under the native
 * look; otherwise the answer is false and the caller draws for itself. Menu items build on the
 * same two theme calls. The label colour travels through one file-wide pointer, which a scoped
 * object sets and puts back.
 */
#include "engine/controls/control_theme_drawing.h"

#include "engine/controls/control.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/theme_services.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/name.h"

namespace
{

// Points into a live ZVThemedLabelColor, or is null.
const ZVColor *s_label_color = nullptr;

} // namespace

// An empty rectangle returns false without asking the theme.
bool ZVControlDrawThemed(ZVContext *p_context, const ZVThemeWidget &p_widget, const ZVRectangle &p_rect)
{
    return g_engine.look_and_feel == kZVLookAndFeelNative && p_rect.width > 0 && p_rect.height > 0 &&
           g_zv_theme_services->draw_widget(p_context, p_widget, p_rect);
}

uint32_t ZVControlThemeState(const ZVControl *p_control)
{
    uint32_t t_state = 0;
    if (p_control->GetFlag(kZVObjectFlagDisabled))
        t_state |= kZVThemeStateDisabled;
    if (p_control->GetState(kZVControlStateFocused))
        t_state |= kZVThemeStateFocused;
    return t_state;
}

bool ZVControlIsMenubarGroup(ZVObject *p_object)
{
    if (p_object == nullptr || p_object->GetType() != kZVChunkTypeGroup)
        return false;
    ZVStack *t_stack = ZVStackFromObject(p_object->GetStack().Get());
    ZVNameRef t_bar = t_stack != nullptr ? t_stack->GetMenubar() : nullptr;
    if (t_bar == nullptr || ZVNameIsEmpty(t_bar) || p_object->GetName() == nullptr ||
        !ZVNameIsEqualToCaseless(p_object->GetName(), t_bar))
        return false;
    // Names need not be unique: of several groups so named, only the one the stack's lookup finds
    // counts.
    return ZVStackFindObjectByName(t_stack, kZVChunkTypeGroup, t_bar) == p_object;
}

bool ZVControlIsInThemedMenu(ZVObject *p_control)
{
    if (g_engine.look_and_feel != kZVLookAndFeelNative || p_control == nullptr)
        return false;
    ZVStack *t_stack = ZVStackFromObject(p_control->GetStack().Get());
    // The colour itself is dropped; getting one is the test that the theme handles menu items.
    ZVColor t_color;
    return t_stack != nullptr && t_stack->IsMenu() && ZVControlThemedMenuItemTextColor(t_color);
}

bool ZVControlDrawThemedMenuItem(ZVContext *p_context, const ZVRectangle &p_rect, bool p_highlighted)
{
    ZVThemeWidget t_item;
    t_item.type = kZVThemeWidgetMenuItem;
    t_item.state = p_highlighted ? kZVThemeStateMouseOver : 0;
    return ZVControlDrawThemed(p_context, t_item, p_rect);
}

bool ZVControlThemedMenuItemTextColor(ZVColor &r_color)
{
    ZVThemeWidget t_item;
    t_item.type = kZVThemeWidgetMenuItem;
    t_item.state = kZVThemeStateMouseOver;
    return g_engine.look_and_feel == kZVLookAndFeelNative && g_zv_theme_services->get_widget_text_color(t_item, r_color);
}

// When the theme gives no colour, an enclosing object's colour stays in force.
ZVThemedLabelColor::ZVThemedLabelColor(const ZVThemeWidget &p_widget) : m_previous(s_label_color)
{
    m_set = g_engine.look_and_feel == kZVLookAndFeelNative &&
            g_zv_theme_services->get_widget_text_color(p_widget, m_color);
    if (m_set)
        s_label_color = &m_color;
}

ZVThemedLabelColor::~ZVThemedLabelColor()
{
    // Correct only if nested objects end in reverse order, as scopes ensure.
    s_label_color = m_previous;
}

const ZVColor *ZVControlThemedLabelColor()
{
    return s_label_color;
}

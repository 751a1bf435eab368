/*
 * Answers for the theme service when no native theme supplies its own functions. kDefaults gathers
 * the functions below into one table, and g_zv_theme_services starts out with it. Only the
 * standard screen colours get a real answer; the other functions return false, which tells the
 * caller that the theme has nothing to offer.
 */
#include "engine/objects/theme_services.h"

#include "engine/objects/engine_globals.h"

namespace
{

void DefaultGetScreenColor(ZVScreenColor p_which, ZVColor &r_color)
{
    switch (p_which)
    {
    case kZVScreenColorBlack:
        r_color = ZVColor{0, 0, 0};
        return;
    case kZVScreenColorGrey:
        r_color = ZVColor{0x8080, 0x8080, 0x8080};
        return;
    case kZVScreenColorBackground:
        r_color = ZVColor{0xdcdc, 0xdcdc, 0xdcdc};
        return;
    case kZVScreenColorDisabledText:
        r_color = ZVColor{0x8080, 0x8080, 0x8080};
        return;
    case kZVScreenColorSelection:
    case kZVScreenColorFocus:
    case kZVScreenColorButtonHilite:
        // Read at the time of the call, so a later change of the engine's hilite colour shows in
        // the next answer.
        r_color = g_engine.hilite_color;
        return;
    case kZVScreenColorWhite:
    // Values outside the enumeration also get white, so r_color is set on every path.
    default:
        r_color = ZVColor{0xffff, 0xffff, 0xffff};
        return;
    }
}

bool DefaultGetIndexColor(uint32_t, bool, ZVColor &)
{
    return false;
}

bool DefaultGetObjectBackground(ZVObject *, ZVColor &)
{
    return false;
}

bool DefaultGetObjectFont(ZVObject *, ZVFont *&r_font)
{
    // Cleared although the answer is false, so the caller is not left with an unset pointer.
    r_font = nullptr;
    return false;
}

bool DefaultLoadNative(uint32_t &r_look_and_feel)
{
    r_look_and_feel = 0;
    return false;
}

bool DefaultGetControlColor(uint32_t, uint32_t, uint32_t, uint32_t, ZVColor &)
{
    return false;
}

bool DefaultGetControlFont(uint32_t, uint32_t, uint32_t, ZVNameRef &r_name, uint16_t &r_size)
{
    r_name = nullptr;
    r_size = 0;
    return false;
}

bool DefaultOpenNative()
{
    return false;
}

bool DefaultDrawWidget(ZVContext *, const ZVThemeWidget &, const ZVRectangle &)
{
    return false;
}

bool DefaultPrepareTooltipText(ZVContext *)
{
    return false;
}

bool DefaultGetWidgetTextColor(const ZVThemeWidget &, ZVColor &)
{
    return false;
}

// Filled by position, so the order must match the members of ZVThemeServices.
constexpr ZVThemeServices kDefaults = {DefaultGetScreenColor, DefaultGetIndexColor,     DefaultGetObjectBackground,
                                       DefaultGetObjectFont,  DefaultLoadNative,        DefaultGetControlColor,
                                       DefaultGetControlFont, DefaultOpenNative,        DefaultDrawWidget,
                                       DefaultPrepareTooltipText, DefaultGetWidgetTextColor};

} // namespace

constinit ZVSeam<ZVThemeServices> g_zv_theme_services("theme", kDefaults);

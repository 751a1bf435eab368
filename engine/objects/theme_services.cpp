#include "engine/objects/theme_services.h"

static bool DefaultLoadNative(uint32_t &r_look_and_feel)
{
    r_look_and_feel = 0;
    return false;
}

static bool DefaultGetControlColor(uint32_t, uint32_t, uint32_t, uint32_t, ZVColor &)
{
    return false;
}

static bool DefaultGetControlFont(uint32_t, uint32_t, uint32_t, ZVNameRef &r_name, uint16_t &r_size)
{
    r_name = nullptr;
    r_size = 0;
    return false;
}

static constexpr ZVThemeServices kDefaults = {
    DefaultLoadNative,
    DefaultGetControlColor,
    DefaultGetControlFont,
};

constinit ZVSeam<ZVThemeServices> g_zv_theme_services("theme", kDefaults);

#include "engine/objects/font_services.h"

static void DefaultRelease(ZVFont *)
{
}

static constexpr ZVFontServices kDefaults = {
    DefaultRelease,
};

constinit ZVSeam<ZVFontServices> g_zv_font_services("fonts", kDefaults);

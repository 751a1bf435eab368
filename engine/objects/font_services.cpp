#include "engine/objects/font_services.h"

namespace
{

// No font cache: no font is made, which is not a failure (the object simply has no font).
bool DefaultCreate(ZVNameRef, uint16_t, uint16_t, ZVFont *&r_font)
{
    r_font = nullptr;
    return true;
}

ZVFont *DefaultRetain(ZVFont *p_font)
{
    return p_font;
}

bool DefaultIsPrinterFont(ZVFont *)
{
    return false;
}

// No fonts: nothing is measured.
void DefaultMeasureText(ZVFont *, ZVStringRef, int32_t &r_width, int32_t &r_ascent, int32_t &r_descent)
{
    r_width = 0;
    r_ascent = 0;
    r_descent = 0;
}

void DefaultRelease(ZVFont *)
{
}

constexpr ZVFontServices kDefaults = {DefaultCreate, DefaultRetain, DefaultIsPrinterFont, DefaultMeasureText, DefaultRelease};

} // namespace

constinit ZVSeam<ZVFontServices> g_zv_font_services("fonts", kDefaults);

// The font service: the font cache that makes or shares a font for a name, size and flags, and measures
// text in it. Until the cache is installed no font is made (objects have none) and text measures nothing.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVFont;

struct ZVFontServices
{
    // A font of the attributes (retained); true with a null font when no font can be had.
    bool (*create)(ZVNameRef p_name, uint16_t p_size, uint16_t p_flags, ZVFont *&r_font);
    ZVFont *(*retain)(ZVFont *p_font);
    bool (*is_printer_font)(ZVFont *p_font);
    // Width, ascent and descent of the text.
    void (*measure_text)(ZVFont *p_font, ZVStringRef p_text, int32_t &r_width, int32_t &r_ascent,
                         int32_t &r_descent);
    // Drops one use of a font.
    void (*release)(ZVFont *p_font);
};

extern ZVSeam<ZVFontServices> g_zv_font_services;

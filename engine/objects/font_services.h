// Fonts made for objects. Without the font service no font is ever made, so none is released.
#pragma once

#include "engine/objects/seam.h"

class ZVFont;

struct ZVFontServices
{
    // Drops one use of a font.
    void (*release)(ZVFont *p_font);
};

extern ZVSeam<ZVFontServices> g_zv_font_services;

// The logical font table service: the table of font attributes by which a stack file's records name their
// fonts (an index each). The stack file layer owns it. Without it every index reads as the default font of
// an empty table, and no font can be given an index, so a record that names one cannot be written.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"
#include "foundation/value.h"

struct ZVFontTableServices
{
    // The attributes of an index (borrowed name); an index out of range gives the table's default font.
    void (*lookup)(uint32_t p_index, ZVNameRef &r_name, uint16_t &r_size, uint16_t &r_style, bool &r_unicode);
    // Finds or adds the entry and gives its index; false when it cannot be added.
    bool (*add)(ZVNameRef p_name, uint16_t p_size, uint16_t p_style, bool p_unicode, uint16_t &r_index);
};

extern ZVSeam<ZVFontTableServices> g_zv_font_table_services;

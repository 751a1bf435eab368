/*
 * Supplies the fallback behind the font table seam: a lookup gives the same fixed attributes
 * whatever the index, while adding an entry fails.
 */
#include "engine/objects/font_table_services.h"

#include "foundation/name.h"

namespace
{

// An empty table: every index is out of range.
void DefaultLookup(uint32_t, ZVNameRef &r_name, uint16_t &r_size, uint16_t &r_style, bool &r_unicode)
{
    r_name = ZVNAME("Helvetica");
    r_size = 14;
    r_style = 85;
    r_unicode = false;
}

bool DefaultAdd(ZVNameRef, uint16_t, uint16_t, bool, uint16_t &r_index)
{
    // Set although the call fails, so the caller never reads an unset index.
    r_index = 0;
    return false;
}

constexpr ZVFontTableServices kDefaults = {DefaultLookup, DefaultAdd};

} // namespace

constinit ZVSeam<ZVFontTableServices> g_zv_font_table_services("font table", kDefaults);

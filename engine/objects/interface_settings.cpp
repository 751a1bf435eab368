#include "engine/objects/interface_settings.h"

ZVInterfaceSettings g_interface_settings;

void ZVInterfaceSettingsReset()
{
    ZVInterfaceSettings &s = g_interface_settings;
    ZVStringRef *t_texts[] = {&s.hc_import_stat, &s.script_text_font, &s.icon_menu, &s.status_icon_menu,
                              &s.status_icon_tooltip, &s.backdrop_color_name};
    for (ZVStringRef *t_slot : t_texts)
        ZVValueRelease(*t_slot);
    for (ZVStringRef &t_name : s.color_names)
        ZVValueRelease(t_name);
    s = ZVInterfaceSettings{};
    // The cache limit is the image cache's start value.
    s.image_cache_limit = 268435456;
    s.default_cursor = 29;
}

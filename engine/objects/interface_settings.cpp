#include "engine/objects/interface_settings.h"

ZVInterfaceSettings g_interface_settings;

void ZVInterfaceSettingsReset()
{
    ZVInterfaceSettings &s = g_interface_settings;
    ZVStringRef *t_texts[] = {&s.hc_import_stat, &s.script_text_font, &s.icon_menu, &s.status_icon_menu,
                              &s.status_icon_tooltip, &s.backdrop_color_name, &s.clipboard_text, &s.lzw_key};
    for (ZVStringRef *t_slot : t_texts)
        ZVValueRelease(*t_slot);
    ZVValueRelease(s.clipboard_data);
    for (ZVStringRef &t_name : s.color_names)
        ZVValueRelease(t_name);
    s = ZVInterfaceSettings{};
    // The cache limit is the image cache's start value.
    s.image_cache_limit = 268435456;
    s.default_cursor = 29;
    s.edit_scripts = true;
    s.color_world = true;
    s.allow_key_in_field = true;
    s.remap_color = true;
    s.beep_pitch = kZVInterfaceBeepPitchDefault;
    s.beep_duration = kZVInterfaceBeepDurationDefault;
    ZVInterfaceSettingsResetDragSession();
}

void ZVInterfaceSettingsResetDragSession()
{
    ZVInterfaceSettings &s = g_interface_settings;
    s.allowable_drag_actions = 2;
    s.drag_action = 0;
    s.drag_image = 0;
    s.has_drag_image_offset = false;
    s.drag_image_offset = ZVPoint{0, 0};
}

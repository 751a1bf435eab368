#include "engine/objects/interface_settings.h"

ZVInterfaceSettings g_interface_settings;

void ZVInterfaceSettingsReset()
{
    ZVInterfaceSettings &s = g_interface_settings;
    ZVStringRef *t_texts[] = {&s.hc_import_stat, &s.script_text_font, &s.icon_menu, &s.status_icon_menu,
                              &s.status_icon_tooltip, &s.backdrop_color_name, &s.clipboard_text, &s.lzw_key,
                              &s.printer.output_location, &s.printer.command, &s.printer.font_table,
                              &s.printer.title};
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
    ZVPrinterSettings &p = s.printer;
    p.output_kind = 1;
    p.print_rect = ZVRectangle{0, 0, 612, 792};
    p.paper_width = 612;
    p.paper_height = 792;
    for (int32_t &t_margin : p.margins)
        t_margin = 72;
    p.paper_scale = 1.0;
    p.copies = 1;
    p.colors = true;
    p.row_gutter = 36;
    p.column_gutter = 36;
    p.scale = 1.0;
    p.rows_first = true;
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

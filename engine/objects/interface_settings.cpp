/*
 * Keeps one global settings record with two clipboard stores inside it. A reset releases the owned
 * references, overwrites the whole record, then sets the defaults that are not zero and ends with
 * the drag session's. The stores own what is appended until they are cleared.
 */
#include "engine/objects/interface_settings.h"

#include "foundation/memory.h"

ZVInterfaceSettings g_interface_settings;

void ZVInterfaceSettingsReset()
{
    ZVInterfaceSettings &s = g_interface_settings;
    // An owned text added to the settings belongs in this list too, or the assignment below drops
    // its pointer unreleased.
    ZVStringRef *t_texts[] = {&s.hc_import_stat, &s.script_text_font, &s.icon_menu, &s.status_icon_menu,
                              &s.status_icon_tooltip, &s.backdrop_color_name, &s.lzw_key,
                              &s.printer.output_location, &s.printer.command, &s.printer.font_table,
                              &s.printer.title};
    for (ZVStringRef *t_slot : t_texts)
        ZVValueRelease(*t_slot);
    s.system_clipboard.Release();
    s.drag_board.Release();
    for (ZVStringRef &t_name : s.color_names)
        ZVValueRelease(t_name);
    // What is not set after this stays zero, null or empty, the printer's page ranges included.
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
    // What the last drag carried goes with it.
    s.drag_board.Release();
}

// Leaves has_item to the caller and does not look for an entry of the same type.
bool ZVClipboardStore::Append(ZVStringRef p_type, ZVDataRef p_data)
{
    if (count == capacity)
    {
        // Room goes 4, 8, 16, so the fifth append is the first to copy.
        uint32_t t_capacity = capacity == 0 ? 4 : capacity * 2;
        Representation *t_block = nullptr;
        if (!ZVMemoryNewArray(t_capacity, t_block))
            return false;
        for (uint32_t i = 0; i < count; i++)
            t_block[i] = representations[i];
        // The copies took over the references, so only the old block goes, not its values.
        ZVMemoryDeleteArray(representations);
        representations = t_block;
        capacity = t_capacity;
    }
    representations[count++] = Representation{p_type, p_data};
    return true;
}

void ZVClipboardStore::ClearItem()
{
    for (uint32_t i = 0; i < count; i++)
    {
        ZVValueRelease(representations[i].type);
        ZVValueRelease(representations[i].data);
    }
    ZVMemoryDeleteArray(representations);
    representations = nullptr;
    count = 0;
    capacity = 0;
    has_item = false;
}

void ZVClipboardStore::Release()
{
    ClearItem();
    ZVValueRelease(private_data);
    // Nulled because each new drag session releases the same board again.
    private_data = nullptr;
}

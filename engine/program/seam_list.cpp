// Every seam of the engine in one table, and the one call that installs what this build provides: the
// classes' tables (templates, popups, focus, the record cipher, the font table, the stacks' and controls'
// answers to the objects), the script tables and operators, the exec layer's sort and used stacks and the
// program's event targets and security check. Whatever is still on its default after that is a service this
// build does not have.
#include "engine/program/seam_list.h"

#include "engine/commands/canvas_services.h"
#include "engine/objects/widget_services.h"
#include "engine/commands/script_tables_seams.h"
#include "engine/exec/exec_seams.h"
#include "engine/exec/output_services.h"
#include "engine/exec/printer.h"
#include "engine/objects/cipher_services.h"
#include "engine/objects/clipboard_services.h"
#include "engine/objects/control_services.h"
#include "engine/objects/drag_board_services.h"
#include "engine/objects/drawing_services.h"
#include "engine/objects/extension_services.h"
#include "engine/objects/external_services.h"
#include "engine/objects/focus_services.h"
#include "engine/objects/font_services.h"
#include "engine/objects/font_table_services.h"
#include "engine/objects/importer_services.h"
#include "engine/objects/input_services.h"
#include "engine/objects/library_mapping_services.h"
#include "engine/objects/listener_services.h"
#include "engine/objects/menu_services.h"
#include "engine/objects/object_clipboard_services.h"
#include "engine/objects/object_text_services.h"
#include "engine/objects/paint_services.h"
#include "engine/objects/pattern_services.h"
#include "engine/objects/popup_services.h"
#include "engine/objects/socket_services.h"
#include "engine/objects/stack_object_services.h"
#include "engine/objects/stack_services.h"
#include "engine/objects/template_services.h"
#include "engine/objects/text_clipboard_services.h"
#include "engine/objects/theme_services.h"
#include "engine/objects/tile_cache_services.h"
#include "engine/objects/used_stack_services.h"
#include "engine/objects/windowed_screen_services.h"
#include "engine/media/media_services.h"
#include "engine/program/program_seams.h"
#include "engine/program/subsystem_services.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/mode_services.h"
#include "engine/runtime/system_front_end.h"
#include "engine/script/abort_check_services.h"
#include "engine/script/chunk.h"
#include "engine/script/debugger.h"
#include "engine/script/handler_dispatch.h"
#include "engine/script/operator_services.h"
#include "engine/script/script_tables.h"
#include "engine/stacks/object_class_seams.h"
#include "engine/stacks/sort_services.h"
#include "engine/text/font_provider.h"
#include "engine/text/text_layout_services.h"
#include "engine/text/text_range_formats.h"
#include "engine/text/text_run_images.h"

namespace
{

// The element type is the base class because the seams are instances of one template over
// different service tables, and only a common base lets them share an array. The entries are
// addresses of globals, so a table installed later is reached through the same pointer and the
// list never needs rebuilding. Nothing registers itself here: a new seam has to be added by hand
// or callers of ZVSeamListGet will not see it.
const ZVSeamBase *const kSeams[] = {
    &g_zv_abort_check_services,
    &g_zv_canvas_services,
    &g_zv_chunk_services,
    &g_zv_cipher_services,
    &g_zv_clipboard_services,
    &g_zv_control_services,
    &g_zv_drawing_services,
    &g_zv_engine_clock,
    &g_zv_event_target_services,
    &g_zv_execution_state_services,
    &g_zv_extension_services,
    &g_zv_external_services,
    &g_zv_widget_services,
    &g_zv_focus_services,
    &g_zv_font_provider,
    &g_zv_font_services,
    &g_zv_font_table_services,
    &g_zv_handler_dispatch_services,
    &g_zv_importer_services,
    &g_zv_input_services,
    &g_zv_drag_board_services,
    &g_zv_library_mapping_services,
    &g_zv_listener_services,
    &g_zv_media_services,
    &g_zv_menu_services,
    &g_zv_message_box_services,
    &g_zv_mode_services,
    &g_zv_navigation_services,
    &g_zv_object_clipboard_services,
    &g_zv_object_text_services,
    &g_zv_operator_services,
    &g_zv_output_services,
    &g_zv_printer_services,
    &g_zv_print_dialog_services,
    &g_zv_paint_services,
    &g_zv_pattern_services,
    &g_zv_popup_services,
    &g_zv_script_tables_services,
    &g_zv_security_services,
    &g_zv_socket_services,
    &g_zv_sort_services,
    &g_zv_stack_object_services,
    &g_zv_stack_services,
    &g_zv_subsystem_services,
    &g_zv_template_services,
    &g_zv_text_clipboard_services,
    &g_zv_text_format_services,
    &g_zv_text_image_services,
    &g_zv_text_layout_services,
    &g_zv_theme_services,
    &g_zv_tile_cache_services,
    &g_zv_url_services,
    &g_zv_used_stack_services,
    &g_zv_windowed_screen_services,
};

} // namespace

// Nothing is returned, so a caller cannot learn from this which seams were filled. Code that uses
// a seam before this call gets that seam's defaults: get_popup, for one, answers null through
// NoObject until the event targets are in.
void ZVEngineInstallSeams()
{
    ZVObjectClassesInstallSeams();
    ZVScriptTablesInstallSeams();
    ZVExecInstallSeams();
    // Installs the event targets and the security check. Two of the event targets,
    // view_to_stack_point and get_mouse_control, are copied from the seam's defaults, so points
    // stay unscaled and no control is reported under the mouse.
    ZVProgramInstallSeams();
}

// Works whether or not the seams have been installed, since the table is constant. The caller gets
// a pointer into static storage, which stays valid for the whole run and must not be freed.
const ZVSeamBase *const *ZVSeamListGet(uint32_t &r_count)
{
    // Taken from the array's own size, so adding a seam needs no second edit. On a 64-bit build
    // the 54 entries take 432 bytes, and 432 / 8 gives 54.
    r_count = sizeof(kSeams) / sizeof(kSeams[0]);
    // The table has no null at its end, so a loop over it must stop at r_count.
    return kSeams;
}

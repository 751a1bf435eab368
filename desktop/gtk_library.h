// GTK 3 and GDK, opened the first time a user interface is asked for rather than linked: a console
// installer never maps them (nor the dozens of libraries they bring). Private to desktop/. Every function
// the desktop host calls is listed once below and reached through the table (`g_gtk.gtk_window_new(...)`);
// the headers still give each one's exact type. Functions of GLib, GObject, GDK and cairo are found through
// GTK's handle, which searches the libraries GTK itself depends on.
#pragma once

// GtkStatusIcon is deprecated in GTK 3 (and still there): its declarations are used on purpose.
#define GDK_DISABLE_DEPRECATION_WARNINGS
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#define ZVD_GTK_FUNCTIONS(X)                                                                                   \
    X(gtk_init_check) X(gtk_window_new) X(gtk_window_set_title) X(gtk_window_move) X(gtk_window_resize)        \
    X(gtk_window_set_default_size) X(gtk_window_set_gravity) X(gtk_window_set_type_hint)                     \
    X(gtk_window_set_decorated) X(gtk_window_set_keep_above) X(gtk_window_set_geometry_hints)                 \
    X(gtk_window_set_resizable) X(gtk_widget_show) X(gtk_widget_hide) X(gtk_widget_destroy)                   \
    X(gtk_widget_set_app_paintable) X(gtk_widget_add_events) X(gtk_widget_queue_draw_area)                   \
    X(gtk_widget_get_window) X(gtk_widget_get_visible) X(gtk_widget_realize)        \
    X(gtk_widget_set_can_focus) X(gtk_widget_grab_focus)                                                      \
    X(gdk_display_get_default) X(gdk_display_get_n_monitors) X(gdk_display_get_monitor)                       \
    X(gdk_display_get_primary_monitor) X(gdk_display_flush) X(gdk_display_sync) X(gdk_monitor_get_geometry)  \
    X(gdk_monitor_get_workarea) X(gdk_monitor_get_scale_factor) X(gdk_window_get_origin)                      \
    X(gdk_window_get_width) X(gdk_window_get_height) X(gdk_window_set_opacity) X(gdk_keyval_to_unicode)                                 \
    X(g_signal_connect_data) X(g_main_context_default) X(g_main_context_acquire) X(g_main_context_release)    \
    X(g_main_context_prepare) X(g_main_context_query) X(g_main_context_check) X(g_main_context_dispatch)      \
    X(g_main_context_pending) X(g_main_context_iteration) X(g_log_set_handler)                                \
    X(cairo_image_surface_create_for_data) X(cairo_set_source_surface) X(cairo_paint) X(cairo_surface_destroy) \
    X(cairo_clip_extents) X(cairo_surface_mark_dirty) X(gdk_get_default_root_window)                            \
    X(gdk_pixbuf_get_from_window) X(gdk_pixbuf_get_pixels) X(gdk_pixbuf_get_rowstride)                        \
    X(gdk_pixbuf_get_n_channels) X(gdk_pixbuf_get_width) X(gdk_pixbuf_get_height) X(g_object_unref)            \
    X(gtk_file_chooser_dialog_new) X(gtk_dialog_run) X(gtk_file_chooser_set_select_multiple)                  \
    X(gtk_file_chooser_get_filenames) X(gtk_file_chooser_set_current_folder) X(gtk_file_chooser_set_filename) \
    X(gtk_file_chooser_set_current_name) X(gtk_file_chooser_set_do_overwrite_confirmation) X(g_slist_free_full) \
    X(g_free) X(gtk_color_chooser_dialog_new) X(gtk_color_chooser_set_rgba) X(gtk_color_chooser_get_rgba)    \
    X(gtk_color_chooser_set_use_alpha) X(g_file_test) X(gdk_display_get_default_seat) X(gdk_seat_get_pointer)   \
    X(gdk_window_get_device_position) X(gdk_keymap_get_for_display) X(gdk_keymap_get_entries_for_keycode)          \
    X(g_type_name)                                                                                            \
    X(gdk_window_set_decorations) X(gdk_window_set_functions) X(gtk_window_set_skip_taskbar_hint)              \
    X(gtk_window_set_skip_pager_hint) X(gtk_window_set_transient_for) X(gdk_window_shape_combine_region)       \
    X(gdk_window_input_shape_combine_region) X(cairo_region_create) X(cairo_region_union_rectangle)           \
    X(cairo_region_destroy) X(gtk_widget_set_visual) X(gtk_widget_get_screen) X(gdk_screen_get_rgba_visual)    \
    X(gtk_widget_unrealize) X(gtk_widget_get_mapped) X(cairo_set_operator) X(gtk_widget_get_visual)      \
    X(gtk_widget_get_scale_factor) X(cairo_surface_set_device_scale) X(cairo_set_source_rgb)                  \
    X(gtk_status_icon_new_from_pixbuf) X(gtk_status_icon_set_from_pixbuf) X(gtk_status_icon_set_tooltip_text)  \
    X(gtk_status_icon_set_visible) X(gdk_pixbuf_new) X(gtk_menu_new) X(gtk_menu_item_new_with_label)           \
    X(gtk_separator_menu_item_new) X(gtk_menu_shell_append) X(gtk_menu_item_set_submenu)                      \
    X(gtk_widget_set_sensitive) X(gtk_widget_show_all) X(gtk_menu_popup_at_pointer)                           \
    X(gtk_print_unix_dialog_new) X(gtk_print_unix_dialog_set_settings) X(gtk_print_unix_dialog_get_settings)    \
    X(gtk_print_unix_dialog_set_page_setup) X(gtk_print_unix_dialog_get_page_setup)                           \
    X(gtk_print_unix_dialog_get_selected_printer) X(gtk_print_unix_dialog_set_embed_page_setup)               \
    X(gtk_printer_get_name) X(gtk_printer_is_virtual) X(gtk_print_settings_new) X(gtk_print_settings_get)      \
    X(gtk_print_settings_set) X(gtk_print_settings_set_printer) X(gtk_print_settings_get_n_copies)             \
    X(gtk_print_settings_set_n_copies) X(gtk_print_settings_get_collate) X(gtk_print_settings_set_collate)     \
    X(gtk_print_settings_get_duplex) X(gtk_print_settings_set_duplex) X(gtk_print_settings_get_print_pages)    \
    X(gtk_print_settings_set_print_pages) X(gtk_print_settings_get_page_ranges)                               \
    X(gtk_print_settings_set_page_ranges) X(gtk_page_setup_new) X(gtk_page_setup_get_orientation)             \
    X(gtk_page_setup_set_orientation) X(gtk_page_setup_set_paper_size) X(gtk_paper_size_new_custom)           \
    X(gtk_paper_size_free)                                                                                    \
    X(gtk_paper_size_get_paper_sizes) X(gtk_paper_size_get_width) X(gtk_paper_size_get_height)                \
    X(g_list_free_full) X(gtk_page_setup_unix_dialog_new) X(gtk_page_setup_unix_dialog_set_page_setup)        \
    X(gtk_page_setup_unix_dialog_get_page_setup) X(gtk_page_setup_unix_dialog_set_print_settings)             \
    X(g_filename_to_uri) X(g_filename_from_uri) X(gtk_page_setup_get_paper_size)                             \
    X(gtk_dialog_get_widget_for_response) X(gdk_window_move_resize) X(cairo_paint_with_alpha)               \
    X(gdk_set_allowed_backends) X(gtk_fixed_new) X(gtk_container_add) X(gtk_widget_set_has_window)            \
    X(gtk_widget_get_allocated_width) X(gtk_widget_get_allocated_height) X(gtk_window_get_decorated)

#define ZVD_FUNCTION_SLOT(name) decltype(&::name) name = nullptr;
struct ZVDGtkFunctions
{
    ZVD_GTK_FUNCTIONS(ZVD_FUNCTION_SLOT)
};

extern ZVDGtkFunctions g_gtk;

// Opens GTK once and fills the table; false with an error naming the library (or the function it lacks)
// pending, on this and every later call.
bool ZVDesktopOpenGtk();
// A function GTK's libraries have that the table does not list (those of one window system), or null.
void *ZVDesktopFindGtkSymbol(const char *p_name);
// Whether GTK was opened (without opening it).
bool ZVDesktopGtkIsOpen();
// Why opening failed (empty before a failure).
const char *ZVDesktopGtkFailure();
// Whether GDK's default display is an X11 one (false under Wayland, and before a display is open): what
// only an X server answers (the root window's pixels and visual, the keymap's state, a window's place on
// the screen, pointer warps, a display-wide scale) is asked only then.
bool ZVDesktopDisplayIsX11();

// A part of desktop/ with a table `f` of its own (slots made with ZVD_FUNCTION_SLOT) fills it from GTK's
// handle with this entry per function; `t_found` stays true while every one is found.
#define ZVD_FIND_INTO_F(name)                                                                                  \
    f.name = reinterpret_cast<decltype(&::name)>(ZVDesktopFindGtkSymbol(#name));                              \
    t_found = t_found && f.name != nullptr;

// Whether a part's table was filled, tried once GTK is open (what GTK lacks then it lacks for good).
struct ZVDesktopTableState
{
    bool tried = false;
    bool found = false;
};
// Fills the table with the function (true when every entry was found) the first time GTK is open;
// afterwards answers what that time found. Before GTK is open: false, and tried again later.
inline bool ZVDesktopFindTableOnce(ZVDesktopTableState &x_state, bool (*p_fill)())
{
    if (x_state.tried)
        return x_state.found;
    if (ZVDesktopFindGtkSymbol("gtk_init_check") == nullptr)
        return false;
    x_state.tried = true;
    x_state.found = p_fill();
    return x_state.found;
}

// WebKitGTK 4.1, opened the first time a browser is asked for rather than linked: a console program never
// maps it. Private to browser/. Every function the browser calls is listed once below and reached through
// the table (`g_webkit.webkit_web_view_load_uri(...)`), typed by the headers; those of GTK, GLib, GObject
// and JavaScriptCore are found through WebKit's handle, which searches the libraries it depends on.
#pragma once

#include <webkit2/webkit2.h>

#define ZVB_WEBKIT_FUNCTIONS(X)                                                                                \
    X(gtk_init_check) X(gtk_offscreen_window_new) X(gtk_container_add) X(gtk_widget_show_all)                 \
    X(gtk_widget_set_size_request) X(gtk_window_resize) X(gtk_widget_destroy) X(gtk_widget_set_sensitive)     \
    X(gtk_widget_get_sensitive) X(gdk_display_get_default)                                                    \
    X(webkit_user_content_manager_new) X(webkit_web_view_new_with_user_content_manager)                       \
    X(webkit_user_content_manager_register_script_message_handler) X(webkit_user_content_manager_add_script) \
    X(webkit_user_content_manager_remove_all_scripts) X(webkit_user_script_new) X(webkit_user_script_unref)   \
    X(webkit_user_script_new_for_world) X(webkit_user_content_manager_register_script_message_handler_in_world) \
    X(webkit_web_view_load_uri) X(webkit_web_view_load_html) X(webkit_web_view_get_uri)                       \
    X(webkit_web_view_go_back) X(webkit_web_view_go_forward) X(webkit_web_view_reload)                        \
    X(webkit_web_view_stop_loading) X(webkit_web_view_can_go_back) X(webkit_web_view_can_go_forward)          \
    X(webkit_web_view_evaluate_javascript) X(webkit_web_view_evaluate_javascript_finish)                      \
    X(webkit_web_view_get_main_resource) X(webkit_web_resource_get_data) X(webkit_web_resource_get_data_finish) \
    X(webkit_web_view_get_settings) X(webkit_settings_set_user_agent)                                         \
    X(webkit_settings_set_javascript_can_open_windows_automatically) X(webkit_web_view_get_tls_info)          \
    X(webkit_navigation_policy_decision_get_navigation_action) X(webkit_navigation_action_get_request)        \
    X(webkit_uri_request_get_uri) X(webkit_policy_decision_ignore) X(webkit_policy_decision_use)              \
    X(webkit_javascript_result_get_js_value) X(webkit_authentication_request_get_realm)                       \
    X(webkit_authentication_request_get_scheme) X(webkit_authentication_request_is_for_proxy)                 \
    X(webkit_authentication_request_authenticate) X(webkit_authentication_request_cancel)                     \
    X(webkit_credential_new) X(webkit_credential_free) X(webkit_network_error_quark)                          \
    X(webkit_policy_error_quark) X(webkit_web_view_get_snapshot) X(webkit_web_view_get_snapshot_finish)       \
    X(jsc_value_is_string) X(jsc_value_is_number) X(jsc_value_is_boolean) X(jsc_value_is_array)               \
    X(jsc_value_is_object) X(jsc_value_is_function) X(jsc_value_to_string) X(jsc_value_to_double)             \
    X(jsc_value_to_boolean) X(jsc_value_object_get_property) X(jsc_value_object_get_property_at_index)        \
    X(jsc_value_object_enumerate_properties) X(jsc_value_to_int32)                                            \
    X(g_signal_connect_data) X(g_signal_handlers_disconnect_matched) X(g_object_unref) X(g_object_ref_sink)   \
    X(g_free) X(g_strfreev) X(g_error_free) X(g_main_context_iteration) X(g_main_context_pending)             \
    X(g_timeout_add) X(g_source_remove) X(g_bytes_get_data) X(g_uri_parse_scheme)                             \
    X(cairo_image_surface_get_data) X(cairo_image_surface_get_width) X(cairo_image_surface_get_height)        \
    X(cairo_image_surface_get_stride) X(cairo_image_surface_get_format) X(cairo_surface_flush)               \
    X(cairo_surface_destroy) X(cairo_surface_get_type)                                                       \
    X(webkit_context_menu_get_n_items) X(webkit_context_menu_get_item_at_position)                           \
    X(webkit_context_menu_remove) X(webkit_context_menu_item_get_stock_action)                               \
    X(webkit_context_menu_item_is_separator) X(webkit_context_menu_item_get_submenu)                         \
    X(webkit_web_view_get_estimated_load_progress) X(webkit_navigation_action_get_navigation_type)           \
    X(webkit_web_resource_get_uri) X(g_signal_connect_object) X(g_object_set_data) X(g_object_get_data)      \
    X(g_object_ref) X(gdk_drag_status) X(gtk_drag_finish)                                                    \
    /* The tests build menus and raise signals through these. */                                             \
    X(webkit_context_menu_new) X(webkit_context_menu_append) X(webkit_context_menu_item_new_from_stock_action) \
    X(webkit_context_menu_item_new_separator) X(webkit_context_menu_item_new_with_submenu)                   \
    X(g_signal_emit_by_name)

#define ZVB_FUNCTION_SLOT(name) decltype(&::name) name = nullptr;
struct ZVBWebKitFunctions
{
    ZVB_WEBKIT_FUNCTIONS(ZVB_FUNCTION_SLOT)
};
#undef ZVB_FUNCTION_SLOT

extern ZVBWebKitFunctions g_webkit;

// The file opened, named by the failure.
constexpr const char *kZVBWebKitFile = "libwebkit2gtk-4.1.so.0";

// Opens WebKitGTK once, fills the table and starts GTK on the display; false on this and every later call
// when any of that failed, with the reason in ZVBrowserWebKitFailure.
bool ZVBrowserOpenWebKit();
// Why opening failed ("could not load libwebkit2gtk-4.1.so.0", ...), empty before a failure.
const char *ZVBrowserWebKitFailure();
// Tests only: the file to open instead (a missing one shows the failure), before the first open.
void ZVBrowserSetWebKitFileForTesting(const char *p_file);

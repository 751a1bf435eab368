// GStreamer, opened the first time a sound or a movie is played rather than linked: a console run maps
// none of it. Private to media_host/. Every function the media host calls is listed once below and
// reached through the table (`g_gst.gst_element_set_state(...)`); the headers give each one's exact type.
// GLib's and GObject's functions are found through GStreamer's handle, which searches the libraries it
// depends on; those of the app elements come from their own library.
#pragma once

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#define ZVM_GST_FUNCTIONS(X)                                                                                   \
    X(gst_init_check) X(gst_element_factory_make) X(gst_parse_bin_from_description) X(gst_parse_launch)       \
    X(gst_element_set_state) X(gst_element_get_state) X(gst_element_get_bus) X(gst_bus_pop)                   \
    X(gst_message_parse_error) X(gst_mini_object_unref) X(gst_object_unref) X(gst_element_query_position)     \
    X(gst_element_query_duration) X(gst_element_seek) X(gst_filename_to_uri) X(gst_caps_from_string)          \
    X(gst_caps_get_structure) X(gst_structure_get_int) X(gst_structure_get_fraction) X(gst_sample_get_buffer) \
    X(gst_sample_get_caps) X(gst_buffer_map) X(gst_buffer_unmap) X(gst_buffer_new_allocate) X(gst_buffer_fill) \
    X(gst_bin_get_by_name) X(gst_bus_set_sync_handler) X(gst_element_send_event)                               \
    X(gst_event_new_eos) X(gst_element_factory_find) X(gst_message_parse_state_changed)                       \
    X(gst_bin_add) X(gst_element_link) X(gst_bus_timed_pop_filtered)                                                                       \
    X(g_object_set) X(g_object_get) X(g_error_free) X(g_free) X(g_signal_connect_data)

#define ZVM_GST_APP_FUNCTIONS(X)                                                                               \
    X(gst_app_sink_set_callbacks) X(gst_app_sink_pull_sample) X(gst_app_sink_pull_preroll)                   \
    X(gst_app_src_set_callbacks) X(gst_app_src_push_buffer) X(gst_app_src_end_of_stream)

#define ZVM_FUNCTION_SLOT(name) decltype(&::name) name = nullptr;
struct ZVMGstFunctions
{
    ZVM_GST_FUNCTIONS(ZVM_FUNCTION_SLOT)
    ZVM_GST_APP_FUNCTIONS(ZVM_FUNCTION_SLOT)
};
#undef ZVM_FUNCTION_SLOT

extern ZVMGstFunctions g_gst;

// Opens GStreamer once, fills the table and initialises it; false on this and every later call when a
// library, a function or GStreamer's own start failed. The reason is then ZVMediaGstFailure's.
bool ZVMediaOpenGst();
// The files opened in place of GStreamer's own, before the first open: for tests of a machine without it.
void ZVMediaGstUseLibraries(const char *p_core, const char *p_app);
// Why opening failed ("could not load libgstreamer-1.0.so.0"), or null before a failure.
const char *ZVMediaGstFailure();
// The element, or null with the failure naming it ("GStreamer has no element playbin") recorded for
// ZVMediaGstLastMissing.
GstElement *ZVMediaMakeElement(const char *p_factory, const char *p_name);
const char *ZVMediaGstLastMissing();
// Forgets the last missing element: each movie that opens reports only what it lacked itself.
void ZVMediaGstResetMissing();
// The sink sound goes to: the pipeline description in QV_AUDIO_SINK ("fakesink sync=true" plays silently
// in real time), else GStreamer's automatic sink. Null when neither can be made.
GstElement *ZVMediaMakeAudioSink();

// A decoded frame's size and rate, as its caps give them (0 by 0 at 0/1 when the sample has none).
void ZVMediaGstSampleFormat(GstSample *p_sample, gint &r_width, gint &r_height, gint &r_rate_n, gint &r_rate_d);

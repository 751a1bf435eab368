// Opening GStreamer on first use.
#include "media_host/gst_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "foundation/system_locale.h"

// The slots stay null until ZVMediaOpenGst has returned true, so no call may go through this table
// before that. Opening fills a local table, starts GStreamer through it, and copies it here only
// once everything has succeeded.
ZVMGstFunctions g_gst;

namespace
{

// Only the pointers are kept, so names given to ZVMediaGstUseLibraries must remain valid until the
// first open has finished.
const char *s_core_file = "libgstreamer-1.0.so.0";
const char *s_app_file = "libgstapp-1.0.so.0";

// Leaves kUnopened once, on the first open, and then stays opened or failed for the life of the
// process.
enum State
{
    kUnopened,
    kOpened,
    kFailed,
};

State s_state = kUnopened;
char s_reason[256];
char s_missing[256];


} // namespace

// The text lives in a static buffer that the caller must not free.
const char *ZVMediaGstFailure()
{
    return s_state == kFailed ? s_reason : nullptr;
}

const char *ZVMediaGstLastMissing()
{
    return s_missing;
}

// Has no effect after the first call of ZVMediaOpenGst, whose outcome is final.
void ZVMediaGstUseLibraries(const char *p_core, const char *p_app)
{
    s_core_file = p_core;
    s_app_file = p_app;
}

void ZVMediaGstResetMissing()
{
    s_missing[0] = '\0';
}

bool ZVMediaOpenGst()
{
    if (s_state != kUnopened)
        return s_state == kOpened;
    // Failure is assumed from the start, so each early return below leaves the right state behind
    // and later calls do not try again. The state has no lock, so two threads must not make the
    // first call together.
    s_state = kFailed;
    // GLib takes its character set from the C library's locale when it starts.
    ZVSLocaleMakeReady();
    // The handles stay open for the process: GStreamer's plugins and threads outlive any one player.
    void *t_core = dlopen(s_core_file, RTLD_NOW | RTLD_LOCAL);
    if (t_core == nullptr)
    {
        snprintf(s_reason, sizeof s_reason, "could not load %s", s_core_file);
        return false;
    }
    void *t_app = dlopen(s_app_file, RTLD_NOW | RTLD_LOCAL);
    if (t_app == nullptr)
    {
        snprintf(s_reason, sizeof s_reason, "could not load %s", s_app_file);
        return false;
    }
    ZVMGstFunctions t_table;
    // Set by the first lookup that fails, and checked by those after it, so the reason names the
    // first absent function and not the last.
    const char *t_missing = nullptr;
    const char *t_library = s_core_file;
// Expands to a generic lambda: r_slot carries the exact function type from GStreamer's headers,
// and the address from dlsym is cast to it.
#define ZVM_RESOLVE_IN(handle, file)                                                                           \
    [&](const char *p_name, auto &r_slot) {                                                                    \
        if (t_missing != nullptr)                                                                              \
            return;                                                                                            \
        r_slot = reinterpret_cast<std::remove_reference_t<decltype(r_slot)>>(dlsym(handle, p_name));           \
        if (r_slot == nullptr)                                                                                 \
        {                                                                                                      \
            t_missing = p_name;                                                                                \
            t_library = file;                                                                                  \
        }                                                                                                      \
    }
    // Both lambdas share t_missing and t_library, so a gap in the core library also ends the
    // lookups in the app library.
    auto t_core_slot = ZVM_RESOLVE_IN(t_core, s_core_file);
    auto t_app_slot = ZVM_RESOLVE_IN(t_app, s_app_file);
#undef ZVM_RESOLVE_IN
#define ZVM_CORE(name) t_core_slot(#name, t_table.name);
#define ZVM_APP(name) t_app_slot(#name, t_table.name);
    ZVM_GST_FUNCTIONS(ZVM_CORE)
    ZVM_GST_APP_FUNCTIONS(ZVM_APP)
#undef ZVM_CORE
#undef ZVM_APP
    if (t_missing != nullptr)
    {
        snprintf(s_reason, sizeof s_reason, "%s has no function %s", t_library, t_missing);
        return false;
    }
    GError *t_error = nullptr;
    // Called through the local table because g_gst is still empty at this point.
    if (!t_table.gst_init_check(nullptr, nullptr, &t_error))
    {
        snprintf(s_reason, sizeof s_reason, "GStreamer did not start: %s",
                 t_error != nullptr ? t_error->message : "no reason given");
        if (t_error != nullptr)
            t_table.g_error_free(t_error);
        return false;
    }
    g_gst = t_table;
    s_state = kOpened;
    return true;
}

// Needs a successful ZVMediaOpenGst. Success does not clear an earlier failure;
// ZVMediaGstResetMissing does that.
GstElement *ZVMediaMakeElement(const char *p_factory, const char *p_name)
{
    GstElement *t_element = g_gst.gst_element_factory_make(p_factory, p_name);
    if (t_element == nullptr)
        snprintf(s_missing, sizeof s_missing, "GStreamer has no element %s", p_factory);
    return t_element;
}

GstElement *ZVMediaMakeAudioSink()
{
    const char *t_description = getenv("QV_AUDIO_SINK");
    if (t_description == nullptr || *t_description == '\0')
        return ZVMediaMakeElement("autoaudiosink", nullptr);
    GError *t_error = nullptr;
    // TRUE exposes the unlinked pad of the description on the bin, which lets the whole bin stand
    // in as a single sink element.
    GstElement *t_sink = g_gst.gst_parse_bin_from_description(t_description, TRUE, &t_error);
    if (t_error != nullptr)
    {
        snprintf(s_missing, sizeof s_missing, "QV_AUDIO_SINK is not a sink GStreamer can make: %s", t_error->message);
        g_gst.g_error_free(t_error);
        // An error can come with a partly built bin, which is released here and not returned.
        if (t_sink != nullptr)
            g_gst.gst_object_unref(t_sink);
        return nullptr;
    }
    return t_sink;
}

void ZVMediaGstSampleFormat(GstSample *p_sample, gint &r_width, gint &r_height, gint &r_rate_n, gint &r_rate_d)
{
    // The defaults come first because the getters leave a value alone when its field is absent.
    // Caps without a frame rate thus give 0/1, which callers detect by the zero numerator.
    r_width = r_height = r_rate_n = 0;
    r_rate_d = 1;
    GstCaps *t_caps = g_gst.gst_sample_get_caps(p_sample);
    if (t_caps == nullptr)
        return;
    // The caps and their structure are borrowed from the sample, so neither is released here.
    GstStructure *t_structure = g_gst.gst_caps_get_structure(t_caps, 0);
    g_gst.gst_structure_get_int(t_structure, "width", &r_width);
    g_gst.gst_structure_get_int(t_structure, "height", &r_height);
    g_gst.gst_structure_get_fraction(t_structure, "framerate", &r_rate_n, &r_rate_d);
}

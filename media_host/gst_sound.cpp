// An audio clip's own samples played over GStreamer: an app source that hands the samples on in pieces of
// a tenth of a second, stamped with their times, through a converter to the audio sink (gst_library.h).
// A looping sound starts again from its first sample each time it ends. The engine polls for the end, so
// nothing here posts to it: the poll reads the bus.
#include "media_host/gst_sound.h"

#include <cstdio>
#include <iterator>
#include <new>

#include "engine/media/media_services.h"
#include "media_host/gst_library.h"

namespace
{

struct SoundDevice
{
    GstElement *pipeline = nullptr;
    const uint8_t *samples = nullptr;
    uint32_t size = 0;
    uint32_t frame_bytes = 0;
    uint32_t rate = 0;
    bool looping = false;
    // Read and moved by the streaming thread only, once the pipeline runs.
    uint64_t offset = 0;
    uint64_t frames_sent = 0;
    bool done = false;
};

const char *FormatOfWidth(uint16_t p_width)
{
    switch (p_width)
    {
    case 1:
        return "U8";
    case 2:
        return "S16LE";
    case 3:
        return "S24LE";
    case 4:
        return "S32LE";
    default:
        return nullptr;
    }
}

// The streaming thread asks for more: the next piece, or the end of the stream.
void OnNeedData(GstAppSrc *p_source, guint, gpointer p_device)
{
    SoundDevice *t_device = static_cast<SoundDevice *>(p_device);
    if (t_device->offset >= t_device->size && t_device->looping && t_device->size >= t_device->frame_bytes)
        t_device->offset = 0;
    uint64_t t_left = t_device->size - t_device->offset;
    // Whole frames only: a trailing part frame is not a sample.
    uint64_t t_piece = t_device->rate / 10 * uint64_t(t_device->frame_bytes);
    if (t_piece == 0)
        t_piece = t_device->frame_bytes;
    if (t_piece > t_left)
        t_piece = t_left - t_left % t_device->frame_bytes;
    if (t_piece == 0)
    {
        g_gst.gst_app_src_end_of_stream(p_source);
        return;
    }
    GstBuffer *t_buffer = g_gst.gst_buffer_new_allocate(nullptr, t_piece, nullptr);
    if (t_buffer == nullptr)
    {
        g_gst.gst_app_src_end_of_stream(p_source);
        return;
    }
    g_gst.gst_buffer_fill(t_buffer, 0, t_device->samples + t_device->offset, t_piece);
    uint64_t t_frames = t_piece / t_device->frame_bytes;
    GST_BUFFER_PTS(t_buffer) = t_device->frames_sent * GST_SECOND / t_device->rate;
    GST_BUFFER_DURATION(t_buffer) = t_frames * GST_SECOND / t_device->rate;
    t_device->frames_sent += t_frames;
    t_device->offset += t_piece;
    g_gst.gst_app_src_push_buffer(p_source, t_buffer);
}

void Close(SoundDevice *p_device)
{
    if (p_device->pipeline != nullptr)
    {
        // The null state ends the streaming thread before the samples can go.
        g_gst.gst_element_set_state(p_device->pipeline, GST_STATE_NULL);
        g_gst.gst_object_unref(p_device->pipeline);
    }
    delete p_device;
}

bool OpenSound(const ZVMediaSound &p_sound, void *&r_device)
{
    r_device = nullptr;
    const char *t_format = FormatOfWidth(p_sound.width);
    if (t_format == nullptr || p_sound.channels == 0 || p_sound.rate == 0 || !ZVMediaOpenGst())
        return false;
    SoundDevice *t_device = new (std::nothrow) SoundDevice;
    if (t_device == nullptr)
        return false;
    t_device->samples = p_sound.samples;
    t_device->size = p_sound.size;
    t_device->frame_bytes = uint32_t(p_sound.width) * p_sound.channels;
    t_device->rate = p_sound.rate;
    t_device->looping = p_sound.looping;

    GstElement *t_pipeline = g_gst.gst_element_factory_make("pipeline", "sound");
    GstElement *t_source = ZVMediaMakeElement("appsrc", "samples");
    GstElement *t_convert = ZVMediaMakeElement("audioconvert", nullptr);
    GstElement *t_resample = ZVMediaMakeElement("audioresample", nullptr);
    GstElement *t_volume = ZVMediaMakeElement("volume", nullptr);
    GstElement *t_sink = ZVMediaMakeAudioSink();
    GstElement *t_chain[] = {t_source, t_convert, t_resample, t_volume, t_sink};
    bool t_made = t_pipeline != nullptr;
    for (GstElement *t_element : t_chain)
        t_made = t_made && t_element != nullptr;
    if (!t_made)
    {
        for (GstElement *t_element : t_chain)
            if (t_element != nullptr)
                g_gst.gst_object_unref(t_element);
        if (t_pipeline != nullptr)
            g_gst.gst_object_unref(t_pipeline);
        delete t_device;
        return false;
    }
    t_device->pipeline = t_pipeline;
    for (GstElement *t_element : t_chain)
        g_gst.gst_bin_add(reinterpret_cast<GstBin *>(t_pipeline), t_element);
    bool t_linked = true;
    for (size_t i = 0; i + 1 < std::size(t_chain); i++)
        t_linked = t_linked && g_gst.gst_element_link(t_chain[i], t_chain[i + 1]);

    char t_caps_text[128];
    snprintf(t_caps_text, sizeof t_caps_text, "audio/x-raw,format=%s,rate=%u,channels=%u,layout=interleaved",
             t_format, unsigned(p_sound.rate), unsigned(p_sound.channels));
    GstCaps *t_caps = g_gst.gst_caps_from_string(t_caps_text);
    g_gst.g_object_set(t_source, "caps", t_caps, "format", GST_FORMAT_TIME, nullptr);
    g_gst.gst_mini_object_unref(GST_MINI_OBJECT_CAST(t_caps));
    g_gst.g_object_set(t_volume, "volume", double(p_sound.volume) / 100.0, nullptr);
    GstAppSrcCallbacks t_callbacks{};
    t_callbacks.need_data = OnNeedData;
    g_gst.gst_app_src_set_callbacks(reinterpret_cast<GstAppSrc *>(t_source), &t_callbacks, t_device, nullptr);
    if (!t_linked || g_gst.gst_element_set_state(t_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    {
        Close(t_device);
        return false;
    }
    r_device = t_device;
    return true;
}

bool SoundIsDone(void *p_device)
{
    SoundDevice *t_device = static_cast<SoundDevice *>(p_device);
    if (t_device->done)
        return true;
    GstBus *t_bus = g_gst.gst_element_get_bus(t_device->pipeline);
    while (GstMessage *t_message = g_gst.gst_bus_pop(t_bus))
    {
        if (GST_MESSAGE_TYPE(t_message) == GST_MESSAGE_EOS || GST_MESSAGE_TYPE(t_message) == GST_MESSAGE_ERROR)
            t_device->done = true;
        g_gst.gst_mini_object_unref(GST_MINI_OBJECT_CAST(t_message));
    }
    g_gst.gst_object_unref(t_bus);
    return t_device->done;
}

void CloseSound(void *p_device)
{
    if (p_device != nullptr)
        Close(static_cast<SoundDevice *>(p_device));
}

} // namespace

bool ZVMediaGstOpenSound(const ZVMediaSound &p_sound, void *&r_device)
{
    return OpenSound(p_sound, r_device);
}

bool ZVMediaGstSoundIsDone(void *p_device)
{
    return SoundIsDone(p_device);
}

void ZVMediaGstCloseSound(void *p_device)
{
    CloseSound(p_device);
}

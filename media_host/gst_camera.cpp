// The platform camera over GStreamer. The video devices are the machine's video4linux devices (/dev/video*,
// read through v4l2src), or the one source that QV_CAMERA_SOURCE describes (a pipeline description such as
// "videotestsrc is-live=true", the tests' camera). There are no audio devices. The preview is a pipeline
// from the device to an app sink that keeps the latest frame; a picture is that frame as JPEG; a recording
// adds a branch to Motion JPEG in an AVI file, and ends by sending the end of the stream so the file is
// complete. Mode properties cannot be read from these sources: a device supports only "locked" (1).
#include "media_host/gst_camera.h"

#include <dirent.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "engine/media/camera_previews.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/image_codecs.h"
#include "engine/media/platform_camera.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/geometry.h"
#include "foundation/string.h"
#include "media_host/gst_library.h"
#include "media_host/gst_link.h"

namespace
{

// Device sets are bit masks. This is the one bit used here, and it stands for the first entry that
// ListVideoDevices returns.
constexpr uint32_t kDeviceDefault = 1;
constexpr uint32_t kModeLocked = 1;
// How long a live source may take to start, and a recording to write its end.
constexpr GstClockTime kStartLimit = 5 * GST_SECOND;
constexpr GstClockTime kFinishLimit = 5 * GST_SECOND;
// The longest that TakePicture or a read of the quality preset blocks its caller while a new
// pipeline has yet to deliver a frame.
constexpr auto kFirstFrameLimit = std::chrono::seconds(3);

// One selectable source. The id is what m_video holds and what scripts select by, such as
// "/dev/video0"; the source is the text that StartPipeline puts at the head of its pipeline
// description.
struct Device
{
    std::string id;
    std::string name;
    // The source's description.
    std::string source;
};

// Reads the environment and /dev afresh on each call, so the result follows devices that come and
// go. A non-empty QV_CAMERA_SOURCE replaces the real devices with a single one whose id is "test".
// An unreadable /dev gives an empty list.
std::vector<Device> ListVideoDevices()
{
    std::vector<Device> t_devices;
    const char *t_source = getenv("QV_CAMERA_SOURCE");
    if (t_source != nullptr && *t_source != '\0')
    {
        t_devices.push_back(Device{"test", t_source, t_source});
        return t_devices;
    }
    if (DIR *t_folder = opendir("/dev"))
    {
        while (dirent *t_entry = readdir(t_folder))
            if (strncmp(t_entry->d_name, "video", 5) == 0)
            {
                std::string t_path = std::string("/dev/") + t_entry->d_name;
                t_devices.push_back(Device{t_path, t_entry->d_name, "v4l2src device=" + t_path});
            }
        closedir(t_folder);
        // readdir promises no order, and element 0 serves as the default device, so sorting keeps
        // that choice stable. The order is that of text, not of numbers: "/dev/video10" comes
        // before "/dev/video2".
        std::sort(t_devices.begin(), t_devices.end(), [](const Device &a, const Device &b) { return a.id < b.id; });
    }
    return t_devices;
}

// Stores a new engine string in the caller's ZVStringRef slot; false when the string cannot be
// created, which GetProperty passes on as its own result.
bool ReturnString(const std::string &p_text, void *r_value)
{
    return ZVStringCreateWithCString(p_text.c_str(), *static_cast<ZVStringRef *>(r_value));
}

// Holds at most one pipeline, which serves either the preview alone or the preview and a
// recording. Changing the device or the preset means stopping that pipeline and building another.
// GStreamer's streaming thread enters through OnSample, which touches only the frame fields (under
// m_frame_lock) and the link; the remaining state belongs to the engine's thread and has no lock.
// Frames travel from OnSample into m_frame, and CopyFrame and TakePicture read them from there.
class GstCamera : public ZVPlatformCamera
{
  public:
    GstCamera() : m_link(new ZVMGstLink(this, &GstCamera::ServeLink)) {}
    ~GstCamera() override
    {
        // The order matters: the null state ends the streaming thread, so OnSample can no longer
        // use this object or its link by the time Forget gives up the camera's reference to the
        // link.
        StopPipeline();
        m_link->Forget();
    }

    void OpenPreview() override
    {
        // Set before StartPreview, which does nothing while it is false. The preview therefore
        // starts on whichever comes last: opening, becoming visible or having a device selected.
        m_opened = true;
        StartPreview();
    }

    void ClosePreview() override
    {
        StopPipeline();
        m_opened = false;
    }

    void SetOwner(void *) override {}
    void Detach() override { StopPipeline(); }

    // False means the value was refused. Properties that are not handled here are accepted and
    // ignored, so true does not prove that anything changed.
    bool SetProperty(uint32_t p_id, uint32_t, const void *p_value) override
    {
        switch (p_id)
        {
        case kZVCameraPropertyRect:
            m_rect = *static_cast<const ZVRectangle *>(p_value);
            return true;
        case kZVCameraPropertyVisible:
        {
            bool t_visible = *static_cast<const bool *>(p_value);
            // Setting the same visibility again must not disturb a running pipeline.
            if (t_visible == m_visible)
                return true;
            m_visible = t_visible;
            // Hiding the camera during a recording leaves the pipeline running, because the
            // preview and the file share it and stopping it would cut the recording short.
            if (m_visible)
                StartPreview();
            else if (!m_recording)
                StopPipeline();
            return true;
        }
        case kZVCameraPropertyLive:
            m_live = *static_cast<const bool *>(p_value);
            return true;
        case kZVCameraPropertyDevice:
        {
            uint32_t t_set = *static_cast<const uint32_t *>(p_value);
            uint32_t t_available = ListVideoDevices().empty() ? 0 : kDeviceDefault;
            // A set that holds no available device is ignored but still reported as success. With
            // no devices t_available is 0, so any set ends here; with one, a set of 2 does, since
            // 2 & 1 is 0.
            if (t_set == m_device_set || (t_set & t_available) == 0)
                return true;
            m_device_set = t_set;
            std::vector<Device> t_devices = ListVideoDevices();
            SelectVideo(t_set == kDeviceDefault && !t_devices.empty() ? t_devices[0].id : std::string());
            return true;
        }
        case kZVCameraPropertyVideoDevice:
        {
            // An empty id deselects the device, "default" picks the first in sorted order, and
            // otherwise the id must match a listed one in any letter case. The listed spelling is
            // what gets stored, because StartPipeline later compares ids exactly.
            std::string t_id = ZVStringGetCString(*static_cast<const ZVStringRef *>(p_value));
            std::vector<Device> t_devices = ListVideoDevices();
            if (t_id.empty())
                return SelectVideo(std::string());
            if (strcasecmp(t_id.c_str(), "default") == 0)
                return !t_devices.empty() && SelectVideo(t_devices[0].id);
            for (const Device &t_device : t_devices)
                if (strcasecmp(t_device.id.c_str(), t_id.c_str()) == 0)
                    return SelectVideo(t_device.id);
            return false;
        }
        case kZVCameraPropertyAudioDevice:
        {
            // There are no audio capture devices: only none can be selected.
            std::string t_id = ZVStringGetCString(*static_cast<const ZVStringRef *>(p_value));
            return t_id.empty();
        }
        case kZVCameraPropertyFocusMode:
        case kZVCameraPropertyExposureMode:
        case kZVCameraPropertyWhiteBalanceMode:
        {
            // Needs a device; the mode must be one it supports, which leaves "locked" as it is.
            uint32_t t_mode = *static_cast<const uint32_t *>(p_value);
            // Zero is refused, and so is any bit other than locked: 1 passes, while 3 fails
            // because 3 & ~1 leaves 2.
            return !m_video.empty() && (t_mode & ~kModeLocked) == 0 && t_mode != 0;
        }
        case kZVCameraPropertyQualityPreset:
            return SetPreset(ZVStringGetCString(*static_cast<const ZVStringRef *>(p_value)));
        default:
            return true;
        }
    }

    bool GetProperty(uint32_t p_id, uint32_t, void *r_value) override
    {
        switch (p_id)
        {
        case kZVCameraPropertyRect:
            *static_cast<ZVRectangle *>(r_value) = m_rect;
            return true;
        case kZVCameraPropertyVisible:
            *static_cast<bool *>(r_value) = m_visible;
            return true;
        case kZVCameraPropertyDevice:
            *static_cast<uint32_t *>(r_value) = m_device_set;
            return true;
        case kZVCameraPropertyDevices:
            *static_cast<uint32_t *>(r_value) = ListVideoDevices().empty() ? 0 : kDeviceDefault;
            return true;
        case kZVCameraPropertyFeatures:
        case kZVCameraPropertyFlashMode:
        case kZVCameraPropertyFlashModes:
            *static_cast<uint32_t *>(r_value) = 0;
            return true;
        case kZVCameraPropertyIsFlashActive:
        case kZVCameraPropertyIsFlashAvailable:
            *static_cast<bool *>(r_value) = false;
            return true;
        case kZVCameraPropertyVideoDevices:
        {
            // One line for each device, "id,name", with line feeds only between lines:
            // "/dev/video0,video0" for a single one.
            std::string t_lines;
            for (const Device &t_device : ListVideoDevices())
                t_lines += (t_lines.empty() ? "" : "\n") + t_device.id + "," + t_device.name;
            return ReturnString(t_lines, r_value);
        }
        case kZVCameraPropertyAudioDevices:
        case kZVCameraPropertyMuxedDevices:
        case kZVCameraPropertyAudioDevice:
            return ReturnString(std::string(), r_value);
        case kZVCameraPropertyVideoDevice:
            return ReturnString(m_video, r_value);
        case kZVCameraPropertyFocusMode:
        case kZVCameraPropertyExposureMode:
        case kZVCameraPropertyWhiteBalanceMode:
            *static_cast<uint32_t *>(r_value) = kModeLocked;
            return true;
        case kZVCameraPropertyFocusModes:
        case kZVCameraPropertyExposureModes:
        case kZVCameraPropertyWhiteBalanceModes:
            *static_cast<uint32_t *>(r_value) = m_video.empty() ? 0 : kModeLocked;
            return true;
        case kZVCameraPropertyQualityPresets:
        case kZVCameraPropertyQualityPreset:
        {
            // The format the preview runs in: width x height | frame duration (100 ns) | bit rate. A preview
            // that has just started is given the time its first frame takes.
            std::unique_lock<std::mutex> t_hold(m_frame_lock);
            // Waits only when a pipeline exists, since nothing else could fill the frame. The wait
            // releases the lock, which lets OnSample store its frame meanwhile. Without a
            // pipeline, the format of the last frame kept is reported, if there is one.
            if (m_pipeline != nullptr)
                m_frame_ready.wait_for(t_hold, kFirstFrameLimit, [this] { return !m_frame.empty(); });
            if (m_frame.empty() || m_frame_width == 0)
                return ReturnString(std::string(), r_value);
            // A 1280 by 720 frame at 30 frames a second reads "1280x720|333333|0". The bit rate is
            // written as 0, and SetPreset accepts the same form back.
            char t_text[96];
            snprintf(t_text, sizeof t_text, "%ux%u|%llu|0", m_frame_width, m_frame_height,
                     (unsigned long long)m_frame_duration);
            return ReturnString(t_text, r_value);
        }
        default:
            // The frame rates and zoom factors cannot be read from these sources.
            return false;
        }
    }

    // Does not require the camera to be open or visible, only that a device is selected. The path
    // is written afresh: an existing file there is removed even if the pipeline then fails to
    // start.
    bool StartRecording(const char *p_path) override
    {
        if (m_recording || m_video.empty() || !ZVMediaOpenGst())
            return false;
        // StartPipeline overwrites m_pipeline without releasing it, so a running preview has to go
        // first. It also frees the device for the new pipeline to open.
        StopPipeline();
        remove(p_path);
        if (!StartPipeline(p_path))
        {
            // The preview was stopped to make way for the recording, so a failed start brings it
            // back if the camera is open and visible.
            StartPreview();
            return false;
        }
        m_recording = true;
        return true;
    }

    // Blocks the caller until the file is complete or kFinishLimit passes. True only when the end
    // of the stream came through; an error or a timeout gives false, yet the pipeline is stopped
    // and the preview restarted all the same.
    bool StopRecording() override
    {
        if (!m_recording)
            return false;
        // The end of the stream makes the muxer write its index: the file is whole once it reaches the bus.
        g_gst.gst_element_send_event(m_pipeline, g_gst.gst_event_new_eos());
        // The pipeline posts this message once all its sinks have seen the end, the file sink
        // among them. Going to the null state before then would leave the AVI file without its
        // index.
        GstBus *t_bus = g_gst.gst_element_get_bus(m_pipeline);
        GstMessage *t_message = g_gst.gst_bus_timed_pop_filtered(
            t_bus, kFinishLimit, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        bool t_finished = t_message != nullptr && GST_MESSAGE_TYPE(t_message) == GST_MESSAGE_EOS;
        if (t_message != nullptr)
            g_gst.gst_mini_object_unref(GST_MINI_OBJECT_CAST(t_message));
        g_gst.gst_object_unref(t_bus);
        m_recording = false;
        StopPipeline();
        StartPreview();
        return t_finished;
    }

    // Hands the caller a new bitmap holding the latest frame scaled to the size asked for. It
    // never waits: before the first frame it returns false with a null bitmap, unlike TakePicture.
    bool CopyFrame(uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap) override
    {
        r_bitmap = nullptr;
        std::lock_guard<std::mutex> t_hold(m_frame_lock);
        if (m_pipeline == nullptr || m_frame.empty() || p_width == 0 || p_height == 0 ||
            !ZVImageBitmapCreate(p_width, p_height, r_bitmap))
            return false;
        // Nearest pixel, opaque.
        for (uint32_t y = 0; y < p_height; y++)
        {
            // The product is taken in 64 bits so that large sizes cannot overflow. For a frame 480
            // high drawn 240 high, row 100 reads source row 100 * 480 / 240 = 200; since y stays
            // below p_height, the result stays below the frame's height.
            const uint8_t *t_source = m_frame.data() + size_t(uint64_t(y) * m_frame_height / p_height) * m_frame_width * 4;
            uint32_t *t_row = r_bitmap->Row(y);
            for (uint32_t x = 0; x < p_width; x++)
            {
                uint32_t t_pixel;
                // Copied through memcpy because the byte buffer promises no alignment for a 32-bit
                // read. The bytes B, G, R, A form a 0xAARRGGBB word on a little-endian machine, so
                // the OR below sets the alpha.
                memcpy(&t_pixel, t_source + size_t(uint64_t(x) * m_frame_width / p_width) * 4, 4);
                t_row[x] = t_pixel | 0xFF000000u;
            }
        }
        return true;
    }

    // Copies the frame at its own size into a bitmap and encodes that, so the picture does not
    // depend on the size the preview is drawn at.
    bool TakePicture(std::vector<uint8_t> &r_data) override
    {
        if (m_pipeline == nullptr)
            return false;
        std::unique_lock<std::mutex> t_hold(m_frame_lock);
        // A preview that has just started may not have shown its first frame yet.
        m_frame_ready.wait_for(t_hold, kFirstFrameLimit, [this] { return !m_frame.empty(); });
        if (m_frame.empty())
            return false;
        ZVImageBitmap *t_bitmap = nullptr;
        if (!ZVImageBitmapCreate(m_frame_width, m_frame_height, t_bitmap))
            return false;
        for (uint32_t y = 0; y < m_frame_height; y++)
        {
            uint32_t *t_row = t_bitmap->Row(y);
            memcpy(t_row, m_frame.data() + size_t(y) * m_frame_width * 4, size_t(m_frame_width) * 4);
            for (uint32_t x = 0; x < m_frame_width; x++)
                t_row[x] |= 0xFF000000u;
        }
        // The bitmap now has its own copy, so the lock is given up before the slow JPEG encoding.
        // Holding it would stall the streaming thread in OnSample.
        t_hold.unlock();
        bool t_done = ZVImageExportJPEG(t_bitmap, nullptr, g_engine.jpeg_quality, r_data);
        ZVImageBitmapDestroy(t_bitmap);
        return t_done;
    }

  private:
    // An empty id means no device: the pipeline stops and StartPreview declines to start another.
    // The preset is dropped because it was chosen for the device before.
    bool SelectVideo(const std::string &p_id)
    {
        if (p_id == m_video)
            return true;
        m_video = p_id;
        m_preset.clear();
        // During a recording only the selection changes. The running pipeline keeps its source,
        // and the new device is taken up when StopRecording starts the preview again.
        if (!m_recording)
        {
            StopPipeline();
            StartPreview();
        }
        return true;
    }

    // Takes "width x height | duration | rate" as GetProperty writes it: "640x480|400000|0" asks
    // for 640 by 480 at 10000000 / 400000 = 25 frames a second. The rate must be present but is
    // not used.
    bool SetPreset(const std::string &p_text)
    {
        unsigned t_width, t_height;
        unsigned long long t_duration, t_rate;
        char t_tail;
        // The final %c catches trailing text: a clean value converts exactly 4 items, and anything
        // after the rate makes it 5. A zero size or duration is refused, as the duration becomes
        // the denominator of the frame rate.
        if (std::count(p_text.begin(), p_text.end(), '|') != 2 ||
            sscanf(p_text.c_str(), "%ux%u|%llu|%llu%c", &t_width, &t_height, &t_duration, &t_rate, &t_tail) != 4 ||
            t_width == 0 || t_height == 0 || t_duration == 0)
            return false;
        m_preset = p_text;
        m_preset_width = t_width;
        m_preset_height = t_height;
        m_preset_duration = t_duration;
        if (!m_recording)
        {
            StopPipeline();
            StartPreview();
        }
        return true;
    }

    // May be called at any time, as it does nothing when a pipeline already runs or a condition is
    // not met. ZVMediaOpenGst is tested last so that GStreamer is not loaded until a preview can
    // really start.
    void StartPreview()
    {
        if (m_pipeline != nullptr || !m_opened || !m_visible || m_video.empty() || !ZVMediaOpenGst())
            return;
        StartPipeline(nullptr);
    }

    // The device to the frame sink, and with a path also to the recording.
    bool StartPipeline(const char *p_recording)
    {
        // The device is looked up again by id, so one that has gone since it was selected fails
        // here, before any pipeline is built.
        std::string t_source;
        for (const Device &t_device : ListVideoDevices())
            if (t_device.id == m_video)
                t_source = t_device.source;
        if (t_source.empty())
            return false;
        std::string t_format = "video/x-raw";
        if (!m_preset.empty())
        {
            // Frame durations are in 100 ns.
            t_format += ",width=" + std::to_string(m_preset_width) + ",height=" + std::to_string(m_preset_height) +
                        ",framerate=10000000/" + std::to_string(m_preset_duration);
        }
        // The converters between the source and the tee let a source that lacks the wanted size or
        // rate still meet the preset. Each branch has a queue, and so its own thread. The app sink
        // drops old frames rather than block, which keeps a slow reader from holding back the
        // recording.
        std::string t_description = t_source + " ! videoconvert ! videoscale ! videorate ! " + t_format +
                                    " ! tee name=split split. ! queue ! videoconvert ! video/x-raw,format=BGRA ! "
                                    "appsink name=frames sync=false max-buffers=2 drop=true";
        if (p_recording != nullptr)
            t_description += " split. ! queue ! videoconvert ! jpegenc ! avimux ! filesink name=file";
        GError *t_error = nullptr;
        GstElement *t_pipeline = g_gst.gst_parse_launch(t_description.c_str(), &t_error);
        // The parser can report an error and still return a partly built pipeline, so both have to
        // be released.
        if (t_error != nullptr)
        {
            g_gst.g_error_free(t_error);
            if (t_pipeline != nullptr)
                g_gst.gst_object_unref(t_pipeline);
            return false;
        }
        if (t_pipeline == nullptr)
            return false;
        GstElement *t_sink = g_gst.gst_bin_get_by_name(reinterpret_cast<GstBin *>(t_pipeline), "frames");
        GstAppSinkCallbacks t_callbacks{};
        t_callbacks.new_sample = &GstCamera::OnSample;
        // Only new_sample is set, and the callback gets this camera as a bare pointer, so the
        // pipeline must be stopped before the camera is destroyed.
        g_gst.gst_app_sink_set_callbacks(reinterpret_cast<GstAppSink *>(t_sink), &t_callbacks, this, nullptr);
        g_gst.gst_object_unref(t_sink);
        if (p_recording != nullptr)
        {
            GstElement *t_file = g_gst.gst_bin_get_by_name(reinterpret_cast<GstBin *>(t_pipeline), "file");
            // The path is set as a property rather than written into the description, where
            // spaces, quotes or "!" would be parsed as syntax. It must be set before the state
            // changes, as the file sink opens its file on starting.
            g_gst.g_object_set(t_file, "location", p_recording, nullptr);
            g_gst.gst_object_unref(t_file);
        }
        {
            // Clears the earlier pipeline's frame before this one can deliver any, so that those
            // waiting for a first frame do not get a stale one.
            std::lock_guard<std::mutex> t_hold(m_frame_lock);
            m_frame.clear();
            m_frame_width = m_frame_height = 0;
        }
        // Stored before the state change so that StopPipeline can take the pipeline down if the
        // start fails.
        m_pipeline = t_pipeline;
        GstStateChangeReturn t_state = g_gst.gst_element_set_state(t_pipeline, GST_STATE_PLAYING);
        // Waits for an asynchronous start to settle. Only an outright failure counts: a live
        // source normally answers that it has no preroll, and that passes as a start.
        if (t_state != GST_STATE_CHANGE_FAILURE)
            t_state = g_gst.gst_element_get_state(t_pipeline, nullptr, nullptr, kStartLimit);
        if (t_state == GST_STATE_CHANGE_FAILURE)
        {
            StopPipeline();
            return false;
        }
        return true;
    }

    // Does nothing when no pipeline runs. It must not be called with m_frame_lock held: the change
    // to the null state waits for the streaming thread, which may itself be waiting for that lock
    // in OnSample. The last frame stays in m_frame.
    void StopPipeline()
    {
        if (m_pipeline == nullptr)
            return;
        g_gst.gst_element_set_state(m_pipeline, GST_STATE_NULL);
        g_gst.gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }

    // Runs on a GStreamer streaming thread. It copies the pixels out, because the mapped memory is
    // valid only until the unmap, and always returns OK so that one unusable sample does not end
    // the stream.
    static GstFlowReturn OnSample(GstAppSink *p_sink, gpointer p_camera)
    {
        GstCamera *t_camera = static_cast<GstCamera *>(p_camera);
        GstSample *t_sample = g_gst.gst_app_sink_pull_sample(p_sink);
        if (t_sample == nullptr)
            return GST_FLOW_OK;
        GstBuffer *t_buffer = g_gst.gst_sample_get_buffer(t_sample);
        gint t_width, t_height, t_rate_n, t_rate_d;
        ZVMediaGstSampleFormat(t_sample, t_width, t_height, t_rate_n, t_rate_d);
        GstMapInfo t_map;
        if (t_buffer != nullptr && t_width > 0 && t_height > 0 && g_gst.gst_buffer_map(t_buffer, &t_map, GST_MAP_READ))
        {
            size_t t_size = size_t(t_width) * size_t(t_height) * 4;
            // A buffer shorter than the packed BGRA size is skipped, so the copy cannot read past
            // its end; for 640 by 480 that size is 1228800 bytes.
            if (t_map.size >= t_size)
            {
                std::lock_guard<std::mutex> t_hold(t_camera->m_frame_lock);
                t_camera->m_frame.assign(t_map.data, t_map.data + t_size);
                t_camera->m_frame_width = uint32_t(t_width);
                t_camera->m_frame_height = uint32_t(t_height);
                // Frame duration in units of 100 ns: 30/1 gives 333333 and 30000/1001 gives
                // 333666. It is 0 when the caps name no rate.
                t_camera->m_frame_duration = t_rate_n > 0 ? 10000000ull * uint64_t(t_rate_d) / uint64_t(t_rate_n) : 0;
            }
            g_gst.gst_buffer_unmap(t_buffer, &t_map);
            // The lock is already released here, so a woken waiter can take it at once.
            t_camera->m_frame_ready.notify_all();
            // The engine thread redraws the preview.
            t_camera->m_link->Post();
        }
        g_gst.gst_mini_object_unref(GST_MINI_OBJECT_CAST(t_sample));
        return GST_FLOW_OK;
    }

    // The link runs this on the engine's thread, and not after Forget, so the camera still exists
    // here.
    static void ServeLink(void *p_camera) { ZVCameraPreviewFrameArrived(static_cast<GstCamera *>(p_camera)); }

    // Counts its own references and deletes itself, so the camera calls Forget rather than delete:
    // a notification still queued may outlast the camera.
    ZVMGstLink *m_link;
    GstElement *m_pipeline = nullptr;
    bool m_opened = false;
    bool m_visible = false;
    bool m_live = false;
    bool m_recording = false;
    ZVRectangle m_rect{0, 0, 0, 0};
    // Remembers the last device set accepted through the device property; selecting a video device
    // by id leaves it as it was.
    uint32_t m_device_set = 0;
    std::string m_video;
    std::string m_preset;
    uint32_t m_preset_width = 0;
    uint32_t m_preset_height = 0;
    uint64_t m_preset_duration = 0;

    // Guards the frame, its size and its duration, which the streaming thread writes and the
    // engine's thread reads.
    std::mutex m_frame_lock;
    std::condition_variable m_frame_ready;
    std::vector<uint8_t> m_frame;
    uint32_t m_frame_width = 0;
    uint32_t m_frame_height = 0;
    uint64_t m_frame_duration = 0;
};

} // namespace

// Null when there is no memory for the camera object.
ZVPlatformCamera *ZVMediaCreateGstCamera()
{
    return new (std::nothrow) GstCamera();
}

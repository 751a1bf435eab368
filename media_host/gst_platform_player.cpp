// The platform player over GStreamer: a playbin whose pictures go to an app sink as BGRA frames, which the
// engine draws into the player's rectangle on the card (there is no native view: the player is always
// offscreen), and whose sound goes to the sink the environment names (QV_AUDIO_SINK, a pipeline
// description such as "fakesink sync=true") or to the automatic one.
//
// With QV_VIDEO_CLOCK=off the frames come as fast as they decode, each one waiting until the engine has
// drawn the one before: for measuring decoding and drawing together.
//
// Tracks are the playbin's streams, video first, then sound, then text, numbered from 1; of each kind one
// plays at a time (enabling a second of a kind plays that one instead). The balance and pan go through
// audiopanorama and a volume element in the playbin's audio filter.
//
// Times are milliseconds (time scale 1000). What GStreamer's threads see (a frame, a bus message, a tick
// while playing) only posts to the engine's wait through the link; the engine thread then reads the bus,
// the position and the frame, and reports the end, the markers, the time and the frames in that order.
#include "media_host/gst_platform_player.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/image_bitmap.h"
#include "engine/media/platform_player.h"
#include "engine/media/player.h"
#include "foundation/string.h"
#include "media_host/gst_library.h"
#include "media_host/gst_link.h"

namespace
{

constexpr uint64_t kTimeScale = 1000;
constexpr gint64 kNanosPerUnit = GST_SECOND / kTimeScale;
// How long a file may take to show its first frame (or to fail) before it counts as unreadable: a file
// that never prerolls must not hold the engine for ever.
constexpr GstClockTime kPrerollLimit = 10 * GST_SECOND;
// How long a seek while paused may take to show its frame.
constexpr GstClockTime kSeekLimit = 2 * GST_SECOND;
// The interval of the time and marker reports while playing.
constexpr auto kTickInterval = std::chrono::milliseconds(20);
// A step without a known frame rate.
constexpr uint64_t kDefaultFrameUnits = 40;

class GstPlatformPlayer : public ZVPlatformPlayer
{
  public:
    GstPlatformPlayer() : m_link(new ZVMGstLink(this, &GstPlatformPlayer::ServeLink)) {}

    ~GstPlatformPlayer() override
    {
        CloseMovie();
        m_link->Forget();
    }

    bool GetNativeView(void *&) override { return false; }
    bool SetParentView(void *) override { return true; }
    bool IsPlaying() override { return m_playing; }

    void Start(double p_rate) override
    {
        if (m_pipeline == nullptr || m_invalid)
            return;
        ApplyTracks();
        if (p_rate == 0)
        {
            Stop();
            return;
        }
        m_rate = p_rate;
        uint64_t t_first, t_last;
        GetRange(t_first, t_last);
        uint64_t t_now = QueryPosition();
        // A movie at the end of what it plays starts again from the beginning (from the end backwards).
        if (p_rate > 0 && (t_now >= t_last || m_at_end))
            t_now = t_first;
        else if (p_rate < 0 && t_now <= t_first)
            t_now = t_last;
        if (t_now < t_first || t_now > t_last)
            t_now = t_first;
        m_at_end = false;
        SeekRange(t_now, t_first, t_last);
        g_gst.gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
        m_playing = true;
        {
            std::lock_guard<std::mutex> t_hold(m_frame_lock);
            m_handing_over = true;
        }
        m_last_reported = t_now;
        m_first_tick = true;
        StartTicker();
    }

    void Stop() override
    {
        StopHandingOver();
        StopTicker();
        if (m_pipeline != nullptr && !m_invalid)
        {
            m_paused_position = QueryPosition();
            g_gst.gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
            g_gst.gst_element_get_state(m_pipeline, nullptr, nullptr, kSeekLimit);
        }
        m_playing = false;
    }

    void Step(int32_t p_count) override
    {
        if (m_pipeline == nullptr || m_invalid)
            return;
        int64_t t_target = int64_t(QueryPosition()) + int64_t(p_count) * int64_t(m_frame_units);
        if (t_target < 0)
            t_target = 0;
        if (m_duration != 0 && uint64_t(t_target) > m_duration)
            t_target = int64_t(m_duration);
        SeekTo(uint64_t(t_target));
    }

    bool LockBitmap(uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap) override
    {
        r_bitmap = nullptr;
        if (p_width == 0 || p_height == 0)
            return false;
        std::lock_guard<std::mutex> t_hold(m_frame_lock);
        if (m_frame.empty() || m_frame_width == 0 || m_frame_height == 0)
            return false;
        m_frame_drawn = true;
        m_frame_wanted.notify_all();
        if (!ZVImageBitmapCreate(p_width, p_height, r_bitmap))
            return false;
        // Nearest pixel: the frame is scaled to the area the engine draws it in. BGRA bytes are the
        // engine's 0xAARRGGBB words on this little-endian host.
        for (uint32_t y = 0; y < p_height; y++)
        {
            const uint8_t *t_source_row =
                m_frame.data() + size_t(uint64_t(y) * m_frame_height / p_height) * m_frame_stride;
            uint32_t *t_row = r_bitmap->Row(y);
            for (uint32_t x = 0; x < p_width; x++)
            {
                uint32_t t_x = uint32_t(uint64_t(x) * m_frame_width / p_width);
                if (m_mirrored)
                    t_x = m_frame_width - 1 - t_x;
                uint32_t t_pixel;
                memcpy(&t_pixel, t_source_row + size_t(t_x) * 4, 4);
                t_row[x] = t_pixel | 0xFF000000u;
            }
        }
        return true;
    }

    void UnlockBitmap(ZVImageBitmap *p_bitmap) override { ZVImageBitmapDestroy(p_bitmap); }

    void SetProperty(uint32_t p_property, uint32_t, void *p_value) override
    {
        switch (p_property)
        {
        case kZVPlatformPropertyURL:
        case kZVPlatformPropertyFilePath:
            OpenMovie(*static_cast<ZVStringRef *>(p_value), p_property == kZVPlatformPropertyURL);
            break;
        case kZVPlatformPropertyCurrentTime:
            SeekTo(*static_cast<uint64_t *>(p_value));
            break;
        case kZVPlatformPropertyStartTime:
            m_selection_start = *static_cast<uint64_t *>(p_value);
            break;
        case kZVPlatformPropertyFinishTime:
            m_selection_finish = *static_cast<uint64_t *>(p_value);
            break;
        case kZVPlatformPropertyPlayRate:
            m_rate = *static_cast<double *>(p_value);
            break;
        case kZVPlatformPropertyVolume:
            m_volume = std::min<uint16_t>(*static_cast<uint16_t *>(p_value), 100);
            if (m_pipeline != nullptr)
                g_gst.g_object_set(m_pipeline, "volume", double(m_volume) / 100.0, nullptr);
            break;
        case kZVPlatformPropertyMarkers:
        {
            auto *t_list = static_cast<ZVPlatformPlayerMarkerList *>(p_value);
            m_markers.assign(t_list->times, t_list->times + t_list->count);
            std::sort(m_markers.begin(), m_markers.end());
            m_markers.erase(std::unique(m_markers.begin(), m_markers.end()), m_markers.end());
            break;
        }
        case kZVPlatformPropertyPlaySelection:
            m_play_selection = *static_cast<bool *>(p_value);
            break;
        case kZVPlatformPropertyLoop:
            m_loop = *static_cast<bool *>(p_value);
            break;
        case kZVPlatformPropertyMirrored:
            m_mirrored = *static_cast<bool *>(p_value);
            break;
        case kZVPlatformPropertyLeftBalance:
            m_left = std::clamp(*static_cast<double *>(p_value), 0.0, 100.0);
            ApplyBalance();
            break;
        case kZVPlatformPropertyRightBalance:
            m_right = std::clamp(*static_cast<double *>(p_value), 0.0, 100.0);
            ApplyBalance();
            break;
        case kZVPlatformPropertyAudioPan:
            m_pan = std::clamp(*static_cast<double *>(p_value), -100.0, 100.0);
            ApplyBalance();
            break;
        default:
            break;
        }
    }

    void GetProperty(uint32_t p_property, uint32_t, void *x_value) override
    {
        switch (p_property)
        {
        case kZVPlatformPropertyInvalid:
            *static_cast<bool *>(x_value) = m_invalid;
            break;
        case kZVPlatformPropertyOffscreen:
            // No native view: the engine always draws the frames.
            *static_cast<bool *>(x_value) = true;
            break;
        case kZVPlatformPropertyMovieRect:
        {
            // After a change of the enabled tracks the picture is there or not.
            ApplyTracks();
            std::lock_guard<std::mutex> t_hold(m_frame_lock);
            *static_cast<ZVRectangle *>(x_value) =
                ZVRectangle{0, 0, uint16_t(std::min<uint32_t>(m_has_video ? m_frame_width : 0, 65535)),
                            uint16_t(std::min<uint32_t>(m_has_video ? m_frame_height : 0, 65535))};
            break;
        }
        case kZVPlatformPropertyMediaTypes:
            *static_cast<uint32_t *>(x_value) = (m_has_video ? 1u : 0u) | (m_has_audio ? 2u : 0u);
            break;
        case kZVPlatformPropertyDuration:
        case kZVPlatformPropertyLoadedTime:
            *static_cast<uint64_t *>(x_value) = m_duration;
            break;
        case kZVPlatformPropertyTimeScale:
            *static_cast<uint64_t *>(x_value) = m_pipeline != nullptr ? kTimeScale : 0;
            break;
        case kZVPlatformPropertyCurrentTime:
            *static_cast<uint64_t *>(x_value) = QueryPosition();
            break;
        case kZVPlatformPropertyStartTime:
            *static_cast<uint64_t *>(x_value) = m_selection_start;
            break;
        case kZVPlatformPropertyFinishTime:
            *static_cast<uint64_t *>(x_value) = m_selection_finish;
            break;
        case kZVPlatformPropertyPlayRate:
            *static_cast<double *>(x_value) = m_rate;
            break;
        case kZVPlatformPropertyVolume:
            *static_cast<uint16_t *>(x_value) = m_volume;
            break;
        case kZVPlatformPropertyQTVRConstraints:
            *static_cast<ZVPlatformPlayerConstraints *>(x_value) = ZVPlatformPlayerConstraints{};
            break;
        case kZVPlatformPropertyLeftBalance:
            *static_cast<double *>(x_value) = m_left;
            break;
        case kZVPlatformPropertyRightBalance:
            *static_cast<double *>(x_value) = m_right;
            break;
        case kZVPlatformPropertyAudioPan:
            *static_cast<double *>(x_value) = m_pan;
            break;
        default:
            break;
        }
    }

    void CountTracks(uint32_t &r_count) override { r_count = uint32_t(m_tracks.size()); }

    bool FindTrackWithId(uint32_t p_id, uint32_t &r_index) override
    {
        if (p_id == 0 || p_id > m_tracks.size())
            return false;
        r_index = p_id - 1;
        return true;
    }

    void SetTrackProperty(uint32_t p_index, uint32_t p_property, uint32_t, void *p_value) override
    {
        if (p_index >= m_tracks.size() || p_property != kZVPlatformTrackPropertyEnabled)
            return;
        Track &t_track = m_tracks[p_index];
        bool t_on = *static_cast<bool *>(p_value);
        if (t_on)
        {
            m_chosen[t_track.kind] = t_track.number;
            m_kind_on[t_track.kind] = true;
        }
        else if (m_chosen[t_track.kind] == t_track.number)
            m_kind_on[t_track.kind] = false;
        // The pipeline follows when it is next asked for its picture or played: the engine turns every
        // track off before it turns the chosen ones on.
        m_tracks_changed = true;
    }

    void GetTrackProperty(uint32_t p_index, uint32_t p_property, uint32_t, void *x_value) override
    {
        if (p_index >= m_tracks.size())
            return;
        const Track &t_track = m_tracks[p_index];
        switch (p_property)
        {
        case kZVPlatformTrackPropertyId:
            *static_cast<uint32_t *>(x_value) = p_index + 1;
            break;
        case kZVPlatformTrackPropertyName:
        {
            static const char *const kKinds[] = {"video", "audio", "text"};
            std::string t_name = std::string(kKinds[t_track.kind]) + " " + std::to_string(t_track.number + 1);
            if (!ZVStringCreateWithCString(t_name.c_str(), *static_cast<ZVStringRef *>(x_value)))
                *static_cast<ZVStringRef *>(x_value) = nullptr;
            break;
        }
        case kZVPlatformTrackPropertyOffset:
            *static_cast<uint32_t *>(x_value) = 0;
            break;
        case kZVPlatformTrackPropertyDuration:
            *static_cast<uint32_t *>(x_value) = uint32_t(std::min<uint64_t>(m_duration, UINT32_MAX));
            break;
        case kZVPlatformTrackPropertyEnabled:
            *static_cast<bool *>(x_value) = m_kind_on[t_track.kind] && m_chosen[t_track.kind] == t_track.number;
            break;
        default:
            break;
        }
    }

  private:
    // ---- Tracks and balance.

    enum TrackKind : uint32_t
    {
        kVideo = 0,
        kAudio = 1,
        kText = 2,
    };
    struct Track
    {
        TrackKind kind;
        // Its place among the streams of its kind.
        int32_t number;
    };
    // The playbin's flags for its video, audio and text.
    static constexpr guint kKindFlags[] = {1u << 0, 1u << 1, 1u << 2};

    // Gives the pipeline the streams chosen: the current stream of each kind, and which kinds play. A kind
    // turned on or off is only taken at a new start of the pipeline, so it is prerolled again where it was.
    void ApplyTracks()
    {
        if (!m_tracks_changed || m_pipeline == nullptr || m_invalid)
            return;
        m_tracks_changed = false;
        static const char *const kCurrent[] = {"current-video", "current-audio", "current-text"};
        guint t_flags = 0;
        g_gst.g_object_get(m_pipeline, "flags", &t_flags, nullptr);
        guint t_wanted = t_flags;
        for (uint32_t k = 0; k < 3; k++)
        {
            if (m_kind_on[k])
            {
                t_wanted |= kKindFlags[k];
                g_gst.g_object_set(m_pipeline, kCurrent[k], gint(m_chosen[k]), nullptr);
            }
            else if (m_kind_count[k] > 0)
                t_wanted &= ~kKindFlags[k];
        }
        m_has_video = m_kind_count[kVideo] > 0 && m_kind_on[kVideo];
        m_has_audio = m_kind_count[kAudio] > 0 && m_kind_on[kAudio];
        if (!m_has_video)
        {
            std::lock_guard<std::mutex> t_hold(m_frame_lock);
            m_frame.clear();
        }
        if (t_wanted == t_flags)
            return;
        bool t_was_playing = m_playing;
        if (t_was_playing)
            Stop();
        uint64_t t_at = m_paused_position;
        g_gst.gst_element_set_state(m_pipeline, GST_STATE_READY);
        g_gst.gst_element_get_state(m_pipeline, nullptr, nullptr, kSeekLimit);
        g_gst.g_object_set(m_pipeline, "flags", t_wanted, nullptr);
        g_gst.gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
        GstStateChangeReturn t_state = g_gst.gst_element_get_state(m_pipeline, nullptr, nullptr, kPrerollLimit);
        // With nothing left to play (every track off) there is nothing to preroll either.
        if (t_state == GST_STATE_CHANGE_FAILURE)
            return;
        SeekTo(t_at);
        if (t_was_playing)
            Start(m_rate);
    }

    // The two channels' levels (0 to 1) from the balance and the pan; the pipeline takes their ratio in
    // audiopanorama (which lowers only the quieter side) and the louder one in the volume after it.
    void ApplyBalance()
    {
        if (m_panorama == nullptr || m_level == nullptr)
            return;
        double t_left = m_left / 100.0 * (m_pan > 0 ? 1.0 - m_pan / 100.0 : 1.0);
        double t_right = m_right / 100.0 * (m_pan < 0 ? 1.0 + m_pan / 100.0 : 1.0);
        double t_louder = std::max(t_left, t_right);
        double t_panorama = t_louder == 0 ? 0 : t_left >= t_right ? -(1.0 - t_right / t_left) : 1.0 - t_left / t_right;
        g_gst.g_object_set(m_panorama, "panorama", gfloat(t_panorama), nullptr);
        g_gst.g_object_set(m_level, "volume", t_louder, nullptr);
    }

    // ---- Opening and closing.

    void OpenMovie(ZVStringRef p_name, bool p_url)
    {
        CloseMovie();
        if (p_name == nullptr || ZVStringIsEmpty(p_name))
            return;
        m_invalid = true;
        ZVMediaGstResetMissing();
        if (!ZVMediaOpenGst())
            return;
        // A URL goes to the playbin as it is; a path becomes a file URI.
        const char *t_name = ZVStringGetCString(p_name);
        gchar *t_uri = p_url ? nullptr : g_gst.gst_filename_to_uri(t_name, nullptr);
        GstElement *t_pipeline = ZVMediaMakeElement("playbin", "player");
        GstElement *t_sink = ZVMediaMakeElement("appsink", "frames");
        if (t_pipeline == nullptr || t_sink == nullptr || (!p_url && t_uri == nullptr))
        {
            if (t_pipeline != nullptr)
                g_gst.gst_object_unref(t_pipeline);
            if (t_sink != nullptr)
                g_gst.gst_object_unref(t_sink);
            g_gst.g_free(t_uri);
            return;
        }
        const char *t_clock = getenv("QV_VIDEO_CLOCK");
        m_unclocked = t_clock != nullptr && strcmp(t_clock, "off") == 0;
        GstCaps *t_caps = g_gst.gst_caps_from_string("video/x-raw,format=BGRA");
        g_gst.g_object_set(t_sink, "caps", t_caps, "sync", m_unclocked ? FALSE : TRUE, "max-buffers", 2u, nullptr);
        g_gst.gst_mini_object_unref(GST_MINI_OBJECT_CAST(t_caps));
        GstAppSinkCallbacks t_callbacks{};
        t_callbacks.new_preroll = &GstPlatformPlayer::OnPreroll;
        t_callbacks.new_sample = &GstPlatformPlayer::OnSample;
        g_gst.gst_app_sink_set_callbacks(reinterpret_cast<GstAppSink *>(t_sink), &t_callbacks, this, nullptr);
        g_gst.g_object_set(t_pipeline, "uri", p_url ? t_name : t_uri, "video-sink", t_sink, "volume",
                           double(m_volume) / 100.0, nullptr);
        g_gst.g_free(t_uri);
        if (GstElement *t_audio = ZVMediaMakeAudioSink())
            g_gst.g_object_set(t_pipeline, "audio-sink", t_audio, nullptr);
        // The balance and pan need audiopanorama (of the good plugins): without it sound plays as it is.
        if (GstElementFactory *t_factory = g_gst.gst_element_factory_find("audiopanorama"))
        {
            g_gst.gst_object_unref(t_factory);
            GstElement *t_filter = g_gst.gst_parse_bin_from_description(
                "audioconvert ! audiopanorama name=pan method=simple ! volume name=level", TRUE, nullptr);
            if (t_filter != nullptr)
            {
                m_panorama = g_gst.gst_bin_get_by_name(reinterpret_cast<GstBin *>(t_filter), "pan");
                m_level = g_gst.gst_bin_get_by_name(reinterpret_cast<GstBin *>(t_filter), "level");
                g_gst.g_object_set(t_pipeline, "audio-filter", t_filter, nullptr);
                ApplyBalance();
            }
        }
        m_pipeline = t_pipeline;
        GstBus *t_bus = g_gst.gst_element_get_bus(t_pipeline);
        g_gst.gst_bus_set_sync_handler(t_bus, &GstPlatformPlayer::OnBusMessage, this, nullptr);
        g_gst.gst_object_unref(t_bus);

        GstStateChangeReturn t_state = g_gst.gst_element_set_state(t_pipeline, GST_STATE_PAUSED);
        if (t_state != GST_STATE_CHANGE_FAILURE)
            t_state = g_gst.gst_element_get_state(t_pipeline, nullptr, nullptr, kPrerollLimit);
        if ((t_state != GST_STATE_CHANGE_SUCCESS && t_state != GST_STATE_CHANGE_NO_PREROLL) || DrainBus())
        {
            // Not a movie GStreamer can play (or not in time): its threads end here.
            g_gst.gst_element_set_state(t_pipeline, GST_STATE_NULL);
            return;
        }
        gint t_videos = 0, t_audios = 0, t_texts = 0;
        g_gst.g_object_get(t_pipeline, "n-video", &t_videos, "n-audio", &t_audios, "n-text", &t_texts, nullptr);
        m_has_video = t_videos > 0;
        m_has_audio = t_audios > 0;
        // The streams as tracks; at first the playbin's own choice (the first of each kind) plays.
        const gint t_counts[] = {t_videos, t_audios, t_texts};
        for (uint32_t k = 0; k < 3; k++)
        {
            m_kind_count[k] = std::max(0, t_counts[k]);
            m_kind_on[k] = m_kind_count[k] > 0;
            m_chosen[k] = 0;
            for (int32_t i = 0; i < m_kind_count[k]; i++)
                m_tracks.push_back(Track{TrackKind(k), i});
        }
        gint64 t_duration = 0;
        if (g_gst.gst_element_query_duration(t_pipeline, GST_FORMAT_TIME, &t_duration) && t_duration > 0)
            m_duration = uint64_t(t_duration / kNanosPerUnit);
        m_invalid = false;
    }

    void CloseMovie()
    {
        StopHandingOver();
        StopTicker();
        if (m_pipeline != nullptr)
        {
            {
                // A streaming thread waiting for its frame to be drawn goes on, and ends.
                std::lock_guard<std::mutex> t_hold(m_frame_lock);
                m_closing = true;
            }
            m_frame_wanted.notify_all();
            // The null state ends the streaming threads, so no callback can come after this.
            g_gst.gst_element_set_state(m_pipeline, GST_STATE_NULL);
            GstBus *t_bus = g_gst.gst_element_get_bus(m_pipeline);
            g_gst.gst_bus_set_sync_handler(t_bus, nullptr, nullptr, nullptr);
            g_gst.gst_object_unref(t_bus);
            g_gst.gst_object_unref(m_pipeline);
            m_pipeline = nullptr;
        }
        for (GstElement **t_element : {&m_panorama, &m_level})
            if (*t_element != nullptr)
            {
                g_gst.gst_object_unref(*t_element);
                *t_element = nullptr;
            }
        m_tracks.clear();
        m_tracks_changed = false;
        for (uint32_t k = 0; k < 3; k++)
            m_kind_count[k] = 0, m_kind_on[k] = false, m_chosen[k] = 0;
        std::lock_guard<std::mutex> t_hold(m_frame_lock);
        m_closing = false;
        m_frame.clear();
        m_frame_width = m_frame_height = m_frame_stride = 0;
        m_new_frame = false;
        m_invalid = false;
        m_playing = false;
        m_at_end = false;
        m_has_video = m_has_audio = false;
        m_duration = 0;
        m_paused_position = 0;
        m_frame_units = kDefaultFrameUnits;
    }

    // ---- Positions.

    // The range played: the selection when it is played and set, else the whole movie.
    void GetRange(uint64_t &r_first, uint64_t &r_last) const
    {
        r_first = 0;
        r_last = m_duration;
        if (m_play_selection && m_selection_finish > m_selection_start)
        {
            r_first = std::min(m_selection_start, m_duration);
            r_last = std::min(m_selection_finish, m_duration);
        }
    }

    uint64_t QueryPosition() const
    {
        if (m_pipeline == nullptr || m_invalid)
            return 0;
        if (m_at_end)
            return m_end_position;
        // Paused, the position is where the movie was stopped or put: GStreamer's answer after a seek
        // depends on the frame it prerolled, which need not be the one asked for.
        if (!m_playing)
            return m_paused_position;
        gint64 t_position = 0;
        if (!g_gst.gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &t_position) || t_position < 0)
            return m_last_reported;
        uint64_t t_units = uint64_t(t_position / kNanosPerUnit);
        return m_duration != 0 && t_units > m_duration ? m_duration : t_units;
    }

    // Plays from p_at at the rate, forwards to p_last or backwards to p_first.
    void SeekRange(uint64_t p_at, uint64_t p_first, uint64_t p_last)
    {
        GstSeekFlags t_flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
        bool t_bounded = p_last < m_duration;
        if (m_rate > 0)
            g_gst.gst_element_seek(m_pipeline, m_rate, GST_FORMAT_TIME, t_flags, GST_SEEK_TYPE_SET,
                                   gint64(p_at) * kNanosPerUnit, t_bounded ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                                   t_bounded ? gint64(p_last) * kNanosPerUnit : GST_CLOCK_TIME_NONE);
        else
            g_gst.gst_element_seek(m_pipeline, m_rate, GST_FORMAT_TIME, t_flags, GST_SEEK_TYPE_SET,
                                   gint64(p_first) * kNanosPerUnit, GST_SEEK_TYPE_SET, gint64(p_at) * kNanosPerUnit);
    }

    void SeekTo(uint64_t p_time)
    {
        if (m_pipeline == nullptr || m_invalid)
            return;
        if (m_duration != 0 && p_time > m_duration)
            p_time = m_duration;
        m_at_end = false;
        if (m_playing)
        {
            uint64_t t_first, t_last;
            GetRange(t_first, t_last);
            SeekRange(p_time, t_first, t_last);
            m_last_reported = p_time;
            m_first_tick = true;
            return;
        }
        g_gst.gst_element_seek(m_pipeline, 1.0, GST_FORMAT_TIME,
                               GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET,
                               gint64(p_time) * kNanosPerUnit, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
        // Paused: the frame at the new time is there before the call returns (within a bound).
        g_gst.gst_element_get_state(m_pipeline, nullptr, nullptr, kSeekLimit);
        m_last_reported = p_time;
        m_paused_position = p_time;
    }

    // ---- The engine thread's side.

    static void ServeLink(void *p_owner) { static_cast<GstPlatformPlayer *>(p_owner)->Serve(); }

    void Serve()
    {
        // What the engine is told may release this player (a script closing the movie).
        Retain();
        bool t_ended = false;
        if (m_pipeline != nullptr && !m_invalid)
            t_ended = DrainBus();
        if (m_playing && !t_ended)
            ReportTimes(QueryPosition());
        if (t_ended)
            ReportEnd();
        bool t_frame;
        {
            std::lock_guard<std::mutex> t_hold(m_frame_lock);
            t_frame = m_new_frame;
            m_new_frame = false;
        }
        if (t_frame)
            ZVPlayerNotifyFrame(this);
        Release();
    }

    // Reads the bus; true when the movie ended or failed while it played.
    bool DrainBus()
    {
        bool t_ended = false;
        GstBus *t_bus = g_gst.gst_element_get_bus(m_pipeline);
        while (GstMessage *t_message = g_gst.gst_bus_pop(t_bus))
        {
            if (GST_MESSAGE_TYPE(t_message) == GST_MESSAGE_EOS)
                t_ended = true;
            else if (GST_MESSAGE_TYPE(t_message) == GST_MESSAGE_ERROR)
            {
                // A file that stops decoding part way ends its play there.
                t_ended = true;
                if (!m_playing)
                    m_invalid = true;
            }
            g_gst.gst_mini_object_unref(GST_MINI_OBJECT_CAST(t_message));
        }
        g_gst.gst_object_unref(t_bus);
        return t_ended;
    }

    // Markers passed since the last report, then the time itself.
    void ReportTimes(uint64_t p_now)
    {
        uint64_t t_from = m_last_reported;
        bool t_inclusive = m_first_tick;
        if (m_rate > 0 && p_now >= t_from)
            for (uint64_t t_marker : m_markers)
                if ((t_marker > t_from || (t_inclusive && t_marker == t_from)) && t_marker <= p_now)
                    ZVPlayerNotifyMarker(this, t_marker);
        if (m_rate < 0 && p_now <= t_from)
            for (auto t_at = m_markers.rbegin(); t_at != m_markers.rend(); ++t_at)
                if ((*t_at < t_from || (t_inclusive && *t_at == t_from)) && *t_at >= p_now)
                    ZVPlayerNotifyMarker(this, *t_at);
        m_first_tick = false;
        if (p_now != m_last_reported)
        {
            m_last_reported = p_now;
            ZVPlayerNotifyTimeChanged(this);
        }
    }

    void ReportEnd()
    {
        if (!m_playing)
            return;
        uint64_t t_first, t_last;
        GetRange(t_first, t_last);
        uint64_t t_end = m_rate > 0 ? t_last : t_first;
        // The markers up to the end of the range are due before the movie says it ended or loops.
        ReportTimes(t_end);
        if (m_loop && !m_invalid)
        {
            SeekRange(m_rate > 0 ? t_first : t_last, t_first, t_last);
            m_last_reported = m_rate > 0 ? t_first : t_last;
            m_first_tick = true;
            return;
        }
        StopHandingOver();
        StopTicker();
        g_gst.gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
        m_playing = false;
        m_at_end = true;
        m_paused_position = t_end;
        m_end_position = t_end;
        ZVPlayerNotifyFinished(this);
    }

    // ---- GStreamer's threads.

    static GstBusSyncReply OnBusMessage(GstBus *, GstMessage *p_message, gpointer p_player)
    {
        GstMessageType t_type = GST_MESSAGE_TYPE(p_message);
        if (t_type == GST_MESSAGE_EOS || t_type == GST_MESSAGE_ERROR)
            static_cast<GstPlatformPlayer *>(p_player)->m_link->Post();
        // Left on the bus for the engine thread to read.
        return GST_BUS_PASS;
    }

    static GstFlowReturn OnPreroll(GstAppSink *p_sink, gpointer p_player)
    {
        return static_cast<GstPlatformPlayer *>(p_player)->TakeSample(g_gst.gst_app_sink_pull_preroll(p_sink));
    }

    static GstFlowReturn OnSample(GstAppSink *p_sink, gpointer p_player)
    {
        return static_cast<GstPlatformPlayer *>(p_player)->TakeSample(g_gst.gst_app_sink_pull_sample(p_sink));
    }

    // Keeps a copy of the frame: the engine draws the latest one whenever it redraws.
    GstFlowReturn TakeSample(GstSample *p_sample)
    {
        if (p_sample == nullptr)
            return GST_FLOW_OK;
        GstBuffer *t_buffer = g_gst.gst_sample_get_buffer(p_sample);
        gint t_width, t_height, t_rate_n, t_rate_d;
        ZVMediaGstSampleFormat(p_sample, t_width, t_height, t_rate_n, t_rate_d);
        GstMapInfo t_map;
        if (t_buffer != nullptr && t_width > 0 && t_height > 0 && g_gst.gst_buffer_map(t_buffer, &t_map, GST_MAP_READ))
        {
            // BGRA rows are 4-byte aligned already: the stride is the width's, checked against the size.
            size_t t_stride = size_t(t_width) * 4;
            if (t_map.size >= t_stride * size_t(t_height))
            {
                std::unique_lock<std::mutex> t_hold(m_frame_lock);
                // Only while playing: a seek or a pause prerolls without the engine drawing.
                if (m_unclocked && m_handing_over && !m_frame.empty())
                    m_frame_wanted.wait_for(t_hold, std::chrono::seconds(1),
                                            [this] { return m_frame_drawn || m_closing || !m_handing_over; });
                m_frame_drawn = false;
                m_frame.assign(t_map.data, t_map.data + t_stride * size_t(t_height));
                m_frame_width = uint32_t(t_width);
                m_frame_height = uint32_t(t_height);
                m_frame_stride = uint32_t(t_stride);
                if (t_rate_n > 0 && t_rate_d > 0)
                    m_frame_units = std::max<uint64_t>(1, kTimeScale * uint64_t(t_rate_d) / uint64_t(t_rate_n));
                m_new_frame = true;
            }
            g_gst.gst_buffer_unmap(t_buffer, &t_map);
        }
        g_gst.gst_mini_object_unref(GST_MINI_OBJECT_CAST(p_sample));
        m_link->Post();
        return GST_FLOW_OK;
    }

    // While playing, a tick every interval asks the engine thread to report the time and the markers.
    void StartTicker()
    {
        if (m_ticker.joinable())
            return;
        m_ticking = true;
        m_ticker = std::thread([this] {
            std::unique_lock<std::mutex> t_hold(m_tick_lock);
            while (m_ticking)
            {
                m_tick_wake.wait_for(t_hold, kTickInterval);
                if (m_ticking)
                    m_link->Post();
            }
        });
    }

    // Frames no longer wait to be drawn, and one that waits goes on.
    void StopHandingOver()
    {
        {
            std::lock_guard<std::mutex> t_hold(m_frame_lock);
            m_handing_over = false;
        }
        m_frame_wanted.notify_all();
    }

    void StopTicker()
    {
        if (!m_ticker.joinable())
            return;
        {
            std::lock_guard<std::mutex> t_hold(m_tick_lock);
            m_ticking = false;
        }
        m_tick_wake.notify_all();
        m_ticker.join();
    }

    ZVMGstLink *m_link;
    GstElement *m_pipeline = nullptr;
    bool m_invalid = false;
    bool m_playing = false;
    // Ended and paused at the end: GStreamer's position after the end is not reliable.
    bool m_at_end = false;
    uint64_t m_end_position = 0;
    uint64_t m_paused_position = 0;
    bool m_has_video = false;
    bool m_has_audio = false;
    bool m_loop = false;
    bool m_play_selection = false;
    bool m_mirrored = false;
    double m_rate = 1.0;
    uint16_t m_volume = 100;
    // The channels' levels (0 to 100) and the pan (-100 to 100), and the elements that apply them.
    double m_left = 100, m_right = 100, m_pan = 0;
    GstElement *m_panorama = nullptr, *m_level = nullptr;
    // The tracks; of each kind how many, whether it plays and which of them.
    std::vector<Track> m_tracks;
    int32_t m_kind_count[3] = {0, 0, 0};
    bool m_kind_on[3] = {false, false, false};
    int32_t m_chosen[3] = {0, 0, 0};
    bool m_tracks_changed = false;
    uint64_t m_duration = 0;
    uint64_t m_selection_start = 0;
    uint64_t m_selection_finish = 0;
    std::vector<uint64_t> m_markers;
    uint64_t m_last_reported = 0;
    bool m_first_tick = false;

    // The latest frame, written by the streaming thread.
    std::mutex m_frame_lock;
    std::vector<uint8_t> m_frame;
    uint32_t m_frame_width = 0;
    uint32_t m_frame_height = 0;
    uint32_t m_frame_stride = 0;
    uint64_t m_frame_units = kDefaultFrameUnits;
    bool m_new_frame = false;
    // Without the clock: the last frame has been drawn, and the next may replace it.
    bool m_unclocked = false;
    bool m_frame_drawn = false;
    bool m_closing = false;
    bool m_handing_over = false;
    std::condition_variable m_frame_wanted;

    std::thread m_ticker;
    std::mutex m_tick_lock;
    std::condition_variable m_tick_wake;
    bool m_ticking = false;
};

} // namespace

ZVPlatformPlayer *ZVMediaCreateGstPlayer(bool)
{
    return new (std::nothrow) GstPlatformPlayer();
}

// The audio clip (type 43): sampled sound kept in a stack's list of audio clips and saved with it, read
// from ".snd", AIFF and WAVE files (anything else is raw 8-bit samples at 11000 Hz), and played one at a
// time. Playback ends are noticed by polling every 250 ms; the card of the stack that played the clip is
// told with "playStopped".
//
// The samples play through the sound output of the media seam (media_services.h). Without one (no media
// layer, or no device to open) a clip counts as playing for as long as its sound lasts, so that
// "playStopped" arrives once, when the sound would have ended.
//
// Stack-file record, after tag 20 (big-endian): the object part; size u32; size sample bytes; format u16;
// channels u16; sample width u16; rate u16; loudness u16 only with flag 0x4000; the custom property sets.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/object.h"
#include "engine/objects/object_kind.h"
#include "foundation/value.h"

class ZVStack;
class ZVSystemFileHandle;

// Object flags of audio clips.
constexpr uint32_t kZVAudioClipFlagLoudness = 0x4000;
constexpr uint32_t kZVAudioClipFlagExternal = 0x8000;

// The sample forms.
enum ZVAudioClipFormat : uint16_t
{
    // Signed linear samples; 16-bit ones big-endian.
    kZVAudioClipFormatFileOrder = 0,
    kZVAudioClipFormatMuLaw = 1,
    // 8-bit unsigned, wider samples little-endian: what a device plays.
    kZVAudioClipFormatDeviceOrder = 2,
};

// The interval of the playback poll.
constexpr uint32_t kZVAudioClipPollMilliseconds = 250;

extern const ZVPropertyTable kZVAudioClipPropertyTable;

class ZVAudioClip : public ZVObject
{
    ZV_OBJECT_KIND(kZVChunkTypeAudioClip, "audioclip", &kZVAudioClipPropertyTable, &ZVObjectVisitor::OnAudioClip)

  public:
    ZVAudioClip();
    // The sound and loudness; not the unconverted sound, not disposable.
    ZVAudioClip(const ZVAudioClip &p_source);
    ~ZVAudioClip() override;

    // Any due message is the poll.
    void Timer(ZVNameRef p_name, ZVParameter *p_parameters) override;
    // Leaves its stack's list ("deleteAudioclip") when it may be deleted.
    bool Delete() override;
    // Joins the default stack's list with a new id ("newAudioclip").
    void Paste() override;

    // ---- Records (tag not included).

    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_version);
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version);

    // ---- Sound.

    // Decodes the file bytes and names the clip after the path's last component. False for empty data, a
    // sound file whose headers do not fit it, or an AIFF or WAVE file without its sample chunk.
    bool ImportBytes(ZVStringRef p_path, const uint8_t *p_bytes, uint32_t p_length);
    // The whole file through the handle.
    bool Import(ZVStringRef p_path, ZVSystemFileHandle *p_file);

    // Opens the device and queues the sound (at once when one is open); false when no device can be had,
    // which is then not asked again until the clip stops.
    bool Start();
    // True while the sound plays: until the device has played it all, or without a device until its
    // computed duration has passed since the first call (forever while looping).
    bool Play();
    // Cancels the clip's pending messages and closes the device when open.
    void Stop();
    bool HasDevice() const { return m_device != nullptr; }
    // The sound function's question: always true.
    bool IsPlaying() const { return true; }
    void SetDisposable() { m_disposable = true; }
    bool IsDisposable() const { return m_disposable; }
    static void SetLooping(bool p_looping);

    uint32_t GetSize() const { return m_size; }
    const uint8_t *GetSamples() const { return m_samples; }
    uint16_t GetFormat() const { return m_format; }
    uint16_t GetChannels() const { return m_channels; }
    uint16_t GetWidth() const { return m_width; }
    uint16_t GetRate() const { return m_rate; }
    uint16_t GetLoudness() const { return m_loudness; }
    // Clamped to 0..100; flag 0x4000 marks a loudness other than 100.
    void SetLoudness(int32_t p_loudness);
    // Replaces the sound (copies the bytes); false when memory runs out.
    bool SetSound(const uint8_t *p_bytes, uint32_t p_size, uint16_t p_format, uint16_t p_channels,
                  uint16_t p_width, uint16_t p_rate);
    // What a device would play: µ-law expanded to 8-bit unsigned (the original kept for saving), file-order
    // linear samples converted in place for good.
    bool ConvertForDevice();
    // The sound's length in seconds at its rate, width and channels.
    double GetDuration() const;

  private:
    void FreeSound();
    void RestoreUnconverted();

    uint32_t m_size = 0;
    uint8_t *m_samples = nullptr;
    uint16_t m_format = kZVAudioClipFormatFileOrder;
    uint16_t m_channels = 1;
    uint16_t m_width = 1;
    uint16_t m_rate = 8000;
    // The µ-law sound a converted clip came from.
    uint32_t m_original_size = 0;
    uint8_t *m_original_samples = nullptr;
    uint16_t m_original_format = 0;
    bool m_has_original = false;
    bool m_disposable = false;
    uint16_t m_loudness = 100;
    // Without a device: the engine clock's time at which the sound ends; 0 while it is not playing.
    double m_play_until = 0;
    // The open sound device, and whether opening one failed for this play.
    void *m_device = nullptr;
    bool m_device_failed = false;
};

// ---- The clip that plays.

// While the playing clip lives and no longer plays: it is forgotten, the stack that played it sends
// "playStopped" to its current card, and a disposable clip deletes itself.
void ZVAudioClipPollPlaying();
// Stops the playing clip, then as the poll.
void ZVAudioClipStopPlaying();
// The clip that plays, or null; the play command sets it.
ZVAudioClip *ZVAudioClipGetPlaying();
void ZVAudioClipSetPlaying(ZVAudioClip *p_clip);
// The stack a play started from; a closing stack forgets itself here.
void ZVAudioClipForgetPlayingStack(ZVStack *p_stack);

// The enumeration of playDestination: "external" 0, "internal" 1.
extern const struct ZVExecEnumTypeInfo kZVAudioClipPlayDestinationTypeInfo;

// The device volume 0..100: without a device there is none to read (0), and a set changes nothing.
uint32_t ZVAudioClipGetVolume();
void ZVAudioClipSetVolume(uint32_t p_volume);
// At start-up: the sound-available flag.
void ZVAudioClipInitialize();
bool ZVAudioClipIsAvailable();

// The clip behind an object pointer (type 43); null for anything else.
ZVAudioClip *ZVAudioClipCast(ZVObject *p_object);
// The G.711 µ-law expansion of one byte.
int16_t ZVAudioClipMuLawToLinear(uint8_t p_byte);

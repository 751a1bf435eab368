// The audio clip: its sound, its record, the decoders of sound files, and the one clip that plays.
#include "engine/media/audio_clip.h"

#include <cstring>
#include <new>

#include "engine/media/media_services.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_record.h"
#include "engine/stacks/card.h"
#include "engine/stacks/object_templates.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/system_front_end.h"
#include "engine/objects/io_try.h"

namespace
{
// The one clip that plays, the stack it was started from (a handle: the stack may go while the sound
// plays), and the play command's looping choice.
ZVObjectHandle s_playing;
ZVObjectHandle s_playing_stack;
bool s_looping = false;
bool s_available = false;

// The rate a file of no known kind plays at.
constexpr uint16_t kRawRate = 11000;

uint32_t ReadBig32(const uint8_t *p_bytes)
{
    return uint32_t(p_bytes[0]) << 24 | uint32_t(p_bytes[1]) << 16 | uint32_t(p_bytes[2]) << 8 | p_bytes[3];
}

uint16_t ReadBig16(const uint8_t *p_bytes)
{
    return uint16_t(p_bytes[0] << 8 | p_bytes[1]);
}

uint32_t ReadLittle32(const uint8_t *p_bytes)
{
    return uint32_t(p_bytes[3]) << 24 | uint32_t(p_bytes[2]) << 16 | uint32_t(p_bytes[1]) << 8 | p_bytes[0];
}

uint16_t ReadLittle16(const uint8_t *p_bytes)
{
    return uint16_t(p_bytes[1] << 8 | p_bytes[0]);
}

// A decoded sound: where its samples lie in the file bytes and how to play them.
struct Sound
{
    uint32_t offset;
    uint32_t size;
    uint16_t format;
    uint16_t channels;
    uint16_t width;
    uint16_t rate;
};

// ".snd": six big-endian words {magic, data offset, data size, encoding, rate, channels}; the samples run
// from the offset to the end of the file (the data size word is not trusted).
bool DecodeSnd(const uint8_t *p_bytes, uint32_t p_length, Sound &x_sound)
{
    if (p_length < 24)
        return false;
    uint32_t t_offset = ReadBig32(p_bytes + 4);
    if (t_offset > p_length)
        return false;
    switch (ReadBig32(p_bytes + 12))
    {
    case 0:
    case 1:
        x_sound.format = kZVAudioClipFormatMuLaw;
        x_sound.width = 1;
        break;
    case 2:
        x_sound.width = 1;
        break;
    case 3:
        x_sound.width = 2;
        break;
    case 4:
    case 5:
        x_sound.width = 3;
        break;
    default:
        break;
    }
    x_sound.rate = uint16_t(ReadBig32(p_bytes + 16));
    x_sound.channels = uint16_t(ReadBig32(p_bytes + 20));
    x_sound.offset = t_offset;
    x_sound.size = p_length - t_offset;
    return true;
}

// AIFF: chunks from byte 12 {id, big-endian size, data}, padded to even sizes; "COMM" gives channels,
// sample size and the 80-bit rate, "SSND" the samples after its offset and block-size words.
bool DecodeAiff(const uint8_t *p_bytes, uint32_t p_length, Sound &x_sound)
{
    uint64_t t_at = 12;
    while (t_at + 8 <= p_length)
    {
        const uint8_t *t_chunk = p_bytes + t_at;
        uint64_t t_size = ReadBig32(t_chunk + 4);
        if (memcmp(t_chunk, "COMM", 4) == 0)
        {
            // Channels at 8, sample size at 14, the rate's ten bytes at 16 (from the chunk's start).
            if (t_at + 26 > p_length)
                return false;
            x_sound.channels = ReadBig16(t_chunk + 8);
            x_sound.width = uint16_t(ReadBig16(t_chunk + 14) / 8);
            double t_rate = ZVU_read_extended(t_chunk + 16);
            x_sound.rate = t_rate > 0 && t_rate < 4294967296.0 ? uint16_t(uint32_t(t_rate)) : 0;
        }
        else if (memcmp(t_chunk, "SSND", 4) == 0)
        {
            // The offset and block-size words take 8 of the chunk's bytes; the samples are the rest, as far
            // as the file holds them.
            if (t_size < 8 || t_at + 16 > p_length)
                return false;
            uint64_t t_start = t_at + 16;
            uint64_t t_count = t_size - 8;
            if (t_count > p_length - t_start)
                t_count = p_length - t_start;
            x_sound.offset = uint32_t(t_start);
            x_sound.size = uint32_t(t_count);
            return true;
        }
        t_at += t_size + 8 + (t_size & 1);
    }
    return false;
}

// WAVE: little-endian chunks from byte 12, unpadded: "fmt " first, then "data".
bool DecodeWave(const uint8_t *p_bytes, uint32_t p_length, Sound &x_sound)
{
    uint64_t t_at = 12;
    for (;;)
    {
        if (t_at + 12 > p_length)
            return false;
        if (memcmp(p_bytes + t_at, "fmt ", 4) == 0)
            break;
        t_at += uint64_t(ReadLittle32(p_bytes + t_at + 4)) + 8;
    }
    const uint8_t *t_format = p_bytes + t_at;
    if (t_at + 24 > p_length)
        return false;
    x_sound.channels = ReadLittle16(t_format + 10);
    x_sound.rate = ReadLittle16(t_format + 12);
    x_sound.width = uint16_t(ReadLittle16(t_format + 22) / 8);
    for (;;)
    {
        if (t_at + 12 > p_length)
            return false;
        if (memcmp(p_bytes + t_at, "data", 4) == 0)
            break;
        t_at += uint64_t(ReadLittle32(p_bytes + t_at + 4)) + 8;
    }
    uint64_t t_start = t_at + 8;
    uint64_t t_count = ReadLittle32(p_bytes + t_at + 4);
    if (t_count > p_length - t_start)
        t_count = p_length - t_start;
    x_sound.offset = uint32_t(t_start);
    x_sound.size = uint32_t(t_count);
    x_sound.format = kZVAudioClipFormatDeviceOrder;
    return true;
}

// "playStopped" with the clip's name to the current card of the stack that played it.
void SendPlayStopped(ZVStack *p_stack, ZVAudioClip *p_clip)
{
    if (p_stack == nullptr || !p_stack->IsOpen() || p_stack->GetCurrentCard() == nullptr)
        return;
    ZVNameRef t_name = p_clip->GetName();
    p_stack->GetCurrentCard()->MessageWithValue(ZVNAME("playStopped"),
                                                t_name != nullptr ? ZVNameGetString(t_name) : kZVEmptyString);
}

// After the end of the playing clip: forget it, tell the stack's card, let a disposable clip go.
void FinishPlaying(ZVAudioClip *p_clip)
{
    ZVObjectHandle t_clip(p_clip);
    s_playing.Release();
    ZVStack *t_stack = ZVStackFromObject(s_playing_stack.Get());
    s_playing_stack.Release();
    SendPlayStopped(t_stack, p_clip);
    if (t_clip.IsValid() && p_clip->IsDisposable() && p_clip->Delete())
    {
        p_clip->RemoveReferences();
        p_clip->ScheduleDelete(false);
    }
}
} // namespace

// ---- The object.

ZVAudioClip::ZVAudioClip() = default;

ZVAudioClip::ZVAudioClip(const ZVAudioClip &p_source) : ZVObject(p_source)
{
    // The sound as it would be saved: a converted µ-law clip copies its µ-law bytes.
    if (p_source.m_has_original)
        SetSound(p_source.m_original_samples, p_source.m_original_size, p_source.m_original_format,
                 p_source.m_channels, p_source.m_width, p_source.m_rate);
    else
        SetSound(p_source.m_samples, p_source.m_size, p_source.m_format, p_source.m_channels, p_source.m_width,
                 p_source.m_rate);
    m_loudness = p_source.m_loudness;
}

ZVAudioClip::~ZVAudioClip()
{
    if (s_playing == this)
    {
        Stop();
        s_playing.Release();
    }
    if (m_device != nullptr)
        g_zv_media_services->close_sound(m_device);
    FreeSound();
}

void ZVAudioClip::Timer(ZVNameRef, ZVParameter *)
{
    if (Play())
    {
        if (g_engine.screen != nullptr)
            g_engine.screen->DelayMessage(this, ZVNAME("internal"), kZVAudioClipPollMilliseconds);
        return;
    }
    if (s_playing == this)
        FinishPlaying(this);
}

bool ZVAudioClip::Delete()
{
    if (!IsDeletable())
        return false;
    if (ZVStack *t_stack = ZVStackFromObject(GetOwner()))
        t_stack->RemoveAudioClip(this);
    return ZVObject::Delete();
}

void ZVAudioClip::Paste()
{
    if (ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack()))
        t_stack->AppendAudioClip(this);
}

// ---- Sound.

void ZVAudioClip::FreeSound()
{
    ZVMemoryDeallocate(m_samples);
    m_samples = nullptr;
    m_size = 0;
    ZVMemoryDeallocate(m_original_samples);
    m_original_samples = nullptr;
    m_original_size = 0;
    m_has_original = false;
}

bool ZVAudioClip::SetSound(const uint8_t *p_bytes, uint32_t p_size, uint16_t p_format, uint16_t p_channels,
                           uint16_t p_width, uint16_t p_rate)
{
    uint8_t *t_copy = nullptr;
    if (p_size != 0)
    {
        byte_t *t_buffer;
        if (!ZVMemoryAllocateCopy(p_bytes, p_size, t_buffer))
            return false;
        t_copy = t_buffer;
    }
    FreeSound();
    m_samples = t_copy;
    m_size = p_size;
    m_format = p_format;
    m_channels = p_channels;
    m_width = p_width;
    m_rate = p_rate;
    return true;
}

void ZVAudioClip::SetLoudness(int32_t p_loudness)
{
    m_loudness = uint16_t(p_loudness < 0 ? 0 : p_loudness > 100 ? 100 : p_loudness);
    SetFlag(kZVAudioClipFlagLoudness, m_loudness != 100);
}

double ZVAudioClip::GetDuration() const
{
    double t_bytes_per_second = double(m_rate) * m_width * m_channels;
    return t_bytes_per_second > 0 ? m_size / t_bytes_per_second : 0;
}

bool ZVAudioClip::ImportBytes(ZVStringRef p_path, const uint8_t *p_bytes, uint32_t p_length)
{
    if (p_bytes == nullptr || p_length == 0)
        return false;
    Sound t_sound{0, p_length, kZVAudioClipFormatFileOrder, 1, 1, kRawRate};
    bool t_decoded = true;
    if (p_length >= 4 && memcmp(p_bytes, ".snd", 4) == 0)
    {
        t_sound.rate = m_rate;
        t_decoded = DecodeSnd(p_bytes, p_length, t_sound);
    }
    else if ((p_length >= 4 && memcmp(p_bytes, "FORM", 4) == 0) ||
             (p_length >= 12 && memcmp(p_bytes + 8, "AIFF", 4) == 0))
        t_decoded = DecodeAiff(p_bytes, p_length, t_sound);
    else if (p_length >= 12 && memcmp(p_bytes, "RIFF", 4) == 0 && memcmp(p_bytes + 8, "WAVE", 4) == 0)
        t_decoded = DecodeWave(p_bytes, p_length, t_sound);
    if (!t_decoded ||
        !SetSound(p_bytes + t_sound.offset, t_sound.size, t_sound.format, t_sound.channels, t_sound.width,
                  t_sound.rate))
        return false;

    // The name is the text after the last "/", or the whole path.
    if (p_path == nullptr)
        return false;
    uint32_t t_length = ZVStringGetLength(p_path);
    uint32_t t_start = 0;
    for (uint32_t i = t_length; i > 0; i--)
        if (ZVStringGetCharAtIndex(p_path, i - 1) == '/')
        {
            t_start = i;
            break;
        }
    ZVAutoRelease<ZVStringRef> t_last;
    ZVAutoRelease<ZVNameRef> t_name;
    if (!ZVStringCopySubstring(p_path, ZVRange{t_start, t_length - t_start}, t_last.Out()) ||
        !ZVNameCreate(t_last.Get(), t_name.Out()))
        return false;
    SetName(t_name.Get());
    return true;
}

bool ZVAudioClip::Import(ZVStringRef p_path, ZVSystemFileHandle *p_file)
{
    if (p_file == nullptr)
        return false;
    uint64_t t_size = ZVSystemFileSize(p_file);
    if (t_size == 0 || t_size > UINT32_MAX)
        return false;
    byte_t *t_bytes;
    if (!ZVMemoryAllocate(uint32_t(t_size), t_bytes))
        return false;
    bool t_ok = ZVSystemRead(t_bytes, size_t(t_size), p_file) == kZVIOStatusNormal &&
                ImportBytes(p_path, t_bytes, uint32_t(t_size));
    ZVMemoryDeallocate(t_bytes);
    return t_ok;
}

void ZVAudioClip::RestoreUnconverted()
{
    if (!m_has_original)
        return;
    ZVMemoryDeallocate(m_samples);
    m_samples = m_original_samples;
    m_size = m_original_size;
    m_format = m_original_format;
    m_original_samples = nullptr;
    m_original_size = 0;
    m_has_original = false;
}

bool ZVAudioClip::ConvertForDevice()
{
    if (m_format == kZVAudioClipFormatMuLaw)
    {
        byte_t *t_converted = nullptr;
        if (m_size != 0 && !ZVMemoryAllocate(m_size, t_converted))
            return false;
        for (uint32_t i = 0; i < m_size; i++)
            t_converted[i] = uint8_t((uint16_t(ZVAudioClipMuLawToLinear(m_samples[i])) >> 8) + 128);
        m_original_samples = m_samples;
        m_original_size = m_size;
        m_original_format = m_format;
        m_has_original = true;
        m_samples = t_converted;
        m_format = kZVAudioClipFormatDeviceOrder;
        return true;
    }
    if (m_format == kZVAudioClipFormatFileOrder)
    {
        if (m_width == 1)
            for (uint32_t i = 0; i < m_size; i++)
                m_samples[i] = uint8_t(m_samples[i] - 128);
        else
            for (uint32_t i = 0; i + 1 < m_size; i += 2)
            {
                uint8_t t_byte = m_samples[i];
                m_samples[i] = m_samples[i + 1];
                m_samples[i + 1] = t_byte;
            }
        m_format = kZVAudioClipFormatDeviceOrder;
    }
    return true;
}

bool ZVAudioClip::Start()
{
    if (m_device != nullptr)
        return true;
    // A device that could not be had for this play is not asked again on every poll.
    if (m_device_failed)
        return false;
    ConvertForDevice();
    ZVAudioClip *t_template = ZVAudioClipCast(ZVEngineGetTemplate(kZVTemplateKindAudioClip));
    uint32_t t_engine_loudness = t_template != nullptr ? t_template->GetLoudness() : 100;
    ZVMediaSound t_sound = {m_samples, m_size, m_channels, m_width, m_rate, s_looping,
                            t_engine_loudness * m_loudness / 100};
    if (m_size == 0 || !g_zv_media_services->open_sound(t_sound, m_device))
    {
        m_device = nullptr;
        m_device_failed = true;
        return false;
    }
    return true;
}

bool ZVAudioClip::Play()
{
    if (Start())
    {
        if (ZVAudioClipGetPlaying() == this && !s_playing_stack.IsValid())
            s_playing_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
        if (!g_zv_media_services->sound_is_done(m_device))
            return true;
        Stop();
        return false;
    }
    // No device: the clip counts as playing for as long as its sound lasts, so that the poll tells the
    // card of its end once, at the time the sound would have ended.
    if (ZVAudioClipGetPlaying() == this && !s_playing_stack.IsValid())
        s_playing_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    double t_now = ZVSystemGetTime();
    if (m_play_until == 0)
        m_play_until = t_now + GetDuration();
    if (t_now < m_play_until)
        return true;
    if (s_looping && GetDuration() > 0)
    {
        while (m_play_until <= t_now)
            m_play_until += GetDuration();
        return true;
    }
    m_play_until = 0;
    return false;
}

void ZVAudioClip::Stop()
{
    ZVScreenCancelMessages(this, nullptr);
    m_play_until = 0;
    m_device_failed = false;
    if (m_device != nullptr)
    {
        g_zv_media_services->close_sound(m_device);
        m_device = nullptr;
    }
}

void ZVAudioClip::SetLooping(bool p_looping)
{
    s_looping = p_looping;
}

// ---- Records.

ZVIOStatus ZVAudioClip::Save(ZVStreamRef p_stream, uint32_t p_version)
{
    // A clip held converted from µ-law goes out as it came.
    RestoreUnconverted();
    ZV_TRY(ZVObjectSave(this, p_stream, false, false, p_version));
    ZV_TRY(ZVIOWriteUInt32(p_stream, m_size));
    if (m_size != 0)
        ZV_TRY(ZVIOWriteBytes(p_stream, m_samples, 1, m_size));
    ZV_TRY(ZVIOWriteUInt16(p_stream, m_format));
    ZV_TRY(ZVIOWriteUInt16(p_stream, m_channels));
    ZV_TRY(ZVIOWriteUInt16(p_stream, m_width));
    ZV_TRY(ZVIOWriteUInt16(p_stream, m_rate));
    if (GetFlag(kZVAudioClipFlagLoudness))
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_loudness));
    return ZVObjectSavePropertySetRecords(this, p_stream, p_version);
}

ZVIOStatus ZVAudioClip::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    ZV_TRY(ZVObjectLoad(this, p_stream, p_version));
    uint32_t t_size;
    byte_t *t_samples;
    ZV_TRY(ZVIOReadCountedBytes(p_stream, t_samples, t_size));
    FreeSound();
    m_samples = t_samples;
    m_size = t_size;
    ZV_TRY(ZVIOReadUInt16(p_stream, m_format));
    ZV_TRY(ZVIOReadUInt16(p_stream, m_channels));
    ZV_TRY(ZVIOReadUInt16(p_stream, m_width));
    ZV_TRY(ZVIOReadUInt16(p_stream, m_rate));
    if (GetFlag(kZVAudioClipFlagLoudness))
        ZV_TRY(ZVIOReadUInt16(p_stream, m_loudness));
    return ZVObjectLoadPropertySetRecords(this, p_stream, p_version);
}

// ---- The clip that plays.

ZVAudioClip *ZVAudioClipGetPlaying()
{
    return static_cast<ZVAudioClip *>(s_playing.Get());
}

void ZVAudioClipSetPlaying(ZVAudioClip *p_clip)
{
    s_playing = p_clip;
    if (p_clip != nullptr && !s_playing_stack.IsValid())
        s_playing_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
}

void ZVAudioClipForgetPlayingStack(ZVStack *p_stack)
{
    if (s_playing_stack.Get() == p_stack)
        s_playing_stack.Release();
}

void ZVAudioClipPollPlaying()
{
    ZVAudioClip *t_clip = ZVAudioClipGetPlaying();
    if (t_clip != nullptr && !t_clip->Play())
        FinishPlaying(t_clip);
}

void ZVAudioClipStopPlaying()
{
    ZVAudioClip *t_clip = ZVAudioClipGetPlaying();
    if (t_clip == nullptr)
        return;
    t_clip->Stop();
    FinishPlaying(t_clip);
}

uint32_t ZVAudioClipGetVolume()
{
    return 0;
}

void ZVAudioClipSetVolume(uint32_t) {}

void ZVAudioClipInitialize()
{
    s_available = true;
}

bool ZVAudioClipIsAvailable()
{
    return s_available;
}

ZVAudioClip *ZVAudioClipCast(ZVObject *p_object)
{
    // Only this class answers its table for type 43.
    if (p_object == nullptr || p_object->GetType() != kZVChunkTypeAudioClip ||
        p_object->GetPropertyTable() != &kZVAudioClipPropertyTable)
        return nullptr;
    return static_cast<ZVAudioClip *>(p_object);
}

int16_t ZVAudioClipMuLawToLinear(uint8_t p_byte)
{
    // G.711: the complemented byte holds sign, a 3-bit exponent and a 4-bit mantissa.
    uint8_t t_byte = uint8_t(~p_byte);
    int32_t t_exponent = (t_byte >> 4) & 0x07;
    int32_t t_mantissa = t_byte & 0x0f;
    int32_t t_magnitude = ((t_mantissa << 3) + 0x84) << t_exponent;
    t_magnitude -= 0x84;
    return int16_t((t_byte & 0x80) != 0 ? -t_magnitude : t_magnitude);
}


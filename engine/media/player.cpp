// The player control: construction and copies, the movie's preparation and playing over the platform
// player, callbacks, selection, the platform events and the keyboard and mouse.
#include "engine/objects/key_codes.h"
#include "engine/media/player.h"
#include "engine/media/player_rate_stack.h"
#include "engine/media/player_volume_stack.h"

#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>

#include "engine/controls/control_drawing.h"
#include "engine/controls/control_kinds.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/media_services.h"
#include "graphics/image.h"
#include "engine/media/platform_player.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/input_services.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/object_hooks.h"
#include "engine/script/exec_context.h"
#include "engine/script/parameter.h"
#include "engine/script/variable.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/system_front_end.h"

namespace
{
constexpr uint32_t kToolBrowse = 1;
constexpr uint32_t kToolHelp = 10;
constexpr uint32_t kToolPointer = 16;
constexpr uint32_t kToolPlayer = 22;


// The default side of a new player.
constexpr uint16_t kDefaultSize = 128;

// A player without a stack counts as being in the browse tool, so the missing stack neither makes
// MouseDown refuse a press nor makes SyncOffscreen force the movie offscreen.
uint32_t ToolOf(ZVObject *p_object)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    return t_stack.IsValid() ? ZVStackGetCurrentTool(t_stack.Get()) : kToolBrowse;
}

void SetResultText(const char *p_text)
{
    if (ZVVariable *t_result = ZVExecGetResultVariable())
        t_result->SetNativeCharsFromString(p_text);
}

void ClearResult()
{
    if (ZVVariable *t_result = ZVExecGetResultVariable())
        t_result->Clear();
}

bool IsSpace(uint16_t p_char)
{
    return p_char == ' ' || p_char == '\t' || p_char == '\n' || p_char == '\v' || p_char == '\f' || p_char == '\r';
}

// The new value is retained before the old one is released: if both are the same string and the
// slot holds its last reference, the other order would destroy it before it is stored. A null
// value empties the slot.
void Assign(ZVStringRef &x_slot, ZVStringRef p_value)
{
    if (p_value != nullptr)
        ZVValueRetain(p_value);
    if (x_slot != nullptr)
        ZVValueRelease(x_slot);
    x_slot = p_value;
}

// p_end is the index after the last character and must not be below p_start, or the unsigned
// length would wrap. The caller releases the name.
bool NameFromRange(ZVStringRef p_text, uint32_t p_start, uint32_t p_end, ZVNameRef &r_name)
{
    ZVAutoRelease<ZVStringRef> t_part;
    return ZVStringCopySubstring(p_text, ZVRange{p_start, p_end - p_start}, t_part.Out()) &&
           ZVNameCreate(t_part.Get(), r_name);
}

// The text before the comma as a time: a number truncated to unsigned 64 bits, 0 for anything else.
uint64_t ParseTime(ZVStringRef p_text, uint32_t p_start, uint32_t p_end)
{
    ZVAutoRelease<ZVStringRef> t_part;
    ZVAutoRelease<ZVNumberRef> t_number;
    if (!ZVStringCopySubstring(p_text, ZVRange{p_start, p_end - p_start}, t_part.Out()) ||
        !ZVNumberParse(t_part.Get(), t_number.Out()))
        return 0;
    double t_value = ZVNumberFetchAsReal(t_number.Get());
    // The negated comparison sends a NaN to 0 as well, together with zero and negative numbers.
    if (!(t_value > 0))
        return 0;
    // As a double the literal rounds up to 2^64, one past the largest uint64_t, and casting a
    // value that large is undefined, so it saturates. Below that the cast drops the fraction:
    // 1500.9 becomes 1500.
    return t_value >= 18446744073709551615.0 ? UINT64_MAX : uint64_t(t_value);
}
} // namespace

// ---- Construction.

ZVPlayer::ZVPlayer()
{
    m_rect.width = kDefaultSize;
    m_rect.height = kDefaultSize;
    SetFlag(kZVObjectFlagTraversalOn, true);
    m_dont_use_qt = g_engine.dont_use_qt;
    // The destructor takes the player off this list again, so every constructor has to add it, as
    // the copy constructor does.
    ZVPlayerListPrepend(this);
}

// Copies the settings but not the running movie: the platform player, the parsed callback records,
// the clip mode and the delete-on-close mark are left out, so the copy prepares a player of its
// own. The restore time does come along, and Prepare hands it to the copy's movie.
ZVPlayer::ZVPlayer(const ZVPlayer &p_source)
    : ZVControl(p_source), m_play_rate(p_source.m_play_rate), m_start_time(p_source.m_start_time),
      m_end_time(p_source.m_end_time), m_play_loudness(p_source.m_play_loudness),
      m_restore_time(p_source.m_restore_time), m_dont_use_qt(p_source.m_dont_use_qt),
      m_left_balance(p_source.m_left_balance), m_right_balance(p_source.m_right_balance),
      m_audio_pan(p_source.m_audio_pan)
{
    Assign(m_file_name, p_source.m_file_name);
    Assign(m_resolved_file_name, p_source.m_resolved_file_name);
    Assign(m_callbacks, p_source.m_callbacks);
    // A copy has prepared nothing yet, whatever the source was doing. The queued
    // currentTimeChanged belongs to the source, so a pending mark carried over would keep the copy
    // from queuing its own.
    SetState(kZVPlayerStatePrepared | kZVPlayerStatePaused | kZVPlayerStateClosing | kZVPlayerStateTimePending,
             false);
    ZVPlayerListPrepend(this);
}

ZVPlayer::~ZVPlayer()
{
    ZVPlayerListRemove(this);
    if (m_platform_player != nullptr)
        m_platform_player->Release();
    m_platform_player = nullptr;
    Assign(m_file_name, nullptr);
    Assign(m_resolved_file_name, nullptr);
    Assign(m_callbacks, nullptr);
    ReleaseCallbacks();
}

ZVControl *ZVPlayer::Clone(bool p_attach, uint32_t p_placement, bool p_invisible)
{
    ZVPlayer *t_copy = new (std::nothrow) ZVPlayer(*this);
    if (t_copy != nullptr && p_attach)
        t_copy->Attach(p_placement, p_invisible);
    return t_copy;
}

void ZVPlayer::Draw(ZVContext *p_context, const ZVRectangle &, bool p_isolated, bool)
{
    ZVControlDrawBegin(this, p_context, p_isolated);
    ZVRectangle t_rect = GetRect();
    ZVRectangle t_area = GetNativeLayerRect(t_rect);
    // While the movie is not offscreen, nothing is painted for it here. The size test matters
    // because the controller strip and the border can use up the whole of a small player.
    if (HasMovie() && IsOffscreen() && t_area.width > 0 && t_area.height > 0)
    {
        // The platform player scales its current frame to the area; without one the area is black.
        ZVImageBitmap *t_bitmap = nullptr;
        bool t_drawn = false;
        if (m_platform_player->LockBitmap(t_area.width, t_area.height, t_bitmap) && t_bitmap != nullptr)
        {
            // Frames are opaque, so their pixels are premultiplied as they are.
            ZVGRaster t_raster = {kZVGRasterFormatPremultipliedARGB, t_bitmap->width, t_bitmap->height,
                                  t_bitmap->stride, t_bitmap->pixels};
            ZVGImageRef t_image = nullptr;
            // A recording context keeps what it is given after the frame is unlocked: it gets a copy.
            if (p_context->GetType() == 2 ? ZVGImageCreateWithRaster(t_raster, t_image)
                                          : ZVGImageCreateWithRasterNoCopy(t_raster, t_image))
            {
                ZVImageDescriptor t_descriptor;
                t_descriptor.image = t_image;
                p_context->DrawImage(t_descriptor, 0, 0, uint16_t(t_bitmap->width), uint16_t(t_bitmap->height),
                                     t_area.x, t_area.y);
                // In the no-copy case the image points straight at the frame's pixels, so it must
                // be released before UnlockBitmap gives them back.
                ZVGImageRelease(t_image);
                t_drawn = true;
            }
            m_platform_player->UnlockBitmap(t_bitmap);
        }
        // Reached after a refused lock, a null bitmap or an image that could not be made.
        if (!t_drawn)
        {
            p_context->SetForeground(ZVColor{0, 0, 0});
            p_context->FillRect(t_area, false);
        }
    }
    if (GetFlag(kZVPlayerFlagShowController))
        DrawController(p_context);
    ZVControlDrawFrame(this, p_context, t_rect, false);
    ZVControlDrawFocusBorder(this, p_context, t_rect);
    ZVControlDrawEnd(this, p_context, p_isolated);
}

// The controller strip comes off the height first, then the border off what is left. A player no
// taller than the strip gets height 0, where a plain subtraction would wrap around in the
// uint16_t.
ZVRectangle ZVPlayer::GetNativeLayerRect(const ZVRectangle &p_rect) const
{
    ZVRectangle t_rect = p_rect;
    if (GetFlag(kZVPlayerFlagShowController))
        t_rect.height = uint16_t(t_rect.height > kZVPlayerControllerHeight ? t_rect.height - kZVPlayerControllerHeight
                                                                          : 0);
    if (GetFlag(kZVObjectFlagShowBorder))
        t_rect = ZVU_reduce_rect(t_rect, GetBorderWidth());
    return t_rect;
}

// ---- Life.

void ZVPlayer::Open()
{
    ZVControl::Open();
    // Runs after the base call because Prepare refuses a player that is not open. A failed prepare
    // is not passed on: the control stays open without a movie.
    Prepare();
}

// Opens can nest. A player that is still open after the base call keeps its movie and returns at
// the IsOpen test; the last close stops the movie and gives up the platform player, so the next
// Open makes a new one.
void ZVPlayer::Close()
{
    ZVControl::Close();
    // Every player's close closes the volume popup, whichever player it serves.
    if (ZVPlayerVolumeStack::IsWindowed())
        if (ZVPlayerVolumeStack *t_popup = ZVPlayerVolumeStack::Find(); t_popup != nullptr && t_popup->IsOpen())
            t_popup->Close();
    // The rate popup closes with the player it serves: left open it would take every press for nothing.
    if (ZVPlayerRateStack *t_popup = ZVPlayerRateStack::Find();
        t_popup != nullptr && t_popup->IsOpen() && t_popup->GetPlayer() == this)
        t_popup->Close();
    if (IsOpen())
        return;
    SetState(kZVPlayerStateClosing, true);
    // Taken before CloseMovie, which can delete a clip-mode player; afterwards the handle tells
    // whether the members may still be touched.
    ZVObjectHandle t_self = GetHandle();
    bool t_clip = IsClipMode();
    CloseMovie();
    // A clip-mode player is gone once its movie is closed.
    if (t_clip && !t_self.IsValid())
        return;
    SetState(kZVPlayerStateClosing, false);
    if (m_platform_player != nullptr)
    {
        m_platform_player->Release();
        m_platform_player = nullptr;
    }
}

// Undoes nested opens one Close at a time before the base class lets go. The CloseMovie after the
// loop returns early when the last Close has already dealt with the movie.
void ZVPlayer::RemoveReferences()
{
    while (IsOpen())
        Close();
    CloseMovie();
    ZVControl::RemoveReferences();
}

// The browse and help tools let a movie run on; a change to another tool pauses it. For an
// unprepared player SetPaused does nothing.
void ZVPlayer::ToolChanged(uint32_t p_tool)
{
    if (p_tool != kToolBrowse && p_tool != kToolHelp)
        SetPaused(true);
    ZVControl::ToolChanged(p_tool);
}

void ZVPlayer::Select()
{
    ZVControl::Select();
    // Follows the base call because SyncOffscreen reads the selected state: a selected player is
    // kept offscreen, so Draw paints its frames.
    SyncOffscreen(nullptr);
}

void ZVPlayer::Deselect()
{
    ZVControl::Deselect();
    SyncOffscreen(nullptr);
}

void ZVPlayer::RedrawIfVisible()
{
    if (IsOpen() && GetFlag(kZVObjectFlagVisible))
        Redraw();
}

// ---- Operations.

ZVStringRef ZVPlayer::GetPlatformVersion() const
{
    return ZVSTR("0.0");
}

// Acts when the delete mark is set, as SetClip does for a temporary clip. The name goes together
// with the file, so a later Prepare finds an empty name and opens no movie.
void ZVPlayer::DeleteTemporaryFile()
{
    if (m_delete_file_on_close == 0)
        return;
    if (m_file_name != nullptr && !ZVStringIsEmpty(m_file_name))
        ZVSystemDeleteFile(m_file_name);
    Assign(m_file_name, nullptr);
}

// The value starts at 0 because a platform player leaves it untouched when it does not support the
// property, so 0 can mean no movie as well as no answer. GetTimeScale and GetCurrentTime work the
// same way.
uint64_t ZVPlayer::GetDuration()
{
    uint64_t t_value = 0;
    if (HasMovie())
        m_platform_player->GetProperty(kZVPlatformPropertyDuration, kZVPlatformPropertyTypeUInt64, &t_value);
    return t_value;
}

uint64_t ZVPlayer::GetTimeScale()
{
    uint64_t t_value = 0;
    if (HasMovie())
        m_platform_player->GetProperty(kZVPlatformPropertyTimeScale, kZVPlatformPropertyTypeUInt64, &t_value);
    return t_value;
}

uint64_t ZVPlayer::GetCurrentTime()
{
    uint64_t t_value = 0;
    if (HasMovie())
        m_platform_player->GetProperty(kZVPlatformPropertyCurrentTime, kZVPlatformPropertyTypeUInt64, &t_value);
    return t_value;
}

void ZVPlayer::SetCurrentTime(uint64_t p_time, bool p_notify)
{
    uint64_t t_duration = GetDuration();
    // With a duration of 1000, a time of 1500 is stored as 1000. The member is both the value
    // handed to the platform player below and the time Prepare sets on a newly prepared movie.
    m_restore_time = p_time < t_duration ? p_time : t_duration;
    if (!HasMovie())
        return;
    m_platform_player->SetProperty(kZVPlatformPropertyCurrentTime, kZVPlatformPropertyTypeUInt64, &m_restore_time);
    if (p_notify)
        NotifyTimeChanged();
}

// Brings the platform player's selection into line with the stored one. The two are compared
// first, so a selection that already matches is neither set again nor announced.
void ZVPlayer::SyncSelection(bool p_notify)
{
    if (!HasMovie())
        return;
    uint64_t t_start = 0, t_finish = 0;
    m_platform_player->GetProperty(kZVPlatformPropertyStartTime, kZVPlatformPropertyTypeUInt64, &t_start);
    m_platform_player->GetProperty(kZVPlatformPropertyFinishTime, kZVPlatformPropertyTypeUInt64, &t_finish);
    if (t_start != m_start_time || t_finish != m_end_time)
    {
        // If either end is unset, both are sent as 0: a start of 200 with no end goes out as 0 and
        // 0. The stored members keep their values.
        bool t_unset = m_start_time == kZVPlayerTimeUnset || m_end_time == kZVPlayerTimeUnset;
        uint64_t t_new_start = t_unset ? 0 : m_start_time;
        uint64_t t_new_finish = t_unset ? 0 : m_end_time;
        m_platform_player->SetProperty(kZVPlatformPropertyFinishTime, kZVPlatformPropertyTypeUInt64, &t_new_finish);
        m_platform_player->SetProperty(kZVPlatformPropertyStartTime, kZVPlatformPropertyTypeUInt64, &t_new_start);
        if (p_notify)
            SendAtOnce("selectionChanged");
    }
    // While recording, the movie has to run beyond the selection's end to extend it, so the flag
    // is not pushed until the recording state is gone.
    if ((m_controller_state & kZVPlayerControllerRecording) == 0)
        SyncPlaySelection(GetFlag(kZVPlayerFlagPlaySelection));
}

void ZVPlayer::SyncLooping(bool p_flag)
{
    if (!HasMovie())
        return;
    m_platform_player->SetProperty(kZVPlatformPropertyLoop, kZVPlatformPropertyTypeBool, &p_flag);
}

// A rate of 0 means paused. The paused state is set before the message goes out, so whatever
// handles the message sees the new state. Messages mark a change of that state: going from rate 1
// to rate 2 sends none.
void ZVPlayer::ApplyPlayRate()
{
    if (HasMovie())
    {
        if (m_play_rate != 0)
        {
            m_platform_player->SetProperty(kZVPlatformPropertyPlayRate, kZVPlatformPropertyTypeDouble, &m_play_rate);
            m_platform_player->Start(m_play_rate);
        }
        else
            m_platform_player->Stop();
    }
    if (m_play_rate == 0)
    {
        bool t_was_paused = GetState(kZVPlayerStatePaused);
        SetState(kZVPlayerStatePaused, true);
        if (!t_was_paused)
            SendAtOnce("playPaused");
    }
    else
    {
        bool t_was_paused = GetState(kZVPlayerStatePaused);
        SetState(kZVPlayerStatePaused, false);
        if (t_was_paused)
            SendAtOnce("playStarted");
    }
}

// The strip is added to or taken from the player's height, so the area GetNativeLayerRect leaves
// for the picture keeps its size. The sum is made in int32_t and clamped because the height field
// holds 0 to 65535.
void ZVPlayer::SyncShowController(bool p_shown)
{
    if (m_platform_player == nullptr)
        return;
    ZVRectangle t_rect = m_rect;
    int32_t t_height = int32_t(t_rect.height) + (p_shown ? kZVPlayerControllerHeight : -kZVPlayerControllerHeight);
    t_rect.height = uint16_t(t_height < 0 ? 0 : t_height > 65535 ? 65535 : t_height);
    SetRectangle(t_rect);
    Redraw();
}

void ZVPlayer::SyncShowSelection(bool p_flag)
{
    if (HasMovie())
        m_platform_player->SetProperty(kZVPlatformPropertyShowSelection, kZVPlatformPropertyTypeBool, &p_flag);
}

void ZVPlayer::SyncPlaySelection(bool p_flag)
{
    if (HasMovie())
        m_platform_player->SetProperty(kZVPlatformPropertyPlaySelection, kZVPlatformPropertyTypeBool, &p_flag);
}

// Asks the platform player rather than the paused state bit, and counts a missing movie as paused.
// SetPaused relies on the answer to tell a real change from a repeated call.
bool ZVPlayer::IsPaused()
{
    if (!HasMovie())
        return true;
    return !m_platform_player->IsPlaying();
}

// Writes a line of id, name, offset and duration for each track, such as 1,Video,0,500, with line
// breaks between the lines and none after the last. An unprepared player gives an empty text.
bool ZVPlayer::GetTracksText(ZVStringRef &r_text)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return false;
    if (IsPrepared() && m_platform_player != nullptr)
    {
        uint32_t t_count = 0;
        m_platform_player->CountTracks(t_count);
        for (uint32_t i = 0; i < t_count; i++)
        {
            uint32_t t_id = 0, t_offset = 0, t_duration = 0;
            ZVStringRef t_name = nullptr;
            m_platform_player->GetTrackProperty(i, kZVPlatformTrackPropertyId, kZVPlatformPropertyTypeUInt32, &t_id);
            m_platform_player->GetTrackProperty(i, kZVPlatformTrackPropertyName, kZVPlatformPropertyTypeString,
                                                &t_name);
            m_platform_player->GetTrackProperty(i, kZVPlatformTrackPropertyOffset, kZVPlatformPropertyTypeUInt32,
                                                &t_offset);
            m_platform_player->GetTrackProperty(i, kZVPlatformTrackPropertyDuration, kZVPlatformPropertyTypeUInt32,
                                                &t_duration);
            bool t_ok = ZVStringAppendFormat(t_text.Get(), i == 0 ? "%u,%@,%u,%u" : "\n%u,%@,%u,%u", t_id,
                                             t_name != nullptr ? t_name : kZVEmptyString, t_offset, t_duration);
            // The get hands over a reference to the name, so it is released before a failed append
            // returns; otherwise that path would leak it.
            if (t_name != nullptr)
                ZVValueRelease(t_name);
            if (!t_ok)
                return false;
        }
    }
    return ZVStringCopy(t_text.Get(), r_text);
}

// The reverse of GetNativeLayerRect: the movie's rectangle grown by the controller strip and the
// border. Without a controller and with a border of 2, a movie of 320 by 240 gives 324 by 244. An
// unprepared player answers with its stored natural size, which CloseMovie resets to 0.
ZVRectangle ZVPlayer::GetFormattedRect()
{
    if (!IsPrepared() || m_platform_player == nullptr)
        return ZVRectangle{0, 0, m_natural_width, m_natural_height};
    ZVRectangle t_rect{0, 0, 0, 0};
    m_platform_player->GetProperty(kZVPlatformPropertyMovieRect, kZVPlatformPropertyTypeRectangle, &t_rect);
    if (GetFlag(kZVPlayerFlagShowController))
        t_rect.height = uint16_t(t_rect.height + kZVPlayerControllerHeight);
    if (GetFlag(kZVObjectFlagShowBorder))
        t_rect = ZVU_reduce_rect(t_rect, -int32_t(GetBorderWidth()));
    return t_rect;
}

// Reads straight into the member, so the stored loudness follows the platform player and stays as
// it was when there is none or it does not answer.
uint32_t ZVPlayer::GetLoudness()
{
    if (IsPrepared() && m_platform_player != nullptr)
        m_platform_player->GetProperty(kZVPlatformPropertyVolume, kZVPlatformPropertyTypeUInt16, &m_play_loudness);
    return m_play_loudness;
}

void ZVPlayer::SyncLoudness()
{
    if (IsPrepared() && m_platform_player != nullptr)
        m_platform_player->SetProperty(kZVPlatformPropertyVolume, kZVPlatformPropertyTypeUInt16, &m_play_loudness);
}

// p_stored is both the fallback and the slot the platform player writes to, so an unsupported
// property comes back as the stored value. The balance and pan getters then store the answer,
// which keeps the last value known after the movie closes.
double ZVPlayer::FetchPlatformDouble(uint32_t p_property, double p_stored)
{
    if (IsPrepared() && m_platform_player != nullptr)
        m_platform_player->GetProperty(p_property, kZVPlatformPropertyTypeDouble, &p_stored);
    return p_stored;
}

void ZVPlayer::StorePlatformDouble(uint32_t p_property, double p_value)
{
    if (IsPrepared() && m_platform_player != nullptr)
        m_platform_player->SetProperty(p_property, kZVPlatformPropertyTypeDouble, &p_value);
}

double ZVPlayer::GetLeftBalance()
{
    m_left_balance = FetchPlatformDouble(kZVPlatformPropertyLeftBalance, m_left_balance);
    return m_left_balance;
}

void ZVPlayer::SetLeftBalance(double p_value)
{
    m_left_balance = p_value;
    StorePlatformDouble(kZVPlatformPropertyLeftBalance, p_value);
}

double ZVPlayer::GetRightBalance()
{
    m_right_balance = FetchPlatformDouble(kZVPlatformPropertyRightBalance, m_right_balance);
    return m_right_balance;
}

void ZVPlayer::SetRightBalance(double p_value)
{
    m_right_balance = p_value;
    StorePlatformDouble(kZVPlatformPropertyRightBalance, p_value);
}

double ZVPlayer::GetAudioPan()
{
    m_audio_pan = FetchPlatformDouble(kZVPlatformPropertyAudioPan, m_audio_pan);
    return m_audio_pan;
}

void ZVPlayer::SetAudioPan(double p_value)
{
    m_audio_pan = p_value;
    StorePlatformDouble(kZVPlatformPropertyAudioPan, p_value);
}

// Absolute names and names with a listed scheme are accepted without checking that they exist.
// Other names are tried through the stack first and then in the current folder, and must exist
// there. On success the caller releases r_path; on failure it is not written, so the caller
// presets it.
bool ZVPlayer::ResolveFilePath(ZVStringRef p_name, ZVStringRef &r_path)
{
    if (p_name == nullptr || ZVStringIsEmpty(p_name))
        return false;
    if (ZVU_path_is_absolute(p_name) || ZVStringBeginsWithCString(p_name, "http://", kZVStringOptionCaseless) ||
        ZVStringBeginsWithCString(p_name, "https://", kZVStringOptionCaseless) ||
        ZVStringBeginsWithCString(p_name, "ftp://", kZVStringOptionCaseless) ||
        ZVStringBeginsWithCString(p_name, "file://", kZVStringOptionCaseless))
    {
        r_path = ZVValueRetain(p_name);
        return true;
    }
    ZVObjectHandle t_handle = GetStack();
    ZVStack *t_stack = ZVStackFromObject(t_handle.Get());
    if (t_stack == nullptr)
        return false;
    ZVAutoRelease<ZVStringRef> t_path;
    if (t_stack->ResolveFilePath(p_name, t_path.Out()) && ZVSystemExists(t_path.Get(), true))
    {
        r_path = t_path.Take();
        return true;
    }
    ZVAutoRelease<ZVStringRef> t_current;
    if (t_stack->PathInCurrentFolder(p_name, t_current.Out()) && ZVSystemExists(t_current.Get(), true))
    {
        r_path = t_current.Take();
        return true;
    }
    return false;
}

void ZVPlayer::FitToMovie(const ZVRectangle &p_movie)
{
    // Stored before the lock test, so a player with a locked location still learns its movie's
    // size while keeping its own rectangle.
    m_natural_width = p_movie.width;
    m_natural_height = p_movie.height;
    if (GetFlag(kZVObjectFlagLockLocation))
        return;
    ZVRectangle t_old = m_rect;
    ZVRectangle t_rect = m_rect;
    // A movie without height, such as one with sound alone, leaves just the controller strip;
    // width and position stay.
    if (m_natural_height == 0)
        t_rect.height = kZVPlayerControllerHeight;
    else
    {
        // Worked out in int32_t because the strip and two border widths can push a size past
        // 65535. A movie 320 wide with a border of 3 asks for 326, and the new size is then
        // centred on the old rectangle.
        int32_t t_width = m_natural_width;
        int32_t t_height = m_natural_height + (GetFlag(kZVPlayerFlagShowController) ? kZVPlayerControllerHeight : 0);
        if (GetFlag(kZVObjectFlagShowBorder))
        {
            t_width += 2 * GetBorderWidth();
            t_height += 2 * GetBorderWidth();
        }
        t_rect = ZVU_center_rect(m_rect, t_width > 65535 ? 65535 : t_width, t_height > 65535 ? 65535 : t_height);
    }
    if (t_rect.x != t_old.x || t_rect.y != t_old.y || t_rect.width != t_old.width || t_rect.height != t_old.height)
        SetRectAndRedraw(t_rect, true);
}

// Resolves the name, gives it to the platform player, checks the movie, fits the rectangle and
// then pushes the stored settings. An empty file name returns true without setting the prepared
// state, so a caller that needs a movie must test the name itself, as Play does.
bool ZVPlayer::Prepare()
{
    if (IsPrepared())
        return true;
    if (!IsOpen())
        return false;
    // A platform player made by an earlier, failed attempt is used again; it is kept until the
    // player closes.
    if (m_platform_player == nullptr && !ZVPlatformPlayerCreate(m_dont_use_qt, m_platform_player))
        return false;
    // There are no platform windows for a stack to give on this host.
    if (!m_platform_player->SetParentView(nullptr))
        return false;
    ZVStringRef t_resolved = nullptr;
    bool t_resolve_failed = !ResolveFilePath(m_file_name, t_resolved);
    Assign(m_resolved_file_name, t_resolve_failed ? kZVEmptyString : t_resolved);
    if (t_resolved != nullptr)
        ZVValueRelease(t_resolved);
    bool t_url = false;
    // The scheme decides whether the name goes out as a URL or as a file path. The match ignores
    // letter case and looks no further than the colon.
    for (const char *t_scheme : {"https:", "http:", "ftp:", "file:", "rtsp:"})
        t_url = t_url || ZVStringBeginsWithCString(m_resolved_file_name, t_scheme, kZVStringOptionCaseless);
    m_platform_player->SetProperty(t_url ? kZVPlatformPropertyURL : kZVPlatformPropertyFilePath,
                                   kZVPlatformPropertyTypeStringRef, &m_resolved_file_name);
    if (m_file_name == nullptr || ZVStringIsEmpty(m_file_name))
        return true;

    // Both values are preset because a get may leave them untouched: a platform player that does
    // not answer counts as having a valid movie without a size.
    ZVRectangle t_movie{0, 0, 0, 0};
    bool t_invalid = false;
    m_platform_player->GetProperty(kZVPlatformPropertyMovieRect, kZVPlatformPropertyTypeRectangle, &t_movie);
    m_platform_player->GetProperty(kZVPlatformPropertyInvalid, kZVPlatformPropertyTypeBool, &t_invalid);
    if (t_invalid || t_resolve_failed)
    {
        // When the host's media framework is what failed, the result names what it lacks.
        const char *t_failure = t_resolve_failed ? nullptr : g_zv_media_services->failure();
        if (t_failure == nullptr)
            SetResultText(kZVPlayerNoMovieReference);
        else
        {
            std::string t_text = std::string(kZVPlayerNoMovieReference) + ": " + t_failure;
            SetResultText(t_text.c_str());
        }
        return false;
    }
    FitToMovie(t_movie);

    bool t_flag;
    // CloseMovie resets the restore time to 0, so a movie prepared after a close starts at the
    // beginning unless a time has been stored since.
    m_platform_player->SetProperty(kZVPlatformPropertyCurrentTime, kZVPlatformPropertyTypeUInt64, &m_restore_time);
    t_flag = GetFlag(kZVPlayerFlagLooping);
    m_platform_player->SetProperty(kZVPlatformPropertyLoop, kZVPlatformPropertyTypeBool, &t_flag);
    t_flag = GetFlag(kZVPlayerFlagShowSelection);
    m_platform_player->SetProperty(kZVPlatformPropertyShowSelection, kZVPlatformPropertyTypeBool, &t_flag);
    t_flag = GetFlag(kZVPlayerFlagMirrored);
    m_platform_player->SetProperty(kZVPlatformPropertyMirrored, kZVPlatformPropertyTypeBool, &t_flag);
    m_play_rate = 0;
    SyncSelection(false);
    t_flag = GetFlag(kZVPlayerFlagPlaySelection);
    m_platform_player->SetProperty(kZVPlatformPropertyPlaySelection, kZVPlatformPropertyTypeBool, &t_flag);
    // Callbacks set while there was no platform player were stored as text alone; here they become
    // records and markers.
    RebuildCallbacks();
    t_flag = GetFlag(kZVPlayerFlagAlwaysBuffer);
    m_platform_player->SetProperty(kZVPlatformPropertyOffscreen, kZVPlatformPropertyTypeBool, &t_flag);

    Redraw();
    m_platform_player->SetProperty(kZVPlatformPropertyVolume, kZVPlatformPropertyTypeUInt16, &m_play_loudness);
    ClearResult();
    // Set last, so the failing returns above leave the player unprepared and the next call goes
    // through all the steps again.
    SetState(kZVPlayerStatePrepared | kZVPlayerStatePaused, true);
    return true;
}

// Prepare also succeeds for an empty file name, so the name is tested again before anything is
// started.
bool ZVPlayer::Play()
{
    if (!Prepare() || m_file_name == nullptr || ZVStringIsEmpty(m_file_name))
        return false;
    return SetPaused(false);
}

bool ZVPlayer::SetPaused(bool p_paused)
{
    if (!IsPrepared())
        return false;
    if (p_paused)
        m_controller_state &= uint8_t(~kZVPlayerControllerRecording);
    if (m_platform_player == nullptr)
        return false;
    // Asked before Start or Stop changes the answer. The messages below then mark a real change,
    // and pausing a movie that is already paused sends none.
    bool t_was_paused = IsPaused();
    if (!p_paused)
    {
        // While recording, the play-selection setting is held off so that playing can go past the
        // present end of the selection.
        SyncPlaySelection(GetFlag(kZVPlayerFlagPlaySelection) &&
                          (m_controller_state & kZVPlayerControllerRecording) == 0);
        // Pausing sets m_play_rate to 0, so the rate to resume at has to come from the platform
        // player.
        m_platform_player->GetProperty(kZVPlatformPropertyPlayRate, kZVPlatformPropertyTypeDouble, &m_play_rate);
        m_platform_player->Start(m_play_rate);
    }
    else
    {
        m_platform_player->Stop();
        m_play_rate = 0;
    }
    if (t_was_paused && !p_paused)
        SendAtOnce("playStarted");
    else if (!t_was_paused && p_paused)
        SendAtOnce("playPaused");
    SetState(kZVPlayerStatePaused, p_paused);
    return true;
}

void ZVPlayer::StepForward()
{
    if (IsPrepared() && m_platform_player != nullptr)
        m_platform_player->Step(1);
}

void ZVPlayer::StepBackward()
{
    if (IsPrepared() && m_platform_player != nullptr)
        m_platform_player->Step(-1);
}

// Stops the movie but keeps the platform player, which Close or the destructor releases. In clip
// mode this can delete the object, so callers must not touch members afterwards without checking:
// Close tests a handle and Timer returns at once.
bool ZVPlayer::CloseMovie()
{
    m_natural_width = m_natural_height = 0;
    if (!IsPrepared())
        return false;
    m_controller_state &= uint8_t(~kZVPlayerControllerRecording);
    // Must be cleared before the clip is removed below: RemoveReferences calls CloseMovie again,
    // and the nested call stops at the prepared test instead of starting a second removal.
    SetState(kZVPlayerStatePrepared | kZVPlayerStatePaused, false);
    m_restore_time = 0;
    if (m_platform_player != nullptr)
        m_platform_player->Stop();
    DeleteTemporaryFile();
    if (IsClipMode())
    {
        // The clip's player exists for one movie.
        ZVObjectHandle t_self = GetHandle();
        // If Delete refuses, the player stays where it is with its movie closed.
        if (t_self.IsValid() && Delete())
        {
            RemoveReferences();
            ScheduleDelete(false);
        }
    }
    return true;
}

// Stores the settings and opens nothing; preparing or playing is left to the caller. The clip mark
// is what makes Timer close the movie on playStopped and CloseMovie then remove the player.
void ZVPlayer::SetClip(ZVStringRef p_path, bool p_temporary)
{
    Assign(m_file_name, p_path != nullptr ? p_path : kZVEmptyString);
    m_delete_file_on_close = p_temporary ? 1 : 0;
    m_clip_mode = 1;
}

// In a movie of length 1000, a start of 1500 becomes 1000. ApplyEndTime makes no such check and
// passes m_end_time on as it stands.
void ZVPlayer::SetStartTime(uint64_t p_time)
{
    if (p_time != 0)
    {
        uint64_t t_duration = GetDuration();
        m_start_time = p_time <= t_duration ? p_time : t_duration;
    }
    else
        m_start_time = 0;
    if (HasMovie())
        m_platform_player->SetProperty(kZVPlatformPropertyStartTime, kZVPlatformPropertyTypeUInt64, &m_start_time);
}

void ZVPlayer::ApplyEndTime()
{
    if (HasMovie())
        m_platform_player->SetProperty(kZVPlatformPropertyFinishTime, kZVPlatformPropertyTypeUInt64, &m_end_time);
}

// One reason is enough to go offscreen: the player is selected or buffered, its stack runs a
// visual effect, a context is given, the layer flag is set or the tool is not browse. The answer
// is worked out afresh on each call, so the setting is dropped once the last reason has gone.
void ZVPlayer::SyncOffscreen(ZVContext *p_context)
{
    bool t_offscreen = GetState(kZVControlStateSelected) || GetFlag(kZVPlayerFlagAlwaysBuffer);
    ZVObjectHandle t_stack = GetStack();
    if (t_stack.IsValid() && t_stack.Get()->GetState(kZVControlStateVisualEffect))
        t_offscreen = true;
    // A context given here is a recording one: this build has no other kind to draw into.
    if (p_context != nullptr)
        t_offscreen = true;
    if ((GetLayer().flags & 0x10) != 0 || ToolOf(this) != kToolBrowse)
        t_offscreen = true;
    if (m_platform_player != nullptr)
        m_platform_player->SetProperty(kZVPlatformPropertyOffscreen, kZVPlatformPropertyTypeBool, &t_offscreen);
}

bool ZVPlayer::IsOffscreen()
{
    bool t_offscreen = false;
    if (HasMovie())
        m_platform_player->GetProperty(kZVPlatformPropertyOffscreen, kZVPlatformPropertyTypeBool, &t_offscreen);
    return t_offscreen;
}

// ---- Callbacks.

void ZVPlayer::ReleaseCallbacks()
{
    // The count covers finished records alone, so both names can be released without a null test.
    // Pointer and count are reset below, which lets the method be called again.
    for (uint32_t i = 0; i < m_callback_count; i++)
    {
        ZVValueRelease(m_callback_records[i].message);
        ZVValueRelease(m_callback_records[i].parameter);
    }
    ZVMemoryDeleteArray(m_callback_records);
    m_callback_records = nullptr;
    m_callback_count = 0;
}

void ZVPlayer::SetCallbacks(ZVStringRef p_text)
{
    Assign(m_callbacks, p_text != nullptr ? p_text : kZVEmptyString);
    RebuildCallbacks();
}

void ZVPlayer::RebuildCallbacks()
{
    if (m_platform_player == nullptr)
        return;
    ReleaseCallbacks();
    ZVStringRef t_text = m_callbacks != nullptr ? m_callbacks : kZVEmptyString;
    uint32_t t_length = ZVStringGetLength(t_text);
    uint32_t t_at = 0;
    // For a text of 1000,markOne and a second line, the first turn finds the comma at 4 and the
    // line break at 12, so the next turn starts at 13. A final line break adds no record, because
    // the position then equals the length.
    while (t_at < t_length)
    {
        uint32_t t_comma = t_at;
        while (t_comma < t_length && ZVStringGetCharAtIndex(t_text, t_comma) != ',')
            t_comma++;
        // A line without a comma ends the list here, and the markers stay as the platform player has them.
        if (t_comma == t_length)
            return;
        uint32_t t_end = t_comma + 1;
        while (t_end < t_length && ZVStringGetCharAtIndex(t_text, t_end) != '\n')
            t_end++;
        // The resize works on a copy of the count. m_callback_count itself grows after the record
        // is complete, so ReleaseCallbacks does not reach a half-filled record when a step below
        // fails.
        uint32_t t_count = m_callback_count;
        if (!ZVMemoryResizeArray(t_count + 1, m_callback_records, t_count))
            return;
        ZVPlayerCallback &t_record = m_callback_records[m_callback_count];
        t_record.time = ParseTime(t_text, t_at, t_comma);
        uint32_t t_message = t_comma + 1;
        while (t_message < t_end && IsSpace(ZVStringGetCharAtIndex(t_text, t_message)))
            t_message++;
        uint32_t t_space = t_message;
        while (t_space < t_end && !IsSpace(ZVStringGetCharAtIndex(t_text, t_space)))
            t_space++;
        // The message ends at the first blank, and the rest of the line from that blank on is the
        // parameter. With nothing after the message, the time as typed serves instead: 0100,mark
        // has the time 100 and the parameter 0100.
        bool t_ok = NameFromRange(t_text, t_message, t_space, t_record.message);
        if (t_space < t_end)
            t_ok = t_ok && NameFromRange(t_text, t_space, t_end, t_record.parameter);
        else
            t_ok = t_ok && NameFromRange(t_text, t_at, t_comma, t_record.parameter);
        if (!t_ok)
        {
            if (t_record.message != nullptr)
                ZVValueRelease(t_record.message);
            t_record = ZVPlayerCallback{};
            return;
        }
        m_callback_count += 1;
        t_at = t_end + 1;
    }
    if (m_file_name == nullptr || ZVStringIsEmpty(m_file_name))
        return;
    // With no callbacks the array stays null and the list goes out with a count of 0, so the
    // platform player is told that there are no markers now.
    uint64_t *t_times = nullptr;
    if (m_callback_count != 0 && !ZVMemoryNewArray(m_callback_count, t_times))
        return;
    for (uint32_t i = 0; i < m_callback_count; i++)
        t_times[i] = m_callback_records[i].time;
    ZVPlatformPlayerMarkerList t_list{t_times, m_callback_count};
    m_platform_player->SetProperty(kZVPlatformPropertyMarkers, kZVPlatformPropertyTypeMarkerList, &t_list);
    // The times are freed straight after the set, so a platform player has to copy those it wants
    // to keep.
    ZVMemoryDeleteArray(t_times);
}

// ---- Messages and events.

void ZVPlayer::SendAtOnce(const char *p_message)
{
    // Calls Timer directly instead of queuing, so the state changes and handling are finished when
    // this returns.
    Timer(ZVNAME(p_message), nullptr);
}

void ZVPlayer::PostCurrentTimeChanged()
{
    // While one message waits, further changes add none. Timer clears the mark and fills in the
    // time at delivery: a message queued at 1000 and delivered at 1040 carries 1040.
    if (GetState(kZVPlayerStateTimePending) || g_engine.screen == nullptr)
        return;
    ZVParameter *t_chain = nullptr;
    ZVAutoRelease<ZVNumberRef> t_number;
    ZVValueRef t_value = nullptr;
    if (ZVNumberCreateWithReal(double(GetCurrentTime()), t_number.Out()))
        t_value = t_number.Get();
    if (t_value == nullptr || !ZVParameterChainCreateWithValues(&t_value, 1, t_chain))
        return;
    uint32_t t_id;
    if (!g_engine.screen->AddPendingMessage(this, ZVNAME("currentTimeChanged"), ZVSystemGetTime(), t_chain, t_id))
    {
        // The queue did not take the chain, so it is freed here. The mark stays clear, which lets
        // the next change of time try again.
        ZVParameterChainDelete(t_chain);
        return;
    }
    SetState(kZVPlayerStateTimePending, true);
}

void ZVPlayer::NotifyMarker(uint64_t p_time)
{
    if (g_engine.screen == nullptr)
        return;
    for (uint32_t i = 0; i < m_callback_count; i++)
    {
        // The comparison is exact, so a platform player must report the very value it was given in
        // the marker list. Records that share a time each queue their own message, in list order.
        if (m_callback_records[i].time != p_time)
            continue;
        ZVValueRef t_value = ZVNameGetString(m_callback_records[i].parameter);
        ZVParameter *t_chain = nullptr;
        uint32_t t_id;
        if (ZVParameterChainCreateWithValues(&t_value, 1, t_chain) &&
            !g_engine.screen->AddPendingMessage(this, m_callback_records[i].message, ZVSystemGetTime(), t_chain,
                                                t_id))
            ZVParameterChainDelete(t_chain);
    }
}

void ZVPlayer::NotifyTimeChanged()
{
    if ((m_controller_state & kZVPlayerControllerRecording) != 0)
    {
        // Without Shift the recording ends: SetPaused clears the recording state, but the time
        // reached is still taken into the selection below, and SyncSelection then restores the
        // play-selection setting.
        if ((g_zv_input_services->get_modifier_state() & kZVModifierShift) == 0)
            SetPaused(true);
        uint64_t t_now = GetCurrentTime();
        // With a selection from 100 to 500, a time of 600 moves the end, 300 moves the start and
        // 50 changes neither.
        if (m_end_time == kZVPlayerTimeUnset || t_now > m_end_time)
            m_end_time = t_now;
        else if (t_now < m_end_time && (m_start_time == kZVPlayerTimeUnset || t_now > m_start_time))
            m_start_time = t_now;
        SyncSelection(true);
    }
    PostCurrentTimeChanged();
}

void ZVPlayer::NotifyFinished()
{
    // The paused state is not set here. It follows when Timer receives the queued message, as does
    // the closing of a clip, so the player is not removed while this notification is still
    // running.
    m_play_rate = 0;
    if (g_engine.screen != nullptr)
    {
        uint32_t t_id;
        g_engine.screen->AddPendingMessage(this, ZVNAME("playStopped"), ZVSystemGetTime(), nullptr, t_id);
    }
}

void ZVPlayer::NotifyFrame()
{
    RedrawIfVisible();
}

void ZVPlayer::NotifyRateChanged()
{
    RedrawIfVisible();
}

void ZVPlayer::Timer(ZVNameRef p_name, ZVParameter *p_parameters)
{
    // Names are compared without regard to case. The state is brought up to date before the base
    // class gets the message, whether it was queued or came through SendAtOnce.
    if (ZVNameIsEqualToCaseless(p_name, ZVNAME("playStarted")))
        SetState(kZVPlayerStatePaused, false);
    else if (ZVNameIsEqualToCaseless(p_name, ZVNAME("playPaused")))
    {
        SetState(kZVPlayerStatePaused, true);
        m_controller_state &= uint8_t(~kZVPlayerControllerRecording);
    }
    else if (ZVNameIsEqualToCaseless(p_name, ZVNAME("playStopped")))
    {
        SetState(kZVPlayerStatePaused, true);
        m_controller_state &= uint8_t(~kZVPlayerControllerRecording);
        if (IsClipMode())
        {
            // CloseMovie may have removed the clip's player, so the message is not passed on to
            // the base class and no member is touched.
            CloseMovie();
            return;
        }
    }
    else if (ZVNameIsEqualToCaseless(p_name, ZVNAME("currentTimeChanged")))
    {
        // A script's own message without the time passes unchanged and leaves the mark alone.
        if (p_parameters != nullptr)
        {
            SetState(kZVPlayerStateTimePending, false);
            p_parameters->SetReal(double(GetCurrentTime()));
        }
    }
    else if (ZVNameIsEqualToCaseless(p_name, ZVNAME("internal")))
    {
        // Repeats the controller's action while the button is held: each turn queues the next
        // after blink_rate, until the pressed state is cleared.
        ControllerHeldScan();
        if (GetState(kZVControlStatePressed) && g_engine.screen != nullptr)
            g_engine.screen->DelayMessage(this, ZVNAME("internal"), g_engine.blink_rate);
    }
    ZVControl::Timer(p_name, p_parameters);
}

// ---- Keys and mouse.

bool ZVPlayer::KeyDown(ZVStringRef p_text, uint32_t p_key)
{
    // Escape closes an open popup.
    uint8_t t_popups = kZVPlayerControllerVolumeShown | kZVPlayerControllerRateShown;
    if (p_key == kZVKeyEscape && (m_controller_state & t_popups) != 0)
    {
        m_controller_state &= uint8_t(~t_popups);
        RedrawIfVisible();
        return true;
    }
    // With Shift held the key goes no further: neither the playing keys below nor the base class
    // see it.
    bool t_shift = (g_zv_input_services->get_modifier_state() & kZVModifierShift) != 0;
    if (t_shift)
    {
        if (IsPrepared() && p_key == kZVKeySpace)
        {
            // Space with Shift records a selection while paused and ends the recording while playing.
            if (IsPaused())
                m_controller_state |= kZVPlayerControllerRecording;
            else
                m_controller_state &= uint8_t(~kZVPlayerControllerRecording);
        }
        return true;
    }
    if (IsPrepared())
    {
        if (p_key == kZVKeySpace || p_key == kZVKeyReturn)
            SetPaused(!IsPaused());
        else if (p_key == kZVKeyLeft || p_key == kZVKeyRight)
        {
            // Read before the step, so a movie that was playing is paused after moving, while one
            // already at rest is just stepped.
            bool t_playing = !IsPaused();
            if (p_key == kZVKeyLeft)
                StepBackward();
            else
                StepForward();
            if (t_playing)
                SetPaused(true);
        }
    }
    // The playing keys also go on to the base class unless messages are turned off, and the key
    // counts as handled either way.
    if (!GetState(kZVObjectStateNoMessages))
        ZVObject::KeyDown(p_text, p_key);
    return true;
}

bool ZVPlayer::KeyUp(ZVStringRef, uint32_t)
{
    return false;
}

bool ZVPlayer::MouseDown(uint32_t p_button)
{
    // A second button is refused while one is down, so there is one press at a time for MouseUp to
    // end.
    if (GetState(kZVControlStatePressed) || GetFlag(kZVObjectFlagDisabled))
        return false;
    if (GetState(kZVObjectStateGrab))
        return ZVObject::MouseDown(p_button);
    SetState(kZVControlStatePressed, true);
    if (p_button != 1)
    {
        MessageWithValue(kZVNameMouseDown, p_button == 2 ? ZVSTR("2") : ZVSTR("3"));
        return true;
    }
    switch (ToolOf(this))
    {
    case kToolBrowse:
        // The controller takes the press before the mouseDown message is sent. The delayed message
        // then starts the repeat that Timer keeps going.
        ControllerMouseDown((g_zv_input_services->get_modifier_state() & kZVModifierShift) != 0);
        MessageWithValue(kZVNameMouseDown, ZVSTR("1"));
        if (g_engine.screen != nullptr)
            g_engine.screen->DelayMessage(this, ZVNAME("internal"), g_engine.blink_rate);
        return true;
    case kToolHelp:
        return true;
    case kToolPointer:
    case kToolPlayer:
        SetPaused(true);
        MouseDownWithTool(true);
        return true;
    default:
        // This tool makes no use of the press, so the state is undone; left set, it would have the
        // next MouseDown refused.
        SetState(kZVControlStatePressed, false);
        return false;
    }
}

bool ZVPlayer::MouseUp(uint32_t p_button)
{
    // Ignores a release whose press was never accepted, such as one refused by MouseDown for a
    // disabled player.
    if (!GetState(kZVControlStatePressed))
        return false;
    if (GetState(kZVObjectStateGrab))
        return ZVObject::MouseUp(p_button);
    SetState(kZVControlStatePressed, false);
    // The last recorded position decides between mouseUp inside the player and mouseRelease
    // outside it, since this call carries no coordinates.
    bool t_inside = ZVU_point_in_rect(m_rect, m_last_mouse.x, m_last_mouse.y);
    ZVStringRef t_button = p_button == 1 ? ZVSTR("1") : p_button == 2 ? ZVSTR("2") : ZVSTR("3");
    uint32_t t_tool = ToolOf(this);
    if (p_button == 1 && t_tool == kToolHelp)
    {
        SendHelp();
        return true;
    }
    if (p_button == 1 && (t_tool == kToolPointer || t_tool == kToolPlayer))
    {
        EndMouseDrag(true, false);
        return true;
    }
    MessageWithValue(t_inside ? kZVNameMouseUp : kZVNameMouseRelease, t_button);
    if (p_button == 1)
    {
        // The pressed state is already clear, so Timer would queue no further turn, but a message
        // still waiting would run one more scan after the release.
        ZVScreenCancelMessages(this, ZVNAME("internal"));
        ControllerMouseUp();
    }
    return true;
}

bool ZVPlayer::MouseMove(int32_t p_x, int32_t p_y)
{
    // The controller hears of a move after the base class has accepted it; a refused move is
    // reported as unhandled.
    if (!ZVControl::MouseMove(p_x, p_y))
        return false;
    ControllerMouseMove(p_x, p_y);
    return true;
}

void ZVPlayer::MouseRelease(uint32_t p_button)
{
    ZVControl::MouseRelease(p_button);
}

ZVPlayer *ZVPlayerCast(ZVObject *p_object)
{
    // The type code and the property table must both match before the static_cast. A null object
    // gives null, so callers can pass the result of a lookup directly.
    if (p_object == nullptr || p_object->GetType() != kZVChunkTypePlayer ||
        p_object->GetPropertyTable() != &kZVPlayerPropertyTable)
        return nullptr;
    return static_cast<ZVPlayer *>(p_object);
}

ZVControl *ZVPlayerCreate()
{
    // Gives null when memory runs out instead of throwing, so the caller has to check.
    return new (std::nothrow) ZVPlayer();
}

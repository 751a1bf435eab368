// The player's 38 properties and the script-visible types behind them: media types, status and the
// panorama constraints.
#include <cmath>
#include <cstdint>

#include "engine/media/platform_player.h"
#include "engine/media/player.h"
#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "engine/script/exec_context.h"
#include "foundation/memory.h"
#include "engine/script/variable.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"

namespace
{
// Turns the untyped target each accessor receives into the player. The cast is unchecked, so the
// rows of this table may be used only with a target whose object is a player. Most accessors below
// start here, then read or change the player's stored state, and pass changes on to the platform
// player where there is one.
ZVPlayer *Self(void *p_target)
{
    return static_cast<ZVPlayer *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
}

// A script's number as a movie time: truncated, negative and NaN values giving 0.
uint64_t ToTime(double p_value)
{
    // Written as a negated test because any comparison with NaN is false: NaN therefore lands here
    // together with zero and negative numbers.
    if (!(p_value > 0))
        return 0;
    // The literal rounds to 2^64 as a double, and converting a value that large to uint64_t is
    // undefined, so it is capped first. Smaller values lose their fraction: 2.9 becomes 2.
    return p_value >= 18446744073709551615.0 ? UINT64_MAX : uint64_t(p_value);
}

// ---- Flags.

template <uint32_t kMask> void GetFlag(ZVExecContext &, void *p_target, bool &r_flag)
{
    // The mask is a template argument so that each flag gets a plain function of its own, whose
    // address a table row can hold.
    r_flag = Self(p_target)->GetFlag(kMask);
}

void SetDontRefresh(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVPlayer *t_player = Self(p_target);
    // ChangeFlag stores the flag and reports whether that changed anything; setting the value it
    // already has costs no redraw.
    if (t_player->ChangeFlag(kZVPlayerFlagDontRefresh, p_flag))
        t_player->RedrawIfVisible();
}

void SetLooping(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVPlayer *t_player = Self(p_target);
    if (!t_player->ChangeFlag(kZVPlayerFlagLooping, p_flag))
        return;
    // Reached only after a real change, so the movie is not told again of a value it already has.
    t_player->SyncLooping(p_flag);
    t_player->RedrawIfVisible();
}

void SetAlwaysBuffer(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVPlayer *t_player = Self(p_target);
    // ChangeFlag stands first in the condition, so the flag is stored in either case. An open
    // player is redrawn even when the value was the same.
    if (t_player->ChangeFlag(kZVPlayerFlagAlwaysBuffer, p_flag) || t_player->IsOpen())
        t_player->RedrawIfVisible();
}

void SetShowBadge(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVPlayer *t_player = Self(p_target);
    // While alwaysBuffer is set the request is dropped altogether: the first test succeeds,
    // ChangeFlag never runs and the badge flag keeps its old value.
    if (t_player->GetFlag(kZVPlayerFlagAlwaysBuffer) || !t_player->ChangeFlag(kZVPlayerFlagShowBadge, p_flag))
        return;
    // An offscreen player gets no badge call; the flag is stored and the redraw below still
    // follows.
    if (!t_player->IsOffscreen())
        t_player->SyncShowBadge(p_flag);
    t_player->RedrawIfVisible();
}

void SetShowController(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVPlayer *t_player = Self(p_target);
    // The flag keeps what the script asked for, but the controller is synced as shown only if the
    // player is visible too. Setting it to true on a hidden player stores true and passes false.
    if (t_player->ChangeFlag(kZVPlayerFlagShowController, p_flag))
        t_player->SyncShowController(p_flag && t_player->GetFlag(kZVObjectFlagVisible));
}

void SetPlaySelection(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVPlayer *t_player = Self(p_target);
    // The flag is stored before the sync, so code reached from SyncPlaySelection already reads the
    // new value.
    if (t_player->ChangeFlag(kZVPlayerFlagPlaySelection, p_flag))
        t_player->SyncPlaySelection(p_flag);
}

void SetShowSelection(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVPlayer *t_player = Self(p_target);
    if (t_player->ChangeFlag(kZVPlayerFlagShowSelection, p_flag))
        t_player->SyncShowSelection(p_flag);
}

void SetMirrored(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVPlayer *t_player = Self(p_target);
    // Without a movie the flag alone is kept. SetProperty takes an untyped address, so the type
    // constant must agree with the variable pointed to, here a bool. The same holds for the other
    // platform property calls below.
    if (t_player->ChangeFlag(kZVPlayerFlagMirrored, p_flag) && t_player->HasMovie())
        t_player->GetPlatformPlayer()->SetProperty(kZVPlatformPropertyMirrored, kZVPlatformPropertyTypeBool,
                                                   &p_flag);
}

// ---- The movie.

void GetFileName(ZVExecContext &, void *p_target, ZVStringRef &r_name)
{
    ZVStringRef t_name = Self(p_target)->GetFileName();
    // The caller receives a reference of its own, which is why even the shared empty string is
    // retained. A player without a file name answers empty, not null.
    r_name = ZVValueRetain(t_name != nullptr ? t_name : kZVEmptyString);
}

void SetFileName(ZVExecContext &x_context, void *p_target, ZVStringRef p_name)
{
    Self(p_target)->SetFileName(x_context, p_name);
}

void GetCurrentTime(ZVExecContext &, void *p_target, double &r_time)
{
    // A double holds whole times exactly up to 2^53; larger ones are rounded.
    r_time = double(Self(p_target)->GetCurrentTime());
}

void SetCurrentTime(ZVExecContext &, void *p_target, double p_time)
{
    ZVPlayer *t_player = Self(p_target);
    // ToTime makes the script's number usable first: -5 seeks to 0 and 12.7 to 12. The redraw
    // afterwards is for an offscreen player only.
    t_player->SetCurrentTime(ToTime(p_time), false);
    if (t_player->IsOffscreen())
        t_player->RedrawIfVisible();
}

void GetLoadedTime(ZVExecContext &, void *p_target, double &r_time)
{
    ZVPlayer *t_player = Self(p_target);
    // Preset to 0, which is the answer when there is no movie to ask.
    uint64_t t_time = 0;
    if (t_player->HasMovie())
        t_player->GetPlatformPlayer()->GetProperty(kZVPlatformPropertyLoadedTime, kZVPlatformPropertyTypeUInt64,
                                                   &t_time);
    r_time = double(t_time);
}

void GetDuration(ZVExecContext &, void *p_target, double &r_time)
{
    r_time = double(Self(p_target)->GetDuration());
}

void GetTimeScale(ZVExecContext &, void *p_target, double &r_scale)
{
    r_scale = double(Self(p_target)->GetTimeScale());
}

void GetPaused(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = Self(p_target)->IsPaused();
}

void SetPaused(ZVExecContext &, void *p_target, bool p_flag)
{
    Self(p_target)->SetPaused(p_flag);
}

void GetPlayRate(ZVExecContext &, void *p_target, double &r_rate)
{
    r_rate = Self(p_target)->GetPlayRate();
}

void SetPlayRate(ZVExecContext &, void *p_target, double p_rate)
{
    ZVPlayer *t_player = Self(p_target);
    // ApplyPlayRate takes no argument and works from the player's own state, so the rate has to be
    // stored before it is called.
    t_player->SetPlayRate(p_rate);
    t_player->ApplyPlayRate();
}

// ---- The selection.

void GetStartTime(ZVExecContext &, void *p_target, double *&x_time)
{
    uint64_t t_time = Self(p_target)->GetStartTime();
    // The property is an optional number: x_time arrives pointing at the caller's storage, and
    // setting the pointer itself to null says "no value". Otherwise the time is written through
    // it.
    if (t_time == kZVPlayerTimeUnset)
        x_time = nullptr;
    else
        *x_time = double(t_time);
}

void GetEndTime(ZVExecContext &, void *p_target, double *&x_time)
{
    // An unset end is answered in the same way as an unset start, by a null pointer rather than by
    // a number.
    uint64_t t_time = Self(p_target)->GetEndTime();
    if (t_time == kZVPlayerTimeUnset)
        x_time = nullptr;
    else
        *x_time = double(t_time);
}

void SetStartTime(ZVExecContext &, void *p_target, double *p_time)
{
    ZVPlayer *t_player = Self(p_target);
    // An empty value clears both ends, not just the start: the setters here write the two times as
    // a pair.
    if (p_time == nullptr)
        t_player->SetSelectionTimes(kZVPlayerTimeUnset, kZVPlayerTimeUnset);
    else
    {
        // Not limited to the duration.
        uint64_t t_start = ToTime(*p_time);
        // The other end is adjusted to fit the new start. With a duration of 1000 and no end set,
        // a start of 200 selects 200 to 1000. With the end at 500, a start of 800 moves the end
        // too and selects 800 to 800.
        uint64_t t_end = t_player->GetEndTime();
        if (t_end == kZVPlayerTimeUnset)
            t_end = t_player->GetDuration();
        else if (t_start > t_end)
            t_end = t_start;
        t_player->SetSelectionTimes(t_start, t_end);
    }
    // Runs for a cleared selection as well, so that clearing takes effect like any other change.
    t_player->SyncSelection(false);
}

void SetEndTime(ZVExecContext &, void *p_target, double *p_time)
{
    ZVPlayer *t_player = Self(p_target);
    // As with the start, an empty value clears the whole selection.
    if (p_time == nullptr)
        t_player->SetSelectionTimes(kZVPlayerTimeUnset, kZVPlayerTimeUnset);
    else
    {
        uint64_t t_duration = t_player->GetDuration();
        uint64_t t_end = ToTime(*p_time);
        // Unlike the start, the end is limited to the duration: with a duration of 1000, an end of
        // 1500 is stored as 1000.
        if (t_end > t_duration)
            t_end = t_duration;
        // The start follows the end. An unset start becomes 0, and one beyond the new end is
        // pulled back to it: a start of 600 with a new end of 400 gives 400 to 400. The comparison
        // uses the end after it was limited, so the start cannot pass the duration either.
        uint64_t t_start = t_player->GetStartTime();
        if (t_start == kZVPlayerTimeUnset)
            t_start = 0;
        else if (t_start > t_end)
            t_start = t_end;
        t_player->SetSelectionTimes(t_start, t_end);
    }
    t_player->SyncSelection(false);
}

// ---- Callbacks and the controller id.

void GetCallbacks(ZVExecContext &, void *p_target, ZVStringRef &r_text)
{
    ZVStringRef t_text = Self(p_target)->GetCallbacks();
    // As for the file name, the caller gets its own reference, and missing callbacks read as empty
    // text.
    r_text = ZVValueRetain(t_text != nullptr ? t_text : kZVEmptyString);
}

void SetCallbacks(ZVExecContext &, void *p_target, ZVStringRef p_text)
{
    Self(p_target)->SetCallbacks(p_text);
}

// The id is a constant 0 and the setter below discards its value. Scripts can still read and set
// the property without an error.
void GetMovieControllerId(ZVExecContext &, void *, int32_t &r_id)
{
    r_id = 0;
}

void SetMovieControllerId(ZVExecContext &, void *, int32_t) {}

// ---- Media, panoramas and tracks.

void GetMediaTypes(ZVExecContext &, void *p_target, uint32_t &r_set)
{
    ZVPlayer *t_player = Self(p_target);
    // The answer is a bit set, so 0 stands for no media types when there is no platform player.
    r_set = 0;
    if (t_player->GetPlatformPlayer() != nullptr)
        t_player->GetPlatformPlayer()->GetProperty(kZVPlatformPropertyMediaTypes, kZVPlatformPropertyTypeMediaTypes,
                                                   &r_set);
}

void GetCurrentNode(ZVExecContext &, void *p_target, uint32_t &r_node)
{
    ZVPlayer *t_player = Self(p_target);
    // The property is read as a 16-bit value into a variable of that size and widened afterwards.
    // Passing the 32-bit r_node directly would not match the type given to GetProperty.
    uint16_t t_node = 0;
    if (t_player->GetPlatformPlayer() != nullptr)
        t_player->GetPlatformPlayer()->GetProperty(kZVPlatformPropertyQTVRNode, kZVPlatformPropertyTypeUInt16,
                                                   &t_node);
    r_node = t_node;
}

void SetCurrentNode(ZVExecContext &, void *p_target, uint32_t p_node)
{
    ZVPlayer *t_player = Self(p_target);
    if (t_player->GetPlatformPlayer() == nullptr)
        return;
    // The value is copied into a 16-bit variable because the address passed on must point to what
    // the type constant says.
    uint16_t t_node = uint16_t(p_node);
    t_player->GetPlatformPlayer()->SetProperty(kZVPlatformPropertyQTVRNode, kZVPlatformPropertyTypeUInt16, &t_node);
    t_player->RedrawIfVisible();
}

// One body serves zoom, tilt and pan, with the platform property as the template argument. The
// platform writes straight into r_value, which is 0.0 when there is no player to ask.
template <uint32_t kProperty> void GetPanorama(ZVExecContext &, void *p_target, double &r_value)
{
    ZVPlayer *t_player = Self(p_target);
    r_value = 0.0;
    if (t_player->GetPlatformPlayer() != nullptr)
        t_player->GetPlatformPlayer()->GetProperty(kProperty, kZVPlatformPropertyTypeDouble, &r_value);
}

template <uint32_t kProperty> void SetPanorama(ZVExecContext &, void *p_target, double p_value)
{
    ZVPlayer *t_player = Self(p_target);
    // The player object keeps no copy of a panorama value, so without a platform player the
    // setting is lost, not applied later.
    if (t_player->GetPlatformPlayer() == nullptr)
        return;
    t_player->GetPlatformPlayer()->SetProperty(kProperty, kZVPlatformPropertyTypeDouble, &p_value);
    if (t_player->IsOffscreen())
        t_player->RedrawIfVisible();
}

void GetTracks(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    // The text is built by the player; this accessor only turns a failure into the error status.
    if (!Self(p_target)->GetTracksText(r_text))
        x_context.SetStatus(kZVExecStatusError);
}

void GetTrackCount(ZVExecContext &, void *p_target, int32_t &r_count)
{
    ZVPlayer *t_player = Self(p_target);
    uint32_t t_count = 0;
    if (t_player->GetPlatformPlayer() != nullptr)
        t_player->GetPlatformPlayer()->CountTracks(t_count);
    // Keeps the low 16 bits, so the answer lies between 0 and 65535.
    r_count = int32_t(t_count & 0xFFFF);
}

// Serves the nodes and hotSpots rows, which read as empty for any player.
void GetEmptyText(ZVExecContext &, void *, ZVStringRef &r_text)
{
    r_text = ZVValueRetain(kZVEmptyString);
}

void GetConstraints(ZVExecContext &, void *p_target, void *r_native)
{
    ZVPlayer *t_player = Self(p_target);
    // The platform fills r_native directly. Its storage must have the layout of
    // ZVPlatformPlayerConstraints, whose size kConstraintsTypeInfo gives and which
    // FormatConstraints reads back.
    if (t_player->GetPlatformPlayer() != nullptr)
        t_player->GetPlatformPlayer()->GetProperty(kZVPlatformPropertyQTVRConstraints,
                                                   kZVPlatformPropertyTypeQTVRConstraints, r_native);
}

void GetEnabledTracks(ZVExecContext &x_context, void *p_target, uint32_t &r_count, int32_t *&r_ids)
{
    ZVPlayer *t_player = Self(p_target);
    // Both outputs get their empty values first, because the early returns below leave them as
    // they are.
    r_count = 0;
    r_ids = nullptr;
    ZVPlatformPlayer *t_platform = t_player->GetPlatformPlayer();
    if (t_platform == nullptr)
        return;
    uint32_t t_tracks = 0;
    t_platform->CountTracks(t_tracks);
    if (t_tracks == 0)
        return;
    // The array has room for each track although only enabled ones are entered, which saves
    // counting them beforehand. r_count says how many entries are filled: with ids 1, 2 and 3 and
    // the second track off, it is 2 and the array starts 1, 3. The array passes to the caller.
    if (!ZVMemoryNewArray(t_tracks, r_ids))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    for (uint32_t i = 0; i < t_tracks; i++)
    {
        // Reset for each track, so no answer carries over from the previous one and a value left
        // unwritten counts as disabled.
        bool t_enabled = false;
        uint32_t t_id = 0;
        t_platform->GetTrackProperty(i, kZVPlatformTrackPropertyEnabled, kZVPlatformPropertyTypeBool, &t_enabled);
        if (!t_enabled)
            continue;
        t_platform->GetTrackProperty(i, kZVPlatformTrackPropertyId, kZVPlatformPropertyTypeUInt32, &t_id);
        r_ids[r_count++] = int32_t(t_id);
    }
}

void SetEnabledTracks(ZVExecContext &, void *p_target, uint32_t p_count, int32_t *p_ids)
{
    ZVPlayer *t_player = Self(p_target);
    ZVPlatformPlayer *t_platform = t_player->GetPlatformPlayer();
    // Tracks can be switched only on a prepared player; before that the list is dropped, not
    // remembered.
    if (!t_player->IsPrepared() || t_platform == nullptr)
        return;
    uint32_t t_tracks = 0;
    t_platform->CountTracks(t_tracks);
    // First each track is switched off, then the listed ones are switched on. Tracks are addressed
    // by index here, while the script's list holds ids that have to be looked up.
    for (uint32_t i = 0; i < t_tracks; i++)
    {
        bool t_off = false;
        t_platform->SetTrackProperty(i, kZVPlatformTrackPropertyEnabled, kZVPlatformPropertyTypeBool, &t_off);
    }
    // The list is worked through in its own order. With tracks 1, 2 and 3 and the list 3, 9, 1,
    // track 3 is switched on and the unknown 9 ends the call: track 1 stays off and the player is
    // not fitted to the movie.
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (p_ids[i] == 0)
            continue;
        uint32_t t_index;
        // An id no track has ends the change here.
        if (!t_platform->FindTrackWithId(uint32_t(p_ids[i]), t_index))
            return;
        bool t_on = true;
        t_platform->SetTrackProperty(t_index, kZVPlatformTrackPropertyEnabled, kZVPlatformPropertyTypeBool, &t_on);
    }
    // Asked for after the switching, so that the player is fitted to the movie as it is with the
    // new set of tracks.
    ZVRectangle t_movie{0, 0, 0, 0};
    t_platform->GetProperty(kZVPlatformPropertyMovieRect, kZVPlatformPropertyTypeRectangle, &t_movie);
    t_player->FitToMovie(t_movie);
}

// ---- Sound.

void GetPlayLoudness(ZVExecContext &, void *p_target, uint32_t &r_value)
{
    r_value = Self(p_target)->GetLoudness();
}

void SetPlayLoudness(ZVExecContext &, void *p_target, uint32_t p_value)
{
    ZVPlayer *t_player = Self(p_target);
    // The value is unsigned, so only the upper end needs a limit: 150 is stored as 100.
    // SyncLoudness takes no argument and therefore has to come after the store.
    t_player->SetLoudnessValue(p_value > 100 ? 100 : p_value);
    t_player->SyncLoudness();
}

void GetLeftBalance(ZVExecContext &, void *p_target, double &r_value)
{
    r_value = Self(p_target)->GetLeftBalance();
}

void SetLeftBalance(ZVExecContext &, void *p_target, double p_value)
{
    Self(p_target)->SetLeftBalance(p_value > 100 ? 100 : p_value);
}

void GetRightBalance(ZVExecContext &, void *p_target, double &r_value)
{
    r_value = Self(p_target)->GetRightBalance();
}

void SetRightBalance(ZVExecContext &, void *p_target, double p_value)
{
    Self(p_target)->SetRightBalance(p_value > 100 ? 100 : p_value);
}

void GetAudioPan(ZVExecContext &, void *p_target, double &r_value)
{
    r_value = Self(p_target)->GetAudioPan();
}

void SetAudioPan(ZVExecContext &, void *p_target, double p_value)
{
    // Limited at both ends, since the pan is signed: -250 becomes -100 and 250 becomes 100.
    Self(p_target)->SetAudioPan(p_value > 100 ? 100 : p_value < -100 ? -100 : p_value);
}

void GetDontUseQT(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = Self(p_target)->GetDontUseQT();
}

void SetDontUseQT(ZVExecContext &, void *p_target, bool p_flag)
{
    Self(p_target)->SetDontUseQT(p_flag);
}

// ---- Geometry and status.

void GetFormattedWidth(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetFormattedRect().width;
}

void GetFormattedHeight(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetFormattedRect().height;
}

// "loading" 1, "playing" 2, "paused" 3; the empty status 0 is never produced.
void GetStatus(ZVExecContext &, void *p_target, int32_t &r_status)
{
    ZVPlayer *t_player = Self(p_target);
    // Stays 0 without a movie, and 0 does not count as loading below.
    uint64_t t_loaded = 0;
    if (t_player->HasMovie())
        t_player->GetPlatformPlayer()->GetProperty(kZVPlatformPropertyLoadedTime, kZVPlatformPropertyTypeUInt64,
                                                   &t_loaded);
    // Loading is tested first and so hides whether the player is paused. With 300 of 1000 loaded
    // the status is 1; with 0 or the full 1000 it is 3 or 2, depending on the pause state.
    if (t_loaded != 0 && t_loaded < t_player->GetDuration())
        r_status = 1;
    else
        r_status = t_player->IsPaused() ? 3 : 2;
}

// ---- Types.

const ZVExecSetTypeElement kMediaTypeElements[] = {
    {"video", 0}, {"audio", 1}, {"text", 2}, {"qtvr", 3}, {"sprite", 4}, {"flash", 4},
};
// The 6 is the number of entries in kMediaTypeElements and must change with that array.
const ZVExecSetTypeInfo kMediaTypesTypeInfo = {"Interface.MediaTypes", 6, kMediaTypeElements};

// The numbers are those GetStatus answers, so the two have to be changed together. The count in
// the type info below must match the number of entries as well.
const ZVExecEnumTypeElement kPlayerStatusElements[] = {
    {"", 0, false}, {"loading", 1, false}, {"playing", 2, false}, {"paused", 3, false},
};
const ZVExecEnumTypeInfo kPlayerStatusTypeInfo = {"Interface.PlayerStatus", 4, kPlayerStatusElements};

// The type info takes a parsing function, so one is supplied that refuses any text. The
// constraints row itself has no setter.
void ParseConstraints(ZVExecContext &x_context, ZVStringRef, void *)
{
    // The constraints are read from the movie only.
    x_context.SetStatus(kZVExecStatusError);
}

void FormatConstraints(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    const ZVPlatformPlayerConstraints &t_value = *static_cast<const ZVPlatformPlayerConstraints *>(p_native);
    // Gives three lines, each a minimum and a maximum: pan, tilt, then field of view. A pan from 0
    // to 360 fills the first line. The casts make sure that %f receives doubles.
    if (!ZVStringFormat(r_text, "%f,%f\n%f,%f\n%f,%f", double(t_value.min_pan), double(t_value.max_pan),
                        double(t_value.min_tilt), double(t_value.max_tilt), double(t_value.min_fov),
                        double(t_value.max_fov)))
        x_context.SetStatus(kZVExecStatusError);
}

// Nothing in the getter or the formatter allocates memory for a constraints value, so there is
// nothing to release.
void FreeConstraints(ZVExecContext &, void *) {}

// The size tells the property code how much storage a value of this type needs; GetConstraints has
// it filled and FormatConstraints turns it into text.
const ZVExecCustomTypeInfo kConstraintsTypeInfo = {"Multimedia.QTVRConstraints", sizeof(ZVPlatformPlayerConstraints),
                                                   ParseConstraints, FormatConstraints, FreeConstraints};

// A short name for the kind that each row of the table carries.
constexpr ZVPropertyChunkKind kObject = kZVPropertyChunkKindObject;

// The getter is wrapped here, but the setter is expected ready-made, so that a read-only row can
// pass nullptr in its place. Rows with a type info of their own use this macro directly.
#define ZV_PLAYER_ROW(id, type, info, getter, setter) \
    {id, false, type, info, ZVPropertyAccessorOf(getter), setter, false, false, kObject}
// Wraps the setter itself, so rows name two plain functions.
#define ZV_PLAYER_RW(id, type, getter, setter) ZV_PLAYER_ROW(id, type, nullptr, getter, ZVPropertyAccessorOf(setter))
// For rows without a setter, whose type needs no type info.
#define ZV_PLAYER_RO(id, type, getter) ZV_PLAYER_ROW(id, type, nullptr, getter, nullptr)

// Sorted by id.
const ZVPropertyInfo kZVPlayerPropertyRows[] = {
    ZV_PLAYER_RW(kZVPropertyIdPlayLoudness, kZVPropertyTypeUInt16, GetPlayLoudness, SetPlayLoudness),
    ZV_PLAYER_RW(kZVPropertyIdDontUseQt, kZVPropertyTypeBool, GetDontUseQT, SetDontUseQT),
    ZV_PLAYER_RW(kZVPropertyIdFileName, kZVPropertyTypeString, GetFileName, SetFileName),
    ZV_PLAYER_RW(kZVPropertyIdAlwaysBuffer, kZVPropertyTypeBool, GetFlag<kZVPlayerFlagAlwaysBuffer>, SetAlwaysBuffer),
    ZV_PLAYER_RW(kZVPropertyIdDontRefresh, kZVPropertyTypeBool, GetFlag<kZVPlayerFlagDontRefresh>, SetDontRefresh),
    ZV_PLAYER_RW(kZVPropertyIdCallbacks, kZVPropertyTypeString, GetCallbacks, SetCallbacks),
    ZV_PLAYER_RW(kZVPropertyIdCurrentTime, kZVPropertyTypeDouble, GetCurrentTime, SetCurrentTime),
    ZV_PLAYER_RO(kZVPropertyIdDuration, kZVPropertyTypeDouble, GetDuration),
    ZV_PLAYER_RW(kZVPropertyIdLooping, kZVPropertyTypeBool, GetFlag<kZVPlayerFlagLooping>, SetLooping),
    ZV_PLAYER_RW(kZVPropertyIdMirrored, kZVPropertyTypeBool, GetFlag<kZVPlayerFlagMirrored>, SetMirrored),
    ZV_PLAYER_RW(kZVPropertyIdPlayRate, kZVPropertyTypeDouble, GetPlayRate, SetPlayRate),
    ZV_PLAYER_RW(kZVPropertyIdShowBadge, kZVPropertyTypeBool, GetFlag<kZVPlayerFlagShowBadge>, SetShowBadge),
    ZV_PLAYER_RW(kZVPropertyIdShowController, kZVPropertyTypeBool, GetFlag<kZVPlayerFlagShowController>,
                 SetShowController),
    ZV_PLAYER_RW(kZVPropertyIdStartTime, kZVPropertyTypeOptionalDouble, GetStartTime, SetStartTime),
    ZV_PLAYER_RW(kZVPropertyIdEndTime, kZVPropertyTypeOptionalDouble, GetEndTime, SetEndTime),
    ZV_PLAYER_RO(kZVPropertyIdTimeScale, kZVPropertyTypeDouble, GetTimeScale),
    ZV_PLAYER_RW(kZVPropertyIdPlaySelection, kZVPropertyTypeBool, GetFlag<kZVPlayerFlagPlaySelection>,
                 SetPlaySelection),
    ZV_PLAYER_RW(kZVPropertyIdShowSelection, kZVPropertyTypeBool, GetFlag<kZVPlayerFlagShowSelection>,
                 SetShowSelection),
    ZV_PLAYER_RW(kZVPropertyIdPaused, kZVPropertyTypeBool, GetPaused, SetPaused),
    ZV_PLAYER_ROW(kZVPropertyIdStatus, kZVPropertyTypeEnum, &kPlayerStatusTypeInfo, GetStatus, nullptr),
    ZV_PLAYER_RW(kZVPropertyIdMovieControllerId, kZVPropertyTypeInt32, GetMovieControllerId, SetMovieControllerId),
    ZV_PLAYER_RO(kZVPropertyIdLoadedTime, kZVPropertyTypeDouble, GetLoadedTime),
    ZV_PLAYER_RO(kZVPropertyIdTrackCount, kZVPropertyTypeInt32, GetTrackCount),
    ZV_PLAYER_RO(kZVPropertyIdTracks, kZVPropertyTypeString, GetTracks),
    ZV_PLAYER_RW(kZVPropertyIdEnabledTracks, kZVPropertyTypeLinesOfInteger, GetEnabledTracks, SetEnabledTracks),
    ZV_PLAYER_ROW(kZVPropertyIdMediaTypes, kZVPropertyTypeSet, &kMediaTypesTypeInfo, GetMediaTypes, nullptr),
    ZV_PLAYER_RW(kZVPropertyIdCurrentNode, kZVPropertyTypeUInt16, GetCurrentNode, SetCurrentNode),
    ZV_PLAYER_RO(kZVPropertyIdNodes, kZVPropertyTypeString, GetEmptyText),
    ZV_PLAYER_RW(kZVPropertyIdZoom, kZVPropertyTypeDouble, GetPanorama<kZVPlatformPropertyQTVRZoom>,
                 SetPanorama<kZVPlatformPropertyQTVRZoom>),
    ZV_PLAYER_RW(kZVPropertyIdTilt, kZVPropertyTypeDouble, GetPanorama<kZVPlatformPropertyQTVRTilt>,
                 SetPanorama<kZVPlatformPropertyQTVRTilt>),
    ZV_PLAYER_RW(kZVPropertyIdPan, kZVPropertyTypeDouble, GetPanorama<kZVPlatformPropertyQTVRPan>,
                 SetPanorama<kZVPlatformPropertyQTVRPan>),
    ZV_PLAYER_ROW(kZVPropertyIdConstraints, kZVPropertyTypeCustom, &kConstraintsTypeInfo, GetConstraints, nullptr),
    ZV_PLAYER_RO(kZVPropertyIdHotSpots, kZVPropertyTypeString, GetEmptyText),
    ZV_PLAYER_RW(kZVPropertyIdLeftBalance, kZVPropertyTypeDouble, GetLeftBalance, SetLeftBalance),
    ZV_PLAYER_RW(kZVPropertyIdRightBalance, kZVPropertyTypeDouble, GetRightBalance, SetRightBalance),
    ZV_PLAYER_RW(kZVPropertyIdAudioPan, kZVPropertyTypeDouble, GetAudioPan, SetAudioPan),
    ZV_PLAYER_RO(kZVPropertyIdFormattedWidth, kZVPropertyTypeInt32, GetFormattedWidth),
    ZV_PLAYER_RO(kZVPropertyIdFormattedHeight, kZVPropertyTypeInt32, GetFormattedHeight),
};
} // namespace

// The extern is needed: a const object at namespace scope is otherwise local to its source file in
// C++. The first member refers to the control's table. The row count is computed from the array,
// so a new row needs no change here, but it must be put in its place in the id order.
extern const ZVPropertyTable kZVPlayerPropertyTable = {
    &kZVControlPropertyTable, uint32_t(sizeof(kZVPlayerPropertyRows) / sizeof(kZVPlayerPropertyRows[0])),
    kZVPlayerPropertyRows};

// ---- The file-name setter.

void ZVPlayer::SetFileName(ZVExecContext &, ZVStringRef p_name)
{
    // A null name is treated as the empty one, so m_file_name ends up non-null whenever the setter
    // runs through.
    ZVStringRef t_name = p_name != nullptr ? p_name : kZVEmptyString;
    ZVAutoRelease<ZVStringRef> t_resolved;
    // Only the yes or no is used here; the resolved path is released on return and the name is
    // stored as the script gave it.
    bool t_resolves = ResolveFilePath(t_name, t_resolved.Out());
    // Setting the same name that still resolves to nothing keeps the player as it is.
    if (m_file_name != nullptr && !ZVStringIsEmpty(m_file_name) && !ZVStringIsEmpty(t_name) &&
        ZVStringIsEqualTo(t_name, m_file_name, kZVStringOptionExact) && !t_resolves)
    {
        // The script learns of the failure through the result. Setting the same name again once it
        // does resolve passes this test and loads the movie anew.
        if (ZVVariable *t_result = ZVExecGetResultVariable())
            t_result->SetNativeCharsFromString(kZVPlayerNoMovieReference);
        return;
    }
    if (m_file_name != nullptr)
        ZVValueRelease(m_file_name);
    // Set to null straight after the release, so that CloseMovie cannot come upon a released
    // string.
    m_file_name = nullptr;
    CloseMovie();
    // The selection was made in the old movie's times, so it does not carry over to the new one.
    m_start_time = m_end_time = kZVPlayerTimeUnset;
    m_file_name = ZVValueRetain(t_name);
    // Prepare takes no name and so needs the new one stored first. Its answer is not used: the
    // name is kept even when no movie can be made from it, and the redraw follows either way.
    Prepare();
    RedrawIfVisible();
}

// The player control (type 53): plays a movie or sound file through a platform player (platform_player.h).
// It keeps the movie's settings as its own state (file name, rate, selection, looping, volume, callbacks),
// saves them in stack files and hands them to the platform player, which does the decoding and showing.
// It reports to scripts with "playStarted", "playPaused", "playStopped", "currentTimeChanged",
// "selectionChanged" and the script's own callback messages. Every player is in the engine-wide player
// list (player_list.cpp). A player in clip mode plays a video clip's temporary file and deletes itself when
// the movie ends.
//
// There are no native views: the control draws the platform player's current frame into its movie area
// (the rectangle less the controller and the border), then its own controller bar below it.
//
// Stack-file record, after tag 23 (big-endian): the object part; the file name (new-form string from 7000,
// else legacy); start time u32; end time u32; the play rate as i32 (rate / 10 × 2147483647, truncated);
// the callbacks (as the file name); the custom property sets. A clip-mode player writes nothing at all.
#pragma once

#include <cstdint>

#include "engine/controls/control.h"
#include "engine/objects/object_kind.h"
#include "foundation/name.h"
#include "foundation/string.h"

class ZVPlatformPlayer;

// Object flags of players.
constexpr uint32_t kZVPlayerFlagAlwaysBuffer = 0x8000;
constexpr uint32_t kZVPlayerFlagDontRefresh = 0x10000;
constexpr uint32_t kZVPlayerFlagShowController = 0x20000;
constexpr uint32_t kZVPlayerFlagShowBadge = 0x40000;
constexpr uint32_t kZVPlayerFlagLooping = 0x80000;
constexpr uint32_t kZVPlayerFlagPlaySelection = 0x100000;
constexpr uint32_t kZVPlayerFlagShowSelection = 0x200000;
constexpr uint32_t kZVPlayerFlagMirrored = 0x800000;

// Object state bits of players.
constexpr uint32_t kZVPlayerStatePrepared = 0x2000;
constexpr uint32_t kZVPlayerStatePaused = 0x8000;
constexpr uint32_t kZVPlayerStateClosing = 0x10000;
constexpr uint32_t kZVPlayerStateTimePending = 0x40000;

// Controller-state bits.
constexpr uint8_t kZVPlayerControllerWasPaused = 0x01;
constexpr uint8_t kZVPlayerControllerPressed = 0x02;
constexpr uint8_t kZVPlayerControllerVolumeShown = 0x04;
constexpr uint8_t kZVPlayerControllerStepBack = 0x08;
constexpr uint8_t kZVPlayerControllerStepForward = 0x10;
constexpr uint8_t kZVPlayerControllerRecording = 0x20;
// The rate popup is shown (over the step buttons).
constexpr uint8_t kZVPlayerControllerRateShown = 0x40;

// An unset selection end: low word all ones. Files keep the times in 32 bits.
constexpr uint64_t kZVPlayerTimeUnset = 0xFFFFFFFFull;
// The height of the controller bar below the movie.
constexpr int32_t kZVPlayerControllerHeight = 26;

// The parts of the controller bar (player_controller.cpp).
enum ZVPlayerControllerPart : uint32_t
{
    kZVPlayerPartNone = 0,
    kZVPlayerPartVolumeButton = 1,
    kZVPlayerPartVolumeArea = 2,
    kZVPlayerPartVolumeTrack = 3,
    kZVPlayerPartVolumeKnob = 4,
    // The rate popup's track, the popup itself and its thumb (none in the bar).
    kZVPlayerPartRateTrack = 5,
    kZVPlayerPartRatePopup = 6,
    kZVPlayerPartRateThumb = 7,
    kZVPlayerPartPlay = 8,
    kZVPlayerPartStepBack = 9,
    kZVPlayerPartStepForward = 10,
    kZVPlayerPartThumb = 11,
    kZVPlayerPartWell = 12,
    kZVPlayerPartStartMarker = 13,
    kZVPlayerPartEndMarker = 14,
    kZVPlayerPartSelectionBand = 15,
    kZVPlayerPartVolumeLevel = 16,
    kZVPlayerPartPlayedBand = 17,
    kZVPlayerPartLoadedBand = 18,
};

// What a prepare that finds no movie puts into the result.
constexpr char kZVPlayerNoMovieReference[] = "could not create movie reference";

// One parsed line of the callbacks text.
struct ZVPlayerCallback
{
    ZVNameRef message;
    ZVNameRef parameter;
    uint64_t time;
};

extern const ZVPropertyTable kZVPlayerPropertyTable;

class ZVPlayer : public ZVControl
{
    ZV_OBJECT_KIND(kZVChunkTypePlayer, "player", &kZVPlayerPropertyTable, &ZVObjectVisitor::OnPlayer)

  public:
    // 128 by 128, traversalOn; put at the front of the player list.
    ZVPlayer();
    // The movie settings (file names, rate, times, callbacks, loudness, balances, pan); no platform player,
    // not in clip mode. Put at the front of the list too.
    ZVPlayer(const ZVPlayer &p_source);
    // Leaves the list; releases the platform player and the callbacks.
    ~ZVPlayer() override;

    // Prepares the movie after the base open.
    void Open() override;
    // The last close closes the movie and lets the platform player go.
    void Close() override;
    // Space or Return toggle playing, the arrows step; always handled.
    bool KeyDown(ZVStringRef p_text, uint32_t p_key) override;
    bool KeyUp(ZVStringRef p_text, uint32_t p_key) override;
    bool MouseDown(uint32_t p_button) override;
    bool MouseUp(uint32_t p_button) override;
    // The base handling; a press held on the controller follows the pointer.
    bool MouseMove(int32_t p_x, int32_t p_y) override;
    void MouseRelease(uint32_t p_button) override;
    void Timer(ZVNameRef p_name, ZVParameter *p_parameters) override;
    void Select() override;
    void Deselect() override;
    void RemoveReferences() override;
    void ToolChanged(uint32_t p_tool) override;
    ZVRectangle GetNativeLayerRect(const ZVRectangle &p_rect) const override;
    // The current frame scaled into the movie area (black while there is none), the border, the focus ring.
    void Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool p_sprite) override;
    ZVControl *Clone(bool p_attach, uint32_t p_placement, bool p_invisible) override;

    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version) override;
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version) override;

    // Stores the loudness without applying it.
    virtual void SetLoudnessValue(uint32_t p_value) { m_play_loudness = uint16_t(p_value); }

    // ---- The player operations.

    ZVStringRef GetPlatformVersion() const;
    void DeleteTemporaryFile();
    uint64_t GetDuration();
    uint64_t GetTimeScale();
    uint64_t GetCurrentTime();
    void SetCurrentTime(uint64_t p_time, bool p_notify);
    void SyncSelection(bool p_notify);
    void SyncLooping(bool p_flag);
    void ApplyPlayRate();
    void SyncShowBadge(bool) {}
    void SyncShowController(bool p_shown);
    void SyncShowSelection(bool p_flag);
    void SyncPlaySelection(bool p_flag);
    bool IsPaused();
    bool GetTracksText(ZVStringRef &r_text);
    ZVRectangle GetFormattedRect();
    uint32_t GetLoudness();
    void SyncLoudness();
    double GetLeftBalance();
    void SetLeftBalance(double p_value);
    double GetRightBalance();
    void SetRightBalance(double p_value);
    double GetAudioPan();
    void SetAudioPan(double p_value);
    void SetDontUseQT(bool p_flag) { m_dont_use_qt = p_flag; }
    bool GetDontUseQT() const { return m_dont_use_qt; }
    bool Prepare();
    bool Play();
    bool SetPaused(bool p_paused);
    void StepForward();
    void StepBackward();
    // Answers false when no movie was prepared. In clip mode the player is gone afterwards.
    bool CloseMovie();
    void LoudnessChanged() {}
    void SetClip(ZVStringRef p_path, bool p_temporary);
    void SetStartTime(uint64_t p_time);
    void ApplyEndTime();
    void SetRestoreTime(uint64_t p_time) { m_restore_time = p_time; }
    // Whether the platform player draws offscreen, from the selection, the tool and alwaysBuffer.
    void SyncOffscreen(ZVContext *p_context);
    bool IsOffscreen();
    void SetCallbacks(ZVStringRef p_text);
    bool ResolveFilePath(ZVStringRef p_name, ZVStringRef &r_path);
    void RedrawIfVisible();
    // The file-name setter of the property.
    void SetFileName(ZVExecContext &x_context, ZVStringRef p_name);
    // Fits the rectangle to the movie's natural size (and the controller and border).
    void FitToMovie(const ZVRectangle &p_movie);

    // ---- The controller bar (player_controller.cpp).

    // The bottom 26 pixels of the border-inset rectangle.
    ZVRectangle GetControllerRect() const;
    ZVRectangle GetPartRect(uint32_t p_part, const ZVRectangle &p_bar);
    // The part under the point (0 for none), whether or not the controller is shown.
    uint32_t HitPart(int32_t p_x, int32_t p_y);
    void DrawController(ZVContext *p_context);
    void RedrawController();
    // A press of button 1 with the browse tool at the pointer's last position.
    void ControllerMouseDown(bool p_shift);
    void ControllerMouseMove(int32_t p_x, int32_t p_y);
    void ControllerMouseUp();
    // On each "internal" while a step button is held: the platform player runs at twice the speed.
    void ControllerHeldScan();
    uint32_t GetPressedPart() const { return m_pressed_part; }
    // Colour 2 of the bar: the player's hilite colour, else the engine's.
    ZVColor GetHiliteColor();
    // The rate popup's press: its start, each rate it sets, and its release, which sends
    // "playRateChanged" when the press changed the rate.
    void BeginRateChange() { m_rate_changed = false; }
    void SetRateFromPopup(double p_rate);
    void EndRateChange();

    // ---- Platform events (the platform player's callbacks reach them through the list).

    void NotifyMarker(uint64_t p_time);
    void NotifyTimeChanged();
    void NotifyFinished();
    void NotifyFrame();
    void NotifyRateChanged();

    // ---- Fields.

    ZVStringRef GetFileName() const { return m_file_name; }
    ZVStringRef GetResolvedFileName() const { return m_resolved_file_name; }
    ZVStringRef GetCallbacks() const { return m_callbacks; }
    uint32_t GetCallbackCount() const { return m_callback_count; }
    const ZVPlayerCallback &GetCallback(uint32_t p_index) const { return m_callback_records[p_index]; }
    bool IsClipMode() const { return m_clip_mode != 0; }
    double GetScale() const { return m_scale; }
    void SetScale(double p_scale) { m_scale = p_scale; }
    double GetPlayRate() const { return m_play_rate; }
    void SetPlayRate(double p_rate) { m_play_rate = p_rate; }
    uint64_t GetStartTime() const { return m_start_time; }
    uint64_t GetEndTime() const { return m_end_time; }
    void SetSelectionTimes(uint64_t p_start, uint64_t p_end)
    {
        m_start_time = p_start;
        m_end_time = p_end;
    }
    uint16_t GetPlayLoudness() const { return m_play_loudness; }
    uint16_t GetNaturalWidth() const { return m_natural_width; }
    uint16_t GetNaturalHeight() const { return m_natural_height; }
    uint64_t GetRestoreTime() const { return m_restore_time; }
    ZVPlatformPlayer *GetPlatformPlayer() const { return m_platform_player; }
    bool HasMovie() const { return m_platform_player != nullptr && !ZVStringIsEmpty(m_file_name); }
    bool IsPrepared() const { return GetState(kZVPlayerStatePrepared); }
    uint8_t GetControllerState() const { return m_controller_state; }
    void SetControllerBits(uint8_t p_mask, bool p_on) { ChangeBits(m_controller_state, p_mask, p_on); }
    // The list links (player_list.cpp).
    ZVPlayer *&GetPreviousPlayerLink() { return m_previous_player; }
    ZVPlayer *&GetNextPlayerLink() { return m_next_player; }

  private:
    bool ControllerShiftMouseDown(uint32_t p_part, const ZVRectangle &p_bar);
    void RecordSelection();
    void DrawVolumeSlider(ZVContext *p_context, const ZVRectangle &p_bar);
    // The rate popup drawn inside the player over the bar's step buttons (no user interface): its
    // rectangle and the part under a point while it is shown.
    ZVRectangle GetRatePopupRect(const ZVRectangle &p_bar);
    uint32_t HitRatePart(int32_t p_x, int32_t p_y, const ZVRectangle &p_bar);
    uint64_t TimeAtWellX(int32_t p_x, const ZVRectangle &p_well);
    void SetLoudnessFromY(int32_t p_y, const ZVRectangle &p_bar);
    void ReleaseCallbacks();
    void RebuildCallbacks();
    // Posts "currentTimeChanged" with the current time, unless one is already pending.
    void PostCurrentTimeChanged();
    // Sends a message through this control's own timer handling at once.
    void SendAtOnce(const char *p_message);
    void StorePlatformDouble(uint32_t p_property, double p_value);
    double FetchPlatformDouble(uint32_t p_property, double p_stored);

    ZVStringRef m_file_name = nullptr;
    ZVStringRef m_resolved_file_name = nullptr;
    uint8_t m_clip_mode = 0;
    uint8_t m_delete_file_on_close = 0;
    double m_scale = 1.0;
    double m_play_rate = 1.0;
    uint64_t m_start_time = kZVPlayerTimeUnset;
    uint64_t m_end_time = kZVPlayerTimeUnset;
    ZVStringRef m_callbacks = nullptr;
    uint16_t m_natural_width = 0;
    uint16_t m_natural_height = 0;
    uint16_t m_play_loudness = 100;
    uint64_t m_restore_time = 0;
    bool m_dont_use_qt = false;
    double m_left_balance = 100.0;
    double m_right_balance = 100.0;
    double m_audio_pan = 0.0;
    ZVPlayer *m_previous_player = nullptr;
    ZVPlayer *m_next_player = nullptr;
    ZVPlatformPlayer *m_platform_player = nullptr;
    ZVPlayerCallback *m_callback_records = nullptr;
    uint32_t m_callback_count = 0;
    uint8_t m_controller_state = kZVPlayerControllerWasPaused;
    // A press in the rate popup changed the rate (told by "playRateChanged" at the release).
    bool m_rate_changed = false;
    uint32_t m_pressed_part = kZVPlayerPartNone;
    double m_saved_rate = 0;
};

// ---- Free forms.

// The player behind an object pointer; null for anything else.
ZVPlayer *ZVPlayerCast(ZVObject *p_object);
// The volume slider in the area V: its track, knob and level, the level in the hilite colour.
void ZVPlayerDrawVolumeSlider(ZVContext *p_context, const ZVRectangle &p_area, const ZVRectangle &p_track,
                              const ZVRectangle &p_knob, const ZVRectangle &p_level, const ZVColor &p_hilite);
// The rate popup in its rectangle P: 5 the track, 7 the thumb at the rate (clamped to -3..3), 6 P itself.
ZVRectangle ZVPlayerRatePartRect(uint32_t p_part, const ZVRectangle &p_popup, double p_rate);
// The rate under x across the track (-3 at its left end, 3 at its right), false for a popup too narrow.
bool ZVPlayerRateAtX(int32_t p_x, const ZVRectangle &p_popup, double &r_rate);
// The popup filled with the hilite colour, its track and the thumb at the rate.
void ZVPlayerDrawRateSlider(ZVContext *p_context, const ZVRectangle &p_popup, double p_rate, const ZVColor &p_hilite);

// ---- The player list (player_list.cpp). Players join at construction and leave at destruction; walks
// take a handle on every live player first and skip those deleted meanwhile, so that a player deleted by a
// script (detached, waiting in a deletion pool) neither cuts a walk short nor is visited.

// The first live player (null when there is none).
ZVPlayer *ZVPlayerGetFirst();
// Puts a new player at the front.
void ZVPlayerListPrepend(ZVPlayer *p_player);
// Takes the player out (its destructor).
void ZVPlayerListRemove(ZVPlayer *p_player);
ZVPlayer *ZVPlayerFindByName(ZVNameRef p_name);
ZVPlayer *ZVPlayerFindByAltId(uint16_t p_id);
// The player whose platform player this is.
ZVPlayer *ZVPlayerFindByPlatformPlayer(ZVPlatformPlayer *p_platform);
void ZVPlayerCloseMoviesOfStack(ZVObject *p_stack);
void ZVPlayerCloseAllOfStack(ZVObject *p_stack);
// SyncOffscreen for every player, or every player of the stack.
void ZVPlayerSyncNativeVisibility(ZVObject *p_stack, ZVContext *p_context);
void ZVPlayerAttachNativeViews(ZVObject *p_stack);
void ZVPlayerDetachNativeViews(ZVObject *p_stack);
void ZVPlayerBroadcastLoudness(uint32_t p_value);

// The platform callbacks: each finds the control through the list.
void ZVPlayerNotifyMarker(ZVPlatformPlayer *p_platform, uint64_t p_time);
void ZVPlayerNotifyTimeChanged(ZVPlatformPlayer *p_platform);
void ZVPlayerNotifyFinished(ZVPlatformPlayer *p_platform);
void ZVPlayerNotifyFrame(ZVPlatformPlayer *p_platform);
void ZVPlayerNotifyRateChanged(ZVPlatformPlayer *p_platform);

// ---- For the other classes and the commands.

void ZVPlayerSyncNativeVisibility();

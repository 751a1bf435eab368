/*
 * Lays out a vertical slider and turns pointer heights into a loudness from 0 to 100. GetPartRect
 * derives the parts from m_rect and the player's current loudness, so a new loudness moves the
 * knob at the next drawing. Presses off the knob and drags of it both go through SetLoudnessFromY.
 */
#include "engine/media/player_volume_stack.h"

#include <algorithm>
#include <new>

#include "engine/drawing/context.h"
#include "engine/media/player.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_appearance.h"
#include "engine/stacks/dispatcher.h"

namespace
{

constexpr int32_t kPopupWidth = 26, kPopupHeight = 80;

} // namespace

ZVPlayerVolumeStack::ZVPlayerVolumeStack() : ZVPlayerPopupOf(kPopupWidth, kPopupHeight, kZVPlayerControllerVolumeShown)
{
}

void ZVPlayerVolumeStack::OpenFor(ZVPlayer *p_player)
{
    // Just above the controller: its bottom one pixel above the bar of the border-inset rectangle.
    ZVRectangle r = GetControllerArea(p_player);
    OpenAt(p_player, {r.x, int16_t(r.y + r.height - 107), uint16_t(kPopupWidth), uint16_t(kPopupHeight)});
}

ZVRectangle ZVPlayerVolumeStack::GetPartRect(uint32_t p_part)
{
    const ZVRectangle &P = m_rect;
    // Centres the 5 pixel track and serves as its top and bottom margin too: at 26 by 80, m is 10
    // and the track 60 high.
    int32_t m = (P.width - 5) / 2;
    ZVRectangle T3 = {int16_t(P.x + m), int16_t(P.y + m), 5, uint16_t(std::max(0, P.height - 2 * m))};
    uint32_t t_loudness = 0;
    if (ZVPlayer *t_player = GetPlayer())
        t_loudness = t_player->GetLoudness();
    // The knob is 13 high, so its top travels 60 - 13 = 47 pixels: 47 below the track's top at
    // loudness 0, 24 at 50, level with it at 100.
    int32_t t_knob_y = T3.y + T3.height - (T3.height - P.width / 2) * int32_t(t_loudness) / 100 - P.width / 2;
    ZVRectangle K4 = {int16_t(P.x + P.width / 4), int16_t(t_knob_y), uint16_t(P.width / 2), uint16_t(P.width / 2)};
    switch (p_part)
    {
    case kZVPlayerPartVolumeArea:
        return P;
    case kZVPlayerPartVolumeTrack:
        return T3;
    case kZVPlayerPartVolumeKnob:
        return K4;
    case kZVPlayerPartVolumeLevel:
        return {T3.x, int16_t(K4.y + 2), T3.width, uint16_t(std::max(0, T3.y + T3.height - K4.y - 4))};
    default:
        return {0, 0, 0, 0};
    }
}

void ZVPlayerVolumeStack::DrawPopup(ZVContext *p_context)
{
    ZVPlayer *t_player = GetPlayer();
    if (t_player == nullptr)
        return;
    ZVPlayerDrawVolumeSlider(p_context, GetPartRect(kZVPlayerPartVolumeArea), GetPartRect(kZVPlayerPartVolumeTrack),
                             GetPartRect(kZVPlayerPartVolumeKnob), GetPartRect(kZVPlayerPartVolumeLevel),
                             t_player->GetHiliteColor());
}

void ZVPlayerVolumeStack::SetLoudnessFromY(int32_t p_y)
{
    ZVPlayer *t_player = GetPlayer();
    ZVRectangle T3 = GetPartRect(kZVPlayerPartVolumeTrack);
    if (t_player == nullptr || T3.height == 0)
        return;
    // Signed, so a pointer below the track goes negative and clamps to 0 instead of wrapping. On a
    // 60 pixel track, 15 below its top gives 45 * 100 / 60 = 75.
    int64_t t_loudness = (int64_t(T3.y) + T3.height - p_y) * 100 / T3.height;
    t_player->SetLoudnessValue(uint32_t(std::clamp<int64_t>(t_loudness, 0, 100)));
    t_player->SyncLoudness();
    t_player->RedrawIfVisible();
    DirtyRect(m_rect);
}

void ZVPlayerVolumeStack::Dragged(int32_t, int32_t p_y)
{
    if (m_pressed_part == kZVPlayerPartVolumeKnob)
        SetLoudnessFromY(p_y);
}

bool ZVPlayerVolumeStack::PressPart(uint32_t p_part)
{
    // Only the knob is recorded as pressed; a press elsewhere sets the loudness once and starts no
    // drag.
    if (p_part == kZVPlayerPartVolumeKnob)
        m_pressed_part = kZVPlayerPartVolumeKnob;
    else
        SetLoudnessFromY(m_mouse_y);
    return true;
}

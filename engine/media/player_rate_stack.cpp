#include "engine/media/player_rate_stack.h"

#include <new>

#include "engine/media/player.h"
#include "engine/objects/object_appearance.h"
#include "engine/stacks/dispatcher.h"

namespace
{

constexpr int32_t kPopupWidth = 52, kPopupHeight = 26;

} // namespace

ZVPlayerRateStack::ZVPlayerRateStack() : ZVPlayerPopupOf(kPopupWidth, kPopupHeight, kZVPlayerControllerRateShown)
{
}

void ZVPlayerRateStack::OpenFor(ZVPlayer *p_player)
{
    // Over the two step buttons at the right end of the bar of the border-inset rectangle.
    ZVRectangle r = GetControllerArea(p_player);
    OpenAt(p_player, {int16_t(r.x + r.width - kPopupWidth), int16_t(r.y + r.height - kPopupHeight),
                      uint16_t(kPopupWidth), uint16_t(kPopupHeight)});
}

ZVRectangle ZVPlayerRateStack::GetPartRect(uint32_t p_part)
{
    ZVPlayer *t_player = GetPlayer();
    return ZVPlayerRatePartRect(p_part, m_rect, t_player != nullptr ? t_player->GetPlayRate() : 0.0);
}

uint32_t ZVPlayerRateStack::HitPart(int32_t p_x, int32_t p_y)
{
    for (uint32_t t_part : {kZVPlayerPartRateThumb, kZVPlayerPartRateTrack, kZVPlayerPartRatePopup})
    {
        ZVRectangle t_rect = GetPartRect(t_part);
        if (p_x >= t_rect.x && p_y >= t_rect.y && p_x < t_rect.x + t_rect.width && p_y < t_rect.y + t_rect.height)
            return t_part;
    }
    return 0;
}

void ZVPlayerRateStack::DrawPopup(ZVContext *p_context)
{
    if (ZVPlayer *t_player = GetPlayer())
        ZVPlayerDrawRateSlider(p_context, m_rect, t_player->GetPlayRate(), t_player->GetHiliteColor());
}

void ZVPlayerRateStack::SetRateFromX(int32_t p_x)
{
    ZVPlayer *t_player = GetPlayer();
    double t_rate;
    if (t_player == nullptr || !ZVPlayerRateAtX(p_x, m_rect, t_rate))
        return;
    t_player->SetRateFromPopup(t_rate);
    DirtyRect(m_rect);
}

void ZVPlayerRateStack::Dragged(int32_t p_x, int32_t)
{
    if (m_pressed_part == kZVPlayerPartRateThumb)
        SetRateFromX(p_x);
}

void ZVPlayerRateStack::Released()
{
    if (m_pressed_part == 0)
        return;
    if (ZVPlayer *t_player = GetPlayer())
        t_player->EndRateChange();
}

bool ZVPlayerRateStack::MouseDown(uint32_t)
{
    NotePress();
    ZVPlayer *t_player = GetPlayer();
    uint32_t t_part = HitPart(m_mouse_x, m_mouse_y);
    if (t_player == nullptr || t_part == 0)
    {
        // A press outside closes the popup, as the volume popup's does: the popup takes every press, so
        // one that did nothing would leave the program answering nothing but Escape.
        Close();
        return true;
    }
    t_player->BeginRateChange();
    if (t_part == kZVPlayerPartRateThumb)
        m_pressed_part = kZVPlayerPartRateThumb;
    else
    {
        m_pressed_part = kZVPlayerPartRatePopup;
        SetRateFromX(m_mouse_x);
    }
    return true;
}

/*
 * Places the rate slider's window over a player's controller and turns presses and drags into rate
 * changes. PressPart begins a change, SetRateFromX hands each new rate to the player, and Released
 * ends the change. The player is fetched anew at each step and checked for null, as it may be gone
 * by then.
 */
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
    // The right and bottom edges meet those of the area: with x 10 and width 300 the popup spans
    // 258 to 310.
    OpenAt(p_player, {int16_t(r.x + r.width - kPopupWidth), int16_t(r.y + r.height - kPopupHeight),
                      uint16_t(kPopupWidth), uint16_t(kPopupHeight)});
}

ZVRectangle ZVPlayerRateStack::GetPartRect(uint32_t p_part)
{
    ZVPlayer *t_player = GetPlayer();
    return ZVPlayerRatePartRect(p_part, m_rect, t_player != nullptr ? t_player->GetPlayRate() : 0.0);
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
    // Zero means no press began a rate change, so there is none to end.
    if (m_pressed_part == 0)
        return;
    if (ZVPlayer *t_player = GetPlayer())
        t_player->EndRateChange();
}

bool ZVPlayerRateStack::PressPart(uint32_t p_part)
{
    ZVPlayer *t_player = GetPlayer();
    if (t_player == nullptr)
        return false;
    t_player->BeginRateChange();
    if (p_part == kZVPlayerPartRateThumb)
        m_pressed_part = kZVPlayerPartRateThumb;
    else
    {
        // Not the thumb, so Dragged ignores the pointer, yet nonzero, so Released still ends the
        // change.
        m_pressed_part = kZVPlayerPartRatePopup;
        SetRateFromX(m_mouse_x);
    }
    return true;
}

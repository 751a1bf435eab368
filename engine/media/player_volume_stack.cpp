#include "engine/media/player_volume_stack.h"

#include <algorithm>
#include <new>

#include "engine/controls/graphic.h"
#include "engine/drawing/context.h"
#include "engine/media/player.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/key_codes.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/stack_services.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"

namespace
{

ZVPlayerVolumeStack *s_instance = nullptr;

constexpr int32_t kPopupWidth = 26, kPopupHeight = 80;

// The popup's one control: it covers the card and draws the slider (the stack takes the mouse itself).
class SliderGraphic final : public ZVGraphic
{
  public:
    explicit SliderGraphic(ZVPlayerVolumeStack *p_popup) : m_popup(p_popup) {}
    void Draw(ZVContext *p_context, const ZVRectangle &, bool, bool) override { m_popup->DrawSlider(p_context); }

  private:
    ZVPlayerVolumeStack *m_popup;
};

} // namespace

ZVPlayerVolumeStack::ZVPlayerVolumeStack()
{
    // Nothing the popup does reaches a script.
    SetState(kZVObjectStateNoMessages, true);
    if (EnsureCard())
    {
        ZVCard *t_card = GetCards();
        t_card->SetState(kZVObjectStateNoMessages, true);
        SetCurrentCardField(t_card);
        SliderGraphic *t_slider = new (std::nothrow) SliderGraphic(this);
        if (t_slider != nullptr)
        {
            t_slider->SetOwner(t_card);
            t_slider->Attach(1, false);
            t_slider->SetRect({0, 0, uint16_t(kPopupWidth), uint16_t(kPopupHeight)});
        }
    }
    SetSizeLimits(1, 1, GetMaxWidth(), GetMaxHeight());
    s_instance = this;
}

ZVPlayerVolumeStack::~ZVPlayerVolumeStack()
{
    if (s_instance == this)
        s_instance = nullptr;
    if (g_dispatcher != nullptr)
        g_dispatcher->RemoveTransientStack(this);
}

ZVPlayerVolumeStack *ZVPlayerVolumeStack::Get()
{
    if (s_instance != nullptr || g_dispatcher == nullptr)
        return s_instance;
    ZVPlayerVolumeStack *t_stack = new (std::nothrow) ZVPlayerVolumeStack();
    if (t_stack == nullptr)
        return nullptr;
    t_stack->SetNameFromCString("Player Volume");
    t_stack->SetOwner(g_dispatcher);
    // The dispatcher owns its transient stacks and deletes them with itself.
    g_dispatcher->AppendTransientStack(t_stack);
    return t_stack;
}

ZVPlayerVolumeStack *ZVPlayerVolumeStack::Find()
{
    return s_instance;
}

bool ZVPlayerVolumeStack::IsWindowed()
{
    return !ZVEngineHasNoUserInterface();
}

ZVPlayer *ZVPlayerVolumeStack::GetPlayer()
{
    return m_player.IsValid() ? ZVPlayerCast(m_player.Get()) : nullptr;
}

void ZVPlayerVolumeStack::OpenFor(ZVPlayer *p_player)
{
    ZVStack *t_stack = ZVStackFromObject(p_player->GetStack().Get());
    if (t_stack == nullptr)
        return;
    if (IsOpen())
        Close();
    // Just above the controller: its bottom one pixel above the bar of the border-inset rectangle.
    ZVRectangle r = p_player->GetRect();
    if (p_player->GetFlag(kZVObjectFlagShowBorder))
        r = ZVU_reduce_rect(r, int32_t(p_player->GetBorderWidth()));
    ZVRectangle t_card_rect = {r.x, int16_t(r.y + r.height - 107), uint16_t(kPopupWidth), uint16_t(kPopupHeight)};
    ZVRectangle t_window = g_zv_stack_services->stack_to_window_rect(t_stack, t_card_rect);
    // Window coordinates are the stack's content's; the popup is placed on the screen.
    t_window.x = int16_t(t_window.x + t_stack->GetRect().x);
    t_window.y = int16_t(t_window.y + t_stack->GetRect().y);
    m_player = p_player->GetHandle();
    m_rect = {0, 0, t_window.width, t_window.height};
    m_pressed_part = 0;
    m_pressed_since_open = false;
    ZVRectangle &t_rect = *GetRectPointer();
    t_rect.width = t_window.width;
    t_rect.height = t_window.height;
    g_dispatcher->SetActivePopup(this);
    OpenInMode(t_window, kZVWindowModePopup, nullptr, kZVWindowPositionExactRect, 0);
}

void ZVPlayerVolumeStack::Close()
{
    bool t_was_open = IsOpen();
    ZVStack::Close();
    if (g_dispatcher != nullptr && g_dispatcher->GetActivePopup() == this)
        g_dispatcher->ClearActivePopup();
    if (!t_was_open)
        return;
    if (ZVPlayer *t_player = GetPlayer())
    {
        t_player->SetControllerBits(kZVPlayerControllerVolumeShown, false);
        t_player->RedrawIfVisible();
    }
}

ZVRectangle ZVPlayerVolumeStack::GetPartRect(uint32_t p_part)
{
    const ZVRectangle &P = m_rect;
    int32_t m = (P.width - 5) / 2;
    ZVRectangle T3 = {int16_t(P.x + m), int16_t(P.y + m), 5, uint16_t(std::max(0, P.height - 2 * m))};
    uint32_t t_loudness = 0;
    if (ZVPlayer *t_player = GetPlayer())
        t_loudness = t_player->GetLoudness();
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

uint32_t ZVPlayerVolumeStack::HitPart(int32_t p_x, int32_t p_y)
{
    for (uint32_t t_part : {kZVPlayerPartVolumeKnob, kZVPlayerPartVolumeTrack, kZVPlayerPartVolumeArea})
    {
        ZVRectangle t_rect = GetPartRect(t_part);
        if (p_x >= t_rect.x && p_y >= t_rect.y && p_x < t_rect.x + t_rect.width && p_y < t_rect.y + t_rect.height)
            return t_part;
    }
    return 0;
}

void ZVPlayerVolumeStack::DrawSlider(ZVContext *p_context)
{
    ZVPlayer *t_player = GetPlayer();
    if (t_player == nullptr)
        return;
    uint32_t t_slot;
    ZVColor t_hilite = ZVObjectGetColorSlot(t_player, kZVObjectColorHilite, t_slot) ? t_player->GetColors()[t_slot]
                                                                                     : g_engine.hilite_color;
    ZVPlayerDrawVolumeSlider(p_context, GetPartRect(kZVPlayerPartVolumeArea), GetPartRect(kZVPlayerPartVolumeTrack),
                             GetPartRect(kZVPlayerPartVolumeKnob), GetPartRect(kZVPlayerPartVolumeLevel), t_hilite);
}

void ZVPlayerVolumeStack::SetLoudnessFromY(int32_t p_y)
{
    ZVPlayer *t_player = GetPlayer();
    ZVRectangle T3 = GetPartRect(kZVPlayerPartVolumeTrack);
    if (t_player == nullptr || T3.height == 0)
        return;
    int64_t t_loudness = (int64_t(T3.y) + T3.height - p_y) * 100 / T3.height;
    t_player->SetLoudnessValue(uint32_t(std::clamp<int64_t>(t_loudness, 0, 100)));
    t_player->SyncLoudness();
    t_player->RedrawIfVisible();
    DirtyRect(m_rect);
}

bool ZVPlayerVolumeStack::KeyDown(ZVStringRef, uint32_t p_key)
{
    if (p_key == kZVKeyEscape)
        Close();
    return true;
}

bool ZVPlayerVolumeStack::MouseMove(int32_t p_x, int32_t p_y)
{
    m_mouse_x = p_x;
    m_mouse_y = p_y;
    if (m_pressed_part == kZVPlayerPartVolumeKnob)
        SetLoudnessFromY(p_y);
    return true;
}

bool ZVPlayerVolumeStack::MouseDown(uint32_t)
{
    m_pressed_since_open = true;
    switch (HitPart(m_mouse_x, m_mouse_y))
    {
    case kZVPlayerPartVolumeKnob:
        m_pressed_part = kZVPlayerPartVolumeKnob;
        break;
    case kZVPlayerPartVolumeTrack:
    case kZVPlayerPartVolumeArea:
        SetLoudnessFromY(m_mouse_y);
        break;
    default:
        Close();
        break;
    }
    return true;
}

bool ZVPlayerVolumeStack::MouseUp(uint32_t p_button)
{
    m_pressed_part = 0;
    // The release of the press that opened the popup belongs to the player's stack, which saw the press.
    if (!m_pressed_since_open)
    {
        m_pressed_since_open = true;
        if (ZVPlayer *t_player = GetPlayer())
            if (ZVStack *t_stack = ZVStackFromObject(t_player->GetStack().Get()))
                return t_stack->MouseUp(p_button);
    }
    return true;
}

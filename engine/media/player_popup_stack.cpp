#include "engine/media/player_popup_stack.h"

#include <new>

#include "engine/controls/graphic.h"
#include "engine/media/player.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/key_codes.h"
#include "engine/objects/stack_services.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"

namespace
{

// The popup's one control: it covers the card and draws the popup (the stack takes the mouse itself).
class PopupGraphic final : public ZVGraphic
{
  public:
    explicit PopupGraphic(ZVPlayerPopupStack *p_popup) : m_popup(p_popup) {}
    void Draw(ZVContext *p_context, const ZVRectangle &, bool, bool) override { m_popup->DrawPopup(p_context); }

  private:
    ZVPlayerPopupStack *m_popup;
};

} // namespace

ZVPlayerPopupStack::ZVPlayerPopupStack(int32_t p_width, int32_t p_height, uint8_t p_shown_bit)
    : m_shown_bit(p_shown_bit)
{
    // Nothing the popup does reaches a script.
    SetState(kZVObjectStateNoMessages, true);
    if (EnsureCard())
    {
        ZVCard *t_card = GetCards();
        t_card->SetState(kZVObjectStateNoMessages, true);
        SetCurrentCardField(t_card);
        PopupGraphic *t_graphic = new (std::nothrow) PopupGraphic(this);
        if (t_graphic != nullptr)
        {
            t_graphic->SetOwner(t_card);
            t_graphic->Attach(1, false);
            t_graphic->SetRect({0, 0, uint16_t(p_width), uint16_t(p_height)});
        }
    }
    SetSizeLimits(1, 1, GetMaxWidth(), GetMaxHeight());
}

ZVPlayerPopupStack::~ZVPlayerPopupStack()
{
    if (g_dispatcher != nullptr)
    {
        if (g_dispatcher->GetActivePopup() == this)
            g_dispatcher->ClearActivePopup();
        g_dispatcher->RemoveTransientStack(this);
    }
}

bool ZVPlayerPopupStack::Register(ZVPlayerPopupStack *p_stack, const char *p_name)
{
    if (p_stack == nullptr)
        return false;
    p_stack->SetNameFromCString(p_name);
    p_stack->SetOwner(g_dispatcher);
    // The dispatcher owns its transient stacks and deletes them with itself.
    g_dispatcher->AppendTransientStack(p_stack);
    return true;
}

bool ZVPlayerPopupStack::CanRegister()
{
    return g_dispatcher != nullptr;
}

ZVRectangle ZVPlayerPopupStack::GetControllerArea(ZVPlayer *p_player)
{
    ZVRectangle r = p_player->GetRect();
    if (p_player->GetFlag(kZVObjectFlagShowBorder))
        r = ZVU_reduce_rect(r, int32_t(p_player->GetBorderWidth()));
    return r;
}

bool ZVPlayerPopupStack::IsWindowed()
{
    return !ZVEngineHasNoUserInterface();
}

ZVPlayer *ZVPlayerPopupStack::GetPlayer()
{
    return m_player.IsValid() ? ZVPlayerCast(m_player.Get()) : nullptr;
}

void ZVPlayerPopupStack::OpenAt(ZVPlayer *p_player, const ZVRectangle &p_card_rect)
{
    ZVStack *t_stack = ZVStackFromObject(p_player->GetStack().Get());
    if (t_stack == nullptr)
        return;
    if (IsOpen())
        Close();
    ZVRectangle t_window = g_zv_stack_services->stack_to_window_rect(t_stack, p_card_rect);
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
    // The player's window is the popup's parent: the popup belongs to it, above it and blocked with it.
    OpenInMode(t_window, kZVWindowModePopup, t_stack, kZVWindowPositionExactRect, 0);
}

void ZVPlayerPopupStack::Close()
{
    bool t_was_open = IsOpen();
    ZVStack::Close();
    if (g_dispatcher != nullptr && g_dispatcher->GetActivePopup() == this)
        g_dispatcher->ClearActivePopup();
    m_pressed_part = 0;
    if (!t_was_open)
        return;
    if (ZVPlayer *t_player = GetPlayer())
    {
        t_player->SetControllerBits(m_shown_bit, false);
        t_player->RedrawIfVisible();
    }
}

bool ZVPlayerPopupStack::KeyDown(ZVStringRef, uint32_t p_key)
{
    if (p_key == kZVKeyEscape)
        Close();
    return true;
}

bool ZVPlayerPopupStack::MouseMove(int32_t p_x, int32_t p_y)
{
    m_mouse_x = p_x;
    m_mouse_y = p_y;
    if (m_pressed_part != 0)
        Dragged(p_x, p_y);
    return true;
}

bool ZVPlayerPopupStack::MouseUp(uint32_t p_button)
{
    // The release of the press that opened the popup belongs to the player's stack, which saw the press.
    if (!m_pressed_since_open)
    {
        m_pressed_since_open = true;
        if (ZVPlayer *t_player = GetPlayer())
            if (ZVStack *t_stack = ZVStackFromObject(t_player->GetStack().Get()))
                return t_stack->MouseUp(p_button);
        return true;
    }
    Released();
    m_pressed_part = 0;
    return true;
}

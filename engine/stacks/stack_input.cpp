// The stack's half of mouse input: a menu stack's grab keeps the object's handling; every other event goes
// to the current card, which the stack's mode lets take it. The keys are in stack_keys.cpp.
#include <algorithm>

#include "engine/controls/button.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"

namespace
{

// While a button's menu is open, what the pointer does over a menu window is the button's to track: the
// card the button lies on takes it (it hands it to the button), in its stack's coordinates.
ZVCard *MenuOwnerCard(ZVStack *p_stack)
{
    ZVButton *t_owner = p_stack->IsMenu() ? ZVButtonGetOpenMenuOwner() : nullptr;
    ZVStack *t_own = t_owner != nullptr ? ZVStackFromObject(t_owner->GetStack().Get()) : nullptr;
    return t_own != nullptr && t_own != p_stack ? t_own->GetCurrentCard() : nullptr;
}

} // namespace

bool ZVStack::MouseMove(int32_t p_x, int32_t p_y)
{
    if (GetState(kZVObjectStateGrab))
        return ZVObject::MouseMove(p_x, p_y);
    if (ZVCard *t_owner_card = MenuOwnerCard(this))
    {
        // Both windows show their content at their stacks' rectangles on the screen, each card scrolled by
        // the rows of its menu bar.
        ZVStack *t_own = ZVStackFromObject(t_owner_card->GetStack().Get());
        int32_t t_x = p_x + m_rect.x - t_own->GetRect().x;
        int32_t t_y = p_y + m_rect.y - m_vertical_scroll - t_own->GetRect().y + t_own->GetVerticalScroll();
        return t_owner_card->MouseMove(std::clamp(t_x, -32768, 32767), std::clamp(t_y, -32768, 32767));
    }
    ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    t_mouse.mouse_stack.Set(this);
    t_mouse.mouse_x = int16_t(p_x);
    t_mouse.mouse_y = int16_t(p_y);
    ZVCard *t_card = GetCurrentCard();
    // While a menu scrolls by itself its items see the pointer nowhere.
    if (AutoScrollMenu(p_x, p_y))
    {
        if (t_card != nullptr)
            t_card->MouseMove(-32767, -32767);
        return true;
    }
    return t_card != nullptr && t_card->MouseMove(p_x, p_y);
}

void ZVStack::MouseRelease(uint32_t p_button)
{
    // The pointer leaving a menu window for another of the same menus is the button's to track.
    if (MenuOwnerCard(this) != nullptr)
        return;
    ZVCard *t_card = GetCurrentCard();
    if (t_card != nullptr)
        t_card->MouseRelease(p_button);
}

bool ZVStack::MouseDown(uint32_t p_button)
{
    if (GetState(kZVObjectStateGrab))
        return ZVObject::MouseDown(p_button);
    if (ZVCard *t_owner_card = MenuOwnerCard(this))
        return t_owner_card->MouseDown(p_button);
    ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    t_mouse.click_stack.Set(this);
    t_mouse.click_x = t_mouse.mouse_x;
    t_mouse.click_y = t_mouse.mouse_y;
    ZVCard *t_card = GetCurrentCard();
    return t_card != nullptr && t_card->MouseDown(p_button);
}

void ZVStack::DragStart()
{
    if (ZVCard *t_card = GetCurrentCard())
        t_card->DragStart();
}

bool ZVStack::MouseUp(uint32_t p_button)
{
    if (GetState(kZVObjectStateGrab))
        return ZVObject::MouseUp(p_button);
    if (ZVCard *t_owner_card = MenuOwnerCard(this))
        return t_owner_card->MouseUp(p_button);
    ZVCard *t_card = GetCurrentCard();
    return t_card != nullptr && t_card->MouseUp(p_button);
}

bool ZVStack::DoubleDown(uint32_t p_button)
{
    if (ZVCard *t_owner_card = MenuOwnerCard(this))
        return t_owner_card->MouseDown(p_button);
    ZVCard *t_card = GetCurrentCard();
    return t_card != nullptr && t_card->DoubleDown(p_button);
}

bool ZVStack::DoubleUp(uint32_t p_button)
{
    if (ZVCard *t_owner_card = MenuOwnerCard(this))
        return t_owner_card->MouseUp(p_button);
    ZVCard *t_card = GetCurrentCard();
    return t_card != nullptr && t_card->DoubleUp(p_button);
}

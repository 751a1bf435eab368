// The stack's half of mouse input: a menu stack's grab keeps the object's handling; every other event goes
// to the current card, which the stack's mode lets take it. The keys are in stack_keys.cpp.
#include "engine/runtime/event_queue.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"

bool ZVStack::MouseMove(int32_t p_x, int32_t p_y)
{
    if (GetState(kZVObjectStateGrab))
        return ZVObject::MouseMove(p_x, p_y);
    ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    t_mouse.mouse_stack.Set(this);
    t_mouse.mouse_x = int16_t(p_x);
    t_mouse.mouse_y = int16_t(p_y);
    ZVCard *t_card = GetCurrentCard();
    return t_card != nullptr && t_card->MouseMove(p_x, p_y);
}

void ZVStack::MouseRelease(uint32_t p_button)
{
    ZVCard *t_card = GetCurrentCard();
    if (t_card != nullptr)
        t_card->MouseRelease(p_button);
}

bool ZVStack::MouseDown(uint32_t p_button)
{
    if (GetState(kZVObjectStateGrab))
        return ZVObject::MouseDown(p_button);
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
    ZVCard *t_card = GetCurrentCard();
    return t_card != nullptr && t_card->MouseUp(p_button);
}

bool ZVStack::DoubleDown(uint32_t p_button)
{
    ZVCard *t_card = GetCurrentCard();
    return t_card != nullptr && t_card->DoubleDown(p_button);
}

bool ZVStack::DoubleUp(uint32_t p_button)
{
    ZVCard *t_card = GetCurrentCard();
    return t_card != nullptr && t_card->DoubleUp(p_button);
}

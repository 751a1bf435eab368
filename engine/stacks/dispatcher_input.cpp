// The dispatcher's event entry points for a stack: the active popup first, else the stack.
#include "engine/objects/interface_settings.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"

namespace
{

// Chooses the stack that gets an event. A popup wins even when p_stack is null, so callers test
// only the result, which is null when there is neither.
ZVStack *Receiver(ZVDispatcher *p_dispatcher, ZVStack *p_stack)
{
    ZVStack *t_popup = p_dispatcher->GetActivePopup();
    return t_popup != nullptr ? t_popup : p_stack;
}

} // namespace

// The coordinates reach a popup as they came, with no conversion from p_stack here.
bool ZVDispatcher::OnMouseMove(ZVStack *p_stack, int32_t p_x, int32_t p_y)
{
    ZVStack *t_stack = Receiver(this, p_stack);
    return t_stack != nullptr && t_stack->MouseMove(p_x, p_y);
}

bool ZVDispatcher::OnMouseDown(ZVStack *p_stack, uint32_t p_button)
{
    ZVStack *t_popup = GetActivePopup();
    // A press that goes to a popup returns before the reset below, so it leaves the drag session
    // settings as they are.
    if (t_popup != nullptr)
        return t_popup->MouseDown(p_button);
    if (p_stack == nullptr)
        return false;
    // A press outside a drag starts a new drag session.
    if (!IsDragging())
        ZVInterfaceSettingsResetDragSession();
    return p_stack->MouseDown(p_button);
}

// The popup is looked up again for the release, so if the press opened or closed one, press and
// release can go to different stacks.
bool ZVDispatcher::OnMouseUp(ZVStack *p_stack, uint32_t p_button)
{
    ZVStack *t_stack = Receiver(this, p_stack);
    return t_stack != nullptr && t_stack->MouseUp(p_button);
}

bool ZVDispatcher::OnDoubleDown(ZVStack *p_stack, uint32_t p_button)
{
    ZVStack *t_stack = Receiver(this, p_stack);
    return t_stack != nullptr && t_stack->DoubleDown(p_button);
}

bool ZVDispatcher::OnDoubleUp(ZVStack *p_stack, uint32_t p_button)
{
    ZVStack *t_stack = Receiver(this, p_stack);
    return t_stack != nullptr && t_stack->DoubleUp(p_button);
}

bool ZVDispatcher::OnKeyDown(ZVStack *p_stack, ZVStringRef p_text, uint32_t p_key)
{
    ZVStack *t_stack = Receiver(this, p_stack);
    return t_stack != nullptr && t_stack->KeyDown(p_text, p_key);
}

bool ZVDispatcher::OnKeyUp(ZVStack *p_stack, ZVStringRef p_text, uint32_t p_key)
{
    ZVStack *t_stack = Receiver(this, p_stack);
    return t_stack != nullptr && t_stack->KeyUp(p_text, p_key);
}

/*
 * Sets up a stack that sends no messages around one widget, keeps the value the widget answers
 * with, and unhooks itself from the dispatcher on close and again on destruction. A press inside
 * the widget goes on to the base stack; any other press closes the popup.
 */
#include "engine/stacks/popup_widget_stack.h"

#include "engine/controls/widget.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"

ZVPopupWidgetStack::ZVPopupWidgetStack()
{
    SetName(ZVNAME("Popup Widget"));
    SetState(kZVObjectStateNoMessages, true);
    if (EnsureCard())
        GetCards()->SetState(kZVObjectStateNoMessages, true);
    SetSizeLimits(1, 1, GetMaxWidth(), GetMaxHeight());
    SetOwner(nullptr);
    m_result = ZVValueRetain(kZVNull);
}

ZVPopupWidgetStack::~ZVPopupWidgetStack()
{
    if (g_dispatcher != nullptr)
    {
        // Another popup may be the active one by now, so only this stack's own entry is cleared.
        if (g_dispatcher->GetActivePopup() == this)
            g_dispatcher->ClearActivePopup();
        g_dispatcher->RemoveTransientStack(this);
    }
    ZVValueRelease(m_result);
}

void ZVPopupWidgetStack::Close()
{
    ZVStack::Close();
    if (g_dispatcher != nullptr && g_dispatcher->GetActivePopup() == this)
        g_dispatcher->ClearActivePopup();
}

bool ZVPopupWidgetStack::MouseDown(uint32_t p_button)
{
    ZVWidget *t_widget = GetWidget();
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    if (t_widget != nullptr)
    {
        ZVRectangle t_rect = t_widget->GetRect();
        // The right and bottom edges are outside: with x 10 and width 20, 10 to 29 hit and 30
        // misses.
        bool t_inside = t_mouse.mouse_x >= t_rect.x && t_mouse.mouse_x < t_rect.x + int32_t(t_rect.width) &&
                        t_mouse.mouse_y >= t_rect.y && t_mouse.mouse_y < t_rect.y + int32_t(t_rect.height);
        if (t_inside)
            return ZVStack::MouseDown(p_button);
    }
    Close();
    return true;
}

ZVWidget *ZVPopupWidgetStack::GetWidget() const
{
    return ZVWidgetCast(m_widget.Get());
}

void ZVPopupWidgetStack::SetWidget(ZVWidget *p_widget)
{
    m_widget.Set(p_widget);
}

void ZVPopupWidgetStack::SetResult(ZVValueRef p_result)
{
    ZVValueRef t_old = m_result;
    m_result = ZVValueRetain(p_result != nullptr ? p_result : kZVNull);
    // Released last, so that setting the value already held cannot free it.
    ZVValueRelease(t_old);
}

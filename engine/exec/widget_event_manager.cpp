// The widget event manager's state and its dispatch.
#include "engine/exec/widget_event_manager.h"

#include <cfloat>
#include <cmath>

#include "engine/controls/control.h"
#include "engine/controls/widget.h"
#include "engine/exec/widget_object.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/stack_object_services.h"
#include "engine/runtime/event_queue.h"
#include "foundation/name.h"
#include "foundation/number.h"

namespace
{

// One pointer's state, shared by all widgets. focus is the widget last found under the pointer;
// press is the one that keeps the pointer from the first button down until the last button is up;
// pressed has one bit per button held.
struct Manager
{
    // FLT_MIN is a tiny fraction that no whole coordinate equals, so the first mouse move counts
    // as a movement.
    ZVGPoint mouse = {FLT_MIN, FLT_MAX};
    ZVGPoint click = {FLT_MIN, FLT_MAX};
    uint32_t click_time = 0;
    int32_t click_count = 0;
    uint32_t click_button = 0;
    uint32_t pressed = 0;
    ZVValueRef focus = nullptr; // retained
    ZVValueRef press = nullptr; // retained
    // Borrowed, unlike the two above: Dispatch holds the widgets it walks while they stand here.
    ZVValueRef target = nullptr;
    bool clicked_before = false;
};

Manager s_manager;

// The new value is retained before the old one is released, so assigning the value already in the
// slot cannot free it. The slot is also up to date by the time the release runs.
void Assign(ZVValueRef &x_slot, ZVValueRef p_value)
{
    ZVValueRef t_old = x_slot;
    x_slot = p_value != nullptr ? ZVValueRetain(p_value) : nullptr;
    ZVValueRelease(t_old);
}

bool BelongsTo(ZVValueRef p_widget, ZVObject *p_control)
{
    return p_widget != nullptr && ZVWidgetGetHost(p_widget) == p_control;
}

// Widgets take part only under the browse and help tools. A control without a valid stack counts
// as being under browse.
bool IsLive(ZVObject *p_control)
{
    if (p_control == nullptr)
        return false;
    ZVObjectHandle t_stack = p_control->GetStack();
    uint32_t t_tool =
        t_stack.IsValid() ? g_zv_stack_object_services->stack_get_current_tool(t_stack.Get()) : kZVToolBrowse;
    return t_tool == kZVToolBrowse || t_tool == kZVToolHelp;
}

// Bubbling: from the widget up its owners until one keeps the event (a broadcast goes to all).
bool Dispatch(ZVValueRef p_widget, const char *p_handler, bool p_broadcast, ZVValueRef *p_arguments = nullptr,
              uint32_t p_count = 0)
{
    if (p_widget == nullptr)
        return true;
    ZVNameRef t_handler = ZVNAME(p_handler);
    // Handlers can cause further events, so the outer dispatch's target is put back at the end.
    ZVValueRef t_saved = s_manager.target;
    s_manager.target = p_widget;
    bool t_ok = true;
    // The tree may change under a handler: hold every widget met.
    ZVValueRef t_widget = ZVValueRetain(p_widget);
    while (t_widget != nullptr)
    {
        // Only the first widget starts as its own target, so only its call begins with none set.
        // An owner's call sees the widget one step below: for C inside P, the target is null
        // during C's handler and C during P's.
        if (s_manager.target == t_widget)
            s_manager.target = nullptr;
        bool t_continue = true;
        if (!ZVWidgetContinueCall(t_widget, t_handler, p_arguments, p_count, t_continue))
        {
            t_ok = false;
            // A failed handler makes the result false but does not stop the event from reaching
            // the owners.
            t_continue = true;
        }
        if (s_manager.target == nullptr)
            s_manager.target = t_widget;
        if (!p_broadcast && !t_continue)
            break;
        s_manager.target = t_widget;
        // The owner is asked for after the handler has run, so a change of the tree counts. It is
        // retained before the child is released, as the child may go away with that release.
        ZVValueRef t_owner = ZVWidgetGetOwner(t_widget);
        if (t_owner != nullptr)
            ZVValueRetain(t_owner);
        ZVValueRelease(t_widget);
        t_widget = t_owner;
    }
    ZVValueRelease(t_widget);
    s_manager.target = t_saved;
    return t_ok;
}

// Being broadcasts, enter and leave reach the owners as well: moving between two children of one
// owner tells that owner of a leave and then an enter.
void Enter(ZVValueRef p_widget)
{
    Dispatch(p_widget, "OnMouseEnter", true);
}

void Leave(ZVValueRef p_widget)
{
    Dispatch(p_widget, "OnMouseLeave", true);
}

void Cancel(ZVValueRef p_widget)
{
    s_manager.click_button = 0;
    s_manager.pressed = 0;
    // Held here because clearing the press may drop the last other reference. The press state is
    // cleared before the handler runs, so the handler already finds no press.
    ZVValueRef t_widget = p_widget != nullptr ? ZVValueRetain(p_widget) : nullptr;
    Assign(s_manager.press, nullptr);
    if (t_widget != nullptr && IsLive(ZVWidgetGetHost(t_widget)))
        Dispatch(t_widget, "OnMouseCancel", false);
    ZVValueRelease(t_widget);
}

bool Press(ZVValueRef p_widget, uint32_t p_button)
{
    // Shifting by 32 or more is undefined, hence the test.
    uint32_t t_bit = p_button < 32 ? 1u << p_button : 0;
    if ((s_manager.pressed & t_bit) != 0)
        return true;
    // The first button down fixes the pressed widget and the click button. Later buttons only join
    // the mask: button 1 then 3 makes it 2, then 10, and only button 1 sends OnMouseDown.
    if (s_manager.pressed == 0)
    {
        Assign(s_manager.press, p_widget);
        s_manager.click_button = p_button;
    }
    s_manager.pressed |= t_bit;
    ZVControl *t_host = ZVWidgetGetHost(p_widget);
    if (t_host == nullptr || !IsLive(t_host))
        return false;
    if (p_button != s_manager.click_button)
        return true;
    uint32_t t_time = ZVEngineGetMouseState().last_event_time;
    // Each press is measured against the one before, with no upper count. With an interval of 500,
    // presses at 1000, 1400 and 1800 on one spot count 1, 2, 3. The unsigned difference stays
    // right when the clock wraps, and clicked_before keeps the initial zero time from passing as
    // an earlier press.
    if (s_manager.clicked_before && t_time - s_manager.click_time <= uint32_t(g_engine.double_click_interval) &&
        std::fabs(s_manager.mouse.x - s_manager.click.x) <= float(g_engine.double_click_delta) &&
        std::fabs(s_manager.mouse.y - s_manager.click.y) <= float(g_engine.double_click_delta))
        s_manager.click_count += 1;
    else
        s_manager.click_count = 1;
    s_manager.clicked_before = true;
    s_manager.click = s_manager.mouse;
    s_manager.click_button = p_button;
    s_manager.click_time = t_time;
    ZVValueRef t_widget = ZVValueRetain(p_widget);
    Dispatch(t_widget, "OnMouseDown", false);
    ZVValueRelease(t_widget);
    return true;
}

bool Release(ZVValueRef p_widget, uint32_t p_button)
{
    uint32_t t_bit = p_button < 32 ? 1u << p_button : 0;
    if ((s_manager.pressed & t_bit) == 0)
        return true;
    s_manager.pressed &= ~t_bit;
    // The messages wait for the last button: with 1 and 3 held, letting go of one sends nothing.
    if (s_manager.pressed != 0)
        return true;
    ZVValueRef t_widget = ZVValueRetain(p_widget);
    // The press ends before the handlers run, so a pointer move they cause is no longer captured
    // by this widget.
    Assign(s_manager.press, nullptr);
    bool t_live = IsLive(ZVWidgetGetHost(t_widget));
    if (t_live)
    {
        Dispatch(t_widget, "OnMouseUp", false);
        Dispatch(t_widget, "OnClick", false);
        // Cleared only after both handlers, which can still ask for the button.
        s_manager.click_button = 0;
    }
    ZVValueRelease(t_widget);
    return t_live;
}

ZVValueRef RootOf(ZVObject *p_control)
{
    ZVWidget *t_widget = ZVWidgetCast(p_control);
    return t_widget != nullptr ? t_widget->GetWidgetValue() : nullptr;
}

} // namespace

bool ZVWidgetEventMouseMove(ZVObject *p_control, int32_t p_x, int32_t p_y)
{
    ZVValueRef t_root = RootOf(p_control);
    if (t_root == nullptr || !IsLive(p_control))
        return false;
    ZVValueRef t_hit = ZVWidgetHitTest(t_root, float(p_x), float(p_y));
    // A miss here says nothing about a widget of another control that has the focus or the press.
    // Returning before the position is stored leaves that control's own call to see the movement.
    if (t_hit == nullptr && ((s_manager.focus != nullptr && !BelongsTo(s_manager.focus, p_control)) ||
                             (s_manager.press != nullptr && !BelongsTo(s_manager.press, p_control))))
        return false;
    // Compared before the position is overwritten. A call with an unchanged position still updates
    // the focus but sends no OnMouseMove.
    bool t_moved = s_manager.mouse.x != float(p_x) || s_manager.mouse.y != float(p_y);
    s_manager.mouse = {float(p_x), float(p_y)};
    if (t_hit != nullptr)
        ZVValueRetain(t_hit);
    if (s_manager.press != nullptr)
    {
        // The pressed widget keeps the pointer: it is told when the pointer leaves and comes back.
        ZVValueRef t_press = ZVValueRetain(s_manager.press);
        if (t_hit != s_manager.focus)
        {
            // During a press only the pressed widget hears of leaving and entering. Other widgets
            // under the pointer become the focus silently.
            if (t_hit != t_press && s_manager.focus == t_press)
                Leave(t_press);
            else if (t_hit == t_press && s_manager.focus != t_press)
                Enter(t_press);
            Assign(s_manager.focus, t_hit);
        }
        if (t_moved)
            Dispatch(t_press, "OnMouseMove", true);
        ZVValueRelease(t_press);
        ZVValueRelease(t_hit);
        return true;
    }
    if (t_hit != nullptr)
    {
        if (t_hit != s_manager.focus)
        {
            // The slot's reference moves to t_old, which is why it is released by hand below. The
            // focus is empty while the leave handlers run, and the new one is set before its enter
            // handlers.
            ZVValueRef t_old = s_manager.focus;
            s_manager.focus = nullptr;
            if (t_old != nullptr)
                Leave(t_old);
            ZVValueRelease(t_old);
            Assign(s_manager.focus, t_hit);
            Enter(t_hit);
        }
        if (t_moved)
            Dispatch(t_hit, "OnMouseMove", true);
        ZVValueRelease(t_hit);
        return true;
    }
    // Nothing was hit and no button is held. The early return above has ruled out a focus in
    // another control, so the one left here is this control's own.
    if (s_manager.focus != nullptr)
    {
        ZVValueRef t_old = s_manager.focus;
        s_manager.focus = nullptr;
        Leave(t_old);
        ZVValueRelease(t_old);
    }
    return false;
}

// Relies on an earlier mouse move having put the focus inside this control; without one the button
// is not taken.
bool ZVWidgetEventMouseDown(ZVObject *p_control, uint32_t p_button)
{
    if (!BelongsTo(s_manager.focus, p_control))
        return false;
    // A handler may change the focus, so the widget is held for the length of the call.
    ZVValueRef t_focus = ZVValueRetain(s_manager.focus);
    bool t_taken = Press(t_focus, p_button);
    ZVValueRelease(t_focus);
    return t_taken;
}

bool ZVWidgetEventMouseUp(ZVObject *p_control, uint32_t p_button, bool p_released_outside)
{
    if (!BelongsTo(s_manager.press, p_control))
        return false;
    ZVValueRef t_press = ZVValueRetain(s_manager.press);
    bool t_taken = true;
    // A release outside ends the whole press, whichever other buttons are held, and sends
    // OnMouseCancel in place of OnMouseUp and OnClick.
    if (p_released_outside)
        Cancel(t_press);
    else
        t_taken = Release(t_press, p_button);
    ZVValueRelease(t_press);
    return t_taken;
}

void ZVWidgetEventMouseRelease(ZVObject *p_control)
{
    if (BelongsTo(s_manager.press, p_control))
    {
        ZVValueRef t_press = ZVValueRetain(s_manager.press);
        Cancel(t_press);
        ZVValueRelease(t_press);
    }
    // Tested only after the cancel handlers have run, as they may have changed the focus.
    if (BelongsTo(s_manager.focus, p_control))
    {
        ZVValueRef t_old = s_manager.focus;
        s_manager.focus = nullptr;
        Leave(t_old);
        ZVValueRelease(t_old);
    }
}

bool ZVWidgetEventKeyDown(ZVObject *p_control, uint32_t p_key)
{
    // The range also bounds the table index: 65310 gives row 2, a scroll of (1, 0).
    if (!BelongsTo(s_manager.focus, p_control) || p_key < 65308 || p_key > 65311)
        return false;
    static const double kDeltas[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    ZVNumberRef t_dx = nullptr, t_dy = nullptr;
    if (ZVNumberCreateWithReal(kDeltas[p_key - 65308][0], t_dx) &&
        ZVNumberCreateWithReal(kDeltas[p_key - 65308][1], t_dy))
    {
        ZVValueRef t_arguments[2] = {t_dx, t_dy};
        ZVValueRef t_focus = ZVValueRetain(s_manager.focus);
        Dispatch(t_focus, "OnMouseScroll", false, t_arguments, 2);
        ZVValueRelease(t_focus);
    }
    // Reached on failure too, so a first number is released when the second could not be made.
    ZVValueRelease(t_dx);
    ZVValueRelease(t_dy);
    // False even after a scroll was sent, so the caller cannot tell from the result whether a
    // widget handled it.
    return false;
}

void ZVWidgetEventControlClosed(ZVObject *p_control)
{
    ZVWidgetEventMouseRelease(p_control);
}

// Drops the state without sending any message, unlike ZVWidgetEventMouseRelease. It finds the
// widgets through their host, so it must run while they still name this control as theirs.
void ZVWidgetEventForgetControl(ZVObject *p_control)
{
    if (BelongsTo(s_manager.press, p_control))
    {
        Assign(s_manager.press, nullptr);
        s_manager.pressed = 0;
        s_manager.click_button = 0;
    }
    if (BelongsTo(s_manager.focus, p_control))
        Assign(s_manager.focus, nullptr);
}

void ZVWidgetEventChildPlaced(ZVValueRef p_child)
{
    // Replays the last position so that a child placed under a still pointer can take the focus. A
    // focus exists only after a real mouse move, so the conversions never meet the initial
    // FLT_MAX.
    if (s_manager.focus != nullptr && ZVWidgetIsAncestorOf(s_manager.focus, p_child))
        if (ZVControl *t_host = ZVWidgetGetHost(p_child))
            ZVWidgetEventMouseMove(t_host, int32_t(s_manager.mouse.x), int32_t(s_manager.mouse.y));
}

void ZVWidgetEventChildRemoved(ZVValueRef p_child)
{
    // The press is cancelled first; the focus is then read afresh, since those handlers may have
    // moved it.
    if (s_manager.press != nullptr && ZVWidgetIsAncestorOf(p_child, s_manager.press))
        Cancel(p_child);
    if (s_manager.focus != nullptr && ZVWidgetIsAncestorOf(p_child, s_manager.focus))
    {
        ZVValueRef t_old = s_manager.focus;
        s_manager.focus = nullptr;
        Leave(t_old);
        ZVValueRelease(t_old);
    }
}

ZVGPoint ZVWidgetEventGetMousePosition()
{
    return s_manager.mouse;
}

ZVGPoint ZVWidgetEventGetClickPosition()
{
    return s_manager.click;
}

uint32_t ZVWidgetEventGetClickButton()
{
    return s_manager.click_button;
}

int32_t ZVWidgetEventGetClickCount()
{
    return s_manager.click_count;
}

ZVValueRef ZVWidgetEventGetTarget()
{
    return s_manager.target;
}

// Swaps without retaining: the caller keeps p_target alive while it is set and can put the
// returned value back afterwards.
ZVValueRef ZVWidgetEventSetTarget(ZVValueRef p_target)
{
    ZVValueRef t_old = s_manager.target;
    s_manager.target = p_target;
    return t_old;
}

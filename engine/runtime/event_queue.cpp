/*
 * Queues engine events in a singly linked list and hands them one at a time to the objects they
 * concern. The post functions allocate an event and link it in, two of them dropping an older
 * event that the new one replaces; ZVEventQueueDispatchOne unlinks the head, runs it through
 * Dispatch and frees it. Dispatch also maintains s_mouse, the shared pointer and click state that
 * tells single from double presses. Popups, scaling and input-method composition are reached
 * through g_zv_event_target_services, whose defaults do nothing, so the queue also works without
 * stacks.
 */
#include "engine/runtime/event_queue.h"

#include <cstdlib>
#include <new>

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/exec_status.h"
#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/script/debugger.h"
#include "engine/script/message_path.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "engine/runtime/main_loop.h"
#include "engine/runtime/mode_services.h"
#include "engine/runtime/screen.h"

namespace
{

// Head and tail are either both null or both set, and the tail's next is null. Append, UnlinkAfter
// and ZVEventQueuePostObjectAtHead keep this rule, so other code should change the links through
// them. The list has no lock of its own.
ZVEngineEvent *s_head = nullptr;
ZVEngineEvent *s_tail = nullptr;
// Written while events are dispatched, by the two count functions and by ZVEventQueueWaitForClick;
// ZVEngineGetMouseState hands out a reference to it, so callers elsewhere can change it too.
ZVEngineMouseState s_mouse;

// Tests a range, so it depends on the order of the enum: a new mouse event kind has to be declared
// between these two bounds to be coalesced and removed with the others.
bool IsMouseKind(ZVEngineEventKind p_kind)
{
    return p_kind >= kZVEngineEventMouseFocus && p_kind <= kZVEngineEventMousePosition;
}

// Also a range over the enum's order. ZVEventQueueRemoveForStack uses it to decide which events
// belong to a window; kinds outside the range survive the removal of a stack.
bool IsWindowKind(ZVEngineEventKind p_kind)
{
    return p_kind >= kZVEngineEventWindowReshape && p_kind <= kZVEngineEventImeCompose;
}

// Releases what the event owns according to its kind: the retained menu item, the copied
// composition text or the posted object. A new kind that owns something needs a branch here, since
// dispatch, flush and the filters all end in this function.
void FreeEvent(ZVEngineEvent *p_event)
{
    if (p_event->kind == kZVEngineEventMenuPick)
        ZVValueRelease(p_event->item);
    else if (p_event->kind == kZVEngineEventImeCompose)
        ZVMemoryDeleteArray(p_event->ime.chars);
    else if (p_event->kind == kZVEngineEventObject && p_event->api_object != nullptr)
        p_event->api_object->Destroy();
    delete p_event;
}

// Answers null when memory runs out instead of throwing. The post functions either pass that null
// on to Append, which turns it into false, or test it themselves.
ZVEngineEvent *NewEvent(ZVEngineEventKind p_kind, ZVObject *p_object)
{
    ZVEngineEvent *t_event = new (std::nothrow) ZVEngineEvent();
    if (t_event == nullptr)
        return nullptr;
    t_event->kind = p_kind;
    if (p_object != nullptr)
        t_event->object = ZVObjectHandle(p_object);
    return t_event;
}

// Without a screen the event stays queued all the same and nothing is pinged.
void Wake()
{
    if (g_engine.screen != nullptr)
        g_engine.screen->PingWait();
}

// Takes ownership of the event. Null is accepted and answered with false, so callers can pass on a
// failed allocation without a test of their own.
bool Append(ZVEngineEvent *p_event)
{
    if (p_event == nullptr)
        return false;
    p_event->next = nullptr;
    if (s_tail == nullptr)
        s_head = p_event;
    else
        s_tail->next = p_event;
    s_tail = p_event;
    Wake();
    return true;
}

// Unlinks the event that follows p_previous (the head when null).
ZVEngineEvent *UnlinkAfter(ZVEngineEvent *p_previous)
{
    // The list must hold an event after p_previous, as nothing is tested here. The caller owns the
    // event that comes back and has to free it.
    ZVEngineEvent *t_event = p_previous == nullptr ? s_head : p_previous->next;
    if (p_previous == nullptr)
        s_head = t_event->next;
    else
        p_previous->next = t_event->next;
    // When the last event goes, the tail moves back to its predecessor. For a queue of one that
    // predecessor is null, which leaves head and tail both null.
    if (s_tail == t_event)
        s_tail = p_previous;
    t_event->next = nullptr;
    return t_event;
}

ZVObject *DefaultCard()
{
    ZVObject *t_stack = ZVEngineGetDefaultStack();
    return t_stack == nullptr ? nullptr : t_stack->GetStackCurrentCard();
}

// An open popup takes the event in place of the stack it was posted for. The answer is null only
// when there is no popup and p_stack is null too.
ZVObject *Target(ZVObject *p_stack)
{
    ZVObject *t_popup = g_zv_event_target_services->get_popup();
    return t_popup != nullptr ? t_popup : p_stack;
}

// Without a popup, only the stack the mouse is in may get presses and moves, so an event still
// queued for a stack the mouse has left is ignored. An open popup lets through events for any
// stack, even a null one, which is why the position case tests for null again.
bool MouseTargetAllowed(ZVObject *p_stack)
{
    return g_zv_event_target_services->get_popup() != nullptr ||
           (p_stack != nullptr && s_mouse.mouse_stack.Get() == p_stack);
}

// One UTF-16 unit, a surrogate pair above the basic plane, or nothing for character 0.
bool CharacterText(uint32_t p_character, ZVStringRef &r_text)
{
    if (p_character == 0)
        return ZVStringCreateWithCString("", r_text);
    unichar_t t_units[2];
    uint32_t t_count = 1;
    if (p_character > 0xFFFF)
    {
        // The subtraction wraps and the cast keeps the low 16 bits, which yields the high
        // surrogate. For U+1F600 the shift gives 125, and 125 - 10304 becomes 0xD83D; the low ten
        // bits, 512, combined with 56320 give 0xDE00.
        t_units[0] = unichar_t((p_character >> 10) - 10304);
        t_units[1] = unichar_t((p_character & 1023) | 56320);
        t_count = 2;
    }
    else
        t_units[0] = unichar_t(p_character);
    return ZVStringCreateWithChars(t_units, t_count, r_text);
}

// The default card is asked with shutDownRequest first and hears shutDown only when the quit goes
// ahead. With no default card there is nobody to ask, and the quit flag is set at once.
void DispatchQuitRequest()
{
    ZVObject *t_card = DefaultCard();
    if (t_card != nullptr)
    {
        ZVExecStatus t_status = t_card->Message(ZVNAME("shutDownRequest"));
        // A handler that neither passed nor was missing refused the quit.
        if (t_status != kZVExecStatusPass && t_status != kZVExecStatusNotHandled)
            return;
        t_card->Message(ZVNAME("shutDown"));
    }
    ZVEngineSetQuit(true);
    // As the quit command does: every running handler exits, and a debugger that is tracing lets go.
    ZVEngineSetExitToTop(true);
    g_debug.trace_stack.Release();
    g_debug.trace_abort = true;
    g_debug.trace_return = 1;
}

// The click count is worked out when the button goes down and only read when it comes up, so a
// release takes the same single or double path as its press. Past the first test the target cannot
// be null: there is a popup or p_stack is set.
void DispatchMousePress(const ZVEngineEvent &p_event, ZVObject *p_stack)
{
    if (!MouseTargetAllowed(p_stack))
        return;
    uint32_t t_bit = 1u << p_event.press.button;
    bool t_press = p_event.press.state == kZVMouseStatePress;
    if (t_press)
    {
        // Buttons count from 0 in the event and from 1 in the messages: button 0 sets bit 1 in
        // buttons_down and reaches the target as 1, button 2 sets bit 4 and arrives as 3.
        s_mouse.buttons_down |= t_bit;
        ZVEngineCountPress(p_event.time);
    }
    else
    {
        s_mouse.buttons_down &= ~t_bit;
        ZVEngineCountRelease(p_event.time);
    }
    s_mouse.last_event_time = p_event.time;
    s_mouse.modifiers = p_event.modifiers;
    s_mouse.click_stack = s_mouse.mouse_stack;

    ZVObject *t_target = Target(p_stack);
    uint32_t t_button = p_event.press.button + 1u;
    if (t_press)
    {
        s_mouse.click_button = t_button;
        // Count 0 is a first press and count 1 the second of a pair. A third press, count 2, goes
        // to MouseDown again, with triple_click set by ZVEngineCountPress.
        if (s_mouse.click_count == 1)
            t_target->DoubleDown(t_button);
        else
            t_target->MouseDown(t_button);
    }
    else if (p_event.press.state == kZVMouseStateRelease)
    {
        if (s_mouse.click_count == 1)
            t_target->DoubleUp(t_button);
        else
            t_target->MouseUp(t_button);
    }
    else
    {
        // Any state other than press or release ends the press without a click. The count is
        // cleared first, and MouseUp runs with messages locked before mouseRelease is sent.
        s_mouse.triple_click = false;
        s_mouse.click_count = 0;
        bool t_locked = g_engine.lock_messages;
        g_engine.lock_messages = true;
        t_target->MouseUp(t_button);
        // Puts back the earlier value instead of clearing it, so a lock that was already in force
        // stays on. It has to come before mouseRelease, which is not meant to fall under the
        // temporary lock.
        g_engine.lock_messages = t_locked;
        t_target->MessageWithNumber(ZVNAME("mouseRelease"), t_button);
    }
}

// Cases that need the event's object test it for null before use, so such an event is then dropped
// without effect. The event itself is freed by the caller, not here.
void Dispatch(const ZVEngineEvent &p_event)
{
    ZVObject *t_object = p_event.object.Get();
    switch (p_event.kind)
    {
    case kZVEngineEventCallback:
        // The second argument tells the function that its turn has come; ZVEventQueueFlush passes
        // 0 instead when the event is thrown away.
        p_event.callback.function(p_event.callback.context, 1);
        break;
    case kZVEngineEventQuitRequest:
        DispatchQuitRequest();
        break;
    case kZVEngineEventSuspend:
    case kZVEngineEventResume:
        if (ZVObject *t_card = DefaultCard())
            t_card->Message(ZVNAME(p_event.kind == kZVEngineEventSuspend ? "suspend" : "resume"));
        break;
    case kZVEngineEventMenuMouseDown:
        if (t_object != nullptr)
            t_object->MessageWithValue(ZVNAME("mouseDown"), kZVEmptyString);
        break;
    case kZVEngineEventMenuPick:
        if (t_object != nullptr)
            t_object->MessageWithValue(ZVNAME("menuPick"), p_event.item);
        break;
    case kZVEngineEventWindowReshape:
        if (t_object != nullptr)
        {
            g_zv_event_target_services->set_scale_factor(t_object, p_event.scale);
            g_zv_event_target_services->configure_view(t_object, true);
        }
        break;
    case kZVEngineEventMouseFocus:
        if (t_object == nullptr)
            break;
        if (p_event.entered)
        {
            // The stack is entered only when it differs from the current one, so repeated focus
            // events for the same stack do not call enter_card again. The mouse move is sent in
            // both cases.
            if (s_mouse.mouse_stack.Get() != t_object)
            {
                s_mouse.mouse_stack = ZVObjectHandle(t_object);
                g_zv_event_target_services->enter_card(t_object);
            }
            Target(t_object)->MouseMove(s_mouse.mouse_x, s_mouse.mouse_y);
        }
        else if (s_mouse.mouse_stack.Get() == t_object)
        {
            // A leave event counts only if the mouse is still recorded in that stack. If another
            // stack was entered first, the late leave must not clear the newer mouse_stack.
            t_object->MouseRelease(0);
            s_mouse.mouse_stack = ZVObjectHandle();
        }
        break;
    case kZVEngineEventMousePress:
        DispatchMousePress(p_event, t_object);
        break;
    case kZVEngineEventMouseWheel:
    {
        if (t_object == nullptr || s_mouse.mouse_stack.Get() != t_object)
            break;
        // The control under the mouse gets the wheel, or the current card when there is none, as
        // is the case with the default get_mouse_control.
        ZVObject *t_target = g_zv_event_target_services->get_mouse_control(t_object);
        if (t_target == nullptr)
            t_target = t_object->GetStackCurrentCard();
        if (t_target == nullptr)
            break;
        s_mouse.last_event_time = p_event.time;
        s_mouse.modifiers = p_event.modifiers;
        // Only the sign of the movement matters: dy of 1 and dy of 5 each send one KeyDown with
        // the same code, and 0 sends none. An event with both axes set sends two, the vertical one
        // first.
        if (p_event.wheel.dy != 0)
            t_target->KeyDown(kZVEmptyString, p_event.wheel.dy >= 0 ? 65309 : 65308);
        if (p_event.wheel.dx != 0)
            t_target->KeyDown(kZVEmptyString, p_event.wheel.dx >= 0 ? 65311 : 65310);
        break;
    }
    case kZVEngineEventMousePosition:
    {
        if (!MouseTargetAllowed(t_object) || t_object == nullptr)
            break;
        s_mouse.last_event_time = p_event.time;
        s_mouse.modifiers = p_event.modifiers;
        int32_t t_x = p_event.position.x, t_y = p_event.position.y;
        // Converts the two coordinates in place, so the stored position and the MouseMove below
        // both use stack coordinates.
        g_zv_event_target_services->view_to_stack_point(t_object, t_x, t_y);
        s_mouse.mouse_x = int16_t(t_x);
        s_mouse.mouse_y = int16_t(t_y);
        Target(t_object)->MouseMove(t_x, t_y);
        break;
    }
    case kZVEngineEventKeyFocus:
        if (t_object == nullptr)
            break;
        if (p_event.gained)
            t_object->KeyFocus();
        else
            t_object->KeyUnfocus();
        break;
    case kZVEngineEventKeyPress:
    {
        // A popup receives the keys even when the stack is null; with neither there is nobody to
        // send them to.
        ZVObject *t_target = Target(t_object);
        if (t_target == nullptr)
            break;
        s_mouse.modifiers = p_event.modifiers;
        ZVStringRef t_text;
        if (!CharacterText(p_event.key.character, t_text))
            break;
        // A state of down-and-up passes both tests, so one event gives a KeyDown followed by a
        // KeyUp with the same text and code.
        if (p_event.key.state == kZVKeyStateDown || p_event.key.state == kZVKeyStateDownUp)
            t_target->KeyDown(t_text, p_event.key.key_code);
        if (p_event.key.state == kZVKeyStateUp || p_event.key.state == kZVKeyStateDownUp)
            t_target->KeyUp(t_text, p_event.key.key_code);
        ZVValueRelease(t_text);
        break;
    }
    // The text goes to the active field, whatever stack the event was posted for, and is dropped
    // when no field is active.
    case kZVEngineEventImeCompose:
        if (ZVObject *t_field = g_zv_event_target_services->get_active_field())
        {
            // The field counts its caret in bytes of UTF-16.
            g_zv_event_target_services->ime_compose(t_field, p_event.ime.composing, p_event.ime.caret * 2,
                                                    p_event.ime.chars, p_event.ime.count);
            // The candidate window follows the composition, just below it.
            ZVRectangle t_rect;
            // Asked after the composition was handed over, so the rectangle reflects the new text.
            // A rectangle at y 100 with height 16 puts the window at 116; without composition or
            // rectangle the window is not moved.
            if (p_event.ime.composing && g_zv_event_target_services->get_composition_rect(t_field, t_rect))
                g_zv_mode_services->configure_ime(t_object, true, t_rect.x, int32_t(t_rect.y) + t_rect.height);
        }
        break;
    case kZVEngineEventObject:
        // The object is destroyed afterwards by FreeEvent, so Run must leave it alive.
        p_event.api_object->Run();
        break;
    }
}

} // namespace

// Answers 0 for a first press, 1 for the second in quick succession, 2 for the third and so on. A
// press counts on only if it follows the last release within the interval and lies within the
// delta on both axes of the press before; the limits themselves are excluded.
uint32_t ZVEngineCountPress(uint32_t p_time)
{
    int32_t t_dx = std::abs(int32_t(s_mouse.mouse_x) - s_mouse.click_x);
    int32_t t_dy = std::abs(int32_t(s_mouse.mouse_y) - s_mouse.click_y);
    // The unsigned difference stays right when the clock wraps: a release at 0xFFFFFFFB and a
    // press at 5 are 10 apart. release_seen keeps the very first press from being measured against
    // a release that never happened.
    if (s_mouse.release_seen && uint32_t(p_time - s_mouse.last_release_time) < g_engine.double_click_interval &&
        t_dx < g_engine.double_click_delta && t_dy < g_engine.double_click_delta)
        s_mouse.click_count += 1;
    else
        s_mouse.click_count = 0;
    // Stored even when the count starts again, so the next press is compared with this one and not
    // with the start of the series.
    s_mouse.click_x = s_mouse.mouse_x;
    s_mouse.click_y = s_mouse.mouse_y;
    s_mouse.triple_click = s_mouse.click_count == 2;
    return s_mouse.click_count;
}

void ZVEngineCountRelease(uint32_t p_time)
{
    s_mouse.last_release_time = p_time;
    s_mouse.release_seen = true;
}

ZVEngineMouseState &ZVEngineGetMouseState()
{
    return s_mouse;
}

bool ZVEventQueuePostCallback(ZVEngineEventCallback p_function, void *p_context)
{
    ZVEngineEvent *t_event = NewEvent(kZVEngineEventCallback, nullptr);
    if (t_event != nullptr)
        t_event->callback = {p_function, p_context};
    return Append(t_event);
}

bool ZVEventQueuePostQuitRequest()
{
    return Append(NewEvent(kZVEngineEventQuitRequest, nullptr));
}

bool ZVEventQueuePostSuspend()
{
    return Append(NewEvent(kZVEngineEventSuspend, nullptr));
}

bool ZVEventQueuePostResume()
{
    return Append(NewEvent(kZVEngineEventResume, nullptr));
}

bool ZVEventQueuePostMenuMouseDown(ZVObject *p_object)
{
    return Append(NewEvent(kZVEngineEventMenuMouseDown, p_object));
}

// The item is retained for as long as the event lives and released in FreeEvent, so the caller
// keeps its own reference.
bool ZVEventQueuePostMenuPick(ZVObject *p_object, ZVStringRef p_item)
{
    ZVEngineEvent *t_event = NewEvent(kZVEngineEventMenuPick, p_object);
    if (t_event != nullptr)
        t_event->item = (ZVStringRef)ZVValueRetain(p_item);
    return Append(t_event);
}

// Only the latest reshape of a stack stays queued. The new event is allocated before the older
// ones are removed, so when memory runs out the pending reshape is still there.
bool ZVEventQueuePostWindowReshape(ZVObject *p_stack, float p_scale)
{
    ZVEngineEvent *t_event = NewEvent(kZVEngineEventWindowReshape, p_stack);
    if (t_event == nullptr)
        return false;
    t_event->scale = p_scale;
    ZVEngineEvent *t_previous = nullptr;
    for (ZVEngineEvent *t_other = s_head; t_other != nullptr;)
    {
        if (t_other->kind == kZVEngineEventWindowReshape && t_other->object.Get() == p_stack)
        {
            FreeEvent(UnlinkAfter(t_previous));
            // After a removal t_previous stays where it is, and the walk goes on from whatever now
            // follows it, or from the new head.
            t_other = t_previous == nullptr ? s_head : t_previous->next;
            continue;
        }
        t_previous = t_other;
        t_other = t_other->next;
    }
    return Append(t_event);
}

bool ZVEventQueuePostMouseFocus(ZVObject *p_stack, uint32_t p_time, bool p_entered)
{
    ZVEngineEvent *t_event = NewEvent(kZVEngineEventMouseFocus, p_stack);
    if (t_event != nullptr)
    {
        t_event->time = p_time;
        t_event->entered = p_entered;
    }
    return Append(t_event);
}

bool ZVEventQueuePostMousePress(ZVObject *p_stack, uint32_t p_time, uint32_t p_modifiers, uint8_t p_state,
                                uint8_t p_button)
{
    ZVEngineEvent *t_event = NewEvent(kZVEngineEventMousePress, p_stack);
    if (t_event != nullptr)
    {
        t_event->time = p_time;
        t_event->modifiers = uint16_t(p_modifiers);
        t_event->press = {p_state, p_button};
    }
    return Append(t_event);
}

bool ZVEventQueuePostMouseWheel(ZVObject *p_stack, uint32_t p_time, uint32_t p_modifiers, int32_t p_dx,
                                int32_t p_dy)
{
    ZVEngineEvent *t_event = NewEvent(kZVEngineEventMouseWheel, p_stack);
    if (t_event != nullptr)
    {
        t_event->time = p_time;
        t_event->modifiers = uint16_t(p_modifiers);
        t_event->wheel = {p_dx, p_dy};
    }
    return Append(t_event);
}

// Replaces the stack's pending position so that a fast mouse does not fill the queue. Two
// positions in a row leave just the second, while position, press, position keeps all three, as
// the press needs the place it happened at.
bool ZVEventQueuePostMousePosition(ZVObject *p_stack, uint32_t p_time, uint32_t p_modifiers, int32_t p_x,
                                   int32_t p_y)
{
    ZVEngineEvent *t_event = NewEvent(kZVEngineEventMousePosition, p_stack);
    if (t_event == nullptr)
        return false;
    t_event->time = p_time;
    t_event->modifiers = uint16_t(p_modifiers);
    t_event->position = {int16_t(p_x), int16_t(p_y)};
    // Only the stack's last mouse event may be replaced: a press, wheel or focus after a position keeps it.
    ZVEngineEvent *t_last = nullptr, *t_last_previous = nullptr, *t_previous = nullptr;
    for (ZVEngineEvent *t_other = s_head; t_other != nullptr; t_previous = t_other, t_other = t_other->next)
        if (IsMouseKind(t_other->kind) && t_other->object.Get() == p_stack)
        {
            t_last = t_other;
            t_last_previous = t_previous;
        }
    // The replacement is appended at the tail, not put in the old event's place, so it runs after
    // other events queued in between.
    if (t_last != nullptr && t_last->kind == kZVEngineEventMousePosition)
        FreeEvent(UnlinkAfter(t_last_previous));
    return Append(t_event);
}

bool ZVEventQueuePostKeyFocus(ZVObject *p_stack, bool p_gained)
{
    ZVEngineEvent *t_event = NewEvent(kZVEngineEventKeyFocus, p_stack);
    if (t_event != nullptr)
        t_event->gained = p_gained;
    return Append(t_event);
}

bool ZVEventQueuePostKeyPress(ZVObject *p_stack, uint32_t p_modifiers, uint32_t p_character, uint32_t p_key_code,
                              uint8_t p_state)
{
    ZVEngineEvent *t_event = NewEvent(kZVEngineEventKeyPress, p_stack);
    if (t_event != nullptr)
    {
        t_event->modifiers = uint16_t(p_modifiers);
        t_event->key = {p_key_code, p_character, p_state};
    }
    return Append(t_event);
}

bool ZVEventQueuePostImeCompose(ZVObject *p_stack, bool p_composing, uint32_t p_caret, const uint16_t *p_chars,
                                uint32_t p_count)
{
    // The characters are copied, so the caller's buffer may go once this returns. An empty
    // composition leaves the pointer null.
    uint16_t *t_chars = nullptr;
    if (p_count != 0)
    {
        if (!ZVMemoryNewArray(p_count, t_chars))
            return false;
        for (uint32_t i = 0; i < p_count; i++)
            t_chars[i] = p_chars[i];
    }
    ZVEngineEvent *t_event = NewEvent(kZVEngineEventImeCompose, p_stack);
    if (t_event == nullptr)
    {
        // No event exists yet to own the copy, so FreeEvent cannot release it and it is deleted
        // here.
        ZVMemoryDeleteArray(t_chars);
        return false;
    }
    t_event->ime = {p_composing, p_caret, p_count, t_chars};
    return Append(t_event);
}

// The queue owns the object once this answers true, and destroys it after it ran or was discarded.
// On false the object was not touched and stays with the caller.
bool ZVEventQueuePostObject(ZVEngineEventObject *p_object)
{
    ZVEngineEvent *t_event = NewEvent(kZVEngineEventObject, nullptr);
    if (t_event != nullptr)
        t_event->api_object = p_object;
    return Append(t_event);
}

// Runs before everything already queued, so two objects posted this way run in the reverse order
// of their posting. Ownership passes as in ZVEventQueuePostObject.
bool ZVEventQueuePostObjectAtHead(ZVEngineEventObject *p_object)
{
    ZVEngineEvent *t_event = NewEvent(kZVEngineEventObject, nullptr);
    if (t_event == nullptr)
        return false;
    t_event->api_object = p_object;
    t_event->next = s_head;
    s_head = t_event;
    if (s_tail == nullptr)
        s_tail = t_event;
    Wake();
    return true;
}

// Only resets the links and frees nothing, so it belongs before the first post. The mouse state is
// left as it is.
bool ZVEventQueueInitialize()
{
    s_head = s_tail = nullptr;
    return true;
}

bool ZVEventQueueDispatchOne()
{
    if (s_head == nullptr)
        return false;
    // Unlinked before it runs, because a handler may post, filter or dispatch events itself and
    // must not find this one still in the list. It is freed only after Dispatch has finished
    // reading it.
    ZVEngineEvent *t_event = UnlinkAfter(nullptr);
    Dispatch(*t_event);
    FreeEvent(t_event);
    return true;
}

// Callbacks get 0 so that they can release their context; other events are freed without running.
// The head is read anew each time round, so whatever a callback posts meanwhile is flushed too.
void ZVEventQueueFlush()
{
    while (s_head != nullptr)
    {
        ZVEngineEvent *t_event = UnlinkAfter(nullptr);
        if (t_event->kind == kZVEngineEventCallback)
            t_event->callback.function(t_event->callback.context, 0);
        FreeEvent(t_event);
    }
}

void ZVEventQueueRemoveForStack(ZVObject *p_stack)
{
    struct Context
    {
        ZVObject *stack;
    } t_context{p_stack};
    ZVEventQueueFilter(
        [](void *p_context, const ZVEngineEvent &p_event) {
            if (!IsWindowKind(p_event.kind))
                return true;
            ZVObject *t_stack = p_event.object.Get();
            // True keeps the event. Window events whose object reads null go as well, whichever
            // stack is being removed, since they have no target left.
            return t_stack != nullptr && t_stack != static_cast<Context *>(p_context)->stack;
        },
        &t_context);
}

// Does not wait itself: it looks for a press and its matching release already in the queue and
// answers false, changing nothing, when the pair is not complete. A p_button of 0 accepts a press
// of any button.
bool ZVEventQueueWaitForClick(uint32_t p_button)
{
    ZVEngineEvent *t_press = nullptr;
    ZVEngineEvent *t_last_position = nullptr;
    for (ZVEngineEvent *t_event = s_head; t_event != nullptr; t_event = t_event->next)
    {
        // Only positions ahead of the press count, so the click is placed where the button went
        // down and not where the mouse moved before the release.
        if (t_event->kind == kZVEngineEventMousePosition && t_press == nullptr)
            t_last_position = t_event;
        if (t_event->kind != kZVEngineEventMousePress)
            continue;
        bool t_button = p_button == 0 || t_event->press.button == p_button;
        if (t_press == nullptr)
        {
            if (t_event->press.state == kZVMouseStatePress && t_button)
                t_press = t_event;
            continue;
        }
        if (t_event->press.state != kZVMouseStateRelease || t_event->press.button != t_press->press.button)
            continue;

        s_mouse.click_stack = s_mouse.mouse_stack;
        s_mouse.modifiers = t_event->modifiers;
        // These positions have not been dispatched, so mouse_x and mouse_y do not reflect them
        // yet. The last one is converted here; with none pending, the current mouse position is
        // already the right one.
        if (t_last_position != nullptr)
        {
            int32_t t_x = t_last_position->position.x, t_y = t_last_position->position.y;
            if (ZVObject *t_stack = t_last_position->object.Get())
                g_zv_event_target_services->view_to_stack_point(t_stack, t_x, t_y);
            s_mouse.click_x = int16_t(t_x);
            s_mouse.click_y = int16_t(t_y);
        }
        else
        {
            s_mouse.click_x = s_mouse.mouse_x;
            s_mouse.click_y = s_mouse.mouse_y;
        }
        // Every mouse event up to the release goes; the others stay in order.
        ZVEngineEvent *t_end = t_event->next;
        ZVEngineEvent *t_previous = nullptr;
        for (ZVEngineEvent *t_other = s_head; t_other != t_end;)
        {
            if (IsMouseKind(t_other->kind))
            {
                // Events removed here are never dispatched, so the click sends no mouse messages.
                // The end was noted beforehand because the release is itself freed in this loop.
                FreeEvent(UnlinkAfter(t_previous));
                t_other = t_previous == nullptr ? s_head : t_previous->next;
                continue;
            }
            t_previous = t_other;
            t_other = t_other->next;
        }
        return true;
    }
    return false;
}

// Removes the events for which the predicate answers false. The predicate must not change the
// queue, as the walk holds on to its neighbours. A removed callback is freed without its function
// being called.
void ZVEventQueueFilter(bool (*p_predicate)(void *p_context, const ZVEngineEvent &p_event), void *p_context)
{
    ZVEngineEvent *t_previous = nullptr;
    for (ZVEngineEvent *t_event = s_head; t_event != nullptr;)
    {
        if (!p_predicate(p_context, *t_event))
        {
            FreeEvent(UnlinkAfter(t_previous));
            t_event = t_previous == nullptr ? s_head : t_previous->next;
            continue;
        }
        t_previous = t_event;
        t_event = t_event->next;
    }
}

// For looking only: the queue still owns the event, and the pointer is good until that event is
// dispatched or removed.
const ZVEngineEvent *ZVEventQueueGetHead()
{
    return s_head;
}

// ---- The event targets of an engine without stacks.

namespace
{

// Serves as both get_popup and get_active_field: null sends events to their own stack and makes
// composition events do nothing.
ZVObject *NoObject()
{
    return nullptr;
}

ZVObject *NoObjectOf(ZVObject *)
{
    return nullptr;
}

void NoScale(ZVObject *, float) {}
void NoView(ZVObject *, bool) {}
void NoCard(ZVObject *) {}
// Stack and view coordinates are the same without a scaled view.
void NoViewTransform(ZVObject *, int32_t &, int32_t &) {}
void NoComposition(ZVObject *, bool, uint32_t, const uint16_t *, uint32_t) {}

// False leaves the rectangle unset, and the dispatcher then does not place the candidate window.
bool NoCompositionRect(ZVObject *, ZVRectangle &)
{
    return false;
}

// Filled by position, so the entries must follow the order of the fields in ZVEventTargetServices;
// NoObject stands in two places and would not show a swap.
constexpr ZVEventTargetServices kEventTargetDefaults = {
    NoObject, NoScale, NoView, NoCard, NoViewTransform, NoObjectOf, NoObject, NoComposition, NoCompositionRect,
};

} // namespace

// Initialised at compile time, so the defaults are in place before any constructor of a global can
// use the seam.
constinit ZVSeam<ZVEventTargetServices> g_zv_event_target_services("event targets", kEventTargetDefaults);

ZVObject *ZVStackGetMouseControl(ZVObject *p_stack)
{
    return g_zv_event_target_services->get_mouse_control(p_stack);
}

// The card's half of mouse and key input: it passes an event to the control that holds the mouse or the
// keyboard focus, and turns what no control takes into messages to itself. The stack hands it the events
// of its window, or of the input simulation commands, in card coordinates.
#include <vector>

#include "engine/controls/button.h"
#include "engine/controls/control.h"
#include "engine/controls/group.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/interface_settings.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/selection_list.h"
#include "engine/runtime/main_loop.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/object_templates.h"
#include "engine/text/field.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/tooltip_stack.h"

namespace
{

// The button whose menu is open, when it lies on the card: it keeps the mouse and the keys meanwhile,
// wherever the pointer goes.
ZVButton *MenuOwnerOn(ZVCard *p_card)
{
    ZVButton *t_owner = ZVButtonGetOpenMenuOwner();
    return t_owner != nullptr && t_owner->GetCurrentCardObject() == p_card ? t_owner : nullptr;
}


constexpr uint32_t kZVToolBrowseTool = 1;
constexpr uint32_t kZVToolPointerTool = 16;

uint32_t ToolOfCard(ZVCard *p_card)
{
    ZVObjectHandle t_stack = p_card->GetStack();
    ZVStack *t_as_stack = ZVStackFromObject(t_stack.Get());
    return t_as_stack != nullptr ? t_as_stack->GetCurrentTool(p_card) : kZVToolBrowseTool;
}

// While a drag is over the engine's windows the card hears the drag's messages in place of the mouse's.
bool DragIsOver()
{
    return g_dispatcher != nullptr && g_dispatcher->IsDragOver();
}

ZVControlRef *TopEntry(ZVControlRef *p_head)
{
    return p_head->Prev() != nullptr ? static_cast<ZVControlRef *>(p_head->Prev()) : p_head;
}

// The kind of control an object tool draws out; 0 for the other tools.
uint32_t ControlTypeOfTool(uint32_t p_tool)
{
    switch (p_tool)
    {
    case 4:
        return kZVChunkTypeButton;
    case 8:
        return kZVChunkTypeField;
    case 9:
        return kZVChunkTypeGraphic;
    case 11:
        return kZVChunkTypeImage;
    case 21:
        return kZVChunkTypeScrollbar;
    case 22:
        return kZVChunkTypePlayer;
    default:
        return 0;
    }
}

// The marquee of a pointer-tool drag over an empty spot of a card, and the point it was started from.
// There is one pointer, so one marquee for the engine.
ZVRectangle s_marquee{0, 0, 0, 0};
ZVPoint s_marquee_anchor{0, 0};

// Whether the control counts as inside the marquee: meeting it in intersect mode, else lying within it.
bool IsInMarquee(ZVObject *p_control, const ZVRectangle &p_marquee)
{
    const ZVRectangle &t_rect = p_control->GetRect();
    if (!g_engine.selection_mode)
        return ZVU_rect_in_rect(t_rect, p_marquee);
    ZVControl *t_control = ZVControlCast(p_control);
    // A control without an area is tested by its rectangle.
    if (t_control == nullptr || t_rect.width == 0 || t_rect.height == 0)
        return ZVU_rects_touch(t_rect, p_marquee);
    return t_control->IntersectsRect(p_marquee);
}

// The rectangle a drag from the anchor to the point spans, both corners included.
ZVRectangle SpannedRect(ZVPoint p_anchor, int32_t p_x, int32_t p_y)
{
    int32_t t_left = p_anchor.x < p_x ? p_anchor.x : p_x;
    int32_t t_top = p_anchor.y < p_y ? p_anchor.y : p_y;
    int32_t t_width = (p_anchor.x < p_x ? p_x - p_anchor.x : p_anchor.x - p_x) + 1;
    int32_t t_height = (p_anchor.y < p_y ? p_y - p_anchor.y : p_anchor.y - p_y) + 1;
    return ZVU_set_rect32(t_left, t_top, t_width, t_height);
}

} // namespace

bool ZVCardGetMarquee(ZVCard *p_card, ZVRectangle &r_marquee)
{
    if (p_card == nullptr || !p_card->GetState(kZVCardStateMarquee))
        return false;
    r_marquee = s_marquee;
    return true;
}

void ZVCard::UpdateMarqueeSelection(ZVObject *p_control, const ZVRectangle &p_old, const ZVRectangle &p_new,
                                    ZVRectangle &x_area)
{
    if (!p_control->IsSelectable(true))
        return;
    ZVGroup *t_group = ZVGroupCast(p_control);
    if (t_group != nullptr && g_interface_settings.select_grouped_controls)
    {
        if (!t_group->GetFlag(kZVObjectFlagVisible) || t_group->GetFlag(kZVGroupFlagNoSelectGrouped))
            return;
        // A child the marquee left is told as well as one it reached.
        ZVRectangle t_swept = ZVU_union_rect(p_old, p_new);
        std::vector<ZVObjectHandle> t_children;
        ZVControl *t_head = t_group->GetControlsHead();
        ZVControl *t_child = t_head;
        while (t_child != nullptr)
        {
            t_children.push_back(t_child->GetHandle());
            t_child = static_cast<ZVControl *>(t_child->Next());
            if (t_child == t_head)
                break;
        }
        ZVObjectHandle t_group_handle = t_group->GetHandle();
        for (const ZVObjectHandle &t_handle : t_children)
            if (t_group_handle.IsValid() && t_handle.IsValid() && t_handle.Get()->GetOwner() == t_group &&
                ZVU_rects_touch(t_handle.Get()->GetRect(), t_swept))
                UpdateMarqueeSelection(t_handle.Get(), p_old, p_new, x_area);
        return;
    }
    bool t_was_inside = p_old.width != 0 && IsInMarquee(p_control, p_old);
    bool t_inside = IsInMarquee(p_control, p_new);
    if (t_was_inside == t_inside)
        return;
    x_area = x_area.width == 0 ? p_control->GetRect() : ZVU_union_rect(x_area, p_control->GetRect());
    // The notification runs scripts, which may delete the control or the card.
    ZVObjectHandle t_self = GetHandle();
    if (t_inside)
    {
        if (!g_selected_list.Contains(p_control))
            g_selected_list.Add(p_control, true);
    }
    else
        g_selected_list.Remove(p_control, true);
    if (!t_self.IsValid())
        return;
    if (m_selection_flags == 0)
    {
        m_selection_flags = 1;
        Message(kZVNameObjectSelectionStarted);
    }
}

void ZVCard::MarqueeTo(int32_t p_x, int32_t p_y)
{
    ZVRectangle t_old = s_marquee;
    ZVRectangle t_new = SpannedRect(s_marquee_anchor, p_x, p_y);
    s_marquee = t_new;
    ZVRectangle t_area{0, 0, 0, 0};
    ZVObjectHandle t_self = GetHandle();
    // The selection messages run scripts that may delete controls or the card: the walk goes over handles
    // taken before the first of them.
    std::vector<ZVObjectHandle> t_controls;
    ValidateObjectRefs();
    ZVControlRef *t_entry = m_objects;
    while (t_entry != nullptr)
    {
        if (ZVObject *t_control = t_entry->GetControl())
            t_controls.push_back(t_control->GetHandle());
        t_entry = t_entry->NextRef();
        if (t_entry == m_objects)
            break;
    }
    for (const ZVObjectHandle &t_control : t_controls)
    {
        if (!t_self.IsValid())
            return;
        if (t_control.IsValid() && FindObjectRef(t_control.Get()) != nullptr)
            UpdateMarqueeSelection(t_control.Get(), t_old, t_new, t_area);
    }
    if (!t_self.IsValid())
        return;
    ZVObjectHandle t_stack = GetStack();
    if (t_stack.IsValid())
    {
        ZVStackDirtyRect(t_stack.Get(), ZVU_reduce_rect(t_old, -1));
        ZVStackDirtyRect(t_stack.Get(), ZVU_reduce_rect(t_new, -1));
        if (t_area.width != 0)
            ZVStackDirtyRect(t_stack.Get(), ZVU_reduce_rect(t_area, -int32_t(g_engine.selection_handle_size)));
    }
}

bool ZVCard::MouseMove(int32_t p_x, int32_t p_y)
{
    if (GetState(kZVObjectStateGrab))
        return ZVObject::MouseMove(p_x, p_y);
    if (ZVButton *t_owner = MenuOwnerOn(this))
        return t_owner->MouseMove(p_x, p_y);
    ZVTooltipStack *t_tooltip = ZVTooltipStackGet();
    if (t_tooltip != nullptr && m_mouse_pressed == 0)
        t_tooltip->MouseMoved(p_x, p_y, this);
    SetState(kZVCardStateMouseInside, m_mouse_pressed != 0 || (p_x >= 0 && p_y >= 0 && p_x < GetRect().width &&
                                                                p_y < GetRect().height));
    if (m_objects == nullptr)
    {
        m_mouse_focused = nullptr;
        // A marquee over an empty card still follows the pointer on the screen.
        if (m_mouse_pressed != 0 && GetState(kZVCardStateMarquee))
            MarqueeTo(p_x, p_y);
        MessageWithTwoNumbers(DragIsOver() ? kZVNameDragMove : kZVNameMouseMove, p_x, p_y);
        return false;
    }
    ZVObject *t_focused = m_mouse_focused != nullptr ? m_mouse_focused->GetControl() : nullptr;
    if (m_mouse_pressed != 0 && t_focused != nullptr)
    {
        if (t_focused->MouseMove(p_x, p_y))
            return true;
    }
    if (m_mouse_pressed != 0 && t_focused == nullptr)
    {
        if (GetState(kZVCardStateMarquee))
        {
            ZVObjectHandle t_self = GetHandle();
            MarqueeTo(p_x, p_y);
            if (!t_self.IsValid())
                return true;
        }
        MessageWithTwoNumbers(kZVNameMouseMove, p_x, p_y);
        return true;
    }
    m_mouse_pressed = 0;
    // The entry that took the move holds the mouse from now on; a control taking it anew is entered and
    // hears the move again (a group that took it for a child's handle has given it to that child already).
    auto t_take = [&](ZVControlRef *p_entry, ZVObject *p_control, bool p_move_again) {
        if (p_entry == m_mouse_focused)
            return;
        ZVObject *t_previous = m_mouse_focused != nullptr ? m_mouse_focused->GetControl() : nullptr;
        m_mouse_focused = p_entry;
        if (t_previous != nullptr)
            t_previous->MouseRelease(0);
        ZVObjectHandle t_handle = p_control->GetHandle();
        if (p_control->GetType() != kZVChunkTypeGroup && ZVChunkTypeIsControl(p_control->GetType()))
            static_cast<ZVControl *>(p_control)->BecomeMouseControl();
        if (p_move_again && t_handle.IsValid())
            p_control->MouseMove(p_x, p_y);
    };
    ValidateObjectRefs();
    // The handles of selected controls come first: they stand over whatever lies below them.
    for (ZVControlRef *t_entry = TopEntry(m_objects);;)
    {
        ZVControlRef *t_below = t_entry != m_objects ? static_cast<ZVControlRef *>(t_entry->Prev()) : nullptr;
        ZVObject *t_object = t_entry->GetControl();
        ZVControl *t_control = ZVControlCast(t_object);
        ZVGroup *t_group = ZVGroupCast(t_object);
        if (t_group != nullptr && t_group->IsVisible(false) && t_group->TrackMouseInChildren(p_x, p_y, true))
        {
            t_take(t_entry, t_object, false);
            return true;
        }
        if (t_control != nullptr && t_control->GetState(kZVControlStateSelected) &&
            t_control->HandleIsUnder(p_x, p_y) && t_control->MouseMove(p_x, p_y))
        {
            t_take(t_entry, t_object, true);
            return true;
        }
        if (t_below == nullptr || m_objects == nullptr)
            break;
        t_entry = t_below;
    }
    if (m_objects == nullptr)
        return false;
    // Tracking: the top-most control that takes the move.
    ZVControlRef *t_entry = TopEntry(m_objects);
    for (;;)
    {
        ZVControlRef *t_below = t_entry != m_objects ? static_cast<ZVControlRef *>(t_entry->Prev()) : nullptr;
        ZVObject *t_control = t_entry->GetControl();
        if (t_control != nullptr && t_control->MouseMove(p_x, p_y))
        {
            t_take(t_entry, t_control, true);
            return true;
        }
        if (t_below == nullptr)
            break;
        t_entry = t_below;
    }
    if (m_mouse_focused != nullptr)
    {
        ZVObject *t_previous = m_mouse_focused->GetControl();
        m_mouse_focused = nullptr;
        if (t_previous != nullptr)
            t_previous->MouseRelease(0);
        ZVControl::ForgetMouseControl();
    }
    // Over no control there is no tip to show.
    if (ZVTooltipStack *t_tip = ZVTooltipStackGet())
        t_tip->Clear();
    MessageWithTwoNumbers(DragIsOver() ? kZVNameDragMove : kZVNameMouseMove, p_x, p_y);
    return false;
}

void ZVCard::HandPressTo(ZVObject *p_control)
{
    ZVObject *t_top = p_control;
    while (t_top != nullptr && t_top->GetOwner() != this)
        t_top = t_top->GetOwner();
    ZVControlRef *t_entry = t_top != nullptr ? FindObjectRef(t_top) : nullptr;
    if (t_entry != nullptr)
        m_mouse_focused = t_entry;
}

void ZVCard::MouseRelease(uint32_t p_button)
{
    if (ZVTooltipStack *t_tip = ZVTooltipStackGet())
        t_tip->Clear();
    SetState(kZVCardStateMouseInside, false);
    if (m_mouse_focused != nullptr && m_mouse_pressed == 0)
    {
        ZVObject *t_control = m_mouse_focused->GetControl();
        m_mouse_focused = nullptr;
        if (t_control != nullptr)
            t_control->MouseRelease(p_button);
        return;
    }
    Message(DragIsOver() ? kZVNameDragLeave : kZVNameMouseLeave);
}

void ZVCard::DragStart()
{
    if (m_mouse_pressed == 0 || ToolOfCard(this) != kZVToolBrowseTool)
        return;
    ZVObject *t_focused = m_mouse_focused != nullptr ? m_mouse_focused->GetControl() : nullptr;
    if (t_focused != nullptr)
        t_focused->DragStart();
    else
        ZVObject::DragStart();
}

bool ZVCard::MouseDown(uint32_t p_button)
{
    if (GetState(kZVObjectStateGrab))
        return ZVObject::MouseDown(p_button);
    if (ZVButton *t_owner = MenuOwnerOn(this))
    {
        m_mouse_pressed = 1;
        return t_owner->MouseDown(p_button);
    }
    if (ZVTooltipStack *t_tip = ZVTooltipStackGet())
        t_tip->Hide();
    m_mouse_pressed = 1;
    ZVObject *t_focused = m_mouse_focused != nullptr ? m_mouse_focused->GetControl() : nullptr;
    uint32_t t_tool = ToolOfCard(this);
    // A press forgets the field of the last click; a press of a field under the browse tool makes it the
    // click field, the press point (kept by the stack) being the click location.
    ZVFieldRolesSetClickField(nullptr);
    if (t_focused != nullptr && t_focused->GetType() == kZVChunkTypeField && t_tool == kZVToolBrowseTool &&
        p_button >= 1 && p_button <= 3)
        ZVFieldRolesSetClickField(t_focused);
    if (t_focused != nullptr)
    {
        if (!t_focused->MouseDown(p_button) && t_tool == kZVToolBrowseTool)
            MessageWithNumber(kZVNameMouseDown, p_button);
        return true;
    }
    if (p_button != 1)
    {
        MessageWithNumber(kZVNameMouseDown, p_button);
        return false;
    }
    if (t_tool == kZVToolBrowseTool)
    {
        MessageWithNumber(kZVNameMouseDown, 1);
        return true;
    }
    if (t_tool == kZVToolPointerTool)
    {
        ZVObjectHandle t_self = GetHandle();
        ZVExecStatus t_status = MessageWithNumber(kZVNameMouseDown, 1);
        if (!t_self.IsValid() || (t_status == kZVExecStatusNormal && !ZVEngineGetAbort()))
            return true;
        // A press the scripts left alone starts a marquee there.
        ZVEngineSetAbort(false);
        const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
        if ((t_mouse.modifiers & kZVModifierShift) == 0)
            g_selected_list.Clear(true);
        SetState(kZVCardStateMarquee, true);
        m_selection_flags = 0;
        s_marquee_anchor = ZVPoint{t_mouse.mouse_x, t_mouse.mouse_y};
        s_marquee = ZVRectangle{t_mouse.mouse_x, t_mouse.mouse_y, 1, 1};
        return true;
    }
    if (uint32_t t_type = ControlTypeOfTool(t_tool))
    {
        DrawOutNewControl(t_type);
        return true;
    }
    return false;
}

void ZVCard::DrawOutNewControl(uint32_t p_type)
{
    ZVStack *t_stack = ZVStackFromObject(GetStack().Get());
    if (t_stack == nullptr || (ZVControlGetWithheldKinds() & ZVControlKindBit(p_type)) != 0)
        return;
    ZVControl *t_control = ZVTemplateCopyControl(p_type);
    if (t_control == nullptr)
        return;
    t_control->SetId(t_stack->NewObjectId());
    t_stack->AppendControl(t_control);
    m_mouse_focused = AddObjectRef(t_control);
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    t_control->StartCreate(t_mouse.mouse_x, t_mouse.mouse_y);
}

bool ZVCard::MouseUp(uint32_t p_button)
{
    if (GetState(kZVObjectStateGrab))
        return ZVObject::MouseUp(p_button);
    if (ZVButton *t_owner = MenuOwnerOn(this))
    {
        m_mouse_pressed = 0;
        return t_owner->MouseUp(p_button);
    }
    ZVObject *t_focused = m_mouse_focused != nullptr ? m_mouse_focused->GetControl() : nullptr;
    if (t_focused != nullptr)
    {
        m_mouse_pressed = 0;
        return t_focused->MouseUp(p_button);
    }
    if (!GetState(kZVCardStateMouseInside | kZVCardStateMarquee))
    {
        m_mouse_pressed = 0;
        return false;
    }
    if (p_button == 1 && GetState(kZVCardStateMarquee))
    {
        SetState(kZVCardStateMarquee, false);
        ZVObjectHandle t_stack = GetStack();
        if (t_stack.IsValid())
            ZVStackDirtyRect(t_stack.Get(), ZVU_reduce_rect(s_marquee, -1));
        if (m_selection_flags != 0)
        {
            m_selection_flags = 0;
            ZVObjectHandle t_self = GetHandle();
            Message(kZVNameObjectSelectionEnded);
            if (!t_self.IsValid())
                return true;
        }
    }
    uint32_t t_tool = ToolOfCard(this);
    if (p_button != 1 || t_tool == kZVToolBrowseTool || t_tool == kZVToolPointerTool)
        MessageWithNumber(kZVNameMouseUp, p_button);
    m_mouse_pressed = 0;
    return true;
}

bool ZVCard::DoubleDown(uint32_t p_button)
{
    if (GetState(kZVObjectStateGrab))
        return ZVObject::DoubleDown(p_button);
    uint32_t t_tool = ToolOfCard(this);
    ZVObject *t_focused = m_mouse_focused != nullptr ? m_mouse_focused->GetControl() : nullptr;
    if (t_focused == nullptr)
    {
        if (p_button == 1 && t_tool != kZVToolBrowseTool && t_tool != kZVToolPointerTool)
            return false;
        MessageWithNumber(kZVNameMouseDoubleDown, p_button);
        return true;
    }
    m_mouse_pressed = 1;
    ZVObjectHandle t_self = GetHandle();
    ZVObjectHandle t_control = t_focused->GetHandle();
    if (!t_focused->DoubleDown(p_button) && t_tool == kZVToolBrowseTool && t_self.IsValid())
        MessageWithNumber(kZVNameMouseDoubleDown, p_button);
    // A button let go while the press was being handled gets its release now, without messages.
    uint32_t t_bit = p_button >= 1 && p_button <= 32 ? 1u << (p_button - 1) : 0;
    if (t_self.IsValid() && (ZVEngineGetMouseState().buttons_down & t_bit) == 0)
    {
        bool t_locked = g_engine.lock_messages;
        g_engine.lock_messages = true;
        if (!DoubleUp(p_button) && t_control.IsValid())
            t_control.Get()->DoubleUp(p_button);
        g_engine.lock_messages = t_locked;
    }
    return true;
}

bool ZVCard::DoubleUp(uint32_t p_button)
{
    if (GetState(kZVObjectStateGrab))
        return ZVObject::DoubleUp(p_button);
    ZVObject *t_focused = m_mouse_focused != nullptr ? m_mouse_focused->GetControl() : nullptr;
    if (t_focused != nullptr)
    {
        m_mouse_pressed = 0;
        return t_focused->DoubleUp(p_button);
    }
    m_mouse_pressed = 0;
    uint32_t t_tool = ToolOfCard(this);
    if (p_button == 1 && t_tool == kZVToolPointerTool)
    {
        // Alt with the pointer tool opens the card's script instead of telling it of the click.
        if ((ZVEngineGetMouseState().modifiers & kZVModifierOption) != 0)
        {
            EditScript(nullptr);
            return true;
        }
        ZVObjectHandle t_self = GetHandle();
        g_selected_list.Replace(this);
        if (!t_self.IsValid())
            return true;
    }
    else if (p_button == 1 && t_tool != kZVToolBrowseTool)
        return false;
    MessageWithNumber(kZVNameMouseDoubleUp, p_button);
    return true;
}

bool ZVCard::KeyDown(ZVStringRef p_text, uint32_t p_key)
{
    if (ZVTooltipStack *t_tip = ZVTooltipStackGet())
        t_tip->Hide();
    if (ZVButton *t_owner = MenuOwnerOn(this))
        return t_owner->KeyDown(p_text, p_key);
    ZVObject *t_focused = m_key_focused != nullptr ? m_key_focused->GetControl() : nullptr;
    if (t_focused != nullptr && ToolOfCard(this) == kZVToolBrowseTool)
        return t_focused->KeyDown(p_text, p_key);
    return ZVObject::KeyDown(p_text, p_key);
}

bool ZVCard::KeyUp(ZVStringRef p_text, uint32_t p_key)
{
    ZVObject *t_focused = m_key_focused != nullptr ? m_key_focused->GetControl() : nullptr;
    if (t_focused != nullptr && ToolOfCard(this) == kZVToolBrowseTool)
        return t_focused->KeyUp(p_text, p_key);
    return ZVObject::KeyUp(p_text, p_key);
}

bool ZVCard::SetKeyboardFocus(ZVObject *p_control)
{
    // A control inside a group takes the focus through the group's top-level entry.
    ZVObject *t_top = p_control;
    while (t_top != nullptr && t_top->GetOwner() != this)
        t_top = t_top->GetOwner();
    ZVControlRef *t_entry = t_top != nullptr ? FindObjectRef(t_top) : nullptr;
    if (t_entry == nullptr)
        return false;
    if (m_key_focused == t_entry)
        return true;
    UnfocusKeyboard();
    m_key_focused = t_entry;
    SetState(kZVObjectStateKeyFocused, true);
    p_control->SetState(kZVObjectStateKeyFocused, true);
    // A field taking the focus owns the text selection from now on.
    if (p_control->GetType() == kZVChunkTypeField)
        ZVFieldRolesSetSelectedField(p_control);
    p_control->KeyFocus();
    return true;
}

void ZVCard::UnfocusKeyboard()
{
    if (m_key_focused == nullptr)
        return;
    ZVObject *t_control = m_key_focused->GetControl();
    m_old_focused = m_key_focused;
    m_key_focused = nullptr;
    SetState(kZVObjectStateKeyFocused, false);
    if (t_control != nullptr)
    {
        // The control's own focus bit is the one its KeyUnfocus checks: it is told first, then the bit is
        // cleared for controls that do not clear it themselves.
        t_control->KeyUnfocus();
        t_control->SetState(kZVObjectStateKeyFocused, false);
        // A field left with no text selected stops owning the selection.
        ZVField *t_field = ZVFieldCast(t_control);
        int32_t t_start = 0, t_end = 0;
        if (t_field != nullptr && ZVFieldRolesGetSelectedField() == t_control &&
            (!ZVFieldGetSelectionRange(t_field, t_start, t_end) || t_start == t_end))
            ZVFieldRolesSetSelectedField(nullptr);
    }
}

bool ZVCard::MoveKeyboardFocus(bool p_backwards, bool p_from_start)
{
    if (!IsOpen())
        return false;
    ValidateObjectRefs();
    if (m_objects == nullptr)
    {
        m_key_focused = m_old_focused = nullptr;
        return false;
    }
    ZVControlRef *t_last = TopEntry(m_objects);
    ZVControlRef *t_start = m_key_focused != nullptr && !p_from_start ? m_key_focused
                            : p_backwards                              ? t_last
                                                                       : m_objects;
    // One turn around the ring, the focused control first: a group may move the focus among its own
    // controls and so keep it.
    ZVControlRef *t_entry = t_start;
    do
    {
        ZVObject *t_control = t_entry->GetControl();
        // Asking may run scripts (a control that takes the focus hears focusIn): a card or control they
        // deleted ends the walk.
        ZVObjectHandle t_card = GetHandle();
        ZVObjectHandle t_asked = t_control != nullptr ? t_control->GetHandle() : ZVObjectHandle();
        if (t_control != nullptr && (p_backwards ? t_control->FocusPrevious() : t_control->FocusNext()))
        {
            if (t_card.IsValid() && t_asked.IsValid() && m_key_focused != t_entry)
                SetKeyboardFocus(t_control);
            return true;
        }
        if (!t_card.IsValid() || m_objects == nullptr || (t_control != nullptr && !t_asked.IsValid()))
            return false;
        t_entry = p_backwards ? (t_entry == m_objects ? t_last : static_cast<ZVControlRef *>(t_entry->Prev()))
                              : (t_entry == t_last ? m_objects : t_entry->NextRef());
    } while (t_entry != t_start);
    Message(kZVNameFocusIn);
    return true;
}

bool ZVStackMoveFocusOnCurrentCard(ZVObject *p_stack, bool p_backwards)
{
    // A stack that cannot be changed, or whose tool is not browse, keeps its focus where it is.
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    if (t_stack == nullptr || !t_stack->IsOpen() || t_stack->GetCantModify())
        return false;
    ZVCard *t_card = t_stack->GetCurrentCard();
    if (t_card == nullptr || ToolOfCard(t_card) != kZVToolBrowseTool)
        return false;
    return t_card->MoveKeyboardFocus(p_backwards, false);
}

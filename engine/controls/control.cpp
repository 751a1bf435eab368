// The control base class: construction, the mouse control, keyboard focus, the base forms of the control
// operations and the free forms the rest of the engine calls.
#include "engine/controls/control.h"
#include "engine/controls/control_kinds.h"

#include <climits>
#include <cstdio>
#include <new>

#include "engine/controls/eps.h"
#include "engine/controls/group.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/control_services.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/object_record.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/objects/drag_board_services.h"
#include "engine/objects/interface_settings.h"
#include "engine/text/field.h"
#include "engine/stacks/name_constants.h"
#include "engine/objects/object_stream.h"
#include "engine/objects/undo_list.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/tooltip_stack.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{
// The control that last received "mouseEnter".
ZVObjectHandle s_mouse_control;

constexpr uint32_t kToolBrowse = 1;
constexpr uint32_t kToolPointer = 16;

constexpr uint32_t kKeySpace = 32;
constexpr uint32_t kKeyReturn = 65293;
constexpr uint32_t kKeyEnter = 65421;

// An object without a stack counts as being under the browse tool, so the refusals of disabled
// controls in MouseMove and HitTest apply to it too.
uint32_t ToolOf(ZVObject *p_object)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    return t_stack.IsValid() ? ZVStackGetCurrentTool(t_stack.Get()) : kToolBrowse;
}

} // namespace

ZVControl::ZVControl()
{
    // The corner (-1, -1) marks a control that has no place yet: Attach centres only a control
    // that still has it.
    m_rect = ZVRectangle{-1, -1, uint16_t(16 * kZVControlDefaultUnit), uint16_t(4 * kZVControlDefaultUnit)};
    ZVControlLayerReset(m_layer);
}

ZVControl::ZVControl(const ZVControl &p_source)
    : ZVObject(p_source), m_left_margin(p_source.m_left_margin), m_right_margin(p_source.m_right_margin),
      m_top_margin(p_source.m_top_margin), m_bottom_margin(p_source.m_bottom_margin),
      m_layer_clip(p_source.m_layer_clip), m_has_layer_clip(p_source.m_has_layer_clip)
{
    // The copy has sent no "focusIn". With the bit left on, a later KeyUnfocus would send a
    // "focusOut" that belongs to the source.
    SetState(kZVControlStateFocused, false);
    ZVControlLayerReset(m_layer);
    // Written after the reset so that it stays. The whole word is assigned, not just its low three
    // bits, so the requested mode is all that the copy takes from the source's layer.
    m_layer.word = uint8_t(p_source.GetRequestedLayerMode());
    // The member still holds null here, so the setter retains the shared block for the copy and
    // has nothing to release.
    SetEffectsBlock(p_source.m_effects_block);
}

ZVControl::~ZVControl()
{
    // No "mouseLeave" is sent from here: ForgetMouseControl would message an object that is
    // already being destroyed.
    if (s_mouse_control.Get() == this)
        s_mouse_control.Release();
    SetEffectsBlock(nullptr);
}

// ---- Open and close.

void ZVControl::Open()
{
    // Tested before the base call, while the count still reads 0 for a closed control. A control
    // opened again while open keeps its layer and its state.
    if (m_open_count == 0)
    {
        if (!GetState(kZVControlStateVisualEffect))
            ResetLayer();
        // A mask, not a reset: a state of 0x38 (selected, focused, pressed) becomes 0x8, still
        // selected. Presses, grabs, resizes and menu tracking left from an earlier opening end
        // here.
        m_state &= kZVControlStateKeptOnOpen;
    }
    ZVObject::Open();
}

void ZVControl::Close()
{
    // A count of 1 means this call is the last close. With further opens outstanding the control
    // stays the mouse control.
    if (m_open_count == 1 && s_mouse_control.Get() == this)
        s_mouse_control.Release();
    ZVObject::Close();
}

// ---- Keyboard.

void ZVControl::KeyFocus()
{
    if (!GetFlag(kZVObjectFlagTraversalOn))
        return;
    // Set before the redraw because Redraw covers the effective rectangle, which takes in the
    // Motif focus border only once this bit is on.
    SetState(kZVControlStateFocused, true);
    Redraw();
    // Sent last: a handler may delete the control, so nothing of it is touched afterwards.
    Message(kZVNameFocusIn);
}

void ZVControl::KeyUnfocus()
{
    // Makes a second call do nothing, so each focus is answered by a single "focusOut".
    if (!GetState(kZVControlStateFocused))
        return;
    SetState(kZVControlStateFocused, false);
    Redraw();
    Message(kZVNameFocusOut);
}

bool ZVControl::KeyDown(ZVStringRef p_text, uint32_t p_key)
{
    if (ZVObject::KeyDown(p_text, p_key))
        return true;
    if (p_key == kKeySpace || p_key == kKeyReturn || p_key == kKeyEnter)
    {
        // The result of the message is not looked at: the key counts as handled even when no
        // handler took the "mouseUp".
        MessageWithNumber(kZVNameMouseUp, 1);
        return true;
    }
    return false;
}

uint16_t ZVControl::GetFocusBorderWidth() const
{
    // Only the Motif look draws a focus border outside the control.
    if (GetState(kZVControlStateFocused) && g_engine.look_and_feel == kZVLookAndFeelMotif &&
        !GetExtraFlag(kZVObjectExtraFlagNoFocusBorder))
        return kZVControlFocusBorderWidth;
    return 0;
}

// ---- Mouse.

namespace
{

// A drag is over the engine's windows: entering, leaving and moves are the drag's messages.
bool DragIsOver()
{
    // A true answer also means that g_dispatcher is set. BecomeMouseControl and ForgetMouseControl
    // rely on that when they call it without a test of their own.
    return g_dispatcher != nullptr && g_dispatcher->IsDragOver();
}

} // namespace

// The checks run from the strongest claim to the weakest: menu tracking goes to the base class,
// hidden or disabled controls refuse, an editing drag under way takes the move, and only then is
// the point tested against the control.
bool ZVControl::MouseMove(int32_t p_x, int32_t p_y)
{
    if (GetState(kZVControlStateMenuTracking))
        return ZVObject::MouseMove(p_x, p_y);
    uint32_t t_tool = ToolOf(this);
    // A disabled control refuses the mouse only under the browse tool, so the editing tools can
    // still reach it. A hidden one refuses under every tool unless invisible objects are shown.
    if ((!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles()) ||
        (GetFlag(kZVObjectFlagDisabled) && t_tool == kToolBrowse))
        return false;
    if (EditingMouseMove(p_x, p_y))
        return true;
    // Kept for MouseRelease, which replays this point as a last move.
    m_last_mouse = ZVPoint{int16_t(p_x), int16_t(p_y)};
    // A selected control's handles reach past its edges.
    bool t_inside = IntersectsRect(ZVRectangle{int16_t(p_x), int16_t(p_y), 1, 1}) ||
                    (GetState(kZVControlStateSelected) && HandleIsUnder(p_x, p_y));
    // Read into a local before the message below, whose handler may delete the control or change
    // its state: under the browse and pointer tools the answer comes from the locals alone.
    bool t_pressed = GetState(kZVControlStatePressed);
    // A pressed control goes on getting moves when the pointer has left it. Under tools other than
    // the pointer, moves go only to the current mouse control, so none arrives before its enter
    // message has been sent.
    if ((t_inside || t_pressed) && (s_mouse_control.Get() == this || t_tool == kToolPointer))
        MessageWithTwoNumbers(DragIsOver() ? kZVNameDragMove : kZVNameMouseMove, p_x, p_y);
    if (t_tool == kToolBrowse || t_tool == 10 || t_tool == kToolPointer)
        return t_pressed || t_inside;
    // Under an object-making tool an unselected control does not claim the point, even when it
    // lies right under it. A selected one does, handles included.
    if (ZVControlIsObjectTool(t_tool))
        return t_pressed || (t_inside && GetState(kZVControlStateSelected));
    return false;
}

// Only the mouse control reacts. If it was pressed it gets a last move and then "mouseRelease"; if
// not, it just loses the mouse.
void ZVControl::MouseRelease(uint32_t)
{
    if (s_mouse_control.Get() == this)
    {
        if (GetState(kZVControlStatePressed))
        {
            ZVObjectHandle t_self = GetHandle();
            // Done while the pressed bit is still on, because that bit lets the move message go
            // out for a point outside the control. Its handler may delete the control, hence the
            // handle test that follows.
            MouseMove(m_last_mouse.x, m_last_mouse.y);
            if (!t_self.IsValid())
                return;
            // Cleared before the message, so that a handler of "mouseRelease" finds the control
            // neither pressed nor grabbed.
            SetState(kZVControlStateGrabbed | kZVControlStatePressed, false);
            MessageWithNumber(kZVNameMouseRelease, 1);
            if (!t_self.IsValid())
                return;
        }
        else
            ForgetMouseControl();
    }
    // Leaves the stored point just outside the top-left corner: a control at (40, 30) gets (39,
    // 29), which does not lie in its rectangle.
    m_last_mouse = ZVPoint{int16_t(m_rect.x - 1), int16_t(m_rect.y - 1)};
}

bool ZVControl::DoubleDown(uint32_t p_button)
{
    if (p_button == 1)
    {
        uint32_t t_tool = ToolOf(this);
        // Button 1 is refused under tools other than browse, pointer and the object-making ones.
        // The other buttons do not look at the tool.
        if (t_tool != kToolBrowse && t_tool != kToolPointer && !ZVControlIsObjectTool(t_tool))
            return false;
        MessageWithNumber(kZVNameMouseDoubleDown, 1);
        return true;
    }
    // Button numbers beyond 3 send no message but are still reported as handled.
    if (p_button == 2 || p_button == 3)
        MessageWithNumber(kZVNameMouseDoubleDown, p_button);
    return true;
}

bool ZVControl::DoubleUp(uint32_t p_button)
{
    if (p_button == 1)
    {
        uint32_t t_tool = ToolOf(this);
        if (t_tool != kToolBrowse && t_tool != kToolPointer && !ZVControlIsObjectTool(t_tool))
            return false;
        // A drag the double press started under an editing tool ends first, without its message.
        if (t_tool != kToolBrowse)
        {
            ZVObjectHandle t_self = GetHandle();
            // Both arguments are false: no "mouseUp" comes from the end of the drag, as
            // "mouseDoubleUp" is sent below in its place.
            EndMouseDrag(false, false);
            // The drag's own message (moveControl, resizeControl) may have deleted the control.
            if (!t_self.IsValid())
                return true;
        }
        MessageWithNumber(kZVNameMouseDoubleUp, 1);
        return true;
    }
    if (p_button == 2 || p_button == 3)
        MessageWithNumber(kZVNameMouseDoubleUp, p_button);
    return true;
}

// The order is fixed: the previous control leaves, this one gets its enter message, and only then
// is it recorded. Either handler may delete this control, so the handle is tested after each.
// Called for the control that already has the mouse, it sends no leave message but sends the enter
// message again.
void ZVControl::BecomeMouseControl()
{
    ZVObjectHandle t_self = GetHandle();
    ZVObject *t_previous = s_mouse_control.Get();
    if (t_previous != nullptr && t_previous != this)
        ForgetMouseControl();
    if (!t_self.IsValid())
        return;
    if (DragIsOver())
    {
        // The control under a passing drag is where a drop would go; an unlocked field takes text.
        g_interface_settings.drag_action = 0;
        // The destination is in place, and the drag action back at 0, before "dragEnter" goes out.
        // Only the unlocked field case below writes the action after the handler has run.
        g_dispatcher->SetDragDestination(this);
        // A normal status means that a handler dealt with the drag. The automatic text drop below
        // is for the other results only.
        ZVExecStatus t_status = Message(kZVNameDragEnter);
        // Null for a control that the handler deleted as well as for one that is no field, so the
        // test of t_field below also stops GetFlag from reading a deleted object.
        ZVField *t_field = t_self.IsValid() ? ZVFieldCast(this) : nullptr;
        if (t_status != kZVExecStatusNormal && t_field != nullptr && !GetFlag(kZVFieldFlagLockText) &&
            g_zv_drag_board_services->has_text())
        {
            SetState(kZVFieldStateDropCaret, true);
            g_interface_settings.drag_action = 2;
        }
    }
    else
        Message(kZVNameMouseEnter);
    if (!t_self.IsValid())
        return;
    // A control without a tip passes the empty string, which replaces the text of the control the
    // mouse was over before.
    if (ZVTooltipStack *t_tip = ZVTooltipStackGet(); t_tip != nullptr && ToolOf(this) == kToolBrowse)
        t_tip->SetTip(m_tooltip != nullptr ? m_tooltip : kZVEmptyString);
    // Recorded last, so a control deleted by its own enter handler does not become the mouse
    // control.
    s_mouse_control.Set(this);
}

void ZVControl::ForgetMouseControl()
{
    // Copied first, because the shared handle is released before any message goes out. A handler
    // that asks for the mouse control then no longer finds the one that is leaving, and a nested
    // call cannot send it a second leave message.
    ZVObjectHandle t_previous = s_mouse_control;
    s_mouse_control.Release();
    if (DragIsOver())
    {
        // A control that has been deleted meanwhile gets no message, but the drag action and
        // destination below are cleared all the same.
        if (ZVObject *t_control = t_previous.Get())
        {
            // The drop caret goes with the drag.
            ZVField *t_field = ZVFieldCast(t_control);
            if (t_field != nullptr && t_field->GetState(kZVFieldStateDropCaret))
            {
                t_field->SetState(kZVFieldStateDropCaret, false);
                t_field->Redraw();
            }
            t_control->Message(kZVNameDragLeave);
        }
        g_interface_settings.drag_action = 0;
        g_dispatcher->SetDragDestination(nullptr);
        // During a drag "dragLeave" takes the place of "mouseLeave"; a control never gets both
        // from one call.
        return;
    }
    if (ZVObject *t_control = t_previous.Get())
        t_control->Message(kZVNameMouseLeave);
}

// ---- Deletion.

// The message a control of the kind is deleted with; none for magnifiers and colour palettes.
static ZVNameRef s_delete_message(uint32_t p_type)
{
    switch (p_type)
    {
    case kZVChunkTypeGroup:
        return kZVNameDeleteGroup;
    case kZVChunkTypeButton:
        return kZVNameDeleteButton;
    case kZVChunkTypeScrollbar:
        return kZVNameDeleteScrollbar;
    case kZVChunkTypePlayer:
        return kZVNameDeletePlayer;
    case kZVChunkTypeImage:
        return kZVNameDeleteImage;
    case kZVChunkTypeGraphic:
        return kZVNameDeleteGraphic;
    case kZVChunkTypeEPS:
        return kZVNameDeleteEPS;
    case kZVChunkTypeWidget:
        return kZVNameDeleteWidget;
    case kZVChunkTypeField:
        return kZVNameDeleteField;
    default:
        return nullptr;
    }
}

// The messages go out first, while the control is still linked, and the unlinking depends on what
// owns it afterwards. A false answer means either that it was refused or that a handler has
// already deleted the control.
bool ZVControl::Delete()
{
    if (!IsDeletable())
        return false;
    ZVObjectHandle t_self = GetHandle();
    if (ZVNameRef t_message = s_delete_message(GetType()))
    {
        Message(t_message);
        // Every group gets "deleteBackground" after "deleteGroup", whether or not it serves as a
        // background. The handle is tested in between because the first handler may have deleted
        // the group.
        if (t_self.IsValid() && GetType() == kZVChunkTypeGroup)
            Message(kZVNameDeleteBackground);
        // A handler that deleted the control has done the rest.
        if (!t_self.IsValid())
            return false;
    }
    // The stack and owner are looked up after the messages, since a handler may have moved the
    // control, and before the unlinking, while the owner can still lead to the stack.
    ZVObjectHandle t_stack_handle = GetStack();
    ZVStack *t_stack = ZVStackFromObject(t_stack_handle.Get());
    ZVObject *t_owner = GetOwner();
    if (ZVGroup *t_group = ZVGroupCast(t_owner))
    {
        // A grouped control lives in its group's ring and not in the stack's list, so the stack is
        // not asked to remove it.
        t_group->RemoveControl(this);
        RemoveReferences();
    }
    else if (ZVCard *t_card = ZVCardCast(t_owner))
    {
        // The card may refuse. Nothing has been let go at this point, so the control stays whole
        // on its card and in its stack.
        if (!t_card->RemoveObjectRef(this, true))
            return false;
        RemoveReferences();
        if (t_stack != nullptr)
            t_stack->RemoveControl(this);
    }
    else
    {
        // The owner is neither a group nor a card: no card entry has to go, only the place in the
        // stack's list.
        RemoveReferences();
        if (t_stack != nullptr)
            t_stack->RemoveControl(this);
    }
    return ZVObject::Delete();
}

// The starting clip runs from -32768 to -32768 + 65535 = 32767 on both axes, so it takes nothing
// away. Each enclosing group then narrows it, from the innermost outwards, and the card comes
// last.
ZVRectangle ZVControl::GetNativeLayerViewport() const
{
    // Each enclosing group shows its children only inside its content (within its border and scrollbars).
    ZVRectangle t_clip = {INT16_MIN, INT16_MIN, UINT16_MAX, UINT16_MAX};
    ZVObject *t_owner = GetOwner();
    for (ZVGroup *t_group = ZVGroupCast(t_owner); t_group != nullptr; t_group = ZVGroupCast(t_owner))
    {
        t_clip = ZVU_intersect_rect(t_clip, t_group->GetContentRect());
        t_owner = t_group->GetOwner();
    }
    // The loop ends at the first owner that is not a group. That is the card for a control on an
    // open card; otherwise the stack's current card is used.
    ZVCard *t_card = ZVCardCast(t_owner);
    if (t_card == nullptr)
    {
        // GetStack is not a const method, hence the cast; the control itself is not changed here.
        ZVObjectHandle t_stack_handle = const_cast<ZVControl *>(this)->GetStack();
        ZVStack *t_stack = ZVStackFromObject(t_stack_handle.Get());
        t_card = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
    }
    return t_card != nullptr ? ZVU_intersect_rect(t_card->GetRect(), t_clip) : t_clip;
}

// ---- Undo.

// The card whose layers the step counts. A control deleted from an open card is owned by the stack and a
// grouped one keeps its group: both were on the stack's current card, the only one the selection is on.
static ZVCard *s_card_to_restore_to(ZVControl *p_control)
{
    ZVObject *t_owner = p_control->GetOwner();
    if (ZVCard *t_card = ZVCardCast(t_owner))
        return t_card;
    ZVObjectHandle t_stack_handle = p_control->GetStack();
    ZVStack *t_stack = ZVStackFromObject(t_stack_handle.Get());
    return t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
}

// Each step leaves in the record what the opposite step needs, so calling this again with the same
// record redoes the change. A step that cannot be carried out returns before the record's kind is
// switched.
void ZVControl::Undo(ZVUndoRecord *p_record)
{
    switch (p_record->kind)
    {
    case kZVUndoKindMoved:
    {
        // With an offset of (10, -5), a control now at (110, 45) goes back to (100, 50). The
        // record then holds (-10, 5), and the next call moves the control to (110, 45) again.
        ZVRectangle t_rect = m_rect;
        t_rect.x = int16_t(t_rect.x - p_record->first);
        t_rect.y = int16_t(t_rect.y - p_record->second);
        SetRectAndRedraw(t_rect, false);
        ZVObjectNotifyOwningGroup(this);
        p_record->first = int16_t(-p_record->first);
        p_record->second = int16_t(-p_record->second);
        break;
    }
    case kZVUndoKindRectChanged:
    {
        // Saved before SetRectAndRedraw overwrites it, because the record needs it for the swap.
        ZVRectangle t_old = m_rect;
        SetRectAndRedraw(p_record->rect, false);
        ZVObjectNotifyOwningGroup(this);
        p_record->rect = t_old;
        break;
    }
    case kZVUndoKindDeleted:
    {
        // The handle went with the deletion: scripts find the control again through a new one.
        if (!RenewHandle())
            return;
        // A grouped control is not closed by its deletion and keeps the selected bit, which no entry of
        // the selection answers for any more.
        SetState(kZVObjectStateSelected, false);
        ZVGroup *t_group = ZVGroupCast(GetOwner());
        // If the control was deleted from layer 3, the control that stood at layer 4 has since
        // moved down to 3, so asking for layer 3 finds the one to go below.
        ZVCard *t_card = s_card_to_restore_to(this);
        // Below the control now at its layer, which was the one above it; on top when there is none.
        ZVObject *t_above = t_card != nullptr && p_record->first > 0
                                ? t_card->GetControlAtLayer(uint32_t(p_record->first))
                                : nullptr;
        if (t_group != nullptr)
        {
            t_group->AddControlBelow(this, t_above);
            p_record->kind = kZVUndoKindRestored;
            break;
        }
        if (t_card == nullptr)
            return;
        // The control found may sit inside a group, while a card places only top-level controls.
        // The climb ends at the outermost group, which has the card as its owner.
        while (t_above != nullptr && t_above->GetOwner() != nullptr && t_above->GetOwner() != t_card)
            t_above = t_above->GetOwner();
        t_card->AddControl(this, t_above);
        // Opened before the redraw, since Redraw does nothing for a control that is not open.
        if (t_card->IsOpen())
            Open();
        Redraw();
        p_record->kind = kZVUndoKindRestored;
        break;
    }
    case kZVUndoKindRestored:
    {
        // The count must be taken before the deletion, while the control still has a layer.
        // Without a card it stays 0, which the kind-deleted step reads as "on top".
        uint32_t t_layer = 0;
        ZVCard *t_card = s_card_to_restore_to(this);
        if (t_card != nullptr)
            t_card->CountObjects(kZVChunkTypeControl, 0, this, t_layer, true);
        // Redraw the place before the control leaves it: a deleted control no longer draws.
        Redraw();
        // Deleted again as the selection deleted it: a widget through its own deletion, which keeps its
        // state for the next undo.
        bool t_deleted = GetType() == kZVChunkTypeWidget
                             ? g_zv_control_services->widget_delete_keeping_state(this, true)
                             : Delete();
        // A refused deletion leaves the record as it was, so the step can be tried again.
        if (!t_deleted)
            return;
        // The field holds 16 signed bits. Layer 40000 is stored as 32767; a plain cast would give
        // -25536, which the kind-deleted step would take for "on top".
        p_record->first = int16_t(t_layer > 32767 ? 32767 : t_layer);
        p_record->kind = kZVUndoKindDeleted;
        break;
    }
    default:
        break;
    }
}

// ---- Base forms of the control operations.

void ZVControl::Draw(ZVContext *, const ZVRectangle &, bool, bool) {}

bool ZVControl::FocusOn(ZVObject *p_object)
{
    return p_object == this;
}

ZVControl *ZVControl::Clone(bool, uint32_t, bool)
{
    fprintf(stderr, "Control: ERROR tried to clone control id %u\n", GetId());
    return nullptr;
}

// The counter starts at 0 for the first match and is shared along a search. With 2, the first two
// controls of the type take one off each and the third finds 0 and answers itself; controls of
// other types leave it alone.
ZVControl *ZVControl::FindByNumber(uint32_t p_type, uint16_t &x_counter)
{
    if (!MatchesType(p_type))
        return nullptr;
    if (x_counter == 0)
        return this;
    x_counter -= 1;
    return nullptr;
}

// A control without a name never matches, and neither does a search without one.
ZVControl *ZVControl::FindByName(uint32_t p_type, ZVNameRef p_name)
{
    if (!MatchesType(p_type) || p_name == nullptr || GetName() == nullptr)
        return nullptr;
    return ZVU_match_object_name(ZVNameGetString(p_name), GetType(), GetName()) ? this : nullptr;
}

ZVControl *ZVControl::FindById(uint32_t p_type, uint32_t p_id, bool p_alt_ids)
{
    if (!MatchesType(p_type))
        return nullptr;
    if (GetId() == p_id || (p_alt_ids && GetAltId() == p_id))
        return this;
    return nullptr;
}

// The control is counted before it is compared with p_stop, so the total includes p_stop when it
// is of the type: its position counted from 1. A p_stop of another type still ends the count
// without adding to it.
bool ZVControl::Count(uint32_t p_type, ZVObject *p_stop, uint32_t &x_counter)
{
    if (MatchesType(p_type))
        x_counter += 1;
    return p_stop == this;
}

bool ZVControl::IntersectsRect(const ZVRectangle &p_rect)
{
    if (!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles())
        return false;
    // The edges are worked out in 32 bits, so even 32767 + 65535 = 98302 does not wrap. Rectangles
    // that only touch do not intersect: for a control at x 10, 20 wide, the point 30 gives left 30
    // and right 30.
    int32_t t_left = p_rect.x > m_rect.x ? p_rect.x : m_rect.x;
    int32_t t_top = p_rect.y > m_rect.y ? p_rect.y : m_rect.y;
    int32_t t_right = p_rect.x + p_rect.width < m_rect.x + m_rect.width ? p_rect.x + p_rect.width
                                                                         : m_rect.x + m_rect.width;
    int32_t t_bottom = p_rect.y + p_rect.height < m_rect.y + m_rect.height ? p_rect.y + p_rect.height
                                                                            : m_rect.y + m_rect.height;
    return t_right > t_left && t_bottom > t_top;
}

void ZVControl::InstallAccelerator(ZVStack *) {}
void ZVControl::RemoveAccelerator(ZVStack *) {}

// With nothing to scroll the answer is still true, because callers treat a refused scroll as an
// error.
bool ZVControl::HScroll(int32_t, bool)
{
    return true;
}

bool ZVControl::VScroll(int32_t, bool)
{
    return true;
}

void ZVControl::ReadScrollbars() {}
void ZVControl::LayoutScrollbars() {}
void ZVControl::ResetScrollbars(bool) {}
void ZVControl::FlipHorizontal() {}
void ZVControl::FlipVertical() {}

// Null lets the search go on to another object. Unlike MouseMove, this does not count the
// selection handles that reach past the edges.
ZVControl *ZVControl::HitTest(int32_t p_x, int32_t p_y)
{
    if (!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles())
        return nullptr;
    if (GetFlag(kZVObjectFlagDisabled) && ToolOf(this) == kToolBrowse)
        return nullptr;
    // IntersectsRect is virtual, so a class that overrides it changes its hit area here as well.
    return IntersectsRect(ZVRectangle{int16_t(p_x), int16_t(p_y), 1, 1}) ? this : nullptr;
}

// With a border of 2, a control of 100 by 30 at (20, 20) gives 104 by 34 at (18, 18). Without the
// focus border it is the plain rectangle.
ZVRectangle ZVControl::GetEffectiveRect() const
{
    int32_t t_grow = GetFocusBorderWidth();
    ZVRectangle t_rect = m_rect;
    t_rect.x = int16_t(t_rect.x - t_grow);
    t_rect.y = int16_t(t_rect.y - t_grow);
    t_rect.width = uint16_t(t_rect.width + 2 * t_grow);
    t_rect.height = uint16_t(t_rect.height + 2 * t_grow);
    return t_rect;
}

void ZVControl::SetLeftMargin(ZVExecContext &, int32_t p_value)
{
    m_left_margin = int16_t(p_value);
    Redraw();
}

void ZVControl::SetRightMargin(ZVExecContext &, int32_t p_value)
{
    m_right_margin = int16_t(p_value);
    Redraw();
}

void ZVControl::SetTopMargin(ZVExecContext &, int32_t p_value)
{
    m_top_margin = int16_t(p_value);
    Redraw();
}

void ZVControl::SetBottomMargin(ZVExecContext &, int32_t p_value)
{
    m_bottom_margin = int16_t(p_value);
    Redraw();
}

void ZVControl::SetMargins(ZVExecContext &, const ZVControlMargins &p_margins)
{
    // The value is ordered left, top, right, bottom, but StoreMargins takes left, right, top,
    // bottom, hence the indices 0, 2, 1, 3. Given 1, 2, 3, 4 the right margin is 3 and the top one
    // 2. Any kind other than 0 is read as four margins.
    if (p_margins.kind == 0)
        StoreMargins(int16_t(p_margins.margins[0]), int16_t(p_margins.margins[0]), int16_t(p_margins.margins[0]),
                     int16_t(p_margins.margins[0]));
    else
        StoreMargins(int16_t(p_margins.margins[0]), int16_t(p_margins.margins[2]), int16_t(p_margins.margins[1]),
                     int16_t(p_margins.margins[3]));
    Redraw();
}

// ---- Records.

ZVIOStatus ZVControl::Save(ZVStreamRef p_stream, uint32_t, bool p_force_extended, uint32_t p_version)
{
    return ZVObjectSave(this, p_stream, false, p_force_extended, p_version);
}

ZVIOStatus ZVControl::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    return ZVObjectLoad(this, p_stream, p_version);
}

ZVIOStatus ZVControl::SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version)
{
    return ZVObjectSaveExtended(this, x_stream, p_parts, p_version);
}

ZVIOStatus ZVControl::LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length)
{
    return ZVObjectLoadExtended(this, x_stream, p_version, p_length);
}

// ---- Helpers.

void ZVControl::Attach(uint32_t p_placement, bool p_invisible)
{
    // The owner must have been set by the caller: it decides whether the control goes into a group
    // or onto a card, and without one nothing happens.
    ZVObject *t_owner = GetOwner();
    if (t_owner == nullptr)
        return;
    if (p_invisible)
        SetFlag(kZVObjectFlagVisible, false);
    ZVObjectHandle t_stack_handle = GetStack();
    ZVStack *t_stack = ZVStackFromObject(t_stack_handle.Get());
    // Only an id of 0 is replaced; a control that already has one keeps it. This comes before the
    // linking, so the group, stack and card receive the control with its id in place.
    if (GetId() == 0 && t_stack != nullptr)
        m_id = t_stack->NewObjectId();
    if (ZVGroup *t_group = ZVGroupCast(t_owner))
    {
        // The group does its own linking. The placement is not applied to a grouped control, which
        // keeps its rectangle.
        t_group->AppendControl(this);
        return;
    }
    ZVCard *t_card = ZVCardCast(t_owner);
    if (t_card == nullptr && t_stack != nullptr)
        t_card = t_stack->GetCurrentCard();
    if (t_card == nullptr)
        return;
    // A control without a place of its own goes to the middle of the card.
    if (p_placement != 0 && m_rect.x == -1 && m_rect.y == -1)
    {
        const ZVRectangle &t_card_rect = t_card->GetRect();
        // Taken from the card's size alone. A new control of 128 by 32 on a card of 400 by 300
        // lands at (136, 134); one wider than the card gets a negative x, such as -14 on a card
        // 100 wide.
        m_rect.x = int16_t((t_card_rect.width - m_rect.width) / 2);
        m_rect.y = int16_t((t_card_rect.height - m_rect.height) / 2);
    }
    if (t_stack != nullptr)
        t_stack->AppendControl(this);
    t_card->AddObjectRef(this);
    Redraw();
}

void ZVControl::SendNewMessage()
{
    char t_message[64];
    // snprintf returns the length it needed, not what it wrote, so 64 or more means the name was
    // cut off. Nothing is sent then, rather than a message with a shortened name.
    int t_length = snprintf(t_message, sizeof(t_message), "new%s", GetTypeString());
    if (t_length <= 0 || size_t(t_length) >= sizeof(t_message))
        return;
    ZVAutoRelease<ZVNameRef> t_name;
    if (ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(t_message), uint32_t(t_length), t_name.Out()))
        Message(t_name.Get());
}

void ZVControl::StoreMargins(int16_t p_left, int16_t p_right, int16_t p_top, int16_t p_bottom)
{
    m_left_margin = p_left;
    m_right_margin = p_right;
    m_top_margin = p_top;
    m_bottom_margin = p_bottom;
}

bool ZVControl::MarginsAreDefault() const
{
    return m_left_margin == kZVControlDefaultMargin && m_right_margin == kZVControlDefaultMargin &&
           m_top_margin == kZVControlDefaultMargin && m_bottom_margin == kZVControlDefaultMargin;
}

void ZVControl::SetRequestedLayerMode(uint8_t p_mode)
{
    // The low three bits hold the requested mode and the rest are kept: a word of 0x1A with mode 5
    // becomes 0x18 | 5 = 0x1D.
    m_layer.word = uint8_t((m_layer.word & ~7u) | (p_mode & 7u));
    // Marks the effective mode as stale, so ComputeLayerMode works it out again from the new
    // request.
    m_layer.state |= kZVLayerStateDirty;
}

void ZVControl::SetLayerClip(const ZVRectangle *p_clip)
{
    if (p_clip == nullptr)
    {
        m_has_layer_clip = false;
        m_layer_clip = ZVRectangle{0, 0, 0, 0};
        return;
    }
    // The rectangle is copied, so the caller's need not outlive the call.
    m_has_layer_clip = true;
    m_layer_clip = *p_clip;
}

void ZVControl::SetEffectsBlock(ZVDataRef p_block)
{
    // The new block is retained before the old one is released. Setting the block the control
    // already holds would otherwise free it when this was the last reference.
    ZVDataRef t_old = m_effects_block;
    m_effects_block = p_block != nullptr ? ZVValueRetain(p_block) : nullptr;
    if (t_old != nullptr)
        ZVValueRelease(t_old);
}

void ZVControl::SetToolTipText(ZVStringRef p_text)
{
    ZVStringRef t_old = m_tooltip;
    // An empty text is stored as null, so null is the one form of "no tip". The retain comes
    // before the release of the old text, as in SetEffectsBlock.
    m_tooltip = p_text != nullptr && !ZVStringIsEmpty(p_text) ? ZVValueRetain(p_text) : nullptr;
    if (t_old != nullptr)
        ZVValueRelease(t_old);
}

// ---- Free forms.

static bool s_table_derives_from(const ZVPropertyTable *p_table, const ZVPropertyTable *p_base)
{
    // The walk starts at the table itself, so a class that answers the base table directly counts
    // as derived from it.
    for (const ZVPropertyTable *t_table = p_table; t_table != nullptr; t_table = t_table->parent)
        if (t_table == p_base)
            return true;
    return false;
}

// The static_cast at the end checks nothing at run time, so both the type and the table have to be
// tested first.
ZVControl *ZVControlCast(ZVObject *p_object)
{
    if (p_object == nullptr || !ZVChunkTypeIsControl(p_object->GetType()))
        return nullptr;
    // Only the classes derived from ZVControl answer a table that descends from the control table.
    if (!s_table_derives_from(p_object->GetPropertyTable(), &kZVControlPropertyTable))
        return nullptr;
    return static_cast<ZVControl *>(p_object);
}

static uint32_t s_withheld_kinds = 0;

void ZVControlSetWithheldKinds(uint32_t p_mask)
{
    s_withheld_kinds = p_mask;
}

uint32_t ZVControlGetWithheldKinds()
{
    return s_withheld_kinds;
}

ZVControl *ZVControlCreateOfKind(uint32_t p_type)
{
    // The type is checked first because ZVControlKindBit shifts by the type less the group's
    // number, which is no usable shift for a type below it.
    if (ZVChunkTypeIsControl(p_type) && (s_withheld_kinds & ZVControlKindBit(p_type)) != 0)
        return nullptr;
    // The general type that stands for any control has no case, so it answers null like an unknown
    // number.
    switch (p_type)
    {
    case kZVChunkTypeGroup:
        return ZVGroupCreate();
    case kZVChunkTypeButton:
        return ZVButtonCreate();
    case kZVChunkTypeField:
        return ZVFieldCreate();
    case kZVChunkTypeImage:
        return ZVImageCreate();
    case kZVChunkTypeScrollbar:
        return ZVScrollbarCreate();
    case kZVChunkTypeGraphic:
        return ZVGraphicCreate();
    case kZVChunkTypePlayer:
        return ZVPlayerCreate();
    case kZVChunkTypeEPS:
        return ZVEPSCreate();
    case kZVChunkTypeMagnifier:
        return ZVMagnifierCreate();
    case kZVChunkTypeColorPalette:
        return ZVColorPaletteCreate();
    case kZVChunkTypeWidget:
        return ZVWidgetCreate();
    default:
        return nullptr;
    }
}

ZVObject *ZVControlGetMouseControl()
{
    return s_mouse_control.Get();
}

// The record tag of a control type; 0 for a type that has none.
static uint8_t s_control_tag(uint32_t p_type)
{
    // The tags must differ from one another, because s_control_type_of_tag finds a type by
    // searching this table. A new kind needs its case here to be both written and read back.
    switch (p_type)
    {
    case kZVChunkTypeGroup:
        return kZVStackFileTagGroup;
    case kZVChunkTypeButton:
        return kZVStackFileTagButton;
    case kZVChunkTypeField:
        return kZVStackFileTagField;
    case kZVChunkTypeImage:
        return kZVStackFileTagImage;
    case kZVChunkTypeScrollbar:
        return kZVStackFileTagScrollbar;
    case kZVChunkTypeMagnifier:
        return kZVStackFileTagMagnifier;
    case kZVChunkTypeColorPalette:
        return kZVStackFileTagColorPalette;
    case kZVChunkTypeGraphic:
        return kZVStackFileTagGraphic;
    case kZVChunkTypeEPS:
        return kZVStackFileTagEPS;
    case kZVChunkTypePlayer:
        return kZVStackFileTagPlayer;
    case kZVChunkTypeWidget:
        return kZVStackFileTagWidget;
    default:
        return 0;
    }
}

// The control type of a record tag; 0 for a tag of no control.
static uint32_t s_control_type_of_tag(uint8_t p_tag)
{
    // 0 is this table's answer for "no tag", so it must not be looked up: a type in the range
    // without a tag would match it.
    if (p_tag == 0)
        return 0;
    // Relies on the control types being numbered from the group to the field. A type outside that
    // range would be written with its tag but never recognised when read.
    for (uint32_t t_type = kZVChunkTypeGroup; t_type <= kZVChunkTypeField; t_type++)
        if (t_type != kZVChunkTypeControl && s_control_tag(t_type) == p_tag)
            return t_type;
    return 0;
}

ZVIOStatus ZVControlSaveRecord(ZVObject *p_control, ZVStreamRef p_stream, uint32_t p_part, uint32_t p_version)
{
    if (ZVControl *t_control = ZVControlCast(p_control))
        return t_control->Save(p_stream, p_part, false, p_version);
    // An object of a control kind whose class is not built yet goes out as its tag and object part: the
    // copy of a selection can carry it, though no reader takes it back.
    uint8_t t_tag = s_control_tag(p_control->GetType());
    if (t_tag == 0)
        return kZVIOStatusError;
    ZVIOStatus t_status = ZVIOWriteUInt8(p_stream, t_tag);
    if (t_status == kZVIOStatusNormal)
        t_status = ZVObjectSave(p_control, p_stream, false, false, p_version);
    return t_status;
}

ZVIOStatus ZVControlLoadRecord(ZVObject *p_owner, ZVStreamRef p_stream, uint32_t p_version, uint8_t p_tag,
                               ZVObject *&r_control)
{
    r_control = nullptr;
    uint32_t t_type = s_control_type_of_tag(p_tag);
    if (t_type == 0)
        return kZVIOStatusNormal;
    // Null for a withheld kind too, which then ends like an unknown tag: normal status and no
    // control.
    ZVControl *t_control = ZVControlCreateOfKind(t_type);
    if (t_control == nullptr)
        return kZVIOStatusNormal;
    // Set before Load, so the control already has its owner while its record is being read.
    t_control->SetOwner(p_owner);
    ZVIOStatus t_status = t_control->Load(p_stream, p_version);
    // A group holding a child this build cannot make, or an EPS control whose preview image no class
    // reads, is kept whole as bytes instead.
    ZVGroup *t_group = ZVGroupCast(t_control);
    ZVEPS *t_eps = ZVEPSCast(t_control);
    if (t_status != kZVIOStatusNormal || (t_group != nullptr && t_group->HasUnmakeableChild()) ||
        (t_eps != nullptr && t_eps->HasUnreadablePreview()))
    {
        // The half-read or unwanted control is not linked to anything yet, so it is simply
        // deleted. The status is an error if the reading failed, and normal with a null r_control
        // in the other two cases.
        delete t_control;
        return t_status;
    }
    r_control = t_control;
    return kZVIOStatusNormal;
}

ZVObject *ZVControlClone(ZVObject *p_control)
{
    // A group's copy keeps its children's ids too.
    if (ZVGroup *t_group = ZVGroupCast(p_control))
    {
        ZVGroup *t_copy = new (std::nothrow) ZVGroup(*t_group, true);
        if (t_copy != nullptr)
            t_copy->SetId(t_group->GetId());
        return t_copy;
    }
    ZVControl *t_control = ZVControlCast(p_control);
    if (t_control == nullptr)
        return nullptr;
    // Cloned without attaching. The original's id is then put on the copy, whatever id Clone left
    // there.
    ZVControl *t_copy = t_control->Clone(false, 0, false);
    if (t_copy != nullptr)
        t_copy->SetId(t_control->GetId());
    return t_copy;
}

ZVObject *ZVControlCopy(ZVObject *p_control)
{
    ZVControl *t_control = ZVControlCast(p_control);
    if (t_control == nullptr)
        return nullptr;
    // Placed where the original is, on its card or in its group.
    return t_control->Clone(true, 0, false);
}

bool ZVControlIsObjectTool(uint32_t p_tool)
{
    // Browse (1), pointer (16) and tool 10 are not among these, so the mouse methods test for them
    // separately.
    switch (p_tool)
    {
    case 4:  // button
    case 8:  // field
    case 9:  // graphic
    case 11: // image
    case 21: // scrollbar
    case 22: // player
        return true;
    default:
        return false;
    }
}

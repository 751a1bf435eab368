// A field's own handling of the mouse: the click field, and selecting text by pressing, dragging and
// double and triple clicks.
#include "engine/objects/engine_services.h"
#include "engine/objects/modifier_keys.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/card.h"
#include "engine/stacks/field_roles.h"
#include "engine/objects/drag_board_services.h"
#include "engine/objects/interface_settings.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/name_constants.h"
#include "engine/text/field.h"
#include "engine/text/field_hit_test.h"
#include "engine/text/field_list_selection.h"
#include "engine/text/field_selection.h"
#include "foundation/name.h"
#include "engine/stacks/stack.h"

namespace
{

constexpr uint32_t kToolBrowse = 1;

uint32_t ToolOf(ZVObject *p_object)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    return t_stack.IsValid() ? ZVStackGetCurrentTool(t_stack.Get()) : kToolBrowse;
}

// Whether a press of button 1 under the browse tool selects text here; other fields leave the press to
// the control's handling and the card's messages.
bool SelectsText(ZVField *p_field)
{
    return p_field->IsOpen() && !p_field->GetFlag(kZVFieldFlagLockText) &&
           p_field->GetFlag(kZVObjectFlagTraversalOn) && !p_field->GetFlag(kZVFieldFlagNoAutoHilite) &&
           !p_field->IsListField() && ToolOf(p_field) == kToolBrowse;
}

ZVCard *CardOf(ZVObject *p_control);

// Whether a press of button 1 under the browse tool hilites lines of a list field: a locked one hilites
// without traversalOn too.
bool HilitesLines(ZVField *p_field)
{
    return p_field->IsOpen() && p_field->IsListField() && !p_field->GetFlag(kZVFieldFlagNoAutoHilite) &&
           (p_field->GetFlag(kZVFieldFlagLockText) || p_field->GetFlag(kZVObjectFlagTraversalOn)) &&
           ToolOf(p_field) == kToolBrowse;
}

// The press hilites the line under it; the press itself is still the scripts' (mouseDown is sent).
void PressToHilite(ZVField *p_field)
{
    ZVObjectHandle t_self = p_field->GetHandle();
    if (p_field->GetFlag(kZVObjectFlagTraversalOn) && !p_field->GetState(kZVObjectStateKeyFocused))
    {
        ZVCard *t_card = CardOf(p_field);
        if (t_card == nullptr || !t_card->SetKeyboardFocus(p_field) || !t_self.IsValid())
            return;
    }
    ZVPoint t_point = p_field->GetLastMouse();
    uint16_t t_modifiers = ZVEngineGetMouseState().modifiers;
    ZVFieldListPress(p_field, t_point.x, t_point.y, (t_modifiers & kZVModifierShift) != 0,
                     (t_modifiers & kZVModifierControl) != 0);
}

ZVCard *CardOf(ZVObject *p_control)
{
    ZVObject *t_owner = p_control->GetOwner();
    while (t_owner != nullptr && t_owner->GetType() != kZVChunkTypeCard)
        t_owner = t_owner->GetOwner();
    return ZVCardCast(t_owner);
}

// The press takes the focus, then selects at the point it was made; false when the field is gone or
// did not take the focus.
bool PressToSelect(ZVField *p_field, ZVFieldSelectUnit p_unit)
{
    ZVObjectHandle t_self = p_field->GetHandle();
    if (!p_field->GetState(kZVObjectStateKeyFocused))
    {
        // Taking the focus sends focusIn, whose handler may delete the field or move the focus on.
        ZVCard *t_card = CardOf(p_field);
        if (t_card == nullptr || !t_card->SetKeyboardFocus(p_field) || !t_self.IsValid() ||
            !p_field->GetState(kZVObjectStateKeyFocused))
            return t_self.IsValid();
    }
    ZVPoint t_point = p_field->GetLastMouse();
    bool t_shift = (ZVEngineGetMouseState().modifiers & kZVModifierShift) != 0;
    // A field with no text laid out still takes the caret, at its start.
    if (!ZVFieldSelectAtPoint(p_field, t_point.x, t_point.y, t_shift, p_unit))
        ZVFieldSetSelection(p_field, 0, 0);
    ZVFieldBeginSelecting(p_field, p_unit);
    return true;
}

// A plain press on the text of the selection this field owns may start a drag of that text.
bool PressIsOnSelection(ZVField *p_field)
{
    int32_t t_start = 0, t_end = 0;
    if (ZVFieldRolesGetSelectedField() != p_field || !ZVFieldGetSelectionRange(p_field, t_start, t_end) ||
        t_start >= t_end || (ZVEngineGetMouseState().modifiers & kZVModifierShift) != 0)
        return false;
    ZVPoint t_point = p_field->GetLastMouse();
    ZVFieldHit t_hit;
    if (!ZVFieldHitTest(p_field, t_point.x, t_point.y, false, false, t_hit))
        return false;
    int32_t t_index = t_hit.paragraph_start + t_hit.index;
    return t_index >= t_start && t_index < t_end;
}

void EndSelecting(ZVField *p_field)
{
    if (ZVFieldEndSelecting(p_field))
        p_field->Message(ZVNAME("selectionChanged"));
}

} // namespace

bool ZVField::MouseDown(uint32_t p_button)
{
    if (ZVControl::MouseDown(p_button))
        return true;
    if (ToolOf(this) != kToolBrowse)
        return false;
    // Inside a group too, the field itself is what was clicked.
    if (p_button >= 1 && p_button <= 3)
        ZVFieldRolesSetClickField(this);
    if (p_button == 1 && HilitesLines(this))
    {
        ZVObjectHandle t_self = GetHandle();
        PressToHilite(this);
        // The press is still the scripts': the list field hears mouseDown after its hilite changed.
        if (t_self.IsValid())
            MessageWithNumber(kZVNameMouseDown, 1);
        return true;
    }
    if (p_button != 1 || !SelectsText(this))
        return false;
    // The third click of a quick series selects the whole line.
    bool t_line = ZVEngineGetMouseState().triple_click;
    SetState(kZVFieldStateDragPending, false);
    if (!t_line && PressIsOnSelection(this))
    {
        // The field holds the press (its moves stay here) until the release or the drag.
        SetState(kZVFieldStateDragPending | kZVControlStatePressed, true);
        return true;
    }
    return PressToSelect(this, t_line ? ZVFieldSelectUnit::kLine : ZVFieldSelectUnit::kChar);
}

bool ZVField::MouseUp(uint32_t p_button)
{
    if (ZVControl::MouseUp(p_button))
        return true;
    bool t_below = false;
    if (p_button == 1 && ZVFieldListEndPress(this, t_below))
    {
        // A press below the lines hilited nothing: its release is not on the list.
        if (t_below)
        {
            MessageWithNumber(kZVNameMouseRelease, 1);
            return true;
        }
        ZVObjectHandle t_self = GetHandle();
        Message(ZVNAME("selectionChanged"));
        // A locked list field's release is still the scripts' mouseUp; an unlocked one's is not.
        if (t_self.IsValid() && GetFlag(kZVFieldFlagLockText))
            MessageWithNumber(kZVNameMouseUp, 1);
        return true;
    }
    // A press on the selection that started no drag places the caret where it was made.
    if (p_button == 1 && GetState(kZVFieldStateDragPending))
    {
        SetState(kZVFieldStateDragPending | kZVControlStatePressed, false);
        if (!PressToSelect(this, ZVFieldSelectUnit::kChar))
            return true;
    }
    if (p_button != 1 || !ZVFieldIsSelecting(this))
        return false;
    EndSelecting(this);
    return true;
}

bool ZVField::DoubleDown(uint32_t p_button)
{
    // With toggleHilites each click of a quick series toggles its line.
    if (p_button == 1 && HilitesLines(this) && GetFlag(kZVFieldFlagToggleHilites))
        return MouseDown(p_button);
    if (p_button != 1 || !SelectsText(this) || ZVFieldRolesGetSelectedField() != this)
        return ZVControl::DoubleDown(p_button);
    ZVFieldRolesSetClickField(this);
    return PressToSelect(this, ZVFieldSelectUnit::kWord);
}

bool ZVField::DoubleUp(uint32_t p_button)
{
    if (p_button == 1 && ZVFieldListIsPressing(this))
        return MouseUp(p_button);
    if (p_button != 1 || !ZVFieldIsSelecting(this))
        return ZVControl::DoubleUp(p_button);
    EndSelecting(this);
    return true;
}

bool ZVField::MouseMove(int32_t p_x, int32_t p_y)
{
    ZVObjectHandle t_self = GetHandle();
    bool t_inside = ZVControl::MouseMove(p_x, p_y);
    if (!t_self.IsValid())
        return false;
    // Under a passing drag the drop caret follows the pointer, and the keys choose the drop's action: within
    // the engine a move unless Control is held; from another program a copy unless Alt is held.
    if (GetState(kZVFieldStateDropCaret))
    {
        uint32_t t_modifiers = ZVEngineGetMouseState().modifiers;
        bool t_copy = g_dispatcher != nullptr && g_dispatcher->IsDragging()
                          ? (t_modifiers & kZVModifierControl) != 0
                          : (t_modifiers & kZVModifierOption) == 0;
        g_interface_settings.drag_action =
            !t_copy && (g_interface_settings.allowable_drag_actions & 1u) != 0 ? 1 : 2;
        return t_inside;
    }
    // While the button that started a selection is down, the selection follows the mouse.
    if (ZVFieldListIsPressing(this) && (ZVEngineGetMouseState().buttons_down & 1u) != 0)
    {
        ZVFieldListDrag(this, p_x, p_y);
        return true;
    }
    if (ZVFieldIsSelecting(this) && (ZVEngineGetMouseState().buttons_down & 1u) != 0)
    {
        ZVFieldDragSelection(this, p_x, p_y);
        return true;
    }
    return t_inside;
}

void ZVField::DragStart()
{
    if (GetState(kZVControlStateMoving | kZVControlStateResizing))
        return;
    bool t_pending = GetState(kZVFieldStateDragPending);
    if (!GetFlag(kZVFieldFlagLockText) && !t_pending)
        return;
    ZVObjectHandle t_self = GetHandle();
    ZVExecStatus t_status = Message(ZVNAME("dragStart"));
    if (!t_self.IsValid())
        return;
    if (g_dispatcher != nullptr)
        g_dispatcher->SetDragSource(this);
    int32_t t_start = 0, t_end = 0;
    if (t_status == kZVExecStatusNormal || !t_pending || !ZVFieldGetSelectionRange(this, t_start, t_end))
        return;
    // The selected text goes with its styles; the drag may move or copy it.
    g_interface_settings.allowable_drag_actions =
        g_zv_drag_board_services->put_field_range(this, t_start, t_end) ? 3 : 0;
}

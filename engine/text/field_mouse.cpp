// A field's own handling of the mouse: the click field, selecting text by pressing, dragging (past the
// view's edge the field scrolls along) and double and triple clicks, and the middle button's paste of the
// selected text.
#include "engine/text/field_mouse.h"

#include "engine/objects/clipboard_services.h"
#include "engine/text/field_composition.h"

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/modifier_keys.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/card.h"
#include "engine/stacks/field_roles.h"
#include "engine/objects/drag_board_services.h"
#include "engine/objects/interface_settings.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/name_constants.h"
#include "engine/text/field.h"
#include "engine/text/field_caret_blink.h"
#include "engine/text/field_caret_place.h"
#include "engine/text/field_hit_test.h"
#include "engine/text/field_list_selection.h"
#include "engine/text/field_selection.h"
#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_run.h"
#include "foundation/name.h"
#include "engine/stacks/stack.h"

namespace
{

constexpr uint32_t kToolBrowse = 1;
constexpr uint32_t kToolField = 8;
constexpr uint32_t kToolPointer = 16;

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

// The link a press went down on: its field, its paragraph (by number, in case a handler edits the text)
// and its range there. One at a time, as there is one pointer.
struct PressedLink
{
    ZVObjectHandle field;
    uint32_t paragraph_number = 0;
    int32_t start = 0;
    int32_t end = 0;
};
PressedLink s_pressed_link;

bool IsLink(const ZVBlock *p_run)
{
    ZVTextStyle t_style;
    return p_run != nullptr && p_run->GetTextStyle(t_style) && (t_style & kZVTextStyleLink) != 0;
}

// The link (all its adjacent runs of the same link text) of the character under the pointer.
ZVParagraph *LinkUnderPointer(ZVField *p_field, uint32_t &r_number, int32_t &r_start, int32_t &r_end)
{
    ZVPoint t_point = p_field->GetLastMouse();
    ZVFieldHit t_hit;
    if (!ZVFieldHitTest(p_field, t_point.x, t_point.y, false, false, t_hit) || t_hit.paragraph == nullptr ||
        t_hit.end <= t_hit.index)
        return nullptr;
    ZVBlock *t_run = t_hit.paragraph->RunAt(t_hit.index, false, false);
    if (!IsLink(t_run))
        return nullptr;
    r_start = t_run->GetStart();
    r_end = t_run->GetEnd();
    t_hit.paragraph->ExtendLinkBackward(t_run, r_start);
    t_hit.paragraph->ExtendLinkForward(t_run, r_end);
    r_number = t_hit.paragraph_number;
    return t_hit.paragraph;
}

void MarkLinkRuns(ZVField *p_field, ZVParagraph *p_paragraph, int32_t p_start, int32_t p_end, bool p_pressed,
                  bool p_visited)
{
    ZVBlock *t_head = p_paragraph->GetRuns();
    ZVBlock *t_run = t_head;
    do
    {
        if (t_run->GetEnd() > p_start && t_run->GetStart() < p_end)
        {
            t_run->SetLinkPressed(p_pressed);
            if (p_visited)
                t_run->SetVisited(true);
        }
        t_run = t_run->NextRun();
    } while (t_run != t_head);
    p_field->Redraw();
}

// The press goes down on a link: its runs show pressed until the release.
void PressLink(ZVField *p_field)
{
    s_pressed_link = PressedLink();
    uint32_t t_number = 0;
    int32_t t_start = 0, t_end = 0;
    ZVParagraph *t_paragraph = LinkUnderPointer(p_field, t_number, t_start, t_end);
    if (t_paragraph == nullptr)
        return;
    s_pressed_link.field.Set(p_field);
    s_pressed_link.paragraph_number = t_number;
    s_pressed_link.start = t_start;
    s_pressed_link.end = t_end;
    MarkLinkRuns(p_field, t_paragraph, t_start, t_end, true, false);
}

// A press let go off its link: the link's runs, where they still are, show unpressed again.
void UnpressLink(ZVField *p_field, const PressedLink &p_pressed)
{
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    ZVParagraph *t_paragraph = t_head;
    for (uint32_t i = 1; t_paragraph != nullptr && i < p_pressed.paragraph_number; i++)
    {
        t_paragraph = static_cast<ZVParagraph *>(t_paragraph->Next());
        if (t_paragraph == t_head)
            t_paragraph = nullptr;
    }
    if (t_paragraph != nullptr)
        MarkLinkRuns(p_field, t_paragraph, p_pressed.start, p_pressed.end, false, false);
}

// The release of a press on a link. Over the same link it is clicked: the runs become visited and
// "linkClicked" is sent with the link text (the text of the link itself when it has none); true when a
// handler took it, so that no mouseUp follows. Released elsewhere the link is only let go.
bool ReleaseLink(ZVField *p_field)
{
    if (s_pressed_link.field.Get() != p_field)
        return false;
    PressedLink t_pressed = s_pressed_link;
    s_pressed_link = PressedLink();
    uint32_t t_number = 0;
    int32_t t_start = 0, t_end = 0;
    ZVParagraph *t_paragraph = LinkUnderPointer(p_field, t_number, t_start, t_end);
    bool t_same = t_paragraph != nullptr && t_number == t_pressed.paragraph_number && t_start == t_pressed.start &&
                  t_end == t_pressed.end;
    if (!t_same)
    {
        UnpressLink(p_field, t_pressed);
        return false;
    }
    MarkLinkRuns(p_field, t_paragraph, t_start, t_end, false, true);
    ZVAutoRelease<ZVStringRef> t_text;
    ZVBlock *t_first = t_paragraph->RunAt(t_start, false, false);
    ZVStringRef t_link = t_first != nullptr ? t_first->GetLinkText() : nullptr;
    if (t_link != nullptr && !ZVStringIsEmpty(t_link))
        t_text.Reset(ZVValueRetain(t_link));
    else if (!ZVStringCopySubstring(t_paragraph->GetText(), ZVRange{uint32_t(t_start), uint32_t(t_end - t_start)},
                                    t_text.Out()))
        return false;
    return p_field->MessageWithValue(ZVNAME("linkClicked"), t_text.Get()) == kZVExecStatusNormal;
}

ZVCard *CardOf(ZVObject *p_control)
{
    ZVObject *t_owner = p_control->GetOwner();
    while (t_owner != nullptr && t_owner->GetType() != kZVChunkTypeCard)
        t_owner = t_owner->GetOwner();
    return ZVCardCast(t_owner);
}

void ScheduleAutoScroll(ZVField *p_field)
{
    if (g_engine.screen != nullptr)
        g_engine.screen->DelayMessage(p_field, kZVNameInternal2, g_engine.sync_rate);
}

// Whether a card point lies outside the part of the field that shows text.
bool OutsideView(ZVField *p_field, ZVPoint p_point)
{
    const ZVRectangle &t_rect = p_field->GetRect();
    int32_t t_border = p_field->GetBorderWidth();
    int32_t t_left = t_rect.x + t_border, t_right = t_left + ZVFieldGetViewWidth(p_field);
    int32_t t_top = t_rect.y + t_border, t_bottom = t_top + ZVFieldGetViewHeight(p_field);
    return p_point.x < t_left || p_point.x >= t_right || p_point.y < t_top || p_point.y >= t_bottom;
}

// The caret's line is brought into view, then (the line may be wider than the view when it does not
// wrap) its x: left of the text's left edge the text moves right, past the view's right edge left.
void FollowCaret(ZVField *p_field)
{
    ZVFieldCaretBlinkShow(p_field);
    ZVFieldScrollCaretIntoView(p_field);
    int32_t t_start = 0, t_end = 0, t_anchor = 0, t_caret = 0, t_x = 0, t_y = 0, t_height = 0;
    if (!ZVFieldGetSelection(p_field, t_start, t_end, t_anchor, t_caret) ||
        !ZVFieldGetPointOfIndex(p_field, t_caret, t_x, t_y, t_height))
        return;
    int32_t t_left = p_field->GetRect().x + p_field->GetBorderWidth();
    int32_t t_right = t_left + ZVFieldGetViewWidth(p_field);
    int32_t t_text_left = t_left + p_field->GetLeftMargin() - 2;
    if (t_x < t_text_left)
        p_field->HScroll(t_x - t_text_left, true);
    else if (t_x + 1 > t_right)
        p_field->HScroll(t_x + 1 - t_right, true);
}

// A middle press in an unlocked field under the browse tool is the paste's: the point is kept for the
// release.
bool PastesOnMiddleButton(ZVField *p_field)
{
    return p_field->IsOpen() && !p_field->GetFlag(kZVFieldFlagLockText) && ToolOf(p_field) == kToolBrowse;
}

ZVObjectHandle s_middle_field;
ZVPoint s_middle_point{};
// The field pressed with button 2 or 3: it keeps the mouse until the release, inside or not.
ZVObjectHandle s_other_press;

// The release of a middle press: the selected text goes in at the press point as if it were typed there,
// with the caret after it.
void PasteAtPress(ZVField *p_field)
{
    ZVPoint t_point = s_middle_point;
    s_middle_field.Release();
    // Another program's selection, when it holds the desktop's; else the engine's own.
    ZVStringRef t_text = nullptr;
    if (!g_zv_clipboard_services->copy_selection_text(t_text) &&
        (!ZVFieldCopyPrimarySelectionText(t_text) || t_text == nullptr))
        return;
    ZVAutoRelease<ZVStringRef> t_owned(t_text);
    if (ZVStringIsEmpty(t_text))
        return;
    if (!ZVFieldSelectAtPoint(p_field, t_point.x, t_point.y, false, ZVFieldSelectUnit::kChar))
        ZVFieldSetSelection(p_field, 0, 0);
    int32_t t_start = 0, t_end = 0;
    if (!ZVFieldGetSelectionRange(p_field, t_start, t_end) ||
        !p_field->ReplaceTextOfRange(0, t_start, t_end, t_text, false, 0))
        return;
    p_field->SetState(kZVFieldStateTextChanged, true);
    int32_t t_caret = t_start + int32_t(ZVStringGetLength(t_text));
    ZVFieldSetSelection(p_field, t_caret, t_caret);
    ZVFieldCaretBlinkShow(p_field);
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
    bool t_locked = p_field->GetFlag(kZVFieldFlagLockText);
    if (!ZVFieldSelectAtPoint(p_field, t_point.x, t_point.y, t_shift, p_unit))
    {
        // A field with no text laid out still takes the caret, at its start; a locked one selects nothing.
        if (t_locked)
            return true;
        ZVFieldSetSelection(p_field, 0, 0);
    }
    ZVFieldBeginSelecting(p_field, p_unit);
    // A locked field selects without a caret and without following the pointer past its edges.
    if (t_locked)
        return true;
    ZVFieldCaretBlinkShow(p_field);
    ScheduleAutoScroll(p_field);
    return true;
}

// Whether a press of button 1 under the browse tool selects text in a locked field: one that takes the
// focus (traversalOn) and hilites.
bool SelectsLockedText(ZVField *p_field)
{
    return p_field->IsOpen() && p_field->GetFlag(kZVFieldFlagLockText) && !p_field->IsListField() &&
           p_field->GetFlag(kZVObjectFlagTraversalOn) && !p_field->GetFlag(kZVFieldFlagNoAutoHilite);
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
    bool t_changed = ZVFieldEndSelecting(p_field);
    ZVFieldCheckCompositionSelection(p_field);
    if (t_changed)
        p_field->Message(ZVNAME("selectionChanged"));
}

} // namespace

bool ZVFieldCopyPrimarySelectionText(ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVField *t_owner = ZVFieldCast(ZVFieldRolesGetSelectedField());
    int32_t t_start = 0, t_end = 0;
    if (t_owner == nullptr || !ZVFieldGetSelectionRange(t_owner, t_start, t_end) || t_start == t_end)
        return true;
    return t_owner->IsListField() ? t_owner->CopySelectedText(r_text)
                                  : t_owner->ExportPlainText(0, t_start, t_end, r_text);
}

bool ZVField::MouseDown(uint32_t p_button)
{
    if (ZVControl::MouseDown(p_button))
        return true;
    uint32_t t_tool = ToolOf(this);
    if (p_button == 1 && (t_tool == kToolField || t_tool == kToolPointer))
    {
        // The field is edited as an object: its text selection goes.
        if (IsListField())
            SetHilitedLines(nullptr, 0);
        else
            Unselect(false, false);
        MouseDownWithTool(true);
        return true;
    }
    if (ToolOf(this) != kToolBrowse)
        return false;
    // Inside a group too, the field itself is what was clicked.
    if (p_button >= 1 && p_button <= 3)
        ZVFieldRolesSetClickField(this);
    if (p_button == 2 || p_button == 3)
        s_other_press.Set(this);
    if (p_button == 2 && PastesOnMiddleButton(this))
    {
        s_middle_field.Set(this);
        s_middle_point = GetLastMouse();
        return true;
    }
    // The other buttons' presses are the field's scripts'.
    if (p_button == 2 || p_button == 3)
    {
        MessageWithNumber(kZVNameMouseDown, p_button);
        return true;
    }
    if (p_button == 1 && HilitesLines(this))
    {
        ZVObjectHandle t_self = GetHandle();
        // A link of a locked list (or a Control-clicked one) is pressed as a locked field's is; its line is
        // still hilited, and the hilite ends with the press, so the line stays while the link is held.
        bool t_link = false;
        if (GetFlag(kZVFieldFlagLockText) || (ZVEngineGetMouseState().modifiers & kZVModifierControl) != 0)
        {
            PressLink(this);
            t_link = s_pressed_link.field.Get() == this;
        }
        PressToHilite(this);
        if (t_link && t_self.IsValid())
        {
            bool t_below = false;
            ZVFieldListEndPress(this, t_below);
            SetState(kZVControlStatePressed, true);
        }
        // The press is still the scripts': the list field hears mouseDown after its hilite changed.
        if (t_self.IsValid())
            MessageWithNumber(kZVNameMouseDown, 1);
        return true;
    }
    // A locked field's press is its scripts': the field holds it (its moves stay here, and a drag may
    // start from it) until the release.
    if (p_button == 1 && IsOpen() && GetFlag(kZVFieldFlagLockText) && !IsListField())
    {
        // With traversalOn the press takes the focus and starts a selection first (no caret); the
        // selection then follows the pointer until the release.
        if (SelectsLockedText(this))
        {
            ZVObjectHandle t_self = GetHandle();
            bool t_line = ZVEngineGetMouseState().triple_click;
            PressToSelect(this, t_line ? ZVFieldSelectUnit::kLine : ZVFieldSelectUnit::kChar);
            if (!t_self.IsValid())
                return true;
        }
        SetState(kZVControlStatePressed, true);
        ZVObjectHandle t_self = GetHandle();
        PressLink(this);
        if (t_self.IsValid())
            MessageWithNumber(kZVNameMouseDown, 1);
        return true;
    }
    if (p_button != 1 || !SelectsText(this))
        return false;
    // With Control an unlocked field's link is pressed as a locked field's is: the press and its release
    // are the scripts', and the text is not selected.
    if ((ZVEngineGetMouseState().modifiers & kZVModifierControl) != 0 && !IsListField())
    {
        ZVObjectHandle t_self = GetHandle();
        PressLink(this);
        if (t_self.IsValid() && s_pressed_link.field.Get() == this)
        {
            SetState(kZVControlStatePressed, true);
            MessageWithNumber(kZVNameMouseDown, 1);
            return true;
        }
    }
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
    if (p_button == 1 && (ToolOf(this) == kToolField || ToolOf(this) == kToolPointer))
    {
        // A field drawn out was pressed by its creation.
        SetState(kZVControlStatePressed, false);
        EndMouseDrag(true, false);
        return true;
    }
    if ((p_button == 2 || p_button == 3) && s_other_press.Get() == this)
        s_other_press.Release();
    if (p_button == 2 && s_middle_field.Get() == this)
    {
        if (PastesOnMiddleButton(this))
            PasteAtPress(this);
        s_middle_field.Release();
        return true;
    }
    bool t_locked_press = p_button == 1 && !IsListField() &&
                          (GetFlag(kZVFieldFlagLockText) || s_pressed_link.field.Get() == this);
    if (t_locked_press)
        SetState(kZVControlStatePressed, false);
    // A locked field's selection ends first; the release is still its scripts'.
    if (t_locked_press && ZVFieldIsSelecting(this))
    {
        ZVObjectHandle t_self = GetHandle();
        EndSelecting(this);
        if (!t_self.IsValid())
            return true;
    }
    if ((p_button == 2 || p_button == 3 || t_locked_press) && ToolOf(this) == kToolBrowse)
    {
        ZVPoint t_mouse = GetLastMouse();
        const ZVRectangle &t_rect = GetRect();
        bool t_inside = t_mouse.x >= t_rect.x && t_mouse.y >= t_rect.y && t_mouse.x < t_rect.x + t_rect.width &&
                        t_mouse.y < t_rect.y + t_rect.height;
        ZVObjectHandle t_self = GetHandle();
        if (t_locked_press && t_inside && ReleaseLink(this))
            return true;
        if (!t_self.IsValid())
            return true;
        MessageWithNumber(t_inside ? kZVNameMouseUp : kZVNameMouseRelease, p_button);
        return true;
    }
    // The release of a list's link: linkClicked over the same link, and mouseUp unless a handler took it.
    if (p_button == 1 && IsListField() && s_pressed_link.field.Get() == this)
    {
        SetState(kZVControlStatePressed, false);
        ZVPoint t_mouse = GetLastMouse();
        bool t_inside = ZVU_point_in_rect(GetRect(), t_mouse.x, t_mouse.y);
        ZVObjectHandle t_self = GetHandle();
        if (ReleaseLink(this) || !t_self.IsValid())
            return true;
        MessageWithNumber(t_inside ? kZVNameMouseUp : kZVNameMouseRelease, 1);
        return true;
    }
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

// The mouse went up elsewhere (outside the window, or taken from the field by a drag): a selection being
// made ends where it stands, with no selectionChanged; a drag of the selection that is pending stays for
// the drag to take; then the control's handling sends mouseRelease.
void ZVField::MouseRelease(uint32_t p_button)
{
    if (s_pressed_link.field.Get() == this)
    {
        PressedLink t_pressed = s_pressed_link;
        s_pressed_link = PressedLink();
        UnpressLink(this, t_pressed);
    }
    ZVFieldEndSelecting(this);
    SetState(kZVFieldStateCursorSwitched | kZVControlStateHScrollPress | kZVControlStateVScrollPress, false);
    ZVControl::MouseRelease(p_button);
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
        ZVFieldDropCaretFollow(this);
        return t_inside;
    }
    // While the button that started a selection is down, the selection follows the mouse.
    if (ZVFieldListIsPressing(this) && (ZVEngineGetMouseState().buttons_down & 1u) != 0)
    {
        ZVFieldListDrag(this, p_x, p_y);
        return true;
    }
    if (s_other_press.Get() == this && (ZVEngineGetMouseState().buttons_down & 6u) != 0)
        return true;
    if (ZVFieldIsSelecting(this) && (ZVEngineGetMouseState().buttons_down & 1u) != 0)
    {
        ZVFieldDragSelection(this, p_x, p_y);
        FollowCaret(this);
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
    // A locked field's handler that filled the board starts a drag, which takes the pointer from the
    // selection being made.
    if (!t_pending && ZVFieldIsSelecting(this) && !g_zv_drag_board_services->is_empty())
        ZVFieldEndSelecting(this);
    if (g_dispatcher != nullptr)
        g_dispatcher->SetDragSource(this);
    int32_t t_start = 0, t_end = 0;
    if (t_status == kZVExecStatusNormal || !t_pending || !ZVFieldGetSelectionRange(this, t_start, t_end))
        return;
    // The selected text goes with its styles; the drag may move or copy it.
    g_interface_settings.allowable_drag_actions =
        g_zv_drag_board_services->put_field_range(this, t_start, t_end) ? 3 : 0;
}

void ZVFieldAutoScrollStep(ZVField *p_field)
{
    // The steps end with the selection being made, or when the button went up unseen.
    if (!p_field->IsOpen() || !ZVFieldIsSelecting(p_field) || (ZVEngineGetMouseState().buttons_down & 1u) == 0)
        return;
    ZVPoint t_mouse = p_field->GetLastMouse();
    if (OutsideView(p_field, t_mouse))
    {
        ZVFieldDragSelection(p_field, t_mouse.x, t_mouse.y);
        FollowCaret(p_field);
    }
    ScheduleAutoScroll(p_field);
}

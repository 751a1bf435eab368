// The engine's side of a drag and drop: starting a drag from the pressed control, following the pointer
// over the stacks, and the drop's work when text goes from one field to another or within one.
#include "engine/objects/drag_board_services.h"
#include "engine/objects/interface_settings.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/text/field.h"
#include "engine/text/field_clipboard.h"
#include "engine/text/field_hit_test.h"
#include "engine/text/field_selection.h"
#include "engine/text/field_undo.h"
#include "engine/text/paragraph.h"
#include "foundation/string.h"

namespace
{

constexpr uint32_t kActionMove = 1;

bool Handled(ZVExecStatus p_status)
{
    return p_status == kZVExecStatusNormal;
}


// The field takes the focus and the selection once dropped text is in.
bool FocusDropField(ZVField *p_field)
{
    ZVObjectHandle t_field = p_field->GetHandle();
    ZVObject *t_card = p_field->GetOwner();
    while (t_card != nullptr && t_card->GetType() != kZVChunkTypeCard)
        t_card = t_card->GetOwner();
    ZVCard *t_as_card = ZVCardCast(t_card);
    // Taking the focus sends focusIn, whose handler may delete the field.
    if (t_as_card == nullptr || !t_as_card->SetKeyboardFocus(p_field))
        ZVFieldRolesSetSelectedField(p_field);
    return t_field.IsValid();
}

// Puts paragraphs (taken) at an index of the field, styles kept, and selects them there.
bool InsertAndSelect(ZVField *p_field, int32_t p_index, ZVParagraph *p_ring)
{
    if (p_ring == nullptr)
        return false;
    int32_t t_length = ZVField::GetTextLength(p_ring) - 1;
    if (!p_field->SetParagraphsOfRange(p_ring, 0, p_index, p_index, false) || !FocusDropField(p_field))
        return false;
    ZVFieldSetSelection(p_field, p_index, p_index + t_length);
    p_field->TextChanged();
    return true;
}

// The drag board's text as paragraphs of the field: styled when the board holds a styled form.
ZVParagraph *DragBoardParagraphs(ZVField *p_field)
{
    ZVAutoRelease<ZVDataRef> t_pickle;
    if (g_zv_drag_board_services->copy_styled(t_pickle.Out()))
        if (ZVParagraph *t_ring = ZVFieldParagraphsOfPickle(p_field, t_pickle.Get()))
            return t_ring;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!g_zv_drag_board_services->copy_text(t_text.Out()))
        return nullptr;
    return p_field->ImportText(t_text.Get());
}

// The image of an id as the object sees it: in its parent script's stack first, then in its own.
ZVObject *ResolveImageById(ZVObject *p_object, uint32_t p_id)
{
    if (p_id == 0 || p_object == nullptr)
        return nullptr;
    if (ZVObject *t_parent = p_object->GetParentScriptObject())
        if (ZVStack *t_stack = ZVStackFromObject(t_parent->GetStack().Get()))
            if (ZVObject *t_image = ZVStackFindObjectById(t_stack, kZVChunkTypeImage, p_id))
                return t_image;
    ZVStack *t_stack = ZVStackFromObject(p_object->GetStack().Get());
    return t_stack != nullptr ? ZVStackFindObjectById(t_stack, kZVChunkTypeImage, p_id) : nullptr;
}

void EndFieldDrag(ZVObject *p_object)
{
    if (ZVField *t_field = ZVFieldCast(p_object))
    {
        // A drop caret still shown is taken away.
        if (t_field->GetState(kZVFieldStateDropCaret))
            t_field->Redraw();
        t_field->SetState(kZVFieldStateDropCaret | kZVFieldStateDragPending, false);
    }
}

} // namespace

bool ZVDispatcher::OnDragStart(ZVStack *p_stack)
{
    if (m_dragging || p_stack == nullptr)
        return false;
    m_drag_source.Release();
    ZVObjectHandle t_stack_handle = p_stack->GetHandle();
    // The pressed control (or the card) decides whether a drag starts and what the drag board carries.
    p_stack->DragStart();
    ZVObject *t_source = m_drag_source.Get();
    if (t_source == nullptr || g_zv_drag_board_services->is_empty())
    {
        g_zv_drag_board_services->clear();
        m_drag_source.Release();
        return false;
    }
    m_dragging = true;
    m_drag_origin.Set(t_source);
    m_drag_image.Set(ResolveImageById(t_source, g_interface_settings.drag_image));
    m_drop_target.Release();
    m_drop_field.Release();
    m_drop_index = 0;
    m_drop_taken = false;
    m_has_drag_point = false;
    // The press that began the drag ends here: the pointer now belongs to the drag.
    ZVObjectHandle t_source_handle = t_source->GetHandle();
    if (ZVChunkTypeIsControl(t_source->GetType()))
    {
        t_source->MouseRelease(0);
        ZVObject *t_card = t_source->GetOwner();
        while (t_card != nullptr && t_card->GetType() != kZVChunkTypeCard)
            t_card = t_card->GetOwner();
        if (ZVCard *t_as_card = ZVCardCast(t_card))
            t_as_card->ForgetPressedControl();
    }
    ZVStack *t_source_stack =
        t_source_handle.IsValid() ? ZVStackFromObject(t_source->GetStack().Get()) : p_stack;
    if (t_source_stack != nullptr && t_stack_handle.IsValid())
    {
        t_source_stack->ResetCursor(true);
        t_source_stack->MouseRelease(0);
    }
    return true;
}

void ZVDispatcher::EndDragAsSource(uint32_t p_action)
{
    if (!m_dragging)
        return;
    g_interface_settings.drag_action = p_action;
    EndDrag(true);
    g_zv_drag_board_services->clear();
    m_drag_origin.Release();
    m_drag_image.Release();
    m_drop_target.Release();
    m_drop_field.Release();
    m_drop_index = 0;
    m_drag_source.Release();
    m_dragging = false;
}

void ZVDispatcher::OnDragEnter(ZVStack *p_stack)
{
    m_drag_over = true;
    ZVStack *t_previous = ZVStackFromObject(m_drop_stack.Get());
    if (t_previous != nullptr && t_previous != p_stack)
        t_previous->MouseRelease(0);
    m_drop_stack.Set(p_stack);
    m_has_drag_point = false;
}

uint32_t ZVDispatcher::OnDragMove(ZVStack *p_stack, int32_t p_x, int32_t p_y)
{
    uint32_t t_modifiers = ZVEngineGetMouseState().modifiers;
    ZVPoint t_point = {int16_t(p_x), int16_t(p_y)};
    if (p_stack != nullptr && (!m_has_drag_point || t_point.x != m_drag_point.x || t_point.y != m_drag_point.y ||
                               t_modifiers != m_drag_modifiers))
    {
        m_has_drag_point = true;
        m_drag_point = t_point;
        m_drag_modifiers = t_modifiers;
        p_stack->MouseMove(p_x, p_y);
    }
    return g_interface_settings.drag_action;
}

void ZVDispatcher::OnDragLeave(ZVStack *p_stack)
{
    if (p_stack != nullptr && m_drop_stack.Get() == p_stack)
    {
        p_stack->MouseRelease(0);
        m_drop_target.Release();
    }
    m_drag_over = false;
}

uint32_t ZVDispatcher::OnDrop(ZVStack *p_stack)
{
    uint32_t t_action = g_interface_settings.drag_action;
    if (t_action != 0)
        EndDrag(false);
    m_drop_stack.Set(p_stack);
    g_zv_drag_board_services->clear();
    m_drag_over = false;
    return t_action;
}

void ZVDispatcher::EndDrag(bool p_source)
{
    ZVObjectHandle t_origin = m_drag_origin;
    uint32_t t_action = g_interface_settings.drag_action;
    if (p_source)
    {
        // A drop that took the drag with an action did the source's part too.
        if (!t_origin.IsValid() || m_drop_taken)
            return;
        t_origin.Get()->Message(kZVNameDragEnd);
        EndFieldDrag(t_origin.Get());
        return;
    }
    m_drop_taken = true;
    m_drop_field.Release();
    m_drop_index = 0;
    ZVObjectHandle t_target = m_drop_target;
    if (!t_target.IsValid())
    {
        // A handler that chose an action over no control makes the card the drop's destination.
        ZVStack *t_stack = ZVStackFromObject(m_drop_stack.Get());
        t_target.Set(t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr);
        if (!t_target.IsValid())
            return;
        m_drop_target = t_target;
    }
    ZVField *t_target_field = ZVFieldCast(t_target.Get());
    if (t_target_field != nullptr && t_target_field->GetState(kZVFieldStateDropCaret))
    {
        m_drop_field.Set(t_target_field);
        m_drop_index = ZVFieldIndexUnderPointer(t_target_field);
    }
    ZVField *t_origin_field = ZVFieldCast(t_origin.Get());
    // The dragged range is the origin's selection as the drop begins.
    int32_t t_start = 0, t_end = 0;
    bool t_has_range = t_origin_field != nullptr && t_origin_field->GetState(kZVFieldStateDragPending) &&
                       ZVFieldGetSelectionRange(t_origin_field, t_start, t_end) && t_start < t_end;
    if (t_origin.Get() != t_target.Get() || t_origin_field == nullptr)
    {
        ZVExecStatus t_status = t_target.Get()->Message(kZVNameDragDrop);
        ZVField *t_drop_field = ZVFieldCast(m_drop_field.Get());
        if (!Handled(t_status) && t_drop_field != nullptr)
        {
            InsertAndSelect(t_drop_field, m_drop_index, DragBoardParagraphs(t_drop_field));
        }
        EndFieldDrag(t_target.Get());
        if (!t_origin.IsValid())
            return;
        t_status = t_origin.Get()->Message(kZVNameDragEnd);
        if (!Handled(t_status) && t_action == kActionMove && t_has_range && t_origin.IsValid())
        {
            t_origin_field->ReplaceTextOfRange(0, t_start, t_end, kZVEmptyString, false, 0);
            t_origin_field->TextChanged();
        }
        if (t_origin.IsValid())
            EndFieldDrag(t_origin.Get());
        return;
    }
    // Within one field: a drop outside the dragged text moves or copies it there.
    ZVField *t_field = t_origin_field;
    if (m_drop_field.Get() == t_field && t_has_range && (m_drop_index < t_start || m_drop_index > t_end))
    {
        ZVExecStatus t_status = t_field->Message(kZVNameDragDrop);
        if (!Handled(t_status) && t_origin.IsValid())
        {
            ZVParagraph *t_ring = nullptr;
            if (ZVFieldCopyParagraphRange(t_field, t_start, t_end, t_ring) && t_ring != nullptr)
            {
                int32_t t_index = m_drop_index;
                bool t_move = t_action == kActionMove;
                if (t_move)
                {
                    t_field->ReplaceTextOfRange(0, t_start, t_end, kZVEmptyString, false, 0);
                    if (t_index > t_end)
                        t_index -= t_end - t_start;
                }
                m_drop_index = t_index;
                ZVObjectHandle t_dropped = t_field->GetHandle();
                // Recorded once the text is in: putting paragraphs in empties the undo list.
                if (InsertAndSelect(t_field, t_index, t_ring) && t_dropped.IsValid())
                {
                    if (t_move)
                        ZVFieldRecordMove(t_field, t_index, t_start, t_end - t_start);
                    else
                        ZVFieldRecordReplaced(t_field, t_index, t_end - t_start, nullptr);
                }
            }
        }
        if (t_origin.IsValid())
            EndFieldDrag(t_field);
        return;
    }
    // Dropped back onto the dragged text (or where no text lies): the field only hears of it.
    t_field->Message(kZVNameDragDrop);
    if (t_origin.IsValid())
        t_field->Message(kZVNameDragEnd);
    if (t_origin.IsValid())
    {
        EndFieldDrag(t_field);
        if (ZVStack *t_stack = ZVStackFromObject(t_field->GetStack().Get()))
            t_stack->ResetCursor(true);
    }
}

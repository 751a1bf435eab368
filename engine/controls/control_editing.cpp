// What every control does under the pointer and object tools: the eight selection handles as grips,
// selecting by a press, moving the selection, resizing by a handle, drawing a new control out, and
// following the pointer after a grab.
#include "engine/controls/control.h"

#include <cmath>

#include "engine/controls/control_drawing.h"
#include "engine/controls/group.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/undo_list.h"
#include "engine/runtime/event_queue.h"
#include "engine/script/message_path.h"
#include "engine/stacks/card.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"

namespace
{

// The property numbers a drag reports to the property listener.
constexpr uint32_t kPropertyLocation = 259;
constexpr uint32_t kPropertyRectangle = 264;

constexpr uint32_t kDragStates = kZVControlStateMoving | kZVControlStateResizing | kZVControlStateCreating;

// The card the control lies on, through its groups; null while it is on none.
ZVCard *CardOf(ZVObject *p_control)
{
    ZVObject *t_owner = p_control->GetOwner();
    while (t_owner != nullptr && t_owner->GetType() != kZVChunkTypeCard)
        t_owner = t_owner->GetOwner();
    return ZVCardCast(t_owner);
}

int16_t Snapped(int32_t p_value)
{
    int16_t t_value = int16_t(p_value < -32768 ? -32768 : p_value > 32767 ? 32767 : p_value);
    ZVU_snap_to_grid(t_value);
    return t_value;
}

// One axis of a resize: the low edge (left or top) or the high edge follows the pointer less its grab
// offset, on the grid; the other edge stays, and the size never drops below 0.
void ResizeAxis(bool p_low, bool p_high, int32_t p_pointer, int32_t p_grab, int32_t &x_origin, int32_t &x_size)
{
    if (p_low)
    {
        int32_t t_far = x_origin + x_size;
        int32_t t_near = Snapped(p_pointer - p_grab);
        x_origin = t_near < t_far ? t_near : t_far;
        x_size = t_far - x_origin;
    }
    else if (p_high)
    {
        int32_t t_far = Snapped(p_pointer + p_grab);
        x_size = t_far < x_origin ? 0 : t_far - x_origin;
    }
}

uint16_t Extent(int32_t p_value)
{
    return uint16_t(p_value < 0 ? 0 : p_value > 65535 ? 65535 : p_value);
}

// Whether the copy of the dragged selection is made: Option alone under the Macintosh look, Control alone
// elsewhere.
bool DuplicateKeysAreDown(uint32_t p_modifiers)
{
    bool t_shift = (p_modifiers & kZVModifierShift) != 0;
    bool t_control = (p_modifiers & kZVModifierControl) != 0;
    bool t_option = (p_modifiers & kZVModifierOption) != 0;
    if (g_engine.look_and_feel == kZVLookAndFeelMacintosh)
        return t_option && !t_shift && !t_control;
    return t_control && !t_shift && !t_option;
}

// The control's place with its handles, which stand half their size outside it, is drawn again.
void RedrawWithHandles(ZVControl *p_control)
{
    if (!p_control->IsOpen())
        return;
    ZVObjectHandle t_stack = p_control->GetStack();
    if (t_stack.IsValid())
        ZVStackDirtyRect(t_stack.Get(),
                         ZVU_reduce_rect(p_control->GetRect(), -(g_engine.selection_handle_size / 2 + 1)));
}

} // namespace

void ZVControl::Select()
{
    SetState(kZVControlStateSelected, true);
    KeyUnfocus();
    RedrawWithHandles(this);
}

void ZVControl::Deselect()
{
    if (!GetState(kZVControlStateSelected))
        return;
    RedrawWithHandles(this);
    SetState(kZVControlStateSelected | kZVControlStateMoving | kZVControlStateResizing, false);
}

uint32_t ZVControl::HitResizeHandle(int32_t p_x, int32_t p_y)
{
    if (GetFlag(kZVObjectFlagLockLocation))
        return 0;
    ZVRectangle t_handles[8];
    ZVControlComputeHandleRects(m_rect, g_engine.selection_handle_size, t_handles);
    for (int32_t i = 7; i >= 0; i--)
    {
        const ZVRectangle &t_handle = t_handles[i];
        // A handle is grown by one pixel on every side for hitting.
        if (p_x < t_handle.x - 1 || p_y < t_handle.y - 1 || p_x >= t_handle.x + t_handle.width + 1 ||
            p_y >= t_handle.y + t_handle.height + 1)
            continue;
        uint32_t t_edges = 0;
        if (i <= 2)
        {
            t_edges |= kZVControlStateResizeTop;
            m_grab_dy = int16_t(p_y - m_rect.y);
        }
        else if (i >= 5)
        {
            t_edges |= kZVControlStateResizeBottom;
            m_grab_dy = int16_t(m_rect.y + m_rect.height - p_y);
        }
        if (i == 0 || i == 3 || i == 5)
        {
            t_edges |= kZVControlStateResizeLeft;
            m_grab_dx = int16_t(p_x - m_rect.x);
        }
        else if (i == 2 || i == 4 || i == 7)
        {
            t_edges |= kZVControlStateResizeRight;
            m_grab_dx = int16_t(m_rect.x + m_rect.width - p_x);
        }
        return t_edges;
    }
    return 0;
}

bool ZVControl::HandleIsUnder(int32_t p_x, int32_t p_y) const
{
    if (GetFlag(kZVObjectFlagLockLocation))
        return false;
    ZVRectangle t_handles[8];
    ZVControlComputeHandleRects(m_rect, g_engine.selection_handle_size, t_handles);
    for (const ZVRectangle &t_handle : t_handles)
        if (p_x >= t_handle.x - 1 && p_y >= t_handle.y - 1 && p_x < t_handle.x + t_handle.width + 1 &&
            p_y < t_handle.y + t_handle.height + 1)
            return true;
    return false;
}

ZVExecStatus ZVControl::MouseDownWithTool(bool p_allow_move)
{
    ZVObjectHandle t_self = GetHandle();
    ZVExecStatus t_status = MessageWithNumber(kZVNameMouseDown, 1);
    if (!t_self.IsValid())
        return t_status;
    // A handler that exits to top does not keep the tool from editing the control.
    if (t_status == kZVExecStatusNormal && !ZVEngineGetExitToTop())
        return t_status;
    ZVEngineSetExitToTop(false);

    if (ZVCard *t_card = CardOf(this))
        t_card->UnfocusKeyboard();
    KeyUnfocus();
    if (!t_self.IsValid())
        return t_status;

    SetState(HitResizeHandle(m_last_mouse.x, m_last_mouse.y), true);
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    bool t_shift = (t_mouse.modifiers & kZVModifierShift) != 0;
    bool t_edges = GetState(kZVControlStateResizing);
    if (GetState(kZVControlStateSelected))
    {
        if (t_shift && !t_edges)
        {
            g_selected_list.Remove(this, true);
            return t_status;
        }
        g_selected_list.MoveToFront(this);
    }
    else if (t_shift)
        g_selected_list.Add(this, true);
    else
        g_selected_list.Replace(this);
    if (!t_self.IsValid())
        return t_status;

    if (t_mouse.buttons_down == 0)
    {
        SetState(kDragStates, false);
        return t_status;
    }
    if (!p_allow_move)
        return t_status;
    if (t_edges)
    {
        // The resize is undone as one change of the rectangle.
        ZVUndoRecord *t_record = nullptr;
        if (ZVUndoRecordCreate(kZVUndoKindRectChanged, 0, 0, t_record))
        {
            t_record->rect = m_rect;
            g_undo_list.FreeAll();
            // The new step is announced to the scripts ("undoChanged"), which may delete the control.
            g_undo_list.SaveUndo(this, t_record);
            if (!t_self.IsValid())
                return t_status;
        }
        m_aspect = double(m_rect.height) / (m_rect.width == 0 ? 1.0 : double(m_rect.width));
    }
    else
    {
        SetState(kZVControlStateMoving, true);
        g_selected_list.SetDragStart(m_last_mouse.x, m_last_mouse.y, DuplicateKeysAreDown(t_mouse.modifiers));
    }
    return t_status;
}

void ZVControl::ResizeTo(int32_t p_x, int32_t p_y)
{
    const int32_t x0 = m_rect.x, y0 = m_rect.y, w0 = m_rect.width, h0 = m_rect.height;
    int32_t t_x = x0, t_y = y0, t_w = w0, t_h = h0;
    ResizeAxis(GetState(kZVControlStateResizeLeft), GetState(kZVControlStateResizeRight), p_x, m_grab_dx, t_x, t_w);
    ResizeAxis(GetState(kZVControlStateResizeTop), GetState(kZVControlStateResizeBottom), p_y, m_grab_dy, t_y, t_h);

    uint32_t t_modifiers = ZVEngineGetMouseState().modifiers;
    if ((t_modifiers & kZVModifierShift) != 0)
    {
        double t_ratio = double(t_h) / (t_w == 0 ? 1.0 : double(t_w));
        // A control that started flat keeps no width to derive: it stays flat.
        if (t_ratio > m_aspect || m_aspect <= 0.0)
        {
            int32_t t_new = int32_t(std::trunc(t_w * m_aspect));
            if (GetState(kZVControlStateResizeTop))
                t_y += t_h - t_new;
            t_h = t_new;
        }
        else
        {
            int32_t t_new = int32_t(std::trunc(t_h / m_aspect));
            if (GetState(kZVControlStateResizeLeft))
                t_x += t_w - t_new;
            t_w = t_new;
        }
    }
    else if ((t_modifiers & kZVModifierOption) != 0)
    {
        if (t_h > t_w)
        {
            if (GetState(kZVControlStateResizeTop))
                t_y += t_h - t_w;
            t_h = t_w;
        }
        else
        {
            if (GetState(kZVControlStateResizeLeft))
                t_x += t_w - t_h;
            t_w = t_h;
        }
    }

    m_last_mouse = ZVPoint{int16_t(p_x), int16_t(p_y)};

    // Crossing the opposite side turns the control over and the drag goes on from the other edge.
    if (p_x < t_x && GetState(kZVControlStateResizeRight))
    {
        SetState(kZVControlStateResizeRight, false);
        SetState(kZVControlStateResizeLeft, true);
        FlipHorizontal();
    }
    else if (p_x > t_x + t_w && GetState(kZVControlStateResizeLeft))
    {
        SetState(kZVControlStateResizeLeft, false);
        SetState(kZVControlStateResizeRight, true);
        FlipHorizontal();
    }
    if (p_y < t_y && GetState(kZVControlStateResizeBottom))
    {
        SetState(kZVControlStateResizeBottom, false);
        SetState(kZVControlStateResizeTop, true);
        FlipVertical();
    }
    else if (p_y > t_y + t_h && GetState(kZVControlStateResizeTop))
    {
        SetState(kZVControlStateResizeTop, false);
        SetState(kZVControlStateResizeBottom, true);
        FlipVertical();
    }

    if (g_engine.centered)
    {
        // The side that did not move goes out (or in) by as much as the dragged one.
        if (t_x == x0)
            t_x += w0 - t_w;
        t_w += x0 - t_x;
        if (t_y == y0)
            t_y += h0 - t_h;
        t_h += y0 - t_y;
    }

    ZVRectangle t_new{int16_t(t_x), int16_t(t_y), Extent(t_w), Extent(t_h)};
    SetRectAndRedraw(t_new, true);
    ZVObjectNotifyOwningGroup(this);
}

ZVExecStatus ZVControl::EndMouseDrag(bool p_send_message, bool p_released_outside)
{
    uint32_t t_old = m_state;
    SetState(kDragStates, false);
    ZVObjectHandle t_self = GetHandle();
    if ((t_old & kZVControlStateMoving) == 0)
    {
        if ((t_old & kZVControlStateCreating) != 0)
            SendNewMessage();
        else if ((t_old & kZVControlStateResizing) != 0)
            Message(kZVNameResizeControl);
    }
    else if (g_selected_list.EndDrag() && t_self.IsValid())
        Message(kZVNameMoveControl);
    if (!t_self.IsValid())
        return kZVExecStatusNormal;
    Redraw();
    ZVExecStatus t_status = kZVExecStatusNotHandled;
    if (p_send_message)
        t_status = MessageWithNumber(p_released_outside ? kZVNameMouseRelease : kZVNameMouseUp, 1);
    // The release of a resize is the tool's, whatever its message did.
    if ((t_old & kZVControlStateResizing) != 0)
        return kZVExecStatusNotHandled;
    return t_status;
}

void ZVControl::StartCreate(int32_t p_x, int32_t p_y)
{
    int16_t t_x = Snapped(p_x), t_y = Snapped(p_y);
    const uint16_t t_unit = kZVControlDefaultUnit;
    m_rect = ZVRectangle{t_x, t_y, t_unit, t_unit};
    m_last_mouse = ZVPoint{int16_t(t_x + t_unit - 1), int16_t(t_y + t_unit - 1)};
    SetState(kZVControlStateCreating | kZVControlStatePressed, true);
    ZVObjectHandle t_self = GetHandle();
    MouseDownWithTool(false);
    if (t_self.IsValid())
        MouseMove(t_x, t_y);
}

void ZVControl::Grab()
{
    if (!GetState(kZVControlStatePressed))
        return;
    SetState(kZVControlStateGrabbed, true);
    m_grab_dx = int16_t(m_last_mouse.x - m_rect.x);
    m_grab_dy = int16_t(m_last_mouse.y - m_rect.y);
}

bool ZVControl::EditingMouseMove(int32_t p_x, int32_t p_y)
{
    if (GetState(kZVControlStateGrabbed))
    {
        m_last_mouse = ZVPoint{int16_t(p_x), int16_t(p_y)};
        int32_t t_left = p_x - m_grab_dx, t_top = p_y - m_grab_dy;
        if (t_left != m_rect.x || t_top != m_rect.y)
        {
            ZVRectangle t_rect = m_rect;
            t_rect.x = int16_t(t_left);
            t_rect.y = int16_t(t_top);
            SetRectAndRedraw(t_rect, false);
        }
    }
    else if (GetState(kZVControlStateMoving))
    {
        m_last_mouse = ZVPoint{int16_t(p_x), int16_t(p_y)};
        ZVObjectHandle t_self = GetHandle();
        g_selected_list.DragTo(int16_t(p_x), int16_t(p_y));
        if (!t_self.IsValid())
            return true;
        // A copying drag made copies and goes on with them: the copy of this control holds the press.
        if (!GetState(kZVControlStateMoving))
        {
            ZVObjectHandle t_copy = g_selected_list.First();
            ZVCard *t_card = t_copy.IsValid() ? CardOf(t_copy.Get()) : nullptr;
            if (t_card != nullptr && t_copy.Get()->GetState(kZVControlStateMoving))
                t_card->HandPressTo(t_copy.Get());
        }
        SignalPropertyChanged(kPropertyLocation);
    }
    else if (GetState(kZVControlStateResizing))
    {
        ResizeTo(p_x, p_y);
        SignalPropertyChanged(kPropertyRectangle);
    }
    else
        return false;
    MessageWithTwoNumbers(kZVNameMouseMove, p_x, p_y);
    return true;
}

// The gradient and point edit tools.
#include "engine/controls/graphic_edit_tool.h"

#include "engine/controls/graphic.h"
#include "engine/drawing/context.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/input_services.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/engine_services.h"
#include "engine/stacks/name_constants.h"

namespace
{
// Tests x alone, so an entry such as (-32768, 40) is a break whatever its y holds.
bool IsBreak(const ZVPoint &p_point)
{
    return p_point.x == -32768;
}

// Hits are tested on the same square the handle is drawn in. The drawn shape is a disc, so a press
// in a corner of the square, just outside the disc, still counts.
bool OnHandle(ZVPoint p_point, int32_t p_x, int32_t p_y)
{
    return ZVU_point_in_rect(ZVGraphicEditToolHandleRect(p_point), p_x, p_y);
}
} // namespace

// Centres a square of the global handle size on the point. With size 7 the shift gives 3, so a
// point at (100, 50) yields x 97, y 47. An even size cannot be centred exactly and reaches one
// pixel further to the left and top.
ZVRectangle ZVGraphicEditToolHandleRect(ZVPoint p_point)
{
    uint16_t t_size = g_engine.selection_handle_size;
    return ZVRectangle{int16_t(p_point.x - (t_size >> 1)), int16_t(p_point.y - (t_size >> 1)), t_size, t_size};
}

// ---- Gradient tool.

ZVGradientEditTool::ZVGradientEditTool(ZVGraphic *p_graphic, ZVGradientFill *p_gradient, uint32_t p_kind)
    : m_kind(p_kind), m_graphic(p_graphic), m_gradient(p_gradient)
{
}

// Maps a handle number to the gradient's own point, so writing through the pointer changes the
// gradient. Any other number, including the -1 of "no handle", gives null, so callers must rule
// that out before dereferencing.
ZVPoint *ZVGradientEditTool::HandlePoint(int32_t p_handle)
{
    switch (p_handle)
    {
    case 0:
        return &m_gradient->from;
    case 1:
        return &m_gradient->to;
    case 2:
        return &m_gradient->via;
    default:
        return nullptr;
    }
}

int32_t ZVGradientEditTool::HitTestHandle(int32_t p_x, int32_t p_y)
{
    if (m_gradient == nullptr)
        return -1;
    // Runs from 2 down to 0, so where handles overlap via wins over to, and to over from.
    for (int32_t t_handle = 2; t_handle >= 0; t_handle--)
        if (OnHandle(*HandlePoint(t_handle), p_x, p_y))
            return t_handle;
    return -1;
}

ZVRectangle ZVGradientEditTool::GetHandlesRect()
{
    if (m_gradient == nullptr)
        return ZVRectangle{0, 0, 0, 0};
    ZVRectangle t_rect = ZVGraphicEditToolHandleRect(m_gradient->from);
    t_rect = ZVU_union_rect(t_rect, ZVGraphicEditToolHandleRect(m_gradient->to));
    return ZVU_union_rect(t_rect, ZVGraphicEditToolHandleRect(m_gradient->via));
}

bool ZVGradientEditTool::MouseDown(int32_t p_x, int32_t p_y, uint32_t)
{
    if (m_gradient == nullptr)
        return false;
    m_active = HitTestHandle(p_x, p_y);
    if (m_active == -1)
        return false;
    // Only a drag of to needs a remembered start, because via is then recomputed from it at each
    // move. Working from the fixed start rather than the previous step keeps integer rounding from
    // adding up over a long drag.
    if (m_active == 1)
    {
        // The drag's starting axis is kept in the reference fields, which serve as scratch until it ends.
        ZVGradientFillClearReference(m_gradient);
        m_gradient->reference_offsets[1] = m_gradient->to;
        m_gradient->reference_offsets[2] = m_gradient->via;
    }
    ZVPoint *t_point = HandlePoint(m_active);
    // Keeps the pointer's distance from the handle's centre so the handle does not jump on the
    // first move. Pressing at (53, 48) on a handle at (50, 50) stores (3, -2), and a move to (60,
    // 60) then puts it at (57, 62).
    m_grab = ZVPoint{int16_t(p_x - t_point->x), int16_t(p_y - t_point->y)};
    return true;
}

bool ZVGradientEditTool::MouseMove(int32_t p_x, int32_t p_y)
{
    if (m_gradient == nullptr)
        return false;
    // Without a drag this only reports whether the pointer is over a handle, and nothing changes.
    if (m_active == -1)
        return HitTestHandle(p_x, p_y) != -1;
    // Marks the area of the old handle positions, so it has to come before any point changes. The
    // second call below marks the new positions.
    m_graphic->DirtyEditToolHandles();
    ZVPoint t_q{int16_t(p_x - m_grab.x), int16_t(p_y - m_grab.y)};
    bool t_shift = (g_zv_input_services->get_modifier_state() & kZVModifierShift) != 0;
    switch (m_active)
    {
    case 0:
    {
        // The shift is taken before from is overwritten, since afterwards it would be zero.
        // Without Shift the whole gradient moves as one; with Shift only from moves.
        int32_t t_dx = t_q.x - m_gradient->from.x, t_dy = t_q.y - m_gradient->from.y;
        m_gradient->from = t_q;
        if (!t_shift)
        {
            m_gradient->to = ZVPoint{int16_t(m_gradient->to.x + t_dx), int16_t(m_gradient->to.y + t_dy)};
            m_gradient->via = ZVPoint{int16_t(m_gradient->via.x + t_dx), int16_t(m_gradient->via.y + t_dy)};
        }
        break;
    }
    case 1:
    {
        m_gradient->to = t_q;
        // Shift moves to alone and makes the present axis the new start, so releasing the key in
        // mid-drag carries on from the current shape without via jumping.
        if (t_shift)
        {
            m_gradient->reference_offsets[1] = m_gradient->to;
            m_gradient->reference_offsets[2] = m_gradient->via;
            break;
        }
        // Via turns and scales with the axis: the rotation that takes the starting axis onto the new one.
        ZVPoint t_o = m_gradient->from;
        int32_t t_ax = m_gradient->reference_offsets[1].x - t_o.x, t_ay = m_gradient->reference_offsets[1].y - t_o.y;
        int32_t t_bx = t_q.x - t_o.x, t_by = t_q.y - t_o.y;
        int32_t t_vx = m_gradient->reference_offsets[2].x - t_o.x, t_vy = m_gradient->reference_offsets[2].y - t_o.y;
        // The products are widened to 64 bits because coordinate differences can reach 65535,
        // whose square does not fit in 32 bits.
        int64_t t_length = int64_t(t_ax) * t_ax + int64_t(t_ay) * t_ay;
        // A start axis of zero length has no direction and would divide by zero, so via stays
        // where it is.
        if (t_length > 0)
        {
            // t_d is the dot product and t_c the cross product of the old and new axes; divided by
            // the squared length they give the cosine and sine times the scale. With from (0, 0),
            // to going from (10, 0) to (0, 20) and via starting at (0, 5): t_length is 100, t_d 0,
            // t_c 200, so via becomes (-10, 0), a quarter turn at twice the length.
            int64_t t_d = int64_t(t_ax) * t_bx + int64_t(t_ay) * t_by;
            int64_t t_c = int64_t(t_ax) * t_by - int64_t(t_ay) * t_bx;
            m_gradient->via = ZVPoint{int16_t(t_o.x + (t_vx * t_d - t_vy * t_c) / t_length),
                                      int16_t(t_o.y + (t_vx * t_c + t_vy * t_d) / t_length)};
        }
        break;
    }
    default:
        m_gradient->via = t_q;
        break;
    }
    // The start axis of a drag of to lives in the offsets; only the from offset marks the reference.
    m_gradient->reference_offsets[0] = ZVPoint{kZVGradientFillNoReference, kZVGradientFillNoReference};
    m_graphic->DirtyEditToolHandles();
    m_graphic->Redraw();
    m_graphic->MessageWithTwoNumbers(kZVNameMouseMove, p_x, p_y);
    return true;
}

bool ZVGradientEditTool::MouseUp(int32_t, int32_t, uint32_t)
{
    if (m_active == -1)
        return false;
    m_active = -1;
    return true;
}

namespace
{

// The settings both tools draw their handles with.
void BeginHandles(ZVGraphic *p_graphic, ZVContext *p_context)
{
    // The colour is left to the caller, and both callers set the quality back to 0 when done.
    p_context->SetOpacity(255);
    p_context->SetFunction(kZVInkSrcCopy);
    p_context->SetFillStyle(kZVFillSolid, nullptr, 0, 0);
    p_context->SetLineAttributes(1, kZVLineStyleSolid, kZVCapButt, kZVJoinBevel);
    p_context->SetQuality(p_graphic->GetFlag(kZVGraphicFlagAntialiased) ? 1 : 0);
}

void FillHandle(ZVContext *p_context, ZVPoint p_point)
{
    p_context->FillArc(ZVGraphicEditToolHandleRect(p_point), 0, 360, false);
}

} // namespace

void ZVGradientEditTool::DrawHandles(ZVContext *p_context)
{
    if (m_gradient == nullptr || g_engine.hide_selection_handles)
        return;
    BeginHandles(m_graphic, p_context);
    p_context->SetForeground({0, 0, 0});
    // The axis lines go first so that the handles cover their ends.
    p_context->DrawLine(m_gradient->from.x, m_gradient->from.y, m_gradient->to.x, m_gradient->to.y);
    p_context->DrawLine(m_gradient->from.x, m_gradient->from.y, m_gradient->via.x, m_gradient->via.y);
    p_context->SetOpacity(255);
    p_context->SetForeground(g_engine.selection_handle_color);
    for (ZVPoint t_point : {m_gradient->from, m_gradient->to, m_gradient->via})
        FillHandle(p_context, t_point);
    p_context->SetQuality(0);
}

// ---- Point tool.

ZVPointEditTool::ZVPointEditTool(ZVGraphic *p_graphic) : m_graphic(p_graphic) {}

int32_t ZVPointEditTool::HitTestHandle(int32_t p_x, int32_t p_y)
{
    const ZVPoint *t_points = m_graphic->GetPoints();
    // The lowest index wins, so on a closed run the first point is found rather than its copy at
    // the end. MouseDown relies on this to link the two.
    for (uint32_t i = 0; i < m_graphic->GetPointCount(); i++)
        if (!IsBreak(t_points[i]) && OnHandle(t_points[i], p_x, p_y))
            return int32_t(i);
    return -1;
}

ZVRectangle ZVPointEditTool::GetHandlesRect()
{
    ZVRectangle t_rect{0, 0, 0, 0};
    const ZVPoint *t_points = m_graphic->GetPoints();
    bool t_first = true;
    for (uint32_t i = 0; i < m_graphic->GetPointCount(); i++)
    {
        if (IsBreak(t_points[i]))
            continue;
        ZVRectangle t_handle = ZVGraphicEditToolHandleRect(t_points[i]);
        // The first handle replaces the initial zero rectangle instead of being joined to it; that
        // rectangle is returned only when there are no points to show.
        t_rect = t_first ? t_handle : ZVU_union_rect(t_rect, t_handle);
        t_first = false;
    }
    return t_rect;
}

bool ZVPointEditTool::MouseDown(int32_t p_x, int32_t p_y, uint32_t)
{
    // MouseUp clears only m_active, so a link left from an earlier drag is dropped here; otherwise
    // that run's first point would follow the next point dragged.
    m_linked = -1;
    int32_t t_hit = HitTestHandle(p_x, p_y);
    if (t_hit == -1)
        return m_active != -1;
    m_active = t_hit;
    const ZVPoint *t_points = m_graphic->GetPoints();
    uint32_t t_count = m_graphic->GetPointCount();
    m_grab = ZVPoint{int16_t(p_x - t_points[t_hit].x), int16_t(p_y - t_points[t_hit].y)};
    // The first point of a closed run drags the run's last point with it.
    if (t_hit == 0 || IsBreak(t_points[t_hit - 1]))
    {
        uint32_t t_last = uint32_t(t_hit);
        while (t_last + 1 < t_count && !IsBreak(t_points[t_last + 1]))
            t_last += 1;
        // For (0, 0), (10, 0), (10, 10), (0, 0) a press on the corner hits index 0 and t_last
        // reaches 3, so m_active becomes 3 and m_linked 0. The index test keeps a run of one point
        // from being linked to itself.
        if (t_last != uint32_t(t_hit) && t_points[t_last].x == t_points[t_hit].x &&
            t_points[t_last].y == t_points[t_hit].y)
        {
            m_active = int32_t(t_last);
            m_linked = t_hit;
        }
    }
    return true;
}

bool ZVPointEditTool::MouseMove(int32_t p_x, int32_t p_y)
{
    if (m_active == -1)
        return HitTestHandle(p_x, p_y) != -1;
    int16_t t_x = int16_t(p_x - m_grab.x), t_y = int16_t(p_y - m_grab.y);
    m_graphic->DirtyEditToolHandles();
    // With a linked point the finishing work waits for the second call, so the shape is tidied and
    // redrawn once, with both ends of the run already together.
    m_graphic->SetPoint(uint32_t(m_active), t_x, t_y, m_linked == -1);
    if (m_linked != -1)
        m_graphic->SetPoint(uint32_t(m_linked), t_x, t_y, true);
    m_graphic->DirtyEditToolHandles();
    return true;
}

bool ZVPointEditTool::MouseUp(int32_t, int32_t, uint32_t)
{
    if (m_active == -1)
        return false;
    m_active = -1;
    return true;
}

void ZVPointEditTool::DrawHandles(ZVContext *p_context)
{
    const ZVPoint *t_points = m_graphic->GetPoints();
    if (t_points == nullptr || m_graphic->GetPointCount() == 0)
        return;
    BeginHandles(m_graphic, p_context);
    p_context->SetForeground(g_engine.selection_handle_color);
    for (uint32_t i = 0; i < m_graphic->GetPointCount(); i++)
        if (!IsBreak(t_points[i]))
            FillHandle(p_context, t_points[i]);
    p_context->SetQuality(0);
}

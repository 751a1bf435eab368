// The graphic's mouse handling: drawing a new polygon, curve or line out point by point while it is being
// created, and the presses, moves and releases that go to the edit tool before the control's own handling.
#include <cmath>
#include <cstring>

#include "engine/controls/graphic.h"
#include "engine/controls/graphic_edit_tool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/input_services.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/object_hooks.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "foundation/memory.h"
#include "engine/runtime/event_queue.h"

namespace
{
constexpr uint32_t kToolBrowse = 1;
constexpr uint32_t kToolGraphic = 9;
constexpr uint32_t kToolHelp = 10;
constexpr uint32_t kToolPointer = 16;
// The property id of points, signalled while a graphic is drawn out.
constexpr uint32_t kPropertyPoints = 523;

// An object without a stack counts as being under the browse tool.
uint32_t ToolOf(ZVObject *p_object)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    return t_stack.IsValid() ? ZVStackGetCurrentTool(t_stack.Get()) : kToolBrowse;
}

ZVPoint MousePoint()
{
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    return ZVPoint{t_mouse.mouse_x, t_mouse.mouse_y};
}
} // namespace

bool ZVGraphic::MouseMove(int32_t p_x, int32_t p_y)
{
    // Three stages, first match wins: drawing out a new shape, the edit tool, then the control's
    // own move. A disabled graphic ignores the mouse only under the browse tool, so it can still
    // be edited with the others.
    uint32_t t_tool = ToolOf(this);
    if ((!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles()) ||
        (GetFlag(kZVObjectFlagDisabled) && t_tool == kToolBrowse))
        return false;
    uint32_t t_style = GetStyle();
    bool t_point_style =
        t_style == kZVGraphicStylePolygon || t_style == kZVGraphicStyleCurve || t_style == kZVGraphicStyleLine;
    // The first move of a graphic being created starts its point list at the grid-snapped origin.
    if (GetState(kZVControlStateCreating) && m_point_count == 0 && t_point_style &&
        !GetState(kZVGraphicStateAddingPoints))
    {
        // The array is allocated at full size once, so later moves and clicks can append without
        // reallocating. They must check the count against this same limit.
        ZVPoint *t_points;
        if (!ZVMemoryNewArray(kZVGraphicMaxDrawnPoints, t_points))
            return false;
        int16_t t_x = m_rect.x, t_y = m_rect.y;
        ZVU_snap_to_grid(t_x);
        ZVU_snap_to_grid(t_y);
        m_anchor = ZVPoint{t_x, t_y};
        t_points[0] = t_points[1] = m_anchor;
        ZVMemoryDeleteArray(m_points);
        m_points = t_points;
        // A line or polygon starts with two equal points, the first fixed and the second following
        // the mouse. A curve starts empty and gains a point with each move.
        m_point_count = t_style == kZVGraphicStyleCurve ? 0 : 2;
        DropScalingReference();
        SetState(kZVGraphicStateAddingPoints, true);
    }
    if (GetState(kZVGraphicStateAddingPoints) && m_points != nullptr)
    {
        ZVRectangle t_old = m_rect;
        if (t_style == kZVGraphicStyleCurve)
        {
            // Once the array is full, further moves add no points.
            if (m_point_count < kZVGraphicMaxDrawnPoints)
                m_points[m_point_count++] = ZVPoint{int16_t(p_x), int16_t(p_y)};
        }
        else if (m_point_count != 0)
        {
            int16_t t_x = int16_t(p_x), t_y = int16_t(p_y);
            ZVU_snap_to_grid(t_x);
            ZVU_snap_to_grid(t_y);
            // The test for zero slices also protects the division below.
            if ((g_zv_input_services->get_modifier_state() & kZVModifierShift) != 0 && g_engine.slices != 0)
            {
                // The nearest of the slices' directions around the anchor, at the same distance.
                double t_dx = t_x - m_anchor.x, t_dy = t_y - m_anchor.y;
                double t_distance = std::sqrt(t_dx * t_dx + t_dy * t_dy);
                double t_step = 2 * M_PI / g_engine.slices;
                // Adding half a step before the floor rounds to the nearest direction: with 8
                // slices the step is 45 degrees, and a mouse at 50 degrees gives floor(72.5 / 45)
                // = 1, so 45 degrees.
                double t_angle = std::floor((std::atan2(t_dy, t_dx) + t_step / 2) / t_step) * t_step;
                t_x = int16_t(m_anchor.x + int32_t(std::trunc(std::cos(t_angle) * t_distance)));
                t_y = int16_t(m_anchor.y + int32_t(std::trunc(std::sin(t_angle) * t_distance)));
            }
            // Only the last vertex follows the mouse; the earlier ones were fixed by clicks.
            m_points[m_point_count - 1] = ZVPoint{t_x, t_y};
        }
        ComputeRect();
        RedrawAfterChange(t_old);
        // The message may run a handler that deletes this graphic, so the handle is checked before
        // the object is used again.
        ZVObjectHandle t_self = GetHandle();
        MessageWithTwoNumbers(kZVNameMouseMove, p_x, p_y);
        if (t_self.IsValid())
            SignalPropertyChanged(kPropertyPoints);
        return true;
    }
    if (GetState(kZVControlStateMoving | kZVControlStateResizing))
        DropVertexCache();
    if (m_edit_tool != nullptr && m_edit_tool->MouseMove(p_x, p_y))
    {
        // The base class does not see this move, so the position is stored here; MouseDown and
        // MouseUp read it from m_last_mouse.
        m_last_mouse = ZVPoint{int16_t(p_x), int16_t(p_y)};
        return true;
    }
    return ZVControl::MouseMove(p_x, p_y);
}

bool ZVGraphic::MouseDown(uint32_t p_button)
{
    // A click during the drawing out of a polygon fixes its moving vertex or, on the first point, ends it.
    if (GetState(kZVGraphicStateAddingPoints) && GetStyle() == kZVGraphicStylePolygon && m_point_count != 0)
    {
        const ZVPoint &t_first = m_points[0], &t_last = m_points[m_point_count - 1];
        // Clearing the states ends the drawing, leaving a closed list whose last point equals its
        // first.
        if (t_first.x == t_last.x && t_first.y == t_last.y)
            SetState(kZVGraphicStateAddingPoints | kZVControlStateCreating | kZVControlStatePressed, false);
        else if (m_point_count < kZVGraphicMaxDrawnPoints)
        {
            // The vertex is fixed by doubling it: A B becomes A B B, and the next move changes
            // only the last one.
            m_points[m_point_count] = m_points[m_point_count - 1];
            m_point_count += 1;
        }
        // Shift now constrains the next segment around this click instead of the previous one.
        m_anchor = MousePoint();
        SignalPropertyChanged(kPropertyPoints);
        return true;
    }
    // A second button pressed while one is held is not taken.
    if (GetState(kZVControlStatePressed))
        return false;
    if (GetState(kZVObjectStateGrab))
        return ZVObject::MouseDown(p_button);
    // MouseUp ignores a release unless this state is set, so it is set before any message or tool
    // can act.
    SetState(kZVControlStatePressed, true);
    if (p_button != 1)
    {
        MessageWithNumber(kZVNameMouseDown, p_button);
        return true;
    }
    // Copied before any message is sent, as a handler may change the object or delete it.
    ZVPoint t_mouse = m_last_mouse;
    switch (ToolOf(this))
    {
    case kToolBrowse:
    {
        ZVObjectHandle t_self = GetHandle();
        ZVExecStatus t_status = MessageWithNumber(kZVNameMouseDown, 1);
        // The tool gets the press only if the message did not end with the normal status, so a
        // handler that completes normally takes precedence over dragging a handle.
        if (t_self.IsValid() && t_status != kZVExecStatusNormal && m_edit_tool != nullptr)
            m_edit_tool->MouseDown(t_mouse.x, t_mouse.y, 1);
        return true;
    }
    case kToolPointer:
    case kToolGraphic:
        // A press that hits no handle falls through to the control's own selecting and dragging.
        if (m_edit_tool != nullptr && m_edit_tool->MouseDown(t_mouse.x, t_mouse.y, 1))
            return true;
        MouseDownWithTool(true);
        return true;
    case kToolHelp:
        return true;
    default:
        // The press is given back, so the matching release is turned down as well.
        SetState(kZVControlStatePressed, false);
        return false;
    }
}

bool ZVGraphic::MouseUp(uint32_t p_button)
{
    // A polygon is built from presses, so releases between them are swallowed and the drawing
    // state stays on.
    if (GetState(kZVGraphicStateAddingPoints) && GetStyle() == kZVGraphicStylePolygon)
        return true;
    if (!GetState(kZVControlStatePressed))
        return false;
    if (GetState(kZVObjectStateGrab))
        return ZVObject::MouseUp(p_button);
    // For a line or a curve this release also ends the drawing out.
    SetState(kZVControlStatePressed | kZVGraphicStateAddingPoints, false);
    ZVPoint t_mouse = m_last_mouse;
    // Decided before messages or the tool run, since these could move or delete the graphic.
    bool t_inside = ZVU_point_in_rect(m_rect, t_mouse.x, t_mouse.y);
    ZVNameRef t_message = t_inside ? kZVNameMouseUp : kZVNameMouseRelease;
    // A control that grabbed the mouse only hears of the release.
    if (GetState(kZVControlStateGrabbed))
    {
        SetState(kZVControlStateGrabbed, false);
        MessageWithNumber(t_message, p_button);
        return true;
    }
    if (p_button != 1)
    {
        MessageWithNumber(t_message, p_button);
        return true;
    }
    switch (ToolOf(this))
    {
    case kToolBrowse:
    {
        ZVObjectHandle t_self = GetHandle();
        // The tool ends its drag before the message goes out, so a handler sees the finished edit.
        // The handle is checked in case the graphic did not survive the tool's call.
        if (m_edit_tool != nullptr)
            m_edit_tool->MouseUp(t_mouse.x, t_mouse.y, 1);
        if (t_self.IsValid())
            MessageWithNumber(t_message, 1);
        return true;
    }
    case kToolPointer:
    case kToolGraphic:
    {
        ZVObjectHandle t_self = GetHandle();
        if (m_edit_tool != nullptr)
            m_edit_tool->MouseUp(t_mouse.x, t_mouse.y, 1);
        // The drag of the control is ended even if the tool had one, as the press may have gone to
        // either.
        if (t_self.IsValid())
            EndMouseDrag(true, false);
        return true;
    }
    case kToolHelp:
        SendHelp();
        return true;
    default:
        return false;
    }
}

bool ZVGraphic::DoubleDown(uint32_t p_button)
{
    return ZVControl::DoubleDown(p_button);
}

bool ZVGraphic::DoubleUp(uint32_t p_button)
{
    // A double click ends the drawing out of a polygon, dropping the vertex that followed the mouse.
    if (GetState(kZVGraphicStateAddingPoints) && GetStyle() == kZVGraphicStylePolygon)
    {
        SetState(kZVGraphicStateAddingPoints | kZVControlStateCreating | kZVControlStatePressed, false);
        // The first click of the pair left the last vertex doubled, so A B C C becomes A B C.
        if (m_point_count != 0)
            m_point_count -= 1;
        ZVRectangle t_old = m_rect;
        // The dropped vertex may have stretched the rectangle, so it is computed anew from the
        // remaining points.
        ComputeRect();
        RedrawAfterChange(t_old);
        return true;
    }
    return ZVControl::DoubleUp(p_button);
}

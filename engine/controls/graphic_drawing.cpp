// A graphic in its style: the fill (the back colour or the fill gradient) and the line (the fore colour or
// the stroke gradient) of its width, dashes, caps and joins; arrow heads at the ends of an open line; the
// markers at the vertices of a polygon; the label in the middle; the border around it all.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/controls/control_drawing.h"
#include "engine/objects/engine_globals.h"
#include "engine/controls/gradient_fill.h"
#include "engine/controls/graphic.h"
#include "engine/controls/shape_path.h"
#include "engine/objects/object_appearance.h"
#include "foundation/memory.h"

namespace
{

void SetGradient(ZVContext *p_context, const ZVGradientFill *p_gradient)
{
    std::vector<uint16_t> t_offsets(p_gradient->stop_count);
    std::vector<uint32_t> t_colors(p_gradient->stop_count);
    for (uint32_t i = 0; i < p_gradient->stop_count; i++)
    {
        t_offsets[i] = uint16_t(std::min<uint32_t>(p_gradient->ramp[i].offset, 65535));
        t_colors[i] = p_gradient->ramp[i].color;
    }
    ZVContextGradient t_gradient;
    t_gradient.kind = ZVGradientFillGetKind(p_gradient);
    t_gradient.quality = ZVGradientFillGetQuality(p_gradient);
    t_gradient.mirror = ZVGradientFillGetMirror(p_gradient);
    t_gradient.wrap = ZVGradientFillGetWrap(p_gradient);
    t_gradient.repeat = p_gradient->repeat;
    t_gradient.from = p_gradient->from;
    t_gradient.to = p_gradient->to;
    t_gradient.via = p_gradient->via;
    t_gradient.count = p_gradient->stop_count;
    t_gradient.offsets = t_offsets.data();
    t_gradient.colors = t_colors.data();
    p_context->SetGradient(&t_gradient);
}

// An arrow head at p_tip pointing away from p_from: a triangle with one corner h ahead of the tip and two
// h behind it at 135 degrees either side, h growing with the arrow size and the line size (the same extent
// the rectangle is grown by, so the head stays inside it).
void DrawArrowHead(ZVContext *p_context, ZVPoint p_from, ZVPoint p_tip, uint32_t p_arrow_size, uint32_t p_line_size)
{
    if (p_arrow_size == 0 || (p_from.x == p_tip.x && p_from.y == p_tip.y))
        return;
    double t_angle = std::atan2(double(p_tip.y) - p_from.y, double(p_tip.x) - p_from.x);
    double t_head = double(uint16_t(p_arrow_size + 2 + ((p_arrow_size + 8) * p_line_size >> 3)));
    constexpr double kBack = 2.356194490192345;
    const double t_angles[3] = {t_angle, t_angle + kBack, t_angle - kBack};
    ZVPoint t_points[3];
    for (int i = 0; i < 3; i++)
        t_points[i] = {int16_t(p_tip.x + std::trunc(std::cos(t_angles[i]) * t_head)),
                       int16_t(p_tip.y + std::trunc(std::sin(t_angles[i]) * t_head))};
    p_context->FillPolygon(t_points, 3);
}

// Runs of points between breaks, as (first, count).
std::vector<std::pair<size_t, size_t>> PointRuns(const ZVPoint *p_points, size_t p_count)
{
    std::vector<std::pair<size_t, size_t>> t_runs;
    for (size_t i = 0, t_start = 0; i <= p_count; i++)
        if (i == p_count || p_points[i].x == kZVPointBreakCoordinate)
        {
            if (i > t_start)
                t_runs.push_back({t_start, i - t_start});
            t_start = i + 1;
        }
    return t_runs;
}

// A run spans an area only when some point differs from its first in x and some in y.
bool RunHasArea(const ZVPoint *p_points, size_t p_count)
{
    bool t_x = false, t_y = false;
    for (size_t i = 1; i < p_count; i++)
    {
        t_x = t_x || p_points[i].x != p_points[0].x;
        t_y = t_y || p_points[i].y != p_points[0].y;
    }
    return t_x && t_y;
}

// With a fill rule (and antialiasing) the runs are one path, so that where they overlap the rule decides
// what is inside; otherwise each run with an area is filled as a polygon of its own.
void FillPoints(ZVContext *p_context, const ZVPoint *p_points, size_t p_count, uint32_t p_rule, bool p_antialiased)
{
    if (p_count == 0)
        return;
    if (p_rule != kZVGraphicFillRuleNone && p_antialiased)
    {
        ZVPath *t_path = ZVPathCreateFromPoints(p_points, uint32_t(p_count), true);
        if (t_path == nullptr)
            return;
        ZVContextPath t_shape;
        t_path->CountCommandsAndPoints(t_shape.command_count, t_shape.point_count);
        t_shape.commands = t_path->GetCommands();
        t_shape.points = t_path->GetPoints();
        p_context->FillPath(t_shape, p_rule == kZVGraphicFillRuleEvenOdd);
        t_path->Release();
        return;
    }
    for (const auto &t_run : PointRuns(p_points, p_count))
        if (t_run.second > 2 && RunHasArea(p_points + t_run.first, t_run.second))
            p_context->FillPolygon(p_points + t_run.first, uint16_t(t_run.second));
}

// Each run as a line, closed when it ends where it began; a run of one point is a dot.
void StrokePoints(ZVContext *p_context, const ZVPoint *p_points, size_t p_count)
{
    for (const auto &t_run : PointRuns(p_points, p_count))
    {
        const ZVPoint *t_first = p_points + t_run.first;
        const ZVPoint &t_last = t_first[t_run.second - 1];
        bool t_closed = t_run.second > 2 && t_last.x == t_first->x && t_last.y == t_first->y;
        p_context->DrawLines(t_first, uint16_t(t_run.second), t_closed);
    }
}

} // namespace

void ZVGraphic::Draw(ZVContext *p_context, const ZVRectangle &, bool p_isolated, bool)
{
    ZVControlDrawBegin(this, p_context, p_isolated);
    ZVRectangle t_rect = GetRect();
    // The shape styles lie on the rectangle (within the border when it shows): their fills and strokes ask
    // for half the line width inside it, so a line of width w sits at w / 2 from the edge.
    ZVRectangle t_shape = t_rect;
    uint32_t t_border = GetFlag(kZVObjectFlagShowBorder) ? GetBorderWidth() : 0;
    if (t_border != 0)
    {
        uint32_t t_inset = std::min<uint32_t>(t_border, std::min(t_rect.width, t_rect.height) / 2);
        t_shape = {int16_t(t_rect.x + t_inset), int16_t(t_rect.y + t_inset), uint16_t(t_rect.width - 2 * t_inset),
                   uint16_t(t_rect.height - 2 * t_inset)};
    }
    const bool t_inside = m_line_size != 0;
    uint32_t t_style = GetStyle();
    bool t_filled = GetFlag(kZVGraphicFlagFilled);
    // A line of width 1 is a hairline on whole pixels; wider lines are centred on the shape's edge.
    uint16_t t_width = m_line_size <= 1 ? 0 : m_line_size;
    bool t_dashed = GetFlag(kZVGraphicFlagDashes) && GetDashCount() > 0;
    if (t_dashed)
        p_context->SetDashes(0, GetDashes(), GetDashCount());
    p_context->SetLineAttributes(t_width, t_dashed ? kZVLineStyleDashed : kZVLineStyleSolid, uint16_t(GetCapStyle()),
                                 uint16_t(GetJoinStyle()));
    if (GetJoinStyle() == kZVGraphicJoinMiter)
        p_context->SetMiterLimit(GetMiterLimit());
    p_context->SetQuality(GetFlag(kZVGraphicFlagAntialiased) ? 1 : 0);

    std::vector<ZVPoint> t_points;
    if (t_style != kZVGraphicStyleRectangle && t_style != kZVGraphicStyleRoundRect && t_style != kZVGraphicStyleOval &&
        t_style != kZVGraphicStyleArc)
    {
        ZVPoint *t_raw = nullptr;
        uint32_t t_count = 0;
        if (GetEffectivePoints(t_raw, t_count) && t_raw != nullptr)
            t_points.assign(t_raw, t_raw + std::min<uint32_t>(t_count, kZVGraphicMaxDrawnPoints));
        ZVMemoryDeleteArray(t_raw);
    }
    // Runs of points between breaks.
    std::vector<std::pair<size_t, size_t>> t_runs;
    for (size_t i = 0, t_start = 0; i <= t_points.size(); i++)
        if (i == t_points.size() || t_points[i].x == kZVPointBreakCoordinate)
        {
            if (i > t_start)
                t_runs.push_back({t_start, i - t_start});
            t_start = i + 1;
        }
    bool t_closed = t_style == kZVGraphicStylePolygon || t_style == kZVGraphicStyleRegular;

    for (int t_pass = 0; t_pass < 2; t_pass++)
    {
        bool t_fill = t_pass == 0;
        if (t_fill && !t_filled)
            continue;
        if (!t_fill && m_line_size == 0)
            continue;
        p_context->Save();
        ZVGradientFill *t_gradient = t_fill ? GetFillGradient() : GetStrokeGradient();
        if (t_gradient != nullptr && ZVGradientFillGetKind(t_gradient) != 0 && t_gradient->stop_count > 0)
            SetGradient(p_context, t_gradient);
        else
            ZVObjectSetForeground(this, p_context, t_fill ? kZVObjectColorBack : kZVObjectColorFore, false);
        uint16_t t_corner = uint16_t(std::min<uint32_t>(uint32_t(GetRoundRadius()) * 2, 65535));
        bool t_shape_style = t_style == kZVGraphicStyleRectangle || t_style == kZVGraphicStyleRoundRect ||
                             t_style == kZVGraphicStyleOval || t_style == kZVGraphicStyleArc;
        if (t_shape_style)
        {
            // The rectangle's corners are always mitred.
            uint16_t t_join = t_fill ? 2 : t_style == kZVGraphicStyleRectangle ? 1 : 2;
            p_context->SetLineAttributes(uint16_t(m_line_size), t_fill || !t_dashed ? kZVLineStyleSolid : kZVLineStyleDashed, 1,
                                         t_join);
            if (!t_fill && t_style == kZVGraphicStyleRectangle)
                p_context->SetMiterLimit(10.0);
        }
        switch (t_style)
        {
        case kZVGraphicStyleRectangle:
            t_fill ? p_context->FillRect(t_shape, t_inside) : p_context->DrawRect(t_shape, true);
            break;
        case kZVGraphicStyleRoundRect:
            t_fill ? p_context->FillRoundRect(t_shape, t_corner, t_inside)
                   : p_context->DrawRoundRect(t_shape, t_corner, true);
            break;
        case kZVGraphicStyleOval:
        case kZVGraphicStyleArc:
        {
            uint16_t t_start = t_style == kZVGraphicStyleArc ? GetStartAngle() : 0;
            uint16_t t_angle = t_style == kZVGraphicStyleArc ? GetArcAngle() : 360;
            if (t_style == kZVGraphicStyleOval && GetArcAngle() != 0 && GetArcAngle() < 360)
            {
                t_start = GetStartAngle();
                t_angle = GetArcAngle();
            }
            if (t_fill)
                p_context->FillArc(t_shape, t_start, t_angle, t_inside);
            else if (t_angle < 360 && t_filled)
                p_context->DrawSegment(t_shape, t_start, t_angle, true);
            else
                p_context->DrawArc(t_shape, t_start, t_angle, true);
            break;
        }
        default:
            if (t_fill)
                FillPoints(p_context, t_points.data(), t_points.size(), GetFillRule(),
                           GetFlag(kZVGraphicFlagAntialiased));
            for (const auto &t_run : t_runs)
            {
                const ZVPoint *t_run_points = t_points.data() + t_run.first;
                uint16_t t_count = uint16_t(t_run.second);
                if (t_fill)
                    continue;
                p_context->DrawLines(t_run_points, t_count, t_closed);
                if (!t_closed && t_count >= 2)
                {
                    if (GetFlag(kZVGraphicFlagStartArrow))
                        DrawArrowHead(p_context, t_run_points[1], t_run_points[0], GetArrowSize(), m_line_size);
                    if (GetFlag(kZVGraphicFlagEndArrow))
                        DrawArrowHead(p_context, t_run_points[t_count - 2], t_run_points[t_count - 1], GetArrowSize(),
                                      m_line_size);
                }
            }
            break;
        }
        p_context->Restore();
    }
    DrawMarkers(p_context, t_points);
    // Motif draws a disabled graphic's label as it is; only the other looks grey it.
    bool t_motif = g_engine.look_and_feel == kZVLookAndFeelMotif;
    if (GetFlag(kZVGraphicFlagShowName))
        ZVControlDrawLabel(this, p_context, t_rect, GetLabel(), 1, GetFlag(kZVObjectFlagDisabled) && !t_motif);
    // Only the Motif look rings a focused graphic.
    if (t_motif)
        ZVControlDrawFocusBorder(this, p_context, t_rect);
    if (t_border != 0)
    {
        p_context->SetLineAttributes(0, kZVLineStyleSolid, 1, 2);
        if (GetFlag(kZVObjectFlagThreeD))
            ZVObjectDraw3DBorder(this, p_context, t_rect, 0, t_border);
        else
            ZVObjectDrawBorder(this, p_context, t_rect, t_border);
    }
    ZVControlDrawEnd(this, p_context, p_isolated);
}

// The marker shape is drawn at every vertex of a polygon: its outline in the hilite colour, filled in the
// border colour when markerFilled is set.
void ZVGraphic::DrawMarkers(ZVContext *p_context, const std::vector<ZVPoint> &p_points)
{
    if (!GetFlag(kZVGraphicFlagMarkerDrawn) || GetStyle() != kZVGraphicStylePolygon || p_points.empty() ||
        m_marker_count == 0 || m_marker_points == nullptr ||
        (m_marker_line_size == 0 && !GetFlag(kZVGraphicFlagMarkerFilled)))
        return;
    p_context->Save();
    ZVObjectSetForeground(this, p_context, kZVObjectColorHilite, false);
    p_context->SetLineAttributes(m_marker_line_size <= 1 ? 0 : m_marker_line_size, kZVLineStyleSolid, 2, 0);
    std::vector<ZVPoint> t_marker(m_marker_points, m_marker_points + m_marker_count);
    for (const ZVPoint &t_vertex : p_points)
    {
        if (t_vertex.x == kZVPointBreakCoordinate)
            continue;
        for (size_t i = 0; i < t_marker.size(); i++)
            if (m_marker_points[i].x != kZVPointBreakCoordinate)
                t_marker[i] = {int16_t(m_marker_points[i].x + t_vertex.x), int16_t(m_marker_points[i].y + t_vertex.y)};
        if (GetFlag(kZVGraphicFlagMarkerFilled))
        {
            ZVObjectSetForeground(this, p_context, kZVObjectColorBorder, false);
            FillPoints(p_context, t_marker.data(), t_marker.size(), GetFillRule(), GetFlag(kZVGraphicFlagAntialiased));
            ZVObjectSetForeground(this, p_context, kZVObjectColorHilite, false);
        }
        if (m_marker_line_size != 0)
            StrokePoints(p_context, t_marker.data(), t_marker.size());
    }
    p_context->Restore();
}

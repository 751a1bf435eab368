// The graphic's geometry: the control rectangle from the points and back, scaling on resize through the
// scaling reference, flips, closing polygons, the effective and regular points and the gradients that
// follow the shape.
#include "engine/controls/graphic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/controls/graphic_edit_tool.h"
#include "engine/controls/shape_path.h"
#include "engine/objects/selection_list.h"
#include "foundation/memory.h"
#include "engine/controls/group.h"

namespace
{
// Only x marks a break between runs of points, so y is not looked at. Code that scales, mirrors or
// measures points has to skip these entries, since changing their x would join two separate
// shapes.
bool IsBreak(const ZVPoint &p_point)
{
    return p_point.x == kZVPathBreakX;
}

// The bounds of the non-break entries; false when there are none.
bool PointBounds(const ZVPoint *p_points, uint32_t p_count, ZVRectangle32 &r_box)
{
    // The limits start crossed over, so a list that is empty or holds only breaks leaves them
    // crossed and is reported as having no bounds. A single point gives a valid box of no size.
    int32_t t_x0 = 32767, t_y0 = 32767, t_x1 = -32768, t_y1 = -32768;
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (IsBreak(p_points[i]))
            continue;
        t_x0 = std::min<int32_t>(t_x0, p_points[i].x);
        t_y0 = std::min<int32_t>(t_y0, p_points[i].y);
        t_x1 = std::max<int32_t>(t_x1, p_points[i].x);
        t_y1 = std::max<int32_t>(t_y1, p_points[i].y);
    }
    if (t_x1 < t_x0 || t_y1 < t_y0)
        return false;
    // The box holds two corners, not a corner and a size: its width and height fields carry the
    // right and bottom edges. Points (10,5) and (40,25) give {10, 5, 40, 25}, and callers must
    // subtract to get the size 30 by 20.
    r_box = ZVRectangle32{t_x0, t_y0, t_x1, t_y1};
    return true;
}

// The casts narrow without checking. A negative width would wrap, -1 becoming 65535, so callers
// have to clamp sizes before they come here.
ZVRectangle Make(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height)
{
    return ZVRectangle{int16_t(p_x), int16_t(p_y), uint16_t(p_width), uint16_t(p_height)};
}

bool SameRect(const ZVRectangle &p_a, const ZVRectangle &p_b)
{
    return p_a.x == p_b.x && p_a.y == p_b.y && p_a.width == p_b.width && p_a.height == p_b.height;
}
} // namespace

// ---- Outer and inner rectangles.

int32_t ZVGraphic::GetStrokeGrowth() const
{
    // How far the stroke reaches beyond the points on each side. A plain line of size 4 gives (4
    // >> 1) + 1 = 3. With mitre joins and a limit of 10 the size counts as 40 and gives 21.
    int32_t t_e = m_line_size;
    uint32_t t_style = GetStyle();
    bool t_polyline = t_style == kZVGraphicStylePolygon || t_style == kZVGraphicStyleCurve;
    if (t_polyline && GetJoinStyle() == kZVGraphicJoinMiter && m_miter_limit > 1.0f)
        t_e = int32_t(std::ceil(float(t_e) * m_miter_limit));
    // A square cap on a slanted line reaches out to its corner, hence the square root of 2: size 4
    // becomes ceil(5.66) = 6, a growth of 4.
    if ((t_polyline || t_style == kZVGraphicStyleLine) && GetCapStyle() == kZVGraphicCapSquare)
        t_e = std::max<int32_t>(t_e, int32_t(std::ceil(t_e * 1.414213562)));
    // Arrows replace the join and cap result instead of adding to it. Arrow size 8 with line size
    // 2 gives 8 + 2 + (16 * 2 >> 3) = 14.
    if ((t_polyline || t_style == kZVGraphicStyleLine || t_style == kZVGraphicStyleRegular) &&
        GetFlag(kZVGraphicFlagStartArrow | kZVGraphicFlagEndArrow))
        return m_arrow_size + 2 + ((m_arrow_size + 8) * m_line_size >> 3);
    return (t_e >> 1) + 1;
}

// The marker's points are offsets from the vertex it is drawn on, so this box tells how far a
// marker reaches to each side of a vertex. It uses the corner form of PointBounds.
bool ZVGraphic::GetMarkerBox(ZVRectangle32 &r_box) const
{
    return PointBounds(m_marker_points, m_marker_count, r_box);
}

// Grows the bounds of the points to the control rectangle, which has to cover stroke and markers
// too. GetInnerRect takes the same stroke and marker amounts off again, so a change to either
// growth must be made in both methods or shapes will shift when resized.
ZVRectangle ZVGraphic::GetOuterRect(const ZVRectangle &p_box) const
{
    if (GetFlag(kZVGraphicFlagDontResize))
        return p_box;
    int32_t t_x = p_box.x, t_y = p_box.y, t_w = p_box.width, t_h = p_box.height;
    if (m_line_size != 0)
    {
        int32_t t_g = GetStrokeGrowth();
        t_x -= t_g;
        t_y -= t_g;
        t_w += 2 * t_g;
        t_h += 2 * t_g;
    }
    if (GetStyle() == kZVGraphicStylePolygon)
    {
        ZVRectangle32 t_marker;
        if (GetFlag(kZVGraphicFlagMarkerDrawn))
        {
            if (GetMarkerBox(t_marker))
            {
                // Only the part of the marker left of its vertex moves the origin. A marker from
                // -5 to 7 moves x by -5 and widens by 5 here, then by 7 below, 12 in all.
                if (t_marker.x < 0)
                {
                    t_x += t_marker.x;
                    t_w -= t_marker.x;
                }
                if (t_marker.y < 0)
                {
                    t_y += t_marker.y;
                    t_h -= t_marker.y;
                }
                if (t_marker.width > 0)
                    t_w += t_marker.width;
                if (t_marker.height > 0)
                    t_h += t_marker.height;
                // The marker has an outline of its own, and half its thickness plus one pixel is
                // added on every side.
                int32_t t_m = (m_marker_line_size >> 1) + 1;
                t_x -= t_m;
                t_y -= t_m;
                t_w += 2 * t_m;
                t_h += 2 * t_m;
            }
        }
        else
        {
            // A polygon without markers gets at least 8 pixels each way, centred on the old
            // extent: a width of 4 moves x left by 2 and becomes 8.
            if (t_w < 8)
            {
                t_x -= (8 - t_w) >> 1;
                t_w = 8;
            }
            if (t_h < 8)
            {
                t_y -= (8 - t_h) >> 1;
                t_h = 8;
            }
        }
    }
    return Make(t_x, t_y, t_w, t_h);
}

// Takes stroke and marker growth off a control rectangle to get the area the points themselves
// span. SetRect and ScaleGradient scale between two such inner rectangles, so the stroke thickness
// does not distort the proportions.
ZVRectangle ZVGraphic::GetInnerRect(const ZVRectangle &p_rect) const
{
    if (GetFlag(kZVGraphicFlagDontResize))
        return p_rect;
    int32_t t_x = p_rect.x, t_y = p_rect.y, t_w = p_rect.width, t_h = p_rect.height;
    if (m_line_size != 0)
    {
        int32_t t_g = GetStrokeGrowth();
        t_x += t_g;
        t_y += t_g;
        t_w -= 2 * t_g;
        t_h -= 2 * t_g;
    }
    ZVRectangle32 t_marker;
    if (GetStyle() == kZVGraphicStylePolygon && GetFlag(kZVGraphicFlagMarkerDrawn) && GetMarkerBox(t_marker))
    {
        if (t_marker.x < 0)
        {
            // The marker's x is negative here, so subtracting it moves the origin right and adding
            // it narrows the width.
            t_x -= t_marker.x;
            t_w += t_marker.x;
        }
        if (t_marker.y < 0)
        {
            t_y -= t_marker.y;
            t_h += t_marker.y;
        }
        if (t_marker.width > 0)
            t_w -= t_marker.width;
        if (t_marker.height > 0)
            t_h -= t_marker.height;
        int32_t t_m = (m_marker_line_size >> 1) + 1;
        t_x += t_m;
        t_y += t_m;
        t_w -= 2 * t_m;
        t_h -= 2 * t_m;
    }
    // A rectangle smaller than the stroke would wrap round to a huge size: it keeps one pixel instead.
    if (t_w <= 0)
        t_w = 1;
    if (t_h <= 0)
        t_h = 1;
    return Make(t_x, t_y, t_w, t_h);
}

// Derives m_rect from the points, for the styles that are defined by a point list. It writes the
// field directly and not through SetRect, which would scale the points again. It redraws nothing:
// callers keep the old rectangle and pass it to RedrawAfterChange.
void ZVGraphic::ComputeRect()
{
    uint32_t t_style = GetStyle();
    if (GetFlag(kZVGraphicFlagDontResize) ||
        (t_style != kZVGraphicStylePolygon && t_style != kZVGraphicStyleCurve && t_style != kZVGraphicStyleLine))
        return;
    ZVRectangle32 t_box;
    if (!PointBounds(m_points, m_point_count, t_box))
        return;
    ZVRectangle t_rect = GetOuterRect(Make(t_box.x, t_box.y, t_box.width - t_box.x, t_box.height - t_box.y));
    // Vertices cached for the old rectangle no longer fit once it changes.
    if (!SameRect(t_rect, m_rect))
        DropVertexCache();
    m_rect = t_rect;
}

// ---- Moving and resizing.

void ZVGraphic::SetRect(const ZVRectangle &p_rect)
{
    // The handles are marked dirty here at their old place and again at the end at their new one,
    // as moving the points moves them.
    if (IsOpen())
        DirtyEditToolHandles();
    if (m_point_count != 0)
    {
        // A pure move shifts the points and keeps the scaling reference, which is stored relative
        // to the inner origin and so stays valid at any position.
        if (p_rect.width == m_rect.width && p_rect.height == m_rect.height)
            ZVU_offset_points(m_points, m_point_count, p_rect.x - m_rect.x, p_rect.y - m_rect.y);
        else
        {
            ZVRectangle t_inner = GetInnerRect(p_rect);
            // The first resize saves the points as they are, and later ones scale from that copy
            // instead of from the last result. Integer rounding therefore does not build up, and a
            // shape shrunk to almost nothing regains its form when enlarged. Code that changes the
            // points otherwise must drop the reference.
            if (m_reference_points == nullptr)
            {
                // Nothing has been changed yet when this fails, so returning leaves points,
                // gradients and rectangle in agreement.
                if (!ZVMemoryNewArray(m_point_count, m_reference_points))
                    return;
                memcpy(m_reference_points, m_points, m_point_count * sizeof(ZVPoint));
                m_reference_rect = GetInnerRect(m_rect);
                ZVU_offset_points(m_reference_points, m_point_count, -m_reference_rect.x, -m_reference_rect.y);
                // Two points on one vertical or horizontal keep their line when scaled.
                if (m_point_count == 2)
                {
                    if (m_reference_points[0].x == m_reference_points[1].x)
                    {
                        m_reference_points[1].x += 1;
                        m_reference_rect.width += 1;
                    }
                    if (m_reference_points[0].y == m_reference_points[1].y)
                    {
                        m_reference_points[1].y += 1;
                        m_reference_rect.height += 1;
                    }
                }
            }
            for (uint32_t i = 0; i < m_point_count; i++)
            {
                const ZVPoint &t_reference = m_reference_points[i];
                // A break is copied unscaled. The test reads the copy that was already offset, so
                // it depends on ZVU_offset_points leaving break entries alone.
                if (IsBreak(t_reference))
                {
                    m_points[i] = t_reference;
                    continue;
                }
                // Multiplying before dividing keeps the precision: a reference x of 30 in a width
                // of 100, scaled to an inner width of 50 at x 10, gives 30 * 50 / 100 + 10 = 25. A
                // reference of no width would divide by zero, so x then stays as it is.
                if (m_reference_rect.width != 0)
                    m_points[i].x =
                        int16_t(int32_t(t_reference.x) * t_inner.width / int32_t(m_reference_rect.width) + t_inner.x);
                if (m_reference_rect.height != 0)
                    m_points[i].y = int16_t(int32_t(t_reference.y) * t_inner.height / int32_t(m_reference_rect.height) +
                                            t_inner.y);
            }
        }
    }
    // The gradients must be scaled before ZVControl::SetRect, because ScaleGradient compares the
    // new rectangle with the old one still in m_rect.
    if (m_fill_gradient != nullptr)
        ScaleGradient(m_fill_gradient, p_rect);
    if (m_stroke_gradient != nullptr)
        ScaleGradient(m_stroke_gradient, p_rect);
    ZVControl::SetRect(p_rect);
    DropVertexCache();
    if (IsOpen())
        DirtyEditToolHandles();
}

// Moves or scales the three gradient points along with the shape, in the same way as SetRect does
// the points: a move shifts them, a resize maps saved offsets into the new inner rectangle.
void ZVGraphic::ScaleGradient(ZVGradientFill *p_gradient, const ZVRectangle &p_rect)
{
    ZVPoint *t_points[3] = {&p_gradient->from, &p_gradient->to, &p_gradient->via};
    if (p_rect.width == m_rect.width && p_rect.height == m_rect.height)
    {
        int32_t t_dx = p_rect.x - m_rect.x, t_dy = p_rect.y - m_rect.y;
        for (ZVPoint *t_point : t_points)
            *t_point = ZVPoint{int16_t(t_point->x + t_dx), int16_t(t_point->y + t_dy)};
        return;
    }
    ZVRectangle t_inner = GetInnerRect(p_rect);
    // The offsets are taken once, from the rectangle before the resize, and reused until the
    // reference is cleared. SetPoint clears it when an edited point changes the rectangle.
    if (!ZVGradientFillHasReference(p_gradient))
    {
        p_gradient->reference_rect = GetInnerRect(m_rect);
        for (uint32_t i = 0; i < 3; i++)
            p_gradient->reference_offsets[i] = ZVPoint{int16_t(t_points[i]->x - p_gradient->reference_rect.x),
                                                       int16_t(t_points[i]->y - p_gradient->reference_rect.y)};
    }
    const ZVRectangle &t_reference = p_gradient->reference_rect;
    for (uint32_t i = 0; i < 3; i++)
    {
        // An offset of 25 in a reference width of 100, mapped to an inner rectangle at x 10 with
        // width 200, gives 10 + 200 * 25 / 100 = 60.
        if (t_reference.width != 0)
            t_points[i]->x = int16_t(t_inner.x + int32_t(t_inner.width) * p_gradient->reference_offsets[i].x /
                                                     int32_t(t_reference.width));
        if (t_reference.height != 0)
            t_points[i]->y = int16_t(t_inner.y + int32_t(t_inner.height) * p_gradient->reference_offsets[i].y /
                                                     int32_t(t_reference.height));
    }
}

// Mirrors only the saved references: in a width of 100 an offset of 20 becomes 80. The live points
// and gradients stay put until a resize through SetRect maps them from the mirrored reference, and
// where no reference exists nothing changes.
void ZVGraphic::FlipHorizontal()
{
    if (m_reference_points != nullptr)
        for (uint32_t i = 0; i < m_point_count; i++)
            if (!IsBreak(m_reference_points[i]))
                m_reference_points[i].x = int16_t(m_reference_rect.width - m_reference_points[i].x);
    for (ZVGradientFill *t_gradient : {m_fill_gradient, m_stroke_gradient})
        if (t_gradient != nullptr && ZVGradientFillHasReference(t_gradient))
            for (ZVPoint &t_offset : t_gradient->reference_offsets)
                t_offset.x = int16_t(t_gradient->reference_rect.width - t_offset.x);
}

// The same mirroring on y, against the reference height. Flipping twice restores the old offsets.
void ZVGraphic::FlipVertical()
{
    if (m_reference_points != nullptr)
        for (uint32_t i = 0; i < m_point_count; i++)
            if (!IsBreak(m_reference_points[i]))
                m_reference_points[i].y = int16_t(m_reference_rect.height - m_reference_points[i].y);
    for (ZVGradientFill *t_gradient : {m_fill_gradient, m_stroke_gradient})
        if (t_gradient != nullptr && ZVGradientFillHasReference(t_gradient))
            for (ZVPoint &t_offset : t_gradient->reference_offsets)
                t_offset.y = int16_t(t_gradient->reference_rect.height - t_offset.y);
}

// ---- Point lists.

bool ZVGraphic::ClosePolygons(ZVPoint *&x_points, uint16_t &x_count)
{
    // Appends to each open run a copy of its first point: A B C break D E F becomes A B C A break
    // D E F D. On failure the list is left untouched and still belongs to the caller.
    if (GetStyle() != kZVGraphicStylePolygon || x_count <= 1)
        return true;
    uint32_t t_count = x_count;
    // A break at the very end is set aside so that it does not start an empty run, and is put back
    // after the last closing point.
    bool t_trailing_break = IsBreak(x_points[t_count - 1]);
    if (t_trailing_break)
        t_count -= 1;
    std::vector<ZVPoint> t_closed;
    t_closed.reserve(t_count + 16);
    bool t_changed = false;
    uint32_t t_start = 0;
    // The loop goes one step past the last point so that the final run, which has no break after
    // it, is closed as well.
    for (uint32_t i = 0; i <= t_count; i++)
    {
        if (i < t_count && !IsBreak(x_points[i]))
        {
            t_closed.push_back(x_points[i]);
            continue;
        }
        // The run t_start .. i - 1 ends here.
        if (i > t_start)
        {
            const ZVPoint &t_first = x_points[t_start], &t_last = x_points[i - 1];
            if (t_first.x != t_last.x || t_first.y != t_last.y)
            {
                t_closed.push_back(t_first);
                t_changed = true;
            }
        }
        if (i < t_count)
            t_closed.push_back(x_points[i]);
        t_start = i + 1;
    }
    if (!t_changed)
        return true;
    if (t_trailing_break)
        t_closed.push_back(x_points[x_count - 1]);
    if (t_closed.size() > kZVGraphicMaxPoints)
        return false;
    ZVPoint *t_points;
    if (!ZVMemoryNewArray(t_closed.size(), t_points))
        return false;
    memcpy(t_points, t_closed.data(), t_closed.size() * sizeof(ZVPoint));
    // This must be noted before the old array is freed. The caller may pass a copy of the pointer
    // instead of the member, and m_points would then be left pointing at freed memory.
    bool t_own = x_points == m_points;
    ZVMemoryDeleteArray(x_points);
    x_points = t_points;
    x_count = uint16_t(t_closed.size());
    if (t_own)
        m_points = t_points, m_point_count = x_count;
    // The reference is indexed in step with the points, so it cannot outlive a change of their
    // number.
    DropScalingReference();
    return true;
}

void ZVGraphic::SetPoint(uint32_t p_index, int16_t p_x, int16_t p_y, bool p_finish)
{
    // An index past the end is ignored.
    if (p_index >= m_point_count)
        return;
    ZVPoint &t_point = m_points[p_index];
    if (t_point.x == p_x && t_point.y == p_y)
        return;
    t_point = ZVPoint{p_x, p_y};
    // Otherwise the next resize would scale from the reference and put the point back at its old
    // place.
    DropScalingReference();
    // Without p_finish only the point itself is stored; closing, rectangle and redraw are left to
    // a later finishing call.
    if (!p_finish)
        return;
    if (GetFlag(kZVGraphicFlagFilled) && !ClosePolygons(m_points, m_point_count))
        return;
    ZVRectangle t_old = m_rect;
    ComputeRect();
    // The gradient offsets were measured in a rectangle that no longer applies, so the next resize
    // has to take them afresh.
    if (!SameRect(t_old, m_rect))
        for (ZVGradientFill *t_gradient : {m_fill_gradient, m_stroke_gradient})
            if (t_gradient != nullptr)
                ZVGradientFillClearReference(t_gradient);
    RedrawAfterChange(t_old);
}

// Places the corners on an ellipse inside m_rect, starting at m_angle degrees. The caller owns the
// array; a null array with a true result means there is no shape.
bool ZVGraphic::GetRegularPoints(ZVPoint *&r_points, uint32_t &r_count) const
{
    r_points = nullptr;
    r_count = 0;
    uint32_t t_n = m_poly_sides;
    // A stored side count below 3 (the setter never gives one) has no polygon.
    if (t_n < 3)
        return true;
    int16_t t_cx = int16_t(m_rect.x + (m_rect.width >> 1)), t_cy = int16_t(m_rect.y + (m_rect.height >> 1));
    // The radii stay one pixel inside the rectangle. For 100 by 100 at (0,0), four sides and angle
    // 0, the centre is (50,50), the radius 49 and the corners (99,50), (50,99), (1,50) and (50,1).
    int32_t t_rx = (m_rect.width >> 1) - 1, t_ry = (m_rect.height >> 1) - 1;
    double t_a0 = m_angle * 2 * M_PI / 360, t_step = 2 * M_PI / t_n;
    if (!ZVMemoryNewArray(t_n + 1, r_points))
        return false;
    for (uint32_t i = 0; i < t_n; i++)
        r_points[i] = ZVPoint{int16_t(t_cx + int32_t(std::trunc(std::cos(i * t_step + t_a0) * t_rx))),
                              int16_t(t_cy + int32_t(std::trunc(std::sin(i * t_step + t_a0) * t_ry)))};
    // The first corner is repeated to close the outline, hence the array of t_n + 1.
    r_points[t_n] = r_points[0];
    r_count = t_n + 1;
    return true;
}

// Gives the outline of any style as a new array the caller must free. False means the points could
// not be made, while true with a null array means there is nothing to outline.
bool ZVGraphic::GetEffectivePoints(ZVPoint *&r_points, uint32_t &r_count)
{
    r_points = nullptr;
    r_count = 0;
    switch (GetStyle())
    {
    case kZVGraphicStyleRectangle:
    {
        if (!ZVMemoryNewArray(4, r_points))
            return false;
        int32_t t_right = m_rect.x + m_rect.width, t_bottom = m_rect.y + m_rect.height;
        // The four corners are not closed by a fifth point, unlike the regular polygon's.
        r_points[0] = ZVPoint{m_rect.x, m_rect.y};
        r_points[1] = ZVPoint{int16_t(t_right), m_rect.y};
        r_points[2] = ZVPoint{int16_t(t_right), int16_t(t_bottom)};
        r_points[3] = ZVPoint{m_rect.x, int16_t(t_bottom)};
        r_count = 4;
        return true;
    }
    case kZVGraphicStyleRoundRect:
        return ZVU_make_oval_points(m_rect, m_round_radius, 0, 0, 0, r_points, r_count);
    case kZVGraphicStyleOval:
        // An arc of no degrees has no outline (the point generator reads 0 as the whole oval).
        if (m_arc_angle == 0)
            return true;
        // Half the longer side as radius rounds the corners fully into an oval. A full arc is
        // passed as 0, the generator's value for the whole oval.
        return ZVU_make_oval_points(m_rect, std::max(m_rect.width, m_rect.height) / 2, m_start_angle,
                                    m_arc_angle >= 360 ? 0 : m_arc_angle, 0, r_points, r_count);
    case kZVGraphicStyleRegular:
        return GetRegularPoints(r_points, r_count);
    default:
        if (m_point_count == 0)
            return true;
        // A copy is handed out, so callers can free the result for every style without touching
        // m_points.
        if (!ZVMemoryNewArray(m_point_count, r_points))
            return false;
        memcpy(r_points, m_points, m_point_count * sizeof(ZVPoint));
        r_count = m_point_count;
        return true;
    }
}

// ---- Redraws.

void ZVGraphic::RedrawAfterChange(const ZVRectangle &p_old_rect)
{
    // m_rect must already hold the new rectangle when this is called. The old and the new area are
    // both redrawn, as a shape that shrank or moved would otherwise leave traces behind.
    bool t_moved = !SameRect(p_old_rect, m_rect);
    if (t_moved && IsOpen() && (GetState(kZVControlStateSelected) || m_edit_tool != nullptr))
    {
        ZVRedrawInvalidateStackRect(this, p_old_rect);
        ZVRedrawInvalidateStackRect(this, m_rect);
    }
    // The owning group is told even when the graphic is not open, since its own extent may depend
    // on this one.
    ZVObjectNotifyOwningGroup(this);
    if (IsOpen())
        RedrawForRect(p_old_rect, p_old_rect.width != m_rect.width || p_old_rect.height != m_rect.height);
}

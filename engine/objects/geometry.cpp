// Rectangle, point, polygon and oval geometry on the engine's 16-bit rectangles and points.
//
// Fields are 16 bits but sums of them are not: every computation runs in 32 bits and the result is cut
// back to 16 bits only when stored, as the stack-file coordinates always have been.
#include <cmath>
#include <cstdlib>

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "foundation/memory.h"

// The grid is the engine's own "grid" and "gridsize" state: a copy here would miss what the property
// setters and the start-up defaults store there.
void ZVU_set_grid(bool p_on, uint16_t p_size)
{
    g_engine.grid = p_on;
    g_engine.grid_size = p_size;
}

bool ZVU_get_grid(uint16_t &r_size)
{
    // The size is handed back even when the grid is off, so the result has to be looked at as
    // well.
    r_size = g_engine.grid_size;
    return g_engine.grid;
}

// Keeps the low 16 bits and reads them as signed: 40000 becomes -25536.
static inline int16_t s_i16(int32_t p_value)
{
    return int16_t(uint16_t(uint32_t(p_value)));
}

// The same cut for sizes. A negative value wraps instead of becoming 0 (-1 gives 65535), so a
// difference that may go below zero has to be tested before it gets here.
static inline uint16_t s_u16(int32_t p_value)
{
    return uint16_t(uint32_t(p_value));
}

// The column just past the rectangle: x 10 and width 5 give 15. The sum needs 32 bits, because
// 32767 + 65535 fits neither 16-bit field.
static inline int32_t s_right(const ZVRectangle &p_rect)
{
    return int32_t(p_rect.x) + int32_t(p_rect.width);
}

static inline int32_t s_bottom(const ZVRectangle &p_rect)
{
    return int32_t(p_rect.y) + int32_t(p_rect.height);
}

ZVRectangle ZVU_set_rect(int16_t p_x, int16_t p_y, uint16_t p_width, uint16_t p_height)
{
    return ZVRectangle{p_x, p_y, p_width, p_height};
}

// Takes computed 32-bit values; what does not fit the fields wraps and is not pinned to the
// nearest limit.
ZVRectangle ZVU_set_rect32(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height)
{
    return ZVRectangle{s_i16(p_x), s_i16(p_y), s_u16(p_width), s_u16(p_height)};
}

// The right and bottom edges are exclusive: x 10 with width 5 holds 10 to 14 but not 15, and a
// rectangle of zero width or height holds no point.
bool ZVU_point_in_rect(const ZVRectangle &p_rect, int32_t p_x, int32_t p_y)
{
    return p_x >= p_rect.x && p_x < s_right(p_rect) && p_y >= p_rect.y && p_y < s_bottom(p_rect);
}

// Shared edges count as inside, so a rectangle lies within itself.
bool ZVU_rect_in_rect(const ZVRectangle &p_inner, const ZVRectangle &p_outer)
{
    return p_inner.x >= p_outer.x && s_right(p_inner) <= s_right(p_outer) && p_inner.y >= p_outer.y &&
           s_bottom(p_inner) <= s_bottom(p_outer);
}

// Widens p_b where it is a line, then intersects the two and asks whether any area is left. Only
// p_b is widened, so the order of the arguments matters.
bool ZVU_rects_touch(const ZVRectangle &p_a, const ZVRectangle &p_b)
{
    // A line (zero width or height) still touches what it crosses: it counts as one pixel thick, on the
    // side of it that faces the other rectangle.
    int32_t t_bx = p_b.x, t_by = p_b.y, t_bw = p_b.width, t_bh = p_b.height;
    if (t_bw == 0)
    {
        t_bw = 1;
        if (t_bx < p_a.x)
            t_bx--;
    }
    if (t_bh == 0)
    {
        t_bh = 1;
        if (t_by < p_a.y)
            t_by--;
    }
    int32_t t_left = t_bx > p_a.x ? t_bx : p_a.x;
    int32_t t_top = t_by > p_a.y ? t_by : p_a.y;
    int32_t t_right = t_bx + t_bw < s_right(p_a) ? t_bx + t_bw : s_right(p_a);
    int32_t t_bottom = t_by + t_bh < s_bottom(p_a) ? t_by + t_bh : s_bottom(p_a);
    // Strict comparisons: rectangles that merely share an edge, such as columns 0 to 9 and 10 to
    // 19, do not touch.
    return t_right > t_left && t_bottom > t_top;
}

// The points may come in any order, and both belong to the result, hence the + 1: x values 7 and 3
// give x 3 and width 5, and two equal points give a 1 by 1 rectangle.
ZVRectangle ZVU_rect_from_points(int16_t p_x1, int16_t p_y1, int16_t p_x2, int16_t p_y2)
{
    int32_t t_x = p_x1 < p_x2 ? p_x1 : p_x2;
    int32_t t_y = p_y1 < p_y2 ? p_y1 : p_y2;
    return ZVRectangle{s_i16(t_x), s_i16(t_y), s_u16(std::abs(int32_t(p_x2) - p_x1) + 1),
                       s_u16(std::abs(int32_t(p_y2) - p_y1) + 1)};
}

ZVRectangle ZVU_center_rect(const ZVRectangle &p_outer, uint16_t p_width, uint16_t p_height)
{
    // Halving by an arithmetic shift: rounds toward minus infinity when the inner one is larger.
    int32_t t_dx = (int32_t(p_outer.width) - int32_t(p_width)) >> 1;
    // An inner height of 10 in an outer one of 5 gives -5 >> 1 = -3, so the result starts 3 above
    // the outer rectangle.
    int32_t t_dy = (int32_t(p_outer.height) - int32_t(p_height)) >> 1;
    return ZVRectangle{s_i16(p_outer.x + t_dx), s_i16(p_outer.y + t_dy), p_width, p_height};
}

// Moves the rectangle into the bounds without changing its size.
ZVRectangle ZVU_clamp_rect(const ZVRectangle &p_rect, int32_t p_bx, int32_t p_by, int32_t p_bwidth,
                           int32_t p_bheight)
{
    int32_t t_x = p_rect.x, t_y = p_rect.y;
    // The far edge is corrected before the near one, so that the near edge wins when the rectangle
    // is larger than the bounds. In bounds 0 to 100, x 90 with width 30 moves to 70; with width
    // 150 it first goes to -50 and then back to 0.
    if (t_x + int32_t(p_rect.width) > p_bx + p_bwidth)
        t_x = p_bx + p_bwidth - int32_t(p_rect.width);
    if (t_x < p_bx)
        t_x = p_bx;
    if (t_y + int32_t(p_rect.height) > p_by + p_bheight)
        t_y = p_by + p_bheight - int32_t(p_rect.height);
    if (t_y < p_by)
        t_y = p_by;
    return ZVRectangle{s_i16(t_x), s_i16(t_y), p_rect.width, p_rect.height};
}

// Cuts the rectangle to the bounds: the larger of the near edges and the smaller of the far ones.
ZVRectangle ZVU_clip_rect(const ZVRectangle &p_rect, int32_t p_bx, int32_t p_by, int32_t p_bwidth,
                          int32_t p_bheight)
{
    int32_t t_left = p_rect.x > p_bx ? p_rect.x : p_bx;
    int32_t t_top = p_rect.y > p_by ? p_rect.y : p_by;
    int32_t t_right = s_right(p_rect) < p_bx + p_bwidth ? s_right(p_rect) : p_bx + p_bwidth;
    int32_t t_bottom = s_bottom(p_rect) < p_by + p_bheight ? s_bottom(p_rect) : p_by + p_bheight;
    // Without an overlap the far edge lies before the near one, and the size is set to 0 because
    // the negative difference would wrap to a large width. Columns 0 to 9 clipped to 20 to 24 give
    // x 20 and width 0.
    return ZVRectangle{s_i16(t_left), s_i16(t_top), s_u16(t_right > t_left ? t_right - t_left : 0),
                       s_u16(t_bottom > t_top ? t_bottom - t_top : 0)};
}

ZVRectangle ZVU_intersect_rect(const ZVRectangle &p_a, const ZVRectangle &p_b)
{
    // An empty operand is returned as it stands, keeping its own position and its other dimension,
    // rather than being moved by the clip.
    if (p_a.width == 0 || p_a.height == 0)
        return p_a;
    if (p_b.width == 0 || p_b.height == 0)
        return p_b;
    return ZVU_clip_rect(p_a, p_b.x, p_b.y, p_b.width, p_b.height);
}

ZVRectangle ZVU_union_rect(const ZVRectangle &p_a, const ZVRectangle &p_b)
{
    // An empty rectangle adds nothing, so its position must not stretch the result. When both are
    // empty the result is p_b.
    if (p_a.width == 0 || p_a.height == 0)
        return p_b;
    if (p_b.width == 0 || p_b.height == 0)
        return p_a;
    int32_t t_left = p_a.x < p_b.x ? p_a.x : p_b.x;
    int32_t t_top = p_a.y < p_b.y ? p_a.y : p_b.y;
    int32_t t_right = s_right(p_a) > s_right(p_b) ? s_right(p_a) : s_right(p_b);
    int32_t t_bottom = s_bottom(p_a) > s_bottom(p_b) ? s_bottom(p_a) : s_bottom(p_b);
    return ZVRectangle{s_i16(t_left), s_i16(t_top), s_u16(t_right - t_left), s_u16(t_bottom - t_top)};
}

// Only a cover that matches the rectangle exactly in x and width, or in y and height, takes
// anything away, since otherwise the rest would not be a rectangle. For any other cover the
// rectangle comes back unchanged.
ZVRectangle ZVU_subtract_rect(const ZVRectangle &p_rect, const ZVRectangle &p_cover)
{
    ZVRectangle t_rect = p_rect;
    if (p_cover.x == p_rect.x && p_cover.width == p_rect.width)
    {
        // The cover starts at or below the top, so the part above it is kept: y 0 with height 100
        // under a cover at y 60 leaves height 60.
        if (p_cover.y >= p_rect.y)
            t_rect.height = s_u16(int32_t(p_cover.y) - p_rect.y);
        else
        {
            // What is left below the cover.
            int32_t t_bottom = s_bottom(p_rect);
            int32_t t_top = s_bottom(p_cover);
            t_rect.y = s_i16(t_top);
            t_rect.height = s_u16(t_bottom > t_top ? t_bottom - t_top : 0);
        }
    }
    else if (p_cover.y == p_rect.y && p_cover.height == p_rect.height)
    {
        // The cover starts left of the rectangle, so what is left begins at the cover's right
        // edge; the width becomes 0 when the cover reaches past the rectangle.
        if (p_cover.x < p_rect.x)
        {
            int32_t t_right = s_right(p_rect);
            int32_t t_left = s_right(p_cover);
            t_rect.x = s_i16(t_left);
            t_rect.width = s_u16(t_right > t_left ? t_right - t_left : 0);
        }
        else
            t_rect.width = s_u16(int32_t(p_cover.x) - p_rect.x);
    }
    return t_rect;
}

// Moves each side inward by p_n, or outward when it is negative: width 10 reduced by 3 leaves 4. A
// size that would go below zero becomes 0, while the corner still moves by the full p_n.
ZVRectangle ZVU_reduce_rect(const ZVRectangle &p_rect, int32_t p_n)
{
    int32_t t_width = int32_t(p_rect.width) - 2 * p_n;
    int32_t t_height = int32_t(p_rect.height) - 2 * p_n;
    return ZVRectangle{s_i16(p_rect.x + p_n), s_i16(p_rect.y + p_n), s_u16(t_width < 0 ? 0 : t_width),
                       s_u16(t_height < 0 ? 0 : t_height)};
}

// A negative p_n divides instead of multiplying: -2 halves position and size. Division truncates
// toward zero, so an x of -5 becomes -2.
ZVRectangle ZVU_scale_rect_by(const ZVRectangle &p_rect, int32_t p_n)
{
    if (p_n >= 0)
        return ZVRectangle{s_i16(p_rect.x * p_n), s_i16(p_rect.y * p_n), s_u16(p_rect.width * p_n),
                           s_u16(p_rect.height * p_n)};
    int32_t t_d = -p_n;
    return ZVRectangle{s_i16(p_rect.x / t_d), s_i16(p_rect.y / t_d), s_u16(p_rect.width / t_d),
                       s_u16(p_rect.height / t_d)};
}

ZVRectangle ZVU_offset_rect(const ZVRectangle &p_rect, int32_t p_dx, int32_t p_dy)
{
    return ZVRectangle{s_i16(p_rect.x + p_dx), s_i16(p_rect.y + p_dy), p_rect.width, p_rect.height};
}

void ZVU_offset_points(ZVPoint *x_points, uint32_t p_count, int32_t p_dx, int32_t p_dy)
{
    // Break points are markers that separate outlines, not positions; moving them would make them
    // unrecognisable and join the pieces.
    for (uint32_t i = 0; i < p_count; i++)
        if (!ZVPointIsBreak(x_points[i]))
        {
            x_points[i].x = s_i16(x_points[i].x + p_dx);
            x_points[i].y = s_i16(x_points[i].y + p_dy);
        }
}

void ZVU_snap_to_grid(int16_t &x_coordinate)
{
    // A size of 0 is turned away here because the code below divides by it.
    if (!g_engine.grid || g_engine.grid_size == 0)
        return;
    int32_t t_grid = g_engine.grid_size;
    // Adding half a grid step before the division rounds to the nearest line: with a grid of 4, 5
    // becomes 4 and 6 becomes 8.
    x_coordinate = s_i16(((t_grid / 2 + x_coordinate) / t_grid) * t_grid);
}

static inline int64_t s_distance_squared(int64_t p_x1, int64_t p_y1, int64_t p_x2, int64_t p_y2)
{
    return (p_x2 - p_x1) * (p_x2 - p_x1) + (p_y2 - p_y1) * (p_y2 - p_y1);
}

// Projects the point onto the segment's line and measures to the projection, or to the nearer end
// when that falls outside the segment. The result stays squared, so callers compare it with a
// squared tolerance.
int64_t ZVU_segment_distance_squared(int32_t p_x1, int32_t p_y1, int32_t p_x2, int32_t p_y2, int32_t p_px,
                                     int32_t p_py)
{
    int64_t t_dx = int64_t(p_x2) - p_x1;
    int64_t t_dy = int64_t(p_y2) - p_y1;
    // A segment of no length has no direction, and the division below would be by zero.
    if (t_dx == 0 && t_dy == 0)
        return s_distance_squared(p_px, p_py, p_x1, p_y1);
    // Where the projection falls along the segment: 0 at the first end, 1 at the second. From
    // (0,0) to (10,0), the point (4,3) gives 0.4 and so a squared distance of 9.
    double t_r = (double(p_px - int64_t(p_x1)) * double(t_dx) + double(p_py - int64_t(p_y1)) * double(t_dy)) /
                 (double(t_dx) * double(t_dx) + double(t_dy) * double(t_dy));
    if (t_r <= 0)
        return s_distance_squared(p_px, p_py, p_x1, p_y1);
    if (t_r >= 1)
        return s_distance_squared(p_px, p_py, p_x2, p_y2);
    // The projection is cut to whole coordinates, so the result is exact only when it falls on
    // such a point.
    int64_t t_fx = int64_t(p_x1 + t_r * double(t_dx));
    int64_t t_fy = int64_t(p_y1 + t_r * double(t_dy));
    return s_distance_squared(p_px, p_py, t_fx, t_fy);
}

bool ZVU_point_near_polyline(const ZVPoint *p_points, uint32_t p_count, int32_t p_px, int32_t p_py,
                             uint32_t p_line_size)
{
    int64_t t_half = int64_t(p_line_size / 2);
    // Half the line's thickness plus a fixed margin, both squared. A line size of 1 gives 16, so
    // the point must be less than 4 away; a size of 10 gives 25 + 16 = 41.
    int64_t t_tolerance = t_half * t_half + 16;
    // Written as i + 1 < p_count because p_count - 1 would wrap for an empty array. A single point
    // has no segment and is never near.
    for (uint32_t i = 0; i + 1 < p_count; i++)
        if (ZVU_segment_distance_squared(p_points[i].x, p_points[i].y, p_points[i + 1].x, p_points[i + 1].y, p_px,
                                         p_py) < t_tolerance)
            return true;
    return false;
}

// Even-odd test: the point is inside when the ray crosses an odd number of edges. Only edges
// between neighbours in the array are looked at, so a closed outline has to repeat its first point
// at the end.
bool ZVU_point_in_polygon(const ZVPoint *p_points, uint32_t p_count, int32_t p_px, int32_t p_py)
{
    if (p_count < 2)
        return false;
    // Crossings of the ray from the point towards +x. The points are taken relative to the point as they
    // are read rather than moved in place, so that the caller's array is never written.
    auto t_relative = [&](uint32_t i, int64_t &r_x, int64_t &r_y) {
        if (ZVPointIsBreak(p_points[i]))
        {
            r_x = p_points[i].x;
            r_y = p_points[i].y;
        }
        else
        {
            r_x = int64_t(p_points[i].x) - p_px;
            r_y = int64_t(p_points[i].y) - p_py;
        }
    };
    uint32_t t_crossings = 0;
    for (uint32_t i = 0; i + 1 < p_count; i++)
    {
        int64_t t_x1, t_y1, t_x2, t_y2;
        t_relative(i, t_x1, t_y1);
        t_relative(i + 1, t_x2, t_y2);
        // An edge counts only when its ends lie on different sides of the ray, with y 0 belonging
        // to the positive side. A corner lying exactly on the ray is thus not counted twice where
        // the outline passes through, horizontal edges drop out, and the division below never has
        // a zero divisor.
        if ((t_y1 < 0) == (t_y2 < 0))
            continue;
        // Both ends to the right settle the crossing without computing it, as the next case does
        // for edges to the left.
        if (t_x1 > 0 && t_x2 > 0)
            t_crossings++;
        else if (t_x1 <= 0 && t_x2 < 0)
            continue;
        else if (t_x1 - t_y1 * (t_x2 - t_x1) / (t_y2 - t_y1) > 0)
            t_crossings++;
    }
    return (t_crossings & 1) != 0;
}

// The quarter circle from 0 to 90 degrees: x = sin(angle) and y = 1 - cos(angle), in units of 32767.
static ZVPoint s_quarter_circle[91];
static bool s_quarter_circle_made = false;

// Fills the table on the first call and returns the same static array from then on, so the caller
// must not free it.
const ZVPoint *ZVU_quarter_circle_table()
{
    if (!s_quarter_circle_made)
    {
        for (int i = 0; i <= 90; i++)
        {
            double t_angle = i * 0.017453292519943295;
            // Truncated, not rounded: at 30 degrees x is 16383. The scale of 32767 is the largest
            // that a signed 16-bit field holds.
            s_quarter_circle[i].x = int16_t(sin(t_angle) * 32767.0);
            s_quarter_circle[i].y = int16_t(32767.0 - cos(t_angle) * 32767.0);
        }
        s_quarter_circle_made = true;
    }
    return s_quarter_circle;
}

bool ZVU_make_oval_points(const ZVRectangle &p_rect, uint32_t p_radius, uint32_t p_start_angle,
                          uint32_t p_arc_angle, uint32_t p_flags, ZVPoint *&r_points, uint32_t &r_count)
{
    const ZVPoint *t_table = ZVU_quarter_circle_table();

    int32_t t_rx = int32_t(p_radius), t_ry = int32_t(p_radius);
    // Limits each radius so that opposite corner arcs do not overlap: a width of 20 allows at most
    // 9. Sides shorter than 2 would give -1 here, which the tests below raise to 0.
    if (t_rx > p_rect.width / 2 - 1)
        t_rx = p_rect.width / 2 - 1;
    if (t_ry > p_rect.height / 2 - 1)
        t_ry = p_rect.height / 2 - 1;
    if (t_rx < 0)
        t_rx = 0;
    if (t_ry < 0)
        t_ry = 0;

    ZVPoint *t_points;
    // The loop stores at most one point for each of its 360 steps, so this size is never exceeded.
    if (!ZVMemoryNewArray(361, t_points))
        return false;

    int32_t t_left = p_rect.x, t_top = p_rect.y;
    // The last column inside the rectangle, not the one past it: x 10 with width 20 gives 29, so
    // the outline stays within its pixels.
    int32_t t_right = int32_t(p_rect.x) + int32_t(p_rect.width) - 1;
    int32_t t_bottom = int32_t(p_rect.y) + int32_t(p_rect.height) - 1;

    uint32_t t_start = p_start_angle % 360;
    uint32_t t_end = t_start + p_arc_angle;
    uint32_t t_count = 0;
    for (uint32_t i = 0; i < 360; i++)
    {
        bool t_in_arc = true;
        if (p_arc_angle != 0)
        {
            // Both ends of the arc are included. One that runs past 360 is tested in two parts:
            // start 350 with arc 20 ends at 370, so degrees 350 to 359 and 0 to 10 belong to it.
            if (t_end < 360)
                t_in_arc = i >= t_start && i <= t_end;
            else
                t_in_arc = i >= t_start || i <= t_end - 360;
        }

        ZVPoint t_point;
        if (t_in_arc)
        {
            uint32_t t_quadrant = i / 90;
            uint32_t t_step = i % 90;
            int32_t t_x, t_y;
            // Counterclockwise from three o'clock: each quadrant walks its corner arc from the end where
            // the previous quadrant stopped.
            switch (t_quadrant)
            {
                case 0: {
                    const ZVPoint &t_q = t_table[90 - t_step];
                    // The product fits 32 bits, since the radius is at most 32766 and the table
                    // value at most 32767. Multiplying before dividing keeps the fraction.
                    t_x = t_right - t_rx + t_q.x * t_rx / 32767;
                    t_y = t_top + t_q.y * t_ry / 32767;
                    break;
                }
                case 1: {
                    const ZVPoint &t_q = t_table[t_step];
                    t_x = t_left + t_rx - t_q.x * t_rx / 32767;
                    t_y = t_top + t_q.y * t_ry / 32767;
                    break;
                }
                case 2: {
                    const ZVPoint &t_q = t_table[90 - t_step];
                    t_x = t_left + t_rx - t_q.x * t_rx / 32767;
                    t_y = t_bottom - t_q.y * t_ry / 32767;
                    break;
                }
                default: {
                    const ZVPoint &t_q = t_table[t_step];
                    t_x = t_right - t_rx + t_q.x * t_rx / 32767;
                    t_y = t_bottom - t_q.y * t_ry / 32767;
                    break;
                }
            }
            t_point = ZVPoint{s_i16(t_x), s_i16(t_y)};
        }
        else if ((p_flags & kZVOvalFlagWedge) != 0)
            t_point = ZVPoint{s_i16(t_left + t_rx), s_i16(t_top + t_ry)};
        else
            continue;

        // Neighbouring degrees often land on the same pixel, and a run of wedge centres is one
        // point repeated; only the first is stored. With a radius of 0 the full outline shrinks to
        // the four corners.
        if (t_count != 0 && t_points[t_count - 1].x == t_point.x && t_points[t_count - 1].y == t_point.y)
            continue;
        t_points[t_count++] = t_point;
    }

    if (t_count != 0 && t_count < 361)
    {
        // Kept at 361 points when shrinking fails.
        ZVPoint *t_shrunk;
        if (ZVMemoryReallocate(t_points, size_t(t_count) * sizeof(ZVPoint), t_shrunk))
            t_points = t_shrunk;
    }
    r_points = t_points;
    r_count = t_count;
    return true;
}

// Describes a channel mask by its lowest run of set bits: 0x00FF0000 gives shift 16 and width 8.
// Bits above a gap are ignored, so 0xF0F gives width 4.
void ZVU_mask_shift_and_width(uint32_t p_mask, uint32_t &r_shift, uint32_t &r_width)
{
    // Counting the trailing zeros of 0 is undefined. The shift of 32 must not be applied to a
    // 32-bit value, so a width of 0 has to be tested first.
    if (p_mask == 0)
    {
        r_shift = 32;
        r_width = 0;
        return;
    }
    uint32_t t_shift = uint32_t(__builtin_ctz(p_mask));
    uint32_t t_rest = p_mask >> t_shift;
    // Inverting the shifted mask turns the end of the run into the lowest set bit. A full mask
    // would invert to 0, hence its own case.
    uint32_t t_width = t_rest == 0xFFFFFFFFu ? 32 : uint32_t(__builtin_ctz(~t_rest));
    r_shift = t_shift;
    r_width = t_width;
}

// Wraps whole numbers from 1 up into 1 to n rather than 0 to n - 1: with n 3, 3 stays 3 and 4
// becomes 1. Negative values mirror this, so -4 becomes -1. The sign of p_n is ignored, and an n
// of 0 gives NaN.
double ZVU_wrap_real(double p_x, double p_n)
{
    double t_n = fabs(p_n);
    if (p_x >= 0)
        return fmod(p_x - 1, t_n) + 1;
    return -(fmod(-p_x - 1, t_n) + 1);
}

// Dividing by 65535 and not 65536 makes the full component exactly 1.0.
double ZVU_color_component_to_real(uint16_t p_component)
{
    return p_component / 65535.0;
}

uint16_t ZVU_real_to_color_component(double p_real)
{
    // Out-of-range and NaN inputs are pinned: converting them to an integer type would be undefined.
    double t_value = p_real * 65535.0;
    // Written as a negated comparison because every comparison with NaN is false, which sends NaN
    // here too.
    if (!(t_value > 0))
        return 0;
    if (t_value >= 65535.0)
        return 65535;
    // Truncates: 0.5 gives 32767.5 and is stored as 32767.
    return uint16_t(t_value);
}

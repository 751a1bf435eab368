// Shape paths: the one-allocation path and the constructors that fix how engine shapes become curves.
#include "engine/controls/shape_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/memory.h"

namespace
{
// The cubic that best follows a quarter circle puts its control points this far along the tangents.
constexpr int64_t kKappa = 36195;

// Collects commands and half-pixel coordinates, then makes the path in one allocation.
class PathBuilder
{
  public:
    // A command carries no coordinates itself: the caller must add as many points as PointsOf
    // gives for it, or whoever walks the path pairs the wrong points with the commands after it.
    void Command(uint8_t p_command) { m_commands.push_back(p_command); }
    // A coordinate pair already in half pixels.
    void Point(int64_t p_hx, int64_t p_hy)
    {
        // Stored coordinates are in 1/256 of a pixel, so a half pixel is 128 units. Pixel 10 with
        // the adjustment is 21 half pixels and is stored as 2688, which is 10.5 * 256.
        m_points.push_back(int32_t(p_hx * 128));
        m_points.push_back(int32_t(p_hy * 128));
    }
    void MoveTo(int64_t p_hx, int64_t p_hy)
    {
        Command(kZVPathCommandMoveTo);
        Point(p_hx, p_hy);
    }
    void LineTo(int64_t p_hx, int64_t p_hy)
    {
        Command(kZVPathCommandLineTo);
        Point(p_hx, p_hy);
    }
    ZVPath *Finish()
    {
        // The terminator is what CountCommandsAndPoints stops at, since a path does not store its
        // lengths. Finish appends it on each call, so it must be called once per builder. The
        // result is null if the allocation fails.
        Command(kZVPathCommandEnd);
        return ZVPathCreateFromArrays(m_commands.data(), uint32_t(m_commands.size()), m_points.data(),
                                      uint32_t(m_points.size() / 2));
    }

  private:
    std::vector<uint8_t> m_commands;
    // Two entries per point, x then y, hence the halved count in Finish.
    std::vector<int32_t> m_points;
};

// An engine coordinate in half pixels, on the pixel's centre with the adjustment.
int64_t Half(int32_t p_coordinate, bool p_adjust)
{
    // Widened before doubling, so a large 32-bit coordinate cannot overflow. Coordinate 10 gives
    // 20, or 21 with the adjustment.
    return 2 * int64_t(p_coordinate) + (p_adjust ? 1 : 0);
}

// One cubic of an elliptic arc from a to b degrees (b - a at most 90), all in half pixels.
void ArcPiece(PathBuilder &x_builder, double p_cx, double p_cy, double p_rx, double p_ry, double p_a, double p_b,
              bool p_first)
{
    double t_kx, t_ky;
    // A full quarter takes the same constant and truncation as the rounded rectangle's corners. A
    // radius of 100 puts the control points 55 along the tangent (100 * 36195 / 65536 = 55.2).
    if (p_b - p_a == 90)
    {
        t_kx = std::trunc(p_rx * kKappa / 65536);
        t_ky = std::trunc(p_ry * kKappa / 65536);
    }
    else
    {
        // The general form of the same distance, 4/3 of the tangent of a quarter of the sweep,
        // times the radius. A sweep of 45 degrees at radius 100 gives 26.5, truncated to 26.
        double t_t = 4 * std::tan((p_b - p_a) * M_PI / 720);
        t_kx = std::trunc(p_rx * t_t / 3);
        t_ky = std::trunc(p_ry * t_t / 3);
    }
    double t_a = p_a * M_PI / 180, t_b = p_b * M_PI / 180;
    // The sine is subtracted because y grows downwards: 0 degrees is at the right and angles run
    // counter-clockwise on screen.
    double t_sx = p_rx * std::cos(t_a) + p_cx, t_sy = p_cy - p_ry * std::sin(t_a);
    double t_ex = p_rx * std::cos(t_b) + p_cx, t_ey = p_cy - p_ry * std::sin(t_b);
    // Later pieces continue from the point where the previous cubic ended; a second move would
    // break the arc into separate subpaths.
    if (p_first)
        x_builder.MoveTo(int64_t(std::trunc(t_sx)), int64_t(std::trunc(t_sy)));
    x_builder.Command(kZVPathCommandCubicTo);
    // The first control point lies ahead of the start along its tangent, the second lies behind
    // the end along its own. At 0 degrees the first is straight above the start.
    x_builder.Point(int64_t(std::trunc(t_sx - t_kx * std::sin(t_a))), int64_t(std::trunc(t_sy - t_ky * std::cos(t_a))));
    x_builder.Point(int64_t(std::trunc(t_ex + t_kx * std::sin(t_b))), int64_t(std::trunc(t_ey + t_ky * std::cos(t_b))));
    x_builder.Point(int64_t(std::trunc(t_ex)), int64_t(std::trunc(t_ey)));
}

// The pieces of an arc; false when the arc is empty.
bool Arc(PathBuilder &x_builder, const ZVRectangle &p_rect, uint32_t p_start, uint32_t p_arc, bool p_adjust,
         double &r_cx, double &r_cy)
{
    // Nothing has been added to the builder and the centre is not set in this case, so a caller
    // must not use either.
    if (p_rect.width == 0 || p_rect.height == 0 || p_arc == 0)
        return false;
    if (p_arc > 360)
        p_arc = 360;
    uint32_t t_start = p_start % 360;
    // The centre in half pixels, twice x plus half the width: x 10 and width 20 give 40, which is
    // pixel 20. It is a whole number, so converting it to an integer later loses nothing.
    r_cx = 2.0 * p_rect.x + p_rect.width;
    r_cy = 2.0 * p_rect.y + p_rect.height;
    // A radius of half the width, counted in half pixels, is the width itself. The adjustment
    // takes off one half pixel, which puts the edge on the centres of the outermost pixels, as for
    // rectangles.
    double t_rx = p_rect.width - (p_adjust ? 1 : 0), t_ry = p_rect.height - (p_adjust ? 1 : 0);
    uint32_t t_remaining = p_arc;
    bool t_first = true;
    while (t_remaining != 0)
    {
        // Pieces end at multiples of 90 degrees, so none exceeds what ArcPiece accepts and whole
        // quarters use its constant. Start 30 with sweep 100 gives 30 to 90, then 90 to 130. A
        // piece is at least 1 degree, so the loop ends.
        uint32_t t_piece = 90 - (t_start % 90);
        if (t_piece > t_remaining)
            t_piece = t_remaining;
        ArcPiece(x_builder, r_cx, r_cy, t_rx, t_ry, t_start, t_start + t_piece, t_first);
        t_first = false;
        t_start += t_piece;
        t_remaining -= t_piece;
    }
    return true;
}

ZVPath *PointRun(const ZVPoint *p_points, uint32_t p_count, bool p_adjust, bool p_close)
{
    if (p_count == 0)
        return ZVPathCreateEmpty();
    PathBuilder t_builder;
    t_builder.MoveTo(Half(p_points[0].x, p_adjust), Half(p_points[0].y, p_adjust));
    for (uint32_t i = 1; i < p_count; i++)
        t_builder.LineTo(Half(p_points[i].x, p_adjust), Half(p_points[i].y, p_adjust));
    if (p_close)
        t_builder.Command(kZVPathCommandClose);
    return t_builder.Finish();
}

uint32_t PointsOf(uint8_t p_command)
{
    // Must agree with the points the constructors add for each command. Close and End fall to the
    // default and have none.
    switch (p_command)
    {
    case kZVPathCommandMoveTo:
    case kZVPathCommandLineTo:
        return 1;
    case kZVPathCommandCubicTo:
        return 3;
    case kZVPathCommandQuadraticTo:
        return 2;
    default:
        return 0;
    }
}
} // namespace

ZVPath *ZVPath::Retain()
{
    m_references += 1;
    return this;
}

void ZVPath::Release()
{
    // The commands and points live in the same block as the path, so one deallocation frees them
    // all. The pointer is dead after the last release.
    if (--m_references == 0)
        ZVMemoryDeallocate(this);
}

void ZVPath::CountCommandsAndPoints(uint32_t &r_commands, uint32_t &r_points) const
{
    uint32_t t_commands = 0, t_points = 0;
    for (;;)
    {
        // The terminator is counted too, so the result can be handed straight to
        // ZVPathCreateFromArrays. A rectangle has 6 commands (move, three lines, close, end) and 4
        // points. A path without a terminator would be read past its end.
        uint8_t t_command = m_commands[t_commands++];
        if (t_command == kZVPathCommandEnd)
            break;
        t_points += PointsOf(t_command);
    }
    r_commands = t_commands;
    r_points = t_points;
}

ZVPath *ZVPathCreateFromArrays(const uint8_t *p_commands, uint32_t p_command_count, const int32_t *p_points,
                               uint32_t p_point_count)
{
    // The command area is padded past the last command to a multiple of four, so the points stay aligned.
    size_t t_command_area = (size_t(p_command_count) + 4) & ~size_t(3);
    // With 6 commands the area is 8 bytes, and with 4 it is also 8, as at least one byte of
    // padding always follows. Four points then add 32 bytes.
    size_t t_size = sizeof(ZVPath) + t_command_area + size_t(p_point_count) * 2 * sizeof(int32_t);
    void *t_block = nullptr;
    if (!ZVMemoryAllocate(t_size, t_block))
        return nullptr;
    // No constructor runs on this block, so the fields have to be filled in by hand before the
    // path is returned.
    ZVPath *t_path = static_cast<ZVPath *>(t_block);
    uint8_t *t_commands = static_cast<uint8_t *>(t_block) + sizeof(ZVPath);
    memset(t_commands, 0, t_command_area);
    if (p_command_count != 0)
        memcpy(t_commands, p_commands, p_command_count);
    int32_t *t_points = reinterpret_cast<int32_t *>(t_commands + t_command_area);
    // The empty path passes a null array with a count of 0, and memcpy must not be given a null
    // pointer even for no bytes.
    if (p_point_count != 0)
        memcpy(t_points, p_points, size_t(p_point_count) * 2 * sizeof(int32_t));
    // This first reference belongs to the caller, who gives it up with Release.
    t_path->m_references = 1;
    t_path->m_commands = t_commands;
    t_path->m_points = t_points;
    return t_path;
}

ZVPath *ZVPathCreateEmpty()
{
    // Held for the life of the program by this pointer's own reference.
    static ZVPath *s_empty = nullptr;
    if (s_empty == nullptr)
    {
        const uint8_t kEnd = kZVPathCommandEnd;
        s_empty = ZVPathCreateFromArrays(&kEnd, 1, nullptr, 0);
        // The pointer stays null after a failed allocation, so the next call tries again.
        if (s_empty == nullptr)
            return nullptr;
    }
    // The caller gets a reference of its own and releases it like that of any other path; balanced
    // releases never bring the shared path to zero.
    return s_empty->Retain();
}

ZVPath *ZVPathCreateLine(int32_t p_x1, int32_t p_y1, int32_t p_x2, int32_t p_y2, bool p_adjust)
{
    PathBuilder t_builder;
    t_builder.MoveTo(Half(p_x1, p_adjust), Half(p_y1, p_adjust));
    t_builder.LineTo(Half(p_x2, p_adjust), Half(p_y2, p_adjust));
    return t_builder.Finish();
}

ZVPath *ZVPathCreatePolyline(const ZVPoint *p_points, uint32_t p_count, bool p_adjust)
{
    return PointRun(p_points, p_count, p_adjust, false);
}

ZVPath *ZVPathCreatePolygon(const ZVPoint *p_points, uint32_t p_count, bool p_adjust)
{
    return PointRun(p_points, p_count, p_adjust, true);
}

ZVPath *ZVPathCreateSegments(const ZVPoint *p_points, uint32_t p_segment_count, bool p_adjust)
{
    if (p_segment_count == 0)
        return ZVPathCreateEmpty();
    PathBuilder t_builder;
    for (uint32_t i = 0; i < p_segment_count; i++)
    {
        // Each segment takes two points of its own, so the array must hold twice p_segment_count
        // entries.
        const ZVPoint &t_from = p_points[2 * i], &t_to = p_points[2 * i + 1];
        t_builder.MoveTo(Half(t_from.x, p_adjust), Half(t_from.y, p_adjust));
        t_builder.LineTo(Half(t_to.x, p_adjust), Half(t_to.y, p_adjust));
    }
    return t_builder.Finish();
}

ZVPath *ZVPathCreateFromPoints(const ZVPoint *p_points, uint32_t p_count, bool p_adjust)
{
    if (p_count == 0)
        return ZVPathCreateEmpty();
    PathBuilder t_builder;
    bool t_start = true;
    for (uint32_t i = 0; i < p_count; i++)
    {
        // A point with this x is only a marker and its y is ignored. The next real point starts a
        // new subpath, and several markers in a row act as one.
        if (p_points[i].x == kZVPathBreakX)
        {
            t_start = true;
            continue;
        }
        if (t_start)
            t_builder.MoveTo(Half(p_points[i].x, p_adjust), Half(p_points[i].y, p_adjust));
        else
            t_builder.LineTo(Half(p_points[i].x, p_adjust), Half(p_points[i].y, p_adjust));
        t_start = false;
    }
    t_builder.Command(kZVPathCommandClose);
    return t_builder.Finish();
}

ZVPath *ZVPathCreateRectangle(const ZVRectangle &p_rect, bool p_adjust)
{
    if (p_rect.width == 0 || p_rect.height == 0)
        return ZVPathCreateEmpty();
    // One less with the adjustment, so the edges run through the centres of the outermost pixels:
    // x 10 and width 5 give 10.5 to 14.5.
    int32_t t_w = p_rect.width - (p_adjust ? 1 : 0), t_h = p_rect.height - (p_adjust ? 1 : 0);
    int64_t t_left = Half(p_rect.x, p_adjust), t_top = Half(p_rect.y, p_adjust);
    int64_t t_right = Half(p_rect.x + t_w, p_adjust), t_bottom = Half(p_rect.y + t_h, p_adjust);
    PathBuilder t_builder;
    t_builder.MoveTo(t_left, t_top);
    t_builder.LineTo(t_right, t_top);
    t_builder.LineTo(t_right, t_bottom);
    t_builder.LineTo(t_left, t_bottom);
    t_builder.Command(kZVPathCommandClose);
    return t_builder.Finish();
}

ZVPath *ZVPathCreateRoundedRectangle(const ZVRectangle &p_rect, uint32_t p_radius, bool p_adjust)
{
    // An adjusted side of 1 would shrink to nothing below, so it counts as empty here; the plain
    // rectangle still makes a path for it.
    if (p_rect.width == 0 || p_rect.height == 0 || (p_adjust && (p_rect.width == 1 || p_rect.height == 1)))
        return ZVPathCreateEmpty();
    if (p_radius == 0)
        return ZVPathCreateRectangle(p_rect, p_adjust);
    int64_t t_x = 2 * int64_t(p_rect.x), t_y = 2 * int64_t(p_rect.y);
    int64_t t_w = 2 * int64_t(p_rect.width), t_h = 2 * int64_t(p_rect.height);
    // Moves every side in by half a pixel: one unit on the origin and two off each size.
    if (p_adjust)
    {
        t_x += 1;
        t_y += 1;
        t_w -= 2;
        t_h -= 2;
    }
    // The radius is capped at half the side so that opposite corners meet but never cross. An
    // adjusted width of 20 is 38 half pixels, so a radius of 30 pixels (60) is cut to 19.
    int64_t t_rx = std::min<int64_t>(t_w / 2, 2 * int64_t(p_radius));
    int64_t t_ry = std::min<int64_t>(t_h / 2, 2 * int64_t(p_radius));
    int64_t t_kx = t_rx * kKappa / 65536, t_ky = t_ry * kKappa / 65536;
    // Happens only when both radii are at most one half pixel; the curves would have no bulge, so
    // plain corners are used.
    if (t_kx == 0 && t_ky == 0)
        return ZVPathCreateRectangle(p_rect, p_adjust);
    // The lines where the straight edges stop and the corners begin: left, right, top and bottom.
    int64_t t_li = t_x + t_rx, t_ri = t_x + t_w - t_rx, t_ti = t_y + t_ry, t_bi = t_y + t_h - t_ry;
    int64_t t_r = t_x + t_w, t_b = t_y + t_h;
    PathBuilder t_builder;
    auto t_cubic = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3, int64_t y3) {
        t_builder.Command(kZVPathCommandCubicTo);
        t_builder.Point(x1, y1);
        t_builder.Point(x2, y2);
        t_builder.Point(x3, y3);
    };
    // Starts at the right end of the top edge and runs clockwise on screen. The last corner ends
    // at the left of the top edge, and the close command draws that edge.
    t_builder.MoveTo(t_ri, t_y);
    t_cubic(t_ri + t_kx, t_y, t_r, t_ti - t_ky, t_r, t_ti);
    t_builder.LineTo(t_r, t_bi);
    t_cubic(t_r, t_bi + t_ky, t_ri + t_kx, t_b, t_ri, t_b);
    t_builder.LineTo(t_li, t_b);
    t_cubic(t_li - t_kx, t_b, t_x, t_bi + t_ky, t_x, t_bi);
    t_builder.LineTo(t_x, t_ti);
    t_cubic(t_x, t_ti - t_ky, t_li - t_kx, t_y, t_li, t_y);
    t_builder.Command(kZVPathCommandClose);
    return t_builder.Finish();
}

ZVPath *ZVPathCreateOval(const ZVRectangle &p_rect, uint32_t p_start_angle, uint32_t p_arc_angle, bool p_adjust)
{
    PathBuilder t_builder;
    double t_cx, t_cy;
    if (!Arc(t_builder, p_rect, p_start_angle, p_arc_angle, p_adjust, t_cx, t_cy))
        return ZVPathCreateEmpty();
    // Arc caps only its own copy of the angle, so a sweep above 360 is seen here and closed as
    // well. A smaller sweep stays an open curve.
    if (p_arc_angle >= 360)
        t_builder.Command(kZVPathCommandClose);
    return t_builder.Finish();
}

ZVPath *ZVPathCreateSegment(const ZVRectangle &p_rect, uint32_t p_start_angle, uint32_t p_arc_angle,
                            bool p_adjust)
{
    PathBuilder t_builder;
    double t_cx, t_cy;
    if (!Arc(t_builder, p_rect, p_start_angle, p_arc_angle, p_adjust, t_cx, t_cy))
        return ZVPathCreateEmpty();
    // The line to the centre and the close back to the arc's start form the two straight sides of
    // the wedge.
    t_builder.LineTo(int64_t(t_cx), int64_t(t_cy));
    t_builder.Command(kZVPathCommandClose);
    return t_builder.Finish();
}

ZVPath *ZVPathCreateDot(int32_t p_x, int32_t p_y)
{
    const uint8_t kCommands[] = {kZVPathCommandMoveTo, kZVPathCommandLineTo, kZVPathCommandEnd};
    // Written directly in 1/256 of a pixel: a line two units long across the pixel's centre, so
    // its length is not zero. For x 3 it runs from 895 to 897, around 896, which is 3.5 * 256.
    const int32_t kPoints[] = {p_x * 256 + 127, p_y * 256 + 128, p_x * 256 + 129, p_y * 256 + 128};
    return ZVPathCreateFromArrays(kCommands, 3, kPoints, 2);
}

ZVPath *ZVPathCreateScaled(const ZVPath *p_path, int32_t p_factor)
{
    uint32_t t_commands, t_points;
    p_path->CountCommandsAndPoints(t_commands, t_points);
    // The coordinates are copied because the source path may be shared and must stay unchanged.
    // The products remain 32-bit, so the factor times the largest coordinate has to fit.
    std::vector<int32_t> t_scaled(p_path->GetPoints(), p_path->GetPoints() + 2 * size_t(t_points));
    for (int32_t &t_value : t_scaled)
        t_value *= p_factor;
    return ZVPathCreateFromArrays(p_path->GetCommands(), t_commands, t_scaled.data(), t_points);
}

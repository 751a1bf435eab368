// Paths: the segment store, building, copying and iteration. Points are stored as given; a point that is
// not finite is refused (the path becomes invalid), so no NaN ever reaches the renderer.
#include <algorithm>
#include <cmath>
#include <new>

#include "graphics/cairo_bridge.h"
#include "graphics/path_private.h"
#include "graphics/shared_libraries.h"

namespace
{
// Stores a path as one instruction byte per segment plus a flat list of points, and walks the two
// in step by advancing a point index by PointCount. The building calls test that the path may
// change and mostly write through Append, which clears the valid flag when a segment is refused,
// so the rest of a shape is skipped without tests at each step. Round shapes and arcs are cut into
// cubics by AddArcPieces, and arcs given by their end point first have their centre worked out by
// ArcFrameSetup and ArcFinish. Copies share frozen paths by reference count and duplicate mutable
// ones. ZVGPathIterate and ZVGPathToCairo read the result back.
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;

float Radians(float p_degrees)
{
    return float(double(p_degrees) * M_PI / 180.0);
}

// Must match the number of points Append is given for each instruction, since the walkers use it
// as their stride. For a move, a cubic and a close the points are number 0, numbers 1 to 3, and
// none.
uint32_t PointCount(uint8_t p_verb)
{
    switch (p_verb)
    {
    case kZVGPathInstructionMoveTo:
    case kZVGPathInstructionLineTo:
        return 1;
    case kZVGPathInstructionQuadraticTo:
        return 2;
    case kZVGPathInstructionCubicTo:
        return 3;
    default:
        return 0;
    }
}

// False for a path that building must leave alone; a frozen path also becomes invalid.
bool CanBuild(ZVGPathRef p_path)
{
    if (p_path == nullptr || !p_path->valid)
        return false;
    if (!p_path->is_mutable)
    {
        // The flag lives in the shared object, so each holder of the frozen path sees it turn
        // invalid.
        p_path->valid = false;
        return false;
    }
    return true;
}

// Checks every point before storing anything, so a refused segment leaves neither its instruction
// nor part of its points behind. Once the path is invalid, later calls return at the top, which is
// why shapes can be written as a plain run of calls.
void Append(ZVGPathRef p_path, uint8_t p_verb, std::initializer_list<ZVGPoint> p_points)
{
    if (!p_path->valid)
        return;
    for (const ZVGPoint &t_point : p_points)
        if (!std::isfinite(t_point.x) || !std::isfinite(t_point.y))
        {
            p_path->valid = false;
            return;
        }
    try
    {
        p_path->verbs.push_back(p_verb);
        p_path->points.insert(p_path->points.end(), p_points.begin(), p_points.end());
    }
    catch (const std::bad_alloc &)
    {
        // When the second insertion is the one that fails, the instruction is stored without its
        // points. The arrays are then out of step, and the path must stay invalid.
        p_path->valid = false;
    }
}

// Whether the last subpath is open: a segment follows its move and no close ended it.
bool HasOpenSubpath(ZVGPathRef p_path)
{
    // A path that ends in a lone move counts as open too; false comes from an empty path or one
    // whose last instruction is a close.
    return !p_path->verbs.empty() && p_path->verbs.back() != kZVGPathInstructionCloseSubpath;
}

// What AddArcPieces puts before its first cubic: nothing when the current point is already the
// arc's start, a move to begin a new subpath, or a line joining the current point to the arc.
enum StartMode
{
    kStartNone,
    kStartMove,
    kStartLine,
};

// The rotated-arc construction: the sweep in pieces of at most a quarter turn, one cubic each.
void AddArcPieces(ZVGPathRef p_path, ZVGPoint p_center, float p_rx, float p_ry, float p_start, float p_sweep,
                  float p_rotation, StartMode p_mode)
{
    double t_sigma = std::sin(double(p_rotation)), t_gamma = std::cos(double(p_rotation));
    // Takes an offset along the ellipse's own axes, turns it by the rotation (radians here) and
    // adds the centre. With a quarter turn the sine is 1 and the cosine 0, so the offset (rx, 0)
    // lands at (centre x, centre y + rx).
    auto t_map = [&](double p_u, double p_v) -> ZVGPoint {
        return {float(p_center.x + p_u * t_gamma - p_v * t_sigma), float(p_center.y + p_v * t_gamma + p_u * t_sigma)};
    };
    // The start angle is folded into one turn; the sweep is not, so a sweep of more than a turn
    // goes round again.
    float t_start = std::fmod(p_start, kTwoPi);
    float t_remaining = p_sweep;
    bool t_first = true;
    // A sweep of zero emits nothing, not even the starting move or line. A sweep of 200 degrees
    // (3.49) becomes pieces of 1.571, 1.571 and 0.349. The valid test ends the loop after Append
    // has refused a point.
    while (t_remaining != 0 && p_path->valid)
    {
        float t_piece;
        if (t_remaining > 0)
            t_piece = double(t_remaining) < M_PI / 2 ? t_remaining : kHalfPi;
        else
            t_piece = double(t_remaining) > -M_PI / 2 ? t_remaining : -kHalfPi;
        // Length of the control handles on a unit circle: 0.5523 for a quarter turn. It is
        // negative for a negative piece, which turns both handles to face the other way. The
        // approximation worsens quickly with the angle, hence the quarter-turn limit.
        double k = 4.0 / 3.0 * std::tan(double(t_piece / 4));
        float s = t_start, e = t_start + t_piece;
        float cs = float(std::cos(double(s))), ss = float(std::sin(double(s)));
        float ce = float(std::cos(double(e))), se = float(std::sin(double(e)));
        // Later pieces begin where the previous cubic ended, so the joining move or line belongs
        // to the first piece alone.
        if (t_first && p_mode != kStartNone)
            Append(p_path, p_mode == kStartMove ? kZVGPathInstructionMoveTo : kZVGPathInstructionLineTo,
                   {t_map(p_rx * cs, p_ry * ss)});
        t_first = false;
        // The first control steps forward from the start along the tangent, the second steps back
        // from the end along its tangent, and the third point is the end itself.
        Append(p_path, kZVGPathInstructionCubicTo,
               {t_map(p_rx * cs - k * p_rx * ss, p_ry * ss + k * p_ry * cs),
                t_map(p_rx * ce + k * p_rx * se, p_ry * se - k * p_ry * ce), t_map(p_rx * ce, p_ry * se)});
        t_remaining -= t_piece;
        t_start += t_piece;
        // A sweep that a float step cannot shrink any further has been emitted.
        if ((p_sweep > 0 && t_remaining < 0) || (p_sweep < 0 && t_remaining > 0))
            break;
    }
}

// The last point stored, whatever its segment. After a close that is still the last point before
// the close, not the subpath's start, so the arc builders call EnsureStart before they rely on it.
bool CurrentPoint(ZVGPathRef p_path, ZVGPoint &r_point)
{
    if (p_path->points.empty())
        return false;
    r_point = p_path->points.back();
    return true;
}

// Steps 1-4 of the arc syntax shared by the two arc forms: false when the arc reduces to a line or nothing.
struct ArcFrame
{
    // Start, end and chord midpoint in path coordinates; then the start relative to the midpoint,
    // turned into the ellipse's axes; the positive radii, enlarged if needed; and q, the factor
    // for the centre's distance from the midpoint (0 puts the centre on it).
    float x1, y1, x2, y2, mx, my, x1p, y1p, rx, ry, q;
    bool scaled;
};

// When this returns false, whatever the arc reduces to has already been stored and the caller must
// just return; r_frame is not filled in.
bool ArcFrameSetup(ZVGPathRef p_path, const ZVGSize &p_radii, float p_phi, const ZVGPoint &p_end, ArcFrame &r_frame)
{
    // One zero radius is enough to flatten the arc to a line. This is tested before the end points
    // are compared, so a line of no length can be stored here.
    if (p_radii.width == 0 || p_radii.height == 0)
    {
        Append(p_path, kZVGPathInstructionLineTo, {p_end});
        return false;
    }
    ZVGPoint t_start = {0, 0};
    CurrentPoint(p_path, t_start);
    // With equal end points no single ellipse is determined, so the arc is left out.
    if (t_start.x == p_end.x && t_start.y == p_end.y)
        return false;
    ArcFrame f;
    f.x1 = t_start.x, f.y1 = t_start.y, f.x2 = p_end.x, f.y2 = p_end.y;
    f.mx = (f.x1 + f.x2) * 0.5f, f.my = (f.y1 + f.y2) * 0.5f;
    // Turning by the negative angle lines the ellipse up with the axes, which lets the formulas
    // below treat the two coordinates separately.
    float t_sin = float(std::sin(double(-p_phi))), t_cos = float(std::cos(double(-p_phi)));
    f.x1p = (f.x1 - f.mx) * t_cos - (f.y1 - f.my) * t_sin;
    f.y1p = (f.x1 - f.mx) * t_sin + (f.y1 - f.my) * t_cos;
    f.rx = std::fabs(p_radii.width), f.ry = std::fabs(p_radii.height);
    // Above 1 the chord is too long for the radii. With both radii 10 and a chord of 40, the half
    // chord is 20 and this is 400 / 100 = 4; the radii are then doubled to 20, so the ellipse just
    // reaches both ends and its centre is the midpoint.
    float t_lambda = f.y1p * f.y1p / (f.ry * f.ry) + f.x1p * f.x1p / (f.rx * f.rx);
    f.q = 0;
    f.scaled = t_lambda > 1;
    if (f.scaled)
    {
        float t_root = std::sqrt(t_lambda);
        f.rx *= t_root;
        f.ry *= t_root;
    }
    else
    {
        // With both radii 10 and a level chord of 12, the numerator is 10000 - 3600 = 6400 and the
        // denominator 3600, so q is 4/3 and the centre lies 4/3 · 6 = 8 from the midpoint.
        float t_num = f.rx * f.rx * f.ry * f.ry - f.y1p * f.y1p * f.rx * f.rx - f.x1p * f.x1p * f.ry * f.ry;
        float t_den = f.x1p * f.x1p * f.ry * f.ry + f.y1p * f.y1p * f.rx * f.rx;
        // Rounding can make a chord that just fits look a little too long: the centre is then the midpoint.
        f.q = t_num > 0 && t_den > 0 ? std::sqrt(t_num / t_den) : 0;
    }
    r_frame = f;
    return true;
}

double ClampUnit(double p_value)
{
    // Rounding can push a cosine slightly past 1, where acos would give NaN. A quotient that is
    // not finite, such as 0 / 0 from a vector of no length, counts as angle 0.
    return std::isfinite(p_value) ? std::clamp(p_value, -1.0, 1.0) : 1.0;
}

// Steps 5-8: the centre, the angles and the pieces.
void ArcFinish(ZVGPathRef p_path, const ArcFrame &f, float p_phi, float p_cxp, float p_cyp, bool p_sweep)
{
    // Turns the centre back by the positive angle and moves it from the midpoint's frame into path
    // coordinates.
    float t_cx = float(std::cos(double(p_phi))) * p_cxp - float(std::sin(double(p_phi))) * p_cyp + f.mx;
    float t_cy = float(std::sin(double(p_phi))) * p_cxp + float(std::cos(double(p_phi))) * p_cyp + f.my;
    // The start and the end seen from the centre, scaled to the unit circle. The frame's origin is
    // the chord's midpoint, so the end is the start with both signs reversed.
    double ux = (f.x1p - p_cxp) / f.rx, uy = (f.y1p - p_cyp) / f.ry;
    double vx = (-f.x1p - p_cxp) / f.rx, vy = (-f.y1p - p_cyp) / f.ry;
    double t_ulen = std::hypot(ux, uy), t_vlen = std::hypot(vx, vy);
    float t_theta1 = float(std::acos(ClampUnit(ux / t_ulen)));
    // acos yields 0 to half a turn; the sign of y tells which half the start is in. The cross
    // product below does the same for the angle between start and end.
    if (uy < 0)
        t_theta1 = -t_theta1;
    float t_delta = float(std::acos(ClampUnit((ux * vx + uy * vy) / (t_ulen * t_vlen))));
    if (ux * vy - uy * vx < 0)
        t_delta = -t_delta;
    t_delta = std::fmod(t_delta, kTwoPi);
    // The sweep flag fixes the direction, and a whole turn is added or taken away to match it: -90
    // degrees with the flag set becomes 270.
    if (!p_sweep && t_delta > 0)
        t_delta = float(t_delta - 2 * M_PI);
    else if (p_sweep && t_delta < 0)
        t_delta = float(t_delta + 2 * M_PI);
    // No move or line is needed, as the current point is the arc's start. The last cubic ends at a
    // point computed from the angles, so it can differ from the requested end by rounding.
    AddArcPieces(p_path, {t_cx, t_cy}, f.rx, f.ry, t_theta1, t_delta, p_phi, kStartNone);
}

void ArcTo(ZVGPathRef p_path, const ZVGSize &p_radii, float p_phi, bool p_large_arc, bool p_sweep,
           const ZVGPoint &p_end)
{
    ArcFrame f;
    if (!ArcFrameSetup(p_path, p_radii, p_phi, p_end, f))
        return;
    // Two ellipses of these radii fit the chord, with centres on opposite sides of it. From (0, 0)
    // to (12, 0) with radii 10, small arc and sweep set, q stays 4/3 and the centre is (6, 8);
    // with equal flags it would be (6, -8).
    float q = p_large_arc == p_sweep ? -f.q : f.q;
    ArcFinish(p_path, f, p_phi, q * f.rx * f.y1p / f.ry, -(q * f.ry * f.x1p / f.rx), p_sweep);
}

// Replays one iterated segment through the public builders, so the target gets their checks and
// starting moves. Returning the target's validity stops the iteration once a segment has been
// refused.
bool Emit(void *p_context, uint32_t p_instruction, const ZVGPoint *p_points, uint32_t)
{
    ZVGPathRef t_path = static_cast<ZVGPathRef>(p_context);
    switch (p_instruction)
    {
    case kZVGPathInstructionMoveTo:
        ZVGPathMoveTo(t_path, p_points[0]);
        break;
    case kZVGPathInstructionLineTo:
        ZVGPathLineTo(t_path, p_points[0]);
        break;
    case kZVGPathInstructionQuadraticTo:
        ZVGPathQuadraticTo(t_path, p_points[0], p_points[1]);
        break;
    case kZVGPathInstructionCubicTo:
        ZVGPathCubicTo(t_path, p_points[0], p_points[1], p_points[2]);
        break;
    case kZVGPathInstructionCloseSubpath:
        ZVGPathCloseSubpath(t_path);
        break;
    }
    return t_path->valid;
}
} // namespace

bool ZVGPathCreateMutable(ZVGPathRef &r_path)
{
    // Failure is reported by the return value and a null r_path, not by an exception. On success
    // the caller owns the one reference.
    ZVGPath *t_path = new (std::nothrow) ZVGPath();
    if (t_path == nullptr)
    {
        r_path = nullptr;
        return false;
    }
    t_path->valid = true;
    t_path->is_mutable = true;
    t_path->references = 1;
    // Room for a rectangle or a short polygon at once: most paths are built for one shape and dropped,
    // and growing them a point at a time costs more allocations than drawing them.
    try
    {
        // Reserving is merely an optimisation, so its failure is swallowed: the vectors stay
        // usable, and Append deals with a real shortage later. A rectangle takes 5 instructions
        // and 4 points.
        t_path->verbs.reserve(8);
        t_path->points.reserve(8);
    }
    catch (const std::bad_alloc &)
    {
    }
    r_path = t_path;
    return true;
}

ZVGPathRef ZVGPathRetain(ZVGPathRef p_path)
{
    // Null passes through. The count is a plain integer, so holders on different threads need
    // their own locking around retain and release.
    if (p_path != nullptr)
        p_path->references++;
    return p_path;
}

void ZVGPathRelease(ZVGPathRef p_path)
{
    if (p_path != nullptr && --p_path->references == 0)
        delete p_path;
}

bool ZVGPathIsValid(ZVGPathRef p_path)
{
    return p_path != nullptr && p_path->valid;
}

bool ZVGPathIsMutable(ZVGPathRef p_path)
{
    return p_path->is_mutable;
}

bool ZVGPathIsEmpty(ZVGPathRef p_path)
{
    return p_path->verbs.empty();
}

bool ZVGPathIsEqualTo(ZVGPathRef p_path, ZVGPathRef p_other)
{
    // Checking the point counts here keeps the index below in range for both paths. The comparison
    // is exact and by instruction, so the same outline built from other segments is unequal;
    // validity and mutability play no part.
    if (p_path->verbs != p_other->verbs || p_path->points.size() != p_other->points.size())
        return false;
    for (size_t i = 0; i < p_path->points.size(); i++)
        if (p_path->points[i].x != p_other->points[i].x || p_path->points[i].y != p_other->points[i].y)
            return false;
    return true;
}

void ZVGPathMutableCopy(ZVGPathRef p_path, ZVGPathRef &r_copy)
{
    r_copy = nullptr;
    if (!ZVGPathIsValid(p_path))
        return;
    ZVGPathRef t_copy;
    if (!ZVGPathCreateMutable(t_copy))
        return;
    // Appending to a fresh path reuses ZVGPathAddPath's failure handling: a lack of memory shows
    // up as an invalid copy, which is released so that the caller gets null.
    ZVGPathAddPath(t_copy, p_path);
    if (!t_copy->valid)
    {
        ZVGPathRelease(t_copy);
        return;
    }
    r_copy = t_copy;
}

void ZVGPathCopy(ZVGPathRef p_path, ZVGPathRef &r_copy)
{
    r_copy = nullptr;
    if (!ZVGPathIsValid(p_path))
        return;
    if (!p_path->is_mutable)
    {
        // A frozen path can be shared, as the builders refuse to change it, so the copy costs one
        // more reference.
        r_copy = ZVGPathRetain(p_path);
        return;
    }
    ZVGPathMutableCopy(p_path, r_copy);
    // Freezing has to come after the content is in; CanBuild would otherwise refuse the append and
    // mark the copy invalid.
    if (r_copy != nullptr)
        r_copy->is_mutable = false;
}

// On success the caller's reference to p_path is used up. On failure r_copy is null and the caller
// still owns p_path, so the original pointer must be kept somewhere else than in r_copy.
void ZVGPathCopyAndRelease(ZVGPathRef p_path, ZVGPathRef &r_copy)
{
    r_copy = nullptr;
    if (!ZVGPathIsValid(p_path))
        return;
    if (!p_path->is_mutable)
    {
        // The caller's reference simply becomes the result's; the count does not change.
        r_copy = p_path;
        return;
    }
    // A sole owner cannot be surprised by the change, so the path is frozen in place. With other
    // holders, who may go on building, a separate copy is needed.
    if (p_path->references == 1)
    {
        p_path->is_mutable = false;
        r_copy = p_path;
        return;
    }
    ZVGPathCopy(p_path, r_copy);
    if (r_copy != nullptr)
        ZVGPathRelease(p_path);
}

// Duplicates the content even for a sole owner, unlike ZVGPathCopyAndRelease, and gives up the
// caller's reference when the copy succeeded.
void ZVGPathMutableCopyAndRelease(ZVGPathRef p_path, ZVGPathRef &r_copy)
{
    ZVGPathMutableCopy(p_path, r_copy);
    if (r_copy != nullptr)
        ZVGPathRelease(p_path);
}

namespace
{
struct SubpathCopy
{
    ZVGPathRef target;
    // Signed and wider than the arguments, so that the count can start at -1, before any move, and
    // still be compared with every uint32_t limit.
    int64_t subpath, first, last;
    // Tells a planned stop from a failed one, as the callback returns false for both.
    bool finished;
};

bool CopySubpathInstruction(void *p_context, uint32_t p_instruction, const ZVGPoint *p_points, uint32_t p_count)
{
    SubpathCopy *t_copy = static_cast<SubpathCopy *>(p_context);
    if (p_instruction == kZVGPathInstructionEnd)
    {
        // Reaching the end also counts as success: asking for subpaths 1 to 9 of a path that has
        // three copies numbers 1 and 2.
        t_copy->finished = true;
        return true;
    }
    if (p_instruction == kZVGPathInstructionMoveTo)
        t_copy->subpath++;
    if (t_copy->subpath > t_copy->last)
    {
        t_copy->finished = true;
        return false;
    }
    if (t_copy->subpath < t_copy->first)
        return true;
    return Emit(t_copy->target, p_instruction, p_points, p_count);
}
} // namespace

bool ZVGPathCopySubpaths(ZVGPathRef p_path, uint32_t p_first, uint32_t p_last, ZVGPathRef &r_copy)
{
    if (!ZVGPathIsValid(p_path))
        return false;
    SubpathCopy t_copy = {nullptr, -1, p_first, p_last, false};
    if (!ZVGPathCreateMutable(t_copy.target))
        return false;
    // The result is not used, because it is also false when the walk stops early after the last
    // wanted subpath; the finished flag decides. r_copy is written on success alone.
    ZVGPathIterate(p_path, CopySubpathInstruction, &t_copy);
    if (!t_copy.finished || !t_copy.target->valid)
    {
        ZVGPathRelease(t_copy.target);
        return false;
    }
    r_copy = t_copy.target;
    return true;
}

void ZVGPathAddRectangle(ZVGPathRef p_path, const ZVGRectangle &p_rect)
{
    if (!CanBuild(p_path))
        return;
    // A negative width or height is kept and reverses the drawing direction. If a sum overflows to
    // infinity, Append refuses that corner and the path becomes invalid.
    float t_right = p_rect.x + p_rect.width, t_bottom = p_rect.y + p_rect.height;
    Append(p_path, kZVGPathInstructionMoveTo, {{p_rect.x, p_rect.y}});
    Append(p_path, kZVGPathInstructionLineTo, {{t_right, p_rect.y}});
    Append(p_path, kZVGPathInstructionLineTo, {{t_right, t_bottom}});
    Append(p_path, kZVGPathInstructionLineTo, {{p_rect.x, t_bottom}});
    Append(p_path, kZVGPathInstructionCloseSubpath, {});
}

void ZVGPathAddRoundedRectangle(ZVGPathRef p_path, const ZVGRectangle &p_rect, const ZVGSize &p_corner_radii)
{
    if (!CanBuild(p_path))
        return;
    // Each radius is limited to half its side, so opposite corners meet at most: a 100 by 20
    // rectangle with radii of 15 gets 15 across and 10 down.
    float t_rx = std::min(std::fabs(p_corner_radii.width), std::fabs(p_rect.width) / 2);
    float t_ry = std::min(std::fabs(p_corner_radii.height), std::fabs(p_rect.height) / 2);
    // Written as a negated comparison so that a NaN radius also falls back to the plain rectangle.
    if (!(t_rx > 0) || !(t_ry > 0))
    {
        ZVGPathAddRectangle(p_path, p_rect);
        return;
    }
    float l = p_rect.x, t = p_rect.y, r = p_rect.x + p_rect.width, b = p_rect.y + p_rect.height;
    Append(p_path, kZVGPathInstructionMoveTo, {{l + t_rx, t}});
    Append(p_path, kZVGPathInstructionLineTo, {{r - t_rx, t}});
    // Each corner is a quarter turn, hence a single cubic. With kStartNone nothing links it to the
    // outline, so its start angle must give the point where the line before it ended; here -90
    // degrees from the centre is the top edge.
    AddArcPieces(p_path, {r - t_rx, t + t_ry}, t_rx, t_ry, float(-M_PI / 2), kHalfPi, 0, kStartNone);
    Append(p_path, kZVGPathInstructionLineTo, {{r, b - t_ry}});
    AddArcPieces(p_path, {r - t_rx, b - t_ry}, t_rx, t_ry, 0, kHalfPi, 0, kStartNone);
    Append(p_path, kZVGPathInstructionLineTo, {{l + t_rx, b}});
    AddArcPieces(p_path, {l + t_rx, b - t_ry}, t_rx, t_ry, kHalfPi, kHalfPi, 0, kStartNone);
    Append(p_path, kZVGPathInstructionLineTo, {{l, t + t_ry}});
    AddArcPieces(p_path, {l + t_rx, t + t_ry}, t_rx, t_ry, float(M_PI), kHalfPi, 0, kStartNone);
    Append(p_path, kZVGPathInstructionCloseSubpath, {});
}

void ZVGPathAddEllipse(ZVGPathRef p_path, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation)
{
    if (!CanBuild(p_path))
        return;
    AddArcPieces(p_path, p_center, p_radii.width, p_radii.height, 0, kTwoPi, Radians(p_rotation), kStartMove);
    // The unrotated oval is a closed shape; the rotated construction stays open.
    if (p_rotation == 0)
        Append(p_path, kZVGPathInstructionCloseSubpath, {});
}

void ZVGPathAddArc(ZVGPathRef p_path, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation,
                   float p_start_angle, float p_end_angle)
{
    if (!CanBuild(p_path))
        return;
    // The sweep is the plain difference and its sign is the direction: from 350 to 10 the arc runs
    // back 340 degrees instead of forward 20. Equal angles add nothing.
    AddArcPieces(p_path, p_center, p_radii.width, p_radii.height, Radians(p_start_angle),
                 Radians(p_end_angle - p_start_angle), Radians(p_rotation), kStartMove);
}

void ZVGPathAddSector(ZVGPathRef p_path, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation,
                      float p_start_angle, float p_end_angle)
{
    if (!CanBuild(p_path))
        return;
    Append(p_path, kZVGPathInstructionMoveTo, {p_center});
    // Starting with a line draws the first radius from the centre, and the close draws the second
    // one back to it.
    AddArcPieces(p_path, p_center, p_radii.width, p_radii.height, Radians(p_start_angle),
                 Radians(p_end_angle - p_start_angle), Radians(p_rotation), kStartLine);
    Append(p_path, kZVGPathInstructionCloseSubpath, {});
}

void ZVGPathAddSegment(ZVGPathRef p_path, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation,
                       float p_start_angle, float p_end_angle)
{
    if (!CanBuild(p_path))
        return;
    // An unrotated segment is joined by a line to a subpath still open, and its close then returns
    // to that subpath's first point. Otherwise the arc starts its own subpath and the close is its
    // chord.
    StartMode t_mode = p_rotation == 0 && HasOpenSubpath(p_path) ? kStartLine : kStartMove;
    AddArcPieces(p_path, p_center, p_radii.width, p_radii.height, Radians(p_start_angle),
                 Radians(p_end_angle - p_start_angle), Radians(p_rotation), t_mode);
    Append(p_path, kZVGPathInstructionCloseSubpath, {});
}

void ZVGPathAddLine(ZVGPathRef p_path, const ZVGPoint &p_from, const ZVGPoint &p_to)
{
    if (!CanBuild(p_path))
        return;
    Append(p_path, kZVGPathInstructionMoveTo, {p_from});
    Append(p_path, kZVGPathInstructionLineTo, {p_to});
}

namespace
{
void AddPoly(ZVGPathRef p_path, const ZVGPoint *p_points, uint32_t p_count, bool p_close)
{
    // CanBuild runs first, so a frozen path becomes invalid even when there are no points. With a
    // count of zero p_points is never read.
    if (!CanBuild(p_path) || p_count == 0)
        return;
    Append(p_path, kZVGPathInstructionMoveTo, {p_points[0]});
    for (uint32_t i = 1; i < p_count; i++)
        Append(p_path, kZVGPathInstructionLineTo, {p_points[i]});
    if (p_close)
        Append(p_path, kZVGPathInstructionCloseSubpath, {});
}
} // namespace

void ZVGPathAddPolygon(ZVGPathRef p_path, const ZVGPoint *p_points, uint32_t p_count)
{
    AddPoly(p_path, p_points, p_count, true);
}

void ZVGPathAddPolyline(ZVGPathRef p_path, const ZVGPoint *p_points, uint32_t p_count)
{
    AddPoly(p_path, p_points, p_count, false);
}

void ZVGPathAddPath(ZVGPathRef p_path, ZVGPathRef p_other)
{
    if (!CanBuild(p_path))
        return;
    if (!ZVGPathIsValid(p_other))
    {
        // A bad source spoils the target, so that the missing content cannot go unnoticed.
        p_path->valid = false;
        return;
    }
    try
    {
        // Copied first, so that a path may be appended to itself.
        std::vector<uint8_t> t_verbs = p_other->verbs;
        std::vector<ZVGPoint> t_points = p_other->points;
        // Whole arrays are appended, and they stay in step because each instruction brings its own
        // points. The source's moves come along, so its subpaths stay separate from one open here.
        p_path->verbs.insert(p_path->verbs.end(), t_verbs.begin(), t_verbs.end());
        p_path->points.insert(p_path->points.end(), t_points.begin(), t_points.end());
    }
    catch (const std::bad_alloc &)
    {
        p_path->valid = false;
    }
}

// Moves in a row are all stored, and each one counts as a subpath for ZVGPathCopySubpaths.
void ZVGPathMoveTo(ZVGPathRef p_path, const ZVGPoint &p_point)
{
    if (CanBuild(p_path))
        Append(p_path, kZVGPathInstructionMoveTo, {p_point});
}

namespace
{
// A segment with no subpath open starts from the last point moved to, or (0, 0) when there is none.
void EnsureStart(ZVGPathRef p_path)
{
    if (p_path->verbs.empty())
        Append(p_path, kZVGPathInstructionMoveTo, {{0, 0}});
    else if (p_path->verbs.back() == kZVGPathInstructionCloseSubpath)
    {
        // After a close the next segment starts at the closed subpath's first point.
        ZVGPoint t_start = {0, 0};
        size_t t_point = 0;
        // Instructions hold no offsets into the points, so the start is found by walking from the
        // front, and the last move seen wins. For a move to (1, 1), two lines and a close, a
        // second move to (1, 1) is stored. The cost grows with the path, but it is paid just for
        // the first segment after a close.
        for (size_t i = 0; i < p_path->verbs.size(); i++)
        {
            if (p_path->verbs[i] == kZVGPathInstructionMoveTo)
                t_start = p_path->points[t_point];
            t_point += PointCount(p_path->verbs[i]);
        }
        Append(p_path, kZVGPathInstructionMoveTo, {t_start});
    }
}
} // namespace

void ZVGPathLineTo(ZVGPathRef p_path, const ZVGPoint &p_point)
{
    if (!CanBuild(p_path))
        return;
    EnsureStart(p_path);
    Append(p_path, kZVGPathInstructionLineTo, {p_point});
}

void ZVGPathQuadraticTo(ZVGPathRef p_path, const ZVGPoint &p_control, const ZVGPoint &p_end)
{
    if (!CanBuild(p_path))
        return;
    EnsureStart(p_path);
    Append(p_path, kZVGPathInstructionQuadraticTo, {p_control, p_end});
}

void ZVGPathCubicTo(ZVGPathRef p_path, const ZVGPoint &p_control1, const ZVGPoint &p_control2, const ZVGPoint &p_end)
{
    if (!CanBuild(p_path))
        return;
    EnsureStart(p_path);
    Append(p_path, kZVGPathInstructionCubicTo, {p_control1, p_control2, p_end});
}

void ZVGPathCloseSubpath(ZVGPathRef p_path)
{
    // A close on an empty path or straight after another close is dropped, though a frozen path
    // still becomes invalid.
    if (CanBuild(p_path) && HasOpenSubpath(p_path))
        Append(p_path, kZVGPathInstructionCloseSubpath, {});
}

void ZVGPathArcTo(ZVGPathRef p_path, const ZVGSize &p_radii, float p_rotation, bool p_large_arc, bool p_sweep,
                  const ZVGPoint &p_end)
{
    if (!CanBuild(p_path))
        return;
    // The arc's start is read from the last stored point, which after a close is the wrong one
    // until the new move is in.
    EnsureStart(p_path);
    ArcTo(p_path, p_radii, Radians(p_rotation), p_large_arc, p_sweep, p_end);
}

void ZVGPathArcToBestFit(ZVGPathRef p_path, const ZVGSize &p_radii, float p_rotation, const ZVGPoint &p_end)
{
    if (!CanBuild(p_path))
        return;
    EnsureStart(p_path);
    float t_phi = Radians(p_rotation);
    ArcFrame f;
    if (!ArcFrameSetup(p_path, p_radii, t_phi, p_end, f))
        return;
    // The centre on one side of the chord; the other candidate is its negative.
    float t_ax = f.q * f.rx * f.y1p / f.ry, t_ay = -(f.q * f.ry * f.x1p / f.rx);
    ZVGPoint t_previous = {0, 0};
    ZVGPathGetPreviousPoint(p_path, t_previous);
    // A previous point equal to the start gives no incoming direction to continue, so the first
    // centre and a positive sweep are taken.
    if (t_previous.x == f.x1 && t_previous.y == f.y1)
    {
        ArcFinish(p_path, f, t_phi, t_ax, t_ay, true);
        return;
    }
    // Brings the previous point into the frame of x1p and y1p, so that the incoming direction can
    // be compared with tangents there. After a cubic the previous point is its second control,
    // which lies on the end tangent.
    float t_sin = float(std::sin(double(-t_phi))), t_cos = float(std::cos(double(-t_phi)));
    float t_px = (t_previous.x - f.mx) * t_cos - (t_previous.y - f.my) * t_sin;
    float t_py = (t_previous.x - f.mx) * t_sin + (t_previous.y - f.my) * t_cos;
    double t_ix = f.x1p - t_px, t_iy = f.y1p - t_py;
    // The angle, from 0 to half a turn, between the incoming direction and the ellipse's tangent
    // at the start, for a given centre. The tangent works out as (s · rx, -c · ry), which points
    // towards falling angles.
    auto t_angle = [&](float p_kx, float p_ky) {
        double c = (f.x1p - p_kx) / f.rx, s = (f.y1p - p_ky) / f.ry;
        double t_tx = p_kx + (c + s) * f.rx - f.x1p, t_ty = p_ky + (s - c) * f.ry - f.y1p;
        return std::fabs(std::acos(
            ClampUnit((t_ix * t_tx + t_iy * t_ty) / (std::hypot(t_ix, t_iy) * std::hypot(t_tx, t_ty)))));
    };
    double t_alpha_a = t_angle(t_ax, t_ay), t_alpha_b = t_angle(-t_ax, -t_ay);
    // An arc can leave along its tangent either way, so the deviation is the smaller of the angle
    // and its supplement. An angle of 170 degrees deviates by 10 and means the arc must run
    // towards rising angles, hence the sweep test below. A tie keeps the first centre.
    double t_dev_a = std::min(t_alpha_a, M_PI - t_alpha_a), t_dev_b = std::min(t_alpha_b, M_PI - t_alpha_b);
    if (t_dev_b < t_dev_a)
        ArcFinish(p_path, f, t_phi, -t_ax, -t_ay, t_alpha_b > M_PI - t_alpha_b);
    else
        ArcFinish(p_path, f, t_phi, t_ax, t_ay, t_alpha_a > M_PI - t_alpha_a);
}

void ZVGPathArcToTangent(ZVGPathRef p_path, const ZVGPoint &p_corner, const ZVGPoint &p_end, float p_radius)
{
    if (p_path == nullptr || !p_path->valid || !p_path->is_mutable)
        return;
    EnsureStart(p_path);
    ZVGPoint p0 = {0, 0};
    CurrentPoint(p_path, p0);
    float t_ax = p0.x - p_corner.x, t_ay = p0.y - p_corner.y;
    float t_bx = p_end.x - p_corner.x, t_by = p_end.y - p_corner.y;
    float a = std::hypot(t_ax, t_ay), b = std::hypot(t_bx, t_by);
    // With a side of no length, or no radius, there is no corner to round: the outline goes through it.
    if (a == 0 || b == 0 || p_radius == 0)
    {
        Append(p_path, kZVGPathInstructionLineTo, {p_corner});
        Append(p_path, kZVGPathInstructionLineTo, {p_end});
        return;
    }
    float t_theta = float(std::acos(ClampUnit(double(t_bx * t_ax + t_by * t_ay) / (double(a) * b))));
    // acos loses the side on which the corner turns; the cross product of the two sides restores
    // it as the sign, which later picks the arc's direction.
    if (t_by * t_ax - t_bx * t_ay < 0)
        t_theta = -t_theta;
    // Distance from the corner to the points where the circle touches the sides: equal to the
    // radius for a right angle, 1.73 times it for 60 degrees. Sides folded onto each other give
    // infinity, and the side ends are then used.
    float d = std::fabs(p_radius / float(std::tan(double(t_theta / 2))));
    // A side shorter than that distance has no touching point, so its far end takes the place.
    // From (0, 0) round (10, 0) to (10, 10) with radius 4, the arc runs from (6, 0) to (10, 4).
    ZVGPoint t1 = a > d ? ZVGPoint{p_corner.x + t_ax * d / a, p_corner.y + t_ay * d / a} : p0;
    ZVGPoint t2 = b > d ? ZVGPoint{p_corner.x + t_bx * d / b, p_corner.y + t_by * d / b} : p_end;
    Append(p_path, kZVGPathInstructionLineTo, {t1});
    // In that example the angle is -90 degrees, so the sweep flag is set and the centre is (6, 4).
    ArcTo(p_path, {p_radius, p_radius}, 0, false, t_theta < 0, t2);
    Append(p_path, kZVGPathInstructionLineTo, {p_end});
}

// Moving the control points is enough, since an affine map of a curve is the curve of the mapped
// controls. A frozen path is refused with false but, unlike in the builders, is not made invalid.
bool ZVGPathTransform(ZVGPathRef p_path, const ZVGAffineTransform &p_transform)
{
    if (!ZVGPathIsValid(p_path) || !p_path->is_mutable)
        return false;
    for (ZVGPoint &t_point : p_path->points)
        t_point = ZVGPointApplyAffineTransform(t_point, p_transform);
    return true;
}

bool ZVGPathGetBoundingBox(ZVGPathRef p_path, ZVGRectangle &r_bounds)
{
    if (!ZVGPathIsValid(p_path))
        return false;
    if (p_path->points.empty())
    {
        // An empty path is not a failure: it has a zero rectangle at the origin.
        r_bounds = {0, 0, 0, 0};
        return true;
    }
    // Seeded from the first point, so that the box does not stretch to the origin.
    float l = p_path->points[0].x, r = l, t = p_path->points[0].y, b = t;
    for (const ZVGPoint &t_point : p_path->points)
    {
        l = std::min(l, t_point.x);
        r = std::max(r, t_point.x);
        t = std::min(t, t_point.y);
        b = std::max(b, t_point.y);
    }
    r_bounds = {l, t, r - l, b - t};
    return true;
}

bool ZVGPathGetCurrentPoint(ZVGPathRef p_path, ZVGPoint &r_point)
{
    return p_path != nullptr && CurrentPoint(p_path, r_point);
}

// The last point but one, which may be a control point; that is what gives ZVGPathArcToBestFit its
// direction.
bool ZVGPathGetPreviousPoint(ZVGPathRef p_path, ZVGPoint &r_point)
{
    if (p_path == nullptr || p_path->points.size() < 2)
        return false;
    r_point = p_path->points[p_path->points.size() - 2];
    return true;
}

bool ZVGPathIterate(ZVGPathRef p_path, ZVGPathIterateCallback p_callback, void *p_context)
{
    if (!ZVGPathIsValid(p_path))
        return false;
    size_t t_point = 0;
    for (uint8_t t_verb : p_path->verbs)
    {
        uint32_t t_count = PointCount(t_verb);
        // The pointer leads straight into the path's own storage, so a callback must not add to
        // the path being walked nor keep the pointer after the path changes. A close gets null, as
        // its index may be one past the last point.
        if (!p_callback(p_context, t_verb, t_count != 0 ? &p_path->points[t_point] : nullptr, t_count))
            return false;
        t_point += t_count;
    }
    return p_callback(p_context, kZVGPathInstructionEnd, nullptr, 0);
}

void ZVGPathToCairo(ZVGPathRef p_path, cairo_t *p_cr)
{
    if (!ZVGSharedLibraryOpen(kZVGSharedLibraryCairo))
        return;
    size_t t_point = 0;
    const ZVGPoint *t_points = p_path->points.data();
    for (uint8_t t_verb : p_path->verbs)
    {
        // For a final close this points one past the last point, and that case does not read it.
        const ZVGPoint *p = t_points + t_point;
        switch (t_verb)
        {
        case kZVGPathInstructionMoveTo:
            g_cairo.cairo_move_to(p_cr, p[0].x, p[0].y);
            break;
        case kZVGPathInstructionLineTo:
            g_cairo.cairo_line_to(p_cr, p[0].x, p[0].y);
            break;
        case kZVGPathInstructionQuadraticTo:
        {
            // The cubic that is the quadratic: controls two thirds of the way towards the quadratic's control.
            double x0, y0;
            // The quadratic's start is not among its own points, so it is asked of Cairo. From (0,
            // 0) with control (3, 3) to (6, 0), the cubic's controls are (2, 2) and (4, 2).
            g_cairo.cairo_get_current_point(p_cr, &x0, &y0);
            g_cairo.cairo_curve_to(p_cr, x0 + 2.0 / 3.0 * (p[0].x - x0), y0 + 2.0 / 3.0 * (p[0].y - y0),
                                   p[1].x + 2.0 / 3.0 * (p[0].x - p[1].x), p[1].y + 2.0 / 3.0 * (p[0].y - p[1].y),
                                   p[1].x, p[1].y);
            break;
        }
        case kZVGPathInstructionCubicTo:
            g_cairo.cairo_curve_to(p_cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            break;
        case kZVGPathInstructionCloseSubpath:
            g_cairo.cairo_close_path(p_cr);
            break;
        }
        t_point += PointCount(t_verb);
    }
}

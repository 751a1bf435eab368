// Geometry and transforms. The formulas keep single precision where the values are stored, and double
// precision where the angles and roundings are taken, so that results match to the bit across callers.
#include "graphics/geometry.h"

#include <algorithm>
#include <cmath>

namespace
{
// The product is taken in double and rounded to float once. That rounding shows later: 180 degrees
// gives a float slightly above pi, whose sine is about -8.7e-8 and not 0, so a half turn doesn't
// count as axis-aligned in ZVGRectangleApplyAffineTransform.
float Radians(float p_degrees)
{
    return float(double(p_degrees) * M_PI / 180.0);
}
} // namespace

ZVGRectangle ZVGRectangleIntersection(const ZVGRectangle &p_r1, const ZVGRectangle &p_r2)
{
    ZVGRectangle t_result;
    t_result.x = std::max(p_r1.x, p_r2.x);
    t_result.y = std::max(p_r1.y, p_r2.y);
    t_result.width = std::max(0.0f, std::min(p_r1.x + p_r1.width, p_r2.x + p_r2.width) - t_result.x);
    t_result.height = std::max(0.0f, std::min(p_r1.y + p_r1.height, p_r2.y + p_r2.height) - t_result.y);
    return t_result;
}

ZVGRectangle ZVGRectangleUnion(const ZVGRectangle &p_r1, const ZVGRectangle &p_r2)
{
    // A rectangle with a zero side adds nothing, not even its position; without this an empty one
    // at the origin would stretch the union to (0, 0). If both are empty, the second is returned.
    if (p_r1.width == 0 || p_r1.height == 0)
        return p_r2;
    if (p_r2.width == 0 || p_r2.height == 0)
        return p_r1;
    ZVGRectangle t_result;
    t_result.x = std::min(p_r1.x, p_r2.x);
    t_result.y = std::min(p_r1.y, p_r2.y);
    t_result.width = std::max(p_r1.x + p_r1.width, p_r2.x + p_r2.width) - t_result.x;
    t_result.height = std::max(p_r1.y + p_r1.height, p_r2.y + p_r2.height) - t_result.y;
    return t_result;
}

// Edges are summed in int32_t, so x + width and y + height must fit that type.
ZVGIntegerRectangle ZVGIntegerRectangleIntersection(const ZVGIntegerRectangle &p_r1, const ZVGIntegerRectangle &p_r2)
{
    int32_t t_x = std::max(p_r1.x, p_r2.x);
    int32_t t_y = std::max(p_r1.y, p_r2.y);
    int32_t t_right = std::min(int32_t(p_r1.x + int32_t(p_r1.width)), int32_t(p_r2.x + int32_t(p_r2.width)));
    int32_t t_bottom = std::min(int32_t(p_r1.y + int32_t(p_r1.height)), int32_t(p_r2.y + int32_t(p_r2.height)));
    // Raising the far edge to the near one before subtracting keeps a disjoint pair at 0 instead
    // of wrapping the unsigned size: 0..4 and 10..12 give max(4, 10) - 10 = 0.
    return {t_x, t_y, uint32_t(std::max(t_right, t_x) - t_x), uint32_t(std::max(t_bottom, t_y) - t_y)};
}

// Rounds the edges outward, not the size: x = 0.5 with width 2 covers 0.5..2.5, so the result is
// 0..3, three wide. Edges must be finite and fit int32_t, for empty rectangles too, since the
// casts come before the empty test.
ZVGIntegerRectangle ZVGRectangleGetIntegerBounds(const ZVGRectangle &p_rect)
{
    float t_right_f = p_rect.x + p_rect.width;
    float t_bottom_f = p_rect.y + p_rect.height;
    int32_t t_left = int32_t(std::floor(double(p_rect.x)));
    int32_t t_top = int32_t(std::floor(double(p_rect.y)));
    int32_t t_right = int32_t(std::ceil(double(t_right_f)));
    int32_t t_bottom = int32_t(std::ceil(double(t_bottom_f)));
    // Without this case an empty rectangle at x = 0.5 would floor to 0, ceil to 1 and gain a
    // pixel.
    if (p_rect.width == 0 || p_rect.height == 0)
        return {t_left, t_top, 0, 0};
    return {t_left, t_top, uint32_t(t_right - t_left), uint32_t(t_bottom - t_top)};
}

ZVGAffineTransform ZVGAffineTransformMakeIdentity()
{
    return {1, 0, 0, 1, 0, 0};
}

// Takes degrees. The point (1, 0) goes to (cos, sin), so positive angles turn the x axis towards
// the y axis.
ZVGAffineTransform ZVGAffineTransformMakeRotation(float p_angle)
{
    float t_radians = Radians(p_angle);
    float t_cos = float(std::cos(double(t_radians)));
    float t_sin = float(std::sin(double(t_radians)));
    return {t_cos, t_sin, -t_sin, t_cos, 0, 0};
}

ZVGAffineTransform ZVGAffineTransformMakeTranslation(float p_dx, float p_dy)
{
    return {1, 0, 0, 1, p_dx, p_dy};
}

ZVGAffineTransform ZVGAffineTransformMakeScale(float p_sx, float p_sy)
{
    return {p_sx, 0, 0, p_sy, 0, 0};
}

// The arguments are plain factors, not angles: x' = x + x_skew * y and y' = y_skew * x + y, which
// is why the y skew sits in b and the x skew in c.
ZVGAffineTransform ZVGAffineTransformMakeSkew(float p_x_skew, float p_y_skew)
{
    return {1, p_y_skew, p_x_skew, 1, 0, 0};
}

// The result applies p_second to a point first and p_first after it. With a scale by 2 as p_first
// and a translation by 3 as p_second, tx = 3 * 2 + 0 = 6; swapped, tx = 3.
ZVGAffineTransform ZVGAffineTransformConcat(const ZVGAffineTransform &p_first, const ZVGAffineTransform &p_second)
{
    ZVGAffineTransform t_result;
    t_result.a = p_second.a * p_first.a + p_second.b * p_first.c;
    t_result.b = p_second.a * p_first.b + p_second.b * p_first.d;
    t_result.c = p_second.c * p_first.a + p_second.d * p_first.c;
    t_result.d = p_second.c * p_first.b + p_second.d * p_first.d;
    t_result.tx = p_second.tx * p_first.a + p_second.ty * p_first.c + p_first.tx;
    t_result.ty = p_second.tx * p_first.b + p_second.ty * p_first.d + p_first.ty;
    return t_result;
}

// The Post and Pre forms evaluate the full product, so that zero factors still multiply (and propagate)
// infinities and NaNs held in M.
ZVGAffineTransform ZVGAffineTransformPostRotate(const ZVGAffineTransform &p_m, float p_angle)
{
    // As the left factor the rotation acts after M, so it also turns M's translation about the
    // origin.
    return ZVGAffineTransformConcat(ZVGAffineTransformMakeRotation(p_angle), p_m);
}

// Here the new operation is the right factor and acts before M, in M's source coordinates; finite
// Pre rotations, scales and skews leave tx and ty as they were.
ZVGAffineTransform ZVGAffineTransformPreRotate(const ZVGAffineTransform &p_m, float p_angle)
{
    return ZVGAffineTransformConcat(p_m, ZVGAffineTransformMakeRotation(p_angle));
}

ZVGAffineTransform ZVGAffineTransformPostTranslate(const ZVGAffineTransform &p_m, float p_dx, float p_dy)
{
    return ZVGAffineTransformConcat(ZVGAffineTransformMakeTranslation(p_dx, p_dy), p_m);
}

// The offset goes through M's linear part: if M scales by 2, dx = 3 moves the result by 6, where
// the Post form moves it by 3.
ZVGAffineTransform ZVGAffineTransformPreTranslate(const ZVGAffineTransform &p_m, float p_dx, float p_dy)
{
    return ZVGAffineTransformConcat(p_m, ZVGAffineTransformMakeTranslation(p_dx, p_dy));
}

// Scales M's translation along with its linear part.
ZVGAffineTransform ZVGAffineTransformPostScale(const ZVGAffineTransform &p_m, float p_sx, float p_sy)
{
    return ZVGAffineTransformConcat(ZVGAffineTransformMakeScale(p_sx, p_sy), p_m);
}

ZVGAffineTransform ZVGAffineTransformPreScale(const ZVGAffineTransform &p_m, float p_sx, float p_sy)
{
    return ZVGAffineTransformConcat(p_m, ZVGAffineTransformMakeScale(p_sx, p_sy));
}

ZVGAffineTransform ZVGAffineTransformPostSkew(const ZVGAffineTransform &p_m, float p_x_skew, float p_y_skew)
{
    return ZVGAffineTransformConcat(ZVGAffineTransformMakeSkew(p_x_skew, p_y_skew), p_m);
}

ZVGAffineTransform ZVGAffineTransformPreSkew(const ZVGAffineTransform &p_m, float p_x_skew, float p_y_skew)
{
    return ZVGAffineTransformConcat(p_m, ZVGAffineTransformMakeSkew(p_x_skew, p_y_skew));
}

// A zero determinant isn't reported: the divisions then yield infinities or NaNs, so a caller that
// may hold a singular matrix has to test for it. For a scale by 2 with tx = 6, the determinant is
// 4, a = 2 / 4 = 0.5 and tx = -6 * 0.5 = -3.
ZVGAffineTransform ZVGAffineTransformInvert(const ZVGAffineTransform &p_m)
{
    float t_det = p_m.a * p_m.d - p_m.b * p_m.c;
    ZVGAffineTransform t_result;
    t_result.a = p_m.d / t_det;
    t_result.b = -(p_m.b / t_det);
    t_result.c = -(p_m.c / t_det);
    t_result.d = p_m.a / t_det;
    t_result.tx = p_m.ty * (p_m.c / t_det) - p_m.tx * (p_m.d / t_det);
    t_result.ty = p_m.tx * (p_m.b / t_det) - p_m.ty * (p_m.a / t_det);
    return t_result;
}

// Maps p_from's corner and size onto p_to's: x 10, width 20 onto x 100, width 40 gives a scale of
// 2 and tx = 100 - 10 * 2 = 80, so 30 lands on 140. The source sides must not be zero, as they are
// divisors.
ZVGAffineTransform ZVGAffineTransformFromRectangles(const ZVGRectangle &p_from, const ZVGRectangle &p_to)
{
    float t_sx = p_to.width / p_from.width;
    float t_sy = p_to.height / p_from.height;
    return {t_sx, 0, 0, t_sy, p_to.x - p_from.x * t_sx, p_to.y - p_from.y * t_sy};
}

// Solves e * x + f * y + g = 0 for both rows, with the constants on the left-hand side. For x + y
// - 3 = 0 and x - y - 1 = 0 the determinant is 2, y = -(-2 / 2) = 1 and x = 2.
bool ZVGSolveTwoLinearEquations(float p_e1, float p_f1, float p_g1, float p_e2, float p_f2, float p_g2, float &r_x,
                                float &r_y)
{
    float t_det = p_e2 * p_f1 - p_e1 * p_f2;
    // Parallel or degenerate rows stop here. A NaN determinant passes, but it makes y NaN and so
    // fails further down.
    if (t_det == 0)
        return false;
    float t_y = -((p_g1 * p_e2 - p_g2 * p_e1) / t_det);
    float t_x, t_residual;
    // x comes from a row whose x coefficient can be divided by; the other row becomes the check.
    // The residual must be exactly 0 in float, so a solvable system can still be refused because
    // of rounding.
    if (p_e1 != 0)
    {
        t_x = -((p_f1 * t_y + p_g1) / p_e1);
        t_residual = p_e2 * t_x + p_f2 * t_y + p_g2;
    }
    else if (p_e2 != 0)
    {
        t_x = -((p_f2 * t_y + p_g2) / p_e2);
        t_residual = p_e1 * t_x + p_f1 * t_y + p_g1;
    }
    else
        return false;
    // NaN compares unequal too.
    if (!(t_residual == 0))
        return false;
    // Written on success alone; after a false return the caller's variables are untouched.
    r_x = t_x;
    r_y = t_y;
    return true;
}

// Subtracting point 0 removes the translation and leaves two equations for a and c, then two for b
// and d. The target differences run the other way round (1 - 0) because the solver expects sums
// equal to zero. Collinear source points give a zero determinant and false.
bool ZVGAffineTransformFromPoints(const ZVGPoint p_from[3], const ZVGPoint p_to[3], ZVGAffineTransform &r_transform)
{
    float t_dx1 = p_from[0].x - p_from[1].x, t_dy1 = p_from[0].y - p_from[1].y;
    float t_dx2 = p_from[0].x - p_from[2].x, t_dy2 = p_from[0].y - p_from[2].y;
    float t_a, t_c, t_b, t_d;
    if (!ZVGSolveTwoLinearEquations(t_dx1, t_dy1, p_to[1].x - p_to[0].x, t_dx2, t_dy2, p_to[2].x - p_to[0].x, t_a,
                                    t_c))
        return false;
    if (!ZVGSolveTwoLinearEquations(t_dx1, t_dy1, p_to[1].y - p_to[0].y, t_dx2, t_dy2, p_to[2].y - p_to[0].y, t_b,
                                    t_d))
        return false;
    float t_tx = p_to[0].x - p_from[0].x * t_a - p_from[0].y * t_c;
    float t_ty = p_to[0].y - p_from[0].x * t_b - p_from[0].y * t_d;
    // The translation derived from point 0 must come out identical from points 1 and 2, with no
    // tolerance, so true means that all three agree in float arithmetic.
    for (int i = 1; i < 3; i++)
    {
        if (p_to[i].x - p_from[i].x * t_a - p_from[i].y * t_c != t_tx)
            return false;
        if (p_to[i].y - p_from[i].x * t_b - p_from[i].y * t_d != t_ty)
            return false;
    }
    r_transform = {t_a, t_b, t_c, t_d, t_tx, t_ty};
    return true;
}

ZVGPoint ZVGPointApplyAffineTransform(const ZVGPoint &p_point, const ZVGAffineTransform &p_m)
{
    return {p_m.c * p_point.y + p_point.x * p_m.a + p_m.tx, p_m.b * p_point.x + p_m.d * p_point.y + p_m.ty};
}

// A size is a displacement, so tx and ty are left out. Components can turn negative: width 10
// under a scale of -1 gives -10.
ZVGSize ZVGSizeApplyAffineTransform(const ZVGSize &p_size, const ZVGAffineTransform &p_m)
{
    return {p_m.c * p_size.height + p_size.width * p_m.a, p_m.b * p_size.width + p_m.d * p_size.height};
}

ZVGRectangle ZVGRectangleApplyAffineTransform(const ZVGRectangle &p_rect, const ZVGAffineTransform &p_m)
{
    // Without rotation or skew the size is scaled directly, which avoids the rounding of
    // subtracting two mapped edges. The sign survives: a = -1 turns width 10 into -10, with x at
    // the image of the original corner.
    if (p_m.b == 0 && p_m.c == 0)
    {
        ZVGRectangle t_result;
        t_result.x = p_rect.x * p_m.a + p_rect.y * p_m.c + p_m.tx;
        t_result.y = p_rect.x * p_m.b + p_rect.y * p_m.d + p_m.ty;
        t_result.width = p_m.a * p_rect.width + p_m.c * p_rect.height;
        t_result.height = p_m.d * p_rect.height + p_m.b * p_rect.width;
        return t_result;
    }
    float t_right = p_rect.x + p_rect.width, t_bottom = p_rect.y + p_rect.height;
    ZVGPoint t_corners[4] = {ZVGPointApplyAffineTransform({p_rect.x, p_rect.y}, p_m),
                             ZVGPointApplyAffineTransform({t_right, p_rect.y}, p_m),
                             ZVGPointApplyAffineTransform({p_rect.x, t_bottom}, p_m),
                             ZVGPointApplyAffineTransform({t_right, t_bottom}, p_m)};
    // Otherwise the result is the box around the four mapped corners, larger than the shape
    // itself: a 10 by 10 square turned 45 degrees needs about 14.14 each way. Starting from a real
    // corner keeps the origin out of the box.
    float t_min_x = t_corners[0].x, t_max_x = t_corners[0].x, t_min_y = t_corners[0].y, t_max_y = t_corners[0].y;
    for (const ZVGPoint &t_corner : t_corners)
    {
        t_min_x = std::min(t_min_x, t_corner.x);
        t_max_x = std::max(t_max_x, t_corner.x);
        t_min_y = std::min(t_min_y, t_corner.y);
        t_max_y = std::max(t_max_y, t_corner.y);
    }
    return {t_min_x, t_min_y, t_max_x - t_min_x, t_max_y - t_min_y};
}

ZVGIntegerRectangle ZVGIntegerRectangleApplyAffineTransform(const ZVGIntegerRectangle &p_rect,
                                                            const ZVGAffineTransform &p_m)
{
    // Float holds whole numbers exactly up to 2^24; beyond that coordinates may shift, as 16777217
    // becomes 16777216. The mapped box is then rounded outward, so a width of 3 at x = 0 halved to
    // 1.5 yields 2.
    ZVGRectangle t_rect = {float(p_rect.x), float(p_rect.y), float(p_rect.width), float(p_rect.height)};
    return ZVGRectangleGetIntegerBounds(ZVGRectangleApplyAffineTransform(t_rect, p_m));
}

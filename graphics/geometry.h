// Points, sizes, float and integer rectangles and affine transforms of the graphics library: plain values,
// pure functions. A transform {a, b, c, d, tx, ty} maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
#pragma once

#include <cstdint>

struct ZVGPoint
{
    float x, y;
};

struct ZVGSize
{
    float width, height;
};

// (x, y) is the top-left corner in a y-down space; empty when width or height is exactly 0. Negative sizes
// are never normalised.
struct ZVGRectangle
{
    float x, y, width, height;
};

// Covers the pixels from (x, y) up to but excluding (x + width, y + height).
struct ZVGIntegerRectangle
{
    int32_t x, y;
    uint32_t width, height;
};

struct ZVGAffineTransform
{
    float a, b, c, d, tx, ty;
};

ZVGRectangle ZVGRectangleIntersection(const ZVGRectangle &p_r1, const ZVGRectangle &p_r2);
ZVGRectangle ZVGRectangleUnion(const ZVGRectangle &p_r1, const ZVGRectangle &p_r2);
ZVGIntegerRectangle ZVGIntegerRectangleIntersection(const ZVGIntegerRectangle &p_r1, const ZVGIntegerRectangle &p_r2);
ZVGIntegerRectangle ZVGRectangleGetIntegerBounds(const ZVGRectangle &p_rect);

ZVGAffineTransform ZVGAffineTransformMakeIdentity();
// Degrees; positive angles turn the x axis towards the y axis.
ZVGAffineTransform ZVGAffineTransformMakeRotation(float p_angle);
ZVGAffineTransform ZVGAffineTransformMakeTranslation(float p_dx, float p_dy);
ZVGAffineTransform ZVGAffineTransformMakeScale(float p_sx, float p_sy);
// The first argument is c (x grows with y), the second b.
ZVGAffineTransform ZVGAffineTransformMakeSkew(float p_x_skew, float p_y_skew);

// Applies second first, then first.
ZVGAffineTransform ZVGAffineTransformConcat(const ZVGAffineTransform &p_first, const ZVGAffineTransform &p_second);
// Post: the operation after M; Pre: before M.
ZVGAffineTransform ZVGAffineTransformPostRotate(const ZVGAffineTransform &p_m, float p_angle);
ZVGAffineTransform ZVGAffineTransformPreRotate(const ZVGAffineTransform &p_m, float p_angle);
ZVGAffineTransform ZVGAffineTransformPostTranslate(const ZVGAffineTransform &p_m, float p_dx, float p_dy);
ZVGAffineTransform ZVGAffineTransformPreTranslate(const ZVGAffineTransform &p_m, float p_dx, float p_dy);
ZVGAffineTransform ZVGAffineTransformPostScale(const ZVGAffineTransform &p_m, float p_sx, float p_sy);
ZVGAffineTransform ZVGAffineTransformPreScale(const ZVGAffineTransform &p_m, float p_sx, float p_sy);
ZVGAffineTransform ZVGAffineTransformPostSkew(const ZVGAffineTransform &p_m, float p_x_skew, float p_y_skew);
ZVGAffineTransform ZVGAffineTransformPreSkew(const ZVGAffineTransform &p_m, float p_x_skew, float p_y_skew);

// No test for a singular transform: the result then holds infinities or NaNs.
ZVGAffineTransform ZVGAffineTransformInvert(const ZVGAffineTransform &p_m);
ZVGAffineTransform ZVGAffineTransformFromRectangles(const ZVGRectangle &p_from, const ZVGRectangle &p_to);
// False (and r_transform untouched) for collinear points or a solution that does not reproduce them exactly.
bool ZVGAffineTransformFromPoints(const ZVGPoint p_from[3], const ZVGPoint p_to[3], ZVGAffineTransform &r_transform);
// e·X + f·Y + g = 0 for the two triples; X and Y written only on success.
bool ZVGSolveTwoLinearEquations(float p_e1, float p_f1, float p_g1, float p_e2, float p_f2, float p_g2, float &r_x,
                                float &r_y);

ZVGPoint ZVGPointApplyAffineTransform(const ZVGPoint &p_point, const ZVGAffineTransform &p_m);
// The linear part only: no translation, no absolute value.
ZVGSize ZVGSizeApplyAffineTransform(const ZVGSize &p_size, const ZVGAffineTransform &p_m);
ZVGRectangle ZVGRectangleApplyAffineTransform(const ZVGRectangle &p_rect, const ZVGAffineTransform &p_m);
ZVGIntegerRectangle ZVGIntegerRectangleApplyAffineTransform(const ZVGIntegerRectangle &p_rect,
                                                            const ZVGAffineTransform &p_m);

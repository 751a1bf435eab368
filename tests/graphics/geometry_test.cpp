// Rectangles and transforms: the intersection, union and integer-bounds rules, the transform algebra and
// its inverse, and the solution from three point pairs.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/geometry.h"

namespace
{
// EXPECT_FLOAT_EQ allows four units in the last place, so an expected 0 leaves practically no room
// for error. Use it where the arithmetic is exact or nearly so, and EXPECT_NEAR for accumulated
// rounding. A failure does not stop the test, so each wrong coefficient is reported.
void ExpectTransform(const ZVGAffineTransform &p_actual, const ZVGAffineTransform &p_expected)
{
    EXPECT_FLOAT_EQ(p_actual.a, p_expected.a);
    EXPECT_FLOAT_EQ(p_actual.b, p_expected.b);
    EXPECT_FLOAT_EQ(p_actual.c, p_expected.c);
    EXPECT_FLOAT_EQ(p_actual.d, p_expected.d);
    EXPECT_FLOAT_EQ(p_actual.tx, p_expected.tx);
    EXPECT_FLOAT_EQ(p_actual.ty, p_expected.ty);
}

void ExpectPoint(const ZVGPoint &p_actual, float p_x, float p_y)
{
    EXPECT_FLOAT_EQ(p_actual.x, p_x);
    EXPECT_FLOAT_EQ(p_actual.y, p_y);
}

TEST(GeometryTest, RectangleSetOperationsNeverGiveNegativeSizesAndSkipEmptyOperands)
{
    // Disjoint operands keep the larger left and top edges as the origin; the width would be 10 -
    // 20 = -10 and is held at 0.
    ZVGRectangle t_meet = ZVGRectangleIntersection({0, 0, 10, 10}, {20, 30, 5, 5});
    EXPECT_EQ(t_meet.x, 20);
    EXPECT_EQ(t_meet.y, 30);
    EXPECT_EQ(t_meet.width, 0);
    EXPECT_EQ(t_meet.height, 0);
    ZVGRectangle t_overlap = ZVGRectangleIntersection({0, 0, 10, 10}, {5, -5, 10, 10});
    EXPECT_EQ(t_overlap.x, 5);
    EXPECT_EQ(t_overlap.y, 0);
    EXPECT_EQ(t_overlap.width, 5);
    EXPECT_EQ(t_overlap.height, 5);
    // A zero width alone makes the first operand empty, despite its height of 5. Were it counted,
    // the union would reach from 1 to 1000 and be 999 wide instead of 3.
    ZVGRectangle t_union = ZVGRectangleUnion({1000, 1000, 0, 5}, {1, 2, 3, 4});
    EXPECT_EQ(t_union.x, 1);
    EXPECT_EQ(t_union.width, 3);
    t_union = ZVGRectangleUnion({0, 0, 2, 2}, {5, 5, 1, 1});
    EXPECT_EQ(t_union.width, 6);
    EXPECT_EQ(t_union.height, 6);
    // The sizes are unsigned, so a negative difference such as 10 - 20 would wrap to a huge width
    // if it were not held at 0. Vertically the two only touch at y = 0, which also counts as no
    // overlap.
    ZVGIntegerRectangle t_ints = ZVGIntegerRectangleIntersection({0, 0, 10, 10}, {20, -5, 5, 5});
    EXPECT_EQ(t_ints.x, 20);
    EXPECT_EQ(t_ints.width, 0u);
    EXPECT_EQ(t_ints.height, 0u);
}

// The edges are rounded, not the size: x = -2.25 with width 4.5 ends at 2.25, so the bounds run
// from -3 to 3 and are 6 wide, where rounding the width up would give 5. In the second case the
// zero width makes both sizes 0 although the height is 3, while the origin is still rounded down
// to -1.
TEST(GeometryTest, IntegerBoundsRoundOutwardAndEmptyRectanglesKeepTheirFloors)
{
    struct Case
    {
        ZVGRectangle rect;
        ZVGIntegerRectangle bounds;
    } t_cases[] = {
        {{0.5f, 0.5f, 1, 1}, {0, 0, 2, 2}},
        {{-0.5f, 2, 0, 3}, {-1, 2, 0, 0}},
        {{-2.25f, -1.75f, 4.5f, 1}, {-3, -2, 6, 2}},
        {{3, 4, 5, 6}, {3, 4, 5, 6}},
    };
    for (const Case &t_case : t_cases)
    {
        ZVGIntegerRectangle t_bounds = ZVGRectangleGetIntegerBounds(t_case.rect);
        EXPECT_EQ(t_bounds.x, t_case.bounds.x);
        EXPECT_EQ(t_bounds.y, t_case.bounds.y);
        EXPECT_EQ(t_bounds.width, t_case.bounds.width);
        EXPECT_EQ(t_bounds.height, t_case.bounds.height);
    }
}

TEST(GeometryTest, TransformsMapPointsAsTheirNamesSay)
{
    ExpectPoint(ZVGPointApplyAffineTransform({0, 1}, ZVGAffineTransformMakeSkew(1, 0)), 1, 1);
    ExpectPoint(ZVGPointApplyAffineTransform({1, 0}, ZVGAffineTransformMakeSkew(0, 1)), 1, 1);
    // The right operand of Concat acts first: (1, 1) is scaled to (2, 2), then moved to (12, 2).
    // With the operands swapped below it is moved to (11, 1) first, then scaled to (22, 2).
    ExpectPoint(ZVGPointApplyAffineTransform(
                    {1, 1}, ZVGAffineTransformConcat(ZVGAffineTransformMakeTranslation(10, 0),
                                                     ZVGAffineTransformMakeScale(2, 2))),
                12, 2);
    ExpectPoint(ZVGPointApplyAffineTransform(
                    {1, 1}, ZVGAffineTransformConcat(ZVGAffineTransformMakeScale(2, 2),
                                                     ZVGAffineTransformMakeTranslation(10, 0))),
                22, 2);
    ZVGAffineTransform t_rotation = ZVGAffineTransformMakeRotation(90);
    // The cosine of the single-precision radian value, not 0.
    EXPECT_FLOAT_EQ(t_rotation.a, -4.371139e-8f);
    EXPECT_EQ(t_rotation.a, t_rotation.d);
    EXPECT_EQ(t_rotation.b, 1);
    EXPECT_EQ(t_rotation.c, -1);
    // The image of (1, 0) is the pair (a, b), so a positive angle turns the x axis towards
    // positive y.
    ExpectPoint(ZVGPointApplyAffineTransform({1, 0}, t_rotation), -4.371139e-8f, 1);
}

TEST(GeometryTest, PostFormsApplyAfterAndPreFormsBefore)
{
    // Six different non-zero coefficients make the order of operations visible. For the point
    // below, M gives (12, -9.25); translating by (3, -2) afterwards gives (15, -11.25), but
    // translating first gives (20, -13.75).
    ZVGAffineTransform M = {2, 0.5f, -1, 3, 7, -4};
    struct Case
    {
        ZVGAffineTransform post, pre, op;
    } t_cases[] = {
        {ZVGAffineTransformPostRotate(M, 30), ZVGAffineTransformPreRotate(M, 30), ZVGAffineTransformMakeRotation(30)},
        {ZVGAffineTransformPostTranslate(M, 3, -2), ZVGAffineTransformPreTranslate(M, 3, -2),
         ZVGAffineTransformMakeTranslation(3, -2)},
        {ZVGAffineTransformPostScale(M, 2, 5), ZVGAffineTransformPreScale(M, 2, 5), ZVGAffineTransformMakeScale(2, 5)},
        {ZVGAffineTransformPostSkew(M, 0.25f, -1), ZVGAffineTransformPreSkew(M, 0.25f, -1),
         ZVGAffineTransformMakeSkew(0.25f, -1)},
    };
    ZVGPoint p = {1.5f, -2};
    for (const Case &t_case : t_cases)
    {
        ZVGPoint t_after = ZVGPointApplyAffineTransform(ZVGPointApplyAffineTransform(p, M), t_case.op);
        ZVGPoint t_before = ZVGPointApplyAffineTransform(ZVGPointApplyAffineTransform(p, t_case.op), M);
        ZVGPoint t_post = ZVGPointApplyAffineTransform(p, t_case.post), t_pre = ZVGPointApplyAffineTransform(p, t_case.pre);
        // The two sides round differently, one multiplying the matrices first and the other
        // mapping the point twice, so they agree only within a tolerance.
        EXPECT_NEAR(t_post.x, t_after.x, 1e-4);
        EXPECT_NEAR(t_post.y, t_after.y, 1e-4);
        EXPECT_NEAR(t_pre.x, t_before.x, 1e-4);
        EXPECT_NEAR(t_pre.y, t_before.y, 1e-4);
    }
    // Zero factors still multiply: an infinity in M spreads through the full product.
    ZVGAffineTransform t_infinite = {INFINITY, 0, 0, 1, 0, 0};
    // Infinity times 0 is NaN, which a shortcut that skips zero factors would not produce.
    EXPECT_TRUE(std::isnan(ZVGAffineTransformPreScale(t_infinite, 0, 1).a));
    // Here b receives the sine of 90 degrees times the infinite a, so it is the second alternative
    // that holds.
    EXPECT_TRUE(std::isnan(ZVGAffineTransformPostRotate(t_infinite, 90).tx) ||
                std::isinf(ZVGAffineTransformPostRotate(t_infinite, 90).b));
}

TEST(GeometryTest, InverseUndoesTheTransformAndASingularOneGivesInfinities)
{
    ZVGAffineTransform t_cases[] = {{2, 0, 0, 4, 3, -1}, {0.5f, 1, -2, 1.5f, 10, 20}, ZVGAffineTransformMakeRotation(33)};
    for (const ZVGAffineTransform &M : t_cases)
    {
        // This product applies the inverse first and then M, and must come back to the identity.
        // The translation gets a wider tolerance because its rounding errors scale with offsets as
        // large as 20.
        ZVGAffineTransform t_product = ZVGAffineTransformConcat(M, ZVGAffineTransformInvert(M));
        EXPECT_NEAR(t_product.a, 1, 1e-5);
        EXPECT_NEAR(t_product.b, 0, 1e-5);
        EXPECT_NEAR(t_product.c, 0, 1e-5);
        EXPECT_NEAR(t_product.d, 1, 1e-5);
        EXPECT_NEAR(t_product.tx, 0, 1e-4);
        EXPECT_NEAR(t_product.ty, 0, 1e-4);
    }
    // The determinant is 0 and no failure is reported: the division simply yields an infinity, so
    // a caller that may hold a singular transform has to test for it.
    ZVGAffineTransform t_singular = ZVGAffineTransformInvert(ZVGAffineTransformMakeScale(0, 2));
    EXPECT_TRUE(std::isinf(t_singular.a));
    // The scales are 8 / 4 = 2 and 4 / 8 = 0.5, and the translation carries the first origin onto
    // the second: 10 - 1 * 2 = 8 and 20 - 2 * 0.5 = 19.
    ExpectTransform(ZVGAffineTransformFromRectangles({1, 2, 4, 8}, {10, 20, 8, 4}), {2, 0, 0, 0.5f, 8, 19});
}

TEST(GeometryTest, RectangleBoundsTakeTheFastPathOnlyWithoutRotationOrSkew)
{
    // The fast path maps origin and size separately, so mirroring leaves a negative width: x = -1
    // and width -2 rather than -3 and 2. Callers cannot take the width to be positive.
    ZVGRectangle t_mirrored = ZVGRectangleApplyAffineTransform({1, 0, 2, 1}, ZVGAffineTransformMakeScale(-1, 1));
    EXPECT_EQ(t_mirrored.x, -1);
    EXPECT_EQ(t_mirrored.width, -2);
    // The sine of the single-precision half turn is not quite 0, so this takes the general path,
    // whose result has its least x as origin and positive sizes.
    ZVGRectangle t_turned = ZVGRectangleApplyAffineTransform({1, 0, 2, 1}, ZVGAffineTransformMakeRotation(180));
    EXPECT_NEAR(t_turned.x, -3, 1e-5);
    EXPECT_NEAR(t_turned.width, 2, 1e-5);
    EXPECT_NEAR(t_turned.height, 1, 1e-5);
    ZVGIntegerRectangle t_scaled = ZVGIntegerRectangleApplyAffineTransform({0, 0, 10, 10}, ZVGAffineTransformMakeScale(1.5f, 1.5f));
    EXPECT_EQ(t_scaled.width, 15u);
    EXPECT_EQ(t_scaled.height, 15u);
}

TEST(GeometryTest, FromPointsSolvesExactlyOrFails)
{
    ZVGPoint P[3] = {{0, 0}, {1, 0}, {0, 1}}, Q[3] = {{5, 5}, {7, 5}, {5, 8}};
    // Filled with 9s so that a coefficient left unwritten shows up in the comparison.
    ZVGAffineTransform t_result = {9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(ZVGAffineTransformFromPoints(P, Q, t_result));
    ExpectTransform(t_result, {2, 0, 0, 3, 5, 5});
    ZVGPoint t_collinear[3] = {{0, 0}, {1, 1}, {2, 2}};
    ZVGAffineTransform t_untouched = {9, 9, 9, 9, 9, 9};
    // Points on one line do not fix a transform. The call reports failure and leaves the output as
    // it was.
    EXPECT_FALSE(ZVGAffineTransformFromPoints(t_collinear, Q, t_untouched));
    EXPECT_EQ(t_untouched.a, 9);
    // P1.x = P0.x: solved from the second equation.
    ZVGPoint t_vertical[3] = {{0, 0}, {0, 2}, {4, 0}}, t_images[3] = {{1, 1}, {1, 5}, {9, 1}};
    // The edge (0, 2) maps to (0, 4) and the edge (4, 0) to (8, 0), which is a scale of 2 both
    // ways, and the origin goes to (1, 1).
    ASSERT_TRUE(ZVGAffineTransformFromPoints(t_vertical, t_images, t_result));
    ExpectTransform(t_result, {2, 0, 0, 2, 1, 1});
    float x = 0, y = 0;
    // Read three numbers to an equation, x has the factor 0 in both, so no single x can be found.
    EXPECT_FALSE(ZVGSolveTwoLinearEquations(0, 1, 1, 0, 2, 2, x, y));
}
} // namespace

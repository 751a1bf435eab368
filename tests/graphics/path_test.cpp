// Paths: iteration, bounds, sharing and freezing, the arc constructions, and degenerate input that must
// leave every coordinate finite.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/path.h"

namespace
{
// Builds paths through the public calls, walks them back into a list of Segment and compares
// instructions, point counts and coordinates with geometry worked out by hand. Record is the
// callback that stores one segment, Walk gathers a whole path through it, and AllFinite searches
// such a walk for NaN and infinity. Every walk starts again at the first segment, so a test can
// append to a path, walk it again and find the new pieces after the old ones.
struct Segment
{
    uint32_t instruction;
    std::vector<ZVGPoint> points;
};

// p_context must point to a vector of Segment. The points are copied, so the list stays usable
// after the path changes or is released; a count of zero gives an empty vector.
bool Record(void *p_context, uint32_t p_instruction, const ZVGPoint *p_points, uint32_t p_count)
{
    static_cast<std::vector<Segment> *>(p_context)->push_back({p_instruction, {p_points, p_points + p_count}});
    return true;
}

// r_complete takes the result of the iteration. When it is false the list may be empty or cut
// short.
std::vector<Segment> Walk(ZVGPathRef p_path, bool &r_complete)
{
    std::vector<Segment> t_segments;
    r_complete = ZVGPathIterate(p_path, Record, &t_segments);
    return t_segments;
}

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. A failed
// creation therefore carries on with whatever the handle holds.
ZVGPathRef NewPath()
{
    ZVGPathRef t_path = nullptr;
    EXPECT_TRUE(ZVGPathCreateMutable(t_path));
    return t_path;
}

// A walk without segments also gives true, so validity has to be checked separately.
bool AllFinite(ZVGPathRef p_path)
{
    bool t_complete;
    for (const Segment &t_segment : Walk(p_path, t_complete))
        for (const ZVGPoint &t_point : t_segment.points)
            if (!std::isfinite(t_point.x) || !std::isfinite(t_point.y))
                return false;
    return true;
}

TEST(PathTest, IterationReportsEachSegmentsNewPointsThenTheEnd)
{
    ZVGPathRef t_path = NewPath();
    ZVGPathMoveTo(t_path, {1, 2});
    ZVGPathLineTo(t_path, {3, 4});
    ZVGPathQuadraticTo(t_path, {5, 6}, {7, 8});
    ZVGPathCubicTo(t_path, {9, 10}, {11, 12}, {13, 14});
    ZVGPathCloseSubpath(t_path);
    bool t_complete;
    std::vector<Segment> t_segments = Walk(t_path, t_complete);
    EXPECT_TRUE(t_complete);
    const uint32_t t_expected[6] = {kZVGPathInstructionMoveTo, kZVGPathInstructionLineTo,
                                    kZVGPathInstructionQuadraticTo, kZVGPathInstructionCubicTo,
                                    kZVGPathInstructionCloseSubpath, kZVGPathInstructionEnd};
    // A segment's starting point is not reported again: the quadratic gives its control point and
    // end, the cubic two control points and its end.
    const size_t t_counts[6] = {1, 1, 2, 3, 0, 0};
    ASSERT_EQ(t_segments.size(), 6u);
    for (int i = 0; i < 6; i++)
    {
        EXPECT_EQ(t_segments[i].instruction, t_expected[i]);
        EXPECT_EQ(t_segments[i].points.size(), t_counts[i]);
    }
    EXPECT_EQ(t_segments[3].points[2].x, 13);
    ZVGRectangle t_bounds;
    ASSERT_TRUE(ZVGPathGetBoundingBox(t_path, t_bounds));
    EXPECT_EQ(t_bounds.x, 1);
    EXPECT_EQ(t_bounds.y, 2);
    EXPECT_EQ(t_bounds.width, 12);
    EXPECT_EQ(t_bounds.height, 12);
    ZVGPoint t_point;
    ASSERT_TRUE(ZVGPathGetPreviousPoint(t_path, t_point));
    // This is the cubic's second control point, not its end at 13: the call returns the point
    // before the last one, and closing adds no point.
    EXPECT_EQ(t_point.x, 11);
    ZVGPathRelease(t_path);
}

TEST(PathTest, OvalsArcsAndRoundedRectanglesIterateToTheEnd)
{
    ZVGPathRef t_path = NewPath();
    ZVGPathAddEllipse(t_path, {10, 10}, {5, 3}, 0);
    ZVGPathAddRoundedRectangle(t_path, {0, 0, 20, 10}, {3, 3});
    ZVGPathAddArc(t_path, {0, 0}, {4, 4}, 0, 10, 200);
    ZVGPathAddSector(t_path, {0, 0}, {4, 4}, 0, 0, 90);
    bool t_complete;
    std::vector<Segment> t_segments = Walk(t_path, t_complete);
    EXPECT_TRUE(t_complete);
    EXPECT_EQ(t_segments.back().instruction, uint32_t(kZVGPathInstructionEnd));
    // The unrotated oval: a move and four quarter cubics, closed; it starts on the positive x axis.
    EXPECT_EQ(t_segments[0].instruction, uint32_t(kZVGPathInstructionMoveTo));
    // Centre 10 plus radius 5.
    EXPECT_FLOAT_EQ(t_segments[0].points[0].x, 15);
    EXPECT_EQ(t_segments[5].instruction, uint32_t(kZVGPathInstructionCloseSubpath));
    ZVGPathRelease(t_path);
    // A rotated ellipse is the same four pieces, open.
    t_path = NewPath();
    ZVGPathAddEllipse(t_path, {0, 0}, {5, 3}, 30);
    t_segments = Walk(t_path, t_complete);
    // A move, four cubics and the end. The unrotated oval has a close as well, which would make
    // seven.
    ASSERT_EQ(t_segments.size(), 6u);
    EXPECT_EQ(t_segments[4].instruction, uint32_t(kZVGPathInstructionCubicTo));
    ZVGPathRelease(t_path);
}

TEST(PathTest, SvgArcOfAHalfCircleIsTwoCubicPiecesThroughTheTop)
{
    ZVGPathRef t_path = NewPath();
    ZVGPathMoveTo(t_path, {0, 0});
    ZVGPathArcTo(t_path, {5, 5}, 0, false, true, {10, 0});
    bool t_complete;
    std::vector<Segment> t_segments = Walk(t_path, t_complete);
    // The chord of 10 is the full diameter, so the centre is (5, 0) and the arc covers 180 degrees
    // in two quarters, the first ending at (5, -5). With the move and the end that makes four.
    ASSERT_EQ(t_segments.size(), 4u);
    EXPECT_EQ(t_segments[1].instruction, uint32_t(kZVGPathInstructionCubicTo));
    EXPECT_NEAR(t_segments[1].points[2].x, 5, 1e-4);
    EXPECT_NEAR(t_segments[1].points[2].y, -5, 1e-4);
    EXPECT_NEAR(t_segments[2].points[2].x, 10, 1e-4);
    EXPECT_NEAR(t_segments[2].points[2].y, 0, 1e-4);
    // A zero radius is a line; the same end point adds nothing.
    ZVGPathArcTo(t_path, {0, 5}, 0, false, true, {20, 0});
    ZVGPathArcTo(t_path, {5, 5}, 0, false, true, {20, 0});
    t_segments = Walk(t_path, t_complete);
    // Only the line was added to the move, two cubics and end.
    ASSERT_EQ(t_segments.size(), 5u);
    EXPECT_EQ(t_segments[3].instruction, uint32_t(kZVGPathInstructionLineTo));
    // Radii too small for the chord grow to a half ellipse on the midpoint.
    ZVGPathArcTo(t_path, {1, 1}, 0, false, true, {40, 0});
    t_segments = Walk(t_path, t_complete);
    // The chord from 20 to 40 needs a radius of 10, so both radii grow from 1 to 10 around (30,
    // 0), and the first quarter ends at (30, -10). Index 4 is where the end stood before.
    EXPECT_NEAR(t_segments[4].points[2].x, 30, 1e-3);
    EXPECT_NEAR(t_segments[4].points[2].y, -10, 1e-3);
    ZVGPathRelease(t_path);
}

TEST(PathTest, DegenerateCornersAndArcsKeepEveryCoordinateFinite)
{
    ZVGPathRef t_path = NewPath();
    ZVGPathMoveTo(t_path, {5, 5});
    // A corner at the current point, a corner at the end point, and no radius.
    ZVGPathArcToTangent(t_path, {5, 5}, {10, 5}, 3);
    // A side of zero length has no direction, and dividing by its length would put NaN into the
    // path.
    ZVGPathArcToTangent(t_path, {20, 5}, {20, 5}, 3);
    ZVGPathArcToTangent(t_path, {20, 20}, {0, 20}, 0);
    // A straight continuation.
    ZVGPathArcToTangent(t_path, {-10, 20}, {-20, 20}, 4);
    // The square of 1e-30 is too small for a float and becomes 0, so a division by the squared
    // radius would not stay finite.
    ZVGPathArcTo(t_path, {1e-30f, 1e-30f}, 45, true, false, {3, 3});
    ZVGPathAddEllipse(t_path, {0, 0}, {0, 0}, 10);
    // Checked as well as the coordinates, because an invalid path refuses iteration and AllFinite
    // would then find nothing wrong.
    EXPECT_TRUE(ZVGPathIsValid(t_path));
    EXPECT_TRUE(AllFinite(t_path));
    ZVGPathRelease(t_path);
    // A point that is not finite is refused: the path becomes invalid and holds none.
    t_path = NewPath();
    ZVGPathLineTo(t_path, {NAN, 1});
    EXPECT_FALSE(ZVGPathIsValid(t_path));
    // The null context is harmless only because the refusal comes before any callback: Record
    // would dereference it.
    EXPECT_FALSE(ZVGPathIterate(t_path, Record, nullptr));
    ZVGPathRelease(t_path);
}

TEST(PathTest, TangentArcsStartOnTheFirstSideOrAtTheCurrentPointWhenTheCornerIsNear)
{
    ZVGPathRef t_path = NewPath();
    ZVGPathMoveTo(t_path, {0, 0});
    ZVGPathArcToTangent(t_path, {10, 0}, {10, 10}, 2);
    bool t_complete;
    std::vector<Segment> t_segments = Walk(t_path, t_complete);
    // At a right angle the arc touches each side one radius from the corner, so 10 - 2 = 8.
    EXPECT_NEAR(t_segments[1].points[0].x, 8, 1e-4);
    ZVGPathRelease(t_path);
    t_path = NewPath();
    ZVGPathMoveTo(t_path, {9, 0});
    ZVGPathArcToTangent(t_path, {10, 0}, {10, 10}, 2);
    t_segments = Walk(t_path, t_complete);
    // The touching point would again be 8, behind the current point at 9, so the arc begins at 9
    // and the path does not double back.
    EXPECT_EQ(t_segments[1].points[0].x, 9);
    ZVGPathRelease(t_path);
}

TEST(PathTest, FrozenPathsAreSharedAndRefuseChanges)
{
    ZVGPathRef t_path = NewPath();
    ZVGPathAddRectangle(t_path, {0, 0, 1, 1});
    ZVGPathRef t_frozen;
    // Takes over the caller's reference, so t_path gets no release of its own; t_frozen is
    // released instead.
    ZVGPathCopyAndRelease(t_path, t_frozen);
    // Held once: frozen in place.
    EXPECT_EQ(t_frozen, t_path);
    EXPECT_FALSE(ZVGPathIsMutable(t_frozen));
    ZVGPathRef t_shared;
    // Copying a frozen path hands out the same object with one more reference, which needs its own
    // release.
    ZVGPathCopy(t_frozen, t_shared);
    EXPECT_EQ(t_shared, t_frozen);
    ZVGPathRelease(t_shared);
    // The refused change is not silent: it marks the path itself invalid, after which a copy gives
    // null. The path must still be released.
    ZVGPathLineTo(t_frozen, {5, 5});
    EXPECT_FALSE(ZVGPathIsValid(t_frozen));
    ZVGPathRef t_copy;
    ZVGPathCopy(t_frozen, t_copy);
    EXPECT_EQ(t_copy, nullptr);
    ZVGPathRelease(t_frozen);

    ZVGPathRef t_target = NewPath();
    ZVGPathAddPath(t_target, nullptr);
    EXPECT_FALSE(ZVGPathIsValid(t_target));
    ZVGPathRelease(t_target);
}

TEST(PathTest, SubpathCopiesTakeOnlyTheNumberedSubpaths)
{
    ZVGPathRef t_path = NewPath();
    for (int i = 0; i < 3; i++)
        ZVGPathAddLine(t_path, {float(i), 0}, {float(i), 10});
    ZVGPathRef t_copy;
    // Each line is a subpath of its own with its index as x. Numbering starts at zero, so subpath
    // 1 is the line at x 1, reported as a move, a line and the end.
    ASSERT_TRUE(ZVGPathCopySubpaths(t_path, 1, 1, t_copy));
    bool t_complete;
    std::vector<Segment> t_segments = Walk(t_copy, t_complete);
    ASSERT_EQ(t_segments.size(), 3u);
    EXPECT_EQ(t_segments[0].points[0].x, 1);
    ZVGPathRelease(t_copy);
    ZVGPathRef t_equal;
    // Gives a second path with its own reference, equal in content.
    ZVGPathMutableCopy(t_path, t_equal);
    EXPECT_TRUE(ZVGPathIsEqualTo(t_path, t_equal));
    ZVGPathRelease(t_equal);
    ZVGPathRelease(t_path);
}
} // namespace

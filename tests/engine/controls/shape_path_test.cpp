#include "engine/controls/shape_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct PathData
{
    std::vector<int> commands;
    std::vector<int32_t> points;
};

// The commands (end included) and coordinates of a path, which the test then releases.
PathData Take(ZVPath *p_path)
{
    PathData t_data;
    EXPECT_NE(p_path, nullptr);
    if (p_path == nullptr)
        return t_data;
    uint32_t t_commands, t_points;
    p_path->CountCommandsAndPoints(t_commands, t_points);
    t_data.commands.assign(p_path->GetCommands(), p_path->GetCommands() + t_commands);
    t_data.points.assign(p_path->GetPoints(), p_path->GetPoints() + 2 * t_points);
    p_path->Release();
    return t_data;
}
} // namespace

TEST(ShapePathTest, RectangleStoresWholeOrCentredPixelCoordinates)
{
    PathData t_plain = Take(ZVPathCreateRectangle(ZVRectangle{10, 20, 30, 40}, false));
    EXPECT_EQ(t_plain.commands, (std::vector<int>{1, 2, 2, 2, 5, 0}));
    EXPECT_EQ(t_plain.points, (std::vector<int32_t>{2560, 5120, 10240, 5120, 10240, 15360, 2560, 15360}));
    PathData t_adjusted = Take(ZVPathCreateRectangle(ZVRectangle{10, 20, 30, 40}, true));
    EXPECT_EQ(t_adjusted.points, (std::vector<int32_t>{2688, 5248, 10112, 5248, 10112, 15232, 2688, 15232}));
    EXPECT_EQ(Take(ZVPathCreateRectangle(ZVRectangle{10, 20, 0, 40}, false)).commands, (std::vector<int>{0}));
}

TEST(ShapePathTest, RoundedRectangleUsesQuarterCircleCubicsAndFallsBackToTheRectangle)
{
    PathData t_round = Take(ZVPathCreateRoundedRectangle(ZVRectangle{0, 0, 100, 50}, 10, false));
    EXPECT_EQ(t_round.commands, (std::vector<int>{1, 3, 2, 3, 2, 3, 2, 3, 5, 0}));
    ASSERT_EQ(t_round.points.size(), 32u);
    // rx = 20 half pixels, kx = 11: the first point is (180, 0) and the first control point 11 further.
    EXPECT_EQ(t_round.points[0], 180 * 128);
    EXPECT_EQ(t_round.points[1], 0);
    EXPECT_EQ(t_round.points[2], 191 * 128);
    // The second cubic ends at (R, ti) = (200, 20).
    EXPECT_EQ(t_round.points[6], 200 * 128);
    EXPECT_EQ(t_round.points[7], 20 * 128);

    PathData t_small = Take(ZVPathCreateRoundedRectangle(ZVRectangle{0, 0, 2, 2}, 1, false));
    // rx = ry = 2, kx = ky = 1: first point (X + W - rx, Y) = (2, 0), control (3, 0).
    EXPECT_EQ(t_small.points[0], 2 * 128);
    EXPECT_EQ(t_small.points[2], 3 * 128);

    // A radius whose constants truncate to 0 gives the plain rectangle, and so does radius 0.
    EXPECT_EQ(Take(ZVPathCreateRoundedRectangle(ZVRectangle{0, 0, 1, 1}, 1, false)).commands,
              (std::vector<int>{1, 2, 2, 2, 5, 0}));
    EXPECT_EQ(Take(ZVPathCreateRoundedRectangle(ZVRectangle{0, 0, 40, 40}, 0, false)).commands,
              (std::vector<int>{1, 2, 2, 2, 5, 0}));
    EXPECT_EQ(Take(ZVPathCreateRoundedRectangle(ZVRectangle{0, 0, 1, 40}, 5, true)).commands, (std::vector<int>{0}));
}

TEST(ShapePathTest, ArcsSplitAtRightAnglesAndCloseOnlyWhenWhole)
{
    // 360 degrees from 30: pieces 60, 90, 90, 90 and 30, then close.
    PathData t_oval = Take(ZVPathCreateOval(ZVRectangle{0, 0, 100, 100}, 30, 360, false));
    EXPECT_EQ(t_oval.commands, (std::vector<int>{1, 3, 3, 3, 3, 3, 5, 0}));
    // The start sits on the circle at 30 degrees: centre (100, 100) and radius 100 in half pixels.
    EXPECT_EQ(t_oval.points[0], int32_t(std::trunc(100 * std::cos(M_PI / 6) + 100)) * 128);
    EXPECT_EQ(t_oval.points[1], int32_t(std::trunc(100 - 100 * std::sin(M_PI / 6))) * 128);
    // The last end point comes back to the start.
    size_t t_last = t_oval.points.size() - 2;
    EXPECT_NEAR(t_oval.points[t_last], t_oval.points[0], 128);
    EXPECT_NEAR(t_oval.points[t_last + 1], t_oval.points[1], 128);

    // 45 degrees from 0: one cubic with t = 4 tan(pi / 16); the control point rises kx = trunc(100 t / 3).
    PathData t_arc = Take(ZVPathCreateOval(ZVRectangle{0, 0, 100, 100}, 0, 45, false));
    EXPECT_EQ(t_arc.commands, (std::vector<int>{1, 3, 0}));
    int32_t t_k = int32_t(std::trunc(100 * 4 * std::tan(M_PI / 16) / 3));
    EXPECT_EQ(t_arc.points[0], 200 * 128);
    EXPECT_EQ(t_arc.points[3], (100 - t_k) * 128);

    PathData t_segment = Take(ZVPathCreateSegment(ZVRectangle{0, 0, 100, 100}, 0, 90, false));
    EXPECT_EQ(t_segment.commands, (std::vector<int>{1, 3, 2, 5, 0}));
    EXPECT_EQ(t_segment.points[8], 100 * 128);
    EXPECT_EQ(t_segment.points[9], 100 * 128);
    EXPECT_EQ(Take(ZVPathCreateOval(ZVRectangle{0, 0, 100, 100}, 0, 0, false)).commands, (std::vector<int>{0}));
}

TEST(ShapePathTest, PointListsStartASubPathAfterEachBreak)
{
    const ZVPoint kPoints[] = {{0, 0}, {10, 0}, {kZVPathBreakX, 0}, {20, 20}, {30, 20}};
    PathData t_path = Take(ZVPathCreateFromPoints(kPoints, 5, false));
    EXPECT_EQ(t_path.commands, (std::vector<int>{1, 2, 1, 2, 5, 0}));
    EXPECT_EQ(t_path.points.size(), 8u);
    EXPECT_EQ(t_path.points[4], 20 * 256);
    EXPECT_EQ(Take(ZVPathCreateFromPoints(kPoints, 0, false)).commands, (std::vector<int>{0}));

    const ZVPoint kTriangle[] = {{0, 0}, {10, 0}, {10, 10}};
    EXPECT_EQ(Take(ZVPathCreatePolygon(kTriangle, 3, false)).commands, (std::vector<int>{1, 2, 2, 5, 0}));
    EXPECT_EQ(Take(ZVPathCreatePolyline(kTriangle, 3, true)).points,
              (std::vector<int32_t>{128, 128, 2688, 128, 2688, 2688}));
    const ZVPoint kPairs[] = {{0, 0}, {1, 1}, {5, 5}, {6, 6}};
    EXPECT_EQ(Take(ZVPathCreateSegments(kPairs, 2, false)).commands, (std::vector<int>{1, 2, 1, 2, 0}));
}

TEST(ShapePathTest, DotLineScaleAndSharing)
{
    EXPECT_EQ(Take(ZVPathCreateDot(3, 4)).points, (std::vector<int32_t>{3 * 256 + 127, 4 * 256 + 128, 3 * 256 + 129,
                                                                        4 * 256 + 128}));
    ZVPath *t_line = ZVPathCreateLine(1, 2, 3, 4, true);
    PathData t_scaled = Take(ZVPathCreateScaled(t_line, 2));
    EXPECT_EQ(t_scaled.points, (std::vector<int32_t>{2 * 384, 2 * 640, 2 * 896, 2 * 1152}));
    EXPECT_EQ(Take(t_line).commands, (std::vector<int>{1, 2, 0}));

    // The empty path is one shared path: each holder has a reference of its own.
    ZVPath *t_a = ZVPathCreateEmpty();
    ZVPath *t_b = ZVPathCreateEmpty();
    EXPECT_EQ(t_a, t_b);
    uint32_t t_before = t_a->GetReferenceCount();
    t_a->Release();
    EXPECT_EQ(t_b->GetReferenceCount(), t_before - 1);
    t_b->Release();
}

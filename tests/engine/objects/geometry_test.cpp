/*
 * Checks the rectangle, point, oval and number helpers of the engine against exact results worked
 * out by hand. The rectangle tests build their input with R and compare all four fields through
 * ExpectRect. The oval tests go through Oval, which turns the allocated point array into a vector,
 * so that an arc can be compared with a slice of the full outline. The tests share no data; the
 * one piece of engine state they change is the grid setting, which the snapping test reads first
 * and puts back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/objects/engine_utilities.h"
#include "foundation/memory.h"

namespace
{
ZVRectangle R(int x, int y, int w, int h)
{
    return ZVU_set_rect32(x, y, w, h);
}

// The EXPECT macros do not stop at a mismatch, so one failing call reports every field that
// differs. The failure is reported at a line in here, not at the caller's line.
void ExpectRect(const ZVRectangle &p_rect, int x, int y, int w, int h)
{
    EXPECT_EQ(p_rect.x, x);
    EXPECT_EQ(p_rect.y, y);
    EXPECT_EQ(p_rect.width, w);
    EXPECT_EQ(p_rect.height, h);
}

TEST(RectTest, PointInRectExcludesTheFarEdges)
{
    // The rectangle covers columns 10 to 14 and rows 20 to 25, so (14, 25) is its last point,
    // while x = 15 (10 + 5) and y = 26 (20 + 6) are already outside.
    ZVRectangle t_rect = R(10, 20, 5, 6);
    EXPECT_TRUE(ZVU_point_in_rect(t_rect, 10, 20));
    EXPECT_TRUE(ZVU_point_in_rect(t_rect, 14, 25));
    EXPECT_FALSE(ZVU_point_in_rect(t_rect, 15, 20));
    EXPECT_FALSE(ZVU_point_in_rect(t_rect, 10, 26));
    EXPECT_FALSE(ZVU_point_in_rect(t_rect, 9, 20));
    // Edges that pass 32767 are not cut back to 16 bits.
    EXPECT_TRUE(ZVU_point_in_rect(R(32760, 0, 100, 1), 32800, 0));
}

TEST(RectTest, RectInRectAllowsSharedEdges)
{
    EXPECT_TRUE(ZVU_rect_in_rect(R(0, 0, 10, 10), R(0, 0, 10, 10)));
    EXPECT_TRUE(ZVU_rect_in_rect(R(2, 2, 3, 3), R(0, 0, 10, 10)));
    // The right edge would be 8 + 3 = 11, one past the outer edge at 10.
    EXPECT_FALSE(ZVU_rect_in_rect(R(8, 2, 3, 3), R(0, 0, 10, 10)));
    EXPECT_FALSE(ZVU_rect_in_rect(R(-1, 2, 3, 3), R(0, 0, 10, 10)));
}

TEST(RectTest, IntersectionAndUnionWithEmptyRectangles)
{
    // Zero width is enough to make a rectangle empty, even with a height of 10. An intersection
    // gives the empty rectangle back with its own position and height, and a union gives the other
    // one, whichever comes first in the call.
    ZVRectangle t_empty = R(5, 5, 0, 10);
    ZVRectangle t_full = R(0, 0, 10, 10);
    ExpectRect(ZVU_intersect_rect(t_empty, t_full), 5, 5, 0, 10);
    ExpectRect(ZVU_intersect_rect(t_full, t_empty), 5, 5, 0, 10);
    ExpectRect(ZVU_union_rect(t_empty, t_full), 0, 0, 10, 10);
    ExpectRect(ZVU_union_rect(t_full, t_empty), 0, 0, 10, 10);

    // The overlap runs from x = 5 to 10 and from y = 0 to 5. The union of the same pair runs from
    // x = 0 to 15 and from y = -5 to 10.
    ExpectRect(ZVU_intersect_rect(R(0, 0, 10, 10), R(5, -5, 10, 10)), 5, 0, 5, 5);
    ExpectRect(ZVU_union_rect(R(0, 0, 10, 10), R(5, -5, 10, 10)), 0, -5, 15, 15);
    // Only the size is checked for rectangles that lie apart: it must be zero and not negative.
    // The position of such a result is left open.
    ZVRectangle t_apart = ZVU_intersect_rect(R(0, 0, 10, 10), R(20, 20, 5, 5));
    EXPECT_EQ(t_apart.width, 0);
    EXPECT_EQ(t_apart.height, 0);
}

TEST(RectTest, LinesTouchWhatTheyCross)
{
    ZVRectangle t_box = R(0, 0, 10, 10);
    EXPECT_TRUE(ZVU_rects_touch(t_box, R(5, -5, 0, 20)));
    EXPECT_TRUE(ZVU_rects_touch(t_box, R(-5, 5, 20, 0)));
    // A vertical line counts one pixel wide: on the left edge it touches, on the right edge (outside
    // the box) it does not.
    EXPECT_TRUE(ZVU_rects_touch(t_box, R(0, 2, 0, 3)));
    EXPECT_TRUE(ZVU_rects_touch(t_box, R(9, 2, 0, 3)));
    EXPECT_FALSE(ZVU_rects_touch(t_box, R(10, 2, 0, 3)));
    EXPECT_FALSE(ZVU_rects_touch(t_box, R(-1, 2, 0, 3)));
    EXPECT_FALSE(ZVU_rects_touch(t_box, R(20, 20, 5, 5)));
}

TEST(RectTest, RectFromPointsIsInclusive)
{
    // The corners may come in any order, and both belong to the result: the width is 5 - 1 + 1 = 5
    // and the height 7 - 2 + 1 = 6. Two equal points therefore give a 1 by 1 rectangle, not an
    // empty one.
    ExpectRect(ZVU_rect_from_points(5, 7, 1, 2), 1, 2, 5, 6);
    ExpectRect(ZVU_rect_from_points(3, 3, 3, 3), 3, 3, 1, 1);
}

TEST(RectTest, CenterRoundsTowardMinusInfinity)
{
    ExpectRect(ZVU_center_rect(R(0, 0, 10, 10), 3, 4), 3, 3, 3, 4);
    // The offset is (10 - 13) / 2 = -1.5, which must become -2. Plain integer division would give
    // -1, so this case tells the two kinds of rounding apart; the 3.5 above becomes 3 under both.
    ExpectRect(ZVU_center_rect(R(0, 0, 10, 10), 13, 13), -2, -2, 13, 13);
}

TEST(RectTest, ClampKeepsTheSizeAndPrefersTheLeftEdge)
{
    ExpectRect(ZVU_clamp_rect(R(95, 95, 10, 10), 0, 0, 100, 100), 90, 90, 10, 10);
    ExpectRect(ZVU_clamp_rect(R(-5, -5, 10, 10), 0, 0, 100, 100), 0, 0, 10, 10);
    // Larger than the bounds: the left and top edges win.
    ExpectRect(ZVU_clamp_rect(R(50, 50, 200, 200), 0, 0, 100, 100), 0, 0, 200, 200);
}

TEST(RectTest, ClipGivesThePartInsideOrNothing)
{
    ExpectRect(ZVU_clip_rect(R(-5, 5, 20, 10), 0, 0, 10, 10), 0, 5, 10, 5);
    // The columns 20 to 25 miss the bounds, so the width becomes 0, but the rows 5 to 10 lie
    // inside and keep their height of 5. A caller must test both dimensions to see that the result
    // is empty.
    ZVRectangle t_outside = ZVU_clip_rect(R(20, 5, 5, 5), 0, 0, 10, 10);
    EXPECT_EQ(t_outside.width, 0);
    EXPECT_EQ(t_outside.height, 5);
}

TEST(RectTest, SubtractTakesTheUncoveredStrip)
{
    ZVRectangle t_rect = R(0, 0, 10, 20);
    // The second rectangle spans the full width and covers rows 15 to 24, so rows 0 to 14 remain.
    // In the next case it covers the top instead, and the result starts at y = 5.
    ExpectRect(ZVU_subtract_rect(t_rect, R(0, 15, 10, 10)), 0, 0, 10, 15);
    ExpectRect(ZVU_subtract_rect(t_rect, R(0, -5, 10, 10)), 0, 5, 10, 15);
    ZVRectangle t_wide = R(0, 0, 20, 10);
    ExpectRect(ZVU_subtract_rect(t_wide, R(15, 0, 10, 10)), 0, 0, 15, 10);
    ExpectRect(ZVU_subtract_rect(t_wide, R(-5, 0, 10, 10)), 5, 0, 15, 10);
    // A hole in the middle leaves no single rectangular strip, so the first rectangle comes back
    // whole.
    ExpectRect(ZVU_subtract_rect(t_wide, R(3, 3, 1, 1)), 0, 0, 20, 10);
}

TEST(RectTest, ReduceScaleAndOffset)
{
    // Each side moves in by 2. The height would be 3 - 4 = -1 and is held at 0. A negative amount,
    // as in the next case, grows the rectangle instead.
    ExpectRect(ZVU_reduce_rect(R(0, 0, 10, 3), 2), 2, 2, 6, 0);
    ExpectRect(ZVU_reduce_rect(R(5, 5, 10, 10), -2), 3, 3, 14, 14);
    ExpectRect(ZVU_scale_rect_by(R(1, 2, 3, 4), 2), 2, 4, 6, 8);
    // A negative factor divides: -2 halves each value, and the height 41 / 2 is cut to 20.
    ExpectRect(ZVU_scale_rect_by(R(10, -10, 30, 41), -2), 5, -5, 15, 20);
    ExpectRect(ZVU_offset_rect(R(1, 2, 3, 4), -1, 10), 0, 12, 3, 4);
}

TEST(PointsTest, OffsetSkipsBreakPoints)
{
    // The middle entry marks a break between two lines. Its coordinates must stay untouched,
    // because a shifted marker would turn into an ordinary point and join the lines.
    ZVPoint t_points[] = {{1, 1}, {kZVPointBreakCoordinate, kZVPointBreakCoordinate}, {2, 3}};
    ZVU_offset_points(t_points, 3, 10, -1);
    EXPECT_EQ(t_points[0].x, 11);
    EXPECT_EQ(t_points[0].y, 0);
    EXPECT_EQ(t_points[1].x, kZVPointBreakCoordinate);
    EXPECT_EQ(t_points[1].y, kZVPointBreakCoordinate);
    EXPECT_EQ(t_points[2].x, 12);
}

TEST(PointsTest, SnapToGridFollowsTheGridSetting)
{
    uint16_t t_size;
    // The grid is a setting of the engine and outlives this test, so its state is read before the
    // first change and restored on the last line.
    bool t_was_on = ZVU_get_grid(t_size);
    ZVU_set_grid(true, 4);
    // The results fit adding half the grid and then dividing with truncation toward zero: 6 + 2 =
    // 8 gives 8, and 2 + 2 = 4 gives 4. Below zero this is not the nearest multiple: -5 + 2 = -3
    // gives 0, and -7 + 2 = -5 gives -4.
    const int16_t t_cases[][2] = {{5, 4}, {6, 8}, {0, 0}, {-5, 0}, {-7, -4}, {1, 0}, {2, 4}};
    for (const auto &t_case : t_cases)
    {
        int16_t t_value = t_case[0];
        ZVU_snap_to_grid(t_value);
        EXPECT_EQ(t_value, t_case[1]) << t_case[0];
    }
    ZVU_set_grid(false, 4);
    int16_t t_value = 5;
    ZVU_snap_to_grid(t_value);
    EXPECT_EQ(t_value, 5);
    ZVU_set_grid(t_was_on, t_size);
}

TEST(PointsTest, SegmentDistanceToEndsAndFoot)
{
    // A segment whose ends coincide is measured as a point: 3 * 3 + 4 * 4 = 25. The next two
    // points lie beyond either end and are measured to that end, not to the endless line, which
    // would give 16.
    EXPECT_EQ(ZVU_segment_distance_squared(0, 0, 0, 0, 3, 4), 25);
    EXPECT_EQ(ZVU_segment_distance_squared(0, 0, 10, 0, -3, 4), 25);
    EXPECT_EQ(ZVU_segment_distance_squared(0, 0, 10, 0, 13, 4), 25);
    EXPECT_EQ(ZVU_segment_distance_squared(0, 0, 10, 0, 5, 4), 16);
    // The foot of the perpendicular on the diagonal is (5, 5), so the result is 25 + 25 = 50.
    EXPECT_EQ(ZVU_segment_distance_squared(0, 0, 10, 10, 10, 0), 50);
}

TEST(PointsTest, NearPolylineUsesHalfTheLineSizePlusSlack)
{
    ZVPoint t_line[] = {{0, 0}, {100, 0}, {100, 100}};
    // Line size 4: squared distances below 2 * 2 + 16 = 20 are near.
    EXPECT_TRUE(ZVU_point_near_polyline(t_line, 3, 50, 4, 4));
    // A distance of 5 squares to 25, which is over the limit of 20, while 4 squares to 16. The
    // next case is near the second segment, so the search must go past the first.
    EXPECT_FALSE(ZVU_point_near_polyline(t_line, 3, 50, 5, 4));
    EXPECT_TRUE(ZVU_point_near_polyline(t_line, 3, 104, 50, 4));
    // A single point forms no segment, so even a hit exactly on it does not count.
    EXPECT_FALSE(ZVU_point_near_polyline(t_line, 1, 0, 0, 4));
}

TEST(PointsTest, PointInPolygonCountsCrossings)
{
    // The outline is closed by repeating its first point, and the count of 5 includes that repeat.
    ZVPoint t_square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_TRUE(ZVU_point_in_polygon(t_square, 5, 5, 5));
    EXPECT_FALSE(ZVU_point_in_polygon(t_square, 5, 15, 5));
    EXPECT_FALSE(ZVU_point_in_polygon(t_square, 5, -1, 5));
    EXPECT_FALSE(ZVU_point_in_polygon(t_square, 5, 5, 12));
    ZVPoint t_triangle[] = {{0, 0}, {20, 10}, {0, 20}, {0, 0}};
    EXPECT_TRUE(ZVU_point_in_polygon(t_triangle, 4, 5, 10));
    // At y = 3 the slanted edge from (0, 0) to (20, 10) is at x = 6, so x = 15 lies outside
    // although it is within the triangle's bounding box.
    EXPECT_FALSE(ZVU_point_in_polygon(t_triangle, 4, 15, 3));
    EXPECT_FALSE(ZVU_point_in_polygon(t_square, 1, 5, 5));
    // The caller's points are read only.
    EXPECT_EQ(t_square[1].x, 10);
}

TEST(OvalTest, QuarterCircleTableRunsFromZeroToFullScale)
{
    const ZVPoint *t_table = ZVU_quarter_circle_table();
    EXPECT_EQ(t_table[0].x, 0);
    EXPECT_EQ(t_table[0].y, 0);
    EXPECT_EQ(t_table[90].x, 32767);
    // cos of 90 degrees in doubles is a hair above 0, and the values are truncated.
    EXPECT_EQ(t_table[90].y, 32766);
    // The index is an angle in degrees. The product is about 28377.05, and the cast cuts it to
    // 28377 as the table does.
    EXPECT_EQ(t_table[60].x, int16_t(std::sin(60 * 0.017453292519943295) * 32767));
    for (int i = 1; i <= 90; i++)
    {
        EXPECT_GE(t_table[i].x, t_table[i - 1].x);
        EXPECT_GE(t_table[i].y, t_table[i - 1].y);
    }
}

// Returns the outline as pairs, which can be compared and sliced as whole vectors. The point array
// is allocated by the callee and freed here after copying. EXPECT is used because ASSERT cannot
// return from a function with a result; the null pointer and zero count keep the loop from running
// if the call fails without setting them.
std::vector<std::pair<int, int>> Oval(const ZVRectangle &p_rect, uint32_t p_radius, uint32_t p_start,
                                      uint32_t p_arc, uint32_t p_flags)
{
    ZVPoint *t_points = nullptr;
    uint32_t t_count = 0;
    EXPECT_TRUE(ZVU_make_oval_points(p_rect, p_radius, p_start, p_arc, p_flags, t_points, t_count));
    std::vector<std::pair<int, int>> t_result;
    for (uint32_t i = 0; i < t_count; i++)
        t_result.push_back({t_points[i].x, t_points[i].y});
    ZVMemoryDeallocate(t_points);
    return t_result;
}

TEST(OvalTest, FullOvalStartsAtThreeOClockAndGoesCounterclockwise)
{
    ZVRectangle t_rect = R(0, 0, 1001, 1001);
    auto t_full = Oval(t_rect, 100000, 0, 0, 0);
    // A radius this large is limited to 499 on both axes, so each degree gives its own point.
    ASSERT_EQ(t_full.size(), 360u);
    // The index equals the angle in degrees, and y grows downward, so 90 is the top and 270 the
    // bottom. The pixels run from 0 to 1000, and the arcs on opposite sides do not share a centre:
    // x is 499 at the top but 1000 - 499 = 501 at the bottom.
    EXPECT_EQ(t_full[0], std::make_pair(1000, 498));
    EXPECT_EQ(t_full[90], std::make_pair(499, 0));
    EXPECT_EQ(t_full[180], std::make_pair(0, 502));
    EXPECT_EQ(t_full[270], std::make_pair(501, 1000));
    // The top of the outline lies above its centre.
    EXPECT_LT(t_full[45].second, 499);
    EXPECT_GT(t_full[45].first, 501);
}

TEST(OvalTest, ArcsLeaveOutTheAnglesOutsideThem)
{
    ZVRectangle t_rect = R(0, 0, 1001, 1001);
    auto t_full = Oval(t_rect, 100000, 0, 0, 0);
    ASSERT_EQ(t_full.size(), 360u);

    // Start 90, arc 270: angles 1 to 89 go, angle 0 (the end of the arc) stays.
    auto t_270 = Oval(t_rect, 100000, 90, 270, 0);
    // Points are listed by angle from 0 upward, not from the start of the arc. Angle 0 is the end
    // of this arc (90 + 270 = 360) and so comes first, followed by 90 to 359: 271 points in all.
    std::vector<std::pair<int, int>> t_expected{t_full[0]};
    t_expected.insert(t_expected.end(), t_full.begin() + 90, t_full.end());
    EXPECT_EQ(t_270, t_expected);

    // Start 90, arc 269: angles 0 to 89 all go.
    auto t_269 = Oval(t_rect, 100000, 90, 269, 0);
    std::vector<std::pair<int, int>> t_from_90(t_full.begin() + 90, t_full.end());
    EXPECT_EQ(t_269, t_from_90);

    // A wedge puts the centre in place of the missing angles, once.
    auto t_wedge = Oval(t_rect, 100000, 0, 90, kZVOvalFlagWedge);
    // Both ends of the arc are included, which makes 91 points for 90 degrees. The missing angles
    // 91 to 359 come after them, so the centre ends up last.
    std::vector<std::pair<int, int>> t_wedge_expected(t_full.begin(), t_full.begin() + 91);
    t_wedge_expected.push_back({499, 499});
    EXPECT_EQ(t_wedge, t_wedge_expected);

}

TEST(OvalTest, RoundedRectangleKeepsStraightSides)
{
    auto t_points = Oval(R(0, 0, 100, 50), 10, 0, 0, 0);
    ASSERT_FALSE(t_points.empty());
    // Angle 90 is where the top-left arc starts: rx in from the left, on the top edge.
    bool t_found_top_left = false, t_found_top_right = false;
    for (auto &t_point : t_points)
    {
        if (t_point == std::make_pair(10, 0))
            t_found_top_left = true;
        // The last column is 99, so the top-right arc ends at 99 - 10 = 89. The points are
        // searched for by value, since with a small radius an angle need not match its index in
        // the list.
        if (t_point == std::make_pair(89, 0))
            t_found_top_right = true;
        EXPECT_GE(t_point.first, 0);
        EXPECT_LE(t_point.first, 99);
        EXPECT_GE(t_point.second, 0);
        EXPECT_LE(t_point.second, 49);
    }
    EXPECT_TRUE(t_found_top_left);
    EXPECT_TRUE(t_found_top_right);
}

TEST(GeometryTest, MaskShiftAndWidth)
{
    // The shift is the position of the lowest set bit and the width is the run of set bits from
    // there. 0x58 is 1011000 in binary: the run is bits 3 and 4, and bit 6 beyond the gap is not
    // counted. A zero mask gives a shift of 32 and a width of 0.
    const uint32_t t_cases[][3] = {
        {0, 32, 0}, {0xFF00, 8, 8}, {0xFFFFFFFF, 0, 32}, {0x80000000, 31, 1}, {0x58, 3, 2}, {1, 0, 1},
    };
    for (const auto &t_case : t_cases)
    {
        // No case expects 99, so an output that is never written shows up as a failure.
        uint32_t t_shift = 99, t_width = 99;
        ZVU_mask_shift_and_width(t_case[0], t_shift, t_width);
        EXPECT_EQ(t_shift, t_case[1]) << t_case[0];
        EXPECT_EQ(t_width, t_case[2]) << t_case[0];
    }
}

TEST(GeometryTest, WrapRealCountsFromOne)
{
    // Results run from 1 to the divisor, so 3 over 3 gives 3 and not 0. The sign follows the first
    // argument, and the sign of the divisor has no effect.
    EXPECT_EQ(ZVU_wrap_real(5, 3), 2);
    EXPECT_EQ(ZVU_wrap_real(3, 3), 3);
    EXPECT_EQ(ZVU_wrap_real(1, -3), 1);
    EXPECT_EQ(ZVU_wrap_real(-5, 3), -2);
    EXPECT_EQ(ZVU_wrap_real(-3, 3), -3);
}

TEST(GeometryTest, ColourComponentsAndReals)
{
    EXPECT_EQ(ZVU_color_component_to_real(65535), 1.0);
    EXPECT_EQ(ZVU_color_component_to_real(0), 0.0);
    EXPECT_EQ(ZVU_real_to_color_component(1.0), 65535);
    // 0.5 * 65535 is 32767.5, and the fraction is dropped. Values outside 0 to 1 are held to the
    // ends, and NAN needs an answer of its own because it fails every ordered comparison and
    // converting it to an integer is undefined.
    EXPECT_EQ(ZVU_real_to_color_component(0.5), 32767);
    EXPECT_EQ(ZVU_real_to_color_component(2.0), 65535);
    EXPECT_EQ(ZVU_real_to_color_component(-1.0), 0);
    EXPECT_EQ(ZVU_real_to_color_component(NAN), 0);
}
} // namespace

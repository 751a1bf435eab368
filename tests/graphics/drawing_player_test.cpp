// Compiled vector drawings: why a play stops, that the context's settings survive every stop, the mapping
// of the source rectangle, the path programs' smooth segments against the same path made directly, paints,
// an interrupted path program, and one drawing of every kind compared with its reference picture.
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/context_private.h"
#include "graphics/drawing_player.h"
#include "tests/graphics/drawing_writer.h"
#include "tests/graphics/graphics_test_support.h"

namespace
{
using graphics_test::NewContext;
using graphics_test::PixelAt;

using graphics_test::Drawing;

// Kind byte that follows opcode 2 (fill paint) or 5 (stroke paint). After a solid kind, four
// floats give red, green, blue and alpha.
constexpr uint8_t kSolid = 1;
// Opaque red as PixelAt reports it: alpha in the top byte, then red, green and blue.
constexpr uint32_t kRed = 0xFFFF0000;

// Counts the current state and those saved beneath it by walking the previous links, so a context
// with nothing saved gives 1. Comparing the count before and after a play shows a save left
// without its restore, or a restore too many.
uint32_t StateDepth(ZVGContextRef p_context)
{
    uint32_t t_depth = 0;
    for (ZVGContextState *t_state = p_context->state; t_state != nullptr; t_state = t_state->previous)
        t_depth++;
    return t_depth;
}

// The default source and destination are equal, so one drawing unit is one pixel and a test can
// read its operands as canvas coordinates. With no paint passed, paint kind 5 has nothing to refer
// to.
ZVGDrawingStatus Play(ZVGContextRef p_context, const std::vector<uint8_t> &p_bytes,
                      ZVGRectangle p_source = {0, 0, 100, 100}, ZVGRectangle p_destination = {0, 0, 100, 100},
                      ZVGPaintRef p_paint = nullptr)
{
    return ZVGContextPlayDrawingWithStatus(p_context, p_bytes.data(), p_bytes.size(), p_source, p_destination,
                                           p_paint);
}

// One drawing and the status its play must return. The bytes come from a function, so a case can
// build a drawing and then damage single bytes of it.
struct StopCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold just letters,
    // digits and underscores, as GoogleTest requires.
    const char *name;
    std::function<std::vector<uint8_t>()> bytes;
    ZVGDrawingStatus expected;
};

// Each faulty drawing first sets a red fill, so a setting that leaked past the restores would show.
Drawing RedFill()
{
    Drawing d;
    d.Op({2, kSolid}).F({1, 0, 0, 1});
    return d;
}

// Appends code and floats to the red fill. It adds no end opcode: a case that should end properly
// passes its own 0, and an empty list leaves the code running out right after the fill.
std::vector<uint8_t> WithRed(std::initializer_list<uint8_t> p_code, std::initializer_list<float> p_floats = {})
{
    Drawing d = RedFill();
    d.Op(p_code).F(p_floats);
    return d.Bytes();
}

// The table is built on first use and lives until the program ends. The instantiation, the name
// generator and the test body therefore see the same order, and an index means the same case in
// all of them.
const std::vector<StopCase> &StopCases()
{
    static const std::vector<StopCase> s_cases = {
        {"ends_at_the_end_opcode", [] { return WithRed({0}); }, kZVGDrawingStatusDone},
        {"shorter_than_the_header", [] { return std::vector<uint8_t>{'Q', 'V', 'D', 0, 0}; },
         kZVGDrawingStatusMalformedHeader},
        {"bytes_after_the_code",
         [] {
             std::vector<uint8_t> t_bytes = WithRed({0});
             t_bytes.push_back(0);
             return t_bytes;
         },
         kZVGDrawingStatusMalformedHeader},
        {"operand_array_past_the_data",
         [] {
             std::vector<uint8_t> t_bytes = WithRed({0});
             // The drawing holds four floats and three code bytes. With byte 12 raised to 0xFF the
             // header no longer agrees with that length, and the play must stop at the header.
             t_bytes[12] = 0xFF;
             return t_bytes;
         },
         kZVGDrawingStatusMalformedHeader},
        {"wrong_magic",
         [] {
             std::vector<uint8_t> t_bytes = WithRed({0});
             t_bytes[0] = 'X';
             return t_bytes;
         },
         kZVGDrawingStatusBadMagic},
        {"version_1",
         [] {
             Drawing d = RedFill();
             d.version = 1;
             // A complete drawing with a 50 x 50 rectangle: if the version were ignored, the red
             // would cover pixel (10, 10), which the test reads.
             return d.Op({13, 0}).F({0, 0, 50, 50}).Bytes();
         },
         kZVGDrawingStatusBadVersion},
        {"negative_width",
         [] {
             Drawing d;
             d.width = -1;
             return d.Op({0}).Bytes();
         },
         kZVGDrawingStatusNegativeWidth},
        {"negative_height",
         [] {
             Drawing d;
             d.height = -1;
             return d.Op({0}).Bytes();
         },
         kZVGDrawingStatusNegativeHeight},
        {"width_not_a_number",
         [] {
             Drawing d;
             // Not-a-number compares false with everything, so a plain "width < 0" would let it
             // pass. The expected status is the same as for a negative width.
             d.width = std::nanf("");
             return d.Op({0}).Bytes();
         },
         kZVGDrawingStatusNegativeWidth},
        {"rectangle_short_of_operands", [] { return WithRed({13}, {0, 0, 50}); },
         kZVGDrawingStatusOperandsExhausted},
        {"code_ends_before_the_end_opcode", [] { return WithRed({}); }, kZVGDrawingStatusCodeEnded},
        {"code_ends_inside_a_byte_operand", [] { return WithRed({4}); }, kZVGDrawingStatusCodeEnded},
        {"drawing_opcode_21", [] { return WithRed({21}); }, kZVGDrawingStatusBadOpcode},
        {"path_opcode_14", [] { return WithRed({20, 14}); }, kZVGDrawingStatusBadPathOpcode},
        {"paint_kind_6", [] { return WithRed({5, 6}); }, kZVGDrawingStatusBadPaint},
        {"transform_kind_2", [] { return WithRed({1, 2}); }, kZVGDrawingStatusBadTransform},
        {"flag_2", [] { return WithRed({4, 2}); }, kZVGDrawingStatusBadFlag},
        {"join_3", [] { return WithRed({8, 3}); }, kZVGDrawingStatusBadJoin},
        {"cap_3", [] { return WithRed({9, 3}); }, kZVGDrawingStatusBadCap},
        {"tile_mode_3", [] { return WithRed({2, 2, 3}); }, kZVGDrawingStatusBadTileMode},
        // Past the renderer's fixed-point range a number draws nothing sound (and can make the stroker
        // run for minutes): refused like a bad operand.
        {"coordinate_beyond_the_renderer", [] { return WithRed({13}, {0, 0, 1e9f, 5}); }, kZVGDrawingStatusBadNumber},
        {"coordinate_not_a_number", [] { return WithRed({15}, {std::nanf(""), 5, 5}); }, kZVGDrawingStatusBadNumber},
        {"polygon_of_5_floats", [] { return WithRed({19, 5}, {0, 0, 50, 0, 50}); }, kZVGDrawingStatusOddPointList},
        // A count past the operands is refused before any float is read, so the rectangle's floats
        // would still be there: the stop is 6 all the same.
        {"dash_count_past_the_operands", [] { return WithRed({10, 3, 13}, {1, 2, 0, 0}); },
         kZVGDrawingStatusOperandsExhausted},
        {"stops_past_the_operands", [] { return WithRed({2, 2, 0, 0, 2}, {1, 0, 0, 1, 0, 0, 1, 1, 0}); },
         kZVGDrawingStatusOperandsExhausted},
    };
    return s_cases;
}

// The parameter is an index into StopCases().
class DrawingStopTest : public ::testing::TestWithParam<size_t>
{
};

TEST_P(DrawingStopTest, StopsForItsReasonLeavingTheContextAsItWas)
{
    const StopCase &t_case = StopCases()[GetParam()];
    ZVGContextRef c = NewContext(100, 100);
    // Blue is set before the play but nothing is drawn with it. It gives the context a fill of its
    // own, which the drawing's red must not replace.
    ZVGContextSetFillRGBAColor(c, 0, 0, 1, 1);
    // The pointer is kept, not the colour: afterwards the state must refer to this very paint
    // object, not to an equal one.
    ZVGPaintRef t_fill = c->state->fill_paint;
    uint32_t t_depth = StateDepth(c);
    // A copy by value, since the play may change the transform in place. It is compared byte by
    // byte below, so even a rounding difference from undoing a scale would fail.
    ZVGAffineTransform t_before = c->state->user_transform;
    EXPECT_EQ(Play(c, t_case.bytes()), t_case.expected);
    // A refused drawing is reported through the status alone and must not put the context itself
    // into an error state.
    EXPECT_TRUE(ZVGContextIsValid(c));
    EXPECT_EQ(StateDepth(c), t_depth);
    EXPECT_EQ(c->state->fill_paint, t_fill);
    EXPECT_EQ(std::memcmp(&c->state->user_transform, &t_before, sizeof t_before), 0);
    EXPECT_EQ(c->path, nullptr);
    // Nothing of the red fill reached the pixels.
    EXPECT_EQ(PixelAt(c, 10, 10), 0u);
    ZVGContextRelease(c);
}

INSTANTIATE_TEST_SUITE_P(Stops, DrawingStopTest, ::testing::Range<size_t>(0, StopCases().size()),
                         [](const ::testing::TestParamInfo<size_t> &p_info) {
                             return std::string(StopCases()[p_info.param].name);
                         });

TEST(DrawingPlayerTest, TheSourceRectangleIsMappedOntoTheDestination)
{
    // 100 x 50 into {10, 10, 200, 100}: twice the size, offset by (10, 10).
    Drawing d;
    d.width = 100;
    d.height = 50;
    // Opcode 13 takes x, y, width and height; the 0 after it ends the drawing. The 10 x 5
    // rectangle becomes 20 x 10 pixels at (10, 10), covering x 10 to 29 and y 10 to 19.
    d.Op({2, kSolid, 13, 0}).F({1, 0, 0, 1, 0, 0, 10, 5});
    ZVGContextRef c = NewContext(240, 120);
    EXPECT_EQ(Play(c, d.Bytes(), {0, 0, 100, 50}, {10, 10, 200, 100}), kZVGDrawingStatusDone);
    EXPECT_EQ(PixelAt(c, 10, 10), kRed);
    // The last pixel inside the rectangle; the next two checks read the first column and the first
    // row beyond it.
    EXPECT_EQ(PixelAt(c, 29, 19), kRed);
    EXPECT_EQ(PixelAt(c, 30, 10), 0u);
    EXPECT_EQ(PixelAt(c, 10, 20), 0u);
    EXPECT_EQ(PixelAt(c, 9, 9), 0u);
    // A source with no area maps onto nothing.
    ZVGContextRef t_other = NewContext(240, 120);
    // A source width of 0 would make the horizontal scale 200 / 0. The play must end normally,
    // draw nothing and leave the context valid.
    EXPECT_EQ(Play(t_other, d.Bytes(), {0, 0, 0, 50}, {10, 10, 200, 100}), kZVGDrawingStatusDone);
    EXPECT_EQ(PixelAt(t_other, 10, 10), 0u);
    EXPECT_TRUE(ZVGContextIsValid(t_other));
    ZVGContextRelease(t_other);
    ZVGContextRelease(c);
}

TEST(DrawingPlayerTest, CountsReadSevenBitGroupsWhileBitSixIsSet)
{
    // A dash list of the count's floats (all 100, off the canvas), then a red rectangle from the next four:
    // it lands on the canvas only when exactly that many floats went to the dashes.
    auto t_fills = [](std::initializer_list<uint8_t> p_count, uint32_t p_dashes) {
        Drawing d;
        d.Op({2, kSolid}).F({1, 0, 0, 1}).Op({10}).Op(p_count).Op({13, 0});
        // The dash floats go straight into the operand list, because the longer case needs 16642
        // of them. Code and floats are separate lists, so they still come after the colour and
        // before the rectangle.
        d.floats.insert(d.floats.end(), p_dashes, 100.0f);
        d.F({0, 0, 4, 4});
        ZVGContextRef c = NewContext(4, 4);
        ZVGDrawingStatus t_status = Play(c, d.Bytes());
        bool t_red = PixelAt(c, 1, 1) == kRed;
        ZVGContextRelease(c);
        // Both conditions count: with a wrong number of dashes the play may run out of operands,
        // or may finish with its rectangle elsewhere.
        return t_status == kZVGDrawingStatusDone && t_red;
    };
    EXPECT_TRUE(t_fills({0x05}, 5));
    // Five of the six floats go to the dashes, so the rectangle reads 100, 0, 0, 4 and starts at x
    // 100, off the 4 x 4 canvas.
    EXPECT_FALSE(t_fills({0x05}, 6));
    // 0x41 has bit 6 set, so another byte follows. The first byte moves up by 8 bits and keeps its
    // bit 6: 0x41 * 256 + 0x02 = 16642.
    EXPECT_TRUE(t_fills({0x41, 0x02}, 16642));
    // One float short: the dashes also take the rectangle's first float, and the three left are
    // too few for opcode 13.
    EXPECT_FALSE(t_fills({0x41, 0x02}, 16641));
    // 130 is 1 * 128 + 2, the count that would result from dropping bit 6 and shifting by 7.
    EXPECT_FALSE(t_fills({0x41, 0x02}, 130)) << "seven-bit groups shifted by 7";
    // A continued count cut off by the code's end.
    Drawing t_cut;
    // Bit 6 of 0x41 promises another byte, but the code stops there. The play must report the
    // ended code instead of using the part of the count it has.
    t_cut.Op({10, 0x41});
    ZVGContextRef c = NewContext(4, 4);
    EXPECT_EQ(Play(c, t_cut.Bytes()), kZVGDrawingStatusCodeEnded);
    ZVGContextRelease(c);
}

// A path program as raw code and floats, with the context calls that should give the same path. In
// the code, 20 opens the path program, the first closing 0 ends it and the second ends the
// drawing.
struct PathCase
{
    const char *name;
    std::vector<uint8_t> code;
    std::vector<float> floats;
    std::function<void(ZVGContextRef)> direct;
};

// Each path program against the same path made by the context's own calls: the pixels must be equal.
const std::vector<PathCase> &PathCases()
{
    static const std::vector<PathCase> s_cases = {
        {"smooth_quadratic_reflects_the_control",
         {20, 1, 7, 8, 13, 0, 0},
         {10, 30, 20, 5, 30, 30, 50, 30},
         [](ZVGContextRef c) {
             ZVGContextMoveTo(c, {10, 30});
             ZVGContextQuadraticTo(c, {20, 5}, {30, 30});
             // The earlier control (20, 5) mirrored through the current point (30, 30): 2 * 30 -
             // 20 = 40 and 2 * 30 - 5 = 55.
             ZVGContextQuadraticTo(c, {40, 55}, {50, 30});
             ZVGContextCloseSubpath(c);
         }},
        {"smooth_quadratic_after_a_line_is_straight",
         {20, 1, 2, 8, 2, 13, 0, 0},
         {10, 10, 30, 10, 50, 40, 10, 40},
         [](ZVGContextRef c) {
             ZVGContextMoveTo(c, {10, 10});
             ZVGContextLineTo(c, {30, 10});
             // After a line there is no control to mirror, so the smooth segment's control is the
             // current point (30, 10) and the curve runs straight to (50, 40).
             ZVGContextLineTo(c, {50, 40});
             ZVGContextLineTo(c, {10, 40});
             ZVGContextCloseSubpath(c);
         }},
        {"smooth_cubic_reflects_the_second_control",
         {20, 1, 5, 6, 13, 0, 0},
         {5, 30, 10, 5, 20, 5, 30, 30, 50, 40, 55, 30},
         [](ZVGContextRef c) {
             ZVGContextMoveTo(c, {5, 30});
             ZVGContextCubicTo(c, {10, 5}, {20, 5}, {30, 30});
             // The second control (20, 5) is mirrored through (30, 30) to (40, 55). The program
             // gives just the second control and the end point.
             ZVGContextCubicTo(c, {40, 55}, {50, 40}, {55, 30});
             ZVGContextCloseSubpath(c);
         }},
        {"smooth_cubic_after_a_quadratic_starts_at_the_current_point",
         {20, 1, 7, 6, 13, 0, 0},
         {5, 30, 15, 5, 25, 30, 40, 55, 55, 30},
         [](ZVGContextRef c) {
             ZVGContextMoveTo(c, {5, 30});
             ZVGContextQuadraticTo(c, {15, 5}, {25, 30});
             // A quadratic's control is not mirrored for a cubic. Mirroring (15, 5) through (25,
             // 30) would give (35, 55) as first control; the expected one is the current point,
             // (25, 30).
             ZVGContextCubicTo(c, {25, 30}, {40, 55}, {55, 30});
             ZVGContextCloseSubpath(c);
         }},
        {"horizontal_and_vertical_lines_keep_the_other_coordinate",
         {20, 1, 3, 4, 3, 13, 0, 0},
         {10, 12, 50, 44, 20},
         [](ZVGContextRef c) {
             ZVGContextMoveTo(c, {10, 12});
             // The horizontal line reads the single float 50 and keeps y 12; the vertical line
             // then reads 44 and keeps x 50.
             ZVGContextLineTo(c, {50, 12});
             ZVGContextLineTo(c, {50, 44});
             ZVGContextLineTo(c, {20, 44});
             ZVGContextCloseSubpath(c);
         }},
        {"close_returns_the_current_point_to_the_subpath_start",
         {20, 1, 2, 2, 13, 4, 3, 13, 0, 0},
         {8, 8, 40, 8, 40, 30, 56, 20},
         [](ZVGContextRef c) {
             ZVGContextMoveTo(c, {8, 8});
             ZVGContextLineTo(c, {40, 8});
             ZVGContextLineTo(c, {40, 30});
             ZVGContextCloseSubpath(c);
             // The close moved the current point back to (8, 8), so the vertical line to 56 keeps
             // x 8. Had the point stayed at (40, 30), the line would end at (40, 56).
             ZVGContextLineTo(c, {8, 56});
             ZVGContextLineTo(c, {20, 56});
             ZVGContextCloseSubpath(c);
         }},
        {"arcs_take_their_flags_from_the_opcode",
         {20, 1, 9, 10, 11, 12, 13, 0, 0},
         {10, 32, 12, 12, 0, 30, 32, 10, 8, 30, 40, 40, 10, 10, 0, 50, 40, 12, 12, 0, 30, 30},
         [](ZVGContextRef c) {
             ZVGContextMoveTo(c, {10, 32});
             // Arc opcodes 9 to 12 are 9, plus 1 for the first flag, plus 2 for the second. The
             // flags use no operands, so an arc reads five floats: two radii, the rotation and the
             // end point.
             ZVGContextArcTo(c, {12, 12}, 0, false, false, {30, 32});
             ZVGContextArcTo(c, {10, 8}, 30, true, false, {40, 40});
             ZVGContextArcTo(c, {10, 10}, 0, false, true, {50, 40});
             ZVGContextArcTo(c, {12, 12}, 0, true, true, {30, 30});
             ZVGContextCloseSubpath(c);
         }},
    };
    return s_cases;
}

// The parameter is an index into PathCases().
class DrawingPathTest : public ::testing::TestWithParam<size_t>
{
};

TEST_P(DrawingPathTest, DrawsThePathItsOpcodesName)
{
    const PathCase &t_case = PathCases()[GetParam()];
    Drawing d;
    d.code = t_case.code;
    d.floats = t_case.floats;
    ZVGContextRef t_played = NewContext(64, 64), t_direct = NewContext(64, 64);
    EXPECT_EQ(Play(t_played, d.Bytes()), kZVGDrawingStatusDone);
    // The pixels are compared exactly, edges included, so the direct drawing must be antialiased
    // like the played one.
    ZVGContextSetShouldAntialias(t_direct, true);
    t_case.direct(t_direct);
    ZVGContextFill(t_direct);
    ASSERT_TRUE(ZVGContextIsValid(t_played));
    ASSERT_TRUE(ZVGContextIsValid(t_direct));
    uint32_t t_painted = 0, t_differing = 0;
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++)
        {
            t_painted += PixelAt(t_direct, x, y) != 0;
            t_differing += PixelAt(t_played, x, y) != PixelAt(t_direct, x, y);
        }
    // Two blank canvases would also be equal, so the direct path must first have painted a fair
    // area.
    EXPECT_GT(t_painted, 100u);
    EXPECT_EQ(t_differing, 0u);
    ZVGContextRelease(t_played);
    ZVGContextRelease(t_direct);
}

INSTANTIATE_TEST_SUITE_P(Paths, DrawingPathTest, ::testing::Range<size_t>(0, PathCases().size()),
                         [](const ::testing::TestParamInfo<size_t> &p_info) {
                             return std::string(PathCases()[p_info.param].name);
                         });

TEST(DrawingPlayerTest, PaintKindFiveIsTheCallersPaintOrNone)
{
    Drawing d;
    // Kind 5 takes no floats from the drawing, so all four operands belong to the rectangle.
    d.Op({2, 5, 13, 0}).F({0, 0, 10, 10});
    ZVGPaintRef t_blue = nullptr;
    ASSERT_TRUE(ZVGPaintCreateWithSolidColor(0, 0, 1, 1, t_blue));
    ZVGContextRef c = NewContext(10, 10);
    EXPECT_EQ(Play(c, d.Bytes(), {0, 0, 100, 100}, {0, 0, 100, 100}, t_blue), kZVGDrawingStatusDone);
    EXPECT_EQ(PixelAt(c, 5, 5), 0xFF0000FFu);
    ZVGContextRef t_none = NewContext(10, 10);
    EXPECT_EQ(Play(t_none, d.Bytes()), kZVGDrawingStatusDone);
    // Without a caller's paint the fill is none: the rectangle is still read and the play ends
    // normally, but no pixel changes.
    EXPECT_EQ(PixelAt(t_none, 5, 5), 0u);
    ZVGContextRelease(t_none);
    ZVGContextRelease(c);
    ZVGPaintRelease(t_blue);
}

TEST(DrawingPlayerTest, AGradientsUnitFrameIsPlacedByItsTransform)
{
    // Linear, clamped, red at 0 to blue at 1, its unit frame stretched over x 10..50.
    Drawing d;
    // After the kind come tile mode 0, transform kind 1 and a count of two stops. The floats are
    // six for the transform, which maps x to 40x + 10, then both colours, then both offsets, then
    // the rectangle.
    d.Op({2, 2, 0, 1, 2, 13, 0}).F({40, 0, 0, 1, 10, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 64, 8});
    ZVGContextRef c = NewContext(64, 8);
    EXPECT_EQ(Play(c, d.Bytes()), kZVGDrawingStatusDone);
    EXPECT_EQ(PixelAt(c, 2, 4), kRed) << "clamped before the start";
    EXPECT_EQ(PixelAt(c, 60, 4), 0xFF0000FFu) << "clamped after the end";
    uint32_t t_middle = PixelAt(c, 30, 4);
    // The centre of pixel 30 lies at (30.5 - 10) / 40 = 0.51 of the way, giving red near 124 and
    // blue near 131. The tolerance of 8 covers this half-pixel shift and rounding.
    EXPECT_NEAR(int((t_middle >> 16) & 0xFF), 128, 8);
    EXPECT_NEAR(int(t_middle & 0xFF), 128, 8);
    ZVGContextRelease(c);
}

TEST(DrawingPlayerTest, AnInterruptedPathProgramLeavesNoPathPending)
{
    // The path program loses its code after a line: the play stops, and the context must neither keep the
    // unfinished path nor have drawn it.
    Drawing d;
    d.Op({2, kSolid, 20, 1, 2}).F({1, 0, 0, 1, 0, 0, 50, 50});
    ZVGContextRef c = NewContext(64, 64);
    EXPECT_EQ(Play(c, d.Bytes()), kZVGDrawingStatusCodeEnded);
    EXPECT_EQ(c->path, nullptr);
    // So the next path program begins cleanly and draws.
    Drawing t_next;
    // A green triangle with corners (0, 0), (40, 0) and (0, 40), played on the same context; pixel
    // (5, 5) lies well inside it.
    t_next.Op({2, kSolid, 20, 1, 2, 2, 13, 0, 0}).F({0, 1, 0, 1, 0, 0, 40, 0, 0, 40});
    EXPECT_EQ(Play(c, t_next.Bytes()), kZVGDrawingStatusDone);
    EXPECT_TRUE(ZVGContextIsValid(c));
    EXPECT_EQ(PixelAt(c, 5, 5), 0xFF00FF00u);
    // Cut short by a bad operand in mid-path, as well.
    Drawing t_bad;
    t_bad.Op({20, 1, 2, 14}).F({0, 0, 30, 30});
    EXPECT_EQ(Play(c, t_bad.Bytes()), kZVGDrawingStatusBadPathOpcode);
    EXPECT_EQ(c->path, nullptr);
    EXPECT_TRUE(ZVGContextIsValid(c));
    ZVGContextRelease(c);
}

// One drawing using every kind of shape, paint and stroke setting, played at twice its size.
Drawing Gallery()
{
    Drawing d;
    d.width = 32;
    d.height = 32;
    d.Op({2, kSolid}).F({1, 1, 1, 1}).Op({13}).F({0, 0, 32, 32});
    // A radial gradient in a rounded rectangle, mirrored past its radius.
    d.Op({2, 3, 1, 1}).F({6, 0, 0, 6, 8, 8});
    // The two stops: yellow at 0 and dark green at 1. The code of one paint may be spread over
    // several Op calls, because they append to one list.
    d.Op({2}).F({1, 1, 0, 1, 0, 0.5f, 0, 1, 0, 1});
    d.Op({14}).F({1, 1, 14, 14, 3, 3});
    // A conical gradient in an ellipse, stroked by a dashed blue line with round caps.
    d.Op({2, 4, 0, 0, 2}).F({1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 24, 8, 0.5f});
    // Opcode 7 sets the stroke width, 9 the cap, 10 a list of two dashes and 11 the dash offset.
    // Their floats must be appended in the same order as their opcodes.
    d.Op({5, kSolid}).F({0, 0, 1, 1}).Op({7}).F({1.5f}).Op({9, 1, 10, 2}).F({2, 1.5f}).Op({11}).F({0.5f});
    d.Op({16}).F({24, 8, 7, 5});
    // An even-odd star, half transparent, with a mitred green stroke.
    d.Op({2, kSolid}).F({0.8f, 0.1f, 0.1f, 1}).Op({3}).F({0.5f}).Op({4, 1});
    // Settings stay in force from shape to shape, so a dash count of 0 is needed to end the
    // ellipse's dashes before the star is stroked.
    d.Op({5, kSolid}).F({0, 0.6f, 0, 1}).Op({10, 0, 8, 2, 12}).F({4});
    // Ten floats are five points, listed so that the edges cross. The middle is wound twice, which
    // the even-odd rule leaves empty.
    d.Op({19, 10}).F({8, 17, 10, 30, 2, 22, 14, 22, 6, 30});
    // A transformed path with curves, no fill, a linear-gradient stroke.
    d.Op({1, 1}).F({1, 0, 0, 1, 16, 16}).Op({2, 0, 6}).F({1});
    d.Op({5, 2, 2, 1, 2}).F({4, 0, 0, 1, 2, 0}).F({1, 0, 0, 1, 0, 0, 0, 1, 0, 1});
    // The single 0 here ends the path program alone; the drawing goes on with the shapes below.
    d.Op({20, 1, 5, 6, 8, 13, 0}).F({2, 12, 5, 2, 10, 2, 12, 8, 14, 14, 10, 14, 2, 12});
    // A line, an open run of three points and a circle, drawn under the same translation by (16,
    // 16) and with the same gradient stroke.
    d.Op({17}).F({0, 15, 15, 15}).Op({18, 6}).F({1, 3, 6, 6, 11, 3}).Op({15}).F({12, 2, 1.5f});
    d.Op({0});
    return d;
}

TEST(DrawingPlayerTest, APlayedDrawingMatchesItsReferencePicture)
{
    constexpr uint32_t kSize = 64;
    ZVGContextRef c = NewContext(kSize, kSize);
    std::vector<uint8_t> t_bytes = Gallery().Bytes();
    EXPECT_EQ(Play(c, t_bytes, {0, 0, 32, 32}, {0, 0, 64, 64}), kZVGDrawingStatusDone);
    ASSERT_TRUE(ZVGContextIsValid(c));
    // Pixels the drawing fixes: the white ground, the rounded rectangle's yellow centre, the star's
    // even-odd hole (white again) and a point of the star, its red at half opacity.
    auto t_near = [&](uint32_t x, uint32_t y, uint32_t p_expected) {
        uint32_t t_pixel = PixelAt(c, x, y);
        for (int i = 0; i < 32; i += 8)
            EXPECT_NEAR(int((t_pixel >> i) & 0xFF), int((p_expected >> i) & 0xFF), 16)
                << "pixel (" << x << ", " << y << ") is " << std::hex << t_pixel;
    };
    // Canvas coordinates are twice the drawing's: (16, 50) is the star's middle at (8, 25).
    t_near(62, 34, 0xFFFFFFFF);
    t_near(16, 16, 0xFFFFFF00);
    t_near(16, 50, 0xFFFFFFFF);
    // Half of the red over white: 0.5 * 204 + 127.5 is about 230 (E6), and 0.5 * 25.5 + 127.5 is
    // about 140 (8C).
    t_near(10, 46, 0xFFE68C8C);

    std::string t_path = std::string(QV_GRAPHICS_REFERENCES_DIR) + "/drawing_player_gallery.png";
    // The surface uses the context's pixels in place, without copying them, so it must be
    // destroyed before the context is released.
    cairo_surface_t *t_surface =
        cairo_image_surface_create_for_data(static_cast<unsigned char *>(ZVGContextGetPixelData(c)),
                                            CAIRO_FORMAT_ARGB32, kSize, kSize, int(ZVGContextGetStride(c)));
    // With the variable set to exactly 1, the picture is written as the new reference and not
    // compared. The pixel checks above have still run, so a plainly wrong picture fails the test
    // even then.
    const char *t_write = std::getenv("QV_WRITE_REFERENCES");
    if (t_write != nullptr && std::string(t_write) == "1")
        EXPECT_EQ(cairo_surface_write_to_png(t_surface, t_path.c_str()), CAIRO_STATUS_SUCCESS);
    else
    {
        cairo_surface_t *t_reference = cairo_image_surface_create_from_png(t_path.c_str());
        // Cairo returns an error surface, not null, when the file can't be read, so the status
        // must be checked first. The size checks then keep the loop below within the reference's
        // rows.
        ASSERT_EQ(cairo_surface_status(t_reference), CAIRO_STATUS_SUCCESS) << "no reference " << t_path;
        ASSERT_EQ(cairo_image_surface_get_width(t_reference), int(kSize));
        ASSERT_EQ(cairo_image_surface_get_height(t_reference), int(kSize));
        // Antialiased: within 2 per channel (coverage and gradient rounding).
        int t_worst = 0;
        for (uint32_t y = 0; y < kSize; y++)
        {
            // Rows are found through the surface's own stride, as the two strides may differ. The
            // inner loop compares 4 * 64 = 256 bytes per row and leaves any padding out.
            const uint8_t *t_ours =
                cairo_image_surface_get_data(t_surface) + y * cairo_image_surface_get_stride(t_surface);
            const uint8_t *t_theirs =
                cairo_image_surface_get_data(t_reference) + y * cairo_image_surface_get_stride(t_reference);
            for (uint32_t i = 0; i < 4 * kSize; i++)
                t_worst = std::max(t_worst, std::abs(int(t_ours[i]) - int(t_theirs[i])));
        }
        EXPECT_LE(t_worst, 2);
        cairo_surface_destroy(t_reference);
    }
    cairo_surface_destroy(t_surface);
    ZVGContextRelease(c);
}
} // namespace

// Paints: colour packing, the ramp rewrites of repeated and mirrored gradients, the kinds that go to the
// library's own shader, the refused creations, dash intervals and the blend-mode table.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/memory.h"
#include "graphics/cairo_bridge.h"
#include "graphics/dashes.h"
#include "graphics/paint_private.h"
#include "tests/graphics/graphics_test_support.h"

namespace
{
// Creates paints, gradient stops and dashes from literal input, reads them back through their
// getters and compares them with values worked out beforehand. The gradient tests mostly share one
// ramp, red at 0 to blue at 1, so the order of colours in a result shows which copies were
// mirrored. The ramp rewrite is called directly; the test after it goes through paint creation to
// show which function and filter pairs keep the caller's stops instead.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
const float kOffsets[2] = {0, 1};
const uint32_t kColors[2] = {kRed, kBlue};

TEST(PaintTest, SolidColoursClampScaleAndTruncate)
{
    ZVGPaintRef t_paint;
    ASSERT_TRUE(ZVGPaintCreateWithSolidColor(0.5f, 1.2f, -1, 1, t_paint));
    uint32_t t_color = 0;
    ASSERT_TRUE(ZVGPaintGetSolidColor(t_paint, t_color));
    // 0.5 x 255 is 127.5, cut to 0x7F; 1.2 and -1 clamp to 0xFF and 0.
    EXPECT_EQ(t_color, 0xFF7FFF00u);
    ZVGPaintRelease(t_paint);
    ZVGGradientStopsRef t_stops;
    const float t_rgba[4] = {1.2f, 0.5f, -1, 1};
    // One stop takes four floats, red first and alpha last. The count of 1 means that only the
    // first of the two shared offsets belongs to it.
    ASSERT_TRUE(ZVGGradientStopsCreateWithRGBA(kOffsets, t_rgba, 1, t_stops));
    EXPECT_EQ(ZVGGradientStopsGetColors(t_stops)[0], 0xFFFF7F00u);
    ZVGGradientStopsRelease(t_stops);
}

TEST(PaintTest, RampRewritesHoldEveryRepeatAndMirror)
{
    struct Case
    {
        const char *name;
        ZVGGradientFunction function;
        bool mirror, wrap;
        // Zero counts as one copy, as the last row shows.
        uint32_t repeats;
        // Each copy keeps a stop at both of its ends, so neighbours share an offset: 1/3 appears
        // twice, and an unmirrored ramp can jump there from blue back to red.
        std::vector<float> offsets;
        std::vector<uint32_t> colors;
        ZVGGradientTileMode mode;
        // The share of the original gradient that the new ramp covers. Three mirrored copies end
        // on blue, and tiling them would jump to red; two copies run red, blue, blue, red and tile
        // without a seam. At a third each they cover 2/3, and the repeat mode fills the rest.
        // Function 2 keeps all three copies and the full length.
        float length;
    } t_cases[] = {
        {"three copies, clamped", 0, false, false, 3, {0, 1 / 3.0f, 1 / 3.0f, 2 / 3.0f, 2 / 3.0f, 1},
         {kRed, kBlue, kRed, kBlue, kRed, kBlue}, kZVGGradientTileModeClamp, 1},
        {"three mirrored copies", 0, true, false, 3, {0, 1 / 3.0f, 1 / 3.0f, 2 / 3.0f, 2 / 3.0f, 1},
         {kRed, kBlue, kBlue, kRed, kRed, kBlue}, kZVGGradientTileModeClamp, 1},
        {"mirrored and wrapped: two copies over 2/3", 0, true, true, 3, {0, 0.5f, 0.5f, 1},
         {kRed, kBlue, kBlue, kRed}, kZVGGradientTileModeRepeat, 2 / 3.0f},
        {"a sweep keeps its three copies", 2, true, true, 3, {0, 1 / 3.0f, 1 / 3.0f, 2 / 3.0f, 2 / 3.0f, 1},
         {kRed, kBlue, kBlue, kRed, kRed, kBlue}, kZVGGradientTileModeRepeat, 1},
        {"one copy, unchanged", 1, false, true, 0, {0, 1}, {kRed, kBlue}, kZVGGradientTileModeRepeat, 1},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.name);
        ZVGGradientStopsRef t_stops;
        ZVGGradientTileMode t_mode;
        float t_length;
        ASSERT_TRUE(ZVGGradientRampRewrite(t_case.function, kOffsets, kColors, 2, t_case.mirror, t_case.wrap,
                                           t_case.repeats, t_stops, t_mode, t_length));
        // Must stop the test on a mismatch, since the loop below indexes the returned arrays by
        // the expected size.
        ASSERT_EQ(ZVGGradientStopsGetCount(t_stops), t_case.offsets.size());
        for (size_t i = 0; i < t_case.offsets.size(); i++)
        {
            EXPECT_NEAR(ZVGGradientStopsGetOffsets(t_stops)[i], t_case.offsets[i], 1e-6) << i;
            EXPECT_EQ(ZVGGradientStopsGetColors(t_stops)[i], t_case.colors[i]) << i;
        }
        EXPECT_EQ(t_mode, t_case.mode);
        EXPECT_FLOAT_EQ(t_length, t_case.length);
        ZVGGradientStopsRelease(t_stops);
    }
}

TEST(PaintTest, DiamondsAndSmoothedGradientsKeepTheirStopsForTheLibrarysShader)
{
    const ZVGAffineTransform t_identity = ZVGAffineTransformMakeIdentity();
    struct Case
    {
        ZVGGradientFunction function;
        ZVGImageFilter filter;
    } t_cases[] = {{3, 0}, {6, 0}, {0, 1}, {2, 3}};
    // The first two rows reach the generalized paint by their function, with filter 0; the last
    // two by a filter other than 0, with functions 0 and 2.
    for (const Case &t_case : t_cases)
    {
        ZVGPaintRef t_paint;
        ASSERT_TRUE(ZVGPaintCreateWithGradient(t_case.function, kOffsets, kColors, 2, true, true, 4, t_identity,
                                               t_case.filter, t_paint));
        // The cast gives null if creation chose another paint class, so this is the check on which
        // kind was made.
        auto *t_generalized = dynamic_cast<ZVGGeneralizedGradientPaint *>(t_paint);
        ASSERT_NE(t_generalized, nullptr) << t_case.function;
        // Mirrored copies written out would hold at least four stops. Two stops, with the repeat
        // count of 4 still stored beside them, show that the ramp was not expanded.
        EXPECT_EQ(ZVGGradientStopsGetCount(t_generalized->Stops()), 2u);
        EXPECT_EQ(ZVGGradientStopsGetColors(t_generalized->Stops())[1], kBlue);
        EXPECT_EQ(t_generalized->m_repeats, 4u);
        ZVGPaintRelease(t_paint);
    }
}

TEST(PaintTest, GradientsOfNoFunctionOrOfUncountableRampsAreRefused)
{
    const ZVGAffineTransform t_identity = ZVGAffineTransformMakeIdentity();
    // Starts as null so that the later checks can show that a refused creation leaves the handle
    // alone.
    ZVGPaintRef t_paint = nullptr;
    EXPECT_FALSE(ZVGPaintCreateWithGradient(-1, kOffsets, kColors, 2, false, false, 1, t_identity, 0, t_paint));
    // Function 6 is accepted in the test above and 7 is not, even with a filter set.
    EXPECT_FALSE(ZVGPaintCreateWithGradient(7, kOffsets, kColors, 2, false, false, 1, t_identity, 1, t_paint));
    EXPECT_EQ(t_paint, nullptr);
    // 65537 stops in 65537 copies make more than 2^32 entries.
    std::vector<float> t_offsets(65537, 0.5f);
    std::vector<uint32_t> t_colors(65537, kRed);
    // The product is 4295098369, which in 32 bits wraps to 131073: a count that looks affordable
    // but is far too small for the copies.
    EXPECT_FALSE(ZVGPaintCreateWithGradient(0, t_offsets.data(), t_colors.data(), 65537, false, false, 65537,
                                            t_identity, 0, t_paint));
    EXPECT_EQ(t_paint, nullptr);
}

TEST(PaintTest, OddDashPatternsRepeatOnceAndEmptyOnesClearTheDashing)
{
    const float t_lengths[3] = {4, 2, 1};
    ZVGDashesRef t_dashes;
    ASSERT_TRUE(ZVGDashesCreate(1.5f, t_lengths, 3, t_dashes));
    double *t_intervals;
    uint32_t t_count;
    ASSERT_TRUE(ZVGDashesGetIntervals(t_dashes, t_intervals, t_count));
    // Dashes and gaps alternate, so an odd pattern swaps their roles on its second round: 4 on, 2
    // off, 1 on, then 4 off, 2 on, 1 off. Only six entries describe the full cycle.
    ASSERT_EQ(t_count, 6u);
    const double t_expected[6] = {4, 2, 1, 4, 2, 1};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(t_intervals[i], t_expected[i]);
    // The array belongs to the caller, separately from the dashes.
    ZVMemoryDeleteArray(t_intervals);
    ZVGDashesRelease(t_dashes);
    ASSERT_TRUE(ZVGDashesCreate(0, nullptr, 0, t_dashes));
    // The pointer still holds the address deleted above, so the null expected below must be
    // written by this call.
    ASSERT_TRUE(ZVGDashesGetIntervals(t_dashes, t_intervals, t_count));
    EXPECT_EQ(t_count, 0u);
    EXPECT_EQ(t_intervals, nullptr);
    ZVGDashesRelease(t_dashes);
}

TEST(PaintTest, BlendModesOutsideTheTableDrawSourceOver)
{
    EXPECT_EQ(ZVGBlendModeToCairoOperator(0), CAIRO_OPERATOR_CLEAR);
    EXPECT_EQ(ZVGBlendModeToCairoOperator(1), CAIRO_OPERATOR_OVER);
    EXPECT_EQ(ZVGBlendModeToCairoOperator(11), CAIRO_OPERATOR_ADD);
    EXPECT_EQ(ZVGBlendModeToCairoOperator(12), CAIRO_OPERATOR_ADD);
    EXPECT_EQ(ZVGBlendModeToCairoOperator(22), CAIRO_OPERATOR_DIFFERENCE);
    EXPECT_EQ(ZVGBlendModeToCairoOperator(27), CAIRO_OPERATOR_HSL_LUMINOSITY);
    // 27 still has an operator of its own; 28 and 53 lie past it, and a negative mode must not
    // index in front of the table.
    EXPECT_EQ(ZVGBlendModeToCairoOperator(28), CAIRO_OPERATOR_OVER);
    EXPECT_EQ(ZVGBlendModeToCairoOperator(53), CAIRO_OPERATOR_OVER);
    EXPECT_EQ(ZVGBlendModeToCairoOperator(-3), CAIRO_OPERATOR_OVER);
}
} // namespace

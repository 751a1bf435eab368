// The library's fixed-point gradient shader: 16.16 samples along a row, repeats and mirroring, hard edges,
// smoothing, premultiplied stops, and a gradient with no stops.
#include <gtest/gtest.h>

#include <cairo.h>

#include "graphics/paint_private.h"
#include "tests/graphics/graphics_test_support.h"

namespace
{
// Shades row 0 of a width x 1 device area under the identity draw matrix.
std::vector<uint32_t> Shade(ZVGGradientFunction p_function, const std::vector<float> &p_offsets,
                            const std::vector<uint32_t> &p_colors, bool p_mirror, bool p_wrap, uint32_t p_repeats,
                            const ZVGAffineTransform &p_transform, ZVGImageFilter p_filter, int p_width, int p_row = 0)
{
    ZVGGradientStopsRef t_stops;
    EXPECT_TRUE(ZVGGradientStopsCreate(p_offsets.data(), p_colors.data(), uint32_t(p_offsets.size()), t_stops));
    ZVGGeneralizedGradientPaint t_paint(p_function, t_stops, p_mirror, p_wrap, p_repeats, p_transform, p_filter);
    ZVGGradientStopsRelease(t_stops);
    cairo_surface_t *t_target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t *t_cr = cairo_create(t_target);
    ZVGPaintTarget t_area = {t_cr, 0, p_row, p_width, p_row + 1};
    cairo_surface_t *t_surface = nullptr;
    EXPECT_TRUE(ZVGGeneralizedGradientShade(t_paint, t_area, t_surface));
    const uint32_t *t_pixels = reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(t_surface));
    std::vector<uint32_t> t_row(t_pixels, t_pixels + p_width);
    cairo_surface_destroy(t_surface);
    cairo_destroy(t_cr);
    cairo_surface_destroy(t_target);
    return t_row;
}

uint32_t Grey(uint32_t p_level)
{
    return 0xFF000000 | p_level << 16 | p_level << 8 | p_level;
}

TEST(GradientShaderTest, LinearSamplesSitAtPixelCentresInSixteenSixteen)
{
    std::vector<uint32_t> t_row =
        Shade(0, {0, 1}, {0xFF000000, 0xFFFFFFFF}, false, false, 1, {100, 0, 0, 100, 0, 0}, 0, 110);
    // Pixel 0 samples 327 and pixel 99 samples 65172 of 65535: weights 1 and 253 of the step.
    EXPECT_EQ(t_row[0], Grey((327u * (0xFF000000u / 65535)) >> 24));
    EXPECT_EQ(t_row[99], Grey(uint32_t(uint64_t(65172u) * (0xFF000000u / 65535) % (uint64_t(1) << 32)) >> 24));
    EXPECT_EQ(t_row[100], Grey(255));
    EXPECT_EQ(t_row[109], Grey(255));
    // Coefficients below 1 truncate to 0: the whole draw is the first stop.
    t_row = Shade(0, {0, 1}, {0xFF102030, 0xFFFFFFFF}, false, false, 1, {0.5f, 0, 0, 0.5f, 0, 0}, 0, 4);
    EXPECT_EQ(t_row[3], 0xFF102030u);
}

TEST(GradientShaderTest, RepeatsAndMirroringFoldThePosition)
{
    // Repeats 2, no mirror: the ramp runs twice over the unit length.
    std::vector<uint32_t> t_row =
        Shade(0, {0, 1}, {0xFF000000, 0xFFFFFFFF}, false, false, 2, {100, 0, 0, 100, 0, 0}, 0, 100);
    EXPECT_GT(t_row[49] & 0xFF, 240u);
    EXPECT_LT(t_row[51] & 0xFF, 12u);
    // Mirror without wrap: beyond the end the first stop after an even count, the last after an odd one.
    t_row = Shade(0, {0, 1}, {0xFF000000, 0xFFFFFFFF}, true, false, 2, {10, 0, 0, 10, 0, 0}, 0, 20);
    EXPECT_EQ(t_row[15], Grey(0));
    t_row = Shade(0, {0, 1}, {0xFF000000, 0xFFFFFFFF}, true, false, 3, {10, 0, 0, 10, 0, 0}, 0, 20);
    EXPECT_EQ(t_row[15], Grey(255));
}

TEST(GradientShaderTest, EqualOffsetsMakeAHardEdgeAndSmoothingAveragesIt)
{
    std::vector<float> t_offsets = {0, 0.5f, 0.5f, 1};
    std::vector<uint32_t> t_colors = {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF};
    std::vector<uint32_t> t_row = Shade(0, t_offsets, t_colors, false, false, 1, {10, 0, 0, 10, 0, 0}, 0, 10);
    EXPECT_EQ(t_row[4], Grey(0));
    EXPECT_EQ(t_row[5], Grey(255));
    // An edge through the middle of pixel 2: two of its four samples each side.
    t_row = Shade(0, t_offsets, t_colors, false, false, 1, {5, 0, 0, 5, 0, 0}, 1, 5);
    EXPECT_EQ(t_row[0], Grey(0));
    EXPECT_EQ(t_row[2], Grey(127));
    EXPECT_EQ(t_row[4], Grey(255));
}

TEST(GradientShaderTest, TranslucentStopsArePremultipliedWithAndWithoutSmoothing)
{
    for (ZVGImageFilter t_filter : {0, 2})
    {
        std::vector<uint32_t> t_row =
            Shade(3, {0, 1}, {0x80FF0000, 0x80FF0000}, false, false, 1, {4, 0, 0, 4, 0, 0}, t_filter, 4);
        EXPECT_EQ(t_row[1], 0x80800000u) << t_filter;
    }
}

TEST(GradientShaderTest, AGradientWithNoStopsDrawsNothing)
{
    std::vector<uint32_t> t_row = Shade(1, {}, {}, false, false, 1, {4, 0, 0, 4, 0, 0}, 0, 4);
    for (uint32_t t_pixel : t_row)
        EXPECT_EQ(t_pixel, 0u);
}

TEST(GradientShaderTest, AnglesTurnFromThePositiveXAxisTowardsPositiveY)
{
    // Conical: the position grows with the angle; a quarter turn down from the centre is near a quarter.
    std::vector<uint32_t> t_right = Shade(2, {0, 1}, {0xFF000000, 0xFFFFFFFF}, false, false, 1,
                                          {1, 0, 0, 1, 8, 0}, 0, 16, 0);
    // Row 0 passes just below the axis (y = 0.5) on the right: angle near 0.
    EXPECT_LT(t_right[15] & 0xFF, 8u);
    // Left of the centre at y = 0.5: angle near a half turn.
    EXPECT_NEAR(int(t_right[0] & 0xFF), 124, 6);
}
} // namespace

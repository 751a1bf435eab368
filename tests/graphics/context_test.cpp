// Drawing contexts: the starting state, the state stack and its limits, failures that stick, settings
// clamps, stippled fills, image placement, and clip bounds.
#include <gtest/gtest.h>

#include "graphics/context_private.h"
#include "tests/graphics/graphics_test_support.h"

namespace
{
using graphics_test::NewContext;
using graphics_test::PixelAt;

TEST(ContextTest, AFreshContextFillsOpaqueBlackAndStrokesNothing)
{
    ZVGContextRef c = NewContext(8, 8);
    ZVGContextAddRectangle(c, {0, 0, 4, 8});
    ZVGContextStroke(c);
    EXPECT_TRUE(ZVGContextIsValid(c));
    EXPECT_EQ(PixelAt(c, 0, 0), 0u);
    // The stroke with no paint consumed the path.
    EXPECT_EQ(c->path, nullptr);
    ZVGContextAddRectangle(c, {0, 0, 4, 8});
    ZVGContextFill(c);
    EXPECT_EQ(PixelAt(c, 0, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(c, 4, 0), 0u);
    EXPECT_EQ(c->state->opacity, 1);
    EXPECT_EQ(c->state->blend_mode, kZVGBlendModeNormal);
    // A fill with nothing pending changes nothing; with no paint it consumes the path.
    ZVGContextFill(c);
    EXPECT_TRUE(ZVGContextIsValid(c));
    ZVGContextSetFillNone(c);
    ZVGContextAddRectangle(c, {4, 0, 4, 8});
    ZVGContextFill(c);
    EXPECT_EQ(c->path, nullptr);
    EXPECT_EQ(PixelAt(c, 5, 0), 0u);
    ZVGContextRelease(c);
}

TEST(ContextTest, RestoreWithNothingSavedFailsAndTheFailureSticks)
{
    ZVGContextRef c = NewContext(4, 4);
    ZVGContextRestore(c);
    EXPECT_FALSE(ZVGContextIsValid(c));
    ZVGContextSetFillRGBAColor(c, 1, 0, 0, 1);
    ZVGContextAddRectangle(c, {0, 0, 4, 4});
    ZVGContextFill(c);
    EXPECT_EQ(PixelAt(c, 1, 1), 0u);
    EXPECT_NE(ZVGContextGetPixelData(c), nullptr);
    // Drawing an image draws, but does not make the failed context valid again.
    uint32_t t_pixel = 0xFF00FF00;
    ZVGRaster t_raster = {kZVGRasterFormatPremultipliedARGB, 1, 1, 4, &t_pixel};
    ZVGImageRef t_image;
    ASSERT_TRUE(ZVGImageCreateWithRaster(t_raster, t_image));
    ZVGContextDrawImage(c, t_image, {0, 0, 1, 1}, 0);
    EXPECT_EQ(PixelAt(c, 0, 0), 0xFF00FF00u);
    EXPECT_FALSE(ZVGContextIsValid(c));
    ZVGContextDrawRectOfImage(c, t_image, {0, 0, 1, 1}, {1, 0, 1, 1}, 0);
    ZVGContextDrawImageWithCenter(c, t_image, {0, 0, 1, 1}, {2, 0, 1, 1}, 0);
    EXPECT_FALSE(ZVGContextIsValid(c));
    ZVGImageRelease(t_image);
    ZVGContextRelease(c);
}

TEST(ContextTest, SettingsClampAndUnknownStylesFallBack)
{
    ZVGContextRef c = NewContext(4, 4);
    ZVGContextSetOpacity(c, 1.5f);
    EXPECT_EQ(c->state->opacity, 1);
    ZVGContextSetOpacity(c, -0.2f);
    EXPECT_EQ(c->state->opacity, 0);
    ZVGContextSetFillOpacity(c, 2);
    EXPECT_EQ(c->state->fill_opacity, 1);
    // A path pending twice is a fault of the caller.
    ZVGContextBeginPath(c);
    EXPECT_TRUE(ZVGContextIsValid(c));
    ZVGContextBeginPath(c);
    EXPECT_FALSE(ZVGContextIsValid(c));
    ZVGContextRelease(c);
    // A bad gradient function fails the setter.
    c = NewContext(4, 4);
    const float t_offsets[2] = {0, 1};
    const uint32_t t_colors[2] = {0xFF000000, 0xFFFFFFFF};
    ZVGContextSetFillGradient(c, -2, t_offsets, t_colors, 2, false, false, 1, ZVGAffineTransformMakeIdentity(), 0);
    EXPECT_FALSE(ZVGContextIsValid(c));
    ZVGContextRelease(c);
}

TEST(ContextTest, SaveAndRestoreKeepTransformsPaintsAndClips)
{
    ZVGContextRef c = NewContext(16, 16);
    ZVGContextSave(c);
    ZVGContextTranslate(c, 8, 0);
    ZVGContextClipToRect(c, {0, 0, 4, 4});
    ZVGContextSetFillRGBAColor(c, 1, 0, 0, 1);
    ZVGRectangle t_bounds = ZVGContextGetDeviceClipBounds(c);
    EXPECT_EQ(t_bounds.x, 8);
    EXPECT_EQ(t_bounds.width, 4);
    ZVGRectangle t_user = ZVGContextGetClipBounds(c);
    EXPECT_EQ(t_user.x, 0);
    ZVGContextRestore(c);
    EXPECT_TRUE(ZVGContextIsValid(c));
    t_bounds = ZVGContextGetDeviceClipBounds(c);
    EXPECT_EQ(t_bounds.width, 16);
    EXPECT_EQ(ZVGContextGetDeviceTransform(c).tx, 0);
    ZVGContextAddRectangle(c, {0, 0, 16, 16});
    ZVGContextFill(c);
    EXPECT_EQ(PixelAt(c, 15, 15), 0xFF000000u);
    ZVGContextRelease(c);
}

TEST(ContextTest, StippledFillCoversTheOddSquaresFromTheShapesCorner)
{
    ZVGContextRef c = NewContext(8, 8);
    ZVGContextSetFillStyle(c, kZVGFillStyleStippled);
    ZVGContextAddRectangle(c, {3, 3, 2, 2});
    ZVGContextFill(c);
    EXPECT_EQ(PixelAt(c, 3, 3), 0u);
    EXPECT_EQ(PixelAt(c, 4, 3), 0xFF000000u);
    EXPECT_EQ(PixelAt(c, 3, 4), 0xFF000000u);
    EXPECT_EQ(PixelAt(c, 4, 4), 0u);
    ZVGContextRelease(c);
}

TEST(ContextTest, ImagesLandPixelForPixelUnderTranslationsAndAlphaImagesTakeTheFill)
{
    uint32_t t_pixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    ZVGRaster t_raster = {kZVGRasterFormatPremultipliedARGB, 2, 2, 8, t_pixels};
    ZVGImageRef t_image;
    ASSERT_TRUE(ZVGImageCreateWithRaster(t_raster, t_image));
    ZVGContextRef c = NewContext(8, 8);
    // A fractional translation with the highest quality: still unfiltered, so the pixels are exact.
    ZVGContextTranslate(c, 0.4f, 0.3f);
    ZVGContextDrawImage(c, t_image, {2, 2, 2, 2}, 3);
    EXPECT_EQ(PixelAt(c, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(c, 3, 3), 0xFFFFFFFFu);
    ZVGImageRelease(t_image);
    ZVGContextRelease(c);

    c = NewContext(4, 1);
    uint8_t t_alpha[2] = {255, 0};
    ZVGRaster t_mask = {kZVGRasterFormatAlpha, 2, 1, 4, t_alpha};
    ASSERT_TRUE(ZVGImageCreateWithRaster(t_mask, t_image));
    ZVGContextSetFillRGBAColor(c, 0, 0, 1, 1);
    // The state opacity does not reach alpha-only images; the fill opacity does.
    ZVGContextSetOpacity(c, 0.1f);
    ZVGContextSetFillOpacity(c, 0.5f);
    ZVGContextDrawImage(c, t_image, {0, 0, 2, 1}, 0);
    EXPECT_EQ(PixelAt(c, 0, 0), 0x7F00007Fu);
    EXPECT_EQ(PixelAt(c, 1, 0), 0u);
    ZVGImageRelease(t_image);
    ZVGContextRelease(c);
}

TEST(ContextTest, ContextsOverCallerPixelsDrawIntoThem)
{
    uint32_t t_pixels[4 * 4] = {};
    ZVGContextRef c;
    ASSERT_TRUE(ZVGContextCreateWithPixels(4, 4, 16, t_pixels, true, c));
    ZVGContextAddRectangle(c, {1, 1, 2, 2});
    ZVGContextFill(c);
    ZVGContextRelease(c);
    EXPECT_EQ(t_pixels[5], 0xFF000000u);
    EXPECT_EQ(t_pixels[0], 0u);
    // A stride the renderer cannot use is refused, not misread.
    EXPECT_FALSE(ZVGContextCreateWithPixels(4, 4, 15, t_pixels, true, c));
}
TEST(ContextTest, OperatorsThatReachBeyondTheDrawnShapeStayInsideIt)
{
    // Source-in and clear would change every pixel of the clip in the renderer; here only the shape's.
    ZVGContextRef c = NewContext(8, 8);
    ZVGContextAddRectangle(c, {0, 0, 8, 8});
    ZVGContextFill(c);
    ZVGContextSetBlendMode(c, kZVGBlendModeSourceIn);
    ZVGContextSetFillRGBAColor(c, 1, 0, 0, 1);
    ZVGContextAddRectangle(c, {0, 0, 2, 2});
    ZVGContextFill(c);
    ZVGContextSetBlendMode(c, kZVGBlendModeClear);
    ZVGContextSetStrokeRGBAColor(c, 0, 0, 0, 1);
    ZVGContextSetStrokeWidth(c, 2);
    ZVGContextAddLine(c, {0, 7}, {8, 7});
    ZVGContextStroke(c);
    EXPECT_TRUE(ZVGContextIsValid(c));
    EXPECT_EQ(PixelAt(c, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(c, 4, 4), 0xFF000000u);
    EXPECT_EQ(PixelAt(c, 4, 7), 0u);
    EXPECT_EQ(PixelAt(c, 4, 5), 0xFF000000u);
    ZVGContextRelease(c);
}
TEST(ContextTest, FillOpacityWeighsGradientsAndPatternsToo)
{
    ZVGContextRef c = NewContext(8, 8);
    const float t_offsets[2] = {0, 1};
    const uint32_t t_colors[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    for (ZVGGradientFunction t_function : {kZVGGradientFunctionLinear, kZVGGradientFunctionDiamond})
    {
        ZVGContextSetFillGradient(c, t_function, t_offsets, t_colors, 2, false, false, 1, {8, 0, 0, 8, 0, 0}, 0);
        ZVGContextSetFillOpacity(c, 0.5f);
        ZVGContextAddRectangle(c, {0, 0, 4, 8});
        ZVGContextFill(c);
        // 0.5 x 255 truncated to 127.
        EXPECT_EQ(PixelAt(c, 1, 1), 0x7F7F7F7Fu) << t_function;
        EXPECT_EQ(PixelAt(c, 5, 1), 0u) << t_function;
        ZVGContextSetBlendMode(c, kZVGBlendModeClear);
        ZVGContextAddRectangle(c, {0, 0, 8, 8});
        ZVGContextSetFillOpacity(c, 1);
        ZVGContextFill(c);
        ZVGContextSetBlendMode(c, kZVGBlendModeNormal);
        EXPECT_EQ(PixelAt(c, 1, 1), 0u);
    }
    EXPECT_TRUE(ZVGContextIsValid(c));
    ZVGContextRelease(c);
}
// A hairline's dashes are device pixels: under a scale that makes its user-space length huge, a short
// line on the device still shows its few dashes (they are not taken for too fine to draw).
TEST(ContextTest, HairlineDashesAreCountedOnTheDevice)
{
    ZVGContextRef c = NewContext(32, 8);
    ZVGContextSetStrokeRGBAColor(c, 0, 0, 0, 1);
    ZVGContextSetStrokeWidth(c, 0);
    const float t_dashes[2] = {1, 1};
    ZVGContextSetStrokeDashes(c, 0, t_dashes, 2);
    ZVGContextScale(c, 1e-6f, 1e-6f);
    ZVGContextAddLine(c, {2.5e6f, 4.5e6f}, {20.5e6f, 4.5e6f});
    ZVGContextStroke(c);
    for (uint32_t x = 3; x < 20; x++)
        EXPECT_EQ(PixelAt(c, x, 4) != 0, x % 2 == 0) << "pixel " << x;
    EXPECT_TRUE(ZVGContextIsValid(c));
    ZVGContextRelease(c);
}
} // namespace

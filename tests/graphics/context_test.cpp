// Drawing contexts: the starting state, the state stack and its limits, failures that stick, settings
// clamps, stippled fills, image placement, clip bounds, saves held back and known opaque pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/context_private.h"
#include "graphics/path_private.h"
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

// Opaque solid fills of straight edges are written into the pixels without the renderer: each shape, drawn
// so and again through the renderer (an opaque one-pixel pattern of the same colour, which that path does
// not take), gives the same pixels, on edges that pass through pixel centres too; a shape the direct fill
// refuses (curves, near-centre slants) still draws.
TEST(ContextTest, SolidFillsLandTheRenderersPixels)
{
    struct Case
    {
        const char *name;
        std::vector<ZVGPoint> polygon, second;
        bool antialias, even_odd;
        ZVGRectangle clip;
        ZVGPoint translate;
    };
    const ZVGRectangle kWhole = {0, 0, 24, 24};
    const std::vector<Case> t_cases = {
        {"whole-pixel box", {{2, 3}, {20, 3}, {20, 9}, {2, 9}}, {}, false, false, kWhole, {0, 0}},
        {"whole-pixel box antialiased", {{2, 3}, {20, 3}, {20, 9}, {2, 9}}, {}, true, false, kWhole, {0, 0}},
        {"half-pixel box", {{2.5f, 3.5f}, {20.5f, 3.5f}, {20.5f, 9.5f}, {2.5f, 9.5f}}, {}, false, false, kWhole,
         {0, 0}},
        {"half-pixel box antialiased", {{2.5f, 3.5f}, {20.5f, 3.5f}, {20.5f, 9.5f}, {2.5f, 9.5f}}, {}, true, false,
         kWhole, {0, 0}},
        {"half-pixel box antialiased, one pixel across", {{2.5f, 3.5f}, {3.5f, 3.5f}, {3.5f, 4.5f}, {2.5f, 4.5f}}, {},
         true, false, kWhole, {0, 0}},
        {"half-pixel box antialiased, clipped and moved",
         {{-2.5f, 1.5f}, {12.5f, 1.5f}, {12.5f, 30.5f}, {-2.5f, 30.5f}},
         {},
         true,
         false,
         {1, 3, 9, 14},
         {1, 2}},
        {"quarter-pixel box", {{2.25f, 3.75f}, {19.75f, 3.75f}, {19.75f, 9.25f}, {2.25f, 9.25f}}, {}, false, false,
         kWhole, {0, 0}},
        {"overlapping boxes, nonzero", {{2, 2}, {12, 2}, {12, 12}, {2, 12}},
         {{6.5f, 6.5f}, {18.5f, 6.5f}, {18.5f, 18.5f}, {6.5f, 18.5f}}, false, false, kWhole, {0, 0}},
        {"overlapping boxes, even-odd", {{2, 2}, {12, 2}, {12, 12}, {2, 12}},
         {{6.5f, 6.5f}, {18.5f, 6.5f}, {18.5f, 18.5f}, {6.5f, 18.5f}}, false, true, kWhole, {0, 0}},
        {"bevel ring of quarter pixels",
         {{20.25f, 20.25f}, {3.25f, 20.25f}, {4.25f, 19.25f}, {19.25f, 19.25f}, {19.25f, 4.25f}, {20.25f, 3.25f}}, {},
         false, false, kWhole, {0, 0}},
        {"L of quarter pixels",
         {{2.25f, 2.25f}, {20.25f, 2.25f}, {20.25f, 4.25f}, {4.25f, 4.25f}, {4.25f, 20.25f}, {2.25f, 20.25f}}, {},
         false, false, kWhole, {0, 0}},
        {"slanted triangle", {{1.1f, 1.3f}, {22.7f, 5.2f}, {7.9f, 21.6f}}, {}, false, false, kWhole, {0, 0}},
        {"slant through centres", {{0, 0}, {23, 23}, {0, 23}}, {}, false, false, kWhole, {0, 0}},
        {"clipped and moved", {{-4, -4}, {30, -4}, {30, 10.5f}, {-4, 10.5f}}, {}, false, false, {3, 2, 15, 17},
         {2, 3}},
        {"outside the clip", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {}, false, false, {10, 10, 4, 4}, {0, 0}},
    };
    std::vector<uint32_t> t_ground(24 * 24);
    for (uint32_t i = 0; i < t_ground.size(); i++)
        t_ground[i] = 0xFF000000u | (i * 7 & 0xFF) << 16 | (i * 13 & 0xFF) << 8 | (i * 29 & 0xFF);
    ZVGRaster t_ground_raster = {kZVGRasterFormatPremultipliedARGB, 24, 24, 24 * 4, t_ground.data()};
    uint32_t t_colour = 0xFF3366CC;
    ZVGRaster t_one = {kZVGRasterFormatPremultipliedARGB, 1, 1, 4, &t_colour};
    ZVGImageRef t_image;
    ASSERT_TRUE(ZVGImageCreateWithRaster(t_one, t_image));
    for (const Case &t_case : t_cases)
    {
        ZVGContextRef t_contexts[2];
        for (int t_way = 0; t_way < 2; t_way++)
        {
            ZVGContextRef c = t_contexts[t_way] = NewContext(24, 24);
            // Over pixels of many colours, so that partly covered pixels show how they are blended.
            ZVGContextDrawPixels(c, t_ground_raster, {0, 0, 24, 24}, 0);
            ZVGContextSetShouldAntialias(c, t_case.antialias);
            ZVGContextSetFillRule(c, t_case.even_odd ? kZVGFillRuleEvenOdd : kZVGFillRuleNonZero);
            ZVGContextClipToRect(c, t_case.clip);
            ZVGContextTranslate(c, t_case.translate.x, t_case.translate.y);
            if (t_way == 0)
                ZVGContextSetFillRGBAColor(c, 0x33 / 255.0f, 0x66 / 255.0f, 0xCC / 255.0f, 1);
            else
                ZVGContextSetFillPattern(c, t_image, ZVGAffineTransformMakeIdentity(), 0);
            ZVGContextBeginPath(c);
            for (const std::vector<ZVGPoint> *t_polygon : {&t_case.polygon, &t_case.second})
                if (!t_polygon->empty())
                    ZVGContextAddPolygon(c, t_polygon->data(), uint32_t(t_polygon->size()));
            ZVGContextFill(c);
            EXPECT_TRUE(ZVGContextIsValid(c)) << t_case.name;
        }
        uint32_t t_filled = 0;
        for (uint32_t y = 0; y < 24; y++)
            for (uint32_t x = 0; x < 24; x++)
            {
                uint32_t t_direct = PixelAt(t_contexts[0], x, y), t_rendered = PixelAt(t_contexts[1], x, y);
                EXPECT_EQ(t_direct, t_rendered) << t_case.name << " at " << x << "," << y;
                t_filled += t_direct != t_ground[y * 24 + x];
            }
        // Every shape but the one outside its clip fills something.
        EXPECT_EQ(t_filled == 0, std::string(t_case.name) == "outside the clip") << t_case.name;
        ZVGContextRelease(t_contexts[0]);
        ZVGContextRelease(t_contexts[1]);
    }
    ZVGImageRelease(t_image);
}

// The same for the lines round rectangles (one pixel wide, through pixel centres, drawn straight into the
// pixels) and for 8-bit masks landed in a solid fill: each drawn with a solid colour and again through the
// renderer with the one-pixel pattern, over a destination of many colours so that every blend is seen.
TEST(ContextTest, SolidLinesAndMasksLandTheRenderersPixels)
{
    uint32_t t_colour = 0xFF3366CC;
    ZVGRaster t_one = {kZVGRasterFormatPremultipliedARGB, 1, 1, 4, &t_colour};
    ZVGImageRef t_pattern;
    ASSERT_TRUE(ZVGImageCreateWithRaster(t_one, t_pattern));
    // Coverage running through every value, in rows of 61 (not a multiple of 4 or 8); and, as a label's is,
    // mostly bare or wholly inked, in runs of each length that meet groups of four anywhere.
    std::vector<uint8_t> t_coverage(64 * 9), t_runs(64 * 9);
    for (size_t i = 0; i < t_coverage.size(); i++)
    {
        t_coverage[i] = uint8_t(i % 64 < 61 ? (i * 37 + i / 64) & 0xFF : 0);
        size_t x = i % 64, y = i / 64, t_run = (x + y) / (y + 2);
        t_runs[i] = uint8_t(x >= 61 ? 0 : t_run % 3 == 0 ? 0 : t_run % 3 == 1 ? 255 : (x * 53) & 0xFF);
    }
    ZVGImageRef t_masks[2];
    for (int i = 0; i < 2; i++)
    {
        ZVGRaster t_mask_raster = {kZVGRasterFormatAlpha, 61, 9, 64, (i == 0 ? t_coverage : t_runs).data()};
        ASSERT_TRUE(ZVGImageCreateWithRaster(t_mask_raster, t_masks[i]));
    }
    struct Case
    {
        const char *name;
        ZVGRectangle rect;
        float width;
        ZVGJoinStyle join;
        ZVGRectangle clip;
        ZVGPoint translate;
        // 1 for the mask of every value, 2 for the mask of runs.
        int mask;
    };
    const ZVGRectangle kWhole = {0, 0, 64, 24};
    const Case t_cases[] = {
        {"hairline", {2.5f, 3.5f, 20, 9}, 0, kZVGJoinStyleMiter, kWhole, {0, 0}},
        {"line of width 1", {2.5f, 3.5f, 20, 9}, 1, kZVGJoinStyleMiter, kWhole, {0, 0}},
        {"line of width 1, one pixel across", {6.5f, 3.5f, 1, 1}, 1, kZVGJoinStyleMiter, kWhole, {0, 0}},
        {"hairline clipped and moved", {-3.5f, 1.5f, 40, 12}, 0, kZVGJoinStyleMiter, {4, 2, 20, 9}, {3, 2}},
        {"bevelled corners", {2.5f, 3.5f, 20, 9}, 1, kZVGJoinStyleBevel, kWhole, {0, 0}},
        {"line between centres", {2, 3, 20, 9}, 1, kZVGJoinStyleMiter, kWhole, {0, 0}},
        {"mask", {1, 2, 61, 9}, 0, kZVGJoinStyleMiter, kWhole, {0, 0}, 1},
        {"mask clipped and moved", {1, 2, 61, 9}, 0, kZVGJoinStyleMiter, {5, 4, 30, 5}, {2, 1}, 1},
        {"mask of bare and inked runs", {1, 2, 61, 9}, 0, kZVGJoinStyleMiter, kWhole, {0, 0}, 2},
        {"mask of runs clipped and moved", {1, 2, 61, 9}, 0, kZVGJoinStyleMiter, {3, 4, 31, 5}, {2, 1}, 2},
    };
    std::vector<uint32_t> t_ground(64 * 24);
    for (uint32_t y = 0; y < 24; y++)
        for (uint32_t x = 0; x < 64; x++)
            t_ground[y * 64 + x] = 0xFF000000u | (x * 4) << 16 | (y * 11) << 8 | ((x * y) & 0xFF);
    for (const Case &t_case : t_cases)
    {
        ZVGContextRef t_contexts[2];
        for (int t_way = 0; t_way < 2; t_way++)
        {
            ZVGContextRef c = t_contexts[t_way] = NewContext(64, 24);
            ZVGRaster t_ground_raster = {kZVGRasterFormatPremultipliedARGB, 64, 24, 64 * 4, t_ground.data()};
            ZVGContextDrawPixels(c, t_ground_raster, {0, 0, 64, 24}, 0);
            ZVGContextClipToRect(c, t_case.clip);
            ZVGContextTranslate(c, t_case.translate.x, t_case.translate.y);
            ZVGContextSetStrokeWidth(c, t_case.width);
            ZVGContextSetStrokeJoinStyle(c, t_case.join);
            ZVGContextSetStrokeMiterLimit(c, 10);
            if (t_way == 0)
            {
                ZVGContextSetFillRGBAColor(c, 0x33 / 255.0f, 0x66 / 255.0f, 0xCC / 255.0f, 1);
                ZVGContextSetStrokeRGBAColor(c, 0x33 / 255.0f, 0x66 / 255.0f, 0xCC / 255.0f, 1);
            }
            else
            {
                ZVGContextSetFillPattern(c, t_pattern, ZVGAffineTransformMakeIdentity(), 0);
                ZVGContextSetStrokePattern(c, t_pattern, ZVGAffineTransformMakeIdentity(), 0);
            }
            if (t_case.mask != 0)
                ZVGContextDrawImage(c, t_masks[t_case.mask - 1], t_case.rect, 0);
            else
            {
                ZVGContextBeginPath(c);
                ZVGContextAddRectangle(c, t_case.rect);
                ZVGContextStroke(c);
            }
            EXPECT_TRUE(ZVGContextIsValid(c)) << t_case.name;
        }
        uint32_t t_changed = 0;
        for (uint32_t y = 0; y < 24; y++)
            for (uint32_t x = 0; x < 64; x++)
            {
                uint32_t t_direct = PixelAt(t_contexts[0], x, y), t_rendered = PixelAt(t_contexts[1], x, y);
                EXPECT_EQ(t_direct, t_rendered) << t_case.name << " at " << x << "," << y;
                t_changed += t_direct != t_ground[y * 64 + x];
            }
        EXPECT_GT(t_changed, 0u) << t_case.name;
        ZVGContextRelease(t_contexts[0]);
        ZVGContextRelease(t_contexts[1]);
    }
    ZVGImageRelease(t_masks[0]);
    ZVGImageRelease(t_masks[1]);
    ZVGImageRelease(t_pattern);
}

// A rectangle clip is held back from the renderer while only direct drawing follows; whatever the renderer
// draws afterwards (a curved fill, a layer's composite) is still clipped, and a restore drops a clip that was
// never handed over as it drops any other.
TEST(ContextTest, HeldBackClipsBoundTheRenderersDrawingToo)
{
    ZVGContextRef c = NewContext(16, 16);
    auto Ellipse = [c]() {
        ZVGContextBeginPath(c);
        ZVGContextAddEllipse(c, {8, 8}, {20, 20}, 0);
        ZVGContextFill(c);
    };
    ZVGContextClipToRect(c, {2, 2, 12, 12});
    ZVGContextSetFillRGBAColor(c, 1, 0, 0, 1);
    Ellipse();
    EXPECT_EQ(PixelAt(c, 1, 1), 0u);
    EXPECT_EQ(PixelAt(c, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(c, 13, 13), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(c, 14, 14), 0u);
    ZVGContextSave(c);
    ZVGContextClipToRect(c, {4, 4, 2, 2});
    ZVGContextSetFillRGBAColor(c, 0, 1, 0, 1);
    ZVGContextAddRectangle(c, {0, 0, 16, 16});
    ZVGContextFill(c);
    ZVGContextRestore(c);
    EXPECT_EQ(PixelAt(c, 4, 4), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(c, 6, 6), 0xFFFF0000u);
    // The held-back clip is gone with the restore: the renderer fills the outer clip again.
    ZVGContextSetFillRGBAColor(c, 1, 1, 0, 1);
    Ellipse();
    EXPECT_EQ(PixelAt(c, 4, 4), 0xFFFFFF00u);
    EXPECT_EQ(PixelAt(c, 12, 12), 0xFFFFFF00u);
    EXPECT_EQ(PixelAt(c, 14, 14), 0u);
    // A layer at half opacity over a narrower clip composites inside it only.
    ZVGContextClipToRect(c, {2, 2, 4, 12});
    ZVGContextSetOpacity(c, 0.5f);
    ZVGContextBegin(c, false);
    ZVGContextSetFillRGBAColor(c, 0, 0, 1, 1);
    Ellipse();
    ZVGContextEnd(c);
    EXPECT_NE(PixelAt(c, 3, 3), 0xFFFFFF00u);
    EXPECT_EQ(PixelAt(c, 6, 3), 0xFFFFFF00u);
    EXPECT_TRUE(ZVGContextIsValid(c));
    ZVGContextRelease(c);
}

// A context knows its pixels opaque after an opaque fill of the whole bitmap, for as long as everything
// after it lands source-over; whenever it says so, every pixel is opaque.
TEST(ContextTest, PixelsAreKnownOpaqueOnlyWhileNothingCouldLowerTheirAlpha)
{
    uint32_t t_translucent = 0x80402010;
    ZVGRaster t_one = {kZVGRasterFormatPremultipliedARGB, 1, 1, 4, &t_translucent};
    ZVGImageRef t_image;
    ASSERT_TRUE(ZVGImageCreateWithRaster(t_one, t_image));
    auto Ellipse = [](ZVGContextRef c) {
        ZVGContextBeginPath(c);
        ZVGContextAddEllipse(c, {8, 8}, {5, 4}, 0);
        ZVGContextFill(c);
    };
    struct Case
    {
        const char *name;
        bool whole_fill;
        std::function<void(ZVGContextRef)> then;
        bool known;
    };
    const Case t_cases[] = {
        {"nothing drawn", false, [](ZVGContextRef) {}, false},
        {"part filled", false,
         [](ZVGContextRef c) {
             ZVGContextAddRectangle(c, {0, 0, 16, 15});
             ZVGContextFill(c);
         },
         false},
        {"whole filled", true, [](ZVGContextRef) {}, true},
        {"whole filled in a translucent colour", false,
         [](ZVGContextRef c) {
             ZVGContextSetFillRGBAColor(c, 1, 0, 0, 0.5f);
             ZVGContextAddRectangle(c, {0, 0, 16, 16});
             ZVGContextFill(c);
         },
         false},
        {"translucent curve over it", true,
         [&](ZVGContextRef c) {
             ZVGContextSetShouldAntialias(c, true);
             ZVGContextSetFillRGBAColor(c, 0, 0, 1, 0.3f);
             Ellipse(c);
         },
         true},
        {"translucent image over it", true,
         [&](ZVGContextRef c) { ZVGContextDrawImage(c, t_image, {2, 2, 9, 7}, 2); }, true},
        {"half-opaque layer over it", true,
         [&](ZVGContextRef c) {
             ZVGContextSetOpacity(c, 0.5f);
             ZVGContextBegin(c, false);
             ZVGContextSetFillRGBAColor(c, 0, 1, 0, 0.5f);
             Ellipse(c);
             ZVGContextEnd(c);
         },
         true},
        {"layer still open", true, [](ZVGContextRef c) { ZVGContextBegin(c, true); }, false},
        {"copied in a translucent colour", true,
         [&](ZVGContextRef c) {
             ZVGContextSetBlendMode(c, kZVGBlendModeSourceIn);
             ZVGContextSetFillRGBAColor(c, 1, 0, 0, 0.5f);
             Ellipse(c);
         },
         false},
        {"cleared", true,
         [&](ZVGContextRef c) {
             ZVGContextSetBlendMode(c, kZVGBlendModeClear);
             Ellipse(c);
         },
         false},
        {"image drawn out", true,
         [&](ZVGContextRef c) {
             ZVGContextSetBlendMode(c, kZVGBlendModeDestinationOut);
             ZVGContextDrawImage(c, t_image, {2, 2, 4, 4}, 0);
         },
         false},
        {"layer with a shadow", true,
         [&](ZVGContextRef c) {
             ZVGLayerEffects t_effects;
             t_effects.has_drop_shadow = true;
             t_effects.drop_shadow = {0xFF000000u, kZVGBlendModeNormal, 3, 0, 2, 2, false};
             ZVGContextBeginWithEffects(c, {2, 2, 8, 8}, t_effects);
             Ellipse(c);
             ZVGContextEnd(c);
         },
         false},
        {"pixels handed out", true, [](ZVGContextRef c) { ZVGContextGetPixelData(c); }, false},
    };
    for (const Case &t_case : t_cases)
    {
        std::vector<uint32_t> t_pixels(16 * 16, 0);
        ZVGContextRef c;
        ASSERT_TRUE(ZVGContextCreateWithPixels(16, 16, 16 * 4, t_pixels.data(), true, c));
        if (t_case.whole_fill)
        {
            ZVGContextSetFillRGBAColor(c, 0.8f, 0.8f, 0.8f, 1);
            ZVGContextAddRectangle(c, {0, 0, 16, 16});
            ZVGContextFill(c);
        }
        t_case.then(c);
        EXPECT_TRUE(ZVGContextIsValid(c)) << t_case.name;
        EXPECT_EQ(ZVGContextIsKnownOpaque(c), t_case.known) << t_case.name;
        if (ZVGContextIsKnownOpaque(c))
            for (uint32_t t_pixel : t_pixels)
                ASSERT_EQ(t_pixel >> 24, 255u) << t_case.name;
        ZVGContextRelease(c);
    }
    ZVGImageRelease(t_image);
}

// Saves are given to the renderer only when its state is about to change: a save held back, and the
// clips and matrices set inside saves, are undone by their restores all the same, in the order made.
TEST(ContextTest, SavesHeldBackFromTheRendererAreUndoneInTheirOrder)
{
    ZVGContextRef c = NewContext(16, 16);
    // Through the renderer: a curved shape over the whole bitmap, so that only the clip bounds it.
    auto Cover = [c](float r, float g, float b) {
        ZVGContextSetFillRGBAColor(c, r, g, b, 1);
        ZVGContextBeginPath(c);
        ZVGContextAddEllipse(c, {8, 8}, {30, 30}, 0);
        ZVGContextFill(c);
    };
    ZVGContextClipToRect(c, {1, 1, 14, 14});
    ZVGContextSave(c);
    ZVGContextClipToRect(c, {2, 2, 12, 12});
    ZVGContextSave(c);
    ZVGContextSave(c);
    ZVGContextClipToRect(c, {3, 3, 10, 10});
    ZVGContextTranslate(c, 1, 0);
    Cover(1, 0, 0);
    EXPECT_EQ(PixelAt(c, 2, 2), 0u);
    EXPECT_EQ(PixelAt(c, 3, 3), 0xFFFF0000u);
    ZVGContextRestore(c);
    // The clip and the matrix of the innermost save are gone; a save that held nothing is undone too.
    EXPECT_EQ(ZVGContextGetDeviceTransform(c).tx, 0);
    ZVGContextRestore(c);
    Cover(0, 1, 0);
    EXPECT_EQ(PixelAt(c, 1, 1), 0u);
    EXPECT_EQ(PixelAt(c, 2, 2), 0xFF00FF00u);
    ZVGContextRestore(c);
    Cover(0, 0, 1);
    EXPECT_EQ(PixelAt(c, 0, 0), 0u);
    EXPECT_EQ(PixelAt(c, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(c, 14, 14), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(c, 15, 15), 0u);
    // A translation inside a save the renderer never drew through is undone as well.
    ZVGContextSave(c);
    ZVGContextTranslate(c, 3, 3);
    ZVGContextRestore(c);
    ZVGContextSetFillRGBAColor(c, 1, 1, 1, 1);
    ZVGContextBeginPath(c);
    ZVGContextAddEllipse(c, {2.5f, 2.5f}, {0.6f, 0.6f}, 0);
    ZVGContextFill(c);
    EXPECT_EQ(PixelAt(c, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(c, 5, 5), 0xFF0000FFu);
    EXPECT_TRUE(ZVGContextIsValid(c));
    ZVGContextRelease(c);
}

// A colour set again after others takes the paint made for it before, which outlives the state that held
// it; the colours drawn stay each one's own.
TEST(ContextTest, AColourSetAgainTakesThePaintMadeForItBefore)
{
    ZVGContextRef c = NewContext(8, 8);
    ZVGContextSetFillRGBAColor(c, 1, 0, 0, 1);
    // Held here too, so that a paint made afresh could not land at its address.
    ZVGPaintRef t_red = ZVGPaintRetain(c->state->fill_paint);
    ZVGContextSetStrokeRGBAColor(c, 0, 1, 0, 1);
    ZVGContextSetFillRGBAColor(c, 0, 0, 1, 1);
    ZVGContextSetStrokeRGBAColor(c, 1, 0, 0, 1);
    EXPECT_EQ(c->state->stroke_paint, t_red);
    ZVGContextSetFillRGBAColor(c, 1, 0, 0, 1);
    EXPECT_EQ(c->state->fill_paint, t_red);
    uint32_t t_color = 0;
    ZVGContextSetStrokeRGBAColor(c, 0, 0, 1, 1);
    EXPECT_TRUE(ZVGPaintGetSolidColor(c->state->stroke_paint, t_color));
    EXPECT_EQ(t_color, 0xFF0000FFu);
    ZVGContextBeginPath(c);
    ZVGContextAddRectangle(c, {0, 0, 4, 4});
    ZVGContextFill(c);
    EXPECT_EQ(PixelAt(c, 1, 1), 0xFFFF0000u);
    EXPECT_TRUE(ZVGContextIsValid(c));
    ZVGPaintRelease(t_red);
    ZVGContextRelease(c);
}

// Coverage lands each pixel as the solid colour's share plus the ground's, each rounded as the renderer
// rounds its fills, however wide the processor lands it: eight at a time, four, or the last few of a row.
// Every coverage meets every ground byte (a column a coverage, a row a ground), then bare and full runs.
TEST(ContextTest, CoverageLandsEachPixelAsTheBlendOfColourAndGroundAtAnyWidth)
{
    constexpr uint32_t kCovers = 256 + 16, kRows = 256;
    const uint32_t kColour = 0xFF3C9A1Eu;
    std::vector<uint8_t> t_cover(kCovers * kRows);
    for (uint32_t y = 0; y < kRows; y++)
        for (uint32_t x = 0; x < kCovers; x++)
            t_cover[y * kCovers + x] = x < 256 ? uint8_t(x) : x < 264 ? 0 : 255;
    auto Ground = [](uint32_t y) { return 0xFF000000u | (y << 16) | ((255 - y) << 8) | ((y * 7) & 255); };
    auto Blend = [](uint32_t p_source, uint32_t p_ground, uint32_t p_cover) {
        uint32_t t_pixel = 0;
        for (int t_shift = 0; t_shift < 32; t_shift += 8)
        {
            uint32_t s = (p_source >> t_shift) & 255, d = (p_ground >> t_shift) & 255;
            uint32_t t_channel = ((s * p_cover + 0x7F) * 257 >> 16) + ((d * (255 - p_cover) + 0x7F) * 257 >> 16);
            t_pixel |= t_channel << t_shift;
        }
        return t_pixel;
    };
    // The drawing's own test of the wide instructions, made at the first drawing, agrees with the compiler's.
#if defined(__x86_64__)
    const bool t_processor_wide = __builtin_cpu_supports("avx2") != 0;
#else
    const bool t_processor_wide = false;
#endif
    EXPECT_EQ(ZVGContextLandsMasksWide(), t_processor_wide);
    for (bool t_wide : {true, false})
        for (uint32_t t_width : {kCovers, 253u, 13u, 3u})
        {
            SCOPED_TRACE(std::string(t_wide ? "wide, " : "narrow, ") + std::to_string(t_width));
            ZVGContextAllowWideMaskLanding(t_wide);
            EXPECT_EQ(ZVGContextLandsMasksWide(), t_wide && t_processor_wide);
            constexpr uint32_t kCanvas = kCovers + 4;
            ZVGContextRef c = NewContext(kCanvas, kRows);
            uint32_t *t_pixels = static_cast<uint32_t *>(ZVGContextGetPixelData(c));
            ASSERT_NE(t_pixels, nullptr);
            for (uint32_t y = 0; y < kRows; y++)
                for (uint32_t x = 0; x < kCanvas; x++)
                    t_pixels[y * kCanvas + x] = Ground(y);
            ZVGContextSetFillRGBAColor(c, 0x3C / 255.0f, 0x9A / 255.0f, 0x1E / 255.0f, 1);
            ZVGRaster t_raster = {kZVGRasterFormatAlpha, t_width, kRows, kCovers, t_cover.data()};
            EXPECT_TRUE(ZVGContextFillCoverageRaster(c, t_raster, 2, 0));
            uint32_t t_wrong = 0;
            for (uint32_t y = 0; y < kRows; y++)
                for (uint32_t x = 0; x < kCanvas; x++)
                {
                    bool t_inside = x >= 2 && x < 2 + t_width;
                    uint32_t t_expected = t_inside ? Blend(kColour, Ground(y), t_cover[y * kCovers + x - 2]) : Ground(y);
                    t_wrong += PixelAt(c, x, y) != t_expected;
                }
            EXPECT_EQ(t_wrong, 0u);
            ZVGContextRelease(c);
        }
    ZVGContextAllowWideMaskLanding(true);
}

// One solid colour set for the fill and the stroke is one paint held twice: setting either again leaves
// the other as it was, and a path copied out keeps its points while the context draws on.
TEST(ContextTest, SharedPaintsAndKeptPathsStayTheirOwnersToo)
{
    ZVGContextRef c = NewContext(8, 8);
    ZVGContextSetFillRGBAColor(c, 1, 0, 0, 1);
    ZVGContextSetStrokeRGBAColor(c, 1, 0, 0, 1);
    EXPECT_EQ(c->state->fill_paint, c->state->stroke_paint);
    ZVGContextSetFillRGBAColor(c, 0, 0, 1, 1);
    uint32_t t_color = 0;
    EXPECT_TRUE(ZVGPaintGetSolidColor(c->state->stroke_paint, t_color));
    EXPECT_EQ(t_color, 0xFFFF0000u);
    ZVGContextSetStrokeWidth(c, 1);
    ZVGContextBeginPath(c);
    ZVGContextAddRectangle(c, {0.5f, 0.5f, 6, 6});
    ZVGPathRef t_copy = nullptr;
    ZVGContextCopyPath(c, t_copy);
    ZVGContextStroke(c);
    EXPECT_EQ(PixelAt(c, 0, 0), 0xFFFF0000u);
    ZVGContextBeginPath(c);
    ZVGContextAddRectangle(c, {2, 2, 3, 3});
    ZVGContextFill(c);
    EXPECT_EQ(PixelAt(c, 3, 3), 0xFF0000FFu);
    ASSERT_NE(t_copy, nullptr);
    EXPECT_EQ(t_copy->points.size(), 4u);
    EXPECT_EQ(t_copy->points[0].x, 0.5f);
    ZVGPathRelease(t_copy);
    ZVGContextRelease(c);
}

// Layers: skipped begins, opacity composited once, restores that never leave a layer, effect bounds, the
// blur's radius split, and effects under a mirroring transform.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/context_private.h"
#include "graphics/effect_blur.h"
#include "tests/graphics/graphics_test_support.h"

namespace
{
using graphics_test::NewContext;
using graphics_test::PixelAt;

TEST(LayerTest, BeginsThatChangeNothingOnlyCount)
{
    ZVGContextRef c = NewContext(8, 8);
    ZVGContextBegin(c, false);
    EXPECT_EQ(c->layer->below, nullptr);
    EXPECT_EQ(c->layer->nesting, 1u);
    ZVGContextEnd(c);
    EXPECT_EQ(c->layer->nesting, 0u);
    // An empty clip skips even an isolated begin.
    ZVGContextClipToRect(c, {2, 2, 0, 0});
    ZVGContextBegin(c, true);
    EXPECT_EQ(c->layer->nesting, 1u);
    ZVGContextEnd(c);
    ZVGContextRelease(c);
}

TEST(LayerTest, OpacityCompositesTheLayerOnceAndRestoreStaysInside)
{
    ZVGContextRef c = NewContext(8, 8);
    ZVGContextSetOpacity(c, 0.5f);
    ZVGContextBegin(c, false);
    ASSERT_NE(c->layer->below, nullptr);
    ZVGContextSetFillRGBAColor(c, 1, 0, 0, 1);
    ZVGContextTranslate(c, 2, 0);
    // Directly inside the layer: the state stays, the layer's matrix returns to its start.
    ZVGContextRestore(c);
    EXPECT_TRUE(ZVGContextIsValid(c));
    EXPECT_NE(c->layer->below, nullptr);
    EXPECT_EQ(ZVGContextGetDeviceTransform(c).tx, 0);
    ZVGContextAddRectangle(c, {0, 0, 4, 4});
    ZVGContextFill(c);
    ZVGContextAddRectangle(c, {2, 2, 4, 4});
    ZVGContextFill(c);
    ZVGContextEnd(c);
    EXPECT_EQ(c->layer->below, nullptr);
    // Alpha 127 (0.5 x 255 truncated), once, also where the two fills overlap.
    EXPECT_EQ(PixelAt(c, 0, 0), 0x7F7F0000u);
    EXPECT_EQ(PixelAt(c, 3, 3), 0x7F7F0000u);
    EXPECT_EQ(PixelAt(c, 7, 7), 0u);
    // End returned to the state before the begin: opacity 0.5 again, black fill.
    EXPECT_EQ(c->state->opacity, 0.5f);
    uint32_t t_color;
    ASSERT_TRUE(ZVGPaintGetSolidColor(c->state->fill_paint, t_color));
    EXPECT_EQ(t_color, 0xFF000000u);
    ZVGContextRelease(c);
}

TEST(LayerTest, LayersKeepTheClipOfTheLayerBelow)
{
    ZVGContextRef c = NewContext(8, 8);
    ZVGContextClipToRect(c, {0, 0, 4, 8});
    ZVGContextBegin(c, true);
    ZVGContextSetClipToRect(c, {0, 0, 8, 8});
    ZVGContextAddRectangle(c, {0, 0, 8, 8});
    ZVGContextFill(c);
    ZVGContextEnd(c);
    EXPECT_EQ(PixelAt(c, 3, 3), 0xFF000000u);
    EXPECT_EQ(PixelAt(c, 4, 3), 0u);
    ZVGContextRelease(c);
}

TEST(LayerTest, ClipsReplayedOntoANewLayerKeepTheirShape)
{
    ZVGContextRef c = NewContext(32, 32);
    // A rounded rectangle and, inside the layer's own clip stack, a rotated rectangle: neither may become
    // its bounding box in the new layer's pixels.
    ZVGContextAddRoundedRectangle(c, {0, 0, 32, 32}, 12, 12);
    ZVGContextClip(c);
    ZVGContextSetOpacity(c, 0.5f);
    ZVGContextBegin(c, false);
    ASSERT_NE(c->layer->below, nullptr);
    ZVGContextAddRectangle(c, {0, 0, 32, 32});
    ZVGContextFill(c);
    ZVGImageRef t_layer_image;
    ASSERT_TRUE(ZVGContextCopyImage(c, t_layer_image));
    uint32_t t_corner, t_centre, t_edge;
    ASSERT_TRUE(ZVGImageGetPixel(t_layer_image, 0, 0, t_corner));
    ASSERT_TRUE(ZVGImageGetPixel(t_layer_image, 16, 16, t_centre));
    ASSERT_TRUE(ZVGImageGetPixel(t_layer_image, 16, 0, t_edge));
    EXPECT_EQ(t_corner, 0u);
    EXPECT_EQ(t_centre, 0xFF000000u);
    EXPECT_EQ(t_edge, 0xFF000000u);
    ZVGImageRelease(t_layer_image);
    // A second layer begun over a rotated clip inherits both shapes.
    ZVGContextSave(c);
    ZVGContextTranslate(c, 16, 16);
    ZVGContextRotate(c, 45);
    ZVGContextClipToRect(c, {-8, -8, 16, 16});
    ZVGContextResetTransform(c);
    ZVGContextBegin(c, true);
    ZVGContextSetFillRGBAColor(c, 1, 0, 0, 1);
    ZVGContextAddRectangle(c, {0, 0, 32, 32});
    ZVGContextFill(c);
    ASSERT_TRUE(ZVGContextCopyImage(c, t_layer_image));
    uint32_t t_diamond_corner, t_diamond_tip;
    int32_t t_origin_x = c->layer->origin_x, t_origin_y = c->layer->origin_y;
    // The diamond's bounding box runs from about 4.7 to 27.3; (7, 7) lies in the box, outside the diamond.
    ASSERT_TRUE(ZVGImageGetPixel(t_layer_image, 7 - t_origin_x, 7 - t_origin_y, t_diamond_corner));
    ASSERT_TRUE(ZVGImageGetPixel(t_layer_image, 16 - t_origin_x, 7 - t_origin_y, t_diamond_tip));
    EXPECT_EQ(t_diamond_corner, 0u);
    EXPECT_EQ(t_diamond_tip, 0xFFFF0000u);
    ZVGImageRelease(t_layer_image);
    ZVGContextEnd(c);
    ZVGContextRestore(c);
    ZVGContextEnd(c);
    EXPECT_TRUE(ZVGContextIsValid(c));
    EXPECT_EQ(c->layer->below, nullptr);
    EXPECT_EQ(PixelAt(c, 0, 0), 0u);
    ZVGContextRelease(c);
}

TEST(LayerTest, AnEffectsLayerUnderAnUnboundedOperatorLeavesPixelsBeyondItAlone)
{
    for (ZVGBlendMode t_mode : {kZVGBlendModeSourceIn, kZVGBlendModeClear, kZVGBlendModeDestinationIn})
    {
        ZVGContextRef c = NewContext(32, 32);
        ZVGContextSetFillRGBAColor(c, 0, 0, 1, 1);
        ZVGContextAddRectangle(c, {0, 0, 32, 32});
        ZVGContextFill(c);
        ZVGContextSetFillRGBAColor(c, 1, 0, 0, 1);
        ZVGContextSetBlendMode(c, t_mode);
        ZVGLayerEffects t_effects;
        t_effects.has_drop_shadow = true;
        t_effects.drop_shadow = {0xFF00FF00, kZVGBlendModeNormal, 0, 0, 4, 4, false};
        ZVGContextBeginWithEffects(c, {8, 8, 12, 12}, t_effects);
        ASSERT_NE(c->layer->below, nullptr);
        ZVGContextAddRectangle(c, {8, 8, 8, 8});
        ZVGContextFill(c);
        ZVGContextEnd(c);
        // Far from the layer and its shadow the blue stays, whatever the operator does where they drew.
        EXPECT_EQ(PixelAt(c, 2, 2), 0xFF0000FFu) << t_mode;
        EXPECT_EQ(PixelAt(c, 28, 28), 0xFF0000FFu) << t_mode;
        EXPECT_EQ(PixelAt(c, 28, 2), 0xFF0000FFu) << t_mode;
        if (t_mode == kZVGBlendModeSourceIn)
        {
            // Source-in over an opaque destination is the source: the layer's red, the shadow's green.
            EXPECT_EQ(PixelAt(c, 10, 10), 0xFFFF0000u);
            EXPECT_EQ(PixelAt(c, 18, 18), 0xFF00FF00u);
        }
        ZVGContextRelease(c);
    }
}

TEST(LayerTest, BlurRadiiSplitIntoDilationBoxAndThreePasses)
{
    struct Case
    {
        float size, spread;
        ZVGBlurSplit split;
    } t_cases[] = {
        {10, 0.5f, {5, 5, 255, {2, 2, 1}}},
        {2.5f, 0, {0, 3, 127, {1, 1, 1}}},
        {10, 0, {0, 10, 255, {4, 3, 3}}},
        {600, 1, {254, 346, 255, {116, 115, 115}}},
        {0, 0, {0, 0, 255, {0, 0, 0}}},
    };
    for (const Case &t_case : t_cases)
    {
        ZVGBlurSplit t_split = ZVGBlurSplitRadius(t_case.size, t_case.spread);
        EXPECT_EQ(t_split.dilation, t_case.split.dilation) << t_case.size;
        EXPECT_EQ(t_split.box_radius, t_case.split.box_radius) << t_case.size;
        EXPECT_EQ(t_split.weight, t_case.split.weight) << t_case.size;
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(t_split.pass_radii[i], t_case.split.pass_radii[i]) << t_case.size;
    }
}

TEST(LayerTest, BlurGrowsTheMaskAndKeepsItsMass)
{
    ZVGEffectMask t_mask;
    t_mask.left = 10, t_mask.top = 20, t_mask.right = 14, t_mask.bottom = 24, t_mask.stride = 4;
    t_mask.pixels.assign(16, 255);
    ZVGEffectMask t_blurred;
    ASSERT_TRUE(ZVGEffectMaskBlur(t_mask, 3, 3, 0, 0, t_blurred));
    EXPECT_EQ(t_blurred.left, 7);
    EXPECT_EQ(t_blurred.bottom, 27);
    ASSERT_EQ(t_blurred.pixels.size(), 100u);
    uint32_t t_total = 0;
    for (uint8_t b : t_blurred.pixels)
        t_total += b;
    // 16 full pixels spread out, less the truncation of the 24-bit reciprocals.
    EXPECT_GT(t_total, 16u * 255 * 9 / 10);
    EXPECT_LE(t_total, 16u * 255);
    // Symmetric about the mask's centre.
    EXPECT_EQ(t_blurred.pixels[0], t_blurred.pixels[99]);
    EXPECT_EQ(t_blurred.pixels[3 * 10 + 1], t_blurred.pixels[6 * 10 + 8]);
    // A spread dilates first: size 4 with spread 0.5 reaches 2 + 2 further.
    ASSERT_TRUE(ZVGEffectMaskBlur(t_mask, 4, 4, 0.5f, 0.5f, t_blurred));
    EXPECT_EQ(t_blurred.left, 6);
}

TEST(LayerTest, DropShadowBoundsTakeBothRoundingsOfTheOffset)
{
    ZVGContextRef c = NewContext(64, 64);
    ZVGLayerEffects t_effects;
    t_effects.has_drop_shadow = true;
    t_effects.drop_shadow = {0xFF000000, kZVGBlendModeNormal, 0, 0, 3.5f, 2, false};
    // The shape runs to the clip's edge, so the shadow's source reaches beyond the clip by the offset.
    ZVGContextClipToRect(c, {10, 10, 20, 20});
    ZVGContextBeginWithEffects(c, {0, 0, 64, 64}, t_effects);
    ASSERT_NE(c->layer->below, nullptr);
    EXPECT_EQ(c->layer->origin_x, 6);
    EXPECT_EQ(c->layer->origin_y, 8);
    ZVGContextEnd(c);
    ZVGContextRelease(c);
}

TEST(LayerTest, EffectsUnderAMirroringTransformUseTheirMagnitudes)
{
    ZVGContextRef c = NewContext(64, 64);
    ZVGContextTranslate(c, 64, 0);
    ZVGContextScale(c, -1, 1);
    ZVGLayerEffects t_effects;
    t_effects.has_outer_glow = true;
    t_effects.outer_glow = {0xFF0000FF, kZVGBlendModeNormal, 4, 0, false};
    ZVGContextBeginWithEffects(c, {0, 0, 64, 64}, t_effects);
    ZVGContextAddRectangle(c, {20, 20, 10, 10});
    ZVGContextFill(c);
    ZVGContextEnd(c);
    EXPECT_TRUE(ZVGContextIsValid(c));
    // The shape lands at x 34-44; the glow reaches out on both sides, as it does unmirrored.
    EXPECT_EQ(PixelAt(c, 40, 25), 0xFF000000u);
    EXPECT_NE(PixelAt(c, 32, 25), 0u);
    EXPECT_NE(PixelAt(c, 45, 25), 0u);
    EXPECT_EQ(PixelAt(c, 40, 10), 0u);
    ZVGContextRelease(c);
}

TEST(LayerTest, KnockoutShadowOutsideTheShapeDrawsAsAPlainShadow)
{
    uint32_t t_plain = 0, t_knockout = 0;
    for (bool t_knock : {false, true})
    {
        ZVGContextRef c = NewContext(64, 64);
        ZVGLayerEffects t_effects;
        t_effects.has_drop_shadow = true;
        t_effects.drop_shadow = {0xFF000000, kZVGBlendModeNormal, 1, 0, 30, 0, t_knock};
        ZVGContextBeginWithEffects(c, {0, 0, 64, 64}, t_effects);
        ZVGContextAddRectangle(c, {4, 4, 8, 8});
        ZVGContextFill(c);
        ZVGContextEnd(c);
        (t_knock ? t_knockout : t_plain) = PixelAt(c, 38, 8);
        ZVGContextRelease(c);
    }
    EXPECT_NE(t_plain, 0u);
    EXPECT_EQ(t_plain, t_knockout);
}
TEST(LayerTest, EffectsOfUnreasonableSizesDrawWhatTheyCanAndKeepTheContextSound)
{
    ZVGContextRef c = NewContext(32, 32);
    ZVGLayerEffects t_effects;
    t_effects.has_drop_shadow = true;
    t_effects.drop_shadow = {0xFF000000, kZVGBlendModeNormal, 1e30f, 2, NAN, INFINITY, true};
    t_effects.has_outer_glow = true;
    t_effects.outer_glow = {0xFF0000FF, kZVGBlendModeNormal, NAN, NAN, false};
    ZVGContextBeginWithEffects(c, {0, 0, 32, 32}, t_effects);
    ZVGContextAddRectangle(c, {8, 8, 8, 8});
    ZVGContextFill(c);
    ZVGContextEnd(c);
    EXPECT_TRUE(ZVGContextIsValid(c));
    EXPECT_EQ(c->layer->below, nullptr);
    // The layer's own pixels are there whatever became of the effects.
    EXPECT_EQ(PixelAt(c, 12, 12), 0xFF000000u);
    ZVGContextRelease(c);
}
} // namespace

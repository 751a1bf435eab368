// Small scenes drawn through contexts, each compared with its reference picture in references/ and checked
// at a few pixels the scene fixes by itself. Unantialiased scenes must match their picture exactly;
// antialiased ones within 2 per channel (rounding of coverage and of gradient steps). Every scene starts on
// an opaque white background, so the pictures round-trip through PNG without loss.
// QV_WRITE_REFERENCES=1 writes the pictures instead (`make references`); look at them before committing.
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/graphics/graphics_test_support.h"

namespace
{
using graphics_test::PixelAt;

constexpr uint32_t kSize = 64;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Colours are 0xAARRGGBB. The tolerance applies to each of the four channels separately, alpha
// included, so 0 asks for the exact pixel and 2 lets every channel be off by 2 at once.
struct PixelCheck
{
    uint32_t x, y;
    uint32_t expected;
    uint32_t tolerance;
};

// The name is also the file name of the reference picture, so renaming a scene means renaming its
// PNG. The antialiased flag only chooses how closely the picture must match; it switches nothing
// on in the context, so a scene that wants smooth edges calls ZVGContextSetShouldAntialias in its
// draw function. The list of checks may be empty, and then the picture alone guards the scene.
struct Scene
{
    const char *name;
    bool antialiased;
    std::function<void(ZVGContextRef)> draw;
    std::vector<PixelCheck> checks;
};

void Fill(ZVGContextRef c, float r, float g, float b, float a = 1)
{
    ZVGContextSetFillRGBAColor(c, r, g, b, a);
}

// The caller owns the returned image and must release it. The pixel buffer is static, so the
// address given in the raster stays valid after the function returns; each call writes the same
// values into it again.
ZVGImageRef QuadrantImage()
{
    // 8 x 8: red, green, blue and black corners of 2 x 2, grey edges, yellow centre.
    static uint32_t s_pixels[64];
    for (uint32_t y = 0; y < 8; y++)
        for (uint32_t x = 0; x < 8; x++)
        {
            // The middle band is 2 to 5 on each axis. Both true is the centre, both false a
            // corner, and exactly one true leaves the grey of an edge. For example (0, 7) has both
            // false with x < 2 and y >= 2, so it is the blue corner.
            bool cx = x >= 2 && x < 6, cy = y >= 2 && y < 6;
            uint32_t t_color = 0xFF808080;
            if (cx && cy)
                t_color = 0xFFFFFF00;
            else if (!cx && !cy)
                t_color = x < 2 ? (y < 2 ? 0xFFFF0000 : 0xFF0000FF) : (y < 2 ? 0xFF00FF00 : 0xFF000000);
            s_pixels[y * 8 + x] = t_color;
        }
    ZVGRaster t_raster = {kZVGRasterFormatPremultipliedARGB, 8, 8, 32, s_pixels};
    ZVGImageRef t_image = nullptr;
    EXPECT_TRUE(ZVGImageCreateWithRaster(t_raster, t_image));
    return t_image;
}

// Stop positions shared by the gradients of two colours: the first colour sits at the start and
// the second at the end.
const float kTwoOffsets[2] = {0, 1};

// The list is a local static, built on the first call, so the suite's instantiation, the name
// generator and the test body all index the same vector whichever of them asks first.
const std::vector<Scene> &Scenes()
{
    static const std::vector<Scene> s_scenes = {
        {"fill_rectangle", false,
         [](ZVGContextRef c) {
             Fill(c, 1, 0, 0);
             // Covers x 8 to 39 and y 8 to 31. The checks take the first and last pixel inside and
             // the first one beyond each far edge, so a shift of a single pixel shows up.
             ZVGContextAddRectangle(c, {8, 8, 32, 24});
             ZVGContextFill(c);
         },
         {{8, 8, 0xFFFF0000, 0}, {39, 31, 0xFFFF0000, 0}, {40, 8, kWhite, 0}, {8, 32, kWhite, 0}}},
        {"fill_star_even_odd", false,
         [](ZVGContextRef c) {
             ZVGPoint t_star[5];
             for (int i = 0; i < 5; i++)
             {
                 // Each step turns by 144 degrees, two fifths of a circle, starting from the top
                 // point (32, 4). The outline therefore crosses itself and winds twice around the
                 // middle, which the even-odd rule leaves empty: (32, 32) stays white, while a
                 // point of the star at (32, 10) is filled.
                 double t_angle = -M_PI / 2 + i * 4 * M_PI / 5;
                 t_star[i] = {float(32 + 28 * std::cos(t_angle)), float(32 + 28 * std::sin(t_angle))};
             }
             // Half of 255 is 127.5 and the expected pixel holds 0x7F, so the colour is cut down
             // to 127 and not rounded up to 128.
             Fill(c, 0, 0.5f, 0);
             ZVGContextSetFillRule(c, kZVGFillRuleEvenOdd);
             ZVGContextAddPolygon(c, t_star, 5);
             ZVGContextFill(c);
         },
         {{32, 32, kWhite, 0}, {32, 10, 0xFF007F00, 0}, {2, 62, kWhite, 0}}},
        {"fill_ellipse", true,
         [](ZVGContextRef c) {
             ZVGContextSetShouldAntialias(c, true);
             Fill(c, 0, 0, 1);
             // The radii 24 and 14 make the ellipse span x 8 to 56 and y 18 to 46. Pixel (10, 32)
             // is just inside the left end and (32, 15) just above the top, both clear of the
             // smoothed edge, so they can be checked exactly.
             ZVGContextAddEllipse(c, {32, 32}, {24, 14}, 0);
             ZVGContextFill(c);
         },
         {{32, 32, 0xFF0000FF, 0}, {10, 32, 0xFF0000FF, 0}, {32, 15, kWhite, 0}, {2, 2, kWhite, 0}}},
        {"fill_rotated_ellipse", true,
         [](ZVGContextRef c) {
             ZVGContextSetShouldAntialias(c, true);
             Fill(c, 0.5f, 0, 0.5f);
             // With y pointing down, a turn of 45 lays the long axis from the upper left to the
             // lower right. Pixels (48, 48) and (48, 16) are about equally far from the centre,
             // some 23, but only the first lies along the radius of 26; the other faces the radius
             // of 10. A turn the wrong way would swap them.
             ZVGContextAddEllipse(c, {32, 32}, {26, 10}, 45);
             ZVGContextFill(c);
         },
         {{48, 48, 0xFF7F007F, 0}, {48, 16, kWhite, 0}}},
        {"stroke_joins", true,
         [](ZVGContextRef c) {
             ZVGContextSetShouldAntialias(c, true);
             ZVGContextSetStrokeRGBAColor(c, 0, 0, 0, 1);
             ZVGContextSetStrokeWidth(c, 6);
             // The legs go 8 across for 40 up, which gives a miter about 5.1 times the stroke
             // width. That is under the limit of 10, so the first corner keeps its point; a limit
             // below 5.1 would turn it into a bevel and whiten (16, 6).
             ZVGContextSetStrokeMiterLimit(c, 10);
             for (int i = 0; i < 3; i++)
             {
                 // The same corner three times, 18 apart, with its tip at x 16, 34 and 52; only
                 // the join style differs between them.
                 ZVGPoint t_points[3] = {{8.0f + 18 * i, 52}, {16.0f + 18 * i, 12}, {24.0f + 18 * i, 52}};
                 ZVGContextSetStrokeJoinStyle(c, i == 0 ? kZVGJoinStyleMiter : i == 1 ? kZVGJoinStyleRound
                                                                                       : kZVGJoinStyleBevel);
                 ZVGContextAddPolyline(c, t_points, 3);
                 ZVGContextStroke(c);
             }
         },
         // The miter's tip reaches above the corner; the bevel's stops at it.
         {{16, 6, 0xFF000000, 0}, {52, 6, kWhite, 0}, {20, 32, 0xFF000000, 0}, {32, 56, kWhite, 0}}},
        {"stroke_caps", false,
         [](ZVGContextRef c) {
             ZVGContextSetStrokeRGBAColor(c, 0, 0, 0.6f, 1);
             ZVGContextSetStrokeWidth(c, 8);
             for (int i = 0; i < 3; i++)
             {
                 ZVGContextSetStrokeCapStyle(c, i == 0 ? 7 : i == 1 ? kZVGCapStyleRound : kZVGCapStyleSquare);
                 // The rows lie at y 12, 32 and 52 and are 8 thick, so they never touch. The round
                 // cap in the middle row has no fixed pixel and is covered by the picture alone.
                 ZVGContextAddLine(c, {16, 12.0f + 20 * i}, {48, 12.0f + 20 * i});
                 ZVGContextStroke(c);
             }
         },
         // Cap 7 is butt: nothing before x 16; the square cap reaches 4 further.
         {{14, 12, kWhite, 0}, {20, 12, 0xFF000099, 0}, {13, 52, 0xFF000099, 0}, {50, 52, 0xFF000099, 0}}},
        {"stroke_dashes", false,
         [](ZVGContextRef c) {
             ZVGContextSetStrokeRGBAColor(c, 1, 0, 0, 1);
             ZVGContextSetStrokeWidth(c, 4);
             const float t_lengths[3] = {8, 4, 2};
             // Traced along the line: on 0 to 8, off 8 to 12, on 12 to 14, off 14 to 22. Pixel 18
             // is the one that shows the odd count being repeated with on and off swapped; if each
             // round began with a dash again, 14 to 22 would be red.
             ZVGContextSetStrokeDashes(c, 0, t_lengths, 3);
             ZVGContextAddLine(c, {0, 20}, {64, 20});
             ZVGContextStroke(c);
             const float t_even[2] = {6, 6};
             // A phase of 3 starts the line halfway through the first dash, so 0 to 3 is on and 3
             // to 9 is off. That is why pixel 1 is red and pixel 4 is white.
             ZVGContextSetStrokeDashes(c, 3, t_even, 2);
             ZVGContextAddLine(c, {0, 40}, {64, 40});
             ZVGContextStroke(c);
         },
         // Three lengths repeat as on 8, off 4, on 2, off 8, on 4, off 2.
         {{4, 20, 0xFFFF0000, 0}, {10, 20, kWhite, 0}, {13, 20, 0xFFFF0000, 0}, {18, 20, kWhite, 0},
          {1, 40, 0xFFFF0000, 0}, {4, 40, kWhite, 0}}},
        // Dashes far finer than a pixel (32 million along this line) stroke as a solid line.
        {"stroke_dashes_finer_than_pixels", false,
         [](ZVGContextRef c) {
             ZVGContextSetStrokeRGBAColor(c, 1, 0, 0, 1);
             ZVGContextSetStrokeWidth(c, 4);
             // Dashes and gaps are equally long, so averaging them would give a half-covered pink.
             // The checks ask for full red at both ends and in the middle of the line.
             const float t_fine[2] = {1e-6f, 1e-6f};
             ZVGContextSetStrokeDashes(c, 0, t_fine, 2);
             ZVGContextAddLine(c, {0, 30}, {64, 30});
             ZVGContextStroke(c);
         },
         {{3, 30, 0xFFFF0000, 0}, {31, 30, 0xFFFF0000, 0}, {60, 30, 0xFFFF0000, 0}, {31, 26, kWhite, 0}}},
        {"stroke_hairline", false,
         [](ZVGContextRef c) {
             // The scale puts the line at 4.125 * 4 = 16.5, the middle of pixel row 16. A width of
             // 0 must still paint exactly that one row, whatever the scale, so rows 15 and 17 stay
             // white.
             ZVGContextScale(c, 4, 4);
             ZVGContextSetStrokeRGBAColor(c, 0, 0, 0, 1);
             ZVGContextSetStrokeWidth(c, 0);
             ZVGContextAddLine(c, {1, 4.125f}, {15, 4.125f});
             ZVGContextStroke(c);
         },
         {{30, 16, 0xFF000000, 0}, {30, 15, kWhite, 0}, {30, 17, kWhite, 0}}},
        {"clip_rectangle", false,
         [](ZVGContextRef c) {
             ZVGContextClipToRect(c, {16, 16, 32, 32});
             Fill(c, 0, 0.8f, 0.8f);
             ZVGContextAddRectangle(c, {0, 0, 64, 64});
             ZVGContextFill(c);
         },
         {{16, 16, 0xFF00CCCC, 0}, {47, 47, 0xFF00CCCC, 0}, {15, 30, kWhite, 0}, {48, 30, kWhite, 0}}},
        {"clip_replaced_and_restored", false,
         [](ZVGContextRef c) {
             // The saved state has no clip yet, so the restore below has to remove both the circle
             // and the band that replaced it.
             ZVGContextSave(c);
             ZVGPathRef t_path;
             ZVGPathCreateMutable(t_path);
             ZVGPathAddEllipse(t_path, {32, 32}, {10, 10}, 0);
             ZVGContextClipToPath(c, t_path);
             ZVGPathRelease(t_path);
             // Replacing the circle by a band across the top.
             ZVGContextSetClipToRect(c, {0, 0, 64, 12});
             Fill(c, 1, 0.5f, 0);
             // The fill covers the whole canvas, so only the clip shapes the result. The circle
             // spans y 22 to 42 and the band ends at 12: had the two been intersected, nothing
             // would be painted, and had the circle survived, (32, 32) would be orange.
             ZVGContextAddRectangle(c, {0, 0, 64, 64});
             ZVGContextFill(c);
             ZVGContextRestore(c);
             Fill(c, 0, 0, 0);
             // This strip lies outside both earlier clips, so it shows up only if the restore has
             // really lifted them.
             ZVGContextAddRectangle(c, {0, 56, 64, 8});
             ZVGContextFill(c);
         },
         {{2, 2, 0xFFFF7F00, 0}, {32, 32, kWhite, 0}, {2, 60, 0xFF000000, 0}}},
        {"clip_region_rotated", false,
         [](ZVGContextRef c) {
             ZVGRegionRef t_region;
             ZVGRegionCreate(t_region);
             ZVGRegionSetRect(t_region, {-12, -12, 24, 24});
             // Translating before rotating makes the square turn about (32, 32). In the other
             // order the shift itself would be rotated and the diamond would leave the centre.
             ZVGContextTranslate(c, 32, 32);
             ZVGContextRotate(c, 45);
             ZVGContextClipToRegion(c, t_region);
             ZVGRegionDestroy(t_region);
             // The clip keeps the place and angle it had when it was set. Dropping the rotation
             // afterwards makes the fill an upright square over the whole canvas, so the slanted
             // edges in the result can come from the clip alone.
             ZVGContextResetTransform(c);
             ZVGContextTranslate(c, 32, 32);
             Fill(c, 0.2f, 0.2f, 0.2f);
             ZVGContextAddRectangle(c, {-32, -32, 64, 64});
             ZVGContextFill(c);
         },
         // The diamond reaches about 17 from the centre along the axes and 8.5 along the diagonals.
         {{32, 16, 0xFF333333, 0}, {32, 32, 0xFF333333, 0}, {20, 20, kWhite, 0}, {44, 44, kWhite, 0}}},
        {"gradient_linear", false,
         [](ZVGContextRef c) {
             // The matrix stretches the gradient over 64 pixels and each pixel is sampled at its
             // centre. Pixel 0 gives 0.5 / 64 * 255, about 2, and pixel 32 gives 32.5 / 64 * 255,
             // about 129 or 0x81.
             const uint32_t t_colors[2] = {0xFF000000, 0xFFFFFFFF};
             ZVGContextSetFillGradient(c, kZVGGradientFunctionLinear, kTwoOffsets, t_colors, 2, false, false, 1,
                                       {64, 0, 0, 64, 0, 0}, 0);
             ZVGContextAddRectangle(c, {0, 8, 64, 48});
             ZVGContextFill(c);
         },
         {{0, 20, 0xFF020202, 2}, {32, 20, 0xFF818181, 2}, {63, 20, 0xFFFDFDFD, 2}, {32, 4, kWhite, 0}}},
        {"gradient_linear_repeat_mirror", false,
         [](ZVGContextRef c) {
             // Without the mirroring the second copy would run from red to blue again, and pixel
             // 63 would be blue where the check expects red.
             const uint32_t t_colors[2] = {0xFFFF0000, 0xFF0000FF};
             ZVGContextSetFillGradient(c, kZVGGradientFunctionLinear, kTwoOffsets, t_colors, 2, true, false, 2,
                                       {64, 0, 0, 64, 0, 0}, 0);
             ZVGContextAddRectangle(c, {0, 0, 64, 64});
             ZVGContextFill(c);
         },
         // Red, blue at a quarter... mirrored: red at 0, blue at 16, red at 32, blue at 48 and 64? No: two
         // copies, forward then backward: red 0, blue 32, red 64.
         {{0, 32, 0xFFFD0002, 3}, {31, 32, 0xFF0300FC, 5}, {63, 32, 0xFFFD0002, 3}}},
        {"gradient_radial", true,
         [](ZVGContextRef c) {
             // The matrix places the centre at (32, 32) with a radius of 28. Pixel (2, 2) is about
             // 42 away, beyond the last stop, and must hold that stop's colour exactly. The scene
             // draws no smoothed edge; its antialiased flag is there for the tolerance of 2
             // against the picture.
             const uint32_t t_colors[2] = {0xFFFFFF00, 0xFF008000};
             ZVGContextSetFillGradient(c, kZVGGradientFunctionRadial, kTwoOffsets, t_colors, 2, false, false, 1,
                                       {28, 0, 0, 28, 32, 32}, 0);
             ZVGContextAddRectangle(c, {0, 0, 64, 64});
             ZVGContextFill(c);
         },
         {{32, 32, 0xFFFFFF00, 6}, {2, 2, 0xFF008000, 0}}},
        {"gradient_sweep", true,
         [](ZVGContextRef c) {
             // The position is the angle around (32, 32), so the matrix needs only the centre and
             // a unit scale. The ellipse bounds what is painted and leaves the corner at (1, 1)
             // white.
             const uint32_t t_colors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
             const float t_offsets[3] = {0, 0.5f, 1};
             ZVGContextSetFillGradient(c, kZVGGradientFunctionConical, t_offsets, t_colors, 3, false, false, 1,
                                       {1, 0, 0, 1, 32, 32}, 0);
             ZVGContextAddEllipse(c, {32, 32}, {30, 30}, 0);
             ZVGContextSetShouldAntialias(c, true);
             ZVGContextFill(c);
         },
         // Just below the positive x axis the turn has begun (red); to the left it is half way (green).
         {{60, 33, 0xFFFF0000, 12}, {4, 32, 0xFF00FF00, 12}, {1, 1, kWhite, 0}}},
        {"gradient_diamond", false,
         [](ZVGContextRef c) {
             // The position is the larger of the horizontal and vertical distances, not their sum.
             // At (44.5, 44.5) the sum would be 25 / 24, already past the end and white, while the
             // larger one gives 12.5 / 24 * 255, about 132 or 0x84.
             const uint32_t t_colors[2] = {0xFF000080, 0xFFFFFFFF};
             ZVGContextSetFillGradient(c, kZVGGradientFunctionDiamond, kTwoOffsets, t_colors, 2, false, false, 1,
                                       {24, 0, 0, 24, 32, 32}, 0);
             ZVGContextAddRectangle(c, {0, 0, 64, 64});
             ZVGContextFill(c);
         },
         // At (44.5, 44.5) the position is 12.5 / 24 of the way to white.
         {{32, 32, 0xFF020283, 3}, {60, 32, kWhite, 0}, {44, 44, 0xFF8484C2, 2}}},
        {"gradient_spiral_smoothed", false,
         [](ZVGContextRef c) {
             // The only scene without fixed pixels. A wrong reference picture would go unnoticed
             // here, so this one above all needs a look when the pictures are written again.
             const uint32_t t_colors[2] = {0xFF000000, 0xFFFF8000};
             ZVGContextSetFillGradient(c, kZVGGradientFunctionSpiral, kTwoOffsets, t_colors, 2, false, true, 3,
                                       {30, 0, 0, 30, 32, 32}, 1);
             ZVGContextAddRectangle(c, {0, 0, 64, 64});
             ZVGContextFill(c);
         },
         {}},
        {"gradient_xy_and_sqrtxy", false,
         [](ZVGContextRef c) {
             // Two quarters of the canvas with the same colours. At (31, 31) the product is (31.5
             // / 32) squared, about 0.97, nearly the last stop. At (32, 50) the product is only
             // 0.009, but its root is 0.095, which takes green down to 231 or 0xE7 where the plain
             // product would leave about 253.
             const uint32_t t_colors[2] = {0xFFFFFFFF, 0xFF800000};
             ZVGContextSetFillGradient(c, kZVGGradientFunctionXY, kTwoOffsets, t_colors, 2, false, false, 1,
                                       {32, 0, 0, 32, 0, 0}, 0);
             ZVGContextAddRectangle(c, {0, 0, 32, 32});
             ZVGContextFill(c);
             ZVGContextSetFillGradient(c, kZVGGradientFunctionSqrtXY, kTwoOffsets, t_colors, 2, false, false, 1,
                                       {32, 0, 0, 32, 32, 32}, 0);
             ZVGContextAddRectangle(c, {32, 32, 32, 32});
             ZVGContextFill(c);
         },
         // Near the axes x·y is near 0 (the first stop); sqrt(x·y) grows faster away from them.
         {{0, 20, 0xFFFEFDFD, 2}, {31, 31, 0xFF840808, 2}, {32, 50, 0xFFF3E7E7, 3}}},
        {"layer_opacity", false,
         [](ZVGContextRef c) {
             // The opacity has to be set before the layer begins and takes effect when the layer
             // ends. Over white, red at alpha 127 gives 127 + 128 = 255 in the red channel and 128
             // in the others, hence 0xFFFF8080.
             ZVGContextSetOpacity(c, 0.5f);
             ZVGContextBegin(c, false);
             Fill(c, 1, 0, 0);
             ZVGContextAddRectangle(c, {8, 8, 32, 32});
             ZVGContextFill(c);
             Fill(c, 0, 0, 1);
             ZVGContextAddRectangle(c, {24, 24, 32, 32});
             ZVGContextFill(c);
             ZVGContextEnd(c);
         },
         // Composited once at alpha 127: the blue covers the red inside the layer, and is not mixed with it.
         {{10, 10, 0xFFFF8080, 1}, {30, 30, 0xFF8080FF, 1}, {60, 2, kWhite, 0}}},
        {"layer_drop_shadow", false,
         [](ZVGContextRef c) {
             ZVGLayerEffects t_effects;
             // An effect is described by its flag and its own structure together, so each effect
             // in these scenes sets both.
             t_effects.has_drop_shadow = true;
             t_effects.drop_shadow = {0xFF000000, kZVGBlendModeNormal, 4, 0, 6, 6, false};
             ZVGContextBeginWithEffects(c, {0, 0, 64, 64}, t_effects);
             Fill(c, 1, 0.8f, 0);
             // The shape covers 12 to 43 and its shadow lies 6 further right and down, over 18 to
             // 49. Pixel (47, 47) is therefore in the shadow only. The blur makes its exact value
             // uncertain, so the tolerance of 0x80 merely asks for something darker than middle
             // grey.
             ZVGContextAddRectangle(c, {12, 12, 32, 32});
             ZVGContextFill(c);
             ZVGContextEnd(c);
         },
         {{20, 20, 0xFFFFCC00, 0}, {47, 47, 0xFF000000, 0x80}, {2, 2, kWhite, 0}, {60, 60, kWhite, 0}}},
        {"layer_outer_and_inner_glow", false,
         [](ZVGContextRef c) {
             ZVGLayerEffects t_effects;
             t_effects.has_outer_glow = true;
             t_effects.outer_glow = {0xFF00A0FF, kZVGBlendModeNormal, 6, 0.3f, false};
             t_effects.has_inner_glow = true;
             t_effects.inner_glow = {0xFFFFFFFF, kZVGBlendModeNormal, 5, 0, true};
             ZVGContextBeginWithEffects(c, {0, 0, 64, 64}, t_effects);
             Fill(c, 0.6f, 0, 0);
             // The fixed pixels show only that the middle keeps its dark red within 6 and that the
             // far corner stays white. The colour and reach of both glows are held by the picture
             // alone.
             ZVGContextAddRectangle(c, {16, 16, 32, 32});
             ZVGContextFill(c);
             ZVGContextEnd(c);
         },
         // The inner glow lightens the edge, the middle hardly (the box passes' truncated reciprocals leave a
         // full mask at 249, not 255); far from the shape nothing is drawn.
         {{32, 32, 0xFF990000, 6}, {60, 2, kWhite, 0}}},
        {"layer_inner_shadow_and_overlay", false,
         [](ZVGContextRef c) {
             ZVGLayerEffects t_effects;
             t_effects.has_inner_shadow = true;
             t_effects.inner_shadow = {0xFF000000, kZVGBlendModeNormal, 3, 0, 4, 4, false};
             t_effects.has_color_overlay = true;
             t_effects.color_overlay = {0x800000FF, kZVGBlendModeNormal};
             ZVGContextBeginWithEffects(c, {0, 0, 64, 64}, t_effects);
             Fill(c, 0, 1, 0);
             // Pixel (40, 40) is well inside the circle. Its green is 249 after the shadow, and
             // the overlay leaves 127 / 256 of that, about 124 or 0x7C, while blue becomes 255 *
             // 129 / 256, about 128 or 0x80.
             ZVGContextAddEllipse(c, {32, 32}, {22, 22}, 0);
             ZVGContextFill(c);
             ZVGContextEnd(c);
         },
         // Half blue (overlay alpha 129/256 of the mask) over the green, which the inner shadow has darkened
         // by 6/255 even well inside (the blurred mask stays at 249 there); the shadow darkens the upper-left
         // inside edge, where the shifted shape no longer covers; outside the circle nothing.
         {{40, 40, 0xFF007C80, 1}, {2, 2, kWhite, 0}, {62, 32, kWhite, 0}}},
        {"stipple_fill", false,
         [](ZVGContextRef c) {
             Fill(c, 0, 0, 0);
             ZVGContextSetFillStyle(c, kZVGFillStyleStippled);
             // Pixels whose x + y is odd are painted and the others keep the background. The
             // rectangle starts at an even sum, so these checks cannot tell whether the pattern is
             // counted from the canvas or from the shape.
             ZVGContextAddRectangle(c, {8, 8, 48, 48});
             ZVGContextFill(c);
         },
         {{8, 8, kWhite, 0}, {9, 8, 0xFF000000, 0}, {8, 9, 0xFF000000, 0}, {9, 9, kWhite, 0}, {4, 4, kWhite, 0}}},
        {"nine_part_image", false,
         [](ZVGContextRef c) {
             ZVGImageRef t_image = QuadrantImage();
             // The first rectangle is the stretchable middle in image pixels, which leaves borders
             // 2 wide; the second is the target, x 4 to 59 and y 4 to 43. Pixel (5, 5) is the last
             // one of the red corner, and would still be red if the corners were scaled, so (32,
             // 4) and the other corners are checked as well.
             ZVGContextDrawImageWithCenter(c, t_image, {2, 2, 4, 4}, {4, 4, 56, 40}, 0);
             ZVGImageRelease(t_image);
         },
         // Corners keep 2 x 2 pixels; the centre stretches over the rest.
         {{4, 4, 0xFFFF0000, 0}, {5, 5, 0xFFFF0000, 0}, {59, 4, 0xFF00FF00, 0}, {4, 43, 0xFF0000FF, 0},
          {59, 43, 0xFF000000, 0}, {32, 24, 0xFFFFFF00, 0}, {32, 4, 0xFF808080, 0}, {32, 50, kWhite, 0}}},
        {"pattern_and_alpha_image", false,
         [](ZVGContextRef c) {
             ZVGImageRef t_image = QuadrantImage();
             // The matrix doubles the image, so one tile is 16 pixels wide and (16, 0) starts the
             // next tile in red again.
             ZVGContextSetFillPattern(c, t_image, {2, 0, 0, 2, 0, 0}, 0);
             ZVGContextAddRectangle(c, {0, 0, 64, 32});
             ZVGContextFill(c);
             ZVGImageRelease(t_image);
             // Each mask value is stretched over 8 x 6 pixels of the target. The first, 255,
             // covers x 16 to 23 and paints (20, 36); the second, 0, covers x 24 to 31 and leaves
             // (28, 36) white.
             static uint8_t s_alpha[16] = {255, 0, 255, 0, 0, 255, 0, 255, 255, 0, 255, 0, 0, 255, 0, 255};
             ZVGRaster t_raster = {kZVGRasterFormatAlpha, 4, 4, 4, s_alpha};
             ZVGImageRef t_mask;
             ZVGImageCreateWithRaster(t_raster, t_mask);
             // An alpha image has no colour of its own and takes the current fill, so this must
             // come before the drawing call. It also replaces the pattern set above.
             Fill(c, 0, 0, 1);
             ZVGContextDrawImage(c, t_mask, {16, 36, 32, 24}, 0);
             ZVGImageRelease(t_mask);
         },
         {{0, 0, 0xFFFF0000, 0}, {16, 0, 0xFFFF0000, 0}, {20, 36, 0xFF0000FF, 0}, {28, 36, kWhite, 0}}},
    };
    return s_scenes;
}

std::string ReferencePath(const char *p_name)
{
    // The directory is a macro that the build has to define as a string literal.
    return std::string(QV_GRAPHICS_REFERENCES_DIR) + "/" + p_name + ".png";
}

class SceneTest : public ::testing::TestWithParam<size_t>
{
};

TEST_P(SceneTest, MatchesItsReferenceAndItsFixedPixels)
{
    const Scene &t_scene = Scenes()[GetParam()];
    SCOPED_TRACE(t_scene.name);
    ZVGContextRef t_context = graphics_test::NewContext(kSize, kSize);
    ASSERT_NE(t_context, nullptr);
    ZVGContextSetFillRGBAColor(t_context, 1, 1, 1, 1);
    ZVGContextAddRectangle(t_context, {0, 0, float(kSize), float(kSize)});
    ZVGContextFill(t_context);
    // The background was painted through the same context, so its white would otherwise remain as
    // the fill. Every scene has to start from the default paint.
    ZVGContextSetFillPaint(t_context, kZVGDefaultPaint);
    t_scene.draw(t_context);
    // The scenes ignore what the drawing calls return, so this single question at the end is what
    // reports a context that went bad on the way.
    EXPECT_TRUE(ZVGContextIsValid(t_context));

    for (const PixelCheck &t_check : t_scene.checks)
    {
        uint32_t t_pixel = PixelAt(t_context, t_check.x, t_check.y);
        // Shifts 0, 8, 16 and 24 pick blue, green, red and alpha. A failed check does not stop the
        // test, so the remaining pixels and the picture are still compared.
        for (int i = 0; i < 32; i += 8)
            EXPECT_LE(std::abs(int((t_pixel >> i) & 0xFF) - int((t_check.expected >> i) & 0xFF)),
                      int(t_check.tolerance))
                << "pixel (" << t_check.x << ", " << t_check.y << ") is " << std::hex << t_pixel << ", expected "
                << t_check.expected;
    }

    // The surface only borrows the context's pixels and copies nothing. It must be destroyed
    // before the context is released, as both ways out of this test do.
    cairo_surface_t *t_surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char *>(ZVGContextGetPixelData(t_context)), CAIRO_FORMAT_ARGB32, kSize, kSize,
        int(ZVGContextGetStride(t_context)));
    const char *t_write = std::getenv("QV_WRITE_REFERENCES");
    // Only the exact value 1 writes; unset, empty or 0 all compare. The fixed pixels have been
    // checked by now, but a failure there does not keep the picture from being written.
    if (t_write != nullptr && std::string(t_write) == "1")
    {
        EXPECT_EQ(cairo_surface_write_to_png(t_surface, ReferencePath(t_scene.name).c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(t_surface);
        ZVGContextRelease(t_context);
        return;
    }
    cairo_surface_t *t_reference = cairo_image_surface_create_from_png(ReferencePath(t_scene.name).c_str());
    // On a missing or unreadable file cairo returns a surface in an error state, not a null
    // pointer, so the status has to be asked.
    ASSERT_EQ(cairo_surface_status(t_reference), CAIRO_STATUS_SUCCESS) << "no reference " << t_scene.name;
    // The loop below reads kSize rows and columns from both surfaces without looking at their
    // sizes. A smaller reference would be read past its end, so a wrong size must stop the test
    // here.
    ASSERT_EQ(cairo_image_surface_get_width(t_reference), int(kSize));
    ASSERT_EQ(cairo_image_surface_get_height(t_reference), int(kSize));
    int t_tolerance = t_scene.antialiased ? 2 : 0, t_worst = 0, t_differing = 0;
    for (uint32_t y = 0; y < kSize; y++)
    {
        // Strides are in bytes, so the row offset is added before the cast to pixels. Each surface
        // uses its own stride, as the two need not be equal.
        const uint32_t *t_ours = reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(t_surface) +
                                                                    y * cairo_image_surface_get_stride(t_surface));
        const uint32_t *t_theirs = reinterpret_cast<const uint32_t *>(
            cairo_image_surface_get_data(t_reference) + y * cairo_image_surface_get_stride(t_reference));
        for (uint32_t x = 0; x < kSize; x++)
            for (int i = 0; i < 32; i += 8)
            {
                int t_difference = std::abs(int((t_ours[x] >> i) & 0xFF) - int((t_theirs[x] >> i) & 0xFF));
                t_worst = std::max(t_worst, t_difference);
                // Adds 1 for each channel over the limit, so one pixel can count up to four times.
                t_differing += t_difference > t_tolerance;
            }
    }
    // One message with the worst difference and the count stands for the whole picture; checking
    // inside the loop could print thousands of lines.
    EXPECT_LE(t_worst, t_tolerance) << t_differing << " channels differ by more than " << t_tolerance;
    cairo_surface_destroy(t_reference);
    cairo_surface_destroy(t_surface);
    ZVGContextRelease(t_context);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneTest, ::testing::Range<size_t>(0, Scenes().size()),
                         [](const ::testing::TestParamInfo<size_t> &p_info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them unique within the suite, so scene names must
                             // keep to that.
                             return std::string(Scenes()[p_info.param].name);
                         });
} // namespace

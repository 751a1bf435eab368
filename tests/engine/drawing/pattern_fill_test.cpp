// Fill patterns and the context operations added beside them: patterns from pixels and from an image
// source (the rotated case resampled once per density), patterned fills tiled from their origin, engine
// paths stroked and filled, nine-part images and piecewise text, checked on the pixels they leave.
#include <gtest/gtest.h>

#include <vector>

#include "engine/drawing/graphics_context.h"
#include "engine/drawing/pattern.h"
#include "engine/drawing/recording_context.h"
#include "engine/drawing/text_faces.h"
#include "engine/drawing/text_masks.h"
#include "foundation/string.h"
#include "graphics/platform_text.h"
#include "graphics/platform_text_draw.h"
#include "tests/graphics/graphics_test_support.h"

using graphics_test::NewContext;
using graphics_test::PixelAt;

namespace
{

class TextEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { ASSERT_TRUE(ZVGPlatformTextInitialize()); }
    void TearDown() override { ZVGPlatformTextFinalize(); }
};
::testing::Environment *const kTextEnvironment = ::testing::AddGlobalTestEnvironment(new TextEnvironment);

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF;

struct Canvas
{
    ZVGContextRef gcontext;
    ZVGraphicsContext *context;
    explicit Canvas(uint32_t p_size = 32) : Canvas(p_size, p_size) {}
    Canvas(uint32_t p_width, uint32_t p_height)
    {
        gcontext = NewContext(p_width, p_height);
        context = new ZVGraphicsContext(gcontext);
    }
    ~Canvas()
    {
        delete context;
        ZVGContextRelease(gcontext);
    }
    uint32_t At(uint32_t x, uint32_t y) const { return PixelAt(gcontext, x, y); }
};

// A 2x2 checker: red at (0, 0) and (1, 1), blue elsewhere.
ZVGRaster Checker(uint32_t (&r_pixels)[4])
{
    r_pixels[0] = kRed;
    r_pixels[1] = kBlue;
    r_pixels[2] = kBlue;
    r_pixels[3] = kRed;
    return {kZVGRasterFormatPremultipliedARGB, 2, 2, 8, r_pixels};
}

// An image source that counts its locks and can answer at a chosen density.
class CountingSource : public ZVPatternImageSource
{
  public:
    explicit CountingSource(ZVGImageRef p_image) : image(ZVGImageRetain(p_image)) {}
    ~CountingSource() override { ZVGImageRelease(image); }
    bool LockFrame(float p_scale, ZVGImageRef &r_image, float &r_density_x, float &r_density_y) override
    {
        locks++;
        last_scale = p_scale;
        r_image = ZVGImageRetain(image);
        r_density_x = r_density_y = density;
        return true;
    }
    void UnlockFrame() override { unlocks++; }
    bool GetGeometry(uint32_t &r_width, uint32_t &r_height) override
    {
        r_width = uint32_t(ZVGImageGetWidth(image));
        r_height = uint32_t(ZVGImageGetHeight(image));
        return true;
    }
    ZVGImageRef image;
    int locks = 0, unlocks = 0;
    float density = 1, last_scale = 0;
};

} // namespace

TEST(PatternTest, APatternFromPixelsLocksItsOwnImageWhateverTheContext)
{
    uint32_t t_pixels[4];
    ZVGRaster t_raster = Checker(t_pixels);
    t_raster.format = kZVGRasterFormatXRGB;
    ZVPattern *t_pattern = nullptr;
    ASSERT_TRUE(ZVPatternCreateWithRaster(t_raster, 2, 0, t_pattern));
    ZVGImageRef t_image = nullptr;
    ZVGAffineTransform t_transform;
    ASSERT_TRUE(ZVPatternLockImage(t_pattern, ZVGAffineTransformMakeScale(3, 3), t_image, t_transform));
    EXPECT_EQ(t_image, t_pattern->image);
    EXPECT_EQ(t_transform.a, 2);
    EXPECT_EQ(t_transform.d, 2);
    ZVPatternUnlockImage(t_pattern, t_image);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(ZVPatternGetImageSize(t_pattern, w, h));
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 4u);
    EXPECT_TRUE(ZVPatternIsOpaque(t_pattern));
    // Held by a second owner, it outlives the first release.
    ZVPatternRetain(t_pattern);
    ZVPatternRelease(t_pattern);
    EXPECT_EQ(t_pattern->references, 1);
    ZVPatternRelease(t_pattern);

    ZVGAffineTransform t_none = ZVPatternGetTransform(nullptr);
    EXPECT_EQ(t_none.a, 1);
    EXPECT_EQ(t_none.d, 1);
    EXPECT_EQ(t_none.b, 0);
    EXPECT_FALSE(ZVPatternLockImage(nullptr, ZVGAffineTransformMakeIdentity(), t_image, t_transform));
}

TEST(PatternTest, ARotatedPatternIsResampledOncePerDensity)
{
    uint32_t t_pixels[4];
    ZVGImageRef t_image = nullptr;
    ASSERT_TRUE(ZVGImageCreateWithRaster(Checker(t_pixels), t_image));
    CountingSource *t_source = new CountingSource(t_image);
    ZVPattern *t_pattern = nullptr;
    ASSERT_TRUE(ZVPatternCreateWithImageRep(t_source, ZVGAffineTransformMakeRotation(45), 0, t_pattern));
    t_source->Release();
    EXPECT_FALSE(ZVPatternIsOpaque(t_pattern));

    ZVGImageRef t_first = nullptr, t_second = nullptr, t_third = nullptr;
    ZVGAffineTransform t_transform;
    ASSERT_TRUE(ZVPatternLockImage(t_pattern, ZVGAffineTransformMakeIdentity(), t_first, t_transform));
    // The scale asked of the source is the rotated pattern's reach: |cos| + |sin| of 45 degrees.
    EXPECT_NEAR(t_source->last_scale, 1.4142f, 1e-3);
    EXPECT_NE(t_first, t_image);
    // The resampled image holds the turned checker: wider than the original.
    EXPECT_GT(ZVGImageGetWidth(t_first), 2);
    ASSERT_TRUE(ZVPatternLockImage(t_pattern, ZVGAffineTransformMakeIdentity(), t_second, t_transform));
    EXPECT_EQ(t_second, t_first);
    t_source->density = 2;
    ASSERT_TRUE(ZVPatternLockImage(t_pattern, ZVGAffineTransformMakeScale(2, 2), t_third, t_transform));
    EXPECT_NE(t_third, t_first);
    EXPECT_FLOAT_EQ(t_transform.a, 0.5f);
    EXPECT_EQ(t_source->locks, 3);
    EXPECT_EQ(t_source->unlocks, 3);
    ZVPatternUnlockImage(t_pattern, t_first);
    ZVPatternUnlockImage(t_pattern, t_second);
    ZVPatternUnlockImage(t_pattern, t_third);
    ZVPatternRelease(t_pattern);
    ZVGImageRelease(t_image);
}

TEST(PatternTest, APatternedFillTilesFromItsOrigin)
{
    uint32_t t_pixels[4];
    ZVPattern *t_pattern = nullptr;
    ASSERT_TRUE(ZVPatternCreateWithRaster(Checker(t_pixels), 1, 0, t_pattern));
    Canvas c;
    c.context->SetFillStyle(kZVFillTiled, t_pattern, 5, 4);
    int16_t t_style, x, y;
    ZVPattern *t_held = nullptr;
    c.context->GetFillStyle(t_style, t_held, x, y);
    EXPECT_EQ(t_style, kZVFillTiled);
    EXPECT_EQ(t_held, t_pattern);
    EXPECT_EQ(t_pattern->references, 2);
    c.context->FillRect({4, 4, 8, 8}, false);
    // Red where the tile's (0, 0) falls: (5, 4), (7, 4), (6, 5) ...; blue beside them.
    EXPECT_EQ(c.At(5, 4), kRed);
    EXPECT_EQ(c.At(6, 4), kBlue);
    EXPECT_EQ(c.At(6, 5), kRed);
    EXPECT_EQ(c.At(4, 4), kBlue);
    EXPECT_EQ(c.At(11, 10), kRed);
    EXPECT_EQ(c.At(11, 11), kBlue);
    EXPECT_EQ(c.At(12, 12), 0u);
    // A plain style lets the pattern go.
    c.context->SetFillStyle(kZVFillSolid, nullptr, 0, 0);
    EXPECT_EQ(t_pattern->references, 1);
    ZVPatternRelease(t_pattern);
}

TEST(ContextPathTest, PathsAreStrokedAndFilledWithTheirRule)
{
    // Two squares, one inside the other, in 24.8 units: (4, 4)-(28, 28) and (12, 12)-(20, 20).
    auto V = [](int32_t v) { return v * 256; };
    const uint8_t t_commands[] = {1, 2, 2, 2, 5, 1, 2, 2, 2, 5, 0};
    const int32_t t_points[] = {V(4),  V(4),  V(28), V(4),  V(28), V(28), V(4),  V(28),
                                V(12), V(12), V(20), V(12), V(20), V(20), V(12), V(20)};
    ZVContextPath t_path{t_commands, 11, t_points, 8};
    Canvas t_nonzero, t_even_odd, t_stroked;
    for (Canvas *c : {&t_nonzero, &t_even_odd, &t_stroked})
        c->context->SetForeground({0, 0xFFFF, 0});
    t_nonzero.context->FillPath(t_path, false);
    t_even_odd.context->FillPath(t_path, true);
    EXPECT_EQ(t_nonzero.At(16, 16), kGreen);
    EXPECT_EQ(t_even_odd.At(16, 16), 0u);
    EXPECT_EQ(t_even_odd.At(6, 6), kGreen);
    // The rule does not outlive the fill.
    t_even_odd.context->FillPath(t_path, false);
    EXPECT_EQ(t_even_odd.At(16, 16), kGreen);
    t_stroked.context->SetLineAttributes(2, 0, 1, 1);
    t_stroked.context->DrawPath(t_path);
    EXPECT_EQ(t_stroked.At(4, 16), kGreen);
    EXPECT_EQ(t_stroked.At(8, 16), 0u);

    // Commands that run past the points draw nothing.
    const uint8_t t_long[] = {1, 3, 0};
    Canvas t_short;
    t_short.context->FillPath({t_long, 3, t_points, 2}, false);
    for (uint32_t y = 0; y < 32; y++)
        for (uint32_t x = 0; x < 32; x++)
            ASSERT_EQ(t_short.At(x, y), 0u);
    ZVGPathRef t_made = nullptr;
    EXPECT_FALSE(ZVContextPathToLibraryPath({t_long, 3, t_points, 2}, t_made));

    ZVRecordingContext t_recorder({0, 0, 16, 16});
    t_recorder.FillPath(t_path, true);
    EXPECT_EQ(t_recorder.GetCalls().back(), "FillPath MLLLZMLLLZ evenodd");
    EXPECT_EQ(t_recorder.GetOutsideClip().size(), 1u);
}

TEST(ContextImageTest, NinePartImagesKeepTheirCornersAndStretchTheRest)
{
    // A 3x3 image: red corners, blue edges, a white centre.
    uint32_t t_pixels[9] = {kRed, kBlue, kRed, kBlue, kWhite, kBlue, kRed, kBlue, kRed};
    ZVGImageRef t_image = nullptr;
    ASSERT_TRUE(ZVGImageCreateWithRaster({kZVGRasterFormatPremultipliedARGB, 3, 3, 12, t_pixels}, t_image));
    ZVImageDescriptor t_descriptor;
    t_descriptor.image = t_image;
    t_descriptor.flags = kZVImageDescriptorHasCentre | kZVImageDescriptorHasTransform;
    t_descriptor.centre = {1, 1, 1, 1};
    t_descriptor.transform = {4, 0, 0, 4, 0, 0};
    Canvas c;
    c.context->DrawImage(t_descriptor, 0, 0, 12, 12, 10, 10);
    // 12x12 at (10, 10): corners one pixel, edges one pixel deep, the centre 10x10.
    EXPECT_EQ(c.At(10, 10), kRed);
    EXPECT_EQ(c.At(21, 21), kRed);
    EXPECT_EQ(c.At(11, 10), kBlue);
    EXPECT_EQ(c.At(20, 10), kBlue);
    EXPECT_EQ(c.At(10, 15), kBlue);
    EXPECT_EQ(c.At(11, 11), kWhite);
    EXPECT_EQ(c.At(20, 20), kWhite);
    EXPECT_EQ(c.At(22, 22), 0u);

    // A centre reaching past the image: the parts that still have a size are drawn, no others.
    t_descriptor.centre = {1, 1, 5, 5};
    Canvas t_past;
    t_past.context->DrawImage(t_descriptor, 0, 0, 12, 12, 10, 10);
    EXPECT_EQ(t_past.At(10, 10), kRed);
    EXPECT_EQ(t_past.At(12, 12), kWhite);
    EXPECT_EQ(t_past.At(22, 22), 0u);
    t_descriptor.centre = {1, 1, 1, 1};

    // A turned descriptor is drawn whole through its transform, not in parts.
    t_descriptor.transform = {0, 1, -1, 0, 0, 0};
    Canvas t_turned;
    t_turned.context->DrawImage(t_descriptor, 0, 0, 3, 3, 10, 10);
    // Turned a quarter about the destination: the centre pixel lands left of it.
    EXPECT_EQ(t_turned.At(8, 11), kWhite);
    EXPECT_EQ(t_turned.At(11, 11), 0u);
    ZVGImageRelease(t_image);
}

namespace
{

struct BreakCounter
{
    static inline int calls = 0;
    // Pieces of at most two units.
    static void Break(const unichar_t *, uint32_t p_start, uint32_t p_length, bool, ZVContextPieceCallback p_callback,
                      void *p_context)
    {
        calls++;
        for (uint32_t i = 0; i < p_length; i += 2)
            p_callback(p_context, p_start + i, std::min(2u, p_length - i));
    }
};

uint32_t InkedColumns(const Canvas &c, uint32_t p_width, uint32_t &r_left, uint32_t &r_right)
{
    uint32_t t_count = 0;
    r_left = p_width;
    r_right = 0;
    for (uint32_t x = 0; x < p_width; x++)
        for (uint32_t y = 0; y < p_width; y++)
            if (c.At(x, y) != 0)
            {
                t_count++;
                r_left = std::min(r_left, x);
                r_right = std::max(r_right, x);
                break;
            }
    return t_count;
}

} // namespace

TEST(ContextTextTest, ARangeDrawsItsOwnUnitsAndPiecesLineUp)
{
    ZVStringRef t_text = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("HHHHHH", t_text));
    ZVContextFont t_font;
    t_font.size = 16;
    t_font.break_text = BreakCounter::Break;
    Canvas t_whole(128), t_pieces(128), t_part(128);
    t_whole.context->DrawText(4, 40, t_text, t_font, false, false);
    t_pieces.context->DrawTextRange(4, 40, t_text, 0, 6, t_font, false, true, false);
    t_part.context->DrawTextRange(4, 40, t_text, 4, 2, t_font, false, false, false);
    EXPECT_EQ(BreakCounter::calls, 1);
    uint32_t l1, r1, l2, r2, l3, r3;
    uint32_t t_whole_columns = InkedColumns(t_whole, 128, l1, r1);
    InkedColumns(t_pieces, 128, l2, r2);
    uint32_t t_part_columns = InkedColumns(t_part, 128, l3, r3);
    // Three pieces of two letters each end where the whole string ends, to a pixel.
    EXPECT_EQ(l1, l2);
    EXPECT_NEAR(double(r1), double(r2), 1.0);
    // The last two letters alone, from the start point: a third of the columns.
    EXPECT_EQ(l3, l1);
    EXPECT_NEAR(double(t_part_columns), t_whole_columns / 3.0, 2.0);
    // A range past the end is cut to the text: nothing for a start beyond it.
    Canvas t_beyond(128);
    t_beyond.context->DrawTextRange(4, 40, t_text, 9, 3, t_font, false, false, false);
    uint32_t l4, r4;
    EXPECT_EQ(InkedColumns(t_beyond, 128, l4, r4), 0u);
    ZVValueRelease(t_text);
}

// A character the requested face lacks is drawn in a face that has it, as that face alone would draw it;
// the characters around it stay in the requested face.
TEST(ContextTextTest, CharactersTheFaceLacksAreDrawnInAFallbackFace)
{
    ZVStringRef t_mixed = nullptr, t_han = nullptr, t_family = nullptr, t_fallback = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("DejaVu Sans", t_family));
    const unichar_t t_chars[] = {u'\u4E2D'};
    ASSERT_TRUE(ZVStringCreateWithChars(t_chars, 1, t_han));
    ASSERT_TRUE(ZVGFontFindFamilyForChar(0x4E2D, t_fallback)) << "no face here has U+4E2D";
    ZVContextFont t_font;
    t_font.family = t_family;
    t_font.size = 20;
    ZVContextFont t_other = t_font;
    t_other.family = t_fallback;
    Canvas t_requested(64), t_direct(64);
    t_requested.context->DrawText(10, 40, t_han, t_font, false, false);
    t_direct.context->DrawText(10, 40, t_han, t_other, false, false);
    uint32_t t_inked = 0, t_differ = 0;
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++)
        {
            t_inked += t_direct.At(x, y) != 0;
            t_differ += t_direct.At(x, y) != t_requested.At(x, y);
        }
    EXPECT_GT(t_inked, 40u);
    EXPECT_EQ(t_differ, 0u);

    // "A" + the character + "A": the first letter is the requested face's, the last follows the fallback run.
    const unichar_t t_mixed_chars[] = {u'A', u'\u4E2D', u'A'};
    ASSERT_TRUE(ZVStringCreateWithChars(t_mixed_chars, 3, t_mixed));
    std::vector<ZVContextFaceRun> t_runs;
    ZVGPlatformFontRequest t_request;
    t_request.family = t_family;
    ZVContextSplitTextByFace(t_request, t_mixed_chars, 3, t_runs);
    ASSERT_EQ(t_runs.size(), 3u);
    EXPECT_EQ(t_runs[0].family, nullptr);
    EXPECT_NE(t_runs[1].family, nullptr);
    EXPECT_EQ(t_runs[2].family, nullptr);
    EXPECT_EQ(t_runs[2].start, 2u);
    Canvas t_line(128);
    t_line.context->DrawText(4, 40, t_mixed, t_font, false, false);
    uint32_t l, r;
    InkedColumns(t_line, 128, l, r);
    EXPECT_GT(r, 40u);
    for (ZVStringRef t : {t_mixed, t_han, t_family, t_fallback})
        ZVValueRelease(t);
}

// Text on whole pixels is drawn from its kept mask once its opacity is known to be full and the text was
// drawn before: its first, second and third drawings (filled or put together from glyph ink, then from the mask
// made, then from the mask kept) are each the very bytes of its outlines filled directly under the same
// clip, the mask made once. So it is whether the clip holds the text or cuts it at its top, bottom, left or
// right, through nested clips or at the canvas's edge, on a clear or a coloured ground, and in inks that
// work outside the shape or round otherwise.
TEST(ContextTextTest, KeptTextMasksGiveThePixelsOfTheOutlines)
{
    constexpr uint32_t kWidth = 160, kHeight = 48;
    constexpr int16_t kX = 6;
    const ZVColor kLinkBlue = {0, 0, 0xEFBE}, kPlum = {0xB3B3, 0x1919, 0x4949}, kWhite = {0xFFFF, 0xFFFF, 0xFFFF},
                  kOlive = {0xC8C8, 0xE1E1, 0x5A5A};
    struct Case
    {
        const char *name;
        int16_t y;
        std::vector<ZVRectangle> clips;
        ZVColor color;
        const ZVColor *ground;
        uint8_t ink;
        bool smooth;
    };
    const Case kCases[] = {
        {"held by the clip", 30, {{0, 0, kWidth, kHeight}}, {0xFFFF, 0, 0}, nullptr, kZVInkSrcCopy, true},
        {"held, aliased", 30, {}, {0xFFFF, 0, 0}, nullptr, kZVInkSrcCopy, false},
        {"descenders cut at the bottom", 30, {{0, 0, kWidth, 31}}, kLinkBlue, &kWhite, kZVInkSrcCopy, true},
        {"cut through its letters at the bottom", 30, {{0, 0, kWidth, 27}}, kPlum, &kOlive, kZVInkSrcCopy, true},
        {"cut at the top", 30, {{0, 24, kWidth, 24}}, kPlum, nullptr, kZVInkSrcCopy, true},
        {"cut at the left", 30, {{kX + 3, 0, kWidth, kHeight}}, kPlum, &kOlive, kZVInkSrcCopy, true},
        {"cut at the right", 30, {{0, 0, kX + 40, kHeight}}, kPlum, &kOlive, kZVInkSrcCopy, true},
        {"cut by nested clips at the bottom and left", 30, {{0, 0, kWidth, 32}, {kX + 2, 10, kWidth, kHeight}}, kPlum,
         &kOlive, kZVInkSrcCopy, true},
        {"cut by nested clips at the top and bottom", 30, {{0, 25, kWidth, kHeight}, {0, 0, kWidth, 31}}, kLinkBlue,
         &kWhite, kZVInkSrcCopy, true},
        {"cut by the canvas's bottom edge", 46, {}, kPlum, nullptr, kZVInkSrcCopy, true},
        {"in an ink that works outside the shape", 30, {}, kPlum, &kOlive, 31, true},
        {"in the additive ink", 30, {}, kPlum, nullptr, 38, true},
        {"in the additive ink, cut at the bottom", 30, {{0, 0, kWidth, 31}}, kPlum, nullptr, 38, true},
    };
    ZVStringRef t_text = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("Masked label gj", t_text));
    ZVContextFont t_font;
    t_font.size = 14;
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.name);
        ZVTextMaskCacheClear();
        Canvas t_drawings[3] = {{kWidth, kHeight}, {kWidth, kHeight}, {kWidth, kHeight}};
        Canvas t_direct(kWidth, kHeight);
        auto Prepare = [&](Canvas &c) {
            if (t_case.ground != nullptr)
            {
                c.context->SetForeground(*t_case.ground);
                c.context->FillRect({0, 0, kWidth, kHeight}, false);
            }
            c.context->SetForeground(t_case.color);
            c.context->SetFunction(t_case.ink);
            for (const ZVRectangle &t_clip : t_case.clips)
                c.context->ClipToRect(t_clip);
        };
        // The direct canvas never says its opacity, so it fills the outlines.
        ZVGContextSetShouldAntialias(t_direct.gcontext, t_case.smooth);
        Prepare(t_direct);
        t_direct.context->DrawText(kX, t_case.y, t_text, t_font, false, false);
        uint64_t t_made = ZVTextMaskMadeCount();
        for (Canvas &c : t_drawings)
        {
            c.context->SetQuality(t_case.smooth ? 1 : 0);
            c.context->SetOpacity(255);
            Prepare(c);
            c.context->DrawText(kX, t_case.y, t_text, t_font, false, false);
        }
        // A mask serves only the plain ink.
        EXPECT_EQ(ZVTextMaskMadeCount(), t_made + (t_case.ink == kZVInkSrcCopy ? 1 : 0));
        EXPECT_EQ(ZVTextMaskCacheCount(), t_case.ink == kZVInkSrcCopy ? 1u : 0u);
        uint32_t t_inked = 0, t_differ[3] = {};
        uint32_t t_ground = t_direct.At(0, 0);
        for (uint32_t y = 0; y < kHeight; y++)
            for (uint32_t x = 0; x < kWidth; x++)
            {
                uint32_t t_filled = t_direct.At(x, y);
                t_inked += t_filled != t_ground;
                for (int i = 0; i < 3; i++)
                    t_differ[i] += t_drawings[i].At(x, y) != t_filled;
            }
        EXPECT_GT(t_inked, 100u);
        EXPECT_EQ(t_differ[0], 0u) << "first drawing";
        EXPECT_EQ(t_differ[1], 0u) << "second drawing";
        EXPECT_EQ(t_differ[2], 0u) << "third drawing";
    }
    // Off whole pixels the outlines are filled, and no mask is made.
    ZVTextMaskCacheClear();
    uint64_t t_made = ZVTextMaskMadeCount();
    Canvas t_between(128);
    t_between.context->SetQuality(1);
    t_between.context->SetOpacity(255);
    for (int i = 0; i < 2; i++)
        t_between.context->DrawText(5.5f, 40, t_text, t_font, false, false);
    EXPECT_EQ(ZVTextMaskMadeCount(), t_made);
    // Below full opacity, or after a layer that changed the opacity inside it, no mask either.
    t_between.context->SetOpacity(128);
    for (int i = 0; i < 2; i++)
        t_between.context->DrawText(5, 60, t_text, t_font, false, false);
    EXPECT_EQ(ZVTextMaskMadeCount(), t_made);
    t_between.context->SetOpacity(255);
    t_between.context->Begin(false);
    t_between.context->SetOpacity(128);
    t_between.context->End();
    for (int i = 0; i < 2; i++)
        t_between.context->DrawText(5, 80, t_text, t_font, false, false);
    EXPECT_EQ(ZVTextMaskMadeCount(), t_made);
    ZVValueRelease(t_text);
}

// A label drawn for the first time on whole pixels in an opaque colour is put together from its glyphs' ink
// and kept: the very bytes of its outlines filled, at its first drawing and at its second, from the kept
// mask (landed with the fill's rounding, not an image's).
TEST(ContextTextTest, AFirstDrawingFromGlyphInkGivesTheBytesOfTheOutlines)
{
    ZVStringRef t_text = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("Button 12", t_text));
    ZVContextFont t_font;
    t_font.size = 14;
    ZVTextMaskCacheClear();
    Canvas t_composed(128), t_filled(128);
    t_composed.context->SetQuality(1);
    t_composed.context->SetOpacity(255);
    // A colour whose blend rounds differently for an image than for a fill at some coverages.
    for (Canvas *c : {&t_composed, &t_filled})
        c->context->SetForeground({0x1999, 0x3333, 0xB333});
    uint64_t t_made = ZVTextMaskMadeCount(), t_inks = ZVGPlatformTextGlyphInkMadeCount();
    t_composed.context->DrawText(5, 30, t_text, t_font, false, false);
    EXPECT_EQ(ZVTextMaskMadeCount(), t_made + 1);
    EXPECT_GE(ZVGPlatformTextGlyphInkMadeCount(), t_inks + 7);
    t_composed.context->DrawText(5, 60, t_text, t_font, false, false);
    EXPECT_EQ(ZVTextMaskMadeCount(), t_made + 1);
    // The other canvas fills the outlines at both places.
    unichar_t *t_chars = nullptr;
    uint32_t t_count = 0;
    ASSERT_TRUE(ZVStringConvertToUnicode(t_text, t_chars, t_count));
    ZVGPlatformFontRequest t_request;
    t_request.size = 14;
    for (float y : {30.0f, 60.0f})
        EXPECT_TRUE(ZVGContextDrawPlatformText(t_filled.gcontext, t_request, t_chars, t_count, 5, y, false));
    ZVMemoryDeallocate(t_chars);
    uint32_t t_inked = 0, t_differ_first = 0, t_differ_second = 0;
    for (uint32_t y = 0; y < 128; y++)
        for (uint32_t x = 0; x < 128; x++)
        {
            t_inked += t_filled.At(x, y) != 0;
            (y < 45 ? t_differ_first : t_differ_second) += t_composed.At(x, y) != t_filled.At(x, y);
        }
    EXPECT_GT(t_inked, 300u);
    EXPECT_EQ(t_differ_first, 0u);
    EXPECT_EQ(t_differ_second, 0u);
    ZVValueRelease(t_text);
}

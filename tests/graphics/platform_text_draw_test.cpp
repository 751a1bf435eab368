// Text put together from its glyphs' kept ink against the same text's outlines filled, byte for byte, over
// many faces, sizes, texts and places within a pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "graphics/image.h"
#include "graphics/platform_text_draw.h"
#include "tests/graphics/graphics_test_support.h"

namespace
{

constexpr uint32_t kWidth = 640, kHeight = 64;

struct Face
{
    const char *family;
    uint32_t weight;
    bool italic;
};

// A canvas of the test's size painted in the background colour (none: clear).
ZVGContextRef Canvas(bool p_opaque)
{
    ZVGContextRef t_context = graphics_test::NewContext(kWidth, kHeight);
    if (t_context != nullptr && p_opaque)
    {
        ZVGContextSetFillRGBAColor(t_context, 0.93f, 0.9f, 0.6f, 1);
        ZVGContextBeginPath(t_context);
        ZVGContextAddRectangle(t_context, {0, 0, float(kWidth), float(kHeight)});
        ZVGContextFill(t_context);
    }
    return t_context;
}

bool SamePixels(ZVGContextRef p_a, ZVGContextRef p_b)
{
    for (uint32_t y = 0; y < kHeight; y++)
        if (std::memcmp(static_cast<const uint8_t *>(ZVGContextGetPixelData(p_a)) + size_t(y) * ZVGContextGetStride(p_a),
                        static_cast<const uint8_t *>(ZVGContextGetPixelData(p_b)) + size_t(y) * ZVGContextGetStride(p_b),
                        4 * kWidth) != 0)
            return false;
    return true;
}

struct Outcome
{
    bool composed = false, same = true;
};

// The text at whole pixel (x, y): its outlines filled on one canvas, its composed ink landed on another.
Outcome DrawBothWays(const ZVGPlatformFontRequest &p_request, const std::u16string &p_text, bool p_right_to_left,
                     float p_x, float p_y, bool p_opaque)
{
    Outcome t_outcome;
    ZVGTextInk t_ink;
    t_outcome.composed = ZVGPlatformTextComposeInk(p_request, p_text.data(), uint32_t(p_text.size()),
                                                   p_right_to_left, t_ink);
    // A label past the canvas is cut by it, and filled: not a case here.
    if (t_outcome.composed && t_ink.width > 0 &&
        (p_x + float(t_ink.left) < 0 || p_y + float(t_ink.top) < 0 ||
         p_x + float(t_ink.left) + float(t_ink.width) > float(kWidth) ||
         p_y + float(t_ink.top) + float(t_ink.height) > float(kHeight)))
        t_outcome.composed = false;
    if (!t_outcome.composed)
        return t_outcome;
    ZVGContextRef t_filled = Canvas(p_opaque), t_landed = Canvas(p_opaque);
    for (ZVGContextRef c : {t_filled, t_landed})
        ZVGContextSetFillRGBAColor(c, 0.1f, 0.2f, 0.7f, 1);
    EXPECT_TRUE(ZVGContextDrawPlatformText(t_filled, p_request, p_text.data(), uint32_t(p_text.size()), p_x, p_y,
                                           p_right_to_left));
    if (t_ink.width > 0)
    {
        ZVGImageRef t_image = nullptr;
        ZVGRaster t_raster = {kZVGRasterFormatAlpha, t_ink.width, t_ink.height, t_ink.stride, t_ink.alpha.data()};
        EXPECT_TRUE(ZVGImageCreateWithRaster(t_raster, t_image));
        EXPECT_TRUE(ZVGContextFillCoverage(t_landed, t_image, p_x + t_ink.left, p_y + t_ink.top));
        ZVGImageRelease(t_image);
    }
    t_outcome.same = SamePixels(t_filled, t_landed);
    ZVGContextRelease(t_filled);
    ZVGContextRelease(t_landed);
    return t_outcome;
}

ZVGPlatformFontRequest Request(const Face &p_face, float p_size, ZVStringRef &r_family)
{
    EXPECT_TRUE(ZVStringCreateWithCString(p_face.family, r_family));
    ZVGPlatformFontRequest t_request;
    t_request.family = r_family;
    t_request.size = p_size;
    t_request.weight = p_face.weight;
    t_request.italic = p_face.italic;
    return t_request;
}

// A label's ink composed in DejaVu Sans at 14, its rows as an alpha raster and as an image made of them.
struct LabelCoverage
{
    ZVStringRef family = nullptr;
    ZVGTextInk ink;
    ZVGRaster raster = {};
    ZVGImageRef image = nullptr;
    ~LabelCoverage()
    {
        ZVGImageRelease(image);
        ZVValueRelease(family);
    }
};

bool ComposeLabelCoverage(const std::u16string &p_label, LabelCoverage &r_coverage)
{
    ZVGPlatformFontRequest t_request = Request({"DejaVu Sans", 5, false}, 14, r_coverage.family);
    ZVGTextInk &t_ink = r_coverage.ink;
    if (!ZVGPlatformTextComposeInk(t_request, p_label.data(), uint32_t(p_label.size()), false, t_ink) ||
        t_ink.width == 0)
        return false;
    r_coverage.raster = {kZVGRasterFormatAlpha, t_ink.width, t_ink.height, t_ink.stride, t_ink.alpha.data()};
    return ZVGImageCreateWithRaster(r_coverage.raster, r_coverage.image);
}

// The canvas's pixels that differ from its top left one.
uint32_t InkedPixels(ZVGContextRef p_context)
{
    uint32_t t_inked = 0;
    for (uint32_t t_y = 0; t_y < kHeight; t_y++)
        for (uint32_t t_x = 0; t_x < kWidth; t_x++)
            t_inked += graphics_test::PixelAt(p_context, t_x, t_y) != graphics_test::PixelAt(p_context, 0, 0);
    return t_inked;
}

} // namespace

// Every label that is put together gives exactly the pixels of its filled outlines, on a clear and on an
// opaque ground; most labels of the common faces are put together (the rest are filled).
TEST(PlatformTextDrawTest, ComposedInkGivesTheBytesOfTheFilledOutlines)
{
    const Face kFaces[] = {{"DejaVu Sans", 5, false}, {"DejaVu Sans", 7, false}, {"DejaVu Sans", 5, true},
                           {"DejaVu Serif", 5, false}, {"DejaVu Sans Mono", 5, false}, {"Nimbus Sans", 5, false},
                           {"Nimbus Roman", 5, false}, {"Nimbus Roman", 7, true}, {"URW Bookman", 5, false},
                           {"P052", 5, false}, {"C059", 5, false}, {"Z003", 5, false}, {"URW Gothic", 5, false}};
    const float kSizes[] = {9, 10, 11, 12, 13, 14, 15, 16, 18, 20, 24, 9.5f, 13.25f};
    struct Text
    {
        std::u16string units;
        bool right_to_left;
    };
    const Text kTexts[] = {{u"Button 12", false},
                           {u"The quick brown fox jumps over the lazy dog.", false},
                           {u"AVATAR WAVE Toy Yo LT", false},
                           {u"fi fl ffi office", false},
                           {u"1234567890 %$#@&*", false},
                           {u"mmm nnn iii lll", false},
                           {u"Hello, World! (x-y)", false},
                           {u"\u00C0\u00E9\u00EE\u00F5\u00FC\u00E7 \u00F1", false},
                           {u"e\u0301a\u0308", false},
                           {u"\u05E9\u05DC\u05D5\u05DD", true},
                           {u"OK Cancel Help", false},
                           {u"Wy.Ta,Vo;", false}};
    uint32_t t_cases = 0, t_composed = 0, t_wrong = 0;
    std::string t_first_wrong;
    for (const Face &t_face : kFaces)
        for (float t_size : kSizes)
        {
            ZVStringRef t_family = nullptr;
            ZVGPlatformFontRequest t_request = Request(t_face, t_size, t_family);
            for (const Text &t_text : kTexts)
            {
                // The start's place varies with the case; the glyphs' places within pixels vary with the text.
                float x = t_text.right_to_left ? 600 - float(t_cases % 7) : 3 + float(t_cases % 7);
                Outcome t_outcome = DrawBothWays(t_request, t_text.units, t_text.right_to_left, x, 40 - float(t_cases % 3),
                                                 t_cases % 2 == 0);
                t_cases += 1;
                t_composed += t_outcome.composed;
                if (!t_outcome.same && t_wrong++ == 0)
                    t_first_wrong = std::string(t_face.family) + " " + std::to_string(t_size) + " text " +
                                    std::to_string(&t_text - kTexts);
            }
            ZVValueRelease(t_family);
        }
    EXPECT_EQ(t_wrong, 0u) << "first: " << t_first_wrong;
    EXPECT_GT(t_composed, t_cases / 3) << t_composed << " of " << t_cases;
}

// A text just measured whole is drawn with its measure's glyphs in place of shaping it again: its ink and
// its filled outlines are those it has drawn with nothing measured.
TEST(PlatformTextDrawTest, ATextMeasuredWholeDrawsAsItDoesUnmeasured)
{
    const Face kFaces[] = {{"DejaVu Sans", 5, false}, {"DejaVu Serif", 7, false}, {"Nimbus Sans", 5, false},
                           {"Nimbus Roman", 5, true}, {"URW Gothic", 5, false}};
    const float kSizes[] = {9, 12, 14, 13.25f};
    const std::u16string kTexts[] = {u"Button 12", u"AVATAR Toy", u"fi office", u"Wy.Ta,Vo;", u"OK"};
    uint32_t t_cases = 0;
    for (const Face &t_face : kFaces)
        for (float t_size : kSizes)
        {
            ZVStringRef t_family = nullptr;
            ZVGPlatformFontRequest t_request = Request(t_face, t_size, t_family);
            ZVGPlatformFontRef t_font = nullptr;
            ASSERT_TRUE(ZVGPlatformFontCreate(t_request, t_font));
            for (const std::u16string &t_text : kTexts)
            {
                ZVGTextInk t_ink[2];
                ZVGContextRef t_filled[2];
                for (int t_measured = 0; t_measured < 2; t_measured++)
                {
                    ZVGTextMeasureCacheClear();
                    ZVGPlatformTextDropGlyphInk();
                    if (t_measured != 0)
                    {
                        const uint32_t t_whole[2] = {0, uint32_t(t_text.size())};
                        ZVGPlatformTextMeasurePieces(t_font, t_text.data(), uint32_t(t_text.size()), t_whole, 1,
                                                     nullptr);
                    }
                    ZVGPlatformTextComposeInk(t_request, t_text.data(), uint32_t(t_text.size()), false,
                                              t_ink[t_measured]);
                    t_filled[t_measured] = Canvas(false);
                    ZVGContextSetFillRGBAColor(t_filled[t_measured], 0, 0, 0, 1);
                    EXPECT_TRUE(ZVGContextDrawPlatformText(t_filled[t_measured], t_request, t_text.data(),
                                                           uint32_t(t_text.size()), 5.0f + float(t_cases % 5), 40,
                                                           false));
                }
                std::string t_case = std::string(t_face.family) + " " + std::to_string(t_size) + " text " +
                                     std::to_string(&t_text - kTexts);
                EXPECT_EQ(t_ink[1].alpha, t_ink[0].alpha) << t_case;
                EXPECT_EQ(t_ink[1].left, t_ink[0].left) << t_case;
                EXPECT_EQ(t_ink[1].width, t_ink[0].width) << t_case;
                EXPECT_TRUE(SamePixels(t_filled[0], t_filled[1])) << t_case;
                ZVGContextRelease(t_filled[0]);
                ZVGContextRelease(t_filled[1]);
                t_cases += 1;
            }
            ZVGPlatformFontRelease(t_font);
            ZVValueRelease(t_family);
        }
}

// The ink is kept: a label drawn again makes none, a new glyph makes its own, and dropping it makes it afresh;
// the outlines it is made from are kept too.
TEST(PlatformTextDrawTest, GlyphInkIsMadeOnceForEachPlaceWithinAPixel)
{
    ZVStringRef t_family = nullptr;
    ZVGPlatformFontRequest t_request = Request({"DejaVu Sans", 5, false}, 14, t_family);
    ZVGPlatformTextDropGlyphInk();
    ZVGTextInk t_ink;
    const std::u16string t_label = u"Button 12", t_other = u"Button 13";
    uint64_t t_made = ZVGPlatformTextGlyphInkMadeCount();
    ASSERT_TRUE(ZVGPlatformTextComposeInk(t_request, t_label.data(), uint32_t(t_label.size()), false, t_ink));
    uint64_t t_first = ZVGPlatformTextGlyphInkMadeCount() - t_made;
    // One for each glyph at its place within a pixel (the space's is empty): nine at most.
    EXPECT_GE(t_first, 7u);
    EXPECT_LE(t_first, 9u);
    EXPECT_GT(t_ink.width, 40u);
    ASSERT_TRUE(ZVGPlatformTextComposeInk(t_request, t_label.data(), uint32_t(t_label.size()), false, t_ink));
    EXPECT_EQ(ZVGPlatformTextGlyphInkMadeCount() - t_made, t_first);
    ASSERT_TRUE(ZVGPlatformTextComposeInk(t_request, t_other.data(), uint32_t(t_other.size()), false, t_ink));
    EXPECT_EQ(ZVGPlatformTextGlyphInkMadeCount() - t_made, t_first + 1);
    ZVGPlatformTextDropGlyphInk();
    ASSERT_TRUE(ZVGPlatformTextComposeInk(t_request, t_label.data(), uint32_t(t_label.size()), false, t_ink));
    EXPECT_EQ(ZVGPlatformTextGlyphInkMadeCount() - t_made, 2 * t_first + 1);
    // A glyph's outline is taken once for all its places within a pixel (whether or not the text can be put
    // together), and stays with its face when the ink is dropped; at a size drawn nowhere else.
    ZVGPlatformFontRequest t_other_size = t_request;
    t_other_size.size = 17.5f;
    const std::u16string t_pairs = u"xvxvxvxvxv";
    uint64_t t_taken = ZVGPlatformTextGlyphOutlineTakenCount();
    for (int i = 0; i < 2; i++)
    {
        ZVGPlatformTextDropGlyphInk();
        t_made = ZVGPlatformTextGlyphInkMadeCount();
        ZVGPlatformTextComposeInk(t_other_size, t_pairs.data(), uint32_t(t_pairs.size()), false, t_ink);
        EXPECT_GE(ZVGPlatformTextGlyphInkMadeCount() - t_made, 4u);
        EXPECT_EQ(ZVGPlatformTextGlyphOutlineTakenCount() - t_taken, 2u);
    }
    // Dropping the outlines too makes the next drawing take them afresh, to the same ink.
    ZVGTextInk t_kept;
    bool t_composed = ZVGPlatformTextComposeInk(t_other_size, t_pairs.data(), uint32_t(t_pairs.size()), false, t_kept);
    ZVGPlatformTextDropGlyphOutlines();
    ZVGTextInk t_fresh;
    EXPECT_EQ(ZVGPlatformTextComposeInk(t_other_size, t_pairs.data(), uint32_t(t_pairs.size()), false, t_fresh),
              t_composed);
    EXPECT_EQ(ZVGPlatformTextGlyphOutlineTakenCount() - t_taken, 4u);
    EXPECT_EQ(t_fresh.alpha, t_kept.alpha);
    EXPECT_EQ(t_fresh.width, t_kept.width);
    EXPECT_EQ(t_fresh.left, t_kept.left);
    // Text with no ink composes to nothing.
    const std::u16string t_spaces = u"   ";
    ASSERT_TRUE(ZVGPlatformTextComposeInk(t_request, t_spaces.data(), uint32_t(t_spaces.size()), false, t_ink));
    EXPECT_EQ(t_ink.width, 0u);
    ZVValueRelease(t_family);
}

// The face a request matched is kept for the same family string while that string cannot change: a family
// edited in place is matched afresh.
TEST(PlatformTextDrawTest, AFamilyEditedInPlaceIsMatchedAfresh)
{
    const std::u16string t_text = u"Wide text 1234";
    ZVStringRef t_sans = nullptr, t_mono = nullptr, t_family = nullptr;
    ZVGPlatformFontRequest t_sans_request = Request({"DejaVu Sans", 5, false}, 14, t_sans);
    ZVGPlatformFontRequest t_mono_request = Request({"DejaVu Sans Mono", 5, false}, 14, t_mono);
    float t_sans_width = ZVGPlatformTextMeasureForDrawing(t_sans_request, t_text.data(), uint32_t(t_text.size()));
    float t_mono_width = ZVGPlatformTextMeasureForDrawing(t_mono_request, t_text.data(), uint32_t(t_text.size()));
    ASSERT_NE(t_sans_width, t_mono_width);
    ASSERT_TRUE(ZVStringMutableCopy(t_sans, t_family));
    ZVGPlatformFontRequest t_request = t_sans_request;
    t_request.family = t_family;
    EXPECT_EQ(ZVGPlatformTextMeasureForDrawing(t_request, t_text.data(), uint32_t(t_text.size())), t_sans_width);
    const std::u16string t_suffix = u" Mono";
    ASSERT_TRUE(ZVStringAppendChars(t_family, t_suffix.data(), uint32_t(t_suffix.size())));
    EXPECT_EQ(ZVGPlatformTextMeasureForDrawing(t_request, t_text.data(), uint32_t(t_text.size())), t_mono_width);
    // The kept match of an unchanging family goes on giving its face.
    EXPECT_EQ(ZVGPlatformTextMeasureForDrawing(t_sans_request, t_text.data(), uint32_t(t_text.size())), t_sans_width);
    EXPECT_EQ(ZVGPlatformTextMeasureForDrawing(t_sans_request, t_text.data(), uint32_t(t_text.size())), t_sans_width);
    for (ZVStringRef t_string : {t_sans, t_mono, t_family})
        ZVValueRelease(t_string);
}

// Coverage lands as a fill only where the state lets it give the fill's bytes: not across a side of the
// clip's box (the renderer splits a shape's edges where the side crosses them, which changes how it covers
// those rows), not in a translucent colour, not off whole pixels. Wholly beyond a side, it lands as the
// fill does: not at all.
TEST(PlatformTextDrawTest, CoverageLandsAsAFillOnlyWhereItCanBeTheFill)
{
    LabelCoverage t_coverage;
    ASSERT_TRUE(ComposeLabelCoverage(u"Button 12", t_coverage));
    const ZVGTextInk &t_ink = t_coverage.ink;
    ZVGImageRef t_image = t_coverage.image;
    ZVGContextRef t_context = Canvas(true);
    ZVGContextSetFillRGBAColor(t_context, 0, 0, 0, 1);
    float x = 10 + float(t_ink.left), y = 40 + float(t_ink.top);
    EXPECT_TRUE(ZVGContextCanFillCoverage(t_context));
    EXPECT_FALSE(ZVGContextFillCoverage(t_context, t_image, x + 0.5f, y));
    float t_right = x + float(t_ink.width);
    const struct
    {
        ZVGRectangle clip;
        bool lands;
    } kClips[] = {{{x + 3, 0, float(kWidth), float(kHeight)}, false},
                  {{0, 0, t_right - 3, float(kHeight)}, false},
                  {{t_right, 0, float(kWidth) - t_right, float(kHeight)}, true},
                  {{0, 0, x, float(kHeight)}, true}};
    for (const auto &t_case : kClips)
    {
        ZVGContextSave(t_context);
        ZVGContextClipToRect(t_context, t_case.clip);
        EXPECT_EQ(ZVGContextFillCoverage(t_context, t_image, x, y), t_case.lands) << t_case.clip.x;
        ZVGContextRestore(t_context);
    }
    ZVGContextSetFillRGBAColor(t_context, 0, 0, 0, 0.5f);
    EXPECT_FALSE(ZVGContextCanFillCoverage(t_context));
    EXPECT_FALSE(ZVGContextFillCoverage(t_context, t_image, x, y));
    // Nothing was drawn: the ground is untouched.
    for (uint32_t t_y = 0; t_y < kHeight; t_y++)
        for (uint32_t t_x = 0; t_x < kWidth; t_x++)
            ASSERT_EQ(graphics_test::PixelAt(t_context, t_x, t_y), graphics_test::PixelAt(t_context, 0, 0));
    ZVGContextSetFillRGBAColor(t_context, 0, 0, 0, 1);
    EXPECT_TRUE(ZVGContextFillCoverage(t_context, t_image, x, y));
    EXPECT_GT(InkedPixels(t_context), 100u);
    ZVGContextRelease(t_context);
}

// Coverage read in place from the caller's alpha raster lands as the same bytes in an image do; a raster
// that is not alpha, has no pixels or rows shorter than its width is refused, nothing drawn.
TEST(PlatformTextDrawTest, CoverageFromARasterLandsAsFromAnImage)
{
    LabelCoverage t_coverage;
    ASSERT_TRUE(ComposeLabelCoverage(u"Button 307", t_coverage));
    ZVGTextInk &t_ink = t_coverage.ink;
    const ZVGRaster &t_raster = t_coverage.raster;
    ZVGImageRef t_image = t_coverage.image;
    float x = 12 + float(t_ink.left), y = 40 + float(t_ink.top);
    ZVGContextRef t_from_image = Canvas(true), t_from_raster = Canvas(true);
    for (ZVGContextRef c : {t_from_image, t_from_raster})
        ZVGContextSetFillRGBAColor(c, 0.2f, 0.5f, 0.1f, 1);
    EXPECT_TRUE(ZVGContextFillCoverage(t_from_image, t_image, x, y));
    EXPECT_TRUE(ZVGContextFillCoverageRaster(t_from_raster, t_raster, x, y));
    EXPECT_TRUE(SamePixels(t_from_image, t_from_raster));
    EXPECT_GT(InkedPixels(t_from_raster), 100u);
    const struct
    {
        const char *what;
        ZVGRaster raster;
    } kRefused[] = {
        {"not alpha", {kZVGRasterFormatPremultipliedARGB, t_ink.width / 4, t_ink.height, t_ink.stride, t_ink.alpha.data()}},
        {"no pixels", {kZVGRasterFormatAlpha, t_ink.width, t_ink.height, t_ink.stride, nullptr}},
        {"short rows", {kZVGRasterFormatAlpha, t_ink.width, t_ink.height, t_ink.width - 1, t_ink.alpha.data()}},
    };
    ZVGContextRef t_untouched = Canvas(true);
    for (const auto &t_case : kRefused)
        EXPECT_FALSE(ZVGContextFillCoverageRaster(t_untouched, t_case.raster, x, y)) << t_case.what;
    EXPECT_FALSE(ZVGContextFillCoverageRaster(t_untouched, t_raster, x + 0.5f, y));
    ZVGContextRef t_ground = Canvas(true);
    EXPECT_TRUE(SamePixels(t_untouched, t_ground));
    for (ZVGContextRef c : {t_from_image, t_from_raster, t_untouched, t_ground})
        ZVGContextRelease(c);
}

// Coverage cut by the clip's top or bottom, at any row through a label, still lands as the fill: the
// renderer cuts an edge there on a row's boundary, keeping its line, so the rows left are covered as before.
// The coverage is the label's outlines filled unclipped, in black on a clear canvas, as a kept mask is made.
TEST(PlatformTextDrawTest, CoverageCutByTheClipsTopOrBottomGivesTheBytesOfTheClippedFill)
{
    const Face kFaces[] = {{"DejaVu Sans", 5, false}, {"DejaVu Serif", 5, true}, {"Nimbus Roman", 7, false}};
    const std::u16string kLabels[] = {u"Button 12", u"Wavy Qg jp", u"AVATAR Toy @%"};
    const float x = 7, y = 40;
    uint32_t t_cuts = 0, t_wrong = 0;
    std::string t_first_wrong;
    std::vector<uint8_t> t_alpha(size_t(kWidth) * kHeight);
    for (const Face &t_face : kFaces)
        for (float t_size : {11.0f, 17.0f})
        {
            ZVStringRef t_family = nullptr;
            ZVGPlatformFontRequest t_request = Request(t_face, t_size, t_family);
            for (const std::u16string &t_label : kLabels)
            {
                ZVGContextRef t_black = graphics_test::NewContext(kWidth, kHeight);
                ZVGContextSetFillRGBAColor(t_black, 0, 0, 0, 1);
                EXPECT_TRUE(ZVGContextDrawPlatformText(t_black, t_request, t_label.data(), uint32_t(t_label.size()),
                                                       x, y, false));
                uint32_t t_top = kHeight, t_bottom = 0;
                for (uint32_t t_y = 0; t_y < kHeight; t_y++)
                    for (uint32_t t_x = 0; t_x < kWidth; t_x++)
                    {
                        t_alpha[size_t(t_y) * kWidth + t_x] = uint8_t(graphics_test::PixelAt(t_black, t_x, t_y) >> 24);
                        if (t_alpha[size_t(t_y) * kWidth + t_x] != 0)
                            t_top = std::min(t_top, t_y), t_bottom = std::max(t_bottom, t_y + 1);
                    }
                ZVGContextRelease(t_black);
                ZVGImageRef t_image = nullptr;
                ZVGRaster t_raster = {kZVGRasterFormatAlpha, kWidth, kHeight, kWidth, t_alpha.data()};
                ASSERT_TRUE(ZVGImageCreateWithRaster(t_raster, t_image));
                // Each row through the ink, kept from the top down and from the bottom up.
                for (uint32_t t_row = t_top; t_row <= t_bottom; t_row++)
                    for (bool t_keep_below : {false, true})
                    {
                        float r = float(t_row);
                        ZVGRectangle t_clip = t_keep_below ? ZVGRectangle{0, r, float(kWidth), float(kHeight) - r}
                                                           : ZVGRectangle{0, 0, float(kWidth), r};
                        ZVGContextRef t_filled = Canvas(true), t_landed = Canvas(true);
                        for (ZVGContextRef c : {t_filled, t_landed})
                        {
                            ZVGContextSetFillRGBAColor(c, 0.7f, 0.1f, 0.29f, 1);
                            ZVGContextClipToRect(c, t_clip);
                        }
                        EXPECT_TRUE(ZVGContextDrawPlatformText(t_filled, t_request, t_label.data(),
                                                               uint32_t(t_label.size()), x, y, false));
                        EXPECT_TRUE(ZVGContextFillCoverage(t_landed, t_image, 0, 0));
                        t_cuts += 1;
                        if (!SamePixels(t_filled, t_landed) && t_wrong++ == 0)
                            t_first_wrong = std::string(t_face.family) + " " + std::to_string(t_size) + " row " +
                                            std::to_string(t_row) + (t_keep_below ? " and below" : " and above");
                        ZVGContextRelease(t_filled);
                        ZVGContextRelease(t_landed);
                    }
                ZVGImageRelease(t_image);
            }
            ZVValueRelease(t_family);
        }
    EXPECT_GT(t_cuts, 300u);
    EXPECT_EQ(t_wrong, 0u) << "first: " << t_first_wrong;
}

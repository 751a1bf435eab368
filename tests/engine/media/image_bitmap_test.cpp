// The bitmap's routines: transparency scans and premultiplication, 1-bit masks, flipped copies, compositing,
// the opaque bounds that a turned paint selection is cut to, and the conversion to palette indices, the form
// the palette encodings (PNG, GIF) are built from.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "engine/media/image_bitmap.h"
#include "engine/runtime/screen.h"
#include "graphics/image.h"

namespace
{

ZVImageBitmap *BitmapOf(uint32_t p_width, uint32_t p_height, const std::vector<uint32_t> &p_pixels)
{
    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(p_width, p_height, t_bitmap))
        return nullptr;
    for (uint32_t y = 0; y < p_height; y++)
        for (uint32_t x = 0; x < p_width; x++)
            t_bitmap->Row(y)[x] = p_pixels[size_t(y) * p_width + x];
    return t_bitmap;
}

// The numbering the conversion promises, worked out the plain way: first appearance, every fully
// transparent pixel one entry.
std::vector<uint8_t> NumberedByFirstAppearance(const std::vector<uint32_t> &p_pixels, std::vector<uint32_t> &r_keys)
{
    std::map<uint32_t, uint8_t> t_numbers;
    std::vector<uint8_t> t_indices;
    for (uint32_t t_pixel : p_pixels)
    {
        uint32_t t_key = (t_pixel >> 24) == 0 ? 0 : t_pixel;
        auto t_found = t_numbers.find(t_key);
        if (t_found == t_numbers.end())
        {
            t_found = t_numbers.emplace(t_key, uint8_t(r_keys.size())).first;
            r_keys.push_back(t_key);
        }
        t_indices.push_back(t_found->second);
    }
    return t_indices;
}

TEST(ImageBitmapIndexedTest, ColoursAreNumberedByFirstAppearanceWithOneTransparentEntry)
{
    const uint32_t A = 0xFF102030, B = 0xFFFFFFFF, C = 0xFF000000;
    // Two transparent pixels of different colour bytes share one entry, white.
    ZVImageBitmap *t_bitmap = BitmapOf(4, 2, {A, B, A, C, 0x00123456, C, 0x00FFFFFF, B});
    ASSERT_NE(t_bitmap, nullptr);
    ZVImageIndexedBitmap *t_indexed = nullptr;
    ASSERT_TRUE(ZVImageBitmapConvertToIndexed(t_bitmap, false, t_indexed));
    EXPECT_EQ(t_indexed->palette_count, 4u);
    EXPECT_EQ(t_indexed->transparent_index, 3u);
    const uint8_t kIndices[] = {0, 1, 0, 2, 3, 2, 3, 1};
    for (size_t i = 0; i < 8; i++)
        EXPECT_EQ(t_indexed->indices[(i / 4) * t_indexed->stride + i % 4], kIndices[i]) << "pixel " << i;
    EXPECT_EQ(t_indexed->palette[0].red, 0x1010);
    EXPECT_EQ(t_indexed->palette[0].blue, 0x3030);
    EXPECT_EQ(t_indexed->palette[3].green, 0xFFFF);
    ZVImageIndexedBitmapDestroy(t_indexed);
    ZVImageBitmapDestroy(t_bitmap);
}

// 256 colours of close values (the ones a hash is likeliest to crowd together), in runs and scattered,
// give the plain numbering, in rows of a multiple of four pixels or not (runs end anywhere in a group of
// four and go on into the next row); one colour more, or one pixel partly transparent, and there is no
// palette form.
TEST(ImageBitmapIndexedTest, TwoHundredAndFiftySixColoursFitAndNoMore)
{
    ZVImageBitmap *t_bitmap = nullptr;
    for (uint32_t t_width : {61u, 64u})
    {
        std::mt19937 t_random(7);
        std::vector<uint32_t> t_pixels;
        for (uint32_t i = 0; i < t_width * 64; i++)
        {
            uint32_t t_colour = i < 256 ? i : (i / 7 % 3 == 0 ? (i / 7) % 256 : t_random() % 256);
            t_pixels.push_back(0xFF000000 | t_colour << 8);
        }
        std::vector<uint32_t> t_keys;
        std::vector<uint8_t> t_expected = NumberedByFirstAppearance(t_pixels, t_keys);
        ASSERT_EQ(t_keys.size(), 256u);
        ZVImageBitmapDestroy(t_bitmap);
        t_bitmap = BitmapOf(t_width, 64, t_pixels);
        ASSERT_NE(t_bitmap, nullptr);
        ZVImageIndexedBitmap *t_indexed = nullptr;
        ASSERT_TRUE(ZVImageBitmapConvertToIndexed(t_bitmap, false, t_indexed));
        EXPECT_EQ(t_indexed->palette_count, 256u);
        EXPECT_FALSE(ZVImageIndexedBitmapHasTransparentIndex(t_indexed));
        for (size_t i = 0; i < t_pixels.size(); i++)
            ASSERT_EQ(t_indexed->indices[(i / t_width) * t_indexed->stride + i % t_width], t_expected[i])
                << "pixel " << i << " of rows of " << t_width;
        for (size_t i = 0; i < 256; i++)
            ASSERT_EQ(t_indexed->palette[i].green >> 8, (t_keys[i] >> 8) & 0xFF) << "entry " << i;
        ZVImageIndexedBitmapDestroy(t_indexed);
    }
    ZVImageIndexedBitmap *t_indexed = nullptr;

    struct Case
    {
        const char *what;
        uint32_t pixel;
    };
    const Case kCases[] = {{"a 257th colour", 0xFF00FFFF}, {"a partly transparent pixel", 0x80000000}};
    for (const Case &t_case : kCases)
    {
        t_bitmap->Row(63)[t_bitmap->width - 1] = t_case.pixel;
        t_indexed = nullptr;
        EXPECT_FALSE(ZVImageBitmapConvertToIndexed(t_bitmap, false, t_indexed)) << t_case.what;
        EXPECT_EQ(t_indexed, nullptr) << t_case.what;
    }
    ZVImageBitmapDestroy(t_bitmap);
}

// A picture big enough to be numbered in bands of rows at once: colours that first appear far down, and
// again above and below, the transparent pixels first met half way, get the one walk's numbers in either
// treatment of transparency; colours enough in all but in no one band, or a partly transparent pixel at
// the very end, leave it without a palette form; a band of 256 colours and transparent pixels too still
// fits where those take index 0.
TEST(ImageBitmapIndexedTest, ABigPictureIsNumberedAsOneWalkWould)
{
    constexpr uint32_t kWidth = 640, kHeight = 480;
    // Row y holds runs of a few colours from a window that moves down the colour list, every colour
    // beyond the window's start coming back at the row's end.
    auto t_picture = [](uint32_t p_colours, uint32_t p_transparent_row) {
        std::vector<uint32_t> t_pixels(size_t(kWidth) * kHeight);
        for (uint32_t y = 0; y < kHeight; y++)
            for (uint32_t x = 0; x < kWidth; x++)
            {
                uint32_t t_colour = (y * p_colours / kHeight + x / 37) % p_colours;
                if (x >= kWidth - 8)
                    t_colour = (y * 7 + x) % (y * p_colours / kHeight + 1);
                uint32_t t_pixel = 0xFF000000 | (t_colour * 0x010203u & 0xFFFFFF);
                if (y >= p_transparent_row && (x + y) % 53 == 0)
                    t_pixel = (x & 1) != 0 ? 0x00FFFFFF : 0x00000000;
                t_pixels[size_t(y) * kWidth + x] = t_pixel;
            }
        return t_pixels;
    };
    auto t_expect_numbering = [](const std::vector<uint32_t> &p_pixels, bool p_transparent_as_zero) {
        SCOPED_TRACE(p_transparent_as_zero ? "transparent as zero" : "a transparent entry");
        std::vector<uint32_t> t_opaque;
        for (uint32_t t_pixel : p_pixels)
            if ((t_pixel >> 24) != 0 || !p_transparent_as_zero)
                t_opaque.push_back(t_pixel);
        std::vector<uint32_t> t_keys;
        std::vector<uint8_t> t_numbers = NumberedByFirstAppearance(t_opaque, t_keys);
        ZVImageBitmap *t_bitmap = BitmapOf(kWidth, kHeight, p_pixels);
        ASSERT_NE(t_bitmap, nullptr);
        ZVImageIndexedBitmap *t_indexed = nullptr;
        ASSERT_TRUE(ZVImageBitmapConvertToIndexed(t_bitmap, p_transparent_as_zero, t_indexed));
        EXPECT_EQ(t_indexed->palette_count, t_keys.size());
        size_t t_next = 0;
        for (size_t i = 0; i < p_pixels.size(); i++)
        {
            bool t_clear = (p_pixels[i] >> 24) == 0;
            uint8_t t_expected = t_clear && p_transparent_as_zero ? 0 : t_numbers[t_next++];
            ASSERT_EQ(t_indexed->indices[(i / kWidth) * t_indexed->stride + i % kWidth], t_expected) << "pixel " << i;
        }
        for (size_t i = 0; i < t_keys.size(); i++)
            if (t_keys[i] != 0)
                ASSERT_EQ(t_indexed->palette[i].blue >> 8, t_keys[i] & 0xFF) << "entry " << i;
        ZVImageIndexedBitmapDestroy(t_indexed);
        ZVImageBitmapDestroy(t_bitmap);
    };
    auto t_fails = [](const std::vector<uint32_t> &p_pixels, bool p_transparent_as_zero) {
        ZVImageBitmap *t_bitmap = BitmapOf(kWidth, kHeight, p_pixels);
        ZVImageIndexedBitmap *t_indexed = nullptr;
        bool t_made = t_bitmap != nullptr && ZVImageBitmapConvertToIndexed(t_bitmap, p_transparent_as_zero, t_indexed);
        ZVImageIndexedBitmapDestroy(t_indexed);
        ZVImageBitmapDestroy(t_bitmap);
        return !t_made && t_indexed == nullptr;
    };

    std::vector<uint32_t> t_pixels = t_picture(200, 240);
    t_expect_numbering(t_pixels, false);
    t_expect_numbering(t_pixels, true);
    EXPECT_TRUE(t_fails(t_picture(300, kHeight), false)) << "300 colours";
    t_pixels.back() = 0x80102030;
    EXPECT_TRUE(t_fails(t_pixels, true)) << "a partly transparent pixel";

    // Every colour in the first band's rows (the background is the first of them), with transparent
    // pixels among them.
    std::vector<uint32_t> t_full = t_picture(1, 0);
    for (uint32_t i = 1; i < 256; i++)
        t_full[size_t(i / 64) * kWidth + i % 64 + 1] = 0xFF000000 | (i * 0x010203u & 0xFFFFFF);
    t_expect_numbering(t_full, true);
    EXPECT_TRUE(t_fails(t_full, false)) << "256 colours and a transparent entry";

    // As many pixels in too few rows for bands: still numbered.
    std::vector<uint32_t> t_wide(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < t_wide.size(); i++)
        t_wide[i] = 0xFF000000 | uint32_t(i / 1000 % 7) * 0x203040u;
    ZVImageBitmap *t_bitmap = BitmapOf(uint32_t(t_wide.size() / 8), 8, t_wide);
    ASSERT_NE(t_bitmap, nullptr);
    ZVImageIndexedBitmap *t_indexed = nullptr;
    ASSERT_TRUE(ZVImageBitmapConvertToIndexed(t_bitmap, false, t_indexed));
    EXPECT_EQ(t_indexed->palette_count, 7u);
    // The last pixel's colour, the 307th run's, is the seventh met.
    EXPECT_EQ(t_indexed->indices[t_wide.size() - 1], 6);
    ZVImageIndexedBitmapDestroy(t_indexed);
    ZVImageBitmapDestroy(t_bitmap);
}

TEST(ImageBitmapOpaqueBoundsTest, TheBoundsHoldThePixelsAboveTheThreshold)
{
    // 6 x 4, transparent but for an alpha of 40 at (1, 1) and of 200 at (4, 2).
    std::vector<uint32_t> t_pixels(24, 0x00FFFFFF);
    t_pixels[1 * 6 + 1] = 0x28000000;
    t_pixels[2 * 6 + 4] = 0xC8000000;
    ZVImageBitmap *t_bitmap = BitmapOf(6, 4, t_pixels);
    ASSERT_NE(t_bitmap, nullptr);
    ZVImageBitmapCheckTransparency(t_bitmap);
    struct Case
    {
        const char *what;
        uint8_t threshold;
        ZVRectangle bounds;
    };
    const Case kCases[] = {
        {"any alpha above 0 counts", 0, {1, 1, 4, 2}},
        {"an alpha equal to the threshold does not", 40, {4, 2, 1, 1}},
        {"no pixel above the threshold: empty", 200, {0, 0, 0, 0}},
    };
    for (const Case &t_case : kCases)
    {
        ZVRectangle t_bounds = ZVImageBitmapGetOpaqueBounds(t_bitmap, t_case.threshold);
        EXPECT_EQ(t_bounds.x, t_case.bounds.x) << t_case.what;
        EXPECT_EQ(t_bounds.y, t_case.bounds.y) << t_case.what;
        EXPECT_EQ(t_bounds.width, t_case.bounds.width) << t_case.what;
        EXPECT_EQ(t_bounds.height, t_case.bounds.height) << t_case.what;
    }
    // Without a mask every pixel is opaque: the whole bitmap, scanned or not.
    ZVImageBitmapFill(t_bitmap, 0xFF102030);
    ZVImageBitmapCheckTransparency(t_bitmap);
    ZVRectangle t_whole = ZVImageBitmapGetOpaqueBounds(t_bitmap, 254);
    EXPECT_EQ(t_whole.x, 0);
    EXPECT_EQ(t_whole.y, 0);
    EXPECT_EQ(t_whole.width, 6u);
    EXPECT_EQ(t_whole.height, 4u);
    ZVImageBitmapDestroy(t_bitmap);
}

TEST(ImageBitmapAlphaTest, TheScanAndThePremultipliedFormsKeepTheirRules)
{
    ZVImageBitmap *t_bitmap = BitmapOf(3, 1, {0xFF102030, 0x00FFFFFF, 0xFF000000});
    ASSERT_NE(t_bitmap, nullptr);
    ZVImageBitmapCheckTransparency(t_bitmap);
    bool t_alpha = true;
    EXPECT_TRUE(ZVImageBitmapHasTransparency(t_bitmap, t_alpha)) << "alphas 0 and 255: a mask";
    EXPECT_FALSE(t_alpha) << "but no partial alpha";
    t_bitmap->Row(0)[2] = 0x80C86432; // (200, 100, 50) at 128
    ZVImageBitmapCheckTransparency(t_bitmap);
    EXPECT_TRUE(ZVImageBitmapHasTransparency(t_bitmap, t_alpha));
    EXPECT_TRUE(t_alpha);
    EXPECT_FALSE(ZVImageBitmapHasTransparency(nullptr, t_alpha));
    EXPECT_FALSE(ZVImageBitmapHasMask(nullptr));

    ZVImageBitmapPremultiply(t_bitmap);
    EXPECT_EQ(t_bitmap->Row(0)[2], 0x80643219u) << "(100, 50, 25)";
    EXPECT_EQ(t_bitmap->Row(0)[0], 0xFF102030u) << "an opaque pixel stays";
    ZVImageBitmapUnpremultiply(t_bitmap);
    uint32_t t_back = t_bitmap->Row(0)[2];
    EXPECT_NEAR(int((t_back >> 16) & 0xFF), 200, 1);
    EXPECT_NEAR(int((t_back >> 8) & 0xFF), 100, 1);
    EXPECT_NEAR(int(t_back & 0xFF), 50, 1);

    // Channels above their alpha: the saturating form clamps them to 255, the fix lowers them to the alpha.
    ZVImageBitmap *t_over = BitmapOf(2, 1, {0x64963C0A, 0x00FFFFFF});
    ASSERT_NE(t_over, nullptr);
    ZVImageBitmapCheckTransparency(t_over);
    ZVImageBitmap *t_fixed = nullptr;
    ASSERT_TRUE(ZVImageBitmapCopy(t_over, t_fixed));
    ZVImageBitmapUnpremultiplySaturating(t_over);
    EXPECT_EQ(t_over->Row(0)[0], 0x64FF9919u) << "150 → 255, 60 → 153, 10 → 25";
    EXPECT_EQ(t_over->Row(0)[1], 0u) << "alpha 0 → 0";
    ZVImageBitmapFixPremultiplied(t_fixed);
    EXPECT_EQ(t_fixed->Row(0)[0], 0x64643C0Au);
    EXPECT_EQ(t_fixed->Row(0)[1], 0u);
    // Without a mask the alpha bytes mean nothing and both forms leave the pixels alone.
    t_fixed->Row(0)[0] = 0x10FFFFFF;
    t_fixed->has_mask = false;
    ZVImageBitmapFixPremultiplied(t_fixed);
    ZVImageBitmapUnpremultiplySaturating(t_fixed);
    EXPECT_EQ(t_fixed->Row(0)[0], 0x10FFFFFFu);
    ZVImageBitmapDestroy(t_fixed);
    ZVImageBitmapDestroy(t_over);
    ZVImageBitmapDestroy(t_bitmap);
}

TEST(ImageBitmapMaskTest, OneBitMasksAreMadeAndAppliedRowByRow)
{
    // 10 x 2: row 0 opaque at columns 0, 8 and 9, row 1 at column 1 only (alpha 40 is below the threshold).
    std::vector<uint32_t> t_pixels(20, 0x00123456);
    t_pixels[0] = t_pixels[8] = t_pixels[9] = 0xFF123456;
    t_pixels[10 + 1] = 0xC0123456;
    t_pixels[10 + 2] = 0x28123456;
    ZVImageBitmap *t_bitmap = BitmapOf(10, 2, t_pixels);
    ASSERT_NE(t_bitmap, nullptr);
    std::vector<uint8_t> t_mask(6, 0xAA);
    EXPECT_FALSE(ZVImageBitmapCreateMask(t_bitmap, 64, t_mask.data(), 1)) << "a row of 10 needs 2 bytes";
    ASSERT_TRUE(ZVImageBitmapCreateMask(t_bitmap, 64, t_mask.data(), 3));
    EXPECT_EQ(t_mask, (std::vector<uint8_t>{0x80, 0xC0, 0xAA, 0x40, 0x00, 0xAA}))
        << "the unused bits of a row's last byte are 0; bytes past the row are not written";

    ASSERT_TRUE(ZVImageBitmapApplyMask(t_bitmap, t_mask.data(), 3));
    EXPECT_EQ(t_bitmap->Row(1)[1], 0xFF123456u) << "a set bit: opaque";
    EXPECT_EQ(t_bitmap->Row(1)[2], 0x00123456u) << "a clear bit: transparent, the colour kept";
    EXPECT_TRUE(t_bitmap->has_mask);
    EXPECT_FALSE(t_bitmap->has_alpha);
    const std::vector<uint8_t> kAllSet = {0xFF, 0xC0, 0xFF, 0xC0};
    ASSERT_TRUE(ZVImageBitmapApplyMask(t_bitmap, kAllSet.data(), 2));
    EXPECT_FALSE(t_bitmap->has_mask) << "no clear bit: no mask";
    ZVImageBitmapDestroy(t_bitmap);
}

TEST(ImageBitmapGeometryTest, FlippedCopiesAndCompositingOverAPoint)
{
    ZVImageBitmap *t_bitmap = BitmapOf(3, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0x00000006});
    ASSERT_NE(t_bitmap, nullptr);
    ZVImageBitmapCheckTransparency(t_bitmap);
    ZVImageBitmap *t_across = nullptr, *t_upside = nullptr;
    ASSERT_TRUE(ZVImageBitmapCopyFlipped(t_bitmap, true, t_across));
    ASSERT_TRUE(ZVImageBitmapCopyFlipped(t_bitmap, false, t_upside));
    EXPECT_EQ(t_across->Row(0)[0], 0xFF000003u);
    EXPECT_EQ(t_across->Row(1)[0], 0x00000006u);
    EXPECT_EQ(t_upside->Row(0)[0], 0xFF000004u);
    EXPECT_EQ(t_upside->Row(1)[2], 0xFF000003u);
    EXPECT_TRUE(t_across->has_mask && t_upside->has_mask) << "the flags are copied";
    ZVImageBitmapDestroy(t_across);
    ZVImageBitmapDestroy(t_upside);

    // A half-transparent red pixel and an opaque green one over a destination of opaque blue and clear
    // pixels; the source's right column falls off the destination.
    ZVImageBitmap *t_source = BitmapOf(2, 1, {0x80FF0000, 0xFF00FF00});
    ZVImageBitmap *t_destination = BitmapOf(2, 1, {0xFF0000FF, 0x00000000});
    ASSERT_NE(t_source, nullptr);
    ASSERT_NE(t_destination, nullptr);
    ZVImageBitmapCheckTransparency(t_source);
    ZVImageBitmapCheckTransparency(t_destination);
    ZVImageBitmapCompositeOver(t_source, ZVRectangle{0, 0, 2, 1}, t_destination, 1, 0);
    EXPECT_EQ(t_destination->Row(0)[0], 0xFF0000FFu) << "left of the point: untouched";
    EXPECT_EQ(t_destination->Row(0)[1], 0x80FF0000u) << "over a clear pixel: the source as it is";
    ZVImageBitmapCompositeOver(t_source, ZVRectangle{0, 0, 1, 1}, t_destination, 0, 0);
    uint32_t t_mixed = t_destination->Row(0)[0];
    EXPECT_EQ(t_mixed >> 24, 255u);
    EXPECT_NEAR(int((t_mixed >> 16) & 0xFF), 128, 1) << "half red";
    EXPECT_NEAR(int(t_mixed & 0xFF), 127, 1) << "half blue";
    EXPECT_TRUE(t_destination->has_alpha) << "the flags follow the new pixels";
    ZVImageBitmapDestroy(t_source);
    ZVImageBitmapDestroy(t_destination);
    ZVImageBitmapDestroy(t_bitmap);
}

// A raster lends the bitmap's own pixels in the format its mask and the caller's word give; a header over a
// raster takes its pixels and stride; graphics images get the same pixels, premultiplied where they were not.
TEST(ImageBitmapRasterTest, RastersAndImagesCarryThePixelsInTheFormatTheFlagsGive)
{
    ZVImageBitmap *t_bitmap = BitmapOf(2, 1, {0x80FF0000, 0xFF00FF00});
    ASSERT_NE(t_bitmap, nullptr);
    struct Case
    {
        bool has_mask, premultiplied;
        ZVGRasterFormat format;
    };
    const Case kCases[] = {{false, false, kZVGRasterFormatXRGB},
                           {false, true, kZVGRasterFormatXRGB},
                           {true, true, kZVGRasterFormatPremultipliedARGB},
                           {true, false, kZVGRasterFormatUnpremultipliedARGB}};
    for (const Case &t_case : kCases)
    {
        t_bitmap->has_mask = t_case.has_mask;
        ZVGRaster t_raster{};
        ASSERT_TRUE(ZVImageBitmapGetRaster(t_bitmap, t_case.premultiplied, t_raster));
        EXPECT_EQ(t_raster.format, t_case.format) << t_case.has_mask << t_case.premultiplied;
        EXPECT_EQ(t_raster.pixels, t_bitmap->pixels);
        EXPECT_EQ(t_raster.stride, 8u);
    }
    ZVGRaster t_none{};
    EXPECT_FALSE(ZVImageBitmapGetRaster(nullptr, false, t_none));

    // Three pixels a row in rows of four: the header keeps the foreign stride.
    uint32_t t_foreign[8] = {1, 2, 3, 0xDEAD, 4, 5, 6, 0xDEAD};
    struct HeaderCase
    {
        ZVGRasterFormat format;
        uint32_t stride;
        bool ok, flags;
    };
    const HeaderCase kHeaders[] = {{kZVGRasterFormatXRGB, 16, true, false},
                                   {kZVGRasterFormatPremultipliedARGB, 16, true, true},
                                   {kZVGRasterFormatUnpremultipliedARGB, 16, true, true},
                                   {kZVGRasterFormatAlpha, 16, false, false},
                                   {kZVGRasterFormatXRGB, 8, false, false}};
    for (const HeaderCase &t_case : kHeaders)
    {
        ZVImageBitmap t_header;
        bool t_ok = ZVImageBitmapInitWithRaster(ZVGRaster{t_case.format, 3, 2, t_case.stride, t_foreign}, t_header);
        ASSERT_EQ(t_ok, t_case.ok) << t_case.format << " " << t_case.stride;
        if (!t_ok)
            continue;
        EXPECT_EQ(t_header.Row(1)[2], 6u);
        EXPECT_EQ(t_header.has_mask, t_case.flags);
        EXPECT_EQ(t_header.has_alpha, t_case.flags);
    }

    ZVImageBitmapCheckTransparency(t_bitmap);
    ZVGImageRef t_copy = nullptr;
    ASSERT_TRUE(ZVImageBitmapCopyAsGImage(t_bitmap, false, t_copy));
    uint32_t t_value = 0;
    ASSERT_TRUE(ZVGImageGetPixel(t_copy, 0, 0, t_value));
    EXPECT_EQ(t_value, 0x80800000u) << "straight pixels premultiplied on the way in";
    t_bitmap->Row(0)[0] = 0xFF0000FF;
    ASSERT_TRUE(ZVGImageGetPixel(t_copy, 0, 0, t_value));
    EXPECT_EQ(t_value, 0x80800000u) << "the image holds a copy";
    ZVGImageRelease(t_copy);

    ZVImageBitmap *t_taken = t_bitmap;
    ZVGImageRef t_image = nullptr;
    ASSERT_TRUE(ZVImageBitmapCopyAsGImageAndRelease(t_taken, false, t_image));
    EXPECT_EQ(t_taken, nullptr) << "the bitmap is gone";
    ASSERT_TRUE(ZVGImageGetPixel(t_image, 1, 0, t_value));
    EXPECT_EQ(t_value, 0xFF00FF00u);
    ASSERT_TRUE(ZVGImageGetPixel(t_image, 0, 0, t_value));
    EXPECT_EQ(t_value, 0xFF0000FFu);
    ZVGImageRelease(t_image);
}

// An indexed bitmap starts empty with every index 0; a transparent entry is added once, and never into a
// full palette; expanding gives each entry's opaque colour, the transparent one clear, with the mask flag
// only when it occurs.
TEST(ImageBitmapIndexedTest, IndexedBitmapsGrowATransparentEntryAndExpandBack)
{
    ZVImageIndexedBitmap *t_indexed = nullptr;
    ASSERT_TRUE(ZVImageIndexedBitmapCreate(3, 2, t_indexed));
    EXPECT_EQ(t_indexed->stride, 3u);
    EXPECT_EQ(t_indexed->palette_count, 0u);
    EXPECT_EQ(t_indexed->transparent_index, 256u);
    for (uint32_t i = 0; i < 6; i++)
        EXPECT_EQ(t_indexed->indices[i], 0u) << i;
    EXPECT_FALSE(ZVImageIndexedBitmapHasTransparentIndex(t_indexed));

    t_indexed->palette[0] = ZVImagePixelToColor(0xFF123456);
    t_indexed->palette_count = 1;
    ZVImageBitmap *t_bitmap = nullptr;
    ASSERT_TRUE(ZVImageIndexedBitmapConvertToBitmap(t_indexed, t_bitmap));
    EXPECT_EQ(t_bitmap->Row(1)[2], 0xFF123456u);
    EXPECT_FALSE(t_bitmap->has_mask) << "no transparent index occurs";
    ZVImageBitmapDestroy(t_bitmap);

    ASSERT_TRUE(ZVImageIndexedBitmapAddTransparentIndex(t_indexed));
    ASSERT_TRUE(ZVImageIndexedBitmapAddTransparentIndex(t_indexed)) << "a second call keeps the entry";
    EXPECT_EQ(t_indexed->palette_count, 2u);
    EXPECT_EQ(t_indexed->transparent_index, 1u);
    EXPECT_EQ(t_indexed->palette[1].red, 0xFFFF);
    EXPECT_TRUE(ZVImageIndexedBitmapHasTransparentIndex(t_indexed));
    t_indexed->indices[4] = 1;
    ASSERT_TRUE(ZVImageIndexedBitmapConvertToBitmap(t_indexed, t_bitmap));
    EXPECT_EQ(t_bitmap->Row(1)[1], 0u);
    EXPECT_EQ(t_bitmap->Row(1)[0], 0xFF123456u);
    EXPECT_TRUE(t_bitmap->has_mask);
    EXPECT_FALSE(t_bitmap->has_alpha);
    ZVImageBitmapDestroy(t_bitmap);
    ZVImageIndexedBitmapDestroy(t_indexed);

    ASSERT_TRUE(ZVImageIndexedBitmapCreate(1, 1, t_indexed));
    t_indexed->palette_count = 256;
    EXPECT_FALSE(ZVImageIndexedBitmapAddTransparentIndex(t_indexed)) << "a full palette";
    EXPECT_EQ(t_indexed->transparent_index, 256u);
    ZVImageIndexedBitmapDestroy(t_indexed);
    EXPECT_FALSE(ZVImageIndexedBitmapCreate(70000, 1, t_indexed)) << "a side no bitmap may have";
}

// With the flag a transparent pixel is index 0 and takes no entry, so 256 opaque colours and transparent
// pixels still fit; without it they need a 257th entry.
TEST(ImageBitmapIndexedTest, TransparentPixelsMayShareIndexZeroInsteadOfAnEntry)
{
    std::vector<uint32_t> t_pixels;
    for (uint32_t i = 0; i < 256; i++)
        t_pixels.push_back(0xFF000000 | i << 16);
    t_pixels.push_back(0x00ABCDEF);
    t_pixels.push_back(0x00000000);
    ZVImageBitmap *t_bitmap = BitmapOf(2, 129, t_pixels);
    ASSERT_NE(t_bitmap, nullptr);
    ZVImageIndexedBitmap *t_indexed = nullptr;
    EXPECT_FALSE(ZVImageBitmapConvertToIndexed(t_bitmap, false, t_indexed));
    ASSERT_TRUE(ZVImageBitmapConvertToIndexed(t_bitmap, true, t_indexed));
    EXPECT_EQ(t_indexed->palette_count, 256u);
    EXPECT_FALSE(ZVImageIndexedBitmapHasTransparentIndex(t_indexed));
    EXPECT_EQ(t_indexed->indices[128 * 2], 0u);
    EXPECT_EQ(t_indexed->indices[128 * 2 + 1], 0u);
    EXPECT_EQ(t_indexed->indices[127 * 2 + 1], 255u);
    EXPECT_EQ(t_indexed->palette[255].red, 0xFFFF);
    ZVImageIndexedBitmapDestroy(t_indexed);
    ZVImageBitmapDestroy(t_bitmap);
}

// Quantising is the exact conversion while the colours fit; past 256 colours every pixel is mapped onto the
// first 255 colours of the screen's fixed palette, so a pixel of one of those colours keeps it exactly.
TEST(ImageBitmapQuantizeTest, TooManyColoursFallBackOnTheScreenPalette)
{
    ZVImageBitmap *t_few = BitmapOf(2, 1, {0xFF010203, 0x00000000});
    ASSERT_NE(t_few, nullptr);
    ZVImageIndexedBitmap *t_indexed = nullptr;
    ASSERT_TRUE(ZVImageBitmapQuantize(t_few, false, t_indexed));
    EXPECT_EQ(t_indexed->palette_count, 2u);
    EXPECT_EQ(t_indexed->palette[0].green, 0x0202);
    EXPECT_EQ(t_indexed->transparent_index, 1u);
    ZVImageIndexedBitmapDestroy(t_indexed);
    ZVImageBitmapDestroy(t_few);

    // 300 greys in a ramp, then a row of palette colours, each the cube's entry 10 + 36r + 6g + b (the
    // nearest colour is the lowest entry on a tie, so red is 190 rather than the system red at 249):
    // red, 0x336699 and white.
    std::vector<uint32_t> t_pixels;
    for (uint32_t i = 0; i < 300; i++)
        t_pixels.push_back(0xFF000000 | (i % 256) * 0x010101u + (i >= 256 ? 1 : 0));
    for (uint32_t i = 0; i < 100; i++)
        t_pixels.push_back(i % 3 == 0 ? 0xFFFF0000 : i % 3 == 1 ? 0xFF336699 : 0xFFFFFFFF);
    ZVImageBitmap *t_many = BitmapOf(100, 4, t_pixels);
    ASSERT_NE(t_many, nullptr);
    ASSERT_TRUE(ZVImageBitmapQuantize(t_many, false, t_indexed));
    ASSERT_EQ(t_indexed->palette_count, 255u);
    for (uint32_t i = 0; i < 255; i += 17)
    {
        ZVColor t_color;
        ZVScreen::GetPaletteColor(i, t_color);
        EXPECT_EQ(t_indexed->palette[i].red, t_color.red) << i;
        EXPECT_EQ(t_indexed->palette[i].blue, t_color.blue) << i;
    }
    const uint8_t *t_row = t_indexed->indices + 3 * t_indexed->stride;
    EXPECT_EQ(t_row[0], 190u);
    EXPECT_EQ(t_row[1], 61u);
    EXPECT_EQ(t_row[2], 225u);
    ZVImageIndexedBitmapDestroy(t_indexed);
    ZVImageBitmapDestroy(t_many);
}

} // namespace

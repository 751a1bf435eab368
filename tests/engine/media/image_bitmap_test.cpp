// The conversion of a bitmap to palette indices, the form the palette encodings (PNG, GIF) are built from;
// the opaque bounds that a turned paint selection is cut to.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "engine/media/image_bitmap.h"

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
    ASSERT_TRUE(ZVImageBitmapConvertToIndexed(t_bitmap, t_indexed));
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
// give the plain numbering; one colour more, or one pixel partly transparent, and there is no palette form.
TEST(ImageBitmapIndexedTest, TwoHundredAndFiftySixColoursFitAndNoMore)
{
    std::mt19937 t_random(7);
    std::vector<uint32_t> t_pixels;
    for (uint32_t i = 0; i < 64 * 64; i++)
    {
        uint32_t t_colour = i < 256 ? i : (i / 7 % 3 == 0 ? (i / 7) % 256 : t_random() % 256);
        t_pixels.push_back(0xFF000000 | t_colour << 8);
    }
    std::vector<uint32_t> t_keys;
    std::vector<uint8_t> t_expected = NumberedByFirstAppearance(t_pixels, t_keys);
    ASSERT_EQ(t_keys.size(), 256u);
    ZVImageBitmap *t_bitmap = BitmapOf(64, 64, t_pixels);
    ASSERT_NE(t_bitmap, nullptr);
    ZVImageIndexedBitmap *t_indexed = nullptr;
    ASSERT_TRUE(ZVImageBitmapConvertToIndexed(t_bitmap, t_indexed));
    EXPECT_EQ(t_indexed->palette_count, 256u);
    EXPECT_FALSE(t_indexed->HasTransparency());
    for (size_t i = 0; i < t_pixels.size(); i++)
        ASSERT_EQ(t_indexed->indices[(i / 64) * t_indexed->stride + i % 64], t_expected[i]) << "pixel " << i;
    for (size_t i = 0; i < 256; i++)
        ASSERT_EQ(t_indexed->palette[i].green >> 8, (t_keys[i] >> 8) & 0xFF) << "entry " << i;
    ZVImageIndexedBitmapDestroy(t_indexed);

    struct Case
    {
        const char *what;
        uint32_t pixel;
    };
    const Case kCases[] = {{"a 257th colour", 0xFF00FFFF}, {"a partly transparent pixel", 0x80000000}};
    for (const Case &t_case : kCases)
    {
        t_bitmap->Row(63)[63] = t_case.pixel;
        t_indexed = nullptr;
        EXPECT_FALSE(ZVImageBitmapConvertToIndexed(t_bitmap, t_indexed)) << t_case.what;
        EXPECT_EQ(t_indexed, nullptr) << t_case.what;
    }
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

} // namespace

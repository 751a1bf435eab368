// Masks over raw pixel rows: which pixels a 1-bit mask keeps (from a bit offset, across byte edges), how an
// 8-bit mask scales and clears, the alpha bytes read back, and rows that a stride cannot hold refused.
#include <gtest/gtest.h>

#include <vector>

#include "engine/media/surface_mask.h"

namespace
{

TEST(SurfaceMaskTest, OneBitMasksKeepSetPixelsOpaqueAndClearTheRest)
{
    // Two rows of ten pixels in rows of eleven words and three bytes: the stride of 45 bytes is cut to 44.
    std::vector<uint32_t> t_pixels(2 * 11 + 1, 0x40123456);
    // Mask rows of three bytes, each row's first pixel at bit 3: row 0 reads bits 3 to 12 of 0x16 0x81
    // (00010110 10000001), row 1 only its first bit set.
    const uint8_t kMask[6] = {0x16, 0x81, 0x00, 0x10, 0x00, 0x00};
    ASSERT_TRUE(ZVSurfaceApplyMask(t_pixels.data(), 45, 10, 2, kMask, 3, 3));
    const int kKept[10] = {1, 0, 1, 1, 0, 1, 0, 0, 0, 0};
    for (int x = 0; x < 10; x++)
        EXPECT_EQ(t_pixels[x], kKept[x] ? 0xFF123456u : 0u) << "row 0, pixel " << x;
    // 0x81's last bit is bit 15 = pixel 12, past the row; row 1 starts at byte 3 (0x10: bit 3 set).
    EXPECT_EQ(t_pixels[10], 0x40123456u) << "past the row's width";
    EXPECT_EQ(t_pixels[11], 0xFF123456u);
    EXPECT_EQ(t_pixels[12], 0u);
    EXPECT_EQ(t_pixels[22], 0x40123456u) << "past the last row";
    EXPECT_FALSE(ZVSurfaceApplyMask(t_pixels.data(), 36, 10, 2, kMask, 3, 3)) << "a stride narrower than a row";
    EXPECT_FALSE(ZVSurfaceApplyMask(t_pixels.data(), 44, 10, 2, kMask, 1, 3)) << "a mask row that cannot hold the bits";
}

TEST(SurfaceMaskTest, AlphaMasksScaleTheColourAndAlphaIsReadBack)
{
    struct Case
    {
        uint32_t pixel;
        uint8_t mask;
        uint32_t expected;
    };
    const Case kCases[] = {{0xFFC86432, 0, 0x00000000},
                           {0x10C86432, 255, 0xFFC86432},
                           {0xFFC86432, 128, 0x80643219},
                           {0x00FFFFFF, 1, 0x01010101}};
    std::vector<uint32_t> t_pixels;
    std::vector<uint8_t> t_mask;
    for (const Case &t_case : kCases)
    {
        t_pixels.push_back(t_case.pixel);
        t_mask.push_back(t_case.mask);
    }
    ASSERT_TRUE(ZVSurfaceApplyAlphaMask(t_pixels.data(), 16, 4, 1, t_mask.data(), 4));
    for (size_t i = 0; i < 4; i++)
        EXPECT_EQ(t_pixels[i], kCases[i].expected) << "mask " << int(kCases[i].mask);
    EXPECT_FALSE(ZVSurfaceApplyAlphaMask(t_pixels.data(), 16, 4, 1, t_mask.data(), 3));

    // Alpha into rows of three bytes, the third left alone.
    const uint32_t kRows[4] = {0x11000000, 0x22FFFFFF, 0x33000000, 0x44ABCDEF};
    std::vector<uint8_t> t_alpha(6, 7);
    ASSERT_TRUE(ZVSurfaceExtractAlpha(kRows, 8, 2, 2, t_alpha.data(), 3));
    EXPECT_EQ(t_alpha, (std::vector<uint8_t>{0x11, 0x22, 7, 0x33, 0x44, 7}));
    EXPECT_FALSE(ZVSurfaceExtractAlpha(kRows, 8, 2, 2, t_alpha.data(), 1));
    EXPECT_FALSE(ZVSurfaceExtractAlpha(nullptr, 8, 2, 2, t_alpha.data(), 3));
}

} // namespace

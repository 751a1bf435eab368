// Blending a painted card through a window's mask, and a shape's outline.
#include "desktop/gtk_window_shape.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/runtime/screen_region.h"

namespace
{

TEST(GtkWindowShapeTest, AMaskScalesEachPixelByItsAlphaAndClearsWhatItDoesNotCover)
{
    // Four opaque pixels in a row; a mask of three bytes placed one pixel in: the first pixel is outside.
    std::vector<uint32_t> t_pixels(4, 0xFFFF8001u);
    const uint8_t t_mask[] = {255, 128, 0, 0};
    ZVDesktopApplyMaskToBitmap(t_pixels.data(), 4, 1, 16, t_mask, 3, 1, 4, 1, 0, 1);
    EXPECT_EQ(t_pixels[0], 0u);
    EXPECT_EQ(t_pixels[1], 0xFFFF8001u);
    // 255 becomes 128, 128 becomes 64, 1 becomes 1 (rounded).
    EXPECT_EQ(t_pixels[2], 0x80804001u);
    EXPECT_EQ(t_pixels[3], 0u);
}

TEST(GtkWindowShapeTest, AMaskPartlyOrWhollyOutsideTheBitmap)
{
    // Placed up and left by one: its first row and column are skipped.
    std::vector<uint32_t> t_pixels(4, 0xFFFFFFFFu);
    const uint8_t t_mask[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ZVDesktopApplyMaskToBitmap(t_pixels.data(), 2, 2, 8, t_mask, 3, 3, 3, -1, -1, 1);
    EXPECT_EQ(t_pixels[0] >> 24, 5u);
    EXPECT_EQ(t_pixels[1] >> 24, 6u);
    EXPECT_EQ(t_pixels[2] >> 24, 8u);
    EXPECT_EQ(t_pixels[3] >> 24, 9u);
    // Entirely outside: nothing shows.
    ZVDesktopApplyMaskToBitmap(t_pixels.data(), 2, 2, 8, t_mask, 3, 3, 3, 5, 0, 1);
    EXPECT_EQ(t_pixels, std::vector<uint32_t>(4, 0u));
}

// At a device scale of 2 each byte of the mask covers two by two of the bitmap's pixels; the mask's place
// counts its own pixels.
TEST(GtkWindowShapeTest, AtADeviceScaleEachMaskByteCoversASquareOfPixels)
{
    // A 2-by-1 mask placed one mask pixel in, over a bitmap 6 by 2 (3 by 1 of the mask's pixels).
    std::vector<uint32_t> t_pixels(12, 0xFFFFFFFFu);
    const uint8_t t_mask[] = {255, 0};
    ZVDesktopApplyMaskToBitmap(t_pixels.data(), 6, 2, 24, t_mask, 2, 1, 2, 1, 0, 2);
    for (uint32_t y = 0; y < 2; y++)
    {
        SCOPED_TRACE(y);
        const uint32_t *t_row = t_pixels.data() + y * 6;
        EXPECT_EQ(t_row[0], 0u);
        EXPECT_EQ(t_row[1], 0u);
        EXPECT_EQ(t_row[2], 0xFFFFFFFFu);
        EXPECT_EQ(t_row[3], 0xFFFFFFFFu);
        EXPECT_EQ(t_row[4], 0u);
        EXPECT_EQ(t_row[5], 0u);
    }
}

TEST(GtkWindowShapeTest, TheOutlineOfAMaskIsItsPixelsThatAreNotClear)
{
    const uint8_t t_alpha[] = {0, 9, 9, 0, 0, 0, 0, 0, 255, 0, 1, 0, 0, 0, 0, 0};
    ZVDWindowShape t_shape;
    ASSERT_TRUE(ZVDesktopSetWindowShape(nullptr, t_alpha, 4, 2, 8, t_shape));
    EXPECT_TRUE(t_shape.is_mask);
    EXPECT_EQ(t_shape.rects, (std::vector<int32_t>{1, 0, 2, 1, 0, 1, 1, 1, 2, 1, 1, 1}));
    // A stride shorter than a row is refused.
    EXPECT_FALSE(ZVDesktopSetWindowShape(nullptr, t_alpha, 4, 2, 3, t_shape));
    // A region's outline is its spans.
    ZVScreenRegion t_region;
    const ZVScreenRegion::Span t_spans[] = {{2, 5}};
    t_region.AddRow(3, t_spans, 1);
    t_region.AddRow(4, t_spans, 1);
    ASSERT_TRUE(ZVDesktopSetWindowShape(&t_region, nullptr, 0, 0, 0, t_shape));
    EXPECT_FALSE(t_shape.is_mask);
    EXPECT_EQ(t_shape.rects, (std::vector<int32_t>{2, 3, 3, 2}));
    // Neither: no shape.
    ASSERT_TRUE(ZVDesktopSetWindowShape(nullptr, nullptr, 0, 0, 0, t_shape));
    EXPECT_FALSE(t_shape.has_shape);
}

} // namespace

// Images from rasters in the three modes, their pixels and queries, and regions: banding, set operations
// and transformed copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/image.h"
#include "graphics/region.h"

namespace
{
// Feeds hand-built rasters and rectangles to the image and region functions and compares the
// results with literal values. The image tests read back single pixels once an image exists; the
// region tests look at bounds or gather the rectangles through Collect into a Rects. Creation sits
// under ASSERT_TRUE, so a failure ends the test before a handle that was never set is used.
TEST(ImageTest, UnpremultipliedPixelsArePremultipliedInEveryMode)
{
    const ZVGRasterMode t_modes[3] = {kZVGRasterModeNoCopy, kZVGRasterModeAdopt, kZVGRasterModeCopy};
    for (ZVGRasterMode t_mode : t_modes)
    {
        // Adopt mode hands this buffer over to the image, so it comes from malloc and not from a
        // vector, which would free it a second time. Four pixels of four bytes make the 16.
        uint32_t *t_pixels = static_cast<uint32_t *>(std::malloc(16));
        for (int i = 0; i < 4; i++)
            t_pixels[i] = 0x80FF0000;
        ZVGRaster t_raster = {kZVGRasterFormatUnpremultipliedARGB, 2, 2, 8, t_pixels};
        ZVGImageRef t_image;
        ASSERT_TRUE(ZVGImageCreateWithRasterInMode(t_raster, t_mode, t_image)) << t_mode;
        uint32_t t_value = 0;
        ASSERT_TRUE(ZVGImageGetPixel(t_image, 1, 1, t_value));
        // Alpha 0x80 is 128 of 255, so the full red 255 scales to 128, or 0x80, while alpha itself
        // stays.
        EXPECT_EQ(t_value, 0x80800000u) << t_mode;
        EXPECT_TRUE(ZVGImageHasPartialTransparency(t_image));
        ZVGImageRelease(t_image);
        // Freed only after the release, because a no-copy image may still refer to these pixels
        // until then.
        if (t_mode != kZVGRasterModeAdopt)
            std::free(t_pixels);
    }
}

TEST(ImageTest, CopiesFollowTheRasterStrideAndPixelReadsStayInside)
{
    // Each row holds three pixels and two of padding, hence the stride of 20 bytes. A reader that
    // packed rows by width would look for (2, 2) at index 8, which is padding, and get 0xDEADBEEF.
    std::vector<uint32_t> t_rows(3 * 5, 0xDEADBEEF);
    for (uint32_t y = 0; y < 3; y++)
        for (uint32_t x = 0; x < 3; x++)
            t_rows[y * 5 + x] = 0xFF000000 | (y << 8) | x;
    ZVGRaster t_raster = {kZVGRasterFormatXRGB, 3, 3, 20, t_rows.data()};
    ZVGImageRef t_image;
    ASSERT_TRUE(ZVGImageCreateWithRaster(t_raster, t_image));
    uint32_t t_value;
    ASSERT_TRUE(ZVGImageGetPixel(t_image, 2, 2, t_value));
    EXPECT_EQ(t_value & 0xFFFF, 0x0202u);
    // Column 3 has memory behind it, the row's padding, yet lies outside the width and must be
    // refused.
    EXPECT_FALSE(ZVGImageGetPixel(t_image, 3, 0, t_value));
    EXPECT_FALSE(ZVGImageGetPixel(t_image, -1, 0, t_value));
    EXPECT_TRUE(ZVGImageIsOpaque(t_image));
    EXPECT_FALSE(ZVGImageHasPartialTransparency(t_image));
    ZVGImageRelease(t_image);
    ZVGSize t_size = ZVGImageGetSize(nullptr);
    EXPECT_EQ(t_size.width, 0);
    // Alpha-only images count as partly transparent whatever their bytes.
    uint8_t t_alpha[4] = {0, 255, 255, 0};
    ZVGRaster t_mask = {kZVGRasterFormatAlpha, 2, 2, 2, t_alpha};
    ASSERT_TRUE(ZVGImageCreateWithRaster(t_mask, t_image));
    EXPECT_TRUE(ZVGImageHasPartialTransparency(t_image));
    ASSERT_TRUE(ZVGImageGetPixel(t_image, 1, 0, t_value));
    // The alpha byte comes back as the plain value, not shifted into the top byte of a colour.
    EXPECT_EQ(t_value, 255u);
    ZVGImageRelease(t_image);
    // A raster whose stride is shorter than its rows is refused.
    ZVGRaster t_short = {kZVGRasterFormatPremultipliedARGB, 4, 2, 8, t_rows.data()};
    // Four pixels of four bytes need 16 bytes a row, and this stride gives 8.
    EXPECT_FALSE(ZVGImageCreateWithRaster(t_short, t_image));
}

struct Rects
{
    std::vector<ZVGIntegerRectangle> list;
};

// p_context must point to a Rects. Rectangles are appended as they arrive, so the list keeps the
// order of iteration.
bool Collect(void *p_context, const ZVGIntegerRectangle &p_rect)
{
    static_cast<Rects *>(p_context)->list.push_back(p_rect);
    return true;
}

TEST(RegionTest, TouchingRectanglesBandIntoOne)
{
    ZVGRegionRef t_region;
    ASSERT_TRUE(ZVGRegionCreate(t_region));
    ZVGRegionAddRect(t_region, {0, 0, 10, 10});
    ZVGRegionAddRect(t_region, {10, 0, 10, 10});
    Rects t_rects;
    ASSERT_TRUE(ZVGRegionIterate(t_region, Collect, &t_rects));
    ASSERT_EQ(t_rects.list.size(), 1u);
    EXPECT_EQ(t_rects.list[0].width, 20u);
    ZVGIntegerRectangle t_bounds = ZVGRegionGetBounds(t_region);
    EXPECT_EQ(t_bounds.width, 20u);
    EXPECT_EQ(t_bounds.height, 10u);
    // An L shape bands into two rows, top to bottom.
    ZVGRegionAddRect(t_region, {0, 10, 5, 5});
    // Collect only appends, so without this the rectangle from the first walk would be counted
    // again.
    t_rects.list.clear();
    ZVGRegionIterate(t_region, Collect, &t_rects);
    ASSERT_EQ(t_rects.list.size(), 2u);
    EXPECT_EQ(t_rects.list[1].y, 10);
    EXPECT_EQ(t_rects.list[1].width, 5u);
    // The rectangle lies wholly outside the region: an empty result still counts as success.
    EXPECT_TRUE(ZVGRegionIntersectRect(t_region, {100, 100, 5, 5}));
    EXPECT_TRUE(ZVGRegionIsEmpty(t_region));
    EXPECT_FALSE(ZVGRegionAddRegion(t_region, nullptr));
    ZVGRegionDestroy(t_region);
}

TEST(RegionTest, TransformedCopiesScaleBoundsOrCoverTheRotatedOutline)
{
    ZVGRegionRef t_region, t_copy;
    ASSERT_TRUE(ZVGRegionCreate(t_region));
    ZVGRegionSetRect(t_region, {0, 0, 10, 10});
    ASSERT_TRUE(ZVGRegionCopyWithTransform(t_region, ZVGAffineTransformMakeScale(1.5f, 1.5f), t_copy));
    ZVGIntegerRectangle t_bounds = ZVGRegionGetBounds(t_copy);
    EXPECT_EQ(t_bounds.width, 15u);
    EXPECT_EQ(t_bounds.height, 15u);
    ZVGRegionDestroy(t_copy);
    ASSERT_TRUE(ZVGRegionCopyWithTransform(t_region, ZVGAffineTransformMakeRotation(45), t_copy));
    t_bounds = ZVGRegionGetBounds(t_copy);
    // The square turned about its corner spans x from -7.07 to 7.07 and y from 0 to 14.14.
    EXPECT_EQ(t_bounds.x, -7);
    EXPECT_EQ(t_bounds.y, 0);
    // The bounds follow the nearest whole pixels here and do not grow outward: 14.14 gives 14, not
    // 15.
    EXPECT_EQ(t_bounds.height, 14u);
    ZVGRegionRef t_probe;
    ZVGRegionCreate(t_probe);
    // This probe, x -1 to 1 and y 6 to 8, sits on the vertical axis where the diamond is widest,
    // so it keeps its full width.
    ZVGRegionSetRect(t_probe, {-1, 6, 2, 2});
    ZVGRegionIntersectRegion(t_probe, t_copy);
    EXPECT_EQ(ZVGRegionGetBounds(t_probe).width, 2u);
    // Inside the bounding box but outside the diamond: down to y 2 the outline reaches only to x
    // -2, and the probe ends at -5. A copy made from the box alone would fail here.
    ZVGRegionSetRect(t_probe, {-7, 0, 2, 2});
    ZVGRegionIntersectRegion(t_probe, t_copy);
    EXPECT_TRUE(ZVGRegionIsEmpty(t_probe));
    ZVGRegionDestroy(t_probe);
    ZVGRegionDestroy(t_copy);
    ZVGRegionDestroy(t_region);
}
} // namespace

// Alpha rasters that the library allocates: zeroed, one byte a pixel, and a block an image can adopt
// (the sanitizer build reports a leak or a wrong free).
#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/image.h"
#include "graphics/raster.h"

namespace
{

TEST(RasterTest, AlphaRastersAreZeroedBlocksThatAnImageCanAdopt)
{
    ZVGRaster t_raster{};
    ASSERT_TRUE(ZVGRasterCreateAlpha(5, 3, t_raster));
    EXPECT_EQ(t_raster.format, kZVGRasterFormatAlpha);
    EXPECT_EQ(t_raster.width, 5u);
    EXPECT_EQ(t_raster.height, 3u);
    EXPECT_EQ(t_raster.stride, 5u);
    const uint8_t *t_bytes = static_cast<const uint8_t *>(t_raster.pixels);
    int t_set = 0;
    for (int i = 0; i < 15; i++)
        t_set += t_bytes[i] != 0;
    EXPECT_EQ(t_set, 0);
    ZVGRasterFreePixels(t_raster);
    EXPECT_EQ(t_raster.pixels, nullptr);
    ZVGRasterFreePixels(t_raster);

    struct Case
    {
        uint32_t width, height;
    };
    const Case kRefused[] = {{0, 4}, {4, 0}, {0x80000000u, 1}, {65536, 65536}};
    for (const Case &t_case : kRefused)
    {
        ZVGRaster t_none{};
        EXPECT_FALSE(ZVGRasterCreateAlpha(t_case.width, t_case.height, t_none)) << t_case.width << "x" << t_case.height;
        EXPECT_EQ(t_none.pixels, nullptr);
    }

    // The renderer reads rows at strides of whole words: a width of 4 gives one.
    ZVGRaster t_adopted{};
    ASSERT_TRUE(ZVGRasterCreateAlpha(4, 2, t_adopted));
    static_cast<uint8_t *>(t_adopted.pixels)[5] = 200;
    ZVGImageRef t_image = nullptr;
    ASSERT_TRUE(ZVGImageCreateWithRasterAndRelease(t_adopted, t_image));
    uint32_t t_value = 1;
    ASSERT_TRUE(ZVGImageGetPixel(t_image, 1, 1, t_value));
    EXPECT_EQ(t_value, 200u);
    ASSERT_TRUE(ZVGImageGetPixel(t_image, 0, 0, t_value));
    EXPECT_EQ(t_value, 0u);
    ZVGImageRelease(t_image);
}

} // namespace

/*
 * Checks the software compositor by drawing tiles and fills into a small pixel buffer and then
 * counting or reading the pixels. The fixture makes a tile cache, a compositor on top of it, one
 * white tile and a region, and begins compositing in its constructor. The tests then call through
 * the compositor's table of functions, passing its context each time, and the results land
 * directly in the fixture's buffer. Each test has to end the compositing itself before the fixture
 * is torn down.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/region.h"
#include "graphics/software_compositor.h"
#include "graphics/tile_cache.h"

namespace
{

constexpr uint32_t kTile = 16;
constexpr uint32_t kSide = 40;
constexpr uint32_t kBack = 0xFF000000;

struct Fixture
{
    ZVTileCache *cache = nullptr;
    ZVTileCacheCompositor c{};
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kSide) * kSide, kBack);
    // The surface holds the fixture's own address, so a fixture must not be copied or moved.
    ZVTileCacheSurface surface{this, Lock, Unlock};
    ZVGRegionRef region = nullptr;
    uint32_t tile = 0;

    static bool Lock(void *p_context, const ZVGIntegerRectangle &p_rect, ZVGRaster &r_raster)
    {
        Fixture *t_fixture = static_cast<Fixture *>(p_context);
        // The raster points straight into the buffer, so there is nothing to write back on
        // unlocking. The stride stays that of a full row, 160 bytes, however narrow the area is;
        // an area at (4, 4) starts at element 4 * 40 + 4 = 164. The rectangle is not checked and
        // has to lie within the buffer.
        r_raster = ZVGRaster{kZVGRasterFormatPremultipliedARGB, p_rect.width, p_rect.height, kSide * 4,
                             t_fixture->pixels.data() + size_t(p_rect.y) * kSide + size_t(p_rect.x)};
        return true;
    }
    static void Unlock(void *, const ZVGIntegerRectangle &, const ZVGRaster &) {}

    // A tile of opaque white, composited into a locked area of {4, 4, 30, 30}.
    Fixture()
    {
        EXPECT_TRUE(ZVTileCacheCreate(kTile, 1 << 20, cache));
        EXPECT_TRUE(ZVSoftwareCompositorCreate(cache, &c));
        std::vector<uint32_t> t_white(size_t(kTile) * kTile, 0xFFFFFFFF);
        EXPECT_TRUE(c.tile_create(c.context, kTile, t_white.data(), kTile * 4, tile));
        EXPECT_TRUE(ZVGRegionCreate(region));
        ZVGRegionSetRect(region, ZVGIntegerRectangle{4, 4, 30, 30});
        EXPECT_TRUE(c.composite_begin(c.context, &surface, region));
    }
    // Goes backwards through the construction: the tile is released through the compositor, so
    // that must still exist, and the cache goes last because the compositor was created on it.
    ~Fixture()
    {
        c.tile_release(c.context, tile);
        c.destroy(c.context);
        ZVGRegionDestroy(region);
        ZVTileCacheDestroy(cache);
    }
    int Count(uint32_t p_pixel) const
    {
        int t_count = 0;
        for (uint32_t t_value : pixels)
            t_count += t_value == p_pixel;
        return t_count;
    }
};

TEST(SoftwareCompositorTest, TilesAndFillsDrawOnlyWhereTheyMeetTheLockedAreaAndTheClip)
{
    Fixture f;
    // Overlaps the locked area's corner by 2 × 2 pixels.
    ASSERT_TRUE(f.c.composite_tile(f.c.context, -10, -10, f.tile));
    // The tile covers -10 to 5 on both axes and the locked area starts at 4, so only columns and
    // rows 4 and 5 are drawn. Pixel (3, 3) lies under the tile but outside the area and keeps its
    // black.
    EXPECT_EQ(f.Count(0xFFFFFFFF), 4);
    EXPECT_EQ(f.pixels[5 * kSide + 5], 0xFFFFFFFFu);
    EXPECT_EQ(f.pixels[3 * kSide + 3], kBack);
    // Wholly outside.
    ASSERT_TRUE(f.c.composite_tile(f.c.context, 100, 100, f.tile));
    EXPECT_EQ(f.Count(0xFFFFFFFF), 4);
    // A fill inside a sprite group's clip {20, 20, 5, 5}.
    ASSERT_TRUE(f.c.layer_begin(f.c.context, ZVGIntegerRectangle{20, 20, 5, 5}, 255, 3));
    // A fill takes only a position; its size is that of a tile, here 16 to 31. The clip keeps 20
    // to 24 of that, 5 * 5 = 25 pixels.
    ASSERT_TRUE(f.c.composite_fill(f.c.context, 16, 16, 0xFFFF0000));
    EXPECT_EQ(f.Count(0xFFFF0000), 25);
    // At opacity 0 nothing changes.
    ASSERT_TRUE(f.c.layer_begin(f.c.context, ZVGIntegerRectangle{0, 0, 40, 40}, 0, 3));
    ASSERT_TRUE(f.c.composite_fill(f.c.context, 16, 16, 0xFF00FF00));
    EXPECT_EQ(f.Count(0xFF00FF00), 0);
    // After the group, source-over at full opacity over the whole locked area again.
    ASSERT_TRUE(f.c.layer_end(f.c.context));
    // The second layer_begin replaced the first without an end between them, and a single
    // layer_end is enough to lift the clip. The whole tile, 16 * 16 = 256 pixels, lies within the
    // locked area and also covers the red.
    ASSERT_TRUE(f.c.composite_fill(f.c.context, 16, 16, 0xFF00FF00));
    EXPECT_EQ(f.Count(0xFF00FF00), 256);
    f.c.composite_end(f.c.context, &f.surface);
}

TEST(SoftwareCompositorTest, AHalfOpaqueFillIsMixedOverTheDestination)
{
    Fixture f;
    ASSERT_TRUE(f.c.layer_begin(f.c.context, ZVGIntegerRectangle{0, 0, 40, 40}, 255, 3));
    // Premultiplied white at alpha 128 over opaque black.
    ASSERT_TRUE(f.c.composite_fill(f.c.context, 4, 4, 0x80808080));
    // Source-over on black gives 0x80 + 0 in each colour, and in alpha 128 + 127 = 255, so the
    // result is opaque again.
    EXPECT_EQ(f.pixels[4 * kSide + 4], 0xFF808080u);
    // An ink the compositor does not support is refused through the return value; 50 is refused
    // where 3 was accepted.
    EXPECT_FALSE(f.c.layer_begin(f.c.context, ZVGIntegerRectangle{0, 0, 40, 40}, 255, 50));
    // The compositor leaves this entry of the table empty, so a caller must test it before
    // calling.
    EXPECT_EQ(f.c.snapshot_begin, nullptr);
    f.c.composite_end(f.c.context, &f.surface);
}

} // namespace

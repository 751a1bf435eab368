#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "graphics/context.h"
#include "graphics/region.h"
#include "graphics/tile_cache.h"
#include "tests/graphics/graphics_test_support.h"

namespace
{

constexpr uint32_t kTile = 32;
// Not a multiple of the tile size: the last column and row are partial.
constexpr uint32_t kWidth = 100, kHeight = 70;

// A layer that fills its rectangle with one colour (straight RGBA components).
struct Fill
{
    ZVGIntegerRectangle rect;
    float r, g, b, a;
    uint32_t id = 0;
    int draws = 0;
};

bool DrawFill(void *p_context, void *p_gcontext, const ZVGIntegerRectangle *)
{
    Fill *t_fill = static_cast<Fill *>(p_context);
    t_fill->draws += 1;
    ZVGContextRef t_context = static_cast<ZVGContextRef>(p_gcontext);
    ZVGContextSetFillRGBAColor(t_context, t_fill->r, t_fill->g, t_fill->b, t_fill->a);
    ZVGContextAddRectangle(t_context, ZVGRectangle{float(t_fill->rect.x), float(t_fill->rect.y),
                                                   float(t_fill->rect.width), float(t_fill->rect.height)});
    ZVGContextFill(t_context);
    return true;
}

bool FailDraw(void *, void *, const ZVGIntegerRectangle *)
{
    return false;
}

// A surface over a plain block of pixels, the size of the viewport.
struct Surface
{
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0);
    int locks = 0;
    ZVTileCacheSurface table{this, Lock, Unlock};

    static bool Lock(void *p_context, const ZVGIntegerRectangle &p_rect, ZVGRaster &r_raster)
    {
        Surface *t_surface = static_cast<Surface *>(p_context);
        t_surface->locks += 1;
        r_raster = ZVGRaster{kZVGRasterFormatPremultipliedARGB, p_rect.width, p_rect.height, kWidth * 4,
                             t_surface->pixels.data() + size_t(p_rect.y) * kWidth + size_t(p_rect.x)};
        return true;
    }
    static void Unlock(void *, const ZVGIntegerRectangle &, const ZVGRaster &) {}
};

// The scene, front to back: an opaque blue square, a half-transparent red band, and a grey background far
// larger than the viewport, as a window's background is, so that it closes the partial cells too.
struct Scene
{
    Fill layers[3] = {
        {{40, 20, 40, 40}, 0, 0, 1, 1},
        {{10, 10, 70, 30}, 1, 0, 0, 0.5f},
        {{0, 0, 8192, 8192}, 0.8f, 0.8f, 0.8f, 1},
    };

    void Frame(ZVTileCache *p_cache)
    {
        ZVTileCacheBeginFrame(p_cache);
        for (int i = 0; i < 3; i++)
        {
            ZVTileCacheLayerRecord t_layer{};
            t_layer.id = layers[i].id;
            t_layer.rect = t_layer.clip = layers[i].rect;
            t_layer.opaque = layers[i].a == 1;
            t_layer.opacity = 255;
            t_layer.ink = 29;
            t_layer.callback = DrawFill;
            t_layer.context = &layers[i];
            ZVTileCacheRenderScenery(p_cache, &t_layer);
            layers[i].id = t_layer.id;
        }
        ZVTileCacheEndFrame(p_cache);
    }

    // The same layers drawn straight into a context, back to front.
    std::vector<uint32_t> Direct()
    {
        ZVGContextRef t_context = graphics_test::NewContext(kWidth, kHeight);
        for (int i = 2; i >= 0; i--)
        {
            int t_draws = layers[i].draws;
            DrawFill(&layers[i], t_context, &layers[i].rect);
            layers[i].draws = t_draws;
        }
        std::vector<uint32_t> t_pixels(size_t(kWidth) * kHeight);
        for (uint32_t y = 0; y < kHeight; y++)
            for (uint32_t x = 0; x < kWidth; x++)
                t_pixels[size_t(y) * kWidth + x] = graphics_test::PixelAt(t_context, x, y);
        ZVGContextRelease(t_context);
        return t_pixels;
    }
};

struct CacheFixture
{
    ZVTileCache *cache = nullptr;
    CacheFixture(uint32_t p_limit = 1 << 20)
    {
        EXPECT_TRUE(ZVTileCacheCreate(kTile, p_limit, cache));
        ZVTileCacheSetViewport(cache, ZVGIntegerRectangle{0, 0, kWidth, kHeight});
        ZVTileCacheSetCompositor(cache, kZVTileCacheCompositorSoftware);
    }
    ~CacheFixture() { ZVTileCacheDestroy(cache); }

    std::vector<uint32_t> Composite()
    {
        Surface t_surface;
        ZVGRegionRef t_region = nullptr;
        EXPECT_TRUE(ZVGRegionCreate(t_region));
        ZVGRegionSetRect(t_region, ZVGIntegerRectangle{0, 0, kWidth, kHeight});
        EXPECT_TRUE(ZVTileCacheComposite(cache, &t_surface.table, t_region));
        ZVGRegionDestroy(t_region);
        return t_surface.pixels;
    }
    ZVTileCacheStatistics Statistics()
    {
        ZVTileCacheStatistics t_statistics;
        ZVTileCacheGetStatistics(cache, t_statistics);
        return t_statistics;
    }
};

int CountDifferences(const std::vector<uint32_t> &p_a, const std::vector<uint32_t> &p_b)
{
    int t_count = 0;
    for (size_t i = 0; i < p_a.size(); i++)
        t_count += p_a[i] != p_b[i];
    return t_count;
}

TEST(TileCacheTest, AFrameCompositedIsPixelIdenticalToTheLayersDrawnDirectly)
{
    CacheFixture t_fixture;
    Scene t_scene;
    t_scene.Frame(t_fixture.cache);
    ASSERT_TRUE(ZVTileCacheIsValid(t_fixture.cache));
    std::vector<uint32_t> t_composited = t_fixture.Composite();
    std::vector<uint32_t> t_direct = t_scene.Direct();
    EXPECT_EQ(CountDifferences(t_composited, t_direct), 0);
    // A few pixels the scene fixes: the background, the red band over it, the blue square.
    EXPECT_EQ(t_composited[5 * kWidth + 5], 0xFFCCCCCCu);
    EXPECT_EQ(t_composited[25 * kWidth + 60], 0xFF0000FFu);
    EXPECT_EQ(t_composited[65 * kWidth + 99], 0xFFCCCCCCu);
    // Each layer was drawn once for all the tiles of the frame: 4 × 3 cells.
    EXPECT_EQ(t_fixture.Statistics().tiles_rendered, 12u);
    EXPECT_EQ(t_fixture.Statistics().layers_drawn, 3u);
    for (const Fill &t_layer : t_scene.layers)
        EXPECT_EQ(t_layer.draws, 1);
    // Only the tiles that show more than one colour hold compositor memory.
    EXPECT_GT(ZVTileCacheGetByteCount(t_fixture.cache), 0u);
    EXPECT_LT(ZVTileCacheGetByteCount(t_fixture.cache), 12u * kTile * kTile * 4);
}

TEST(TileCacheTest, OnlyTheTilesOfAChangedLayerAreRedrawn)
{
    CacheFixture t_fixture;
    Scene t_scene;
    t_scene.Frame(t_fixture.cache);
    std::vector<uint32_t> t_first = t_fixture.Composite();

    // An unchanged frame renders nothing and shows the same.
    t_scene.Frame(t_fixture.cache);
    EXPECT_EQ(t_fixture.Statistics().tiles_rendered, 12u);
    EXPECT_EQ(t_fixture.Statistics().layers_drawn, 3u);
    EXPECT_EQ(CountDifferences(t_fixture.Composite(), t_first), 0);

    // The blue square turns green: its cells (columns 1-2, rows 0-1) are rendered again, nothing else.
    t_scene.layers[0].g = 1;
    t_scene.layers[0].b = 0;
    ZVTileCacheUpdateScenery(t_fixture.cache, t_scene.layers[0].id, t_scene.layers[0].rect);
    t_scene.Frame(t_fixture.cache);
    ASSERT_TRUE(ZVTileCacheIsValid(t_fixture.cache));
    EXPECT_EQ(t_fixture.Statistics().tiles_rendered, 12u + 4u);
    std::vector<uint32_t> t_changed = t_fixture.Composite();
    EXPECT_EQ(CountDifferences(t_changed, t_scene.Direct()), 0);
    EXPECT_EQ(t_changed[25 * kWidth + 60], 0xFF00FF00u);
}

// Tiles whose layers were not declared again keep their cells until dropped; dropping an area must reach
// them too.
TEST(TileCacheTest, AnAreaDropReachesTilesOfLayersNotDeclaredAgain)
{
    CacheFixture t_fixture;
    Scene t_scene;
    t_scene.Frame(t_fixture.cache);
    for (Fill &t_layer : t_scene.layers)
        t_layer.id = 0;
    t_scene.Frame(t_fixture.cache);
    EXPECT_EQ(t_fixture.Statistics().tiles_rendered, 24u);
    ZVTileCacheUpdateSceneryArea(t_fixture.cache, ZVGIntegerRectangle{0, 0, kWidth, kHeight});
    t_scene.Frame(t_fixture.cache);
    EXPECT_EQ(t_fixture.Statistics().tiles_rendered, 36u);
    EXPECT_EQ(CountDifferences(t_fixture.Composite(), t_scene.Direct()), 0);
}

TEST(TileCacheTest, AViewportResizeKeepsTheCompleteCellsOnly)
{
    CacheFixture t_fixture;
    Scene t_scene;
    t_scene.Frame(t_fixture.cache);
    // Wider: the complete cells of the old grid (3 × 2) stay; the partial last column and row go.
    ZVTileCacheSetViewport(t_fixture.cache, ZVGIntegerRectangle{0, 0, kWidth + 28, kHeight});
    t_scene.Frame(t_fixture.cache);
    // The new grid is 4 × 3; 6 tiles were kept.
    EXPECT_EQ(t_fixture.Statistics().tiles_rendered, 12u + 6u);
}

TEST(TileCacheTest, FailuresMakeTheCacheInvalidUntilAFlush)
{
    // Room for one tile of compositor memory while the frame needs several.
    {
        CacheFixture t_fixture(kTile * kTile * 4);
        Scene t_scene;
        t_scene.Frame(t_fixture.cache);
        EXPECT_FALSE(ZVTileCacheIsValid(t_fixture.cache));
        ZVTileCacheFlush(t_fixture.cache);
        EXPECT_TRUE(ZVTileCacheIsValid(t_fixture.cache));
        EXPECT_TRUE(ZVTileCacheIsFlushed(t_fixture.cache));
        ZVTileCacheSetCacheLimit(t_fixture.cache, 1 << 20);
        t_scene.Frame(t_fixture.cache);
        EXPECT_TRUE(ZVTileCacheIsValid(t_fixture.cache));
        EXPECT_FALSE(ZVTileCacheIsFlushed(t_fixture.cache));
        EXPECT_EQ(CountDifferences(t_fixture.Composite(), t_scene.Direct()), 0);
    }
    // A draw callback that fails.
    {
        CacheFixture t_fixture;
        ZVTileCacheBeginFrame(t_fixture.cache);
        ZVTileCacheLayerRecord t_layer{};
        t_layer.rect = t_layer.clip = ZVGIntegerRectangle{0, 0, kWidth, kHeight};
        t_layer.opaque = true;
        t_layer.opacity = 255;
        t_layer.callback = FailDraw;
        ZVTileCacheRenderScenery(t_fixture.cache, &t_layer);
        ZVTileCacheEndFrame(t_fixture.cache);
        EXPECT_FALSE(ZVTileCacheIsValid(t_fixture.cache));
    }
    // A sprite layer, which this cache does not build.
    {
        CacheFixture t_fixture;
        ZVTileCacheBeginFrame(t_fixture.cache);
        ZVTileCacheLayerRecord t_layer{};
        ZVTileCacheRenderSprite(t_fixture.cache, &t_layer);
        EXPECT_FALSE(ZVTileCacheIsValid(t_fixture.cache));
    }
}

TEST(TileCacheTest, CompositorTypesAndTheSoftwareSnapshot)
{
    CacheFixture t_fixture;
    EXPECT_TRUE(ZVTileCacheIsCompositorSupported(0));
    EXPECT_TRUE(ZVTileCacheIsCompositorSupported(1));
    for (uint32_t t_type = 2; t_type <= 5; t_type++)
        EXPECT_FALSE(ZVTileCacheIsCompositorSupported(t_type)) << t_type;
    ZVGRaster t_raster{};
    EXPECT_FALSE(ZVTileCacheSnapshot(t_fixture.cache, 0, kWidth | kHeight << 16, t_raster));
    // A type with no compositor here: a frame's first tile that needs memory makes the cache invalid.
    ZVTileCacheSetCompositor(t_fixture.cache, 4);
    EXPECT_EQ(ZVTileCacheGetCompositor(t_fixture.cache), 4u);
    Scene t_scene;
    t_scene.Frame(t_fixture.cache);
    EXPECT_FALSE(ZVTileCacheIsValid(t_fixture.cache));
}

} // namespace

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
}

// A sprite whose pixels are vertical stripes 16 wide in its own coordinates, red and half-transparent green
// by turns, so that any tile of it, wherever it is scrolled to, has content that shows where it lies.
struct Stripes
{
    ZVGIntegerRectangle rect;
    ZVGIntegerRectangle clip;
    uint32_t opacity = 255;
    // How far its pixels were scrolled right.
    int32_t scrolled = 0;
    uint32_t id = 0;
    int draws = 0;

    static bool Draw(void *p_context, void *p_gcontext, const ZVGIntegerRectangle *p_area)
    {
        Stripes *t_self = static_cast<Stripes *>(p_context);
        t_self->draws += 1;
        ZVGContextRef t_context = static_cast<ZVGContextRef>(p_gcontext);
        int32_t t_start = p_area->x >= 0 ? p_area->x / 16 * 16 : -((15 - p_area->x) / 16 * 16);
        for (int32_t x = t_start; x < p_area->x + int32_t(p_area->width); x += 16)
        {
            bool t_red = ((x / 16) & 1) == 0;
            ZVGContextSetFillRGBAColor(t_context, t_red ? 1 : 0, t_red ? 0 : 1, 0, t_red ? 1 : 0.5f);
            ZVGContextAddRectangle(t_context, ZVGRectangle{float(x), float(p_area->y), 16, float(p_area->height)});
            ZVGContextFill(t_context);
        }
        return true;
    }

    void Declare(ZVTileCache *p_cache)
    {
        ZVTileCacheLayerRecord t_layer{};
        t_layer.id = id;
        t_layer.rect = rect;
        t_layer.clip = clip;
        t_layer.opacity = opacity;
        t_layer.ink = 29;
        t_layer.callback = Draw;
        t_layer.context = this;
        ZVTileCacheRenderSprite(p_cache, &t_layer);
        id = t_layer.id;
    }

    // Drawn straight into a context at its place, its pixels scrolled as they are.
    void DrawDirect(ZVGContextRef p_context)
    {
        ZVGContextSave(p_context);
        ZVGIntegerRectangle t_shown = rect;
        ZVGContextClipToRect(p_context, ZVGRectangle{float(clip.x), float(clip.y), float(clip.width), float(clip.height)});
        ZVGContextClipToRect(p_context, ZVGRectangle{float(t_shown.x), float(t_shown.y), float(t_shown.width), float(t_shown.height)});
        ZVGContextTranslate(p_context, float(rect.x + scrolled), float(rect.y));
        ZVGIntegerRectangle t_area = {-scrolled - 16, 0, rect.width + 32, rect.height};
        int t_draws = draws;
        Draw(this, p_context, &t_area);
        draws = t_draws;
        ZVGContextRestore(p_context);
    }
};

// Front to back: a blue square (scenery, in front of the sprite over part of it), the stripes sprite, and
// the grey background.
struct SpriteScene
{
    Fill front = {{60, 0, 20, 40}, 0, 0, 1, 1};
    Stripes sprite = {{10, 10, 70, 40}, {0, 0, kWidth, kHeight}};
    Fill back = {{0, 0, 8192, 8192}, 0.8f, 0.8f, 0.8f, 1};
    bool with_front = true;

    void Frame(ZVTileCache *p_cache)
    {
        ZVTileCacheBeginFrame(p_cache);
        auto t_scenery = [&](Fill &x_fill) {
            ZVTileCacheLayerRecord t_layer{};
            t_layer.id = x_fill.id;
            t_layer.rect = t_layer.clip = x_fill.rect;
            t_layer.opaque = x_fill.a == 1;
            t_layer.opacity = 255;
            t_layer.ink = 29;
            t_layer.callback = DrawFill;
            t_layer.context = &x_fill;
            ZVTileCacheRenderScenery(p_cache, &t_layer);
            x_fill.id = t_layer.id;
        };
        if (with_front)
            t_scenery(front);
        sprite.Declare(p_cache);
        t_scenery(back);
        ZVTileCacheEndFrame(p_cache);
    }

    std::vector<uint32_t> Direct()
    {
        ZVGContextRef t_context = graphics_test::NewContext(kWidth, kHeight);
        ZVGContextRef t_layer = graphics_test::NewContext(kWidth, kHeight);
        int t_draws = back.draws;
        DrawFill(&back, t_context, &back.rect);
        back.draws = t_draws;
        // The sprite is composited at its opacity as a whole.
        sprite.DrawDirect(t_layer);
        std::vector<uint32_t> t_pixels(size_t(kWidth) * kHeight);
        for (uint32_t y = 0; y < kHeight; y++)
            for (uint32_t x = 0; x < kWidth; x++)
            {
                uint32_t t_under = graphics_test::PixelAt(t_context, x, y);
                uint32_t t_over = graphics_test::PixelAt(t_layer, x, y);
                uint32_t t_out = 0;
                uint32_t t_alpha = (t_over >> 24) * sprite.opacity / 255;
                for (int c = 0; c < 32; c += 8)
                {
                    uint32_t t_top = ((t_over >> c) & 0xFF) * sprite.opacity / 255;
                    t_out |= (t_top + ((t_under >> c) & 0xFF) * (255 - t_alpha) / 255) << c;
                }
                t_pixels[size_t(y) * kWidth + x] = t_out;
            }
        if (with_front)
            for (int32_t y = front.rect.y; y < front.rect.y + int32_t(front.rect.height); y++)
                for (int32_t x = front.rect.x; x < front.rect.x + int32_t(front.rect.width); x++)
                    t_pixels[size_t(y) * kWidth + x] = 0xFF0000FF;
        ZVGContextRelease(t_layer);
        ZVGContextRelease(t_context);
        return t_pixels;
    }
};

// Pixels that differ by more than the rounding of one blend in any channel.
int CountFarApart(const std::vector<uint32_t> &p_a, const std::vector<uint32_t> &p_b)
{
    int t_count = 0;
    for (size_t i = 0; i < p_a.size(); i++)
        for (int c = 0; c < 32; c += 8)
            if (std::abs(int((p_a[i] >> c) & 0xFF) - int((p_b[i] >> c) & 0xFF)) > 2)
            {
                t_count += 1;
                break;
            }
    return t_count;
}

TEST(TileCacheTest, ASpriteBetweenSceneryLayersIsCompositedAsTheyAreDrawnDirectly)
{
    CacheFixture t_fixture;
    SpriteScene t_scene;
    t_scene.Frame(t_fixture.cache);
    ASSERT_TRUE(ZVTileCacheIsValid(t_fixture.cache));
    EXPECT_NE(t_scene.sprite.id, 0u);
    std::vector<uint32_t> t_composited = t_fixture.Composite();
    EXPECT_EQ(CountFarApart(t_composited, t_scene.Direct()), 0);
    // Fixed pixels: a red stripe, the blue square over the sprite, the grey outside it.
    EXPECT_EQ(t_composited[20 * kWidth + 15], 0xFFFF0000u);
    EXPECT_EQ(t_composited[20 * kWidth + 65], 0xFF0000FFu);
    EXPECT_EQ(t_composited[60 * kWidth + 15], 0xFFCCCCCCu);
    // The sprite was drawn once, for its 3 × 2 visible tiles.
    EXPECT_EQ(t_scene.sprite.draws, 1);
    uint32_t t_rendered = t_fixture.Statistics().tiles_rendered;
    // The same frame again renders nothing and shows the same.
    t_scene.Frame(t_fixture.cache);
    EXPECT_EQ(t_fixture.Statistics().tiles_rendered, t_rendered);
    EXPECT_EQ(t_scene.sprite.draws, 1);
    EXPECT_EQ(CountDifferences(t_fixture.Composite(), t_composited), 0);
}

TEST(TileCacheTest, MovingFadingAndScrollingASpriteRenderOnlyWhatComesIntoView)
{
    CacheFixture t_fixture;
    SpriteScene t_scene;
    t_scene.with_front = false;
    t_scene.Frame(t_fixture.cache);
    ASSERT_TRUE(ZVTileCacheIsValid(t_fixture.cache));
    const uint32_t t_first = t_fixture.Statistics().tiles_rendered;

    // Moved by 13 pixels and faded to half: the same tiles, composited elsewhere at another opacity.
    t_scene.sprite.rect.x += 13;
    t_scene.sprite.rect.y += 5;
    t_scene.sprite.opacity = 128;
    t_scene.Frame(t_fixture.cache);
    ASSERT_TRUE(ZVTileCacheIsValid(t_fixture.cache));
    EXPECT_EQ(t_fixture.Statistics().tiles_rendered, t_first);
    EXPECT_EQ(CountFarApart(t_fixture.Composite(), t_scene.Direct()), 0);

    // Scrolled right by one tile: only the column that comes into view on the left is rendered (the
    // sprite's 40 rows touch 2 tile rows); scrolled back, nothing is.
    t_scene.sprite.opacity = 255;
    ZVTileCacheScrollSprite(t_fixture.cache, t_scene.sprite.id, int32_t(kTile), 0);
    t_scene.sprite.scrolled += int32_t(kTile);
    t_scene.Frame(t_fixture.cache);
    ASSERT_TRUE(ZVTileCacheIsValid(t_fixture.cache));
    EXPECT_EQ(t_fixture.Statistics().tiles_rendered, t_first + 2);
    EXPECT_EQ(CountFarApart(t_fixture.Composite(), t_scene.Direct()), 0);
    ZVTileCacheScrollSprite(t_fixture.cache, t_scene.sprite.id, -int32_t(kTile), 0);
    t_scene.sprite.scrolled -= int32_t(kTile);
    t_scene.Frame(t_fixture.cache);
    EXPECT_EQ(t_fixture.Statistics().tiles_rendered, t_first + 2);
    EXPECT_EQ(CountFarApart(t_fixture.Composite(), t_scene.Direct()), 0);

    // A part redrawn: only the one tile that holds sprite point 5,5 is rendered again.
    ZVTileCacheUpdateSprite(t_fixture.cache, t_scene.sprite.id, ZVGIntegerRectangle{5, 5, 4, 4});
    t_scene.Frame(t_fixture.cache);
    EXPECT_EQ(t_fixture.Statistics().tiles_rendered, t_first + 3);
    EXPECT_EQ(CountFarApart(t_fixture.Composite(), t_scene.Direct()), 0);
}

TEST(TileCacheTest, ASpriteThatKeepsScrollingOneWayIsRebasedAndStillShowsRight)
{
    CacheFixture t_fixture;
    SpriteScene t_scene;
    t_scene.with_front = false;
    t_scene.Frame(t_fixture.cache);
    // 300 tiles to the left, a tile a frame: past the 255 tile coordinates a sprite has.
    uint32_t t_most = 0;
    for (int i = 0; i < 300; i++)
    {
        uint32_t t_before = t_fixture.Statistics().tiles_rendered;
        ZVTileCacheScrollSprite(t_fixture.cache, t_scene.sprite.id, -int32_t(kTile), 0);
        t_scene.sprite.scrolled -= int32_t(kTile);
        t_scene.Frame(t_fixture.cache);
        ASSERT_TRUE(ZVTileCacheIsValid(t_fixture.cache)) << "after " << i + 1 << " tiles";
        t_most = std::max(t_most, t_fixture.Statistics().tiles_rendered - t_before);
    }
    EXPECT_EQ(CountFarApart(t_fixture.Composite(), t_scene.Direct()), 0);
    // Each step brings one column of 2 tiles into view, a re-basing no more than the visible tiles.
    EXPECT_LE(t_most, 8u);
}

// Removing a sprite keeps its slot until a flush; a flush forgets every sprite.
TEST(TileCacheTest, ARemovedSpriteTakesANewSlotAndAFlushForgetsThemAll)
{
    CacheFixture t_fixture;
    SpriteScene t_scene;
    t_scene.Frame(t_fixture.cache);
    uint32_t t_old = t_scene.sprite.id;
    ZVTileCacheRemoveSprite(t_fixture.cache, t_old);
    t_scene.sprite.id = 0;
    t_scene.Frame(t_fixture.cache);
    EXPECT_NE(t_scene.sprite.id, t_old);
    EXPECT_EQ(t_scene.sprite.draws, 2);
    EXPECT_EQ(CountFarApart(t_fixture.Composite(), t_scene.Direct()), 0);
    ZVTileCacheFlush(t_fixture.cache);
    t_scene.Frame(t_fixture.cache);
    EXPECT_EQ(t_scene.sprite.id, 1u);
    EXPECT_EQ(t_scene.sprite.draws, 3);
    EXPECT_EQ(CountFarApart(t_fixture.Composite(), t_scene.Direct()), 0);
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

// Redrawing a card of 200 controls (100 labelled buttons, 100 filled rectangle graphics) off-screen, with
// the tile cache (a frame of the unchanged card, then its tiles composited onto the surface) and without
// it (the card drawn into a bitmap), each beside cairo drawing the same rectangles and text onto an image
// surface directly, in the same run.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "bench/engine/drawing/card_of_controls.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/engine_globals.h"
#include "engine/stacks/card.h"
#include "engine/stacks/card_drawing.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_tile_cache.h"

namespace
{

constexpr int kWidth = kCardOfControlsWidth, kHeight = kCardOfControlsHeight;

struct Scene
{
    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;
    bool ready = false;
};

Scene &GetScene()
{
    static Scene s_scene;
    static bool s_made = false;
    if (s_made)
        return s_scene;
    s_made = true;
    if (!CardOfControlsMake("TileBench", s_scene.stack, s_scene.card))
        return s_scene;
    // A cache large enough for the whole card, so that an unchanged card is all reused tiles.
    ZVStackSetAcceleratedRendering(s_scene.stack, true);
    s_scene.ready = ZVStackGetTileCache(s_scene.stack) != nullptr;
    return s_scene;
}

struct Surface
{
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0);
    ZVTileCacheSurface table{this, Lock, Unlock};

    static bool Lock(void *p_context, const ZVGIntegerRectangle &p_rect, ZVGRaster &r_raster)
    {
        Surface *t_surface = static_cast<Surface *>(p_context);
        r_raster = ZVGRaster{kZVGRasterFormatPremultipliedARGB, p_rect.width, p_rect.height, kWidth * 4u,
                             t_surface->pixels.data() + size_t(p_rect.y) * kWidth + size_t(p_rect.x)};
        return true;
    }
    static void Unlock(void *, const ZVGIntegerRectangle &, const ZVGRaster &) {}
};

void CardRedrawTiled_Ours(benchmark::State &p_state)
{
    Scene &t_scene = GetScene();
    Surface t_surface;
    if (!t_scene.ready || !ZVStackRenderTileFrame(t_scene.stack))
    {
        p_state.SkipWithError("the card could not be made or cached");
        return;
    }
    for (auto _ : p_state)
    {
        if (!ZVStackRenderTileFrame(t_scene.stack) ||
            !ZVStackCompositeTileFrame(t_scene.stack, &t_surface.table, {0, 0, kWidth, kHeight}))
        {
            p_state.SkipWithError("the frame failed");
            break;
        }
        benchmark::DoNotOptimize(t_surface.pixels.data());
    }
}

void CardRedrawUntiled_Ours(benchmark::State &p_state)
{
    Scene &t_scene = GetScene();
    if (!t_scene.ready)
    {
        p_state.SkipWithError("the card could not be made");
        return;
    }
    CardOfControlsRenderEachIteration(p_state, t_scene.card, kWidth, kHeight);
}

// The same shapes and labels filled straight onto one cairo image surface.
void CardRedraw_Baseline(benchmark::State &p_state)
{
    cairo_surface_t *t_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : p_state)
    {
        cairo_t *t_cr = cairo_create(t_surface);
        CardOfControlsDrawWithCairo(t_cr);
        cairo_destroy(t_cr);
        cairo_surface_flush(t_surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(t_surface));
    }
    cairo_surface_destroy(t_surface);
}

} // namespace

BENCHMARK(CardRedrawTiled_Ours)->Name("CardRedrawTiled/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CardRedraw_Baseline)->Name("CardRedrawTiled/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(CardRedrawUntiled_Ours)->Name("CardRedrawUntiled/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CardRedraw_Baseline)->Name("CardRedrawUntiled/baseline")->Unit(benchmark::kMillisecond);

// Redrawing a card of 200 controls (100 labelled buttons, 100 filled rectangle graphics) off-screen, with
// the tile cache (a frame of the unchanged card, then its tiles composited onto the surface) and without
// it (the card drawn into a bitmap), each beside cairo drawing the same rectangles and text onto an image
// surface directly, in the same run.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "engine/controls/button.h"
#include "engine/controls/graphic.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/command_line.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/system_front_end.h"
#include "engine/stacks/card.h"
#include "engine/stacks/card_drawing.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_security.h"
#include "engine/stacks/stack_tile_cache.h"

namespace
{

constexpr int kWidth = 800, kHeight = 600;
constexpr int kControls = 200;

void Place(int i, int &x, int &y, int &w, int &h)
{
    x = 4 + (i % 10) * 79;
    y = 4 + (i / 10) * 29;
    w = 75;
    h = 25;
}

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
    if (!ZVSystemInitialize())
        return s_scene;
    ZVEngineSetGlobalDefaults();
    if (!ZVDeletedObjectsInitialize())
        return s_scene;
    if (g_engine.screen == nullptr)
        g_engine.screen = new ZVScreen();
    ZVEngineSetNoUserInterface(true);
    ZVStackSecurityInitialize();
    if (!ZVStackSecurityCreateStack(s_scene.stack))
        return s_scene;
    s_scene.stack->SetNameFromCString("TileBench");
    s_scene.stack->SetRect({0, 0, kWidth, kHeight});
    s_scene.card = new ZVCard();
    s_scene.stack->AppendCard(s_scene.card);
    s_scene.stack->SetCurrentCardField(s_scene.card);
    s_scene.card->SetSize(kWidth, kHeight);
    for (int i = 0; i < kControls; i++)
    {
        int x, y, w, h;
        Place(i, x, y, w, h);
        ZVControl *t_control;
        if (i % 2 == 0)
        {
            ZVButton *t_button = new ZVButton();
            t_button->SetNameFromCString(("Button " + std::to_string(i)).c_str());
            t_control = t_button;
        }
        else
        {
            ZVGraphic *t_graphic = new ZVGraphic();
            t_graphic->SetFlag(kZVGraphicFlagFilled, true);
            t_control = t_graphic;
        }
        t_control->SetOwner(s_scene.card);
        t_control->Attach(1, false);
        t_control->SetRect({int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)});
    }
    s_scene.card->Open();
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
    for (auto _ : p_state)
    {
        ZVImageBitmap *t_bitmap = ZVCardRenderSnapshot(t_scene.card, {0, 0, kWidth, kHeight}, kWidth, kHeight, true);
        if (t_bitmap == nullptr)
        {
            p_state.SkipWithError("no bitmap");
            break;
        }
        benchmark::DoNotOptimize(t_bitmap->pixels);
        ZVImageBitmapDestroy(t_bitmap);
    }
}

// The same shapes and labels filled straight onto one cairo image surface.
void CardRedraw_Baseline(benchmark::State &p_state)
{
    cairo_surface_t *t_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : p_state)
    {
        cairo_t *t_cr = cairo_create(t_surface);
        cairo_set_source_rgb(t_cr, 220 / 255.0, 220 / 255.0, 220 / 255.0);
        cairo_paint(t_cr);
        cairo_select_font_face(t_cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(t_cr, 14);
        for (int i = 0; i < kControls; i++)
        {
            int x, y, w, h;
            Place(i, x, y, w, h);
            cairo_rectangle(t_cr, x, y, w, h);
            cairo_set_source_rgb(t_cr, 220 / 255.0, 220 / 255.0, 220 / 255.0);
            cairo_fill(t_cr);
            cairo_rectangle(t_cr, x + 0.5, y + 0.5, w - 1, h - 1);
            cairo_set_source_rgb(t_cr, 0, 0, 0);
            cairo_set_line_width(t_cr, 1);
            cairo_stroke(t_cr);
            if (i % 2 == 0)
            {
                std::string t_label = "Button " + std::to_string(i);
                cairo_move_to(t_cr, x + 8, y + 17);
                cairo_show_text(t_cr, t_label.c_str());
            }
        }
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

// Drawing through a context beside the same drawing done with cairo directly: filling and stroking 10,000
// small antialiased paths, and compositing a 1920 x 1080 layer at half opacity.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdlib>
#include <vector>

#include "graphics/graphics.h"

namespace
{
constexpr int kPathCount = 10000;
constexpr int kCanvas = 1024;

// x and y are the corner that the path starts from; w and h are its extent to the right and
// downwards.
struct Shape
{
    float x, y, w, h;
};

const std::vector<Shape> &Shapes()
{
    static const std::vector<Shape> s_shapes = [] {
        std::vector<Shape> t_shapes;
        uint32_t t_seed = 12345;
        auto t_next = [&t_seed](int p_range) {
            // A linear congruential generator that relies on unsigned arithmetic wrapping at 32
            // bits. The low bits of such a generator repeat after short cycles, so the value used
            // is taken from bit 8 upwards.
            t_seed = t_seed * 1103515245 + 12345;
            return float((t_seed >> 8) % uint32_t(p_range));
        };
        // Elements of a braced list are evaluated from left to right, so the four draws always go
        // to x, y, w and h in that order. Positions reach 983 and sizes 35, so no shape extends
        // past 1018 and all stay on the 1024 canvas.
        for (int i = 0; i < kPathCount; i++)
            t_shapes.push_back({t_next(kCanvas - 40), t_next(kCanvas - 40), 4 + t_next(32), 4 + t_next(32)});
        return t_shapes;
    }();
    return s_shapes;
}

void StartLibrary()
{
    // The static makes initialisation run once however many benchmarks call this; later calls only
    // test the stored result.
    static bool s_started = ZVGraphicsInitialize();
    if (!s_started)
        std::abort();
}

// Each path: a triangle with a curved side.
void OursPaths(benchmark::State &p_state, bool p_stroke)
{
    StartLibrary();
    ZVGContextRef t_context;
    if (!ZVGContextCreate(kCanvas, kCanvas, true, t_context))
        std::abort();
    // The drawing settings are made once and hold for every path in every round, so only the
    // colour and the path are set inside the loop.
    ZVGContextSetShouldAntialias(t_context, true);
    ZVGContextSetStrokeWidth(t_context, 2);
    ZVGContextSetStrokeJoinStyle(t_context, kZVGJoinStyleRound);
    for (auto _ : p_state)
    {
        int i = 0;
        for (const Shape &s : Shapes())
        {
            // The shade goes through 0, 1/7 up to 6/7 and starts again. The counter is reset each
            // round, so all rounds paint the same colours.
            float t_shade = float(i++ % 7) / 7;
            if (p_stroke)
                ZVGContextSetStrokeRGBAColor(t_context, t_shade, 0.2f, 0.5f, 0.8f);
            else
                ZVGContextSetFillRGBAColor(t_context, t_shade, 0.2f, 0.5f, 0.8f);
            ZVGContextMoveTo(t_context, {s.x, s.y});
            ZVGContextLineTo(t_context, {s.x + s.w, s.y});
            // The curve runs from the top right corner to the bottom left one, and closing the
            // path then adds the straight left side.
            ZVGContextCubicTo(t_context, {s.x + s.w, s.y + s.h / 2}, {s.x + s.w / 2, s.y + s.h},
                              {s.x, s.y + s.h});
            ZVGContextCloseSubpath(t_context);
            if (p_stroke)
                ZVGContextStroke(t_context);
            else
                ZVGContextFill(t_context);
        }
    }
    // The drawing calls are not checked one by one; the context is asked once, after timing,
    // whether it is still valid.
    if (!ZVGContextIsValid(t_context))
        p_state.SkipWithError("the context failed");
    ZVGContextRelease(t_context);
}

void BaselinePaths(benchmark::State &p_state, bool p_stroke)
{
    cairo_surface_t *t_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCanvas, kCanvas);
    cairo_t *t_cr = cairo_create(t_surface);
    cairo_set_line_width(t_cr, 2);
    cairo_set_line_join(t_cr, CAIRO_LINE_JOIN_ROUND);
    for (auto _ : p_state)
    {
        int i = 0;
        for (const Shape &s : Shapes())
        {
            float t_shade = float(i++ % 7) / 7;
            // Each component is cut down to a whole number of 255ths, so 0.5 becomes 127.5, then
            // 127, and is passed as 127/255. The division by 255.0 is in floating point; an
            // integer one would give 0 for anything below full strength.
            cairo_set_source_rgba(t_cr, int(t_shade * 255) / 255.0, int(0.2f * 255) / 255.0, int(0.5f * 255) / 255.0,
                                  int(0.8f * 255) / 255.0);
            cairo_move_to(t_cr, s.x, s.y);
            cairo_line_to(t_cr, s.x + s.w, s.y);
            cairo_curve_to(t_cr, s.x + s.w, s.y + s.h / 2, s.x + s.w / 2, s.y + s.h, s.x, s.y + s.h);
            cairo_close_path(t_cr);
            if (p_stroke)
                cairo_stroke(t_cr);
            else
                cairo_fill(t_cr);
        }
    }
    // The cairo context holds its own reference to the surface, so the pixels are freed only once
    // both calls have been made.
    cairo_destroy(t_cr);
    cairo_surface_destroy(t_surface);
}

void BM_FillPathsOurs(benchmark::State &p_state)
{
    OursPaths(p_state, false);
}
void BM_FillPathsBaseline(benchmark::State &p_state)
{
    BaselinePaths(p_state, false);
}
void BM_StrokePathsOurs(benchmark::State &p_state)
{
    OursPaths(p_state, true);
}
void BM_StrokePathsBaseline(benchmark::State &p_state)
{
    BaselinePaths(p_state, true);
}

constexpr int kLayerWidth = 1920, kLayerHeight = 1080;

void BM_CompositeLayerOurs(benchmark::State &p_state)
{
    StartLibrary();
    ZVGContextRef t_context;
    if (!ZVGContextCreate(kLayerWidth, kLayerHeight, true, t_context))
        std::abort();
    for (auto _ : p_state)
    {
        // The opacity is set before the layer is begun and again in every round, so no round
        // depends on what the one before left behind. The rectangle itself is filled fully opaque.
        ZVGContextSetOpacity(t_context, 0.5f);
        ZVGContextBegin(t_context, false);
        ZVGContextSetFillRGBAColor(t_context, 0.1f, 0.6f, 0.3f, 1);
        ZVGContextAddRectangle(t_context, {0, 0, float(kLayerWidth), float(kLayerHeight)});
        ZVGContextFill(t_context);
        ZVGContextEnd(t_context);
    }
    if (!ZVGContextIsValid(t_context))
        p_state.SkipWithError("the context failed");
    ZVGContextRelease(t_context);
}

void BM_CompositeLayerBaseline(benchmark::State &p_state)
{
    cairo_surface_t *t_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kLayerWidth, kLayerHeight);
    cairo_t *t_cr = cairo_create(t_surface);
    for (auto _ : p_state)
    {
        // Drawing now goes to a temporary surface until the group is popped. Popping makes that
        // surface the source, and the paint call blends it onto the canvas as a whole.
        cairo_push_group(t_cr);
        cairo_set_source_rgba(t_cr, int(0.1f * 255) / 255.0, int(0.6f * 255) / 255.0, int(0.3f * 255) / 255.0, 1);
        cairo_rectangle(t_cr, 0, 0, kLayerWidth, kLayerHeight);
        cairo_fill(t_cr);
        cairo_pop_group_to_source(t_cr);
        // Half opacity cut down to 255ths in the same way as the colours: 0.5 * 255 is 127.5, so
        // 127.
        cairo_paint_with_alpha(t_cr, 127 / 255.0);
    }
    cairo_destroy(t_cr);
    cairo_surface_destroy(t_surface);
}
} // namespace

BENCHMARK(BM_FillPathsOurs)->Name("graphics fill 10000 paths/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPathsBaseline)->Name("graphics fill 10000 paths/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokePathsOurs)->Name("graphics stroke 10000 paths/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokePathsBaseline)->Name("graphics stroke 10000 paths/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositeLayerOurs)->Name("graphics composite 1920x1080 layer/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositeLayerBaseline)->Name("graphics composite 1920x1080 layer/baseline")->Unit(benchmark::kMillisecond);

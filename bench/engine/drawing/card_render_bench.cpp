// Rendering a card of 200 controls (100 labelled buttons, 100 filled rectangle graphics) into an off-screen
// bitmap through the engine (again, with its labels' masks kept, and as a first drawing, with no mask or
// glyph ink kept), beside cairo drawing the same rectangles and text directly (again, and as a first
// drawing, in a font face of its own that has rendered no glyph yet); and exporting the bitmap as PNG
// through the engine's encoder, beside libpng writing the same pixels, in the same run. Each comparison is
// made at 1x, 4x and 16x: a card of that many times the controls and the pixels.
#include <benchmark/benchmark.h>

#include <cairo-ft.h>
#include <cairo.h>
#include "bench/support/bench_font_file.h"
#include <png.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/engine/drawing/card_of_controls.h"
#include "bench/support/bench_scales.h"
#include "engine/drawing/text_masks.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/image_codecs.h"
#include "engine/objects/engine_globals.h"
#include "engine/program/program.h"
#include "engine/stacks/card.h"
#include "engine/stacks/card_drawing.h"
#include "engine/stacks/stack.h"
#include "foundation/string.h"
#include "graphics/platform_text.h"
#include "graphics/platform_text_draw.h"
#include "platform/system_interface.h"

namespace
{

struct Scene
{
    int scale = 0;
    int width = 0, height = 0;
    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;
    bool ready = false;
    ZVImageBitmap *bitmap = nullptr;
};

// The card at the benchmark's scale (its argument), made at its first use.
Scene &GetScene(const benchmark::State &p_state)
{
    static Scene s_scenes[kBenchScaleCount];
    Scene *t_scene = &s_scenes[BenchScaleIndex(p_state)];
    int t_scale = kBenchScales[BenchScaleIndex(p_state)];
    if (t_scene->scale != 0)
        return *t_scene;
    t_scene->scale = t_scale;
    t_scene->width = kCardOfControlsWidth * CardOfControlsSide(t_scale);
    t_scene->height = kCardOfControlsHeight * CardOfControlsSide(t_scale);
    std::string t_name = "Bench " + std::to_string(t_scale);
    t_scene->ready = CardOfControlsMake(t_name.c_str(), t_scene->stack, t_scene->card, t_scale);
    return *t_scene;
}

void CardRender_Ours(benchmark::State &p_state)
{
    Scene &t_scene = GetScene(p_state);
    if (!t_scene.ready)
    {
        p_state.SkipWithError("the card could not be made");
        return;
    }
    CardOfControlsRenderEachIteration(p_state, t_scene.card, t_scene.width, t_scene.height);
}

// Drops every label's mask, every glyph's ink and outline and every measure: what a process's first drawing
// of these labels finds (the labels are measured to be centred), as the baseline's fresh face has none of its
// glyphs either. Untimed, as a first drawing forgets nothing; the baseline makes its face untimed too.
void DropAllText()
{
    ZVTextMaskCacheClear();
    ZVGPlatformTextDropGlyphOutlines();
    ZVGTextMeasureCacheClear();
}

// The same with no text kept from the run before: every label measured and shaped again, its glyphs'
// outlines taken again and their ink made again (or the outlines filled), as on a first drawing. The faces
// stay loaded.
void CardRender_OursFirstDrawing(benchmark::State &p_state)
{
    Scene &t_scene = GetScene(p_state);
    if (!t_scene.ready)
    {
        p_state.SkipWithError("the card could not be made");
        return;
    }
    CardOfControlsRenderEachIteration(p_state, t_scene.card, t_scene.width, t_scene.height, DropAllText);
}

// The font file the labels' family is read from, whole, for the first drawings' faces; empty when there is
// none.
const std::vector<char> &LabelFaceBytes()
{
    static std::vector<char> s_bytes;
    static bool s_read = false;
    if (s_read)
        return s_bytes;
    s_read = true;
    std::string t_file = BenchFontFileOf(kCardOfControlsLabelFamily);
    if (!t_file.empty())
    {
        std::ifstream t_in(t_file, std::ios::binary);
        s_bytes.assign(std::istreambuf_iterator<char>(t_in), std::istreambuf_iterator<char>());
    }
    return s_bytes;
}

void DoneFace(void *p_face)
{
    FT_Done_Face(static_cast<FT_Face>(p_face));
}

// The same shapes and labels straight onto a cairo image surface, read back as straight pixels as the
// snapshot is; as a first drawing, in a face made afresh (from the file's bytes read before, untimed) so
// that cairo has no glyph of it yet, as the engine keeps its faces loaded but no label's ink.
void DrawBaseline(benchmark::State &p_state, bool p_first_drawing)
{
    static FT_Library s_library = nullptr;
    const std::vector<char> &t_font = LabelFaceBytes();
    if (p_first_drawing && ((s_library == nullptr && FT_Init_FreeType(&s_library) != 0) || t_font.empty()))
    {
        p_state.SkipWithError("no face of the labels' family to draw in");
        return;
    }
    // The straight pixels are read back into one buffer for all the runs: a new one each time, beside the
    // new surface, would have the allocator hand both back to the system and take them again, so that the
    // time would be the kernel's.
    const int t_scale = int(p_state.range(0));
    const int t_width = kCardOfControlsWidth * CardOfControlsSide(t_scale);
    const int t_height = kCardOfControlsHeight * CardOfControlsSide(t_scale);
    std::vector<uint32_t> t_pixels(size_t(t_width) * t_height);
    for (auto _ : p_state)
    {
        cairo_font_face_t *t_face = nullptr;
        if (p_first_drawing)
        {
            p_state.PauseTiming();
            FT_Face t_ft = nullptr;
            if (FT_New_Memory_Face(s_library, reinterpret_cast<const FT_Byte *>(t_font.data()), FT_Long(t_font.size()),
                                   0, &t_ft) != 0)
            {
                p_state.ResumeTiming();
                p_state.SkipWithError("the face could not be made");
                break;
            }
            t_face = cairo_ft_font_face_create_for_ft_face(t_ft, 0);
            static cairo_user_data_key_t s_key;
            cairo_font_face_set_user_data(t_face, &s_key, t_ft, DoneFace);
            p_state.ResumeTiming();
        }
        cairo_surface_t *t_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t_width, t_height);
        cairo_t *t_cr = cairo_create(t_surface);
        CardOfControlsDrawWithCairo(t_cr, t_face, t_scale);
        cairo_destroy(t_cr);
        if (t_face != nullptr)
            cairo_font_face_destroy(t_face);
        cairo_surface_flush(t_surface);
        const uint8_t *t_data = cairo_image_surface_get_data(t_surface);
        for (int y = 0; y < t_height; y++)
            std::copy_n(reinterpret_cast<const uint32_t *>(t_data + y * cairo_image_surface_get_stride(t_surface)),
                        t_width, t_pixels.data() + size_t(y) * t_width);
        benchmark::DoNotOptimize(t_pixels.data());
        cairo_surface_destroy(t_surface);
    }
}

void CardRender_Baseline(benchmark::State &p_state)
{
    DrawBaseline(p_state, false);
}

void CardRender_BaselineFirstDrawing(benchmark::State &p_state)
{
    DrawBaseline(p_state, true);
}

// The card at the benchmark's scale, rendered once.
ZVImageBitmap *SceneBitmap(const benchmark::State &p_state)
{
    Scene &t_scene = GetScene(p_state);
    if (t_scene.bitmap == nullptr && t_scene.ready)
        t_scene.bitmap = ZVCardRenderSnapshot(t_scene.card, {0, 0, uint16_t(t_scene.width), uint16_t(t_scene.height)},
                                              uint32_t(t_scene.width), uint32_t(t_scene.height), true);
    return t_scene.bitmap;
}

void CardPNG_Ours(benchmark::State &p_state)
{
    ZVImageBitmap *t_bitmap = SceneBitmap(p_state);
    if (t_bitmap == nullptr)
    {
        p_state.SkipWithError("no bitmap");
        return;
    }
    for (auto _ : p_state)
    {
        std::vector<uint8_t> t_bytes;
        if (!ZVImageExportPNG(t_bitmap, nullptr, t_bytes))
        {
            p_state.SkipWithError("the encoder failed");
            break;
        }
        benchmark::DoNotOptimize(t_bytes.data());
    }
}

void Append(png_structp p_png, png_bytep p_data, png_size_t p_length)
{
    auto *t_out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(p_png));
    t_out->insert(t_out->end(), p_data, p_data + p_length);
}

// libpng writing the same pixels as 8-bit RGB (the card is opaque) into memory, default compression.
void CardPNG_Baseline(benchmark::State &p_state)
{
    ZVImageBitmap *t_bitmap = SceneBitmap(p_state);
    if (t_bitmap == nullptr)
    {
        p_state.SkipWithError("no bitmap");
        return;
    }
    std::vector<uint8_t> t_row(size_t(t_bitmap->width) * 3);
    for (auto _ : p_state)
    {
        std::vector<uint8_t> t_bytes;
        png_structp t_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop t_info = png_create_info_struct(t_png);
        if (setjmp(png_jmpbuf(t_png)))
        {
            png_destroy_write_struct(&t_png, &t_info);
            p_state.SkipWithError("libpng failed");
            break;
        }
        png_set_write_fn(t_png, &t_bytes, Append, nullptr);
        png_set_IHDR(t_png, t_info, t_bitmap->width, t_bitmap->height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(t_png, t_info);
        for (uint32_t y = 0; y < t_bitmap->height; y++)
        {
            const uint32_t *t_pixels = t_bitmap->Row(y);
            for (uint32_t x = 0; x < t_bitmap->width; x++)
            {
                t_row[3 * x] = uint8_t(t_pixels[x] >> 16);
                t_row[3 * x + 1] = uint8_t(t_pixels[x] >> 8);
                t_row[3 * x + 2] = uint8_t(t_pixels[x]);
            }
            png_write_row(t_png, t_row.data());
        }
        png_write_end(t_png, nullptr);
        png_destroy_write_struct(&t_png, &t_info);
        benchmark::DoNotOptimize(t_bytes.data());
    }
}

// libpng writing the very file the export makes (the card has few colours, so it is a palette PNG at the
// default level, with the same palette, gamma and rows), from indices made before the timing: the peer of
// the whole export, palette numbering included.
void CardPNGPalette_Baseline(benchmark::State &p_state)
{
    ZVImageBitmap *t_bitmap = SceneBitmap(p_state);
    ZVImageIndexedBitmap *t_indexed = nullptr;
    if (t_bitmap == nullptr || !ZVImageBitmapConvertToIndexed(t_bitmap, false, t_indexed))
    {
        p_state.SkipWithError("no palette form of the card");
        return;
    }
    png_color t_palette[256];
    for (uint32_t i = 0; i < t_indexed->palette_count; i++)
        t_palette[i] = png_color{png_byte(t_indexed->palette[i].red >> 8), png_byte(t_indexed->palette[i].green >> 8),
                                 png_byte(t_indexed->palette[i].blue >> 8)};
    std::vector<uint8_t> t_ours;
    bool t_same = ZVImageExportPNG(t_bitmap, nullptr, t_ours);
    for (auto _ : p_state)
    {
        std::vector<uint8_t> t_bytes;
        png_structp t_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop t_info = png_create_info_struct(t_png);
        if (setjmp(png_jmpbuf(t_png)))
        {
            png_destroy_write_struct(&t_png, &t_info);
            p_state.SkipWithError("libpng failed");
            break;
        }
        png_set_write_fn(t_png, &t_bytes, Append, nullptr);
        png_set_IHDR(t_png, t_info, t_indexed->width, t_indexed->height, 8, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(t_png, t_info, t_palette, int(t_indexed->palette_count));
        png_set_gAMA(t_png, t_info, 1.0 / 2.2);
        png_write_info(t_png, t_info);
        for (uint32_t y = 0; y < t_indexed->height; y++)
            png_write_row(t_png, t_indexed->indices + size_t(y) * t_indexed->stride);
        png_write_end(t_png, t_info);
        png_destroy_write_struct(&t_png, &t_info);
        t_same = t_same && t_bytes == t_ours;
        benchmark::DoNotOptimize(t_bytes.data());
    }
    ZVImageIndexedBitmapDestroy(t_indexed);
    if (!t_same)
        p_state.SkipWithError("libpng wrote another file than the export");
}

} // namespace

// Each comparison at each scale, named "<what> at <scale>x/ours" and ".../baseline", the smaller scales first.
[[maybe_unused]] const bool s_registered = [] {
    const std::pair<const char *, void (*)(benchmark::State &)> t_runs[] = {
        {"CardRender/ours", CardRender_Ours},
        {"CardRender first drawing/ours", CardRender_OursFirstDrawing},
        {"CardRender/baseline", CardRender_Baseline},
        {"CardRender first drawing/baseline", CardRender_BaselineFirstDrawing},
        {"CardPNG/ours", CardPNG_Ours},
        {"CardPNG/baseline", CardPNG_Baseline},
        {"CardPNG same file/ours", CardPNG_Ours},
        {"CardPNG same file/baseline", CardPNGPalette_Baseline},
    };
    for (int t_scale : kBenchScales)
        for (const auto &[t_name, t_run] : t_runs)
        {
            std::string t_what(t_name);
            size_t t_side = t_what.rfind('/');
            t_what.insert(t_side, BenchAtScale(t_scale));
            benchmark::RegisterBenchmark(t_what.c_str(), t_run)->Arg(t_scale)->Unit(benchmark::kMillisecond);
        }
    return true;
}();

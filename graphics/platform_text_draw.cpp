#include "graphics/platform_text_draw.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/memory.h"
#include "foundation/string.h"
#include "graphics/context_private.h"
#include "graphics/shared_libraries.h"

namespace
{

// One face file, loaded once; each draw sets the size it needs before shaping and taking outlines.
struct DrawFace
{
    std::string file;
    int index;
    FT_Face face;
    cairo_font_face_t *cairo_face;
    // The shaper's font over the face, made on first use and kept, so that its shaping plans are kept too;
    // each use brings it to the face's size of the moment.
    hb_font_t *hb_font = nullptr;
    // The face's scale when the shaper's font was last brought to it: while the face keeps it (cairo sets
    // its own when it takes outlines), the shaper's font and the advances it keeps still hold.
    FT_Fixed shaped_x_scale = 0, shaped_y_scale = 0;
    FT_F26Dot6 shaped_size = -1;
};

// A request already matched: fontconfig's matching costs far more than the drawing of a short label.
struct Matched
{
    std::string family;
    uint32_t weight;
    bool italic, oblique;
    DrawFace *face;
};

struct DrawServices
{
    FT_Library library = nullptr;
    std::vector<DrawFace *> faces;
    std::vector<Matched> matched;
    // One scratch renderer for taking glyph outlines.
    cairo_surface_t *scratch = nullptr;
    cairo_t *cr = nullptr;
    // The shaper's buffer, emptied for each run.
    hb_buffer_t *buffer = nullptr;
    // The request matched last, its family held while kept (an immutable string keeps its text).
    ZVStringRef last_family = nullptr;
    uint32_t last_weight = 0;
    bool last_italic = false, last_oblique = false;
    DrawFace *last_face = nullptr;
};

// Kept for the process and never destroyed: cairo may still hold a face after its last draw.
DrawServices &Draw()
{
    static DrawServices *s_services = new DrawServices;
    return *s_services;
}

int FontconfigWeight(uint32_t p_weight)
{
    if (p_weight >= 7)
        return FC_WEIGHT_BOLD;
    if (p_weight == 6)
        return FC_WEIGHT_DEMIBOLD;
    if (p_weight <= 3)
        return FC_WEIGHT_LIGHT;
    return FC_WEIGHT_REGULAR;
}

DrawFace *MatchFace(const ZVGPlatformFontRequest &p_request);

DrawFace *FindFace(const ZVGPlatformFontRequest &p_request)
{
    // Fontconfig's configuration belongs to the text services: started here when nobody has yet.
    if (!ZVGPlatformTextInitialize() || !ZVGSharedLibraryOpen(kZVGSharedLibraryCairo))
        return nullptr;
    if (Draw().library == nullptr && g_freetype.FT_Init_FreeType(&Draw().library) != 0)
        return nullptr;
    DrawServices &D = Draw();
    if (D.last_face != nullptr && p_request.family == D.last_family && p_request.weight == D.last_weight &&
        p_request.italic == D.last_italic && p_request.oblique == D.last_oblique)
        return D.last_face;
    DrawFace *t_face = MatchFace(p_request);
    if (t_face != nullptr && p_request.family != nullptr && !ZVStringIsMutable(p_request.family))
    {
        ZVValueRelease(D.last_family);
        D.last_family = ZVValueRetain(p_request.family);
        D.last_weight = p_request.weight;
        D.last_italic = p_request.italic, D.last_oblique = p_request.oblique;
        D.last_face = t_face;
    }
    return t_face;
}

DrawFace *MatchFace(const ZVGPlatformFontRequest &p_request)
{
    std::string t_family = "DejaVu Sans";
    if (p_request.family != nullptr && ZVStringGetLength(p_request.family) > 0)
    {
        char *t_utf8 = nullptr;
        if (ZVStringConvertToCString(p_request.family, t_utf8))
        {
            t_family = t_utf8;
            ZVMemoryDeallocate(t_utf8);
        }
    }
    for (const Matched &t_matched : Draw().matched)
        if (t_matched.family == t_family && t_matched.weight == p_request.weight &&
            t_matched.italic == p_request.italic && t_matched.oblique == p_request.oblique)
            return t_matched.face;
    FcPattern *t_pattern = g_fontconfig.FcPatternCreate();
    if (t_pattern == nullptr)
        return nullptr;
    g_fontconfig.FcPatternAddString(t_pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(t_family.c_str()));
    g_fontconfig.FcPatternAddInteger(t_pattern, FC_WEIGHT, FontconfigWeight(p_request.weight));
    g_fontconfig.FcPatternAddInteger(t_pattern, FC_SLANT,
                                     p_request.italic ? FC_SLANT_ITALIC
                                                      : (p_request.oblique ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN));
    g_fontconfig.FcPatternAddDouble(t_pattern, FC_PIXEL_SIZE, p_request.size);
    g_fontconfig.FcConfigSubstitute(nullptr, t_pattern, FcMatchPattern);
    g_fontconfig.FcDefaultSubstitute(t_pattern);
    FcResult t_result;
    FcPattern *t_match = g_fontconfig.FcFontMatch(nullptr, t_pattern, &t_result);
    g_fontconfig.FcPatternDestroy(t_pattern);
    if (t_match == nullptr)
        return nullptr;
    FcChar8 *t_file = nullptr;
    int t_index = 0;
    std::string t_path;
    if (g_fontconfig.FcPatternGetString(t_match, FC_FILE, 0, &t_file) == FcResultMatch)
        t_path = reinterpret_cast<const char *>(t_file);
    g_fontconfig.FcPatternGetInteger(t_match, FC_INDEX, 0, &t_index);
    g_fontconfig.FcPatternDestroy(t_match);
    if (t_path.empty())
        return nullptr;
    for (DrawFace *t_face : Draw().faces)
        if (t_face->file == t_path && t_face->index == t_index)
        {
            Draw().matched.push_back({t_family, p_request.weight, p_request.italic, p_request.oblique, t_face});
            return t_face;
        }
    FT_Face t_ft;
    if (g_freetype.FT_New_Face(Draw().library, t_path.c_str(), t_index, &t_ft) != 0)
        return nullptr;
    cairo_font_face_t *t_cairo = g_cairo.cairo_ft_font_face_create_for_ft_face(t_ft, 0);
    if (g_cairo.cairo_font_face_status(t_cairo) != CAIRO_STATUS_SUCCESS)
    {
        g_cairo.cairo_font_face_destroy(t_cairo);
        g_freetype.FT_Done_Face(t_ft);
        return nullptr;
    }
    DrawFace *t_face = new (std::nothrow) DrawFace{t_path, t_index, t_ft, t_cairo, nullptr};
    if (t_face == nullptr)
    {
        g_cairo.cairo_font_face_destroy(t_cairo);
        g_freetype.FT_Done_Face(t_ft);
        return nullptr;
    }
    Draw().faces.push_back(t_face);
    Draw().matched.push_back({t_family, p_request.weight, p_request.italic, p_request.oblique, t_face});
    return t_face;
}

// Replays a cairo path onto the context's pending path.
void AddCairoPath(ZVGContextRef p_context, const cairo_path_t *p_path, double p_dx, double p_dy)
{
    for (int i = 0; i < p_path->num_data; i += p_path->data[i].header.length)
    {
        const cairo_path_data_t *t_data = &p_path->data[i];
        switch (t_data->header.type)
        {
        case CAIRO_PATH_MOVE_TO:
            ZVGContextMoveTo(p_context, {float(t_data[1].point.x + p_dx), float(t_data[1].point.y + p_dy)});
            break;
        case CAIRO_PATH_LINE_TO:
            ZVGContextLineTo(p_context, {float(t_data[1].point.x + p_dx), float(t_data[1].point.y + p_dy)});
            break;
        case CAIRO_PATH_CURVE_TO:
            ZVGContextCubicTo(p_context, {float(t_data[1].point.x + p_dx), float(t_data[1].point.y + p_dy)},
                              {float(t_data[2].point.x + p_dx), float(t_data[2].point.y + p_dy)},
                              {float(t_data[3].point.x + p_dx), float(t_data[3].point.y + p_dy)});
            break;
        case CAIRO_PATH_CLOSE_PATH:
            ZVGContextCloseSubpath(p_context);
            break;
        }
    }
}

// Shapes the text at the size into the shaper's buffer, which is the drawing's until the next run is shaped.
hb_buffer_t *Shape(DrawFace *p_face, float p_size, const unichar_t *p_text, uint32_t p_unit_count,
                   bool p_right_to_left)
{
    FT_F26Dot6 t_size = FT_F26Dot6(p_size * 64);
    FT_Size t_now = p_face->face->size;
    if (p_face->hb_font == nullptr || t_size != p_face->shaped_size || t_now == nullptr ||
        t_now->metrics.x_scale != p_face->shaped_x_scale || t_now->metrics.y_scale != p_face->shaped_y_scale)
    {
        g_freetype.FT_Set_Char_Size(p_face->face, 0, t_size, 72, 72);
        if (p_face->hb_font == nullptr)
            p_face->hb_font = g_harfbuzz.hb_ft_font_create_referenced(p_face->face);
        else
            g_harfbuzz.hb_ft_font_changed(p_face->hb_font);
        p_face->shaped_size = t_size;
        p_face->shaped_x_scale = p_face->face->size->metrics.x_scale;
        p_face->shaped_y_scale = p_face->face->size->metrics.y_scale;
    }
    hb_font_t *t_font = p_face->hb_font;
    if (Draw().buffer == nullptr)
        Draw().buffer = g_harfbuzz.hb_buffer_create();
    hb_buffer_t *t_buffer = Draw().buffer;
    g_harfbuzz.hb_buffer_clear_contents(t_buffer);
    g_harfbuzz.hb_buffer_add_utf16(t_buffer, reinterpret_cast<const uint16_t *>(p_text), int(p_unit_count), 0,
                                   int(p_unit_count));
    g_harfbuzz.hb_buffer_guess_segment_properties(t_buffer);
    g_harfbuzz.hb_buffer_set_direction(t_buffer, p_right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    g_harfbuzz.hb_shape(t_font, t_buffer, nullptr, 0);
    return t_buffer;
}


// The glyphs of a shaped run placed from the start of its baseline (a right-to-left run ends there); p_glyph
// gives glyph i's id, advance and offsets.
template <typename G>
void Place(G &&p_glyph, unsigned int p_count, double p_x, double p_y, bool p_right_to_left,
           std::vector<cairo_glyph_t> &r_glyphs)
{
    r_glyphs.resize(p_count);
    double t_total = 0;
    for (unsigned int i = 0; i < p_count; i++)
        t_total += p_glyph(i).x_advance / 64.0;
    double t_pen = p_right_to_left ? p_x - t_total : p_x;
    for (unsigned int i = 0; i < p_count; i++)
    {
        ZVGShapedGlyph g = p_glyph(i);
        r_glyphs[i].index = g.glyph;
        r_glyphs[i].x = t_pen + g.x_offset / 64.0;
        r_glyphs[i].y = p_y - g.y_offset / 64.0;
        t_pen += g.x_advance / 64.0;
    }
}

// A run shaped in the face at the size and its glyphs placed from (x, y), as Place places them. A text
// just measured whole in the same face file at the same size was shaped by the same shaper over the same
// outlines and advances: its glyphs are taken as they are.
void ShapeAndPlace(DrawFace *p_face, float p_size, const unichar_t *p_text, uint32_t p_unit_count,
                   bool p_right_to_left, double p_x, double p_y, std::vector<cairo_glyph_t> &r_glyphs)
{
    const ZVGShapedGlyph *t_shaped;
    uint32_t t_shaped_count;
    if (!p_right_to_left && FT_IS_SCALABLE(p_face->face) &&
        ZVGPlatformTextFindShapedWhole(p_face->file.c_str(), p_face->index, uint32_t(FT_F26Dot6(p_size * 64)),
                                       p_text, p_unit_count, t_shaped, t_shaped_count))
    {
        Place([t_shaped](unsigned int i) { return t_shaped[i]; }, t_shaped_count, p_x, p_y, false, r_glyphs);
        return;
    }
    hb_buffer_t *t_buffer = Shape(p_face, p_size, p_text, p_unit_count, p_right_to_left);
    unsigned int t_count = 0;
    hb_glyph_info_t *t_infos = g_harfbuzz.hb_buffer_get_glyph_infos(t_buffer, &t_count);
    hb_glyph_position_t *t_positions = g_harfbuzz.hb_buffer_get_glyph_positions(t_buffer, &t_count);
    Place(
        [t_infos, t_positions](unsigned int i) {
            return ZVGShapedGlyph{t_infos[i].codepoint, t_positions[i].x_advance, t_positions[i].x_offset,
                                  t_positions[i].y_offset};
        },
        t_count, p_x, p_y, p_right_to_left, r_glyphs);
}

// The scratch renderer that gives glyph outlines, set to the face at the size, unhinted.
cairo_t *GlyphRenderer(DrawFace *p_face, float p_size)
{
    if (Draw().cr == nullptr)
    {
        Draw().scratch = g_cairo.cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        Draw().cr = g_cairo.cairo_create(Draw().scratch);
    }
    cairo_t *t_cr = Draw().cr;
    g_cairo.cairo_set_font_face(t_cr, p_face->cairo_face);
    g_cairo.cairo_set_font_size(t_cr, p_size);
    cairo_font_options_t *t_options = g_cairo.cairo_font_options_create();
    g_cairo.cairo_font_options_set_hint_metrics(t_options, CAIRO_HINT_METRICS_OFF);
    g_cairo.cairo_font_options_set_hint_style(t_options, CAIRO_HINT_STYLE_NONE);
    g_cairo.cairo_set_font_options(t_cr, t_options);
    g_cairo.cairo_font_options_destroy(t_options);
    return t_cr;
}

// The outline of one glyph with its origin at (0, 0); the caller destroys it. Outlines are taken at the
// origin and moved into place: cairo drops glyphs it finds far from its (scratch) surface.
cairo_path_t *GlyphOutline(cairo_t *p_renderer, uint32_t p_glyph)
{
    cairo_glyph_t t_glyph = {p_glyph, 0, 0};
    g_cairo.cairo_new_path(p_renderer);
    g_cairo.cairo_glyph_path(p_renderer, &t_glyph, 1);
    cairo_path_t *t_path = g_cairo.cairo_copy_path(p_renderer);
    g_cairo.cairo_new_path(p_renderer);
    if (t_path != nullptr && t_path->status != CAIRO_STATUS_SUCCESS)
    {
        g_cairo.cairo_path_destroy(t_path);
        return nullptr;
    }
    return t_path;
}
} // namespace

float ZVGPlatformTextMeasureForDrawing(const ZVGPlatformFontRequest &p_request, const unichar_t *p_text,
                                       uint32_t p_unit_count)
{
    DrawFace *t_face = p_unit_count == 0 ? nullptr : FindFace(p_request);
    if (t_face == nullptr)
        return 0;
    hb_buffer_t *t_buffer = Shape(t_face, p_request.size > 0 ? p_request.size : 12, p_text, p_unit_count, false);
    unsigned int t_count = 0;
    hb_glyph_position_t *t_positions = g_harfbuzz.hb_buffer_get_glyph_positions(t_buffer, &t_count);
    double t_total = 0;
    for (unsigned int i = 0; i < t_count; i++)
        t_total += t_positions[i].x_advance / 64.0;
    return float(t_total);
}

bool ZVGContextDrawPlatformText(ZVGContextRef p_context, const ZVGPlatformFontRequest &p_request,
                                const unichar_t *p_text, uint32_t p_unit_count, float p_x, float p_y,
                                bool p_right_to_left)
{
    if (p_context == nullptr || !ZVGContextIsValid(p_context))
        return false;
    if (p_unit_count == 0)
        return true;
    DrawFace *t_face = FindFace(p_request);
    if (t_face == nullptr)
        return false;
    float t_size = p_request.size > 0 ? p_request.size : 12;
    std::vector<cairo_glyph_t> t_glyphs;
    ShapeAndPlace(t_face, t_size, p_text, p_unit_count, p_right_to_left, p_x, p_y, t_glyphs);

    cairo_t *t_cr = GlyphRenderer(t_face, t_size);
    // Each outline is taken at the origin and moved into place: cairo drops glyphs it finds far from its
    // (scratch) surface.
    bool t_ok = true, t_any = false;
    for (const cairo_glyph_t &t_placed : t_glyphs)
    {
        cairo_glyph_t t_glyph = {t_placed.index, 0, 0};
        g_cairo.cairo_new_path(t_cr);
        g_cairo.cairo_glyph_path(t_cr, &t_glyph, 1);
        cairo_path_t *t_path = g_cairo.cairo_copy_path(t_cr);
        if (t_path == nullptr || t_path->status != CAIRO_STATUS_SUCCESS)
            t_ok = false;
        else if (t_path->num_data > 0)
        {
            AddCairoPath(p_context, t_path, t_placed.x, t_placed.y);
            t_any = true;
        }
        if (t_path != nullptr)
            g_cairo.cairo_path_destroy(t_path);
    }
    // Glyphs are always covered smoothly: without it the stems of small sizes fall between pixels and
    // vanish, whatever the context's quality says about lines and shapes.
    if (t_any && p_context->state != nullptr)
    {
        bool t_antialias = p_context->state->antialias;
        p_context->state->antialias = true;
        ZVGContextFill(p_context);
        p_context->state->antialias = t_antialias;
    }
    else if (t_any)
        ZVGContextFill(p_context);
    g_cairo.cairo_new_path(t_cr);
    return t_ok && ZVGContextIsValid(p_context);
}

// A label's ink composed from the ink of its glyphs.
//
// The renderer covers each pixel row either at fifteen sub-rows or, when no edge starts or ends inside the
// row and none cross there, by each edge's exact area over the row; where an edge slants the two differ by
// a level or so, but upright edges give the same either way. Within a row every edge adds its own share to
// the pixels it passes, so glyphs whose spans never share a pixel add up to the label exactly, row by row,
// as long as each is covered the way the label's row is. So each glyph's ink is made with every row covered
// at sub-rows: worked out as the renderer works such a row out (CoverAtSubRows), or else filled by the
// renderer with every row forced to sub-rows (by small shapes beside it that start an edge in each row). A
// label's row is surely
// sub-sampled where one of its glyphs starts or ends an edge well inside the row; in its other rows the
// forced ink is the label's only where every glyph there gives the same filled as it is: surely so where
// all its edges crossing the row stand upright, else as a fill of the glyph alone shows (made when a label
// first asks).
// Labels that fail this, whose glyphs could share a pixel, or whose edges all run level or upright (the
// renderer fills those as boxes) are not composed: their outlines are filled as before.
namespace
{

struct InkKey
{
    const DrawFace *face;
    uint32_t size_bits;
    uint32_t glyph;
    // The glyph's position within its pixel, in 64ths, across and down.
    uint8_t phase_x, phase_y;
    bool operator==(const InkKey &p_other) const
    {
        return face == p_other.face && size_bits == p_other.size_bits && glyph == p_other.glyph &&
               phase_x == p_other.phase_x && phase_y == p_other.phase_y;
    }
};

struct InkKeyHash
{
    size_t operator()(const InkKey &k) const
    {
        uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(k.face)) * 0x9E3779B97F4A7C15ull;
        h ^= (uint64_t(k.size_bits) << 32 | k.glyph) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
        h ^= (uint64_t(k.phase_x) << 8 | k.phase_y) * 0xC2B2AE3D27D4EB4Full;
        return size_t(h ^ (h >> 29));
    }
};

// Row flags of a glyph's ink.
constexpr uint8_t kInkRowSubSampled = 1; // an edge starts or ends well inside the row
constexpr uint8_t kInkRowSlanted = 2;    // an edge that is not upright crosses the row
constexpr uint8_t kInkRowWaysDiffer = 4; // filled as it is the row differs from the forced ink

// Rows of a glyph's ink are padded with zeros to a multiple of this, so that a label is put together a
// chunk of this many bytes at a time.
constexpr uint32_t kInkChunk = 16;

struct GlyphInk
{
    // The box the outline's pixels lie in, from the glyph's pixel origin (the floor of its position); empty
    // for a glyph with no outline.
    int32_t left = 0, top = 0;
    uint32_t width = 0, height = 0;
    // Bytes from one row of alpha to the next: width rounded up to whole chunks.
    uint32_t stride = 0;
    // One block for the four arrays below, made with the box (a glyph's ink is made often on a first
    // drawing, and each block is an allocation).
    std::unique_ptr<uint8_t[]> block;
    // Coverage with every row sub-sampled, a row of stride bytes per row of the box, zero past width.
    uint8_t *alpha = nullptr;
    // Per row of the box: the first and last columns the outline's spans can reach (none when first > last);
    // and the least and greatest over all rows.
    int16_t *first = nullptr, *last = nullptr;
    int16_t first_any = INT16_MAX, last_any = INT16_MIN;
    uint8_t *flags = nullptr;
    // Some edge slants or curves.
    bool polygonal = false;
    // Ink was found outside the spans the outline allows: never composed.
    bool unusable = false;
    // The rows where the glyph filled as it is differs are known (made when a label first needs them).
    bool natural_known = false;
    // The block's bytes.
    size_t Bytes() const { return size_t(stride) * height + 5 * size_t(height); }
    // Makes the block for a box of the size: the coverage clear, no column reached, no row flagged. False
    // when there is no memory for it.
    bool MakeBlock(uint32_t p_width, uint32_t p_height)
    {
        width = p_width, height = p_height;
        stride = (p_width + kInkChunk - 1) / kInkChunk * kInkChunk;
        block.reset(new (std::nothrow) uint8_t[Bytes()]);
        if (block == nullptr)
            return false;
        alpha = block.get();
        std::memset(alpha, 0, size_t(stride) * height);
        first = reinterpret_cast<int16_t *>(alpha + size_t(stride) * height);
        last = first + height;
        flags = reinterpret_cast<uint8_t *>(last + height);
        std::fill_n(first, height, int16_t(INT16_MAX));
        std::fill_n(last, height, int16_t(INT16_MIN));
        std::memset(flags, 0, height);
        return true;
    }
};

// A glyph's outline at the origin, taken once for all the places within a pixel its ink is made for, and
// flattened once. The renderer flattens curves by halving on its grid of 1/256 pixel, in whole steps of it,
// and every place within a pixel moves the outline by whole steps (64ths): so the outline flattened at a
// place is the one flattened at the origin moved there, to the bit.
// The spans where a flattened outline's winding is not zero in each sub-row of an ink's box (as
// CoverAtSubRows works them out), the outline moved by (dx, dy) into a box of that many rows. Moved across
// by whole 64ths the outline's points stay whole 256ths, so its edges cross the same sub-rows at the same x
// moved by as much, in the same order: the spans, moved, serve every place within a pixel across that has
// the same place down.
struct SubRowSpans
{
    double dx = 0, dy = 0;
    int32_t height = 0;
    // Sub-row r's spans are spans[starts[r]] up to spans[starts[r + 1]], from x1 to x2 in 256ths, in order;
    // none is empty.
    struct Span
    {
        int64_t x1, x2;
    };
    std::vector<int32_t> starts;
    std::vector<Span> spans;
    size_t Bytes() const { return starts.size() * sizeof(int32_t) + spans.size() * sizeof(Span) + 64; }
};

struct KeptOutline
{
    std::vector<cairo_path_data_t> data, flat_data;
    // Paths over data and flat_data.
    cairo_path_t path = {CAIRO_STATUS_SUCCESS, nullptr, 0}, flat = {CAIRO_STATUS_SUCCESS, nullptr, 0};
    // The box of its points.
    double left = 0, top = 0, right = 0, bottom = 0;
    bool polygonal = false;
    // The sub-row crossings worked out for its inks so far, one for each place down (a glyph is mostly met
    // at few); they go with the outline.
    std::vector<SubRowSpans> sub_rows;
};

struct InkCache
{
    std::unordered_map<InkKey, GlyphInk, InkKeyHash> inks;
    // Keyed by the glyph with no place within a pixel (phases 0). An outline belongs to its face, which
    // never changes (faces stay for the process), so dropping the ink keeps the outlines.
    std::unordered_map<InkKey, KeptOutline, InkKeyHash> outlines;
    size_t bytes = 0, outline_bytes = 0;
    uint64_t made = 0, outlines_taken = 0;
    void Clear()
    {
        inks.clear();
        bytes = 0;
    }
};

InkCache &Inks()
{
    static InkCache s_cache;
    return s_cache;
}

// Past these the glyphs' ink, or their outlines, are dropped all together: a screen's text has few glyphs
// at few sizes.
constexpr size_t kMaximumInkBytes = size_t(8) << 20;
constexpr size_t kMaximumOutlineBytes = size_t(4) << 20;

bool IsPolygonal(const cairo_path_t *p_path);
void AddOutline(cairo_t *p_cr, const cairo_path_t *p_path, double p_dx, double p_dy);

// Fills the band's path and makes its pixels readable: false when the renderer failed.
bool FillBand(cairo_t *p_cr, cairo_surface_t *p_surface)
{
    g_cairo.cairo_fill(p_cr);
    bool t_ok = g_cairo.cairo_status(p_cr) == CAIRO_STATUS_SUCCESS;
    g_cairo.cairo_surface_flush(p_surface);
    return t_ok;
}

// Marks the ink unusable when its row y has coverage outside the columns its own edges reach there.
void NoteCoverageOutsideEdges(GlyphInk &x_ink, uint32_t p_y, const uint8_t *p_row)
{
    for (uint32_t x = 0; x < x_ink.width; x++)
        if (p_row[x] != 0 && (int32_t(x) < x_ink.first[p_y] || int32_t(x) > x_ink.last[p_y]))
            x_ink.unusable = true;
}

// The glyph's outline from the renderer set to its face and size, taken when not kept yet; null when it
// cannot be taken. Kept with the ink, and dropped with it.
const KeptOutline *OutlineOf(cairo_t *p_renderer, const InkKey &p_key)
{
    InkCache &t_cache = Inks();
    InkKey t_key = {p_key.face, p_key.size_bits, p_key.glyph, 0, 0};
    auto t_found = t_cache.outlines.find(t_key);
    if (t_found != t_cache.outlines.end())
        return &t_found->second;
    cairo_path_t *P = GlyphOutline(p_renderer, p_key.glyph);
    if (P == nullptr)
        return nullptr;
    KeptOutline t_outline;
    t_outline.left = t_outline.top = INFINITY, t_outline.right = t_outline.bottom = -INFINITY;
    for (int i = 0; i < P->num_data; i += P->data[i].header.length)
        for (int k = 1; k < P->data[i].header.length; k++)
        {
            t_outline.left = std::min(t_outline.left, P->data[i + k].point.x);
            t_outline.right = std::max(t_outline.right, P->data[i + k].point.x);
            t_outline.top = std::min(t_outline.top, P->data[i + k].point.y);
            t_outline.bottom = std::max(t_outline.bottom, P->data[i + k].point.y);
        }
    // An outline far from its origin is not taken (its points would not all be whole 256ths as floats).
    if (P->num_data > 0 && std::max({-t_outline.left, -t_outline.top, t_outline.right, t_outline.bottom}) >= 16384)
    {
        g_cairo.cairo_path_destroy(P);
        return nullptr;
    }
    t_outline.polygonal = P->num_data > 0 && IsPolygonal(P);
    t_outline.data.assign(P->data, P->data + P->num_data);
    if (P->num_data > 0)
    {
        g_cairo.cairo_new_path(p_renderer);
        AddOutline(p_renderer, P, 0, 0);
        cairo_path_t *t_flat = g_cairo.cairo_copy_path_flat(p_renderer);
        g_cairo.cairo_new_path(p_renderer);
        bool t_flattened = t_flat != nullptr && t_flat->status == CAIRO_STATUS_SUCCESS;
        if (t_flattened)
            t_outline.flat_data.assign(t_flat->data, t_flat->data + t_flat->num_data);
        if (t_flat != nullptr)
            g_cairo.cairo_path_destroy(t_flat);
        if (!t_flattened)
        {
            g_cairo.cairo_path_destroy(P);
            return nullptr;
        }
    }
    g_cairo.cairo_path_destroy(P);
    t_cache.outlines_taken += 1;
    t_cache.outline_bytes += (t_outline.data.size() + t_outline.flat_data.size()) * sizeof(cairo_path_data_t) + 128;
    KeptOutline &t_kept = t_cache.outlines.emplace(t_key, std::move(t_outline)).first->second;
    t_kept.path.data = t_kept.data.data();
    t_kept.path.num_data = int(t_kept.data.size());
    t_kept.flat.data = t_kept.flat_data.data();
    t_kept.flat.num_data = int(t_kept.flat_data.size());
    return &t_kept;
}

// Adds the outline, moved, to the renderer's path with the rounding the context's path gives its points.
void AddOutline(cairo_t *p_cr, const cairo_path_t *p_path, double p_dx, double p_dy)
{
    for (int i = 0; i < p_path->num_data; i += p_path->data[i].header.length)
    {
        const cairo_path_data_t *d = &p_path->data[i];
        auto X = [&](int k) { return double(float(d[k].point.x + p_dx)); };
        auto Y = [&](int k) { return double(float(d[k].point.y + p_dy)); };
        switch (d->header.type)
        {
        case CAIRO_PATH_MOVE_TO:
            g_cairo.cairo_move_to(p_cr, X(1), Y(1));
            break;
        case CAIRO_PATH_LINE_TO:
            g_cairo.cairo_line_to(p_cr, X(1), Y(1));
            break;
        case CAIRO_PATH_CURVE_TO:
            g_cairo.cairo_curve_to(p_cr, X(1), Y(1), X(2), Y(2), X(3), Y(3));
            break;
        case CAIRO_PATH_CLOSE_PATH:
            g_cairo.cairo_close_path(p_cr);
            break;
        }
    }
}

// Whether an outline has an edge that is neither level nor upright, or a curve.
bool IsPolygonal(const cairo_path_t *p_path)
{
    double x0 = 0, y0 = 0, x = 0, y = 0;
    auto Slants = [](double ax, double ay, double bx, double by) { return ax != bx && ay != by; };
    for (int i = 0; i < p_path->num_data; i += p_path->data[i].header.length)
    {
        const cairo_path_data_t *d = &p_path->data[i];
        switch (d->header.type)
        {
        case CAIRO_PATH_MOVE_TO:
            if (Slants(x, y, x0, y0))
                return true;
            x0 = x = d[1].point.x, y0 = y = d[1].point.y;
            break;
        case CAIRO_PATH_LINE_TO:
            if (Slants(x, y, d[1].point.x, d[1].point.y))
                return true;
            x = d[1].point.x, y = d[1].point.y;
            break;
        case CAIRO_PATH_CURVE_TO:
            for (int k = 1; k <= 3; k++)
                if (d[k].point.x != x || d[k].point.y != y)
                    return true;
            break;
        case CAIRO_PATH_CLOSE_PATH:
            if (Slants(x, y, x0, y0))
                return true;
            x = x0, y = y0;
            break;
        }
    }
    return Slants(x, y, x0, y0);
}

// Gives each edge of a flattened outline to p_edge as (x0, y0, x1, y1), every subpath closed as the fill
// closes it; false, at the first, for a curve, which a flattened outline should not have.
template <typename F> bool ForEachFlatEdge(const cairo_path_t *p_flat, F &&p_edge)
{
    double x0 = 0, y0 = 0, x = 0, y = 0;
    bool t_open = false;
    for (int i = 0; i < p_flat->num_data; i += p_flat->data[i].header.length)
    {
        const cairo_path_data_t *d = &p_flat->data[i];
        switch (d->header.type)
        {
        case CAIRO_PATH_MOVE_TO:
            if (t_open && (x != x0 || y != y0))
                p_edge(x, y, x0, y0);
            x0 = x = d[1].point.x, y0 = y = d[1].point.y;
            t_open = true;
            break;
        case CAIRO_PATH_LINE_TO:
            p_edge(x, y, d[1].point.x, d[1].point.y);
            x = d[1].point.x, y = d[1].point.y;
            break;
        case CAIRO_PATH_CLOSE_PATH:
            if (x != x0 || y != y0)
                p_edge(x, y, x0, y0);
            x = x0, y = y0;
            break;
        default:
            return false;
        }
    }
    if (t_open && (x != x0 || y != y0))
        p_edge(x, y, x0, y0);
    return true;
}

// The rows and columns the flattened outline's edges reach, and the rows where an edge surely starts or
// ends inside (far enough from the row's edges and long enough that no rounding of the renderer's grid
// could move it to another row or drop it), from the box's top-left at (p_x, p_y) in the renderer's pixels.
void NoteEdges(const cairo_path_t *p_flat, double p_x, double p_y, GlyphInk &r_ink)
{
    constexpr double e = 1.0 / 64;
    auto Edge = [&](double x0, double y0, double x1, double y1) {
        x0 -= p_x, x1 -= p_x, y0 -= p_y, y1 -= p_y;
        double t = std::min(y0, y1), b = std::max(y0, y1);
        int32_t r0 = std::max(int32_t(std::floor(t - e)), 0);
        int32_t r1 = std::min(int32_t(std::floor(b + e)), int32_t(r_ink.height) - 1);
        int32_t c0 = int32_t(std::floor(std::min(x0, x1) - e)), c1 = int32_t(std::floor(std::max(x0, x1) + e));
        // An edge outside the box breaks the box's promise.
        if (r0 != int32_t(std::floor(t - e)) || r1 != int32_t(std::floor(b + e)) || c0 < 0 ||
            c1 >= int32_t(r_ink.width))
            r_ink.unusable = true;
        for (int32_t r = r0; r <= r1; r++)
        {
            r_ink.first[r] = int16_t(std::min<int32_t>(r_ink.first[r], std::max(c0, 0)));
            r_ink.last[r] = int16_t(std::max<int32_t>(r_ink.last[r], std::min(c1, int32_t(r_ink.width) - 1)));
            if (x0 != x1 && y0 != y1)
                r_ink.flags[r] |= kInkRowSlanted;
        }
        if (b - t < 0.25)
            return;
        for (double v : {t, b})
        {
            double f = v - std::floor(v);
            int32_t r = int32_t(std::floor(v));
            if (f > 0.1 && f < 0.9 && r >= 0 && r < int32_t(r_ink.height))
                r_ink.flags[r] |= kInkRowSubSampled;
        }
    };
    if (!ForEachFlatEdge(p_flat, Edge))
        r_ink.unusable = true;
}

int64_t FloorDiv256(int64_t p_value)
{
    return p_value >= 0 ? p_value / 256 : -((-p_value + 255) / 256);
}

// The glyph's ink with every row covered at sub-rows, worked out as the renderer works out a row it covers
// so, from the edges its fill will have (the flattened outline at the origin moved by (p_dx, p_dy) into the
// box, each point rounded as the context's floats round it): points are in 256ths of a pixel; an edge
// crosses the sub-rows (fifteenths of a pixel) whose middles lie between its ends (each rounded to the
// nearest fifteenth), at its x there rounded to the nearest 256th; in each sub-row the spans where the
// winding is not zero add twice their width in 256ths to the pixels they pass; and a pixel's sum over its
// fifteen sub-rows (at most 7680) becomes its level as 255 * sum / 7680, rounded as the renderer rounds it.
// Every ink the renderer's own fills were compared with came out so to the byte. False (nothing kept) where
// a point is not a whole 256th or an edge leaves the box, for the renderer to fill instead.
// The spans of the flattened outline, moved by (p_dx, p_dy), in the sub-rows of a box p_height rows high;
// false where a point is not a whole 256th or an edge leaves the box's rows.
bool GatherSpans(const cairo_path_t *p_flat, double p_dx, double p_dy, int32_t p_height,
                     SubRowSpans &r_crossings)
{
    struct Edge
    {
        int64_t x, dx, y0, fdy;
        int32_t top, bottom, dy, dir;
    };
    static std::vector<Edge> s_edges;
    s_edges.clear();
    bool t_exact = true;
    auto Fixed = [&](double v) {
        double f = double(float(v)) * 256;
        if (!(std::fabs(f) <= double(int64_t(1) << 40)) || double(int64_t(f)) != f)
            t_exact = false;
        return int64_t(f);
    };
    auto Edge = [&](double x0, double y0, double x1, double y1) {
        int64_t X0 = Fixed(x0 + p_dx), Y0 = Fixed(y0 + p_dy), X1 = Fixed(x1 + p_dx), Y1 = Fixed(y1 + p_dy);
        if (Y0 == Y1)
            return;
        int32_t t_dir = 1;
        if (Y0 > Y1)
        {
            std::swap(X0, X1);
            std::swap(Y0, Y1);
            t_dir = -1;
        }
        int32_t t_top = int32_t(FloorDiv256(15 * Y0 + 128)), t_bottom = int32_t(FloorDiv256(15 * Y1 + 128));
        if (t_top < t_bottom)
            s_edges.push_back({X0, X1 - X0, Y0, Y1 - Y0, t_top, t_bottom, t_bottom - t_top, t_dir});
    };
    if (!ForEachFlatEdge(p_flat, Edge))
        return false;
    if (!t_exact)
        return false;
    const int32_t t_height = p_height;
    // An edge past the box's rows is left to the renderer (NoteEdges marks such ink unusable anyway).
    for (const auto &e : s_edges)
        if (e.top < 0 || e.bottom > 15 * t_height)
            return false;
    // Crossings of each sub-row, gathered by sub-row: counted (an edge's top adds one to the edges crossing
    // each sub-row from there, its bottom takes it away), then placed. A crossing is its x in 256ths times
    // two, plus one where its edge runs down: as numbers they sort in order of x.
    const int32_t t_sub_rows = 15 * t_height;
    static std::vector<int32_t> s_starts;
    static std::vector<int64_t> s_crossings;
    s_starts.assign(size_t(t_sub_rows) + 1, 0);
    for (const auto &e : s_edges)
    {
        s_starts[size_t(e.top)] += 1;
        s_starts[size_t(e.bottom)] -= 1;
    }
    int32_t t_crossing_count = 0;
    for (int32_t r = 0, t_through = 0; r < t_sub_rows; r++)
    {
        t_through += s_starts[size_t(r)];
        s_starts[size_t(r)] = t_crossing_count;
        t_crossing_count += t_through;
    }
    s_starts[size_t(t_sub_rows)] = t_crossing_count;
    s_crossings.resize(size_t(t_crossing_count));
    static std::vector<int32_t> s_fill;
    s_fill.assign(s_starts.begin(), s_starts.end() - 1);
    // The loops below work through plain pointers and locals: their stores could otherwise alias the edges'
    // fields and the arrays' own.
    int32_t *t_fill = s_fill.data();
    int64_t *t_crossings = s_crossings.data();
    for (const auto &e : s_edges)
    {
        // x at the middle of sub-row r is x0 + (r + 1/2) / 15 - y0 down the edge, rounded: a quotient stepped
        // by a whole 256 * dx / (15 dy) from sub-row to sub-row, without dividing.
        const int64_t t_den = 15 * e.fdy;
        auto FloorDivide = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
        int64_t t_num = (int64_t(2 * e.top + 1) * 128 - 15 * e.y0) * e.dx + t_den / 2;
        int64_t t_quo = FloorDivide(t_num, t_den), t_rem = t_num - t_quo * t_den;
        const int64_t t_step_quo = FloorDivide(256 * e.dx, t_den), t_step_rem = 256 * e.dx - t_step_quo * t_den;
        const int64_t t_base = 2 * e.x + (e.dir > 0 ? 1 : 0);
        for (int32_t r = e.top, t_end = e.bottom; r < t_end; r++)
        {
            t_crossings[t_fill[r]++] = t_base + 2 * t_quo;
            t_quo += t_step_quo;
            t_rem += t_step_rem;
            // The carry taken without a branch: it falls as the edge's slope has it, which no predictor
            // follows.
            const int64_t t_carry = t_rem >= t_den ? 1 : 0;
            t_quo += t_carry;
            t_rem -= t_carry * t_den;
        }
    }
    // A sub-row has a few crossings: sorted in place by x, then walked for the spans where the winding is
    // not zero. Each span takes two crossings of its own, so half their count is room for all.
    r_crossings.dx = p_dx, r_crossings.dy = p_dy, r_crossings.height = p_height;
    r_crossings.starts.resize(size_t(t_sub_rows) + 1);
    r_crossings.spans.resize(size_t(t_crossing_count) / 2);
    int32_t *t_span_starts = r_crossings.starts.data();
    SubRowSpans::Span *t_spans = r_crossings.spans.data();
    const int32_t *t_row_starts = s_starts.data();
    int32_t t_span_count = 0;
    for (int32_t r = 0; r < t_sub_rows; r++)
    {
        t_span_starts[r] = t_span_count;
        int64_t *t_from = t_crossings + t_row_starts[r], *t_to = t_crossings + t_row_starts[r + 1];
        for (int64_t *c = t_from + 1; c < t_to; c++)
        {
            int64_t v = *c, *d = c;
            for (; d > t_from && v < d[-1]; d--)
                *d = d[-1];
            *d = v;
        }
        int32_t t_winding = 0;
        int64_t t_start = 0;
        for (const int64_t *c = t_from; c != t_to; c++)
        {
            bool t_was_in = t_winding != 0;
            int64_t t_x = *c >> 1;
            t_winding += (*c & 1) != 0 ? 1 : -1;
            if (!t_was_in && t_winding != 0)
                t_start = t_x;
            else if (t_was_in && t_winding == 0 && t_x != t_start)
                t_spans[t_span_count++] = {t_start, t_x};
        }
    }
    r_crossings.spans.resize(size_t(t_span_count));
    r_crossings.starts[size_t(t_sub_rows)] = int32_t(r_crossings.spans.size());
    return true;
}

// The glyph's ink with every row covered at sub-rows, worked out as the renderer works out a row it covers
// so, from the edges its fill will have (the flattened outline at the origin moved by (p_dx, p_dy) into the
// box, each point rounded as the context's floats round it): points are in 256ths of a pixel; an edge
// crosses the sub-rows (fifteenths of a pixel) whose middles lie between its ends (each rounded to the
// nearest fifteenth), at its x there rounded to the nearest 256th; in each sub-row the spans where the
// winding is not zero add twice their width in 256ths to the pixels they pass; and a pixel's sum over its
// fifteen sub-rows (at most 7680) becomes its level as 255 * sum / 7680, rounded as the renderer rounds it.
// Every ink the renderer's own fills were compared with came out so to the byte. False (nothing kept) where
// a point is not a whole 256th or an edge leaves the box, for the renderer to fill instead.
bool CoverAtSubRows(const KeptOutline &p_outline, double p_dx, double p_dy, GlyphInk &x_ink)
{
    const int32_t t_width = int32_t(x_ink.width), t_height = int32_t(x_ink.height);
    // The spans of an ink made before at the same place down, moved across, while every point moved here
    // stays well within the range where the context's floats hold whole 256ths.
    const SubRowSpans *t_kept = nullptr;
    bool t_in_range = std::max({std::fabs(p_outline.left + p_dx), std::fabs(p_outline.right + p_dx)}) < 16384;
    for (const SubRowSpans &c : p_outline.sub_rows)
        if (t_in_range && c.dy == p_dy && c.height == t_height &&
            std::max({std::fabs(p_outline.left + c.dx), std::fabs(p_outline.right + c.dx)}) < 16384)
        {
            t_kept = &c;
            break;
        }
    int64_t t_shift = 0;
    if (t_kept != nullptr)
        t_shift = int64_t((p_dx - t_kept->dx) * 256);
    else
    {
        static SubRowSpans s_made;
        if (!GatherSpans(&p_outline.flat, p_dx, p_dy, t_height, s_made))
            return false;
        if (t_in_range)
        {
            KeptOutline &t_outline = const_cast<KeptOutline &>(p_outline);
            t_outline.sub_rows.push_back(s_made);
            Inks().outline_bytes += s_made.Bytes();
            t_kept = &t_outline.sub_rows.back();
        }
        else
            t_kept = &s_made;
    }
    const int32_t *t_starts = t_kept->starts.data();
    const SubRowSpans::Span *t_spans = t_kept->spans.data();
    // Per pixel of a row: the sub-rows whose span starts or ends in it (signed) and its uncovered share, held
    // through plain pointers (the alpha stores could otherwise alias the arrays' own).
    static std::vector<int32_t> s_height, s_uncovered;
    if (s_height.size() < size_t(t_width) + 1)
    {
        s_height.resize(size_t(t_width) + 1);
        s_uncovered.resize(size_t(t_width) + 1);
    }
    int32_t *t_heights = s_height.data(), *t_uncovered = s_uncovered.data();
    uint8_t *t_alpha = x_ink.alpha;
    const size_t t_alpha_stride = x_ink.stride;
    for (int32_t t_row = 0; t_row < t_height; t_row++, t_alpha += t_alpha_stride)
    {
        // The spans of the row's fifteen sub-rows lie one after another.
        const SubRowSpans::Span *t_from = t_spans + t_starts[15 * t_row], *t_to = t_spans + t_starts[15 * t_row + 15];
        if (t_from == t_to)
            continue;
        std::memset(t_heights, 0, (size_t(t_width) + 1) * sizeof(int32_t));
        std::memset(t_uncovered, 0, (size_t(t_width) + 1) * sizeof(int32_t));
        for (const SubRowSpans::Span *t_span = t_from; t_span != t_to; t_span++)
        {
            int64_t x1 = t_span->x1 + t_shift, x2 = t_span->x2 + t_shift;
            int64_t i1 = x1 >> 8, f1 = x1 & 255, i2 = x2 >> 8, f2 = x2 & 255;
            if (i1 < 0 || i2 > t_width)
                return false;
            if (i1 != i2)
            {
                t_uncovered[i1] += int32_t(2 * f1);
                t_heights[i1] += 1;
                t_uncovered[i2] -= int32_t(2 * f2);
                t_heights[i2] -= 1;
            }
            else
                t_uncovered[i1] += int32_t(2 * (f1 - f2));
        }
        int32_t t_cover = 0;
        for (int32_t c = 0; c < t_width; c++)
        {
            t_cover += t_heights[c] * 2 * 256;
            int32_t t_area = t_cover - t_uncovered[c];
            t_alpha[c] = uint8_t((t_area + (t_area << 4) + 256) >> 9);
        }
    }
    return true;
}

struct Pending
{
    InkKey key;
    // Borrowed from the cache.
    const KeptOutline *outline = nullptr;
    GlyphInk ink;
    // The box's top-left on the scratch surface.
    int32_t x = 0, y = 0;
};

// Makes the ink of the glyphs pending in one fill of a scratch surface, smoothly and nonzero as the context
// fills glyphs, each in a band of rows of its own (the renderer chooses its way row by row, and rows
// without edges between bands start it afresh, so bands leave each other alone) with a small triangle
// beside it starting an edge in each of its rows the glyph's own edges do not surely sub-sample, so that
// no row is covered whole.
bool MakeInks(cairo_t *p_renderer, std::vector<Pending> &p_pending)
{
    int32_t t_rows = 1, t_columns = 0;
    for (Pending &p : p_pending)
    {
        const KeptOutline *t_kept = OutlineOf(p_renderer, p.key);
        if (t_kept == nullptr)
            return false;
        p.outline = t_kept;
        if (t_kept->path.num_data == 0)
            continue;
        double t_left = t_kept->left, t_top = t_kept->top, t_right = t_kept->right, t_bottom = t_kept->bottom;
        double px = p.key.phase_x / 64.0, py = p.key.phase_y / 64.0;
        // A pixel of room all round: the curves stay within their control points.
        p.ink.left = int32_t(std::floor(t_left + px)) - 1;
        p.ink.top = int32_t(std::floor(t_top + py)) - 1;
        int32_t t_width = int32_t(std::floor(t_right + px)) + 2 - p.ink.left;
        int32_t t_height = int32_t(std::floor(t_bottom + py)) + 2 - p.ink.top;
        if (t_width <= 0 || t_height <= 0 || t_width > 1024 || t_height > 1024)
            return false;
        if (!p.ink.MakeBlock(uint32_t(t_width), uint32_t(t_height)))
            return false;
        p.ink.polygonal = t_kept->polygonal;
        p.x = 1;
        p.y = t_rows + 1;
        t_rows = p.y + t_height + 1;
        t_columns = std::max(t_columns, t_width);
    }
    if (t_columns == 0)
        return true;
    int32_t t_width = t_columns + 2 + 12, t_height = t_rows + 1;
    // Past 2^15 pixels a band's points would not all be whole 256ths in the context's floats, and its edges
    // not the ones flattened at the origin moved there.
    if (int64_t(t_width) * t_height > (int64_t(1) << 22) || t_height > (1 << 15))
        return false;
    // The edges each glyph's fill will have, flattened as the fill flattens them: its flattened outline
    // at the origin, seen from its box's top-left.
    for (Pending &p : p_pending)
        if (p.ink.width != 0)
        {
            NoteEdges(&p.outline->flat, p.ink.left - p.key.phase_x / 64.0, p.ink.top - p.key.phase_y / 64.0, p.ink);
            p.ink.first_any = *std::min_element(p.ink.first, p.ink.first + p.ink.height);
            p.ink.last_any = *std::max_element(p.ink.last, p.ink.last + p.ink.height);
        }
    // Worked out here where every point is a whole 256th; else the renderer fills a band of them all.
    bool t_worked_out = true;
    for (Pending &p : p_pending)
        if (p.ink.width != 0 && t_worked_out)
            t_worked_out = CoverAtSubRows(*p.outline, -p.ink.left + p.key.phase_x / 64.0,
                                          -p.ink.top + p.key.phase_y / 64.0, p.ink);
    if (t_worked_out)
    {
        for (Pending &p : p_pending)
            for (uint32_t y = 0; y < p.ink.height; y++)
                NoteCoverageOutsideEdges(p.ink, y, p.ink.alpha + size_t(y) * p.ink.stride);
        return true;
    }
    cairo_surface_t *t_surface = g_cairo.cairo_image_surface_create(CAIRO_FORMAT_A8, t_width, t_height);
    cairo_t *t_cr = g_cairo.cairo_create(t_surface);
    bool t_ok = g_cairo.cairo_status(t_cr) == CAIRO_STATUS_SUCCESS;
    auto Add = [&](const Pending &p, int32_t p_y) {
        AddOutline(t_cr, &p.outline->path, p.x - p.ink.left + p.key.phase_x / 64.0, p_y - p.ink.top + p.key.phase_y / 64.0);
    };
    if (t_ok)
    {
        g_cairo.cairo_new_path(t_cr);
        g_cairo.cairo_set_source_rgb(t_cr, 0, 0, 0);
        g_cairo.cairo_set_antialias(t_cr, CAIRO_ANTIALIAS_DEFAULT);
        g_cairo.cairo_set_fill_rule(t_cr, CAIRO_FILL_RULE_WINDING);
        double t_right = t_width;
        for (const Pending &p : p_pending)
        {
            if (p.ink.width == 0)
                continue;
            Add(p, p.y);
            // A row where the glyph itself surely starts or ends an edge is sub-sampled without help.
            for (int32_t r = p.y; r < p.y + int32_t(p.ink.height); r++)
            {
                if ((p.ink.flags[size_t(r - p.y)] & kInkRowSubSampled) != 0)
                    continue;
                g_cairo.cairo_move_to(t_cr, t_right - 11, r + 0.3);
                g_cairo.cairo_line_to(t_cr, t_right - 6, r + 0.5);
                g_cairo.cairo_line_to(t_cr, t_right - 10, r + 0.75);
                g_cairo.cairo_close_path(t_cr);
            }
        }
        t_ok = FillBand(t_cr, t_surface);
    }
    if (t_ok)
    {
        const uint8_t *t_data = g_cairo.cairo_image_surface_get_data(t_surface);
        int t_stride = g_cairo.cairo_image_surface_get_stride(t_surface);
        for (Pending &p : p_pending)
        {
            GlyphInk &k = p.ink;
            for (uint32_t y = 0; y < k.height; y++)
            {
                const uint8_t *t_row = t_data + size_t(p.y + int32_t(y)) * t_stride + p.x;
                NoteCoverageOutsideEdges(k, y, t_row);
                std::memcpy(k.alpha + size_t(y) * k.stride, t_row, k.width);
            }
        }
    }
    g_cairo.cairo_destroy(t_cr);
    g_cairo.cairo_surface_destroy(t_surface);
    return t_ok;
}

// Fills the glyphs as they are, in bands of their own (with a slanted triangle in rows of its own that keeps
// the renderer from filling upright glyphs as boxes), and notes the rows where each differs from its forced
// ink.
bool NoteNaturalRows(cairo_t *p_renderer, const std::vector<std::pair<InkKey, GlyphInk *>> &p_inks)
{
    int32_t t_rows = 5, t_columns = 0;
    std::vector<int32_t> t_tops;
    for (const auto &[t_key, t_ink] : p_inks)
    {
        t_tops.push_back(t_rows + 1);
        t_rows += int32_t(t_ink->height) + 2;
        t_columns = std::max(t_columns, int32_t(t_ink->width));
    }
    int32_t t_width = t_columns + 2 + 12, t_height = t_rows + 1;
    if (int64_t(t_width) * t_height > (int64_t(1) << 22))
        return false;
    cairo_surface_t *t_surface = g_cairo.cairo_image_surface_create(CAIRO_FORMAT_A8, t_width, t_height);
    cairo_t *t_cr = g_cairo.cairo_create(t_surface);
    bool t_ok = g_cairo.cairo_status(t_cr) == CAIRO_STATUS_SUCCESS;
    g_cairo.cairo_set_source_rgb(t_cr, 0, 0, 0);
    g_cairo.cairo_set_antialias(t_cr, CAIRO_ANTIALIAS_DEFAULT);
    g_cairo.cairo_set_fill_rule(t_cr, CAIRO_FILL_RULE_WINDING);
    for (size_t i = 0; i < p_inks.size() && t_ok; i++)
    {
        const InkKey &k = p_inks[i].first;
        const GlyphInk &t_ink = *p_inks[i].second;
        const KeptOutline *t_outline = OutlineOf(p_renderer, k);
        if (t_outline == nullptr)
            t_ok = false;
        else
            AddOutline(t_cr, &t_outline->path, 1 - t_ink.left + k.phase_x / 64.0,
                       t_tops[i] - t_ink.top + k.phase_y / 64.0);
    }
    g_cairo.cairo_move_to(t_cr, t_width - 9, 0.5);
    g_cairo.cairo_line_to(t_cr, t_width - 3, 1.7);
    g_cairo.cairo_line_to(t_cr, t_width - 8, 3.2);
    g_cairo.cairo_close_path(t_cr);
    if (t_ok)
    {
        t_ok = FillBand(t_cr, t_surface);
    }
    if (t_ok)
    {
        const uint8_t *t_data = g_cairo.cairo_image_surface_get_data(t_surface);
        int t_stride = g_cairo.cairo_image_surface_get_stride(t_surface);
        for (size_t i = 0; i < p_inks.size(); i++)
        {
            GlyphInk &k = *p_inks[i].second;
            for (uint32_t y = 0; y < k.height; y++)
            {
                const uint8_t *t_row = t_data + size_t(t_tops[i] + int32_t(y)) * t_stride + 1;
                if (std::memcmp(t_row, k.alpha + size_t(y) * k.stride, k.width) != 0)
                    k.flags[y] |= kInkRowWaysDiffer;
                NoteCoverageOutsideEdges(k, y, t_row);
            }
            k.natural_known = true;
        }
    }
    g_cairo.cairo_destroy(t_cr);
    g_cairo.cairo_surface_destroy(t_surface);
    return t_ok;
}

int64_t FloorDiv64(int64_t p_value)
{
    return p_value >= 0 ? p_value / 64 : -((-p_value + 63) / 64);
}

} // namespace

bool ZVGPlatformTextComposeInk(const ZVGPlatformFontRequest &p_request, const unichar_t *p_text,
                               uint32_t p_unit_count, bool p_right_to_left, ZVGTextInk &r_ink)
{
    // The caller's buffer is kept for the next label.
    r_ink.alpha.clear();
    r_ink.width = r_ink.height = r_ink.stride = 0;
    r_ink.left = r_ink.top = 0;
    if (p_unit_count == 0)
        return true;
    DrawFace *t_face = FindFace(p_request);
    if (t_face == nullptr)
        return false;
    float t_size = p_request.size > 0 ? p_request.size : 12;
    static std::vector<cairo_glyph_t> s_glyphs;
    ShapeAndPlace(t_face, t_size, p_text, p_unit_count, p_right_to_left, 0, 0, s_glyphs);
    if (s_glyphs.size() > 4096)
        return false;

    InkCache &t_cache = Inks();
    uint32_t t_size_bits;
    std::memcpy(&t_size_bits, &t_size, sizeof t_size_bits);
    // Each glyph's pixel origin and its ink's key.
    struct Placed
    {
        int32_t x, y;
        InkKey key;
        const GlyphInk *ink;
    };
    static std::vector<Placed> s_placed;
    s_placed.clear();
    static std::vector<Pending> s_pending;
    s_pending.clear();
    for (const cairo_glyph_t &g : s_glyphs)
    {
        // Positions are whole 64ths of a pixel (the shaper's units).
        double t_x64 = g.x * 64, t_y64 = g.y * 64;
        if (!(std::fabs(t_x64) < 0x1p62 && std::fabs(t_y64) < 0x1p62))
            return false;
        int64_t t_x = int64_t(t_x64), t_y = int64_t(t_y64);
        if (double(t_x) != t_x64 || double(t_y) != t_y64)
            return false;
        int64_t t_px = FloorDiv64(t_x), t_py = FloorDiv64(t_y);
        InkKey t_key = {t_face, t_size_bits, uint32_t(g.index), uint8_t(t_x - t_px * 64), uint8_t(t_y - t_py * 64)};
        auto t_found = t_cache.inks.find(t_key);
        s_placed.push_back({int32_t(t_px), int32_t(t_py), t_key,
                            t_found == t_cache.inks.end() ? nullptr : &t_found->second});
        if (t_found == t_cache.inks.end() &&
            std::none_of(s_pending.begin(), s_pending.end(), [&](const Pending &p) { return p.key == t_key; }))
            s_pending.emplace_back().key = t_key;
    }
    if (!s_pending.empty())
    {
        // Outlines are dropped only here, before any is lent out for the inks to be made.
        if (t_cache.outline_bytes > kMaximumOutlineBytes)
        {
            t_cache.outlines.clear();
            t_cache.outline_bytes = 0;
        }
        bool t_made = MakeInks(GlyphRenderer(t_face, t_size), s_pending);
        if (!t_made)
            return false;
        size_t t_bytes = 0;
        for (Pending &p : s_pending)
            t_bytes += p.ink.Bytes() + 96;
        if (t_cache.bytes + t_bytes > kMaximumInkBytes)
        {
            t_cache.Clear();
            for (Placed &p : s_placed)
                p.ink = nullptr;
        }
        t_cache.bytes += t_bytes;
        for (Pending &p : s_pending)
        {
            t_cache.made += 1;
            t_cache.inks.emplace(p.key, std::move(p.ink));
        }
        s_pending.clear();
    }

    // The label's box, from the glyphs that have ink.
    int32_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    bool t_polygonal = false;
    for (Placed &p : s_placed)
    {
        if (p.ink == nullptr)
        {
            auto t_found = t_cache.inks.find(p.key);
            if (t_found == t_cache.inks.end())
                return false;
            p.ink = &t_found->second;
        }
        if (p.ink->width == 0)
            continue;
        if (p.ink->unusable)
            return false;
        t_polygonal = t_polygonal || p.ink->polygonal;
        p.x += p.ink->left, p.y += p.ink->top;
        l = std::min(l, p.x), t = std::min(t, p.y);
        r = std::max(r, p.x + int32_t(p.ink->width)), b = std::max(b, p.y + int32_t(p.ink->height));
    }
    if (l >= r)
        return true;
    if (!t_polygonal || int64_t(r - l) * (b - t) > (int64_t(1) << 22))
        return false;
    // No two glyphs may reach the same pixel in any row.
    static std::vector<const Placed *> s_order;
    s_order.clear();
    for (const Placed &p : s_placed)
        if (p.ink->width != 0)
            s_order.push_back(&p);
    std::sort(s_order.begin(), s_order.end(), [](const Placed *a, const Placed *b) { return a->x < b->x; });
    for (size_t i = 0; i < s_order.size(); i++)
    {
        const Placed &A = *s_order[i];
        for (size_t j = i + 1; j < s_order.size() && s_order[j]->x < A.x + int32_t(A.ink->width); j++)
        {
            const Placed &B = *s_order[j];
            // Columns apart in every row: nothing to look at row by row.
            if (A.x + A.ink->last_any < B.x + B.ink->first_any || B.x + B.ink->last_any < A.x + A.ink->first_any)
                continue;
            int32_t t_from = std::max(A.y, B.y);
            int32_t t_to = std::min(A.y + int32_t(A.ink->height), B.y + int32_t(B.ink->height));
            for (int32_t y = t_from; y < t_to; y++)
            {
                int32_t a0 = A.x + A.ink->first[y - A.y], a1 = A.x + A.ink->last[y - A.y];
                int32_t b0 = B.x + B.ink->first[y - B.y], b1 = B.x + B.ink->last[y - B.y];
                if (a0 <= a1 && b0 <= b1 && a0 <= b1 && b0 <= a1)
                    return false;
            }
        }
    }
    // Each row must be one the forced ink gives rightly.
    uint32_t t_width = uint32_t(r - l), t_height = uint32_t(b - t);
    // A glyph's row is in doubt where its ink filled as it is differs, or, before that is known, where an
    // edge slants: each glyph adds to the label's row its sub-sampled flag and the one flag that is its doubt,
    // and a row is in doubt when no glyph sub-samples it and some glyph doubts it.
    static std::vector<uint8_t> s_rows;
    auto InDoubt = [](uint8_t p_row) {
        return (p_row & kInkRowSubSampled) == 0 && (p_row & (kInkRowSlanted | kInkRowWaysDiffer)) != 0;
    };
    auto RowsAreSure = [&]() {
        s_rows.assign(t_height, 0);
        for (const Placed *p : s_order)
        {
            // Read into locals: the byte stores below could otherwise alias the ink's fields.
            const uint8_t *t_flags = p->ink->flags;
            const uint8_t t_mask = kInkRowSubSampled | (p->ink->natural_known ? kInkRowWaysDiffer : kInkRowSlanted);
            const uint64_t t_mask8 = t_mask * 0x0101010101010101ull;
            uint8_t *t_row = s_rows.data() + (p->y - t);
            const uint32_t h = p->ink->height;
            uint32_t y = 0;
            // Eight rows at a time.
            for (; y + 8 <= h; y += 8)
            {
                uint64_t t_eight, t_glyph;
                std::memcpy(&t_eight, t_row + y, 8);
                std::memcpy(&t_glyph, t_flags + y, 8);
                t_eight |= t_glyph & t_mask8;
                std::memcpy(t_row + y, &t_eight, 8);
            }
            for (; y < h; y++)
                t_row[y] |= t_flags[y] & t_mask;
        }
        return std::none_of(s_rows.begin(), s_rows.end(), InDoubt);
    };
    if (!RowsAreSure())
    {
        // The glyphs in doubt in a row no glyph makes sure of are filled as they are, once, to see.
        static std::vector<std::pair<InkKey, GlyphInk *>> s_doubtful;
        s_doubtful.clear();
        for (const Placed *p : s_order)
        {
            GlyphInk *k = const_cast<GlyphInk *>(p->ink);
            if (k->natural_known || std::any_of(s_doubtful.begin(), s_doubtful.end(),
                                                [&](const auto &d) { return d.second == k; }))
                continue;
            for (uint32_t y = 0; y < k->height; y++)
                if (InDoubt(s_rows[p->y - t + int32_t(y)]))
                {
                    s_doubtful.emplace_back(p->key, k);
                    break;
                }
        }
        if (s_doubtful.empty() || !NoteNaturalRows(GlyphRenderer(t_face, t_size), s_doubtful) || !RowsAreSure())
            return false;
        for (const Placed *p : s_order)
            if (p->ink->unusable)
                return false;
    }
    r_ink.stride = (t_width + 3) & ~3u;
    // A chunk of room past the last row, for the chunks of the glyphs there, given back once they are in.
    const size_t t_alpha_size = size_t(r_ink.stride) * t_height;
    r_ink.alpha.assign(t_alpha_size + kInkChunk, 0);
    // The glyphs' spans share no pixel and each glyph's ink is zero outside its spans (else it would be
    // unusable) and past its width: so each glyph's rows are added in whole chunks, bits or'ed in, and every
    // pixel takes the one glyph's coverage that reaches it. A chunk past a label's row ors zeros into the
    // next row, or into the room past the last.
    uint8_t *t_alpha = r_ink.alpha.data();
    // The sizes are read into locals: the stores below could otherwise alias the inks' fields.
    const size_t t_label_stride = r_ink.stride;
    auto OrChunk = [](uint8_t *p_to, const uint8_t *p_from) {
#if defined(__SSE2__)
        __m128i *t_chunk = reinterpret_cast<__m128i *>(p_to);
        __m128i t_glyph = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p_from));
        _mm_storeu_si128(t_chunk, _mm_or_si128(_mm_loadu_si128(t_chunk), t_glyph));
#else
        for (uint32_t x = 0; x < kInkChunk; x++)
            p_to[x] |= p_from[x];
#endif
    };
    for (const Placed *p : s_order)
    {
        const GlyphInk &k = *p->ink;
        const uint8_t *t_from = k.alpha;
        const uint32_t t_height_rows = k.height, t_stride = k.stride;
        uint8_t *t_to = t_alpha + size_t(p->y - t) * t_label_stride + size_t(p->x - l);
        // Most glyphs of text are one chunk across.
        if (t_stride == kInkChunk)
            for (uint32_t y = 0; y < t_height_rows; y++, t_from += kInkChunk, t_to += t_label_stride)
                OrChunk(t_to, t_from);
        else
            for (uint32_t y = 0; y < t_height_rows; y++, t_from += t_stride, t_to += t_label_stride)
                for (uint32_t c = 0; c < t_stride; c += kInkChunk)
                    OrChunk(t_to + c, t_from + c);
    }
    r_ink.alpha.resize(t_alpha_size);
    r_ink.left = l, r_ink.top = t;
    r_ink.width = t_width, r_ink.height = t_height;
    return true;
}

void ZVGPlatformTextDropGlyphInk()
{
    Inks().Clear();
}

void ZVGPlatformTextDropGlyphOutlines()
{
    // No outline is lent out between drawings: they are lent only while inks are made.
    Inks().Clear();
    Inks().outlines.clear();
    Inks().outline_bytes = 0;
}

uint64_t ZVGPlatformTextGlyphOutlineTakenCount()
{
    return Inks().outlines_taken;
}

uint64_t ZVGPlatformTextGlyphInkMadeCount()
{
    return Inks().made;
}

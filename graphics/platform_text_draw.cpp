#include "graphics/platform_text_draw.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cstring>
#include <string>
#include <vector>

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

DrawFace *FindFace(const ZVGPlatformFontRequest &p_request)
{
    // Fontconfig's configuration belongs to the text services: started here when nobody has yet.
    if (!ZVGPlatformTextInitialize() || !ZVGSharedLibraryOpen(kZVGSharedLibraryCairo))
        return nullptr;
    if (Draw().library == nullptr && g_freetype.FT_Init_FreeType(&Draw().library) != 0)
        return nullptr;
    FcPattern *t_pattern = g_fontconfig.FcPatternCreate();
    if (t_pattern == nullptr)
        return nullptr;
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
        {
            g_fontconfig.FcPatternDestroy(t_pattern);
            return t_matched.face;
        }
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

// Shapes the text at the size; the caller destroys the buffer.
hb_buffer_t *Shape(DrawFace *p_face, float p_size, const unichar_t *p_text, uint32_t p_unit_count,
                   bool p_right_to_left)
{
    g_freetype.FT_Set_Char_Size(p_face->face, 0, FT_F26Dot6(p_size * 64), 72, 72);
    if (p_face->hb_font == nullptr)
        p_face->hb_font = g_harfbuzz.hb_ft_font_create_referenced(p_face->face);
    else
        g_harfbuzz.hb_ft_font_changed(p_face->hb_font);
    hb_font_t *t_font = p_face->hb_font;
    hb_buffer_t *t_buffer = g_harfbuzz.hb_buffer_create();
    g_harfbuzz.hb_buffer_add_utf16(t_buffer, reinterpret_cast<const uint16_t *>(p_text), int(p_unit_count), 0,
                                   int(p_unit_count));
    g_harfbuzz.hb_buffer_guess_segment_properties(t_buffer);
    g_harfbuzz.hb_buffer_set_direction(t_buffer, p_right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    g_harfbuzz.hb_shape(t_font, t_buffer, nullptr, 0);
    return t_buffer;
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
    g_harfbuzz.hb_buffer_destroy(t_buffer);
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
    hb_buffer_t *t_buffer = Shape(t_face, t_size, p_text, p_unit_count, p_right_to_left);
    unsigned int t_count = 0;
    hb_glyph_info_t *t_infos = g_harfbuzz.hb_buffer_get_glyph_infos(t_buffer, &t_count);
    hb_glyph_position_t *t_positions = g_harfbuzz.hb_buffer_get_glyph_positions(t_buffer, &t_count);

    std::vector<cairo_glyph_t> t_glyphs(t_count);
    double t_total = 0;
    for (unsigned int i = 0; i < t_count; i++)
        t_total += t_positions[i].x_advance / 64.0;
    // A right-to-left run is placed so that it ends at x.
    double t_pen = p_right_to_left ? p_x - t_total : p_x;
    for (unsigned int i = 0; i < t_count; i++)
    {
        t_glyphs[i].index = t_infos[i].codepoint;
        t_glyphs[i].x = t_pen + t_positions[i].x_offset / 64.0;
        t_glyphs[i].y = p_y - t_positions[i].y_offset / 64.0;
        t_pen += t_positions[i].x_advance / 64.0;
    }
    g_harfbuzz.hb_buffer_destroy(t_buffer);

    if (Draw().cr == nullptr)
    {
        Draw().scratch = g_cairo.cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        Draw().cr = g_cairo.cairo_create(Draw().scratch);
    }
    cairo_t *t_cr = Draw().cr;
    g_cairo.cairo_set_font_face(t_cr, t_face->cairo_face);
    g_cairo.cairo_set_font_size(t_cr, t_size);
    cairo_font_options_t *t_options = g_cairo.cairo_font_options_create();
    g_cairo.cairo_font_options_set_hint_metrics(t_options, CAIRO_HINT_METRICS_OFF);
    g_cairo.cairo_font_options_set_hint_style(t_options, CAIRO_HINT_STYLE_NONE);
    g_cairo.cairo_set_font_options(t_cr, t_options);
    g_cairo.cairo_font_options_destroy(t_options);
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

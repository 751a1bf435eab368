#include "graphics/platform_text.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include "foundation/bidi.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "graphics/cache_table.h"
#include "graphics/shared_libraries.h"

namespace
{

// Characters of ASCII, as bits by code.
struct CommonCharacters
{
    uint64_t bits[2] = {0, 0};
    bool Has(unichar_t c) const { return c < 128 && (bits[c >> 6] >> (c & 63) & 1) != 0; }
};

// What the face's FreeType font for HarfBuzz has answered for characters and glyphs, kept as it answered.
// The shaper asks it for every character's glyph and every glyph's advance at each shaping, and it answers
// each under a lock and through FreeType's tables; a label asks the same few again and again. Forgotten
// with the measures.
struct GlyphAnswers
{
    // Per code point below 256: 0 while not asked, else the glyph + 1, with kNoGlyph when the face has none.
    static constexpr uint32_t kNoGlyph = 0x80000000u;
    uint32_t glyphs[256] = {};
    // Per glyph id, made on the first advance asked: the advance, or kUnknown.
    static constexpr hb_position_t kUnknown = INT32_MIN;
    std::vector<hb_position_t> advances;
};

// One loaded face at one pixel size, shared by the fonts and fallbacks that use it.
struct Face
{
    std::string file;
    int index;
    uint32_t size_26_6;
    FT_Face ft_face;
    hb_font_t *hb_font;
    // The font shaping goes through: hb_font's child, answering from the kept answers and asking hb_font
    // for the rest, so that every answer is hb_font's own.
    hb_font_t *shaping_font = nullptr;
    GlyphAnswers answers;
    // The characters that shape alone as within Latin text in this face (known once asked).
    CommonCharacters common;
    bool common_known = false;
};

// The text a measure last shaped whole, kept for the drawing that follows it: a label is measured to be
// placed, then drawn.
struct WholeShaping
{
    const Face *face = nullptr;
    std::vector<unichar_t> text;
    std::vector<ZVGShapedGlyph> glyphs;
    // Per glyph: its cluster (the unit it starts at) and whether the text may not be cut before it.
    std::vector<uint32_t> clusters;
    std::vector<bool> unsafe;
    bool missing = false;
};

struct Services
{
    FT_Library library = nullptr;
    bool fontconfig = false;
    std::vector<std::string> files;
    std::vector<Face *> faces;
    ZVGCacheTable *cache = nullptr;
    uint64_t next_serial = 1;
    uint64_t layouts = 0;
    hb_buffer_t *buffer = nullptr;
    hb_font_funcs_t *answer_funcs = nullptr;
    WholeShaping whole;
};

Services s_text;

// The shaper makes numerators, denominators and fractions only of the digits around a fraction slash: text
// without one shapes as it would with those features, and without walking their lookups (eleven of them in
// some faces, more than all the rest a label needs).
constexpr hb_feature_t kNoFractions[3] = {
    {HB_TAG('f', 'r', 'a', 'c'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('n', 'u', 'm', 'r'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('d', 'n', 'o', 'm'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
constexpr unichar_t kFractionSlash = 0x2044;

} // namespace

struct ZVGPlatformFont
{
    uint32_t references;
    uint64_t serial;
    float size;
    Face *face;
    ZVStringRef family;
    ZVGPlatformFontMetrics metrics;
    // Fallback faces found for characters the face lacks, tried before asking fontconfig again.
    std::vector<Face *> fallbacks;
};

struct ZVGShapedText
{
    std::vector<ZVGShapedRun> runs;
    std::vector<std::vector<uint32_t>> glyphs;
};

bool ZVGPlatformTextInitialize()
{
    if (!ZVGTextLibrariesOpen())
        return false;
    if (s_text.library == nullptr && g_freetype.FT_Init_FreeType(&s_text.library) != 0)
    {
        s_text.library = nullptr;
        return false;
    }
    if (!s_text.fontconfig)
        s_text.fontconfig = g_fontconfig.FcInit() == FcTrue;
    if (s_text.buffer == nullptr)
        s_text.buffer = g_harfbuzz.hb_buffer_create();
    ZVGTextMeasureCacheInitialize();
    // The library may be used without anyone finalising it (a program that ends without shutting down):
    // the faces and fontconfig's caches are still given back when the process ends.
    static bool s_registered = false;
    if (!s_registered)
        s_registered = std::atexit(ZVGPlatformTextFinalize) == 0;
    return s_text.fontconfig;
}

void ZVGPlatformTextFinalize()
{
    ZVGTextMeasureCacheFinalize();
    for (Face *t_face : s_text.faces)
    {
        if (t_face->shaping_font != nullptr)
            g_harfbuzz.hb_font_destroy(t_face->shaping_font);
        g_harfbuzz.hb_font_destroy(t_face->hb_font);
        g_freetype.FT_Done_Face(t_face->ft_face);
        delete t_face;
    }
    s_text.faces.clear();
    s_text.whole = WholeShaping();
    if (s_text.buffer != nullptr)
        g_harfbuzz.hb_buffer_destroy(s_text.buffer);
    s_text.buffer = nullptr;
    if (s_text.answer_funcs != nullptr)
        g_harfbuzz.hb_font_funcs_destroy(s_text.answer_funcs);
    s_text.answer_funcs = nullptr;
    if (s_text.library != nullptr)
        g_freetype.FT_Done_FreeType(s_text.library);
    s_text.library = nullptr;
    s_text.files.clear();
    if (s_text.fontconfig)
        g_fontconfig.FcFini();
    s_text.fontconfig = false;
}

static bool EnsureServices()
{
    return s_text.library != nullptr || ZVGPlatformTextInitialize();
}

// The kept answers of a face's HarfBuzz font: the font data of its shaping font is the face.

static hb_bool_t AnswerGlyph(hb_font_t *, void *p_face, hb_codepoint_t p_char, hb_codepoint_t *r_glyph, void *)
{
    Face *t_face = static_cast<Face *>(p_face);
    if (p_char >= 256)
        return g_harfbuzz.hb_font_get_nominal_glyph(t_face->hb_font, p_char, r_glyph);
    uint32_t &t_kept = t_face->answers.glyphs[p_char];
    if (t_kept == 0)
    {
        hb_codepoint_t t_glyph = 0;
        bool t_has = g_harfbuzz.hb_font_get_nominal_glyph(t_face->hb_font, p_char, &t_glyph);
        // A glyph id is below 65536: the flag and the + 1 cannot meet it.
        t_kept = (t_glyph + 1) | (t_has ? 0 : GlyphAnswers::kNoGlyph);
    }
    *r_glyph = (t_kept & ~GlyphAnswers::kNoGlyph) - 1;
    return (t_kept & GlyphAnswers::kNoGlyph) == 0;
}

static unsigned AnswerGlyphs(hb_font_t *p_font, void *p_face, unsigned p_count, const hb_codepoint_t *p_chars,
                             unsigned p_char_stride, hb_codepoint_t *r_glyphs, unsigned p_glyph_stride, void *)
{
    // As HarfBuzz asks: glyphs up to the first character without one, and how many were found.
    for (unsigned i = 0; i < p_count; i++)
    {
        if (!AnswerGlyph(p_font, p_face, *p_chars, r_glyphs, nullptr))
            return i;
        p_chars = reinterpret_cast<const hb_codepoint_t *>(reinterpret_cast<const char *>(p_chars) + p_char_stride);
        r_glyphs = reinterpret_cast<hb_codepoint_t *>(reinterpret_cast<char *>(r_glyphs) + p_glyph_stride);
    }
    return p_count;
}

static hb_position_t AnswerAdvance(hb_font_t *, void *p_face, hb_codepoint_t p_glyph, void *)
{
    Face *t_face = static_cast<Face *>(p_face);
    std::vector<hb_position_t> &t_advances = t_face->answers.advances;
    if (t_advances.empty() && t_face->ft_face->num_glyphs > 0)
        t_advances.assign(size_t(t_face->ft_face->num_glyphs), GlyphAnswers::kUnknown);
    if (p_glyph >= t_advances.size())
        return g_harfbuzz.hb_font_get_glyph_h_advance(t_face->hb_font, p_glyph);
    hb_position_t &t_kept = t_advances[p_glyph];
    if (t_kept == GlyphAnswers::kUnknown)
        t_kept = g_harfbuzz.hb_font_get_glyph_h_advance(t_face->hb_font, p_glyph);
    return t_kept;
}

static void AnswerAdvances(hb_font_t *p_font, void *p_face, unsigned p_count, const hb_codepoint_t *p_glyphs,
                           unsigned p_glyph_stride, hb_position_t *r_advances, unsigned p_advance_stride, void *)
{
    for (unsigned i = 0; i < p_count; i++)
    {
        *r_advances = AnswerAdvance(p_font, p_face, *p_glyphs, nullptr);
        p_glyphs = reinterpret_cast<const hb_codepoint_t *>(reinterpret_cast<const char *>(p_glyphs) + p_glyph_stride);
        r_advances = reinterpret_cast<hb_position_t *>(reinterpret_cast<char *>(r_advances) + p_advance_stride);
    }
}

// The face's shaping font: a child of its HarfBuzz font at the same scale, which asks its parent for all
// but the kept answers.
static hb_font_t *ShapingFontOf(Face *p_face)
{
    if (s_text.answer_funcs == nullptr)
    {
        hb_font_funcs_t *t_funcs = g_harfbuzz.hb_font_funcs_create();
        g_harfbuzz.hb_font_funcs_set_nominal_glyph_func(t_funcs, AnswerGlyph, nullptr, nullptr);
        g_harfbuzz.hb_font_funcs_set_nominal_glyphs_func(t_funcs, AnswerGlyphs, nullptr, nullptr);
        g_harfbuzz.hb_font_funcs_set_glyph_h_advance_func(t_funcs, AnswerAdvance, nullptr, nullptr);
        g_harfbuzz.hb_font_funcs_set_glyph_h_advances_func(t_funcs, AnswerAdvances, nullptr, nullptr);
        g_harfbuzz.hb_font_funcs_make_immutable(t_funcs);
        s_text.answer_funcs = t_funcs;
    }
    hb_font_t *t_font = g_harfbuzz.hb_font_create_sub_font(p_face->hb_font);
    g_harfbuzz.hb_font_set_funcs(t_font, s_text.answer_funcs, p_face, nullptr);
    return t_font;
}

static Face *FaceFor(const char *p_file, int p_index, float p_size)
{
    uint32_t t_size = uint32_t(p_size * 64.0f + 0.5f);
    for (Face *t_face : s_text.faces)
        if (t_face->index == p_index && t_face->size_26_6 == t_size && t_face->file == p_file)
            return t_face;
    FT_Face t_ft;
    if (g_freetype.FT_New_Face(s_text.library, p_file, p_index, &t_ft) != 0)
        return nullptr;
    // Pixels are points here: the engine's sizes are in pixels at 72 dots per inch.
    if (g_freetype.FT_Set_Char_Size(t_ft, 0, t_size, 72, 72) != 0 && t_ft->num_fixed_sizes > 0)
        g_freetype.FT_Select_Size(t_ft, 0);
    Face *t_face = new (std::nothrow) Face;
    if (t_face == nullptr)
    {
        g_freetype.FT_Done_Face(t_ft);
        return nullptr;
    }
    t_face->file = p_file;
    t_face->index = p_index;
    t_face->size_26_6 = t_size;
    t_face->ft_face = t_ft;
    t_face->hb_font = g_harfbuzz.hb_ft_font_create_referenced(t_ft);
    t_face->shaping_font = ShapingFontOf(t_face);
    s_text.faces.push_back(t_face);
    return t_face;
}

static int FontconfigWeight(uint32_t p_weight)
{
    static const int kWeights[] = {FC_WEIGHT_REGULAR, FC_WEIGHT_THIN,     FC_WEIGHT_EXTRALIGHT, FC_WEIGHT_LIGHT,
                                   FC_WEIGHT_BOOK,    FC_WEIGHT_REGULAR,  FC_WEIGHT_DEMIBOLD,   FC_WEIGHT_BOLD,
                                   FC_WEIGHT_EXTRABOLD, FC_WEIGHT_BLACK};
    return kWeights[p_weight <= 9 ? p_weight : 0];
}

static int FontconfigWidth(uint32_t p_width)
{
    static const int kWidths[] = {FC_WIDTH_NORMAL,        FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED,
                                  FC_WIDTH_CONDENSED,     FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,
                                  FC_WIDTH_SEMIEXPANDED,  FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED,
                                  FC_WIDTH_ULTRAEXPANDED};
    return kWidths[p_width <= 9 ? p_width : 0];
}

static bool StringFromUTF8(const char *p_text, ZVStringRef &r_string)
{
    return ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_text), uint32_t(std::strlen(p_text)),
                                   kZVStringEncodingUTF8, false, r_string);
}

bool ZVGPlatformFontCreate(const ZVGPlatformFontRequest &p_request, ZVGPlatformFontRef &r_font)
{
    if (!EnsureServices())
        return false;
    char *t_family = nullptr;
    if (p_request.family != nullptr && !ZVStringConvertToUTF8String(p_request.family, t_family))
        return false;
    FcPattern *t_pattern = g_fontconfig.FcPatternCreate();
    if (t_family != nullptr && *t_family != '\0')
        g_fontconfig.FcPatternAddString(t_pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(t_family));
    ZVMemoryDeallocate(t_family);
    g_fontconfig.FcPatternAddInteger(t_pattern, FC_WEIGHT, FontconfigWeight(p_request.weight));
    g_fontconfig.FcPatternAddInteger(t_pattern, FC_WIDTH, FontconfigWidth(p_request.width));
    g_fontconfig.FcPatternAddInteger(t_pattern, FC_SLANT,
                                     p_request.italic    ? FC_SLANT_ITALIC
                                     : p_request.oblique ? FC_SLANT_OBLIQUE
                                                         : FC_SLANT_ROMAN);
    g_fontconfig.FcPatternAddDouble(t_pattern, FC_PIXEL_SIZE, p_request.size);
    g_fontconfig.FcConfigSubstitute(nullptr, t_pattern, FcMatchPattern);
    g_fontconfig.FcDefaultSubstitute(t_pattern);
    FcResult t_result;
    FcPattern *t_match = g_fontconfig.FcFontMatch(nullptr, t_pattern, &t_result);
    g_fontconfig.FcPatternDestroy(t_pattern);
    FcChar8 *t_file = nullptr;
    FcChar8 *t_matched_family = nullptr;
    int t_index = 0;
    if (t_match == nullptr || g_fontconfig.FcPatternGetString(t_match, FC_FILE, 0, &t_file) != FcResultMatch)
    {
        if (t_match != nullptr)
            g_fontconfig.FcPatternDestroy(t_match);
        return false;
    }
    g_fontconfig.FcPatternGetInteger(t_match, FC_INDEX, 0, &t_index);
    g_fontconfig.FcPatternGetString(t_match, FC_FAMILY, 0, &t_matched_family);
    Face *t_face = FaceFor(reinterpret_cast<const char *>(t_file), t_index, p_request.size);
    ZVStringRef t_name = nullptr;
    bool t_named = t_face != nullptr &&
                   StringFromUTF8(t_matched_family != nullptr ? reinterpret_cast<const char *>(t_matched_family) : "",
                                  t_name);
    g_fontconfig.FcPatternDestroy(t_match);
    if (!t_named)
        return false;
    ZVGPlatformFont *t_font = new (std::nothrow) ZVGPlatformFont{};
    if (t_font == nullptr)
    {
        ZVValueRelease(t_name);
        return false;
    }
    t_font->references = 1;
    t_font->serial = s_text.next_serial++;
    t_font->size = p_request.size;
    t_font->face = t_face;
    t_font->family = t_name;
    const FT_Size_Metrics &t_size = t_face->ft_face->size->metrics;
    float t_ascent = t_size.ascender / 64.0f;
    float t_descent = -t_size.descender / 64.0f;
    float t_leading = std::max(0.0f, t_size.height / 64.0f - t_ascent - t_descent);
    float t_average = 0;
    const TT_OS2 *t_os2 = static_cast<const TT_OS2 *>(g_freetype.FT_Get_Sfnt_Table(t_face->ft_face, FT_SFNT_OS2));
    if (t_os2 != nullptr && t_face->ft_face->units_per_EM != 0)
        t_average = float(t_os2->xAvgCharWidth) * p_request.size / float(t_face->ft_face->units_per_EM);
    t_font->metrics = ZVGPlatformFontMetrics{t_ascent, t_descent, t_leading, t_average};
    r_font = t_font;
    return true;
}

ZVGPlatformFontRef ZVGPlatformFontRetain(ZVGPlatformFontRef p_font)
{
    if (p_font != nullptr)
        p_font->references++;
    return p_font;
}

void ZVGPlatformFontRelease(ZVGPlatformFontRef p_font)
{
    if (p_font == nullptr || --p_font->references != 0)
        return;
    ZVValueRelease(p_font->family);
    delete p_font;
}

uint64_t ZVGPlatformFontGetSerial(ZVGPlatformFontRef p_font)
{
    return p_font != nullptr ? p_font->serial : 0;
}

void ZVGPlatformFontGetMetrics(ZVGPlatformFontRef p_font, ZVGPlatformFontMetrics &r_metrics)
{
    r_metrics = p_font != nullptr ? p_font->metrics : ZVGPlatformFontMetrics{0, 0, 0, 0};
}

ZVStringRef ZVGPlatformFontGetFamily(ZVGPlatformFontRef p_font)
{
    return p_font != nullptr ? p_font->family : kZVEmptyString;
}

bool ZVGPlatformFontHasGlyph(ZVGPlatformFontRef p_font, codepoint_t p_char)
{
    return p_font != nullptr && g_freetype.FT_Get_Char_Index(p_font->face->ft_face, p_char) != 0;
}

// ---- Font files and families.

static bool RebuildApplicationFonts()
{
    g_fontconfig.FcConfigAppFontClear(nullptr);
    bool t_all = true;
    for (const std::string &t_file : s_text.files)
        t_all =
            g_fontconfig.FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(t_file.c_str())) == FcTrue &&
            t_all;
    return t_all;
}

bool ZVGFontAddFile(ZVStringRef p_path)
{
    char *t_path;
    if (!EnsureServices() || !ZVStringConvertToUTF8String(p_path, t_path))
        return false;
    std::string t_file(t_path);
    ZVMemoryDeallocate(t_path);
    if (std::find(s_text.files.begin(), s_text.files.end(), t_file) != s_text.files.end())
        return true;
    if (g_fontconfig.FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(t_file.c_str())) != FcTrue)
        return false;
    s_text.files.push_back(t_file);
    return true;
}

bool ZVGFontRemoveFile(ZVStringRef p_path)
{
    char *t_path;
    if (!EnsureServices() || !ZVStringConvertToUTF8String(p_path, t_path))
        return false;
    auto t_found = std::find(s_text.files.begin(), s_text.files.end(), std::string(t_path));
    ZVMemoryDeallocate(t_path);
    if (t_found == s_text.files.end())
        return true;
    s_text.files.erase(t_found);
    // Fontconfig forgets application fonts only all at once: the rest are added back.
    return RebuildApplicationFonts();
}

static int CompareNames(const void *p_left, const void *p_right)
{
    return ZVStringCompareTo(*static_cast<const ZVStringRef *>(p_left), *static_cast<const ZVStringRef *>(p_right),
                             kZVStringOptionCaseless);
}

bool ZVGFontListFamilyNames(ZVProperListRef &r_names)
{
    if (!EnsureServices())
        return false;
    FcPattern *t_pattern = g_fontconfig.FcPatternCreate();
    FcObjectSet *t_objects = g_fontconfig.FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *t_set = g_fontconfig.FcFontList(nullptr, t_pattern, t_objects);
    g_fontconfig.FcObjectSetDestroy(t_objects);
    g_fontconfig.FcPatternDestroy(t_pattern);
    if (t_set == nullptr)
        return false;
    std::vector<std::string> t_families;
    for (int i = 0; i < t_set->nfont; i++)
    {
        FcChar8 *t_family;
        if (g_fontconfig.FcPatternGetString(t_set->fonts[i], FC_FAMILY, 0, &t_family) == FcResultMatch)
            t_families.emplace_back(reinterpret_cast<const char *>(t_family));
    }
    g_fontconfig.FcFontSetDestroy(t_set);
    std::sort(t_families.begin(), t_families.end());
    t_families.erase(std::unique(t_families.begin(), t_families.end()), t_families.end());
    ZVProperListRef t_list;
    if (!ZVProperListCreateMutable(t_list))
        return false;
    for (const std::string &t_family : t_families)
    {
        ZVStringRef t_name;
        if (!StringFromUTF8(t_family.c_str(), t_name) || !ZVProperListPushElementOntoBack(t_list, t_name))
        {
            ZVValueRelease(t_name);
            ZVValueRelease(t_list);
            return false;
        }
        ZVValueRelease(t_name);
    }
    if (!ZVProperListSort(t_list, false, CompareNames))
    {
        ZVValueRelease(t_list);
        return false;
    }
    r_names = t_list;
    return true;
}

// The faces fontconfig lists for a family, with the properties asked for; null when it cannot list.
static FcFontSet *ListFamilyFaces(ZVStringRef p_family, FcObjectSet *p_objects)
{
    char *t_family = nullptr;
    if (p_objects == nullptr || !EnsureServices() || p_family == nullptr ||
        !ZVStringConvertToUTF8String(p_family, t_family))
    {
        if (p_objects != nullptr)
            g_fontconfig.FcObjectSetDestroy(p_objects);
        return nullptr;
    }
    FcPattern *t_pattern = g_fontconfig.FcPatternCreate();
    g_fontconfig.FcPatternAddString(t_pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(t_family));
    ZVMemoryDeallocate(t_family);
    FcFontSet *t_set = g_fontconfig.FcFontList(nullptr, t_pattern, p_objects);
    g_fontconfig.FcObjectSetDestroy(p_objects);
    g_fontconfig.FcPatternDestroy(t_pattern);
    return t_set;
}

bool ZVGFontListFamilySizes(ZVStringRef p_family, ZVProperListRef &r_sizes)
{
    FcFontSet *t_set = ListFamilyFaces(p_family, g_fontconfig.FcObjectSetBuild(FC_SCALABLE, FC_PIXEL_SIZE, nullptr));
    if (t_set == nullptr)
        return false;
    std::vector<long> t_sizes;
    bool t_scalable = false;
    for (int i = 0; i < t_set->nfont && !t_scalable; i++)
    {
        FcBool t_flag;
        if (g_fontconfig.FcPatternGetBool(t_set->fonts[i], FC_SCALABLE, 0, &t_flag) == FcResultMatch && t_flag)
            t_scalable = true;
        double t_pixels;
        for (int j = 0; g_fontconfig.FcPatternGetDouble(t_set->fonts[i], FC_PIXEL_SIZE, j, &t_pixels) == FcResultMatch;
             j++)
            t_sizes.push_back(std::lround(t_pixels));
    }
    g_fontconfig.FcFontSetDestroy(t_set);
    if (t_scalable)
        t_sizes.assign(1, 0);
    std::sort(t_sizes.begin(), t_sizes.end());
    t_sizes.erase(std::unique(t_sizes.begin(), t_sizes.end()), t_sizes.end());
    ZVProperListRef t_list;
    if (!ZVProperListCreateMutable(t_list))
        return false;
    for (long t_size : t_sizes)
    {
        ZVNumberRef t_number = nullptr;
        bool t_ok = ZVNumberCreateWithInteger(int32_t(t_size), t_number) &&
                    ZVProperListPushElementOntoBack(t_list, t_number);
        if (t_number != nullptr)
            ZVValueRelease(t_number);
        if (!t_ok)
        {
            ZVValueRelease(t_list);
            return false;
        }
    }
    r_sizes = t_list;
    return true;
}

bool ZVGFontListFamilyStyles(ZVStringRef p_family, ZVProperListRef &r_styles)
{
    FcFontSet *t_set = ListFamilyFaces(p_family, g_fontconfig.FcObjectSetBuild(FC_WEIGHT, FC_SLANT, nullptr));
    if (t_set == nullptr)
        return false;
    // Bit 0 bold, bit 1 slanted: one bit set per kind of face held.
    uint32_t t_kinds = 0;
    for (int i = 0; i < t_set->nfont; i++)
    {
        int t_weight = FC_WEIGHT_REGULAR;
        int t_slant = FC_SLANT_ROMAN;
        g_fontconfig.FcPatternGetInteger(t_set->fonts[i], FC_WEIGHT, 0, &t_weight);
        g_fontconfig.FcPatternGetInteger(t_set->fonts[i], FC_SLANT, 0, &t_slant);
        t_kinds |= 1u << ((t_weight >= FC_WEIGHT_DEMIBOLD ? 1 : 0) + (t_slant != FC_SLANT_ROMAN ? 2 : 0));
    }
    g_fontconfig.FcFontSetDestroy(t_set);
    static const char *const kNames[4] = {"plain", "bold", "italic", "bold-italic"};
    ZVProperListRef t_list;
    if (!ZVProperListCreateMutable(t_list))
        return false;
    for (uint32_t i = 0; i < 4; i++)
        if ((t_kinds & (1u << i)) != 0 && !ZVProperListPushElementOntoBack(t_list, ZVSTR(kNames[i])))
        {
            ZVValueRelease(t_list);
            return false;
        }
    r_styles = t_list;
    return true;
}

// The best font fontconfig has for a code point near the given face's style.
static bool MatchFallback(codepoint_t p_char, std::string &r_file, int &r_index, std::string *r_family)
{
    FcPattern *t_pattern = g_fontconfig.FcPatternCreate();
    FcCharSet *t_chars = g_fontconfig.FcCharSetCreate();
    g_fontconfig.FcCharSetAddChar(t_chars, p_char);
    g_fontconfig.FcPatternAddCharSet(t_pattern, FC_CHARSET, t_chars);
    g_fontconfig.FcCharSetDestroy(t_chars);
    g_fontconfig.FcConfigSubstitute(nullptr, t_pattern, FcMatchPattern);
    g_fontconfig.FcDefaultSubstitute(t_pattern);
    FcResult t_result;
    FcFontSet *t_sorted = g_fontconfig.FcFontSort(nullptr, t_pattern, FcFalse, nullptr, &t_result);
    g_fontconfig.FcPatternDestroy(t_pattern);
    bool t_found = false;
    for (int i = 0; t_sorted != nullptr && i < t_sorted->nfont && !t_found; i++)
    {
        FcCharSet *t_set;
        FcChar8 *t_file;
        if (g_fontconfig.FcPatternGetCharSet(t_sorted->fonts[i], FC_CHARSET, 0, &t_set) != FcResultMatch ||
            !g_fontconfig.FcCharSetHasChar(t_set, p_char) ||
            g_fontconfig.FcPatternGetString(t_sorted->fonts[i], FC_FILE, 0, &t_file) != FcResultMatch)
            continue;
        r_index = 0;
        g_fontconfig.FcPatternGetInteger(t_sorted->fonts[i], FC_INDEX, 0, &r_index);
        r_file = reinterpret_cast<const char *>(t_file);
        FcChar8 *t_family;
        if (r_family != nullptr &&
            g_fontconfig.FcPatternGetString(t_sorted->fonts[i], FC_FAMILY, 0, &t_family) == FcResultMatch)
            *r_family = reinterpret_cast<const char *>(t_family);
        t_found = true;
    }
    if (t_sorted != nullptr)
        g_fontconfig.FcFontSetDestroy(t_sorted);
    return t_found;
}

bool ZVGFontFindFamilyForChar(codepoint_t p_char, ZVStringRef &r_family)
{
    std::string t_file, t_family;
    int t_index;
    if (!EnsureServices() || !MatchFallback(p_char, t_file, t_index, &t_family))
        return false;
    return StringFromUTF8(t_family.c_str(), r_family);
}

// ---- Shaping.

namespace
{

struct Run
{
    uint32_t start;
    uint32_t count;
    bool rtl;
};

// Direction runs of the text: one left-to-right run unless a character could be right-to-left.
bool DirectionRuns(const unichar_t *p_text, uint32_t p_count, std::vector<Run> &r_runs)
{
    bool t_bidi = false;
    for (uint32_t i = 0; i < p_count && !t_bidi; i++)
        t_bidi = (p_text[i] >= 0x0590 && p_text[i] <= 0x08FF) || (p_text[i] >= 0xFB1D && p_text[i] <= 0xFEFC) ||
                 (p_text[i] >= 0x200E && p_text[i] <= 0x202E) || (p_text[i] >= 0x2066 && p_text[i] <= 0x2069) ||
                 (p_text[i] >= 0xD802 && p_text[i] <= 0xD803);
    if (!t_bidi)
    {
        r_runs.push_back(Run{0, p_count, false});
        return true;
    }
    ZVStringRef t_string;
    if (!ZVStringCreateWithChars(p_text, p_count, t_string))
        return false;
    uint8_t *t_levels;
    uint32_t t_length;
    bool t_done = ZVBidiResolveLevels(t_string, kZVBidiDirectionFind, t_levels, t_length);
    ZVValueRelease(t_string);
    if (!t_done)
        return false;
    uint32_t t_start = 0;
    for (uint32_t i = 1; i <= t_length; i++)
        if (i == t_length || (t_levels[i] & 1) != (t_levels[t_start] & 1))
        {
            r_runs.push_back(Run{t_start, i - t_start, (t_levels[t_start] & 1) != 0});
            t_start = i;
        }
    ZVMemoryDelete(t_levels);
    return true;
}

codepoint_t CodePointAt(const unichar_t *p_text, uint32_t p_count, uint32_t p_index)
{
    unichar_t t_unit = p_text[p_index];
    if (t_unit >= 0xD800 && t_unit < 0xDC00 && p_index + 1 < p_count && p_text[p_index + 1] >= 0xDC00 &&
        p_text[p_index + 1] < 0xE000)
        return 0x10000 + ((codepoint_t(t_unit) - 0xD800) << 10) + (p_text[p_index + 1] - 0xDC00);
    return t_unit;
}

// Shapes [start, start + count) of the text with one face in one direction. The glyph infos stay in the
// shared buffer until the next call.
unsigned ShapeWith(Face *p_face, const unichar_t *p_text, uint32_t p_total, uint32_t p_start, uint32_t p_count,
                   bool p_rtl)
{
    hb_buffer_t *t_buffer = s_text.buffer;
    g_harfbuzz.hb_buffer_clear_contents(t_buffer);
    g_harfbuzz.hb_buffer_add_utf16(t_buffer, reinterpret_cast<const uint16_t *>(p_text), int(p_total), p_start,
                                   int(p_count));
    g_harfbuzz.hb_buffer_set_direction(t_buffer, p_rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    g_harfbuzz.hb_buffer_guess_segment_properties(t_buffer);
    const unichar_t *t_end = p_text + p_start + p_count;
    bool t_fractions = std::find(p_text + p_start, t_end, kFractionSlash) != t_end;
    g_harfbuzz.hb_shape(p_face->shaping_font, t_buffer, t_fractions ? nullptr : kNoFractions,
                        t_fractions ? 0 : unsigned(std::size(kNoFractions)));
    s_text.layouts++;
    return g_harfbuzz.hb_buffer_get_length(t_buffer);
}

struct Piece
{
    uint32_t start;
    uint32_t count;
    bool rtl;
    bool fallback;
    float advance;
    std::vector<uint32_t> glyphs;
};

Face *FallbackFace(ZVGPlatformFont *p_font, codepoint_t p_char)
{
    for (Face *t_face : p_font->fallbacks)
        if (g_freetype.FT_Get_Char_Index(t_face->ft_face, p_char) != 0)
            return t_face;
    std::string t_file;
    int t_index;
    if (!MatchFallback(p_char, t_file, t_index, nullptr))
        return nullptr;
    Face *t_face = FaceFor(t_file.c_str(), t_index, p_font->size);
    if (t_face != nullptr && t_face != p_font->face)
        p_font->fallbacks.push_back(t_face);
    return t_face != p_font->face ? t_face : nullptr;
}

// Shapes one direction run with the font's face, then reshapes every stretch of clusters that came out as
// missing glyphs with a face that has their first character. Pieces are appended in logical order.
void ShapeRun(ZVGPlatformFont *p_font, const unichar_t *p_text, uint32_t p_total, const Run &p_run, bool p_glyphs,
              std::vector<Piece> &x_pieces)
{
    unsigned t_count = ShapeWith(p_font->face, p_text, p_total, p_run.start, p_run.count, p_run.rtl);
    hb_glyph_info_t *t_info = g_harfbuzz.hb_buffer_get_glyph_infos(s_text.buffer, nullptr);
    hb_glyph_position_t *t_pos = g_harfbuzz.hb_buffer_get_glyph_positions(s_text.buffer, nullptr);
    bool t_missing = false;
    for (unsigned i = 0; i < t_count && !t_missing; i++)
        t_missing = t_info[i].codepoint == 0;
    if (!t_missing)
    {
        Piece t_piece{p_run.start, p_run.count, p_run.rtl, false, 0, {}};
        for (unsigned i = 0; i < t_count; i++)
        {
            t_piece.advance += t_pos[i].x_advance / 64.0f;
            if (p_glyphs)
                t_piece.glyphs.push_back(t_info[i].codepoint);
        }
        x_pieces.push_back(std::move(t_piece));
        return;
    }
    // Which code units belong to clusters the face could not cover.
    std::vector<uint8_t> t_lacking(p_run.count, 0);
    {
        std::vector<uint32_t> t_clusters;
        std::vector<bool> t_bad;
        for (unsigned i = 0; i < t_count; i++)
        {
            t_clusters.push_back(t_info[i].cluster);
            t_bad.push_back(t_info[i].codepoint == 0);
        }
        // Cluster starts in logical order give each unit its cluster.
        std::vector<uint32_t> t_sorted = t_clusters;
        std::sort(t_sorted.begin(), t_sorted.end());
        t_sorted.erase(std::unique(t_sorted.begin(), t_sorted.end()), t_sorted.end());
        for (unsigned i = 0; i < t_count; i++)
        {
            if (!t_bad[i])
                continue;
            uint32_t t_first = t_clusters[i];
            auto t_next = std::upper_bound(t_sorted.begin(), t_sorted.end(), t_first);
            uint32_t t_end = t_next != t_sorted.end() ? *t_next : p_run.start + p_run.count;
            for (uint32_t u = t_first; u < t_end; u++)
                t_lacking[u - p_run.start] = 1;
        }
    }
    // Stretches of covered and lacking units, each shaped on its own.
    uint32_t t_at = 0;
    std::vector<Piece> t_run_pieces;
    while (t_at < p_run.count)
    {
        uint32_t t_end = t_at;
        while (t_end < p_run.count && t_lacking[t_end] == t_lacking[t_at])
            t_end++;
        Face *t_face = p_font->face;
        bool t_fallback = false;
        if (t_lacking[t_at])
        {
            Face *t_other = FallbackFace(p_font, CodePointAt(p_text, p_total, p_run.start + t_at));
            if (t_other != nullptr)
            {
                t_face = t_other;
                t_fallback = true;
            }
        }
        unsigned t_glyphs = ShapeWith(t_face, p_text, p_total, p_run.start + t_at, t_end - t_at, p_run.rtl);
        hb_glyph_info_t *t_infos = g_harfbuzz.hb_buffer_get_glyph_infos(s_text.buffer, nullptr);
        hb_glyph_position_t *t_positions = g_harfbuzz.hb_buffer_get_glyph_positions(s_text.buffer, nullptr);
        Piece t_piece{p_run.start + t_at, t_end - t_at, p_run.rtl, t_fallback, 0, {}};
        for (unsigned i = 0; i < t_glyphs; i++)
        {
            t_piece.advance += t_positions[i].x_advance / 64.0f;
            if (p_glyphs)
                t_piece.glyphs.push_back(t_infos[i].codepoint);
        }
        t_run_pieces.push_back(std::move(t_piece));
        t_at = t_end;
    }
    for (Piece &t_piece : t_run_pieces)
        x_pieces.push_back(std::move(t_piece));
}

bool Shape(ZVGPlatformFont *p_font, const unichar_t *p_text, uint32_t p_count, bool p_glyphs,
           std::vector<Piece> &r_pieces)
{
    std::vector<Run> t_runs;
    if (!DirectionRuns(p_text, p_count, t_runs))
        return false;
    for (const Run &t_run : t_runs)
        ShapeRun(p_font, p_text, p_count, t_run, p_glyphs, r_pieces);
    return true;
}

} // namespace

float ZVGPlatformTextMeasureUncached(ZVGPlatformFontRef p_font, const unichar_t *p_text, uint32_t p_byte_length)
{
    std::vector<Piece> t_pieces;
    if (p_font == nullptr || p_text == nullptr || p_byte_length < 2 ||
        !Shape(p_font, p_text, p_byte_length / 2, false, t_pieces))
        return 0;
    float t_width = 0;
    for (const Piece &t_piece : t_pieces)
        t_width += t_piece.advance;
    return t_width;
}

bool ZVGPlatformTextMeasureBounds(ZVGPlatformFontRef p_font, const unichar_t *p_text, uint32_t p_byte_length,
                                  float r_bounds[4])
{
    if (p_font == nullptr)
        return false;
    float t_width = ZVGPlatformTextMeasureUncached(p_font, p_text, p_byte_length);
    r_bounds[0] = 0;
    r_bounds[1] = -p_font->metrics.ascent;
    r_bounds[2] = t_width;
    r_bounds[3] = p_font->metrics.ascent + p_font->metrics.descent;
    return true;
}

bool ZVGPlatformTextShape(ZVGPlatformFontRef p_font, const unichar_t *p_text, uint32_t p_unit_count,
                          ZVGShapedText *&r_shaped)
{
    std::vector<Piece> t_pieces;
    if (p_font == nullptr || !Shape(p_font, p_text, p_unit_count, true, t_pieces))
        return false;
    ZVGShapedText *t_shaped = new (std::nothrow) ZVGShapedText;
    if (t_shaped == nullptr)
        return false;
    for (Piece &t_piece : t_pieces)
        t_shaped->glyphs.push_back(std::move(t_piece.glyphs));
    for (size_t i = 0; i < t_pieces.size(); i++)
        t_shaped->runs.push_back(ZVGShapedRun{t_pieces[i].start, t_pieces[i].count,
                                              uint32_t(t_shaped->glyphs[i].size()), t_pieces[i].advance,
                                              t_pieces[i].rtl, t_pieces[i].fallback, t_shaped->glyphs[i].data()});
    r_shaped = t_shaped;
    return true;
}

uint32_t ZVGShapedTextGetRunCount(const ZVGShapedText *p_shaped)
{
    return uint32_t(p_shaped->runs.size());
}

const ZVGShapedRun &ZVGShapedTextGetRun(const ZVGShapedText *p_shaped, uint32_t p_index)
{
    return p_shaped->runs[p_index];
}

void ZVGShapedTextDestroy(ZVGShapedText *p_shaped)
{
    delete p_shaped;
}

// ---- The measure cache.

void ZVGTextMeasureCacheInitialize()
{
    if (s_text.cache != nullptr)
        return;
    ZVGCacheTableSeed(uint32_t(std::time(nullptr)));
    ZVGCacheTableCreate(65535, 32767, 0xFFFF00, s_text.cache);
}

void ZVGTextMeasureCacheFinalize()
{
    ZVGCacheTableDestroy(s_text.cache);
    s_text.cache = nullptr;
}

void ZVGTextMeasureCacheClear()
{
    ZVGCacheTableClear(s_text.cache);
    s_text.whole = WholeShaping();
    for (Face *t_face : s_text.faces)
        t_face->answers = GlyphAnswers();
}

uint64_t ZVGTextMeasureGetLayoutCount()
{
    return s_text.layouts;
}

namespace
{

// The cache's key for a text (0 < p_byte_length < 65536) and whether it holds its width: r_key is null
// when the key could not be made; else on a hit it is freed and the width given, on a miss it is the
// caller's, to store the width under.
bool FindMeasure(ZVGPlatformFontRef p_font, const unichar_t *p_text, uint32_t p_byte_length,
                 const float *p_transform, byte_t *&r_key, uint32_t &r_length, float &r_width)
{
    r_key = nullptr;
    if (s_text.cache == nullptr)
        ZVGTextMeasureCacheInitialize();
    if (s_text.cache == nullptr)
        return false;
    // Text, its byte length, the font's serial, the size in 26.6 and the linear part of the transform.
    static const float kIdentity[4] = {1, 0, 0, 1};
    const float *t_transform = p_transform != nullptr ? p_transform : kIdentity;
    uint32_t t_size = p_font->face->size_26_6;
    uint32_t t_length = p_byte_length + 4 + 8 + 4 + 16;
    byte_t *t_key;
    if (!ZVMemoryAllocate(t_length, t_key))
        return false;
    std::memcpy(t_key, p_text, p_byte_length);
    std::memcpy(t_key + p_byte_length, &p_byte_length, 4);
    std::memcpy(t_key + p_byte_length + 4, &p_font->serial, 8);
    std::memcpy(t_key + p_byte_length + 12, &t_size, 4);
    std::memcpy(t_key + p_byte_length + 16, t_transform, 16);
    uint32_t t_bits;
    if (ZVGCacheTableLookup(s_text.cache, t_key, t_length, t_bits))
    {
        ZVMemoryDeallocate(t_key);
        std::memcpy(&r_width, &t_bits, 4);
        return true;
    }
    r_key = t_key;
    r_length = t_length;
    return false;
}

void StoreMeasure(byte_t *p_key, uint32_t p_length, float p_width)
{
    uint32_t t_bits;
    std::memcpy(&t_bits, &p_width, 4);
    ZVGCacheTableStore(s_text.cache, p_key, p_length, t_bits);
}

bool IsPrintableASCII(const unichar_t *p_text, uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count; i++)
        if (p_text[i] < 0x20 || p_text[i] > 0x7E)
            return false;
    return true;
}

bool HasLetter(const unichar_t *p_text, uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count; i++)
        if ((p_text[i] | 0x20) >= 'a' && (p_text[i] | 0x20) <= 'z')
            return true;
    return false;
}

// The characters of ASCII without a letter (digits, spaces, punctuation: text of no script to the shaper)
// that a piece made of them alone shapes as it would as Latin text, as bits by code. Both go through the
// default shaper, whose plans for the two differ only in the lookups the layout tables give each script;
// so a piece does where no lookup that only one of the plans has can start at any glyph it may come to
// hold: its characters' glyphs and all that the plans' substitutions can make of them together. Found
// once per face: the characters whose own glyphs could start such a lookup are left out, and if the rest
// together still could, all are.
const CommonCharacters &CommonShapingAsLatin(Face *p_face)
{
    if (p_face->common_known)
        return p_face->common;
    p_face->common_known = true;
    CommonCharacters &C = p_face->common;
    hb_face_t *t_face = g_harfbuzz.hb_font_get_face(p_face->hb_font);
    const hb_tag_t kTables[2] = {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS};
    hb_set_t *t_lookups[2][2] = {};
    for (int s = 0; s < 2; s++)
    {
        hb_segment_properties_t t_props = HB_SEGMENT_PROPERTIES_DEFAULT;
        t_props.direction = HB_DIRECTION_LTR;
        t_props.script = s == 0 ? HB_SCRIPT_LATIN : HB_SCRIPT_INVALID;
        t_props.language = g_harfbuzz.hb_language_get_default();
        // The plans of text without a fraction slash, as printable ASCII shapes.
        hb_shape_plan_t *t_plan = g_harfbuzz.hb_shape_plan_create_cached(t_face, &t_props, kNoFractions,
                                                                         unsigned(std::size(kNoFractions)), nullptr);
        for (int t = 0; t < 2; t++)
        {
            t_lookups[s][t] = g_harfbuzz.hb_set_create();
            g_harfbuzz.hb_ot_shape_plan_collect_lookups(t_plan, kTables[t], t_lookups[s][t]);
        }
        g_harfbuzz.hb_shape_plan_destroy(t_plan);
    }
    hb_set_t *t_substitutions = g_harfbuzz.hb_set_create();
    g_harfbuzz.hb_set_union(t_substitutions, t_lookups[0][0]);
    g_harfbuzz.hb_set_union(t_substitutions, t_lookups[1][0]);
    // Where the lookups of one plan only can start.
    hb_set_t *t_starts = g_harfbuzz.hb_set_create();
    for (int t = 0; t < 2; t++)
        for (int s = 0; s < 2; s++)
        {
            hb_codepoint_t t_lookup = HB_SET_VALUE_INVALID;
            while (g_harfbuzz.hb_set_next(t_lookups[s][t], &t_lookup))
                if (!g_harfbuzz.hb_set_has(t_lookups[1 - s][t], t_lookup))
                    g_harfbuzz.hb_ot_layout_lookup_collect_glyphs(t_face, kTables[t], t_lookup, nullptr, t_starts,
                                                                  nullptr, nullptr);
        }
    // Whether the glyphs of these characters, with all the substitutions can make of them, miss every start.
    auto Clear = [&](const CommonCharacters &p_chars) {
        hb_set_t *t_glyphs = g_harfbuzz.hb_set_create();
        for (hb_codepoint_t c = 0x20; c <= 0x7E; c++)
        {
            hb_codepoint_t t_glyph;
            if (p_chars.Has(unichar_t(c)) && g_harfbuzz.hb_font_get_nominal_glyph(p_face->hb_font, c, &t_glyph))
                g_harfbuzz.hb_set_add(t_glyphs, t_glyph);
        }
        g_harfbuzz.hb_ot_layout_lookups_substitute_closure(t_face, t_substitutions, t_glyphs);
        g_harfbuzz.hb_set_intersect(t_glyphs, t_starts);
        bool t_clear = g_harfbuzz.hb_set_is_empty(t_glyphs);
        g_harfbuzz.hb_set_destroy(t_glyphs);
        return t_clear;
    };
    for (unichar_t c = 0x20; c <= 0x7E; c++)
    {
        CommonCharacters t_one;
        t_one.bits[c >> 6] = uint64_t(1) << (c & 63);
        if (((c | 0x20) < 'a' || (c | 0x20) > 'z') && Clear(t_one))
            C.bits[c >> 6] |= t_one.bits[c >> 6];
    }
    if (!Clear(C))
        C = CommonCharacters();
    g_harfbuzz.hb_set_destroy(t_starts);
    g_harfbuzz.hb_set_destroy(t_substitutions);
    for (auto &t_pair : t_lookups)
        for (hb_set_t *t_set : t_pair)
            g_harfbuzz.hb_set_destroy(t_set);
    return C;
}

// Shapes the text whole with the font's face and keeps it as the last shaped whole.
void ShapeWhole(ZVGPlatformFont *p_font, const unichar_t *p_text, uint32_t p_count)
{
    WholeShaping &W = s_text.whole;
    W.face = nullptr;
    unsigned t_count = ShapeWith(p_font->face, p_text, p_count, 0, p_count, false);
    const hb_glyph_info_t *t_info = g_harfbuzz.hb_buffer_get_glyph_infos(s_text.buffer, nullptr);
    const hb_glyph_position_t *t_pos = g_harfbuzz.hb_buffer_get_glyph_positions(s_text.buffer, nullptr);
    W.text.assign(p_text, p_text + p_count);
    W.glyphs.resize(t_count);
    W.clusters.resize(t_count);
    W.unsafe.resize(t_count);
    W.missing = false;
    for (unsigned i = 0; i < t_count; i++)
    {
        W.glyphs[i] = {t_info[i].codepoint, t_pos[i].x_advance, t_pos[i].x_offset, t_pos[i].y_offset};
        W.clusters[i] = t_info[i].cluster;
        W.unsafe[i] = (hb_glyph_info_get_glyph_flags(&t_info[i]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0;
        W.missing = W.missing || t_info[i].codepoint == 0;
    }
    W.face = p_font->face;
}

// The width of [p_start, p_start + p_length) of the text last shaped whole, as shaping the piece alone
// gives it; false where it might not be that: a glyph the face lacks (the piece alone would be shaped
// again with a fallback face), an end of the piece where the shaper's flags say cutting the text changes
// its shaping, or a piece whose script differs from the text's in a face where that could matter.
bool PieceOfWhole(Face *p_face, uint32_t p_start, uint32_t p_length, float &r_width)
{
    const WholeShaping &W = s_text.whole;
    uint32_t t_count = uint32_t(W.text.size()), t_end = p_start + p_length;
    if (W.face != p_face || W.missing || t_end > t_count)
        return false;
    if (HasLetter(W.text.data() + p_start, p_length) != HasLetter(W.text.data(), t_count))
    {
        const CommonCharacters &C = CommonShapingAsLatin(p_face);
        for (uint32_t i = p_start; i < t_end; i++)
            if (!C.Has(W.text[i]))
                return false;
    }
    // Clusters rise left to right: the piece's glyphs are those from its start's cluster to its end's.
    size_t t_first = W.clusters.size(), t_after = W.clusters.size();
    for (size_t i = 0; i < W.clusters.size(); i++)
    {
        if (t_first == W.clusters.size() && W.clusters[i] >= p_start)
            t_first = i;
        if (W.clusters[i] >= t_end)
        {
            t_after = i;
            break;
        }
    }
    auto CutIsSafe = [&](uint32_t p_at, size_t p_glyph) {
        return p_at == 0 || p_at == t_count ||
               (p_glyph < W.clusters.size() && W.clusters[p_glyph] == p_at && !W.unsafe[p_glyph]);
    };
    if (!CutIsSafe(p_start, t_first) || !CutIsSafe(t_end, t_after))
        return false;
    float t_width = 0;
    for (size_t i = t_first; i < t_after; i++)
        t_width += W.glyphs[i].x_advance / 64.0f;
    r_width = t_width;
    return true;
}

} // namespace

float ZVGPlatformTextMeasure(ZVGPlatformFontRef p_font, const unichar_t *p_text, uint32_t p_byte_length,
                             const float *p_transform)
{
    if (p_text == nullptr || p_byte_length == 0 || p_font == nullptr)
        return 0;
    if (p_byte_length >= 65536)
        return ZVGPlatformTextMeasureUncached(p_font, p_text, p_byte_length);
    byte_t *t_key;
    uint32_t t_length;
    float t_width;
    if (FindMeasure(p_font, p_text, p_byte_length, p_transform, t_key, t_length, t_width))
        return t_width;
    if (t_key == nullptr)
        return 0;
    t_width = ZVGPlatformTextMeasureUncached(p_font, p_text, p_byte_length);
    StoreMeasure(t_key, t_length, t_width);
    return t_width;
}

// Texts up to this long are shaped whole when a piece is not known: a label, a word or two of a line.
constexpr uint32_t kWholeShapingLimit = 64;

float ZVGPlatformTextMeasurePieces(ZVGPlatformFontRef p_font, const unichar_t *p_text, uint32_t p_unit_count,
                                   const uint32_t *p_pieces, uint32_t p_piece_count, const float *p_transform)
{
    float t_width = 0;
    // Cutting the text in two is what the shaper's flags answer for; more pieces are measured one by one.
    bool t_whole = p_font != nullptr && p_text != nullptr && p_unit_count <= kWholeShapingLimit &&
                   p_piece_count <= 2 && IsPrintableASCII(p_text, p_unit_count);
    bool t_shaped = false;
    for (uint32_t i = 0; i < p_piece_count; i++)
    {
        const unichar_t *t_piece = p_text + p_pieces[2 * i];
        uint32_t t_bytes = 2 * p_pieces[2 * i + 1];
        if (!t_whole)
        {
            t_width += ZVGPlatformTextMeasure(p_font, t_piece, t_bytes, p_transform);
            continue;
        }
        byte_t *t_key;
        uint32_t t_length;
        float t_piece_width;
        if (FindMeasure(p_font, t_piece, t_bytes, p_transform, t_key, t_length, t_piece_width))
        {
            t_width += t_piece_width;
            continue;
        }
        if (t_key == nullptr)
            continue;
        if (!t_shaped)
        {
            ShapeWhole(p_font, p_text, p_unit_count);
            t_shaped = true;
        }
        if (!PieceOfWhole(p_font->face, p_pieces[2 * i], p_pieces[2 * i + 1], t_piece_width))
            t_piece_width = ZVGPlatformTextMeasureUncached(p_font, t_piece, t_bytes);
        StoreMeasure(t_key, t_length, t_piece_width);
        t_width += t_piece_width;
    }
    return t_width;
}

bool ZVGPlatformTextFindShapedWhole(const char *p_file, int p_index, uint32_t p_size_26_6, const unichar_t *p_text,
                                    uint32_t p_unit_count, const ZVGShapedGlyph *&r_glyphs, uint32_t &r_count)
{
    const WholeShaping &W = s_text.whole;
    if (W.face == nullptr || W.face->size_26_6 != p_size_26_6 || W.face->index != p_index ||
        W.text.size() != p_unit_count || !FT_IS_SCALABLE(W.face->ft_face) || W.face->file != p_file ||
        std::memcmp(W.text.data(), p_text, size_t(p_unit_count) * sizeof(unichar_t)) != 0)
        return false;
    r_glyphs = W.glyphs.data();
    r_count = uint32_t(W.glyphs.size());
    return true;
}

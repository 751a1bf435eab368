// The renderer, text and colour-management libraries, opened on first use rather than linked: a program
// that never draws, shapes text or converts a colour profile does not pay for mapping and relocating them
// (and the two dozen libraries cairo brings) at start. Private to graphics/. Every function the library
// calls is listed once below and reached through its table (`g_cairo.cairo_create(...)`); the headers still
// give each one's exact type.
//
// A table is filled only by its Open function, which every entry point that makes the library's first
// object calls (creating a context, image, region or font), as do the private bridges that take a cairo
// object made elsewhere (a surface, a renderer to shade for or fill a path into); the library's own
// objects prove the table is filled, so code working on them calls straight through.
#pragma once

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>
#include <lcms2.h>
#include <pixman.h>

#define ZVG_CAIRO_FUNCTIONS(X)                                                                                 \
    X(cairo_clip) X(cairo_clip_extents) X(cairo_close_path) X(cairo_copy_path) X(cairo_copy_path_flat)        \
    X(cairo_create) X(cairo_curve_to) X(cairo_destroy) X(cairo_fill) X(cairo_font_face_destroy)                \
    X(cairo_font_face_status) X(cairo_font_options_create) X(cairo_font_options_destroy)                       \
    X(cairo_font_options_set_hint_metrics) X(cairo_font_options_set_hint_style)                                \
    X(cairo_ft_font_face_create_for_ft_face) X(cairo_get_antialias) X(cairo_get_current_point)                 \
    X(cairo_get_dash) X(cairo_get_dash_count) X(cairo_get_matrix) X(cairo_get_source) X(cairo_glyph_path)       \
    X(cairo_identity_matrix)                                                                                   \
    X(cairo_image_surface_create) X(cairo_image_surface_create_for_data) X(cairo_image_surface_get_data)       \
    X(cairo_image_surface_get_format) X(cairo_image_surface_get_height) X(cairo_image_surface_get_stride)      \
    X(cairo_image_surface_get_width) X(cairo_line_to) X(cairo_mask) X(cairo_mask_surface) X(cairo_matrix_init) \
    X(cairo_matrix_init_translate) X(cairo_matrix_invert) X(cairo_matrix_multiply)                             \
    X(cairo_matrix_transform_point) X(cairo_move_to) X(cairo_new_path) X(cairo_paint) X(cairo_paint_with_alpha) \
    X(cairo_path_destroy) X(cairo_pattern_add_color_stop_rgba) X(cairo_pattern_create_for_surface)             \
    X(cairo_pattern_create_linear) X(cairo_pattern_create_radial) X(cairo_pattern_create_rgba)                 \
    X(cairo_pattern_destroy) X(cairo_pattern_set_extend) X(cairo_pattern_set_filter) X(cairo_pattern_set_matrix) \
    X(cairo_pattern_status) X(cairo_pop_group_to_source) X(cairo_push_group) X(cairo_rectangle)                \
    X(cairo_reset_clip) X(cairo_restore) X(cairo_save) X(cairo_set_antialias) X(cairo_set_dash)                \
    X(cairo_set_fill_rule) X(cairo_set_font_face) X(cairo_set_font_options) X(cairo_set_font_size)             \
    X(cairo_set_line_cap) X(cairo_set_line_join) X(cairo_set_line_width) X(cairo_set_matrix)                   \
    X(cairo_set_miter_limit) X(cairo_set_operator) X(cairo_set_source) X(cairo_set_source_rgb)                 \
    X(cairo_set_source_rgba) X(cairo_set_source_surface) X(cairo_status) X(cairo_stroke)                       \
    X(cairo_surface_create_for_rectangle) X(cairo_surface_destroy) X(cairo_surface_flush)                      \
    X(cairo_surface_mark_dirty) X(cairo_surface_mark_dirty_rectangle) X(cairo_surface_reference) X(cairo_surface_set_user_data)                      \
    X(cairo_surface_status) X(cairo_transform) X(cairo_translate)

#define ZVG_PIXMAN_FUNCTIONS(X)                                                                                \
    X(pixman_region32_clear) X(pixman_region32_copy) X(pixman_region32_extents) X(pixman_region32_fini)        \
    X(pixman_region32_init) X(pixman_region32_intersect) X(pixman_region32_intersect_rect)                     \
    X(pixman_region32_not_empty) X(pixman_region32_rectangles) X(pixman_region32_translate)                    \
    X(pixman_region32_union) X(pixman_region32_union_rect)

#define ZVG_FREETYPE_FUNCTIONS(X)                                                                              \
    X(FT_Done_Face) X(FT_Done_FreeType) X(FT_Get_Char_Index) X(FT_Get_Sfnt_Table) X(FT_Init_FreeType)          \
    X(FT_New_Face) X(FT_Select_Size) X(FT_Set_Char_Size)

#define ZVG_HARFBUZZ_FUNCTIONS(X)                                                                              \
    X(hb_buffer_add_utf16) X(hb_buffer_clear_contents) X(hb_buffer_create) X(hb_buffer_destroy)                \
    X(hb_buffer_get_glyph_infos) X(hb_buffer_get_glyph_positions) X(hb_buffer_get_length)                      \
    X(hb_buffer_guess_segment_properties) X(hb_buffer_set_direction) X(hb_font_create_sub_font)               \
    X(hb_font_destroy) X(hb_font_funcs_create) X(hb_font_funcs_destroy) X(hb_font_funcs_make_immutable)        \
    X(hb_font_funcs_set_glyph_h_advance_func) X(hb_font_funcs_set_glyph_h_advances_func)                       \
    X(hb_font_funcs_set_nominal_glyph_func) X(hb_font_funcs_set_nominal_glyphs_func) X(hb_font_get_face)       \
    X(hb_font_get_glyph_h_advance) X(hb_font_get_nominal_glyph) X(hb_font_set_funcs) X(hb_ft_font_changed)     \
    X(hb_ft_font_create_referenced)                                                                            \
    X(hb_language_get_default) X(hb_ot_layout_lookup_collect_glyphs)                                           \
    X(hb_ot_layout_lookups_substitute_closure) X(hb_ot_shape_plan_collect_lookups) X(hb_set_add)               \
    X(hb_set_create) X(hb_set_destroy) X(hb_set_has) X(hb_set_intersect) X(hb_set_is_empty) X(hb_set_next)    \
    X(hb_set_union) X(hb_shape) X(hb_shape_plan_create_cached) X(hb_shape_plan_destroy)

#define ZVG_FONTCONFIG_FUNCTIONS(X)                                                                            \
    X(FcCharSetAddChar) X(FcCharSetCreate) X(FcCharSetDestroy) X(FcCharSetHasChar) X(FcConfigAppFontAddFile)   \
    X(FcConfigAppFontClear) X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFini) X(FcFontList)              \
    X(FcFontMatch) X(FcFontSetDestroy) X(FcFontSort) X(FcInit) X(FcObjectSetBuild) X(FcObjectSetDestroy)       \
    X(FcPatternAddCharSet) X(FcPatternAddDouble) X(FcPatternAddInteger) X(FcPatternAddString)                  \
    X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternGetBool) X(FcPatternGetCharSet) X(FcPatternGetDouble)    \
    X(FcPatternGetInteger) X(FcPatternGetString)

#define ZVG_LITTLE_CMS_FUNCTIONS(X)                                                                            \
    X(cmsCloseProfile) X(cmsCreateRGBProfile) X(cmsCreateTransform) X(cmsCreate_sRGBProfile)                  \
    X(cmsDeleteTransform) X(cmsDoTransformLineStride) X(cmsGetColorSpace) X(cmsOpenProfileFromMem)            \
    X(cmsBuildGamma) X(cmsFreeToneCurve)

#define ZVG_FUNCTION_SLOT(name) decltype(&::name) name = nullptr;
struct ZVGCairoFunctions
{
    ZVG_CAIRO_FUNCTIONS(ZVG_FUNCTION_SLOT)
};
struct ZVGPixmanFunctions
{
    ZVG_PIXMAN_FUNCTIONS(ZVG_FUNCTION_SLOT)
};
struct ZVGFreeTypeFunctions
{
    ZVG_FREETYPE_FUNCTIONS(ZVG_FUNCTION_SLOT)
};
struct ZVGHarfBuzzFunctions
{
    ZVG_HARFBUZZ_FUNCTIONS(ZVG_FUNCTION_SLOT)
};
struct ZVGFontconfigFunctions
{
    ZVG_FONTCONFIG_FUNCTIONS(ZVG_FUNCTION_SLOT)
};
struct ZVGLittleCMSFunctions
{
    ZVG_LITTLE_CMS_FUNCTIONS(ZVG_FUNCTION_SLOT)
};
#undef ZVG_FUNCTION_SLOT

extern ZVGCairoFunctions g_cairo;
extern ZVGPixmanFunctions g_pixman;
extern ZVGFreeTypeFunctions g_freetype;
extern ZVGHarfBuzzFunctions g_harfbuzz;
extern ZVGFontconfigFunctions g_fontconfig;
extern ZVGLittleCMSFunctions g_lcms;

// The libraries, in the order the tables above list them.
enum ZVGSharedLibrary
{
    kZVGSharedLibraryCairo,
    kZVGSharedLibraryPixman,
    kZVGSharedLibraryFreeType,
    kZVGSharedLibraryHarfBuzz,
    kZVGSharedLibraryFontconfig,
    kZVGSharedLibraryLittleCMS,
    kZVGSharedLibraryCount,
};

// Opens the library and fills its table the first time; true once filled. A library that cannot be opened,
// or lacks a listed function, fills nothing and answers false with an error pending that names it (and the
// function), now and on every later call: nothing is retried.
bool ZVGSharedLibraryOpen(ZVGSharedLibrary p_library);
// The text services (finding, measuring and shaping) need all of FreeType, HarfBuzz and fontconfig; drawing
// glyphs needs cairo too.
bool ZVGTextLibrariesOpen();

// The file name opened for the library (its soname unless changed). Changing it is for the tests that show
// a missing library, and has effect only before the library's first use.
const char *ZVGSharedLibraryGetFileName(ZVGSharedLibrary p_library);
void ZVGSharedLibrarySetFileName(ZVGSharedLibrary p_library, const char *p_file);

// The font provider: where the font cache gets its platform fonts, their metrics and the widths of text.
// The program installs the one over the graphics library's text services; tests may install a provider of
// fixed metrics through the same seam. The default has no fonts at all.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"
#include "foundation/value.h"

struct ZVFontProviderMetrics
{
    float ascent;
    float descent;
    float leading;
    float average_char_width;
};

struct ZVFontProvider
{
    // A platform font for the name, pixel size and text style word (weight, width, slant bits); false
    // when the provider has none.
    bool (*create)(ZVNameRef p_name, uint16_t p_size, uint16_t p_style, void *&r_font);
    void (*release)(void *p_font);
    void (*get_metrics)(void *p_font, ZVFontProviderMetrics &r_metrics);
    // The advance width of p_count UTF-16 units, with the linear part of a transform (null: identity).
    float (*measure)(void *p_font, const unichar_t *p_chars, uint32_t p_count, const float *p_transform);
    // Whether the font itself (not a fallback) has a glyph for the code point.
    bool (*has_char)(void *p_font, codepoint_t p_char);
    // The family names the provider knows, sorted.
    bool (*list_families)(ZVProperListRef &r_names);
    // A family's pixel sizes (the single size 0 for a scalable family) and the style names of its faces
    // (plain, bold, italic, bold-italic); empty lists for a family the provider does not know.
    bool (*list_sizes)(ZVStringRef p_family, ZVProperListRef &r_sizes);
    bool (*list_styles)(ZVStringRef p_family, ZVProperListRef &r_styles);
    // Font files added for this process, and removed again.
    bool (*load_file)(ZVStringRef p_path);
    bool (*unload_file)(ZVStringRef p_path);
    // What the provider calls itself in errors ("fixed test metrics", "fontconfig").
    const char *name;
    // The width of p_count units measured in the pieces given ([start, start + length) pairs, in order),
    // the same to the bit as the sum of measure over them; null where the provider has no better way.
    float (*measure_pieces)(void *p_font, const unichar_t *p_chars, uint32_t p_count, const uint32_t *p_pieces,
                            uint32_t p_piece_count, const float *p_transform) = nullptr;
};

extern ZVSeam<ZVFontProvider> g_zv_font_provider;

// The provider over fontconfig, FreeType and HarfBuzz.
const ZVFontProvider &ZVFontProviderGetPlatform();

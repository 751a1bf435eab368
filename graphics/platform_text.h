// The platform text services: fonts found through fontconfig, loaded by FreeType and shaped by HarfBuzz in
// the direction runs of the foundation's bidi levels, with fallback per cluster to a font that has the
// characters the requested one lacks; the family list; font files added at run time; and the cache of
// measured widths. Measuring is complete here; drawing glyphs belongs to the drawing context.
//
// A font is a face at a size. Every font made gets a serial that is never given to another, and the
// measure cache keys on it: a font freed and another made at the same address cannot be served the first
// one's widths.
#pragma once

#include <cstdint>

#include "foundation/value.h"

typedef struct ZVGPlatformFont *ZVGPlatformFontRef;

// Weight and width on the 1..9 scale of text styles (5 normal, 7 bold / expanded, 3 condensed).
struct ZVGPlatformFontRequest
{
    ZVStringRef family = nullptr;
    float size = 12;
    uint32_t weight = 5;
    uint32_t width = 5;
    bool italic = false;
    bool oblique = false;
};

struct ZVGPlatformFontMetrics
{
    float ascent;
    float descent;
    float leading;
    float average_char_width;
};

bool ZVGPlatformTextInitialize();
void ZVGPlatformTextFinalize();

// The face fontconfig matches for the request (the default family when the family is unknown).
bool ZVGPlatformFontCreate(const ZVGPlatformFontRequest &p_request, ZVGPlatformFontRef &r_font);
ZVGPlatformFontRef ZVGPlatformFontRetain(ZVGPlatformFontRef p_font);
void ZVGPlatformFontRelease(ZVGPlatformFontRef p_font);
uint64_t ZVGPlatformFontGetSerial(ZVGPlatformFontRef p_font);
void ZVGPlatformFontGetMetrics(ZVGPlatformFontRef p_font, ZVGPlatformFontMetrics &r_metrics);
// The family of the face matched (borrowed).
ZVStringRef ZVGPlatformFontGetFamily(ZVGPlatformFontRef p_font);
// Whether the face itself (not a fallback) has a glyph for the code point.
bool ZVGPlatformFontHasGlyph(ZVGPlatformFontRef p_font, codepoint_t p_char);

// Font files made available to this process; adding a listed path or removing an unlisted one succeeds.
bool ZVGFontAddFile(ZVStringRef p_path);
bool ZVGFontRemoveFile(ZVStringRef p_path);
// Every family name fontconfig knows, each once, sorted caselessly.
bool ZVGFontListFamilyNames(ZVProperListRef &r_names);
// The pixel sizes of a family, ascending: the single size 0 when any face of it is scalable, nothing for a
// family fontconfig does not hold.
bool ZVGFontListFamilySizes(ZVStringRef p_family, ZVProperListRef &r_sizes);
// The styles among plain, bold, italic and bold-italic that the family's faces provide (a face of weight
// demibold or heavier counts as bold, an oblique face as italic), in that order; nothing for an unknown family.
bool ZVGFontListFamilyStyles(ZVStringRef p_family, ZVProperListRef &r_styles);
// The family fontconfig would fall back to for a code point, or false when no font has it.
bool ZVGFontFindFamilyForChar(codepoint_t p_char, ZVStringRef &r_family);

// The advance width of UTF-16 text (p_byte_length bytes), through the cache: the key is the text, the
// font's serial, its size bits and the four linear terms of the transform (null is the identity).
float ZVGPlatformTextMeasure(ZVGPlatformFontRef p_font, const unichar_t *p_text, uint32_t p_byte_length,
                             const float *p_transform);
// The width of a text measured in pieces ([start, start + length) pairs of units, in order): the sum of
// ZVGPlatformTextMeasure of each piece, through the same cache, to the bit. A short text of printable
// ASCII whose pieces are not all known is shaped whole once, and its pieces' widths are taken from that
// shaping wherever the shaper says cutting the text there changes nothing (else the piece is shaped alone).
float ZVGPlatformTextMeasurePieces(ZVGPlatformFontRef p_font, const unichar_t *p_text, uint32_t p_unit_count,
                                   const uint32_t *p_pieces, uint32_t p_piece_count, const float *p_transform);
// A glyph of a shaped text: its id, and its advance and offsets in 64ths of a pixel.
struct ZVGShapedGlyph
{
    uint32_t glyph;
    int32_t x_advance, x_offset, y_offset;
};
// The glyphs, left to right, of the text a measure last shaped whole, when it is this text and was shaped
// in the face file's face of that index at that size in 26.6 (borrowed until the next measure); false
// otherwise. Drawing takes them in place of shaping the text again.
bool ZVGPlatformTextFindShapedWhole(const char *p_file, int p_index, uint32_t p_size_26_6, const unichar_t *p_text,
                                    uint32_t p_unit_count, const ZVGShapedGlyph *&r_glyphs, uint32_t &r_count);
float ZVGPlatformTextMeasureUncached(ZVGPlatformFontRef p_font, const unichar_t *p_text, uint32_t p_byte_length);
// The ink box relative to the baseline origin: {left, -ascent of ink, width, height}.
bool ZVGPlatformTextMeasureBounds(ZVGPlatformFontRef p_font, const unichar_t *p_text, uint32_t p_byte_length,
                                  float r_bounds[4]);

// What shaping made of a text: one entry per run of glyphs from one face in one direction, in logical order.
struct ZVGShapedRun
{
    uint32_t first_unit;
    uint32_t unit_count;
    uint32_t glyph_count;
    float advance;
    bool right_to_left;
    // True when the run's face is a fallback found for characters the font lacks.
    bool fallback;
    // Glyph ids in visual order (owned by the shaped text).
    const uint32_t *glyphs;
};
struct ZVGShapedText;
bool ZVGPlatformTextShape(ZVGPlatformFontRef p_font, const unichar_t *p_text, uint32_t p_unit_count,
                          ZVGShapedText *&r_shaped);
uint32_t ZVGShapedTextGetRunCount(const ZVGShapedText *p_shaped);
const ZVGShapedRun &ZVGShapedTextGetRun(const ZVGShapedText *p_shaped, uint32_t p_index);
void ZVGShapedTextDestroy(ZVGShapedText *p_shaped);

void ZVGTextMeasureCacheInitialize();
void ZVGTextMeasureCacheFinalize();
void ZVGTextMeasureCacheClear();
// Layouts measured since start-up (cache misses and uncached calls): lets tests see the cache work.
uint64_t ZVGTextMeasureGetLayoutCount();

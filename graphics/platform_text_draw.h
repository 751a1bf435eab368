// Drawing text onto a drawing context (the text services are started first when they are not): the face fontconfig matches for the request is shaped by HarfBuzz
// and its glyph outlines from FreeType are filled as a path in the context's fill paint, so the context's
// transform, clip, opacity and blend mode apply to text as to any shape.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/value.h"
#include "graphics/context.h"
#include "graphics/platform_text.h"

// p_x, p_y: the start of the baseline (its right end when right-to-left). False when no face can be
// loaded or the context has failed; nothing pending is left on the context either way.
bool ZVGContextDrawPlatformText(ZVGContextRef p_context, const ZVGPlatformFontRequest &p_request,
                                const unichar_t *p_text, uint32_t p_unit_count, float p_x, float p_y,
                                bool p_right_to_left);
// The advance width of the text as drawing shapes it.
float ZVGPlatformTextMeasureForDrawing(const ZVGPlatformFontRequest &p_request, const unichar_t *p_text,
                                       uint32_t p_unit_count);
// The faces drawing loads stay for the process: cairo may hold a face past its last use.

// A text's coverage as the context's fill of its outlines gives it on whole pixels, unscaled: an 8-bit
// mask of width by height (rows of stride bytes) whose top-left lies at (left, top) from the start of the
// baseline (its right end when right-to-left).
struct ZVGTextInk
{
    std::vector<uint8_t> alpha;
    uint32_t width = 0, height = 0, stride = 0;
    int32_t left = 0, top = 0;
};
// The text's coverage put together from its glyphs' coverage, each glyph's made once for its place within
// a pixel and kept. False when it cannot be put together so that every byte is the one filling the
// outlines gives (glyphs that could meet in a pixel, among others): the caller fills them.
bool ZVGPlatformTextComposeInk(const ZVGPlatformFontRequest &p_request, const unichar_t *p_text,
                               uint32_t p_unit_count, bool p_right_to_left, ZVGTextInk &r_ink);
// Drops every glyph's kept coverage (the fonts changed); their outlines stay with their faces.
void ZVGPlatformTextDropGlyphInk();
// Drops the glyphs' kept outlines too, so that the next drawing takes every outline afresh as a process's
// first drawing does.
void ZVGPlatformTextDropGlyphOutlines();
// Glyph coverages made, and glyph outlines taken for them, since start-up (tests see both kept).
uint64_t ZVGPlatformTextGlyphInkMadeCount();
uint64_t ZVGPlatformTextGlyphOutlineTakenCount();

// Drawn text kept as coverage masks: a label's mask is put together from its glyphs' kept ink when that
// gives its outlines' pixels exactly, else it is shaped and its glyph outlines filled once and the mask made
// when it is drawn again; later drawings of the same text in the same font land the mask in the fill paint. Only text placed on
// whole device pixels under an unscaled, unturned transform uses a mask, so the mask's pixels are the
// ones the outlines would give.
#pragma once

#include <cstdint>

#include "foundation/value.h"
#include "graphics/context.h"
#include "graphics/platform_text.h"
#include "graphics/raster.h"

struct ZVTextMask
{
    // Alpha only, its bytes borrowed from the cache until the next lookup; no pixels for text that leaves
    // no ink.
    ZVGRaster coverage;
    // Where the mask's top-left lies from the start point on the baseline (the right end when right-to-left).
    int32_t left, top;
};

// The mask of the text, made when it is not kept yet; false when it cannot be made. The mask is landed as
// the outlines' fill (ZVGContextFillCoverageRaster), so that every drawing keeps the fill's very bytes: a text not
// seen before is put together from its glyphs' ink, or else only noted (false) and its outlines filled.
bool ZVTextMaskFind(const ZVGPlatformFontRequest &p_request, const unichar_t *p_text, uint32_t p_count,
                    bool p_right_to_left, bool p_antialias, ZVTextMask &r_mask);
// Drops every mask, and the glyphs' ink (the fonts changed).
void ZVTextMaskCacheClear();
// Masks kept and made since start-up (tests see the cache work).
uint32_t ZVTextMaskCacheCount();
uint64_t ZVTextMaskMadeCount();

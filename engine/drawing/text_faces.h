// Which face draws each part of a text: the requested font's where it has the glyphs, else, per character,
// the family the font configuration falls back to for it, so that text the requested face lacks is drawn
// in a face that has it rather than as empty boxes.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/value.h"
#include "graphics/platform_text.h"

// A run of units drawn in one family; a null family is the request's own.
struct ZVContextFaceRun
{
    uint32_t start;
    uint32_t length;
    ZVStringRef family;
};

// The runs of [0, count) in logical order. Families are borrowed from a process-wide cache.
void ZVContextSplitTextByFace(const ZVGPlatformFontRequest &p_request, const unichar_t *p_text, uint32_t p_count,
                              std::vector<ZVContextFaceRun> &r_runs);
// Drops the cached fallback families (when font files change).
void ZVContextClearFaceCache();

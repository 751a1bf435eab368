// Text laid out for the PDF device: the UTF-8 text cut into runs of one face each, with fallback per
// character to a face that has what the requested one lacks (fontconfig's ordered list for the request),
// each run shaped by HarfBuzz, its glyphs placed from the text origin in points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

struct ZVPdfFont;

struct ZVPdfGlyph
{
    uint32_t id;
    double x, y;
    // The byte offset of the glyph's cluster within the run's text.
    uint32_t cluster;
};

struct ZVPdfTextRun
{
    FT_Face face;
    std::string text;
    std::vector<ZVPdfGlyph> glyphs;
    bool right_to_left;
};

// Runs in visual order (left to right on the line); false when no face can be found or shaping fails.
bool ZVPdfLayoutText(const char *p_text, uint32_t p_length, const ZVPdfFont &p_font, bool p_right_to_left,
                     std::vector<ZVPdfTextRun> &r_runs);

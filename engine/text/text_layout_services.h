// Fonts and text layout: loading font files, measuring a field's text, the lines and pages that layout
// makes. This build has neither, so nothing is loaded and nothing is measured (widths and heights are 0,
// a field has no lines and no pages); the font and layout subsystem installs its own table.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVField;
class ZVLine;
class ZVLineSegment;
struct ZVRectangle32;

struct ZVTextLayoutServices
{
    // Makes a font file's faces available (to every program when p_globally); false when it cannot.
    bool (*load_font_file)(ZVStringRef p_path, bool p_globally);
    bool (*unload_font_file)(ZVStringRef p_path);
    // The whole-pixel width of a space in the field's font.
    int32_t (*space_width)(const ZVField *p_field);
    // The width available to text inside the field's margins.
    int32_t (*text_width)(const ZVField *p_field);
    // Frees a paragraph's lines and tab segments.
    void (*delete_layout)(ZVLine *p_lines, ZVLineSegment *p_segments);
    // The width of the widest line, and the sum of the paragraph heights, of an open field's current text.
    uint32_t (*formatted_width)(ZVField *p_field);
    uint32_t (*text_height)(ZVField *p_field);
    // The page heights, or (p_ranges) pairs of the first and last character on each page.
    bool (*compute_pages)(ZVField *p_field, bool p_ranges, uint32_t &r_count, int32_t *&r_values);
    // The laid-out rectangle of a range relative to the card; false when the field is not laid out.
    bool (*range_rect)(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end, ZVRectangle32 &r_rect);
};

extern ZVSeam<ZVTextLayoutServices> g_zv_text_layout_services;

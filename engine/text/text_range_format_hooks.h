// What the text-range properties ask of the text formats and of line layout that are not built yet: RTF,
// htmlText and styled-text arrays, and the measured geometry of a range. The weak stand-ins
// (text_range_format_hooks.cpp) fail the formats (the property then fails) and answer no geometry, which
// reads as a closed field's zeros.
#pragma once

#include <cstdint>

#include "engine/script/property_type.h"
#include "foundation/value.h"

class ZVField;
class ZVExecContext;

// Exports of a range of a card's text.
bool ZVFieldExportRTFOfRange(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end, ZVStringRef &r_rtf);
bool ZVFieldExportHTMLOfRange(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end, bool p_effective,
                              ZVValueRef &r_html);
bool ZVFieldExportStyledArrayOfRange(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end,
                                     bool p_formatted, bool p_effective, ZVArrayRef &r_array);
// Imports that replace a range of a card's text.
bool ZVFieldImportRTFIntoRange(ZVExecContext &x_context, ZVField *p_field, uint32_t p_part, int32_t p_start,
                               int32_t p_end, ZVStringRef p_rtf);
bool ZVFieldImportHTMLIntoRange(ZVExecContext &x_context, ZVField *p_field, uint32_t p_part, int32_t p_start,
                                int32_t p_end, ZVValueRef p_html);
bool ZVFieldImportStyledArrayIntoRange(ZVExecContext &x_context, ZVField *p_field, uint32_t p_part,
                                       int32_t p_start, int32_t p_end, ZVArrayRef p_array);
// The laid-out rectangle of a range relative to the card (formattedLeft, Top, Width, Height); false when the
// field is not open or not laid out.
bool ZVFieldGetFormattedRectOfRange(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end,
                                    ZVRectangle32 &r_rect);

// What the text-range properties ask of the text formats (RTF, htmlText, styled-text arrays) and of line
// layout. The formats go through the formats seam below, which fails them without a formats subsystem (the
// property then fails); the geometry of a range asks the layout seam (text_layout_services.h).
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"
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

struct ZVTextFormatServices
{
    bool (*export_rtf)(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end, ZVStringRef &r_rtf);
    bool (*export_html)(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end, bool p_effective,
                        ZVValueRef &r_html);
    bool (*export_styled_array)(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end,
                                bool p_formatted, bool p_effective, ZVArrayRef &r_array);
    bool (*import_rtf)(ZVExecContext &x_context, ZVField *p_field, uint32_t p_part, int32_t p_start,
                       int32_t p_end, ZVStringRef p_rtf);
    bool (*import_html)(ZVExecContext &x_context, ZVField *p_field, uint32_t p_part, int32_t p_start,
                        int32_t p_end, ZVValueRef p_html);
    bool (*import_styled_array)(ZVExecContext &x_context, ZVField *p_field, uint32_t p_part, int32_t p_start,
                                int32_t p_end, ZVArrayRef p_array);
};

extern ZVSeam<ZVTextFormatServices> g_zv_text_format_services;

// Installs the formats of this layer (text_range_format_hooks.cpp).
void ZVTextFormatsInstallSeam();

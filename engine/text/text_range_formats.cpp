#include "engine/text/text_range_formats.h"

// No text formats: every export and import fails, and the property then fails.
static bool DefaultExportRTF(ZVField *, uint32_t, int32_t, int32_t, ZVStringRef &)
{
    return false;
}

static bool DefaultExportHTML(ZVField *, uint32_t, int32_t, int32_t, bool, ZVValueRef &)
{
    return false;
}

static bool DefaultExportStyledArray(ZVField *, uint32_t, int32_t, int32_t, bool, bool, ZVArrayRef &)
{
    return false;
}

static bool DefaultImportRTF(ZVExecContext &, ZVField *, uint32_t, int32_t, int32_t, ZVStringRef)
{
    return false;
}

static bool DefaultImportHTML(ZVExecContext &, ZVField *, uint32_t, int32_t, int32_t, ZVValueRef)
{
    return false;
}

static bool DefaultImportStyledArray(ZVExecContext &, ZVField *, uint32_t, int32_t, int32_t, ZVArrayRef)
{
    return false;
}

// Entries are matched by position, so they must keep the member order of ZVTextFormatServices. A
// member left without an initialiser at the end would be a null pointer.
static constexpr ZVTextFormatServices kDefaults = {DefaultExportRTF, DefaultExportHTML, DefaultExportStyledArray,
                                                   DefaultImportRTF, DefaultImportHTML, DefaultImportStyledArray};
// constinit makes the compiler set this up before any start-up code runs, so a static constructor
// in another file already finds the default table.
constinit ZVSeam<ZVTextFormatServices> g_zv_text_format_services("formats", kDefaults);

bool ZVFieldExportRTFOfRange(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end, ZVStringRef &r_rtf)
{
    return g_zv_text_format_services->export_rtf(p_field, p_part, p_start, p_end, r_rtf);
}

bool ZVFieldExportHTMLOfRange(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end, bool p_effective,
                              ZVValueRef &r_html)
{
    return g_zv_text_format_services->export_html(p_field, p_part, p_start, p_end, p_effective, r_html);
}

// Two bools stand side by side, formatted first and effective second; swapping them would still
// compile.
bool ZVFieldExportStyledArrayOfRange(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end,
                                     bool p_formatted, bool p_effective, ZVArrayRef &r_array)
{
    return g_zv_text_format_services->export_styled_array(p_field, p_part, p_start, p_end, p_formatted,
                                                          p_effective, r_array);
}

// The range goes through as given. The import behind the seam decides whether it covers the whole
// text.
bool ZVFieldImportRTFIntoRange(ZVExecContext &x_context, ZVField *p_field, uint32_t p_part, int32_t p_start,
                               int32_t p_end, ZVStringRef p_rtf)
{
    return g_zv_text_format_services->import_rtf(x_context, p_field, p_part, p_start, p_end, p_rtf);
}

bool ZVFieldImportHTMLIntoRange(ZVExecContext &x_context, ZVField *p_field, uint32_t p_part, int32_t p_start,
                                int32_t p_end, ZVValueRef p_html)
{
    return g_zv_text_format_services->import_html(x_context, p_field, p_part, p_start, p_end, p_html);
}

bool ZVFieldImportStyledArrayIntoRange(ZVExecContext &x_context, ZVField *p_field, uint32_t p_part,
                                       int32_t p_start, int32_t p_end, ZVArrayRef p_array)
{
    return g_zv_text_format_services->import_styled_array(x_context, p_field, p_part, p_start, p_end, p_array);
}

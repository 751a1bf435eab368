// The text formats behind the text-range and field properties: the formats seam's table, installed by the
// classes. Exports read the card's paragraphs; imports build a new ring and put it in place of the range,
// or of the whole text when the range covers it.
#include "engine/text/field.h"
#include "engine/text/field_html.h"
#include "engine/text/field_rtf.h"
#include "engine/text/field_styled_array.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_range_formats.h"

namespace
{
// The end of a range within the text, so that an empty text is an empty range (which exports nothing).
int32_t ClampEnd(ZVParagraph *p_first, int32_t p_end)
{
    // The index space counts a separator after the last paragraph too.
    int32_t t_length = p_first != nullptr ? ZVField::GetTextLength(p_first) - 1 : 0;
    return p_end < t_length ? p_end : t_length;
}

bool ExportRTF(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end, ZVStringRef &r_rtf)
{
    ZVParagraph *t_first = p_field->GetParagraphs(p_part);
    return ZVFieldExportRTF(p_field, t_first, p_start, ClampEnd(t_first, p_end), r_rtf);
}

bool ExportHTML(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end, bool p_effective,
                ZVValueRef &r_html)
{
    ZVStringRef t_html = nullptr;
    ZVParagraph *t_first = p_field->GetParagraphs(p_part);
    if (!ZVFieldExportHTML(p_field, t_first, p_start, ClampEnd(t_first, p_end), p_effective, t_html))
        return false;
    r_html = t_html;
    return true;
}

bool ExportStyledArray(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end, bool p_formatted,
                       bool p_effective, ZVArrayRef &r_array)
{
    ZVParagraph *t_first = p_field->GetParagraphs(p_part);
    return ZVFieldExportStyledArray(p_field, t_first, p_start, ClampEnd(t_first, p_end), p_formatted, p_effective,
                                    r_array);
}

// Installs the ring in place of [start, end); a range that covers the whole text replaces it, so that the
// new paragraphs keep their own attributes.
bool Install(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end, ZVParagraph *p_ring)
{
    if (p_ring == nullptr)
        return false;
    ZVParagraph *t_first = p_field->GetParagraphs(p_part);
    int32_t t_length = t_first != nullptr ? ZVField::GetTextLength(t_first) - 1 : 0;
    bool t_whole = p_start <= 0 && p_end >= t_length;
    bool t_ok = t_whole ? p_field->SetParagraphs(p_ring, p_part, false)
                        : p_field->SetParagraphsOfRange(p_ring, p_part, p_start, p_end, false);
    p_field->TextChanged();
    return t_ok;
}

bool ImportRTF(ZVExecContext &, ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end, ZVStringRef p_rtf)
{
    return Install(p_field, p_part, p_start, p_end, ZVFieldImportRTF(p_field, p_rtf));
}

bool ImportHTML(ZVExecContext &, ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end,
                ZVValueRef p_html)
{
    return Install(p_field, p_part, p_start, p_end, ZVFieldImportHTML(p_field, p_html));
}

bool ImportStyledArray(ZVExecContext &x_context, ZVField *p_field, uint32_t p_part, int32_t p_start,
                       int32_t p_end, ZVArrayRef p_array)
{
    ZVParagraph *t_ring = ZVFieldImportStyledArray(x_context, p_field, p_array);
    // Anything but a sequence is an empty text.
    if (t_ring == nullptr)
        t_ring = p_field->ImportText(kZVEmptyString);
    return Install(p_field, p_part, p_start, p_end, t_ring);
}

constexpr ZVTextFormatServices kFormats = {ExportRTF, ExportHTML, ExportStyledArray,
                                           ImportRTF, ImportHTML, ImportStyledArray};
} // namespace

void ZVTextFormatsInstallSeam()
{
    g_zv_text_format_services.Install(kFormats);
}

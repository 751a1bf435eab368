#include "engine/text/text_layout_services.h"

#include "engine/text/field.h"
#include "engine/text/paragraph_owner.h"
#include "engine/text/text_range_formats.h"

static bool DefaultLoadFontFile(ZVStringRef, bool)
{
    return false;
}

static bool DefaultUnloadFontFile(ZVStringRef)
{
    return false;
}

// No font metrics: a space is 0 wide, so the default tab stop is 64 and the default list indent 0.
static int32_t DefaultSpaceWidth(const ZVField *)
{
    return 0;
}

static int32_t DefaultTextWidth(const ZVField *)
{
    return 0;
}

// Nothing makes lines without layout, so there are none to free.
static void DefaultDeleteLayout(ZVLine *, ZVLineSegment *) {}

static uint32_t DefaultFormattedWidth(ZVField *)
{
    return 0;
}

static uint32_t DefaultTextHeight(ZVField *)
{
    return 0;
}

// Page breaking places laid-out lines: none, so no pages.
static bool DefaultComputePages(ZVField *, bool, uint32_t &r_count, int32_t *&r_values)
{
    r_count = 0;
    r_values = nullptr;
    return true;
}

// No geometry reads as a closed field's zeros.
static bool DefaultRangeRect(ZVField *, uint32_t, int32_t, int32_t, ZVRectangle32 &)
{
    return false;
}

static constexpr ZVTextLayoutServices kDefaults = {
    DefaultLoadFontFile,   DefaultUnloadFontFile, DefaultSpaceWidth,   DefaultTextWidth, DefaultDeleteLayout,
    DefaultFormattedWidth, DefaultTextHeight,     DefaultComputePages, DefaultRangeRect};
constinit ZVSeam<ZVTextLayoutServices> g_zv_text_layout_services("layout", kDefaults);

// ---- The field's and paragraphs' entry points.

int32_t ZVFieldGetSpaceWidth(const ZVField *p_field)
{
    return g_zv_text_layout_services->space_width(p_field);
}

int32_t ZVFieldGetTextWidth(const ZVField *p_field)
{
    return g_zv_text_layout_services->text_width(p_field);
}

void ZVParagraphDeleteLayout(ZVLine *p_lines, ZVLineSegment *p_segments)
{
    g_zv_text_layout_services->delete_layout(p_lines, p_segments);
}

uint32_t ZVFieldMeasureFormattedWidth(ZVField *p_field)
{
    return g_zv_text_layout_services->formatted_width(p_field);
}

uint32_t ZVFieldMeasureTextHeight(ZVField *p_field)
{
    return g_zv_text_layout_services->text_height(p_field);
}

bool ZVFieldComputePages(ZVField *p_field, bool p_ranges, uint32_t &r_count, int32_t *&r_values)
{
    return g_zv_text_layout_services->compute_pages(p_field, p_ranges, r_count, r_values);
}

bool ZVFieldGetFormattedRectOfRange(ZVField *p_field, uint32_t p_part, int32_t p_start, int32_t p_end,
                                    ZVRectangle32 &r_rect)
{
    return g_zv_text_layout_services->range_rect(p_field, p_part, p_start, p_end, r_rect);
}

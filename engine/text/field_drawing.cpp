// A field: its back colour, each laid-out line of its paragraphs in visual order with every run in the
// run's font and text colour and inline images at their place (hilited lines of a list field on the hilite
// colour), clipped to the view; the scrollbars; the border and the focus border.
#include <algorithm>
#include <vector>

#include "engine/controls/control_drawing.h"
#include "engine/drawing/context.h"
#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/drawing_services.h"
#include "graphics/image.h"
#include "engine/objects/object_appearance.h"
#include "engine/text/field.h"
#include "engine/text/font_cache.h"
#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"
#include "foundation/memory.h"
#include "foundation/string.h"

namespace
{

// The run holding the index.
ZVBlock *RunOfIndex(ZVParagraph *p_paragraph, int32_t p_index)
{
    ZVBlock *t_head = p_paragraph->GetRuns();
    ZVBlock *t_run = t_head;
    do
    {
        if (p_index >= t_run->GetStart() && p_index < t_run->GetEnd())
            return t_run;
        t_run = t_run->NextRun();
    } while (t_run != t_head);
    return nullptr;
}

// An inline image with its left edge at x, its bottom on the baseline less the run's shift.
void DrawImageRun(ZVContext *p_context, ZVObject *p_image, int32_t p_x, int32_t p_baseline, int16_t p_shift)
{
    ZVImage *t_image = ZVImageCast(p_image);
    ZVImageBitmap *t_bitmap = nullptr;
    if (t_image == nullptr || !t_image->CopyBitmap(t_bitmap) || t_bitmap == nullptr || t_bitmap->width == 0 ||
        t_bitmap->height == 0)
    {
        ZVImageBitmapDestroy(t_bitmap);
        return;
    }
    ZVGRaster t_raster = {kZVGRasterFormatUnpremultipliedARGB, t_bitmap->width, t_bitmap->height, t_bitmap->stride,
                          t_bitmap->pixels};
    ZVGImageRef t_gimage = nullptr;
    if (ZVGImageCreateWithRaster(t_raster, t_gimage))
    {
        ZVImageDescriptor t_descriptor;
        t_descriptor.image = t_gimage;
        int32_t t_top = p_baseline + p_shift - int32_t(t_bitmap->height);
        p_context->DrawImage(t_descriptor, 0, 0, uint16_t(t_bitmap->width), uint16_t(t_bitmap->height), int16_t(p_x),
                             int16_t(t_top));
        ZVGImageRelease(t_gimage);
    }
    ZVImageBitmapDestroy(t_bitmap);
}

// Each segment's pieces left to right, each in its run's font and colour and in its own direction.
void DrawLine(ZVField *p_field, ZVContext *p_context, ZVParagraph *p_paragraph, const ZVLine *p_line, int32_t p_left,
              int32_t p_baseline)
{
    ZVStringRef t_text = p_paragraph->GetText();
    if (t_text == nullptr || p_paragraph->GetRuns() == nullptr || p_line->segments == nullptr)
        return;
    const ZVLineSegment *t_segment = p_line->segments;
    do
    {
        float t_text_left = float(p_left + p_line->indent + p_line->offset) + t_segment->TextLeft();
        for (const ZVLinePiece &t_piece : t_segment->pieces)
        {
            ZVBlock *t_run = RunOfIndex(p_paragraph, t_piece.first);
            if (t_run == nullptr)
                continue;
            int32_t x = int32_t(t_text_left + t_piece.x);
            int16_t t_shift = 0;
            t_run->GetTextShift(t_shift);
            if (ZVObject *t_image = t_run->GetImage())
            {
                if (t_piece.first == t_run->GetStart())
                    DrawImageRun(p_context, t_image, x, p_baseline, t_shift);
                continue;
            }
            int32_t t_end = t_piece.after;
            // Line ends are not drawn.
            while (t_end > t_piece.first && ZVStringGetCharAtIndex(t_text, uint32_t(t_end - 1)) == '\n')
                t_end--;
            ZVStringRef t_part = nullptr;
            if (t_end <= t_piece.first ||
                !ZVStringCopySubstring(t_text, ZVRangeMake(uint32_t(t_piece.first), uint32_t(t_end - t_piece.first)),
                                       t_part))
                continue;
            const ZVBlockAttrs *t_attrs = t_run->GetAttributes();
            if (t_attrs != nullptr && t_attrs->text_color != nullptr)
                p_context->SetForeground(*t_attrs->text_color);
            else
                ZVObjectSetForeground(p_field, p_context, kZVObjectColorFore, false);
            ZVFont *t_font = t_run->GetFont() != nullptr ? t_run->GetFont() : p_field->GetFont();
            g_zv_drawing_services->draw_text(p_context, x, p_baseline + t_shift, t_part, t_font,
                                             (t_piece.level & 1) != 0);
            ZVValueRelease(t_part);
        }
        t_segment = t_segment->NextSegment();
    } while (t_segment != p_line->segments);
}

bool SameRect(const ZVRectangle &a, const ZVRectangle &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

void ZVField::LayoutScrollbars()
{
    ZVRectangle t_rect = GetRect();
    int32_t t_border = GetFlag(kZVObjectFlagShowBorder) ? GetBorderWidth() : 0;
    int32_t t_bar = GetScrollbarWidth();
    int32_t t_inner_width = std::max(0, int32_t(t_rect.width) - 2 * t_border);
    int32_t t_inner_height = std::max(0, int32_t(t_rect.height) - 2 * t_border);
    bool t_both = m_vscrollbar != nullptr && m_hscrollbar != nullptr;
    if (m_vscrollbar != nullptr)
    {
        ZVRectangle t_place = {int16_t(t_rect.x + t_border + std::max(0, t_inner_width - t_bar)), int16_t(t_rect.y + t_border),
                               uint16_t(std::min(t_bar, t_inner_width)),
                               uint16_t(std::max(0, t_inner_height - (t_both ? t_bar : 0)))};
        if (!SameRect(m_vscrollbar->GetRect(), t_place))
            m_vscrollbar->SetRect(t_place);
    }
    if (m_hscrollbar != nullptr)
    {
        ZVRectangle t_place = {int16_t(t_rect.x + t_border), int16_t(t_rect.y + t_border + std::max(0, t_inner_height - t_bar)),
                               uint16_t(std::max(0, t_inner_width - (t_both ? t_bar : 0))),
                               uint16_t(std::min(t_bar, t_inner_height))};
        if (!SameRect(m_hscrollbar->GetRect(), t_place))
            m_hscrollbar->SetRect(t_place);
    }
}

void ZVField::Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool)
{
    ZVControlDrawBegin(this, p_context, p_isolated);
    ZVRectangle t_rect = GetRect();
    int32_t t_border = GetFlag(kZVObjectFlagShowBorder) ? GetBorderWidth() : 0;
    ZVRectangle t_view = {int16_t(t_rect.x + t_border), int16_t(t_rect.y + t_border),
                          uint16_t(std::max(0, ZVFieldGetViewWidth(this))), uint16_t(std::max(0, ZVFieldGetViewHeight(this)))};
    if (GetFlag(kZVObjectFlagOpaque))
    {
        ZVObjectSetForeground(this, p_context, kZVObjectColorBack, false);
        p_context->FillRect(t_rect, false);
    }
    std::vector<int32_t> t_hilited;
    if (IsListField())
    {
        uint32_t t_count = 0;
        int32_t *t_lines = nullptr;
        if (GetHilitedLines(t_count, t_lines))
            t_hilited.assign(t_lines, t_lines + t_count);
        ZVMemoryDeleteArray(t_lines);
    }
    p_context->Save();
    p_context->ClipToRect(t_view);
    ZVParagraph *t_head = GetCurrentParagraphs();
    if (t_head != nullptr)
    {
        int32_t t_width = ZVFieldGetLayoutWidth(this);
        int32_t t_fixed = ZVFieldGetFixedLineHeight(this);
        // Text is drawn from the origin that hit testing, the caret and the text's geometry use.
        int32_t t_left, t_y;
        ZVFieldGetTextOrigin(this, t_left, t_y);
        int32_t t_bottom = std::min<int32_t>(t_view.y + t_view.height, p_dirty.y + int32_t(p_dirty.height));
        uint64_t t_inputs = ZVFieldGetLayoutInputs(this);
        ZVParagraph *t_paragraph = t_head;
        int32_t t_number = 1;
        do
        {
            ZVParagraphEnsureLayout(t_paragraph, t_width, t_inputs);
            int32_t t_height = ZVParagraphGetHeight(t_paragraph, t_head, t_fixed);
            if (std::find(t_hilited.begin(), t_hilited.end(), t_number) != t_hilited.end())
            {
                ZVObjectSetForeground(this, p_context, kZVObjectColorHilite, false);
                p_context->FillRect({t_view.x, int16_t(t_y), t_view.width, uint16_t(std::max(0, t_height))}, false);
            }
            int32_t t_line_top = t_y + t_paragraph->GetTopSpace(t_head);
            int32_t t_line_left = t_left + t_paragraph->GetLeftInset();
            ZVLine *t_first = t_paragraph->GetLines();
            ZVLine *t_line = t_first;
            // A hidden paragraph takes no room and shows nothing.
            if (t_line != nullptr && !t_paragraph->IsHidden())
                do
                {
                    int32_t t_line_height = t_line->GetHeight(t_fixed);
                    // Under a fixed height the line's text sits on the line's lower part.
                    int32_t t_baseline = t_line_top + t_line_height - int32_t(t_line->descent);
                    if (t_line_top + t_line_height > t_view.y)
                        DrawLine(this, p_context, t_paragraph, t_line, t_line_left, t_baseline);
                    t_line_top += t_line_height;
                    t_line = t_line->NextLine();
                } while (t_line != t_first && t_line_top < t_bottom);
            t_y += t_height;
            t_number++;
            t_paragraph = t_paragraph->NextParagraph();
        } while (t_paragraph != t_head && t_y < t_bottom);
    }
    p_context->Restore();
    // The bars follow the field's rectangle, which may have changed since they were placed.
    LayoutScrollbars();
    if (GetVScrollbar() != nullptr && GetVScrollbar()->IsOpen())
        GetVScrollbar()->Draw(p_context, p_dirty, false, false);
    if (GetHScrollbar() != nullptr && GetHScrollbar()->IsOpen())
        GetHScrollbar()->Draw(p_context, p_dirty, false, false);
    ZVControlDrawFrame(this, p_context, t_rect, true);
    ZVControlDrawFocusBorder(this, p_context, t_rect);
    ZVControlDrawEnd(this, p_context, p_isolated);
}

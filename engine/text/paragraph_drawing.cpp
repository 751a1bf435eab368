/*
 * Paints one laid-out paragraph of a field into a drawing context. ZVParagraphDraw places the
 * frame and content boxes, fills the background, then walks the ring of lines; a visible line gets
 * its selection hilite first, then the list label, the text, the found box and the input method's
 * underline, and the borders follow after the last line. That order matters, since later steps
 * paint over earlier ones. The helpers share the context's foreground colour, and those that
 * change it for their own use mostly put the field's fore colour back. Line, run and segment
 * positions come from the layout, which must exist before the call.
 */
#include "engine/text/paragraph_drawing.h"

#include <algorithm>
#include <cmath>

#include "engine/controls/control.h"
#include "engine/controls/control_theme_drawing.h"
#include "engine/drawing/context.h"
#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/drawing_services.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_properties.h"
#include "engine/script/property_type.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/text/field.h"
#include "engine/text/font_cache.h"
#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_attributes.h"
#include "engine/text/paragraph_owner.h"
#include "engine/text/text_run.h"
#include "foundation/string.h"
#include "graphics/image.h"

namespace
{

constexpr ZVTextStyle kStyleBox = 0x400;
constexpr ZVTextStyle kStyleThreeDBox = 0x800;
constexpr ZVTextStyle kStyleUnderline = 0x1000;
constexpr ZVTextStyle kStyleStrikeout = 0x2000;
constexpr uint32_t kLookMacintosh = 4;

// The input method's two underline colours: the composition in black, its active clause in grey.
constexpr ZVColor kCompositionColor = {0, 0, 0};
constexpr ZVColor kClauseColor = {32896, 32896, 32896};

void Fill(ZVContext *p_context, int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom)
{
    // Only the horizontal edges are limited, to the signed 16-bit range, so the width is at most
    // 65535. Empty and reversed rectangles are dropped here, which lets callers pass computed
    // edges without checking them.
    p_left = std::max(p_left, -32768);
    p_right = std::min(p_right, 32767);
    if (p_right > p_left && p_bottom > p_top)
        p_context->FillRect(ZVU_set_rect32(p_left, p_top, p_right - p_left, p_bottom - p_top), false);
}

// The run holding the index.
ZVBlock *RunOfIndex(ZVParagraph *p_paragraph, int32_t p_index)
{
    // Runs form a ring, so the walk ends when it is back at the head. The head must not be null,
    // which DrawLine checks first. Runs are half-open ranges, so an index at the end of the last
    // run finds nothing.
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
    // CopyBitmap hands over a bitmap that this function destroys on both ways out. The raster
    // points at the bitmap's own pixels, so the bitmap is kept until the image has been drawn and
    // released.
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
        // A negative shift raises the image: with the baseline at 100, a shift of -4 and a height
        // of 20, the top is at 76.
        int32_t t_top = p_baseline + p_shift - int32_t(t_bitmap->height);
        p_context->DrawImage(t_descriptor, 0, 0, uint16_t(t_bitmap->width), uint16_t(t_bitmap->height), int16_t(p_x),
                             int16_t(t_top));
        ZVGImageRelease(t_gimage);
    }
    ZVImageBitmapDestroy(t_bitmap);
}

// The answer is null when the field's stack object is not a stack or the stack has no link
// colours. Callers then draw links in the field's ordinary text colours.
const ZVStackLinkAttributes *LinkLook(ZVField *p_field)
{
    ZVStack *t_stack = ZVStackFromObject(p_field->GetStack().Get());
    return t_stack != nullptr ? t_stack->GetLinkColorRecord() : nullptr;
}

// The decorations a run's style asks for, under its text of the width given, on the baseline (shift
// included). In a table cell the box is a pixel wider.
void DrawDecorations(ZVField *p_field, ZVContext *p_context, ZVFont *p_font, ZVTextStyle p_style, bool p_underline,
                     int32_t p_x, int32_t p_width, int32_t p_baseline, bool p_cells)
{
    if (p_font == nullptr || p_width <= 0)
        return;
    float t_ascent = ZVFontGetAscent(p_font);
    int32_t t_ascent_px = int32_t(std::ceil(t_ascent));
    int32_t t_descent_px = int32_t(std::ceil(ZVFontGetDescent(p_font)));
    // The stroke is a sixteenth of the ascent, rounded up and at least 1 pixel. An ascent of 20
    // gives 1.25, so 2 pixels, and the underline then covers the two rows that start 2 below the
    // baseline.
    int32_t t = std::max(1, int32_t(std::ceil(t_ascent * 0.0625f)));
    if (p_underline)
        Fill(p_context, p_x, p_baseline + t, p_x + p_width, p_baseline + 2 * t);
    if ((p_style & kStyleStrikeout) != 0)
    {
        // The strikeout is centred half an average character width above the baseline. With the
        // baseline at 100, a width of 8 and a stroke of 2, it fills rows 95 and 96.
        int32_t t_top = p_baseline - int32_t(ZVFontGetAverageCharWidth(p_font) / 2) - t / 2;
        Fill(p_context, p_x, t_top, p_x + p_width, t_top + t);
    }
    // The box starts a pixel left of the text and, with the 2 added to its width, ends a pixel
    // right of it.
    ZVRectangle t_box =
        ZVU_set_rect32(p_x - 1, p_baseline - t_ascent_px, p_width + (p_cells ? 3 : 2), t_ascent_px + t_descent_px);
    // The box changes the foreground to the border colour, so it has to come after the underline
    // and strikeout, which use the text's colour. When both box styles are set, the plain box
    // wins.
    if ((p_style & kStyleBox) != 0)
    {
        ZVObjectSetForeground(p_field, p_context, kZVObjectColorBorder, false);
        Fill(p_context, t_box.x, t_box.y, t_box.x + t_box.width, t_box.y + 1);
        Fill(p_context, t_box.x, t_box.y + t_box.height - 1, t_box.x + t_box.width, t_box.y + t_box.height);
        Fill(p_context, t_box.x, t_box.y, t_box.x + 1, t_box.y + t_box.height);
        Fill(p_context, t_box.x + t_box.width - 1, t_box.y, t_box.x + t_box.width, t_box.y + t_box.height);
    }
    else if ((p_style & kStyleThreeDBox) != 0)
        ZVObjectDraw3DBorder(p_field, p_context, t_box, 0, 1);
}

// The red line under flagged text: 2 pixels high just under the baseline, dashed 3 on and 2 off, filled
// dash by dash so that it falls on whole pixels.
void DrawFlaggedLine(ZVContext *p_context, float p_left, float p_right, int32_t p_baseline)
{
    p_context->SetForeground(ZVColor{0xFF00, 0, 0});
    int32_t t_left = int32_t(std::floor(p_left)), t_right = int32_t(std::ceil(p_right));
    // Steps of 5 make the 3 on and 2 off, and the last dash is cut at the right edge. From 10 to
    // 21 the dashes cover 10-13, 15-18 and 20-21.
    for (int32_t x = t_left; x < t_right; x += 5)
        Fill(p_context, x, p_baseline + 1, std::min(x + 3, t_right), p_baseline + 3);
}

// The selected characters of a line [start, end) and the rows the line takes.
struct SelectedText
{
    int32_t start;
    int32_t end;
    int32_t top;
    int32_t bottom;
};

// The colour selected text takes: a run's own text colour; under the Macintosh look (autoArm clear) the
// back colour where the fore and hilite colours agree, else the text colour; otherwise a link's colour or
// the field's back colour.
void SetSelectedTextColor(ZVField *p_field, ZVContext *p_context, ZVBlock *p_run, bool p_link,
                          const ZVStackLinkAttributes *p_links)
{
    // The tests run from the most specific colour to the most general, and the first that applies
    // returns. The caller has already set the clip and drawn the unselected parts, so the new
    // colour reaches the selected part alone.
    const ZVColor *t_color = nullptr;
    if (p_run->GetTextColor(t_color) && t_color != nullptr)
    {
        p_context->SetForeground(*t_color);
        return;
    }
    // A row of a themed menu takes the theme's colour, provided that the theme supplies one;
    // otherwise the tests below go on.
    ZVColor t_themed;
    if (p_field->IsListField() && ZVControlIsInThemedMenu(p_field) && ZVControlThemedMenuItemTextColor(t_themed))
    {
        p_context->SetForeground(t_themed);
        return;
    }
    if (g_engine.look_and_feel == kLookMacintosh && !p_field->GetFlag(kZVFieldFlagAutoArm))
    {
        ZVColor t_fore{}, t_hilite{};
        ZVObjectPattern t_pattern{};
        ZVPoint t_origin{};
        // Colours agree when the high bytes of their channels do, so 0x1200 and 0x12FF count as
        // equal. If either colour cannot be read they count as different.
        bool t_agree = ZVObjectGetColorForIndex(p_field, kZVObjectColorFore, true, t_fore, t_pattern, t_origin) &&
                       ZVObjectGetColorForIndex(p_field, kZVObjectColorHilite, true, t_hilite, t_pattern, t_origin) &&
                       (t_fore.red >> 8) == (t_hilite.red >> 8) && (t_fore.green >> 8) == (t_hilite.green >> 8) &&
                       (t_fore.blue >> 8) == (t_hilite.blue >> 8);
        ZVObjectSetForeground(p_field, p_context, t_agree ? kZVObjectColorBack : 10, false);
        return;
    }
    if (p_link && p_links != nullptr)
        p_context->SetForeground(p_links->color);
    else
        ZVObjectSetForeground(p_field, p_context, 11, false);
}

// Each segment's pieces left to right, each in its run's font, colour and direction, with the run's back
// colour behind it and its decorations. A piece that holds selected characters is drawn in three clipped
// passes: the parts before and after the selection in its colour, the selected part in the selection's.
void DrawLine(ZVField *p_field, ZVContext *p_context, ZVParagraph *p_paragraph, const ZVLine *p_line,
              int32_t p_content_left, int32_t p_baseline, ZVTextStyle p_default_style, const SelectedText &p_selected)
{
    // Walks the line's ring of segments and, inside each, its pieces. A piece belongs to one run,
    // found from its first index, and that run supplies the font, shift, style and colours.
    ZVStringRef t_text = p_paragraph->GetText();
    if (t_text == nullptr || p_paragraph->GetRuns() == nullptr || p_line->segments == nullptr)
        return;
    // The link colours are looked up at most once for a line, and just when a link turns up. The
    // separate flag is needed because the lookup can answer null, which must not be tried again
    // for the next link.
    const ZVStackLinkAttributes *t_links = nullptr;
    bool t_links_read = false;
    const uint16_t *t_stops = nullptr;
    uint16_t t_stop_count = 0;
    bool t_cells = false;
    p_paragraph->GetTabStops(t_stops, t_stop_count, t_cells);
    const ZVLineSegment *t_segment = p_line->segments;
    do
    {
        float t_text_left = float(p_content_left + p_line->indent + p_line->offset) + t_segment->TextLeft();
        // Flagged runs next to each other in the segment share one dashed line, drawn after their text.
        float t_flag_left = 0, t_flag_right = 0;
        bool t_flagging = false;
        for (const ZVLinePiece &t_piece : t_segment->pieces)
        {
            ZVBlock *t_run = RunOfIndex(p_paragraph, t_piece.first);
            bool t_flagged = t_run != nullptr && (t_run->GetFlags() & kZVBlockFlagFlagged) != 0;
            // Done before the skips further down, so that an image or a piece without a run also
            // ends the dashed line. Flagged pieces at 10-30 and 30-50 followed by a plain one give
            // a single line from 10 to 50.
            if (t_flagging && !t_flagged)
            {
                DrawFlaggedLine(p_context, t_flag_left, t_flag_right, p_baseline);
                t_flagging = false;
            }
            if (t_flagged)
            {
                float t_left = t_text_left + t_piece.x, t_right = t_left + t_piece.width;
                t_flag_left = t_flagging ? std::min(t_flag_left, t_left) : t_left;
                t_flag_right = t_flagging ? std::max(t_flag_right, t_right) : t_right;
                t_flagging = true;
            }
            if (t_run == nullptr)
                continue;
            // The left edge is cut to a whole pixel and the right edge rounded up, so for text at
            // positive positions the fill and the decorations cover the whole width.
            int32_t x = int32_t(t_text_left + t_piece.x);
            int32_t t_right = int32_t(std::ceil(t_text_left + t_piece.x + t_piece.width));
            int16_t t_shift = 0;
            t_run->GetTextShift(t_shift);
            if (ZVObject *t_image = t_run->GetImage())
            {
                // A run can be split over several pieces. Drawing the image just in the piece that
                // holds the run's start keeps it from appearing twice.
                if (t_piece.first == t_run->GetStart())
                    DrawImageRun(p_context, t_image, x, p_baseline, t_shift);
                continue;
            }
            // The order of the trims follows the order of characters at the end of a line. For
            // "abc", a tab, a line separator and a newline, the newline goes first, then the
            // separator, then the tab, which leaves "abc". One separator and one tab are removed
            // at most.
            int32_t t_end = t_piece.after;
            // Line ends are not drawn, nor a line separator and then a tab that closes the piece.
            while (t_end > t_piece.first && ZVStringGetCharAtIndex(t_text, uint32_t(t_end - 1)) == '\n')
                t_end--;
            if (t_end > t_piece.first && (ZVStringGetCharAtIndex(t_text, uint32_t(t_end - 1)) == 0x0B ||
                                          ZVStringGetCharAtIndex(t_text, uint32_t(t_end - 1)) == 0x2028))
                t_end--;
            if (t_end > t_piece.first && ZVStringGetCharAtIndex(t_text, uint32_t(t_end - 1)) == '\t')
                t_end--;
            ZVStringRef t_part = nullptr;
            // A piece with nothing left to draw is skipped here, before the cell clip is saved, so
            // that Save and Restore stay paired.
            if (t_end <= t_piece.first ||
                !ZVStringCopySubstring(t_text, ZVRangeMake(uint32_t(t_piece.first), uint32_t(t_end - t_piece.first)),
                                       t_part))
                continue;
            // In a table each cell's text, back colour and decorations stay inside its column, short of the
            // cell padding on either side (the text already stands a padding right of the column's start).
            if (t_cells)
            {
                // The segment's end is its column edge. Two paddings come off because the text
                // starts one padding to the right of its column and must stop one short of the
                // next.
                int32_t t_column_right = p_content_left + p_line->indent + p_line->offset + t_segment->end -
                                         2 * int32_t(p_paragraph->GetHorizontalPadding());
                p_context->Save();
                p_context->ClipToRect(ZVU_set_rect32(x - 1, p_selected.top, std::max(0, t_column_right - x + 1),
                                                     p_selected.bottom - p_selected.top));
            }
            ZVFont *t_font = t_run->GetFont() != nullptr ? t_run->GetFont() : p_field->GetFont();
            int32_t t_baseline = p_baseline + t_shift;
            ZVTextStyle t_style = 0;
            if (!t_run->GetTextStyle(t_style))
                t_style = p_default_style;
            // A style on the run replaces the field's default style completely, so a run with its
            // own style is a link only if that style has the link bit.
            bool t_link = (t_style & kZVTextStyleLink) != 0;
            if (t_link && !t_links_read)
            {
                t_links = LinkLook(p_field);
                t_links_read = true;
            }
            // The back colour goes down before the text and follows the run's shift. It covers the
            // font's ascent and descent, not the full height of the line.
            const ZVColor *t_back = nullptr;
            if (t_run->GetBackColor(t_back) && t_back != nullptr && t_font != nullptr)
            {
                p_context->SetForeground(*t_back);
                Fill(p_context, x, t_baseline - int32_t(std::ceil(ZVFontGetAscent(t_font))), t_right,
                     t_baseline + int32_t(std::ceil(ZVFontGetDescent(t_font))));
            }
            const ZVColor *t_color = nullptr;
            // The run's own colour comes first, even on a link. A link without one shows its
            // pressed colour before its visited colour, and its plain colour if neither flag is
            // set.
            if (t_run->GetTextColor(t_color) && t_color != nullptr)
                p_context->SetForeground(*t_color);
            else if (t_link && t_links != nullptr)
            {
                uint32_t t_flags = t_run->GetFlags();
                p_context->SetForeground((t_flags & kZVBlockFlagLinkPressed) != 0 ? t_links->hilite_color
                                         : (t_flags & kZVBlockFlagVisited) != 0   ? t_links->visited_color
                                                                                  : t_links->color);
            }
            else
                ZVObjectSetForeground(p_field, p_context, kZVObjectColorFore, false);
            // Odd bidi levels run right to left.
            bool t_rtl = (t_piece.level & 1) != 0;
            // The part of the selection inside this piece; when b is not above a, the piece holds
            // no selected characters and one plain pass is enough.
            int32_t a = std::max(p_selected.start, t_piece.first), b = std::min(p_selected.end, t_piece.after);
            if (b <= a)
                g_zv_drawing_services->draw_text(p_context, x, t_baseline, t_part, t_font, t_rtl);
            else
            {
                float t_from = 0, t_to = 0;
                // The extent is measured from the content's left edge and already holds the line's
                // indent and offset, so only p_content_left is added. The results are then kept
                // within the piece.
                ZVLineGetRangeExtent(p_paragraph, p_line, a, b, t_from, t_to);
                int32_t t_left = std::max(x, p_content_left + int32_t(std::lround(t_from)));
                int32_t t_end_x = std::min(t_right, p_content_left + int32_t(std::lround(t_to)));
                int32_t t_height = p_selected.bottom - p_selected.top;
                // Before and after reach a pixel past the piece for glyphs that overhang it.
                const ZVRectangle t_passes[3] = {
                    ZVU_set_rect32(x - 1, p_selected.top, std::max(0, t_left - x + 1), t_height),
                    ZVU_set_rect32(t_end_x, p_selected.top, std::max(0, t_right + 1 - t_end_x), t_height),
                    ZVU_set_rect32(t_left, p_selected.top, std::max(0, t_end_x - t_left), t_height)};
                // The passes draw the same whole string at the same place and differ in clip, so
                // glyphs keep their positions across the selection's edges. For a piece from 10 to
                // 60 with 20 to 40 selected, the clips are 9-20, 40-61 and 20-40.
                for (int i = 0; i < 3; i++)
                {
                    if (t_passes[i].width == 0)
                        continue;
                    p_context->Save();
                    p_context->ClipToRect(t_passes[i]);
                    // The selected part is the last pass, because the first two need the run's
                    // colour still set in the context.
                    if (i == 2)
                        SetSelectedTextColor(p_field, p_context, t_run, t_link, t_links);
                    g_zv_drawing_services->draw_text(p_context, x, t_baseline, t_part, t_font, t_rtl);
                    p_context->Restore();
                }
            }
            ZVValueRelease(t_part);
            bool t_underline = (t_style & kStyleUnderline) != 0 || (t_link && t_links != nullptr && t_links->underline);
            // The decorations take the text's colour; a box takes the field's border colour.
            DrawDecorations(p_field, p_context, t_font, t_style, t_underline, x, t_right - x, t_baseline, t_cells);
            // The cell clip is lifted after the decorations, so they are cut at the column's edge
            // as well.
            if (t_cells)
                p_context->Restore();
        }
        if (t_flagging)
            DrawFlaggedLine(p_context, t_flag_left, t_flag_right, p_baseline);
        t_segment = t_segment->NextSegment();
    } while (t_segment != p_line->segments);
    ZVObjectSetForeground(p_field, p_context, kZVObjectColorFore, false);
}

// Where the line's text begins and ends on the card.
int32_t LineTextLeft(const ZVLine *p_line, int32_t p_content_left)
{
    // Segment positions do not include the line's indent and offset, so both are added here. A
    // line without segments answers the place where its text would start.
    float t_left = p_line->segments != nullptr ? p_line->segments->TextLeft() : 0;
    return p_content_left + p_line->indent + p_line->offset + int32_t(std::floor(t_left));
}

// Adds just the content's left edge, because ZVLineTextRight already counts from there with indent
// and offset included. A line without segments answers the content's left edge itself.
int32_t LineTextRight(const ZVLine *p_line, int32_t p_content_left)
{
    return p_content_left + int32_t(std::lround(p_line->segments != nullptr ? ZVLineTextRight(p_line) : 0));
}

int32_t XOf(const ZVParagraph *p_paragraph, const ZVLine *p_line, int32_t p_content_left, int32_t p_index)
{
    return p_content_left + int32_t(std::lround(ZVLineXOfIndex(p_paragraph, p_line, p_index)));
}

// One line as placed by ZVParagraphDraw, handed to the helpers so that they agree on its rows. In
// a paragraph of one line, first and last are both true. The box has the line's own height; the
// paragraph's padding is not part of it.
struct LineBox
{
    const ZVLine *line;
    bool first;
    bool last;
    int32_t top;
    int32_t height;
    int32_t content_left;
};

// Character indices within the paragraph, end not included. The two flags are separate from the
// range because an empty paragraph in the middle of a selection has start and end both 0 and still
// has to show as selected.
struct Selection
{
    int32_t start;
    int32_t end;
    // The selection comes in from before the paragraph, or goes on past its end.
    bool from_start;
    bool to_end;
};

// The selection hilite of one line, under its text.
void DrawSelection(ZVField *p_field, ZVContext *p_context, ZVParagraph *p_paragraph, const ZVParagraph *p_head,
                   const LineBox &p_box, const Selection &p_selection, const ZVParagraphDrawing &p_drawing)
{
    const ZVLine *t_line = p_box.line;
    // The paragraph-wide flags count for its first and last line alone. The lines between are
    // reached through the index range.
    bool t_from_start = p_box.first && p_selection.from_start;
    bool t_to_end = p_box.last && p_selection.to_end;
    bool t_meets = p_selection.start < p_selection.end &&
                   p_selection.start < (p_box.last ? t_line->after + 1 : t_line->after) &&
                   p_selection.end > t_line->first;
    if (!t_from_start && !t_to_end && !t_meets)
        return;
    // Padding belongs to the outer lines, so the hilite leaves no gap above or below the text.
    // With a padding of 4, a single line at 50 with a height of 16 is hilited from 46 to 70.
    int32_t t_padding = int32_t(p_paragraph->GetPadding());
    int32_t t_top = p_box.top - (p_box.first ? t_padding : 0);
    int32_t t_bottom = p_box.top + p_box.height + (p_box.last ? t_padding : 0);
    int32_t t_hilite_left = p_drawing.hilite_x, t_hilite_right = p_drawing.hilite_x + p_drawing.hilite_width;
    // A menu's list row (a whole paragraph) is the theme's highlighted item.
    if (p_field->IsListField() && ZVControlIsInThemedMenu(p_field))
    {
        // The theme's item covers the paragraph's full height, so it is drawn once, with the first
        // line, and later lines add nothing. If the theme cannot draw it, the first line goes on
        // to the plain hilite.
        if (p_box.first &&
            ZVControlDrawThemedMenuItem(p_context,
                                        ZVU_set_rect32(t_hilite_left, p_drawing.top, t_hilite_right - t_hilite_left,
                                                       p_drawing.height),
                                        true))
            return;
        if (!p_box.first)
            return;
    }
    ZVObjectSetForeground(p_field, p_context, kZVObjectColorHilite, false);
    if (t_from_start)
    {
        // The top space above the padding, one pixel short of a grid line that has no border of its own.
        int32_t t_space_top = p_drawing.top;
        if (p_paragraph->GetHGrid() && p_paragraph->GetTopBorderWidth(p_head) == 0)
            t_space_top += 1;
        Fill(p_context, t_hilite_left, t_space_top, t_hilite_right, t_top);
    }
    // The selected characters themselves. The margins are separate fills below: for a line [10,
    // 20) and a selection from 5 to 25, the left margin, the text and the right margin are filled
    // in turn.
    int32_t a = std::max(p_selection.start, t_line->first), b = std::min(p_selection.end, t_line->after);
    if (b > a)
    {
        float t_left = 0, t_right = 0;
        ZVLineGetRangeExtent(p_paragraph, t_line, a, b, t_left, t_right);
        Fill(p_context, p_box.content_left + int32_t(std::lround(t_left)), t_top,
             p_box.content_left + int32_t(std::lround(t_right)), t_bottom);
    }
    // The left margin is hilited when the selection was already running before this line began.
    if (t_from_start || p_selection.start < t_line->first)
        Fill(p_context, t_hilite_left, t_top, LineTextLeft(t_line, p_box.content_left), t_bottom);
    // The right margin is hilited when the selection goes on past this line. On the last line
    // reaching the end is not enough: the selection must continue beyond the paragraph.
    if (t_to_end || (!p_box.last && p_selection.end >= t_line->after))
        Fill(p_context, LineTextRight(t_line, p_box.content_left), t_top, t_hilite_right, t_bottom);
    // Fills the space under the last line down to the paragraph's bottom, so that the hilite joins
    // the next paragraph's.
    if (t_to_end)
        Fill(p_context, t_hilite_left, t_bottom, t_hilite_right, p_drawing.top + p_drawing.height);
    if (p_field->IsListField() && p_field->GetFlag(kZVFieldFlagThreeDHilite))
        ZVObjectDraw3DBorder(p_field, p_context,
                             ZVU_set_rect32(t_hilite_left, t_top, t_hilite_right - t_hilite_left, t_bottom - t_top), 0,
                             p_field->GetBorderWidth());
    ZVObjectSetForeground(p_field, p_context, kZVObjectColorFore, false);
}

// The box round the found text on one line: closed where the range starts and ends on the line, open on
// the sides where it goes on.
void DrawFoundBox(ZVField *p_field, ZVContext *p_context, const ZVParagraph *p_paragraph, const LineBox &p_box,
                  int32_t p_start, int32_t p_end)
{
    const ZVLine *t_line = p_box.line;
    // On the last line, a range that starts right at the end of the text still counts as being on
    // the line.
    int32_t t_line_end = p_box.last ? t_line->after + 1 : t_line->after;
    if (p_end <= p_start || p_start >= t_line_end || p_end <= t_line->first)
        return;
    // For lines [0, 10) and [10, 20) and a match from 8 to 13, the first line gets the left side
    // and no right side, and the second gets the right side and no left one. The top and bottom
    // are drawn on both.
    bool t_starts = p_start >= t_line->first, t_ends = p_end <= t_line->after;
    int32_t t_left = t_starts ? XOf(p_paragraph, t_line, p_box.content_left, p_start)
                              : LineTextLeft(t_line, p_box.content_left);
    int32_t t_right = t_ends ? XOf(p_paragraph, t_line, p_box.content_left, p_end)
                             : LineTextRight(t_line, p_box.content_left);
    // In right-to-left text the start index can stand to the right of the end index.
    if (t_right < t_left)
        std::swap(t_left, t_right);
    int32_t t_top = p_box.top, t_bottom = p_box.top + p_box.height;
    ZVObjectSetForeground(p_field, p_context, kZVObjectColorFore, false);
    Fill(p_context, t_left, t_top, t_right, t_top + 1);
    Fill(p_context, t_left, t_bottom - 1, t_right, t_bottom);
    if (t_starts)
        Fill(p_context, t_left, t_top, t_left + 1, t_bottom);
    if (t_ends)
        Fill(p_context, t_right - 1, t_top, t_right, t_bottom);
}

// The input method's underline on the line's bottom row, and its active clause two pixels thick.
void DrawCompositionUnderline(ZVField *p_field, ZVContext *p_context, const ZVParagraph *p_paragraph,
                              const LineBox &p_box, const ZVParagraphDrawing &p_drawing)
{
    const ZVLine *t_line = p_box.line;
    int32_t t_row = p_box.top + p_box.height - 1;
    // Limits a range to this line: an end that lies on another line is replaced by the edge of
    // this line's text. Extra thickness grows upwards, so the lowest row stays on the line's
    // bottom row.
    auto t_span = [&](int32_t p_from, int32_t p_to, int32_t p_thickness) {
        if (p_to <= p_from || p_from > t_line->after || p_to <= t_line->first)
            return;
        int32_t t_left = p_from >= t_line->first ? XOf(p_paragraph, t_line, p_box.content_left, p_from)
                                                 : LineTextLeft(t_line, p_box.content_left);
        int32_t t_right = p_to <= t_line->after ? XOf(p_paragraph, t_line, p_box.content_left, p_to)
                                                : LineTextRight(t_line, p_box.content_left);
        if (t_right < t_left)
            std::swap(t_left, t_right);
        Fill(p_context, t_left, t_row - (p_thickness - 1), t_right, t_row + 1);
    };
    p_context->SetForeground(kCompositionColor);
    t_span(p_drawing.composition_start, p_drawing.composition_end, 1);
    if (p_drawing.clause_end > p_drawing.clause_start)
    {
        p_context->SetForeground(kClauseColor);
        // Clause positions count from the start of the composition: with a composition at 12 and a
        // clause from 2 to 5, characters 14 to 17 are underlined. It is drawn second so that the
        // grey covers the black there.
        t_span(p_drawing.composition_start + p_drawing.clause_start, p_drawing.composition_start + p_drawing.clause_end,
               2);
    }
    ZVObjectSetForeground(p_field, p_context, kZVObjectColorFore, false);
}

// The list label of the paragraph's first line, left of its text; in the back colour when a selection
// from an earlier paragraph covers it (the Macintosh look keeps the text colour where the field's fore and
// hilite colours differ).
void DrawLabel(ZVField *p_field, ZVContext *p_context, ZVParagraph *p_paragraph, const ZVParagraph *p_head,
               const LineBox &p_box, int32_t p_baseline, bool p_selected)
{
    // Paragraphs without a list style and those with the skip style have no label of their own.
    uint32_t t_style = p_paragraph->GetListStyle();
    if (t_style < kZVListStyleDisc || t_style > kZVListStyleUpperRoman)
        return;
    char t_buffer[kZVListLabelBufferSize];
    uint32_t t_length = 0;
    // The label may start part of the way into t_buffer, so t_label is the pointer to read from,
    // and the string is made while the buffer is still alive.
    const char *t_label = p_paragraph->FormatListLabel(p_head->PrevParagraph(), t_buffer, t_length);
    ZVStringRef t_text = nullptr;
    if (t_length == 0 ||
        !ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_label), t_length, kZVStringEncodingUTF8, false,
                                 t_text))
        return;
    bool t_inverted = false;
    // The head paragraph has nothing before it, so no selection can come in from above and its
    // label keeps the fore colour.
    if (p_selected && p_paragraph != p_head)
    {
        t_inverted = true;
        if (g_engine.look_and_feel == kLookMacintosh && !p_field->GetFlag(kZVFieldFlagAutoArm))
        {
            ZVColor t_fore, t_hilite;
            ZVObjectPattern t_pattern{};
            ZVPoint t_origin{};
            bool t_fore_known = ZVObjectGetColorForIndex(p_field, kZVObjectColorFore, true, t_fore, t_pattern, t_origin);
            bool t_hilite_known =
                ZVObjectGetColorForIndex(p_field, kZVObjectColorHilite, true, t_hilite, t_pattern, t_origin);
            // The label keeps the fore colour only if both colours are known and differ in at
            // least one channel. With either one unknown it stays in the back colour.
            if (t_fore_known && t_hilite_known &&
                (t_fore.red != t_hilite.red || t_fore.green != t_hilite.green || t_fore.blue != t_hilite.blue))
                t_inverted = false;
        }
    }
    ZVObjectSetForeground(p_field, p_context, t_inverted ? kZVObjectColorBack : kZVObjectColorFore, false);
    // Starts from where the line's text begins and goes left by the label offset. The label is
    // drawn in the field's own font, whatever font the paragraph's first run has.
    int32_t x = p_box.content_left + p_box.line->indent + p_box.line->offset - p_paragraph->GetLabelOffset();
    g_zv_drawing_services->draw_text(p_context, x, p_baseline, t_text, p_field->GetFont(), false);
    ZVValueRelease(t_text);
    if (t_inverted)
        ZVObjectSetForeground(p_field, p_context, kZVObjectColorFore, false);
}

// The paragraph's frame and content box, placed as its text is: from the paragraph's left inset. A table
// whose last two stops are equal is as wide as its columns: the box inside the border (the content and
// the cell padding) ends where its last column line stands. (Cell lines have no indent or offset, so the
// columns start at the box's left.)
void GetPlacedBoxes(ZVParagraph *p_paragraph, const ZVParagraph *p_head, const ZVParagraphDrawing &p_drawing,
                    int32_t p_top, int32_t p_height, ZVRectangle32 &r_frame, ZVRectangle32 &r_content)
{
    // GetBoxRects supplies the sizes, and the boxes are then moved to the paragraph's left inset.
    // Used for painting the paragraph and also for measuring the previous one in DrawBorders, so
    // both see the same edges.
    p_paragraph->GetBoxRects(p_head, p_drawing.x, p_top, p_drawing.text_width, ZVParagraphGetWidth(p_paragraph),
                             p_height, r_frame, r_content);
    // Both boxes move by the same amount, which keeps the border and padding between them. With
    // the content at 14, the frame at 10 and the text due at 20, the shift is 6 and the frame
    // lands at 16.
    int32_t t_shift = p_drawing.x + p_paragraph->GetLeftInset() - r_content.x;
    if (int32_t t_table = p_paragraph->GetFixedTableWidth(); t_table > 0)
    {
        // The table width includes the cell padding while the content width does not. For a table
        // of 200, a padding of 4 and a content of 300, the content becomes 192 and both boxes lose
        // 108. A table wider than the content makes the number negative and widens them.
        int32_t t_narrower = r_content.width - (t_table - 2 * int32_t(p_paragraph->GetHorizontalPadding()));
        r_content.width -= t_narrower;
        r_frame.width -= t_narrower;
    }
    r_content.x += t_shift;
    r_frame.x += t_shift;
}

// A top border shared with the previous paragraph: one grid line between the two.
bool SharesTopBorder(const ZVParagraph *p_paragraph, const ZVParagraph *p_head)
{
    // Both paragraphs need the grid, equal border widths and no space between them; otherwise
    // their lines would not meet. The head is ruled out because it has no paragraph above it, and
    // so is a paragraph that is its own neighbour.
    const ZVParagraph *t_previous = p_paragraph->PrevParagraph();
    return p_paragraph->GetHGrid() && p_paragraph != p_head && t_previous != p_paragraph &&
           p_paragraph->GetSpaceAbove() == 0 && t_previous->GetSpaceBelow() == 0 &&
           t_previous->GetBorderWidth() == p_paragraph->GetBorderWidth() && t_previous->GetHGrid();
}

// The paragraph's border bands and grid lines, in its border colour or the field's.
void DrawBorders(ZVField *p_field, ZVContext *p_context, ZVParagraph *p_paragraph, const ZVParagraph *p_head,
                 const ZVRectangle32 &p_frame, const ZVRectangle32 &p_inner, const ZVParagraphDrawing &p_drawing)
{
    bool t_hgrid = p_paragraph->GetHGrid(), t_vgrid = p_paragraph->GetVGrid();
    // Without a border the frame and inner boxes are the same, and then there is something to draw
    // only if a grid is on.
    bool t_differs = p_frame.x != p_inner.x || p_frame.y != p_inner.y || p_frame.width != p_inner.width ||
                     p_frame.height != p_inner.height;
    if (!t_differs && !t_hgrid && !t_vgrid)
        return;
    if (p_paragraph->HasAttribute(kZVParagraphAttrBorderColor))
        p_context->SetForeground(ZVParagraphUnpackColor(p_paragraph->GetAttributes()->border_color));
    else
        ZVObjectSetForeground(p_field, p_context, kZVObjectColorBorder, false);
    int32_t t_frame_right = p_frame.x + p_frame.width, t_frame_bottom = p_frame.y + p_frame.height;
    int32_t t_inner_right = p_inner.x + p_inner.width, t_inner_bottom = p_inner.y + p_inner.height;
    // False when the horizontal grid comes from the field and the paragraph sets neither hGrid nor
    // borderWidth itself. Such a paragraph gets no top band, just a one-pixel rule below it across
    // the hilite width.
    bool t_top = p_paragraph->HasAttribute(kZVParagraphAttrHGrid) || !ZVFieldGetHGridFlag(p_field) ||
                 p_paragraph->HasAttribute(kZVParagraphAttrBorderWidth);
    if (t_top)
    {
        // The band fills the gap between frame and inner box, and the grid makes it at least 1
        // pixel high. With both tops at 10 it ends at 11; with a border of 3 it ends at 13.
        int32_t t_bottom = std::max(p_inner.y, t_hgrid ? p_frame.y + 1 : p_frame.y);
        // A shared line spans both paragraphs' frames, so that it closes whichever is wider.
        int32_t t_left = p_frame.x, t_right = t_frame_right;
        if (SharesTopBorder(p_paragraph, p_head))
        {
            ZVRectangle32 t_previous{}, t_content{};
            // Only the horizontal edges of the previous frame are used, so top and height are
            // passed as 0.
            GetPlacedBoxes(p_paragraph->PrevParagraph(), p_head, p_drawing, 0, 0, t_previous, t_content);
            t_left = std::min(t_left, t_previous.x);
            t_right = std::max(t_right, t_previous.x + t_previous.width);
        }
        Fill(p_context, t_left, p_frame.y, t_right, t_bottom);
    }
    // The side bands have no width when there is no border, and Fill drops them.
    Fill(p_context, p_frame.x, p_inner.y, p_inner.x, t_inner_bottom);
    Fill(p_context, t_inner_right, p_inner.y, t_frame_right, t_inner_bottom);
    if (!t_top)
    {
        if (t_hgrid)
            Fill(p_context, p_drawing.hilite_x, t_inner_bottom, p_drawing.hilite_x + p_drawing.hilite_width,
                 t_inner_bottom + 1);
    }
    else
    {
        // With a bottom border width of 0 the grid adds no row here. With any other width it
        // guarantees at least one.
        bool t_shared = p_paragraph->GetBottomBorderWidth(p_head) == 0;
        int32_t t_bottom = std::max(t_frame_bottom, t_hgrid && !t_shared ? t_inner_bottom + 1 : t_frame_bottom);
        Fill(p_context, p_frame.x, t_inner_bottom, t_frame_right, t_bottom);
    }
    if (t_vgrid)
    {
        const uint16_t *t_stops = nullptr;
        uint16_t t_count = 0;
        bool t_cells = false;
        p_paragraph->GetTabStops(t_stops, t_count, t_cells);
        const ZVLine *t_first = p_paragraph->GetLines();
        // Stops count from where the first line's text area starts. A column line stands one pixel
        // before its stop, so the text at the stop stays clear of it.
        int32_t t_origin = p_inner.x + (t_first != nullptr ? t_first->indent + t_first->offset : 0) - 1;
        int32_t t_limit = p_drawing.hilite_x + std::max(p_drawing.hilite_width, p_drawing.text_width);
        int32_t t_last = 0, t_interval = 0;
        for (uint16_t i = 0; i < t_count; i++)
        {
            Fill(p_context, t_origin + t_stops[i], p_inner.y, t_origin + t_stops[i] + 1, t_inner_bottom);
            // The first stop's interval is its own distance from the start. Stops at 100 and 250
            // leave an interval of 150, so lines follow at 400, 550 and so on up to the limit. A
            // single stop at 100 repeats every 100.
            t_interval = i == 0 ? t_stops[0] : int32_t(t_stops[i]) - int32_t(t_stops[i - 1]);
            t_last = t_stops[i];
        }
        // Past the last stop at the last interval; two equal last stops end the columns there.
        if (t_interval > 0)
            for (int32_t t_stop = t_last + t_interval; t_origin + t_stop < t_limit; t_stop += t_interval)
                Fill(p_context, t_origin + t_stop, p_inner.y, t_origin + t_stop + 1, t_inner_bottom);
    }
    ZVObjectSetForeground(p_field, p_context, kZVObjectColorFore, false);
}

} // namespace

// Draws nothing for a hidden paragraph or one without lines. p_head is the field's first
// paragraph, needed for borders, grid lines and list labels, which depend on the neighbours.
// Indices in p_drawing count within this paragraph.
void ZVParagraphDraw(ZVParagraph *p_paragraph, const ZVParagraph *p_head, ZVContext *p_context,
                     const ZVParagraphDrawing &p_drawing)
{
    ZVLine *t_first = p_paragraph->GetLines();
    if (t_first == nullptr || p_paragraph->IsHidden())
        return;
    ZVField *t_field = p_paragraph->GetOwner();
    p_context->Save();
    ZVRectangle32 t_frame{}, t_content{};
    // The text stands where hit testing finds it: from the paragraph's left inset.
    GetPlacedBoxes(p_paragraph, p_head, p_drawing, p_drawing.top, p_drawing.height, t_frame, t_content);
    int32_t t_hpadding = int32_t(p_paragraph->GetHorizontalPadding()), t_vpadding = int32_t(p_paragraph->GetPadding());
    // The inner box is the content with its padding put back, which is the area inside the border.
    // The background fills exactly this, and DrawBorders draws around it.
    ZVRectangle32 t_inner = {t_content.x - t_hpadding, t_content.y - t_vpadding, t_content.width + 2 * t_hpadding,
                             t_content.height + 2 * t_vpadding};
    if (p_paragraph->HasAttribute(kZVParagraphAttrBackgroundColor))
    {
        p_context->SetForeground(ZVParagraphUnpackColor(p_paragraph->GetAttributes()->background_color));
        Fill(p_context, t_inner.x, t_inner.y, t_inner.x + t_inner.width, t_inner.y + t_inner.height);
        ZVObjectSetForeground(t_field, p_context, kZVObjectColorFore, false);
    }

    Selection t_selection = {0, 0, false, false};
    int32_t t_length = int32_t(p_paragraph->GetLength());
    bool t_list = t_field->IsListField();
    constexpr uint8_t kHilited = kZVParagraphStateSelectedFromStart | kZVParagraphStateSelectedToEnd;
    if (t_list)
    {
        // A list field selects whole paragraphs, so both state bits must be set and the stored
        // indices are not read. Both flags go on, which hilites the full row.
        if ((p_paragraph->GetState() & kHilited) == kHilited)
            t_selection = {0, t_length, true, true};
    }
    else if (p_paragraph->GetSelectionStart() != kZVParagraphIndexNone)
    {
        // Stored indices may lie outside the text, so both are limited to it, and the end cannot
        // fall before the start. With a length of 10, a selection from 4 to 99 becomes 4 to 10.
        t_selection.start = std::clamp(p_paragraph->GetSelectionStart(), 0, t_length);
        t_selection.end = std::clamp(p_paragraph->GetSelectionEnd(), t_selection.start, t_length);
        // The caller's flag says that the selection covers earlier paragraphs too. It counts here
        // only if the selected part also begins at the first character, and likewise at the end
        // for to_end.
        t_selection.from_start = p_drawing.selected_from_before && t_selection.start == 0;
        t_selection.to_end = p_drawing.selected_to_after && t_selection.end == t_length;
    }
    // The flags are tested as well as the range, so an empty paragraph inside a selection is still
    // hilited.
    bool t_has_selection = t_selection.from_start || t_selection.to_end || t_selection.end > t_selection.start;
    ZVTextStyle t_default_style = ZVObjectGetEffectiveTextStyle(t_field);

    int32_t t_line_top = t_content.y;
    ZVLine *t_line = t_first;
    do
    {
        int32_t t_line_height = t_line->GetHeight(p_drawing.fixed);
        ZVLine *t_next = t_line->NextLine();
        // Lines outside the clip rows are measured but not drawn. The top still moves on past
        // them, or the visible lines below would be drawn too high.
        if (t_line_top + t_line_height > p_drawing.clip_top && t_line_top < p_drawing.clip_bottom)
        {
            // The lines form a ring, so the line whose next is the first one is the last.
            LineBox t_box = {t_line, t_line == t_first, t_next == t_first, t_line_top, t_line_height, t_content.x};
            // The baseline is the pixel row just above top + ascent; the leading lies below the descent.
            float t_ascent = p_drawing.fixed != 0 ? float(p_drawing.fixed_ascent) : t_line->ascent;
            // With the line's top at 50 and an ascent of 12.4 the baseline is 62, from 61.4
            // rounded up; an ascent of 12 gives 61. With fixed line heights the fixed ascent takes
            // over, so baselines stay evenly spaced whatever the fonts.
            int32_t t_baseline = int32_t(std::ceil(float(t_line_top) + t_ascent - 1));
            // The hilite comes before the label and the text, which it would otherwise paint over.
            if (t_has_selection)
                DrawSelection(t_field, p_context, p_paragraph, p_head, t_box, t_selection, p_drawing);
            if (t_box.first)
                DrawLabel(t_field, p_context, p_paragraph, p_head, t_box, t_baseline, t_selection.from_start);
            SelectedText t_selected = {t_selection.start, t_selection.end, t_line_top, t_line_top + t_line_height};
            DrawLine(t_field, p_context, p_paragraph, t_line, t_content.x, t_baseline, t_default_style, t_selected);
            if (p_drawing.found_end > p_drawing.found_start)
                DrawFoundBox(t_field, p_context, p_paragraph, t_box, p_drawing.found_start, p_drawing.found_end);
            if (p_drawing.composition_end > p_drawing.composition_start)
                DrawCompositionUnderline(t_field, p_context, p_paragraph, t_box, p_drawing);
        }
        t_line_top += t_line_height;
        // Ends back at the first line, or as soon as the next line would start below the clip.
        t_line = t_next;
    } while (t_line != t_first && t_line_top < p_drawing.clip_bottom);
    p_context->Restore();
    // Drawn after the lines, so where they meet, the borders and grid lines lie over the hilite
    // and the text. It gets the frame and inner boxes computed at the top, the same ones that the
    // background used.
    DrawBorders(t_field, p_context, p_paragraph, p_head, t_frame, t_inner, p_drawing);
}

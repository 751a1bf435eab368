// A field: its back colour, its visible paragraphs (paragraph_drawing.cpp) with the selection, the found
// text and the input method's composition each handed to the paragraph holding it, clipped to the view;
// the caret, the drop caret or a list's focus frame (placed by field_caret_place.cpp); the scrollbars; the
// border and the focus border.
#include <algorithm>

#include "engine/controls/control_drawing.h"
#include "engine/controls/control_theme_drawing.h"
#include "engine/drawing/context.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_appearance.h"
#include "engine/stacks/field_roles.h"
#include "engine/objects/object_properties.h"
#include "engine/text/field.h"
#include "engine/text/field_caret_blink.h"
#include "engine/text/field_caret_place.h"
#include "engine/text/field_composition.h"
#include "engine/text/field_selection.h"
#include "engine/text/font_cache.h"
#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_drawing.h"
#include "engine/text/paragraph_owner.h"
#include "engine/objects/engine_utilities.h"

namespace
{

// The part of [start, end) of the whole text that falls in a paragraph starting at p_base of p_length code
// units (its separator counted at p_length).
bool PartIn(int32_t p_start, int32_t p_end, int32_t p_base, int32_t p_length, int32_t &r_start, int32_t &r_end)
{
    r_start = std::max(p_start - p_base, 0);
    r_end = std::min(p_end - p_base, p_length + 1);
    return r_end > r_start;
}

constexpr uint8_t kInkBlendExclusion = 49;
constexpr ZVColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF}, kBlack = {0, 0, 0};

bool CutToView(const ZVRectangle &p_rect, const ZVRectangle &p_view, ZVRectangle &r_cut)
{
    int32_t t_left = std::max<int32_t>(p_rect.x, p_view.x), t_top = std::max<int32_t>(p_rect.y, p_view.y);
    int32_t t_right = std::min(p_rect.x + int32_t(p_rect.width), p_view.x + int32_t(p_view.width));
    int32_t t_bottom = std::min(p_rect.y + int32_t(p_rect.height), p_view.y + int32_t(p_view.height));
    if (t_right <= t_left || t_bottom <= t_top)
        return false;
    r_cut = ZVU_set_rect32(t_left, t_top, t_right - t_left, t_bottom - t_top);
    return true;
}

bool HoldsSelection(const ZVParagraph *p_paragraph)
{
    return p_paragraph->GetSelectionStart() != kZVParagraphIndexNone;
}

// The dotted lines of showLines under a fixed line height: on every row at its ascent, just under its text,
// from the text's left across the wider of the text and the view.
void DrawRuledLines(ZVField *p_field, ZVContext *p_context, const ZVRectangle &p_view, int32_t p_left, int32_t p_y,
                    int32_t p_fixed, int32_t p_top, int32_t p_bottom)
{
    int32_t t_width = std::max(ZVFieldGetTextWidth(p_field), int32_t(p_view.width) + 4);
    p_context->SetForeground(ZVColor{0, 0, 0});
    int32_t t_baseline = p_y + ZVFieldGetFixedLineAscent(p_field);
    // Lines above the view are skipped a whole number of rows at a time.
    if (t_baseline < p_top)
        t_baseline += (p_top - t_baseline + p_fixed - 1) / p_fixed * p_fixed;
    int32_t t_end = std::min(p_left + t_width, int32_t(p_view.x) + int32_t(p_view.width));
    // Dots one pixel on, one off, each filled: they fall on whole pixels on every context.
    for (; t_baseline < p_bottom; t_baseline += p_fixed)
        for (int32_t x = p_left; x < t_end; x += 2)
            p_context->FillRect(ZVU_set_rect32(x, t_baseline, 1, 1), false);
    ZVObjectSetForeground(p_field, p_context, kZVObjectColorFore, false);
}

// The field's grid below its last paragraph: horizontal lines every row height, vertical lines at the tab
// stops (continuing at the last interval; two equal last stops end them there), in the border colour.
void DrawGridBelowText(ZVField *p_field, ZVContext *p_context, const ZVRectangle &p_view, int32_t p_left,
                       int32_t p_y, int32_t p_row, int32_t p_bottom)
{
    bool t_hgrid = ZVFieldGetHGridFlag(p_field), t_vgrid = ZVFieldGetVGridFlag(p_field);
    if (!t_hgrid && !t_vgrid)
        return;
    ZVObjectSetForeground(p_field, p_context, kZVObjectColorBorder, false);
    // Inside the border (the view reaches past it on the right).
    ZVRectangle t_rect = p_field->GetRect();
    int32_t t_border = p_field->GetFlag(kZVObjectFlagShowBorder) ? p_field->GetBorderWidth() : 0;
    int32_t t_right = std::min(p_view.x + int32_t(p_view.width), t_rect.x + int32_t(t_rect.width) - t_border);
    if (t_hgrid && p_row > 0)
        for (int32_t y = p_y + p_row; y < p_bottom; y += p_row)
            p_context->FillRect(ZVU_set_rect32(p_view.x, y, t_right - p_view.x, 1), false);
    if (t_vgrid)
    {
        const uint16_t *t_stops = nullptr;
        uint16_t t_count = 0;
        ZVFieldGetOwnTabStops(p_field, t_stops, t_count);
        uint16_t t_default = uint16_t(std::max(1, 8 * ZVFieldGetSpaceWidth(p_field)));
        if (t_count == 0 || t_stops == nullptr)
        {
            t_stops = &t_default;
            t_count = 1;
        }
        int32_t t_origin = p_left - 1, t_last = 0, t_interval = 0;
        for (uint16_t i = 0; i < t_count; i++)
        {
            p_context->FillRect(ZVU_set_rect32(t_origin + t_stops[i], p_y, 1, p_bottom - p_y), false);
            t_interval = i == 0 ? t_stops[0] : int32_t(t_stops[i]) - int32_t(t_stops[i - 1]);
            t_last = t_stops[i];
        }
        if (t_interval > 0)
            for (int32_t t_stop = t_last + t_interval; t_origin + t_stop < t_right; t_stop += t_interval)
                p_context->FillRect(ZVU_set_rect32(t_origin + t_stop, p_y, 1, p_bottom - p_y), false);
    }
    ZVObjectSetForeground(p_field, p_context, kZVObjectColorFore, false);
}

// Each paragraph from the first whose extent meets the dirty area, one below the other from the text's
// origin.
void DrawParagraphs(ZVField *p_field, ZVParagraph *p_head, ZVContext *p_context, const ZVRectangle &p_view,
                    const ZVRectangle &p_dirty)
{
    int32_t t_width = ZVFieldGetLayoutWidth(p_field);
    int32_t t_fixed = ZVFieldGetFixedLineHeight(p_field);
    // Text is drawn from the origin that hit testing, the caret and the text's geometry use.
    int32_t t_left, t_y;
    ZVFieldGetTextOrigin(p_field, t_left, t_y);
    int32_t t_top = std::max<int32_t>(p_view.y, p_dirty.y);
    int32_t t_bottom = std::min<int32_t>(p_view.y + p_view.height, p_dirty.y + int32_t(p_dirty.height));
    uint64_t t_inputs = ZVFieldGetLayoutInputs(p_field);
    int32_t t_found_start = p_field->GetFoundStart(), t_found_end = t_found_start + p_field->GetFoundLength();
    ZVFieldComposition t_composition;
    bool t_composing = ZVFieldGetComposition(p_field, t_composition);
    ZVParagraphDrawing t_drawing;
    t_drawing.x = t_left;
    t_drawing.fixed = t_fixed;
    t_drawing.fixed_ascent = ZVFieldGetFixedLineAscent(p_field);
    t_drawing.text_width = t_width;
    t_drawing.clip_top = t_top;
    t_drawing.clip_bottom = t_bottom;
    // A list's hilited rows span the field; a text selection spans the text.
    if (p_field->IsListField())
    {
        ZVFieldCaretRect t_content = ZVFieldGetContentRect(p_field);
        t_drawing.hilite_x = t_content.x;
        t_drawing.hilite_width = t_content.width;
    }
    else
    {
        t_drawing.hilite_x = t_left;
        t_drawing.hilite_width = t_width;
    }
    if (t_fixed > 0 && p_field->GetFlag(kZVFieldFlagShowLines))
        DrawRuledLines(p_field, p_context, p_view, t_left, t_y, t_fixed, t_top, t_bottom);
    ZVParagraph *t_paragraph = p_head;
    int32_t t_base = 0, t_last_height = 0;
    do
    {
        ZVParagraphEnsureLayout(t_paragraph, t_width, t_inputs);
        int32_t t_height = ZVParagraphGetHeight(t_paragraph, p_head, t_fixed);
        int32_t t_length = int32_t(t_paragraph->GetLength());
        ZVParagraph *t_next = t_paragraph->NextParagraph();
        if (t_y + t_height > t_top)
        {
            t_drawing.top = t_y;
            t_drawing.height = t_height;
            t_drawing.found_start = t_drawing.found_end = 0;
            if (p_field->HasFoundText())
                PartIn(t_found_start, t_found_end, t_base, t_length, t_drawing.found_start, t_drawing.found_end);
            t_drawing.composition_start = t_drawing.composition_end = 0;
            t_drawing.clause_start = t_drawing.clause_end = 0;
            if (t_composing && PartIn(t_composition.start, t_composition.end, t_base, t_length,
                                      t_drawing.composition_start, t_drawing.composition_end))
            {
                // The clause stays relative to the composition's start, which may lie in an earlier paragraph.
                int32_t t_before = t_base + t_drawing.composition_start - t_composition.start;
                t_drawing.clause_start = t_composition.clause_start - t_before;
                t_drawing.clause_end = t_composition.clause_end - t_before;
            }
            // A selection crosses a paragraph end when both paragraphs hold part of it.
            t_drawing.selected_from_before = t_paragraph != p_head && HoldsSelection(t_paragraph) &&
                                             HoldsSelection(t_paragraph->PrevParagraph());
            t_drawing.selected_to_after = t_next != p_head && HoldsSelection(t_paragraph) && HoldsSelection(t_next);
            ZVParagraphDraw(t_paragraph, p_head, p_context, t_drawing);
        }
        t_y += t_height;
        t_base += t_length + 1;
        t_last_height = t_height;
        t_paragraph = t_next;
    } while (t_paragraph != p_head && t_y < t_bottom);
    // Below the text the field's grid goes on over the empty rows.
    if (t_paragraph == p_head && t_y < t_bottom)
        DrawGridBelowText(p_field, p_context, p_view, t_left, t_y, t_fixed != 0 ? t_fixed : t_last_height, t_bottom);
}

// What is filled between these two inverts what lies below where layers composite (white under
// exclusion), so it shows over any colour; a context without layers fills black. Answers whether a layer
// was begun.
bool BeginInverting(ZVContext *p_context)
{
    bool t_layered = p_context->GetType() == 0;
    p_context->Save();
    if (t_layered)
    {
        p_context->SetFunction(kInkBlendExclusion);
        p_context->Begin(false);
    }
    p_context->SetForeground(t_layered ? kWhite : kBlack);
    return t_layered;
}

void EndInverting(ZVContext *p_context, bool p_layered)
{
    if (p_layered)
        p_context->End();
    p_context->Restore();
    p_context->SetFunction(kZVInkSrcCopy);
}

// A line a pixel wide down the left of each caret rectangle. Where layers composite it inverts what lies
// below (white under exclusion), so it shows over any colour; a context without them draws it black.
void DrawCaretLines(ZVContext *p_context, const ZVFieldShownCaret &p_caret, const ZVRectangle &p_view)
{
    bool t_layered = BeginInverting(p_context);
    for (uint32_t i = 0; i < p_caret.count; i++)
    {
        ZVRectangle t_line;
        if (CutToView(ZVU_set_rect32(p_caret.rects[i].x, p_caret.rects[i].y, 1, p_caret.rects[i].height), p_view,
                      t_line))
            p_context->FillRect(t_line, false);
    }
    EndInverting(p_context, t_layered);
}

// A list field's focus frame. Under the Windows 95 look every other pixel round the row is inverted (the
// pattern steps along x + y, so the corners stay in it); the other looks frame the row in the text colour.
void DrawListFrame(ZVField *p_field, ZVContext *p_context, const ZVFieldCaretRect &p_frame,
                   const ZVRectangle &p_view)
{
    int32_t l = p_frame.x, t = p_frame.y, r = p_frame.x + p_frame.width, b = p_frame.y + p_frame.height;
    if (g_engine.look_and_feel != kZVLookAndFeelWindows95)
    {
        ZVObjectSetForeground(p_field, p_context, kZVObjectColorFore, false);
        const ZVRectangle t_bands[4] = {ZVU_set_rect32(l, t, r - l, 1), ZVU_set_rect32(l, b - 1, r - l, 1),
                                        ZVU_set_rect32(l, t + 1, 1, b - t - 2), ZVU_set_rect32(r - 1, t + 1, 1, b - t - 2)};
        for (const ZVRectangle &t_band : t_bands)
        {
            ZVRectangle t_cut;
            if (CutToView(t_band, p_view, t_cut))
                p_context->FillRect(t_cut, false);
        }
        return;
    }
    bool t_layered = BeginInverting(p_context);
    auto t_dot = [&](int32_t x, int32_t y) {
        ZVRectangle t_cut;
        if ((x - l + y - t) % 2 == 0 && CutToView(ZVU_set_rect32(x, y, 1, 1), p_view, t_cut))
            p_context->FillRect(t_cut, false);
    };
    // The ring walked once round, corners included, so the pattern runs on unbroken across them.
    for (int32_t x = l; x < r; x++)
    {
        t_dot(x, t);
        if (b - 1 > t)
            t_dot(x, b - 1);
    }
    for (int32_t y = t + 1; y < b - 1; y++)
    {
        t_dot(l, y);
        if (r - 1 > l)
            t_dot(r - 1, y);
    }
    EndInverting(p_context, t_layered);
    ZVObjectSetForeground(p_field, p_context, kZVObjectColorFore, false);
}

// The caret the field shows (the text caret in its on phase, the drop caret under a passing drag, a list's
// focus frame), cut to the view.
void DrawCaret(ZVField *p_field, ZVContext *p_context, const ZVRectangle &p_view)
{
    ZVFieldShownCaret t_caret = ZVFieldGetShownCaret(p_field);
    if (t_caret.kind == ZVFieldCaretKind::kListFrame)
        DrawListFrame(p_field, p_context, t_caret.rects[0], p_view);
    else if (t_caret.kind != ZVFieldCaretKind::kNone)
        DrawCaretLines(p_context, t_caret, p_view);
}

} // namespace

void ZVField::LayoutScrollbars()
{
    ZVRectangle t_rect = GetRect();
    int32_t t_border = GetFlag(kZVObjectFlagShowBorder) ? GetBorderWidth() : 0;
    ZVRectangle t_inner = {int16_t(t_rect.x + t_border), int16_t(t_rect.y + t_border),
                           uint16_t(std::max(0, int32_t(t_rect.width) - 2 * t_border)),
                           uint16_t(std::max(0, int32_t(t_rect.height) - 2 * t_border))};
    PlaceEmbeddedScrollbars(m_vscrollbar, m_hscrollbar, t_inner, GetScrollbarWidth(), 0);
}

void ZVField::Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool)
{
    ZVControlDrawBegin(this, p_context, p_isolated);
    ZVRectangle t_rect = GetRect();
    // The text area: the content rectangle, grown over the border's place when no border is shown, and
    // never past the field's own rectangle (the scroll view is wider than the content by 4 on the right).
    ZVFieldCaretRect t_content = ZVFieldGetContentRect(this);
    int32_t t_grow = GetFlag(kZVObjectFlagShowBorder) ? 0 : 2;
    ZVRectangle t_view = {t_rect.x, t_rect.y, 0, 0};
    CutToView(ZVU_set_rect32(t_content.x - t_grow, t_content.y - t_grow, t_content.width + 2 * t_grow,
                             t_content.height + 2 * t_grow),
              t_rect, t_view);
    // The native look's theme draws a bordered field's background and frame, under its text.
    ZVThemeWidget t_widget;
    t_widget.type = kZVThemeWidgetTextField;
    t_widget.state = ZVControlThemeState(this);
    // A menu's list lies bare on the theme's menu.
    bool t_themed = (IsListField() && ZVControlIsInThemedMenu(this)) ||
                    (GetFlag(kZVObjectFlagShowBorder) && GetFlag(kZVObjectFlagOpaque) &&
                     ZVControlDrawThemed(p_context, t_widget, t_rect));
    if (GetFlag(kZVObjectFlagOpaque) && !t_themed)
    {
        // With no back colour or pattern up its owners the field is filled with the effective backColor it
        // answers (white, or the theme's), as the card is: what a script reads is what is drawn.
        bool t_set = false;
        for (const ZVObject *t_object = this; t_object != nullptr && !t_set; t_object = t_object->GetOwner())
        {
            ZVColor t_color;
            uint32_t t_pattern;
            t_set = ZVObjectGetOwnColor(t_object, kZVObjectColorBack, t_color, nullptr) ||
                    ZVObjectGetOwnPattern(t_object, kZVObjectColorBack, t_pattern);
        }
        if (t_set)
            ZVObjectSetForeground(this, p_context, kZVObjectColorBack, false);
        else
        {
            ZVColor t_color;
            ZVObjectGetEffectiveColor(this, kZVObjectColorBack, t_color);
            p_context->SetForeground(t_color);
        }
        p_context->FillRect(t_rect, false);
    }
    p_context->Save();
    p_context->ClipToRect(t_view);
    ZVParagraph *t_head = GetCurrentParagraphs();
    if (t_head != nullptr)
        DrawParagraphs(this, t_head, p_context, t_view, p_dirty);
    DrawCaret(this, p_context, t_view);
    p_context->Restore();
    // The bars follow the field's rectangle, which may have changed since they were placed.
    LayoutScrollbars();
    if (GetVScrollbar() != nullptr && GetVScrollbar()->IsOpen())
        GetVScrollbar()->Draw(p_context, p_dirty, false, false);
    if (GetHScrollbar() != nullptr && GetHScrollbar()->IsOpen())
        GetHScrollbar()->Draw(p_context, p_dirty, false, false);
    if (!t_themed)
        ZVControlDrawFrame(this, p_context, t_rect, true);
    ZVControlDrawFocusBorder(this, p_context, t_rect);
    ZVControlDrawEnd(this, p_context, p_isolated);
}

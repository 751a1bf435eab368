// A scrollbar, scale or progress bar in the engine's own look: the track, the arrow boxes of a plain bar,
// its thumb, the scale's groove and pointer, the progress bar's filled part, and the border.
#include "engine/controls/scrollbar_drawing.h"

#include <algorithm>
#include <cmath>

#include "engine/controls/control_drawing.h"
#include "engine/controls/control_theme_drawing.h"
#include "engine/controls/scrollbar.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_properties.h"
#include "engine/text/font_cache.h"
#include "foundation/string.h"

namespace
{

// The Macintosh scale's lavenders: at rest, dragged, and its grip lines.
constexpr ZVColor kLavender = {0xCCCC, 0xCCCC, 0xFFFF};
constexpr ZVColor kDarkLavender = {0x9999, 0x9999, 0xFFFF};
constexpr ZVColor kGripLavender = {0x6666, 0x6666, 0xCCCC};
constexpr ZVColor kShade4 = {0x3333, 0x3333, 0x9999};
constexpr ZVColor kDarkGrey = {0x7070, 0x7070, 0x7070};

ZVRectangle Inset(const ZVRectangle &r, int32_t d)
{
    int32_t w = std::max(0, int32_t(r.width) - 2 * d), h = std::max(0, int32_t(r.height) - 2 * d);
    return {int16_t(r.x + d), int16_t(r.y + d), uint16_t(w), uint16_t(h)};
}

// The Macintosh shade ramp, lightest first: shade 1 to shade 5.
constexpr ZVColor kMacShades[5] = {
    {0xCCCC, 0xCCCC, 0xFFFF}, {0x9999, 0x9999, 0xFFFF}, {0x6666, 0x6666, 0xCCCC}, kShade4, {0, 0, 0x5555}};

// The shade (1 to 5) of ring r of a Macintosh progress fill of the given height: darkest at the edge,
// lightest from the fifth step of the way to the middle on. A bar too low to have a middle (height below
// 4) takes every ring as a step of its own rather than dividing by nothing.
int32_t MacProgressShade(int32_t p_ring, int32_t p_height)
{
    int32_t t_w = p_ring * 5 / std::max(1, p_height / 2 - 1);
    return t_w < 4 ? 5 - t_w : 1;
}

// The filled part of a horizontal Macintosh progress bar: a sunken one-pixel bevel inside the frame, then
// the filled length as nested one-pixel rings in the shade ramp, crossed by stripes in shade 3 every 8
// pixels (the outermost ring, the bar's dark edge and end cap, is left whole).
void DrawMacProgress(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_inner, int32_t p_filled)
{
    ZVObjectDraw3DBorder(p_bar, p_context, p_inner, 2, 1);
    ZVRectangle t_area = Inset(p_inner, 1);
    if (p_filled <= 0 || t_area.height == 0)
        return;
    int32_t t_height = t_area.height;
    for (int32_t r = 0; 2 * r < p_filled && 2 * r < t_height; r++)
    {
        p_context->SetForeground(kMacShades[MacProgressShade(r, t_height) - 1]);
        p_context->DrawRect({int16_t(t_area.x + r), int16_t(t_area.y + r), uint16_t(p_filled - 2 * r),
                             uint16_t(t_height - 2 * r)},
                            true);
    }
    if (t_height <= 2)
        return;
    p_context->SetForeground(kMacShades[2]);
    for (int32_t x = t_area.x + 8; x < t_area.x + p_filled - 1; x += 8)
        p_context->DrawLine(int16_t(x), int16_t(t_area.y + 1), int16_t(x), int16_t(t_area.y + t_height - 2));
}

// The Macintosh progress bar's frame round its track: dark grey while active; disabled, lit along its
// top and left in the top colour and drawn in the fore colour along its bottom and right.
void DrawMacProgressFrame(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_track, bool p_inactive)
{
    if (!p_inactive)
    {
        p_context->SetForeground(kDarkGrey);
        p_context->DrawRect(p_track, true);
        return;
    }
    int16_t l = p_track.x, t = p_track.y, r = int16_t(p_track.x + p_track.width - 1),
            b = int16_t(p_track.y + p_track.height - 1);
    ZVObjectSetForeground(p_bar, p_context, kZVObjectColorTop, false);
    const ZVPoint t_lit[3] = {{l, b}, {l, t}, {r, t}};
    p_context->DrawLines(t_lit, 3, false);
    ZVObjectSetForeground(p_bar, p_context, kZVObjectColorFore, false);
    const ZVPoint t_shaded[3] = {{int16_t(l + 1), b}, {r, b}, {r, int16_t(t + 1)}};
    p_context->DrawLines(t_shaded, 3, false);
}

void DrawProgress(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_inner)
{
    ZVRectangle t_area = Inset(p_inner, 1);
    double t_fraction = ZVScrollbarProgressFraction(p_bar->GetStartValue(), p_bar->GetEndValue(), p_bar->GetPosition());
    bool t_horizontal = p_bar->IsHorizontal();
    int32_t t_length = t_horizontal ? t_area.width : t_area.height;
    int32_t t_filled = int32_t(std::floor(t_fraction * t_length));
    if (t_horizontal && g_engine.look_and_feel == kZVLookAndFeelMacintosh)
    {
        DrawMacProgress(p_bar, p_context, p_inner, t_filled);
        return;
    }
    if (t_filled <= 0)
        return;
    ZVObjectSetForeground(p_bar, p_context, kZVObjectColorHilite, false);
    // A horizontal bar fills from its left, a vertical one from its bottom: in one piece in a hilite colour
    // of the bar's own, else in blocks two thirds as long as the bar is thick, 2 pixels apart, the last
    // one ending at the filled length.
    uint32_t t_slot;
    bool t_solid = ZVObjectGetColorSlot(p_bar, kZVObjectColorHilite, t_slot);
    int32_t t_thickness = t_horizontal ? t_area.height : t_area.width;
    int32_t t_block = t_solid ? t_filled : std::max(1, t_thickness * 2 / 3);
    for (int32_t t_from = 0; t_from < t_filled; t_from += t_block + 2)
    {
        int32_t t_size = std::min(t_block, t_filled - t_from);
        if (t_horizontal)
            p_context->FillRect({int16_t(t_area.x + t_from), t_area.y, uint16_t(t_size), t_area.height}, false);
        else
            p_context->FillRect({t_area.x, int16_t(t_area.y + t_area.height - t_from - t_size), t_area.width,
                                 uint16_t(t_size)},
                                false);
    }
}

void DrawScale(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_track)
{
    ZVRectangle t_thumb = p_bar->GetThumbRect(p_bar->GetPosition());
    bool t_horizontal = p_bar->IsHorizontal();
    // The groove: a line along the track's middle, dark over light.
    if (t_horizontal)
    {
        int16_t y = int16_t(p_track.y + p_track.height / 2 - 1);
        ZVObjectSetForeground(p_bar, p_context, kZVObjectColorShadow, false);
        p_context->FillRect({int16_t(p_track.x + 2), y, uint16_t(std::max(0, p_track.width - 4)), 2}, false);
        ZVObjectSetForeground(p_bar, p_context, kZVObjectColorTop, false);
        p_context->FillRect({int16_t(p_track.x + 2), int16_t(y + 2), uint16_t(std::max(0, p_track.width - 4)), 1},
                            false);
    }
    else
    {
        int16_t x = int16_t(p_track.x + p_track.width / 2 - 1);
        ZVObjectSetForeground(p_bar, p_context, kZVObjectColorShadow, false);
        p_context->FillRect({x, int16_t(p_track.y + 2), 2, uint16_t(std::max(0, p_track.height - 4))}, false);
    }
    if (t_thumb.width == 0 || t_thumb.height == 0)
        return;
    // The pointer: a pentagon pointing down (or right), filled with the back colour and outlined.
    int16_t l = t_thumb.x, t = t_thumb.y, r = int16_t(t_thumb.x + t_thumb.width - 1),
            b = int16_t(t_thumb.y + t_thumb.height - 1);
    ZVPoint t_points[6];
    if (t_horizontal)
    {
        int16_t cx = int16_t(l + t_thumb.width / 2), w = int16_t(t_thumb.width / 2);
        t_points[0] = {l, t};
        t_points[1] = {r, t};
        t_points[2] = {r, int16_t(b - w)};
        t_points[3] = {cx, b};
        t_points[4] = {l, int16_t(b - w)};
        t_points[5] = {l, t};
    }
    else
    {
        int16_t cy = int16_t(t + t_thumb.height / 2), h = int16_t(t_thumb.height / 2);
        t_points[0] = {l, t};
        t_points[1] = {int16_t(r - h), t};
        t_points[2] = {r, cy};
        t_points[3] = {int16_t(r - h), b};
        t_points[4] = {l, b};
        t_points[5] = {l, t};
    }
    ZVObjectSetForeground(p_bar, p_context, kZVObjectColorBack, false);
    p_context->FillPolygon(t_points, 5);
    ZVObjectSetForeground(p_bar, p_context, kZVObjectColorBorder, false);
    p_context->DrawLines(t_points, 6, false);
}

// The Macintosh thumb of a plain scrollbar: filled with shade 2; unless too small (a horizontal thumb
// thinner than 7, a vertical one shorter than 5), grip lines across its middle (each in shade 1 with a
// shade-4 line beside it, 2 pixels apart: 5 of them, fewer on a short thumb), its two ends in the dark
// outline colour and, between them, a light edge in shade 1 along the top and left and a dark one in
// shade 3 along the bottom and right. Every shade is one darker while the thumb is dragged.
void DrawMacThumb(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_thumb)
{
    bool t_dragging = p_bar->GetState(kZVScrollbarStateDragging);
    bool t_horizontal = p_bar->IsHorizontal();
    auto Shade = [&](int32_t p_shade) { return kMacShades[std::min(5, p_shade + (t_dragging ? 1 : 0)) - 1]; };
    p_context->SetForeground(Shade(2));
    p_context->FillRect(p_thumb, false);
    if (p_context->GetDepth() == 1 || p_thumb.height < (t_horizontal ? 7 : 5))
        return;
    int32_t l = p_thumb.x, t = p_thumb.y, r = p_thumb.x + p_thumb.width - 1, b = p_thumb.y + p_thumb.height - 1;
    int32_t t_length = t_horizontal ? p_thumb.width : p_thumb.height;
    int32_t t_thickness = t_horizontal ? p_thumb.height : p_thumb.width;
    int32_t t_grips = t_horizontal ? (t_length < 16 ? (t_length - 6) / 2 : 5) : (t_length < 14 ? (t_length - 4) / 2 : 5);
    int32_t t_along = (t_horizontal ? l : t) + (t_length - 2 * std::max(0, t_grips)) / 2;
    int32_t t_from = (t_horizontal ? t : l) + t_thickness / 4, t_to = (t_horizontal ? b : r) - t_thickness / 4;
    auto Across = [&](int32_t p_at) {
        if (t_horizontal)
            p_context->DrawLine(int16_t(p_at), int16_t(t_from), int16_t(p_at), int16_t(t_to));
        else
            p_context->DrawLine(int16_t(t_from), int16_t(p_at), int16_t(t_to), int16_t(p_at));
    };
    for (int32_t i = 0; i < t_grips; i++)
    {
        p_context->SetForeground(Shade(1));
        Across(t_along + 2 * i);
        p_context->SetForeground(Shade(4));
        Across(t_along + 2 * i + 1);
    }
    p_context->SetForeground({0, 0, 0});
    if (t_horizontal)
    {
        p_context->DrawLine(int16_t(l), int16_t(t), int16_t(l), int16_t(b));
        p_context->DrawLine(int16_t(r), int16_t(t), int16_t(r), int16_t(b));
        l++, r--;
    }
    else
    {
        p_context->DrawLine(int16_t(l), int16_t(t), int16_t(r), int16_t(t));
        p_context->DrawLine(int16_t(l), int16_t(b), int16_t(r), int16_t(b));
        t++, b--;
    }
    if (r < l || b < t)
        return;
    auto P = [](int32_t px, int32_t py) { return ZVPoint{int16_t(px), int16_t(py)}; };
    const ZVPoint t_light[3] = {P(l, b), P(l, t), P(r, t)};
    const ZVPoint t_dark[3] = {P(l, b), P(r, b), P(r, t)};
    p_context->SetForeground(Shade(1));
    p_context->DrawLines(t_light, 3, false);
    p_context->SetForeground(Shade(3));
    p_context->DrawLines(t_dark, 3, false);
}

// A thumb of a scrollbar, vertical scale or Motif scale: filled (the Macintosh thumb of a plain scrollbar
// is its own; else the back colour) and framed (a raised bevel 2 deep for threeD, a plain frame of 2
// without). A scale's thumb gets a notch across its middle.
void DrawThumb(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_thumb, bool p_scale)
{
    bool t_horizontal = p_bar->IsHorizontal();
    if (g_engine.look_and_feel == kZVLookAndFeelMacintosh && !p_scale)
    {
        DrawMacThumb(p_bar, p_context, p_thumb);
        return;
    }
    ZVObjectSetForeground(p_bar, p_context, kZVObjectColorBack, false);
    p_context->FillRect(p_thumb, false);
    if (p_context->GetDepth() == 1)
        return;
    int16_t l = p_thumb.x, t = p_thumb.y, r = int16_t(p_thumb.x + p_thumb.width - 1),
            b = int16_t(p_thumb.y + p_thumb.height - 1);
    if (p_bar->GetFlag(kZVObjectFlagThreeD))
        ZVObjectDraw3DBorder(p_bar, p_context, p_thumb, 1, 2);
    else
    {
        ZVObjectSetForeground(p_bar, p_context, kZVObjectColorBorder, false);
        ZVObjectDrawBorder(p_bar, p_context, p_thumb, 2);
    }
    if (!p_scale)
        return;
    if (t_horizontal)
    {
        int16_t x = int16_t(l + p_thumb.width / 2 - 1);
        ZVObjectSetForeground(p_bar, p_context, kZVObjectColorTop, false);
        p_context->DrawLine(x, int16_t(t + 2), x, int16_t(b - 2));
        ZVObjectSetForeground(p_bar, p_context, kZVObjectColorBottom, false);
        p_context->DrawLine(int16_t(x + 1), int16_t(t + 2), int16_t(x + 1), int16_t(b - 2));
    }
    else
    {
        int16_t y = int16_t(t + p_thumb.height / 2 - 1);
        ZVObjectSetForeground(p_bar, p_context, kZVObjectColorTop, false);
        p_context->DrawLine(int16_t(l + 2), y, int16_t(r - 2), y);
        ZVObjectSetForeground(p_bar, p_context, kZVObjectColorBottom, false);
        p_context->DrawLine(int16_t(l + 2), int16_t(y + 1), int16_t(r - 2), int16_t(y + 1));
    }
}

void DrawScaleGrooveAndThumb(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_thumb, int16_t l,
                             int16_t r, int16_t y, bool p_inactive);
void DrawMacScale(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_thumb, int16_t l, int16_t r,
                  int16_t y);

// A horizontal scale outside Motif: the look's groove and pointer-shaped thumb, then the ticks below.
void DrawHorizontalScale(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_track, bool p_inactive)
{
    ZVRectangle t_thumb = p_bar->GetThumbRect(p_bar->GetPosition());
    int32_t q = int32_t(std::floor(p_track.height * 0.25 * std::min(1.0, t_thumb.height / 26.0)));
    int16_t y = int16_t(p_track.y + std::min(8, q + 1));
    int16_t l = int16_t(p_track.x + 2), r = int16_t(p_track.x + p_track.width - 3);
    bool t_mac = g_engine.look_and_feel == kZVLookAndFeelMacintosh;
    if (t_mac)
        DrawMacScale(p_bar, p_context, t_thumb, l, r, y);
    else
        DrawScaleGrooveAndThumb(p_bar, p_context, t_thumb, l, r, y, p_inactive);
    if (t_thumb.width == 0 || t_thumb.height == 0 || p_bar->GetFlag(kZVScrollbarFlagShowValue))
        return;
    int32_t tb = t_thumb.y + t_thumb.height - 1;
    // Without the value shown, ticks 2 pixels below the thumb: one per step of a page less a line between
    // the thumb's centres at either end of the range, 3 pixels long, and 4 long at both ends. The
    // Macintosh thumb counts as 27 wide for them.
    double t_step = p_bar->GetPageIncrement() - p_bar->GetLineIncrement();
    double t_count = t_step != 0 ? std::fabs(p_bar->GetEndValue() - p_bar->GetStartValue()) / t_step : 0;
    if (!(t_count >= 1 && t_count <= 65534))
        return;
    ZVRectangle t_first = p_bar->GetThumbRect(p_bar->GetStartValue());
    ZVRectangle t_last = p_bar->GetThumbRect(p_bar->GetEndValue());
    int32_t c0 = t_first.x + (t_mac ? 27 : t_first.width) / 2, c1 = t_last.x + (t_mac ? 27 : t_last.width) / 2;
    int32_t t_top = tb + 1 + 2, t_limit = p_track.y + p_track.height - 1;
    uint32_t n = uint32_t(t_count);
    p_context->SetForeground({0, 0, 0});
    for (uint32_t i = 0; i <= n; i++)
    {
        int32_t x = c0 + int32_t((int64_t(c1 - c0) * i) / n);
        int32_t t_end = std::min(t_limit, t_top + (i == 0 || i == n ? 4 : 3) - 1);
        if (t_end >= t_top)
            p_context->DrawLine(int16_t(x), int16_t(t_top), int16_t(x), int16_t(t_end));
    }
}

// The groove of four one-pixel lines from l to r at y and the pointer-shaped thumb of the looks other
// than the Macintosh one.
void DrawScaleGrooveAndThumb(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_thumb, int16_t l,
                             int16_t r, int16_t y, bool p_inactive)
{
    p_context->SetForeground({0x8080, 0x8080, 0x8080});
    p_context->DrawLine(l, y, r, y);
    p_context->SetForeground({0, 0, 0});
    p_context->DrawLine(l, int16_t(y + 1), r, int16_t(y + 1));
    ZVObjectSetForeground(p_bar, p_context, kZVObjectColorTop, false);
    p_context->DrawLine(l, int16_t(y + 2), r, int16_t(y + 2));
    p_context->DrawLine(l, int16_t(y + 3), r, int16_t(y + 3));
    if (p_thumb.width == 0 || p_thumb.height == 0)
        return;
    int32_t tl = p_thumb.x, tt = p_thumb.y, tr = p_thumb.x + p_thumb.width - 1, tb = p_thumb.y + p_thumb.height - 1;
    int32_t w = p_thumb.width;
    auto P = [](int32_t px, int32_t py) { return ZVPoint{int16_t(px), int16_t(py)}; };
    const ZVPoint t_points[5] = {P(tl + 2, tt + 2), P(tr - 2, tt + 2), P(tr - 2, tb - w / 2 - 1), P(tl + w / 2, tb - 2),
                                 P(tl + 2, tb - w / 2 - 1)};
    ZVObjectSetForeground(p_bar, p_context, p_inactive ? kZVObjectColorBack : kZVObjectColorShadow, false);
    p_context->FillPolygon(t_points, 5);
    const ZVPoint t_lit[3] = {t_points[4], t_points[0], t_points[1]};
    const ZVPoint t_shaded[4] = {t_points[1], t_points[2], t_points[3], t_points[4]};
    ZVObjectSetForeground(p_bar, p_context, kZVObjectColorTop, false);
    p_context->DrawLines(t_lit, 3, false);
    ZVObjectSetForeground(p_bar, p_context, kZVObjectColorBottom, false);
    p_context->DrawLines(t_shaded, 4, false);
}

// The Macintosh scale: a groove 3 pixels high in the shadow colour, dark along its top edge and light along
// its bottom one, and a pointer-shaped thumb in the pale lavender outlined in black, with three grip lines
// across it; every lavender one shade darker while the thumb is dragged.
void DrawMacScale(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_thumb, int16_t l, int16_t r,
                  int16_t y)
{
    ZVObjectSetForeground(p_bar, p_context, kZVObjectColorShadow, false);
    p_context->FillRect({l, y, uint16_t(std::max(0, r - l + 1)), 3}, false);
    p_context->SetForeground(kDarkGrey);
    p_context->DrawLine(l, y, r, y);
    p_context->SetForeground({0xFFFF, 0xFFFF, 0xFFFF});
    p_context->DrawLine(l, int16_t(y + 2), r, int16_t(y + 2));
    if (p_thumb.width == 0 || p_thumb.height == 0)
        return;
    bool t_dragging = p_bar->GetState(kZVScrollbarStateDragging);
    int32_t tl = p_thumb.x, tt = p_thumb.y, tr = p_thumb.x + p_thumb.width - 1, tb = p_thumb.y + p_thumb.height - 1;
    int32_t w = p_thumb.width;
    auto P = [](int32_t px, int32_t py) { return ZVPoint{int16_t(px), int16_t(py)}; };
    const ZVPoint t_points[6] = {P(tl + 2, tt + 2),         P(tr - 2, tt + 2), P(tr - 2, tb - w / 2 - 1),
                                 P(tl + w / 2, tb - 2),     P(tl + 2, tb - w / 2 - 1), P(tl + 2, tt + 2)};
    p_context->SetForeground(t_dragging ? kDarkLavender : kLavender);
    p_context->FillPolygon(t_points, 5);
    p_context->SetForeground({0, 0, 0});
    p_context->DrawLines(t_points, 6, false);
    // The grip: three lines 2 apart across the thumb's square part.
    int32_t t_middle = tl + w / 2, t_from = tt + 5, t_to = tb - w / 2 - 3;
    if (t_to < t_from)
        return;
    p_context->SetForeground(t_dragging ? kShade4 : kGripLavender);
    for (int32_t d = -2; d <= 2; d += 2)
        p_context->DrawLine(int16_t(t_middle + d), int16_t(t_from), int16_t(t_middle + d), int16_t(t_to));
}

// The position in the number format beside the thumb, in the control's font and fore colour; nothing when
// the font's ascent does not fit in what the thumb leaves of the control's height (its width, vertical).
// Horizontal: centred on the thumb and kept inside the control, on a baseline an ascent below the top
// (Motif) or a descent above the bottom. Vertical: centred in the space right of the thumb, the baseline
// half an ascent below the thumb's middle.
void DrawValueText(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_thumb)
{
    ZVRectangle t_rect = p_bar->GetRect();
    bool t_horizontal = p_bar->IsHorizontal();
    ZVFont *t_font = ZVObjectGetFont(p_bar);
    if (t_font == nullptr)
        return;
    int32_t t_ascent = int32_t(std::ceil(ZVFontGetAscent(t_font)));
    int32_t t_descent = int32_t(std::ceil(ZVFontGetDescent(t_font)));
    int32_t t_room = t_horizontal ? int32_t(t_rect.height) - int32_t(p_thumb.height)
                                  : int32_t(t_rect.width) - int32_t(p_thumb.width);
    ZVAutoRelease<ZVStringRef> t_text;
    if (t_ascent < t_room && p_bar->FormatPosition(p_bar->GetPosition(), t_text.Out()))
    {
        int32_t t_width = ZVFontMeasureText(t_font, t_text.Get());
        int32_t x, y;
        if (t_horizontal)
        {
            x = p_thumb.x + (int32_t(p_thumb.width) - t_width) / 2;
            x = std::max<int32_t>(t_rect.x, std::min<int32_t>(x, t_rect.x + int32_t(t_rect.width) - t_width));
            y = g_engine.look_and_feel == kZVLookAndFeelMotif ? t_rect.y + t_ascent
                                                              : t_rect.y + int32_t(t_rect.height) - t_descent;
        }
        else
        {
            int32_t t_left = p_thumb.x + int32_t(p_thumb.width), t_right = t_rect.x + int32_t(t_rect.width);
            x = t_left + (t_right - t_left - t_width) / 2;
            y = p_thumb.y + int32_t(p_thumb.height) / 2 + t_ascent / 2;
        }
        ZVObjectSetForeground(p_bar, p_context, kZVObjectColorFore, false);
        ZVObjectDrawText(p_bar, p_context, x, y, t_text.Get(), t_font);
    }
    ZVFontRelease(t_font);
}

} // namespace

double ZVScrollbarProgressFraction(double p_start, double p_end, double p_position)
{
    double t_range = p_end - p_start;
    if (t_range == 0 || !std::isfinite(t_range))
        return 0;
    double t_fraction = (p_position - p_start) / t_range;
    if (!(t_fraction > 0))
        return 0;
    return std::min(1.0, t_fraction);
}

namespace
{

// A bar no longer than twice its thickness has no track: it is a spinner, whose two buttons share its
// length, the decreasing one first (top or left), as the presses find them.
bool DrawThemedSpinner(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_track, uint32_t p_state)
{
    bool t_horizontal = p_bar->IsHorizontal();
    ZVScrollbarPart t_tracked =
        p_bar->GetState(kZVControlStatePressed) ? ZVScrollbarGetTrackedPart() : kZVScrollbarPartNone;
    ZVThemeWidget t_first, t_second;
    t_first.type = t_horizontal ? kZVThemeWidgetSpinLeft : kZVThemeWidgetSpinUp;
    t_second.type = t_horizontal ? kZVThemeWidgetSpinRight : kZVThemeWidgetSpinDown;
    t_first.attributes = t_second.attributes = t_horizontal ? 0 : kZVThemeAttributeVertical;
    t_first.state = p_state | (t_tracked == kZVScrollbarPartLineDecrease ? kZVThemeStatePressed : 0);
    t_second.state = p_state | (t_tracked == kZVScrollbarPartLineIncrease ? kZVThemeStatePressed : 0);
    ZVRectangle t_start = p_track, t_end = p_track;
    if (t_horizontal)
    {
        t_start.width = uint16_t(p_track.width / 2);
        t_end.x = int16_t(p_track.x + t_start.width);
        t_end.width = uint16_t(p_track.width - t_start.width);
    }
    else
    {
        t_start.height = uint16_t(p_track.height / 2);
        t_end.y = int16_t(p_track.y + t_start.height);
        t_end.height = uint16_t(p_track.height - t_start.height);
    }
    if (!ZVControlDrawThemed(p_context, t_first, t_start))
        return false;
    ZVControlDrawThemed(p_context, t_second, t_end);
    return true;
}

// A scroll bar as the native look's theme draws it: its trough over the track, the arrows in the boxes at
// its ends and the thumb where the engine's layout puts it (so that presses find what they see). False,
// with nothing drawn, when the theme does not draw the trough.
bool DrawThemedScrollbar(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_track,
                         const ZVRectangle &p_inner, bool p_inactive)
{
    bool t_horizontal = p_bar->IsHorizontal();
    uint32_t t_state = ZVControlThemeState(p_bar) | (p_inactive ? kZVThemeStateDisabled : 0);
    int32_t t_length = t_horizontal ? p_track.width : p_track.height;
    int32_t t_thickness = t_horizontal ? p_track.height : p_track.width;
    if (t_length <= 2 * t_thickness)
        return DrawThemedSpinner(p_bar, p_context, p_track, t_state);
    ZVThemeWidget t_trough;
    t_trough.type = kZVThemeWidgetScrollbar;
    t_trough.state = t_state;
    t_trough.attributes = t_horizontal ? 0 : kZVThemeAttributeVertical;
    if (!ZVControlDrawThemed(p_context, t_trough, p_track))
        return false;
    int32_t t_side = t_horizontal ? p_inner.height : p_inner.width;
    ZVScrollbarPart t_tracked =
        p_bar->GetState(kZVControlStatePressed) ? ZVScrollbarGetTrackedPart() : kZVScrollbarPartNone;
    ZVRectangle t_start = {p_inner.x, p_inner.y, uint16_t(t_side), uint16_t(t_side)};
    ZVRectangle t_end = t_horizontal ? ZVRectangle{int16_t(p_inner.x + p_inner.width - t_side), p_inner.y,
                                                   uint16_t(t_side), uint16_t(t_side)}
                                     : ZVRectangle{p_inner.x, int16_t(p_inner.y + p_inner.height - t_side),
                                                   uint16_t(t_side), uint16_t(t_side)};
    ZVThemeWidget t_arrow;
    t_arrow.attributes = t_trough.attributes;
    t_arrow.type = t_horizontal ? kZVThemeWidgetArrowLeft : kZVThemeWidgetArrowUp;
    t_arrow.state = t_state | (t_tracked == kZVScrollbarPartLineDecrease ? kZVThemeStatePressed : 0);
    ZVControlDrawThemed(p_context, t_arrow, t_start);
    t_arrow.type = t_horizontal ? kZVThemeWidgetArrowRight : kZVThemeWidgetArrowDown;
    t_arrow.state = t_state | (t_tracked == kZVScrollbarPartLineIncrease ? kZVThemeStatePressed : 0);
    ZVControlDrawThemed(p_context, t_arrow, t_end);
    ZVRectangle t_thumb = p_bar->GetThumbRect(p_bar->GetPosition());
    if (!p_inactive && t_thumb.width > 0 && t_thumb.height > 0)
    {
        ZVThemeWidget t_slider;
        t_slider.type = t_horizontal ? kZVThemeWidgetThumbHorizontal : kZVThemeWidgetThumbVertical;
        t_slider.state = t_state;
        t_slider.attributes = t_trough.attributes;
        ZVControlDrawThemed(p_context, t_slider, t_thumb);
    }
    return true;
}

// A progress bar as the native look's theme draws it: the bar over the track, the chunk over the part
// filled (from the left, or from the bottom of a vertical bar).
bool DrawThemedProgress(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_track, bool p_inactive)
{
    bool t_horizontal = p_bar->IsHorizontal();
    uint32_t t_state = ZVControlThemeState(p_bar) | (p_inactive ? kZVThemeStateDisabled : 0);
    ZVThemeWidget t_bar;
    t_bar.type = t_horizontal ? kZVThemeWidgetProgressBar : kZVThemeWidgetProgressBarVertical;
    t_bar.state = t_state;
    t_bar.attributes = t_horizontal ? 0 : kZVThemeAttributeVertical;
    if (!ZVControlDrawThemed(p_context, t_bar, p_track))
        return false;
    double t_fraction = ZVScrollbarProgressFraction(p_bar->GetStartValue(), p_bar->GetEndValue(), p_bar->GetPosition());
    int32_t t_length = t_horizontal ? p_track.width : p_track.height;
    int32_t t_filled = int32_t(std::floor(t_fraction * t_length));
    if (t_filled <= 0)
        return true;
    ZVRectangle t_chunk = t_horizontal ? ZVRectangle{p_track.x, p_track.y, uint16_t(t_filled), p_track.height}
                                       : ZVRectangle{p_track.x, int16_t(p_track.y + p_track.height - t_filled),
                                                     p_track.width, uint16_t(t_filled)};
    ZVThemeWidget t_piece = t_bar;
    t_piece.type = t_horizontal ? kZVThemeWidgetProgressChunk : kZVThemeWidgetProgressChunkVertical;
    ZVControlDrawThemed(p_context, t_piece, t_chunk);
    return true;
}

// A slider as the native look's theme draws it: its groove along the track, the thumb where the engine's
// layout puts it, and the value over it when the bar shows it.
bool DrawThemedScale(ZVScrollbar *p_bar, ZVContext *p_context, const ZVRectangle &p_track, bool p_inactive)
{
    bool t_horizontal = p_bar->IsHorizontal();
    uint32_t t_state = ZVControlThemeState(p_bar) | (p_inactive ? kZVThemeStateDisabled : 0);
    ZVThemeWidget t_groove;
    t_groove.type = t_horizontal ? kZVThemeWidgetSliderTrack : kZVThemeWidgetSliderTrackVertical;
    t_groove.state = t_state;
    t_groove.attributes = t_horizontal ? 0 : kZVThemeAttributeVertical;
    if (!ZVControlDrawThemed(p_context, t_groove, p_track))
        return false;
    ZVRectangle t_thumb = p_bar->GetThumbRect(p_bar->GetPosition());
    if (p_inactive || t_thumb.width == 0 || t_thumb.height == 0)
        return true;
    ZVThemeWidget t_slider = t_groove;
    t_slider.type = t_horizontal ? kZVThemeWidgetSliderThumb : kZVThemeWidgetSliderThumbVertical;
    t_slider.state = t_state | (p_bar->GetState(kZVControlStatePressed) ? kZVThemeStatePressed : 0);
    ZVControlDrawThemed(p_context, t_slider, t_thumb);
    if (p_bar->GetFlag(kZVScrollbarFlagShowValue))
        DrawValueText(p_bar, p_context, t_thumb);
    return true;
}

} // namespace

void ZVScrollbar::Draw(ZVContext *p_context, const ZVRectangle &, bool p_isolated, bool p_sprite)
{
    // The orientation is the one piece of drawing state that the model reads.
    Layout();
    ZVControlDrawBegin(this, p_context, p_isolated);
    ZVRectangle t_track = GetTrackRect();
    bool t_mac = g_engine.look_and_feel == kZVLookAndFeelMacintosh;
    // The Macintosh look frames every bar with a single pixel, whatever its border width.
    uint32_t t_border = GetFlag(kZVObjectFlagShowBorder) ? (t_mac ? 1 : GetBorderWidth()) : 0;
    ZVRectangle t_inner = Inset(t_track, int32_t(t_border));
    ZVScrollbarStyle t_style = GetStyle();
    bool t_inactive = ZVScrollbarIsInactive(this);
    bool t_horizontal = IsHorizontal();
    bool t_motif = g_engine.look_and_feel == kZVLookAndFeelMotif;
    // Only Motif rings a focused bar, and before anything else.
    if (t_motif)
        ZVControlDrawFocusBorder(this, p_context, GetRect());
    if ((t_style == kZVScrollbarStyleScrollbar && DrawThemedScrollbar(this, p_context, t_track, t_inner, t_inactive)) ||
        (t_style == kZVScrollbarStyleProgress && DrawThemedProgress(this, p_context, t_track, t_inactive)) ||
        (t_style == kZVScrollbarStyleScale && DrawThemedScale(this, p_context, t_track, t_inactive)))
    {
        ZVControlDrawEnd(this, p_context, p_isolated);
        return;
    }

    if (t_mac && t_style == kZVScrollbarStyleScrollbar && t_inactive)
    {
        p_context->SetForeground({0xE8E8, 0xE8E8, 0xE8E8});
        p_context->FillRect(t_inner, false);
    }
    else if (g_engine.look_and_feel == kZVLookAndFeelWindows95 && t_style == kZVScrollbarStyleScrollbar)
    {
        // The Windows 95 track: grey on every other pixel over white, whatever the control's colours.
        p_context->SetForeground({0xFFFF, 0xFFFF, 0xFFFF});
        p_context->FillRect(t_inner, false);
        p_context->SetFillStyle(kZVFillOpaqueStippled, nullptr, 0, 0);
        p_context->SetForeground({0x8080, 0x8080, 0x8080});
        p_context->FillRect(t_inner, false);
        p_context->SetFillStyle(kZVFillSolid, nullptr, 0, 0);
    }
    else if (!t_inactive && GetFlag(kZVObjectFlagOpaque) &&
             (t_style != kZVScrollbarStyleScale || t_motif || !t_horizontal))
    {
        // Motif's trough is its darker select grey unless the bar (or an owner) sets the shadow colour.
        bool t_own_shadow = false;
        for (const ZVObject *t_object = this; t_object != nullptr && !t_own_shadow; t_object = t_object->GetOwner())
        {
            ZVColor t_color;
            uint32_t t_pattern;
            t_own_shadow = ZVObjectGetOwnColor(t_object, kZVObjectColorShadow, t_color, nullptr) ||
                           ZVObjectGetOwnPattern(t_object, kZVObjectColorShadow, t_pattern);
        }
        if (t_motif && !t_own_shadow && t_style == kZVScrollbarStyleScrollbar)
            p_context->SetForeground({0xBBBB, 0xBBBB, 0xBBBB});
        else
            ZVObjectSetForeground(this, p_context, kZVObjectColorShadow, false);
        p_context->FillRect(t_inner, false);
        if (t_mac && t_style == kZVScrollbarStyleScrollbar && !t_inactive)
        {
            // The Macintosh track between the arrows: a one-pixel separator at each end, a sunken edge
            // inside them.
            int32_t t_side = (t_horizontal ? t_inner.height : t_inner.width) + 1;
            int32_t t_span = (t_horizontal ? t_inner.width : t_inner.height) - 2 * t_side;
            if (t_span > 0)
            {
                ZVRectangle t_between = t_horizontal ? ZVRectangle{int16_t(t_inner.x + t_side), t_inner.y,
                                                                   uint16_t(t_span), t_inner.height}
                                                     : ZVRectangle{t_inner.x, int16_t(t_inner.y + t_side),
                                                                   t_inner.width, uint16_t(t_span)};
                int16_t l = t_between.x, t = t_between.y, r = int16_t(t_between.x + t_between.width - 1),
                        b = int16_t(t_between.y + t_between.height - 1);
                p_context->SetForeground({0, 0, 0});
                if (t_horizontal)
                {
                    p_context->DrawLine(int16_t(l - 1), t, int16_t(l - 1), b);
                    p_context->DrawLine(int16_t(r + 1), t, int16_t(r + 1), b);
                }
                else
                {
                    p_context->DrawLine(l, int16_t(t - 1), r, int16_t(t - 1));
                    p_context->DrawLine(l, int16_t(b + 1), r, int16_t(b + 1));
                }
                ZVObjectDraw3DBorder(this, p_context, t_between, 2, 1);
            }
        }
    }
    switch (t_style)
    {
    case kZVScrollbarStyleProgress:
        DrawProgress(this, p_context, t_inner);
        break;
    case kZVScrollbarStyleScale:
    {
        bool t_looks = t_motif || g_engine.look_and_feel == kZVLookAndFeelWindows95 ||
                       g_engine.look_and_feel == kZVLookAndFeelMacintosh;
        ZVRectangle t_thumb = GetThumbRect(GetPosition());
        if (!t_looks)
            DrawScale(this, p_context, t_inner);
        else if (t_horizontal && !t_motif)
            DrawHorizontalScale(this, p_context, t_inner, t_inactive);
        else if (!t_inactive && t_thumb.width > 0 && t_thumb.height > 0)
            DrawThumb(this, p_context, t_thumb, true);
        if (GetFlag(kZVScrollbarFlagShowValue) && t_thumb.width > 0 && t_thumb.height > 0)
            DrawValueText(this, p_context, t_thumb);
        break;
    }
    default:
    {
        int32_t t_side = t_horizontal ? t_inner.height : t_inner.width;
        // An arrow is drawn pressed while the press on this bar tracks its line step.
        ZVScrollbarPart t_tracked = GetState(kZVControlStatePressed) ? ZVScrollbarGetTrackedPart() : kZVScrollbarPartNone;
        bool t_back = t_tracked == kZVScrollbarPartLineDecrease, t_on = t_tracked == kZVScrollbarPartLineIncrease;
        if (t_horizontal)
        {
            ZVControlDrawArrowBox(this, p_context, {t_inner.x, t_inner.y, uint16_t(t_side), uint16_t(t_side)}, 2,
                                  t_back, t_inactive);
            ZVControlDrawArrowBox(this, p_context,
                                  {int16_t(t_inner.x + t_inner.width - t_side), t_inner.y, uint16_t(t_side),
                                   uint16_t(t_side)},
                                  3, t_on, t_inactive);
        }
        else
        {
            ZVControlDrawArrowBox(this, p_context, {t_inner.x, t_inner.y, uint16_t(t_side), uint16_t(t_side)}, 0,
                                  t_back, t_inactive);
            ZVControlDrawArrowBox(this, p_context,
                                  {t_inner.x, int16_t(t_inner.y + t_inner.height - t_side), uint16_t(t_side),
                                   uint16_t(t_side)},
                                  1, t_on, t_inactive);
        }
        // Outside the Macintosh look a line in the border colour closes each arrow box towards the track
        // (the thumb, drawn after, covers it where it touches an arrow). A sprite leaves them out.
        int32_t t_length = t_horizontal ? t_inner.width : t_inner.height;
        if (!t_mac && !p_sprite && t_side > 0 && t_length >= 2 * t_side + 2)
        {
            int32_t t_across = t_horizontal ? t_inner.y : t_inner.x;
            int32_t t_along = t_horizontal ? t_inner.x : t_inner.y;
            ZVObjectSetForeground(this, p_context, kZVObjectColorBorder, false);
            for (int32_t t_at : {t_along + t_side, t_along + t_length - t_side - 1})
                if (t_horizontal)
                    p_context->DrawLine(int16_t(t_at), int16_t(t_across), int16_t(t_at),
                                        int16_t(t_across + t_side - 1));
                else
                    p_context->DrawLine(int16_t(t_across), int16_t(t_at), int16_t(t_across + t_side - 1),
                                        int16_t(t_at));
        }
        if (!t_inactive)
        {
            ZVRectangle t_thumb = GetThumbRect(GetPosition());
            if (t_thumb.width > 0 && t_thumb.height > 0)
            {
                if (g_engine.look_and_feel == kZVLookAndFeelMotif ||
                    g_engine.look_and_feel == kZVLookAndFeelWindows95 ||
                    g_engine.look_and_feel == kZVLookAndFeelMacintosh)
                    DrawThumb(this, p_context, t_thumb, false);
                else
                {
                    ZVObjectSetForeground(this, p_context, kZVObjectColorBack, false);
                    p_context->FillRect(t_thumb, false);
                    ZVObjectDraw3DBorder(this, p_context, t_thumb, 0, 1);
                }
            }
        }
        break;
    }
    }
    if (t_border > 0 && t_mac)
    {
        // The Macintosh frames: the progress bar's own, none for a horizontal scale, else a plain pixel.
        if (t_style == kZVScrollbarStyleProgress && t_horizontal)
            DrawMacProgressFrame(this, p_context, t_track, t_inactive);
        else if (!(t_style == kZVScrollbarStyleScale && t_horizontal))
        {
            ZVObjectSetForeground(this, p_context, kZVObjectColorBorder, false);
            ZVObjectDrawBorder(this, p_context, t_track, 1);
        }
    }
    else if (t_border > 0 && !(t_style == kZVScrollbarStyleScale && t_horizontal && !t_motif))
    {
        if (GetFlag(kZVObjectFlagThreeD))
            ZVObjectDraw3DBorder(this, p_context, t_track, 2, t_border);
        else
        {
            ZVObjectSetForeground(this, p_context, kZVObjectColorBorder, false);
            ZVObjectDrawBorder(this, p_context, t_track, t_border);
        }
    }
    ZVControlDrawEnd(this, p_context, p_isolated);
}

/*
 * Draws the parts of a control that do not depend on its kind: the layer round its drawing, its
 * border, focus ring, arrow boxes and text label. Each function takes the control for its flags
 * and colours and the context to paint on, and keeps nothing between calls. The look in g_engine
 * picks between variants, such as the Motif arrow or embossed disabled text. The begin and end
 * functions work in pairs: what is drawn between them lands in a layer that the end call closes
 * before it restores the context.
 */
#include "engine/controls/control_drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/controls/control.h"
#include "engine/controls/control_layer_effects.h"
#include "engine/controls/control_theme_drawing.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_appearance.h"
#include "engine/stacks/card_drawing.h"
#include "engine/text/font_cache.h"
#include "foundation/string.h"

// Ink and opacity are set before the layer opens, inside a Save that ZVControlDrawEnd undoes. With
// p_isolated the context is left untouched, so neither ink, opacity nor layer effects are applied
// here.
void ZVControlDrawBegin(ZVControl *p_control, ZVContext *p_context, bool p_isolated)
{
    if (p_isolated)
        return;
    p_context->Save();
    p_context->SetFunction(p_control->GetInk());
    // The opacity is kept in percent (100 minus the blendLevel).
    p_context->SetOpacity(uint8_t(std::min<uint32_t>(p_control->GetOpacity(), 100) * 255 / 100));
    // Both ways of opening the layer are closed by the same End call.
    ZVGLayerEffects t_effects;
    if (ZVControlGetLayerEffects(p_control, t_effects))
        p_context->BeginWithEffects(t_effects, p_control->GetRect());
    else
        p_context->Begin(false);
}

// Needs the same p_isolated value as the matching ZVControlDrawBegin, or Save and Restore, and the
// layer with them, go out of balance. The layer must end before the Restore, the reverse of the
// order in which they were opened.
void ZVControlDrawEnd(ZVControl *, ZVContext *p_context, bool p_isolated)
{
    if (p_isolated)
        return;
    p_context->End();
    p_context->Restore();
}

void ZVControlDrawFrame(ZVControl *p_control, ZVContext *p_context, const ZVRectangle &p_rect, bool p_lowered)
{
    if (!p_control->GetFlag(kZVObjectFlagShowBorder))
        return;
    // A border width of 0 still draws one pixel; only the show border flag turns the border off.
    uint32_t t_width = std::max<uint32_t>(1, p_control->GetBorderWidth());
    if (p_control->GetFlag(kZVObjectFlagThreeD))
        ZVObjectDraw3DBorder(p_control, p_context, p_rect, p_lowered ? 2 : 0, t_width);
    else
    {
        ZVObjectSetForeground(p_control, p_context, kZVObjectColorBorder, false);
        ZVObjectDrawBorder(p_control, p_context, p_rect, t_width);
    }
}

// Draws outside p_rect, so the caller's clip and redraw area must leave room for the ring.
void ZVControlDrawFocusBorder(ZVControl *p_control, ZVContext *p_context, const ZVRectangle &p_rect)
{
    // The Windows 95 look marks the focus otherwise (a dotted rectangle inside a button), never by a ring.
    if (g_engine.look_and_feel == kZVLookAndFeelWindows95)
        return;
    if (!p_control->GetState(kZVControlStateFocused) || p_control->GetExtraFlag(kZVObjectExtraFlagNoFocusBorder))
        return;
    int32_t t_grow = kZVControlFocusBorderWidth;
    // The Macintosh ring hugs the control one pixel closer.
    if (g_engine.look_and_feel == kZVLookAndFeelMacintosh)
        t_grow -= 1;
    // The origin moves out by t_grow and the size grows by twice that, which keeps the ring
    // centred on the control. With a t_grow of 2, a rectangle at x 10 and 100 wide becomes one at
    // x 8 and 104 wide. The size is held at 0 or more because the fields are unsigned.
    ZVRectangle t_ring = {int16_t(p_rect.x - t_grow), int16_t(p_rect.y - t_grow),
                          uint16_t(std::max(0, p_rect.width + 2 * t_grow)),
                          uint16_t(std::max(0, p_rect.height + 2 * t_grow))};
    ZVObjectSetForeground(p_control, p_context, kZVObjectColorFocus, false);
    ZVObjectDrawBorder(p_control, p_context, t_ring, kZVControlFocusBorderWidth);
}

namespace
{

// The Motif arrow: a triangle filling the box, in the back colour, bevelled two pixels deep (lit on its
// upper-left edges, shaded on the others; the other way round while pressed).
void DrawMotifArrow(ZVControl *p_control, ZVContext *p_context, const ZVRectangle &p_box, uint32_t p_direction,
                    bool p_pressed)
{
    // The triangle is laid out in a square of the shorter side, at the top left of the box, so a
    // longer box keeps its spare room on the right or below.
    int32_t x = p_box.x, y = p_box.y, s = std::min(p_box.width, p_box.height);
    int32_t ax, ay, bx, by, cx, cy;
    // Point a is the apex and b and c are the ends of the base, with c chosen so that one line
    // from a to c makes up one bevel side and the path a, b, c the other. For direction 0 (up) and
    // a 12 pixel box at the origin they are (6,1), (11,10) and (1,10).
    switch (p_direction)
    {
    case 0:
        ax = x + s / 2, ay = y + 1, bx = x + s - 1, by = y + s - 2, cx = x + 1, cy = y + s - 2;
        break;
    case 1:
        ax = x + s / 2, ay = y + s - 1, bx = x + 1, by = y + 1, cx = x + s - 1, cy = y + 1;
        break;
    case 2:
        ax = x, ay = y + s / 2, bx = x + s - 2, by = y + s - 1, cx = x + s - 2, cy = y + 1;
        break;
    default:
        ax = x + s - 1, ay = y + s / 2, bx = x + 1, by = y + 1, cx = x + 1, cy = y + s - 1;
        break;
    }
    auto P = [](int32_t px, int32_t py) { return ZVPoint{int16_t(px), int16_t(py)}; };
    const ZVPoint t_triangle[3] = {P(ax, ay), P(bx, by), P(cx, cy)};
    // The fill comes first so that the bevel lines lie on top of it.
    ZVObjectSetForeground(p_control, p_context, kZVObjectColorBack, false);
    p_context->FillPolygon(t_triangle, 3);
    bool t_three_d = p_control->GetFlag(kZVObjectFlagThreeD);
    // Down and right have their shaded side on the apex-to-third edge, up and left on the other two.
    bool t_single_shaded = p_direction == 1 || p_direction == 3;
    // Each pass draws one ring of the bevel, then pulls the corners in for the next. Side 0 is the
    // shaded part and side 1 the lit part, which is drawn last and so covers the end points they
    // share. Without the 3D flag both take the border colour.
    for (int t_pass = 0; t_pass < 2; t_pass++)
    {
        const ZVPoint t_open[3] = {P(ax, ay), P(bx, by), P(cx, cy)};
        for (int t_side = 0; t_side < 2; t_side++)
        {
            uint32_t t_color = t_three_d ? (t_side == 0 ? kZVObjectColorBottom : kZVObjectColorTop)
                                         : kZVObjectColorBorder;
            ZVObjectSetForeground(p_control, p_context, t_color, p_pressed);
            // For up, t_single_shaded is false, so side 0 draws the right and bottom edges as a
            // path and side 1 the left edge as a line. For down it is true and the two shapes
            // swap.
            if ((t_side == 0) == t_single_shaded)
                p_context->DrawLine(int16_t(ax), int16_t(ay), int16_t(cx), int16_t(cy));
            else
                p_context->DrawLines(t_open, 3, false);
        }
        // The apex moves one pixel along its axis and the base corners one pixel on both axes, all
        // inwards. The up arrow above goes on to (6,2), (10,9) and (2,9).
        switch (p_direction)
        {
        case 0:
            ay += 1, bx -= 1, by -= 1, cx += 1, cy -= 1;
            break;
        case 1:
            ay -= 1, bx += 1, by += 1, cx -= 1, cy += 1;
            break;
        case 2:
            ax += 1, by -= 1, bx -= 1, cy += 1, cx -= 1;
            break;
        default:
            ax -= 1, by += 1, bx += 1, cy -= 1, cx += 1;
            break;
        }
    }
}

} // namespace

// Directions are 0 up, 1 down, 2 left, and right for any other value. Outside Motif this paints a
// bevelled button face with a small solid triangle centred on it; under Motif the triangle is the
// whole control part and no face is painted.
void ZVControlDrawArrowBox(ZVControl *p_control, ZVContext *p_context, const ZVRectangle &p_box, uint32_t p_direction,
                           bool p_pressed, bool p_disabled)
{
    if (g_engine.look_and_feel == kZVLookAndFeelMotif)
    {
        DrawMotifArrow(p_control, p_context, p_box, p_direction, p_pressed);
        return;
    }
    ZVObjectSetForeground(p_control, p_context, kZVObjectColorBack, p_pressed);
    p_context->FillRect(p_box, false);
    ZVObjectDraw3DBorder(p_control, p_context, p_box, p_pressed ? 2 : 0, 1);
    int32_t t_side = std::min(p_box.width, p_box.height);
    // The triangle is a third of the shorter side deep, and at least 2 so that t_half stays at 1
    // or more and the base does not shrink to a point. A 16 pixel box gives a depth of 5 and a
    // half base of 4; at the origin its up arrow has the apex at (8,6) and the base from (4,11) to
    // (12,11).
    int32_t t_height = std::max(2, t_side / 3);
    int32_t t_half = t_height - 1;
    int32_t cx = p_box.x + p_box.width / 2, cy = p_box.y + p_box.height / 2;
    ZVPoint t_points[3];
    switch (p_direction)
    {
    case 0:
        t_points[0] = {int16_t(cx), int16_t(cy - t_height / 2)};
        t_points[1] = {int16_t(cx + t_half), int16_t(cy - t_height / 2 + t_height)};
        t_points[2] = {int16_t(cx - t_half), int16_t(cy - t_height / 2 + t_height)};
        break;
    case 1:
        t_points[0] = {int16_t(cx), int16_t(cy + t_height / 2)};
        t_points[1] = {int16_t(cx + t_half), int16_t(cy + t_height / 2 - t_height)};
        t_points[2] = {int16_t(cx - t_half), int16_t(cy + t_height / 2 - t_height)};
        break;
    case 2:
        t_points[0] = {int16_t(cx - t_height / 2), int16_t(cy)};
        t_points[1] = {int16_t(cx - t_height / 2 + t_height), int16_t(cy - t_half)};
        t_points[2] = {int16_t(cx - t_height / 2 + t_height), int16_t(cy + t_half)};
        break;
    default:
        t_points[0] = {int16_t(cx + t_height / 2), int16_t(cy)};
        t_points[1] = {int16_t(cx + t_height / 2 - t_height), int16_t(cy - t_half)};
        t_points[2] = {int16_t(cx + t_height / 2 - t_height), int16_t(cy + t_half)};
        break;
    }
    ZVObjectSetForeground(p_control, p_context, p_disabled ? kZVObjectColorShadow : kZVObjectColorFore, false);
    p_context->FillPolygon(t_points, 3);
}

// Splits the text at line feeds without wrapping, then centres the lines vertically in p_rect.
// p_align is 1 for centred and 2 for right; other values align left.
void ZVControlDrawLabel(ZVControl *p_control, ZVContext *p_context, const ZVRectangle &p_rect, ZVStringRef p_text,
                        uint32_t p_align, bool p_disabled, uint32_t p_color, const ZVRectangle *p_clip)
{
    if (p_text == nullptr || ZVStringIsEmpty(p_text))
        return;
    ZVFont *t_font = ZVObjectGetFont(p_control);
    if (t_font == nullptr)
        return;
    std::vector<ZVStringRef> t_lines;
    uint32_t t_length = ZVStringGetLength(p_text), t_start = 0;
    // The loop runs one step past the last character to close the final line, and the test on
    // t_length comes first so that no character is read there. Text ending in a line feed yields
    // an empty last line, which still counts in the centring.
    for (uint32_t i = 0; i <= t_length; i++)
        if (i == t_length || ZVStringGetCharAtIndex(p_text, i) == '\n')
        {
            // Each copied line is owned here and released once it has been drawn.
            ZVStringRef t_line = nullptr;
            if (ZVStringCopySubstring(p_text, ZVRangeMake(t_start, i - t_start), t_line))
                t_lines.push_back(t_line);
            t_start = i + 1;
        }
    // Lines step by the font's ascent, descent and leading. One line is centred on its ascent less its
    // descent; a block of lines on its steps, each line's leading shared above and below it.
    float t_ascent = ZVFontGetAscent(t_font), t_descent = ZVFontGetDescent(t_font);
    float t_leading = ZVFontGetLeading(t_font);
    float t_step = t_ascent + t_descent + t_leading;
    int32_t t_centre = p_rect.y + int32_t(p_rect.height) / 2;
    // With ascent 12, descent 4 and leading 2, a single line has its baseline 4 below the centre.
    // Two lines step by 18 and start 5 above it, so the second falls 13 below and the block
    // reaches 17 either way.
    float t_first = t_lines.size() == 1
                        ? float(t_centre) + std::floor((t_ascent - t_descent) / 2)
                        : float(t_centre) - float(t_lines.size()) * t_step / 2 + t_leading / 2 + t_ascent;
    // Disabled text is greyed out whatever the colours; under the Windows 95 look it is embossed: drawn a
    // pixel right and down in the top colour, then in place in the bottom colour.
    bool t_embossed = p_disabled && g_engine.look_and_feel == kZVLookAndFeelWindows95;
    // Under Motif it keeps its colours and is drawn half transparent, in a layer of its own.
    bool t_faded = p_disabled && g_engine.look_and_feel == kZVLookAndFeelMotif;
    // Over a widget the theme drew, the theme's text colour (its disabled one too).
    const ZVColor *t_themed = ZVControlThemedLabelColor();
    // Cleared before t_faded is first tested, so the layer's begin and end below stay matched.
    if (t_themed != nullptr)
        t_embossed = t_faded = false;
    if (t_faded)
        ZVControlBeginFaded(p_context);
    // Embossed text gets no colour here, since the loop sets two for each line.
    if (t_themed != nullptr)
        p_context->SetForeground(*t_themed);
    else if (t_faded)
        ZVObjectSetForeground(p_control, p_context, p_color, false);
    else if (p_disabled && !t_embossed)
        p_context->SetForeground({0x8080, 0x8080, 0x8080});
    else if (!p_disabled)
        ZVObjectSetForeground(p_control, p_context, p_color, false);
    p_context->Save();
    // The default clip is the whole control, so text may run outside p_rect.
    p_context->ClipToRect(p_clip != nullptr ? *p_clip : p_control->GetRect());
    for (size_t i = 0; i < t_lines.size(); i++)
    {
        int32_t t_width = ZVFontMeasureText(t_font, t_lines[i]);
        int32_t x = p_rect.x;
        // Text wider than p_rect gives a negative offset: 50 pixels in a width of 40 start 5 to
        // the left when centred and 10 when right aligned.
        if (p_align == 1)
            x = p_rect.x + (int32_t(p_rect.width) - t_width) / 2;
        else if (p_align == 2)
            x = p_rect.x + int32_t(p_rect.width) - t_width;
        // Worked out from the first baseline each time, so rounding does not add up: steps of 17.5
        // from 0 give 0, 17 and 35.
        int32_t t_baseline = int32_t(std::floor(t_first + float(i) * t_step));
        if (t_embossed)
        {
            ZVObjectSetForeground(p_control, p_context, kZVObjectColorTop, false);
            ZVObjectDrawText(p_control, p_context, x + 1, t_baseline + 1, t_lines[i], t_font);
            // The look's shadow grey unless the control sets its own bottom colour: in black the label
            // would read as enabled.
            uint32_t t_slot;
            if (ZVObjectGetColorSlot(p_control, kZVObjectColorBottom, t_slot))
                ZVObjectSetForeground(p_control, p_context, kZVObjectColorBottom, false);
            else
                p_context->SetForeground({0x8080, 0x8080, 0x8080});
        }
        ZVObjectDrawText(p_control, p_context, x, t_baseline, t_lines[i], t_font);
        ZVValueRelease(t_lines[i]);
    }
    p_context->Restore();
    // Closed after the clip's Restore, since the layer was opened before its Save.
    if (t_faded)
        ZVControlEndFaded(p_context);
    ZVFontRelease(t_font);
}

// Opens a layer at 127 of 255, about half opacity. Each call must be matched by ZVControlEndFaded,
// which also brings back the earlier opacity.
void ZVControlBeginFaded(ZVContext *p_context)
{
    p_context->Save();
    p_context->SetOpacity(127);
    p_context->Begin(false);
}

void ZVControlEndFaded(ZVContext *p_context)
{
    p_context->End();
    p_context->Restore();
}

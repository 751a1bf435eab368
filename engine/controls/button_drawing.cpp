// A button in each of its styles: the body (filled when opaque, in the hilite colour while hilited), its
// border or bevel, the check box or radio mark, the menu's current item with its arrow, the tabs of a
// tabbed button, and the label.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/controls/button.h"
#include "engine/controls/button_radio_images.h"
#include "engine/controls/control_drawing.h"
#include "engine/controls/control_theme_drawing.h"
#include "engine/controls/control.h"
#include "engine/media/image.h"
#include "engine/objects/engine_globals.h"
#include "engine/media/image_bitmap.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/objects/object_appearance.h"
#include "engine/text/field.h"
#include "engine/text/font_cache.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{

constexpr int16_t kMarkSize = 12;
constexpr uint32_t kLookMacintosh = kZVLookAndFeelMacintosh;
// The Macintosh look's pressed and check greys.
constexpr ZVColor kDarkGrey = {0x7070, 0x7070, 0x7070};
constexpr ZVColor kBlack = {0, 0, 0};
constexpr ZVColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr ZVColor kScreenGrey = {0x8080, 0x8080, 0x8080};
constexpr ZVColor kLightGrey = {0xC0C0, 0xC0C0, 0xC0C0};

uint32_t Look()
{
    return g_engine.look_and_feel;
}

bool HasOwnBackColor(const ZVButton *p_button)
{
    uint32_t t_position;
    return ZVObjectGetColorSlot(p_button, kZVObjectColorBack, t_position);
}
// Perceived lightness of a colour, 0 to 255.
uint32_t Lightness(const ZVColor &p_color)
{
    return (299u * (p_color.red >> 8) + 587u * (p_color.green >> 8) + 114u * (p_color.blue >> 8)) / 1000u;
}

// The colour index of a label over the body's fill: the fore colour, unless the body shows the hilite
// colour, the fore colour is not the button's own, and the back colour stands out better from it (black
// text on the default navy hilite cannot be read).
uint32_t LabelColorOver(ZVButton *p_button, uint32_t p_fill)
{
    uint32_t t_position;
    if (p_fill != kZVObjectColorHilite || ZVObjectGetColorSlot(p_button, kZVObjectColorFore, t_position))
        return kZVObjectColorFore;
    ZVColor t_fill, t_fore, t_back;
    ZVObjectPattern t_pattern{};
    ZVPoint t_origin{};
    if (!ZVObjectGetColorForIndex(p_button, kZVObjectColorHilite, true, t_fill, t_pattern, t_origin) ||
        !ZVObjectGetColorForIndex(p_button, kZVObjectColorFore, true, t_fore, t_pattern, t_origin) ||
        !ZVObjectGetColorForIndex(p_button, kZVObjectColorBack, true, t_back, t_pattern, t_origin))
        return kZVObjectColorFore;
    int32_t t_under = int32_t(Lightness(t_fill));
    return std::abs(int32_t(Lightness(t_back)) - t_under) > std::abs(int32_t(Lightness(t_fore)) - t_under)
               ? kZVObjectColorBack
               : kZVObjectColorFore;
}

constexpr uint16_t kRoundCorner = 16;
// The kind of a generated menu's separator (items are 1, other buttons 0).
constexpr uint8_t kMenuItemKindSeparator = 2;
// The derived colour index of text on a menu's highlight.
constexpr uint32_t kHilitedTextColor = 14;

int16_t Right(const ZVRectangle &r)
{
    return int16_t(r.x + r.width);
}

ZVRectangle Inset(const ZVRectangle &r, int32_t d)
{
    int32_t w = std::max(0, int32_t(r.width) - 2 * d), h = std::max(0, int32_t(r.height) - 2 * d);
    return {int16_t(r.x + d), int16_t(r.y + d), uint16_t(w), uint16_t(h)};
}

uint32_t LabelAlign(const ZVButton *p_button)
{
    uint32_t t_align = p_button->GetFlags() & kZVButtonFlagAlignMask;
    return t_align == kZVButtonFlagAlignCentre ? 1 : (t_align == 0x400 ? 2 : 0);
}

// The text of menu item n (1-based) of the menu text; the whole text when it has no such line.
ZVStringRef MenuItem(const ZVButton *p_button)
{
    ZVStringRef t_text = p_button->GetMenuText();
    if (t_text == nullptr)
        return nullptr;
    uint32_t t_length = ZVStringGetLength(t_text), t_line = 1, t_start = 0;
    for (uint32_t i = 0; i <= t_length; i++)
        if (i == t_length || ZVStringGetCharAtIndex(t_text, i) == '\n')
        {
            if (t_line == p_button->GetMenuHistory())
            {
                ZVStringRef t_item = nullptr;
                ZVStringCopySubstring(t_text, ZVRangeMake(t_start, i - t_start), t_item);
                return t_item;
            }
            t_line++;
            t_start = i + 1;
        }
    return nullptr;
}

void DrawCheckMark(ZVButton *p_button, ZVContext *p_context, const ZVRectangle &p_box, bool p_hilited,
                   bool p_disabled)
{
    ZVObjectSetForeground(p_button, p_context, kZVObjectColorBack, false);
    p_context->FillRect(p_box, false);
    ZVObjectSetForeground(p_button, p_context, p_disabled ? kZVObjectColorShadow : kZVObjectColorBorder, false);
    p_context->DrawRect(p_box, true);
    if (!p_hilited)
        return;
    ZVObjectSetForeground(p_button, p_context, p_disabled ? kZVObjectColorShadow : kZVObjectColorFore, false);
    // A cross corner to corner, two pixels in from the box.
    int16_t l = int16_t(p_box.x + 2), t = int16_t(p_box.y + 2);
    int16_t r = int16_t(p_box.x + p_box.width - 3), b = int16_t(p_box.y + p_box.height - 3);
    p_context->DrawLine(l, t, r, b);
    p_context->DrawLine(l, b, r, t);
}

bool IsDrawnAsMenuListItem(const ZVButton *p_button);

// The Windows 95 check box (and any look's with autoArm): a lowered bevel of width 2 round a white (or the
// button's own back colour) square, crossed when hilited by a filled check, black, or white on an armed
// item of a menu list.
void DrawWindowsCheckMark(ZVButton *p_button, ZVContext *p_context, const ZVRectangle &p_box, bool p_hilited,
                          bool p_disabled, bool p_pressed, bool p_armed_list_item)
{
    ZVObjectDraw3DBorder(p_button, p_context, p_box, 2, 2);
    ZVRectangle t_inside = Inset(p_box, 2);
    if (!p_disabled)
    {
        if (HasOwnBackColor(p_button))
            ZVObjectSetForeground(p_button, p_context, kZVObjectColorBack, false);
        else
            p_context->SetForeground(p_pressed ? kScreenGrey : kWhite);
        p_context->FillRect(t_inside, false);
    }
    if (!p_hilited)
        return;
    int16_t x = t_inside.x, y = t_inside.y;
    const ZVPoint t_check[6] = {{int16_t(x + 1), int16_t(y + 3)}, {int16_t(x + 3), int16_t(y + 5)},
                                {int16_t(x + 8), y},              {int16_t(x + 8), int16_t(y + 3)},
                                {int16_t(x + 3), int16_t(y + 8)}, {int16_t(x + 1), int16_t(y + 6)}};
    p_context->SetForeground(p_disabled ? kScreenGrey : p_armed_list_item ? kWhite : kBlack);
    p_context->FillPolygon(t_check, 6);
}

// The Macintosh check box: a 12-pixel square framed in black and white inside (its own back colour when
// it has one; grey while pressed), a check of two strokes when hilited; disabled, only its grey outline.
void DrawMacCheckMark(ZVButton *p_button, ZVContext *p_context, const ZVRectangle &p_box, bool p_hilited,
                      bool p_disabled, bool p_pressed)
{
    ZVRectangle t_box = {p_box.x, p_box.y, uint16_t(std::max(0, p_box.width - 1)),
                         uint16_t(std::max(0, p_box.height - 1))};
    if (p_disabled)
    {
        p_context->SetForeground(kScreenGrey);
        p_context->DrawRect(t_box, false);
        return;
    }
    if (p_pressed)
        p_context->SetForeground(kScreenGrey);
    else if (HasOwnBackColor(p_button))
        ZVObjectSetForeground(p_button, p_context, kZVObjectColorBack, false);
    else
        p_context->SetForeground(kWhite);
    p_context->FillRect(t_box, false);
    p_context->SetForeground(kBlack);
    p_context->DrawRect(t_box, false);
    if (!p_hilited)
        return;
    // The check sits where it sat in the box's inner square.
    t_box = Inset(t_box, 1);
    int16_t x = t_box.x, y = t_box.y;
    // The check's stroke, then its shading below and its tip.
    const ZVPoint t_stroke[6] = {{int16_t(x + 2), int16_t(y + 5)}, {int16_t(x + 4), int16_t(y + 7)},
                                 {int16_t(x + 8), int16_t(y + 1)}, {int16_t(x + 8), int16_t(y + 2)},
                                 {int16_t(x + 4), int16_t(y + 8)}, {int16_t(x + 2), int16_t(y + 6)}};
    const ZVPoint t_shade[4] = {{int16_t(x + 3), int16_t(y + 8)}, {int16_t(x + 4), int16_t(y + 9)},
                                {int16_t(x + 5), int16_t(y + 9)}, {int16_t(x + 9), int16_t(y + 3)}};
    const ZVPoint t_tip[2] = {{int16_t(x + 9), int16_t(y + 1)}, {int16_t(x + 9), int16_t(y + 2)}};
    p_context->SetForeground(kBlack);
    p_context->DrawLines(t_stroke, 6, false);
    ZVObjectSetForeground(p_button, p_context, kZVObjectColorShadow, false);
    p_context->DrawLines(t_shade, 4, false);
    p_context->SetForeground(kDarkGrey);
    p_context->DrawLines(t_tip, 2, false);
}

// The Motif check box: the 13-pixel box moved 2 right and 1 up, bevelled 2 deep (lowered while pressed),
// its inside filled in the hilite form of the back colour when hilited.
void DrawMotifCheckMark(ZVButton *p_button, ZVContext *p_context, const ZVRectangle &p_box, bool p_hilited,
                        bool p_pressed)
{
    ZVRectangle t_box = {int16_t(p_box.x + 2), int16_t(p_box.y - 1), p_box.width, p_box.height};
    ZVObjectDraw3DBorder(p_button, p_context, t_box, p_pressed ? 2 : 0, 2);
    if (!p_hilited)
        return;
    ZVObjectSetForeground(p_button, p_context, kZVObjectColorBack, true);
    p_context->FillRect(Inset(t_box, 2), false);
}

// The Motif radio mark: a diamond 12 pixels across, lit on its upper edges and shaded on its lower ones,
// filled with the hilite colour when hilited.
void DrawMotifRadioMark(ZVButton *p_button, ZVContext *p_context, int16_t x, int16_t y, bool p_hilited)
{
    const ZVPoint t_left = {x, int16_t(y + 6)}, t_top = {int16_t(x + 6), y};
    const ZVPoint t_right = {int16_t(x + 12), int16_t(y + 6)}, t_bottom = {int16_t(x + 6), int16_t(y + 12)};
    if (p_hilited)
    {
        const ZVPoint t_diamond[4] = {t_left, t_top, t_right, t_bottom};
        ZVObjectSetForeground(p_button, p_context, kZVObjectColorHilite, false);
        p_context->FillPolygon(t_diamond, 4);
    }
    const ZVPoint t_upper[3] = {t_left, t_top, t_right}, t_lower[3] = {t_left, t_bottom, t_right};
    ZVObjectSetForeground(p_button, p_context, kZVObjectColorTop, false);
    p_context->DrawLines(t_upper, 3, false);
    ZVObjectSetForeground(p_button, p_context, kZVObjectColorBottom, false);
    p_context->DrawLines(t_lower, 3, false);
}

// The Windows 95 radio mark, 12 pixels across: the outer ring shaded (bottom colour above and left, top
// colour below and right), the inner ring black above and white below, white inside, a dot when hilited.
void DrawWindowsRadioMark(ZVButton *p_button, ZVContext *p_context, const ZVRectangle &p_box, bool p_hilited,
                          bool p_disabled)
{
    // The look's own shades: the outer ring grey above and white below, the inner ring black above and
    // light grey below, so that the ring shows on a white card too.
    ZVRectangle t_outer = {p_box.x, p_box.y, 12, 12}, t_inner = Inset(t_outer, 1);
    p_context->SetForeground(p_disabled ? kScreenGrey : kWhite);
    p_context->FillArc(t_inner, 0, 360, false);
    p_context->SetForeground(kScreenGrey);
    p_context->DrawArc(t_outer, 45, 180, false);
    p_context->SetForeground(kWhite);
    p_context->DrawArc(t_outer, 225, 180, false);
    p_context->SetForeground(kBlack);
    p_context->DrawArc(t_inner, 45, 180, false);
    p_context->SetForeground(kLightGrey);
    p_context->DrawArc(t_inner, 225, 180, false);
    if (!p_hilited)
        return;
    p_context->SetForeground(p_disabled ? kScreenGrey : kBlack);
    p_context->FillArc(Inset(t_outer, 4), 0, 360, false);
}

// The Macintosh radio mark: the built-in 16-pixel image for the state (on or off, pressed or not),
// centred on the 12-pixel box; a disabled one at half opacity. False when the image cannot be had.
bool DrawMacRadioMark(ZVContext *p_context, const ZVRectangle &p_box, bool p_hilited, bool p_pressed,
                      bool p_disabled)
{
    ZVButtonRadioImage t_which = p_hilited ? (p_pressed ? kZVButtonRadioImageOnPressed : kZVButtonRadioImageOn)
                                           : (p_pressed ? kZVButtonRadioImageOffPressed : kZVButtonRadioImageOff);
    ZVImage *t_image = ZVButtonGetRadioImage(t_which);
    ZVImageBitmap *t_bitmap = nullptr;
    if (t_image == nullptr || !t_image->CopyBitmap(t_bitmap) || t_bitmap == nullptr || t_bitmap->width == 0 ||
        t_bitmap->height == 0)
    {
        ZVImageBitmapDestroy(t_bitmap);
        return false;
    }
    ZVGRaster t_raster = {kZVGRasterFormatUnpremultipliedARGB, t_bitmap->width, t_bitmap->height, t_bitmap->stride,
                          t_bitmap->pixels};
    ZVGImageRef t_gimage = nullptr;
    bool t_drawn = ZVGImageCreateWithRaster(t_raster, t_gimage);
    if (t_drawn)
    {
        ZVImageDescriptor t_descriptor;
        t_descriptor.image = t_gimage;
        int32_t x = p_box.x + int32_t(p_box.width) / 2 - int32_t(t_bitmap->width) / 2;
        int32_t y = p_box.y + int32_t(p_box.height) / 2 - int32_t(t_bitmap->height) / 2;
        uint8_t t_opacity = p_context->GetOpacity();
        if (p_disabled)
            p_context->SetOpacity(uint8_t(t_opacity / 2));
        p_context->DrawImage(t_descriptor, 0, 0, uint16_t(t_bitmap->width), uint16_t(t_bitmap->height), int16_t(x),
                             int16_t(y));
        p_context->SetOpacity(t_opacity);
        ZVGImageRelease(t_gimage);
    }
    ZVImageBitmapDestroy(t_bitmap);
    return t_drawn;
}

void DrawRadioMark(ZVButton *p_button, ZVContext *p_context, const ZVRectangle &p_box, bool p_hilited,
                   bool p_disabled)
{
    ZVObjectSetForeground(p_button, p_context, kZVObjectColorBack, false);
    p_context->FillArc(p_box, 0, 360, false);
    ZVObjectSetForeground(p_button, p_context, p_disabled ? kZVObjectColorShadow : kZVObjectColorBorder, false);
    p_context->DrawArc(p_box, 0, 360, false);
    if (!p_hilited)
        return;
    ZVObjectSetForeground(p_button, p_context, p_disabled ? kZVObjectColorShadow : kZVObjectColorFore, false);
    p_context->FillArc(Inset(p_box, 3), 0, 360, false);
}

void DrawTabs(ZVButton *p_button, ZVContext *p_context, const ZVRectangle &p_rect, bool p_disabled)
{
    const ZVButtonLines &t_tabs = p_button->GetTabLines();
    ZVFont *t_font = ZVObjectGetFont(p_button);
    int32_t t_tab_height = t_font != nullptr ? int32_t(ZVObjectMeasureText(p_button, nullptr).height) + 8 : 22;
    if (t_font != nullptr)
        t_tab_height = std::max<int32_t>(t_tab_height, 22);
    ZVRectangle t_body = {p_rect.x, int16_t(p_rect.y + t_tab_height - 1), p_rect.width,
                          uint16_t(std::max(0, int32_t(p_rect.height) - t_tab_height + 1))};
    ZVObjectSetForeground(p_button, p_context, kZVObjectColorBack, false);
    p_context->FillRect(t_body, false);
    ZVObjectDraw3DBorder(p_button, p_context, t_body, 0, 1);
    int32_t x = p_rect.x + 2;
    for (uint32_t i = 0; i < t_tabs.Count(); i++)
    {
        ZVRectangle t_tab = {int16_t(x), p_rect.y, uint16_t(std::max(0, ZVButtonTabAdvance(p_button, t_tabs[i]))),
                             uint16_t(t_tab_height)};
        bool t_current = i + 1 == p_button->GetMenuHistory();
        ZVObjectSetForeground(p_button, p_context, t_current ? kZVObjectColorBack : kZVObjectColorShadow, false);
        p_context->FillRect(t_tab, false);
        ZVObjectDraw3DBorder(p_button, p_context, t_tab, 0, 1);
        ZVControlDrawLabel(p_button, p_context, t_tab, t_tabs[i], 1, p_disabled, kZVObjectColorFore, &t_tab);
        x += t_tab.width;
    }
    if (t_font != nullptr)
        ZVFontRelease(t_font);
}

// The tabs as the native look's theme draws them, in the places the engine's own tabs take: the pane
// below the strip, then each tab (the chosen one hilited) with its label over it. False, with nothing
// drawn, when the theme does not draw the pane.
bool DrawThemedTabs(ZVButton *p_button, ZVContext *p_context, const ZVRectangle &p_rect, bool p_disabled)
{
    const ZVButtonLines &t_tabs = p_button->GetTabLines();
    ZVFont *t_font = ZVObjectGetFont(p_button);
    int32_t t_tab_height = t_font != nullptr ? int32_t(ZVObjectMeasureText(p_button, nullptr).height) + 8 : 22;
    if (t_font != nullptr)
    {
        t_tab_height = std::max<int32_t>(t_tab_height, 22);
        ZVFontRelease(t_font);
    }
    ZVRectangle t_body = {p_rect.x, int16_t(p_rect.y + t_tab_height - 1), p_rect.width,
                          uint16_t(std::max(0, int32_t(p_rect.height) - t_tab_height + 1))};
    uint32_t t_state = ZVControlThemeState(p_button);
    ZVThemeWidget t_pane;
    t_pane.type = kZVThemeWidgetTabPane;
    t_pane.state = t_state;
    if (!ZVControlDrawThemed(p_context, t_pane, t_body))
        return false;
    int32_t x = p_rect.x + 2;
    for (uint32_t i = 0; i < t_tabs.Count(); i++)
    {
        ZVRectangle t_tab = {int16_t(x), p_rect.y, uint16_t(std::max(0, ZVButtonTabAdvance(p_button, t_tabs[i]))),
                             uint16_t(t_tab_height)};
        ZVThemeWidget t_button;
        t_button.type = kZVThemeWidgetTabButton;
        t_button.state = t_state | (i + 1 == p_button->GetMenuHistory() ? kZVThemeStateHilited : 0);
        ZVControlDrawThemed(p_context, t_button, t_tab);
        ZVControlDrawLabel(p_button, p_context, t_tab, t_tabs[i], 1, p_disabled, kZVObjectColorFore, &t_tab);
        x += t_tab.width;
    }
    return true;
}

// The space a tab takes along the strip: its text (without a leading "(") and the look's padding.
int32_t TabAdvance(ZVButton *p_button, ZVStringRef p_line)
{
    return ZVButtonTabAdvance(p_button, p_line);
}

// The tabs under the Motif, Windows 95 and Macintosh looks: a strip of tabs a line of text (plus 4) high
// from 2 pixels in, the chosen one raised and joined to the pane below, the others set 2 pixels lower;
// labels centred in them (a tab whose line starts with "(" is disabled and drawn without it); the pane's
// border in the top, bottom and shadow colours.
void DrawLookTabs(ZVButton *p_button, ZVContext *p_context, const ZVRectangle &p_rect, bool p_disabled)
{
    const ZVButtonLines &t_tabs = p_button->GetTabLines();
    ZVFont *t_font = ZVObjectGetFont(p_button);
    int32_t t_tab_height = 4;
    if (t_font != nullptr)
        t_tab_height += int32_t(std::ceil(ZVFontGetAscent(t_font) + ZVFontGetDescent(t_font)));
    int32_t t_pane_top = p_rect.y + t_tab_height;
    ZVRectangle t_pane = {p_rect.x, int16_t(t_pane_top), p_rect.width,
                          uint16_t(std::max(0, int32_t(p_rect.height) - t_tab_height))};
    if (p_button->GetFlag(kZVObjectFlagOpaque))
    {
        ZVObjectSetForeground(p_button, p_context, kZVObjectColorBack, false);
        p_context->FillRect(t_pane, false);
    }
    int16_t l = t_pane.x, t = t_pane.y;
    int16_t r = int16_t(t_pane.x + t_pane.width - 1), b = int16_t(t_pane.y + t_pane.height - 1);
    ZVObjectSetForeground(p_button, p_context, kZVObjectColorTop, false);
    p_context->DrawLine(l, t, r, t);
    p_context->DrawLine(l, t, l, b);
    ZVObjectSetForeground(p_button, p_context, kZVObjectColorShadow, false);
    p_context->DrawLine(l, b, r, b);
    p_context->DrawLine(r, t, r, b);
    ZVObjectSetForeground(p_button, p_context, kZVObjectColorBottom, false);
    p_context->DrawLine(int16_t(l + 1), int16_t(b - 1), int16_t(r - 1), int16_t(b - 1));
    p_context->DrawLine(int16_t(r - 1), int16_t(t + 1), int16_t(r - 1), int16_t(b - 1));

    // Under the Macintosh look the tab under a press that lasts is drawn pressed (it is chosen on release).
    uint32_t t_pressed = 0;
    if (Look() == kLookMacintosh && p_button->GetState(kZVControlStatePressed))
        t_pressed = p_button->FindTab(p_button->GetLastMouse().x, p_button->GetLastMouse().y);
    int32_t x = p_rect.x + 2;
    for (uint32_t i = 0; i < t_tabs.Count(); i++)
    {
        ZVStringRef t_line = t_tabs[i];
        bool t_tab_disabled = p_disabled;
        ZVAutoRelease<ZVStringRef> t_shown;
        if (ZVStringGetLength(t_line) > 0 && ZVStringGetCharAtIndex(t_line, 0) == '(')
        {
            t_tab_disabled = true;
            if (ZVStringCopySubstring(t_line, ZVRangeMake(1, ZVStringGetLength(t_line) - 1), t_shown.Out()))
                t_line = t_shown.Get();
        }
        int32_t t_advance = TabAdvance(p_button, t_tabs[i]);
        bool t_chosen = i + 1 == p_button->GetMenuHistory();
        // The chosen tab stands 2 pixels taller and covers the pane's top edge under it.
        int32_t t_top = p_rect.y + (t_chosen ? 0 : 2);
        int32_t t_bottom = t_pane_top + (t_chosen ? 1 : 0);
        ZVRectangle t_tab = {int16_t(x), int16_t(t_top), uint16_t(std::max(0, t_advance)),
                             uint16_t(std::max(0, t_bottom - t_top))};
        // A pressed tab is dark grey and sunk: shaded on its left and top, lit on its right.
        bool t_down = i + 1 == t_pressed && !t_tab_disabled;
        if (t_down)
            p_context->SetForeground(kDarkGrey);
        else
            ZVObjectSetForeground(p_button, p_context, kZVObjectColorBack, false);
        p_context->FillRect(t_tab, false);
        int16_t tl = t_tab.x, tt = t_tab.y, tr = int16_t(t_tab.x + t_tab.width - 1), tb = int16_t(t_bottom - 1);
        ZVObjectSetForeground(p_button, p_context, t_down ? kZVObjectColorShadow : kZVObjectColorTop, false);
        p_context->DrawLine(tl, tb, tl, tt);
        p_context->DrawLine(tl, tt, tr, tt);
        ZVObjectSetForeground(p_button, p_context, t_down ? kZVObjectColorTop : kZVObjectColorShadow, false);
        p_context->DrawLine(tr, tt, tr, tb);
        ZVObjectSetForeground(p_button, p_context, t_down ? kZVObjectColorTop : kZVObjectColorBottom, false);
        p_context->DrawLine(int16_t(tr - 1), int16_t(tt + 1), int16_t(tr - 1), tb);
        ZVControlDrawLabel(p_button, p_context, t_tab, t_line, 1, t_tab_disabled, kZVObjectColorFore, &t_tab);
        x += t_advance;
    }
    if (t_font != nullptr)
        ZVFontRelease(t_font);
}

// The frame of an option menu or a combo box for the look, answering the area left for the label or
// entry text.
ZVRectangle DrawMenuFrame(ZVButton *p_button, ZVContext *p_context, const ZVRectangle &p_rect, bool p_combo,
                          bool p_pressed, bool p_disabled)
{
    int32_t t_border = int32_t(p_button->GetBorderWidth());
    uint32_t t_look = Look();
    ZVRectangle t_label = p_rect;
    auto Narrow = [&](int32_t p_left, int32_t p_right) {
        t_label.x = int16_t(t_label.x + p_left);
        t_label.width = uint16_t(std::max(0, int32_t(t_label.width) - p_left - p_right));
    };
    if (t_look == kZVLookAndFeelWindows95 || (p_combo && t_look != kZVLookAndFeelMotif && t_look != kLookMacintosh))
    {
        // A white field in a lowered border with an arrow box at its right as tall as the inside; a combo
        // box's entry field is the field, so the frame takes its colour round it.
        ZVField *t_entry = p_combo ? p_button->GetComboEntry() : nullptr;
        if (HasOwnBackColor(p_button))
            ZVObjectSetForeground(p_button, p_context, kZVObjectColorBack, false);
        else if (t_entry != nullptr)
            ZVObjectSetForeground(t_entry, p_context, kZVObjectColorBack, false);
        else
            p_context->SetForeground(p_disabled ? kScreenGrey : kWhite);
        p_context->FillRect(p_rect, false);
        ZVObjectDraw3DBorder(p_button, p_context, p_rect, 2, uint32_t(t_border));
        int32_t t_side = std::max(0, int32_t(p_rect.height) - 2 * t_border);
        ZVControlDrawArrowBox(p_button, p_context,
                              {int16_t(Right(p_rect) - t_border - t_side), int16_t(p_rect.y + t_border),
                               uint16_t(t_side), uint16_t(t_side)},
                              1, p_pressed, p_disabled);
        if (p_combo)
            Narrow(t_border + 2, t_border + t_side);
        else
            Narrow(4, int32_t(p_rect.height));
        return t_label;
    }
    if (t_look == kLookMacintosh)
    {
        // A bordered label box and, at its right, a box as wide as the button is high holding the arrow.
        int32_t t_side = std::min<int32_t>(p_rect.height, p_rect.width);
        ZVRectangle t_box = {p_rect.x, p_rect.y, uint16_t(std::max(0, int32_t(p_rect.width) - t_side)), p_rect.height};
        if (p_combo && p_button->GetComboEntry() != nullptr)
            ZVObjectSetForeground(p_button->GetComboEntry(), p_context, kZVObjectColorBack, false);
        else if (p_combo)
            p_context->SetForeground(kWhite);
        else
            ZVObjectSetForeground(p_button, p_context, kZVObjectColorBack, p_pressed);
        p_context->FillRect(t_box, false);
        ZVObjectSetForeground(p_button, p_context, kZVObjectColorBorder, false);
        ZVObjectDrawBorder(p_button, p_context, t_box, 1);
        ZVControlDrawArrowBox(p_button, p_context, {int16_t(Right(p_rect) - t_side), p_rect.y, uint16_t(t_side),
                                                    uint16_t(t_side)},
                              1, p_pressed, p_disabled);
        Narrow(0, t_side);
        return t_label;
    }
    // Motif: the button's body, raised.
    ZVObjectSetForeground(p_button, p_context, kZVObjectColorBack, false);
    p_context->FillRect(p_rect, false);
    ZVObjectDraw3DBorder(p_button, p_context, p_rect, 0, uint32_t(t_border));
    if (p_combo)
    {
        // The entry text beside an arrow as tall as the inside.
        int32_t t_side = std::max(0, int32_t(p_rect.height) - 2 * t_border);
        ZVControlDrawArrowBox(p_button, p_context,
                              {int16_t(Right(p_rect) - t_border - t_side), int16_t(p_rect.y + t_border),
                               uint16_t(t_side), uint16_t(t_side)},
                              1, p_pressed, p_disabled);
        Narrow(t_border, t_border + t_side);
        return t_label;
    }
    // The option bar: a raised 12 by 8 box at the right, centred on the height.
    ZVRectangle t_bar = {int16_t(Right(p_rect) - t_border - 6 - 12),
                         int16_t(p_rect.y + (int32_t(p_rect.height) - 8) / 2), 12, 8};
    ZVObjectDraw3DBorder(p_button, p_context, t_bar, p_pressed ? 2 : 0, 2);
    Narrow(0, t_border + 25);
    return t_label;
}

// The Macintosh standard button's face: a rounded box, and for an enabled button a bevel inside it; at
// rest shaded along the bottom and right (the bottom colour, then the dark grey inside it) and lit along
// the top and left; pressed, shaded along the top and left (the dark grey, then the bottom colour).
constexpr uint16_t kMacFaceCorner = 8;

void DrawMacFace(ZVButton *p_button, ZVContext *p_context, const ZVRectangle &p_body, uint32_t p_fill,
                 bool p_hilited, bool p_disabled)
{
    ZVObjectSetForeground(p_button, p_context, p_fill, false);
    p_context->FillRoundRect(p_body, kMacFaceCorner, false);
    ZVObjectSetForeground(p_button, p_context, kZVObjectColorBorder, false);
    p_context->DrawRoundRect(p_body, kMacFaceCorner, true);
    if (p_disabled || p_body.width < 10 || p_body.height < 10)
        return;
    auto P = [](int32_t x, int32_t y) { return ZVPoint{int16_t(x), int16_t(y)}; };
    // The edges of the box inset by d, cut at the corners.
    auto Shade = [&](int32_t d, ZVPoint r_points[4]) {
        int32_t l = p_body.x + d, t = p_body.y + d;
        int32_t r = p_body.x + int32_t(p_body.width) - 1 - d, b = p_body.y + int32_t(p_body.height) - 1 - d;
        r_points[0] = P(l + 3, b), r_points[1] = P(r - 3, b), r_points[2] = P(r, b - 3), r_points[3] = P(r, t + 3);
    };
    auto Light = [&](int32_t d, ZVPoint r_points[4]) {
        int32_t l = p_body.x + d, t = p_body.y + d;
        int32_t r = p_body.x + int32_t(p_body.width) - 1 - d, b = p_body.y + int32_t(p_body.height) - 1 - d;
        r_points[0] = P(l, b - 3), r_points[1] = P(l, t + 3), r_points[2] = P(l + 3, t), r_points[3] = P(r - 3, t);
    };
    ZVPoint t_points[4];
    if (p_hilited)
    {
        Light(1, t_points);
        p_context->SetForeground(kDarkGrey);
        p_context->DrawLines(t_points, 4, false);
        Light(2, t_points);
        ZVObjectSetForeground(p_button, p_context, kZVObjectColorBottom, false);
        p_context->DrawLines(t_points, 4, false);
        return;
    }
    Shade(1, t_points);
    ZVObjectSetForeground(p_button, p_context, kZVObjectColorBottom, false);
    p_context->DrawLines(t_points, 4, false);
    Light(1, t_points);
    ZVObjectSetForeground(p_button, p_context, kZVObjectColorTop, false);
    p_context->DrawLines(t_points, 4, false);
    Shade(2, t_points);
    p_context->SetForeground(kDarkGrey);
    p_context->DrawLines(t_points, 4, false);
}

// The submenu arrow at a cascade item's right. Motif: a triangle pointing right, half the height tall and
// a quarter of the height in from the edge, shaded below and lit on its other edges once per border-width
// step, filled with the hilite colour while armed or focused. Other looks: a filled triangle 4 wide and 8
// high whose tip lies 9 pixels in from the right edge.
void DrawCascadeArrow(ZVButton *p_button, ZVContext *p_context, const ZVRectangle &p_rect, bool p_armed)
{
    int32_t t_right = p_rect.x + int32_t(p_rect.width), t_middle = p_rect.y + int32_t(p_rect.height) / 2;
    auto P = [](int32_t x, int32_t y) { return ZVPoint{int16_t(x), int16_t(y)}; };
    if (Look() != kZVLookAndFeelMotif)
    {
        const ZVPoint t_arrow[3] = {P(t_right - 13, t_middle - 4), P(t_right - 9, t_middle),
                                    P(t_right - 13, t_middle + 4)};
        ZVObjectSetForeground(p_button, p_context, kZVObjectColorFore, false);
        p_context->FillPolygon(t_arrow, 3);
        return;
    }
    int32_t t_half = int32_t(p_rect.height) / 4, t_tip = t_right - int32_t(p_rect.height) / 4;
    int32_t t_base = t_tip - 2 * t_half;
    if (p_armed)
    {
        const ZVPoint t_arrow[3] = {P(t_base, t_middle - t_half), P(t_tip, t_middle), P(t_base, t_middle + t_half)};
        ZVObjectSetForeground(p_button, p_context, kZVObjectColorHilite, false);
        p_context->FillPolygon(t_arrow, 3);
    }
    uint32_t t_steps = std::max<uint32_t>(1, p_button->GetBorderWidth());
    for (uint32_t i = 0; i < t_steps && int32_t(2 * i) < t_half; i++)
    {
        int32_t b = t_base + int32_t(i), t = t_middle - t_half + int32_t(i), e = t_tip - int32_t(i);
        int32_t d = t_middle + t_half - int32_t(i);
        const ZVPoint t_lower[2] = {P(b, d), P(e, t_middle)};
        const ZVPoint t_upper[3] = {P(e, t_middle), P(b, t), P(b, d)};
        ZVObjectSetForeground(p_button, p_context, kZVObjectColorBottom, false);
        p_context->DrawLines(t_lower, 2, false);
        ZVObjectSetForeground(p_button, p_context, kZVObjectColorTop, false);
        p_context->DrawLines(t_upper, 3, false);
    }
}

// The icon the button's state shows (its hilite among the rest), placed by its iconGravity, else (with
// showIcon) centred in the area; answers the height of a centred icon, 0 when none was centred.
int32_t DrawIcon(ZVButton *p_button, ZVContext *p_context, const ZVRectangle &p_area, bool)
{
    uint32_t t_id = p_button->GetShownIcon();
    if (p_button->DrawIconWithGravity(p_context, t_id) || !p_button->GetFlag(kZVButtonFlagShowIcon))
        return 0;
    ZVImage *t_image = ZVImageCast(ZVStackResolveImageById(p_button, t_id));
    ZVImageBitmap *t_bitmap = nullptr;
    if (t_image == nullptr || !t_image->CopyBitmap(t_bitmap) || t_bitmap == nullptr || t_bitmap->width == 0 ||
        t_bitmap->height == 0)
    {
        ZVImageBitmapDestroy(t_bitmap);
        return 0;
    }
    ZVButtonNoteIconDrawn(p_button, t_image);
    ZVGRaster t_raster = {kZVGRasterFormatUnpremultipliedARGB, t_bitmap->width, t_bitmap->height, t_bitmap->stride,
                          t_bitmap->pixels};
    ZVGImageRef t_gimage = nullptr;
    int32_t t_height = 0;
    if (ZVGImageCreateWithRaster(t_raster, t_gimage))
    {
        ZVImageDescriptor t_descriptor;
        t_descriptor.image = t_gimage;
        int32_t x = p_area.x + (int32_t(p_area.width) - int32_t(t_bitmap->width)) / 2;
        int32_t y = p_area.y + (int32_t(p_area.height) - int32_t(t_bitmap->height)) / 2;
        p_context->Save();
        p_context->ClipToRect(p_area);
        p_context->DrawImage(t_descriptor, 0, 0, uint16_t(t_bitmap->width), uint16_t(t_bitmap->height), int16_t(x),
                             int16_t(y));
        p_context->Restore();
        ZVGImageRelease(t_gimage);
        t_height = int32_t(t_bitmap->height);
    }
    ZVImageBitmapDestroy(t_bitmap);
    return t_height;
}

// The icon centred in the area and the label below it, at the bottom (the label alone fills the area when
// no icon is drawn); Motif fades both for a disabled button.
// The label's area as drawn (below the icon when there is one).
ZVRectangle DrawIconAndLabel(ZVButton *p_button, ZVContext *p_context, ZVRectangle p_area, ZVStringRef p_label,
                             uint32_t p_align, bool p_disabled, bool p_hilited, uint32_t p_color)
{
    bool t_faded = p_disabled && Look() == kZVLookAndFeelMotif;
    if (t_faded)
        ZVControlBeginFaded(p_context);
    int32_t t_icon_height = DrawIcon(p_button, p_context, p_area, p_hilited);
    if (t_faded)
        ZVControlEndFaded(p_context);
    if (t_icon_height > 0 && p_label != nullptr)
    {
        ZVRectangle t_measure = ZVObjectMeasureText(p_button, p_label);
        int32_t t_text_height = std::min<int32_t>(t_measure.height, p_area.height);
        p_area = {p_area.x, int16_t(p_area.y + p_area.height - t_text_height), p_area.width,
                  uint16_t(t_text_height)};
    }
    ZVControlDrawLabel(p_button, p_context, p_area, p_label, p_align, p_disabled, p_color);
    return p_area;
}

// Whether the button is drawn as an item of a menu list: an option menu or combo box outside Motif, or an
// armed autoArm button without a border.
bool IsDrawnAsMenuListItem(const ZVButton *p_button)
{
    uint32_t t_mode = p_button->GetMenuMode();
    if (p_button->GetStoredStyle() == kZVButtonStyleMenu &&
        (t_mode == kZVButtonMenuModeOption || t_mode == kZVButtonMenuModeComboBox) && Look() != kZVLookAndFeelMotif)
        return true;
    return p_button->GetState(kZVButtonStateArmed) && p_button->GetFlag(kZVButtonFlagAutoArm) &&
           !p_button->GetFlag(kZVObjectFlagShowBorder);
}

} // namespace

void ZVButton::Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool p_sprite)
{
    ZVControlDrawBegin(this, p_context, p_isolated);
    ZVRectangle t_rect = GetRect();
    bool t_hilited = GetState(kZVButtonStateHilited);
    bool t_disabled = GetFlag(kZVObjectFlagDisabled);
    bool t_opaque = GetFlag(kZVObjectFlagOpaque);
    bool t_border = GetFlag(kZVObjectFlagShowBorder);
    ZVStringRef t_label = GetFlag(kZVButtonFlagShowName) ? GetDisplayedLabel() : nullptr;
    uint32_t t_align = LabelAlign(this);
    uint32_t t_style = GetStoredStyle();
    // What the Windows 95 focus rectangle surrounds: the content less 3, or a check box's one-line label.
    ZVRectangle t_focus = Inset(t_rect, 3);
    // The body's fill: the hilite form of the back colour while hilited with hiliteFill, armed with armFill,
    // or (outside Motif) armed without a border; else the back colour. Check boxes and radio buttons
    // without icons, and Windows 95 under a pressed bevel, keep the plain back colour. A button drawn as
    // an item of a menu list (an option menu or combo box outside Motif, an armed autoArm button without
    // a border) shows the focus by its fill while no menu of it is open.
    bool t_armed = GetState(kZVButtonStateArmed);
    bool t_hilite_fill = (t_hilited && GetFlag(kZVButtonFlagHiliteFill)) ||
                         (t_armed && GetFlag(kZVButtonFlagArmFill)) ||
                         (t_armed && !t_border && Look() != kZVLookAndFeelMotif);
    bool t_list_focus = IsDrawnAsMenuListItem(this) && GetState(kZVControlStateFocused) &&
                        !GetState(kZVButtonStateMenuOpen);
    bool t_plain = ((t_style == kZVButtonStyleCheckbox || t_style == kZVButtonStyleRadio) &&
                    !GetFlag(kZVButtonFlagShowIcon)) ||
                   (Look() == kZVLookAndFeelWindows95 && t_hilited && GetFlag(kZVObjectFlagThreeD) &&
                    t_style != kZVButtonStyleMenu);
    t_hilite_fill = t_plain ? t_list_focus : t_hilite_fill || t_list_focus;
    uint32_t t_fill = t_hilite_fill ? kZVObjectColorHilite : kZVObjectColorBack;
    // Under the native look the theme draws a generated menu's items (a separator is its line, an item its
    // face, highlighted while armed) and a menu's title in the menubar group as an item of the menu bar;
    // the labels over them take the theme's colour.
    bool t_title = g_engine.look_and_feel == kZVLookAndFeelNative && GetMenuItemKind() == 0 &&
                   t_style == kZVButtonStyleMenu && !IsTabbed() && GetMenuMode() == kZVButtonMenuModePulldown &&
                   ZVControlIsMenubarGroup(GetOwner());
    ZVThemeWidget t_menu_part;
    t_menu_part.type = GetMenuItemKind() == kMenuItemKindSeparator ? kZVThemeWidgetMenuSeparator
                       : t_title                                    ? kZVThemeWidgetMenuBarItem
                                                                    : kZVThemeWidgetMenuItem;
    t_menu_part.state = (t_disabled ? kZVThemeStateDisabled : 0) |
                        (t_armed || GetState(kZVButtonStateMenuOpen) ? kZVThemeStateMouseOver : 0);
    bool t_menu_themed = (GetMenuItemKind() != 0 || t_title) && ZVControlDrawThemed(p_context, t_menu_part, t_rect);
    if (t_menu_themed && t_menu_part.type == kZVThemeWidgetMenuSeparator)
    {
        ZVControlDrawEnd(this, p_context, p_isolated);
        return;
    }
    std::optional<ZVThemedLabelColor> t_menu_label;
    if (t_menu_themed)
        t_menu_label.emplace(t_menu_part);
    // Motif draws the focus border first, under the button, unless the button shows neither a border
    // nor anything but its arming, or is a row of tabs.
    if (Look() == kZVLookAndFeelMotif && !IsTabbed() &&
        (t_border || !GetFlag(kZVButtonFlagAutoArm)))
        ZVControlDrawFocusBorder(this, p_context, t_rect);

    switch (t_style)
    {
    case kZVButtonStyleCheckbox:
    case kZVButtonStyleRadio:
    {
        if (t_opaque && !t_menu_themed)
        {
            ZVObjectSetForeground(this, p_context, t_fill, false);
            p_context->FillRect(t_rect, false);
        }
        ZVRectangle t_box = {int16_t(t_rect.x + 2), int16_t(t_rect.y + (int32_t(t_rect.height) - kMarkSize) / 2),
                             uint16_t(kMarkSize), uint16_t(kMarkSize)};
        bool t_auto_arm = GetFlag(kZVButtonFlagAutoArm);
        bool t_pressed = GetState(kZVButtonStateArmed);
        bool t_motif = Look() == kZVLookAndFeelMotif;
        bool t_windows = Look() == kZVLookAndFeelWindows95 || (Look() == kLookMacintosh && t_auto_arm) ||
                         (t_motif && t_auto_arm);
        if (t_windows || Look() == kLookMacintosh || t_motif)
        {
            // These looks place a 13-pixel check box (the radio mark 12 across) by the left margin.
            t_box = {int16_t(t_rect.x + GetLeftMargin() - 2), int16_t(t_rect.y + (int32_t(t_rect.height) - 13) / 2 + 1),
                     13, 13};
            if (t_style == kZVButtonStyleRadio)
                t_box = {int16_t(t_rect.x + GetLeftMargin() - 1), int16_t(t_rect.y + int32_t(t_rect.height) / 2 - 6),
                         12, 12};
        }
        // The native look's theme draws the mark when it can, a little larger than the engine's own.
        ZVThemeWidget t_mark;
        t_mark.type = t_style == kZVButtonStyleCheckbox ? kZVThemeWidgetCheckBox : kZVThemeWidgetRadioButton;
        t_mark.state = ZVControlThemeState(this) | (t_hilited ? kZVThemeStateHilited : 0) |
                       (t_pressed ? kZVThemeStatePressed : 0);
        ZVRectangle t_themed_box = {int16_t(t_box.x - 1), int16_t(t_box.y - 1), 14, 14};
        if (!t_windows && !t_motif && Look() != kLookMacintosh &&
            ZVControlDrawThemed(p_context, t_mark, t_themed_box))
        {
        }
        else if (t_style == kZVButtonStyleCheckbox)
        {
            if (t_windows)
                DrawWindowsCheckMark(this, p_context, t_box, t_hilited, t_disabled, t_pressed,
                                     t_pressed && IsDrawnAsMenuListItem(this));
            else if (Look() == kLookMacintosh)
                DrawMacCheckMark(this, p_context, t_box, t_hilited, t_disabled, t_pressed);
            else if (t_motif)
                DrawMotifCheckMark(this, p_context, t_box, t_hilited, GetState(kZVControlStatePressed));
            else
                DrawCheckMark(this, p_context, t_box, t_hilited, t_disabled);
        }
        else if (t_windows || Look() == kLookMacintosh)
        {
            // The Macintosh look has its own images (an autoArm item draws as Windows 95 does).
            if (t_windows ||
                !DrawMacRadioMark(p_context, t_box, t_hilited, GetState(kZVControlStatePressed), t_disabled))
                DrawWindowsRadioMark(this, p_context, t_box, t_hilited, t_disabled);
        }
        else if (t_motif)
            DrawMotifRadioMark(this, p_context, t_box.x, t_box.y, t_hilited);
        else
            DrawRadioMark(this, p_context, t_box, t_hilited, t_disabled);
        // Motif sets the label a mark and a margin past the left margin.
        int32_t t_text_left = t_motif ? t_rect.x + 2 * GetLeftMargin() + GetBorderWidth() - 2 + 13
                                      : t_box.x + kMarkSize + 4;
        ZVRectangle t_text = {int16_t(t_text_left), t_rect.y, uint16_t(std::max(0, Right(t_rect) - t_text_left)),
                              t_rect.height};
        ZVControlDrawLabel(this, p_context, t_text, t_label, t_align == 1 ? 0 : t_align, t_disabled);
        DrawMnemonic(p_context, t_text, t_label, t_align == 1 ? 0 : t_align);
        // A one-line label is what the Windows 95 focus rectangle surrounds, a pixel wider on each side.
        uint32_t t_return;
        if (t_label != nullptr && !ZVStringIsEmpty(t_label) &&
            !ZVStringFirstIndexOfChar(t_label, '\n', 0, kZVStringOptionExact, t_return))
        {
            ZVRectangle t_measure = ZVObjectMeasureText(this, t_label);
            int32_t x = t_align == 2 ? t_text.x + int32_t(t_text.width) - int32_t(t_measure.width) : t_text.x;
            int32_t y = t_text.y + (int32_t(t_text.height) - int32_t(t_measure.height)) / 2;
            t_focus = {int16_t(x - 1), int16_t(y), uint16_t(t_measure.width + 2), t_measure.height};
        }
        if (t_border && !t_menu_themed)
            ZVControlDrawFrame(this, p_context, t_rect, false);
        break;
    }
    case kZVButtonStyleRoundRect:
        if (t_opaque)
        {
            ZVObjectSetForeground(this, p_context, t_fill, false);
            p_context->FillRoundRect(t_rect, kRoundCorner, false);
        }
        // The outline is in the fore colour, a pixel narrower than the border width, inside the edge.
        if (t_border && GetBorderWidth() != 0)
        {
            ZVObjectSetForeground(this, p_context, kZVObjectColorFore, false);
            uint16_t t_width, t_line_style, t_cap, t_join;
            p_context->GetLineAttributes(t_width, t_line_style, t_cap, t_join);
            p_context->SetLineAttributes(uint16_t(GetBorderWidth() - 1), t_line_style, t_cap, t_join);
            p_context->DrawRoundRect(t_rect, kRoundCorner, true);
            p_context->SetLineAttributes(t_width, t_line_style, t_cap, t_join);
        }
        DrawIconAndLabel(this, p_context, Inset(t_rect, 4), t_label, t_align, t_disabled, t_hilited,
                         LabelColorOver(this, t_opaque || t_hilite_fill ? t_fill : kZVObjectColorBack));
        break;
    case kZVButtonStyleOval:
        if (t_opaque)
        {
            ZVObjectSetForeground(this, p_context, t_fill, false);
            p_context->FillArc(t_rect, 0, 360, false);
        }
        if (t_border)
        {
            ZVObjectSetForeground(this, p_context, kZVObjectColorBorder, false);
            p_context->DrawArc(t_rect, 0, 360, false);
        }
        DrawIconAndLabel(this, p_context, Inset(t_rect, 4), t_label, t_align, t_disabled, t_hilited,
                         LabelColorOver(this, t_opaque || t_hilite_fill ? t_fill : kZVObjectColorBack));
        break;
    case kZVButtonStyleMenu:
        if (IsTabbed())
        {
            if (Look() == kZVLookAndFeelMotif || Look() == kZVLookAndFeelWindows95 || Look() == kLookMacintosh)
                DrawLookTabs(this, p_context, t_rect, t_disabled);
            else if (!DrawThemedTabs(this, p_context, t_rect, t_disabled))
                DrawTabs(this, p_context, t_rect, t_disabled);
            break;
        }
        if ((GetMenuMode() == kZVButtonMenuModeOption || GetMenuMode() == kZVButtonMenuModeComboBox) &&
            (Look() == kZVLookAndFeelMotif || Look() == kZVLookAndFeelWindows95 || Look() == kLookMacintosh))
        {
            bool t_combo = GetMenuMode() == kZVButtonMenuModeComboBox;
            bool t_pressed = GetState(kZVControlStatePressed) || GetState(kZVButtonStateMenuOpen);
            ZVRectangle t_area = DrawMenuFrame(this, p_context, t_rect, t_combo, t_pressed, t_disabled);
            // A combo box's text is its entry's: the field draws it over the frame.
            if (t_combo && m_entry != nullptr)
            {
                m_entry->Draw(p_context, p_dirty, false, p_sprite);
                break;
            }
            if (t_list_focus)
            {
                // The shown item highlighted inside the frame's edges (the Macintosh label box has its own
                // edge at the left and right too).
                int32_t t_edge = Look() == kLookMacintosh ? 1 : int32_t(GetBorderWidth());
                int32_t t_side = Look() == kLookMacintosh ? t_edge + 1 : 0;
                ZVRectangle t_mark = {int16_t(t_area.x + t_side), int16_t(t_area.y + t_edge + 1),
                                      uint16_t(std::max(0, int32_t(t_area.width) - 2 * t_side)),
                                      uint16_t(std::max(0, int32_t(t_area.height) - 2 * (t_edge + 1)))};
                ZVObjectSetForeground(this, p_context, kZVObjectColorHilite, false);
                p_context->FillRect(t_mark, false);
            }
            ZVStringRef t_item = MenuItem(this);
            // The text is set in from the frame by the margin; option menus outside Windows 95 2 more.
            int32_t t_in = int32_t(GetLeftMargin()) - 2 + (!t_combo && Look() != kZVLookAndFeelWindows95 ? 2 : 0);
            t_area.x = int16_t(t_area.x + std::max(0, t_in));
            t_area.width = uint16_t(std::max(0, int32_t(t_area.width) - std::max(0, t_in)));
            // On the highlight the item is drawn in the menus' hilited-text colour.
            ZVControlDrawLabel(this, p_context, t_area, t_item != nullptr ? t_item : t_label, t_combo ? 0 : t_align,
                               t_disabled, t_list_focus ? kHilitedTextColor : kZVObjectColorFore);
            if (t_item != nullptr)
                ZVValueRelease(t_item);
            break;
        }
        if (GetMenuMode() == kZVButtonMenuModePulldown || GetMenuMode() == kZVButtonMenuModeCascade)
        {
            bool t_cascade = GetMenuMode() == kZVButtonMenuModeCascade;
            if ((t_opaque || t_hilite_fill) && !t_menu_themed)
            {
                ZVObjectSetForeground(this, p_context, t_fill, false);
                p_context->FillRect(t_rect, false);
            }
            // A cascade item keeps its right end for the submenu arrow.
            ZVRectangle t_text = Inset(t_rect, 4);
            if (t_cascade)
                t_text.width = uint16_t(std::max(0, int32_t(t_text.width) - int32_t(t_rect.height)));
            ZVControlDrawLabel(this, p_context, t_text, t_label, t_align, t_disabled,
                               LabelColorOver(this, t_opaque || t_hilite_fill ? t_fill : kZVObjectColorBack));
            if (t_menu_themed)
            {
                // The theme's submenu arrow in the square at the item's right end.
                ZVThemeWidget t_arrow = t_menu_part;
                t_arrow.type = kZVThemeWidgetMenuArrow;
                if (t_cascade)
                    ZVControlDrawThemed(p_context, t_arrow,
                                        {int16_t(Right(t_rect) - t_rect.height), t_rect.y, t_rect.height, t_rect.height});
            }
            else if (t_cascade)
            {
                DrawCascadeArrow(this, p_context, t_rect, t_armed || GetState(kZVControlStateFocused));
                if (t_border)
                    ZVObjectDraw3DBorder(this, p_context, t_rect, 0, std::max<uint32_t>(1, GetBorderWidth()));
            }
            // A pulldown stands raised while Motif arms it, and always when it shows its border.
            else if (t_border || (t_armed && Look() == kZVLookAndFeelMotif))
                ZVObjectDraw3DBorder(this, p_context, t_rect, 0, std::max<uint32_t>(1, GetBorderWidth()));
            break;
        }
        else
        {
            // Option, popup and combo box: the current item in a raised box with an arrow box at its right
            // (the native look's theme draws both when it can).
            int16_t t_side = int16_t(std::max(0, int32_t(t_rect.height) - 4));
            ZVRectangle t_arrow = {int16_t(Right(t_rect) - 2 - t_side), int16_t(t_rect.y + 2), uint16_t(t_side),
                                   uint16_t(t_side)};
            ZVThemeWidget t_combo;
            t_combo.type = kZVThemeWidgetComboBox;
            t_combo.state = ZVControlThemeState(this) |
                            (t_hilited || GetState(kZVButtonStateMenuOpen) ? kZVThemeStatePressed : 0);
            if (!ZVControlDrawThemed(p_context, t_combo, t_rect))
            {
                ZVObjectSetForeground(this, p_context, kZVObjectColorBack, false);
                p_context->FillRect(t_rect, false);
                ZVObjectDraw3DBorder(this, p_context, t_rect, t_hilited ? 2 : 0, 2);
                ZVControlDrawArrowBox(this, p_context, t_arrow, 1, t_hilited, t_disabled);
            }
            if (GetMenuMode() == kZVButtonMenuModeComboBox && m_entry != nullptr)
            {
                m_entry->Draw(p_context, p_dirty, false, p_sprite);
                break;
            }
            ZVStringRef t_item = MenuItem(this);
            ZVRectangle t_text = {int16_t(t_rect.x + 6), t_rect.y,
                                  uint16_t(std::max(0, t_arrow.x - (t_rect.x + 8))), t_rect.height};
            ZVControlDrawLabel(this, p_context, t_text, t_item != nullptr ? t_item : t_label, 0, t_disabled);
            if (t_item != nullptr)
                ZVValueRelease(t_item);
        }
        break;
    default:
    {
        // Standard, rectangle, shadow, opaque and transparent.
        bool t_shadow = GetFlag(kZVObjectFlagShadow) && t_style != kZVButtonStyleStandard;
        ZVRectangle t_body = t_rect;
        if (t_shadow)
        {
            ZVObjectDrawShadow(this, p_context, t_rect, 2);
            t_body = {t_rect.x, t_rect.y, uint16_t(std::max(0, t_rect.width - 2)),
                      uint16_t(std::max(0, t_rect.height - 2))};
        }
        // The native look's theme draws a bordered, bevelled standard button's face and frame.
        ZVThemeWidget t_face;
        t_face.type = kZVThemeWidgetPushButton;
        t_face.state = ZVControlThemeState(this) | (t_hilited ? kZVThemeStatePressed | kZVThemeStateHilited : 0) |
                       (t_armed ? kZVThemeStateMouseOver : 0) |
                       (GetState(kZVButtonStateShowsDefault) ? kZVThemeStateDefault : 0);
        bool t_themed = t_menu_themed || (t_style == kZVButtonStyleStandard && t_border &&
                                          GetFlag(kZVObjectFlagThreeD) && !t_shadow &&
                                          ZVControlDrawThemed(p_context, t_face, t_body));
        // The Macintosh look draws a bordered standard button of the plain colours as a rounded face.
        uint32_t t_slot;
        bool t_mac_face = Look() == kLookMacintosh && t_style == kZVButtonStyleStandard && t_border &&
                          GetFlag(kZVObjectFlagThreeD) && t_opaque && !GetFlag(kZVButtonFlagAutoArm) &&
                          !GetFlag(kZVObjectFlagShadow) && !HasOwnBackColor(this) &&
                          !ZVObjectGetPatternSlot(this, kZVObjectColorBack, t_slot);
        if (t_themed)
        {
        }
        else if (t_mac_face)
            DrawMacFace(this, p_context, t_body, t_fill, t_hilited, t_disabled);
        else if (t_opaque || t_hilite_fill)
        {
            ZVObjectSetForeground(this, p_context, t_fill, false);
            p_context->FillRect(t_body, false);
        }
        ZVRectangle t_inner = t_body;
        // A default button carries an extra ring: outside its body under the Windows 95 (one pixel out) and
        // Macintosh (a rounded ring three out) looks, inside it otherwise.
        if (t_themed)
        {
        }
        else if (GetState(kZVButtonStateShowsDefault) && Look() == kZVLookAndFeelWindows95)
        {
            ZVObjectSetForeground(this, p_context, kZVObjectColorBorder, false);
            ZVObjectDrawBorder(this, p_context, Inset(t_body, -1), 1);
        }
        else if (GetState(kZVButtonStateShowsDefault) && Look() == kLookMacintosh)
        {
            ZVObjectSetForeground(this, p_context, kZVObjectColorBorder, false);
            uint16_t t_width, t_line_style, t_cap, t_join;
            p_context->GetLineAttributes(t_width, t_line_style, t_cap, t_join);
            p_context->SetLineAttributes(3, t_line_style, t_cap, t_join);
            p_context->DrawRoundRect(Inset(t_body, -3), kRoundCorner, true);
            p_context->SetLineAttributes(t_width, t_line_style, t_cap, t_join);
        }
        else if (GetState(kZVButtonStateShowsDefault) && Look() == kZVLookAndFeelMotif)
        {
            // Motif: a sunken ring 4 pixels out, and a plain ring of the same width round the body.
            uint32_t t_ring = std::max<uint32_t>(1, GetBorderWidth() / 2);
            ZVObjectDraw3DBorder(this, p_context, Inset(t_body, -4), 2, t_ring);
            ZVObjectSetForeground(this, p_context, kZVObjectColorBorder, false);
            ZVObjectDrawBorder(this, p_context, Inset(t_body, -int32_t(t_ring)), t_ring);
        }
        else if (GetState(kZVButtonStateShowsDefault))
        {
            ZVObjectSetForeground(this, p_context, kZVObjectColorBorder, false);
            ZVObjectDrawBorder(this, p_context, t_body, 1);
            t_inner = Inset(t_body, 1);
        }
        if (t_border && !t_mac_face && !t_themed)
        {
            bool t_bevelled = (t_style == kZVButtonStyleStandard || t_style == kZVButtonStyleRectangle) &&
                              GetFlag(kZVObjectFlagThreeD);
            // A bevelled default button of the usual border outside Motif is framed flat in the bottom colour
            // inside its ring, unless it is pressed.
            if (t_bevelled && !t_hilited && GetState(kZVButtonStateShowsDefault) &&
                Look() != kZVLookAndFeelMotif && GetBorderWidth() == 2)
            {
                ZVObjectSetForeground(this, p_context, kZVObjectColorBottom, false);
                ZVObjectDrawBorder(this, p_context, t_inner, 1);
            }
            else if (t_bevelled)
                ZVObjectDraw3DBorder(this, p_context, t_inner, t_hilited ? 2 : 0,
                                     std::max<uint32_t>(1, GetBorderWidth()));
            else
            {
                ZVObjectSetForeground(this, p_context, kZVObjectColorBorder, false);
                ZVObjectDrawBorder(this, p_context, t_inner, std::max<uint32_t>(1, GetBorderWidth()));
            }
        }
        ZVRectangle t_label_area = Inset(t_inner, 4);
        // Windows 95 sinks the label and icon of a pressed bevelled button by a pixel.
        if (Look() == kZVLookAndFeelWindows95 && t_hilited && t_style == kZVButtonStyleStandard &&
            GetFlag(kZVObjectFlagThreeD))
        {
            t_label_area.x = int16_t(t_label_area.x + 1);
            t_label_area.y = int16_t(t_label_area.y + 1);
        }
        ZVRectangle t_drawn = DrawIconAndLabel(this, p_context, t_label_area, t_label, t_align, t_disabled, t_hilited,
                                               t_themed ? kZVObjectColorFore : LabelColorOver(this, t_fill));
        DrawMnemonic(p_context, t_drawn, t_label, t_align);
        break;
    }
    }
    // Windows 95 marks a focused button by a dotted rectangle (not an autoArm button, nor an item of a menu
    // list, which shows the focus by its fill).
    if (Look() == kZVLookAndFeelWindows95 && GetState(kZVControlStateFocused) && !GetFlag(kZVButtonFlagAutoArm) &&
        !IsDrawnAsMenuListItem(this))
    {
        static const uint8_t kDots[2] = {1, 1};
        uint16_t t_width, t_line_style, t_cap, t_join;
        p_context->GetLineAttributes(t_width, t_line_style, t_cap, t_join);
        p_context->SetForeground(kBlack);
        p_context->SetLineAttributes(t_width, kZVLineStyleDashed, t_cap, t_join);
        p_context->SetDashes(0, kDots, 2);
        p_context->SetFunction(10);
        p_context->DrawRect(t_focus, true);
        p_context->SetFunction(kZVInkSrcCopy);
        p_context->SetLineAttributes(t_width, kZVLineStyleSolid, t_cap, t_join);
    }
    // The looks this engine does not draw itself keep the ring over the button.
    if (Look() != kZVLookAndFeelMotif && Look() != kZVLookAndFeelWindows95 && Look() != kLookMacintosh &&
        !t_menu_themed)
        ZVControlDrawFocusBorder(this, p_context, t_rect);
    ZVControlDrawEnd(this, p_context, p_isolated);
}

#include "engine/stacks/card_drawing.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/controls/control.h"
#include "engine/media/camera_previews.h"
#include "engine/controls/control_drawing.h"
#include "engine/controls/control_layer_effects.h"
#include "engine/controls/control_theme_drawing.h"
#include "engine/drawing/graphics_context.h"

#include "engine/media/image_bitmap.h"
#include "engine/media/image_pattern.h"
#include "engine/objects/control_reference.h"
#include "engine/objects/drawing_services.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_properties.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/text/font_cache.h"
#include "foundation/name.h"
#include "graphics/graphics.h"
#include "graphics/platform_text.h"

namespace
{

uint32_t GetDepth(ZVContext *p_context)
{
    return p_context->GetDepth();
}

void SetForegroundColor(ZVContext *p_context, const ZVColor &p_color)
{
    p_context->SetForeground(p_color);
}

// The image tiles from the origin. A pattern whose image could not be had (a closed object holds none, or
// the image is gone) fills mid grey, so the shape is still seen.
void SetFillPattern(ZVContext *p_context, const ZVObjectPattern &p_pattern, ZVPoint p_origin)
{
    ZVPattern *t_pattern = ZVImagePatternGetPattern(p_pattern.pattern);
    if (t_pattern == nullptr)
    {
        p_context->SetForeground({0x8080, 0x8080, 0x8080});
        return;
    }
    p_context->SetFillStyle(kZVFillTiled, t_pattern, p_origin.x, p_origin.y);
}

void FillRect(ZVContext *p_context, const ZVRectangle &p_rect)
{
    p_context->FillRect(p_rect, false);
}

void FillPolygon(ZVContext *p_context, const ZVPoint *p_points, uint32_t p_count)
{
    p_context->FillPolygon(p_points, uint16_t(std::min<uint32_t>(p_count, 65535)));
}

// The rectangle's border inside it, of the line width.
void StrokeRect(ZVContext *p_context, const ZVRectangle &p_rect, uint32_t p_line_width)
{
    uint16_t t_width, t_style, t_cap, t_join;
    p_context->GetLineAttributes(t_width, t_style, t_cap, t_join);
    p_context->SetLineAttributes(uint16_t(p_line_width <= 1 ? 0 : p_line_width), t_style, t_cap, t_join);
    p_context->DrawRect(p_rect, true);
    p_context->SetLineAttributes(t_width, t_style, t_cap, t_join);
}

void SetDashes(ZVContext *p_context, uint32_t p_phase, const uint8_t *p_dashes, uint32_t p_count)
{
    p_context->SetDashes(uint16_t(p_phase), p_dashes, uint16_t(p_count));
    uint16_t t_width, t_style, t_cap, t_join;
    p_context->GetLineAttributes(t_width, t_style, t_cap, t_join);
    p_context->SetLineAttributes(t_width, p_count > 0 ? kZVLineStyleDashed : kZVLineStyleSolid, t_cap, t_join);
}

void SaveLineSettings(ZVContext *p_context)
{
    p_context->Save();
}

void RestoreLineSettings(ZVContext *p_context)
{
    p_context->Restore();
}

void DrawText(ZVContext *p_context, int32_t p_x, int32_t p_y, ZVStringRef p_text, ZVFont *p_font,
              bool p_right_to_left)
{
    if (p_font == nullptr)
        return;
    p_context->DrawText(float(p_x), int16_t(p_y), p_text, ZVContextFontFromFont(p_font), false, p_right_to_left);
}

// Two snapshots of the area, one per object, compared pixel by pixel.
bool ShapesIntersect(ZVObject *p_object, const ZVObjectShape &, ZVObject *p_other, const ZVObjectShape &,
                     const ZVRectangle &p_area, uint32_t p_threshold)
{
    ZVImageBitmap *t_mine = ZVCardRenderSnapshot(p_object, p_area, p_area.width, p_area.height, false);
    ZVImageBitmap *t_theirs = ZVCardRenderSnapshot(p_other, p_area, p_area.width, p_area.height, false);
    bool t_meet = false;
    if (t_mine != nullptr && t_theirs != nullptr)
        for (uint32_t y = 0; y < t_mine->height && !t_meet; y++)
            for (uint32_t x = 0; x < t_mine->width && !t_meet; x++)
            {
                uint32_t a = t_mine->Row(y)[x] >> 24, b = t_theirs->Row(y)[x] >> 24;
                t_meet = a > 0 && b > 0 && a >= p_threshold && b >= p_threshold;
            }
    ZVImageBitmapDestroy(t_mine);
    ZVImageBitmapDestroy(t_theirs);
    return t_meet;
}

ZVRectangle BitmapEffectsGrowRect(ZVObject *p_object, const ZVRectangle &p_rect)
{
    if (p_object == nullptr || !ZVChunkTypeIsControl(p_object->GetType()))
        return p_rect;
    return ZVControlGrowRectForEffects(static_cast<ZVControl *>(p_object), p_rect);
}

ZVRectangle GetDeviceRect(ZVObject *p_object)
{
    return p_object->GetRect();
}

void Initialize()
{
    // The default paint is made once for the process; a second start would leak the first.
    static bool s_started = false;
    if (!s_started)
        s_started = ZVGraphicsInitialize();
}

void GcontextSave(void *p_gcontext)
{
    ZVGContextSave(static_cast<ZVGContextRef>(p_gcontext));
}

void GcontextRestore(void *p_gcontext)
{
    ZVGContextRestore(static_cast<ZVGContextRef>(p_gcontext));
}

void GcontextConcatTransform(void *p_gcontext, const float p_transform[6])
{
    ZVGContextConcatTransform(static_cast<ZVGContextRef>(p_gcontext),
                              {p_transform[0], p_transform[1], p_transform[2], p_transform[3], p_transform[4],
                               p_transform[5]});
}

ZVContext *ContextCreate(void *p_gcontext)
{
    if (p_gcontext == nullptr)
        return nullptr;
    return new (std::nothrow) ZVGraphicsContext(static_cast<ZVGContextRef>(p_gcontext));
}

void ContextDestroy(ZVContext *p_context)
{
    delete p_context;
}

void ContextBeginSprite(ZVContext *p_context, int32_t p_dx, int32_t p_dy, const ZVRectangle &p_clip)
{
    p_context->Translate(int16_t(p_dx), int16_t(p_dy));
    p_context->SetClip(p_clip);
    p_context->SetFunction(kZVInkSrcCopy);
    p_context->SetOpacity(255);
}

// The card's own back colour or pattern, else its stack's, else the effective back colour the card answers
// for (white unless a theme says otherwise): what a script reads is what is drawn.
void CardDrawBackground(ZVCard *p_card, ZVContext *p_context, const ZVRectangle &p_dirty)
{
    bool t_set = false;
    for (const ZVObject *t_object = p_card; t_object != nullptr && !t_set; t_object = t_object->GetOwner())
    {
        ZVColor t_color;
        uint32_t t_pattern;
        t_set = ZVObjectGetOwnColor(t_object, kZVObjectColorBack, t_color, nullptr) ||
                ZVObjectGetOwnPattern(t_object, kZVObjectColorBack, t_pattern);
    }
    if (t_set)
        ZVObjectSetForeground(p_card, p_context, kZVObjectColorBack, false);
    else
    {
        ZVColor t_color;
        ZVObjectGetEffectiveColor(p_card, kZVObjectColorBack, t_color);
        p_context->SetForeground(t_color);
    }
    p_context->FillRect(p_dirty, false);
    // A menu's window under the native look is the theme's menu, its frame round the whole card.
    ZVStack *t_stack = ZVStackFromObject(p_card->GetStackObject());
    if (t_stack != nullptr && t_stack->IsMenu() && g_engine.look_and_feel == kZVLookAndFeelNative)
    {
        ZVThemeWidget t_menu;
        t_menu.type = kZVThemeWidgetMenu;
        p_context->Save();
        p_context->ClipToRect(p_dirty);
        ZVControlDrawThemed(p_context, t_menu, p_card->GetRect());
        p_context->Restore();
    }
}

// The camera previews over the controls, then the selection decorations of every open control that is
// shown, over everything else.
void CardDrawForeground(ZVCard *p_card, ZVContext *p_context, const ZVRectangle &p_dirty)
{
    ZVCameraPreviewsDraw(p_card, p_context, p_dirty);
    ZVControlRef *t_head = p_card->GetObjectRefs();
    ZVControlRef *t_entry = t_head;
    while (t_entry != nullptr)
    {
        ZVObject *t_object = t_entry->GetControl();
        if (t_object != nullptr && t_object->IsOpen() && (t_object->IsVisible(false) || t_object->GetShowInvisibles()))
            ZVControlDrawSelection(static_cast<ZVControl *>(t_object), p_context, p_dirty);
        t_entry = t_entry->NextRef();
        if (t_entry == t_head)
            break;
    }
    // A pointer-tool marquee under way, over the controls.
    ZVRectangle t_marquee;
    if (ZVCardGetMarquee(p_card, t_marquee))
        ZVObjectDrawMarquee(p_card, p_context, t_marquee);
}

bool BitmapEffectsAllowOpaque(ZVObject *)
{
    return false;
}

constexpr ZVDrawingServices kDrawing = {
    GetDepth,         SetForegroundColor,    SetFillPattern,          FillRect,
    FillPolygon,      StrokeRect,            SetDashes,               SaveLineSettings,
    RestoreLineSettings, DrawText,           ZVCardRenderSnapshot,    ShapesIntersect,
    BitmapEffectsGrowRect, GetDeviceRect,    Initialize,              GcontextSave,
    GcontextRestore,  GcontextConcatTransform, ContextCreate,         ContextDestroy,
    ContextBeginSprite, CardDrawBackground,  CardDrawForeground,      BitmapEffectsAllowOpaque};

bool Meets(const ZVRectangle &a, const ZVRectangle &b)
{
    return a.x < b.x + int32_t(b.width) && b.x < a.x + int32_t(a.width) && a.y < b.y + int32_t(b.height) &&
           b.y < a.y + int32_t(a.height);
}

// Premultiplied pixels made straight, in one pass that also notes whether any pixel is transparent or
// partly so; opaque pixels, the most of a card, are left as they are.
void UnpremultiplyAndMark(ZVImageBitmap *p_bitmap)
{
    bool t_mask = false, t_alpha = false;
    auto t_pixel = [&t_mask, &t_alpha](uint32_t &x_pixel) {
        uint32_t p = x_pixel, a = p >> 24;
        if (a == 255)
            return;
        t_mask = true;
        if (a == 0)
            return;
        t_alpha = true;
        auto t_un = [a](uint32_t c) {
            uint32_t v = (c * 255 + a / 2) / a;
            return v > 255 ? 255u : v;
        };
        x_pixel = a << 24 | t_un((p >> 16) & 0xff) << 16 | t_un((p >> 8) & 0xff) << 8 | t_un(p & 0xff);
    };
    for (uint32_t y = 0; y < p_bitmap->height; y++)
    {
        uint32_t *t_row = p_bitmap->Row(y);
        uint32_t x = 0;
        // Eight pixels at a time: passed over whole when all are opaque, which the eight loads and ands
        // without a branch between them tell at once.
#if defined(__SSE2__)
        const __m128i t_alpha_mask = _mm_set1_epi32(int32_t(0xFF000000u));
        for (; x + 8 <= p_bitmap->width; x += 8)
        {
            __m128i t_all = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t_row + x)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i *>(t_row + x + 4)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(t_all, t_alpha_mask), t_alpha_mask)) == 0xFFFF)
                continue;
            for (uint32_t i = 0; i < 8; i++)
                t_pixel(t_row[x + i]);
        }
#else
        for (; x + 8 <= p_bitmap->width; x += 8)
        {
            const uint32_t *q = t_row + x;
            uint32_t t_all = (q[0] & q[1]) & (q[2] & q[3]) & (q[4] & q[5]) & (q[6] & q[7]);
            if ((t_all >> 24) == 255)
                continue;
            for (uint32_t i = 0; i < 8; i++)
                t_pixel(t_row[x + i]);
        }
#endif
        for (; x < p_bitmap->width; x++)
            t_pixel(t_row[x]);
    }
    p_bitmap->has_mask = t_mask;
    p_bitmap->has_alpha = t_alpha;
}

// Whether the card's background is a colour, which its drawing lays opaque over the whole area before
// anything else: no pattern for the back anywhere up its owners, where one could show through.
bool BackgroundIsColour(const ZVCard *p_card)
{
    for (const ZVObject *t_object = p_card; t_object != nullptr; t_object = t_object->GetOwner())
    {
        uint32_t t_pattern;
        if (ZVObjectGetOwnPattern(t_object, kZVObjectColorBack, t_pattern))
            return false;
    }
    return true;
}

ZVCard *CardOf(ZVObject *p_object)
{
    for (ZVObject *t_object = p_object; t_object != nullptr; t_object = t_object->GetOwner())
        if (t_object->GetType() == kZVChunkTypeCard)
            return static_cast<ZVCard *>(t_object);
    return nullptr;
}

} // namespace

void ZVCardDrawingInstallSeams()
{
    g_zv_drawing_services.Install(kDrawing);
    ZVImagePatternListInstallSeams();
}

ZVContextFont ZVContextFontFromFont(ZVFont *p_font)
{
    ZVContextFont t_font;
    if (p_font == nullptr)
        return t_font;
    ZVNameRef t_name = ZVFontGetName(p_font);
    t_font.family = t_name != nullptr ? ZVNameGetString(t_name) : nullptr;
    t_font.size = uint16_t(ZVFontGetSize(p_font));
    t_font.style = ZVTextStyleFromFontFlags(ZVFontGetStyleFlags(p_font));
    t_font.ascent = ZVFontGetAscent(p_font);
    t_font.descent = ZVFontGetDescent(p_font);
    t_font.break_text = ZVFontBreakText;
    return t_font;
}

void ZVCardDrawWhole(ZVCard *p_card, ZVContext *p_context, const ZVRectangle &p_dirty)
{
    CardDrawBackground(p_card, p_context, p_dirty);
    ZVControlRef *t_head = p_card->GetObjectRefs();
    if (t_head == nullptr)
    {
        ZVCameraPreviewsDraw(p_card, p_context, p_dirty);
        return;
    }
    ZVControlRef *t_entry = t_head;
    do
    {
        ZVObject *t_object = t_entry->GetControl();
        if (t_object != nullptr && t_object->IsVisible(false))
        {
            ZVControl *t_control = static_cast<ZVControl *>(t_object);
            ZVRectangle t_rect = g_zv_drawing_services->bitmap_effects_grow_rect(t_control, t_control->GetRect());
            if (Meets(t_rect, p_dirty))
                t_control->Draw(p_context, p_dirty, false, false);
        }
        t_entry = t_entry->NextRef();
    } while (t_entry != t_head);
    // The selection decorations go over everything, drawn opaque and copied.
    p_context->SetOpacity(255);
    p_context->SetFunction(kZVInkSrcCopy);
    CardDrawForeground(p_card, p_context, p_dirty);
}

ZVImageBitmap *ZVCardRenderSnapshot(ZVObject *p_object, const ZVRectangle &p_area, uint32_t p_width,
                                    uint32_t p_height, bool p_with_effects)
{
    Initialize();
    if (p_object == nullptr || p_width == 0 || p_height == 0 || p_area.width == 0 || p_area.height == 0)
        return nullptr;
    bool t_card = p_object->GetType() == kZVChunkTypeCard;
    if (!t_card && CardOf(p_object) == nullptr)
        return nullptr;
    // The context draws straight into the bitmap's pixels, which are then made straight in place.
    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(p_width, p_height, t_bitmap))
        return nullptr;
    // Unscaled, a card of a coloured background covers every pixel first; anything else starts clear.
    if (!t_card || p_width != p_area.width || p_height != p_area.height ||
        !BackgroundIsColour(static_cast<ZVCard *>(p_object)))
        std::fill_n(t_bitmap->pixels, size_t(p_width) * p_height, 0u);
    ZVGContextRef t_gcontext;
    if (!ZVGContextCreateWithPixels(p_width, p_height, t_bitmap->stride, t_bitmap->pixels, true, t_gcontext))
    {
        ZVImageBitmapDestroy(t_bitmap);
        return nullptr;
    }
    ZVGContextScale(t_gcontext, float(p_width) / p_area.width, float(p_height) / p_area.height);
    ZVGContextTranslate(t_gcontext, -float(p_area.x), -float(p_area.y));
    ZVGContextClipToRect(t_gcontext, {float(p_area.x), float(p_area.y), float(p_area.width), float(p_area.height)});
    {
        // A snapshot shows what the card holds, not the editing decorations over it.
        bool t_hidden = g_engine.hide_selection_handles;
        g_engine.hide_selection_handles = true;
        ZVGraphicsContext t_context(t_gcontext);
        // A new context draws opaque and does not antialias; saying so lets text use its kept masks.
        t_context.SetQuality(0);
        t_context.SetOpacity(255);
        if (t_card)
            ZVCardDrawWhole(static_cast<ZVCard *>(p_object), &t_context, p_area);
        else
            // Without its effects a control is drawn isolated: no layer of its own for opacity or effects.
            static_cast<ZVControl *>(p_object)->Draw(&t_context, p_area, !p_with_effects, false);
        g_engine.hide_selection_handles = t_hidden;
    }
    bool t_valid = ZVGContextIsValid(t_gcontext);
    // Known opaque throughout, the pixels are straight already and hold no mask.
    bool t_opaque = ZVGContextIsKnownOpaque(t_gcontext);
    ZVGContextRelease(t_gcontext);
    if (!t_valid)
    {
        ZVImageBitmapDestroy(t_bitmap);
        return nullptr;
    }
    if (t_opaque)
        t_bitmap->has_mask = t_bitmap->has_alpha = false;
    else
        UnpremultiplyAndMark(t_bitmap);
    return t_bitmap;
}

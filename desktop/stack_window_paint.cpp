// What a stack's window shows.
#include "desktop/stack_window_paint.h"

#include <algorithm>

#include "engine/media/image_bitmap.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/card.h"
#include "engine/stacks/card_drawing.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_tile_cache.h"
#include "engine/stacks/stack_visual_effects.h"

namespace
{

// The cache composites into the bitmap's pixels; the area's origin is the bitmap's.
struct BitmapSurface
{
    ZVImageBitmap *bitmap;
    int32_t x;
    int32_t y;

    static bool Lock(void *p_context, const ZVGIntegerRectangle &p_rect, ZVGRaster &r_raster)
    {
        BitmapSurface *t_surface = static_cast<BitmapSurface *>(p_context);
        int64_t t_left = int64_t(p_rect.x) - t_surface->x, t_top = int64_t(p_rect.y) - t_surface->y;
        if (t_left < 0 || t_top < 0 || t_left + p_rect.width > t_surface->bitmap->width ||
            t_top + p_rect.height > t_surface->bitmap->height)
            return false;
        r_raster = ZVGRaster{kZVGRasterFormatPremultipliedARGB, p_rect.width, p_rect.height,
                             t_surface->bitmap->stride, t_surface->bitmap->Row(uint32_t(t_top)) + t_left};
        return true;
    }
    static void Unlock(void *, const ZVGIntegerRectangle &, const ZVGRaster &) {}
};

// The rows of the area that the window's menu bar takes show the menubar group on the bar's own
// background (the screen's menu grey), not the card's: whatever else the card has in those rows is hidden
// under the bar, as it would be under a menu bar of the window system's. The bar is opaque, so the
// premultiplied pixels need no care.
void PaintMenuBar(ZVStack *p_stack, const ZVRectangle &p_area, ZVImageBitmap *x_bitmap)
{
    int32_t t_bar = p_stack->GetVerticalScroll();
    ZVObject *t_group = t_bar > 0 ? p_stack->GetWindowMenuBarGroup() : nullptr;
    if (t_group == nullptr || p_area.y >= t_bar || g_engine.screen == nullptr)
        return;
    uint32_t t_scale = x_bitmap->width / p_area.width;
    ZVRectangle t_rows = {p_area.x, p_area.y, p_area.width,
                          uint16_t(std::min<int32_t>(t_bar, p_area.y + int32_t(p_area.height)) - p_area.y)};
    uint32_t t_height = std::min<uint32_t>(t_rows.height * t_scale, x_bitmap->height);
    const ZVColor &t_grey = g_engine.screen->GetLightGray();
    uint32_t t_back[3] = {uint32_t(t_grey.red >> 8), uint32_t(t_grey.green >> 8), uint32_t(t_grey.blue >> 8)};
    // The group alone, straight pixels over nothing.
    ZVImageBitmap *t_group_pixels = ZVCardRenderSnapshot(t_group, t_rows, x_bitmap->width, t_height, true);
    for (uint32_t y = 0; y < t_height; y++)
    {
        uint32_t *t_out = x_bitmap->Row(y);
        const uint32_t *t_in = t_group_pixels != nullptr ? t_group_pixels->Row(y) : nullptr;
        for (uint32_t x = 0; x < x_bitmap->width; x++)
        {
            uint32_t t_pixel = t_in != nullptr ? t_in[x] : 0, t_alpha = t_pixel >> 24;
            uint32_t t_mixed = 0xFF000000u;
            for (uint32_t c = 0; c < 3; c++)
            {
                uint32_t t_shift = 16 - 8 * c;
                uint32_t t_value = (((t_pixel >> t_shift) & 0xFF) * t_alpha + t_back[c] * (255 - t_alpha) + 127) / 255;
                t_mixed |= t_value << t_shift;
            }
            t_out[x] = t_mixed;
        }
    }
    ZVImageBitmapDestroy(t_group_pixels);
}

} // namespace

ZVImageBitmap *ZVDesktopPaintStackArea(ZVStack *p_stack, const ZVRectangle &p_area, uint32_t p_scale,
                                       bool &r_cached)
{
    r_cached = false;
    if (p_stack == nullptr || p_stack->GetCurrentCard() == nullptr || p_area.width == 0 || p_area.height == 0)
        return nullptr;
    uint32_t t_scale = std::clamp<uint32_t>(p_scale, 1, 8);
    ZVImageBitmap *t_bitmap = ZVStackCopyEffectFrame(p_stack, &p_area);
    bool t_effect = t_bitmap != nullptr;
    // The cache's tiles hold the window's device pixels.
    if (t_bitmap == nullptr && ZVStackSetTileCacheScale(p_stack, t_scale) && ZVStackRenderTileFrame(p_stack) &&
        ZVImageBitmapCreate(p_area.width * t_scale, p_area.height * t_scale, t_bitmap))
    {
        int32_t s = int32_t(t_scale);
        BitmapSurface t_target{t_bitmap, p_area.x * s, p_area.y * s};
        ZVTileCacheSurface t_surface{&t_target, BitmapSurface::Lock, BitmapSurface::Unlock};
        if (ZVStackCompositeTileFrame(p_stack, &t_surface,
                                      ZVGIntegerRectangle{p_area.x * s, p_area.y * s, p_area.width * t_scale,
                                                          p_area.height * t_scale}))
        {
            r_cached = true;
            PaintMenuBar(p_stack, p_area, t_bitmap);
            return t_bitmap;
        }
        ZVImageBitmapDestroy(t_bitmap);
        t_bitmap = nullptr;
    }
    if (t_bitmap == nullptr)
    {
        t_bitmap = ZVCardRenderSnapshot(p_stack->GetCurrentCard(), p_area, p_area.width * t_scale,
                                        p_area.height * t_scale, true);
    }
    // The card's snapshot says exactly whether any pixel is below opaque: an opaque one, the usual card, is
    // premultiplied already. An effect's frame says nothing, and is taken as it comes.
    if (t_bitmap != nullptr)
    {
        if (t_effect || t_bitmap->has_mask)
            ZVImageBitmapPremultiply(t_bitmap);
        PaintMenuBar(p_stack, p_area, t_bitmap);
    }
    return t_bitmap;
}

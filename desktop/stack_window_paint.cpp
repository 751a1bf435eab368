// What a stack's window shows.
#include "desktop/stack_window_paint.h"

#include <algorithm>

#include "engine/media/image_bitmap.h"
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

} // namespace

ZVImageBitmap *ZVDesktopPaintStackArea(ZVStack *p_stack, const ZVRectangle &p_area, uint32_t p_scale,
                                       bool &r_cached)
{
    r_cached = false;
    if (p_stack == nullptr || p_stack->GetCurrentCard() == nullptr || p_area.width == 0 || p_area.height == 0)
        return nullptr;
    ZVImageBitmap *t_bitmap = ZVStackCopyEffectFrame(p_stack, &p_area);
    if (t_bitmap == nullptr && p_scale <= 1 && ZVStackGetTileCache(p_stack) != nullptr && ZVStackRenderTileFrame(p_stack) &&
        ZVImageBitmapCreate(p_area.width, p_area.height, t_bitmap))
    {
        BitmapSurface t_target{t_bitmap, p_area.x, p_area.y};
        ZVTileCacheSurface t_surface{&t_target, BitmapSurface::Lock, BitmapSurface::Unlock};
        if (ZVStackCompositeTileFrame(p_stack, &t_surface,
                                      ZVGIntegerRectangle{p_area.x, p_area.y, p_area.width, p_area.height}))
        {
            r_cached = true;
            return t_bitmap;
        }
        ZVImageBitmapDestroy(t_bitmap);
        t_bitmap = nullptr;
    }
    if (t_bitmap == nullptr)
    {
        uint32_t t_scale = std::clamp<uint32_t>(p_scale, 1, 8);
        t_bitmap = ZVCardRenderSnapshot(p_stack->GetCurrentCard(), p_area, p_area.width * t_scale,
                                        p_area.height * t_scale, true);
    }
    if (t_bitmap != nullptr)
        ZVImageBitmapPremultiply(t_bitmap);
    return t_bitmap;
}

// A compiled vector drawing as drawn at a size: played through a graphics context straight into the
// bitmap, so it is sharp at any size (never a resampled picture of itself).
#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/image_rep.h"
#include "engine/objects/object_appearance.h"
#include "graphics/drawing_player.h"

bool ZVImage::RenderVectorAtSize(uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap)
{
    ZVVectorImageRep *t_rep = static_cast<ZVVectorImageRep *>(m_rep);
    uint32_t t_width = 0, t_height = 0;
    if (!t_rep->GetGeometry(t_width, t_height) || t_width == 0 || t_height == 0)
        return false;
    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(p_width, p_height, t_bitmap))
        return false;
    ZVImageBitmapClear(t_bitmap);
    ZVGContextRef t_context = nullptr;
    if (!ZVGContextCreateWithPixels(p_width, p_height, t_bitmap->stride, t_bitmap->pixels, true, t_context))
    {
        ZVImageBitmapDestroy(t_bitmap);
        return false;
    }
    // The drawing's current paint (kind 5) is the image's back colour.
    uint32_t t_back = ZVObjectGetEffectiveColorPixel(this, 1);
    ZVGPaintRef t_paint = nullptr;
    ZVGPaintCreateWithSolidColor(float((t_back >> 16) & 0xFF) / 255, float((t_back >> 8) & 0xFF) / 255,
                                 float(t_back & 0xFF) / 255, 1, t_paint);
    // The drawing's own size stands for the content's pixels: turned, flipped and stretched as drawn.
    ZVGContextConcatTransform(t_context, GetTransformAtSize(t_width, t_height, p_width, p_height));
    ZVGContextPlayDrawing(t_context, t_rep->GetBytes(), t_rep->GetLength(),
                          {0, 0, float(t_width), float(t_height)}, {0, 0, float(t_width), float(t_height)}, t_paint);
    bool t_ok = ZVGContextIsValid(t_context);
    ZVGContextRelease(t_context);
    if (t_paint != nullptr)
        ZVGPaintRelease(t_paint);
    if (!t_ok)
    {
        ZVImageBitmapDestroy(t_bitmap);
        return false;
    }
    ZVImageBitmapUnpremultiply(t_bitmap);
    ZVImageBitmapCheckTransparency(t_bitmap);
    r_bitmap = t_bitmap;
    return true;
}

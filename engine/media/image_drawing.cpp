// An image: its current frame at its rectangle (scaled to the rectangle when the sizes differ), then its
// border and focus border.
#include "engine/controls/control_drawing.h"
#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/image_magnifier.h"
#include "engine/media/image_mutable_rep.h"
#include "engine/objects/object_appearance.h"
#include "graphics/image.h"

void ZVImage::Draw(ZVContext *p_context, const ZVRectangle &, bool p_isolated, bool)
{
    ZVControlDrawBegin(this, p_context, p_isolated);
    ZVRectangle t_rect = GetRect();
    if (GetFlag(kZVObjectFlagOpaque))
    {
        ZVObjectSetForeground(this, p_context, kZVObjectColorBack, false);
        p_context->FillRect(t_rect, false);
    }
    ZVImageBitmap *t_bitmap = nullptr;
    if (t_rect.width > 0 && t_rect.height > 0 && CopyBitmapAtSize(t_rect.width, t_rect.height, t_bitmap) &&
        t_bitmap != nullptr && t_bitmap->width > 0 && t_bitmap->height > 0)
    {
        ZVGRaster t_raster = {kZVGRasterFormatUnpremultipliedARGB, t_bitmap->width, t_bitmap->height, t_bitmap->stride,
                              t_bitmap->pixels};
        ZVGImageRef t_image = nullptr;
        if (ZVGImageCreateWithRaster(t_raster, t_image))
        {
            ZVImageDescriptor t_descriptor;
            t_descriptor.image = t_image;
            p_context->DrawImage(t_descriptor, 0, 0, uint16_t(t_bitmap->width), uint16_t(t_bitmap->height), t_rect.x,
                                 t_rect.y);
            ZVGImageRelease(t_image);
        }
    }
    ZVImageBitmapDestroy(t_bitmap);
    if (IsEditing())
        static_cast<ZVMutableImageRep *>(m_rep)->Draw(p_context);
    ZVImageDrawMagnifierFrame(this, p_context);
    ZVControlDrawFrame(this, p_context, t_rect, false);
    ZVControlDrawFocusBorder(this, p_context, t_rect);
    ZVControlDrawEnd(this, p_context, p_isolated);
}

// An image's current frame as a window shape, and as the packed device-independent bitmap of a drag image.
#include "engine/media/image_window_shape.h"

#include <new>
#include <vector>

#include "engine/media/image.h"
#include "engine/media/image_formats.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/screen_region.h"
#include "foundation/data.h"

// Turns the current frame of an image into a window shape or into the bytes of a packed DIB. Each
// conversion locks the frame, works on the locked bitmap and unlocks it before returning, whether
// or not the conversion succeeded. A frame with alpha gives a byte plane, one with only a mask
// gives a region, and one with neither gives no shape.
ZVWindowShape::~ZVWindowShape()
{
    delete[] alpha;
    delete region;
}

// Builds the shape of a locked frame; null for a frame without transparency or when the shape cannot be
// made.
static ZVWindowShape *WindowShapeOfBitmap(const ZVImageBitmap *p_bitmap)
{
    if (!p_bitmap->has_alpha && !p_bitmap->has_mask)
        return nullptr;
    ZVWindowShape *t_shape = new (std::nothrow) ZVWindowShape;
    if (t_shape == nullptr)
        return nullptr;
    t_shape->width = p_bitmap->width;
    t_shape->height = p_bitmap->height;
    // Alpha is tested first, so a frame that also has a mask still gets the plane.
    if (p_bitmap->has_alpha)
    {
        t_shape->stride = (p_bitmap->width + 3) & ~3u;
        // The trailing parentheses zero the plane, which the padding relies on: the loop below
        // writes only width bytes of each row. A width of 5 has a stride of 8 and so 3 padding
        // bytes.
        t_shape->alpha = new (std::nothrow) uint8_t[size_t(t_shape->stride) * p_bitmap->height]();
        if (t_shape->alpha == nullptr)
        {
            delete t_shape;
            return nullptr;
        }
        for (uint32_t y = 0; y < p_bitmap->height; y++)
        {
            const uint32_t *t_row = p_bitmap->Row(y);
            uint8_t *t_out = t_shape->alpha + size_t(y) * t_shape->stride;
            for (uint32_t x = 0; x < p_bitmap->width; x++)
                t_out[x] = uint8_t(t_row[x] >> 24);
        }
        return t_shape;
    }
    t_shape->flags = kZVWindowShapeFlagRegion;
    if (!ZVScreen::CreateRegionFromBitmap(p_bitmap->width, p_bitmap->height, p_bitmap->stride, p_bitmap->pixels,
                                          t_shape->region))
    {
        delete t_shape;
        return nullptr;
    }
    return t_shape;
}

// The caller owns the result. Null covers an image without content, a frame that cannot be locked
// and an opaque frame alike.
ZVWindowShape *ZVImage::CreateWindowShape(float p_scale)
{
    ZVImageBitmap *t_frame;
    if (m_rep == nullptr || !m_rep->LockBitmapFrame(m_current_frame, p_scale, t_frame))
        return nullptr;
    ZVWindowShape *t_shape = WindowShapeOfBitmap(t_frame);
    m_rep->UnlockBitmapFrame(m_current_frame, t_frame);
    return t_shape;
}

bool ZVImageBitmapToPackedDIB(const ZVImageBitmap *p_bitmap, bool p_keep_alpha, ZVDataRef &r_data)
{
    std::vector<uint8_t> t_bytes;
    return ZVImageBitmapToPackedDIB(p_bitmap, p_keep_alpha, t_bytes) &&
           ZVDataCreateWithBytes(t_bytes.data(), uint32_t(t_bytes.size()), r_data);
}

bool ZVImage::CopyAsDIB(ZVDataRef &r_data, bool p_keep_alpha)
{
    ZVImageBitmap *t_frame;
    if (m_rep == nullptr || !m_rep->LockBitmapFrame(m_current_frame, 1.0f, t_frame))
        return false;
    bool t_ok = ZVImageBitmapToPackedDIB(t_frame, p_keep_alpha, r_data);
    m_rep->UnlockBitmapFrame(m_current_frame, t_frame);
    return t_ok;
}

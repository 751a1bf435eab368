// The image's drawing transform and rendering through it.
#include "engine/media/image_transform.h"

#include <cmath>

#include "engine/media/image.h"
#include "engine/media/image_scale.h"
#include "graphics/context.h"

// Builds the matrix that draws an image turned, mirrored and stretched into a target box, and
// renders a bitmap through such a matrix. GetTransformAtSize works from the image's angle and
// flips; ZVImageRenderTransformed takes any matrix and draws into a new bitmap through a graphics
// context.
ZVGAffineTransform ZVImage::GetTransformAtSize(uint32_t p_width, uint32_t p_height, uint32_t p_target_width,
                                               uint32_t p_target_height) const
{
    // Quarter turns are exact, so that their pixels land on pixel centres.
    double t_radians = m_angle * M_PI / 180.0;
    // The exact values are picked by comparing with 0, 90, 180 and 270, so m_angle has to lie in 0
    // to 359.
    float t_cos = m_angle % 90 == 0 ? float(m_angle == 0 ? 1 : m_angle == 180 ? -1 : 0) : float(std::cos(t_radians));
    float t_sin = m_angle % 90 == 0 ? float(m_angle == 90 ? 1 : m_angle == 270 ? -1 : 0) : float(std::sin(t_radians));
    uint32_t t_bounds_width, t_bounds_height;
    ZVImageRotatedBounds(p_width, p_height, m_angle, t_bounds_width, t_bounds_height);
    // Each sign multiplies both terms of one output coordinate, a and c for x, b and d for y, so
    // mirroring follows the turn and runs along the target's axes.
    float t_flip_x = (m_flips & 1) != 0 ? -1 : 1, t_flip_y = (m_flips & 2) != 0 ? -1 : 1;
    float t_scale_x = t_bounds_width != 0 ? float(p_target_width) / float(t_bounds_width) : 0;
    float t_scale_y = t_bounds_height != 0 ? float(p_target_height) / float(t_bounds_height) : 0;
    // In y-down space an anticlockwise turn by the angle takes (x, y) to (x·cos + y·sin, y·cos − x·sin).
    float a = t_cos * t_flip_x * t_scale_x, c = t_sin * t_flip_x * t_scale_x;
    float b = -t_sin * t_flip_y * t_scale_y, d = t_cos * t_flip_y * t_scale_y;
    float t_cx = float(p_width) / 2, t_cy = float(p_height) / 2;
    // The offsets put the source's centre on the target's centre. For 100 × 50 into 200 × 100 with
    // a horizontal flip, a is −2 and the x offset is 100 + 100 = 200, so x = 0 lands at 200 and x
    // = 100 at 0.
    return ZVGAffineTransform{a,
                              b,
                              c,
                              d,
                              float(p_target_width) / 2 - (a * t_cx + c * t_cy),
                              float(p_target_height) / 2 - (b * t_cx + d * t_cy)};
}

bool ZVImageRenderTransformed(const ZVImageBitmap *p_source, const ZVGAffineTransform &p_transform, uint32_t p_filter,
                              uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap)
{
    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(p_width, p_height, t_bitmap))
        return false;
    ZVImageBitmapClear(t_bitmap);
    if (p_width == 0 || p_height == 0 || p_source->width == 0 || p_source->height == 0)
    {
        r_bitmap = t_bitmap;
        return true;
    }
    // The raster points at the source's own pixels, so p_source must stay alive until the image is
    // released.
    ZVGRaster t_raster = {kZVGRasterFormatUnpremultipliedARGB, p_source->width, p_source->height, p_source->stride,
                          p_source->pixels};
    ZVGImageRef t_image = nullptr;
    ZVGContextRef t_context = nullptr;
    bool t_ok = ZVGImageCreateWithRaster(t_raster, t_image) &&
                ZVGContextCreateWithPixels(p_width, p_height, t_bitmap->stride, t_bitmap->pixels, true, t_context);
    if (t_ok)
    {
        ZVGContextConcatTransform(t_context, p_transform);
        ZVGContextDrawImage(t_context, t_image,
                            {0, 0, float(p_source->width), float(p_source->height)}, ZVGImageFilter(p_filter));
        t_ok = ZVGContextIsValid(t_context);
    }
    if (t_context != nullptr)
        ZVGContextRelease(t_context);
    if (t_image != nullptr)
        ZVGImageRelease(t_image);
    if (!t_ok)
    {
        ZVImageBitmapDestroy(t_bitmap);
        return false;
    }
    // The order matters: colours are converted back from premultiplied first, then transparency is
    // checked on the final pixels.
    ZVImageBitmapUnpremultiply(t_bitmap);
    ZVImageBitmapCheckTransparency(t_bitmap);
    r_bitmap = t_bitmap;
    return true;
}

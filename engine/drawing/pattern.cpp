/*
 * Builds, shares and resolves image fills: a pattern owns either a finished image or a source that
 * is asked for a frame at lock time. ZVPatternLockImage is where the two kinds meet, giving the
 * painter one image reference and the transform to paint it with. For a source it locks a frame,
 * corrects for the frame's pixel density and, when the transform rotates or skews, swaps the frame
 * for a resampled copy kept in the pattern. The image reference must go back through
 * ZVPatternUnlockImage.
 */
#include "engine/drawing/pattern.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{

// Clearing the pointer as well as releasing it makes the next lock render again and allows
// repeated calls.
void DropCache(ZVPattern *p_pattern)
{
    if (p_pattern->cached_image != nullptr)
        ZVGImageRelease(p_pattern->cached_image);
    p_pattern->cached_image = nullptr;
}

// The image drawn through the transform into a bitmap of its bounds, as a premultiplied image; r_offset is
// where the bitmap's origin lies in the transform's space.
bool RenderTransformed(ZVGImageRef p_image, const ZVGAffineTransform &p_transform, ZVGImageFilter p_filter,
                       ZVGImageRef &r_image, ZVGPoint &r_offset)
{
    float t_width = float(ZVGImageGetWidth(p_image)), t_height = float(ZVGImageGetHeight(p_image));
    ZVGRectangle t_bounds = ZVGRectangleApplyAffineTransform({0, 0, t_width, t_height}, p_transform);
    // Rounding outwards keeps partly covered edge pixels: bounds from -3.2 to 7.3 become -4 to 8,
    // a 12-pixel side with offset -4.
    float t_left = std::floor(t_bounds.x), t_top = std::floor(t_bounds.y);
    float t_right = std::ceil(t_bounds.x + t_bounds.width), t_bottom = std::ceil(t_bounds.y + t_bounds.height);
    // Written as a negated test so that NaN bounds fail too; each side must be 1 to 32767 pixels.
    if (!(t_right - t_left >= 1 && t_bottom - t_top >= 1 && t_right - t_left < 32768 && t_bottom - t_top < 32768))
        return false;
    ZVGContextRef t_context;
    if (!ZVGContextCreate(uint32_t(t_right - t_left), uint32_t(t_bottom - t_top), true, t_context))
        return false;
    // The right-hand transform applies first: the image is transformed, then shifted so that its
    // bounds start at the bitmap's origin.
    ZVGContextConcatTransform(t_context, ZVGAffineTransformConcat(ZVGAffineTransformMakeTranslation(-t_left, -t_top),
                                                                  p_transform));
    ZVGContextDrawImage(t_context, p_image, {0, 0, t_width, t_height}, p_filter);
    bool t_ok = false;
    if (ZVGContextIsValid(t_context))
    {
        // The raster points into the context's own pixels, so the image has to be made before the
        // context is released.
        ZVGRaster t_raster = {kZVGRasterFormatPremultipliedARGB, uint32_t(t_right - t_left),
                              uint32_t(t_bottom - t_top), ZVGContextGetStride(t_context),
                              ZVGContextGetPixelData(t_context)};
        t_ok = ZVGImageCreateWithRaster(t_raster, r_image);
    }
    ZVGContextRelease(t_context);
    r_offset = {t_left, t_top};
    return t_ok;
}

} // namespace

bool ZVPatternCreateWithRaster(const ZVGRaster &p_raster, float p_scale, ZVGImageFilter p_filter,
                               ZVPattern *&r_pattern)
{
    ZVPattern *t_pattern = new (std::nothrow) ZVPattern();
    if (t_pattern == nullptr)
        return false;
    if (!ZVGImageCreateWithRaster(p_raster, t_pattern->image))
    {
        // The pattern holds no image or source yet, so a plain delete is enough, and r_pattern
        // stays untouched.
        delete t_pattern;
        return false;
    }
    t_pattern->transform = ZVGAffineTransformMakeScale(p_scale, p_scale);
    t_pattern->filter = p_filter;
    r_pattern = t_pattern;
    return true;
}

bool ZVPatternCreateWithImageRep(ZVPatternImageSource *p_source, const ZVGAffineTransform &p_transform,
                                 ZVGImageFilter p_filter, ZVPattern *&r_pattern)
{
    if (p_source == nullptr)
        return false;
    ZVPattern *t_pattern = new (std::nothrow) ZVPattern();
    if (t_pattern == nullptr)
        return false;
    t_pattern->source = p_source->Retain();
    t_pattern->transform = p_transform;
    t_pattern->filter = p_filter;
    r_pattern = t_pattern;
    return true;
}

ZVPattern *ZVPatternRetain(ZVPattern *p_pattern)
{
    if (p_pattern != nullptr)
        p_pattern->references += 1;
    return p_pattern;
}

void ZVPatternRelease(ZVPattern *p_pattern)
{
    // Null is accepted; resources go when the count reaches zero.
    if (p_pattern == nullptr || --p_pattern->references > 0)
        return;
    if (p_pattern->image != nullptr)
        ZVGImageRelease(p_pattern->image);
    DropCache(p_pattern);
    if (p_pattern->source != nullptr)
        p_pattern->source->Release();
    delete p_pattern;
}

// A pattern over a source reports false whatever its frames contain, since just a ready image can
// be asked.
bool ZVPatternIsOpaque(ZVPattern *p_pattern)
{
    return p_pattern != nullptr && p_pattern->image != nullptr && ZVGImageIsOpaque(p_pattern->image);
}

ZVPatternImageSource *ZVPatternGetImageRep(ZVPattern *p_pattern)
{
    return p_pattern != nullptr ? p_pattern->source : nullptr;
}

ZVGAffineTransform ZVPatternGetTransform(ZVPattern *p_pattern)
{
    return p_pattern != nullptr ? p_pattern->transform : ZVGAffineTransformMakeIdentity();
}

ZVGImageFilter ZVPatternGetFilter(ZVPattern *p_pattern)
{
    return p_pattern != nullptr ? p_pattern->filter : 0;
}

bool ZVPatternGetImageSize(ZVPattern *p_pattern, uint32_t &r_width, uint32_t &r_height)
{
    if (p_pattern == nullptr)
        return false;
    uint32_t t_width, t_height;
    if (p_pattern->image != nullptr)
    {
        t_width = uint32_t(ZVGImageGetWidth(p_pattern->image));
        t_height = uint32_t(ZVGImageGetHeight(p_pattern->image));
    }
    else if (p_pattern->source == nullptr || !p_pattern->source->GetGeometry(t_width, t_height))
        return false;
    // Measures the transformed bounding box: 15 by 15 at scale 0.5 gives 7.5, reported as 8 by 8.
    ZVGRectangle t_rect =
        ZVGRectangleApplyAffineTransform({0, 0, float(t_width), float(t_height)}, p_pattern->transform);
    r_width = uint32_t(std::ceil(t_rect.width));
    r_height = uint32_t(std::ceil(t_rect.height));
    return true;
}

bool ZVPatternLockImage(ZVPattern *p_pattern, const ZVGAffineTransform &p_context_transform, ZVGImageRef &r_image,
                        ZVGAffineTransform &r_transform)
{
    if (p_pattern == nullptr)
        return false;
    // A ready image is handed out as it is, whatever the context's scale.
    if (p_pattern->image != nullptr)
    {
        r_image = ZVGImageRetain(p_pattern->image);
        r_transform = p_pattern->transform;
        return true;
    }
    if (p_pattern->source == nullptr)
        return false;
    ZVGAffineTransform t = ZVGAffineTransformConcat(p_pattern->transform, p_context_transform);
    // The larger row sum of absolute values is the scale requested: a plain doubling gives 2, a
    // 45-degree rotation about 1.41.
    float t_scale = std::max(std::fabs(t.a) + std::fabs(t.c), std::fabs(t.b) + std::fabs(t.d));
    ZVGImageRef t_frame = nullptr;
    float t_density_x = 1, t_density_y = 1;
    if (!p_pattern->source->LockFrame(t_scale, t_frame, t_density_x, t_density_y))
        return false;
    // A density of zero or less counts as 1, because it is divided by just below.
    if (t_density_x <= 0)
        t_density_x = 1;
    if (t_density_y <= 0)
        t_density_y = 1;
    // Maps frame pixels to pattern units: at density 2 a 200-pixel frame spans 100 units.
    ZVGAffineTransform S = ZVGAffineTransformMakeScale(1 / t_density_x, 1 / t_density_y);
    bool t_handed = false;
    if (p_pattern->transform.b != 0 || p_pattern->transform.c != 0)
    {
        // Rotated or skewed: resampled once per density, then painted unrotated.
        if (p_pattern->cached_image != nullptr &&
            (p_pattern->cached_scale_x != t_density_x || p_pattern->cached_scale_y != t_density_y))
            DropCache(p_pattern);
        if (p_pattern->cached_image == nullptr)
        {
            // P takes frame pixels to user space; R undoes the density scale afterwards, so the
            // bitmap is rendered at the frame's full density rather than at user-space size.
            ZVGAffineTransform P = ZVGAffineTransformConcat(p_pattern->transform, S);
            ZVGAffineTransform R = ZVGAffineTransformConcat(ZVGAffineTransformInvert(S), P);
            ZVGImageRef t_rendered = nullptr;
            ZVGPoint t_offset;
            if (RenderTransformed(t_frame, R, p_pattern->filter, t_rendered, t_offset))
            {
                p_pattern->cached_image = t_rendered;
                // Painting runs the other way: a bitmap pixel is moved by the offset, then scaled
                // down by the density. With offset -4 and density 2, pixel 0 lands at -2.
                p_pattern->cached_transform =
                    ZVGAffineTransformConcat(S, ZVGAffineTransformMakeTranslation(t_offset.x, t_offset.y));
                p_pattern->cached_scale_x = t_density_x;
                p_pattern->cached_scale_y = t_density_y;
            }
        }
        // If rendering failed there is nothing to hand over, and the function returns false after
        // the cleanup below.
        if (p_pattern->cached_image != nullptr)
        {
            r_image = ZVGImageRetain(p_pattern->cached_image);
            r_transform = p_pattern->cached_transform;
            t_handed = true;
        }
        // The caller gets the cached image instead, so the frame's reference ends here.
        ZVGImageRelease(t_frame);
    }
    else
    {
        // Without rotation or skew the frame's own reference passes to the caller.
        r_image = t_frame;
        r_transform = ZVGAffineTransformConcat(p_pattern->transform, S);
        t_handed = true;
    }
    // Balances LockFrame on both branches; the caller's later unlock releases just the image and
    // does not reach the source.
    p_pattern->source->UnlockFrame();
    return t_handed;
}

void ZVPatternUnlockImage(ZVPattern *, ZVGImageRef p_image)
{
    if (p_image != nullptr)
        ZVGImageRelease(p_image);
}

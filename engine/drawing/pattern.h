// Fill patterns made from images: a reference-counted record holding either a ready library image (made from
// pixels) or an image source that yields frames at a scale, with the pattern's transform (pattern space to
// user space) and its resampling filter. Drawing contexts lock an image suited to their scale; a rotated or
// skewed pattern is resampled once per frame density and the result kept in the pattern.
#pragma once

#include <cstdint>

#include "graphics/context.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/raster.h"

// What a pattern over an image representation asks of it: the frame for a scale, with the frame's pixel
// density, and the representation's size. Reference-counted; the pattern holds one reference.
class ZVPatternImageSource
{
  public:
    virtual ~ZVPatternImageSource() = default;

    ZVPatternImageSource *Retain()
    {
        m_references += 1;
        return this;
    }
    void Release()
    {
        if (--m_references == 0)
            delete this;
    }

    // A frame for the scale: one image reference for the caller, and its density. Every successful lock
    // takes one unlock.
    virtual bool LockFrame(float p_scale, ZVGImageRef &r_image, float &r_density_x, float &r_density_y) = 0;
    virtual void UnlockFrame() = 0;
    virtual bool GetGeometry(uint32_t &r_width, uint32_t &r_height) = 0;

  private:
    int32_t m_references = 1;
};

struct ZVPattern
{
    ZVPatternImageSource *source = nullptr;
    ZVGAffineTransform transform = {0, 0, 0, 0, 0, 0};
    ZVGImageFilter filter = 0;
    ZVGImageRef image = nullptr;
    ZVGImageRef cached_image = nullptr;
    ZVGAffineTransform cached_transform = {0, 0, 0, 0, 0, 0};
    float cached_scale_x = 0;
    float cached_scale_y = 0;
    int32_t references = 1;
};

// A pattern over a copy of the pixels, drawn at scale(s, s); false (nothing allocated) when memory or the
// image fails.
bool ZVPatternCreateWithRaster(const ZVGRaster &p_raster, float p_scale, ZVGImageFilter p_filter,
                               ZVPattern *&r_pattern);
// A pattern over the source (retained).
bool ZVPatternCreateWithImageRep(ZVPatternImageSource *p_source, const ZVGAffineTransform &p_transform,
                                 ZVGImageFilter p_filter, ZVPattern *&r_pattern);
ZVPattern *ZVPatternRetain(ZVPattern *p_pattern);
void ZVPatternRelease(ZVPattern *p_pattern);
bool ZVPatternIsOpaque(ZVPattern *p_pattern);
ZVPatternImageSource *ZVPatternGetImageRep(ZVPattern *p_pattern);
ZVGAffineTransform ZVPatternGetTransform(ZVPattern *p_pattern);
ZVGImageFilter ZVPatternGetFilter(ZVPattern *p_pattern);
// The image's size in user space (its bounds through the pattern's transform, each side rounded up).
bool ZVPatternGetImageSize(ZVPattern *p_pattern, uint32_t &r_width, uint32_t &r_height);
// The image to paint with at the context transform, and the transform to paint it with; the image is one
// reference for the caller, given back with ZVPatternUnlockImage.
bool ZVPatternLockImage(ZVPattern *p_pattern, const ZVGAffineTransform &p_context_transform, ZVGImageRef &r_image,
                        ZVGAffineTransform &r_transform);
void ZVPatternUnlockImage(ZVPattern *p_pattern, ZVGImageRef p_image);

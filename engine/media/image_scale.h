// Resampling, mirroring, rotating and cropping of bitmaps.
//
// The resize quality is the image property's value everywhere in the engine: 0 "normal" (nearest pixel),
// 1 "good" (bilinear), 2 "best" (cubic spline). A drawing filter number is derived from it in one place
// (ZVImageResizeQualityToFilter) and never passed back in as a quality.
#pragma once

#include <cstdint>

#include "engine/media/image_bitmap.h"

enum ZVImageResizeQuality : uint32_t
{
    kZVImageResizeNormal = 0,
    kZVImageResizeGood = 1,
    kZVImageResizeBest = 2,
};

// The drawing filter of a resize quality: 0 normal, 2 good, 3 best.
uint32_t ZVImageResizeQualityToFilter(uint32_t p_quality);

// A new bitmap of the size; a zero side gives an empty bitmap. Has-mask is copied; has-alpha too, except
// that the smoothing qualities set it to has-mask (mask edges turn into partial alpha). False for an
// unknown quality or when memory runs out.
bool ZVImageBitmapScale(const ZVImageBitmap *p_source, uint32_t p_width, uint32_t p_height, uint32_t p_quality,
                        ZVImageBitmap *&r_bitmap);
// In place.
void ZVImageBitmapFlip(ZVImageBitmap *p_bitmap, bool p_horizontal, bool p_vertical);
// A new bitmap turned anticlockwise by the angle in degrees: quarter turns move pixels exactly (90 takes
// the top-right pixel to the top-left), the rest of the angle resamples (bilinear when smooth, else the
// nearest pixel) into the rotated bounds, the corners outside the source taking the background pixel.
bool ZVImageBitmapRotate(const ZVImageBitmap *p_source, int32_t p_angle, bool p_smooth, uint32_t p_background,
                         ZVImageBitmap *&r_bitmap);
// The size of the box that holds a width × height rectangle turned by the angle (degrees), rounded up.
// Quarter turns are exact (100 × 51 turned by 90 is 51 × 100): the double-precision cosine of 90 degrees
// is not 0 and would round a side up by one.
void ZVImageRotatedBounds(uint32_t p_width, uint32_t p_height, int32_t p_angle, uint32_t &r_width, uint32_t &r_height);
// The part of the bitmap inside the rectangle (bitmap coordinates); parts outside it are transparent.
bool ZVImageBitmapCrop(const ZVImageBitmap *p_source, int32_t p_left, int32_t p_top, uint32_t p_width,
                       uint32_t p_height, ZVImageBitmap *&r_bitmap);

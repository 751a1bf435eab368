// Bitmaps drawn through an affine transform by the graphics library: what a turned image looks like at a
// size.
#pragma once

#include <cstdint>

#include "engine/media/image_bitmap.h"
#include "graphics/geometry.h"

// A new cleared bitmap of the target size with the source drawn into it through the transform (source
// pixels to target pixels) with the drawing filter (ZVImageResizeQualityToFilter); its transparency flags
// computed from the result.
bool ZVImageRenderTransformed(const ZVImageBitmap *p_source, const ZVGAffineTransform &p_transform, uint32_t p_filter,
                              uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap);

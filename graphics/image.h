// Images: pictures over the renderer's pixels, reference-counted atomically (any thread may release).
// Pixels are premultiplied 0xAARRGGBB words, or 8-bit alpha.
#pragma once

#include <cstdint>

#include "graphics/geometry.h"
#include "graphics/raster.h"

typedef struct ZVGImage *ZVGImageRef;

// Copies the pixels.
bool ZVGImageCreateWithRaster(const ZVGRaster &p_raster, ZVGImageRef &r_image);
// Uses the pixels in place (unpremultiplied pixels are copied after all, premultiplied): the caller keeps
// them alive and unchanged for the image's life. The stride must be a multiple of 4.
bool ZVGImageCreateWithRasterNoCopy(const ZVGRaster &p_raster, ZVGImageRef &r_image);
// Takes over the malloc block of the raster, freed with the last user; once taken, a failure frees it.
bool ZVGImageCreateWithRasterAndRelease(const ZVGRaster &p_raster, ZVGImageRef &r_image);
bool ZVGImageCreateWithRasterInMode(const ZVGRaster &p_raster, ZVGRasterMode p_mode, ZVGImageRef &r_image);
ZVGImageRef ZVGImageRetain(ZVGImageRef p_image);
void ZVGImageRelease(ZVGImageRef p_image);
bool ZVGImageIsValid(ZVGImageRef p_image);
// The image must not be null.
int32_t ZVGImageGetWidth(ZVGImageRef p_image);
int32_t ZVGImageGetHeight(ZVGImageRef p_image);
// {0, 0} for a null or invalid image.
ZVGSize ZVGImageGetSize(ZVGImageRef p_image);
bool ZVGImageIsOpaque(ZVGImageRef p_image);
// The pixels stay at that address while the image lives.
bool ZVGImageGetRaster(ZVGImageRef p_image, ZVGRaster &r_raster);
// The alpha byte of an alpha-only image, else the premultiplied pixel word.
bool ZVGImageGetPixel(ZVGImageRef p_image, int32_t p_x, int32_t p_y, uint32_t &r_value);
bool ZVGImageHasPartialTransparency(ZVGImageRef p_image);

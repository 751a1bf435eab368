// Caller pixels handed to or read from the library. 32-bit pixels are little-endian 0xAARRGGBB words.
#pragma once

#include <cstdint>

// 0 xRGB (alpha byte ignored: opaque), 1 premultiplied ARGB, 2 unpremultiplied ARGB (premultiplied on the
// way in), 3 alpha only (8 bits a pixel). Any other value is read as alpha only.
typedef int32_t ZVGRasterFormat;
enum
{
    kZVGRasterFormatXRGB = 0,
    kZVGRasterFormatPremultipliedARGB = 1,
    kZVGRasterFormatUnpremultipliedARGB = 2,
    kZVGRasterFormatAlpha = 3,
};

struct ZVGRaster
{
    ZVGRasterFormat format;
    uint32_t width, height;
    uint32_t stride;
    void *pixels;
};

// How a raster becomes the renderer's pixels: used in place, taken over (a malloc block the library
// frees), or copied.
enum ZVGRasterMode
{
    kZVGRasterModeNoCopy = 0,
    kZVGRasterModeAdopt = 1,
    kZVGRasterModeCopy = 2,
};

// An alpha-only raster of the size (stride = width) over one zeroed malloc block, which
// ZVGImageCreateWithRasterAndRelease may take over. False when the size is 0 or too large, or memory runs out.
bool ZVGRasterCreateAlpha(uint32_t p_width, uint32_t p_height, ZVGRaster &r_raster);
// Frees the pixels of a raster made here and clears the pointer; none allowed.
void ZVGRasterFreePixels(ZVGRaster &x_raster);

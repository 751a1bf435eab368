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

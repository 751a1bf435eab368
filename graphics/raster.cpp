// Rasters whose pixels the library allocates: malloc blocks, so that an image can adopt them.
#include "graphics/raster.h"

#include <cstdint>
#include <cstdlib>

bool ZVGRasterCreateAlpha(uint32_t p_width, uint32_t p_height, ZVGRaster &r_raster)
{
    // Kept to what a renderer's int sizes and 32-bit strides can describe.
    if (p_width == 0 || p_height == 0 || p_width > INT32_MAX || p_height > INT32_MAX ||
        uint64_t(p_width) * p_height > uint64_t(INT32_MAX))
        return false;
    void *t_pixels = std::calloc(size_t(p_width) * p_height, 1);
    if (t_pixels == nullptr)
        return false;
    r_raster.format = kZVGRasterFormatAlpha;
    r_raster.width = p_width;
    r_raster.height = p_height;
    r_raster.stride = p_width;
    r_raster.pixels = t_pixels;
    return true;
}

void ZVGRasterFreePixels(ZVGRaster &x_raster)
{
    std::free(x_raster.pixels);
    x_raster.pixels = nullptr;
}

// The image record and the raster bridge. Private to graphics/.
#pragma once

#include <cairo.h>

#include <atomic>

#include "graphics/image.h"

struct ZVGImage
{
    // One reference to the renderer's pixels, which other images and contexts may share.
    cairo_surface_t *surface;
    bool valid;
    std::atomic<int32_t> references;
};

// The raster as a renderer surface in the given mode (see ZVGRasterMode).
bool ZVGRasterToCairoSurface(const ZVGRaster &p_raster, ZVGRasterMode p_mode, cairo_surface_t *&r_surface);
// An image sharing the surface's pixels (the image holds its own reference).
bool ZVGImageCreateWithCairoSurface(cairo_surface_t *p_surface, ZVGImageRef &r_image);

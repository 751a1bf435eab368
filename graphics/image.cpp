// Images over renderer surfaces, and the bridge from caller rasters.
#include <cstdlib>
#include <cstring>
#include <new>

#include "graphics/image_private.h"
#include "graphics/shared_libraries.h"

namespace
{
// Turns caller rasters into cairo image surfaces and wraps those in atomically counted image
// records. Each raster constructor goes through ZVGRasterToCairoSurface, which copies the pixels,
// borrows them or takes over their block; the image then holds its own surface reference and the
// temporary one is dropped. Queries read size, format and pixels straight from the surface, so the
// record keeps no second copy of them. The last release drops the surface reference, and an
// adopted block is freed when cairo destroys the surface.
cairo_format_t FormatOf(ZVGRasterFormat p_format)
{
    switch (p_format)
    {
    case kZVGRasterFormatXRGB:
        return CAIRO_FORMAT_RGB24;
    case kZVGRasterFormatPremultipliedARGB:
    case kZVGRasterFormatUnpremultipliedARGB:
        return CAIRO_FORMAT_ARGB32;
    default:
        return CAIRO_FORMAT_A8;
    }
}

uint32_t BytesPerPixel(cairo_format_t p_format)
{
    return p_format == CAIRO_FORMAT_A8 ? 1 : 4;
}

// round(c · a / 255) for each colour channel; alpha unchanged.
uint32_t Premultiply(uint32_t p)
{
    // Red and blue are multiplied together in one word, 16 bits apart. The largest product plus
    // rounding, 255 * 255 + 128 = 65153, still fits 16 bits, so neither spills into the other.
    // Adding the high byte back before the shift makes the division by 255 exact: red 255 at alpha
    // 128 gives 32640, then 32768, then 32896, and the high byte is 128.
    uint32_t a = p >> 24;
    uint32_t rb = (p & 0x00FF00FF) * a + 0x00800080;
    uint32_t g = ((p >> 8) & 0xFF) * a + 0x80;
    return (((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF) | ((g + ((g >> 8) & 0xFF)) & 0x0000FF00) | (a << 24);
}

// Cairo identifies user data by the address of its key, so the contents do not matter but the
// object must have static lifetime.
const cairo_user_data_key_t s_adopted_key = {};

void FreeAdopted(void *p_block)
{
    std::free(p_block);
}

// Cairo reports a failed creation through an error surface rather than null. On false that surface
// has already been destroyed here, so the caller must neither use nor destroy it again.
bool IsUsable(cairo_surface_t *p_surface)
{
    if (g_cairo.cairo_surface_status(p_surface) == CAIRO_STATUS_SUCCESS)
        return true;
    g_cairo.cairo_surface_destroy(p_surface);
    return false;
}
} // namespace

bool ZVGRasterToCairoSurface(const ZVGRaster &p_raster, ZVGRasterMode p_mode, cairo_surface_t *&r_surface)
{
    // Every image and every context over given pixels starts here: the first opens the renderer.
    if (!ZVGSharedLibraryOpen(kZVGSharedLibraryCairo))
        return false;
    cairo_format_t t_format = FormatOf(p_raster.format);
    // Cairo takes signed int dimensions; checking first keeps the casts below from turning large
    // sizes negative.
    if (p_raster.width > INT32_MAX || p_raster.height > INT32_MAX)
        return false;
    int t_width = int(p_raster.width), t_height = int(p_raster.height);
    bool t_unpremultiplied = p_raster.format == kZVGRasterFormatUnpremultipliedARGB;
    // Borrowed pixels belong to the caller and must not be rewritten, so unpremultiplied ones are
    // copied instead. Adopted ones keep their mode and are converted in place further down.
    ZVGRasterMode t_mode = t_unpremultiplied && p_mode != kZVGRasterModeAdopt ? kZVGRasterModeCopy : p_mode;
    // Computed in 64 bits, as four bytes times the largest accepted width exceeds 32 bits. A
    // stride shorter than this would make rows overlap; a raster of height 0 may have null pixels.
    uint64_t t_row_bytes = uint64_t(p_raster.width) * BytesPerPixel(t_format);
    if (t_height > 0 && (p_raster.pixels == nullptr || p_raster.stride < t_row_bytes))
        return false;
    cairo_surface_t *t_surface;
    if (t_mode == kZVGRasterModeCopy)
    {
        t_surface = g_cairo.cairo_image_surface_create(t_format, t_width, t_height);
        if (!IsUsable(t_surface))
            return false;
        // Cairo requires a flush before its pixels are touched directly and a mark_dirty
        // afterwards, or it may work from stale contents.
        g_cairo.cairo_surface_flush(t_surface);
        unsigned char *t_pixels = g_cairo.cairo_image_surface_get_data(t_surface);
        size_t t_stride = size_t(g_cairo.cairo_image_surface_get_stride(t_surface));
        const unsigned char *t_source = static_cast<const unsigned char *>(p_raster.pixels);
        for (int y = 0; y < t_height; y++)
        {
            // The two strides can differ, so rows are placed separately and only t_row_bytes of
            // each are copied; source padding is never read.
            const unsigned char *t_from = t_source + size_t(y) * p_raster.stride;
            unsigned char *t_to = t_pixels + size_t(y) * t_stride;
            if (!t_unpremultiplied)
                std::memcpy(t_to, t_from, size_t(t_row_bytes));
            else
                for (int x = 0; x < t_width; x++)
                {
                    uint32_t t_pixel;
                    // Copy mode sets no alignment rule for the source, so words are moved with
                    // memcpy rather than read through a uint32_t pointer.
                    std::memcpy(&t_pixel, t_from + 4 * size_t(x), 4);
                    t_pixel = Premultiply(t_pixel);
                    std::memcpy(t_to + 4 * size_t(x), &t_pixel, 4);
                }
        }
        g_cairo.cairo_surface_mark_dirty(t_surface);
        r_surface = t_surface;
        return true;
    }
    // The renderer reads rows at a stride that is a multiple of 4 bytes.
    if (p_raster.stride % 4 != 0 || p_raster.stride > INT32_MAX)
        return false;
    // The surface uses this memory directly and does not own it. A failure up to and including the
    // check below leaves the block with the caller, even in adopt mode.
    t_surface = g_cairo.cairo_image_surface_create_for_data(static_cast<unsigned char *>(p_raster.pixels), t_format,
                                                            t_width, t_height, int(p_raster.stride));
    if (!IsUsable(t_surface))
        return false;
    if (t_mode == kZVGRasterModeAdopt)
    {
        // From here the block is the library's: freed with the surface, or now if that cannot be arranged.
        if (g_cairo.cairo_surface_set_user_data(t_surface, &s_adopted_key, p_raster.pixels, FreeAdopted) !=
            CAIRO_STATUS_SUCCESS)
        {
            g_cairo.cairo_surface_destroy(t_surface);
            std::free(p_raster.pixels);
            return false;
        }
        // Only adopt mode can get here with unpremultiplied pixels. The stride check above keeps
        // the rows four bytes apart in alignment, as the word access below needs.
        if (t_unpremultiplied)
        {
            unsigned char *t_pixels = static_cast<unsigned char *>(p_raster.pixels);
            for (int y = 0; y < t_height; y++)
            {
                uint32_t *t_row = reinterpret_cast<uint32_t *>(t_pixels + size_t(y) * p_raster.stride);
                for (int x = 0; x < t_width; x++)
                    t_row[x] = Premultiply(t_row[x]);
            }
            g_cairo.cairo_surface_mark_dirty(t_surface);
        }
    }
    r_surface = t_surface;
    return true;
}

// Adds a reference to the surface instead of taking the caller's, so the caller still has to
// destroy its own whether this succeeds or fails.
bool ZVGImageCreateWithCairoSurface(cairo_surface_t *p_surface, ZVGImageRef &r_image)
{
    if (!ZVGSharedLibraryOpen(kZVGSharedLibraryCairo))
        return false;
    ZVGImage *t_image = new (std::nothrow) ZVGImage();
    if (t_image == nullptr)
        return false;
    t_image->surface = g_cairo.cairo_surface_reference(p_surface);
    t_image->valid = true;
    t_image->references = 1;
    r_image = t_image;
    return true;
}

bool ZVGImageCreateWithRasterInMode(const ZVGRaster &p_raster, ZVGRasterMode p_mode, ZVGImageRef &r_image)
{
    cairo_surface_t *t_surface;
    if (!ZVGRasterToCairoSurface(p_raster, p_mode, t_surface))
        return false;
    // The temporary reference goes; the pixels live on in the image (an adopted block is freed if not).
    bool t_success = ZVGImageCreateWithCairoSurface(t_surface, r_image);
    g_cairo.cairo_surface_destroy(t_surface);
    return t_success;
}

bool ZVGImageCreateWithRaster(const ZVGRaster &p_raster, ZVGImageRef &r_image)
{
    return ZVGImageCreateWithRasterInMode(p_raster, kZVGRasterModeCopy, r_image);
}

bool ZVGImageCreateWithRasterNoCopy(const ZVGRaster &p_raster, ZVGImageRef &r_image)
{
    return ZVGImageCreateWithRasterInMode(p_raster, kZVGRasterModeNoCopy, r_image);
}

bool ZVGImageCreateWithRasterAndRelease(const ZVGRaster &p_raster, ZVGImageRef &r_image)
{
    return ZVGImageCreateWithRasterInMode(p_raster, kZVGRasterModeAdopt, r_image);
}

ZVGImageRef ZVGImageRetain(ZVGImageRef p_image)
{
    if (p_image != nullptr)
        p_image->references.fetch_add(1);
    return p_image;
}

void ZVGImageRelease(ZVGImageRef p_image)
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last owner, and exactly
    // one thread sees it.
    if (p_image == nullptr || p_image->references.fetch_sub(1) != 1)
        return;
    g_cairo.cairo_surface_destroy(p_image->surface);
    delete p_image;
}

bool ZVGImageIsValid(ZVGImageRef p_image)
{
    return p_image != nullptr && p_image->valid;
}

int32_t ZVGImageGetWidth(ZVGImageRef p_image)
{
    return g_cairo.cairo_image_surface_get_width(p_image->surface);
}

int32_t ZVGImageGetHeight(ZVGImageRef p_image)
{
    return g_cairo.cairo_image_surface_get_height(p_image->surface);
}

ZVGSize ZVGImageGetSize(ZVGImageRef p_image)
{
    if (!ZVGImageIsValid(p_image))
        return {0, 0};
    return {float(ZVGImageGetWidth(p_image)), float(ZVGImageGetHeight(p_image))};
}

// Judged by format alone: an ARGB32 image whose alpha is 255 throughout still counts as not
// opaque.
bool ZVGImageIsOpaque(ZVGImageRef p_image)
{
    return p_image != nullptr && g_cairo.cairo_image_surface_get_format(p_image->surface) == CAIRO_FORMAT_RGB24;
}

bool ZVGImageGetRaster(ZVGImageRef p_image, ZVGRaster &r_raster)
{
    if (!ZVGImageIsValid(p_image) || p_image->surface == nullptr)
        return false;
    // Finishes pending drawing so that the address handed out shows current pixels. That memory
    // stays owned by the surface; the caller must not free it.
    g_cairo.cairo_surface_flush(p_image->surface);
    cairo_format_t t_format = g_cairo.cairo_image_surface_get_format(p_image->surface);
    r_raster.format = t_format == CAIRO_FORMAT_A8      ? kZVGRasterFormatAlpha
                      : t_format == CAIRO_FORMAT_RGB24 ? kZVGRasterFormatXRGB
                                                       : kZVGRasterFormatPremultipliedARGB;
    r_raster.width = uint32_t(g_cairo.cairo_image_surface_get_width(p_image->surface));
    r_raster.height = uint32_t(g_cairo.cairo_image_surface_get_height(p_image->surface));
    r_raster.stride = uint32_t(g_cairo.cairo_image_surface_get_stride(p_image->surface));
    r_raster.pixels = g_cairo.cairo_image_surface_get_data(p_image->surface);
    return true;
}

bool ZVGImageGetPixel(ZVGImageRef p_image, int32_t p_x, int32_t p_y, uint32_t &r_value)
{
    ZVGRaster t_raster;
    // The casts fold the negative check into the upper bound: -1 becomes 4294967295, beyond the
    // largest possible width.
    if (!ZVGImageGetRaster(p_image, t_raster) || uint32_t(p_x) >= t_raster.width || uint32_t(p_y) >= t_raster.height)
        return false;
    const unsigned char *t_row = static_cast<const unsigned char *>(t_raster.pixels) + size_t(p_y) * t_raster.stride;
    if (t_raster.format == kZVGRasterFormatAlpha)
        r_value = t_row[p_x];
    else
        std::memcpy(&r_value, t_row + 4 * size_t(p_x), 4);
    return true;
}

// True as soon as one pixel has an alpha strictly between 0 and 255; an image made only of fully
// clear and fully solid pixels gives false, as does a null or invalid one.
bool ZVGImageHasPartialTransparency(ZVGImageRef p_image)
{
    if (p_image == nullptr || ZVGImageIsOpaque(p_image))
        return false;
    ZVGRaster t_raster;
    if (!ZVGImageGetRaster(p_image, t_raster))
        return false;
    // Alpha-only images are reported as partial without a scan, even if their bytes are all 0 or
    // 255.
    if (t_raster.format == kZVGRasterFormatAlpha)
        return true;
    for (uint32_t y = 0; y < t_raster.height; y++)
    {
        const uint32_t *t_row =
            reinterpret_cast<const uint32_t *>(static_cast<const unsigned char *>(t_raster.pixels) + size_t(y) * t_raster.stride);
        for (uint32_t x = 0; x < t_raster.width; x++)
        {
            uint32_t t_alpha = t_row[x] >> 24;
            if (t_alpha != 0 && t_alpha != 255)
                return true;
        }
    }
    return false;
}

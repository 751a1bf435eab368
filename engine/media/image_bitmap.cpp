// Bitmap storage, transparency scans, premultiplication, 1-bit masks, flipped copies, compositing, opaque
// bounds, rasters and graphics images over the pixels, and the indexed form with the conversions to it.
#include "engine/media/image_bitmap.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/media/image_palette.h"
#include "engine/objects/engine_utilities.h"
#include "engine/runtime/screen.h"
#include "graphics/pixel_combiner.h"
#include "platform/parallel_tasks.h"

namespace
{

// Every pixel, row by row, replaced by what the function makes of it.
template <class Map> void MapPixels(ZVImageBitmap *p_bitmap, Map p_map)
{
    for (uint32_t y = 0; y < p_bitmap->height; y++)
    {
        uint32_t *t_row = p_bitmap->Row(y);
        for (uint32_t x = 0; x < p_bitmap->width; x++)
            t_row[x] = p_map(t_row[x]);
    }
}

// The pixel with its alpha as given and each colour channel passed through the function.
template <class Map> uint32_t MapChannels(uint32_t p_pixel, uint32_t p_alpha, Map p_map)
{
    return p_alpha << 24 | p_map((p_pixel >> 16) & 0xff) << 16 | p_map((p_pixel >> 8) & 0xff) << 8 |
           p_map(p_pixel & 0xff);
}

// The flags of a bitmap whose every pixel has this alpha: an empty bitmap has no transparency.
void SetUniformAlphaFlags(ZVImageBitmap *p_bitmap, uint32_t p_alpha)
{
    p_bitmap->has_mask = p_alpha != 255 && p_bitmap->width != 0 && p_bitmap->height != 0;
    p_bitmap->has_alpha = p_bitmap->has_mask && p_alpha != 0;
}

// A new bitmap of the source's size and transparency, its pixels written by the function.
template <class Fill> bool CopyWith(const ZVImageBitmap *p_source, ZVImageBitmap *&r_copy, Fill p_fill)
{
    ZVImageBitmap *t_copy = nullptr;
    if (!ZVImageBitmapCreate(p_source->width, p_source->height, t_copy))
        return false;
    p_fill(t_copy);
    t_copy->has_mask = p_source->has_mask;
    t_copy->has_alpha = p_source->has_alpha;
    r_copy = t_copy;
    return true;
}

} // namespace

bool ZVImageBitmapSizeIsValid(uint64_t p_width, uint64_t p_height)
{
    return p_width <= kZVImageBitmapMaxSide && p_height <= kZVImageBitmapMaxSide &&
           p_width * p_height <= kZVImageBitmapMaxPixels;
}

bool ZVImageBitmapCreate(uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap)
{
    if (!ZVImageBitmapSizeIsValid(p_width, p_height))
        return false;
    ZVImageBitmap *t_bitmap = new (std::nothrow) ZVImageBitmap();
    if (t_bitmap == nullptr)
        return false;
    t_bitmap->width = p_width;
    t_bitmap->height = p_height;
    t_bitmap->stride = p_width * 4;
    size_t t_count = size_t(p_width) * p_height;
    if (t_count != 0)
    {
        t_bitmap->pixels = new (std::nothrow) uint32_t[t_count];
        if (t_bitmap->pixels == nullptr)
        {
            delete t_bitmap;
            return false;
        }
    }
    r_bitmap = t_bitmap;
    return true;
}

void ZVImageBitmapDestroy(ZVImageBitmap *p_bitmap)
{
    if (p_bitmap == nullptr)
        return;
    delete[] p_bitmap->pixels;
    delete p_bitmap;
}

bool ZVImageBitmapCopy(const ZVImageBitmap *p_source, ZVImageBitmap *&r_copy)
{
    return CopyWith(p_source, r_copy, [p_source](ZVImageBitmap *t_copy) {
        // A bitmap without pixels (a side of 0, as a GIF screen may give) has no rows to copy.
        if (p_source->pixels != nullptr)
            for (uint32_t y = 0; y < p_source->height; y++)
                std::memcpy(t_copy->Row(y), p_source->Row(y), size_t(p_source->width) * 4);
    });
}

void ZVImageBitmapFill(ZVImageBitmap *p_bitmap, uint32_t p_pixel)
{
    MapPixels(p_bitmap, [p_pixel](uint32_t) { return p_pixel; });
    SetUniformAlphaFlags(p_bitmap, p_pixel >> 24);
}

void ZVImageBitmapClear(ZVImageBitmap *p_bitmap)
{
    ZVImageBitmapFill(p_bitmap, 0);
}

void ZVImageBitmapCheckTransparency(ZVImageBitmap *p_bitmap)
{
    bool t_mask = false, t_alpha = false;
    for (uint32_t y = 0; y < p_bitmap->height && !t_alpha; y++)
    {
        const uint32_t *t_row = p_bitmap->Row(y);
        for (uint32_t x = 0; x < p_bitmap->width; x++)
        {
            uint32_t t_a = t_row[x] >> 24;
            if (t_a != 255)
            {
                t_mask = true;
                if (t_a != 0)
                {
                    t_alpha = true;
                    break;
                }
            }
        }
    }
    p_bitmap->has_mask = t_mask;
    p_bitmap->has_alpha = t_alpha;
}

void ZVImageBitmapSetAlpha(ZVImageBitmap *p_bitmap, uint8_t p_alpha)
{
    MapPixels(p_bitmap, [p_alpha](uint32_t p) { return (p & 0x00FFFFFFu) | uint32_t(p_alpha) << 24; });
    SetUniformAlphaFlags(p_bitmap, p_alpha);
}

void ZVImageBitmapPremultiply(ZVImageBitmap *p_bitmap)
{
    MapPixels(p_bitmap, ZVImagePremultiplyPixel);
}

void ZVImageBitmapUnpremultiply(ZVImageBitmap *p_bitmap)
{
    MapPixels(p_bitmap, [](uint32_t p) {
        uint32_t a = p >> 24;
        if (a == 255 || a == 0)
            return p;
        return MapChannels(p, a, [a](uint32_t c) {
            uint32_t v = (c * 255 + a / 2) / a;
            return v > 255 ? 255u : v;
        });
    });
}

void ZVImageBitmapUnpremultiplySaturating(ZVImageBitmap *p_bitmap)
{
    if (!p_bitmap->has_mask)
        return;
    MapPixels(p_bitmap, [](uint32_t p) {
        uint32_t a = p >> 24;
        if (a == 255)
            return p;
        if (a == 0)
            return 0u;
        return MapChannels(p, a, [a](uint32_t c) { return std::min<uint32_t>(255, c * 255 / a); });
    });
}

void ZVImageBitmapFixPremultiplied(ZVImageBitmap *p_bitmap)
{
    if (!p_bitmap->has_mask)
        return;
    MapPixels(p_bitmap, [](uint32_t p) {
        uint32_t a = p >> 24;
        if (a == 0)
            return 0u;
        return MapChannels(p, a, [a](uint32_t c) { return std::min(c, a); });
    });
}

bool ZVImageBitmapHasMask(const ZVImageBitmap *p_bitmap)
{
    return p_bitmap != nullptr && p_bitmap->has_mask;
}

bool ZVImageBitmapHasTransparency(const ZVImageBitmap *p_bitmap, bool &r_has_alpha)
{
    r_has_alpha = p_bitmap != nullptr && p_bitmap->has_alpha;
    return p_bitmap != nullptr && p_bitmap->has_mask;
}

bool ZVImageBitmapApplyMask(ZVImageBitmap *p_bitmap, const uint8_t *p_mask, uint32_t p_row_bytes)
{
    if (uint64_t(p_row_bytes) * 8 < p_bitmap->width)
        return false;
    bool t_clear_bit = false;
    for (uint32_t y = 0; y < p_bitmap->height; y++)
    {
        uint32_t *t_row = p_bitmap->Row(y);
        const uint8_t *t_bits = p_mask + size_t(y) * p_row_bytes;
        for (uint32_t x = 0; x < p_bitmap->width; x++)
        {
            bool t_set = (t_bits[x >> 3] & (0x80 >> (x & 7))) != 0;
            t_row[x] = (t_row[x] & 0x00FFFFFFu) | (t_set ? 0xFF000000u : 0);
            t_clear_bit = t_clear_bit || !t_set;
        }
    }
    p_bitmap->has_mask = t_clear_bit;
    p_bitmap->has_alpha = false;
    return true;
}

bool ZVImageBitmapCreateMask(const ZVImageBitmap *p_bitmap, uint8_t p_threshold, uint8_t *r_mask,
                             uint32_t p_row_bytes)
{
    if (uint64_t(p_row_bytes) * 8 < p_bitmap->width)
        return false;
    uint32_t t_used = (p_bitmap->width + 7) / 8;
    for (uint32_t y = 0; y < p_bitmap->height; y++)
    {
        const uint32_t *t_row = p_bitmap->Row(y);
        uint8_t *t_bits = r_mask + size_t(y) * p_row_bytes;
        std::memset(t_bits, 0, t_used);
        for (uint32_t x = 0; x < p_bitmap->width; x++)
            if ((t_row[x] >> 24) > p_threshold)
                t_bits[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return true;
}

bool ZVImageBitmapCopyFlippedVertically(const ZVImageBitmap *p_bitmap, ZVImageBitmap *&r_copy)
{
    return CopyWith(p_bitmap, r_copy, [p_bitmap](ZVImageBitmap *t_copy) {
        for (uint32_t y = 0; y < p_bitmap->height; y++)
            std::memcpy(t_copy->Row(p_bitmap->height - 1 - y), p_bitmap->Row(y), size_t(p_bitmap->width) * 4);
    });
}

bool ZVImageBitmapCopyFlippedHorizontally(const ZVImageBitmap *p_bitmap, ZVImageBitmap *&r_copy)
{
    return CopyWith(p_bitmap, r_copy, [p_bitmap](ZVImageBitmap *t_copy) {
        for (uint32_t y = 0; y < p_bitmap->height; y++)
        {
            const uint32_t *t_from = p_bitmap->Row(y);
            uint32_t *t_to = t_copy->Row(y);
            for (uint32_t x = 0; x < p_bitmap->width; x++)
                t_to[p_bitmap->width - 1 - x] = t_from[x];
        }
    });
}

bool ZVImageBitmapCopyFlipped(const ZVImageBitmap *p_bitmap, bool p_horizontal, ZVImageBitmap *&r_copy)
{
    return p_horizontal ? ZVImageBitmapCopyFlippedHorizontally(p_bitmap, r_copy)
                        : ZVImageBitmapCopyFlippedVertically(p_bitmap, r_copy);
}

void ZVImageBitmapCompositeOver(const ZVImageBitmap *p_source, const ZVRectangle &p_rect,
                                ZVImageBitmap *x_destination, int32_t p_x, int32_t p_y)
{
    // The source rectangle cut to the source, then the destination's share of it cut to the destination.
    int64_t sx = p_rect.x, sy = p_rect.y, w = p_rect.width, h = p_rect.height, dx = p_x, dy = p_y;
    if (sx < 0)
    {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0)
    {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    if (dx < 0)
    {
        w += dx;
        sx -= dx;
        dx = 0;
    }
    if (dy < 0)
    {
        h += dy;
        sy -= dy;
        dy = 0;
    }
    w = std::min({w, int64_t(p_source->width) - sx, int64_t(x_destination->width) - dx});
    h = std::min({h, int64_t(p_source->height) - sy, int64_t(x_destination->height) - dy});
    if (w <= 0 || h <= 0)
        return;
    // The combiner takes a premultiplied destination.
    x_destination->has_mask = true;
    ZVImageBitmapPremultiply(x_destination);
    ZVPixelCombineStraightOver(x_destination->Row(uint32_t(dy)) + dx, int32_t(x_destination->stride),
                               p_source->Row(uint32_t(sy)) + sx, int32_t(p_source->stride), uint32_t(w),
                               uint32_t(h), 255);
    ZVImageBitmapUnpremultiply(x_destination);
    ZVImageBitmapCheckTransparency(x_destination);
}

ZVRectangle ZVImageBitmapGetOpaqueBounds(const ZVImageBitmap *p_bitmap, uint8_t p_threshold)
{
    if (!p_bitmap->has_mask)
        return ZVRectangle{0, 0, uint16_t(p_bitmap->width), uint16_t(p_bitmap->height)};
    int32_t t_left = INT32_MAX, t_top = INT32_MAX, t_right = -1, t_bottom = -1;
    for (uint32_t y = 0; y < p_bitmap->height; y++)
    {
        const uint32_t *t_row = p_bitmap->Row(y);
        for (uint32_t x = 0; x < p_bitmap->width; x++)
            if ((t_row[x] >> 24) > p_threshold)
            {
                t_left = std::min(t_left, int32_t(x));
                t_right = std::max(t_right, int32_t(x));
                t_top = std::min(t_top, int32_t(y));
                t_bottom = std::max(t_bottom, int32_t(y));
            }
    }
    if (t_right < 0)
        return ZVRectangle{0, 0, 0, 0};
    return ZVU_set_rect32(t_left, t_top, t_right - t_left + 1, t_bottom - t_top + 1);
}

bool ZVImageBitmapGetRaster(const ZVImageBitmap *p_bitmap, bool p_premultiplied, ZVGRaster &r_raster)
{
    if (p_bitmap == nullptr)
        return false;
    r_raster.format = !p_bitmap->has_mask ? kZVGRasterFormatXRGB
                      : p_premultiplied   ? kZVGRasterFormatPremultipliedARGB
                                          : kZVGRasterFormatUnpremultipliedARGB;
    r_raster.width = p_bitmap->width;
    r_raster.height = p_bitmap->height;
    r_raster.stride = p_bitmap->stride;
    r_raster.pixels = p_bitmap->pixels;
    return true;
}

bool ZVImageBitmapInitWithRaster(const ZVGRaster &p_raster, ZVImageBitmap &r_bitmap)
{
    if (p_raster.format != kZVGRasterFormatXRGB && p_raster.format != kZVGRasterFormatPremultipliedARGB &&
        p_raster.format != kZVGRasterFormatUnpremultipliedARGB)
        return false;
    if (!ZVImageBitmapSizeIsValid(p_raster.width, p_raster.height) || uint64_t(p_raster.stride) < uint64_t(p_raster.width) * 4 ||
        p_raster.stride % 4 != 0)
        return false;
    r_bitmap.width = p_raster.width;
    r_bitmap.height = p_raster.height;
    r_bitmap.stride = p_raster.stride;
    r_bitmap.pixels = static_cast<uint32_t *>(p_raster.pixels);
    // Foreign pixels are not scanned: a raster with alpha is taken to use it.
    r_bitmap.has_mask = r_bitmap.has_alpha = p_raster.format != kZVGRasterFormatXRGB;
    return true;
}

bool ZVImageBitmapCopyAsGImage(const ZVImageBitmap *p_bitmap, bool p_premultiplied, ZVGImageRef &r_image)
{
    ZVGRaster t_raster;
    return ZVImageBitmapGetRaster(p_bitmap, p_premultiplied, t_raster) && ZVGImageCreateWithRaster(t_raster, r_image);
}

bool ZVImageBitmapCopyAsGImageAndRelease(ZVImageBitmap *&x_bitmap, bool p_premultiplied, ZVGImageRef &r_image)
{
    if (!ZVImageBitmapCopyAsGImage(x_bitmap, p_premultiplied, r_image))
        return false;
    ZVImageBitmapDestroy(x_bitmap);
    x_bitmap = nullptr;
    return true;
}

bool ZVImageIndexedBitmapCreate(uint32_t p_width, uint32_t p_height, ZVImageIndexedBitmap *&r_indexed)
{
    if (!ZVImageBitmapSizeIsValid(p_width, p_height))
        return false;
    ZVImageIndexedBitmap *t_indexed = new (std::nothrow) ZVImageIndexedBitmap();
    if (t_indexed == nullptr)
        return false;
    t_indexed->width = p_width;
    t_indexed->height = p_height;
    t_indexed->stride = p_width;
    // One byte more than needed so that an empty bitmap has a block too. Zeroed by the allocator: a big
    // block comes as fresh pages, already zero, which a zeroing of our own would touch one by one on this
    // thread before the conversion's bands write them at once (a ninth of a big snapshot's export).
    t_indexed->indices = static_cast<uint8_t *>(std::calloc(size_t(p_width) * p_height + 1, 1));
    if (t_indexed->indices == nullptr)
    {
        delete t_indexed;
        return false;
    }
    r_indexed = t_indexed;
    return true;
}

void ZVImageIndexedBitmapDestroy(ZVImageIndexedBitmap *p_indexed)
{
    if (p_indexed == nullptr)
        return;
    std::free(p_indexed->indices);
    delete p_indexed;
}

bool ZVImageIndexedBitmapHasTransparentIndex(const ZVImageIndexedBitmap *p_indexed)
{
    return p_indexed->transparent_index < p_indexed->palette_count;
}

bool ZVImageIndexedBitmapAddTransparentIndex(ZVImageIndexedBitmap *x_indexed)
{
    if (ZVImageIndexedBitmapHasTransparentIndex(x_indexed))
        return true;
    if (x_indexed->palette_count == 256)
        return false;
    x_indexed->transparent_index = x_indexed->palette_count;
    x_indexed->palette[x_indexed->palette_count++] = ZVColor{0xFFFF, 0xFFFF, 0xFFFF};
    return true;
}

bool ZVImageIndexedBitmapConvertToBitmap(const ZVImageIndexedBitmap *p_indexed, ZVImageBitmap *&r_bitmap)
{
    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(p_indexed->width, p_indexed->height, t_bitmap))
        return false;
    bool t_transparent = false;
    for (uint32_t y = 0; y < p_indexed->height; y++)
    {
        const uint8_t *t_in = p_indexed->indices + size_t(y) * p_indexed->stride;
        uint32_t *t_out = t_bitmap->Row(y);
        for (uint32_t x = 0; x < p_indexed->width; x++)
        {
            uint32_t i = t_in[x];
            if (i == p_indexed->transparent_index)
            {
                t_out[x] = 0;
                t_transparent = true;
            }
            else
                t_out[x] = i < p_indexed->palette_count ? ZVImageColorToPixel(p_indexed->palette[i]) : 0xFF000000u;
        }
    }
    t_bitmap->has_mask = t_transparent;
    t_bitmap->has_alpha = false;
    r_bitmap = t_bitmap;
    return true;
}

namespace
{
// The exact conversion's colour table: open addressing by a multiplicative hash of the whole pixel word
// over four times as many slots as the 256 colours it can hold, so that a colour is nearly always in its
// first slot (the edges of drawn shapes and text turn from colour to colour at nearly every pixel). Zero
// marks an empty slot: only opaque colours are entered.
constexpr uint32_t kColorSlotBits = 10;

struct ColorTable
{
    uint32_t colors[1u << kColorSlotBits]{};
    uint8_t indices[1u << kColorSlotBits]{};

    static uint32_t Slot(uint32_t p_color) { return (p_color * 0x9E3779B1u) >> (32 - kColorSlotBits); }
    static uint32_t Next(uint32_t p_slot) { return (p_slot + 1) & ((1u << kColorSlotBits) - 1); }

    // The index of an opaque colour, or -1 when it has none yet.
    int IndexOf(uint32_t p_color) const
    {
        for (uint32_t t_slot = Slot(p_color); colors[t_slot] != 0; t_slot = Next(t_slot))
            if (colors[t_slot] == p_color)
                return indices[t_slot];
        return -1;
    }

    void Add(uint32_t p_color, uint8_t p_index)
    {
        uint32_t t_slot = Slot(p_color);
        while (colors[t_slot] != 0)
            t_slot = Next(t_slot);
        colors[t_slot] = p_color;
        indices[t_slot] = p_index;
    }
};
} // namespace

namespace
{
// Writes the index for each pixel from x on that is the given one; answers where the run stops.
uint32_t RunOfPixel(const uint32_t *p_row, uint32_t x, uint32_t p_width, uint32_t p_pixel, uint8_t *p_out,
                    uint8_t p_index)
{
#if defined(__SSE2__)
    const __m128i t_pixel = _mm_set1_epi32(int32_t(p_pixel));
    const uint32_t t_indices = 0x01010101u * p_index;
    while (x + 4 <= p_width)
    {
        uint32_t t_same = uint32_t(_mm_movemask_epi8(
            _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p_row + x)), t_pixel)));
        // All four indices are written; those past the run's end are written again by the pixels there.
        std::memcpy(p_out + x, &t_indices, 4);
        if (t_same != 0xFFFF)
            return x + uint32_t(__builtin_ctz(~t_same)) / 4;
        x += 4;
    }
#endif
    while (x < p_width && p_row[x] == p_pixel)
        p_out[x++] = p_index;
    return x;
}
} // namespace

namespace
{
// A picture is numbered in bands of rows: each band numbers the colours in the order they first appear in
// its own rows, then the bands' lists are merged in order into the palette, which is so numbered in the
// order of first appearance over the whole picture, and the bands whose numbers differ from the palette's
// are renumbered. A big picture's bands are numbered at once on the host's helpers (the walk was a seventh
// of a snapshot's export as PNG, the rest the compression, and ran on one processor); a smaller one is a
// single band, whose numbers are the palette's.
constexpr uint64_t kZVIndexedBandsFromPixels = 256 * 1024;
constexpr uint32_t kZVIndexedBandLeastRows = 16;
// Stands for the transparent pixels in a band's list: no opaque colour is zero.
constexpr uint32_t kZVIndexedBandTransparent = 0;

struct IndexedBand
{
    uint32_t first_row = 0;
    uint32_t end_row = 0;
    // The band's colours (and the transparent stand-in) in the order they first appear in it.
    uint32_t entries[256];
    uint32_t count = 0;
    // Set when a pixel has partial alpha, or a 257th entry came: the band's walk stops there.
    bool not_opaque = false;
    bool overflowed = false;
    // What each of the band's numbers is in the palette, where any differs.
    uint8_t map[256];
    bool remap = false;
};

struct IndexedBands
{
    const ZVImageBitmap *bitmap;
    ZVImageIndexedBitmap *indexed;
    // Whether transparent pixels take an entry of a band's list; else they are index 0 with none, which
    // only a single band can tell from its first colour.
    bool transparent_entries;
    std::vector<IndexedBand> bands;
};

void s_number_band(void *p_context, uint32_t p_band)
{
    IndexedBands &t_bands = *static_cast<IndexedBands *>(p_context);
    IndexedBand &x_band = t_bands.bands[p_band];
    const ZVImageBitmap *t_bitmap = t_bands.bitmap;
    uint32_t t_width = t_bitmap->width;
    ColorTable t_table;
    // Drawn pixels come in runs of one colour: the last opaque pixel's index is kept to skip the table.
    uint32_t t_last_pixel = 0;
    int t_last_index = -1;
    int t_transparent = -1;
    for (uint32_t y = x_band.first_row; y < x_band.end_row; y++)
    {
        const uint32_t *t_row = t_bitmap->Row(y);
        uint8_t *t_out = t_bands.indexed->indices + size_t(y) * t_bands.indexed->stride;
        for (uint32_t x = 0; x < t_width; x++)
        {
            // The run of the last colour goes at once, four pixels to a comparison.
            if (t_last_index >= 0)
            {
                x = RunOfPixel(t_row, x, t_width, t_last_pixel, t_out, uint8_t(t_last_index));
                if (x == t_width)
                    break;
            }
            uint32_t t_pixel = t_row[x], t_alpha = t_pixel >> 24;
            if (t_alpha != 0 && t_alpha != 255)
            {
                x_band.not_opaque = true;
                return;
            }
            if (t_alpha == 0 && !t_bands.transparent_entries)
            {
                t_out[x] = 0;
                continue;
            }
            int t_index = t_alpha == 0 ? t_transparent : t_last_index >= 0 && t_pixel == t_last_pixel
                                                             ? t_last_index
                                                             : t_table.IndexOf(t_pixel);
            if (t_index < 0)
            {
                if (x_band.count == 256)
                {
                    x_band.overflowed = true;
                    return;
                }
                t_index = int(x_band.count++);
                x_band.entries[t_index] = t_alpha == 0 ? kZVIndexedBandTransparent : t_pixel;
                if (t_alpha == 0)
                    t_transparent = t_index;
                else
                    t_table.Add(t_pixel, uint8_t(t_index));
            }
            if (t_alpha != 0)
            {
                t_last_pixel = t_pixel;
                t_last_index = t_index;
            }
            t_out[x] = uint8_t(t_index);
        }
    }
}

void s_renumber_band(void *p_context, uint32_t p_band)
{
    IndexedBands &t_bands = *static_cast<IndexedBands *>(p_context);
    const IndexedBand &t_band = t_bands.bands[p_band];
    if (!t_band.remap)
        return;
    for (uint32_t y = t_band.first_row; y < t_band.end_row; y++)
    {
        uint8_t *t_row = t_bands.indexed->indices + size_t(y) * t_bands.indexed->stride;
        for (uint32_t x = 0; x < t_bands.bitmap->width; x++)
            t_row[x] = t_band.map[t_row[x]];
    }
}

enum class IndexedResult
{
    kMade,
    kFailed,
    // A band of 256 colours had transparent pixels too, which need no entry of their own here: the
    // picture is numbered as a single band instead.
    kOneBand,
};

// Runs p_task for every band: at once on the helpers, or here for a single band.
void s_run_bands(IndexedBands &x_bands, void (*p_task)(void *, uint32_t))
{
    uint32_t t_count = uint32_t(x_bands.bands.size());
    if (t_count == 1)
        p_task(&x_bands, 0);
    else
        ZVParallelTasksRun(t_count, p_task, &x_bands);
}

IndexedResult s_number_in_bands(const ZVImageBitmap *p_bitmap, bool p_transparent_as_zero, uint32_t p_count,
                                ZVImageIndexedBitmap *x_indexed)
{
    IndexedBands t_bands{p_bitmap, x_indexed, p_count > 1 || !p_transparent_as_zero, {}};
    t_bands.bands.resize(p_count);
    for (uint32_t i = 0; i < p_count; i++)
    {
        t_bands.bands[i].first_row = uint32_t(uint64_t(p_bitmap->height) * i / p_count);
        t_bands.bands[i].end_row = uint32_t(uint64_t(p_bitmap->height) * (i + 1) / p_count);
    }
    s_run_bands(t_bands, s_number_band);
    ColorTable t_palette;
    bool t_remap = false;
    for (IndexedBand &x_band : t_bands.bands)
    {
        if (x_band.not_opaque)
            return IndexedResult::kFailed;
        if (x_band.overflowed)
            return p_transparent_as_zero && t_bands.transparent_entries ? IndexedResult::kOneBand
                                                                         : IndexedResult::kFailed;
        for (uint32_t i = 0; i < x_band.count; i++)
        {
            uint32_t t_entry = x_band.entries[i];
            int t_index;
            if (t_entry == kZVIndexedBandTransparent)
            {
                if (!p_transparent_as_zero && !ZVImageIndexedBitmapAddTransparentIndex(x_indexed))
                    return IndexedResult::kFailed;
                t_index = p_transparent_as_zero ? 0 : int(x_indexed->transparent_index);
            }
            else if ((t_index = t_palette.IndexOf(t_entry)) < 0)
            {
                if (x_indexed->palette_count == 256)
                    return IndexedResult::kFailed;
                t_index = int(x_indexed->palette_count++);
                x_indexed->palette[t_index] = ZVImagePixelToColor(t_entry);
                t_palette.Add(t_entry, uint8_t(t_index));
            }
            x_band.map[i] = uint8_t(t_index);
            x_band.remap = x_band.remap || uint32_t(t_index) != i;
        }
        t_remap = t_remap || x_band.remap;
    }
    if (t_remap)
        s_run_bands(t_bands, s_renumber_band);
    return IndexedResult::kMade;
}
} // namespace

bool ZVImageBitmapConvertToIndexed(const ZVImageBitmap *p_bitmap, bool p_transparent_as_zero,
                                   ZVImageIndexedBitmap *&r_indexed)
{
    uint32_t t_count = 1;
    if (uint64_t(p_bitmap->width) * p_bitmap->height >= kZVIndexedBandsFromPixels && ZVParallelTasksHelperCount() != 0)
    {
        // As many bands as two for each thread, each of some rows at least; a picture of fewer is one.
        uint32_t t_most = (ZVParallelTasksHelperCount() + 1) * 2;
        t_count = std::max(1u, std::min(t_most, p_bitmap->height / kZVIndexedBandLeastRows));
    }
    for (;;)
    {
        ZVImageIndexedBitmap *t_indexed = nullptr;
        if (!ZVImageIndexedBitmapCreate(p_bitmap->width, p_bitmap->height, t_indexed))
            return false;
        IndexedResult t_result = s_number_in_bands(p_bitmap, p_transparent_as_zero, t_count, t_indexed);
        if (t_result == IndexedResult::kMade)
        {
            r_indexed = t_indexed;
            return true;
        }
        ZVImageIndexedBitmapDestroy(t_indexed);
        if (t_result == IndexedResult::kFailed)
            return false;
        t_count = 1;
    }
}

bool ZVImageBitmapQuantize(const ZVImageBitmap *p_bitmap, bool p_allow_transparency, ZVImageIndexedBitmap *&r_indexed)
{
    if (ZVImageBitmapConvertToIndexed(p_bitmap, false, r_indexed))
        return true;
    ZVColor t_palette[255];
    for (uint32_t i = 0; i < 255; i++)
        ZVScreen::GetPaletteColor(i, t_palette[i]);
    return ZVImageMapToPalette(p_bitmap, t_palette, 255, true, p_allow_transparency, r_indexed);
}

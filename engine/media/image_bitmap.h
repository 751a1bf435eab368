// The engine's bitmap: straight (not premultiplied) 0xAARRGGBB pixels, one 32-bit word each, rows of
// `stride` bytes; and the indexed form that the palette encodings are built from.
//
// Sizes are bounded so that every byte count fits 32 bits with room to spare: a bitmap of more than
// kZVImageBitmapMaxPixels pixels (or a side above 65535) is refused, so decoders of outside data never
// allocate more than that, whatever a file claims.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/objects/geometry.h"

constexpr uint32_t kZVImageBitmapMaxSide = 65535;
constexpr uint64_t kZVImageBitmapMaxPixels = uint64_t(1) << 27;

class ZVImageBitmap
{
  public:
    uint32_t width = 0;
    uint32_t height = 0;
    // Bytes per row: width × 4 for bitmaps made here.
    uint32_t stride = 0;
    uint32_t *pixels = nullptr;
    // Some pixel has alpha below 255; some pixel has alpha strictly between 0 and 255.
    bool has_mask = false;
    bool has_alpha = false;

    uint32_t *Row(uint32_t p_y) const
    {
        return reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(pixels) + size_t(p_y) * stride);
    }
};

// Whether a bitmap of this size may be made.
bool ZVImageBitmapSizeIsValid(uint64_t p_width, uint64_t p_height);
// Pixels not initialised, flags clear. A zero side gives a bitmap without pixels.
bool ZVImageBitmapCreate(uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap);
// Null allowed.
void ZVImageBitmapDestroy(ZVImageBitmap *p_bitmap);
// Pixels and flags.
bool ZVImageBitmapCopy(const ZVImageBitmap *p_source, ZVImageBitmap *&r_copy);
void ZVImageBitmapFill(ZVImageBitmap *p_bitmap, uint32_t p_pixel);
void ZVImageBitmapClear(ZVImageBitmap *p_bitmap);
// Any alpha below 255 sets has-mask; one strictly between 0 and 255 also sets has-alpha.
void ZVImageBitmapCheckTransparency(ZVImageBitmap *p_bitmap);
// Every pixel's alpha byte becomes the value; the flags follow.
void ZVImageBitmapSetAlpha(ZVImageBitmap *p_bitmap, uint8_t p_alpha);
void ZVImageBitmapPremultiply(ZVImageBitmap *p_bitmap);
void ZVImageBitmapUnpremultiply(ZVImageBitmap *p_bitmap);
// The smallest rectangle holding every pixel whose alpha is above the threshold: the whole bitmap when it
// has no mask, {0, 0, 0, 0} when no pixel qualifies.
ZVRectangle ZVImageBitmapGetOpaqueBounds(const ZVImageBitmap *p_bitmap, uint8_t p_threshold);

// One byte index per pixel and up to 256 palette colours; transparent index 256 when there is none.
class ZVImageIndexedBitmap
{
  public:
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;
    uint8_t *indices = nullptr;
    ZVColor palette[256]{};
    uint32_t palette_count = 0;
    uint32_t transparent_index = 256;

    bool HasTransparency() const { return transparent_index < palette_count; }
};

void ZVImageIndexedBitmapDestroy(ZVImageIndexedBitmap *p_bitmap);
// Colours numbered in order of first appearance (rows from the top, left to right); fully transparent
// pixels take a white transparent entry (0xFFFF in each channel) numbered at its first appearance. Fails on
// a pixel of partial alpha or a 257th entry.
bool ZVImageBitmapConvertToIndexed(const ZVImageBitmap *p_bitmap, ZVImageIndexedBitmap *&r_indexed);

// The 8-bit channels of a palette colour as an opaque pixel (the high bytes of its 16-bit channels).
inline uint32_t ZVImageColorToPixel(const ZVColor &p_color)
{
    return 0xFF000000u | uint32_t(p_color.red >> 8) << 16 | uint32_t(p_color.green >> 8) << 8 |
           uint32_t(p_color.blue >> 8);
}

inline ZVColor ZVImagePixelToColor(uint32_t p_pixel)
{
    uint16_t t_red = (p_pixel >> 16) & 0xff, t_green = (p_pixel >> 8) & 0xff, t_blue = p_pixel & 0xff;
    return ZVColor{uint16_t(t_red << 8 | t_red), uint16_t(t_green << 8 | t_green), uint16_t(t_blue << 8 | t_blue)};
}

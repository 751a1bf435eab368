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
// Only when the bitmap has a mask: min(255, c × 255 ÷ a) for every channel of a pixel of alpha a (alpha 0
// gives 0) even when the pixels were not premultiplied; and every channel above its alpha lowered to it,
// which makes each pixel a valid premultiplied one.
void ZVImageBitmapUnpremultiplySaturating(ZVImageBitmap *p_bitmap);
void ZVImageBitmapFixPremultiplied(ZVImageBitmap *p_bitmap);
// False for none.
bool ZVImageBitmapHasMask(const ZVImageBitmap *p_bitmap);
// The has-mask flag, and the has-alpha flag through the out-parameter; false for none.
bool ZVImageBitmapHasTransparency(const ZVImageBitmap *p_bitmap, bool &r_has_alpha);
// 1-bit masks are rows of p_row_bytes bytes, most significant bit first. Applying one makes a set bit's
// pixel opaque and a clear bit's fully transparent (its colour kept); creating one sets the bit of every
// pixel whose alpha is above the threshold, the unused bits of a row's last byte 0. False when a row of the
// bitmap does not fit p_row_bytes.
bool ZVImageBitmapApplyMask(ZVImageBitmap *p_bitmap, const uint8_t *p_mask, uint32_t p_row_bytes);
bool ZVImageBitmapCreateMask(const ZVImageBitmap *p_bitmap, uint8_t p_threshold, uint8_t *r_mask,
                             uint32_t p_row_bytes);
// New bitmaps with the rows in the opposite order, or each row mirrored; the flags copied.
bool ZVImageBitmapCopyFlippedVertically(const ZVImageBitmap *p_bitmap, ZVImageBitmap *&r_copy);
bool ZVImageBitmapCopyFlippedHorizontally(const ZVImageBitmap *p_bitmap, ZVImageBitmap *&r_copy);
bool ZVImageBitmapCopyFlipped(const ZVImageBitmap *p_bitmap, bool p_horizontal, ZVImageBitmap *&r_copy);
// The source's rectangle (straight alpha) drawn over the destination (straight alpha) with its top-left at
// the point, at full opacity; what falls outside either bitmap is left out.
void ZVImageBitmapCompositeOver(const ZVImageBitmap *p_source, const ZVRectangle &p_rect,
                                ZVImageBitmap *x_destination, int32_t p_x, int32_t p_y);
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

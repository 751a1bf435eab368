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
#include "graphics/image.h"
#include "graphics/raster.h"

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
// A raster over the bitmap's own pixels (nothing copied): xRGB when the bitmap has no mask, else
// premultiplied or unpremultiplied ARGB as the caller says the pixels are. False for none.
bool ZVImageBitmapGetRaster(const ZVImageBitmap *p_bitmap, bool p_premultiplied, ZVGRaster &r_raster);
// A bitmap header over a 32-bit raster's pixels (the raster keeps owning them; never destroy this header
// with ZVImageBitmapDestroy): both flags set unless the raster is xRGB. False for an alpha-only raster, a
// stride that cannot hold a row or a size no bitmap may have.
bool ZVImageBitmapInitWithRaster(const ZVGRaster &p_raster, ZVImageBitmap &r_bitmap);
// A new graphics image holding a copy of the pixels, its format chosen as for ZVImageBitmapGetRaster.
bool ZVImageBitmapCopyAsGImage(const ZVImageBitmap *p_bitmap, bool p_premultiplied, ZVGImageRef &r_image);
// A new graphics image in place of the bitmap: on success the bitmap is freed and the pointer set to none;
// on failure the bitmap stays as it was. The image gets its own block: the graphics library frees an
// adopted block itself when it fails late, which would leave the bitmap pointing at freed pixels.
bool ZVImageBitmapCopyAsGImageAndRelease(ZVImageBitmap *&x_bitmap, bool p_premultiplied, ZVGImageRef &r_image);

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
};

// Index bytes all 0, no palette entry, no transparent index. False (nothing left allocated) for a size no
// bitmap may have or when memory runs out.
bool ZVImageIndexedBitmapCreate(uint32_t p_width, uint32_t p_height, ZVImageIndexedBitmap *&r_indexed);
// Null allowed.
void ZVImageIndexedBitmapDestroy(ZVImageIndexedBitmap *p_indexed);
bool ZVImageIndexedBitmapHasTransparentIndex(const ZVImageIndexedBitmap *p_indexed);
// The next entry becomes the transparent one (white: 0xFFFF in each channel) unless there is one already;
// false when that is needed and the palette is full.
bool ZVImageIndexedBitmapAddTransparentIndex(ZVImageIndexedBitmap *x_indexed);
// Every index replaced by its opaque palette colour, the transparent index by 0 (and an index beyond the
// palette by opaque black); has-mask set when the transparent index occurs.
bool ZVImageIndexedBitmapConvertToBitmap(const ZVImageIndexedBitmap *p_indexed, ZVImageBitmap *&r_bitmap);
// Colours numbered in order of first appearance (rows from the top, left to right). A fully transparent
// pixel becomes index 0 when p_transparent_as_zero is set, else the transparent entry (added at its first
// appearance). Fails on a pixel of partial alpha or a 257th entry.
bool ZVImageBitmapConvertToIndexed(const ZVImageBitmap *p_bitmap, bool p_transparent_as_zero,
                                   ZVImageIndexedBitmap *&r_indexed);
// The exact conversion (transparent pixels kept as the transparent entry) when the bitmap has at most 256
// colours, else the bitmap mapped with error diffusion onto the first 255 colours of the screen's fixed
// palette; p_allow_transparency is passed to the mapper (a fully transparent pixel then takes a transparent
// entry instead of the nearest colour).
bool ZVImageBitmapQuantize(const ZVImageBitmap *p_bitmap, bool p_allow_transparency, ZVImageIndexedBitmap *&r_indexed);

// Each channel c of a pixel of alpha a becomes round(c × a ÷ 255), worked as t = c × a + 128,
// (t + (t >> 8)) >> 8, two channels at a time in the 0x00FF00FF lanes; alpha 255 is left alone.
inline uint32_t ZVImagePremultiplyPixel(uint32_t p_pixel)
{
    uint32_t a = p_pixel >> 24;
    if (a == 255)
        return p_pixel;
    uint32_t t_rb = (p_pixel & 0x00FF00FFu) * a + 0x00800080u;
    t_rb = ((t_rb + ((t_rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t t_g = ((p_pixel >> 8) & 0xFFu) * a + 0x80u;
    t_g = ((t_g + (t_g >> 8)) >> 8) & 0xFFu;
    return a << 24 | t_rb | t_g << 8;
}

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

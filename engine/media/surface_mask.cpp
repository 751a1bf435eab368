/*
 * Works on 32-bit pixels with alpha in the top byte: a surface is cut to a mask of one bit or one
 * byte per pixel, or its alpha is copied out. RowsFit checks pointers and row sizes before a pixel
 * is touched, so a false result means nothing was written. The height is not checked: both buffers
 * must hold p_height rows.
 */
#include "engine/media/surface_mask.h"

#include <cstddef>
#include <cstring>

#include "engine/media/image_bitmap.h"

namespace
{
bool RowsFit(const void *p_pixels, uint32_t p_stride, uint32_t p_width, const void *p_other, uint64_t p_other_stride,
             uint64_t p_other_row)
{
    return p_pixels != nullptr && p_other != nullptr && uint64_t(p_stride / 4) >= p_width &&
           p_other_stride >= p_other_row;
}

uint32_t *PixelRow(void *p_pixels, uint32_t p_stride, uint32_t p_y)
{
    // Rounds the stride down to whole pixels, in step with p_stride / 4 in RowsFit: 42 bytes count
    // as 40, ten pixels.
    return reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(p_pixels) + size_t(p_y) * (p_stride & ~3u));
}
} // namespace

bool ZVSurfaceApplyMask(void *x_pixels, uint32_t p_stride, uint32_t p_width, uint32_t p_height, const uint8_t *p_mask,
                        uint32_t p_mask_stride, uint32_t p_bit_offset)
{
    // Offset 3 and width 10 use 13 bits, so a mask row needs (13 + 7) / 8 = 2 bytes; 64-bit sums
    // cannot wrap here.
    if (!RowsFit(x_pixels, p_stride, p_width, p_mask, p_mask_stride, (uint64_t(p_bit_offset) + p_width + 7) / 8))
        return false;
    for (uint32_t y = 0; y < p_height; y++)
    {
        uint32_t *t_row = PixelRow(x_pixels, p_stride, y);
        const uint8_t *t_bits = p_mask + size_t(y) * p_mask_stride;
        for (uint32_t x = 0; x < p_width; x++)
        {
            uint64_t t_bit = uint64_t(p_bit_offset) + x;
            // The highest bit of a byte is its leftmost pixel: offset 3 and x 6 give bit 9, which
            // is 0x40 in byte 1.
            if (t_bits[t_bit >> 3] & (0x80u >> (t_bit & 7)))
                t_row[x] |= 0xFF000000u;
            else
                t_row[x] = 0;
        }
    }
    return true;
}

bool ZVSurfaceApplyAlphaMask(void *x_pixels, uint32_t p_stride, uint32_t p_width, uint32_t p_height,
                             const uint8_t *p_mask, uint32_t p_mask_stride)
{
    if (!RowsFit(x_pixels, p_stride, p_width, p_mask, p_mask_stride, p_width))
        return false;
    for (uint32_t y = 0; y < p_height; y++)
    {
        uint32_t *t_row = PixelRow(x_pixels, p_stride, y);
        const uint8_t *t_alpha = p_mask + size_t(y) * p_mask_stride;
        for (uint32_t x = 0; x < p_width; x++)
        {
            uint32_t m = t_alpha[x];
            // The pixel's old alpha is replaced by the mask's, not combined with it; only values
            // between 0 and 255 need the colour multiplied.
            if (m == 0)
                t_row[x] = 0;
            else if (m == 255)
                t_row[x] |= 0xFF000000u;
            else
                t_row[x] = ZVImagePremultiplyPixel(m << 24 | (t_row[x] & 0x00FFFFFFu));
        }
    }
    return true;
}

bool ZVSurfaceExtractAlpha(const void *p_pixels, uint32_t p_stride, uint32_t p_width, uint32_t p_height,
                           uint8_t *r_alpha, uint32_t p_alpha_stride)
{
    if (!RowsFit(p_pixels, p_stride, p_width, r_alpha, p_alpha_stride, p_width))
        return false;
    for (uint32_t y = 0; y < p_height; y++)
    {
        // The cast only lets PixelRow serve here too; the pixels are just read.
        const uint32_t *t_row = PixelRow(const_cast<void *>(p_pixels), p_stride, y);
        uint8_t *t_out = r_alpha + size_t(y) * p_alpha_stride;
        for (uint32_t x = 0; x < p_width; x++)
            t_out[x] = uint8_t(t_row[x] >> 24);
    }
    return true;
}

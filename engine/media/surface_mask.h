// Masks applied to and read from raw 32-bit rows (0xAARRGGBB words) that no bitmap record describes: the
// pixels of a drawing surface, a window's backing store. Every routine is false, with nothing touched, for
// none or a stride that cannot hold a row.
#pragma once

#include <cstdint>

// A 1-bit mask (most significant bit first) over rows of the pixel stride, which is rounded down to whole
// pixels; each mask row starts p_mask_stride bytes after the last, its first pixel at bit p_bit_offset.
// A set bit makes the pixel opaque (colour kept), a clear bit makes the whole pixel 0.
bool ZVSurfaceApplyMask(void *x_pixels, uint32_t p_stride, uint32_t p_width, uint32_t p_height, const uint8_t *p_mask,
                        uint32_t p_mask_stride, uint32_t p_bit_offset);
// An 8-bit mask m: 0 clears the pixel, 255 makes it opaque (colour kept), anything else premultiplies the
// colour by m and makes m its alpha.
bool ZVSurfaceApplyAlphaMask(void *x_pixels, uint32_t p_stride, uint32_t p_width, uint32_t p_height,
                             const uint8_t *p_mask, uint32_t p_mask_stride);
// The alpha byte of every pixel into an 8-bit buffer of its own stride.
bool ZVSurfaceExtractAlpha(const void *p_pixels, uint32_t p_stride, uint32_t p_width, uint32_t p_height,
                           uint8_t *r_alpha, uint32_t p_alpha_stride);

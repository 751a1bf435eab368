// The bucket's region: the 4-connected pixels whose 32-bit value equals the seed pixel's exactly (alpha
// included; diagonal neighbours are not connected), found by a span fill over an explicit list of pending
// spans on the heap. Nothing recurses, so the call stack stays the same for any image, and the list grows
// as the region needs instead of dropping spans (which would leave a region partly unfilled).
#pragma once

#include <cstdint>

#include "engine/media/image_bitmap.h"

// What a fill did, for the tests that bound its work.
struct ZVImageFloodFillStats
{
    // Spans written into the mask; pixels compared with the seed; the most spans pending at once.
    uint64_t spans = 0;
    uint64_t pixels_read = 0;
    uint64_t most_pending = 0;
};

// Sets every byte of the mask (the bitmap's width × height, one byte a pixel, stride = width) that belongs
// to the region of the seed point to 255; a seed outside the bitmap fills nothing. False only when memory
// for the pending spans runs out (the mask then holds what was filled so far).
bool ZVImageFloodFillMask(const ZVImageBitmap *p_bitmap, int32_t p_x, int32_t p_y, uint8_t *x_mask,
                          ZVImageFloodFillStats *r_stats);

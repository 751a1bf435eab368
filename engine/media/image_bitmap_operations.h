// Operations on parts of an engine bitmap: clipping a rectangle to it, clearing a rectangle, reading and
// storing one pixel, copying a rectangle between bitmaps and out to caller memory. Every rectangle and point
// is checked against the bitmap: what lies outside is left alone (and reads as 0), never written.
#pragma once

#include <cstdint>

#include "engine/media/image_bitmap.h"

// Clips (x, y, width, height) to the bitmap; the width or height becomes 0 when nothing is left.
void ZVImageBitmapClipRect(const ZVImageBitmap *p_bitmap, int32_t &x_x, int32_t &x_y, int32_t &x_width,
                           int32_t &x_height);
// The part of the rectangle inside the bitmap becomes 0; the bitmap then has a mask.
void ZVImageBitmapClearRect(ZVImageBitmap *p_bitmap, int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height);
// 0 outside the bitmap or for none.
uint32_t ZVImageBitmapGetPixel(const ZVImageBitmap *p_bitmap, int32_t p_x, int32_t p_y);
// False (nothing stored) outside the bitmap.
bool ZVImageBitmapSetPixel(ZVImageBitmap *p_bitmap, int32_t p_x, int32_t p_y, uint32_t p_pixel);
// Copies the rectangle into caller memory of the stride, row by row from its top-left; false (nothing
// copied) when the rectangle does not lie wholly inside the bitmap or the stride cannot hold a row.
bool ZVImageBitmapCopyRectToBuffer(const ZVImageBitmap *p_bitmap, int32_t p_x, int32_t p_y, int32_t p_width,
                                   int32_t p_height, void *p_buffer, uint32_t p_stride);
// Copies width × height pixels from (sx, sy) of the source to (dx, dy) of the destination, both sides
// clipped to their bitmaps; the destination's flags are rescanned when either has a mask.
void ZVImageBitmapCopyArea(const ZVImageBitmap *p_source, int32_t p_sx, int32_t p_sy, int32_t p_width,
                           int32_t p_height, ZVImageBitmap *p_destination, int32_t p_dx, int32_t p_dy);

// Operations on parts of an engine bitmap: clipping a rectangle to it, clearing a rectangle, reading and
// storing one pixel, copying a rectangle between bitmaps and out to caller memory; and the signatures that
// tell encoded image data by its first bytes. Every rectangle and point
// is checked against the bitmap: what lies outside is left alone (and reads as 0), never written.
#pragma once

#include <cstddef>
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
// Copies caller memory of the stride into the rectangle, then rescans the bitmap's flags; false (nothing
// copied) on the same terms as the copy out.
bool ZVImageBitmapCopyRectFromBuffer(ZVImageBitmap *p_bitmap, int32_t p_x, int32_t p_y, int32_t p_width,
                                     int32_t p_height, const void *p_buffer, uint32_t p_stride);
// Copies the part of the rectangle inside the bitmap into caller memory of the stride, premultiplied; the
// buffer stands for the whole rectangle, so what clipping cuts from the left or top moves the first pixel
// written right or down. False when the stride cannot hold the rectangle's row; true (nothing written)
// when no part of the rectangle lies inside.
bool ZVImageBitmapCopyRectPremultiplied(const ZVImageBitmap *p_bitmap, int32_t p_x, int32_t p_y, int32_t p_width,
                                        int32_t p_height, void *r_buffer, uint32_t p_stride);
// Copies width × height pixels from (sx, sy) of the source to (dx, dy) of the destination, both sides
// clipped to their bitmaps; the destination's flags are rescanned when either has a mask.
void ZVImageBitmapCopyArea(const ZVImageBitmap *p_source, int32_t p_sx, int32_t p_sy, int32_t p_width,
                           int32_t p_height, ZVImageBitmap *p_destination, int32_t p_dx, int32_t p_dy);
// Copies width × height pixels from (sx, sy) of the source to (dx, dy) of the destination: a negative
// coordinate is raised to 0 without moving the other side, then the size is cut to what both bitmaps hold.
// The destination's flags are rescanned when either has a mask.
void ZVImageBitmapCopyRegion(const ZVImageBitmap *p_source, int32_t p_sx, int32_t p_sy, int32_t p_width,
                             int32_t p_height, ZVImageBitmap *p_destination, int32_t p_dx, int32_t p_dy);
// A new bitmap of the rectangle's size holding the region copied from the rectangle's corner (raised to 0
// as above); what the source does not fill is transparent. The whole bitmap's rectangle gives a plain copy.
bool ZVImageBitmapCopyRect(const ZVImageBitmap *p_source, const ZVRectangle &p_rect, ZVImageBitmap *&r_copy);

// Signatures of encoded image data, by its first bytes: JPEG needs more than 8 bytes (FF D8 FF, then DB or
// E0), PNG more than 7 (its eight-byte signature), GIF more than 5 ("GIF87a" or "GIF89a"), BMP two ("BM").
bool ZVImageDataIsJPEG(const uint8_t *p_bytes, size_t p_length);
bool ZVImageDataIsPNG(const uint8_t *p_bytes, size_t p_length);
bool ZVImageDataIsGIF(const uint8_t *p_bytes, size_t p_length);
bool ZVImageDataIsBMP(const uint8_t *p_bytes, size_t p_length);

// The engine's own lossless compression of stored images (paintCompression "rle"): a bitmap becomes a
// direct, indexed or planar record (with an optional 1-bit transparency mask) and back. The byte layout is
// a stack-file format, produced and read byte for byte:
//
//   packed-pixel runs (direct form): header h; bit 7 set: a run of h & 0x7F copies of one pixel (4 bytes
//     A, R, G, B); clear: h literal pixels of 4 bytes each.
//   byte runs (indices, planes, masks): the same with single bytes.
//   bit rows (planes, masks): ((width + 7) / 8) bytes per row rounded up to a multiple of 4, pixel x at
//     bit 7 - (x mod 8) of byte x / 8; a plane bit marks its colour, a mask bit an opaque pixel.
//   index rows (indexed form): one byte per pixel above 16 colours; for 9 to 16 colours two pixels a byte,
//     the even one in the low nibble, rows (width + 1) / 2 bytes; rows are not padded.
//
// Runs stop at 127 so a header is one byte.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/media/image_bitmap.h"
#include "engine/media/image_compressed_data.h"

// The coders; the output replaces r_output's content.
void ZVImageEncodePixelRuns(const uint32_t *p_pixels, uint32_t p_count, std::vector<uint8_t> &r_output);
void ZVImageEncodeByteRuns(const uint8_t *p_bytes, uint32_t p_count, std::vector<uint8_t> &r_output);
// Rows of p_row_length bytes, each padded with zero bytes to a multiple of 4, coded as one byte sequence.
void ZVImageEncodeRows(const uint8_t *p_rows, uint32_t p_row_length, uint32_t p_row_count,
                       std::vector<uint8_t> &r_output);
// The decoders read packets until the input is used up; a packet running past the input, or writing past
// p_capacity, fails. Output no packet covers is left as it was.
bool ZVImageDecodePixelRuns(const uint8_t *p_input, uint32_t p_length, uint32_t *r_pixels, uint32_t p_capacity);
bool ZVImageDecodeByteRuns(const uint8_t *p_input, uint32_t p_length, uint8_t *r_bytes, uint32_t p_capacity);

// The bytes of one bit row of a width.
uint32_t ZVImageBitRowLength(uint32_t p_width);
// Stores the pixel at every position whose bit is set.
void ZVImagePaintPlane(ZVImageBitmap *p_bitmap, const uint8_t *p_bit_rows, uint32_t p_row_length, uint32_t p_pixel);

// A bitmap as a record of compression 0; false only when memory runs out. Partial alpha does not survive
// (the mask keeps only whether a pixel is visible): callers store such bitmaps as PNG instead.
bool ZVImageCompressRLE(const ZVImageBitmap *p_bitmap, ZVImageCompressedData *&r_record);
// A new bitmap of the record's size from a record of compression 0; false for a malformed record.
bool ZVImageDecompress(const ZVImageCompressedData *p_record, ZVImageBitmap *&r_bitmap);

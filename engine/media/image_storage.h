// How a bitmap made by the engine is kept: the engine's own compression, or re-encoded as GIF, JPEG or
// PNG, by the engine-wide paintCompression setting ("gif" 4, "jpeg" 5, "rle" 6, "png" 7; "rle" at start).
#pragma once

#include <cstdint>

#include "engine/media/image_bitmap.h"
#include "engine/media/image_compressed_data.h"
#include "foundation/value.h"

constexpr uint32_t kZVPaintCompressionGIF = 4;
constexpr uint32_t kZVPaintCompressionJPEG = 5;
constexpr uint32_t kZVPaintCompressionRLE = 6;
constexpr uint32_t kZVPaintCompressionPNG = 7;

uint32_t ZVImageGetGlobalPaintCompression();
void ZVImageSetGlobalPaintCompression(uint32_t p_value);
// 0 to 100; 100 at start.
uint32_t ZVImageGetJPEGQuality();
void ZVImageSetJPEGQuality(uint32_t p_quality);

// The own compression for a bitmap without partial alpha while the setting is "rle"; otherwise GIF (with
// dithering as asked), JPEG or PNG bytes (PNG too for partial alpha under "rle").
bool ZVImageCompressForStorage(const ZVImageBitmap *p_bitmap, bool p_dither, ZVImageCompressedData *&r_record);
// The bitmap as a PNG file in a new data value.
bool ZVImageEncodePNGData(const ZVImageBitmap *p_bitmap, ZVDataRef &r_data);

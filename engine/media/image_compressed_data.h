// An image's stored data: the engine's own lossless forms (direct, indexed, planar, each with an optional
// transparency mask) or the bytes of a GIF, JPEG or PNG file or a compiled vector drawing as they were.
// The image's stack-file record writes and reads it field by field; the resident representation decodes
// the engine's own forms on demand.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"

// Compression values: the image's flag bits for its stored data, and the values of paintCompression.
constexpr uint32_t kZVImageCompressionRLE = 0;
constexpr uint32_t kZVImageCompressionGIF = 0x20000;
constexpr uint32_t kZVImageCompressionJPEG = 0x40000;
constexpr uint32_t kZVImageCompressionPNG = 0x60000;
constexpr uint32_t kZVImageCompressionVector = 0x400000;
constexpr uint32_t kZVImageCompressionMask = 0x460000;

struct ZVImageCompressedData
{
    uint32_t compression = 0;
    // The run-length coded pixels (direct form) or indices (indexed form), or the encoded file.
    uint8_t *data = nullptr;
    uint32_t size = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // 32 direct, 8 indexed and planar; informative only.
    uint32_t depth = 0;
    // Colour count entries are stored; the encoder keeps a transparent entry just past them.
    ZVColor *palette = nullptr;
    // 0 direct form, 1 to 8 planar, 9 to 256 indexed.
    uint32_t color_count = 0;
    uint8_t *mask = nullptr;
    uint32_t mask_size = 0;
    // Planar form: one coded plane per colour.
    uint8_t **planes = nullptr;
    uint32_t *plane_sizes = nullptr;
};

bool ZVImageCompressedDataCreate(uint32_t p_compression, ZVImageCompressedData *&r_record);
// Every block duplicated; false (nothing left) when memory runs out.
bool ZVImageCompressedDataCopy(const ZVImageCompressedData *p_record, ZVImageCompressedData *&r_copy);
// Null allowed.
void ZVImageCompressedDataFree(ZVImageCompressedData *p_record);
// Allocates the plane arrays for the colour count (planes null, sizes 0).
bool ZVImageCompressedDataAllocatePlanes(ZVImageCompressedData *p_record, uint32_t p_count);
// A copy of the bytes into a new block; a length of 0 gives null.
bool ZVImageCopyBlock(const uint8_t *p_bytes, uint32_t p_length, uint8_t *&r_block);

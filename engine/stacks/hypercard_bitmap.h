// Pictures of imported stacks: the BMAP blocks of cards and backgrounds (a run-length and row-delta
// scheme of its own) and the ICON and CURS resources, decoded into 1-bit planes (most significant bit
// first, a set bit black, rows padded to 32 pixels) and turned into engine images with a mask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ZVHyperCardRect
{
    int32_t left = 0, top = 0, width = 0, height = 0;
};

struct ZVHyperCardBitmap
{
    uint32_t id = 0;
    std::string name;
    bool visible = true;
    ZVHyperCardRect image_rect;
    std::vector<uint8_t> image; // empty: no image plane
    ZVHyperCardRect mask_rect;
    std::vector<uint8_t> mask; // empty: no mask plane
    int16_t hot_v = 1, hot_h = 1;
};

// Bytes per row of a plane of the width.
inline size_t ZVHyperCardRowBytes(int32_t p_width)
{
    return size_t((p_width + 31) / 32) * 4;
}

// Largest plane side the decoder makes: the format's coordinates are 16-bit.
constexpr int32_t kZVHyperCardMaxPlaneSide = 32767;

// Decodes one compressed plane of the size from the bytes (never reading past p_size); unknown opcodes and
// overruns are logged and the part decoded is kept. False when the size is not a plane or memory runs out.
bool ZVHyperCardDecodeBitmap(const uint8_t *p_data, size_t p_size, int32_t p_width, int32_t p_height,
                             std::vector<uint8_t> &r_plane);

// Reads a BMAP block (p_block, p_size bytes, the header included) of the format into the record: the mask
// when its data length is not 0, the image when its rectangle has an area. False when the block is
// damaged.
bool ZVHyperCardReadBitmapBlock(const uint8_t *p_block, size_t p_size, uint32_t p_format, ZVHyperCardBitmap &r_bitmap);

// An ICON resource (128 bytes) or a CURS resource (68 bytes) at the next free place of its grid, which then
// moves on. False when the resource is too short.
bool ZVHyperCardReadIcon(ZVHyperCardBitmap &r_bitmap, uint16_t p_id, const std::string &p_name, const uint8_t *p_data,
                         size_t p_size, int32_t &x_x, int32_t &x_y);
bool ZVHyperCardReadCursor(ZVHyperCardBitmap &r_bitmap, uint16_t p_id, const std::string &p_name,
                           const uint8_t *p_data, size_t p_size, int32_t &x_x, int32_t &x_y);

// The decoder's eight pattern bytes last from one bitmap to the next within an import; an import starts
// them afresh.
void ZVHyperCardResetPatterns();

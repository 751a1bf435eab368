// Pixel combiners: one function per ink that combines a rectangle of source pixels into a rectangle of
// destination pixels at an opacity. Pixels are 0xAARRGGBB words; the table's combiners take and give
// premultiplied pixels. Entry k (0-49) serves ink k over a destination with alpha, entry 50 + k over an
// opaque destination. Every product is divided by 255 rounded to nearest (ZVPixelDiv255).
#pragma once

#include <cstdint>

// Arguments: destination, its row stride in bytes, source, its row stride, width, height, opacity (0-255,
// the low byte). Opacity 0 changes nothing.
typedef void (*ZVPixelCombiner)(uint32_t *p_destination, int32_t p_destination_stride, const uint32_t *p_source,
                                int32_t p_source_stride, uint32_t p_width, uint32_t p_height, uint32_t p_opacity);

enum
{
    kZVPixelCombinerInkCount = 50,
    kZVPixelCombinerCount = 100,
};

extern const ZVPixelCombiner ZVPixelCombinerTable[kZVPixelCombinerCount];

// Unpremultiplied sources over a destination: the bitmap operations' and paint tools' combiner.
void ZVPixelCombineStraightOver(uint32_t *p_destination, int32_t p_destination_stride, const uint32_t *p_source,
                                int32_t p_source_stride, uint32_t p_width, uint32_t p_height, uint32_t p_opacity);

inline uint32_t ZVPixelDiv255(uint32_t p_value)
{
    return (p_value + 128 + ((p_value + 128) >> 8)) >> 8;
}

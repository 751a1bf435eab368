// The shape a stack gives its window when its windowShape names an image: a region of the opaque pixels
// when the image's transparency is all or nothing, else an alpha plane that the window is blended through.
#pragma once

#include <cstddef>
#include <cstdint>

class ZVScreenRegion;

// Set when the shape is a region (no alpha plane).
constexpr uint32_t kZVWindowShapeFlagRegion = 1;

class ZVWindowShape
{
  public:
    ZVWindowShape() = default;
    ~ZVWindowShape();
    ZVWindowShape(const ZVWindowShape &) = delete;
    ZVWindowShape &operator=(const ZVWindowShape &) = delete;

    bool IsRegion() const { return (flags & kZVWindowShapeFlagRegion) != 0; }
    // The alpha of pixel (x, y) of the plane; 0 outside it or for a region.
    uint8_t AlphaAt(uint32_t p_x, uint32_t p_y) const
    {
        return alpha != nullptr && p_x < width && p_y < height ? alpha[size_t(p_y) * stride + p_x] : 0;
    }

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t flags = 0;
    // Bytes per row of the plane: the width rounded up to a multiple of 4 (the rows the blending call
    // takes are 4-byte aligned).
    uint32_t stride = 0;
    // Owned: one byte per pixel, rows of stride bytes, the padding 0.
    uint8_t *alpha = nullptr;
    // Owned.
    ZVScreenRegion *region = nullptr;
};

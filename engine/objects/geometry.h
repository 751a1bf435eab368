// The engine's geometry values. Coordinates are 16-bit because the stack-file format stores them so; the
// arithmetic on them lives in engine_utilities.h.
#pragma once

#include <cstdint>

// As text a rectangle reads left, top, right, bottom (right = x + width).
struct ZVRectangle
{
    int16_t x;
    int16_t y;
    uint16_t width;
    uint16_t height;
};

// In point lists a point whose x is -32768 marks a break between shapes.
struct ZVPoint
{
    int16_t x;
    int16_t y;
};

constexpr int16_t kZVPointBreakCoordinate = -32768;

// Channels are 16-bit; an 8-bit channel widens by multiplying by 257.
struct ZVColor
{
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

inline bool ZVRectangleIsEqual(const ZVRectangle &p_left, const ZVRectangle &p_right)
{
    return p_left.x == p_right.x && p_left.y == p_right.y && p_left.width == p_right.width &&
           p_left.height == p_right.height;
}

inline bool ZVPointIsBreak(const ZVPoint &p_point)
{
    return p_point.x == kZVPointBreakCoordinate;
}

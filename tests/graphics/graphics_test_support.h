// Shared by the graphics library's tests: the library started around every test program (its default
// paint), and pixel reading helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "graphics/graphics.h"

namespace graphics_test
{
class GraphicsEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { ASSERT_TRUE(ZVGraphicsInitialize()); }
    void TearDown() override { ZVGraphicsFinalize(); }
};

inline ::testing::Environment *const kGraphicsEnvironment =
    ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment);

// The premultiplied 0xAARRGGBB word at (x, y) of the context's base pixels.
inline uint32_t PixelAt(ZVGContextRef p_context, uint32_t p_x, uint32_t p_y)
{
    const unsigned char *t_pixels = static_cast<const unsigned char *>(ZVGContextGetPixelData(p_context));
    uint32_t t_pixel;
    std::memcpy(&t_pixel, t_pixels + size_t(p_y) * ZVGContextGetStride(p_context) + 4 * size_t(p_x), 4);
    return t_pixel;
}

inline ZVGContextRef NewContext(uint32_t p_width, uint32_t p_height)
{
    ZVGContextRef t_context = nullptr;
    EXPECT_TRUE(ZVGContextCreate(p_width, p_height, true, t_context));
    return t_context;
}
} // namespace graphics_test

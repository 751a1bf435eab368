// Shared by the graphics library's tests: the library started around every test program (its default
// paint), pixel reading helpers and the pending error's message.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/string.h"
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

// The message of the error pending on this thread, taken (so that the next check starts clean).
inline std::string TakePendingMessage()
{
    ZVErrorRef t_error = nullptr;
    if (!ZVErrorCatch(t_error) || t_error == nullptr)
        return "(no error pending)";
    char *t_text = nullptr;
    std::string t_message = "(unreadable message)";
    if (ZVStringConvertToCString(ZVErrorGetMessage(t_error), t_text))
    {
        t_message = t_text;
        ZVMemoryDeallocate(t_text);
    }
    ZVValueRelease(t_error);
    return t_message;
}
} // namespace graphics_test

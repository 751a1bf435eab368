// The renderer and text libraries are opened when the first object that needs them is made, not at start,
// and a library that is not the one asked for is refused by name.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "graphics/platform_text.h"
#include "graphics/shared_libraries.h"
#include "tests/graphics/graphics_test_support.h"

namespace
{

bool IsMapped(const char *p_file)
{
    void *t_handle = dlopen(p_file, RTLD_NOW | RTLD_NOLOAD);
    if (t_handle == nullptr)
        return false;
    dlclose(t_handle);
    return true;
}

std::string PendingMessage()
{
    ZVErrorRef t_error = ZVErrorPeek();
    if (t_error == nullptr)
        return "(no error pending)";
    char *t_text = nullptr;
    if (!ZVStringConvertToCString(ZVErrorGetMessage(t_error), t_text))
        return "(unreadable message)";
    std::string t_message = t_text;
    ZVMemoryDeallocate(t_text);
    return t_message;
}

TEST(SharedLibrariesTest, EachLibraryIsMappedOnlyOnceAnObjectNeedsIt)
{
    // This program links none of them: the environment has started the graphics library already.
    ASSERT_FALSE(IsMapped("libcairo.so.2"));
    ASSERT_FALSE(IsMapped("libharfbuzz.so.0"));

    ZVGPathRef t_path = nullptr;
    ASSERT_TRUE(ZVGPathCreateMutable(t_path));
    ZVGPathAddRectangle(t_path, {0, 0, 4, 4});
    ZVGPaintRef t_paint = nullptr;
    ASSERT_TRUE(ZVGPaintCreateWithSolidColor(1, 0, 0, 1, t_paint));
    EXPECT_FALSE(IsMapped("libcairo.so.2")) << "paths and paints need no renderer until drawn";

    ZVGContextRef t_context = nullptr;
    ASSERT_TRUE(ZVGContextCreate(8, 8, true, t_context)) << PendingMessage();
    EXPECT_TRUE(IsMapped("libcairo.so.2"));
    EXPECT_FALSE(IsMapped("libharfbuzz.so.0")) << "drawing shapes needs no shaping";
    ZVGContextSetFillPaint(t_context, t_paint);
    ZVGContextAddPath(t_context, t_path);
    ZVGContextFill(t_context);
    EXPECT_EQ(graphics_test::PixelAt(t_context, 2, 2), 0xFFFF0000u);
    ZVGContextRelease(t_context);
    ZVGPaintRelease(t_paint);
    ZVGPathRelease(t_path);

    ZVGPlatformFontRequest t_request;
    ZVGPlatformFontRef t_font = nullptr;
    ASSERT_TRUE(ZVGPlatformFontCreate(t_request, t_font)) << PendingMessage();
    EXPECT_TRUE(IsMapped("libharfbuzz.so.0"));
    ZVGPlatformFontMetrics t_metrics;
    ZVGPlatformFontGetMetrics(t_font, t_metrics);
    EXPECT_GT(t_metrics.ascent, 0);
    ZVGPlatformFontRelease(t_font);
}

TEST(SharedLibrariesTest, ALibraryLackingAListedFunctionIsRefusedByNameAndNeverHalfUsed)
{
    // FreeType's file stands in for pixman's: it opens, but has none of pixman's functions.
    ZVGSharedLibrarySetFileName(kZVGSharedLibraryPixman, "libfreetype.so.6");
    for (int t_attempt = 0; t_attempt < 2; t_attempt++)
    {
        ZVGRegionRef t_region = nullptr;
        EXPECT_FALSE(ZVGRegionCreate(t_region));
        EXPECT_EQ(t_region, nullptr);
        EXPECT_EQ(PendingMessage(),
                  "the pixman library (libfreetype.so.6) has no function pixman_region32_clear")
            << "attempt " << t_attempt;
        ZVErrorReset();
    }
    EXPECT_EQ(g_pixman.pixman_region32_clear, nullptr);
    EXPECT_EQ(g_pixman.pixman_region32_init, nullptr) << "a table is filled whole or not at all";
}

} // namespace

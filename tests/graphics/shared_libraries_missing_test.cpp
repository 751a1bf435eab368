// A program on a machine without the renderer, the text or the colour-management libraries: every call
// that would first need one fails with an error naming it, every time, and nothing crashes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "graphics/color_transform.h"
#include "graphics/platform_text.h"
#include "graphics/platform_text_draw.h"
#include "graphics/shared_libraries.h"
#include "tests/graphics/graphics_test_support.h"

namespace
{

// Set before the environment starts the library, so that nothing can have opened the real ones first.
const bool kNamesSet = [] {
    // The names are set while the program's static objects are initialised, which comes before
    // main and so before GoogleTest sets up any environment. The result serves only to give the
    // constant an initialiser.
    ZVGSharedLibrarySetFileName(kZVGSharedLibraryCairo, "libqv-absent-cairo.so.2");
    ZVGSharedLibrarySetFileName(kZVGSharedLibraryFontconfig, "libqv-absent-fontconfig.so.1");
    ZVGSharedLibrarySetFileName(kZVGSharedLibraryLittleCMS, "libqv-absent-lcms2.so.2");
    return true;
}();

// The message must begin with the phrase that names the library, so an error with other text in
// front does not pass. The file name may stand anywhere in it.
bool Mentions(const std::string &p_message, const char *p_library, const char *p_file)
{
    return p_message.find(std::string("cannot open the ") + p_library + " library") == 0 &&
           p_message.find(p_file) != std::string::npos;
}

TEST(SharedLibrariesMissingTest, DrawingFailsNamingTheRendererEveryTime)
{
    ASSERT_TRUE(kNamesSet);
    uint32_t t_pixels[4] = {};
    ZVGRaster t_raster = {kZVGRasterFormatPremultipliedARGB, 2, 2, 8, t_pixels};
    // Each call returns true when something is wrong: either the creation claimed success, or it
    // failed but still left an object in its result. One EXPECT_FALSE thus covers both. The
    // lambdas capture nothing, because they have to convert to plain function pointers, so the
    // pixels reach them as a parameter.
    struct Case
    {
        const char *what;
        bool (*call)(const ZVGRaster &);
    } const k_cases[] = {
        {"a context", [](const ZVGRaster &) {
             ZVGContextRef t_context = nullptr;
             return ZVGContextCreate(4, 4, true, t_context) || t_context != nullptr;
         }},
        {"a context over pixels", [](const ZVGRaster &p_raster) {
             ZVGContextRef t_context = nullptr;
             return ZVGContextCreateWithRaster(p_raster, t_context) || t_context != nullptr;
         }},
        {"an image", [](const ZVGRaster &p_raster) {
             ZVGImageRef t_image = nullptr;
             return ZVGImageCreateWithRaster(p_raster, t_image) || t_image != nullptr;
         }},
    };
    // The second round shows that a failed attempt to open the library is reported again, and does
    // not pass in silence or count as opened.
    for (int t_round = 0; t_round < 2; t_round++)
        for (const Case &t_case : k_cases)
        {
            EXPECT_FALSE(t_case.call(t_raster)) << t_case.what;
            std::string t_message = graphics_test::TakePendingMessage();
            EXPECT_TRUE(Mentions(t_message, "cairo", "libqv-absent-cairo.so.2"))
                << t_case.what << ", round " << t_round << ": " << t_message;
        }
}

// Three different ways into the text code, none of which may depend on another having run first to
// produce the error. The message is fetched after each call, so that each one is matched with its
// own failure.
TEST(SharedLibrariesMissingTest, TextServicesFailNamingFontconfig)
{
    ZVGPlatformFontRequest t_request;
    ZVGPlatformFontRef t_font = nullptr;
    EXPECT_FALSE(ZVGPlatformFontCreate(t_request, t_font));
    EXPECT_EQ(t_font, nullptr);
    std::string t_message = graphics_test::TakePendingMessage();
    EXPECT_TRUE(Mentions(t_message, "fontconfig", "libqv-absent-fontconfig.so.1")) << t_message;

    ZVProperListRef t_names = nullptr;
    EXPECT_FALSE(ZVGFontListFamilyNames(t_names));
    t_message = graphics_test::TakePendingMessage();
    EXPECT_TRUE(Mentions(t_message, "fontconfig", "libqv-absent-fontconfig.so.1")) << t_message;

    const unichar_t t_text[] = {'a', 'b'};
    // Measuring returns a plain number and has no way to signal failure in it. A width of 0 could
    // also belong to an empty text, so it is the pending error that tells the two apart.
    EXPECT_EQ(ZVGPlatformTextMeasureForDrawing(t_request, t_text, 2), 0.0f);
    t_message = graphics_test::TakePendingMessage();
    EXPECT_TRUE(Mentions(t_message, "fontconfig", "libqv-absent-fontconfig.so.1")) << t_message;
}

TEST(SharedLibrariesMissingTest, AColourTransformFailsNamingLittleCMSAndMakesNone)
{
    // Two hundred zero bytes are no valid ICC profile. The expected error is still the one about
    // the library, so that must be reported ahead of any complaint about the contents.
    std::vector<uint8_t> t_profile(200, 0);
    ZVGColorSpace t_space = {};
    t_space.kind = kZVGColorSpaceICCProfile;
    // The colour space only points into the vector, which therefore has to live until the last
    // call in the loop.
    t_space.profile = t_profile.data();
    t_space.profile_size = t_profile.size();
    for (int t_round = 0; t_round < 2; t_round++)
    {
        ZVGColorTransformRef t_transform = nullptr;
        EXPECT_FALSE(ZVGColorTransformCreate(t_space, t_transform));
        EXPECT_EQ(t_transform, nullptr);
        std::string t_message = graphics_test::TakePendingMessage();
        EXPECT_TRUE(Mentions(t_message, "Little CMS", "libqv-absent-lcms2.so.2")) << t_message;
    }
}

} // namespace

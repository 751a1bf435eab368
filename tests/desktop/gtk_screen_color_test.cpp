// Pictures decoded while the windowed screen is the engine's: a PNG's iCCP profile and a JPEG's APP2
// profile are converted to sRGB; a picture without a profile, or with APP2 markers that do not make one,
// keeps its pixels; the plain screen converts nothing. No display is needed for the conversion.
#include "desktop/gtk_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "engine/media/image_bitmap.h"
#include "engine/media/image_loader.h"
#include "engine/objects/engine_globals.h"
#include "tests/graphics/icc_profile_writer.h"

namespace
{

using namespace icc_profile_writer;
typedef std::vector<uint8_t> Bytes;

// Three pixels across, one row: pure red, a mixed colour and a near-green.
const uint8_t kRGB[3][3] = {{255, 0, 0}, {64, 128, 200}, {10, 250, 30}};

void AppendToBytes(png_structp p_png, png_bytep p_data, png_size_t p_length)
{
    Bytes *t_out = static_cast<Bytes *>(png_get_io_ptr(p_png));
    t_out->insert(t_out->end(), p_data, p_data + p_length);
}

// An RGB PNG of the three pixels, with the profile as its iCCP chunk when one is given.
Bytes WritePNG(const Bytes *p_profile)
{
    Bytes t_out;
    png_structp t_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop t_info = png_create_info_struct(t_png);
    if (setjmp(png_jmpbuf(t_png)))
    {
        png_destroy_write_struct(&t_png, &t_info);
        return {};
    }
    png_set_write_fn(t_png, &t_out, AppendToBytes, nullptr);
    png_set_IHDR(t_png, t_info, 3, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (p_profile != nullptr)
        png_set_iCCP(t_png, t_info, "swapped", PNG_COMPRESSION_TYPE_BASE, p_profile->data(),
                     png_uint_32(p_profile->size()));
    png_write_info(t_png, t_info);
    png_byte t_row[9];
    for (int i = 0; i < 9; i++)
        t_row[i] = kRGB[i / 3][i % 3];
    png_write_row(t_png, t_row);
    png_write_end(t_png, t_info);
    png_destroy_write_struct(&t_png, &t_info);
    return t_out;
}

// Three blocks of inks across: mixed without black, mixed with black, cyan at half black.
const uint8_t kCMYK[3][4] = {{128, 64, 200, 0}, {40, 90, 10, 100}, {255, 0, 0, 128}};

// A JPEG of 8 × 8 blocks of one colour each (so the lossy coding keeps them close), RGB or CMYK, with the
// APP2 markers given, each written whole. CMYK is written as Adobe's programs write it (with its marker,
// each ink inverted), which is how readers take it.
Bytes WriteJPEG(const std::vector<Bytes> &p_app2, bool p_cmyk = false)
{
    jpeg_compress_struct t_info;
    jpeg_error_mgr t_error;
    t_info.err = jpeg_std_error(&t_error);
    jpeg_create_compress(&t_info);
    unsigned char *t_buffer = nullptr;
    unsigned long t_size = 0;
    jpeg_mem_dest(&t_info, &t_buffer, &t_size);
    t_info.image_width = 24;
    t_info.image_height = 8;
    t_info.input_components = p_cmyk ? 4 : 3;
    t_info.in_color_space = p_cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&t_info);
    jpeg_set_quality(&t_info, 100, TRUE);
    jpeg_start_compress(&t_info, TRUE);
    for (const Bytes &t_marker : p_app2)
        jpeg_write_marker(&t_info, JPEG_APP0 + 2, t_marker.data(), unsigned(t_marker.size()));
    int t_components = t_info.input_components;
    std::vector<JSAMPLE> t_row(size_t(24 * t_components));
    for (int x = 0; x < 24; x++)
        for (int c = 0; c < t_components; c++)
            t_row[size_t(t_components * x + c)] = p_cmyk ? JSAMPLE(255 - kCMYK[x / 8][c]) : kRGB[x / 8][c];
    while (t_info.next_scanline < t_info.image_height)
    {
        JSAMPROW t_rows[1] = {t_row.data()};
        jpeg_write_scanlines(&t_info, t_rows, 1);
    }
    jpeg_finish_compress(&t_info);
    jpeg_destroy_compress(&t_info);
    Bytes t_out(t_buffer, t_buffer + t_size);
    free(t_buffer);
    return t_out;
}

// An APP2 marker of the profile's bytes [start, end) as part `sequence` of `count`.
Bytes ProfileMarker(const Bytes &p_profile, size_t p_start, size_t p_end, uint8_t p_sequence, uint8_t p_count)
{
    Bytes t_marker = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, p_sequence, p_count};
    t_marker.insert(t_marker.end(), p_profile.begin() + long(p_start), p_profile.begin() + long(p_end));
    return t_marker;
}

// The pixels the engine decodes from the bytes with the screen given (null: none).
std::vector<uint32_t> Decode(const Bytes &p_bytes, ZVScreen *p_screen)
{
    ZVScreen *t_was = g_engine.screen;
    g_engine.screen = p_screen;
    std::vector<uint32_t> t_pixels;
    ZVImageLoader *t_loader = nullptr;
    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count = 0;
    if (ZVImageCreateLoader(p_bytes.data(), p_bytes.size(), t_loader) && t_loader->TakeFrames(t_frames, t_count) &&
        t_count == 1)
    {
        const ZVImageBitmap *t_bitmap = t_frames[0].bitmap;
        for (uint32_t y = 0; y < t_bitmap->height; y++)
            t_pixels.insert(t_pixels.end(), t_bitmap->Row(y), t_bitmap->Row(y) + t_bitmap->width);
        ZVImageFramesFree(t_frames, t_count);
    }
    delete t_loader;
    g_engine.screen = t_was;
    return t_pixels;
}

int Channel(uint32_t p_pixel, int p_shift)
{
    return int((p_pixel >> p_shift) & 0xFF);
}

// Each pixel of `converted` is its pixel of `source` seen through the swapped profile.
void ExpectSwappedThroughTheProfile(const std::vector<uint32_t> &p_source, const std::vector<uint32_t> &p_converted,
                                    const char *p_what)
{
    ASSERT_EQ(p_source.size(), p_converted.size()) << p_what;
    ASSERT_FALSE(p_source.empty()) << p_what;
    for (size_t i = 0; i < p_source.size(); i++)
    {
        uint32_t s = p_source[i], p = p_converted[i];
        EXPECT_EQ(Channel(p, 24), 255) << p_what << ", pixel " << i;
        EXPECT_NEAR(Channel(p, 16), EncodeSRGB(Channel(s, 8)), 2.0) << p_what << ", pixel " << i;
        EXPECT_NEAR(Channel(p, 8), EncodeSRGB(Channel(s, 16)), 2.0) << p_what << ", pixel " << i;
        EXPECT_NEAR(Channel(p, 0), EncodeSRGB(Channel(s, 0)), 2.0) << p_what << ", pixel " << i;
    }
}

TEST(GtkScreenColorTest, APNGWithAnICCProfileDecodesToSRGBAndOneWithoutKeepsItsPixels)
{
    ZVGtkScreen t_screen;
    ZVScreen t_plain;
    Bytes t_profile = MakeSwappedLinearProfile();
    Bytes t_with = WritePNG(&t_profile), t_without = WritePNG(nullptr);

    std::vector<uint32_t> t_written;
    for (const auto &t_rgb : kRGB)
        t_written.push_back(0xFF000000u | uint32_t(t_rgb[0]) << 16 | uint32_t(t_rgb[1]) << 8 | t_rgb[2]);
    EXPECT_EQ(Decode(t_without, &t_screen), t_written);
    EXPECT_EQ(Decode(t_with, &t_plain), t_written);
    ExpectSwappedThroughTheProfile(t_written, Decode(t_with, &t_screen), "iCCP");
    // Pure red of the file is sRGB's pure green.
    EXPECT_EQ(Decode(t_with, &t_screen)[0], 0xFF00FF00u);
}

TEST(GtkScreenColorTest, AJPEGProfileIsAssembledFromItsAPP2MarkersBySequenceNumber)
{
    ZVGtkScreen t_screen;
    Bytes t_profile = MakeSwappedLinearProfile();
    size_t t_half = t_profile.size() / 2;
    Bytes t_first = ProfileMarker(t_profile, 0, t_half, 1, 2);
    Bytes t_second = ProfileMarker(t_profile, t_half, t_profile.size(), 2, 2);
    std::vector<uint32_t> t_plain = Decode(WriteJPEG({}), &t_screen);
    ASSERT_EQ(t_plain.size(), 24u * 8u);

    struct Case
    {
        const char *what;
        std::vector<Bytes> markers;
        bool converted;
    } const k_cases[] = {
        {"one marker", {ProfileMarker(t_profile, 0, t_profile.size(), 1, 1)}, true},
        {"two markers, the second first", {t_second, t_first}, true},
        {"a sequence number twice", {t_first, t_first}, false},
        {"a part missing", {t_first}, false},
        {"counts that differ", {t_first, ProfileMarker(t_profile, t_half, t_profile.size(), 2, 3)}, false},
    };
    for (const Case &t_case : k_cases)
    {
        std::vector<uint32_t> t_decoded = Decode(WriteJPEG(t_case.markers), &t_screen);
        if (t_case.converted)
            ExpectSwappedThroughTheProfile(t_plain, t_decoded, t_case.what);
        else
            EXPECT_EQ(t_decoded, t_plain) << t_case.what;
    }
}

// A CMYK JPEG with a CMYK profile in APP2 decodes through it (the half-strength inks, known exactly);
// without a profile, or with one of RGB data, its inks take the plain conversion, and a CMYK profile on an
// RGB JPEG leaves its pixels alone.
TEST(GtkScreenColorTest, ACMYKJPEGDecodesThroughItsCMYKProfileAndWithoutOneTakesThePlainConversion)
{
    ZVGtkScreen t_screen;
    Bytes t_cmyk_profile = MakeHalfInkCMYKProfile(), t_rgb_profile = MakeSwappedLinearProfile();
    Bytes t_cmyk_marker = ProfileMarker(t_cmyk_profile, 0, t_cmyk_profile.size(), 1, 1);
    auto t_block = [](const std::vector<uint32_t> &p_pixels, int p_block) { return p_pixels[size_t(8 * p_block + 3)]; };

    std::vector<uint32_t> t_converted = Decode(WriteJPEG({t_cmyk_marker}, true), &t_screen);
    ASSERT_EQ(t_converted.size(), 24u * 8u);
    for (int b = 0; b < 3; b++)
    {
        const uint8_t *i = kCMYK[b];
        uint32_t p = t_block(t_converted, b);
        SCOPED_TRACE("block " + std::to_string(b));
        EXPECT_EQ(Channel(p, 24), 255);
        EXPECT_NEAR(Channel(p, 16), HalfInkChannel(i[0], i[3]), 3.0);
        EXPECT_NEAR(Channel(p, 8), HalfInkChannel(i[1], i[3]), 3.0);
        EXPECT_NEAR(Channel(p, 0), HalfInkChannel(i[2], i[3]), 3.0);
    }

    Bytes t_rgb_marker = ProfileMarker(t_rgb_profile, 0, t_rgb_profile.size(), 1, 1);
    struct Case
    {
        const char *what;
        std::vector<Bytes> markers;
    } const k_plain[] = {{"no profile", {}}, {"an RGB profile", {t_rgb_marker}}};
    for (const Case &t_case : k_plain)
    {
        std::vector<uint32_t> t_plain = Decode(WriteJPEG(t_case.markers, true), &t_screen);
        ASSERT_EQ(t_plain.size(), 24u * 8u) << t_case.what;
        for (int b = 0; b < 3; b++)
        {
            const uint8_t *i = kCMYK[b];
            uint32_t p = t_block(t_plain, b);
            SCOPED_TRACE(std::string(t_case.what) + ", block " + std::to_string(b));
            EXPECT_NEAR(Channel(p, 16), (255 - i[0]) * (255 - i[3]) / 255.0, 3.0);
            EXPECT_NEAR(Channel(p, 8), (255 - i[1]) * (255 - i[3]) / 255.0, 3.0);
            EXPECT_NEAR(Channel(p, 0), (255 - i[2]) * (255 - i[3]) / 255.0, 3.0);
        }
    }

    EXPECT_EQ(Decode(WriteJPEG({t_cmyk_marker}), &t_screen), Decode(WriteJPEG({}), &t_screen))
        << "a CMYK profile on RGB samples";
}

} // namespace

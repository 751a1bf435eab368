// The export writers and their round trips through the decoders, the palette reductions and the packed
// device-independent bitmap.
#include "engine/media/image_export.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/media/image_formats.h"
#include "engine/media/image_palette.h"
#include "foundation/foundation.h"
#include "foundation/string.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Fills the bitmap row by row from p_pixels, which must hold width times height entries, and hands
// ownership to the caller. Later writes through Row that change alpha need another transparency
// check.
ZVImageBitmap *Make(uint32_t p_width, uint32_t p_height, const std::vector<uint32_t> &p_pixels)
{
    ZVImageBitmap *t_bitmap = nullptr;
    EXPECT_TRUE(ZVImageBitmapCreate(p_width, p_height, t_bitmap));
    for (uint32_t i = 0; i < p_width * p_height; i++)
        t_bitmap->Row(i / p_width)[i % p_width] = p_pixels[i];
    ZVImageBitmapCheckTransparency(t_bitmap);
    return t_bitmap;
}

// A distinct opaque colour per pixel.
ZVImageBitmap *Gradient(uint32_t p_width, uint32_t p_height)
{
    std::vector<uint32_t> t_pixels;
    // Blue repeats every 256 pixels and red then steps up, which keeps colours distinct for up to
    // 65536 pixels. Pixel 300 is 0xFF01842C: red 1, green 900 % 256 = 132, blue 44.
    for (uint32_t i = 0; i < p_width * p_height; i++)
        t_pixels.push_back(0xFF000000u | (i / 256) << 16 | (i * 3 % 256) << 8 | i % 256);
    return Make(p_width, p_height, t_pixels);
}

// Returns the first decoded frame, or null when decoding fails or yields no frame. The caller
// destroys the bitmap.
ZVImageBitmap *DecodeFirst(const Bytes &p_bytes)
{
    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count = 0;
    if (!ZVImageDecodeFrames(p_bytes.data(), p_bytes.size(), t_frames, t_count) || t_count == 0)
        return nullptr;
    ZVImageBitmap *t_bitmap = t_frames[0].bitmap;
    // Detaching the bitmap keeps it alive when the frame array is freed on the next line.
    t_frames[0].bitmap = nullptr;
    ZVImageFramesFree(t_frames, t_count);
    return t_bitmap;
}

// Returns the largest difference in a single channel, so 0 means equal apart from colours hidden
// under full transparency. The size comes from a, so b must be at least as large. Without p_alpha
// the loop stops before shift 24, the alpha byte.
int WorstDifference(const ZVImageBitmap *a, const ZVImageBitmap *b, bool p_alpha)
{
    int t_worst = 0;
    for (uint32_t y = 0; y < a->height; y++)
        for (uint32_t x = 0; x < a->width; x++)
            for (int s = 0; s < (p_alpha ? 32 : 24); s += 8)
                // The colour of a fully transparent pixel is not kept by every format.
                if (s == 24 || (a->Row(y)[x] >> 24) != 0 || (b->Row(y)[x] >> 24) != 0)
                t_worst = std::max(t_worst, std::abs(int(a->Row(y)[x] >> s & 0xFF) - int(b->Row(y)[x] >> s & 0xFF)));
    return t_worst;
}

TEST(ImageExportTest, BMPWritesTheSmallestDepthAndReadsBack)
{
    struct
    {
        ZVImageBitmap *bitmap;
        uint32_t bits;
        // Length of the whole file: 14 + 40 header bytes, 4 per palette entry, and rows padded to
        // 4 bytes. Five pixels at 4 bits need 20 bits, padded to 4 bytes, giving 54 + 20 + 4 = 78.
        // Rows of 20 pixels at 24 bits take 60 bytes and need no padding.
        size_t size;
    } const t_cases[] = {
        // Two colours, 10 wide: one 4-byte row each, 62 + 4 × height bytes.
        {Make(10, 3, std::vector<uint32_t>(30, 0xFF000000u)), 1, 62 + 4 * 3},
        {Make(5, 1, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFFFFFFF}), 4, 54 + 5 * 4 + 4},
        {Gradient(20, 20), 24, 54 + 60 * 20},
    };
    // Adds the second colour to the black bitmap. The array is const but the bitmap it points to
    // is not, and the new pixel is opaque, so the transparency state set by Make still holds.
    t_cases[0].bitmap->Row(1)[4] = 0xFFFFFFFF;
    for (const auto &c : t_cases)
    {
        Bytes t_bytes;
        ASSERT_TRUE(ZVImageExportBMP(c.bitmap, t_bytes));
        EXPECT_EQ(t_bytes.size(), c.size) << c.bits;
        // Offset 28 is the low byte of the bits-per-pixel field: 14 bytes of file header, then 14
        // into the info header.
        EXPECT_EQ(t_bytes[28], c.bits);
        ZVImageBitmap *t_back = DecodeFirst(t_bytes);
        ASSERT_NE(t_back, nullptr) << c.bits;
        EXPECT_EQ(WorstDifference(t_back, c.bitmap, true), 0) << c.bits;
        ZVImageBitmapDestroy(t_back);
        ZVImageBitmapDestroy(c.bitmap);
    }
}

TEST(ImageExportTest, PPMDropsAlphaAndPBMMaskMarksOpaquePixels)
{
    // Nine pixels per row force a second mask byte holding one pixel and seven padding bits. The
    // first three pixels have full, zero and half alpha.
    ZVImageBitmap *t_bitmap = Make(9, 2, {0xFF112233, 0x00445566, 0x80778899, 0xFF000000, 0xFF000000, 0xFF000000,
                                          0xFF000000, 0xFF000000, 0x00000000, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF});
    Bytes t_ppm, t_mask;
    ASSERT_TRUE(ZVImageExport(t_bitmap, kZVImageExportPaint, nullptr, false, nullptr, 100, t_ppm, &t_mask));
    EXPECT_EQ(std::string(t_ppm.begin(), t_ppm.begin() + 11), "P6\n9 2\n255\n");
    EXPECT_EQ(t_ppm.size(), 11u + 9 * 2 * 3);
    ZVImageBitmap *t_back = DecodeFirst(t_ppm);
    ASSERT_NE(t_back, nullptr);
    // The colour under a fully transparent pixel is written unchanged and reads back as opaque,
    // because PPM has no alpha.
    EXPECT_EQ(t_back->Row(0)[1], 0xFF445566u);
    EXPECT_EQ(t_back->Row(0)[2], 0xFF778899u);
    ZVImageBitmapDestroy(t_back);

    EXPECT_EQ(std::string(t_mask.begin(), t_mask.begin() + 7), "P4\n9 2\n");
    // Row 0 has opacity 1 0 1 1 1 1 1 1, which is 0xBF, then 0 for the ninth pixel. Alpha 0x80
    // therefore counts as opaque here. In row 1 only the ninth pixel is set, giving 0x00 0x80.
    EXPECT_EQ(Bytes(t_mask.begin() + 7, t_mask.end()), (Bytes{0xBF, 0x00, 0x00, 0x80}));
    ZVImageBitmap *t_read = nullptr;
    ASSERT_TRUE(ZVNetPBMReadMask(t_mask.data(), t_mask.size(), t_read));
    // A set bit is black in PBM, so an opaque pixel comes back black and a transparent one white.
    EXPECT_EQ(t_read->Row(0)[0], 0xFF000000u);
    EXPECT_EQ(t_read->Row(0)[1], 0xFFFFFFFFu);
    ZVImageBitmapDestroy(t_read);
    ZVImageBitmapDestroy(t_bitmap);
}

TEST(ImageExportTest, RawOrdersAndPackedIndices)
{
    // The first pixel has four different bytes, so each channel order gives a different sequence.
    // Its colour bytes are expected as they are, not scaled by the alpha of 0x80.
    ZVImageBitmap *t_bitmap = Make(3, 1, {0x80112233, 0xFF445566, 0x80112233});
    struct
    {
        uint32_t format;
        Bytes first;
    } const t_cases[] = {
        {kZVImageRawARGB, {0x80, 0x11, 0x22, 0x33}},
        {kZVImageRawABGR, {0x80, 0x33, 0x22, 0x11}},
        {kZVImageRawRGBA, {0x11, 0x22, 0x33, 0x80}},
        {kZVImageRawBGRA, {0x33, 0x22, 0x11, 0x80}},
    };
    for (const auto &c : t_cases)
    {
        Bytes t_bytes;
        ASSERT_TRUE(ZVImageExport(t_bitmap, c.format, nullptr, false, nullptr, 100, t_bytes, nullptr));
        // Three pixels of 4 bytes, with no header and no row padding.
        ASSERT_EQ(t_bytes.size(), 12u);
        EXPECT_EQ(Bytes(t_bytes.begin(), t_bytes.begin() + 4), c.first) << c.format;
        EXPECT_TRUE(ZVImageExportFormatIsRaw(c.format));
    }
    ZVImageBitmapDestroy(t_bitmap);

    // Three colours: 2 bits per index, 0 1 2 0 1 → 0b00011000, 0b01000000.
    ZVImageBitmap *t_three = Make(5, 1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000, 0xFF00FF00});
    Bytes t_indices;
    ASSERT_TRUE(ZVImageExport(t_three, kZVImageExportIndexed, nullptr, false, nullptr, 100, t_indices, nullptr));
    EXPECT_EQ(t_indices, (Bytes{0x18, 0x40}));
    ZVImageBitmapDestroy(t_three);
    // 400 distinct colours do not fit an 8-bit index, and with no palette settings the export
    // fails instead of reducing them.
    ZVImageBitmap *t_many = Gradient(20, 20);
    Bytes t_none;
    EXPECT_FALSE(ZVImageExport(t_many, kZVImageExportIndexed, nullptr, false, nullptr, 100, t_none, nullptr));
    ZVImageBitmapDestroy(t_many);
}

TEST(ImageExportTest, GIFWithTheWebAndOptimisedPalettesAndPNGAndJPEG)
{
    ZVImageBitmap *t_bitmap = Gradient(16, 16);
    // This pixel becomes transparent after Make has already run its check, so the check has to be
    // repeated before exporting.
    t_bitmap->Row(0)[0] = 0;
    ZVImageBitmapCheckTransparency(t_bitmap);

    ZVImagePaletteSettings t_web;
    t_web.kind = kZVImagePaletteWeb;
    Bytes t_gif;
    ASSERT_TRUE(ZVImageExport(t_bitmap, kZVImageExportGIF, &t_web, false, nullptr, 100, t_gif, nullptr));
    ZVImageBitmap *t_back = DecodeFirst(t_gif);
    ASSERT_NE(t_back, nullptr);
    EXPECT_EQ(t_back->Row(0)[0] >> 24, 0u);
    // Row 0 starts at x = 1 to leave out the transparent pixel, which is not expected to be
    // opaque.
    for (uint32_t y = 0; y < 16; y++)
        for (uint32_t x = y == 0 ? 1 : 0; x < 16; x++)
        {
            uint32_t p = t_back->Row(y)[x];
            EXPECT_EQ(p >> 24, 0xFFu);
            // Web palette levels are multiples of 51. Remainders cannot be negative, so a sum of 0
            // proves that all three channels are on a level.
            EXPECT_EQ((p >> 16 & 0xFF) % 51 + (p >> 8 & 0xFF) % 51 + (p & 0xFF) % 51, 0u) << x << "," << y;
        }
    EXPECT_LE(WorstDifference(t_back, t_bitmap, false), 26 + 255 * (t_back->Row(0)[0] == 0 ? 1 : 0));
    ZVImageBitmapDestroy(t_back);

    // Four colours with an optimised palette of four come back exactly.
    ZVImageBitmap *t_four = Make(4, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456, 0xFF123456, 0xFF0000FF,
                                        0xFF00FF00, 0xFFFF0000});
    ZVImagePaletteSettings t_optimised;
    t_optimised.kind = kZVImagePaletteOptimized;
    t_optimised.count = 4;
    Bytes t_gif4;
    ASSERT_TRUE(ZVImageExport(t_four, kZVImageExportGIF, &t_optimised, false, nullptr, 100, t_gif4, nullptr));
    t_back = DecodeFirst(t_gif4);
    ASSERT_NE(t_back, nullptr);
    EXPECT_EQ(WorstDifference(t_back, t_four, true), 0);
    ZVImageBitmapDestroy(t_back);

    Bytes t_png, t_jpeg;
    ASSERT_TRUE(ZVImageExport(t_bitmap, kZVImageExportPNG, nullptr, false, nullptr, 100, t_png, nullptr));
    t_back = DecodeFirst(t_png);
    ASSERT_NE(t_back, nullptr);
    EXPECT_EQ(WorstDifference(t_back, t_bitmap, true), 0);
    ZVImageBitmapDestroy(t_back);
    std::vector<uint32_t> t_ramp;
    // Grey rises by 7 per step along both axes, from 0 to 30 * 7 = 210, so no channel carries into
    // the next. The gentle slope keeps the JPEG loss small enough for the tolerance of 4 below.
    for (uint32_t i = 0; i < 256; i++)
        t_ramp.push_back(0xFF000000u | (i % 16 + i / 16) * 0x070707u);
    ZVImageBitmap *t_smooth = Make(16, 16, t_ramp);
    ASSERT_TRUE(ZVImageExport(t_smooth, kZVImageExportJPEG, nullptr, false, nullptr, 100, t_jpeg, nullptr));
    t_back = DecodeFirst(t_jpeg);
    ASSERT_NE(t_back, nullptr);
    EXPECT_LE(WorstDifference(t_back, t_smooth, false), 4);
    ZVImageBitmapDestroy(t_back);
    ZVImageBitmapDestroy(t_smooth);
    ZVImageBitmapDestroy(t_four);
    ZVImageBitmapDestroy(t_bitmap);
}

TEST(ImagePaletteTest, NearestColourWebPaletteAndParsedPalettes)
{
    const ZVColor t_palette[] = {{0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0}};
    EXPECT_EQ(ZVImageNearestColor(0xFF000000, t_palette, 3), 0u); // the first of two equal entries
    // 0xC0 is 192, which is 63 away from white and 192 from black.
    EXPECT_EQ(ZVImageNearestColor(0xFFC0C0C0, t_palette, 3), 1u);
    // An empty palette also returns 0, so the result alone does not show that an entry exists.
    EXPECT_EQ(ZVImageNearestColor(0xFFC0C0C0, t_palette, 0), 0u);

    ZVColor t_web[256];
    uint32_t t_count = 0;
    ZVImageWebPalette(t_web, t_count);
    // 216 is 6 * 6 * 6, six levels for each channel. The entries checked below put white first and
    // have no green left in the last one.
    EXPECT_EQ(t_count, 216u);
    EXPECT_EQ(t_web[0].red, 0xFFFF);
    EXPECT_EQ(t_web[0].blue, 0xFFFF);
    EXPECT_EQ(t_web[215].green, 0);

    ZVStringRef t_text = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("255,0,0\n0,255,0\n0,0,255", t_text));
    ZVColor t_parsed[256];
    ASSERT_TRUE(ZVImageParsePalette(t_text, t_parsed, t_count));
    EXPECT_EQ(t_count, 3u);
    // Text values run to 255 while palette channels have 16 bits, so only the high byte is
    // compared.
    EXPECT_EQ(t_parsed[1].green >> 8, 255);
    ZVValueRelease(t_text);
    ASSERT_TRUE(ZVStringCreateWithCString("255,0,0\nnot a colour", t_text));
    // One line that does not parse fails the whole text, even after a valid first line.
    EXPECT_FALSE(ZVImageParsePalette(t_text, t_parsed, t_count));
    ZVValueRelease(t_text);
}

TEST(ImagePaletteTest, DitheringAlternatesAndTransparencyTakesAnAppendedEntry)
{
    const ZVColor t_bw[] = {{0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}};
    ZVImageBitmap *t_grey = Make(8, 4, std::vector<uint32_t>(32, 0xFF808080));
    ZVImageIndexedBitmap *t_plain = nullptr, *t_dithered = nullptr;
    ASSERT_TRUE(ZVImageMapToPalette(t_grey, t_bw, 2, false, true, t_plain));
    ASSERT_TRUE(ZVImageMapToPalette(t_grey, t_bw, 2, true, true, t_dithered));
    // Index 0 is black and 1 is white, so adding up the indices counts the white pixels.
    uint32_t t_plain_white = 0, t_dithered_white = 0;
    for (uint32_t i = 0; i < 32; i++)
    {
        t_plain_white += t_plain->indices[i];
        t_dithered_white += t_dithered->indices[i];
    }
    // 0x80 is 128, 127 away from white and 128 from black, so without dithering each pixel turns
    // white.
    EXPECT_EQ(t_plain_white, 32u);
    // Mid grey diffuses to about half white, and the first row alternates.
    EXPECT_GE(t_dithered_white, 14u);
    // 32 * 128 / 255 is just over 16, and the bounds allow two pixels either side.
    EXPECT_LE(t_dithered_white, 18u);
    // Rounding 128 up to white leaves an error of 127, which diffusion takes off its neighbours,
    // pushing the next pixel to black.
    EXPECT_NE(t_dithered->indices[0], t_dithered->indices[1]);
    ZVImageIndexedBitmapDestroy(t_plain);
    ZVImageIndexedBitmapDestroy(t_dithered);
    ZVImageBitmapDestroy(t_grey);

    ZVImageBitmap *t_clear = Make(2, 1, {0x00000000, 0xFF000000});
    ZVImageIndexedBitmap *t_allowed = nullptr, *t_refused = nullptr;
    // The last argument allows a transparent entry. It is appended after the two given colours, so
    // it gets index 2 and the count grows to 3. With false, further down, the pixel is matched by
    // colour and no transparent index is set.
    ASSERT_TRUE(ZVImageMapToPalette(t_clear, t_bw, 2, false, true, t_allowed));
    EXPECT_EQ(t_allowed->palette_count, 3u);
    EXPECT_EQ(t_allowed->indices[0], 2u);
    EXPECT_EQ(t_allowed->transparent_index, 2u);
    ASSERT_TRUE(ZVImageMapToPalette(t_clear, t_bw, 2, false, false, t_refused));
    EXPECT_EQ(t_refused->indices[0], 0u); // its own colour bytes, black
    EXPECT_FALSE(ZVImageIndexedBitmapHasTransparentIndex(t_refused));
    ZVImageIndexedBitmapDestroy(t_allowed);
    ZVImageIndexedBitmapDestroy(t_refused);
    ZVImageBitmapDestroy(t_clear);

    ZVImageBitmap *t_soft = Make(2, 1, {0x80FF0000, 0x7FFF0000});
    ZVImageDitherAlpha(t_soft);
    // Alpha 0x80 becomes fully opaque while the red stays as it was. has_alpha is already false
    // here without a separate transparency check.
    EXPECT_EQ(t_soft->Row(0)[0], 0xFFFF0000u);
    EXPECT_FALSE(t_soft->has_alpha);
    ZVImageBitmapDestroy(t_soft);
}

TEST(ImagePackedDIBTest, AlphaFormKeepsPixelsAndKeyedFormCompositesOverWhite)
{
    // The opaque pixel is (1, 1, 1) on purpose, the same bytes the keyed form uses for
    // transparency. If it were not moved, it would look the same as the transparent one.
    ZVImageBitmap *t_bitmap = Make(2, 1, {0x00123456, 0xFF010101});
    Bytes t_alpha, t_keyed;
    ASSERT_TRUE(ZVImageBitmapToPackedDIB(t_bitmap, true, t_alpha));
    // A 108-byte header followed directly by two 4-byte pixels, since a packed bitmap has no file
    // header. The keyed form below uses the 40-byte header.
    ASSERT_EQ(t_alpha.size(), 108u + 8);
    EXPECT_EQ(t_alpha[0], 108);
    // Bytes 8 to 11 hold the height in little-endian order, and a negative height means that rows
    // run from top to bottom.
    EXPECT_EQ(Bytes(t_alpha.begin() + 8, t_alpha.begin() + 12), (Bytes{0xFF, 0xFF, 0xFF, 0xFF})); // height −1
    // Pixels are stored as blue, green, red, alpha, and the transparent one keeps its colour
    // 0x123456.
    EXPECT_EQ(Bytes(t_alpha.begin() + 108, t_alpha.end()), (Bytes{0x56, 0x34, 0x12, 0x00, 1, 1, 1, 0xFF}));
    ASSERT_TRUE(ZVImageBitmapToPackedDIB(t_bitmap, false, t_keyed));
    ASSERT_EQ(t_keyed.size(), 40u + 8);
    // The transparent pixel is the key colour; the opaque (1, 1, 1) moves to (2, 2, 2).
    EXPECT_EQ(Bytes(t_keyed.begin() + 40, t_keyed.end()), (Bytes{1, 1, 1, 0, 2, 2, 2, 0}));
    ZVImageBitmapDestroy(t_bitmap);
}
} // namespace

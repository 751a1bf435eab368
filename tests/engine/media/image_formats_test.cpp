// The engine's own decoders (BMP, netpbm, XBM, XPM, X Window Dump) on files made by the netpbm and
// ImageMagick tools or by tests/fixtures/images/make_handmade.py, and their handling of damaged data.
#include "engine/media/image_formats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/media/image_loader.h"
#include "foundation/string.h"
#include "tests/support/allocation_meter.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

Bytes ReadFixture(const std::string &p_name)
{
    std::ifstream t_file(std::string(QV_IMAGE_FIXTURES_DIR) + "/" + p_name, std::ios::binary);
    EXPECT_TRUE(t_file.good()) << p_name;
    return Bytes(std::istreambuf_iterator<char>(t_file), std::istreambuf_iterator<char>());
}

// The first frame with the loader's hot spot and name; null when any stage fails.
struct Decoded
{
    ZVImageBitmap *bitmap = nullptr;
    int32_t hot_x = 0, hot_y = 0;
    std::string name;
    ZVImageFormat format = kZVImageFormatUnknown;
    ~Decoded() { ZVImageBitmapDestroy(bitmap); }
    uint32_t At(uint32_t x, uint32_t y) const { return bitmap->Row(y)[x]; }
};

bool Decode(const Bytes &p_bytes, Decoded &r_decoded)
{
    ZVImageLoader *t_loader = nullptr;
    if (!ZVImageCreateLoader(p_bytes.data(), p_bytes.size(), t_loader))
        return false;
    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count = 0, t_width = 0, t_height = 0;
    ZVStringRef t_name = nullptr;
    bool t_ok = t_loader->GetGeometry(t_width, t_height) && t_loader->GetHotSpot(r_decoded.hot_x, r_decoded.hot_y) &&
                t_loader->GetName(t_name) && t_loader->TakeFrames(t_frames, t_count) && t_count == 1;
    r_decoded.format = t_loader->GetFormat();
    delete t_loader;
    if (t_name != nullptr)
    {
        char *t_text = nullptr;
        if (ZVStringConvertToCString(t_name, t_text))
            r_decoded.name = t_text;
        free(t_text);
        ZVValueRelease(t_name);
    }
    if (!t_ok)
    {
        ZVImageFramesFree(t_frames, t_count);
        return false;
    }
    EXPECT_EQ(t_frames[0].bitmap->width, t_width);
    EXPECT_EQ(t_frames[0].bitmap->height, t_height);
    r_decoded.bitmap = t_frames[0].bitmap;
    t_frames[0].bitmap = nullptr;
    ZVImageFramesFree(t_frames, t_count);
    return true;
}

struct FixtureCase
{
    const char *file;
    const char *reference;
    ZVImageFormat format;
    // The largest difference allowed per colour channel (lossy bit depths).
    int tolerance;
};

TEST(ImageFormatsTest, EachFixtureDecodesToItsReferencePixels)
{
    const FixtureCase t_cases[] = {
        {"bmp-1.bmp", "bilevel.pbm", kZVImageFormatBMP, 0},
        {"bmp-4.bmp", "colors.ppm", kZVImageFormatBMP, 0},
        {"bmp-8.bmp", "colors.ppm", kZVImageFormatBMP, 0},
        {"bmp-8-core.bmp", "colors.ppm", kZVImageFormatBMP, 0},
        {"bmp-24.bmp", "colors.ppm", kZVImageFormatBMP, 0},
        {"bmp-24-topdown.bmp", "colors.ppm", kZVImageFormatBMP, 0},
        {"bmp-24-gap.bmp", "colors.ppm", kZVImageFormatBMP, 0},
        {"bmp-32.bmp", "colors.ppm", kZVImageFormatBMP, 0},
        {"bmp-16-555.bmp", "colors.ppm", kZVImageFormatBMP, 8},
        {"bmp-16-565.bmp", "colors.ppm", kZVImageFormatBMP, 8},
        {"bmp-16-bitfields.bmp", "colors.ppm", kZVImageFormatBMP, 8},
        {"bmp-rle8.bmp", "colors.ppm", kZVImageFormatBMP, 0},
        {"bmp-rle4.bmp", "colors.ppm", kZVImageFormatBMP, 0},
        {"p2.pgm", "p5.pgm", kZVImageFormatNetPBM, 0},
        {"p3.ppm", "colors.ppm", kZVImageFormatNetPBM, 0},
        {"p6-16bit.ppm", "colors.ppm", kZVImageFormatNetPBM, 1},
        {"colors.xpm", "colors.ppm", kZVImageFormatXPM, 0},
        {"colors.xwd", "colors.ppm", kZVImageFormatXWD, 0},
        {"colors-8.xwd", "colors.ppm", kZVImageFormatXWD, 0},
        {"bilevel.xwd", "bilevel.pbm", kZVImageFormatXWD, 0},
    };
    for (const FixtureCase &c : t_cases)
    {
        Decoded t_image, t_reference;
        ASSERT_TRUE(Decode(ReadFixture(c.file), t_image)) << c.file;
        ASSERT_TRUE(Decode(ReadFixture(c.reference), t_reference)) << c.reference;
        EXPECT_EQ(t_image.format, c.format) << c.file;
        ASSERT_EQ(t_image.bitmap->width, t_reference.bitmap->width) << c.file;
        ASSERT_EQ(t_image.bitmap->height, t_reference.bitmap->height) << c.file;
        int t_worst = 0;
        for (uint32_t y = 0; y < t_image.bitmap->height; y++)
            for (uint32_t x = 0; x < t_image.bitmap->width; x++)
            {
                uint32_t a = t_image.At(x, y), b = t_reference.At(x, y);
                EXPECT_EQ(a >> 24, 0xFFu) << c.file << " alpha at " << x << "," << y;
                for (int s = 0; s < 24; s += 8)
                    t_worst = std::max(t_worst, std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)));
            }
        EXPECT_LE(t_worst, c.tolerance) << c.file;
    }
}

TEST(ImageFormatsTest, NetPBMSamplesScaleToEightBitsAndBitsSetAreBlack)
{
    Decoded t_colors, t_bits, t_grey;
    ASSERT_TRUE(Decode(ReadFixture("p6.ppm"), t_colors));
    EXPECT_EQ(t_colors.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(t_colors.At(4, 0), 0xFF808080u);
    EXPECT_EQ(t_colors.At(1, 1), 0xFFFFFF00u);
    ASSERT_TRUE(Decode(ReadFixture("p4.pbm"), t_bits));
    // 1 0 1 1 0 on the first row.
    EXPECT_EQ(t_bits.At(0, 0), 0xFF000000u);
    EXPECT_EQ(t_bits.At(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(t_bits.At(10, 1), 0xFFFFFFFFu);
    // Two comment lines in a row, maximum 1: 0 is black and 1 white.
    ASSERT_TRUE(Decode(ReadFixture("p2-max1.pgm"), t_grey));
    EXPECT_EQ(t_grey.At(0, 0), 0xFF000000u);
    EXPECT_EQ(t_grey.At(1, 0), 0xFFFFFFFFu);
    // Plain bitmap samples are numbers between whitespace: "0101" is one number, above the maximum of 1.
    Decoded t_packed, t_spaced;
    EXPECT_FALSE(Decode(ReadFixture("p1-no-spaces.pbm"), t_packed));
    const std::string t_bits_text = "P1 4 1 0 1 0 1";
    ASSERT_TRUE(Decode(Bytes(t_bits_text.begin(), t_bits_text.end()), t_spaced));
    EXPECT_EQ(t_spaced.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(t_spaced.At(1, 0), 0xFF000000u);
    EXPECT_EQ(t_spaced.At(3, 0), 0xFF000000u);
    // The tools' plain bitmap runs its digits together and fails; the same rows with spaces read as the
    // raw bitmap does.
    Decoded t_tools, t_reference, t_spaced_rows;
    EXPECT_FALSE(Decode(ReadFixture("p1.pbm"), t_tools));
    Bytes t_rows = ReadFixture("p1.pbm"), t_with_spaces;
    size_t t_line = 0;
    for (uint8_t c : t_rows)
    {
        t_line += c == '\n';
        t_with_spaces.push_back(c);
        if (t_line >= 2 && (c == '0' || c == '1'))
            t_with_spaces.push_back(' ');
    }
    ASSERT_TRUE(Decode(t_with_spaces, t_spaced_rows));
    ASSERT_TRUE(Decode(ReadFixture("bilevel.pbm"), t_reference));
    for (uint32_t y = 0; y < 2; y++)
        for (uint32_t x = 0; x < 11; x++)
            EXPECT_EQ(t_spaced_rows.At(x, y), t_reference.At(x, y)) << x << "," << y;
    // A plain grey sample above the maximum fails.
    Decoded t_over;
    const std::string t_text = "P2 2 1 3 1 4";
    EXPECT_FALSE(Decode(Bytes(t_text.begin(), t_text.end()), t_over));
}

TEST(ImageFormatsTest, BMPAlphaMaskAndHotSpotFromTheReservedFields)
{
    Decoded t_alpha;
    ASSERT_TRUE(Decode(ReadFixture("bmp-32-alpha.bmp"), t_alpha));
    EXPECT_EQ(t_alpha.At(4, 0) >> 24, 0u);
    EXPECT_EQ(t_alpha.At(0, 0), 0xFFFF0000u);
    EXPECT_TRUE(t_alpha.bitmap->has_mask);

    Bytes t_bytes = ReadFixture("bmp-24.bmp");
    t_bytes[6] = 5;
    t_bytes[8] = 7;
    Decoded t_hot;
    ASSERT_TRUE(Decode(t_bytes, t_hot));
    EXPECT_EQ(t_hot.hot_x, 5);
    EXPECT_EQ(t_hot.hot_y, 7);
}

TEST(ImageFormatsTest, OutOfRangeIndicesAndSkippedPixelsStayTransparent)
{
    // Indices 0, 1, 7 on each row with a table of two colours.
    Decoded t_bad;
    ASSERT_TRUE(Decode(ReadFixture("bmp-4-bad-index.bmp"), t_bad));
    EXPECT_EQ(t_bad.At(0, 0), 0xFF000000u);
    EXPECT_EQ(t_bad.At(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(t_bad.At(2, 0), 0u);
    EXPECT_TRUE(t_bad.bitmap->has_mask);

    // The RLE8 delta skips the first two pixels of the middle row; the top row is never reached.
    Decoded t_delta, t_reference;
    ASSERT_TRUE(Decode(ReadFixture("bmp-rle8-delta.bmp"), t_delta));
    ASSERT_TRUE(Decode(ReadFixture("colors.ppm"), t_reference));
    for (uint32_t x = 0; x < 5; x++)
    {
        EXPECT_EQ(t_delta.At(x, 2), t_reference.At(x, 2)) << x;
        EXPECT_EQ(t_delta.At(x, 0), 0u) << x;
        EXPECT_EQ(t_delta.At(x, 1), x < 2 ? 0u : t_reference.At(2, 1)) << x;
    }

    // A raw sample above the stated maximum (200 of 100) is taken as the maximum.
    Decoded t_above;
    ASSERT_TRUE(Decode(ReadFixture("p5-above-max.pgm"), t_above));
    EXPECT_EQ(t_above.At(0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(t_above.At(1, 0), 0xFFFFFFFFu);
}

TEST(ImageFormatsTest, XBMNameAndHotSpotAndXPMColourKeys)
{
    Decoded t_xbm;
    ASSERT_TRUE(Decode(ReadFixture("bilevel.xbm"), t_xbm));
    EXPECT_EQ(t_xbm.name, "bilevel");
    // No _x_hot and _y_hot: the centre.
    EXPECT_EQ(t_xbm.hot_x, 5);
    EXPECT_EQ(t_xbm.hot_y, 1);

    const std::string t_hot = "#define a_width 3\n#define a_height 1\n#define a_x_hot 2\n#define a_y_hot 0\n"
                              "static char a_bits[] = {\n0x05};\n";
    Decoded t_hotted;
    ASSERT_TRUE(Decode(Bytes(t_hot.begin(), t_hot.end()), t_hotted));
    EXPECT_EQ(t_hotted.hot_x, 2);
    EXPECT_EQ(t_hotted.hot_y, 0);
    // 0x05: bits 0 and 2 set, white; bit 1 clear, black.
    EXPECT_EQ(t_hotted.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(t_hotted.At(1, 0), 0xFF000000u);
    EXPECT_EQ(t_hotted.At(2, 0), 0xFFFFFFFFu);
    // The netpbm tools write a bitmap's black pixels as set bits: the XBM reads as its negative.
    Decoded t_bitmap;
    ASSERT_TRUE(Decode(ReadFixture("bilevel.pbm"), t_bitmap));
    ASSERT_EQ(t_bitmap.bitmap->width, t_xbm.bitmap->width);
    ASSERT_EQ(t_bitmap.bitmap->height, t_xbm.bitmap->height);
    for (uint32_t y = 0; y < t_xbm.bitmap->height; y++)
        for (uint32_t x = 0; x < t_xbm.bitmap->width; x++)
            EXPECT_EQ(t_xbm.At(x, y), t_bitmap.At(x, y) ^ 0x00FFFFFFu) << x << "," << y;

    Decoded t_xpm;
    ASSERT_TRUE(Decode(ReadFixture("keys.xpm"), t_xpm));
    EXPECT_EQ(t_xpm.At(0, 0), 0u);          // c None
    EXPECT_EQ(t_xpm.At(1, 0), 0xFFFF0000u); // c #FF0000
    EXPECT_EQ(t_xpm.At(2, 0), 0xFF0000FFu); // s background, then c blue
    EXPECT_EQ(t_xpm.At(3, 0), 0xFFADD8E6u); // c light blue (two words), s ignored below it
    EXPECT_EQ(t_xpm.At(0, 1), 0xFFADD8E6u);
    EXPECT_TRUE(t_xpm.bitmap->has_mask);

    const std::string t_unknown = "/* XPM */\nstatic char *u[] = {\n\"1 1 1 1\",\n\"a c nosuchcolour\",\n\"a\"\n};\n";
    Decoded t_fails;
    EXPECT_FALSE(Decode(Bytes(t_unknown.begin(), t_unknown.end()), t_fails));
}

TEST(ImageFormatsTest, XPMLinesOfAnyLengthAndRowsCheckedAgainstTheWidth)
{
    // Two colours of two characters each ("aa" red, "bb" blue after a symbolic name of the length given),
    // then the rows given.
    auto t_xpm = [](uint32_t p_width, const std::vector<std::string> &p_rows, size_t p_name = 1) {
        std::string t_text = "/* XPM */\nstatic char *a[] = {\n\"" + std::to_string(p_width) + " " +
                             std::to_string(p_rows.size()) + " 2 2\",\n\"aa c #FF0000\",\n\"bb s " +
                             std::string(p_name, 'n') + " c blue\",\n";
        for (const std::string &t_row : p_rows)
            t_text += t_row + "\n";
        t_text += "};\n";
        return Bytes(t_text.begin(), t_text.end());
    };
    auto t_codes = [](uint32_t p_count, const char *p_code) {
        std::string t_row;
        for (uint32_t i = 0; i < p_count; i++)
            t_row += p_code;
        return t_row;
    };
    // Rows of 3,000 characters and more, beyond any line buffer, read whole.
    const std::string t_red = t_codes(1500, "aa"), t_blue = t_codes(1500, "bb");
    Decoded t_long;
    ASSERT_TRUE(Decode(t_xpm(1500, {"\"" + t_red + "\",", "\"" + t_blue + "\""}), t_long));
    EXPECT_EQ(t_long.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(t_long.At(1499, 0), 0xFFFF0000u);
    EXPECT_EQ(t_long.At(1499, 1), 0xFF0000FFu);
    Decoded t_long_name;
    ASSERT_TRUE(Decode(t_xpm(1, {"\"bb\""}, 3000), t_long_name));
    EXPECT_EQ(t_long_name.At(0, 0), 0xFF0000FFu);

    struct Case
    {
        const char *name;
        std::string row;
    } t_damaged[] = {
        {"no closing quote", "\"" + t_red + ","},
        {"no quote at all", t_red},
        {"one code short", "\"" + t_codes(1499, "aa") + "\","},
        {"one character short", "\"" + t_codes(1499, "aa") + "a\","},
    };
    for (const Case &c : t_damaged)
    {
        Decoded t_decoded;
        EXPECT_FALSE(Decode(t_xpm(1500, {"\"" + t_blue + "\",", c.row}), t_decoded)) << c.name;
    }
}

// 25 big-endian words, a name and the given colours (pixel, r, g, b as 16-bit), then the data.
Bytes MakeXWD(uint32_t p_version, uint32_t p_bits, uint32_t p_width, uint32_t p_height, uint32_t p_line,
              uint32_t p_colors, const Bytes &p_data, uint32_t p_red_mask = 0, uint32_t p_green_mask = 0,
              uint32_t p_blue_mask = 0)
{
    uint32_t t_words[25] = {};
    t_words[0] = 104;
    t_words[1] = p_version;
    t_words[3] = p_bits == 1 ? 1 : 8;
    t_words[4] = p_width;
    t_words[5] = p_height;
    t_words[11] = p_bits;
    t_words[12] = p_line;
    t_words[14] = p_red_mask;
    t_words[15] = p_green_mask;
    t_words[16] = p_blue_mask;
    t_words[19] = p_colors;
    Bytes t_out;
    for (uint32_t t_word : t_words)
        for (int s = 24; s >= 0; s -= 8)
            t_out.push_back(uint8_t(t_word >> s));
    for (char c : std::string("win\0", 4))
        t_out.push_back(uint8_t(c));
    for (uint32_t i = 0; i < p_colors && i < 300; i++)
    {
        Bytes t_color = {0, 0, 0, uint8_t(i), uint8_t(i * 40), 0, 0x11, 0, 0x22, 0, 0, 0};
        t_out.insert(t_out.end(), t_color.begin(), t_color.end());
    }
    t_out.insert(t_out.end(), p_data.begin(), p_data.end());
    return t_out;
}

TEST(ImageFormatsTest, XWDColoursMasksAndIndicesPastTheTable)
{
    Decoded t_indexed;
    ASSERT_TRUE(Decode(MakeXWD(7, 8, 3, 1, 4, 2, {1, 0, 9, 0}), t_indexed));
    EXPECT_EQ(t_indexed.name, "win");
    EXPECT_EQ(t_indexed.At(0, 0), 0xFF281122u);
    EXPECT_EQ(t_indexed.At(1, 0), 0xFF001122u);
    EXPECT_EQ(t_indexed.At(2, 0), 0u); // index 9 of two colours

    // A 12-bit red mask is wider than a byte: its top 8 bits are kept, never a negative shift.
    Decoded t_wide;
    ASSERT_TRUE(Decode(MakeXWD(7, 16, 1, 1, 2, 0, {0xF5, 0x0F}, 0xFFF0, 0x0, 0xF), t_wide));
    EXPECT_EQ(t_wide.At(0, 0), 0xFF0F0050u);
}

TEST(ImageFormatsTest, DamagedOrOversizedDataFailsBeforeAllocating)
{
    auto t_text = [](const std::string &p_text) { return Bytes(p_text.begin(), p_text.end()); };
    Bytes t_bmp64 = ReadFixture("bmp-24.bmp");
    t_bmp64[14] = 64;
    // 60000 × 60000 at 24 bits claimed by a file of 60 bytes.
    Bytes t_bmp_huge = ReadFixture("bmp-24.bmp");
    for (int i : {18, 22})
    {
        t_bmp_huge[i] = 0x60;
        t_bmp_huge[i + 1] = 0xEA;
    }
    t_bmp_huge.resize(60);
    Bytes t_rle_huge = ReadFixture("bmp-rle4.bmp");
    for (int i : {18, 22})
    {
        t_rle_huge[i] = 0xFF;
        t_rle_huge[i + 1] = 0x3F;
    }
    const Bytes t_cases[] = {
        ReadFixture("bmp-24-short.bmp"),
        t_bmp64,
        t_bmp_huge,
        t_rle_huge,
        t_text("P6\n60000 60000\n255\n\x01\x02\x03"),
        t_text("P5\n10 10\n0\n" + std::string(100, 'a')),
        t_text("P5\n10 10\n65536\n" + std::string(200, 'a')),
        t_text("P5 " + std::string(300, '1') + " 1 255 a"),
        t_text("#define a_width 60000\n#define a_height 60000\nstatic char a_bits[] = {\n0x00};\n"),
        t_text("#define a_width 8\nstatic char a_bits[] = {\n0x00};\n"),
        t_text("/* XPM */\nstatic char *a[] = {\n\"60000 60000 1 1\",\n\"a c red\",\n\"a\"\n};\n"),
        t_text("/* XPM\nstatic char *a[] = {\n\"1 1 1 1\",\n\"a c red\",\n\"a\"\n};\n"),
        MakeXWD(6, 8, 1, 1, 4, 1, {0, 0, 0, 0}),
        MakeXWD(7, 8, 1, 1, 4, 300, {0, 0, 0, 0}),
        MakeXWD(7, 8, 5000, 5000, 5000, 1, {0, 0, 0, 0}),
        MakeXWD(7, 8, 8, 1, 4, 1, Bytes(8, 0)),  // bytes per line too short for the width
        MakeXWD(7, 12, 1, 1, 4, 1, Bytes(4, 0)), // 12 bits per pixel
    };
    for (size_t i = 0; i < std::size(t_cases); i++)
    {
        Decoded t_decoded;
        EXPECT_FALSE(Decode(t_cases[i], t_decoded)) << "case " << i;
    }
}
// An RLE8 bitmap with a table of two colours (black, white) and the codes given.
Bytes MakeRLE8(uint32_t p_width, uint32_t p_height, const Bytes &p_codes)
{
    Bytes t_out = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0};
    auto t_u32 = [&t_out](uint32_t p_value) {
        for (int s = 0; s < 32; s += 8)
            t_out.push_back(uint8_t(p_value >> s));
    };
    t_u32(p_width);
    t_u32(p_height);
    t_u32(1 | 8 << 16); // planes, bit count
    t_u32(1);           // RLE8
    t_u32(uint32_t(p_codes.size()));
    t_u32(0);
    t_u32(0);
    t_u32(2); // colours used
    t_u32(0);
    t_u32(0);
    t_u32(0xFFFFFF);
    t_out.insert(t_out.end(), p_codes.begin(), p_codes.end());
    return t_out;
}

TEST(ImageFormatsTest, ABMPLargerThanItsDataCanFillIsRefusedBeforeItsPixelsAreMade)
{
    if (!test_support::AllocationMeter::IsAvailable())
        GTEST_SKIP() << "the bytes asked of the allocator are counted through the sanitizer's hook";
    // 2,048 line ends and the end of the bitmap: 4 KB of codes that store no pixel, for the whole pixel cap
    // (65535 × 2048).
    Bytes t_line_ends;
    for (int i = 0; i < 2048; i++)
        t_line_ends.insert(t_line_ends.end(), {0, 0});
    t_line_ends.insert(t_line_ends.end(), {0, 1});
    // Deltas of 255 rows reach as far with a sixteenth of the codes.
    Bytes t_deltas;
    for (int i = 0; i < 9; i++)
        t_deltas.insert(t_deltas.end(), {0, 2, 0, 255});
    t_deltas.insert(t_deltas.end(), {0, 1});
    // Uncompressed, 32 bits: rows of 262,140 bytes, of which the data holds 4 KB.
    Bytes t_uncompressed = MakeRLE8(65535, 2048, Bytes(4096, 0));
    t_uncompressed[28] = 32;
    t_uncompressed[30] = 0;
    struct Case
    {
        const char *name;
        Bytes file;
        bool decodes;
    } t_cases[] = {
        {"line ends for the pixel cap", MakeRLE8(65535, 2048, t_line_ends), false},
        {"4 KB of rows for the pixel cap", t_uncompressed, false},
        {"deltas for the pixel cap", MakeRLE8(65535, 2048, t_deltas), false},
        // What the codes fill, and a small bitmap that they leave mostly transparent, still decode.
        {"runs that fill 1020 x 2", MakeRLE8(1020, 2, {255, 1, 255, 1, 255, 1, 255, 1, 0, 0, 255, 1, 255, 1, 255,
                                                       1, 255, 1, 0, 1}),
         true},
        {"one pixel of 256 x 256", MakeRLE8(256, 256, {1, 1, 0, 1}), true},
    };
    for (const Case &c : t_cases)
    {
        test_support::AllocationMeter t_meter;
        Decoded t_decoded;
        EXPECT_EQ(Decode(c.file, t_decoded), c.decodes) << c.name;
        if (!c.decodes)
            EXPECT_LT(t_meter.Peak(), 1 << 20) << c.name;
        else
            EXPECT_EQ(t_decoded.At(0, t_decoded.bitmap->height - 1), 0xFFFFFFFFu) << c.name;
    }
}

TEST(ImageFormatsTest, ANetPBMMaskClearsItsBlackPixelsAndMustMatchTheSize)
{
    const Bytes t_image = ReadFixture("p6.ppm");
    const std::string t_mask = "P1 5 3 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0";
    const std::string t_small = "P1 2 1 0 0";
    struct
    {
        const char *what;
        Bytes image;
        std::string mask;
        bool decodes;
        bool masked;
    } const t_cases[] = {
        {"same size", t_image, t_mask, true, true},
        {"another size fails", t_image, t_small, false, false},
        {"ignored beside a BMP", ReadFixture("bmp-24.bmp"), t_small, true, false},
    };
    for (const auto &c : t_cases)
    {
        int32_t t_x = 0, t_y = 0;
        ZVStringRef t_name = nullptr;
        ZVImageCompressedData *t_record = nullptr;
        ZVImageBitmap *t_bitmap = nullptr;
        bool t_ok = ZVImageDecodeWithMask(c.image.data(), c.image.size(), reinterpret_cast<const uint8_t *>(c.mask.data()),
                                          c.mask.size(), t_x, t_y, t_name, t_record, t_bitmap);
        EXPECT_EQ(t_ok, c.decodes) << c.what;
        if (t_ok)
        {
            ASSERT_NE(t_bitmap, nullptr) << c.what;
            EXPECT_EQ(t_bitmap->Row(0)[4] >> 24, c.masked ? 0u : 0xFFu) << c.what;
            EXPECT_EQ(t_bitmap->Row(2)[0] >> 24, c.masked ? 0u : 0xFFu) << c.what;
            EXPECT_EQ(t_bitmap->Row(0)[0] >> 24, 0xFFu) << c.what;
            // The colour bytes stay under the mask.
            EXPECT_EQ(t_bitmap->Row(0)[4] & 0xFFFFFF, 0x808080u) << c.what;
        }
        ZVImageBitmapDestroy(t_bitmap);
        if (t_name != nullptr)
            ZVValueRelease(t_name);
    }
}
} // namespace

/*
 * Checks the run coders and the compressed image record that holds their output, first against
 * exact encoded bytes and then by round trips. In the byte lists a packet starts with a count
 * byte: the high bit marks a repeat, the low seven bits give the length. Coder tests work on plain
 * buffers, while record tests build a bitmap from a pixel list, compress it, look at which fields
 * were filled to see the chosen form, and decompress. Tests share no state, and each releases its
 * own bitmaps and records.
 */
#include "engine/media/image_compression.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
typedef std::vector<uint8_t> Bytes;

// Takes the pixels row by row, so p_pixels needs at least width times height entries. The caller
// owns the bitmap and must destroy it.
ZVImageBitmap *Make(uint32_t p_width, uint32_t p_height, const std::vector<uint32_t> &p_pixels)
{
    ZVImageBitmap *t_bitmap = nullptr;
    EXPECT_TRUE(ZVImageBitmapCreate(p_width, p_height, t_bitmap));
    for (uint32_t i = 0; i < p_width * p_height; i++)
        t_bitmap->Row(i / p_width)[i % p_width] = p_pixels[i];
    // Pixels are stored straight through Row, so the transparency check has to follow the last
    // write to see the final contents.
    ZVImageBitmapCheckTransparency(t_bitmap);
    return t_bitmap;
}

TEST(ImageRunCodersTest, RunsStopAt127AndLiteralsEndAsTheFormatSays)
{
    Bytes t_out;
    // 200 pixels exceed the 127 that seven length bits can hold, so they split into repeats of 127
    // and 73. Pixel bytes go out highest first.
    std::vector<uint32_t> t_same(200, 0x11223344);
    ZVImageEncodePixelRuns(t_same.data(), 200, t_out);
    EXPECT_EQ(t_out, (Bytes{0x80 | 127, 0x11, 0x22, 0x33, 0x44, 0x80 | 73, 0x11, 0x22, 0x33, 0x44}));

    // Three different pixels: a literal of 2, then the last one alone.
    std::vector<uint32_t> t_three = {1, 2, 3};
    // t_out still holds the previous result, so the exact match also requires the encoder to
    // replace its contents rather than append.
    ZVImageEncodePixelRuns(t_three.data(), 3, t_out);
    EXPECT_EQ(t_out, (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 2, 1, 0, 0, 0, 3}));

    // 128 is one more than a repeat can hold, and the byte left over is written as a literal of 1,
    // not as a repeat of 1.
    Bytes t_bytes(128, 7);
    ZVImageEncodeByteRuns(t_bytes.data(), 128, t_out);
    EXPECT_EQ(t_out, (Bytes{0x80 | 127, 7, 1, 7}));

    // Three different bytes: one literal of 3.
    Bytes t_different = {1, 2, 3};
    // Here the last byte stays inside the literal, unlike the pixel coder above, which splits
    // three different pixels into 2 and 1. The two coders cannot share one ending rule.
    ZVImageEncodeByteRuns(t_different.data(), 3, t_out);
    EXPECT_EQ(t_out, (Bytes{3, 1, 2, 3}));
}

TEST(ImageRunCodersTest, TruncatedOrOverlongPacketsFailPartialCoverSucceeds)
{
    uint8_t t_out[8] = {0};
    // The count announces four literal bytes but only two follow.
    const uint8_t t_truncated[] = {4, 1, 2};
    EXPECT_FALSE(ZVImageDecodeByteRuns(t_truncated, 3, t_out, 8));
    const uint8_t t_too_long[] = {0x80 | 9, 5};
    EXPECT_FALSE(ZVImageDecodeByteRuns(t_too_long, 2, t_out, 8));
    // Three bytes are written and five stay untouched, which still counts as success. t_out is not
    // cleared between calls, so the zero at index 3 also needs both failed calls to have left that
    // byte alone.
    const uint8_t t_partial[] = {0x80 | 3, 5};
    EXPECT_TRUE(ZVImageDecodeByteRuns(t_partial, 2, t_out, 8));
    EXPECT_EQ(t_out[2], 5);
    EXPECT_EQ(t_out[3], 0);
    uint32_t t_pixels[2];
    const uint8_t t_short_pixel[] = {0x81, 1, 2, 3};
    EXPECT_FALSE(ZVImageDecodePixelRuns(t_short_pixel, 4, t_pixels, 2));
    // Runs of length 0 (a literal and a repeat) into the no-byte output of an empty image: nothing is
    // written through the null buffer, and a run with bytes still fails.
    const uint8_t t_empty_runs[] = {0x00, 0x80, 7};
    EXPECT_TRUE(ZVImageDecodeByteRuns(t_empty_runs, 3, nullptr, 0));
    const uint8_t t_one_byte[] = {0x80 | 1, 7};
    EXPECT_FALSE(ZVImageDecodeByteRuns(t_one_byte, 2, nullptr, 0));
}

TEST(ImageCompressionTest, TwoOpaqueColoursArePlanarWithOneBitRowEach)
{
    ZVImageBitmap *t_bitmap = Make(2, 1, {0xFFFF0000, 0xFF00FF00});
    ZVImageCompressedData *t_record = nullptr;
    ASSERT_TRUE(ZVImageCompressRLE(t_bitmap, t_record));
    EXPECT_EQ(t_record->color_count, 2u);
    EXPECT_EQ(t_record->data, nullptr);
    ASSERT_NE(t_record->planes, nullptr);
    // Bit row 0x80 0 0 0: a literal of 1 and a run of 3 zero bytes.
    EXPECT_EQ(Bytes(t_record->planes[0], t_record->planes[0] + t_record->plane_sizes[0]), (Bytes{1, 0x80, 0x83, 0}));
    // The leftmost pixel is the top bit, so the second one is 0x80 >> 1 = 0x40. The three zero
    // bytes pad the row to 32 bits.
    EXPECT_EQ(Bytes(t_record->planes[1], t_record->planes[1] + t_record->plane_sizes[1]), (Bytes{1, 0x40, 0x83, 0}));
    EXPECT_EQ(t_record->mask, nullptr);
    ZVImageCompressedDataFree(t_record);
    ZVImageBitmapDestroy(t_bitmap);
}

// One row of the form table. expected_count is 0 for the direct form, and a transparent pixel
// mixed with opaque ones does not add to it. The nibble and byte cases expect the same fields, so
// only the pixel round trip exercises their difference.
struct FormCase
{
    const char *name;
    uint32_t colours;
    bool transparent_pixel;
    uint32_t expected_count;
    bool expect_planes;
    bool expect_mask;
};

class ImageCompressionFormTest : public ::testing::TestWithParam<FormCase>
{
};

TEST_P(ImageCompressionFormTest, ChoosesTheFormAndDecodesToTheSamePixels)
{
    const FormCase &c = GetParam();
    uint32_t t_width = 20, t_height = 15;
    std::vector<uint32_t> t_pixels(t_width * t_height);
    // The multiplier is odd, so different indices stay different colours even past 24 bits: index
    // 299 gives 0x012E87D7, whose carry lands in alpha bits that are already set.
    for (uint32_t i = 0; i < t_pixels.size(); i++)
        t_pixels[i] = 0xFF000000u | ((i % c.colours) * 0x010305u + 0x100);
    // The colour overwritten at index 7 occurs again later in each masked case, for example at 263
    // with 256 colours, so the opaque count is unchanged.
    if (c.transparent_pixel)
        t_pixels[7] = 0;
    ZVImageBitmap *t_bitmap = Make(t_width, t_height, t_pixels);
    ZVImageCompressedData *t_record = nullptr;
    ASSERT_TRUE(ZVImageCompressRLE(t_bitmap, t_record));
    EXPECT_EQ(t_record->color_count, c.expected_count);
    EXPECT_EQ(t_record->planes != nullptr, c.expect_planes);
    EXPECT_EQ(t_record->mask != nullptr, c.expect_mask);
    ZVImageBitmap *t_decoded = nullptr;
    ASSERT_TRUE(ZVImageDecompress(t_record, t_decoded));
    for (uint32_t i = 0; i < t_pixels.size(); i++)
        ASSERT_EQ(t_decoded->Row(i / t_width)[i % t_width], t_pixels[i]) << c.name << " pixel " << i;
    EXPECT_EQ(t_decoded->has_mask, c.transparent_pixel);
    ZVImageBitmapDestroy(t_decoded);
    ZVImageCompressedDataFree(t_record);
    ZVImageBitmapDestroy(t_bitmap);
}

// The name becomes part of the test name, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, ImageCompressionFormTest,
    ::testing::Values(FormCase{"planar4", 4, false, 4, true, false}, FormCase{"planar_mask", 5, true, 5, true, true},
                      FormCase{"nibbles", 9, false, 9, false, false},
                      FormCase{"nibbles_mask", 12, true, 12, false, true},
                      FormCase{"bytes", 17, false, 17, false, false}, FormCase{"bytes200", 200, true, 200, false, true},
                      FormCase{"direct", 256, true, 0, false, true},
                      FormCase{"direct_opaque", 300, false, 0, false, false}),
    [](const ::testing::TestParamInfo<FormCase> &p_info) { return std::string(p_info.param.name); });

// With no opaque pixel at all the record still counts one colour, so it has a plane to compare
// with the mask.
TEST(ImageCompressionTest, AllTransparentStoresOnePlaneEqualToAZeroMask)
{
    ZVImageBitmap *t_bitmap = Make(3, 2, {0, 0, 0, 0, 0, 0});
    ZVImageCompressedData *t_record = nullptr;
    ASSERT_TRUE(ZVImageCompressRLE(t_bitmap, t_record));
    EXPECT_EQ(t_record->color_count, 1u);
    ASSERT_NE(t_record->mask, nullptr);
    EXPECT_EQ(Bytes(t_record->planes[0], t_record->planes[0] + t_record->plane_sizes[0]),
              Bytes(t_record->mask, t_record->mask + t_record->mask_size));
    ZVImageBitmap *t_decoded = nullptr;
    ASSERT_TRUE(ZVImageDecompress(t_record, t_decoded));
    for (uint32_t i = 0; i < 6; i++)
        EXPECT_EQ(t_decoded->Row(i / 3)[i % 3], 0u);
    ZVImageBitmapDestroy(t_decoded);
    ZVImageCompressedDataFree(t_record);
    ZVImageBitmapDestroy(t_bitmap);
}

TEST(ImageCompressionTest, DirectFormWithoutMaskDecodesOpaque)
{
    ZVImageCompressedData *t_record = nullptr;
    ASSERT_TRUE(ZVImageCompressedDataCreate(0, t_record));
    t_record->width = 1;
    t_record->height = 1;
    uint8_t t_code[] = {1, 0x10, 0x20, 0x30, 0x40};
    // t_code is on the stack while the record is freed as a whole, so the record gets a copied
    // block. In the result the stored alpha 0x10 gives way to 0xFF because there is no mask.
    ASSERT_TRUE(ZVImageCopyBlock(t_code, 5, t_record->data));
    t_record->size = 5;
    ZVImageBitmap *t_decoded = nullptr;
    ASSERT_TRUE(ZVImageDecompress(t_record, t_decoded));
    EXPECT_EQ(t_decoded->Row(0)[0], 0xFF203040u);
    ZVImageBitmapDestroy(t_decoded);
    // A record claiming planes it does not have fails instead of reading nothing.
    t_record->color_count = 3;
    EXPECT_FALSE(ZVImageDecompress(t_record, t_decoded));
    ZVImageCompressedDataFree(t_record);
}
} // namespace

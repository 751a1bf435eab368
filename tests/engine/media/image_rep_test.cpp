/*
 * Checks how image representations are made, asked for their size, locked for pixels, cached and
 * looked up by file path. Small PNGs are built in memory by drawing a solid bitmap and exporting
 * it, so the expected pixels are known without fixture files. A representation is created or
 * looked up, asked for geometry or frames, and released; a locked frame is unlocked before that
 * release. The frame cache's total is shared by the whole process, so the cache test compares it
 * with a starting value, and the path tests flush the cache before their temporary folder goes.
 */
#include "engine/media/image_rep.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/media/image_codecs.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Failures inside are reported with EXPECT, because gtest's ASSERT macros return without a value
// and so cannot be used in a function that returns one. The bitmap is destroyed here once the
// encoded bytes exist; the result does not depend on it.
Bytes SolidPNG(uint32_t p_width, uint32_t p_height, uint32_t p_pixel)
{
    ZVImageBitmap *t_bitmap = nullptr;
    EXPECT_TRUE(ZVImageBitmapCreate(p_width, p_height, t_bitmap));
    ZVImageBitmapFill(t_bitmap, p_pixel);
    Bytes t_png;
    EXPECT_TRUE(ZVImageExportPNG(t_bitmap, nullptr, t_png));
    ZVImageBitmapDestroy(t_bitmap);
    return t_png;
}

// Copies the converted text into a std::string before the engine's buffer is given back, so
// callers have nothing to free. The string passed in stays owned by the caller.
std::string Text(ZVStringRef p_string)
{
    char *t_utf8 = nullptr;
    EXPECT_TRUE(ZVStringConvertToUTF8String(p_string, t_utf8));
    std::string t_text = t_utf8;
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

// The caller owns the returned string. The tests below hand it straight to a ZVAutoRelease, which
// also releases it when an ASSERT leaves the test early.
ZVStringRef String(const std::string &p_text)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text.c_str(), t_string));
    return t_string;
}

TEST(ImageRepTest, DataMakesTheKindItsMagicSays)
{
    const uint8_t t_drawing[] = {'Q', 'V', 'D', 0, 0, 0, 0x20, 0x41, 0, 0, 0x80, 0x3f};
    ZVImageRep *t_rep = nullptr;
    ASSERT_TRUE(ZVImageRepCreateWithData(t_drawing, sizeof(t_drawing), t_rep));
    EXPECT_EQ(t_rep->GetKind(), kZVImageRepKindVector);
    uint32_t t_width, t_height;
    ASSERT_TRUE(t_rep->GetGeometry(t_width, t_height));
    EXPECT_EQ(t_width, 10u);
    EXPECT_EQ(t_height, 1u);
    ZVImageBitmap *t_bitmap;
    // A drawing has no bitmap frame to give, so the lock fails and t_bitmap, which was never set,
    // must be neither read nor unlocked.
    EXPECT_FALSE(t_rep->LockBitmapFrame(0, 1.0f, t_bitmap));
    t_rep->Release();
    // Two bytes cannot hold the three-letter magic, so the data falls through to the encoded kind.
    // Creation still succeeds: the bytes are not examined as an image until something such as the
    // geometry is asked for, and that is where the failure shows.
    const uint8_t t_short[] = {'Q', 'V'};
    ASSERT_TRUE(ZVImageRepCreateWithData(t_short, 2, t_rep));
    EXPECT_EQ(t_rep->GetKind(), kZVImageRepKindEncoded);
    EXPECT_FALSE(t_rep->GetGeometry(t_width, t_height));
    t_rep->Release();
}

// A reader's record gives an encoded file's block to the representation it makes, which decodes it as a
// copy of it would; other kinds are made from the record as it is, which keeps its data.
TEST(ImageRepTest, ARecordsEncodedFileIsTakenNotCopied)
{
    Bytes t_png = SolidPNG(3, 2, 0xFF00FF00);
    ZVImageCompressedData *t_record = nullptr;
    ASSERT_TRUE(ZVImageCompressedDataCreate(kZVImageCompressionPNG, t_record));
    ASSERT_TRUE(ZVImageCopyBlock(t_png.data(), uint32_t(t_png.size()), t_record->data));
    // ZVImageCopyBlock fills in the data pointer but is not given the size field, so the record's
    // length has to be set by hand.
    t_record->size = uint32_t(t_png.size());
    // Remembered before the block is taken, since the record's own pointer is null afterwards and
    // identity with the representation's bytes could no longer be checked.
    const uint8_t *t_block = t_record->data;
    ZVImageRep *t_rep = nullptr;
    ASSERT_TRUE(ZVImageRepCreateWithCompressedTaking(t_record, t_rep));
    // With the pointer cleared, freeing the record further down cannot free a block the
    // representation has taken over.
    EXPECT_EQ(t_record->data, nullptr);
    ASSERT_EQ(t_rep->GetKind(), kZVImageRepKindEncoded);
    EXPECT_EQ(static_cast<ZVEncodedImageRep *>(t_rep)->GetBytes(), t_block);
    // Compares the contents as well as the address, and must come before the release below,
    // because t_block points into memory that the representation now holds.
    EXPECT_EQ(Bytes(t_block, t_block + static_cast<ZVEncodedImageRep *>(t_rep)->GetLength()), t_png);
    uint32_t t_width = 0, t_height = 0;
    ASSERT_TRUE(t_rep->GetGeometry(t_width, t_height));
    EXPECT_EQ(t_width, 3u);
    EXPECT_EQ(t_height, 2u);
    t_rep->Release();
    ZVImageCompressedDataFree(t_record);

    const uint8_t t_drawing[] = {'Q', 'V', 'D', 0, 0, 0, 0x20, 0x41, 0, 0, 0x80, 0x3f};
    ASSERT_TRUE(ZVImageCompressedDataCreate(kZVImageCompressionVector, t_record));
    ASSERT_TRUE(ZVImageCopyBlock(t_drawing, sizeof(t_drawing), t_record->data));
    t_record->size = sizeof(t_drawing);
    ASSERT_TRUE(ZVImageRepCreateWithCompressedTaking(t_record, t_rep));
    // For a drawing the record still has its block after the call, so the record and the
    // representation are each given up separately.
    EXPECT_NE(t_record->data, nullptr);
    EXPECT_EQ(t_rep->GetKind(), kZVImageRepKindVector);
    t_rep->Release();
    ZVImageCompressedDataFree(t_record);
}

TEST(ImageRepTest, EncodedFramesAreCachedCountedAndFlushedKeepingTheHeader)
{
    Bytes t_png = SolidPNG(8, 4, 0xFF102030);
    ZVImageRep *t_rep = nullptr;
    ASSERT_TRUE(ZVImageRepCreateWithData(t_png.data(), uint32_t(t_png.size()), t_rep));
    EXPECT_EQ(t_rep->GetCompression(), kZVImageCompressionPNG);
    // Starts at 1 so that the expected 0 proves the call wrote the value. A still image has one
    // frame of duration 0, and asking for index 1 fails.
    uint32_t t_duration = 1;
    ASSERT_TRUE(t_rep->GetFrameDuration(0, t_duration));
    EXPECT_EQ(t_duration, 0u);
    EXPECT_FALSE(t_rep->GetFrameDuration(1, t_duration));
    EXPECT_DOUBLE_EQ(ZVImageRepGetDensity(t_rep), 72.0);

    // The total covers the frames of all representations in the process, so what other tests left
    // behind is subtracted out by measuring from here.
    uint64_t t_before = ZVImageRepCache::GetTotal();
    ZVImageBitmap *t_bitmap = nullptr;
    ASSERT_TRUE(t_rep->LockBitmapFrame(0, 1.0f, t_bitmap));
    EXPECT_EQ(t_bitmap->Row(3)[7], 0xFF102030u);
    t_rep->UnlockBitmapFrame(0, t_bitmap);
    // The frame stays counted after its unlock: 8 × 4 pixels of 4 bytes are 128, and the 32 on top
    // make 160 bytes.
    EXPECT_EQ(ZVImageRepCache::GetTotal(), t_before + 8 * 4 * 4 + 32);

    // A budget below this one's frames: flushing all others still keeps a locked representation's.
    ASSERT_TRUE(t_rep->LockBitmapFrame(0, 1.0f, t_bitmap));
    ZVImageRepCache::FlushAll();
    EXPECT_EQ(t_bitmap->Row(0)[0], 0xFF102030u);
    t_rep->UnlockBitmapFrame(0, t_bitmap);
    // The same call that spared the locked frame now drops it, since the unlock came first; the
    // total returns to its starting value. The geometry asked for next must still answer without
    // the decoded frame.
    ZVImageRepCache::FlushAll();
    EXPECT_EQ(ZVImageRepCache::GetTotal(), t_before);
    uint32_t t_width, t_height;
    ASSERT_TRUE(t_rep->GetGeometry(t_width, t_height));
    EXPECT_EQ(t_width, 8u);
    t_rep->Release();
}

TEST(ImageRepTest, RawPixelsFollowTheByteOrderAndPadShortData)
{
    // Four pixels of 4 bytes need 16 bytes but 12 are given, so the last pixel, row 1 column 1,
    // has no data at all.
    const uint8_t t_bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVDataCreateWithBytes(t_bytes, 12, t_data.Out()));
    // The first pixel is read from bytes 1, 2, 3, 4. Order 0 puts the first byte lowest, giving
    // 0x04030201, while order 3 puts it highest, giving 0x01020304. The unknown order 7 does not
    // fail but yields 0.
    struct
    {
        uint32_t order;
        uint32_t first;
    } t_cases[] = {{0, 0x04030201}, {1, 0x04010203}, {2, 0x01040302}, {3, 0x01020304}, {7, 0}};
    for (const auto &c : t_cases)
    {
        ZVImageRep *t_rep = nullptr;
        ASSERT_TRUE(ZVImageRepCreateWithPixels(t_data.Get(), 2, 2, c.order, t_rep));
        ZVImageBitmap *t_bitmap = nullptr;
        ASSERT_TRUE(t_rep->LockBitmapFrame(0, 1.0f, t_bitmap));
        EXPECT_EQ(t_bitmap->Row(0)[0], c.first) << c.order;
        // The missing pixel is 0x01000000 whatever the order, including the unknown one, so
        // padding is not plain zero.
        EXPECT_EQ(t_bitmap->Row(1)[1], 0x01000000u) << c.order;
        t_rep->UnlockBitmapFrame(0, t_bitmap);
        t_rep->Release();
    }
}

TEST(ImageRepTest, ResampledCopiesAreTheSourceAtTheirSizeMirroredAsAsked)
{
    // Order 3: alpha, red, green, blue; a red and a blue pixel side by side.
    const uint8_t t_bytes[8] = {0xFF, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF};
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVDataCreateWithBytes(t_bytes, 8, t_data.Out()));
    ZVImageRep *t_source = nullptr, *t_copy = nullptr;
    ASSERT_TRUE(ZVImageRepCreateWithPixels(t_data.Get(), 2, 1, 3, t_source));
    // Doubles both sides and mirrors horizontally but not vertically. A 2 × 1 source becomes 4 ×
    // 2, with the row repeated downwards.
    ASSERT_TRUE(ZVImageRepCreateResampled(4, 2, true, false, t_source, t_copy));
    EXPECT_EQ(t_copy->GetKind(), kZVImageRepKindResampled);
    uint32_t t_width = 0, t_height = 0, t_count = 0;
    ASSERT_TRUE(t_copy->GetGeometry(t_width, t_height));
    ASSERT_TRUE(t_copy->GetFrameCount(t_count));
    EXPECT_EQ(t_width, 4u);
    EXPECT_EQ(t_height, 2u);
    EXPECT_EQ(t_count, 1u);
    ZVImageBitmap *t_bitmap = nullptr;
    ASSERT_TRUE(t_copy->LockBitmapFrame(0, 1.0f, t_bitmap));
    // Mirrored: blue now on the left, red on the right, on both rows.
    EXPECT_EQ(t_bitmap->Row(0)[0], 0xFF0000FFu);
    EXPECT_EQ(t_bitmap->Row(1)[3], 0xFFFF0000u);
    t_copy->UnlockBitmapFrame(0, t_bitmap);
    auto *t_resampled = static_cast<ZVResampledImageRep *>(t_copy);
    // A match needs the same size, flips and source, so an existing copy can be told from one that
    // differs in a single flip, as the next line does.
    EXPECT_TRUE(t_resampled->Matches(4, 2, true, false, t_source));
    EXPECT_FALSE(t_resampled->Matches(4, 2, false, false, t_source));
    t_copy->Release();
    t_source->Release();
}

TEST(ImageDensityTest, PathsSplitAtAKnownSuffixOnly)
{
    // A suffix counts when it is a known one at the end of the last path part. "@2x" is cut off
    // and gives 2, "@3x" is not known and stays in the base at density 1, and "@2x" in a folder
    // name is left alone. The densities are powers of two, so comparing the doubles exactly is
    // sound.
    struct
    {
        const char *path, *base, *extension;
        bool suffix;
        double density;
    } t_cases[] = {
        {"icons/logo@2x.png", "icons/logo", ".png", true, 2.0},
        {"icons/logo@3x.png", "icons/logo@3x", ".png", false, 1.0},
        {"a@2x/logo.png", "a@2x/logo", ".png", false, 1.0},
        {"logo@ultra-low.gif", "logo", ".gif", true, 0.25},
        {"plain", "plain", "", false, 1.0},
    };
    for (const auto &c : t_cases)
    {
        ZVAutoRelease<ZVStringRef> t_path(String(c.path));
        ZVStringRef t_base = nullptr, t_extension = nullptr;
        bool t_suffix;
        double t_density;
        ASSERT_TRUE(ZVImageParseDensityPath(t_path.Get(), t_base, t_extension, t_suffix, t_density));
        EXPECT_EQ(Text(t_base), c.base) << c.path;
        EXPECT_EQ(Text(t_extension), c.extension) << c.path;
        EXPECT_EQ(t_suffix, c.suffix) << c.path;
        EXPECT_EQ(t_density, c.density) << c.path;
        // Both parts come back as new references that the caller must release, whether or not a
        // suffix was found.
        ZVValueRelease(t_base);
        ZVValueRelease(t_extension);
    }
}

// Gives each test its own empty folder, so a lookup sees just the variants that test wrote.
class ImageDensityFileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char t_template[] = "/tmp/qv_image_density_XXXXXX";
        ASSERT_NE(mkdtemp(t_template), nullptr);
        m_folder = t_template;
    }
    void TearDown() override
    {
        ZVImageRepCache::FlushAll();
        std::filesystem::remove_all(m_folder);
    }
    // Binary mode keeps the PNG bytes unchanged, and the stream closes on return, so the file is
    // complete before any lookup opens it.
    void Write(const std::string &p_name, const Bytes &p_bytes)
    {
        std::ofstream t_out(m_folder + "/" + p_name, std::ios::binary);
        t_out.write(reinterpret_cast<const char *>(p_bytes.data()), std::streamsize(p_bytes.size()));
    }
    std::string m_folder;
};

TEST_F(ImageDensityFileTest, VariantsPickTheSmallestDensityAtLeastTheTarget)
{
    // With just the double-density file present, asking for the plain name still succeeds, and the
    // 20 × 10 pixels are reported as 10 × 5.
    Write("logo@2x.png", SolidPNG(20, 10, 0xFF00FF00));
    ZVAutoRelease<ZVStringRef> t_path(String(m_folder + "/logo.png"));
    ZVImageRep *t_rep = nullptr;
    ASSERT_TRUE(ZVImageRepGetForPath(t_path.Get(), t_rep));
    EXPECT_EQ(t_rep->GetKind(), kZVImageRepKindReferenced);
    uint32_t t_width, t_height;
    ASSERT_TRUE(t_rep->GetGeometry(t_width, t_height));
    EXPECT_EQ(t_width, 10u);
    EXPECT_EQ(t_height, 5u);
    // A second lookup finds the same representation.
    ZVImageRep *t_again = nullptr;
    ASSERT_TRUE(ZVImageRepGetForPath(t_path.Get(), t_again));
    EXPECT_EQ(t_again, t_rep);
    // Each successful lookup hands out a reference of its own, so the shared pointer is released
    // twice.
    t_again->Release();
    t_rep->Release();

    // The two variants differ in colour, so the first pixel tells which file was used.
    Write("both.png", SolidPNG(4, 4, 0xFFFF0000));
    Write("both@2x.png", SolidPNG(8, 8, 0xFF0000FF));
    ZVAutoRelease<ZVStringRef> t_both(String("FILE:" + m_folder + "/both.png"));
    ASSERT_TRUE(ZVImageRepGetForFileReference(t_both.Get(), nullptr, t_rep));
    // At 1.0 the plain file is enough. At 1.5 it is too coarse, and the smallest density not below
    // the target is 2. At 3.0 no variant is dense enough, so the densest one is used.
    struct
    {
        float density;
        uint32_t pixel;
    } t_cases[] = {{1.0f, 0xFFFF0000}, {1.5f, 0xFF0000FF}, {2.0f, 0xFF0000FF}, {3.0f, 0xFF0000FF}};
    for (const auto &c : t_cases)
    {
        ZVImageBitmap *t_bitmap = nullptr;
        ASSERT_TRUE(t_rep->LockBitmapFrame(0, c.density, t_bitmap));
        EXPECT_EQ(t_bitmap->Row(0)[0], c.pixel) << c.density;
        t_rep->UnlockBitmapFrame(0, t_bitmap);
    }
    t_rep->Release();

    ZVAutoRelease<ZVStringRef> t_missing(String(m_folder + "/missing.png"));
    // The old pointer was released above, so it is cleared before a lookup that is expected to
    // fail.
    t_rep = nullptr;
    EXPECT_FALSE(ZVImageRepGetForPath(t_missing.Get(), t_rep));
}
} // namespace

/*
 * Writes images out as records in memory, reads them back and compares the results byte for byte,
 * pixel by pixel and property by property. The static helpers of the fixture carry the work: one
 * makes a bitmap with a chosen number of colours, one encodes it as PNG, and a save and load pair
 * turns an image into bytes and bytes into a new image. They share no state, so a test passes the
 * bytes along itself and can cut or alter them between the two calls. Most tests save, load and
 * save again, since equal bytes also cover fields that have no check of their own. Others go
 * through pickles, old file versions, damaged records and an image that is only a file name.
 */
#include "engine/media/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/media/image_codecs.h"
#include "engine/media/image_compression.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/object_record.h"
#include "engine/stacks/object_pickle.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/stream.h"

namespace
{
// Compares by content, so two saved records can be checked against each other with one EXPECT_EQ.
typedef std::vector<uint8_t> Bytes;

class ImageRecordTest : public ::testing::Test
{
  protected:
    // Gives the whole record, its tag byte first, in the layout of the given file version.
    // Failures are reported through EXPECT, so the helper still returns to its caller.
    static Bytes Save(ZVImage *p_image, uint32_t p_version = kZVStackFileVersion8100)
    {
        ZVStreamRef t_stream;
        EXPECT_TRUE(ZVMemoryOutputStreamCreate(t_stream));
        EXPECT_EQ(p_image->Save(t_stream, 0, false, p_version), kZVIOStatusNormal);
        void *t_bytes = nullptr;
        size_t t_length = 0;
        EXPECT_TRUE(ZVMemoryOutputStreamFinish(t_stream, t_bytes, t_length));
        ZVValueRelease(t_stream);
        // The finished stream hands over a raw block; it is copied into the vector so that the
        // block can be freed here and no caller has to.
        Bytes t_result(static_cast<uint8_t *>(t_bytes), static_cast<uint8_t *>(t_bytes) + t_length);
        ZVMemoryDeallocate(t_bytes);
        return t_result;
    }

    // Reads a record (tag first) into a new image; null when the reader fails.
    static ZVImage *Load(const Bytes &p_bytes, uint32_t p_version = kZVStackFileVersion8100)
    {
        // The image reader starts after the tag, so the tag is checked here and the stream begins
        // one byte further on. The empty test must come first, as it guards the read of the first
        // byte.
        if (p_bytes.empty() || p_bytes[0] != kZVStackFileTagImage)
            return nullptr;
        ZVStreamRef t_stream;
        EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data() + 1, p_bytes.size() - 1, t_stream));
        ZVImage *t_image = new ZVImage();
        ZVIOStatus t_status = t_image->Load(t_stream, p_version);
        // Released before the status is looked at, so that both ways out have let go of the
        // stream.
        ZVValueRelease(t_stream);
        if (t_status != kZVIOStatusNormal)
        {
            delete t_image;
            return nullptr;
        }
        // The caller owns the image and deletes it.
        return t_image;
    }

    // Fills the pixels row by row, cycling through p_colours opaque colours. Pixel 0 is
    // 0xFF000010, pixel 1 is 0xFF000311, and the colours start over at pixel p_colours. The bitmap
    // holds that many different colours only if it has at least as many pixels: 40 × 3 asked for
    // 300 gives 120. The caller destroys it.
    static ZVImageBitmap *Bitmap(uint32_t p_width, uint32_t p_height, uint32_t p_colours)
    {
        ZVImageBitmap *t_bitmap = nullptr;
        EXPECT_TRUE(ZVImageBitmapCreate(p_width, p_height, t_bitmap));
        for (uint32_t i = 0; i < p_width * p_height; i++)
            t_bitmap->Row(i / p_width)[i % p_width] = 0xFF000000u | ((i % p_colours) * 0x000301u + 0x10);
        ZVImageBitmapCheckTransparency(t_bitmap);
        return t_bitmap;
    }

    static Bytes PNGOf(const ZVImageBitmap *p_bitmap)
    {
        std::vector<uint8_t> t_png;
        EXPECT_TRUE(ZVImageExportPNG(p_bitmap, nullptr, t_png));
        return t_png;
    }
};

TEST_F(ImageRecordTest, StoredPNGIsOneBlockAndReadsBackAsEncodedBytesUnchanged)
{
    // 300 colours are more than the 256 entries a PNG palette can have.
    ZVImageBitmap *t_bitmap = Bitmap(300, 2, 300);
    Bytes t_png = PNGOf(t_bitmap);
    ZVImage t_image;
    ASSERT_TRUE(t_image.SetRepFromEncoded(t_png.data(), uint32_t(t_png.size())));
    // Through the record form, so that the flags name the compression.
    ZVImageCompressedData *t_png_record = nullptr;
    ASSERT_TRUE(ZVImageCompressedDataCreate(kZVImageCompressionPNG, t_png_record));
    // The record gets its own copy of the PNG, so that freeing the record below does not touch the
    // vector's memory.
    ASSERT_TRUE(ZVImageCopyBlock(t_png.data(), uint32_t(t_png.size()), t_png_record->data));
    t_png_record->size = uint32_t(t_png.size());
    ASSERT_TRUE(t_image.SetRepFromCompressed(t_png_record));
    // The record is gone before the save, so the image has to manage without it from here on.
    ZVImageCompressedDataFree(t_png_record);
    EXPECT_EQ(t_image.GetFlags() & kZVImageFlagCompressionMask, kZVImageCompressionPNG);

    Bytes t_saved = Save(&t_image);
    // The block: its size and the file's bytes, then mask size 0, hot spot 1,1.
    Bytes t_block = {uint8_t(t_png.size() >> 24), uint8_t(t_png.size() >> 16), uint8_t(t_png.size() >> 8),
                     uint8_t(t_png.size())};
    // The size is four bytes, high byte first: a PNG of 0x0123 bytes starts the block with 00 00
    // 01 23. A change to the order or width of the fields after the data breaks this match.
    t_block.insert(t_block.end(), t_png.begin(), t_png.end());
    t_block.insert(t_block.end(), {0, 0, 0, 0, 0, 1, 0, 1});
    ASSERT_NE(std::search(t_saved.begin(), t_saved.end(), t_block.begin(), t_block.end()), t_saved.end());

    ZVImage *t_loaded = Load(t_saved);
    ASSERT_NE(t_loaded, nullptr);
    ASSERT_NE(t_loaded->GetRep(), nullptr);
    EXPECT_EQ(t_loaded->GetRep()->GetKind(), kZVImageRepKindEncoded);
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(t_loaded->CopyStoredData(t_data.Out()));
    EXPECT_EQ(Bytes(ZVDataGetBytePtr(t_data.Get()), ZVDataGetBytePtr(t_data.Get()) + ZVDataGetLength(t_data.Get())),
              t_png);
    uint32_t t_width, t_height;
    ASSERT_TRUE(t_loaded->GetRep()->GetGeometry(t_width, t_height));
    EXPECT_EQ(t_width, 300u);
    EXPECT_EQ(t_height, 2u);
    // The loaded image has by now been asked for its data and its geometry; neither may alter what
    // it saves.
    EXPECT_EQ(Save(t_loaded), t_saved);
    delete t_loaded;
    ZVImageBitmapDestroy(t_bitmap);

    // The same record claiming a block far larger than what follows fails before allocating for it.
    Bytes t_huge = t_saved;
    // The first eight bytes of the block are the size and the first four bytes of the PNG, enough
    // to find the size field in the copy.
    auto t_at = std::search(t_huge.begin(), t_huge.end(), t_block.begin(), t_block.begin() + 8);
    ASSERT_NE(t_at, t_huge.end());
    // With 0x7f as the high byte the block claims more than two thousand million bytes.
    t_at[0] = 0x7f;
    EXPECT_EQ(Load(t_huge), nullptr);
}

// One row of the round trip: what the image is given before the save, and the file version used
// for both save and load.
struct RoundTripCase
{
    const char *name;
    // The bitmap has 300 pixels, so up to 300 this is the exact number of different colours.
    uint32_t colours;
    bool own_colour;
    // Sets a centre rectangle and, with it, resize quality 2; without it the loaded image must
    // report no rectangle and quality 0.
    bool centre;
    uint32_t version;
};

class ImageRoundTripTest : public ImageRecordTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(ImageRoundTripTest, LoadThenSaveGivesTheSameBytesAndPixels)
{
    const RoundTripCase &c = GetParam();
    ZVImage t_image;
    t_image.SetRectangle(ZVRectangle{10, 20, 20, 15});
    ZVImageBitmap *t_bitmap = Bitmap(20, 15, c.colours);
    if (c.own_colour)
    {
        // Set before the bitmap is stored, so the colour count checked after the load would also
        // show palette entries that had crept in among the object's own colours.
        ASSERT_TRUE(ZVObjectSetOwnColor(&t_image, kZVObjectColorFore, ZVColor{0x1111, 0x2222, 0x3333}, nullptr));
    }
    ASSERT_TRUE(t_image.SetFromBitmap(t_bitmap, false));
    ASSERT_EQ(t_image.GetRep()->GetKind(), kZVImageRepKindResident);
    if (c.centre)
    {
        ZVRectangle t_centre{2, 1, 3, 2};
        t_image.SetCenterRect(&t_centre);
        t_image.SetResizeQuality(2);
    }
    t_image.SetHotSpot(3, 4);
    // Given as -90 and expected back as 270, the same turn in the range from 0 to 359.
    t_image.SetAngle(-90);
    Bytes t_saved = Save(&t_image, c.version);
    ZVImage *t_loaded = Load(t_saved, c.version);
    ASSERT_NE(t_loaded, nullptr);
    // Covers what is not compared singly below, such as the vertical hot spot of 4.
    EXPECT_EQ(Save(t_loaded, c.version), t_saved);
    EXPECT_EQ(t_loaded->GetAngle(), 270);
    EXPECT_EQ(t_loaded->GetXHot(), 3);
    EXPECT_EQ(t_loaded->GetCenterRect().x, c.centre ? 2 : kZVImageNoCenterRect);
    EXPECT_EQ(t_loaded->GetResizeQuality(), c.centre ? 2 : 0);
    // The palette stays with the stored data; the object keeps exactly its own colours.
    ASSERT_EQ(t_loaded->GetColorCount(), c.own_colour ? 1 : 0);
    if (c.own_colour)
    {
        EXPECT_EQ(t_loaded->GetColors()[0].green, 0x2222);
    }
    ZVImageBitmap *t_pixels = nullptr;
    ASSERT_TRUE(t_loaded->CopyBitmap(t_pixels));
    for (uint32_t i = 0; i < 300; i++)
        ASSERT_EQ(t_pixels->Row(i / 20)[i % 20], t_bitmap->Row(i / 20)[i % 20]) << i;
    ZVImageBitmapDestroy(t_pixels);
    delete t_loaded;
    ZVImageBitmapDestroy(t_bitmap);
}

INSTANTIATE_TEST_SUITE_P(Records, ImageRoundTripTest,
                         ::testing::Values(RoundTripCase{"planes4", 4, false, false, kZVStackFileVersion8100},
                                           RoundTripCase{"nibbles12", 12, true, false, kZVStackFileVersion8100},
                                           RoundTripCase{"indexed200", 200, true, true, kZVStackFileVersion8100},
                                           RoundTripCase{"direct300", 300, false, false, kZVStackFileVersion8100},
                                           RoundTripCase{"indexed200_legacy", 200, true, true, kZVStackFileVersion2700},
                                           RoundTripCase{"planes_legacy", 3, false, true, kZVStackFileVersion2700}),
                         [](const ::testing::TestParamInfo<RoundTripCase> &p_info) {
                             // GoogleTest builds the test's name from this, so the names must be
                             // unique and made of letters, digits and underscores.
                             return std::string(p_info.param.name);
                         });

TEST_F(ImageRecordTest, FourColourPaletteTravelsInTheCommonRecordWithFourPlanes)
{
    ZVImage t_image;
    t_image.SetRectangle(ZVRectangle{0, 0, 4, 1});
    ZVImageBitmap *t_bitmap = Bitmap(4, 1, 4);
    ASSERT_TRUE(t_image.SetFromBitmap(t_bitmap, false));
    Bytes t_saved = Save(&t_image);
    ZVImage *t_loaded = Load(t_saved);
    ASSERT_NE(t_loaded, nullptr);
    // The cast is unchecked and holds only while the loaded image has a resident representation.
    // The record is read before the image is deleted.
    const ZVImageCompressedData *t_record = static_cast<ZVResidentImageRep *>(t_loaded->GetRep())->GetRecord();
    EXPECT_EQ(t_record->color_count, 4u);
    EXPECT_NE(t_record->planes, nullptr);
    EXPECT_NE(t_record->palette, nullptr);
    delete t_loaded;
    ZVImageBitmapDestroy(t_bitmap);
}

TEST_F(ImageRecordTest, TruncatedAndOversizedRecordsFailCleanly)
{
    ZVImage t_image;
    ZVImageBitmap *t_bitmap = Bitmap(40, 3, 300);
    ASSERT_TRUE(t_image.SetFromBitmap(t_bitmap, false));
    Bytes t_saved = Save(&t_image);
    ZVImageBitmapDestroy(t_bitmap);
    // Starts at 1, which leaves the tag alone, and stays below the full size, so each piece really
    // lacks something. The step of 7 moves the cut through fields and pixel data without trying
    // each length.
    for (size_t t_cut = 1; t_cut < t_saved.size(); t_cut += 7)
    {
        Bytes t_short(t_saved.begin(), t_saved.begin() + t_cut);
        ZVImage *t_loaded = Load(t_short);
        EXPECT_EQ(t_loaded, nullptr) << "cut at " << t_cut;
        // Does nothing for the expected null, and frees the image if a cut record is accepted
        // after all.
        delete t_loaded;
    }
    // The uncut record must load, otherwise the refusals above would prove nothing about the cuts.
    ZVImage *t_loaded = Load(t_saved);
    ASSERT_NE(t_loaded, nullptr);
    delete t_loaded;
}

// The ink and opacity fields, which only the object's own setters reach.
class BlendedImage : public ZVImage
{
  public:
    // Writes the inherited fields directly, so the pair reaches the save exactly as given.
    void SetInkAndOpacity(uint8_t p_ink, uint8_t p_opacity)
    {
        m_ink = p_ink;
        m_opacity = p_opacity;
    }
};

TEST_F(ImageRecordTest, OldFilesCarryABlendAsTheInkByteAndBringItBack)
{
    struct
    {
        uint8_t opacity;
        uint8_t ink_read;
        uint8_t opacity_read;
    } t_cases[] = {{30, 29, 30}, {50, 18, 50}, {0, 29, 0}};
    for (const auto &c : t_cases)
    {
        BlendedImage t_image;
        t_image.SetInkAndOpacity(29, c.opacity);
        Bytes t_saved = Save(&t_image, kZVStackFileVersion2400);
        // The save may put another value in the file's ink byte, but must leave the image itself
        // as it was.
        EXPECT_EQ(t_image.GetInk(), 29) << "the image keeps its ink";
        ZVImage *t_loaded = Load(t_saved, kZVStackFileVersion2400);
        ASSERT_NE(t_loaded, nullptr);
        EXPECT_EQ(t_loaded->GetInk(), c.ink_read) << int(c.opacity);
        // The opacity is compared only when the ink comes back as 29. For opacity 50 the ink comes
        // back as 18, and that row checks the ink alone.
        if (c.ink_read == 29)
        {
            EXPECT_EQ(t_loaded->GetOpacity(), c.opacity_read) << int(c.opacity);
        }
        delete t_loaded;
    }
}

TEST_F(ImageRecordTest, PicklesOfEveryFormCarryTheImageBack)
{
    ZVImage t_image;
    t_image.SetRectangle(ZVRectangle{0, 0, 20, 15});
    ZVImageBitmap *t_bitmap = Bitmap(20, 15, 12);
    ASSERT_TRUE(t_image.SetFromBitmap(t_bitmap, false));
    t_image.SetHotSpot(5, 6);
    // Both pickle forms start from the same image, so writing the first must not disturb it for
    // the second.
    for (bool t_legacy : {false, true})
    {
        ZVObjectPickle *t_pickle = ZVObjectPickleCreate(t_legacy);
        ASSERT_NE(t_pickle, nullptr);
        ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, &t_image, nullptr));
        ZVAutoRelease<ZVDataRef> t_data;
        ASSERT_TRUE(ZVObjectPickleFinish(t_pickle, t_data.Out()));
        ZVObjectPickleResult t_result;
        ASSERT_TRUE(ZVObjectPickleRead(t_data.Get(), nullptr, t_result)) << t_legacy;
        ASSERT_EQ(t_result.count, 1u);
        ZVImage *t_copy = ZVImageCast(t_result.objects[0]);
        ASSERT_NE(t_copy, nullptr);
        EXPECT_EQ(t_copy->GetXHot(), 5);
        ZVImageBitmap *t_pixels = nullptr;
        ASSERT_TRUE(t_copy->CopyBitmap(t_pixels));
        // The last pixel, number 299: 299 % 12 is 11, which gives 0xFF00211B. Data that ended
        // early or slipped out of step would show here.
        EXPECT_EQ(t_pixels->Row(14)[19], t_bitmap->Row(14)[19]);
        ZVImageBitmapDestroy(t_pixels);
        // The test deletes the object it was given, then frees the result that listed it.
        delete t_copy;
        ZVObjectPickleResultFree(t_result);
    }
    ZVImageBitmapDestroy(t_bitmap);
}

TEST_F(ImageRecordTest, FileReferenceIsWrittenAsItsNameOnlyAndLookedUpAgain)
{
    ZVImage t_image;
    ZVAutoRelease<ZVStringRef> t_name;
    ASSERT_TRUE(ZVStringCreateWithCString("/no/such/file.png", t_name.Out()));
    // The call reports failure because there is no such file, yet the name and the reference flag
    // stay, and these are what the record carries.
    EXPECT_FALSE(t_image.SetFileNameInternal(t_name.Get()));
    EXPECT_TRUE(t_image.GetFlag(kZVImageFlagFileReference));
    Bytes t_saved = Save(&t_image);
    const char *t_text = "/no/such/file.png";
    ASSERT_NE(std::search(t_saved.begin(), t_saved.end(), t_text, t_text + std::strlen(t_text)), t_saved.end());
    ZVImage *t_loaded = Load(t_saved);
    ASSERT_NE(t_loaded, nullptr);
    EXPECT_TRUE(t_loaded->GetFlag(kZVImageFlagFileReference));
    // The lookup after loading fails as well: the image loads normally but has no representation.
    EXPECT_EQ(t_loaded->GetRep(), nullptr);
    EXPECT_EQ(t_loaded->GetRepeatCount(), -1);
    EXPECT_EQ(Save(t_loaded), t_saved);
    delete t_loaded;
}
} // namespace

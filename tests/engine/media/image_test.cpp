/*
 * Checks the image control: creation, its property table, frame stepping, encoded data, import,
 * and sharing between copies and referrers. Animated GIFs are written in memory with giflib, and
 * PNGs are exported from a filled bitmap, so both sides of each comparison come from the test
 * itself. Images take their data through a setter or an import, and the tests then read back the
 * representation, frame or bytes that resulted. One bitmap often serves several steps and is
 * destroyed by the test, not by the images filled from it.
 */
#include "engine/media/image.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <vector>

#include "engine/controls/control_kinds.h"
#include "engine/media/image_codecs.h"
#include "engine/objects/property_table.h"
#include "engine/objects/selection_list.h"
#include "foundation/data.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// giflib calls this for each piece of output, with UserData being the pointer given to EGifOpen.
// It must return the full count, because giflib takes a smaller number as a failed write.
int Collect(GifFileType *p_gif, const GifByteType *p_bytes, int p_count)
{
    static_cast<Bytes *>(p_gif->UserData)->insert(static_cast<Bytes *>(p_gif->UserData)->end(), p_bytes,
                                                    p_bytes + p_count);
    return p_count;
}

// A one-pixel GIF of p_frames frames, frame i of colour i.
Bytes AnimatedGIF(int p_frames)
{
    // Frame i uses colour index i and the map has 8 entries, so p_frames may be at most 8. The
    // callback appends to this vector while the file is being written.
    Bytes t_out;
    int t_error;
    GifFileType *t_gif = EGifOpen(&t_out, Collect, &t_error);
    // giflib accepts colour maps whose size is a power of two. Eight entries match the 3 bits of
    // the screen descriptor, and the largest red value, 7 × 30 = 210, still fits a byte.
    ColorMapObject *t_map = GifMakeMapObject(8, nullptr);
    for (int i = 0; i < 8; i++)
        t_map->Colors[i] = GifColorType{GifByteType(i * 30), 0, 0};
    // The GIF89 version is needed for the graphics control blocks, and has to be chosen before the
    // screen descriptor because that call writes the header.
    EGifSetGifVersion(t_gif, true);
    EGifPutScreenDesc(t_gif, 1, 1, 3, 0, t_map);
    for (int i = 0; i < p_frames; i++)
    {
        // The delay of 5 is in hundredths of a second, which the frame test below reads back as 50
        // milliseconds. The block applies to the image that follows it, so it is written ahead of
        // the image descriptor.
        GraphicsControlBlock t_gcb{DISPOSAL_UNSPECIFIED, false, 5, NO_TRANSPARENT_COLOR};
        GifByteType t_extension[4];
        EGifGCBToExtension(&t_gcb, t_extension);
        EGifPutExtension(t_gif, GRAPHICS_EXT_FUNC_CODE, 4, t_extension);
        EGifPutImageDesc(t_gif, 0, 0, 1, 1, false, nullptr);
        GifPixelType t_pixel = GifPixelType(i);
        EGifPutLine(t_gif, &t_pixel, 1);
    }
    // Closing writes the trailer through Collect, so the bytes are complete only after this call.
    // giflib copied the colour map, which is why the test frees its own.
    EGifCloseFile(t_gif, &t_error);
    GifFreeMapObject(t_map);
    return t_out;
}

// Lists the current frame first and then one entry per advance, so p_count steps give p_count + 1
// numbers. The image is left on the last of them.
std::vector<int> Steps(ZVImage &x_image, int p_count)
{
    std::vector<int> t_frames{x_image.GetCurrentFrame()};
    for (int i = 0; i < p_count; i++)
    {
        x_image.AdvanceFrame();
        t_frames.push_back(x_image.GetCurrentFrame());
    }
    return t_frames;
}

TEST(ImageObjectTest, TheKindMakerGivesAnImageOfType54)
{
    ZVControl *t_control = ZVImageCreate();
    ASSERT_NE(t_control, nullptr);
    EXPECT_EQ(t_control->GetType(), kZVChunkTypeImage);
    EXPECT_STREQ(t_control->GetTypeString(), "image");
    EXPECT_FALSE(t_control->GetFlag(kZVObjectFlagShowBorder | kZVObjectFlagTraversalOn));
    EXPECT_EQ(ZVImageCast(t_control), t_control);
    delete t_control;
    // Goes through the general maker by kind number, which has to lead to the same type as the
    // direct call above.
    ZVControl *t_made = ZVControlCreateOfKind(kZVChunkTypeImage);
    ASSERT_NE(t_made, nullptr);
    EXPECT_EQ(t_made->GetType(), kZVChunkTypeImage);
    delete t_made;
}

TEST(ImageObjectTest, EveryRowOfThePropertyTableIsFoundByItsId)
{
    ASSERT_TRUE(ZVPropertyTableIsSorted(&kZVImagePropertyTable));
    EXPECT_EQ(kZVImagePropertyTable.parent, &kZVControlPropertyTable);
    for (uint32_t i = 0; i < kZVImagePropertyTable.count; i++)
    {
        const ZVPropertyInfo &t_row = kZVImagePropertyTable.rows[i];
        // Compares the row's address, not its contents: a lookup that landed on another row with
        // the same id but a different array setting or chunk kind would fail here.
        EXPECT_EQ(ZVPropertyTableFind(&kZVImagePropertyTable, t_row.id, false, t_row.array, t_row.chunk_kind), &t_row)
            << t_row.id;
    }
}

TEST(ImageObjectTest, PalindromeFramesRunThereAndBackAndRepeatsStopOnTheLastFrame)
{
    Bytes t_gif = AnimatedGIF(4);
    ZVImage t_image;
    ASSERT_TRUE(t_image.SetRepFromEncoded(t_gif.data(), uint32_t(t_gif.size())));
    EXPECT_EQ(t_image.GetFrameCount(), 4u);
    uint32_t t_duration;
    ASSERT_TRUE(t_image.GetRep()->GetFrameDuration(2, t_duration));
    EXPECT_EQ(t_duration, 50u);

    // The direction turns at each end without showing the end frame twice, and a repeat count of
    // -1 never stops, so 3 is followed by 2 and 0 by 1.
    t_image.SetFlag(kZVImageFlagPalindromeFrames, true);
    t_image.SetRepeatCount(-1);
    EXPECT_EQ(Steps(t_image, 8), (std::vector<int>{0, 1, 2, 3, 2, 1, 0, 1, 2}));

    t_image.SetFlag(kZVImageFlagPalindromeFrames, false);
    t_image.ShowFrame(0);
    // The direction is state kept on the image and is not part of the frame number, so it is set
    // to forwards explicitly before the second run.
    t_image.SetState(kZVImageStateBackwards, false);
    // Two repeats mean two full passes of four frames. The first eight entries cover them, and the
    // remaining advances leave the image on frame 3 without wrapping.
    t_image.SetRepeatCount(2);
    EXPECT_EQ(Steps(t_image, 9), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 3, 3}));

    // The frame is clamped to the frames there are.
    t_image.ShowFrame(99);
    EXPECT_EQ(t_image.GetCurrentFrame(), 3);
    t_image.ShowFrame(-5);
    EXPECT_EQ(t_image.GetCurrentFrame(), 0);
}

TEST(ImageObjectTest, EncodedDataIsTheStoredFileOrNewPNGAndNothingForAFile)
{
    ZVImageBitmap *t_bitmap = nullptr;
    ASSERT_TRUE(ZVImageBitmapCreate(3, 2, t_bitmap));
    ZVImageBitmapFill(t_bitmap, 0xFF336699);
    Bytes t_png;
    ASSERT_TRUE(ZVImageExportPNG(t_bitmap, nullptr, t_png));

    ZVImage t_stored;
    ASSERT_TRUE(t_stored.SetRepFromEncoded(t_png.data(), uint32_t(t_png.size())));
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVImageGetEncodedData(&t_stored, t_data.Out()));
    // A stored file comes back byte for byte, without being decoded and encoded again.
    EXPECT_EQ(Bytes(ZVDataGetBytePtr(t_data.Get()), ZVDataGetBytePtr(t_data.Get()) + ZVDataGetLength(t_data.Get())),
              t_png);
    EXPECT_EQ(ZVImageGetPaintCompression(&t_stored), kZVImageCompressionPNG);

    ZVImage t_own;
    ASSERT_TRUE(t_own.SetFromBitmap(t_bitmap, true));
    EXPECT_EQ(t_own.GetRect().width, 3);
    // An image set from a bitmap has no stored file, so its compression is 0 and the encoded data
    // requested next has to be made new. It is therefore checked by decoding it and looking at a
    // pixel, not by comparing bytes.
    EXPECT_EQ(ZVImageGetPaintCompression(&t_own), 0u);
    ZVAutoRelease<ZVDataRef> t_new;
    ASSERT_TRUE(ZVImageGetEncodedData(&t_own, t_new.Out()));
    ZVImage t_back;
    ASSERT_TRUE(t_back.SetRepFromEncoded(ZVDataGetBytePtr(t_new.Get()), ZVDataGetLength(t_new.Get())));
    ZVImageBitmap *t_pixels = nullptr;
    // Hands out a bitmap that belongs to the caller, hence the destroy after the check.
    ASSERT_TRUE(t_back.CopyBitmap(t_pixels));
    EXPECT_EQ(t_pixels->Row(1)[2], 0xFF336699u);
    ZVImageBitmapDestroy(t_pixels);

    ZVImage t_file;
    ZVAutoRelease<ZVStringRef> t_name;
    ASSERT_TRUE(ZVStringCreateWithCString("/missing/picture.png", t_name.Out()));
    // The call fails because the file cannot be loaded, yet the image still becomes a file
    // reference, with no representation. A false result therefore does not mean the image was left
    // unchanged.
    EXPECT_FALSE(t_file.SetFileNameInternal(t_name.Get()));
    EXPECT_TRUE(t_file.GetFlag(kZVImageFlagFileReference));
    EXPECT_EQ(t_file.GetRep(), nullptr);
    ZVAutoRelease<ZVDataRef> t_none;
    EXPECT_FALSE(ZVImageGetEncodedData(&t_file, t_none.Out()));
    ZVImageBitmapDestroy(t_bitmap);
}

TEST(ImageObjectTest, BuiltInDataIsStoredGIFWithIdOneAndImportTakesTheFileName)
{
    Bytes t_gif = AnimatedGIF(1);
    ZVImage t_builtin;
    t_builtin.SetBuiltInData(t_gif.data(), uint32_t(t_gif.size()));
    EXPECT_EQ(t_builtin.GetId(), 1u);
    EXPECT_EQ(ZVImageGetPaintCompression(&t_builtin), kZVImageCompressionGIF);
    ASSERT_NE(t_builtin.GetRep(), nullptr);
    EXPECT_EQ(t_builtin.GetRep()->GetKind(), kZVImageRepKindEncoded);
    t_builtin.SetBuiltInData(nullptr, 0);
    EXPECT_EQ(t_builtin.GetRep(), nullptr);
    // Without data the flag still says gif.
    EXPECT_EQ(t_builtin.GetFlags() & kZVImageFlagCompressionMask, kZVImageCompressionGIF);

    // A two-frame GIF repeats forever; the name is the path's last part.
    Bytes t_two = AnimatedGIF(2);
    ZVImage t_imported;
    ZVAutoRelease<ZVStringRef> t_path;
    ASSERT_TRUE(ZVStringCreateWithCString("pictures/two.gif", t_path.Out()));
    // The path supplies the name while the pixels come from the bytes passed in, so no such file
    // has to exist.
    ASSERT_EQ(t_imported.Import(t_path.Get(), t_two.data(), t_two.size(), nullptr, 0), kZVIOStatusNormal);
    EXPECT_EQ(t_imported.GetRepeatCount(), -1);
    EXPECT_EQ(t_imported.GetRect().width, 1);
    ZVAutoRelease<ZVStringRef> t_name;
    ASSERT_TRUE(ZVStringCreateWithCString("two.gif", t_name.Out()));
    ASSERT_NE(t_imported.GetName(), nullptr);
    // Compared without regard to case, so the test does not depend on which spelling of a name is
    // kept.
    EXPECT_TRUE(ZVStringIsEqualTo(ZVNameGetString(t_imported.GetName()), t_name.Get(), kZVStringOptionCaseless));
    const uint8_t t_junk[10] = {1, 2, 3};
    EXPECT_EQ(t_imported.Import(t_path.Get(), t_junk, sizeof t_junk, nullptr, 0), kZVIOStatusError);
}

TEST(ImageObjectTest, CopiesShareTheRepresentationAndReferrersStayUnique)
{
    ZVImageBitmap *t_bitmap = nullptr;
    ASSERT_TRUE(ZVImageBitmapCreate(2, 2, t_bitmap));
    ZVImageBitmapFill(t_bitmap, 0xFF000000);
    ZVImage t_image;
    ASSERT_TRUE(t_image.SetFromBitmap(t_bitmap, false));
    t_image.SetHotSpot(2, 2);
    ZVImage *t_copy = static_cast<ZVImage *>(t_image.Clone(false, 0, false));
    ASSERT_NE(t_copy, nullptr);
    EXPECT_EQ(t_copy->GetRep(), t_image.GetRep());
    EXPECT_EQ(t_copy->GetXHot(), 2);
    // The image and its copy each hold one reference to the same representation; no pixels were
    // duplicated.
    EXPECT_EQ(t_image.GetRep()->GetReferenceCount(), 2u);

    ZVImage t_user;
    t_image.AddReference(&t_user);
    t_image.AddReference(t_copy);
    // Adding the same referrer again has no effect, so three calls leave two entries.
    t_image.AddReference(&t_user);
    EXPECT_EQ(t_image.GetReferrerCount(), 2u);
    // A referrer that goes away is dropped at the next walk.
    delete t_copy;
    // The walk is what removes the deleted copy's entry, so the count is checked after it. The
    // representation's own count is back to 1 because the copy gave up its share when it was
    // deleted.
    t_image.NotifyReferrers(false);
    EXPECT_EQ(t_image.GetReferrerCount(), 1u);
    EXPECT_EQ(t_image.GetRep()->GetReferenceCount(), 1u);
    ZVImageBitmapDestroy(t_bitmap);
}
} // namespace

/*
 * Builds small image files, by the engine's own exporters, by giflib, by libjpeg or byte by byte,
 * and checks what the codecs make of them. Most tests pass through Decode, which detects the
 * format, reads geometry and metadata, takes the frames and drops the loader before the pixels are
 * compared. Bitmaps come from Make with their transparency flags already scanned. Frames taken and
 * bitmaps made belong to the test, which frees both. Lossless formats are compared pixel by pixel,
 * JPEG within a tolerance unless the picture is flat black or white.
 */
#include "engine/media/image_codecs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

#include "tests/engine/media/progressive_jpeg.h"
#include "tests/support/allocation_meter.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Lays the pixels out row after row, so the list must hold at least width times height values: in
// a bitmap 3 wide, value 7 lands in row 2, column 1. The caller destroys the result.
ZVImageBitmap *Make(uint32_t p_width, uint32_t p_height, const std::vector<uint32_t> &p_pixels)
{
    ZVImageBitmap *t_bitmap = nullptr;
    EXPECT_TRUE(ZVImageBitmapCreate(p_width, p_height, t_bitmap));
    for (uint32_t i = 0; i < p_width * p_height; i++)
        t_bitmap->Row(i / p_width)[i % p_width] = p_pixels[i];
    // The scan has to follow the writes: storing through Row changes pixels alone, and has_mask
    // and has_alpha are worked out from the pixels found here.
    ZVImageBitmapCheckTransparency(t_bitmap);
    return t_bitmap;
}

// Decodes with the loader the factory picks; frames freed by the caller.
bool Decode(const Bytes &p_data, ZVImageFrame *&r_frames, uint32_t &r_count, uint32_t &r_width, uint32_t &r_height,
            ZVImageMetadata *r_metadata = nullptr)
{
    ZVImageLoader *t_loader = nullptr;
    // Data that gets no loader ends here, with the frames and sizes left as the caller set them.
    if (!ZVImageCreateLoader(p_data.data(), p_data.size(), t_loader))
        return false;
    // The chain stops at the first stage that fails, so frames are taken last, once size and any
    // metadata asked for have been read.
    bool t_ok = t_loader->GetGeometry(r_width, r_height) &&
                (r_metadata == nullptr || t_loader->GetMetadata(*r_metadata)) &&
                t_loader->TakeFrames(r_frames, r_count);
    // The loader goes before the caller looks at a single pixel, so the frames taken have to be
    // independent of it.
    delete t_loader;
    return t_ok;
}

// The length is kept apart from the text because several signatures contain or end in zero bytes,
// which strlen would stop at.
struct DetectCase
{
    const char *bytes;
    size_t length;
    bool detected;
    // Compared when detection succeeds; for the short inputs it is a filler.
    ZVImageFormat format;
};

// Success and a known format are separate answers. Eight bytes that match nothing, such as GIF88a
// or P7, succeed with the unknown format, while a complete GIF89a signature in 7 bytes fails for
// its length alone.
TEST(ImageFormatTest, SignaturesOfEightBytesOrMoreDecideTheFormat)
{
    const DetectCase t_cases[] = {
        {"GIF89a\0\0", 8, true, kZVImageFormatGIF},   {"GIF87a\0\0", 8, true, kZVImageFormatGIF},
        {"GIF88a\0\0", 8, true, kZVImageFormatUnknown}, {"\x89PNG\r\n\x1a\n", 8, true, kZVImageFormatPNG},
        {"\xFF\xD8zzzzzz", 8, true, kZVImageFormatJPEG}, {"BMxxxxxx", 8, true, kZVImageFormatBMP},
        {"P6 1 1 2", 8, true, kZVImageFormatNetPBM},  {"P7 1 1 2", 8, true, kZVImageFormatUnknown},
        {"#define x", 9, true, kZVImageFormatXBM},    {"/* XPM */", 9, true, kZVImageFormatXPM},
        {"BM", 2, false, kZVImageFormatUnknown},      {"GIF89a\0", 7, false, kZVImageFormatUnknown},
    };
    for (const DetectCase &c : t_cases)
    {
        // Starts at a format no case expects, so a detection that returned true without setting
        // its output would be caught.
        ZVImageFormat t_format = kZVImageFormatXWD;
        bool t_detected = ZVImageDetectFormat(reinterpret_cast<const uint8_t *>(c.bytes), c.length, t_format);
        EXPECT_EQ(t_detected, c.detected) << c.bytes;
        if (c.detected)
        {
            EXPECT_EQ(t_format, c.format) << c.bytes;
        }
    }
    // "QVD", version 0 and two sizes rounded up.
    uint8_t t_drawing[12] = {'Q', 'V', 'D', 0};
    float t_sides[2] = {10.25f, 3.0f};
    // Two four-byte floats fill offsets 4 to 11, in the byte order of the machine running the
    // test.
    std::memcpy(t_drawing + 4, t_sides, 8);
    ZVImageFormat t_format;
    ASSERT_TRUE(ZVImageDetectFormat(t_drawing, 12, t_format));
    EXPECT_EQ(t_format, kZVImageFormatVector);
    uint32_t t_width, t_height;
    ASSERT_TRUE(ZVImageVectorDrawingGetSize(t_drawing, 12, t_width, t_height));
    // 10.25 becomes 11 and 3.0 stays 3, which tells rounding up from rounding to nearest and from
    // adding one.
    EXPECT_EQ(t_width, 11u);
    EXPECT_EQ(t_height, 3u);
}

TEST(ImagePNGTest, WrittenPixelsDecodeToTheSameSizePixelsAndDensity)
{
    // More than 256 colours with partial alpha: RGBA.
    std::vector<uint32_t> t_pixels;
    // Alphas run from 0 to 250. Pixel 251 has alpha 0 but colour FCF8F1, so the round trip also
    // shows that RGBA keeps the colour of a clear pixel. From pixel 255 on the product passes 24
    // bits and sets the lowest alpha bit: there 4 becomes 5.
    for (uint32_t i = 0; i < 300; i++)
        t_pixels.push_back(uint32_t(i % 251) << 24 | i * 0x010203u);
    ZVImageBitmap *t_bitmap = Make(20, 15, t_pixels);
    ZVImageMetadata t_metadata;
    t_metadata.flags = kZVImageMetadataHasDensity;
    t_metadata.density = 72.0;
    Bytes t_png;
    ASSERT_TRUE(ZVImageExportPNG(t_bitmap, &t_metadata, t_png));
    // pHYs of 72 dpi is written as 2834 pixels per metre.
    const uint8_t t_phys[] = {'p', 'H', 'Y', 's', 0, 0, 0x0B, 0x12, 0, 0, 0x0B, 0x12, 1};
    // The bytes searched for hold the chunk's type, both axes as big-endian numbers (0x0B12 is
    // 2834) and the unit byte 1 for metres. The chunk's place in the file is left open.
    EXPECT_NE(std::search(t_png.begin(), t_png.end(), t_phys, t_phys + sizeof(t_phys)), t_png.end());

    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count = 0, t_width = 0, t_height = 0;
    ZVImageMetadata t_read;
    ASSERT_TRUE(Decode(t_png, t_frames, t_count, t_width, t_height, &t_read));
    EXPECT_EQ(t_width, 20u);
    EXPECT_EQ(t_height, 15u);
    ASSERT_EQ(t_count, 1u);
    // 2834 pixels per metre come to about 71.98 per inch, so getting exactly 72 back needs the
    // reader to round.
    EXPECT_DOUBLE_EQ(t_read.density, 72.0);
    for (uint32_t i = 0; i < 300; i++)
        ASSERT_EQ(t_frames[0].bitmap->Row(i / 20)[i % 20], t_pixels[i]) << i;
    EXPECT_TRUE(t_frames[0].bitmap->has_alpha);
    ZVImageFramesFree(t_frames, t_count);
    ZVImageBitmapDestroy(t_bitmap);
}

TEST(ImagePNGTest, FewColoursWithTransparencyWriteAPalettePNGWithTRNS)
{
    // Three colours, counting the clear one, and no partial alpha: the conditions under which a
    // bitmap has a palette form.
    ZVImageBitmap *t_bitmap = Make(3, 1, {0xFFFF0000, 0x00000000, 0xFF0000FF});
    Bytes t_png;
    ASSERT_TRUE(ZVImageExportPNG(t_bitmap, nullptr, t_png));
    // Offset 25 is 8 bytes of signature, 4 of chunk length, 4 of type, 4 of width, 4 of height and
    // 1 of bit depth. Colour type 3 is the palette kind.
    EXPECT_EQ(t_png[25], 3) << "colour type";
    const char *t_trns = "tRNS";
    EXPECT_NE(std::search(t_png.begin(), t_png.end(), t_trns, t_trns + 4), t_png.end());
    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count, t_width, t_height;
    ASSERT_TRUE(Decode(t_png, t_frames, t_count, t_width, t_height));
    EXPECT_EQ(t_frames[0].bitmap->Row(0)[0], 0xFFFF0000u);
    // Alpha alone is compared here, since clear pixels share one palette entry and their own
    // colour bytes are not kept.
    EXPECT_EQ(t_frames[0].bitmap->Row(0)[1] >> 24, 0u);
    EXPECT_EQ(t_frames[0].bitmap->Row(0)[2], 0xFF0000FFu);
    ZVImageFramesFree(t_frames, t_count);
    ZVImageBitmapDestroy(t_bitmap);
}

TEST(ImagePNGTest, BrokenDataFailsWithoutFrames)
{
    ZVImageBitmap *t_bitmap = Make(4, 4, std::vector<uint32_t>(16, 0xFF123456));
    Bytes t_png;
    ASSERT_TRUE(ZVImageExportPNG(t_bitmap, nullptr, t_png));
    ZVImageBitmapDestroy(t_bitmap);
    // Each cut leaves the full signature, so detection still recognises a PNG and the failure has
    // to come later. 8 keeps nothing else, 30 ends inside the header chunk's checksum, and the
    // last removes the 12-byte end chunk and the 8 bytes before it.
    for (size_t t_cut : {size_t(8), size_t(30), t_png.size() - 20})
    {
        Bytes t_short(t_png.begin(), t_png.begin() + t_cut);
        ZVImageFrame *t_frames = nullptr;
        uint32_t t_count = 0, t_width, t_height;
        EXPECT_FALSE(Decode(t_short, t_frames, t_count, t_width, t_height)) << t_cut;
    }
}

// A GIF of a 2 × 1 screen with the frames given, through giflib's writer.
struct GIFFrame
{
    // Positions and widths are in pixels, the delay in hundredths of a second. The transparent
    // value is a colour index or NO_TRANSPARENT_COLOR.
    int left, width, disposal, delay, transparent;
    // One colour index for each pixel of the frame's single row, so the size must equal the width.
    std::vector<uint8_t> indices;
};

// Output function for giflib: UserData is the pointer given to EGifOpen, here the byte vector
// being filled. giflib takes any return other than the count asked for as a failed write.
int Collect(GifFileType *p_gif, const GifByteType *p_bytes, int p_count)
{
    static_cast<Bytes *>(p_gif->UserData)->insert(static_cast<Bytes *>(p_gif->UserData)->end(), p_bytes,
                                                    p_bytes + p_count);
    return p_count;
}

// Writes a one-row file with a fixed palette: 0 red, 1 green, 2 blue, 3 black. With an empty frame
// list the result is a screen and a trailer without an image.
Bytes MakeGIF(int p_width, const std::vector<GIFFrame> &p_frames)
{
    Bytes t_out;
    int t_error;
    GifFileType *t_gif = EGifOpen(&t_out, Collect, &t_error);
    ColorMapObject *t_map = GifMakeMapObject(4, nullptr);
    t_map->Colors[0] = GifColorType{255, 0, 0};
    t_map->Colors[1] = GifColorType{0, 255, 0};
    t_map->Colors[2] = GifColorType{0, 0, 255};
    t_map->Colors[3] = GifColorType{0, 0, 0};
    // The version has to be chosen before the screen description, because the signature is written
    // along with it.
    EGifSetGifVersion(t_gif, true);
    EGifPutScreenDesc(t_gif, p_width, 1, 2, 0, t_map);
    for (const GIFFrame &f : p_frames)
    {
        GraphicsControlBlock t_gcb{f.disposal, false, f.delay, f.transparent};
        GifByteType t_extension[4];
        EGifGCBToExtension(&t_gcb, t_extension);
        // A graphic control block applies to the image that follows it, so it goes out before the
        // image description.
        EGifPutExtension(t_gif, GRAPHICS_EXT_FUNC_CODE, 4, t_extension);
        EGifPutImageDesc(t_gif, f.left, 0, f.width, 1, false, nullptr);
        // EGifPutLine wants writable pixels of its own type, while the frame is const, hence the
        // copy.
        std::vector<GifPixelType> t_line(f.indices.begin(), f.indices.end());
        EGifPutLine(t_gif, t_line.data(), f.width);
    }
    // Closing writes the trailer and frees the giflib handle, so the vector holds a whole file
    // from here on. The colour map is still the caller's to free, as giflib works on its own copy.
    EGifCloseFile(t_gif, &t_error);
    GifFreeMapObject(t_map);
    return t_out;
}

TEST(ImageGIFTest, FramesComposeByDisposalWithDurationsInMilliseconds)
{
    // Frame 1 covers only the left pixel: the right one is transparent. Frame 2 (after disposal 0) has its
    // transparent index on the left, which becomes transparent rather than showing frame 1. Frame 3 (after
    // disposal 1 of frame 2) keeps the canvas under its transparent pixel.
    Bytes t_gif = MakeGIF(2, {{0, 1, DISPOSAL_UNSPECIFIED, 7, NO_TRANSPARENT_COLOR, {0}},
                              {0, 2, DISPOSE_DO_NOT, 0, 3, {3, 1}},
                              {0, 2, DISPOSAL_UNSPECIFIED, 2, 3, {3, 2}}});
    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count, t_width, t_height;
    ASSERT_TRUE(Decode(t_gif, t_frames, t_count, t_width, t_height));
    ASSERT_EQ(t_count, 3u);
    // The canvas goes from red and clear, to clear and green, to clear and blue, each state being
    // one decoded frame.
    EXPECT_EQ(t_frames[0].bitmap->Row(0)[0], 0xFFFF0000u);
    EXPECT_EQ(t_frames[0].bitmap->Row(0)[1], 0u);
    EXPECT_TRUE(t_frames[0].bitmap->has_mask);
    // A delay of 7 hundredths of a second is 70 ms, and the third frame's 2 is 20 ms.
    EXPECT_EQ(t_frames[0].duration, 70u);
    EXPECT_EQ(t_frames[1].bitmap->Row(0)[0], 0u);
    EXPECT_EQ(t_frames[1].bitmap->Row(0)[1], 0xFF00FF00u);
    EXPECT_EQ(t_frames[2].bitmap->Row(0)[0], 0u);
    EXPECT_EQ(t_frames[2].bitmap->Row(0)[1], 0xFF0000FFu);
    EXPECT_EQ(t_frames[2].duration, 20u);
    ZVImageFramesFree(t_frames, t_count);
}

TEST(ImageGIFTest, WrittenIndexedBitmapReadsBackAsGIF87aWithTransparency)
{
    // Clear pixels are given as plain 0, the value the reader produces for them, so whole pixels
    // can be compared below.
    ZVImageBitmap *t_bitmap = Make(3, 2, {0xFFFF0000, 0, 0xFF00FF00, 0xFF00FF00, 0xFFFF0000, 0});
    Bytes t_gif;
    ASSERT_TRUE(ZVImageExportGIF(t_bitmap, false, t_gif));
    ASSERT_GE(t_gif.size(), 6u);
    // GIF transparency travels in a graphic control block, an addition of version 89a. The pixel
    // comparison shows that the reader honours it under the older signature too.
    EXPECT_EQ(std::string(t_gif.begin(), t_gif.begin() + 6), "GIF87a");
    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count, t_width, t_height;
    ASSERT_TRUE(Decode(t_gif, t_frames, t_count, t_width, t_height));
    ASSERT_EQ(t_count, 1u);
    for (uint32_t i = 0; i < 6; i++)
        EXPECT_EQ(t_frames[0].bitmap->Row(i / 3)[i % 3], t_bitmap->Row(i / 3)[i % 3]) << i;
    ZVImageFramesFree(t_frames, t_count);
    ZVImageBitmapDestroy(t_bitmap);
    // A file without any image fails.
    Bytes t_empty = MakeGIF(2, {});
    EXPECT_FALSE(Decode(t_empty, t_frames, t_count, t_width, t_height));
}

TEST(ImageGIFTest, AScreenWithoutWidthGivesFramesWithoutPixels)
{
    // Screen 0 x 1, one 1 x 1 image outside it: the frames are copies of a canvas that has no pixels.
    const Bytes t_gif = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,
                         2, 2, 0x44, 1, 0, 0x3B};
    ZVImageFrame *t_frames = nullptr;
    // The sizes start at 9 so that the width of 0 is known to come from the file rather than from
    // an untouched variable.
    uint32_t t_count = 0, t_width = 9, t_height = 9;
    // An empty canvas is no error: decoding succeeds and still counts the image as a frame.
    ASSERT_TRUE(Decode(t_gif, t_frames, t_count, t_width, t_height));
    EXPECT_EQ(t_width, 0u);
    EXPECT_EQ(t_height, 1u);
    ASSERT_EQ(t_count, 1u);
    EXPECT_EQ(t_frames[0].bitmap->width, 0u);
    EXPECT_EQ(t_frames[0].bitmap->pixels, nullptr);
    // Freeing has to cope with a frame whose bitmap has no pixel memory.
    ZVImageFramesFree(t_frames, t_count);
}

// A GIF of the screen given with four colours (red, green, blue, black) and one image of the rows given,
// written by giflib; an interlaced image takes its rows in the order of the four passes.
Bytes MakeOneImageGIF(int p_screen_width, int p_screen_height, int p_width, int p_height, bool p_interlace,
                      const std::vector<uint8_t> &p_row_colours)
{
    Bytes t_out;
    int t_error;
    GifFileType *t_gif = EGifOpen(&t_out, Collect, &t_error);
    ColorMapObject *t_map = GifMakeMapObject(4, nullptr);
    t_map->Colors[0] = GifColorType{255, 0, 0};
    t_map->Colors[1] = GifColorType{0, 255, 0};
    t_map->Colors[2] = GifColorType{0, 0, 255};
    t_map->Colors[3] = GifColorType{0, 0, 0};
    EGifPutScreenDesc(t_gif, p_screen_width, p_screen_height, 2, 0, t_map);
    EGifPutImageDesc(t_gif, 0, 0, p_width, p_height, p_interlace, nullptr);
    std::vector<int> t_order;
    // Start row and step of each interlace pass. For 11 rows the order becomes 0, 8, then 4, then
    // 2, 6, 10, then 1, 3, 5, 7, 9.
    const int t_start[4] = {0, 4, 2, 1}, t_step[4] = {8, 8, 4, 2};
    if (p_interlace)
        for (int t_pass = 0; t_pass < 4; t_pass++)
            for (int y = t_start[t_pass]; y < p_height; y += t_step[t_pass])
                t_order.push_back(y);
    else
        for (int y = 0; y < p_height; y++)
            t_order.push_back(y);
    std::vector<GifPixelType> t_line(static_cast<size_t>(p_width));
    for (int y : t_order)
    {
        // The colour is chosen by the row's place in the picture, not by its turn in the file, so
        // both orders describe the same image. A list shorter than the height repeats: {2} makes
        // every row blue.
        std::fill(t_line.begin(), t_line.end(), GifPixelType(p_row_colours[size_t(y) % p_row_colours.size()]));
        EGifPutLine(t_gif, t_line.data(), p_width);
    }
    EGifCloseFile(t_gif, &t_error);
    GifFreeMapObject(t_map);
    return t_out;
}

TEST(ImageGIFTest, InterlacedRowsLandInTheirPlaces)
{
    // Eleven rows give each pass at least one row and end part way through a group of eight. Row
    // 4, green, is the third written; a reader that ignored interlacing would put it in row 2,
    // where blue is expected.
    const std::vector<uint8_t> t_colours = {0, 1, 2, 3, 1, 0, 2, 2, 3, 1, 0};
    const uint32_t t_pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF000000u};
    for (bool t_interlace : {false, true})
    {
        ZVImageFrame *t_frames = nullptr;
        uint32_t t_count, t_width, t_height;
        ASSERT_TRUE(Decode(MakeOneImageGIF(3, 11, 3, 11, t_interlace, t_colours), t_frames, t_count, t_width,
                           t_height));
        ASSERT_EQ(t_count, 1u);
        for (uint32_t y = 0; y < 11; y++)
            EXPECT_EQ(t_frames[0].bitmap->Row(y)[2], t_pixels[t_colours[y]]) << "row " << y << t_interlace;
        ZVImageFramesFree(t_frames, t_count);
    }
}

TEST(ImageGIFTest, ImagesAreCheckedAgainstTheCapsBeforeAnyIsDecoded)
{
    if (!test_support::AllocationMeter::IsAvailable())
        GTEST_SKIP() << "the bytes asked of the allocator are counted through the sanitizer's hook";
    // One 65535 x 32767 image on a 1 x 1 screen, with the start of its coded data.
    const Bytes t_huge = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255, 0x2C, 0, 0,
                          0,   0,   0xFF, 0xFF, 0xFF, 0x7F, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
    // 600 images of 512 x 512 on a screen of that size: 150 M pixels of frames where the cap is 128 M.
    const Bytes t_one = MakeOneImageGIF(512, 512, 512, 512, false, {2});
    // The image is everything between the screen's colour table (6 + 7 + 12 bytes) and the trailer.
    Bytes t_many(t_one.begin(), t_one.begin() + 25);
    // The copied range leaves out the trailer, which would end the file after the first image. One
    // trailer is added after the last.
    for (int i = 0; i < 600; i++)
        t_many.insert(t_many.end(), t_one.begin() + 25, t_one.end() - 1);
    t_many.push_back(0x3B);
    // Within the caps the same images decode: 20 of them.
    Bytes t_twenty(t_one.begin(), t_one.begin() + 25);
    for (int i = 0; i < 20; i++)
        t_twenty.insert(t_twenty.end(), t_one.begin() + 25, t_one.end() - 1);
    t_twenty.push_back(0x3B);

    for (const Bytes *t_file : std::vector<const Bytes *>{&t_huge, &t_many})
    {
        // A new meter for each file, started once the test's own byte vectors exist, so their
        // memory is not part of the peak.
        test_support::AllocationMeter t_meter;
        ZVImageFrame *t_frames = nullptr;
        uint32_t t_count, t_width, t_height;
        EXPECT_FALSE(Decode(*t_file, t_frames, t_count, t_width, t_height)) << t_file->size();
        // 4 MiB is the room of four decoded 512 x 512 frames at 4 bytes a pixel. Decoding the
        // images before checking the total would pass it early, and the huge image would need
        // about 2 GiB even at one byte a pixel.
        EXPECT_LT(t_meter.Peak(), 4 << 20) << t_file->size();
    }
    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count, t_width, t_height;
    ASSERT_TRUE(Decode(t_twenty, t_frames, t_count, t_width, t_height));
    ASSERT_EQ(t_count, 20u);
    // The last pixel of the last frame is checked; colour index 2 is blue.
    EXPECT_EQ(t_frames[19].bitmap->Row(511)[511], 0xFF0000FFu);
    ZVImageFramesFree(t_frames, t_count);
}

// A loader whose header reads and whose frame stage always fails, counting its attempts.
class FailingFramesLoader : public ZVImageLoader
{
  public:
    // No data is needed, as neither of the overridden stages reads any.
    FailingFramesLoader() : ZVImageLoader(nullptr, 0) {}
    ZVImageFormat GetFormat() const override { return kZVImageFormatGIF; }
    uint32_t frame_attempts = 0;

  protected:
    bool LoadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                    uint32_t &r_frame_count, ZVImageMetadata &) override
    {
        // A valid 1 x 1 header with one frame lets the base class go on to the frame stage, the
        // one under test.
        r_width = r_height = 1;
        r_hot_x = r_hot_y = 0;
        r_frame_count = 1;
        return true;
    }
    bool LoadFrames(ZVImageFrame *&, uint32_t &) override
    {
        frame_attempts += 1;
        return false;
    }
};

TEST(ImageLoaderTest, AFailedFrameStageIsNotRunAgain)
{
    FailingFramesLoader t_loader;
    uint32_t t_count = 0;
    ZVImageFrame *t_frames = nullptr;
    // The first call runs the frame stage and the second must answer from the remembered failure:
    // the counter stays at 1.
    EXPECT_FALSE(t_loader.TakeFrames(t_frames, t_count));
    EXPECT_FALSE(t_loader.TakeFrames(t_frames, t_count));
    EXPECT_EQ(t_loader.frame_attempts, 1u);

    // A 1 x 1 GIF whose image after a graphic control block has width 0: giflib's slurp fails holding the
    // extension, and a second slurp of the same file dropped it (the leak sanitizer saw it).
    const Bytes t_gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x21, 0xF9, 4, 0, 0, 0, 0, 0,
                         0x2C, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
    ZVImageLoader *t_gif_loader = nullptr;
    ASSERT_TRUE(ZVImageCreateLoader(t_gif.data(), t_gif.size(), t_gif_loader));
    // Counting the frames fails as well, so it already depends on reading the images. TakeFrames
    // then asks for the same failed stage by another route.
    EXPECT_FALSE(t_gif_loader->GetFrameCount(t_count));
    EXPECT_FALSE(t_gif_loader->TakeFrames(t_frames, t_count));
    delete t_gif_loader;
}

TEST(ImageJPEGTest, WrittenPixelsDecodeCloseAndTruncatedDataDoesNotOverrun)
{
    // One flat colour at quality 100 keeps the coding loss to rounding, which the tolerance of 3
    // covers.
    std::vector<uint32_t> t_pixels(16 * 8, 0xFF4080C0);
    ZVImageBitmap *t_bitmap = Make(16, 8, t_pixels);
    ZVImageMetadata t_metadata;
    t_metadata.flags = kZVImageMetadataHasDensity;
    t_metadata.density = 150.0;
    Bytes t_jpeg;
    ASSERT_TRUE(ZVImageExportJPEG(t_bitmap, &t_metadata, 100, t_jpeg));
    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count, t_width, t_height;
    ZVImageMetadata t_read;
    ASSERT_TRUE(Decode(t_jpeg, t_frames, t_count, t_width, t_height, &t_read));
    EXPECT_EQ(t_width, 16u);
    EXPECT_EQ(t_height, 8u);
    EXPECT_DOUBLE_EQ(t_read.density, 150.0);
    uint32_t t_pixel = t_frames[0].bitmap->Row(3)[5];
    // JPEG carries no alpha, so decoded pixels have to come out opaque.
    EXPECT_EQ(t_pixel >> 24, 0xFFu);
    // Red 0x40 and blue 0xC0 are 128 apart, so swapped channels would miss the tolerance by far.
    EXPECT_NEAR(int((t_pixel >> 16) & 0xff), 0x40, 3);
    EXPECT_NEAR(int(t_pixel & 0xff), 0xC0, 3);
    ZVImageFramesFree(t_frames, t_count);
    // Cut in the middle of its data: the decoder ends the image early instead of reading on.
    Bytes t_short(t_jpeg.begin(), t_jpeg.end() - 8);
    // The cut removes the two-byte end marker and six bytes before it. Unlike a shortened PNG, the
    // file still decodes, at its full size.
    ASSERT_TRUE(Decode(t_short, t_frames, t_count, t_width, t_height));
    EXPECT_EQ(t_frames[0].bitmap->width, 16u);
    ZVImageFramesFree(t_frames, t_count);
    ZVImageBitmapDestroy(t_bitmap);
}
TEST(ImageJPEGTest, ExifOrientationSixTurnsTheImageAQuarterClockwise)
{
    // Left half red, right half blue, 16 × 8.
    std::vector<uint32_t> t_pixels(16 * 8);
    // i % 16 is the column, so the colours change between columns 7 and 8 in every row.
    for (uint32_t i = 0; i < t_pixels.size(); i++)
        t_pixels[i] = i % 16 < 8 ? 0xFFFF0000u : 0xFF0000FFu;
    ZVImageBitmap *t_bitmap = Make(16, 8, t_pixels);
    Bytes t_jpeg;
    ASSERT_TRUE(ZVImageExportJPEG(t_bitmap, nullptr, 100, t_jpeg));
    ZVImageBitmapDestroy(t_bitmap);
    // An APP1 EXIF block after the start marker: little-endian TIFF, one IFD entry, orientation 6.
    const Bytes t_exif = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                          0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    // Offset 2 is just past the two-byte start marker. The segment's length of 34 counts its own
    // two bytes but not the two of the marker, 36 in all.
    t_jpeg.insert(t_jpeg.begin() + 2, t_exif.begin(), t_exif.end());
    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count, t_width, t_height;
    ASSERT_TRUE(Decode(t_jpeg, t_frames, t_count, t_width, t_height));
    // The reported geometry is that of the turned picture, with the sides swapped, and has to
    // agree with the bitmap's.
    EXPECT_EQ(t_width, 8u);
    EXPECT_EQ(t_height, 16u);
    ZVImageBitmap *t_turned = t_frames[0].bitmap;
    ASSERT_EQ(t_turned->width, 8u);
    ASSERT_EQ(t_turned->height, 16u);
    // The left half is now the top half.
    EXPECT_GT((t_turned->Row(2)[4] >> 16) & 0xff, 200u);
    // A clockwise quarter turn moves source column x, row y to row x, column 7 - y. Row 13, column
    // 4 therefore comes from column 13, row 3, in the blue half; a turn the other way would put
    // blue on top.
    EXPECT_GT(t_turned->Row(13)[4] & 0xff, 200u);
    ZVImageFramesFree(t_frames, t_count);
}
// A CMYK JPEG through libjpeg, which marks it with an Adobe segment and stores the samples as given.
Bytes CMYKJPEG(uint8_t p_sample)
{
    jpeg_compress_struct t_info;
    jpeg_error_mgr t_error;
    // The error manager has to be in place before the compressor is created, since creation
    // already reports through it.
    t_info.err = jpeg_std_error(&t_error);
    jpeg_create_compress(&t_info);
    unsigned char *t_buffer = nullptr;
    unsigned long t_size = 0;
    // Starting from a null buffer and size 0, libjpeg allocates the output itself and enlarges it
    // as needed.
    jpeg_mem_dest(&t_info, &t_buffer, &t_size);
    t_info.image_width = 8;
    t_info.image_height = 8;
    t_info.input_components = 4;
    t_info.in_color_space = JCS_CMYK;
    // The defaults take the file's colour space from in_color_space, so that is set first. They
    // also reset the quantisation tables, so the quality comes after.
    jpeg_set_defaults(&t_info);
    jpeg_set_quality(&t_info, 100, TRUE);
    jpeg_start_compress(&t_info, TRUE);
    std::vector<JSAMPLE> t_row(8 * 4, p_sample);
    // jpeg_write_scanlines advances next_scanline, which ends the loop after the same row has been
    // written 8 times.
    while (t_info.next_scanline < 8)
    {
        JSAMPROW t_rows[1] = {t_row.data()};
        jpeg_write_scanlines(&t_info, t_rows, 1);
    }
    jpeg_finish_compress(&t_info);
    jpeg_destroy_compress(&t_info);
    // Buffer and size are final once compression has finished. The bytes are copied out before the
    // buffer, which libjpeg got from malloc, is freed.
    Bytes t_out(t_buffer, t_buffer + t_size);
    std::free(t_buffer);
    return t_out;
}

TEST(ImageJPEGTest, AdobeCMYKSamplesAreInvertedBeforeTheyBecomeRGB)
{
    // Adobe files store CMYK inverted: samples of 255 mean no ink, so the pixel is white, not black.
    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count, t_width, t_height;
    ASSERT_TRUE(Decode(CMYKJPEG(255), t_frames, t_count, t_width, t_height));
    EXPECT_EQ(t_frames[0].bitmap->Row(4)[4], 0xFFFFFFFFu);
    ZVImageFramesFree(t_frames, t_count);
    ASSERT_TRUE(Decode(CMYKJPEG(0), t_frames, t_count, t_width, t_height));
    // The opposite end: samples of 0 mean full ink in the inverted form and give opaque black.
    // Without the inversion the two results would change places.
    EXPECT_EQ(t_frames[0].bitmap->Row(4)[4], 0xFF000000u);
    ZVImageFramesFree(t_frames, t_count);
}
TEST(ImageJPEGTest, AProgressiveFileOfMoreThanFiveHundredScansFails)
{
    const struct
    {
        uint32_t scans;
        // 500 and 501 pin the limit from both sides; 10 and 1000 stand well clear of it.
        bool decodes;
    } t_cases[] = {{10, true}, {500, true}, {501, false}, {1000, false}};
    for (const auto &c : t_cases)
    {
        ZVImageFrame *t_frames = nullptr;
        uint32_t t_count = 0, t_width, t_height;
        uint32_t t_own_scans = 0;
        Bytes t_file = ProgressiveJPEGWithScans(c.scans, &t_own_scans);
        // libjpeg's usual progression has ten scans for colour.
        EXPECT_EQ(t_own_scans, 10u);
        bool t_decoded = Decode(t_file, t_frames, t_count, t_width, t_height);
        EXPECT_EQ(t_decoded, c.decodes) << c.scans << " scans";
        // A refused file leaves no frames to inspect or free.
        if (t_decoded)
        {
            ASSERT_EQ(t_count, 1u);
            EXPECT_EQ(t_frames[0].bitmap->width, 16u);
            ZVImageFramesFree(t_frames, t_count);
        }
    }
}
} // namespace

// Bitmap operations on rectangles and pixels: everything outside the bitmap is refused or clipped, never
// written (the sanitizer build catches a stray write); the signatures of encoded image data.
#include <gtest/gtest.h>

#include <vector>

#include "engine/media/image_bitmap_operations.h"

namespace
{

// Makes a bitmap with every pixel set to one value, so that a later change shows up by counting.
// The caller destroys it.
ZVImageBitmap *Filled(uint32_t p_width, uint32_t p_height, uint32_t p_pixel)
{
    ZVImageBitmap *t_bitmap = nullptr;
    EXPECT_TRUE(ZVImageBitmapCreate(p_width, p_height, t_bitmap));
    ZVImageBitmapFill(t_bitmap, p_pixel);
    return t_bitmap;
}

// Counts the pixels equal to the whole 32-bit value, alpha included. The tests use the total to
// show that nothing beyond the expected pixels has changed.
uint32_t CountPixels(const ZVImageBitmap *p_bitmap, uint32_t p_pixel)
{
    uint32_t t_count = 0;
    for (uint32_t y = 0; y < p_bitmap->height; y++)
        for (uint32_t x = 0; x < p_bitmap->width; x++)
            t_count += p_bitmap->Row(y)[x] == p_pixel;
    return t_count;
}

} // namespace

// The fill colour is not 0, so the zeros counted afterwards are exactly the cleared pixels. From
// (-2, -2) a 4 x 4 rectangle covers only columns and rows 0 and 1, so 4 pixels are cleared; a
// negative width clears none, and a rectangle around the whole bitmap clears all 64.
TEST(ImageBitmapOperationsTest, ClearRectClipsToTheBitmap)
{
    struct Case
    {
        int32_t x, y, w, h;
        uint32_t cleared;
    } kCases[] = {{2, 2, 3, 3, 9}, {-2, -2, 4, 4, 4}, {6, 6, 10, 10, 4}, {20, 0, 5, 5, 0}, {0, 0, -5, 3, 0},
                  {-100, -100, 1000, 1000, 64}};
    for (const Case &c : kCases)
    {
        ZVImageBitmap *t_bitmap = Filled(8, 8, 0xFF112233);
        ZVImageBitmapClearRect(t_bitmap, c.x, c.y, c.w, c.h);
        EXPECT_EQ(CountPixels(t_bitmap, 0), c.cleared) << c.x << "," << c.y << "," << c.w << "," << c.h;
        ZVImageBitmapDestroy(t_bitmap);
    }
}

// Uses a bitmap that is not square, so that mixing up width and height would show. (3, 2) is the
// last valid pixel; (4, 0) and (0, 3) are the first ones beyond each side.
TEST(ImageBitmapOperationsTest, PixelsOutsideAreNeitherReadNorWritten)
{
    ZVImageBitmap *t_bitmap = Filled(4, 3, 0xFF000000);
    EXPECT_TRUE(ZVImageBitmapSetPixel(t_bitmap, 3, 2, 0xFFFFFFFF));
    EXPECT_EQ(ZVImageBitmapGetPixel(t_bitmap, 3, 2), 0xFFFFFFFFu);
    for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{{4, 0}, {0, 3}, {-1, 0}, {0, -1}, {1000000, 5}})
    {
        EXPECT_FALSE(ZVImageBitmapSetPixel(t_bitmap, x, y, 0xFFFFFFFF));
        // Reading outside gives 0, which differs from the opaque black of the fill, so a value
        // taken from inside the bitmap would not pass.
        EXPECT_EQ(ZVImageBitmapGetPixel(t_bitmap, x, y), 0u);
    }
    // Only the one valid write may be found. A column of 4 that was let through could land in a
    // neighbouring row, and the count would reveal it.
    EXPECT_EQ(CountPixels(t_bitmap, 0xFFFFFFFF), 1u);
    ZVImageBitmapDestroy(t_bitmap);
}

TEST(ImageBitmapOperationsTest, CopyRectToBufferRefusesARectangleOutsideTheBitmap)
{
    ZVImageBitmap *t_bitmap = Filled(4, 4, 0xFF0000FF);
    t_bitmap->Row(1)[2] = 0xFFFF0000;
    std::vector<uint32_t> t_buffer(16, 7);
    // The stride is in bytes: 8 for two pixels. The marked pixel at column 2, row 1 is the corner
    // of the rectangle and so becomes word 0. The four pixels fill words 0 to 3, and word 4 must
    // keep its 7.
    EXPECT_TRUE(ZVImageBitmapCopyRectToBuffer(t_bitmap, 2, 1, 2, 2, t_buffer.data(), 8));
    EXPECT_EQ(t_buffer[0], 0xFFFF0000u);
    EXPECT_EQ(t_buffer[3], 0xFF0000FFu);
    EXPECT_EQ(t_buffer[4], 7u);
    std::vector<uint32_t> t_untouched(16, 7);
    // The rectangles stick out on the right (3 + 2 > 4), on the left and at the bottom (3 + 2 >
    // 4). Unlike ClearRect, this copy does not clip but refuses, and the shared buffer proves that
    // no part was written before the refusal.
    EXPECT_FALSE(ZVImageBitmapCopyRectToBuffer(t_bitmap, 3, 0, 2, 2, t_untouched.data(), 16));
    EXPECT_FALSE(ZVImageBitmapCopyRectToBuffer(t_bitmap, -1, 0, 2, 2, t_untouched.data(), 16));
    EXPECT_FALSE(ZVImageBitmapCopyRectToBuffer(t_bitmap, 0, 3, 1, 2, t_untouched.data(), 16));
    // A stride narrower than a row.
    EXPECT_FALSE(ZVImageBitmapCopyRectToBuffer(t_bitmap, 0, 0, 4, 1, t_untouched.data(), 8));
    EXPECT_EQ(std::count(t_untouched.begin(), t_untouched.end(), 7u), 16);
    ZVImageBitmapDestroy(t_bitmap);
}

// Caller memory copied in lands in the rectangle and the flags follow it; a rectangle outside or a short
// stride is refused with nothing written.
TEST(ImageBitmapOperationsTest, CopyRectFromBufferStoresTheRowsAndRescans)
{
    ZVImageBitmap *t_bitmap = Filled(4, 4, 0xFF0000FF);
    // Rows of three words of which two are copied.
    const uint32_t kRows[6] = {0x80FF0000, 0x00000000, 0xDEADBEEF, 0xFF00FF00, 0xFF00FF00, 0xDEADBEEF};
    // The stride of 12 bytes skips the third word of each row, and 0xDEADBEEF is put there so that
    // a copy ignoring the stride would leave it in the bitmap. The first row brings a
    // half-transparent and a clear pixel, which the rescan must turn into has_alpha and has_mask.
    ASSERT_TRUE(ZVImageBitmapCopyRectFromBuffer(t_bitmap, 1, 2, 2, 2, kRows, 12));
    EXPECT_EQ(t_bitmap->Row(2)[1], 0x80FF0000u);
    EXPECT_EQ(t_bitmap->Row(3)[2], 0xFF00FF00u);
    EXPECT_EQ(t_bitmap->Row(2)[3], 0xFF0000FFu);
    EXPECT_EQ(CountPixels(t_bitmap, 0xDEADBEEF), 0u);
    EXPECT_TRUE(t_bitmap->has_mask && t_bitmap->has_alpha) << "rescanned";
    const uint32_t kOpaque[4] = {0xFF000001, 0xFF000001, 0xFF000001, 0xFF000001};
    ASSERT_TRUE(ZVImageBitmapCopyRectFromBuffer(t_bitmap, 1, 2, 2, 2, kOpaque, 8));
    EXPECT_FALSE(t_bitmap->has_mask) << "the transparent pixels were overwritten";
    EXPECT_FALSE(ZVImageBitmapCopyRectFromBuffer(t_bitmap, 3, 3, 2, 1, kRows, 12));
    EXPECT_FALSE(ZVImageBitmapCopyRectFromBuffer(t_bitmap, -1, 0, 1, 1, kRows, 12));
    EXPECT_FALSE(ZVImageBitmapCopyRectFromBuffer(t_bitmap, 0, 0, 4, 1, kRows, 12));
    // Of the 16 pixels, 4 were replaced by the two successful copies, so 12 still have the fill
    // colour. The refused calls, too far right, too far left and with a stride of 12 where 16 is
    // needed, added nothing.
    EXPECT_EQ(CountPixels(t_bitmap, 0xFF0000FF), 12u);
    ZVImageBitmapDestroy(t_bitmap);
}

// Only the visible part is copied, premultiplied, and the buffer stands for the whole rectangle: what the
// clipping cut from the left and top stays unwritten in it.
TEST(ImageBitmapOperationsTest, CopyRectPremultipliedClipsAndKeepsTheBufferOffset)
{
    // The three kinds of alpha: opaque pixels pass unchanged and a clear one becomes 0 whatever
    // its colour. At alpha 0x80 the channels are scaled by 128/255: 200, 100 and 50 become 100, 50
    // and 25, so 0x80C86432 turns into 0x80643219.
    ZVImageBitmap *t_bitmap = Filled(2, 2, 0xFF102030);
    t_bitmap->Row(0)[0] = 0x80C86432;
    t_bitmap->Row(1)[1] = 0x00FFFFFF;
    std::vector<uint32_t> t_buffer(9, 7);
    // (-1, -1, 3, 3): the bitmap's four pixels fill the lower right 2 x 2 of the buffer.
    ASSERT_TRUE(ZVImageBitmapCopyRectPremultiplied(t_bitmap, -1, -1, 3, 3, t_buffer.data(), 12));
    // With the rectangle starting at (-1, -1), bitmap pixel (0, 0) belongs at column 1, row 1 of
    // the 3 x 3 buffer, which is word 4. The others follow at 5, 7 and 8, and the 7s mark what was
    // left alone.
    const uint32_t kExpected[9] = {7, 7, 7, 7, 0x80643219, 0xFF102030, 7, 0xFF102030, 0};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(t_buffer[i], kExpected[i]) << "word " << i;
    EXPECT_EQ(t_bitmap->Row(0)[0], 0x80C86432u) << "the bitmap keeps its straight pixels";
    std::vector<uint32_t> t_untouched(4, 7);
    // A rectangle wholly outside succeeds without writing, because clipping to nothing is not an
    // error here. A stride of 4 bytes for a row of 8 is one, and returns false.
    EXPECT_TRUE(ZVImageBitmapCopyRectPremultiplied(t_bitmap, 5, 5, 2, 2, t_untouched.data(), 8)) << "nothing to copy";
    EXPECT_FALSE(ZVImageBitmapCopyRectPremultiplied(t_bitmap, 0, 0, 2, 2, t_untouched.data(), 4)) << "short stride";
    EXPECT_EQ(std::count(t_untouched.begin(), t_untouched.end(), 7u), 4);
    ZVImageBitmapDestroy(t_bitmap);
}

// Here clipping the source moves the destination by the same amount, so each pixel keeps its place
// relative to the rectangle. CopyRegion, tested next, treats a negative corner differently.
TEST(ImageBitmapOperationsTest, CopyAreaClipsBothSides)
{
    ZVImageBitmap *t_source = Filled(4, 4, 0xFFFFFFFF);
    ZVImageBitmap *t_destination = Filled(4, 4, 0xFF000000);
    // From (-2, -2) of size 4: the source's 2x2 corner lands at (3, 3) of the destination, cut to one pixel.
    ZVImageBitmapCopyArea(t_source, -2, -2, 4, 4, t_destination, 1, 1);
    EXPECT_EQ(CountPixels(t_destination, 0xFFFFFFFF), 1u);
    EXPECT_EQ(t_destination->Row(3)[3], 0xFFFFFFFFu);
    // The 100 x 100 area shrinks to the 4 x 4 source. Placed at (-1, 2) it covers columns 0 to 2
    // and rows 2 and 3, so 6 pixels are new; the one at (3, 3) from the first copy lies outside
    // and is counted on top.
    ZVImageBitmapCopyArea(t_source, 0, 0, 100, 100, t_destination, -1, 2);
    EXPECT_EQ(CountPixels(t_destination, 0xFFFFFFFF), 1u + 6u);
    ZVImageBitmapDestroy(t_source);
    ZVImageBitmapDestroy(t_destination);
}

TEST(ImageBitmapOperationsTest, CopyRegionRaisesANegativeCornerWithoutMovingTheOtherSide)
{
    // A 4 x 1 source numbered by column, onto a clear 6 x 2 destination.
    ZVImageBitmap *t_source = Filled(4, 1, 0);
    for (uint32_t x = 0; x < 4; x++)
        t_source->Row(0)[x] = 0xFF000000u | x;
    // Writing through Row does not update the transparency flags, and the bitmap was filled with
    // clear pixels. The flags are brought up to date here, and the whole-rectangle copy at the end
    // is expected to have no mask.
    ZVImageBitmapCheckTransparency(t_source);
    ZVImageBitmap *t_destination = Filled(6, 2, 0);
    // From (-5, 0): column 0 onwards lands at (1, 1), as far as both bitmaps hold (four columns).
    ZVImageBitmapCopyRegion(t_source, -5, 0, 10, 5, t_destination, 1, 1);
    // Four of the twelve pixels are now set. Column 0 of the source landing at column 1 shows that
    // raising -5 to 0 left the destination corner alone; moving it by 5 as well would have pushed
    // it to column 6, outside the bitmap.
    EXPECT_EQ(CountPixels(t_destination, 0), 8u);
    for (uint32_t x = 0; x < 4; x++)
        EXPECT_EQ(t_destination->Row(1)[1 + x], 0xFF000000u | x) << "column " << x;
    EXPECT_TRUE(t_destination->has_mask) << "rescanned: the rest is still clear";
    // A negative destination is raised too, the source corner staying where it was.
    ZVImageBitmapFill(t_destination, 0);
    // Raising -3 to 0 keeps source columns 2 and 3, which land at columns 0 and 1. If the source
    // corner moved along, it would become 5 and there would be nothing left to copy.
    ZVImageBitmapCopyRegion(t_source, 2, 0, 2, 1, t_destination, -3, 0);
    EXPECT_EQ(t_destination->Row(0)[0], 0xFF000002u);
    EXPECT_EQ(t_destination->Row(0)[1], 0xFF000003u);
    EXPECT_EQ(CountPixels(t_destination, 0), 10u);

    // A rectangle copy: the part inside, the rest transparent; the whole rectangle is a plain copy.
    ZVImageBitmap *t_copy = nullptr;
    // The rectangle is 3 x 2 and keeps that size, although only columns 2 and 3 of row 0 exist in
    // the source. The remaining 4 of its 6 pixels are clear, which also gives the copy a mask.
    ASSERT_TRUE(ZVImageBitmapCopyRect(t_source, ZVRectangle{2, 0, 3, 2}, t_copy));
    EXPECT_EQ(t_copy->width, 3u);
    EXPECT_EQ(t_copy->Row(0)[0], 0xFF000002u);
    EXPECT_EQ(t_copy->Row(0)[1], 0xFF000003u);
    EXPECT_EQ(CountPixels(t_copy, 0), 4u);
    EXPECT_TRUE(t_copy->has_mask);
    // Each call makes a new bitmap that the test owns, so the first is destroyed before t_copy is
    // used for the next.
    ZVImageBitmapDestroy(t_copy);
    ASSERT_TRUE(ZVImageBitmapCopyRect(t_source, ZVRectangle{0, 0, 4, 1}, t_copy));
    EXPECT_EQ(t_copy->Row(0)[3], 0xFF000003u);
    EXPECT_FALSE(t_copy->has_mask);
    ZVImageBitmapDestroy(t_copy);
    ZVImageBitmapDestroy(t_source);
    ZVImageBitmapDestroy(t_destination);
}

// Asks all four detectors about each sample, so that a signature must be accepted by its own
// detector and refused by the others. The near misses fix the limits: one byte too few, a version
// digit that does not exist, or a different marker.
TEST(ImageBitmapOperationsTest, EncodedDataIsToldByItsFirstBytesAndLength)
{
    struct Case
    {
        const char *what;
        std::vector<uint8_t> bytes;
        bool jpeg, png, gif, bmp;
    };
    // Nine bytes are the shortest JPEG data accepted; the same start cut to eight is refused. The
    // fourth byte decides as well: 0xE0 and 0xDB are taken, 0xE1 is not.
    const std::vector<uint8_t> kJFIF = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I'};
    const std::vector<uint8_t> kPNG = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const Case kCases[] = {
        {"JFIF, nine bytes", kJFIF, true, false, false, false},
        {"a quantisation table first", {0xFF, 0xD8, 0xFF, 0xDB, 0, 0, 0, 0, 0}, true, false, false, false},
        {"JFIF in exactly eight bytes is too short", std::vector<uint8_t>(kJFIF.begin(), kJFIF.end() - 1), false,
         false, false, false},
        {"another marker after FF D8 FF", {0xFF, 0xD8, 0xFF, 0xE1, 0, 0, 0, 0, 0}, false, false, false, false},
        {"the PNG signature", kPNG, false, true, false, false},
        {"the PNG signature but one byte", std::vector<uint8_t>(kPNG.begin(), kPNG.end() - 1), false, false,
         false, false},
        {"GIF87a", {'G', 'I', 'F', '8', '7', 'a'}, false, false, true, false},
        {"GIF89a", {'G', 'I', 'F', '8', '9', 'a'}, false, false, true, false},
        {"GIF88a", {'G', 'I', 'F', '8', '8', 'a'}, false, false, false, false},
        {"BM alone", {'B', 'M'}, false, false, false, true},
        {"B alone", {'B'}, false, false, false, false},
    };
    for (const Case &t_case : kCases)
    {
        const uint8_t *t_bytes = t_case.bytes.data();
        // The true length goes along with the pointer, and some samples are only one or two bytes
        // long, so a detector has to look at the length before it reads a longer signature.
        size_t t_length = t_case.bytes.size();
        EXPECT_EQ(ZVImageDataIsJPEG(t_bytes, t_length), t_case.jpeg) << t_case.what;
        EXPECT_EQ(ZVImageDataIsPNG(t_bytes, t_length), t_case.png) << t_case.what;
        EXPECT_EQ(ZVImageDataIsGIF(t_bytes, t_length), t_case.gif) << t_case.what;
        EXPECT_EQ(ZVImageDataIsBMP(t_bytes, t_length), t_case.bmp) << t_case.what;
    }
}

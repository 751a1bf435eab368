/*
 * Drives an image through its two outputs for a window system: a packed DIB as bytes, and a window
 * shape that is a region for hard masks or an alpha plane for soft ones. Pixels go in through one
 * helper as straight 0xAARRGGBB values, and the results are compared byte by byte or, for regions,
 * as text naming each band and its spans. The last test builds regions straight from raw rows
 * through the screen, without an image. Shapes and regions handed back are deleted by the test
 * that asked for them.
 */
#include "engine/media/image_window_shape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/media/image.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/screen_region.h"
#include "foundation/data.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// An image holding the pixels, stored without dithering so that soft alpha stays soft.
void Fill(ZVImage &x_image, uint32_t p_width, uint32_t p_height, const std::vector<uint32_t> &p_pixels)
{
    ZVImageBitmap *t_bitmap = nullptr;
    // A failed ASSERT leaves this helper only, not the test that called it. The pixel list must
    // hold width x height values, row by row from the top.
    ASSERT_TRUE(ZVImageBitmapCreate(p_width, p_height, t_bitmap));
    for (uint32_t i = 0; i < p_width * p_height; i++)
        t_bitmap->Row(i / p_width)[i % p_width] = p_pixels[i];
    // Has to follow the pixel loop, because it examines the finished pixels; run earlier it would
    // judge a bitmap that is not filled yet.
    ZVImageBitmapCheckTransparency(t_bitmap);
    x_image.SetFlag(kZVImageFlagDontDither, true);
    ASSERT_TRUE(x_image.SetFromBitmap(t_bitmap, true));
    ZVImageBitmapDestroy(t_bitmap);
}

Bytes DIBOf(ZVImage &x_image, bool p_keep_alpha)
{
    ZVAutoRelease<ZVDataRef> t_data;
    EXPECT_TRUE(x_image.CopyAsDIB(t_data.Out(), p_keep_alpha));
    // A failed export gives an empty vector, so callers check the size before they index into the
    // bytes.
    if (t_data.Get() == nullptr)
        return {};
    const uint8_t *t_bytes = ZVDataGetBytePtr(t_data.Get());
    return Bytes(t_bytes, t_bytes + ZVDataGetLength(t_data.Get()));
}

uint32_t U32At(const Bytes &p_bytes, size_t p_offset)
{
    // Puts the value together from single bytes, lowest first, so neither the host's byte order
    // nor alignment matters: 30 20 10 FF reads as 0xFF102030. The caller makes sure that four
    // bytes are there.
    return uint32_t(p_bytes[p_offset]) | uint32_t(p_bytes[p_offset + 1]) << 8 |
           uint32_t(p_bytes[p_offset + 2]) << 16 | uint32_t(p_bytes[p_offset + 3]) << 24;
}

uint16_t U16At(const Bytes &p_bytes, size_t p_offset)
{
    return uint16_t(p_bytes[p_offset] | p_bytes[p_offset + 1] << 8);
}

bool AllZero(const Bytes &p_bytes, size_t p_from, size_t p_to)
{
    // The range is half open: p_to itself is not looked at, and an empty range counts as zero.
    for (size_t i = p_from; i < p_to; i++)
        if (p_bytes[i] != 0)
            return false;
    return true;
}

// The bands of a region as text: "top-bottom:left-right,left-right;..." so a wrong span reads plainly.
std::string Describe(const ZVScreenRegion &p_region)
{
    std::string t_text;
    for (const ZVScreenRegion::Band &t_band : p_region.GetBands())
    {
        // Bottoms and rights are exclusive: "0-2:2-4;" stands for rows 0 and 1, columns 2 and 3.
        t_text += std::to_string(t_band.top) + "-" + std::to_string(t_band.bottom) + ":";
        const ZVScreenRegion::Span *t_spans = p_region.GetSpans(t_band);
        for (uint32_t i = 0; i < t_band.span_count; i++)
            t_text += (i > 0 ? "," : "") + std::to_string(t_spans[i].left) + "-" + std::to_string(t_spans[i].right);
        t_text += ";";
    }
    return t_text;
}

TEST(ImagePackedDIBTest, BothHeadersAreLaidOutFieldByFieldAboveTopDownRows)
{
    ZVImage t_image;
    Fill(t_image, 3, 2, {0xFF102030, 0x80FF0000, 0x00123456, 0xFF010101, 0xFE000000, 0xFFFFFFFF});
    struct Case
    {
        bool keep_alpha;
        uint32_t header;
    };
    for (Case t_case : {Case{true, 108}, Case{false, 40}})
    {
        SCOPED_TRACE(t_case.header);
        Bytes t_dib = DIBOf(t_image, t_case.keep_alpha);
        // Four-byte pixels need no row padding, so the sizes are 108 + 24 = 132 and 40 + 24 = 64.
        // This is an ASSERT because the reads below index up to the end.
        ASSERT_EQ(t_dib.size(), t_case.header + 3 * 2 * 4);
        EXPECT_EQ(U32At(t_dib, 0), t_case.header);
        EXPECT_EQ(U32At(t_dib, 4), 3u);
        EXPECT_EQ(int32_t(U32At(t_dib, 8)), -2); // rows top-down
        EXPECT_EQ(U16At(t_dib, 12), 1);
        EXPECT_EQ(U16At(t_dib, 14), 32);
        EXPECT_TRUE(AllZero(t_dib, 16, 40)); // no compression, image size, densities, colour counts
        if (t_case.keep_alpha)
        {
            // The four channel masks, red, green, blue and alpha, are present in the longer header
            // only; in the 40-byte form pixels start at this offset.
            EXPECT_EQ(U32At(t_dib, 40), 0x00FF0000u);
            EXPECT_EQ(U32At(t_dib, 44), 0x0000FF00u);
            EXPECT_EQ(U32At(t_dib, 48), 0x000000FFu);
            EXPECT_EQ(U32At(t_dib, 52), 0xFF000000u);
            EXPECT_EQ(Bytes(t_dib.begin() + 56, t_dib.begin() + 60), (Bytes{' ', 'n', 'i', 'W'}));
            EXPECT_TRUE(AllZero(t_dib, 60, 108)); // endpoints and gamma
        }
        // The first row starts right after the header: its first pixel, then the second row's first.
        EXPECT_EQ(U32At(t_dib, t_case.header) & 0xFFFFFF, 0x102030u);
        // Three pixels of four bytes make a row, hence 12. The top byte is masked off because the
        // two forms differ there; the keyed form also turns the opaque 0x010101 into 0x020202.
        EXPECT_EQ(U32At(t_dib, t_case.header + 12) & 0xFFFFFF, t_case.keep_alpha ? 0x010101u : 0x020202u);
    }
    // Straight alpha is kept as it is in the 108-byte form.
    Bytes t_alpha = DIBOf(t_image, true);
    EXPECT_EQ(U32At(t_alpha, 108 + 4), 0x80FF0000u);
    EXPECT_EQ(U32At(t_alpha, 108 + 8), 0x00123456u);
}

TEST(ImagePackedDIBTest, TheKeyedFormCompositesOverWhiteAndKeepsTheKeyColourUnique)
{
    struct Case
    {
        const char *what;
        uint32_t pixel;
        uint32_t sent;
    };
    // 0x010101 is the key. Half red over white leaves 255 - 128 = 127 (0x7F) in green and blue.
    // Black at alpha 0xFE comes to 255 - 254 = 1 in each channel, which is the key itself, so the
    // move off the key must come after the compositing.
    const Case kCases[] = {
        {"fully transparent becomes the key", 0x00123456, 0x00010101},
        {"opaque (1,1,1) moves off the key", 0xFF010101, 0x00020202},
        {"half red over white", 0x80FF0000, 0x00FF7F7F},
        {"nearly opaque black composited onto the key moves off it", 0xFE000000, 0x00020202},
        {"opaque colour kept, alpha byte cleared", 0xFF102030, 0x00102030},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        ZVImage t_image;
        Fill(t_image, 1, 1, {t_case.pixel});
        Bytes t_dib = DIBOf(t_image, false);
        ASSERT_EQ(t_dib.size(), 44u);
        EXPECT_EQ(U32At(t_dib, 40), t_case.sent);
    }
}

TEST(ImagePackedDIBTest, ThisHostSendsAlphaAndAnImageWithoutContentGivesNothing)
{
    ZVImage t_image;
    Fill(t_image, 1, 1, {0x40000000});
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(t_image.CopyAsDIB(t_data.Out()));
    // The default form on this host is the 108-byte one; the header's size fits in its lowest
    // byte.
    EXPECT_EQ(ZVDataGetBytePtr(t_data.Get())[0], 108);

    ZVImage t_empty;
    ZVAutoRelease<ZVDataRef> t_none;
    EXPECT_FALSE(t_empty.CopyAsDIB(t_none.Out()));
    EXPECT_EQ(t_none.Get(), nullptr);
}

TEST(ImageWindowShapeTest, AnOpaqueImageOrNoContentGivesNoShape)
{
    ZVImage t_opaque;
    Fill(t_opaque, 2, 2, {0xFF000000, 0xFFFFFFFF, 0xFF00FF00, 0xFF0000FF});
    EXPECT_EQ(t_opaque.CreateWindowShape(1.0f), nullptr);
    ZVImage t_empty;
    EXPECT_EQ(t_empty.CreateWindowShape(1.0f), nullptr);
}

TEST(ImageWindowShapeTest, AHardMaskGivesARegionOfTheSpansOfPixelsThatShow)
{
    // Both values share one colour and differ in alpha alone, so only alpha can decide whether a
    // pixel shows.
    const uint32_t o = 0xFF336699, _ = 0x00336699;
    ZVImage t_image;
    Fill(t_image, 5, 5,
         {_, _, o, o, _, //
          _, _, o, o, _, //
          o, _, o, _, o, //
          _, _, _, _, _, //
          o, o, o, o, o});
    ZVWindowShape *t_shape = t_image.CreateWindowShape(1.0f);
    ASSERT_NE(t_shape, nullptr);
    EXPECT_TRUE(t_shape->IsRegion());
    EXPECT_EQ(t_shape->width, 5u);
    EXPECT_EQ(t_shape->height, 5u);
    EXPECT_EQ(t_shape->alpha, nullptr);
    ASSERT_NE(t_shape->region, nullptr);
    // Equal neighbouring rows share one band; the empty row has none.
    EXPECT_EQ(Describe(*t_shape->region), "0-2:2-4;2-3:0-1,2-3,4-5;4-5:0-5;");
    // One span in the first band, three in the second and one in the last: 1 + 3 + 1 = 5
    // rectangles.
    EXPECT_EQ(t_shape->region->CountRects(), 5u);
    struct Probe
    {
        int32_t x, y;
        bool inside;
    };
    // The probes sit on the edges: column 4 is just past the span 2-4, and column 5 and row 5 are
    // just past the image.
    for (Probe t_probe : {Probe{2, 0, true}, Probe{3, 1, true}, Probe{4, 1, false}, Probe{1, 2, false},
                          Probe{4, 2, true}, Probe{2, 3, false}, Probe{0, 4, true}, Probe{5, 4, false},
                          Probe{0, 5, false}, Probe{-1, 0, false}})
        EXPECT_EQ(t_shape->region->Contains(t_probe.x, t_probe.y), t_probe.inside)
            << "(" << t_probe.x << ", " << t_probe.y << ")";
    delete t_shape;
}

TEST(ImageWindowShapeTest, SoftEdgesGiveAnAlphaPlaneWithRowsRoundedToFourBytes)
{
    ZVImage t_image;
    Fill(t_image, 5, 2,
         {0xFF000000, 0x80000000, 0x00000000, 0x01FFFFFF, 0xFFFFFFFF, //
          0x00000000, 0xFF123456, 0x7F000000, 0xFE000000, 0x00000000});
    ZVWindowShape *t_shape = t_image.CreateWindowShape(1.0f);
    ASSERT_NE(t_shape, nullptr);
    EXPECT_FALSE(t_shape->IsRegion());
    EXPECT_EQ(t_shape->region, nullptr);
    EXPECT_EQ(t_shape->stride, 8u);
    ASSERT_NE(t_shape->alpha, nullptr);
    // Two rows of 8 bytes: five alphas, then three padding bytes that must be zero. Alpha is
    // copied unchanged, even the faint 0x01.
    EXPECT_EQ(Bytes(t_shape->alpha, t_shape->alpha + 16),
              (Bytes{0xFF, 0x80, 0x00, 0x01, 0xFF, 0, 0, 0, 0x00, 0xFF, 0x7F, 0xFE, 0x00, 0, 0, 0}));
    delete t_shape;
}

TEST(ScreenRegionTest, RowsAreReadThroughTheirStrideAndAFullyClearBitmapGivesAnEmptyRegion)
{
    // Rows of 3 pixels in strides of 4; the fourth word of each row is opaque padding that must be skipped.
    const uint32_t kRows[] = {0xFF000000, 0x00000000, 0x01000000, 0xFF000000, //
                              0x00000000, 0x00000000, 0x00000000, 0xFF000000, //
                              0x80000000, 0x80000000, 0x80000000, 0xFF000000};
    ZVScreenRegion *t_region = nullptr;
    // The stride is in bytes: 4 words are 16. An alpha of 1 already counts as showing, so row 0
    // has a second span. Reading the padding would stretch that span to 2-4 and give the clear row
    // 1 a band.
    ASSERT_TRUE(ZVScreen::CreateRegionFromBitmap(3, 3, 16, kRows, t_region));
    EXPECT_EQ(Describe(*t_region), "0-1:0-1,2-3;2-3:0-3;");
    delete t_region;

    const uint32_t kClear[] = {0x00FFFFFF, 0x00FFFFFF};
    ZVScreenRegion *t_empty = nullptr;
    // A bitmap with nothing to show still succeeds and yields a region object, one that is empty
    // rather than null.
    ASSERT_TRUE(ZVScreen::CreateRegionFromBitmap(2, 1, 8, kClear, t_empty));
    EXPECT_TRUE(t_empty->IsEmpty());
    EXPECT_FALSE(t_empty->Contains(0, 0));
    delete t_empty;
}
} // namespace

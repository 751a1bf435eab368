// A bitmap's own palette: its distinct colours when they fit, else the weighted median cut's boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/media/image_palette.h"

namespace
{

struct PixelRun
{
    uint32_t pixel;
    uint32_t repeat;
};

// One row of the runs' pixels, in order.
ZVImageBitmap *RowOf(const std::vector<PixelRun> &p_runs)
{
    std::vector<uint32_t> t_pixels;
    for (const PixelRun &t_run : p_runs)
        t_pixels.insert(t_pixels.end(), t_run.repeat, t_run.pixel);
    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(uint32_t(t_pixels.size()), 1, t_bitmap))
        return nullptr;
    for (size_t x = 0; x < t_pixels.size(); x++)
        t_bitmap->Row(0)[x] = t_pixels[x];
    ZVImageBitmapCheckTransparency(t_bitmap);
    return t_bitmap;
}

std::string Colours(const std::vector<ZVColor> &p_palette)
{
    std::string t_text;
    for (const ZVColor &c : p_palette)
    {
        if (!t_text.empty())
            t_text += " ";
        // Every channel is an 8-bit value widened by 257: the low byte repeats the high one.
        if (c.red % 257 != 0 || c.green % 257 != 0 || c.blue % 257 != 0)
            return "not widened 8-bit values";
        t_text += std::to_string(c.red / 257) + "," + std::to_string(c.green / 257) + "," +
                  std::to_string(c.blue / 257);
    }
    return t_text;
}

TEST(ImagePaletteTest, ABitmapsPaletteIsItsColoursOrTheMeansOfTheWeightedMedianCut)
{
    struct Case
    {
        const char *what;
        std::vector<PixelRun> runs;
        uint32_t count;
        const char *palette;
    };
    const Case kCases[] = {
        {"three colours asked for five: the colours by red + green × 256 + blue × 65536, then black",
         {{0xFF0000FF, 2}, {0xFFFF0000, 1}, {0xFF00FF00, 3}, {0x00FFFFFF, 4}},
         5,
         "255,0,0 0,255,0 0,0,255 0,0,0 0,0,0"},
        // The median pixel (the second) falls in the dark pair, which lies nearer the low end: the cut is
        // at the middle of the median and the top, between the pairs. The box split last comes first.
        {"two pairs of reds asked for two: each pair's rounded mean",
         {{0xFF000000, 1}, {0xFF0A0000, 1}, {0xFFC80000, 1}, {0xFFD20000, 1}},
         2,
         "5,0,0 205,0,0"},
        // Three of the five pixels are black: the median is black itself, and the box of one colour is done
        // at once, so the other box comes first.
        {"the pixel counts weigh the cut",
         {{0xFF000000, 3}, {0xFF640000, 1}, {0xFF6E0000, 1}},
         2,
         "105,0,0 0,0,0"},
        {"the widest channel is cut, here green",
         {{0xFF000000, 1}, {0xFF0500F0, 1}, {0xFF00FF00, 1}, {0xFF05FFF0, 1}},
         2,
         "3,0,120 3,255,120"},
    };
    for (const Case &t_case : kCases)
    {
        ZVImageBitmap *t_bitmap = RowOf(t_case.runs);
        ASSERT_NE(t_bitmap, nullptr) << t_case.what;
        std::vector<ZVColor> t_palette(t_case.count, ZVColor{1, 1, 1});
        EXPECT_TRUE(ZVImageBitmapBuildPalette(t_bitmap, t_case.count, t_palette.data())) << t_case.what;
        EXPECT_EQ(Colours(t_palette), t_case.palette) << t_case.what;
        ZVImageBitmapDestroy(t_bitmap);
    }
}

TEST(ImagePaletteTest, ABitmapsPaletteHasOneToTwoHundredAndFiftySixEntries)
{
    ZVImageBitmap *t_bitmap = RowOf({{0xFF102030, 2}});
    ASSERT_NE(t_bitmap, nullptr);
    std::vector<ZVColor> t_palette(257, ZVColor{1, 1, 1});
    for (uint32_t t_count : {0u, 257u})
        EXPECT_FALSE(ZVImageBitmapBuildPalette(t_bitmap, t_count, t_palette.data())) << t_count;
    EXPECT_EQ(t_palette[0].red, 1) << "a refused count writes nothing";
    ASSERT_TRUE(ZVImageBitmapBuildPalette(t_bitmap, 256, t_palette.data()));
    EXPECT_EQ(t_palette[0].red, 0x1010);
    EXPECT_EQ(t_palette[255].red, 0);
    EXPECT_EQ(t_palette[256].red, 1) << "nothing past the count is written";
    ZVImageBitmapDestroy(t_bitmap);
}

} // namespace

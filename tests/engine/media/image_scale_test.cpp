// Resampling at the three resize qualities, flips, rotation with its bounds, and cropping.
#include "engine/media/image_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Pixels are listed row by row, so with width 3 index 4 lands in row 1, column 1. The list must
// hold at least width × height values, as the loop does not check its length. The caller destroys
// the bitmap.
ZVImageBitmap *Make(uint32_t p_width, uint32_t p_height, const std::vector<uint32_t> &p_pixels)
{
    ZVImageBitmap *t_bitmap = nullptr;
    EXPECT_TRUE(ZVImageBitmapCreate(p_width, p_height, t_bitmap));
    for (uint32_t i = 0; i < p_width * p_height; i++)
        t_bitmap->Row(i / p_width)[i % p_width] = p_pixels[i];
    // Writing through Row changes the pixels alone, so the transparency state is brought up to
    // date once they are all in place; the scaling and rotation tests read those flags from the
    // results.
    ZVImageBitmapCheckTransparency(t_bitmap);
    return t_bitmap;
}

// Reads in the same row-by-row order that Make takes, which lets a result be compared with a plain
// list. Going through Row keeps the helper independent of how rows are laid out in memory.
std::vector<uint32_t> Pixels(const ZVImageBitmap *p_bitmap)
{
    std::vector<uint32_t> t_out;
    for (uint32_t y = 0; y < p_bitmap->height; y++)
        for (uint32_t x = 0; x < p_bitmap->width; x++)
            t_out.push_back(p_bitmap->Row(y)[x]);
    return t_out;
}

// One row of the scaling table. The text in what is printed when a check fails, and both pixel
// lists must have exactly the number of entries their sizes call for.
struct ScaleCase
{
    const char *what;
    uint32_t width, height;
    std::vector<uint32_t> pixels;
    uint32_t to_width, to_height, quality;
    std::vector<uint32_t> expected;
};

TEST(ImageScaleTest, EachQualityGivesItsTable)
{
    // The letters are just names for opaque colours: A is black, not alpha, B is white, R red and
    // G green.
    const uint32_t A = 0xFF000000, B = 0xFFFFFFFF, R = 0xFFFF0000, G = 0xFF00FF00;
    // Good steps through the source from its left edge: 2 pixels to 4 is a step of a half, so
    // positions 0, 0.5, 1 and 1.5 give A, the blend 0x80, B, and B again because no pixel lies to
    // the right. Best keeps the end samples in place. For the ramp to 2, each result averages half
    // the distance between the ends: a quarter of 255 is about 64, or 0x40, whereas a plain mean
    // of the first three samples would be 51.
    const ScaleCase t_cases[] = {
        {"normal repeats each pixel of 2x2 in a 2x2 block", 2, 2, {A, B, R, G}, 4, 4, kZVImageResizeNormal,
         {A, A, B, B, A, A, B, B, R, R, G, G, R, R, G, G}},
        {"normal halves by taking every other pixel", 4, 1, {A, B, R, G}, 2, 1, kZVImageResizeNormal, {A, R}},
        {"good: a black-white pair to 4 blends by quarters", 2, 1, {A, B}, 4, 1, kZVImageResizeGood,
         {A, 0xFF808080, B, B}},
        {"good: the last column is never read past", 1, 2, {R, G}, 3, 2, kZVImageResizeGood, {R, R, R, G, G, G}},
        // The weight 255 − fx − fy + d leans a half step toward the top-left: 127 against 128.
        {"good: both axes blend together", 2, 2, {A, B, B, A}, 4, 4, kZVImageResizeGood,
         {A, 0xFF808080, B, B, 0xFF808080, 0xFF808080, 0xFF7F7F7F, 0xFF7F7F7F, B, 0xFF7F7F7F, A, A, B,
          0xFF7F7F7F, A, A}},
        {"best at the same size copies", 3, 1, {A, R, G}, 3, 1, kZVImageResizeBest, {A, R, G}},
        {"best: a one-pixel line repeats", 1, 1, {R}, 5, 1, kZVImageResizeBest, {R, R, R, R, R}},
        {"best: two samples to three give the midpoint", 2, 1, {A, B}, 3, 1, kZVImageResizeBest, {A, 0xFF808080, B}},
        {"best: to one sample is the mean", 4, 1, {A, A, B, B}, 1, 1, kZVImageResizeBest, {0xFF808080}},
        {"best: a uniform line stays uniform through the spline", 5, 1, {R, R, R, R, R}, 7, 1, kZVImageResizeBest,
         {R, R, R, R, R, R, R}},
        {"best: reducing a ramp averages spans", 6, 1,
         {0xFF000000, 0xFF333333, 0xFF666666, 0xFF999999, 0xFFCCCCCC, 0xFFFFFFFF}, 2, 1, kZVImageResizeBest,
         {0xFF404040, 0xFFBFBFBF}},
    };
    for (const ScaleCase &c : t_cases)
    {
        ZVImageBitmap *t_source = Make(c.width, c.height, c.pixels), *t_scaled = nullptr;
        ASSERT_TRUE(ZVImageBitmapScale(t_source, c.to_width, c.to_height, c.quality, t_scaled)) << c.what;
        // The size is asserted before the pixels are compared, so a wrong size stops the test with
        // a clear message instead of a long list of differences.
        ASSERT_EQ(t_scaled->width, c.to_width) << c.what;
        ASSERT_EQ(t_scaled->height, c.to_height) << c.what;
        EXPECT_EQ(Pixels(t_scaled), c.expected) << c.what;
        ZVImageBitmapDestroy(t_source);
        ZVImageBitmapDestroy(t_scaled);
    }
}

TEST(ImageScaleTest, SmoothingSetsPartialAlphaFromTheMaskAndUnknownQualitiesFail)
{
    // A fully transparent pixel beside an opaque blue one. Result pixel 1 lies halfway between
    // them, so its alpha is half of 255, rounded to 0x80, and the result needs the alpha flag as
    // well as the mask flag.
    ZVImageBitmap *t_source = Make(2, 1, {0x00000000, 0xFF0000FF}), *t_scaled = nullptr;
    ASSERT_TRUE(ZVImageBitmapScale(t_source, 4, 1, kZVImageResizeGood, t_scaled));
    EXPECT_TRUE(t_scaled->has_mask);
    EXPECT_TRUE(t_scaled->has_alpha);
    EXPECT_EQ(t_scaled->Row(0)[1] >> 24, 0x80u);
    ZVImageBitmapDestroy(t_scaled);
    // A drawing filter number (3) is not a resize quality.
    EXPECT_FALSE(ZVImageBitmapScale(t_source, 4, 1, 3, t_scaled));
    // A zero width is not an error: the call succeeds with an empty bitmap, which still has to be
    // destroyed like any other.
    ASSERT_TRUE(ZVImageBitmapScale(t_source, 0, 3, kZVImageResizeBest, t_scaled));
    EXPECT_EQ(t_scaled->width, 0u);
    ZVImageBitmapDestroy(t_scaled);
    ZVImageBitmapDestroy(t_source);
    // Quality and filter numbers are separate scales. The results here are 0, 2 and 3, and 3 was
    // just refused as a quality, so one must be converted to the other and not passed on directly.
    EXPECT_EQ(ZVImageResizeQualityToFilter(kZVImageResizeNormal), 0u);
    EXPECT_EQ(ZVImageResizeQualityToFilter(kZVImageResizeGood), 2u);
    EXPECT_EQ(ZVImageResizeQualityToFilter(kZVImageResizeBest), 3u);
}

TEST(ImageScaleTest, FlipsMirrorRowsColumnsOrBoth)
{
    // An odd size gives the grid a middle row and column, which an in-place swap could easily miss
    // or swap twice. The values have zero alpha, so this also shows that a flip moves pixels
    // without altering them.
    const std::vector<uint32_t> t_grid = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct
    {
        bool horizontal, vertical;
        std::vector<uint32_t> expected;
    } const t_cases[] = {
        {true, false, {3, 2, 1, 6, 5, 4, 9, 8, 7}},
        {false, true, {7, 8, 9, 4, 5, 6, 1, 2, 3}},
        // Both: the centre column is upside down too.
        {true, true, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const auto &c : t_cases)
    {
        ZVImageBitmap *t_bitmap = Make(3, 3, t_grid);
        // Works on the bitmap itself, so each case starts from a fresh one.
        ZVImageBitmapFlip(t_bitmap, c.horizontal, c.vertical);
        EXPECT_EQ(Pixels(t_bitmap), c.expected) << c.horizontal << c.vertical;
        ZVImageBitmapDestroy(t_bitmap);
    }
}

TEST(ImageScaleTest, QuarterTurnsMovePixelsExactlyAndTheirBoundsTakeNoShortcut)
{
    // 3 × 2: 1 2 3 / 4 5 6.
    struct
    {
        // Positive angles turn counter-clockwise: at 90 the right column 3 6 becomes the top row.
        // Negative angles wrap, so -90 equals 270, and 360 gives back the source.
        int32_t angle;
        uint32_t width, height;
        std::vector<uint32_t> expected;
    } const t_cases[] = {
        {90, 2, 3, {3, 6, 2, 5, 1, 4}},
        {180, 3, 2, {6, 5, 4, 3, 2, 1}},
        {270, 2, 3, {4, 1, 5, 2, 6, 3}},
        {-90, 2, 3, {4, 1, 5, 2, 6, 3}},
        {360, 3, 2, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto &c : t_cases)
    {
        ZVImageBitmap *t_source = Make(3, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006});
        ZVImageBitmap *t_turned = nullptr;
        ASSERT_TRUE(ZVImageBitmapRotate(t_source, c.angle, false, 0, t_turned));
        ASSERT_EQ(t_turned->width, c.width) << c.angle;
        ASSERT_EQ(t_turned->height, c.height) << c.angle;
        // The low byte carries the pixel's number and the rest is opaque black, so the lists above
        // can be written as 1 to 6.
        std::vector<uint32_t> t_low;
        for (uint32_t p : Pixels(t_turned))
            t_low.push_back(p & 0xFF);
        EXPECT_EQ(t_low, c.expected) << c.angle;
        ZVImageBitmapDestroy(t_source);
        ZVImageBitmapDestroy(t_turned);
    }
    // The bounds are the formula's in double precision, quarter turns included: the hair of cosine left at
    // 90, 180 and 270 degrees rounds a side up by one.
    const struct
    {
        // For 100 × 50 at 90 degrees the width is 100·|cos| + 50·|sin|. The cosine is about 6e-17
        // instead of 0, which is just enough to lift the sum above 50, so it rounds up to 51. The
        // same error times 50 is too small to change 100, so the height stays. At 270 the error is
        // about three times larger and both sides grow. At 45 degrees, 14.14 becomes 15.
        uint32_t width, height;
        int32_t angle;
        uint32_t bounds_width, bounds_height;
    } t_bounds[] = {{100, 50, 90, 51, 100}, {100, 50, 180, 100, 51}, {100, 50, 270, 51, 101},
                    {100, 50, 0, 100, 50},  {10, 10, 45, 15, 15}};
    for (const auto &c : t_bounds)
    {
        uint32_t w, h;
        ZVImageRotatedBounds(c.width, c.height, c.angle, w, h);
        EXPECT_EQ(w, c.bounds_width) << c.width << "x" << c.height << " at " << c.angle;
        EXPECT_EQ(h, c.bounds_height) << c.width << "x" << c.height << " at " << c.angle;
    }
}

TEST(ImageScaleTest, OtherAnglesFillTheBoundsAndKeepTheCentre)
{
    // The side is odd so that there is a true centre pixel. At 45 degrees 9 grows to 12.7, rounded
    // up to 13, and the source's centre at 4, 4 lands on 6, 6.
    std::vector<uint32_t> t_red(9 * 9, 0xFFFF0000);
    ZVImageBitmap *t_source = Make(9, 9, t_red), *t_turned = nullptr;
    for (bool t_smooth : {false, true})
    {
        ASSERT_TRUE(ZVImageBitmapRotate(t_source, 45, t_smooth, 0x00000000, t_turned));
        EXPECT_EQ(t_turned->width, 13u);
        EXPECT_EQ(t_turned->Row(6)[6], 0xFFFF0000u) << t_smooth;
        EXPECT_EQ(t_turned->Row(0)[0], 0u) << t_smooth; // a corner outside the turned square
        // The uncovered corners are transparent, so the result has a mask although the source was
        // fully opaque.
        EXPECT_TRUE(t_turned->has_mask);
        ZVImageBitmapDestroy(t_turned);
    }
    ZVImageBitmapDestroy(t_source);
}

TEST(ImageScaleTest, CropKeepsTheRectangleAndClearsWhatLiesOutside)
{
    ZVImageBitmap *t_source = Make(3, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006});
    ZVImageBitmap *t_crop = nullptr;
    ASSERT_TRUE(ZVImageBitmapCrop(t_source, 1, 0, 2, 2, t_crop));
    EXPECT_EQ(Pixels(t_crop), (std::vector<uint32_t>{0xFF000002, 0xFF000003, 0xFF000005, 0xFF000006}));
    ZVImageBitmapDestroy(t_crop);
    // The rectangle starts one row above the source and reaches one column past its right edge.
    // Its lower left pixel is the one place that overlaps, at source column 2, row 0; the other
    // three are cleared to 0, which is why the crop gains a mask.
    ASSERT_TRUE(ZVImageBitmapCrop(t_source, 2, -1, 2, 2, t_crop));
    EXPECT_EQ(Pixels(t_crop), (std::vector<uint32_t>{0, 0, 0xFF000003, 0}));
    EXPECT_TRUE(t_crop->has_mask);
    ZVImageBitmapDestroy(t_crop);
    ZVImageBitmapDestroy(t_source);
}
} // namespace

/*
 * Draws single frames of the transitions between an old image A and a new image B and checks which
 * source pixel lands where. Every pixel of A and B encodes its image and position, so one value
 * read back tells both where it came from and whether it moved. The Fixture draws the start and
 * then one frame into a picture larger than the effect rectangle; the tests read it back in the
 * rectangle's own coordinates. Tables of cases cover the moving boundaries, the end state of each
 * listed kind with each listed direction, kinds that draw nothing, and the durations.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/media/image_bitmap.h"
#include "engine/stacks/visual_effect.h"

namespace
{

// Both sizes stay below 256 because Pixel stores x and y in one byte each; a wider image would
// spill x into the byte that names the image.
constexpr uint32_t kWidth = 200, kHeight = 100;
// The effect rectangle sits inside a larger picture, so that a renderer drawing outside it shows.
constexpr int16_t kLeft = 10, kTop = 5;
// The byte that names the image is 0 here, which neither A nor B uses, so this colour can never be
// mistaken for a pixel of either.
constexpr uint32_t kOutside = 0xFF00FF00;

// Each pixel says which image it is from and where in it: A has 0x01 in the top byte of its colour, B
// 0x02, then x and y.
uint32_t Pixel(char p_image, int32_t p_x, int32_t p_y)
{
    // For example, the pixel of B at (150, 50) is 0xFF029632: 02 for B, 0x96 for 150 and 0x32 for
    // 50.
    return 0xFF000000 | uint32_t(p_image == 'A' ? 1 : 2) << 16 | uint32_t(p_x) << 8 | uint32_t(p_y);
}

// Owns its three bitmaps and frees them at the end of the scope, so it must not be copied: two
// copies would free the same bitmaps.
struct Fixture
{
    // a is the image the effect starts from and b the one it ends on; Draw hands them to the frame
    // in that order.
    ZVImageBitmap *a = nullptr, *b = nullptr, *picture = nullptr;

    Fixture()
    {
        ZVImageBitmapCreate(kWidth, kHeight, a);
        ZVImageBitmapCreate(kWidth, kHeight, b);
        // The extra 20 by 10 pixels leave a margin of 10 at left and right and 5 at top and
        // bottom, so drawing past any edge is seen.
        ZVImageBitmapCreate(kWidth + 20, kHeight + 10, picture);
        for (uint32_t y = 0; y < kHeight; y++)
            for (uint32_t x = 0; x < kWidth; x++)
                a->Row(y)[x] = Pixel('A', int32_t(x), int32_t(y)), b->Row(y)[x] = Pixel('B', int32_t(x), int32_t(y));
        ZVImageBitmapFill(picture, kOutside);
    }
    ~Fixture()
    {
        ZVImageBitmapDestroy(a);
        ZVImageBitmapDestroy(b);
        ZVImageBitmapDestroy(picture);
    }
    // Draws the frame at elapsed/1000 of the duration; the answer of the dispatch.
    bool Draw(uint32_t p_effect, uint32_t p_direction, uint32_t p_elapsed, uint32_t p_duration = 1000)
    {
        ZVVisualEffectFrame t_frame = {a, b, p_effect, p_direction, {kLeft, kTop, kWidth, kHeight}, p_elapsed,
                                       p_duration};
        // The start puts the old image into the rectangle, and the frame then draws over it. The
        // order matters: a kind or direction that paints nothing leaves A showing, which two of
        // the tests below rely on.
        ZVVisualEffectDrawStart(picture, t_frame);
        return ZVVisualEffectDrawFrame(picture, t_frame);
    }
    // The pixel at (x, y) of the effect rectangle.
    uint32_t At(int32_t p_x, int32_t p_y) const { return picture->Row(uint32_t(kTop + p_y))[kLeft + p_x]; }
};

std::string Describe(uint32_t p_pixel)
{
    // Turns a pixel back into text so that a failure reads as "B(150,50)" and not as a number. A
    // value from neither image gets a question mark: kOutside gives "?(255,0)".
    return std::string(1, ((p_pixel >> 16) & 0xFF) == 1 ? 'A' : ((p_pixel >> 16) & 0xFF) == 2 ? 'B' : '?') +
           "(" + std::to_string((p_pixel >> 8) & 0xFF) + "," + std::to_string(p_pixel & 0xFF) + ")";
}

// One point to check, in coordinates of the effect rectangle and not of the larger picture.
struct Expect
{
    int32_t x, y;
    // Which image and which of its pixels shows there.
    char image;
    // These equal x and y when the image stands still and differ when it moves or is scaled. In
    // the push to the left at a quarter, both images have moved 50 columns, so column 150 shows
    // column 0 of B. In the zoom at half size, column 149 is 99 columns into the band starting at
    // 50 and shows column 198.
    int32_t sx, sy;
};

struct FrameCase
{
    const char *name;
    // The elapsed time is in thousandths, as Draw's default duration is 1000. Kinds that take no
    // direction have 0.
    uint32_t effect, direction, elapsed;
    // Points come in pairs on both sides of a boundary where possible, so that an error of a
    // single pixel shows. A wipe down at 250 covers 25 of the 100 rows: row 24 is already B and
    // row 25 still A.
    std::vector<Expect> expected;
};

// Each frame at a chosen point: which image, and which of its pixels, shows at a few points on either side
// of where the boundary must be.
const FrameCase kFrames[] = {
    {"wipe left at half: old left half, new right half, neither moving",
     kZVVisualEffectWipe, kZVVisualEffectWordLeft, 500,
     {{0, 50, 'A', 0, 50}, {99, 50, 'A', 99, 50}, {100, 50, 'B', 100, 50}, {199, 0, 'B', 199, 0}}},
    {"wipe right at half", kZVVisualEffectWipe, kZVVisualEffectWordRight, 500,
     {{0, 0, 'B', 0, 0}, {99, 0, 'B', 99, 0}, {100, 0, 'A', 100, 0}}},
    {"wipe down at a quarter", kZVVisualEffectWipe, kZVVisualEffectWordDown, 250,
     {{5, 24, 'B', 5, 24}, {5, 25, 'A', 5, 25}}},
    {"wipe up at a quarter", kZVVisualEffectWipe, kZVVisualEffectWordUp, 250,
     {{5, 74, 'A', 5, 74}, {5, 75, 'B', 5, 75}}},
    {"push left at a quarter moves both", kZVVisualEffectPush, kZVVisualEffectWordLeft, 250,
     {{0, 3, 'A', 50, 3}, {149, 3, 'A', 199, 3}, {150, 3, 'B', 0, 3}}},
    {"push down at a quarter", kZVVisualEffectPush, kZVVisualEffectWordDown, 250,
     {{7, 0, 'B', 7, 75}, {7, 25, 'A', 7, 0}}},
    {"scroll right at half slides the new one in", kZVVisualEffectScroll, kZVVisualEffectWordRight, 500,
     {{0, 9, 'B', 100, 9}, {99, 9, 'B', 199, 9}, {100, 9, 'A', 100, 9}}},
    {"scroll up at a quarter", kZVVisualEffectScroll, kZVVisualEffectWordUp, 250,
     {{3, 74, 'A', 3, 74}, {3, 75, 'B', 3, 0}}},
    {"reveal down at half slides the old one away", kZVVisualEffectReveal, kZVVisualEffectWordDown, 500,
     {{4, 0, 'B', 4, 0}, {4, 49, 'B', 4, 49}, {4, 50, 'A', 4, 0}}},
    {"reveal left at a quarter", kZVVisualEffectReveal, kZVVisualEffectWordLeft, 250,
     {{0, 1, 'A', 50, 1}, {149, 1, 'A', 199, 1}, {150, 1, 'B', 150, 1}}},
    {"barn door open at half: the new one in a centre band", kZVVisualEffectBarnDoor, kZVVisualEffectWordOpen,
     500, {{49, 2, 'A', 49, 2}, {50, 2, 'B', 50, 2}, {149, 2, 'B', 149, 2}, {150, 2, 'A', 150, 2}}},
    {"barn door close at a quarter: the old one in a narrowing band", kZVVisualEffectBarnDoor,
     kZVVisualEffectWordClose, 250, {{24, 2, 'B', 24, 2}, {25, 2, 'A', 25, 2}, {174, 2, 'A', 174, 2}, {175, 2, 'B', 175, 2}}},
    {"iris open at half", kZVVisualEffectIris, kZVVisualEffectWordOpen, 500,
     {{49, 50, 'A', 49, 50}, {50, 25, 'B', 50, 25}, {149, 74, 'B', 149, 74}, {150, 74, 'A', 150, 74}}},
    {"iris close at half", kZVVisualEffectIris, kZVVisualEffectWordClose, 500,
     {{49, 50, 'B', 49, 50}, {50, 25, 'A', 50, 25}, {149, 74, 'A', 149, 74}}},
    {"checkerboard at half fills the squares of one colour", kZVVisualEffectCheckerboard, 0, 500,
     {{10, 10, 'B', 10, 10}, {10, 70, 'A', 10, 70}, {70, 10, 'A', 70, 10}, {70, 70, 'B', 70, 70},
      {130, 63, 'B', 130, 63}}},
    {"venetian blinds at half", kZVVisualEffectVenetianBlinds, 0, 500,
     {{5, 31, 'B', 5, 31}, {5, 32, 'A', 5, 32}, {5, 64, 'B', 5, 64}, {5, 96, 'A', 5, 96}}},
    {"zoom open at half: the new one scaled in the middle", kZVVisualEffectZoom, kZVVisualEffectWordOpen, 500,
     {{10, 10, 'A', 10, 10}, {50, 25, 'B', 0, 0}, {149, 74, 'B', 198, 98}}},
    {"zoom close at half: the old one shrinks over the new", kZVVisualEffectZoom, kZVVisualEffectWordClose, 500,
     {{10, 10, 'B', 10, 10}, {50, 25, 'A', 0, 0}}},
    {"shrink to top at half squeezes the old one", kZVVisualEffectShrink, kZVVisualEffectWordTop, 500,
     {{0, 49, 'A', 0, 98}, {0, 50, 'B', 0, 50}}},
    {"shrink to bottom at half", kZVVisualEffectShrink, kZVVisualEffectWordBottom, 500,
     {{0, 49, 'B', 0, 49}, {0, 50, 'A', 0, 0}}},
    {"stretch from bottom at half grows the new one", kZVVisualEffectStretch, kZVVisualEffectWordBottom, 500,
     {{0, 49, 'A', 0, 49}, {0, 50, 'B', 0, 0}, {0, 99, 'B', 0, 98}}},
};

TEST(VisualEffectTest, EachFrameShowsTheImagesWhereTheBoundaryHasMoved)
{
    for (const FrameCase &t_case : kFrames)
    {
        // Each case gets a fresh picture, so nothing drawn by an earlier case can make a later one
        // pass.
        Fixture t_fixture;
        ASSERT_TRUE(t_fixture.Draw(t_case.effect, t_case.direction, t_case.elapsed)) << t_case.name;
        for (const Expect &t_expect : t_case.expected)
            EXPECT_EQ(Describe(t_fixture.At(t_expect.x, t_expect.y)),
                      Describe(Pixel(t_expect.image, t_expect.sx, t_expect.sy)))
                << t_case.name << " at " << t_expect.x << "," << t_expect.y;
    }
}

TEST(VisualEffectTest, DissolveMixesTheImagesByTheElapsedFraction)
{
    Fixture t_fixture;
    // Flat colours replace the coded pixels, since mixing two codes would give a value that names
    // no image or place.
    ZVImageBitmapFill(t_fixture.a, 0xFFC80000);
    ZVImageBitmapFill(t_fixture.b, 0xFF0000C8);
    ASSERT_TRUE(t_fixture.Draw(kZVVisualEffectDissolve, 0, 250));
    // A quarter of the way: opacity 64 of 255 of the new image.
    EXPECT_EQ(t_fixture.At(30, 30), 0xFF960032u);
}

TEST(VisualEffectTest, EveryKindEndsOnTheNewImageAndDrawsOnlyInItsRectangle)
{
    // A new kind with a renderer has to be added here by hand to be covered by this check.
    const uint32_t kKinds[] = {kZVVisualEffectBarnDoor, kZVVisualEffectCheckerboard, kZVVisualEffectDissolve,
                               kZVVisualEffectIris,     kZVVisualEffectPush,         kZVVisualEffectReveal,
                               kZVVisualEffectScroll,   kZVVisualEffectShrink,       kZVVisualEffectStretch,
                               kZVVisualEffectVenetianBlinds, kZVVisualEffectWipe,   kZVVisualEffectZoom};
    // All directions are tried with all kinds, including pairs that make no sense together. The
    // check in the loop treats Down to Up as one unbroken range of the four moving directions, so
    // it depends on how these constants are numbered.
    const uint32_t kDirections[] = {kZVVisualEffectWordOpen, kZVVisualEffectWordClose, kZVVisualEffectWordLeft,
                                    kZVVisualEffectWordRight, kZVVisualEffectWordUp,   kZVVisualEffectWordDown,
                                    kZVVisualEffectWordTop,   kZVVisualEffectWordBottom, kZVVisualEffectWordCenter};
    for (uint32_t t_kind : kKinds)
        for (uint32_t t_direction : kDirections)
        {
            // Directions that a kind does not move in draw nothing over the start; the others must end on B.
            bool t_moves = (t_kind != kZVVisualEffectPush && t_kind != kZVVisualEffectReveal &&
                            t_kind != kZVVisualEffectScroll && t_kind != kZVVisualEffectWipe) ||
                           (t_direction >= kZVVisualEffectWordDown && t_direction <= kZVVisualEffectWordUp);
            Fixture t_fixture;
            // Elapsed equals the duration, which is the last frame. The duration of 700 differs
            // from the default, so the fraction has to be worked out from both values.
            ASSERT_TRUE(t_fixture.Draw(t_kind, t_direction, 700, 700));
            // Errors are counted and checked once per combination; an expectation for each of the
            // 24,200 pixels would flood the output when a renderer is wrong.
            int t_wrong = 0, t_outside = 0;
            for (uint32_t y = 0; y < t_fixture.picture->height; y++)
                for (uint32_t x = 0; x < t_fixture.picture->width; x++)
                {
                    // The subtraction is done on signed values: in the left and top margins the
                    // result is negative, and with unsigned numbers it would wrap round to a huge
                    // one.
                    int32_t ex = int32_t(x) - kLeft, ey = int32_t(y) - kTop;
                    bool t_inside = ex >= 0 && ey >= 0 && ex < int32_t(kWidth) && ey < int32_t(kHeight);
                    uint32_t t_pixel = t_fixture.picture->Row(y)[x];
                    if (!t_inside)
                        t_outside += t_pixel != kOutside;
                    else
                        t_wrong += t_pixel != Pixel(t_moves ? 'B' : 'A', ex, ey);
                }
            EXPECT_EQ(t_wrong, 0) << "kind " << t_kind << " direction " << t_direction;
            EXPECT_EQ(t_outside, 0) << "kind " << t_kind << " direction " << t_direction;
        }
}

TEST(VisualEffectTest, KindsWithoutARendererPaintNoFrame)
{
    for (uint32_t t_kind : {uint32_t(kZVVisualEffectPlain), uint32_t(47), uint32_t(48), uint32_t(0)})
    {
        Fixture t_fixture;
        // False tells the caller that no frame was painted. The picture then still holds what the
        // start drew, so the point below shows A although half the time has passed.
        EXPECT_FALSE(t_fixture.Draw(t_kind, 0, 500)) << t_kind;
        EXPECT_EQ(Describe(t_fixture.At(150, 50)), Describe(Pixel('A', 150, 50))) << t_kind;
    }
}

// The rate is divided by 1 to 5 for speeds 30 to 34, in whole numbers: at speed 32, 2000 / 3 gives
// 666. A dissolve takes twice as long, doubled after the division, hence 1332 and not 1333.
TEST(VisualEffectTest, DurationFollowsTheSpeedAndTheEffectRate)
{
    struct Case
    {
        uint32_t effect, speed, rate, expected;
    };
    // The last four cases are the edges. Speed 0 counts as 32, and 29 is treated like 30. The
    // divided rate never falls below 1, so 1 / 5 gives 1, and a dissolve at rate 0 gives 1
    // doubled, which is 2.
    const Case kCases[] = {
        {kZVVisualEffectWipe, 30, 2000, 2000},    {kZVVisualEffectWipe, 31, 2000, 1000},
        {kZVVisualEffectWipe, 32, 2000, 666},     {kZVVisualEffectWipe, 33, 2000, 500},
        {kZVVisualEffectWipe, 34, 2000, 400},     {kZVVisualEffectDissolve, 32, 2000, 1332},
        {kZVVisualEffectWipe, 0, 2000, 666},      {kZVVisualEffectWipe, 29, 2000, 2000},
        {kZVVisualEffectWipe, 34, 1, 1},          {kZVVisualEffectDissolve, 34, 0, 2},
    };
    for (const Case &t_case : kCases)
        EXPECT_EQ(ZVVisualEffectDuration(t_case.effect, t_case.speed, t_case.rate), t_case.expected)
            << "effect " << t_case.effect << " speed " << t_case.speed << " rate " << t_case.rate;
}

} // namespace

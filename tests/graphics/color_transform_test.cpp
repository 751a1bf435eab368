// Colour transforms to sRGB: a profile with known colorants and curves converts pixels to the values its
// matrix and curves give, in place, keeping alpha; a calibrated colour space with sRGB's own chromaticities
// changes little; what cannot be converted fails naming why.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "graphics/color_transform.h"
#include "tests/graphics/graphics_test_support.h"
#include "tests/graphics/icc_profile_writer.h"

namespace
{

using namespace icc_profile_writer;

// Packs alpha in the top byte, then red, green and blue: Pixel(255, 1, 2, 3) is 0xFF010203.
// Nothing is masked, so each argument must be at most 255 or it spills into the channel above.
uint32_t Pixel(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// Shift 24 reads alpha, 16 red, 8 green and 0 blue. The mask drops the channels above the one
// asked for.
int Channel(uint32_t p_pixel, int p_shift)
{
    return int((p_pixel >> p_shift) & 0xFF);
}

TEST(ColorTransformTest, AProfileConvertsPixelsThroughItsColorantsAndCurvesKeepingAlpha)
{
    std::vector<uint8_t> t_profile = MakeSwappedLinearProfile();
    ZVGColorSpace t_space = {};
    t_space.kind = kZVGColorSpaceICCProfile;
    // The space points into the vector's storage, so t_profile must stay alive and keep its size
    // while t_space is in use.
    t_space.profile = t_profile.data();
    t_space.profile_size = t_profile.size();
    ZVGColorTransformRef t_transform = nullptr;
    // The message is fetched only when the assertion fails, since gtest evaluates what is streamed
    // after it on that path alone.
    ASSERT_TRUE(ZVGColorTransformCreate(t_space, t_transform)) << graphics_test::TakePendingMessage();
    EXPECT_FALSE(ZVGColorTransformIsCMYK(t_transform));

    // Two rows of three, with a stride wider than the row: the pad word stays untouched.
    const uint32_t k_in[3][3] = {{255, 0, 0}, {64, 128, 200}, {10, 250, 30}};
    // The last alpha is 0 over a coloured pixel: its colour must still be converted and not
    // dropped or scaled, because the checks below expect the same channel values at every alpha.
    const uint32_t k_alpha[3] = {255, 128, 0};
    uint32_t t_pixels[2][4];
    for (int y = 0; y < 2; y++)
    {
        for (int x = 0; x < 3; x++)
            t_pixels[y][x] = Pixel(k_alpha[x], k_in[x][0], k_in[x][1], k_in[x][2]);
        t_pixels[y][3] = 0x12345678;
    }
    // The stride is in bytes: four words make 16, while the three pixels converted take 12. With
    // 12 the second row would start at the first row's pad word.
    ASSERT_TRUE(ZVGColorTransformApply(t_transform, &t_pixels[0][0], 3, 2, sizeof t_pixels[0]));
    for (int y = 0; y < 2; y++)
    {
        for (int x = 0; x < 3; x++)
        {
            uint32_t p = t_pixels[y][x];
            SCOPED_TRACE("pixel " + std::to_string(x) + " of row " + std::to_string(y));
            EXPECT_EQ(Channel(p, 24), int(k_alpha[x]));
            // Red is checked against the input's green and green against its red, as the profile
            // swaps the two. For the pixel (64, 128, 200), red must be the encoding of 128 and
            // green that of 64; blue stays in its place.
            EXPECT_NEAR(Channel(p, 16), EncodeSRGB(k_in[x][1]), 2.0);
            EXPECT_NEAR(Channel(p, 8), EncodeSRGB(k_in[x][0]), 2.0);
            EXPECT_NEAR(Channel(p, 0), EncodeSRGB(k_in[x][2]), 2.0);
        }
        EXPECT_EQ(t_pixels[y][3], 0x12345678u);
    }
    ZVGColorTransformRelease(t_transform);
}

// CMYK words (cyan in the low byte, then magenta, yellow, black) through a profile of half-strength inks
// become opaque sRGB: each channel the encoding of 1 - (ink + black) / 2, at the cube's corners and
// between them.
TEST(ColorTransformTest, ACMYKProfileConvertsInkWordsToOpaqueSRGB)
{
    std::vector<uint8_t> t_profile = MakeHalfInkCMYKProfile();
    ZVGColorSpace t_space = {};
    t_space.kind = kZVGColorSpaceICCProfile;
    t_space.profile = t_profile.data();
    t_space.profile_size = t_profile.size();
    ZVGColorTransformRef t_transform = nullptr;
    ASSERT_TRUE(ZVGColorTransformCreate(t_space, t_transform)) << graphics_test::TakePendingMessage();
    EXPECT_TRUE(ZVGColorTransformIsCMYK(t_transform));

    struct Sample
    {
        const char *what;
        uint32_t c, m, y, k;
    } const k_samples[] = {
        {"no ink: white", 0, 0, 0, 0},        {"cyan", 255, 0, 0, 0},
        {"magenta and yellow", 0, 255, 255, 0}, {"black alone", 0, 0, 0, 255},
        {"every ink", 255, 255, 255, 255},    {"mixed, no black", 128, 64, 200, 0},
        {"mixed with black", 40, 90, 10, 100}, {"half of everything", 128, 128, 128, 128},
    };
    constexpr size_t kCount = sizeof k_samples / sizeof k_samples[0];
    uint32_t t_pixels[kCount];
    for (size_t i = 0; i < kCount; i++)
    {
        const Sample &s = k_samples[i];
        // Black sits where an RGB pixel has its alpha. "mixed with black" (40, 90, 10, 100) packs
        // to 0x640A5A28.
        t_pixels[i] = s.k << 24 | s.y << 16 | s.m << 8 | s.c;
    }
    // All samples form a single row, so the stride is the size of the whole array: 8 words, 32
    // bytes.
    ASSERT_TRUE(ZVGColorTransformApply(t_transform, t_pixels, uint32_t(kCount), 1, sizeof t_pixels));
    for (size_t i = 0; i < kCount; i++)
    {
        const Sample &s = k_samples[i];
        SCOPED_TRACE(s.what);
        // The black byte must not survive as alpha: "no ink" goes in as the word 0 and still has
        // to come out opaque.
        EXPECT_EQ(Channel(t_pixels[i], 24), 255);
        // The channel order turns round: cyan from the low byte decides red at bit 16, and yellow
        // from bit 16 decides blue in the low byte. For cyan 40 and black 100, red is the encoding
        // of 1 - (140 / 255) / 2, about 0.725.
        EXPECT_NEAR(Channel(t_pixels[i], 16), HalfInkChannel(s.c, s.k), 2.0);
        EXPECT_NEAR(Channel(t_pixels[i], 8), HalfInkChannel(s.m, s.k), 2.0);
        EXPECT_NEAR(Channel(t_pixels[i], 0), HalfInkChannel(s.y, s.k), 2.0);
    }
    ZVGColorTransformRelease(t_transform);
}

TEST(ColorTransformTest, SRGBChromaticitiesWithTheUsualGammaLeaveMidAndBrightPixelsNearlyUnchanged)
{
    ZVGColorSpace t_space = {};
    t_space.kind = kZVGColorSpaceCalibratedRGB;
    // Pairs of x and y: the white point first, then red, green and blue.
    const double k_srgb[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
    std::copy(k_srgb, k_srgb + 8, t_space.chromaticities);
    // Gamma is given as the encoding exponent, about 0.4545, which stands for a decoding curve of
    // 2.2.
    t_space.gamma = 1 / 2.2;
    ZVGColorTransformRef t_transform = nullptr;
    ASSERT_TRUE(ZVGColorTransformCreate(t_space, t_transform)) << graphics_test::TakePendingMessage();
    // A 2.2 curve and sRGB's own part most in the shadows; from the mid-tones up they agree within 2.
    uint32_t t_pixels[] = {Pixel(255, 255, 255, 255), Pixel(255, 0, 0, 0), Pixel(255, 128, 160, 200),
                           Pixel(255, 250, 120, 180)};
    // The conversion overwrites its input, so the comparison needs a copy taken beforehand.
    uint32_t t_before[4];
    std::copy(t_pixels, t_pixels + 4, t_before);
    ASSERT_TRUE(ZVGColorTransformApply(t_transform, t_pixels, 4, 1, sizeof t_pixels));
    for (int i = 0; i < 4; i++)
        for (int t_shift : {0, 8, 16})
            EXPECT_NEAR(Channel(t_pixels[i], t_shift), Channel(t_before[i], t_shift), 2) << "pixel " << i;
    ZVGColorTransformRelease(t_transform);
}

TEST(ColorTransformTest, WhatCannotBeConvertedFailsNamingWhy)
{
    struct Case
    {
        const char *what;
        ZVGColorSpace space;
        const char *message;
    };
    // Eight bytes cannot hold an ICC header, which takes 128.
    static const uint8_t k_garbage[] = {0, 0, 0, 40, 'n', 'o', 'p', 'e'};
    ZVGColorSpace t_collinear = {};
    t_collinear.kind = kZVGColorSpaceCalibratedRGB;
    // Red, green and blue on one line (values exact in binary, so the determinant is exactly 0).
    const double k_line[8] = {0.3127, 0.3290, 0.25, 0.25, 0.375, 0.25, 0.5, 0.25};
    // The three primaries share y = 0.25 and differ only in x, so they span no triangle and no
    // matrix can be inverted from them.
    std::copy(k_line, k_line + 8, t_collinear.chromaticities);
    t_collinear.gamma = 0.45;
    ZVGColorSpace t_unreadable = {};
    t_unreadable.kind = kZVGColorSpaceICCProfile;
    t_unreadable.profile = k_garbage;
    t_unreadable.profile_size = sizeof k_garbage;
    // Zero-initialised and given only a kind, this space has a null profile pointer and a size of
    // 0.
    ZVGColorSpace t_empty = {};
    t_empty.kind = kZVGColorSpaceICCProfile;
    const Case k_cases[] = {
        {"collinear primaries", t_collinear, "the colour space's primaries are collinear"},
        {"a profile that is not one", t_unreadable, "the colour profile cannot be read"},
        {"no profile bytes", t_empty, "the colour profile is empty"},
    };
    for (const Case &t_case : k_cases)
    {
        // Starts null and must be null after the failure, so there is nothing to release in this
        // loop.
        ZVGColorTransformRef t_transform = nullptr;
        EXPECT_FALSE(ZVGColorTransformCreate(t_case.space, t_transform)) << t_case.what;
        EXPECT_EQ(t_transform, nullptr) << t_case.what;
        EXPECT_EQ(graphics_test::TakePendingMessage(), t_case.message) << t_case.what;
    }
}

TEST(ColorTransformTest, AnSRGBSourceIsATransformThatConvertsNothing)
{
    ZVGColorSpace t_space = {};
    t_space.kind = kZVGColorSpaceSRGB;
    ZVGColorTransformRef t_transform = nullptr;
    ASSERT_TRUE(ZVGColorTransformCreate(t_space, t_transform));
    uint32_t t_pixel = Pixel(255, 1, 2, 3);
    // Creation succeeds for sRGB, but applying the transform reports failure and must leave the
    // pixel as it was. A caller cannot take a created transform as proof that Apply will succeed.
    EXPECT_FALSE(ZVGColorTransformApply(t_transform, &t_pixel, 1, 1, 4));
    EXPECT_EQ(graphics_test::TakePendingMessage(), "an sRGB source has nothing to convert");
    EXPECT_EQ(t_pixel, Pixel(255, 1, 2, 3));
    ZVGColorTransformRelease(t_transform);
    // Releasing a null transform must be accepted without a crash.
    ZVGColorTransformRelease(nullptr);
}

} // namespace

// The built-in radio-button images: four invisible, always-buffered 16 x 16 GIF images with id 1, open and
// decoded, each its own mark; made on first request, freed and made again.
#include "engine/controls/button_radio_images.h"

#include <gtest/gtest.h>

#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/image_compressed_data.h"

namespace
{
// The centre pixel and the pixel half-way out along the middle row.
void CentreAndRing(ZVImage *p_image, uint32_t &r_centre, uint32_t &r_between)
{
    ZVImageBitmap *t_bitmap = nullptr;
    ASSERT_TRUE(p_image->CopyBitmap(t_bitmap));
    ASSERT_EQ(t_bitmap->width, 16u);
    ASSERT_EQ(t_bitmap->height, 16u);
    EXPECT_TRUE(t_bitmap->has_mask) << "outside the ring is transparent";
    r_centre = t_bitmap->Row(8)[8];
    r_between = t_bitmap->Row(8)[3];
    ZVImageBitmapDestroy(t_bitmap);
}

TEST(ButtonRadioImagesTest, FourOpenGIFMarksOffOnAndPressed)
{
    ASSERT_TRUE(ZVButtonCreateRadioImages());
    uint32_t t_centres[kZVButtonRadioImageCount], t_between[kZVButtonRadioImageCount];
    for (uint32_t i = 0; i < kZVButtonRadioImageCount; i++)
    {
        SCOPED_TRACE(i);
        ZVImage *t_image = ZVButtonGetRadioImage(ZVButtonRadioImage(i));
        ASSERT_NE(t_image, nullptr);
        EXPECT_EQ(t_image->GetId(), 1u);
        EXPECT_FALSE(t_image->GetFlag(kZVObjectFlagVisible));
        EXPECT_TRUE(t_image->GetFlag(kZVImageFlagAlwaysBuffer));
        EXPECT_TRUE(t_image->IsOpen());
        EXPECT_EQ(t_image->GetFlags() & kZVImageFlagCompressionMask, kZVImageCompressionGIF);
        EXPECT_EQ(t_image->GetRect().width, 16);
        CentreAndRing(t_image, t_centres[i], t_between[i]);
    }
    // On has a black dot, off none; pressed greys the inside between the ring and the dot.
    EXPECT_EQ(t_centres[kZVButtonRadioImageOn], 0xFF000000u);
    EXPECT_EQ(t_centres[kZVButtonRadioImageOnPressed], 0xFF000000u);
    EXPECT_EQ(t_centres[kZVButtonRadioImageOff], 0xFFFFFFFFu);
    EXPECT_EQ(t_between[kZVButtonRadioImageOff], 0xFFFFFFFFu);
    EXPECT_EQ(t_between[kZVButtonRadioImageOn], 0xFFFFFFFFu);
    EXPECT_NE(t_between[kZVButtonRadioImageOffPressed], 0xFFFFFFFFu);
    EXPECT_EQ(t_between[kZVButtonRadioImageOffPressed], t_between[kZVButtonRadioImageOnPressed]);

    ZVImage *t_first = ZVButtonGetRadioImage(kZVButtonRadioImageOff);
    EXPECT_TRUE(ZVButtonCreateRadioImages());
    EXPECT_EQ(ZVButtonGetRadioImage(kZVButtonRadioImageOff), t_first) << "made once";
    ZVButtonFreeRadioImages();
    EXPECT_EQ(ZVButtonGetRadioImage(kZVButtonRadioImageCount), nullptr);
}

// Start-up no longer decodes them: the first request makes all four, and a request after freeing makes them
// afresh.
TEST(ButtonRadioImagesTest, FirstRequestMakesThemAndFreeingLetsTheNextMakeThemAgain)
{
    ZVButtonFreeRadioImages();
    ZVImage *t_on = ZVButtonGetRadioImage(kZVButtonRadioImageOn);
    ASSERT_NE(t_on, nullptr);
    EXPECT_TRUE(t_on->IsOpen());
    uint32_t t_centre, t_between;
    CentreAndRing(t_on, t_centre, t_between);
    EXPECT_EQ(t_centre, 0xFF000000u);
    for (uint32_t i = 0; i < kZVButtonRadioImageCount; i++)
        EXPECT_NE(ZVButtonGetRadioImage(ZVButtonRadioImage(i)), nullptr) << i;
    EXPECT_EQ(ZVButtonGetRadioImage(kZVButtonRadioImageOn), t_on) << "made once";

    ZVButtonFreeRadioImages();
    ZVImage *t_again = ZVButtonGetRadioImage(kZVButtonRadioImageOff);
    ASSERT_NE(t_again, nullptr);
    EXPECT_TRUE(t_again->IsOpen());
    CentreAndRing(t_again, t_centre, t_between);
    EXPECT_EQ(t_centre, 0xFFFFFFFFu);
    ZVButtonFreeRadioImages();
}
} // namespace

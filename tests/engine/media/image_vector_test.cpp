// An image holding a compiled vector drawing: its data as drawn is the drawing played at the size asked
// for (sharp, not resampled), turned and mirrored as drawn, with the image's back colour as the drawing's paint.
#include <gtest/gtest.h>

#include <vector>

#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/image_rep.h"
#include "engine/objects/object_appearance.h"
#include "graphics/graphics.h"
#include "tests/graphics/drawing_writer.h"

namespace
{
class GraphicsLibrary : public ::testing::Environment
{
  public:
    void SetUp() override { ASSERT_TRUE(ZVGraphicsInitialize()); }
    void TearDown() override { ZVGraphicsFinalize(); }
};
::testing::Environment *const kGraphics = ::testing::AddGlobalTestEnvironment(new GraphicsLibrary);

// 20 x 10: the left half red, the right half in the caller's paint.
std::vector<uint8_t> HalvesDrawing()
{
    graphics_test::Drawing d;
    d.width = 20;
    d.height = 10;
    d.Op({2, 1, 13, 2, 5, 13, 0}).F({1, 0, 0, 1, 0, 0, 10, 10, 10, 0, 10, 10});
    return d.Bytes();
}

TEST(ImageVectorTest, TheDrawingIsPlayedAtTheSizeAskedForAndFlipped)
{
    std::vector<uint8_t> t_bytes = HalvesDrawing();
    ZVImage t_image;
    ZVImageRep *t_rep = nullptr;
    ASSERT_TRUE(ZVImageRepCreateWithData(t_bytes.data(), uint32_t(t_bytes.size()), t_rep));
    ASSERT_EQ(t_rep->GetKind(), kZVImageRepKindVector);
    t_image.SetRep(t_rep);
    t_rep->Release();
    const uint32_t t_back = ZVObjectGetEffectiveColorPixel(&t_image, 1);

    // Twice the drawing's size: every pixel exactly one colour or the other, the edge where it belongs.
    ZVImageBitmap *t_bitmap = nullptr;
    ASSERT_TRUE(t_image.CopyBitmapAtSize(40, 20, t_bitmap));
    ASSERT_EQ(t_bitmap->width, 40u);
    ASSERT_EQ(t_bitmap->height, 20u);
    EXPECT_EQ(t_bitmap->Row(0)[0], 0xFFFF0000u);
    EXPECT_EQ(t_bitmap->Row(19)[19], 0xFFFF0000u);
    EXPECT_EQ(t_bitmap->Row(0)[20], t_back);
    EXPECT_EQ(t_bitmap->Row(19)[39], t_back);
    EXPECT_FALSE(t_bitmap->has_mask);
    ZVImageBitmapDestroy(t_bitmap);

    // Flipped horizontally, the back colour comes first.
    ASSERT_TRUE(t_image.Flip(true));
    ASSERT_TRUE(t_image.CopyBitmapAtSize(20, 10, t_bitmap));
    EXPECT_EQ(t_bitmap->Row(5)[0], t_back);
    EXPECT_EQ(t_bitmap->Row(5)[19], 0xFFFF0000u);
    ZVImageBitmapDestroy(t_bitmap);

    // Unflipped and turned a quarter anticlockwise: the right half (back colour) rises to the top. The
    // turned bounds are 11 x 20 (a quarter turn takes no shortcut), the drawing centred in them.
    ASSERT_TRUE(t_image.Flip(true));
    t_image.SetAngle(90);
    ASSERT_TRUE(t_image.CopyBitmapAtSize(11, 20, t_bitmap));
    EXPECT_EQ(t_bitmap->Row(0)[1], t_back);
    EXPECT_EQ(t_bitmap->Row(9)[9], t_back);
    EXPECT_EQ(t_bitmap->Row(10)[1], 0xFFFF0000u);
    EXPECT_EQ(t_bitmap->Row(19)[9], 0xFFFF0000u);
    ZVImageBitmapDestroy(t_bitmap);
}

TEST(ImageVectorTest, AnUnplayableDrawingGivesNoBitmap)
{
    graphics_test::Drawing d;
    d.width = 0;
    std::vector<uint8_t> t_bytes = d.Op({0}).Bytes();
    ZVImage t_image;
    ZVImageRep *t_rep = nullptr;
    ASSERT_TRUE(ZVImageRepCreateWithData(t_bytes.data(), uint32_t(t_bytes.size()), t_rep));
    t_image.SetRep(t_rep);
    t_rep->Release();
    ZVImageBitmap *t_bitmap = nullptr;
    EXPECT_FALSE(t_image.CopyBitmapAtSize(10, 10, t_bitmap));
    EXPECT_EQ(t_bitmap, nullptr);
}
} // namespace

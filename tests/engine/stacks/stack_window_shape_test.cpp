// The shape a stack's window takes from its windowShape image: the plain screen shows no window, but the
// stack holds the shape the image gives, rebuilt when the image changes and dropped with the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/media/image.h"
#include "engine/media/image_window_shape.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class StackWindowShapeTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_file = std::filesystem::temp_directory_path() / ("window_shape_test_" + std::to_string(getpid()) + ".sov");
        std::ofstream(m_file) << "script \"Shaped\"\n"
                                 "on test\n"
                                 "  go to stack \"Shaped\"\n"
                                 "  create image \"soft\"\n"
                                 "  create image \"hard\"\n"
                                 "  create image \"opaque\"\n"
                                 "end test\n";
        ASSERT_NE(RunStackFile(m_file.string(), m_shaped), kZVExecStatusError);
        ASSERT_NE(m_shaped, nullptr);
        // 3 x 2 frames: partly transparent, all-or-nothing, and opaque.
        Fill("soft", {0xFF102030, 0x80FF0000, 0x00123456, 0xFF010101, 0x40000000, 0xFFFFFFFF});
        Fill("hard", {0xFF102030, 0x00000000, 0xFF123456, 0x00000000, 0xFF000000, 0xFF000000});
        Fill("opaque", {0xFF102030, 0xFF000000, 0xFF123456, 0xFF010101, 0xFF000000, 0xFFFFFFFF});
    }
    void TearDown() override
    {
        std::filesystem::remove(m_file);
        ScriptTest::TearDown();
    }
    ZVImage *Image(const char *p_name)
    {
        return ZVImageCast(ZVStackFindObjectByName(m_shaped, kZVChunkTypeImage, ZVNAME(p_name)));
    }
    void Fill(const char *p_name, const std::vector<uint32_t> &p_pixels)
    {
        ZVImage *t_image = Image(p_name);
        ASSERT_NE(t_image, nullptr) << p_name;
        ZVImageBitmap *t_bitmap = nullptr;
        ASSERT_TRUE(ZVImageBitmapCreate(3, 2, t_bitmap));
        for (uint32_t i = 0; i < 6; i++)
            t_bitmap->Row(i / 3)[i % 3] = p_pixels[i];
        ZVImageBitmapCheckTransparency(t_bitmap);
        t_image->SetFlag(kZVImageFlagDontDither, true);
        ASSERT_TRUE(t_image->SetFromBitmap(t_bitmap, true));
        ZVImageBitmapDestroy(t_bitmap);
    }
    void Do(const std::string &p_body)
    {
        ASSERT_NE(Run(p_body), kZVExecStatusError) << p_body;
    }
    void Shape(const char *p_image)
    {
        Do("set the windowShape of stack \"Shaped\" to the id of image \"" + std::string(p_image) +
           "\" of stack \"Shaped\"");
    }

    std::filesystem::path m_file;
    ZVStack *m_shaped = nullptr;
};

} // namespace

// Soft edges give an alpha plane of the pixels' alpha; all-or-nothing transparency gives a region; an
// opaque image, no image and 0 give none.
TEST_F(StackWindowShapeTest, TheImageDecidesTheKindOfShape)
{
    ASSERT_TRUE(m_shaped->IsOpen());
    EXPECT_EQ(m_shaped->GetWindowShape(), nullptr);
    Shape("soft");
    const ZVWindowShape *t_shape = m_shaped->GetWindowShape();
    ASSERT_NE(t_shape, nullptr);
    EXPECT_FALSE(t_shape->IsRegion());
    EXPECT_EQ(t_shape->width, 3u);
    EXPECT_EQ(t_shape->height, 2u);
    const uint8_t t_alpha[] = {0xFF, 0x80, 0x00, 0xFF, 0x40, 0xFF};
    for (uint32_t i = 0; i < 6; i++)
        EXPECT_EQ(t_shape->AlphaAt(i % 3, i / 3), t_alpha[i]) << i;

    // Changing from one image to another rebuilds the shape.
    Shape("hard");
    t_shape = m_shaped->GetWindowShape();
    ASSERT_NE(t_shape, nullptr);
    EXPECT_TRUE(t_shape->IsRegion());
    EXPECT_NE(t_shape->region, nullptr);
    EXPECT_EQ(t_shape->alpha, nullptr);

    Shape("opaque");
    EXPECT_EQ(m_shaped->GetWindowShape(), nullptr);
    Shape("soft");
    ASSERT_NE(m_shaped->GetWindowShape(), nullptr);
    Do("set the windowShape of stack \"Shaped\" to 0");
    EXPECT_EQ(m_shaped->GetWindowShape(), nullptr);
    Do("set the windowShape of stack \"Shaped\" to 987654");
    EXPECT_EQ(m_shaped->GetWindowShape(), nullptr);
    EXPECT_EQ(m_shaped->GetWindowShapeId(), 987654u);
}

// The shape goes with the window when the stack closes and comes back when it opens again.
TEST_F(StackWindowShapeTest, ClosingDropsTheShapeAndOpeningRebuildsIt)
{
    Shape("soft");
    ASSERT_NE(m_shaped->GetWindowShape(), nullptr);
    Do("close stack \"Shaped\"");
    EXPECT_FALSE(m_shaped->IsOpen());
    EXPECT_EQ(m_shaped->GetWindowShape(), nullptr);
    Do("go to stack \"Shaped\"");
    ASSERT_TRUE(m_shaped->IsOpen());
    ASSERT_NE(m_shaped->GetWindowShape(), nullptr);
    EXPECT_EQ(m_shaped->GetWindowShape()->width, 3u);
}

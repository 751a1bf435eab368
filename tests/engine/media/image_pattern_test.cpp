// Test links: the whole engine
// The shared list of image patterns: every object that fills with one image shares its pattern, counted
// by uses; the pattern goes with the last use, and what the list does not hold is left alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/media/image_pattern.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class ImagePatternListTest : public ScriptTest
{
};

} // namespace

TEST_F(ImagePatternListTest, OneImageGivesOnePatternSharedByItsUses)
{
    std::filesystem::path t_file = std::filesystem::temp_directory_path() / "qv_image_pattern_list.sov";
    {
        std::ofstream t_out(t_file);
        t_out << "script \"Patterns\"\n"
                 "on test\n"
                 "  global gTile\n"
                 "  create graphic \"Source\"\n"
                 "  set the rect of it to 0,0,4,4\n"
                 "  set the filled of it to true\n"
                 "  import snapshot from graphic \"Source\"\n"
                 "  put the id of it into gTile\n"
                 "end test\n";
    }
    ZVStack *t_stack = nullptr;
    testing::internal::CaptureStdout();
    ZVExecStatus t_status = RunStackFile(t_file.string(), t_stack);
    testing::internal::GetCapturedStdout();
    std::filesystem::remove(t_file);
    ASSERT_NE(t_status, kZVExecStatusError);
    ASSERT_NE(t_stack, nullptr);
    uint32_t t_id = uint32_t(std::stoul(Global("gTile")));

    uint32_t t_before = ZVImagePatternListCount();
    ZVImagePattern *t_first = ZVImagePatternListAcquire(t_id, t_stack);
    ZVImagePattern *t_second = ZVImagePatternListAcquire(t_id, t_stack);
    ASSERT_NE(t_first, nullptr);
    EXPECT_EQ(t_first, t_second);
    EXPECT_EQ(ZVImagePatternListCount(), t_before + 1);
    ZVPattern *t_pattern = ZVImagePatternGetPattern(t_first);
    ASSERT_NE(t_pattern, nullptr);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(ZVPatternGetImageSize(t_pattern, w, h));
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 4u);

    ZVImagePatternListRelease(t_first);
    EXPECT_EQ(ZVImagePatternListCount(), t_before + 1);
    ZVImagePatternListRelease(t_second);
    EXPECT_EQ(ZVImagePatternListCount(), t_before);
    // Gone from the list, the entry is nothing the list will touch again.
    EXPECT_EQ(ZVImagePatternGetPattern(t_first), nullptr);
    ZVImagePatternListRelease(t_first);
    EXPECT_EQ(ZVImagePatternListCount(), t_before);

    // No image of the id: no pattern.
    EXPECT_EQ(ZVImagePatternListAcquire(t_id + 1000, t_stack), nullptr);
    EXPECT_EQ(ZVImagePatternListCount(), t_before);
}

// Controls made by create, as a card is built from a script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/stacks/stack.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class ExecCreationTest : public ScriptTest
{
};

// A script names the control it made by its long id in `it`, and looks it up by that id at once. Each new
// control is in its stack's id cache from the start, so that lookup reads no other control of the card:
// found by a scan of the card instead, building a card of n controls read about n*n/2 of them.
TEST_F(ExecCreationTest, CreatedControlsAreFoundByIdWithoutAScanOfTheCard)
{
    std::filesystem::path t_file =
        std::filesystem::temp_directory_path() / ("exec_creation_" + std::to_string(getpid()) + ".sov");
    std::ofstream(t_file) << "script \"Creation\"\n"
                             "on test\n"
                             "  global gIds\n"
                             "  put empty into gIds\n"
                             "  create button \"B\"\n"
                             "  put word 3 of it & return after gIds\n"
                             "  create graphic\n"
                             "  put word 3 of it & return after gIds\n"
                             "  create field \"F\"\n"
                             "  put word 3 of it after gIds\n"
                             "end test\n";
    ZVStack *t_stack = nullptr;
    ASSERT_NE(RunStackFile(t_file.string(), t_stack), kZVExecStatusError);
    std::filesystem::remove(t_file);
    ASSERT_NE(t_stack, nullptr);
    std::string t_ids = Global("gIds");
    const char *const kKinds[] = {"button", "graphic", "field"};
    size_t t_start = 0;
    for (const char *t_kind : kKinds)
    {
        size_t t_end = t_ids.find('\n', t_start);
        uint32_t t_id = uint32_t(std::stoul(t_ids.substr(t_start, t_end - t_start)));
        ZVObject *t_cached = t_stack->FindObjectInIdCache(t_id);
        ASSERT_NE(t_cached, nullptr) << t_kind << " id " << t_id;
        EXPECT_EQ(t_cached->GetId(), t_id) << t_kind;
        t_start = t_end == std::string::npos ? t_ids.size() : t_end + 1;
    }
}

} // namespace

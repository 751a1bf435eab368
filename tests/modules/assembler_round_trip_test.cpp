// The disassembler prints a compiled module in the assembler's own form: assembling that text gives the
// same bytes again, for every built-in module and every module the tests load.
#include <filesystem>

#include "tests/modules/module_test_support.h"

namespace
{

// The command succeeds only when the shell reports status 0, so a missing assembler fails just as
// a rejected source does. Joining stderr to stdout puts the assembler's messages in the test's own
// output.
bool RunCommand(const std::string &p_command)
{
    return std::system((p_command + " 2>&1").c_str()) == 0;
}

} // namespace

// Each source is assembled, disassembled and assembled again, and the two binaries are compared.
// The text itself is not compared with the source.
TEST(AssemblerTest, DisassembledModulesAssembleToTheSameBytes)
{
    std::vector<std::filesystem::path> t_sources;
    for (const char *t_dir : {QV_BUILTIN_SOURCES_DIR, QV_MODULE_TESTS_DIR "/standard", QV_MODULE_TESTS_DIR "/../scripts/modules/fixtures"})
        for (const auto &t_entry : std::filesystem::directory_iterator(t_dir))
            if (t_entry.path().extension() == ".src")
                t_sources.push_back(t_entry.path());
    // Without this floor of 16 sources, a wrong or emptied folder would let the loop pass having
    // checked next to nothing.
    ASSERT_GT(t_sources.size(), 15u);
    // The process id keeps test programs running at the same time out of each other's files.
    std::filesystem::path t_scratch = std::filesystem::path(testing::TempDir()) / ("qvrt_" + std::to_string(getpid()));
    std::filesystem::create_directories(t_scratch / "again");
    for (const std::filesystem::path &t_source : t_sources)
    {
        std::string t_name = t_source.filename().string();
        std::string t_first = (t_scratch / (t_name + ".qvm")).string();
        // The text keeps the source's file name; the "again" folder keeps the second binary from
        // overwriting the first.
        std::string t_text = (t_scratch / "again" / t_name).string();
        std::string t_second = (t_scratch / "again" / (t_name + ".qvm")).string();
        ASSERT_TRUE(RunCommand(std::string(QV_ASSEMBLER) + " " + t_source.string() + " -o " + t_first)) << t_name;
        ASSERT_TRUE(RunCommand(std::string(QV_ASSEMBLER) + " -d " + t_first + " -o " + t_text)) << t_name;
        ASSERT_TRUE(RunCommand(std::string(QV_ASSEMBLER) + " " + t_text + " -o " + t_second)) << t_name;
        // A mismatch prints the disassembled text and goes on to the next source.
        EXPECT_EQ(qvtest::ReadFile(t_first), qvtest::ReadFile(t_second)) << t_name << "\n" << qvtest::ReadFile(t_text);
    }
    std::filesystem::remove_all(t_scratch);
}

// The committed fixtures of the script tests are what the assembler makes of their sources.
TEST(AssemblerTest, ScriptFixturesMatchTheirSources)
{
    std::string t_dir = QV_MODULE_TESTS_DIR "/../scripts/modules/fixtures/";
    std::string t_out = testing::TempDir() + "qvfx_" + std::to_string(getpid()) + ".qvm";
    for (const char *t_name : {"greet", "shout", "failing", "mapped", "convert", "bottomless", "outs", "type_bindings"})
    {
        ASSERT_TRUE(RunCommand(std::string(QV_ASSEMBLER) + " " + t_dir + t_name + ".src -o " + t_out)) << t_name;
        // A changed source needs its .qvm assembled again, or this comparison fails.
        EXPECT_EQ(qvtest::ReadFile(t_out), qvtest::ReadFile(t_dir + t_name + ".qvm")) << t_name;
    }
    std::remove(t_out.c_str());
}

// Runs every script test: tests/scripts/<area>/<name>.sov is the script of a stack, its handler "test" is
// sent once, and what the script writes through the message box (standard output without a user
// interface) must equal <name>.out beside it. A script whose message ends in an error adds the execution
// error lines after its output, so that expected failures are written down too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/engine/commands/script_fixture.h"

namespace
{
std::string ReadFile(const std::filesystem::path &p_path)
{
    std::ifstream t_in(p_path, std::ios::binary);
    std::stringstream t_text;
    t_text << t_in.rdbuf();
    return t_text.str();
}

std::vector<std::string> ScriptTests()
{
    std::vector<std::string> t_names;
    for (const auto &t_entry : std::filesystem::recursive_directory_iterator(QV_SCRIPT_TESTS_DIR))
        if (t_entry.path().extension() == ".sov")
            t_names.push_back(std::filesystem::relative(t_entry.path(), QV_SCRIPT_TESTS_DIR).replace_extension().string());
    std::sort(t_names.begin(), t_names.end());
    return t_names;
}

class ScriptFileTest : public ScriptTest, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(ScriptFileTest, WritesItsExpectedOutput)
{
    const std::filesystem::path t_base = std::filesystem::path(QV_SCRIPT_TESTS_DIR) / GetParam();
    std::filesystem::path t_script = t_base, t_expected = t_base;
    t_script += ".sov";
    t_expected += ".out";
    ASSERT_TRUE(std::filesystem::exists(t_expected)) << t_expected << " is missing";

    g_exec_errors.Clear();
    ASSERT_TRUE(m_stack->SetScript(ReadFile(t_script))) << "the script does not parse";
    FILE *t_errors = std::tmpfile();
    ZVMessagePathSetErrorStream(t_errors);
    testing::internal::CaptureStdout();
    ZVExecStatus t_status = ZVObjectMessage(m_stack, ZVNAME("test"), nullptr, true, true, false);
    std::string t_output = testing::internal::GetCapturedStdout();
    ZVMessagePathSetErrorStream(nullptr);
    if (t_errors != nullptr)
        std::fclose(t_errors);
    if (t_status == kZVExecStatusError)
    {
        ZVAutoRelease<ZVStringRef> t_lines;
        if (g_exec_errors.CopyAsString(t_lines.Out()))
            t_output += std::string("error lines:\n") + ZVStringGetCString(t_lines.Get()) + "\n";
    }
    EXPECT_EQ(t_output, ReadFile(t_expected));
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptFileTest, ::testing::ValuesIn(ScriptTests()),
                         [](const ::testing::TestParamInfo<std::string> &p_info) {
                             std::string t_name = p_info.param;
                             for (char &c : t_name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return t_name;
                         });
} // namespace

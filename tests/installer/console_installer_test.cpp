// The console installer example: built into an installer, it runs as a process without a user interface,
// drives its own button and field through the input simulation commands and asks its question on the
// console, answered here through its standard input.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace
{

// The command with both output streams, appended to r_output; its exit code.
int RunCommand(const std::string &p_command, std::string &r_output)
{
    ProcessResult t_result = ::RunCommand(p_command + " 2>&1");
    r_output += t_result.output;
    return t_result.exit_code;
}

// The installer is built once for the tests of this file.
class ConsoleInstallerTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_root = fs::path(testing::TempDir()) / ("console_installer_" + std::to_string(getpid()));
        fs::remove_all(s_root);
        fs::create_directories(s_root);
        fs::permissions(s_root, fs::perms::owner_all);
        s_installer = s_root / "installer";
        std::string t_example = std::string(QV_EXAMPLES_DIR) + "/console_installer";
        s_build_status = RunCommand(std::string("'") + QV_BUILDER_PATH + "' --engine '" + QV_PROGRAM_PATH +
                                        "' --project '" + t_example + "/project.sov' --startup '" + t_example +
                                        "/startup.txt' --output '" + s_installer.string() + "'",
                                    s_build_output);
    }
    static void TearDownTestSuite() { fs::remove_all(s_root); }

    void SetUp() override { ASSERT_EQ(s_build_status, 0) << s_build_output; }

    // The runs of one test share a runtime folder of their own, where a running installer is found by a
    // later start.
    std::string Command(const std::string &p_arguments)
    {
        return "XDG_RUNTIME_DIR='" + s_root.string() + "' '" + s_installer.string() + "' -ui" + p_arguments;
    }

    int Run(const std::string &p_input, std::string &r_output)
    {
        return RunCommand("printf '" + p_input + "' | " + Command(""), r_output);
    }

    static inline fs::path s_root;
    static inline fs::path s_installer;
    static inline int s_build_status = -1;
    static inline std::string s_build_output;
};

TEST_F(ConsoleInstallerTest, DrivesItsCardAndTakesTheAnswerFromStandardInput)
{
    std::string t_output;
    EXPECT_EQ(Run("no\\n", t_output), 0) << t_output;
    const char *const kLines[] = {
        "console installer: mouseDown\n",
        "console installer: mouseUp\n",
        "console installer: the log field holds abc\n",
        "console installer: layers 1 2\n",
        "console installer: after relayer 2 1\n",
        "console installer: Install disabled true\n",
        "console installer: Install hilited true\n",
        "Install? [Yes/No]\n",
        "console installer: the user answered No\n",
        "console installer: buttons after paste 2\n",
        "console installer: done\n",
    };
    size_t t_at = 0;
    for (const char *t_line : kLines)
    {
        size_t t_found = t_output.find(t_line, t_at);
        EXPECT_NE(t_found, std::string::npos) << "missing, or out of order: " << t_line << t_output;
        if (t_found != std::string::npos)
            t_at = t_found;
    }
}

TEST_F(ConsoleInstallerTest, TheEndOfInputIsACancel)
{
    std::string t_output;
    EXPECT_EQ(Run("", t_output), 1) << t_output;
    EXPECT_NE(t_output.find("console installer: no answer, nothing installed"), std::string::npos) << t_output;
}

TEST_F(ConsoleInstallerTest, ASecondStartForwardsItsArgumentsToTheRunningInstaller)
{
    // The first start stays, after its work, until a second start hands it its arguments.
    std::string t_first_output;
    FILE *t_first = popen(("printf 'yes\\n' | " + Command(" stay") + " 2>&1").c_str(), "r");
    ASSERT_NE(t_first, nullptr);
    char t_line[512];
    bool t_waiting = false;
    while (!t_waiting && fgets(t_line, sizeof(t_line), t_first) != nullptr)
    {
        t_first_output += t_line;
        t_waiting = strstr(t_line, "console installer: waiting for a second start") != nullptr;
    }
    ASSERT_TRUE(t_waiting) << t_first_output;

    std::string t_second_output;
    EXPECT_EQ(RunCommand(Command(" 'second start' /a/path") + " </dev/null", t_second_output), 0);
    // The second start did none of the installer's work.
    EXPECT_EQ(t_second_output.find("console installer: starting"), std::string::npos) << t_second_output;

    while (fgets(t_line, sizeof(t_line), t_first) != nullptr)
        t_first_output += t_line;
    int t_status = pclose(t_first);
    EXPECT_TRUE(WIFEXITED(t_status) && WEXITSTATUS(t_status) == 0) << t_first_output;
    EXPECT_NE(t_first_output.find("console installer: a second start forwarded 3 arguments: [-ui] [second start] "
                                  "[/a/path]"),
              std::string::npos)
        << t_first_output;
}

} // namespace

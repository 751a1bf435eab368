// The program: its options and "$" variables, its fatal start-up report and exit codes as a process, and
// the main-loop fibers' stack size.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "engine/objects/engine_globals.h"
#include "engine/script/global_properties.h"
#include "engine/script/variable.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "platform/fiber.h"
#include "engine/runtime/main_loop.h"
#include "engine/program/program.h"
#include "tests/support/run_program.h"

namespace
{

std::string GlobalText(const char *p_name)
{
    ZVVariable *t_variable;
    if (!ZVVariableLookupGlobal(ZVNAME(p_name), t_variable))
        return "<none>";
    ZVValueRef t_value = t_variable->GetValueRef();
    if (t_value == nullptr)
        return "<empty>";
    if (ZVValueGetTypeCode(t_value) == kZVValueTypeCodeNumber)
        return std::to_string(int(ZVNumberFetchAsReal((ZVNumberRef)t_value)));
    return ZVStringGetCString((ZVStringRef)t_value);
}

// Runs the built program with the arguments; the output is what it wrote to standard error.
ProcessResult RunProgramErrors(const std::string &p_arguments)
{
    // The order of the redirections matters: standard error is first pointed at the captured
    // output, then standard output alone is dropped. The other way round both would be lost. The
    // path is quoted but the arguments are not, so the shell splits "-ui -g" into two.
    return RunCommand(std::string("'") + QV_PROGRAM_PATH + "' " + p_arguments + " 2>&1 >/dev/null");
}

} // namespace

TEST(ProgramOptionTest, OptionsAreReadAndOtherArgumentsBecomeDollarVariables)
{
    ZVEngineSetGlobalDefaults();
    // Each case is a command line without the program name. "-g" takes the next word even if it
    // looks like an option: in "-g -u after" the "-u" is used up and "after" becomes "$1".
    // Matching is case-sensitive, so "-U" is kept as an ordinary argument.
    const struct
    {
        std::vector<const char *> arguments;
        bool ok;
        // "$1" and "$#" afterwards (only checked on success).
        const char *first;
        // The count includes "$0": "-h stack.sov" keeps both words, which makes "3".
        const char *count;
    } kCases[] = {
        {{}, true, nullptr, "1"},
        {{"C:\\dir\\file.txt"}, true, "C:\\dir\\file.txt", "2"},
        {{"-h", "stack.sov"}, true, "-h", "3"},
        {{"-u", "-m", "-x", "-s", "+s", "-n", "alone"}, true, "alone", "2"},
        {{"-g", "-u", "after"}, true, "after", "2"},
        {{"-geometry", "10x10"}, true, nullptr, "1"},
        {{"-v", "12", "-display", ":0", "x"}, true, "x", "2"},
        {{"-U"}, true, "-U", "2"},
        {{"word", "-g"}, false, nullptr, nullptr},
        {{"-v", "-5"}, false, nullptr, nullptr},
        {{"-v", "five"}, false, nullptr, nullptr},
        {{"-v"}, false, nullptr, nullptr},
        {{"-d", "-u"}, false, nullptr, nullptr},
    };
    // The defaults are set once, before the loop, so switches turned by one case carry over to the
    // next and to the checks after the loop.
    for (const auto &t_case : kCases)
    {
        std::vector<ZVStringRef> t_argv;
        t_argv.push_back(ZVSTR("/opt/quorvane"));
        for (const char *t_argument : t_case.arguments)
            t_argv.push_back(ZVSTR(t_argument));
        // Several cases begin with "-v", so the label narrows a failure down without always naming
        // a single case.
        std::string t_label = t_case.arguments.empty() ? "(none)" : t_case.arguments[0];
        // The capture ends before the first assertion, because a failed ASSERT returns at once and
        // would leave standard error captured for later tests.
        testing::internal::CaptureStderr();
        bool t_ok = ZVEngineReadCommandLine(int32_t(t_argv.size()), t_argv.data());
        std::string t_errors = testing::internal::GetCapturedStderr();
        ASSERT_EQ(t_ok, t_case.ok) << t_label;
        if (!t_ok)
        {
            EXPECT_NE(t_errors.find(": bad "), std::string::npos) << t_label;
            continue;
        }
        EXPECT_EQ(GlobalText("$0"), "/opt/quorvane") << t_label;
        EXPECT_EQ(GlobalText("$#"), t_case.count) << t_label;
        if (t_case.first != nullptr)
        {
            EXPECT_EQ(GlobalText("$1"), t_case.first) << t_label;
        }
    }
    EXPECT_FALSE(g_engine.map_files);
    EXPECT_TRUE(ZVEngineGetScreenNoPixmaps());
    EXPECT_TRUE(ZVEngineHasNoUserInterface());
    // The flag is global to the test process, so it is put back for the tests that follow.
    ZVEngineSetNoUserInterface(false);
}

TEST(ProgramOptionTest, FilesOptionTurnsOnFullSecureMode)
{
    ZVEngineSetGlobalDefaults();
    ZVStringRef t_argv[] = {ZVSTR("/opt/quorvane"), ZVSTR("-files")};
    ASSERT_TRUE(ZVEngineReadCommandLine(2, t_argv));
    EXPECT_TRUE(g_engine.secure_mode);
    // The exact comparison fails on a missing bit as well as on an extra one.
    EXPECT_EQ(g_engine.security, 2047u);
}

TEST(ProgramProcessTest, TheProgramWithoutAProjectCapsuleFailsToStartAsACorruptedInstaller)
{
    // The engine is an installer: it carries no ".project" section until the builder adds one.
    ProcessResult t_result = RunProgramErrors("-ui");
    // A process keeps only the low eight bits of its exit code, so -1 arrives as 255.
    EXPECT_EQ(t_result.exit_code, 255);
    EXPECT_NE(t_result.output.find("ERROR: Initialization Error: installer corrupted\n"), std::string::npos)
        << t_result.output;
}

TEST(ProgramProcessTest, AFailedStartUpIsReportedOnStandardErrorWithExitCodeMinusOne)
{
    // "-g" as the last argument has no geometry to skip.
    ProcessResult t_result = RunProgramErrors("-ui -g");
    EXPECT_EQ(t_result.exit_code, 255);
    // Two lines are expected: the option reader's own complaint, then the general report, which
    // has no reason to give.
    EXPECT_NE(t_result.output.find(": bad geometry\n"), std::string::npos) << t_result.output;
    EXPECT_NE(t_result.output.find("ERROR: Initialization Error: unknown reason\n"), std::string::npos)
        << t_result.output;
    // This host has no windowed screen: without "-u" the screen cannot open and start-up fails.
    t_result = RunProgramErrors("");
    EXPECT_EQ(t_result.exit_code, 255);
    // Only the prefix is compared, so the reason given for the screen may vary.
    EXPECT_NE(t_result.output.find("ERROR: Initialization Error: "), std::string::npos)
        << t_result.output;
}

class MainLoopFiberTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ZVEngineSetGlobalDefaults();
        ZVEngineSetQuit(false);
    }
    // The reserve limit, the requested size and the quit flag outlive a test, so each is put back
    // even after a failed assertion.
    void TearDown() override
    {
        ZVFiberSetReserveLimit(0);
        ZVEngineSetRequestedStackSize(8u * 1024u * 1024u);
        ZVEngineSetQuit(false);
    }
};

TEST_F(MainLoopFiberTest, AStackLimitThatCannotBeHadStepsDownByOneMebibyte)
{
    const uint32_t kMiB = 1024u * 1024u;
    // With 5.5 MiB asked for and 3 MiB allowed, the sizes tried are 5.5, 4.5, 3.5 and 2.5 MiB, and
    // the last is the first to fit. The requested size itself is lowered to it.
    ZVEngineSetRequestedStackSize(5 * kMiB + kMiB / 2);
    ZVFiberSetReserveLimit(3 * kMiB);
    // With nothing open the first step on the fiber quits.
    ASSERT_TRUE(ZVEngineRunMainLoopFibers());
    EXPECT_TRUE(ZVEngineGetQuit());
    EXPECT_EQ(ZVEngineGetRequestedStackSize(), 2 * kMiB + kMiB / 2);
    EXPECT_EQ(ZVEngineGetStackSizeInUse(), 2 * kMiB + kMiB / 2);
    // The recursion limit stays below the stack in use.
    EXPECT_EQ(g_engine.recursion_limit, 400000u);

    // The first run left the quit flag set; the second has to start without it.
    ZVEngineSetQuit(false);
    ZVFiberSetReserveLimit(65536);
    // A request of 1000 bytes is raised to 65536, which is exactly the reserve limit, so a size
    // equal to the limit is still granted.
    ZVEngineSetRequestedStackSize(1000);
    ASSERT_TRUE(ZVEngineRunMainLoopFibers());
    EXPECT_EQ(ZVEngineGetStackSizeInUse(), 65536u);
    // So small a stack leaves no room for recursion, and the limit stops at 0.
    EXPECT_EQ(g_engine.recursion_limit, 0u);
}

TEST_F(MainLoopFiberTest, NoFiberAtAnySizeGivesUp)
{
    ZVEngineSetRequestedStackSize(3u * 1024u * 1024u);
    // No size from 3 MiB downwards fits into one byte. The call then reports failure without
    // running a step, which is why the quit flag stays clear.
    ZVFiberSetReserveLimit(1);
    EXPECT_FALSE(ZVEngineRunMainLoopFibers());
    EXPECT_FALSE(ZVEngineGetQuit());
}

TEST(ProgramProcessTest, TheWindowEventPostsAreExportedUnderTheirPlainNames)
{
    std::string t_command = std::string("nm -D --defined-only '") + QV_PROGRAM_PATH + "'";
    FILE *t_pipe = popen(t_command.c_str(), "r");
    ASSERT_NE(t_pipe, nullptr);
    std::string t_symbols;
    char t_buffer[4096];
    size_t t_read;
    while ((t_read = fread(t_buffer, 1, sizeof(t_buffer), t_pipe)) > 0)
        t_symbols.append(t_buffer, t_read);
    // A non-zero status means that nm itself failed, which would otherwise look like missing
    // symbols.
    ASSERT_EQ(pclose(t_pipe), 0);
    // " T " marks a global function in nm's output. With the line end straight after the name,
    // neither a mangled C++ name nor a longer name can match.
    for (const char *t_name :
         {"ZVEventQueuePostWindowReshape", "ZVEventQueuePostMouseFocus", "ZVEventQueuePostMousePress",
          "ZVEventQueuePostMousePosition", "ZVEventQueuePostKeyFocus", "ZVEventQueuePostKeyPress",
          "ZVEventQueuePostImeCompose"})
        EXPECT_NE(t_symbols.find(std::string(" T ") + t_name + "\n"), std::string::npos) << t_name;
}

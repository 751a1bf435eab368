// The installer's mode answers that depend on engine state: saving the project stack, the environment
// name, the start-up error text and the relaunch name.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "capsule_fixture.h"
#include "engine/objects/engine_globals.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "installer/installer_startup.h"
#include "installer/mode_hooks.h"
#include "engine/program/program.h"

namespace
{

// Anything that is not a string reads as empty here, a number as well as no value. The type code
// is checked first because the cast below relies on it.
std::string ResultText()
{
    ZVValueRef t_value = ZVExecGetResultVariable()->GetValueRef();
    if (t_value == nullptr || ZVValueGetTypeCode(t_value) != kZVValueTypeCodeString)
        return "";
    return ZVStringGetCString(static_cast<ZVStringRef>(t_value));
}

// A missing file reads as an empty string, so the comparisons with fixed contents fail for it too.
std::string FileText(const std::string &p_path)
{
    std::ifstream t_file(p_path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(t_file)), std::istreambuf_iterator<char>());
}

// Loads two script stacks through the same capsule reader that the start-up uses. "Mode Project"
// has a relaunch handler and "Mode Helper" has none, a difference that the relaunch test depends
// on.
class ModeHooksTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVDispatcherInitialize());
        // The result variable is shared by the whole engine, so text from an earlier test could
        // otherwise pass for an answer in this one.
        ZVExecGetResultVariable()->Clear();
        // The project stack and one auxiliary stack, read from a capsule as the start-up reads them.
        Bytes t_stored =
            MakeCapsule({{kZVCapsuleSectionProjectScriptStack,
                          TextBytes("script \"Mode Project\"\non relaunch\n  return \"no\"\nend relaunch\n")},
                         {kZVCapsuleSectionAuxiliaryScriptStack, TextBytes("script \"Mode Helper\"\n")}});
        ZVCapsuleReader *t_reader;
        ASSERT_TRUE(ZVCapsuleReaderCreate(ZVInstallerCapsuleSection, &m_context, t_reader));
        ASSERT_TRUE(ZVCapsuleReaderFillFromMemory(t_reader, t_stored.data(), uint32_t(t_stored.size()), true));
        // The outcome is kept in a variable so that the reader is destroyed before the assertion,
        // which would leave SetUp at once on failure.
        bool t_read = ZVCapsuleReaderProcess(t_reader);
        ZVCapsuleReaderDestroy(t_reader);
        ASSERT_TRUE(t_read) << ResultText();
        ASSERT_NE(m_context.project_stack, nullptr);
        m_folder = testing::TempDir() + "mode_hooks_" + std::to_string(getpid());
    }
    // The default stack is cleared while the dispatcher still exists, because a test may have set
    // it to one of the dispatcher's stacks. Most tests write neither file, and the failing unlink
    // then has no effect.
    void TearDown() override
    {
        ZVEngineSetDefaultStack(nullptr);
        ZVDispatcherFinalize();
        unlink((m_folder + ".project").c_str());
        unlink((m_folder + ".helper").c_str());
    }

    ZVStack *Helper()
    {
        return g_dispatcher->FindStackByName(ZVNAME("Mode Helper"));
    }

    ZVInstallerStartupContext m_context;
    std::string m_folder;
};

} // namespace

TEST_F(ModeHooksTest, SavingTheProjectStackFailsAndLeavesTheFileButOtherStacksSave)
{
    // The file gets known contents, and the inner block closes it before the save, so a save that
    // so much as emptied the file would be noticed.
    std::string t_project_path = m_folder + ".project";
    {
        std::ofstream t_file(t_project_path);
        t_file << "untouched";
    }
    ZVAutoRelease<ZVStringRef> t_path;
    ASSERT_TRUE(ZVStringCreateWithCString(t_project_path.c_str(), t_path.Out()));
    ZVStack *t_project = static_cast<ZVStack *>(m_context.project_stack);
    // The refusal comes through the ordinary save call, with the error as status and the reason in
    // the result for the script.
    EXPECT_EQ(g_dispatcher->SaveScriptOnlyStack(t_project, t_path), kZVIOStatusError);
    EXPECT_EQ(ResultText(), "can't save into installer");
    EXPECT_EQ(FileText(t_project_path), "untouched");

    // Removes the refusal text, so that the message printed if the helper's save fails is that
    // save's own.
    ZVExecGetResultVariable()->Clear();
    ZVStack *t_helper = Helper();
    ASSERT_NE(t_helper, nullptr);
    // The path is the one just refused for the project stack, so the answer depends on which stack
    // is saved and not on the file.
    EXPECT_EQ(ZVModeCheckSaveTarget(t_helper, t_path), kZVIOStatusNormal);
    std::string t_helper_path = m_folder + ".helper";
    ZVAutoRelease<ZVStringRef> t_helper_file;
    ASSERT_TRUE(ZVStringCreateWithCString(t_helper_path.c_str(), t_helper_file.Out()));
    EXPECT_EQ(g_dispatcher->SaveScriptOnlyStack(t_helper, t_helper_file), kZVIOStatusNormal) << ResultText();
    EXPECT_NE(FileText(t_helper_path).find("script \"Mode Helper\""), std::string::npos) << FileText(t_helper_path);
}

TEST_F(ModeHooksTest, TheEnvironmentNamesTheInstallerWithOrWithoutAUserInterface)
{
    ZVEngineSetNoUserInterface(true);
    EXPECT_STREQ(ZVModeGetEnvironment(), "installer command line");
    // Besides checking the second name, this switches the user interface back on, so the
    // engine-wide setting does not stay changed for later tests.
    ZVEngineSetNoUserInterface(false);
    EXPECT_STREQ(ZVModeGetEnvironment(), "installer");
}

// A start-up failure may leave anything in the result. Text is shown as it is, but a number such
// as 7 is not turned into "7": the fixed text takes its place. The title is the same either way.
TEST_F(ModeHooksTest, TheStartupErrorTextIsTheResultWhenItIsText)
{
    struct Case
    {
        const char *what;
        bool text;
        const char *expected;
    };
    const Case kCases[] = {{"a text result", true, "installer corrupted"}, {"a number", false, "unknown reason"}};
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        if (t_case.text)
            ZVExecGetResultVariable()->SetNativeCharsFromString("installer corrupted");
        else
        {
            ZVAutoRelease<ZVNumberRef> t_number;
            ASSERT_TRUE(ZVNumberCreateWithInteger(7, t_number.Out()));
            ZVExecGetResultVariable()->SetValue(t_number);
        }
        ZVAutoRelease<ZVStringRef> t_title, t_message;
        ASSERT_TRUE(ZVModeGetStartupErrorText(t_title.Out(), t_message.Out()));
        EXPECT_STREQ(ZVStringGetCString(t_title), "Initialization Error");
        EXPECT_STREQ(ZVStringGetCString(t_message), t_case.expected);
    }
}

// The test sets no default stack at first, and the name is then the project's. Its relaunch
// handler returns "no", which does not matter here, as the handler only has to exist.
TEST_F(ModeHooksTest, TheRelaunchNameIsTheDefaultStacksAndCountsOnlyWithAHandler)
{
    ZVAutoRelease<ZVStringRef> t_name;
    EXPECT_TRUE(ZVModeGetRelaunchName(t_name.Out()));
    EXPECT_STREQ(ZVStringGetCString(t_name), "Mode Project");

    // The helper has no relaunch handler, so making it the default stack turns the answer to
    // false.
    ZVEngineSetDefaultStack(Helper());
    ZVAutoRelease<ZVStringRef> t_other;
    EXPECT_FALSE(ZVModeGetRelaunchName(t_other.Out()));
}

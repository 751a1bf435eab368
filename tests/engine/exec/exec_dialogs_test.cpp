// Without a user interface and without the project's dialog stacks, answer and ask ask on the console:
// the prompt on standard output, the reply a line of standard input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/exec/exec_dialogs.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class ConsoleDialogTest : public ScriptTest
{
  protected:
    void TearDown() override
    {
        RestoreInput();
        ScriptTest::TearDown();
    }

    // Standard input reads the text, then its end.
    void FeedInput(const std::string &p_text)
    {
        int t_pipe[2];
        ASSERT_EQ(pipe(t_pipe), 0);
        ASSERT_EQ(write(t_pipe[1], p_text.data(), p_text.size()), ssize_t(p_text.size()));
        close(t_pipe[1]);
        std::fflush(stdin);
        m_saved = dup(0);
        dup2(t_pipe[0], 0);
        close(t_pipe[0]);
        clearerr(stdin);
    }

    void RestoreInput()
    {
        if (m_saved < 0)
            return;
        dup2(m_saved, 0);
        close(m_saved);
        m_saved = -1;
        clearerr(stdin);
    }

    // Runs the body with the console fed; what it wrote to standard output.
    std::string RunWithInput(const std::string &p_input, const std::string &p_body)
    {
        FeedInput(p_input);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Run(p_body), kZVExecStatusNormal);
        std::string t_output = testing::internal::GetCapturedStdout();
        RestoreInput();
        return t_output;
    }

    int m_saved = -1;
};

TEST_F(ConsoleDialogTest, AnswerWritesThePromptAndTakesTheNamedButton)
{
    std::string t_output = RunWithInput("no\n", "answer \"Install?\" with \"Yes\" or \"No\"\n"
                                                "put it & \"|\" & the result into gR");
    EXPECT_EQ(t_output, "Install? [Yes/No]\n");
    EXPECT_EQ(Global("gR"), "No|");
}

TEST_F(ConsoleDialogTest, AnAnswerThatNamesNoButtonIsAskedAgain)
{
    std::string t_output = RunWithInput("maybe\n2\n", "answer \"Install?\" with \"Yes\" or \"No\" titled \"Setup\"\n"
                                                      "put it into gR");
    EXPECT_EQ(t_output, "Setup\nInstall? [Yes/No]\nSetup\nInstall? [Yes/No]\n");
    EXPECT_EQ(Global("gR"), "No");
}

TEST_F(ConsoleDialogTest, TheEndOfInputCancels)
{
    RunWithInput("", "answer \"Install?\" with \"Yes\" or \"No\"\nput \"[\" & it & \"]\" & the result into gR");
    EXPECT_EQ(Global("gR"), "[]Cancel");
    RunWithInput("", "ask \"Name?\"\nput \"[\" & it & \"]\" & the result into gR");
    EXPECT_EQ(Global("gR"), "[]Cancel");
}

TEST_F(ConsoleDialogTest, AskTakesTheLineOrTheDefaultForAnEmptyOne)
{
    std::string t_output = RunWithInput("/srv/app\n", "ask \"Where?\" with \"/opt\"\nput it into gR");
    EXPECT_EQ(t_output, "Where? (/opt)\n");
    EXPECT_EQ(Global("gR"), "/srv/app");
    RunWithInput("\n", "ask \"Where?\" with \"/opt\"\nput it into gR");
    EXPECT_EQ(Global("gR"), "/opt");
    // A password's default is not shown.
    t_output = RunWithInput("hunter2\n", "ask password \"Key?\" with \"old\"\nput it into gR");
    EXPECT_EQ(t_output, "Key?\n");
    EXPECT_EQ(Global("gR"), "hunter2");
}

// The print dialogs have no console form: without the host's dialogs they answer that there are none.
TEST_F(ConsoleDialogTest, PrintDialogsWithoutTheHostsAnswerThatThereAreNone)
{
    EXPECT_EQ(Run("answer printer\n  put it & \"/\" & the result into gR"), kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "non-system page setup dialogs not supported/Cancel");
}

TEST(ConsoleFileTypeTest, TheChosenPathPicksTheTypeListingItsExtension)
{
    struct Case
    {
        const char *path;
        const char *expected;
    };
    const Case kCases[] = {
        {"/a/b.TEXT", "Text"},     // caseless, a later extension of the type
        {"/a/b.png", "Images"},    // the second line of the first argument
        {"/a/b.gz", "Anything"},   // a type without extensions takes any file
        {"/a.d/b", "Anything"},    // the folder's dot is no extension
    };
    ZVStringRef t_types[2] = {nullptr, nullptr};
    ASSERT_TRUE(ZVStringCreateWithCString("Text|txt,text\nImages|png,jpg", t_types[0]));
    ASSERT_TRUE(ZVStringCreateWithCString("|skipped\nAnything", t_types[1]));
    for (const Case &t_case : kCases)
    {
        ZVAutoRelease<ZVStringRef> t_path, t_description;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.path, t_path.Out()));
        ASSERT_TRUE(ZVDialogsChooseFileType(t_path.Get(), t_types, 2, t_description.Out()));
        EXPECT_STREQ(ZVStringGetCString(t_description.Get()), t_case.expected) << t_case.path;
    }
    // Without a type that fits, the first one (where a dialog's type menu starts).
    ZVAutoRelease<ZVStringRef> t_path, t_first;
    ASSERT_TRUE(ZVStringCreateWithCString("/a/b.gz", t_path.Out()));
    ASSERT_TRUE(ZVDialogsChooseFileType(t_path.Get(), t_types, 1, t_first.Out()));
    EXPECT_STREQ(ZVStringGetCString(t_first.Get()), "Text");
    ZVValueRelease(t_types[0]);
    ZVValueRelease(t_types[1]);
}

} // namespace

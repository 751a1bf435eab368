// put, get and set in running handlers: containers and chunks, the message box, standard output, "it"
// and the number format.
#include "tests/engine/commands/script_fixture.h"

namespace
{

// Runs put, get and set inside real handlers and checks what they leave behind: the globals gR, gS
// and gT, the text captured from standard output, and the execution errors. It adds nothing to
// ScriptTest, whose Run, Global and Errors do the work. Tests that look at output start the
// capture before Run, because a put without a destination prints while the handler is running.
class PutTest : public ScriptTest
{
};

TEST_F(PutTest, PutPlacesValuesIntoAfterAndBeforeContainersAndChunks)
{
    struct Case
    {
        const char *body;
        const char *expected;
    } t_cases[] = {
        {"  put \"abc\" into gR", "abc"},
        {"  put \"abc\" into gR\n  put \"x\" after gR", "abcx"},
        {"  put \"abc\" into gR\n  put \"x\" before gR", "xabc"},
        {"  put \"abc\" into gR\n  put \"x\" after char 2 of gR", "abxc"},
        {"  put \"abc\" into gR\n  put \"x\" before char 2 of gR", "axbc"},
        {"  put \"abc\" into gR\n  put \"x\" into char 2 of gR", "axc"},
        {"  put \"a,b,c\" into gR\n  put \"Z\" into item 2 of gR", "a,Z,c"},
        {"  put 1,2 into gR", "1,2"},
        {"  put 5 into x[\"k\"]\n  put x[\"k\"] into gR", "5"},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.body);
        // gR keeps its value from one case to the next, but the cases do not depend on each other
        // because the first put into gR, or into the item it is built from, replaces what was
        // there.
        EXPECT_EQ(Run(t_case.body), kZVExecStatusNormal);
        EXPECT_EQ(Global("gR"), t_case.expected);
    }
}

TEST_F(PutTest, NumbersAreFormattedByTheNumberFormat)
{
    // Joining with empty turns the number into text on the spot, under the format in force, so 1 /
    // 3 is fixed as 0.33 and 2 / 4 as 0.50. gR is stored without that step and stays a number.
    Run("  put 1 / 3 into gR\n  set the numberFormat to \"0.00\"\n  put 1 / 3 & empty into gS\n"
        "  put 2 / 4 & empty into gT");
    EXPECT_EQ(Global("gS"), "0.33");
    EXPECT_EQ(Global("gT"), "0.50");
    // Global converts with a fresh context, so the handler's own numberFormat does not apply here.
    EXPECT_EQ(Global("gR"), "0.333333") << "a number keeps its value until it is turned into text";
}

TEST_F(PutTest, PutWithoutDestinationReplacesMsgAndPrintsInConsoleMode)
{
    testing::internal::CaptureStdout();
    Run("  put 5\n  put 6\n  put \"line\" & return");
    std::string t_output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(t_output, "5\n6\nline\n") << "one line feed, none added after a text ending in one";
    ZVVariable *t_msg = ZVVariableGetMessage();
    ASSERT_NE(t_msg, nullptr);
    ZVAutoRelease<ZVStringRef> t_text;
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ASSERT_TRUE(t_context.ConvertToString(t_msg->GetValueRef(), t_text.Out()));
    // Each put replaced the one before, so only the last text is left, with the line feed from
    // "return" as part of it.
    EXPECT_STREQ(ZVStringGetCString(t_text.Get()), "line\n");
}

TEST_F(PutTest, MsgchangedHandlerTakesTheOutputUnlessItPasses)
{
    testing::internal::CaptureStdout();
    Run("  put \"seen\"", "on msgchanged\n  global gT\n  put \"handled\" into gT\nend msgchanged\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Global("gT"), "handled");

    // Reading the captured output ended the first capture, so the second run needs its own.
    testing::internal::CaptureStdout();
    Run("  put \"shown\"", "on msgchanged\n  pass msgchanged\nend msgchanged\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown\n");
}

TEST_F(PutTest, PutIntoTheMessageBoxKeepsItsText)
{
    testing::internal::CaptureStdout();
    // Each statement prints the whole text of the box after the change and not just the piece
    // added, so the output grows from a to ab to cab.
    Run("  put \"a\" into msg\n  put \"b\" after message box\n  put \"c\" before msg");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\nab\ncab\n");
}

TEST_F(PutTest, ServerFormsFailWithOutputError)
{
    for (const char *t_body : {"  put header \"X: 1\"", "  put new header \"X: 1\"", "  put content \"c\"",
                               "  put markup \"m\"", "  put binary \"b\""})
    {
        SCOPED_TRACE(t_body);
        EXPECT_EQ(Run(t_body), kZVExecStatusError);
        // Run empties the execution errors first, so the 467 comes from this form and not from the
        // one before.
        EXPECT_EQ(FirstError(), 467u);
    }
}

TEST_F(PutTest, CookiesEvaluateTheirOperandsAndDoNothingElse)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run("  put secure httponly cookie \"id\" for \"/\" on \"example\" with 42 until 100\n"
                  "  put cookie \"n\" \"v\"\n  put \"done\" into gR"),
              kZVExecStatusNormal);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Global("gR"), "done");
    // The cookie is never sent, but its operands are still evaluated and converted, so a word
    // where a number is needed fails.
    EXPECT_EQ(Run("  put cookie \"id\" with 1 until \"soon\""), kZVExecStatusError);
    EXPECT_EQ(FirstError(), 467u) << "an expiry that is no number";
}

TEST_F(PutTest, MalformedPutsDoNotParse)
{
    for (const char *t_body : {"  put", "  put 1 onto", "  put 1 at x", "  put unicode header 1", "  put 1 into",
                               "  put secure 1", "  put httponly 1 into x"})
    {
        SCOPED_TRACE(t_body);
        EXPECT_FALSE(m_stack->SetScript(std::string("on test\n") + t_body + "\nend test\n"));
        // Run clears only the execution errors, and these scripts go straight to SetScript, so the
        // parse errors are emptied here between cases.
        g_parse_errors.Clear();
    }
}

TEST_F(PutTest, GetPutsTheValueIntoIt)
{
    // The second get overwrites "it", so the first value is moved to gR before that.
    Run("  get 2 + 3\n  put it into gR\n  get \"ab\" & \"c\"\n  put it into gS");
    EXPECT_EQ(Global("gR"), "5");
    EXPECT_EQ(Global("gS"), "abc");
}

TEST_F(PutTest, SetStoresPropertiesAndClearsTheResult)
{
    // With ";" as the delimiter "a;b" has two items; with a comma it would be a single one and
    // item 2 would be empty.
    Run("  set the itemDelimiter to \";\"\n  put \"a;b\" into x\n  put item 2 of x into gR");
    EXPECT_EQ(Global("gR"), "b");
    EXPECT_FALSE(m_stack->SetScript("on test\n  set the itemDelimiter \";\"\nend test\n")) << "\"to\" is required";
}

TEST_F(PutTest, FailedValueStopsTheHandler)
{
    EXPECT_EQ(Run("  put \"before\" into gR\n  put 1 / 0 into gR\n  put \"after\" into gR"), kZVExecStatusError);
    // The value is worked out before the container is touched, so the failed division leaves the
    // earlier text in place, and the third put is never reached.
    EXPECT_EQ(Global("gR"), "before");
    std::vector<uint32_t> t_errors = Errors();
    // Stops the test before the two entries below are read from a list that is too short.
    ASSERT_GE(t_errors.size(), 2u);
    // Innermost first: 153 from the division, then 465 from the put that needed its value.
    EXPECT_EQ(t_errors[0], 153u);
    EXPECT_EQ(t_errors[1], 465u);
}

} // namespace

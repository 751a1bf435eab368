/*
 * Runs a script that reads the command line back from g_engine. The fixture fills the global name
 * and argument array before the test and takes the array away afterwards, so the values come from
 * here and not from the test program's own start-up.
 */
#include <gtest/gtest.h>

#include "engine/exec/exec_engine.h"
#include "foundation/array.h"
#include "foundation/string.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class CommandLineTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ASSERT_TRUE(ZVStringCreateWithCString("/opt/quorvane", g_engine.command_name));
        ASSERT_TRUE(ZVArrayCreateMutable(g_engine.command_arguments));
        // Arguments are stored from index 1, the numbering the script uses: tArguments[2] is
        // "stack one.sov".
        ASSERT_TRUE(ZVArrayStoreValueAtIndex(g_engine.command_arguments, 1, ZVSTR("-ui")));
        ASSERT_TRUE(ZVArrayStoreValueAtIndex(g_engine.command_arguments, 2, ZVSTR("stack one.sov")));
    }
    void TearDown() override
    {
        ZVValueRelease(g_engine.command_arguments);
        // g_engine outlives the fixture, so the released pointer is nulled to leave nothing
        // dangling.
        g_engine.command_arguments = nullptr;
        ScriptTest::TearDown();
    }
};

// The command name and arguments as the second stage of start-up kept them; index 0 is refused.
TEST_F(CommandLineTest, FunctionsReadTheKeptCommandLine)
{
    ASSERT_EQ(Run("put the commandName into gR\n"
                  "put the commandArguments into tArguments\n"
                  "put the number of elements of tArguments && tArguments[2] into gS\n"
                  "put commandArguments(1) & \"|\" & commandArguments(2) & \"|\" & commandArguments(3) into gT"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "/opt/quorvane");
    EXPECT_EQ(Global("gS"), "2 stack one.sov");
    // Index 3 lies past the last argument and reads as empty without an error, unlike index 0
    // below.
    EXPECT_EQ(Global("gT"), "-ui|stack one.sov|");

    EXPECT_NE(Run("get commandArguments(0)"), kZVExecStatusNormal);
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().front(), kZVExecErrorCommandArgumentIndex);
}

} // namespace

#include <gtest/gtest.h>

#include "engine/script/error_list.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

using FunctionStandInTest = ScriptTest;

// A form whose subsystem this build lacks fails with a line that says what it needs, and a try catches it
// like any other error.
TEST_F(FunctionStandInTest, SayWhatTheyNeed)
{
    struct Case
    {
        const char *statement;
        const char *hint;
    };
    const Case t_cases[] = {
        {"import display from file \"x\"", "import from a display needs a display reader, which this build does not have"},
    };
    for (const Case &t_case : t_cases)
    {
        EXPECT_NE(Run(t_case.statement), kZVExecStatusNormal) << t_case.statement;
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(g_exec_errors.CopyAsString(t_text.Out()));
        EXPECT_NE(std::string(ZVStringGetCString(t_text.Get())).find(t_case.hint), std::string::npos)
            << ZVStringGetCString(t_text.Get());
    }
    ASSERT_EQ(Run("try\n import display from file \"x\"\n put \"no\" into gR\ncatch tError\n put \"caught\" into gR\nend try"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "caught");
}

} // namespace

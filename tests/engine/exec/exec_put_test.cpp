// Output without a destination: the text goes through the message box, and a failure there is the put's.
#include "engine/exec/exec_put.h"

#include "tests/engine/commands/script_fixture.h"

namespace
{

class ExecPutTest : public ScriptTest
{
};

TEST_F(ExecPutTest, OutputWhoseMsgchangedFailsTheRecursionCheckReportsTheError)
{
    ASSERT_TRUE(m_stack->SetScript("on msgchanged\n  global gT\n  put \"seen\" into gT\nend msgchanged\n"));
    ZVExecContext t_context(m_stack, nullptr, nullptr);
    t_context.SetLineAndColumn(7, 3);
    g_exec_errors.Clear();

    // Every handler run from here on is too deep: the send of "msgchanged" is refused.
    uint32_t t_limit = g_engine.recursion_limit;
    ZVRecursionRecordStackBase();
    g_engine.recursion_limit = 0;
    testing::internal::CaptureStdout();
    ZVEngineExecPutOutput(t_context, ZVSTR("lost"));
    std::string t_printed = testing::internal::GetCapturedStdout();
    g_engine.recursion_limit = t_limit;

    EXPECT_EQ(t_context.GetStatus(), kZVExecStatusError);
    ZVAutoRelease<ZVStringRef> t_lines;
    ASSERT_TRUE(g_exec_errors.CopyAsString(t_lines.Out()));
    std::string t_text = ZVStringGetCString(t_lines.Get());
    // The refused send reports its own failure as any message the engine sends does; the put fails too.
    EXPECT_EQ(t_text, "467,7,3");
    EXPECT_NE(Global("gT"), "seen");
    EXPECT_EQ(t_printed, "");
}

} // namespace

// Message box output: "msgchanged" sees the change first, with the handler's name and line, even while
// messages are locked; what no handler takes goes to standard output in console mode.
#include "engine/script/message_box.h"

#include <string>

#include "engine/runtime/command_line.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "platform/posix_system.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

// Two tests call ZVMessageVariableChanged with a context they build themselves; the others go
// through the fixture's Run, which executes a script body. Standard output is captured around each
// call and compared with the exact text, so an empty capture proves that nothing was printed.
class MessageBoxTest : public ScriptTest
{
};

TEST_F(MessageBoxTest, MsgchangedGetsHandlerNameAndLine)
{
    testing::internal::CaptureStdout();
    Run("  put \"x\"", "on msgchanged pHandler, pLine\n  global gT\n  put pHandler & \":\" & pLine into gT\nend "
                       "msgchanged\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Global("gT"), "test:3");
}

TEST_F(MessageBoxTest, MsgchangedIsDeliveredWhileMessagesAreLocked)
{
    ASSERT_TRUE(m_stack->SetScript("on msgchanged\n  global gT\n  put \"seen\" into gT\nend msgchanged\n"));
    // The context names an object but no handler, so msgchanged is looked for in the script set on
    // m_stack above.
    ZVExecContext t_context(m_stack, nullptr, nullptr);
    g_engine.lock_messages = true;
    testing::internal::CaptureStdout();
    ZVMessageVariableChanged(t_context, ZVSTR("x"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Global("gT"), "seen");
    EXPECT_TRUE(g_engine.lock_messages) << "the lock is back once the message is delivered";
    EXPECT_EQ(ZVMessageBoxGetContextCount(), 0u);
    // g_engine is shared by the whole process, so the lock is lifted again here.
    g_engine.lock_messages = false;
}

TEST_F(MessageBoxTest, WithoutAnObjectOrDefaultStackTheTextIsPrinted)
{
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    testing::internal::CaptureStdout();
    ZVMessageVariableChanged(t_context, ZVSTR("plain"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain\n");
}

TEST_F(MessageBoxTest, ConsoleOutputEndsWithOneLineFeed)
{
    // A trailing return is not doubled, so "abc" & return prints the same as "abc"; empty text
    // still prints its line feed.
    struct Case
    {
        const char *value;
        const char *printed;
    } t_cases[] = {
        {"\"abc\"", "abc\n"},
        {"\"abc\" & return", "abc\n"},
        {"empty", "\n"},
        {"1 + 1", "2\n"},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.value);
        testing::internal::CaptureStdout();
        Run(std::string("  put ") + t_case.value);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), t_case.printed);
    }
}

// The host's system with its debug channel written down.
class DebugRecordingSystem : public ZVPosixSystem
{
  public:
    void Debug(ZVStringRef p_text) override
    {
        char *t_text = nullptr;
        if (ZVStringConvertToCString(p_text, t_text))
        {
            // The bar closes the text of each call, which keeps a line feed inside the text apart
            // from the end of the call.
            m_lines += std::string(t_text) + "|";
            ZVMemoryDeallocate(t_text);
        }
    }
    std::string m_lines;
};

TEST_F(MessageBoxTest, WithAUserInterfaceTheTextGoesToTheDebugOutputEvenWhenAHandlerPassesIt)
{
    DebugRecordingSystem *t_recorder = new DebugRecordingSystem();
    // The exchange hands back the interface that was in place; it is put back below before the
    // recorder is deleted.
    ZVSystemInterface *t_host = ZVSystemExchangeInterface(t_recorder);
    bool t_console = ZVEngineHasNoUserInterface();
    ZVEngineSetNoUserInterface(false);
    testing::internal::CaptureStdout();
    Run("  put \"abc\"\n  put \"two\" & return", "on msgchanged\n  pass msgchanged\nend msgchanged\n");
    std::string t_printed = testing::internal::GetCapturedStdout();
    ZVEngineSetNoUserInterface(t_console);
    ZVSystemExchangeInterface(t_host);
    EXPECT_EQ(t_printed, "");
    // Two calls arrive with their text unchanged: "abc" gains no line feed here, and "two" keeps
    // the one the script gave it.
    EXPECT_EQ(t_recorder->m_lines, "abc|two\n|");
    delete t_recorder;
}

} // namespace

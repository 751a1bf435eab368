// The stand-in nodes never answer success: a command whose class is not built fails with the error of a
// command no handler takes, naming its keyword, and the statements after it do not run.
#include "engine/script/generic_node.h"

#include "engine/script/script_handler.h"
#include "engine/script/script_point.h"
#include "engine/script/statement_runner.h"
#include "engine/script/token_ids.h"
#include "engine/script/token.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class GenericNodeTest : public ScriptTest
{
  protected:
    std::string ErrorText()
    {
        ZVAutoRelease<ZVStringRef> t_lines;
        if (!g_exec_errors.CopyAsString(t_lines.Out()))
            return "<none>";
        return ZVStringGetCString(t_lines.Get());
    }
};

// Every command of the table has its own class now (StatementFactoryTest checks that the factory makes
// none of them generically); the stand-in still serves a command a build lacks, so each is run as one.
TEST_F(GenericNodeTest, EveryCommandWithoutItsClassFailsNamingItself)
{
    const ZVTokenEntry *t_table = kZVTokenTables[kZVTokenTableCommands];
    uint32_t t_commands = 0;
    for (uint32_t i = 0; i < kZVTokenTableSizes[kZVTokenTableCommands]; i++)
    {
        const ZVTokenEntry &t_row = t_table[i];
        if (t_row.token_class != kZVTokenClassCommand)
            continue;
        SCOPED_TRACE(t_row.keyword);
        t_commands++;
        int16_t t_command = int16_t(t_row.id);
        {
            // Run as made, without a parse: the id's keyword names it.
            ZVGenericStatement t_statement(t_command, 0);
            ZVExecContext t_context(m_stack, nullptr, nullptr);
            g_exec_errors.Clear();
            t_statement.Exec(t_context);
            EXPECT_EQ(t_context.GetStatus(), kZVExecStatusError);
            std::string t_text = ErrorText();
            EXPECT_EQ(t_text.compare(0, 4, "573,"), 0) << t_text;
            EXPECT_NE(t_text.find(t_statement.GetKeyword()), std::string::npos) << t_text;
        }
        // The block forms read lines up to their end, which a one-line script does not have.
        if (t_command == kZVCommandIdIf || t_command == kZVCommandIdRepeat || t_command == kZVCommandIdSwitch ||
            t_command == kZVCommandIdTry)
            continue;

        // Parsed from the line a script wrote, the failure names the keyword the script used (of two words
        // for one id, the one written) at the line's position.
        ZVAutoRelease<ZVStringRef> t_script;
        ASSERT_TRUE(ZVStringCreateWithCString((std::string("\n") + t_row.keyword + " 1").c_str(), t_script.Out()));
        ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromString(nullptr, nullptr, t_script.Get());
        ZVTokenType t_type;
        ASSERT_EQ(t_point.NextSkippingLineEnds(t_type), kZVParseStatusNormal);
        ZVGenericStatement t_statement(t_command, 0);
        ASSERT_EQ(t_statement.Parse(t_point), kZVParseStatusNormal);
        ZVExecContext t_context(m_stack, nullptr, nullptr);
        g_exec_errors.Clear();
        t_statement.Exec(t_context);
        EXPECT_EQ(ErrorText(), std::string("573,2,1,") + t_row.keyword);
    }
    EXPECT_GT(t_commands, 0u);
}

TEST_F(GenericNodeTest, AnUncaughtUnbuiltCommandEndsTheHandlerInError)
{
    // A statement list holding two stand-ins stops at the first: only its failure is reported, followed by
    // the list's own error line.
    ZVGenericStatement *t_first = new ZVGenericStatement(kZVCommandIdPrint, 0);
    t_first->SetNext(new ZVGenericStatement(kZVCommandIdAnswer, 0));
    ZVExecContext t_context(m_stack, nullptr, nullptr);
    g_exec_errors.Clear();
    EXPECT_EQ(ZVEngineExecStatements(t_context, t_first, kZVExecErrorStatement), kZVExecStatusError);
    std::string t_text = ErrorText();
    EXPECT_EQ(t_text.compare(0, 14, "573,0,0,print\n"), 0) << t_text;
    EXPECT_EQ(t_text.find("answer"), std::string::npos) << t_text;
    EXPECT_NE(t_text.find("\n241,"), std::string::npos) << t_text;
    ZVStatementListDelete(t_first);
}

TEST_F(GenericNodeTest, ExpressionsWithoutTheirClassFailInsteadOfAnswering)
{
    ZVExecContext t_context(m_stack, nullptr, nullptr);
    ZVGenericFunction t_function(1, 0);
    ZVExpression t_plain;
    struct Case
    {
        ZVExpression *node;
        const char *lines;
    } t_cases[] = {
        {&t_function, "219,0,0,abs"},
        {&t_plain, "219,0,0,<node>"},
    };
    for (const Case &t_case : t_cases)
    {
        g_exec_errors.Clear();
        t_context.SetStatus(kZVExecStatusNormal);
        ZVExecValue t_value = ZVExecValueMakeNone();
        t_case.node->Eval(t_context, t_value);
        EXPECT_EQ(t_context.GetStatus(), kZVExecStatusError) << t_case.lines;
        EXPECT_EQ(ErrorText(), t_case.lines);
        ZVExecValueRelease(t_value);
    }
}

} // namespace

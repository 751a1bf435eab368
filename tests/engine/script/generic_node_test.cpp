// The stand-in nodes never answer success: a command whose class is not built fails with the error of a
// command no handler takes, naming its keyword, and a script sees that failure.
#include "engine/script/generic_node.h"

#include <typeinfo>

#include "engine/script/factories.h"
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

bool IsGeneric(ZVStatement *p_statement)
{
    return p_statement != nullptr && typeid(*p_statement) == typeid(ZVGenericStatement);
}

TEST_F(GenericNodeTest, EveryCommandWithoutItsClassFailsNamingItself)
{
    const ZVTokenEntry *t_table = kZVTokenTables[kZVTokenTableCommands];
    uint32_t t_generic = 0;
    for (uint32_t i = 0; i < kZVTokenTableSizes[kZVTokenTableCommands]; i++)
    {
        const ZVTokenEntry &t_row = t_table[i];
        if (t_row.token_class != kZVTokenClassCommand)
            continue;
        ZVStatement *t_statement = ZVNewStatement(int16_t(t_row.id));
        bool t_is_generic = IsGeneric(t_statement);
        if (t_is_generic)
        {
            // Run as the factory made it, without a parse: the id's keyword names it.
            ZVExecContext t_context(m_stack, nullptr, nullptr);
            g_exec_errors.Clear();
            t_statement->Exec(t_context);
            EXPECT_EQ(t_context.GetStatus(), kZVExecStatusError) << t_row.keyword;
            std::string t_text = ErrorText();
            EXPECT_EQ(t_text.compare(0, 4, "573,"), 0) << t_row.keyword << ": " << t_text;
            EXPECT_NE(t_text.find(static_cast<ZVGenericStatement *>(t_statement)->GetKeyword()), std::string::npos)
                << t_text;
        }
        delete t_statement;
        if (!t_is_generic)
            continue;
        t_generic++;

        // Written in a script: the failure is caught with the keyword the script used, and the handler
        // does not go on past it.
        SCOPED_TRACE(t_row.keyword);
        Run(std::string("  put empty into gT\n  put empty into gS\n  try\n    ") + t_row.keyword +
            " 1\n    put \"went on\" into gS\n  catch tError\n    put line 1 of tError into gT\n  end try");
        EXPECT_EQ(Global("gT"), std::string("573,6,1,") + t_row.keyword);
        EXPECT_EQ(Global("gS"), "");
    }
    EXPECT_GT(t_generic, 0u);
}

TEST_F(GenericNodeTest, AnUncaughtUnbuiltCommandEndsTheHandlerInError)
{
    EXPECT_EQ(Run("  put 1 into gR\n  print \"hello\"\n  put 2 into gR"), kZVExecStatusError);
    EXPECT_EQ(Global("gR"), "1");
    EXPECT_EQ(ErrorText().compare(0, 14, "573,4,1,print\n"), 0) << ErrorText();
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

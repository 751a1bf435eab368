// The compiled form of loop bodies: which statements it works out itself. The script test
// control/compiled_loops checks that what it works out equals the tree's; debugger_test that a breakpoint in
// a compiled body is met on every pass.
#include <gtest/gtest.h>

#include <string>

#include "engine/commands/repeat_statement.h"
#include "engine/exec/compiled_block.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_handler.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class CompiledBlockTest : public ScriptTest
{
  protected:
    // The first repeat of the handler "test" the last Run parsed.
    ZVRepeat *FirstRepeat()
    {
        ZVScriptHandlerList *t_list = m_stack->GetHandlerList();
        if (t_list == nullptr)
            return nullptr;
        for (uint32_t i = 0; i < t_list->GetHandlerCount(kZVScriptHandlerKindMessage); i++)
        {
            ZVScriptHandler *t_handler = t_list->GetHandler(kZVScriptHandlerKindMessage, i);
            for (ZVStatement *t_statement = t_handler->GetStatements(); t_statement != nullptr;
                 t_statement = t_statement->GetNext())
                if (ZVRepeat *t_repeat = dynamic_cast<ZVRepeat *>(t_statement))
                    return t_repeat;
        }
        return nullptr;
    }
};

TEST_F(CompiledBlockTest, CompilesArithmeticComparisonsAndNestedLoopsAndLeavesTheRestToTheTree)
{
    struct Case
    {
        const char *body;
        uint32_t compiled;
    } t_cases[] = {
        {"put (tSum + i * 3) mod 1000003 into tSum", 1},
        {"put -i div 2 - (i / 3) into tX", 1},
        {"add i * 2 to tX\nsubtract 1 from tX\nmultiply tX by i\ndivide tX by 2", 4},
        {"put i * 2 into gR", 1},
        // A value that is no arithmetic goes in as it is, kind and all.
        {"put i into tX\nput 5 into tX\nput (i) into tX", 0},
        {"put length(tX) + i into tY", 0},
        // Appends of a literal's text (a number's too, which a literal keeps as written), of arithmetic and of
        // a variable (its number when it holds one).
        {"put \"ab\" after tX\nput 5 after tX\nput i after tX\nput i * 2 + tY after gX", 4},
        {"put twice(i) + 1 after tX\nput twice(i) after tX\nput i & 1 after tX\n"
         "put \"a\" after tArray[i]\nput \"a\" before tX\nput i after char 1 of tX",
         0},
        {"put i ^ 2 into tX\nput i wrap 3 into tX\nput i & 1 into tX", 0},
        // One element under a variable index, of a variable's value or deleted.
        {"put i into tArray[i]\nput tX into gArray[tKey]\ndelete variable tArray[tKey]", 3},
        {"put (i) into tArray[i]\nput i into tArray[(i)]\nput i into tArray[i + 1]\nput i into tArray[i][1]\n"
         "put i before tArray[i]\nput i into char 1 of tArray[i]\ndelete variable tArray[(i)]\ndelete variable tArray",
         0},
        // An element under a variable subscript as the operand of arithmetic into a variable.
        {"add tArray[i] to tX\nsubtract gArray[tKey] from tX\nmultiply tX by tArray[tKey]\ndivide tX by tArray[i]", 4},
        {"add tArray[(i)] to tX\nadd tArray[i + 1] to tX\nadd tArray[i][1] to tX\nadd tArray[i] to tArray[1]\n"
         "add (tArray[i]) to tX\nadd tArray[\"k\"] to tX",
         0},
        // One element under a key joined from a literal and a variable.
        {"put i into tArray[\"k\" & i]\nput tX into gArray[\"k\" && tKey]", 2},
        {"put (i) into tArray[\"k\" & i]\nput i into tArray[(\"k\" & i)]\nput i into tArray[tKey & i]\n"
         "put i into tArray[\"k\" & i & \"k\"]\nput i into tArray[\"k\" & (i)]\nput i into tArray[\"k\" & i][1]\n"
         "put i after tArray[\"k\" & i]\nput \"k\" into tArray[\"k\" & i]\nput i into tArray[i & \"k\"]",
         0},
        // Arithmetic into one element under either kind of key; a call in the value is left to the tree.
        {"put i * 2 into tArray[i]\nput -tX / 3 into gArray[tKey]\nput i mod 7 into tArray[\"k\" & i]\n"
         "put (i + 1) * tX into gArray[\"k\" && tKey]",
         4},
        {"put twice(i) * 2 into tArray[i]\nput twice(i) + 1 into tArray[\"k\" & i]\nput i ^ 2 into tArray[i]\n"
         "put i & 1 into tArray[i]\nput i * 2 into tArray[(i)]\nput i * 2 into tArray[i][1]\n"
         "put i * 2 after tArray[i]\nput i * 2 into tArray[tKey & i]",
         0},
        {"if i < 3 then put i + 1 into tX", 2},
        {"if i is not 3 then beep", 1},
        {"if tX contains i then put i + 1 into tX", 2},
        {"if tX contains i then beep", 0},
        {"repeat with j = 1 to 2\n  add j to tX\nend repeat", 2},
        {"repeat 2 times\n  add 1 to tX\nend repeat", 0},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.body);
        ASSERT_EQ(Run(std::string("repeat with i = 1 to 0\n") + t_case.body + "\nend repeat"), kZVExecStatusNormal);
        ZVRepeat *t_repeat = FirstRepeat();
        ASSERT_NE(t_repeat, nullptr);
        ZVExecContext t_context(m_stack, nullptr, nullptr);
        ZVCompiledBody t_body;
        EXPECT_EQ(ZVCompiledBlockCountCompiledSteps(t_body.Get(t_context, t_repeat->GetBody())), t_case.compiled);
    }
}

} // namespace

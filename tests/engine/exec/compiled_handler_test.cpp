// The compiled form of small handler bodies: which bodies it takes. The script test
// messaging/compiled_calls checks that calls through it give what the general path gives.
#include <gtest/gtest.h>

#include <string>

#include "engine/exec/compiled_handler.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_handler.h"
#include "foundation/name.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class CompiledHandlerTest : public ScriptTest
{
};

TEST_F(CompiledHandlerTest, TakesOneStatementOnNumbersOverParametersAndLeavesTheRestToThePath)
{
    struct Case
    {
        const char *handler;
        bool compiled;
    } t_cases[] = {
        {"function f pA, pB\nreturn pA + pB\nend f", true},
        {"function f pA, pB\nreturn (pA + 1) * pB div 2 - pA mod 3\nend f", true},
        {"function f pA\nreturn -pA / 4\nend f", true},
        {"on f @xValue, pN\nadd pN * 2 to xValue\nend f", true},
        {"on f @xValue, pN\ndivide xValue by pN\nend f", true},
        {"on f @xValue, pN\nput xValue * 2 - pN into xValue\nend f", true},
        // A plain value keeps its kind; a return for value, two statements, a local, a by-value destination,
        // a global and a text operation are the general path's.
        {"function f pA\nreturn pA\nend f", false},
        {"function f pA\nreturn pA * 2 for value\nend f", false},
        {"function f pA\nput pA into tX\nreturn tX + 1\nend f", false},
        {"on f pValue, pN\nadd pN to pValue\nend f", false},
        {"function f pA\nglobal gX\nreturn pA + gX\nend f", false},
        {"function f pA\nreturn pA & 1\nend f", false},
        {"on f @xValue\nput 5 into xValue\nend f", false},
        {"on f @xValue, pN\nput pN into char 1 of xValue\nend f", false},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.handler);
        ASSERT_EQ(Run("", t_case.handler), kZVExecStatusNormal);
        ZVScriptHandlerList *t_list = m_stack->GetHandlerList();
        ASSERT_NE(t_list, nullptr);
        ZVScriptHandler *t_handler = t_list->FindInKind(kZVScriptHandlerKindFunction, ZVNAME("f"));
        if (t_handler == nullptr)
            t_handler = t_list->FindInKind(kZVScriptHandlerKindMessage, ZVNAME("f"));
        ASSERT_NE(t_handler, nullptr);
        ZVExecContext t_context(m_stack, t_list, t_handler);
        EXPECT_EQ(ZVCompiledHandlerHasForm(t_context, t_handler), t_case.compiled);
    }
}

} // namespace

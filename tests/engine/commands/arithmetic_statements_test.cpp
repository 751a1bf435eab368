// add, subtract, multiply and divide on variables, array elements and chunks.
#include "tests/engine/commands/script_fixture.h"

namespace
{

// Runs short script bodies that do arithmetic in place and reads the outcome back through the
// global gR. Bodies that succeed must end normally with the new value in gR; bodies that fail must
// end with an error status, the expected first error code and gR as it was. Bodies with a wrong or
// absent preposition go straight to SetScript, since they must be refused before anything runs.
class ArithmeticTest : public ScriptTest
{
};

TEST_F(ArithmeticTest, CommandsCombineAndStoreBack)
{
    // An empty destination counts as 0, so adding 4 gives 4. A number added to an array goes to
    // each element, while an array added to an array goes key by key: x["a"] becomes 1 + 1 = 2 and
    // x["b"], which y lacks, stays 2.
    struct Case
    {
        const char *body;
        const char *expected;
    } t_cases[] = {
        {"  put 10 into gR\n  subtract 3 from gR", "7"},
        {"  put 10 into gR\n  add 2 * 3 to gR", "16"},
        {"  put 10 into gR\n  multiply gR by 3", "30"},
        {"  put 10 into gR\n  divide gR by 4", "2.5"},
        {"  put empty into gR\n  add 4 to gR", "4"},
        {"  put \"1,2,3\" into gR\n  add 5 to item 2 of gR", "1,7,3"},
        {"  put 1 into x[\"a\"]\n  add 2 to x[\"a\"]\n  put x[\"a\"] into gR", "3"},
        {"  put 1 into x[1]\n  put 2 into x[2]\n  add 1 to x\n  put x[1] & \",\" & x[2] into gR", "2,3"},
        {"  put 1 into x[\"a\"]\n  put 2 into x[\"b\"]\n  put 1 into y[\"a\"]\n  add y to x\n"
         "  put x[\"a\"] & \",\" & x[\"b\"] into gR",
         "2,2"},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.body);
        EXPECT_EQ(Run(t_case.body), kZVExecStatusNormal);
        EXPECT_EQ(Global("gR"), t_case.expected);
    }
}

TEST_F(ArithmeticTest, FailuresLeaveTheDestinationAndReportTheirCodes)
{
    struct Case
    {
        const char *body;
        uint32_t error;
        // Rows that leave this out expect the 10 their body put into gR first.
        const char *left = "10";
    } t_cases[] = {
        {"  put 10 into gR\n  divide gR by 0", 153},
        {"  put 10 into gR\n  add \"x\" to gR", 10},
        {"  put \"x\" into gR\n  add 1 to gR", 9, "x"},
        {"  put 10 into gR\n  put 1 into y[1]\n  add y to gR", 12},
        {"  put 10 into gR\n  put 1 into y[1]\n  subtract y from gR", 581},
        {"  put 10 into gR\n  multiply gR by \"x\"", 334},
        {"  put 10 into gR\n  put 1 into x[\"a\"]\n  put 1 into y[\"c\"]\n  add y to x", 8},
        // An element that is no number fails without a code of its own: only the statement's line shows.
        {"  put 10 into gR\n  put \"q\" into x[1]\n  add 1 to x", 241},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.body);
        EXPECT_EQ(Run(t_case.body), kZVExecStatusError);
        EXPECT_EQ(FirstError(), t_case.error);
        EXPECT_EQ(Global("gR"), t_case.left);
    }
}

TEST_F(ArithmeticTest, MissingPrepositionsDoNotParse)
{
    for (const char *t_body : {"  add 1 gR", "  subtract 1 to gR", "  multiply gR 2", "  divide gR from 2"})
    {
        SCOPED_TRACE(t_body);
        EXPECT_FALSE(m_stack->SetScript(std::string("on test\n  global gR\n") + t_body + "\nend test\n"));
        // Empties the shared list so that the next script does not start with this one's errors.
        g_parse_errors.Clear();
    }
}

} // namespace

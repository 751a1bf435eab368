// The operators evaluated inside running handlers: precedence, number rules, comparisons under the
// comparison options, logical short cuts and the errors of operands that are not numbers.
#include "tests/engine/commands/script_fixture.h"

namespace
{

// Runs one expression per Eval inside a real handler and reads the outcome through the global gR.
// The tests then check two things: the text that reached gR, and the error codes left by that same
// run. FirstError therefore has to be read after the Eval it belongs to and before the next one.
class OperatorTest : public ScriptTest
{
  protected:
    // The expression's value as put into a global ("unset" when the put failed); the error list stays for
    // the caller.
    std::string Eval(const std::string &p_expression, const std::string &p_setup = "")
    {
        // The marker goes in first, so a put that fails leaves "unset" and not a value from an
        // earlier Eval. The setup lines run after it in the same handler, which lets the
        // expression use the variables and properties they set.
        Run("  put \"unset\" into gR\n" + p_setup + "\n  put " + p_expression + " into gR");
        return Global("gR");
    }
};

// Rows are chosen so that another grouping or rounding gives another value. "2 ^ 3 ^ 2" is 2 ^ 9 =
// 512, where grouping from the left gives 64, while "10 - 4 - 3" groups from the left. Division
// truncates toward zero: 7 div -2 is -3, so 7 mod -2 is 7 - 6 = 1. A wrap of an exact multiple
// yields the divisor, 3, not 0.
TEST_F(OperatorTest, ValuesFollowPrecedenceAndNumberRules)
{
    struct Case
    {
        const char *expression;
        // Compared as text, so a row also fixes how the number is formatted: 1 / 3 must come out
        // with six decimals.
        const char *expected;
    } t_cases[] = {
        {"2 ^ 3 ^ 2", "512"},
        {"2 * 3 + 4", "10"},
        {"2 + 3 * 4", "14"},
        {"(2 + 3) * 4", "20"},
        {"10 - 4 - 3", "3"},
        {"7 div 2", "3"},
        {"-7 div 2", "-3"},
        {"7 div -2", "-3"},
        {"7 mod -2", "1"},
        {"-7 mod 2", "-1"},
        {"4 wrap 3", "1"},
        {"3 wrap 3", "3"},
        {"-1 wrap 3", "-1"},
        {"1 / 4", "0.25"},
        {"1 / 3", "0.333333"},
        {"- 3 + 5", "2"},
        {"\"ab\" & \"cd\"", "abcd"},
        {"\"ab\" && \"cd\"", "ab cd"},
        {"1 + 2 & 3", "33"},
        {"5 bitand 3", "1"},
        {"5 bitor 3", "7"},
        {"5 bitxor 1", "4"},
        {"not true and false", "false"},
        {"true or false and false", "true"},
        {"not false", "true"},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.expression);
        EXPECT_EQ(Eval(t_case.expression), t_case.expected);
        EXPECT_EQ(FirstError(), 0u);
    }
}

TEST_F(OperatorTest, SignAppliesToVariablesAndRejectsText)
{
    EXPECT_EQ(Eval("-x", "  put 3 into x"), "-3");
    EXPECT_EQ(FirstError(), 0u);
    // Text that is no number makes the sign itself fail, with its own code; only the error is
    // checked here.
    Eval("-x", "  put \"abc\" into x");
    EXPECT_EQ(FirstError(), 313u);
}

// A zero divisor gives 153, also when it hides in a power such as 0 ^ -1. 1e308 * 10 exceeds the
// largest double and gives 152. For text operands the code depends on the operator: 394 for +, 595
// for *, 400 for ^.
TEST_F(OperatorTest, NonFiniteResultsAndTextOperandsAreErrors)
{
    struct Case
    {
        const char *expression;
        uint32_t error;
    } t_cases[] = {
        {"1 / 0", 153}, {"0 / 0", 153},   {"0 ^ -1", 153},      {"1e308 * 10", 152}, {"5 mod 0", 153},
        {"\"abc\" + 1", 394}, {"1 * \"x\"", 595}, {"\"x\" ^ 2", 400},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.expression);
        EXPECT_EQ(Eval(t_case.expression), "unset") << "nothing stored after a failure";
        EXPECT_EQ(FirstError(), t_case.error);
    }
}

// The number rows bracket the tolerance: 0.1 + 0.2 misses 0.3 by about 5.6e-17 and still counts as
// equal, while a gap of 1e-13 next to 1 does not. Operands that both read as numbers compare as
// numbers, so "10" equals 10.0; "10a" and "9a" compare as text, where "1" sorts before "9". Empty
// is not a number and so differs from 0.
TEST_F(OperatorTest, ComparisonsUseToleranceAndCaselessStrings)
{
    struct Case
    {
        const char *expression;
        const char *expected;
    } t_cases[] = {
        {"0.1 + 0.2 = 0.3", "true"},
        {"1 = 1.0000000000001", "false"},
        {"1e-16 = 0", "true"},
        {"\"abc\" = \"ABC\"", "true"},
        {"\"abc\" is not \"ABC\"", "false"},
        {"10 > 9", "true"},
        {"\"10a\" > \"9a\"", "false"},
        {"empty = 0", "false"},
        {"empty = \"\"", "true"},
        {"\"10\" = 10.0", "true"},
        {"\"a\" < \"B\"", "true"},
        {"3 <= 3", "true"},
        {"3 >= 4", "false"},
        {"2 <> 3", "true"},
        {"\"Hello\" contains \"ELL\"", "true"},
        {"\"Hello\" contains empty", "false"},
        {"\"ell\" is in \"Hello\"", "true"},
        {"\"x\" is not in \"Hello\"", "true"},
        {"\"ell\" is among the chars of \"Hello\"", "true"},
        {"\"Hello\" begins with \"he\"", "true"},
        {"\"Hello\" ends with \"LO\"", "true"},
        {"\"Hello\" ends with \"he\"", "false"},
        {"\"3.0\" is an integer", "true"},
        {"\"1e3\" is a number", "true"},
        {"empty is a number", "false"},
        {"\"abc\" is not a number", "true"},
        {"\"false\" is a boolean", "true"},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.expression);
        EXPECT_EQ(Eval(t_case.expression), t_case.expected);
        EXPECT_EQ(FirstError(), 0u);
    }
}

TEST_F(OperatorTest, CaseSensitivityChangesStringComparison)
{
    EXPECT_EQ(Eval("\"abc\" = \"ABC\"", "  set the caseSensitive to true"), "false");
    // With case counted, "B" (66) sorts before "a" (97), the reverse of the caseless result above.
    EXPECT_EQ(Eval("\"a\" < \"B\"", "  set the caseSensitive to true"), "false");
    EXPECT_EQ(Eval("\"Hello\" contains \"ELL\"", "  set the caseSensitive to true"), "false");
}

// The operand (1 / 0) serves as a probe: evaluating it raises an error, so a clean error list
// proves it was skipped.
TEST_F(OperatorTest, LogicalOperatorsSkipTheRightSideWhenTheLeftDecides)
{
    EXPECT_EQ(Eval("false and (1 / 0)"), "false");
    EXPECT_EQ(FirstError(), 0u);
    EXPECT_EQ(Eval("true or (1 / 0)"), "true");
    EXPECT_EQ(FirstError(), 0u);
    // "yes" is not true, so it counts as false without an error and decides the and.
    EXPECT_EQ(Eval("x and true", "  put \"yes\" into x"), "false");
    EXPECT_EQ(FirstError(), 0u);
    Eval("true and (1 / 0)");
    std::vector<uint32_t> t_errors = Errors();
    // Stops the test here when entries are lacking, since the indexing below would read past the
    // end. The list runs from the innermost failure outward.
    ASSERT_GE(t_errors.size(), 3u);
    EXPECT_EQ(t_errors[0], 153u);
    EXPECT_EQ(t_errors[1], 239u) << "the group adds its line";
    EXPECT_EQ(t_errors[2], 15u) << "then the right operand of and";
}

TEST_F(OperatorTest, ArraysCombineElementByElement)
{
    // The keys of b are a subset of those of a, which makes the order of the operands matter
    // below.
    std::string t_setup = "  put 1 into a[1]\n  put 2 into a[2]\n  put 5 into b[1]";
    Run(t_setup + "\n  put a + 1 into c\n  put c[1] & \",\" & c[2] into gR");
    EXPECT_EQ(Global("gR"), "2,3");
    Run(t_setup + "\n  put a * b into c\n  put c[1] & \",\" & c[2] into gR");
    EXPECT_EQ(Global("gR"), "5,2") << "keys the right array lacks keep their values";
    Run(t_setup + "\n  put 10 * a into c\n  put c[1] & \",\" & c[2] into gR");
    EXPECT_EQ(Global("gR"), "10,20");
    // A number on the left works for * but is refused for -, with its own code.
    Run(t_setup + "\n  put 1 - a into gR");
    EXPECT_EQ(FirstError(), 314u);
    Run(t_setup + "\n  put b + a into gR");
    EXPECT_EQ(FirstError(), 8u) << "the right array has a key the left lacks";
}

TEST_F(OperatorTest, ArraysCompareByKeysAndValues)
{
    // b gets the same keys in the opposite order, so equality must not depend on insertion order.
    std::string t_setup = "  put 1 into a[\"x\"]\n  put 2 into a[\"y\"]\n  put 2 into b[\"y\"]\n  put 1 into b[\"x\"]";
    EXPECT_EQ(Eval("a = b", t_setup), "true");
    EXPECT_EQ(Eval("a = \"1\"", t_setup), "false");
    EXPECT_EQ(Eval("a = b", t_setup + "\n  put 3 into b[\"y\"]"), "false");
}

// "a,b" spans two items and matches neither; "a,,c" holds an empty middle item. Text has no keys,
// so asking for one is simply false, not an error.
TEST_F(OperatorTest, IsAmongFindsWholeChunksAndKeys)
{
    struct Case
    {
        const char *expression;
        const char *expected;
    } t_cases[] = {
        {"\"b\" is among the items of \"a,b,c\"", "true"},
        {"\"B\" is among the items of \"a,b,c\"", "true"},
        {"\"a,b\" is among the items of \"a,b,c\"", "false"},
        {"\"bc\" is among the items of \"a,bcd\"", "false"},
        {"\"d\" is not among the items of \"a,b,c\"", "true"},
        {"empty is among the items of \"a,,c\"", "true"},
        {"\"two\" is among the lines of (\"one\" & return & \"two\")", "true"},
        {"\"x\" is among the keys of a", "true"},
        {"\"z\" is among the keys of a", "false"},
        {"\"z\" is not among the keys of \"text\"", "true"},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.expression);
        EXPECT_EQ(Eval(t_case.expression, "  put 1 into a[\"x\"]"), t_case.expected);
        EXPECT_EQ(FirstError(), 0u);
    }
}

TEST_F(OperatorTest, BeginsWithoutWithDoesNotParse)
{
    // SetScript itself must refuse the script; no handler runs.
    EXPECT_FALSE(m_stack->SetScript("on test\n  put \"ab\" begins \"a\" into x\nend test\n"));
}

} // namespace

// union, intersect, difference and symmetric difference of array variables.
#include "tests/engine/commands/script_fixture.h"

namespace
{

// Every case starts from the same two small arrays, where key a is only in x, b is in both with
// different values, and c is only in y.
class SetOperationTest : public ScriptTest
{
  protected:
    // x has a=1, b=2; y has b=20, c=30; the body then runs and gR shows x's elements a, b, c.
    std::string Apply(const char *p_statement, const char *p_shown = "x")
    {
        // A missing element reads as empty while the commas stay, so "1,," means that only a is
        // left.
        std::string t_body = std::string("  put 1 into x[\"a\"]\n  put 2 into x[\"b\"]\n  put 20 into y[\"b\"]\n"
                                         "  put 30 into y[\"c\"]\n  ") +
                             p_statement + "\n  put " + p_shown + "[\"a\"] & \",\" & " + p_shown + "[\"b\"] & \",\" & " +
                             p_shown + "[\"c\"] into gR";
        EXPECT_EQ(Run(t_body), kZVExecStatusNormal) << p_statement;
        return Global("gR");
    }
};

TEST_F(SetOperationTest, OperationsCombineKeys)
{
    EXPECT_EQ(Apply("union x with y"), "1,2,30") << "the source's elements win";
    // The shared key b keeps x's 2, not y's 20.
    EXPECT_EQ(Apply("intersect x with y"), ",2,");
    EXPECT_EQ(Apply("difference x with y"), "1,,");
    EXPECT_EQ(Apply("symmetric difference x with y"), "1,,30");
    EXPECT_EQ(Apply("union x with y into z", "z"), "1,2,30");
    EXPECT_EQ(Apply("union x with y into z", "x"), "1,2,") << "with into the source stays";
}

TEST_F(SetOperationTest, MalformedCommandsDoNotParse)
{
    // Each line breaks one rule, such as a missing "with", an expression as the source, or a
    // number as the destination.
    for (const char *t_body : {"  union x y", "  symmetric x with y", "  difference x with y recursively",
                               "  union (1 + 1) with y", "  union x with y into 3"})
    {
        SCOPED_TRACE(t_body);
        EXPECT_FALSE(m_stack->SetScript(std::string("on test\n  put 1 into x\n  put 1 into y\n") + t_body +
                                        "\nend test\n"));
        // The error list is global, so it is emptied before the next case.
        g_parse_errors.Clear();
    }
}

} // namespace

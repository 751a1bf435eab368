// combine and split on variables in running handlers.
#include "tests/engine/commands/script_fixture.h"

namespace
{

// Runs split and combine on script variables and reads the outcome through the global gR, then
// checks that malformed forms are refused when the script is set. Arrays cannot be compared
// directly, so the bodies join chosen elements into one text.
class CombineTest : public ScriptTest
{
};

TEST_F(CombineTest, SplitAndCombineRoundTrip)
{
    // Keys are combined in text order: 1, 10, 9 gives "w,z,y", where numeric order would give
    // "w,y,z". As a set, "a,b,a" yields the keys a and b, each holding true; the absent x["c"]
    // adds nothing, hence "truetrue".
    struct Case
    {
        const char *body;
        const char *expected;
    } t_cases[] = {
        {"  put \"a,b,c\" into x\n  split x by comma\n  put x[2] & \"|\" & x[3] into gR", "b|c"},
        {"  put \"a,b,c\" into x\n  split x by comma\n  combine x with \";\"\n  put x into gR", "a;b;c"},
        {"  put \"k=1&m=2\" into x\n  split x by \"&\" and \"=\"\n  put x[\"m\"] & x[\"k\"] into gR", "21"},
        {"  put 2 into x[\"a\"]\n  combine x using comma and \":\"\n  put x into gR", "a:2"},
        {"  put \"a,b,a\" into x\n  split x with comma as set\n  put x[\"a\"] & x[\"b\"] & x[\"c\"] into gR",
         "truetrue"},
        {"  put \"v\" into x[\"k\"]\n  combine x with comma as set\n  put x into gR", "k"},
        {"  put \"p\" & return & \"q\" into x\n  split x by row\n  put x[2] into gR", "q"},
        {"  put \"z\" into x[10]\n  put \"y\" into x[9]\n  put \"w\" into x[1]\n  combine x with comma\n"
         "  put x into gR",
         "w,z,y"},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.body);
        EXPECT_EQ(Run(t_case.body), kZVExecStatusNormal);
        EXPECT_EQ(Global("gR"), t_case.expected);
    }
}

TEST_F(CombineTest, MalformedCommandsDoNotParse)
{
    for (const char *t_body : {"  split 1 by comma", "  split x comma", "  split x by comma and \":\" as set",
                               "  split x by comma as"})
    {
        SCOPED_TRACE(t_body);
        EXPECT_FALSE(m_stack->SetScript(std::string("on test\n  put 1 into x\n") + t_body + "\nend test\n"));
        g_parse_errors.Clear();
    }
}

} // namespace

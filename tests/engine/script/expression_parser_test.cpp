// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/objects/engine_globals.h"
#include "engine/script/error_list.h"
#include "engine/script/expression.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_point.h"
#include "engine/script/var_ref.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

class ExpressionParserTest : public ::testing::Test
{
  protected:
    void SetUp() override { g_parse_errors.Clear(); }
    void TearDown() override
    {
        g_parse_errors.Clear();
        g_engine.explicit_variables = false;
    }

    // Parses the text as one expression in the scope of a fresh handler list; the printed tree, or
    // "error <first error line>" on failure. p_rest receives what follows the expression's last token.
    std::string Parse(const char *p_text, bool p_single = false, bool p_comma = false, std::string *p_rest = nullptr)
    {
        g_parse_errors.Clear();
        ZVStringRef t_text = nullptr;
        EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_text));
        ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromString(nullptr, &m_list, t_text);
        ZVValueRelease(t_text);
        ZVExpression *t_root = nullptr;
        std::string t_result;
        if (ZVScriptPointParseExpression(t_point, p_single, p_comma, t_root) != kZVParseStatusNormal)
        {
            EXPECT_EQ(t_root, nullptr);
            ZVStringRef t_errors = nullptr;
            g_parse_errors.CopyAsString(t_errors);
            t_result = std::string("error ") + ZVStringGetCString(t_errors);
            ZVValueRelease(t_errors);
            size_t t_line_end = t_result.find('\n');
            if (t_line_end != std::string::npos)
                t_result.resize(t_line_end);
            return t_result;
        }
        ZVStringRef t_printed = nullptr;
        EXPECT_TRUE(ZVExpressionCopyDescription(t_root, t_printed));
        t_result = ZVStringGetCString(t_printed);
        ZVValueRelease(t_printed);
        delete t_root;
        if (p_rest != nullptr)
        {
            ZVTokenType t_type;
            p_rest->clear();
            if (t_point.Next(t_type) == kZVParseStatusNormal)
                *p_rest = ZVStringGetCString(t_point.GetTokenString());
        }
        return t_result;
    }

    ZVScriptHandlerList m_list;
};

struct TreeCase
{
    const char *text;
    const char *tree;
};

TEST_F(ExpressionParserTest, PrecedenceAndGroupingBuildTheExpectedTrees)
{
    const TreeCase kCases[] = {
        {"1 + 2 * 3", "(1+(2*3))"},
        {"1 * 2 + 3", "((1*2)+3)"},
        {"(1 + 2) * 3", "((1+2)*3)"},
        {"a - b - c", "((a-b)-c)"},
        {"8 / 4 / 2", "((8/4)/2)"},
        {"2 ^ 3 ^ 2", "(2^(3^2))"},
        {"2 * 3 ^ 2", "(2*(3^2))"},
        {"not a and b", "((not a) and b)"},
        {"a or b and c", "(a or (b and c))"},
        {"a = 1 or b < 2", "((a=1) or (b<2))"},
        {"x & y && z", "((x&y)&&z)"},
        {"1 + 2 & 3", "((1+2)&3)"},
        {"-x * 2", "((-x)*2)"},
        {"3 - -2", "(3-(-2))"},
        {"(-1)", "(-1)"},
        {"a bitor b bitand c", "(a bitor (b bitand c))"},
        {"x contains y and z is 5", "((x contains y) and (z is 5))"},
        {"10 mod 3 + 1", "((10 mod 3)+1)"},
        {"((1))", "1"},
        {"\"a\" & \"b\"", "(a&b)"},
        {"1 + 2 - 3 * 4 / 5", "((1+2)-((3*4)/5))"},
        {"x is not 5", "(x is not 5)"},
        {"x is among the items of y", "(x is among y)"},
    };
    for (const TreeCase &t_case : kCases)
        EXPECT_EQ(Parse(t_case.text), t_case.tree) << t_case.text;
}

TEST_F(ExpressionParserTest, CommasJoinItemsOnlyWhereAllowed)
{
    std::string t_rest;
    EXPECT_EQ(Parse("1, 2", false, true), "(1,2)");
    EXPECT_EQ(Parse("1, 2", false, false, &t_rest), "1");
    EXPECT_EQ(t_rest, ",");
    // Inside parentheses a comma always joins.
    EXPECT_EQ(Parse("(1, 2) & 3", false, false), "((1,2)&3)");
    // A comma where an item is due is an empty item, left for the caller.
    EXPECT_EQ(Parse(", 2", false, false, &t_rest), "");
    EXPECT_EQ(t_rest, ",");
}

TEST_F(ExpressionParserTest, SingleFactorStopsAfterTheFirstOperand)
{
    std::string t_rest;
    EXPECT_EQ(Parse("x & y", true, false, &t_rest), "x");
    EXPECT_EQ(t_rest, "&");
    EXPECT_EQ(Parse("the length of x & y"), "(len(x)&y)");
    EXPECT_EQ(Parse("length(x & y)"), "len((x&y))");
}

TEST_F(ExpressionParserTest, ExpressionEndsBeforeWordsThatAreNoOperators)
{
    std::string t_rest;
    EXPECT_EQ(Parse("1 + 2 into x", false, false, &t_rest), "(1+2)");
    EXPECT_EQ(t_rest, "into");
    EXPECT_EQ(Parse("x)", false, false, &t_rest), "x");
    EXPECT_EQ(t_rest, ")");
}

TEST_F(ExpressionParserTest, UnknownWordsBecomeCallsOrVariables)
{
    EXPECT_EQ(Parse("foo(1, 2 + 3)"), "foo(1,(2+3))");
    EXPECT_EQ(Parse("foo()"), "foo()");
    // An unknown word alone is a script local that holds its own name.
    EXPECT_EQ(Parse("plainword"), "plainword");
    ZVVarRef *t_reference = nullptr;
    ASSERT_EQ(m_list.FindScriptVariable(ZVNAME("plainword"), false, t_reference), kZVParseStatusNormal);
    delete t_reference;
    EXPECT_EQ(Parse("x[1][\"k\"]"), "x[1][k]");
    EXPECT_EQ(Parse("x[1, 2]"), "x[(1,2)]");
    EXPECT_EQ(Parse("true"), "true");
}

TEST_F(ExpressionParserTest, ExplicitVariablesRefuseUndeclaredNames)
{
    g_engine.explicit_variables = true;
    EXPECT_EQ(Parse("undeclaredthing + 1").substr(0, 10), "error 118,");
}

struct ErrorCase
{
    const char *text;
    const char *error; // the error number
};

TEST_F(ExpressionParserTest, MalformedExpressionsReportTheirErrorNumbers)
{
    const ErrorCase kCases[] = {
        {"1 +", "114"},          // ends where an operand is due
        {"(1 + 2", "116"},       // unclosed parenthesis
        {"* 2", "112"},          // starts with a binary operator
        {"12abc", "118"},        // a malformed number
        {"", "114"},             // nothing at all
        {"(1 2)", "119"},        // an unexpected token inside parentheses
        {"1 + )", "114"},        // ")" where an operand is due
        {"x[1", "443"},          // missing "]"
        {"max(1,2,3,4,5,6,7,8)", "ok"}, // the generic node takes any count
        {"foo(1,", "114"},        // the parameter list ends inside the call
    };
    for (const ErrorCase &t_case : kCases)
    {
        std::string t_result = Parse(t_case.text);
        if (std::string(t_case.error) == "ok")
            EXPECT_EQ(t_result.rfind("error", 0), std::string::npos) << t_case.text << ": " << t_result;
        else
            EXPECT_EQ(t_result.substr(0, 6 + strlen(t_case.error) + 1), std::string("error ") + t_case.error + ",")
                << t_case.text << ": " << t_result;
    }
}

TEST_F(ExpressionParserTest, ArgumentListRefusesAnEighthArgument)
{
    ZVStringRef t_text = ZVSTR("(1,2,3,4,5,6,7,8)");
    ZVScriptPoint t_point(t_text);
    ZVExpression t_node;
    ZVExpression *t_arguments[kZVMaxArguments] = {};
    uint32_t t_count = 99;
    EXPECT_EQ(t_node.ParseArgumentList(t_point, t_arguments, t_count), kZVParseStatusError);
    EXPECT_EQ(t_count, 0u);
    ZVStringRef t_errors = nullptr;
    g_parse_errors.CopyAsString(t_errors);
    EXPECT_EQ(std::string(ZVStringGetCString(t_errors)).substr(0, 4), "125,");
    ZVValueRelease(t_errors);
}

TEST_F(ExpressionParserTest, TentativeParsesLeaveNoErrorLines)
{
    // "the" before an unknown word tries a property quietly, then calls the function handler.
    EXPECT_EQ(Parse("the fooBar + 1"), "(fooBar()+1)");
    EXPECT_TRUE(g_parse_errors.IsEmpty());
}

} // namespace

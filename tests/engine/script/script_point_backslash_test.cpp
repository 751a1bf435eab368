// The scanner's backslash reading: inside quotes a backslash takes the next character with it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/script/error_list.h"
#include "engine/script/script_point.h"
#include "foundation/string.h"

namespace
{

// The local string reference is given up on return, so the point has to keep its text alive by
// itself.
ZVScriptPoint MakePoint(const char *p_text)
{
    ZVAutoRelease<ZVStringRef> t_string;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string.Out()));
    return ZVScriptPoint::ZVScriptPointFromString(nullptr, nullptr, t_string.Get());
}

std::string Token(ZVScriptPoint &p_point)
{
    return ZVStringGetCString(p_point.GetTokenString());
}

TEST(ScriptPointBackslashTest, EscapedQuotesStayInTheLiteralWithTheirBackslash)
{
    const struct
    {
        const char *script;
        bool escapes;
        const char *first;  // the first token's text
        const char *second; // the next token's text
    } kCases[] = {
        {R"("a\"b" x)", true, R"(a\"b)", "x"},
        {R"("a\"b" x)", false, R"(a\)", "b"},
        {R"("a\\" x)", true, R"(a\\)", "x"},
        {R"("\n" x)", true, R"(\n)", "x"},
        {"a\\ ignored\nx", true, "a", "x"}, // outside quotes a backslash still joins lines
    };
    for (const auto &t_case : kCases)
    {
        SCOPED_TRACE(t_case.script);
        ZVScriptPoint t_point = MakePoint(t_case.script);
        t_point.SetBackslashEscapes(t_case.escapes);
        ZVTokenType t_type;
        ASSERT_EQ(t_point.Next(t_type), kZVParseStatusNormal);
        EXPECT_EQ(Token(t_point), t_case.first);
        t_point.Next(t_type);
        EXPECT_EQ(Token(t_point), t_case.second);
    }
}

TEST(ScriptPointBackslashTest, ABackslashBeforeTheLineEndDoesNotHideTheUnclosedQuote)
{
    // The error list is shared by the whole process and this suite has no fixture, so the test
    // clears it at both ends.
    g_parse_errors.Clear();
    ZVScriptPoint t_point = MakePoint("\"abc\\\nput 1");
    t_point.SetBackslashEscapes(true);
    ZVTokenType t_type;
    EXPECT_EQ(t_point.Next(t_type), kZVParseStatusError);
    EXPECT_FALSE(g_parse_errors.IsEmpty());
    EXPECT_EQ(t_point.GetLine(), 1);
    g_parse_errors.Clear();
}

TEST(ScriptPointBackslashTest, CopiesReadAsTheirOriginalAndAssignKeepsTheReading)
{
    ZVScriptPoint t_point = MakePoint(R"("a\"b" "c\"d")");
    t_point.SetBackslashEscapes(true);
    ZVScriptPoint t_try(t_point);
    EXPECT_TRUE(t_try.HasBackslashEscapes());
    ZVTokenType t_type;
    ASSERT_EQ(t_try.Next(t_type), kZVParseStatusNormal);
    EXPECT_EQ(Token(t_try), R"(a\"b)");

    // Undoing a try moves the position back but not the way the point reads.
    t_point.SetBackslashEscapes(false);
    // t_try stands after the first literal, so t_point goes on at "c\"d". Its own setting is off,
    // so the literal ends at the inner quote, giving c\.
    t_point.Assign(t_try);
    EXPECT_FALSE(t_point.HasBackslashEscapes());
    ASSERT_EQ(t_point.Next(t_type), kZVParseStatusNormal);
    EXPECT_EQ(Token(t_point), R"(c\)");
}

} // namespace

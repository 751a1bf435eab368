// go, push and pop as scripts use them: what "go" parses, and the errors of its words.
#include <gtest/gtest.h>

#include "tests/engine/commands/script_fixture.h"

namespace
{

// Parses go, push and pop statements one at a time, each wrapped in a "test" handler, and never
// runs them. ParseError reduces the outcome to one number, the first code in the global error list
// or 0 for success, and both tests compare that number with the one they expect.
class NavigationParseTest : public ScriptTest
{
  protected:
    // The first parse error of a handler holding the line, or 0 when it parses.
    uint32_t ParseError(const std::string &p_line)
    {
        g_parse_errors.Clear();
        std::string t_script = "on test\n" + p_line + "\nend test\n";
        if (m_stack->SetScript(t_script))
            return 0;
        ZVAutoRelease<ZVStringRef> t_lines;
        // Any value but 0 would do: it keeps an unreadable list from passing for a clean parse,
        // and it is not among the codes expected below.
        if (!g_parse_errors.CopyAsString(t_lines.Out()))
            return 1;
        return uint32_t(strtoul(ZVStringGetCString(t_lines.Get()), nullptr, 10));
    }
};

TEST_F(NavigationParseTest, GoFormsParse)
{
    // After "as" both a mode word and a number are accepted; 3 parses here, while 16 is refused
    // with 161 in the next test.
    const char *const kLines[] = {
        "go to card 1",
        "go next",
        "go to next marked card",
        "go card \"x\" of stack \"y\"",
        "go to card id 1003 of stack \"Main\"",
        "go back 3",
        "go forth",
        "go home",
        "go recent card",
        "go stack \"Main\" as modal",
        "go to stack \"Main\" in a new window",
        "go to card 2 in this stack",
        "go invisible stack \"Main\"",
        "go \"Main\"",
        "go tName",
        "go to the last card",
        "go card 2 as 3",
        "push card",
        "push recent card",
        "push card 2 of stack \"x\"",
        "pop card",
        "pop card into tVar",
    };
    for (const char *t_line : kLines)
        EXPECT_EQ(ParseError(t_line), 0u) << t_line;
}

TEST_F(NavigationParseTest, GoRejectsWordsOutOfOrder)
{
    struct Case
    {
        const char *line;
        uint32_t error;
    } const kCases[] = {
        {"go stack \"a\" of card 2", 152},
        {"go card 2 as wide", 161},
        {"go card 2 as 16", 161},
        {"pop stack", 281},
        {"pop card onto x", 280},
    };
    // The code must be the first one reported, not just one of several.
    for (const Case &t_case : kCases)
        EXPECT_EQ(ParseError(t_case.line), t_case.error) << t_case.line;
}

} // namespace

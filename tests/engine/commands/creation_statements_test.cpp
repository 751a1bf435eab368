// create and clone as scripts write them: the forms that parse, the parse errors of the others.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/commands/script_fixture.h"

namespace
{

// Wraps one statement at a time in a "test" handler, parses it through the fixture's stack object
// and compares the parse error codes with those the statement should give. ParseErrors does the
// parsing and turns the global error list into numbers, and ReportsError looks for one code among
// them. The first two tests stop at parsing; the last one runs its statements with Run and reads
// the execution errors instead.
class CreationParseTest : public ScriptTest
{
  protected:
    // The parse error codes of a handler holding the line (the shared parser's own come first), or none
    // when it parses.
    std::vector<uint32_t> ParseErrors(const std::string &p_line)
    {
        // The error list is global and outlives a call, so codes left by the previous line would
        // be counted for this one.
        g_parse_errors.Clear();
        std::string t_script = "on test\n" + p_line + "\nend test\n";
        std::vector<uint32_t> t_codes;
        if (m_stack->SetScript(t_script))
            return t_codes;
        ZVAutoRelease<ZVStringRef> t_lines;
        // An unreadable list must not look like a successful parse, so a made-up code stands in
        // for the empty result.
        if (!g_parse_errors.CopyAsString(t_lines.Out()))
            return {1};
        std::string t_text = ZVStringGetCString(t_lines.Get());
        for (size_t t_start = 0; t_start < t_text.size();)
        {
            // strtoul stops at the first character that is not a digit, so only the number that
            // opens the line is kept.
            t_codes.push_back(uint32_t(strtoul(t_text.c_str() + t_start, nullptr, 10)));
            size_t t_end = t_text.find('\n', t_start);
            if (t_end == std::string::npos)
                break;
            // After a trailing line feed t_start equals the size, which ends the loop without
            // adding a code of 0 for an empty last line.
            t_start = t_end + 1;
        }
        return t_codes;
    }
    bool ReportsError(const std::string &p_line, uint32_t p_error)
    {
        // The code may stand anywhere in the list, because errors of the shared parser can come
        // before the one the statement reports.
        std::vector<uint32_t> t_codes = ParseErrors(p_line);
        return std::find(t_codes.begin(), t_codes.end(), p_error) != t_codes.end();
    }
};

TEST_F(CreationParseTest, CreateAndCloneFormsParse)
{
    const char *const kLines[] = {
        "create stack",
        "create stack \"A\"",
        "new stack \"A\" in stack \"B\"",
        "create invisible stack \"A\" with background 1",
        "create card",
        "create cd \"Two\" in stack \"A\"",
        "create script only stack",
        "create script only stack \"Lib\"",
        "create button \"OK\" in group 1",
        "create invisible fld",
        "create menu \"File\"",
        "create widget \"w\" as \"com.example.clock\"",
        "create widget as tKind in card 1",
        "create folder \"tmp/x\"",
        "create directory tPath",
        "create alias \"a\" to file \"b\"",
        "create alias \"a\" to folder tTarget",
        "clone stack \"A\"",
        "clone invisible card 2 as \"Copy\"",
        "if true then create card else create stack",
        "copy",
        "copy card 1 to stack \"B\"",
        "cut card 1 and card 2",
        "copy to stack \"B\"",
        "paste",
        "group",
        "group button 1 and button 2",
        "ungroup",
        "ungroup group 1",
        "place group 1 onto card 2",
        "place bg \"Header\" onto cd 3",
        "move stack \"A\" to 10,20",
        "move stack \"A\" from 0,0 to 10,10 in 30 ticks without waiting",
        "move stack \"A\" rel 5,5 without messages without waiting",
        "move stack \"A\" to tPoints in 500 milliseconds",
        "select empty",
        "select stack \"A\"",
        "select before char 2 of field 1",
        "select text of field 1",
        "select button 1 and button 2",
    };
    // An empty vector means the line parsed; the line is streamed so that a failure shows which
    // form was refused.
    for (const char *t_line : kLines)
        EXPECT_TRUE(ParseErrors(t_line).empty()) << t_line;
}

TEST_F(CreationParseTest, CreateReportsWhatItCannotRead)
{
    struct Case
    {
        const char *line;
        uint32_t error;
    };
    const Case kCases[] = {
        {"create", 71},
        {"create 3", 70},
        {"create thing", 70},
        {"create script stack", 67},
        {"create script only stack \"Lib\" in stack \"A\"", 67},
        {"create widget \"w\"", 67},
        {"create folder", 69},
        {"create alias \"a\" \"b\"", 68},
        {"create alias", 69},
        {"create alias \"a\" to", 66},
        {"create card \"A\" in", 65},
        {"create card \"A\" with stack 1", 65},
        {"clone", 48},
        {"clone card 1 as", 49},
        {"copy card 1 to", 63},
        {"place", 272},
        {"place group 1 onto", 273},
        {"move", 247},
        {"move stack 1 from", 249},
        {"move stack 1 by 3", 251},
        {"move stack 1 to", 248},
        {"move stack 1 to 1,1 without care", 250},
        {"select", 364},
        {"select before", 366},
    };
    for (const Case &t_case : kCases)
        EXPECT_TRUE(ReportsError(t_case.line, t_case.error)) << t_case.line;
}

// A container of the wrong kind is refused when run, before anything is made.
TEST_F(CreationParseTest, CreateRefusesAContainerOfTheWrongKind)
{
    // "me" is the fixture's stack object, which cannot hold a button directly.
    EXPECT_EQ(Run("  create button \"B\" in me"), kZVExecStatusError);
    EXPECT_EQ(FirstError(), 131u);
    EXPECT_EQ(Run("  create card in field 1"), kZVExecStatusError);
    // Here 131 only has to be somewhere in the list, while the case above needs it to be the
    // first, innermost error.
    std::vector<uint32_t> t_errors = Errors();
    EXPECT_NE(std::find(t_errors.begin(), t_errors.end(), 131u), t_errors.end());
}

} // namespace

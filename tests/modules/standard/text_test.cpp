// Text appended to a module variable: the same text whether the target grows in place or is copied, and
// a long run of appends bounded by a processor limit a quadratic run cannot meet.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/number.h"
#include "foundation/string.h"
#include "tests/modules/module_test_support.h"

using qvtest::Integer;
using qvtest::ModuleTest;
using qvtest::TakeError;

namespace
{

const char *const kAppends = "module test.appends\n"
                             "use com.quorvane.arithmetic\n"
                             "use com.quorvane.string\n"
                             "use com.quorvane.char\n"
                             "import handler IntegerPlusInteger from com.quorvane.arithmetic\n"
                             "import handler IntegerIsLessThanInteger from com.quorvane.arithmetic\n"
                             "import handler PutStringAfter from com.quorvane.string\n"
                             "import handler Concatenate from com.quorvane.string\n"
                             "import handler NumberOfCharsIn from com.quorvane.char\n"
                             "public handler appendTimes(in n as Integer) returns String\n"
                             "  local i as Integer\n"
                             "  assign s, \"\"\n"
                             "  assign i, 0\n"
                             "top:\n"
                             "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                             "  jumpiffalse more, done\n"
                             "  invoke PutStringAfter, x, \"ab\", s\n"
                             "  invoke IntegerPlusInteger, x, i, 1, i\n"
                             "  jump top\n"
                             "done:\n"
                             "  return s\n"
                             "end handler\n"
                             "public handler appendLength(in n as Integer) returns Integer\n"
                             "  invoke appendTimes, s, n\n"
                             "  invoke NumberOfCharsIn, x, s, count\n"
                             "  return count\n"
                             "end handler\n"
                             // A copy taken between appends keeps the text it had.
                             "public handler copyBetween() returns String\n"
                             "  assign s, \"a\"\n"
                             "  invoke PutStringAfter, x, \"b\", s\n"
                             "  assign copy, s\n"
                             "  invoke PutStringAfter, x, \"c\", s\n"
                             "  invoke Concatenate, x, copy, \"|\", left\n"
                             "  invoke Concatenate, x, left, s, both\n"
                             "  return both\n"
                             "end handler\n"
                             // A grown string appended to itself doubles.
                             "public handler ontoItself() returns String\n"
                             "  assign s, \"ab\"\n"
                             "  invoke PutStringAfter, x, \"c\", s\n"
                             "  invoke PutStringAfter, x, s, s\n"
                             "  invoke PutStringAfter, x, \"d\", s\n"
                             "  return s\n"
                             "end handler\n"
                             // The constant a variable started from is never changed by appends to it.
                             "public handler constantKept() returns String\n"
                             "  assign s, \"k\"\n"
                             "  invoke PutStringAfter, x, \"1\", s\n"
                             "  assign t, \"k\"\n"
                             "  invoke Concatenate, x, s, t, both\n"
                             "  return both\n"
                             "end handler\n"
                             "public handler ontoNothing() returns String\n"
                             "  assign s, null\n"
                             "  invoke PutStringAfter, x, \"x\", s\n"
                             "  invoke PutStringAfter, x, \"y\", s\n"
                             "  return s\n"
                             "end handler\n";

class TextAppendTest : public ModuleTest
{
};

TEST_F(TextAppendTest, AppendsGiveTheSameTextWhereverTheTargetIsShared)
{
    ZVScriptInstanceRef t_instance = Load(kAppends);
    ASSERT_NE(t_instance, nullptr) << TakeError();
    struct Case
    {
        const char *handler;
        int32_t count;
        const char *expected;
    };
    const Case kCases[] = {
        {"appendTimes", 0, ""},
        {"appendTimes", 3, "ababab"},
        {"copyBetween", -1, "ab|abc"},
        {"ontoItself", -1, "abcabcd"},
        {"constantKept", -1, "k1k"},
        {"ontoNothing", -1, "xy"},
    };
    // Twice: called again, the handlers start from their constants as before, and each append, made
    // straight from registers now that its shim has been bound, gives what it gave.
    for (int t_pass = 0; t_pass < 2; t_pass++)
        for (const Case &t_case : kCases)
        {
            std::vector<ZVValueRef> t_arguments;
            if (t_case.count >= 0)
                t_arguments.push_back(Integer(t_case.count));
            EXPECT_EQ(Call(t_instance, t_case.handler, t_arguments), t_case.expected)
                << t_case.handler << " pass " << t_pass;
        }
    EXPECT_EQ(Call(t_instance, "appendTimes", {Integer(2)}), "abab");
}

// 400,000 appends of two characters build 800,000 characters. Grown in place that is a moment's work; a
// copy of the whole text on every append moves 160 billion bytes, which no processor limit of this size
// allows. The child runs under the limit and reports by its exit status.
TEST_F(TextAppendTest, ARunOfAppendsIsLinearInTheTextItBuilds)
{
    ZVScriptInstanceRef t_instance = Load(kAppends);
    ASSERT_NE(t_instance, nullptr) << TakeError();
    pid_t t_child = fork();
    ASSERT_GE(t_child, 0);
    if (t_child == 0)
    {
        struct rlimit t_limit = {30, 30};
        setrlimit(RLIMIT_CPU, &t_limit);
        _exit(Call(t_instance, "appendLength", {Integer(400000)}) == "800000" ? 0 : 1);
    }
    int t_status = 0;
    ASSERT_EQ(waitpid(t_child, &t_status, 0), t_child);
    ASSERT_TRUE(WIFEXITED(t_status)) << "the appends ran past the processor limit (signal "
                                     << (WIFSIGNALED(t_status) ? WTERMSIG(t_status) : 0) << ")";
    EXPECT_EQ(WEXITSTATUS(t_status), 0) << "the appends gave the wrong length";
}

} // namespace

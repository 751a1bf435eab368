// The control structures run from real script text: a stack's script holds the handler "test", the
// message is sent to it, and the globals it wrote are read back. Conditions are literals and variables so
// that no operator node is needed; "put ... after" records what ran.
#include <gtest/gtest.h>

#include <string>

#include "engine/exec/control_structures.h"
#include "tests/engine/commands/script_fixture.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"
#include "engine/script/message_path.h"
#include "engine/script/recursion.h"
#include "engine/script/variable.h"
#include "foundation/string.h"
#include "engine/program/program.h"
#include "engine/runtime/screen.h"

namespace
{

// The stack, its root and the engine state come from the shared script fixture; these tests declare their
// own globals and choose whether the message is sent.
class ControlStructuresTest : public ScriptTest
{
  protected:
    // The body runs as the handler "test" with the globals gR (the record), gA, gB and gList declared.
    bool Parse(const std::string &p_body, const std::string &p_more = "")
    {
        // Cleared first, so that a later HasParseError sees only what this script adds.
        g_parse_errors.Clear();
        // The body starts on the script's third line, which matters when reading positions in an
        // error text. p_more comes after "end test", so it can hold whole further handlers, and
        // each of those must declare the globals it uses itself.
        std::string t_script = "on test\n  global gR, gA, gB, gList\n" + p_body + "\nend test\n" + p_more;
        return m_stack->SetScript(t_script);
    }

    // Sent (as by "send"), the message leaves "the result" as the handler set it.
    ZVExecStatus Run(const std::string &p_body, const std::string &p_more = "", bool p_sent = false)
    {
        // Errors from an earlier run would otherwise show up in this run's failure text. The
        // globals are not cleared here: a test that runs several scripts has to drop them itself
        // between runs when a later script depends on them being empty.
        g_exec_errors.Clear();
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        // A script that fails to parse is therefore reported with its errors, and the message is
        // still sent.
        EXPECT_TRUE(Parse(p_body, p_more)) << p_body << "\nparse errors: " << Text(g_parse_errors);
        ZVExecStatus t_status = ZVObjectMessage(m_stack, ZVNAME("test"), nullptr, true, p_sent, false);
        return t_status;
    }

    // Serves both the failure messages and the matching of codes, so it gives back a marker text
    // instead of failing when the list cannot be copied.
    static std::string Text(const ZVErrorList &p_list)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!p_list.CopyAsString(t_text.Out()))
            return "<memory>";
        // The std::string is built from the characters before t_text is destroyed and releases
        // them, so the caller gets its own copy.
        return ZVStringGetCString(t_text.Get());
    }

    std::string Result()
    {
        ZVVariable *t_result = ZVExecGetResultVariable();
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVAutoRelease<ZVStringRef> t_text;
        // The null test has to come first, since the conversion reads through t_result.
        if (t_result == nullptr || !t_context.ConvertToString(t_result->GetValueRef(), t_text.Out()))
            return "<none>";
        return ZVStringGetCString(t_text.Get());
    }

    // Whether a parse error line ("code,line,column,...") has the code; the expression parser may have
    // added its own line before the statement's.
    static bool HasParseError(uint32_t p_code)
    {
        // The line break put in front lets the first error line match the same pattern as the
        // later ones. Searching for a line break, the code and a comma keeps codes apart: 97 is
        // found in "97,3,6" but not in "497,3,6", and 33 is not found in "331,3,1".
        std::string t_text = "\n" + Text(g_parse_errors);
        return t_text.find("\n" + std::to_string(p_code) + ",") != std::string::npos;
    }
};

// One row of the tables for scripts that must end normally. The test sends the body as a handler
// and compares the whole of gR, so both the statements that ran and their order count.
struct RunCase
{
    // Shown as the trace when a row fails.
    const char *what;
    const char *body;
    const char *record; // gR afterwards
};


} // namespace

TEST_F(ControlStructuresTest, BlocksRunTheStatementsTheirFormsSelect)
{
    // Most loops append to gR, so the record spells out the passes. Counting 10 to 1 by -4 visits
    // 10, 6 and 2, which reads "1062"; the next value, -2, is past the end. When the body puts 10
    // into i during the first pass of 1 to 3, the loop ends there, so the count goes on from the
    // variable itself. A switch on "b" takes the case "B", so letter case does not matter, while
    // in a condition 1 and "yes" do not count as true.
    const RunCase t_cases[] = {
        {"inline then", "put true into gA\nif gA then put \"yes\" into gR", "yes"},
        {"inline then with else on the same line", "if false then put 1 into gR else put 2 into gR", "2"},
        {"inline then, else on the next line", "if gA then put 1 into gR\nelse put 2 into gR", "2"},
        {"a line after an inline then that is no else stays the handler's",
         "if false then put 1 after gR\nput 3 after gR", "3"},
        {"block then and else", "if true then\n put 1 after gR\n put 2 after gR\nelse\n put 3 after gR\nend if",
         "12"},
        {"block else", "if false then\n put 1 after gR\nelse\n put 3 after gR\n put 4 after gR\nend if", "34"},
        {"then on the line after the condition", "if true\nthen put 5 into gR", "5"},
        {"else if chains", "if false then\n put 1 into gR\nelse if false then\n put 2 into gR\nelse\n put 3 into gR\nend if",
         "3"},
        {"a condition is true only for the text true", "put \"TRUE\" into gA\nif gA then put 1 after gR\n"
                                                       "if 1 then put 2 after gR\nif \"yes\" then put 3 after gR",
         "1"},
        {"repeat n times", "repeat 3 times\n put \"x\" after gR\nend repeat", "xxx"},
        {"repeat for n times", "repeat for 2 times\n put \"y\" after gR\nend repeat", "yy"},
        {"a count of 0 runs nothing", "repeat 0\n put \"x\" after gR\nend repeat", ""},
        {"a negative count runs nothing", "repeat -3 times\n put \"x\" after gR\nend repeat", ""},
        {"repeat with counts up", "repeat with i = 1 to 3\n put i after gR\nend repeat", "123"},
        {"repeat with down to", "repeat with i = 5 down to 1\n put i after gR\nend repeat", "54321"},
        {"a step that does not land on the end stops short of it",
         "repeat with i = 1 to 4 step 2\n put i after gR\nend repeat", "13"},
        {"likewise downward", "repeat with i = 10 to 1 step -4\n put i after gR\nend repeat", "1062"},
        {"a step that lands on the end reaches it", "repeat with i = 1 to 5 step 2\n put i after gR\nend repeat",
         "135"},
        {"the body moves the loop variable", "repeat with i = 1 to 3\n put i after gR\n put 10 into i\nend repeat",
         "1"},
        {"exit repeat ends the loop", "repeat forever\n put \"a\" after gR\n exit repeat\n put \"b\" after gR\nend repeat",
         "a"},
        {"next repeat skips the rest of the pass",
         "repeat with i = 1 to 3\n put i after gR\n next repeat\n put \"z\" after gR\nend repeat", "123"},
        {"repeat while and until test before each pass",
         "put true into gA\nrepeat while gA\n put \"w\" after gR\n put false into gA\nend repeat\n"
         "repeat until gA\n put \"u\" after gR\n put true into gA\nend repeat",
         "wu"},
        {"for each word", "repeat for each word w in \"one two  three\"\n put w & \",\" after gR\nend repeat",
         "one,two,three,"},
        {"for each item", "repeat for each item w in \"a,b,c\"\n put w after gR\nend repeat", "abc"},
        {"for each character", "repeat for each char c in \"xyz\"\n put c & \".\" after gR\nend repeat", "x.y.z."},
        {"for each line", "put \"l1\" & return & \"l2\" into gA\nrepeat for each line w in gA\n put w after gR\nend repeat",
         "l1l2"},
        {"for each iterates what the container held before the first pass",
         "put \"a b\" into gA\nrepeat for each word w in gA\n put w after gR\n put \"c d e\" into gA\nend repeat", "ab"},
        {"for each element of a sequence in index order",
         "put \"c\" into gList[3]\nput \"a\" into gList[1]\nput \"b\" into gList[2]\n"
         "repeat for each element e in gList\n put e after gR\nend repeat",
         "abc"},
        {"for each key", "put 1 into gList[\"k\"]\nrepeat for each key k in gList\n put k after gR\nend repeat", "k"},
        {"for each element of a text runs no pass", "repeat for each element e in \"abc\"\n put e after gR\nend repeat",
         ""},
        {"switch on a value picks the matching case", "switch \"b\"\ncase \"a\"\n put 1 after gR\n break\ncase \"B\"\n"
                                                      " put 2 after gR\n break\ndefault\n put 3 after gR\nend switch",
         "2"},
        {"a case without break falls through", "switch \"a\"\ncase \"a\"\n put 1 after gR\ncase \"b\"\n put 2 after gR\n"
                                               " break\ncase \"c\"\n put 3 after gR\nend switch",
         "12"},
        {"no match runs the default", "switch 7\ncase 1\n put 1 after gR\ndefault\n put \"d\" after gR\nend switch", "d"},
        {"no match and no default runs nothing", "switch 7\ncase 1\n put 1 after gR\nend switch\nput \"after\" after gR",
         "after"},
        {"a switch without a value compares with true",
         "put true into gA\nswitch\ncase false\n put 1 after gR\ncase gA\n put 2 after gR\nend switch", "2"},
        {"exit switch leaves the switch only", "switch 1\ncase 1\n put 1 after gR\n exit switch\n put 2 after gR\n"
                                               "end switch\nput 3 after gR",
         "13"},
        {"break inside a repeat outside a switch ends the handler",
         "repeat 3 times\n put \"a\" after gR\n break\nend repeat\nput \"b\" after gR", "a"},
        {"exit from a handler", "put 1 after gR\nexit test\nput 2 after gR", "1"},
        {"try runs its finally-part", "try\n put 1 after gR\nfinally\n put 2 after gR\nend try", "12"},
        {"throw reaches the catch variable exactly",
         "try\n throw \"oops\"\n put \"no\" after gR\ncatch e\n put e after gR\nfinally\n put \"!\" after gR\nend try",
         "oops!"},
        {"exit repeat inside try still runs the finally-part",
         "repeat 3 times\n try\n  put \"t\" after gR\n  exit repeat\n finally\n  put \"f\" after gR\n end try\nend repeat",
         "tf"},
    };
    for (const RunCase &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.what);
        ZVExecStatus t_status = Run(t_case.body);
        EXPECT_EQ(t_status, kZVExecStatusNormal) << Text(g_exec_errors);
        EXPECT_EQ(Global("gR"), t_case.record);
        // Has to follow the checks, which read the globals, and come before the next row. The
        // first row leaves true in gA, and the third one tests gA and expects its else-part to
        // run; the rows that use "after" also need gR to start out empty.
        ZVVariableFinalizeGlobals();
    }
}

// Errors raised inside a try reach its catch variable as the error list's lines, innermost first.
TEST_F(ControlStructuresTest, FailuresAddTheirCodesInnermostFirst)
{
    // A structure around the failing one adds its own code after it. With a zero step inside an
    // if, the repeat adds 495 and the if then adds 253, giving "495,253"; a repeat with a bad
    // count gives 489, followed by 587 from a switch or 490 from an outer repeat.
    struct Case
    {
        const char *what;
        const char *failing;
        const char *lines; // the catch variable's lines, without positions: codes joined by ","
    } t_cases[] = {
        {"a zero step", "repeat with i = 1 to 3 step 0\n put i after gR\nend repeat", "495"},
        {"a count that is no number", "repeat \"many\" times\n put 1 after gR\nend repeat", "489"},
        {"a failing body statement", "repeat 2 times\n throw \"deep\"\nend repeat", "deep"},
        {"a failing branch", "if true then\n repeat with i = 1 to 2 step 0\n end repeat\nend if", "495,253"},
        {"a failing case", "switch 1\ncase 1\n repeat \"x\"\n end repeat\nend switch", "489,587"},
        {"a failing loop body", "repeat 2 times\n repeat \"x\"\n end repeat\nend repeat", "489,490"},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.what);
        // Each failing piece goes inside a try. The catch-part copies its variable into gA,
        // because only the declared globals can be read back after the run. The last line writes
        // "after" behind the try, so gR being exactly "after" shows three things: the failing
        // piece recorded nothing, the rest of the try-part was skipped, and the handler went on.
        std::string t_body = std::string("try\n") + t_case.failing +
                             "\n put \"not reached\" after gR\ncatch tError\n put tError into gA\nend try\n"
                             "put \"after\" after gR";
        EXPECT_EQ(Run(t_body), kZVExecStatusNormal);
        EXPECT_EQ(Global("gR"), "after");
        // Reduce "495,5,1\n253,4,1" to "495,253"; a thrown text stays as it is.
        std::string t_lines = Global("gA"), t_codes;
        size_t t_start = 0;
        while (t_start < t_lines.size())
        {
            size_t t_end = t_lines.find('\n', t_start);
            // The last line has no line break behind it, so its length is given as npos, which
            // takes the rest of the text.
            std::string t_line = t_lines.substr(t_start, t_end == std::string::npos ? std::string::npos : t_end - t_start);
            if (!t_codes.empty())
                t_codes += ",";
            // A line without a comma makes find return npos, and substr then keeps the whole line;
            // that is how "deep" comes through unchanged.
            t_codes += t_line.substr(0, t_line.find(','));
            // The last line has to set the start to the text's size to end the loop. Adding 1 to
            // npos would wrap round to 0 and read the text from its beginning again.
            t_start = t_end == std::string::npos ? t_lines.size() : t_end + 1;
        }
        EXPECT_EQ(t_codes, t_case.lines) << t_lines;
        // The try cleared the list when the catch-part ended normally.
        EXPECT_TRUE(g_exec_errors.IsEmpty()) << Text(g_exec_errors);
        ZVVariableFinalizeGlobals();
    }
}

TEST_F(ControlStructuresTest, AnUncaughtErrorStopsTheHandlerWithStatusError)
{
    // No try surrounds the loop here, so the zero step ends the handler between its two puts, and
    // gR keeps the value from before the error.
    EXPECT_EQ(Run("put 1 after gR\nrepeat with i = 1 to 2 step 0\nend repeat\nput 2 after gR"), kZVExecStatusError);
    EXPECT_EQ(Global("gR"), "1");
}

TEST_F(ControlStructuresTest, TryPartsHandStatusesOnAsTheyEnd)
{
    // "pass" in the catch-part rethrows the catch variable's text with the try's position after it.
    EXPECT_EQ(Run("try\n throw \"first\"\ncatch e\n put \" again\" after e\n pass test\nfinally\n"
                  " put \"f\" after gR\nend try\nput \"not reached\" after gR"),
              kZVExecStatusError);
    // The finally-part ran although the catch-part ended by rethrowing, and the line after the try
    // did not run. Inside the catch-part "pass test" therefore ends in an error status, not in the
    // pass status it gives elsewhere in a handler.
    EXPECT_EQ(Global("gR"), "f");
    // The next script expects gR to be empty at its end, so the "f" recorded here must not carry
    // over.
    ZVVariableFinalizeGlobals();

    // An error in the catch-part ends the try at once: the finally-part does not run.
    EXPECT_EQ(Run("try\n throw \"a\"\ncatch e\n throw \"b\"\nfinally\n put \"f\" after gR\nend try"), kZVExecStatusError);
    EXPECT_EQ(Global("gR"), "");
    ZVVariableFinalizeGlobals();

    // A control status in the finally-part drops the remembered one: the return below is forgotten and
    // the handler goes on.
    EXPECT_EQ(Run("try\n return \"r\"\nfinally\n put \"f\" after gR\n exit repeat\nend try\nput \"g\" after gR"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "fg");
    ZVVariableFinalizeGlobals();

    // A return in the try-part runs the finally-part, then returns.
    EXPECT_EQ(Run("try\n return \"r\"\nfinally\n put \"f\" after gR\nend try\nput \"g\" after gR", "", true),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "f");
    // The finally-part ran after the return was met, yet the returned value is still "r". The
    // script was run as sent so that the result can be read here.
    EXPECT_EQ(Result(), "r");
    // No try is left running.
    EXPECT_EQ(g_exec_try_depth, 0);
}

TEST_F(ControlStructuresTest, ReturnSetsTheResultInEachMode)
{
    // Each script in this test is run as sent, since the result is read after it. The mode is also
    // checked before the next run, whose return sets it anew.
    EXPECT_EQ(Run("return \"plain\"\nput 1 into gR", "", true), kZVExecStatusNormal);
    EXPECT_EQ(Result(), "plain");
    EXPECT_EQ(Global("gR"), "");
    EXPECT_EQ(ZVExecGetReturnMode(), kZVExecReturnModePlain);

    EXPECT_EQ(Run("return \"v\" for value", "", true), kZVExecStatusNormal);
    EXPECT_EQ(Result(), "v");
    EXPECT_EQ(ZVExecGetReturnMode(), kZVExecReturnModeValue);

    EXPECT_EQ(Run("return \"e\" for error", "", true), kZVExecStatusNormal);
    EXPECT_EQ(Result(), "e");
    EXPECT_EQ(ZVExecGetReturnMode(), kZVExecReturnModeError);

    EXPECT_EQ(Run("return \"page\" with urlresult \"body\"", "", true), kZVExecStatusNormal);
    EXPECT_EQ(Result(), "page");
    // This form fills two variables: "page" goes to the result and "body" to a separate one held
    // by the engine state.
    ZVVariable *t_url_result = ZVEngineGetUrlResultVariable();
    // Stops the test here on null, because the pointer is read through below.
    ASSERT_NE(t_url_result, nullptr);
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(t_context.ConvertToString(t_url_result->GetValueRef(), t_text.Out()));
    EXPECT_STREQ(ZVStringGetCString(t_text.Get()), "body");
    // The variable hangs on the global engine state and so would outlive this test. The pointer is
    // set to null right after the delete, so that no later reader finds freed memory.
    delete g_engine.url_result;
    g_engine.url_result = nullptr;
}

TEST_F(ControlStructuresTest, ExitToTopUnwindsEveryHandlerNormally)
{
    // The first pass records "a" and calls inner, which records "i" and exits to top. That skips
    // the rest of both loops and both handlers, so "j", "b" and "c" never appear and there is no
    // second pass, yet the status is the normal one. The inner handler declares gR again because
    // the declaration in test does not reach it.
    EXPECT_EQ(Run("repeat 3 times\n put \"a\" after gR\n inner\n put \"b\" after gR\nend repeat\nput \"c\" after gR",
                  "on inner\n  global gR\n  repeat forever\n    put \"i\" after gR\n    exit to top\n  end repeat\n"
                  "  put \"j\" after gR\nend inner\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "ai");
    ZVMessagePathResetState();
}

TEST_F(ControlStructuresTest, PassHandsTheMessageOn)
{
    // The pass ends the handler at once, so gR stays 1, and the status tells the sender that the
    // message is to go on. With "to top" the status is a different one.
    EXPECT_EQ(Run("put 1 into gR\npass test\nput 2 into gR"), kZVExecStatusPass);
    EXPECT_EQ(Global("gR"), "1");
    EXPECT_EQ(Run("pass test to top"), kZVExecStatusPassAll);
}

TEST_F(ControlStructuresTest, MalformedStructuresReportTheirParseErrors)
{
    struct Case
    {
        const char *what;
        const char *body;
        // The code that must be among the reported lines, though not necessarily the first or only
        // one. Several mistakes share a code: "exit to bottom" and "exit other" both give 97, and
        // a missing catch variable and a second one both give 219.
        uint32_t error;
    } t_cases[] = {
        {"return without a value", "return", 351},
        {"return for something else", "return 1 for nothing", 574},
        {"exit to nothing", "exit to", 98},
        {"exit to a wrong word", "exit to bottom", 97},
        {"exit naming another handler", "exit other", 97},
        {"next without repeat", "next", 255},
        {"next with another word", "next switch", 256},
        {"pass naming another handler", "pass other", 269},
        {"end if closing a repeat", "repeat 2 times\n put 1 into gR\nend if", 339},
        {"with without a variable", "repeat with\nend repeat", 338},
        {"with without =", "repeat with i 1 to 3\nend repeat", 335},
        {"with without to", "repeat with i = 1\nend repeat", 337},
        {"down without to", "repeat with i = 3 down 1\nend repeat", 331},
        {"for each without in", "repeat for each word w of tText\nend repeat", 333},
        {"for each with an unknown unit", "repeat for each gizmo w in tText\nend repeat", 320},
        {"until with more on its line", "repeat until gA gB\nend repeat", 320},
        {"a loop variable that is a constant", "repeat with empty = 1 to 2\nend repeat", 330},
        {"then in a repeat body", "repeat 2\n then\nend repeat", 325},
        {"if without then", "if gA put 1 into gR", 189},
        {"end switch closing an if", "if gA then\n put 1 into gR\nend switch", 190},
        {"case with more on its line", "switch 1\ncase 1 2\nend switch", 409},
        {"else in a switch", "switch 1\nelse\nend switch", 409},
        {"end try closing a switch", "switch 1\ncase 1\nend try", 414},
        {"try with more on its line", "try gA\nend try", 428},
        {"catch without a variable", "try\ncatch\nend try", 219},
        {"a second catch variable", "try\ncatch a\ncatch b\nend try", 219},
        {"case in a try", "try\ncase 1\nend try", 425},
        {"throw without a value", "throw", 419},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.what);
        // Only the parsing is tested and no message is sent, so the bodies never run and there are
        // no globals to drop between rows. Parse clears the earlier row's errors itself.
        EXPECT_FALSE(Parse(t_case.body));
        EXPECT_TRUE(HasParseError(t_case.error)) << Text(g_parse_errors);
    }
}

TEST_F(ControlStructuresTest, ReturnForValueIsRefusedInPropertyHandlers)
{
    // The body of test is valid here; the refusal comes from the second handler, passed as the
    // further script text.
    EXPECT_FALSE(Parse("put 1 into gR", "getprop size\n  return 1 for value\nend size\n"));
    EXPECT_TRUE(HasParseError(573)) << Text(g_parse_errors);
    // A pass inside a private command is refused while parsing too, with a code of its own.
    EXPECT_FALSE(Parse("put 1 into gR", "private command secret\n  pass secret\nend secret\n"));
    EXPECT_TRUE(HasParseError(472)) << Text(g_parse_errors);
}

TEST_F(ControlStructuresTest, MoreLoopAndSwitchForms)
{
    // In the nested loops "next repeat" skips only j = 2, so each outer pass records 1, 3 and then
    // ";", giving "13;13;". A default placed first is entered when no case matches and, having no
    // break, falls through into case 1, which gives "d1".
    const RunCase t_cases[] = {
        {"for each byte", "repeat for each byte b in \"hi\"\n put b & \"|\" after gR\nend repeat", "h|i|"},
        {"next repeat and exit repeat act on the innermost loop",
         "repeat with i = 1 to 2\n repeat with j = 1 to 3\n  if j is 2 then next repeat\n  put j after gR\n end repeat\n"
         " put \";\" after gR\nend repeat",
         "13;13;"},
        {"break in the last case", "switch 2\ncase 1\n put 1 after gR\ncase 2\n put 2 after gR\n break\nend switch\n"
                                   "put \"x\" after gR",
         "2x"},
        {"the loop variable keeps the last value stored", "repeat for each item w in \"p,q\"\nend repeat\nput w into gR",
         "q"},
        {"semicolons end lines", "repeat 2 times; put \"s\" after gR; end repeat; if true then put 1 after gR",
         "ss1"},
        {"a default before the cases", "switch 9\ndefault\n put \"d\" after gR\ncase 1\n put 1 after gR\nend switch",
         "d1"},
    };
    for (const RunCase &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.what);
        EXPECT_EQ(Run(t_case.body), kZVExecStatusNormal) << Text(g_exec_errors);
        EXPECT_EQ(Global("gR"), t_case.record);
        // These rows append to gR as well, so each has to start without the previous record.
        ZVVariableFinalizeGlobals();
    }
}

namespace
{
// A screen whose abort key goes down once the script has written gR, so that the message itself starts.
class AbortingScreen : public ZVScreen
{
  public:
    // The answer depends on what the script has written and not on how many times the key is
    // looked at, so it does not matter how often the engine asks. It stays false while gR does not
    // exist yet, is unset or is empty, which means a script has to leave gR empty until its loop
    // begins.
    bool CheckAbortKey() override
    {
        ZVVariable *t_record = ZVVariableFindGlobalByCString("gR");
        return t_record != nullptr && !t_record->IsEmpty() && !t_record->IsUnset();
    }
};
} // namespace

TEST_F(ControlStructuresTest, TheAbortKeyEndsALoopWithAnError)
{
    // The engine state holds the screen by a plain pointer, so the old one is deleted before the
    // pointer is overwritten. The replacement stays in place after this test's last line.
    delete g_engine.screen;
    g_engine.screen = new AbortingScreen();
    // Nothing in the script itself ends this loop. The first pass writes "a", which makes the key
    // read as down, and the loop stops before a second "a". The abort arrives as an ordinary error
    // that a try can catch, so the handler still ends normally.
    EXPECT_EQ(Run("try\n repeat forever\n  put \"a\" after gR\n end repeat\ncatch e\n put e into gA\nend try"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "a");
    // Compares the code together with its comma and leaves out the line and column that follow it.
    EXPECT_EQ(Global("gA").substr(0, 4), "488,");
}

TEST_F(ControlStructuresTest, TheAbortKeyEndsACompiledLoopWithTheNumbersItStored)
{
    // The body is worked out on numbers kept aside between looks at the key; the key's handler reads the
    // global, so each look comes after the numbers are stored, and the loop ends long before its end.
    delete g_engine.screen;
    g_engine.screen = new AbortingScreen();
    // Starts by emptying gR, so that the key is up until the loop stores its first number. The
    // last line copies i into gList, because i is local to the handler and could not be read after
    // the run.
    EXPECT_EQ(Run("put empty into gR\ntry\n repeat with i = 1 to 1000000\n  put i * 2 into gR\n"
                  "  put gR + 1 into gB\n end repeat\ncatch e\n put e into gA\nend try\nput i into gList"),
              kZVExecStatusNormal);
    EXPECT_EQ(Global("gA").substr(0, 4), "488,");
    // The number of passes is not fixed, so the test reads it from i and checks that the other
    // values agree with it. If the loop stopped with i at 5, gR must hold 10 and gB 11; a number
    // left unstored from the last pass would break one of these relations.
    int t_passes = std::stoi(Global("gList"));
    EXPECT_GE(t_passes, 1);
    EXPECT_LT(t_passes, 1000000);
    EXPECT_EQ(Global("gR"), std::to_string(t_passes * 2));
    EXPECT_EQ(Global("gB"), std::to_string(t_passes * 2 + 1));
}

// The messages of the keys a field takes itself: keypad Enter is enterInField (as Return is
// returnInField, shown by the script tests, which cannot type Enter); a handler that takes it keeps the
// text, one that passes it lets the field break the line and say that its text changed.
#include <gtest/gtest.h>

#include "engine/objects/engine_globals.h"
#include "engine/objects/key_codes.h"
#include "foundation/string.h"
#include "tests/engine/text/fixed_field_fixture.h"

namespace
{

class FieldKeys : public FixedFieldTest
{
};

} // namespace

TEST_F(FieldKeys, EnterIsEnterInFieldAndBreaksTheLineOnlyWhenPassed)
{
    const std::string kHandlers = "on enterInField\n"
                                  "  global gR, gS\n"
                                  "  put \"enterInField,\" after gR\n"
                                  "  if gS then pass enterInField\n"
                                  "end enterInField\n"
                                  "on enterKey\n"
                                  "  global gR\n"
                                  "  put \"enterKey,\" after gR\n"
                                  "end enterKey\n"
                                  "on textChanged\n"
                                  "  global gR\n"
                                  "  put \"textChanged,\" after gR\n"
                                  "end textChanged\n";
    struct Case
    {
        bool pass;
        const char *log;
        const char *text;
    } const kCases[] = {
        {false, "enterInField,", "aaaa bbbb cccc|dd"},
        {true, "enterInField,textChanged,", "|aaaa bbbb cccc|dd"},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.pass ? "passed" : "taken");
        ASSERT_EQ(Run(std::string("  put empty into gR\n  put ") + (t_case.pass ? "true" : "false") +
                          " into gS\n"
                          "  put \"aaaa bbbb cccc\" & return & \"dd\" into field \"f\" of stack \"FixedField\"\n"
                          "  set the script of field \"f\" of stack \"FixedField\" to the script of me\n"
                          "  focus on field \"f\" of stack \"FixedField\"\n"
                          "  select before char 1 of field \"f\" of stack \"FixedField\"\n",
                      kHandlers),
                  kZVExecStatusNormal);
        EXPECT_TRUE(m_field->KeyDown(kZVEmptyString, kZVKeyEnter));
        EXPECT_EQ(Global("gR"), t_case.log);
        ASSERT_EQ(Run("  put replaceText(field \"f\" of stack \"FixedField\", return, \"|\") into gT\n"),
                  kZVExecStatusNormal);
        EXPECT_EQ(Global("gT"), t_case.text);
    }
}

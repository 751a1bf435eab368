// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/objects/engine_globals.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_handler.h"
#include "engine/script/variable.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

class HandlerListTest : public ::testing::Test
{
  protected:
    void SetUp() override { g_parse_errors.Clear(); }
    void TearDown() override
    {
        g_parse_errors.Clear();
        g_engine.preserve_variables = false;
    }

    bool ParseScript(ZVScriptHandlerList &x_list, const char *p_script)
    {
        ZVStringRef t_text = nullptr;
        EXPECT_TRUE(ZVStringCreateWithCString(p_script, t_text));
        bool t_ok = x_list.ParseString(nullptr, t_text);
        ZVValueRelease(t_text);
        return t_ok;
    }

    std::string Errors()
    {
        ZVStringRef t_text = nullptr;
        g_parse_errors.CopyAsString(t_text);
        std::string t_result = ZVStringGetCString(t_text);
        ZVValueRelease(t_text);
        return t_result;
    }
};

const char *const kScript = "-- a stack script\n"
                            "local sCount = 3, sName\n"
                            "global gShared\n"
                            "constant kLimit = 10\n"
                            "\n"
                            "on mouseUp pButton\n"
                            "  put pButton into tWhich\n"
                            "  if tWhich is 1 then\n"
                            "    beep\n"
                            "  else if tWhich is 2 then\n"
                            "    doSomething tWhich, \"two\"\n"
                            "  else\n"
                            "    answer \"other\"\n"
                            "  end if\n"
                            "  repeat with i = 1 to 3\n"
                            "    add i to sCount\n"
                            "  end repeat\n"
                            "end mouseUp\n"
                            "\n"
                            "function double x\n"
                            "  return x * 2\n"
                            "end double\n"
                            "getprop uSize[pKey]\n"
                            "  return the number of lines of pKey\n"
                            "end uSize\n"
                            "setprop uSize pValue\n"
                            "  pass uSize\n"
                            "end uSize\n"
                            "before openCard\n"
                            "  switch the short name of me\n"
                            "    case \"a\"\n"
                            "      break\n"
                            "    default\n"
                            "      beep\n"
                            "  end switch\n"
                            "end openCard\n"
                            "after openCard\n"
                            "  try\n"
                            "    doThing\n"
                            "  catch tError\n"
                            "    put tError\n"
                            "  end try\n"
                            "end openCard\n"
                            "private function helper a, @b\n"
                            "  if a then put 1 into b else put 2 into b\n"
                            "end helper\n"
                            "on mouseUp\n"
                            "  beep\n"
                            "end mouseUp\n"
                            "some text between handlers\n"
                            "on MOUSEDOWN\n"
                            "end mouseDown\n";

TEST_F(HandlerListTest, WholeScriptParsesIntoHandlersOfEveryKind)
{
    ZVScriptHandlerList t_list;
    ASSERT_TRUE(ParseScript(t_list, kScript)) << Errors();
    EXPECT_TRUE(g_parse_errors.IsEmpty());

    struct Case
    {
        ZVScriptHandlerKind kind;
        const char *name;
        uint16_t first, last;
        bool is_private;
    };
    const Case kCases[] = {
        {kZVScriptHandlerKindMessage, "mouseup", 6, 18, false},
        {kZVScriptHandlerKindFunction, "Double", 20, 22, false},
        {kZVScriptHandlerKindGetProp, "usize", 23, 25, false},
        {kZVScriptHandlerKindSetProp, "uSize", 26, 28, false},
        {kZVScriptHandlerKindBefore, "openCard", 29, 36, false},
        {kZVScriptHandlerKindAfter, "OPENCARD", 37, 43, false},
        {kZVScriptHandlerKindFunction, "helper", 44, 46, true},
        {kZVScriptHandlerKindMessage, "mousedown", 51, 52, false},
    };
    for (const Case &t_case : kCases)
    {
        ZVScriptHandler *t_handler = nullptr;
        ASSERT_EQ(t_list.Find(t_case.kind, ZVNAME(t_case.name), t_handler), kZVExecStatusNormal) << t_case.name;
        EXPECT_EQ(t_handler->GetFirstLine(), t_case.first) << t_case.name;
        EXPECT_EQ(t_handler->GetLastLine(), t_case.last) << t_case.name;
        EXPECT_EQ(t_handler->IsPrivate(), t_case.is_private) << t_case.name;
    }
    // The second mouseUp is dropped: the first definition wins.
    EXPECT_EQ(t_list.GetHandlerCount(kZVScriptHandlerKindMessage), 2u);
    ZVScriptHandler *t_handler = nullptr;
    EXPECT_EQ(t_list.Find(kZVScriptHandlerKindMessage, ZVNAME("double"), t_handler), kZVExecStatusNotFound);
    EXPECT_EQ(t_list.Find(kZVScriptHandlerKindFunction, ZVNAME("nothere"), t_handler), kZVExecStatusNotFound);

    // The getprop's key is its first parameter; helper's b goes by reference.
    t_list.Find(kZVScriptHandlerKindGetProp, ZVNAME("uSize"), t_handler);
    EXPECT_TRUE(t_handler->HasKeyParameter());
    t_list.Find(kZVScriptHandlerKindFunction, ZVNAME("helper"), t_handler);
    EXPECT_FALSE(t_handler->IsParameterByReference(0));
    EXPECT_TRUE(t_handler->IsParameterByReference(1));

    ZVStringRef t_names = nullptr;
    ASSERT_TRUE(t_list.GetScriptLocalNames(t_names));
    EXPECT_STREQ(ZVStringGetCString(t_names), "sCount,sName");
    ZVValueRelease(t_names);
    ASSERT_TRUE(t_list.GetGlobalNames(t_names));
    EXPECT_STREQ(ZVStringGetCString(t_names), "gShared");
    ZVValueRelease(t_names);
}

TEST_F(HandlerListTest, ListingNamesKindsLinesAndTheOwnerOnce)
{
    ZVScriptHandlerList t_list;
    ASSERT_TRUE(ParseScript(t_list, "on mouseUp\n  beep\nend mouseUp\n\nfunction f\n  return 1\nend f\n"
                                    "private function hidden\nend hidden\n"));
    ZVExecContext t_context(nullptr, &t_list, nullptr);
    ZVStringRef t_lines = nullptr;
    uint32_t t_count = 0;
    ASSERT_TRUE(t_list.ListAllHandlers(t_context, false, false, t_lines, t_count));
    EXPECT_EQ(t_count, 2u);
    EXPECT_STREQ(ZVStringGetCString(t_lines), "M mouseUp 1 3\nF f 5 7");
    ZVValueRelease(t_lines);
    ASSERT_TRUE(t_list.ListAllHandlers(t_context, true, false, t_lines, t_count));
    EXPECT_EQ(t_count, 3u);
    EXPECT_NE(strstr(ZVStringGetCString(t_lines), "PF hidden 8 9"), nullptr);
    ZVValueRelease(t_lines);
    // With the owner asked for, only the first line carries it (empty here: the list has no object).
    ASSERT_TRUE(t_list.ListAllHandlers(t_context, false, true, t_lines, t_count));
    EXPECT_STREQ(ZVStringGetCString(t_lines), "M mouseUp 1 3 \nF f 5 7");
    ZVValueRelease(t_lines);
}

struct BrokenCase
{
    const char *script;
    const char *errors; // the error lines, innermost first
};

TEST_F(HandlerListTest, BrokenScriptsReportTheirErrorLines)
{
    // Columns follow the error list's rule: the point's column less what was read since the previous
    // token start.
    const BrokenCase kCases[] = {
        {"on put\nend put\n", "169,1,1,put\n165,1,1,put"},
        {"on x\n  beep\nend y\n", "167,3,1,y\n165,3,1,y"},
        {"on x\n  beep\nend\n", "174,3,1\n165,3,1"},
        {"on x\n  beep\n", "168,3,1\n165,3,1"},
        {"private getprop p\nend p\n", "165,1,1,getprop"},
        {"on x a, a\nend x\n", "493,1,7,a\n165,1,7,a"},
        {"on x\n  doIt 1 +\nend x\n", "114,2,8\n265,2,3\n394,2,8\n395,2,8\n166,2,8\n165,2,8"},
        {"on x\n  then\nend x\n", "176,2,1,then\n165,2,1,then"},
    };
    for (const BrokenCase &t_case : kCases)
    {
        ZVScriptHandlerList t_list;
        EXPECT_FALSE(ParseScript(t_list, t_case.script)) << t_case.script;
        EXPECT_EQ(Errors(), t_case.errors) << t_case.script;
    }
}

TEST_F(HandlerListTest, PreservedScriptLocalsKeepTheirValuesAcrossAReparse)
{
    g_engine.preserve_variables = true;
    ZVScriptHandlerList t_list;
    ASSERT_TRUE(ParseScript(t_list, "local sKept\nlocal sReset = 1\n"));
    // As a script's assignment does: the local stops reading as its own name.
    for (uint32_t i = 0; i < 2; i++)
        t_list.GetScriptLocal(i)->SetIsLiteralName(false);
    t_list.GetScriptLocal(0)->SetValue(ZVSTR("kept value"));
    t_list.GetScriptLocal(1)->SetValue(ZVSTR("changed"));
    ASSERT_TRUE(ParseScript(t_list, "local sKept\nlocal sReset = 1\n"));
    ZVValueRef t_value = t_list.GetScriptLocal(0)->GetValueRef();
    EXPECT_STREQ(ZVStringGetCString(ZVStringRef(t_value)), "kept value");
    t_value = t_list.GetScriptLocal(1)->GetValueRef();
    EXPECT_STREQ(ZVStringGetCString(ZVNameGetString(ZVNameRef(t_value))), "1");
}

} // namespace

// Scripts nested far deeper than any stack could parse them recursively, parsed on the thread's own stack
// and on small fiber stacks: each fails with the nesting error, and a script parsed next still works.
// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/error_list.h"
#include "engine/script/handler_list.h"
#include "engine/script/recursion.h"
#include "foundation/string.h"
#include "platform/fiber.h"

namespace
{
constexpr int kDepth = 100000;

std::string Repeat(const std::string &p_text, int p_count)
{
    std::string t_out;
    t_out.reserve(p_text.size() * p_count);
    for (int i = 0; i < p_count; i++)
        t_out += p_text;
    return t_out;
}

struct Case
{
    const char *label;
    std::string body;
};

std::vector<Case> DeepCases()
{
    return {
        {"calls", "get " + Repeat("abs(", kDepth) + "1" + Repeat(")", kDepth)},
        {"subscripts", "get " + Repeat("a[", kDepth) + "1" + Repeat("]", kDepth)},
        {"ifs", Repeat("if true then\n", kDepth) + "get 1\n" + Repeat("end if\n", kDepth)},
        {"repeats", Repeat("repeat 1 times\n", kDepth) + "get 1\n" + Repeat("end repeat\n", kDepth)},
        {"switches", Repeat("switch\ncase true\n", kDepth) + "get 1\n" + Repeat("end switch\n", kDepth)},
        {"tries", Repeat("try\n", kDepth) + "get 1\n" + Repeat("end try\n", kDepth)},
        {"one-line ifs", Repeat("if true then ", kDepth) + "get 1"},
    };
}

// Parses "on probe" with the body; the errors when it fails, "parsed" when it does not.
std::string Parse(const std::string &p_body)
{
    g_parse_errors.Clear();
    std::string t_script = "on probe\n" + p_body + "\nend probe\n";
    ZVStringRef t_text = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(t_script.c_str(), t_text));
    std::string t_result = "parsed";
    {
        ZVScriptHandlerList t_list;
        if (!t_list.ParseString(nullptr, t_text))
        {
            ZVStringRef t_errors = nullptr;
            EXPECT_TRUE(g_parse_errors.CopyAsString(t_errors));
            t_result = ZVStringGetCString(t_errors);
            ZVValueRelease(t_errors);
        }
    }
    ZVValueRelease(t_text);
    g_parse_errors.Clear();
    return t_result;
}

void ExpectEveryCaseFailsCleanly()
{
    const std::string t_nested = std::to_string(kZVParseErrorNestedTooDeeply) + ",";
    for (const Case &t_case : DeepCases())
    {
        SCOPED_TRACE(t_case.label);
        std::string t_errors = Parse(t_case.body);
        EXPECT_EQ(t_errors.rfind(t_nested, 0), 0u) << t_errors.substr(0, 200);
        EXPECT_EQ(Parse("get abs(abs(-2))"), "parsed");
    }
}

struct FiberRun
{
    bool done = false;
};

void FiberBody(void *p_context)
{
    ExpectEveryCaseFailsCleanly();
    static_cast<FiberRun *>(p_context)->done = true;
}
} // namespace

TEST(DeepNestingTest, DeepTextFailsToParseOnTheThreadStack)
{
    ExpectEveryCaseFailsCleanly();
}

TEST(DeepNestingTest, DeepTextFailsToParseOnSmallFiberStacks)
{
    ZVFiberConvertThread();
    for (size_t t_reserve : {size_t(256) * 1024, size_t(1024) * 1024})
    {
        SCOPED_TRACE(t_reserve);
        FiberRun t_run;
        ZVFiber *t_fiber = ZVFiberCreate(0, t_reserve, FiberBody, &t_run);
        ASSERT_NE(t_fiber, nullptr);
        ZVFiberSwitchTo(t_fiber);
        EXPECT_TRUE(t_run.done);
        ZVFiberDelete(t_fiber);
    }
}

TEST(DeepNestingTest, ShallowTextParses)
{
    EXPECT_EQ(Parse("get " + Repeat("abs(", 50) + "1" + Repeat(")", 50)), "parsed");
    EXPECT_EQ(Parse(Repeat("if true then\n", 50) + "get 1\n" + Repeat("end if\n", 50)), "parsed");
    EXPECT_EQ(Parse("get 0" + Repeat("+1", kDepth)), "parsed");
}

// The standard modules' cases, written as assembled unittest modules (tests/modules/standard/*.src): every
// public handler runs in name order and reports through the unittest module, and the output must equal the
// .out beside it. A handler that ends in an error adds the line "error: MESSAGE" after its reports, so each
// error case is a handler of its own.
#include <algorithm>
#include <filesystem>

#include "foundation/proper_list.h"
#include "tests/modules/module_test_support.h"

using qvtest::ModuleTest;
using qvtest::TakeError;

TEST_F(ModuleTest, StandardModuleCasesGiveTheirExpectedReports)
{
    ExpectCaseReports(std::string(QV_MODULE_TESTS_DIR) + "/standard");
}

// The modules that make named types at start-up (math, foreign, java) make them again after the runtime
// stops and starts, instead of finding their names still bound.
TEST_F(ModuleTest, ModulesWithTheirOwnTypesStartAgainAfterARestart)
{
    const char *const t_source = "module test.restart\n"
                                 "use com.quorvane.math\n"
                                 "use com.quorvane.foreign\n"
                                 "use com.quorvane.java\n"
                                 "import handler NaturalLogReal from com.quorvane.math\n"
                                 "import handler StringToJString from com.quorvane.java\n"
                                 "import type NativeCString from com.quorvane.foreign\n"
                                 "foreign handler Length(in Text as NativeCString) returns UInt32 binds to "
                                 "\"libc.so.6>strlen\"\n"
                                 "public handler logOfMinusOne() returns any\n"
                                 "  invoke NaturalLogReal, x, -1.0, r\n"
                                 "  return r\n"
                                 "end handler\n"
                                 "public handler lengthOfFour() returns any\n"
                                 "  invoke Length, r, \"four\"\n"
                                 "  return r\n"
                                 "end handler\n"
                                 "public handler java() returns any\n"
                                 "  invoke StringToJString, x, \"text\", r\n"
                                 "  return r\n"
                                 "end handler\n";
    for (int t_round = 0; t_round < 2; t_round++)
    {
        ZVScriptInstanceRef t_instance = Load(t_source);
        ASSERT_NE(t_instance, nullptr) << "round " << t_round << ": " << TakeError();
        EXPECT_EQ(Call(t_instance, "logOfMinusOne"), "error: mathematical function domain error") << t_round;
        EXPECT_EQ(Call(t_instance, "lengthOfFour"), "4") << t_round;
        EXPECT_EQ(Call(t_instance, "java"), "error: Could not convert String to Java string") << t_round;
        for (ZVScriptInstanceRef t_held : m_instances)
            ZVScriptReleaseInstance(t_held);
        for (ZVScriptModuleRef t_held : m_modules)
            ZVScriptReleaseModule(t_held);
        m_instances.clear();
        m_modules.clear();
        ZVScriptFinalize();
        ASSERT_TRUE(ZVScriptInitialize()) << TakeError();
    }
}

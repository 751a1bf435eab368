// The browser library's functions are the program's dynamic symbols under their own names, so an external
// or a module finds them in the program by name.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/support/run_program.h"

namespace
{

// nm prints names exactly as they stand in the dynamic symbol table, so a function with C++
// linkage would appear under its mangled name and the count for the plain one would be 0.
TEST(BrowserExportsTest, TheProgramExportsTheLibrarysFunctionsUnmangled)
{
    // Standard error is folded into the output, so when nm fails the assertion below prints its
    // reason.
    ProcessResult t_result = RunCommand(std::string("nm -D --defined-only ") + QV_PROGRAM_PATH + " 2>&1");
    ASSERT_EQ(t_result.exit_code, 0) << t_result.output;
    std::set<std::string> t_symbols;
    std::istringstream t_lines(t_result.output);
    std::string t_address, t_kind, t_name;
    // A defined symbol's line has three fields, address, kind and name, so reading three words at
    // a time stays in step with the lines.
    while (t_lines >> t_address >> t_kind >> t_name)
        t_symbols.insert(t_name);
    const char *const kNames[] = {
        "ZVBrowserLibraryInitialize", "ZVBrowserLibraryFinalize", "ZVBrowserLibrarySetWaitFunction",
        "ZVBrowserLibrarySetBreakWaitFunction", "ZVBrowserLibraryGetRunloopCallback", "ZVBrowserLibrarySetAllocator",
        "ZVBrowserFactoryGet", "ZVBrowserFactoryCreateBrowser", "ZVBrowserRetain", "ZVBrowserRelease",
        "ZVBrowserGetStringProperty", "ZVBrowserEvaluateJavaScript", "ZVBrowserSetJavaScriptHandler",
        "ZVBrowserNavigationRequestGetURL", "ZVBrowserListCreate", "ZVBrowserListAppendDictionary",
        "ZVBrowserListGetUTF8String", "ZVBrowserDictionaryCreate", "ZVBrowserDictionaryGetKeys",
        "ZVBrowserDictionarySetList", "ZVEngineBrowserLibrarySetupRunloop", "ZVEngineBrowserLibraryTeardownRunloop",
    };
    for (const char *t_each : kNames)
        EXPECT_EQ(t_symbols.count(t_each), 1u) << t_each;
}

} // namespace

// Every built-in module lists exactly the declarations of the source it was assembled from: the listing is
// derived here from the generated source text, line by line.
#include <regex>
#include <sstream>

#include "foundation/proper_list.h"
#include "modules/builtin_table.h"
#include "tests/modules/module_test_support.h"

using qvtest::ModuleTest;
using qvtest::TakeError;

namespace
{

// The listing a source's public declarations give: the declaration words the listing uses, without the
// binding strings, the "public" marks and the bodies.
std::string ExpectedListing(const std::string &p_source)
{
    std::istringstream t_in(p_source);
    std::string t_line;
    std::string t_listing;
    std::string t_name;
    bool t_in_body = false;
    std::vector<std::string> t_uses;
    std::vector<std::string> t_public;
    while (std::getline(t_in, t_line))
    {
        if (t_in_body)
        {
            t_in_body = t_line != "end handler";
            continue;
        }
        std::smatch t_match;
        if (std::regex_match(t_line, t_match, std::regex("(?:widget |library )?module (\\S+)")))
            t_name = t_match[1];
        else if (std::regex_match(t_line, t_match, std::regex("use (\\S+)")))
            t_uses.push_back(t_match[1]);
        else if (std::regex_match(t_line, t_match, std::regex("public type (\\S+) is foreign .*")))
            t_public.push_back("foreign type " + t_match[1].str());
        else if (std::regex_match(t_line, t_match, std::regex("public type (\\S+ is \\S+)")))
            t_public.push_back("type " + t_match[1].str());
        else if (std::regex_match(t_line, t_match, std::regex("public foreign handler type (.*)")))
            t_public.push_back("foreign handler type " + t_match[1].str());
        else if (std::regex_match(t_line, t_match, std::regex("public constant (\\S+) is .*")))
            t_public.push_back("constant " + t_match[1].str());
        else if (std::regex_match(t_line, t_match, std::regex("public variable (.*)")))
            t_public.push_back("variable " + t_match[1].str());
        else if (std::regex_match(t_line, t_match, std::regex("public foreign handler (.*) binds to .*")))
            t_public.push_back("foreign handler " + t_match[1].str());
        else if (std::regex_match(t_line, t_match, std::regex("public handler (.*)")))
        {
            t_public.push_back("handler " + t_match[1].str());
            t_in_body = true;
        }
        else if (std::regex_match(t_line, std::regex("handler .*")))
            t_in_body = true;
    }
    t_listing = "import module " + t_name + "\n";
    for (const std::string &t_use : t_uses)
        t_listing += "  use " + t_use + "\n";
    for (std::string t_entry : t_public)
    {
        // Parameters of type "optional any" and friends list as written; "nothing" stays "nothing".
        t_listing += "  " + t_entry + "\n";
    }
    return t_listing + "end module\n";
}

} // namespace

TEST_F(ModuleTest, EachBuiltinModuleListsItsSourceDeclarations)
{
    ASSERT_GT(kZVScriptBuiltinModuleNameCount, 10u);
    for (uint32_t i = 0; i < kZVScriptBuiltinModuleNameCount; i++)
    {
        std::string t_name = kZVScriptBuiltinModuleNames[i];
        std::string t_source = qvtest::ReadFile(std::string(QV_BUILTIN_SOURCES_DIR) + "/" + t_name + ".src");
        ASSERT_FALSE(t_source.empty()) << t_name;
        ZVScriptModuleRef t_module = nullptr;
        ASSERT_TRUE(ZVScriptLookupModule(ZVNAME(t_name.c_str()), t_module)) << t_name;
        // The engine and widget modules' functions live in the engine, which this program lacks: they are
        // refused with an error that names the missing function, and list all the same (so is the browser
        // wrapper, which logs through the engine module, and the browser widget over it).
        if (t_name == "com.quorvane.engine" || t_name == "com.quorvane.widget" ||
            t_name == "com.quorvane.extensions.webtrellis" || t_name == "com.quorvane.widget.browser")
        {
            EXPECT_FALSE(ZVScriptEnsureModuleIsUsable(t_module)) << t_name;
            EXPECT_NE(TakeError().find("is not available without the engine"), std::string::npos) << t_name;
        }
        else
            EXPECT_TRUE(ZVScriptIsModuleUsable(t_module)) << t_name;
        ZVStringRef t_listing = nullptr;
        ASSERT_TRUE(ZVScriptCopyModuleListing(t_module, t_listing)) << TakeError();
        EXPECT_EQ(qvtest::Text(t_listing), ExpectedListing(t_source)) << t_name;
        ZVValueRelease(t_listing);
    }
}

TEST_F(ModuleTest, TheBuiltinModuleHoldsTheLanguagesTypesAndLoopHandlers)
{
    ZVScriptModuleRef t_module = nullptr;
    ASSERT_TRUE(ZVScriptLookupModule(ZVNAME("__builtin__"), t_module));
    ZVProperListRef t_handlers = nullptr;
    ASSERT_TRUE(ZVScriptListHandlerNamesOfModule(t_module, t_handlers));
    // Foreign handlers are not "handlers" to the engine; the module holds no compiled handler.
    EXPECT_EQ(qvtest::Text(t_handlers), "[]");
    ZVValueRelease(t_handlers);
    ZVProperListRef t_dependencies = nullptr;
    ASSERT_TRUE(ZVScriptListDependencyNamesOfModule(t_module, t_dependencies));
    EXPECT_EQ(ZVProperListGetLength(t_dependencies), 0u);
    ZVValueRelease(t_dependencies);
}

// The built-in modules are read when first needed after start-up: whichever use comes first after a fresh
// start finds all of them, and listing the built-in extensions gives only the libraries and widgets.
#include "modules/builtin_table.h"
#include "tests/modules/module_test_support.h"

using qvtest::TakeError;

namespace
{

class BuiltinReadingTest : public qvtest::ModuleTest
{
  protected:
    // Drops what the case holds and starts the runtime again, so that the next step is the first use.
    void Restart()
    {
        for (ZVScriptInstanceRef t_instance : m_instances)
            ZVScriptReleaseInstance(t_instance);
        for (ZVScriptModuleRef t_module : m_modules)
            ZVScriptReleaseModule(t_module);
        m_instances.clear();
        m_modules.clear();
        ZVScriptFinalize();
        ASSERT_TRUE(ZVScriptInitialize()) << TakeError();
    }
};

bool CollectName(void *p_names, ZVScriptModuleRef p_module)
{
    static_cast<std::vector<std::string> *>(p_names)->push_back(
        p_module == nullptr ? "<unread>" : qvtest::Text(ZVScriptGetNameOfModule(p_module)));
    return true;
}

} // namespace

TEST_F(BuiltinReadingTest, WhicheverUseComesFirstAfterStartUpFindsThem)
{
    Restart();
    EXPECT_EQ(ZVScriptCountBuiltinModules(), kZVScriptBuiltinModuleNameCount);

    // A module linking against one: its dependency is looked up while it links.
    Restart();
    ZVScriptInstanceRef t_instance = Load("library module test.first\n"
                                          "use com.quorvane.string\n"
                                          "import handler Concatenate from com.quorvane.string\n"
                                          "public handler joined() returns String\n"
                                          "  invoke Concatenate, ignored, \"a\", \"b\", result\n"
                                          "  return result\n"
                                          "end handler\n");
    ASSERT_NE(t_instance, nullptr) << TakeError();
    EXPECT_EQ(Call(t_instance, "joined"), "ab");

    // A module taking a built-in one's name, caselessly: refused as it always was.
    Restart();
    EXPECT_EQ(Read(qvtest::Assemble("module COM.quorvane.Math\n")), nullptr);
    EXPECT_EQ(TakeError(), "module already loaded");

    // Looking one up by name, and after a restart again.
    for (int t_round = 0; t_round < 2; t_round++)
    {
        Restart();
        ZVScriptModuleRef t_module = nullptr;
        ASSERT_TRUE(ZVScriptLookupModule(ZVNAME("com.quorvane.math"), t_module)) << t_round;
        EXPECT_TRUE(ZVScriptIsModuleUsable(t_module)) << t_round;
    }
}

TEST_F(BuiltinReadingTest, TheBuiltinExtensionsAreTheLibrariesAndWidgetsAmongThem)
{
    // The program has no built-in library: asking for the libraries (as the engine's start-up does) reads
    // no module, not even the widget's.
    static const std::vector<uint8_t> s_unread = qvtest::Assemble("module test.builtin.unread\n");
    static ZVScriptBuiltinModuleRecord s_unread_record = {nullptr, nullptr, s_unread.data(), s_unread.size(),
                                                          nullptr, nullptr, nullptr, 0};
    ZVScriptRegisterBuiltinModule(&s_unread_record);
    Restart();
    std::vector<std::string> t_names;
    ASSERT_TRUE(ZVScriptForEachBuiltinLibrary(CollectName, &t_names));
    EXPECT_TRUE(t_names.empty());
    EXPECT_EQ(s_unread_record.module, nullptr);

    // The program's own extensions: the browser widget.
    ASSERT_TRUE(ZVScriptForEachBuiltinExtension(CollectName, &t_names));
    EXPECT_EQ(t_names, std::vector<std::string>{"com.quorvane.widget.browser"});
    t_names.clear();

    static const std::vector<uint8_t> s_library = qvtest::Assemble("library module test.builtin.library\n");
    static const std::vector<uint8_t> s_plain = qvtest::Assemble("module test.builtin.plain\n");
    static ZVScriptBuiltinModuleRecord s_records[] = {
        {nullptr, nullptr, s_library.data(), s_library.size(), nullptr, nullptr, nullptr, 0},
        {nullptr, nullptr, s_plain.data(), s_plain.size(), nullptr, nullptr, nullptr, 0},
    };
    for (ZVScriptBuiltinModuleRecord &t_record : s_records)
        ZVScriptRegisterBuiltinModule(&t_record);
    Restart();
    ASSERT_TRUE(ZVScriptForEachBuiltinExtension(CollectName, &t_names));
    EXPECT_EQ(t_names, (std::vector<std::string>{"test.builtin.library", "com.quorvane.widget.browser"}));
    // With a library among them, asking for the libraries gives it alone, every module read.
    t_names.clear();
    Restart();
    ASSERT_TRUE(ZVScriptForEachBuiltinLibrary(CollectName, &t_names));
    EXPECT_EQ(t_names, std::vector<std::string>{"test.builtin.library"});
    EXPECT_NE(s_unread_record.module, nullptr);
    // Listing every built-in module gives the plain one as well.
    t_names.clear();
    ASSERT_TRUE(ZVScriptForEachBuiltinModule(CollectName, &t_names));
    EXPECT_EQ(t_names.size(), kZVScriptBuiltinModuleNameCount + 3);
    EXPECT_NE(std::find(t_names.begin(), t_names.end(), "test.builtin.plain"), t_names.end());
}

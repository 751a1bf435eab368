// The menubar group in use: the stack's own menubar group while it is the top stack, else the default
// menubar group; a deleted group leaves none behind, and locked menus hold the change back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/objects/menu_services.h"
#include "engine/objects/stack_list.h"
#include "engine/stacks/menubar.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class MenubarTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ZVMenubarSetCurrent(nullptr, nullptr);
        m_file = std::filesystem::temp_directory_path() / ("menubar_test_" + std::to_string(getpid()) + ".sov");
        std::ofstream(m_file) << "script \"Menus\"\n"
                                 "on test\n"
                                 "  go to stack \"Menus\"\n"
                                 "  create button \"File\"\n"
                                 "  group button \"File\"\n"
                                 "  set the name of group 1 to \"mb\"\n"
                                 "  create button \"Other\"\n"
                                 "  group button \"Other\"\n"
                                 "  set the name of group 2 to \"alt\"\n"
                                 "end test\n";
        ASSERT_NE(RunStackFile(m_file.string(), m_stack_object), kZVExecStatusError);
        ASSERT_NE(m_stack_object, nullptr);
    }
    void TearDown() override
    {
        ZVMenubarSetCurrent(nullptr, nullptr);
        std::filesystem::remove(m_file);
        ScriptTest::TearDown();
    }
    ZVObject *Group(const char *p_name)
    {
        return ZVStackFindObjectByName(m_stack_object, kZVChunkTypeGroup, ZVNAME(p_name));
    }
    void Do(const std::string &p_body)
    {
        ASSERT_NE(Run(p_body), kZVExecStatusError) << p_body;
    }

    std::filesystem::path m_file;
    ZVStack *m_stack_object = nullptr;
};

} // namespace

TEST_F(MenubarTest, TheStacksGroupThenTheDefaultOne)
{
    EXPECT_EQ(g_zv_menu_services->get_menu_bar(), nullptr);
    Do("set the menubar of stack \"Menus\" to \"mb\"");
    EXPECT_EQ(g_zv_menu_services->get_menu_bar(), Group("mb"));
    EXPECT_EQ(g_zv_menu_services->get_menu_bar_stack(), m_stack_object);
    // The default menubar stands in only when the stack names none.
    Do("set the defaultMenubar to the long id of group \"alt\" of card 1 of stack \"Menus\"");
    EXPECT_EQ(g_zv_menu_services->get_menu_bar(), Group("mb"));
    Do("set the menubar of stack \"Menus\" to empty");
    EXPECT_EQ(g_zv_menu_services->get_menu_bar(), Group("alt"));
    EXPECT_EQ(g_zv_menu_services->get_menu_bar_stack(), nullptr);
    // A name that no group has leaves the default.
    Do("set the menubar of stack \"Menus\" to \"nothing here\"");
    EXPECT_EQ(g_zv_menu_services->get_menu_bar(), Group("alt"));
}

TEST_F(MenubarTest, LockedMenusHoldTheChangeAndADeletedGroupGoes)
{
    Do("set the lockMenus to true");
    Do("set the menubar of stack \"Menus\" to \"mb\"");
    EXPECT_EQ(g_zv_menu_services->get_menu_bar(), nullptr);
    Do("set the lockMenus to false");
    Do("set the menubar of stack \"Menus\" to \"alt\"");
    EXPECT_EQ(g_zv_menu_services->get_menu_bar(), Group("alt"));
    Do("delete group \"alt\" of stack \"Menus\"");
    Do("set the lockMenus to false");
    EXPECT_EQ(g_zv_menu_services->get_menu_bar(), nullptr);
    EXPECT_EQ(g_zv_menu_services->get_menu_bar_stack(), nullptr);
}

TEST_F(MenubarTest, TheStackComingToTheTopNamesTheMenubar)
{
    Do("set the menubar of stack \"Menus\" to \"mb\"");
    Do("create stack \"Second\"\n"
       "  go to stack \"Second\"\n"
       "  create button \"Edit\"\n"
       "  group button \"Edit\"\n"
       "  set the name of group 1 of stack \"Second\" to \"second mb\"\n"
       "  set the menubar of stack \"Second\" to \"second mb\"");
    ZVStack *t_second = ZVStackFromObject(ZVEngineGetTopStack());
    ASSERT_NE(t_second, nullptr);
    ASSERT_NE(t_second, m_stack_object);
    ZVObject *t_second_group = ZVStackFindObjectByName(t_second, kZVChunkTypeGroup, ZVNAME("second mb"));
    ASSERT_NE(t_second_group, nullptr);
    EXPECT_EQ(g_zv_menu_services->get_menu_bar(), t_second_group);

    // Going back brings the first stack to the top, and its menubar with it.
    Do("go to stack \"Menus\"");
    EXPECT_EQ(ZVEngineGetTopStack(), m_stack_object);
    EXPECT_EQ(g_zv_menu_services->get_menu_bar(), Group("mb"));
    EXPECT_EQ(g_zv_menu_services->get_menu_bar_stack(), m_stack_object);
    Do("go to stack \"Second\"");
    EXPECT_EQ(g_zv_menu_services->get_menu_bar(), t_second_group);

    // Locked menus keep the shown menubar; closing the top stack gives the menubar back to the one
    // beneath once they are unlocked.
    Do("set the lockMenus to true");
    Do("go to stack \"Menus\"");
    EXPECT_EQ(g_zv_menu_services->get_menu_bar(), t_second_group);
    Do("set the lockMenus to false");
    Do("go to stack \"Second\"");
    Do("close stack \"Second\"");
    EXPECT_EQ(ZVEngineGetTopStack(), m_stack_object);
    EXPECT_EQ(g_zv_menu_services->get_menu_bar(), Group("mb"));

    // A stack without a menubar coming to the top leaves the default one (here none) in use.
    Do("set the menubar of stack \"Second\" to empty");
    Do("go to stack \"Second\"");
    EXPECT_EQ(g_zv_menu_services->get_menu_bar(), nullptr);
    EXPECT_EQ(g_zv_menu_services->get_menu_bar_stack(), nullptr);
}

// Double clicks come from the window's own presses (a simulated click is always a plain one): a press
// soon after the last release and near it reaches the object under it as a double press, which each kind
// of object answers in its own way.
//
// Test links: the whole engine
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/objects/modifier_keys.h"
#include "engine/runtime/event_queue.h"
#include "tests/engine/commands/script_fixture.h"
#include "tests/support/fixed_font_provider.h"

namespace
{

// Gives a control a script that appends each mouse message it hears to gR.
constexpr const char *kLogHandlers = R"(
function logHandlers
  repeat for each item tMessage in "mouseDown,mouseUp,mouseDoubleDown,mouseDoubleUp"
    put "on" && tMessage & return & "global gR" & return & "put the short name of me && " & quote & tMessage & quote & " & comma after gR" & return & "end" && tMessage & return after tScript
  end repeat
  return tScript
end logHandlers
)";

class WindowDoubleClickTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ASSERT_TRUE(ZVEventQueueInitialize());
        m_file = std::filesystem::temp_directory_path() /
                 ("window_double_clicks_" + std::to_string(getpid()) + ".sov");
    }
    void TearDown() override
    {
        ZVEventQueueFlush();
        ZVEngineGetMouseState().modifiers = 0;
        std::filesystem::remove(m_file);
        ScriptTest::TearDown();
    }

    // The stack "Win", open in its window: its "test" handler runs the set-up lines; its script also holds
    // logHandlers() and the handlers given.
    void Load(const std::string &p_setup, const std::string &p_more = "")
    {
        std::ofstream(m_file) << "script \"Win\"\non test\n  global gR, gS, gT\n  show this stack\n"
                                 "  toplevel this stack\n"
                              << p_setup << "\nend test\n"
                              << kLogHandlers << p_more;
        ASSERT_NE(RunStackFile(m_file.string(), m_window), kZVExecStatusError);
        ASSERT_NE(m_window, nullptr);
    }

    // A script line's answer, run beside the stack.
    std::string Ask(const std::string &p_expression)
    {
        EXPECT_NE(Run("  put " + p_expression + " into gR"), kZVExecStatusError) << p_expression;
        return Global("gR");
    }

    // gR emptied, then two presses and releases of the left button at the point, 20 ms apart, as the
    // window reports them.
    void DoublePress(int32_t p_x, int32_t p_y, uint32_t p_modifiers = 0)
    {
        ASSERT_NE(Run("  put empty into gR"), kZVExecStatusError);
        m_time += 1000;
        ZVEventQueuePostMouseFocus(m_window, m_time, true);
        ZVEventQueuePostMousePosition(m_window, m_time, p_modifiers, p_x, p_y);
        for (uint32_t i = 0; i < 2; i++)
        {
            ZVEventQueuePostMousePress(m_window, m_time + 20 * i, p_modifiers, kZVMouseStatePress, 0);
            ZVEventQueuePostMousePress(m_window, m_time + 20 * i + 10, p_modifiers, kZVMouseStateRelease, 0);
        }
        while (ZVEventQueueDispatchOne())
            ;
    }

    std::filesystem::path m_file;
    ZVStack *m_window = nullptr;
    uint32_t m_time = 0;
};

TEST_F(WindowDoubleClickTest, AButtonAndAnImageHearTheSecondPressAsMouseDoubleDownAndUp)
{
    Load(R"(  create button "B"
  set the rect of button "B" to 10,10,110,40
  set the script of button "B" to logHandlers()
  create image "I"
  set the rect of image "I" to 10,60,110,100
  set the script of image "I" to logHandlers())");
    DoublePress(60, 25);
    EXPECT_EQ(Global("gR"), "B mouseDown,B mouseUp,B mouseDoubleDown,B mouseDoubleUp,");
    DoublePress(60, 80);
    EXPECT_EQ(Global("gR"), "I mouseDown,I mouseUp,I mouseDoubleDown,I mouseDoubleUp,");
}

TEST_F(WindowDoubleClickTest, ADoublePressInAFieldOrInAComboBoxEntrySelectsTheWord)
{
    // Every character is 6 pixels wide from x 8 in the field: "beta" spans 44 to 68 on line 1. In the
    // entry "world" starts after "hello " (6 characters), 2 pixels inside the border.
    ZVSeamScope<ZVFontProvider> t_fonts(g_zv_font_provider, fixed_fonts::kProvider);
    Load(R"(  create field "F"
  set the textSize of field "F" to 12
  set the rect of field "F" to 0,0,200,100
  put "alpha beta gamma" into field "F"
  create button "C"
  set the style of button "C" to "menu"
  set the menuMode of button "C" to "comboBox"
  set the rect of button "C" to 10,110,210,140
  set the textSize of button "C" to 12
  set the label of button "C" to "hello world"
  put item 1 of the rect of button "C" + the borderWidth of button "C" + 2 + 8 * 6 + 3 into gS)");
    DoublePress(52, 10);
    EXPECT_EQ(Ask("the selectedText"), "beta");
    DoublePress(std::stoi(Global("gS")), 125);
    EXPECT_EQ(Ask("the selectedText"), "world");
}

TEST_F(WindowDoubleClickTest, WithThePointerToolADoublePressOnTheCardSelectsItAndWithAltEditsItsScript)
{
    Load("  choose pointer tool", R"(
on editScript pObject
  global gT
  put word 1 of pObject into gT
end editScript
)");
    DoublePress(250, 200);
    EXPECT_EQ(Ask("word 1 of the selectedObject"), "card");
    ASSERT_NE(Run("  select empty"), kZVExecStatusError);
    DoublePress(250, 200, kZVModifierOption);
    EXPECT_EQ(Ask("the selectedObject"), "");
    EXPECT_EQ(Global("gT"), "card");
    ASSERT_NE(Run("  choose browse tool"), kZVExecStatusError);
}

} // namespace

// show, hide, lock, unlock, visual and the window-mode commands as scripts write them.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/exec/exec_show_hide.h"
#include "engine/objects/redraw.h"
#include "engine/script/debugger.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

// Lines are checked in two ways here: ParseErrors only sets them as a script, while Run also
// executes them. Some tests leave screen locks or a queued effect behind, which TearDown takes
// away.
class WindowStatementTest : public ScriptTest
{
  protected:
    // Gives the codes of all reported errors in their order; an empty result means that the line
    // parsed.
    std::vector<uint32_t> ParseErrors(const std::string &p_line)
    {
        g_parse_errors.Clear();
        std::string t_script = "on test\n" + p_line + "\nend test\n";
        std::vector<uint32_t> t_codes;
        if (m_stack->SetScript(t_script))
            return t_codes;
        ZVAutoRelease<ZVStringRef> t_lines;
        // A list that can't be copied gives one code, so that the failure is not mistaken for a
        // line that parsed.
        if (!g_parse_errors.CopyAsString(t_lines.Out()))
            return {1};
        std::string t_text = ZVStringGetCString(t_lines.Get());
        // Each round reads the number at the start of a line and then jumps behind the next
        // newline. "435\n436" gives 435 and 436. A newline at the very end adds no code, because
        // t_start then equals the size and the loop ends.
        for (size_t t_start = 0; t_start < t_text.size();)
        {
            t_codes.push_back(uint32_t(strtoul(t_text.c_str() + t_start, nullptr, 10)));
            size_t t_end = t_text.find('\n', t_start);
            if (t_end == std::string::npos)
                break;
            t_start = t_end + 1;
        }
        return t_codes;
    }
    // The code may stand anywhere in the list, since one bad line can report more than one error.
    bool ReportsError(const std::string &p_line, uint32_t p_error)
    {
        std::vector<uint32_t> t_codes = ParseErrors(p_line);
        return std::find(t_codes.begin(), t_codes.end(), p_error) != t_codes.end();
    }
    void TearDown() override
    {
        // The lock count and the effect queue are not members of the fixture, so they would reach
        // the next test. They are emptied before the base class takes down the rest.
        ZVRedrawResetScreenLock();
        ZVRedrawTakeVisualEffects();
        ScriptTest::TearDown();
    }
};

TEST_F(WindowStatementTest, FormsParse)
{
    // These lines are parsed but never run, so the stacks, widgets and variables they name need
    // not exist.
    const char *const kLines[] = {
        "show stack \"A\"",
        "show stack \"A\" at 10,20",
        "show 3 cards",
        "show all cards",
        "show marked cards",
        "show groups",
        "hide groups",
        "show menubar",
        "hide taskbar",
        "show message box",
        "hide msg",
        "hide titlebar",
        "show tool at 1,2",
        "hide card picture",
        "hide background window",
        "hide all cards",
        "show stack \"A\" with visual effect dissolve slowly",
        "hide stack \"A\" with visual \"iris\" open to black",
        "lock screen",
        "lock the screen",
        "lock messages",
        "lock error dialogs",
        "lock dialogs",
        "lock recent",
        "lock colormap",
        "lock clipboard",
        "lock screen for visual effect",
        "lock screen for visual effect in rect \"0,0,10,10\"",
        "unlock screen with visual effect wipe left very fast",
        "unlock screen with visual \"push\" with sound \"beep\"",
        "visual effect dissolve",
        "visual effect scroll up normal to card",
        "visual tName with duration 2 and color id 3",
        "modal stack \"A\"",
        "palette \"A\" at 10,10",
        "sheet stack \"A\" in stack \"B\"",
        "drawer stack \"A\" at \"left\" in this stack aligned to \"top\"",
        "popup widget \"com.example.menu\" at 1,1 with properties tProps",
        "popup stack \"Menu\" at 3,4",
        "toplevel stack \"A\"",
    };
    for (const char *t_line : kLines)
        EXPECT_TRUE(ParseErrors(t_line).empty()) << t_line;
}

TEST_F(WindowStatementTest, ParseErrorsName)
{
    struct Case
    {
        const char *line;
        uint32_t error;
    };
    // A missing word and a wrong word have codes of their own: "lock" gives 222, "lock nothing"
    // 223. In the same way "in rect" without a rectangle gives 517, and "in" before something else
    // 518.
    const Case kCases[] = {
        {"lock", 222},
        {"lock nothing", 223},
        {"unlock", 435},
        {"unlock it", 436},
        {"lock screen for visual effect in 3", 518},
        {"lock screen for visual effect in rect", 517},
        {"unlock screen with noise", 434},
        {"show all", 381},
        {"show", 381},
        {"hide", 179},
        {"show stack \"A\" at", 380},
        {"show stack \"A\" with visual effect dissolve nonsense", 448},
        {"visual effect wipe left right", 444},
        {"visual effect wipe with 3", 471},
        {"modal stack \"A\" over there", 407},
    };
    for (const Case &t_case : kCases)
        EXPECT_TRUE(ReportsError(t_case.line, t_case.error)) << t_case.line;
}

// The count survives a script run only inside it; the bodies are called directly here.
TEST_F(WindowStatementTest, ScreenLockNestsAndExtraUnlocksStopAtZero)
{
    // The context has no object or handler behind it; the lock and unlock bodies work without
    // them.
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVInterfaceExecLockScreen(t_context);
    ZVInterfaceExecLockScreen(t_context);
    ZVInterfaceExecUnlockScreen(t_context);
    // Two locks less one unlock leave one.
    EXPECT_EQ(ZVRedrawGetScreenLockCount(), 1u);
    ZVInterfaceExecUnlockScreen(t_context);
    ZVInterfaceExecUnlockScreen(t_context);
    // The first of these two unlocks brings the count from 1 to 0 and the second finds nothing to
    // undo. If the count went on below zero, a later lock would be used up by making good the
    // difference.
    EXPECT_EQ(ZVRedrawGetScreenLockCount(), 0u);
}

TEST_F(WindowStatementTest, LockFlagsFollowTheirCommands)
{
    // The flags are read after the handler has ended, so these locks must outlast the script that
    // sets them.
    ASSERT_EQ(Run("  lock recent\n  lock cursor\n  lock menus\n  lock moves\n  lock error dialogs\n"
                  "  lock colormap\n  lock clipboard"),
              kZVExecStatusNormal);
    EXPECT_TRUE(g_engine.lock_recent);
    EXPECT_TRUE(g_engine.lock_cursor);
    EXPECT_TRUE(g_engine.lock_menus);
    EXPECT_TRUE(ZVScreenGetLockMoves());
    EXPECT_TRUE(g_engine.lock_error_dialogs);
    EXPECT_TRUE(ZVInterfaceIsColormapLocked());
    EXPECT_TRUE(ZVInterfaceIsClipboardLocked());
    // "unlock dialogs" clears the flag that "lock error dialogs" has set, so the short and the
    // long form work on the same flag.
    ASSERT_EQ(Run("  unlock recent\n  unlock cursor\n  unlock menus\n  unlock moves\n  unlock dialogs\n"
                  "  unlock colormap\n  unlock clipboard"),
              kZVExecStatusNormal);
    EXPECT_FALSE(g_engine.lock_recent);
    EXPECT_FALSE(g_engine.lock_cursor);
    EXPECT_FALSE(g_engine.lock_menus);
    EXPECT_FALSE(ZVScreenGetLockMoves());
    EXPECT_FALSE(g_engine.lock_error_dialogs);
    EXPECT_FALSE(ZVInterfaceIsColormapLocked());
    EXPECT_FALSE(ZVInterfaceIsClipboardLocked());
}

// Only the outermost lock for an effect takes its rectangle.
TEST_F(WindowStatementTest, LockScreenForEffectSnapshotsOnlyOnce)
{
    // The second rectangle differs from the first in all its numbers, so the checks below show
    // which of the two was kept.
    ASSERT_EQ(Run("  lock screen for visual effect in rect \"1,2,30,40\"\n"
                  "  lock screen for visual effect in rect \"5,5,6,6\""),
              kZVExecStatusNormal);
    ZVRectangle t_rect{};
    ASSERT_TRUE(ZVInterfaceGetEffectRect(t_rect));
    EXPECT_EQ(t_rect.x, 1);
    EXPECT_EQ(t_rect.y, 2);
    // The script gives left, top, right and bottom, while the engine keeps a size: 30 - 1 = 29
    // wide and 40 - 2 = 38 high.
    EXPECT_EQ(t_rect.width, 29);
    EXPECT_EQ(t_rect.height, 38);
    // The inner lock still counts although its rectangle is ignored, so it needs an unlock of its
    // own.
    EXPECT_EQ(ZVRedrawGetScreenLockCount(), 2u);
}

// An unlock with an effect queues it; the name's own words count as the statement's.
TEST_F(WindowStatementTest, VisualEffectIsQueuedWithItsName)
{
    // Two locks and one unlock leave the screen locked, so the effect is still waiting in the
    // queue when it is counted.
    ASSERT_EQ(Run("  lock screen\n  lock screen\n  unlock screen with visual effect \"dissolve very fast\""),
              kZVExecStatusNormal);
    EXPECT_EQ(ZVRedrawCountVisualEffects(), 1u);
    ASSERT_NE(ZVInterfaceGetQueuedEffectName(), nullptr);
    EXPECT_STREQ(ZVStringGetCString(ZVInterfaceGetQueuedEffectName()), "dissolve very fast");
}

TEST_F(WindowStatementTest, ShowCardsWithoutACountIsAnError)
{
    // "show 3 cards" and "show all cards" say how many; with neither, the run ends in error 545.
    EXPECT_EQ(Run("  show cards"), kZVExecStatusError);
    EXPECT_EQ(FirstError(), 545u);
}

TEST_F(WindowStatementTest, HideTitlebarDoesNothing)
{
    // The second line shows that the handler goes on after the hide instead of stopping there.
    EXPECT_EQ(Run("  hide titlebar\n  put \"done\" into gR"), kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "done");
}

} // namespace

// The window-manager hints worked out from a stack's mode and decorations.
#include "desktop/gtk_window_hints.h"

#include <gtest/gtest.h>

#include "engine/stacks/stack.h"

namespace
{

// Checks how ZVDesktopComputeWindowHints turns a window style, a mask flag and a width and height
// into frame, action, level, taskbar, size, owner and input hints. Style builds a base style from
// four inputs, and the tests then change single fields, so a changed result can be traced to one
// cause. Only plain values go in and come out, and no test relies on another.
constexpr uint32_t kFull = kZVDFrameBorder | kZVDFrameResize | kZVDFrameTitle | kZVDFrameMenu | kZVDFrameMinimize |
                           kZVDFrameMaximize;
constexpr uint32_t kAll = kZVDActionResize | kZVDActionMove | kZVDActionMinimize | kZVDActionMaximize | kZVDActionClose;

ZVScreenWindowStyle Style(uint32_t p_mode, bool p_explicit, uint16_t p_word, bool p_resizable)
{
    // The values are positional, so they must follow the order of the struct's members; two
    // members of one type swapped there would still compile. The fixed ones give a standard window
    // that takes mouse events, has limits of 32 to 65535 a side and has no owner.
    return ZVScreenWindowStyle{p_mode, p_explicit, p_word, p_resizable, false, true, 32, 32, 65535, 65535, nullptr};
}

TEST(GtkWindowHintsTest, FrameActionsLevelAndTaskbarFollowModeAndDecorations)
{
    struct Case
    {
        // Printed when a check fails, since the rows share one loop and the line number alone
        // would not tell them apart.
        const char *what;
        ZVScreenWindowStyle style;
        uint32_t frame;
        uint32_t actions;
        bool keep_above;
        bool skip_taskbar;
    };
    // The decorations word counts only when the explicit flag is set: with the flag off, a word of
    // 0 still gives title, menu and minimize box. The mode can override the word too:
    // kZVDecorationsDefault gives a top-level stack everything, a modal one a title only and a
    // pulldown nothing.
    const Case t_cases[] = {
        {"a new stack: everything", Style(kZVWindowModeTopLevel, true, kZVDecorationsDefault, true), kFull, kAll, false,
         false},
        {"not explicit and not sizable: title, menu and minimize box only",
         Style(kZVWindowModeTopLevel, false, 0, false),
         kZVDFrameBorder | kZVDFrameTitle | kZVDFrameMenu | kZVDFrameMinimize,
         kZVDActionMove | kZVDActionMinimize | kZVDActionClose, false, false},
        {"decorations of nothing: a bare tool window",
         Style(kZVWindowModeTopLevel, true, kZVDecorationRawNumber, true), 0, 0, false, true},
        {"a title and no close box", Style(kZVWindowModeTopLevel, true, kZVDecorationTitle, false),
         kZVDFrameBorder | kZVDFrameTitle, kZVDActionMove, false, false},
        {"system: above the others", Style(kZVWindowModeTopLevel, true, kZVDecorationTitle | kZVDecorationSystem, false),
         kZVDFrameBorder | kZVDFrameTitle, kZVDActionMove, true, false},
        {"a palette: a tool window", Style(kZVWindowModePalette, false, 0, false),
         kZVDFrameBorder | kZVDFrameTitle | kZVDFrameMenu | kZVDFrameMinimize,
         kZVDActionMove | kZVDActionMinimize | kZVDActionClose, false, true},
        {"a palette forced onto the taskbar",
         Style(kZVWindowModePalette, true, kZVDecorationsExplicitDefault | kZVDecorationForceTaskbar, false),
         kZVDFrameBorder | kZVDFrameTitle | kZVDFrameMenu | kZVDFrameMinimize | kZVDFrameMaximize,
         kZVDActionMove | kZVDActionMinimize | kZVDActionMaximize | kZVDActionClose, false, false},
        {"a modal dialog: a title only", Style(kZVWindowModeModal, true, kZVDecorationsDefault, false),
         kZVDFrameBorder | kZVDFrameTitle, kZVDActionMove, false, true},
        {"a pulldown: bare and above", Style(kZVWindowModePulldown, true, kZVDecorationsDefault, true), 0, 0, true,
         true},
    };
    for (const Case &t_case : t_cases)
    {
        // The mask flag stays false here because a mask would clear the frame whatever the row
        // says.
        ZVDWindowHints t_hints = ZVDesktopComputeWindowHints(t_case.style, false, 200, 100);
        EXPECT_EQ(t_hints.frame, t_case.frame) << t_case.what;
        EXPECT_EQ(t_hints.actions, t_case.actions) << t_case.what;
        EXPECT_EQ(t_hints.keep_above, t_case.keep_above) << t_case.what;
        EXPECT_EQ(t_hints.skip_taskbar, t_case.skip_taskbar) << t_case.what;
    }
}

TEST(GtkWindowHintsTest, AMaskShapeOrNoStandardWindowTakesTheFrameAway)
{
    ZVScreenWindowStyle t_style = Style(kZVWindowModeTopLevel, true, kZVDecorationsDefault, true);
    EXPECT_EQ(ZVDesktopComputeWindowHints(t_style, true, 200, 100).frame, 0u);
    // The mask flag goes back to false in the next call, so only this field can account for the
    // empty frame.
    t_style.standard_window = false;
    EXPECT_EQ(ZVDesktopComputeWindowHints(t_style, false, 200, 100).frame, 0u);
}

TEST(GtkWindowHintsTest, SizeLimitsAreClampedAndAFixedWindowKeepsItsSize)
{
    ZVScreenWindowStyle t_style = Style(kZVWindowModeTopLevel, true, kZVDecorationsDefault, true);
    t_style.min_width = 0;
    // The minimum height of 150 exceeds the maximum of 100 set below, so the maximum comes out as
    // 150.
    t_style.min_height = 150;
    t_style.max_width = 65535;
    t_style.max_height = 100;
    ZVDWindowHints t_hints = ZVDesktopComputeWindowHints(t_style, false, 200, 100);
    // Sides stay within 1-32767, and a maximum below the minimum is raised to it.
    EXPECT_EQ(t_hints.min_width, 1);
    EXPECT_EQ(t_hints.max_width, 32767);
    EXPECT_EQ(t_hints.min_height, 150);
    EXPECT_EQ(t_hints.max_height, 150);
    // The limits set above remain, yet the height becomes 100 although the minimum is 150: a fixed
    // window takes the size passed in, not its limits.
    t_style.resizable = false;
    t_hints = ZVDesktopComputeWindowHints(t_style, false, 200, 100);
    EXPECT_EQ(t_hints.min_width, 200);
    EXPECT_EQ(t_hints.max_width, 200);
    EXPECT_EQ(t_hints.min_height, 100);
    EXPECT_EQ(t_hints.max_height, 100);
}

TEST(GtkWindowHintsTest, FloatingModesArePlacedOverTheirOwnerAndClicksPassWhenAsked)
{
    // Only the address is used, as an owner that is not null.
    int t_owner = 0;
    for (uint32_t t_mode : {kZVWindowModeModeless, kZVWindowModePalette, kZVWindowModeModal, kZVWindowModeSheet,
                            kZVWindowModeDrawer})
    {
        ZVScreenWindowStyle t_style = Style(t_mode, false, 0, true);
        EXPECT_FALSE(ZVDesktopComputeWindowHints(t_style, false, 10, 10).transient) << t_mode;
        t_style.owner = &t_owner;
        EXPECT_TRUE(ZVDesktopComputeWindowHints(t_style, false, 10, 10).transient) << t_mode;
    }
    // An owner alone is not enough: the mode must be a floating one as well.
    ZVScreenWindowStyle t_style = Style(kZVWindowModeTopLevel, false, 0, true);
    t_style.owner = &t_owner;
    EXPECT_FALSE(ZVDesktopComputeWindowHints(t_style, false, 10, 10).transient);
    t_style.ignore_mouse_events = true;
    EXPECT_TRUE(ZVDesktopComputeWindowHints(t_style, false, 10, 10).pass_input);
}

} // namespace

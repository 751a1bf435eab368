// Test links: the whole engine
// The widget event manager's wheel: over a widget, the four wheel key codes reach it as "OnMouseScroll"
// with their deltas, and the key still goes on as not handled; away from every widget nothing is sent.
#include "engine/exec/widget_event_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/controls/widget.h"
#include "engine/objects/object_properties.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/stack.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

// Loads a test widget through a script stack, moves the mouse outside and then inside it, and
// presses the wheel keys in both places. The widget's reports arrive in the script's "tracked"
// handler, which appends them to gTracked, and the test reads that global to see what was
// delivered. The mouse position must be set before a key is sent, since it decides whether the
// widget hears of it.
class WidgetEventManagerTest : public ScriptTest
{
};

TEST_F(WidgetEventManagerTest, WheelKeysOverAWidgetScrollItAndGoOn)
{
    // Must be set before the stack runs, because the script builds the module's path from this
    // variable.
    setenv("QV_WIDGET_MODULES", QV_WIDGET_MODULES_DIR, 1);
    char t_template[] = "/tmp/qv_widget_wheel_XXXXXX";
    ASSERT_NE(mkdtemp(t_template), nullptr);
    std::filesystem::path t_script = std::filesystem::path(t_template) / "wheel.sov";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before RunStackFile reads it.
    std::ofstream(t_script) << "script \"Wheel\"\n"
                               "global gTracked\n"
                               "on test\n"
                               "  show this stack\n"
                               "  toplevel this stack\n"
                               "  load extension from file ($QV_WIDGET_MODULES & \"/tracker.qvm\")\n"
                               "  create widget \"T\" as \"com.quorvane.tests.tracker\"\n"
                               "  set the rect of widget \"T\" to 20,20,120,80\n"
                               "end test\n"
                               "on tracked pWhat\n"
                               "  put pWhat & \",\" after gTracked\n"
                               "end tracked\n";
    ZVStack *t_stack = nullptr;
    ASSERT_NE(RunStackFile(t_script.string(), t_stack), kZVExecStatusError);
    ASSERT_NE(t_stack, nullptr);
    ZVExecContext t_context(t_stack, nullptr, nullptr);
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    ASSERT_TRUE(ZVInterfaceResolveObjectText(t_context, ZVSTR("widget \"T\""), t_object, t_part));
    ZVWidget *t_widget = ZVWidgetCast(t_object);
    ASSERT_NE(t_widget, nullptr);
    // Without a bound module the widget would report nothing, and the empty result expected below
    // would prove nothing.
    ASSERT_TRUE(t_widget->IsBound());

    // Away from the widget the wheel reaches nothing.
    EXPECT_FALSE(t_widget->MouseMove(300, 300));
    EXPECT_FALSE(ZVWidgetEventKeyDown(t_widget, 65308));
    EXPECT_EQ(Global("gTracked"), "");

    // The widget covers 20,20 to 120,80, so 50,50 is inside where 300,300 was not.
    ASSERT_TRUE(t_widget->MouseMove(50, 50));
    for (uint32_t t_key : {65308u, 65309u, 65310u, 65311u})
        EXPECT_FALSE(ZVWidgetEventKeyDown(t_widget, t_key)) << t_key << " goes on as not handled";
    // An ordinary key over the widget adds no scroll entry.
    EXPECT_FALSE(ZVWidgetEventKeyDown(t_widget, 'a'));
    // The four keys in order give 0 1, 0 -1, 1 0 and -1 0. The handler adds a comma after each
    // entry, hence the last one.
    EXPECT_EQ(Global("gTracked"), "enter,move,scroll 0 1,scroll 0 -1,scroll 1 0,scroll -1 0,");
    std::error_code t_error;
    std::filesystem::remove_all(t_template, t_error);
}

} // namespace

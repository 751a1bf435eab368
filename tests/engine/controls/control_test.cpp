// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include "engine/controls/control.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/controls/group.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{
// The smallest concrete control: a plain object of the button kind.
class PlainControl : public ZVControl
{
  public:
    // The shared control tests run on the button kind, so cast and creation checks can compare it
    // with a real button.
    ZVChunkType GetType() const override { return kZVChunkTypeButton; }
    const char *GetTypeString() const override { return "button"; }
};

// Each test starts with one control on the current card of m_main. The messages it sends are read
// back from the global gLog as names that each end in a comma.
class ControlTest : public StackTest
{
  protected:
    void SetUp() override
    {
        StackTest::SetUp();
        AddCards(m_main, 1);
        m_control = new PlainControl();
        m_control->SetNameFromCString("p");
        m_control->SetId(m_main->NewObjectId());
        m_control->SetRectangle(ZVRectangle{10, 20, 50, 30});
        // KeyFocus does nothing on a control without this flag, so the focus test depends on it
        // being set here.
        m_control->SetFlag(kZVObjectFlagTraversalOn, true);
        m_main->AppendControl(m_control);
        m_main->GetCurrentCard()->AddObjectRef(m_control);
        LogMessages(m_main, {"mouseUp", "focusIn", "focusOut", "mouseDoubleDown", "mouseEnter", "mouseLeave"});
        m_main->ParseScript(false, true);
    }

    // Returns the messages logged since the last call and empties the log, so one check does not
    // see the messages of another.
    std::string TakeLog()
    {
        // The text is copied before the global is emptied, otherwise there would be nothing left
        // to return.
        std::string t_log = Global("gLog");
        ZVVariableLookupGlobalAndSet(ZVSTR("gLog"), kZVEmptyString);
        return t_log;
    }

    PlainControl *m_control = nullptr;
};
} // namespace

TEST_F(ControlTest, SpaceReturnAndEnterActAsAClickAndOtherKeysDoNot)
{
    struct Case
    {
        uint32_t key;
        const char *log;
    };
    // In the order of the test's name: 32 is space, 65293 Return and 65421 Enter. The letter
    // stands for the keys that must send nothing.
    const Case kCases[] = {{32, "mouseUp,"}, {65293, "mouseUp,"}, {65421, "mouseUp,"}, {'a', ""}};
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.key);
        TakeLog();
        bool t_handled = m_control->KeyDown(kZVEmptyString, t_case.key);
        EXPECT_EQ(TakeLog(), t_case.log);
        // An empty expected log begins with its terminator, so 'a' must come back as not handled
        // and the other three as handled.
        EXPECT_EQ(t_handled, *t_case.log != '\0');
    }
}

TEST_F(ControlTest, FocusNeedsTraversalAndUnfocusOnlyAFocusedControl)
{
    // Nothing has focus yet, so no focusOut may be sent.
    m_control->KeyUnfocus();
    EXPECT_EQ(TakeLog(), "");
    m_control->KeyFocus();
    EXPECT_TRUE(m_control->GetState(kZVControlStateFocused));
    m_control->KeyUnfocus();
    EXPECT_FALSE(m_control->GetState(kZVControlStateFocused));
    EXPECT_EQ(TakeLog(), "focusIn,focusOut,");
    // With the flag off, KeyFocus neither sets the state nor sends focusIn.
    m_control->SetFlag(kZVObjectFlagTraversalOn, false);
    m_control->KeyFocus();
    EXPECT_FALSE(m_control->GetState(kZVControlStateFocused));
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(ControlTest, DoubleClicksOfButtonsBeyondThreeAreTakenWithoutAMessage)
{
    EXPECT_TRUE(m_control->DoubleDown(1));
    // Button 4 is reported as taken too, yet the single entry in the log comes from button 1.
    EXPECT_TRUE(m_control->DoubleDown(4));
    EXPECT_EQ(TakeLog(), "mouseDoubleDown,");
}

TEST_F(ControlTest, ReleasingAControlThatIsNotTheMouseControlOnlyMovesItsLastMouseLocation)
{
    m_control->MouseRelease(1);
    // The control's corner is at 10,20, so 9,19 is one pixel outside it to the left and above.
    EXPECT_EQ(m_control->GetLastMouse().x, 9);
    EXPECT_EQ(m_control->GetLastMouse().y, 19);
    EXPECT_EQ(TakeLog(), "");
    // Becoming the mouse control sends mouseEnter. The release that follows clears the mouse
    // control and sends mouseLeave.
    m_control->BecomeMouseControl();
    EXPECT_EQ(ZVControlGetMouseControl(), m_control);
    m_control->MouseRelease(1);
    EXPECT_EQ(ZVControlGetMouseControl(), nullptr);
    EXPECT_EQ(TakeLog(), "mouseEnter,mouseLeave,");
}

TEST_F(ControlTest, AControlClassWithoutItsOwnCloneMakesNone)
{
    // Capturing has to start before the call, because Clone reports its error on stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_control->Clone(false, 0, false), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Control: ERROR tried to clone control id " + std::to_string(m_control->GetId()) + "\n");
}

TEST_F(ControlTest, OnlyControlClassesAreCastAndOnlyGroupsAsGroups)
{
    EXPECT_EQ(ZVControlCast(m_control), m_control);
    EXPECT_EQ(ZVGroupCast(m_control), nullptr);
    EXPECT_EQ(ZVControlCast(m_main->GetCurrentCard()), nullptr);
    ZVGroup *t_group = ZVGroupCast(ZVControlCreateOfKind(kZVChunkTypeGroup));
    ASSERT_NE(t_group, nullptr);
    EXPECT_EQ(ZVControlCast(t_group), t_group);
    // This group was never appended to a stack, so the test deletes it itself.
    delete t_group;
    ZVControl *t_button = ZVControlCreateOfKind(kZVChunkTypeButton);
    ASSERT_NE(t_button, nullptr);
    EXPECT_EQ(ZVControlCast(t_button), t_button);
    EXPECT_EQ(ZVGroupCast(t_button), nullptr);
    delete t_button;
}

TEST_F(ControlTest, ControlPropertiesReadAndWrite)
{
    struct Case
    {
        uint32_t property;
        const char *value;
        const char *read;
    };
    // The rows run in order on one control and build on each other: after 491 is set to "1,2,3,4",
    // 494 reads 2 and 493 reads 3, and writing 9 to 495 turns the list into "1,2,3,9".
    const Case kCases[] = {
        {491, "5", "5"},      {494, nullptr, "5"},     {491, "1,2,3,4", "1,2,3,4"}, {494, nullptr, "2"},
        {493, nullptr, "3"},  {495, "9", "9"},         {491, nullptr, "1,2,3,9"},   {366, "Tip", "Tip"},
        {624, "container", "container"},              {747, "0,0,10,10", "0,0,10,10"}, {747, "", ""},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(std::to_string(t_case.property));
        // A null value marks a row that only reads what earlier rows left behind.
        if (t_case.value != nullptr)
        {
            EXPECT_EQ(Set(m_control, t_case.property, t_case.value), 0u);
        }
        EXPECT_EQ(Get(m_control, t_case.property), t_case.read);
    }
    // A refused value returns a nonzero result and leaves the earlier one in place.
    EXPECT_NE(Set(m_control, 624, "sideways"), 0u);
    EXPECT_EQ(Get(m_control, 624), "container");
}

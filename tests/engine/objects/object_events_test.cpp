// The mouse grab of an open popup menu, against real stacks: the object that opened the menu routes
// presses, releases and keys to the menu stack until the grab ends.
// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include <gtest/gtest.h>

#include "engine/objects/object_hooks.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "engine/runtime/event_queue.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{

constexpr uint32_t kEscape = 0xff1b;
constexpr uint32_t kReturn = 0xff0d;

class MenuGrabTest : public StackTest
{
  protected:
    void SetUp() override
    {
        StackTest::SetUp();
        AddCards(m_main, 1);
        m_main->SetRect(ZVRectangle{100, 100, 400, 300});
        m_owner = m_main->GetCurrentCard();
        m_menu = MakeMainStack("Menu");
        m_menu->InitMenuStack(nullptr, 100, 80);
        m_menu->SetRect(ZVRectangle{150, 150, 100, 80});
        MoveMouse(10, 10);
    }

    void TearDown() override
    {
        m_owner->EndMouseGrab(true, false);
        StackTest::TearDown();
    }

    // The mouse in the coordinates of the main stack.
    static void MoveMouse(int16_t p_x, int16_t p_y)
    {
        ZVEngineGetMouseState().mouse_x = p_x;
        ZVEngineGetMouseState().mouse_y = p_y;
    }

    bool Grabbing() const
    {
        return m_owner->GetState(kZVObjectStateGrab) && ZVEngineGetOpenMenu() == m_menu &&
               ZVEngineGetGrabObject() == m_owner;
    }

    ZVObject *m_owner = nullptr;
    ZVStack *m_menu = nullptr;
};

TEST_F(MenuGrabTest, BeginningRecordsTheMenuAndRefusesASecondOne)
{
    ASSERT_TRUE(m_owner->BeginMouseGrab(m_menu));
    EXPECT_TRUE(Grabbing());
    EXPECT_EQ(ZVEngineGetOpenMenuCount(), 1u);
    EXPECT_EQ(g_dispatcher->GetActivePopup(), m_menu);
    EXPECT_TRUE(ZVEngineIsPopupOrGrabObject(m_menu));
    EXPECT_TRUE(ZVEngineIsPopupOrGrabObject(m_owner));

    ZVStack *t_other = MakeMainStack("Other");
    EXPECT_FALSE(m_main->BeginMouseGrab(t_other)) << "one menu at a time";
    EXPECT_EQ(ZVEngineGetOpenMenu(), m_menu);

    m_owner->EndMouseGrab(true, true);
    EXPECT_FALSE(m_owner->GetState(kZVObjectStateGrab));
    EXPECT_EQ(ZVEngineGetOpenMenu(), nullptr);
    EXPECT_EQ(ZVEngineGetGrabObject(), nullptr);
    EXPECT_EQ(ZVEngineGetOpenMenuCount(), 0u);
    EXPECT_EQ(g_dispatcher->GetActivePopup(), nullptr);
    EXPECT_FALSE(ZVEngineIsPopupOrGrabObject(m_menu));
}

TEST_F(MenuGrabTest, TheReleaseOfTheOpeningClickKeepsTheMenuOpen)
{
    ASSERT_TRUE(m_owner->BeginMouseGrab(m_menu));
    MoveMouse(13, 7);
    EXPECT_TRUE(m_owner->MouseUp(1));
    EXPECT_TRUE(Grabbing()) << "within the drag delta of where the grab began";

    MoveMouse(60, 60);
    EXPECT_TRUE(m_owner->MouseUp(1));
    EXPECT_FALSE(m_owner->GetState(kZVObjectStateGrab)) << "a release elsewhere picks and ends the grab";
    EXPECT_EQ(ZVEngineGetOpenMenu(), nullptr);
}

TEST_F(MenuGrabTest, PressesInsideTheMenuGoToItAndOutsideEndTheGrab)
{
    ASSERT_TRUE(m_owner->BeginMouseGrab(m_menu));
    // (60, 60) of the main stack is (10, 10) of the menu, whose window lies 50 pixels further on.
    MoveMouse(60, 60);
    EXPECT_TRUE(m_owner->MouseDown(1));
    EXPECT_TRUE(Grabbing());
    EXPECT_TRUE(m_owner->GetState(kZVObjectStateGrabPress));

    // The menu's far edge still counts as inside.
    MoveMouse(150, 130);
    EXPECT_TRUE(m_owner->MouseDown(1));

    MoveMouse(300, 250);
    EXPECT_FALSE(m_owner->MouseDown(1));
    EXPECT_FALSE(m_owner->GetState(kZVObjectStateGrab));
    EXPECT_FALSE(m_owner->GetState(kZVObjectStateGrabPress));
    EXPECT_EQ(ZVEngineGetOpenMenu(), nullptr);

    // Without a grab the object's handling does not take the press (the card's own input takes it now).
    EXPECT_FALSE(m_owner->ZVObject::MouseDown(1));
}

TEST_F(MenuGrabTest, EscapeCancelsAndReturnPicksWithAMouseUp)
{
    m_owner->SetScriptText(
        ZVSTR("on mouseUp pButton\n  global gLog\n  put \"mouseUp \" & pButton after gLog\nend mouseUp"));
    m_owner->SetFlag(kZVObjectFlagScript, true);
    m_owner->ParseScript(false, true);

    ASSERT_TRUE(m_owner->BeginMouseGrab(m_menu));
    EXPECT_TRUE(m_owner->KeyDown(ZVSTR("\x1b"), kEscape));
    EXPECT_FALSE(m_owner->GetState(kZVObjectStateGrab));
    EXPECT_EQ(Global("gLog"), "");

    ASSERT_TRUE(m_owner->BeginMouseGrab(m_menu));
    EXPECT_FALSE(m_owner->KeyDown(ZVSTR("q"), 'q')) << "a key that is no accelerator of the menu";
    EXPECT_TRUE(Grabbing());
    EXPECT_TRUE(m_owner->KeyDown(ZVSTR("\r"), kReturn));
    EXPECT_FALSE(m_owner->GetState(kZVObjectStateGrab));
    EXPECT_EQ(Global("gLog"), "mouseUp 1");
}

} // namespace

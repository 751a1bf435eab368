// The stack's accelerator table and menu-button list, and the card's accelerator installation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/button.h"
#include "engine/controls/control.h"
#include "engine/controls/control_kinds.h"
#include "engine/objects/stack_list.h"
#include "engine/stacks/stack_private.h"
#include "tests/engine/stacks/card_fixture.h"

namespace
{
std::vector<std::string> s_installs;

// A control class of its own, so that the card's installation reaches it as a control.
class AcceleratorButton : public ZVControl
{
  public:
    explicit AcceleratorButton(const char *p_name) { SetNameFromCString(p_name); }
    ZVChunkType GetType() const override { return kZVChunkTypeButton; }
    const char *GetTypeString() const override { return "button"; }
    void InstallAccelerator(ZVStack *p_stack) override
    {
        s_installs.push_back("install " + CardTestShortName(this) + " for " + CardTestShortName(p_stack));
    }
    void RemoveAccelerator(ZVStack *p_stack) override
    {
        s_installs.push_back("remove " + CardTestShortName(this) + " for " + CardTestShortName(p_stack));
    }
};

class StackAcceleratorTest : public CardStackTest
{
  protected:
    void SetUp() override
    {
        CardStackTest::SetUp();
        s_installs.clear();
    }
    void TearDown() override
    {
        for (AcceleratorButton *t_button : buttons)
            delete t_button;
        CardStackTest::TearDown();
    }

    // A button not placed anywhere, visible and enabled.
    AcceleratorButton *MakeButton(const char *p_name)
    {
        AcceleratorButton *t_button = new AcceleratorButton(p_name);
        t_button->SetFlag(kZVObjectFlagVisible, true);
        buttons.push_back(t_button);
        return t_button;
    }

    // A button of the button class on the card, visible and enabled: an activation clicks it, so that its
    // "mouseUp" passes through the card's log and the button is marked visited.
    ZVButton *MakeRealButton(ZVCard *p_card, const char *p_name)
    {
        ZVButton *t_button = ZVButtonCast(ZVButtonCreate());
        t_button->SetNameFromCString(p_name);
        ZVStackSetObjectId(t_button, stack->NewObjectId());
        t_button->SetFlag(kZVObjectFlagVisible, true);
        // The card puts it in the stack's control list, which deletes it with the stack.
        p_card->AddControl(t_button);
        return t_button;
    }
    // The mouseUp messages the log holds, which it then forgets.
    std::vector<std::string> TakeMouseUps()
    {
        std::vector<std::string> t_ups;
        for (const std::string &t_line : log)
            if (t_line.find(":mouseUp") != std::string::npos)
                t_ups.push_back(t_line);
        log.clear();
        return t_ups;
    }

    std::vector<AcceleratorButton *> buttons;
};
} // namespace

TEST_F(StackAcceleratorTest, KeysAreFoldedAndTheFirstEntryOfAKeyWins)
{
    AcceleratorButton *t_first = MakeButton("first");
    AcceleratorButton *t_second = MakeButton("second");
    AcceleratorButton *t_other = MakeButton("other");
    ASSERT_TRUE(stack->AddAccelerator(t_first, 'Q'));
    ASSERT_TRUE(stack->AddAccelerator(t_other, 'w'));
    ASSERT_TRUE(stack->AddAccelerator(t_second, 'q'));
    EXPECT_EQ(stack->GetAcceleratorCount(), 3);
    EXPECT_EQ(stack->FindAccelerator('q'), t_first);
    EXPECT_EQ(stack->FindAccelerator('Q'), t_first);
    EXPECT_EQ(stack->FindAccelerator('W'), t_other);
    EXPECT_EQ(stack->FindAccelerator('e'), nullptr);

    // Removing takes the control's first entry and keeps the order of the rest.
    stack->RemoveAccelerator(t_first);
    EXPECT_EQ(stack->GetAcceleratorCount(), 2);
    EXPECT_EQ(stack->FindAccelerator('q'), t_second);
    stack->RemoveAccelerator(t_first);
    EXPECT_EQ(stack->GetAcceleratorCount(), 2);
}

TEST_F(StackAcceleratorTest, TheKeyActivatesTheFirstVisibleEnabledControlOfItsEntries)
{
    LogCard *t_card = AddCard("card");
    ZVButton *t_disabled = MakeRealButton(t_card, "disabled");
    ZVButton *t_hidden = MakeRealButton(t_card, "hidden");
    ZVButton *t_shown = MakeRealButton(t_card, "shown");
    t_disabled->SetFlag(kZVObjectFlagDisabled, true);
    t_hidden->SetFlag(kZVObjectFlagVisible, false);
    for (ZVButton *t_button : {t_disabled, t_hidden, t_shown})
        ASSERT_TRUE(stack->AddAccelerator(t_button, 'k'));
    log.clear();

    EXPECT_TRUE(stack->HandleAcceleratorKey('K'));
    EXPECT_EQ(TakeMouseUps(), (std::vector<std::string>{"card:mouseUp"}));
    EXPECT_TRUE(t_shown->GetState(kZVButtonStateVisited));
    EXPECT_FALSE(t_disabled->GetState(kZVButtonStateVisited));
    EXPECT_FALSE(t_hidden->GetState(kZVButtonStateVisited));

    t_shown->SetFlag(kZVObjectFlagDisabled, true);
    EXPECT_FALSE(stack->HandleAcceleratorKey('k'));
    EXPECT_FALSE(stack->HandleAcceleratorKey('j'));
    EXPECT_TRUE(TakeMouseUps().empty());
}

TEST_F(StackAcceleratorTest, AnEntryWhoseControlWasDeletedIsPassedOver)
{
    LogCard *t_card = AddCard("card");
    // A control that does not take its entry away when it goes: the entry is left behind.
    AcceleratorButton *t_gone = new AcceleratorButton("gone");
    t_gone->SetFlag(kZVObjectFlagVisible, true);
    ZVButton *t_kept = MakeRealButton(t_card, "kept");
    ASSERT_TRUE(stack->AddAccelerator(t_gone, 'x'));
    ASSERT_TRUE(stack->AddAccelerator(t_kept, 'x'));
    delete t_gone;
    log.clear();
    EXPECT_EQ(stack->FindAccelerator('x'), t_kept);
    EXPECT_TRUE(stack->HandleAcceleratorKey('x'));
    EXPECT_EQ(TakeMouseUps(), (std::vector<std::string>{"card:mouseUp"}));
    EXPECT_TRUE(t_kept->GetState(kZVButtonStateVisited));
}

TEST_F(StackAcceleratorTest, MenuButtonsAreKeptInOrderAndRemovedOnce)
{
    AcceleratorButton *t_a = MakeButton("a");
    AcceleratorButton *t_b = MakeButton("b");
    ASSERT_TRUE(stack->AddMenuButton(t_a));
    ASSERT_TRUE(stack->AddMenuButton(t_b));
    ASSERT_TRUE(stack->AddMenuButton(t_a));
    stack->RemoveMenuButton(t_a);
    ASSERT_EQ(stack->GetMenuButtonCount(), 2);
    EXPECT_EQ(stack->GetMenuButton(0), t_b);
    EXPECT_EQ(stack->GetMenuButton(1), t_a);
}

TEST_F(StackAcceleratorTest, TheCurrentCardsControlsInstallAndRemoveTheirAcceleratorsForTheTarget)
{
    LogCard *t_card = AddCard("menu card");
    LogCard *t_other_card = AddCard("other card");
    for (const char *t_name : {"one", "two"})
    {
        AcceleratorButton *t_button = new AcceleratorButton(t_name);
        ZVStackSetObjectId(t_button, stack->NewObjectId());
        t_card->AddControl(t_button);
    }
    AcceleratorButton *t_elsewhere = new AcceleratorButton("elsewhere");
    ZVStackSetObjectId(t_elsewhere, stack->NewObjectId());
    t_other_card->AddControl(t_elsewhere);
    // Objects that are no control class take no part.
    Place(t_card, kZVChunkTypeButton, "plain");

    WindowlessStack t_target;
    t_target.SetNameFromCString("Target");
    stack->InstallCardAccelerators(&t_target);
    stack->RemoveCardAccelerators(&t_target);
    EXPECT_EQ(s_installs, (std::vector<std::string>{"install one for Target", "install two for Target",
                                                    "remove one for Target", "remove two for Target"}));
}

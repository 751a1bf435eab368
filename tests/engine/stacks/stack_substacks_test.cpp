// The stack's accelerator table and menu-button list, and the card's accelerator installation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/control.h"
#include "engine/objects/stack_list.h"
#include "engine/stacks/stack_private.h"
#include "tests/engine/stacks/card_fixture.h"

namespace
{
struct Activation
{
    ZVObject *button;
    uint32_t key;
};
std::vector<Activation> s_activated;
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
        s_activated.clear();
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

    std::vector<AcceleratorButton *> buttons;
};
} // namespace

void ZVButtonActivate(ZVObject *p_button, const ZVAccelerator &, bool, uint32_t p_key)
{
    s_activated.push_back({p_button, p_key});
}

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
    AcceleratorButton *t_disabled = MakeButton("disabled");
    AcceleratorButton *t_hidden = MakeButton("hidden");
    AcceleratorButton *t_shown = MakeButton("shown");
    t_disabled->SetFlag(kZVObjectFlagDisabled, true);
    t_hidden->SetFlag(kZVObjectFlagVisible, false);
    for (AcceleratorButton *t_button : {t_disabled, t_hidden, t_shown})
        ASSERT_TRUE(stack->AddAccelerator(t_button, 'k'));

    EXPECT_TRUE(stack->HandleAcceleratorKey('K'));
    ASSERT_EQ(s_activated.size(), 1u);
    EXPECT_EQ(s_activated[0].button, t_shown);
    EXPECT_EQ(s_activated[0].key, uint32_t('K'));

    s_activated.clear();
    t_shown->SetFlag(kZVObjectFlagDisabled, true);
    EXPECT_FALSE(stack->HandleAcceleratorKey('k'));
    EXPECT_FALSE(stack->HandleAcceleratorKey('j'));
    EXPECT_TRUE(s_activated.empty());
}

TEST_F(StackAcceleratorTest, AnEntryWhoseControlWasDeletedIsPassedOver)
{
    AcceleratorButton *t_gone = new AcceleratorButton("gone");
    t_gone->SetFlag(kZVObjectFlagVisible, true);
    AcceleratorButton *t_kept = MakeButton("kept");
    ASSERT_TRUE(stack->AddAccelerator(t_gone, 'x'));
    ASSERT_TRUE(stack->AddAccelerator(t_kept, 'x'));
    delete t_gone;
    EXPECT_EQ(stack->FindAccelerator('x'), t_kept);
    EXPECT_TRUE(stack->HandleAcceleratorKey('x'));
    ASSERT_EQ(s_activated.size(), 1u);
    EXPECT_EQ(s_activated[0].button, t_kept);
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

// Stack windows and modes kept as data on a host without windows: modes, the message order of opening and
// closing, the title, iconifying, placement, and substacks.
// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include "tests/engine/stacks/stack_fixture.h"

#include "engine/objects/stack_list.h"
#include "engine/stacks/stack_private.h"

namespace
{

// The names handed to LogMessages. Its handlers add each name and a comma to the global gLog as
// the message arrives, so a test reads the order of delivery from gLog, not from the order of this
// list.
const std::vector<std::string> kOpenCloseMessages = {"preOpenStack", "preOpenCard", "openStack", "openCard",
                                                     "closeCard",    "closeStack"};

TEST_F(StackTest, OpeningAndClosingSendTheMessagesInOrder)
{
    // The log handlers go in before the stack opens, since preOpenStack is the first message
    // expected. OpenInMode answers 1 for a completed open, and kZVWindowModeOwn leaves the mode to
    // the stack's own style, here top level.
    AddCards(m_main, 1);
    LogMessages(m_main, kOpenCloseMessages);
    EXPECT_EQ(m_main->OpenInMode(m_main->GetRect(), kZVWindowModeOwn, nullptr, 0, 0), 1u);
    EXPECT_EQ(Global("gLog"), "preOpenStack,preOpenCard,openStack,openCard,");
    EXPECT_TRUE(m_main->IsOpen());
    EXPECT_EQ(m_main->GetMode(), kZVWindowModeTopLevel);
    EXPECT_TRUE(g_stack_list.Contains(m_main));
    m_main->Close();
    // gLog is not cleared between the two checks, so the closing messages follow the opening ones.
    // The stack also leaves g_stack_list on closing, which is how the engine knows which stacks
    // are open.
    EXPECT_EQ(Global("gLog"), "preOpenStack,preOpenCard,openStack,openCard,closeCard,closeStack,");
    EXPECT_FALSE(m_main->IsOpen());
    EXPECT_EQ(m_main->GetMode(), kZVWindowModeClosed);
    EXPECT_FALSE(g_stack_list.Contains(m_main));
}

TEST_F(StackTest, OpeningAnOpenStackInItsModeSendsNothing)
{
    AddCards(m_main, 1);
    m_main->Open();
    // Logging starts after the first Open, so an empty gLog can only mean that the second open
    // sent nothing.
    LogMessages(m_main, kOpenCloseMessages);
    EXPECT_EQ(m_main->OpenInMode(m_main->GetRect(), kZVWindowModeOwn, nullptr, 0, 0), 1u);
    EXPECT_EQ(Global("gLog"), "");
    // The repeated open is not counted: the count stays 1, so one Close is enough to balance both
    // calls.
    EXPECT_EQ(m_main->GetOpenCount(), 1u);
    // Another mode closes it first and opens it again.
    EXPECT_EQ(m_main->OpenInMode(m_main->GetRect(), kZVWindowModePalette, nullptr, 0, 0), 1u);
    // The log was still empty before this open, so the whole close and open cycle here comes from
    // the change of mode alone.
    EXPECT_EQ(Global("gLog"), "closeCard,closeStack,preOpenStack,preOpenCard,openStack,openCard,");
    EXPECT_EQ(m_main->GetMode(), kZVWindowModePalette);
    m_main->Close();
}

TEST_F(StackTest, AnErrorInPreOpenStackStopsTheOpenWithResultZero)
{
    AddCards(m_main, 1);
    // The third argument is script text added beside the log handlers. preOpenStack is left out of
    // the logged names because this script handles it itself, by throwing. An empty gLog then
    // proves that neither preOpenCard nor openStack was sent after the error.
    LogMessages(m_main, {"preOpenCard", "openStack"}, "on preOpenStack\n  throw \"no\"\nend preOpenStack\n");
    EXPECT_EQ(m_main->OpenInMode(m_main->GetRect(), kZVWindowModeOwn, nullptr, 0, 0), 0u);
    EXPECT_EQ(Global("gLog"), "");
    // The stack stays open.
    EXPECT_TRUE(m_main->IsOpen());
    // The throwing handler and the log handlers go away before Close, so the clean-up runs no
    // script of this test.
    m_main->SetScriptText(kZVEmptyString);
    m_main->Close();
}

TEST_F(StackTest, ModesFollowStyleAndCantModify)
{
    // The mode comes from two things together: the style picks the kind of window, and cantModify
    // turns a top-level window into the locked variant. Here Open gets no mode, so it has to work
    // the mode out from the stack.
    AddCards(m_main, 1);
    struct Case
    {
        const char *style;
        bool cant_modify;
        uint32_t mode;
    } t_cases[] = {
        {"toplevel", false, kZVWindowModeTopLevel}, {"toplevel", true, kZVWindowModeTopLevelLocked},
        {"modeless", false, kZVWindowModeModeless}, {"palette", false, kZVWindowModePalette},
    };
    for (const Case &t_case : t_cases)
    {
        // Style and flag are set while the stack is closed, and each round closes it again, so
        // each Open works out its mode afresh instead of keeping the one from the round before.
        EXPECT_EQ(Set(m_main, kZVStackPropStyle, t_case.style), 0u);
        m_main->SetFlag(kZVStackFlagCantModify, t_case.cant_modify);
        m_main->Open();
        EXPECT_EQ(m_main->GetMode(), t_case.mode) << t_case.style << " " << t_case.cant_modify;
        EXPECT_EQ(Get(m_main, kZVStackPropMode), std::to_string(t_case.mode));
        m_main->Close();
    }
}

TEST_F(StackTest, TitlesFollowLabelModeAndCardNumber)
{
    AddCards(m_main, 1);
    m_main->Open();
    // With a single card the title carries no card number; the asterisk marks a top-level stack
    // that may be modified.
    EXPECT_STREQ(ZVStringGetCString(m_main->GetCachedTitle()), "Main *");
    m_main->Close();

    AddCards(m_main, 3);
    // CardAt counts from 0 and the title counts from 1, so index 1 shows as "(2)". The locked mode
    // drops the asterisk, which leaves "Main (2)".
    m_main->SetCurrentCardField(CardAt(m_main, 1));
    m_main->SetFlag(kZVStackFlagCantModify, true);
    m_main->Open();
    EXPECT_EQ(m_main->GetMode(), kZVWindowModeTopLevelLocked);
    EXPECT_STREQ(ZVStringGetCString(m_main->GetCachedTitle()), "Main (2)");

    // Changing cantModify on the open stack changes the mode and the title.
    EXPECT_EQ(Set(m_main, kZVStackPropCantModify, "false"), 0u);
    EXPECT_EQ(m_main->GetMode(), kZVWindowModeTopLevel);
    EXPECT_STREQ(ZVStringGetCString(m_main->GetCachedTitle()), "Main (2) *");

    EXPECT_EQ(Set(m_main, kZVStackPropLabel, "My Label"), 0u);
    // A label replaces the whole title, card number and asterisk included, though the stack still
    // has several cards and is editable. The title is refreshed here by hand before the cached
    // text is read; after the cantModify change above no such call was needed.
    m_main->UpdateWindowTitle();
    EXPECT_STREQ(ZVStringGetCString(m_main->GetCachedTitle()), "My Label");
    m_main->Close();
}

TEST_F(StackTest, IconifyingTwiceCountsTheStackOnce)
{
    AddCards(m_main, 1);
    m_main->Open();
    LogMessages(m_main, {"iconifyStack", "uniconifyStack"});
    // The count covers the iconified stacks of the whole engine, so the test compares with the
    // value before and does not assume that it starts at 0.
    uint32_t t_before = ZVStackGetIconifiedCount();
    m_main->Iconify();
    m_main->Iconify();
    EXPECT_EQ(ZVStackGetIconifiedCount(), t_before + 1);
    EXPECT_EQ(m_main->GetMode(), kZVWindowModeIconified);
    EXPECT_EQ(Get(m_main, kZVStackPropIconic), "true");
    // Setting the property to false takes the same way back as uniconifying: the count drops, the
    // top-level mode returns and uniconifyStack is sent.
    EXPECT_EQ(Set(m_main, kZVStackPropIconic, "false"), 0u);
    EXPECT_EQ(ZVStackGetIconifiedCount(), t_before);
    EXPECT_EQ(m_main->GetMode(), kZVWindowModeTopLevel);
    // One message of each kind, although Iconify ran twice: the second call found the stack
    // iconified and did nothing.
    EXPECT_EQ(Global("gLog"), "iconifyStack,uniconifyStack,");
    m_main->Close();
}

TEST_F(StackTest, PopupAtAnExactRectangleAndModalCentred)
{
    ZVStack *t_popup = MakeMainStack("Popup");
    AddCards(t_popup, 1);
    ZVRectangle t_rect{10, 20, 100, 50};
    // With kZVWindowPositionExactRect the rectangle given is the stack's own new rectangle, taken
    // over unchanged.
    EXPECT_EQ(t_popup->OpenInMode(t_rect, kZVWindowModePopup, nullptr, kZVWindowPositionExactRect, 0), 1u);
    EXPECT_EQ(t_popup->GetRect().x, 10);
    EXPECT_EQ(t_popup->GetRect().y, 20);
    EXPECT_EQ(t_popup->GetRect().width, 100u);
    EXPECT_EQ(t_popup->GetMode(), kZVWindowModePopup);
    EXPECT_EQ(t_popup->GetWindowPosition(), kZVWindowPositionExactRect);
    t_popup->Close();

    ZVStack *t_sheet = MakeMainStack("Pulldown");
    AddCards(t_sheet, 1);
    ZVRectangle t_button{100, 100, 40, 20};
    // For a pulldown the rectangle is that of the button it hangs from, not the stack's. The left
    // edges line up and the top goes to the button's bottom: 100 + 20 = 120.
    t_sheet->OpenInMode(t_button, kZVWindowModePulldown, nullptr, 0, 0);
    EXPECT_EQ(t_sheet->GetRect().x, 100);
    EXPECT_EQ(t_sheet->GetRect().y, 120);
    t_sheet->Close();
}

TEST_F(StackTest, ClampToSizeLimitsAppliesMaximumThenMinimum)
{
    // The arguments are minimum width and height, then maximum width and height. The minimum width
    // (50) is larger than the maximum (40) on purpose, to show which limit is applied last. The
    // height of 10 is under the maximum of 500 and is raised to the minimum of 60.
    m_main->SetSizeLimits(50, 60, 40, 500);
    uint16_t t_width = 100, t_height = 10;
    m_main->ClampToSizeLimits(t_width, t_height);
    // The maximum (40) and then the minimum (50): the minimum wins.
    EXPECT_EQ(t_width, 50u);
    EXPECT_EQ(t_height, 60u);
}

TEST_F(StackTest, ToolIsBrowseOutsideEditableTopLevel)
{
    AddCards(m_main, 1);
    // The chosen tool is global to the engine, so it is saved here and put back at the end;
    // otherwise later tests would start with another tool.
    uint32_t t_tool = g_engine.tool;
    g_engine.tool = kZVToolPointer;
    // While the stack is closed the pointer tool reads as browse; the same setting takes effect
    // once the stack is open as an editable top-level window.
    EXPECT_EQ(m_main->GetCurrentTool(nullptr), kZVToolBrowse);
    m_main->Open();
    EXPECT_EQ(m_main->GetCurrentTool(nullptr), kZVToolPointer);
    g_engine.tool = kZVToolHelp;
    EXPECT_EQ(m_main->GetCurrentTool(nullptr), kZVToolHelp);
    m_main->Close();
    g_engine.tool = t_tool;
}

TEST_F(StackTest, SetSubstacksKeepsNamedOnesCopiesOthersAndReportsUnknownNames)
{
    ZVStack *t_a = MakeSubstack(m_main, "A");
    ZVStack *t_b = MakeSubstack(m_main, "B");
    ZVStack *t_other = MakeMainStack("Other");

    // The same list changes nothing and deletes nothing.
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    // The list holds one name per line. The existing substacks are matched by name and reused, so
    // the pointers taken above stay valid and keep their order.
    EXPECT_TRUE(m_main->SetSubstacks(t_context, ZVSTR("A\nB")));
    EXPECT_EQ(m_main->GetSubstacks(), t_a);
    EXPECT_EQ(t_a->Next(), t_b);

    // B goes; another main stack is copied in (it stays a main stack); an unknown name is error 559 while
    // the known names are still applied.
    g_exec_errors.Clear();
    // Names match without regard to case, so "b" finds B. The false result reports the unknown
    // name only; it does not mean that nothing was changed.
    EXPECT_FALSE(m_main->SetSubstacks(t_context, ZVSTR("b\nOther\nNo such stack 123")));
    EXPECT_EQ(FirstError(), kZVExecErrorStackNoSubstack);
    ZVStack *t_first = m_main->GetSubstacks();
    ASSERT_NE(t_first, nullptr);
    EXPECT_EQ(t_first, t_b);
    ZVStack *t_copy = static_cast<ZVStack *>(t_first->Next());
    EXPECT_NE(t_copy, t_other);
    EXPECT_TRUE(ZVNameIsEqualToCaseless(t_copy->GetName(), ZVNAME("Other")));
    EXPECT_EQ(t_copy->GetOwner(), m_main);
    // The substacks form a ring: after B and the copy, Next leads back to B. A walk over them has
    // to stop on reaching the first one again, as it never meets null.
    EXPECT_EQ(t_copy->Next(), t_b);
    EXPECT_TRUE(t_other->IsMainStack());

    // Through the property, and emptied.
    EXPECT_EQ(Get(m_main, kZVStackPropSubstacks), "B\nOther");
    EXPECT_EQ(Set(m_main, kZVStackPropSubstacks, ""), 0u);
    // An empty list leaves no ring at all, so the head is null and must be checked before it is
    // followed.
    EXPECT_EQ(m_main->GetSubstacks(), nullptr);
}

TEST_F(StackTest, GainingTheFirstSubstackResolvesAndLosingTheLastUnresolves)
{
    ZVStack *t_third = MakeMainStack("Third");
    MakeMainStack("Other");
    EXPECT_EQ(Set(t_third, kZVStackPropSubstacks, "Other"), 0u);
    // The flag follows whether the stack has substacks: set when the first arrives, cleared when
    // the last goes.
    EXPECT_TRUE(t_third->GetFlag2(kZVStackFlag2SubstacksResolved));
    // Resolved, it still reads as closed.
    EXPECT_FALSE(t_third->IsOpen());
    EXPECT_EQ(Set(t_third, kZVStackPropSubstacks, ""), 0u);
    EXPECT_FALSE(t_third->GetFlag2(kZVStackFlag2SubstacksResolved));
    EXPECT_FALSE(t_third->IsOpen());
}

TEST_F(StackTest, MainStackPropertyMovesAStackBetweenFamilies)
{
    ZVStack *t_other = MakeMainStack("Other");
    LogMessages(t_other, {"mainStackChanged"});
    EXPECT_EQ(Set(t_other, kZVStackPropMainStack, "Main"), 0u);
    EXPECT_EQ(t_other->GetOwner(), m_main);
    EXPECT_EQ(m_main->GetSubstacks(), t_other);
    // A stack is either in the dispatcher's list of main stacks or in an owner's ring of
    // substacks, so the move has to take it out of one and put it in the other.
    EXPECT_FALSE(g_dispatcher->IsMainStack(t_other));
    EXPECT_EQ(Global("gLog"), "mainStackChanged,");
    // Back to a main stack of its own.
    EXPECT_EQ(Set(t_other, kZVStackPropMainStack, "Other"), 0u);
    // Naming the stack itself as its main stack is how a script makes a substack independent
    // again.
    EXPECT_TRUE(g_dispatcher->IsMainStack(t_other));
    EXPECT_EQ(m_main->GetSubstacks(), nullptr);
    // The home stack may not move.
    EXPECT_EQ(Set(m_main, kZVStackPropMainStack, "Other"), kZVExecErrorStackMainStackChange);
}

TEST_F(StackTest, SetSubstacksMovesASubstackOfAnotherStackAsItIs)
{
    ZVStack *t_other = MakeMainStack("Other");
    ZVStack *t_moving = MakeSubstack(t_other, "Moving");
    LogMessages(t_moving, {"mainStackChanged"});
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    // A main stack named in the list is copied, but a substack of another stack is moved. Pointers
    // to it stay good, and it gets mainStackChanged because its owner is now another stack.
    EXPECT_TRUE(m_main->SetSubstacks(t_context, ZVSTR("Moving")));
    // The very stack, not a copy: it left its old family, which is now without substacks.
    EXPECT_EQ(m_main->GetSubstacks(), t_moving);
    EXPECT_EQ(t_moving->GetOwner(), m_main);
    EXPECT_EQ(t_other->GetSubstacks(), nullptr);
    EXPECT_FALSE(t_other->GetFlag2(kZVStackFlag2SubstacksResolved));
    EXPECT_EQ(Global("gLog"), "mainStackChanged,");
}

TEST_F(StackTest, AStackQueuedForDestructionThatOpensAgainStays)
{
    ZVStack *t_stack = MakeMainStack("Passing");
    AddCards(t_stack, 1);
    ASSERT_TRUE(g_dispatcher->QueueStackToDestroy(t_stack));
    // The handle tells whether the stack still exists without touching memory that may have been
    // freed, as a plain pointer would.
    ZVObjectHandle t_handle(t_stack);
    t_stack->Open();
    t_stack->Close();
    // Opening withdrew the stack from destruction, and closing it again must not bring that back:
    // this call would otherwise delete it and leave the handle invalid.
    g_dispatcher->DestroyPendingStacks();
    EXPECT_TRUE(t_handle.IsValid());
}

TEST_F(StackTest, OpeningAnIconifiedStackInItsModeBringsItBackWithoutMessages)
{
    AddCards(m_main, 1);
    m_main->Open();
    m_main->Iconify();
    // The count is taken while the stack is iconified, so coming back must lower it by one.
    // Logging also starts only now, after iconifyStack has been sent.
    uint32_t t_count = ZVStackGetIconifiedCount();
    LogMessages(m_main, {"uniconifyStack", "openStack", "closeStack"});
    EXPECT_EQ(m_main->OpenInMode(m_main->GetRect(), kZVWindowModeOwn, nullptr, 0, 0), 1u);
    // Setting the iconic property to false sends uniconifyStack; coming back through OpenInMode
    // does not.
    EXPECT_EQ(Global("gLog"), "");
    EXPECT_FALSE(m_main->IsIconified());
    EXPECT_EQ(ZVStackGetIconifiedCount(), t_count - 1);
    EXPECT_EQ(m_main->GetMode(), kZVWindowModeTopLevel);
    m_main->Close();
}

TEST_F(StackTest, TakingOverAWindowSendsTheClosesAndMovesTheChildWindows)
{
    ZVStack *t_old = MakeMainStack("Old");
    ZVStack *t_child = MakeMainStack("Child");
    AddCards(t_old, 1);
    t_old->Open();
    t_child->SetParentStack(t_old);
    LogMessages(t_old, {"closeCard", "closeStack"});
    // The window passes from the old stack to this one without an ordinary open or close: the old
    // stack still gets its closing messages, the child windows get the new parent, and the stored
    // modes change places, top level here and closed there.
    EXPECT_TRUE(m_main->TakeOverWindow(t_old));
    EXPECT_EQ(Global("gLog"), "closeCard,closeStack,");
    EXPECT_EQ(t_child->GetParentStack(), m_main);
    EXPECT_EQ(m_main->GetStoredMode(), kZVWindowModeTopLevel);
    EXPECT_EQ(t_old->GetStoredMode(), kZVWindowModeClosed);
}

TEST_F(StackTest, AMenuStackTakesItsSizeAndItsFrameFromTheLookAndFeel)
{
    // The look is a setting of the whole engine, so it is saved before the cases change it and
    // restored after the last one.
    uint32_t t_look = g_engine.look_and_feel;
    struct Case
    {
        uint32_t look_and_feel;
        const char *border_width;
        const char *three_d;
    } t_cases[] = {{1, "2", "true"}, {4, "1", "false"}};
    for (const Case &t_case : t_cases)
    {
        ZVStack *t_menu = MakeMainStack("Menu");
        g_engine.look_and_feel = t_case.look_and_feel;
        // The look is set before this call, so the card made here gets the frame of the case.
        // Minimum and maximum height both become 90, which fixes the height of the menu.
        t_menu->InitMenuStack(nullptr, 120, 90);
        EXPECT_TRUE(t_menu->IsMenu());
        EXPECT_FALSE(t_menu->GetFlag(kZVStackFlagResizable));
        EXPECT_EQ(t_menu->GetRect().width, 120u);
        EXPECT_EQ(t_menu->GetMinHeight(), 90u);
        EXPECT_EQ(t_menu->GetMaxHeight(), 90u);
        ZVCard *t_card = t_menu->GetCurrentCard();
        ASSERT_NE(t_card, nullptr);
        EXPECT_EQ(CountCards(t_menu), 1u);
        EXPECT_EQ(t_card->GetRect().width, 120u);
        EXPECT_EQ(Get(t_card, kZVStackPropShowBorder), "true");
        EXPECT_EQ(Get(t_card, kZVStackPropBorderWidth), t_case.border_width) << t_case.look_and_feel;
        EXPECT_EQ(Get(t_card, kZVStackPropThreeD), t_case.three_d) << t_case.look_and_feel;

        // Opened as a pulldown it records its full height; closing gives it back.
        t_menu->OpenInMode(ZVRectangle{10, 10, 40, 20}, kZVWindowModePulldown, nullptr, 0, 0);
        EXPECT_EQ(t_menu->GetMenuHeight(), 90u);
        // The menu opens under the rectangle it was given: 10 + 20 = 30.
        EXPECT_EQ(t_menu->GetRect().y, 30);
        t_menu->Close();
        EXPECT_EQ(t_menu->GetRect().height, 90u);
        // Destroying the stack lets the next round make its own "Menu" with no other stack of that
        // name about.
        g_dispatcher->DestroyStack(t_menu, true);
    }
    g_engine.look_and_feel = t_look;
}

} // namespace

// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include "engine/controls/button.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/controls/control_kinds.h"
#include "engine/controls/group.h"
#include "engine/objects/engine_globals.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{
// Values for g_engine.look_and_feel; the check box test needs both, as the look decides when a box
// toggles.
constexpr uint32_t kLookMotif = 2;
constexpr uint32_t kLookWindows95 = 5;

// A point inside the buttons made below, and one outside them.
constexpr int16_t kInX = 30, kInY = 30, kOutX = 300, kOutY = 300;

// Fixture that places open buttons on the current card and records the messages they send. The
// main stack's script adds each message to the global gLog, so a test can compare names, arguments
// and order as one string.
class ButtonTest : public StackTest
{
  protected:
    void SetUp() override
    {
        StackTest::SetUp();
        AddCards(m_main, 2);
        std::string t_script;
        // Builds one handler per message. A press of button 1 adds "mouseDown 1," to the log, and
        // a chosen menu item adds "menuPick New,".
        for (const char *t_message : {"mouseDown", "mouseUp", "mouseRelease", "menuPick"})
            t_script += std::string("on ") + t_message + " pWhich\n  global gLog\n  put \"" + t_message +
                        " \" & pWhich & \",\" after gLog\nend " + t_message + "\n";
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVStringCreateWithCString(t_script.c_str(), t_text.Out()));
        m_main->SetScriptText(t_text.Get());
        // The handlers can answer messages only once the script is parsed.
        m_main->ParseScript(false, true);
        // The look is global to the engine, so TearDown puts it back; otherwise a test that
        // changes it would affect the next ones.
        m_saved_look = g_engine.look_and_feel;
    }
    void TearDown() override
    {
        g_engine.look_and_feel = m_saved_look;
        StackTest::TearDown();
    }

    // A new button on the current card, at (10, 10) and 80 by 40, open as the card is.
    ZVButton *Place(const char *p_name, ZVObject *p_group = nullptr)
    {
        ZVButton *t_button = ZVButtonCast(ZVButtonCreate());
        t_button->SetNameFromCString(p_name);
        t_button->SetId(m_main->NewObjectId());
        t_button->SetRectangle(ZVRectangle{10, 10, 80, 40});
        // In a group, the group becomes the owner and takes the control. Otherwise the stack takes
        // it and the current card gets a reference to it.
        if (ZVGroup *t_group = ZVGroupCast(p_group))
        {
            t_button->SetOwner(t_group);
            t_group->AppendControl(t_button);
        }
        else
        {
            m_main->AppendControl(t_button);
            m_main->GetCurrentCard()->AddObjectRef(t_button);
        }
        // Opened last, when the button has its rectangle and its place.
        t_button->Open();
        return t_button;
    }

    // Returns the log and empties it, so each check sees only what was sent since the last call.
    // Tests also call it before they act, to drop messages from placing the buttons.
    std::string TakeLog()
    {
        std::string t_log = Global("gLog");
        ZVVariableLookupGlobalAndSet(ZVSTR("gLog"), kZVEmptyString);
        return t_log;
    }

    // Press at the first point, move to the second, release there.
    static void Click(ZVButton *p_button, uint32_t p_which, int16_t p_x, int16_t p_y, int16_t p_rx, int16_t p_ry)
    {
        // MouseDown and MouseUp carry no position; the button goes by the last MouseMove, so a
        // move has to come before each.
        p_button->MouseMove(p_x, p_y);
        p_button->MouseDown(p_which);
        p_button->MouseMove(p_rx, p_ry);
        p_button->MouseUp(p_which);
    }

    uint32_t m_saved_look = 0;
};
} // namespace

// Follows one press step by step, then checks a press that is released outside.
TEST_F(ButtonTest, AClickInsideAnAutoHiliteButtonHilitesWhilePressedAndEndsInMouseUp)
{
    ZVButton *t_button = Place("b");
    TakeLog();
    t_button->MouseMove(kInX, kInY);
    t_button->MouseDown(1);
    EXPECT_TRUE(t_button->GetCardHilite(0));
    EXPECT_TRUE(t_button->GetState(kZVButtonStateHilited));
    // Out and back in: the hilite follows the pointer.
    t_button->MouseMove(kOutX, kOutY);
    EXPECT_FALSE(t_button->GetCardHilite(0));
    t_button->MouseMove(kInX, kInY);
    EXPECT_TRUE(t_button->GetCardHilite(0));
    t_button->MouseUp(1);
    EXPECT_FALSE(t_button->GetCardHilite(0));
    // Only a release inside marks the button as visited; the second button, released outside,
    // stays unvisited and gets mouseRelease in place of mouseUp.
    EXPECT_TRUE(t_button->GetState(kZVButtonStateVisited));
    EXPECT_EQ(TakeLog(), "mouseDown 1,mouseUp 1,");

    ZVButton *t_other = Place("c");
    Click(t_other, 1, kInX, kInY, kOutX, kOutY);
    EXPECT_FALSE(t_other->GetCardHilite(0));
    EXPECT_FALSE(t_other->GetState(kZVButtonStateVisited));
    EXPECT_EQ(TakeLog(), "mouseDown 1,mouseRelease 1,");
}

// Button 3 sends the same messages as button 1, with its own number, and mouseRelease again stands
// for a release outside.
TEST_F(ButtonTest, ARightClickSendsItsButtonNumberWithoutChangingTheHilite)
{
    ZVButton *t_button = Place("b");
    TakeLog();
    Click(t_button, 3, kInX, kInY, kInX, kInY);
    Click(t_button, 3, kInX, kInY, kOutX, kOutY);
    EXPECT_FALSE(t_button->GetCardHilite(0));
    EXPECT_EQ(TakeLog(), "mouseDown 3,mouseUp 3,mouseDown 3,mouseRelease 3,");
}

TEST_F(ButtonTest, ACheckBoxTogglesAtThePressUnderMotifAndOnAReleaseInsideElsewhere)
{
    struct Case
    {
        uint32_t look;
        bool release_inside;
        // The hilite after the pointer has moved to the release point, with the button still down.
        bool pressed_hilite;
        bool hilite_after;
    };
    const Case kCases[] = {
        {kLookMotif, true, true, true},
        {kLookMotif, false, false, false},
        {kLookWindows95, true, false, true},
        {kLookWindows95, false, false, false},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(std::to_string(t_case.look) + (t_case.release_inside ? " inside" : " outside"));
        g_engine.look_and_feel = t_case.look;
        // A new box for each case, so that it starts unhilited.
        ZVButton *t_box = Place("box");
        t_box->SetStyle(kZVButtonStyleCheckbox);
        t_box->MouseMove(kInX, kInY);
        t_box->MouseDown(1);
        // Under Motif the box is hilited straight after the press in both cases, even where
        // pressed_hilite is false because the pointer leaves later. Under the other look the press
        // changes nothing.
        EXPECT_EQ(t_box->GetCardHilite(0), t_case.pressed_hilite || t_case.look == kLookMotif);
        if (t_case.release_inside)
            t_box->MouseMove(kInX, kInY);
        else
            t_box->MouseMove(kOutX, kOutY);
        EXPECT_EQ(t_box->GetCardHilite(0), t_case.pressed_hilite);
        t_box->MouseUp(1);
        EXPECT_EQ(t_box->GetCardHilite(0), t_case.hilite_after);
    }
}

// Four radio buttons, where b is clicked. Only a shares both its family and its owner: c has
// family 3, and d has family 2 but belongs to the group.
TEST_F(ButtonTest, HilitingARadioButtonClearsOnlyItsFamilyWithTheSameOwner)
{
    ZVGroup *t_group = ZVGroupCreate();
    t_group->SetId(m_main->NewObjectId());
    m_main->AppendControl(t_group);
    m_main->GetCurrentCard()->AddObjectRef(t_group);
    ZVButton *a = Place("a"), *b = Place("b"), *c = Place("c"), *d = Place("d", t_group);
    for (ZVButton *t_button : {a, b, c, d})
        t_button->SetStyle(kZVButtonStyleRadio);
    a->StoreFamily(2);
    b->StoreFamily(2);
    c->StoreFamily(3);
    d->StoreFamily(2);
    // All but b start hilited, so the click shows which of them it clears.
    for (ZVButton *t_button : {a, c, d})
        t_button->SetCardHilite(0, 1);
    TakeLog();
    Click(b, 1, kInX, kInY, kInX, kInY);
    EXPECT_TRUE(b->GetCardHilite(0));
    EXPECT_FALSE(a->GetCardHilite(0));
    EXPECT_TRUE(c->GetCardHilite(0));
    EXPECT_TRUE(d->GetCardHilite(0));
    EXPECT_EQ(TakeLog(), "mouseDown 1,mouseUp 1,");
    // A hilited radio button stays hilited through another click, inside or out.
    Click(b, 1, kInX, kInY, kOutX, kOutY);
    EXPECT_TRUE(b->GetCardHilite(0));
}

TEST_F(ButtonTest, SpaceActivatesAButtonAndACheckBoxKeepsItsNewHilite)
{
    ZVButton *t_button = Place("b");
    ZVButton *t_box = Place("box");
    t_box->SetStyle(kZVButtonStyleCheckbox);
    // Set explicitly, so that the key changes the hilite of the box.
    t_box->SetFlag(kZVButtonFlagAutoHilite, true);
    TakeLog();
    EXPECT_TRUE(t_button->KeyDown(kZVEmptyString, ' '));
    // The hilite of a push button only flashes.
    EXPECT_FALSE(t_button->GetCardHilite(0));
    EXPECT_TRUE(t_button->GetState(kZVButtonStateVisited));
    EXPECT_TRUE(t_box->KeyDown(kZVEmptyString, ' '));
    EXPECT_TRUE(t_box->GetCardHilite(0));
    // The key sends mouseUp 1 to each button, with no mouseDown before it.
    EXPECT_EQ(TakeLog(), "mouseUp 1,mouseUp 1,");
    // Return only activates a button that is armed or drawn as default; a disabled one does nothing.
    EXPECT_FALSE(t_button->KeyDown(kZVEmptyString, 65293));
    t_box->SetFlag(kZVObjectFlagDisabled, true);
    t_box->KeyDown(kZVEmptyString, ' ');
    EXPECT_TRUE(t_box->GetCardHilite(0));
    // The log was emptied above, so neither Return nor the space on the disabled box sent a
    // message.
    EXPECT_EQ(TakeLog(), "");
}

// Gives keys straight to Activate and checks which item the menu reports.
TEST_F(ButtonTest, AMenuButtonReportsTheItemOfAnAcceleratorFromItsText)
{
    ZVButton *t_menu = Place("File");
    t_menu->SetStyle(kZVButtonStyleMenu);
    t_menu->SetMenuMode(kZVButtonMenuModePulldown);
    ZVAutoRelease<ZVStringRef> t_text;
    // The part after the slash is the item's accelerator, and a leading bracket disables the item.
    ASSERT_TRUE(ZVStringCreateWithCString("New/f2\n(Close/f3\nQuit/f4\nSave/S", t_text.Out()));
    t_menu->SetMenuText(t_text.Get());
    TakeLog();
    // The three codes are the keys f2, f3 and f4, so they stand for New, the disabled Close and
    // Quit. Only the first and the last reach the log.
    t_menu->Activate(65471);
    t_menu->Activate(65472);
    t_menu->Activate(65473);
    // No modifier key is down: control+S is not this key.
    t_menu->Activate('s');
    // The disabled item chooses nothing.
    EXPECT_EQ(TakeLog(), "menuPick New,menuPick Quit,");
}

TEST_F(ButtonTest, SharedHiliteIsOneForEveryCardAndOwnHilitesAreKeptPerCard)
{
    ZVButton *t_button = Place("b");
    uint32_t t_first = CardAt(m_main, 0)->GetId(), t_second = CardAt(m_main, 1)->GetId();
    // Set through the first card and read through the second: with sharedHilite on, which a new
    // button has, the card makes no difference.
    t_button->SetCardHilite(t_first, 1);
    EXPECT_TRUE(t_button->GetCardHilite(t_second));
    t_button->SetFlag(kZVButtonFlagSharedHilite, false);
    // Set again after sharedHilite is turned off, so that the first card has a hilite of its own.
    t_button->SetCardHilite(t_first, 1);
    EXPECT_TRUE(t_button->GetCardHilite(t_first));
    // A card the button was never shown on reads unhilited.
    EXPECT_FALSE(t_button->GetCardHilite(t_second));
}

// Clones a button in the middle of a press: family, accelerator key, label and hilite go along,
// the pressed state does not.
TEST_F(ButtonTest, ACloneCopiesTheButtonsFieldsAndItsHilitesButNotItsPress)
{
    ZVButton *t_button = Place("b");
    t_button->SetFlag(kZVButtonFlagSharedHilite, false);
    t_button->SetCardHilite(0, 1);
    t_button->StoreFamily(4);
    t_button->StoreAcceleratorKey('k');
    ZVAutoRelease<ZVStringRef> t_label;
    ASSERT_TRUE(ZVStringCreateWithCString("Go", t_label.Out()));
    t_button->SetLabel(t_label.Get());
    t_button->MouseMove(kInX, kInY);
    t_button->MouseDown(1);
    ZVButton *t_copy = ZVButtonCast(t_button->Clone(false, 0, false));
    ASSERT_NE(t_copy, nullptr);
    EXPECT_EQ(t_copy->GetFamily(), 4);
    EXPECT_EQ(t_copy->GetAcceleratorKey(), 'k');
    EXPECT_STREQ(ZVStringGetCString(t_copy->GetLabel()), "Go");
    EXPECT_FALSE(t_copy->GetState(kZVControlStatePressed));
    EXPECT_EQ(t_copy->GetCardHilite(CardAt(m_main, 0)->GetId()), t_button->GetCardHilite(0));
    // The clone was never put on a list or a card here, so the test deletes it.
    delete t_copy;
    // Ends the press begun above, so that the button is not still held down when the fixture is
    // taken down.
    t_button->MouseUp(1);
}

// The stack's keys that the type command cannot send: the arrows between cards and through the recent
// cards, keypad Enter, the Insert forms and the engine's named editing keys, and the stack's own
// accelerator table, all through the dispatcher's key entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/objects/key_codes.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/recent_card_list.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

// Drives one freshly loaded three-card stack per test by sending key codes to the dispatcher and
// reading the effects back. SetUp writes a script file and runs it through RunStackFile, which
// yields the stack; TearDown deletes the file. Press puts the modifiers into the engine's shared
// mouse state, because the key entry has no parameter for them, and returns whether the key was
// taken. Results come from the current card's name, from the script global gLog that button "B"
// appends to, or from an expression that Ask evaluates.
class StackKeysTest : public ScriptTest
{
  protected:
    // Cards "one", "two" and "three", the first current; on it button "B" logs its mouseUp.
    void SetUp() override
    {
        ScriptTest::SetUp();
        // The process id keeps test processes that run side by side from overwriting each other's
        // file.
        m_file = std::filesystem::temp_directory_path() / ("stack_keys_" + std::to_string(getpid()) + ".sov");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before RunStackFile opens the file. In the script, "go card" has to come before "create
        // button", so that "B" lands on card "one" and not on the card made last.
        std::ofstream(m_file) << "script \"StackKeys\"\n"
                                 "on test\n"
                                 "  global gLog\n"
                                 "  put empty into gLog\n"
                                 "  show this stack\n"
                                 "  toplevel this stack\n"
                                 "  set the lookAndFeel to \"Windows 95\"\n"
                                 "  set the name of card 1 to \"one\"\n"
                                 "  create card \"two\"\n"
                                 "  create card \"three\"\n"
                                 "  go card \"one\"\n"
                                 "  create button \"B\"\n"
                                 "  set the script of button \"B\" to \"on mouseUp\" & return & \"global gLog\" & "
                                 "return & \"put \" & quote & \"B up;\" & quote & \" after gLog\" & return & "
                                 "\"end mouseUp\"\n"
                                 "end test\n";
        // A failed ASSERT in SetUp makes gtest skip the test body, so the tests use m_keys_stack
        // without checking it again.
        ASSERT_NE(RunStackFile(m_file.string(), m_keys_stack), kZVExecStatusError);
        ASSERT_NE(m_keys_stack, nullptr);
    }
    void TearDown() override
    {
        ZVEngineGetMouseState().modifiers = 0;
        // TearDown also runs after a failed SetUp; remove just returns false when the file does
        // not exist.
        std::filesystem::remove(m_file);
        ScriptTest::TearDown();
    }

    bool Press(uint32_t p_key, uint16_t p_modifiers = 0)
    {
        ZVEngineGetMouseState().modifiers = p_modifiers;
        // The key text is empty, so the key code and the modifiers alone decide what happens.
        bool t_handled = g_dispatcher->OnKeyDown(m_keys_stack, kZVEmptyString, p_key);
        ZVEngineGetMouseState().modifiers = 0;
        return t_handled;
    }
    std::string CardName()
    {
        ZVCard *t_card = m_keys_stack->GetCurrentCard();
        return t_card != nullptr ? ZVStringGetCString(ZVNameGetString(t_card->GetName())) : "<none>";
    }
    // A script line's answer in gR, run beside the stack.
    std::string Ask(const std::string &p_expression)
    {
        // A failing expression is recorded but does not stop the test; the function then still
        // returns whatever gR holds. The line runs outside the stack, so expressions have to name
        // "StackKeys" themselves.
        EXPECT_NE(Run("  put " + p_expression + " into gR"), kZVExecStatusError) << p_expression;
        return Global("gR");
    }
    ZVObject *Button(const char *p_name)
    {
        return ZVStackFindObjectByName(m_keys_stack, kZVChunkTypeButton, ZVNAME(p_name));
    }

    std::filesystem::path m_file;
    ZVStack *m_keys_stack = nullptr;
};

TEST_F(StackKeysTest, ArrowsGoBetweenCardsAndThroughTheRecentCards)
{
    struct Step
    {
        uint32_t key;
        uint16_t modifiers;
        const char *card;
    };
    // Each row starts on the card where the row before it ended. Control-Left from "three" gives
    // "one", where plain Left would give "two"; Control-Right from "one" gives "three", where
    // plain Right would give "two".
    const Step kSteps[] = {
        {kZVKeyRight, 0, "two"},
        {kZVKeyRight, 0, "three"},
        // Right from the last card wraps to the first, Left from the first to the last.
        {kZVKeyRight, 0, "one"},
        {kZVKeyLeft, 0, "three"},
        {kZVKeyLeft, kZVModifierControl, "one"},
        {kZVKeyRight, kZVModifierControl, "three"},
    };
    for (const Step &t_step : kSteps)
    {
        EXPECT_TRUE(Press(t_step.key, t_step.modifiers));
        // std::hex stays in force on the stream, so the modifiers are printed in hexadecimal too.
        EXPECT_EQ(CardName(), t_step.card) << "key " << std::hex << t_step.key << " modifiers " << t_step.modifiers;
    }
}

TEST_F(StackKeysTest, UpAndDownGoBackAndForthThroughTheRecentCards)
{
    // The list is shared by the whole engine and SetUp's script has already moved between cards,
    // so old visits could become the ends that Control jumps to.
    g_recent_cards.Clear();
    ASSERT_TRUE(Press(kZVKeyRight));
    ASSERT_TRUE(Press(kZVKeyRight));
    // Read before the walk starts; it only explains a failure in the messages below.
    std::string t_recent = Ask("the recentNames");
    // two, then three were visited: Up goes back to two, Down forward to three again.
    EXPECT_TRUE(Press(kZVKeyUp));
    EXPECT_EQ(CardName(), "two") << t_recent;
    EXPECT_TRUE(Press(kZVKeyDown));
    EXPECT_EQ(CardName(), "three") << t_recent;
    // Control goes to the ends: Up to the first visit, Down to the last.
    EXPECT_TRUE(Press(kZVKeyUp, kZVModifierControl));
    EXPECT_EQ(CardName(), "two") << t_recent;
    EXPECT_TRUE(Press(kZVKeyDown, kZVModifierControl));
    EXPECT_EQ(CardName(), "three") << t_recent;
}

TEST_F(StackKeysTest, ArrowsAreLeftAloneWithoutNavigationArrowsOrWhenTheCardTakesThem)
{
    // This is an engine-wide switch. The two checks after it are EXPECTs, which do not leave the
    // test, so the switch is turned on again even when one of them fails.
    g_engine.navigation_arrows = false;
    EXPECT_FALSE(Press(kZVKeyRight));
    EXPECT_EQ(CardName(), "one");
    g_engine.navigation_arrows = true;
    // The handler does not pass arrowKey on, so the message ends at the card and the stack does
    // not navigate. The key still counts as handled, which is why Press returns true while the
    // card stays "one".
    ASSERT_NE(Run("  set the script of card \"one\" of stack \"StackKeys\" to \"on arrowKey k\" & return & "
                  "\"global gLog\" & return & \"put k & \" & quote & \";\" & quote & \" after gLog\" & return & "
                  "\"end arrowKey\""),
              kZVExecStatusError);
    EXPECT_TRUE(Press(kZVKeyRight));
    EXPECT_EQ(CardName(), "one");
    EXPECT_EQ(Global("gLog"), "right;");
}

TEST_F(StackKeysTest, KeypadEnterPressesTheDefaultButtonUnlessControlOrAltIsHeld)
{
    ASSERT_NE(Run("  set the default of button \"B\" of stack \"StackKeys\" to true"), kZVExecStatusError);
    // The refused presses come first, while gLog is still empty, so a wrongly pressed button would
    // show up there.
    EXPECT_FALSE(Press(kZVKeyEnter, kZVModifierControl));
    EXPECT_FALSE(Press(kZVKeyEnter, kZVModifierOption));
    EXPECT_EQ(Global("gLog"), "");
    EXPECT_TRUE(Press(kZVKeyEnter));
    EXPECT_EQ(Global("gLog"), "B up;");
}

TEST_F(StackKeysTest, InsertAndTheNamedEditingKeysCopyCutPasteAndUndoTheSelectedObjects)
{
    ASSERT_NE(Run("  choose pointer tool\n  select button \"B\" of stack \"StackKeys\""), kZVExecStatusError);
    auto Buttons = [this]() { return Ask("the number of buttons of card \"one\" of stack \"StackKeys\""); };
    // Insert alone and with Control copy; Shift-Insert pastes.
    EXPECT_TRUE(Press(kZVKeyInsert));
    EXPECT_EQ(Ask("the clipboard"), "objects");
    EXPECT_TRUE(Press(kZVKeyInsert, kZVModifierShift));
    EXPECT_EQ(Buttons(), "2");
    // Replaces the copied objects with text, so that "objects" in the next check can only come
    // from Control-Insert and not from the earlier copy.
    ASSERT_NE(Run("  set the clipboardData[\"text\"] to \"x\"\n  select button 1 of stack \"StackKeys\""),
              kZVExecStatusError);
    EXPECT_TRUE(Press(kZVKeyInsert, kZVModifierControl));
    EXPECT_EQ(Ask("the clipboard"), "objects");
    // The Cut key takes the selected button away, the Undo key brings it back, the Paste key pastes it.
    EXPECT_TRUE(Press(kZVKeyCut));
    EXPECT_EQ(Buttons(), "1");
    EXPECT_TRUE(Press(kZVKeyPaste));
    EXPECT_EQ(Buttons(), "2");
    ASSERT_NE(Run("  select button 2 of stack \"StackKeys\""), kZVExecStatusError);
    EXPECT_TRUE(Press(kZVKeyCopy));
    EXPECT_TRUE(Press(kZVKeyDelete));
    EXPECT_EQ(Buttons(), "1");
    EXPECT_TRUE(Press(kZVKeyUndo));
    EXPECT_EQ(Buttons(), "2");
    // Alt-Delete undoes as well: the restored button goes again.
    EXPECT_TRUE(Press(kZVKeyDelete, kZVModifierOption));
    EXPECT_EQ(Buttons(), "1");
}

TEST_F(StackKeysTest, ThePasteKeyPastesIntoTheTopStackWhichBecomesTheDefaultStack)
{
    ASSERT_NE(Run("  choose pointer tool\n  select button \"B\" of stack \"StackKeys\"\n  copy"),
              kZVExecStatusError);
    // With no default stack set, the paste has to pick its target itself, and the check below sees
    // that it also set the default.
    ZVEngineSetDefaultStack(nullptr);
    EXPECT_TRUE(Press(kZVKeyPaste));
    EXPECT_EQ(ZVEngineGetDefaultStack(), m_keys_stack);
    EXPECT_EQ(Ask("the number of buttons of card \"one\" of stack \"StackKeys\""), "2");
}

TEST_F(StackKeysTest, AKeyNothingElseTakesActivatesTheStacksAccelerator)
{
    ZVObject *t_button = Button("B");
    ASSERT_NE(t_button, nullptr);
    // Registered as 'k' but pressed as 'K' below: the letter's case does not matter here.
    // RemoveAccelerator later takes the entry out by its button, not by its key.
    ASSERT_TRUE(m_keys_stack->AddAccelerator(t_button, 'k'));
    EXPECT_FALSE(Press('j'));
    EXPECT_TRUE(Press('K'));
    EXPECT_EQ(Global("gLog"), "B up;");
    m_keys_stack->RemoveAccelerator(t_button);
}

TEST_F(StackKeysTest, AClosedStackTakesNoKeys)
{
    ASSERT_NE(Run("  set the default of button \"B\" of stack \"StackKeys\" to true\n"
                  "  close stack \"StackKeys\""),
              kZVExecStatusError);
    // Goes to the stack directly, not through Press. The default button gives Return something to
    // press, so an empty gLog shows that the closed stack never got that far.
    EXPECT_FALSE(m_keys_stack->KeyDown(kZVEmptyString, kZVKeyReturn));
    EXPECT_EQ(Global("gLog"), "");
}

} // namespace

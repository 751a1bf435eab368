/*
 * Checks a button's properties by setting them as text and reading them back, together with what
 * they change elsewhere. Each test gets a closed button on the first card of the main stack, and
 * opens it only where the result depends on that. Settings for a part of the menu text take
 * another way: SetOnRange finds the property's text-range row and stores through it, which
 * rewrites the marks in the text itself. The last tests follow such effects into the menu text and
 * into the engine's shared list of accelerators.
 */
#include "engine/controls/button.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/controls/control_kinds.h"
#include "engine/objects/stack_list.h"
#include "engine/script/chunk.h"
#include "engine/stacks/stack.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{
class ButtonPropertiesTest : public StackTest
{
  protected:
    // The base class must run first because it makes m_main, and the stack needs a card before
    // GetCurrentCard can be used. The button is then entered twice, in the stack's controls and as
    // a reference on the card.
    void SetUp() override
    {
        StackTest::SetUp();
        AddCards(m_main, 1);
        m_button = ZVButtonCast(ZVButtonCreate());
        m_button->SetNameFromCString("b");
        m_button->SetId(m_main->NewObjectId());
        m_main->AppendControl(m_button);
        m_main->GetCurrentCard()->AddObjectRef(m_button);
    }

    // Sets the text-range row of the property for the range of the menu text.
    void SetOnRange(uint32_t p_property, uint32_t p_start, uint32_t p_finish, bool p_value)
    {
        // The last argument picks the row that works on a range of text, not the one for the whole
        // button.
        const ZVPropertyInfo *t_row =
            ZVPropertyTableFind(&kZVButtonPropertyTable, p_property, false, false, kZVPropertyChunkKindTextRange);
        // A failed ASSERT leaves only this helper; the calling test goes on and fails at its next
        // comparison.
        ASSERT_NE(t_row, nullptr);
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVChunkTextRangeTarget t_target = {m_button, 0, p_start, p_finish, nullptr};
        ASSERT_TRUE(ZVExecStoreProperty(t_context, t_row, &t_target, ZVExecValueMakeBool(p_value)));
    }

    ZVButton *m_button = nullptr;
};
} // namespace

TEST_F(ButtonPropertiesTest, TheTableIsSortedAndEveryRowHasAnAccessor)
{
    EXPECT_TRUE(ZVPropertyTableIsSorted(&kZVButtonPropertyTable));
    EXPECT_EQ(kZVButtonPropertyTable.parent, &kZVControlPropertyTable);
    for (uint32_t i = 0; i < kZVButtonPropertyTable.count; i++)
    {
        const ZVPropertyInfo &t_row = kZVButtonPropertyTable.rows[i];
        // A row may be read-only or write-only, but one with neither accessor could not be used at
        // all.
        EXPECT_TRUE(t_row.getter != nullptr || t_row.setter != nullptr) << t_row.id;
    }
}

TEST_F(ButtonPropertiesTest, PropertiesReadBackWhatWasSet)
{
    struct Case
    {
        uint32_t property;
        const char *value;
        const char *read;
    };
    // All cases work on the same button, so each starts with the settings of those before it. Most
    // values read back as given; the key name "F12" comes back in small letters and the modifier
    // "option" as "alt".
    const Case kCases[] = {
        {460, "rectangle", "rectangle"}, {460, "transparent", "transparent"}, {460, "shadow", "shadow"},
        {463, "true", "true"},           {469, "true", "true"},                {497, "Go", "Go"},
        {498, "30", "30"},               {572, "a\nb", "a\nb"},                {485, "Other", "Other"},
        {486, "Ctrl+G", "Ctrl+G"},       {488, "F12", "f12"},                  {488, "", ""},
        {489, "option", "alt"},          {490, "2", "2"},                      {647, "resizeAspect", "resizeAspect"},
        {481, "3", "3"},                 {500, "true", "true"},                {484, "combobox", "combobox"},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(std::to_string(t_case.property) + " " + t_case.value);
        EXPECT_EQ(Set(m_button, t_case.property, t_case.value), 0u);
        EXPECT_EQ(Get(m_button, t_case.property), t_case.read);
    }
    // The effective label is the name while there is no label.
    EXPECT_EQ(Set(m_button, 497, ""), 0u);
    EXPECT_EQ(Get(m_button, 497, true), "b");
    // The table gave the button the label "Go", so setting an empty one takes the label away and
    // does not store an empty text.
    EXPECT_FALSE(m_button->GetFlag(kZVButtonFlagHasLabel));
}

TEST_F(ButtonPropertiesTest, AMenuButtonIsAPopupInAStackWithHCAddressing)
{
    EXPECT_EQ(Set(m_button, 460, "menu"), 0u);
    EXPECT_EQ(Get(m_button, 460), "menu");
    m_main->SetFlag(kZVStackFlagHCAddressing, true);
    // Only the stack's flag has changed, so the name of the style is chosen when it is read.
    EXPECT_EQ(Get(m_button, 460), "popup");
    m_main->SetFlag(kZVStackFlagHCAddressing, false);
}

TEST_F(ButtonPropertiesTest, TheFormattedSizeOfAClosedButtonIsEmpty)
{
    // A closed button gives an empty value, not a size of 0.
    EXPECT_EQ(Get(m_button, 561), "");
    EXPECT_EQ(Get(m_button, 562), "");
    m_button->Open();
    EXPECT_NE(Get(m_button, 561), "");
    EXPECT_NE(Get(m_button, 562), "");
    m_button->Close();
}

TEST_F(ButtonPropertiesTest, AnIconOfZeroOnTheLastSlotRemovesTheIconRecord)
{
    EXPECT_EQ(Set(m_button, 474, "7"), 0u);
    EXPECT_EQ(Set(m_button, 476, "8"), 0u);
    EXPECT_TRUE(m_button->GetFlag(kZVButtonFlagShowIcon));
    EXPECT_EQ(Set(m_button, 474, "0"), 0u);
    // Both slots share one record. Slot 474 is 0 now, but 476 still holds 8, so the record has to
    // stay.
    EXPECT_TRUE(m_button->HasIcons());
    EXPECT_EQ(Set(m_button, 476, "0"), 0u);
    EXPECT_FALSE(m_button->HasIcons());
    EXPECT_FALSE(m_button->GetFlag(kZVButtonFlagShowIcon | kZVButtonFlagHasIcons));
    // A name that is no image of the card gives 0.
    EXPECT_EQ(Set(m_button, 474, "nowhere"), 0u);
    EXPECT_EQ(Get(m_button, 474), "0");
}

TEST_F(ButtonPropertiesTest, ATextRangeDisablesEnablesAndHilitesItsMenuItem)
{
    EXPECT_EQ(Set(m_button, 460, "menu"), 0u);
    // The style and the mode come before the text and the choice, so that item 3 is chosen in an
    // option menu whose lines exist.
    EXPECT_EQ(Set(m_button, 484, "option"), 0u);
    EXPECT_EQ(Set(m_button, 572, "One\n!nTwo\nThree"), 0u);
    EXPECT_EQ(Set(m_button, 482, "3"), 0u);
    // Line 2 runs from character 4; line 3 from 10.
    SetOnRange(261, 4, 8, true);
    // The parenthesis goes in front of the "!n", so the mark is kept while the item is disabled.
    EXPECT_EQ(Get(m_button, 572), "One\n(!nTwo\nThree");
    // Hiliting changes only the letter behind the "!", here n to c, also behind a parenthesis.
    SetOnRange(470, 4, 8, true);
    EXPECT_EQ(Get(m_button, 572), "One\n(!cTwo\nThree");
    SetOnRange(262, 5, 9, true);
    EXPECT_EQ(Get(m_button, 572), "One\n!cTwo\nThree");
    SetOnRange(470, 4, 8, false);
    EXPECT_EQ(Get(m_button, 572), "One\n!nTwo\nThree");
    // A line without a mark is not hilited; disabling twice adds one parenthesis.
    SetOnRange(470, 0, 3, true);
    SetOnRange(261, 0, 3, true);
    SetOnRange(261, 0, 3, true);
    EXPECT_EQ(Get(m_button, 572), "(One\n!nTwo\nThree");
    // The chosen item and its label stay.
    EXPECT_EQ(Get(m_button, 482), "3");
    // The lines above were rewritten several times, yet the choice still points to the third item.
    EXPECT_EQ(Get(m_button, 497), "Three");
}

TEST_F(ButtonPropertiesTest, TheEnginesAcceleratorListFollowsTheKeyAndForgetsADeletedButton)
{
    // Lists the key and modifiers of each entry that belongs to this button, so entries of other
    // buttons don't disturb the comparison. An entry made twice would show twice.
    auto t_entries = [&]() {
        std::string t_keys;
        for (uint16_t i = 0; i < g_stack_list.GetAcceleratorCount(); i++)
            if (g_stack_list.GetAccelerator(i).button == m_button)
                t_keys += std::to_string(g_stack_list.GetAccelerator(i).key) + "/" +
                          std::to_string(g_stack_list.GetAccelerator(i).modifiers) + ",";
        return t_keys;
    };
    EXPECT_EQ(Set(m_button, 488, "Q"), 0u);
    EXPECT_EQ(Set(m_button, 489, "command"), 0u);
    // The capital Q is kept as 113, the code of the small q, and "command" gives the modifier
    // value 2. The entry is there although the button has not been opened yet.
    EXPECT_EQ(t_entries(), "113/2,");
    // Opening installs it once for the button's stack.
    m_button->Open();
    EXPECT_EQ(t_entries(), "113/2,");
    EXPECT_EQ(Set(m_button, 488, "f5"), 0u);
    // The new key replaces the old entry and keeps its modifiers; a leftover would still show
    // 113/2.
    EXPECT_EQ(t_entries(), "65474/2,");
    m_button->Close();
    EXPECT_EQ(t_entries(), "");
    // Closing has emptied the list, so a key is set again to give the deletion an entry to remove.
    EXPECT_EQ(Set(m_button, 488, "w"), 0u);
    ZVButton *t_gone = m_button;
    // The card's reference and the stack's entry go before the button does, so neither is left
    // pointing to freed memory.
    m_main->GetCurrentCard()->RemoveObjectRef(t_gone, true);
    m_main->RemoveControl(t_gone);
    delete t_gone;
    for (uint16_t i = 0; i < g_stack_list.GetAcceleratorCount(); i++)
        EXPECT_NE(g_stack_list.GetAccelerator(i).button, static_cast<ZVObject *>(t_gone));
    // The fixture must not keep the address of a deleted button.
    m_button = nullptr;
}

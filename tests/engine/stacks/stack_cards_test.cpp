/*
 * Tests how a stack changes, adds, removes, steps through, marks, sorts and searches its cards. A
 * test makes cards named by single letters, acts on the stack, and compares the current card, the
 * card order and the log of messages sent to cards and controls. Reading the log also empties it,
 * so a bare call to Log() throws away the messages of the setup. Handlers set on a card play the
 * part of scripts that interfere in the middle of a change. The find tests place real fields on
 * the cards and read the outcome from the engine's result variable and the found text, which they
 * clear before the stack is taken down.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/exec/exec_navigation.h"
#include "engine/exec/exec_sort.h"
#include "engine/script/expression.h"
#include "engine/script/functions/function_bodies.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "engine/controls/control_kinds.h"
#include "engine/text/field.h"
#include "tests/engine/stacks/card_fixture.h"
#include "engine/stacks/stack.h"

namespace
{
// A key or condition computed from the stack's current card, as an expression naming "this card" would.
class CurrentCardExpression : public ZVExpression
{
  public:
    CurrentCardExpression(ZVStack *p_stack, std::function<std::string(ZVCard *)> p_value)
        : m_stack(p_stack), m_value(std::move(p_value))
    {
    }
    // Asks the stack for its current card at each evaluation. Sorting and marking therefore get a
    // different value per card only if they make each card current before evaluating.
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!ZVStringCreateWithCString(m_value(m_stack->GetCurrentCard()).c_str(), t_text.Out()))
        {
            // On failure r_value is left as it was, so a caller must look at the status first.
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        r_value = ZVExecValueMakeString(t_text.Get());
        x_context.SetStatus(kZVExecStatusNormal);
    }

  private:
    // Borrowed: the stack must outlive the expression.
    ZVStack *m_stack;
    // May hold a lambda that refers to a test's local variables, so the expression must not be
    // used after they are gone.
    std::function<std::string(ZVCard *)> m_value;
};

class StackCardsTest : public CardStackTest
{
  protected:
    // Cards A to E, A current.
    void MakeCards(const char *p_names = "ABCDE")
    {
        for (const char *t_name = p_names; *t_name != '\0'; t_name++)
        {
            // AddCard takes a C string, so the single letter gets its own terminator.
            char t_text[2] = {*t_name, '\0'};
            cards.push_back(AddCard(t_text));
        }
    }
    std::string Current() { return CardTestShortName(stack->GetCurrentCard()); }

    // In the order the cards were made: cards[1] stays the card "B" after a sort moves it. The
    // pointers do not own the cards, and one to a deleted card must not be used again.
    std::vector<LogCard *> cards;
};
} // namespace

// ---- Going to a card.

TEST_F(StackCardsTest, GoingToACardClosesTheOldCardAndBackgroundsAndOpensTheNewOnesInOrder)
{
    MakeCards("AB");
    LogCard *a = cards[0], *b = cards[1];
    LogControl *t_shared = PlaceBackground(a, "shared");
    AlsoPlace(b, t_shared);
    PlaceBackground(a, "onlyA");
    LogControl *t_card_group = Place(a, kZVChunkTypeGroup, "cardGroup");
    // Marks the group as no background: it gets closeControl when A closes, but takes no part in
    // the background messages. Card A's closeBackground comes from "onlyA".
    t_card_group->SetFlag(kZVGroupFlagNotBackground, true);
    GiveControlScripts(t_card_group);
    PlaceBackground(b, "onlyB");
    stack->Open();
    Log();

    // The answer is 1 for a change that went through; an error in preOpenCard gives 0. The second
    // argument asks for effects, which also enters the card in the recent cards.
    EXPECT_EQ(stack->SetCard(b, true, false), 1u);
    EXPECT_EQ(stack->GetCurrentCard(), b);
    // The shared background stays open: it gets no message at all.
    EXPECT_EQ(Log(), "cardGroup:closeControl A:closeCard onlyA:closeControl A:closeBackground "
                     "B:preOpenBackground onlyB:preOpenControl B:preOpenCard "
                     "B:openBackground onlyB:openControl B:openCard");
    EXPECT_TRUE(b->IsOpen());
    EXPECT_FALSE(a->IsOpen());
    EXPECT_EQ(g_recent_cards.GetCurrentCard(), b) << "a change with effects is a visit";
}

TEST_F(StackCardsTest, GoingToTheCurrentCardSendsNothing)
{
    MakeCards("AB");
    stack->Open();
    Log();
    // Staying on the same card still counts as success, so the answer is 1 although nothing was
    // closed or opened.
    EXPECT_EQ(stack->SetCard(cards[0], true, false), 1u);
    EXPECT_EQ(Log(), "");
}

TEST_F(StackCardsTest, AClosedStackChangesItsCardSilently)
{
    MakeCards("AB");
    // The stack was never opened, so there is no open card to close and none to open; only the
    // current card changes.
    EXPECT_EQ(stack->SetCard(cards[1], true, false), 1u);
    EXPECT_EQ(Current(), "B");
    EXPECT_EQ(Log(), "");
}

TEST_F(StackCardsTest, LockedMessagesChangeTheCardWithoutMessagesAndStayLocked)
{
    MakeCards("AB");
    stack->Open();
    Log();
    g_engine.lock_messages = true;
    EXPECT_EQ(stack->SetCard(cards[1], false, false), 1u);
    EXPECT_EQ(Current(), "B");
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(g_engine.lock_messages);
    // The lock belongs to the whole engine and not to this stack, so the test releases it itself.
    g_engine.lock_messages = false;
}

TEST_F(StackCardsTest, ACloseCardHandlerThatGoesElsewhereLeavesThatCardCurrent)
{
    MakeCards("ABC");
    stack->Open();
    bool t_redirected = false;
    // A handler that returns false has not taken the message. One that returns true has, and
    // r_status is its outcome.
    cards[0]->handler = [&](const std::string &p_name, ZVExecStatus &r_status) {
        if (p_name != "closeCard" || t_redirected)
            return false;
        // Set before the nested change: A is still current then, so going to C sends closeCard to
        // A again, and without the flag this handler would call itself without end. That second
        // message is the repeated A:closeCard in the log.
        t_redirected = true;
        stack->SetCard(cards[2], false, false);
        r_status = kZVExecStatusNormal;
        return true;
    };
    Log();
    // The outer change still answers 1, although B was never opened: it finds that C has become
    // current and leaves it so.
    EXPECT_EQ(stack->SetCard(cards[1], false, false), 1u);
    EXPECT_EQ(Current(), "C");
    EXPECT_FALSE(cards[1]->IsOpen());
    EXPECT_TRUE(cards[2]->IsOpen());
    EXPECT_EQ(Log(), "A:closeCard A:closeCard C:preOpenCard C:openCard");
}

TEST_F(StackCardsTest, ACloseCardHandlerThatDeletesTheRequestedCardLeavesTheOldCardCurrent)
{
    MakeCards("ABC");
    stack->Open();
    // A handle can be asked whether its card still exists; the plain pointer in cards cannot once
    // the card is gone.
    ZVObjectHandle t_b = cards[1]->GetHandle();
    cards[0]->handler = [&](const std::string &p_name, ZVExecStatus &r_status) {
        if (p_name != "closeCard" || !t_b.IsValid())
            return false;
        EXPECT_TRUE(cards[1]->Delete());
        // Delete takes the card out of the stack and sends its messages; the object itself is
        // freed through ScheduleDelete. After both the handle is no longer valid, and the change
        // under way must not go on to B.
        cards[1]->ScheduleDelete(false);
        r_status = kZVExecStatusNormal;
        return true;
    };
    Log();
    EXPECT_EQ(stack->SetCard(cards[1], false, false), 1u);
    EXPECT_FALSE(t_b.IsValid());
    EXPECT_EQ(Current(), "A");
    EXPECT_TRUE(cards[0]->IsOpen());
    EXPECT_EQ(CardOrder(), "A C");
    EXPECT_EQ(Log(), "A:closeCard B:closeCard B:deleteCard");
}

TEST_F(StackCardsTest, AnErrorInPreOpenCardAnswersZeroAndLeavesTheCardCurrentWithoutOpenCard)
{
    MakeCards("AB");
    stack->Open();
    cards[1]->handler = [&](const std::string &p_name, ZVExecStatus &r_status) {
        if (p_name != "preOpenCard")
            return false;
        r_status = kZVExecStatusError;
        return true;
    };
    Log();
    // B is already current when preOpenCard is sent, so the error does not take the stack back to
    // A; it only keeps openCard from being sent.
    EXPECT_EQ(stack->SetCard(cards[1], false, false), 0u);
    EXPECT_EQ(Current(), "B");
    EXPECT_EQ(Log(), "A:closeCard B:preOpenCard");
}

// ---- Adding and removing.

TEST_F(StackCardsTest, AnAppendedCardGoesAfterTheCurrentCardAndGetsNewCardLast)
{
    MakeCards("AB");
    stack->Open();
    Log();
    LogCard *t_new = new LogCard("N");
    t_new->SetIdForTest(stack->NewObjectId());
    stack->AppendCard(t_new);
    // The place depends on the current card: with A current the new card lands between A and B,
    // not at the end.
    EXPECT_EQ(CardOrder(), "A N B");
    EXPECT_EQ(Current(), "N");
    EXPECT_EQ(t_new->GetOwner(), stack);
    EXPECT_EQ(Log(), "A:closeCard N:preOpenCard N:openCard N:newCard");
    // Going back closes N like any other card, which shows that appending left it properly open.
    stack->SetCard(cards[0], false, false);
    EXPECT_EQ(Log(), "N:closeCard A:preOpenCard A:openCard");
}

TEST_F(StackCardsTest, RemovingTheCurrentCardGoesToTheNextOne)
{
    MakeCards("ABC");
    stack->Open();
    stack->SetCard(cards[1], false, false);
    // Entered by hand, because the change above was made without effects and this test needs B
    // among the recent cards.
    g_recent_cards.AddCard(cards[1]);
    stack->RemoveCard(cards[1]);
    EXPECT_EQ(CardOrder(), "A C");
    EXPECT_EQ(Current(), "C");
    EXPECT_NE(g_recent_cards.GetCurrentCard(), cards[1]) << "a removed card leaves the recent cards";
    // RemoveCard only takes the card out of the stack, so from there on the test owns it and must
    // delete it.
    delete cards[1];
}

TEST_F(StackCardsTest, DeletingTheOnlyCardLeavesAFreshCard)
{
    MakeCards("A");
    stack->Open();
    Log();
    ASSERT_TRUE(cards[0]->Delete());
    ZVCard *t_fresh = stack->GetCurrentCard();
    ASSERT_NE(t_fresh, nullptr);
    // The deleted card is not freed until the end of the test. Were it freed earlier, the fresh
    // card could get the same address and this comparison would mean nothing.
    EXPECT_NE(t_fresh, cards[0]);
    EXPECT_EQ(stack->GetCards(), t_fresh);
    // Alone in the ring of cards: the old card is no longer linked to it.
    EXPECT_TRUE(t_fresh->IsAlone());
    EXPECT_EQ(Log(), "A:closeCard A:deleteCard");
    cards[0]->ScheduleDelete(false);
}

TEST_F(StackCardsTest, DeletingACardTakesItsOwnControlsAndKeepsSharedGroups)
{
    MakeCards("AB");
    LogControl *t_button = Place(cards[0], kZVChunkTypeButton, "button");
    LogControl *t_shared = PlaceBackground(cards[0], "shared");
    AlsoPlace(cards[1], t_shared);
    // Taken before the deletion, because the button's pointer may not be used once its card is
    // gone.
    ZVObjectHandle t_button_handle = t_button->GetHandle();
    ASSERT_TRUE(cards[0]->Delete());
    cards[0]->ScheduleDelete(false);
    EXPECT_FALSE(t_button_handle.IsValid()) << "the button went with its card";
    EXPECT_EQ(t_shared->GetOwner(), stack);
    // The shared group is still found by its id, as the same object, and card B still refers to
    // that id; only A's placement of it went.
    EXPECT_EQ(ZVStackFindControlById(stack, kZVChunkTypeGroup, t_shared->GetId(), false), t_shared);
    EXPECT_TRUE(cards[1]->HasControlId(t_shared->GetId()));
}

TEST_F(StackCardsTest, ACantDeleteCardIsRefusedWithError347)
{
    MakeCards("AB");
    cards[0]->SetFlag(kZVCardFlagCantDelete, true);
    EXPECT_FALSE(cards[0]->Delete());
    ZVAutoRelease<ZVStringRef> t_errors;
    ASSERT_TRUE(g_exec_errors.CopyAsString(t_errors.Out()));
    // The error text starts with the error's number and a comma, so four characters are enough to
    // tell 347 from a longer number.
    EXPECT_EQ(std::string(ZVStringGetCString(t_errors.Get())).substr(0, 4), "347,");
    EXPECT_EQ(CardOrder(), "A B");
    EXPECT_TRUE(cards[0]->IsDeletable()) << "without the cantDelete test it may go";
}

// ---- Stepping and marking.

TEST_F(StackCardsTest, SteppingCountsCardsAndWrapsRound)
{
    MakeCards();
    // From A three steps give B, C, D. Two more give E and then, past the end, A.
    stack->StepCards(3);
    EXPECT_EQ(Current(), "D");
    stack->StepCards(2);
    EXPECT_EQ(Current(), "A");
}

TEST_F(StackCardsTest, SteppingWithMarkedCardsOnlySkipsUnmarkedCardsAndKeepsTheMode)
{
    MakeCards();
    // Marks B, D and E. Three steps from the unmarked A then stop on those in turn and end on E,
    // where counting every card would have ended on D.
    for (int i : {1, 3, 4})
        cards[i]->SetMarked(true);
    stack->SetMarkedOnly();
    stack->StepCards(3);
    EXPECT_EQ(Current(), "E");
    EXPECT_TRUE(stack->GetMarkedOnly());
}

TEST_F(StackCardsTest, MarkingWithoutAConditionMarksEveryCard)
{
    MakeCards("ABC");
    ZVExecContext t_context(stack, nullptr, nullptr);
    // A null condition stands for every card; the last argument says whether the cards are marked
    // or unmarked.
    stack->MarkCards(t_context, nullptr, true);
    for (LogCard *t_card : cards)
        EXPECT_TRUE(t_card->IsMarked());
    stack->MarkCards(t_context, nullptr, false);
    for (LogCard *t_card : cards)
        EXPECT_FALSE(t_card->IsMarked());
}

TEST_F(StackCardsTest, MarkingWithAConditionEvaluatesItOnEachCardAndRestoresTheCurrentCard)
{
    MakeCards();
    // Starts on C, neither the first card nor the last, so a walk that failed to restore the
    // current card would show.
    stack->SetCard(cards[2], false, false);
    ZVExecContext t_context(stack, nullptr, nullptr);
    CurrentCardExpression t_condition(stack, [](ZVCard *p_card) {
        std::string t_name = CardTestShortName(p_card);
        return t_name == "B" || t_name == "D" ? "true" : "false";
    });
    Log();
    stack->MarkCards(t_context, &t_condition, true);
    std::string t_marked;
    for (LogCard *t_card : cards)
        if (t_card->IsMarked())
            t_marked += CardTestShortName(t_card);
    EXPECT_EQ(t_marked, "BD");
    EXPECT_EQ(Current(), "C");
    EXPECT_EQ(Log(), "") << "the cards are made current without messages";
}

// ---- Sorting.

TEST_F(StackCardsTest, SortingOrdersTheCardsByTheKeyStablyAndGoesToTheFirst)
{
    struct Case
    {
        uint32_t direction;
        uint32_t type;
        // Equal keys keep their order in both directions: A and C share "b2", and A comes first
        // even when descending. As text "a10" sorts before "a9", as numbers 9 comes before 10.
        const char *order;
    };
    // Keys: A "b2", B "a10", C "b2", D "a9", E "c1"; numeric keys read the number after the letter.
    const Case t_cases[] = {
        {kZVSortAscending, kZVSortTypeText, "B D A C E"},
        {kZVSortDescending, kZVSortTypeText, "E A C D B"},
        {kZVSortAscending, kZVSortTypeNumeric, "E A C D B"},
        {kZVSortDescending, kZVSortTypeNumeric, "B D A C E"},
    };
    for (const Case &t_case : t_cases)
    {
        cards.clear();
        // Each case starts from an empty stack: the first card is unlinked and then deleted until
        // none is left, so the ring never holds a freed card.
        while (stack->GetCards() != nullptr)
        {
            ZVCard *t_card = stack->GetCards();
            t_card->RemoveFrom(stack->GetCardsHead());
            delete t_card;
        }
        // The current card was among those just deleted, so the pointer is cleared before new
        // cards are made.
        stack->SetCurrentCardField(nullptr);
        MakeCards();
        const char *t_keys[] = {"b2", "a10", "b2", "a9", "c1"};
        CurrentCardExpression t_key(stack, [&](ZVCard *p_card) {
            std::string t_text = t_keys[CardTestShortName(p_card)[0] - 'A'];
            // Drops the letter for numeric sorts: "a10" gives "10".
            return t_case.type == kZVSortTypeNumeric ? t_text.substr(1) : t_text;
        });
        ZVExecContext t_context(stack, nullptr, nullptr);
        EXPECT_TRUE(stack->SortCards(t_context, t_case.direction, t_case.type, &t_key, false));
        EXPECT_EQ(CardOrder(), t_case.order) << t_case.direction << " " << t_case.type;
        // Sorting leaves the first card of the new order current, not the one that was current
        // before.
        EXPECT_EQ(stack->GetCurrentCard(), stack->GetCards());
    }
}

TEST_F(StackCardsTest, SortingMarkedCardsOnlyPutsTheUnmarkedCardsLastInTheirOrder)
{
    MakeCards();
    cards[1]->SetMarked(true);
    cards[3]->SetMarked(true);
    // Among the marked cards B has key "z" and D has "a", so descending puts B before D. The
    // unmarked A, C and E would also give "a", but they must follow in their own order.
    CurrentCardExpression t_key(stack, [](ZVCard *p_card) { return CardTestShortName(p_card) == "B" ? "z" : "a"; });
    ZVExecContext t_context(stack, nullptr, nullptr);
    EXPECT_TRUE(stack->SortCards(t_context, kZVSortDescending, kZVSortTypeText, &t_key, true));
    EXPECT_EQ(CardOrder(), "B D A C E");
    // Ascending too: an empty key would have put them first.
    EXPECT_TRUE(stack->SortCards(t_context, kZVSortAscending, kZVSortTypeText, &t_key, true));
    // Now D's "a" comes before B's "z", and A, C, E still stay behind both.
    EXPECT_EQ(CardOrder(), "D B A C E");
}

TEST_F(StackCardsTest, SortingWithoutAKeyDoesNothing)
{
    // Made out of alphabetical order, so a sort by name would change the order and be noticed.
    MakeCards("BA");
    ZVExecContext t_context(stack, nullptr, nullptr);
    EXPECT_FALSE(stack->SortCards(t_context, kZVSortAscending, kZVSortTypeText, nullptr, false));
    EXPECT_EQ(CardOrder(), "B A");
}

// ---- Find.

TEST_F(StackCardsTest, FindTextIsSplitIntoWordsOnlyForTheWordModes)
{
    struct Case
    {
        uint32_t mode;
        const char *text;
        const char *words;
    };
    // Modes 1, 3 and 4 split at spaces and drop the empty pieces, so a text of spaces gives no
    // words. Modes 2 and 5 keep the text whole, outer spaces included.
    const Case t_cases[] = {
        {1, "  two   words ", "two|words"},
        {3, "one", "one"},
        {4, "a b", "a|b"},
        {2, "  two   words ", "  two   words "},
        {5, "a b", "a b"},
        {1, "   ", ""},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVProperListRef> t_words;
        ASSERT_TRUE(ZVStack::SplitFindText(ZVSTR(t_case.text), t_case.mode, t_words.Out()));
        std::string t_joined;
        for (uint32_t i = 0; i < ZVProperListGetLength(t_words.Get()); i++)
        {
            // The bar goes only between elements, so the joined text shows where the list was
            // split: "two|words" is two elements, "a b" is one.
            if (i > 0)
                t_joined += "|";
            t_joined += ZVStringGetCString(static_cast<ZVStringRef>(ZVProperListFetchElementAtIndex(t_words.Get(), i)));
        }
        EXPECT_EQ(t_joined, t_case.words) << t_case.mode << " '" << t_case.text << "'";
    }
}

TEST_F(StackCardsTest, FindWithNoMatchKeepsTheCardAndSaysNotFound)
{
    MakeCards("ABC");
    // Starts on B, so that staying there differs from falling back to the first card.
    stack->SetCard(cards[1], false, false);
    ZVExecContext t_context(stack, nullptr, nullptr);
    stack->Find(t_context, 1, ZVSTR("two words"), nullptr);
    EXPECT_EQ(Current(), "B");
    ZVAutoRelease<ZVStringRef> t_result;
    ZVVariable *t_variable = ZVExecGetResultVariable();
    ASSERT_NE(t_variable, nullptr);
    ASSERT_TRUE(t_context.ConvertToString(t_variable->GetValueRef(), t_result.Out()));
    EXPECT_STREQ(ZVStringGetCString(t_result.Get()), "not found");
}

// ---- Find through fields.
//
// The fields of these tests are real fields placed on one card each, holding the text for that card.

namespace
{
class StackFindTest : public StackCardsTest
{
  protected:
    void SetUp() override
    {
        StackCardsTest::SetUp();
    }
    void TearDown() override
    {
        // Done while the stack and its fields still exist, before the base takes them down.
        ZVFindClearFound();
        StackCardsTest::TearDown();
    }

    // A field placed on the card, holding the text for that card.
    ZVField *PlaceField(ZVCard *p_card, const char *p_name, const char *p_text)
    {
        ZVField *t_field = ZVFieldCast(ZVFieldCreate());
        t_field->SetNameFromCString(p_name);
        t_field->SetId(stack->NewObjectId());
        // The field gets its name and id before it goes on the card, and its text only afterwards.
        // The text is stored under the card's id, so it belongs to the field on that card.
        p_card->AddControl(t_field);
        ZVAutoRelease<ZVStringRef> t_text;
        EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_text.Out()));
        EXPECT_TRUE(t_field->SetPlainText(p_card->GetId(), t_text.Get(), false));
        return t_field;
    }

    // Runs find on the stack; the result afterwards ("" when found).
    std::string Find(const char *p_text, uint32_t p_mode = kZVFindModeCharacters)
    {
        ZVExecContext t_context(stack, nullptr, nullptr);
        // Empties the result first, since a successful find leaves it alone and an earlier "not
        // found" would otherwise be read as this one's.
        t_context.ClearResult();
        ZVInterfaceExecFind(t_context, p_mode, ZVSTR(p_text), nullptr);
        return ResultText(t_context);
    }

    static std::string ResultText(ZVExecContext &x_context)
    {
        ZVVariable *t_variable = ZVExecGetResultVariable();
        // No variable and no value both read as "", the same answer as after a successful find.
        if (t_variable == nullptr || t_variable->GetValueRef() == nullptr)
            return "";
        ZVAutoRelease<ZVStringRef> t_result;
        if (!x_context.ConvertToString(t_variable->GetValueRef(), t_result.Out()))
            return "<error>";
        return ZVStringGetCString(t_result.Get());
    }

    std::string FoundField() { return Eval(ZVInterfaceEvalFoundField); }
    std::string FoundText() { return Eval(ZVInterfaceEvalFoundText); }
    std::string FoundChunk() { return Eval(ZVInterfaceEvalFoundChunk); }

    // Runs one of the functions that describe the found text, each with a fresh context, so what
    // they tell must come from the stack and its fields. "<null>" means that no string was set at
    // all, unlike an empty one.
    std::string Eval(void (*p_body)(ZVExecContext &, ZVStringRef &))
    {
        ZVExecContext t_context(stack, nullptr, nullptr);
        ZVAutoRelease<ZVStringRef> t_text;
        p_body(t_context, t_text.Out());
        return t_text.Get() != nullptr ? ZVStringGetCString(t_text.Get()) : "<null>";
    }
};
} // namespace

TEST_F(StackFindTest, FindSearchesFromTheCurrentCardRoundTheStackAndGoesToTheMatch)
{
    MakeCards("ABCD");
    PlaceField(cards[1], "fb", "hello there");
    PlaceField(cards[3], "fd", "say hello");
    stack->SetCard(cards[2], false, false);
    stack->Open();
    // From C the search reaches D before it wraps round to B; going to D keeps the match found there.
    EXPECT_EQ(Find("hello"), "");
    EXPECT_EQ(Current(), "D");
    EXPECT_EQ(FoundField(), "field 1");
    EXPECT_EQ(FoundText(), "hello");
    // In "say hello" the word starts after three letters and a space, at char 5, and ends at char
    // 9. The field is number 1 because fields are counted on their own card.
    EXPECT_EQ(FoundChunk(), "char 5 to 9 of field 1");
    stack->Close();
}

TEST_F(StackFindTest, FindingAgainGoesOnAfterTheFoundTextThenToTheNextFieldsAndCards)
{
    MakeCards("ABC");
    PlaceField(cards[0], "f1", "cat cat");
    PlaceField(cards[0], "f2", "cat");
    PlaceField(cards[2], "f3", "a cat");
    // Each row is one more find for the same text. In "cat cat" the matches are chars 1 to 3 and 5
    // to 7; in "a cat" chars 3 to 5. B has no field and is passed over.
    const char *t_expected[][3] = {
        // card, found chunk, found field
        {"A", "char 1 to 3 of field 1", "field 1"},
        {"A", "char 5 to 7 of field 1", "field 1"},
        {"A", "char 1 to 3 of field 2", "field 2"},
        {"C", "char 3 to 5 of field 1", "field 1"},
        // C is used up; the round goes on to A, whose found text went with the card change.
        {"A", "char 1 to 3 of field 1", "field 1"},
    };
    for (const auto &t_step : t_expected)
    {
        EXPECT_EQ(Find("cat"), "");
        EXPECT_EQ(Current(), t_step[0]);
        EXPECT_EQ(FoundChunk(), t_step[1]);
        EXPECT_EQ(FoundField(), t_step[2]);
    }
}

TEST_F(StackFindTest, TwoWordsMatchOnlyOnACardThatHoldsBothAndTheFirstIsFound)
{
    MakeCards("ABC");
    PlaceField(cards[1], "b1", "two");
    PlaceField(cards[2], "c1", "words");
    PlaceField(cards[2], "c2", "two");
    // B holds only "two" and is skipped. On C the found text is the first word searched for, "two"
    // in c2, although c1 with "words" comes earlier on the card.
    EXPECT_EQ(Find("two words", kZVFindModeNormal), "");
    EXPECT_EQ(Current(), "C");
    EXPECT_EQ(FoundText(), "two");
    EXPECT_EQ(FoundField(), "field 2");
}

TEST_F(StackFindTest, DontSearchCardsAreSkippedAndAMissLeavesTheStartCard)
{
    MakeCards("AB");
    PlaceField(cards[1], "fb", "needle");
    // The text is there, but the flag keeps the card out of the search. Clearing it makes the same
    // find succeed, so nothing else was hiding the card.
    cards[1]->SetFlag(kZVCardFlagDontSearch, true);
    EXPECT_EQ(Find("needle"), "not found");
    EXPECT_EQ(Current(), "A");
    cards[1]->SetFlag(kZVCardFlagDontSearch, false);
    EXPECT_EQ(Find("needle"), "");
    EXPECT_EQ(Current(), "B");
    // Once the only match is used up the round comes back to B without one.
    EXPECT_EQ(Find("needle"), "not found");
    EXPECT_EQ(Current(), "B");
    EXPECT_EQ(FoundText(), "");
}

TEST_F(StackFindTest, AnEmptyTextOrACardChangeDropsTheFoundText)
{
    MakeCards("AB");
    ZVField *t_field = PlaceField(cards[0], "fa", "word");
    ASSERT_EQ(Find("word"), "");
    ASSERT_TRUE(t_field->HasFoundText());
    // An empty text matches nothing, but the search still drops the earlier match.
    EXPECT_EQ(Find(""), "not found");
    EXPECT_FALSE(t_field->HasFoundText());
    EXPECT_EQ(FoundText(), "");

    ASSERT_EQ(Find("word"), "");
    ASSERT_EQ(FoundText(), "word");
    // The stack is opened after the second find, so the change to B closes a card that holds found
    // text; that is what must drop it.
    stack->Open();
    stack->SetCard(cards[1], false, false);
    EXPECT_FALSE(t_field->HasFoundText());
    EXPECT_EQ(FoundField(), "");
    stack->Close();
}

TEST_F(StackFindTest, MarkingCardsByFindingLeavesTheFoundTextAlone)
{
    MakeCards("ABC");
    PlaceField(cards[0], "fa", "x");
    PlaceField(cards[2], "fc", "x x");
    ASSERT_EQ(Find("x"), "");
    ZVExecContext t_context(stack, nullptr, nullptr);
    // Searches the cards without going to them: A and C are marked, A stays current, and the match
    // of the earlier find, the single "x" at char 1, is still the found text.
    ZVInterfaceExecMarkCardsByFinding(t_context, kZVFindModeCharacters, ZVSTR("x"), nullptr);
    EXPECT_TRUE(cards[0]->IsMarked());
    EXPECT_FALSE(cards[1]->IsMarked());
    EXPECT_TRUE(cards[2]->IsMarked());
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(FoundChunk(), "char 1 to 1 of field 1");
}

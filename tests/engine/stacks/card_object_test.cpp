/*
 * Exercises a card as the keeper of its controls: their order, lookup, message path, opening and
 * closing, content rectangle, cloning, and the memory cards are made in. Most tests place logging
 * controls on one card of a real stack, change or query the card, and compare the resulting order
 * or the message log as a string. The card refers to its controls through a ring of references
 * while the stack lists the controls themselves, so several tests check both sides. The stack
 * stays closed unless a test opens it, and some results depend on that.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/error.h"
#include "foundation/memory_private.h"
#include "foundation/string_format.h"
#include "tests/engine/stacks/card_fixture.h"
#include "engine/stacks/stack.h"

namespace
{
class CardObjectTest : public CardStackTest
{
  protected:
    void SetUp() override
    {
        // The base has to build the stack first. As the stack's first card, this one also becomes
        // its current card.
        CardStackTest::SetUp();
        card = AddCard("A");
    }

    // The short names of the card's controls, bottom to top.
    std::string Layers(ZVCard *p_card)
    {
        std::string t_text;
        // The references form a ring with the bottom control at its head, so the walk ends when it
        // is back at the head. An empty card has no head at all and must be caught before the
        // loop.
        ZVControlRef *t_head = p_card->GetObjectRefs();
        if (t_head == nullptr)
            return t_text;
        ZVControlRef *t_entry = t_head;
        do
        {
            // A reference can fail to yield its control; it then shows up as "?" instead of being
            // left out, so a stale entry cannot go unnoticed.
            ZVObject *t_control = t_entry->GetControl();
            t_text += (t_text.empty() ? "" : " ") + (t_control != nullptr ? CardTestShortName(t_control) : "?");
            t_entry = t_entry->NextRef();
        } while (t_entry != t_head);
        return t_text;
    }

    LogCard *card = nullptr;
};
} // namespace

TEST_F(CardObjectTest, ANewCardIsACardWithoutBorderOrControls)
{
    ZVCard t_card;
    EXPECT_EQ(t_card.GetType(), kZVChunkTypeCard);
    EXPECT_STREQ(t_card.GetTypeString(), "card");
    EXPECT_FALSE(t_card.GetFlag(kZVObjectFlagShowBorder));
    EXPECT_EQ(t_card.GetObjectRefs(), nullptr);
    // The count starts at 7 to prove that the call writes 0 even when it answers false.
    uint32_t t_count = 7;
    EXPECT_FALSE(t_card.CountObjects(kZVChunkTypeButton, 0, nullptr, t_count, true));
    EXPECT_EQ(t_count, 0u);
    EXPECT_EQ(t_card.GetObjectByOrdinal(kZVChunkTypeLast, kZVChunkTypeButton, 0), nullptr);
}

TEST_F(CardObjectTest, ControlsAreLayeredBottomToTopAndTheStackOwnsThem)
{
    LogControl *a = Place(card, kZVChunkTypeButton, "a");
    LogControl *b = Place(card, kZVChunkTypeButton, "b");
    LogControl *c = Place(card, kZVChunkTypeField, "c");
    EXPECT_EQ(Layers(card), "a b c");
    // Being in the stack's list and having an owner are separate things: the control names the
    // card as its owner, yet the stack finds it by id.
    EXPECT_EQ(a->GetOwner(), card);
    EXPECT_EQ(ZVStackFindControlById(stack, kZVChunkTypeControl, b->GetId(), false), b);

    // Before a target; at the top for none; next to itself changes nothing.
    card->RelayerControl(c, a);
    EXPECT_EQ(Layers(card), "c a b");
    card->RelayerControl(c, nullptr);
    EXPECT_EQ(Layers(card), "a b c");
    // a already lies directly below b, so putting it before b leaves the order alone.
    card->RelayerControl(a, b);
    EXPECT_EQ(Layers(card), "a b c");

    LogControl *d = new LogControl(kZVChunkTypeButton, "d");
    d->SetIdForTest(stack->NewObjectId());
    card->AddControl(d, b);
    EXPECT_EQ(Layers(card), "a d b c");

    // Removal takes the control off the card and out of the stack's list but does not destroy it,
    // so the test has to delete it.
    card->RemoveControl(d);
    EXPECT_EQ(Layers(card), "a b c");
    EXPECT_EQ(ZVStackFindControlById(stack, kZVChunkTypeControl, d->GetId(), false), nullptr);
    delete d;
}

// Layers count from 1 at the bottom. A number beyond the last control means the top, so 99 puts a
// at layer 3 of 3.
TEST_F(CardObjectTest, SettingALayerMovesTheControlOnAnOpenCardOnly)
{
    LogControl *a = Place(card, kZVChunkTypeButton, "a");
    Place(card, kZVChunkTypeButton, "b");
    LogControl *c = Place(card, kZVChunkTypeButton, "c");
    EXPECT_FALSE(card->SetControlLayer(c, 1)) << "a closed card";
    stack->Open();
    EXPECT_TRUE(card->SetControlLayer(c, 1));
    EXPECT_EQ(Layers(card), "c a b");
    EXPECT_TRUE(card->SetControlLayer(c, 2));
    EXPECT_EQ(Layers(card), "a c b");
    EXPECT_TRUE(card->SetControlLayer(a, 99));
    EXPECT_EQ(Layers(card), "c b a");
    uint32_t t_layer = 0;
    // Given a control as its target, CountObjects answers with that control's position rather than
    // the total.
    EXPECT_TRUE(card->CountObjects(kZVChunkTypeControl, 0, a, t_layer, true));
    EXPECT_EQ(t_layer, 3u);
    EXPECT_TRUE(a->IsOpen()) << "the control stays open through the move";
}

TEST_F(CardObjectTest, ADeletedControlIsDroppedTheNextTimeAClosedCardIsWalked)
{
    Place(card, kZVChunkTypeButton, "a");
    LogControl *b = Place(card, kZVChunkTypeButton, "b");
    // The control leaves through the stack, not through the card, so the card still holds a
    // reference to it when it is deleted. The count that follows is the walk that drops this
    // entry, which is why it comes before Layers.
    stack->RemoveControl(b);
    delete b;
    uint32_t t_count = 0;
    card->CountObjects(kZVChunkTypeControl, 0, nullptr, t_count, false);
    EXPECT_EQ(t_count, 1u);
    EXPECT_EQ(Layers(card), "a");
}

TEST_F(CardObjectTest, LookupsByOrdinalNumberNameAndId)
{
    LogControl *b1 = Place(card, kZVChunkTypeButton, "one");
    Place(card, kZVChunkTypeField, "f");
    LogControl *b2 = Place(card, kZVChunkTypeButton, "two");
    LogControl *b3 = Place(card, kZVChunkTypeButton, "three");
    LogControl *b4 = Place(card, kZVChunkTypeButton, "four");
    EXPECT_EQ(card->GetObjectByOrdinal(kZVChunkTypeFirst, kZVChunkTypeButton, 0), b1);
    EXPECT_EQ(card->GetObjectByOrdinal(kZVChunkTypeLast, kZVChunkTypeButton, 0), b4);
    // The middle of 4 buttons is the third.
    EXPECT_EQ(card->GetObjectByOrdinal(kZVChunkTypeMiddle, kZVChunkTypeButton, 0), b3);
    EXPECT_EQ(card->GetObjectByOrdinal(kZVChunkTypeAny, kZVChunkTypeField, 0)->GetType(), kZVChunkTypeField);
    // Numbers run within the requested type: the second button is "two" although the field lies
    // between the buttons, while the second control of any kind is that field.
    EXPECT_EQ(card->GetObjectByNumber(2, kZVChunkTypeButton, 0), b2);
    EXPECT_EQ(card->GetObjectByNumber(2, kZVChunkTypeControl, 0)->GetType(), kZVChunkTypeField);
    EXPECT_EQ(card->GetObjectByNumber(5, kZVChunkTypeButton, 0), nullptr);
    EXPECT_EQ(card->GetObjectByName(ZVSTR("THREE"), kZVChunkTypeButton, 0), b3);
    EXPECT_EQ(card->GetObjectByName(ZVSTR("button \"two\""), kZVChunkTypeButton, 0), b2);
    // A name made of digits falls back to a number, so "4" finds the fourth button. There is no
    // button 0, so "0" finds nothing.
    EXPECT_EQ(card->GetObjectByName(ZVSTR("4"), kZVChunkTypeButton, 0), b4);
    EXPECT_EQ(card->GetObjectByName(ZVSTR("0"), kZVChunkTypeButton, 0), nullptr);
    EXPECT_EQ(card->GetObjectByName(ZVSTR("f"), kZVChunkTypeButton, 0), nullptr) << "a field is no button";
    ZVAutoRelease<ZVStringRef> t_id;
    ASSERT_TRUE(ZVStringFormat(t_id.Out(), "%d", int32_t(b2->GetId())));
    // The id is passed as text. It finds the button only when the requested type fits, and text
    // that is no number finds nothing.
    EXPECT_EQ(card->GetObjectByChunk(27, t_id.Get(), kZVChunkTypeButton, 0), b2);
    EXPECT_EQ(card->GetObjectByChunk(27, t_id.Get(), kZVChunkTypeField, 0), nullptr);
    EXPECT_EQ(card->GetObjectByChunk(27, ZVSTR("x"), kZVChunkTypeButton, 0), nullptr);
    EXPECT_EQ(card->GetObjectByChunk(kZVChunkTypeFirst, nullptr, kZVChunkTypeCard, 0), nullptr);
}

TEST_F(CardObjectTest, HyperCardAddressingNumbersFieldsInTheBackgroundAndButtonsOnTheCard)
{
    // A field placed outside groups counts as background when it has bit 24 set, as imported stacks do.
    LogControl *t_card_field = Place(card, kZVChunkTypeField, "cardField");
    LogControl *t_bg_field = Place(card, kZVChunkTypeField, "bgField");
    t_bg_field->SetFlag(kZVGroupFlagNotBackground, true);
    LogControl *t_button = Place(card, kZVChunkTypeButton, "button");
    stack->SetFlag(kZVStackFlagHCAddressing, true);
    // With layer 0 the rule picks the layer by type, so field 1 is bgField even though cardField
    // lies below it. Naming the card layer, as in the next check, overrides that choice.
    EXPECT_EQ(card->GetObjectByNumber(1, kZVChunkTypeField, 0), t_bg_field);
    EXPECT_EQ(card->GetObjectByNumber(1, kZVChunkTypeField, kZVCardLayerCard), t_card_field);
    EXPECT_EQ(card->GetObjectByNumber(1, kZVChunkTypeButton, 0), t_button);
    EXPECT_EQ(card->GetObjectByNumber(1, kZVChunkTypeControl, 0), t_card_field) << "control ignores the rule";
    stack->SetFlag(kZVStackFlagHCAddressing, false);
    // Without the rule both fields are numbered together from the bottom, and cardField comes
    // first.
    EXPECT_EQ(card->GetObjectByNumber(1, kZVChunkTypeField, 0), t_card_field);
}

TEST_F(CardObjectTest, AnUnhandledMessageVisitsTheBackgroundsTopMostFirstThenTheStack)
{
    LogControl *t_low = PlaceBackground(card, "low");
    LogControl *t_card_group = Place(card, kZVChunkTypeGroup, "cardGroup");
    t_card_group->SetFlag(kZVGroupFlagNotBackground, true);
    LogControl *t_high = PlaceBackground(card, "high");
    // These controls normally log only names containing "Control", so "hello" would leave no trace
    // of the path.
    for (LogControl *t_control : {t_low, t_card_group, t_high})
        t_control->log_control_messages_only = false;
    // The stack writes nothing to the log itself. Its script passes the message on, which is what
    // lets it reach the dispatcher and makes the result a pass.
    stack->SetScriptText(ZVSTR("on hello\n  pass hello\nend hello\n"));
    dispatcher->log_control_messages_only = false;
    EXPECT_EQ(card->Message(ZVNAME("hello")), kZVExecStatusPass);
    // cardGroup is missing because its flag marks it as no background, although it is a group
    // lying between the other two.
    EXPECT_EQ(Log(), "A:hello high:hello low:hello dispatcher:hello");

    // A background that handles it ends the path.
    t_high->handler = [](const std::string &) { return kZVExecStatusNormal; };
    EXPECT_EQ(card->Message(ZVNAME("hello")), kZVExecStatusNormal);
    EXPECT_EQ(Log(), "A:hello high:hello");

    // The group the message came from is not visited again.
    t_high->handler = nullptr;
    // Handle is called directly here because it takes the object the message was passed from as
    // its last argument.
    EXPECT_EQ(card->Handle(1, ZVNAME("hello"), nullptr, t_high), kZVExecStatusPass);
    EXPECT_EQ(Log(), "A:hello low:hello dispatcher:hello");
}

TEST_F(CardObjectTest, OpeningMakesTheCardOwnItsControlsAndClosingForgetsTheHandles)
{
    LogControl *t_button = Place(card, kZVChunkTypeButton, "b");
    // Placing the control made the card its owner, so the owner is changed first; otherwise the
    // check after opening would prove nothing.
    t_button->SetOwner(stack);
    card->Open();
    EXPECT_EQ(t_button->GetOwner(), card);
    EXPECT_TRUE(t_button->IsOpen());
    card->Close();
    EXPECT_FALSE(t_button->IsOpen());
    EXPECT_FALSE(card->IsOpen());
}

TEST_F(CardObjectTest, ContentRectIsTheUnionOfVisibleControlsOrTheCentre)
{
    // Without controls the rectangle is empty and sits at half the stack's width.
    EXPECT_EQ(card->GetContentRect().x, int16_t(stack->GetRect().width / 2));
    EXPECT_EQ(card->GetContentRect().width, 0);
    LogControl *a = Place(card, kZVChunkTypeButton, "a");
    a->SetRect(ZVRectangle{10, 20, 30, 40});
    LogControl *b = Place(card, kZVChunkTypeButton, "b");
    b->SetRect(ZVRectangle{50, 5, 10, 10});
    LogControl *c = Place(card, kZVChunkTypeButton, "c");
    c->SetRect(ZVRectangle{200, 200, 10, 10});
    c->SetFlag(kZVObjectFlagVisible, false);
    // a covers 10 to 40 across and 20 to 60 down, b covers 50 to 60 and 5 to 15. Together they
    // span 10 to 60 and 5 to 60, a width of 50 and a height of 55. The hidden c would have
    // stretched both to 210.
    ZVRectangle t_rect = card->GetContentRect();
    EXPECT_EQ(t_rect.x, 10);
    EXPECT_EQ(t_rect.y, 5);
    EXPECT_EQ(t_rect.width, 50);
    EXPECT_EQ(t_rect.height, 55);
}

TEST_F(CardObjectTest, CloningWithoutControlsAndAttachGivesTheBackgroundsOfTheCurrentCard)
{
    LogControl *t_bg = PlaceBackground(card, "bg");
    Place(card, kZVChunkTypeButton, "own");
    stack->Open();
    // The copy becomes the current card and takes the name along, hence "A A", but it gets a new
    // id. The button "own" stays behind, while the background is the same control, referenced by
    // its id from both cards.
    ZVCard *t_copy = card->Clone(true, false, stack);
    EXPECT_EQ(stack->GetCurrentCard(), t_copy);
    EXPECT_EQ(CardOrder(), "A A");
    EXPECT_NE(t_copy->GetId(), card->GetId());
    EXPECT_EQ(Layers(t_copy), "bg");
    EXPECT_TRUE(t_copy->HasControlId(t_bg->GetId()));
}

TEST_F(CardObjectTest, MatchingFilterNameAndId)
{
    LogControl *t_bg = PlaceBackground(card, "bg");
    card->SetNameFromCString("Intro");
    // An id of 0 asks for no particular background; any other id must belong to a control on the
    // card. The second argument adds a condition that this card does not meet.
    EXPECT_TRUE(card->MatchesFilter(0, false));
    EXPECT_FALSE(card->MatchesFilter(0, true));
    EXPECT_TRUE(card->MatchesFilter(t_bg->GetId(), false));
    EXPECT_FALSE(card->MatchesFilter(t_bg->GetId() + 100, false));
    // Names match without regard to case, and the type may be written in front of a quoted name.
    // The requested type must still be that of a card, for names and ids alike.
    EXPECT_TRUE(card->MatchesName(kZVChunkTypeCard, ZVNAME("intro")));
    EXPECT_TRUE(card->MatchesName(kZVChunkTypeCard, ZVNAME("card \"Intro\"")));
    EXPECT_FALSE(card->MatchesName(kZVChunkTypeButton, ZVNAME("Intro")));
    EXPECT_TRUE(card->MatchesId(kZVChunkTypeCard, card->GetId(), false));
    EXPECT_FALSE(card->MatchesId(kZVChunkTypeStack, card->GetId(), false));
}

namespace
{
// A card of a kind with fields of its own, larger than a card.
class MarkedCard : public ZVCard
{
  public:
    // These 256 bytes make the class larger than ZVCard, so its allocations have a different size.
    uint64_t marks[32] = {};
};

bool FailCardRecords(size_t p_size)
{
    // Answering true makes the allocation fail. Only requests of exactly a plain card's size are
    // hit.
    return p_size == sizeof(ZVCard);
}
} // namespace

// Cards come from a pool of records of their size, given back when they are deleted, and a card of a larger
// kind takes a block of its own: made and deleted in turn by the hundred, every card keeps its own fields. A
// card asked for when no memory is left is refused, as any other allocation of its size would be.
TEST_F(CardObjectTest, CardsOfEveryKindMadeAndDeletedInTurnKeepTheirOwnFields)
{
    std::vector<ZVCard *> t_cards;
    // The kinds take turns: a larger card, a plain one, and a plain one from the non-throwing new.
    // Each card's mark goes into both coordinates of its rectangle, and a larger card also fills
    // its array with it.
    auto t_make = [&](uint32_t p_count, int16_t p_first) {
        for (uint32_t i = 0; i < p_count; i++)
        {
            int16_t t_mark = int16_t(p_first + i);
            ZVCard *t_card;
            if (i % 3 == 0)
            {
                MarkedCard *t_marked = new MarkedCard();
                for (uint64_t &t_word : t_marked->marks)
                    t_word = uint64_t(t_mark);
                t_card = t_marked;
            }
            else
                t_card = i % 3 == 1 ? new ZVCard() : new (std::nothrow) ZVCard();
            ASSERT_NE(t_card, nullptr);
            t_card->SetRect({t_mark, t_mark, 10, 10});
            t_cards.push_back(t_card);
        }
    };
    auto t_check = [&]() {
        for (ZVCard *t_card : t_cards)
        {
            // The x coordinate serves as the reference, and y and every word of the array must
            // agree with it, so a write that spoils part of a card shows up.
            int16_t t_mark = t_card->GetRect().x;
            EXPECT_EQ(t_card->GetRect().y, t_mark);
            if (MarkedCard *t_marked = dynamic_cast<MarkedCard *>(t_card))
                for (uint64_t t_word : t_marked->marks)
                    ASSERT_EQ(t_word, uint64_t(t_mark));
        }
    };
    t_make(300, 1);
    t_check();
    std::vector<ZVCard *> t_kept;
    // Every second card goes, which is 50 of each kind, leaving gaps between the 150 that stay.
    for (uint32_t i = 0; i < t_cards.size(); i++)
        if (i % 2 == 0)
            delete t_cards[i];
        else
            t_kept.push_back(t_cards[i]);
    t_cards = t_kept;
    // The new cards can move into the records just given back while the kept ones are still in
    // use. Marks from 1000 to 1299 cannot be mistaken for the first round's 1 to 300, and all fit
    // in 16 bits.
    t_make(300, 1000);
    t_check();
    for (ZVCard *t_card : t_cards)
        delete t_card;

    // The hook stands for a single allocation and is taken away before the check, so nothing else
    // fails. The non-throwing new turns the refusal into a null pointer.
    ZVMemorySetFailureHook(FailCardRecords);
    ZVCard *t_refused = new (std::nothrow) ZVCard();
    ZVMemorySetFailureHook(nullptr);
    EXPECT_EQ(t_refused, nullptr);
    // Any error the refused allocation recorded is cleared, so that it does not carry over into
    // later tests.
    ZVErrorReset();
    delete t_refused;
}

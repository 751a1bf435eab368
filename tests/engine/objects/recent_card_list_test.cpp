/*
 * Exercises the list of recently visited cards and its stack of pushed cards, using real stacks
 * and cards under the real dispatcher. Visits go in through AddCard, and the tests read them back
 * as one line of names, newest first, or move through them with GoRelative and GoEnd. Navigation
 * also changes which stacks are open, the current card and the default stack. Only the question of
 * whether a stack closes on forward is faked, through s_closes_on_forward.
 */
#include "engine/objects/recent_card_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/objects/engine_globals.h"
#include "engine/objects/stack_list.h"
#include "engine/objects/stack_services.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "tests/engine/commands/script_fixture.h"
#include "tests/engine/objects/test_object.h"

namespace
{
// The stacks that close when another stack comes forward. Who answers this for real is not built yet: the
// code base has only the neutral answer (never), which these tests replace.
std::set<ZVObject *> s_closes_on_forward;

// Real stacks and cards under the real dispatcher and script engine: the stacks are main stacks (A the
// home stack), so that messages reach them, and the dispatcher deletes them.
static bool FakeClosesOnForward(ZVObject *p_stack)
{
    return s_closes_on_forward.count(p_stack) != 0;
}

// Starts from the default services and replaces one function, so the others behave as they do by
// default.
static const ZVStackServices kFakeStacks = [] {
    ZVStackServices t_ops = g_zv_stack_services.GetDefaults();
    t_ops.closes_on_forward = FakeClosesOnForward;
    return t_ops;
}();

struct RecentCardsTest : ScriptTest
{
    // A member, so the replaced service is in place before SetUp runs and lasts until the fixture
    // is destroyed.
    ZVSeamScope<ZVStackServices> stacks_seam{g_zv_stack_services, kFakeStacks};

    void SetUp() override
    {
        ScriptTest::SetUp();
        g_engine.lock_recent = false;
        s_closes_on_forward.clear();
        a = NewStack("A");
        b = NewStack("B");
    }
    // The list and the default stack let go of the stacks before the base fixture is torn down.
    // Close is repeated because one call need not be enough for a stack that was opened more than
    // once.
    void TearDown() override
    {
        list.Clear();
        s_closes_on_forward.clear();
        ZVEngineSetDefaultStack(nullptr);
        for (ZVStack *t_stack : stacks)
            while (t_stack->IsOpen())
                t_stack->Close();
        ScriptTest::TearDown();
    }
    // The pointer kept in stacks is for closing only; the dispatcher owns the stack. A is appended
    // first and so becomes the home stack.
    ZVStack *NewStack(const char *p_name)
    {
        ZVStack *t_stack = MakeRealStack(p_name);
        g_dispatcher->AppendMainStack(t_stack);
        t_stack->SetOwner(g_dispatcher);
        stacks.push_back(t_stack);
        return t_stack;
    }
    // Cards are kept in order of creation, so cards[8] is c8 when the names count from c0. A test
    // that deletes a card has to take it out of the vector.
    ZVCard *NewCard(ZVStack *p_stack, const std::string &p_name)
    {
        ZVCard *t_card = MakeRealCard(p_stack, p_name.c_str());
        EXPECT_NE(t_card, nullptr) << p_name;
        cards.push_back(t_card);
        return t_card;
    }
    // Without a stack the whole list is returned, otherwise only that stack's cards. Line breaks
    // become spaces, so two cards read as "c2 c1".
    std::string List(ZVObject *p_stack = nullptr, uint32_t p_form = kZVObjectNameFormShortName)
    {
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVAutoRelease<ZVStringRef> t_list;
        if (!list.GetList(t_context, p_stack, p_form, t_list.Out()))
            return "<false>";
        std::string t_text = ZVStringGetCString(t_list.Get());
        for (char &t_char : t_text)
            if (t_char == '\n')
                t_char = ' ';
        return t_text;
    }
    static std::string LongId(ZVObject *p_object)
    {
        ZVAutoRelease<ZVStringRef> t_id;
        if (!p_object->GetNames(kZVObjectNameFormLongId, t_id.Out()))
            return "<none>";
        return ZVStringGetCString(t_id.Get());
    }

    ZVRecentCardList list;
    ZVStack *a = nullptr;
    ZVStack *b = nullptr;
    std::vector<ZVCard *> cards;
    std::vector<ZVStack *> stacks;
};
} // namespace

TEST_F(RecentCardsTest, AVisitIsRecordedOnceInARowAndNotAtAllWhileLocked)
{
    ZVCard *c1 = NewCard(a, "c1");
    ZVCard *c2 = NewCard(a, "c2");
    ASSERT_TRUE(list.AddCard(c1));
    ASSERT_TRUE(list.AddCard(c1));
    ASSERT_TRUE(list.AddCard(c2));
    EXPECT_EQ(List(), "c2 c1");
    // The first card is the oldest entry, which stands last in the listing.
    EXPECT_EQ(list.GetFirstCard(), c1);

    g_engine.lock_recent = true;
    // While locked, AddCard still returns true; it just records nothing.
    ASSERT_TRUE(list.AddCard(c1));
    g_engine.lock_recent = false;
    EXPECT_EQ(List(), "c2 c1");
}

TEST_F(RecentCardsTest, TheListNeverShowsMoreThan32Cards)
{
    for (int i = 0; i < 40; i++)
        ASSERT_TRUE(list.AddCard(NewCard(a, "c" + std::to_string(i))));
    // Adding lets the list grow one past the limit, and the listing cuts it to 32. Of the 40 cards
    // c0 to c39, 40 - 32 = 8 are dropped, which makes c8 the oldest.
    EXPECT_EQ(list.GetCount(), 33);
    std::string t_list = List();
    EXPECT_EQ(list.GetCount(), 32);
    EXPECT_EQ(std::count(t_list.begin(), t_list.end(), ' '), 31);
    EXPECT_EQ(t_list.substr(0, 8), "c39 c38 ");
    EXPECT_EQ(t_list.substr(t_list.size() - 3), " c8");
    EXPECT_EQ(list.GetFirstCard(), cards[8]);
}

TEST_F(RecentCardsTest, ADeletedCardLeavesAtTheNextListingAndAStacksCardsWithIt)
{
    ZVCard *c1 = NewCard(a, "c1");
    ZVCard *c2 = NewCard(a, "c2");
    ZVCard *c3 = NewCard(b, "c3");
    list.AddCard(c1);
    list.AddCard(c2);
    list.AddCard(c3);
    EXPECT_EQ(List(a), "c2 c1");
    // Deleted as the delete command does it: the card leaves its stack, then goes to the pools.
    ASSERT_TRUE(c1->Delete());
    c1->ScheduleDelete(false);
    cards.erase(cards.begin());
    // The deleted card is still counted until the next listing removes it, so 3 becomes 2 only
    // after List.
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(List(), "c3 c2");
    EXPECT_EQ(list.GetFirstCard(), c2);
    EXPECT_EQ(List(nullptr, kZVObjectNameFormLongId), LongId(c3) + " " + LongId(c2));
    EXPECT_NE(LongId(c3).find("card id " + std::to_string(c3->GetId())), std::string::npos);

    list.RemoveStack(b);
    EXPECT_EQ(List(), "c2");
    list.RemoveCard(c2);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetFirstCard(), nullptr);
    ZVDeletedObjectsDrain();
}

TEST_F(RecentCardsTest, GoingBackAndForthShowsTheCardsAndMakesTheirStackTheDefault)
{
    ZVCard *c1 = NewCard(a, "c1");
    ZVCard *c2 = NewCard(a, "c2");
    ZVCard *c3 = NewCard(b, "c3");
    list.AddCard(c1);
    list.AddCard(c2);
    list.AddCard(c3);
    b->Open();
    ASSERT_TRUE(b->IsOpen());
    ZVEngineSetDefaultStack(b);
    // The last card added, c3, is the current one. From there -2 leads over c2 to c1, and +1
    // passes the newest end and also arrives at c1.
    EXPECT_EQ(list.GetRelative(-2), c1);
    EXPECT_EQ(list.GetRelative(1), c1) << "the ring wraps";

    // a is closed: going back makes c2 its current card and opens it in its own mode.
    list.GoRelative(-1);
    EXPECT_EQ(list.GetCurrentCard(), c2);
    EXPECT_EQ(a->GetCurrentCard(), c2);
    EXPECT_TRUE(a->IsOpen());
    EXPECT_EQ(a->GetMode(), uint32_t(kZVWindowModeTopLevel));
    EXPECT_EQ(ZVEngineGetDefaultStack(), a);
    EXPECT_TRUE(b->IsOpen()) << "b does not close on forward";

    // Visiting the card shown records nothing new.
    list.AddCard(c2);
    // c2 is compared with the current card and not with the newest entry, c3, so the visit adds
    // nothing.
    EXPECT_EQ(list.GetCount(), 3);

    s_closes_on_forward.insert(a);
    list.GoRelative(1);
    EXPECT_EQ(list.GetCurrentCard(), c3);
    EXPECT_EQ(b->GetCurrentCard(), c3);
    EXPECT_FALSE(a->IsOpen()) << "a closes when another stack comes forward";
    EXPECT_EQ(ZVEngineGetDefaultStack(), b);
    s_closes_on_forward.clear();

    // The ends go to a card that is not current in its open stack.
    list.GoEnd(true);
    // True leads to the oldest card, c1, and false to the newest, c3.
    EXPECT_EQ(list.GetCurrentCard(), c1);
    EXPECT_EQ(a->GetCurrentCard(), c1);
    EXPECT_TRUE(a->IsOpen());
    list.GoEnd(false);
    EXPECT_EQ(list.GetCurrentCard(), c3);
    EXPECT_EQ(ZVEngineGetDefaultStack(), b);
}

TEST_F(RecentCardsTest, GoingToACardShowsItInItsOpenStackWithTheCardMessages)
{
    ZVCard *c1 = NewCard(a, "c1");
    ZVCard *c2 = NewCard(a, "c2");
    ASSERT_TRUE(SetRealScript(a, "on openCard\n  global gLog\n  put \"open,\" after gLog\nend openCard\n"
                                 "on closeCard\n  global gLog\n  put \"close,\" after gLog\nend closeCard\n"));
    list.AddCard(c1);
    list.AddCard(c2);
    a->Open();
    ASSERT_EQ(a->GetCurrentCard(), c2);
    // Emptied after a was opened, so the log holds only what the move from c2 to c1 sends: the
    // close message first, then the open message.
    ZVVariableLookupGlobalAndSet(ZVSTR("gLog"), kZVEmptyString);
    list.GoRelative(-1);
    EXPECT_EQ(a->GetCurrentCard(), c1);
    EXPECT_EQ(Global("gLog"), "close,open,");
}

TEST_F(RecentCardsTest, PushedCardsComeBackLastInFirstOutAndTheHomeCardAfterThem)
{
    ZVCard *c1 = NewCard(a, "c1");
    ZVCard *c2 = NewCard(a, "c2");
    ZVCard *t_home_card = NewCard(b, "home");
    // b becomes the home stack, the first of the dispatcher's main stacks, when a leaves them.
    g_dispatcher->RemoveMainStack(a);
    ASSERT_EQ(g_dispatcher->GetHomeStack(), b);
    ASSERT_EQ(b->GetCurrentCard(), t_home_card);
    ASSERT_TRUE(list.Push(c1));
    ASSERT_TRUE(list.Push(c2));
    // Pushing c2 twice keeps both entries, unlike two visits in a row, so it is popped twice.
    ASSERT_TRUE(list.Push(c2));
    EXPECT_EQ(list.Pop().Get(), c2);
    EXPECT_EQ(list.Pop().Get(), c2);
    EXPECT_EQ(list.Pop().Get(), c1);
    EXPECT_EQ(list.Pop().Get(), t_home_card);
    g_dispatcher->RemoveMainStack(b);
    // With no main stack left there is no home card to fall back on, and Pop gives null.
    EXPECT_EQ(list.Pop().Get(), nullptr);
    // Both stacks go back to the dispatcher, which has to have them again to delete them.
    g_dispatcher->AppendMainStack(a);
    g_dispatcher->AppendMainStack(b);
}

#include "engine/objects/recent_card_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/engine_globals.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/stack.h"
#include "tests/engine/objects/test_object.h"

namespace
{
class NavStack : public ZVStack
{
  public:
    explicit NavStack(const char *p_name) { SetNameFromCString(p_name); }
    void Close() override { closed += 1; }
    // Records the mode navigation opens the stack in.
    uint32_t OpenInMode(const ZVRectangle &, uint32_t p_mode, ZVStack *, uint32_t, uint32_t) override
    {
        opened.push_back(p_mode);
        return 1;
    }
    ZVObject *card = nullptr;
    bool closes_on_forward = false;
    int closed = 0;
    std::vector<uint32_t> opened;
};

ZVObject *s_home = nullptr;

struct RecentCardsTest : PoolFixture
{
    void SetUp() override
    {
        PoolFixture::SetUp();
        g_engine.lock_recent = false;
        s_home = nullptr;
        a = NewStack("A");
        b = NewStack("B");
    }
    void TearDown() override
    {
        list.Clear();
        ZVEngineSetDefaultStack(nullptr);
        for (TestObject *t_card : cards)
            delete t_card;
        for (NavStack *t_stack : stacks)
            delete t_stack;
        PoolFixture::TearDown();
    }
    NavStack *NewStack(const char *p_name)
    {
        NavStack *t_stack = new NavStack(p_name);
        stacks.push_back(t_stack);
        return t_stack;
    }
    TestObject *NewCard(NavStack *p_stack, const std::string &p_name)
    {
        TestObject *t_card = new TestObject(kZVChunkTypeCard, "card");
        t_card->SetNameFromCString(p_name.c_str());
        t_card->SetIdForTest(1000 + uint32_t(cards.size()));
        t_card->SetOwner(p_stack);
        cards.push_back(t_card);
        return t_card;
    }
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

    ZVRecentCardList list;
    NavStack *a = nullptr;
    NavStack *b = nullptr;
    std::vector<TestObject *> cards;
    std::vector<NavStack *> stacks;
};
} // namespace

// ---- What navigation asks of the stacks, recorded on the test stacks.

void ZVStackSetCard(ZVObject *p_stack, ZVObject *p_card, uint32_t)
{
    static_cast<NavStack *>(p_stack)->card = p_card;
}

bool ZVStackClosesOnForward(ZVObject *p_stack)
{
    return static_cast<NavStack *>(p_stack)->closes_on_forward;
}

ZVObject *ZVDispatcherGetHomeStack()
{
    return s_home;
}

ZVObject *ZVStackGetCurrentCard(ZVObject *p_stack)
{
    return static_cast<NavStack *>(p_stack)->card;
}

TEST_F(RecentCardsTest, AVisitIsRecordedOnceInARowAndNotAtAllWhileLocked)
{
    TestObject *c1 = NewCard(a, "c1");
    TestObject *c2 = NewCard(a, "c2");
    ASSERT_TRUE(list.AddCard(c1));
    ASSERT_TRUE(list.AddCard(c1));
    ASSERT_TRUE(list.AddCard(c2));
    EXPECT_EQ(List(), "c2 c1");
    EXPECT_EQ(list.GetFirstCard(), c1);

    g_engine.lock_recent = true;
    ASSERT_TRUE(list.AddCard(c1));
    g_engine.lock_recent = false;
    EXPECT_EQ(List(), "c2 c1");
}

TEST_F(RecentCardsTest, TheListNeverShowsMoreThan32Cards)
{
    for (int i = 0; i < 40; i++)
        ASSERT_TRUE(list.AddCard(NewCard(a, "c" + std::to_string(i))));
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
    TestObject *c1 = NewCard(a, "c1");
    TestObject *c2 = NewCard(a, "c2");
    TestObject *c3 = NewCard(b, "c3");
    list.AddCard(c1);
    list.AddCard(c2);
    list.AddCard(c3);
    EXPECT_EQ(List(a), "c2 c1");
    c1->DeleteByScript();
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(List(), "c3 c2");
    EXPECT_EQ(list.GetFirstCard(), c2);
    EXPECT_NE(List(nullptr, kZVObjectNameFormLongId).find("card id 1002"), std::string::npos);

    list.RemoveStack(b);
    EXPECT_EQ(List(), "c2");
    list.RemoveCard(c2);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetFirstCard(), nullptr);
    cards.erase(cards.begin());
    ZVDeletedObjectsDrain();
}

TEST_F(RecentCardsTest, GoingBackAndForthShowsTheCardsAndMakesTheirStackTheDefault)
{
    TestObject *c1 = NewCard(a, "c1");
    TestObject *c2 = NewCard(a, "c2");
    TestObject *c3 = NewCard(b, "c3");
    list.AddCard(c1);
    list.AddCard(c2);
    list.AddCard(c3);
    ZVEngineSetDefaultStack(b);
    EXPECT_EQ(list.GetRelative(-2), c1);
    EXPECT_EQ(list.GetRelative(1), c1) << "the ring wraps";

    list.GoRelative(-1);
    EXPECT_EQ(list.GetCurrentCard(), c2);
    EXPECT_EQ(a->card, c2);
    EXPECT_EQ(a->opened, (std::vector<uint32_t>{kZVStackOpenInCurrentMode}));
    EXPECT_EQ(ZVEngineGetDefaultStack(), a);
    EXPECT_EQ(b->closed, 0);

    // Visiting the card shown records nothing new.
    list.AddCard(c2);
    EXPECT_EQ(list.GetCount(), 3);

    b->closes_on_forward = false;
    a->closes_on_forward = true;
    list.GoRelative(1);
    EXPECT_EQ(list.GetCurrentCard(), c3);
    EXPECT_EQ(b->card, c3);
    EXPECT_EQ(a->closed, 1);
    EXPECT_EQ(ZVEngineGetDefaultStack(), b);

    list.GoEnd(true);
    EXPECT_EQ(list.GetCurrentCard(), c1);
    list.GoEnd(false);
    EXPECT_EQ(list.GetCurrentCard(), c3);
}

TEST_F(RecentCardsTest, PushedCardsComeBackLastInFirstOutAndTheHomeCardAfterThem)
{
    TestObject *c1 = NewCard(a, "c1");
    TestObject *c2 = NewCard(a, "c2");
    TestObject *t_home_card = NewCard(b, "home");
    b->card = t_home_card;
    s_home = b;
    ASSERT_TRUE(list.Push(c1));
    ASSERT_TRUE(list.Push(c2));
    ASSERT_TRUE(list.Push(c2));
    EXPECT_EQ(list.Pop().Get(), c2);
    EXPECT_EQ(list.Pop().Get(), c2);
    EXPECT_EQ(list.Pop().Get(), c1);
    EXPECT_EQ(list.Pop().Get(), t_home_card);
    s_home = nullptr;
    EXPECT_EQ(list.Pop().Get(), nullptr);
}

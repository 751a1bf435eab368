// The stack object: construction, ids, lookups of its cards and groups, counting, the message path step,
// copies and stackFiles.
// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include "tests/engine/stacks/stack_fixture.h"

#include "engine/objects/object_visitor.h"
#include "engine/objects/stack_list.h"

namespace
{

// Builds small stacks in memory and calls their methods directly, checking cards, counts, names
// and the text that script handlers append to gLog. Many tests start from the fixture's m_main,
// fill it with AddCards and take the expected card from CardAt, which counts from 0, while card
// numbers in the stack count from 1. A lookup may change the stack, since it makes a first card
// when there is none. Stacks appended to the dispatcher belong to it, while clones that were never
// appended are deleted by the test that made them.
TEST_F(StackTest, NewStackHasTheDocumentedDefaults)
{
    // A plain local object, not one from the factory, so the values below are those the
    // constructor itself sets.
    ZVStack t_stack;
    EXPECT_EQ(t_stack.GetType(), kZVChunkTypeStack);
    EXPECT_STREQ(t_stack.GetTypeString(), "stack");
    EXPECT_EQ(t_stack.GetId(), 1001u);
    const ZVRectangle &t_rect = t_stack.GetRect();
    EXPECT_EQ(t_rect.x, 0);
    EXPECT_EQ(t_rect.y, 0);
    EXPECT_EQ(t_rect.width, 256u);
    EXPECT_EQ(t_rect.height, 256u);
    // Compares the whole flag word, so a default flag that is added or dropped fails here as well.
    EXPECT_EQ(t_stack.GetFlags(), kZVObjectFlagOpaque | kZVObjectFlagVisible | kZVStackFlagDecorations |
                                      kZVStackFlagResizable);
    EXPECT_EQ(t_stack.GetDecorations(), 0x21f);
    EXPECT_EQ(t_stack.GetMinWidth(), 32u);
    EXPECT_EQ(t_stack.GetMinHeight(), 32u);
    EXPECT_EQ(t_stack.GetMaxWidth(), 65535u);
    EXPECT_EQ(t_stack.GetMaxHeight(), 65535u);
    EXPECT_EQ(t_stack.GetWindowOpacity(), 100u);
    EXPECT_EQ(t_stack.GetView().scale_factor, 1.0f);
    EXPECT_EQ(t_stack.GetMode(), kZVWindowModeClosed);
    EXPECT_EQ(t_stack.GetCards(), nullptr);
}

TEST_F(StackTest, IdsOnlyGrowAndTheStackReportsTheLastOne)
{
    // The stack's own id doubles as the counter: it starts at 1001, and each new object gets the
    // next number, which GetId then reports.
    EXPECT_EQ(m_main->NewObjectId(), 1002u);
    EXPECT_EQ(m_main->NewObjectId(), 1003u);
    EXPECT_EQ(m_main->GetId(), 1003u);
    // A card that takes id 1004 and goes away does not give the number back.
    AddCards(m_main, 1);
    uint32_t t_card_id = m_main->GetCurrentCard()->GetId();
    EXPECT_EQ(t_card_id, 1004u);
    EXPECT_EQ(m_main->NewObjectId(), 1005u);
}

TEST_F(StackTest, LookingUpACardOfAnEmptyStackMakesOneCurrentCard)
{
    // This lookup is not a pure read. On an empty stack it makes a card, links it into the list,
    // makes it current and sets the stack as its owner.
    ZVCard *t_card = m_main->GetCardByChunk(kZVChunkTypeAny, nullptr, kZVChunkTypeCard);
    ASSERT_NE(t_card, nullptr);
    EXPECT_EQ(m_main->GetCurrentCard(), t_card);
    EXPECT_EQ(CountCards(m_main), 1u);
    EXPECT_EQ(t_card->GetOwner(), m_main);
    // Only cards are found this way.
    EXPECT_EQ(m_main->GetCardByChunk(kZVChunkTypeFirst, nullptr, kZVChunkTypeGroup), nullptr);
}

TEST_F(StackTest, CardDesignatorsPickTheDocumentedCards)
{
    AddCards(m_main, 4);
    // The second of four cards is current, so "this", "next" and "previous" have three different
    // answers: indexes 1, 2 and 0.
    m_main->SetCurrentCardField(CardAt(m_main, 1));
    // Expected values are indexes from 0, while a numeric text is a card number from 1: "3" means
    // index 2, and "0" and "9" name no card. The middle of four cards is index 2, the later of the
    // two central ones. The text "window" stands for the current card in either case.
    struct Case
    {
        uint32_t term;
        const char *text;
        int expected; // index, -1 none
    } t_cases[] = {
        {kZVChunkTypeThis, nullptr, 1},     {kZVChunkTermExpression, "window", 1},
        {kZVChunkTermExpression, "WINDOW", 1}, {kZVChunkTypeFirst, nullptr, 0},
        {kZVChunkTypeFourth, nullptr, 3},   {kZVChunkTypeFifth, nullptr, -1},
        {kZVChunkTypeLast, nullptr, 3},     {kZVChunkTypeMiddle, nullptr, 2},
        {kZVChunkTypeNext, nullptr, 2},     {kZVChunkTypePrevious, nullptr, 0},
        {kZVChunkTermExpression, "0", -1},  {kZVChunkTermExpression, "3", 2},
        {kZVChunkTermExpression, "9", -1},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (t_case.text != nullptr)
        {
            ASSERT_TRUE(ZVStringCreateWithCString(t_case.text, t_text.Out()));
        }
        ZVCard *t_found = m_main->GetCardByChunk(t_case.term, t_text.Get(), kZVChunkTypeCard);
        ZVCard *t_expected = t_case.expected < 0 ? nullptr : CardAt(m_main, uint32_t(t_case.expected));
        EXPECT_EQ(t_found, t_expected) << "term " << t_case.term << " " << (t_case.text ? t_case.text : "");
    }
}

TEST_F(StackTest, NextWrapsAroundAndStopsAtTheCurrentCard)
{
    AddCards(m_main, 2);
    m_main->SetCurrentCardField(CardAt(m_main, 1));
    EXPECT_EQ(m_main->GetCardByChunk(kZVChunkTypeNext, nullptr, kZVChunkTypeCard), CardAt(m_main, 0));
    // With the filter on, the walk from index 1 skips unmarked index 0 and arrives back where it
    // began. The current card is marked but is not its own next card, so the result is null.
    m_main->SetMarkedOnly();
    // Only the current card would qualify: the walk comes back to it and finds nothing.
    CardAt(m_main, 1)->SetMarked(true);
    EXPECT_EQ(m_main->GetCardByChunk(kZVChunkTypeNext, nullptr, kZVChunkTypeCard), nullptr);
}

TEST_F(StackTest, MarkedOnlyCountsMarkedCardsButIdStillFindsTheCurrentCard)
{
    AddCards(m_main, 5);
    CardAt(m_main, 1)->SetMarked(true);
    CardAt(m_main, 3)->SetMarked(true);
    CardAt(m_main, 4)->SetMarked(true);
    // Indexes 1, 3 and 4 are marked, and the current card, index 0, is not. Numbers now count
    // marked cards only: number 2 is index 3, and index 4 has number 3.
    m_main->SetMarkedOnly();
    EXPECT_EQ(m_main->CountChildren(kZVChunkTypeCard, nullptr), 3u);
    EXPECT_EQ(m_main->GetCardByChunk(kZVChunkTypeSecond, nullptr, kZVChunkTypeCard), CardAt(m_main, 3));
    EXPECT_EQ(m_main->GetCardByChunk(kZVChunkTermExpression, ZVSTR("2"), kZVChunkTypeCard), CardAt(m_main, 3));
    EXPECT_EQ(m_main->GetCardByChunk(kZVChunkTypeNext, nullptr, kZVChunkTypeCard), CardAt(m_main, 1));
    EXPECT_EQ(m_main->GetCardNumber(CardAt(m_main, 4)), 3u);

    // The current card (unmarked) by id: found; another unmarked card by id: not.
    ZVAutoRelease<ZVStringRef> t_current_id, t_other_id;
    ASSERT_TRUE(ZVStringFormat(t_current_id.Out(), "%u", CardAt(m_main, 0)->GetId()));
    ASSERT_TRUE(ZVStringFormat(t_other_id.Out(), "%u", CardAt(m_main, 2)->GetId()));
    EXPECT_EQ(m_main->GetCardByChunk(kZVChunkTermId, t_current_id.Get(), kZVChunkTypeCard), CardAt(m_main, 0));
    EXPECT_EQ(m_main->GetCardByChunk(kZVChunkTermId, t_other_id.Get(), kZVChunkTypeCard), nullptr);
    // Text that is not a number is no error as an id; it just finds nothing.
    EXPECT_EQ(m_main->GetCardByChunk(kZVChunkTermId, ZVSTR("x"), kZVChunkTypeCard), nullptr);

    m_main->ClearMarkedOnly();
    EXPECT_EQ(m_main->CountChildren(kZVChunkTypeCard, nullptr), 5u);
}

TEST_F(StackTest, CardsAreFoundByNameCaselessly)
{
    AddCards(m_main, 3);
    CardAt(m_main, 2)->SetNameFromCString("Index");
    // An expression that is a number is taken as a card number, as the designator test shows, so
    // lookups by name need text that is not numeric.
    EXPECT_EQ(m_main->GetCardByChunk(kZVChunkTermExpression, ZVSTR("index"), kZVChunkTypeCard), CardAt(m_main, 2));
    EXPECT_EQ(m_main->GetCardByChunk(kZVChunkTermExpression, ZVSTR("nothing"), kZVChunkTypeCard), nullptr);
}

TEST_F(StackTest, SetCardNumberMovesTheCard)
{
    AddCards(m_main, 4);
    ZVCard *t_last = CardAt(m_main, 3);
    // With cards A B C D, moving D to 2 gives A D B C, moving it to 1 gives D A B C, and 99 is cut
    // down to the last place, giving A B C D again.
    m_main->SetCardNumber(t_last, 2);
    EXPECT_EQ(CardAt(m_main, 1), t_last);
    m_main->SetCardNumber(t_last, 1);
    // Moving a card to number 1 changes the head of the list, so a pointer got from GetCards
    // earlier no longer marks the start.
    EXPECT_EQ(m_main->GetCards(), t_last);
    m_main->SetCardNumber(t_last, 99);
    EXPECT_EQ(CardAt(m_main, 3), t_last);
    EXPECT_EQ(CountCards(m_main), 4u);
}

TEST_F(StackTest, SubstacksCountAsChildrenAndMatchByName)
{
    ZVStack *t_sub = MakeSubstack(m_main, "Sub");
    EXPECT_FALSE(t_sub->IsMainStack());
    EXPECT_EQ(t_sub->GetMainStack(), m_main);
    EXPECT_EQ(m_main->CountChildren(kZVChunkTypeStack, nullptr), 1u);
    EXPECT_EQ(m_main->CountChildren(kZVChunkTypeStack, t_sub), 1u);
    EXPECT_TRUE(t_sub->MatchesName(kZVChunkTypeStack, ZVNAME("sub")));
    // The type has to match as well as the name: a stack does not answer to its name when a card
    // is asked for.
    EXPECT_FALSE(t_sub->MatchesName(kZVChunkTypeCard, ZVNAME("sub")));
    t_sub->SetFileName(ZVSTR("/tmp/sub.zv"));
    // A stack also answers to its file name, not just to its own name.
    EXPECT_TRUE(t_sub->MatchesName(kZVChunkTypeStack, ZVNAME("/tmp/sub.zv")));
    EXPECT_TRUE(m_main->MatchesId(kZVChunkTypeStack, m_main->GetId(), false));
}

TEST_F(StackTest, CopiesOfUnnamedStacksInOneSecondGetDistinctNames)
{
    // The source gets no name, so each clone has to make one up, beginning with "Stack ".
    ZVStack *t_source = ZVStackCreate();
    ZVStack *t_first = ZVStackClone(*t_source);
    ZVStack *t_second = ZVStackClone(*t_source);
    ZVStack *t_third = ZVStackClone(*t_source);
    std::string t_a = ZVStringGetCString(ZVNameGetString(t_first->GetName()));
    std::string t_b = ZVStringGetCString(ZVNameGetString(t_second->GetName()));
    std::string t_c = ZVStringGetCString(ZVNameGetString(t_third->GetName()));
    EXPECT_EQ(t_a.rfind("Stack ", 0), 0u);
    // The three are made within a second or two: whichever share a second differ by ".2", ".3".
    EXPECT_NE(t_a, t_b);
    EXPECT_NE(t_b, t_c);
    // A suffix on both later names means that all three clones fell in the same second. If the
    // clock ticked in between, at least one of them has no suffix and the exact names cannot be
    // foretold.
    if (t_b.find('.') != std::string::npos && t_c.find('.') != std::string::npos)
    {
        EXPECT_EQ(t_b, t_a + ".2");
        EXPECT_EQ(t_c, t_a + ".3");
    }
    delete t_first;
    delete t_second;
    delete t_third;
    delete t_source;
}

TEST_F(StackTest, CopyKeepsSettingsAndCardIdsButNotTheFileName)
{
    AddCards(m_main, 2);
    m_main->SetFileName(ZVSTR("/tmp/main.zv"));
    // The order is minimum width, minimum height, maximum width, maximum height, so 40 and 700
    // checked below are the first and the last.
    m_main->SetSizeLimits(40, 50, 600, 700);
    m_main->SetLabel(ZVSTR("Hello"));
    ZVStack *t_copy = ZVStackClone(*m_main);
    // The id is also the counter for new objects. The two cards hold 1002 and 1003, so the copy
    // has to start from 1003 too, or it would hand out ids that its copied cards already use.
    EXPECT_EQ(t_copy->GetId(), m_main->GetId());
    EXPECT_EQ(t_copy->GetMinWidth(), 40u);
    EXPECT_EQ(t_copy->GetMaxHeight(), 700u);
    EXPECT_STREQ(ZVStringGetCString(t_copy->GetLabel()), "Hello");
    // A stack without a file gives null here, not an empty string.
    EXPECT_EQ(t_copy->GetFileName(), nullptr);
    ASSERT_EQ(CountCards(t_copy), 2u);
    EXPECT_EQ(CardAt(t_copy, 1)->GetId(), CardAt(m_main, 1)->GetId());
    // The copy has to point to its own first card; a pointer carried over from the source would
    // lead into another stack's list.
    EXPECT_EQ(t_copy->GetCurrentCard(), t_copy->GetCards());
    EXPECT_EQ(CardAt(t_copy, 0)->GetOwner(), t_copy);
    // Cloning keeps a given name even though the source still has it; making the name unique is
    // left to Paste.
    EXPECT_TRUE(ZVNameIsEqualToCaseless(t_copy->GetName(), ZVNAME("Main")));
    delete t_copy;
}

TEST_F(StackTest, StackFilesRoundTripAndResolveAgainstTheStackFolder)
{
    // "broken" has no comma and "Empty," has no path. Both lines are dropped without failing the
    // call, so two of the four entries remain.
    EXPECT_TRUE(m_main->SetStackFilesString(ZVSTR("Lib,lib.zv\nbroken\nEmpty,\nAbs,/opt/abs.zv")));
    EXPECT_EQ(m_main->GetStackFileCount(), 2u);
    EXPECT_TRUE(m_main->GetFlag(kZVStackFlagHasStackFiles));
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(m_main->GetStackFilesString(t_text.Out()));
    EXPECT_STREQ(ZVStringGetCString(t_text.Get()), "Lib,lib.zv\nAbs,/opt/abs.zv");

    m_main->SetFileName(ZVSTR("/home/me/main.zv"));
    ZVAutoRelease<ZVStringRef> t_path;
    // The name is matched without regard to case. A relative path is joined to the folder of the
    // stack's file: "/home/me/main.zv" and "lib.zv" give "/home/me/lib.zv". An absolute path comes
    // back unchanged.
    ASSERT_TRUE(m_main->FindStackFile(ZVSTR("LIB"), t_path.Out()));
    EXPECT_STREQ(ZVStringGetCString(t_path.Get()), "/home/me/lib.zv");
    ASSERT_TRUE(m_main->FindStackFile(ZVSTR("abs"), t_path.Out()));
    EXPECT_STREQ(ZVStringGetCString(t_path.Get()), "/opt/abs.zv");
    // An unknown name still returns true, with empty text, so a caller has to look at the text to
    // know whether anything was found.
    ASSERT_TRUE(m_main->FindStackFile(ZVSTR("none"), t_path.Out()));
    EXPECT_STREQ(ZVStringGetCString(t_path.Get()), "");

    ASSERT_TRUE(m_main->ResolveFilePath(ZVSTR("./pic.png"), t_path.Out()));
    EXPECT_STREQ(ZVStringGetCString(t_path.Get()), "/home/me/pic.png");

    // An empty text clears the list and also the flag that says the stack has one; the two have to
    // change together.
    EXPECT_TRUE(m_main->SetStackFilesString(kZVEmptyString));
    EXPECT_EQ(m_main->GetStackFileCount(), 0u);
    EXPECT_FALSE(m_main->GetFlag(kZVStackFlagHasStackFiles));
}

TEST_F(StackTest, ResolveFilePathFailsWithoutAFolder)
{
    ZVAutoRelease<ZVStringRef> t_path;
    // m_main has no file name in this test, so there is no folder to join a relative path to.
    EXPECT_FALSE(m_main->ResolveFilePath(ZVSTR("pic.png"), t_path.Out()));
    // An empty path needs no folder, so it succeeds and stays empty.
    ASSERT_TRUE(m_main->ResolveFilePath(kZVEmptyString, t_path.Out()));
    EXPECT_STREQ(ZVStringGetCString(t_path.Get()), "");
}

TEST_F(StackTest, MessagesPassedByASubstackReachItsMainStack)
{
    ZVStack *t_sub = MakeSubstack(m_main, "Sub");
    LogMessages(m_main, {"hello"});
    LogMessages(t_sub, {"hello"});
    ZVVariableLookupGlobalAndSet(ZVSTR("gLog"), kZVEmptyString);
    // Both handlers log and then pass, so two entries mean that the message ran in the substack
    // and then went on to its main stack.
    t_sub->Message(ZVNAME("hello"));
    EXPECT_EQ(Global("gLog"), "hello,hello,");
}

TEST_F(StackTest, AMainStackPassesStraightToTheDispatcherSkippingTheHomeStack)
{
    // m_main is the home stack (the first main stack); a second main stack is owned by it.
    ZVStack *t_other = MakeMainStack("Other");
    t_other->SetOwner(m_main);
    LogMessages(m_main, {"hello"});
    LogMessages(t_other, {"hello"});
    ZVVariableLookupGlobalAndSet(ZVSTR("gLog"), kZVEmptyString);
    // "Other" passes the message on and its owner m_main has a handler for it, yet a single entry
    // appears: the step up from a main stack does not follow the owner, unlike the step up from a
    // substack.
    t_other->Message(ZVNAME("hello"));
    EXPECT_EQ(Global("gLog"), "hello,");
}

TEST_F(StackTest, AttachmentsAreToldOnceAndInOrder)
{
    struct Log
    {
        std::vector<int> events;
    } t_log;
    // The lambda captures nothing and reaches its log through the context pointer. Context and
    // callback together tell RemoveAttachment which entry to take out.
    auto t_callback = [](void *p_context, ZVStack *, ZVStackAttachmentEvent p_event) {
        static_cast<Log *>(p_context)->events.push_back(int(p_event));
    };
    EXPECT_TRUE(m_main->AddAttachment(&t_log, t_callback));
    // Adding the same pair again returns true but keeps a single entry, so the notification below
    // arrives once.
    EXPECT_TRUE(m_main->AddAttachment(&t_log, t_callback));
    m_main->NotifyAttachments(kZVStackAttachmentEventDeleted);
    EXPECT_EQ(t_log.events, std::vector<int>{0});
    m_main->RemoveAttachment(&t_log, t_callback);
    m_main->NotifyAttachments(kZVStackAttachmentEventDeleted);
    EXPECT_EQ(t_log.events.size(), 1u);
}

TEST_F(StackTest, StackWithCantDeleteOrARunningHandlerIsNotDeletable)
{
    ZVStack *t_other = MakeMainStack("Other");
    t_other->SetFlag(kZVStackFlagCantDelete, true);
    // Emptied so that FirstError below can only report the refusal by IsDeletable.
    g_exec_errors.Clear();
    EXPECT_FALSE(t_other->IsDeletable());
    EXPECT_EQ(FirstError(), kZVExecErrorObjectNotDeletable);
    t_other->SetFlag(kZVStackFlagCantDelete, false);
    // A raised busy count stands for a running handler. Each raise needs its matching lower, or
    // the stack stays undeletable.
    t_other->RaiseBusyCount();
    EXPECT_FALSE(t_other->IsDeletable());
    t_other->LowerBusyCount();
    EXPECT_TRUE(t_other->IsDeletable());
    // The home stack never is.
    EXPECT_FALSE(m_main->IsDeletable());
}

TEST_F(StackTest, PastingAStackWhoseNameIsTakenNumbersTheCopy)
{
    // Takes the first name that Paste would try. "Main" is in use by m_main and "Copy of Main" by
    // this stack, so the pasted one becomes "Copy (2) of Main".
    MakeMainStack("Copy of Main");
    ZVStack *t_pasted = ZVStackCreate();
    t_pasted->SetNameFromCString("Main");
    t_pasted->Paste();
    EXPECT_TRUE(ZVNameIsEqualToCaseless(t_pasted->GetName(), ZVNAME("Copy (2) of Main")));
    // Paste does more than rename: it enters the stack among the dispatcher's main stacks, sets
    // the home stack as owner and opens it. The dispatcher has it from then on, so the test closes
    // it but does not delete it.
    EXPECT_TRUE(g_dispatcher->IsMainStack(t_pasted));
    EXPECT_EQ(t_pasted->GetOwner(), m_main);
    EXPECT_TRUE(t_pasted->IsOpen());
    t_pasted->Close();
}

TEST_F(StackTest, DeletingAStackSendsDeleteStackAndTakesItOutOfTheDispatcher)
{
    ZVStack *t_other = MakeMainStack("Other");
    t_other->SetOwner(m_main);
    AddCards(t_other, 1);
    // Opened first, because closeStack is only due for an open stack. LogMessages comes afterwards
    // and empties gLog, so the log holds just what Delete sends.
    t_other->Open();
    LogMessages(t_other, {"closeStack", "deleteStack"});
    // Taken while the stack is alive. Delete destroys it, so afterwards the handle tells that it
    // is gone, and t_other serves only as a value to look up in the lists.
    ZVObjectHandle t_handle = t_other->GetHandle();
    EXPECT_TRUE(t_other->Delete());
    EXPECT_EQ(Global("gLog"), "closeStack,deleteStack,");
    EXPECT_FALSE(t_handle.IsValid());
    EXPECT_FALSE(g_dispatcher->IsMainStack(t_other));
    EXPECT_FALSE(g_stack_list.Contains(t_other));
}

TEST_F(StackTest, VisitWithoutTheDeepOptionSeesCardsAloneThenControls)
{
    AddCards(m_main, 2);
    struct Counter : ZVObjectVisitor
    {
        int cards = 0, stacks = 0;
        bool OnCard(ZVObject *) override
        {
            cards += 1;
            return true;
        }
        bool OnStack(ZVObject *) override
        {
            stacks += 1;
            return true;
        }
    } t_counter;
    // Added before the first visit, so a count of one stack there means that the substack was
    // passed over, not that there was none.
    MakeSubstack(m_main, "Sub");
    m_main->Visit(kZVVisitStyleDepthFirst, 0, &t_counter);
    EXPECT_EQ(t_counter.cards, 2);
    EXPECT_EQ(t_counter.stacks, 1);
    // Starts again from zero; otherwise the second visit's two stacks would be added to the first
    // one's and give 3.
    t_counter = Counter();
    m_main->Visit(kZVVisitStyleDepthFirst, 4, &t_counter);
    EXPECT_EQ(t_counter.stacks, 2);
}

} // namespace

// The main-loop step, the wait's notifications and cross-thread pending messages, and the event queue.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>
#include <csignal>
#include <chrono>
#include <thread>

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/stack_list.h"
#include "engine/script/error_list.h"
#include "engine/script/message_path.h"
#include "engine/script/recursion.h"
#include "engine/script/variable.h"
#include "engine/stacks/card.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/main_loop.h"
#include "engine/program/main_loop_step.h"
#include "platform/notify.h"
#include "engine/runtime/screen.h"
#include "tests/engine/objects/test_object.h"

// The messages the card's script handles, each of which it records in gLog; "shutDownRequest" is refused
// while gRefuse is true and passed on otherwise.
static std::string CardScript()
{
    std::vector<std::string> t_names = {"shutDown", "signal", "later", "fromWorker"};
    // The names "m0_0" to "m3_99" match the 4 threads and 100 messages of the test that posts from
    // several threads. A message without a handler here would leave no trace in gLog.
    for (int t = 0; t < 4; t++)
        for (int i = 0; i < 100; i++)
            t_names.push_back("m" + std::to_string(t) + "_" + std::to_string(i));
    std::string t_script;
    // The comma after each name is the separator at which Received splits the log.
    for (const std::string &t_name : t_names)
        t_script += "on " + t_name + "\n  global gLog\n  put \"" + t_name + ",\" after gLog\nend " + t_name + "\n";
    t_script += "on shutDownRequest\n  global gLog, gRefuse\n  put \"shutDownRequest,\" after gLog\n"
                "  if gRefuse is not true then pass shutDownRequest\nend shutDownRequest\n";
    return t_script;
}

// A real stack, made by the stack factory, whose first card records through its script what reaches it.
class MainLoopTest : public PoolFixture
{
  protected:
    // The order counts: the name constants, the screen and the event queue are in place before the
    // stack is made, and the card needs its script before a test sends it anything.
    void SetUp() override
    {
        PoolFixture::SetUp();
        ZVEngineSetGlobalDefaults();
        ZVEngineSetQuit(false);
        ZVRecursionRecordStackBase();
        ASSERT_TRUE(ZVNameConstantTableCreate());
        m_screen = new ZVScreen();
        g_engine.screen = m_screen;
        ZVEventQueueInitialize();
        m_stack = MakeRealStack("stack");
        ASSERT_NE(m_stack, nullptr);
        ASSERT_TRUE(m_stack->EnsureCard());
        m_card = m_stack->GetCurrentCard();
        ASSERT_TRUE(SetRealScript(m_card, CardScript()));
        ZVVariableLookupGlobalAndSet(ZVSTR("gLog"), kZVEmptyString);
        // Quit requests are refused unless a test sets this to false.
        ZVVariableLookupGlobalAndSet(ZVSTR("gRefuse"), kZVTrueString);
    }
    // Takes things down in roughly the reverse order: queued events and pending messages that name
    // the stack or its card go first, then the stack, then the screen, and the script globals and
    // name constants last.
    void TearDown() override
    {
        ZVEventQueueFlush();
        ZVEngineSetDefaultStack(nullptr);
        // Messages still pending refer to the card, so they are cancelled before the stack that
        // holds it is deleted.
        m_screen->CancelMessages(m_card, nullptr);
        delete m_stack;
        // The global pointer is cleared first, so nothing can reach the screen through it during
        // the deletion.
        g_engine.screen = nullptr;
        delete m_screen;
        ZVEngineSetQuit(false);
        ZVEngineSetExitToTop(false);
        ZVMessagePathResetState();
        g_exec_errors.Clear();
        ZVExecFinalizeGlobals();
        ZVVariableFinalizeGlobals();
        ZVNameConstantTableRelease();
        PoolFixture::TearDown();
    }

    // What the card's handlers recorded since the last call.
    std::vector<std::string> Received()
    {
        std::vector<std::string> t_names;
        ZVVariable *t_log = ZVVariableFindGlobalByCString("gLog");
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVAutoRelease<ZVStringRef> t_text;
        // A missing global gets a text of its own, so that it cannot pass for a log with nothing
        // in it.
        if (t_log == nullptr || !t_context.ConvertToString(t_log->GetValueRef(), t_text.Out()))
            return {"<no log>"};
        std::string t_all = ZVStringGetCString(t_text.Get());
        // Each name ends at its comma: "later,signal," gives "later" and "signal", and an empty
        // log gives an empty list.
        for (size_t t_start = 0, t_end; (t_end = t_all.find(',', t_start)) != std::string::npos; t_start = t_end + 1)
            t_names.push_back(t_all.substr(t_start, t_end - t_start));
        // Emptying the log is what makes the next call report only newer messages.
        ZVVariableLookupGlobalAndSet(ZVSTR("gLog"), kZVEmptyString);
        return t_names;
    }

    // The steady clock is used because it does not jump when the system time is changed.
    static double Seconds(std::chrono::steady_clock::time_point p_start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - p_start).count();
    }

    ZVScreen *m_screen = nullptr;
    ZVStack *m_stack = nullptr;
    // Belongs to m_stack and goes with it; it is not deleted separately.
    ZVCard *m_card = nullptr;
};

TEST_F(MainLoopTest, TheFirstStepWithNothingOpenSendsShutDownAndQuits)
{
    ZVEngineSetDefaultStack(m_stack);
    // The stack exists and is the default stack, but it is not in the list of open stacks, so it
    // does not keep the engine running.
    ASSERT_TRUE(g_stack_list.IsEmpty());
    auto t_start = std::chrono::steady_clock::now();
    // False tells the caller to leave the loop. The time limit below shows that the step did not
    // sleep first.
    EXPECT_FALSE(ZVEngineMainLoopStep());
    EXPECT_LT(Seconds(t_start), 1.0);
    EXPECT_TRUE(ZVEngineGetQuit());
    EXPECT_EQ(Received(), (std::vector<std::string>{"shutDown"}));
}

TEST_F(MainLoopTest, UserSignalsReachTheCurrentCardAsSignalMessagesOfTheirKind)
{
    ZVEngineSetDefaultStack(m_stack);
    // This has to come before the raises, since a user signal without a handler ends the process.
    ZVScreen::InstallSignalHandlers();
    ASSERT_EQ(raise(SIGUSR2), 0);
    ASSERT_EQ(raise(SIGUSR1), 0);
    ASSERT_EQ(raise(SIGUSR1), 0);
    // The wait delivers them even with nothing else to do, each once.
    m_screen->Wait(0, true, false);
    // Two SIGUSR1 and one SIGUSR2 make three messages: repeats of a signal are counted, not
    // merged.
    EXPECT_EQ(Received(), (std::vector<std::string>{"signal", "signal", "signal"}));
    m_screen->HandlePendingSignals();
    EXPECT_TRUE(Received().empty());
}

TEST_F(MainLoopTest, APendingMessageKeepsTheEngineRunningUntilItIsDelivered)
{
    uint32_t t_id;
    ASSERT_TRUE(m_screen->AddPendingMessage(m_card, ZVNAME("later"), ZVSystemGetTime() + 0.05, nullptr, t_id));
    // The step sleeps until the message is due, about 50 ms, delivers it and asks to go on. With
    // nothing left pending, the next step quits.
    EXPECT_TRUE(ZVEngineMainLoopStep());
    EXPECT_FALSE(ZVEngineGetQuit());
    EXPECT_EQ(Received(), (std::vector<std::string>{"later"}));
    EXPECT_FALSE(ZVEngineMainLoopStep());
    EXPECT_TRUE(ZVEngineGetQuit());
}

TEST_F(MainLoopTest, RemovedFrontAndBackScriptsAreUnlinkedAtTheReturnToTheEventLoop)
{
    ASSERT_TRUE(ZVU_script_ring_insert(kZVScriptRingFront, m_card));
    ASSERT_TRUE(ZVU_script_ring_insert(kZVScriptRingBack, m_stack));
    ZVU_script_rings_remove_object(m_card);
    ZVU_script_rings_remove_object(m_stack);
    // Removal only flags the nodes.
    ASSERT_NE(ZVU_script_ring_head(kZVScriptRingFront), nullptr);
    ASSERT_NE(ZVU_script_ring_head(kZVScriptRingBack), nullptr);

    uint32_t t_id;
    // A message already due gives the step something to deliver; with nothing open and nothing
    // pending it would quit instead.
    ASSERT_TRUE(m_screen->AddPendingMessage(m_card, ZVNAME("later"), ZVSystemGetTime(), nullptr, t_id));
    EXPECT_TRUE(ZVEngineMainLoopStep());
    EXPECT_EQ(Received(), (std::vector<std::string>{"later"}));
    // Now that the step is back in the event loop, the flagged nodes are gone from both rings.
    EXPECT_EQ(ZVU_script_ring_head(kZVScriptRingFront), nullptr);
    EXPECT_EQ(ZVU_script_ring_head(kZVScriptRingBack), nullptr);
}

TEST_F(MainLoopTest, AWorkersNotificationWakesASleepingWaitAndRunsOnTheMainThread)
{
    // The callback writes here from inside the wait, so the context has to live until then. It
    // does, because it is a local of the test, which waits below.
    struct Context
    {
        std::thread::id ran_on;
        std::atomic<bool> ran{false};
    } t_context;
    std::thread t_worker([&t_context] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The last two arguments say whether the post blocks until the callback has run and
        // whether it waits for a dispatching wait. Here it does neither.
        ZVNotifyPush(
            [](void *p_context) {
                Context *t_ctx = static_cast<Context *>(p_context);
                t_ctx->ran_on = std::this_thread::get_id();
                t_ctx->ran = true;
            },
            &t_context, false, false);
    });
    auto t_start = std::chrono::steady_clock::now();
    // The wait may last 10 seconds, so coming back well before that shows that the notification
    // woke it.
    EXPECT_FALSE(m_screen->Wait(10, false, true));
    double t_elapsed = Seconds(t_start);
    t_worker.join();
    EXPECT_TRUE(t_context.ran);
    EXPECT_EQ(t_context.ran_on, std::this_thread::get_id());
    // Slightly less than the worker's 50 ms, to leave room for timer inaccuracy; returning sooner
    // would mean that the wait never slept.
    EXPECT_GE(t_elapsed, 0.04);
    EXPECT_LT(t_elapsed, 5.0);
}

TEST_F(MainLoopTest, SafeNotificationsWaitForADispatchingWaitAndBlockingPostsReturnAfterTheRun)
{
    std::atomic<int> t_runs{0};
    auto t_count = [](void *p_context) { static_cast<std::atomic<int> *>(p_context)->fetch_add(1); };
    // A blocking safe post from the main thread could never be served: refused, nothing runs.
    EXPECT_FALSE(ZVNotifyPush(t_count, &t_runs, true, true));
    EXPECT_EQ(t_runs.load(), 0);

    ASSERT_TRUE(ZVNotifyPush(t_count, &t_runs, false, true));
    // This wait does not dispatch, so the safe notification stays queued; the dispatching wait
    // after it runs the callback.
    EXPECT_FALSE(m_screen->Wait(0, false, false));
    EXPECT_EQ(t_runs.load(), 0);
    EXPECT_FALSE(m_screen->Wait(0, true, false));
    EXPECT_EQ(t_runs.load(), 1);

    std::atomic<bool> t_returned{false};
    std::thread t_worker([&] {
        // Not a safe post, so the non-dispatching waits of the main thread can serve it.
        EXPECT_TRUE(ZVNotifyPush(t_count, &t_runs, true, false));
        // The callback has run by the time the post returns.
        EXPECT_EQ(t_runs.load(), 2);
        t_returned = true;
    });
    // The main thread has to keep waiting until the post has returned. Joining straight away would
    // deadlock, as the worker is blocked until the callback runs here.
    while (!t_returned)
        m_screen->Wait(0.5, false, true);
    t_worker.join();
}

TEST_F(MainLoopTest, AtShutDownACancellableCallbackHearsItAndABlockedPosterIsReleased)
{
    std::atomic<int> t_cancelled{0};
    // A cancellable callback takes a second argument that is true at shut-down. Only that case is
    // counted, so an ordinary run would leave the count at 0.
    auto t_cancel = [](void *p_context, bool p_cancelled) {
        if (p_cancelled)
            static_cast<std::atomic<int> *>(p_context)->fetch_add(1);
    };
    std::atomic<bool> t_posted{false};
    std::thread t_worker([&] {
        // The plus turns the lambda into a plain function pointer, which is cast to the general
        // type that the call takes. The last argument marks the callback as cancellable and so as
        // one with the extra bool.
        EXPECT_TRUE(ZVNotifyPush(reinterpret_cast<void (*)()>(+t_cancel), &t_cancelled, true, false, true));
        t_posted = true;
    });
    // The shut-down must not begin before the post is queued, since a post made afterwards is
    // refused and the worker's expectation would fail.
    while (!ZVNotifyHasPending())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ZVNotifyFinalize();
    t_worker.join();
    EXPECT_TRUE(t_posted);
    EXPECT_EQ(t_cancelled.load(), 1);
    // Between the shut-down and the next initialization every post is refused, even one that would
    // not block.
    EXPECT_FALSE(ZVNotifyPush([](void *) {}, nullptr, false, false));
    ASSERT_TRUE(ZVNotifyInitialize());

    // A cancelled callback that asks about notifications or posts again is answered (the post refused)
    // instead of waiting for the shut-down that called it.
    struct Reentry
    {
        int calls = 0;
        // Both flags start as true, the opposite of what is expected, so a false can only come
        // from the callback.
        bool pending = true;
        bool posted = true;
    } t_reentry;
    auto t_reenter = [](void *p_context, bool) {
        Reentry *t_state = static_cast<Reentry *>(p_context);
        t_state->calls += 1;
        t_state->pending = ZVNotifyHasPending();
        t_state->posted = ZVNotifyPush([](void *) {}, nullptr, false, false);
    };
    // Posted without blocking, because this same thread goes on to run the shut-down that cancels
    // it.
    ASSERT_TRUE(ZVNotifyPush(reinterpret_cast<void (*)()>(+t_reenter), &t_reentry, false, true, true));
    ZVNotifyFinalize();
    EXPECT_EQ(t_reentry.calls, 1);
    EXPECT_FALSE(t_reentry.pending);
    EXPECT_FALSE(t_reentry.posted);
    ASSERT_TRUE(ZVNotifyInitialize());
}

TEST_F(MainLoopTest, MessagesAddedFromOtherThreadsAreAllKeptInOrderAndWakeTheWait)
{
    constexpr int kThreads = 4, kEach = 100;
    std::vector<std::thread> t_threads;
    std::atomic<int> t_added{0};
    // Each thread's messages share one due time: they must run in the order that thread sent them.
    double t_due = ZVSystemGetTime();
    // Names are made on the main thread: only the queue is shared with the workers.
    std::vector<ZVNameRef> t_names;
    for (int t = 0; t < kThreads; t++)
        for (int i = 0; i < kEach; i++)
            t_names.push_back(ZVNAME(("m" + std::to_string(t) + "_" + std::to_string(i)).c_str()));
    ZVNameRef t_worker_name = ZVNAME("fromWorker");
    for (int t = 0; t < kThreads; t++)
        t_threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; i++)
            {
                uint32_t t_id;
                // Thread t uses the due time t_due + t, so all messages of thread 0 come before
                // those of thread 1, however the threads interleave. Within one thread the times
                // are equal and only the order of posting decides.
                if (m_screen->AddPendingMessage(m_card, t_names[size_t(t * kEach + i)], t_due + t, nullptr, t_id))
                    t_added++;
            }
        });
    // Meanwhile the main thread changes the queue too.
    for (int i = 0; i < 50; i++)
        m_screen->CancelMessages(m_stack, nullptr);
    for (std::thread &t_thread : t_threads)
        t_thread.join();
    ASSERT_EQ(t_added.load(), kThreads * kEach);
    ASSERT_EQ(m_screen->CountPendingMessages(), uint32_t(kThreads * kEach));
    double t_next = 1e18;
    // The time passed in is later than the last due time, t_due + 3, so every message counts as
    // due and the loop runs without sleeping until none is left.
    while (m_screen->HandlePendingMessages(t_due + kThreads, t_next, true))
        ;
    std::vector<std::string> t_received = Received();
    ASSERT_EQ(t_received.size(), size_t(kThreads * kEach));
    for (int t = 0; t < kThreads; t++)
        for (int i = 0; i < kEach; i++)
            EXPECT_EQ(t_received[size_t(t * kEach + i)], "m" + std::to_string(t) + "_" + std::to_string(i));

    // A message added by a worker wakes a wait that would otherwise sleep its whole duration.
    std::thread t_worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        uint32_t t_id;
        m_screen->AddPendingMessage(m_card, t_worker_name, ZVSystemGetTime(), nullptr, t_id);
    });
    // The worker adds its message about 30 ms later, so a return within 5 seconds of a 10-second
    // wait means that the message woke it.
    auto t_start = std::chrono::steady_clock::now();
    m_screen->Wait(10, true, true);
    t_worker.join();
    EXPECT_LT(Seconds(t_start), 5.0);
    EXPECT_EQ(Received(), (std::vector<std::string>{"fromWorker"}));
}

// ---- The event queue.

TEST_F(MainLoopTest, ReshapesAndMousePositionsOfAStackCoalesce)
{
    ASSERT_TRUE(ZVEventQueuePostWindowReshape(m_stack, 1.0f));
    ASSERT_TRUE(ZVEventQueuePostWindowReshape(m_stack, 2.0f));
    const ZVEngineEvent *t_head = ZVEventQueueGetHead();
    ASSERT_NE(t_head, nullptr);
    // One event is left, and it carries the scale of the second post.
    EXPECT_EQ(t_head->next, nullptr);
    EXPECT_EQ(t_head->scale, 2.0f);
    ZVEventQueueFlush();

    ZVEventQueuePostMousePosition(m_stack, 1, 0, 1, 1);
    ZVEventQueuePostMousePosition(m_stack, 2, 0, 2, 2);
    ZVEventQueuePostMousePress(m_stack, 3, 0, kZVMouseStatePress, 0);
    ZVEventQueuePostMousePosition(m_stack, 4, 0, 4, 4);
    std::vector<std::pair<uint32_t, uint32_t>> t_seen;
    for (const ZVEngineEvent *t_event = ZVEventQueueGetHead(); t_event != nullptr; t_event = t_event->next)
        t_seen.emplace_back(t_event->kind, t_event->time);
    // The positions at times 1 and 2 become one event with the later time. The press at 3 stands
    // between, so the position at 4 stays separate; merging across the press would change where
    // the press happened.
    EXPECT_EQ(t_seen, (std::vector<std::pair<uint32_t, uint32_t>>{{10, 2}, {8, 3}, {10, 4}}));
}

TEST_F(MainLoopTest, KeyPressesDispatchTheirCharacterAsText)
{
    struct KeyTarget : TestObject
    {
        KeyTarget() : TestObject(kZVChunkTypeStack, "stack") {}
        bool KeyDown(ZVStringRef p_text, uint32_t p_key) override
        {
            // Stores the text as its UTF-16 units, of which one key press gives none, one or two.
            texts.push_back(ZVStringGetLength(p_text) == 0
                                ? std::vector<uint32_t>{}
                                : ZVStringGetLength(p_text) == 1
                                      ? std::vector<uint32_t>{ZVStringGetCharAtIndex(p_text, 0)}
                                      : std::vector<uint32_t>{ZVStringGetCharAtIndex(p_text, 0),
                                                              ZVStringGetCharAtIndex(p_text, 1)});
            keys.push_back(p_key);
            return true;
        }
        std::vector<std::vector<uint32_t>> texts;
        std::vector<uint32_t> keys;
    } t_target;
    // 128512 is 0x1F600, above 0xFFFF, so it takes two units. Less 0x10000 it is 0xF600, whose
    // upper ten bits (0x3D) give 0xD83D and whose lower ten (0x200) give 0xDE00.
    ASSERT_TRUE(ZVEventQueuePostKeyPress(&t_target, 0, 128512, 7, kZVKeyStateDown));
    // A press without a character still reaches KeyDown, with an empty text and its key code.
    ASSERT_TRUE(ZVEventQueuePostKeyPress(&t_target, 0, 0, 8, kZVKeyStateDownUp));
    while (ZVEventQueueDispatchOne())
        ;
    EXPECT_EQ(t_target.texts, (std::vector<std::vector<uint32_t>>{{0xD83D, 0xDE00}, {}}));
    EXPECT_EQ(t_target.keys, (std::vector<uint32_t>{7, 8}));
}

TEST_F(MainLoopTest, FlushingTellsACallbackItNeverCompletedAndQuitRequestsCanBeRefused)
{
    std::vector<int> t_completed;
    ASSERT_TRUE(ZVEventQueuePostCallback(
        [](void *p_context, int p_done) { static_cast<std::vector<int> *>(p_context)->push_back(p_done); },
        &t_completed));
    ZVEventQueueFlush();
    // The callback is called once even though it was never dispatched; the 0 tells it so, and it
    // can still let go of its context.
    EXPECT_EQ(t_completed, (std::vector<int>{0}));

    ZVEngineSetDefaultStack(m_stack);
    ASSERT_TRUE(ZVEventQueuePostQuitRequest());
    // True means that an event was taken from the queue, not that the quit was accepted; the
    // refused request returns true as well.
    EXPECT_TRUE(ZVEventQueueDispatchOne());
    EXPECT_FALSE(ZVEngineGetQuit());
    ZVVariableLookupGlobalAndSet(ZVSTR("gRefuse"), kZVFalseString);
    ASSERT_TRUE(ZVEventQueuePostQuitRequest());
    EXPECT_TRUE(ZVEventQueueDispatchOne());
    EXPECT_TRUE(ZVEngineGetQuit());
    // "shutDown" follows only the second request, the one that the card passed on.
    EXPECT_EQ(Received(), (std::vector<std::string>{"shutDownRequest", "shutDownRequest", "shutDown"}));
}

namespace
{

// The context handed to the actions. It holds the screen so that an action can unregister itself
// from within its own run.
struct ActionCounter
{
    ZVScreen *screen;
    int runs;
};

void CountingAction(void *p_context)
{
    static_cast<ActionCounter *>(p_context)->runs += 1;
}

// Takes itself out while the actions run.
void SelfRemovingAction(void *p_context)
{
    ActionCounter *t_counter = static_cast<ActionCounter *>(p_context);
    t_counter->runs += 1;
    // The function and the context together identify a registration, so both must be the ones it
    // was added with.
    t_counter->screen->RemoveRunloopAction(SelfRemovingAction, p_context);
}

} // namespace

TEST_F(MainLoopTest, RunloopActionsRunOnEveryPassOnceEachAndCountTheirRegistrations)
{
    ActionCounter t_first{m_screen, 0}, t_second{m_screen, 0}, t_self{m_screen, 0};
    // Adding the same function and context again raises the registration's count; it does not make
    // the action run twice in a pass.
    ASSERT_TRUE(ZVEngineAddRunloopAction(CountingAction, &t_first));
    ASSERT_TRUE(ZVEngineAddRunloopAction(CountingAction, &t_first));
    // Registered between the two others, so the run of t_second shows that a removal during the
    // pass does not cut the pass short.
    ASSERT_TRUE(ZVEngineAddRunloopAction(SelfRemovingAction, &t_self));
    ASSERT_TRUE(ZVEngineAddRunloopAction(CountingAction, &t_second));
    // A wait of 0 seconds that neither dispatches nor waits for an event makes one pass.
    m_screen->Wait(0, false, false);
    EXPECT_EQ(t_first.runs, 1);
    EXPECT_EQ(t_second.runs, 1);
    EXPECT_EQ(t_self.runs, 1);

    // Registered twice, it stays until removed twice; the one that removed itself is gone.
    ZVEngineRemoveRunloopAction(CountingAction, &t_first);
    m_screen->Wait(0, false, false);
    EXPECT_EQ(t_first.runs, 2);
    ZVEngineRemoveRunloopAction(CountingAction, &t_first);
    m_screen->Wait(0, false, false);
    EXPECT_EQ(t_first.runs, 2);
    // t_second has been registered throughout, so its count equals the number of passes so far.
    EXPECT_EQ(t_second.runs, 3);
    EXPECT_EQ(t_self.runs, 1);
    // The counters are locals of this test, so every action has to be unregistered before it
    // returns. The extra pass shows that the removed action no longer runs.
    ZVEngineRemoveRunloopAction(CountingAction, &t_second);
    m_screen->Wait(0, false, false);
    EXPECT_EQ(t_second.runs, 3);
}

TEST_F(MainLoopTest, BreakingTheRunloopWaitFromAWorkerWakesIt)
{
    std::thread t_worker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ZVEngineRunloopBreakWait();
    });
    auto t_start = std::chrono::steady_clock::now();
    // No time limit is passed in, so it is the worker's break that is meant to end this wait. The
    // lower bound below shows that it really slept until then.
    EXPECT_FALSE(ZVEngineRunloopWait());
    double t_elapsed = Seconds(t_start);
    t_worker.join();
    EXPECT_GE(t_elapsed, 0.04);
    EXPECT_LT(t_elapsed, 30.0);
}

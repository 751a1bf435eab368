#include "platform/parallel_tasks.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Counts the calls of each index and the threads that made them. With `meet` set, each of the first
// `meet` tasks waits (up to ten seconds) until that many have started: they can only all start when
// they run at once.
struct Tally
{
    explicit Tally(uint32_t p_count, uint32_t p_meet = 0) : calls(p_count), meet(p_meet) {}
    std::vector<std::atomic<uint32_t>> calls;
    uint32_t meet;
    std::atomic<uint32_t> started{0};
    std::atomic<bool> met_all{true};
    std::mutex lock;
    std::set<std::thread::id> threads;

    static void Task(void *p_context, uint32_t p_index)
    {
        Tally &t_tally = *static_cast<Tally *>(p_context);
        t_tally.calls[p_index].fetch_add(1);
        {
            std::lock_guard<std::mutex> t_guard(t_tally.lock);
            t_tally.threads.insert(std::this_thread::get_id());
        }
        if (p_index >= t_tally.meet)
            return;
        t_tally.started.fetch_add(1);
        auto t_until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (t_tally.started.load() < t_tally.meet && std::chrono::steady_clock::now() < t_until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (t_tally.started.load() < t_tally.meet)
            t_tally.met_all = false;
    }
    bool EachCalledOnce() const
    {
        for (const std::atomic<uint32_t> &t_calls : calls)
            if (t_calls.load() != 1)
                return false;
        return true;
    }
};

// The first `held` calls wait (up to ten seconds) until the gate opens; each call notes whether it was made
// on the thread that made the struct.
struct Gated
{
    Gated(uint32_t p_count, uint32_t p_held) : on_caller(p_count), held_count(p_held) {}
    std::vector<std::atomic<bool>> on_caller;
    uint32_t held_count;
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<uint32_t> held{0};
    std::atomic<bool> open{false};
    static void Task(void *p_context, uint32_t p_index)
    {
        Gated &t_gated = *static_cast<Gated *>(p_context);
        t_gated.on_caller[p_index] = std::this_thread::get_id() == t_gated.caller;
        if (p_index >= t_gated.held_count)
            return;
        t_gated.held.fetch_add(1);
        auto t_until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!t_gated.open.load() && std::chrono::steady_clock::now() < t_until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
};

// A task that runs a run of its own: that one goes on this thread alone, in order.
struct Nested
{
    std::atomic<bool> in_order{true};
    std::atomic<bool> on_one_thread{true};
    static void Inner(void *p_context, uint32_t p_index)
    {
        auto *t_seen = static_cast<std::vector<std::pair<uint32_t, std::thread::id>> *>(p_context);
        t_seen->push_back({p_index, std::this_thread::get_id()});
    }
    static void Outer(void *p_context, uint32_t)
    {
        Nested &t_nested = *static_cast<Nested *>(p_context);
        std::vector<std::pair<uint32_t, std::thread::id>> t_seen;
        ZVParallelTasksRun(16, Inner, &t_seen);
        for (uint32_t i = 0; i < t_seen.size(); i++)
        {
            t_nested.in_order = t_nested.in_order && t_seen[i].first == i;
            t_nested.on_one_thread = t_nested.on_one_thread && t_seen[i].second == std::this_thread::get_id();
        }
        t_nested.in_order = t_nested.in_order && t_seen.size() == 16;
    }
};
} // namespace

// Every index is called once; with helpers, tasks run at once on other threads than the caller's (the
// first few each wait for all of them to have started); a run of one task, or none, needs no helper.
TEST(ParallelTasksTest, EveryTaskRunsOnceAndTheHelpersRunThemAtOnce)
{
    uint32_t t_helpers = ZVParallelTasksHelperCount();
    EXPECT_LE(t_helpers, kZVParallelTasksHelpersMaximum);
    Tally t_many(1000, t_helpers + 1);
    ZVParallelTasksRun(1000, Tally::Task, &t_many);
    EXPECT_TRUE(t_many.EachCalledOnce());
    EXPECT_TRUE(t_many.met_all);
    if (t_helpers != 0)
        EXPECT_GE(t_many.threads.size(), 2u);

    Tally t_one(1);
    ZVParallelTasksRun(1, Tally::Task, &t_one);
    EXPECT_TRUE(t_one.EachCalledOnce());
    EXPECT_EQ(t_one.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    Tally t_none(0);
    ZVParallelTasksRun(0, Tally::Task, &t_none);
    EXPECT_TRUE(t_none.threads.empty());
    ZVParallelTasksFinalize();
}

// A run asked for from a task, while the outer run goes on, makes its calls on that task's thread, in
// order; the helpers, finalised, start again for the next run.
TEST(ParallelTasksTest, ARunFromATaskRunsOnItsThreadAndFinalisedHelpersStartAgain)
{
    Nested t_nested;
    ZVParallelTasksRun(8, Nested::Outer, &t_nested);
    EXPECT_TRUE(t_nested.in_order);
    EXPECT_TRUE(t_nested.on_one_thread);
    ZVParallelTasksFinalize();
    ZVParallelTasksFinalize();
    uint32_t t_helpers = ZVParallelTasksHelperCount();
    Tally t_again(200, t_helpers + 1);
    ZVParallelTasksRun(200, Tally::Task, &t_again);
    EXPECT_TRUE(t_again.EachCalledOnce());
    EXPECT_TRUE(t_again.met_all);
    ZVParallelTasksFinalize();
}

// Runs one after another, as an operation makes them, while the helpers still watch for the next, and
// after they have gone to sleep: every task of every run is called once, and each run has all the helpers
// at once (its first tasks meet).
TEST(ParallelTasksTest, RunsInQuickSuccessionAndAfterAPauseEachHaveAllTheHelpers)
{
    uint32_t t_helpers = ZVParallelTasksHelperCount();
    for (int t_round = 0; t_round < 200; t_round++)
    {
        Tally t_tally(64, t_round % 10 == 0 ? t_helpers + 1 : 0);
        ZVParallelTasksRun(64, Tally::Task, &t_tally);
        ASSERT_TRUE(t_tally.EachCalledOnce()) << "round " << t_round;
        ASSERT_TRUE(t_tally.met_all) << "round " << t_round;
        // Now and then, long enough for every helper to sleep.
        if (t_round % 50 == 49)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ZVParallelTasksFinalize();
}

// A begun run's calls are made while its caller goes on: each awaited call has returned when the await
// does, whichever order they are awaited in, every call is made once by the end, and a call still
// unclaimed when awaited is made on the caller's thread. Without a run to begin, every call is made before
// the begin returns.
TEST(ParallelTasksTest, ABegunRunsCallsAreAwaitedInAnyOrderAndEndedWhole)
{
    uint32_t t_helpers = ZVParallelTasksHelperCount();
    Tally t_tally(300);
    bool t_begun = ZVParallelTasksBegin(300, Tally::Task, &t_tally);
    EXPECT_EQ(t_begun, t_helpers != 0);
    if (t_begun)
    {
        for (uint32_t t_index : {250u, 3u, 299u, 0u, 120u})
        {
            ZVParallelTasksAwait(t_index);
            EXPECT_TRUE(ZVParallelTasksDone(t_index)) << t_index;
            EXPECT_EQ(t_tally.calls[t_index].load(), 1u) << t_index;
        }
        ZVParallelTasksEnd();
    }
    EXPECT_TRUE(t_tally.EachCalledOnce());

    // The helpers busy elsewhere (a nested run goes inline), so the caller makes what it awaits itself.
    Tally t_one(1);
    EXPECT_FALSE(ZVParallelTasksBegin(1, Tally::Task, &t_one));
    EXPECT_TRUE(t_one.EachCalledOnce());
    EXPECT_FALSE(ZVParallelTasksBegin(0, Tally::Task, &t_one));
    if (t_begun)
    {
        // Every helper held by the first calls until the gate opens: the last call is still unclaimed when
        // awaited, and the caller makes it.
        Gated t_gated(t_helpers + 1, t_helpers);
        ASSERT_TRUE(ZVParallelTasksBegin(t_helpers + 1, Gated::Task, &t_gated));
        auto t_until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (t_gated.held.load() < t_helpers && std::chrono::steady_clock::now() < t_until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        ASSERT_EQ(t_gated.held.load(), t_helpers);
        ZVParallelTasksAwait(t_helpers);
        EXPECT_TRUE(t_gated.on_caller[t_helpers].load());
        t_gated.open = true;
        ZVParallelTasksEnd();
        for (uint32_t i = 0; i < t_helpers; i++)
            EXPECT_FALSE(t_gated.on_caller[i].load()) << i;
    }
    ZVParallelTasksFinalize();
}

// A child forked while the parent's helpers wait has none: its run starts helpers of its own, which run
// tasks at once with it.
TEST(ParallelTasksTest, AForkedChildStartsHelpersOfItsOwn)
{
    uint32_t t_helpers = ZVParallelTasksHelperCount();
    Tally t_parent(100, t_helpers + 1);
    ZVParallelTasksRun(100, Tally::Task, &t_parent);
    ASSERT_TRUE(t_parent.EachCalledOnce());
    pid_t t_child = fork();
    ASSERT_GE(t_child, 0);
    if (t_child == 0)
    {
        // Waiting on helpers that were not copied would hang: the alarm ends it.
        alarm(30);
        Tally t_tally(100, t_helpers + 1);
        ZVParallelTasksRun(100, Tally::Task, &t_tally);
        _exit(t_tally.EachCalledOnce() && t_tally.met_all ? 0 : 1);
    }
    int t_status = 0;
    ASSERT_EQ(waitpid(t_child, &t_status, 0), t_child);
    EXPECT_TRUE(WIFEXITED(t_status) && WEXITSTATUS(t_status) == 0) << t_status;
    Tally t_after(100);
    ZVParallelTasksRun(100, Tally::Task, &t_after);
    EXPECT_TRUE(t_after.EachCalledOnce());
    ZVParallelTasksFinalize();
}

namespace
{
std::atomic<int> s_user_signals{0};
std::atomic<bool> s_user_signal_elsewhere{false};
pthread_t s_signal_test_thread;

void OnUserSignal(int)
{
    s_user_signals.fetch_add(1);
    if (!pthread_equal(pthread_self(), s_signal_test_thread))
        s_user_signal_elsewhere = true;
}
} // namespace

// A signal sent to the process is not taken by a helper: while the caller blocks it, it waits for the
// caller, and is handled on the caller's thread once the caller takes it again.
TEST(ParallelTasksTest, AHelperTakesNoSignalSentToTheProcess)
{
    Tally t_start(ZVParallelTasksHelperCount() + 1, ZVParallelTasksHelperCount() + 1);
    ZVParallelTasksRun(ZVParallelTasksHelperCount() + 1, Tally::Task, &t_start);
    ASSERT_TRUE(t_start.met_all);
    s_signal_test_thread = pthread_self();
    struct sigaction t_action = {}, t_old = {};
    t_action.sa_handler = OnUserSignal;
    sigemptyset(&t_action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &t_action, &t_old), 0);
    sigset_t t_user, t_before;
    sigemptyset(&t_user);
    sigaddset(&t_user, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &t_user, &t_before);
    kill(getpid(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(s_user_signals.load(), 0) << "a helper took the signal";
    pthread_sigmask(SIG_SETMASK, &t_before, nullptr);
    for (int i = 0; i < 100 && s_user_signals.load() == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(s_user_signals.load(), 1);
    EXPECT_FALSE(s_user_signal_elsewhere);
    sigaction(SIGUSR1, &t_old, nullptr);
    ZVParallelTasksFinalize();
}

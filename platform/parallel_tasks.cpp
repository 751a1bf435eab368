#include "platform/parallel_tasks.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <initializer_list>
#include <vector>

#include "platform/lock_across_forks.h"
#include "platform/look_for_change.h"

// One run at a time; its calls are claimed and counted finished with atomics, and the mutex serves the
// run's beginning and end and the sleeps. A claim names its run as well as its call (both in one word), so
// a helper still looking at a run that ended claims nothing of the next. Claims took the mutex before: with
// calls of a few microseconds, eight threads met on it, and each of those meetings put a thread to sleep and
// cost a wake on this machine, a dozen a save. The caller sleeps on "finished" only once nothing is left to
// claim. A helper that wakes after the run ended finds nothing to claim and sleeps again; one that wakes for
// a later run helps with that one. The caller's context is touched only by claimed calls, all of which have
// finished before the run returns.
//
// Waking a sleeping helper is dear on a virtual machine: the caller's broadcast to seven took about 60 us
// of its own time, and a helper took about 100 us to come. An operation often makes runs a few tens of
// microseconds apart (a save samples its text's runs, builds its font table, then writes the runs), so a
// helper whose run has ended watches for the next one a little while, without the lock, before it sleeps:
// the next run then needs no wake. The caller wakes the helpers only when one sleeps.
//
// A fork copies the mutex in whatever state it is in, but not the helpers: the mutex is held across it
// (platform/lock_across_forks.h) and the child forgets the helpers.
namespace
{
pthread_mutex_t s_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t s_work = PTHREAD_COND_INITIALIZER;
pthread_cond_t s_finished = PTHREAD_COND_INITIALIZER;
pthread_t s_helpers[kZVParallelTasksHelpersMaximum];
uint32_t s_helper_count = 0;
bool s_stopping = false;

bool s_in_run = false;
// The runs begun so far, which a watching helper reads without the lock; and the helpers asleep on "work".
std::atomic<uint32_t> s_runs_begun{0};
uint32_t s_sleeping = 0;
// How long a helper watches for the next run: about the gap between the runs of one operation.
constexpr long kZVParallelTasksWatchMicroseconds = 100;
// The run going: set under the lock when it begins, and read by a helper under the lock before it claims.
struct ZVParallelRun
{
    uint32_t number = 0;
    uint32_t count = 0;
    void (*task)(void *, uint32_t) = nullptr;
    void *context = nullptr;
};
ZVParallelRun s_run;
// The run's number (high half) and its next call to claim (low half).
std::atomic<uint64_t> s_claims{0};
std::atomic<uint32_t> s_done{0};
// Each call's end, read without the lock by a begun run's caller awaiting one; and the call that caller
// sleeps on, if any.
std::vector<uint8_t> s_task_done;
std::atomic<uint32_t> s_awaited{UINT32_MAX};

bool s_task_is_done(uint32_t p_index)
{
    return std::atomic_ref<uint8_t>(s_task_done[p_index]).load(std::memory_order_seq_cst) != 0;
}

// Claims the next call of the run, if it is still going and that call is below p_limit.
bool s_claim(const ZVParallelRun &p_run, uint32_t p_limit, uint32_t &r_index)
{
    uint64_t t_claims = s_claims.load(std::memory_order_relaxed);
    for (;;)
    {
        if (uint32_t(t_claims >> 32) != p_run.number || uint32_t(t_claims) >= p_limit)
            return false;
        if (s_claims.compare_exchange_weak(t_claims, t_claims + 1, std::memory_order_acq_rel))
        {
            r_index = uint32_t(t_claims);
            return true;
        }
    }
}

// Whether the run going, as the lock holder sees it, has a call left to claim.
bool s_claimable_locked()
{
    return s_in_run && uint32_t(s_claims.load(std::memory_order_relaxed)) < s_run.count;
}

// Makes claimed calls of the run, below p_limit, until none is left; the caller does not hold the lock.
// The last call of the run, and the one its caller sleeps on, wake the caller.
void s_make_calls(const ZVParallelRun &p_run, uint32_t p_limit)
{
    uint32_t t_index;
    while (s_claim(p_run, p_limit, t_index))
    {
        p_run.task(p_run.context, t_index);
        // Stored before the awaited call is read, as the caller stores it before it reads this.
        std::atomic_ref<uint8_t>(s_task_done[t_index]).store(1, std::memory_order_seq_cst);
        bool t_last = s_done.fetch_add(1, std::memory_order_acq_rel) + 1 == p_run.count;
        if (t_last || s_awaited.load(std::memory_order_seq_cst) == t_index)
        {
            pthread_mutex_lock(&s_lock);
            pthread_cond_signal(&s_finished);
            pthread_mutex_unlock(&s_lock);
        }
    }
}

void *s_helper_main(void *)
{
    // Signals sent to the process go to the threads that serve them: a helper takes none but those its
    // own faults raise.
    sigset_t t_signals;
    sigfillset(&t_signals);
    for (int t_fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS})
        sigdelset(&t_signals, t_fault);
    pthread_sigmask(SIG_BLOCK, &t_signals, nullptr);
    pthread_mutex_lock(&s_lock);
    bool t_watched = false;
    while (!s_stopping)
    {
        if (s_claimable_locked())
        {
            ZVParallelRun t_run = s_run;
            pthread_mutex_unlock(&s_lock);
            s_make_calls(t_run, t_run.count);
            pthread_mutex_lock(&s_lock);
            t_watched = false;
        }
        else if (!t_watched)
        {
            // Once after each run taken part in: a run that comes while it watches is looked at under the
            // lock, as one that came before it locked.
            uint32_t t_begun = s_runs_begun.load(std::memory_order_relaxed);
            pthread_mutex_unlock(&s_lock);
            ZVLookForChange(kZVParallelTasksWatchMicroseconds,
                            [t_begun] { return s_runs_begun.load(std::memory_order_relaxed) != t_begun; });
            pthread_mutex_lock(&s_lock);
            t_watched = true;
        }
        else
        {
            s_sleeping += 1;
            pthread_cond_wait(&s_work, &s_lock);
            s_sleeping -= 1;
        }
    }
    pthread_mutex_unlock(&s_lock);
    return nullptr;
}

// What the child, which has none of the threads, keeps of the module once its lock is made anew.
void s_reset_in_child()
{
    pthread_cond_init(&s_work, nullptr);
    pthread_cond_init(&s_finished, nullptr);
    s_helper_count = 0;
    s_sleeping = 0;
    s_stopping = false;
    // A run the child was copied in the middle of belongs to the parent's caller, which the child is not.
    s_in_run = false;
    s_awaited.store(UINT32_MAX);
}

// The caller holds the lock.
void s_start_helpers_locked()
{
    uint32_t t_wanted = ZVParallelTasksHelperCount();
    while (s_helper_count < t_wanted)
    {
        // A helper's tasks are walks with small frames of their own.
        pthread_attr_t t_attributes;
        pthread_attr_init(&t_attributes);
        pthread_attr_setstacksize(&t_attributes, 256 * 1024);
        bool t_started = pthread_create(&s_helpers[s_helper_count], &t_attributes, s_helper_main, nullptr) == 0;
        pthread_attr_destroy(&t_attributes);
        if (!t_started)
            break;
        s_helper_count += 1;
    }
}

// The caller holds the lock, and no run is going.
void s_begin_locked(uint32_t p_count, void (*p_task)(void *, uint32_t), void *p_context)
{
    s_start_helpers_locked();
    s_in_run = true;
    s_run = ZVParallelRun{s_run.number + 1, p_count, p_task, p_context};
    s_task_done.assign(p_count, 0);
    s_done.store(0, std::memory_order_relaxed);
    // Last: a helper that finds the run's number here finds its calls ready.
    s_claims.store(uint64_t(s_run.number) << 32, std::memory_order_release);
    s_runs_begun.fetch_add(1, std::memory_order_relaxed);
    if (s_sleeping != 0)
        pthread_cond_broadcast(&s_work);
}
} // namespace

uint32_t ZVParallelTasksHelperCount()
{
    // Asked before every run and every long read: the count of processors is read from the system once.
    static const uint32_t s_count = [] {
        long t_processors = sysconf(_SC_NPROCESSORS_ONLN);
        if (t_processors <= 1)
            return uint32_t(0);
        return t_processors - 1 < long(kZVParallelTasksHelpersMaximum) ? uint32_t(t_processors - 1)
                                                                       : kZVParallelTasksHelpersMaximum;
    }();
    return s_count;
}

void ZVParallelTasksRun(uint32_t p_count, void (*p_task)(void *, uint32_t), void *p_context)
{
    // The caller takes its part of the calls in the end.
    if (ZVParallelTasksBegin(p_count, p_task, p_context))
        ZVParallelTasksEnd();
}

bool ZVParallelTasksBegin(uint32_t p_count, void (*p_task)(void *, uint32_t), void *p_context)
{
    if (p_count == 0)
        return false;
    ZVLockAcrossForks<&s_lock, s_reset_in_child>();
    pthread_mutex_lock(&s_lock);
    if (s_in_run || s_stopping || p_count == 1 || ZVParallelTasksHelperCount() == 0)
    {
        pthread_mutex_unlock(&s_lock);
        for (uint32_t i = 0; i < p_count; i++)
            p_task(p_context, i);
        return false;
    }
    s_begin_locked(p_count, p_task, p_context);
    pthread_mutex_unlock(&s_lock);
    return true;
}

bool ZVParallelTasksDone(uint32_t p_index)
{
    return p_index < s_run.count && s_task_is_done(p_index);
}

void ZVParallelTasksAwait(uint32_t p_index)
{
    if (p_index >= s_run.count || s_task_is_done(p_index))
        return;
    // Not claimed yet: the calls before it are made here too, in turn, as a helper would.
    s_make_calls(s_run, p_index + 1);
    if (s_task_is_done(p_index))
        return;
    // A helper makes it: watched for a little while, as a helper watches for work, before sleeping.
    if (ZVLookForChange(kZVParallelTasksWatchMicroseconds, [p_index] { return s_task_is_done(p_index); }))
        return;
    pthread_mutex_lock(&s_lock);
    s_awaited.store(p_index, std::memory_order_seq_cst);
    while (!s_task_is_done(p_index))
        pthread_cond_wait(&s_finished, &s_lock);
    s_awaited.store(UINT32_MAX, std::memory_order_relaxed);
    pthread_mutex_unlock(&s_lock);
}

void ZVParallelTasksEnd()
{
    s_make_calls(s_run, s_run.count);
    // The helpers' last calls are watched for, as an awaited call is, before sleeping: a sleeping caller took
    // as long to come back as the calls it waited for had taken.
    ZVLookForChange(kZVParallelTasksWatchMicroseconds,
                    [] { return s_done.load(std::memory_order_acquire) == s_run.count; });
    pthread_mutex_lock(&s_lock);
    while (s_done.load(std::memory_order_acquire) < s_run.count)
        pthread_cond_wait(&s_finished, &s_lock);
    s_in_run = false;
    s_run.task = nullptr;
    s_run.context = nullptr;
    pthread_mutex_unlock(&s_lock);
}

void ZVParallelTasksFinalize()
{
    pthread_mutex_lock(&s_lock);
    // A run going ends before its helpers are asked to stop: its caller waits on them.
    while (s_in_run)
    {
        pthread_mutex_unlock(&s_lock);
        sched_yield();
        pthread_mutex_lock(&s_lock);
    }
    uint32_t t_count = s_helper_count;
    s_stopping = true;
    pthread_cond_broadcast(&s_work);
    pthread_mutex_unlock(&s_lock);
    for (uint32_t i = 0; i < t_count; i++)
        pthread_join(s_helpers[i], nullptr);
    pthread_mutex_lock(&s_lock);
    s_helper_count = 0;
    s_stopping = false;
    pthread_mutex_unlock(&s_lock);
}

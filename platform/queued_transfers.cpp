#include "platform/queued_transfers.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>

#include "platform/lock_across_forks.h"
#include "platform/look_for_change.h"
#include "platform/system_file_handle.h"

// The hand-over is a ring of buffers under one mutex: the caller waits on "done" only when it needs a
// buffer back, the thread on "work" only once the ring has stayed empty for a while (it looks first). Each
// transfer itself is done outside the mutex, so that the caller's work on one buffer and the kernel's copy
// of another overlap. A caller that must wait while the thread has not yet claimed the next buffer (on a
// busy machine it may not have run at all) does that transfer itself rather than wait for the thread to be
// scheduled: the run is then no slower than reading or writing on the caller's thread. Either way one
// transfer is made at a time, in order.
//
// A fork copies the mutex in whatever state it is in, but not the thread: the mutex is held across it
// (platform/lock_across_forks.h) and the child forgets the thread, so that its next run starts one of its
// own (the elevated worker and the launchers exec at once and never do).
namespace
{
struct Job
{
    void *bytes;
    size_t length;
    bool read;
};

pthread_mutex_t s_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t s_work = PTHREAD_COND_INITIALIZER;
pthread_cond_t s_done_cond = PTHREAD_COND_INITIALIZER;
pthread_t s_thread;
bool s_thread_running = false;
bool s_stopping = false;
// The run's state: the handle, the ring, counts of buffers handed over and done, and whether a transfer
// failed. All are written under the lock; whether a run goes and the count handed over are read without it
// too, by the thread looking for work in a run.
std::atomic<bool> s_in_run{false};
ZVSystemFileHandle *s_handle = nullptr;
Job s_jobs[kZVQueuedTransfersMaximum];
// Buffers are handed over (put), claimed by the thread or the caller (taken) and read or written (done),
// in that order; one transfer at a time.
std::atomic<uint64_t> s_put{0};
uint64_t s_taken = 0;
uint64_t s_done = 0;
bool s_transferring = false;
bool s_failed = false;
// How long the thread looks for the next buffer of a run, without the lock, before it sleeps: a caller
// that hands buffers to a sleeping thread wakes it through the kernel, which took 3-4% of a load's time on
// the caller's side (a load hands its reads back eight times in 2 MB), where a thread still looking needs
// no waking. A load hands buffers back about every tenth of a millisecond. Never on a machine of one
// processor, where looking would take the caller's turn.
constexpr long kZVQueuedTransfersLookMicroseconds = 200;

long s_look_limit()
{
    static const long s_limit = sysconf(_SC_NPROCESSORS_ONLN) > 1 ? kZVQueuedTransfersLookMicroseconds : 0;
    return s_limit;
}

// Looks, without the lock, for a buffer handed over past the count taken while the run goes on, for up to
// the limit; true when there may be one (or the run has ended) and the lock's state is worth a look.
bool s_look_for_work(uint64_t p_taken, long p_limit)
{
    return ZVLookForChange(p_limit, [p_taken] {
        return s_put.load(std::memory_order_acquire) != p_taken || !s_in_run.load(std::memory_order_relaxed);
    });
}

// Claims the next buffer handed over and reads or writes it outside the lock, then counts it done. The
// caller holds the lock, and nothing is being transferred: one at a time, in the order handed over.
void s_transfer_next_locked()
{
    Job t_job = s_jobs[s_taken % kZVQueuedTransfersMaximum];
    s_taken += 1;
    s_transferring = true;
    ZVSystemFileHandle *t_handle = s_handle;
    bool t_skip = s_failed;
    pthread_mutex_unlock(&s_lock);
    size_t t_count = 0;
    bool t_ok = !t_skip && (t_job.read ? t_handle->Read(t_job.bytes, t_job.length, t_count) && t_count == t_job.length
                                       : t_handle->Write(t_job.bytes, t_job.length));
    pthread_mutex_lock(&s_lock);
    if (!t_ok)
        s_failed = true;
    s_transferring = false;
    s_done += 1;
    pthread_cond_broadcast(&s_done_cond);
    // The thread may have waited while the caller made a transfer.
    pthread_cond_signal(&s_work);
}

void *s_thread_main(void *)
{
    pthread_mutex_lock(&s_lock);
    for (;;)
    {
        bool t_looked = false;
        while (!s_stopping && (s_transferring || s_taken == s_put))
        {
            long t_limit = s_look_limit();
            if (!t_looked && s_in_run && !s_transferring && t_limit > 0)
            {
                uint64_t t_taken = s_taken;
                pthread_mutex_unlock(&s_lock);
                t_looked = !s_look_for_work(t_taken, t_limit);
                pthread_mutex_lock(&s_lock);
                continue;
            }
            pthread_cond_wait(&s_work, &s_lock);
            t_looked = false;
        }
        if (s_transferring || s_taken == s_put)
            break;
        s_transfer_next_locked();
    }
    pthread_mutex_unlock(&s_lock);
    return nullptr;
}

// What the child, which has none of the threads, keeps of the module once its lock is made anew.
void s_reset_in_child()
{
    pthread_cond_init(&s_work, nullptr);
    pthread_cond_init(&s_done_cond, nullptr);
    s_thread_running = false;
    s_stopping = false;
    // A run the child was copied in the middle of cannot be finished by it: it ends as refused.
    if (s_in_run)
    {
        s_failed = true;
        s_taken = s_done = s_put;
    }
    s_transferring = false;
}

// The caller holds the lock.
bool s_wait_locked(uint64_t p_pending)
{
    while (s_put - s_done > p_pending)
    {
        if (!s_transferring && s_taken < s_put)
            s_transfer_next_locked();
        else
            pthread_cond_wait(&s_done_cond, &s_lock);
    }
    return !s_failed;
}
} // namespace

bool ZVQueuedTransfersBegin(ZVSystemFileHandle *p_handle)
{
    if (p_handle == nullptr)
        return false;
    ZVLockAcrossForks<&s_lock, s_reset_in_child>();
    pthread_mutex_lock(&s_lock);
    bool t_begun = false;
    if (!s_in_run && !s_stopping)
    {
        if (!s_thread_running)
        {
            // The thread only waits, reads and writes; a small stack is plenty.
            pthread_attr_t t_attributes;
            pthread_attr_init(&t_attributes);
            pthread_attr_setstacksize(&t_attributes, 64 * 1024);
            s_thread_running = pthread_create(&s_thread, &t_attributes, s_thread_main, nullptr) == 0;
            pthread_attr_destroy(&t_attributes);
        }
        if (s_thread_running)
        {
            s_in_run = true;
            s_handle = p_handle;
            s_put = 0;
            s_taken = 0;
            s_done = 0;
            s_failed = false;
            t_begun = true;
            // The thread looks for the run's first buffer from now: a caller that begins a little ahead of
            // it finds the thread awake.
            pthread_cond_signal(&s_work);
        }
    }
    pthread_mutex_unlock(&s_lock);
    return t_begun;
}

namespace
{
// Hands over the jobs, all or none, and wakes the thread once for them.
template <typename MakeJob> bool s_put_jobs(uint32_t p_count, MakeJob p_make_job)
{
    pthread_mutex_lock(&s_lock);
    bool t_taken = s_in_run && !s_failed && s_put - s_done + p_count <= kZVQueuedTransfersMaximum;
    if (t_taken)
    {
        for (uint32_t i = 0; i < p_count; i++)
            s_jobs[(s_put + i) % kZVQueuedTransfersMaximum] = p_make_job(i);
        s_put += p_count;
        pthread_cond_signal(&s_work);
    }
    pthread_mutex_unlock(&s_lock);
    return t_taken;
}
} // namespace

bool ZVQueuedTransfersPutWrite(const void *p_bytes, size_t p_length)
{
    // Only read from: the job's pointer serves reads too.
    return s_put_jobs(1, [&](uint32_t) { return Job{const_cast<void *>(p_bytes), p_length, false}; });
}

bool ZVQueuedTransfersPutReads(const ZVQueuedRead *p_reads, uint32_t p_count)
{
    return s_put_jobs(p_count, [&](uint32_t i) { return Job{p_reads[i].bytes, p_reads[i].length, true}; });
}

bool ZVQueuedTransfersWait(uint32_t p_pending)
{
    pthread_mutex_lock(&s_lock);
    bool t_ok = s_in_run && s_wait_locked(p_pending);
    pthread_mutex_unlock(&s_lock);
    return t_ok;
}

bool ZVQueuedTransfersEnd()
{
    pthread_mutex_lock(&s_lock);
    bool t_ok = s_in_run && s_wait_locked(0);
    s_in_run = false;
    s_handle = nullptr;
    pthread_mutex_unlock(&s_lock);
    return t_ok;
}

void ZVQueuedTransfersFinalize()
{
    pthread_mutex_lock(&s_lock);
    if (!s_thread_running)
    {
        pthread_mutex_unlock(&s_lock);
        return;
    }
    s_stopping = true;
    pthread_cond_signal(&s_work);
    pthread_mutex_unlock(&s_lock);
    // The thread does what is queued before it ends.
    pthread_join(s_thread, nullptr);
    pthread_mutex_lock(&s_lock);
    s_thread_running = false;
    s_stopping = false;
    pthread_mutex_unlock(&s_lock);
}

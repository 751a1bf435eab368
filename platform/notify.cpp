/*
 * Posters append a notification to one of two queues and signal an eventfd; the main thread takes
 * the notifications off one at a time and runs each with the lock released, so a callback may post
 * again. A blocking poster sleeps on its record's condition variable until its notification has
 * run or shut-down releases it. A notification belongs to the dispatcher or the flush, which
 * deletes it, unless a poster waits on it: then the poster does.
 */
#include "platform/notify.h"

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace
{

// A blocked poster's wake-up: one per waiting poster, recycled through the pool.
struct PoolRecord
{
    // Links free records in the pool; null while a poster uses the record.
    PoolRecord *next;
    std::condition_variable event;
    // Tells a real signal from a spurious wake-up, and is still there to be read if the signal
    // comes before the poster sleeps.
    bool signalled;
};

struct Notification
{
    Notification *next;
    bool takes_cancel_flag;
    // Stored without its real type; takes_cancel_flag says which type Run must cast it back to
    // before calling.
    void (*callback)();
    void *context;
    // Null when nobody waits. Shut-down also sets it to null, which is how the poster learns how
    // its wait ended.
    PoolRecord *waiter;
};

struct Queue
{
    Notification *head = nullptr;
    Notification *tail = nullptr;
};

bool s_initialised = false;
bool s_shut_down = false;
int s_wake_fd = -1;
// Guards both queues, the pool and every record's signalled flag.
std::mutex s_lock;
std::thread::id s_main_thread;
Queue s_normal;
Queue s_safe;
PoolRecord *s_pool = nullptr;

void Run(const Notification &p_note, bool p_cancelled)
{
    if (p_note.takes_cancel_flag)
        reinterpret_cast<ZVNotifyCancellableCallback>(p_note.callback)(p_note.context, p_cancelled);
    else
        reinterpret_cast<ZVNotifyCallback>(p_note.callback)(p_note.context);
}

void Append(Queue &x_queue, Notification *p_note)
{
    p_note->next = nullptr;
    if (x_queue.tail == nullptr)
        x_queue.head = p_note;
    else
        x_queue.tail->next = p_note;
    x_queue.tail = p_note;
}

Notification *TakeFirst(Queue &x_queue)
{
    Notification *t_note = x_queue.head;
    if (t_note != nullptr)
    {
        x_queue.head = t_note->next;
        // Append judges emptiness by the tail, so a tail left behind would link the next
        // notification to one already freed.
        if (x_queue.head == nullptr)
            x_queue.tail = nullptr;
    }
    return t_note;
}

// Runs until the queue is empty, so notifications that callbacks add to this queue meanwhile run
// in the same call.
bool DispatchQueue(Queue &x_queue)
{
    bool t_ran = false;
    for (;;)
    {
        Notification *t_note;
        {
            std::lock_guard<std::mutex> t_guard(s_lock);
            if (x_queue.head == nullptr)
                break;
            // Reset before taking: a push landing while this one runs leaves the event signalled for the
            // next wait.
            ZVNotifyResetWake();
            t_note = TakeFirst(x_queue);
        }
        Run(*t_note, false);
        t_ran = true;
        if (t_note->waiter != nullptr)
        {
            // The poster frees the notification once it sees the signal.
            std::lock_guard<std::mutex> t_guard(s_lock);
            // Both lines need the lock: once signalled is true, a poster that got the lock could
            // free the notification before its waiter is read again.
            t_note->waiter->signalled = true;
            t_note->waiter->event.notify_one();
        }
        else
            delete t_note;
    }
    return t_ran;
}

// Run outside the lock, on queues already taken off the module state: a cancelled callback may ask about
// notifications or try to post again (and is refused) without waiting for itself.
void FlushQueue(Queue &x_queue)
{
    while (Notification *t_note = TakeFirst(x_queue))
    {
        // Plain callbacks are dropped without being run, as they could not be told of the
        // cancelling.
        if (t_note->takes_cancel_flag)
            Run(*t_note, true);
        if (t_note->waiter != nullptr)
        {
            // The poster owns the notification; taking its record away tells it the record is gone.
            std::lock_guard<std::mutex> t_guard(s_lock);
            PoolRecord *t_record = t_note->waiter;
            t_note->waiter = nullptr;
            t_record->signalled = true;
            t_record->event.notify_one();
        }
        else
            delete t_note;
    }
}

} // namespace

bool ZVNotifyInitialize()
{
    if (s_initialised)
        return true;
    // Non-blocking because a reset may find nothing to read: with two notifications queued, the
    // first reset reads a count of 2 and the second finds 0, which would otherwise block the main
    // thread while it holds the lock.
    s_wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (s_wake_fd < 0)
        return false;
    s_shut_down = false;
    s_main_thread = std::this_thread::get_id();
    s_initialised = true;
    return true;
}

void ZVNotifyFinalize()
{
    if (!s_initialised)
        return;
    Queue t_normal, t_safe;
    {
        // The flags and the queues change under one lock, so a push is either in the queues taken
        // here or refused.
        std::lock_guard<std::mutex> t_guard(s_lock);
        s_shut_down = true;
        s_initialised = false;
        std::swap(t_normal, s_normal);
        std::swap(t_safe, s_safe);
    }
    // Every push from here on is refused, so the two queues taken are all there will be.
    FlushQueue(t_normal);
    FlushQueue(t_safe);
    {
        std::lock_guard<std::mutex> t_guard(s_lock);
        while (s_pool != nullptr)
        {
            PoolRecord *t_next = s_pool->next;
            delete s_pool;
            s_pool = t_next;
        }
    }
    close(s_wake_fd);
    s_wake_fd = -1;
}

bool ZVNotifyPush(void (*p_callback)(), void *p_context, bool p_blocking, bool p_safe, bool p_takes_cancel_flag)
{
    if (p_blocking && std::this_thread::get_id() == s_main_thread)
    {
        if (p_safe)
            return false;
        // Queued, this post would wait for the very thread that is waiting. Run directly, it
        // overtakes whatever is already in the queue.
        Notification t_note{nullptr, p_takes_cancel_flag, p_callback, p_context, nullptr};
        Run(t_note, false);
        return true;
    }

    Notification *t_note = new (std::nothrow) Notification{nullptr, p_takes_cancel_flag, p_callback, p_context,
                                                           nullptr};
    if (t_note == nullptr)
        return false;

    std::unique_lock<std::mutex> t_guard(s_lock);
    if (s_shut_down || !s_initialised)
    {
        t_guard.unlock();
        delete t_note;
        return false;
    }
    PoolRecord *t_record = nullptr;
    if (p_blocking)
    {
        if (s_pool != nullptr)
        {
            t_record = s_pool;
            s_pool = t_record->next;
        }
        else
            t_record = new (std::nothrow) PoolRecord();
        if (t_record == nullptr)
        {
            t_guard.unlock();
            delete t_note;
            return false;
        }
        t_record->next = nullptr;
        t_record->signalled = false;
        t_note->waiter = t_record;
    }
    // Appended and signalled under one lock, so a dispatcher's reset cannot fall between the two.
    Append(p_safe ? s_safe : s_normal, t_note);
    ZVNotifyWake();
    if (!p_blocking)
        return true;

    // The wait lets go of the lock while it sleeps, without which the main thread could not take
    // the notification.
    t_record->event.wait(t_guard, [t_record] { return t_record->signalled; });
    if (t_note->waiter == t_record)
    {
        t_record->next = s_pool;
        s_pool = t_record;
    }
    else
        // Shut-down took the record away from the notification: it is ours to free.
        delete t_record;
    t_guard.unlock();
    delete t_note;
    // Also true after a release by shut-down, when a plain callback has not run.
    return true;
}

bool ZVNotifyPush(ZVNotifyCallback p_callback, void *p_context, bool p_blocking, bool p_safe)
{
    return ZVNotifyPush(reinterpret_cast<void (*)()>(p_callback), p_context, p_blocking, p_safe, false);
}

bool ZVNotifyDispatch(bool p_dispatch_safe)
{
    if (!s_initialised)
        return false;
    // Normal ones go first; a normal one posted while the safe queue runs stays for the next
    // dispatch.
    bool t_ran = DispatchQueue(s_normal);
    if (p_dispatch_safe && DispatchQueue(s_safe))
        t_ran = true;
    return t_ran;
}

void ZVNotifyWake()
{
    if (s_wake_fd < 0)
        return;
    uint64_t t_one = 1;
    // Only an interrupted write is repeated. One refused because the counter is full needs no
    // repeat, as the descriptor is readable already.
    while (write(s_wake_fd, &t_one, sizeof(t_one)) < 0 && errno == EINTR)
        ;
}

void ZVNotifyResetWake()
{
    if (s_wake_fd < 0)
        return;
    uint64_t t_count;
    // One read takes the whole count, so any number of wakes is consumed at once.
    while (read(s_wake_fd, &t_count, sizeof(t_count)) < 0 && errno == EINTR)
        ;
}

bool ZVNotifyHasPending()
{
    std::lock_guard<std::mutex> t_guard(s_lock);
    return s_normal.head != nullptr || s_safe.head != nullptr;
}

int ZVNotifyGetWakeDescriptor()
{
    return s_wake_fd;
}

bool ZVNotifyWaitForWake(double p_seconds)
{
    if (s_wake_fd < 0)
        return false;
    pollfd t_poll{s_wake_fd, POLLIN, 0};
    // Rounded up so that a short wait still sleeps: 0.0004 s becomes 1 ms, not 0. Beyond 2e6 s the
    // value is capped to fit an int.
    int t_timeout = p_seconds <= 0 ? 0 : p_seconds > 2e6 ? 2000000000 : int(std::ceil(p_seconds * 1000));
    int t_result;
    do
        t_result = poll(&t_poll, 1, t_timeout);
    while (t_result < 0 && errno == EINTR);
    // The signal is left in place; only ZVNotifyResetWake consumes it.
    return t_result > 0;
}

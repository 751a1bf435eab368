/*
 * Switches character classes and collation to the user's locale once, on the first
 * ZVSLocaleMakeReady after ZVSLocaleFollowUser.
 */
#include "foundation/system_locale.h"

#include <atomic>
#include <clocale>
#include <mutex>

namespace
{
std::atomic<bool> s_followed{false};
std::atomic<bool> s_taken{false};
std::mutex s_lock;
} // namespace

void ZVSLocaleFollowUser()
{
    s_followed.store(true, std::memory_order_release);
}

void ZVSLocaleMakeReady()
{
    if (s_taken.load(std::memory_order_acquire) || !s_followed.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> t_guard(s_lock);
    // Another thread may have finished the switch while this one waited for the lock.
    if (s_taken.load(std::memory_order_relaxed))
        return;
    setlocale(LC_CTYPE, "");
    setlocale(LC_COLLATE, "");
    s_taken.store(true, std::memory_order_release);
}

bool ZVSLocaleIsTaken()
{
    return s_taken.load(std::memory_order_acquire);
}

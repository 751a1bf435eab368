// A thread that has just finished its work looks a little while for more, without a lock, before it
// sleeps: waking a sleeping thread goes through the kernel, which costs its waker far more than the look
// costs the looker. Shared by the host's worker threads.
#pragma once

#include <time.h>

#include <cstdint>

inline int64_t ZVLookNowMicroseconds()
{
    struct timespec t_now;
    clock_gettime(CLOCK_MONOTONIC, &t_now);
    return int64_t(t_now.tv_sec) * 1000000 + t_now.tv_nsec / 1000;
}

// Asks p_changed() over and over, pausing between asks and reading the clock every 64 of them, for up to
// p_limit microseconds: true as soon as it answers true, false once the time is up.
template <typename Changed> bool ZVLookForChange(long p_limit, Changed p_changed)
{
    int64_t t_until = ZVLookNowMicroseconds() + p_limit;
    for (;;)
    {
        for (int i = 0; i < 64; i++)
        {
            if (p_changed())
                return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (ZVLookNowMicroseconds() >= t_until)
            return false;
    }
}

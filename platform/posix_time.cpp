#include <ctime>

#include <cerrno>

#include "platform/posix_system.h"

static double s_monotonic()
{
    timespec t_now;
    clock_gettime(CLOCK_MONOTONIC, &t_now);
    return double(t_now.tv_sec) + double(t_now.tv_nsec) / 1e9;
}

double ZVPosixSystem::GetWallClock()
{
    timespec t_now;
    clock_gettime(CLOCK_REALTIME, &t_now);
    return double(t_now.tv_sec) + double(t_now.tv_nsec) / 1e9;
}

// The engine's time runs on the monotonic clock from a wall-clock base, so that changes of the system
// clock do not make timers jump; a reset takes the wall clock again.
double ZVPosixSystem::GetCurrentTime()
{
    if (!m_has_time_base)
        ResetTimeBase();
    return m_base_seconds + (s_monotonic() - m_base_monotonic);
}

void ZVPosixSystem::ResetTimeBase()
{
    m_base_seconds = GetWallClock();
    m_base_monotonic = s_monotonic();
    m_has_time_base = true;
}

void ZVPosixSystem::Sleep(double p_seconds)
{
    if (!(p_seconds > 0))
        return;
    timespec t_duration;
    t_duration.tv_sec = p_seconds >= 1e9 ? time_t(1e9) : time_t(p_seconds);
    t_duration.tv_nsec = long((p_seconds - double(t_duration.tv_sec)) * 1e9);
    if (t_duration.tv_nsec < 0 || t_duration.tv_nsec > 999999999)
        t_duration.tv_nsec = 0;
    while (nanosleep(&t_duration, &t_duration) != 0 && errno == EINTR)
    {
    }
}

// The wake event of the notifications: signalled by a wake, consumed by a reset.
#include "platform/notify.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace
{

bool Readable(int p_fd)
{
    pollfd t_poll{p_fd, POLLIN, 0};
    return poll(&t_poll, 1, 0) == 1 && (t_poll.revents & POLLIN) != 0;
}

// A wake from another thread that lands while the main thread resets the event is consumed by the reset or
// leaves the event signalled; the next wake always signals it.
TEST(NotifyTest, AWakeRacingAResetNeverSilencesTheNextWake)
{
    ASSERT_TRUE(ZVNotifyInitialize());
    int t_fd = ZVNotifyGetWakeDescriptor();
    constexpr int kRounds = 5000;
    std::atomic<int> t_round{0}, t_woken{0};
    std::thread t_worker([&] {
        for (int r = 1; r <= kRounds; r++)
        {
            while (t_round.load() < r)
                std::this_thread::yield();
            ZVNotifyWake();
            t_woken.store(r);
        }
    });
    int t_silenced = 0;
    for (int r = 1; r <= kRounds; r++)
    {
        t_round.store(r);
        ZVNotifyResetWake();
        while (t_woken.load() < r)
            std::this_thread::yield();
        // Whatever the order of the two, a wake from here on leaves the event signalled.
        ZVNotifyWake();
        if (!Readable(t_fd))
            t_silenced++;
        ZVNotifyResetWake();
    }
    t_worker.join();
    EXPECT_EQ(t_silenced, 0);
    ZVNotifyFinalize();
}

} // namespace

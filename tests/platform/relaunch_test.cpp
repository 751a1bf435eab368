// Single-instance relaunch between processes: a child registers as the running instance, the test
// process starts as the second one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/notify.h"
#include "platform/relaunch.h"

namespace fs = std::filesystem;

namespace
{

// Set only in the forked child, before it registers, because the receiver signature has no room
// for a context pointer; in the test process it stays -1.
int s_report_fd = -1;

// The running instance's receiver: what arrived goes to the test through a pipe; it takes the arguments.
uint8_t Take(const char *p_arguments, uint32_t p_length, uint32_t p_count)
{
    // The explicit length keeps the zero bytes between arguments, so a count of 1 with "x" and its
    // terminator is reported as "1:x" plus a zero byte.
    std::string t_report = std::to_string(p_count) + ":" + std::string(p_arguments, p_length);
    (void)!write(s_report_fd, t_report.data(), t_report.size());
    return 1;
}

uint8_t Refuse(const char *, uint32_t, uint32_t)
{
    return 0;
}

enum class ChildMode
{
    kDispatches, // runs its notifications, as an engine's waits do
    kHangs,      // never reaches a wait again
    kExits,      // ends at once, leaving its files behind
};

class RelaunchTest : public ::testing::Test
{
  protected:
    // The variable must be set before StartRunning forks, so that the child inherits it and both
    // processes look in the same folder. The process id in the name keeps concurrent test runs
    // apart.
    void SetUp() override
    {
        m_folder = fs::path(testing::TempDir()) / ("relaunch_" + std::to_string(getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        fs::permissions(m_folder, fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        ASSERT_EQ(pipe(m_pipe), 0);
    }

    // Unregisters while the folder still exists. A child that dispatches or hangs loops for ever,
    // so it is killed and then reaped; -1 means there is none left to end.
    void TearDown() override
    {
        ZVRelaunchUnregister();
        if (m_child > 0)
        {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
        close(m_pipe[0]);
        close(m_pipe[1]);
        fs::remove_all(m_folder);
    }

    // A child process that registers under the name and then behaves as the mode says; returns once it is
    // registered.
    void StartRunning(const char *p_name, ChildMode p_mode, ZVRelaunchReceiver p_receiver)
    {
        // A one-byte handshake: the child writes only after its registration attempt, so the
        // caller cannot start second too early.
        int t_ready[2];
        ASSERT_EQ(pipe(t_ready), 0);
        m_child = fork();
        ASSERT_GE(m_child, 0);
        if (m_child == 0)
        {
            close(t_ready[0]);
            s_report_fd = m_pipe[1];
            ZVNotifyInitialize();
            // Starts as true so that 'r' needs the call to have cleared it, besides succeeding and
            // leaving this process registered.
            bool t_forwarded = true;
            bool t_checked = ZVRelaunchForward(p_name, uint32_t(strlen(p_name)), "", 0, 0, 200, p_receiver, t_forwarded);
            char t_state = t_checked && !t_forwarded && ZVRelaunchIsRegistered() ? 'r' : 'x';
            (void)!write(t_ready[1], &t_state, 1);
            // _exit skips destructors and exit handlers, so nothing unregisters and the child
            // never runs on into the test framework.
            if (p_mode == ChildMode::kExits)
                _exit(0);
            for (;;)
            {
                if (p_mode == ChildMode::kDispatches)
                {
                    ZVNotifyWaitForWake(0.05);
                    ZVNotifyResetWake();
                    ZVNotifyDispatch(true);
                }
                else
                    pause();
            }
        }
        // With the parent's copy of the write end closed, a child that dies before reporting gives
        // end of file, and the read below fails instead of blocking.
        close(t_ready[1]);
        char t_state = 0;
        ASSERT_EQ(read(t_ready[0], &t_state, 1), 1);
        close(t_ready[0]);
        ASSERT_EQ(t_state, 'r') << "the first start did not register";
        if (p_mode == ChildMode::kExits)
        {
            // Reaped here so that the process is really gone before the second start; clearing the
            // id keeps TearDown from signalling a number that may have been reused.
            waitpid(m_child, nullptr, 0);
            m_child = -1;
        }
    }

    // This process as the second start.
    bool Start(const char *p_name, const std::string &p_arguments, uint32_t p_count, bool &r_forwarded,
               uint32_t p_timeout_ms = 2000)
    {
        return ZVRelaunchForward(p_name, uint32_t(strlen(p_name)), p_arguments.data(), uint32_t(p_arguments.size()),
                                 p_count, p_timeout_ms, Refuse, r_forwarded);
    }

    // Blocks until the child has written, as this process also holds the write end and no end of
    // file would come. Call it only after a start that was forwarded.
    std::string Report()
    {
        char t_buffer[256];
        ssize_t t_read = read(m_pipe[0], t_buffer, sizeof(t_buffer));
        return t_read > 0 ? std::string(t_buffer, size_t(t_read)) : std::string();
    }

    fs::path m_folder;
    int m_pipe[2] = {-1, -1};
    pid_t m_child = -1;
};

TEST_F(RelaunchTest, ASecondStartHandsItsArgumentsToTheRunningInstance)
{
    StartRunning("Setup", ChildMode::kDispatches, Take);
    bool t_forwarded = false;
    // The length is given because a plain literal would stop at the first zero: 4 + 10 + 8 = 22
    // bytes, terminators included.
    std::string t_arguments("-ui\0two words\0/a/path\0", 22);
    ASSERT_TRUE(Start("Setup", t_arguments, 3, t_forwarded));
    EXPECT_TRUE(t_forwarded);
    EXPECT_FALSE(ZVRelaunchIsRegistered());
    EXPECT_EQ(Report(), "3:" + t_arguments);
}

TEST_F(RelaunchTest, AStartUnderAnotherNameRunsOnItsOwn)
{
    StartRunning("Setup", ChildMode::kDispatches, Take);
    bool t_forwarded = true;
    ASSERT_TRUE(Start("Other Setup", std::string(), 0, t_forwarded));
    EXPECT_FALSE(t_forwarded);
    EXPECT_TRUE(ZVRelaunchIsRegistered());
}

TEST_F(RelaunchTest, AnInstanceThatRefusesLeavesTheSecondStartRunning)
{
    StartRunning("Setup", ChildMode::kDispatches, Refuse);
    bool t_forwarded = true;
    ASSERT_TRUE(Start("Setup", std::string("x\0", 2), 1, t_forwarded));
    EXPECT_FALSE(t_forwarded);
    // The lock stays the running instance's.
    EXPECT_FALSE(ZVRelaunchIsRegistered());
}

TEST_F(RelaunchTest, AHungInstanceHoldsTheSecondStartOnlyForTheTimeOut)
{
    StartRunning("Setup", ChildMode::kHangs, Take);
    bool t_forwarded = true;
    auto t_start = std::chrono::steady_clock::now();
    // The call still succeeds when nobody answers; only the forwarded flag tells that this start
    // goes on by itself. The limit below is far above 300 ms to allow for a slow machine.
    ASSERT_TRUE(Start("Setup", std::string("x\0", 2), 1, t_forwarded, 300));
    double t_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t_start).count();
    EXPECT_FALSE(t_forwarded);
    EXPECT_LT(t_seconds, 5.0);
}

TEST_F(RelaunchTest, AnInstanceThatIsGoneLeavesItsPlaceToTheNextStart)
{
    StartRunning("Setup", ChildMode::kExits, Take);
    bool t_forwarded = true;
    ASSERT_TRUE(Start("Setup", std::string("x\0", 2), 1, t_forwarded));
    EXPECT_FALSE(t_forwarded);
    EXPECT_TRUE(ZVRelaunchIsRegistered());
}

TEST_F(RelaunchTest, AFolderOthersMayWriteToIsRefused)
{
    fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_write | fs::perms::others_write);
    fs::create_directories(m_folder / "._QuorVane_.");
    // Set explicitly, since the mode of a newly created directory is subject to the umask. The
    // owner keeps full access, so TearDown can still remove it.
    fs::permissions(m_folder / "._QuorVane_.", fs::perms::owner_all | fs::perms::others_write);
    bool t_forwarded = true;
    // Here the return value itself is false, unlike a refusal or a time-out, which return true
    // with the flag cleared.
    EXPECT_FALSE(Start("Setup", std::string(), 0, t_forwarded));
    EXPECT_FALSE(t_forwarded);
    EXPECT_FALSE(ZVRelaunchIsRegistered());
}

} // namespace

#include "platform/queued_transfers.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/system_file_handle.h"

namespace
{
// A file in memory that refuses its nth write and notes the threads that wrote.
class CountingHandle : public ZVMemoryFileHandle
{
  public:
    explicit CountingHandle(size_t p_refused = SIZE_MAX) : m_refused(p_refused) {}
    bool Write(const void *p_bytes, size_t p_length) override
    {
        bool t_ok = m_writes != m_refused && ZVMemoryFileHandle::Write(p_bytes, p_length);
        m_elsewhere += std::this_thread::get_id() != m_owner;
        m_writes.fetch_add(1, std::memory_order_release);
        return t_ok;
    }
    std::string Held() const { return std::string(reinterpret_cast<const char *>(m_buffer), m_length); }

    size_t m_refused;
    std::atomic<size_t> m_writes{0};
    size_t m_elsewhere = 0;
    std::thread::id m_owner = std::this_thread::get_id();
};

// Handles are destroyed by their Close.
struct Closing
{
    CountingHandle *handle;
    explicit Closing(CountingHandle *p_handle) : handle(p_handle) {}
    ~Closing() { handle->Close(); }
    CountingHandle &operator*() const { return *handle; }
    CountingHandle *operator->() const { return handle; }
};

// Hands over one piece and, without waiting (which would write it here), sees the thread write it.
bool WrittenByTheThread(CountingHandle &x_handle)
{
    if (!ZVQueuedTransfersBegin(&x_handle) || !ZVQueuedTransfersPutWrite("thread", 6))
        return false;
    for (int i = 0; i < 20000 && x_handle.m_writes.load(std::memory_order_acquire) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ZVQueuedTransfersEnd() && x_handle.Held() == "thread" && x_handle.m_elsewhere == 1;
}

// Hands over the pieces (each must stay as it is until written), waiting for each to go before the
// next when asked; the run's answer.
bool WriteRun(CountingHandle &x_handle, const std::vector<std::string> &p_pieces)
{
    if (!ZVQueuedTransfersBegin(&x_handle))
        return false;
    bool t_ok = true;
    for (const std::string &t_piece : p_pieces)
        t_ok = ZVQueuedTransfersPutWrite(t_piece.data(), t_piece.size()) && ZVQueuedTransfersWait(2) && t_ok;
    return ZVQueuedTransfersEnd() && t_ok;
}
} // namespace

// The pieces are written in order (by the thread, or by the caller where it would wait for a thread that
// has not run); a refused one fails the run and nothing after it is tried, and the next run (also after
// the thread was finalised) starts clean. One run at a time.
TEST(QueuedTransfersTest, WritesInOrderStopsAtARefusalAndStartsEachRunClean)
{
    std::vector<std::string> t_pieces;
    for (int i = 0; i < 12; i++)
        t_pieces.push_back(std::string(1000 + i * 37, char('a' + i)));
    std::string t_all;
    for (const std::string &t_piece : t_pieces)
        t_all += t_piece;

    Closing t_whole(new CountingHandle());
    EXPECT_TRUE(WriteRun(*t_whole, t_pieces));
    EXPECT_EQ(t_whole->Held(), t_all);
    Closing t_threaded(new CountingHandle());
    EXPECT_TRUE(WrittenByTheThread(*t_threaded));

    Closing t_refusing(new CountingHandle(4));
    EXPECT_FALSE(WriteRun(*t_refusing, t_pieces));
    EXPECT_EQ(t_refusing->m_writes, 5u);
    EXPECT_EQ(t_refusing->Held(), t_all.substr(0, t_all.find('e')));

    ZVQueuedTransfersFinalize();
    Closing t_again(new CountingHandle());
    ASSERT_TRUE(ZVQueuedTransfersBegin(t_again.handle));
    Closing t_second(new CountingHandle());
    EXPECT_FALSE(ZVQueuedTransfersBegin(t_second.handle));
    EXPECT_TRUE(ZVQueuedTransfersPutWrite("one", 3));
    EXPECT_TRUE(ZVQueuedTransfersEnd());
    EXPECT_EQ(t_again->Held(), "one");
    EXPECT_FALSE(ZVQueuedTransfersPutWrite("late", 4));
    ZVQueuedTransfersFinalize();
    ZVQueuedTransfersFinalize();
}

// Reads fill the buffers handed over with the handle's next bytes in order, between writes too, and leave
// the handle after the last; a read that meets the end fails the run, nothing after it is tried, and the
// bytes the handle had are still all there.
TEST(QueuedTransfersTest, ReadsFillTheBuffersInOrderAndOneMeetingTheEndFailsTheRun)
{
    std::string t_text;
    for (int i = 0; i < 300; i++)
        t_text += char('a' + i % 26);
    Closing t_file(new CountingHandle());
    ASSERT_TRUE(t_file->Write(t_text.data(), t_text.size()));
    ASSERT_TRUE(t_file->Seek(0, kZVSeekFromStart));

    std::vector<std::string> t_buffers(6, std::string(50, '.'));
    ASSERT_TRUE(ZVQueuedTransfersBegin(t_file.handle));
    ZVQueuedRead t_first[] = {{t_buffers[0].data(), 50}, {t_buffers[1].data(), 50}, {t_buffers[2].data(), 50}};
    ASSERT_TRUE(ZVQueuedTransfersPutReads(t_first, 3));
    ZVQueuedRead t_next = {t_buffers[3].data(), 50};
    ASSERT_TRUE(ZVQueuedTransfersPutReads(&t_next, 1));
    ASSERT_TRUE(ZVQueuedTransfersWait(2));
    EXPECT_EQ(t_buffers[0] + t_buffers[1], t_text.substr(0, 100));
    // More than the ring holds are refused whole.
    std::vector<ZVQueuedRead> t_too_many(kZVQueuedTransfersMaximum + 1, ZVQueuedRead{t_buffers[5].data(), 1});
    EXPECT_FALSE(ZVQueuedTransfersPutReads(t_too_many.data(), uint32_t(t_too_many.size())));
    ZVQueuedRead t_last = {t_buffers[4].data(), 40};
    ASSERT_TRUE(ZVQueuedTransfersPutReads(&t_last, 1));
    EXPECT_TRUE(ZVQueuedTransfersEnd());
    EXPECT_EQ(t_buffers[5], std::string(50, '.'));
    EXPECT_EQ(t_buffers[2] + t_buffers[3] + t_buffers[4].substr(0, 40), t_text.substr(100, 140));
    EXPECT_EQ(t_buffers[4].substr(40), std::string(10, '.'));
    EXPECT_EQ(t_file->Tell(), 240u);

    // 60 bytes are left: the second read of 50 meets the end.
    std::vector<std::string> t_late(3, std::string(50, '.'));
    ASSERT_TRUE(ZVQueuedTransfersBegin(t_file.handle));
    ZVQueuedRead t_reads[] = {{t_late[0].data(), 50}, {t_late[1].data(), 50}, {t_late[2].data(), 50}};
    ASSERT_TRUE(ZVQueuedTransfersPutReads(t_reads, 3));
    EXPECT_FALSE(ZVQueuedTransfersEnd());
    EXPECT_EQ(t_late[0], t_text.substr(240, 50));
    EXPECT_EQ(t_late[2], std::string(50, '.'));
    EXPECT_EQ(t_file->Held(), t_text);
    ZVQueuedTransfersFinalize();
}

// A child forked while the parent's thread waits has no thread: its first run starts its own and
// writes; the parent's thread goes on serving the parent.
TEST(QueuedTransfersTest, AForkedChildStartsAThreadOfItsOwn)
{
    // The thread has run and waits: a fork while it is still being set up would copy whatever it held.
    Closing t_parent(new CountingHandle());
    ASSERT_TRUE(WrittenByTheThread(*t_parent));
    pid_t t_child = fork();
    ASSERT_GE(t_child, 0);
    if (t_child == 0)
    {
        // Without a thread of its own the child would wait for ever: the alarm ends it.
        alarm(20);
        Closing t_handle(new CountingHandle());
        Closing t_threaded(new CountingHandle());
        bool t_ok = WrittenByTheThread(*t_threaded) && WriteRun(*t_handle, {"in", " the ", "child"}) &&
                    t_handle->Held() == "in the child";
        _exit(t_ok ? 0 : 1);
    }
    int t_status = 0;
    ASSERT_EQ(waitpid(t_child, &t_status, 0), t_child);
    EXPECT_TRUE(WIFEXITED(t_status) && WEXITSTATUS(t_status) == 0) << t_status;
    Closing t_after(new CountingHandle());
    EXPECT_TRUE(WriteRun(*t_after, {"after"}));
    EXPECT_EQ(t_after->Held(), "after");
    ZVQueuedTransfersFinalize();
}

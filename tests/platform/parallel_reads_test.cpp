#include "platform/parallel_reads.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/parallel_tasks.h"
#include "platform/system_file_handle.h"

namespace
{
// A file of twice the parallel reads' least and a few bytes more, of bytes that tell their places apart,
// removed afterwards.
class ParallelReadsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_bytes.resize(2 * kZVParallelReadLeast + 12345);
        for (size_t i = 0; i < m_bytes.size(); i++)
            m_bytes[i] = char((i * 7 + i / 251 + i / 65521) & 0xFF);
        strcpy(m_path, "/tmp/zvprXXXXXX");
        int t_fd = mkstemp(m_path);
        ASSERT_GE(t_fd, 0);
        ASSERT_EQ(write(t_fd, m_bytes.data(), m_bytes.size()), ssize_t(m_bytes.size()));
        close(t_fd);
    }
    void TearDown() override
    {
        unlink(m_path);
        ZVParallelTasksFinalize();
    }
    int OpenDescriptor() const { return open(m_path, O_RDONLY); }

    std::string m_bytes;
    char m_path[32];
};
} // namespace

// The parts give the file's own bytes wherever the read starts, the descriptor stays where it stood, a
// read past the end gives what there is, and a descriptor that cannot be read fails with nothing counted.
TEST_F(ParallelReadsTest, PartsReadAtOnceGiveTheFileAndStopAtItsEnd)
{
    if (ZVParallelTasksHelperCount() != 0)
        EXPECT_TRUE(ZVParallelReadIsWorthIt(m_bytes.size()));
    EXPECT_FALSE(ZVParallelReadIsWorthIt(kZVParallelReadLeast - 1));
    int t_fd = OpenDescriptor();
    ASSERT_GE(t_fd, 0);
    ASSERT_EQ(lseek(t_fd, 5, SEEK_SET), 5);
    std::string t_read(m_bytes.size() + 100, '\0');
    size_t t_count = 0;
    ASSERT_TRUE(ZVParallelReadAt(t_fd, 4097, t_read.data(), m_bytes.size() - 4097, t_count));
    EXPECT_EQ(t_count, m_bytes.size() - 4097);
    EXPECT_TRUE(t_read.compare(0, t_count, m_bytes, 4097, t_count) == 0);
    EXPECT_EQ(lseek(t_fd, 0, SEEK_CUR), 5);

    ASSERT_TRUE(ZVParallelReadAt(t_fd, 0, t_read.data(), t_read.size(), t_count));
    EXPECT_EQ(t_count, m_bytes.size());
    EXPECT_TRUE(t_read.compare(0, t_count, m_bytes) == 0);
    close(t_fd);

    EXPECT_FALSE(ZVParallelReadAt(-1, 0, t_read.data(), m_bytes.size(), t_count));
    EXPECT_EQ(t_count, 0u);
}

// A long read of a descriptor's handle goes in parts from where the handle stands and leaves it after
// what it read, the put-back byte first; a mapped file's long read goes in parts from its view's
// position. Both say when the read met the end.
TEST_F(ParallelReadsTest, LongReadsOfFileHandlesGoInPartsFromTheirPositions)
{
    std::string t_read(m_bytes.size(), '\0');
    size_t t_count = 0;
    ZVSystemFileHandle *t_file = new ZVPosixFileHandle(OpenDescriptor(), false);
    ASSERT_TRUE(t_file->Seek(11, kZVSeekFromStart));
    ASSERT_TRUE(t_file->PutBack(m_bytes[10]));
    ASSERT_TRUE(t_file->Read(t_read.data(), m_bytes.size() - 10 - 99, t_count));
    EXPECT_EQ(t_count, m_bytes.size() - 10 - 99);
    EXPECT_FALSE(t_file->IsExhausted());
    EXPECT_TRUE(t_read.compare(0, t_count, m_bytes, 10, t_count) == 0);
    EXPECT_EQ(t_file->Tell(), m_bytes.size() - 99);
    ASSERT_TRUE(t_file->Seek(0, kZVSeekFromStart));
    ASSERT_TRUE(t_file->Read(t_read.data(), t_read.size(), t_count));
    EXPECT_EQ(t_read, m_bytes);
    ASSERT_TRUE(t_file->Seek(1, kZVSeekFromStart));
    ASSERT_TRUE(t_file->Read(t_read.data(), t_read.size(), t_count));
    EXPECT_EQ(t_count, m_bytes.size() - 1);
    EXPECT_TRUE(t_file->IsExhausted());
    EXPECT_EQ(t_file->Tell(), m_bytes.size());
    t_file->Close();

    int t_fd = OpenDescriptor();
    void *t_mapping = mmap(nullptr, m_bytes.size(), PROT_READ, MAP_PRIVATE, t_fd, 0);
    ASSERT_NE(t_mapping, MAP_FAILED);
    ZVSystemFileHandle *t_mapped = new ZVPosixMappedFileHandle(t_mapping, m_bytes.size(), t_fd);
    ASSERT_TRUE(t_mapped->Seek(3, kZVSeekFromStart));
    ASSERT_TRUE(t_mapped->Read(t_read.data(), t_read.size(), t_count));
    EXPECT_EQ(t_count, m_bytes.size() - 3);
    EXPECT_TRUE(t_mapped->IsExhausted());
    EXPECT_TRUE(t_read.compare(0, t_count, m_bytes, 3, t_count) == 0);
    EXPECT_EQ(t_mapped->Tell(), m_bytes.size());
    t_mapped->Close();
}

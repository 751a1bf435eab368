/*
 * Exercises file handles over memory views, growable buffers, caller's callbacks, descriptors and
 * mapped files, through the interface they share. A read answers in three parts that the tests
 * keep apart: whether it succeeded, how many bytes came, and whether it met the end. Meeting the
 * end with some bytes in hand is a success, while what a read with nothing left returns depends on
 * the kind of handle. The tests finish a handle with Close and do not use the pointer again.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/memory.h"
#include "platform/system_file_handle.h"

namespace
{

// start and asked are the input, count and exhausted the expected outcome. The end counts as met
// only when more is asked than is left: from 0, asking 4 of 4 bytes does not meet it, asking 10
// does.
struct MemoryReadCase
{
    const char *name;
    size_t start;
    size_t asked;
    size_t count;
    bool exhausted;
};

const MemoryReadCase kMemoryReads[] = {
    {"more than the view holds gives what there is", 0, 10, 4, true},
    {"exactly the rest is not the end", 0, 4, 4, false},
    {"part of the rest", 1, 2, 2, false},
    {"at the end gives nothing", 4, 1, 0, true},
};

TEST(SystemFileHandleTest, MemoryViewReadsTable)
{
    const char kBytes[] = "abcd";
    for (const MemoryReadCase &t_case : kMemoryReads)
    {
        SCOPED_TRACE(t_case.name);
        // The length 4 leaves out the terminating zero of the array, which has five bytes.
        ZVSystemFileHandle *t_handle = ZVSystemOpenMemory(kBytes, 4);
        ASSERT_TRUE(t_handle->Seek(int64_t(t_case.start), kZVSeekFromStart));
        char t_buffer[16];
        // 99 is no count in the table, so a Read that leaves the count unset does not pass.
        size_t t_count = 99;
        // For memory even a read at the very end succeeds, with a count of 0; only IsExhausted
        // tells it apart.
        EXPECT_TRUE(t_handle->Read(t_buffer, t_case.asked, t_count));
        EXPECT_EQ(t_count, t_case.count);
        EXPECT_EQ(t_handle->IsExhausted(), t_case.exhausted);
        EXPECT_EQ(std::string(t_buffer, t_count), std::string(kBytes + t_case.start, t_case.count));
        t_handle->Close();
    }
}

// position is where the handle must stand afterwards, so a refused seek expects the starting
// position 2 again.
struct SeekCase
{
    int64_t offset;
    int whence;
    bool ok;
    uint64_t position;
};

// From position 2 of a 4-byte view.
const SeekCase kMemorySeeks[] = {
    {4, kZVSeekFromStart, true, 4},  {5, kZVSeekFromStart, false, 2}, {-1, kZVSeekFromStart, false, 2},
    {2, kZVSeekFromCurrent, true, 4}, {-3, kZVSeekFromCurrent, false, 2}, {-4, kZVSeekFromEnd, true, 0},
    {1, kZVSeekFromEnd, false, 2},   {INT64_MAX, kZVSeekFromCurrent, false, 2},
};

TEST(SystemFileHandleTest, MemorySeeksStayWithinTheLength)
{
    for (const SeekCase &t_case : kMemorySeeks)
    {
        SCOPED_TRACE(t_case.offset);
        ZVSystemFileHandle *t_handle = ZVSystemOpenMemory("abcd", 4);
        ASSERT_TRUE(t_handle->Seek(2, kZVSeekFromStart));
        // The length itself is a valid position: 2 + 2 = 4 is accepted, while 5 and 2 - 3 = -1 are
        // refused. INT64_MAX from position 2 has a sum that does not fit in int64_t, and it must
        // be refused too.
        EXPECT_EQ(t_handle->Seek(t_case.offset, t_case.whence), t_case.ok);
        EXPECT_EQ(t_handle->Tell(), t_case.position);
        t_handle->Close();
    }
}

TEST(SystemFileHandleTest, ViewsRefuseWritesAndGrowableBuffersGrowByTheRule)
{
    ZVSystemFileHandle *t_view = ZVSystemOpenMemory("abcd", 4);
    EXPECT_FALSE(t_view->Write("x", 1));
    EXPECT_FALSE(t_view->Truncate());
    // The view's bytes are not the handle's to give away (the taker would free them).
    void *t_view_bytes = nullptr;
    size_t t_view_length = 0;
    EXPECT_FALSE(t_view->TakeBuffer(t_view_bytes, t_view_length));
    EXPECT_EQ(t_view_bytes, nullptr);
    EXPECT_EQ(t_view->GetFileSize(), 4u);
    t_view->Close();

    ZVMemoryFileHandle *t_buffer = static_cast<ZVMemoryFileHandle *>(ZVSystemOpenMemoryForWrite());
    ASSERT_TRUE(t_buffer->Write("x", 1));
    // Capacity and length are separate: one written byte already reserves 8192, while the file
    // size counts only what was written.
    EXPECT_EQ(t_buffer->GetCapacity(), 8192u);
    // Writing past the end of what was written leaves the gap inside the length.
    ASSERT_TRUE(t_buffer->Seek(1, kZVSeekFromStart));
    ASSERT_TRUE(t_buffer->Write("yz", 2));
    EXPECT_EQ(t_buffer->GetFileSize(), 3u);
    ASSERT_TRUE(t_buffer->Seek(1, kZVSeekFromStart));
    // Truncate cuts at the current position, so the seek back to 1 decides that one of the three
    // bytes remains.
    ASSERT_TRUE(t_buffer->Truncate());
    EXPECT_EQ(t_buffer->GetFileSize(), 1u);

    void *t_bytes;
    size_t t_length;
    // A successful take passes ownership to the caller, who frees the bytes with
    // ZVMemoryDeallocate. The handle still needs its own Close.
    ASSERT_TRUE(t_buffer->TakeBuffer(t_bytes, t_length));
    EXPECT_EQ(t_length, 1u);
    EXPECT_EQ(static_cast<char *>(t_bytes)[0], 'x');
    ZVMemoryDeallocate(t_bytes);
    // Emptied by the take: there is nothing more to hand over.
    EXPECT_FALSE(t_buffer->TakeBuffer(t_bytes, t_length));
    t_buffer->Close();
}

TEST(SystemFileHandleTest, GrowthRuleAndItsLimits)
{
    size_t t_capacity;
    ASSERT_TRUE(ZVMemoryFileHandle::GrowCapacity(4096, t_capacity));
    EXPECT_EQ(t_capacity, 8192u);
    // Growth is not doubling at every size: 4096 becomes 8192, but 8388608 gains only 1048576.
    ASSERT_TRUE(ZVMemoryFileHandle::GrowCapacity(8388608, t_capacity));
    EXPECT_EQ(t_capacity, 9437184u);
    // Sizes no capacity can follow are refused instead of wrapping to a small buffer.
    EXPECT_FALSE(ZVMemoryFileHandle::GrowCapacity(SIZE_MAX - 10, t_capacity));

    ZVSystemFileHandle *t_buffer = ZVSystemOpenMemoryForWrite();
    ASSERT_TRUE(t_buffer->Write("ab", 2));
    // Two bytes are held already, and 2 + (SIZE_MAX - 1) wraps to 0. The write must be refused
    // before it copies, since the source is nowhere near that long, and the length stays 2.
    EXPECT_FALSE(t_buffer->Write("x", SIZE_MAX - 1));
    EXPECT_EQ(t_buffer->GetFileSize(), 2u);
    t_buffer->Close();
}

TEST(SystemFileHandleTest, MemoryPutBackStepsBackOverTheBuffer)
{
    ZVSystemFileHandle *t_handle = ZVSystemOpenMemory("abcd", 4);
    // At position 0 there is no byte to step back over, so the put-back is refused.
    EXPECT_FALSE(t_handle->PutBack('z'));
    char t_byte;
    size_t t_count;
    ASSERT_TRUE(t_handle->Read(&t_byte, 1, t_count));
    // The byte given is not kept for a memory view: the position just moves back by one, and the
    // next read gives the view's own 'a' instead of 'z'.
    ASSERT_TRUE(t_handle->PutBack('z'));
    ASSERT_TRUE(t_handle->Read(&t_byte, 1, t_count));
    EXPECT_EQ(t_byte, 'a');
    t_handle->Close();
}

// The context shared by the three callbacks. Its position is the one cursor that reading advances,
// telling reports and seeking sets.
struct CustomSource
{
    const char *bytes;
    size_t length;
    size_t position;
};

ZVIOStatus CustomRead(void *p_context, void *p_buffer, size_t p_length, size_t &r_count)
{
    CustomSource &t_source = *static_cast<CustomSource *>(p_context);
    // The end is reported only when nothing is left on entry. A read that gets fewer bytes than
    // asked is still normal, and r_count is not set at the end.
    if (t_source.position == t_source.length)
        return kZVIOStatusEndOfFile;
    // Asked for 8 with 5 left, this gives 5 and moves the position to the length, so the next call
    // reports the end.
    r_count = std::min(p_length, t_source.length - t_source.position);
    memcpy(p_buffer, t_source.bytes + t_source.position, r_count);
    t_source.position += r_count;
    return kZVIOStatusNormal;
}

uint64_t CustomTell(void *p_context)
{
    return static_cast<CustomSource *>(p_context)->position;
}

ZVIOStatus CustomSeekSet(void *p_context, int64_t p_offset)
{
    static_cast<CustomSource *>(p_context)->position = size_t(p_offset);
    return kZVIOStatusNormal;
}

TEST(SystemFileHandleTest, CustomHandlesReadThroughTheirCallbacks)
{
    CustomSource t_source = {"hello", 5, 0};
    const ZVSystemFileCallbacks t_callbacks = {CustomRead, CustomTell, CustomSeekSet, nullptr};
    ZVSystemFileHandle *t_handle = ZVSystemOpenCustom(&t_callbacks, &t_source);
    char t_buffer[8];
    size_t t_count;
    ASSERT_TRUE(t_handle->Read(t_buffer, 8, t_count));
    EXPECT_EQ(std::string(t_buffer, t_count), "hello");
    // Unlike a memory view, a custom handle fails the read that finds nothing left.
    EXPECT_FALSE(t_handle->Read(t_buffer, 8, t_count));
    EXPECT_TRUE(t_handle->IsExhausted());
    EXPECT_TRUE(t_handle->Seek(1, kZVSeekFromStart));
    EXPECT_EQ(t_handle->Tell(), 1u);
    // Only seeks from the start are accepted here; CustomSeekSet takes an absolute offset.
    EXPECT_FALSE(t_handle->Seek(1, kZVSeekFromCurrent));
    EXPECT_FALSE(t_handle->Seek(0, kZVSeekFromEnd));
    EXPECT_FALSE(t_handle->Write("x", 1));
    t_handle->Close();
}

// A file of known bytes in the temporary folder, removed afterwards.
class FileHandleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        strcpy(m_path, "/tmp/zvfhXXXXXX");
        // mkstemp replaces the X's in place, so the path must be a writable array. Open and
        // TearDown then use the finished name.
        int t_fd = mkstemp(m_path);
        ASSERT_GE(t_fd, 0);
        ASSERT_EQ(write(t_fd, "abc", 3), 3);
        close(t_fd);
    }
    void TearDown() override { unlink(m_path); }
    // Each call opens the file anew, so every handle starts at offset 0 with a descriptor of its
    // own, which its Close closes.
    ZVSystemFileHandle *Open()
    {
        int t_fd = open(m_path, O_RDWR);
        return new ZVPosixFileHandle(t_fd, false);
    }
    char m_path[32];
};

TEST_F(FileHandleTest, ReadMeetingTheEndAnswersAlikeWithOrWithoutAPutBackByte)
{
    char t_buffer[10];
    size_t t_count;

    ZVSystemFileHandle *t_plain = Open();
    ASSERT_TRUE(t_plain->Seek(2, kZVSeekFromStart));
    EXPECT_TRUE(t_plain->Read(t_buffer, 10, t_count));
    EXPECT_EQ(t_count, 1u);
    EXPECT_TRUE(t_plain->IsExhausted());
    t_plain->Close();

    ZVSystemFileHandle *t_put_back = Open();
    ASSERT_TRUE(t_put_back->Seek(3, kZVSeekFromStart));
    // Offset 3 is the end of the file, so the put-back byte is all there is to read. The outcome
    // must match the plain case: success, one byte, end met.
    ASSERT_TRUE(t_put_back->PutBack('c'));
    EXPECT_TRUE(t_put_back->Read(t_buffer, 10, t_count));
    EXPECT_EQ(t_count, 1u);
    EXPECT_EQ(t_buffer[0], 'c');
    EXPECT_TRUE(t_put_back->IsExhausted());
    t_put_back->Close();
}

TEST_F(FileHandleTest, PutBackHoldsOneByteAndItComesFirst)
{
    ZVSystemFileHandle *t_handle = Open();
    // A file handle holds the byte aside instead of stepping back, so this works at offset 0 and
    // gives 'z' itself. There is room for one, hence the refusal of 'y'.
    EXPECT_TRUE(t_handle->PutBack('z'));
    EXPECT_FALSE(t_handle->PutBack('y'));
    char t_buffer[3];
    size_t t_count;
    // The held byte counts towards the length asked: 'z' and two bytes of the file fill the three,
    // and 'c' is left unread.
    EXPECT_TRUE(t_handle->Read(t_buffer, 3, t_count));
    EXPECT_EQ(std::string(t_buffer, t_count), "zab");
    EXPECT_FALSE(t_handle->IsExhausted());
    t_handle->Close();
}

TEST_F(FileHandleTest, WriteSeekTellTruncateAndSize)
{
    ZVSystemFileHandle *t_handle = Open();
    ASSERT_TRUE(t_handle->Seek(0, kZVSeekFromEnd));
    ASSERT_TRUE(t_handle->Write("defg", 4));
    EXPECT_EQ(t_handle->Tell(), 7u);
    // Three bytes and four appended make 7, and the size must include them before Flush is called.
    EXPECT_EQ(t_handle->GetFileSize(), 7u);
    // 7 - 2 = 5 is where Truncate then cuts.
    ASSERT_TRUE(t_handle->Seek(-2, kZVSeekFromCurrent));
    ASSERT_TRUE(t_handle->Truncate());
    EXPECT_EQ(t_handle->GetFileSize(), 5u);
    EXPECT_TRUE(t_handle->Flush());
    EXPECT_TRUE(t_handle->Sync());
    EXPECT_FALSE(t_handle->Seek(-1, kZVSeekFromStart));
    t_handle->Close();
}

TEST_F(FileHandleTest, AFileOnADescriptorOfAStandardStreamIsClosedButAStandardStreamIsNot)
{
    // A process started with its standard input closed gets descriptor 0 for the first file it opens.
    int t_saved = dup(0);
    ASSERT_GE(t_saved, 0);
    // POSIX gives open the lowest free descriptor, so closing 0 makes the next file take that
    // number.
    close(0);
    int t_fd = open(m_path, O_RDONLY);
    ASSERT_EQ(t_fd, 0);
    (new ZVPosixFileHandle(t_fd, false))->Close();
    // Must be asked before dup2 brings standard input back, because descriptor 0 is open again
    // after that.
    bool t_file_closed = fcntl(0, F_GETFD) < 0;
    ASSERT_EQ(dup2(t_saved, 0), 0);
    close(t_saved);
    EXPECT_TRUE(t_file_closed);

    (new ZVPosixFileHandle(0, true, true, true))->Close();
    // The same number 0 stays open this time: what the handle was told when constructed decides,
    // not the descriptor's number.
    EXPECT_GE(fcntl(0, F_GETFD), 0);
}

TEST(SystemFileHandleTest, PipeReadsNeverWaitAndReportTheHangUp)
{
    int t_fds[2];
    ASSERT_EQ(pipe(t_fds), 0);
    ZVSystemFileHandle *t_reader = new ZVPosixFileHandle(t_fds[0], true);
    char t_buffer[8];
    size_t t_count = 99;
    // An empty pipe whose writer is still open gives success with no bytes and no end, meaning
    // nothing has come yet.
    EXPECT_TRUE(t_reader->Read(t_buffer, 8, t_count));
    EXPECT_EQ(t_count, 0u);
    EXPECT_FALSE(t_reader->IsExhausted());

    ASSERT_EQ(write(t_fds[1], "hi", 2), 2);
    // Closing the only write end is the hang-up. Bytes already in the pipe still arrive first, and
    // only the read after them fails and reports the end.
    close(t_fds[1]);
    EXPECT_TRUE(t_reader->Read(t_buffer, 8, t_count));
    EXPECT_EQ(std::string(t_buffer, t_count), "hi");
    EXPECT_FALSE(t_reader->Read(t_buffer, 8, t_count));
    EXPECT_TRUE(t_reader->IsExhausted());
    t_reader->Close();
}

} // namespace

// A mapped file is read from the view in short reads and by the system in long ones: reads of every length,
// after a put-back and a seek, give the file's own bytes in turn, and a read past the end says so.
TEST(SystemFileHandleTest, MappedFileReadsGiveTheFileWhateverTheirLength)
{
    char t_path[32];
    strcpy(t_path, "/tmp/zvmapXXXXXX");
    int t_fd = mkstemp(t_path);
    ASSERT_GE(t_fd, 0);
    std::string t_bytes(size_t(1) << 20, '\0');
    // i * 7 alone would repeat every 256 bytes. Adding i / 251 shifts the pattern, so a read from
    // an offset wrong by 256 shows up as different bytes.
    for (size_t i = 0; i < t_bytes.size(); i++)
        t_bytes[i] = char((i * 7 + i / 251) & 0xFF);
    ASSERT_EQ(write(t_fd, t_bytes.data(), t_bytes.size()), ssize_t(t_bytes.size()));
    void *t_mapping = mmap(nullptr, t_bytes.size(), PROT_READ, MAP_PRIVATE, t_fd, 0);
    ASSERT_NE(t_mapping, MAP_FAILED);
    ZVSystemFileHandle *t_handle = new ZVPosixMappedFileHandle(t_mapping, t_bytes.size(), t_fd);

    std::string t_read(t_bytes.size() + 10, '\0');
    size_t t_at = 0, t_count = 0;
    // Short, long, short, so that the position must carry over each time the way of reading
    // changes. The three end at 300011.
    for (size_t t_length : {size_t(10), size_t(300000), size_t(1)})
    {
        ASSERT_TRUE(t_handle->Read(&t_read[t_at], t_length, t_count));
        EXPECT_EQ(t_count, t_length);
        t_at += t_count;
    }
    // Putting back the last byte moves the expected position to 300010. The next read must start
    // with that byte and then give the remaining 748565, with none lost or doubled.
    ASSERT_TRUE(t_handle->PutBack(t_read[t_at - 1]));
    t_at--;
    ASSERT_TRUE(t_handle->Read(&t_read[t_at], t_bytes.size(), t_count));
    EXPECT_EQ(t_count, t_bytes.size() - t_at);
    EXPECT_TRUE(t_handle->IsExhausted());
    t_at += t_count;
    EXPECT_EQ(t_read.substr(0, t_at), t_bytes);

    // Lands at 1048576 - 400000 = 648576 and also clears the end met before. The read then takes
    // exactly the rest, which does not count as meeting the end.
    ASSERT_TRUE(t_handle->Seek(-400000, kZVSeekFromEnd));
    ASSERT_TRUE(t_handle->Read(&t_read[0], 400000, t_count));
    EXPECT_EQ(t_count, 400000u);
    EXPECT_FALSE(t_handle->IsExhausted());
    EXPECT_EQ(t_read.substr(0, 400000), t_bytes.substr(t_bytes.size() - 400000));
    EXPECT_EQ(t_handle->Tell(), t_bytes.size());
    t_handle->Close();
    unlink(t_path);
}

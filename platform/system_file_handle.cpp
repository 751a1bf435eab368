#include "platform/system_file_handle.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "foundation/memory.h"
#include "platform/parallel_reads.h"
#include "platform/posix_private.h"

// Reads from files go in chunks of this size so that one huge read never asks the kernel for more than it
// hands over in one call anyway.
static constexpr size_t kZVFileReadChunk = 4194304;

// ---- Memory handle.

ZVMemoryFileHandle::ZVMemoryFileHandle(const void *p_bytes, size_t p_length)
    : m_buffer(static_cast<byte_t *>(const_cast<void *>(p_bytes))), m_length(p_length)
{
}

void ZVMemoryFileHandle::Close()
{
    if (m_capacity != 0)
        ZVMemoryDeallocate(m_buffer);
    delete this;
}

bool ZVMemoryFileHandle::Read(void *p_buffer, size_t p_length, size_t &r_count)
{
    size_t t_left = m_length - m_position;
    size_t t_count = p_length < t_left ? p_length : t_left;
    m_exhausted = t_left < p_length;
    if (t_count != 0)
        memcpy(p_buffer, m_buffer + m_position, t_count);
    m_position += t_count;
    r_count = t_count;
    return true;
}

bool ZVMemoryFileHandle::GrowCapacity(size_t p_needed, size_t &r_capacity)
{
    constexpr size_t kLarge = 8388608;
    constexpr size_t kMegabyte = 1048576;
    size_t t_size = p_needed;
    if (t_size >= kLarge)
    {
        if (t_size <= SIZE_MAX - t_size / 8)
            t_size += t_size / 8;
        if (t_size > SIZE_MAX - (kMegabyte - 1))
            return false;
        t_size = (t_size + kMegabyte - 1) & ~(kMegabyte - 1);
    }
    else
    {
        // The smallest power of two strictly above the size.
        size_t t_power = 1;
        while (t_power <= t_size)
            t_power <<= 1;
        t_size = t_power;
    }
    r_capacity = t_size;
    return true;
}

bool ZVMemoryFileHandle::Write(const void *p_bytes, size_t p_length)
{
    if (m_buffer != nullptr && m_capacity == 0)
        return false;
    if (p_length > SIZE_MAX - m_position)
        return false;
    size_t t_end = m_position + p_length;
    if (t_end > m_capacity)
    {
        // Room for a page beyond the write, so that runs of small writes do not reallocate each time.
        if (t_end > SIZE_MAX - 4096)
            return false;
        size_t t_capacity;
        if (!GrowCapacity((t_end + 4096) & ~size_t(4095), t_capacity))
            return false;
        byte_t *t_buffer;
        if (!ZVMemoryReallocate(m_buffer, t_capacity, t_buffer))
            return false;
        m_buffer = t_buffer;
        m_capacity = t_capacity;
    }
    if (p_length != 0)
        memcpy(m_buffer + m_position, p_bytes, p_length);
    m_position = t_end;
    if (m_position > m_length)
        m_length = m_position;
    m_exhausted = false;
    return true;
}

bool ZVMemoryFileHandle::Seek(int64_t p_offset, int p_whence)
{
    int64_t t_base = p_whence == kZVSeekFromCurrent ? int64_t(m_position)
                     : p_whence == kZVSeekFromEnd   ? int64_t(m_length)
                                                    : 0;
    if ((p_offset > 0 && t_base > INT64_MAX - p_offset))
        return false;
    int64_t t_position = t_base + p_offset;
    if (t_position < 0 || uint64_t(t_position) > m_length)
        return false;
    m_position = size_t(t_position);
    m_exhausted = false;
    return true;
}

bool ZVMemoryFileHandle::Truncate()
{
    if (m_buffer != nullptr && m_capacity == 0)
        return false;
    m_length = m_position;
    return true;
}

bool ZVMemoryFileHandle::PutBack(char)
{
    // The byte is still in the buffer: stepping back re-reads it.
    if (m_position == 0)
        return false;
    m_position -= 1;
    return true;
}

bool ZVMemoryFileHandle::TakeBuffer(void *&r_bytes, size_t &r_length)
{
    // A view's bytes belong to someone else: handing them over would have the caller free them.
    if (m_buffer != nullptr && m_capacity == 0)
        return false;
    byte_t *t_buffer = m_buffer;
    if (t_buffer != nullptr && m_capacity != 0 && m_length != 0 && m_length < m_capacity)
    {
        byte_t *t_shrunk;
        if (ZVMemoryReallocate(t_buffer, m_length, t_shrunk))
            t_buffer = t_shrunk;
    }
    r_bytes = t_buffer;
    r_length = m_length;
    m_buffer = nullptr;
    m_position = m_length = m_capacity = 0;
    m_exhausted = false;
    return r_bytes != nullptr;
}

// ---- Mapped file.

ZVPosixMappedFileHandle::ZVPosixMappedFileHandle(void *p_mapping, size_t p_length, int p_fd)
    : ZVMemoryFileHandle(p_mapping, p_length), m_mapping(p_mapping), m_mapping_length(p_length), m_fd(p_fd)
{
}

void ZVPosixMappedFileHandle::Close()
{
    if (m_mapping != nullptr)
        munmap(m_mapping, m_mapping_length);
    if (m_fd >= 0)
        close(m_fd);
    delete this;
}

// From this many bytes a read is the system's: it copies from its cache directly, where a copy from the
// view first has every page of the view mapped in (and out again at the close), a quarter more time.
static constexpr size_t kZVMappedDirectReadBytes = 262144;

bool ZVPosixMappedFileHandle::Read(void *p_buffer, size_t p_length, size_t &r_count)
{
    size_t t_left = m_length - m_position;
    size_t t_count = p_length < t_left ? p_length : t_left;
    if (t_count < kZVMappedDirectReadBytes || m_fd < 0)
        return ZVMemoryFileHandle::Read(p_buffer, p_length, r_count);
    byte_t *t_buffer = static_cast<byte_t *>(p_buffer);
    size_t t_done = 0;
    if (ZVParallelReadIsWorthIt(t_count))
        // A failed part reads as the end, as a failed read below does.
        ZVParallelReadAt(m_fd, m_position, t_buffer, t_count, t_done);
    else
        while (t_done < t_count)
        {
            ssize_t t_read = pread(m_fd, t_buffer + t_done, t_count - t_done, off_t(m_position + t_done));
            if (t_read < 0 && errno == EINTR)
                continue;
            if (t_read <= 0)
                break;
            t_done += size_t(t_read);
        }
    // Fewer bytes than the view holds only when the file was cut short since it was opened: the view's
    // pages past the new end could not be read either.
    m_exhausted = t_left < p_length || t_done < t_count;
    m_position += t_done;
    r_count = t_done;
    return true;
}

// ---- Custom handle.

ZVCustomFileHandle::ZVCustomFileHandle(const ZVSystemFileCallbacks *p_callbacks, void *p_context)
    : m_context(p_context), m_callbacks(p_callbacks)
{
}

void ZVCustomFileHandle::Close()
{
    delete this;
}

bool ZVCustomFileHandle::Read(void *p_buffer, size_t p_length, size_t &r_count)
{
    r_count = 0;
    if (m_callbacks == nullptr || m_callbacks->read == nullptr)
        return false;
    ZVIOStatus t_status = m_callbacks->read(m_context, p_buffer, p_length, r_count);
    if (t_status == kZVIOStatusEndOfFile)
    {
        m_exhausted = true;
        return false;
    }
    m_exhausted = false;
    return t_status == kZVIOStatusNormal;
}

bool ZVCustomFileHandle::Seek(int64_t p_offset, int p_whence)
{
    if (m_callbacks == nullptr)
        return false;
    if (p_whence == kZVSeekFromCurrent && m_callbacks->seek_current != nullptr)
        return m_callbacks->seek_current(m_context, p_offset) == kZVIOStatusNormal;
    if (p_whence == kZVSeekFromStart && m_callbacks->seek_set != nullptr)
        return m_callbacks->seek_set(m_context, p_offset) == kZVIOStatusNormal;
    return false;
}

uint64_t ZVCustomFileHandle::Tell()
{
    if (m_callbacks == nullptr || m_callbacks->tell == nullptr)
        return 0;
    return m_callbacks->tell(m_context);
}

// ---- Descriptor handle.

ZVPosixFileHandle::ZVPosixFileHandle(int p_fd, bool p_is_pipe, bool p_is_stdin, bool p_is_standard_stream)
    : m_fd(p_fd), m_is_pipe(p_is_pipe), m_is_stdin(p_is_stdin), m_is_standard_stream(p_is_standard_stream)
{
}

void ZVPosixFileHandle::Close()
{
    // The standard streams stay open for the rest of the process. A file may have any descriptor, 0 to 2
    // too when the process was started with a standard stream closed.
    if (m_fd >= 0 && !m_is_standard_stream)
        close(m_fd);
    delete this;
}

bool ZVPosixFileHandle::GetAvailable(size_t &r_count)
{
    int t_available = 0;
    if (m_fd < 0 || ioctl(m_fd, FIONREAD, &t_available) != 0)
        return false;
    r_count = size_t(t_available);
    return true;
}

bool ZVPosixFileHandle::ReadPipe(byte_t *p_buffer, size_t p_length, size_t &r_count)
{
    size_t t_available;
    if (!GetAvailable(t_available))
    {
        ZVPosixSetErrno(errno);
        m_exhausted = false;
        return false;
    }
    size_t t_delivered = 0;
    if (m_put_back >= 0 && p_length != 0)
    {
        p_buffer[t_delivered++] = byte_t(m_put_back);
        m_put_back = -1;
    }
    if (t_available == 0)
    {
        // Nothing held: the writer may still be writing, or may have closed its end. A hang-up with no data
        // is the end of the stream.
        pollfd t_poll = {m_fd, POLLIN, 0};
        if (t_delivered == 0 && poll(&t_poll, 1, 0) == 1 && (t_poll.revents & POLLHUP) != 0 &&
            (!GetAvailable(t_available) || t_available == 0))
        {
            m_exhausted = true;
            r_count = 0;
            return false;
        }
        m_exhausted = false;
        r_count = t_delivered;
        return true;
    }
    size_t t_want = p_length - t_delivered;
    if (t_want > t_available)
        t_want = t_available;
    if (t_want != 0)
    {
        ssize_t t_read;
        do
            t_read = read(m_fd, p_buffer + t_delivered, t_want);
        while (t_read < 0 && errno == EINTR);
        if (t_read < 0)
        {
            ZVPosixSetErrno(errno);
            m_exhausted = false;
            r_count = t_delivered;
            return false;
        }
        if (t_read == 0 && t_delivered == 0)
        {
            m_exhausted = true;
            r_count = 0;
            return false;
        }
        t_delivered += size_t(t_read);
    }
    m_exhausted = false;
    r_count = t_delivered;
    return true;
}

bool ZVPosixFileHandle::ReadFile(byte_t *p_buffer, size_t p_length, size_t &r_count)
{
    // A pending put-back byte is delivered first; the rest is read as a plain read is, so that meeting the
    // end answers the same with or without one (a partial count, true, the exhausted flag set).
    size_t t_done = 0;
    if (m_put_back >= 0 && p_length != 0)
    {
        p_buffer[t_done++] = byte_t(m_put_back);
        m_put_back = -1;
    }
    // A long read of a file that can be read at a position (not a terminal, say) goes in parts at once.
    off_t t_at;
    if (ZVParallelReadIsWorthIt(p_length - t_done) && (t_at = lseek(m_fd, 0, SEEK_CUR)) >= 0)
    {
        size_t t_read = 0;
        bool t_ok = ZVParallelReadAt(m_fd, uint64_t(t_at), p_buffer + t_done, p_length - t_done, t_read);
        t_done += t_read;
        if (lseek(m_fd, t_at + off_t(t_read), SEEK_SET) < 0 && t_ok)
        {
            ZVPosixSetErrno(errno);
            t_ok = false;
        }
        m_exhausted = t_ok && t_done < p_length;
        r_count = t_done;
        return t_ok;
    }
    while (t_done < p_length)
    {
        size_t t_chunk = p_length - t_done;
        if (t_chunk > kZVFileReadChunk)
            t_chunk = kZVFileReadChunk;
        ssize_t t_read = read(m_fd, p_buffer + t_done, t_chunk);
        if (t_read < 0)
        {
            if (errno == EINTR)
                continue;
            ZVPosixSetErrno(errno);
            r_count = t_done;
            return false;
        }
        if (t_read == 0)
        {
            m_exhausted = true;
            r_count = t_done;
            return true;
        }
        t_done += size_t(t_read);
    }
    m_exhausted = false;
    r_count = t_done;
    return true;
}

bool ZVPosixFileHandle::Read(void *p_buffer, size_t p_length, size_t &r_count)
{
    r_count = 0;
    if (m_fd < 0)
        return false;
    if (m_is_pipe)
        return ReadPipe(static_cast<byte_t *>(p_buffer), p_length, r_count);
    return ReadFile(static_cast<byte_t *>(p_buffer), p_length, r_count);
}

bool ZVPosixFileHandle::Write(const void *p_bytes, size_t p_length)
{
    if (m_is_stdin)
        return true;
    if (m_fd < 0)
        return false;
    const byte_t *t_bytes = static_cast<const byte_t *>(p_bytes);
    size_t t_done = 0;
    while (t_done < p_length)
    {
        ssize_t t_written = write(m_fd, t_bytes + t_done, p_length - t_done);
        if (t_written < 0)
        {
            if (errno == EINTR)
                continue;
            ZVPosixSetErrno(errno);
            return false;
        }
        t_done += size_t(t_written);
    }
    return true;
}

bool ZVPosixFileHandle::Seek(int64_t p_offset, int p_whence)
{
    int t_whence = p_whence == kZVSeekFromStart ? SEEK_SET : p_whence == kZVSeekFromEnd ? SEEK_END : SEEK_CUR;
    if (lseek(m_fd, off_t(p_offset), t_whence) < 0)
    {
        ZVPosixSetErrno(errno);
        return false;
    }
    // A byte put back belongs to the old position.
    m_put_back = -1;
    m_exhausted = false;
    return true;
}

bool ZVPosixFileHandle::Truncate()
{
    off_t t_position = lseek(m_fd, 0, SEEK_CUR);
    return t_position >= 0 && ftruncate(m_fd, t_position) == 0;
}

bool ZVPosixFileHandle::Sync()
{
    off_t t_position = lseek(m_fd, 0, SEEK_CUR);
    return t_position >= 0 && lseek(m_fd, t_position, SEEK_SET) >= 0;
}

bool ZVPosixFileHandle::Flush()
{
    // Pipes, terminals and the like cannot be synchronised; their bytes are already with the kernel.
    return fsync(m_fd) == 0 || errno == EINVAL || errno == EROFS;
}

bool ZVPosixFileHandle::PutBack(char p_char)
{
    if (m_put_back >= 0)
        return false;
    m_put_back = int32_t(uint8_t(p_char));
    return true;
}

uint64_t ZVPosixFileHandle::Tell()
{
    off_t t_position = lseek(m_fd, 0, SEEK_CUR);
    return t_position < 0 ? 0 : uint64_t(t_position);
}

void *ZVPosixFileHandle::GetFilePointer()
{
    return reinterpret_cast<void *>(intptr_t(m_fd));
}

uint64_t ZVPosixFileHandle::GetFileSize()
{
    struct stat t_stat;
    if (fstat(m_fd, &t_stat) != 0)
        return 0;
    return uint64_t(t_stat.st_size);
}

// ---- Creation.

ZVSystemFileHandle *ZVSystemOpenMemory(const void *p_bytes, size_t p_length)
{
    return new (std::nothrow) ZVMemoryFileHandle(p_bytes, p_length);
}

ZVSystemFileHandle *ZVSystemOpenMemoryForWrite()
{
    return new (std::nothrow) ZVMemoryFileHandle();
}

ZVSystemFileHandle *ZVSystemOpenCustom(const ZVSystemFileCallbacks *p_callbacks, void *p_context)
{
    return new (std::nothrow) ZVCustomFileHandle(p_callbacks, p_context);
}

/*
 * Cuts a read into parts, has the parallel tasks fill them straight into their places in the
 * caller's buffer, then adds up what arrived without a gap. Each part records its own progress and
 * error, so the threads share nothing they write to and need no lock. The results are read only
 * after the run has returned.
 */
#include "platform/parallel_reads.h"

#include <cerrno>

#include <unistd.h>

#include "platform/parallel_tasks.h"
#include "platform/posix_private.h"

namespace
{
// Parts are whole large pages of the buffer (the kernel's copy keeps the alignment the caller gave it),
// each read in calls no longer than the system hands over in one anyway.
constexpr size_t kZVParallelReadPartUnit = size_t(2) << 20;
constexpr size_t kZVParallelReadCall = size_t(4) << 20;

struct ZVParallelReadPart
{
    // Counted from the start of the whole read, so it serves both the buffer and the file offset.
    size_t start;
    size_t length;
    size_t done;
    int error;
};

struct ZVParallelRead
{
    int fd;
    uint64_t offset;
    char *buffer;
    // One more than the helpers, for the caller's own part.
    ZVParallelReadPart parts[kZVParallelTasksHelpersMaximum + 1];
};

void s_read_part(void *p_context, uint32_t p_index)
{
    ZVParallelRead &t_read = *static_cast<ZVParallelRead *>(p_context);
    ZVParallelReadPart &t_part = t_read.parts[p_index];
    while (t_part.done < t_part.length)
    {
        size_t t_call = t_part.length - t_part.done;
        if (t_call > kZVParallelReadCall)
            t_call = kZVParallelReadCall;
        size_t t_at = t_part.start + t_part.done;
        // pread takes its position as an argument, so the threads can share one descriptor.
        ssize_t t_got = pread(t_read.fd, t_read.buffer + t_at, t_call, off_t(t_read.offset + t_at));
        if (t_got < 0 && errno == EINTR)
            continue;
        // Kept in the part because errno belongs to the thread that made the call. At the end of
        // the file it stays 0 and the part is merely short.
        if (t_got < 0)
            t_part.error = errno;
        if (t_got <= 0)
            return;
        t_part.done += size_t(t_got);
    }
}
} // namespace

bool ZVParallelReadIsWorthIt(size_t p_length)
{
    return p_length >= kZVParallelReadLeast && ZVParallelTasksHelperCount() != 0;
}

bool ZVParallelReadAt(int p_fd, uint64_t p_offset, void *r_buffer, size_t p_length, size_t &r_count)
{
    ZVParallelRead t_read{p_fd, p_offset, static_cast<char *>(r_buffer), {}};
    uint32_t t_count = ZVParallelTasksHelperCount() + 1;
    size_t t_units = (p_length + kZVParallelReadPartUnit - 1) / kZVParallelReadPartUnit;
    if (t_units < t_count)
        t_count = uint32_t(t_units);
    // Rounded up to whole units: 20 MB with three helpers is 10 units for 4 parts, so 3 units
    // each, giving 6, 6, 6 and 2 MB. With 10 MB the rounding leaves only three parts: 4, 4 and 2
    // MB.
    size_t t_part_length = (t_units + t_count - 1) / t_count * kZVParallelReadPartUnit;
    uint32_t t_parts = 0;
    for (size_t t_start = 0; t_start < p_length && t_parts < t_count; t_start += t_part_length)
        t_read.parts[t_parts++] = {t_start, t_start + t_part_length < p_length ? t_part_length : p_length - t_start,
                                   0, 0};
    ZVParallelTasksRun(t_parts, s_read_part, &t_read);
    r_count = 0;
    for (uint32_t i = 0; i < t_parts; i++)
    {
        const ZVParallelReadPart &t_part = t_read.parts[i];
        r_count += t_part.done;
        // The first short part decides: if those 20 MB end after 10, the parts give 6 and 4 and
        // the count stops there. An error in a later part is not reported.
        if (t_part.done == t_part.length)
            continue;
        if (t_part.error != 0)
        {
            ZVPosixSetErrno(t_part.error);
            return false;
        }
        break;
    }
    return true;
}

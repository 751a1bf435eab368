// Long reads of a file at a position, in parts that the caller and the host's helper threads
// (platform/parallel_tasks.h) read at once. One processor's copy out of the system's cache into memory
// that is not in its own cache goes no faster than that processor's share of the memory's speed; a file
// of a hundred megabytes read by four took a third of the time it took one.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads shorter than this go on the caller's thread alone: the hand-over would cost more than it saved.
constexpr size_t kZVParallelReadLeast = size_t(8) << 20;

// Whether a read of this many bytes is worth splitting: long enough, and helpers to be had.
bool ZVParallelReadIsWorthIt(size_t p_length);

// Reads up to p_length bytes of the descriptor's file from p_offset into the buffer, leaving the
// descriptor's own position as it was. r_count is the bytes read from the start without a gap: fewer
// than asked when the file ends first or a read fails, and what any part read past that gap is not
// counted. False, with the error number recorded, when a read failed before the end of the file.
bool ZVParallelReadAt(int p_fd, uint64_t p_offset, void *r_buffer, size_t p_length, size_t &r_count);

// Writes to a file handle done by a thread of the host's while the caller fills the next buffer. The
// caller hands over whole buffers in order; the thread writes them in that order and, once one is
// refused, writes none after it. Between the start and the end of a run the handle is the thread's:
// the caller touches neither it nor a buffer it handed over until a wait says the buffer is written.
// One run at a time in the process; the thread is started by the first run and kept for the next.
#pragma once

#include <cstddef>
#include <cstdint>

class ZVSystemFileHandle;

// Starts a run of writes to the handle. False when a run is already going or no thread could be had:
// the caller then writes on its own thread.
bool ZVQueuedWritesBegin(ZVSystemFileHandle *p_handle);
// Hands over the bytes, to be written after every buffer handed over before. False (nothing is taken)
// once a write of the run was refused, or when more than kZVQueuedWritesMaximum are unwritten.
bool ZVQueuedWritesPut(const void *p_bytes, size_t p_length);
// Waits until no more than the count of handed-over buffers is unwritten; false once a write was refused.
bool ZVQueuedWritesWait(uint32_t p_unwritten);
// Waits for every buffer and ends the run (the handle is the caller's again); true when every write was
// done.
bool ZVQueuedWritesEnd();
// Ends the thread (a run going is waited for first). A later run starts another.
void ZVQueuedWritesFinalize();

constexpr uint32_t kZVQueuedWritesMaximum = 4;

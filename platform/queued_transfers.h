// Reads and writes of a file handle done by a thread of the host's while the caller works on the bytes
// of the one before: a save fills its next buffer while the last one is written, a load reads the buffer
// the thread filled while it fills the next. The caller hands over whole buffers in order; the thread
// reads or writes them in that order and, once one fails, does none after it. Between the start and the
// end of a run the handle is the thread's: the caller touches neither it nor a buffer it handed over
// until a wait says the buffer is done. One run at a time in the process; the thread is started by the
// first run and kept for the next.
#pragma once

#include <cstddef>
#include <cstdint>

class ZVSystemFileHandle;

// Starts a run on the handle, from where it stands, and wakes the thread to look for its first buffer.
// False when a run is already going or no thread could be had: the caller then reads or writes on its own
// thread.
bool ZVQueuedTransfersBegin(ZVSystemFileHandle *p_handle);
// Hands over the bytes, to be written after every buffer handed over before. False (nothing is taken)
// once a transfer of the run failed, or when more than kZVQueuedTransfersMaximum are not done.
bool ZVQueuedTransfersPutWrite(const void *p_bytes, size_t p_length);
// Hands over buffers to be filled with the handle's next bytes in their order, after every buffer handed
// over before, all at once (the thread is woken once for them). A read that meets the end before its
// buffer is full fails. False, with none taken, as for ZVQueuedTransfersPutWrite when any would be too many.
struct ZVQueuedRead
{
    void *bytes;
    size_t length;
};
bool ZVQueuedTransfersPutReads(const ZVQueuedRead *p_reads, uint32_t p_count);
// Waits until no more than the count of handed-over buffers is not done; false once a transfer failed.
bool ZVQueuedTransfersWait(uint32_t p_pending);
// Waits for every buffer and ends the run (the handle is the caller's again, standing after the last
// transfer); true when every transfer was done.
bool ZVQueuedTransfersEnd();
// Ends the thread (a run going is waited for first). A later run starts another.
void ZVQueuedTransfersFinalize();

constexpr uint32_t kZVQueuedTransfersMaximum = 8;

/*
 * Reads and writes a capsule: a raw deflate stream of tagged sections whose stored 32-bit words
 * are chained by XOR. The reader queues raw chunks, pulls them into a buffer, unchains whole
 * words, inflates on demand and hashes each plain byte as it is produced. The process loop cuts
 * the plain bytes into sections and hands each to a callback, together with the MD5 of everything
 * before it. In whole mode a section is buffered first and missing input just pauses the loop; in
 * streaming mode the callback reads from the inflater and the input must end cleanly. The writer
 * does the reverse and builds the chain last.
 */
#include "installer/project_capsule.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "foundation/memory.h"
#include "installer/md5.h"
#include "installer/project_capsule_private.h"
#include "platform/system_file_handle.h"

namespace
{

// ---- MD5 over the decompressed bytes. The per-section digest is a finalised copy; the running state goes on.

bool Md5FinalCopy(const ZVMd5 &p_md5, uint8_t *r_digest)
{
    // The peek writes a full MD5 into the caller's buffer, which is sized by the capsule's
    // constant, so the two sizes must agree.
    static_assert(kZVMd5DigestSize == kZVCapsuleDigestSize, "the capsule's digest is an MD5");
    ZVMd5Peek(p_md5, r_digest);
    return true;
}

uint32_t ReadBigEndian32(const uint8_t *p_bytes)
{
    return uint32_t(p_bytes[0]) << 24 | uint32_t(p_bytes[1]) << 16 | uint32_t(p_bytes[2]) << 8 | uint32_t(p_bytes[3]);
}

void WriteBigEndian32(uint32_t p_value, uint8_t *p_bytes)
{
    p_bytes[0] = uint8_t(p_value >> 24);
    p_bytes[1] = uint8_t(p_value >> 16);
    p_bytes[2] = uint8_t(p_value >> 8);
    p_bytes[3] = uint8_t(p_value);
}

// Sections and the deflate stream are padded to 4 bytes: 5 becomes 8, and 8 stays 8. The 64-bit
// type matters for lengths near the 32-bit limit, where 0xFFFFFFFD must round to 0x100000000 and
// not wrap to 0.
uint64_t RoundUpToWord(uint64_t p_value)
{
    return (p_value + 3) & ~uint64_t(3);
}

} // namespace

// ---- The reader's state.

struct ZVCapsuleChunk
{
    ZVCapsuleChunk *next;
    // Bytes of this chunk not yet pulled; the reader's raw_total is the sum of these over the
    // queue.
    uint32_t remaining;
    // Null for a chunk that is backed by a file.
    const uint8_t *memory;
    ZVSystemFileHandle *file;
    // Offset of the next byte to pull, in the memory block or in the file.
    uint32_t position;
    // True when the caller keeps ownership of the memory; otherwise releasing the chunk frees the
    // memory or closes the file.
    bool borrowed;
};

// State of one reader. Raw bytes wait in the chunk queue, then in raw, and leave the inflater
// either into the section buffer or straight into a streamed read.
struct ZVCapsuleReader
{
    ZVCapsuleChunk *chunks;
    ZVCapsuleChunk *last_chunk;
    // Bytes still queued in chunks, not counting those already moved into raw. Pull relies on it
    // to know that the queue cannot run dry halfway through a copy.
    uint32_t raw_total;

    // The mode belongs to the whole reader, not to a chunk: each successful fill call overwrites
    // it.
    bool streaming;
    // Set when a section exceeds the whole-section limit. It makes further processing in whole
    // mode return at once until streaming is turned on.
    bool section_too_large;
    // No further input will be fed to the inflater, because the deflate stream ended or a
    // streaming pull came up short.
    bool inflater_finished;
    // The inflater reported the end of the deflate stream (as opposed to the input running out).
    bool stream_ended;

    // Unchained input for the inflater, followed by one held-back word that is still chained.
    // raw_fill counts that word too.
    uint8_t *raw;
    uint32_t raw_fill;
    uint32_t raw_capacity;

    // In whole mode this collects the header, the body and the padding; in streaming mode only the
    // header is read into it.
    uint8_t *section;
    uint32_t section_fill;
    uint32_t section_capacity;

    z_stream inflater;
    bool inflater_ready;
    ZVMd5 md5;
    // MD5 of the plain bytes up to the end of the previous section. It stays fixed while the
    // current section's bytes go on feeding md5, so a checksum section can be compared with it.
    uint8_t digest[kZVCapsuleDigestSize];

    // Unpadded body length while the callback runs, then raised to the padded length so that the
    // padding can be skipped as well.
    uint64_t section_length;
    // Offset of the next byte the callback will receive; a pending step back is already
    // subtracted.
    uint64_t section_position;
    bool step_back_pending;
    // A byte was delivered since the last skip: stepping back may give it again.
    bool has_last_byte;
    // Copy of the last byte delivered. The inflater cannot go backwards, so this is the only byte
    // that can be given again.
    uint8_t step_back_byte;

    ZVCapsuleSectionCallback callback;
    void *context;
};

namespace
{

// An owned file handle is closed here, as soon as its chunk is drained or when the reader is
// destroyed, so two chunks must not share one handle.
void ReleaseChunk(ZVCapsuleChunk *p_chunk)
{
    if (!p_chunk->borrowed)
    {
        if (p_chunk->file != nullptr)
            p_chunk->file->Close();
        ZVMemoryDeallocate(const_cast<uint8_t *>(p_chunk->memory));
    }
    ZVMemoryDelete(p_chunk);
}

// Queues a chunk at the tail. On failure nothing is queued and the caller still owns the memory or
// the file, which is why the copying variant frees its copy itself.
bool AppendChunk(ZVCapsuleReader *p_reader, const uint8_t *p_memory, ZVSystemFileHandle *p_file, uint32_t p_position,
                 uint32_t p_length, bool p_borrowed)
{
    // The raw total is a 32-bit count, as is every offset the format has.
    if (uint64_t(p_reader->raw_total) + p_length > UINT32_MAX)
        return false;
    ZVCapsuleChunk *t_chunk;
    // The next pointer is not set below, so the queue relies on ZVMemoryNew delivering a zeroed
    // chunk.
    if (!ZVMemoryNew(t_chunk))
        return false;
    t_chunk->remaining = p_length;
    t_chunk->memory = p_memory;
    t_chunk->file = p_file;
    t_chunk->position = p_position;
    t_chunk->borrowed = p_borrowed;
    if (p_reader->last_chunk == nullptr)
        p_reader->chunks = t_chunk;
    else
        p_reader->last_chunk->next = t_chunk;
    p_reader->last_chunk = t_chunk;
    p_reader->raw_total += p_length;
    return true;
}

// Raw bytes from the chunks, front to back. Asked for more than remains, it delivers what remains rounded
// down to whole words: a stray tail of 1-3 bytes is never pulled, and the section loop then fails on it.
bool Pull(ZVCapsuleReader *p_reader, uint8_t *p_buffer, uint32_t p_count, uint32_t &r_got)
{
    r_got = 0;
    if (p_count == 0 || p_reader->chunks == nullptr)
        return true;
    // With 10 bytes left and 64 asked for, 8 are delivered and 2 stay in raw_total, where the
    // final check of a streamed capsule finds them.
    if (p_count > p_reader->raw_total)
        p_count = p_reader->raw_total & ~3u;
    uint32_t t_done = 0;
    while (t_done < p_count)
    {
        ZVCapsuleChunk *t_chunk = p_reader->chunks;
        uint32_t t_take = p_count - t_done;
        if (t_take > t_chunk->remaining)
            t_take = t_chunk->remaining;
        if (t_chunk->file != nullptr)
        {
            // The seek before each read makes the chunk independent of where the handle was left.
            // A short read is an error, since the chunk promised that many bytes.
            size_t t_read = 0;
            if (!t_chunk->file->Seek(int64_t(t_chunk->position), kZVSeekFromStart) ||
                !t_chunk->file->Read(p_buffer + t_done, t_take, t_read) || t_read != t_take)
                return false;
        }
        else
            memcpy(p_buffer + t_done, t_chunk->memory + t_chunk->position, t_take);
        t_chunk->position += t_take;
        t_chunk->remaining -= t_take;
        p_reader->raw_total -= t_take;
        t_done += t_take;
        // Drained chunks go at once, which also steps over empty ones; clearing last_chunk lets a
        // later append start a new queue.
        if (t_chunk->remaining == 0)
        {
            p_reader->chunks = t_chunk->next;
            if (p_reader->chunks == nullptr)
                p_reader->last_chunk = nullptr;
            ReleaseChunk(t_chunk);
        }
    }
    r_got = p_count;
    return true;
}

} // namespace

// Undoes the chain in place and leaves the last word as it is, since its successor is not there
// yet. Stored words 5, 3, 6 become 5^3=6 and 3^6=5, and the 6 stays chained. The next call must
// start at that word. With fewer than two words nothing changes.
void ZVCapsuleUnchainWords(uint8_t *x_words, size_t p_count)
{
    // Each word is XORed with its stored successor, front to back, so the successor is still unchanged.
    for (size_t i = 0; i + 1 < p_count; i++)
        for (size_t j = 0; j < 4; j++)
            x_words[i * 4 + j] ^= x_words[(i + 1) * 4 + j];
}

// Decompressed bytes into p_buffer. The raw buffer keeps the word alignment of the chain: the last word
// pulled is held back, still chained, until its successor arrives (or for good, when it ends the chain).
bool ZVCapsuleReaderRead(ZVCapsuleReader *p_reader, uint8_t *p_buffer, uint32_t p_count, uint32_t &r_produced)
{
    r_produced = 0;
    if (p_count == 0)
        return true;
    z_stream &t_z = p_reader->inflater;
    t_z.next_out = p_buffer;
    t_z.avail_out = p_count;
    for (;;)
    {
        // Inflating comes before pulling, because the inflater may still hold output or input from
        // the last call. Z_BUF_ERROR is not among the failures: it only says that no progress was
        // possible, as on the very first pass with no input.
        int t_result = inflate(&t_z, Z_NO_FLUSH);
        if (t_result == Z_DATA_ERROR || t_result == Z_STREAM_ERROR || t_result == Z_MEM_ERROR ||
            t_result == Z_NEED_DICT)
            return false;
        if (t_result == Z_STREAM_END)
        {
            p_reader->inflater_finished = true;
            p_reader->stream_ended = true;
        }
        // Stopping as soon as the buffer is full keeps the running MD5 exactly at the bytes asked
        // for, which the digests taken between sections depend on.
        if (t_z.avail_out == 0 || p_reader->inflater_finished)
            break;
        // Without another whole word the held-back word cannot be unchained, so the call ends with
        // what it has; a short count is not an error here.
        if (p_reader->raw_total < 4)
            break;

        uint32_t t_consumed = uint32_t(t_z.next_in - p_reader->raw);
        // Once little unread input is left, the consumed front is dropped to make room, but only
        // in whole words so that the chain stays aligned. With 10 bytes consumed of 16, 8 are
        // dropped, next_in lands at offset 2 and raw_fill becomes 8.
        if (p_reader->raw_fill - t_consumed < 16)
        {
            uint32_t t_drop = t_consumed & ~3u;
            memmove(p_reader->raw, p_reader->raw + t_drop, p_reader->raw_fill - t_drop);
            p_reader->raw_fill -= t_drop;
            t_z.next_in -= t_drop;
        }

        // The end of the inflater's input is where the held-back word starts, or offset 0 before
        // the first pull. Unchaining resumes there.
        uint32_t t_input_end = uint32_t(t_z.next_in - p_reader->raw) + t_z.avail_in;
        uint32_t t_ask = p_reader->raw_capacity - p_reader->raw_fill;
        if (t_ask > kZVCapsuleBufferSize)
            t_ask = kZVCapsuleBufferSize;
        uint32_t t_got;
        if (!Pull(p_reader, p_reader->raw + p_reader->raw_fill, t_ask, t_got))
            return false;
        // In streaming mode a short pull means the input is used up. The loop still makes one more
        // inflate pass over the new bytes and then stops; stream_ended stays false unless the
        // inflater itself reports the end.
        if (p_reader->streaming && t_got < t_ask)
            p_reader->inflater_finished = true;
        p_reader->raw_fill += t_got;
        // Nothing new can arrive in this pass (a full buffer the inflater has not drained).
        if (t_got == 0)
            break;

        ZVCapsuleUnchainWords(p_reader->raw + t_input_end, (p_reader->raw_fill - t_input_end) / 4);
        // The newest word is kept from the inflater. If the first pull brings 12 bytes, two words
        // are unchained and avail_in is 8; after 8 more bytes the third and fourth words follow
        // and the fifth waits.
        uint32_t t_usable = p_reader->raw_fill >= 4 ? p_reader->raw_fill - 4 : 0;
        uint32_t t_start = uint32_t(t_z.next_in - p_reader->raw);
        t_z.avail_in = t_usable > t_start ? t_usable - t_start : 0;
    }
    r_produced = p_count - t_z.avail_out;
    // Hashing happens on production, so padding and skipped bytes count in the digest just like
    // delivered ones.
    if (r_produced != 0)
        ZVMd5Update(p_reader->md5, p_buffer, r_produced);
    return true;
}

// Fills the section buffer up to p_size bytes (fewer when the input ends).
bool ZVCapsuleReaderEnsure(ZVCapsuleReader *p_reader, uint32_t p_size)
{
    if (p_reader->section_fill >= p_size)
        return true;
    if (p_size > p_reader->section_capacity)
    {
        // Capacity grows to the next multiple of the buffer size. Only the capacity is rounded:
        // the read below asks for exactly the missing bytes, so nothing of the next section is
        // inflated or hashed early.
        uint64_t t_capacity =
            (uint64_t(p_size) + kZVCapsuleBufferSize - 1) / kZVCapsuleBufferSize * kZVCapsuleBufferSize;
        if (t_capacity > UINT32_MAX)
            return false;
        uint8_t *t_section;
        if (!ZVMemoryReallocate(p_reader->section, size_t(t_capacity), t_section))
            return false;
        p_reader->section = t_section;
        p_reader->section_capacity = uint32_t(t_capacity);
    }
    uint32_t t_produced;
    if (!ZVCapsuleReaderRead(p_reader, p_reader->section + p_reader->section_fill, p_size - p_reader->section_fill,
                             t_produced))
        return false;
    p_reader->section_fill += t_produced;
    return true;
}

// ---- The streamed section: reads decompress on demand and never run past the section's end.

namespace
{

ZVIOStatus SectionStreamRead(void *p_context, void *p_buffer, size_t p_count, size_t &r_delivered)
{
    ZVCapsuleReader *t_reader = static_cast<ZVCapsuleReader *>(p_context);
    uint8_t *t_out = static_cast<uint8_t *>(p_buffer);
    r_delivered = 0;
    if (p_count == 0)
        return kZVIOStatusNormal;
    size_t t_delivered = 0;
    // The stepped-back byte was inflated and hashed when first delivered, so it is handed out
    // again without touching the inflater.
    if (t_reader->step_back_pending)
    {
        t_out[0] = t_reader->step_back_byte;
        t_reader->step_back_pending = false;
        t_delivered = 1;
        t_reader->section_position += 1;
    }
    uint64_t t_left = t_reader->section_length - t_reader->section_position;
    uint64_t t_want = p_count - t_delivered;
    if (t_want > t_left)
        t_want = t_left;
    while (t_want > 0)
    {
        uint32_t t_step = t_want > UINT32_MAX ? UINT32_MAX : uint32_t(t_want);
        uint32_t t_produced;
        if (!ZVCapsuleReaderRead(t_reader, t_out + t_delivered, t_step, t_produced))
            return kZVIOStatusError;
        t_delivered += t_produced;
        t_reader->section_position += t_produced;
        t_want -= t_produced;
        // Input that ends inside the section gives a short count with normal status. The skip
        // after the callback then cannot reach the section's end, and processing fails there.
        if (t_produced < t_step)
            break;
    }
    if (t_delivered > 0)
    {
        t_reader->step_back_byte = t_out[t_delivered - 1];
        t_reader->has_last_byte = true;
    }
    r_delivered = t_delivered;
    return kZVIOStatusNormal;
}

uint64_t SectionStreamTell(void *p_context)
{
    return static_cast<ZVCapsuleReader *>(p_context)->section_position;
}

// Moves forward only, by inflating and discarding; a target behind the current position is
// refused. The discarded bytes still enter the MD5.
ZVIOStatus SectionStreamSeek(void *p_context, int64_t p_offset)
{
    ZVCapsuleReader *t_reader = static_cast<ZVCapsuleReader *>(p_context);
    if (p_offset < 0 || uint64_t(p_offset) < t_reader->section_position)
        return kZVIOStatusError;
    uint64_t t_target = uint64_t(p_offset);
    if (t_target == t_reader->section_position)
        return kZVIOStatusNormal;
    if (t_target > t_reader->section_length)
        return kZVIOStatusError;
    uint64_t t_skip = t_target - t_reader->section_position;
    // The pending byte has already left the inflater, so it counts as skipped without a read: from
    // position 9 to 20 the skip is 11 bytes, of which 10 are inflated.
    if (t_reader->step_back_pending)
    {
        t_reader->step_back_pending = false;
        t_reader->section_position += 1;
        t_skip -= 1;
    }
    // The skipped bytes are not delivered: a step back after a skip has nothing to give again.
    t_reader->has_last_byte = false;
    uint8_t t_scratch[kZVCapsuleBufferSize];
    while (t_skip > 0)
    {
        uint32_t t_step = t_skip > sizeof(t_scratch) ? uint32_t(sizeof(t_scratch)) : uint32_t(t_skip);
        uint32_t t_produced;
        if (!ZVCapsuleReaderRead(t_reader, t_scratch, t_step, t_produced) || t_produced != t_step)
            return kZVIOStatusError;
        t_reader->section_position += t_step;
        t_skip -= t_step;
    }
    return kZVIOStatusNormal;
}

// Accepts exactly one byte back, once per delivered byte. It fails at the section's start, after a
// skip, and while an earlier step back is still pending.
ZVIOStatus SectionStreamStepBack(void *p_context, int64_t p_offset)
{
    ZVCapsuleReader *t_reader = static_cast<ZVCapsuleReader *>(p_context);
    if (p_offset != -1 || t_reader->step_back_pending || !t_reader->has_last_byte || t_reader->section_position == 0)
        return kZVIOStatusError;
    t_reader->section_position -= 1;
    t_reader->step_back_pending = true;
    return kZVIOStatusNormal;
}

const ZVSystemFileCallbacks kSectionStreamCallbacks = {SectionStreamRead, SectionStreamTell, SectionStreamSeek,
                                                       SectionStreamStepBack};

// The section's stream is as long as the section: readers that take a whole stream at once ask its size.
class SectionStream : public ZVCustomFileHandle
{
  public:
    explicit SectionStream(ZVCapsuleReader *p_reader)
        : ZVCustomFileHandle(&kSectionStreamCallbacks, p_reader), m_reader(p_reader)
    {
    }
    uint64_t GetFileSize() override { return m_reader->section_length; }

  private:
    ZVCapsuleReader *m_reader;
};

} // namespace

// ---- Public reader operations.

bool ZVCapsuleReaderCreate(ZVCapsuleSectionCallback p_callback, void *p_context, ZVCapsuleReader *&r_reader)
{
    ZVCapsuleReader *t_reader;
    // Destroying a half-built reader and the first digest both rely on ZVMemoryNew zeroing the
    // object, as does zlib, which reads the allocator fields of the stream.
    if (!ZVMemoryNew(t_reader))
        return false;
    if (!ZVMemoryAllocate(kZVCapsuleBufferSize, t_reader->raw) ||
        !ZVMemoryAllocate(kZVCapsuleBufferSize, t_reader->section))
    {
        ZVCapsuleReaderDestroy(t_reader);
        return false;
    }
    t_reader->raw_capacity = kZVCapsuleBufferSize;
    t_reader->section_capacity = kZVCapsuleBufferSize;
    t_reader->inflater.next_in = t_reader->raw;
    t_reader->inflater.avail_in = 0;
    t_reader->inflater.next_out = nullptr;
    t_reader->inflater.avail_out = 0;
    // Negative window bits select raw deflate with a 32 KB window. There is no zlib header or
    // trailer, so corruption that still inflates shows only through the MD5 digests.
    if (inflateInit2(&t_reader->inflater, -15) != Z_OK)
    {
        ZVCapsuleReaderDestroy(t_reader);
        return false;
    }
    t_reader->inflater_ready = true;
    ZVMd5Init(t_reader->md5);
    t_reader->callback = p_callback;
    t_reader->context = p_context;
    r_reader = t_reader;
    return true;
}

void ZVCapsuleReaderDestroy(ZVCapsuleReader *p_reader)
{
    if (p_reader == nullptr)
        return;
    while (p_reader->chunks != nullptr)
    {
        ZVCapsuleChunk *t_chunk = p_reader->chunks;
        p_reader->chunks = t_chunk->next;
        ReleaseChunk(t_chunk);
    }
    if (p_reader->inflater_ready)
        inflateEnd(&p_reader->inflater);
    ZVMemoryDeallocate(p_reader->raw);
    ZVMemoryDeallocate(p_reader->section);
    ZVMemoryDelete(p_reader);
}

// The bytes are borrowed and must stay valid until they have been pulled or the reader is
// destroyed.
bool ZVCapsuleReaderFillFromMemory(ZVCapsuleReader *p_reader, const void *p_bytes, uint32_t p_length, bool p_streaming)
{
    if (!AppendChunk(p_reader, static_cast<const uint8_t *>(p_bytes), nullptr, 0, p_length, true))
        return false;
    p_reader->streaming = p_streaming;
    return true;
}

bool ZVCapsuleReaderFillFromCopy(ZVCapsuleReader *p_reader, const void *p_bytes, uint32_t p_length, bool p_streaming)
{
    uint8_t *t_copy;
    if (!ZVMemoryAllocateCopy(p_bytes, p_length, t_copy))
        return false;
    if (!AppendChunk(p_reader, t_copy, nullptr, 0, p_length, false))
    {
        ZVMemoryDeallocate(t_copy);
        return false;
    }
    p_reader->streaming = p_streaming;
    return true;
}

// On success the reader owns the handle and closes it after its last byte; on failure the caller
// keeps it.
bool ZVCapsuleReaderAppendFileChunk(ZVCapsuleReader *p_reader, ZVSystemFileHandle *p_file, uint32_t p_offset,
                                    uint32_t p_length, bool p_streaming)
{
    if (!AppendChunk(p_reader, nullptr, p_file, p_offset, p_length, false))
        return false;
    p_reader->streaming = p_streaming;
    return true;
}

// Queued chunks and a header already read stay in place, so after a section was found too large,
// streaming can be turned on and processing called again.
void ZVCapsuleReaderSetStreaming(ZVCapsuleReader *p_reader, bool p_streaming)
{
    p_reader->streaming = p_streaming;
}

bool ZVCapsuleReaderIsSectionTooLarge(ZVCapsuleReader *p_reader)
{
    return p_reader->section_too_large;
}

// Returns the header's size, or 0 when more bytes are needed. The top bit of the first word marks
// the 8-byte form, whose second word carries the upper 24 bits of the kind and the upper 8 bits of
// the length. 0x85000010 followed by 0x00000101 gives kind 0x85 and length 0x01000010.
uint32_t ZVCapsuleDecodeHeader(const uint8_t *p_bytes, size_t p_available, uint32_t &r_kind, uint32_t &r_length)
{
    if (p_available < 4)
        return 0;
    uint32_t t_first = ReadBigEndian32(p_bytes);
    r_kind = (t_first >> 24) & 0x7f;
    r_length = t_first & 0xffffff;
    if ((t_first & 0x80000000u) == 0)
        return 4;
    if (p_available < 8)
        return 0;
    uint32_t t_second = ReadBigEndian32(p_bytes + 4);
    r_kind |= (t_second >> 8) << 7;
    r_length |= (t_second & 0xff) << 24;
    return 8;
}

// Picks the 4-byte form when the kind fits 7 bits and the length 24: kind 2 with length 10 becomes
// 0x0200000A. The 8-byte form holds 31 bits of kind, so a higher bit would be lost.
uint32_t ZVCapsuleEncodeHeader(uint32_t p_kind, uint32_t p_length, uint8_t *p_bytes)
{
    if (p_kind < 0x80 && p_length < 0x1000000)
    {
        WriteBigEndian32(p_kind << 24 | p_length, p_bytes);
        return 4;
    }
    WriteBigEndian32(0x80000000u | (p_kind & 0x7f) << 24 | (p_length & 0xffffff), p_bytes);
    WriteBigEndian32(((p_kind >> 7) & 0xffffff) << 8 | p_length >> 24, p_bytes + 4);
    return 8;
}

// Delivers sections until the input runs out. In whole mode an incomplete section stays in the
// buffer and the result is true, so the caller can queue more chunks and call again; in streaming
// mode the input must end exactly at the capsule's end.
bool ZVCapsuleReaderProcess(ZVCapsuleReader *p_reader)
{
    if (!p_reader->streaming && p_reader->section_too_large)
        return true;
    for (;;)
    {
        if (!ZVCapsuleReaderEnsure(p_reader, 4))
            return false;
        if (p_reader->section_fill < 4)
            break;
        uint32_t t_kind, t_length;
        uint32_t t_header = ZVCapsuleDecodeHeader(p_reader->section, p_reader->section_fill, t_kind, t_length);
        if (t_header == 0)
        {
            if (!ZVCapsuleReaderEnsure(p_reader, 8))
                return false;
            if (p_reader->section_fill < 8)
                break;
            t_header = ZVCapsuleDecodeHeader(p_reader->section, p_reader->section_fill, t_kind, t_length);
        }

        ZVSystemFileHandle *t_stream;
        if (!p_reader->streaming)
        {
            // Only the header has been inflated at this point and it stays in the buffer, so the
            // same section can be taken up again in streaming mode.
            if (t_length > kZVCapsuleWholeSectionLimit)
            {
                p_reader->section_too_large = true;
                return true;
            }
            // The header is itself 4 or 8 bytes, so rounding the sum pads the body alone: length
            // 10 with a 4-byte header gives 16.
            uint32_t t_total = uint32_t(RoundUpToWord(uint64_t(t_length) + t_header));
            if (!ZVCapsuleReaderEnsure(p_reader, t_total))
                return false;
            if (p_reader->section_fill < t_total)
                break;
            t_stream = ZVSystemOpenMemory(p_reader->section + t_header, t_length);
        }
        else
        {
            memmove(p_reader->section, p_reader->section + t_header, p_reader->section_fill - t_header);
            p_reader->section_fill -= t_header;
            p_reader->step_back_pending = false;
            p_reader->has_last_byte = false;
            p_reader->section_length = t_length;
            p_reader->section_position = 0;
            t_stream = new (std::nothrow) SectionStream(p_reader);
        }
        if (t_stream == nullptr)
            return false;

        // The digest passed here does not yet cover this section's header or body. The stream is
        // closed below, so the callback must leave it open.
        bool t_ok = p_reader->callback(p_reader->context, p_reader->digest, t_kind, t_length, t_stream);
        if (t_ok && p_reader->streaming)
        {
            // Whatever the callback left unread goes, with the padding, before the next header.
            p_reader->section_length = RoundUpToWord(t_length);
            // Going through the seek keeps the MD5 complete whatever the callback read, and it
            // fails when the input ends before the padding does.
            t_ok = SectionStreamSeek(p_reader, int64_t(p_reader->section_length)) == kZVIOStatusNormal;
        }
        t_stream->Close();
        if (!t_ok)
            return false;
        // Taken only now, with body and padding fully hashed, so that the next callback sees the
        // MD5 up to this boundary.
        if (!Md5FinalCopy(p_reader->md5, p_reader->digest))
            return false;
        p_reader->section_fill = 0;
    }
    if (!p_reader->streaming)
        return true;
    // A leftover partial header or unpulled raw bytes, including a stray tail of 1 to 3 bytes,
    // mean the input did not end on a section and word boundary.
    if (p_reader->section_fill != 0 || p_reader->raw_total != 0)
        return false;
    // The deflate stream must have ended, followed by nothing but its padding to a word and the chain-end
    // word: a cut-off capsule, or words after the chain's end, are not a capsule that ended cleanly.
    if (!p_reader->stream_ended)
        return false;
    // Whole-word dropping leaves offsets in raw aligned, so they can be rounded directly: a stream
    // ending at offset 10 is padded to 12, and with the chain-end word raw_fill must be 16.
    uint64_t t_deflate_end = uint64_t(p_reader->inflater.next_in - p_reader->raw);
    return uint64_t(p_reader->raw_fill) == RoundUpToWord(t_deflate_end) + 4;
}

// ---- Writer.

struct ZVCapsuleWriter
{
    z_stream deflater;
    // False once the stream is finished, which makes later adds fail and keeps the deflater from
    // being ended twice.
    bool deflater_ready;
    ZVMd5 md5;
    uint8_t *output;
    size_t output_length;
    size_t output_capacity;
    // Plain bytes added so far; zero tells the checksum that no section precedes it.
    uint64_t plain_length;
};

namespace
{

bool WriterDeflate(ZVCapsuleWriter *p_writer, const void *p_bytes, size_t p_length, int p_flush)
{
    z_stream &t_z = p_writer->deflater;
    t_z.next_in = static_cast<Bytef *>(const_cast<void *>(p_bytes));
    t_z.avail_in = uInt(p_length);
    for (;;)
    {
        // Each pass gets at least 64 KB of room. Capacity goes from 0 to 65536, then to 196608, so
        // repeated small adds do not reallocate every time.
        if (p_writer->output_capacity - p_writer->output_length < 65536)
        {
            size_t t_capacity = p_writer->output_capacity * 2 + 65536;
            uint8_t *t_output;
            if (!ZVMemoryReallocate(p_writer->output, t_capacity, t_output))
                return false;
            p_writer->output = t_output;
            p_writer->output_capacity = t_capacity;
        }
        t_z.next_out = p_writer->output + p_writer->output_length;
        t_z.avail_out = uInt(p_writer->output_capacity - p_writer->output_length);
        uInt t_before = t_z.avail_out;
        int t_result = deflate(&t_z, p_flush);
        p_writer->output_length += t_before - t_z.avail_out;
        if (t_result == Z_STREAM_ERROR)
            return false;
        // Finishing lasts until the stream's end is written. Otherwise the input must be consumed
        // with output space left over, since a full output buffer may mean that the deflater holds
        // more.
        if (p_flush == Z_FINISH ? t_result == Z_STREAM_END : (t_z.avail_in == 0 && t_z.avail_out != 0))
            return true;
    }
}

bool WriterAdd(ZVCapsuleWriter *p_writer, const void *p_bytes, size_t p_length)
{
    if (p_writer == nullptr || !p_writer->deflater_ready)
        return false;
    // deflate counts its input in 32 bits.
    const uint8_t *t_bytes = static_cast<const uint8_t *>(p_bytes);
    while (p_length > 0)
    {
        size_t t_step = p_length > 0x40000000 ? 0x40000000 : p_length;
        ZVMd5Update(p_writer->md5, t_bytes, t_step);
        if (!WriterDeflate(p_writer, t_bytes, t_step, Z_NO_FLUSH))
            return false;
        p_writer->plain_length += t_step;
        t_bytes += t_step;
        p_length -= t_step;
    }
    return true;
}

// Writes header, body and zero padding as one section; a length of 10 gets 2 padding bytes. The
// long form can be forced for values that would fit the short one, and the reader decodes both
// alike. A null body is fine when the length is 0.
bool WriterAddSection(ZVCapsuleWriter *p_writer, uint32_t p_kind, const void *p_bytes, uint32_t p_length, bool p_long)
{
    uint8_t t_header[8];
    uint32_t t_header_size;
    if (p_long)
    {
        WriteBigEndian32(0x80000000u | (p_kind & 0x7f) << 24 | (p_length & 0xffffff), t_header);
        WriteBigEndian32(((p_kind >> 7) & 0xffffff) << 8 | p_length >> 24, t_header + 4);
        t_header_size = 8;
    }
    else
        t_header_size = ZVCapsuleEncodeHeader(p_kind, p_length, t_header);
    static const uint8_t kPadding[4] = {0, 0, 0, 0};
    uint32_t t_padding = uint32_t(RoundUpToWord(uint64_t(p_length)) - p_length);
    return WriterAdd(p_writer, t_header, t_header_size) && (p_length == 0 || WriterAdd(p_writer, p_bytes, p_length)) &&
           (t_padding == 0 || WriterAdd(p_writer, kPadding, t_padding));
}

} // namespace

bool ZVCapsuleWriterCreate(int p_level, ZVCapsuleWriter *&r_writer)
{
    ZVCapsuleWriter *t_writer;
    if (!ZVMemoryNew(t_writer))
        return false;
    if (deflateInit2(&t_writer->deflater, p_level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    {
        ZVMemoryDelete(t_writer);
        return false;
    }
    t_writer->deflater_ready = true;
    ZVMd5Init(t_writer->md5);
    r_writer = t_writer;
    return true;
}

void ZVCapsuleWriterDestroy(ZVCapsuleWriter *p_writer)
{
    if (p_writer == nullptr)
        return;
    if (p_writer->deflater_ready)
        deflateEnd(&p_writer->deflater);
    ZVMemoryDeallocate(p_writer->output);
    ZVMemoryDelete(p_writer);
}

bool ZVCapsuleWriterAddSection(ZVCapsuleWriter *p_writer, uint32_t p_kind, const void *p_bytes, uint32_t p_length)
{
    return WriterAddSection(p_writer, p_kind, p_bytes, p_length, false);
}

bool ZVCapsuleWriterAddSectionLongHeader(ZVCapsuleWriter *p_writer, uint32_t p_kind, const void *p_bytes,
                                         uint32_t p_length)
{
    return WriterAddSection(p_writer, p_kind, p_bytes, p_length, true);
}

// The digest covers all plain bytes before this section's own header, the same value the reader
// passes to its callback on reaching the section.
bool ZVCapsuleWriterAddChecksum(ZVCapsuleWriter *p_writer)
{
    // Before the first section the reader's digest is all zeros, not the MD5 of nothing.
    uint8_t t_digest[kZVCapsuleDigestSize] = {};
    if (p_writer == nullptr || (p_writer->plain_length != 0 && !Md5FinalCopy(p_writer->md5, t_digest)))
        return false;
    return WriterAddSection(p_writer, kZVCapsuleSectionChecksum, t_digest, sizeof(t_digest), false);
}

// Adds bytes to the plain stream and its MD5 with no header or padding, so the caller must supply
// a layout that the reader can parse.
bool ZVCapsuleWriterAddRaw(ZVCapsuleWriter *p_writer, const void *p_bytes, uint32_t p_length)
{
    return WriterAdd(p_writer, p_bytes, p_length);
}

// Ends the deflate stream and returns a new block that the caller owns. It works once per writer,
// which must still be destroyed afterwards.
bool ZVCapsuleWriterFinish(ZVCapsuleWriter *p_writer, uint8_t *&r_bytes, uint32_t &r_length)
{
    if (p_writer == nullptr || !p_writer->deflater_ready || !WriterDeflate(p_writer, nullptr, 0, Z_FINISH))
        return false;
    deflateEnd(&p_writer->deflater);
    p_writer->deflater_ready = false;

    // Zero padding to a whole word, then room for the chain-end word.
    size_t t_words = (p_writer->output_length + 3) / 4;
    // For 10 deflated bytes this is 3 words plus the chain end, 16 bytes in all. The copy below
    // fills only the first 10, so the padding relies on the block arriving zeroed.
    size_t t_length = (t_words + 1) * 4;
    if (t_length > UINT32_MAX - 4)
        return false;
    uint8_t *t_stored;
    if (!ZVMemoryNew(t_length, t_stored))
        return false;
    memcpy(t_stored, p_writer->output, p_writer->output_length);

    // The chain's end is any word; taking it from the content's digest keeps builds reproducible. Then each
    // stored word is its plain word XOR the stored word after it, so the chain is made from the back.
    uint8_t t_digest[kZVCapsuleDigestSize];
    if (!Md5FinalCopy(p_writer->md5, t_digest))
    {
        ZVMemoryDeallocate(t_stored);
        return false;
    }
    memcpy(t_stored + t_words * 4, t_digest, 4);
    // The order matters: each word needs its successor in stored form. Plain words 6 and 5 with
    // end word 6 become 5^6=3 and then 6^3=5, so 5, 3, 6 is stored.
    for (size_t i = t_words; i-- > 0;)
        for (size_t j = 0; j < 4; j++)
            t_stored[i * 4 + j] ^= t_stored[(i + 1) * 4 + j];
    r_bytes = t_stored;
    r_length = uint32_t(t_length);
    return true;
}

// Puts a little-endian size word in front of the capsule, unlike the big-endian words inside it. A
// 16-byte capsule gets size 20, stored as 14 00 00 00 in hex. The caller owns the new block.
bool ZVCapsuleMakeSection(const uint8_t *p_capsule, uint32_t p_length, uint8_t *&r_section, uint32_t &r_size)
{
    // The size word counts itself and must stay positive as a signed word (a negative one means "beside").
    if (p_length > 0x7FFFFFFFu - 4)
        return false;
    uint32_t t_size = p_length + 4;
    uint8_t *t_section;
    if (!ZVMemoryAllocate(t_size, t_section))
        return false;
    t_section[0] = uint8_t(t_size);
    t_section[1] = uint8_t(t_size >> 8);
    t_section[2] = uint8_t(t_size >> 16);
    t_section[3] = uint8_t(t_size >> 24);
    memcpy(t_section + 4, p_capsule, p_length);
    r_section = t_section;
    r_size = t_size;
    return true;
}

// Streams: the stream custom type, the memory streams, the fixed-width readers and writers and the readers
// of the stream value encoding.
#include "foundation/stream.h"

#include <algorithm>
#include <cstring>

#include "foundation/array.h"
#include "foundation/custom_value.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/set.h"
#include "foundation/stream_private.h"
#include "foundation/stream_window.h"
#include "foundation/string.h"
#include "foundation/typeinfo.h"

// Builds every stream on one custom value whose payload holds a callbacks pointer and two byte
// windows, followed by the maker's own extra bytes. Reads and writes try the window first and call
// through the callbacks table only when the window cannot serve the whole piece. The memory input
// stream is nothing but a read window over the caller's block, while the memory output stream
// grows a buffer of its own. The integer and double readers sit on that path, and the value
// readers sit on them, handing each result to the caller as an owned reference.
ZVTypeInfoRef kZVStreamTypeInfo = nullptr;

// ---- The stream value

static ZVStreamPayload *StreamPayload(ZVStreamRef p_stream)
{
    // The callbacks pointer and the windows share this one record, so a single lookup serves both
    // the fast path and the table.
    return &ZVStreamWindowsOf(p_stream);
}

// Runs the maker's destroy operation, if there is one, while the payload and extra bytes can still
// be read. A stream made with a null table, or with a table that lacks destroy, needs nothing more
// here.
static void StreamDestroy(ZVValueRef p_value)
{
    ZVStreamRef t_stream = static_cast<ZVStreamRef>(p_value);
    const ZVStreamCallbacks *t_callbacks = StreamPayload(t_stream)->callbacks;
    if (t_callbacks != nullptr && t_callbacks->destroy != nullptr)
        t_callbacks->destroy(t_stream);
}

// A stream is a position in a source, not data: every copy is the stream itself.
static bool StreamCopy(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    // With p_release the caller's own reference becomes the result, so the count does not change;
    // otherwise a reference is added for the result.
    r_copy = p_release ? p_value : ZVValueRetain(p_value);
    return true;
}

// Two streams over the same bytes still differ, since each has its own position; only identity
// counts.
static bool StreamEqual(ZVValueRef p_value, ZVValueRef p_other)
{
    return p_value == p_other;
}

// Streams have no textual form; asking for one fails.
static bool StreamDescribe(ZVValueRef, ZVStringRef &)
{
    return false;
}

// The entries are positional, so their order must follow the fields of ZVCustomTypeCallbacks.
static const ZVCustomTypeCallbacks kZVStreamTypeCallbacks = {
    kZVCustomTypeFlagUnique, StreamDestroy, StreamCopy, StreamEqual, nullptr, StreamDescribe, nullptr, nullptr,
};

// Must succeed before the first ZVStreamCreate, which passes the type info made here.
bool ZVStreamInitialize()
{
    // The 20 is the length of the name in characters (8 + 1 + 4 + 1 + 6) and has to change with
    // the text.
    ZVNameRef t_name;
    if (!ZVNameCreateWithNativeChars("quorvane.lang.Stream", 20, t_name))
        return false;
    bool t_success = ZVNamedCustomTypeInfoCreate(t_name, kZVNullTypeInfo, &kZVStreamTypeCallbacks, kZVStreamTypeInfo);
    // The local name reference is dropped whether or not the type was created, so neither outcome
    // leaks it.
    ZVValueRelease(t_name);
    return t_success;
}

void ZVStreamFinalize()
{
    ZVValueRelease(kZVStreamTypeInfo);
    kZVStreamTypeInfo = nullptr;
}

ZVTypeInfoRef ZVStreamTypeInfo()
{
    return kZVStreamTypeInfo;
}

// Makes one value holding the payload and, directly behind it, p_extra_size bytes for the maker.
// The size is tested before the addition, because a wrapped sum would allocate less than the extra
// bytes need. r_stream is written only on success.
bool ZVStreamCreate(const ZVStreamCallbacks *p_callbacks, size_t p_extra_size, ZVStreamRef &r_stream)
{
    ZVCustomValueRef t_value;
    if (p_extra_size > SIZE_MAX - sizeof(ZVStreamPayload))
        return ZVErrorThrowOutOfMemory();
    if (!ZVValueCreateCustom(kZVStreamTypeInfo, sizeof(ZVStreamPayload) + p_extra_size, t_value))
        return false;
    // The inline readers and writers find the windows at a fixed offset.
    if (ZVCustomValueGetContentsPtr(t_value) != StreamPayload(t_value))
    {
        ZVValueRelease(t_value);
        return ZVErrorThrowGeneric(ZVSTR("stream payload not where the windows are looked for"));
    }
    *StreamPayload(t_value) = ZVStreamPayload{p_callbacks, nullptr, nullptr, nullptr, nullptr};
    // Both windows start out null, so every read and write goes through the table until the maker
    // sets a window.
    r_stream = t_value;
    return true;
}

const ZVStreamCallbacks *ZVStreamGetCallbacks(ZVStreamRef p_stream)
{
    return StreamPayload(p_stream)->callbacks;
}

void *ZVStreamGetExtraBytesPtr(ZVStreamRef p_stream)
{
    // One whole payload past the start is where the extra bytes begin; a larger ZVStreamPayload
    // moves them along without a change here.
    return StreamPayload(p_stream) + 1;
}

// ---- Capabilities and forwarders

// The table, or a table of nothing, so that the forwarders need one test each.
static const ZVStreamCallbacks kZVNoStreamCallbacks = {};

// Gives a table in every case, so a stream created without one behaves like a stream whose
// operations are all null.
static const ZVStreamCallbacks &StreamOps(ZVStreamRef p_stream)
{
    const ZVStreamCallbacks *t_callbacks = StreamPayload(p_stream)->callbacks;
    return t_callbacks != nullptr ? *t_callbacks : kZVNoStreamCallbacks;
}

// A capability is simply a non-null entry in the table. This and the three tests below call
// nothing, so they say what the stream offers and not whether the next call will succeed.
bool ZVStreamIsReadable(ZVStreamRef p_stream)
{
    return StreamOps(p_stream).read != nullptr;
}

bool ZVStreamIsWritable(ZVStreamRef p_stream)
{
    return StreamOps(p_stream).write != nullptr;
}

bool ZVStreamIsMarkable(ZVStreamRef p_stream)
{
    return StreamOps(p_stream).mark != nullptr;
}

bool ZVStreamIsSeekable(ZVStreamRef p_stream)
{
    return StreamOps(p_stream).seek != nullptr;
}

bool ZVStreamIsFinished(ZVStreamRef p_stream, bool &r_finished)
{
    const ZVStreamCallbacks &t_ops = StreamOps(p_stream);
    return t_ops.is_finished != nullptr && t_ops.is_finished(p_stream, r_finished);
}

// Declared ahead because the memory input table is defined further down, after the operations it
// lists.
static const ZVStreamCallbacks *MemoryInputCallbacks();

bool ZVStreamGetAvailableForRead(ZVStreamRef p_stream, size_t &r_count)
{
    // Readers ask before every count they take from a file's bytes in memory.
    ZVStreamPayload *t_payload = StreamPayload(p_stream);
    // The table's address identifies the kind of stream. Only for the memory input stream is the
    // window known to reach the end of the data; for another stream it need not cover all that
    // remains, so the stream's own operation is asked.
    if (t_payload->callbacks == MemoryInputCallbacks())
    {
        r_count = size_t(t_payload->read_end - t_payload->read);
        return true;
    }
    const ZVStreamCallbacks &t_ops = StreamOps(p_stream);
    return t_ops.get_available_for_read != nullptr && t_ops.get_available_for_read(p_stream, r_count);
}

bool ZVStreamRead(ZVStreamRef p_stream, void *r_buffer, size_t p_count)
{
    // Records are read from a file's bytes in memory in many small pieces: those are copied from the read
    // window with no call through the stream's table.
    if (const uint8_t *t_bytes = ZVStreamTakeReadBytes(p_stream, p_count))
    {
        // A caller may pass a null buffer with a count of 0, and memcpy must not be given a null
        // pointer even then.
        if (p_count != 0)
            memcpy(r_buffer, t_bytes, p_count);
        return true;
    }
    // The window could not supply the whole piece. It is never split: the operation receives the
    // full count and has to account for whatever the window still holds.
    const ZVStreamCallbacks &t_ops = StreamOps(p_stream);
    return t_ops.read != nullptr && t_ops.read(p_stream, r_buffer, p_count);
}

bool ZVStreamGetAvailableForWrite(ZVStreamRef p_stream, size_t &r_count)
{
    const ZVStreamCallbacks &t_ops = StreamOps(p_stream);
    return t_ops.get_available_for_write != nullptr && t_ops.get_available_for_write(p_stream, r_count);
}

// Sets both ends together. A null start also clears the end, so a stream without a window never
// keeps a stale limit.
void ZVStreamSetWriteWindow(ZVStreamRef p_stream, uint8_t *p_start, uint8_t *p_end)
{
    ZVStreamPayload *t_payload = StreamPayload(p_stream);
    t_payload->write = p_start;
    t_payload->write_end = p_start != nullptr ? p_end : nullptr;
}

// Returns the next free byte, which moves as writes fill the window; the owner can compare it with
// the start it set to learn how much has been written.
uint8_t *ZVStreamGetWriteWindow(ZVStreamRef p_stream)
{
    return StreamPayload(p_stream)->write;
}

void ZVStreamSetReadWindow(ZVStreamRef p_stream, const uint8_t *p_start, const uint8_t *p_end)
{
    ZVStreamPayload *t_payload = StreamPayload(p_stream);
    t_payload->read = p_start;
    t_payload->read_end = p_start != nullptr ? p_end : nullptr;
}

const uint8_t *ZVStreamGetReadWindow(ZVStreamRef p_stream)
{
    return StreamPayload(p_stream)->read;
}

// Copies into the write window when the whole piece fits and moves the window's start past it. A
// piece that is too large leaves the window as it was and goes whole to the write operation: with
// 3 bytes of room, a 4-byte write puts nothing in the window.
bool ZVStreamWrite(ZVStreamRef p_stream, const void *p_buffer, size_t p_count)
{
    ZVStreamPayload *t_payload = StreamPayload(p_stream);
    if (t_payload->write != nullptr && p_count <= size_t(t_payload->write_end - t_payload->write))
    {
        if (p_count != 0)
            memcpy(t_payload->write, p_buffer, p_count);
        t_payload->write += p_count;
        return true;
    }
    const ZVStreamCallbacks &t_ops = StreamOps(p_stream);
    return t_ops.write != nullptr && t_ops.write(p_stream, p_buffer, p_count);
}

bool ZVStreamMark(ZVStreamRef p_stream)
{
    const ZVStreamCallbacks &t_ops = StreamOps(p_stream);
    return t_ops.mark != nullptr && t_ops.mark(p_stream);
}

bool ZVStreamReset(ZVStreamRef p_stream)
{
    const ZVStreamCallbacks &t_ops = StreamOps(p_stream);
    return t_ops.reset != nullptr && t_ops.reset(p_stream);
}

bool ZVStreamTell(ZVStreamRef p_stream, uint64_t &r_position)
{
    const ZVStreamCallbacks &t_ops = StreamOps(p_stream);
    return t_ops.tell != nullptr && t_ops.tell(p_stream, r_position);
}

bool ZVStreamSeek(ZVStreamRef p_stream, uint64_t p_position)
{
    const ZVStreamCallbacks &t_ops = StreamOps(p_stream);
    return t_ops.seek != nullptr && t_ops.seek(p_stream, p_position);
}

// Prefers the stream's own skip. The fallback needs both tell and seek, and whether the new
// position may lie past the end is then up to the seek operation.
bool ZVStreamSkip(ZVStreamRef p_stream, size_t p_count)
{
    const ZVStreamCallbacks &t_ops = StreamOps(p_stream);
    if (t_ops.skip != nullptr)
        return t_ops.skip(p_stream, p_count);
    if (t_ops.tell == nullptr || t_ops.seek == nullptr)
        return false;
    uint64_t t_position;
    if (!t_ops.tell(p_stream, t_position))
        return false;
    // A position past the 64-bit range is no position at all.
    if (p_count > UINT64_MAX - t_position)
        return false;
    return t_ops.seek(p_stream, t_position + p_count);
}

// True only when the stream can say what remains and that is less than p_count. False therefore
// means either enough or unknown, and callers must still handle a read that fails.
bool ZVStreamIsKnownShorterThan(ZVStreamRef p_stream, uint64_t p_count)
{
    size_t t_available;
    return ZVStreamGetAvailableForRead(p_stream, t_available) && t_available < p_count;
}

// Reads p_count bytes into a new block that the caller must free. The count often comes from the
// stream itself, so a length that cannot be met is refused before allocating if the stream knows
// what remains; otherwise the block grows only as bytes really arrive. On failure the block is
// freed and r_block is untouched, but bytes already read stay consumed.
bool ZVStreamReadNewBlock(ZVStreamRef p_stream, size_t p_count, uint8_t *&r_block)
{
    if (ZVStreamIsKnownShorterThan(p_stream, p_count))
        return false;

    // A stream that cannot tell what remains gets at most this much room ahead of the bytes it delivered.
    constexpr size_t kStep = 65536;
    uint8_t *t_block;
    size_t t_capacity = p_count < kStep ? p_count : kStep;
    if (!ZVMemoryAllocate(t_capacity, t_block))
        return false;
    size_t t_done = 0;
    while (t_done < p_count)
    {
        if (t_done == t_capacity)
        {
            // Doubles until doubling would pass p_count, then takes exactly p_count. For 150000
            // bytes the capacities are 65536, 131072 and 150000, filled by reads of 65536, 65536
            // and 18928. The capacity is below p_count here, so the subtraction cannot wrap, and
            // comparing this way avoids overflow in the doubling.
            size_t t_grown = t_capacity <= p_count - t_capacity ? t_capacity * 2 : p_count;
            uint8_t *t_bigger;
            if (!ZVMemoryReallocate(t_block, t_grown, t_bigger))
            {
                // A failed reallocation leaves the old block in place, so it still has to be freed
                // here.
                ZVMemoryDeallocate(t_block);
                return false;
            }
            t_block = t_bigger;
            t_capacity = t_grown;
        }
        // Fills the block to its capacity, which never exceeds p_count, so no byte beyond the
        // requested ones is taken from the stream.
        size_t t_chunk = t_capacity - t_done;
        if (!ZVStreamRead(p_stream, t_block + t_done, t_chunk))
        {
            ZVMemoryDeallocate(t_block);
            return false;
        }
        t_done += t_chunk;
    }
    r_block = t_block;
    return true;
}

// ---- Memory input stream

static ZVMemoryInputStreamState &InputState(ZVStreamRef p_stream)
{
    // The state lives in the stream's extra bytes, so it is valid only for streams made with the
    // memory input table.
    return *static_cast<ZVMemoryInputStreamState *>(ZVStreamGetExtraBytesPtr(p_stream));
}

// The position is where the read window starts; the window always runs to the end of the block.
static uint32_t InputPosition(ZVStreamRef p_stream)
{
    return uint32_t(StreamPayload(p_stream)->read - InputState(p_stream).bytes);
}

// Moves only the start of the window; the end stays fixed. Callers must pass a position no greater
// than the block's length.
static void InputSetPosition(ZVStreamRef p_stream, uint32_t p_position)
{
    StreamPayload(p_stream)->read = InputState(p_stream).bytes + p_position;
}

static uint32_t InputRemaining(ZVStreamRef p_stream)
{
    return uint32_t(StreamPayload(p_stream)->read_end - StreamPayload(p_stream)->read);
}

static bool InputIsFinished(ZVStreamRef p_stream, bool &r_finished)
{
    r_finished = InputRemaining(p_stream) == 0;
    return true;
}

static bool InputGetAvailableForRead(ZVStreamRef p_stream, size_t &r_count)
{
    r_count = InputRemaining(p_stream);
    return true;
}

// Reads that fit the window never come here (ZVStreamRead): this one is for more than remains.
static bool InputRead(ZVStreamRef p_stream, void *r_buffer, size_t p_count)
{
    // Either the whole count is delivered or nothing moves. A zero-byte read of an empty stream
    // over a null block also arrives here, since the pointer taken from its window is null, and it
    // succeeds.
    if (p_count > InputRemaining(p_stream))
        return false;
    if (p_count != 0)
        memcpy(r_buffer, StreamPayload(p_stream)->read, p_count);
    StreamPayload(p_stream)->read += p_count;
    return true;
}

// All or nothing: skipping past the end fails and leaves the position where it was, while skipping
// exactly to the end succeeds.
static bool InputSkip(ZVStreamRef p_stream, size_t p_count)
{
    if (p_count > InputRemaining(p_stream))
        return false;
    StreamPayload(p_stream)->read += p_count;
    return true;
}

// There is one mark, and a new one replaces it. Extra bytes start out zero, so a reset with no
// earlier mark goes back to the start of the block.
static bool InputMark(ZVStreamRef p_stream)
{
    InputState(p_stream).mark = InputPosition(p_stream);
    return true;
}

static bool InputReset(ZVStreamRef p_stream)
{
    InputSetPosition(p_stream, InputState(p_stream).mark);
    return true;
}

static bool InputTell(ZVStreamRef p_stream, uint64_t &r_position)
{
    r_position = InputPosition(p_stream);
    return true;
}

static bool InputSeek(ZVStreamRef p_stream, uint64_t p_position)
{
    // A position equal to the length is allowed and leaves the stream finished. The test also
    // makes the narrowing to 32 bits below lossless.
    if (p_position > InputState(p_stream).length)
        return false;
    InputSetPosition(p_stream, uint32_t(p_position));
    return true;
}

// The entries are positional, in the order of ZVStreamCallbacks. The destroy entry is null because
// the block belongs to the caller, and the two null entries after InputRead are the write
// operations, which makes the stream read-only.
static const ZVStreamCallbacks kZVMemoryInputStreamCallbacks = {
    nullptr,  InputIsFinished, InputGetAvailableForRead, InputRead, nullptr, nullptr, InputSkip, InputMark,
    InputReset, InputTell,     InputSeek,
};

static const ZVStreamCallbacks *MemoryInputCallbacks()
{
    return &kZVMemoryInputStreamCallbacks;
}

bool ZVMemoryInputStreamCreate(const void *p_bytes, size_t p_length, ZVStreamRef &r_stream)
{
    // Positions are 32-bit.
    if (p_length > UINT32_MAX)
        return ZVErrorThrowGeneric(ZVSTR("memory stream longer than 4294967295 bytes"));
    ZVStreamRef t_stream = nullptr;
    if (!ZVStreamCreate(&kZVMemoryInputStreamCallbacks, sizeof(ZVMemoryInputStreamState), t_stream))
        return false;
    ZVMemoryInputStreamState &t_state = InputState(t_stream);
    t_state.bytes = static_cast<const uint8_t *>(p_bytes);
    t_state.length = uint32_t(p_length);
    // The window spans the whole block from the start, so reads are served from it without
    // reaching the table.
    StreamPayload(t_stream)->read = t_state.bytes;
    StreamPayload(t_stream)->read_end = t_state.bytes + p_length;
    r_stream = t_stream;
    return true;
}

// ---- Memory output stream

static ZVMemoryOutputStreamState &OutputState(ZVStreamRef p_stream)
{
    return *static_cast<ZVMemoryOutputStreamState *>(ZVStreamGetExtraBytesPtr(p_stream));
}

// The buffer is the stream's until ZVMemoryOutputStreamFinish hands it over; that call clears the
// state, so a block given to a caller is not freed again here.
static void OutputDestroy(ZVStreamRef p_stream)
{
    ZVMemoryDeallocate(OutputState(p_stream).buffer);
}

// Output has no end to reach, so it is never finished.
static bool OutputIsFinished(ZVStreamRef, bool &r_finished)
{
    r_finished = false;
    return true;
}

// Reports the 32-bit limit as a fixed figure; it is not lowered by what has been collected so far.
static bool OutputGetAvailableForWrite(ZVStreamRef, size_t &r_count)
{
    r_count = UINT32_MAX;
    return true;
}

static bool OutputWrite(ZVStreamRef p_stream, const void *p_buffer, size_t p_count)
{
    ZVMemoryOutputStreamState &t_state = OutputState(p_stream);
    // The length never exceeds the capacity, so the subtraction cannot wrap. Both start at 0, so
    // the first write that has any bytes allocates the buffer.
    if (p_count > t_state.capacity - t_state.length)
    {
        // Grows to at least one byte past what is needed, in 64 KiB steps, and at least doubles, so that a
        // stream written in small pieces moves each byte a bounded number of times. The collected length is
        // 32-bit: a write that would pass it fails.
        if (p_count > UINT32_MAX)
            return false;
        // Adding 65536 and clearing the low 16 bits gives the next multiple of 65536 above the
        // need: 10 bytes into an empty stream give 65536, and one byte more than 65536 gives
        // 131072. The sum is taken in 64 bits so that it cannot wrap.
        uint64_t t_capacity = (uint64_t(t_state.length) + p_count + 65536) & ~uint64_t(65535);
        if (t_capacity > UINT32_MAX)
            return false;
        // Doubling wins once the buffer is larger than a step or two: a full 131072 bytes plus one
        // more would step to 196608, but doubling gives 262144. The inner minimum keeps the result
        // in 32 bits, so doubling 2147483648 yields 4294967295.
        t_capacity = std::max(t_capacity, std::min(uint64_t(t_state.capacity) * 2, uint64_t(UINT32_MAX)));
        void *t_block;
        if (t_state.buffer == nullptr ? !ZVMemoryAllocate(size_t(t_capacity), t_block)
                                      : !ZVMemoryReallocate(t_state.buffer, size_t(t_capacity), t_block))
            return false;
        t_state.buffer = static_cast<uint8_t *>(t_block);
        t_state.capacity = uint32_t(t_capacity);
    }
    // Records are written a byte or a word at a time: such pieces are copied without a call.
    uint8_t *t_target = t_state.buffer + t_state.length;
    if (p_count <= 4)
        for (size_t i = 0; i < p_count; i++)
            t_target[i] = static_cast<const uint8_t *>(p_buffer)[i];
    else
        memcpy(t_target, p_buffer, p_count);
    t_state.length += uint32_t(p_count);
    return true;
}

static const ZVStreamCallbacks kZVMemoryOutputStreamCallbacks = {
    OutputDestroy, OutputIsFinished, nullptr, nullptr, OutputGetAvailableForWrite, OutputWrite,
    nullptr,       nullptr,          nullptr, nullptr, nullptr,
};

bool ZVMemoryOutputStreamCreate(ZVStreamRef &r_stream)
{
    return ZVStreamCreate(&kZVMemoryOutputStreamCallbacks, sizeof(ZVMemoryOutputStreamState), r_stream);
}

// Shrinks the buffer to the collected length and passes it to the caller. The table is checked
// first because another kind of stream keeps a different state in its extra bytes. If the
// reallocation fails, the stream still holds everything it collected.
bool ZVMemoryOutputStreamFinish(ZVStreamRef p_stream, void *&r_buffer, size_t &r_length)
{
    if (ZVStreamGetCallbacks(p_stream) != &kZVMemoryOutputStreamCallbacks)
        return ZVErrorThrowGeneric(ZVSTR("not a memory output stream"));
    ZVMemoryOutputStreamState &t_state = OutputState(p_stream);
    void *t_buffer = nullptr;
    if (t_state.length != 0 && !ZVMemoryReallocate(t_state.buffer, t_state.length, t_buffer))
        return false;
    if (t_state.length == 0)
        ZVMemoryDeallocate(t_state.buffer);
    r_buffer = t_buffer;
    r_length = t_state.length;
    // Forgetting the buffer completes the transfer of ownership and leaves an empty stream that
    // can be written again.
    t_state = ZVMemoryOutputStreamState{};
    return true;
}

// ---- Fixed-width integers and doubles

static bool ReadBigEndian(ZVStreamRef p_stream, size_t p_width, uint64_t &r_value)
{
    // Records are read mostly as such small values, most often from a file's bytes in memory: those are
    // taken from the read window, with no call through the stream's table.
    const uint8_t *t_source = ZVStreamTakeReadBytes(p_stream, p_width);
    // Eight bytes cover the widest value, so p_width must not exceed 8; the callers pass the size
    // of an integer type or 8 for a double.
    uint8_t t_bytes[8];
    if (t_source == nullptr)
    {
        if (!ZVStreamRead(p_stream, t_bytes, p_width))
            return false;
        t_source = t_bytes;
    }
    // Each byte pushes the earlier ones up by 8 bits, so 0x12 followed by 0x34 gives 0x1234. The
    // result does not depend on the host's byte order.
    uint64_t t_value = 0;
    for (size_t i = 0; i < p_width; i++)
        t_value = (t_value << 8) | t_source[i];
    r_value = t_value;
    return true;
}

static bool WriteBigEndian(ZVStreamRef p_stream, size_t p_width, uint64_t p_value)
{
    // Records are mostly such small values: where the owner's buffer has room they go straight into it.
    if (uint8_t *t_out = ZVStreamTakeWriteWindow(p_stream, p_width))
    {
        // The shift starts at the top byte and falls by 8 each time: for width 2 and 0x1234, a
        // shift of 8 gives 0x12 and a shift of 0 gives 0x34.
        for (size_t i = 0; i < p_width; i++)
            t_out[i] = uint8_t(p_value >> (8 * (p_width - 1 - i)));
        return true;
    }
    // Without room in the window the bytes are laid out locally and sent as one write, so the
    // stream's operation sees the value as a single piece.
    uint8_t t_bytes[8];
    for (size_t i = 0; i < p_width; i++)
        t_bytes[i] = uint8_t(p_value >> (8 * (p_width - 1 - i)));
    return ZVStreamWrite(p_stream, t_bytes, p_width);
}

// The width on the wire is the size of T, so the type of the result argument alone decides how
// many bytes are consumed. The bytes FF FE read as int16_t give -2.
template <typename T> static bool ReadInteger(ZVStreamRef p_stream, T &r_value)
{
    uint64_t t_value;
    if (!ReadBigEndian(p_stream, sizeof(T), t_value))
        return false;
    // Two's complement: the unsigned bits narrow to the signed type unchanged (defined since C++20).
    r_value = static_cast<T>(t_value);
    return true;
}

template <typename T> static bool WriteInteger(ZVStreamRef p_stream, T p_value)
{
    return WriteBigEndian(p_stream, sizeof(T), static_cast<uint64_t>(p_value));
}

bool ZVStreamReadUInt8(ZVStreamRef p_stream, uint8_t &r_value)
{
    return ReadInteger(p_stream, r_value);
}

bool ZVStreamReadUInt16(ZVStreamRef p_stream, uint16_t &r_value)
{
    return ReadInteger(p_stream, r_value);
}

bool ZVStreamReadUInt32(ZVStreamRef p_stream, uint32_t &r_value)
{
    return ReadInteger(p_stream, r_value);
}

bool ZVStreamReadUInt64(ZVStreamRef p_stream, uint64_t &r_value)
{
    return ReadInteger(p_stream, r_value);
}

bool ZVStreamReadInt8(ZVStreamRef p_stream, int8_t &r_value)
{
    return ReadInteger(p_stream, r_value);
}

bool ZVStreamReadInt16(ZVStreamRef p_stream, int16_t &r_value)
{
    return ReadInteger(p_stream, r_value);
}

bool ZVStreamReadInt32(ZVStreamRef p_stream, int32_t &r_value)
{
    return ReadInteger(p_stream, r_value);
}

bool ZVStreamReadInt64(ZVStreamRef p_stream, int64_t &r_value)
{
    return ReadInteger(p_stream, r_value);
}

bool ZVStreamReadDouble(ZVStreamRef p_stream, double &r_value)
{
    uint64_t t_bits;
    if (!ReadBigEndian(p_stream, 8, t_bits))
        return false;
    // Copies the bit pattern and does not convert the number, so the exact double that was written
    // comes back.
    memcpy(&r_value, &t_bits, sizeof(double));
    return true;
}

bool ZVStreamWriteUInt8(ZVStreamRef p_stream, uint8_t p_value)
{
    return WriteInteger(p_stream, p_value);
}

bool ZVStreamWriteUInt16(ZVStreamRef p_stream, uint16_t p_value)
{
    return WriteInteger(p_stream, p_value);
}

bool ZVStreamWriteUInt32(ZVStreamRef p_stream, uint32_t p_value)
{
    return WriteInteger(p_stream, p_value);
}

bool ZVStreamWriteUInt64(ZVStreamRef p_stream, uint64_t p_value)
{
    return WriteInteger(p_stream, p_value);
}

bool ZVStreamWriteInt8(ZVStreamRef p_stream, int8_t p_value)
{
    // The signed writers go through the unsigned type of the same width, so -1 is passed on as
    // 0xFF and written as that single byte.
    return WriteInteger(p_stream, uint8_t(p_value));
}

bool ZVStreamWriteInt16(ZVStreamRef p_stream, int16_t p_value)
{
    return WriteInteger(p_stream, uint16_t(p_value));
}

bool ZVStreamWriteInt32(ZVStreamRef p_stream, int32_t p_value)
{
    return WriteInteger(p_stream, uint32_t(p_value));
}

bool ZVStreamWriteInt64(ZVStreamRef p_stream, int64_t p_value)
{
    return WriteInteger(p_stream, uint64_t(p_value));
}

bool ZVStreamWriteDouble(ZVStreamRef p_stream, double p_value)
{
    uint64_t t_bits;
    memcpy(&t_bits, &p_value, sizeof(double));
    return WriteBigEndian(p_stream, 8, t_bits);
}

// ---- The stream value encoding

bool ZVStreamReadBoolean(ZVStreamRef p_stream, ZVBooleanRef &r_boolean)
{
    uint8_t t_byte;
    if (!ZVStreamReadUInt8(p_stream, t_byte))
        return false;
    // The shared constants are retained so that the caller owns a reference and may release the
    // result like any other.
    r_boolean = ZVValueRetain(t_byte != 0 ? kZVTrue : kZVFalse);
    return true;
}

bool ZVStreamReadNumber(ZVStreamRef p_stream, ZVNumberRef &r_number)
{
    uint8_t t_tag;
    if (!ZVStreamReadUInt8(p_stream, t_tag))
        return false;
    // An integer takes 5 bytes in all and a double 9. Any tag other than 0 selects the double, so
    // no tag is rejected here.
    if (t_tag == 0)
    {
        int32_t t_integer;
        return ZVStreamReadInt32(p_stream, t_integer) && ZVNumberCreateWithInteger(t_integer, r_number);
    }
    double t_real;
    return ZVStreamReadDouble(p_stream, t_real) && ZVNumberCreateWithReal(t_real, r_number);
}

bool ZVStreamReadString(ZVStreamRef p_stream, ZVStringRef &r_string)
{
    uint32_t t_count;
    if (!ZVStreamReadUInt32(p_stream, t_count))
        return false;
    if (t_count == 0)
    {
        r_string = ZVValueRetain(kZVEmptyString);
        return true;
    }
    uint8_t *t_chars;
    if (!ZVStreamReadNewBlock(p_stream, t_count, t_chars))
        return false;
    char_t *t_native = reinterpret_cast<char_t *>(t_chars);
    // On success the string takes over the block, so it is not freed here; on failure the block is
    // still ours and must be.
    if (!ZVStringCreateWithNativeCharsAndRelease(t_native, t_count, r_string))
    {
        ZVMemoryDeallocate(t_chars);
        return false;
    }
    return true;
}

bool ZVStreamReadName(ZVStreamRef p_stream, ZVNameRef &r_name)
{
    ZVStringRef t_string;
    if (!ZVStreamReadString(p_stream, t_string))
        return false;
    // The name consumes the string only when it is created; after a failure the string still has
    // to be released.
    if (!ZVNameCreateAndRelease(t_string, r_name))
    {
        ZVValueRelease(t_string);
        return false;
    }
    return true;
}

bool ZVStreamReadSet(ZVStreamRef p_stream, ZVSetRef &r_set)
{
    uint32_t t_count;
    if (!ZVStreamReadUInt32(p_stream, t_count))
        return false;
    if (t_count == 0)
    {
        r_set = ZVValueRetain(kZVEmptySet);
        return true;
    }
    uint8_t *t_bytes;
    if (!ZVStreamReadNewBlock(p_stream, size_t(t_count) * 4, t_bytes))
        return false;
    // The limbs are little-endian on the wire whatever the host; the block is reused in place.
    uint32_t *t_limbs = reinterpret_cast<uint32_t *>(t_bytes);
    // Limb i is read in full before the same four bytes are overwritten, so converting in place
    // loses nothing. The bytes 01 00 00 80 become 0x80000001, which holds indexes 0 and 31 when it
    // is the first limb.
    for (uint32_t i = 0; i < t_count; i++)
    {
        const uint8_t *t_limb = t_bytes + size_t(i) * 4;
        uint32_t t_value = uint32_t(t_limb[0]) | uint32_t(t_limb[1]) << 8 | uint32_t(t_limb[2]) << 16 |
                           uint32_t(t_limb[3]) << 24;
        memcpy(t_limbs + i, &t_value, sizeof(uint32_t));
    }
    // The new set takes the block on success, as with strings; only a failure leaves it to be
    // freed here.
    if (!ZVSetCreateWithLimbsAndRelease(t_limbs, t_count, r_set))
    {
        ZVMemoryDeallocate(t_limbs);
        return false;
    }
    return true;
}

// The tagged value of an array entry or of ZVStreamReadValue.
bool ZVStreamReadValue(ZVStreamRef p_stream, ZVValueRef &r_value)
{
    uint8_t t_tag;
    if (!ZVStreamReadUInt8(p_stream, t_tag))
        return false;
    // No tag stands for an array, so values cannot nest and the depth of calls stays fixed
    // whatever the stream contains. Each case reads into a typed local first, so r_value is set
    // only once the whole value has been read.
    switch (t_tag)
    {
    case 0:
        r_value = ZVValueRetain(kZVNull);
        return true;
    case 1:
        r_value = ZVValueRetain(kZVTrue);
        return true;
    case 2:
        r_value = ZVValueRetain(kZVFalse);
        return true;
    case 3: {
        int32_t t_integer;
        ZVNumberRef t_number;
        if (!ZVStreamReadInt32(p_stream, t_integer) || !ZVNumberCreateWithInteger(t_integer, t_number))
            return false;
        r_value = t_number;
        return true;
    }
    case 4: {
        ZVStringRef t_string;
        if (!ZVStreamReadString(p_stream, t_string))
            return false;
        r_value = t_string;
        return true;
    }
    case 5: {
        ZVNameRef t_name;
        if (!ZVStreamReadName(p_stream, t_name))
            return false;
        r_value = t_name;
        return true;
    }
    case 6: {
        ZVSetRef t_set;
        if (!ZVStreamReadSet(p_stream, t_set))
            return false;
        r_value = t_set;
        return true;
    }
    default:
        return false;
    }
}

bool ZVStreamReadArray(ZVStreamRef p_stream, ZVArrayRef &r_array)
{
    uint32_t t_count;
    if (!ZVStreamReadUInt32(p_stream, t_count))
        return false;
    if (t_count == 0)
    {
        r_array = ZVValueRetain(kZVEmptyArray);
        return true;
    }
    // Each entry takes at least a 4-byte key count and a tag byte.
    if (ZVStreamIsKnownShorterThan(p_stream, uint64_t(t_count) * 5))
        return false;
    // The entries are collected in a mutable array that each failure below releases, so a
    // half-read array never reaches the caller.
    ZVArrayRef t_array;
    if (!ZVArrayCreateMutable(t_array))
        return false;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVNameRef t_key;
        if (!ZVStreamReadName(p_stream, t_key))
        {
            ZVValueRelease(t_array);
            return false;
        }
        ZVValueRef t_value;
        if (!ZVStreamReadValue(p_stream, t_value))
        {
            ZVValueRelease(t_key);
            ZVValueRelease(t_array);
            return false;
        }
        bool t_stored = ZVArrayStoreValue(t_array, true, t_key, t_value);
        // Both references came from the readers above and are dropped whether or not the store
        // succeeded, before the result is tested, so neither path leaks them.
        ZVValueRelease(t_key);
        ZVValueRelease(t_value);
        if (!t_stored)
        {
            ZVValueRelease(t_array);
            return false;
        }
    }
    // Turns the working array into the immutable result and consumes it on success; after a
    // failure it is still ours to release.
    if (!ZVArrayCopyAndRelease(t_array, r_array))
    {
        ZVValueRelease(t_array);
        return false;
    }
    return true;
}

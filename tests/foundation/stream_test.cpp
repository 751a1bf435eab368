// Streams: the stream type, the memory streams, big-endian integers and doubles, and the stream value
// encoding read from byte fixtures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/array.h"
#include "foundation/custom_value.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/memory_private.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/set.h"
#include "foundation/stream.h"
#include "foundation/stream_private.h"
#include "foundation/stream_window.h"
#include "foundation/string.h"
#include "foundation/typeinfo.h"
#include "tests/foundation/blind_stream.h"
#include "tests/foundation/set_members.h"
#include "tests/foundation/stream_fixtures.h"

namespace
{
// Copies the characters into a std::string, so expectations compare text rather than pointers. The
// copy ends at the first null byte, so a string holding one would compare short.
std::string Text(ZVStringRef p_string)
{
    return ZVStringGetCString(p_string);
}

// ---- The stream type

TEST(StreamTest, StreamTypeIsTheRegisteredNamedCustomType)
{
    // The length is passed apart from the characters and must match them: "quorvane.lang.Stream"
    // is 8 + 1 + 4 + 1 + 6 = 20.
    ZVAutoRelease<ZVNameRef> t_name;
    ASSERT_TRUE(ZVNameCreateWithNativeChars("quorvane.lang.Stream", 20, t_name.Out()));
    ZVAutoRelease<ZVTypeInfoRef> t_type;
    ASSERT_TRUE(ZVNamedTypeInfoCreate(t_name, t_type.Out()));
    // Pointer equality is the point here: making a named type from an equal name must give the
    // very object the foundation registered, not a second one that merely looks like it.
    EXPECT_EQ(t_type.Get(), kZVStreamTypeInfo);
    EXPECT_EQ(ZVStreamTypeInfo(), kZVStreamTypeInfo);
    // Asserted rather than expected, because the next line asks for the bound type and has nothing
    // to ask about if the name is unbound.
    ASSERT_TRUE(ZVNamedTypeInfoIsBound(t_type));
    EXPECT_TRUE(ZVTypeInfoIsCustom(ZVNamedTypeInfoGetBoundTypeInfo(t_type)));
}

// File-wide because the destroy callback gets nothing but the stream. Other tests also destroy
// streams made with kOnlyDestroy, so a test that reads the count must zero it first.
int s_destroyed = 0;

void CountingDestroy(ZVStreamRef)
{
    s_destroyed++;
}

// The entries go by position: destroy is the first, read the fourth, write the sixth, tell the
// tenth and seek the eleventh, as the tables in these tests show. A null entry means the stream
// lacks that operation.
const ZVStreamCallbacks kOnlyDestroy = {CountingDestroy, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr,         nullptr, nullptr, nullptr, nullptr};

// Checks how a stream behaves as a value: copying it gives the same object with one more
// reference, equality is identity, and asking for a description is refused.
TEST(StreamTest, StreamIsItsOwnCopyEqualOnlyToItselfAndHasNoDescription)
{
    // Drops what earlier tests counted, so that the final 2 stands for the two streams made here.
    s_destroyed = 0;
    ZVStreamRef t_stream, t_other;
    ASSERT_TRUE(ZVStreamCreate(&kOnlyDestroy, 16, t_stream));
    ASSERT_TRUE(ZVStreamCreate(&kOnlyDestroy, 16, t_other));
    EXPECT_EQ(ZVStreamGetCallbacks(t_stream), &kOnlyDestroy);
    EXPECT_EQ(ZVValueGetTypeInfo(t_stream), kZVStreamTypeInfo);
    const uint8_t *t_extra = static_cast<const uint8_t *>(ZVStreamGetExtraBytesPtr(t_stream));
    // Stream states are cast straight onto the extra bytes, among them the 64-bit position of
    // SeekOnlyPosition, so the block has to be aligned for a uint64_t.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t_extra) % alignof(uint64_t), 0u);
    // The extra bytes start as zeros, so a stream kind whose starting state is all zero need not
    // set it up.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(t_extra[i], 0) << i;

    // The copy takes the retain count from 1 to 2. Releasing it brings the count back to 1, which
    // lets the release at the end of the test be the one that destroys the stream.
    ZVValueRef t_copy;
    ASSERT_TRUE(ZVValueCopy(t_stream, t_copy));
    EXPECT_EQ(t_copy, t_stream);
    EXPECT_EQ(ZVValueGetRetainCount(t_stream), 2u);
    ZVValueRelease(t_copy);

    EXPECT_TRUE(ZVValueIsEqualTo(t_stream, t_stream));
    // The two streams have the same callbacks, the same size and the same zeroed extra bytes, and
    // still differ: contents play no part in equality.
    EXPECT_FALSE(ZVValueIsEqualTo(t_stream, t_other));
    EXPECT_TRUE(ZVValueIsUnique(t_stream));
    ZVStringRef t_description = nullptr;
    EXPECT_FALSE(ZVValueCopyDescription(t_stream, t_description));

    ZVValueRelease(t_stream);
    ZVValueRelease(t_other);
    // One destroy for each stream made. The released copy added none, since it was a second
    // reference and not an object of its own.
    EXPECT_EQ(s_destroyed, 2);
}

// Calls the operations on a stream that has nothing but a destroy callback. Lacking an operation
// is an ordinary false, and callers can probe for one without having to clear an error afterwards.
TEST(StreamTest, MissingOperationsAnswerFalseWithoutAnError)
{
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVStreamCreate(&kOnlyDestroy, 0, t_stream.Out()));
    uint8_t t_byte = 0;
    // Left without values on purpose: the calls that would fill them are expected to refuse, and
    // nothing reads them afterwards.
    size_t t_count;
    uint64_t t_position;
    bool t_finished;
    // Joined with ||, so a single true among the four answers fails the expectation.
    EXPECT_FALSE(ZVStreamIsReadable(t_stream) || ZVStreamIsWritable(t_stream) || ZVStreamIsMarkable(t_stream) ||
                 ZVStreamIsSeekable(t_stream));
    EXPECT_FALSE(ZVStreamRead(t_stream, &t_byte, 1));
    EXPECT_FALSE(ZVStreamWrite(t_stream, &t_byte, 1));
    EXPECT_FALSE(ZVStreamGetAvailableForRead(t_stream, t_count));
    EXPECT_FALSE(ZVStreamGetAvailableForWrite(t_stream, t_count));
    EXPECT_FALSE(ZVStreamIsFinished(t_stream, t_finished));
    EXPECT_FALSE(ZVStreamSkip(t_stream, 1));
    EXPECT_FALSE(ZVStreamMark(t_stream));
    EXPECT_FALSE(ZVStreamReset(t_stream));
    EXPECT_FALSE(ZVStreamTell(t_stream, t_position));
    EXPECT_FALSE(ZVStreamSeek(t_stream, 0));
    EXPECT_FALSE(ZVErrorIsPending());
}

// A stream that can only tell and seek, over a 64-bit position.
uint64_t &SeekOnlyPosition(ZVStreamRef p_stream)
{
    // The position lives in the stream's own extra bytes, so the stream must be created with at
    // least sizeof(uint64_t) of them, and the reference is good no longer than the stream.
    return *static_cast<uint64_t *>(ZVStreamGetExtraBytesPtr(p_stream));
}

bool SeekOnlyTell(ZVStreamRef p_stream, uint64_t &r_position)
{
    r_position = SeekOnlyPosition(p_stream);
    return true;
}

// Takes whatever position it is given, with no range check. A refused skip in the test below must
// therefore come from ZVStreamSkip itself and not from here.
bool SeekOnlySeek(ZVStreamRef p_stream, uint64_t p_position)
{
    SeekOnlyPosition(p_stream) = p_position;
    return true;
}

// With no skip entry, ZVStreamSkip has to work out the target from tell and hand it to seek.
const ZVStreamCallbacks kSeekOnly = {nullptr, nullptr, nullptr, nullptr,      nullptr,     nullptr,
                                     nullptr, nullptr, nullptr, SeekOnlyTell, SeekOnlySeek};

TEST(StreamTest, SkipWithoutASkipOperationSeeksFromTheToldPosition)
{
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVStreamCreate(&kSeekOnly, sizeof(uint64_t), t_stream.Out()));
    // Near the top of the low 32 bits: 0xFFFFFFF0 + 0x20 = 0x100000010, which a 32-bit sum would
    // cut to 0x10.
    SeekOnlyPosition(t_stream) = 0xFFFFFFF0u;
    ASSERT_TRUE(ZVStreamSkip(t_stream, 0x20));
    // The low word overflows into the high one.
    EXPECT_EQ(SeekOnlyPosition(t_stream), 0x100000010u);
    // UINT64_MAX - 1 plus 2 would wrap round to 0. SeekOnlySeek would accept that, so the
    // unchanged position shows that the sum is checked before the seek.
    SeekOnlyPosition(t_stream) = UINT64_MAX - 1;
    EXPECT_FALSE(ZVStreamSkip(t_stream, 2));
    EXPECT_EQ(SeekOnlyPosition(t_stream), UINT64_MAX - 1);
}

// ---- Memory streams

TEST(StreamTest, MemoryInputStreamReadsSkipsMarksAndSeeksWithinItsBlock)
{
    Input t_input({1, 2, 3, 4});
    EXPECT_TRUE(ZVStreamIsReadable(t_input) && ZVStreamIsMarkable(t_input) && ZVStreamIsSeekable(t_input));
    EXPECT_FALSE(ZVStreamIsWritable(t_input));

    // Five bytes are asked of four. The read is refused whole: no partial read happens, and the
    // four bytes are still there.
    uint8_t t_buffer[5] = {};
    EXPECT_FALSE(ZVStreamRead(t_input, t_buffer, 5));
    EXPECT_EQ(t_input.Left(), 4u);

    // The mark is set at position 2. Reading the byte 3 moves to position 3, and the reset goes
    // back to 2, which leaves two bytes.
    ASSERT_TRUE(ZVStreamSkip(t_input, 2));
    ASSERT_TRUE(ZVStreamMark(t_input));
    ASSERT_TRUE(ZVStreamRead(t_input, t_buffer, 1));
    EXPECT_EQ(t_buffer[0], 3);
    ASSERT_TRUE(ZVStreamReset(t_input));
    EXPECT_EQ(t_input.Left(), 2u);
    // Three bytes are skipped with two left. Like a read, the skip is refused without moving,
    // which the position 2 told below confirms.
    EXPECT_FALSE(ZVStreamSkip(t_input, 3));

    // Starts at a value the stream cannot hold, so the 2 expected below must have been written by
    // the tell.
    uint64_t t_position = 99;
    ASSERT_TRUE(ZVStreamTell(t_input, t_position));
    EXPECT_EQ(t_position, 2u);
    EXPECT_FALSE(ZVStreamSeek(t_input, 5));
    // The low 32 bits of this position are 0, which would be a valid place. The refusal shows that
    // the full 64-bit value is compared with the length.
    EXPECT_FALSE(ZVStreamSeek(t_input, 0x100000000u));
    // Position 4 equals the length and is allowed: the end is a place to stand, with the stream
    // finished there, while 5 above is beyond it.
    ASSERT_TRUE(ZVStreamSeek(t_input, 4));
    bool t_finished = false;
    ASSERT_TRUE(ZVStreamIsFinished(t_input, t_finished));
    EXPECT_TRUE(t_finished);
    EXPECT_FALSE(ZVErrorIsPending());
}

// Follows one output stream through its first block, an exact fill, the step after it, and two
// finishes, after which it still takes writes.
TEST(StreamTest, MemoryOutputStreamGrowsInStepsAndFinishesWithTheExactBytes)
{
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
    EXPECT_TRUE(ZVStreamIsWritable(t_stream));
    EXPECT_FALSE(ZVStreamIsReadable(t_stream) || ZVStreamIsMarkable(t_stream) || ZVStreamIsSeekable(t_stream));
    size_t t_room = 0;
    ASSERT_TRUE(ZVStreamGetAvailableForWrite(t_stream, t_room));
    // This is UINT32_MAX: an empty output stream reports the full range of a 32-bit length as its
    // room, not the size of a block already claimed.
    EXPECT_EQ(t_room, 4294967295u);

    const uint8_t t_ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(ZVStreamWrite(t_stream, t_ten, 10));
    // A reference into the stream's own extra bytes, so it shows the state after later writes
    // without being fetched again. It must not be used once the stream is gone.
    const ZVMemoryOutputStreamState &t_state =
        *static_cast<const ZVMemoryOutputStreamState *>(ZVStreamGetExtraBytesPtr(t_stream));
    // Ten bytes are enough to claim the whole first step of 65536.
    EXPECT_EQ(t_state.capacity, 65536u);

    // Filling the block exactly keeps it; one byte more takes the next step.
    std::vector<uint8_t> t_fill(65526, 0xAB);
    // 10 + 65526 = 65536, so the length now equals the capacity and no growth is due yet.
    ASSERT_TRUE(ZVStreamWrite(t_stream, t_fill.data(), t_fill.size()));
    EXPECT_EQ(t_state.capacity, 65536u);
    ASSERT_TRUE(ZVStreamWrite(t_stream, t_fill.data(), 1));
    EXPECT_EQ(t_state.capacity, 131072u);
    // The length counts the bytes written, 65536 + 1, apart from the capacity, which went to twice
    // the first step.
    EXPECT_EQ(t_state.length, 65537u);

    Bytes t_bytes = Collect(t_stream);
    ASSERT_EQ(t_bytes.size(), 65537u);
    EXPECT_EQ(Bytes(t_bytes.begin(), t_bytes.begin() + 10), Bytes(t_ten, t_ten + 10));
    EXPECT_EQ(t_bytes.back(), 0xAB);
    // Finishing hands the buffer over, and Collect frees it, so the stream must have let go of it
    // and be empty again.
    EXPECT_EQ(t_state.length, 0u);

    // Both results start with values that are wrong for an empty stream. Finishing with nothing
    // written succeeds and must set them to null and 0 rather than leave them alone.
    void *t_buffer = &t_room;
    size_t t_length = 1;
    ASSERT_TRUE(ZVMemoryOutputStreamFinish(t_stream, t_buffer, t_length));
    EXPECT_EQ(t_buffer, nullptr);
    EXPECT_EQ(t_length, 0u);

    // The stream starts afresh after a finish: the result holds these three bytes and none of the
    // earlier ones.
    ASSERT_TRUE(ZVStreamWrite(t_stream, t_ten, 3));
    EXPECT_EQ(Collect(t_stream), Bytes({0, 1, 2}));
}

// Written in small pieces, a memory stream grows its buffer by at least doubling: 8 MiB in 64-byte writes
// takes a handful of moves of the buffer, where 64 KiB steps took 128, each copying all written so far.
TEST(MemoryStreamTest, SmallWritesGrowTheBufferGeometrically)
{
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
    const ZVMemoryOutputStreamState &t_state =
        *static_cast<const ZVMemoryOutputStreamState *>(ZVStreamGetExtraBytesPtr(t_stream));
    uint8_t t_piece[64];
    for (size_t i = 0; i < sizeof t_piece; i++)
        t_piece[i] = uint8_t(i);
    // The capacity seen last starts at 0, so the claim of the first block counts as a growth too.
    uint32_t t_growths = 0, t_capacity = 0;
    // 8 MiB in pieces of 64 bytes makes 131072 writes.
    for (uint32_t i = 0; i < (8u << 20) / sizeof t_piece; i++)
    {
        ASSERT_TRUE(ZVStreamWrite(t_stream, t_piece, sizeof t_piece));
        if (t_state.capacity != t_capacity)
        {
            t_growths += 1;
            t_capacity = t_state.capacity;
        }
    }
    EXPECT_EQ(t_state.length, 8u << 20);
    // Doubling from 65536 to 8 MiB passes through 8 capacities, 2^16 up to 2^23, so a bound of 9
    // leaves one step to spare and still rules out growth by fixed steps.
    EXPECT_LE(t_growths, 9u);
    Bytes t_bytes = Collect(t_stream);
    ASSERT_EQ(t_bytes.size(), size_t(8u << 20));
    // Each piece holds 0 to 63, so the byte at an offset is that offset modulo 64: the last one is
    // 63, and offset 64 * 1000 + 5 holds 5. Bytes lost or shifted in a move of the buffer would
    // show here.
    EXPECT_EQ(t_bytes[(8u << 20) - 1], 63);
    EXPECT_EQ(t_bytes[64 * 1000 + 5], 5);
}

// An owner lending an 8-byte buffer: its write callback is reached only by what does not fit.
struct WindowOwner
{
    // Not initialised, which is fine as long as TakeWindow copies no further than the cursor,
    // where the bytes written so far end.
    uint8_t buffer[8];
    // Everything the stream was given, in order: first what TakeWindow collects from the buffer,
    // then what reaches the write callback directly.
    Bytes written;
    uint32_t calls = 0;
};

// The extra bytes hold a pointer to the owner, not the owner itself, hence the double dereference.
// A test has to store that pointer after creating the stream and before the first write that calls
// the owner.
WindowOwner &OwnerOf(ZVStreamRef p_stream)
{
    return **static_cast<WindowOwner **>(ZVStreamGetExtraBytesPtr(p_stream));
}

// Collects what lies in the buffer and lends the buffer again from its start. Tests call it at the
// end as well, because bytes that fitted the window have not reached the owner's list by then.
void TakeWindow(ZVStreamRef p_stream)
{
    WindowOwner &t_owner = OwnerOf(p_stream);
    // The cursor is the next free byte, so the bytes from the start of the buffer up to it are the
    // ones to keep. It is null when no window is lent, and then there is nothing to collect. It
    // has to be read before the new window below replaces it.
    if (uint8_t *t_cursor = ZVStreamGetWriteWindow(p_stream); t_cursor != nullptr)
        t_owner.written.insert(t_owner.written.end(), t_owner.buffer, t_cursor);
    ZVStreamSetWriteWindow(p_stream, t_owner.buffer, t_owner.buffer + sizeof t_owner.buffer);
}

// Reached when a write does not fit the window or when there is no window.
bool WindowOwnerWrite(ZVStreamRef p_stream, const void *p_bytes, size_t p_count)
{
    WindowOwner &t_owner = OwnerOf(p_stream);
    t_owner.calls += 1;
    // The bytes in the buffer were written before the ones in this call, so they must be collected
    // first. Appending p_bytes before this would put the output out of order.
    TakeWindow(p_stream);
    const uint8_t *t_bytes = static_cast<const uint8_t *>(p_bytes);
    // These bytes go straight to the list and not through the buffer, so a run longer than the
    // 8-byte window needs no splitting.
    t_owner.written.insert(t_owner.written.end(), t_bytes, t_bytes + p_count);
    return true;
}

TEST(StreamTest, WritesThatFitTheLentWindowAreCopiedWithoutCallingTheOwner)
{
    // Static because the stream keeps the pointer to its table rather than a copy, as the check of
    // ZVStreamGetCallbacks above shows, so the table must outlive the stream.
    static const ZVStreamCallbacks s_callbacks = {nullptr, nullptr, nullptr, nullptr, nullptr, WindowOwnerWrite,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr};
    // Declared before the stream, so it is destroyed after it: the stream holds a pointer to the
    // owner and a window into its buffer.
    WindowOwner t_owner;
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVStreamCreate(&s_callbacks, sizeof(WindowOwner *), t_stream.Out()));
    *static_cast<WindowOwner **>(ZVStreamGetExtraBytesPtr(t_stream)) = &t_owner;
    ZVStreamSetWriteWindow(t_stream, t_owner.buffer, t_owner.buffer + sizeof t_owner.buffer);

    // The run starts at 8 because 7 is not among the bytes written, so the expected list below
    // goes from 6 to 8.
    const uint8_t t_run[3] = {8, 9, 10};
    ASSERT_TRUE(ZVStreamWriteUInt32(t_stream, 0x01020304));
    ASSERT_TRUE(ZVStreamWriteUInt16(t_stream, 0x0506));
    EXPECT_EQ(t_owner.calls, 0u);
    // Six of eight bytes are taken: these go to the owner, which lends the whole buffer again after each.
    ASSERT_TRUE(ZVStreamWrite(t_stream, t_run, sizeof t_run));
    // One byte goes into the fresh window and leaves seven. The eight bytes after it do not fit,
    // so they make the second call, which collects the 11 first.
    ASSERT_TRUE(ZVStreamWriteUInt8(t_stream, 11));
    ASSERT_TRUE(ZVStreamWriteUInt64(t_stream, 0x0c0d0e0f10111213));
    EXPECT_EQ(t_owner.calls, 2u);
    TakeWindow(t_stream);
    // 6 bytes from the first window, 3 from the run, 1 from the second window and 8 from the last
    // integer make 18, in the order they were written.
    EXPECT_EQ(t_owner.written, (Bytes{1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));

    // Without a window every write is the owner's again.
    ZVStreamSetWriteWindow(t_stream, nullptr, nullptr);
    // A single byte would have fitted a window of any size, so the third call can come only from
    // there being none.
    ASSERT_TRUE(ZVStreamWriteUInt8(t_stream, 20));
    EXPECT_EQ(t_owner.calls, 3u);
}

TEST(StreamTest, TakingFromTheWindowLeavesItAsItWasWhenTooFewBytesAreLeft)
{
    static const ZVStreamCallbacks s_callbacks = {nullptr, nullptr, nullptr, nullptr, nullptr, WindowOwnerWrite,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr};
    WindowOwner t_owner;
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVStreamCreate(&s_callbacks, sizeof(WindowOwner *), t_stream.Out()));
    *static_cast<WindowOwner **>(ZVStreamGetExtraBytesPtr(t_stream)) = &t_owner;
    // With no window lent there is nothing to take from, and null tells the caller to write
    // through the stream instead.
    EXPECT_EQ(ZVStreamTakeWriteWindow(t_stream, 1), nullptr);

    ZVStreamSetWriteWindow(t_stream, t_owner.buffer, t_owner.buffer + sizeof t_owner.buffer);
    // Taking gives the place and moves the cursor past it. The caller must fill those bytes
    // itself, since they count as written from here on.
    uint8_t *t_first = ZVStreamTakeWriteWindow(t_stream, 5);
    ASSERT_EQ(t_first, t_owner.buffer);
    memcpy(t_first, "abcde", 5);
    // Three bytes are left, so four are refused. The cursor must stay at offset 5, or the two-byte
    // write that follows would leave a gap.
    EXPECT_EQ(ZVStreamTakeWriteWindow(t_stream, 4), nullptr);
    ASSERT_TRUE(ZVStreamWriteUInt16(t_stream, 0x6667));
    // 5 taken plus 2 written puts the cursor at offset 7, and this takes the last byte.
    EXPECT_EQ(ZVStreamTakeWriteWindow(t_stream, 1), t_owner.buffer + 7);
    // Taking nothing from a full window gives its end and not null, so null keeps the one meaning
    // that the bytes did not fit.
    EXPECT_EQ(ZVStreamTakeWriteWindow(t_stream, 0), t_owner.buffer + 8);
    EXPECT_EQ(t_owner.calls, 0u);
    // Offset 7 was taken above but not yet filled. It must be set before TakeWindow copies the
    // buffer.
    t_owner.buffer[7] = 'h';
    TakeWindow(t_stream);
    EXPECT_EQ(t_owner.written, (Bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
}

// The inline readers take what the read window holds and ask the stream for the rest: the same values, the
// same refusals, whichever way the bytes come.
TEST(StreamTest, InlineIntegerReadsGiveTheSameFromTheWindowAndThroughTheStream)
{
    // Eleven bytes, read below as 2 + 2 + 2 + 4 + 1.
    const uint8_t t_block[] = {0x01, 0x02, 0x03, 0x04, 0xff, 0xfe, 0x80, 0x00, 0x00, 0x01, 0x05};
    BlindState t_blind_state = {t_block, sizeof t_block, 0};
    ZVAutoRelease<ZVStreamRef> t_memory, t_blind;
    ASSERT_TRUE(ZVMemoryInputStreamCreate(t_block, sizeof t_block, t_memory.Out()));
    ASSERT_TRUE(ZVStreamCreate(&kBlind, sizeof(BlindState), t_blind.Out()));
    *static_cast<BlindState *>(ZVStreamGetExtraBytesPtr(t_blind)) = t_blind_state;
    // Both streams run over the same block and face the same checks, so a difference between the
    // window path and the stream path fails for one of them.
    for (ZVStreamRef t_stream : {t_memory.Get(), t_blind.Get()})
    {
        uint16_t t_word = 0;
        int16_t t_signed = 0;
        int32_t t_long = 0;
        uint8_t t_byte = 0;
        ASSERT_TRUE(ZVStreamReadIntegerInline(t_stream, t_word));
        EXPECT_EQ(t_word, 0x0102);
        ASSERT_TRUE(ZVStreamReadIntegerInline(t_stream, t_word));
        EXPECT_EQ(t_word, 0x0304);
        ASSERT_TRUE(ZVStreamReadIntegerInline(t_stream, t_signed));
        // The bytes ff fe are 0xFFFE, which is -2 once read as a signed 16-bit value.
        EXPECT_EQ(t_signed, -2);
        ASSERT_TRUE(ZVStreamReadIntegerInline(t_stream, t_long));
        EXPECT_EQ(t_long, int32_t(0x80000001u));
        // One byte is left: a word is refused and leaves it, and its value untouched.
        t_word = 7;
        EXPECT_FALSE(ZVStreamReadIntegerInline(t_stream, t_word));
        EXPECT_EQ(t_word, 7);
        ASSERT_TRUE(ZVStreamReadIntegerInline(t_stream, t_byte));
        EXPECT_EQ(t_byte, 5);
        // At the very end even a single byte is refused.
        EXPECT_FALSE(ZVStreamReadIntegerInline(t_stream, t_byte));
    }
    // The window is the memory stream's position: telling, seeking and marking see what was taken.
    uint64_t t_position = 0;
    ASSERT_TRUE(ZVStreamTell(t_memory, t_position));
    EXPECT_EQ(t_position, sizeof t_block);
    // Offset 4 is where ff fe begins. The read moves from 4 to 6, the reset returns to 4, and 11 -
    // 4 = 7 bytes are left.
    ASSERT_TRUE(ZVStreamSeek(t_memory, 4));
    ASSERT_TRUE(ZVStreamMark(t_memory));
    int16_t t_signed = 0;
    ASSERT_TRUE(ZVStreamReadIntegerInline(t_memory, t_signed));
    EXPECT_EQ(t_signed, -2);
    ASSERT_TRUE(ZVStreamReset(t_memory));
    size_t t_left = 0;
    ASSERT_TRUE(ZVStreamGetAvailableForRead(t_memory, t_left));
    EXPECT_EQ(t_left, sizeof t_block - 4);
}

TEST(StreamTest, InlineIntegerWritesFillTheWindowAndGiveTheOwnerWhatDoesNotFit)
{
    static const ZVStreamCallbacks s_callbacks = {nullptr, nullptr, nullptr, nullptr, nullptr, WindowOwnerWrite,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr};
    WindowOwner t_owner;
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVStreamCreate(&s_callbacks, sizeof(WindowOwner *), t_stream.Out()));
    *static_cast<WindowOwner **>(ZVStreamGetExtraBytesPtr(t_stream)) = &t_owner;
    // No window yet: the owner has the first.
    ASSERT_TRUE(ZVStreamWriteIntegerInline(t_stream, uint8_t(0xaa)));
    EXPECT_EQ(t_owner.calls, 1u);
    // The owner's first call lent the whole buffer, so 4 + 2 bytes fit and the count of calls
    // stays at 1.
    ASSERT_TRUE(ZVStreamWriteIntegerInline(t_stream, uint32_t(0x01020304)));
    ASSERT_TRUE(ZVStreamWriteIntegerInline(t_stream, int16_t(-2)));
    EXPECT_EQ(t_owner.calls, 1u);
    // Six of eight bytes are taken: four more go to the owner.
    ASSERT_TRUE(ZVStreamWriteIntegerInline(t_stream, int32_t(-1)));
    EXPECT_EQ(t_owner.calls, 2u);
    ASSERT_TRUE(ZVStreamWriteIntegerInline(t_stream, uint64_t(0x1112131415161718u)));
    TakeWindow(t_stream);
    // 1 + 4 + 2 + 4 + 8 = 19 bytes, most significant first. Negative values go out in two's
    // complement, so the int16 -2 is ff fe and the int32 -1 is four ff bytes.
    EXPECT_EQ(t_owner.written, (Bytes{0xaa, 1, 2, 3, 4, 0xff, 0xfe, 0xff, 0xff, 0xff, 0xff, 0x11, 0x12, 0x13, 0x14,
                                      0x15, 0x16, 0x17, 0x18}));
}

// Peeking and taking hand out pointers into the caller's block instead of copies, so the block has
// to outlive both the stream and the pointers.
TEST(StreamTest, AMemoryInputStreamGivesItsBytesWhereTheyLieAndOnlyWhatRemains)
{
    const uint8_t t_block[6] = {1, 2, 3, 4, 5, 6};
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVMemoryInputStreamCreate(t_block, sizeof t_block, t_stream.Out()));
    uint8_t t_byte;
    ASSERT_TRUE(ZVStreamReadUInt8(t_stream, t_byte));
    // After one byte is read, five remain, and asking for exactly those is allowed. Peeking does
    // not move the stream, which is why the take below starts at the same address.
    EXPECT_EQ(ZVStreamPeekReadBytes(t_stream, 5), t_block + 1);
    EXPECT_EQ(ZVStreamPeekReadBytes(t_stream, 6), nullptr);
    EXPECT_EQ(ZVStreamTakeReadBytes(t_stream, 3), t_block + 1);
    // Asking past the end takes nothing: the next read starts where the last one stopped.
    EXPECT_EQ(ZVStreamTakeReadBytes(t_stream, 3), nullptr);
    // The take moved from offset 1 to 4, and the refused one left it there, so this reads
    // t_block[4], which is 5.
    ASSERT_TRUE(ZVStreamReadUInt8(t_stream, t_byte));
    EXPECT_EQ(t_byte, 5);
    EXPECT_EQ(ZVStreamTakeReadBytes(t_stream, 1), t_block + 5);
    EXPECT_EQ(ZVStreamTakeReadBytes(t_stream, 1), nullptr);

    // Other streams give none.
    ZVAutoRelease<ZVStreamRef> t_output;
    ASSERT_TRUE(ZVMemoryOutputStreamCreate(t_output.Out()));
    // Even a request for no bytes gives null here, so null from a stream of another kind does not
    // depend on the count.
    EXPECT_EQ(ZVStreamTakeReadBytes(t_output, 0), nullptr);
    EXPECT_EQ(ZVStreamPeekReadBytes(t_output, 0), nullptr);
}

// ---- Fixed-width integers and doubles

TEST(StreamTest, IntegersAndDoublesAreWrittenMostSignificantByteFirstAndReadBack)
{
    // The functions are lambdas without captures, which convert to plain function pointers. Each
    // read_back also compares the value, so it returns true just when the read succeeds and the
    // value is right.
    struct Case
    {
        const char *what;
        bool (*write)(ZVStreamRef);
        bool (*read_back)(ZVStreamRef);
        Bytes bytes;
    };
    // The doubles are laid out as IEEE 754: 2.5 is 1.25 * 2^1, so the biased exponent is 1024 and
    // the first two bytes are 40 04. Comparing with == is right even for -0.1, since the same 64
    // bits come back.
    static const Case kCases[] = {
        {"int32 0x12345678", [](ZVStreamRef s) { return ZVStreamWriteInt32(s, 0x12345678); },
         [](ZVStreamRef s) { int32_t v; return ZVStreamReadInt32(s, v) && v == 0x12345678; },
         {0x12, 0x34, 0x56, 0x78}},
        {"int64 1", [](ZVStreamRef s) { return ZVStreamWriteInt64(s, 1); },
         [](ZVStreamRef s) { int64_t v; return ZVStreamReadInt64(s, v) && v == 1; },
         {0, 0, 0, 0, 0, 0, 0, 1}},
        {"int64 -2", [](ZVStreamRef s) { return ZVStreamWriteInt64(s, -2); },
         [](ZVStreamRef s) { int64_t v; return ZVStreamReadInt64(s, v) && v == -2; },
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"int16 -2", [](ZVStreamRef s) { return ZVStreamWriteInt16(s, -2); },
         [](ZVStreamRef s) { int16_t v; return ZVStreamReadInt16(s, v) && v == -2; },
         {0xFF, 0xFE}},
        {"int8 -128", [](ZVStreamRef s) { return ZVStreamWriteInt8(s, -128); },
         [](ZVStreamRef s) { int8_t v; return ZVStreamReadInt8(s, v) && v == -128; },
         {0x80}},
        {"uint8 0xC3", [](ZVStreamRef s) { return ZVStreamWriteUInt8(s, 0xC3); },
         [](ZVStreamRef s) { uint8_t v; return ZVStreamReadUInt8(s, v) && v == 0xC3; },
         {0xC3}},
        {"uint16 0xABCD", [](ZVStreamRef s) { return ZVStreamWriteUInt16(s, 0xABCD); },
         [](ZVStreamRef s) { uint16_t v; return ZVStreamReadUInt16(s, v) && v == 0xABCD; },
         {0xAB, 0xCD}},
        {"uint32 0xFEDCBA98", [](ZVStreamRef s) { return ZVStreamWriteUInt32(s, 0xFEDCBA98u); },
         [](ZVStreamRef s) { uint32_t v; return ZVStreamReadUInt32(s, v) && v == 0xFEDCBA98u; },
         {0xFE, 0xDC, 0xBA, 0x98}},
        {"uint64 0x0102030405060708", [](ZVStreamRef s) { return ZVStreamWriteUInt64(s, 0x0102030405060708u); },
         [](ZVStreamRef s) { uint64_t v; return ZVStreamReadUInt64(s, v) && v == 0x0102030405060708u; },
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"double 2.5", [](ZVStreamRef s) { return ZVStreamWriteDouble(s, 2.5); },
         [](ZVStreamRef s) { double v; return ZVStreamReadDouble(s, v) && v == 2.5; },
         {0x40, 0x04, 0, 0, 0, 0, 0, 0}},
        {"double -0.1", [](ZVStreamRef s) { return ZVStreamWriteDouble(s, -0.1); },
         [](ZVStreamRef s) { double v; return ZVStreamReadDouble(s, v) && v == -0.1; },
         {0xBF, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A}},
    };
    for (const Case &t_case : kCases)
    {
        ZVAutoRelease<ZVStreamRef> t_output;
        ASSERT_TRUE(ZVMemoryOutputStreamCreate(t_output.Out()));
        ASSERT_TRUE(t_case.write(t_output)) << t_case.what;
        EXPECT_EQ(Collect(t_output), t_case.bytes) << t_case.what;

        Input t_input(t_case.bytes);
        EXPECT_TRUE(t_case.read_back(t_input)) << t_case.what;
        // Nothing may be left over: the reader has to take exactly the width that the writer gave.
        EXPECT_EQ(t_input.Left(), 0u) << t_case.what;

        // One byte short fails.
        Input t_short(Bytes(t_case.bytes.begin(), t_case.bytes.end() - 1));
        // For the one-byte cases the shortened input is empty, so this also covers reading from a
        // stream with no data.
        EXPECT_FALSE(t_case.read_back(t_short)) << t_case.what;
    }
    EXPECT_FALSE(ZVErrorIsPending());
}

// ---- The stream value encoding

TEST(StreamTest, TaggedValuesReadFromTheirByteForms)
{
    {
        // Tag 3 is an integer, followed by four bytes with the most significant first: FF FF FF FE
        // is -2.
        Input t_input({0x03, 0xFF, 0xFF, 0xFF, 0xFE});
        ZVAutoRelease<ZVValueRef> t_value;
        ASSERT_TRUE(ZVStreamReadValue(t_input, t_value.Out()));
        ASSERT_EQ(ZVValueGetTypeCode(t_value), kZVValueTypeCodeNumber);
        EXPECT_TRUE(ZVNumberIsInteger(static_cast<ZVNumberRef>(t_value.Get())));
        EXPECT_EQ(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_value.Get())), -2);
    }
    {
        // Tag 4 is a string: a 32-bit count of bytes, here 2, then the bytes themselves.
        Input t_input({0x04, 0x00, 0x00, 0x00, 0x02, 0x68, 0x69});
        ZVAutoRelease<ZVValueRef> t_value;
        ASSERT_TRUE(ZVStreamReadValue(t_input, t_value.Out()));
        ASSERT_EQ(ZVValueGetTypeCode(t_value), kZVValueTypeCodeString);
        EXPECT_EQ(Text(static_cast<ZVStringRef>(t_value.Get())), "hi");
    }
    {
        // Tag 5 has the same body as the string above, but the result must be a name. The tag
        // alone decides the type.
        Input t_input({0x05, 0x00, 0x00, 0x00, 0x02, 0x68, 0x69});
        ZVAutoRelease<ZVValueRef> t_value;
        ASSERT_TRUE(ZVStreamReadValue(t_input, t_value.Out()));
        ASSERT_EQ(ZVValueGetTypeCode(t_value), kZVValueTypeCodeName);
        EXPECT_EQ(Text(ZVNameGetString(static_cast<ZVNameRef>(t_value.Get()))), "hi");
    }
    {
        // Limbs are least significant byte first: 05 00 00 00 is bits 0 and 2.
        Input t_input({0x06, 0x00, 0x00, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00});
        ZVAutoRelease<ZVValueRef> t_value;
        ASSERT_TRUE(ZVStreamReadValue(t_input, t_value.Out()));
        ASSERT_EQ(ZVValueGetTypeCode(t_value), kZVValueTypeCodeSet);
        EXPECT_EQ(Members(static_cast<ZVSetRef>(t_value.Get())), std::vector<uint32_t>({0, 2}));
    }
    // These three tags stand alone, with no bytes after them. The values are compared as pointers
    // because the reader must give the shared constants.
    const struct
    {
        uint8_t tag;
        ZVValueRef expected;
    } kConstants[] = {{0, kZVNull}, {1, kZVTrue}, {2, kZVFalse}};
    for (const auto &t_case : kConstants)
    {
        Input t_input({t_case.tag});
        ZVAutoRelease<ZVValueRef> t_value;
        ASSERT_TRUE(ZVStreamReadValue(t_input, t_value.Out()));
        EXPECT_EQ(t_value.Get(), t_case.expected) << int(t_case.tag);
    }
    // 7 is the first number after the tags read above. The four zero bytes behind it would do as
    // an integer or as an empty count, so the refusal is not for want of those. The result must
    // stay null and no error is left pending.
    for (uint8_t t_tag : {7, 0x80, 0xFF})
    {
        Input t_input({t_tag, 0, 0, 0, 0});
        ZVValueRef t_value = nullptr;
        EXPECT_FALSE(ZVStreamReadValue(t_input, t_value)) << int(t_tag);
        EXPECT_EQ(t_value, nullptr);
        EXPECT_FALSE(ZVErrorIsPending());
    }
}

TEST(StreamTest, SetLimbsAreLittleEndianAndBitBOfLimbJIsIndex32JPlusB)
{
    // The count of limbs, 2, is most significant byte first, unlike the limbs. Limb 0 is
    // 0x80000001, giving bits 0 and 31; limb 1 is 0x00000100, giving bit 8 and so index 32 * 1 + 8
    // = 40.
    Input t_input({0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x80, 0x00, 0x01, 0x00, 0x00});
    ZVAutoRelease<ZVSetRef> t_set;
    ASSERT_TRUE(ZVStreamReadSet(t_input, t_set.Out()));
    EXPECT_EQ(Members(t_set), std::vector<uint32_t>({0, 31, 40}));

    Input t_empty({0, 0, 0, 0});
    ZVAutoRelease<ZVSetRef> t_none;
    ASSERT_TRUE(ZVStreamReadSet(t_empty, t_none.Out()));
    // No limbs gives the shared empty set itself, hence the comparison of pointers.
    EXPECT_EQ(t_none.Get(), kZVEmptySet);
}

TEST(StreamTest, BooleansNumbersAndNativeStrings)
{
    // Here 0 is false and the other bytes tried are true. That differs from the tags of
    // ZVStreamReadValue, where 1 is true and 2 is false.
    const struct
    {
        Bytes bytes;
        ZVBooleanRef expected;
    } kBooleans[] = {{{0x00}, kZVFalse}, {{0x01}, kZVTrue}, {{0xFE}, kZVTrue}};
    for (const auto &t_case : kBooleans)
    {
        Input t_input(t_case.bytes);
        ZVAutoRelease<ZVBooleanRef> t_boolean;
        ASSERT_TRUE(ZVStreamReadBoolean(t_input, t_boolean.Out()));
        EXPECT_EQ(t_boolean.Get(), t_case.expected);
    }

    // ZVStreamReadNumber has its own leading byte, 0 for an integer, and not the tag 3 of a tagged
    // value. 80 00 00 00 is the lowest 32-bit integer, so this also checks that the sign bit
    // survives.
    Input t_integer({0x00, 0x80, 0x00, 0x00, 0x00});
    ZVAutoRelease<ZVNumberRef> t_number;
    ASSERT_TRUE(ZVStreamReadNumber(t_integer, t_number.Out()));
    EXPECT_TRUE(ZVNumberIsInteger(t_number));
    EXPECT_EQ(ZVNumberFetchAsInteger(t_number), INT32_MIN);

    // Any tag but 0 is a double.
    Input t_real({0x07, 0x40, 0x04, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(ZVStreamReadNumber(t_real, t_number.Out()));
    EXPECT_TRUE(ZVNumberIsReal(t_number));
    EXPECT_EQ(ZVNumberFetchAsReal(t_number), 2.5);

    // One byte a character, in the native code page: 0x80 is the euro sign, 0xE9 e-acute.
    Input t_native({0x00, 0x00, 0x00, 0x03, 0x80, 0x41, 0xE9});
    ZVAutoRelease<ZVStringRef> t_string;
    ASSERT_TRUE(ZVStreamReadString(t_native, t_string.Out()));
    // Three bytes must give three characters. Read as UTF-8, these bytes would not even be well
    // formed.
    ASSERT_EQ(ZVStringGetLength(t_string), 3u);
    unichar_t t_units[3];
    ZVStringGetChars(t_string, ZVRangeMake(0, 3), t_units);
    EXPECT_EQ(t_units[0], 0x20AC);
    EXPECT_EQ(t_units[1], u'A');
    EXPECT_EQ(t_units[2], 0x00E9);

    Input t_empty({0, 0, 0, 0});
    ASSERT_TRUE(ZVStreamReadString(t_empty, t_string.Out()));
    EXPECT_EQ(t_string.Get(), kZVEmptyString);
}

TEST(StreamTest, ArrayKeysAreExactARepeatedKeyReplacesAndTheResultIsImmutable)
{
    // A key is a counted run of bytes without a tag, while its value carries one. The leading
    // count is of entries and not of distinct keys: three are read here and two remain.
    Input t_input({0x00, 0x00, 0x00, 0x03,                                   // three entries
                   0x00, 0x00, 0x00, 0x01, 'a', 0x03, 0x00, 0x00, 0x00, 0x01, // a = 1
                   0x00, 0x00, 0x00, 0x01, 'A', 0x04, 0x00, 0x00, 0x00, 0x01, 'x', // A = "x"
                   0x00, 0x00, 0x00, 0x01, 'a', 0x01});                        // a = true
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVStreamReadArray(t_input, t_array.Out()));
    EXPECT_FALSE(ZVArrayIsMutable(t_array));
    EXPECT_EQ(ZVArrayGetCount(t_array), 2u);
    ZVAutoRelease<ZVNameRef> t_lower, t_upper;
    ASSERT_TRUE(ZVNameCreateWithNativeChars("a", 1, t_lower.Out()));
    ASSERT_TRUE(ZVNameCreateWithNativeChars("A", 1, t_upper.Out()));
    ZVValueRef t_value;
    // Looked up with the exact key, "a" holds the last value given for it, true, and not the 1
    // read first. "A" is an entry of its own and keeps "x".
    ASSERT_TRUE(ZVArrayFetchValue(t_array, true, t_lower, t_value));
    EXPECT_EQ(t_value, kZVTrue);
    ASSERT_TRUE(ZVArrayFetchValue(t_array, true, t_upper, t_value));
    ASSERT_EQ(ZVValueGetTypeCode(t_value), kZVValueTypeCodeString);
    EXPECT_EQ(Text(static_cast<ZVStringRef>(t_value)), "x");

    Input t_empty({0, 0, 0, 0});
    ASSERT_TRUE(ZVStreamReadArray(t_empty, t_array.Out()));
    EXPECT_EQ(t_array.Get(), kZVEmptyArray);
}

// Every reader given every proper prefix of a good fixture fails, with no error pending and nothing leaked
// (the sanitizer's leak check sees what a failure left behind).
TEST(StreamTest, TruncatedValueEncodingsFailAndReleaseWhatTheyBuilt)
{
    // Each lambda releases the value when the read succeeds: the comma expression runs the release
    // and then gives true. When the read fails, && stops before it, so the unset v is not touched.
    const struct
    {
        const char *what;
        bool (*read)(ZVStreamRef);
        Bytes bytes;
    } kCases[] = {
        {"number", [](ZVStreamRef s) { ZVNumberRef v; return ZVStreamReadNumber(s, v) && (ZVValueRelease(v), true); },
         {0x01, 0x40, 0x04, 0, 0, 0, 0, 0, 0}},
        {"string", [](ZVStreamRef s) { ZVStringRef v; return ZVStreamReadString(s, v) && (ZVValueRelease(v), true); },
         {0, 0, 0, 3, 'a', 'b', 'c'}},
        {"name", [](ZVStreamRef s) { ZVNameRef v; return ZVStreamReadName(s, v) && (ZVValueRelease(v), true); },
         {0, 0, 0, 2, 'n', 'm'}},
        {"set", [](ZVStreamRef s) { ZVSetRef v; return ZVStreamReadSet(s, v) && (ZVValueRelease(v), true); },
         {0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"array", [](ZVStreamRef s) { ZVArrayRef v; return ZVStreamReadArray(s, v) && (ZVValueRelease(v), true); },
         {0, 0, 0, 2, 0, 0, 0, 1, 'k', 0x04, 0, 0, 0, 1, 'v', 0, 0, 0, 1, 'm', 0x06, 0, 0, 0, 1, 1, 0, 0, 0}},
    };
    for (const auto &t_case : kCases)
    {
        {
            // Reads the whole fixture first. If it were malformed, its prefixes would fail for the
            // wrong reason and the loop below would prove nothing.
            Input t_whole(t_case.bytes);
            EXPECT_TRUE(t_case.read(t_whole)) << t_case.what;
        }
        // Runs from no bytes at all to one short of the whole. For the array, the longer cuts fall
        // in the second entry, when the first is already read, so the failure has a key and a
        // value to give back.
        for (size_t t_length = 0; t_length < t_case.bytes.size(); t_length++)
        {
            Input t_short(Bytes(t_case.bytes.begin(), t_case.bytes.begin() + t_length));
            EXPECT_FALSE(t_case.read(t_short)) << t_case.what << " cut to " << t_length;
            EXPECT_FALSE(ZVErrorIsPending()) << t_case.what;
        }
    }
}

// A reader-only stream over a fixture: it cannot tell how much is left.
struct ReadOnlyState
{
    // Borrowed: the fixture must outlive the stream.
    const uint8_t *bytes;
    size_t length;
    // Stays at or below length, which the subtraction in ReadOnlyRead relies on.
    size_t position;
};

// Gives all the bytes asked for or none, and moves the position only when it succeeds.
bool ReadOnlyRead(ZVStreamRef p_stream, void *r_buffer, size_t p_count)
{
    ReadOnlyState &t_state = *static_cast<ReadOnlyState *>(ZVStreamGetExtraBytesPtr(p_stream));
    // Compared by subtraction because position + p_count could wrap for a huge count and seem to
    // fit.
    if (p_count > t_state.length - t_state.position)
        return false;
    memcpy(r_buffer, t_state.bytes + t_state.position, p_count);
    t_state.position += p_count;
    return true;
}

// Having no entry for what is available, this stream refuses ZVStreamGetAvailableForRead, so the
// readers cannot check a count against the data beforehand.
const ZVStreamCallbacks kReadOnly = {nullptr, nullptr, nullptr, ReadOnlyRead, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr,      nullptr};

// File-wide because the hook is a plain function that gets just the size. It has to be zeroed
// before each measurement.
size_t s_largest_request = 0;

// Watches allocations without disturbing them: false lets the request go ahead, where the hook in
// the last test returns true to make it fail.
bool RecordLargestRequest(size_t p_size)
{
    if (p_size > s_largest_request)
        s_largest_request = p_size;
    return false;
}

TEST(StreamTest, ACountBeyondTheDataNeverClaimsALargeBlock)
{
    // Claims 4294967295 items with two bytes behind it. Taken at its word, it would ask for nearly
    // 4 GiB for the string and four times that for the limbs of the set.
    const Bytes t_lie = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'};

    // A stream that knows what is left refuses at once.
    Input t_input(t_lie);
    s_largest_request = 0;
    ZVMemorySetFailureHook(RecordLargestRequest);
    ZVStringRef t_string = nullptr;
    EXPECT_FALSE(ZVStreamReadString(t_input, t_string));
    ZVSetRef t_set = nullptr;
    Input t_limbs(t_lie);
    EXPECT_FALSE(ZVStreamReadSet(t_limbs, t_set));
    ZVArrayRef t_array = nullptr;
    Input t_entries(t_lie);
    EXPECT_FALSE(ZVStreamReadArray(t_entries, t_array));
    // Taken off before the checks, so that allocations after the reads are not recorded.
    ZVMemorySetFailureHook(nullptr);
    // The bound is not zero because two of the input streams are created while the hook is on, and
    // small requests are harmless.
    EXPECT_LT(s_largest_request, size_t(1024));

    // One that cannot tell gets a first step of room, and no more once the bytes run out.
    ZVAutoRelease<ZVStreamRef> t_blind;
    ASSERT_TRUE(ZVStreamCreate(&kReadOnly, sizeof(ReadOnlyState), t_blind.Out()));
    *static_cast<ReadOnlyState *>(ZVStreamGetExtraBytesPtr(t_blind)) = {t_lie.data(), t_lie.size(), 0};
    // Cleared so that the figures below belong to the blind stream alone.
    s_largest_request = 0;
    ZVMemorySetFailureHook(RecordLargestRequest);
    EXPECT_FALSE(ZVStreamReadString(t_blind, t_string));
    ZVMemorySetFailureHook(nullptr);
    EXPECT_LE(s_largest_request, size_t(65536));
    // Shows that a request was seen at all. Without this, the upper bound would also hold if the
    // hook had not run.
    EXPECT_GT(s_largest_request, size_t(0));
    EXPECT_FALSE(ZVErrorIsPending());
}

TEST(StreamTest, ReadNewBlockGrowsAcrossStepsForAStreamThatCannotTell)
{
    // Three steps of 65536 make 196608, so 200000 bytes do not fit in them and the block has to
    // grow more than once if it starts at one step.
    std::vector<uint8_t> t_data(200000);
    for (size_t i = 0; i < t_data.size(); i++)
        t_data[i] = uint8_t(i * 7);
    ZVAutoRelease<ZVStreamRef> t_blind;
    ASSERT_TRUE(ZVStreamCreate(&kReadOnly, sizeof(ReadOnlyState), t_blind.Out()));
    *static_cast<ReadOnlyState *>(ZVStreamGetExtraBytesPtr(t_blind)) = {t_data.data(), t_data.size(), 0};
    uint8_t *t_block = nullptr;
    ASSERT_TRUE(ZVStreamReadNewBlock(t_blind, t_data.size(), t_block));
    // The bytes follow i * 7 modulo 256, so a part that was dropped or misplaced while the block
    // grew would most likely differ here.
    EXPECT_EQ(memcmp(t_block, t_data.data(), t_data.size()), 0);
    // The block belongs to the caller after a successful read and is freed with the foundation's
    // own deallocator.
    ZVMemoryDeallocate(t_block);
}

// Unlike bad or short data, which gives a plain false, a lack of memory has to leave an error that
// the caller can catch.
TEST(StreamTest, AllocationFailureInAReaderLeavesOutOfMemoryPending)
{
    // Made before the hook is set, because creating the stream must still succeed.
    Input t_input({0, 0, 0, 3, 'a', 'b', 'c'});
    ZVMemorySetFailureHook([](size_t) { return true; });
    ZVStringRef t_string = nullptr;
    // The answer is kept and the hook removed before anything is checked, so that the checks and
    // the catch can allocate again.
    bool t_read = ZVStreamReadString(t_input, t_string);
    ZVMemorySetFailureHook(nullptr);
    EXPECT_FALSE(t_read);
    ZVErrorRef t_error;
    ASSERT_TRUE(ZVErrorCatch(t_error));
    EXPECT_EQ(ZVErrorGetTypeInfo(t_error), kZVOutOfMemoryErrorTypeInfo);
    // The caught error is the test's to release.
    ZVValueRelease(t_error);
}
} // namespace

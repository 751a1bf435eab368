// Streams: the payload layout and the helpers shared with the other readers of outside data.
// Foundation-internal.
#pragma once

#include "foundation/stream.h"
#include "foundation/stream_window.h"

// The payload of a stream value: the callbacks pointer and the windows, then the maker's extra bytes.
typedef ZVStreamWindows ZVStreamPayload;

// The extra bytes of a memory input stream. The block is borrowed; the position is the read window's.
struct ZVMemoryInputStreamState
{
    const uint8_t *bytes;
    uint32_t length;
    uint32_t mark;
};

// The extra bytes of a memory output stream. The buffer is owned.
struct ZVMemoryOutputStreamState
{
    uint8_t *buffer;
    uint32_t length;
    uint32_t capacity;
};

// Reads exactly count bytes into a new block (ZVMemoryAllocate; a count of 0 still gives a block). A count
// comes from outside data, so the block never runs ahead of the bytes actually delivered: a stream that
// tells how much remains is refused at once when too little does, and otherwise the block grows in steps
// as the bytes arrive. A short stream fails with no error pending and frees the block.
bool ZVStreamReadNewBlock(ZVStreamRef p_stream, size_t p_count, uint8_t *&r_block);

// Whether the stream is known to hold fewer than count bytes: only a stream that can tell what remains
// answers true.
bool ZVStreamIsKnownShorterThan(ZVStreamRef p_stream, uint64_t p_count);

bool ZVStreamInitialize();
void ZVStreamFinalize();

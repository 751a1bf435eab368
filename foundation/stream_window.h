// Streams: the write window, by which a stream's owner lends the free part of its buffer so that small
// writes are copied into it with no call to the owner per value; and the bytes of a memory input stream
// taken where they lie.
#pragma once

#include <cstdint>

#include "foundation/stream.h"

// Lends [start, end) to the stream's writes; a null start takes the window away. A write that does not fit
// goes to the owner's write callback as before, which should first take back what was written
// (ZVStreamGetWriteWindow) and then lend a new window.
void ZVStreamSetWriteWindow(ZVStreamRef p_stream, uint8_t *p_start, uint8_t *p_end);

// Where the next byte written through the window goes (null without a window).
uint8_t *ZVStreamGetWriteWindow(ZVStreamRef p_stream);

// Takes the next count bytes of the window for the caller to fill, as a write of them would; null (and
// nothing taken) when the window is missing or too small.
uint8_t *ZVStreamTakeWriteWindow(ZVStreamRef p_stream, size_t p_count);

// The next count bytes of a memory input stream where they lie (the block it reads, which outlives the
// stream), taken as a read of them would; null, and nothing taken, for any other stream or when fewer remain.
const uint8_t *ZVStreamTakeReadBytes(ZVStreamRef p_stream, size_t p_count);
// The same bytes, left in the stream.
const uint8_t *ZVStreamPeekReadBytes(ZVStreamRef p_stream, size_t p_count);

// Streams: the write window, by which a stream's owner lends the free part of its buffer so that small
// writes are copied into it with no call to the owner per value.
#pragma once

#include <cstdint>

#include "foundation/stream.h"

// Lends [start, end) to the stream's writes; a null start takes the window away. A write that does not fit
// goes to the owner's write callback as before, which should first take back what was written
// (ZVStreamGetWriteWindow) and then lend a new window.
void ZVStreamSetWriteWindow(ZVStreamRef p_stream, uint8_t *p_start, uint8_t *p_end);

// Where the next byte written through the window goes (null without a window).
uint8_t *ZVStreamGetWriteWindow(ZVStreamRef p_stream);

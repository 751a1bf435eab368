// A stream that can read but cannot tell how much is left, as a pipe would be: the reader must then find the
// end by running into it. Shared by the pickle tests and the pickle fuzzer, so it needs no test framework.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "foundation/stream.h"

// Kept in the stream's extra bytes; the bytes belong to the caller and must outlive the stream.
struct BlindState
{
    const uint8_t *bytes;
    size_t length;
    size_t position;
};

inline bool BlindRead(ZVStreamRef p_stream, void *r_buffer, size_t p_count)
{
    BlindState &t_state = *static_cast<BlindState *>(ZVStreamGetExtraBytesPtr(p_stream));
    if (p_count > t_state.length - t_state.position)
        return false;
    std::copy_n(t_state.bytes + t_state.position, p_count, static_cast<uint8_t *>(r_buffer));
    t_state.position += p_count;
    return true;
}

inline const ZVStreamCallbacks kBlind = {nullptr, nullptr, nullptr, BlindRead, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr,   nullptr};

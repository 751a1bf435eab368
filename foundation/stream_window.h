// Streams: the write window, by which a stream's owner lends the free part of its buffer so that small
// writes are copied into it with no call to the owner per value; the read window, the unread bytes of a
// memory input stream where they lie; and inline readers and writers of small integers over the two, which
// records are made of, so that most of them cost no call at all.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/stream.h"

// The first words of every stream's payload, which lies kZVStreamPayloadOffset bytes into the stream value
// (the custom value's header; the foundation checks the two agree when it is built).
struct ZVStreamWindows
{
    const ZVStreamCallbacks *callbacks;
    // The free part of the owner's buffer, if it lends one: writes that fit are copied here.
    uint8_t *write;
    uint8_t *write_end;
    // The bytes still to be read, where they lie, if the stream has them in memory (a memory input stream
    // always does, its position being how far this has moved from its block's start; a buffered reader
    // lends the unread part of its buffer).
    const uint8_t *read;
    const uint8_t *read_end;
};
constexpr size_t kZVStreamPayloadOffset = 16;

inline ZVStreamWindows &ZVStreamWindowsOf(ZVStreamRef p_stream)
{
    return *reinterpret_cast<ZVStreamWindows *>(reinterpret_cast<uint8_t *>(p_stream) + kZVStreamPayloadOffset);
}

// Lends [start, end) to the stream's writes; a null start takes the window away. A write that does not fit
// goes to the owner's write callback as before, which should first take back what was written
// (ZVStreamGetWriteWindow) and then lend a new window.
void ZVStreamSetWriteWindow(ZVStreamRef p_stream, uint8_t *p_start, uint8_t *p_end);

// Where the next byte written through the window goes (null without a window).
uint8_t *ZVStreamGetWriteWindow(ZVStreamRef p_stream);

// Lends [start, end) of the owner's buffer to the stream's reads; a null start takes the window away. A read
// that the window cannot satisfy goes to the owner's read callback, which finds how far the window got
// (ZVStreamGetReadWindow) before it refills it.
void ZVStreamSetReadWindow(ZVStreamRef p_stream, const uint8_t *p_start, const uint8_t *p_end);
// The next byte a read through the window takes (null without a window).
const uint8_t *ZVStreamGetReadWindow(ZVStreamRef p_stream);

// Takes the next count bytes of the window for the caller to fill, as a write of them would; null (and
// nothing taken) when the window is missing or too small.
inline uint8_t *ZVStreamTakeWriteWindow(ZVStreamRef p_stream, size_t p_count)
{
    ZVStreamWindows &t_windows = ZVStreamWindowsOf(p_stream);
    if (p_count > size_t(t_windows.write_end - t_windows.write))
        return nullptr;
    uint8_t *t_start = t_windows.write;
    t_windows.write += p_count;
    return t_start;
}

// The next count bytes of the read window where they lie, taken as a read of them would; null, and nothing
// taken, for a stream without one or when fewer remain. A memory input stream's block outlives the stream;
// a buffered reader's bytes stay until its next read, skip or seek that the window cannot satisfy.
inline const uint8_t *ZVStreamTakeReadBytes(ZVStreamRef p_stream, size_t p_count)
{
    ZVStreamWindows &t_windows = ZVStreamWindowsOf(p_stream);
    if (p_count > size_t(t_windows.read_end - t_windows.read))
        return nullptr;
    const uint8_t *t_bytes = t_windows.read;
    t_windows.read += p_count;
    return t_bytes;
}
// The same bytes, left in the stream.
inline const uint8_t *ZVStreamPeekReadBytes(ZVStreamRef p_stream, size_t p_count)
{
    ZVStreamWindows &t_windows = ZVStreamWindowsOf(p_stream);
    return p_count <= size_t(t_windows.read_end - t_windows.read) ? t_windows.read : nullptr;
}

// The big-endian readers and writers of stream.h, taking the bytes from the read window or putting them in
// the write window when it holds them, and otherwise calling those.
template <typename T> inline bool ZVStreamReadIntegerInline(ZVStreamRef p_stream, T &r_value)
{
    static_assert(sizeof(T) <= 8);
    const uint8_t *t_bytes = ZVStreamTakeReadBytes(p_stream, sizeof(T));
    if (t_bytes == nullptr) [[unlikely]]
    {
        if constexpr (sizeof(T) == 1)
            return ZVStreamReadUInt8(p_stream, reinterpret_cast<uint8_t &>(r_value));
        else if constexpr (sizeof(T) == 2)
            return ZVStreamReadUInt16(p_stream, reinterpret_cast<uint16_t &>(r_value));
        else if constexpr (sizeof(T) == 4)
            return ZVStreamReadUInt32(p_stream, reinterpret_cast<uint32_t &>(r_value));
        else
            return ZVStreamReadUInt64(p_stream, reinterpret_cast<uint64_t &>(r_value));
    }
    // One load, and a byte swap on a little-endian host: assembled byte by byte, the compiler kept a shift
    // and an or for each byte.
    using Word = std::conditional_t<sizeof(T) == 1, uint8_t,
                                    std::conditional_t<sizeof(T) == 2, uint16_t,
                                                       std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    Word t_word;
    memcpy(&t_word, t_bytes, sizeof(T));
    if constexpr (sizeof(T) > 1 && std::endian::native == std::endian::little)
    {
        if constexpr (sizeof(T) == 2)
            t_word = __builtin_bswap16(t_word);
        else if constexpr (sizeof(T) == 4)
            t_word = __builtin_bswap32(t_word);
        else
            t_word = __builtin_bswap64(t_word);
    }
    // Two's complement: the unsigned bits narrow to a signed type unchanged.
    r_value = static_cast<T>(t_word);
    return true;
}

template <typename T> inline bool ZVStreamWriteIntegerInline(ZVStreamRef p_stream, T p_value)
{
    static_assert(sizeof(T) <= 8);
    if (uint8_t *t_out = ZVStreamTakeWriteWindow(p_stream, sizeof(T))) [[likely]]
    {
        uint64_t t_value = static_cast<uint64_t>(p_value);
        for (size_t i = 0; i < sizeof(T); i++)
            t_out[i] = uint8_t(t_value >> (8 * (sizeof(T) - 1 - i)));
        return true;
    }
    if constexpr (sizeof(T) == 1)
        return ZVStreamWriteUInt8(p_stream, uint8_t(p_value));
    else if constexpr (sizeof(T) == 2)
        return ZVStreamWriteUInt16(p_stream, uint16_t(p_value));
    else if constexpr (sizeof(T) == 4)
        return ZVStreamWriteUInt32(p_stream, uint32_t(p_value));
    else
        return ZVStreamWriteUInt64(p_stream, uint64_t(p_value));
}

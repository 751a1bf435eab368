// A bounds-checked cursor over bytes in memory, shared by the decoders of the engine's own formats. Every
// read says whether the bytes were there; byte order is chosen per call, so no reader ever changes a
// setting that another reader sees.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZVImageByteReader
{
    const uint8_t *bytes;
    size_t length;
    size_t position = 0;

    size_t Remaining() const { return length - position; }
    bool Skip(size_t p_count)
    {
        if (p_count > Remaining())
            return false;
        position += p_count;
        return true;
    }
    bool Seek(size_t p_offset)
    {
        if (p_offset > length)
            return false;
        position = p_offset;
        return true;
    }
    bool U8(uint8_t &r_value)
    {
        if (Remaining() < 1)
            return false;
        r_value = bytes[position++];
        return true;
    }
    bool U16LE(uint16_t &r_value)
    {
        if (Remaining() < 2)
            return false;
        r_value = uint16_t(bytes[position] | bytes[position + 1] << 8);
        position += 2;
        return true;
    }
    bool U32LE(uint32_t &r_value)
    {
        if (Remaining() < 4)
            return false;
        r_value = uint32_t(bytes[position]) | uint32_t(bytes[position + 1]) << 8 |
                  uint32_t(bytes[position + 2]) << 16 | uint32_t(bytes[position + 3]) << 24;
        position += 4;
        return true;
    }
    bool U16BE(uint16_t &r_value)
    {
        if (Remaining() < 2)
            return false;
        r_value = uint16_t(bytes[position] << 8 | bytes[position + 1]);
        position += 2;
        return true;
    }
    bool U32BE(uint32_t &r_value)
    {
        if (Remaining() < 4)
            return false;
        r_value = uint32_t(bytes[position]) << 24 | uint32_t(bytes[position + 1]) << 16 |
                  uint32_t(bytes[position + 2]) << 8 | uint32_t(bytes[position + 3]);
        position += 4;
        return true;
    }
    const uint8_t *Here() const { return bytes + position; }
};

// Little-endian appends for the writers.
#include <vector>
inline void ZVImagePutU16LE(std::vector<uint8_t> &x_out, uint32_t p_value)
{
    x_out.push_back(uint8_t(p_value));
    x_out.push_back(uint8_t(p_value >> 8));
}
inline void ZVImagePutU32LE(std::vector<uint8_t> &x_out, uint32_t p_value)
{
    for (int i = 0; i < 4; i++)
        x_out.push_back(uint8_t(p_value >> (8 * i)));
}

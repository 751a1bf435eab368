// Data filters: stateless conversions between values (base64, gzip, URL encoding). Each filter reads its
// input without consuming it and hands a new value to the caller.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// A heap block the filters fill and then hand over as a value. The holder frees what it still holds when it
// goes; the Take calls leave it empty on success.
class ZVByteBuffer
{
  public:
    ZVByteBuffer() = default;
    ~ZVByteBuffer();
    ZVByteBuffer(const ZVByteBuffer &) = delete;
    ZVByteBuffer &operator=(const ZVByteBuffer &) = delete;

    // A block of the length, uninitialised; whatever was held is freed first.
    bool Allocate(uint32_t p_length);
    // Resizes the block, keeping the bytes that fit; on failure the old block stays.
    bool Resize(uint32_t p_length);

    byte_t *GetBytes() const { return m_bytes; }
    uint32_t GetLength() const { return m_length; }

    // A data value that takes the block over.
    bool TakeAsData(ZVDataRef &r_data);
    // A string of the bytes as native (Windows-1252) characters.
    bool TakeAsNativeString(ZVStringRef &r_string);

  private:
    byte_t *m_bytes = nullptr;
    uint32_t m_length = 0;
};

// The decoded bytes. Characters outside the alphabet are skipped; a group holding "=" ends the input.
bool ZVFiltersBase64Decode(ZVStringRef p_string, ZVDataRef &r_data);
// The base64 text in lines of 72 characters, each full line followed by a line feed.
bool ZVFiltersBase64Encode(ZVDataRef p_data, ZVStringRef &r_string);

// A gzip member of the data.
bool ZVFiltersCompress(ZVDataRef p_data, ZVDataRef &r_data);
// True when the data starts like a gzip member: 1F 8B 08 and no reserved flag bit.
bool ZVFiltersIsCompressed(ZVDataRef p_data);
// The uncompressed bytes of the gzip data (one member or several in a row). A truncated, damaged or
// mismatching input fails with a generic error saying what was wrong; nothing is trusted before it is
// checked, and the output grows only as inflate produces it.
bool ZVFiltersDecompress(ZVDataRef p_data, ZVDataRef &r_data);

// Letters, digits and "*-._" stay; space becomes "+", line feed "%0D%0A", any other UTF-8 byte "%XX".
bool ZVFiltersUrlEncode(ZVStringRef p_string, ZVStringRef &r_string);
// "%XX" and "+" decoded, CR and CR LF made LF, a decoded CR dropped; the bytes are read as UTF-8.
bool ZVFiltersUrlDecode(ZVStringRef p_string, ZVStringRef &r_string);

// Payload patches: a base file and a patch (control triples, a diff block and an extra block, all words
// 32-bit big-endian, blocks stored plainly) rebuild a new file in memory, written once at the end.
#pragma once

#include <cstdint>

class ZVSystemFileHandle;

// Reads the patch or the base file from memory.
class ZVPatchMemoryReader
{
  public:
    ZVPatchMemoryReader(const uint8_t *p_bytes, uint32_t p_size) : m_bytes(p_bytes), m_size(p_size) {}
    virtual ~ZVPatchMemoryReader() = default;

    virtual bool GetSize(uint32_t &r_size);
    // False, reading nothing, when fewer than p_count bytes remain.
    virtual bool Read(void *r_buffer, uint32_t p_count);
    virtual bool ReadUInt32(uint32_t &r_value);

  private:
    const uint8_t *m_bytes;
    uint32_t m_size;
    uint32_t m_position = 0;
};

// Writes the rebuilt file to a file handle.
class ZVPatchFileWriter
{
  public:
    explicit ZVPatchFileWriter(ZVSystemFileHandle *p_handle) : m_handle(p_handle) {}
    virtual ~ZVPatchFileWriter() = default;

    virtual bool Rewind();
    virtual bool Write(const void *p_bytes, uint32_t p_count);
    virtual bool WriteInt32(int32_t p_value);

  private:
    ZVSystemFileHandle *m_handle;
};

// True when the new file was rebuilt and written; on failure nothing was written.
bool ZVBinaryPatchApply(ZVPatchMemoryReader &x_patch, ZVPatchMemoryReader &x_base, ZVPatchFileWriter &x_writer);

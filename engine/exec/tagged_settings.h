// The printer settings blob: the container a printer exports its settings in and takes them back from
// (the printerSettings property). Big-endian throughout:
//
//   0  4  magic "QDCT"
//   4  4  total length, header included
//   8  4  Adler-32 of every byte from offset 12 to the end
//  12  .. records back to back: tag (4), data length (4, unpadded), data, zero bytes to a multiple of 4
//
// A blob from outside is checked whole (magic, length, checksum, and records that tile the area exactly)
// before any record is taken from it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ZVTaggedSettings
{
  public:
    // Tags as the four bytes that stand in the blob, first byte highest.
    static constexpr uint32_t Tag(const char (&p_tag)[5])
    {
        return uint32_t(uint8_t(p_tag[0])) << 24 | uint32_t(uint8_t(p_tag[1])) << 16 |
               uint32_t(uint8_t(p_tag[2])) << 8 | uint32_t(uint8_t(p_tag[3]));
    }

    // Stores a copy under the tag: an existing record has its data replaced in place, else the new record
    // goes to the front.
    bool Set(uint32_t p_tag, const void *p_bytes, uint32_t p_length);
    // The record's bytes (borrowed) and length; false when there is none.
    bool Find(uint32_t p_tag, const uint8_t *&r_bytes, uint32_t &r_length) const;
    // Reads a blob into the (empty) list; false for a short blob, a wrong magic, a length or checksum that
    // does not match, or records that do not tile the blob. Records stored before a failure stay until
    // Clear.
    bool Parse(const uint8_t *p_bytes, uint32_t p_length);
    // The blob of the records in list order.
    bool Write(std::vector<uint8_t> &r_blob) const;
    void Clear() { m_records.clear(); }
    uint32_t GetCount() const { return uint32_t(m_records.size()); }

    static uint32_t Adler32(const uint8_t *p_bytes, size_t p_length);

  private:
    struct Record
    {
        uint32_t tag;
        std::vector<uint8_t> data;
    };
    std::vector<Record> m_records;
};

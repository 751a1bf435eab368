/*
 * Packs a list of tagged byte records into one big-endian, checksummed blob and reads such a blob
 * back. Parse verifies the header and checksum first, then passes each record to Set as it walks
 * the area; Write sums the sizes first, lays the records out and fills in the checksum last. Both
 * round record data up to 4 bytes with Padded.
 */
#include "engine/exec/tagged_settings.h"

#include <cstring>

namespace
{

constexpr uint32_t kHeaderSize = 12;
constexpr uint32_t kRecordHeaderSize = 8;

uint32_t ReadBig(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void PutBig(std::vector<uint8_t> &x_blob, uint32_t p_value)
{
    x_blob.push_back(uint8_t(p_value >> 24));
    x_blob.push_back(uint8_t(p_value >> 16));
    x_blob.push_back(uint8_t(p_value >> 8));
    x_blob.push_back(uint8_t(p_value));
}

// 5 becomes 8 and 8 stays 8. The sum is 64-bit because a 32-bit length of 0xFFFFFFFF would wrap
// round to 0 and pass the size check in Parse.
uint64_t Padded(uint64_t p_length)
{
    return (p_length + 3) & ~uint64_t(3);
}

} // namespace

uint32_t ZVTaggedSettings::Adler32(const uint8_t *p_bytes, size_t p_length)
{
    // An empty input sums to 1. Reducing at every step keeps both halves below 65521, so they fit
    // 16 bits each when joined.
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < p_length; i++)
    {
        a = (a + p_bytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

bool ZVTaggedSettings::Set(uint32_t p_tag, const void *p_bytes, uint32_t p_length)
{
    const uint8_t *t_bytes = static_cast<const uint8_t *>(p_bytes);
    for (Record &t_record : m_records)
        if (t_record.tag == p_tag)
        {
            t_record.data.assign(t_bytes, t_bytes + p_length);
            return true;
        }
    // Parsing therefore reverses the order: a blob holding A then B gives the list B, A, and Write
    // puts B first.
    m_records.insert(m_records.begin(), Record{p_tag, std::vector<uint8_t>(t_bytes, t_bytes + p_length)});
    return true;
}

bool ZVTaggedSettings::Find(uint32_t p_tag, const uint8_t *&r_bytes, uint32_t &r_length) const
{
    for (const Record &t_record : m_records)
        if (t_record.tag == p_tag)
        {
            // The pointer goes stale once the list changes. It may be null for an empty record, so
            // presence is told by the return value alone.
            r_bytes = t_record.data.data();
            r_length = uint32_t(t_record.data.size());
            return true;
        }
    return false;
}

bool ZVTaggedSettings::Parse(const uint8_t *p_bytes, uint32_t p_length)
{
    if (p_bytes == nullptr || p_length < kHeaderSize || memcmp(p_bytes, "QDCT", 4) != 0)
        return false;
    if (ReadBig(p_bytes + 4) != p_length)
        return false;
    if (ReadBig(p_bytes + 8) != Adler32(p_bytes + kHeaderSize, p_length - kHeaderSize))
        return false;
    uint32_t t_at = kHeaderSize;
    while (t_at < p_length)
    {
        // Every count is checked against what is left before anything is read or copied.
        uint32_t t_left = p_length - t_at;
        if (t_left < kRecordHeaderSize)
            return false;
        uint32_t t_tag = ReadBig(p_bytes + t_at);
        uint32_t t_size = ReadBig(p_bytes + t_at + 4);
        // The subtraction cannot wrap, as at least 8 bytes are left here. A size of 5 needs 8 more
        // bytes after the record header.
        if (Padded(t_size) > t_left - kRecordHeaderSize)
            return false;
        Set(t_tag, p_bytes + t_at + kRecordHeaderSize, t_size);
        t_at += kRecordHeaderSize + uint32_t(Padded(t_size));
    }
    return true;
}

bool ZVTaggedSettings::Write(std::vector<uint8_t> &r_blob) const
{
    uint64_t t_total = kHeaderSize;
    for (const Record &t_record : m_records)
        t_total += kRecordHeaderSize + Padded(t_record.data.size());
    if (t_total > UINT32_MAX)
        return false;
    r_blob.clear();
    r_blob.reserve(size_t(t_total));
    r_blob.insert(r_blob.end(), {'Q', 'D', 'C', 'T'});
    PutBig(r_blob, uint32_t(t_total));
    // Holds the checksum's place at offset 8 until the records are written.
    PutBig(r_blob, 0);
    for (const Record &t_record : m_records)
    {
        PutBig(r_blob, t_record.tag);
        PutBig(r_blob, uint32_t(t_record.data.size()));
        r_blob.insert(r_blob.end(), t_record.data.begin(), t_record.data.end());
        // Padding by the blob's size works because the 12-byte header and 8-byte record headers
        // keep each record's start on a multiple of 4.
        r_blob.resize(size_t(Padded(r_blob.size())), 0);
    }
    uint32_t t_sum = Adler32(r_blob.data() + kHeaderSize, r_blob.size() - kHeaderSize);
    for (int i = 0; i < 4; i++)
        r_blob[8 + i] = uint8_t(t_sum >> (24 - 8 * i));
    return true;
}

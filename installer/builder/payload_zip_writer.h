// The builder's ZIP writer: the classic layout the payload reader understands (local headers, central
// directory, end record; methods 0 and 8; 32-bit sizes and offsets, 16-bit entry counts; no data
// descriptors, no ZIP64).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZVZipWriterEntry
{
    std::string name; // '/'-separated, relative
    std::vector<uint8_t> bytes;
};

enum class ZVZipMethodChoice
{
    // Deflated when that makes the entry smaller, stored otherwise.
    kSmallest,
    kStored,
    kDeflated,
};

class ZVZipWriter
{
  public:
    explicit ZVZipWriter(int p_level = 9) : m_level(p_level) {}

    // Appends an entry (its bytes compressed now); false with r_error set when it cannot be held in the
    // format (a size past 32 bits, a name past 16 bits, too many entries) or compression fails.
    bool Add(const std::string &p_name, const uint8_t *p_bytes, size_t p_length, ZVZipMethodChoice p_method,
             std::string &r_error);
    // The archive so far with its central directory and end record.
    bool Finish(std::vector<uint8_t> &r_archive, std::string &r_error);

    size_t GetCount() const { return m_directory_count; }

  private:
    int m_level;
    std::vector<uint8_t> m_body;
    std::vector<uint8_t> m_directory;
    size_t m_directory_count = 0;
};

// Adds every regular file below p_folder, in sorted order of their relative paths.
bool ZVZipWriterAddFolder(ZVZipWriter &x_writer, const std::string &p_folder, ZVZipMethodChoice p_method,
                          std::string &r_error);

// Builds ZIP archives in memory for the payload tests: stored, deflated or otherwise-labelled entries,
// with the offsets of every record kept so that a test can break one field.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ZipFixtureEntry
{
    ZipFixtureEntry() = default;
    ZipFixtureEntry(std::string p_name, std::string p_data, uint16_t p_method = 8)
        : name(std::move(p_name)), data(std::move(p_data)), method(p_method)
    {
    }

    std::string name;
    std::string data;
    uint16_t method = 8; // 0 stored, 8 deflated; anything else is written stored but labelled so
    uint16_t flags = 0;  // general purpose flags, in both headers
    std::string local_name; // the local header's name when it is to differ from the directory's
    bool wrong_crc = false;
    std::string local_extra; // an extra field in the local header only
    // The directory's extra field: an extended timestamp, as the common writers add.
    std::string central_extra = std::string("\x55\x54\x05\x00\x03\x00\x00\x00\x00", 9);
};

class ZipFixture
{
  public:
    std::vector<uint8_t> bytes;
    std::vector<size_t> local_offsets;
    std::vector<size_t> central_offsets;
    size_t directory_offset = 0;
    size_t end_offset = 0;

    explicit ZipFixture(const std::vector<ZipFixtureEntry> &p_entries, const std::string &p_comment = "")
    {
        std::vector<uint32_t> t_crcs, t_compressed;
        std::vector<std::string> t_payloads;
        for (const ZipFixtureEntry &t_entry : p_entries)
        {
            std::string t_payload = t_entry.method == 8 ? Deflate(t_entry.data) : t_entry.data;
            uint32_t t_crc = uint32_t(crc32(0, (const Bytef *)t_entry.data.data(), uInt(t_entry.data.size())));
            if (t_entry.wrong_crc)
                t_crc ^= 1;
            local_offsets.push_back(bytes.size());
            Put32(0x04034b50);
            Put16(20);
            Put16(t_entry.flags);
            Put16(t_entry.method);
            Put16(0);
            Put16(0);
            Put32(t_crc);
            Put32(uint32_t(t_payload.size()));
            Put32(uint32_t(t_entry.data.size()));
            const std::string &t_local_name = t_entry.local_name.empty() ? t_entry.name : t_entry.local_name;
            Put16(uint16_t(t_local_name.size()));
            Put16(uint16_t(t_entry.local_extra.size()));
            PutBytes(t_local_name);
            PutBytes(t_entry.local_extra);
            PutBytes(t_payload);
            t_crcs.push_back(t_crc);
            t_compressed.push_back(uint32_t(t_payload.size()));
        }
        directory_offset = bytes.size();
        for (size_t t_index = 0; t_index < p_entries.size(); t_index++)
        {
            const ZipFixtureEntry &t_entry = p_entries[t_index];
            central_offsets.push_back(bytes.size());
            Put32(0x02014b50);
            Put16(0x031e);
            Put16(20);
            Put16(t_entry.flags);
            Put16(t_entry.method);
            Put16(0);
            Put16(0);
            Put32(t_crcs[t_index]);
            Put32(t_compressed[t_index]);
            Put32(uint32_t(t_entry.data.size()));
            Put16(uint16_t(t_entry.name.size()));
            Put16(uint16_t(t_entry.central_extra.size()));
            Put16(0);
            Put16(0);
            Put16(0);
            Put32(0);
            Put32(uint32_t(local_offsets[t_index]));
            PutBytes(t_entry.name);
            PutBytes(t_entry.central_extra);
        }
        end_offset = bytes.size();
        Put32(0x06054b50);
        Put16(0);
        Put16(0);
        Put16(uint16_t(p_entries.size()));
        Put16(uint16_t(p_entries.size()));
        Put32(uint32_t(end_offset - directory_offset));
        Put32(uint32_t(directory_offset));
        Put16(uint16_t(p_comment.size()));
        PutBytes(p_comment);
    }

    void Set16(size_t p_offset, uint16_t p_value)
    {
        bytes[p_offset] = uint8_t(p_value);
        bytes[p_offset + 1] = uint8_t(p_value >> 8);
    }
    void Set32(size_t p_offset, uint32_t p_value)
    {
        for (int t_byte = 0; t_byte < 4; t_byte++)
            bytes[p_offset + t_byte] = uint8_t(p_value >> (8 * t_byte));
    }

    // Field offsets within the records.
    static constexpr size_t kEndDiskEntries = 8, kEndTotalEntries = 10, kEndDirectorySize = 12,
                            kEndDirectoryOffset = 16;
    static constexpr size_t kCentralMethod = 10, kCentralCrc = 16, kCentralCompressed = 20,
                            kCentralUncompressed = 24, kCentralNameLength = 28, kCentralLocalOffset = 42;

    static std::string Deflate(const std::string &p_data)
    {
        z_stream t_stream{};
        deflateInit2(&t_stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        std::string t_out(deflateBound(&t_stream, uLong(p_data.size())) + 16, '\0');
        t_stream.next_in = (Bytef *)p_data.data();
        t_stream.avail_in = uInt(p_data.size());
        t_stream.next_out = (Bytef *)t_out.data();
        t_stream.avail_out = uInt(t_out.size());
        deflate(&t_stream, Z_FINISH);
        t_out.resize(t_stream.total_out);
        deflateEnd(&t_stream);
        return t_out;
    }

  private:
    void Put16(uint16_t p_value)
    {
        bytes.push_back(uint8_t(p_value));
        bytes.push_back(uint8_t(p_value >> 8));
    }
    void Put32(uint32_t p_value)
    {
        for (int t_byte = 0; t_byte < 4; t_byte++)
            bytes.push_back(uint8_t(p_value >> (8 * t_byte)));
    }
    void PutBytes(const std::string &p_bytes) { bytes.insert(bytes.end(), p_bytes.begin(), p_bytes.end()); }
};

// Text that compresses, but not to nothing: numbered lines.
inline std::string ZipFixtureText(size_t p_size)
{
    std::string t_text;
    for (size_t t_line = 0; t_text.size() < p_size; t_line++)
        t_text += "line " + std::to_string(t_line * 7919 % 100003) + " of the payload\n";
    t_text.resize(p_size);
    return t_text;
}

// The fixture turned into what a ZIP64 writer makes of it: a ZIP64 end record and its locator before the
// classic end record, whose counts then say 0xFFFF.
inline std::vector<uint8_t> ZipFixtureAsZip64(const ZipFixture &p_zip, size_t p_count)
{
    std::vector<uint8_t> t_bytes(p_zip.bytes.begin(), p_zip.bytes.begin() + long(p_zip.end_offset));
    auto t_put = [&t_bytes](uint64_t p_value, int p_size) {
        for (int t_byte = 0; t_byte < p_size; t_byte++)
            t_bytes.push_back(uint8_t(p_value >> (8 * t_byte)));
    };
    uint64_t t_directory_size = p_zip.end_offset - p_zip.directory_offset;
    uint64_t t_record = t_bytes.size();
    t_put(0x06064b50, 4);
    t_put(44, 8);
    t_put(45, 2);
    t_put(45, 2);
    t_put(0, 4);
    t_put(0, 4);
    t_put(p_count, 8);
    t_put(p_count, 8);
    t_put(t_directory_size, 8);
    t_put(p_zip.directory_offset, 8);
    t_put(0x07064b50, 4);
    t_put(0, 4);
    t_put(t_record, 8);
    t_put(1, 4);
    t_put(0x06054b50, 4);
    t_put(0, 2);
    t_put(0, 2);
    t_put(p_count >= 0xFFFF ? 0xFFFF : p_count, 2);
    t_put(p_count >= 0xFFFF ? 0xFFFF : p_count, 2);
    t_put(t_directory_size, 4);
    t_put(p_zip.directory_offset, 4);
    t_put(0, 2);
    return t_bytes;
}

/*
 * Builds a ZIP archive in memory from named byte blocks or from a folder tree. Adding an entry
 * appends its local header and data to one buffer and its central directory record to a second, so
 * the two grow in step. Finishing joins both buffers and appends the end record. The folder
 * function gathers and sorts the names first, then passes each file through the same entry path,
 * stopping at the first error. Limits are tested before bytes are appended, since the field
 * writers cut values to width without complaint.
 */
#include "installer/builder/payload_zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

// Low byte first, as ZIP fields require: 0x1234 becomes 34 12. Higher bits are dropped, so callers
// must check the range beforehand.
void Put16(std::vector<uint8_t> &x_out, uint32_t p_value)
{
    x_out.push_back(uint8_t(p_value));
    x_out.push_back(uint8_t(p_value >> 8));
}

void Put32(std::vector<uint8_t> &x_out, uint32_t p_value)
{
    Put16(x_out, p_value & 0xffff);
    Put16(x_out, p_value >> 16);
}

// Raw deflate (no zlib header), as the ZIP format stores it.
bool Deflate(const uint8_t *p_bytes, size_t p_length, int p_level, std::vector<uint8_t> &r_out)
{
    z_stream t_z = {};
    if (deflateInit2(&t_z, p_level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // The output gets zlib's worst-case size up front, so one call with Z_FINISH can complete the
    // stream. The buffer is then cut to the bytes produced, and a result other than Z_STREAM_END
    // counts as failure.
    r_out.resize(deflateBound(&t_z, uLong(p_length)) + 16);
    t_z.next_in = const_cast<Bytef *>(p_bytes);
    t_z.avail_in = uInt(p_length);
    t_z.next_out = r_out.data();
    t_z.avail_out = uInt(r_out.size());
    int t_result = deflate(&t_z, Z_FINISH);
    r_out.resize(t_z.total_out);
    deflateEnd(&t_z);
    return t_result == Z_STREAM_END;
}

constexpr size_t kZip64Marker = 0xFFFFFFFFu;
constexpr size_t kMaximumEntries = 0xFFFF;
// General purpose bit 11: the name is UTF-8. Every name here is (the host's file names are taken as UTF-8
// and checked), so every entry carries it; without it readers take the bytes for their native text.
constexpr uint16_t kFlagUTF8 = 1u << 11;

// Strict check: stray continuation bytes, truncated sequences, overlong forms, surrogates and
// codes above 0x10FFFF all fail. An empty string passes, so the caller rejects empty names itself.
bool IsUTF8(const std::string &p_text)
{
    for (size_t i = 0; i < p_text.size();)
    {
        uint8_t t_lead = uint8_t(p_text[i]);
        // The number of continuation bytes, with 4 meaning an invalid lead. C0 and C1 land there
        // because they could only begin overlong forms.
        size_t t_extra = t_lead < 0x80 ? 0 : t_lead >= 0xC2 && t_lead <= 0xDF ? 1 : t_lead >= 0xE0 && t_lead <= 0xEF ? 2
                                           : t_lead >= 0xF0 && t_lead <= 0xF4 ? 3 : 4;
        if (t_extra == 4 || p_text.size() - i <= t_extra)
            return false;
        // Keeps the payload bits of the lead byte. For C3 A9 the mask is 0x1F, leaving 3, and the
        // loop gives 3 << 6 | 0x29 = 0xE9.
        uint32_t t_code = t_extra == 0 ? t_lead : t_lead & (0x3F >> t_extra);
        for (size_t j = 1; j <= t_extra; j++)
        {
            uint8_t t_byte = uint8_t(p_text[i + j]);
            if ((t_byte & 0xC0) != 0x80)
                return false;
            t_code = t_code << 6 | (t_byte & 0x3F);
        }
        if ((t_extra == 2 && (t_code < 0x800 || (t_code >= 0xD800 && t_code <= 0xDFFF))) ||
            (t_extra == 3 && (t_code < 0x10000 || t_code > 0x10FFFF)))
            return false;
        i += t_extra + 1;
    }
    return true;
}

// A fixed time stamp (1 January 2000, midnight) keeps archives reproducible.
constexpr uint16_t kDosTime = 0;
// Years count from 1980 in the top seven bits, then four bits of month and five of day.
constexpr uint16_t kDosDate = (20 << 9) | (1 << 5) | 1;

} // namespace

// Every check and the compression come before the first append, so a false return leaves the
// writer as it was. Names are not compared with earlier entries.
bool ZVZipWriter::Add(const std::string &p_name, const uint8_t *p_bytes, size_t p_length, ZVZipMethodChoice p_method,
                      std::string &r_error)
{
    // 0xFFFFFFFF in a size or offset field is the ZIP64 marker, so the classic limit is one below it.
    if (p_length >= kZip64Marker || p_name.size() > 0xFFFF || p_name.empty())
    {
        r_error = "entry cannot be stored in a classic ZIP archive: " + p_name;
        return false;
    }
    if (!IsUTF8(p_name))
    {
        r_error = "entry name is not UTF-8: " + p_name;
        return false;
    }
    if (m_directory_count >= kMaximumEntries)
    {
        r_error = "too many entries for a classic ZIP archive (at most 65535)";
        return false;
    }
    uint32_t t_crc = uint32_t(crc32(0L, Z_NULL, 0));
    for (size_t t_done = 0; t_done < p_length;)
    {
        size_t t_step = std::min<size_t>(p_length - t_done, 0x40000000);
        // The checksum covers the uncompressed bytes, whichever method is chosen, and is carried
        // from step to step.
        t_crc = uint32_t(crc32(t_crc, p_bytes + t_done, uInt(t_step)));
        t_done += t_step;
    }

    std::vector<uint8_t> t_deflated;
    uint16_t t_method = 0;
    // Empty entries stay stored even under kDeflated.
    if (p_method != ZVZipMethodChoice::kStored && p_length > 0)
    {
        if (!Deflate(p_bytes, p_length, m_level, t_deflated))
        {
            r_error = "deflate failed for " + p_name;
            return false;
        }
        // Under kSmallest a tie goes to stored: 100 bytes that deflate to 100 are kept as they
        // are.
        if (p_method == ZVZipMethodChoice::kDeflated || t_deflated.size() < p_length)
            t_method = 8;
    }
    const uint8_t *t_data = t_method == 8 ? t_deflated.data() : p_bytes;
    size_t t_data_size = t_method == 8 ? t_deflated.size() : p_length;
    size_t t_offset = m_body.size();
    // The 30 is the fixed part of the local header. The sum is where the next entry would start,
    // so the body stays below the marker.
    if (t_data_size >= kZip64Marker || t_offset >= kZip64Marker || t_offset + 30 + p_name.size() + t_data_size >= kZip64Marker)
    {
        r_error = "archive too large for a classic ZIP archive";
        return false;
    }

    Put32(m_body, 0x04034b50);
    Put16(m_body, t_method == 8 ? 20 : 10);
    Put16(m_body, kFlagUTF8);
    Put16(m_body, t_method);
    Put16(m_body, kDosTime);
    Put16(m_body, kDosDate);
    // Checksum and sizes are already known here, which is why no data descriptor has to follow the
    // data.
    Put32(m_body, t_crc);
    Put32(m_body, uint32_t(t_data_size));
    Put32(m_body, uint32_t(p_length));
    Put16(m_body, uint32_t(p_name.size()));
    Put16(m_body, 0);
    m_body.insert(m_body.end(), p_name.begin(), p_name.end());
    m_body.insert(m_body.end(), t_data, t_data + t_data_size);

    // Method, checksum, sizes and name must match the local header above, so change both together.
    Put32(m_directory, 0x02014b50);
    Put16(m_directory, (3 << 8) | 20); // made on a Unix host
    Put16(m_directory, t_method == 8 ? 20 : 10);
    Put16(m_directory, kFlagUTF8);
    Put16(m_directory, t_method);
    Put16(m_directory, kDosTime);
    Put16(m_directory, kDosDate);
    Put32(m_directory, t_crc);
    Put32(m_directory, uint32_t(t_data_size));
    Put32(m_directory, uint32_t(p_length));
    Put16(m_directory, uint32_t(p_name.size()));
    Put16(m_directory, 0);
    Put16(m_directory, 0);
    Put16(m_directory, 0);
    Put16(m_directory, 0);
    // The Unix mode sits in the upper 16 bits. It is the same for each entry and does not reflect
    // the source file's permissions.
    Put32(m_directory, 0100644u << 16); // regular file, rw-r--r--
    // Taken before the local header was appended, so it points at that header and not at the data.
    Put32(m_directory, uint32_t(t_offset));
    m_directory.insert(m_directory.end(), p_name.begin(), p_name.end());
    m_directory_count += 1;
    return true;
}

bool ZVZipWriter::Finish(std::vector<uint8_t> &r_archive, std::string &r_error)
{
    // The 22 is the end record's size without a comment. With no entries the archive is just that
    // record.
    if (m_body.size() >= kZip64Marker || m_directory.size() >= kZip64Marker ||
        m_body.size() + m_directory.size() + 22 > 0xFFFFFFFFu)
    {
        r_error = "archive too large for a classic ZIP archive";
        return false;
    }
    // The body is copied, not moved, so the writer keeps its state and can take more entries
    // afterwards.
    r_archive = m_body;
    uint32_t t_directory_offset = uint32_t(r_archive.size());
    r_archive.insert(r_archive.end(), m_directory.begin(), m_directory.end());
    Put32(r_archive, 0x06054b50);
    Put16(r_archive, 0);
    Put16(r_archive, 0);
    // The count appears twice, for this disk and for the whole archive. It fits 16 bits because
    // adding stops at kMaximumEntries.
    Put16(r_archive, uint32_t(m_directory_count));
    Put16(r_archive, uint32_t(m_directory_count));
    Put32(r_archive, uint32_t(m_directory.size()));
    Put32(r_archive, t_directory_offset);
    Put16(r_archive, 0);
    return true;
}

bool ZVZipWriterAddFolder(ZVZipWriter &x_writer, const std::string &p_folder, ZVZipMethodChoice p_method,
                          std::string &r_error)
{
    namespace fs = std::filesystem;
    std::error_code t_error;
    std::vector<std::string> t_names;
    // The error-code forms keep the walk from throwing. An error ends the loop and is reported
    // below, before any entry is added. Directories get no entry, so empty ones leave no trace.
    for (fs::recursive_directory_iterator t_it(p_folder, t_error), t_end; !t_error && t_it != t_end;
         t_it.increment(t_error))
        if (t_it->is_regular_file())
            t_names.push_back(fs::relative(t_it->path(), p_folder).generic_string());
    if (t_error)
    {
        r_error = "cannot read the payload folder " + p_folder + ": " + t_error.message();
        return false;
    }
    // Directory iteration order is unspecified; sorting gives the same archive order for the same
    // set of names.
    std::sort(t_names.begin(), t_names.end());
    for (const std::string &t_name : t_names)
    {
        std::ifstream t_file(fs::path(p_folder) / t_name, std::ios::binary);
        std::vector<uint8_t> t_bytes((std::istreambuf_iterator<char>(t_file)), std::istreambuf_iterator<char>());
        // A file that could not be opened has its fail bit set without end-of-file, and is caught
        // here instead of becoming an empty entry.
        if (!t_file.good() && !t_file.eof())
        {
            r_error = "cannot read " + t_name;
            return false;
        }
        // Entries added before a failure remain in the writer.
        if (!x_writer.Add(t_name, t_bytes.data(), t_bytes.size(), p_method, r_error))
            return false;
    }
    return true;
}

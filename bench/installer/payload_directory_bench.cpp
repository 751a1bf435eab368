// Finding every name of a 65,000-entry payload: the reader's open and one look-up per entry, beside
// `unzip -qq -l` listing the same archive (which reads each directory record once) in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/string.h"
#include "installer/payload_archive.h"

namespace
{

// The end record of a zip holds its entry count in 16 bits, so this must stay below 65,535 for the
// plain format written here.
constexpr uint32_t kEntries = 65000;

// Appends the lowest p_size bytes of the value, least significant first, as zip fields are stored:
// 0x04034b50 in 4 bytes comes out as 50 4b 03 04. The size must not exceed 4, the width of the
// value.
void Put(std::vector<uint8_t> &x_out, uint32_t p_value, int p_size)
{
    for (int t_byte = 0; t_byte < p_size; t_byte++)
        x_out.push_back(uint8_t(p_value >> (8 * t_byte)));
}

std::string EntryName(uint32_t p_index)
{
    char t_name[48];
    // Index 1000 gives "folder-00/sub-003/entry-01000.txt". The full index in the last part keeps
    // each name unique, and at 33 characters a name fits the buffer with its terminator.
    snprintf(t_name, sizeof(t_name), "folder-%02u/sub-%03u/entry-%05u.txt", p_index % 50, p_index % 997, p_index);
    return t_name;
}

// Empty stored entries: only the directory matters here.
struct Directory
{
    std::vector<uint8_t> bytes;
    // One owned reference for each entry, in entry order, released by the destructor at exit along
    // with the file at path.
    std::vector<ZVStringRef> names;
    std::string path;
    ~Directory()
    {
        for (ZVStringRef t_name : names)
            ZVValueRelease(t_name);
        if (!path.empty())
            std::remove(path.c_str());
    }
};

const Directory &GetDirectory()
{
    static Directory s_directory;
    // Non-empty bytes mean that the archive has been built, so later calls return the same one.
    if (!s_directory.bytes.empty())
        return s_directory;
    // The central records are gathered separately because they must follow the last local entry,
    // yet each is written in the same pass as its entry.
    std::vector<uint8_t> t_central;
    std::vector<uint8_t> &t_bytes = s_directory.bytes;
    for (uint32_t t_index = 0; t_index < kEntries; t_index++)
    {
        std::string t_name = EntryName(t_index);
        // Taken before the header is written, because the central record must point at the
        // header's first byte. With 30 bytes of header and 33 of name, the entries start at 0, 63,
        // 126 and so on.
        uint32_t t_offset = uint32_t(t_bytes.size());
        Put(t_bytes, 0x04034b50, 4);
        Put(t_bytes, 10, 2);
        // Flags, method, time and date are zero, and method 0 means stored. The checksum and both
        // sizes that follow are zero as well, which is right for an entry without data.
        for (int t_field = 0; t_field < 4; t_field++)
            Put(t_bytes, 0, 2);
        for (int t_field = 0; t_field < 3; t_field++)
            Put(t_bytes, 0, 4);
        Put(t_bytes, uint32_t(t_name.size()), 2);
        Put(t_bytes, 0, 2);
        t_bytes.insert(t_bytes.end(), t_name.begin(), t_name.end());

        Put(t_central, 0x02014b50, 4);
        Put(t_central, 0x031e, 2);
        Put(t_central, 10, 2);
        for (int t_field = 0; t_field < 4; t_field++)
            Put(t_central, 0, 2);
        for (int t_field = 0; t_field < 3; t_field++)
            Put(t_central, 0, 4);
        Put(t_central, uint32_t(t_name.size()), 2);
        // Lengths of the extra field and comment, the disk number and the internal attributes,
        // followed by the external attributes.
        for (int t_field = 0; t_field < 4; t_field++)
            Put(t_central, 0, 2);
        Put(t_central, 0, 4);
        Put(t_central, t_offset, 4);
        t_central.insert(t_central.end(), t_name.begin(), t_name.end());

        ZVStringRef t_string = nullptr;
        ZVStringCreateWithCString(t_name.c_str(), t_string);
        s_directory.names.push_back(t_string);
    }
    uint32_t t_directory_offset = uint32_t(t_bytes.size());
    t_bytes.insert(t_bytes.end(), t_central.begin(), t_central.end());
    Put(t_bytes, 0x06054b50, 4);
    // One 4-byte zero fills two 16-bit disk numbers. The entry count then goes in twice, for this
    // disk and for the whole archive.
    Put(t_bytes, 0, 4);
    Put(t_bytes, kEntries, 2);
    Put(t_bytes, kEntries, 2);
    Put(t_bytes, uint32_t(t_central.size()), 4);
    Put(t_bytes, t_directory_offset, 4);
    Put(t_bytes, 0, 2);
    // The process id keeps the files of runs going on at the same time apart.
    s_directory.path = (std::filesystem::temp_directory_path() / ("payload_directory_" + std::to_string(getpid()) + ".zip")).string();
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before unzip is started on it.
    std::ofstream(s_directory.path, std::ios::binary)
        .write(reinterpret_cast<const char *>(t_bytes.data()), std::streamsize(t_bytes.size()));
    return s_directory;
}

void Describe_Ours(benchmark::State &p_state)
{
    const Directory &t_directory = GetDirectory();
    for (auto _ : p_state)
    {
        ZVPayloadArchive *t_archive = nullptr;
        // Opening is inside the timed loop, so whatever the reader does to take in the directory
        // counts along with the look-ups.
        if (!ZVPayloadZipOpen(t_directory.bytes.data(), uint32_t(t_directory.bytes.size()), t_archive))
        {
            p_state.SkipWithError("the archive does not open");
            return;
        }
        uint32_t t_found = 0;
        for (ZVStringRef t_name : t_directory.names)
        {
            ZVPayloadEntryInfo t_info;
            t_found += ZVPayloadZipFindEntry(t_archive, t_name, t_info) ? 1 : 0;
        }
        ZVPayloadZipClose(t_archive);
        // A single missing name fails the benchmark, so a fast but wrong look-up cannot pass as a
        // good result. The archive is already closed at this point.
        if (t_found != kEntries)
        {
            p_state.SkipWithError("a name was not found");
            return;
        }
    }
}

void Describe_Unzip(benchmark::State &p_state)
{
    const Directory &t_directory = GetDirectory();
    // The listing is discarded, so no terminal output is timed. Starting the shell and the unzip
    // process is part of each round.
    std::string t_command = "unzip -qq -l '" + t_directory.path + "' > /dev/null";
    for (auto _ : p_state)
        if (std::system(t_command.c_str()) != 0)
        {
            p_state.SkipWithError("unzip failed");
            return;
        }
}

} // namespace

BENCHMARK(Describe_Ours)->Name("payload describe 65000 entries vs unzip -l/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Describe_Unzip)->Name("payload describe 65000 entries vs unzip -l/baseline")->Unit(benchmark::kMillisecond);

// Extracting a 50 MB payload (one large entry and two hundred small ones, written by the zip tool) into a
// folder: the payload reader over the mapped archive, each entry written through a file beside its target
// and renamed, as "payload extract ... to" does, beside `unzip -o` of the same archive in the same run.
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
#include "installer/replacing_file.h"
#include "engine/runtime/system_front_end.h"
#include "platform/system_interface.h"

namespace
{

namespace fs = std::filesystem;

constexpr size_t kLargeSize = 50u << 20;
constexpr size_t kSmallCount = 200;
constexpr size_t kSmallSize = 4096;

// Content that deflates about as well as a program and its data do: text runs between runs of bytes from
// a small alphabet and runs of noise.
std::string MakeContent(size_t p_size, uint64_t p_seed)
{
    std::string t_data;
    t_data.reserve(p_size);
    // A xorshift generator stays at zero for ever once its state is zero; the added 1 gives even
    // seed 0 a usable start. The same seed always yields the same content.
    uint64_t t_state = p_seed * 0x9E3779B97F4A7C15ull + 1;
    auto t_next = [&t_state]() {
        t_state ^= t_state << 13;
        t_state ^= t_state >> 7;
        t_state ^= t_state << 17;
        return t_state;
    };
    while (t_data.size() < p_size)
    {
        // Picks the kind of run and its length, from 256 to 4351 steps. A step adds a whole piece
        // of text in the first kind and a single byte in the other two.
        uint64_t t_kind = t_next() % 3, t_run = 256 + t_next() % 4096;
        for (uint64_t t_index = 0; t_index < t_run; t_index++)
        {
            uint64_t t_value = t_next();
            if (t_kind == 0)
                t_data += "symbol_" + std::to_string(t_value % 977) + (t_value & 1 ? " = call(" : ")\n");
            else if (t_kind == 1)
                t_data.push_back(char("\0\0\0\x01\x48\x89\xe5\xff"[t_value % 8]));
            else
                t_data.push_back(char(t_value));
        }
    }
    // The last run usually goes past the size asked for, so the surplus is cut off.
    t_data.resize(p_size);
    return t_data;
}

struct Payload
{
    fs::path folder;
    fs::path archive;
    std::vector<std::string> names;
    // Set only when the zip command has succeeded; until then the archive must not be used.
    bool ready = false;
};

// Made once per run; both sides extract the same archive.
const Payload &GetPayload()
{
    static Payload s_payload;
    // A folder that is set while ready is false means that an earlier attempt failed. It is not
    // repeated, and the caller sees the failure through ready.
    if (s_payload.ready || !s_payload.folder.empty())
        return s_payload;
    s_payload.folder = fs::temp_directory_path() / ("payload_bench_" + std::to_string(getpid()));
    fs::path t_input = s_payload.folder / "input";
    fs::create_directories(t_input);
    s_payload.names.push_back("large.bin");
    // The temporary stream closes at the end of the statement, so the file is complete before zip
    // reads it.
    std::ofstream(t_input / "large.bin", std::ios::binary) << MakeContent(kLargeSize, 1);
    for (size_t t_index = 0; t_index < kSmallCount; t_index++)
    {
        std::string t_name = "small" + std::to_string(t_index) + ".dat";
        s_payload.names.push_back(t_name);
        // Seeds 2 to 201 make each small file differ from the others and from the large one, which
        // uses 1.
        std::ofstream(t_input / t_name, std::ios::binary) << MakeContent(kSmallSize, t_index + 2);
    }
    s_payload.archive = s_payload.folder / "payload.zip";
    // Running zip inside the input folder stores bare names such as "large.bin", the same ones
    // kept in names for the look-ups. The archive is written one level up, so it does not pack
    // itself.
    std::string t_command = "cd '" + t_input.string() + "' && zip -q -r '" + s_payload.archive.string() + "' .";
    s_payload.ready = std::system(t_command.c_str()) == 0;
    // The lambda needs no capture because s_payload is static, and so it converts to the plain
    // function pointer atexit takes. It is registered after s_payload was constructed, so it runs
    // before that object is destroyed and the path is still there.
    std::atexit([] { fs::remove_all(s_payload.folder); });
    return s_payload;
}

// Callback given to the extraction, whose handle argument must be the system file handle of the
// target. An empty chunk succeeds without a write.
bool WriteChunk(void *p_handle, const uint8_t *p_bytes, uint32_t p_count, uint32_t, uint32_t)
{
    return p_count == 0 ||
           ZVSystemWrite(p_bytes, 1, p_count, static_cast<ZVSystemFileHandle *>(p_handle)) == kZVIOStatusNormal;
}

bool ExtractOurs(const Payload &p_payload, const fs::path &p_target)
{
    // The open archive is not returned but fetched through ZVPayloadGetArchive, so it is shared
    // state: each successful open must be matched by a close before the next round.
    if (ZVPayloadOpen(p_payload.archive.c_str()) != kZVPayloadOpenOk)
        return false;
    bool t_success = true;
    for (const std::string &t_name : p_payload.names)
    {
        // Declared inside the loop, so the strings and the file object of one entry are gone
        // before the next begins and before the archive is closed.
        ZVAutoRelease<ZVStringRef> t_entry, t_path;
        ZVReplacingFile t_file;
        // The order matters, and the first failure ends the chain: opening needs the path,
        // extracting needs the open file's handle, and Commit is reached only after the whole
        // entry has been written.
        t_success = ZVStringCreateWithCString(t_name.c_str(), t_entry.Out()) &&
                    ZVStringCreateWithCString((p_target / t_name).c_str(), t_path.Out()) && t_file.Open(t_path.Get()) &&
                    ZVPayloadZipExtract(ZVPayloadGetArchive(), t_entry.Get(), WriteChunk, t_file.GetHandle()) &&
                    t_file.Commit();
        if (!t_success)
            break;
    }
    // Reached after a failed entry too, because the loop is left with break and not with a return.
    ZVPayloadClose();
    return t_success;
}

void Extract(benchmark::State &p_state, bool p_ours)
{
    static bool s_system_started = ZVSystemInitialize();
    const Payload &t_payload = GetPayload();
    if (!s_system_started || !t_payload.ready)
    {
        p_state.SkipWithError("the payload could not be made");
        return;
    }
    // Each side has its own folder, so neither replaces the other's files. From the second round
    // on both replace their own, and -o keeps unzip from stopping to ask.
    fs::path t_target = t_payload.folder / (p_ours ? "ours" : "baseline");
    fs::create_directories(t_target);
    std::string t_unzip = "unzip -o -qq '" + t_payload.archive.string() + "' -d '" + t_target.string() + "'";
    for (auto _ : p_state)
        if (p_ours ? !ExtractOurs(t_payload, t_target) : std::system(t_unzip.c_str()) != 0)
        {
            p_state.SkipWithError("the extraction failed");
            break;
        }
    // Counts the unpacked bytes, 52,428,800 + 200 * 4096 = 53,248,000 a round, whatever size the
    // archive came out at.
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(kLargeSize + kSmallCount * kSmallSize));
}

void Extract_Ours(benchmark::State &p_state)
{
    Extract(p_state, true);
}
void Extract_Unzip(benchmark::State &p_state)
{
    Extract(p_state, false);
}
BENCHMARK(Extract_Ours)->Name("payload extract 50 MB vs unzip -o/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Extract_Unzip)->Name("payload extract 50 MB vs unzip -o/baseline")->Unit(benchmark::kMillisecond);

} // namespace

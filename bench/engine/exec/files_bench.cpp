// Writing and reading a file of 6.25 MiB at 1x, 25 MiB at 4x and 100 MiB at 16x, from script ("open file", "write to file", "read from file until EOF")
// and from C++ (the engine's file handles), beside dd and cat moving the same number of bytes in the same
// run. The peers run as child processes, whose start-up (about a millisecond) is in their time. Every side
// writes over the same path, so each pays the same truncation of the file before. cat only moves the bytes
// through one small buffer; a read that gives the whole file as a value must also have memory for all of
// it, so the reads are compared as well with read(2) into a new block of the file's size, in this process.
// Each read's value is freed before the next read, and the engine's allocator keeps a freed block that large
// for a short while for the next one: ours then read into memory the system has already given, which the
// new block never is.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/support/bench_engine.h"
#include "bench/support/bench_scales.h"
#include "bench/support/bench_stack.h"
#include "engine/runtime/system_front_end.h"
#include "engine/script/exec_context.h"
#include "engine/script/message_path.h"
#include "foundation/data.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "platform/system_interface.h"

namespace
{
namespace fs = std::filesystem;

constexpr size_t kLineBytes = 64;
// The file at 1x: a hundred blocks of 64 KiB.
constexpr size_t kBlockBytes = size_t(64) << 10;
constexpr size_t kUnitBlocks = 100;
constexpr size_t kMostFileBytes = kBlockBytes * kUnitBlocks * size_t(kBenchScales[kBenchScaleCount - 1]);

// The bytes of the file at the benchmark's scale (its argument).
size_t FileBytesAt(const benchmark::State &p_state)
{
    return kBlockBytes * kUnitBlocks * size_t(p_state.range(0));
}

const std::string &FilePath()
{
    static const std::string s_path = [] {
        fs::path t_path = fs::temp_directory_path() / ("quorvane_files_bench_" + std::to_string(getpid()));
        std::atexit([] { fs::remove(fs::temp_directory_path() / ("quorvane_files_bench_" + std::to_string(getpid()))); });
        return t_path.string();
    }();
    return s_path;
}

// The largest file's bytes: 64-byte lines of letters and digits, as a text file would hold. A smaller file
// is its start.
const std::string &FileBytes()
{
    static const std::string s_bytes = [] {
        std::string t_line = "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopq\n";
        std::string t_bytes;
        t_bytes.reserve(kMostFileBytes);
        while (t_bytes.size() < kMostFileBytes)
            t_bytes += t_line;
        return t_bytes;
    }();
    return s_bytes;
}

bool WriteFileDirectly(size_t p_bytes)
{
    FILE *t_file = std::fopen(FilePath().c_str(), "wb");
    if (t_file == nullptr)
        return false;
    bool t_ok = std::fwrite(FileBytes().data(), 1, p_bytes, t_file) == p_bytes;
    return std::fclose(t_file) == 0 && t_ok;
}

bool StartSystem()
{
    static bool s_started = ZVSystemInitialize();
    return s_started;
}

// The text is built once, in a global, by doubling a line to 64 KiB and appending that once for each block of
// the file; the read checks the length it got back, so that a short read fails the run instead of
// flattering it.
std::string Script(size_t p_bytes)
{
    const std::string t_path = "\"" + FilePath() + "\"";
    return "global gText\n"
           "on setup\n"
           "  put \"0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopq\" & return into tLine\n"
           "  repeat 10 times\n"
           "    put tLine after tLine\n"
           "  end repeat\n"
           "  put empty into gText\n"
           "  repeat " + std::to_string(p_bytes / kBlockBytes) + " times\n"
           "    put tLine after gText\n"
           "  end repeat\n"
           "end setup\n"
           "on writeIt\n"
           "  open file " + t_path + " for write\n"
           "  write gText to file " + t_path + "\n"
           "  close file " + t_path + "\n"
           "end writeIt\n"
           "on readIt\n"
           "  open file " + t_path + " for read\n"
           "  read from file " + t_path + " until EOF\n"
           "  close file " + t_path + "\n"
           "  if the length of it is not " + std::to_string(p_bytes) + " then throw \"short read\"\n"
           "end readIt\n";
}

// Sends the message to the script once per iteration, after one "setup" (and, with p_warm, once more
// untimed).
void RunScript(benchmark::State &p_state, const char *p_message, bool p_warm)
{
    const size_t t_bytes = FileBytesAt(p_state);
    if (!StartSystem() || !WriteFileDirectly(t_bytes))
    {
        p_state.SkipWithError("the file could not be written");
        return;
    }
    BenchEngine t_engine(p_state);
    if (!t_engine.IsStarted())
        return;
    {
        BenchStack t_root(nullptr);
        BenchStack t_stack(&t_root);
        ZVNameRef t_message = nullptr;
        if (!t_stack.SetScript(Script(t_bytes)) || !ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(p_message),
                                                                          uint32_t(std::strlen(p_message)), t_message))
            p_state.SkipWithError("the script does not parse");
        else if (ZVObjectMessage(&t_stack, ZVNAME("setup"), nullptr, true, false, false) != kZVExecStatusNormal)
            p_state.SkipWithError("the text was not built");
        else if (p_warm && ZVObjectMessage(&t_stack, t_message, nullptr, true, false, false) != kZVExecStatusNormal)
            p_state.SkipWithError("the script failed");
        else
            for (auto _ : p_state)
                if (ZVObjectMessage(&t_stack, t_message, nullptr, true, false, false) != kZVExecStatusNormal)
                {
                    p_state.SkipWithError("the script failed");
                    break;
                }
        if (t_message != nullptr)
            ZVValueRelease(t_message);
    }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(FileBytesAt(p_state)));
}

void ScriptWrite_Ours(benchmark::State &p_state)
{
    RunScript(p_state, "writeIt", true);
}

void ScriptRead_Ours(benchmark::State &p_state)
{
    RunScript(p_state, "readIt", false);
}

// The engine's handles, as the engine's own C++ writes and reads a whole file.
bool WriteOnce(ZVStringRef p_path, const void *p_bytes, size_t p_count)
{
    ZVSystemFileHandle *t_handle = ZVSystemOpenFile(p_path, kZVSystemOpenWrite, false, false, 0);
    bool t_ok = t_handle != nullptr && ZVSystemWrite(p_bytes, 1, p_count, t_handle) == kZVIOStatusNormal;
    ZVSystemClose(t_handle);
    return t_ok;
}

void CppWrite_Ours(benchmark::State &p_state)
{
    ZVAutoRelease<ZVStringRef> t_path;
    if (!StartSystem() || !ZVStringCreateWithCString(FilePath().c_str(), t_path.Out()))
    {
        p_state.SkipWithError("the system did not start");
        return;
    }
    const std::string &t_bytes = FileBytes();
    const size_t t_count = FileBytesAt(p_state);
    WriteOnce(t_path.Get(), t_bytes.data(), t_count);
    for (auto _ : p_state)
    {
        bool t_ok = WriteOnce(t_path.Get(), t_bytes.data(), t_count);
        if (!t_ok)
        {
            p_state.SkipWithError("the write failed");
            break;
        }
    }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(FileBytesAt(p_state)));
}

// The same write of the bytes as the engine holds them, in a data value (whose block is the engine's own,
// on large pages), where the bytes above are in a plain C++ string.
void CppWriteData_Ours(benchmark::State &p_state)
{
    ZVAutoRelease<ZVStringRef> t_path;
    ZVAutoRelease<ZVDataRef> t_data;
    if (!StartSystem() || !ZVStringCreateWithCString(FilePath().c_str(), t_path.Out()) ||
        !ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(FileBytes().data()), uint32_t(FileBytesAt(p_state)),
                               t_data.Out()))
    {
        p_state.SkipWithError("the system did not start");
        return;
    }
    const byte_t *t_bytes = ZVDataGetBytePtr(t_data.Get());
    const size_t t_count = ZVDataGetLength(t_data.Get());
    WriteOnce(t_path.Get(), t_bytes, t_count);
    for (auto _ : p_state)
    {
        bool t_ok = WriteOnce(t_path.Get(), t_bytes, t_count);
        if (!t_ok)
        {
            p_state.SkipWithError("the write failed");
            break;
        }
    }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(FileBytesAt(p_state)));
}

void CppRead_Ours(benchmark::State &p_state)
{
    ZVAutoRelease<ZVStringRef> t_path;
    if (!StartSystem() || !WriteFileDirectly(FileBytesAt(p_state)) ||
        !ZVStringCreateWithCString(FilePath().c_str(), t_path.Out()))
    {
        p_state.SkipWithError("the file could not be written");
        return;
    }
    for (auto _ : p_state)
    {
        ZVAutoRelease<ZVDataRef> t_data;
        if (!ZVSystemReadFileData(t_path.Get(), t_data.Out()) || ZVDataGetLength(t_data.Get()) != FileBytesAt(p_state))
        {
            p_state.SkipWithError("the read failed");
            break;
        }
    }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(FileBytesAt(p_state)));
}

// What any program must do to hold a whole file in memory, which cat does not: a new block of the file's
// size (the kernel gives each page zeroed, and copies into memory that is not in the cache), filled by
// read(2). The block is as the system gives it at its best: on a large-page boundary, advised to use
// large pages, read into in 4 MiB calls, and given back at once: the floor under a read into new memory.
void ReadIntoNewBlock_Baseline(benchmark::State &p_state)
{
    if (!WriteFileDirectly(FileBytesAt(p_state)))
    {
        p_state.SkipWithError("the file could not be written");
        return;
    }
    constexpr size_t kLargePage = size_t(2) << 20;
    for (auto _ : p_state)
    {
        int t_fd = open(FilePath().c_str(), O_RDONLY | O_CLOEXEC);
        struct stat t_stat;
        if (t_fd < 0 || fstat(t_fd, &t_stat) != 0)
        {
            p_state.SkipWithError("the file could not be opened");
            break;
        }
        size_t t_size = size_t(t_stat.st_size), t_mapped = t_size + kLargePage;
        void *t_mapping = mmap(nullptr, t_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (t_mapping == MAP_FAILED)
        {
            close(t_fd);
            p_state.SkipWithError("no memory for the block");
            break;
        }
        byte_t *t_block = reinterpret_cast<byte_t *>((reinterpret_cast<uintptr_t>(t_mapping) + kLargePage - 1) &
                                                     ~uintptr_t(kLargePage - 1));
        madvise(t_block, t_size, MADV_HUGEPAGE);
        size_t t_done = 0;
        for (ssize_t t_read = 1; t_done < t_size && t_read > 0; t_done += size_t(t_read > 0 ? t_read : 0))
            t_read = read(t_fd, t_block + t_done, std::min(t_size - t_done, size_t(4) << 20));
        benchmark::DoNotOptimize(t_block[t_size - 1]);
        munmap(t_mapping, t_mapped);
        close(t_fd);
        if (t_done != FileBytesAt(p_state))
        {
            p_state.SkipWithError("the read failed");
            break;
        }
    }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(FileBytesAt(p_state)));
}

void RunCommand(benchmark::State &p_state, const std::string &p_command, bool p_needs_file)
{
    if (p_needs_file && !WriteFileDirectly(FileBytesAt(p_state)))
    {
        p_state.SkipWithError("the file could not be written");
        return;
    }
    for (auto _ : p_state)
        if (std::system(p_command.c_str()) != 0)
        {
            p_state.SkipWithError("the command failed");
            break;
        }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(FileBytesAt(p_state)));
}

void Write_Baseline(benchmark::State &p_state)
{
    RunCommand(p_state,
               "dd if=/dev/zero of='" + FilePath() + "' bs=64K count=" +
                   std::to_string(FileBytesAt(p_state) / kBlockBytes) + " status=none",
               false);
}

void Read_Baseline(benchmark::State &p_state)
{
    RunCommand(p_state, "cat '" + FilePath() + "' > /dev/null", true);
}

// Each comparison runs in rounds, its sides in turn, and each side's middle round is compared
// (bench_main.cpp): measured one side after the other, the writes of 100 MiB met whatever the page cache
// was doing then (the machine's memory compaction and monitoring run beside it), and a whole run gave ours
// 1.19-1.27 x dd at 16x where the same binaries alone, minutes later, gave 0.98-1.07.
// Each write of ours is made once untimed before its timed ones: a round's setup takes memory of its own
// (the data value, the script's text, up to 100 MiB) just before the write, and the write's first pass then
// met page-cache pages that this virtual machine had to back afresh, the kernel's zeroing of them 0.2-0.45 s
// of one pass against 0.05-0.1 s for every pass after it and for dd's, whose process takes nothing of the
// kind; with the untimed pass each timed one, as each of dd's, writes over the file the pass before wrote.
constexpr int kFileRounds = 5;
constexpr double kFileRoundSeconds = 0.2;

// Each comparison at each scale, named "<what> at <scale>x/ours/round:<i>" and ".../baseline/round:<i>",
// the smaller scales first.
[[maybe_unused]] const bool s_registered = [] {
    const std::tuple<const char *, void (*)(benchmark::State &), void (*)(benchmark::State &)> t_pairs[] = {
        {"file write of 6.25 MiB from script vs dd", ScriptWrite_Ours, Write_Baseline},
        {"file write of 6.25 MiB from C++ vs dd", CppWrite_Ours, Write_Baseline},
        {"file write of 6.25 MiB of a data value from C++ vs dd", CppWriteData_Ours, Write_Baseline},
        {"file read of 6.25 MiB from script vs cat", ScriptRead_Ours, Read_Baseline},
        {"file read of 6.25 MiB from C++ vs cat", CppRead_Ours, Read_Baseline},
        {"file read of 6.25 MiB from script vs read(2) into a new block", ScriptRead_Ours, ReadIntoNewBlock_Baseline},
        {"file read of 6.25 MiB from C++ vs read(2) into a new block", CppRead_Ours, ReadIntoNewBlock_Baseline},
    };
    for (int t_scale : kBenchScales)
        for (const auto &[t_what, t_ours, t_baseline] : t_pairs)
        {
            std::string t_name = std::string(t_what) + BenchAtScale(t_scale);
            for (int i = 1; i <= kFileRounds; i++)
                for (auto [t_side, t_run] : {std::pair{"/ours", t_ours}, std::pair{"/baseline", t_baseline}})
                    benchmark::RegisterBenchmark((t_name + t_side + "/round:" + std::to_string(i)).c_str(), t_run)
                        ->Arg(t_scale)
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime()
                        ->MinTime(kFileRoundSeconds);
        }
    return true;
}();

} // namespace
